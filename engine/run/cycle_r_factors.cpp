// The agreement of the cycle: residual sums, agreement statistics, reliability factors
// and the Bragg R factors of every phase.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "profiles/contributing_reflections.h"
#include "profiles/profile_slots.h"
#include "profiles/tof_profiles.h"
#include "report/bragg_r_factors.h"
#include "report/end_of_run.h"
#include "report/reliability_factors.h"
#include "run/cycle_calculations_internal.h"
#include "run/cycle_work.h"
#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/sequential_series.h"

namespace korvane {

namespace cycle_detail {

float residual_sum(int n, int cycle, int iconv) {
    const int npts = nth(Cycle_Patterns, n).NPTS;
    const Pattern_Work& w = work_of(n);
    const Observed_Pattern& obs = nth(Observed_Patterns, n);
    const Pattern_Record& p = pattern_of(n);
    Point_Grid grid;
    grid.Constant_Step = obs.Constant_Step == 1;
    grid.Thmin = p.Thmin;
    grid.Step = p.Step;
    grid.TXV = column(TXV, n, npts);
    const std::vector<char> excluded = Excluded_Point_Flags(grid, npts, w.excluded);
    std::vector<int> kr(static_cast<std::size_t>(npts));
    for (int i = 0; i < npts; ++i) elem(kr, i) = KR(i, n - 1);
    const std::vector<char> bragg = Bragg_Point_Flags(kr, MaxREFLX);
    Reliability_Points pts;
    pts.Y = column(Y, n, npts);
    pts.VAR = column(VAR, n, npts);
    pts.YC = column(YC, n, npts);
    std::vector<float> background;
    pts.BK = point_backgrounds(n, npts, background);
    pts.Bragg = bragg;
    pts.Excluded = excluded;
    if (Pattern_Reliabilities.size() < static_cast<std::size_t>(npatt()))
        Pattern_Reliabilities.resize(static_cast<std::size_t>(npatt()));
    Pattern_Reliability& rel = nth(Pattern_Reliabilities, n);
    Serial_Correlation_Factor(pts, cycle, iconv, Run_Flags.NCY, rel, out_unit, sum_unit);
    (void)cycle;
    int na = 0, nb = 0;
    for (int i = 0; i < npts; ++i) {
        if (elem(excluded, i)) continue;
        ++na;
        if (elem(bragg, i)) ++nb;
    }
    nth(Point_Counts, n) = {na, nb};
    return static_cast<float>(rel.Set[1].Sums.Residual);
}

void agreement_stats(int n) {
    if (Pattern_Reliabilities.size() < static_cast<std::size_t>(n)) return;
    const Point_Count& c = nth(Point_Counts, n);
    Pattern_Agreement_Stats(nth(Pattern_Reliabilities, n), c.all, c.bragg,
                            NREFPAR / std::max(1, Run_Flags.NPATT));
    // The chi-square that the sequential result lines and the live graph report.
    nth(Pattern_Chi2, n) =
        static_cast<float>(nth(Pattern_Reliabilities, n).Set[0].Chi2);
}

void reliability_factors(int n, bool list, bool last, int cycle, std::string_view tag) {
    if (Pattern_Reliabilities.size() < static_cast<std::size_t>(n)) return;
    Reliability_Listing_Context ctx;
    ctx.Pattern = n;
    ctx.Cycle = cycle;
    ctx.NCY = Run_Flags.NCY;
    ctx.Condition = Condition;
    ctx.Refinement_Kind = std::string(tag);
    Reliability_Listing_Units units;
    units.Out = list ? out_unit : -1;
    units.Sum = last ? sum_unit : -1;
    units.Rpa = last && Run_Flags.Rpa > 0 && rt::is_open(2) ? 2 : -1;
    Write_Reliability_Factors(nth(Pattern_Reliabilities, n), ctx, units);
}

}  // namespace cycle_detail

// Bragg R factors of every phase of every pattern, with the extracted intensities of
// the profile-matching phases kept for the next cycle.
std::vector<std::vector<Bragg_Phase_Result>> cycle_detail::Cycle_Bragg_R_Factors(bool list, bool kept, int cycle) {
    std::vector<std::vector<Bragg_Phase_Result>> results(static_cast<std::size_t>(npatt()));
    for (int n = 1; n <= npatt(); ++n) {
        const Pattern_Record& p = pattern_of(n);
        if (p.Flag == 0) continue;
        if (p.Int != 0 || p.Integrated_Intensities) {
            // The pattern's line, then the agreement factors of its phases of integrated
            // intensities in phase order. A phase of such a pattern that is not one of them
            // has no profile to share out: its factors would be those of no reflection (0),
            // a perfect agreement that nothing measured, and it is left out.
            std::vector<Bragg_Phase> phases(static_cast<std::size_t>(nphase()));
            std::vector<int> contribution(static_cast<std::size_t>(nphase())), irf(static_cast<std::size_t>(nphase()));
            for (int k = 1; k <= nphase(); ++k) {
                nth(irf, k) = phase_pattern_of(k, n).Irf;
                nth(contribution, k) = contributes(k, n) && std::abs(nth(irf, k)) == 4 ? 1 : 0;
            }
            const auto sx = [cycle](int pattern, int phase) {
                if (End_Of_Run_Writers.sx_agreement) End_Of_Run_Writers.sx_agreement(pattern, phase, 0, cycle);
            };
            std::vector<float> r_bragg(static_cast<std::size_t>(nphase()));
            Bragg_R_Factors(Bragg_Pattern{}, n, Bragg_Pattern_Phases{phases, contribution, irf, Run_Flags.Cry}, {}, list,
                            out_unit, r_bragg, sx);
            continue;
        }
        Pattern_Work& w = work_of(n);
        const int npts = nth(Cycle_Patterns, n).NPTS;
        const Observed_Pattern& obs = nth(Observed_Patterns, n);
        std::vector<int> kr(static_cast<std::size_t>(npts));
        for (int i = 0; i < npts; ++i) elem(kr, i) = KR(i, n - 1);
        Bragg_Pattern bp;
        bp.Grid.Constant_Step = obs.Constant_Step == 1;
        bp.Grid.Thmin = p.Thmin;
        bp.Grid.Step = p.Step;
        bp.Grid.TXV = column(TXV, n, npts);
        bp.Y = column(Y, n, npts);
        bp.YC = column(YC, n, npts);
        std::vector<float> background;
        bp.BK = point_backgrounds(n, npts, background);
        bp.KR = kr;
        bp.MaxREFLX = MaxREFLX;
        bp.Yobs_Max = obs.Ymax;
        bp.Uni = p.Uni;
        bp.Threads = Engine_Threads();
        bp.Kept = bragg_keeps_profiles(n) ? &w.bragg_kept : nullptr;
        bp.Take_Kept = kept;
        bp.Wdt = p.Wdt;
        bp.AsyLim = p.AsyLim;
        bp.Cos_2Theta = w.pat.Cos2Theta_Shift;
        bp.Excluded = w.excluded;
        // Dum 3 in a powder refinement: a peak within a half-window of a region is left out.
        bp.Excluded_Widening = (Run_Flags.Dum == 3 && Run_Flags.Cry == 0) ? 1.0f : 0.0f;
        bp.Zero = w.pat.Zero;
        bp.SyCos = w.pat.SyCos;
        bp.SySin = w.pat.SySin;
        if (w.tof) {
            // Positions of time of flight without the zero and the d^2 term.
            bp.SyCos = bp.SySin = 0.0f;
            bp.Tof_Quadratic = p.Global_Parameters[Global_SySin - 1];
            const Resolution_Record& res = Resolution_Records[static_cast<std::size_t>(n - 1)];
            bp.Tof_Zero = res.Zero_i;
            bp.Tof_Extra = res.Beta1_i;  // kappa of the moderator profile
        }
        if (w.ed) bp.Tof_Quadratic = p.Global_Parameters[Global_SySin - 1];  // StE2/d^2
        std::vector<Bragg_Phase> phases(static_cast<std::size_t>(nphase()));
        std::vector<int> contribution(static_cast<std::size_t>(nphase())), irf(static_cast<std::size_t>(nphase()));
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Pattern_Record& pp = phase_pattern_of(k, n);
            const auto& v = slots_of(k, n).Value;
            nth(phases, k) = {pp.Npr, phase_of(k).Jbt, std::span<const float>(v.data(), v.size())};
            nth(contribution, k) = contributes(k, n) ? 1 : 0;
            nth(irf, k) = pp.Irf;
        }
        std::vector<Bragg_Reflection> refl(static_cast<std::size_t>(w.nref));
        for (int r = 0; r < w.nref; ++r) {
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, n - 1));
            Bragg_Reflection& b = elem(refl, r);
            b.Phase = c.phase;
            b.h = c.h;
            b.k = c.k;
            b.l = c.l;
            b.Wavelength = c.vector >= 1 ? c.vector : 1;
            b.IHKL = IHKL(r, n - 1);
            b.H = REFS(r, 0, n - 1);
            b.Position = REFS(r, 1, n - 1);
            b.Intensity_Factor = REFS(r, 2, n - 1);
            if (w.tof) {
                const Tof_Reflection& t = elem(w.tof_refl, r);
                b.Position = t.T0;
                b.d = t.D;
                b.Alpha = t.Alpha;
                b.Beta = t.Beta;
            } else if (w.ed) {
                b.d = elem(w.ed_refl, r).D;
            } else {
                b.d = elem(w.prof, r).D_Spacing;
            }
            b.FF = FF(r, n - 1);
            b.CORR = CORR(r, n - 1);
            b.HALFL = HALFL(r, n - 1);
            b.GAM = GAM(r, n - 1);
            b.SL_I = SL_I(r, n - 1);
            b.DL_I = DL_I(r, n - 1);
        }
        std::vector<float> r_bragg(static_cast<std::size_t>(nphase()));
        Bragg_Pattern_Phases bpp{phases, contribution, irf, Run_Flags.Cry};
        std::vector<Bragg_Phase_Result>& res = nth(results, n);
        res.assign(static_cast<std::size_t>(nphase()), {});
        Bragg_R_Factors(bp, n, bpp, refl, list, out_unit, r_bragg, nullptr, res);
        for (int r = 0; r < w.nref; ++r) {
            const Bragg_Reflection& b = elem(refl, r);
            if (std::abs(phase_of(b.Phase).Jbt) != 2) continue;
            // An intensity extracted at the floor of the apportioning (no net counts under
            // the peak in this cycle) is kept above the level at which the next cycles could
            // no longer raise it.
            const float scale = slots_of(b.Phase, n).Value[slot::Scale - 1];
            const float unit = std::fabs(b.CORR * scale * b.Intensity_Factor);
            FF(r, n - 1) = unit > 0.0f ? std::max(b.FF, 1.0e-4f / unit) : b.FF;
        }
    }
    return results;
}

