// A whole pattern through the reflection set-up, the runs, the sweep and the point
// routine, against the peaks written out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "profiles/contributing_reflections.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {
namespace {

// Hand-written unit-area peak of FWHM H at distance d.
double peak(int npr, double d, double H) {
    const double t = d * d / (H * H);
    return npr == Npr_Gaussian ? 0.93943727 / H * std::exp(-2.7725887 * t) : 0.63661975 / H / (1 + 4 * t);
}

// Lorentzian tails are still 1/65 of the height at the cut-off, so a reflection
// summed outside its reach, or left out inside it, shows.
class PatternCalculation : public ::testing::TestWithParam<int> {};

TEST_P(PatternCalculation, PeaksOfTwoReflectionsOfOnePhase) {
    const int npr = GetParam();
    constexpr int MaxREFLX = 20000;
    std::array<float, 97> par{};
    par[slot::Scale - 1] = 0.5f;
    par[slot::W - 1] = 0.04f;  // HG = 0.2 at every angle
    for (int k = 0; k < 3; ++k) par[slot::Cell_A - 1 + k] = 1.0f / 16.0f;  // a = 4
    Reflection_Setup_Inputs in;
    in.Npr = npr;
    in.Par = par.data();
    in.Lambda1 = 1.5406f;
    const std::vector<std::array<float, 3>> hkl = {{1, 1, 0}, {1, 1, 1}};  // 2theta 31.607 and 38.969
    const float FF[2] = {400.0f, 900.0f};
    const float corr[2] = {1.0f, 0.8f};
    const float lp[2] = {2.0f, 1.5f};
    std::vector<Reflection_Profile> refl(2);
    std::vector<Peak_Range> ranges(2);
    const float Wdt = 4.0f;
    for (int j = 0; j < 2; ++j) {
        int g = 0, l = 0;
        Calc_Reflection_Profiles(in, hkl[j], 1, 0, 0, 0, 0, 0, FF[j], corr[j], 0, {}, refl[j], g, l);
        refl[j].Intensity_Factor = lp[j];
        ranges[j] = CW_Peak_Range(refl[j].Two_Theta, refl[j].Fwhm, refl[j].Fwhm, Wdt, 0.0f);
    }
    ASSERT_NEAR(refl[0].Two_Theta, 31.60738f, 2e-4f);
    ASSERT_NEAR(refl[1].Two_Theta, 38.96874f, 2e-4f);
    // Points 30.00 .. 40.00 in steps of 0.02.
    const int npts = 501;
    Point_Grid grid;
    grid.Thmin = 30.0f;
    grid.Step = 0.02f;
    const auto runs = Contributing_Runs(grid, npts, ranges, {}, MaxREFLX, 100);
    ASSERT_EQ(runs.Error, 0);
    const auto roles = Build_Parameter_Roles(Role_Options{}, {}, {}, 0);
    Point_Phase_Inputs ph;
    ph.Npr = npr;
    ph.Par = par.data();
    ph.Roles = roles;
    Point_Pattern_Inputs pat;
    pat.Wdt = Wdt;
    std::vector<float> yc(npts, 0.0f);
    std::vector<float> none;
    int prepared = 0;
    Sweep_Pattern(
        std::span<const int>(runs.KR), MaxREFLX, true, [&](int) { ++prepared; },
        [&](int i, int n1, int n2) {
            const float x = 30.0f + 0.02f * (i - 1);
            yc[i - 1] = Calc_Yi_Point(x, pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl, n1 - 1, n2 - 1,
                                      [](int) { return static_cast<const float*>(nullptr); }, 0, none);
        });
    EXPECT_EQ(prepared, 2);
    int reached = 0;
    for (int i = 0; i < npts; ++i) {
        const double x = 30.0 + 0.02 * i;
        double expect = 0.0;
        for (int j = 0; j < 2; ++j) {
            const double d = x - refl[j].Two_Theta, H = 0.2;
            if (d * d > Wdt * Wdt * H * H) continue;
            expect += 0.5 * lp[j] * FF[j] * corr[j] * peak(npr, d, H);
        }
        if (expect > 0) ++reached;
        // Single-precision angles: the relative error grows with the slope of the peak.
        EXPECT_NEAR(yc[i], expect, 5e-4 * expect + 1e-6) << "x=" << x;
    }
    // Each peak reaches 4 FWHM = 0.8 degrees on either side: 80 or 81 points each.
    EXPECT_GE(reached, 160);
    EXPECT_LE(reached, 162);
    // Height by hand at the top of the first peak: 0.5 x 2 x 400 x (0.939437 or 0.636620)/0.2.
    const int top = static_cast<int>(std::lround((refl[0].Two_Theta - 30.0f) / 0.02f));
    const double d = 30.0 + 0.02 * top - refl[0].Two_Theta;
    const double height = npr == Npr_Gaussian ? 1878.87 : 1273.24;
    EXPECT_NEAR(yc[top], height * peak(npr, d, 0.2) / peak(npr, 0, 0.2), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PatternCalculation, ::testing::Values(Npr_Gaussian, Npr_Lorentzian));

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(PseudoVoigtMode, SmallAxialDetectorWidthIsTakenAsZero) {
    std::array<float, 97> par{};
    par[slot::Scale - 1] = 1.0f;
    par[slot::W - 1] = 0.02f;
    par[slot::X - 1] = 0.02f;
    par[slot::S_L - 1] = 0.03f;
    for (int k = 0; k < 3; ++k) par[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
    Reflection_Setup_Inputs in;
    in.Npr = Npr_TCH;
    in.Par = par.data();
    in.AsyLim = 90.0f;
    std::vector<Reflection_Profile> refl(1);
    int g = 0, l = 0;
    Calc_Reflection_Profiles(in, {1, 1, 0}, 1, 0, 0, 0, 0, 0, 100.0f, 1.0f, 0, {}, refl[0], g, l);
    const auto roles = Build_Parameter_Roles(Role_Options{Npr_TCH}, {}, {}, 0);
    Point_Phase_Inputs ph{Npr_TCH, par.data(), roles, nullptr};
    Point_Pattern_Inputs pat;
    pat.AsyLim = 90.0f;
    std::vector<float> none;
    auto y_at = [&](float x, float dl, bool pv_mode) {
        par[slot::D_L - 1] = dl;
        pat.Pseudo_Voigt_Mode = pv_mode;
        return Calc_Yi_Point(x, pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl, 0, 0,
                             [](int) { return static_cast<const float*>(nullptr); }, 0, none);
    };
    for (float dz : {-0.3f, -0.1f, 0.0f, 0.1f}) {
        const float x = refl[0].Two_Theta + dz;
        EXPECT_EQ(y_at(x, 5e-6f, true), y_at(x, 0.0f, true)) << dz;
        EXPECT_GT(y_at(x, 5e-6f, true), 0.0f);
    }
}

}  // namespace
}  // namespace korvane
