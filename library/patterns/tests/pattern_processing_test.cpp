#include "patterns/pattern_processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "pattern_test_support.h"
#include "test_support/text_files.h"

using namespace odx;
using pattern_test::write_file;

namespace {

Diffraction_Pattern grid(float xmin, float step, int n, float y = 0.0f) {
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, n);
    p.xmin = xmin;
    p.step = step;
    p.constant_step = true;
    for (int i = 0; i < n; ++i) {
        p.x[i] = xmin + step * static_cast<float>(i);
        p.y[i] = y;
    }
    p.xmax = p.x[n - 1];
    return p;
}

}  // namespace

TEST(BackgroundPoints, PolynomialAndInterpolationFromAFile) {
    write_file("bg.pts", "! background\n10 100\n20 110\n30 120\n");
    Diffraction_Pattern p = grid(5.0f, 1.0f, 26);
    Read_Background_File("bg.pts", "interp", p);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.background[0], 100.0f);   // before the first point
    EXPECT_FLOAT_EQ(p.background[10], 105.0f);  // x = 15
    EXPECT_FLOAT_EQ(p.background[24], 119.0f);  // x = 29

    write_file("pol.pts", "100 0\n10 0\n");
    Diffraction_Pattern q = grid(50.0f, 50.0f, 2);
    Read_Background_File("pol.pts", "Polynomial", q);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(q.background[0], 100.0f);  // t = 0
    EXPECT_FLOAT_EQ(q.background[1], 110.0f);  // t = 1
}

TEST(BackgroundPoints, InterpolationEndsAndTheAppendedPoint) {
    Diffraction_Pattern p = grid(5.0f, 1.0f, 26);
    for (float& b : p.background) b = -1.0f;
    std::vector<float> xb = {10, 20, 0}, yb = {100, 200, 0};
    Set_Background_Interpolation(p, yb, xb, 2);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p.background[i], 100.0f) << i;
    EXPECT_FLOAT_EQ(p.background[10], 150.0f);
    EXPECT_FLOAT_EQ(p.background[15], 200.0f);
    EXPECT_FLOAT_EQ(p.background[24], 200.0f);
    EXPECT_FLOAT_EQ(p.background[25], -1.0f);  // the point at xmax keeps its value
    EXPECT_FLOAT_EQ(xb[2], 30.0f);

    Diffraction_Pattern q = grid(5.0f, 1.0f, 10);
    std::vector<float> xb2 = {0, 10, 0}, yb2 = {0, 100, 0};  // first point below xmin: extrapolated
    Set_Background_Interpolation(q, yb2, xb2, 2);
    EXPECT_FLOAT_EQ(q.background[0], 50.0f);
    std::vector<float> xb3 = {5, 5.00005f, 20, 0}, yb3 = {7, 50, 60, 0};
    Set_Background_Interpolation(q, yb3, xb3, 3);
    EXPECT_FLOAT_EQ(q.background[0], 7.0f);
}

TEST(BackgroundPoints, FileErrors) {
    Diffraction_Pattern p = grid(5.0f, 1.0f, 10);
    Read_Background_File("none.pts", "INT", p);
    EXPECT_EQ(Pattern_Error_Message, " The file none.pts doesn't exist");
    write_file("bad.pts", "10 x\n");
    Read_Background_File("bad.pts", "INT", p);
    EXPECT_EQ(Pattern_Error_Message, " Error reading background file!");
    write_file("ok.pts", "10 1\n");
    Read_Background_File("ok.pts", "SP", p);
    EXPECT_EQ(Pattern_Error_Message, " Not a valid mode");
    // A data line with a comment is not counted, so the line after the last counted one is not read.
    write_file("comment.pts", "10 100\n25 115 ! peak\n30 130\n");
    Diffraction_Pattern q = grid(10.0f, 1.0f, 21);
    Read_Background_File("comment.pts", "INT", q);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(q.background[5], 105.0f);  // x = 15 between (10,100) and (25,115)
    // A comment mark after blanks is not in the first column: the line is a data line.
    write_file("indented.pts", "! points\n10 100\n  ! indented\n30 130\n");
    q.background.assign(q.background.size(), -1.0f);
    Read_Background_File("indented.pts", "INT", q);
    EXPECT_EQ(Pattern_Error_Message, " Error reading background file!");
    EXPECT_FLOAT_EQ(q.background[0], -1.0f);  // unchanged
}

