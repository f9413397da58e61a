// Every derivative that the reflection set-up and the point routine return together
// is checked against central differences of the calculated intensity.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace korvane {
namespace {

// A one-phase model with one reflection (111) of a cubic cell.
struct Model {
    int npr = Npr_Pseudo_Voigt;
    std::array<float, 97> par{};
    std::array<float, 9> glb{};
    float lambda1 = 1.5406f;
    float asylim = 0.0f;
    bool cos2 = false;
    std::array<float, 3> hkl{1.0f, 1.0f, 1.0f};
    float strain = 0.0f;
    float cci = 0.0f;  // instrumental Lorentzian width
    int strain_model = 0;     // quartic strain of a Laue class (0: none)
    bool size_quadratic = false;
    int mods = 0;             // generalised hkl shift (0: none)
    std::array<float, 3> kvec{};  // propagation vector added to the indices
    std::array<float, 3> ksign{1.0f, 1.0f, 1.0f};  // signs of the codes of its components
};

Model base_model(int npr, bool asym) {
    Model m;
    m.npr = npr;
    auto& p = m.par;
    p[slot::Scale - 1] = 2.5f;
    p[slot::U - 1] = 0.04f;
    p[slot::V - 1] = -0.02f;
    p[slot::W - 1] = 0.03f;
    for (int k = 0; k < 3; ++k) p[slot::Cell_A - 1 + k] = 1.0f / 16.0f;
    p[slot::GauSiz - 1] = 0.002f;
    p[slot::Shape1 - 1] = npr == Npr_Pearson_VII ? 1.4f : 0.3f;
    p[slot::X - 1] = npr == Npr_Pearson_VII ? 0.2f : (npr == Npr_Satellite_PV ? 0.12f : 0.004f);
    p[slot::Y - 1] = npr == Npr_Pearson_VII ? 0.1f : (npr == Npr_Satellite_PV ? 0.08f : 0.02f);
    p[slot::LorStr - 1] = npr == Npr_TCH ? 0.0f : 0.1f;
    if (npr == Npr_TCH) p[slot::X - 1] = 0.05f;
    p[slot::S_L - 1] = npr == Npr_Satellite_PV ? 0.004f : 0.02f;
    p[slot::D_L - 1] = npr == Npr_Satellite_PV ? 0.05f : 0.012f;
    p[slot::Ur - 1] = 0.05f;
    p[slot::Vr - 1] = -0.01f;
    p[slot::Wr - 1] = 0.06f;
    p[slot::Etar0 - 1] = 0.5f;
    p[slot::Xr - 1] = 0.003f;
    if (asym) {
        p[slot::Asy1 - 1] = 0.06f;
        p[slot::Asy2 - 1] = 0.02f;
        p[slot::Asy3 - 1] = 0.015f;
        p[slot::Asy4 - 1] = -0.01f;
        m.asylim = 60.0f;
    }
    m.glb[glb::Zero - 1] = 0.01f;
    m.glb[glb::SyCos - 1] = 0.02f;
    m.glb[glb::SySin - 1] = -0.015f;
    return m;
}

// A refined quantity: a slot, a global parameter or the wavelength.
struct Param {
    std::string name;
    int slot = 0;  // phase slot, or
    int glb = 0;   // global parameter
    float step = 0.0f;  // difference step; 0: 1e-3 of the value, at least 1e-4
    float rel = 1e-2f;  // relative tolerance
    int vec = 0;        // or component 1..3 of the propagation vector
};

struct Derivative_Case {
    std::string name;
    int npr;
    bool asym;
    bool cos2;
    std::vector<Param> params;
};

std::vector<Param> common_params(bool asym) {
    std::vector<Param> v = {{"Scale", slot::Scale}, {"U", slot::U},   {"V", slot::V},     {"W", slot::W},
                            {"GauSiz", slot::GauSiz}, {"Zero", 0, glb::Zero, 2e-3f},
                            {"SyCos", 0, glb::SyCos, 2e-3f}, {"SySin", 0, glb::SySin, 2e-3f}};
    if (asym)
        for (auto p : std::vector<Param>{{"Asy1", slot::Asy1}, {"Asy2", slot::Asy2}, {"Asy3", slot::Asy3},
                                         {"Asy4", slot::Asy4}})
            v.push_back(p);
    return v;
}

std::vector<Param> with(std::vector<Param> v, std::vector<Param> extra) {
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

// Calculated intensity at x with derivatives for the parameters of the case.
float calculate(const Model& m, const std::vector<Param>& params, float x, std::vector<float>* deriv) {
    const int npar = static_cast<int>(params.size());
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    std::array<int, 3> vec_num{};
    for (int p = 0; p < npar; ++p) {
        if (params[p].slot) par_num[params[p].slot - 1] = p + 1;
        if (params[p].glb) glb_num[params[p].glb - 1] = p + 1;
        if (params[p].vec) vec_num[params[p].vec - 1] = p + 1;
    }
    const std::array<float, 3> H{m.hkl[0] + m.kvec[0], m.hkl[1] + m.kvec[1], m.hkl[2] + m.kvec[2]};
    Reflection_Setup_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.Par_Num = par_num.data();
    in.Glb = m.glb;
    in.Glb_Num = glb_num;
    in.Lambda1 = m.lambda1;
    in.AsyLim = m.asylim;
    in.Cos2Theta_Shift = m.cos2;
    in.Vector_Num = vec_num.data();
    in.Vector_Sign = m.ksign;
    // Micro-structure terms of the reflection from the current coefficients.
    const Micro_Pattern mp{0, m.lambda1, 0.0f, 0.0f};
    const auto& p = m.par;
    const float Q = p[5] * m.hkl[0] * m.hkl[0] + p[6] * m.hkl[1] * m.hkl[1] + p[7] * m.hkl[2] * m.hkl[2] +
                    p[8] * m.hkl[1] * m.hkl[2] + p[9] * m.hkl[0] * m.hkl[2] + p[10] * m.hkl[0] * m.hkl[1];
    Micro_Deriv sd{}, zd{}, hd{};
    float strain = m.strain, size = 0.0f, shift = 0.0f;
    if (m.strain_model) {
        strain = Strain_Quartic(mp, m.strain_model, m.hkl, Q, &p[slot::Strain_First - 1], &sd);
        in.Strain_Deriv = &sd;
    }
    if (m.size_quadratic) {
        size = Size_Broadening_Simple(mp, 0, true, m.hkl, Q, false, &p[slot::Size_First - 1], &zd);
        in.Size_Deriv = &zd;
    }
    if (m.mods == 1) {
        // Shift along a direction of the cubic cell a = 4 (Shift1, slot 38).
        odx::Cell_Type cell;
        odx::Define_Cell({4, 4, 4}, {90, 90, 90}, cell);
        Micro_Phase ph;
        ph.ModS = 1;
        ph.Cell_Type = &cell;
        ph.Shift_Axis = {0, 0, 1};
        ph.Shift_Axis_Norm = 1.0f / 16.0f;
        const Micro_Metric g{p[5], p[6], p[7], p[8], p[9], p[10]};
        shift = Hkl_Shift(mp, ph, m.hkl, 0.0f, Q, g, 1.0f, p.data(), &hd);
        in.Shift_Deriv = &hd;
        in.Shift_First_Slot = Hkl_Shift_First_Slot(1);
    } else if (m.mods) {
        const float sin2 = Q * m.lambda1 * m.lambda1 / 4;
        shift = Hkl_Shift_Generalised(mp, m.mods, m.hkl, std::sqrt(sin2 / (1 - sin2)), Q,
                                      &p[slot::Hkl_Shift_First - 1], &hd);
        in.Shift_Deriv = &hd;
    }
    std::vector<Reflection_Profile> refl(1);
    std::vector<float> dersto(npar > 0 ? npar : 1);
    int negG = 0, negL = 0;
    Calc_Reflection_Profiles(in, H, 1, strain, size, shift, 0.0f, m.cci, 1200.0f, 0.9f, npar, dersto, refl[0],
                             negG, negL);
    refl[0].Intensity_Factor = 3.0f;
    Role_Options opt;
    opt.Npr = m.npr;
    opt.No_Size = !m.size_quadratic;
    opt.Hkl_Shift_Model = m.mods != 0;
    opt.Nvk = 1;
    opt.Vector_Num = vec_num.data();
    const auto roles = Build_Parameter_Roles(opt, par_num, glb_num, npar);
    Point_Phase_Inputs ph;
    ph.Npr = m.npr;
    ph.Par = m.par.data();
    ph.Roles = roles;
    Point_Pattern_Inputs pat;
    pat.Zero = m.glb[glb::Zero - 1];
    pat.SyCos = m.glb[glb::SyCos - 1];
    pat.SySin = m.glb[glb::SySin - 1];
    pat.Cos2Theta_Shift = m.cos2;
    pat.AsyLim = m.asylim;
    pat.Wdt = 30.0f;
    std::vector<float> d(npar > 0 ? npar : 1);
    bool illegal = false;
    const float y = Calc_Yi_Point(x, pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl, 0, 0,
                                  [&](int) { return dersto.data(); }, npar, d, &illegal);
    EXPECT_FALSE(illegal);
    if (deriv) *deriv = d;
    return y;
}

float& value_of(Model& m, const Param& p) {
    if (p.vec) return m.kvec[p.vec - 1];
    if (p.glb == glb::Lambda) return m.lambda1;
    if (p.glb) return m.glb[p.glb - 1];
    return m.par[p.slot - 1];
}

void check_model(const Model& m, const Derivative_Case& c) {
    // The peak centre and width from one evaluation without derivatives.
    std::vector<float> d;
    Reflection_Setup_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.Glb = m.glb;
    in.Lambda1 = m.lambda1;
    Reflection_Profile r;
    int ng = 0, nl = 0;
    Calc_Reflection_Profiles(in, {m.hkl[0] + m.kvec[0], m.hkl[1] + m.kvec[1], m.hkl[2] + m.kvec[2]}, 1, 0, 0, 0, 0,
                             m.cci, 1, 1, 0, {}, r, ng, nl);
    // (The micro-structure terms are small: the sampled points stay around the peak.)
    const float H = r.Fwhm;
    const float centre = r.Two_Theta;
    for (float z : {-2.3f, -0.9f, -0.25f, 0.1f, 0.45f, 1.2f, 2.8f}) {
        const float x = centre + z * H;
        const float y = calculate(m, c.params, x, &d);
        ASSERT_GT(y, 0.0f) << c.name;
        for (std::size_t p = 0; p < c.params.size(); ++p) {
            Model mp = m, mm = m;
            float& vp = value_of(mp, c.params[p]);
            float& vm = value_of(mm, c.params[p]);
            const float v0 = vp;
            const float h = c.params[p].step > 0.0f ? c.params[p].step : std::max(std::fabs(v0) * 1e-3f, 1e-4f);
            vp = v0 + h;
            vm = v0 - h;
            const double hp = static_cast<double>(vp) - v0, hm = static_cast<double>(v0) - vm;
            const double fd = (calculate(mp, c.params, x, nullptr) - calculate(mm, c.params, x, nullptr)) / (hp + hm);
            // Tolerance: relative to the derivative, floored by the curvature-free noise of y.
            const double tol = c.params[p].rel * std::fabs(fd) + 3e-6 * y / h;
            const double sign = c.params[p].vec ? m.ksign[c.params[p].vec - 1] : 1.0;
            EXPECT_NEAR(d[p], sign * fd, tol) << c.name << " " << c.params[p].name << " z=" << z << " ratio " << d[p] / fd;
        }
    }
}

void check_case(const Derivative_Case& c) {
    Model m = base_model(c.npr, c.asym);
    m.cos2 = c.cos2;
    check_model(m, c);
}

TEST(PointDerivatives, AgreeWithCentralDifferencesForEveryShape) {
    const Param Shape1{"Shape1", slot::Shape1}, X{"X", slot::X}, Y{"Y", slot::Y}, LorStr{"LorStr", slot::LorStr};
    const Param S_L{"S_L", slot::S_L}, D_L{"D_L", slot::D_L};
    // The axial-divergence shape gives its position slope to about 2%. Its S_L and D_L
    // slopes are checked to 3 % against the exact convolution below; central differences
    // of the node sums differ from them by 5 to 10 % (see there).
    const Param Ax_SL{"S_L", slot::S_L, 0, 0.0f, 0.12f}, Ax_DL{"D_L", slot::D_L, 0, 0.0f, 0.12f};
    auto axial = [](std::vector<Param> v) {
        for (auto& p : v)
            if (p.glb) p.rel = 0.025f;
        return v;
    };
    const std::vector<Derivative_Case> cases = {
        {"gaussian", Npr_Gaussian, false, false, common_params(false)},
        {"gaussian_asym", Npr_Gaussian, true, false, common_params(true)},
        {"lorentzian", Npr_Lorentzian, false, true, common_params(false)},
        {"lorentzian_asym", Npr_Lorentzian, true, false, common_params(true)},
        {"mod_lorentzian", Npr_Mod_Lorentzian, true, false, common_params(true)},
        {"int_lorentzian", Npr_Int_Lorentzian, false, false, common_params(false)},
        {"pseudo_voigt", Npr_Pseudo_Voigt, false, false, with(common_params(false), {Shape1, X, LorStr})},
        {"pseudo_voigt_asym", Npr_Pseudo_Voigt, true, true, with(common_params(true), {Shape1, X, LorStr})},
        {"pearson_vii", Npr_Pearson_VII, false, false, with(common_params(false), {Shape1, X, Y})},
        {"pearson_vii_asym", Npr_Pearson_VII, true, false, with(common_params(true), {Shape1, X, Y})},
        {"tch", Npr_TCH, false, false, with(common_params(false), {X, Y, LorStr})},
        {"tch_axial_asym", Npr_TCH, true, false, with(axial(common_params(true)), {X, Y, Ax_SL, Ax_DL})},
        {"split_pv", Npr_Split_PV, false, false,
         with(common_params(false),
              {Shape1, X, LorStr, {"Etar0", slot::Etar0}, {"Xr", slot::Xr}, {"Ur", slot::Ur}, {"Vr", slot::Vr},
               {"Wr", slot::Wr}, S_L, D_L})},
        {"split_pv_asym", Npr_Split_PV, true, false,
         with(common_params(true), {Shape1, {"Etar0", slot::Etar0}, {"Ur", slot::Ur}, {"Wr", slot::Wr}, S_L})},
        {"axial_pv", Npr_Axial_PV, false, false, with(common_params(false), {Shape1, X, LorStr})},
        {"axial_pv_asym", Npr_Axial_PV, true, false,
         with(axial(common_params(true)), {Shape1, X, LorStr, Ax_SL, Ax_DL})},
        {"satellites", Npr_Satellite_PV, false, false, with(common_params(false), {Shape1, X, Y, S_L, D_L})},
        {"satellites_asym", Npr_Satellite_PV, true, false, with(common_params(true), {Shape1, X, Y, S_L, D_L})},
    };
    for (const auto& c : cases) check_case(c);
}

// A split peak is normalised by both halves: the widths and mixings of the side that
// does not hold the point still move its value (through the area), so their slopes there
// are not zero. Points on each side, every width and mixing of both sides.
TEST(PointDerivatives, SplitPeakWidthsAndMixingsOfTheOtherSideMoveThePointThroughTheArea) {
    const std::vector<Param> params = {{"U", slot::U},         {"W", slot::W},   {"Shape1", slot::Shape1},
                                       {"Ur", slot::Ur},       {"Wr", slot::Wr}, {"Etar0", slot::Etar0}};
    Model m = base_model(Npr_Split_PV, false);
    m.par[slot::S_L - 1] = m.par[slot::D_L - 1] = 0.0f;
    Reflection_Setup_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.Glb = m.glb;
    in.Lambda1 = m.lambda1;
    Reflection_Profile r;
    int ng = 0, nl = 0;
    Calc_Reflection_Profiles(in, m.hkl, 1, 0, 0, 0, 0, m.cci, 1, 1, 0, {}, r, ng, nl);
    for (float z : {-1.6f, -0.5f, 0.5f, 1.6f}) {
        const float x = r.Two_Theta + z * r.Fwhm;
        std::vector<float> d;
        const float y = calculate(m, params, x, &d);
        ASSERT_GT(y, 0.0f);
        // Left slots 0..2, right slots 3..5; the point is on the right for z > 0 (the
        // shift of the peak is far below these steps).
        const std::size_t other = z > 0.0f ? 0 : 3;
        for (std::size_t p = 0; p < params.size(); ++p) {
            Model mp = m, mm = m;
            const float h = 1e-3f;
            mp.par[static_cast<std::size_t>(params[p].slot - 1)] += h;
            mm.par[static_cast<std::size_t>(params[p].slot - 1)] -= h;
            const double fd = (calculate(mp, params, x, nullptr) - calculate(mm, params, x, nullptr)) / (2.0 * h);
            if (p >= other && p < other + 3) {
                EXPECT_GT(std::fabs(fd), 0.02 * y) << params[p].name << " z=" << z << " (side not in use)";
            }
            EXPECT_NEAR(d[p], fd, 1e-2 * std::fabs(fd) + 3e-6 * y / h) << params[p].name << " z=" << z;
        }
    }
}

// Code 11: S_L widens the left half below 90 degrees and D_L the right half above, the
// side being chosen by the set-up's angle (sample shifts, no zero). Points on both sides
// of a low, a high and a near-90 peak; in the last one the zero carries the position
// across 90 while the set-up's angle stays below it, so S_L still widens the left half.
TEST(PointDerivatives, SplitPeakLowAndHighAngleWidthsFollowTheSetUpSide) {
    const std::vector<Param> params = {{"S_L", slot::S_L}, {"D_L", slot::D_L}, {"U", slot::U},
                                       {"Ur", slot::Ur},   {"Zero", 0, glb::Zero, 2e-3f}};
    struct Case {
        const char* name;
        std::array<float, 3> hkl;
        float lambda, zero;
        bool sl_moves, dl_moves;  // which of the two moves the peak
    };
    // (222) of a = 4 at lambda 1.63086: 2theta 89.85, with the zero 0.3 the peak at 90.15.
    const Case cases[] = {{"low", {1, 1, 1}, 1.5406f, 0.01f, true, false},
                          {"high", {3, 3, 1}, 1.5406f, 0.01f, false, true},
                          {"near_90", {2, 2, 2}, 1.63086f, 0.3f, true, false}};
    for (const Case& c : cases) {
        Model m = base_model(Npr_Split_PV, false);
        m.par[slot::S_L - 1] = 0.03f;
        m.par[slot::D_L - 1] = 0.04f;
        m.hkl = c.hkl;
        m.lambda1 = c.lambda;
        m.glb[glb::Zero - 1] = c.zero;
        Reflection_Setup_Inputs in;
        in.Npr = m.npr;
        in.Par = m.par.data();
        in.Glb = m.glb;
        in.Lambda1 = m.lambda1;
        Reflection_Profile r;
        int ng = 0, nl = 0;
        Calc_Reflection_Profiles(in, m.hkl, 1, 0, 0, 0, 0, m.cci, 1, 1, 0, {}, r, ng, nl);
        const float pos = r.Two_Theta + c.zero;  // the sample shifts are below 0.02 degrees
        if (std::string(c.name) == "near_90") {
            ASSERT_LT(r.Two_Theta, 89.95f);
            ASSERT_GT(pos, 90.05f);
        }
        for (float z : {-1.4f, -0.4f, 0.4f, 1.4f}) {
            const float x = pos + z * r.Fwhm;
            std::vector<float> d;
            const float y = calculate(m, params, x, &d);
            ASSERT_GT(y, 0.0f) << c.name;
            for (std::size_t p = 0; p < params.size(); ++p) {
                Model mp = m, mm = m;
                const float h = params[p].glb ? params[p].step : 1e-3f;
                value_of(mp, params[p]) += h;
                value_of(mm, params[p]) -= h;
                const double fd =
                    (calculate(mp, params, x, nullptr) - calculate(mm, params, x, nullptr)) / (2.0 * h);
                const bool moves = p == 0 ? c.sl_moves : p == 1 ? c.dl_moves : true;
                if (moves)
                    EXPECT_GT(std::fabs(fd), 0.01 * y) << c.name << " " << params[p].name << " z=" << z;
                else
                    EXPECT_EQ(d[p], 0.0f) << c.name << " " << params[p].name << " z=" << z;
                EXPECT_NEAR(d[p], fd, 1e-2 * std::fabs(fd) + 3e-6 * y / h)
                    << c.name << " " << params[p].name << " z=" << z << " ratio " << d[p] / fd;
            }
        }
    }
}

// The axial-divergence peak of the point routine: its centre, width and mixing.
struct Axial_Peak {
    float x0 = 0.0f, H = 0.0f, eta = 0.0f, pos = 0.0f;
};
Axial_Peak axial_peak(const Model& m) {
    Reflection_Setup_Inputs in;
    in.Npr = m.npr;
    in.Par = m.par.data();
    in.Glb = m.glb;
    in.Lambda1 = m.lambda1;
    in.AsyLim = m.asylim;
    Reflection_Profile r;
    int ng = 0, nl = 0;
    Calc_Reflection_Profiles(in, m.hkl, 1, 0, 0, 0, 0, m.cci, 1, 1, 0, {}, r, ng, nl);
    Point_Pattern_Inputs pat;
    pat.Zero = m.glb[glb::Zero - 1];
    pat.SyCos = m.glb[glb::SyCos - 1];
    pat.SySin = m.glb[glb::SySin - 1];
    const auto& p = m.par;
    const float eta = m.npr == Npr_TCH ? r.Eta : p[slot::Shape1 - 1] + p[slot::X - 1] * r.Two_Theta + p[slot::LorStr - 1] * r.Fwhm;
    return {r.Two_Theta, r.Fwhm, eta, Shifted_Position(pat, p.data(), true, r.Two_Theta)};
}

// The S_L and D_L slopes that the point routine returns, against central differences of
// the exact convolution (adaptive quadrature, tools/math_oracle/profile_axial_oracle.py),
// to the figure of the library's own test: 3 % of the slope, and 0.6 % of 1/(H S_L)
// where a slope passes through zero. Central differences of the routine's own value
// are no reference here: its Gauss-Legendre sums carry the error of the square-root end
// of the weight function, and that error moves with S_L and D_L (5 to 10 % of these
// slopes at this peak), while the slopes are formed from the exact derivative of the
// weight.
TEST(PointDerivatives, AxialDivergenceSlopesMatchThoseOfTheExactConvolution) {
    struct Row {
        int npr;
        float z;                  // (x - x0)/H
        double x, pos, eta, H;    // the peak that the reference was made for
        double value, dS, dD;     // exact profile and its slopes
    };
    // The peak (111) of base_model(npr) with AsyLim 60 and no Berar-Baldinozzi terms.
    const Row rows[] = {
#include "axial_point_slopes.inc"
    };
    const std::vector<Param> params = {{"S_L", slot::S_L}, {"D_L", slot::D_L}};
    // y = |F|^2 corr x intensity factor x scale x profile (calculate(): 1200 x 0.9 x 3 x 2.5).
    const double c = 1200.0 * 0.9 * 3.0 * 2.5;
    int checked = 0;
    double worst = 0.0;
    for (const Row& row : rows) {
        Model m = base_model(row.npr, false);
        m.asylim = 60.0f;
        const Axial_Peak pk = axial_peak(m);
        const float x = pk.x0 + row.z * pk.H;
        // The reference was made for this peak.
        ASSERT_FLOAT_EQ(x, static_cast<float>(row.x)) << row.npr << " z " << row.z;
        ASSERT_FLOAT_EQ(pk.pos, static_cast<float>(row.pos));
        ASSERT_FLOAT_EQ(pk.eta, static_cast<float>(row.eta));
        ASSERT_FLOAT_EQ(pk.H, static_cast<float>(row.H));
        std::vector<float> d;
        const double y = calculate(m, params, x, &d);
        // The node sums give the value itself to a few parts in 1e3 of the maximum.
        EXPECT_NEAR(y / c, row.value, 5e-3 * row.value + 2e-3) << row.npr << " z " << row.z;
        const double floor = 0.006 / (row.H * m.par[slot::S_L - 1]);
        EXPECT_NEAR(d[0] / c, row.dS, 0.03 * std::fabs(row.dS) + floor) << "S_L npr " << row.npr << " z " << row.z;
        EXPECT_NEAR(d[1] / c, row.dD, 0.03 * std::fabs(row.dD) + floor) << "D_L npr " << row.npr << " z " << row.z;
        worst = std::max({worst, std::fabs(d[0] / c - row.dS) / (std::fabs(row.dS) + floor / 0.03),
                          std::fabs(d[1] / c - row.dD) / (std::fabs(row.dD) + floor / 0.03)});
        ++checked;
    }
    EXPECT_EQ(checked, 14);
    std::printf("point routine: worst S_L/D_L slope error %.3f of the slope (floored)\n", worst);
}

// Prints the peaks for which the reference above is made (see the generator).
TEST(PointDerivatives, DISABLED_PrintAxialPeaks) {
    for (int npr : {Npr_TCH, Npr_Axial_PV}) {
        Model m = base_model(npr, false);
        m.asylim = 60.0f;
        const Axial_Peak pk = axial_peak(m);
        for (float z : {-2.3f, -0.9f, -0.25f, 0.1f, 0.45f, 1.2f, 2.8f})
            std::printf("%d %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", npr, z, pk.x0 + z * pk.H, pk.pos, pk.eta, pk.H,
                        m.par[slot::S_L - 1], m.par[slot::D_L - 1]);
    }
}

// The cell and the wavelength move the peak; their entries carry that shift only, so
// they are checked on peaks whose widths and shape do not vary with the angle.
TEST(PointDerivatives, CellAndWavelengthMoveThePeak) {
    // Steps that move the peak by about 1e-3 degrees, far above the resolution of a
    // single-precision angle.
    const std::vector<Param> params = {{"Cell_A", slot::Cell_A, 0, 3e-6f}, {"Cell_B", slot::Cell_A + 1, 0, 3e-6f},
                                       {"Cell_D", slot::Cell_A + 3, 0, 3e-6f}, {"Cell_F", slot::Cell_A + 5, 0, 3e-6f},
                                       {"Lambda", 0, glb::Lambda, 5e-5f}, {"Zero", 0, glb::Zero, 2e-3f}};
    for (int npr : {Npr_Gaussian, Npr_Lorentzian, Npr_Pseudo_Voigt, Npr_Pearson_VII, Npr_TCH, Npr_Split_PV,
                    Npr_Axial_PV}) {
        Model m = base_model(npr, false);
        m.par[slot::U - 1] = m.par[slot::V - 1] = m.par[slot::GauSiz - 1] = 0.0f;
        m.par[slot::X - 1] = m.par[slot::Y - 1] = 0.0f;
        m.par[slot::Ur - 1] = m.par[slot::Vr - 1] = m.par[slot::Xr - 1] = 0.0f;
        if (npr == Npr_Split_PV) m.par[slot::S_L - 1] = m.par[slot::D_L - 1] = 0.0f;
        m.cci = 0.04f;
        m.hkl = {2.0f, 1.0f, 1.0f};
        check_model(m, {"position_" + std::to_string(npr), npr, false, false, params});
    }
}

// A satellite H = (h, k, l) + k: the components of the propagation vector move it with
// the cell's metric, each entry carrying the sign of the component's code.
TEST(PointDerivatives, PropagationVectorMovesTheSatellite) {
    for (int npr : {Npr_Gaussian, Npr_Pseudo_Voigt, Npr_TCH, Npr_Split_PV}) {
        Model m = base_model(npr, false);
        m.par[slot::U - 1] = m.par[slot::V - 1] = m.par[slot::GauSiz - 1] = 0.0f;
        m.par[slot::X - 1] = m.par[slot::Y - 1] = 0.0f;
        m.par[slot::Ur - 1] = m.par[slot::Vr - 1] = m.par[slot::Xr - 1] = 0.0f;
        if (npr == Npr_Split_PV) m.par[slot::S_L - 1] = m.par[slot::D_L - 1] = 0.0f;
        m.cci = 0.04f;
        m.hkl = {2.0f, 1.0f, 0.0f};
        m.kvec = {0.5f, 0.0f, 0.25f};
        // A cell with off-diagonal terms, so that every component takes its cross terms.
        m.par[slot::Cell_A - 1 + 3] = 0.004f;
        m.par[slot::Cell_A - 1 + 4] = -0.003f;
        m.par[slot::Cell_A - 1 + 5] = 0.005f;
        m.ksign = {1.0f, -1.0f, 1.0f};
        const std::vector<Param> params = {{"kx", 0, 0, 5e-5f, 1e-2f, 1}, {"ky", 0, 0, 5e-5f, 1e-2f, 2},
                                           {"kz", 0, 0, 5e-5f, 1e-2f, 3}, {"Cell_E", slot::Cell_A + 4, 0, 1e-5f}};
        check_model(m, {"vector_" + std::to_string(npr), npr, false, false, params});
    }
}

// Anisotropic strain (quartic form of mmm), quadratic size and generalised hkl shifts
// reach the widths and the position with their coefficients' derivatives.
TEST(PointDerivatives, MicrostructureCoefficients) {
    const std::vector<Param> strain = {{"S_400", slot::Strain_First, 0, 0.0f},
                                       {"S_040", slot::Strain_First + 1, 0, 0.0f},
                                       {"S_220", slot::Strain_First + 3, 0, 0.0f},
                                       {"S_022", slot::Strain_First + 5, 0, 0.0f}};
    const std::vector<Param> size = {{"s1", slot::Size_First}, {"s3", slot::Size_First + 2}, {"s6", slot::Size_First + 5}};
    // Steps that move the peak by some 1e-3 degrees (the shift is linear in them).
    const std::vector<Param> shift = {{"D2_200", slot::Hkl_Shift_First, 0, 0.02f},
                                      {"D2_002", slot::Hkl_Shift_First + 2, 0, 0.02f},
                                      {"D4_400", slot::Hkl_Shift_First + 6, 0, 0.005f},
                                      {"D4_022", slot::Hkl_Shift_First + 11, 0, 0.005f}};
    struct Case {
        const char* name;
        int npr;
        bool asym;
        float xi;
    } cases[] = {{"pv", Npr_Pseudo_Voigt, false, 0.1f}, {"gauss_asym", Npr_Gaussian, true, 0.0f},
                 {"tch", Npr_TCH, false, 0.0f},          {"tch_lorentz_share", Npr_TCH, false, 0.4f},
                 {"split", Npr_Split_PV, false, 0.1f}};
    for (const auto& c : cases) {
        Model m = base_model(c.npr, c.asym);
        m.hkl = {2.0f, 1.0f, 3.0f};
        m.par[slot::LorStr - 1] = c.xi;
        m.strain_model = 3;
        m.mods = 103;
        for (int k = 0; k < 6; ++k) m.par[slot::Strain_First - 1 + k] = 2.0f + 0.5f * k;
        for (int k = 0; k < 9; ++k) m.par[slot::Hkl_Shift_First - 1 + k] = 0.01f * (k + 1);
        std::vector<Param> params = with(strain, shift);
        if (c.npr == Npr_TCH) {
            m.size_quadratic = true;
            for (int k = 0; k < 6; ++k) m.par[slot::Size_First - 1 + k] = 0.5f + 0.1f * k;
            params = with(params, size);
            params.push_back({"LorStr", slot::LorStr, 0, 0.0f});
        }
        check_model(m, {c.name, c.npr, c.asym, false, params});
    }
    // A shift along a direction enters through Shift1.
    for (int npr : {Npr_Pseudo_Voigt, Npr_TCH}) {
        Model m = base_model(npr, false);
        m.hkl = {2.0f, 1.0f, 3.0f};
        m.mods = 1;
        m.par[slot::Shift1 - 1] = 0.03f;
        check_model(m, {"shift_direction", npr, false, false, {{"Shift1", slot::Shift1, 0, 0.002f}}});
    }
}

// A parameter shared by an individual parameter of a special reflection and the axial
// pair or an asymmetry coefficient: codes 7 and 12 give it the role of the pair or the
// coefficient, which come later; the other codes the special reflection's. D-HL, Del_U
// and Del_Y take no role outside code 7.
TEST(PointDerivatives, SpecialReflectionSlotsAndTheAsymmetryShareAParameter) {
    constexpr int c = 110;  // first slot of the special reflection
    struct Case {
        int npr, special_slot, other_slot;
        Param_Role role;
    } cases[] = {
        {Npr_TCH, c, slot::S_L, Param_Role::Axial_SL},
        {Npr_TCH, c + 2, slot::Asy1, Param_Role::Asy_Fa},
        {Npr_TCH, c + 4, 0, Param_Role::Lorentz},
        {Npr_Axial_PV, c + 2, slot::D_L, Param_Role::Axial_DL},
        {Npr_Axial_PV, c + 3, slot::Asy1, Param_Role::Asy_Fa},
        {Npr_Axial_PV, c + 1, 0, Param_Role::None},
        {Npr_Axial_PV, c + 4, 0, Param_Role::None},
        {Npr_Pseudo_Voigt, c + 2, slot::Asy1, Param_Role::Position},
    };
    for (const Case& t : cases) {
        std::vector<int> par_num(c + 5, 0), glb_num(4, 0);
        par_num[static_cast<std::size_t>(t.special_slot - 1)] = 1;
        if (t.other_slot > 0) par_num[static_cast<std::size_t>(t.other_slot - 1)] = 1;
        const int specials[] = {c};
        Role_Options opt;
        opt.Npr = t.npr;
        opt.Special_Slots = specials;
        const auto roles = Build_Parameter_Roles(opt, par_num, glb_num, 1);
        EXPECT_EQ(static_cast<int>(roles[0]), static_cast<int>(t.role))
            << "code " << t.npr << ", slot " << t.special_slot << " with " << t.other_slot;
    }
}

// Code 4: a parameter shared by two of Shape1, X, Y, S_L and D_L takes the role of the
// first of them in that order; these roles replace those of the width and position
// slots before them.
TEST(PointDerivatives, SatelliteShapeSlotsShareAParameter) {
    struct Case {
        int a, b;
        Param_Role role;
    } cases[] = {
        {slot::Shape1, slot::X, Param_Role::Sat_Eta},   {slot::X, slot::Shape1, Param_Role::Sat_Eta},
        {slot::X, slot::Y, Param_Role::Sat_Low},        {slot::Y, slot::D_L, Param_Role::Sat_High},
        {slot::S_L, slot::D_L, Param_Role::Sat_Shift},  {slot::D_L, slot::S_L, Param_Role::Sat_Shift},
        {slot::U2, slot::D_L, Param_Role::Sat_DL},      {slot::Cell_A, slot::Y, Param_Role::Sat_High},
    };
    for (const Case& t : cases) {
        std::vector<int> par_num(120, 0), glb_num(4, 0);
        par_num[static_cast<std::size_t>(t.a - 1)] = 1;
        par_num[static_cast<std::size_t>(t.b - 1)] = 1;
        Role_Options opt;
        opt.Npr = Npr_Satellite_PV;
        const auto roles = Build_Parameter_Roles(opt, par_num, glb_num, 1);
        EXPECT_EQ(static_cast<int>(roles[0]), static_cast<int>(t.role)) << "slots " << t.a << " and " << t.b;
    }
}

}  // namespace
}  // namespace korvane
