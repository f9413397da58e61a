// Counter and monitor formats of constant-step diffractometers.
#include <cmath>

#include "observed_data_fixture.h"
#include "runtime/format.h"

namespace korvane::testing {
namespace {

using CounterFormats = ObservedDataTest;

// One record of ten (I2, F6.0) pairs.
std::string pairs(const std::vector<std::pair<int, int>>& p, int width = 6) {
    std::string s;
    // A pair takes 8 columns at the default width, so {3, 1200} becomes a 3 in two columns and
    // 1200 in six. A width other than 6 gives counts of 8 columns. All pairs go on one line, so a
    // caller passes at most ten for one record.
    for (auto [c, v] : p) s += rt::format(width == 6 ? "(i2,i6)" : "(i2,i8)", c, v);
    return s + "\n";
}

std::string ten_f8(const std::vector<float>& v, int decimals = 0) {
    std::string s;
    for (std::size_t k = 0; k < v.size(); ++k) {
        // decimals only chooses between none and one: a value other than 0 gives F8.1, however
        // large it is.
        s += rt::format(decimals ? "(f8.1)" : "(f8.0)", v[k]);
        // The line ends after each tenth value and after the last one, so 12 values give lines of
        // 10 and 2, and 20 values give two lines with no blank third. An empty list gives an empty
        // text.
        if (k % 10 == 9 || k + 1 == v.size()) s += "\n";
    }
    return s;
}

TEST_F(CounterFormats, CounterPairsDivideTheVarianceByTheCounters) {
    // The range 10.0 to 10.2 in steps of 0.1 holds three points, one for each pair. The variance
    // is the count over its counters: 1200 / 3 = 400 for the first point, 50 / 2 = 25 for the
    // third.
    data_file(1, "c1", ".dat", "10.0 0.1 10.2\n" + pairs({{3, 1200}, {0, 0}, {2, 50}}));
    pat().Ins = 1;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_EQ(iww(1), 3);
    EXPECT_FLOAT_EQ(y(1), 1200.0f);
    EXPECT_FLOAT_EQ(var(1), 400.0f);
    // The pair (0, 0) must come out as an intensity of 1 from one counter, since a number of
    // counters left at 0 could not divide the count.
    EXPECT_FLOAT_EQ(y(2), 1.0f);
    EXPECT_EQ(iww(2), 1);
    EXPECT_FLOAT_EQ(var(3), 25.0f);
    EXPECT_FLOAT_EQ(x(3), 10.2f);
}

TEST_F(CounterFormats, GarnetRecordsReadAsCounterFormatUnderAFreeHeader) {
    // The garnet data records behind a Thmin Step Thmax header are this format.
    set_points(3000, 1);
    const std::string raw = slurp(std::string(TEST_DATA_DIR) + "/garnet.raw");
    const std::size_t second = raw.find('\n', raw.find('\n') + 1) + 1;
    data_file(1, "garnet1", ".dat", "24.00 0.05 157.90\r\n" + raw.substr(second));
    pat().Ins = 1;
    Read_Profile_Data(1);
    EXPECT_EQ(obs().NPTS, 2679);
    // The intensities are copied out because the second read below goes to the same pattern. The
    // copy counts from 0 and y(i) from 1, hence the i - 1 in the comparison.
    std::vector<float> direct(Y.data.begin(), Y.data.begin() + 2679);
    SetUp();
    set_points(3000, 1);
    fixture_file(1, "garnet", ".raw");
    pat().Ins = 12;
    Read_Profile_Data(1);
    // ASSERT ends the test at the first difference; a shifted record would otherwise report
    // thousands of them.
    for (int i = 1; i <= 2679; ++i) ASSERT_FLOAT_EQ(direct[static_cast<std::size_t>(i - 1)], y(i));
}

TEST_F(CounterFormats, DetectorOf400CellsAlwaysGives400PointsOf02Degrees) {
    // With this flag the read adds a record for the pattern to unit 2, so the unit has to be open
    // before the read.
    Run_Flags.Rpa = 1;
    ASSERT_TRUE(rt::open_write(2, "run.rpa").ok());
    set_points(450, 1);
    // The third line holds the IO number 7 and the Numor 4321. The sample title and the two texts
    // must come back in the listing.
    std::string text = "12-JAN-99\nsample title\n7 4321\ntext one\ntext two\n";
    for (int k = 0; k < 40; ++k) {
        text += rt::format("(f7.3)", 5.0f + k);
        // The count tells its place: 100 * k + j is value j of line k, so a misread record would
        // show. Point 11 is the first value of the second line, 100 * 1 + 1 = 101.
        for (int j = 1; j <= 10; ++j) text += rt::format("(i6)", 100 * k + j);
        text += "\n";
    }
    data_file(1, "d2", ".dat", text);
    pat().Ins = 2;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 400);
    EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.2f);
    // The last position follows from the number of points: 10.0 + 399 * 0.2 = 89.8.
    EXPECT_FLOAT_EQ(pat().Thmax, 89.8f);
    // The file has 1 and 2 in its first two cells and 3909 and 3910 in its last two, yet the point
    // at each end must equal its neighbour.
    EXPECT_FLOAT_EQ(y(1), y(2));
    EXPECT_FLOAT_EQ(y(400), y(399));
    EXPECT_FLOAT_EQ(y(11), 101.0f);
    EXPECT_EQ(obs().Numor, 4321);
    // The unit is closed before the file is read back, so that the whole record has been written
    // out.
    rt::close(2);
    EXPECT_EQ(slurp("run.rpa"), "DATT     4321   1     4321.00\n");
    // The second text keeps its 80 columns before the IO number.
    const std::string heading = "\n => Numor:    4321 Title of experiment: sample title\n           text one\n           text two" +
                                std::string(72, ' ') + "IO:     7\n";
    EXPECT_NE(listing().find(heading), std::string::npos) << listing();
}