TEST(PeakWidth, TriangularPeak) {
    Diffraction_Pattern p = grid(8.0f, 0.1f, 41);
    for (int i = 0; i < 41; ++i) p.y[i] = 100.0f - 50.0f * std::fabs(p.x[i] - 10.0f);
    EXPECT_NEAR(Pattern_FWHM(p, 10.0f, 100.0f, 0.0f, 1.5f), 2.0f, 1e-4f);
    EXPECT_FALSE(Pattern_Error_Flag);
    EXPECT_NEAR(Pattern_FWHM(p, 10.0f, 100.0f, 0.0f), 0.0f, 1e-4f);  // reach of 5 points finds no crossing
    const Diffraction_Pattern empty;
    EXPECT_FLOAT_EQ(Pattern_FWHM(empty, 1.0f, 1.0f, 0.0f), -1.0f);
    EXPECT_EQ(Pattern_Error_Message, "The index for X(i1) <= x < X(i1+1) was zero!");
    // One point has no step and no pair to interpolate on: refused like an empty pattern.
    Diffraction_Pattern one = grid(10.0f, 0.1f, 1);
    one.y[0] = 100.0f;
    EXPECT_FLOAT_EQ(Pattern_FWHM(one, 10.0f, 100.0f, 0.0f), -1.0f);
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, "The index for X(i1) <= x < X(i1+1) was zero!");
    // At the first point the pair before it does not exist: the first pair is used.
    EXPECT_TRUE(std::isfinite(Pattern_FWHM(p, 7.0f, 100.0f, 0.0f)));
}

TEST(PeakWidth, SearchReachIsTheWindowInSteps) {
    // Step 0.05, maximum 100 at x = 10: a curved left flank that reaches the half level 8
    // points out (at 9.6), a straight right flank that reaches it 4 points out (at 10.2).
    Diffraction_Pattern p = grid(9.0f, 0.05f, 41);
    for (int i = 0; i < 41; ++i) {
        const float d = p.x[i] - 10.0f;
        p.y[i] = d < 0.0f ? 100.0f - 50.0f * (d / 0.4f) * (d / 0.4f) : std::max(0.0f, 100.0f - 250.0f * d);
    }
    // Window absent: 0.5 / 0.05 = 10 points each side, both crossings found.
    EXPECT_NEAR(Pattern_FWHM(p, 10.0f, 100.0f, 0.0f), 0.6f, 1e-3f);
    // Window 0.3: 6 points, too few on the left; the pair before the maximum is extended
    // to the half level: 9.95 + 0.05 (50 - 99.21875) / 0.78125 = 6.8.
    EXPECT_NEAR(Pattern_FWHM(p, 10.0f, 100.0f, 0.0f, 0.3f), 10.2f - 6.8f, 1e-3f);
    EXPECT_FALSE(Pattern_Error_Flag);
}

TEST(MergePatterns, CommonGridAndContributions) {
    std::array<Diffraction_Pattern, 2> p = {grid(10.0f, 0.05f, 201, 50.0f), grid(15.0f, 0.1f, 151, 50.0f)};
    for (auto& q : p) {
        q.ymax = 50.0f;
        for (float& s : q.sigma) s = 4.0f;
    }
    const std::array<bool, 2> active = {true, true};
    Diffraction_Pattern m;
    Merge_Diffraction_Patterns(p, 2, active, m);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(m.npts, 401);
    EXPECT_FLOAT_EQ(m.xmin, 10.0f);
    EXPECT_FLOAT_EQ(m.xmax, 30.0f);
    EXPECT_FLOAT_EQ(m.step, 0.05f);
    EXPECT_EQ(m.contributions[0], 2);
    EXPECT_EQ(m.contributions[400], 2);
    EXPECT_NEAR(m.y[200], 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m.sigma[200], 2.0f);  // (4 + 4) / 4
    EXPECT_FLOAT_EQ(m.monitor, 50.0f);

    p[0].ymax = 500.0f;
    for (float& y : p[0].y) y = 500.0f;
    p[1].ymax = 2000.0f;
    for (float& y : p[1].y) y = 2000.0f;
    Merge_Diffraction_Patterns(p, 2, active, m, 1000.0f);
    EXPECT_NEAR(m.y[100], 1000.0f, 0.05f);  // scales 2 and 0.5
    EXPECT_FLOAT_EQ(m.monitor, 1000.0f);

    const std::array<bool, 2> none = {false, false};
    Merge_Diffraction_Patterns(p, 2, none, m);
    EXPECT_FALSE(Pattern_Error_Flag);
    EXPECT_EQ(m.npts, 0);
    EXPECT_TRUE(m.x.empty());
    p[0].step = p[1].step = 0.0f;
    Merge_Diffraction_Patterns(p, 2, active, m);
    EXPECT_EQ(Pattern_Error_Message, "Step size in the new Pattern was close to zero!");
}

