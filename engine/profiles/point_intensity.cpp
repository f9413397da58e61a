#include "profiles/point_intensity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "math/bits_memo.h"
#include "math/profiles/axial_divergence.h"
#include "profiles/axial_point_lanes.h"
#include "profiles/profile_slots.h"

namespace korvane {

namespace {
constexpr float deg_per_rad = 57.29578f;
constexpr float cg = 2.7725887f;
constexpr float sg = 2.128934f;
constexpr float dl = 1.0126586f;
constexpr int R(Param_Role r) { return static_cast<int>(r); }

// The four Berar-Baldinozzi coefficients zero and both tangents finite and non-zero:
// A = 1 - (+-0) = 1 wherever z is finite, without the functions.
inline bool plain_asymmetry(const float* par, const Reflection_Profile& r) {
    return par[slot::Asy1 - 1] == 0.0f && par[slot::Asy2 - 1] == 0.0f && par[slot::Asy3 - 1] == 0.0f &&
           par[slot::Asy4 - 1] == 0.0f && std::isfinite(r.Tan_Theta) && r.Tan_Theta != 0.0f &&
           std::isfinite(r.Tan_2Theta) && r.Tan_2Theta != 0.0f;
}

// The Berar-Baldinozzi factor A = 1 - s of a value alone, floored at 1e-4.
[[gnu::noinline]] float kept_asymmetry(float z, const float* par, const Reflection_Profile& r) {
    float Fa = 0.0f, Fb = 0.0f;
    Asymmetry_Functions(z, Fa, Fb);
    const float a1 = par[slot::Asy1 - 1], a2 = par[slot::Asy2 - 1], a3 = par[slot::Asy3 - 1], a4 = par[slot::Asy4 - 1];
    const float s = (a1 * Fa + a2 * Fb) / r.Tan_Theta + (a3 * Fa + a4 * Fb) / r.Tan_2Theta;
    const float A = 1.0f - s;
    return A <= 0.0f ? 1.0e-4f : A;
}
}  // namespace

std::vector<Param_Role> Build_Parameter_Roles(const Role_Options& opt, std::span<const int> par_num,
                                              std::span<const int> glb_num, int npar) {
    std::vector<Param_Role> roles(npar > 0 ? npar : 0, Param_Role::Intensity);
    auto set = [&](int n, Param_Role r) {
        if (n > 0 && n <= npar) roles[n - 1] = r;
    };
    auto slot_set = [&](int s, Param_Role r) {
        if (s >= 1 && s <= static_cast<int>(par_num.size())) set(par_num[s - 1], r);
    };
    auto glb_set = [&](int g, Param_Role r) {
        if (g >= 1 && g <= static_cast<int>(glb_num.size())) set(glb_num[g - 1], r);
    };
    auto range = [&](int a, int b, Param_Role r) {
        for (int s = a; s <= b; ++s) slot_set(s, r);
    };
    auto positions = [&] {
        glb_set(glb::Zero, Param_Role::Position);
        glb_set(glb::SyCos, Param_Role::Position);
        glb_set(glb::SySin, Param_Role::Position);
        glb_set(glb::Lambda, Param_Role::Position);
        range(slot::Zero_ph, slot::SySin_ph, Param_Role::Position);
        range(slot::Shift1, slot::Shift3, Param_Role::Position);
        if (opt.Hkl_Shift_Model) range(slot::Hkl_Shift_First, slot::Hkl_Shift_Last, Param_Role::Position);
    };
    auto cell = [&] {
        range(slot::Cell_A, slot::Cell_A + 5, Param_Role::Position);
        if (opt.Vector_Num)
            for (int k = 0; k < 3 * opt.Nvk; ++k) set(opt.Vector_Num[k], Param_Role::Position);
    };
    // Individual parameters of special reflections: width offsets, shift, U and Y terms.
    // D-HL, Del_U and Del_Y enter the widths of code 7 alone: for the other codes they
    // move nothing and take no role (a mixing or width factor would give a derivative
    // to a parameter the peak does not depend on).
    auto specials = [&] {
        for (int c : opt.Special_Slots) {
            const bool tch = opt.Npr == Npr_TCH;
            slot_set(c, opt.Npr == Npr_Split_PV ? Param_Role::Width2_Left : Param_Role::Width2);
            slot_set(c + 1, tch ? Param_Role::Lorentz : Param_Role::None);
            slot_set(c + 2, Param_Role::Position);
            slot_set(c + 3, tch ? Param_Role::Width2 : Param_Role::None);
            slot_set(c + 4, tch ? Param_Role::Lorentz : Param_Role::None);
        }
    };
    auto asymmetry = [&] {
        slot_set(slot::Asy1, Param_Role::Asy_Fa);
        slot_set(slot::Asy2, Param_Role::Asy_Fb);
        slot_set(slot::Asy3, Param_Role::Asy_Fa);
        slot_set(slot::Asy4, Param_Role::Asy_Fb);
    };
    // Codes 7 and 12: the entries in their order. Beyond AsyLim the axial pair and the
    // asymmetry coefficients move nothing (their entries are not made there) and a
    // parameter they share with an earlier slot keeps that slot's factor.
    auto axial_tail = [&] {
        positions();
        specials();
        if (!opt.Asym_On) return;
        slot_set(slot::S_L, Param_Role::Axial_SL);
        slot_set(slot::D_L, Param_Role::Axial_DL);
        asymmetry();
    };
    switch (opt.Npr) {
        case Npr_TCH:
            range(slot::U, slot::W, Param_Role::Width2);
            range(slot::Strain_First, slot::Strain_Last, Param_Role::TCH_Strain);
            // GauSiz is stored per unit HG^2 (K/cos^2 theta), like U, V, W: its factor is
            // theirs, (dOmega/dHG)/(2 HG); twice that would double its shift and esd.
            slot_set(slot::GauSiz, Param_Role::Width2);
            range(slot::U2, slot::W2, Param_Role::Width2);
            slot_set(slot::X, Param_Role::Lorentz_Tan);
            slot_set(slot::Y, Param_Role::Lorentz);
            if (!opt.No_Size) range(slot::Size_First, slot::Size_Last, Param_Role::Lorentz);
            cell();
            slot_set(slot::LorStr, Param_Role::TCH_LorStr);
            axial_tail();
            break;
        case Npr_Axial_PV:
            range(slot::U, slot::W, Param_Role::Width2);
            range(slot::Strain_First, slot::Strain_Last, Param_Role::Width2);
            slot_set(slot::GauSiz, Param_Role::Width2);
            range(slot::U2, slot::W2, Param_Role::Width2);
            cell();
            slot_set(slot::Shape1, Param_Role::Mixing);
            slot_set(slot::X, Param_Role::Mixing);
            slot_set(slot::LorStr, Param_Role::Mixing);
            axial_tail();
            break;
        default: {
            const bool split = opt.Npr == Npr_Split_PV;
            range(slot::U, slot::W, split ? Param_Role::Width2_Left : Param_Role::Width2);
            if (split) range(slot::U2, slot::Wr, Param_Role::Width2_Right);
            range(slot::Strain_First, slot::Strain_Last, Param_Role::Width2);
            slot_set(slot::GauSiz, Param_Role::Width2);
            if (split) {
                slot_set(slot::S_L, Param_Role::Split_SL);
                slot_set(slot::D_L, Param_Role::Split_DL);
            } else {
                range(slot::U2, slot::W2, Param_Role::Width2);
            }
            positions();
            // Beyond AsyLim the coefficients are left without a role: their stored entries
            // are zero there, and a parameter they share keeps the factor of its other slot.
            if (opt.Asym_On) asymmetry();
            cell();
            if (opt.Npr == Npr_Satellite_PV) {
                // A parameter shared by these slots takes the role of the first of them:
                // set from the last to the first.
                slot_set(slot::D_L, Param_Role::Sat_DL);
                slot_set(slot::S_L, Param_Role::Sat_Shift);
                slot_set(slot::Y, Param_Role::Sat_High);
                slot_set(slot::X, Param_Role::Sat_Low);
                slot_set(slot::Shape1, Param_Role::Sat_Eta);
            } else if (opt.Npr == Npr_Pseudo_Voigt) {
                slot_set(slot::Shape1, Param_Role::Mixing);
                slot_set(slot::X, Param_Role::Mixing);
                slot_set(slot::LorStr, Param_Role::Mixing);
            } else if (opt.Npr == Npr_Pearson_VII) {
                slot_set(slot::Shape1, Param_Role::Pearson_M);
                slot_set(slot::X, Param_Role::Pearson_M);
                slot_set(slot::Y, Param_Role::Pearson_M);
            } else if (split) {
                slot_set(slot::Shape1, Param_Role::Mixing_Left);
                slot_set(slot::X, Param_Role::Mixing_Left);
                slot_set(slot::Etar0, Param_Role::Mixing_Right);
                slot_set(slot::Xr, Param_Role::Mixing_Right);
                // LorStr enters the left mixing (Shape1 + X 2theta + LorStr H) and its
                // entry is H: left with the factor 1 its derivative would be H times the
                // intensity, not the intensity's slope. It takes the left mixing's role.
                slot_set(slot::LorStr, Param_Role::Mixing_Left);
            }
            break;
        }
    }
    // Codes 7 and 12 took them before the axial pair and the asymmetry coefficients.
    if (opt.Npr != Npr_TCH && opt.Npr != Npr_Axial_PV) specials();
    return roles;
}

Role_Plan Build_Role_Plan(std::span<const Param_Role> roles) {
    static_assert(static_cast<int>(Param_Role::Count) <= 64);
    Role_Plan plan;
    plan.Count = static_cast<int>(roles.size());
    plan.Role_Bits = 0;
    for (Param_Role r : roles) plan.Role_Bits |= std::uint64_t{1} << static_cast<int>(r);
    if (plan.Count <= Dense_Plan_Count) {
        constexpr int unit = static_cast<int>(Param_Role::Count);
        for (Param_Role r : roles) {
            plan.Unit_Factor.push_back(r == Param_Role::Intensity ? 1.0f : 0.0f);
            plan.Factor_Index.push_back(r == Param_Role::Intensity ? unit : static_cast<int>(r));
        }
        plan.Factor_Index.resize((plan.Factor_Index.size() + 7) / 8 * 8, unit);
    }
    for (int p = 0; p < plan.Count; ++p) {
        if (roles[p] != Param_Role::Intensity) {
            plan.Other.push_back(p);
            plan.Other_Role.push_back(static_cast<unsigned char>(roles[p]));
            continue;
        }
        if (!plan.Runs.empty() && plan.Runs.back()[1] == p)
            plan.Runs.back()[1] = p + 1;
        else
            plan.Runs.push_back({p, p + 1});
    }
    return plan;
}

namespace {

// One intensity run [p, end) from p: deriv += d term, blocks of eight zero entries
// passed over when skip_zeros; returns where the eight-wide blocks stop.
#if defined(__GNUC__) && defined(__x86_64__)
#define ODX_PLANNED_AVX 1
// Eight lanes of the same single-precision product and sum, lane by lane (no fused
// multiply-add: the target is AVX alone).
__attribute__((target("avx"))) int add_run_avx(const float* d, float term, bool skip_zeros, int p, int end,
                                               float* deriv) {
    const __m256 t = _mm256_set1_ps(term), zero = _mm256_setzero_ps();
    for (; p + 8 <= end; p += 8) {
        const __m256 d0 = _mm256_loadu_ps(d + p);
        if (skip_zeros && _mm256_movemask_ps(_mm256_cmp_ps(d0, zero, _CMP_NEQ_UQ)) == 0) continue;
        _mm256_storeu_ps(deriv + p, _mm256_add_ps(_mm256_loadu_ps(deriv + p), _mm256_mul_ps(d0, t)));
    }
    return p;
}
bool use_avx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

int add_run(const float* d, float term, bool skip_zeros, int p, int end, float* deriv) {
#if defined(__SSE2__)
    // Four lanes of the same single-precision product and sum, lane by lane.
    const __m128 t = _mm_set1_ps(term), zero = _mm_setzero_ps();
    for (; p + 8 <= end; p += 8) {
        const __m128 d0 = _mm_loadu_ps(d + p), d1 = _mm_loadu_ps(d + p + 4);
        if (skip_zeros && _mm_movemask_ps(_mm_or_ps(_mm_cmpneq_ps(d0, zero), _mm_cmpneq_ps(d1, zero))) == 0) continue;
        _mm_storeu_ps(deriv + p, _mm_add_ps(_mm_loadu_ps(deriv + p), _mm_mul_ps(d0, t)));
        _mm_storeu_ps(deriv + p + 4, _mm_add_ps(_mm_loadu_ps(deriv + p + 4), _mm_mul_ps(d1, t)));
    }
#else
    for (; p + 8 <= end; p += 8) {
        bool any = !skip_zeros;
        for (int k = 0; k < 8; ++k) any = any || d[p + k] != 0.0f;
        if (any)
            for (int k = 0; k < 8; ++k) deriv[p + k] += d[p + k] * term;
    }
#endif
    return p;
}

}  // namespace

namespace {

// A short row in one pass: deriv(p) += (d(p) term) f(p), f the factor of p's role,
// eight entries at a time, the last block masked. Each term is the role loop's (the
// factor 1 of an intensity entry changes no bit of its product).
#if defined(ODX_PLANNED_AVX)
bool use_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

__attribute__((target("avx2"))) void add_dense_avx2(const Role_Plan& plan, const float* d, const Peak_At_Point& pk,
                                                    float* deriv) {
    constexpr int roles = static_cast<int>(Param_Role::Count);
    static_assert(roles + 1 <= 32);
    // The role factors, then the factor 1 of the intensity entries.
    alignas(32) float factor[32];
    std::memcpy(factor, pk.role_factor, sizeof(pk.role_factor));
    factor[roles] = 1.0f;
    const int count = plan.Count;
    const int* index = plan.Factor_Index.data();
    const __m256 t = _mm256_set1_ps(pk.term);
    int p = 0;
    for (; p + 8 <= count; p += 8) {
        const __m256 f = _mm256_i32gather_ps(factor, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + p)), 4);
        _mm256_storeu_ps(deriv + p,
                         _mm256_add_ps(_mm256_loadu_ps(deriv + p), _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(d + p), t), f)));
    }
    if (p < count) {
        const __m256i mask =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(count - p), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 f = _mm256_i32gather_ps(factor, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + p)), 4);
        const __m256 sum = _mm256_add_ps(_mm256_maskload_ps(deriv + p, mask),
                                         _mm256_mul_ps(_mm256_mul_ps(_mm256_maskload_ps(d + p, mask), t), f));
        _mm256_maskstore_ps(deriv + p, mask, sum);
    }
}
#endif

