#include "profiles/fast_profiles.h"

#include <algorithm>
#include <cmath>

#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"

namespace korvane {

namespace {
constexpr float two_theta_deg = 114.59155f;   // 2 x 180/pi: theta in radians to 2theta in degrees
constexpr int R(Fast_Role r) { return static_cast<int>(r); }
}  // namespace

void Calc_Reflection_Profiles_Fast(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                   const std::array<float, 3>& H, int wavelength, float GGI, float CCI, float FF,
                                   float corr, int npar, std::span<float> dersto, Reflection_Profile& out,
                                   int& neg_G, int& neg_L) {
    const int np = std::min<int>(npar, static_cast<int>(dersto.size()));
    std::fill(dersto.begin(), dersto.begin() + std::max(np, 0), 0.0f);
    auto par = [&](int s) { return in.Par[s - 1]; };
    const Reflection_Entries entries{in, np, dersto};
    auto add = [&](int s, float v) { entries.slot(s, v); };
    auto add_glb = [&](int g, float v) { entries.global(g, v); };
    const int npr = in.Npr;
    const bool tch = npr == Npr_TCH;
    // Widths of the wavelength component: the second one's own U, V, W with a negative Ratio.
    const int su = (wavelength == 2 && in.Lam2_Widths) ? slot::U2 : slot::U;
    const float U = par(su), V = par(su + 1), W = par(su + 2);
    const float GauSiz = par(slot::GauSiz);
    const float X = tch ? par(slot::X) : 0.0f, Y = tch ? par(slot::Y) : 0.0f;
    const float Q = par(6) * H[0] * H[0] + par(7) * H[1] * H[1] + par(8) * H[2] * H[2] + par(9) * H[1] * H[2] +
                    par(10) * H[0] * H[2] + par(11) * H[0] * H[1];
    const float lambda = wavelength == 2 ? in.Lambda2 : in.Lambda1;
    const float sin2 = Q * lambda * lambda / 4.0f;
    out.Valid = false;
    out.Position_Ready = false;
    out.TCH_Slopes_Ready = false;
    // Beyond the wavelength's reach: nothing stored. Q <= 0 (the 000 term, or a metric gone
    // non-positive in a diverging cycle) has no Bragg angle: its d-spacing and 1/tan(theta)
    // would be infinite or NaN.
    if (sin2 > 1.0f || Q <= 0.0f) return;
    out.Valid = true;
    const float cos2 = 1.0f - sin2;
    const float tan2 = sin2 / cos2;
    const float t = std::sqrt(tan2);
    const float theta = std::atan(t);
    out.Tan_Theta = t;
    out.Two_Theta = theta * two_theta_deg;   // no shifts of any kind
    out.D_Spacing = std::sqrt(1.0f / Q);
    out.Tan_2Theta = std::tan(2.0f * theta);
    const float cos_2t = std::cos(2.0f * theta), sin_2t = std::sin(2.0f * theta);
    out.Asym_Flag = out.Two_Theta <= in.AsyLim;
    out.FF = FF;
    out.Corr = corr;
    out.HSS = 0.0f;
    out.Strain_Sign = 1.0f;
    out.Split_Low_Angle = true;
    const float HG2 = W + GGI + GauSiz / cos2 + (V + U * t) * t;
    out.HG_Clamped = HG2 < 0.0f;
    if (out.HG_Clamped) {
        neg_G = -1;
        out.HG = 1.0e-10f;
    } else {
        out.HG = std::sqrt(HG2);
    }
    if (tch) {
        float HL = X * t + CCI + Y * std::sqrt(tan2 + 1.0f);
        if (HL < 0.0f) {
            neg_L = -1;
            HL = 1.0e-10f;
        }
        out.HL = HL;
        float Hw = 0.0f, q = 0.0f, eta = 0.0f, deta_dq = 0.0f;
        TCH_PV_Terms(0, out.HG, HL, Hw, q, &eta);
        TCH_PV_Terms(1, out.HG, HL, Hw, q, nullptr, &out.dH_dHG, &out.dH_dHL);
        TCH_PV_Terms(2, out.HG, HL, Hw, q, nullptr, nullptr, nullptr, &deta_dq);
        out.Fwhm = Hw;
        out.Eta = eta;
        // eta follows q = HL/H.
        out.dEta_dHG = deta_dq * (-HL * out.dH_dHG / (Hw * Hw));
        out.dEta_dHL = deta_dq * (Hw - HL * out.dH_dHL) / (Hw * Hw);
        out.TCH_Slopes_Ready = true;
    } else {
        out.HL = 0.0f;
        out.Eta = 0.0f;
        out.Fwhm = out.HG;
    }
    out.Position = Shifted_Position(pat, nullptr, false, out.Two_Theta);
    out.Position_Ready = true;
    if (np <= 0) return;

    const float I = FF * corr;
    const float scale = par(slot::Scale);
    if (scale != 0.0f) add(slot::Scale, I / scale);
    const float P = (lambda * lambda / 4.0f) * two_theta_deg * I / std::sqrt(sin2 * cos2);
    add(6, H[0] * H[0] * P);
    add(7, H[1] * H[1] * P);
    add(8, H[2] * H[2] * P);
    add(9, H[1] * H[2] * P);
    add(10, H[0] * H[2] * P);
    add(11, H[0] * H[1] * P);
    const float wg = tch ? out.dH_dHG * I : I;
    add(su, tan2 * wg);
    add(su + 1, t * wg);
    add(su + 2, wg);
    add(slot::GauSiz, wg / cos2);
    if (tch) {
        add(slot::X, out.dH_dHL * t * 2.0f * I);
        add(slot::Y, out.dH_dHL * 2.0f * I / std::sqrt(cos2));
    } else {
        add(slot::X, out.Two_Theta * I);
        add(slot::Shape1, I);
    }
    if (out.Asym_Flag) {
        add(slot::S_L, I);
        add(slot::D_L, I);
    }
    add_glb(glb::Zero, I);
    add_glb(glb::SyCos, in.Cos2Theta_Shift ? I * cos_2t : I * std::sqrt(cos2));
    add_glb(glb::SySin, I * sin_2t);
    add_glb(glb::Lambda, I * two_theta_deg * t / in.Lambda1);
    if (out.Asym_Flag) {
        add(slot::Asy1, -I / t);
        add(slot::Asy2, -I / t);
        add(slot::Asy3, -I / out.Tan_2Theta);
        add(slot::Asy4, -I / out.Tan_2Theta);
    }
}

std::vector<Fast_Role> Build_Fast_Parameter_Roles(int npr, std::span<const int> par_num, std::span<const int> glb_num,
                                                  int npar, bool asym_on) {
    std::vector<Fast_Role> roles(static_cast<std::size_t>(std::max(npar, 0)), Fast_Role::Unit);
    auto set = [&](int n, Fast_Role r) {
        if (n > 0 && n <= npar) roles[static_cast<std::size_t>(n - 1)] = r;
    };
    auto slot_set = [&](int s, Fast_Role r) {
        if (s >= 1 && s <= static_cast<int>(par_num.size())) set(par_num[static_cast<std::size_t>(s - 1)], r);
    };
    for (int g : {glb::Zero, glb::SyCos, glb::SySin, glb::Lambda})
        if (g <= static_cast<int>(glb_num.size())) set(glb_num[static_cast<std::size_t>(g - 1)], Fast_Role::Position);
    for (int s = slot::Cell_A; s < slot::Cell_A + 6; ++s) slot_set(s, Fast_Role::Cell);
    for (int s : {slot::U, slot::V, slot::W, slot::U2, slot::V2, slot::W2, slot::GauSiz}) slot_set(s, Fast_Role::Width);
    if (npr == Npr_TCH) {
        slot_set(slot::X, Fast_Role::Lorentz);
        slot_set(slot::Y, Fast_Role::Lorentz);
    } else {
        slot_set(slot::X, Fast_Role::Mixing);
        slot_set(slot::Shape1, Fast_Role::Mixing);
    }
    // Beyond AsyLim the axial pair and the asymmetry coefficients have no entries and
    // take no role: a parameter they share keeps the factor of its other slot.
    if (!asym_on) return roles;
    slot_set(slot::S_L, Fast_Role::Axial_SL);
    slot_set(slot::D_L, Fast_Role::Axial_DL);
    slot_set(slot::Asy1, Fast_Role::Asy_Fa);
    slot_set(slot::Asy3, Fast_Role::Asy_Fa);
    slot_set(slot::Asy2, Fast_Role::Asy_Fb);
    slot_set(slot::Asy4, Fast_Role::Asy_Fb);
    return roles;
}

float Fast_Profile_Value(Profile_State& st, int npr, float t) {
    switch (npr) {
        case Npr_Pseudo_Voigt:
        case Npr_TCH:
        case Npr_Axial_PV:
            return Profile_Function_Value(st, npr, t, st.Peak_Pos);
        default:
            st.Illegal_Code = true;
            return 0.0f;
    }
}

bool Fast_Peak_At_Point(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                        const Reflection_Profile& r, bool want_factors, Fast_Peak& out, bool& illegal) {
    const float* par = ph.Par;
    auto P = [&](int s) { return par[s - 1]; };
    const int npr = ph.Npr;
    const float pos0 = r.Two_Theta;
    const bool asy = pos0 <= pat.AsyLim;
    const float H = r.Fwhm;
    const float pos = r.Position_Ready ? r.Position : Shifted_Position(pat, nullptr, false, pos0);
    const float delta = x - pos;
    const float t = delta * delta / (H * H);
    if (t > pat.Wdt * pat.Wdt) return false;
    if (!Fast_Profile_Supported(npr)) {
        illegal = true;
        return false;
    }
    Profile_State st;
    st.Want_Derivs = want_factors;
    st.Axial = r.Axial;
    st.X_Point = x;
    st.Peak_Pos = pos;
    st.Delta = delta;
    st.Fwhm = H;
    st.Asym_On = asy;
    st.Shape_Value = npr == Npr_TCH ? r.Eta : P(slot::Shape1) + P(slot::X) * pos0;
    st.SL_Eff = r.SL_I + P(slot::S_L);
    st.DL_Eff = r.DL_I + P(slot::D_L);
    // Berar-Baldinozzi asymmetry below AsyLim.
    float A = 1.0f, Fa = 0.0f, Fb = 0.0f, ds_dz = 0.0f;
    bool floored = false;
    if (asy) {
        float dFa = 0.0f, dFb = 0.0f;
        Asymmetry_Functions_Slopes(delta / H, Fa, Fb, dFa, dFb);
        const float a1 = P(slot::Asy1), a2 = P(slot::Asy2), a3 = P(slot::Asy3), a4 = P(slot::Asy4);
        const float s = (a1 * Fa + a2 * Fb) / r.Tan_Theta + (a3 * Fa + a4 * Fb) / r.Tan_2Theta;
        ds_dz = (a1 * dFa + a2 * dFb) / r.Tan_Theta + (a3 * dFa + a4 * dFb) / r.Tan_2Theta;
        A = 1.0f - s;
        if (A <= 0.0f) {
            A = 1.0e-4f;
            floored = true;
        }
    }
    const float omega = Fast_Profile_Value(st, npr, t);
    out.omega = omega;
    out.term = r.Intensity_Factor * omega * A * P(slot::Scale);
    out.value = r.FF * r.Corr * out.term;
    if (!want_factors) return true;
    float* e = out.factor;
    for (int k = 0; k < R(Fast_Role::Count); ++k) e[k] = 0.0f;
    // A code 7 peak with Omega A <= 1e-10 gives no parameter a share, the intensity's neither.
    if (npr == Npr_TCH && omega * A <= 1.0e-10f) {
        out.term = 0.0f;
        return true;
    }
    e[R(Fast_Role::Unit)] = 1.0f;
    if (omega == 0.0f) return true;
    // ln A against the position and against the width that scales z: the exact slopes
    // (ds/dz)/(A H) and their width share, as in the general point routine. The shortcut
    // 2 Delta s/A for the position, with no width share, is not a slope of the value: on
    // the garnet data with a pseudo-Voigt and Asy1, Asy2 refined it stops at a false
    // minimum (chi2 2.783 against 2.737; a 12.18623(39) against 12.18464(45), Zero 0.065
    // against -0.029(22), Asy1 0.26 against 0.09(5)), the esds of Zero, SySin and the
    // asymmetry 35-50 % small; the exact slopes reach the general routine's minimum.
    // 2 Delta s/A is not even in 1/degree. Against central differences of this value, a
    // peak near 38 degrees with Asy1 0.05, Asy3 0.02: the shortcut's Zero (and so cell)
    // factor is up to 13 % off and the width factor without the share up to 16 %; with
    // Asy1 0.3, 59 % and 43 %, and of the wrong sign where the slope by U nears zero.
    // Beyond AsyLim both forms are the same.
    const float dlnA_dz = floored ? 0.0f : -ds_dz / A;
    const float dlnA_dpos = -dlnA_dz / H, dlnA_dH = -dlnA_dz * (delta / H) / H;
    // ln Omega against the position, the width H and the mixing.
    float g_pos, g_H, g_eta;
    if (npr == Npr_Pseudo_Voigt) {
        const float F = st.Log_Slope;
        g_pos = 2.0f * delta * F / (H * H);
        g_H = (2.0f * F * t - 1.0f) / H;
        g_eta = PV_Normalised_Eta_Slope(t) / (H * omega);
    } else {
        const float inv = 1.0f / omega;
        g_pos = st.dPos * inv;
        g_H = st.dFwhm * inv;
        g_eta = st.dEta * inv;
        if (asy) {
            e[R(Fast_Role::Axial_SL)] = st.dSL * inv;
            e[R(Fast_Role::Axial_DL)] = st.dDL * inv;
        }
    }
    g_H += dlnA_dH;
    e[R(Fast_Role::Position)] = g_pos + dlnA_dpos;
    e[R(Fast_Role::Cell)] = 0.5f * (g_pos + dlnA_dpos);   // the cell entries carry twice d(2theta)/dQ
    // A floored A no longer follows its coefficients: their factors stay 0 (Fa/A with
    // A = 1e-4 would be ten thousand times Fa, the slope of no value computed here).
    if (asy && !floored) {
        e[R(Fast_Role::Asy_Fa)] = Fa / A;
        e[R(Fast_Role::Asy_Fb)] = Fb / A;
    }
    if (npr == Npr_TCH) {
        // The entries carry dH/dHG and dH/dHL; the mixing follows the widths as well (its
        // share left out would make wrong standard deviations of U, V, W, X and Y).
        // Without it (2Ft - 1)/(2 HG H) and (2Ft - 1)/(2H) are the slopes of a peak whose
        // mixing stays put while HG and HL move, not of the TCH peak summed here: against
        // central differences of this value near a peak's centre they are 24-36 % off for
        // U, V, W and GauSiz and 48-56 % for X and Y, and far more in the tails.
        const float gG = r.dH_dHG != 0.0f ? g_H + g_eta * r.dEta_dHG / r.dH_dHG : g_H;
        const float gL = r.dH_dHL != 0.0f ? g_H + g_eta * r.dEta_dHL / r.dH_dHL : g_H;
        e[R(Fast_Role::Width)] = r.HG_Clamped ? 0.0f : gG / (2.0f * r.HG);
        e[R(Fast_Role::Lorentz)] = gL / 2.0f;
    } else {
        e[R(Fast_Role::Width)] = r.HG_Clamped ? 0.0f : g_H / (2.0f * H);
        e[R(Fast_Role::Mixing)] = g_eta;
    }
    return true;
}

void Calc_Reflection_Profiles_PV(const Reflection_Setup_Inputs& in, const Point_Pattern_Inputs& pat,
                                 const std::array<float, 3>& H, int wavelength, float strain, float size,
                                 float hkl_shift, float GGI, float CCI, float FF, float corr, int npar,
                                 std::span<float> dersto, Reflection_Profile& out, int& neg_G, int& neg_L) {
    Reflection_Setup_Inputs f = in;
    f.Npr = Npr_TCH;
    f.Ph_Shift = false;
    Calc_Reflection_Profiles(f, H, wavelength, strain, size, hkl_shift, GGI, CCI, FF, corr, npar, dersto, out, neg_G,
                             neg_L);
    if (!out.Valid) return;
    out.Position = Shifted_Position(pat, nullptr, false, out.Two_Theta);
    out.Position_Ready = true;
}

}  // namespace korvane