TEST(BackgroundEstimate, ClippedSmoothingStaysUnderTheData) {
    Diffraction_Pattern p = grid(0.0f, 1.0f, 50, 10.0f);
    Estimate_Background(p, 5, 3);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    for (int i = 0; i < 50; ++i) EXPECT_FLOAT_EQ(p.background[i], 10.0f) << i;  // constant pattern

    p.y[25] = 1000.0f;
    Estimate_Background(p, 0, 3);
    // mean = 10 + 990 / 50, min 10: clip at mean + 2 (mean - min)
    const float mean = 10.0f + 990.0f / 50.0f;
    EXPECT_NEAR(p.background[25], mean + 2.0f * (mean - 10.0f), 1e-3f);
    Estimate_Background(p, 20, 3);
    EXPECT_LT(p.background[25], 20.0f);  // the peak is eroded
    EXPECT_FLOAT_EQ(p.background[0], 10.0f);

    Estimate_Background(p, 2, 3, 10.0f, 20.0f);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.background[9], 0.0f);  // outside the range
    Estimate_Background(p, 2, 3, 10.5f, 20.0f);
    EXPECT_EQ(Pattern_Error_Message, "Error in total numbers of points into the defined range");
    Estimate_Background(p, 2, 3, 10.0f, 10.0f);
    EXPECT_EQ(Pattern_Error_Message, "Lower and Upper index for Xmin and Xmax are the same");
    Estimate_Background(p, 2, 3, 100.0f, 200.0f);
    EXPECT_EQ(Pattern_Error_Message, "No background points was determined into the range");
    Diffraction_Pattern empty;
    Estimate_Background(empty, 1, 1);
    EXPECT_EQ(Pattern_Error_Message, "No Pattern points are defined");
}

TEST(NoisyPoints, RuleAndReport) {
    struct Case {
        std::vector<float> y;
        int noisy;
        float middle;
    };
    const Case cases[] = {
        {{10, 10, 60, 10, 10}, 1, 10.0f},
        {{10, 20, 60, 25, 10}, 0, 60.0f},
        {{10, 0, 60, 10, 10}, 0, 60.0f},
        {{1, 2, 50, 51, 52}, 0, 50.0f},
    };
    for (const Case& c : cases) {
        Diffraction_Pattern p = grid(0.0f, 1.0f, 5);
        p.y = c.y;
        int n = -1;
        Correct_Noisy_Points(p, n);
        EXPECT_EQ(n, c.noisy);
        EXPECT_FLOAT_EQ(p.y[2], c.middle);
    }
    // A replaced spike takes part in the tests that follow: against 10 the point of 40 two
    // places on is a spike, against the 400 it replaced it would not be.
    {
        Diffraction_Pattern q = grid(0.0f, 1.0f, 7);
        q.y = {10, 10, 400, 10, 40, 10, 10};
        int m = 0;
        Correct_Noisy_Points(q, m);
        EXPECT_EQ(m, 2);
        EXPECT_FLOAT_EQ(q.y[2], 10.0f);
        EXPECT_FLOAT_EQ(q.y[4], 10.0f);
    }
    Diffraction_Pattern p = grid(0.0f, 1.0f, 7);
    p.y = {10, 10, 60, 10, 10, 10, 10};
    p.title = "spiky  ";
    int n = 0;
    Correct_Noisy_Points(p, n, true);
    const std::vector<std::string> lines = odx_test::file_lines("NoisyPoints.inf");
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], " => Analysis of Noisy points of Pattern spiky");
    EXPECT_EQ(lines[3], " => A Noisy point means the following:");
    EXPECT_EQ(lines[21], "   Counts-left:     10    10 Counts:     60 (    10) Counts-right:     10    10");
    EXPECT_EQ(lines[23], " => Only one noisy point was found for this Pattern!");

    Diffraction_Pattern many = grid(0.0f, 1.0f, 4005);
    for (int i = 0; i < 4005; ++i) many.y[i] = (i % 4 == 2) ? 100.0f : 10.0f;
    Correct_Noisy_Points(many, n, true);
    EXPECT_EQ(n, 1001);
    EXPECT_EQ(odx_test::file_lines("NoisyPoints.inf").back(), " => A *** noisy points were found for this Pattern!");

    Diffraction_Pattern empty;
    Correct_Noisy_Points(empty, n);
    EXPECT_EQ(Pattern_Error_Message, "No Pattern points are defined");
}
