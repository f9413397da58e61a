#include "math/profiles/axial_divergence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace odx;

std::vector<std::vector<double>> read_rows(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::vector<double> r;
        double v;
        while (ss >> v) r.push_back(v);
        rows.push_back(r);
    }
    return rows;
}

class AxialDivergence : public ::testing::Test {
protected:
    void SetUp() override {
        Axial_Cache = Axial_Cache_Type{};
        Init_Profile_Quadrature_Tables();
    }
};

float profile_at(float x, float tt0, float eta, float H, float S, float D) {
    float y = 0.0f;
    Axial_Divergence_Profile(std::span<const float>(&x, 1), std::span<float>(&y, 1), tt0, eta, H, S, D);
    return y;
}

struct Derivs {
    float pos, H, eta, S, D, value;
};
Derivs derivs_at(float x, float tt0, float eta, float H, float S, float D, bool asym = true, bool pair = false) {
    Derivs d{};
    Axial_Divergence_Profile_Derivs(eta, H, S, D, x, tt0, d.pos, d.H, d.eta, d.S, d.D, d.value, asym, pair);
    return d;
}

TEST_F(AxialDivergence, QuadratureTablesHoldTheGaussLegendreRules) {
    EXPECT_TRUE(Quadrature_Tables_Ready);
    EXPECT_EQ(Quadrature_Abscissas[0], 0.0f);
    EXPECT_EQ(Quadrature_Weights[0], 0.0f);
    const float x6[] = {0.2386192f, 0.6612094f, 0.9324695f}, w6[] = {0.4679139f, 0.3607616f, 0.1713245f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Quadrature_Abscissas[1 + i], x6[i], 1e-7f);
        EXPECT_NEAR(Quadrature_Weights[1 + i], w6[i], 1e-7f);
    }
    const float x10[] = {0.1488743f, 0.4333954f, 0.6794096f, 0.8650634f, 0.9739065f};
    const float w10[] = {0.2955242f, 0.2692667f, 0.2190864f, 0.1494513f, 0.0666713f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(Quadrature_Abscissas[4 + i], x10[i], 1e-7f);
        EXPECT_NEAR(Quadrature_Weights[4 + i], w10[i], 1e-7f);
    }
    // numpy's rules for a few orders, up to the largest.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/profile_gauss_legendre.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    int n;
    int checked = 0;
    while (in >> n) {
        int order_index = -1;
        for (int i = 0; i < 14; ++i)
            if (Quadrature_Sizes[i] == n) order_index = i;
        ASSERT_GE(order_index, 0);
        for (int k = 1; k <= n / 2; ++k) {
            double x, w;
            in >> x >> w;
            const int idx = Quadrature_Offsets[order_index] + k;
            EXPECT_NEAR(Quadrature_Abscissas[idx], x, 1e-7) << n << " " << k;
            EXPECT_NEAR(Quadrature_Weights[idx], w, 2e-7 * w + 1e-9) << n << " " << k;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3 + 5 + 20 + 75 + 500);
    // Every rule integrates 1 to 2.
    for (int i = 0; i < 14; ++i) {
        double s = 0.0;
        for (int k = 1; k <= Quadrature_Sizes[i] / 2; ++k) s += 2.0 * Quadrature_Weights[Quadrature_Offsets[i] + k];
        EXPECT_NEAR(s, 2.0, 2e-5) << Quadrature_Sizes[i];
    }
}

TEST_F(AxialDivergence, ProfileMatchesAdaptiveQuadratureOfTheWeightFunction) {
    const auto rows = read_rows("profile_axial.txt");
    ASSERT_GE(rows.size(), 80u);
    double worst = 0.0;
    for (const auto& r : rows) {
        const float x = float(r[0]), tt0 = float(r[1]), eta = float(r[2]), H = float(r[3]), S = float(r[4]),
                    D = float(r[5]);
        const double ref = r[6];
        const double peak = 1.0 / H;  // the order of the profile maximum
        const float v = profile_at(x, tt0, eta, H, S, D);
        EXPECT_NEAR(Axial_Cache.two_phi_min, r[7], 2e-4) << tt0;
        worst = std::max(worst, std::fabs(v - ref) / peak);
        // The rule integrates an inverse-square-root singularity at the peak in single
        // precision: it reaches the exact convolution to a few tenths of a percent.
        EXPECT_NEAR(v, ref, 1e-2 * peak) << "x " << x << " 2theta0 " << tt0 << " S_L " << S << " D_L " << D;
        // The derivative operation gives the same value through the same set-up.
        const Derivs d = derivs_at(x, tt0, eta, H, S, D, true, false);
        EXPECT_NEAR(d.value, v, 1e-5f * v + 1e-6f) << "x " << x << " 2theta0 " << tt0;
    }
    RecordProperty("worst_error_over_peak", std::to_string(worst));
    std::printf("axial profile: worst |value - convolution| = %.2e of 1/H over %zu points\n", worst, rows.size());
}

TEST_F(AxialDivergence, NoAsymmetryGivesThePlainPseudoVoigt) {
    const float tt0 = 40.0f, eta = 0.3f, H = 0.1f;
    std::vector<float> x, y(9);
    for (int i = -4; i <= 4; ++i) x.push_back(tt0 + 0.07f * i);
    Axial_Divergence_Profile(x, y, tt0, eta, H, 0.0f, 0.0f);
    EXPECT_FALSE(Axial_Cache.valid);  // no set-up was made
    for (std::size_t i = 0; i < x.size(); ++i) {
        float dx0, dH, deta, pv;
        PseudoVoigt_Peak_Derivs(x[i], tt0, eta, H, dx0, dH, deta, pv);
        EXPECT_EQ(y[i], pv);
        const Derivs d = derivs_at(x[i], tt0, eta, H, 0.02f, 0.01f, false, false);
        EXPECT_EQ(d.value, pv);
        EXPECT_EQ(d.pos, dx0);
        EXPECT_EQ(d.H, dH);
        EXPECT_EQ(d.eta, deta);
        EXPECT_EQ(d.S, 0.0f);
        EXPECT_EQ(d.D, 0.0f);
    }
}