TEST_F(CounterFormats, MultisetNumorFile) {
    std::string text = "    1\n" + std::string(" sample            cond      remark\n") + "5 777\n";
    // Twelve values: third Thmin, ninth Step, twelfth Tsample.
    text += rt::format("(f13.0,f9.0,1x,10(f8.3,1x))", 1.0f, 2.0f, 10.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 0.1f, 9.0f,
                       11.0f, 4.25f) +
            "\n";
    // The 12 before the comment is the number of points: ten pairs in the first record and two in
    // the second, with counts of 8 columns instead of 6. The last line holds the 3 that
    // Bank_Number must show.
    text += "  12 a comment\n" + pairs({{1, 10}, {1, 20}, {1, 30}, {1, 40}, {1, 50}, {1, 60}, {1, 70}, {1, 80}, {1, 90},
                                        {1, 100}},
                                       8) +
            pairs({{2, 110}, {0, 120}}, 8) + "         3\n";
    data_file(1, "d3", ".dat", text);
    pat().Ins = 3;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 12);
    EXPECT_EQ(obs().Numor, 777);
    EXPECT_FLOAT_EQ(obs().Tsample, 4.25f);
    EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.1f);
    EXPECT_EQ(Bank_Number, 3);
    // The variance is again the count over its counters, 110 / 2 = 55. The last pair has 0
    // counters, which is taken as one, so its variance is the full 120.
    EXPECT_FLOAT_EQ(var(11), 55.0f);
    EXPECT_FLOAT_EQ(var(12), 120.0f);
}

TEST_F(CounterFormats, IntensityAndSigmaLines) {
    std::vector<float> yv, sv;
    // Point 5 gets an intensity of 0 and point 7 a sigma of 0, the two values that have a rule of
    // their own. The other sigmas are 2 and give variances of 4.
    for (int i = 1; i <= 12; ++i) yv.push_back(i == 5 ? 0.0f : 100.0f * i), sv.push_back(i == 7 ? 0.0f : 2.0f);
    std::string text = "! comment\n  ! another\n1 1 12\n";
    // The records alternate: intensities 1 to 10, their sigmas, then intensities 11 and 12 and
    // their sigmas. With all the intensities first, values 11 and 12 would stand where sigmas are
    // read.
    text += ten_f8({yv.begin(), yv.begin() + 10}) + ten_f8({sv.begin(), sv.begin() + 10}, 1);
    text += ten_f8({yv.begin() + 10, yv.end()}) + ten_f8({sv.begin() + 10, sv.end()}, 1);
    data_file(1, "d4", ".dat", text);
    pat().Ins = 4;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 12);
    EXPECT_FLOAT_EQ(y(5), 400.0f);  // a zero takes the intensity before it
    // A sigma of 0 beside the intensity 700 gives a variance of 1. Where the first intensity is 0
    // as well, the test of zero esds below expects a variance of 0.
    EXPECT_FLOAT_EQ(var(7), 1.0f);
    EXPECT_FLOAT_EQ(var(12), 4.0f);
}

