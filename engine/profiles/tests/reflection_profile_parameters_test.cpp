#include "profiles/reflection_profile_parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"

namespace korvane {
namespace {

struct One_Reflection {
    std::array<float, 97> par{};
    std::array<int, 97> num{};
    Reflection_Setup_Inputs in;
    One_Reflection(int npr) {
        for (int k = 0; k < 3; ++k) par[slot::Cell_A - 1 + k] = 3.0f / 16.0f / 3.0f;  // cubic a = 4
        par[slot::Scale - 1] = 1.0f;
        in.Npr = npr;
        in.Par = par.data();
        in.Par_Num = num.data();
        in.Lambda1 = 1.5406f;
        in.Lambda2 = 1.5444f;
    }
    Reflection_Profile run(int wavelength = 1, float GGI = 0, float CCI = 0, int* negG = nullptr,
                           int* negL = nullptr) {
        Reflection_Profile r;
        int g = 0, l = 0;
        Calc_Reflection_Profiles(in, {1, 1, 1}, wavelength, 0, 0, 0, GGI, CCI, 1, 1, 0, {}, r, g, l);
        if (negG) *negG = g;
        if (negL) *negL = l;
        return r;
    }
};

// (111) of a cubic cell with a = 4 A at 1.5406 A: d = 2.309401, 2theta = 38.968738,
// tan(theta) = 0.3538116. With U, V, W = 0.04, -0.02, 0.03: HG = 0.1671259; with X, Y
// = 0.05, 0.02: HL = X tan + Y/cos = 0.0389055.
TEST(ReflectionProfile, BraggAngleAndCagliotiWidth) {
    One_Reflection s(Npr_Pseudo_Voigt);
    s.par[slot::U - 1] = 0.04f;
    s.par[slot::V - 1] = -0.02f;
    s.par[slot::W - 1] = 0.03f;
    const auto r = s.run();
    ASSERT_TRUE(r.Valid);
    EXPECT_NEAR(r.D_Spacing, 2.309401f, 2e-6f);
    EXPECT_NEAR(r.Two_Theta, 38.968738f, 2e-4f);
    EXPECT_NEAR(r.Tan_Theta, 0.3538116f, 1e-6f);
    EXPECT_NEAR(r.HG, 0.1671259f, 2e-6f);
    EXPECT_EQ(r.Fwhm, r.HG);
}

TEST(ReflectionProfile, ThompsonCoxHastingsWidths) {
    One_Reflection s(Npr_TCH);
    s.par[slot::U - 1] = 0.04f;
    s.par[slot::V - 1] = -0.02f;
    s.par[slot::W - 1] = 0.03f;
    s.par[slot::X - 1] = 0.05f;
    s.par[slot::Y - 1] = 0.02f;
    const auto r = s.run(1, 0.0f, 0.01f);
    EXPECT_NEAR(r.HG, 0.1671259f, 2e-6f);
    EXPECT_NEAR(r.HL, 0.0389055f + 0.01f, 2e-6f);  // the instrumental CCI adds to HL
    float H, eta;
    TCH_PV_Parameters(r.HG, r.HL, H, eta);
    EXPECT_EQ(r.Fwhm, H);
    EXPECT_EQ(r.Eta, eta);
    EXPECT_GT(H, r.HG);
    EXPECT_LT(H, r.HG + r.HL);
}

TEST(ReflectionProfile, SecondWavelengthTakesItsOwnWidthsOnlyWhenAsked) {
    One_Reflection s(Npr_Gaussian);
    s.par[slot::W - 1] = 0.03f;
    s.par[slot::W2 - 1] = 0.05f;
    const auto r1 = s.run(2);
    EXPECT_NEAR(r1.Two_Theta, 39.068758f, 2e-4f);
    EXPECT_NEAR(r1.HG, std::sqrt(0.03f), 1e-6f);
    s.in.Lam2_Widths = true;
    EXPECT_NEAR(s.run(2).HG, std::sqrt(0.05f), 1e-6f);
    EXPECT_NEAR(s.run(1).HG, std::sqrt(0.03f), 1e-6f);
}

TEST(ReflectionProfile, NegativeWidthsAreReplacedAndFlagged) {
    One_Reflection s(Npr_TCH);
    s.par[slot::W - 1] = -0.01f;
    s.par[slot::Y - 1] = -0.05f;
    int g = 0, l = 0;
    const auto r = s.run(1, 0, 0, &g, &l);
    EXPECT_EQ(g, -1);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(r.HG, 1.0e-10f);
    EXPECT_EQ(r.HL, 1.0e-10f);
    // Positive widths leave the flags as the caller set them.
    s.par[slot::W - 1] = 0.01f;
    s.par[slot::Y - 1] = 0.05f;
    s.run(1, 0, 0, &g, &l);
    EXPECT_EQ(g, 0);
}

TEST(ReflectionProfile, ReflectionBeyondTheWavelengthIsSkipped) {
    One_Reflection s(Npr_Gaussian);
    s.in.Lambda1 = 4.7f;  // lambda/(2d) > 1 for d = 2.31
    EXPECT_FALSE(s.run().Valid);
}

// H = 0 or a metric that is not positive (Q <= 0) has no Bragg angle: no peak, and the
// derivative entries, which go over sin theta, stay finite.
TEST(ReflectionProfile, NoPeakWithoutAPositiveQ) {
    for (float a : {0.0f, -0.01f}) {
        One_Reflection s(Npr_Split_PV);
        for (int k = 0; k < 3; ++k) s.par[slot::Cell_A - 1 + k] = a;
        s.par[slot::S_L - 1] = 0.004f;
        s.num[slot::Cell_A - 1] = 1;
        s.num[slot::S_L - 1] = 2;
        std::array<float, 2> der{};
        Reflection_Profile r;
        int g = 0, l = 0;
        Calc_Reflection_Profiles(s.in, {1, 1, 1}, 1, 0, 0, 0, 0, 0, 1, 1, 2, der, r, g, l);
        EXPECT_FALSE(r.Valid) << a;
        for (float d : der) EXPECT_TRUE(std::isfinite(d)) << a;
    }
}

TEST(ReflectionProfile, AsymmetryFlagIncludesThePositionAtTheLimit) {
    One_Reflection s(Npr_Gaussian);
    s.par[slot::W - 1] = 0.03f;
    const float tt = s.run().Two_Theta;
    s.in.AsyLim = tt;
    EXPECT_TRUE(s.run().Asym_Flag);
    s.in.AsyLim = std::nextafter(tt, 0.0f);
    EXPECT_FALSE(s.run().Asym_Flag);
}

TEST(ReflectionProfile, SplitPseudoVoigtAddsSourceWidthBelowNinetyDegrees) {
    One_Reflection s(Npr_Split_PV);
    s.par[slot::W - 1] = 0.03f;
    s.par[slot::Wr - 1] = 0.05f;
    s.par[slot::S_L - 1] = 0.004f;
    s.par[slot::D_L - 1] = 0.006f;
    const auto r = s.run();
    const float t2 = r.Tan_Theta * r.Tan_Theta;
    EXPECT_NEAR(r.HG, std::sqrt(0.03f + 0.004f / t2), 1e-6f);
    EXPECT_NEAR(r.HL, std::sqrt(0.05f), 1e-6f);
    EXPECT_EQ(r.Fwhm, r.HG);
}

// The individual parameters of a special reflection (D-HG^2, D-HL, Shift, Del_U, Del_Y in
// slots c..c+4) get their entries K, K, K, K tan^2(theta), K/cos(theta) whatever the
// profile; the point routines decide which of them move the peak.
TEST(ReflectionProfile, IndividualParametersHaveTheirEntriesForEveryProfile) {
    for (int npr : {Npr_Gaussian, Npr_Pseudo_Voigt, Npr_TCH, Npr_Split_PV, Npr_Pearson_VII}) {
        One_Reflection s(npr);
        s.par[slot::W - 1] = 0.03f;
        const int c = 86;
        for (int i = 0; i < 5; ++i) s.num[c - 1 + i] = i + 1;
        s.in.Special_Slot = c;
        std::array<float, 5> d{};
        Reflection_Profile r;
        int g = 0, l = 0;
        const float K = 2.0f * 1.5f;
        Calc_Reflection_Profiles(s.in, {1, 1, 1}, 1, 0, 0, 0, 0, 0, 2.0f, 1.5f, 5, d, r, g, l);
        const float t = r.Tan_Theta, cs = 1.0f / std::sqrt(1.0f + t * t);
        const float want[5] = {K, K, K, K * t * t, K / cs};
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(d[i], want[i], 1e-5f * want[i]) << "profile " << npr << " slot c+" << i;
    }
}

// The strain coefficients' entries: 0.5 K tan(theta) dS/dc for profile 7 (the point
// routine shares them out between HG and HL), K tan^2(theta) dS/dc on HG^2 otherwise.
TEST(ReflectionProfile, StrainEntriesOfEachProfile) {
    for (int npr : {Npr_TCH, Npr_Pseudo_Voigt, Npr_Gaussian}) {
        One_Reflection s(npr);
        s.par[slot::W - 1] = 0.03f;
        s.num[slot::Strain_First - 1] = 1;
        s.num[slot::Strain_First + 2 - 1] = 2;
        Micro_Deriv sd{};
        sd[0] = 0.7f;
        sd[2] = -1.3f;
        s.in.Strain_Deriv = &sd;
        std::array<float, 2> d{};
        Reflection_Profile r;
        int g = 0, l = 0;
        const float K = 2.0f * 1.5f;
        Calc_Reflection_Profiles(s.in, {1, 1, 1}, 1, 0.01f, 0, 0, 0, 0, 2.0f, 1.5f, 2, d, r, g, l);
        const float t = r.Tan_Theta, f = npr == Npr_TCH ? 0.5f * K * t : K * t * t;
        EXPECT_NEAR(d[0], f * 0.7f, 1e-5f) << "profile " << npr;
        EXPECT_NEAR(d[1], f * -1.3f, 1e-5f) << "profile " << npr;
    }
}

}  // namespace
}  // namespace korvane