[[gnu::noinline]] void add_dense(const Role_Plan& plan, const float* d, const Peak_At_Point& pk, float* deriv) {
    const int count = plan.Count;
    alignas(32) float f[Dense_Plan_Count];
    std::memcpy(f, plan.Unit_Factor.data(), static_cast<std::size_t>(count) * sizeof(float));
    const std::size_t m = plan.Other.size();
    for (std::size_t q = 0; q < m; ++q) f[plan.Other[q]] = pk.role_factor[plan.Other_Role[q]];
    for (int p = 0; p < count; ++p) deriv[p] += d[p] * pk.term * f[p];
}

}  // namespace

namespace {

// Add_Planned_Derivatives of a long row: its intensity runs, then the other entries.
[[gnu::noinline]] void add_runs(const Role_Plan& plan, const float* d, const Peak_At_Point& pk, float* deriv) {
    const float term = pk.term;
    // With a finite term a zero entry adds a signed zero, which changes no sum begun at
    // +0 (such a sum is never -0): blocks of eight zero entries are passed over.
    const bool skip_zeros = std::isfinite(term);
#if defined(ODX_PLANNED_AVX)
    const bool avx = use_avx();
#endif
    for (const auto& run : plan.Runs) {
        const int end = run[1];
#if defined(ODX_PLANNED_AVX)
        int p = avx ? add_run_avx(d, term, skip_zeros, run[0], end, deriv) : add_run(d, term, skip_zeros, run[0], end, deriv);
#else
        int p = add_run(d, term, skip_zeros, run[0], end, deriv);
#endif
        for (; p < end; ++p) deriv[p] += d[p] * term;
    }
    const int m = static_cast<int>(plan.Other.size());
    for (int q = 0; q < m; ++q) {
        const int p = plan.Other[static_cast<std::size_t>(q)];
        deriv[p] += d[p] * term * pk.role_factor[plan.Other_Role[static_cast<std::size_t>(q)]];
    }
}

}  // namespace

void Add_Planned_Derivatives(const Role_Plan& plan, const float* d, const Peak_At_Point& pk, float* deriv) {
    if (plan.Count > 0 && plan.Unit_Factor.size() == static_cast<std::size_t>(plan.Count)) {
#if defined(ODX_PLANNED_AVX)
        if (use_avx2() && plan.Factor_Index.size() >= static_cast<std::size_t>(plan.Count))
            return add_dense_avx2(plan, d, pk, deriv);
#endif
        return add_dense(plan, d, pk, deriv);
    }
    add_runs(plan, d, pk, deriv);
}

namespace {

// The cosine and sine terms of the shifts of a peak at two_theta: made again only for
// another angle (or cosine rule), from a small table of the last ones of the thread.
struct Shift_Terms {
    float c1, s2;
};
Shift_Terms shift_terms(float two_theta, bool cos_2theta) {
    thread_local odx::Bits_Memo<1, Shift_Terms, 512> table[2];  // by rule
    const std::uint32_t b = std::bit_cast<std::uint32_t>(two_theta);
    return table[cos_2theta ? 1 : 0].Get({b}, b * 0x9E3779B1u >> 23, [&] {
        const float th = two_theta / (2.0f * deg_per_rad);
        return Shift_Terms{cos_2theta ? std::cos(2.0f * th) : std::cos(th), std::sin(2.0f * th)};
    });
}

}  // namespace

float Shifted_Position(const Point_Pattern_Inputs& pat, const float* par, bool ph_shift, float two_theta) {
    const Shift_Terms terms = shift_terms(two_theta, pat.Cos2Theta_Shift);
    const float c1 = terms.c1;
    float zero = pat.Zero, syc = pat.SyCos, sys = pat.SySin;
    if (ph_shift && par) {
        zero += par[slot::Zero_ph - 1];
        syc += par[slot::SyCos_ph - 1];
        sys += par[slot::SySin_ph - 1];
    }
    return two_theta + zero + syc * c1 + sys * terms.s2;
}

namespace {

// Effective axial-divergence pair of a code 7 or 12 peak; alt: the pair rule.
void axial_pair(const Point_Pattern_Inputs& pat, const float* par, const Reflection_Profile& r, float& S, float& D,
                bool& alt) {
    S = r.SL_I + par[slot::S_L - 1];
    D = r.DL_I + par[slot::D_L - 1];
    alt = false;
    if (pat.Pseudo_Voigt_Mode && D < 1.0e-5f) {
        D = 0.0f;
        alt = true;
    }
}

Peak_Shape_Key make_key(int npr, float pos, float H, float eta, float S, float D, bool asym, bool alt) {
    Peak_Shape_Key k;
    k.Bits = {std::bit_cast<std::uint32_t>(pos), std::bit_cast<std::uint32_t>(H),
              std::bit_cast<std::uint32_t>(eta), std::bit_cast<std::uint32_t>(S),
              std::bit_cast<std::uint32_t>(D),   static_cast<std::uint32_t>(asym) | static_cast<std::uint32_t>(alt) << 1,
              static_cast<std::uint32_t>(npr)};
    return k;
}

}  // namespace

bool Peak_Shape_Of(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                   Peak_Shape_Key& key) {
    if (!r.Valid || (ph.Npr != Npr_TCH && ph.Npr != Npr_Axial_PV) || !ph.Par) return false;
    const float* par = ph.Par;
    const float tt = r.Two_Theta;
    const float H = r.Fwhm;
    const float eta = ph.Npr == Npr_TCH ? r.Eta
                                        : par[slot::Shape1 - 1] + par[slot::X - 1] * tt + par[slot::LorStr - 1] * H;
    const float pos = r.Position_Ready ? r.Position : Shifted_Position(pat, par, true, tt);
    float S = 0.0f, D = 0.0f;
    bool alt = false;
    axial_pair(pat, par, r, S, D, alt);
    key = make_key(ph.Npr, pos, H, eta, S, D, pat.AsyLim >= tt, alt);
    return true;
}

bool Prepare_Peak_Memo(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                       Peak_Memo& m, std::uint32_t& counter) {
    Peak_Shape_Key key;
    if (!Peak_Shape_Of(pat, ph, r, key)) return false;
    const float* par = ph.Par;
    m.Plain_Asymmetry = plain_asymmetry(par, r);
    if (m.Tag != 0 && m.Key == key) return true;
    m.Key = key;
    // Tags are never reused, so a slot written under another reflection or shape never
    // matches; 0 stays "none".
    if (++counter == 0) ++counter;
    m.Tag = counter;
    return true;
}

bool Prepare_Axial_Set_Up(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                          odx::Axial_Cache_Type& s) {
    if (!r.Valid || (ph.Npr != Npr_TCH && ph.Npr != Npr_Axial_PV) || !ph.Par) return false;
    const float tt = r.Two_Theta;
    const bool asym = pat.AsyLim >= tt;
    const float pos = r.Position_Ready ? r.Position : Shifted_Position(pat, ph.Par, true, tt);
    float S = 0.0f, D = 0.0f;
    bool alt = false;
    axial_pair(pat, ph.Par, r, S, D, alt);
    odx::Axial_Divergence_Set_Up(s, S, D, pos, asym, alt);
    odx::Axial_Set_Width(s, r.Fwhm);
    return true;
}

namespace {

// Evaluate_Peak's value alone of a code 7 or 12 peak: the same operations on the same
// operands, without the profile state of the other codes. With a memo (made for r's
// shape in this calculation's set-up) a slot written under its tag at this abscissa
// holds the peak's value; only a miss forms the mixing, the axial pair and the profile.
inline bool axial_peak_value(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                             const Reflection_Profile& r, Peak_At_Point& out, Profile_Memo_Slot* slot) {
    const float* par = ph.Par;
    auto P = [&](int s) { return par[s - 1]; };
    const float tt = r.Two_Theta;
    const float H = r.Fwhm;
    const float pos = r.Position_Ready ? r.Position : Shifted_Position(pat, par, true, tt);
    const float delta = x - pos;
    const float t = delta * delta / (H * H);
    if (t > pat.Wdt * pat.Wdt) return false;
    const bool asym_on = pat.AsyLim >= tt;
    // Berar-Baldinozzi asymmetry.
    float A = 1.0f;
    if (asym_on) {
        const float z = delta / H;
        if (!(std::isfinite(z) && plain_asymmetry(par, r))) A = kept_asymmetry(z, par, r);
    }
    const std::uint32_t tag = slot && r.Memo ? r.Memo->Tag : 0u;
    float omega;
    if (tag != 0 && slot->Tag == tag && std::bit_cast<std::uint32_t>(slot->X) == std::bit_cast<std::uint32_t>(x)) {
        omega = slot->Value;
    } else {
        const float eta = ph.Npr == Npr_Axial_PV ? P(slot::Shape1) + P(slot::X) * tt + P(slot::LorStr) * H : r.Eta;
        float S = 0.0f, D = 0.0f;
        bool alt = false;
        axial_pair(pat, par, r, S, D, alt);
        const odx::Axial_Cache_Type* s = r.Axial;
        if (s && !odx::Axial_Set_Up_Matches(*s, S, D, pos, asym_on, alt)) s = nullptr;
        omega = s ? odx::Axial_Divergence_Profile_Value(*s, eta, H, x)
                  : odx::Axial_Divergence_Profile_Value(eta, H, S, D, x, pos, asym_on, alt);
        if (tag != 0) *slot = Profile_Memo_Slot{x, omega, tag};
    }
    out.omega = omega;
    out.omega_a = omega * A;
    out.term = omega * r.Intensity_Factor * A * P(slot::Scale);
    out.value = r.FF * r.Corr * out.term;
    return true;
}

}  // namespace