namespace cycle_detail {

namespace {

// The Bragg R factors of the last cycle's listing.
std::vector<std::vector<Bragg_Phase_Result>> cycle_bragg_results;

}  // namespace

void bragg_r_factors(bool list, int cycle) { cycle_bragg_results = cycle_detail::Cycle_Bragg_R_Factors(list, true, cycle); }

std::string non_finite_agreement() {
    const std::string of_pattern = " of pattern ";
    for (int n = 1; n <= npatt() && static_cast<std::size_t>(n) <= Pattern_Reliabilities.size(); ++n) {
        // The sums of the factors: a pattern without points or degrees of freedom gives
        // factors that are no numbers by its counts alone.
        const Reliability_Sums& a = nth(Pattern_Reliabilities, n).Set[0].Sums;
        const std::pair<const char*, double> sums[] = {{"Rp", a.SumYdif}, {"Rwp", a.Residual}};
        for (const auto& [name, value] : sums)
            if (!std::isfinite(value)) return name + of_pattern + std::to_string(n);  // a NaN or infinite factor would be printed as a result
    }
    // Taken once: a later run of the process starts without them.
    const auto bragg = std::exchange(cycle_bragg_results, {});
    for (std::size_t n = 0; n < bragg.size(); ++n)
        for (std::size_t k = 0; k < bragg[n].size(); ++k) {
            const Bragg_Phase_Result& r = bragg[n][k];
            const std::string where = " of phase " + std::to_string(k + 1) + of_pattern + std::to_string(n + 1);
            if (!std::isfinite(r.R_Bragg)) return "Bragg R-factor" + where;  // a NaN or infinite Bragg R would be printed as a result
            if (!std::isfinite(r.R_F)) return "RF-factor" + where;  // a NaN or infinite RF would be printed as a result
        }
    return {};
}

}  // namespace cycle_detail

}  // namespace korvane
