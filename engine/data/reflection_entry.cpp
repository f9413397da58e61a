/*
 * Works out one reflection for one wavelength: its position, intensity factor, widths and shape
 * terms. The short Entry_Position_Of fills an Entry_Position from s alone, and the longer overload
 * calls it and adds the phase's hkl shift. The caller must then set pos.position before
 * Fill_Entry_Widths, which combines refined slots, resolution terms and the strain, size and layer
 * broadening, and writes the result into the shared arrays at entry i. Patterns and phases count
 * from 1 in the arguments and from 0 in the arrays.
 */
#include "data/reflection_entry.h"

#include <array>
#include <algorithm>
#include <cmath>

#include "data/intensity_factor.h"
#include "data/reflection_generation_laue.h"
#include "data/reflection_generation_run.h"
#include "data/resolution_values.h"
#include "profiles/peak_shapes.h"
#include "state/pattern_records.h"
#include "state/record_access.h"
#include "state/resolution_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"

namespace korvane {

namespace {
constexpr float Pi = 3.14159265f;
// Slots of the phase in the pattern.
constexpr int Slot_U = 3, Slot_V = 4, Slot_W = 5, Slot_X = 15, Slot_Y = 16, Slot_GauSiz = 34;
// Slot numbers count from 1, so readers subtract 1 for the array index. Slot_Gam2 is the first of
// three neighbours, read as Slot_Gam2, +1 and +2.
constexpr int Slot_LorStr = 33, Slot_Gam2 = 46, Slot_LStr = 49, Slot_Alpha0 = 14, Slot_Beta0 = 35, Slot_Alpha1 = 36, Slot_Beta1 = 37;
// First of four consecutive slots, read as +0 to +3 for a0t, b0t, a1t and b1t.
constexpr int Slot_Alph0t = 60;
// Global parameters of the two-spectrum time-of-flight form.
constexpr int Global_Zerot = 4, Global_X_Cross = 7, Global_Width = 8;
// Slots 46 to 48 have two readings: Ur, Vr, Wr for profile 11 of 2theta and energy patterns, and
// the three gamma terms for time of flight.
constexpr int Slot_U2 = 43, Slot_Ur = 46, Slot_Vr = 47, Slot_Wr = 48, Slot_SL = 41, Slot_DL = 42;
}  // namespace

Micro_Phase Micro_Phase_Of(int k, int n) {
    const Phase_Record& ph = phase_of(k);
    Micro_Phase m;
    m.Str = ph.Str;
    m.Strain_Model = ph.Strain_Model;
    m.Size_Model = ph.Size_Model;
    m.ModS = ph.ModS;
    m.Laue = ph.Laue;
    // v is indexed from 0, so v[5] to v[10] are slots 6 to 11, the same six metric terms that
    // metric_of takes.
    const auto& v = Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Value;
    m.Cell = odx::Cell_From_Metric({v[5], v[6], v[7], v[8], v[9], v[10]});
    // The cell follows the current metric slots. If they give no positive first value, the cell
    // stored for this phase and pattern stands in.
    if (m.Cell[0] <= 0.0f) m.Cell = ph.Pattern[static_cast<std::size_t>(n - 1)].Phase_Pattern_Cell;
    // Only the address is kept, so the result must not outlive the phase record it was built from.
    m.Cell_Type = &ph.Cell;
    m.Strain_Axis = ph.Strain_Axis;
    m.Size_Axis = ph.Size_Axis;
    m.Shift_Axis = ph.Shift_Axis;
    m.Strain_Axis_Norm = ph.Strain_Axis_Norm;
    m.Size_Axis_Norm = ph.Size_Axis_Norm;
    m.Shift_Axis_Norm = ph.Shift_Axis_Norm;
    // Stops at the shorter of the two lists. The field names do not match across the records: T
    // receives N, and N receives R.
    for (std::size_t c = 0; c < m.Size_Conditions.size() && c < ph.Size_Conditions.size(); ++c) {
        m.Size_Conditions[c].T = ph.Size_Conditions[c].N;
        m.Size_Conditions[c].N = ph.Size_Conditions[c].R;
    }
    m.Zero_Size_Conditions = ph.Zero_Size_Conditions;
    for (std::size_t c = 0; c < m.Shift_Conditions.size() && c < ph.Shift_Conditions.size(); ++c)
        m.Shift_Conditions[c] = ph.Shift_Conditions[c];
    // Counted on the copied conditions, so it has to follow the loop that fills them.
    m.Zero_Shift_Conditions = Count_Zero_Shift_Conditions(m.Shift_Conditions);
    return m;
}

namespace {

// The models' view of the pattern for wavelength iw, and the phase's metric record.
Micro_Pattern micro_pattern(int pattern, int iw) {
    // iw has to be 1 or 2. Another value would take Lambda1 here but Lambda2 in Entry_Position_Of,
    // and the models would then disagree with the position.
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    Micro_Pattern mp;
    mp.Uni = p.Uni;
    mp.Lambda = iw == 2 ? p.Lambda2 : p.Lambda1;
    mp.Dtt1 = p.Total_Dtt1;
    mp.Glb2 = p.Global_Parameters[Global_SyCos - 1];
    return mp;
}

const float* phase_slots(int phase, int pattern) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)]
        .Value.data();
}

