// A Gaussian FWHM^2 that comes out negative is clamped to a tiny width: the peak is then
// a function of the Lorentzian terms alone, and its derivatives by the terms of FWHM^2
// are those of the clamped function, zero.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "profiles/energy_dispersive_profiles.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"

namespace korvane {
namespace {

// Refined: U, V, W, GauSiz (parameters 1..4) and the scale (5).
constexpr std::array<int, 5> refined_slots{slot::U, slot::V, slot::W, slot::GauSiz, slot::Scale};

struct Peak {
    float value = 0.0f;
    std::vector<float> deriv;
    int negative_gaussian = 0;
};

// The (111) reflection of a cubic cell a = 4 at x, for the profile code npr.
Peak peak_at(int npr, const std::array<float, 97>& par, float x) {
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    for (std::size_t k = 0; k < refined_slots.size(); ++k) par_num[refined_slots[k] - 1] = static_cast<int>(k) + 1;
    const int npar = static_cast<int>(refined_slots.size());
    std::array<float, 9> glb{};
    Reflection_Setup_Inputs in;
    in.Npr = npr;
    in.Par = par.data();
    in.Par_Num = par_num.data();
    in.Glb = glb;
    in.Glb_Num = glb_num;
    in.Lambda1 = 1.5406f;
    std::vector<Reflection_Profile> refl(1);
    std::vector<float> dersto(npar);
    Peak out;
    int neg_l = 0;
    Calc_Reflection_Profiles(in, {1.0f, 1.0f, 1.0f}, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 1.0f, npar, dersto, refl[0],
                             out.negative_gaussian, neg_l);
    refl[0].Intensity_Factor = 2.0f;
    Role_Options opt;
    opt.Npr = npr;
    const auto roles = Build_Parameter_Roles(opt, par_num, glb_num, npar);
    Point_Phase_Inputs ph;
    ph.Npr = npr;
    ph.Par = par.data();
    ph.Roles = roles;
    Point_Pattern_Inputs pat;
    pat.Wdt = 30.0f;
    out.deriv.assign(npar, 0.0f);
    bool illegal = false;
    out.value = Calc_Yi_Point(x, pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl, 0, 0,
                              [&](int) { return dersto.data(); }, npar, out.deriv, &illegal);
    EXPECT_FALSE(illegal);
    return out;
}

std::array<float, 97> parameters(int npr) {
    std::array<float, 97> p{};
    p[slot::Scale - 1] = 1.5f;
    p[slot::U - 1] = 0.02f;
    p[slot::V - 1] = -0.01f;
    p[slot::W - 1] = -0.05f;  // FWHM^2 of (111) at 38.9 deg: about -0.05, negative
    for (int k = 0; k < 3; ++k) p[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
    p[slot::X - 1] = npr == Npr_TCH ? 0.06f : 0.004f;
    p[slot::Y - 1] = npr == Npr_TCH ? 0.05f : 0.0f;
    p[slot::Shape1 - 1] = 0.4f;
    return p;
}

TEST(ClampedGaussianWidth, TheWidthTermsHaveTheDerivativesOfTheClampedFunction) {
    // On the peak (38.92 deg) and on its flank, where the Lorentzian width carries it.
    for (const float x : {38.92f, 39.0f}) {
        const auto par = parameters(Npr_TCH);
        const Peak p = peak_at(Npr_TCH, par, x);
        ASSERT_NE(p.negative_gaussian, 0) << "the fixture's FWHM^2 is not negative";
        ASSERT_TRUE(std::isfinite(p.value));
        ASSERT_GT(p.value, 0.0f) << x;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(p.deriv[static_cast<std::size_t>(k)], 0.0f) << "parameter " << k + 1 << " at " << x;
            // The clamped peak does not move when the term does.
            auto moved = par;
            moved[refined_slots[static_cast<std::size_t>(k)] - 1] += 1.0e-3f;
            EXPECT_FLOAT_EQ(peak_at(Npr_TCH, moved, x).value, p.value) << k + 1;
        }
        // The scale keeps its derivative.
        EXPECT_NEAR(p.deriv[4], p.value / par[slot::Scale - 1], 1e-3f * p.value);
    }
}

TEST(ClampedGaussianWidth, AWidthThatBecomesPositiveAgainHasItsDerivativesBack) {
    auto par = parameters(Npr_TCH);
    par[slot::W - 1] = 0.01f;
    const Peak p = peak_at(Npr_TCH, par, 39.0f);
    EXPECT_EQ(p.negative_gaussian, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(p.deriv[static_cast<std::size_t>(k)], 0.0f) << k + 1;
        EXPECT_TRUE(std::isfinite(p.deriv[static_cast<std::size_t>(k)]));
    }
}

TEST(ClampedGaussianWidth, PseudoVoigtWidthTermsAreZeroWhileClamped) {
    const auto par = parameters(Npr_Pseudo_Voigt);
    // The clamped width is a spike: at the peak centre alone the point sees it.
    for (const float x : {38.9f, 39.0f}) {
        const Peak p = peak_at(Npr_Pseudo_Voigt, par, x);
        ASSERT_NE(p.negative_gaussian, 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(p.deriv[static_cast<std::size_t>(k)])) << k + 1;
            EXPECT_EQ(p.deriv[static_cast<std::size_t>(k)], 0.0f) << k + 1 << " at " << x;
        }
    }
}

// Time of flight: a negative Gaussian variance is clamped in the same way; the variance
// terms have no derivative while it is.
TEST(ClampedGaussianWidth, TimeOfFlightVarianceTermsAreZeroWhileClamped) {
    Tof_Inputs in;
    in.Npr = 7;
    auto set = [&](Tof_Par p, float x) { in.Value[static_cast<int>(p)] = x; };
    set(Tof_Par::Scale, 2.0f);
    set(Tof_Par::Sig2, 0.0f);
    set(Tof_Par::Sig1, -20.0f);
    set(Tof_Par::Sig0, -30.0f);  // variance -20 d^2 - 30: negative
    set(Tof_Par::Gam1, 3.0f);
    set(Tof_Par::Gam0, 2.0f);
    set(Tof_Par::Dtt1, 7000.0f);
    for (int k = 0; k < 3; ++k) in.Value[static_cast<int>(Tof_Par::Cell_A) + k] = 1.0f / 16.0f;
    in.Bank_2Sin = 1.8f;
    for (int p = 0; p < N_Tof_Par; ++p) in.Num[p] = p + 1;
    std::vector<Tof_Reflection> refl(1);
    std::vector<float> dersto(N_Tof_Par);
    bool negative_gaussian = false, negative_lorentzian = false;
    Calc_Reflection_Profiles_TOF(in, {2, 1, 1}, 0, 0, 0, 0, 0, 0, 0, 0, 500.0f, 0.9f, N_Tof_Par, dersto, refl[0],
                                 negative_gaussian, negative_lorentzian);
    ASSERT_TRUE(negative_gaussian);
    refl[0].Intensity_Factor = 1.5f;
    const auto roles = Build_Tof_Roles(in, N_Tof_Par, {}, {});
    const float* rows[1] = {dersto.data()};
    const float T = Tof_Position(in, refl[0]);
    for (const float dx : {0.0f, 0.5f * refl[0].Fwhm}) {
        std::vector<float> d(N_Tof_Par);
        const float y = Calc_Yi_Point_TOF(T + dx, in, refl, 0, 0, rows, roles, N_Tof_Par, d);
        ASSERT_GT(y, 0.0f);
        for (Tof_Par p : {Tof_Par::Sig2, Tof_Par::Sig1, Tof_Par::Sig0})
            EXPECT_EQ(d[static_cast<std::size_t>(p)], 0.0f) << static_cast<int>(p) << " at " << dx;
        EXPECT_NE(d[static_cast<std::size_t>(Tof_Par::Gam1)], 0.0f);
    }
}

// Energy dispersive, profile 7: the clamped HG leaves the peak to its Lorentzian width,
// and U, V, W and GauSiz without derivatives.
TEST(ClampedGaussianWidth, EnergyDispersiveWidthTermsAreZeroWhileClamped) {
    std::array<float, 97> par{};
    par[slot::Scale - 1] = 3.0f;
    par[slot::U - 1] = 2e-5f;
    par[slot::V - 1] = 1e-4f;
    par[slot::W - 1] = -1.0f;  // FWHM^2 about -0.98 at E0 = 25
    par[slot::GauSiz - 1] = 0.002f;
    for (int k = 0; k < 3; ++k) par[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
    par[slot::X - 1] = 0.002f;
    par[slot::Y - 1] = 0.03f;
    par[slot::LorStr - 1] = 0.3f;
    std::array<int, 97> num{};
    for (std::size_t k = 0; k < refined_slots.size(); ++k) num[refined_slots[k] - 1] = static_cast<int>(k) + 1;
    const int npar = static_cast<int>(refined_slots.size());
    const std::array<int, 3> glb_num{};
    Ed_Inputs in;
    in.Npr = Npr_TCH;
    in.Par = par.data();
    in.Par_Num = num.data();
    in.Zero = 0.0f;
    in.StE1 = 50.0f;
    in.StE2 = 0.0f;
    in.Glb_Num = glb_num;
    std::vector<Ed_Reflection> refl(1);
    std::vector<float> dersto(static_cast<std::size_t>(npar));
    bool negative_gaussian = false, negative_lorentzian = false;
    Calc_Reflection_Profiles_ED(in, {2, 0, 0}, nullptr, 0.0f, nullptr, 0.0f, nullptr, 0.0f, nullptr, 0.0f, 0.01f, 800.0f,
                                0.95f, npar, dersto, refl[0], negative_gaussian, negative_lorentzian);
    ASSERT_TRUE(negative_gaussian);
    refl[0].Intensity_Factor = 2.0f;
    const auto roles = Build_Parameter_Roles_ED(Npr_TCH, num, glb_num, {}, false, false, npar);
    Ed_Phase_Inputs ph;
    ph.Npr = Npr_TCH;
    ph.Par = par.data();
    ph.Roles = roles;
    ph.Par_Num = num;
    for (const float x : {refl[0].Position, refl[0].Position + 0.02f}) {
        std::vector<float> d(static_cast<std::size_t>(npar));
        const float y = Calc_Yi_Point_ED(x, 20.0f, true, std::span<const Ed_Phase_Inputs>(&ph, 1), refl, 0, 0,
                                         [&](int) { return static_cast<const float*>(dersto.data()); }, npar, d);
        ASSERT_GT(y, 0.0f) << x;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(d[static_cast<std::size_t>(k)], 0.0f) << k + 1 << " at " << x;
        EXPECT_NEAR(d[4], y / par[slot::Scale - 1], 1e-3f * y);
    }
}

}  // namespace
}  // namespace korvane
