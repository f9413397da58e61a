// GSAS banks: the real files of the tutorials and hand-made banks of each layout.
#include "observed_data_fixture.h"

namespace korvane::testing {
namespace {

using GsasReader = ObservedDataTest;

// Runs Read_Profile_Data on GSAS banks and checks the points, variances and pattern limits it
// leaves behind. A test puts a file in place with fixture_file or data_file, sets Ins to 12 and,
// where it matters, Job, then reads and looks at the result through the one-based helpers x, y,
// var and iww. Job decides the units: the start and step of a CONST bank are divided by 100 for
// angles but kept as they stand for Job -1. Tests of bad input use expect_stop and then look in
// the log. Loops over several cases call SetUp again so that no state passes from one case to the
// next.
TEST_F(GsasReader, GarnetStandardBankWithCountersGivesCountsPerCounterAsVariance) {
    set_points(3000, 1);
    fixture_file(1, "garnet", ".raw");
    pat().Ins = 12;
    pat().Job = 0;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2679);
    EXPECT_FLOAT_EQ(pat().Thmin, 24.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.05f);
    EXPECT_NEAR(x(1), 24.0f, 1e-5);
    // 2679 points have 2678 steps between them: 24 + 2678 * 0.05 = 157.9.
    EXPECT_NEAR(x(2679), 157.9f, 1e-3);
    EXPECT_NEAR(pat().Thmax, 157.9f, 1e-3);
    EXPECT_EQ(obs().Constant_Step, 1);
    // First record of the file: " 2  1346 2  1310 ..." style pairs.
    for (int i = 1; i <= 2679; ++i) {
        ASSERT_GE(iww(i), 1);
        ASSERT_LE(iww(i), 10);
        // A count averaged over n counters has variance y / n, so a point with 4 counters has a
        // quarter of the variance of a point with the same count and one counter. ASSERT ends the
        // loop at the first bad point.
        ASSERT_FLOAT_EQ(var(i), y(i) / static_cast<float>(iww(i))) << i;
    }
    // With a single pattern nothing more is to be read from the file, so both the flag and channel
    // 4 must be closed after the read.
    EXPECT_FALSE(Data_File_Open);
    EXPECT_FALSE(rt::is_open(4));
}

TEST_F(GsasReader, FapStandardBankWithBlankCounterFields) {
    set_points(6000, 1);
    fixture_file(1, "FAP", ".XRA");
    pat().Ins = 12;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 5753);
    EXPECT_FLOAT_EQ(x(1), 15.0f);
    EXPECT_FLOAT_EQ(y(1), 609.0f);
    // 15 + 5752 * 0.02 = 130.04.
    EXPECT_NEAR(x(5753), 130.04f, 1e-3);
    // A blank counter field counts as one counter, which makes the variance equal to the count
    // itself, 609.
    EXPECT_EQ(iww(1), 1);
    EXPECT_FLOAT_EQ(var(1), 609.0f);
    // The two zero counts at the end become 1 with variance 1.
    EXPECT_FLOAT_EQ(y(5752), 1.0f);
    EXPECT_FLOAT_EQ(y(5753), 1.0f);
    EXPECT_FLOAT_EQ(var(5753), 1.0f);
    EXPECT_FLOAT_EQ(obs().Ymax, 19693.0f);
}

TEST_F(GsasReader, LaMnO3EsdBankWithBinaryTitle) {
    set_points(4000, 1);
    fixture_file(1, "LaMnO3_50k", ".gsas");
    pat().Ins = 12;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3296);
    EXPECT_FLOAT_EQ(x(1), 3.0f);
    // 3 + 3295 * 0.05 = 167.75.
    EXPECT_NEAR(x(3296), 167.75f, 1e-3);
    EXPECT_FLOAT_EQ(y(1), 523.0f);
    // In an ESD bank the variance is the square of the esd in the file, 48 * 48 = 2304, and does
    // not follow from the count of 523.
    EXPECT_FLOAT_EQ(var(1), 2304.0f);
    float ratio = 0.0f;
    // The lower bound of 0.001 keeps a zero count from dividing by zero.
    for (int i = 1; i <= 3296; ++i) ratio += var(i) / std::max(y(i), 0.001f);
    // Variance_Scale is the mean of variance over count. The tolerance is relative because the
    // float sum over 3296 terms gathers rounding error.
    EXPECT_NEAR(obs().Variance_Scale, ratio / 3296.0f, 1e-3f * obs().Variance_Scale);
    EXPECT_NE(listing().find(" -> DATTYP          : ESD"), std::string::npos);
}

