#include "single_crystal/sx_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "single_crystal/merge_equivalents.h"
#include "single_crystal/sx_intensities.h"
#include "single_crystal/sx_simulation.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int out_unit = 7;
constexpr int sum_unit = 8;
constexpr int bad_unit = 77;
constexpr int fou_unit = 9;
constexpr int prf_unit = 17;

const char* const magnetic_head =
    "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz"
    "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";

template <class... A>
void put(int unit, const char* fmt, const A&... a) {
    if (rt::is_open(unit)) rt::write(unit, fmt, a...);
}

float slot_value(int k, int n, int slot) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        .Value[static_cast<std::size_t>(slot - 1)];
}
int slot_number(int k, int n, int slot) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        [static_cast<std::size_t>(slot - 1)];
}

struct Shares {
    double all = 0, fund = 0, sat = 0;
    void add(bool satellite, double v) {
        all += v;
        (satellite ? sat : fund) += v;
    }
};

}  // namespace

SX_Observation_Weight SX_Weight_Of(int iwg, int p, float mean_variance, float obs, float calc, float sigma, float s,
                                   float chi2_scale) {
    SX_Observation_Weight r;
    switch (iwg) {
        case 1: r.var = mean_variance; break;
        case 2: {
            const float P = (obs + 2.0f * calc) / 3.0f;
            r.var = sigma * sigma + 0.04f * P * P;
            break;
        }
        case 3: {
            const Weighting_Record none;
            const auto& w = WGHT.allocated && static_cast<std::size_t>(p) < WGHT.size()
                                ? WGHT[static_cast<std::size_t>(p)].Coefficient
                                : none.Coefficient;
            const float P = w[5] * obs + (1.0f - w[5]) * calc;
            r.var = sigma * sigma + w[3] + w[4] * s + (w[0] * P) * (w[0] * P) + w[1] * P;
            if (w[2] > 1.0e-4f) r.q = std::exp(w[2] * s * s);
            else if (w[2] < -1.0e-4f) r.q = 1.0f - std::exp(w[2] * s * s);
            break;
        }
        default: r.var = sigma * sigma; break;
    }
    r.var *= chi2_scale;
    // A vanishing variance (unit weights without observations) is floored as in the normal equations.
    r.var = std::max(r.var, 1.0e-10f);
    return r;
}

