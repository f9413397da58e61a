#include "cycles/cycle_background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace korvane {
namespace {

struct Pattern {
    std::vector<float> x, bk, coeff = std::vector<float>(300, 0.0f), pos = std::vector<float>(277, 0.0f);
    Cycle_Background_Input in;
    Pattern(float thmin, float step, int n, int code) {
        for (int i = 0; i < n; ++i) x.push_back(thmin + step * i);
        bk.assign(n, -7.0f);
        in.Signed_Nba = code;
        in.Thmin = thmin;
        in.Step = step;
        in.Thmax = x.back();
        in.Job = 2;  // calculation: no clipping
        in.Yobs_Max = 1.0e6f;
        in.Lambda1 = 1.5406f;
        in.TXV = x;
        in.Coeff = coeff;
        in.Pos = pos;
    }
    void nodes(std::vector<std::pair<float, float>> xy) {
        in.Points_Refined = true;
        in.Nba = static_cast<int>(xy.size());
        for (std::size_t k = 0; k < xy.size(); ++k) pos[k] = xy[k].first, coeff[k] = xy[k].second;
    }
    float at(float xv) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i] - xv) < 1e-4f) return bk[i];
        return NAN;
    }
    void run() { Compute_Cycle_Background(in, bk); }
};

TEST(CycleBackground, InterpolationBetweenRefinedPoints) {
    struct Case {
        float x, expected;
    };
    Pattern p(10.0f, 1.0f, 11, 2);
    p.nodes({{12.0f, 100.0f}, {15.0f, 130.0f}, {18.0f, 100.0f}});
    p.run();
    const Case cases[] = {{10, 100},  {11, 100}, {12, 100}, {13, 110}, {14, 120}, {15, 130},
                          {16, 120}, {17, 110}, {18, 100}, {19, 100},
                          {20, 100}};  // 20 lies on the appended node: it takes the value of 19
    for (const Case& c : cases) EXPECT_NEAR(p.at(c.x), c.expected, 1e-3) << c.x;
    // The node at Thmax is appended to the stored arrays.
    EXPECT_FLOAT_EQ(p.pos[3], 20.0f);
    EXPECT_FLOAT_EQ(p.coeff[3], 100.0f);
}

TEST(CycleBackground, InterpolationEdges) {
    {
        Pattern p(10.0f, 1.0f, 6, 2);  // first node before Thmin: nothing is held constant
        p.nodes({{8.0f, 50.0f}, {12.0f, 90.0f}, {30.0f, 90.0f}});
        p.run();
        EXPECT_NEAR(p.at(10.0f), 70.0f, 1e-4);
        EXPECT_NEAR(p.at(11.0f), 80.0f, 1e-4);
        EXPECT_FLOAT_EQ(p.pos[3], 0.0f);  // last node beyond Thmax: no node appended
    }
    {
        Pattern p(10.0f, 1.0f, 6, 2);  // nodes closer than 1e-4: flat at the left height
        p.nodes({{9.0f, 10.0f}, {12.0f, 40.0f}, {12.00005f, 90.0f}, {30.0f, 90.0f}});
        p.run();
        EXPECT_NEAR(p.at(12.0f), 40.0f + 0.0f, 1e-3);
    }
    {
        // Variable step: the points up to the one located below the first node are
        // constant, then the interpolation takes over.
        Pattern p(10.0f, 1.0f, 6, 2);
        p.in.Constant_Step = false;
        p.nodes({{12.5f, 60.0f}, {14.5f, 80.0f}});
        p.run();
        EXPECT_NEAR(p.at(10.0f), 60.0f, 1e-4);
        EXPECT_NEAR(p.at(11.0f), 60.0f, 1e-4);
        EXPECT_NEAR(p.at(12.0f), 55.0f, 1e-4);  // extrapolated below the first node
        EXPECT_NEAR(p.at(14.0f), 75.0f, 1e-4);
    }
}