TEST_F(AxialDivergence, EmptyArrayIsLeftAlone) {
    std::vector<float> x, y;
    Axial_Divergence_Profile(x, y, 30.0f, 0.5f, 0.1f, 0.02f, 0.01f);
    EXPECT_FALSE(Axial_Cache.valid);
}

// S_L giving an asymmetry range R (degrees) with D_L = 0, where the pair is S_L/2, S_L/2.
float s_for_range(double tt0, double R) {
    const double c0 = std::cos(tt0 * M_PI / 180.0);
    const double cm = std::cos((tt0 - R) * M_PI / 180.0);
    return float(std::sqrt((cm / c0) * (cm / c0) - 1.0));
}

TEST_F(AxialDivergence, RuleOrderFollowsTheWidthOfTheRange) {
    struct Case {
        double tt0, range;
        int order;
    } cases[] = {{40.0, 0.0042, 6}, {40.0, 0.0305, 40}, {40.0, 0.0995, 100}, {40.0, 0.9, 1000},
                 {20.0, 2.5, 1000}, {150.0, -0.0305, 40}, {140.0, -0.25, 300}};
    for (const auto& c : cases) {
        profile_at(float(c.tt0), float(c.tt0), 0.5f, 0.1f, s_for_range(c.tt0, c.range), 0.0f);
        EXPECT_EQ(Axial_Cache.order, c.order) << c.tt0 << " " << c.range << " 2phi_min " << Axial_Cache.two_phi_min;
        EXPECT_EQ(Axial_Cache.half_order, c.order / 2);
    }
}

TEST_F(AxialDivergence, ZeroDetectorWidthTakesTheHalvesOfTheSourceWidth) {
    profile_at(30.0f, 30.0f, 0.5f, 0.1f, 0.02f, 0.0f);
    EXPECT_FLOAT_EQ(Axial_Cache.J, 0.01f);
    EXPECT_FLOAT_EQ(Axial_Cache.K, 0.01f);
    EXPECT_EQ(Axial_Cache.two_phi_infl, 30.0f);  // equal pair: no inflection
    Axial_Cache = Axial_Cache_Type{};
    profile_at(30.0f, 30.0f, 0.5f, 0.1f, 0.02f, 0.005f);
    EXPECT_FLOAT_EQ(Axial_Cache.J, 0.02f);
    EXPECT_FLOAT_EQ(Axial_Cache.K, 0.005f);
    EXPECT_LT(Axial_Cache.two_phi_infl, 30.0f);
    EXPECT_GT(Axial_Cache.two_phi_infl, Axial_Cache.two_phi_min);
    // The pair mode of the derivative operation takes the halves as well.
    derivs_at(30.0f, 30.0f, 0.5f, 0.1f, 0.02f, 0.005f, true, true);
    EXPECT_FLOAT_EQ(Axial_Cache.J, 0.0075f);
    EXPECT_FLOAT_EQ(Axial_Cache.K, 0.0125f);
}

TEST_F(AxialDivergence, SameKeyReusesTheSetUp) {
    profile_at(50.0f, 50.0f, 0.2f, 0.1f, 0.02f, 0.01f);
    ASSERT_TRUE(Axial_Cache.valid);
    Axial_Cache.LJ = 12345.0f;  // a marker that a new set-up would overwrite
    profile_at(50.05f, 50.0f, 0.7f, 0.3f, 0.02f, 0.01f);
    derivs_at(50.05f, 50.0f, 0.7f, 0.3f, 0.02f, 0.01f);
    EXPECT_EQ(Axial_Cache.LJ, 12345.0f);
    profile_at(50.05f, 50.0f, 0.7f, 0.3f, 0.02f, 0.0101f);
    EXPECT_NE(Axial_Cache.LJ, 12345.0f);
}

TEST_F(AxialDivergence, KeyChangesUpTo1e6ReuseTheSetUp) {
    // Position, S_L and D_L each moved by a float step or a few: at most 1e-6 keeps the
    // set-up (the nodes move with the peak), more makes a new one.
    struct Case {
        float tt0, S, D;
        bool kept;
    } cases[] = {
        {std::nextafter(5.0f, 6.0f), 0.02f, 0.01f, true},            // 4.8e-7
        {5.0f + 9.5e-7f, 0.02f, 0.01f, true},                       // two steps, 9.5e-7
        {5.0f + 1.5e-6f, 0.02f, 0.01f, false},
        {std::nextafter(50.0f, 51.0f), 0.02f, 0.01f, false},        // 3.8e-6
        {5.0f, 0.02f + 9.0e-7f, 0.01f, true},
        {5.0f, 0.02f + 1.2e-6f, 0.01f, false},
        {5.0f, 0.02f, 0.01f - 9.0e-7f, true},
        {5.0f, 0.02f, 0.01f - 1.2e-6f, false},
    };
    for (const Case& c : cases) {
        const float base = c.tt0 > 20.0f ? 50.0f : 5.0f;
        Axial_Cache = Axial_Cache_Type{};
        profile_at(base + 0.05f, base, 0.2f, 0.1f, 0.02f, 0.01f);
        Axial_Cache.LJ = 12345.0f;  // a marker that a new set-up would overwrite
        const float y = profile_at(c.tt0 + 0.05f, c.tt0, 0.2f, 0.1f, c.S, c.D);
        EXPECT_EQ(Axial_Cache.LJ == 12345.0f, c.kept) << c.tt0 << " " << c.S << " " << c.D;
        EXPECT_EQ(Axial_Cache.two_theta0, c.kept ? base : c.tt0) << c.tt0;
        EXPECT_EQ(Axial_Cache.node_two_theta0, c.tt0) << c.tt0;
        // The derivative operation shares the set-up.
        Axial_Cache.LJ = 12345.0f;
        derivs_at(c.tt0 + 0.05f, c.tt0, 0.2f, 0.1f, c.S, c.D, true, false);
        EXPECT_EQ(Axial_Cache.LJ, 12345.0f) << c.tt0;
        Axial_Cache = Axial_Cache_Type{};
        const float fresh = profile_at(c.tt0 + 0.05f, c.tt0, 0.2f, 0.1f, c.S, c.D);
        if (!c.kept) {
            EXPECT_EQ(y, fresh) << c.tt0;
        }
        EXPECT_NEAR(y, fresh, 1e-4f * fresh) << c.tt0;  // the kept lower end, under 1e-6 off
    }
}

