/*
 * Compares the observed and calculated intensities of one phase in one pattern and turns the
 * differences into agreement factors and a Chi2 in SX_Phase_Results. The rows are walked from last
 * to first; calculated shares of overlapping reflections add up until an observation closes the
 * group, which is then summed, listed and plotted. The denominators come from Laue_Sums and the
 * corrections from CORR, so both have to be filled beforehand. Mode 0 reports during the cycles
 * and finds the largest deviation, mode 1 writes the final files with that deviation as yardstick,
 * and mode 2 stores the factors without reporting them.
 */
#include "single_crystal/laue_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "math/index_sort.h"
#include "runtime/format.h"
#include "single_crystal/laue_intensities_file.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/merge_equivalents.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int out_unit = 7;
constexpr int sum_unit = 8;
constexpr int bad_unit = 77;
constexpr int fou_unit = 9;
constexpr int prf_unit = 17;

// Output to a unit that is not open is dropped silently, so callers need not ask whether an
// optional file, such as the list of bad reflections, exists in this run.
template <class... A>
void put(int unit, const char* fmt, const A&... a) {
    if (rt::is_open(unit)) rt::write(unit, fmt, a...);
}

// Phase, pattern and slot all count from 1 here, while the arrays count from 0.
float slot_value(int k, int n, int slot) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
        .Value[static_cast<std::size_t>(slot - 1)];
}

// Sums and factors in single precision, as the intensity sums are kept.
struct Shares {
    // Each value goes into the total and into exactly one of the two parts, so the total covers
    // both kinds of reflection.
    float all = 0, fund = 0, sat = 0;
    void add(bool satellite, float v) {
        all += v;
        (satellite ? sat : fund) += v;
    }
};

std::string extra_text(int r, int p) {
    std::string text = "  ";
    if (extraSXinfo.allocated && r < extraSXinfo.n1) text += odx::ftext::trim_right(extraSXinfo(r, p));  // a row past extraSXinfo, or none allocated, would read past it
    return text;
}