namespace {


// axial_peak_value of a peak with a memo made for its shape in this calculation: the
// position and width from the memo's key (they are r's), the asymmetry decided by the
// memo where it is plain, the value from the slot when it was made under the memo's tag
// at this abscissa. The same operations on the same operands.
inline bool kept_peak_value(float x, float wdt2, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                            const Reflection_Profile& r, const Peak_Memo& m, Profile_Memo_Slot& slot,
                            Peak_At_Point& out) {
    const float pos = std::bit_cast<float>(m.Key.Bits[0]);
    const float H = std::bit_cast<float>(m.Key.Bits[1]);
    const float delta = x - pos;
    const float t = delta * delta / (H * H);
    if (t > wdt2) return false;
    const float* par = ph.Par;
    float A = 1.0f;
    if ((m.Key.Bits[5] & 1u) != 0 && !(m.Plain_Asymmetry && std::isfinite(delta / H)))
        A = kept_asymmetry(delta / H, par, r);
    if (slot.Tag != m.Tag || std::bit_cast<std::uint32_t>(slot.X) != std::bit_cast<std::uint32_t>(x))
        return axial_peak_value(x, pat, ph, r, out, &slot);
    const float omega = slot.Value;
    out.omega = omega;
    out.omega_a = omega * A;
    out.term = omega * r.Intensity_Factor * A * par[slot::Scale - 1];
    out.value = r.FF * r.Corr * out.term;
    return true;
}

}  // namespace

namespace {

// The roles of a phase's refined parameters (all when unknown).
std::uint64_t phase_role_bits(const Point_Phase_Inputs& ph) {
    if (!ph.Plan || ph.Plan->Count != static_cast<int>(ph.Roles.size())) return ~std::uint64_t{0};
    return ph.Plan->Role_Bits;
}
constexpr std::uint64_t role_bit(Param_Role r) { return std::uint64_t{1} << static_cast<int>(r); }

// The axial-divergence derivative columns that the role factors of a code 7 or 12 peak
// read for the roles present: the position, the pair, and the width with the mixing
// for every role of the widths or the mixing.
unsigned axial_columns(std::uint64_t roles) {
    const std::uint64_t pair = role_bit(Param_Role::Axial_SL) | role_bit(Param_Role::Axial_DL);
    const std::uint64_t other = role_bit(Param_Role::Intensity) | role_bit(Param_Role::None) |
                                role_bit(Param_Role::Position) | role_bit(Param_Role::Asy_Fa) |
                                role_bit(Param_Role::Asy_Fb) | pair;
    unsigned c = 0;
    if ((roles & role_bit(Param_Role::Position)) != 0) c |= odx::Axial_Column_Position;
    if ((roles & pair) != 0) c |= odx::Axial_Column_Pair;
    if ((roles & ~other) != 0) c |= odx::Axial_Column_Width | odx::Axial_Column_Eta;
    return c;
}

// The Berar-Baldinozzi factor A = 1 - s of the derivative paths, floored at 1e-4, with
// the functions Fa, Fb and the slope of s against z.
void asymmetry_with_slope(float z, const float* par, float tn, float tan_2theta, float& Fa, float& Fb, float& ds_dz,
                          float& A, bool& floored) {
    float dFa = 0.0f, dFb = 0.0f;
    Asymmetry_Functions_Slopes(z, Fa, Fb, dFa, dFb);
    const float a1 = par[slot::Asy1 - 1], a2 = par[slot::Asy2 - 1], a3 = par[slot::Asy3 - 1], a4 = par[slot::Asy4 - 1];
    const float s = (a1 * Fa + a2 * Fb) / tn + (a3 * Fa + a4 * Fb) / tan_2theta;
    ds_dz = (a1 * dFa + a2 * dFb) / tn + (a3 * dFa + a4 * dFb) / tan_2theta;
    A = 1.0f - s;
    if (A <= 0.0f) {
        A = 1.0e-4f;
        floored = true;
    }
}

// The width and mixing role factors of a code 7 or 12 peak: inv is 1/omega, dEta the
// profile's slope against the mixing, dln_dH the log slope against the width H. Of
// code 7 only the factors of the roles present (bits of roles) are formed.
void tch_width_roles(int npr, const Reflection_Profile& r, const float* par, float H, float dEta, float inv,
                     float dln_dH, float tn, float* g, std::uint64_t roles = ~std::uint64_t{0}) {
    auto P = [&](int s) { return par[s - 1]; };
    if (npr == Npr_Axial_PV) {
        // The mixing follows the width through LorStr.
        g[R(Param_Role::Mixing)] = dEta * inv;
        g[R(Param_Role::Width2)] =
            r.HG_Clamped ? 0.0f : (dln_dH + g[R(Param_Role::Mixing)] * P(slot::LorStr)) / (2.0f * H);
        return;
    }
    float dH_dHG = r.dH_dHG, dH_dHL = r.dH_dHL, de_dHG = r.dEta_dHG, de_dHL = r.dEta_dHL;
    if (!r.TCH_Slopes_Ready) TCH_PV_Derivatives(r.HG, r.HL, H, dH_dHG, dH_dHL, de_dHG, de_dHL);
    const float dln_dHG = dEta * de_dHG * inv + dln_dH * dH_dHG;
    // Per unit HG^2; a clamped HG does not follow HG^2.
    const float gG = r.HG > 0.0f && !r.HG_Clamped ? dln_dHG / (2.0f * r.HG) : 0.0f;
    g[R(Param_Role::Width2)] = gG;
    constexpr std::uint64_t lorentz = std::uint64_t{1} << R(Param_Role::Lorentz) |
                                      std::uint64_t{1} << R(Param_Role::Lorentz_Tan) |
                                      std::uint64_t{1} << R(Param_Role::TCH_Strain) |
                                      std::uint64_t{1} << R(Param_Role::TCH_LorStr);
    if ((roles & lorentz) == 0) return;
    const float dln_dHL = dEta * de_dHL * inv + dln_dH * dH_dHL;
    const float xi = P(slot::LorStr);
    g[R(Param_Role::Lorentz)] = dln_dHL;
    g[R(Param_Role::Lorentz_Tan)] = dln_dHL * tn;
    // Strain S enters HG^2 as (1-xi)^2 S tan^2 and HL as xi sqrt|S| tan; its entries are
    // 0.5 K tan dS/dc: per unit of them HG^2 moves by 2 (1-xi)^2 tan, HL by xi/sqrt|S|
    // (with the sign of S, which HL follows through |S|).
    g[R(Param_Role::TCH_Strain)] =
        2.0f * (1.0f - xi) * (1.0f - xi) * tn * gG + (r.HSS > 0.0f ? r.Strain_Sign * xi / r.HSS * dln_dHL : 0.0f);
    // Entry K HSS tan: d HL/d xi = HSS tan; d HG^2/d xi = -2 (1-xi) S tan^2, so the
    // Gaussian share per unit entry carries S/HSS = sign(S) HSS (not tan dOmega/dHG alone).
    g[R(Param_Role::TCH_LorStr)] = dln_dHL - 2.0f * (1.0f - xi) * r.Strain_Sign * r.HSS * tn * gG;
}

// What the role factors of a code 7 or 12 peak take from the reflection alone: the
// shape, the position, the axial pair, the set-up that matches them (null for none),
// the derivative columns the roles present read and whether the Berar-Baldinozzi
// coefficients are zero and not refined.
struct Axial_Peak_Prep {
    const float* par = nullptr;
    int npr = 0;
    float tt = 0.0f, H = 0.0f, eta = 0.0f, pos = 0.0f, SL = 0.0f, DL = 0.0f, tn = 0.0f;
    bool asym_on = false, alt = false, plain_coeffs = false;
    const odx::Axial_Cache_Type* s = nullptr;
    unsigned columns = 0;
    std::uint64_t roles = 0;
};

inline void prepare_axial_peak(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                               const Reflection_Profile& r, std::uint64_t roles, Axial_Peak_Prep& q) {
    const float* par = ph.Par;
    auto P = [&](int s) { return par[s - 1]; };
    q.par = par;
    q.npr = ph.Npr;
    q.tt = r.Two_Theta;
    q.H = r.Fwhm;
    q.eta = q.npr == Npr_Axial_PV ? P(slot::Shape1) + P(slot::X) * q.tt + P(slot::LorStr) * q.H : r.Eta;
    q.asym_on = pat.AsyLim >= q.tt;
    q.pos = r.Position_Ready ? r.Position : Shifted_Position(pat, par, true, q.tt);
    axial_pair(pat, par, r, q.SL, q.DL, q.alt);
    q.tn = r.Tan_Theta;
    q.plain_coeffs = (roles & (role_bit(Param_Role::Asy_Fa) | role_bit(Param_Role::Asy_Fb))) == 0 &&
                     plain_asymmetry(par, r);
    q.s = r.Axial;
    if (q.s && !odx::Axial_Set_Up_Matches(*q.s, q.SL, q.DL, q.pos, q.asym_on, q.alt)) q.s = nullptr;
    q.columns = axial_columns(roles);
    q.roles = roles;
}

// The profile's derivatives at x of a prepared peak without a set-up.
inline void unset_axial_derivs(const Axial_Peak_Prep& q, float x, float& dPos, float& dFwhm, float& dEta, float& dSL,
                               float& dDL, float& omega) {
    odx::Axial_Divergence_Profile_Derivs(q.eta, q.H, q.SL, q.DL, x, q.pos, dPos, dFwhm, dEta, dSL, dDL, omega,
                                         q.asym_on, q.alt);
}

// The value, term and role factors at delta = x - pos (within the reach) of a prepared
// peak, from the profile's value and derivatives there.
inline void axial_point_roles(const Axial_Peak_Prep& q, const Reflection_Profile& r, float delta, float omega,
                              float dPos, float dFwhm, float dEta, float dSL, float dDL, Peak_At_Point& out) {
    const float* par = q.par;
    const float H = q.H, tn = q.tn;
    const bool asym_on = q.asym_on;
    // Berar-Baldinozzi asymmetry. With the four coefficients zero and not refined, and
    // |z| small enough for the functions and slopes to be finite, A = 1 - (+-0) = 1 and
    // the slope terms are +-0, which change no role factor read below other than by the
    // sign of a zero (and no derivative sum begun at +0).
    float A = 1.0f, Fa = 0.0f, Fb = 0.0f, ds_dz = 0.0f;
    bool floored = false;
    const float z = delta / H;
    const bool plain = q.plain_coeffs && std::fabs(z) <= 1.0e9f;
    if (asym_on && !plain) {
        asymmetry_with_slope(z, par, tn, r.Tan_2Theta, Fa, Fb, ds_dz, A, floored);
    }
    out.omega = omega;
    out.term = omega * r.Intensity_Factor * A * par[slot::Scale - 1];
    out.value = r.FF * r.Corr * out.term;

    float* g = out.role_factor;
    std::memset(g, 0, sizeof(out.role_factor));
    // A peak with Omega A <= 1e-10 gives no parameter a share, the intensity's neither.
    if (omega * A <= 1.0e-10f) {
        out.term = 0.0f;
        return;
    }
    g[R(Param_Role::Intensity)] = 1.0f;
    // ln A against the position and against the width H that scales z: +-0 where A is
    // 1 without the functions and z is finite. Every factor is the slope of ln(Omega A):
    // the slope of Omega over Omega plus that of ln A. The slope of Omega over Omega A
    // alone would miss the factor A and the asymmetry's own slope wherever A is not 1.
    // A floored A no longer follows its coefficients: their factors stay 0.
    float dlnA_dpos = 0.0f, dlnA_dH = 0.0f;
    if ((asym_on && !plain) || !std::isfinite(z)) {
        const float dlnA_dz = floored ? 0.0f : -ds_dz / A;
        dlnA_dpos = -dlnA_dz / H;
        dlnA_dH = -dlnA_dz * z / H;
        if (asym_on && !floored) {
            g[R(Param_Role::Asy_Fa)] = Fa / A;
            g[R(Param_Role::Asy_Fb)] = Fb / A;
        }
    }
    const float inv = 1.0f / omega;
    g[R(Param_Role::Position)] = dPos * inv + dlnA_dpos;
    if (asym_on) {
        g[R(Param_Role::Axial_SL)] = dSL * inv;
        g[R(Param_Role::Axial_DL)] = dDL * inv;
    }
    tch_width_roles(q.npr, r, par, H, dEta, inv, dFwhm * inv + dlnA_dH, tn, g, q.roles);
}

// Evaluate_Peak with role factors of a code 7 or 12 peak, for a phase whose roles are
// known: the same operations on the same operands, with the profile's derivatives
// formed only in the columns that the roles present read (from the lanes of the points
// ahead where the peak has a set-up), and the asymmetry functions passed over where
// their coefficients are zero and not refined. The role factors of the roles present
// have the bits of the general path; the others may differ.
bool axial_peak_derivs(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                       const Reflection_Profile& r, std::uint64_t roles, Peak_At_Point& out) {
    Axial_Peak_Prep q;
    prepare_axial_peak(pat, ph, r, roles, q);
    const float delta = x - q.pos;
    const float t = delta * delta / (q.H * q.H);
    if (t > pat.Wdt * pat.Wdt) return false;
    float dPos = 0.0f, dFwhm = 0.0f, dEta = 0.0f, dSL = 0.0f, dDL = 0.0f, omega = 0.0f;
    if (q.s)
        Axial_Derivs_In_Lanes(*q.s, q.eta, q.H, x, pat.Ahead_X, pat.Wdt, q.columns, dPos, dFwhm, dEta, dSL, dDL, omega);
    else
        unset_axial_derivs(q, x, dPos, dFwhm, dEta, dSL, dDL, omega);
    axial_point_roles(q, r, delta, omega, dPos, dFwhm, dEta, dSL, dDL, out);
    return true;
}

}  // namespace

