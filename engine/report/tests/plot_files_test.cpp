// The plot-file pairs in their three variants on the small pattern.
#include "report/plot_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "final_run_fixture.h"

namespace korvane {
namespace {

using final_test::Final_Run;

// Turns YC into the full calculated intensity, as the plot writers expect. Calling it twice in one
// run would add the background twice.
void with_background() {
    for (int i = 0; i < 5; ++i) YC(i, 0) += BK(i, 0);
}

TEST(PlotFiles, IntegerVariant) {
    Final_Run run;
    with_background();
    // The last two arguments are the lowest and highest intensity. The difference is moved by
    // -90/4 = -22.5 and cut towards zero: 70 - 68 - 22.5 = -20.5 becomes -20. Excluded points keep
    // their intensities here.
    Write_Plot_Files_Integer(1, 2, 10.0f, 90.0f);
    const std::vector<std::string> pl1 = {
        "       10.0000       50       48      -22        8",  // excluded: difference 0
        "       10.5000       60       62      -22        8",
        "       11.0000       70       68      -20        8",
        "       11.5000       80       78      -20        8",
        "       12.0000       90       89      -21        8",
    };
    EXPECT_EQ(odx_test::file_lines("t.pl1"), pl1);
    const std::vector<std::string> pl2 = {
        "       10.6500       0 (  1  1  1)   0",
        "       11.4500       0 (  2  0  0)   0",
    };
    EXPECT_EQ(odx_test::file_lines("t.pl2"), pl2);
}

TEST(PlotFiles, RealVariantAndMarksOfLaterPhases) {
    Final_Run run;
    with_background();
    Run_Flags.Nph = 3;
    Final_Run::reflection(2, 2, 0, 0, 3, 11.4f, 2.70f);
    Write_Plot_Files_Real(1, 2, 10.0f, 90.0f);
    const auto pl1 = odx_test::file_lines("t.pl1");
    ASSERT_EQ(pl1.size(), 5u);
    // The same point as in the integer variant, now with the fractions kept: -20.5 and 7.5.
    EXPECT_EQ(pl1[2], "       11.0000       70.0000       68.0000      -20.5000        7.5000");
    const auto pl2 = odx_test::file_lines("t.pl2");
    ASSERT_EQ(pl2.size(), 2u);
    EXPECT_EQ(pl2[1], "       11.4500     -11 (  2  0  0)   0");  // trunc(2 x -90/16)
}

// Reads numbers until the line ends or something else appears, so the free-format rows are
// compared by value, not by layout.
std::vector<float> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<float> v;
    for (float x; in >> x;) v.push_back(x);
    return v;
}

TEST(PlotFiles, FreeVariantZeroesExcludedPointsAndMarksTheRegionEnd) {
    Final_Run run;
    with_background();
    Final_Run::reflection(1, 1, 1, 1, 1, 10.3f, 3.12f);   // inside the region [10, 10.5]: skipped
    Final_Run::reflection(2, 2, 0, 0, 9, 11.4f, 2.70f);   // phase 9: negative code, marker above 10
    // This variant clears Y and YC in the shared arrays at the excluded points, so whatever is
    // written afterwards in the same run sees zeros there.
    Write_Plot_Files_Free(1, 2, 10.0f, 90.0f);
    const auto pl1 = odx_test::file_lines("t.pl1");
    ASSERT_EQ(pl1.size(), 6u);
    EXPECT_EQ(numbers(pl1[0]), (std::vector<float>{10.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(numbers(pl1[1]), (std::vector<float>{10.5f, 0.0f, 0.0f, 0.0f}));
    // The region ends at 10.5 and the step is 0.5, so the extra line stands at 11.0, ahead of the
    // real point with the same abscissa; five points thus give six lines.
    EXPECT_EQ(numbers(pl1[2]), (std::vector<float>{11.0f, 0.0f, 0.0f, 0.0f}));  // the end + step zero line
    // The difference is the plain 70 - 68 = 2, without the offset of the other two variants.
    EXPECT_EQ(numbers(pl1[3]), (std::vector<float>{11.0f, 70.0f, 68.0f, 2.0f}));
    EXPECT_FLOAT_EQ(Y(0, 0), 0.0f);  // kept for the rest of the report
    EXPECT_FLOAT_EQ(YC(1, 0), 0.0f);
    const auto pl2 = odx_test::file_lines("t.pl2");
    // The reflection at 10.3 falls inside the region, which leaves one mark.
    ASSERT_EQ(pl2.size(), 1u);
    const auto v = numbers(pl2[0]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0], 11.45f);
    EXPECT_GT(v[1], 10.0f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
}

TEST(PlotFiles, FreeVariantWritesNothingWithoutAnIntensityRange) {
    Final_Run run;
    // Equal lowest and highest intensities leave no range to scale by, so neither file is created.
    Write_Plot_Files_Free(1, 2, 50.0f, 50.0f);
    EXPECT_FALSE(std::filesystem::exists("t.pl1"));
    EXPECT_FALSE(std::filesystem::exists("t.pl2"));
}

TEST(PlotFiles, PatternSuffixInRunsOfSeveralPatterns) {
    Final_Run run;
    // The background step is left out because this test looks at file names alone.
    Run_Flags.NPATT = 2;
    Write_Plot_Files_Integer(1, 2, 10.0f, 90.0f);
    EXPECT_TRUE(std::filesystem::exists("t_1.pl1"));
    EXPECT_TRUE(std::filesystem::exists("t_1.pl2"));
}

}  // namespace
}  // namespace korvane