TEST_F(AxialDivergence, ProfileIsNormalised) {
    // The profile has unit area up to the Lorentzian tails beyond the scan.
    const float tt0 = 25.0f, H = 0.08f, eta = 0.0f;
    double area = 0.0;
    const float step = 0.002f;
    std::vector<float> x, y;
    for (float t = tt0 - 2.0f; t <= tt0 + 1.0f; t += step) x.push_back(t);
    y.resize(x.size());
    Axial_Divergence_Profile(x, y, tt0, eta, H, 0.025f, 0.012f);
    for (float v : y) area += v * step;
    EXPECT_NEAR(area, 1.0, 2e-3);
}

TEST_F(AxialDivergence, WeightAndSecantIntegralsAreAntiderivatives) {
    EXPECT_FLOAT_EQ(Axial_Weight_Integral(0.7f, 0.7f), 1.5707964f);
    // dPsi/da = 1/(cos a h(a)), h(a) = sqrt(cos^2 a/cos^2 b - 1), below b (b < pi/2).
    for (float b : {0.3f, 0.8f, 1.2f}) {
        for (float frac : {0.8f, 0.9f, 0.95f}) {
            const float a = b * frac, ap = a + 2e-4f * b, am = a - 2e-4f * b;
            const double num =
                (double(Axial_Weight_Integral(ap, b)) - Axial_Weight_Integral(am, b)) / (double(ap) - am);
            const double ca = std::cos(double(a)), cb = std::cos(double(b));
            const double ana = 1.0 / (ca * std::sqrt(ca * ca / (cb * cb) - 1.0));
            EXPECT_NEAR(num, ana, 2e-3 * ana) << a << " " << b;
        }
    }
    // Within 1e-5 of a = b the integral is pi/2; just outside it still falls off like sqrt(b - a).
    const float b = 1.0471976f;
    for (float d : {9.9e-6f, 7.0e-6f, 2.0e-6f, -9.0e-6f}) EXPECT_EQ(Axial_Weight_Integral(b - d, b), 1.5707964f) << d;
    const float below = Axial_Weight_Integral(b - 1.0e-4f, b);
    for (float d : {3.0e-5f, 1.1e-5f}) {
        const float v = Axial_Weight_Integral(b - d, b);
        EXPECT_GT(v, below) << d;
        EXPECT_LT(v, 1.5707964f - 0.3f * (1.5707964f - below) * std::sqrt(d / 1.0e-4f)) << d;
    }
    for (float x : {0.2f, 0.9f, 1.3f}) {
        const float h = 1e-3f;
        const double num = (double(Secant_Half_Integral(x + h)) - Secant_Half_Integral(x - h)) / (2.0 * h);
        EXPECT_NEAR(num, 0.5 / std::cos(double(x)), 1e-3 / std::cos(double(x))) << x;
    }
}

TEST_F(AxialDivergence, PeakComponentDerivativesAgreeWithCentralDifferences) {
    const float x0 = 30.0f, H = 0.1f, eta = 0.4f;
    for (float m : {-5.5f, -2.0f, -0.7f, -0.2f, 0.1f, 0.45f, 1.3f, 3.0f}) {
        const float x = x0 + m * H;
        const float hx = 1e-3f, hH = 1e-3f * H, he = 1e-3f;
        float a, b, c, v, vp, vm, t1, t2, t3;
        PseudoVoigt_Peak_Derivs(x, x0, eta, H, a, b, c, v);
        PseudoVoigt_Peak_Derivs(x, x0 + hx, eta, H, t1, t2, t3, vp);
        PseudoVoigt_Peak_Derivs(x, x0 - hx, eta, H, t1, t2, t3, vm);
        const double dx0 = (double(vp) - vm) / (2.0 * hx);
        PseudoVoigt_Peak_Derivs(x, x0, eta, H + hH, t1, t2, t3, vp);
        PseudoVoigt_Peak_Derivs(x, x0, eta, H - hH, t1, t2, t3, vm);
        const double dH = (double(vp) - vm) / (2.0 * hH);
        PseudoVoigt_Peak_Derivs(x, x0, eta + he, H, t1, t2, t3, vp);
        PseudoVoigt_Peak_Derivs(x, x0, eta - he, H, t1, t2, t3, vm);
        const double de = (double(vp) - vm) / (2.0 * he);
        const double scale = 1.0 / (H * H);
        EXPECT_NEAR(a, dx0, 1e-3 * std::fabs(dx0) + 1e-4 * scale) << m;
        EXPECT_NEAR(b, dH, 1e-3 * std::fabs(dH) + 1e-4 * scale) << m;
        EXPECT_NEAR(c, de, 1e-3 * std::fabs(de) + 1e-4 / H) << m;
    }
}

