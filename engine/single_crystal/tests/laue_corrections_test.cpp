/*
 * Checks how Laue_Correction_Factors builds the correction of one observation from the Lorentz
 * factor, the incident spectrum, the detector efficiency and the extinction. The fixture writes
 * the observation into REFS and BETI, and a test selects the models and coefficients in the
 * pattern and phase records before the call. The results are Corr in CORR, relative derivatives in
 * DERIV and the separate factors in the lists of Laue_Observation_Factors. Expected values come
 * from independent cosine formulas, hand-worked numbers or central differences, and the last test
 * also calls the Chebyshev sums directly.
 */
#include "single_crystal/laue_corrections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "single_crystal/extinction_correction.h"
#include "single_crystal/laue_reflection_lists.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_warnings.h"

using namespace korvane;

namespace {

template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

// One observation in row 1 of pattern 1, phase 1: d = 2 A at lambda, detector angle 0.
struct LaueCorrections : ::testing::Test {
    // Also called from inside tests to restart between cases, so nothing of the previous case may
    // survive: the arrays are rebuilt and the records replaced.
    void SetUp() override {
        ASSERT_TRUE(fresh(REFS, 4, 4, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(fresh(CORR, 4, 4, 1));
        ASSERT_TRUE(fresh(IHKL, 4, 4, 1));
        ASSERT_TRUE(fresh(BETI, 4, 4, 1));
        ASSERT_TRUE(fresh(DERIV, 4, 12));
        Phase_Records[0] = Phase_Record{};
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        Phase_Pattern_Numbers[0][0].fill(0);
        Pattern_Records[0] = Pattern_Record{};
        Extinction_Warning = Extinction_Warning_Record{};
        Laue_Observation_Factors_Record& f = Laue_Observation_Factors;
        f = Laue_Observation_Factors_Record{};
        // Two entries, so that a test can pass observation number 1 or 2 and look at element 0 or
        // 1.
        f.Laue_Lambda.assign(2, 0.0f);
        f.Laue_Flux.assign(2, 1.0f);
        f.Laue_Abs.assign(2, 1.0f);
        f.Laue_Eff.assign(2, 1.0f);
        f.Laue_Ext.assign(2, 1.0f);
        f.Laue_HKL.assign(2, odx::Vec3i{});
        observe(2.0f, 1.0f, 0.0f);
    }
    // Fills the row with the Lorentz factor 4 (d/lambda)^2, sin(theta)/lambda = 1/(2d), the
    // wavelength and the detector angle. For d = 2 and lambda = 1 the first three are 16, 0.25 and
    // 1.
    static void observe(float d, float lambda, float angle) {
        REFS(0, 2, 0) = 4.0f * (d / lambda) * (d / lambda);
        REFS(0, 3, 0) = 0.5f / d;
        REFS(0, 4, 0) = lambda;
        BETI(0, 0) = angle;
    }
    static Pattern_Record& pattern() { return Pattern_Records[0]; }
    // Both j and Laue_First_Flux count from 1, hence the - 2. A code n puts the coefficient's
    // derivative in DERIV[n-1].
    static void flux(int j, float value, int code = 0) {
        pattern().Global_Parameters[static_cast<std::size_t>(Laue_First_Flux + j - 2)] = value;
        pattern().Global_Numbers[static_cast<std::size_t>(Laue_First_Flux + j - 2)] = code;
    }
    // Corr of the observation at lambda (d = 2 A, indices 1 0 0, F^2 = 100).
    static float corr_at(float lambda) {
        // The angle already set is passed back, so changing the wavelength leaves it alone; s
        // stays 0.25 because d does.
        observe(2.0f, lambda, BETI(0, 0));
        Laue_Correction_Factors(1, 1, 1, {1, 0, 0}, 0.25f, lambda, 100.0f, 1);
        return CORR(0, 0);
    }
};

// exp(-sum c_j (T_j(x) - T_j(x_norm))) on the band 1..3 A with Lambda_norm 2.5 A.
double chebyshev_flux(const double* c, int n, double lambda) {
    // Maps 1 A to -1 and 3 A to +1, so Lambda_norm lies at 0.5. With c = 0.7, -0.3, 0.2 at 1 A the
    // differences are -1.5, 1.5 and 0, the sum is -1.5 and the flux exp(1.5) = 4.48.
    auto x = [](double l) { return 2.0 * (l - 2.0) / 2.0; };
    double s = 0.0;
    for (int j = 1; j <= n; ++j)
        s += c[j - 1] * (std::cos(j * std::acos(x(lambda))) - std::cos(j * std::acos(x(2.5))));
    return std::exp(-s);
}

TEST_F(LaueCorrections, ChebyshevSpectrumIsOneAtTheNormalisationWavelength) {
    Pattern_Record& p = pattern();
    p.Inc_Spect = 1;
    p.Det_Eff = 2;  // Eff = 1
    p.Lambda_min = 1.0f, p.Lambda_max = 3.0f, p.Lambda_norm = 2.5f;
    flux(1, 0.7f, 1);
    flux(2, -0.3f, 2);
    flux(3, 0.2f, 3);
    // Dividing Corr by the Lorentz factor (2.56 here) leaves the flux, as the efficiency is 1.
    const float lp = 4.0f * (2.0f / 2.5f) * (2.0f / 2.5f);
    EXPECT_NEAR(corr_at(2.5f) / lp, 1.0f, 1e-6f);
    const double c[3] = {0.7, -0.3, 0.2};
    for (float lambda : {1.0f, 1.37f, 2.0f, 2.9f, 3.0f}) {
        const float lp_l = 4.0f * (2.0f / lambda) * (2.0f / lambda);
        EXPECT_NEAR(corr_at(lambda) / lp_l, chebyshev_flux(c, 3, lambda), 2e-6 * chebyshev_flux(c, 3, lambda))
            << lambda;
        EXPECT_NEAR(Laue_Observation_Factors.Laue_Flux[0], chebyshev_flux(c, 3, lambda), 2e-5) << lambda;
    }
    // Relative derivatives d ln Corr / dc_j against a central difference.
    const float lambda = 1.37f;
    // DERIV holds d ln Corr / dc, hence the logarithms below; for c_2 the value is -(T2(-0.63) -
    // T2(0.5)) = -0.294.
    corr_at(lambda);
    const float analytic = DERIV[1];
    const float e = 1.0e-3f;
    flux(2, -0.3f + e, 2);
    const float up = std::log(corr_at(lambda));
    flux(2, -0.3f - e, 2);
    const float down = std::log(corr_at(lambda));
    EXPECT_NEAR(analytic, (up - down) / (2 * e), 1e-3f);
    // Terms after the first vanishing coefficient are not summed.
    flux(2, 0.0f, 2);
    // c_3 is still 0.2 but follows the zero c_2, so the flux is that of c_1 alone: exp(0.7 x 1.13)
    // = 2.21.
    const double c1[1] = {0.7};
    EXPECT_NEAR(corr_at(lambda) / (4.0f * (2.0f / lambda) * (2.0f / lambda)), chebyshev_flux(c1, 1, lambda),
                2e-6);
}

TEST_F(LaueCorrections, HistogramSpectrumAtItsEndsAndOutside) {
    Pattern_Record& p = pattern();
    p.Inc_Spect = 3;
    p.Det_Eff = 2;
    p.Spectrum_Wavelength[0] = 1.0f, p.Spectrum_Wavelength[1] = 2.0f, p.Spectrum_Wavelength[2] = 3.0f;
    flux(1, 2.0f, 4);
    flux(2, 4.0f, 5);
    flux(3, 1.0f, 6);
    struct Case {
        float lambda, flux, d4, d5, d6;
    };
    // Linear between the points; derivatives (1 - t)/Flux and t/Flux of the bracketing
    // values; at the last point the end value alone carries 1/Flux.
    const Case cases[] = {
        {1.0f, 2.0f, 0.5f, 0.0f, 0.0f},  {1.25f, 2.5f, 0.75f / 2.5f, 0.25f / 2.5f, 0.0f},
        {2.0f, 4.0f, 0.0f, 0.25f, 0.0f}, {2.5f, 2.5f, 0.0f, 0.5f / 2.5f, 0.5f / 2.5f},
        {3.0f, 1.0f, 0.0f, 0.0f, 1.0f},  {0.99f, 1.0f, 0.0f, 0.0f, 0.0f},  // outside: Flux 1, no derivatives
        {3.01f, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The expected zeros include parameters the call may leave untouched, so values of the
        // previous case must not remain.
        DERIV.data.assign(DERIV.data.size(), 0.0f);
        testing::internal::CaptureStdout();
        const float lp = 4.0f * (2.0f / c.lambda) * (2.0f / c.lambda);
        EXPECT_NEAR(corr_at(c.lambda) / lp, c.flux, 1e-5f) << c.lambda;
        const std::string screen = testing::internal::GetCapturedStdout();
        // The message is due exactly when lambda is outside 1..3 A; both end points count as
        // inside, and the call still returns, with a flux of 1.
        EXPECT_EQ(screen.find("Error in Incident_Spectrum_Interpolate") != std::string::npos,
                  c.lambda < 1.0f || c.lambda > 3.0f)
            << c.lambda;
        EXPECT_NEAR(DERIV[3], c.d4, 1e-6f) << c.lambda;
        EXPECT_NEAR(DERIV[4], c.d5, 1e-6f) << c.lambda;
        EXPECT_NEAR(DERIV[5], c.d6, 1e-6f) << c.lambda;
    }
}

TEST_F(LaueCorrections, LorentzEfficiencyAndSpecialRows) {
    struct Case {
        const char* name;
        int inc, eff_model;
        float angle;
        odx::Vec3 h;
        bool pair, eff_moment;
        int ivk;
        float corr;   // expected, d = 2 A at 1 A: Lp = 16
        bool listed;  // the observation's factors are recorded
    };
    const float c60 = std::cos(1.0471976f);
    const Case cases[] = {
        {"extinction alone: no Lorentz factor", 0, 0, 1.0471976f, {1, 0, 0}, false, false, 0, 1.0f, false},
        {"1/cos of a zero angle", 3, 0, 0.0f, {1, 0, 0}, false, false, 0, 16.0f, true},
        {"1/cos with a spectrum model", 3, 0, 1.0471976f, {1, 0, 0}, false, false, 0, 16.0f / c60, true},
        {"no efficiency model", 3, 2, 1.0471976f, {1, 0, 0}, false, false, 0, 16.0f, true},
        {"+-k satellite with the effective moment", 3, 2, 0.0f, {1, 0, 0.5f}, true, true, 1, 32.0f, true},
        {"+-k satellite without it", 3, 2, 0.0f, {1, 0, 0.5f}, true, false, 1, 16.0f, true},
        {"all indices zero", 3, 0, 1.0471976f, {0, 0, 0}, false, false, 0, 16.0f, false},
    };
    for (const Case& c : cases) {
        // Without a new start, Laue_HKL recorded by an earlier case would make this one look
        // listed.
        SetUp();
        Pattern_Record& p = pattern();
        p.Inc_Spect = c.inc;
        p.Det_Eff = c.eff_model;
        if (c.inc == 3) {
            p.Spectrum_Wavelength[0] = 0.5f, p.Spectrum_Wavelength[1] = 1.5f, p.Spectrum_Wavelength[2] = 3.0f;
            // A flat spectrum of 1: Corr then shows the Lorentz, efficiency and satellite factors
            // alone.
            flux(1, 1.0f), flux(2, 1.0f), flux(3, 1.0f);
        }
        Phase_Record& ph = Phase_Records[0];
        ph.Minus_K_Flag = c.pair ? "Y" : "N";
        ph.EFF_MOMENT = c.eff_moment;
        ph.Nvk = 2;
        // A nonzero entry marks the row as a satellite; together with Minus_K_Flag Y and
        // EFF_MOMENT it doubles Corr from 16 to 32, and without EFF_MOMENT Corr stays at 16.
        IHKL(0, 0) = c.ivk;
        observe(2.0f, 1.0f, c.angle);
        Laue_Correction_Factors(1, 1, 1, c.h, 0.25f, 1.0f, 100.0f, 1);
        EXPECT_NEAR(CORR(0, 0), c.corr, 1e-4f * c.corr) << c.name;
        EXPECT_FLOAT_EQ(Laue_Observation_Factors.Laue_Flux[0], 1.0f) << c.name;
        const bool listed = Laue_Observation_Factors.Laue_HKL[0] != odx::Vec3i{};
        EXPECT_EQ(listed, c.listed) << c.name;
    }
}

TEST_F(LaueCorrections, ChebyshevEfficiencyDividedByTheAngleCosine) {
    Pattern_Record& p = pattern();
    // The efficiency model alone is enough to bring in the Lorentz factor; with both models at 0
    // Corr would be the extinction alone.
    p.Inc_Spect = 0;
    p.Det_Eff = 1;
    p.Lambda_min = 1.0f, p.Lambda_max = 3.0f, p.Lambda_norm = 2.5f;
    // e_1 = 0.2 (parameter 1), e_12 = -0.05 (parameter 2).
    p.Global_Parameters[0] = 0.2f, p.Global_Numbers[0] = 1;
    // e_2 to e_11 are zero and e_12 still counts, unlike the spectrum, whose sum ends at the first
    // zero coefficient.
    p.Global_Parameters[11] = -0.05f, p.Global_Numbers[11] = 2;
    auto d = [](int j, double lambda) {
        const double x = lambda - 2.0, xn = 0.5;
        return std::cos(j * std::acos(x)) - std::cos(j * std::acos(xn));
    };
    const float lambda = 1.6f, angle = 0.4f;
    BETI(0, 0) = angle;
    const double c = std::cos(0.4);
    // Here D_1 = -0.9 and D_12 = -0.776, so Eff = 1 - 0.1412 / 0.921 = 0.847.
    const double eff = 1.0 + (0.2 * d(1, lambda) - 0.05 * d(12, lambda)) / c;
    EXPECT_NEAR(corr_at(lambda) / (4.0f * (2.0f / lambda) * (2.0f / lambda)), eff, 2e-6);
    EXPECT_NEAR(Laue_Observation_Factors.Laue_Eff[0], eff, 2e-6);
    EXPECT_NEAR(DERIV[0], d(1, lambda) / c / eff, 2e-6);
    EXPECT_NEAR(DERIV[1], d(12, lambda) / c / eff, 2e-6);
    // At the normalisation wavelength every difference vanishes: Eff = 1.
    EXPECT_NEAR(corr_at(2.5f) / (4.0f * 0.8f * 0.8f), 1.0f, 1e-6f);
}

TEST_F(LaueCorrections, ShelxExtinctionWithItsRelativeDerivative) {
    Phase_Records[0].Ext_Model = 1;
    pattern().Inc_Spect = 0;  // extinction alone: Corr = y
    auto& ext1 = Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(Slot_Ext1 - 1)];
    Phase_Pattern_Numbers[0][0][Slot_Ext1 - 1] = 2;
    ext1 = 0.05f;
    const float lambda = 1.2f, s = 0.25f, f2 = 400.0f;
    // s lambda = 0.3 gives x = 1.208 and y = 0.971.
    const float x = 0.001f * lambda * lambda * lambda * f2 / std::sin(2.0f * std::asin(s * lambda));
    observe(2.0f, lambda, 0.0f);
    Laue_Correction_Factors(1, 1, 1, {1, 0, 0}, s, lambda, f2, 2);
    EXPECT_NEAR(CORR(0, 0), 1.0f / std::sqrt(1.0f + 0.05f * x), 1e-6f);
    EXPECT_NEAR(Laue_Observation_Factors.Laue_Ext[1], CORR(0, 0), 1e-7f);
    // This is d ln y / dExt1, about -0.569, with no F^2 in it. DERIV from Extinction_Correction is
    // scaled differently: multiplied by y it gives d(y F^2)/dExt1.
    EXPECT_NEAR(DERIV[1], -0.5f * x / (1.0f + 0.05f * x), 1e-6f);
    // A negative parameter is reset in its slot.
    ext1 = -1.0f;
    Laue_Correction_Factors(1, 1, 1, {1, 0, 0}, s, lambda, f2, 2);
    EXPECT_FLOAT_EQ(ext1, 1.0e-5f);
}

TEST_F(LaueCorrections, AnisotropicExtinctionBeyondTheSphereStopsAtTheLorentzFactor) {
    Phase_Records[0].Ext_Model = 4;
    pattern().Inc_Spect = 3;
    // The last point at 5 A keeps 4.4 A inside the histogram, so a flux of 1 cannot come from the
    // out-of-range branch.
    pattern().Spectrum_Wavelength[0] = 0.5f, pattern().Spectrum_Wavelength[1] = 1.5f,
    pattern().Spectrum_Wavelength[2] = 5.0f;
    flux(1, 3.0f), flux(2, 3.0f), flux(3, 3.0f);
    // sin(theta) = s lambda = 0.25 x 4.4 > 1.
    observe(2.0f, 4.4f, 0.0f);
    Laue_Correction_Factors(1, 1, 1, {1, 0, 0}, 0.25f, 4.4f, 100.0f, 1);
    // Lp alone is 0.826; applying the flux of 3 would give 2.48.
    EXPECT_NEAR(CORR(0, 0), 4.0f * (2.0f / 4.4f) * (2.0f / 4.4f), 1e-6f);
    EXPECT_FLOAT_EQ(Laue_Observation_Factors.Laue_Flux[0], 1.0f);
    ASSERT_TRUE(Extinction_Warning.Set);
    EXPECT_EQ(Extinction_Warning.Line.size(), 120u);
    EXPECT_EQ(Extinction_Warning.Line.rfind(
                  " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", 0),
              0u);
}

// Beyond [-1, 1] the polynomials go on by their recurrence (T1 = x, T2 = 2x^2 - 1,
// T3 = 4x^3 - 3x): finite values, where cos(j acos x) would give NaN.
TEST_F(LaueCorrections, ChebyshevTermsOutsideTheBandStayFinite) {
    Pattern_Record& p = pattern();
    p.Inc_Spect = 1;
    p.Det_Eff = 2;  // Eff = 1
    // Band 1..3 A, normalisation at 4 A: x_norm = 2, T1 = 2, T2 = 7.
    p.Lambda_min = 1.0f, p.Lambda_max = 3.0f, p.Lambda_norm = 4.0f;
    flux(1, 0.1f, 1);
    flux(2, 0.05f, 2);
    DERIV.data.assign(DERIV.data.size(), 0.0f);
    // At 2 A (x = 0): D1 = 0 - 2, D2 = -1 - 7; Flux = exp(0.2 + 0.4).
    const float lp = 4.0f * (2.0f / 2.0f) * (2.0f / 2.0f);
    EXPECT_NEAR(corr_at(2.0f) / lp, std::exp(0.6f), 1e-5f);
    // The flux is exp(-sum), so its relative derivatives are -D_j: 2 and 8.
    EXPECT_NEAR(DERIV[0], 2.0f, 1e-6f);
    EXPECT_NEAR(DERIV[1], 8.0f, 1e-6f);
    // The stand-alone sums at 5 A (x = 3) against Lambda_norm 2 A (x = 0).
    p.Lambda_norm = 2.0f;
    const float c[3] = {1.0f, 1.0f, 1.0f};
    float d[3] = {};
    float sum = 0.0f;
    Chebyshev_Difference_Sum(1, 5.0f, 3, c, 1, sum, d, 1);
    // T1 to T3 are 3, 17 and 99 at x = 3 and 0, -1 and 0 at x = 0. These are plain differences,
    // without the sign change of the flux derivatives.
    EXPECT_NEAR(d[0], 3.0f, 1e-5f);
    EXPECT_NEAR(d[1], 18.0f, 1e-4f);
    EXPECT_NEAR(d[2], 99.0f, 1e-3f);
    EXPECT_NEAR(sum, 120.0f, 1e-3f);
    float f = 0.0f;
    Incident_Spectrum_Chebyshev(1, 5.0f, 1, c, 1, f);
    EXPECT_NEAR(f, std::exp(-3.0f), 1e-6f);
}

}  // namespace
