// The plot graphics file of the observed anomalous difference, the grid interpolation
// and the driver's choice of the reference pattern.
#include "report/zgf_files.h"

#include <gtest/gtest.h>

#include "final_run_fixture.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// Pattern 2 a copy of pattern 1 (the reference), both with a polarisation of 0.
struct Two_Patterns : Final_Run {
    Two_Patterns() {
        Run_Flags.NPATT = 2;
        CODFIL[2] = "tres";
        Pattern_Records[1] = Pattern_Records[0];
        Observed_Patterns[1] = Observed_Patterns[0];
        Cycle_Patterns[1].NPTS = 5;
        for (auto* a : {&TXV, &Y, &VAR, &YC, &BK}) {
            const std::vector<float> one(a->data.begin(), a->data.begin() + 5);
            shape(*a, 5, 2);
            for (int i = 0; i < 5; ++i) (*a)(i, 0) = (*a)(i, 1) = one[static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < 5; ++i) TXV(i, 0) = TXV(i, 1) = 20.0f + 10.0f * i;
        Pattern_Records[0].Anm = -1;
        Pattern_Records[1].Anm = 1;
    }
};

TEST(InterpolateToGrid, LinearBetweenTheSourcePoints) {
    const std::vector<float> x = {0.0f, 1.0f, 3.0f};
    std::vector<float> y = {0.0f, 10.0f, 30.0f, 99.0f};
    Interpolate_To_Grid(3, x, y, 0.5f, 1.0f, 3);
    EXPECT_EQ(y, (std::vector<float>{5.0f, 15.0f, 25.0f, 0.0f}));
    // The entry by address does the same work; the grid is shorter than the source here.
    const int n = 3, m = 2;
    const float xmin = 0.5f, step = 2.0f;
    float z[] = {0.0f, 10.0f, 30.0f};
    Interpolate_To_Grid(&n, x.data(), z, &xmin, &step, &m);
    EXPECT_EQ(std::vector<float>(z, z + 3), (std::vector<float>{5.0f, 25.0f, 0.0f}));
}

TEST(AnomalousDifferencePlot, TheGridSpansTheRangeCommonToBothPatterns) {
    Two_Patterns run;
    for (int i = 0; i < 5; ++i) TXV(i, 1) = 30.0f + 10.0f * i;  // resonant pattern from 30 to 70 degrees
    Write_Anomalous_Difference_Plot(2, 1, 5, 5);
    const auto lines = odx_test::file_lines("t_21.zgf");
    ASSERT_GT(lines.size(), 36u);
    const auto x_of = [](float tth) { return 2.0f * std::sin(0.5f * (tth - 0.05f) * 3.14159265f / 180.0f) / 1.54056f; };
    // From the resonant pattern's first point to the reference's last one.
    EXPECT_NEAR(std::stof(lines[7].substr(13, 14)), x_of(30.0f), 1e-5f);
    EXPECT_NEAR(std::stof(lines[7].substr(27, 14)), x_of(60.0f), 1e-5f);
    EXPECT_NEAR(std::stof(lines[35].substr(0, 10)), x_of(30.0f), 1e-5f);
    EXPECT_NEAR(std::stof(lines[39].substr(0, 10)), x_of(60.0f), 1e-5f);
}

TEST(AnomalousDifferencePlot, IdenticalPatternsGiveFlatDifferences) {
    Two_Patterns run;
    Write_Anomalous_Difference_Plot(2, 1, 5, 5);
    const auto lines = odx_test::file_lines("t_21.zgf");
    // 24 header lines, three blocks of 11 lines and 5 points, the end line.
    ASSERT_EQ(lines.size(), 24u + 3u * 16u + 1u);
    EXPECT_EQ(lines[0], "# .ZGF (Zentrel Graphics file) created by Korvane:");
    EXPECT_EQ(lines[1].size(), 25u);  // "# dd-mm-yyyy  at hh:mm:ss"
    EXPECT_EQ(lines[4], "# MAIN LEGEND TEXT:  Test garnet");
    EXPECT_EQ(lines[5], "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
    EXPECT_EQ(lines[8].substr(0, 41), "# YMIN YMAX:       0.000000      0.000000");
    EXPECT_EQ(lines[23], "# NUMBER OF PATTERNS:            3          ");
    EXPECT_EQ(lines[24], "#" + std::string(128, '-'));
    EXPECT_EQ(lines[25], "# >>>>>>>> PATTERN #:      1");
    EXPECT_EQ(lines[26], "#        FILE NAME  :  Observed: tres minus tdata");
    EXPECT_EQ(lines[28], "#  NUMBER OF POINTS :          5");
    EXPECT_EQ(lines[31], "#          RGBCOLOR : RGB(  0,  0,255)");
    EXPECT_EQ(lines[35].substr(10), "      0.000000");
    EXPECT_EQ(lines.back(), "# END OF FILE ");
    // The grid spans 2 sin(theta)/lambda of the first and last points.
    const float x0 = 2.0f * std::sin(0.5f * (20.0f - 0.05f) * 3.14159265f / 180.0f) / 1.54056f;  // less the zero
    EXPECT_NEAR(std::stof(lines[35].substr(0, 10)), x0, 1e-5f);
}

TEST(AnomalousDifferencePlot, DegenerateInputsGiveFiniteValuesOrNoPlot) {
    {
        // No calculated intensity in the resonant pattern: it keeps its scale.
        Two_Patterns run;
        for (int i = 0; i < 5; ++i) YC(i, 1) = 0.0f;
        Write_Anomalous_Difference_Plot(2, 1, 5, 5);
        const auto lines = odx_test::file_lines("t_21.zgf");
        ASSERT_EQ(lines.size(), 24u + 3u * 16u + 1u);
        for (const auto& l : lines) {
            EXPECT_EQ(l.find("nan"), std::string::npos) << l;
            EXPECT_EQ(l.find('*'), std::string::npos) << l;
        }
    }
    {
        // A resonant pattern of one point has nothing to interpolate: no file.
        Two_Patterns run;
        std::filesystem::remove("t_21.zgf");
        Write_Anomalous_Difference_Plot(2, 1, 1, 5);
        EXPECT_FALSE(std::filesystem::exists("t_21.zgf"));
    }
    // Two-digit pattern numbers keep both digits, parted from the other number so that no two
    // pairs of patterns share a file.
    CODFIL[0] = "t";
    EXPECT_EQ(Anomalous_File_Name(2, 1, ".zgf"), "t_21.zgf");
    EXPECT_EQ(Anomalous_File_Name(12, 1, ".zgf"), "t_12_1.zgf");
    EXPECT_NE(Anomalous_File_Name(1, 12, ".zgf"), Anomalous_File_Name(11, 2, ".zgf"));
}

TEST(AnomalousDifferencePlot, WrittenByTheReportOnlyWithAReferencePattern) {
    for (bool reference : {false, true}) {
        Two_Patterns run;
        if (!reference) Pattern_Records[0].Anm = 0;
        for (int p = 0; p < 2; ++p) Pattern_Records[p].Prf = 0;
        int dim = 16;
        End_Of_Run_Report(dim);
        EXPECT_EQ(std::filesystem::exists("t_21.zgf"), reference);
        const auto log = run.log();
        EXPECT_EQ(std::count(log.begin(), log.end(), " =>  Calculating Anomalous_Difference_Patterns"),
                  reference ? 1 : 0);
    }
}

}  // namespace
}  // namespace korvane
