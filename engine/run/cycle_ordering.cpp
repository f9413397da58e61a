// The ordering of the reflections by position before the points: the ordering pass, its
// keys for reusing an ordering and the reflections it made for the pass that follows.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/observed_data.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "math/parallel_tasks.h"
#include "math/profiles/axial_divergence.h"
#include "profiles/contributing_reflections.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "run/cycle_calculations.h"
#include "run/cycle_calculations_internal.h"
#include "run/cycle_work.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane {

namespace cycle_detail {

namespace {

// True when compute_reflection reads nothing for a reflection of phase k in pattern n
// beyond the reflection's own entries and the values of ordered_values_key: its
// intensity as stored (no atoms, profile matching) or the structure factor of plain
// atoms (no scattering objects, magnetic, rigid-body or mode models).
bool ordered_phase(int k, int n) {
    if (k < 1 || k > nphase()) return false;
    const Phase_Record& ph = phase_of(k);
    if (ph.Jbt != 0 && std::abs(ph.Jbt) != 2) return false;
    if (ph.Jbt != 0 || ph.Nat <= 0) return true;
    int first = 0;
    for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
    return point_atoms_only(n, ph, first);
}

// The bits of the values that every reflection of pattern n is made from and that a
// cycle can change: the cycle, the pattern's wavelengths, globals and routine pair,
// every phase's slots and cell, every atom's parameters.
std::vector<std::uint32_t> ordered_values_key(int n) {
    const Pattern_Work& w = work_of(n);
    const Pattern_Record& p = pattern_of(n);
    std::vector<std::uint32_t> key;
    key.reserve(static_cast<std::size_t>(Max_Global_Parameters + nphase() * (N_Phase_Slots + 32)) +
                static_cast<std::size_t>(N_Atom_Columns) * 64);
    auto put = [&](float v) { key.push_back(std::bit_cast<std::uint32_t>(v)); };
    auto put_int = [&](int v) { key.push_back(static_cast<std::uint32_t>(v)); };
    auto put_all = [&](const auto& a) {
        static_assert(sizeof(a[0]) == sizeof(std::uint32_t));
        const std::size_t at = key.size();
        key.resize(at + a.size());
        std::memcpy(key.data() + at, a.data(), a.size() * sizeof(std::uint32_t));
    };
    for (int v : {ICYCLE, w.nref, static_cast<int>(w.pair), p.Uni, p.Ratio_Sign,
                  nth(Cos2Theta_Shift, n) ? 1 : 0})
        put_int(v);
    for (float v : {p.Lambda1, p.Lambda2, p.Ratio, p.AsyLim, p.Wdt}) put(v);
    put_all(p.Global_Parameters);
    int atoms = 0;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = phase_of(k);
        const Phase_Pattern_Record& pp = nth(ph.Pattern, n);
        for (int v : {contributes(k, n) ? 1 : 0, pp.Npr, pp.Irf, ph.Jbt, ph.Nat, ph.Layer_Axis}) put_int(v);
        put_all(slots_of(k, n).Value);
        for (int c = 0; c < 3; ++c)
            for (float v : {ph.Cell.lengths[c], ph.Cell.angles[c], ph.Cell.rlengths[c]}) put(v);
        atoms += std::max(ph.Nat, 0);
    }
    for (int a = 0; a < std::min(atoms, NATS); ++a)  // atoms past NATS would read past the atom tables
        put_all(elem(Atom_Records, a).Atom_Parameter_Table);
    return key;
}

// The bits of what compute_reflection reads of reflection r (0-based, of phase k) of
// pattern n in its own entries, and of what it writes there.
std::array<std::uint32_t, 14> ordered_inputs(int r, int n, int k) {
    const int p = n - 1;
    const Phase_Record& ph = phase_of(k);
    const int irf = elem(ph.Pattern, p).Irf;
    const bool made = ph.Jbt == 0 && ph.Nat > 0;      // |F|^2 made, not read
    const bool stored = made && (irf == 3 || irf == -4);  // the kernel reads A and B
    auto f = [&](const Dyn_Array<float>& a) { return a.allocated ? std::bit_cast<std::uint32_t>(a(r, p)) : 0u; };  // an array never allocated would be read through no storage
    auto i = [&](const auto& a) { return a.allocated ? static_cast<std::uint32_t>(a(r, p)) : 0u; };  // an array never allocated would be read through no storage
    return {i(IREFS), made ? 0u : f(FF), f(CORR), i(MLT), f(GGI), f(CCI), f(SL_I), f(DL_I), i(ICOD), i(SPEC_REF),
            i(IHKL), stored ? f(ASFA) : 0u, stored ? f(BSFA) : 0u, cycle_detail::Phase_Has_Shift(k) ? f(FHASEN) : 0u};
}
std::array<std::uint32_t, 13> ordered_outputs(int r, int n) {
    const int p = n - 1;
    auto f = [&](const Dyn_Array<float>& a) { return a.allocated ? std::bit_cast<std::uint32_t>(a(r, p)) : 0u; };  // an array never allocated would be read through no storage
    auto refs = [&](int c) { return REFS.allocated ? std::bit_cast<std::uint32_t>(REFS(r, c, p)) : 0u; };  // REFS never allocated would be read through no storage
    return {f(FF), f(CORR), refs(0), refs(1), refs(2), refs(3), f(HALFG), f(HALFL), f(GAM), f(ASFA), f(BSFA),
            f(FHASEN), 1u};
}

// Reflection r (0-based) of pattern n in the ordering pass (first: the first of the
// pass), kept for the reflection pass when its phase allows; bg and bl take its flags
// of the widths replaced.
void ordering_reflection(int r, int n, bool first, int& bg, int& bl) {
    Pattern_Work& w = work_of(n);
    if (first) {
        w.ordered_pass = w.ordered_pass + 1 == 0 ? 1 : w.ordered_pass + 1;
        w.ordered_ok = false;
        w.ordered_fresh = true;
        w.ordered_key.clear();
        if (Reuse_Ordered_Reflections) w.ordered_key = ordered_values_key(n);
        w.ordered.resize(static_cast<std::size_t>(w.nref));
        refresh_profile_key(n);
    }
    const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
    Ordered_Reflection* e = !w.ordered_key.empty() && r < static_cast<int>(w.ordered.size()) && ordered_phase(k, n)
                                ? &elem(w.ordered, r)
                                : nullptr;
    if (e) {
        e->pass = 0;
        e->in = ordered_inputs(r, n, k);
    }
    bg = bl = 0;
    compute_reflection(r, n, 0, std::span<float>(), bg, bl);
    if (!e) return;
    e->out = ordered_outputs(r, n);
    e->prof = elem(w.prof, r);
    e->bg = bg;
    e->bl = bl;
    e->pass = w.ordered_pass;
}

}  // namespace

