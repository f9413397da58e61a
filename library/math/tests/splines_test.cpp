/*
 * Checks spline, smoothing and segment routines against a table of reference cases and against
 * small inputs whose results can be worked out by hand. The table is turned into one record per
 * case, and each record passes through second derivatives, evaluation and slopes in that order,
 * because the last two take the y2 that the first fills. The remaining tests cover end conditions,
 * inputs too short to process and arrays that have to be cleared or enlarged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/cubic_splines.h"
#include "math_test_support.h"

using namespace odx;
using FV = std::vector<float>;

namespace {
// kind selects the end condition: 0 passes 9.9e32 for both ends, 1 passes s1 and sn as end slopes,
// and other values call the variant that takes no end values.
struct SplineCase {
    int kind;
    float s1, sn;
    FV x, y;
    std::vector<std::array<double, 3>> samples;  // at, value, derivative
    std::vector<double> half_step_slopes;
};

// A case is a header row (n, kind, s1, sn), a row of x, a row of y, sample rows, an end marker and
// a row of n slopes.
std::vector<SplineCase> load_cases() {
    const auto rows = odx_test::read_table("spline_cases.txt");
    std::vector<SplineCase> cases;
    // r stands on a header at the top of each round. With two samples the header is row 0, the
    // samples are rows 3 and 4, the marker is row 5, the slopes are row 6 and the next header is
    // row 7.
    std::size_t r = 0;
    while (r < rows.size()) {
        SplineCase c;
        const int n = static_cast<int>(rows[r][0]);
        c.kind = static_cast<int>(rows[r][1]);
        c.s1 = static_cast<float>(rows[r][2]);
        c.sn = static_cast<float>(rows[r][3]);
        for (int i = 0; i < n; ++i) {
            c.x.push_back(static_cast<float>(rows[r + 1][i]));
            c.y.push_back(static_cast<float>(rows[r + 2][i]));
        }
        r += 3;
        while (rows[r][0] > -1e29) {
            c.samples.push_back({rows[r][0], rows[r][1], rows[r][2]});
            ++r;
        }
        c.half_step_slopes = rows[r + 1];  // after the end marker
        r += 2;
        cases.push_back(c);
    }
    return cases;
}
}  // namespace

TEST(Splines, AgreeWithScipy) {
    const auto cases = load_cases();
    ASSERT_EQ(cases.size(), 6u);
    int checked = 0;
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.x.size());
        FV y2(n);
        if (c.kind == 0)
            Spline_Second_Derivatives_Ends(c.x, c.y, n, 9.9e32f, 9.9e32f, y2);
        else if (c.kind == 1)
            Spline_Second_Derivatives_Ends(c.x, c.y, n, c.s1, c.sn, y2);
        else
            Spline_Second_Derivatives(c.x, c.y, n, y2);
        // The tolerance grows with the largest |y|, as float rounding does: a scale of 100 allows
        // 2.01e-4. The added 1e-6 leaves room when y is all zero.
        double scale = 0.0;
        for (float v : c.y) scale = std::max(scale, static_cast<double>(std::fabs(v)));
        for (const auto& s : c.samples) {
            float value;
            Spline_Evaluate(c.x, c.y, y2, n, static_cast<float>(s[0]), value);
            EXPECT_NEAR(value, s[1], 2e-6 * scale + 1e-6) << "kind " << c.kind << " at " << s[0];
            ++checked;
        }
        // The derivative at the table points: centred differences over one step.
        FV dydx(n);
        Spline_Derivative(c.x, c.y, n, y2, dydx);
        EXPECT_EQ(c.half_step_slopes.size(), static_cast<std::size_t>(n));
        // The size check above does not stop the test, so the second bound keeps a short slope row
        // from being read past its end.
        for (int i = 0; i < n && i < static_cast<int>(c.half_step_slopes.size()); ++i)
            EXPECT_NEAR(dydx[i], c.half_step_slopes[i], 2e-5 * scale) << i;
    }
    EXPECT_GT(checked, 150);
}

TEST(Splines, NaturalEndsAndExactOneE30) {
    const FV x{0, 1, 2, 3}, y{0, 1, 0, 1};
    FV y2(4);
    Spline_Second_Derivatives_Ends(x, y, 4, 9.9e32f, 9.9e32f, y2);
    EXPECT_EQ(y2[0], 0.0f);
    EXPECT_EQ(y2[3], 0.0f);
    // 1.0e30 itself still counts as a slope, so the mark for a zero second derivative has to lie
    // above it.
    Spline_Second_Derivatives_Ends(x, y, 4, 1.0e30f, 1.0e30f, y2);  // taken as slopes
    EXPECT_GT(std::fabs(y2[0]), 1.0e29f);
}

TEST(Splines, StraightLineIsReproducedEverywhere) {
    // The points lie on y = 1 + 2x, so the second derivatives vanish. The abscissae -1 and 6 fall
    // outside the table and must continue the same line, to -1 and 13.
    const FV x{0, 0.5f, 2, 3, 4.5f}, y{1, 2, 5, 7, 10};
    FV y2(5);
    Spline_Second_Derivatives(x, y, 5, y2);
    for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-5f);
    for (float at : {-1.0f, 0.25f, 2.0f, 3.7f, 6.0f}) {
        float value;
        Spline_Evaluate(x, y, y2, 5, at, value);
        EXPECT_NEAR(value, 1.0f + 2.0f * at, 1e-4f) << at;
    }
    FV d(5);
    Spline_Derivative(x, y, 5, y2, d);
    for (float v : d) EXPECT_NEAR(v, 2.0f, 1e-4f);
}

TEST(Splines, TabulatedPointsAndTwoPoints) {
    const FV x{0, 1, 3, 4}, y{2, -1, 5, 0};
    FV y2(4);
    Spline_Second_Derivatives(x, y, 4, y2);
    for (int i = 0; i < 4; ++i) {
        float value;
        Spline_Evaluate(x, y, y2, 4, x[i], value);
        EXPECT_NEAR(value, y[i], 1e-6f);
    }
    // Filled with 9 so that the zeros can only come from the call.
    FV two(2, 9.0f);
    Spline_Second_Derivatives(FV{1, 2}, FV{3, 5}, 2, two);
    EXPECT_EQ(two, (FV{0, 0}));
}

TEST(Splines, TooFewPointsReadNothingOutside) {
    FV y2(1, 9.0f), d(1, 9.0f);
    Spline_Second_Derivatives(FV{1}, FV{3}, 1, y2);
    EXPECT_EQ(y2[0], 0.0f);
    Spline_Second_Derivatives_Ends(FV{1}, FV{3}, 1, 0.0f, 0.0f, y2);
    float value = 0.0f;
    Spline_Evaluate(FV{1}, FV{3}, y2, 1, 7.0f, value);
    EXPECT_EQ(value, 3.0f);
    Spline_Derivative(FV{1}, FV{3}, 1, y2, d);
    EXPECT_EQ(d[0], 0.0f);
    // value still holds 3 here, so the 0 shows that an empty table writes its result.
    Spline_Evaluate(FV{}, FV{}, FV{}, 0, 1.0f, value);
    EXPECT_EQ(value, 0.0f);
    FV empty;
    Spline_Second_Derivatives(FV{}, FV{}, 0, empty);
}

TEST(Smoothing, ConstantStaysAndZeroPassesChangeNothing) {
    FV c(10, 4.0f);
    Smoothing_Filter(c, 10, 3);
    for (float v : c) EXPECT_FLOAT_EQ(v, 4.0f);
    FV y{1, 5, 2, 8, 3, 9, 4, 7};
    const FV y0 = y;
    Smoothing_Filter(y, 8, 0);
    EXPECT_EQ(y, y0);
}

TEST(Smoothing, FormulasAndResultArray) {
    // A point's own value does not enter its result. The divisors are the sums of the weights: 16
    // at the ends, then 26, 31 and 32 inside. out[0] is (20 + 20 + 8) / 16 = 3.
    const FV y0{1, 2, 4, 8, 16, 32, 64, 128};
    FV y = y0;
    FV out(8);
    std::span<float> out_span(out);
    Smoothing_Filter(y, 8, 1, &out_span);
    EXPECT_EQ(y, y0);  // input kept
    EXPECT_FLOAT_EQ(out[0], (10 * 2 + 5 * 4 + 8) * 0.0625f);
    EXPECT_FLOAT_EQ(out[1], (10 * (1 + 4) + 5 * 8 + 16) / 26.0f);
    EXPECT_FLOAT_EQ(out[2], (10 * (2 + 8) + 5 * (1 + 16) + 32) / 31.0f);
    EXPECT_FLOAT_EQ(out[3], (1 + 64 + 5 * (2 + 32) + 10 * (4 + 16)) * 0.03125f);
    EXPECT_FLOAT_EQ(out[4], (2 + 128 + 5 * (4 + 64) + 10 * (8 + 32)) * 0.03125f);
    EXPECT_FLOAT_EQ(out[7], (10 * 64 + 5 * 32 + 16) * 0.0625f);
    EXPECT_FLOAT_EQ(out[6], (10 * (128 + 32) + 5 * 16 + 8) / 26.0f);
    EXPECT_FLOAT_EQ(out[5], (10 * (64 + 16) + 5 * (128 + 8) + 4) / 31.0f);
    // Two passes into the result equal two passes in place.
    FV twice = y0;
    Smoothing_Filter(twice, 8, 2);
    // y still equals y0 because a result array leaves the input alone. The second pass must
    // therefore read the first pass's result and not y.
    Smoothing_Filter(y, 8, 2, &out_span);
    EXPECT_EQ(out, twice);
}

TEST(Smoothing, ShortProfilesAreLeftAsTheyAre) {
    FV y{1, 5, 2, 8, 3};
    Smoothing_Filter(y, 5, 2);
    EXPECT_EQ(y, (FV{1, 5, 2, 8, 3}));
    FV out(5, 0.0f);
    std::span<float> out_span(out);
    // Too few points to smooth, yet the result array must still receive a copy of the input.
    Smoothing_Filter(y, 5, 1, &out_span);
    EXPECT_EQ(out, y);
}

TEST(Segments, PointsAlongASegment) {
    const float a[2] = {0, 0}, b[2] = {3, 4};
    // The fill of 7 exposes columns the call leaves unwritten. Six points make five steps of 0.6
    // and 0.8.
    Matrix<float> p(2, 8, 7.0f);
    Points_On_Segment(a, b, 6, p);
    const float ex[] = {0, 0.6f, 1.2f, 1.8f, 2.4f, 3}, ey[] = {0, 0.8f, 1.6f, 2.4f, 3.2f, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p(0, i), ex[i], 2e-6f);
        EXPECT_NEAR(p(1, i), ey[i], 2e-6f);
    }
    EXPECT_EQ(p(0, 6), 0.0f);  // the whole array was cleared
    EXPECT_EQ(p(1, 7), 0.0f);

    const float c[2] = {5, 1}, d[2] = {1, 1};
    Points_On_Segment(c, d, 5, p);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(p(0, i), 5.0f - i);
        EXPECT_EQ(p(1, i), 1.0f);
    }
    // Ends only 0.00005 apart in each coordinate count as the same point: the array is cleared and
    // no points are laid.
    const float e[2] = {2, 2}, f[2] = {2.00005f, 2.00005f};
    Points_On_Segment(e, f, 4, p);
    for (float v : p.data) EXPECT_EQ(v, 0.0f);

    const float g[2] = {1, 3}, h[2] = {1, -1};  // vertical, downwards
    Points_On_Segment(g, h, 3, p);
    EXPECT_EQ(p(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(p(1, 1), 1.0f);

    Matrix<float> small(2, 1);
    Points_On_Segment(a, b, 3, small);  // too few columns: enlarged, not overrun
    EXPECT_EQ(small.cols(), 3);
    EXPECT_FLOAT_EQ(small(0, 1), 1.5f);
}