struct AsymCase {
    float tt0, S, D, H, eta;
    bool pair;
};
const AsymCase kAsymCases[] = {
    {10.0f, 0.02f, 0.015f, 0.08f, 0.3f, false}, {30.0f, 0.03f, 0.005f, 0.12f, 0.5f, false},
    {60.0f, 0.02f, 0.015f, 0.1f, 0.2f, false},  {45.0f, 0.016f, 0.0f, 0.06f, 0.4f, false},
    {20.0f, 0.03f, 0.01f, 0.1f, 0.3f, true},    {120.0f, 0.03f, 0.02f, 0.15f, 0.3f, false},
    {5.0f, 0.01f, 0.02f, 0.05f, 0.1f, false}};
const float kOffsets[] = {-6.0f, -3.0f, -1.5f, -0.8f, -0.3f, 0.0f, 0.25f, 0.6f, 1.2f, 3.0f};

TEST_F(AxialDivergence, PositionWidthAndMixingDerivativesAgreeWithCentralDifferences) {
    for (const auto& c : kAsymCases) {
        std::vector<Derivs> ana;
        std::vector<std::array<double, 3>> num;
        std::array<double, 3> big{};
        for (float m : kOffsets) {
            const float x = c.tt0 + m * c.H;
            ana.push_back(derivs_at(x, c.tt0, c.eta, c.H, c.S, c.D, true, c.pair));
            auto val = [&](float xx, float eta, float H) {
                return double(derivs_at(xx, c.tt0, eta, H, c.S, c.D, true, c.pair).value);
            };
            // The position derivative holds the node angles fixed: it is minus the
            // slope in the point.
            // Steps are taken between representable neighbours of the argument.
            const float xp = x + 0.01f * c.H, xm = x - 0.01f * c.H;
            const float Hp = c.H * 1.01f, Hm = c.H * 0.99f;
            const float ep = c.eta + 0.01f, em = c.eta - 0.01f;
            std::array<double, 3> nm{-(val(xp, c.eta, c.H) - val(xm, c.eta, c.H)) / (double(xp) - xm),
                                     (val(x, c.eta, Hp) - val(x, c.eta, Hm)) / (double(Hp) - Hm),
                                     (val(x, ep, c.H) - val(x, em, c.H)) / (double(ep) - em)};
            for (int i = 0; i < 3; ++i) big[i] = std::max(big[i], std::fabs(nm[i]));
            num.push_back(nm);
        }
        for (std::size_t j = 0; j < num.size(); ++j) {
            const float a[3] = {ana[j].pos, ana[j].H, ana[j].eta};
            const char* names[3] = {"2theta0", "H", "eta"};
            for (int i = 0; i < 3; ++i) {
                EXPECT_LE(std::fabs(a[i] - num[j][i]), 1e-3 * std::fabs(num[j][i]) + 1e-4 * big[i])
                    << names[i] << " 2theta0 " << c.tt0 << " offset/H " << kOffsets[j] << " analytic " << a[i]
                    << " numeric " << num[j][i];
            }
        }
    }
}

TEST_F(AxialDivergence, PositionDerivativeFollowsTheTruePeakShift) {
    // Moving the peak also moves the weight function a little; the derivative with
    // the node angles held fixed stays close to the full one.
    for (const auto& c : kAsymCases) {
        for (float m : {-1.0f, -0.3f, 0.3f, 1.0f}) {
            const float x = c.tt0 + m * c.H, tp = c.tt0 + 0.01f * c.H, tm = c.tt0 - 0.01f * c.H;
            const Derivs d = derivs_at(x, c.tt0, c.eta, c.H, c.S, c.D, true, c.pair);
            const double up = derivs_at(x, tp, c.eta, c.H, c.S, c.D, true, c.pair).value;
            const double dn = derivs_at(x, tm, c.eta, c.H, c.S, c.D, true, c.pair).value;
            const double full = (up - dn) / (double(tp) - tm);
            EXPECT_NEAR(d.pos, full, 0.03 * std::fabs(full) + 0.03 / (c.H * c.H)) << c.tt0 << " " << m;
        }
    }
}

TEST_F(AxialDivergence, AsymmetryDerivativesMatchThoseOfTheExactConvolution) {
    // The reference is the central difference of the exact convolution (adaptive
    // quadrature). The node sums carry the error of the Gauss-Legendre rule at the
    // square-root singularity and at the inflection, where dW/dJ and dW/dK jump.
    const auto rows = read_rows("profile_axial_derivs.txt");
    ASSERT_GE(rows.size(), 50u);
    double worst = 0.0;
    for (const auto& r : rows) {
        const float x = float(r[0]), tt0 = float(r[1]), eta = float(r[2]), H = float(r[3]), S = float(r[4]),
                    D = float(r[5]);
        const bool pair = r[6] != 0.0;
        const Derivs d = derivs_at(x, tt0, eta, H, S, D, true, pair);
        // Scale: the profile maximum over the asymmetry parameter, about 1/(H*S).
        const double scale = 1.0 / (H * S);
        worst = std::max({worst, std::fabs(d.S - r[7]) / scale, std::fabs(d.D - r[8]) / scale});
        // Worst case over the table: 4.1e-3 of the scale.
        EXPECT_NEAR(d.S, r[7], 0.03 * std::fabs(r[7]) + 0.006 * scale) << "S_L at 2theta0 " << tt0 << " x " << x;
        EXPECT_NEAR(d.D, r[8], 0.03 * std::fabs(r[8]) + 0.006 * scale) << "D_L at 2theta0 " << tt0 << " x " << x;
    }
    std::printf("axial profile: worst S_L/D_L derivative error = %.2e of 1/(H S_L) over %zu points\n", worst,
                rows.size());
}