// The reflections of the ordering pass serve the reflection pass of pattern n that
// follows it (start: from its first reflection) when it takes no derivatives and the
// values are bitwise the same.
void check_ordered(int n, bool start) {
    Pattern_Work& w = work_of(n);
    if (start) {
        w.ordered_ok = w.ordered_fresh && Reuse_Ordered_Reflections && npar() == 0 && !w.ordered_key.empty() &&
                       ordered_values_key(n) == w.ordered_key;
        w.ordered_fresh = false;
    } else if (w.ordered_ok) {
        w.ordered_ok = npar() == 0 && ordered_values_key(n) == w.ordered_key;
    }
}

// Reflection r (0-based) of pattern n without derivatives taken from the ordering pass:
// its entries hold what compute_reflection would write there again (its inputs and
// outputs are bitwise those of the ordering pass), its profile and width records come
// from the pass.
bool take_ordered(int r, int n, int np, int& neg_g, int& neg_l) {
    Pattern_Work& w = work_of(n);
    if (!w.ordered_ok || np != 0 || r >= static_cast<int>(w.ordered.size())) return false;
    const Ordered_Reflection& e = elem(w.ordered, r);
    if (e.pass != w.ordered_pass) return false;
    const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
    if (!ordered_phase(k, n) || ordered_inputs(r, n, k) != e.in || ordered_outputs(r, n) != e.out) return false;
    Reflection_Profile& out = elem(w.prof, r);
    const odx::Axial_Cache_Type* axial = out.Axial;
    const Peak_Memo* memo = out.Memo;
    out = e.prof;
    out.Axial = axial;
    out.Memo = memo;
    negative_width_records(w, out.Two_Theta, k, e.bg, e.bl, neg_g, neg_l);
    ++w.ordered_taken;
    return true;
}

