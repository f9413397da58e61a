/*
 * Computes the peaks of time-of-flight patterns in two stages, first per reflection and then at
 * points of the pattern. Calc_Reflection_Profiles_TOF turns cell, calibration and width parameters
 * into a Tof_Reflection and a derivative row, and Build_Tof_Roles tells which slope of the profile
 * goes with a parameter. Calc_Yi_Point_TOF and Add_Yi_Point_TOF both go through
 * reflection_at_point, which evaluates the shape and multiplies row entry, peak term and slope
 * into deriv. Both stages need the same Tof_Inputs values, because the points read Zero, Dtt2,
 * Scale and LorStr again.
 */
#include "profiles/tof_profiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "math/profiles/axial_divergence.h"
#include "math/profiles/tof_peak_shapes.h"
#include "profiles/peak_shapes.h"
#include "profiles/propagation_vector_entries.h"

namespace korvane {

namespace {

// The slope of the profile a refined parameter works through; the values index g in
// reflection_at_point. Signed, because Build_Tof_Roles marks a number without a role by -1.
enum Role : signed char { R_Int, R_Sigma, R_Strain, R_LorStr, R_Gamma, R_Alpha, R_Beta, R_Kappa, R_Pos, R_Count };

int idx(Tof_Par p) { return static_cast<int>(p); }

// The two position branches of profile 10 at one d: n is the weight of Te, 1 - n that of Tt, and g
// the slope dT/du of the mixed position.
struct Crossover {
    float n = 1.0f, g = 0.0f, u = 0.0f, Te = 0.0f, Tt = 0.0f;
};

// With Wcross 10, Xcross 0.5 and d 2, u is 10 (0.5 - 0.5) = 0 and n is 0.5, so both branches count
// alike. For a positive Wcross a longer d raises u and lowers n, which gives more weight to Tt.
Crossover crossover(const Tof_Inputs& in, float d) {
    const auto& v = in.Value;
    Crossover c;
    c.u = v[idx(Tof_Par::Wcross)] * (v[idx(Tof_Par::Xcross)] - 1.0f / d);
    c.n = 0.5f * odx::Erfc_sp(c.u);
    c.Te = v[idx(Tof_Par::Zero)] + v[idx(Tof_Par::Dtt1)] * d;
    c.Tt = v[idx(Tof_Par::Zerot)] + v[idx(Tof_Par::Dtt1t)] * d - v[idx(Tof_Par::Dtt2t)] / d;
    // T = n Te + (1 - n) Tt changes with u by (Te - Tt) dn/du, and dn/du is half the slope of
    // erfc.
    c.g = 0.5f * (c.Te - c.Tt) * odx::Erfc_Slope_sp(c.u);
    return c;
}

// What every point of the reflection reads: the width derivatives and, for the
// back-to-back shapes, their terms.
void prepare_point_terms(const Tof_Inputs& in, Tof_Reflection& r) {
    r.dH_dHG = 1.0f;
    r.dH_dg = r.de_dHG = r.de_dg = 0.0f;
    // The 0.001 limit has to agree with Calc_Reflection_Profiles_TOF, which sets Fwhm = HG and Eta
    // = 0 at or below it. The defaults above are the derivatives of that Gaussian case.
    if (r.Gamma > 0.001f)
        TCH_PV_Derivatives(2.35482f * std::sqrt(r.Sigma2), r.Gamma, r.Fwhm, r.dH_dHG, r.dH_dg, r.de_dHG, r.de_dg);
    r.Sigma_Root = std::sqrt(r.Sigma2);
    // Runs after Fwhm and Eta are final, since the shape terms are built from them. A later change
    // of Alpha, Beta, Fwhm or Eta would leave Shape behind while Point_Terms_Ready still vouches
    // for it.
    if (in.Npr == 9 || in.Npr == 10)
        odx::tof_detail::prepare_back_to_back(r.Alpha, r.Beta, r.Fwhm, r.Eta, r.Gamma > 0.001f, r.Shape);
    r.Point_Terms_Ready = true;
}

// The back-to-back shape's value and derivatives at the last (delta, shape) a thread
// evaluated. Reflections that share their position and widths (in a cubic phase every
// hkl of one h^2+k^2+l^2) follow each other in the point's list: they reuse these
// instead of evaluating the exponential integrals again. The key holds every input
// of the kernel by its bits, so a reused result is the one the kernel would give.
struct Shape_Memo {
    bool valid = false;
    // True when the derivatives were computed too. A result made without them cannot answer a call
    // that wants them; the reverse works.
    bool want = false;
    std::uint32_t delta = 0;
    odx::tof_detail::Back_To_Back_Shape shape;
    float omega = 0.0f, dA = 0.0f, dB = 0.0f, dT = 0.0f, dHv = 0.0f, dEta = 0.0f;
};
thread_local Shape_Memo shape_memo;

template <class T>
inline bool same_bits(T a, T b) {
    if constexpr (sizeof(T) == 8)
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    else
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// A member added to Back_To_Back_Shape that the kernel reads has to be compared here as well, or
// the memo would return the value of another shape.
bool same_shape(const odx::tof_detail::Back_To_Back_Shape& a, const odx::tof_detail::Back_To_Back_Shape& b) {
    return same_bits(a.alpha, b.alpha) && same_bits(a.beta, b.beta) && same_bits(a.H, b.H) &&
           same_bits(a.eta, b.eta) && a.lorentzian_on == b.lorentzian_on && same_bits(a.sigma2, b.sigma2) &&
           same_bits(a.w, b.w) && same_bits(a.N, b.N) && same_bits(a.alpha_s2, b.alpha_s2) &&
           same_bits(a.beta_s2, b.beta_s2) && same_bits(a.inv_w, b.inv_w) && same_bits(a.inv_2s2, b.inv_2s2) &&
           same_bits(a.two_inv_a2, b.two_inv_a2) && same_bits(a.two_inv_b2, b.two_inv_b2) &&
           same_bits(a.two_inv_w3, b.two_inv_w3) && same_bits(a.inv_two_cG_H, b.inv_two_cG_H) &&
           same_bits(a.sqrt_cG_s2, b.sqrt_cG_s2);
}

// One reflection at time x: the intensity share, and the derivatives added to deriv.
inline float reflection_at_point(float x, const Tof_Inputs& in, const Tof_Reflection& r, const float* d,
                                 const std::vector<signed char>& roles, int npar, std::span<float> deriv,
                                 float* profile_value = nullptr) {
    const float xi = in.Value[idx(Tof_Par::LorStr)];
    const float T = Tof_Position(in, r);
    const float delta = x - T;
    const float H = r.Fwhm, eta = r.Eta;
    const bool lor = r.Gamma > 0.001f;
    float dH_dHG = 1.0f, dH_dg = 0.0f, de_dHG = 0.0f, de_dg = 0.0f;
    float sigma_root;
    if (r.Point_Terms_Ready) {
        dH_dHG = r.dH_dHG, dH_dg = r.dH_dg, de_dHG = r.de_dHG, de_dg = r.de_dg;
        sigma_root = r.Sigma_Root;
    } else {
        if (lor) TCH_PV_Derivatives(2.35482f * std::sqrt(r.Sigma2), r.Gamma, H, dH_dHG, dH_dg, de_dHG, de_dg);
        sigma_root = std::sqrt(r.Sigma2);
    }
    const bool want = npar > 0;
    float omega = 0.0f, dT = 0.0f, dA = 0.0f, dB = 0.0f, dK = 0.0f, dHv = 0.0f, dEta = 0.0f;
    switch (in.Npr) {
        case 9:
        case 10: {
            double dv[6];
            // A shape of its own only for a reflection that was not set up (its default
            // members would be written at every point otherwise).
            std::optional<odx::tof_detail::Back_To_Back_Shape> own;
            const odx::tof_detail::Back_To_Back_Shape* s = &r.Shape;
            if (!r.Point_Terms_Ready) {
                odx::tof_detail::prepare_back_to_back(r.Alpha, r.Beta, H, eta, lor, own.emplace());
                s = &*own;
            }
            Shape_Memo& m = shape_memo;
            const std::uint32_t delta_bits = std::bit_cast<std::uint32_t>(delta);
            if (m.valid && m.delta == delta_bits && (m.want || !want) && same_shape(m.shape, *s)) {
                omega = m.omega;
                dA = m.dA, dB = m.dB, dT = m.dT, dHv = m.dHv, dEta = m.dEta;
                break;
            }
            omega = static_cast<float>(odx::tof_detail::back_to_back_pseudo_voigt_at(*s, delta, want ? dv : nullptr));
            if (want) {
                // The third derivative runs along delta = x - T, so its sign turns for the
                // position T: moving the peak by +1 moves delta by -1.
                dA = static_cast<float>(dv[0]), dB = static_cast<float>(dv[1]), dT = -static_cast<float>(dv[2]);
                dHv = static_cast<float>(dv[4]), dEta = static_cast<float>(dv[5]);
            }
            m.valid = true;
            m.want = want;
            m.delta = delta_bits;
            // Stored as a copy, since s may point to own, which ends with this case block.
            m.shape = *s;
            m.omega = omega;
            m.dA = dA, m.dB = dB, m.dT = dT, m.dHv = dHv, m.dEta = dEta;
            break;
        }
        case 13: {
            std::array<float, 7> dv{};
            odx::TOF_Moderator_Profile(delta, r.D, r.Alpha, r.Beta, H, eta, in.Value[idx(Tof_Par::Beta1)],
                                       in.Bank_2Sin, lor, omega, dv);
            dA = dv[0], dB = dv[1], dT = -dv[2], dHv = dv[4], dEta = dv[5], dK = dv[6];
            break;
        }
        case 7: {
            float dsl, ddl;
            odx::Axial_Divergence_Profile_Derivs(eta, H, 0.0f, 0.0f, x, T, dT, dHv, dEta, dsl, ddl, omega, false,
                                                 false);
            break;
        }
        default:
            // A profile code without a shape here gives no intensity and leaves deriv and
            // *profile_value as they were.
            return 0.0f;
    }
    if (profile_value) *profile_value = omega;
    // FF and Corr are left out because the row entries already hold them as U = FF * corr;
    // including them here would count them twice in deriv.
    const float term = in.Value[idx(Tof_Par::Scale)] * r.Intensity_Factor * omega;
    const float y = r.FF * r.Corr * term;
    // Far out on a tail omega is too small to divide by; the share still counts in the sum, its
    // derivatives do not.
    if (npar <= 0 || omega <= 1.0e-10f) return y;
    float g[R_Count] = {};
    // Slopes are kept relative to omega because term contains it: with omega 0.5 and dT 0.1,
    // g[R_Pos] is 0.2 and term * g[R_Pos] is Scale * Intensity_Factor * 0.1.
    const float inv = 1.0f / omega;
    g[R_Int] = 1.0f;
    // A variance clamped from a negative value does not follow its terms.
    g[R_Sigma] = r.Sigma2_Calc < 0.0f ? 0.0f : (dEta * de_dHG + dHv * dH_dHG) * 1.17741f / sigma_root * inv;
    g[R_Gamma] = (dEta * de_dg + dHv * dH_dg) * inv;
    g[R_Alpha] = dA * inv;
    g[R_Beta] = dB * inv;
    g[R_Kappa] = dK * inv;
    g[R_Pos] = dT * inv;
    // S enters the variance linearly, so its Gaussian share is there even while S
    // (and with it sqrt|S|) is still 0, as at the start of a strain refinement.
    g[R_Strain] = g[R_Sigma] * (1 - xi) * (1 - xi) * r.D;
    // dHSS/dS = 2.7725887 sign(S)/HSS and S = sign(S) (HSS/2.35482)^2: without the sign
    // of S both slopes would point the wrong way for a negative strain variance.
    if (r.HSS >= 1.0e-10f) {
        g[R_Strain] += r.Strain_Sign * xi * 2.7725887f * g[R_Gamma] / r.HSS;
        const float s = r.HSS / 2.35482f;
        // LorStr acts on both widths: gamma holds xi HSS d, with slope HSS, and the variance (1 -
        // xi)^2 S d^2, with slope -2 (1 - xi) S. The row gives one factor d, r.D the second one of
        // the variance.
        g[R_LorStr] = r.HSS * g[R_Gamma] - 2.0f * (1 - xi) * g[R_Sigma] * r.Strain_Sign * s * s * r.D;
    }
    // Entries of the row that are 0 add nothing.
    const int n = std::min<int>({npar, static_cast<int>(roles.size()), r.Deriv_End});
    // A null d is not read: with npar 0 the return above comes first.
    for (int p = std::max(r.Deriv_First, 0); p < n; ++p) deriv[p] += d[p] * term * g[roles[p]];
    return y;
}

}  // namespace

void Calc_Reflection_Profiles_TOF(const Tof_Inputs& in, const std::array<float, 3>& H, float S, float Ls,
                                  float Sh,
                                  float GGI, float CCI, float ALFI, float BETI, float SL_I, float FF, float corr,
                                  int npar, std::span<float> dersto, Tof_Reflection& out, bool& neg_G, bool& neg_L) {
    const int np = std::min<int>(npar, static_cast<int>(dersto.size()));
    // Cleared before the test of Q, so a reflection without a valid d leaves zeros and not an
    // earlier row.
    std::fill(dersto.begin(), dersto.begin() + std::max(np, 0), 0.0f);
    const auto& v = in.Value;
    auto val = [&](Tof_Par p) { return v[idx(p)]; };
    // Parameter numbers start at 1. Entries are summed, so Sig1 and Sig2 tied to number 4 give
    // dersto[3] = U * d2 + U * d2 * d2.
    auto add = [&](Tof_Par p, float x) {
        const int n = in.Num[idx(p)];
        if (n > 0 && n <= np) dersto[n - 1] += x;
    };
    const int sc = in.Slot_Value ? in.Special_Slot : 0;
    // Slots count from 1: with Special_Slot 30, special(0) reads Slot_Value[29] and special(4)
    // reads Slot_Value[33].
    auto special = [&](int j) { return sc > 0 ? in.Slot_Value[sc + j - 1] : 0.0f; };
    const float dHG2 = special(0), dHL = special(1), dShift = special(2), dU = special(3), dY = special(4);
    const float A = val(Tof_Par::Cell_A), B = val(Tof_Par::Cell_B), C = val(Tof_Par::Cell_C);
    const float D = val(Tof_Par::Cell_D), E = val(Tof_Par::Cell_E), F = val(Tof_Par::Cell_F);
    const float h = H[0], k = H[1], l = H[2];
    // Q is 1/d^2. A cubic cell with A = B = C = 0.04 and the rest 0 gives (1,1,1) a Q of 0.12 and
    // a d of 2.887.
    const float Q = A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k;
    // No d for Q <= 0: 1/sqrt(Q) would carry NaN into the widths and the fit's sums.
    out.Valid = Q > 0.0f;
    if (!out.Valid) return;
    const float d = 1.0f / std::sqrt(Q);
    out.D = d;
    const int npr = in.Npr;
    const bool shapes = npr > 7;
    const float a0 = shapes ? val(Tof_Par::Alph0) : 0.0f, a1 = shapes ? val(Tof_Par::Alph1) : 0.0f;
    const float b0 = shapes ? val(Tof_Par::Beta0) : 0.0f, b1 = shapes ? val(Tof_Par::Beta1) : 0.0f;
    Crossover cx;
    const float lambda = in.Bank_2Sin * d;
    switch (npr) {
        case 10: {
            cx = crossover(in, d);
            out.T0 = dShift + cx.n * cx.Te + (1.0f - cx.n) * cx.Tt;
            out.Alpha = 1.0f / (cx.n * (a0 + a1 * d) + (1.0f - cx.n) * (val(Tof_Par::Alph0t) - val(Tof_Par::Alph1t) / d));
            out.Beta = 1.0f / (cx.n * (b0 + b1 * d) + (1.0f - cx.n) * (val(Tof_Par::Beta0t) - val(Tof_Par::Beta1t) / d));
            break;
        }
        case 9:
            // T0 holds no Zero and no Dtt2 term here; Tof_Position adds them, and adding them here
            // too would count them twice.
            out.T0 = Sh + SL_I + dShift + val(Tof_Par::Dtt1) * d;
            out.Alpha = a0 + a1 / d + ALFI;
            out.Beta = b0 + b1 / (d * d * d * d) + BETI;
            break;
        case 13:
            out.T0 = Sh + SL_I + dShift + val(Tof_Par::Dtt1) * d;
            out.Alpha = 1.0f / (a0 + a1 * lambda) + ALFI;
            out.Beta = 1.0f / b0 + BETI;
            break;
        case 7:
            out.T0 = Sh + SL_I + dShift + val(Tof_Par::Dtt1) * d;
            out.Alpha = out.Beta = 0.0f;
            break;
        default:
            out.Alpha = out.Beta = 0.0f;
            break;
    }
    const float xi = val(Tof_Par::LorStr);
    out.HSS = 2.35482f * std::sqrt(std::fabs(S));
    out.Strain_Sign = S < 0.0f ? -1.0f : 1.0f;
    const float d2 = d * d;
    // The strain S is shared out by xi: with xi 0 all of it goes to the variance, with xi 1 to
    // gamma. At xi 0.5 the variance takes 0.25 S and gamma half of HSS.
    float s2 = dHG2 + GGI + val(Tof_Par::Sig0) +
               (dU + val(Tof_Par::Sig1) + (val(Tof_Par::Sig2) + val(Tof_Par::Z1)) * d2 + (1.0f - xi) * (1.0f - xi) * S) * d2;
    float gam = dHL + val(Tof_Par::Gam0) + (dY + Ls + val(Tof_Par::Gam2)) * d2 +
                (val(Tof_Par::Gam1) + val(Tof_Par::LStr) + xi * out.HSS) * d + CCI;
    // Kept before the replacement, because reflection_at_point reads the sign of Sigma2_Calc,
    // which Sigma2 can no longer show.
    out.Sigma2_Calc = s2;
    out.Gamma_Calc = gam;
    if (s2 < 0.0f) {
        neg_G = true;
        s2 = 1.0e-10f;
    }
    // The replacement lies below the 0.001 limit, so the peak becomes a pure Gaussian with Eta 0.
    // The flags are set but not cleared here, so they can gather over many reflections.
    if (gam < 0.0f) {
        neg_L = true;
        gam = 1.0e-10f;
    }
    out.Sigma2 = s2;
    out.Gamma = gam;
    const float HG = 2.35482f * std::sqrt(s2);
    if (gam > 0.001f) {
        TCH_PV_Parameters(HG, gam, out.Fwhm, out.Eta);
    } else {
        out.Fwhm = HG;
        out.Eta = 0.0f;
    }
    out.FF = FF;
    out.Corr = corr;
    // Comes before the return for np = 0, as a calculation without derivatives needs the shape
    // terms too.
    prepare_point_terms(in, out);
    if (np <= 0) return;

    // Row entries hold U times the derivative of a quantity (variance, gamma, alpha, beta or
    // position) by the parameter. The slope of the profile by that quantity changes from point to
    // point and is multiplied in by reflection_at_point.
    const float U = FF * corr;
    if (val(Tof_Par::Scale) != 0.0f) add(Tof_Par::Scale, U / val(Tof_Par::Scale));
    add(Tof_Par::Sig2, U * d2 * d2);
    add(Tof_Par::Z1, U * d2 * d2);
    add(Tof_Par::Sig1, U * d2);
    add(Tof_Par::Sig0, U);
    add(Tof_Par::LorStr, U * d);
    add(Tof_Par::Gam2, U * d2);
    add(Tof_Par::Gam1, U * d);
    add(Tof_Par::Gam0, U);
    add(Tof_Par::LStr, U * d);
    // Rise and decay.
    if (npr == 9) {
        add(Tof_Par::Alph0, U);
        add(Tof_Par::Alph1, U / d);
        add(Tof_Par::Beta0, U);
        add(Tof_Par::Beta1, U / (d2 * d2));
    } else if (npr == 13) {
        // The derivative of 1/q is -1/q^2: with a0 0.5 and a1 0, ap is 2 and the Alph0 entry -4 U.
        // ALFI and BETI stand outside the reciprocal, so they come off before squaring.
        const float ap = out.Alpha - ALFI, bp = out.Beta - BETI;
        add(Tof_Par::Alph0, -U * ap * ap);
        add(Tof_Par::Alph1, -U * ap * ap * lambda);
        add(Tof_Par::Beta0, -U * bp * bp);
        add(Tof_Par::Beta1, U);  // kappa
    } else if (npr == 10) {
        // The same reciprocal rule, weighted by branch. Alph1t and Beta1t enter the denominator
        // with a minus, which turns the sign of their entries.
        const float n = cx.n, a2 = out.Alpha * out.Alpha, bb = out.Beta * out.Beta;
        add(Tof_Par::Alph0, -U * n * a2);
        add(Tof_Par::Alph1, -U * n * a2 * d);
        add(Tof_Par::Alph0t, -U * (1 - n) * a2);
        add(Tof_Par::Alph1t, U * (1 - n) * a2 / d);
        add(Tof_Par::Beta0, -U * n * bb);
        add(Tof_Par::Beta1, -U * n * bb * d);
        add(Tof_Par::Beta0t, -U * (1 - n) * bb);
        add(Tof_Par::Beta1t, U * (1 - n) * bb / d);
    }
    // Position: entries of dT/dp, turned into intensity derivatives at the point.
    float dT_dd;
    if (npr == 10) {
        const float n = cx.n;
        add(Tof_Par::Zero, U * n);
        add(Tof_Par::Dtt1, U * n * d);
        add(Tof_Par::Zerot, U * (1 - n));
        add(Tof_Par::Dtt1t, U * (1 - n) * d);
        add(Tof_Par::Dtt2t, -U * (1 - n) / d);
        add(Tof_Par::Xcross, U * cx.g * val(Tof_Par::Wcross));
        add(Tof_Par::Wcross, U * cx.g * (val(Tof_Par::Xcross) - 1.0f / d));
        // d moves the position within both branches and also shifts the weight between them; the
        // last term is that shift, as du/dd is Wcross / d^2.
        dT_dd = n * val(Tof_Par::Dtt1) + (1 - n) * (val(Tof_Par::Dtt1t) + val(Tof_Par::Dtt2t) / d2) +
                cx.g * val(Tof_Par::Wcross) / d2;
    } else {
        add(Tof_Par::Zero, U);
        add(Tof_Par::Dtt1, U * d);
        add(Tof_Par::Dtt2, U * d2);
        dT_dd = val(Tof_Par::Dtt1) + 2.0f * val(Tof_Par::Dtt2) * d;
    }
    // From d = Q^(-1/2) follows dd/dQ = -d^3 / 2, which is -4 at d = 2.
    const float dT_dQ = -d * d2 / 2.0f * dT_dd;
    const float m[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
    // m keeps the order of the terms in Q, and the loop relies on Cell_A to Cell_F standing next
    // to each other in that order.
    for (int i = 0; i < 6; ++i) add(static_cast<Tof_Par>(idx(Tof_Par::Cell_A) + i), U * dT_dQ * m[i]);
    // The components of a satellite's propagation vector move H, and Q by dQ/dH.
    if (in.Vector_Num) Add_Vector_Entries(in.Vector_Num, in.Vector_Sign, {A, B, C, D, E, F}, H, U * dT_dQ, np, dersto);
    // Micro-structure coefficients: strain on the Gaussian variance (and through sqrt|S|
    // on the Lorentzian width), size on the Lorentzian width, shifts on the position.
    if (!in.Slot_Num) return;
    auto add_slot = [&](int s, float x) {
        const int n = in.Slot_Num[s - 1];
        if (n > 0 && n <= np) dersto[n - 1] += x;
    };
    // Slots 18 to 32 get one factor d. The variance needs d^2 and takes its second factor from r.D
    // in g[R_Strain]; the Lorentzian width needs just the one.
    if (in.Strain_Deriv)
        for (int r = 0; r < 15; ++r) add_slot(18 + r, U * d * (*in.Strain_Deriv)[static_cast<std::size_t>(r)]);
    if (in.Size_Deriv)
        for (int r = 0; r < 9; ++r) add_slot(51 + r, U * d2 * (*in.Size_Deriv)[static_cast<std::size_t>(r)]);
    if (sc > 0) {
        add_slot(sc, U);
        add_slot(sc + 1, U);
        add_slot(sc + 2, U);
        add_slot(sc + 3, U * d2);
        add_slot(sc + 4, U * d2);
    }
    // Not for profile 10: its position does not contain the hkl shift Sh, so a non-zero
    // entry would be a wrong derivative (the refinement of that code would move a
    // parameter that changes nothing in the calculation).
    if (in.Shift_Deriv && npr != 10) {
        // A record starting at slot 38 fills 3 slots, 38 to 40; another start fills 21, such as 64
        // to 84.
        const int count = in.Shift_First_Slot == 38 ? 3 : 21;
        for (int r = 0; r < count; ++r)
            add_slot(in.Shift_First_Slot + r, U * (*in.Shift_Deriv)[static_cast<std::size_t>(r)]);
    }
}

// For profile 9 with Zero 5, T0 1000, Dtt2 2 and D 3 the position is 5 + 1000 + 18 = 1023.
float Tof_Position(const Tof_Inputs& in, const Tof_Reflection& r) {
    if (in.Npr == 10) return r.T0;
    return in.Value[idx(Tof_Par::Zero)] + r.T0 + in.Value[idx(Tof_Par::Dtt2)] * r.D * r.D;
}

// The result depends on Npr, so it has to be built again when the profile code changes.
std::vector<signed char> Build_Tof_Roles(const Tof_Inputs& in, int npar, std::span<const int> strain_num,
                                         std::span<const int> size_num, std::span<const int> shift_num,
                                         std::span<const int> special_num, std::span<const int> vector_num) {
    // -1 marks a number without a role; what is left at the end becomes R_Int and is treated as
    // acting on the intensity alone, like the scale.
    std::vector<signed char> roles(std::max(npar, 0), -1);
    auto set = [&](int n, Role r) {
        if (n > 0 && n <= npar && roles[n - 1] < 0) roles[n - 1] = r;  // the first match decides
    };
    auto num = [&](Tof_Par p) { return in.Num[idx(p)]; };
    for (Tof_Par p : {Tof_Par::Sig2, Tof_Par::Sig1, Tof_Par::Sig0}) set(num(p), R_Sigma);
    // Special reflections: D-HG^2, D-HL, Shift, Del_U/sig1, Del_Y/gam2.
    for (std::size_t i = 0; i + 5 <= special_num.size(); i += 5) {
        set(special_num[i], R_Sigma);
        set(special_num[i + 1], R_Gamma);
        set(special_num[i + 2], R_Pos);
        set(special_num[i + 3], R_Sigma);
        set(special_num[i + 4], R_Gamma);
    }
    for (int n : strain_num) set(n, R_Strain);
    set(num(Tof_Par::Z1), R_Sigma);
    set(num(Tof_Par::LorStr), R_LorStr);
    for (Tof_Par p : {Tof_Par::Gam2, Tof_Par::Gam1, Tof_Par::Gam0, Tof_Par::LStr}) set(num(p), R_Gamma);
    for (int n : size_num) set(n, R_Gamma);
    for (Tof_Par p : {Tof_Par::Zero, Tof_Par::Dtt1, Tof_Par::Dtt2}) set(num(p), R_Pos);
    set(num(Tof_Par::Alph0), R_Alpha);
    set(num(Tof_Par::Alph1), R_Alpha);
    set(num(Tof_Par::Beta0), R_Beta);
    set(num(Tof_Par::Beta1), in.Npr == 13 ? R_Kappa : R_Beta);
    if (in.Npr == 10) {
        set(num(Tof_Par::Alph0t), R_Alpha);
        set(num(Tof_Par::Alph1t), R_Alpha);
        set(num(Tof_Par::Beta0t), R_Beta);
        set(num(Tof_Par::Beta1t), R_Beta);
        for (Tof_Par p : {Tof_Par::Zerot, Tof_Par::Dtt1t, Tof_Par::Dtt2t, Tof_Par::Xcross, Tof_Par::Wcross})
            set(num(p), R_Pos);
    }
    for (int i = 0; i < 6; ++i) set(num(static_cast<Tof_Par>(idx(Tof_Par::Cell_A) + i)), R_Pos);
    for (int n : vector_num) set(n, R_Pos);
    for (int n : shift_num) set(n, R_Pos);
    for (auto& r : roles)
        if (r < 0) r = R_Int;
    return roles;
}

// An empty range returns 0 with deriv already cleared. first and last count from 0 and are both
// included: 3 and 5 take in three reflections.
float Calc_Yi_Point_TOF(float x, const Tof_Inputs& in, std::span<const Tof_Reflection> refl, int first, int last,
                        const float* const* dersto, const std::vector<signed char>& roles, int npar,
                        std::span<float> deriv) {
    for (int p = 0; p < npar; ++p) deriv[p] = 0.0f;
    float y = 0.0f;
    if (first < 0 || last < first) return y;
    for (int j = first; j <= last; ++j) {
        const Tof_Reflection& r = refl[j];
        if (!r.Valid) continue;
        y += reflection_at_point(x, in, r, npar > 0 ? dersto[j] : nullptr, roles, npar, deriv);
    }
    return y;
}

// deriv is not cleared here, so a caller summing several reflections has to zero it first.
float Add_Yi_Point_TOF(float x, const Tof_Inputs& in, const Tof_Reflection& r, const float* dersto,
                       const std::vector<signed char>& roles, int npar, std::span<float> deriv, float* profile_value) {
    if (!r.Valid) return 0.0f;
    return reflection_at_point(x, in, r, dersto, roles, npar, deriv, profile_value);
}

// Differentiates H^5 = HG^5 + a HG^4 g + b HG^3 g^2 + c HG^2 g^3 + e HG g^4 + g^5 and divides by 5
// H^4. With sigma2 0 and H = g, dH_dGamma is 5 g^4 / (5 g^4) = 1.
Tof_PV_Width_Slopes TOF_PV_Width_Derivatives(float sigma2, float gamma, float H) {
    Tof_PV_Width_Slopes r;
    // Written with ! so that a NaN takes the default slopes too; H = 0 would divide by zero below.
    if (!(gamma > 0.001f) || !(H > 0.0f)) return r;
    constexpr float a = 2.69269f, b = 2.42843f, c = 4.47163f, e = 0.07842f;
    const float HG = std::sqrt(5.5451775f * sigma2), g = gamma;
    const float H4 = 5.0f * H * H * H * H;
    r.dH_dHG = (5.0f * HG * HG * HG * HG + 4.0f * a * HG * HG * HG * g + 3.0f * b * HG * HG * g * g +
                2.0f * c * HG * g * g * g + e * g * g * g * g) / H4;
    r.dH_dGamma = (a * HG * HG * HG * HG + 2.0f * b * HG * HG * HG * g + 3.0f * c * HG * HG * g * g +
                   4.0f * e * HG * g * g * g + 5.0f * g * g * g * g) / H4;
    const float q = g / H;
    const float slope = 1.36603f - 2.0f * 0.47719f * q + 3.0f * 0.11116f * q * q;  // d eta / d q
    // eta depends on q = g / H alone. dEta_dH holds gamma fixed, while dEta_dGamma already
    // includes the change of H with gamma.
    r.dEta_dH = -slope * q / H;
    r.dEta_dGamma = slope * (1.0f - q * r.dH_dGamma) / H;
    // Through HG: d HG / d sigma2 = 8 ln2 / (2 HG).
    r.dEta_dSigma2 = HG > 0.0f ? r.dEta_dH * r.dH_dHG * 5.5451775f / (2.0f * HG) : 0.0f;
    return r;
}

}  // namespace korvane