namespace {

// Both distributions: the factors of the roles of r's peak as the point routine forms
// them, each refined parameter's share added by its role in the reflection's table
// (special slots c, the axial pair and asymmetry coefficients only at or below AsyLim).
// The asymmetry coefficients take Fa/A and Fb/A, 0 where A is floored.
void distribute(const Distribution_Rows& pattern, const Reflection_Profile& r, int npr, int slot, int c, float T,
                float omega, float Fa, float Fb, float A, bool floored, bool no_size, const Profile_State& st) {
    if (omega * A <= 1.0e-10f || pattern.Npar <= 0 || !pattern.Deriv || !pattern.Par) return;
    Role_Options opt = pattern.Phase;
    opt.Npr = npr;
    opt.No_Size = no_size;
    const int special[1] = {c};
    opt.Special_Slots = c != 0 ? std::span<const int>(special) : std::span<const int>();
    opt.Asym_On = st.Asym_On;
    const std::vector<Param_Role> roles = Build_Parameter_Roles(opt, pattern.Par_Num, pattern.Glb_Num, pattern.Npar);
    Axial_Peak_Prep q;
    q.par = pattern.Par;
    q.npr = npr;
    q.tt = r.Two_Theta;
    q.H = st.Fwhm;
    q.eta = st.Shape_Value;
    q.pos = st.Peak_Pos;
    q.tn = r.Tan_Theta;
    q.asym_on = st.Asym_On;
    q.roles = ~std::uint64_t{0};
    Peak_At_Point pk;
    axial_point_roles(q, r, st.Delta, omega, st.dPos, st.dFwhm, st.dEta, st.dSL, st.dDL, pk);
    float* g = pk.role_factor;
    if (st.Asym_On) {
        g[R(Param_Role::Asy_Fa)] = floored ? 0.0f : Fa / A;
        g[R(Param_Role::Asy_Fb)] = floored ? 0.0f : Fb / A;
    }
    const std::size_t row = static_cast<std::size_t>(slot - 1) * static_cast<std::size_t>(pattern.Npar);
    if (slot < 1 || row + static_cast<std::size_t>(pattern.Npar) > pattern.Dersto.size()) return;  // a row past Dersto would write past the stored derivatives
    const float* d = pattern.Dersto.data() + row;
    for (int p = 0; p < pattern.Npar; ++p) pattern.Deriv[p] += d[p] * T * g[R(roles[static_cast<std::size_t>(p)])];
}

// The reflection in slot `slot` of the rows (r where the rows hold no slots).
const Reflection_Profile& slot_reflection(const Distribution_Rows& pattern, int slot, const Reflection_Profile& r) {
    return slot >= 1 && slot <= static_cast<int>(pattern.Slots.size()) ? pattern.Slots[static_cast<std::size_t>(slot - 1)]
                                                                         : r;
}

}  // namespace

void TCH_Derivative_Distribution(const Distribution_Rows& pattern, const Reflection_Profile& reflection, int slot,
                                 int c, float T, float omega, float Fa, float Fb, float A, bool no_size,
                                 const Profile_State& st) {
    // tan theta and sqrt|S| of the slot's reflection; its widths and mixing from reflection.
    Reflection_Profile r = reflection;
    const Reflection_Profile& k = slot_reflection(pattern, slot, reflection);
    r.Tan_Theta = k.Tan_Theta;
    r.HSS = k.HSS;
    r.Strain_Sign = k.Strain_Sign;
    distribute(pattern, r, Npr_TCH, slot, c, T, omega, Fa, Fb, A, A == 1.0e-4f, no_size, st);
}

void Axial_PV_Derivative_Distribution(const Distribution_Rows& pattern, int slot, int c, float T, float omega,
                                      float Fa, float Fb, float s, float A, const Profile_State& st) {
    static const Reflection_Profile none{};
    distribute(pattern, slot_reflection(pattern, slot, none), Npr_Axial_PV, slot, c, T, omega, Fa, Fb, A,
               !(1.0f - s > 0.0f), pattern.Phase.No_Size, st);
}

bool Evaluate_Peak(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                   bool want_roles, Peak_At_Point& out, bool& illegal, Profile_Memo_Slot* slot) {
    if (!want_roles && (ph.Npr == Npr_TCH || ph.Npr == Npr_Axial_PV)) {
        if (slot && r.Memo && r.Memo->Tag != 0)
            return kept_peak_value(x, pat.Wdt * pat.Wdt, pat, ph, r, *r.Memo, *slot, out);
        return axial_peak_value(x, pat, ph, r, out, slot);
    }
    if (want_roles && (ph.Npr == Npr_TCH || ph.Npr == Npr_Axial_PV)) {
        const std::uint64_t roles = phase_role_bits(ph);
        if (roles != ~std::uint64_t{0} || !pat.Ahead_X.empty()) return axial_peak_derivs(x, pat, ph, r, roles, out);
    }
    const float* par = ph.Par;
    auto P = [&](int s) { return par[s - 1]; };
    const int npr = ph.Npr;
    const float tt = r.Two_Theta;
    const float H = r.Fwhm;
    Profile_State st;
    st.X_Point = x;
    st.Numerical = ph.Numerical;
    st.Want_Derivs = want_roles;
    st.Axial = r.Axial;
    if (npr == Npr_Pseudo_Voigt || npr == Npr_Split_PV || npr == Npr_Axial_PV) {
        st.Shape_Value = P(slot::Shape1) + P(slot::X) * tt + P(slot::LorStr) * H;
        if (npr == Npr_Split_PV) st.Shape_Value_Right = P(slot::Etar0) + P(slot::Xr) * tt;
    } else if (npr == Npr_Pearson_VII) {
        st.Shape_Value = P(slot::Shape1) + 100.0f * P(slot::X) / tt + 10000.0f * P(slot::Y) / (tt * tt);
        if (!Pearson_VII_Value(st)) {
            illegal = true;
            return false;
        }
    }
    st.Asym_On = pat.AsyLim >= tt;
    st.Fwhm = H;
    const float pos = r.Position_Ready ? r.Position : Shifted_Position(pat, par, true, tt);
    st.Peak_Pos = pos;
    const float delta = x - pos;
    st.Delta = delta;
    float Hs = H, eta_s = st.Shape_Value, Sn = 0.0f;
    const bool right = npr == Npr_Split_PV && delta > 0.0f;
    if (npr == Npr_TCH) st.Shape_Value = r.Eta;
    if (npr == Npr_TCH || npr == Npr_Axial_PV) axial_pair(pat, par, r, st.SL_Eff, st.DL_Eff, st.Axial_Alt);
    if (npr == Npr_Split_PV) {
        st.Fwhm_Right = r.HL;
        Sn = 0.25f * ((dl * st.Shape_Value + sg) * H + (dl * st.Shape_Value_Right + sg) * st.Fwhm_Right);
        if (right) {
            Hs = st.Fwhm_Right;
            eta_s = st.Shape_Value_Right;
        }
    }
    const float t = delta * delta / (Hs * Hs);
    if (t > pat.Wdt * pat.Wdt) return false;
    const float tn = r.Tan_Theta;
    if (npr == Npr_Satellite_PV) {
        st.Shape_Value = P(slot::Shape1);
        st.Weight_Low = P(slot::X);
        st.Weight_High = P(slot::Y) + P(slot::D_L) * tn;
        st.Satellite_Shift = P(slot::S_L) * deg_per_rad * tn;
    }
    // Berar-Baldinozzi asymmetry.
    float A = 1.0f, Fa = 0.0f, Fb = 0.0f, ds_dz = 0.0f;
    bool floored = false;
    const float z = delta / H;
    // The value alone with the four coefficients zero: A = 1 - (+-0) = 1 wherever the
    // terms are finite, without the functions.
    const bool no_asymmetry = !want_roles && std::isfinite(z) && plain_asymmetry(par, r);
    if (st.Asym_On && !no_asymmetry) {
        asymmetry_with_slope(z, par, tn, r.Tan_2Theta, Fa, Fb, ds_dz, A, floored);
    }
    // (The value alone of codes 7 and 12, the only peaks with kept values, was taken above.)
    const float omega = Profile_Function_Value(st, npr, t, pos);
    if (st.Illegal_Code) {
        illegal = true;
        return false;
    }
    const float F = st.Log_Slope;
    out.omega = omega;
    out.term = omega * r.Intensity_Factor * A * P(slot::Scale);
    out.value = r.FF * r.Corr * out.term;
    if (!want_roles) return true;

    float* g = out.role_factor;
    for (int k = 0; k < R(Param_Role::Count); ++k) g[k] = 0.0f;
    g[R(Param_Role::Intensity)] = 1.0f;
    // ln A against the position and against the width H that scales z: A = 1 - s(z) with
    // z = Delta/H moves with both, so the position and width slopes of the intensity take
    // these terms (without them they are not the slopes of the value computed here). A
    // floored at 1e-4 no longer moves: no terms, and no asymmetry slopes.
    const float dlnA_dz = floored ? 0.0f : -ds_dz / A;
    const float dlnA_dpos = -dlnA_dz / H;
    const float dlnA_dH = -dlnA_dz * z / H;
    if (st.Asym_On && !floored) {
        g[R(Param_Role::Asy_Fa)] = Fa / A;
        g[R(Param_Role::Asy_Fb)] = Fb / A;
    }

    if (npr == Npr_TCH || npr == Npr_Axial_PV) {
        if (omega * A <= 1.0e-10f) {
            std::memset(g, 0, sizeof(out.role_factor));
            out.term = 0.0f;
            return true;
        }
        const float inv = 1.0f / omega;
        const float gpos = st.dPos * inv + dlnA_dpos;
        g[R(Param_Role::Position)] = gpos;
        if (st.Asym_On) {
            g[R(Param_Role::Axial_SL)] = st.dSL * inv;
            g[R(Param_Role::Axial_DL)] = st.dDL * inv;
        }
        tch_width_roles(npr, r, par, H, st.dEta, inv, st.dFwhm * inv + dlnA_dH, tn, g);
        return true;
    }

    if (npr == Npr_Split_PV) {
        const float eta_l = st.Shape_Value, eta_r = st.Shape_Value_Right;
        const float Hr = st.Fwhm_Right;
        const float Hl2 = H * H, Hr2 = Hr * Hr;
        // Normalisation share of each side, per unit squared width. S_n holds both widths
        // and both mixings, so the side that does not hold the point still moves its value:
        // a zero width or mixing slope there (a factor of 1 for the mixing) is a wrong
        // derivative of the computed peak.
        const float nl = 0.25f * (dl * eta_l + sg) / (2.0f * H * Sn);
        const float nr = 0.25f * (dl * eta_r + sg) / (2.0f * Hr * Sn);
        float wl = -nl, wr = -nr;
        if (right)
            wr += F * t / Hr2;
        else
            wl += F * t / Hl2;
        wl += dlnA_dH / (2.0f * H);  // z is scaled by the left width
        const float Eu = PV_Unnormalised_Eta_Slope(t);
        const float side = omega != 0.0f ? Eu / (omega * Sn) : 0.0f;
        const float kl = 0.25f * dl * H / Sn, kr = 0.25f * dl * Hr / Sn;
        g[R(Param_Role::Mixing_Left)] = (right ? 0.0f : side) - kl;
        g[R(Param_Role::Mixing_Right)] = (right ? side : 0.0f) - kr;
        wl += g[R(Param_Role::Mixing_Left)] * P(slot::LorStr) / (2.0f * H);  // left mixing follows H
        if (r.HG_Clamped) wl = 0.0f;  // the left width is HG
        g[R(Param_Role::Width2_Left)] = wl;
        g[R(Param_Role::Width2_Right)] = wr;
        g[R(Param_Role::Width2)] = wl + wr;
        // S_L adds to the left squared width and D_L to the right one, on the side that
        // the set-up chose by its angle (sample shifts, no zero): each takes the slope of
        // its own half wherever the point lies. The slope of the half holding the point
        // is a wrong derivative for points across the peak, and a choice by the position
        // with the zero a wrong one for peaks that the zero carries across 90 degrees.
        g[R(Param_Role::Split_SL)] = r.Split_Low_Angle ? wl : 0.0f;
        g[R(Param_Role::Split_DL)] = r.Split_Low_Angle ? 0.0f : wr;
        g[R(Param_Role::Position)] = 2.0f * delta * F / (Hs * Hs) + dlnA_dpos;
        (void)eta_s;
        return true;
    }

    const float H2 = H * H;
    if (npr == Npr_Satellite_PV) {
        const float v = H * omega;
        const float D = st.Satellite_Shift, eta = st.Shape_Value;
        const float Aw = st.Weight_Low, w = st.Weight_High, w0 = 1.0f - Aw - w;
        const float b1 = (delta + D) * (delta + D) / H2, b2 = (delta - D) * (delta - D) / H2;
        const float s1 = PV_Normalised_Slope(eta, b1), s0 = PV_Normalised_Slope(eta, t), s2 = PV_Normalised_Slope(eta, b2);
        // The components sit at Delta + D, Delta and Delta - D: each slope goes with its
        // own reduced distance. Taking the log slope of the sum times t and Delta, as for a
        // single peak, gives wrong width and position derivatives whenever D is not 0.
        if (v != 0.0f) {
            g[R(Param_Role::Width2)] = (2.0f * (Aw * s1 * b1 + w0 * s0 * t + w * s2 * b2) / v - 1.0f) / (2.0f * H2) +
                                       dlnA_dH / (2.0f * H);
            g[R(Param_Role::Position)] =
                2.0f * (Aw * s1 * (delta + D) + w0 * s0 * delta + w * s2 * (delta - D)) / (H2 * v) + dlnA_dpos;
            float m1 = 0.0f, m2 = 0.0f, m3 = 0.0f, m4 = 0.0f;
            Satellite_PV_Derivative(st, 1, m1);
            Satellite_PV_Derivative(st, 2, m2);
            Satellite_PV_Derivative(st, 3, m3);
            Satellite_PV_Derivative(st, 4, m4);
            g[R(Param_Role::Sat_Eta)] = m1 / v;
            g[R(Param_Role::Sat_Low)] = m2 / v;
            g[R(Param_Role::Sat_High)] = m3 / v;
            g[R(Param_Role::Sat_Shift)] = m4 * deg_per_rad * tn / v;
            g[R(Param_Role::Sat_DL)] = m3 * tn / v;
            if (r.HG_Clamped) g[R(Param_Role::Width2)] = 0.0f;
        }
        return true;
    }

    g[R(Param_Role::Width2)] = (2.0f * F * t - 1.0f) / (2.0f * H2) + dlnA_dH / (2.0f * H);
    g[R(Param_Role::Position)] = 2.0f * delta * F / H2 + dlnA_dpos;
    if (npr == Npr_Pseudo_Voigt && omega != 0.0f) {
        g[R(Param_Role::Mixing)] = PV_Normalised_Eta_Slope(t) / (H * omega);
        // The mixing follows H through LorStr: its share is part of the width slope.
        g[R(Param_Role::Width2)] += g[R(Param_Role::Mixing)] * P(slot::LorStr) / (2.0f * H);
    }
    // H is the clamped HG, a constant: no width slope (the factor 1/(2 H^2) of the clamped
    // width would swamp the normal equations).
    if (r.HG_Clamped) g[R(Param_Role::Width2)] = 0.0f;
    if (npr == Npr_Pearson_VII) {
        const auto& c = st.PVII;
        const float d = 1.0f + c.K * t;
        g[R(Param_Role::Pearson_M)] = c.Dln_Norm - std::log(d) + c.K_Slope * t / d;
    }
    (void)cg;
    return true;
}