namespace {

// Inputs of the ordering's listings and checks
std::vector<Listed_Reflection> listed_reflections(int n, int nref) {
    std::vector<Listed_Reflection> rows(static_cast<std::size_t>(std::max(nref, 0)));
    for (int r = 0; r < nref; ++r) {
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(r, n - 1));
        Listed_Reflection& x = elem(rows, r);
        x = {u.vector, u.h, u.k, u.l, IHKL.allocated ? IHKL(r, n - 1) : 0, u.phase, false, {}};  // IHKL never allocated would be read through no storage
        x.With_Vectors = u.phase >= 1 && u.phase <= nphase() && phase_of(u.phase).Nvk != 0;
        for (int c = 0; c < 6; ++c) elem(x.Refs, c) = REFS(r, c, n - 1);
    }
    return rows;
}
std::vector<Listed_Point> listed_points(int n, int npts) {
    std::vector<Listed_Point> pts(static_cast<std::size_t>(std::max(npts, 0)));
    for (int i = 0; i < npts; ++i)
        elem(pts, i) = {TXV(i, n - 1), Y(i, n - 1), point_background(n, i + 1),
                                            VAR.allocated ? VAR(i, n - 1) : 0.0f};  // VAR never allocated would be read through no storage
    return pts;
}
Ordering_Checks ordering_checks(int n, int nref) {
    thread_local std::vector<float> positions;
    thread_local std::vector<Ordering_Checks::Orientation> phases;
    positions.assign(static_cast<std::size_t>(std::max(nref, 0)), 0.0f);
    for (int r = 0; r < nref; ++r) elem(positions, r) = REFS(r, 1, n - 1);
    phases.assign(static_cast<std::size_t>(nphase()), {});
    constexpr int pref1 = 12, pref2 = 13;   // slots of Pref1 and Pref2
    for (int k = 1; k <= nphase(); ++k)
        nth(phases, k) = {slots_of(k, n).Value[pref1 - 1], slots_of(k, n).Value[pref2 - 1],
                                                   numbers_of(k, n)[pref2 - 1] != 0};
    Ordering_Checks c;
    c.Pattern = n;
    c.Uni = pattern_of(n).Uni;
    c.Wdt = pattern_of(n).Wdt;
    c.Max_Overl = MaxOVERL;
    c.Positions = positions;
    c.AsyLim = pattern_of(n).AsyLim;
    c.Asy1_Refined = nphase() >= 1 && numbers_of(1, n)[slot::Asy1 - 1] != 0;
    c.Phases = phases;
    return c;
}

// The bits of everything that the positions and widths of the ordering are made from
// and that a cycle can change: the reflections' codes and individual values, every
// slot of the phases but the scale, the pattern's non-background globals, wavelengths
// and grid, into sink. False (no key) when a phase's positions follow its structure
// factors (hkl shifts read the phase of F).
bool ordering_key_into(int n, int npts, Key_Sink& sink) {
    const Pattern_Work& w = work_of(n);
    for (int k = 1; k <= nphase(); ++k)
        if (contributes(k, n) && cycle_detail::Phase_Has_Shift(k)) return false;
    const Pattern_Record& p = pattern_of(n);
    sink.put_int(npts);
    sink.put_int(w.nref);
    sink.put_int(MaxREFLX);
    sink.put_int(MaxOVERL);
    sink.put_int(p.Uni);
    sink.put_int(nth(Cos2Theta_Shift, n) ? 1 : 0);
    for (float v : {p.Lambda1, p.Lambda2, p.Wdt, p.AsyLim, p.Thmin, p.Step}) sink.put(v);
    sink.words(p.Global_Parameters.data(), static_cast<std::size_t>(Global_First_Background - 1));
    for (const Excluded_Region& e : w.excluded) {
        sink.put(e.Low);
        sink.put(e.High);
    }
    sink.put_column(TXV, n, npts);
    sink.put_column(IREFS, n, w.nref);
    for (const Dyn_Array<int>* a : {&ICOD, &IHKL})
        if (a->allocated) sink.put_column(*a, n, w.nref);  // an array never allocated has no column to copy
    if (SPEC_REF.allocated) sink.put_column(SPEC_REF, n, w.nref);  // SPEC_REF never allocated has no column to copy
    for (const Dyn_Array<float>* a : {&GGI, &CCI, &SL_I, &DL_I, &ALFI, &BETI})
        if (a->allocated) sink.put_column(*a, n, w.nref);  // an array never allocated has no column to copy
    // The positions, widths, d-spacings and exponentials the ranges are made from.
    for (int r = 0; r < w.nref; ++r)
        for (int c : {0, 1, 3, 4, 5}) sink.put(REFS(r, c, n - 1));
    if (HALFL.allocated) sink.put_column(HALFL, n, w.nref);  // HALFL never allocated has no column to copy
    for (int k = 1; k <= nphase(); ++k) {
        sink.put_int(contributes(k, n) ? 1 : 0);
        const auto& v = slots_of(k, n).Value;
        if (v.size() > slot::Scale) sink.words(v.data() + slot::Scale, v.size() - slot::Scale);
    }
    return true;
}

