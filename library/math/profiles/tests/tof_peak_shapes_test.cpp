#include "math/profiles/tof_peak_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace odx;

constexpr double c_G = 0.18033688011112042;

std::vector<std::vector<double>> read_table(const std::string& name) {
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

// Restores the module switch after each test.
class TofShapes : public ::testing::Test {
protected:
    void TearDown() override { TOF_Lorentzian_On = false; }
};

TEST_F(TofShapes, ErfcApproximationHoldsItsErrorBoundAndSymmetry) {
    EXPECT_NEAR(Erfc_dp(0.0), 1.0, 1.2e-7);
    for (double x : {-3.0, -1.2, -0.3, 0.0, 0.1, 0.5, 1.0, 2.0, 3.5, 5.0, 9.0, 20.0}) {
        const double ref = std::erfc(x);
        EXPECT_NEAR(Erfc_dp(x), ref, 1.2e-7 * ref) << x;
        if (x < 9.5) {
            EXPECT_NEAR(Erfc_sp(static_cast<float>(x)), ref, 1.5e-6 * ref) << x;
        }
        if (x > 0.0) {
            EXPECT_NEAR(Erfc_dp(-x), 2.0 - Erfc_dp(x), 1e-15) << x;
            EXPECT_NEAR(Erfc_sp(float(-x)), 2.0f - Erfc_sp(float(x)), 2e-7f) << x;
        }
    }
}

TEST_F(TofShapes, ErfcIsTheRationalApproximationNotTheLibraryFunction) {
    // The shapes are defined with this approximation: at 0 its coefficients sum to
    // 3e-8, at 1 it lies 5.2e-9 above the true erfc.
    EXPECT_NEAR(Erfc_dp(0.0), 1.0000000300000007, 1e-15);
    EXPECT_NEAR(Erfc_dp(1.0), 0.15729921223999332, 1e-15);
    EXPECT_NEAR(Erfc_dp(-1.0), 2.0 - 0.15729921223999332, 1e-15);
    EXPECT_NEAR(Erfc_sp(1.0f), 0.15729921f, 2e-8f);
}

TEST_F(TofShapes, ErfcSlopeUsesTheTwelveDecimalConstant) {
    EXPECT_EQ(Erfc_Slope_dp(0.0), -1.128379167096);
    EXPECT_DOUBLE_EQ(Erfc_Slope_dp(1.5), -1.128379167096 * std::exp(-2.25));
    EXPECT_FLOAT_EQ(Erfc_Slope_sp(0.0f), -1.1283792f);
    EXPECT_FLOAT_EQ(Erfc_Slope_sp(-0.7f), -1.1283792f * std::exp(-0.49f));
}

TEST_F(TofShapes, ExpIntegralMatchesScipyTable) {
    const auto rows = read_table("profile_tof_e1.txt");
    ASSERT_GE(rows.size(), 10u);
    for (const auto& r : rows) {
        const std::complex<double> z(r[0], r[1]), ref(r[2], r[3]);
        const std::complex<double> v = Exp_Integral_E1(z);
        EXPECT_LE(std::abs(v - ref), 1e-8 * std::abs(ref)) << z << " got " << v << " want " << ref;
    }
}

// exp(z) E1(z) is the 120-level continued fraction from |z| = 10 on (20 in the left
// half plane) and the power series inside. Just past |z| = 20 near the negative real
// axis the fraction of that depth has not settled: the values there are those of the
// fraction itself (50-digit evaluations of its 120 levels and of the series), not the
// exact function, which lies 4e-7 (real part) and 2.4e-4 (imaginary part) away at
// -21.5 + 0.01i.
TEST_F(TofShapes, ExpIntegralIsTheFixedFractionAndTheSeries) {
    const struct {
        double x, y, re, im;
    } cases[] = {
        {-21.5, 0.01, -0.048911213411533974, -2.4003371975566213e-05},
        {-20.0, 0.0103, -0.052797766633331985, -2.8817944511388445e-05},
        {-21.0, 0.5, -0.050109518355801751, -0.0012603402562361343},
        {-15.0, 0.01, -0.07187349276091836, -5.3029682383506493e-05},
        {10.5, 0.2, 0.087504456854199649, -0.0015407888592840214},
    };
    for (const auto& c : cases) {
        const std::complex<double> v = Exp_Integral_E1({c.x, c.y});
        EXPECT_NEAR(v.real(), c.re, 1e-12 * std::fabs(c.re)) << c.x << " " << c.y;
        EXPECT_NEAR(v.imag(), c.im, 1e-9 * std::fabs(c.im)) << c.x << " " << c.y;
    }
}

TEST_F(TofShapes, ExpIntegralAtZeroIsTheLargeSentinel) {
    const auto v = Exp_Integral_E1({0.0, 0.0});
    EXPECT_EQ(v.real(), 1e300);
    EXPECT_EQ(v.imag(), 0.0);
}

TEST_F(TofShapes, ExpIntegralNegativeAxisCarriesTheBranchTerm) {
    // -25: continued fraction, then i*pi*exp(z) removed; -15: power series.
    for (double x : {-25.0, -15.0}) {
        const auto v = Exp_Integral_E1({x, 0.0});
        EXPECT_NEAR(v.imag(), -3.141592653589793 * std::exp(x), 1e-6 * std::exp(x)) << x;
    }
}

TEST_F(TofShapes, BackToBackShapesMatchNumericalConvolution) {
    const auto rows = read_table("profile_tof_b2b.txt");
    ASSERT_GE(rows.size(), 40u);
    for (const auto& r : rows) {
        const float delta = float(r[0]), alpha = float(r[1]), beta = float(r[2]), H = float(r[3]),
                    s2 = float(r[4]);
        const double g = r[5], lz = r[6];
        float vg = 0.0f;
        TOF_BackToBack_Gauss(delta, alpha, beta, s2, vg);
        EXPECT_NEAR(vg, g, 2e-6 * g + 1e-12) << delta << " " << alpha << " " << beta << " " << H;

        TOF_Lorentzian_On = false;
        float v0 = 0.0f;
        TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, 0.4f, v0);
        EXPECT_NEAR(v0, g, 2e-6 * g + 1e-12);

        TOF_Lorentzian_On = true;
        float v1 = 0.0f, vm = 0.0f;
        TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, 1.0f, v1);
        EXPECT_NEAR(v1, lz, 2e-6 * lz) << delta << " " << alpha << " " << beta << " " << H;
        TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, 0.3f, vm);
        const double mix = 0.7 * g + 0.3 * lz;
        EXPECT_NEAR(vm, mix, 2e-6 * mix);
    }
}

