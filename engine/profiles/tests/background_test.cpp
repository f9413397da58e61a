#include "profiles/background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace korvane {
namespace {

TEST(BackgroundAtPoint, StoredAndTransformedFileBackground) {
    const std::vector<float> x = {10.0f, 10.5f, 11.0f, 11.5f, 12.0f};
    const std::vector<float> bk = {100.0f, 110.0f, 130.0f, 160.0f, 200.0f};
    Background_Pattern bp;
    bp.Thmin = 10.0f;
    bp.Step = 0.5f;
    bp.TXV = x;
    bp.BK = bk;
    // Codes other than +1 return the stored value.
    bp.Nba = -1;
    bp.Transform = {2.0f, 5.0f, 0.1f, 0.3f};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Background_At_Point(bp, i), bk[i - 1]);
    bp.Nba = 1;
    struct Case {
        std::array<float, 4> c;
        int i;
        float value;
    } cases[] = {
        {{1, 0, 0, 0}, 3, 130.0f},            // identity
        {{2, 5, 0, 0}, 2, 225.0f},            // scale and offset
        {{1, 0, 0, 0.5f}, 2, 130.0f},         // shift by one step
        {{1, 0, 0, 0.25f}, 1, 105.0f},        // half a step: interpolation
        {{1, 0, 0, 0.5f}, 5, 240.0f},         // beyond the last point: extrapolated
        {{1, 0, 0, -0.5f}, 1, 90.0f},         // below the first point
        {{1, 0, 0.05f, 0}, 3, 164.0f},  // dilation: x' = 11.55, h = 4.1
    };
    for (const auto& c : cases) {
        bp.Transform = c.c;
        EXPECT_NEAR(Background_At_Point(bp, c.i), c.value, 1e-3f) << c.i << " " << c.c[3];
    }
    // Unequal steps: the first point takes h = 1.
    bp.Constant_Step = false;
    bp.Transform = {1, 0, 0, 0.25f};
    EXPECT_EQ(Background_At_Point(bp, 1), 100.0f);
}

// Half of the low-pass filtered sequence computed by a direct transform.
std::vector<double> reference_smooth(const std::vector<float>& v, int n, float w) {
    int m = 2;
    while (m < static_cast<int>(n + 2 * w)) m *= 2;
    const int M = m / 2;
    const double c = double(w / m) * double(w / m);
    std::vector<double> x(M, 0.0);
    for (int i = 0; i < std::min(n, M); ++i) x[i] = v[i];
    std::vector<double> g(M / 2 + 1, 0.0);
    g[0] = 1;
    bool cut = false;
    for (int j = 1; j < M / 2; ++j) {
        const double f = std::max(0.0, 1 - c * j * j);
        if (cut) continue;
        g[j] = f;
        if (f / M <= 1e-8) cut = true;
    }
    g[M / 2] = std::max(0.0, 1 - 0.25 * w * w);
    std::vector<double> out(M, 0.0);
    for (int i = 0; i < M; ++i) {
        double s = 0;
        for (int j = 0; j < M; ++j) {
            double re = 0, im = 0;
            for (int k = 0; k < M; ++k) {
                re += x[k] * std::cos(2 * M_PI * j * k / M);
                im -= x[k] * std::sin(2 * M_PI * j * k / M);
            }
            const double gj = g[j <= M / 2 ? j : M - j];
            s += gj * (re * std::cos(2 * M_PI * j * i / M) - im * std::sin(2 * M_PI * j * i / M));
        }
        out[i] = 0.5 * s / M;
    }
    return out;
}