Micro_Metric metric_of(const float* par) { return {par[5], par[6], par[7], par[8], par[9], par[10]}; }

}  // namespace

float Entry_Hkl_Shift(int pattern, int phase, int iw, int stored, const odx::Vec3& h, float s, float t) {
    const Phase_Record& ph = phase_of(phase);
    if (ph.ModS == 0) return 0.0f;
    const float* par = phase_slots(phase, pattern);
    const int p = pattern - 1;
    // stored - 1 is the index of the entry stored last, not of the new one, whose own value is not
    // written yet. With nothing stored the model gets 0.
    const float fhasen = FHASEN.allocated && stored >= 1 && stored <= FHASEN.n1 ? FHASEN(stored - 1, p) : 0.0f;  // an index past FHASEN would read past the stored phases
    // 4 s^2 is 1/d^2: s = 0.25 means d = 2, and 4 * 0.0625 = 0.25.
    return Hkl_Shift(micro_pattern(pattern, iw), Micro_Phase_Of(phase, pattern), {h[0], h[1], h[2]}, t, 4.0f * s * s,
                     metric_of(par), fhasen, par, nullptr);
}

bool Entry_Position_Of(int pattern, int phase, int iw, int stored, const odx::Vec3& h, float s,
                       Entry_Position& pos) {
    // The base overload resets pos, so it has to run before the shift is added; the shift also
    // needs the tant or d it computes.
    if (!Entry_Position_Of(pattern, iw, s, pos)) return false;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    switch (pat.Uni) {
        // A 2theta shift goes into x, which the list keeps as the stored position. In the cases
        // below it goes into e, which the file reader uses only for the full position. pos.tant,
        // sint and cost keep their unshifted values.
        case 0: pos.x += Entry_Hkl_Shift(pattern, phase, iw, stored, h, s, pos.tant); break;
        case 1: pos.e += Entry_Hkl_Shift(pattern, phase, iw, stored, h, s, pos.d); break;
        case 2: pos.e += Entry_Hkl_Shift(pattern, phase, iw, stored, h, s, 2.0f * s); break;
        default: break;
    }
    return true;
}

void Reflection_TCH_Width(float hg, float hl, float& h, float& eta) {
    // The TCH width of the peak shapes (fifth root of the polynomial's magnitude). A peak
    // without width has q = HL/H = 0/0: the mixing would be stored as a NaN, so it keeps
    // the smallest mixing.
    TCH_PV_Parameters(hg, hl, h, eta);
    // The negated test also catches a NaN width, which h <= 0 would let through.
    if (!(h > 0.0f)) eta = 1.0e-6f;
}