// The key of ordering_key_into as words (empty: none).
std::vector<std::uint32_t> ordering_key(int n, int npts) {
    const Pattern_Work& w = work_of(n);
    std::vector<std::uint32_t> key;
    key.reserve(static_cast<std::size_t>(16 + 8 * w.nref + npts + nphase() * N_Phase_Slots));
    Key_Sink sink;
    sink.out = &key;
    if (!ordering_key_into(n, npts, sink)) key.clear();
    return key;
}

}  // namespace

// True when each time-of-flight reflection of pattern n is made from its own inputs
// alone (no structure-factor model with set-ups of its own: modes, magnetic models,
// rigid bodies, scattering objects; a texture model of time of flight): the ordering
// pass can prepare them on the threads in any order.
bool tof_reflections_independent(int n) {
    const int nor = pattern_of(n).Nor;
    if (nor < 0 || nor > 2) return false;
    int first_atom = 0;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = phase_of(k);
        const bool ok = ph.Nat == 0 || std::abs(ph.Jbt) == 2 || (ph.Jbt == 0 && point_atoms_only(n, ph, first_atom));
        if (!ok) return false;
        first_atom += ph.Nat;
    }
    return true;
}

namespace {

// True when the key of the current inputs is the nonempty key kept.
bool same_ordering_key(int n, int npts, const std::vector<std::uint32_t>& kept) {
    if (kept.empty()) return false;
    Key_Sink sink;
    sink.kept = &kept;
    return ordering_key_into(n, npts, sink) && sink.same && sink.at == kept.size();
}

// Positions and widths of every reflection at the current values (the ordering pass)
// for reflections r0 on (0-based).
void ordering_pass(int n, int r0) {
    Pattern_Work& w = work_of(n);
    int ng = 0, nl = 0;
    bool bg = false, bl = false;
    std::vector<float> none;
    Ordering_Pass = true;
    const int first = std::max(r0, 0);
    if (w.tof && Engine_Threads() > 1 && w.nref - first > 2 && tof_reflections_independent(n)) {
        // The first reflection alone makes the run's lazy set-ups, then the others on the
        // threads: each writes only its own entries.
        compute_tof_reflection(first, n, 0, std::span<float>(), bg, bl);
        constexpr int per_task = 16;
        const int count = w.nref - first - 1;
        const int tasks = (count + per_task - 1) / per_task;
        odx::Run_Tasks(tasks, std::min(Engine_Threads(), tasks), [&](int t) {
            bool g = false, l = false;
            const int end = std::min(w.nref, first + 1 + (t + 1) * per_task);  // the last task is short; a full one would run past the reflections
            for (int r = first + 1 + t * per_task; r < end; ++r) compute_tof_reflection(r, n, 0, std::span<float>(), g, l);
        });
        Ordering_Pass = false;
        return;
    }
    if (Engine_Threads() > 1 && w.nref - first > 1 && !Ordering_Without_Structure_Factors)
        structure_factors_ahead(w, n, first + 1, w.nref, false);
    {
        // The reflections' positions, widths and structure factors change no atom.
        const Unchanged_Atoms_Pass unchanged;
        for (int r = first; r < w.nref; ++r) {
            if (w.tof)
                compute_tof_reflection(r, n, 0, std::span<float>(none), bg, bl);
            else if (w.ed)
                compute_ed_reflection(r, n, 0, std::span<float>(none), bg, bl);
            else
                ordering_reflection(r, n, r == first, ng, nl);
        }
    }
    w.sf_ready.clear();
    Ordering_Pass = false;
}

// The listings and checks of an ordering whose runs are res.
void ordering_listings_and_checks(int n, int npts, const Contributing_Result& res) {
    const Pattern_Record& p = pattern_of(n);
    const Observed_Pattern& obs = nth(Observed_Patterns, n);
    Point_Grid grid;
    grid.Constant_Step = obs.Constant_Step == 1;
    grid.Thmin = p.Thmin;
    grid.Step = p.Step;
    grid.TXV = column(TXV, n, npts);
    if (p.Ls2 == 1) List_Pattern_Points(out_unit, p.Uni, grid, p.Thmax, listed_points(n, npts), res.KR, MaxREFLX);
    const Ordering_Stop stop = Check_Ordered_Reflections(out_unit, res, ordering_checks(n, work_of(n).nref), MaxREFLX);
    if (!stop.Message.empty()) Write_Message(stop.Message);
    if (!stop.Stop.empty()) Stop_Warning(stop.Stop, 1);
}

// An ordering made from the inputs of the last one: the same sort (the list is in
// position order) and the same runs. Only the reflections that no point reaches, which
// no reflection pass of the cycle writes, take their pass; the listings and checks
// come again.
bool reuse_ordering(int n, int npts) {
    Pattern_Work& w = work_of(n);
    if (!Reuse_Reflection_Orderings || !same_ordering_key(n, npts, w.order_key) ||
        static_cast<int>(w.order_result.KR.size()) < npts)
        return false;
    for (int i = 0; i < npts; ++i)
        if (KR(i, n - 1) != elem(w.order_result.KR, i)) return false;
    if (Calculated_Abscissa(pattern_of(n).Uni)) ordering_pass(n, w.order_unreached);
    if (pattern_of(n).Ls3 != 0) List_Ordered_Reflections(out_unit, listed_reflections(n, w.nref));
    ordering_listings_and_checks(n, npts, w.order_result);
    return true;
}

// Keeps an ordering for the next cycles (key: its inputs, the list as the runs read it). With one
// phase the list is not sorted again; with several only when it is in position order
// without NaN, so that a sort of it again leaves every reflection in place.
void keep_ordering(int n, const Contributing_Result& res, int reached, std::vector<std::uint32_t> key) {
    Pattern_Work& w = work_of(n);
    w.order_key.clear();
    if (key.empty()) return;
    for (int r = 0; r < w.nref && nphase() > 1; ++r) {
        const float t = REFS(r, 1, n - 1);
        if (t != t || (r > 0 && !(REFS(r - 1, 1, n - 1) <= t))) return;
    }
    w.order_key = std::move(key);
    w.order_result = res;
    w.order_unreached = reached;
}

}  // namespace

}  // namespace cycle_detail

