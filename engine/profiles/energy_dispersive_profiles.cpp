#include "profiles/energy_dispersive_profiles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"
#include "profiles/propagation_vector_entries.h"

namespace korvane {

namespace {
constexpr int R(Param_Role r) { return static_cast<int>(r); }
}  // namespace

void Calc_Reflection_Profiles_ED(const Ed_Inputs& in, const std::array<float, 3>& H, const Ed_Vector_Terms* vector,
                                 float DST, const Micro_Deriv* dst, float DSZ, const Micro_Deriv* dsz, float SH,
                                 const Micro_Deriv* dsh, float GGI, float CCI, float FF, float corr, int npar,
                                 std::span<float> dersto, Ed_Reflection& out, bool& neg_G, bool& neg_L) {
    const int np = std::min<int>(npar, static_cast<int>(dersto.size()));
    std::fill(dersto.begin(), dersto.begin() + std::max(np, 0), 0.0f);
    auto par = [&](int s) { return in.Par[s - 1]; };
    auto add_num = [&](int n, float v) {
        if (n > 0 && n <= np) dersto[static_cast<std::size_t>(n - 1)] += v;
    };
    auto add = [&](int s, float v) { add_num(in.Par_Num ? in.Par_Num[s - 1] : 0, v); };

    const float A = par(6), B = par(7), C = par(8), D = par(9), E = par(10), F = par(11);
    const float h = H[0], k = H[1], l = H[2];
    const float Q = A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k;
    out.Valid = false;
    // No d for Q <= 0: its square root would carry NaN into the energy and the widths.
    if (Q <= 0.0f) return;
    out.Valid = true;
    const float s = std::sqrt(Q);
    const float E0 = in.StE1 * s;
    out.E0 = E0;
    out.D = 1.0f / s;
    out.Energy = E0 + SH;
    out.Position = in.Zero + out.Energy + in.StE2 * Q;
    out.FF = FF;
    out.Corr = corr;
    const int npr = in.Npr;
    const float xi = par(slot::LorStr);
    float G, Lx = 0.0f, Ly = 0.0f;
    if (npr == Npr_TCH) {
        out.HSS = std::sqrt(std::fabs(DST));
        out.Strain_Sign = DST < 0.0f ? -1.0f : 1.0f;
        G = par(slot::U) + (1.0f - xi) * (1.0f - xi) * DST;
        Lx = par(slot::X) + xi * out.HSS;
        Ly = par(slot::Y) + DSZ;
    } else {
        out.HSS = 0.0f;
        G = par(slot::U) + DST;
    }
    const float HG2 = GGI + par(slot::W) + par(slot::GauSiz) + par(slot::V) * E0 + G * E0 * E0;
    out.HG_Clamped = !(HG2 >= 0.0f);
    if (!out.HG_Clamped) {
        out.HG = std::sqrt(HG2);
    } else {
        out.HG = 1.0e-10f;
        neg_G = true;
    }
    if (npr == Npr_TCH) {
        float HL = Lx * E0 + CCI + Ly;
        if (HL < 0.0f) {
            HL = 1.0e-10f;
            neg_L = true;
        }
        out.HL = HL;
        TCH_PV_Parameters(out.HG, out.HL, out.Fwhm, out.Eta);
    } else {
        out.Fwhm = out.HG;
    }
    if (np <= 0) return;

    const float K = FF * corr;
    const float scale = par(slot::Scale);
    // A zero scale would make its entry infinite and poison the normal equations.
    if (scale != 0.0f) add(slot::Scale, K / scale);
    if (in.Shift_Model && dsh) {
        const int n = in.Shift_First_Slot == slot::Shift1 ? 3 : slot::Hkl_Shift_Last - slot::Hkl_Shift_First + 1;
        for (int r = 0; r < n; ++r) add(in.Shift_First_Slot + r, K * (*dsh)[r]);
    }
    add(slot::U, K * E0 * E0);
    add(slot::V, K * E0);
    add(slot::W, K);
    add(slot::GauSiz, K);
    if (dst)
        for (int r = 0; r <= slot::Strain_Last - slot::Strain_First; ++r)
            add(slot::Strain_First + r, npr == Npr_TCH ? 0.5f * K * E0 * (*dst)[r] : K * E0 * E0 * (*dst)[r]);
    if (npr == Npr_TCH) {
        add(slot::X, K);
        add(slot::Y, K);
        add(slot::LorStr, K * E0 * out.HSS);
        if (in.Size_Terms && dsz)
            for (int r = 0; r <= slot::Size_Last - slot::Size_First; ++r) add(slot::Size_First + r, K * (*dsz)[r]);
    } else if (npr == Npr_Pseudo_Voigt) {
        // The mixing is Shape1 + X E with E the energy before the zero and StE2 terms
        // (E0 plus the hkl shift), so X moves it by that E. Y, and Shape1 and X of the
        // other profiles, shape no peak on this path: an entry for them would refine
        // them as further scale factors.
        add(slot::Shape1, K);
        add(slot::X, K * out.Energy);
    }
    add_num(in.Glb_Num[0], K);
    add_num(in.Glb_Num[1], K * s);
    add_num(in.Glb_Num[2], K * Q);
    // Position against Q: dE/dQ = StE1/(2 s) + StE2.
    const float c = K * (0.5f * in.StE1 / s + in.StE2);
    add(6, c * h * h);
    add(7, c * k * k);
    add(8, c * l * l);
    add(9, c * k * l);
    add(10, c * h * l);
    add(11, c * h * k);
    if (vector) Add_Vector_Entries(vector->Num.data(), vector->Sign, {A, B, C, D, E, F}, H, c, np, dersto);
}

std::vector<Param_Role> Build_Parameter_Roles_ED(int npr, std::span<const int> par_num,
                                                 const std::array<int, 3>& glb_num, std::span<const int> vector_num,
                                                 bool size_terms, bool shift_model, int npar) {
    std::vector<Param_Role> roles(npar > 0 ? static_cast<std::size_t>(npar) : 0, Param_Role::Intensity);
    auto set = [&](int n, Param_Role r) {
        if (n > 0 && n <= npar) roles[static_cast<std::size_t>(n - 1)] = r;
    };
    auto slot_set = [&](int s, Param_Role r) {
        if (s >= 1 && s <= static_cast<int>(par_num.size())) set(par_num[static_cast<std::size_t>(s - 1)], r);
    };
    auto range = [&](int a, int b, Param_Role r) {
        for (int s = a; s <= b; ++s) slot_set(s, r);
    };
    const bool tch = npr == Npr_TCH;
    range(slot::U, slot::W, Param_Role::Width2);
    range(slot::Strain_First, slot::Strain_Last, tch ? Param_Role::TCH_Strain : Param_Role::Width2);
    slot_set(slot::GauSiz, Param_Role::Width2);
    range(slot::U2, slot::W2, Param_Role::Width2);
    for (int n : glb_num) set(n, Param_Role::Position);
    range(slot::Shift1, slot::Shift3, Param_Role::Position);
    if (shift_model) range(slot::Hkl_Shift_First, slot::Hkl_Shift_Last, Param_Role::Position);
    range(slot::Zero_ph, slot::SySin_ph, Param_Role::Position);
    range(slot::Cell_A, slot::Cell_A + 5, Param_Role::Position);
    for (int n : vector_num) set(n, Param_Role::Position);
    if (tch) {
        slot_set(slot::X, Param_Role::Lorentz_Tan);
        slot_set(slot::Y, Param_Role::Lorentz);
        if (size_terms) range(slot::Size_First, slot::Size_Last, Param_Role::Lorentz);
        slot_set(slot::LorStr, Param_Role::TCH_LorStr);
    } else if (npr == Npr_Pseudo_Voigt) {
        slot_set(slot::Shape1, Param_Role::Mixing);
        slot_set(slot::X, Param_Role::Mixing);
    }
    return roles;
}

std::string Ed_Profile_Refusal(int npr, int k) {
    if (Ed_Profile_Supported(npr)) return {};
    return " => Profile function Npr = " + std::to_string(npr) + " of phase " + std::to_string(k) +
           " is not available for energy dispersive data";
}

bool Evaluate_Peak_ED(float x, float wdt, const Ed_Phase_Inputs& ph, const Ed_Reflection& r, bool want_roles,
                      Peak_At_Point& out, Profile_State* state) {
    const float* par = ph.Par;
    const float H = r.Fwhm, T = r.Position;
    const float delta = x - T;
    const float t = delta * delta / (H * H);
    if (t > wdt * wdt) return false;
    Profile_State st;
    st.Fwhm = H;
    st.Delta = delta;
    st.X_Point = x;
    st.Peak_Pos = T;
    const int npr = ph.Npr;
    if (npr == Npr_Pseudo_Voigt) st.Shape_Value = par[slot::Shape1 - 1] + par[slot::X - 1] * r.Energy;
    if (npr == Npr_TCH) st.Shape_Value = r.Eta;
    const float omega = Profile_Function_Value(st, npr, t, T);
    out.omega = omega;
    out.term = par[slot::Scale - 1] * omega * r.Intensity_Factor;
    out.value = out.term * r.FF * r.Corr;
    if (state) *state = st;
    if (!want_roles || npr == Npr_TCH) return true;
    float* g = out.role_factor;
    for (int k = 0; k < R(Param_Role::Count); ++k) g[k] = 0.0f;
    g[R(Param_Role::Intensity)] = 1.0f;
    const float F = st.Log_Slope, H2 = H * H;
    // A width held at 1e-10 does not move with U, V, W: the width factor there (of order
    // 1e20) would be a wrong derivative that swamps the normal equations.
    g[R(Param_Role::Width2)] = r.HG_Clamped ? 0.0f : (2.0f * F * t - 1.0f) / (2.0f * H2);
    g[R(Param_Role::Position)] = 2.0f * F * delta / H2;
    // Omega = 0 (a point where the profile has vanished) would divide by zero.
    if (npr == Npr_Pseudo_Voigt && omega != 0.0f) g[R(Param_Role::Mixing)] = PV_Normalised_Eta_Slope(t) / (H * omega);
    return true;
}

void Add_TCH_Derivatives_ED(const Ed_Phase_Inputs& ph, const Ed_Reflection& r, const Peak_At_Point& pk,
                            const Profile_State& st, const float* d, int npar, std::span<float> deriv) {
    const int n = std::min<int>(npar, static_cast<int>(deriv.size()));
    if (n <= 0 || !d) return;
    // The reflection as the distribution reads it: E0 in the place of tan(theta).
    Reflection_Profile k;
    k.Phase = r.Phase;
    k.Valid = r.Valid;
    k.Fwhm = r.Fwhm;
    k.Two_Theta = r.Energy;
    k.Intensity_Factor = r.Intensity_Factor;
    k.HG = r.HG;
    k.HL = r.HL;
    k.Eta = r.Eta;
    k.HG_Clamped = r.HG_Clamped;
    k.Tan_Theta = r.E0;
    k.HSS = r.HSS;
    k.Strain_Sign = r.Strain_Sign;
    k.FF = r.FF;
    k.Corr = r.Corr;
    Distribution_Rows rows;
    rows.Npar = n;
    rows.Deriv = deriv.data();
    rows.Dersto = std::span<const float>(d, static_cast<std::size_t>(n));  // the reflection's row as slot 1
    rows.Par = ph.Par;
    rows.Par_Num = ph.Par_Num;
    rows.Glb_Num = std::span<const int>(ph.Glb_Num.data(), ph.Glb_Num.size());  // Zero, StE1, StE2: positions
    rows.Phase.Npr = Npr_TCH;
    rows.Phase.Nvk = static_cast<int>(ph.Vector_Num.size()) / 3;
    rows.Phase.Vector_Num = ph.Vector_Num.empty() ? nullptr : ph.Vector_Num.data();
    rows.Phase.Hkl_Shift_Model = ph.Shift_Model;  // the phase's shift model (ModS), not Sol
    // GauSiz enters HG^2 with the factor 1 here too (its entry is Fc^2, like W's), so the
    // distribution's g_G for it is its slope; the doubled g_GG would double its shift and
    // esd. LorStr takes the Gaussian share through d HG^2/d xi = -2 (1-xi) DST E0^2 per
    // entry E0 HSS, i.e. sign(DST) HSS, not tan(theta) dOmega/dHG alone; the strain
    // entries follow sqrt|DST| with the sign of DST. The distribution forms these.
    TCH_Derivative_Distribution(rows, k, 1, 0, pk.term, pk.omega, 0.0f, 0.0f, 1.0f, ph.No_Size, st);
}

}  // namespace korvane
