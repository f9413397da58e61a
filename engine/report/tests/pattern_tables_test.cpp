// The fixed-column profile file, the paged observed-calculated table of the listing
// and the calculated-pattern file of sequential runs.
#include "report/pattern_tables.h"

#include <gtest/gtest.h>

#include "final_run_fixture.h"
#include "report/profile_file.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// The blanks are part of the expected text, since the line is compared whole.
const std::string Title_Line =
    "Test garnet    CELL:    5.40000   5.40000   5.40000   90.0000   90.0000   90.0000   SPGR: F d -3 m      "
    "         TEMP:    295.00";

// Opens and closes the profile unit around the writer, which leaves it open. nk is the number of
// propagation vectors, nref the number of reflections and ymax the intensity that decides the
// decimals. No background is added here, so YC is written as stored.
std::vector<std::string> fixed_column(int nk, int nref, float ymax) {
    rt::open_write(Profile_File_Unit, "t.prf");
    Write_Fixed_Column_Profile_File(1, nk, nref, Pattern_Records[0].Global_Parameters[0], ymax);
    rt::close(Profile_File_Unit);
    return odx_test::file_lines("t.prf");
}

TEST(FixedColumnProfileFile, WholeFileOfASmallPattern) {
    Final_Run run;
    const std::vector<std::string> expected = {
        Title_Line,
        "3111   1.0000   0.0500",
        "  12.000  10.000 0.50000       8       0",
        "  1      5   1.54056   1.54439   0.05000   0.00000   0.00000",
        "    2    0",
        "50.0000 60.0000 70.0000 80.0000 90.0000",
        "38.0000 52.0000 58.0000 68.0000 79.0000",
        " 142705025 142770304",
        "  10.600  11.400",
        "       1",
        "   10.00   10.50",
    };
    EXPECT_EQ(fixed_column(0, 2, 90.0f), expected);
}

TEST(FixedColumnProfileFile, DecimalsFromTheLargestIntensity) {
    struct Case {
        float ymax;
        std::string first_values;
    };
    // The value stays 50 and its field stays seven characters wide; just the decimals change, with
    // 1.0e5 as the first maximum that leaves none.
    for (const Case& c : {Case{99999.0f, "   50.0"}, Case{1.0e5f, "    50."}, Case{99.0f, "50.0000"}}) {
        Final_Run run;
        const auto lines = fixed_column(0, 2, c.ymax);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[5].substr(0, 7), c.first_values) << c.ymax;
    }
}

// Blocks without reflections still take one empty line each, so a reader that counts lines finds
// the following blocks in place. The propagation vector adds two lines to the eleven of the plain
// file: its components and its type codes.
TEST(FixedColumnProfileFile, EmptyReflectionBlocksAndVectorTypeCodes) {
    Final_Run run;
    Phase_Records[0].Nvk = 1;
    Phase_Records[0].Propagation_Vectors = {{{0.5f, 0.0f, 0.0f}, {}}};
    const auto lines = fixed_column(1, 0, 90.0f);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[4], "    2    1");
    EXPECT_EQ(lines[7], "");  // codes
    EXPECT_EQ(lines[8], "");  // positions
    EXPECT_EQ(lines[11], "   0.50000   0.00000   0.00000");
    EXPECT_EQ(lines[12], "");  // type codes
}

// n points from 10 in steps of 0.01, with Y = i, YC = 2i, VAR = 3i.
void points(int n) {
    Cycle_Patterns[0].NPTS = n;
    shape(TXV, n, 1);
    shape(Y, n, 1);
    shape(YC, n, 1);
    shape(VAR, n, 1);
    // i is the point number counted from 1, so a printed intensity tells which point it belongs
    // to: 61, 122 and 183 are point 61.
    for (int i = 1; i <= n; ++i) {
        TXV(i - 1, 0) = 10.0f + 0.01f * (i - 1);
        Y(i - 1, 0) = float(i);
        YC(i - 1, 0) = 2.0f * i;
        VAR(i - 1, 0) = 3.0f * i;
    }
}

// Writes the table to unit 7, the listing, and returns it as lines. Opening anew each time keeps
// an earlier table out of the result.
std::vector<std::string> table() {
    rt::open_write(7, "t.out");
    Write_Obs_Calc_Table(1);
    rt::close(7);
    return odx_test::file_lines("t.out");
}

// One group of abscissa, observed, calculated and variance takes 32 characters, so the length
// gives the number of columns filled on a line.
std::size_t groups(const std::string& line) { return line.size() / 32; }

TEST(ObsCalcTable, PagesOfFourColumnsOfSixtyPoints) {
    struct Case {
        int npts;
        std::size_t lines;
        std::size_t last_page_first, last_page_line11, last_page_last;
    };
    // Full page: header + 60 + empty; last page: empty + header + 60.
    const Case cases[] = {
        {240, 62, 4, 4, 4},  // only the full page
        {300, 62 + 62, 1, 1, 1},
        {250, 62 + 62, 1, 0, 0},
        {370, 62 + 62, 3, 2, 2},
    };
    for (const Case& c : cases) {
        Final_Run run;
        points(c.npts);
        const auto lines = table();
        ASSERT_EQ(lines.size(), c.lines) << c.npts;
        EXPECT_EQ(lines[0], "1 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC "
                            "VARIANCE 2THETA   YOBS    YCALC VARIANCE ");
        // The second page starts after 62 lines with an empty line and the header, so its points
        // begin at index 64. With exactly 240 points there is no second page and they begin at
        // index 1.
        const std::size_t base = c.npts == 240 ? 1 : 64;  // first point line of the last page
        EXPECT_EQ(groups(lines[base]), c.last_page_first) << c.npts;
        EXPECT_EQ(groups(lines[base + 10]), c.last_page_line11) << c.npts;
        EXPECT_EQ(groups(lines[base + 59]), c.last_page_last) << c.npts;
    }
}