bool Axial_Derivatives_Planned(const Point_Phase_Inputs& ph, int npar) {
    if ((ph.Npr != Npr_TCH && ph.Npr != Npr_Axial_PV) || !ph.Par || !ph.Plan || npar <= 0) return false;
    // The peaks beyond AsyLim take the plan of their own roles.
    if (const Point_Phase_Inputs* b = ph.Beyond_AsyLim;
        b && (!b->Plan || b->Plan->Count != static_cast<int>(b->Roles.size()) || b->Plan->Count > npar))
        return false;
    const int nr = static_cast<int>(ph.Roles.size());
    return nr <= npar && ph.Plan->Count == nr && !ph.Plan->Other.empty();
}

namespace {

// One block of up to eight points of a prepared peak: the points' indices in the run,
// their distances from the peak and the profile's values and derivatives there (lane i
// the block's point i).
struct Axial_Block {
    int m = 0;
    int k[8];
    alignas(32) float x[8], delta[8];
    odx::Axial_Point_Derivs dv;
};

// One point of a block as axial_point_roles and the planned add form it.
inline void add_axial_point(const Axial_Peak_Prep& q, const Reflection_Profile& r, const Role_Plan& plan,
                            bool dense_avx2, const float* d, int j, const Point_Deriv_Run& run, const Axial_Block& b,
                            int i) {
    Peak_At_Point pk;
    axial_point_roles(q, r, b.delta[i], b.dv.value[i], b.dv.d_two_theta0[i], b.dv.d_H[i], b.dv.d_eta[i],
                      b.dv.d_S_L[i], b.dv.d_D_L[i], pk);
    const int k = b.k[i];
    run.Sum[k] += pk.value;
    if (run.Values[k]) run.Values[k][j - run.First[k]] = pk.omega;
#if defined(ODX_PLANNED_AVX)
    if (dense_avx2) {
        add_dense_avx2(plan, d, pk, run.Deriv[k]);
        return;
    }
#endif
    Add_Planned_Derivatives(plan, d, pk, run.Deriv[k]);
}

#if defined(ODX_PLANNED_AVX)
// What the role factors of a prepared code 7 or 12 peak take from the reflection, formed
// as tch_width_roles and axial_point_roles form them: the slopes of the width and mixing
// against HG and HL and the products of the strain and LorStr terms up to the point's
// factor, each with the operations of the point routine in its order.
struct Axial_Lane_Terms {
    float IF = 0.0f, scale = 0.0f, FFC = 0.0f;
    float dH_dHG = 0.0f, dH_dHL = 0.0f, de_dHG = 0.0f, de_dHL = 0.0f;
    bool gG_on = false, lorentz = false, hss_pos = false, clamped = false;
    float twoHG = 0.0f, tn = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, xi = 0.0f, twoH = 0.0f;
};

inline void lane_terms(const Axial_Peak_Prep& q, const Reflection_Profile& r, Axial_Lane_Terms& c) {
    const float* par = q.par;
    c.IF = r.Intensity_Factor;
    c.scale = par[slot::Scale - 1];
    c.FFC = r.FF * r.Corr;
    c.xi = par[slot::LorStr - 1];
    c.tn = q.tn;
    c.clamped = r.HG_Clamped;
    c.twoH = 2.0f * q.H;
    if (q.npr == Npr_Axial_PV) return;
    c.dH_dHG = r.dH_dHG;
    c.dH_dHL = r.dH_dHL;
    c.de_dHG = r.dEta_dHG;
    c.de_dHL = r.dEta_dHL;
    if (!r.TCH_Slopes_Ready) TCH_PV_Derivatives(r.HG, r.HL, q.H, c.dH_dHG, c.dH_dHL, c.de_dHG, c.de_dHL);
    c.gG_on = r.HG > 0.0f && !r.HG_Clamped;
    c.twoHG = 2.0f * r.HG;
    constexpr std::uint64_t lorentz = role_bit(Param_Role::Lorentz) | role_bit(Param_Role::Lorentz_Tan) |
                                      role_bit(Param_Role::TCH_Strain) | role_bit(Param_Role::TCH_LorStr);
    c.lorentz = (q.roles & lorentz) != 0;
    const float xi = c.xi, tn = c.tn;
    c.c1 = 2.0f * (1.0f - xi) * (1.0f - xi) * tn;
    c.hss_pos = r.HSS > 0.0f;
    if (c.hss_pos) c.c2 = r.Strain_Sign * xi / r.HSS;
    c.c3 = 2.0f * (1.0f - xi) * r.Strain_Sign * r.HSS * tn;
}

// The rows of the lane factors G (row rho at G + 8 rho) that a block writes; the others
// stay 0 (the intensity's row, Param_Role::Count, holds 1).
inline constexpr int Lane_Rows = static_cast<int>(Param_Role::Count) + 1;

// The 8 x 8 floats of e transposed: lane i of e[k] to lane k of e[i] (moves alone).
__attribute__((target("avx2"))) inline void transpose8(__m256* e) {
    const __m256 t0 = _mm256_unpacklo_ps(e[0], e[1]), t1 = _mm256_unpackhi_ps(e[0], e[1]);
    const __m256 t2 = _mm256_unpacklo_ps(e[2], e[3]), t3 = _mm256_unpackhi_ps(e[2], e[3]);
    const __m256 t4 = _mm256_unpacklo_ps(e[4], e[5]), t5 = _mm256_unpackhi_ps(e[4], e[5]);
    const __m256 t6 = _mm256_unpacklo_ps(e[6], e[7]), t7 = _mm256_unpackhi_ps(e[6], e[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    e[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    e[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    e[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    e[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    e[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    e[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    e[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    e[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// Row role of the lane factors: v where the factors are kept, else 0.
__attribute__((target("avx2"))) inline void store_row(float* G, __m256 keep, Param_Role role, __m256 v) {
    _mm256_store_ps(G + 8 * R(role), _mm256_and_ps(keep, v));
}

// A block of a prepared code 7 or 12 peak whose Berar-Baldinozzi factor is 1 at every
// point where z = delta / H is at most 1e9 in size: the terms and role factors of its
// points eight lanes at a time, each lane with the operations of axial_point_roles on
// its point's operands (no fused multiply-add), each point's row then added as
// add_dense_avx2 adds it, its factors gathered from its lane. The other points take
// add_axial_point.
__attribute__((target("avx2"))) void add_axial_block_avx2(const Axial_Peak_Prep& q, const Reflection_Profile& r,
                                                          const Axial_Lane_Terms& c, const Role_Plan& plan,
                                                          const float* d, int j, const Point_Deriv_Run& run,
                                                          const Axial_Block& b, float* G) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 H = _mm256_set1_ps(q.H);
    const __m256 delta = _mm256_load_ps(b.delta);
    const __m256 z = _mm256_div_ps(delta, H);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const int ok = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, z), _mm256_set1_ps(1.0e9f), _CMP_LE_OQ));
    const __m256 om = _mm256_load_ps(b.dv.value);
    // A = 1: term = omega IF A scale, value = |F|^2 corr term.
    alignas(32) float term[8], value[8];
    const __m256 vterm = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(om, _mm256_set1_ps(c.IF)), one), _mm256_set1_ps(c.scale));
    _mm256_store_ps(value, _mm256_mul_ps(_mm256_set1_ps(c.FFC), vterm));
    // The factors stay 0 where omega A <= 1e-10, and the term the entries take there.
    const __m256 keep = _mm256_cmp_ps(_mm256_mul_ps(om, one), _mm256_set1_ps(1.0e-10f), _CMP_NLE_UQ);
    _mm256_store_ps(term, _mm256_and_ps(keep, vterm));
    const __m256 inv = _mm256_div_ps(one, om);
    store_row(G, keep, Param_Role::Position, _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(b.dv.d_two_theta0), inv), zero));
    if (q.asym_on) {
        store_row(G, keep, Param_Role::Axial_SL, _mm256_mul_ps(_mm256_load_ps(b.dv.d_S_L), inv));
        store_row(G, keep, Param_Role::Axial_DL, _mm256_mul_ps(_mm256_load_ps(b.dv.d_D_L), inv));
    }
    const __m256 dEta = _mm256_load_ps(b.dv.d_eta);
    const __m256 dln_dH = _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(b.dv.d_H), inv), zero);
    if (q.npr == Npr_Axial_PV) {
        const __m256 mix = _mm256_mul_ps(dEta, inv);
        store_row(G, keep, Param_Role::Mixing, mix);
        store_row(G, keep, Param_Role::Width2, c.clamped ? zero
                                          : _mm256_div_ps(_mm256_add_ps(dln_dH, _mm256_mul_ps(mix, _mm256_set1_ps(c.xi))),
                                                          _mm256_set1_ps(c.twoH)));
    } else {
        const __m256 dln_dHG = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(dEta, _mm256_set1_ps(c.de_dHG)), inv),
                                             _mm256_mul_ps(dln_dH, _mm256_set1_ps(c.dH_dHG)));
        const __m256 gG = c.gG_on ? _mm256_div_ps(dln_dHG, _mm256_set1_ps(c.twoHG)) : zero;
        store_row(G, keep, Param_Role::Width2, gG);
        if (c.lorentz) {
            const __m256 dln_dHL = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(dEta, _mm256_set1_ps(c.de_dHL)), inv),
                                                 _mm256_mul_ps(dln_dH, _mm256_set1_ps(c.dH_dHL)));
            store_row(G, keep, Param_Role::Lorentz, dln_dHL);
            store_row(G, keep, Param_Role::Lorentz_Tan, _mm256_mul_ps(dln_dHL, _mm256_set1_ps(c.tn)));
            store_row(G, keep, Param_Role::TCH_Strain,
                _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(c.c1), gG),
                              c.hss_pos ? _mm256_mul_ps(_mm256_set1_ps(c.c2), dln_dHL) : zero));
            store_row(G, keep, Param_Role::TCH_LorStr, _mm256_sub_ps(dln_dHL, _mm256_mul_ps(_mm256_set1_ps(c.c3), gG)));
        }
    }
    const int count = plan.Count;
    // Per block of eight entries of the rows, the factors of each point: the rows of G
    // that the entries take, transposed (lane i of entry e to entry e of point i).
    const int blocks = (count + 7) / 8;
    alignas(32) float F[Dense_Plan_Count / 8][8][8];
    const int* index = plan.Factor_Index.data();
    for (int bl = 0; bl < blocks; ++bl) {
        __m256 e[8];
        for (int k = 0; k < 8; ++k) e[k] = _mm256_load_ps(G + 8 * index[8 * bl + k]);
        transpose8(e);
        for (int k = 0; k < 8; ++k) _mm256_store_ps(F[bl][k], e[k]);
    }
    for (int i = 0; i < b.m; ++i) {
        if ((ok >> i & 1) == 0) {
            add_axial_point(q, r, plan, true, d, j, run, b, i);
            continue;
        }
        const int k = b.k[i];
        run.Sum[k] += value[i];
        if (run.Values[k]) run.Values[k][j - run.First[k]] = b.dv.value[i];
        float* deriv = run.Deriv[k];
        const __m256 t = _mm256_set1_ps(term[i]);
        int p = 0;
        for (; p + 8 <= count; p += 8) {
            const __m256 f = _mm256_load_ps(F[p / 8][i]);
            _mm256_storeu_ps(deriv + p, _mm256_add_ps(_mm256_loadu_ps(deriv + p),
                                                      _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(d + p), t), f)));
        }
        if (p < count) {
            const __m256i mask =
                _mm256_cmpgt_epi32(_mm256_set1_epi32(count - p), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            const __m256 f = _mm256_load_ps(F[p / 8][i]);
            const __m256 sum = _mm256_add_ps(_mm256_maskload_ps(deriv + p, mask),
                                             _mm256_mul_ps(_mm256_mul_ps(_mm256_maskload_ps(d + p, mask), t), f));
            _mm256_maskstore_ps(deriv + p, mask, sum);
        }
    }
}
#endif

}  // namespace

