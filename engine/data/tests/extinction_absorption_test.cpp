// Extinction factor, absorption coefficients and incident-curve values.
#include <gtest/gtest.h>

#include <cmath>

#include "data/extinction_absorption.h"
#include "state/pattern_records.h"

namespace korvane {
namespace {

// Compares extinction factors, absorption coefficients and incident-curve values with numbers
// worked by hand or by finite differences. Extinction_Factor hands its results back through its
// arguments, with the two derivative pointers optional. The other functions work on globals:
// Absorption_Coefficients_MuR fills the shared Absorption_Coefficients array, and the curve
// functions read Incident_Curves and Pattern_Records. A test therefore has to set that state
// before it reads a result.
TEST(ExtinctionFactor, NoExtinctionModelGivesOneAndZeroDerivatives) {
    float y = 0, ds = 5, dg = 5;
    Extinction_Factor(2.0f, {1.0f, 1.0f, 0.3f, 0.2f}, 0.7f, 0.4f, 3, y, &ds, &dg);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(ds, 0.0f);
    EXPECT_FLOAT_EQ(dg, 0.0f);
}

TEST(ExtinctionFactor, WithoutCoefficientsTheFactorIsOneOverRootOnePlusTwoX) {
    // Model 2: a = 1.5 s / R2 = 0.75, b = 1.5 g = 0.75, phi = 1/2, x = (R1 x0 / 1.5) a phi = 0.5.
    float y = 0;
    Extinction_Factor(2.0f, {1.0f, 1.0f, 0.0f, 0.0f}, 0.5f, 0.5f, 2, y);
    EXPECT_FLOAT_EQ(y, 1.0f / std::sqrt(2.0f));
}

TEST(ExtinctionFactor, DerivativesMatchDifferencesAndOnlyTheRequestedOneIsWritten) {
    const Extinction_Record r{1.3f, 0.9f, 0.25f, 0.15f};
    for (int model : {1, 2}) {
        // Float rounding of a y near 1 (about 1e-7) adds around 1e-4 to a quotient over 2h = 2e-3,
        // well inside the tolerance. A much smaller h would let rounding dominate.
        const float s = 0.6f, g = 0.8f, h = 1e-3f;
        float y = 0, ds = 0, dg = 0, yp = 0, ym = 0;
        Extinction_Factor(1.7f, r, s, g, model, y, &ds, &dg);
        Extinction_Factor(1.7f, r, s + h, g, model, yp);
        Extinction_Factor(1.7f, r, s - h, g, model, ym);
        EXPECT_NEAR(ds, (yp - ym) / (2 * h), 2e-3) << model;
        Extinction_Factor(1.7f, r, s, g + h, model, yp);
        Extinction_Factor(1.7f, r, s, g - h, model, ym);
        EXPECT_NEAR(dg, (yp - ym) / (2 * h), 2e-3) << model;
        float untouched = 42.0f;
        Extinction_Factor(1.7f, r, s, g, model, y, &ds, nullptr);
        Extinction_Factor(1.7f, r, s, g, model, y, nullptr, &untouched);
        EXPECT_NE(untouched, 42.0f);
    }
}

TEST(AbsorptionCoefficients, ValuesAtZeroMuR) {
    Absorption_Coefficients_MuR(0.0f);
    const std::array<float, 10> expected = {1.71133f, -0.0927f, 1.697653f, -0.04582f, -0.02489f,
                                            0.003045f, 0.01433902f, 0.351763f, 3.096631f, -0.00381535f};
    for (std::size_t k = 0; k < 10; ++k) EXPECT_NEAR(Absorption_Coefficients[k], expected[k], 2e-6) << k + 1;
}

TEST(AbsorptionCoefficients, GrowingMuRChangesTheQuadraticTerms) {
    Absorption_Coefficients_MuR(1.0f);
    // At muR = 1 each power of muR is 1, so the expected values are plain sums of constants, here
    // 1.67453.
    EXPECT_NEAR(Absorption_Coefficients[0], 1.71133f - 0.0368f, 1e-6);
    EXPECT_NEAR(Absorption_Coefficients[1], -0.0927f - 0.375f, 1e-6);
    EXPECT_NEAR(Absorption_Coefficients[5], 0.018167f + 0.003045f - 0.03305f, 1e-6);
}

TEST(IncidentCurve, TableSeriesAndScaledValues) {
    Incident_Curve& c = Incident_Curves[0];
    c = {};
    c.Mode = 1;
    c.Count = 3;
    c.X = {1, 2, 4};
    c.V = {10, 20, 60};
    float v = 0;
    Incident_Curve_Value(1, 3.0f, v);
    // 20 + (60 - 20) / (4 - 2) * (3 - 2) = 40.
    EXPECT_FLOAT_EQ(v, 40.0f);
    Incident_Curve_Value(1, 4.0f, v);
    EXPECT_FLOAT_EQ(v, 60.0f);  // the last abscissa holds the last value
    Incident_Curve_Value(1, 0.5f, v);
    EXPECT_FLOAT_EQ(v, 5.0f);  // below the table, the first interval's line
    Incident_Curve_Value(1, 2.0f, v);
    EXPECT_FLOAT_EQ(v, 20.0f);
    Pattern_Records[0].Global_Parameters[Global_Lambda - 1] = 2.0f;
    Scaled_Incident_Curve_Value(1, 2.0f, 1.5f, v);
    // The 15 is the table's value at 1.5, 10 + 0.5 * 10; the whole product is 240.
    EXPECT_FLOAT_EQ(v, 0.5f * 16 * 2 * 15);
    c.Mode = 0;
    c.Series = 1;
    Incident_Curve_Value(1, 2.0f, v);
    // With Mode 0 and Series 1 the same V values act as polynomial coefficients: 10 + 20x + 60x^2
    // = 290 at x = 2.
    EXPECT_FLOAT_EQ(v, 10 + 20 * 2 + 60 * 4);
    c.Series = 0;
    Scaled_Incident_Curve_Value(1, 1.0f, 2.0f, v);
    // With neither table nor series the scaled value falls back to 1.
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FLOAT_EQ(Two_Value(), 2.0f);
}

}  // namespace
}  // namespace korvane
