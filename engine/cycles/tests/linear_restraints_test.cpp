/*
 * Checks what Apply_Linear_Restraints adds to the normal equations, kept in the globals RJAC and
 * VX, for four refined parameters. A test enters restraints into Run_Flags, makes the call with a
 * chi2, then reads the equations, the calculated values and the weighted sum from globals. The
 * parameters stay at p_n = n, so each expected number can be worked out by hand.
 */
#include "cycles/linear_restraints.h"

#include <gtest/gtest.h>

#include <vector>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

// Takes 1-based parameter numbers: rj(1, 3) is RJAC(0, 2), the element that couples p1 and p3.
float rj(int i, int j) { return RJAC(i - 1, j - 1); }

class LinearRestraints : public ::testing::Test {
protected:
    void SetUp() override {
        testing::make_refinement_arrays(5);
        Reset_Run_Flags();
        NREFPAR = 4;
        for (int n = 1; n <= 4; ++n) VALX[n] = static_cast<float>(n);  // p_n = n
        VALX[0] = 100.0f;                                             // entry of "no parameter"
    }
    // Both k and the parameter numbers in terms are 1-based, and each pair is coefficient first.
    // NLI only grows, to the highest k entered.
    void restraint(int k, std::vector<std::pair<float, int>> terms, float value, float sigma) {
        Linear_Restraint& r = Run_Flags.Linear_Restraints[k - 1];
        r.N_Terms = static_cast<int>(terms.size());
        for (std::size_t j = 0; j < terms.size(); ++j) {
            r.Coefficient[j] = terms[j].first;
            r.Parameter[j] = terms[j].second;
        }
        r.Value = value;
        r.Sigma = sigma;
        if (Run_Flags.NLI < k) Run_Flags.NLI = k;
    }
};

TEST_F(LinearRestraints, NoneLeavesTheEquationsAndClearsTheSum) {
    // A nonzero start shows that the sum is written even when there is no restraint.
    Linear_Restraint_Sum = 7.0f;
    Apply_Linear_Restraints(2.0f);
    EXPECT_EQ(Linear_Restraint_Sum, 0.0f);
    for (float v : RJAC.data) EXPECT_EQ(v, 0.0f);
    for (float v : VX.data) EXPECT_EQ(v, 0.0f);
}

// p1 + 2 p3 = 8 (sigma 0.5) with chi2 2: w = 8, calc = 7, r = 1.
TEST_F(LinearRestraints, OneRestraintIsOneWeightedObservation) {
    restraint(1, {{1.0f, 1}, {2.0f, 3}}, 8.0f, 0.5f);
    Apply_Linear_Restraints(2.0f);
    EXPECT_FLOAT_EQ(Linear_Restraint_Calculated[0], 7.0f);
    // With w = chi2 / sigma^2 = 2 / 0.25, VX gets a w r and RJAC gets a b w: for p3, 2 * 8 * 1 =
    // 16 and 2 * 2 * 8 = 32.
    EXPECT_FLOAT_EQ(VX[0], 8.0f);
    EXPECT_FLOAT_EQ(VX[2], 16.0f);
    EXPECT_FLOAT_EQ(rj(1, 1), 8.0f);
    EXPECT_FLOAT_EQ(rj(1, 3), 16.0f);
    EXPECT_FLOAT_EQ(rj(3, 1), 0.0f);  // only the upper triangle
    EXPECT_FLOAT_EQ(rj(3, 3), 32.0f);
    EXPECT_FLOAT_EQ(Linear_Restraint_Sum, 8.0f);
    // Doubling chi2 doubles every contribution.
    std::fill(RJAC.data.begin(), RJAC.data.end(), 0.0f);
    std::fill(VX.data.begin(), VX.data.end(), 0.0f);
    Apply_Linear_Restraints(4.0f);
    EXPECT_FLOAT_EQ(VX[2], 32.0f);
    EXPECT_FLOAT_EQ(rj(1, 3), 32.0f);
    EXPECT_FLOAT_EQ(Linear_Restraint_Sum, 16.0f);
}

TEST_F(LinearRestraints, TermsOnOneParameterAccumulate) {
    // a = 1, b = 3 on p2, w = 1, calc = 8, r = -2.
    restraint(1, {{1.0f, 2}, {3.0f, 2}}, 6.0f, 1.0f);
    Apply_Linear_Restraints(1.0f);
    // Both cross products count: 1 + 3 + 3 + 9 = 16. Squares alone would give 10.
    EXPECT_FLOAT_EQ(rj(2, 2), 16.0f);  // w (a + b)^2
    EXPECT_FLOAT_EQ(VX[1], -8.0f);     // (a + b) w r
}

TEST_F(LinearRestraints, UnrefinedTermsCountOnlyInTheCalculatedValue) {
    // Parameter 0 reads VALX(0); 9 is beyond NREFPAR (VALX(9) does not exist here).
    restraint(1, {{1.0f, 0}, {2.0f, 9}}, 100.0f, 1.0f);
    restraint(2, {{1.0f, 4}, {-1.0f, 3}}, 1.0f, 1.0f);  // already satisfied
    Apply_Linear_Restraints(1.0f);
    // Parameter 0 gives 1 * 100 and parameter 9 gives nothing, so the residual is 0.
    EXPECT_FLOAT_EQ(Linear_Restraint_Calculated[0], 100.0f);
    EXPECT_FLOAT_EQ(Linear_Restraint_Calculated[1], 1.0f);
    EXPECT_FLOAT_EQ(Linear_Restraint_Sum, 0.0f);
    for (float v : VX.data) EXPECT_EQ(v, 0.0f);
    // A satisfied restraint leaves VX alone but still enters the matrix, here with 1 * -1.
    EXPECT_FLOAT_EQ(rj(3, 4), -1.0f);
    EXPECT_FLOAT_EQ(rj(4, 3), 0.0f);
    EXPECT_FLOAT_EQ(rj(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(rj(4, 4), 1.0f);
}

TEST_F(LinearRestraints, NonPositiveSigmaAddsNothing) {
    restraint(1, {{1.0f, 1}}, 5.0f, 0.0f);
    Apply_Linear_Restraints(1.0f);
    // The calculated value is set even though the residual of 4 gets no weight.
    EXPECT_FLOAT_EQ(Linear_Restraint_Calculated[0], 1.0f);
    EXPECT_FLOAT_EQ(Linear_Restraint_Sum, 0.0f);
    EXPECT_FLOAT_EQ(rj(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(VX[0], 0.0f);
}

}  // namespace
}  // namespace korvane