TEST_F(AxialDivergence, AsymmetryDerivativesNormaliseOverTheSameNodes) {
    // The closed-form normalisation in the derivatives, dJ = SJ/D - value*LJ/L and
    // dK = SK/D - value/K - value*LK/L, formed here as the reference, against the node
    // sums taken over the same nodes as the value, for the peaks where it goes wrong.
    const auto rows = read_rows("profile_axial_derivs.txt");
    struct Worst {
        double tt0, S, node, closed;
    };
    std::vector<Worst> peaks{{60.0, 0.02, 0, 0}, {45.0, 0.016, 0, 0}, {89.5, 0.02, 0, 0}, {60.0, 0.004, 0, 0}};
    for (const auto& r : rows) {
        const float x = float(r[0]), tt0 = float(r[1]), eta = float(r[2]), H = float(r[3]), S = float(r[4]),
                    D = float(r[5]);
        const bool pair = r[6] != 0.0;
        for (auto& w : peaks) {
            if (std::fabs(tt0 - w.tt0) > 1e-3 || std::fabs(S - w.S) > 1e-6) continue;
            Axial_Cache = Axial_Cache_Type{};
            const Derivs d = derivs_at(x, tt0, eta, H, S, D, true, pair);
            const Axial_Cache_Type& c = Axial_Cache;
            const double dJ = c.halves ? d.S - d.D : d.S, dK = c.halves ? d.S + d.D : d.D;
            const double v = d.value, L = c.L <= 1e-6f ? 1.0 : c.L;
            // SJ/D and SK/D recovered from the node-sum form
            const double sj = dJ + v * c.sum_dwdj / c.sum_ww, sk = dK + v * c.sum_dwdk / c.sum_ww;
            const double cJ = sj - v * c.LJ / L, cK = sk - v / c.K - v * c.LK / L;
            const double cS = c.halves ? (cJ + cK) / 2 : cJ, cD = c.halves ? (cK - cJ) / 2 : cK;
            const double scale = 1.0 / (H * S);
            w.node = std::max({w.node, std::fabs(d.S - r[7]) / scale, std::fabs(d.D - r[8]) / scale});
            w.closed = std::max({w.closed, std::fabs(cS - r[7]) / scale, std::fabs(cD - r[8]) / scale});
        }
    }
    for (const auto& w : peaks) {
        EXPECT_LT(w.node, 0.006) << w.tt0 << " S_L " << w.S;
        // 0.22, 0.075, 1.0 and 0.65 of the scale
        EXPECT_GT(w.closed, 0.05) << w.tt0 << " S_L " << w.S;
    }
}

TEST_F(AxialDivergence, NormalisationMatchesTheIntegralOfTheWeight) {
    const auto rows = read_rows("profile_axial_norm.txt");
    ASSERT_GE(rows.size(), 5u);
    for (const auto& r : rows) {
        const float tt0 = float(r[0]), S = float(r[1]), D = float(r[2]);
        derivs_at(tt0, tt0, 0.5f, 0.1f, S, D, true, r[3] != 0.0);
        // An inflection within 1e-5 rad of the peak takes the weight integral there as
        // pi/2: the closed form then leaves out the inner region (60 degrees, J - K = 0.005).
        const double ai = Axial_Cache.two_phi_infl / 57.29578, r0 = tt0 * std::acos(-1.0) / 180.0;
        if (std::fabs(ai - r0) < 1.0e-5 && std::fabs(Axial_Cache.J - Axial_Cache.K) >= 1.0e-5f) {
            EXPECT_LT(Axial_Cache.L, r[4] * 1.1) << tt0;
            continue;
        }
        EXPECT_NEAR(Axial_Cache.L, r[4], 1e-3 * r[4]) << tt0 << " " << S << " " << D;
        EXPECT_NEAR(Axial_Cache.LJ, r[5], 5e-3 * std::fabs(r[5])) << tt0;
        EXPECT_NEAR(Axial_Cache.LK, r[6], 5e-3 * std::fabs(r[5])) << tt0;
    }
}

TEST_F(AxialDivergence, AsymmetryWithBothParametersZeroFallsBackToThePseudoVoigt) {
    const Derivs d = derivs_at(30.02f, 30.0f, 0.5f, 0.1f, 0.0f, 0.0f, true, false);
    float dx0, dH, deta, pv;
    PseudoVoigt_Peak_Derivs(30.02f, 30.0f, 0.5f, 0.1f, dx0, dH, deta, pv);
    EXPECT_EQ(d.value, pv);
    EXPECT_EQ(d.S, 0.0f);
    EXPECT_TRUE(std::isfinite(d.D));
}

}  // namespace