// The two transforms against the sums that define them: the forward transform takes
// exp(+2 pi i j k/n), neither direction normalises, and the real transform packs term 0
// and term n/2 into the first two values.
TEST(FourierTransforms, ComplexAndRealTransformsAsDefined) {
    const int n = 16;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = std::sin(0.7f * i) + 0.25f * static_cast<float>(i % 3);
    auto term = [&](int k) {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j) {
            re += x[j] * std::cos(6.283185307179586 * j * k / n);
            im += x[j] * std::sin(6.283185307179586 * j * k / n);
        }
        return std::pair<double, double>(re, im);
    };
    std::vector<float> c(2 * n);
    for (int i = 0; i < n; ++i) c[2 * i] = x[i];
    Complex_FFT(c, n, 1);
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(c[2 * k], term(k).first, 1e-4) << k;
        EXPECT_NEAR(c[2 * k + 1], term(k).second, 1e-4) << k;
    }
    Complex_FFT(c, n, -1);  // back: n times the points
    for (int i = 0; i < n; ++i) EXPECT_NEAR(c[2 * i], n * x[i], 1e-3) << i;
    std::vector<float> r = x;
    Real_FFT(r, n, 1);
    EXPECT_NEAR(r[0], term(0).first, 1e-4);
    EXPECT_NEAR(r[1], term(n / 2).first, 1e-4);
    for (int j = 1; j < n / 2; ++j) {
        EXPECT_NEAR(r[2 * j], term(j).first, 1e-4) << j;
        EXPECT_NEAR(r[2 * j + 1], term(j).second, 1e-4) << j;
    }
    Real_FFT(r, n, -1);  // back: n/2 times the points
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r[i], 0.5f * n * x[i], 1e-3) << i;
    std::vector<float> odd(6, 1.0f);
    Real_FFT(odd, 6, 1);  // not a power of two: unchanged
    EXPECT_EQ(odd, std::vector<float>(6, 1.0f));
}

TEST(FourierFilter, SmoothingMatchesADirectTransform) {
    const int n = 40;
    for (float w : {1.5f, 6.0f, 12.0f}) {
        std::vector<float> v(256, 0.0f);
        for (int i = 0; i < n; ++i) v[i] = 50.0f + 20.0f * std::sin(0.3f * i) + (i % 5 == 0 ? 15.0f : 0.0f);
        const auto ref = reference_smooth(v, n, w);
        ASSERT_TRUE(FFT_Smooth(v, n, w));
        for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(v[i], ref[i], 2e-3) << "w=" << w << " i=" << i;
    }
    std::vector<float> small(32, 1.0f);
    EXPECT_FALSE(FFT_Smooth(small, 30, 4.0f));  // needs 64
    EXPECT_EQ(small[0], 1.0f);
}

TEST(FourierFilter, BackgroundTakesTheSmoothedResidualOutsideExcludedRegions) {
    const int N = 30;
    Point_Grid grid;
    grid.Thmin = 5.0f;
    grid.Step = 0.1f;
    std::vector<float> Y(N), YC(N, 2.0f), BK(N, 10.0f);
    for (int i = 0; i < N; ++i) Y[i] = 12.0f + 3.0f * std::cos(0.2f * i);
    const std::vector<Excluded_Region> ex = {{1.0f, 2.0f}, {5.72f, 6.08f}};  // below the pattern; points 8..12
    std::vector<float> r(4 * (N + 4), 0.0f);
    for (int i = 0; i < N; ++i) r[i] = (i >= 7 && i <= 11) ? 0.0f : Y[i] - YC[i] - BK[i];
    const auto ref = reference_smooth(r, 2 * N, 4.0f);
    ASSERT_TRUE(Fourier_Filter_Background(grid, Y, YC, BK, ex, 4.0f));
    for (int i = 0; i < N; ++i) EXPECT_NEAR(BK[i], 10.0f + 2.0 * ref[i], 2e-3) << i;
    // No residual: nothing changes.
    std::vector<float> bk2(N, 10.0f), y2(N, 12.0f);
    ASSERT_TRUE(Fourier_Filter_Background(grid, y2, YC, bk2, {}, 4.0f));
    for (float b : bk2) EXPECT_NEAR(b, 10.0f, 1e-5f);
}