// Format 4 with a count that fills its last pair of records: one further pair follows
// and is read, not taken as points; a file that ends without it is short.
TEST_F(CounterFormats, IntensityAndSigmaLinesOfAFullLastPair) {
    std::vector<float> yv, sv;
    for (int i = 1; i <= 10; ++i) yv.push_back(100.0f * i), sv.push_back(3.0f);
    const std::string head = "! ten points\n1 1 10\n" + ten_f8(yv) + ten_f8(sv, 1);
    // The further pair has values of its own, 7 and 1, so that points wrongly taken from it would
    // differ from the real last point, which is 1000 with a variance of 3 * 3 = 9.
    const std::string more = ten_f8(std::vector<float>(10, 7.0f)) + ten_f8(std::vector<float>(10, 1.0f), 1);
    struct Case { const char* what; std::string tail; bool read; };
    const std::vector<Case> cases = {
        {"nothing after the points", "", false},
        {"two blank lines after the points, read as the further pair", "\n   \n", true},
        {"one blank line after the points", "\n", false},
        {"the further pair", more, true},
        {"the further pair, then blank lines", more + "\n", true},
        {"only the intensities of the further pair", ten_f8(std::vector<float>(10, 7.0f)), false},
        {"a damaged further record", "   12.0    abc\n" + ten_f8(std::vector<float>(10, 1.0f), 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        data_file(1, "d4", ".dat", head + c.tail);
        pat().Ins = 4;
        // expect_stop makes the read itself, so a refused case is finished here and the checks
        // below apply to the files that are read.
        if (!c.read) {
            expect_stop(1, " Error on Intensity file, check your instr parameter!");
            continue;
        }
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 10);
        EXPECT_FLOAT_EQ(y(10), 1000.0f);
        EXPECT_FLOAT_EQ(var(10), 9.0f);
        EXPECT_FLOAT_EQ(x(10), 10.0f);
    }
}

TEST_F(CounterFormats, DeadTimeSetsReadInTheLayoutOfTheDateCode) {
    // Both layouts carry the same count and monitor and must give the same results. OCT85 has the
    // count first, in 7 columns after 24 blanks; any other code here, so AUG86, has the monitor
    // first, in 10 columns after 51 blanks. Mixing up the orders would exchange 1000 and 2000.
    for (const char* code : {"OCT85", "AUG86"}) {
        SetUp();
        std::string text = std::string(code) + "title of the run\n" + rt::format("(i8,f8.0,f10.0)", 1, 1000.0f, 0.0f) +
                           "\n" + rt::format("(6f8.0)", 10.0f, 1.0f, 11.0f, 10.0f, 0.0f, 0.0f) + "\n";
        for (int k = 0; k < 2; ++k) {
            const float c = 1000.0f, m = 2000.0f;
            text += std::string(code) == "OCT85" ? std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", c, m)
                                                 : std::string(51, ' ') + rt::format("(f10.0,1x,f10.0)", m, c);
            text += "\n";
        }
        data_file(1, "dm4", ".dat", text);
        pat().Ins = -4;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 2) << code;
        // Worked through: r = 1000 / 10 = 100 and d = 1 - 100 * 2.4621e-6 = 0.999754, so y is
        // about 50.0123. The variance takes the monitor as 2000 / 1000 = 2 and comes to about
        // 2.5012.
        const float r = 100.0f, d = 1.0f - r * 2.4621e-6f;
        EXPECT_NEAR(y(1), 1000.0f * (r / d) / 2000.0f, 1e-4) << code;
        EXPECT_NEAR(var(1), 1000.0f / std::pow(d * 10.0f * 2.0f, 2.0f), 1e-3) << code;
    }
}

// Counts of 0 give a variance of 0 (the run set-up's zero-count rule takes it); a monitor
// equal to its background gives no number and the file is refused.
TEST_F(CounterFormats, DeadTimeSetsTakeTheirVariancesAsComputed) {
    // c2 is the count of the second point and mb the fifth value of the set line, the background
    // of the monitor. The two halves of the test vary one of them each.
    auto file = [](float c2, float mb) {
        std::string text = "OCT85title\n" + rt::format("(i8,f8.0,f10.0)", 1, 1000.0f, 0.0f) + "\n" +
                           rt::format("(6f8.0)", 10.0f, 1.0f, 11.0f, 10.0f, mb, 0.0f) + "\n";
        for (const float c : {1000.0f, c2}) text += std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", c, 2000.0f) + "\n";
        return text;
    };
    data_file(1, "dm4", ".dat", file(0.0f, 0.0f));
    pat().Ins = -4;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    // The intensity is raised from 0 to 1 while the variance keeps its exact 0, so the two must
    // not be expected to agree at such a point.
    EXPECT_FLOAT_EQ(y(2), 1.0f);
    EXPECT_EQ(var(2), 0.0f);

    SetUp();
    // The monitor less its background is 2000 - 2000 = 0 here, and the intensity is divided by
    // that difference.
    data_file(1, "dm4", ".dat", file(1000.0f, 2000.0f));
    pat().Ins = -4;
    expect_stop(1, "a value is not a number, infinite or too large!");
}

// A negative counting time is taken as it stands (r = c / t); a time of 0 stops the run.
TEST_F(CounterFormats, DeadTimeSetsTakeTheCountingTimeAsItStands) {
    auto file = [](float time) {
        std::string text = "OCT85title\n" + rt::format("(i8,f8.0,f10.0)", 1, 1000.0f, 0.0f) + "\n" +
                           rt::format("(6f8.0)", 10.0f, 1.0f, 11.0f, time, 0.0f, 0.0f) + "\n";
        for (int k = 0; k < 2; ++k) text += std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", 1000.0f, 2000.0f) + "\n";
        return text;
    };
    data_file(1, "dm4", ".dat", file(-10.0f));
    pat().Ins = -4;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    // The sign carries through: r = 1000 / -10 = -100 puts d just above 1, at 1.000246, and y at
    // about -49.988. The variance squares the time, so it stays positive, about 2.4988.
    const float r = -100.0f, d = 1.0f - r * 2.4621e-6f;
    EXPECT_NEAR(y(1), 1000.0f * (r / d) / 2000.0f, 1e-4);
    EXPECT_NEAR(var(1), 1000.0f / std::pow(d * -10.0f * 2.0f, 2.0f), 1e-3);

    SetUp();
    // A time of 0 leaves c / t without a value. The message is the general one for the intensity
    // file, not the one a monitor equal to its background gives.
    data_file(1, "dm4", ".dat", file(0.0f));
    pat().Ins = -4;
    expect_stop(1, " Error on Intensity file, check your instr parameter!");
}