TEST_F(TofShapes, ModeratorProfileMatchesNumericalConvolution) {
    const auto rows = read_table("profile_tof_moderator.txt");
    ASSERT_GE(rows.size(), 30u);
    for (const auto& r : rows) {
        const float delta = float(r[0]), w1 = float(r[1]), alpha = float(r[2]), beta = float(r[3]),
                    H = float(r[4]), kappa = float(r[5]), w2 = float(r[6]);
        const double g = r[7], lz = r[8];
        const double peak_scale = alpha;  // the moderator peak height is of the order of alpha
        TOF_Lorentzian_On = false;
        float v0 = 0.0f;
        TOF_Moderator_Profile(delta, w1, alpha, beta, H, 0.5f, kappa, w2, v0);
        // The three close rates of the moderator form a second difference that
        // amplifies the 1.2e-7 error of the erfc approximation about 400 times.
        EXPECT_NEAR(v0, g, 1e-4 * g + 1e-7 * peak_scale) << delta << " alpha " << alpha << " H " << H;
        TOF_Lorentzian_On = true;
        float v1 = 0.0f, vm = 0.0f;
        TOF_Moderator_Profile(delta, w1, alpha, beta, H, 1.0f, kappa, w2, v1);
        EXPECT_NEAR(v1, lz, 1e-4 * lz + 1e-7 * peak_scale) << delta << " alpha " << alpha << " H " << H;
        TOF_Moderator_Profile(delta, w1, alpha, beta, H, 0.25f, kappa, w2, vm);
        const double mix = 0.75 * g + 0.25 * lz;
        EXPECT_NEAR(vm, mix, 1e-4 * mix + 1e-7 * peak_scale);
    }
}