void Order_Contributing_Reflections(int n, int npts) {
    using namespace cycle_detail;
    Pattern_Work& w = work_of(n);
    Write_Message_Value(" Ordering reflections contributing to each point for pattern:", n, 0.0f, 1);
    refresh_pattern_inputs(n);
    new_kernel_pass();
    if (reuse_ordering(n, npts)) return;
    ++w.ordering_passes;
    // The ranges come from the positions and widths the reflection list holds: those of
    // the list builder in the first cycle, of the last sweep when the runs are built
    // again. One phase keeps its own order (the list builder sorted it).
    if (nphase() > 1) Sort_Reflections_By_Position(n, MaxREFLX, 1000);
    if (pattern_of(n).Ls3 != 0) List_Ordered_Reflections(out_unit, listed_reflections(n, w.nref));
    std::vector<Peak_Range> ranges(static_cast<std::size_t>(w.nref));
    for (int r = 0; r < w.nref && w.tof; ++r) {
        const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
        float T = REFS(r, 1, n - 1);
        if (k >= 1) {
            // The range is centred on the peak: the zero and the d^2 term are added to the
            // stored base as the point routine adds them. Profile 10 stores the full
            // position (its zeros weighted by the crossover, no Dtt2 term); adding Zero
            // and Dtt2 d^2 to it again would move the range off the peak.
            const Tof_Inputs& in = nth(w.tof_in, k);
            Tof_Reflection at;
            at.T0 = T;
            at.D = REFS(r, 3, n - 1);
            T = Tof_Position(in, at);
        }
        const float H = REFS(r, 0, n - 1);
        const float a = REFS(r, 4, n - 1), b = REFS(r, 5, n - 1);
        const float wdt = w.pat.Wdt;
        // The exponential tails widen the range, except for profile function 7.
        const bool tails = k < 1 || nth(phase_of(k).Pattern, n).Npr != 7;
        elem(ranges, r) = Tof_Peak_Range(T, H, a, b, wdt, tails);
    }
    // Energy: the range sits at Zero + E0 + StE2/d^2, StE2 that of the control file plus
    // that of the resolution file.
    for (int r = 0; r < w.nref && w.ed; ++r) {
        const float T = REFS(r, 1, n - 1), H = REFS(r, 0, n - 1), d = REFS(r, 3, n - 1);
        const Pattern_Record& pat = pattern_of(n);
        const float shift = d > 0.0f ? pat.Global_Parameters[Global_Zero - 1] + pat.Total_Dtt2 / (d * d) : 0.0f;
        // Both halves W H, whatever the profile code: the energy point routine draws every
        // peak over T +- Wdt H, and HALFL is not set for an energy reflection of code 11, so
        // a right half W HALFL would cut the peak off the points it reaches.
        elem(ranges, r) = CW_Peak_Range(T, H, H, w.pat.Wdt, shift);
    }
    // 2theta: shifted by the zero, the displacement and the transparency of the pattern
    // and the phase; the Q and S patterns, which are not calculated, by nothing.
    const bool two_theta = pattern_of(n).Uni == 0;
    for (int r = 0; r < w.nref && !w.tof && !w.ed; ++r) {
        const float T = REFS(r, 1, n - 1), H = REFS(r, 0, n - 1);
        const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
        const float Hr = nth(phase_of(code.phase).Pattern, n).Npr == 11 ? HALFL(r, n - 1) : H;
        const float shift =
            two_theta ? Shifted_Position(w.pat, slots_of(code.phase, n).Value.data(), true, T) - T : 0.0f;
        elem(ranges, r) = CW_Peak_Range(T, H, Hr, w.pat.Wdt, shift);
    }
    const Observed_Pattern& obs = nth(Observed_Patterns, n);
    const Pattern_Record& p = pattern_of(n);
    Point_Grid grid;
    grid.Constant_Step = obs.Constant_Step == 1;
    grid.Thmin = p.Thmin;
    grid.Step = p.Step;
    grid.TXV = column(TXV, n, npts);
    // Runs from the same reach are the same runs: kept while no range end moves.
    std::vector<int> reach = Contributing_Reach(grid, npts, ranges, w.excluded, MaxREFLX, MaxOVERL);
    if (!Reuse_Reflection_Orderings || reach != w.reach_key) {
        w.reach_result = Contributing_From_Reach(reach);
        w.reach_last = w.reach_result.Last_Reached;
        w.reach_key = std::move(reach);
    }
    const Contributing_Result& res = w.reach_result;
    for (int i = 0; i < npts && i < static_cast<int>(res.KR.size()); ++i) KR(i, n - 1) = elem(res.KR, i);
    // The key of the values these runs were built from, before the pass below.
    std::vector<std::uint32_t> key = ordering_key(n, npts);
    // The sweep prepares reflections 1 to the last that a point reaches: the ones after
    // it (Q and S patterns are not calculated) take their values here.
    if (Calculated_Abscissa(pattern_of(n).Uni)) ordering_pass(n, w.reach_last);
    keep_ordering(n, res, w.reach_last, std::move(key));
    // The point listing, then the overlap, no-reflection, asymmetry and orientation checks
    ordering_listings_and_checks(n, npts, res);
}

}  // namespace korvane