TEST(ObsCalcTable, GroupsHoldAbscissaAndIntegralIntensities) {
    Final_Run run;
    points(370);
    const auto lines = table();
    // Line 1 of the first page: points 1, 61, 121, 181.
    EXPECT_EQ(lines[1].substr(0, 64), "  10.000      1.      2.      3.  10.600     61.    122.    183.");
    // Line 10 of the last page: points 250, 310, 370.
    EXPECT_EQ(lines[64 + 9], "  12.490    250.    500.    750.  13.090    310.    620.    930.  13.690    370.    740.   1110.");
}

TEST(ObsCalcTable, EnergyTitlesAndNothingWithoutPoints) {
    Final_Run run;
    points(250);
    Pattern_Records[0].Uni = 2;
    const auto lines = table();
    ASSERT_EQ(lines.size(), 124u);
    EXPECT_EQ(lines[63].substr(0, 34), "1 Energy   YOBS    YCALC VARIANCE ");
    EXPECT_EQ(lines[64].substr(0, 16), "     12.    241.");  // point 241, energy without decimals
    Cycle_Patterns[0].NPTS = 0;
    // Without points even the header is left out.
    EXPECT_TRUE(table().empty());
}

TEST(CalculatedPatternFile, ConstantStepOverThePlotRange) {
    Final_Run run;
    Pattern_Records[0].Plot_Range_Min = 10.0f;
    // The range covers 0.98 / 0.5 = 1.96 steps. Truncating that to 1 would lose the point at 11.0;
    // the header nevertheless prints the limit as given, 10.98.
    Pattern_Records[0].Plot_Range_Max = 10.98f;  // 0.04 step below point 3: still included
    ASSERT_TRUE(Write_Calculated_Pattern_File(1, 90.0f));
    const std::vector<std::string> expected = {
        "! Calculated Pattern for tdata",
        "! TITLE: Test garnet",
        "      10.000000       0.500000      10.980000   TSAMP    295.000",
        "38.0000 52.0000 58.0000",
    };
    EXPECT_EQ(odx_test::file_lines("tdata.calc"), expected);
}

TEST(CalculatedPatternFile, LargeIntensitiesAndRangeOutsideTheData) {
    Final_Run run;
    Pattern_Records[0].Plot_Range_Min = 10.5f;
    Pattern_Records[0].Plot_Range_Max = 11.0f;
    // From 1.0e5 the intensities lose their decimals, as in the fixed-column file. The range 10.5
    // to 11.0 selects points 2 and 3.
    ASSERT_TRUE(Write_Calculated_Pattern_File(1, 1.0e5f));
    auto lines = odx_test::file_lines("tdata.calc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "      52.       58.");
    Pattern_Records[0].Plot_Range_Min = 20.0f;
    Pattern_Records[0].Plot_Range_Max = 30.0f;
    // A range beyond the data is not a failure: the call returns true and writes the three header
    // lines with an empty line of intensities.
    ASSERT_TRUE(Write_Calculated_Pattern_File(1, 90.0f));
    lines = odx_test::file_lines("tdata.calc");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "");
}

// Both ends fall back to the point below them: 10.2 to 10.0 and 11.2 to 11.0. Each line carries
// its own abscissa because no step can be stated in the header.
TEST(CalculatedPatternFile, VariableStepFromThePointBelowTheRange) {
    Final_Run run;
    Observed_Patterns[0].Constant_Step = 0;
    Pattern_Records[0].Plot_Range_Min = 10.2f;
    Pattern_Records[0].Plot_Range_Max = 11.2f;
    ASSERT_TRUE(Write_Calculated_Pattern_File(1, 90.0f));
    const std::vector<std::string> expected = {
        "XYDATA",
        "! Calculated pattern for data  file: tdata",
        "! Calculated pattern using PCR file: t",
        "! Step size is not constant",
        "! TITLE: Test garnet",
        "TEMP     295.000",
        "       10.0000       38.0000",
        "       10.5000       52.0000",
        "       11.0000       58.0000",
    };
    EXPECT_EQ(odx_test::file_lines("tdata.calc"), expected);
}

// An end that falls on a point starts or ends at that point, not the one below it.
TEST(CalculatedPatternFile, VariableStepEndsOnAPoint) {
    Final_Run run;
    Observed_Patterns[0].Constant_Step = 0;
    Pattern_Records[0].Plot_Range_Min = 10.5f;
    Pattern_Records[0].Plot_Range_Max = 11.5f;
    ASSERT_TRUE(Write_Calculated_Pattern_File(1, 90.0f));
    const auto lines = odx_test::file_lines("tdata.calc");
    // Six header lines and three points, 10.5 to 11.5.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], "       10.5000       52.0000");
    EXPECT_EQ(lines[8], "       11.5000       68.0000");
}

}  // namespace
}  // namespace korvane