// Central difference of a double kernel in one argument; the step is a small
// fraction of the argument's natural scale (the width for delta).
template <class F>
double central_difference(F f, double x, double scale = 0.0) {
    const double h = 1e-4 * (scale > 0.0 ? scale : std::fabs(x));
    return (f(x + h) - f(x - h)) / (2.0 * h);
}

// Compares an analytic derivative with a numerical one: relative 1e-3, with a floor
// for entries that pass through zero (a small fraction of the largest in the scan).
void expect_derivative(double analytic, double numeric, double floor, const std::string& what) {
    EXPECT_LE(std::fabs(analytic - numeric), 1e-3 * std::fabs(numeric) + floor)
        << what << ": analytic " << analytic << " numeric " << numeric;
}

struct ShapeCase {
    double alpha, beta, H;
};
const ShapeCase kShapeCases[] = {{0.2, 0.03, 20.0}, {0.05, 0.02, 35.0}, {1.0, 0.1, 8.0},
                                 {0.5, 0.5, 12.0},  {0.02, 0.005, 60.0}, {3.0, 0.8, 2.5},
                                 {1.0, 0.05, 100.0}};
const double kDeltaMultiples[] = {-3.0, -1.2, -0.5, -0.1, 0.0, 0.2, 0.7, 1.5, 3.0, 6.0};

TEST_F(TofShapes, GaussDerivativesAgreeWithCentralDifferences) {
    for (const auto& c : kShapeCases) {
        const double s2 = float(c_G * c.H * c.H);
        std::vector<std::array<double, 5>> num;
        std::vector<std::array<float, 5>> ana;
        std::array<double, 5> big{};
        for (double m : kDeltaMultiples) {
            const float d = float(m * c.H), a = float(c.alpha), b = float(c.beta), s = float(s2);
            float v;
            std::array<float, 5> an{};
            TOF_BackToBack_Gauss(d, a, b, s, v, an);
            using tof_detail::back_to_back_gauss;
            std::array<double, 5> nm{
                central_difference([&](double x) { return back_to_back_gauss(d, x, b, s, nullptr); }, a),
                central_difference([&](double x) { return back_to_back_gauss(d, a, x, s, nullptr); }, b),
                central_difference([&](double x) { return back_to_back_gauss(x, a, b, s, nullptr); }, d, c.H),
                central_difference([&](double x) { return back_to_back_gauss(d, a, b, x, nullptr); }, s),
                central_difference(
                    [&](double h) { return back_to_back_gauss(d, a, b, c_G * h * h, nullptr); },
                    std::sqrt(s / c_G))};
            for (int i = 0; i < 5; ++i) big[i] = std::max(big[i], std::fabs(nm[i]));
            num.push_back(nm);
            ana.push_back(an);
        }
        for (std::size_t j = 0; j < num.size(); ++j)
            for (int i = 0; i < 5; ++i) {
                expect_derivative(ana[j][i], num[j][i], 1e-6 * big[i],
                                  "gauss entry " + std::to_string(i + 1) + " alpha " + std::to_string(c.alpha) +
                                      " delta/H " + std::to_string(kDeltaMultiples[j]));
            }
    }
}