// Lists the correction factors of the observations in order of wavelength. The sort fills a list
// of row indices and leaves the arrays as they are; with no observations the file has its heading
// alone. The row count is cut to the length of Laue_Lambda, so a larger N_Laue_Obs does not read
// past it.
void write_correction_file() {
    const Laue_Observation_Factors_Record& f = Laue_Observation_Factors;
    const int unit = odx::Find_Free_Unit();
    if (unit <= 0 || !rt::open_write(unit, "correction_file.inf", rt::Replace::at_close).ok()) return;
    put(unit, "(a)", "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
    const int n = std::min<int>(f.N_Laue_Obs, static_cast<int>(f.Laue_Lambda.size()));
    if (n > 0) {
        std::vector<int> order(static_cast<std::size_t>(n));
        odx::SORT_Real(std::span<const float>(f.Laue_Lambda.data(), static_cast<std::size_t>(n)), n, order);
        for (int i : order) {
            const std::size_t e = static_cast<std::size_t>(i);
            put(unit, "(3i4,5f12.5)", f.Laue_HKL[e][0], f.Laue_HKL[e][1], f.Laue_HKL[e][2], f.Laue_Lambda[e],
                f.Laue_Flux[e], f.Laue_Abs[e], f.Laue_Eff[e], f.Laue_Ext[e]);
        }
    }
    rt::close(unit);
}

// The heads of the final listing's files: the prf file, the Fourier file, the listing's
// columns and the file of the worst reflections; false when the prf file cannot be opened.
bool open_final_listing(int n, int k, const Phase_Record& ph, int fou, bool prf_file, bool simulation) {
    if (prf_file) {
        // The opening reports failure through the shared error flag, not by a return value, so the
        // flag has to be tested directly after it. On false the caller returns before any sums are
        // made.
        Open_Run_File(11, n, -k);
        if (Engine_Error_Flag) {
            Stop_Warning(Engine_Error_Text, 1);
            return false;
        }
        // The 150-character title, without its first four characters after "COMM".
        const std::string title = odx::ftext::pad(Run_Flags.Title, 150);
        put(prf_unit, "(a)", title.rfind("COMM", 0) == 0 ? title.substr(4) : title);
        put(prf_unit, "(a,a)",
            " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv",
            "        Additional information            ");
    }
    // Only kinds 1 and 2 get a phase line; the records of the other kinds start without a heading.
    if (std::abs(fou) == 1 || std::abs(fou) == 2)
        put(fou_unit, "(a,i3,1x,a)", " Phase no.: ", k, odx::ftext::pad(ph.Phase_Name, 30));
    put(out_unit, "(a,/,a,a)", " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
        "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)",
        "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
    // In a simulation the observed values are set to the calculated ones, so there are no
    // deviations to list.
    if (!simulation) {
        const std::string code(odx::ftext::trim_right(Control_File_Code));
        if (rt::open_write(bad_unit, code + "_bad_refl.hkl", rt::Replace::at_close).ok()) {
            put(bad_unit, "(a,/,a)", "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
                "  ------------------------------------------------------------");
            put(bad_unit, "(a,a)", "  => PCR-file:", code + ".pcr");
            put(bad_unit, "(a,/,a)", "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
                "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
        }
    }
    return true;
}

// The Fourier records of a spot's members (rows r to g0, or r alone): the observed
// intensity shared among them by their calculated ones.
template <class Scale>
void write_spot_fourier(int p, int fou, int r, int g0, float iobs, float G, float sigma, const Scale& scale_of) {
    // The factor c spreads the observed intensity in proportion to the calculated ones. With iobs
    // = 400 and G = 100 it is 2, and members with FF of 25 and 9 get fo of 10 and 6 from fc of 5
    // and 3. Without a positive G it is 1 and fo equals fc.
    const float c = G > 0.0f ? std::sqrt(iobs / G) : 1.0f;
    const float e = sigma / (2.0f * iobs);
    // g0 is the highest row of the group and r the row with the observation; g0 = 0 means that r
    // stands alone. Going downwards keeps the order in which the main loop met the rows.
    for (int j = g0 != 0 ? g0 : r; j >= r; --j) {
        const int tj = j - 1;
        // An excluded member added nothing to G, so it gets no share of the observed intensity.
        if (ICOD(tj, p) == 0) continue;
        const Unpacked_Reflection_Code uj = Unpack_Reflection_Code(IREFS(tj, p));
        const float fc = std::sqrt(std::max(0.0f, FF(tj, p)));
        const float fo = c * fc;
        const float phi = 57.29578f * (FHASEN.allocated ? FHASEN(tj, p) : 0.0f);  // FHASEN never allocated would be read through no storage
        const float sc = scale_of(ICOD(tj, p)) * CORR(tj, p);
        // A zero sc skips the division, and the floor of 0.001 fo then gives the value.
        const float sf = std::max(0.001f * fo, sc != 0.0f ? c * e / sc : 0.0f);
        const float A = ASFA(tj, p), B = BSFA(tj, p), xj = REFS(tj, 3, p);
        switch (std::abs(fou)) {
            case 1:
                put(fou_unit, "(3i5,4f10.4)", uj.h, uj.k, uj.l, fc, phi, fo, sf);
                break;
            case 2:
                put(fou_unit, "(3i4,2f8.2)", uj.h, uj.k, uj.l, fo, sf);
                break;
            case 3:
                put(fou_unit, "(3i4,3f10.4,f8.5)", uj.h, uj.k, uj.l, A, B, fo, xj);
                break;
            case 4:
                put(fou_unit, "(3i4,3f12.4)", uj.h, uj.k, uj.l, fo, fc, phi);
                break;
            case 5:
                put(fou_unit, "(3i4,5f14.6)", uj.h, uj.k, uj.l, fc, phi, fo, sf, xj);
                break;
            default:
                break;
        }
    }
}

// The factors of the fundamental and the satellite reflections.
struct Split_Factors {
    // The zeros stand for a part that has no reflections or too small a sum, since the caller
    // fills a part only when its sum is above 1.
    float rf_fund = 0.0f, rf2_fund = 0.0f, rf2w_fund = 0.0f, rf_sat = 0.0f, rf2_sat = 0.0f, rf2w_sat = 0.0f;
};

// The factors of phase k in pattern n: in the messages and the listing during the cycles
// (mode 0), in the listing and the summary at the end.
void write_laue_factors(int n, int k, int mode, int nvk, bool long_form, const SX_Phase_Result& res, const Split_Factors& f) {
    const char* long_fmt =
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : "
        "',g10.3/' =>    Chi2(Intens): ',g10.3)";
    const char* short_fmt =
        "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): "
        "',g10.3)";
    auto block = [&](int unit) {
        if (long_form)
            put(unit, long_fmt, k, res.RF2ph, res.RF2w, res.RF, res.Chi2ph);
        else
            put(unit, short_fmt, k, res.RF2ph, res.RF2w, res.Chi2ph);
    };
    if (mode == 0) {
        Write_Message_Value(" => Phase:", k, 0.0f, 1);
        Write_Message_Value(" =>    RF2 -factor : ", 0, res.RF2ph, 2);
        Write_Message_Value(" =>    RF2w-factor : ", 0, res.RF2w, 2);
        if (long_form) {
            Write_Message_Value(" =>    RF  -factor : ", 0, res.RF, 2);
        }
        Write_Message_Value(" =>    Chi2(Intens): ", 0, res.Chi2ph, 2);
        if (long_form && nvk != 0) {
            Write_Message_Value(" => RF2-satellites : ", 0, f.rf2_sat, 2);
            Write_Message_Value(" => RF -satellites : ", 0, f.rf_sat, 2);
        }
        block(out_unit);
        return;
    }
    for (int unit : {out_unit, sum_unit}) {
        put(unit, "(/,a)", "     -----------------------------------------------------");
        put(unit, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", n);
        put(unit, "(a)", "     -----------------------------------------------------");
    }
    block(sum_unit);
    block(out_unit);
    if (long_form && nvk != 0) {
        for (int unit : {sum_unit, out_unit}) {
            put(unit, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", f.rf2_fund);
            put(unit, "(a,g10.3)", " =>    RF  - fundamental reflections: ", f.rf_fund);
            put(unit, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", f.rf2w_fund);
        }
        for (int unit : {sum_unit, out_unit}) {
            put(unit, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", f.rf2_sat);
            put(unit, "(a,g10.3)", " =>    RF  - satellite   reflections: ", f.rf_sat);
            put(unit, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", f.rf2w_sat);
        }
    }
}

// DomFrac of phase k in pattern n with nd twin domains (none when nd is 0).
const std::array<float, 25>& fill_domain_fractions(int k, int n, int nd) {
    if (nd <= 0) return DomFrac;
    // Clears fractions left by a phase with more domains; entry 0 stays 0.
    DomFrac.fill(0.0f);
    float s = 0.0f;
    for (int i = 1; i < nd; ++i) {
        DomFrac[static_cast<std::size_t>(i)] = slot_value(k, n, ScaleSlot[static_cast<std::size_t>(i + 1)]);
        s += DomFrac[static_cast<std::size_t>(i)];
    }
    DomFrac[static_cast<std::size_t>(nd)] = 1.0f - s;
    return DomFrac;
}

}  // namespace

void SX_Laue_Agreement_Factors(int pattern, int phase, int mode, int cycle) {
    const int n = pattern, k = phase, p = n - 1;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(k - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const Laue_Intensity_Sums& sum = Laue_Sums[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
    SX_Phase_Result& res = SX_Phase_Results[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
    const int ipow = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)].Ipow;
    // The data type of the phase's intensities (a simulation run has the phase's own).
    const int itypd =
        Run_Flags.Cry == 4
            ? pp.itypd
            : Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)].Itype;
    const bool simulation = Run_Flags.Cry == 4;
    const bool long_form = std::abs(ipow) <= 1;
    const SX_Rows rows = SX_Phase_Rows(n, k);

    // 1. Twin-domain fractions: the last domain takes the remainder.
    const int nd = std::min(ph.N_Domains, 24);
    const std::array<float, 25>& dom = fill_domain_fractions(k, n, nd);
    // With twin domains the scale is the common slot 1 times the fraction of the domain; without
    // them each code has a scale slot of its own. The sign of the code is dropped, so -2 and 2
    // share a scale.
    auto scale_of = [&](int cod) {
        cod = std::clamp(std::abs(cod), 0, 24);  // a code past 24 would read past the scale slots
        if (nd > 0) return slot_value(k, n, ScaleSlot[1]) * dom[static_cast<std::size_t>(cod)];
        return slot_value(k, n, ScaleSlot[static_cast<std::size_t>(cod)]);
    };

    // 2. Headers of the final listing.
    struct Prf_Reflection_Entry {
        float s, gobs, gcal, sigma, dev;
        int h, k, l, ivk;
        std::string text;
    };
    std::vector<Prf_Reflection_Entry> prf;
    const bool prf_file = mode == 1 && pat.Prf != 0;
    const int fou = pat.Fou;
    if (mode == 1) {
        if (!open_final_listing(n, k, ph, fou, prf_file, simulation)) return;
        if (prf_file) prf.reserve(static_cast<std::size_t>(std::max(0, rows.last - rows.first + 1)));
    }

    // 3. Sums.
    res.SumF2w = res.SumF2w_fund = res.SumF2w_sat = 0;
    // Only mode 0 restarts and updates the maximum. Mode 1 takes over the value of the last mode 0
    // pass, which therefore has to come before the final listing.
    if (mode == 0) Laue_Max_Deviation = 0.0f;
    float M = Laue_Max_Deviation;
    // Saved now because res.Chi2ph is overwritten near the end, while the weights in the loop may
    // need the value of the previous pass.
    const float previous_chi2 = res.Chi2ph;
    Shares dF, dF2, wdF2, sumf2w;

    // 4-13. Rows in file order; partners (negative Iobs) join the next observation.
    float G = 0.0f;
    int g0 = 0;
    // The observations as points of the live plot: Iobs, Ical against sin(theta)/lambda.
    const bool plot_points = pat.Ls2 == 4 && pat.Ipr >= 0 && Y.allocated && YC.allocated && TXV.allocated;
    int points = 0;
    for (int r = rows.last; r >= rows.first && r >= 1; --r) {
        const int t = r - 1;
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(t, p));
        const int ivk = IHKL(t, p), cod = ICOD(t, p);
        const float s = scale_of(cod);
        const float corr = CORR(t, p), x = REFS(t, 3, p), lambda = REFS(t, 4, p);
        float ical = 0.0f, imag = 0.0f;
        std::string flag = " Excl";
        if (cod != 0) {
            ical = s * corr * FF(t, p);
            // The last MaxREFLX places of the BK column hold one value per reflection, so row r is
            // found by counting from the start of that tail. It is listed as the magnetic part of
            // Ical.
            const int b = MaxPOINT - MaxREFLX + r;
            if (BK.allocated && b >= 1 && b <= BK.n1 && p < BK.columns()) imag = s * corr * BK(b - 1, p);  // a row or pattern past BK would read past it
            // Has to come before FOBS is read below, so that a simulated row is treated as an
            // observation equal to its own calculated value.
            if (simulation) FOBS(t, p) = ical;
            flag = "     ";
        }
        Excl_Flag = flag;
        G += ical;
        const float iobs = FOBS(t, p);
        if (iobs < 0.0f) {
            if (g0 == 0) g0 = r;
            if (mode == 1)
                put(out_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)", u.h, u.k, u.l, ivk, cod, ical,
                    imag, corr, flag, x, lambda, extra_text(t, p));
            // Leaves G and g0 standing, so that the group stays open for the next row.
            continue;
        }
        const float sigma = SIGM(t, p);
        // These values make an excluded observation give a deviation of 0, so it can neither raise
        // the maximum nor enter the list of bad reflections.
        float D = 0.0f, var = 1.0e20f, q = 1.0f;
        flag = " Excl";
        const bool satellite = ivk != 0;
        // Observations below RMub sigmas are left out: with RMub = 3 and sigma = 10, an Iobs of 25
        // is excluded and one of 30 counts. The code tested is that of the observation's own row,
        // not those of its partners.
        if (iobs >= pp.RMub * sigma && cod != 0) {
            D = iobs - G;
            if (plot_points && points < Y.n1 && p < Y.columns()) {
                Y(points, p) = iobs;
                YC(points, p) = G;
                TXV(points, p) = x;
                ++points;
            }
            dF.add(satellite, std::fabs(std::sqrt(iobs) - std::sqrt(std::fabs(G))));
            dF2.add(satellite, std::fabs(D));
            // The earlier Chi2 enters the weight only if RMuc is above 0.9 and that Chi2 above
            // 0.1; otherwise 1 is passed, as on a first pass with Chi2 still at zero.
            const SX_Observation_Weight wt =
                SX_Weight_Of(pat.Iwg, p, static_cast<float>(sum.MeanVar), iobs, G, sigma, x,
                             pp.RMuc > 0.9f && previous_chi2 > 0.1f ? previous_chi2 : 1.0f);
            var = wt.var;
            q = wt.q;
            wdF2.add(satellite, q * D * D / var);
            const float sw = q * iobs * iobs / var;
            sumf2w.add(satellite, sw);
            flag = "     ";
        }
        Excl_Flag = flag;
        // The square of W is the term just added to wdF2. With D = 20, var = 100 and q = 1, W is 2
        // and the term 4.
        const float Weighted_Deviation = D * std::sqrt(q / var), W = Weighted_Deviation;
        if (mode == 0 && std::fabs(W) > M) {
            M = std::fabs(W);
            Laue_Max_Deviation = M;
        }
        if (mode == 1) {
            // For Ipow 1 each row of a group is listed with its own calculated intensity, and a
            // second line gives the observed value, the group's sum and the deviation. The list of
            // bad reflections is written only in the other form.
            if (ipow == 1) {
                put(out_unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", u.h, u.k, u.l, ivk, cod, ical,
                    imag, corr, flag, x, lambda);
                put(out_unit, "(22x,2f13.4,14x,f14.4)", iobs, G, W);
            } else {
                put(out_unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)", u.h, u.k, u.l, ivk, cod, iobs, ical,
                    imag, W, corr, flag, x, lambda);
                // With a largest deviation of 5 from the cycles, rows beyond 3 in either direction
                // are listed.
                if (std::fabs(W) > 0.60f * M)
                    put(bad_unit, "(4i4,i6,2f13.4,f14.4)", u.h, u.k, u.l, ivk, cod, iobs, ical, W);
            }
            // The blank flag marks an observation that entered the sums, so excluded ones stay out
            // of the prf file.
            if (prf_file && flag == "     ") {
                std::string text = extra_text(t, p);
                if (text.size() > 60) text.resize(60);
                prf.push_back({x, iobs, G, sigma, W, u.h, u.k, u.l, ivk, text});
            }
            if (fou != 0 && Run_Flags.Cry != 0 && itypd != 2)
                write_spot_fourier(p, fou, r, g0, iobs, G, sigma, scale_of);
        }
        // Every observation closes its group, an excluded one too; otherwise its partners would be
        // counted again in the next group.
        G = 0.0f;
        g0 = 0;
    }

    // The point count has to be stored before the update, as it tells how many entries of Y, YC
    // and TXV were filled in this pass.
    if (plot_points && n == Run_Flags.Graph_Pattern()) {
        Cycle_Patterns[static_cast<std::size_t>(p)].NPTS = points;
        Update_Pattern_Graph(cycle);
    }

    // 14-16. Files of the final listing.
    if (prf_file) {
        std::vector<float> xs(prf.size());
        std::vector<int> order(prf.size());
        for (std::size_t i = 0; i < prf.size(); ++i) xs[i] = prf[i].s;
        // The rows came in list order, while the file is written by sin(theta)/lambda; only the
        // indices are sorted.
        odx::SORT_Real(xs, static_cast<int>(xs.size()), order);
        for (const int i : order) {
            const Prf_Reflection_Entry& e = prf[static_cast<std::size_t>(i)];
            put(prf_unit, "(f12.5,4f12.2,3i4,i5,a)", e.s, e.gobs, e.gcal, e.sigma, e.dev, e.h, e.k, e.l,
                e.ivk, e.text);
        }
    }
    if (mode == 1) {
        // The phases share the Fourier unit, so merging waits for the last one. The flush brings
        // buffered records into the file before the merge works on it.
        if (fou == 5 && Run_Flags.Cry != 0 && k == Run_Flags.Nph && rt::is_open(fou_unit)) {
            rt::flush(fou_unit);
            Merge_Equivalent_Reflections(fou_unit, 1);
            rt::close(fou_unit);
        }
        if (rt::is_open(bad_unit)) rt::close(bad_unit);
        if (prf_file && rt::is_open(prf_unit)) rt::close(prf_unit);
        if ((std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) && ph.MAG_MERGE) {
            float rf = 0.0f;
            Merge_Magnetic_Intensities(n, k, rf);
        }
    }

    // 17-18. Factors in per cent; a phase without observations keeps zeros.
    res.SumF2w = sumf2w.all;
    res.SumF2w_fund = sumf2w.fund;
    res.SumF2w_sat = sumf2w.sat;
    // A denominator of zero or less gives 0 in place of a division. The weighted form takes the
    // root: sums of 4 and 400 give 10 per cent.
    auto percent = [](float a, float b) { return b > 0.0f ? 100.0f * a / b : 0.0f; };
    auto weighted = [](float a, float b) { return b > 0.0f ? 100.0f * std::sqrt(a / b) : 0.0f; };
    res.RF2ph = percent(dF2.all, sum.SumF2);
    res.RF = percent(dF.all, sum.SumF);
    res.RF2w = weighted(wdF2.all, sumf2w.all);
    res.Npar_phase = Phase_Atom_Parameter_Count(k);
    // With 120 observations and 20 parameters the sum is divided by 100. When no freedom is left
    // Chi2 becomes 0, which also makes the next pass use 1 in its weights.
    const int freedom = sum.Nobserv - res.Npar_phase;
    res.Chi2ph = freedom > 0 ? wdF2.all / static_cast<float>(freedom) : 0.0f;
    Split_Factors f;
    if (ph.Nvk != 0) {
        // The split factors are formed only when the sum of the part is above 1, and the
        // numerators and denominators of one part belong together.
        if (sum.SumF_Split[0] > 1.0f) {
            f.rf_fund = percent(dF.fund, sum.SumF_Split[0]);
            f.rf2_fund = percent(dF2.fund, sum.SumF2_Split[0]);
            f.rf2w_fund = weighted(wdF2.fund, sumf2w.fund);
        }
        if (sum.SumF_Split[1] > 1.0f) {
            f.rf_sat = percent(dF.sat, sum.SumF_Split[1]);
            f.rf2_sat = percent(dF2.sat, sum.SumF2_Split[1]);
            f.rf2w_sat = weighted(wdF2.sat, sumf2w.sat);
        }
    }
    // Placed after all results are stored, so mode 2 refreshes them without any output of factors.
    if (mode == 2) return;

    // 19. The factors.
    write_laue_factors(n, k, mode, ph.Nvk, long_form, res, f);
    if (mode == 0) return;

    // 20. Wavelength-dependent factors of the observations of the last calculation.
    write_correction_file();
}

}  // namespace korvane