TEST_F(CounterFormats, HeadedMonitorFormatVarianceRules) {
    // flag says whether a line of deviations follows the counts. With flag 0 the variance is the
    // count times cnorm / mon, so 100 * (1.0e6 / 2.0e6) = 50. With flag 1 it is the square of the
    // deviation, 2 * 2 = 4.
    struct Case { int flag; float cnorm, mon; float scale; float var1; };
    for (const Case c : {Case{0, 1.0e6f, 2.0e6f, 0.5f, 50.0f}, Case{0, 1.0f, 1.0f, 1.0f, 100.0f},
                         Case{1, 0, 0, 0.04f, 4.0f}}) {
        SetUp();
        std::string text = "t1\nt2\nt3\n! note\n" + rt::format("(a,i1,2(1x,g0))", "3 300.0 299.0 ", c.flag, c.cnorm, c.mon) +
                           "\n1.0 0.5 2.0\n100 200 0\n";
        // The deviations are written only for flag 1, because a file with flag 0 ends at its
        // counts.
        if (c.flag) text += "2 2 0\n";
        data_file(1, "d5", ".dat", text);
        pat().Ins = 5;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 3);
        EXPECT_FLOAT_EQ(obs().Tsample, 300.0f);
        EXPECT_FLOAT_EQ(var(1), c.var1) << c.flag << " " << c.mon;
        if (c.flag) {
            // The third count and its deviation are both 0. In a file with deviations such a point
            // gets an intensity of 1.0e-4 and a variance of 1.
            EXPECT_FLOAT_EQ(y(3), 1.0e-4f);
            EXPECT_FLOAT_EQ(var(3), 1.0f);
        } else {
            EXPECT_FLOAT_EQ(obs().Variance_Scale, c.scale);
        }
    }
}

TEST_F(CounterFormats, HeadedCounterFormatEndsAtMinus1000) {
    set_points(1000, 1);
    std::string text = "title TSAMP 4.2\n" + std::string(16, ' ') + rt::format("(f8.3)", 0.05f) + "\n" +
                       rt::format("(f8.3)", 5.0f) + "\n" + rt::format("(2f8.0)", 2000.0f, 1000.0f) + "\n";
    // The loop writes 99 records, 990 pairs, of which 980 must count as points. Point 1 still has
    // the 101 of the first record, so the ten that are left out are not the first ones.
    for (int line = 1; line < 100; ++line) {
        std::vector<std::pair<int, int>> p;
        for (int j = 0; j < 10; ++j) p.push_back({2, 100 + line});
        text += pairs(p);
    }
    // The end mark is a count of -1000 in the first pair of its line.
    text += pairs({{0, -1000}});
    data_file(1, "d6", ".dat", text);
    pat().Ins = 6;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 980);
    EXPECT_FLOAT_EQ(obs().Variance_Scale, 2.0f);
    // The count 101 times the scale 2000 / 1000 = 2, over 2 counters, gives 101 again.
    EXPECT_FLOAT_EQ(var(1), 101.0f * 2.0f / 2.0f);
    EXPECT_FLOAT_EQ(obs().Tsample, 4.2f);
    // With 980 points the last position is 5.0 + 979 * 0.05 = 53.95; taking all 990 pairs would
    // give 54.45.
    EXPECT_NEAR(pat().Thmax, 5.0f + 979 * 0.05f, 1e-3);
}

TEST_F(CounterFormats, TriplesFiveToALine) {
    std::string text = rt::format("(i5,1x,f5.0,1x,a)", 6, 10.0f, "title") + "\n";
    for (int i = 0; i < 6; ++i) {
        text += rt::format("(f7.2,1x,f8.1,1x,f5.1)", 10.0f + 0.1f * i, 100.0f * (i + 1), 4.0f);
        // Five triples fill a line, so the sixth stands alone on the second data line.
        if (i % 5 == 4) text += "\n";
    }
    data_file(1, "d7", ".dat", text + "\n");
    pat().Ins = 7;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 6);
    // The positions come from the file point by point, so the pattern is not marked as one of
    // constant step although these x are evenly spaced. Step still receives their spacing of 0.1.
    EXPECT_EQ(obs().Constant_Step, 0);
    EXPECT_FLOAT_EQ(var(1), 8.0f);
    EXPECT_FLOAT_EQ(x(6), 10.5f);
    EXPECT_NEAR(pat().Step, 0.1f, 1e-5);
}

TEST_F(CounterFormats, TwoBlocksNeedTwentyPoints) {
    std::vector<float> yv(20, 50.0f), sv(20, 3.0f);
    data_file(1, "d8", ".dat", "title\nsecond\n1.0 0.1 2.9\n" + ten_f8(yv) + ten_f8(sv));
    pat().Ins = 8;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 20);
    EXPECT_FLOAT_EQ(var(20), 9.0f);

    SetUp();
    // The range to 2.8 holds 19 points, one too few. Both blocks still have their 20 values, so it
    // is the header and not a lack of data that is refused.
    data_file(1, "d8", ".dat", "title\nsecond\n1.0 0.1 2.8\n" + ten_f8(yv) + ten_f8(sv));
    pat().Ins = 8;
    expect_stop(1, " Error on Intensity file, check your instr parameter!");
}