namespace odx {
namespace {

// A peak's own set-up gives every point the bits of the thread's last-peak set-up, the
// value alone is the value of the derivative form, and a set-up serves only the peak it
// was made for.
TEST_F(AxialDivergence, SetUpOfAPeakGivesTheBitsOfTheLastPeakSetUp) {
    struct Peak {
        float tt0, S, D, H, eta;
        bool asym, pair;
    } peaks[] = {{10.0f, 0.02f, 0.015f, 0.08f, 0.3f, true, false}, {45.0f, 0.016f, 0.0f, 0.06f, 0.4f, true, false},
                 {20.0f, 0.03f, 0.01f, 0.1f, 0.3f, true, true},    {120.0f, 0.03f, 0.02f, 0.15f, 0.3f, true, false},
                 {30.0f, 0.03f, 0.005f, 0.12f, 0.5f, false, false}, {60.0f, 0.0f, 0.0f, 0.1f, 0.2f, true, false}};
    std::vector<Axial_Cache_Type> setups(std::size(peaks));
    for (std::size_t k = 0; k < std::size(peaks); ++k) {
        const Peak& p = peaks[k];
        Axial_Divergence_Set_Up(setups[k], p.S, p.D, p.tt0, p.asym, p.pair);
        EXPECT_TRUE(Axial_Set_Up_Matches(setups[k], p.S, p.D, p.tt0, p.asym, p.pair));
        EXPECT_FALSE(Axial_Set_Up_Matches(setups[k], p.S, p.D, p.tt0 + 1.0e-3f, p.asym, p.pair));
        EXPECT_FALSE(Axial_Set_Up_Matches(setups[k], p.S + 1e-4f, p.D, p.tt0, p.asym, p.pair));
    }
    // Points of overlapping peaks met in turn, as a pattern meets them.
    for (float m : kOffsets) {
        for (std::size_t k = 0; k < std::size(peaks); ++k) {
            const Peak& p = peaks[k];
            const float x = p.tt0 + m * p.H;
            float a[6], b[6];
            Axial_Divergence_Profile_Derivs(p.eta, p.H, p.S, p.D, x, p.tt0, a[0], a[1], a[2], a[3], a[4], a[5], p.asym,
                                            p.pair);
            Axial_Divergence_Profile_Derivs(setups[k], p.eta, p.H, x, b[0], b[1], b[2], b[3], b[4], b[5]);
            EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << p.tt0 << " " << m;
            const float v = Axial_Divergence_Profile_Value(setups[k], p.eta, p.H, x);
            const float w = Axial_Divergence_Profile_Value(p.eta, p.H, p.S, p.D, x, p.tt0, p.asym, p.pair);
            EXPECT_EQ(std::memcmp(&v, &a[5], sizeof v), 0) << p.tt0 << " " << m;
            EXPECT_EQ(std::memcmp(&w, &a[5], sizeof w), 0) << p.tt0 << " " << m;
        }
    }
}

}  // namespace
}  // namespace odx