void Add_Axial_Peak_Derivatives(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& phase,
                                const Reflection_Profile& r, int j, const float* d, const Point_Deriv_Run& run) {
    const Point_Phase_Inputs& ph = Peak_Phase_Inputs(phase, pat.AsyLim, r);
    // axial_peak_derivs at each point: the reflection's part once, the profile at the
    // points in reach eight at a time (the values of each point alone).
    Axial_Peak_Prep q;
    prepare_axial_peak(pat, ph, r, ph.Plan->Role_Bits, q);
    const float wdt2 = pat.Wdt * pat.Wdt, HH = q.H * q.H;
    const Role_Plan& plan = *ph.Plan;
#if defined(ODX_PLANNED_AVX)
    const bool dense_avx2 = plan.Count > 0 && plan.Unit_Factor.size() == static_cast<std::size_t>(plan.Count) &&
                            use_avx2() && plan.Factor_Index.size() >= static_cast<std::size_t>(plan.Count);
    // Lanes where the Berar-Baldinozzi factor is 1 without the functions.
    const bool lanes = dense_avx2 && (!q.asym_on || q.plain_coeffs) &&
                       plan.Factor_Index.size() >= static_cast<std::size_t>((plan.Count + 7) / 8 * 8);
    alignas(32) float G[8 * Lane_Rows];
    Axial_Lane_Terms c;
    if (lanes) {
        std::fill_n(G, 8 * Lane_Rows, 0.0f);
        std::fill_n(G + 8 * R(Param_Role::Count), 8, 1.0f);
        lane_terms(q, r, c);
    }
#else
    constexpr bool dense_avx2 = false;
#endif
    Axial_Block b;
    const auto add = [&] {
        if (q.s) {
            odx::Axial_Divergence_Points_Derivs(*q.s, q.eta, q.H, std::span<const float>(b.x, b.m), q.columns, b.dv);
        } else {
            for (int i = 0; i < b.m; ++i)
                unset_axial_derivs(q, b.x[i], b.dv.d_two_theta0[i], b.dv.d_H[i], b.dv.d_eta[i], b.dv.d_S_L[i],
                                   b.dv.d_D_L[i], b.dv.value[i]);
        }
#if defined(ODX_PLANNED_AVX)
        if (lanes) {
            // The free lanes repeat the first point (their results are not used).
            for (int i = b.m; i < 8; ++i) {
                b.delta[i] = b.delta[0];
                b.dv.d_two_theta0[i] = b.dv.d_two_theta0[0];
                b.dv.d_H[i] = b.dv.d_H[0];
                b.dv.d_eta[i] = b.dv.d_eta[0];
                b.dv.d_S_L[i] = b.dv.d_S_L[0];
                b.dv.d_D_L[i] = b.dv.d_D_L[0];
                b.dv.value[i] = b.dv.value[0];
            }
            add_axial_block_avx2(q, r, c, plan, d, j, run, b, G);
            b.m = 0;
            return;
        }
#endif
        for (int i = 0; i < b.m; ++i) add_axial_point(q, r, plan, dense_avx2, d, j, run, b, i);
        b.m = 0;
    };
    for (int k = 0; k < run.Count; ++k) {
        const float x = run.X[k];
        const float delta = x - q.pos;
        if (delta * delta / HH > wdt2) continue;
        b.k[b.m] = k;
        b.x[b.m] = x;
        b.delta[b.m] = delta;
        if (++b.m == 8) add();
    }
    if (b.m > 0) add();
}

namespace {

// A kept peak whose slot does not hold its value at x: evaluated and kept.
[[gnu::noinline]] bool missed_peak_value(float x, const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph,
                                         const Reflection_Profile& r, Profile_Memo_Slot* slot, Peak_At_Point& out) {
    return axial_peak_value(x, pat, ph, r, out, slot);
}

}  // namespace

float Calc_Yi_Point_Values(float x, const Point_Pattern_Inputs& pat, std::span<const Point_Phase_Inputs> phases,
                           std::span<const Reflection_Profile> refl, int first, int last, bool& bad) {
    float sum = 0.0f;
    Peak_At_Point pk;
    const float wdt2 = pat.Wdt * pat.Wdt;
    Profile_Memo_Slot* const slots = pat.Memo_Slots;
    float* const values = pat.Profile_Values;
    const std::uint32_t xbits = std::bit_cast<std::uint32_t>(x);
    for (int j = first; j <= last; ++j) {
        const Reflection_Profile& r = refl[j];
        if (!r.Valid) continue;
        const Point_Phase_Inputs& ph = phases[r.Phase - 1];
        const bool axial = ph.Npr == Npr_TCH || ph.Npr == Npr_Axial_PV;
        const Peak_Memo* m = r.Memo;
        if (axial && slots && m && m->Tag != 0) {
            // kept_peak_value, with the rare steps out of the loop.
            const float pos = std::bit_cast<float>(m->Key.Bits[0]);
            const float H = std::bit_cast<float>(m->Key.Bits[1]);
            const float delta = x - pos;
            const float t = delta * delta / (H * H);
            if (t > wdt2) continue;
            const float* par = ph.Par;
            float A = 1.0f;
            if ((m->Key.Bits[5] & 1u) != 0 && !(m->Plain_Asymmetry && std::isfinite(delta / H)))
                A = kept_asymmetry(delta / H, par, r);
            Profile_Memo_Slot& kept = slots[j - first];
            float omega, value;
            if (kept.Tag == m->Tag && std::bit_cast<std::uint32_t>(kept.X) == xbits) [[likely]] {
                omega = kept.Value;
                const float term = omega * r.Intensity_Factor * A * par[slot::Scale - 1];
                value = r.FF * r.Corr * term;
            } else {
                missed_peak_value(x, pat, ph, r, &kept, pk);
                omega = pk.omega;
                value = pk.value;
            }
            sum += value;
            if (values) values[j - first] = omega;
            continue;
        }
        Profile_Memo_Slot* slot = slots ? slots + (j - first) : nullptr;
        const bool reached = axial ? axial_peak_value(x, pat, ph, r, pk, slot) : Evaluate_Peak(x, pat, ph, r, false, pk, bad, slot);
        if (!reached) continue;
        sum += pk.value;
        if (values) values[j - first] = pk.omega;
    }
    return sum;
}