TEST_F(CounterFormats, VariableCountingTimeIsNormalisedToTheMeanTime) {
    data_file(1, "d11", ".dat",
              "t1 TSAMP 10\nt2\nt3\nt4\n1.0 0.5 1.5\n" + rt::format("(2(f6.0,f10.0))", 10.0f, 100.0f, 20.0f, 300.0f) + "\n");
    // The mean of the times 10 and 20 is 15, and each count is brought to it: 100 * 15 / 10 = 150
    // and 300 * 15 / 20 = 225. The variance expected for point 2 is the normalised intensity
    // itself, 225.
    pat().Ins = -11;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 2);
    EXPECT_FLOAT_EQ(y(1), 150.0f);
    EXPECT_FLOAT_EQ(y(2), 225.0f);
    EXPECT_FLOAT_EQ(var(2), 225.0f);
    EXPECT_FLOAT_EQ(BK(0, 0), 0.0f);
    EXPECT_NE(listing().find(" => Variable time data collection, Normalizing Time:    15.0000"), std::string::npos);

    SetUp();
    // The first time is 0, by which its count would be divided. This stops with a message of its
    // own, not with the general one.
    data_file(1, "d11", ".dat", "t1\nt2\nt3\nt4\n1.0 0.5 1.5\n" + rt::format("(2(f6.0,f10.0))", 0.0f, 100.0f, 20.0f, 300.0f) + "\n");
    pat().Ins = 11;
    expect_stop(1, " Zero time in *.DAT");
}

TEST_F(CounterFormats, ShortOrUnreadableFilesStop) {
    struct Case { int ins; std::string text; const char* message; };
    // Some ranges exceed what a number can hold. From 10.0 to 1.2e10 in steps of 4.05 there are
    // about 2.96e9 points, above the 2147483647 of a 32-bit integer. The width from -3e38 to 3e38
    // is beyond the largest float, about 3.4e38. In the dead-time sets 1e18 / 1e-30 = 1e48 also
    // overflows a float, and 1000 / 1e-7 = 1e10 fits a float but not the integer.
    const Case cases[] = {
        {1, "10.0 0.1 12.0\n" + pairs({{1, 10}}), " Error on Intensity file, check your instr parameter!"},
        {1, "10.0 0.0 12.0\n", " Error on Intensity file, check your instr parameter!"},
        {1, "10.0 0.1 1000.0\n", " Too many points"},
        // A range of more points than the integers hold, and one of infinite width.
        {1, "10.0 4.05 12000000000.0\n", " Too many points"},
        {1, "-3e38 1e-30 3e38\n", " Too many points"},
        {4, "1 1 3\n     100     200\n", " Error on Intensity file, check your instr parameter!"},
        {5, "t1\nt2\n", " Error on Intensity file, check your instr parameter!"},
        {-4, "JUN90title\n       1   1000.        0.\n",
         " Error on Intensity file, check your instr parameter!"},
        // A set whose range holds more points than the integers (a float count of infinity),
        // and one whose end is beyond any value.
        {-4, "OCT85title\n       1   1000.        0.\n      0.   1e-30    1e18     10.      0.      0.\n",
         " Too many points"},
        {-4, "OCT85title\n       1   1000.        0.\n      0.   1e-30    1e30     10.      0.      0.\n",
         " => Error in the data file: a value is not a number, infinite or too large!"},
        {-4, "OCT85title\n       1   1000.        0.\n      0.    1e-7   1000.     10.      0.      0.\n",
         " Too many points"},
        {11, "t1\nt2\nt3\nt4\n1 1 7\n    10     100\n",
         " Error on Intensity file, check your instr parameter!"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "bad", ".dat", c.text);
        pat().Ins = c.ins;
        expect_stop(1, c.message);
    }
}

