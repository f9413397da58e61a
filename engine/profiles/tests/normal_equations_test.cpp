/*
 * Checks how one observed point enters a least-squares fit: first the sums it adds to a vector and
 * to the upper triangle of a matrix, then the weight it gets under several schemes. Expected
 * values are closed forms written in the tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "profiles/point_intensity.h"

namespace korvane {
namespace {

TEST(NormalEquations, UpperTriangleAndVectorOfWeightedDerivatives) {
    const int n = 4;
    std::vector<float> vx(n, 1.0f), rjac(n * n, 0.5f);
    const std::vector<float> d = {1.0f, 0.0f, -2.0f, 3.0f};
    Accumulate_Normal_Equations(d, 2.0f, 0.25f, vx, rjac, n);
    for (int p = 0; p < n; ++p) {
        EXPECT_FLOAT_EQ(vx[p], 1.0f + 2.0f * 0.25f * d[p]) << p;
        for (int q = 0; q < n; ++q) {
            const float expect = q >= p ? 0.5f + d[p] * 0.25f * d[q] : 0.5f;  // lower part untouched
            EXPECT_FLOAT_EQ(rjac[p * n + q], expect) << p << "," << q;
        }
    }
}

TEST(NormalEquations, WeightingSchemes) {
    const std::array<float, 7> c{0, 0.1f, 0.5f, 0, 2.0f, 0, 0.25f};
    struct Case {
        int iwg;
        float var_in;
        float weight;
        float var_out;
    } cases[] = {
        {0, 4.0f, 0.25f, 4.0f},
        {7, 4.0f, 0.25f, 4.0f},                        // unknown schemes weigh by 1/var
        {1, 4.0f, 1.0f / (150.0f / 2.0f * 1.5f), 150.0f / 2.0f * 1.5f},  // |yc/iww| count_norm
        {2, 4.0f, 1.0f / (4.0f + 0.2f * 0.2f * (100.0f + 300.0f) * (100.0f + 300.0f) / 9.0f), 4.0f},
        {3, 4.0f, 0, 4.0f},
    };
    for (const auto& cs : cases) {
        // Point_Weight takes the variance by reference and may rewrite it, so each case works on
        // its own copy: scheme 1 turns 4 into 112.5.
        float var = cs.var_in;
        const float w = Point_Weight(cs.iwg, 100.0f, 150.0f, var, 2.0f, 1.5f, c);
        if (cs.iwg == 3) {
            // The blend is 25 + 112.5 = 137.5, so the denominator becomes 4 + 189.0625 + 68.75 + 2
            // = 263.8125.
            const float ym = 0.25f * 100.0f + 0.75f * 150.0f;
            EXPECT_FLOAT_EQ(w, 1.0f / (4.0f + 0.01f * ym * ym + 0.5f * ym + 2.0f));
        } else {
            EXPECT_FLOAT_EQ(w, cs.weight) << cs.iwg;
        }
        EXPECT_FLOAT_EQ(var, cs.var_out) << cs.iwg;
    }
}

}  // namespace
}  // namespace korvane
