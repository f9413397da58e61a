#include "data/reflection_entry.h"

#include <array>
#include <algorithm>
#include <cmath>

#include "data/intensity_factor.h"
#include "data/reflection_generation_laue.h"
#include "data/reflection_generation_run.h"
#include "data/resolution_values.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"

namespace korvane {

namespace {
constexpr float Pi = 3.14159265f;
// Slots of the phase in the pattern.
constexpr int Slot_U = 3, Slot_V = 4, Slot_W = 5, Slot_X = 15, Slot_Y = 16, Slot_GauSiz = 34;
constexpr int Slot_Gam2 = 46, Slot_LStr = 49, Slot_Alpha0 = 14, Slot_Beta0 = 35, Slot_Alpha1 = 36, Slot_Beta1 = 37;
constexpr int Slot_Alph0t = 60;
// Global parameters of the two-spectrum time-of-flight form.
constexpr int Global_Zerot = 4, Global_X_Cross = 7, Global_Width = 8;
constexpr int Slot_U2 = 43, Slot_Ur = 46, Slot_Vr = 47, Slot_Wr = 48, Slot_SL = 41, Slot_DL = 42;
}  // namespace

void Reflection_TCH_Width(float hg, float hl, float& h, float& eta) {
    const float g2 = hg * hg, l2 = hl * hl;
    const float p = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 + 4.47163f * g2 * l2 * hl +
                    0.07842f * hg * l2 * l2 + l2 * l2 * hl;
    h = std::pow(p, 0.2f);
    const float q = h > 0.0f ? hl / h : 0.0f;
    eta = std::max(1.0e-6f, 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
}

bool Entry_Position_Of(int pattern, int iw, float s, Entry_Position& pos) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    const float lam = iw == 1 ? pat.Lambda1 : pat.Lambda2;
    const float s2 = s * s;
    pos = Entry_Position{};
    pos.d = s > 0.0f ? 0.5f / s : 0.0f;
    switch (pat.Uni) {
        case 0: {
            const float sin2 = s2 * lam * lam;
            if (sin2 < 1.0e-10f || sin2 >= 1.0f) return false;
            pos.tant = std::sqrt(sin2 / (1.0f - sin2));
            const float th = std::atan(pos.tant);
            pos.sint = std::sin(th);
            pos.cost = std::cos(th);
            pos.x = 2.0f * th * 180.0f / Pi;
            const float sycos = pat.Global_Parameters[Global_SyCos - 1];
            const float sysin = pat.Global_Parameters[Global_SySin - 1];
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
                pos.w = 0.5f * std::erfc(width * (cross - 1.0f / pos.d));
                pos.x = pos.w * (pat.Global_Parameters[Global_Zero - 1] + pat.Total_Dtt1 * pos.d) +
                        (1.0f - pos.w) * (gp[Global_Zerot - 1] + pat.Total_Dtt1t * pos.d - pat.Total_Dtt2t / pos.d);
                pos.zero_in_x = true;
            } else {
                pos.x = pat.Total_Dtt1 * pos.d;
                pos.e = pat.Total_Dtt2 * pos.d * pos.d;
            }
            break;
        case 2:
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
    const bool second = iw == 2 && pat.Ratio_Sign == 1;
    const std::array<float, 3> w = second ? std::array<float, 3>{par(Slot_U2), par(Slot_U2 + 1), par(Slot_U2 + 2)}
                                          : std::array<float, 3>{par(Slot_U), par(Slot_V), par(Slot_W)};
    const float lam = iw == 1 ? pat.Lambda1 : pat.Lambda2;
    // TCH width and mixing of the reflection, with the Gaussian term that is kept.
    const auto store_tch = [&](float hg, float hl, float halfg) {
        float hh, eta;
        Reflection_TCH_Width(hg, hl, hh, eta);
        HALFG(i, p) = halfg;
        HALFL(i, p) = hl;
        REFS(i, 0, p) = hh;
        GAM(i, p) = eta;
    };

    float lp = 0.0f;
    Reflection_Intensity_Factor(phase, pattern, pos.u4, pos.sint, pos.cost, pos.x, lp, iw);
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

    // The hkl-dependent strain, size and shift terms are added by the profile
    // routines of every cycle.
    const float b = Layer_Broadening(h, ph.Layer_Axis, ph.Cell, s);
    const float tant = pos.tant, cost = pos.cost;
    if (pat.Uni == 0) {
        const float dp = b * 114.59156f * lam / cost;
        if (npr == 7) {
            const float hg2 = dp * dp + GGI(i, p) + w[1] * tant + w[2] + w[0] * tant * tant +
                              par(Slot_GauSiz) / (cost * cost);
            const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
            const float hl = par(Slot_X) * tant + CCI(i, p) + par(Slot_Y) / cost;
            store_tch(hg, hl, hg);
        } else {
            float h2 = dp * dp + w[1] * tant + w[2] + par(Slot_GauSiz) / (cost * cost) + w[0] * tant * tant;
            if (npr == 11 && pos.x <= 90.0f) h2 += par(Slot_SL) / (tant * tant);
            REFS(i, 0, p) = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
            if (npr == 11) {
                float hr2 = par(Slot_Ur) * tant * tant + par(Slot_Vr) * tant + par(Slot_Wr);
                if (pos.x > 90.0f) hr2 += par(Slot_DL) / (tant * tant);
                HALFL(i, p) = hr2 > 0.0f ? std::sqrt(hr2) : 0.0f;
            }
        }
    } else if (pat.Uni == 1) {
        const auto& res = Resolution_Records[static_cast<std::size_t>(p)];
        const float d = pos.d;
        const float sig2 = par(Slot_U) + res.Sig2_i, sig1 = par(Slot_V) + res.Sig1_i, sig0 = par(Slot_W) + res.Sig0_i;
        const float gam2 = par(Slot_Gam2) + res.Gamma2_i, gam1 = par(Slot_Gam2 + 1) + res.Gamma1_i + par(Slot_LStr),
                    gam0 = par(Slot_Gam2 + 2) + res.Gamma0_i;
        const float bd = b * pat.Total_Dtt1 * d;
        float sigma2 = bd * bd / 5.5451775f + sig0 + (sig2 * d * d + sig1) * d * d + GGI(i, p);
        const float hg = std::sqrt(std::max(0.0f, 5.5451775f * sigma2));
        const float hl = gam2 * d * d + gam1 * d + gam0 + CCI(i, p);
        store_tch(hg, hl, sigma2);
        if (npr == 7) {
            REFS(i, 4, p) = REFS(i, 5, p) = 0.0f;
        } else {
            const bool shape = npr > 7;
            auto ab = [&](int slot, float inst) { return shape ? par(slot) + inst : 0.0f; };
            const float a0 = ab(Slot_Alpha0, res.Alpha0_i), a1 = ab(Slot_Alpha1, res.Alpha1_i);
            const float b0 = ab(Slot_Beta0, res.Beta0_i), b1 = ab(Slot_Beta1, res.Beta1_i);
            const float a0t = ab(Slot_Alph0t, res.Alpha0t_i), b0t = ab(Slot_Alph0t + 1, res.Beta0t_i);
            const float a1t = ab(Slot_Alph0t + 2, res.Alpha1t_i), b1t = ab(Slot_Alph0t + 3, res.Beta1t_i);
            const float w = pos.w;
            if (pat.Npr == 9) {
                REFS(i, 4, p) = a0 + a1 / d + ALFI(i, p);
                REFS(i, 5, p) = b0 + b1 / (d * d * d * d) + BETI(i, p);
            } else if (pat.Npr == 10) {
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
            const float hg2 = w[0] * x * x + w[1] * x + w[2] + par(Slot_GauSiz) + GGI(i, p);
            const float hg = hg2 > 0.0f ? std::sqrt(hg2) : 0.0f;
            const float hl = par(Slot_Y) + par(Slot_X) * x + CCI(i, p);
            store_tch(hg, hl, hg);
        } else {
            const float h2 = w[0] * x * x + w[1] * x + w[2] + par(Slot_GauSiz);
            REFS(i, 0, p) = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
        }
    } else if ((pat.Uni == 3 || pat.Uni == 4) && npr != 7) {
        const float q = 2.0f * s;
        float hh = (w[0] * q + w[1]) * q + w[2] + par(Slot_GauSiz);
        if (pat.Uni == 3) hh *= 2.0f * Pi;
        REFS(i, 0, p) = std::fabs(hh);
    }
    return lp;
}

}  // namespace korvane