// A Thmin, Step, Thmax header may run down: a negative step with Thmax below Thmin
// gives its points from Thmin down to Thmax. A zero step or a step against the range
// gives no points and stops.
TEST_F(CounterFormats, ScansThatRunDownAreReadOnTheirGrid) {
    // first and last are the ends in the order of the file, so first is the higher position. Five
    // points come from (10.0 - 12.0) / -0.5 + 1, and 21 from the step of -0.1.
    struct Case { int ins; std::string text; int npts; float first, last; };
    const Case cases[] = {
        {1, "12.0 -0.5 10.0\n" + pairs({{1, 10}, {1, 20}, {1, 30}, {1, 40}, {1, 50}}), 5, 12.0f, 10.0f},
        {4, "12.0 -0.5 10.0\n" + ten_f8({100, 200, 300, 400, 500}) + ten_f8({2, 2, 2, 2, 2}, 1), 5, 12.0f, 10.0f},
        {8, "title\nsecond\n12.0 -0.1 10.0\n" + ten_f8(std::vector<float>(21, 50.0f)) +
                ten_f8(std::vector<float>(21, 3.0f)), 21, 12.0f, 10.0f},
        {11, "t1\nt2\nt3\nt4\n12.0 -0.5 10.0\n" +
                 rt::format("(5(f6.0,f10.0))", 10.0f, 100.0f, 10.0f, 200.0f, 10.0f, 300.0f, 10.0f, 400.0f, 10.0f, 500.0f) +
                 "\n", 5, 12.0f, 10.0f},
        {-4, "OCT85title\n" + rt::format("(i8,f8.0,f10.0)", 1, 1000.0f, 0.0f) + "\n" +
                 rt::format("(6f8.0)", 12.0f, -1.0f, 11.0f, 10.0f, 0.0f, 0.0f) + "\n" +
                 std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", 1000.0f, 2000.0f) + "\n" +
                 std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", 1000.0f, 2000.0f) + "\n", 2, 12.0f, 11.0f},
    };
    // Read, the scan is turned round: the points run up from the range's low end, the
    // first counted last, as the rest of the run takes them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ins);
        SetUp();
        set_points(100, 1);
        data_file(1, "down", ".dat", c.text);
        pat().Ins = c.ins;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, c.npts);
        // The ends are exchanged on purpose: after the turn x(1) is the position the file reaches
        // last.
        EXPECT_FLOAT_EQ(x(1), c.last);
        EXPECT_NEAR(x(c.npts), c.first, 1e-5f);
        EXPECT_GT(pat().Step, 0.0f);
        EXPECT_FLOAT_EQ(pat().Thmin, c.last);
        EXPECT_FLOAT_EQ(pat().Thmax, c.first);
        // Turning the positions without the intensities would leave 10 or 100 at point 1. In
        // format 11 the times are all 10, so normalising to their mean leaves the 500 as it is.
        if (c.ins == 1 || c.ins == 11) {
            EXPECT_FLOAT_EQ(y(1), c.ins == 1 ? 50.0f : 500.0f) << "the last point counted";
        }
        for (int i = 2; i <= c.npts; ++i) EXPECT_GT(x(i), x(i - 1));
    }
    // The step must be other than 0 and point from the start to the end of the range, for a range
    // header and for a set line alike. The sets of one file must also agree in direction: the last
    // case goes up from 10 to 11 and then down from 13 to 12.
    const Case refused[] = {
        {1, "12.0 0.0 10.0\n", 0, 0, 0},
        {1, "12.0 0.5 10.0\n" + pairs({{1, 10}}), 0, 0, 0},
        {1, "10.0 -0.5 12.0\n" + pairs({{1, 10}}), 0, 0, 0},
        {-4, "OCT85title\n" + rt::format("(i8,f8.0,f10.0)", 1, 1000.0f, 0.0f) + "\n" +
                 rt::format("(6f8.0)", 11.0f, -1.0f, 12.0f, 10.0f, 0.0f, 0.0f) + "\n", 0, 0, 0},
        // a second set that runs the other way from the first
        {-4, "OCT85title\n" + rt::format("(i8,f8.0,f10.0)", 2, 1000.0f, 0.0f) + "\n" +
                 rt::format("(6f8.0)", 10.0f, 1.0f, 11.0f, 10.0f, 0.0f, 0.0f) + "\n" +
                 std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", 1000.0f, 2000.0f) + "\n" +
                 std::string(24, ' ') + rt::format("(f7.0,1x,f7.0)", 1000.0f, 2000.0f) + "\n" +
                 rt::format("(6f8.0)", 13.0f, -1.0f, 12.0f, 10.0f, 0.0f, 0.0f) + "\n", 0, 0, 0},
    };
    for (const Case& c : refused) {
        // The text is traced instead of the format, because several cases share a format.
        SCOPED_TRACE(c.text);
        SetUp();
        data_file(1, "bad", ".dat", c.text);
        pat().Ins = c.ins;
        expect_stop(1, " Error on Intensity file, check your instr parameter!");
    }
}