TEST_F(TofShapes, PseudoVoigtDerivativesAgreeWithCentralDifferences) {
    for (bool on : {false, true}) {
        for (const auto& c : kShapeCases) {
            const float a = float(c.alpha), b = float(c.beta), H = float(c.H), eta = 0.35f;
            std::vector<std::array<double, 6>> num;
            std::vector<std::array<float, 6>> ana;
            std::array<double, 6> big{};
            for (double m : kDeltaMultiples) {
                const float d = float(m * c.H);
                TOF_Lorentzian_On = on;
                float v;
                std::array<float, 6> an{};
                TOF_BackToBack_PseudoVoigt(d, a, b, H, eta, v, an);
                auto f = [&](double dd, double aa, double bb, double hh, double ee) {
                    return tof_detail::back_to_back_pseudo_voigt(dd, aa, bb, hh, ee, on, nullptr);
                };
                std::array<double, 6> nm{
                    central_difference([&](double x) { return f(d, x, b, H, eta); }, a),
                    central_difference([&](double x) { return f(d, a, x, H, eta); }, b),
                    central_difference([&](double x) { return f(x, a, b, H, eta); }, d, H),
                    0.0,
                    central_difference([&](double x) { return f(d, a, b, x, eta); }, H),
                    central_difference([&](double x) { return f(d, a, b, H, x); }, eta)};
                nm[3] = nm[4] / (2.0 * c_G * H);
                for (int i = 0; i < 6; ++i) big[i] = std::max(big[i], std::fabs(nm[i]));
                num.push_back(nm);
                ana.push_back(an);
                if (!on) {
                    EXPECT_EQ(an[5], 0.0f);
                }
            }
            for (std::size_t j = 0; j < num.size(); ++j)
                for (int i = 0; i < 6; ++i)
                    expect_derivative(ana[j][i], num[j][i], 1e-6 * big[i] + 1e-30,
                                      std::string(on ? "pv" : "gauss-only") + " entry " + std::to_string(i + 1) +
                                          " alpha " + std::to_string(c.alpha) + " delta/H " +
                                          std::to_string(kDeltaMultiples[j]));
        }
    }
}

struct ModCase {
    double alpha, beta, H, kappa, w1, w2;
};
const ModCase kModCases[] = {{0.15, 0.03, 25.0, 20.0, 1.2, 1.5},
                             {0.3, 0.05, 15.0, 40.0, 2.0, 1.0},
                             {0.08, 0.01, 40.0, 10.0, 0.9, 2.2},
                             {0.5, 0.02, 60.0, 30.0, 1.0, 3.0}};

TEST_F(TofShapes, ModeratorDerivativesAgreeWithCentralDifferences) {
    for (bool on : {false, true}) {
        for (const auto& c : kModCases) {
            const float a = float(c.alpha), b = float(c.beta), H = float(c.H), k = float(c.kappa),
                        w1 = float(c.w1), w2 = float(c.w2), eta = 0.4f;
            std::vector<std::array<double, 7>> num;
            std::vector<std::array<float, 7>> ana;
            std::array<double, 7> big{};
            for (double m : kDeltaMultiples) {
                const float d = float(m * c.H);
                TOF_Lorentzian_On = on;
                float v;
                std::array<float, 7> an{};
                TOF_Moderator_Profile(d, w1, a, b, H, eta, k, w2, v, an);
                auto f = [&](double dd, double aa, double bb, double hh, double ee, double kk) {
                    return tof_detail::moderator_profile(dd, w1, aa, bb, hh, ee, kk, w2, on, nullptr);
                };
                std::array<double, 7> nm{
                    central_difference([&](double x) { return f(d, x, b, H, eta, k); }, a),
                    central_difference([&](double x) { return f(d, a, x, H, eta, k); }, b),
                    central_difference([&](double x) { return f(x, a, b, H, eta, k); }, d, H),
                    0.0,
                    central_difference([&](double x) { return f(d, a, b, x, eta, k); }, H),
                    central_difference([&](double x) { return f(d, a, b, H, x, k); }, eta),
                    central_difference([&](double x) { return f(d, a, b, H, eta, x); }, k)};
                nm[3] = nm[4] / (2.0 * c_G * H);
                for (int i = 0; i < 7; ++i) big[i] = std::max(big[i], std::fabs(nm[i]));
                num.push_back(nm);
                ana.push_back(an);
            }
            for (std::size_t j = 0; j < num.size(); ++j)
                for (int i = 0; i < 7; ++i)
                    // Floor: 1e-3 of the entry's largest magnitude over the scan. The
                    // erfc approximation and the E1 series near |z| = 10 carry errors
                    // that the moderator's second difference of three close rates
                    // amplifies; they show where an entry is small against its peak.
                    expect_derivative(ana[j][i], num[j][i], 1e-3 * big[i] + 1e-30,
                                      std::string(on ? "pv" : "gauss-only") + " moderator entry " +
                                          std::to_string(i + 1) + " alpha " + std::to_string(c.alpha) +
                                          " delta/H " + std::to_string(kDeltaMultiples[j]));
        }
    }
}

