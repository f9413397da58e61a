/*
 * Checks strain broadening, size broadening and the hkl-dependent peak shift against sums worked
 * by hand from small integer indices. The tests fix Q and a coefficient array, then compare the
 * returned value, and often the derivative array, with a prefactor times an index polynomial. They
 * share only the constant pattern cw, so their order does not matter.
 */
#include "profiles/microstructure_models.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace korvane {
namespace {

const Micro_Pattern cw{0, 1.5406f, 0.0f, 0.0f};

TEST(StrainQuartic, HandValuesByLaueClass) {
    const std::array<float, 3> H{1, 2, 3};
    const float Q = 14.0f / 16.0f;  // cubic a = 4
    const float p = 1.8203743e-4f / (Q * Q);
    std::array<float, 15> c{};
    // Unequal coefficients expose swapped terms: model 13 gives 1*98 + 2*49 = 196, while the
    // reverse pairing would give 245.
    for (int i = 0; i < 15; ++i) c[i] = 1.0f + i;
    struct Case {
        int model;
        float sum;  // sum c_n M_n by hand
    } cases[] = {
        {13, 1 * 98 + 2 * 49},                              // h4+k4+l4, h2k2+h2l2+k2l2
        {3, 1 * 1 + 2 * 16 + 3 * 81 + 4 * 4 + 5 * 9 + 6 * 36},  // mmm
        {4, 1 * 17 + 2 * 81 + 3 * 4 + 4 * 45},              // 4/m
        {8, 1 * 49 + 2 * 81 + 3 * 63},                      // M = 1+2+4 = 7
        {6, 1 * 49 + 2 * 81 + 3 * 63 + 4 * (6 - 12 + 3 / 1.5f)},
        {0, 0},                                             // unknown model
    };
    for (const auto& cs : cases) {
        Micro_Deriv d;
        const float S = Strain_Quartic(cw, cs.model, H, Q, c.data(), &d);
        EXPECT_NEAR(S, p * cs.sum, 1e-6f * std::fabs(p * cs.sum) + 1e-9f) << cs.model;
        float back = 0.0f;
        for (int i = 0; i < 15; ++i) back += c[i] * d[i];
        EXPECT_NEAR(back, S, 1e-6f * std::fabs(S) + 1e-9f) << cs.model;  // S is linear in c
        // The array has 21 entries but the quartic fills at most 15; d has no initialiser here, so
        // the call itself must zero the tail.
        for (int i = 15; i < 21; ++i) EXPECT_EQ(d[i], 0.0f);
    }
    // Time of flight: prefactor 2.5e-9 Dtt1^2; other units give nothing.
    const Micro_Pattern tof{1, 0, 5000.0f, 0};
    // The prefactor is 0.0625 / 0.765625, which turns the sum 196 into 16. A null derivative
    // pointer is accepted.
    EXPECT_NEAR(Strain_Quartic(tof, 13, H, Q, c.data(), nullptr), 2.5e-9f * 25e6f / (Q * Q) * 196, 1e-5f);
    EXPECT_EQ(Strain_Quartic({3, 0, 0, 0}, 13, H, Q, c.data(), nullptr), 0.0f);
}

TEST(SizeBroadening, QuadraticFormAndIndexConditions) {
    const float Q = 0.5f;
    std::array<float, 9> s{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0, 0, 0};
    const float f = 0.036475625f * 1.5406f;
    Micro_Deriv d;
    // (1, 2, 3): 0.1 + 0.8 + 2.7 + 0.4*12 + 0.5*6 + 0.6*4 = 13.8
    EXPECT_NEAR(Size_Broadening_Simple(cw, 0, true, {1, 2, 3}, Q, false, s.data(), &d), f / Q * 13.8f, 1e-6f);
    EXPECT_NEAR(d[3], f / Q * 12.0f, 1e-6f);
    // Model 30 selects the quadratic form by itself; model 0 needs the flag before it, and without
    // it yields zero.
    EXPECT_NEAR(Size_Broadening_Simple(cw, 30, false, {1, 2, 3}, Q, false, s.data(), nullptr), f / Q * 13.8f, 1e-6f);
    EXPECT_EQ(Size_Broadening_Simple(cw, 0, false, {1, 2, 3}, Q, false, s.data(), nullptr), 0.0f);
    struct Case {
        int model;
        std::array<float, 3> H;
        bool vec;
        bool broadened;
    } cases[] = {
        {2, {0, 0, 2}, false, true},  {2, {1, 0, 2}, false, false}, {4, {3, 0, 0}, false, true},
        {8, {1, 0, 0}, true, true},   {8, {1, 0, 0}, false, false}, {9, {1, 3, 2}, false, true},
        {9, {1, 2, 2}, false, false}, {10, {1, 0, 3}, false, true}, {10, {1, 0, 2}, false, false},
        {11, {2, 2, 1}, false, false}, {12, {-3, 0, 0}, false, true}, {13, {2, 1, 0}, false, true},
        {14, {2, 1, 1}, false, true}, {14, {2, 1, 2}, false, false}, {-14, {2, 2, 2}, false, false},
        {-14, {1, 1, 1}, false, false}, {-14, {1, 2, 1}, false, true}, {25, {1, 2, 3}, false, true},
    };
    for (const auto& c : cases) {
        const float y = Size_Broadening_Simple(cw, c.model, false, c.H, Q, c.vec, s.data(), &d);
        // The index-condition models return s[0] * f with no division by Q, unlike the quadratic
        // form above.
        EXPECT_EQ(y, c.broadened ? 0.1f * f : 0.0f) << c.model << " " << c.H[0] << c.H[1] << c.H[2];
        // d is carried over between cases, so a reflection that fails its condition must overwrite
        // the f left by an earlier one with 0.
        EXPECT_EQ(d[0], c.broadened ? f : 0.0f) << c.model;
    }
}

TEST(HklShift, GeneralisedTermsAtTheirSlots) {
    const float Q = 0.5f, t = 0.4f;
    const float g = 2.0f * t / Q * 0.01f;
    std::array<float, 21> c{};
    for (int i = 0; i < 21; ++i) c[i] = 0.01f * (i + 1);
    Micro_Deriv d;
    // Cubic (113): D2_200 (h2+k2+l2+hk+hl+kl) at slot 64, D4_400 and D4_220 at 70, 71.
    const float s113 = Hkl_Shift_Generalised(cw, 113, {1, 2, 3}, t, Q, c.data(), &d);
    // Entry r of c and d stands for slot 64 + r, so slots 70 and 71 are c[6] = 0.07 and c[7] =
    // 0.08. With g = 0.016 the shift is about 0.1765.
    EXPECT_NEAR(s113, g * (0.01f * 25 + 0.07f * 98 + 0.08f * 49), 1e-6f);
    EXPECT_NEAR(d[0], g * 25, 1e-6f);
    EXPECT_NEAR(d[6], g * 98, 1e-5f);
    EXPECT_NEAR(d[7], g * 49, 1e-5f);
    for (int r : {1, 2, 3, 4, 5, 8, 20}) EXPECT_EQ(d[r], 0.0f) << r;
    // Tetragonal (104): h2+k2, l2; h4+k4, l4, h2k2, (h2+k2)l2.
    Hkl_Shift_Generalised(cw, 104, {1, 2, 3}, t, Q, c.data(), &d);
    // Quadratic terms start at entry 0 and quartic ones at entry 6; the unlisted entries are zero,
    // so stale values from model 113 would fail.
    const float expect104[21] = {5, 9, 0, 0, 0, 0, 17, 81, 4, 45};
    for (int r = 0; r < 21; ++r) EXPECT_NEAR(d[r], g * expect104[r], 1e-5f) << r;
    EXPECT_EQ(Hkl_Shift_Generalised(cw, 0, {1, 2, 3}, t, Q, c.data(), &d), 0.0f);
    EXPECT_EQ(Hkl_Shift_Generalised(cw, 115, {1, 2, 3}, t, Q, c.data(), &d), 0.0f);
}

}  // namespace
}  // namespace korvane
