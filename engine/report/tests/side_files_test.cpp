// Background and difference files in both layouts, the simulated pattern with its
// header, the time-of-flight resolution table with two banks, and counting-time data
// read back onto the scale of the raw counts.
#include "report/side_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "final_run_fixture.h"
#include "runtime/format.h"

namespace korvane {
namespace {

using final_test::Final_Run;

// Both layouts give a header line with first position, step and last position, then the five
// points as integers in fields of eight. Ppl 2 writes the background, 10 at each point, and Ppl 3
// the signed difference. The positions run from 9.95 to 11.95, 0.05 below the 10 to 12 that the
// simulated pattern's header gives.
TEST(BackgroundFile, ConstantStepLayouts) {
    struct Case {
        int ppl;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {2, {"        9.950000        0.500000       11.950000  Background of: tdata",
             "      10      10      10      10      10"}},
        {3, {"        9.950000        0.500000       11.950000  Difference of: t",
             "       2      -2       2       2       1"}},
    };
    for (const Case& c : cases) {
        Final_Run run;
        Pattern_Records[0].Ppl = c.ppl;
        Write_Background_File(1);
        // The whole file is compared, so an extra or missing line fails as well; the Ppl value in
        // the message tells which layout broke.
        EXPECT_EQ(odx_test::file_lines("t.bac"), c.lines) << c.ppl;
    }
}

TEST(BackgroundFile, PointByPointLayoutsWhenTheStepVaries) {
    Final_Run run;
    // Without a constant step the positions can't be rebuilt from a three-number header, so each
    // point gets its own line with position and value: one title line and five points make six.
    Observed_Patterns[0].Constant_Step = 0;
    Pattern_Records[0].Ppl = 2;
    Write_Background_File(1);
    const auto lines = odx_test::file_lines("t.bac");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "!  Background of: tdata");
    EXPECT_EQ(lines[1], "        9.9500       10.0000");
    EXPECT_EQ(lines[5], "       11.9500       10.0000");
}

TEST(BackgroundFile, DifferencePlusBackgroundIsAlwaysFreeXY) {
    Final_Run run;
    Observed_Patterns[0].Constant_Step = 0;
    Pattern_Records[0].Ppl = 4;
    Write_Background_File(1);
    // Intensity is the difference plus the background of 10: the differences 2, -2, 2, 2, 1 of the
    // Ppl 3 layout become 12, 8, 12, 12, 11. Sigma is the root of the variance, from sqrt(50) =
    // 7.07 at the first point to sqrt(90) = 9.49 at the last.
    const std::vector<std::string> expected = {
        "XYDATA",
        "Zero-corrected difference pattern + background of:t",
        "INTER   1.0  1.0  0      0.500000",
        "TEMP      295.0000",
        "2Theta/TOF/E(KeV)     Intensity         Sigma",
        std::string(45, '-'),
        "           9.9500         12.00          7.07",
        "          10.4500          8.00          7.75",
        "          10.9500         12.00          8.37",
        "          11.4500         12.00          8.94",
        "          11.9500         11.00          9.49",
    };
    EXPECT_EQ(odx_test::file_lines("t.bac"), expected);
}

// The sigma column is the root of the variance as stored: a negative variance gives no
// number (it is not turned into the root of its magnitude).
TEST(BackgroundFile, SigmaOfANegativeVarianceIsNotANumber) {
    Final_Run run;
    Pattern_Records[0].Ppl = 4;
    // Only the second point is changed, and to the negative of its usual 60, so a root taken of
    // the magnitude would show up as the ordinary 7.75.
    VAR(1, 0) = -60.0f;
    Write_Background_File(1);
    const auto lines = odx_test::file_lines("t.bac");
    ASSERT_EQ(lines.size(), 11u);
    // Six header lines come first, so index 6 is the first point. Position and intensity fill 17 +
    // 14 = 31 characters, and the sigma field starts at column 31.
    EXPECT_EQ(lines[6].substr(31), "          7.07");
    EXPECT_EQ(lines[7].substr(0, 31), "          10.4500          8.00");
    // The expected text comes from the same formatter, so the test doesn't fix how a value that is
    // not a number is spelled in a 14-character field.
    EXPECT_EQ(lines[7].substr(31), rt::format("(F14.2)", std::sqrt(-60.0f)));
    EXPECT_EQ(lines[7].find("7.75"), std::string::npos) << lines[7];
}

TEST(BackgroundFile, FileThatCannotBeOpenedStopsTheRun) {
    Final_Run run;
    Pattern_Records[0].Ppl = 2;
    // A directory can't be opened as an output file, and both names are taken, so an attempt at
    // either one fails.
    std::filesystem::create_directory("t.bac");
    std::filesystem::create_directory("tdata.bac");
    EXPECT_THROW(Write_Background_File(1), final_test::Stopped);
}

TEST(SimulatedPattern, PoissonCountsAndTheTitleWithoutComm) {
    Final_Run run;
    Run_Flags.Title = "COMM simulated garnet";
    // A fixed seed makes the drawn counts the same in every run, so the tolerance below can't fail
    // by chance now and then.
    Run_Random_Seed = {12345, 6789, 0, 0, 0, 0, 0, 0};
    // These values serve as the means of the draw; the call replaces them in place with the drawn
    // counts, which the loop below reads back.
    for (int i = 0; i < 5; ++i) Y(i, 0) = 1000.0f;
    Write_Simulated_Pattern(1);
    const auto lines = odx_test::file_lines("t.sim");
    ASSERT_EQ(lines.size(), 2u);
    // Only the four letters COMM are dropped, so the blank after them stays in front of the title:
    // 17 characters of text and 129 blanks fill the 146 that remain.
    EXPECT_EQ(lines[0], "       10.000000        0.500000       12.000000   simulated garnet" + std::string(129, ' '));
    ASSERT_EQ(lines[1].size(), 50u);
    // Each count must be a whole number in memory and agree with its ten-character field in the
    // file; five fields give the 50 characters checked above.
    for (int i = 0; i < 5; ++i) {
        const float y = Y(i, 0);
        EXPECT_EQ(y, std::round(y));
        EXPECT_NEAR(y, 1000.0f, 200.0f);  // more than 6 standard deviations
        EXPECT_EQ(std::stoi(lines[1].substr(static_cast<std::size_t>(10 * i), 10)), static_cast<int>(y));
    }
}

// The header holds the whole title field: 150 characters, or the 146 after "COMM".
TEST(SimulatedPattern, HeaderCarriesTheWholeTitleField) {
    struct Case {
        const char* title;
        std::string text;
    };
    const std::string head = "       10.000000        0.500000       12.000000  ";
    // COMM is cut as a plain prefix, not as a word: COMMENT leaves ENT and 143 blanks. Without the
    // prefix the field keeps all 150 characters, as the empty title shows.
    for (const Case& c : {Case{"Garnet  simulated", "Garnet  simulated" + std::string(133, ' ')},
                          Case{"COMM", std::string(146, ' ')}, Case{"", std::string(150, ' ')},
                          Case{"COMMENT", "ENT" + std::string(143, ' ')}}) {
        Final_Run run;
        Run_Flags.Title = c.title;
        Run_Random_Seed = {12345, 6789, 0, 0, 0, 0, 0, 0};
        Write_Simulated_Pattern(1);
        const auto lines = odx_test::file_lines("t.sim");
        ASSERT_FALSE(lines.empty()) << c.title;
        EXPECT_EQ(lines[0], head + c.text) << c.title;
    }
}

TEST(TofTable, TwoBanksInOneFileWithCloseRowsSkipped) {
    Final_Run run;
    // The table state is global and outlives a test, so it is cleared here and again at the end.
    TOF_Table = {};
    Run_Flags.NPATT = 2;
    for (int p = 0; p < 2; ++p) {
        // Uni 1 with Res 0 marks a pattern that needs the table; Open_TOF_Table creates no file
        // when no pattern calls for it.
        Pattern_Records[p].Uni = 1;
        Pattern_Records[p].Res = 0;
        Pattern_Records[p].Thmin = 1000.0f;
        Pattern_Records[p].Step = 5.0f;
        Pattern_Records[p].Thmax = 20000.0f;
        Pattern_Records[p].Bank_Angle = 90.0f + 60.0f * p;
    }
    // Only the first pattern gets Zero, Dtt1 and Dtt2, so the zeros in the ZD2TOF line of bank 2
    // prove that each header reads its own pattern.
    Pattern_Records[0].Global_Parameters[0] = -3.5f;
    Pattern_Records[0].Global_Parameters[1] = 7000.0f;
    Pattern_Records[0].Global_Parameters[2] = -1.25f;
    // The calls must keep this order: open once, then header, rows and end for each bank, then
    // close. The number of rows is known only at the end of a bank, which is why NPOINTS follows
    // the rows.
    Open_TOF_Table();
    TOF_Table_Bank_Header(1);
    TOF_Table_Row(1, 1.0f, 25.0f, 1.5f, 0.1f, 0.02f, 0.0f);
    TOF_Table_Row(1, 1.0005f, 26.0f, 1.5f, 0.1f, 0.02f, 0.0f);  // within 0.001: skipped
    TOF_Table_Row(1, 1.2f, 30.0f, 1.75f, 0.125f, 0.025f, 2.5f);
    TOF_Table_Bank_End(1);
    // The count starts afresh for the new bank: bank 1 ends with NPOINTS 2, as one of its three
    // rows is skipped, and bank 2 with NPOINTS 1.
    TOF_Table_Bank_Header(2);
    TOF_Table_Row(2, 2.0f, 40.0f, 2.0f, 0.2f, 0.03f, 0.0f);
    TOF_Table_Bank_End(2);
    Close_TOF_Table();
    const std::string d_line =
        "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #";
    const std::string list_line =
        "LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below";
    const std::vector<std::string> expected = {
        "  Instrumental Resolution Parameters for TOF (numerical look-up table)",
        "! To be used with function NPROF=9 in Korvane (Res=5)",
        "! ----------------------------------------------------  Bank 1",
        "!  Type of profile function: back-to-back expon * pseudo-Voigt",
        "NPROF   9",
        "!       Tof-min(us)       step      Tof-max(us)",
        "TOFRG    1000.00000       5.00000   20000.00000",
        "!             Zero        Dtt1              Dtt2",
        "ZD2TOF      -3.50000    7000.00000      -1.25000",
        "!     TOF-TWOTH of the bank",
        "TWOTH      90.000",
        d_line + " 1",
        list_line,
        "     1.00000      25.00000       1.50000       0.10000       0.02000       0.00000",
        "     1.20000      30.00000       1.75000       0.12500       0.02500       2.50000",
        "NPOINTS     2   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET",
        "END",
        "! ----------------------------------------------------  Bank 2",
        "!  Type of profile function: back-to-back expon * pseudo-Voigt",
        "NPROF   9",
        "!       Tof-min(us)       step      Tof-max(us)",
        "TOFRG    1000.00000       5.00000   20000.00000",
        "!             Zero        Dtt1              Dtt2",
        "ZD2TOF       0.00000       0.00000       0.00000",
        "!     TOF-TWOTH of the bank",
        "TWOTH     150.000",
        d_line + " 2",
        list_line,
        "     2.00000      40.00000       2.00000       0.20000       0.03000       0.00000",
        "NPOINTS     1   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET",
        "END",
    };
    EXPECT_EQ(odx_test::file_lines("TOF_irf_file.irf"), expected);
    TOF_Table = {};
}

// The shift column: position - Dtt1 d for profile 10 only, and the Shift slot (the third
// of the five individual slots) of a special reflection on top.
TEST(TofTable, ShiftColumnOfProfileTenAndOfSpecialReflections) {
    Final_Run run;
    // Row 0 stays an ordinary reflection and row 1 becomes a special one whose individual slots
    // start at 101, so its shift is in slot 101 + 2 = 103, index 102 of Value.
    final_test::shape(SPEC_REF, 4, 1);
    final_test::shape(ICOD, 4, 1);
    Pattern_Records[0].Global_Parameters[1] = 7000.0f;  // Dtt1
    SPEC_REF(1, 0) = 1;
    ICOD(1, 0) = 101;
    Phase_Pattern_Parameters[0][0].Value[102] = 4.5f;  // slot 103: Shift
    Phase_Pattern_Parameters[0][0].Value[100] = 9.0f;  // slot 101: D-HG^2, not a shift
    Phase_Pattern_Parameters[0][0].Value[101] = 7.0f;  // slot 102: D-HL, not a shift
    struct Case {
        int row, npr;
        float expected;
    };
    // With Dtt1 = 7000 and d = 1, a position of 7010 gives 10 for profile 10 and nothing for
    // profile 9. The special row adds its 4.5 to either, giving 14.5 and 4.5.
    const Case cases[] = {{0, 10, 7010.0f - 7000.0f}, {0, 9, 0.0f}, {1, 9, 4.5f}, {1, 10, 10.0f + 4.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TOF_Table_Shift(1, 1, c.row, c.npr, 7010.0f, 1.0f), c.expected) << c.row << " " << c.npr;
    // These arrays are global, so they are released here rather than left allocated for the tests
    // that follow.
    SPEC_REF.release();
    ICOD.release();
}

TEST(TofTable, NoFileWithoutTimeOfFlightPatterns) {
    Final_Run run;
    TOF_Table = {};
    // The fixture's pattern is used unchanged and is not a time-of-flight one, so the call returns
    // without creating a file.
    Open_TOF_Table();
    EXPECT_FALSE(std::filesystem::exists("TOF_irf_file.irf"));
}

// Writes four title lines, the range line and then one record of factor and count pairs, each 6 +
// 10 characters wide. At most five pairs may be asked for, the length of the two arrays.
void counting_file(int pairs) {
    std::ofstream f("tdata.dat");
    f << "h1\nh2\nh3\nh4\n10.0 0.5 12.0\n";
    const int factor[] = {1, 1, 1, 1, 6};
    const int count[] = {500, 600, 700, 800, 900};
    char buf[32];
    for (int i = 0; i < pairs; ++i) {
        std::snprintf(buf, sizeof buf, "%6d%10d", factor[i], count[i]);
        f << buf;
    }
    f << "\n";
}

TEST(CountingTimeData, RawCountsReadAndCalculatedPatternRescaled) {
    Final_Run run;
    counting_file(5);
    ASSERT_TRUE(Reread_Counting_Time_Data(1));
    EXPECT_FLOAT_EQ(Y(0, 0), 500.0f);
    EXPECT_FLOAT_EQ(Y(4, 0), 900.0f);
    // The variance array receives the factor of the point as read, 6 for the last one, while the
    // count of 900 is stored without being divided by it.
    EXPECT_FLOAT_EQ(VAR(4, 0), 6.0f);
    // The factors 1, 1, 1, 1, 6 average to 2, and each calculated value is multiplied by its own
    // factor over that mean: 38 becomes 19, and 79 becomes 237.
    EXPECT_FLOAT_EQ(YC(0, 0), 38.0f * 1.0f / 2.0f);  // mean factor 2
    EXPECT_FLOAT_EQ(YC(4, 0), 79.0f * 6.0f / 2.0f);
}

TEST(CountingTimeData, ShortFileKeepsWhatWasRead) {
    Final_Run run;
    // Three pairs fill 48 characters of the record. The two missing points don't make the read
    // fail: it still returns true and they become zero.
    counting_file(3);
    ASSERT_TRUE(Reread_Counting_Time_Data(1));
    EXPECT_FLOAT_EQ(Y(2, 0), 700.0f);
    EXPECT_FLOAT_EQ(Y(3, 0), 0.0f);  // the rest of the record reads as blanks
}

TEST(CountingTimeData, MissingFileStopsTheRunNamingIt) {
    Final_Run run;
    try {
        Reread_Counting_Time_Data(1);
        FAIL() << "no stop";
    } catch (const final_test::Stopped&) {
    }
    // The observed values are still those of the fixture, so the stop comes before anything is
    // overwritten.
    EXPECT_FLOAT_EQ(Y(0, 0), 50.0f);
    const auto log = run.log();
    ASSERT_FALSE(log.empty());
    // rfind with position 0 tests only the start of the line, which leaves the text in the
    // parentheses free to differ between systems.
    EXPECT_EQ(log.back().rfind(" => Error opening file: tdata.dat (", 0), 0u) << log.back();
}

}  // namespace
}  // namespace korvane
