/*
 * Checks Extinction_Correction on one row of one phase and pattern against closed formulas,
 * central differences and fixed special values. A test puts F squared in FF, the extinction
 * parameters in their slots and a model number in the phase record; the call leaves y in CORR,
 * derivatives in DERIV and, for an impossible angle, a line in Extinction_Warning. All of this is
 * global state, so the fixture rebuilds it before a test, and results must be read before the next
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/integrated_intensity_file.h"
#include "single_crystal/extinction_correction.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_warnings.h"

using namespace korvane;

namespace {

// Drops what an earlier test left allocated; arrays of lower rank leave the last extents at -1.
template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

struct Extinction : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(fresh(REFS, 4, 10, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(fresh(FF, 4, 10, 1));
        ASSERT_TRUE(fresh(CORR, 4, 10, 1));
        ASSERT_TRUE(fresh(IHKL, 4, 10, 1));
        ASSERT_TRUE(fresh(DERIV, 4, 10));
        Phase_Records[0] = Phase_Record{};
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        Phase_Pattern_Numbers[0][0].fill(0);
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        Extinction_Warning = Extinction_Warning_Record{};
    }
    // Slot numbers count from 1 and so does k: ext(1) is element Slot_Ext1 - 1. The reference
    // reaches the live parameter, so a reset done by the call can be read back through it.
    float& ext(int k) { return Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(Slot_Ext1 - 2 + k)]; }
    // y F^2 of row 1 at the current parameters.
    float corrected(const odx::Vec3& h, float s2, float lambda) {
        Extinction_Correction(1, 1, 1, h, s2, lambda);
        return CORR(0, 0) * FF(0, 0);
    }
};

constexpr float lambda = 0.71073f;

TEST_F(Extinction, ShelxIsotropicFollowsItsFormulaWithTheDerivativeOfYF2) {
    Phase_Records[0].Ext_Model = 1;
    FF(0, 0) = 4.0e4f;
    ext(1) = 0.02f;
    Phase_Pattern_Numbers[0][0][Slot_Ext1 - 1] = 3;
    const odx::Vec3 h{1, 0, 2};
    const float s2 = 0.01f;
    const float sint = std::sqrt(s2) * lambda;
    // With sin theta = 0.0711, x is about 101.3 and y = 1 / sqrt(1 + 0.02 x) about 0.575, far
    // enough from 1 to test the formula.
    const float x = 0.001f * lambda * lambda * lambda * 4.0e4f / std::sin(2.0f * std::asin(sint));
    EXPECT_NEAR(corrected(h, s2, lambda) / 4.0e4f, 1.0f / std::sqrt(1.0f + 0.02f * x), 1e-6f);
    // DERIV times y is d(y F^2)/dExt1 (the caller multiplies by y).
    const float analytic = DERIV[2] * CORR(0, 0);
    // The analytic value is already formed here, because the shifted calls below overwrite CORR.
    const float e = 1.0e-3f;
    ext(1) = 0.02f + e;
    const float up = corrected(h, s2, lambda);
    ext(1) = 0.02f - e;
    const float down = corrected(h, s2, lambda);
    EXPECT_NEAR(analytic, (up - down) / (2 * e), 2e-3f * std::fabs(analytic));
}

TEST_F(Extinction, NegativeIsotropicParameterIsResetInItsSlot) {
    Phase_Records[0].Ext_Model = 1;
    FF(0, 0) = 100.0f;
    ext(1) = -0.3f;
    corrected({1, 1, 1}, 0.05f, lambda);
    // The reset value is small but not zero: x is about 0.11 here, so y stays some 6e-7 below 1,
    // which a float still resolves.
    EXPECT_FLOAT_EQ(ext(1), 1.0e-5f);
    EXPECT_LT(CORR(0, 0), 1.0f);
}

TEST_F(Extinction, SpecialCasesBeforeAnyModel) {
    struct Case {
        const char* name;
        odx::Vec3 h;
        int ipow;
        float expected;
    };
    const Case cases[] = {
        {"000 reflection", {0, 0, 0}, 0, 1.0f},
        {"powder cluster: ready-made correction", {1, 2, 3}, 2, 0.625f},
        {"time-of-flight cluster", {1, 2, 3}, -2, 0.625f},
    };
    for (const Case& c : cases) {
        Phase_Records[0].Ext_Model = 1;
        // The model itself would give y of about 0.12 with these values, so 1.0 and 0.625 show
        // that the special branches were taken.
        ext(1) = 0.5f;
        FF(0, 0) = 1.0e5f;
        REFS(0, 0, 0) = 0.625f;
        Intensity_Summaries[0][0].Ipow = c.ipow;
        Extinction_Correction(1, 1, 1, c.h, 0.04f, lambda);
        EXPECT_FLOAT_EQ(CORR(0, 0), c.expected) << c.name;
    }
}

TEST_F(Extinction, ImpossibleAngleFixesTheCorrectionAndLeavesTheWarningLine) {
    for (int model : {1, 4}) {
        // Cleared per model, so that model 4 cannot pass on the warning left by model 1.
        Extinction_Warning = Extinction_Warning_Record{};
        Phase_Records[0].Ext_Model = model;
        ext(1) = 0.1f;
        FF(0, 0) = 10.0f;
        Extinction_Correction(1, 1, 1, {9, 0, 0}, 4.0f, lambda);  // sin theta = 1.42
        EXPECT_FLOAT_EQ(CORR(0, 0), 1.0f);
        ASSERT_TRUE(Extinction_Warning.Set);
        EXPECT_EQ(Extinction_Warning.Line.size(), 120u);
        EXPECT_EQ(Extinction_Warning.Line.substr(0, 119),
                  " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     9.00    0.00    0.00  Check cell "
                  "parameters !!!");
    }
}

TEST_F(Extinction, AnisotropicUsesTheSmallConstantForXraysAndNeutrons) {
    Phase_Records[0].Ext_Model = 4;
    FF(0, 0) = 1.0e4f;
    for (int k = 1; k <= 6; ++k) ext(k) = 0.1f * static_cast<float>(k);
    const odx::Vec3 h{1, 2, 3};
    const float s2 = 0.08f;
    const float sin2t = std::sin(2.0f * std::asin(std::sqrt(s2) * lambda));
    // Quadratic form of h = 1 2 3 with the squares first, then hk, hl and kl: q = 9.5.
    const float q = 0.1f * 1 + 0.2f * 4 + 0.3f * 9 + 0.4f * 2 + 0.5f * 3 + 0.6f * 6;
    for (int jtyp : {0, 1}) {
        Phase_Records[0].Pattern[0].Jtyp = jtyp;
        const float c0 = jtyp == 0 ? 1.0e-6f : 1.0e-3f;
        // 4 s2 is 1/d^2. x q is about 0.27 with the constant 1e-6 and 271 with 1e-3, so y is 0.89
        // or 0.061 and a swapped constant fails clearly.
        const float x = c0 * lambda * lambda * lambda * 1.0e4f / sin2t / (4.0f * s2);
        EXPECT_NEAR(corrected(h, s2, lambda) / 1.0e4f, 1.0f / std::sqrt(1.0f + x * q), 1e-5f) << jtyp;
    }
}

TEST_F(Extinction, BeckerCoppensDerivativesMatchFiniteDifferences) {
    for (int model : {2, 3}) {
        Phase_Records[0].Ext_Model = model;
        FF(0, 0) = 2.0e3f;
        REFS(0, 0, 0) = 0.05f;  // mean path
        REFS(0, 1, 0) = 0.3f;
        REFS(0, 2, 0) = 0.1f;
        Phase_Pattern_Numbers[0][0][Slot_Ext1 - 1] = 1;
        Phase_Pattern_Numbers[0][0][Slot_Ext1] = 2;
        const odx::Vec3 h{2, 1, 0};
        const float s2 = 0.03f;
        for (int k = 1; k <= 2; ++k) {
            // Both parameters are set again because the previous pass left its own one shifted by
            // -e.
            ext(1) = 0.4f;
            ext(2) = 0.7f;
            corrected(h, s2, lambda);
            const float analytic = DERIV[static_cast<std::size_t>(k - 1)] * CORR(0, 0);
            const float e = 1.0e-3f;
            ext(k) += e;
            const float up = corrected(h, s2, lambda);
            ext(k) -= 2 * e;
            const float down = corrected(h, s2, lambda);
            EXPECT_NEAR(analytic, (up - down) / (2 * e), 5e-3f * std::fabs(analytic) + 1e-3f) << model << " Ext" << k;
        }
    }
}

}  // namespace
