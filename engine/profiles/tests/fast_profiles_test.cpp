#include "profiles/fast_profiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"

namespace korvane {
namespace {

struct Pair_Setup {
    std::array<float, 97> par{};
    std::array<int, 97> num{};
    std::array<int, 9> glb_num{};
    Reflection_Setup_Inputs in;
    Point_Pattern_Inputs pat;
    int npar = 0;
};

Pair_Setup make(int npr, bool asym) {
    Pair_Setup s;
    auto& p = s.par;
    p[slot::Scale - 1] = 2.0f;
    p[slot::U - 1] = 0.03f;
    p[slot::V - 1] = -0.015f;
    p[slot::W - 1] = 0.02f;
    for (int k = 0; k < 3; ++k) p[slot::Cell_A - 1 + k] = 1.0f / 25.0f;
    p[slot::Shape1 - 1] = 0.35f;
    p[slot::X - 1] = npr == Npr_TCH ? 0.04f : 0.002f;
    p[slot::Y - 1] = 0.02f;
    p[slot::GauSiz - 1] = 0.001f;
    p[slot::S_L - 1] = 0.02f;
    p[slot::D_L - 1] = 0.015f;
    p[slot::Asy1 - 1] = 0.05f;
    p[slot::Asy3 - 1] = 0.02f;
    int n = 0;
    for (int sl : {slot::Scale, slot::U, slot::V, slot::W, slot::Cell_A, slot::Cell_A + 3, slot::Shape1, slot::X,
                   slot::Y, slot::GauSiz, slot::S_L, slot::D_L, slot::Asy1, slot::Asy3})
        s.num[sl - 1] = ++n;
    for (int g : {glb::Zero, glb::SyCos, glb::SySin, glb::Lambda}) s.glb_num[g - 1] = ++n;
    s.npar = n;
    s.in.Npr = npr;
    s.in.Par = s.par.data();
    s.in.Par_Num = s.num.data();
    s.in.Glb = {0.02f, -0.03f, 0.01f, 0, 0, 0, 0, 0, 1.5406f};
    s.in.Glb_Num = s.glb_num;
    s.in.AsyLim = asym ? 90.0f : 0.0f;
    s.pat.Zero = s.in.Glb[0];
    s.pat.SyCos = s.in.Glb[1];
    s.pat.SySin = s.in.Glb[2];
    s.pat.AsyLim = s.in.AsyLim;
    return s;
}

struct Point_Result {
    float yc;
    std::vector<float> deriv;
};

// Intensity at x of one reflection prepared and summed by the general or the fast pair.
Point_Result at(const Pair_Setup& s, float x, bool fast, const std::array<float, 3>& H, int npr_point) {
    std::vector<Reflection_Profile> refl(1);
    std::vector<float> dersto(static_cast<std::size_t>(s.npar));
    int g = 0, l = 0;
    if (fast)
        Calc_Reflection_Profiles_Fast(s.in, s.pat, H, 1, 0.0f, 0.01f, 500.0f, 0.9f, s.npar, dersto, refl[0], g, l);
    else
        Calc_Reflection_Profiles(s.in, H, 1, 0, 0, 0, 0.0f, 0.01f, 500.0f, 0.9f, s.npar, dersto, refl[0], g, l);
    refl[0].Intensity_Factor = 4.0f;
    Role_Options opt;
    opt.Npr = npr_point;
    const auto roles = Build_Parameter_Roles(opt, s.num, s.glb_num, s.npar);
    Point_Phase_Inputs ph;
    ph.Npr = npr_point;
    ph.Par = s.par.data();
    ph.Roles = roles;
    const std::vector<Fast_Role> fast_roles = Build_Fast_Parameter_Roles(npr_point, s.num, s.glb_num, s.npar);
    const std::vector<Fast_Role> beyond = Build_Fast_Parameter_Roles(npr_point, s.num, s.glb_num, s.npar, false);
    if (fast) ph.Fast_Roles = fast_roles.data();
    if (fast && beyond != fast_roles) ph.Fast_Roles_Beyond = beyond.data();
    Point_Result r;
    r.deriv.assign(static_cast<std::size_t>(s.npar), 0.0f);
    auto ds = [&](int) { return static_cast<const float*>(dersto.data()); };
    const std::span<const Point_Phase_Inputs> phs(&ph, 1);
    r.yc = fast ? Calc_Yi_Point_Fast(x, s.pat, phs, refl, 0, 0, ds, s.npar, r.deriv)
                : Calc_Yi_Point(x, s.pat, phs, refl, 0, 0, ds, s.npar, r.deriv);
    return r;
}

// The value of a parameter numbered p (1-based, the numbering of make()) in a copy of
// the set-up, so that it can be moved.
float& parameter(Pair_Setup& s, int p) {
    for (int k = 0; k < 97; ++k)
        if (s.num[k] == p) return s.par[k];
    for (int g = 0; g < 9; ++g)
        if (s.glb_num[g] == p) {
            if (g + 1 == glb::Lambda) return s.in.Lambda1;
            return s.in.Glb[g];
        }
    ADD_FAILURE() << "no parameter " << p;
    return s.par[96];
}
void sync_pattern(Pair_Setup& s) {
    s.in.Par = s.par.data();
    s.in.Par_Num = s.num.data();
    s.pat.Zero = s.in.Glb[0];
    s.pat.SyCos = s.in.Glb[1];
    s.pat.SySin = s.in.Glb[2];
}

// Without phase shifts and micro-structure models the fast pair computes the peak of
// the general pair (to the rounding of its own Bragg angle), and its derivatives, made
// by its own table and point chain, are those of its value: central differences of the
// fast pair itself (the cell and wavelength terms those of the general pair), at points
// across the peak, for the three profile functions.
TEST(FastPair, ValuesOfTheGeneralPairAndTheirOwnDerivatives) {
    const std::array<float, 3> H{2, 1, 1};
    for (int npr : {Npr_Pseudo_Voigt, Npr_TCH, Npr_Axial_PV})
        for (bool asym : {false, true}) {
            const Pair_Setup s = make(npr, asym);
            Reflection_Profile r;
            int g = 0, l = 0;
            Calc_Reflection_Profiles(s.in, H, 1, 0, 0, 0, 0, 0, 1, 1, 0, {}, r, g, l);
            for (float dx : {-0.3f, -0.08f, 0.03f, 0.2f}) {
                const float x = r.Two_Theta + dx;
                const Point_Result a = at(s, x, false, H, npr), b = at(s, x, true, H, npr);
                const std::string what = "npr " + std::to_string(npr) + " asym " + std::to_string(asym) + " dx " +
                                         std::to_string(dx);
                EXPECT_NEAR(b.yc, a.yc, 1e-3f * std::fabs(a.yc)) << what;
                float big = 0.0f;
                for (float d : b.deriv) big = std::max(big, std::fabs(d));
                for (int p = 1; p <= s.npar; ++p) {
                    // The cell and the wavelength move the peak alone in both pairs (their
                    // slight change of the widths with the angle is left out).
                    // Below AsyLim the axial-divergence peaks of 7 and 12 take the slopes of
                    // the axial routine for the position and the axial pair, as the general
                    // pair does (the quadrature's value is too coarse for differences).
                    const bool axial = asym && npr != Npr_Pseudo_Voigt && (p == 11 || p == 12 || p >= 15);
                    if (p == 5 || p == 6 || p == 18 || axial) {
                        EXPECT_NEAR(b.deriv[p - 1], a.deriv[p - 1], 2e-2 * std::fabs(a.deriv[p - 1]) + 2e-4 * big)
                            << what << " p " << p;
                        continue;
                    }
                    Pair_Setup up = s, down = s;
                    float& vu = parameter(up, p);
                    const float step = 1e-3f * std::max(std::fabs(vu), 0.01f);
                    vu += step;
                    parameter(down, p) -= step;
                    sync_pattern(up);
                    sync_pattern(down);
                    const double fd = (static_cast<double>(at(up, x, true, H, npr).yc) - at(down, x, true, H, npr).yc) /
                                      (2.0 * step);
                    EXPECT_NEAR(b.deriv[p - 1], fd, 2e-2 * std::fabs(fd) + 2e-4 * big) << what << " p " << p;
                }
            }
        }
}

// Beyond AsyLim the axial pair and the asymmetry coefficients have no entries: a
// parameter that U shares with S_L, or W with Asy1, keeps the width factor there (a
// finite difference of the fast pair's own value), and Asy3 alone moves nothing.
TEST(FastPair, BeyondAsyLimASharedAxialOrAsymmetryParameterKeepsItsWidthShare) {
    const std::array<float, 3> H{2, 1, 1};
    for (int npr : {Npr_Pseudo_Voigt, Npr_TCH, Npr_Axial_PV}) {
        Pair_Setup s = make(npr, false);
        s.in.AsyLim = s.pat.AsyLim = 20.0f;  // the peak (near 38 degrees) lies beyond it
        s.num[slot::S_L - 1] = s.num[slot::U - 1];
        s.num[slot::Asy1 - 1] = s.num[slot::W - 1];
        Reflection_Profile r;
        int g = 0, l = 0;
        Calc_Reflection_Profiles(s.in, H, 1, 0, 0, 0, 0, 0, 1, 1, 0, {}, r, g, l);
        ASSERT_GT(r.Two_Theta, s.pat.AsyLim);
        for (float dx : {-0.2f, -0.05f, 0.04f, 0.25f}) {
            const float x = r.Two_Theta + dx;
            const Point_Result b = at(s, x, true, H, npr);
            const std::string what = "npr " + std::to_string(npr) + " dx " + std::to_string(dx);
            for (int sl : {slot::U, slot::W}) {
                const int p = s.num[sl - 1];
                Pair_Setup up = s, down = s;
                const float step = 1e-3f * std::max(std::fabs(up.par[sl - 1]), 0.01f);
                up.par[sl - 1] += step;
                down.par[sl - 1] -= step;
                sync_pattern(up);
                sync_pattern(down);
                const double fd =
                    (static_cast<double>(at(up, x, true, H, npr).yc) - at(down, x, true, H, npr).yc) / (2.0 * step);
                ASSERT_GT(std::fabs(fd), 1e-3 * b.yc) << what << " slot " << sl;
                EXPECT_NEAR(b.deriv[p - 1], fd, 2e-2 * std::fabs(fd) + 1e-6 * b.yc / step) << what << " slot " << sl;
            }
            EXPECT_EQ(b.deriv[s.num[slot::Asy3 - 1] - 1], 0.0f) << what;
        }
    }
}

// The position and width factors of the fast point chain are slopes of the value it
// sums. Reference: central differences of that value. Beside them the shortcut factors
// the chain could take instead: position 2 Delta F/H^2 + 2 Delta s/A, widths
// (2Ft - 1)/(2H^2) for code 5 and, for code 7, (2Ft - 1)/(2 HG H) and (2Ft - 1)/(2H)
// with the mixing held fixed. Beyond AsyLim the code-5 shortcuts are the slopes; below
// it the asymmetry's term 2 Delta s/A is no slope of A (it is not even in 1/degree) and
// leaves out the asymmetry's width share; with code 7 the TCH mixing moves with HG and
// HL, and holding it leaves the widths' slopes wrong by far more than the tolerance.
TEST(FastPair, PositionAndWidthFactorsAreSlopesOfTheValueNotTheShortcuts) {
    const std::array<float, 3> H3{2, 1, 1};
    struct Case {
        int npr;
        bool asym;
        float asy1;
        bool shortcut_holds;
    };
    for (const Case c : {Case{Npr_Pseudo_Voigt, false, 0.05f, true}, Case{Npr_Pseudo_Voigt, true, 0.05f, false},
                         Case{Npr_Pseudo_Voigt, true, 0.3f, false}, Case{Npr_TCH, false, 0.05f, false}}) {
        Pair_Setup s = make(c.npr, c.asym);
        s.par[slot::Asy1 - 1] = c.asy1;
        std::vector<Reflection_Profile> refl(1);
        std::vector<float> dersto(static_cast<std::size_t>(s.npar));
        int g = 0, l = 0;
        Calc_Reflection_Profiles_Fast(s.in, s.pat, H3, 1, 0.0f, 0.01f, 500.0f, 0.9f, s.npar, dersto, refl[0], g, l);
        const Reflection_Profile& r = refl[0];
        ASSERT_TRUE(r.Position_Ready);
        const float H = r.Fwhm, tn = r.Tan_Theta;
        std::vector<int> params{s.num[slot::U - 1], s.glb_num[glb::Zero - 1]};
        if (c.npr == Npr_TCH) params = {s.num[slot::U - 1], s.num[slot::X - 1], s.num[slot::Y - 1]};
        float worst = 0.0f;
        for (float dx : {-0.3f, -0.12f, -0.05f, 0.04f, 0.1f, 0.25f}) {
            const float x = r.Position + dx;
            const Point_Result b = at(s, x, true, H3, c.npr);
            const float delta = x - r.Position, t = delta * delta / (H * H);
            Profile_State st;
            st.Fwhm = H;
            st.Delta = delta;
            st.X_Point = x;
            st.Peak_Pos = r.Position;
            st.Shape_Value = c.npr == Npr_TCH ? r.Eta : s.par[slot::Shape1 - 1] + s.par[slot::X - 1] * r.Two_Theta;
            Profile_Function_Value(st, Npr_Pseudo_Voigt, t, r.Position);
            const float F = st.Log_Slope;
            float sa = 0.0f;
            if (c.asym) {
                float Fa = 0.0f, Fb = 0.0f;
                Asymmetry_Functions(delta / H, Fa, Fb);
                sa = (s.par[slot::Asy1 - 1] * Fa) / tn + (s.par[slot::Asy3 - 1] * Fa) / r.Tan_2Theta;
            }
            const float A = 1.0f - sa, y = b.yc;
            for (int p : params) {
                float shortcut = 0.0f;
                if (p == s.glb_num[glb::Zero - 1])
                    shortcut = y * (2.0f * delta * F / (H * H) + 2.0f * delta * sa / A);
                else if (c.npr == Npr_Pseudo_Voigt)
                    shortcut = y * tn * tn * (2.0f * F * t - 1.0f) / (2.0f * H * H);
                else if (p == s.num[slot::U - 1])
                    shortcut = y * tn * tn * r.dH_dHG * (2.0f * F * t - 1.0f) / (2.0f * r.HG * H);
                else if (p == s.num[slot::X - 1])
                    shortcut = y * 2.0f * tn * r.dH_dHL * (2.0f * F * t - 1.0f) / (2.0f * H);
                else
                    shortcut = y * 2.0f * std::sqrt(1.0f + tn * tn) * r.dH_dHL * (2.0f * F * t - 1.0f) / (2.0f * H);
                Pair_Setup up = s, down = s;
                float& vu = parameter(up, p);
                // The zero moves a position near 38 degrees: a step of many of its ulps.
                const float step = p == s.glb_num[glb::Zero - 1] ? 5e-4f : 1e-3f * std::max(std::fabs(vu), 0.01f);
                vu += step;
                parameter(down, p) -= step;
                sync_pattern(up);
                sync_pattern(down);
                const double fd =
                    (static_cast<double>(at(up, x, true, H3, c.npr).yc) - at(down, x, true, H3, c.npr).yc) / (2.0 * step);
                const std::string what = "npr " + std::to_string(c.npr) + " asym " + std::to_string(c.asym) +
                                         " asy1 " + std::to_string(c.asy1) + " dx " + std::to_string(dx) + " p " +
                                         std::to_string(p);
                const double tol = 2e-2 * std::fabs(fd) + 1e-6 * y / step;
                EXPECT_NEAR(b.deriv[p - 1], fd, tol) << what;
                if (c.shortcut_holds) {
                    EXPECT_NEAR(shortcut, fd, tol) << what;
                }
                const double err = std::fabs(shortcut - fd) / (std::fabs(fd) + 1e-3 * y / H);
                worst = std::max(worst, static_cast<float>(err));
            }
        }
        if (!c.shortcut_holds) {
            EXPECT_GT(worst, 0.1f) << "npr " << c.npr << " asy1 " << c.asy1;
        }
    }
}

// Where the asymmetry factor is floored at 1e-4 the value no longer follows Asy1: its
// derivative is 0, as the central difference; on the other side of the peak, where A
// exceeds 1, it is Fa/A of the value.
TEST(FastPair, AFlooredAsymmetryFactorMovesWithNoCoefficient) {
    const std::array<float, 3> H3{2, 1, 1};
    Pair_Setup s = make(Npr_Pseudo_Voigt, true);
    s.par[slot::Asy1 - 1] = 5.0f;
    std::vector<Reflection_Profile> refl(1);
    std::vector<float> dersto(static_cast<std::size_t>(s.npar));
    int g = 0, l = 0;
    Calc_Reflection_Profiles_Fast(s.in, s.pat, H3, 1, 0.0f, 0.01f, 500.0f, 0.9f, s.npar, dersto, refl[0], g, l);
    const int p = s.num[slot::Asy1 - 1];
    for (float z : {0.7f, -0.7f}) {
        const float x = refl[0].Position + z * refl[0].Fwhm;
        const Point_Result b = at(s, x, true, H3, Npr_Pseudo_Voigt);
        Pair_Setup up = s, down = s;
        up.par[slot::Asy1 - 1] += 0.005f;
        down.par[slot::Asy1 - 1] -= 0.005f;
        sync_pattern(up);
        sync_pattern(down);
        const double fd =
            (static_cast<double>(at(up, x, true, H3, Npr_Pseudo_Voigt).yc) - at(down, x, true, H3, Npr_Pseudo_Voigt).yc) /
            0.01;
        if (z > 0.0f) {
            EXPECT_EQ(fd, 0.0) << "z " << z;
            EXPECT_EQ(b.deriv[p - 1], 0.0f) << "z " << z;
        } else {
            ASSERT_GT(std::fabs(fd), 1e-3 * b.yc);
            EXPECT_NEAR(b.deriv[p - 1], fd, 2e-2 * std::fabs(fd)) << "z " << z;
        }
    }
}

// A negative squared Gaussian width is fixed to 1e-10 and flagged, and the widths'
// parameters then move nothing: their derivatives are zero, not those of a width of
// 1e-10. The second wavelength takes its own U, V, W when the Ratio was negative.
TEST(FastPair, NegativeGaussianWidthAndSecondWavelengthWidths) {
    Pair_Setup s = make(Npr_Pseudo_Voigt, false);
    const std::array<float, 3> H{1, 1, 1};
    {
        Pair_Setup t = s;
        t.par[slot::W - 1] = -1.0f;
        sync_pattern(t);
        std::vector<Reflection_Profile> refl(1);
        std::vector<float> d(static_cast<std::size_t>(t.npar));
        int g = 0, l = 0;
        Calc_Reflection_Profiles_Fast(t.in, t.pat, H, 1, 0.0f, 0.0f, 100.0f, 1.0f, t.npar, d, refl[0], g, l);
        EXPECT_EQ(g, -1);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(refl[0].HG, 1.0e-10f);
        EXPECT_EQ(refl[0].Fwhm, 1.0e-10f);
        const Point_Result r = at(t, refl[0].Position, true, H, Npr_Pseudo_Voigt);
        for (int p : {2, 3, 4, 10}) EXPECT_EQ(r.deriv[p - 1], 0.0f) << p;
    }
    s.par[slot::U2 - 1] = 0.3f;
    s.par[slot::V2 - 1] = -0.1f;
    s.par[slot::W2 - 1] = 0.05f;
    s.in.Lambda2 = 1.5444f;
    std::vector<float> d(static_cast<std::size_t>(s.npar));
    Reflection_Profile k1, k2, own;
    int g = 0, l = 0;
    Calc_Reflection_Profiles_Fast(s.in, s.pat, H, 1, 0, 0, 1, 1, 0, d, k1, g, l);
    Calc_Reflection_Profiles_Fast(s.in, s.pat, H, 2, 0, 0, 1, 1, 0, d, k2, g, l);
    s.in.Lam2_Widths = true;
    Calc_Reflection_Profiles_Fast(s.in, s.pat, H, 2, 0, 0, 1, 1, 0, d, own, g, l);
    const float t = own.Tan_Theta, c2 = 1.0f / (1.0f + t * t);
    EXPECT_NEAR(own.Fwhm, std::sqrt(0.05f + (-0.1f + 0.3f * t) * t + 0.001f / c2), 1e-6f);
    EXPECT_NEAR(k2.Fwhm, std::sqrt(0.02f + (-0.015f + 0.03f * t) * t + 0.001f / c2), 1e-6f);
    EXPECT_LT(k1.Two_Theta, k2.Two_Theta);
    // The Bragg angle of the wavelength, without shifts of any kind.
    const float Q = 3.0f / 25.0f;
    EXPECT_NEAR(k2.Two_Theta, 2.0f * std::asin(1.5444f * std::sqrt(Q) / 2.0f) * 57.29578f, 2e-4f);
    EXPECT_NEAR(k1.Position - k1.Two_Theta, 0.02f + -0.03f * std::cos(k1.Two_Theta / 2.0f / 57.29578f) +
                                                0.01f * std::sin(k1.Two_Theta / 57.29578f), 1e-5f);
}

TEST(FastPair, PhaseShiftsAndModelsAreNotApplied) {
    Pair_Setup s = make(Npr_Pseudo_Voigt, false);
    const std::array<float, 3> H{1, 1, 0};
    Reflection_Profile r;
    int g = 0, l = 0;
    Calc_Reflection_Profiles(s.in, H, 1, 0, 0, 0, 0, 0, 1, 1, 0, {}, r, g, l);
    const float x = r.Two_Theta + 0.05f;
    const Point_Result ref = at(s, x, true, H, Npr_Pseudo_Voigt);
    ASSERT_GT(ref.yc, 1.0f);
    s.par[slot::Zero_ph - 1] = 0.05f;
    s.in.Ph_Shift = true;
    Micro_Deriv md{};
    md[0] = 1.0f;
    s.in.Strain_Deriv = &md;
    s.in.Shift_Deriv = &md;
    const Point_Result fast = at(s, x, true, H, Npr_Pseudo_Voigt);
    const Point_Result general = at(s, x, false, H, Npr_Pseudo_Voigt);
    EXPECT_EQ(fast.yc, ref.yc);
    EXPECT_EQ(fast.deriv, ref.deriv);
    EXPECT_GT(std::fabs(general.yc - ref.yc), 1e-3f * ref.yc);  // the phase zero moves the general peak
}

TEST(FastPair, OtherProfileFunctionsAreIllegal) {
    for (int npr : {Npr_Gaussian, Npr_Pearson_VII, Npr_Split_PV}) {
        const Pair_Setup s = make(npr, false);
        std::vector<Reflection_Profile> refl(1);
        std::vector<float> d(static_cast<std::size_t>(s.npar)), deriv(static_cast<std::size_t>(s.npar), 7.0f);
        int g = 0, l = 0;
        Calc_Reflection_Profiles_Fast(s.in, s.pat, {1, 1, 0}, 1, 0, 0, 10, 1, s.npar, d, refl[0], g, l);
        Point_Phase_Inputs ph;
        ph.Npr = npr;
        ph.Par = s.par.data();
        bool illegal = false;
        const float y = Calc_Yi_Point_Fast(refl[0].Two_Theta, s.pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl,
                                           0, 0, [&](int) { return static_cast<const float*>(d.data()); }, s.npar,
                                           deriv, &illegal);
        EXPECT_TRUE(illegal) << npr;
        EXPECT_EQ(y, 0.0f);
        for (float v : deriv) EXPECT_EQ(v, 0.0f);
        // A point the reflection does not reach never looks at its profile.
        illegal = false;
        const float far = refl[0].Position + 2.0f * s.pat.Wdt * refl[0].Fwhm;
        EXPECT_EQ(Calc_Yi_Point_Fast(far, s.pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl, 0, 0,
                                     [&](int) { return static_cast<const float*>(d.data()); }, s.npar, deriv, &illegal),
                  0.0f);
        EXPECT_FALSE(illegal) << npr;
    }
}

// The pseudo-Voigt pair: profile 7 whatever the phase's code, no phase shifts, and a
// vanishing D_L handled by the pair rule as in the pseudo-Voigt modes.
TEST(PseudoVoigtPair, CodeSevenWithoutPhaseShifts) {
    Pair_Setup s = make(Npr_Pseudo_Voigt, true);
    s.par[slot::D_L - 1] = 0.0f;
    s.par[slot::Zero_ph - 1] = 0.04f;
    s.in.Ph_Shift = true;
    const std::array<float, 3> H{2, 0, 1};
    std::vector<Reflection_Profile> pv(1), gen(1);
    std::vector<float> d1(static_cast<std::size_t>(s.npar)), d2(static_cast<std::size_t>(s.npar));
    int g = 0, l = 0;
    Calc_Reflection_Profiles_PV(s.in, s.pat, H, 1, 0.002f, 0.01f, 0.0f, 0, 0, 300, 1, s.npar, d1, pv[0], g, l);
    Pair_Setup t = s;
    t.in.Npr = Npr_TCH;
    t.in.Ph_Shift = false;
    t.par[slot::Zero_ph - 1] = 0.0f;
    Calc_Reflection_Profiles(t.in, H, 1, 0.002f, 0.01f, 0.0f, 0, 0, 300, 1, s.npar, d2, gen[0], g, l);
    EXPECT_EQ(pv[0].Fwhm, gen[0].Fwhm);
    EXPECT_EQ(pv[0].Eta, gen[0].Eta);
    EXPECT_EQ(d1, d2);
    Role_Options opt;
    opt.Npr = Npr_TCH;
    const auto roles = Build_Parameter_Roles(opt, s.num, s.glb_num, s.npar);
    Point_Phase_Inputs ph;
    ph.Npr = Npr_TCH;
    ph.Roles = roles;
    Point_Pattern_Inputs pm = s.pat;
    pm.Pseudo_Voigt_Mode = true;
    for (float dx : {-0.2f, 0.0f, 0.1f}) {
        const float x = gen[0].Two_Theta + dx;
        std::vector<float> a(static_cast<std::size_t>(s.npar)), b(static_cast<std::size_t>(s.npar));
        ph.Par = s.par.data();
        const float ya = Calc_Yi_Point_PV(x, s.pat, std::span<const Point_Phase_Inputs>(&ph, 1), pv, 0, 0,
                                          [&](int) { return static_cast<const float*>(d1.data()); }, s.npar, a);
        ph.Par = t.par.data();
        const float yb = Calc_Yi_Point(x, pm, std::span<const Point_Phase_Inputs>(&ph, 1), gen, 0, 0,
                                       [&](int) { return static_cast<const float*>(d2.data()); }, s.npar, b);
        EXPECT_NEAR(ya, yb, 2e-5f * std::fabs(yb) + 1e-6f) << dx;
        for (int p = 0; p < s.npar; ++p) EXPECT_NEAR(a[p], b[p], 2e-4f * std::fabs(b[p]) + 1e-4f) << dx << " " << p;
    }
}

}  // namespace
}  // namespace korvane