bool Peak_Profile_Values(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                         std::span<const float> x, std::span<float> omega) {
    if (!r.Valid || (ph.Npr != Npr_TCH && ph.Npr != Npr_Axial_PV) || !ph.Par || !r.Axial) return false;
    // axial_peak_value's profile at each point, from the peak's own set-up only.
    const float* par = ph.Par;
    const float tt = r.Two_Theta;
    const float H = r.Fwhm;
    const float pos = r.Position_Ready ? r.Position : Shifted_Position(pat, par, true, tt);
    const float eta = ph.Npr == Npr_Axial_PV ? par[slot::Shape1 - 1] + par[slot::X - 1] * tt + par[slot::LorStr - 1] * H
                                             : r.Eta;
    float S = 0.0f, D = 0.0f;
    bool alt = false;
    axial_pair(pat, par, r, S, D, alt);
    if (!odx::Axial_Set_Up_Matches(*r.Axial, S, D, pos, pat.AsyLim >= tt, alt)) return false;
    odx::Axial_Divergence_Profile_Values(*r.Axial, eta, H, x, omega);
    return true;
}

namespace {

// Add_Axial_Peak_Values of a tagged peak without Berar-Baldinozzi terms (A = 1 wherever
// z = delta/H is finite, and A x 1 changes no bit) at a run whose points all have slots:
// the values kept or made, then every sum, slot and profile value in one pass. False,
// the run untouched, where a point lacks slots or its z is not finite.
bool add_plain_kept_values(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                           int j, const Point_Run& run, float pos, float H, std::uint32_t tag, bool asym) {
    const int n = run.Count;
    const float HH = H * H, wdt2 = pat.Wdt * pat.Wdt;
    const float* const X = run.X;
    float* const Sum = run.Sum;
    Profile_Memo_Slot* const* const Slots = run.Slots;
    float* const* const Values = run.Values;
    const int* const First = run.First;
    // Per point: its value kept or made (made: its index among the misses + 1), or
    // not reached (0), and its profile value.
    thread_local std::vector<int> state_store;
    thread_local std::vector<float> omega_store, miss_store;
    if (state_store.size() < static_cast<std::size_t>(n)) {
        state_store.resize(static_cast<std::size_t>(n));
        omega_store.resize(static_cast<std::size_t>(n));
        miss_store.resize(static_cast<std::size_t>(n));
    }
    int* const state = state_store.data();
    float* const omega = omega_store.data();
    float* const miss_x = miss_store.data();
    constexpr int beyond = 0, kept = -1;
    int misses = 0, first_miss = 0, last_miss = 0;
    // Where pos, H H and the reach are finite (H H > 0) and the points ascend, the points
    // in reach are one interval [lo, hi): each step of t = delta^2 / (H H) is rounded
    // monotonically, so t falls and then rises along the points. Its ends are found by
    // the test itself; inside it t <= wdt2 is finite, so z = delta / H is too. Points
    // that do not ascend there: every point's own test instead.
    bool interval = std::isfinite(pos) && HH > 0.0f && std::isfinite(HH) && std::isfinite(wdt2);
    for (bool again = true; again;) {
        again = false;
        misses = 0;
        int lo = 0, hi = n;
        if (interval) {
            while (lo < n && (X[lo] - pos) * (X[lo] - pos) / HH > wdt2) state[lo++] = beyond;
            while (hi > lo && (X[hi - 1] - pos) * (X[hi - 1] - pos) / HH > wdt2) state[--hi] = beyond;
        }
        for (int k = lo; k < hi; ++k) {
            const float x = X[k];
            if (!interval) {
                const float delta = x - pos;
                if (delta * delta / HH > wdt2) {
                    state[k] = beyond;
                    continue;
                }
                if (asym && !std::isfinite(delta / H)) return false;
            } else if (k > lo && !(X[k - 1] <= x)) {
                interval = false;
                again = true;
                break;
            }
            if (!Slots[k]) return false;
            const Profile_Memo_Slot& sl = Slots[k][j - First[k]];
            if (sl.Tag == tag && std::bit_cast<std::uint32_t>(sl.X) == std::bit_cast<std::uint32_t>(x)) {
                state[k] = kept;
                omega[k] = sl.Value;
                continue;
            }
            if (misses == 0) first_miss = k;
            last_miss = k;
            miss_x[misses++] = x;
            state[k] = misses;
        }
    }
    if (misses > 0) {
        const std::size_t m = static_cast<std::size_t>(misses);
        if (last_miss - first_miss == misses - 1) {
            // The misses of a peak met anew are all its points: their values in place.
            const std::size_t k0 = static_cast<std::size_t>(first_miss);
            if (!Peak_Profile_Values(pat, ph, r, std::span<const float>(X + k0, m), std::span<float>(omega + k0, m)))
                return false;
        } else {
            thread_local std::vector<float> made;
            made.resize(m);
            if (!Peak_Profile_Values(pat, ph, r, std::span<const float>(miss_x, m), made)) return false;
            for (int k = 0; k < n; ++k)
                if (state[k] > 0) omega[k] = made[static_cast<std::size_t>(state[k] - 1)];
        }
    }
    const float IF = r.Intensity_Factor, scale = ph.Par[slot::Scale - 1], fc = r.FF * r.Corr;
    for (int k = 0; k < n; ++k) {
        const int st = state[k];
        if (st == beyond) continue;
        const int at = j - First[k];
        const float om = omega[k];
        Sum[k] += fc * (om * IF * scale);
        if (Values[k]) Values[k][at] = om;
        if (st > 0) Slots[k][at] = Profile_Memo_Slot{X[k], om, tag};
    }
    return true;
}

// Whether X[lo..hi) ascend: true when known, else by comparing them.
inline bool ascend(const float* X, int lo, int hi, bool known) {
    if (known) return true;
    for (int q = lo + 1; q < hi; ++q)
        if (!(X[q - 1] <= X[q])) return false;
    return true;
}

#if defined(ODX_PLANNED_AVX)
// The store's entries of n points in a row, eight at a time: the points from 0 on
// whose entries hold a value or the reach (state not Kept_None) made at their abscissa
// (the same bits); returns where the first block of eight with another entry begins.
__attribute__((target("avx2"))) int kept_row_prefix_avx2(const unsigned char* state, const float* kx, const float* X,
                                                          int n) {
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t st8;
        std::memcpy(&st8, state + k, 8);
        const __m128i st = _mm_cvtsi64_si128(static_cast<long long>(st8));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(st, _mm_setzero_si128())) & 0xFF) != 0) break;
        const __m256i same = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kx + k)),
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(X + k)));
        if (_mm256_movemask_epi8(same) != -1) break;
    }
    return k;
}
// Sum[k] += fc (Omega IF scale) at the entries made, eight points at a time, the same
// products lane by lane (+0 added elsewhere, which changes no sum begun at +0); returns
// where the blocks of eight stop.
__attribute__((target("avx2"))) int add_kept_row_avx2(const unsigned char* state, const float* kom, float IF,
                                                       float scale, float fc, int n, float* Sum) {
    const __m256 vIF = _mm256_set1_ps(IF), vscale = _mm256_set1_ps(scale), vfc = _mm256_set1_ps(fc);
    const __m256i made_state = _mm256_set1_epi32(Kept_Made);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t st8;
        std::memcpy(&st8, state + k, 8);
        const __m256i st = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(st8)));
        const __m256 in = _mm256_castsi256_ps(_mm256_cmpeq_epi32(st, made_state));
        const __m256 v = _mm256_mul_ps(vfc, _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(kom + k), vIF), vscale));
        _mm256_storeu_ps(Sum + k, _mm256_add_ps(_mm256_loadu_ps(Sum + k), _mm256_and_ps(in, v)));
    }
    return k;
}
#endif

// Whether the n entries of a row of a store's states are all Kept_None (0), eight
// bytes at a time.
inline bool none_kept(const unsigned char* state, std::size_t n) {
    static_assert(Kept_None == 0);
    std::uint64_t any = 0;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, state + k, 8);
        any |= w;
    }
    for (; k < n; ++k) any |= state[k];
    return any == 0;
}

// add_plain_kept_values with the reflection's own store in place of the points' memo
// slots: the values kept at the run's points read in a row, the others made (eight
// points at a time) and kept. Each point's sum, reach and profile value as the point
// routine forms them: value = |F|^2 corr (Omega IF scale), A = 1. False, the run and
// the store's entries of it untouched, where the store does not hold the run's points
// under this shape or the reach is not finite.
bool add_kept_run_values(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                         int j, const Point_Run& run, float pos, float H, std::uint32_t tag) {
    Peak_Values_Kept& kv = *run.Kept;
    const int n = run.Count;
    const float HH = H * H, wdt2 = pat.Wdt * pat.Wdt;
    if (kv.Tag != tag || kv.Wdt_Bits != std::bit_cast<std::uint32_t>(pat.Wdt)) return false;
    if (!(std::isfinite(pos) && HH > 0.0f && std::isfinite(HH) && std::isfinite(wdt2))) return false;
    const int* const Point = run.Point;
    const float* const X = run.X;
    const std::size_t size = kv.State.size();
    unsigned char* const state = kv.State.data();
    float* const kx = kv.X.data();
    float* const kom = kv.Omega.data();
    const int from = kv.From;
    // The points whose values are not kept: in reach (to be made) or not.
    thread_local std::vector<int> made_k;
    if (made_k.size() < static_cast<std::size_t>(n)) made_k.resize(static_cast<std::size_t>(n));
    int made = 0;
    // Points that follow one another in the pattern: their entries are a row of the
    // store, compared four at a time while every one is kept.
    const std::size_t e_first = static_cast<std::size_t>(Point[0] - from);
    const bool row = n > 0 && Point[n - 1] - Point[0] == n - 1 && e_first < size && e_first + static_cast<std::size_t>(n) <= size;
    int k_start = 0;
#if defined(ODX_PLANNED_AVX)
    if (row && use_avx2()) k_start = kept_row_prefix_avx2(state + e_first, kx + e_first, X, n);
#endif
#if defined(__SSE2__)
    if (row) {
        const __m128i none = _mm_setzero_si128();
        for (; k_start + 4 <= n; k_start += 4) {
            const std::size_t e = e_first + static_cast<std::size_t>(k_start);
            std::uint32_t st4;
            std::memcpy(&st4, state + e, 4);
            const __m128i st = _mm_cvtsi32_si128(static_cast<int>(st4));
            const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kx + e)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(X + k_start)));
            // Every byte of the four states non-zero and the four abscissas the same bits.
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(st, none)) & 0xF) != 0 || _mm_movemask_epi8(same) != 0xFFFF) break;
        }
    }