TEST_F(TofShapes, ModeratorDerivativesHoldWhenTheGaussianIsWiderThanTheRise) {
    // alpha*w near 60: the rise terms pass Y = 27, where the asymptotic erfc takes
    // over. Near that switch the alpha derivative loses accuracy (Y*P + D/2 cancels
    // to 1/(2Y^2) and the three close rates amplify the erfc error again), so the
    // check is looser than the 1e-3 of the ordinary cases.
    TOF_Lorentzian_On = false;
    const float a = 1.0f, b = 0.05f, H = 100.0f, k = 20.0f, w1 = 1.2f, w2 = 1.5f;
    for (double m : kDeltaMultiples) {
        const float d = float(m * H);
        float v;
        std::array<float, 7> an{};
        TOF_Moderator_Profile(d, w1, a, b, H, 0.0f, k, w2, v, an);
        auto f = [&](double dd, double aa, double hh) {
            return tof_detail::moderator_profile(dd, w1, aa, b, hh, 0.0, k, w2, false, nullptr);
        };
        const double nd = central_difference([&](double x) { return f(x, a, H); }, d, H);
        const double na = central_difference([&](double x) { return f(d, x, H); }, a);
        const double nh = central_difference([&](double x) { return f(d, a, x); }, H);
        EXPECT_NEAR(an[2], nd, 2e-3 * std::fabs(nd) + 1e-8) << m;
        EXPECT_NEAR(an[0], na, 3e-2 * std::fabs(na) + 1e-8) << m;
        EXPECT_NEAR(an[4], nh, 2e-3 * std::fabs(nh) + 1e-9) << m;
    }
}

TEST_F(TofShapes, LargeExponentsStayFiniteAndEqualTheUnsplitProduct) {
    // alpha large, point far above the peak: the exponent u reaches several hundred.
    const float alpha = 60.0f, beta = 0.05f, s2 = 0.09f;
    for (float delta : {3.0f, 5.0f, 6.5f}) {
        const double N = 0.5 * alpha * beta / (double(alpha) + beta);
        const double w = std::sqrt(2.0 * s2);
        const double u = 0.5 * alpha * (alpha * double(s2) + 2.0 * delta), y = (alpha * double(s2) + delta) / w;
        const double v = 0.5 * beta * (beta * double(s2) - 2.0 * delta), z = (beta * double(s2) - delta) / w;
        ASSERT_GT(u, 300.0);
        const long double ref =
            N * (std::exp(static_cast<long double>(u)) * Erfc_dp(y) + std::exp(static_cast<long double>(v)) * Erfc_dp(z));
        float val;
        std::array<float, 5> d{};
        TOF_BackToBack_Gauss(delta, alpha, beta, s2, val, d);
        ASSERT_TRUE(std::isfinite(val));
        for (float x : d) ASSERT_TRUE(std::isfinite(x));
        EXPECT_NEAR(val, static_cast<double>(ref), 1e-6 * static_cast<double>(ref)) << delta;
    }
    // u above the double range of exp: only the split product is finite.
    const float delta = 11.0f;
    const double u = 0.5 * alpha * (alpha * double(s2) + 2.0 * delta);
    ASSERT_GT(u, 709.0);
    float val;
    TOF_BackToBack_Gauss(delta, alpha, beta, s2, val);
    EXPECT_TRUE(std::isfinite(val));
    EXPECT_GT(val, 0.0f);
    TOF_Lorentzian_On = false;
    float pv;
    TOF_BackToBack_PseudoVoigt(delta, alpha, beta, float(std::sqrt(s2 / c_G)), 0.2f, pv);
    EXPECT_TRUE(std::isfinite(pv));
}