TEST_F(GsasReader, BankLineIsListedWordByWord) {
    data_file(1, "cw", ".gsa",
              "title\nBANK 1 3 1 CONST 1000 5 0 0 STD\n 1   100 2   300 0   0\n");
    pat().Ins = 12;
    Read_Profile_Data(1);
    const std::string out = listing();
    // The nine items are the words after BANK: three integers, the binning type, four coefficients
    // and the data type.
    EXPECT_NE(out.find(" => Number of items read in BANK line:  9"), std::string::npos) << out;
    EXPECT_NE(out.find(" -> IBANK,NCHAN,NREC:     1    3    1"), std::string::npos);
    EXPECT_NE(out.find(" -> COEFFS          :       1000.000         5.000         0.000         0.000"),
              std::string::npos);
    // The coefficients are in hundredths of a degree: 1000 gives 10.0 and 5 gives 0.05.
    EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.05f);
    // 300 counts over 2 counters give 150.
    EXPECT_FLOAT_EQ(var(2), 150.0f);
    EXPECT_EQ(iww(2), 2);
    // A zero count becomes 1, a zero counter field 1.
    EXPECT_FLOAT_EQ(y(3), 1.0f);
    EXPECT_EQ(iww(3), 1);
}

// Records of plain digits beside records whose fields hold signs, points, exponents and
// blanks: every record gives what its format reads from it.
TEST_F(GsasReader, CountRecordsReadAsTheirFormatReadsThem) {
    // Counter and count fields (I2, F6.0) joined into records.
    auto record = [](std::initializer_list<const char*> fields) {
        std::string r;
        for (const char* f : fields) r += f;
        return r;
    };
    // The first record is plain digits with full-width fields among them (999999 and a counter of
    // 10). The second mixes signs, points, an exponent, inner blanks and a blank counter. The
    // third is short, with two pairs.
    const std::vector<std::string> records = {
        record({" 1", "   100", " 2", "   300", " 3", "  4000", " 1", "    55", " 2", "999999", " 1", "     7", " 5",
                "    80", " 1", "   900", "10", "  1000", " 1", "   110"}),
        record({"+2", "   100", " 1", "  12.5", " 2", " 1.5E2", " 1", "   3 0", " 2", "   +40", " 1", "  0012", " 3",
                "   45.", "  ", "    50", " 1", "   7.5", "1 ", "    99"}),
        record({" 1", "  1100", " 2", "  1200"})};
    // 22 points at ten pairs a record need three records, the last one holding two.
    std::string file = "title\nBANK 1 22 3 CONST 1000 5 0 0 STD\n";
    for (const std::string& r : records) file += r + "\n";
    data_file(1, "mixed", ".gsa", file);
    pat().Ins = 12;
    pat().Job = 0;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 22);
    int point = 0;
    for (const std::string& r : records) {
        // For the third record this is min(10, 22 - 20) = 2.
        const int here = std::min(10, 22 - point);
        // Both vectors get their full size before the items take pointers to their elements;
        // growing them later could move the storage and leave those pointers dangling.
        std::vector<int> counters(static_cast<std::size_t>(here));
        std::vector<float> counts(static_cast<std::size_t>(here));
        std::vector<rt::InItem> items;
        for (int k = 0; k < here; ++k) {
            items.push_back({rt::InItem::Kind::integer, &counters[static_cast<std::size_t>(k)]});
            items.push_back({rt::InItem::Kind::real4, &counts[static_cast<std::size_t>(k)]});
        }
        // The expected numbers come from the general format reader working on the same text, so
        // the bank reader must agree with it whichever way it decodes a record.
        ASSERT_TRUE(rt::read_items_from_record(r, "(10(i2,f6.0))", items).ok()) << r;
        for (int k = 0; k < here; ++k) {
            ++point;
            // The blank counter, eighth pair of the second record, reads as 0 and must arrive as 1
            // at point 18.
            const int c = counters[static_cast<std::size_t>(k)] == 0 ? 1 : counters[static_cast<std::size_t>(k)];
            EXPECT_EQ(iww(point), c) << "point " << point;
            // The comparison is exact, since both ways of reading must give the same float. No
            // count here is low enough to be raised to 1.
            EXPECT_EQ(y(point), counts[static_cast<std::size_t>(k)]) << "point " << point;
        }
    }
    // These literal values do not depend on the format reader: a count filling its six columns, a
    // decimal point, the exponent form 1.5E2 and a counter filling both its columns.
    EXPECT_FLOAT_EQ(y(5), 999999.0f);
    EXPECT_FLOAT_EQ(y(12), 12.5f);
    EXPECT_FLOAT_EQ(y(13), 150.0f);
    EXPECT_EQ(iww(9), 10);
}