TEST(CycleBackground, AnalyticModels) {
    struct Case {
        const char* name;
        int code, uni;
        std::vector<std::pair<int, float>> b;  // coefficient number, value
        float x, expected;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {"Chebyshev at Thmin", -5, 0, {{1, 5}, {2, 2}, {3, 1}}, 10.0f, 5 - 2 + 1},
        {"Chebyshev at Thmax", -5, 0, {{1, 5}, {2, 2}, {3, 1}}, 30.0f, 5 + 2 + 1},
        {"Chebyshev at the middle", -5, 0, {{1, 5}, {2, 2}, {3, 1}}, 20.0f, 5 - 1},
        {"cosine series", -4, 0, {{1, 1}, {2, 2}, {3, 3}}, 20.0f,
         static_cast<float>(1 + 2 * std::cos(20 * pi / 180) + 3 * std::cos(40 * pi / 180))},
        {"cosine series, time of flight", -4, 1, {{1, 1}, {2, 2}}, 15.0f, 1 + 2 * 0.0f},  // 180/30 x 15 = 90 deg
        {"polynomial", 0, 0, {{1, 10}, {2, 5}, {3, 2}}, 20.0f, 10 - 2.5f + 0.5f},       // t = -0.5
        {"inverse powers", -3, 0, {{10, 40}, {11, 400}, {12, 8000}}, 20.0f, 2 + 1 + 1},
        {"Debye-like term", -1, 3, {{1, 0}, {13, 4}, {19, 2}}, 20.0f,
         static_cast<float>(4 * std::sin(40.0) / 40.0)},
        // An S = 1/d abscissa: Q = 2 pi S, the same scattering vector as a Q pattern at 2 pi x.
        {"Debye-like term on S", -1, 4, {{1, 0}, {13, 4}, {19, 2}}, 20.0f,
         static_cast<float>(4 * std::sin(2 * pi * 20 * 2) / (2 * pi * 20 * 2))},
        {"Debye-like term on S, short distance", -1, 4, {{1, 0}, {13, 3}, {19, 0.05f}}, 12.5f,
         static_cast<float>(3 * std::sin(2 * pi * 12.5 * 0.05f) / (2 * pi * 12.5 * 0.05f))},
    };
    for (const Case& c : cases) {
        Pattern p(10.0f, 0.5f, 41, c.code);
        p.in.Uni = c.uni;
        for (auto [k, v] : c.b) p.coeff[k - 1] = v;
        p.run();
        EXPECT_NEAR(p.at(c.x), c.expected, 1e-4 * (1 + std::fabs(c.expected))) << c.name;
    }
}

// The polynomial with its inverse powers, every term added in order, on points from
// below 0.1 to past twice the origin (|t| > 1): zero or signed-zero coefficients, a
// high power alone and nonzero inverse powers give the same bits as the whole sum.
TEST(CycleBackground, PolynomialTermsInTheirOrder) {
    const std::vector<std::vector<std::pair<int, float>>> sets{
        {{1, 150.0f}, {2, -21.5f}, {3, 7.25f}},
        {{1, 150.0f}, {2, -21.5f}, {3, 7.25f}, {5, -0.0f}, {12, -0.0f}},
        {{1, 3.0f}, {9, 1.0e-3f}},
        {{2, 4.0f}, {3, 4.0f}},  // zero at t = -1
        {{1, 10.0f}, {2, 5.0f}, {10, 40.0f}},
        {{1, -0.0f}},
        {{1, 1.0e30f}, {2, 1.0e30f}, {4, 1.0e30f}},
    };
    for (std::size_t s = 0; s < sets.size(); ++s) {
        Pattern p(0.0f, 0.37f, 300, 0);  // up to 110.6: t from -1 to above 1
        p.in.Bkpos = 40.0f;
        for (auto [k, v] : sets[s]) p.coeff[k - 1] = v;
        p.run();
        for (std::size_t i = 0; i < p.x.size(); ++i) {
            const float x = p.x[i] > 0.1f ? p.x[i] : 0.1f;
            const float t = x / 40.0f - 1.0f;
            float v = 0.0f, tn = 1.0f;
            for (int n = 0; n <= 8; ++n) {
                v += p.coeff[n] * tn;
                tn *= t;
            }
            const float want = v + p.coeff[9] / x + p.coeff[10] / (x * x) + p.coeff[11] / (x * x * x);
            ASSERT_EQ(std::memcmp(&p.bk[i], &want, sizeof want), 0) << "set " << s << " x " << p.x[i];
        }
    }
}