TEST_F(TofShapes, BackToBackKeepsTheRiseWhereErfcUnderflows) {
    // A rise much sharper than the Gaussian: y = (alpha s2 + delta)/w exceeds 27 over the
    // peak, where erfc(y) lies below the smallest normal double while exp(u) erfc(y)
    // stays of the order of the decay term.
    const float alpha = 100.0f, beta = 0.05f, s2 = 0.25f;
    const long double N = 0.5L * alpha * beta / (static_cast<long double>(alpha) + beta);
    const long double w = std::sqrt(2.0L * s2);
    for (float delta : {-5.5f, -5.0f, -4.0f, 0.0f}) {
        const long double u = 0.5L * alpha * (alpha * static_cast<long double>(s2) + 2.0L * delta);
        const long double y = (alpha * static_cast<long double>(s2) + delta) / w;
        const long double v = 0.5L * beta * (beta * static_cast<long double>(s2) - 2.0L * delta);
        const long double z = (beta * static_cast<long double>(s2) - delta) / w;
        ASSERT_GE(y, 27.0L);
        const long double rise = std::exp(u) * std::erfc(y), decay = std::exp(v) * std::erfc(z);
        const double ref = static_cast<double>(N * (rise + decay));
        float g;
        std::array<float, 5> d{};
        TOF_BackToBack_Gauss(delta, alpha, beta, s2, g, d);
        EXPECT_NEAR(g, ref, 1e-6 * ref) << delta << " rise/decay " << static_cast<double>(rise / decay);
        const double h = 1e-3;
        const double slope = (tof_detail::back_to_back_gauss(delta + h, alpha, beta, s2, nullptr) -
                              tof_detail::back_to_back_gauss(delta - h, alpha, beta, s2, nullptr)) /
                             (2.0 * h);
        EXPECT_NEAR(d[2], slope, 1e-4 * std::fabs(slope)) << delta;
    }
}

TEST_F(TofShapes, SwitchOffIgnoresEta) {
    TOF_Lorentzian_On = false;
    float v1, v2;
    std::array<float, 6> d1{}, d2{};
    TOF_BackToBack_PseudoVoigt(5.0f, 0.2f, 0.03f, 20.0f, 0.0f, v1, d1);
    TOF_BackToBack_PseudoVoigt(5.0f, 0.2f, 0.03f, 20.0f, 0.9f, v2, d2);
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(d2[5], 0.0f);
    float vm1, vm2;
    TOF_Moderator_Profile(5.0f, 1.2f, 0.15f, 0.03f, 25.0f, 0.0f, 20.0f, 1.5f, vm1);
    TOF_Moderator_Profile(5.0f, 1.2f, 0.15f, 0.03f, 25.0f, 0.8f, 20.0f, 1.5f, vm2);
    EXPECT_EQ(vm1, vm2);
}

TEST_F(TofShapes, GaussBelowThresholdHasZeroDerivatives) {
    float v;
    std::array<float, 5> d;
    d.fill(7.0f);
    TOF_BackToBack_Gauss(-600.0f, 0.2f, 0.03f, 70.0f, v, d);
    EXPECT_LE(v, 1e-30f);
    for (float x : d) EXPECT_EQ(x, 0.0f);
}

TEST_F(TofShapes, ModeratorBelowThresholdKeepsOnlyTheNormalisationTerm) {
    TOF_Lorentzian_On = false;
    const float a = 0.15f, b = 0.03f, H = 25.0f;
    // Find a point on the rising side where the Gaussian sum is tiny but not zero.
    float delta = 0.0f;
    double sg = 0.0;
    for (float m = -3.0f; m > -12.0f; m -= 0.01f) {
        const double val = tof_detail::moderator_profile(m * H, 1.2, a, b, H, 0.0, 20.0, 1.5, false, nullptr);
        sg = val / (99.75 * a);
        if (sg <= 1e-35 && sg > 1e-37) {
            delta = m * H;
            break;
        }
    }
    ASSERT_NE(delta, 0.0f);
    float v;
    std::array<float, 7> d;
    d.fill(3.0f);
    TOF_Moderator_Profile(delta, 1.2f, a, b, H, 0.5f, 20.0f, 1.5f, v, d);
    EXPECT_GT(v, 0.0f);
    EXPECT_FLOAT_EQ(d[0], v / a);
    for (int i = 1; i < 7; ++i) EXPECT_EQ(d[i], 0.0f) << i;
}

}  // namespace

