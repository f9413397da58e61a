// The derivative distributions of codes 7 and 12: the point routine's shares, the
// peaks beyond AsyLim, and the peaks too small to give any share.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/profiles/axial_divergence.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {
namespace {

// One reflection (111) of a cubic cell, a = 4, with the refined parameters given by their
// slots: parameter p + 1 is every slot of refined[p] (a shared parameter has several).
struct Peak_Case {
    std::string name;
    int npr = Npr_TCH;
    float asylim = 60.0f;  // the peak (near 38.5 degrees) lies below it
    std::vector<std::vector<int>> refined;
    std::array<float, 97> par{};
};

std::array<float, 97> base_par(int npr) {
    std::array<float, 97> p{};
    p[slot::Scale - 1] = 2.5f;
    p[slot::U - 1] = 0.04f;
    p[slot::V - 1] = -0.02f;
    p[slot::W - 1] = 0.03f;
    for (int k = 0; k < 3; ++k) p[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
    p[slot::Shape1 - 1] = 0.3f;
    p[slot::X - 1] = npr == Npr_TCH ? 0.05f : 0.004f;
    p[slot::Y - 1] = 0.02f;
    p[slot::S_L - 1] = 0.02f;
    p[slot::D_L - 1] = 0.012f;
    p[slot::Asy1 - 1] = 0.06f;
    p[slot::Asy2 - 1] = 0.02f;
    return p;
}

struct Peak_Set_Up {
    int npar = 0;
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    std::vector<Reflection_Profile> refl = std::vector<Reflection_Profile>(1);
    std::vector<float> dersto;
    Point_Pattern_Inputs pat;
    Role_Options opt;
};

Peak_Set_Up set_up(const Peak_Case& c) {
    Peak_Set_Up s;
    s.npar = static_cast<int>(c.refined.size());
    for (int p = 0; p < s.npar; ++p)
        for (int k : c.refined[static_cast<std::size_t>(p)]) s.par_num[static_cast<std::size_t>(k - 1)] = p + 1;
    Reflection_Setup_Inputs in;
    in.Npr = c.npr;
    in.Par = c.par.data();
    in.Par_Num = s.par_num.data();
    in.Glb_Num = s.glb_num;
    in.AsyLim = c.asylim;
    s.dersto.assign(static_cast<std::size_t>(s.npar), 0.0f);
    int ng = 0, nl = 0;
    Calc_Reflection_Profiles(in, {1.0f, 1.0f, 1.0f}, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1200.0f, 0.9f, s.npar, s.dersto,
                             s.refl[0], ng, nl);
    s.refl[0].Intensity_Factor = 3.0f;
    s.pat.AsyLim = c.asylim;
    s.pat.Wdt = 30.0f;
    s.opt.Npr = c.npr;
    return s;
}

// The point routine's value and derivative row at x, the roles given (peaks beyond
// AsyLim with their own table as the cycle makes it).
float point_row(const Peak_Case& c, const Peak_Set_Up& s, float x, bool planned, std::vector<float>& d) {
    Role_Options opt = s.opt;
    const auto roles = Build_Parameter_Roles(opt, s.par_num, s.glb_num, s.npar);
    opt.Asym_On = false;
    const auto beyond = Build_Parameter_Roles(opt, s.par_num, s.glb_num, s.npar);
    const Role_Plan plan = Build_Role_Plan(roles), plan_b = Build_Role_Plan(beyond);
    Point_Phase_Inputs ph, ph_b;
    ph.Npr = c.npr;
    ph.Par = c.par.data();
    ph.Roles = roles;
    ph.Plan = planned ? &plan : nullptr;
    ph_b = ph;
    ph_b.Roles = beyond;
    ph_b.Plan = planned ? &plan_b : nullptr;
    if (beyond != roles) ph.Beyond_AsyLim = &ph_b;
    d.assign(static_cast<std::size_t>(s.npar), 0.0f);
    bool illegal = false;
    const float y = Calc_Yi_Point(x, s.pat, std::span<const Point_Phase_Inputs>(&ph, 1), s.refl, 0, 0,
                                  [&](int) { return s.dersto.data(); }, s.npar, d, &illegal);
    EXPECT_FALSE(illegal);
    return y;
}

// The named distribution of the peak's code at x, from the peak as the profile function
// leaves it.
std::vector<float> distributed_row(const Peak_Case& c, const Peak_Set_Up& s, float x) {
    const Reflection_Profile& r = s.refl[0];
    const float* par = c.par.data();
    auto P = [&](int k) { return par[k - 1]; };
    Profile_State st;
    st.Fwhm = r.Fwhm;
    st.Shape_Value = c.npr == Npr_TCH ? r.Eta : P(slot::Shape1) + P(slot::X) * r.Two_Theta + P(slot::LorStr) * r.Fwhm;
    st.Asym_On = s.pat.AsyLim >= r.Two_Theta;
    st.SL_Eff = r.SL_I + P(slot::S_L);
    st.DL_Eff = r.DL_I + P(slot::D_L);
    st.Peak_Pos = Shifted_Position(s.pat, par, true, r.Two_Theta);
    st.X_Point = x;
    st.Delta = x - st.Peak_Pos;
    const float t = st.Delta * st.Delta / (r.Fwhm * r.Fwhm);
    const float omega = Profile_Function_Value(st, c.npr, t, st.Peak_Pos);
    float Fa = 0.0f, Fb = 0.0f, A = 1.0f, sum = 0.0f;
    if (st.Asym_On) {
        Asymmetry_Functions(st.Delta / r.Fwhm, Fa, Fb);
        sum = (P(slot::Asy1) * Fa + P(slot::Asy2) * Fb) / r.Tan_Theta + (P(slot::Asy3) * Fa + P(slot::Asy4) * Fb) / r.Tan_2Theta;
        A = 1.0f - sum;
        if (A <= 0.0f) A = 1.0e-4f;
    }
    const float T = omega * A * r.Intensity_Factor * P(slot::Scale);
    std::vector<float> deriv(static_cast<std::size_t>(s.npar), 0.0f);
    Distribution_Rows rows;
    rows.Npar = s.npar;
    rows.Deriv = deriv.data();
    rows.Dersto = s.dersto;
    rows.Slots = s.refl;
    rows.Par = par;
    rows.Par_Num = s.par_num;
    rows.Glb_Num = s.glb_num;
    rows.Phase = s.opt;
    if (c.npr == Npr_TCH)
        TCH_Derivative_Distribution(rows, r, 1, 0, T, omega, Fa, Fb, A, true, st);
    else
        Axial_PV_Derivative_Distribution(rows, 1, 0, T, omega, Fa, Fb, sum, A, st);
    return deriv;
}

std::vector<Peak_Case> cases() {
    std::vector<Peak_Case> v;
    for (int npr : {Npr_TCH, Npr_Axial_PV})
        for (float asylim : {60.0f, 20.0f}) {
            Peak_Case c;
            c.npr = npr;
            c.asylim = asylim;
            c.name = std::string(npr == Npr_TCH ? "tch" : "axial") + (asylim > 30.0f ? " below AsyLim" : " beyond AsyLim");
            c.par = base_par(npr);
            // Scale, U, V, W, X, Y, Shape1, the cell, Zero-free shifts, the axial pair and
            // asymmetry; U shared with S_L and W with Asy1.
            c.refined = {{slot::Scale}, {slot::U, slot::S_L}, {slot::V}, {slot::W, slot::Asy1}, {slot::X},
                         {slot::Y}, {slot::Shape1}, {slot::Cell_A, slot::Cell_A + 1, slot::Cell_A + 2},
                         {slot::D_L}, {slot::Asy2}};
            v.push_back(c);
        }
    return v;
}

TEST(DerivativeDistribution, GivesThePointRoutinesShares) {
    for (const Peak_Case& c : cases()) {
        const Peak_Set_Up s = set_up(c);
        const float H = s.refl[0].Fwhm, centre = s.refl[0].Two_Theta;
        for (float z : {-1.7f, -0.4f, 0.2f, 1.1f}) {
            const float x = centre + z * H;
            std::vector<float> d;
            ASSERT_GT(point_row(c, s, x, false, d), 0.0f) << c.name;
            const std::vector<float> e = distributed_row(c, s, x);
            for (int p = 0; p < s.npar; ++p)
                EXPECT_NEAR(e[p], d[p], 2e-5f * std::fabs(d[p]) + 1e-6f) << c.name << " z=" << z << " p=" << p + 1;
        }
    }
}

// Beyond AsyLim the axial pair and the asymmetry move nothing: a parameter they share
// with U or W takes the share of U or W (their entries alone are stored there).
TEST(DerivativeDistribution, SharedAxialAndAsymmetryParametersBeyondAsyLimKeepTheirWidthShare) {
    for (const Peak_Case& c : cases()) {
        if (c.asylim > 30.0f) continue;
        for (bool planned : {false, true}) {
            const Peak_Set_Up s = set_up(c);
            const float H = s.refl[0].Fwhm, centre = s.refl[0].Two_Theta;
            for (float z : {-0.8f, 0.3f, 1.4f}) {
                const float x = centre + z * H;
                std::vector<float> d, dp, dm;
                const float y = point_row(c, s, x, planned, d);
                // Central difference of U (with S_L, which changes nothing here).
                for (int slot_k : {slot::U, slot::W}) {
                    const int p = slot_k == slot::U ? 1 : 3;
                    Peak_Case cp = c, cm = c;
                    const float h = 1e-3f;
                    cp.par[static_cast<std::size_t>(slot_k - 1)] += h;
                    cm.par[static_cast<std::size_t>(slot_k - 1)] -= h;
                    const double fd = (point_row(cp, set_up(cp), x, planned, dp) -
                                       point_row(cm, set_up(cm), x, planned, dm)) / (2.0 * h);
                    ASSERT_NE(fd, 0.0) << c.name;
                    EXPECT_NEAR(d[static_cast<std::size_t>(p)], fd, 2e-2 * std::fabs(fd) + 3e-6 * y / h)
                        << c.name << (planned ? " planned" : "") << " slot " << slot_k << " z=" << z;
                }
            }
        }
    }
}

// The general codes likewise: beyond AsyLim the asymmetry coefficients move nothing, and
// one that shares its parameter with W leaves W's share to it (a finite difference).
TEST(DerivativeDistribution, GeneralCodesBeyondAsyLimKeepTheWidthShareOfASharedAsymmetryParameter) {
    for (int npr : {Npr_Pseudo_Voigt, Npr_Pearson_VII}) {
        Peak_Case c;
        c.npr = npr;
        c.asylim = 20.0f;
        c.name = npr == Npr_Pseudo_Voigt ? "pseudo-Voigt" : "Pearson VII";
        c.par = base_par(npr);
        if (npr == Npr_Pearson_VII) c.par[slot::Shape1 - 1] = 1.8f;
        c.refined = {{slot::Scale}, {slot::U}, {slot::W, slot::Asy1}, {slot::Asy2}};
        const Peak_Set_Up s = set_up(c);
        const float H = s.refl[0].Fwhm, centre = s.refl[0].Two_Theta;
        for (float z : {-0.8f, 0.3f, 1.4f}) {
            const float x = centre + z * H;
            std::vector<float> d, dp, dm;
            const float y = point_row(c, s, x, false, d);
            ASSERT_GT(y, 0.0f) << c.name;
            Peak_Case cp = c, cm = c;
            const float h = 1e-3f;
            cp.par[slot::W - 1] += h;
            cm.par[slot::W - 1] -= h;
            const double fd =
                (point_row(cp, set_up(cp), x, false, dp) - point_row(cm, set_up(cm), x, false, dm)) / (2.0 * h);
            ASSERT_NE(fd, 0.0) << c.name;
            EXPECT_NEAR(d[2], fd, 2e-2 * std::fabs(fd) + 3e-6 * y / h) << c.name << " z=" << z;
            EXPECT_EQ(d[3], 0.0f) << c.name << " Asy2 moves nothing beyond AsyLim";
        }
    }
}

// GauSiz enters HG^2 as GauSiz/cos^2(theta), like W: its share per unit entry is that of
// U, V, W (half the HG slope over HG), on the point path and in the code-7 distribution.
TEST(DerivativeDistribution, GaussianSizeShareIsTheSlopeOfTheComputedIntensity) {
    for (float gausiz : {0.0f, 0.02f}) {
        Peak_Case c;
        c.npr = Npr_TCH;
        c.name = "tch GauSiz " + std::to_string(gausiz);
        c.par = base_par(Npr_TCH);
        c.par[slot::GauSiz - 1] = gausiz;
        c.refined = {{slot::Scale}, {slot::GauSiz}};
        const Peak_Set_Up s = set_up(c);
        const float H = s.refl[0].Fwhm, centre = s.refl[0].Two_Theta;
        for (bool planned : {false, true})
            for (float z : {-1.3f, 0.0f, 0.6f, 2.1f}) {
                const float x = centre + z * H;
                std::vector<float> d, dp, dm;
                const float y = point_row(c, s, x, planned, d);
                ASSERT_GT(y, 0.0f) << c.name;
                Peak_Case cp = c, cm = c;
                const float h = 2e-3f;
                cp.par[slot::GauSiz - 1] += h;
                cm.par[slot::GauSiz - 1] -= h;
                const double fd = (point_row(cp, set_up(cp), x, planned, dp) -
                                   point_row(cm, set_up(cm), x, planned, dm)) / (2.0 * h);
                ASSERT_GT(std::fabs(fd), 1e-3 * y) << c.name << " z=" << z;
                EXPECT_NEAR(d[1], fd, 2e-2 * std::fabs(fd) + 3e-6 * y / h)
                    << c.name << (planned ? " planned" : "") << " z=" << z;
                if (!planned) {
                    EXPECT_NEAR(distributed_row(c, s, x)[1], fd, 2e-2 * std::fabs(fd) + 3e-6 * y / h)
                        << c.name << " distribution z=" << z;
                }
            }
    }
}

// The peak taken reflection by reflection (eight points at a time, in lanes where its
// asymmetry is 1) at sixteen points from x on, where Omega A stays below 1e-10.
void reflection_major_rows_are_zero(const Peak_Case& c, Peak_Set_Up s, float x) {
    for (float asylim : {60.0f, 20.0f}) {
        s.pat.AsyLim = asylim;
        const auto roles = Build_Parameter_Roles(s.opt, s.par_num, s.glb_num, s.npar);
        const Role_Plan plan = Build_Role_Plan(roles);
        Point_Phase_Inputs ph;
        ph.Npr = c.npr;
        ph.Par = c.par.data();
        ph.Roles = roles;
        ph.Plan = &plan;
        ASSERT_TRUE(Axial_Derivatives_Planned(ph, s.npar));
        odx::Axial_Cache_Type axial;
        Reflection_Profile r = s.refl[0];
        if (Prepare_Axial_Set_Up(s.pat, ph, r, axial)) r.Axial = &axial;
        const std::size_t n = 16, row = static_cast<std::size_t>(s.npar);
        std::vector<float> xs, sums(n, 0.0f), rows(n * row, 0.0f);
        std::vector<float*> row_of, values(n, nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            xs.push_back(x + 1e-3f * static_cast<float>(i) * r.Fwhm);
            row_of.push_back(rows.data() + i * row);
        }
        const std::vector<int> firsts(n, 0);
        Point_Deriv_Run run;
        run.Count = static_cast<int>(n);
        run.X = xs.data();
        run.Sum = sums.data();
        run.Deriv = row_of.data();
        run.Values = values.data();
        run.First = firsts.data();
        Add_Axial_Peak_Derivatives(s.pat, ph, r, 0, s.dersto.data(), run);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_GT(sums[i], 0.0f) << c.name << " point " << i;
            for (std::size_t p = 0; p < row; ++p)
                EXPECT_EQ(rows[i * row + p], 0.0f) << c.name << " AsyLim " << asylim << " point " << i << " p " << p + 1;
        }
    }
}

// A peak whose Omega A is 1e-10 or less at the point gives no parameter a share, the
// intensity's (scale) neither, on every path of the point routine.
TEST(DerivativeDistribution, NoShareWhereOmegaTimesAIsAtMostOneTenthOfABillionth) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        Peak_Case c;
        c.npr = npr;
        c.name = npr == Npr_TCH ? "tch" : "axial";
        c.par = base_par(npr);
        // A Gaussian peak (code 7: mixing 1e-6, wide): Omega near 1e-12 at 3.3 widths above
        // the centre for code 12, near 6e-11 at 28 widths for code 7.
        c.par[slot::Shape1 - 1] = 0.0f;
        c.par[slot::X - 1] = 0.0f;
        c.par[slot::Y - 1] = 0.0f;
        if (npr == Npr_TCH) c.par[slot::W - 1] = 10.0f;
        const float reach = npr == Npr_TCH ? 28.0f : 3.3f;
        for (const auto& refined : std::vector<std::vector<std::vector<int>>>{
                 {{slot::Scale}}, {{slot::Scale}, {slot::U}, {slot::Cell_A, slot::Cell_A + 1, slot::Cell_A + 2}}}) {
            c.refined = refined;
            const Peak_Set_Up s = set_up(c);
            const float x = s.refl[0].Two_Theta + reach * s.refl[0].Fwhm;
            for (bool planned : {false, true}) {
                std::vector<float> d;
                const float y = point_row(c, s, x, planned, d);
                ASSERT_GT(y, 0.0f) << c.name;
                for (int p = 0; p < s.npar; ++p)
                    EXPECT_EQ(d[static_cast<std::size_t>(p)], 0.0f) << c.name << " npar " << s.npar << " p " << p + 1;
            }
            const std::vector<float> e = distributed_row(c, s, x);
            for (float v : e) EXPECT_EQ(v, 0.0f) << c.name;
            if (s.npar > 1) reflection_major_rows_are_zero(c, s, x);
        }
    }
}

// The hkl-shift coefficients move the peak: with a shift model their entries take the
// position share, the one the zero shift takes per unit of its entry.
TEST(DerivativeDistribution, ShiftCoefficientsOfAShiftModelTakeThePositionShare) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        Peak_Case c;
        c.npr = npr;
        c.name = npr == Npr_TCH ? "tch" : "axial";
        c.par = base_par(npr);
        c.refined = {{slot::Scale}};
        Peak_Set_Up s = set_up(c);
        s.npar = 3;
        s.glb_num[glb::Zero - 1] = 2;
        s.par_num[slot::Hkl_Shift_First - 1] = 3;
        s.dersto = {s.dersto[0], 0.7f, 0.7f};
        const float x = s.refl[0].Two_Theta + 0.3f * s.refl[0].Fwhm;
        for (bool model : {true, false}) {
            s.opt.Hkl_Shift_Model = model;
            const std::vector<float> e = distributed_row(c, s, x);
            ASSERT_NE(e[1], 0.0f) << c.name;
            if (model)
                EXPECT_FLOAT_EQ(e[2], e[1]) << c.name;
            else
                EXPECT_NE(e[2], e[1]) << c.name;  // without a model: the intensity's share
        }
    }
}

}  // namespace
}  // namespace korvane