// A pattern of more than a million points: a transform of 2^21 values, filtered like a
// short one (a flat residual comes back flat away from the ends).
TEST(FourierFilter, LongPatternIsFilteredLikeAShortOne) {
    const int N = 1100000;
    Point_Grid grid;
    grid.Thmin = 5.0f;
    grid.Step = 1.0e-4f;
    std::vector<float> Y(N, 13.0f), YC(N, 0.0f), BK(N, 10.0f);
    ASSERT_TRUE(Fourier_Filter_Background(grid, Y, YC, BK, {}, 20.0f));
    for (int i = N / 4; i < 3 * N / 4; i += 997) EXPECT_NEAR(BK[i], 13.0f, 1e-2f) << i;
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(BackgroundDerivatives, PolynomialCosineAndChebyshevTerms) {
    std::vector<float> d(30);
    Background_Interval_State st;
    Background_Model poly;
    poly.Bkpos = 40.0f;
    Background_Derivatives(poly, 1, 50.0f, st, d);
    EXPECT_EQ(d[0], 1.0f);                  // constant (parameter 14)
    EXPECT_FLOAT_EQ(d[1], 0.25f);           // u = 50/40 - 1
    EXPECT_FLOAT_EQ(d[3], 0.25f * 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(d[9], 1.0f / 50.0f);    // parameter 23
    EXPECT_FLOAT_EQ(d[11], 1.0f / 125000.0f);
    Background_Model cosine;
    cosine.Nba = 4;
    cosine.Nba_Sign = -1;
    Background_Derivatives(cosine, 1, 60.0f, st, d);
    EXPECT_NEAR(d[1], 0.5f, 1e-6f);   // cos 60
    EXPECT_NEAR(d[3], -1.0f, 1e-6f);  // cos 180
    Background_Model cheb;
    cheb.Nba = 5;
    cheb.Nba_Sign = -1;
    cheb.Thmin = 10.0f;
    cheb.Thmax = 110.0f;
    Background_Derivatives(cheb, 1, 85.0f, st, d);  // c = 0.5: T1 = 0.5, T2 = -0.5, T3 = -1
    EXPECT_NEAR(d[1], 0.5f, 1e-6f);
    EXPECT_NEAR(d[2], -0.5f, 1e-6f);
    EXPECT_NEAR(d[3], -1.0f, 1e-5f);
    Background_Derivatives(cheb, 1, 200.0f, st, d);  // clamped to c = 1
    EXPECT_NEAR(d[5], 1.0f, 1e-6f);
}

TEST(BackgroundDerivatives, InterpolatedPointsAlongASweep) {
    const std::vector<float> pos = {10.0f, 20.0f, 40.0f};
    Background_Model bm;
    bm.Points_Refined = true;
    bm.Bkg_Pos = pos;
    Background_Interval_State st;
    std::vector<float> d(30);
    Background_Derivatives(bm, 1, 15.0f, st, d);
    EXPECT_FLOAT_EQ(d[0], 0.5f);  // height of point 1 (parameter 14)
    EXPECT_FLOAT_EQ(d[1], 0.5f);  // point 2
    Background_Derivatives(bm, 2, 30.0f, st, d);
    EXPECT_FLOAT_EQ(d[1], 0.5f);
    EXPECT_FLOAT_EQ(d[2], 0.5f);
    EXPECT_EQ(d[0], 0.0f);
    // A new sweep (lower point index) starts again at the first interval.
    Background_Derivatives(bm, 1, 12.0f, st, d);
    EXPECT_FLOAT_EQ(d[0], 0.8f);
    EXPECT_FLOAT_EQ(d[1], 0.2f);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A sweep cut into stretches, each started from the state that the interval search of
// the points before it leaves, gives the derivatives of the whole sweep; the search
// lags behind background points closer together than the data points, as along one
// sweep.
TEST(BackgroundDerivatives, StretchesStartedFromTheAdvancedStateGiveTheWholeSweep) {
    const std::vector<float> pos = {10.0f, 10.1f, 10.2f, 10.3f, 12.0f, 20.0f, 40.0f, 41.0f};
    Background_Model bm;
    bm.Points_Refined = true;
    bm.Bkg_Pos = pos;
    // Two sweeps of 60 points (the second a new cycle), with skipped points.
    std::vector<std::pair<int, float>> points;
    for (int sweep = 0; sweep < 2; ++sweep)
        for (int i = 1; i <= 60; ++i)
            if (i % 7 != 3) points.push_back({i, 9.5f + 0.55f * static_cast<float>(i)});
    std::vector<std::vector<float>> whole;
    Background_Interval_State st;
    for (const auto& [i, x] : points) {
        std::vector<float> d(26);
        Background_Derivatives(bm, i, x, st, d);
        whole.push_back(d);
    }
    for (std::size_t stretch : {1u, 5u, 32u, 200u}) {
        Background_Interval_State ahead;
        for (std::size_t q0 = 0; q0 < points.size(); q0 += stretch) {
            Background_Interval_State from = ahead;
            const std::size_t q1 = std::min(points.size(), q0 + stretch);
            for (std::size_t q = q0; q < q1; ++q) Advance_Background_Interval(bm, points[q].first, points[q].second, ahead);
            for (std::size_t q = q0; q < q1; ++q) {
                std::vector<float> d(26);
                Background_Derivatives(bm, points[q].first, points[q].second, from, d);
                EXPECT_EQ(d, whole[q]) << "stretch " << stretch << " point " << q;
            }
            EXPECT_EQ(from.Interval, ahead.Interval);
            EXPECT_EQ(from.Last_Point, ahead.Last_Point);
        }
    }
    // The lag: at x = 10.6 (second point) the search has moved one interval only, to
    // 10.1..10.2, and extrapolates from it.
    EXPECT_LT(whole[1][1], 0.0f);
    EXPECT_GT(whole[1][2], 1.0f);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The derivatives of the background models that the cycles refine against central
// differences of the values: the Debye-like terms of code -1 (their heights and
// distances), the four transformation coefficients of a file background (code +1, as
// Background_At_Point sees the file) and the scales of the additional profiles.
TEST(BackgroundDerivatives, DebyeLikeTermsFollowTheirValue) {
    // a sin(Qr)/(Qr) with the scattering vector of each x-axis kind.
    struct Case {
        int uni;
        float x, lambda, dtt1;
    } cases[] = {{0, 40.0f, 1.54f, 0.0f}, {0, 120.0f, 1.909f, 0.0f}, {1, 20000.0f, 0.0f, 6000.0f}, {2, 30.0f, 0.0f, 35.0f}};
    for (const Case& c : cases) {
        std::array<float, 300> glb{};
        glb[1] = c.dtt1;
        for (int n = 1; n <= 6; ++n) {
            glb[static_cast<std::size_t>(24 + n)] = 10.0f * static_cast<float>(n);      // heights 26..31
            glb[static_cast<std::size_t>(30 + n)] = 1.5f + 0.7f * static_cast<float>(n);  // distances 32..37
        }
        Background_Model bm;
        bm.Nba = 1;
        bm.Nba_Sign = -1;
        bm.Bkpos = 50.0f;
        bm.Uni = c.uni;
        bm.Glb = glb;
        bm.Lambda1 = &c.lambda;
        const float q = Background_Scattering_Vector(c.uni, c.x, c.lambda, c.dtt1);
        ASSERT_GT(q, 0.0f);
        auto value = [&](const std::array<float, 300>& g) {
            double v = 0.0;
            for (int n = 1; n <= 6; ++n) {
                const double qr = static_cast<double>(q) * g[static_cast<std::size_t>(30 + n)];
                v += g[static_cast<std::size_t>(24 + n)] * std::sin(qr) / qr;
            }
            return v;
        };
        std::vector<float> d(30);
        Background_Interval_State st;
        Background_Derivatives(bm, 1, c.x, st, d);
        for (int g = 26; g <= 37; ++g) {
            std::array<float, 300> up = glb, down = glb;
            const float h = 1.0e-3f * std::max(1.0f, std::fabs(glb[static_cast<std::size_t>(g - 1)]));
            up[static_cast<std::size_t>(g - 1)] += h;
            down[static_cast<std::size_t>(g - 1)] -= h;
            const double fd = (value(up) - value(down)) / (2.0 * h);
            EXPECT_NEAR(d[static_cast<std::size_t>(g - 14)], fd, 2e-3 * std::max(1.0, std::fabs(fd)))
                << "uni " << c.uni << " parameter " << g;
        }
        EXPECT_EQ(d[0], 1.0f);  // the polynomial terms stay
    }
}

// A file background that is linear along the points: every transformation derivative
// is that of the value at the point, whatever the scale and dilation.
TEST(BackgroundDerivatives, FileBackgroundTransformationFollowsTheValueAtThePoint) {
    const std::vector<float> x = {10.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f};
    const std::vector<float> bk = {100.0f, 120.0f, 140.0f, 160.0f, 180.0f, 200.0f};
    struct Case {
        std::array<float, 4> c;
        int i;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f, 0.1f}, 3}, {{2.0f, 5.0f, 0.0f, 0.2f}, 2},   {{0.5f, -3.0f, 0.03f, 0.1f}, 4},
        {{3.0f, 1.0f, 0.05f, -0.1f}, 6}, {{1.5f, 0.0f, 0.01f, 0.0f}, 1},
    };
    for (const Case& c : cases) {
        std::array<float, 300> glb{};
        for (int k = 0; k < 4; ++k) glb[static_cast<std::size_t>(13 + k)] = c.c[static_cast<std::size_t>(k)];
        Background_Pattern bp;
        bp.Constant_Step = true;
        bp.Thmin = 10.0f;
        bp.Step = 0.5f;
        bp.TXV = x;
        bp.BK = bk;
        bp.Nba = 1;
        Background_Model bm;
        bm.Nba = 1;
        bm.Nba_Sign = 1;
        bm.Thmin = 10.0f;
        bm.Step = 0.5f;
        bm.Constant_Step = true;
        bm.Glb = glb;
        bm.BK = bk;
        bm.TXV = x;
        std::vector<float> d(30, 7.0f);
        Background_Interval_State st;
        Background_Derivatives(bm, c.i, x[static_cast<std::size_t>(c.i - 1)], st, d);
        for (int k = 0; k < 4; ++k) {
            const float h = 1.0e-2f;
            bp.Transform = c.c;
            bp.Transform[static_cast<std::size_t>(k)] += h;
            const float up = Background_At_Point(bp, c.i);
            bp.Transform[static_cast<std::size_t>(k)] -= 2.0f * h;
            const float down = Background_At_Point(bp, c.i);
            const float fd = (up - down) / (2.0f * h);
            EXPECT_NEAR(d[static_cast<std::size_t>(k)], fd, 2e-2f * std::max(1.0f, std::fabs(fd)))
                << "point " << c.i << " coefficient " << 14 + k;
        }
        // No polynomial terms for a file background.
        for (std::size_t g = 4; g < d.size(); ++g) EXPECT_EQ(d[g], 0.0f) << g;
    }
}

// Where the stored background bends, the slope along the transformed abscissa is that
// between this point's background and the next one's (the point before at the last
// point), over the transformed step; a zero scale leaves the stored background itself.
TEST(BackgroundDerivatives, FileBackgroundSlopeFromThisPointToTheNext) {
    const std::vector<float> x = {10.0f, 10.5f, 11.0f, 11.5f, 12.0f};
    const std::vector<float> uneven = {10.0f, 10.4f, 11.1f, 11.5f, 12.2f};
    const std::vector<float> bk = {100.0f, 110.0f, 130.0f, 160.0f, 200.0f};
    struct Case {
        std::array<float, 4> c;
        int i;
        float b0, b1, dxt;  // backgrounds of the two points, transformed step
        float scale_term;
        bool constant_step = true;
    } cases[] = {
        // x' = x + 0.1: B(11.1) = 136, B(11.6) = 168
        {{1.0f, 0.0f, 0.0f, 0.1f}, 3, 136.0f, 168.0f, 0.5f, 136.0f},
        // scale 2, offset 5: the same B, b = 2 B + 5
        {{2.0f, 5.0f, 0.0f, 0.1f}, 3, 277.0f, 341.0f, 0.5f, 136.0f},
        // last point: B(12.1) = 208 (extrapolated), B(11.6) = 168 from the point before
        {{1.0f, 0.0f, 0.0f, 0.1f}, 5, 168.0f, 208.0f, 0.5f, 208.0f},
        // dilation 0.02 at x = 10.5: x' = 10.71, next 11.22
        {{1.0f, 0.0f, 0.02f, 0.0f}, 2, 118.4f, 143.2f, 0.51f, 118.4f},
        // zero scale: the value is the offset alone, its scale derivative B(10.6)
        {{0.0f, 4.0f, 0.0f, 0.1f}, 2, 4.0f, 4.0f, 0.5f, 114.0f},
        // unequal steps: the points' own step 0.7, the mean steps in B (index 2.25, 3.1818)
        {{1.0f, 0.0f, 0.0f, 0.1f}, 2, 115.0f, 135.45454f, 0.7f, 115.0f, false},
    };
    for (const Case& c : cases) {
        std::array<float, 300> glb{};
        for (int k = 0; k < 4; ++k) glb[static_cast<std::size_t>(13 + k)] = c.c[static_cast<std::size_t>(k)];
        Background_Model bm;
        bm.Nba = 1;
        bm.Nba_Sign = 1;
        bm.Thmin = 10.0f;
        bm.Step = 0.5f;
        bm.Constant_Step = c.constant_step;
        bm.Glb = glb;
        bm.BK = bk;
        const std::vector<float>& xs = c.constant_step ? x : uneven;
        bm.TXV = xs;
        std::vector<float> d(30, 7.0f);
        Background_Interval_State st;
        const float xi = xs[static_cast<std::size_t>(c.i - 1)];
        Background_Derivatives(bm, c.i, xi, st, d);
        const float slope = (c.b1 - c.b0) / c.dxt;
        EXPECT_NEAR(d[0], c.scale_term, 1e-3f) << c.i;
        EXPECT_EQ(d[1], 1.0f);
        EXPECT_NEAR(d[2], xi * slope, 1e-3f * std::fabs(xi * slope) + 1e-4f) << c.i;
        EXPECT_NEAR(d[3], slope, 1e-3f * std::fabs(slope) + 1e-4f) << c.i;
    }
}

// Only the backgrounds that the cycles rebuild from their model take its terms: a
// Fourier-filtered one, splines and background points not refined take none.
TEST(BackgroundDerivatives, BackgroundsNotRebuiltTakeNoModelTerms) {
    const std::vector<float> p1 = {1.0f, 2.0f, 3.0f};
    for (const auto& [nba, sign] : {std::pair{2, -1}, std::pair{6, -1}, std::pair{4, 1}}) {
        Background_Model bm;
        bm.Nba = nba;
        bm.Nba_Sign = sign;
        bm.Bkpos = 40.0f;
        bm.Profiles = {p1};
        std::vector<float> d(static_cast<std::size_t>(Background_Derivative_Entries(nba, 1, 278)), 7.0f);
        Background_Interval_State st;
        Background_Derivatives(bm, 2, 50.0f, st, d);
        for (std::size_t g = 0; g < d.size(); ++g) EXPECT_EQ(d[g], 0.0f) << sign * nba << " parameter " << g + 14;
    }
}

TEST(BackgroundDerivatives, AdditionalProfilesScaleTheirOwnCoefficients) {
    const std::vector<float> p1 = {1.0f, 2.0f, 3.0f}, p2 = {-4.0f, 5.0f, 0.5f};
    for (const bool points : {false, true}) {
        const std::vector<float> pos = {10.0f, 20.0f, 40.0f};
        Background_Model bm;
        bm.Bkpos = 40.0f;
        bm.Points_Refined = points;
        bm.Bkg_Pos = pos;
        bm.Profiles = {p1, p2};
        const int entries = Background_Derivative_Entries(0, 2, 278);
        ASSERT_EQ(entries, 279);
        std::vector<float> d(static_cast<std::size_t>(entries));
        Background_Interval_State st;
        Background_Derivatives(bm, 2, 15.0f, st, d);
        EXPECT_EQ(d[291 - 14], 2.0f);
        EXPECT_EQ(d[292 - 14], 5.0f);
        EXPECT_EQ(d[0], points ? 0.5f : 1.0f);  // the model's own terms as before
    }
    EXPECT_EQ(Background_Derivative_Entries(0, 0, 278), 26);
    EXPECT_EQ(Background_Derivative_Entries(60, 0, 278), 61);
}

}  // namespace
}  // namespace korvane