namespace odx {
namespace {

// exp(z) E1(z) over the whole reach of the Lorentzian parts of the time-of-flight
// profiles (|z| from 1e-3 to 1e4, every direction of the upper half plane), against
// 40-digit values. The power series loses digits to cancellation just inside |z| = 10
// (1e-8 there); close to the negative real axis with 10 <= |z| < 40, where the
// continued fraction settles slowly, the bound is looser.
TEST_F(TofShapes, ExpIntegralOverTheReachOfTheProfiles) {
    const auto rows = read_table("profile_tof_e1_reach.txt");
    ASSERT_GE(rows.size(), 1700u);
    double worst = 0.0, worst_axis = 0.0;
    for (const auto& r : rows) {
        const std::complex<double> z(r[0], r[1]), ref(r[2], r[3]);
        const double err = std::abs(Exp_Integral_E1(z) - ref) / std::abs(ref);
        const double angle = std::arg(z) * 180.0 / 3.141592653589793;
        const bool axis = std::abs(z) >= 10.0 && std::abs(z) < 40.0 && angle > 160.0;
        (axis ? worst_axis : worst) = std::max(axis ? worst_axis : worst, err);
        EXPECT_LE(err, axis ? 1e-6 : 2e-8) << z << " angle " << angle;
    }
    std::printf("exp(z) E1(z): worst relative error %.2e, %.2e near the negative axis\n", worst, worst_axis);
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

struct E1_Reference {
    double x, y, re, im;
};
constexpr E1_Reference e1_reference[] = {
#include "e1_reference.inc"
};

// exp(z) E1(z) in the upper half plane, |z| from 1e-3 to 6e3 in every direction and
// down to 1e-8 rad from the negative real axis, against 50-digit values: 1e-9 away from
// the negative axis, 1e-6 within 20 degrees of it for 10 <= |z| < 40.
TEST_F(TofShapes, ExpIntegralHoldsItsBoundsOverTheUpperHalfPlane) {
    double worst = 0.0, worst_axis = 0.0;
    std::complex<double> at, at_axis;
    for (const auto& r : e1_reference) {
        const std::complex<double> z(r.x, r.y), ref(r.re, r.im);
        const double err = std::abs(Exp_Integral_E1(z) - ref) / std::abs(ref);
        const bool axis = std::abs(z) >= 10.0 && std::abs(z) < 40.0 && std::arg(z) * 180.0 / 3.141592653589793 > 160.0;
        double& w = axis ? worst_axis : worst;
        if (err > w) {
            w = err;
            (axis ? at_axis : at) = z;
        }
    }
    EXPECT_LE(worst, 1e-9) << "at " << at;
    EXPECT_LE(worst_axis, 1e-6) << "at " << at_axis;
    EXPECT_GE(sizeof(e1_reference) / sizeof(e1_reference[0]), 2000u);
}

constexpr E1_Reference e1_taylor_reference[] = {
#include "e1_taylor_reference.inc"
};

// Random points close to the negative axis, |z| from 5 to 64, and of the right half
// plane about |z| = 10, where the series cancels most, against 50-digit values.
TEST_F(TofShapes, ExpIntegralHoldsItsBoundWhereItConvergesSlowest) {
    double worst = 0.0;
    std::complex<double> at;
    for (const auto& r : e1_taylor_reference) {
        const std::complex<double> z(r.x, r.y), ref(r.re, r.im);
        const double err = std::abs(Exp_Integral_E1(z) - ref) / std::abs(ref);
        if (err > worst) {
            worst = err;
            at = z;
        }
    }
    EXPECT_LE(worst, 2e-8) << "at " << at;
    EXPECT_GE(sizeof(e1_taylor_reference) / sizeof(e1_taylor_reference[0]), 1000u);
}

// The conjugate argument, the lower half plane, keeps the general path and its symmetry.
TEST_F(TofShapes, ExpIntegralLowerHalfPlaneIsTheConjugate) {
    for (const auto& z : {std::complex<double>(3.0, 0.7), std::complex<double>(-5.0, 2.0),
                          std::complex<double>(0.2, 0.1), std::complex<double>(50.0, 80.0)}) {
        const auto up = Exp_Integral_E1(z), down = Exp_Integral_E1(std::conj(z));
        EXPECT_NEAR(up.real(), down.real(), 1e-13 * std::abs(up)) << z;
        EXPECT_NEAR(up.imag(), -down.imag(), 1e-13 * std::abs(up)) << z;
    }
}

}  // namespace
}  // namespace odx
