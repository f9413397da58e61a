// The Grace project file of the small pattern: world and tick steps, data sets with the
// excluded points left out, tick rows per phase, and the header layout.
#include "report/grace_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "final_run_fixture.h"

namespace korvane {
namespace {

using final_test::Final_Run;

// Adds the background to YC, runs the writer for pattern 1 with two reflections and returns the
// named file as lines. The addition changes the run's own arrays, so a second call in the same run
// would count the background twice; that is why the tests build a new Final_Run for each call. u
// is the top of the intensity range, from which offsets, decimals and the y tick step follow.
std::vector<std::string> grace(float u, const char* file = "t.agr") {
    for (int i = 0; i < 5; ++i) YC(i, 0) += BK(i, 0);
    Write_Grace_Project(1, 2, u, Cycle_Patterns[0].NPTS);
    return odx_test::file_lines(file);
}

// Returns the rows of one data set: it skips the target line and the one after it, then stops at
// the next line beginning with @. An absent target and a set without rows both give an empty list.
std::vector<std::string> after(const std::vector<std::string>& lines, const std::string& start) {
    const auto it = std::find(lines.begin(), lines.end(), start);
    if (it == lines.end()) return {};
    std::vector<std::string> out;
    for (auto j = it + 2; j != lines.end() && j->rfind("@", 0) != 0; ++j) out.push_back(*j);
    return out;
}

// Compares whole lines, so column widths and trailing blanks count, as in the title line that ends
// with a blank.
bool has(const std::vector<std::string>& lines, const std::string& s) {
    return std::find(lines.begin(), lines.end(), s) != lines.end();
}

TEST(GraceFile, DataSetsWithoutTheExcludedPoints) {
    Final_Run run;
    const auto lines = grace(90.0f);
    ASSERT_GT(lines.size(), 300u);
    EXPECT_EQ(lines[0], "# Grace project file");
    EXPECT_EQ(lines[2], "@version 50110");
    EXPECT_EQ(lines[7], "@map font 0 to \"Times-Roman\", \"Times-Roman\"");
    EXPECT_EQ(lines[21], "@map color 0 to (255, 255, 255), \"white\"");
    // The points at 10.0 and 10.5 lie in the excluded region, so each of the three curves starts
    // at 11.0.
    EXPECT_EQ(after(lines, "@target G0.S0"),
              (std::vector<std::string>{"    11.00000     70.0000", "    11.50000     80.0000", "    12.00000     90.0000"}));
    EXPECT_EQ(after(lines, "@target G0.S1"),
              (std::vector<std::string>{"    11.00000     68.0000", "    11.50000     78.0000", "    12.00000     89.0000"}));
    // Differences less u/4 = 22.5.
    EXPECT_EQ(after(lines, "@target G0.S2"),
              (std::vector<std::string>{"    11.00000    -20.5000", "    11.50000    -20.5000", "    12.00000    -21.5000"}));
    // Phase 1 at height 0.
    EXPECT_EQ(after(lines, "@target G0.S3"),
              (std::vector<std::string>{"    10.65000         0", "    11.45000         0"}));
    // The x range still covers the excluded points, 10 to 12, while y runs from -u/4 to u.
    EXPECT_TRUE(has(lines, "@    world xmin       10.00000"));
    EXPECT_TRUE(has(lines, "@    world xmax       12.00000"));
    EXPECT_TRUE(has(lines, "@    world ymin         -22.50"));
    EXPECT_TRUE(has(lines, "@    world ymax          90.00"));
    EXPECT_TRUE(has(lines, "@    title \" Test garnet \" "));
    EXPECT_TRUE(has(lines, "@    xaxis  label \"2Theta (degrees)\""));
    EXPECT_TRUE(has(lines, "@    xaxis  tick major      10"));
    EXPECT_TRUE(has(lines, "@    yaxis  tick major     100"));
    EXPECT_TRUE(has(lines, "@    s3 symbol char 124"));
    EXPECT_TRUE(has(lines, "@    s2 legend  \"Yobs-Ycalc\""));
}

// 999.9 and 1000 lie on either side of the change from four decimals to three. The tick step
// divides the whole y range of 5u/4: at u = 1600 that is 2000, two steps of 1000, so nothing is
// doubled.
TEST(GraceFile, DecimalsAndYTickStepFromTheMaximum) {
    struct Case {
        float u;
        std::string first_obs, ytick;
    };
    const Case cases[] = {
        // 100 doubled once: nint(1249.9 / 100) = 12.
        {999.9f, "    11.00000     70.0000", "@    yaxis  tick major     200"},
        {1000.0f, "    11.00000      70.000", "@    yaxis  tick major    1000"},
        {1600.0f, "    11.00000      70.000", "@    yaxis  tick major    1000"},
    };
    for (const Case& c : cases) {
        Final_Run run;
        const auto lines = grace(c.u);
        const auto s0 = after(lines, "@target G0.S0");
        ASSERT_FALSE(s0.empty());
        EXPECT_EQ(s0[0], c.first_obs) << c.u;
        EXPECT_TRUE(has(lines, c.ytick)) << c.u;
    }
}

TEST(GraceFile, TicksOfLaterPhasesStepDown) {
    Final_Run run;
    Final_Run::reflection(2, 2, 0, 0, 3, 11.4f, 2.70f);
    Pattern_Records[0].Excluded_High[0] = 10.7f;  // the first reflection (10.65) is left out
    const auto lines = grace(1600.0f);  // b = 100
    // Phase 3 stands two steps below phase 1: -(3 - 1) x 100 = -200.
    EXPECT_EQ(after(lines, "@target G0.S3"),
              (std::vector<std::string>{"    11.45000      -200"}));
}

TEST(GraceFile, TimeOfFlightTickStepDoublesUntilFewerThanTenTicks) {
    Final_Run run;
    Pattern_Records[0].Uni = 1;
    Pattern_Records[0].Nex = 0;
    for (int i = 0; i < 5; ++i) TXV(i, 0) = 1000.0f + 4750.0f * i;  // 19000 apart
    const auto lines = grace(90.0f);
    // A step of 2000 gives 19000 / 2000 = 9.5, which rounds to 10 and is not yet fewer than ten;
    // 4000 gives 4.75, rounded to 5.
    EXPECT_TRUE(has(lines, "@    xaxis  tick major    4000"));
    EXPECT_TRUE(has(lines, "@    xaxis  label \"T.O.F.(micro-seconds)\""));
    const auto s0 = after(lines, "@target G0.S0");
    // With no excluded regions all five points are written.
    ASSERT_EQ(s0.size(), 5u);
    EXPECT_EQ(s0[0], "    1000.000     50.0000");
}

TEST(GraceFile, PatternNumberInTheNameOfRunsOfSeveralPatterns) {
    Final_Run run;
    // With more than one pattern the file name carries the pattern number, t_1 instead of t.
    Run_Flags.NPATT = 3;
    EXPECT_FALSE(grace(90.0f, "t_1.agr").empty());
}

}  // namespace
}  // namespace korvane