bool Entry_Position_Of(int pattern, int iw, float s, Entry_Position& pos) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    const float lam = iw == 1 ? pat.Lambda1 : pat.Lambda2;
    const float s2 = s * s;
    // Terms that a branch below does not set keep their defaults: zero angle functions outside
    // 2theta, and a weight w of 1.
    pos = Entry_Position{};
    pos.d = s > 0.0f ? 0.5f / s : 0.0f;
    switch (pat.Uni) {
        case 0: {
            const float sin2 = s2 * lam * lam;
            // From sin^2 = 1 on, the wavelength cannot reach the reflection and the next line
            // would divide by zero or take the root of a negative number. For s = 0.4 and lam =
            // 1.5, sin2 is 0.36, tant is sqrt(0.36 / 0.64) = 0.75 and x is about 73.74 degrees.
            if (sin2 < 1.0e-10f || sin2 >= 1.0f) return false;
            pos.tant = std::sqrt(sin2 / (1.0f - sin2));
            const float th = std::atan(pos.tant);
            pos.sint = std::sin(th);
            pos.cost = std::cos(th);
            pos.x = 2.0f * th * 180.0f / Pi;
            const float sycos = pat.Global_Parameters[Global_SyCos - 1];
            const float sysin = pat.Global_Parameters[Global_SySin - 1];
            // The displacement term follows cos(2theta) or cos(theta), as the pattern's flag
            // chooses; the sin(2theta) term is added in both cases.
            pos.e = (Cos2Theta_Shift[static_cast<std::size_t>(pattern - 1)] ? sycos * std::cos(2.0f * th)
                                                                             : sycos * pos.cost) +
                    sysin * std::sin(2.0f * th);
            pos.u4 = sin2;
            return true;
        }
        case 1:
            if (pat.Npr == 10) {
                // Epithermal and thermal branches joined by an error-function weight.
                const auto& res = Resolution_Records[static_cast<std::size_t>(pattern - 1)];
                const auto& gp = pat.Global_Parameters;
                const float width = gp[Global_Width - 1] + res.wcross_i, cross = gp[Global_X_Cross - 1] + res.xcross_i;
                // At 1/d = cross the argument is 0 and both branches weigh one half. With a
                // positive width, a shorter d drives w to 1, the branch linear in d, and a longer
                // d drives it to 0, the branch with the 1/d term.
                pos.w = 0.5f * std::erfc(width * (cross - 1.0f / pos.d));
                pos.x = pos.w * (pat.Global_Parameters[Global_Zero - 1] + pat.Total_Dtt1 * pos.d) +
                        (1.0f - pos.w) * (gp[Global_Zerot - 1] + pat.Total_Dtt1t * pos.d - pat.Total_Dtt2t / pos.d);
                // Both branches carry their own zero, so the caller must not add the pattern's
                // zero again.
                pos.zero_in_x = true;
            } else {
                pos.x = pat.Total_Dtt1 * pos.d;
                pos.e = pat.Total_Dtt2 * pos.d * pos.d;
            }
            break;
        case 2:
            // 2s is 1/d, so the energy is Total_Dtt1/d, with a term in 1/d^2 kept apart in e.
            pos.x = pat.Total_Dtt1 * 2.0f * s;
            pos.e = pat.Total_Dtt2 * 4.0f * s2;
            break;
        case 3:
            pos.x = 4.0f * Pi * s;
            break;
        case 4:
            pos.x = 2.0f * s;
            break;
        default:
            return false;
    }
    pos.u4 = pos.d;
    return true;
}