// A damaged record of each fixed layout is refused at its own line: a count wider than
// its columns (which would shift the record), a value that is not a number, blank lines
// before more data.
TEST_F(CounterFormats, DamagedRecordsAreRefusedAtTheirLine) {
    struct Case {
        const char* what;
        int ins;
        std::string text;
        int line;
        const char* fault;
    };
    const std::string overrun = "a field runs beyond its columns!", value = "a value is not a number, infinite or too large!";
    std::vector<std::pair<int, int>> ten(10, {1, 100});
    // The 11 characters at the front replace the 8 of the first pair, which moves the rest of the
    // record 3 columns to the right. Read by columns alone, the later pairs would give wrong
    // counts.
    const std::string wide = " 1999999999" + pairs(ten).substr(8);  // the first count of 9 digits
    const std::string multiset_head = "    1\n sample            cond      remark\n5 777\n" +
                                      rt::format("(f13.0,f9.0,1x,10(f8.3,1x))", 1.0f, 2.0f, 10.0f, 4.0f, 5.0f, 6.0f,
                                                 7.0f, 8.0f, 0.1f, 9.0f, 11.0f, 4.25f) +
                                      "\n  12 a comment\n";
    std::string nan_pairs = pairs(ten);
    // Columns 3 to 8 are the count of the first pair. The new text is also 6 characters wide, so
    // the value is the only thing wrong with the record.
    nan_pairs.replace(2, 6, "   NaN");
    auto triple = [](float x, float y) { return rt::format("(f7.2,1x,f8.1,1x,f5.1)", x, y, 4.0f); };
    const std::string triples_head = rt::format("(i5,1x,f5.0,1x,a)", 10, 10.0f, "title") + "\n";
    std::string five;
    for (int i = 0; i < 5; ++i) five += triple(10.0f + 0.1f * static_cast<float>(i), 100.0f);
    std::string later_five;
    for (int i = 5; i < 10; ++i) later_five += triple(10.0f + 0.1f * static_cast<float>(i), 100.0f);
    std::string two_blocks = "title\nsecond\n1.0 0.1 2.9\n" + ten_f8(std::vector<float>(20, 50.0f));
    std::string wide_block = two_blocks + "  1234567890." + ten_f8(std::vector<float>(9, 3.0f)).substr(0, 72) + "\n";
    const Case cases[] = {
        {"counter pairs, a count of 9 digits", 1, "10.0 0.1 11.9\n" + pairs(ten) + wide, 3, "overrun"},
        {"counter pairs, a count not a number", 1, "10.0 0.1 11.9\n" + pairs(ten) + nan_pairs, 3, "value"},
        {"multi-set pairs after the header, a count of 11 digits", 3,
         multiset_head + " 1" + std::string(11, '9') + pairs(std::vector<std::pair<int, int>>(10, {1, 100}), 8).substr(10) +
             pairs({{1, 100}, {1, 100}}, 8) + "         3\n",
         6, "overrun"},
        {"intensity and esd lines, an esd not a number", 4,
         "1 1 10\n" + ten_f8(std::vector<float>(10, 100.0f)) + "     NaN" + ten_f8(std::vector<float>(9, 2.0f), 1), 3,
         "value"},
        {"two blocks, an esd of 10 digits", 8, wide_block, 6, "overrun"},
        {"variable time, a count beyond its columns", 11,
         "t1\nt2\nt3\nt4\n1 1 5\n    1012345678901    10       100    10       100    10       100    10       100\n",
         6, "overrun"},
        {"triplets, a blank line before more data", 7, triples_head + five + "\n\n" + later_five + "\n", 3, "cut"},
        {"triplets, a record that cannot be read", 7, triples_head + five + "\n" + "  xx.xx" + later_five.substr(7) + "\n",
         3, "cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_points(200, 1);
        data_file(1, "bad", ".dat", c.text);
        pat().Ins = c.ins;
        // fault holds a short key: "overrun" and "value" choose their messages, and any other key,
        // here "cut", means a record that cannot be read.
        const std::string fault = std::string(c.fault) == "overrun" ? overrun
                                  : std::string(c.fault) == "value" ? value
                                                                    : "a data record cannot be read!";
        expect_stop(1, rt::format("(a,i6,a)", " => Please check the file bad.dat at line: ", c.line, " !") + "\n" +
                           " => Error in the data file: " + fault);
    }
}

// Triplets: a repeated x is read as it stands, one that goes back stops at its line.
TEST_F(CounterFormats, TripletsTakeARepeatedXAndRefuseOneGoingBack) {
    // x3 is the third position, between 10.1 and 10.3. At 10.1 it repeats the one before it; at
    // 10.05 it goes back.
    auto file = [](float x3) {
        std::string text = rt::format("(i5,1x,f5.0,1x,a)", 7, 10.0f, "title") + "\n";
        const float xs[] = {10.0f, 10.1f, x3, 10.3f, 10.4f, 10.5f, 10.6f};
        for (int i = 0; i < 7; ++i) {
            text += rt::format("(f7.2,1x,f8.1,1x,f5.1,1x)", xs[i], 100.0f, 4.0f);
            if (i == 4) text += "\n";
        }
        return text + "\n";
    };
    data_file(1, "d7", ".dat", file(10.1f));
    pat().Ins = 7;
    Read_Profile_Data(1);
    // Both points at 10.1 are kept, so the seven triplets give seven points.
    ASSERT_EQ(obs().NPTS, 7);
    EXPECT_FLOAT_EQ(x(3), 10.1f);
    EXPECT_NEAR(pat().Step, 0.1f, 1e-5);

    SetUp();
    data_file(1, "d7", ".dat", file(10.05f));
    pat().Ins = 7;
    expect_stop(1, " =>  Error reading a profile DATA file: x not increasing at line       2");
}

// The Thmin, Step, Thmax header of formats 1, 8 and 11 is free format: it may run over
// lines.
TEST_F(CounterFormats, RangeHeaderReadAcrossLines) {
    data_file(1, "c1", ".dat", "10.0\n0.1 10.2\n" + pairs({{3, 1200}, {1, 10}, {2, 50}}));
    pat().Ins = 1;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(y(3), 50.0f);
    EXPECT_FLOAT_EQ(pat().Thmax, 10.2f);
}

// Format 6 ends at its -1000 line; a file that ends before it is cut.
TEST_F(CounterFormats, HeadedCountersCutBeforeTheEndLineStop) {
    std::string text = "title\n" + std::string(16, ' ') + rt::format("(f8.3)", 0.05f) + "\n" + rt::format("(f8.3)", 5.0f) +
                       "\n" + rt::format("(2f8.0)", 2000.0f, 1000.0f) + "\n";
    // Three full records could pass for a short but whole pattern of 30 points; only the lack of
    // the end line shows the cut.
    for (int line = 1; line < 4; ++line) text += pairs(std::vector<std::pair<int, int>>(10, {1, 100}));
    data_file(1, "d6", ".dat", text);
    pat().Ins = 6;
    expect_stop(1, " Error on Intensity file, check your instr parameter!");
}

// Format 4: Variance_Scale is the mean of VAR / Y with Y as it stands, a negative first
// intensity included.
TEST_F(CounterFormats, IntensitySigmaScaleIsTheMeanRatio) {
    struct Case { const char* text; float scale; };
    // The sigmas are squared first. Case 1 has variances 1 and 400 and gives (2000 + 4) / 2 =
    // 1002; case 2 has 25 and 100 and gives (-0.5 + 1) / 2 = 0.25.
    const Case cases[] = {
        {"1 1 2\n  0.0005     100\n     1.0    20.0\n", (1.0f / 0.0005f + 400.0f / 100.0f) / 2.0f},
        {"1 1 2\n     -50     100\n     5.0    10.0\n", (25.0f / -50.0f + 100.0f / 100.0f) / 2.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "d4", ".dat", c.text);
        pat().Ins = 4;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 2) << c.text;
        EXPECT_FLOAT_EQ(obs().Variance_Scale, c.scale) << c.text;
    }
}