TEST_F(GsasReader, TimeOfFlightStandardBankIsNotDividedAndReadsTenValues) {
    // With Job -1 a standard record holds ten counts of eight columns and no counters, so the 12
    // points are split 10 + 2.
    data_file(1, "tof", ".gsa",
              "title\nBANK 1 12 2 CONST 1000 5 0 0 STD\n"
              "     100     200     300     400     500     600     700     800     900    1000\n"
              "    1100    1200\n");
    pat().Ins = 12;
    pat().Job = -1;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 12);
    EXPECT_FLOAT_EQ(pat().Thmin, 1000.0f);
    EXPECT_FLOAT_EQ(pat().Step, 5.0f);
    EXPECT_FLOAT_EQ(y(12), 1200.0f);
    // Without counter fields the variance is the count.
    EXPECT_FLOAT_EQ(var(12), 1200.0f);
}

TEST_F(GsasReader, AltBanksWithRalfAndConstBinning) {
    // Triplets 4(F8.0,F7.4,F5.4): TOF*32, intensity, esd.
    const std::string rec = "   32000 1.0000.1000   32320 2.0000.2000   32640 3.0000.3000   32960 4.0000.4000\n";
    data_file(1, "ralf", ".gsa", "title\nBANK 1 4 1 RALF 32000 320 0 0 ALT\n" + rec);
    pat().Ins = 12;
    pat().Job = -1;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);  // the last point has no width
    // The time of flight in a triplet is in 1/32 units: 32000 / 32 = 1000.
    EXPECT_FLOAT_EQ(x(1), 1000.0f);
    // A RALF intensity is multiplied by 1000 and divided by the width up to the next point, 32320
    // / 32 - 1000 = 10, which gives 100.
    EXPECT_FLOAT_EQ(y(1), 1000.0f * 1.0f / 10.0f);
    // The esd is scaled like the intensity before it is squared: 1000 * 0.2 / 10 = 20, so the
    // variance is 400.
    EXPECT_NEAR(var(2), (1000.0f * 0.2f / 10.0f) * (1000.0f * 0.2f / 10.0f), 1e-3);
    EXPECT_FLOAT_EQ(pat().Thmin, 1000.0f);
    EXPECT_FLOAT_EQ(pat().Step, 10.0f);
    // RALF positions come from the triplets, so the bank is not marked as constant step even
    // though these four happen to be evenly spaced.
    EXPECT_EQ(obs().Constant_Step, 0);

    // Puts the fixture back to its starting state, so the second bank is not read on top of the
    // first one's results.
    SetUp();
    data_file(1, "alt", ".gsa", "title\nBANK 1 4 1 CONST 1000 10 0 0 ALT\n" + rec);
    pat().Ins = 12;
    pat().Job = -1;
    Read_Profile_Data(1);
    // A CONST bank needs no width from a following point, so all four points stay and the
    // intensities are taken unscaled.
    ASSERT_EQ(obs().NPTS, 4);
    EXPECT_FLOAT_EQ(x(4), 1030.0f);
    EXPECT_FLOAT_EQ(y(4), 4.0f);
    EXPECT_NEAR(var(4), 0.16f, 1e-6);
    // The four ratios are 0.01, 0.02, 0.03 and 0.04, with a mean of 0.025.
    EXPECT_NEAR(obs().Variance_Scale, (0.01f / 1 + 0.04f / 2 + 0.09f / 3 + 0.16f / 4) / 4, 1e-6);
    EXPECT_FLOAT_EQ(pat().Thmax, 1030.0f);
}