float Fill_Entry_Widths(int pattern, int phase, int iw, int i, const odx::Vec3& h, float s,
                        const Entry_Position& pos) {
    const int p = pattern - 1, m = phase - 1;
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const int npr = ph.Pattern[static_cast<std::size_t>(p)].Npr;
    const auto& slot = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    auto par = [&](int k) { return slot[static_cast<std::size_t>(k - 1)]; };
    // The second wavelength has its own U, V, W, in slots 43 to 45, only when Ratio_Sign is 1;
    // otherwise both components share the first set.
    const bool second = iw == 2 && pat.Ratio_Sign == 1;
    const std::array<float, 3> w = second ? std::array<float, 3>{par(Slot_U2), par(Slot_U2 + 1), par(Slot_U2 + 2)}
                                          : std::array<float, 3>{par(Slot_U), par(Slot_V), par(Slot_W)};
    const float lam = iw == 1 ? pat.Lambda1 : pat.Lambda2;
    // TCH width and mixing of the reflection, with the Gaussian term that is kept.
    const auto store_tch = [&](float hg, float hl, float halfg) {
        float hh, eta;
        Reflection_TCH_Width(hg, hl, hh, eta);
        // halfg is passed separately because the two can differ: time of flight keeps the variance
        // here, while 2theta and energy keep the width hg itself.
        HALFG(i, p) = halfg;
        HALFL(i, p) = hl;
        REFS(i, 0, p) = hh;
        GAM(i, p) = eta;
    };

    float lp = 0.0f;
    Reflection_Intensity_Factor(phase, pattern, pos.u4, pos.sint, pos.cost, pos.x, lp, iw);
    // Clearing comes before the resolution step, so that without a resolution model the sums below
    // can add these terms as zeros.
    GGI(i, p) = CCI(i, p) = ALFI(i, p) = BETI(i, p) = 0.0f;
    if (pat.Res != 0) {
        const auto& res = Resolution_Records[static_cast<std::size_t>(p)];
        if (pat.Uni == 0)
            Resolution_From_Model(pattern, iw, i + 1, pos.x, pos.tant * pos.tant, pos.tant, pos.cost);
        else if (pat.Uni == 2)
            Resolution_From_Model(pattern, iw, i + 1, pos.x, pos.x * pos.x, pos.x, 1.0f);
        else if (pat.Uni == 1 && (res.Res_SigGam_Table || res.Res_AlfBet_Table))
            Resolution_From_Table(pattern, i + 1, pos.d);
    }

    // Strain and size terms of the phase's models (0 without them).
    float S = 0.0f, Ss = 0.0f;
    {
        const bool strain = ph.Str != 0 || ph.Strain_Model != 0;
        // Str values 2 and 3 ask for both terms. Str = 1 with both model numbers 0 gives strain
        // only, while Str = 2 gives strain and size.
        const bool size = ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3;
        if (strain || size) {
            const Micro_Pattern mp = micro_pattern(pattern, iw);
            const Micro_Phase mph = Micro_Phase_Of(phase, pattern);
            const float* pars = phase_slots(phase, pattern);
            const std::array<float, 3> H{h[0], h[1], h[2]};
            const float Q = 4.0f * s * s;
            if (strain) S = STRAIN(mp, mph, H, Q, metric_of(pars), pars, nullptr);
            // Reads IHKL(i, p), so the caller must store the propagation vector number before
            // calling this function.
            if (size) Ss = Size_Broadening(mp, mph, H, Q, metric_of(pars), IHKL(i, p) != 0, pars, nullptr);
        }
    }
    const float b = Layer_Broadening(h, ph.Layer_Axis, ph.Cell, s);
    const float tant = pos.tant, cost = pos.cost;
    if (pat.Uni == 0) {
        // 114.59156 is 2 * 180 / Pi: it turns the layer term, a change in theta in radians, into
        // degrees of 2theta.
        const float dp = b * 114.59156f * lam / cost;
        if (npr == 7) {
            // Gaussian parts add as squares, so S joins U under tan^2 and the size slot goes with
            // 1/cos^2. The Lorentzian parts in hl below add linearly.
            const float hg2 = dp * dp + GGI(i, p) + w[1] * tant + w[2] + (w[0] + S) * tant * tant +
                              par(Slot_GauSiz) / (cost * cost);
            const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
            const float hl = par(Slot_X) * tant + CCI(i, p) + (Ss + par(Slot_Y)) / cost;
            store_tch(hg, hl, hg);
        } else {
            float h2 = dp * dp + w[1] * tant + w[2] + par(Slot_GauSiz) / (cost * cost) + (w[0] + S) * tant * tant;
            // Profile 11 keeps two widths, one in REFS(i, 0, p) and the other in HALFL. Up to 90
            // degrees the 1/tan^2 term widens the first, beyond that the second, which is why
            // pos.position must be set beforehand.
            if (npr == 11 && pos.position <= 90.0f) h2 += par(Slot_SL) / (tant * tant);
            REFS(i, 0, p) = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
            if (npr == 11) {
                float hr2 = par(Slot_Ur) * tant * tant + par(Slot_Vr) * tant + par(Slot_Wr);
                if (pos.position > 90.0f) hr2 += par(Slot_DL) / (tant * tant);
                HALFL(i, p) = hr2 > 0.0f ? std::sqrt(hr2) : 0.0f;
            }
        }
    } else if (pat.Uni == 1) {
        const auto& res = Resolution_Records[static_cast<std::size_t>(p)];
        const float d = pos.d;
        const float sig2 = par(Slot_U) + res.Sig2_i + par(Slot_GauSiz), sig1 = par(Slot_V) + res.Sig1_i, sig0 = par(Slot_W) + res.Sig0_i;
        const float gam2 = par(Slot_Gam2) + res.Gamma2_i, gam1 = par(Slot_Gam2 + 1) + res.Gamma1_i + par(Slot_LStr),
                    gam0 = par(Slot_Gam2 + 2) + res.Gamma0_i;
        const float bd = b * pat.Total_Dtt1 * d;
        // The Lorentzian share of the strain (LorStr), not the Lorentzian strain LStr of Gam-1.
        const float lorstr = par(Slot_LorStr);
        // 5.5451775 is 8 ln 2, the ratio of a squared full width at half maximum to the variance,
        // so the layer width bd is divided by it here and hg multiplied by it below. The nested
        // form gives d^4 and d^2 terms: with d = 2, sig2 = 1 and sig1 = 3 it is (4 + 3) * 4 = 28.
        float sigma2 = bd * bd / 5.5451775f + sig0 +
                       (sig2 * d * d + sig1 + (1.0f - lorstr) * (1.0f - lorstr) * S) * d * d + GGI(i, p);
        // A negative sigma^2 or strain term would store a NaN width and mixing: the roots take 0.
        const float hg = std::sqrt(std::max(0.0f, 5.5451775f * sigma2));
        // The strain is split by lorstr. At 0.25, the Lorentzian width takes 0.25 * sqrt(S) per
        // unit of d, while the variance above took 0.75^2 = 0.5625 of S.
        const float hl = (gam2 + Ss) * d * d + (gam1 + lorstr * std::sqrt(std::max(S, 0.0f))) * d + gam0 + CCI(i, p);
        store_tch(hg, hl, sigma2);
        if (npr == 7) {
            REFS(i, 4, p) = REFS(i, 5, p) = 0.0f;
        } else {
            const bool shape = npr > 7;
            // Profiles numbered 7 or below take neither the refined slot nor the instrument's
            // value.
            auto ab = [&](int slot, float inst) { return shape ? par(slot) + inst : 0.0f; };
            const float a0 = ab(Slot_Alpha0, res.Alpha0_i), a1 = ab(Slot_Alpha1, res.Alpha1_i);
            const float b0 = ab(Slot_Beta0, res.Beta0_i), b1 = ab(Slot_Beta1, res.Beta1_i);
            const float a0t = ab(Slot_Alph0t, res.Alpha0t_i), b0t = ab(Slot_Alph0t + 1, res.Beta0t_i);
            const float a1t = ab(Slot_Alph0t + 2, res.Alpha1t_i), b1t = ab(Slot_Alph0t + 3, res.Beta1t_i);
            // Hides the outer array w of U, V, W: inside this block w is the weight found with the
            // position.
            const float w = pos.w;
            if (pat.Npr == 9) {
                REFS(i, 4, p) = a0 + a1 / d + ALFI(i, p);
                REFS(i, 5, p) = b0 + b1 / (d * d * d * d) + BETI(i, p);
            } else if (pat.Npr == 10) {
                // The two branches are blended as times and then inverted. With w = 1, a0 = 1, a1
                // = 2 and d = 2 the stored value is 1 / 5 = 0.2.
                REFS(i, 4, p) = 1.0f / (w * (a0 + a1 * d) + (1.0f - w) * (a0t - a1t / d));
                REFS(i, 5, p) = 1.0f / (w * (b0 + b1 * d) + (1.0f - w) * (b0t - b1t / d));
            } else if (pat.Npr == 13) {
                REFS(i, 4, p) = 1.0f / (a0 + a1 * pat.Global_Parameters[Global_Lambda - 1] * d) + ALFI(i, p);
                REFS(i, 5, p) = 1.0f / b0 + BETI(i, p);
            }
        }
    } else if (pat.Uni == 2) {
        const float x = pos.x;
        if (npr == 7) {
            // Same sum as for 2theta, but as a polynomial in the energy x, without the angle
            // factors on the size terms.
            const float hg2 = (w[0] + S) * x * x + w[1] * x + w[2] + par(Slot_GauSiz) + GGI(i, p);
            const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
            const float hl = Ss + par(Slot_Y) + par(Slot_X) * x + CCI(i, p);
            store_tch(hg, hl, hg);
        } else {
            const float h2 = (w[0] + S) * x * x + w[1] * x + w[2] + Ss + par(Slot_GauSiz);
            REFS(i, 0, p) = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
            if (npr == 11) {
                float hr2 = par(Slot_Ur) * x * x + par(Slot_Vr) * x + par(Slot_Wr);
                if (pos.position > 90.0f) hr2 += par(Slot_DL) / (x * x);
                HALFL(i, p) = hr2 > 0.0f ? std::sqrt(hr2) : 0.0f;
            }
        }
    } else if ((pat.Uni == 3 || pat.Uni == 4) && npr != 7) {
        const float q = 2.0f * s;
        // This polynomial in 1/d is the width itself, not its square, so no root is taken and the
        // magnitude keeps it from being negative.
        float hh = (w[0] * q + w[1] + S) * q + w[2] + Ss + par(Slot_GauSiz);
        // For Uni 3 the abscissa is 2 Pi/d, so a width in 1/d has to grow by the same factor.
        if (pat.Uni == 3) hh *= 2.0f * Pi;
        REFS(i, 0, p) = std::fabs(hh);
    }
    return lp;
}

}  // namespace korvane