// Blank lines after the last triplet end the points the file holds.
TEST_F(CounterFormats, TripletsEndAtBlankLinesToTheEndOfTheFile) {
    // The header announces 10 triplets and the file holds 5. Reading ends there because nothing
    // but blanks follows; a blank line with more triplets behind it is refused in the test of
    // damaged records.
    std::string text = rt::format("(i5,1x,f5.0,1x,a)", 10, 10.0f, "title") + "\n";
    for (int i = 0; i < 5; ++i) text += rt::format("(f7.2,1x,f8.1,1x,f5.1)", 10.0f + 0.1f * static_cast<float>(i), 100.0f, 4.0f);
    data_file(1, "d7", ".dat", text + "\n\n   \n");
    pat().Ins = 7;
    Read_Profile_Data(1);
    EXPECT_EQ(obs().NPTS, 5);
    EXPECT_FLOAT_EQ(x(5), 10.4f);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// A zero esd in the file gives a zero variance (GSAS ESD and ALT, formats 4, 7 and 8),
// which the run set-up treats as a zero count (its own message).
TEST_F(CounterFormats, ZeroEsdsGiveTheVarianceOfTheirFormat) {
    struct Case { int ins; int job; std::string text; int point; float variance; };
    std::vector<float> yv(20, 50.0f), sv(20, 3.0f);
    // Index 4 is point 5, the point checked for format 8.
    sv[4] = 0.0f;
    std::string two_blocks = "title\nsecond\n1.0 0.1 2.9\n";
    for (std::size_t k = 0; k < 20; ++k) two_blocks += rt::format("(f8.0)", yv[k]) + (k % 10 == 9 ? "\n" : "");
    for (std::size_t k = 0; k < 20; ++k) two_blocks += rt::format("(f8.0)", sv[k]) + (k % 10 == 9 ? "\n" : "");
    // In the ALT record 1.0000.0000 is two touching fields, the intensity 1.0000 and the esd
    // .0000. In format 4 the first intensity is 0 together with its sigma, unlike point 7 of the
    // earlier test, whose variance becomes 1.
    const Case cases[] = {
        {12, 0, "t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n     100       0       0       0\n", 1, 0.0f},
        {12, 0, "t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n     100       0       0       0\n", 2, 0.0f},
        {12, -1, "t\nBANK 1 2 1 CONST 1000 10 0 0 ALT\n   32000 1.0000.0000   32320 0.0000.0000\n", 1, 0.0f},
        {4, 0, "1 1 2\n       0     100\n     0.0     2.0\n", 1, 0.0f},
        {7, 0, rt::format("(i5,1x,f5.0,1x,a)", 2, 0.0f, "t") + "\n" +
                   rt::format("(2(f7.2,1x,f8.1,1x,f5.1,1x))", 1.0f, 10.0f, 0.0f, 1.1f, 0.0f, 0.0f) + "\n",
         1, 0.0f},
        {8, 0, two_blocks, 5, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "esd0", ".dat", c.text);
        pat().Ins = c.ins;
        pat().Job = c.job;
        Read_Profile_Data(1);
        // The comparison is exact, since a variance that is merely small would not be taken for a
        // zero count.
        EXPECT_EQ(var(c.point), c.variance) << c.ins << " point " << c.point;
        // Some of these files have an intensity of 0 too, for which a ratio of variance to
        // intensity would be 0 / 0. The scale must not take up such a value.
        EXPECT_TRUE(std::isfinite(obs().Variance_Scale)) << c.ins;
    }
}

}  // namespace
}  // namespace korvane::testing