#endif
    // The reach test t = delta^2 / (H H) > wdt2 of point k. Where the points ascend, t
    // falls and then rises along them (each step of t is rounded monotonically), so the
    // points in reach are one interval [lo, hi), found by the test at its ends.
    const auto beyond = [&](int k) {
        const float delta = X[k] - pos;
        return delta * delta / HH > wdt2;
    };
    int lo = 0, hi = -1;  // hi < lo: not yet found
    bool ascending = false;
    // A run none of whose points holds a value of this shape (a shape met anew), its
    // points ascending: the values of its reach made in place, its entries in rows.
    bool fresh = row && k_start == 0 && none_kept(state + e_first, static_cast<std::size_t>(n));
    if (fresh) {
        while (lo < n && beyond(lo)) ++lo;
        hi = n;
        while (hi > lo && beyond(hi - 1)) --hi;
        ascending = ascend(X, lo, hi, run.Ascending);
        fresh = ascending;
    }
    if (fresh) {
        const std::size_t m = static_cast<std::size_t>(hi - lo);
        if (m > 0 && !Peak_Profile_Values(pat, ph, r, std::span<const float>(X + lo, m),
                                          std::span<float>(kom + e_first + static_cast<std::size_t>(lo), m)))
            return false;
        std::memcpy(kx + e_first, X, static_cast<std::size_t>(n) * sizeof(float));
        std::memset(state + e_first, Kept_Beyond, static_cast<std::size_t>(lo));
        std::memset(state + e_first + static_cast<std::size_t>(lo), Kept_Made, m);
        std::memset(state + e_first + static_cast<std::size_t>(hi), Kept_Beyond, static_cast<std::size_t>(n - hi));
        k_start = n;
    }
    for (int k = k_start; k < n; ++k) {
        const std::size_t e = static_cast<std::size_t>(Point[k] - from);
        if (e >= size) return false;
        if (state[e] != Kept_None && std::bit_cast<std::uint32_t>(kx[e]) == std::bit_cast<std::uint32_t>(X[k]))
            continue;
        if (hi < lo) {
            while (lo < n && beyond(lo)) ++lo;
            hi = n;
            while (hi > lo && beyond(hi - 1)) --hi;
            ascending = ascend(X, lo, hi, run.Ascending);
        }
        if (ascending ? k < lo || k >= hi : beyond(k)) {
            // Kept as beyond the reach (a fact of the shape and the abscissa alone).
            kx[e] = X[k];
            state[e] = Kept_Beyond;
            continue;
        }
        // Within the reach t <= wdt2 is finite, and so is z = delta / H (A = 1).
        made_k[static_cast<std::size_t>(made++)] = k;
    }
    if (made > 0) {
        const std::size_t m = static_cast<std::size_t>(made);
        const int k0 = made_k[0], k1 = made_k[m - 1];
        const std::size_t e0 = static_cast<std::size_t>(Point[k0] - from);
        if (k1 - k0 == made - 1 && Point[k1] - Point[k0] == made - 1) {
            // The points to make are one row of the run and of the store: made in place.
            if (!Peak_Profile_Values(pat, ph, r, std::span<const float>(X + k0, m), std::span<float>(kom + e0, m)))
                return false;
        } else {
            thread_local std::vector<float> xs, ys;
            xs.resize(m);
            ys.resize(m);
            for (std::size_t q = 0; q < m; ++q) xs[q] = X[made_k[q]];
            if (!Peak_Profile_Values(pat, ph, r, xs, ys)) return false;
            for (std::size_t q = 0; q < m; ++q) kom[static_cast<std::size_t>(Point[made_k[q]] - from)] = ys[q];
        }
        for (std::size_t q = 0; q < m; ++q) {
            const int k = made_k[q];
            const std::size_t e = static_cast<std::size_t>(Point[k] - from);
            kx[e] = X[k];
            state[e] = Kept_Made;
        }
    }
    const float IF = r.Intensity_Factor, scale = ph.Par[slot::Scale - 1], fc = r.FF * r.Corr;
    float* const Sum = run.Sum;
    float* const* const Values = run.Values;
    const int* const First = run.First;
    int k = 0;
#if defined(ODX_PLANNED_AVX)
    if (row && use_avx2()) k = add_kept_row_avx2(state + e_first, kom + e_first, IF, scale, fc, n, Sum);
#endif
#if defined(__SSE2__)
    if (row) {
        // Four sums at a time, the same products; a point beyond the reach adds +0, which
        // changes no sum begun at +0 (such a sum is never -0).
        const __m128 vIF = _mm_set1_ps(IF), vscale = _mm_set1_ps(scale), vfc = _mm_set1_ps(fc);
        const __m128i made_state = _mm_set1_epi32(Kept_Made);
        for (; k + 4 <= n; k += 4) {
            const std::size_t e = e_first + static_cast<std::size_t>(k);
            std::uint32_t st4;
            std::memcpy(&st4, state + e, 4);
            const __m128i st = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(st4)), _mm_setzero_si128()),
                                                  _mm_setzero_si128());
            const __m128 in = _mm_castsi128_ps(_mm_cmpeq_epi32(st, made_state));
            const __m128 om = _mm_loadu_ps(kom + e);
            const __m128 v = _mm_mul_ps(vfc, _mm_mul_ps(_mm_mul_ps(om, vIF), vscale));
            _mm_storeu_ps(Sum + k, _mm_add_ps(_mm_loadu_ps(Sum + k), _mm_and_ps(in, v)));
        }
        if (run.Values_In_Kept) {
        } else if (run.All_Values) {
            for (int q = 0; q < k; ++q)
                if (state[e_first + static_cast<std::size_t>(q)] == Kept_Made)
                    Values[q][j - First[q]] = kom[e_first + static_cast<std::size_t>(q)];
        } else {
            for (int q = 0; q < k; ++q) {
                const std::size_t e = e_first + static_cast<std::size_t>(q);
                if (state[e] == Kept_Made && Values[q]) Values[q][j - First[q]] = kom[e];
            }
        }
    }
#endif
    for (; k < n; ++k) {
        const std::size_t e = static_cast<std::size_t>(Point[k] - from);
        if (state[e] != Kept_Made) continue;
        const float om = kom[e];
        Sum[k] += fc * (om * IF * scale);
        if (Values[k] && !run.Values_In_Kept) Values[k][j - First[k]] = om;
    }
    return true;
}

}  // namespace

bool Add_Axial_Peak_Values(const Point_Pattern_Inputs& pat, const Point_Phase_Inputs& ph, const Reflection_Profile& r,
                           int j, const Point_Run& run) {
    if (!r.Valid || (ph.Npr != Npr_TCH && ph.Npr != Npr_Axial_PV) || !ph.Par) return false;
    const float* par = ph.Par;
    const Peak_Memo* m = r.Memo;
    const bool tagged = m && m->Tag != 0;
    const float wdt2 = pat.Wdt * pat.Wdt;
    // Calc_Yi_Point_Values at each point: the kept path where the point has slots and the
    // peak a tagged memo, else axial_peak_value without a slot (the same reach test and
    // terms); value = |F|^2 corr (Omega IF A scale).
    const float pos = tagged ? std::bit_cast<float>(m->Key.Bits[0])
                             : (r.Position_Ready ? r.Position : Shifted_Position(pat, par, true, r.Two_Theta));
    const float H = tagged ? std::bit_cast<float>(m->Key.Bits[1]) : r.Fwhm;
    const float HH = H * H;
    const bool asym = tagged && (m->Key.Bits[5] & 1u) != 0;
    const bool plain = tagged && m->Plain_Asymmetry;
    const float IF = r.Intensity_Factor, scale = par[slot::Scale - 1], fc = r.FF * r.Corr;
    const std::uint32_t tag = tagged ? m->Tag : 0u;
    if (tagged && (!asym || plain) && run.Kept && run.Point && add_kept_run_values(pat, ph, r, j, run, pos, H, tag))
        return true;
    if (tagged && (!asym || plain) && add_plain_kept_values(pat, ph, r, j, run, pos, H, tag, asym)) return true;
    thread_local std::vector<float> miss_x, miss_a, miss_omega;
    thread_local std::vector<int> miss_k;
    const std::size_t cap = static_cast<std::size_t>(run.Count);
    if (miss_k.size() < cap) {
        miss_x.resize(cap);
        miss_a.resize(cap);
        miss_k.resize(cap);
        miss_omega.resize(cap);
    }
    std::size_t misses = 0;
    bool in_turn = true;  // the misses are the points k0, k0+1, ... (their abscissas in place)
    Peak_At_Point pk;
    for (int k = 0; k < run.Count; ++k) {
        const float x = run.X[k];
        const float delta = x - pos;
        const float t = delta * delta / HH;
        if (t > wdt2) continue;
        const int at = j - run.First[k];
        float* const values = run.Values[k];
        Profile_Memo_Slot* const slots = run.Slots[k];
        if (!tagged || !slots) [[unlikely]] {
            axial_peak_value(x, pat, ph, r, pk, nullptr);
            run.Sum[k] += pk.value;
            if (values) values[at] = pk.omega;
            continue;
        }
        float A = 1.0f;
        if (asym && !(plain && std::isfinite(delta / H))) A = kept_asymmetry(delta / H, par, r);
        const Profile_Memo_Slot& sl = slots[at];
        if (sl.Tag == tag && std::bit_cast<std::uint32_t>(sl.X) == std::bit_cast<std::uint32_t>(x)) {
            const float omega = sl.Value;
            run.Sum[k] += fc * (omega * IF * A * scale);
            if (values) values[at] = omega;
            continue;
        }
        if (misses > 0 && miss_k[misses - 1] != k - 1) in_turn = false;
        miss_x[misses] = x;
        miss_a[misses] = A;
        miss_k[misses] = k;
        ++misses;
    }
    if (misses == 0) return true;
    const std::span<const float> mx = in_turn ? std::span<const float>(run.X + miss_k[0], misses)
                                              : std::span<const float>(miss_x.data(), misses);
    if (!Peak_Profile_Values(pat, ph, r, mx, std::span<float>(miss_omega.data(), misses))) {
        // No set-up made for this shape: the point routine's own miss, kept in the slot.
        for (std::size_t q = 0; q < misses; ++q) {
            const int k = miss_k[q];
            const int at = j - run.First[k];
            axial_peak_value(run.X[k], pat, ph, r, pk, run.Slots[k] + at);
            run.Sum[k] += pk.value;
            if (run.Values[k]) run.Values[k][at] = pk.omega;
        }
        return true;
    }
    for (std::size_t q = 0; q < misses; ++q) {
        const int k = miss_k[q];
        const int at = j - run.First[k];
        const float omega = miss_omega[q];
        run.Slots[k][at] = Profile_Memo_Slot{run.X[k], omega, tag};
        run.Sum[k] += fc * (omega * IF * miss_a[q] * scale);
        if (run.Values[k]) run.Values[k][at] = omega;
    }
    return true;
}

void Prepare_Kept_Values(Peak_Values_Kept& kv, int from, int to, std::uint32_t tag, float wdt) {
    const std::uint32_t wb = std::bit_cast<std::uint32_t>(wdt);
    const int have_to = kv.From + static_cast<int>(kv.State.size()) - 1;
    if (kv.Tag != tag || kv.Wdt_Bits != wb || kv.State.empty()) {
        // Nothing made under this shape and reach yet: room for these points alone.
        const std::size_t size = static_cast<std::size_t>(to - from + 1);
        kv.From = from;
        kv.X.resize(size);
        kv.Omega.resize(size);
        kv.State.assign(size, Kept_None);
        kv.Tag = tag;
        kv.Wdt_Bits = wb;
        return;
    }
    if (from >= kv.From && to <= have_to) return;
    // Points of another stretch: room for both, the values made kept.
    const int lo = std::min(from, kv.From), hi = std::max(to, have_to);
    const std::size_t size = static_cast<std::size_t>(hi - lo + 1), shift = static_cast<std::size_t>(kv.From - lo);
    std::vector<unsigned char> state(size, Kept_None);
    std::vector<float> x(size), omega(size);
    std::copy(kv.State.begin(), kv.State.end(), state.begin() + static_cast<std::ptrdiff_t>(shift));
    std::copy(kv.X.begin(), kv.X.end(), x.begin() + static_cast<std::ptrdiff_t>(shift));
    std::copy(kv.Omega.begin(), kv.Omega.end(), omega.begin() + static_cast<std::ptrdiff_t>(shift));
    kv.From = lo;
    kv.State = std::move(state);
    kv.X = std::move(x);
    kv.Omega = std::move(omega);
}

float Point_Weight(int iwg, float y, float yc, float& var, float iww, float count_norm,
                   const std::array<float, 7>& c) {
    switch (iwg) {
        case 1:
            var = std::fabs(yc / iww) * count_norm;
            return 1.0f / var;
        case 2: {
            const float e = 0.2f * (y + 2.0f * yc) / 3.0f;
            return 1.0f / (var + e * e);
        }
        case 3: {
            const float ym = c[6] * y + (1.0f - c[6]) * yc;
            return 1.0f / (var + (c[1] * ym) * (c[1] * ym) + c[2] * ym + c[4]);
        }
        default:
            return 1.0f / var;
    }
}

void Accumulate_Normal_Equations(std::span<const float> deriv, float residual, float weight, std::span<float> vx,
                                 std::span<float> rjac, int npar) {
    for (int p = 0; p < npar; ++p) {
        const float d = deriv[p] * weight;
        if (d == 0.0f) continue;
        vx[p] += residual * d;
        float* row = rjac.data() + static_cast<std::size_t>(p) * npar;
        for (int q = p; q < npar; ++q) row[q] += deriv[q] * d;
    }
}

}  // namespace korvane