TEST_F(GsasReader, RalfBanksWhoseTimeOfFlightDoesNotIncreaseAreRefused) {
    // A RALF step of zero or below would make infinite or negative counts: refused.
    for (const char* r : {"   32000 1.0000.1000   32000 2.0000.2000   32640 3.0000.3000   32960 4.0000.4000\n",
                          "   32000 1.0000.1000   32320 2.0000.2000   32000 3.0000.3000   32960 4.0000.4000\n"}) {
        // The first bank repeats 32000, a step of 0; the second goes back from 32320 to 32000, a
        // step of -10 after division by 32.
        SetUp();
        data_file(1, "ralf", ".gsa", std::string("title\nBANK 1 4 1 RALF 32000 320 0 0 ALT\n") + r);
        pat().Ins = 12;
        pat().Job = -1;
        expect_stop(1, " => Error in the input GSAS-file: time of flight not increasing!");
    }
}

TEST_F(GsasReader, TofRangeLimitsFilterEsdBanksOnlyWhenBothAreSet) {
    struct Case { float lo, hi; int kept; float first; };
    // Zero means a limit is not set. The range 1010 to 1030 includes both ends and keeps 1010,
    // 1020 and 1030; with only the lower limit set the six points all stay.
    for (const Case c : {Case{0, 0, 6, 1000}, Case{1010, 1030, 3, 1010}, Case{1010, 0, 6, 1000}}) {
        SetUp();
        data_file(1, "esd", ".gsa",
                  "title\nBANK 1 6 2 CONST 1000 10 0 0 ESD\n"
                  "     100      10     200      20     300      30     400      40     500      50\n"
                  "     600      60\n");
        pat().Ins = 12;
        pat().Job = -1;
        Resolution_Records[0].Res_Tof_Min = c.lo;
        Resolution_Records[0].Res_Tof_Max = c.hi;
        Read_Profile_Data(1);
        EXPECT_EQ(obs().NPTS, c.kept) << c.lo << " " << c.hi;
        EXPECT_FLOAT_EQ(x(1), c.first);
        // Thmin must follow the first point kept, not the start given on the BANK line.
        EXPECT_FLOAT_EQ(pat().Thmin, c.first);
    }
}

TEST_F(GsasReader, FailuresStopWithTheirMessages) {
    struct Case { const char* text; const char* message; };
    // In the first case BANK stands on the eighth line, beyond the reach of the search. The
    // unsupported types and the 900 points are reported although some of these banks have no data,
    // so those checks come before the records are read.
    const Case cases[] = {
        {"1\n2\n3\n4\n5\n6\n7\nBANK 1 1 1 CONST 1 1 0 0\n", " => Error in the input GSAS-file: BANK not found!"},
        {"t\nBANK 1 2 1 SLOG 1 1 0 0 STD\n 1   100 1   100\n", " => Only BINTYP=CONST is allowed for standard data"},
        {"t\nBANK 1 2 1 SLOG 1 1 0 0 ESD\n     100      10\n", " => Only BINTYP=CONST is allowed for ESD data"},
        {"t\nBANK 1 2 1 SLOG 1 1 0 0 ALT\n", " => Only BINTYP=RALF or CONST is allowed for ALT data"},
        {"t\nBANK 1 2 1 CONST 1 1 0 0 FXYE\n", " => Only DATTYP=STD, ESD or ALT is allowed for GSAS data"},
        {"t\nBANK 1 2 1 CONST 1 1 0 0 STD\n", " => Error in the input GSAS-file: no data after the BANK line!"},
        {"t\nBANK 1 900 1 CONST 1 1 0 0 STD\n", " Too many points"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "bad", ".gsa", c.text);
        pat().Ins = 12;
        expect_stop(1, c.message);
    }
}