void SX_Agreement_Factors(int pattern, int phase, int mode, int /*cycle*/) {
    const int n = pattern, k = phase, p = n - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const Intensity_File_Summary& sum = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
    SX_Phase_Result& res = SX_Phase_Results[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
    const SX_Rows rows = SX_Phase_Rows(n, k);
    const int total = SX_Total_Reflections(n);
    const int ipow = sum.Ipow;
    const bool simulation = Run_Flags.Cry == 4;
    const bool flipping = sum.Itype == 2 || (simulation && Run_Flags.itypd == 2);
    const bool half = slot_number(k, n, Slot_Lambda_Half) != 0 || slot_value(k, n, Slot_Lambda_Half) > 1.0e-4f;
    const float x_half = slot_value(k, n, Slot_Lambda_Half);

    // Domain scale table.
    const int nd = ph.N_Domains;
    std::array<float, 25> D{};
    if (nd > 0) {
        float s = 0.0f;
        for (int i = 1; i < nd && i < 25; ++i) {
            D[static_cast<std::size_t>(i)] = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(i + 1)]);
            s += D[static_cast<std::size_t>(i)];
        }
        if (nd < 25) D[static_cast<std::size_t>(nd)] = 1.0f - s;
    }
    auto scale_of = [&](int c) {
        c = std::clamp(c, 0, 24);
        if (nd > 0) return slot_value(k, n, ScaleSlot[1]) * D[static_cast<std::size_t>(c)];
        return slot_value(k, n, ScaleSlot[static_cast<std::size_t>(c)]);
    };

    res.SumF2w = res.SumF2w_fund = res.SumF2w_sat = 0;
    if (mode == 0) SX_Max_Deviation = 0.0f;
    float M = SX_Max_Deviation;
    const float previous_chi2 = res.Chi2ph;

    const int fou = pat.Fou;
    struct Prf_Entry {
        float s, gobs, gcal, sigma, dev;
        int h, k, l, ivk;
        std::string text;
    };
    std::vector<Prf_Entry> prf;
    const bool prf_file = mode == 1 && pat.Prf != 0;
    if (prf_file) {
        Open_Run_File(11, n, -k);
        if (Engine_Error_Flag) {
            Stop_Warning(Engine_Error_Text, 1);
            return;
        }
        const std::string title(odx::ftext::trim_right(Run_Flags.Title));
        put(prf_unit, "(a)", title.rfind("COMM", 0) == 0 ? title.substr(std::min<std::size_t>(4, title.size())) : title);
        put(prf_unit, "(a)",
            " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv        Additional information            ");
        prf.reserve(static_cast<std::size_t>(std::max(0, rows.last - rows.first + 1)));
    }
    if (mode == 1) {
        if (fou == 1 || fou == 2 || fou == -1 || fou == -2)
            put(fou_unit, "(a,i3,1x,a)", " Phase no.: ", k, ph.Phase_Name.substr(0, std::min<std::size_t>(30, ph.Phase_Name.size())));
        if (ipow == 2 || ipow == -2) {
            put(out_unit, "(a)", ipow == 2 ? " => Ical= scale*j*LP*Corr*F2  (C.W.)" : " => Ical=  j*F2  (T.O.F.)");
            put(out_unit, "(a)",
                std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                    (ipow == 2 ? "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb"
                               : "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb") +
                    magnetic_head);
        } else if (flipping) {
            put(out_unit, "(a)", " => Flipping Ratios (I+/I-):");
            put(out_unit, "(a)",
                "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)"
                "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)");
        } else {
            put(out_unit, "(a)", " => F2cal= scale*Corr*F2");
            put(out_unit, "(a)",
                std::string("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)") +
                    "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" + magnetic_head);
        }
        if (!simulation) {
            const std::string code(odx::ftext::trim_right(Control_File_Code));
            if (rt::open_write(bad_unit, code + "_bad_refl.hkl", rt::Replace::at_close).ok()) {
                put(bad_unit, "(a)", "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
                put(bad_unit, "(a)", "  ------------------------------------------------------------");
                put(bad_unit, "(a,a)", "  => PCR-file:", code + ".pcr");
                put(bad_unit, "(a)", "  => F2cal= scale*Corr*F2");
                put(bad_unit, "(a)", "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
            }
        }
    }

    Shares a2, a1, w_sum;
    float cluster = 0.0f;
    int t_half = 0;
    int first_partner = 0;
    const std::array<float, 6> ms{}, mi{};  // magnetic columns (nuclear phases: zero)
    for (int j = rows.last; j >= rows.first; --j) {
        const int r = j - 1;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
        const int ivk = IHKL(r, p);
        const float s = REFS(r, 3, p);
        const int icod = ICOD(r, p);
        const int iww = IWW.allocated && r < IWW.n1 ? IWW(r, p) : 0;
        float scale = scale_of(std::abs(icod));
        float ical = 0.0f, imag = 0.0f, half_term = 0.0f;
        std::string excl = " Excl";
        if (icod != 0 || half) {
            if (icod == 0) scale = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(std::clamp(std::abs(iww), 0, 24))]);
            if (half) {
                ++t_half;
                const int r2 = MaxREFLX - total - t_half;
                if (r2 >= 1) half_term = scale * x_half * CORR(r2 - 1, p) * FF(r2 - 1, p);
            }
            ical = scale * CORR(r, p) * FF(r, p) + half_term;
            const int bk_row = MaxPOINT - MaxREFLX + j;
            if (BK.allocated && bk_row >= 1 && bk_row <= BK.n1) imag = scale * BK(bk_row - 1, p) * CORR(r, p);
            if (simulation) FOBS(r, p) = ical;
            excl = "     ";
        }
        cluster += ical;
        const float fobs = FOBS(r, p);
        if (fobs < 0.0f && ipow != 0) {
            // Partner row of a cluster closed by a later row.
            if (first_partner == 0) first_partner = j;
            if (mode == 1) {
                if (std::abs(ipow) == 2)
                    put(out_unit, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk,
                        MLT(r, p), ical, imag, FF(r, p), CORR(r, p), s, ms, mi);
                else
                    put(out_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk,
                        icod, ical, imag, CORR(r, p), excl, s, half_term, ms, mi);
            }
            continue;
        }
        const float sigma = SIGM(r, p);
        float delta = 0.0f, var = 1.0e20f, q = 1.0f;
        excl = " Excl";
        const bool satellite = ivk > 0;
        if (fobs >= pp.RMub * sigma && icod != 0) {
            delta = fobs - cluster;
            a2.add(satellite, std::fabs(delta));
            a1.add(satellite, std::fabs(std::sqrt(std::max(fobs, 0.0f)) - std::sqrt(std::fabs(cluster))));
            const SX_Observation_Weight wt =
                SX_Weight_Of(pat.Iwg, p, static_cast<float>(sum.MeanVariance), fobs, cluster, sigma, s,
                             pp.RMuc > 0.9f && previous_chi2 > 0.1f ? previous_chi2 : 1.0f);
            var = wt.var;
            q = wt.q;
            w_sum.add(satellite, q * delta * delta / var);
            const double f = flipping ? fobs - 1.0 : fobs;
            const double sw = q * f * f / var;
            res.SumF2w += sw;
            (satellite ? res.SumF2w_sat : res.SumF2w_fund) += sw;
            excl = "     ";
        }
        const float wd = delta * std::sqrt(q / var);
        if (mode == 0 && std::fabs(wd) > M) {
            M = std::fabs(wd);
            SX_Max_Deviation = M;
        }
        if (mode == 1) {
            if (ipow == 1) {
                put(out_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk, icod,
                    ical, imag, CORR(r, p), excl, s, half_term, ms, mi);
                put(out_unit, "(22x,2f13.4,14x,f14.4)", fobs, cluster, wd);
            } else if (std::abs(ipow) == 2) {
                put(out_unit, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk,
                    MLT(r, p), ical, imag, FF(r, p), CORR(r, p), s, ms, mi);
                put(out_unit, "(22x,2f13.4,14x,f14.4,a)", fobs, cluster, wd, excl);
            } else if (flipping) {
                put(out_unit, "(4i4,i6,8f12.4,a,2f14.5)", c.h, c.k, c.l, ivk, icod, fobs, FF(r, p),
                    (fobs - FF(r, p)) / sigma, GGI(r, p), CCI(r, p), ASFA(r, p), BSFA(r, p), CORR(r, p), excl, s,
                    GAM(r, p));
            } else {
                put(out_unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", c.h, c.k, c.l, ivk, icod,
                    fobs, ical, imag, wd, CORR(r, p), excl, s, half_term, ms, mi);
            }
            if (!simulation && ipow != 1 && std::abs(ipow) != 2) {
                const float dev = flipping ? (fobs - FF(r, p)) / sigma : wd;
                if (std::fabs(dev) > 0.60f * M)
                    put(bad_unit, "(4i4,i6,2f13.4,f14.4)", c.h, c.k, c.l, ivk, icod, fobs, flipping ? FF(r, p) : ical, dev);
            }
        }
        if (prf_file && excl == "     ") {
            std::string text = extraSXinfo.allocated ? "  " + extraSXinfo(r, p) : "  ";
            if (text.size() > 62) text.resize(62);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            prf.push_back({s, fobs, flipping ? FF(r, p) : cluster, sigma, wd, c.h, c.k, c.l, ivk, text});
        }
        if (mode == 1 && fou != 0) {
            // Density-map records of the cluster (the closing row and its partners).
            const std::string mark = "    " + excl;
            auto record = [&](int h, int kk, int l, float A, float B, float ss, float fcal, float fob, float phi, float sf) {
                switch (std::abs(fou)) {
                    case 1: put(fou_unit, "(3i5,4f10.4)", h, kk, l, fcal, phi, fob, sf); break;
                    case 2: put(fou_unit, "(3i4,2f8.2)", h, kk, l, fob, sf); break;
                    case 3: put(fou_unit, "(3i4,3f10.4,f8.5)", h, kk, l, A, B, fob, ss); break;
                    case 4: put(fou_unit, "(3i4,3f12.4,a)", h, kk, l, fob, fcal, phi, mark); break;
                    case 5: put(fou_unit, "(3i4,5f14.6,a)", h, kk, l, fcal, phi, fob, sf, ss, mark); break;
                    case 6: {
                        const float rad = phi / 57.29578f;
                        put(fou_unit, "(3i4,3f14.6,a)", h, kk, l, fob * std::cos(rad), fob * std::sin(rad), sf, mark);
                        break;
                    }
                    default: break;
                }
            };
            if (flipping) {
                const float A = ASFA(r, p), B = BSFA(r, p), f = std::sqrt(A * A + B * B);
                record(c.h, c.k, c.l, A, B, s, f, f, 57.29578f * (FHASEN.allocated ? FHASEN(r, p) : 0.0f), 1.0e-6f);
            } else {
                const float e = cluster > 0.0f ? std::sqrt(fobs / cluster) : 1.0f;
                const float r0 = sigma / (2.0f * fobs);
                for (int q = first_partner != 0 ? first_partner : j; q >= j; --q) {
                    const int rq = q - 1;
                    if (ICOD(rq, p) == 0) continue;
                    const Unpacked_Reflection_Code cq = Unpack_Reflection_Code(IREFS(rq, p));
                    const float fcal = std::sqrt(std::max(0.0f, FF(rq, p)));
                    const float fob = e * fcal;
                    const float sc = scale_of(std::abs(ICOD(rq, p))) * CORR(rq, p);
                    const float sf = std::max(0.001f * fob, sc != 0.0f ? r0 * e / sc : 0.0f);
                    record(cq.h, cq.k, cq.l, ASFA(rq, p), BSFA(rq, p), REFS(rq, 3, p), fcal, fob,
                           57.29578f * (FHASEN.allocated ? FHASEN(rq, p) : 0.0f), sf);
                }
            }
        }
        cluster = 0.0f;
        first_partner = 0;
    }
    if (mode == 1 && fou == 5 && k == Run_Flags.Nph && rt::is_open(fou_unit)) {
        rt::flush(fou_unit);
        Merge_Equivalent_Reflections(fou_unit, 1);
        rt::close(fou_unit);
    }
    if (prf_file) {
        std::stable_sort(prf.begin(), prf.end(), [](const Prf_Entry& a, const Prf_Entry& b) { return a.s < b.s; });
        for (const Prf_Entry& e : prf)
            put(prf_unit, flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)", e.s, e.gobs, e.gcal, e.sigma,
                e.dev, e.h, e.k, e.l, e.ivk, e.text);
        rt::close(prf_unit);
    }
    if (mode == 1 && rt::is_open(bad_unit)) rt::close(bad_unit);

    // Factors in per cent; a phase without observations keeps zeros.
    auto ratio = [](double a, double b) { return b > 0.0 ? static_cast<float>(100.0 * a / b) : 0.0f; };
    const float rflip = static_cast<float>(100.0 * a2.all / std::max(1.0, sum.SumR));
    const float rflipw = static_cast<float>(100.0 * std::sqrt(w_sum.all / std::max(1.0, sum.SumRw)));
    res.RF2ph = ratio(a2.all, sum.SumF2);
    res.RF2w = res.SumF2w > 0 ? static_cast<float>(100.0 * std::sqrt(w_sum.all / res.SumF2w)) : 0.0f;
    res.RF = ratio(a1.all, sum.SumF);
    res.Npar_phase = Run_Flags.Refined_Parameter_Count;
    const int freedom = sum.Nobserv - res.Npar_phase;
    res.Chi2ph = freedom > 0 ? static_cast<float>(w_sum.all / freedom) : 0.0f;
    const double sf_fund = sum.SumF_Split[0], sf_sat = sum.SumF_Split[1];
    const float rf_fund = sf_fund > 1 ? ratio(a1.fund, sf_fund) : 0.0f;
    const float rf2_fund = sf_fund > 1 ? ratio(a2.fund, sum.SumF2_Split[0]) : 0.0f;
    const float rf2w_fund =
        sf_fund > 1 && res.SumF2w_fund > 0 ? static_cast<float>(100.0 * std::sqrt(w_sum.fund / res.SumF2w_fund)) : 0.0f;
    const float rf_sat = sf_sat > 1 ? ratio(a1.sat, sf_sat) : 0.0f;
    const float rf2_sat = sf_sat > 1 ? ratio(a2.sat, sum.SumF2_Split[1]) : 0.0f;
    const float rf2w_sat =
        sf_sat > 1 && res.SumF2w_sat > 0 ? static_cast<float>(100.0 * std::sqrt(w_sum.sat / res.SumF2w_sat)) : 0.0f;

    // A simulation rewrites its calculated-intensity file at every call.
    if (simulation) Write_Calculated_Intensity_File(k, n);
    if (mode == 2) return;
    const char* powder_fmt =
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";
    const std::string flip_fmt =
        std::string("(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/") +
        "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/" +
        "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/" +
        "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";
    const char* plain_fmt =
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)";
    auto block = [&](int unit) {
        if (std::abs(ipow) >= 2)
            put(unit, powder_fmt, k, res.RF2ph, res.RF2w, res.Chi2ph);
        else if (flipping)
            put(unit, flip_fmt.c_str(), k, rflip, rflipw, res.RF2ph, res.RF2w, res.Chi2ph);
        else
            put(unit, plain_fmt, k, res.RF2ph, res.RF2w, res.RF, res.Chi2ph);
    };
    if (mode == 0) {
        Write_Message_Value(" => Phase:", k, 0.0f, 1);
        if (std::abs(ipow) >= 2) {
            Write_Message_Value(" =>    RF2 -factor : ", 0, res.RF2ph, 2);
            Write_Message_Value(" =>    RF2w-factor : ", 0, res.RF2w, 2);
            Write_Message_Value(" =>    Chi2(Intens): ", 0, res.Chi2ph, 2);
        } else if (flipping) {
            Write_Message_Value(" =>    R(Flip)   -factor : ", 0, rflip, 2);
            Write_Message_Value(" =>    R(Flip)W  -factor : ", 0, rflipw, 2);
            Write_Message_Value(" =>    R(1-Flip) -factor : ", 0, res.RF2ph, 2);
            Write_Message_Value(" =>    R(1-Flip)W-factor : ", 0, res.RF2w, 2);
            Write_Message_Value(" =>    Chi2(I+/I-)       : ", 0, res.Chi2ph, 2);
        } else {
            Write_Message_Value(" =>    RF2 -factor : ", 0, res.RF2ph, 2);
            Write_Message_Value(" =>    RF2w-factor : ", 0, res.RF2w, 2);
            Write_Message_Value(" =>    RF  -factor : ", 0, res.RF, 2);
            Write_Message_Value(" =>    Chi2(Intens): ", 0, res.Chi2ph, 2);
            if (ph.Nvk != 0) {
                Write_Message_Value(" => RF2-satellites : ", 0, rf2_sat, 2);
                Write_Message_Value(" => RF -satellites : ", 0, rf_sat, 2);
            }
        }
        block(out_unit);
        return;
    }
    for (int unit : {out_unit, sum_unit}) {
        put(unit, "(a)", "");
        put(unit, "(a)", "     -----------------------------------------------------");
        put(unit, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", n);
        put(unit, "(a)", "     -----------------------------------------------------");
    }
    block(sum_unit);
    block(out_unit);
    if (std::abs(ipow) < 2 && !flipping && ph.Nvk != 0) {
        for (int unit : {sum_unit, out_unit}) {
            put(unit, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", rf2_fund);
            put(unit, "(a,g10.3)", " =>    RF  - fundamental reflections: ", rf_fund);
            put(unit, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", rf2w_fund);
        }
        for (int unit : {sum_unit, out_unit}) {
            put(unit, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", rf2_sat);
            put(unit, "(a,g10.3)", " =>    RF  - satellite   reflections: ", rf_sat);
            put(unit, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", rf2w_sat);
        }
    }
}

}  // namespace korvane