namespace {

// The node sums of a point spelled out with the peak components one node at a time:
// the point routines must give these very bits.
struct Node_Reference {
    float value = 0.0f, d_x0 = 0.0f, d_H = 0.0f, d_eta = 0.0f;
};
Node_Reference node_reference(const Axial_Cache_Type& s, float eta, float H, float x) {
    float D = s.sum_ww, P = 0.0f, T = 0.0f, Hs = 0.0f, Es = 0.0f;
    for (std::size_t i = 0; i < s.node_two_phi.size(); ++i) {
        float dx0, dH, deta, pv;
        PseudoVoigt_Peak_Derivs(x, s.node_two_phi[i], eta, H, dx0, dH, deta, pv);
        P += s.node_ww[i] * pv;
        T += s.node_ww[i] * dx0;
        Hs += s.node_ww[i] * dH;
        Es += s.node_ww[i] * deta;
    }
    if (std::fabs(D) <= 1.0e-6f) D = 1.0f;
    return {P / D, T / D, Hs / D, Es / D};
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(AxialDivergence, NodeSumsKeepTheBitsOfThePeakComponents) {
    // Widths from very narrow to very wide, points across the peak and out to where the
    // Gaussian's six-width cut falls among the nodes.
    int compared = 0, cut_between = 0;
    for (float H : {1.0e-4f, 0.0123f, 0.05f, 0.3f, 2.5f}) {
        for (float tt0 : {12.0f, 45.0f, 130.0f}) {
            Axial_Cache_Type s;
            Axial_Divergence_Set_Up(s, 0.03f, 0.02f, tt0, true, false);
            ASSERT_FALSE(s.plain);
            for (int k = -400; k <= 400; ++k) {
                const float x = tt0 + static_cast<float>(k) * 0.02f * H;
                const float eta = 0.37f;
                const Node_Reference ref = node_reference(s, eta, H, x);
                EXPECT_TRUE(same_bits(Axial_Divergence_Profile_Value(s, eta, H, x), ref.value)) << H << " " << x;
                float d_x0, d_H, d_eta, d_SL, d_DL, value;
                Axial_Divergence_Profile_Derivs(s, eta, H, x, d_x0, d_H, d_eta, d_SL, d_DL, value);
                EXPECT_TRUE(same_bits(value, ref.value) && same_bits(d_x0, ref.d_x0) && same_bits(d_H, ref.d_H) &&
                            same_bits(d_eta, ref.d_eta))
                    << H << " " << x;
                bool in = false, out = false;
                for (float phi : s.node_two_phi) (std::fabs(x - phi) / H <= 6.0f ? in : out) = true;
                if (in && out) ++cut_between;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 5 * 3 * 801);
    EXPECT_GT(cut_between, 100);
}

// The node sums' exponential gives the bits of std::exp over the arguments the Gaussian
// reaches (0 down to -(6 x 1.6651)^2) and beyond: every 61st float of [-103, 88].
TEST_F(AxialDivergence, NodeSumExponentialKeepsTheBitsOfStdExp) {
    std::vector<float> x, y;
    int differing = 0;
    std::size_t checked = 0;
    auto check = [&] {
        y.resize(x.size());
        Node_Sum_Exp(x, y);
        for (std::size_t k = 0; k < x.size(); ++k) {
            const float e = std::exp(x[k]);
            if (std::memcmp(&e, &y[k], sizeof e) != 0 && ++differing <= 5)
                ADD_FAILURE() << "exp(" << x[k] << ") " << e << " " << y[k];
        }
        checked += x.size();
        x.clear();
    };
    for (float end : {-103.0f, 88.0f}) {
        std::uint32_t top;
        const float magnitude = std::fabs(end);
        std::memcpy(&top, &magnitude, sizeof top);
        for (std::uint32_t b = 0; b <= top; b += 61) {
            float v;
            std::memcpy(&v, &b, sizeof v);
            x.push_back(end < 0.0f ? -v : v);
            if (x.size() == 1u << 20) check();
        }
        x.push_back(end);
        check();
    }
    EXPECT_EQ(differing, 0) << "of " << checked;
    EXPECT_GT(checked, 35000000u);
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
    // With glibc's exponential on a machine with AVX2 and FMA, the eight-wide form is used.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(Node_Sums_Eight_Wide()) << "the eight-wide exponential lost the bits of std::exp";
    }
#endif
}

// Node sums of every rule size (6 and 10 nodes, and counts that leave a part block of
// eight), at the mixing's ends, with and without the width given to the set-up: the
// bits of the peak components taken one node at a time.
TEST_F(AxialDivergence, NodeSumsOfEveryRuleSizeKeepTheBitsOfThePeakComponents) {
    struct Pair {
        float S, D, tt0;
    } pairs[] = {{2.0e-5f, 1.0e-5f, 40.0f}, {1.0e-4f, 5.0e-5f, 30.0f}, {0.002f, 0.001f, 40.0f},
                 {0.01f, 0.005f, 30.0f},  {0.03f, 0.02f, 20.0f},     {0.08f, 0.05f, 15.0f},
                 {0.03f, 0.02f, 150.0f},  {0.2f, 0.1f, 10.0f}};
    std::vector<std::size_t> counts;
    for (const Pair& p : pairs) {
        Axial_Cache_Type s;
        Axial_Divergence_Set_Up(s, p.S, p.D, p.tt0, true, false);
        ASSERT_FALSE(s.plain);
        counts.push_back(s.node_two_phi.size());
        for (float H : {1.0e-4f, 0.02f, 0.2f}) {
            for (int given = 0; given < 3; ++given) {
                // 0: no width, 1: this width, 2: another width.
                if (given == 1) Axial_Set_Width(s, H);
                if (given == 2) Axial_Set_Width(s, 1.5f * H);
                for (float eta : {0.0f, 0.37f, 1.0f}) {
                    for (int k = -120; k <= 60; ++k) {
                        const float x = p.tt0 + static_cast<float>(k) * 0.05f * H;
                        const Node_Reference ref = node_reference(s, eta, H, x);
                        EXPECT_TRUE(same_bits(Axial_Divergence_Profile_Value(s, eta, H, x), ref.value))
                            << p.S << " " << H << " " << eta << " " << x;
                        float d_x0, d_H, d_eta, d_SL, d_DL, value;
                        Axial_Divergence_Profile_Derivs(s, eta, H, x, d_x0, d_H, d_eta, d_SL, d_DL, value);
                        EXPECT_TRUE(same_bits(value, ref.value) && same_bits(d_x0, ref.d_x0) &&
                                    same_bits(d_H, ref.d_H) && same_bits(d_eta, ref.d_eta))
                            << p.S << " " << H << " " << eta << " " << x;
                    }
                }
            }
            s.width = std::numeric_limits<float>::quiet_NaN();
        }
    }
    bool small = false, part = false;
    for (std::size_t n : counts) {
        if (n < 8) small = true;
        if (n > 8 && n % 8 != 0) part = true;
    }
    EXPECT_TRUE(small && part) << "rule sizes met";
}

// The values at many points at once are those of each point alone, bit for bit: any
// count of points (none, fewer than a block of eight, not a multiple of eight), points
// out in the tails beyond the Gaussian's cut, widths set up or not, a peak without
// asymmetry and widths that are no finite positive number.
TEST_F(AxialDivergence, ValuesAtManyPointsKeepTheBitsOfEachPoint) {
    struct Peak {
        float tt0, S, D, H, eta;
        bool asym, pair, set_width;
    } peaks[] = {{12.0f, 0.03f, 0.02f, 0.05f, 0.37f, true, false, true},  {45.0f, 0.001f, 0.001f, 0.3f, 0.1f, true, false, false},
                 {130.0f, 0.03f, 0.02f, 0.3f, 0.6f, true, false, true},   {20.0f, 0.03f, 0.01f, 0.1f, 0.3f, true, true, true},
                 {30.0f, 0.03f, 0.005f, 0.12f, 0.5f, false, false, true}, {60.0f, 0.02f, 0.01f, 0.0f, 0.5f, true, false, false},
                 {60.0f, 0.02f, 0.01f, -0.1f, 0.5f, true, false, false},  {88.0f, 0.02f, 0.01f, 2.5f, 0.0f, true, false, true},
                 {100.0f, 0.05f, 0.04f, 1.0e-4f, 1.0f, true, false, true},
                 // More nodes than the eight-wide sums take in one chunk of work.
                 {10.0f, 0.2f, 0.1f, 0.3f, 0.4f, true, false, true}};
    int compared = 0;
    std::size_t most_nodes = 0;
    for (const Peak& p : peaks) {
        Axial_Cache_Type s;
        Axial_Divergence_Set_Up(s, p.S, p.D, p.tt0, p.asym, p.pair);
        if (p.set_width) Axial_Set_Width(s, p.H);
        most_nodes = std::max(most_nodes, s.node_two_phi.size());
        const float step = p.H > 0.0f ? 0.37f * p.H : 0.01f;
        // Up to points in several chunks of blocks.
        for (std::size_t n : {0u, 1u, 5u, 8u, 9u, 16u, 23u, 101u, 1203u}) {
            std::vector<float> x(n), y(n, -1.0f);
            // From far below the peak (beyond the Gaussian's reach) to far above it.
            for (std::size_t i = 0; i < n; ++i)
                x[i] = p.tt0 + (static_cast<float>(i) - 0.5f * static_cast<float>(n)) * step *
                                   (n > 1000 ? 0.02f : n > 30 ? 0.5f : 3.0f);
            Axial_Divergence_Profile_Values(s, p.eta, p.H, x, y);
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_TRUE(same_bits(y[i], Axial_Divergence_Profile_Value(s, p.eta, p.H, x[i])))
                    << p.tt0 << " " << p.H << " " << n << " " << x[i];
                ++compared;
            }
        }
        // Only min(x, y) points are made.
        std::vector<float> x{p.tt0, p.tt0 + step}, y(1, -1.0f);
        Axial_Divergence_Profile_Values(s, p.eta, p.H, x, y);
        EXPECT_TRUE(same_bits(y[0], Axial_Divergence_Profile_Value(s, p.eta, p.H, x[0])));
    }
    EXPECT_EQ(compared, static_cast<int>(std::size(peaks)) * (1 + 5 + 8 + 9 + 16 + 23 + 101 + 1203));
    EXPECT_GT(most_nodes, 256u);
}

// The values at many points leave out the Gaussian terms too small to change a bit of
// their pseudo-Voigt: over a large table of mixings (their ends, just inside them and
// beyond), widths (down to where the Gaussian's normalisation is large) and points
// from the peak out beyond the Gaussian's reach, every value keeps the bits of the
// point alone, whose node sums take every term.
TEST_F(AxialDivergence, ValuesWithoutNegligibleGaussianTermsKeepTheBitsOfEachPoint) {
    const float etas[] = {0.0f,  1.0e-30f, 1.0e-7f, 0.001f, 0.05f,     0.13f, 0.3f, 0.5f,
                          0.77f, 0.99f,    0.9999f, 0.99999994f, 1.0f, 1.01f, -0.02f};
    const float widths[] = {3.0e-7f, 1.0e-5f, 0.004f, 0.08f, 0.3f, 0.61f, 2.5f};
    struct Pair {
        float S, D, tt0;
    } pairs[] = {{0.001f, 0.001f, 40.0f}, {0.03f, 0.02f, 25.0f}, {0.002f, 0.001f, 120.0f}};
    std::size_t compared = 0, differing = 0;
    for (const Pair& p : pairs) {
        Axial_Cache_Type s;
        Axial_Divergence_Set_Up(s, p.S, p.D, p.tt0, true, false);
        ASSERT_FALSE(s.plain);
        for (float H : widths) {
            Axial_Set_Width(s, H);
            std::vector<float> x(1601), y(x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = p.tt0 + (static_cast<float>(i) - 800.0f) * 0.01f * H;
            for (float eta : etas) {
                Axial_Divergence_Profile_Values(s, eta, H, x, y);
                for (std::size_t i = 0; i < x.size(); ++i) {
                    if (!same_bits(y[i], Axial_Divergence_Profile_Value(s, eta, H, x[i])) && ++differing <= 5)
                        ADD_FAILURE() << "S_L " << p.S << " H " << H << " eta " << eta << " x " << x[i];
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0u) << "of " << compared;
    EXPECT_EQ(compared, 3u * 7u * 15u * 1601u);
}

namespace {

// One peak at up to eight points side by side against the points one by one: every
// asked column keeps every bit, the others are 0. Set-ups of one to many blocks of
// nodes (node counts that are not multiples of eight), the pair rule, the plain peak;
// widths that match the set-up's, that do not, and that are not finite positive
// numbers; points in and out of the Gaussian's reach, a point at NaN.
TEST_F(AxialDivergence, PointsSideBySideKeepTheBitsOfEachPoint) {
    struct Peak {
        float tt0, S, D;
        bool asym, pair;
    };
    const Peak peaks[] = {{40.0f, 0.001f, 0.001f, true, false},  // six nodes
                          {25.0f, 0.03f, 0.02f, true, false},
                          {12.0f, 0.05f, 0.0f, true, true},
                          {150.0f, 0.02f, 0.02f, true, false},
                          {60.0f, 0.0f, 0.0f, true, false},  // plain
                          {60.0f, 0.02f, 0.01f, false, false}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    int compared = 0;
    for (const Peak& p : peaks) {
        Axial_Cache_Type s;
        Axial_Divergence_Set_Up(s, p.S, p.D, p.tt0, p.asym, p.pair);
        const float H0 = 0.12f;
        Axial_Set_Width(s, H0);
        for (float H : {H0, 0.31f, 0.0f, -0.1f, inf}) {
            for (int m = 1; m <= 8; ++m) {
                for (int shape = 0; shape < 3; ++shape) {
                    std::vector<float> x;
                    for (int k = 0; k < m; ++k) {
                        // Near the peak, then into the tails beyond the Gaussian's reach.
                        const float step = shape == 0 ? 0.013f : 0.37f;
                        x.push_back(p.tt0 - 0.05f + step * static_cast<float>(k));
                    }
                    if (shape == 2) x[static_cast<std::size_t>(m / 2)] = nan;
                    for (unsigned columns = 0; columns <= Axial_Columns_All; ++columns) {
                        Axial_Point_Derivs got;
                        Axial_Divergence_Points_Derivs(s, 0.3f, H, x, columns, got);
                        for (int k = 0; k < m; ++k) {
                            Derivs want{};
                            Axial_Divergence_Profile_Derivs(s, 0.3f, H, x[static_cast<std::size_t>(k)], want.pos,
                                                            want.H, want.eta, want.S, want.D, want.value);
                            auto asked = [&](unsigned c, float v) { return (columns & c) != 0 ? v : 0.0f; };
                            const float w[6] = {asked(Axial_Column_Position, want.pos), asked(Axial_Column_Width, want.H),
                                                asked(Axial_Column_Eta, want.eta), asked(Axial_Column_Pair, want.S),
                                                asked(Axial_Column_Pair, want.D), want.value};
                            const float g[6] = {got.d_two_theta0[k], got.d_H[k], got.d_eta[k],
                                                got.d_S_L[k],        got.d_D_L[k], got.value[k]};
                            ASSERT_EQ(std::memcmp(w, g, sizeof w), 0)
                                << "peak " << p.tt0 << " H " << H << " points " << m << " shape " << shape
                                << " columns " << columns << " point " << k;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

}  // namespace