// Steps that are not positive numbers, counts that are not numbers, infinite, huge or
// negative, unreadable records and a file cut inside the bank: refused at their line.
TEST_F(GsasReader, BadStepsValuesAndRecordsAreRefusedAtTheirLine) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    const std::string two = " 1   100 1   200\n";
    // The line is counted from 1 at the top of the file, titles included. A bad step is reported
    // at the BANK line, a bad value at its own record, and a file that ends early at its last
    // line. 1e+30 is a finite float but still refused as too large.
    const Case cases[] = {
        {"t\nBANK 1 2 1 CONST 1000 -5 0 0 STD\n 1   100 1   200\n", "the step of the BANK line must be positive", 2},
        {"t\nBANK 1 2 1 CONST 1000 0 0 0 STD\n 1   100 1   200\n", "the step of the BANK line must be positive", 2},
        {"t\nBANK 1 2 1 CONST 1000 NaN 0 0 STD\n 1   100 1   200\n", "the step of the BANK line must be positive", 2},
        {"t\nBANK 1 2 1 CONST 1000 -5 0 0 ESD\n     100      10     200      10\n",
         "the step of the BANK line must be positive", 2},
        {"t\nt2\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1   NaN 1   200\n", "a value is not a number, infinite or too large", 4},
        {"t\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1   Inf 1   200\n", "a value is not a number, infinite or too large", 3},
        {"t\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1 1e+30 1   200\n", "a value is not a number, infinite or too large", 3},
        {"t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n     100     NaN     200      10\n",
         "a value is not a number, infinite or too large", 3},
        {"t\nBANK 1 12 2 CONST 1000 5 0 0 STD\n 1   100 1   200 1   300 1   400 1   500 1   600 1   700 1   800 1   900 1  1000\n"
         " 1   1x0 1   200\n",
         "a data record cannot be read", 4},
        {"t\nBANK 1 12 2 CONST 1000 5 0 0 STD\n 1   100 1   200 1   300 1   400 1   500 1   600 1   700 1   800 1   900 1  1000\n",
         "end of file after    10 of    12 points", 3},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "bad", ".gsa", c.text);
        pat().Ins = 12;
        expect_stop(1, c.message);
        const std::string where = " at line: " + std::string(6 - std::to_string(c.line).size(), ' ') +
                                  std::to_string(c.line) + " !";
        EXPECT_NE(log().find("Please check the file "), std::string::npos) << c.text << "\n" << log();
        EXPECT_NE(log().find("bad.gsa" + where), std::string::npos) << c.text << "\n" << log();
    }
}

// A count not above 1e-5 (negative ones too) becomes 1, its variance 1.
TEST_F(GsasReader, NegativeStdCountsTakeTheFloor) {
    // The count -99999 fills all six columns of its field and so touches the counter 1 before it.
    data_file(1, "neg", ".gsa", "t\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1-99999 2   200\n");
    pat().Ins = 12;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    EXPECT_FLOAT_EQ(y(1), 1.0f);
    EXPECT_FLOAT_EQ(var(1), 1.0f);
    // The second point is unaffected by the floor: 200 over 2 counters.
    EXPECT_FLOAT_EQ(var(2), 100.0f);
}

TEST_F(GsasReader, ABankShorterThanItsBankLineIsRefused) {
    // Three records announced, one present before the next bank: the bank is refused at
    // the next BANK line, neither shortened nor filled with values never read.
    data_file(1, "short", ".gsa",
              "t\nBANK 1 25 3 CONST 1000 5 0 0 STD\n"
              " 1   100 1   200 1   300 1   400 1   500 1   600 1   700 1   800 1   900 1  1000\n"
              "BANK 2 2 1 CONST 1000 5 0 0 STD\n 1   100 1   200\n");
    pat().Ins = 12;
    expect_stop(1, " => Error in the input GSAS-file: next BANK line after    10 of    25 points!");
    EXPECT_NE(log().find("short.gsa at line: "), std::string::npos) << log();
    // The log must not also carry a warning about a shortened bank, which would suggest that the
    // data had been accepted.
    EXPECT_EQ(log().find("shorter than its BANK line"), std::string::npos);
}

TEST_F(GsasReader, ConsecutivePatternsOfOneFileReadItsBanksInTurn) {
    Run_Flags.NPATT = 2;
    const std::string text =
        "title\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1   100 1   200\n"
        "BANK 2 3 1 CONST 2000 10 0 0 STD\n 1   300 1   400 1   500\n";
    // Both patterns name the same file with the same contents, which is what lets the second
    // continue where the first stopped.
    data_file(1, "two", ".gsa", text);
    data_file(2, "two", ".gsa", text);
    pat(1).Ins = pat(2).Ins = 12;
    Read_Profile_Data(1);
    // The file stays open between the two reads; reopening it would put pattern 2 back at bank 1.
    // The last pattern closes it.
    EXPECT_TRUE(Data_File_Open);
    Read_Profile_Data(2);
    EXPECT_FALSE(Data_File_Open);
    EXPECT_EQ(obs(1).NPTS, 2);
    EXPECT_EQ(obs(2).NPTS, 3);
    // The arguments are point 1 of pattern 2, the first count of BANK 2.
    EXPECT_FLOAT_EQ(y(1, 2), 300.0f);
    EXPECT_FLOAT_EQ(pat(2).Thmin, 20.0f);
}

}  // namespace
}  // namespace korvane::testing
