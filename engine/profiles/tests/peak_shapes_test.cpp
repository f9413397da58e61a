/*
 * Tests the peak functions at a single distance from the centre, through the state object that
 * carries widths, mixing and shift in and the logarithmic slope out. Two helpers fill that state
 * and evaluate a shape. The tests then compare values with closed forms, areas with 1 and slopes
 * with central differences. Later tests cover limits: refused exponents, illegal codes, underflow
 * and the library's shared time-of-flight switch. That switch and the record of a refused exponent
 * outlive a single state, so the tests touching them reset or restore them.
 */
#include "profiles/peak_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "math/profiles/tof_peak_shapes.h"

namespace korvane {
namespace {

// The left FWHM is not part of a case, because the tests pass it as H. H_right and eta_r matter to
// the split shape only and stay 0 elsewhere.
struct Shape_Case {
    std::string name;
    int npr;
    float eta;     // mixing or exponent m
    float eta_r;   // right mixing (code 11)
    float H_right; // right FWHM (code 11)
};

// Pearson VII needs its constants worked out from the exponent before the shape is evaluated, so
// Pearson_VII_Value runs here, after Shape_Value has been set. The other shapes need no such step.
Profile_State state_for(const Shape_Case& c, float H, float delta) {
    Profile_State st;
    st.Fwhm = H;
    st.Fwhm_Right = c.H_right;
    st.Shape_Value = c.eta;
    st.Shape_Value_Right = c.eta_r;
    st.Delta = delta;
    if (c.npr == Npr_Pearson_VII) {
        EXPECT_TRUE(Pearson_VII_Value(st));
    }
    return st;
}

// The caller supplies t, the squared distance in units of the FWHM, and the split shape needs it
// from the width on the side where the point lies. The centre itself counts as left, so delta 0
// uses H.
float value_at(const Shape_Case& c, float H, float delta, float* log_slope = nullptr) {
    Profile_State st = state_for(c, H, delta);
    const float Hs = (c.npr == Npr_Split_PV && delta > 0.0f) ? c.H_right : H;
    const float t = (delta / Hs) * (delta / Hs);
    const float v = Profile_Function_Value(st, c.npr, t, 40.0f);
    if (log_slope) *log_slope = st.Log_Slope;
    return v;
}

const Shape_Case shape_cases[] = {
    {"gaussian", Npr_Gaussian, 0, 0, 0},
    {"lorentzian", Npr_Lorentzian, 0, 0, 0},
    {"modified_lorentzian", Npr_Mod_Lorentzian, 0, 0, 0},
    {"intermediate_lorentzian", Npr_Int_Lorentzian, 0, 0, 0},
    {"pseudo_voigt", Npr_Pseudo_Voigt, 0.35f, 0, 0},
    {"pearson_m1_5", Npr_Pearson_VII, 1.5f, 0, 0},
    {"pearson_m4_2", Npr_Pearson_VII, 4.2f, 0, 0},
    {"split_pv", Npr_Split_PV, 0.3f, 0.7f, 0.35f},
};

TEST(PeakShapes, NormalisedShapesHaveUnitArea) {
    for (const auto& c : shape_cases) {
        const float H = 0.2f;
        const double L = 4000.0 * H, h = 0.002 * H;
        // Summed in double because about four million small terms are added: the range is 8000 H
        // wide and the step is 0.002 H. A single-precision sum would lose the late terms.
        double sum = 0.0;
        const long n = static_cast<long>(2 * L / h);
        for (long i = 0; i <= n; ++i) {
            const double x = -L + i * h;
            // Trapezoidal rule, in which the two end points count half.
            const double w = (i == 0 || i == n) ? 0.5 : 1.0;
            sum += w * value_at(c, H, static_cast<float>(x));
        }
        sum *= h;
        // Lorentzian tails beyond 4000 FWHM hold about 1e-4 of the area.
        EXPECT_NEAR(sum, 1.0, 3e-4) << c.name;
    }
}

TEST(PeakShapes, LogSlopeIsMinusDerivativeOfLogValueInT) {
    for (const auto& c : shape_cases) {
        // Both signs are tried, so the split shape is checked on either side. Zero is left out
        // because the difference quotient divides by t1 - t0, which would vanish there.
        for (float z : {-2.1f, -0.7f, -0.2f, 0.15f, 0.6f, 1.8f}) {
            const float H = 0.3f;
            const float Hs = (c.npr == Npr_Split_PV && z > 0.0f) ? c.H_right : H;
            const double delta = z * Hs;
            float F = 0.0f;
            value_at(c, H, static_cast<float>(delta), &F);
            // ln(Omega) against t at fixed side: vary |Delta| by a small factor.
            const double e = 1e-3;
            // Scaling the distance by 1 ± e changes t by 4 e t in total, here 0.004 t, and keeps
            // both points on the same side of the centre. A step across it would mix the two
            // halves of the split shape.
            const double d1 = delta * (1 + e), d0 = delta * (1 - e);
            const double t1 = d1 * d1 / (Hs * Hs), t0 = d0 * d0 / (Hs * Hs);
            const double fd = -(std::log(value_at(c, H, static_cast<float>(d1))) -
                                std::log(value_at(c, H, static_cast<float>(d0)))) / (t1 - t0);
            EXPECT_NEAR(F, fd, 2e-3 * std::fabs(fd) + 2e-3) << c.name << " z=" << z;
        }
    }
}

// At the centre t is 0 and the height is the shape's constant over the width: 1.8789 for the
// Gaussian and 1.2732 for the Lorentzian at H = 0.5. The Gaussian's log slope is 4 ln2 at every
// distance, the centre included.
TEST(PeakShapes, PeakValuesAtTheCentre) {
    Shape_Case g{"g", Npr_Gaussian, 0, 0, 0}, l{"l", Npr_Lorentzian, 0, 0, 0};
    float F = 0.0f;
    EXPECT_FLOAT_EQ(value_at(g, 0.5f, 0.0f, &F), 0.93943727f / 0.5f);
    EXPECT_FLOAT_EQ(F, 2.7725887f);
    EXPECT_FLOAT_EQ(value_at(l, 0.5f, 0.0f), 0.63661975f / 0.5f);
}

TEST(PeakShapes, SplitPseudoVoigtUsesLeftMixingAtTheCentreAndRightBeyond) {
    const Shape_Case c{"split", Npr_Split_PV, 0.2f, 0.9f, 0.4f};
    const float H = 0.2f;
    // The two halves share one normalisation, so that the curve has no step at the centre. Here
    // the left side gives 2.331466 x 0.2 and the right 3.040327 x 0.4, a quarter of their sum is
    // 0.420606, and the height is about 2.3775.
    const float Sn = 0.25f * ((1.0126586f * 0.2f + 2.128934f) * H + (1.0126586f * 0.9f + 2.128934f) * 0.4f);
    EXPECT_FLOAT_EQ(value_at(c, H, 0.0f), 1.0f / Sn);
    // Just right of the centre: t from the right width, eta from the right mixing.
    const float d = 0.1f, t = (d / 0.4f) * (d / 0.4f);
    // With t = 0.0625 the Lorentzian part is 0.9 / 1.25 = 0.72 and the Gaussian part 0.1 x 0.8409,
    // so the value is 0.8041 / 0.4206, about 1.912.
    const float expect = (0.9f / (1 + 4 * t) + 0.1f * std::exp(-2.7725887f * t)) / Sn;
    EXPECT_NEAR(value_at(c, H, d), expect, 1e-5f * expect);
}

// An unknown code is reported through the flag in the state, since the returned 0 alone could also
// be a far tail.
TEST(PeakShapes, IllegalCodeIsFlaggedAndGivesZero) {
    for (int code : {-1, 14, 99}) {
        Profile_State st;
        st.Fwhm = 1.0f;
        EXPECT_EQ(Profile_Function_Value(st, code, 0.0f, 10.0f), 0.0f);
        EXPECT_TRUE(st.Illegal_Code) << code;
    }
}

TEST(PeakShapes, NumericalProfileInterpolatesAndVanishesOutsideItsRange) {
    Numerical_Profile_Type np;
    // The table runs over the N_Z distances first: the first three numbers of P belong to position
    // 20, the next three to position 60. Both Z and Pos ascend.
    np.N_Z = 3;
    np.N_Pos = 2;
    np.Z = {-1.0f, 0.0f, 1.0f};
    np.Pos = {20.0f, 60.0f};
    // Column at 20: 0, 1, 0; column at 60: 0, 2, 0.
    np.P = {0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.0f};
    Profile_State st;
    st.Numerical = &np;
    st.Fwhm = 0.5f;
    struct Case {
        float z, pos, value;
    } cases[] = {
        {0.0f, 20.0f, 1.0f / 0.5f},  {0.0f, 40.0f, 1.5f / 0.5f},  {-0.5f, 60.0f, 1.0f / 0.5f},
        {0.5f, 40.0f, 0.75f / 0.5f}, {1.0f, 40.0f, 0.0f},         {-1.2f, 40.0f, 0.0f},
        {0.0f, 80.0f, 2.0f / 0.5f},  // above the last column: outermost column
    };
    // Interpolation goes both ways and the result is divided by the FWHM. For z = 0.5 at position
    // 40 the columns give 0.5 and 1, their mean is 0.75, and 0.75 / 0.5 = 1.5. At z = -1.2 the
    // value is 0, with no extrapolation in z.
    for (const auto& c : cases) {
        st.Delta = c.z * st.Fwhm;
        EXPECT_NEAR(Profile_Function_Value(st, Npr_Numerical, c.z * c.z, c.pos), c.value, 1e-5f)
            << c.z << " " << c.pos;
    }
    st.Delta = 0.25f;  // z = 0.5 at pos 20: P = 0.5, slope -1
    Profile_Function_Value(st, Npr_Numerical, 0.25f, 20.0f);
    // The log slope is taken against t = z², so the slope in z is divided by 2z: -(-1) / (2 x 0.5
    // x 0.5) = 2. The FWHM cancels out of a logarithmic derivative.
    EXPECT_NEAR(st.Log_Slope, 1.0f / (2 * 0.5f * 0.5f), 1e-5f);
}

// A time-of-flight reflection takes its own Lorentzian part from its mixing, whatever
// the library's shared switch holds (the points of other reflections, on other threads,
// left it as their own): eta > 0 the back-to-back pseudo-Voigt, eta 0 its Gaussian.
TEST(PeakShapes, TimeOfFlightShapesTakeTheReflectionsOwnLorentzianPart) {
    // The switch is a global of the library, so it is saved here and put back after the loops.
    // Otherwise the last value set would leak into later tests.
    const bool kept_switch = odx::TOF_Lorentzian_On;
    for (const int npr : {Npr_TOF_BtB, Npr_TOF_BtB_Alt, Npr_TOF_Moderator})
        for (const float eta : {0.0f, 0.35f})
            for (const float delta : {-30.0f, 0.0f, 12.0f}) {
                float want = 0.0f;
                // The expected value passes the Lorentzian choice explicitly and does not depend
                // on the switch. The loop below then sets the switch both ways and wants the same
                // result.
                const bool lor = eta != 0.0f;
                if (npr == Npr_TOF_Moderator)
                    odx::TOF_Moderator_Profile(delta, 1.2f, 0.05f, 0.02f, 25.0f, eta, 40.0f, 0.9f, lor, want);
                else
                    odx::TOF_BackToBack_PseudoVoigt(delta, 0.05f, 0.02f, 25.0f, eta, lor, want);
                for (const bool shared : {false, true}) {
                    odx::TOF_Lorentzian_On = shared;
                    Profile_State st;
                    st.Delta = delta;
                    st.Tof_P1 = 0.05f, st.Tof_P2 = 0.02f, st.Tof_P3 = 25.0f, st.Tof_P4 = eta;
                    st.Tof_P5 = 40.0f, st.Tof_P6 = 1.2f, st.Bank_Angle_Term = 0.9f;
                    const float got = Profile_Function_Value(st, npr, 0.0f, 0.0f);
                    // Compared byte by byte, which is stricter than ==: a difference in the last
                    // place or in the sign of a zero would fail.
                    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                        << "code " << npr << " eta " << eta << " delta " << delta << " shared switch " << shared;
                }
            }
    odx::TOF_Lorentzian_On = kept_switch;
    // With eta 0 the two shapes agree: a reflection without its Lorentzian part.
    float g = 0.0f, pv = 0.0f;
    odx::TOF_BackToBack_PseudoVoigt(5.0f, 0.05f, 0.02f, 25.0f, 0.0f, false, g);
    odx::TOF_BackToBack_PseudoVoigt(5.0f, 0.05f, 0.02f, 25.0f, 0.0f, true, pv);
    EXPECT_EQ(g, pv);
    EXPECT_GT(g, 0.0f);
}

TEST(PearsonVII, ConstantsMatchGammaFunctionsAndTheirSlope) {
    // Factor that gives (1 + K t)^-m unit area for a FWHM of 1. At m = 1 it reduces to 2/pi, the
    // Lorentzian's. The gamma function of m - 0.5 needs m above 0.5, which holds for the exponents
    // below even after the step h is taken off.
    auto norm_of = [](double m) {
        return 2.0 * std::tgamma(m) * std::sqrt(std::pow(2.0, 1.0 / m) - 1.0) / (std::sqrt(M_PI) * std::tgamma(m - 0.5));
    };
    for (float m : {0.6f, 0.75f, 1.0f, 1.31f, 1.59f, 2.7f, 5.3f, 11.0f}) {
        Profile_State st;
        st.Shape_Value = m;
        ASSERT_TRUE(Pearson_VII_Value(st));
        // Linear interpolation in the 0.02 table is good to a few 1e-4.
        EXPECT_NEAR(st.PVII.Norm, norm_of(m), 5e-4 * norm_of(m)) << m;
        // K puts half the height at half the FWHM: there t = 1/4, and (1 + K/4)^-m = 1/2 gives K =
        // 4 (2^(1/m) - 1), which is 4 for m = 1.
        EXPECT_NEAR(st.PVII.K, 4.0 * (std::pow(2.0, 1.0 / m) - 1.0), 1e-5) << m;
        const double h = 1e-3;
        // Dln_Norm is the derivative of ln(Norm) with respect to the exponent, not of Norm itself.
        const double fd = (std::log(norm_of(m + h)) - std::log(norm_of(m - h))) / (2 * h);
        EXPECT_NEAR(st.PVII.Dln_Norm, fd, 5e-3 * std::fabs(fd) + 2e-3) << m;
    }
}

TEST(PearsonVII, ExponentOneIsTheLorentzian) {
    Profile_State st;
    st.Shape_Value = 1.0f;
    ASSERT_TRUE(Pearson_VII_Value(st));
    EXPECT_NEAR(st.PVII.Norm, 0.63661975f, 1e-5f);
    EXPECT_FLOAT_EQ(st.PVII.K, 4.0f);
}

TEST(PearsonVII, ExponentBelowLimitIsRefused) {
    Profile_State st;
    st.Shape_Value = 0.59f;
    EXPECT_FALSE(Pearson_VII_Value(st));
    // A refusal writes no constants: Norm still holds the 0 of a fresh state, so callers have to
    // look at the return value.
    EXPECT_EQ(st.PVII.Norm, 0.0f);
}

TEST(TchPseudoVoigt, LimitsOfPureShapes) {
    float H = 0, eta = 0;
    TCH_PV_Parameters(0.3f, 0.0f, H, eta);
    EXPECT_FLOAT_EQ(H, 0.3f);
    // Without a Lorentzian width the mixing comes out as 1e-6 and not as 0. In the opposite limit
    // q = 1, and 1.36603 - 0.47719 + 0.11116 gives 1.
    EXPECT_FLOAT_EQ(eta, 1e-6f);
    TCH_PV_Parameters(0.0f, 0.3f, H, eta);
    EXPECT_FLOAT_EQ(H, 0.3f);
    EXPECT_NEAR(eta, 1.0f, 1e-5f);
}

TEST(TchPseudoVoigt, DerivativesAgreeWithCentralDifferences) {
    const float pairs[][2] = {{0.1f, 0.02f}, {0.2f, 0.2f}, {0.05f, 0.3f}, {0.4f, 0.01f}};
    for (const auto& p : pairs) {
        const float HG = p[0], HL = p[1];
        float H, eta;
        TCH_PV_Parameters(HG, HL, H, eta);
        float dHG, dHL, deG, deL;
        TCH_PV_Derivatives(HG, HL, H, dHG, dHL, deG, deL);
        // Takes the widths in double and rounds them to single only for the call, so the
        // differences below are limited mainly by the routine's own single-precision results.
        // Hence the tolerances near 2e-3.
        auto at = [](double g, double l, double& Ho, double& eo) {
            float Hf, ef;
            TCH_PV_Parameters(static_cast<float>(g), static_cast<float>(l), Hf, ef);
            Ho = Hf;
            eo = ef;
        };
        const double h = 1e-3;
        double Hp, ep, Hm, em;
        at(HG + h, HL, Hp, ep);
        at(HG - h, HL, Hm, em);
        EXPECT_NEAR(dHG, (Hp - Hm) / (2 * h), 2e-3) << HG << " " << HL;
        EXPECT_NEAR(deG, (ep - em) / (2 * h), 2e-3 * std::fabs(deG) + 2e-3) << HG << " " << HL;
        at(HG, HL + h, Hp, ep);
        at(HG, HL - h, Hm, em);
        EXPECT_NEAR(dHL, (Hp - Hm) / (2 * h), 2e-3) << HG << " " << HL;
        EXPECT_NEAR(deL, (ep - em) / (2 * h), 2e-3 * std::fabs(deL) + 2e-3) << HG << " " << HL;
        // The piecewise form gives the same numbers.
        float H2 = 0, q = 0, e2 = 0, a = 0, b = 0, dq = 0;
        // The first argument selects the piece: 0 the width, q and mixing, 1 the two width slopes,
        // 2 the slope of the mixing against q. The outputs of the other pieces may be left null.
        TCH_PV_Terms(0, HG, HL, H2, q, &e2);
        TCH_PV_Terms(1, HG, HL, H2, q, nullptr, &a, &b);
        TCH_PV_Terms(2, HG, HL, H2, q, nullptr, nullptr, nullptr, &dq);
        EXPECT_EQ(H2, H);
        EXPECT_EQ(e2, eta);
        EXPECT_EQ(a, dHG);
        EXPECT_EQ(b, dHL);
        // This is the derivative of q (1.36603 - 0.47719 q + 0.11116 q²), the cubic that gives the
        // mixing.
        EXPECT_FLOAT_EQ(dq, 1.36603f - (0.95438f - 0.33348f * q) * q);
    }
}

TEST(VoigtBreadths, EquivalentVoigtOfPseudoVoigts) {
    struct Case {
        float eta, hg, hl;
    } cases[] = {{1.0f, -0.0047f, 0.9953f}, {0.0f, 1.0028f, 0.0017f}, {0.5f, 0.7375f, 0.4359f}};
    for (const auto& c : cases) {
        float HG, HL;
        // Called with a FWHM of 2 while the table is for a FWHM of 1, so the division below also
        // checks that the breadths scale with the width. For a pure Lorentzian the Gaussian
        // breadth comes out slightly negative, -0.0094 here, and is not clipped to 0.
        Voigt_Breadths_From_PV(2.0f, c.eta, HG, HL);
        EXPECT_NEAR(HG / 2.0f, c.hg, 2e-4f) << c.eta;
        EXPECT_NEAR(HL / 2.0f, c.hl, 2e-4f) << c.eta;
    }
}

TEST(AsymmetryFunctions, ValuesAndSlopes) {
    // The factor 4z² - 3 changes sign near |z| = 0.866, and the points lie on both sides of it. At
    // z = 0 both functions are 0 but their slopes are not.
    for (float z : {-1.7f, -0.4f, 0.0f, 0.3f, 1.1f, 2.5f}) {
        float Fa, Fb, dFa, dFb;
        Asymmetry_Functions(z, Fa, Fb);
        EXPECT_FLOAT_EQ(Fa, 2 * z * std::exp(-z * z));
        EXPECT_FLOAT_EQ(Fb, Fa * (4 * z * z - 3));
        Asymmetry_Slopes(z, dFa, dFb);
        const float h = 1e-3f;
        float a1, b1, a0, b0;
        Asymmetry_Functions(z + h, a1, b1);
        Asymmetry_Functions(z - h, a0, b0);
        EXPECT_NEAR(dFa, (a1 - a0) / (2 * h), 1e-3f) << z;
        EXPECT_NEAR(dFb, (b1 - b0) / (2 * h), 2e-3f) << z;
    }
}

TEST(SatellitePseudoVoigt, DerivativesAgreeWithCentralDifferences) {
    // With a FWHM of 1, t is simply delta squared. Each call builds a fresh state, so nothing
    // carries over between the two sides of a difference.
    auto v_of = [](float eta, float A, float w, float D, float delta) {
        Profile_State st;
        st.Fwhm = 1.0f;
        st.Shape_Value = eta;
        st.Weight_Low = A;
        st.Weight_High = w;
        st.Satellite_Shift = D;
        st.Delta = delta;
        return static_cast<double>(Profile_Function_Value(st, Npr_Satellite_PV, delta * delta, 0.0f));
    };
    for (float delta : {-1.3f, -0.2f, 0.4f, 1.6f}) {
        const float eta = 0.4f, A = 0.15f, w = 0.1f, D = 0.8f;
        Profile_State st;
        st.Fwhm = 1.0f;
        st.Shape_Value = eta;
        st.Weight_Low = A;
        st.Weight_High = w;
        st.Satellite_Shift = D;
        st.Delta = delta;
        const double h = 1e-3;
        const double fd[4] = {(v_of(eta + h, A, w, D, delta) - v_of(eta - h, A, w, D, delta)) / (2 * h),
                              (v_of(eta, A + h, w, D, delta) - v_of(eta, A - h, w, D, delta)) / (2 * h),
                              (v_of(eta, A, w + h, D, delta) - v_of(eta, A, w - h, D, delta)) / (2 * h),
                              (v_of(eta, A, w, D + h, delta) - v_of(eta, A, w, D - h, delta)) / (2 * h)};
        // Modes 1 to 4 follow the order of fd: mixing, low weight, high weight, satellite shift.
        // The state has not been through Profile_Function_Value, so the derivative must work from
        // the input fields alone.
        for (int mode = 1; mode <= 4; ++mode) {
            float d = -99.0f;
            Satellite_PV_Derivative(st, mode, d);
            EXPECT_NEAR(d, fd[mode - 1], 2e-3 * std::fabs(fd[mode - 1]) + 1e-4) << "mode " << mode << " " << delta;
        }
        // For a mode outside 1 to 4 the output keeps what the caller had in it.
        float untouched = 7.0f;
        Satellite_PV_Derivative(st, 5, untouched);
        EXPECT_EQ(untouched, 7.0f);
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(PeakShapes, GaussianTailsGoDownToTheSubnormalRange) {
    // 4 ln2 t = 88 and 95: exp below the smallest normal single, still nonzero.
    for (double x : {88.0, 95.0}) {
        // exp(-88) is about 6e-39 and exp(-95) about 5.5e-42, both below the smallest normal
        // single of 1.18e-38. The latter is still some 3900 steps of the smallest subnormal,
        // enough for the tolerance of 1e-3; flushing subnormals to zero would fail here.
        const float t = static_cast<float>(x / 2.7725887);
        // Formed from t after its rounding to single, so that this rounding does not count as an
        // error of the routine. At x = 95 it would be magnified by the exponential.
        const double g = std::exp(-2.7725887 * static_cast<double>(t));
        EXPECT_NEAR(PV_Normalised(0.0f, t) / (0.93943727 * g), 1.0, 1e-3) << x;
        // The slope constant is the height times 4 ln2: 0.93943727 x 2.7725887 = 2.6046731.
        EXPECT_NEAR(PV_Normalised_Slope(0.0f, t) / (2.6046731 * g), 1.0, 1e-3) << x;
        EXPECT_NEAR(PV_Unnormalised(0.0f, t) / g, 1.0, 1e-3) << x;
        Profile_State st;
        st.Fwhm = 1.0f;
        EXPECT_NEAR(Profile_Function_Value(st, Npr_Gaussian, t, 40.0f) / (0.93943727 * g), 1.0, 1e-3) << x;
        // A pure Gaussian pseudo-Voigt keeps its log slope 4 ln2 there.
        st.Shape_Value = 0.0f;
        EXPECT_GT(Profile_Function_Value(st, Npr_Pseudo_Voigt, t, 40.0f), 0.0f) << x;
        EXPECT_NEAR(st.Log_Slope, 2.7725887f, 5e-3f) << x;
    }
}

TEST(PeakShapes, PseudoVoigtsUnderflowedToZeroHaveAFiniteLogSlope) {
    // eta 0 and every Gaussian beyond the single range: the sum is 0 and S/v would be 0/0.
    Profile_State st;
    st.Fwhm = 0.1f;
    st.Shape_Value = 0.0f;
    st.Delta = 1.0f;  // t = 100
    st.Satellite_Shift = 0.1f;
    st.Weight_Low = 0.1f;
    st.Weight_High = 0.1f;
    for (int npr : {Npr_Pseudo_Voigt, Npr_Satellite_PV}) {
        EXPECT_EQ(Profile_Function_Value(st, npr, 100.0f, 40.0f), 0.0f) << npr;
        // A slope of 0 is the agreed answer when the value itself is 0. A NaN here would spread
        // into the derivative sums.
        EXPECT_EQ(st.Log_Slope, 0.0f) << npr;
    }
}

// An exponent below 0.6 is refused and kept for the run's stop, in whichever thread.
TEST(PeakShapesPearson, ARefusedExponentIsKeptForTheStop) {
    // The record lives outside the state and may hold an exponent refused by an earlier test, so
    // it is cleared before use. NaN stands for no refusal.
    Clear_Refused_Pearson_M();
    Profile_State st;
    st.Shape_Value = 1.0f;
    ASSERT_TRUE(Pearson_VII_Value(st));
    EXPECT_TRUE(std::isnan(Refused_Pearson_M()));
    EXPECT_NEAR(st.PVII.Norm, 0.63661975f, 2e-5f);  // m = 1: the Lorentzian, 2/pi
    EXPECT_NEAR(st.PVII.K, 4.0f, 1e-5f);
    st.Shape_Value = 0.55f;
    EXPECT_FALSE(Pearson_VII_Value(st));
    EXPECT_FLOAT_EQ(Refused_Pearson_M(), 0.55f);
    EXPECT_NEAR(st.PVII.K, 4.0f, 1e-5f);  // nothing changed
    Clear_Refused_Pearson_M();
    EXPECT_TRUE(std::isnan(Refused_Pearson_M()));
}

}  // namespace
}  // namespace korvane