TEST(CycleBackground, PolynomialBelowTheSmallestAbscissaAndDebyeOnTwoTheta) {
    Pattern p(0.0f, 0.05f, 3, 0);  // x = 0, 0.05, 0.1
    p.coeff[9] = 1.0f;             // B(10) / X
    p.run();
    for (float v : p.bk) EXPECT_NEAR(v, 10.0f - p.coeff[0], 1e-4);
    Pattern d(20.0f, 10.0f, 2, -1);
    d.coeff[12] = 3.0f;  // B(13), r = B(19)
    d.coeff[18] = 1.5f;
    d.run();
    const double q = 4 * std::acos(-1.0) * std::sin(20.0 / 2 * std::acos(-1.0) / 180) / 1.5406;
    EXPECT_NEAR(d.bk[0], 3 * std::sin(q * 1.5) / (q * 1.5), 1e-5);
}

// The set-up's initial background takes the polynomial at the abscissa itself, below
// 0.1 too (only the inverse powers, at an abscissa of 0, are taken at 0.1), and the
// Debye-like terms at every point, their amplitude where Q r is below 1e-4.
TEST(CycleBackground, InitialBackgroundOfTheSetUp) {
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<int, float>> b;  // B(k) = value
        float x;
        double want;
    };
    const double pi = std::acos(-1.0);
    auto debye = [&](double x, double a, double r) {
        const double q = 4 * pi * std::sin(x / 2 * pi / 180) / 1.5406;
        return a * std::sin(q * r) / (q * r);
    };
    const std::vector<Case> cases{
        {"t at x 0", 0, {{1, 5.0f}, {2, 2.0f}, {3, 1.0f}}, 0.0f, 5.0 - 2.0 + 1.0},
        {"t at x 0.05", 0, {{1, 5.0f}, {2, 2.0f}}, 0.05f, 5.0 + 2.0 * (0.05 / 40 - 1)},
        {"t at x -0.5", -3, {{1, 5.0f}, {9, 1.0f}}, -0.5f, 5.0 + std::pow(-0.5 / 40 - 1, 8)},
        {"inverse power at x 0.05", 0, {{10, 1.0f}}, 0.05f, 20.0},
        {"inverse powers at x 0 taken at 0.1", -3, {{1, 1.0f}, {10, 1.0f}, {11, 1.0f}}, 0.0f, 1.0 + 10.0 + 100.0},
        {"unused inverse powers at x 0", 0, {{1, 7.0f}, {2, 1.0f}}, 0.0f, 6.0},
        {"Debye term at Q 0", -1, {{13, 3.0f}, {19, 1.5f}}, 0.0f, 3.0},
        {"Debye terms at Q r below 1e-4", -1, {{13, 3.0f}, {19, 1.0e-3f}, {14, 2.0f}, {20, 2.0f}}, 1.0e-3f,
         3.0 + debye(1.0e-3, 2.0, 2.0)},
        {"Debye term at 20 degrees", -1, {{1, 1.0f}, {13, 3.0f}, {19, 1.5f}}, 20.0f, 1.0 + debye(20.0, 3.0, 1.5)},
    };
    for (const Case& c : cases) {
        Pattern p(c.x, 1.0f, 2, c.code);
        p.in.Bkpos = 40.0f;
        p.in.Set_Up = true;
        for (auto [k, v] : c.b) p.coeff[k - 1] = v;
        p.run();
        EXPECT_NEAR(p.bk[0], c.want, 1e-5 * std::fabs(c.want) + 1e-5) << c.name;
    }
}

TEST(CycleBackground, AdditionalProfilesAndClipping) {
    Pattern p(10.0f, 1.0f, 4, 0);
    p.coeff[0] = 50.0f;
    const std::vector<float> prof = {1, 2, 3, 400};
    p.in.MORE = 2;
    p.in.Profiles = {prof};
    p.coeff[277] = 2.0f;  // B(278) scales profile 1
    p.in.Job = 0;         // refinement: clip to [0, Yobs_Max]
    p.in.Yobs_Max = 500.0f;
    p.run();
    EXPECT_FLOAT_EQ(p.bk[0], 52.0f);
    EXPECT_FLOAT_EQ(p.bk[2], 56.0f);
    EXPECT_FLOAT_EQ(p.bk[3], 0.0f);  // 850 is above the largest observed intensity
    Pattern n(10.0f, 1.0f, 2, 0);
    n.coeff[0] = -5.0f;
    n.in.Job = -1;
    n.run();
    EXPECT_FLOAT_EQ(n.bk[0], 0.0f);
}

}  // namespace
}  // namespace korvane
