// The calculated points of a cycle: the background, each point's value and derivatives,
// stretches of points on the engine's threads feeding the normal equations.
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "cycles/cycle_background.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_matrix_builder.h"
#include "data/observed_data.h"
#include "math/parallel_tasks.h"
#include "profiles/background.h"
#include "profiles/calculation_modes.h"
#include "profiles/contributing_reflections.h"
#include "profiles/energy_dispersive_profiles.h"
#include "profiles/fast_profiles.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "report/bragg_r_factors.h"
#include "run/cycle_calculations.h"
#include "run/cycle_work.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "state/setup_state.h"

namespace korvane {

namespace cycle_detail {

// The additional background profiles of pattern n (MORE 2 or 3), each over its first
// npts points (fewer when fewer were read); none for other patterns.
std::vector<std::span<const float>> additional_background_profiles(int n, int npts) {
    std::vector<std::span<const float>> out;
    const Pattern_Record& p = pattern_of(n);
    if (p.MORE != 2 && p.MORE != 3) return out;
    const int count = std::min({p.Additional_Background_Count, Max_Additional_Backgrounds, Additional_Background_Columns});  // a count past the tables would read past the extra backgrounds
    const std::size_t len = static_cast<std::size_t>(std::max(0, std::min(npts, Additional_Background_Points)));  // more points than the table holds would read past it
    for (int k = 1; k <= count; ++k) {
        const std::size_t at = (static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(Additional_Background_Columns) +
                                static_cast<std::size_t>(k - 1)) *
                               static_cast<std::size_t>(Additional_Background_Points);
        if (at + len > Additional_Background_Profiles.size()) break;  // a profile past the store would read past Additional_Background_Profiles
        out.push_back(std::span<const float>(Additional_Background_Profiles.data() + at, len));
    }
    return out;
}

// Background of point i (1-based) of pattern n: the stored one, or for a file
// background with transformation coefficients the file seen through them.
float point_background(int n, int i) {
    const Pattern_Record& p = pattern_of(n);
    if (!BK.allocated) return 0.0f;  // BK never allocated would be read through no storage
    if (p.Background_Sign * p.Nba != 1) return BK(i - 1, n - 1);
    const int npts = nth(Cycle_Patterns, n).NPTS;
    Background_Pattern bp;
    bp.Constant_Step = nth(Observed_Patterns, n).Constant_Step == 1;
    bp.Thmin = p.Thmin;
    bp.Step = p.Step;
    bp.TXV = column(TXV, n, npts);
    bp.BK = column(BK, n, npts);
    bp.Nba = 1;
    for (int k = 0; k < 4; ++k) bp.Transform[static_cast<std::size_t>(k)] = p.Global_Parameters[static_cast<std::size_t>(13 + k)];
    return Background_At_Point(bp, i);
}

// The backgrounds of the first npts points of pattern n as point_background gives them:
// the stored column, or for a file background with transformation coefficients the
// values in store.
std::span<const float> point_backgrounds(int n, int npts, std::vector<float>& store) {
    const Pattern_Record& p = pattern_of(n);
    if (p.Background_Sign * p.Nba != 1) return column(BK, n, npts);
    store.resize(static_cast<std::size_t>(std::max(npts, 0)));
    for (int i = 1; i <= npts; ++i) store[static_cast<std::size_t>(i - 1)] = point_background(n, i);
    return store;
}

namespace {

Cycle_Background_Input background_input(int n) {
    Pattern_Record& p = pattern_of(n);
    Cycle_Background_Input in;
    in.Signed_Nba = Nba_Sign(n) * p.Nba;
    in.Nba = p.Nba;
    in.Points_Refined = nth(Cycle_Patterns, n).Bkg_Points_Refined;
    in.Thmin = p.Thmin;
    in.Thmax = p.Thmax;
    in.Step = p.Step;
    in.Constant_Step = CONSTANT_STEP(n);
    in.Bkpos = p.Bkpos;
    in.Uni = p.Uni;
    in.Dtt1 = p.Global_Parameters[Global_SyCos - 1];
    in.Lambda1 = p.Lambda1;
    in.MORE = p.MORE;
    in.Job = p.Job;
    in.Yobs_Max = YOBS_MAX(n);
    const int npts = nth(Cycle_Patterns, n).NPTS;
    in.TXV = column(TXV, n, npts);
    in.Coeff = std::span<float>(&Bkg_Coeff(1, n), Max_Global_Parameters - 13);
    in.Pos = std::span<float>(&Bkg_Pos(1, n), p.Background_Position.size());
    in.Profiles = additional_background_profiles(n, npts);
    return in;
}

// The bits of every input of the background model into sink (false, no key, with
// additional profiles).
bool background_key_into(const Cycle_Background_Input& in, Key_Sink& sink) {
    if (in.MORE == 2 || in.MORE == 3 || !in.Profiles.empty()) return false;
    for (int v : {in.Signed_Nba, in.Nba, in.Points_Refined ? 1 : 0, in.Constant_Step ? 1 : 0, in.Uni, in.MORE, in.Job})
        sink.put_int(v);
    for (float v : {in.Thmin, in.Thmax, in.Step, in.Bkpos, in.Dtt1, in.Lambda1, in.Yobs_Max}) sink.put(v);
    for (const std::span<const float> a : {std::span<const float>(in.TXV), std::span<const float>(in.Coeff),
                                           std::span<const float>(in.Pos)}) {
        sink.put_int(static_cast<int>(a.size()));
        sink.words(a.data(), a.size());
    }
    return true;
}

// The key of background_key_into as words (empty: none).
std::vector<std::uint32_t> background_key(const Cycle_Background_Input& in) {
    std::vector<std::uint32_t> key;
    key.reserve(16 + in.TXV.size() + in.Coeff.size() + in.Pos.size());
    Key_Sink sink;
    sink.out = &key;
    if (!background_key_into(in, sink)) key.clear();
    return key;
}

// True when the key of the inputs is the nonempty key kept.
bool same_background_key(const Cycle_Background_Input& in, const std::vector<std::uint32_t>& kept) {
    if (kept.empty()) return false;
    Key_Sink sink;
    sink.kept = &kept;
    return background_key_into(in, sink) && sink.same && sink.at == kept.size();
}

}  // namespace

// The background of the points, calculated again unless its inputs and the points'
// values are bitwise those the last calculation left (a background not refined).
void background(int n) {
    Cycle_Background_Input in = background_input(n);
    const std::span<float> bk = column_w(BK, n, nth(Cycle_Patterns, n).NPTS);
    Pattern_Work* w = n >= 1 && n <= static_cast<int>(Work.size()) ? &work_of(n) : nullptr;
    if (w && w->bkg_values.size() == bk.size() && same_background_key(in, w->bkg_key) &&
        std::memcmp(w->bkg_values.data(), bk.data(), bk.size() * sizeof(float)) == 0)
        return;
    Compute_Cycle_Background(in, bk);
    if (!w) return;
    // The model may append a node to the coefficients and positions: the key is that of
    // the inputs as the call leaves them.
    w->bkg_key = background_key(in);
    w->bkg_values.assign(bk.begin(), bk.end());
}

namespace {

// True when a background parameter of pattern n (global 14 on) is among the np refined.
bool background_refined(const Pattern_Work& w, int n, int np) {
    const Pattern_Record& p = pattern_of(n);
    for (std::size_t g = 0; g < w.dglb.size() && Global_First_Background - 1 + g < p.Global_Numbers.size(); ++g) {
        const int num = p.Global_Numbers[Global_First_Background - 1 + g];
        if (num >= 1 && num <= np) return true;
    }
    return false;
}

void point_rest(const Pattern_Work& w, int n, int np, int i, float x, float yc, bool illegal, std::span<float> deriv,
                std::span<float> dglb, Background_Interval_State& bkg_state, Point_Value& out,
                const std::vector<int>* bkg_terms = nullptr);

// The entries g of the background derivatives of pattern n (global parameters 14 on)
// whose parameters are among the np refined, ascending.
void background_terms(int n, int np, std::size_t entries, std::vector<int>& terms) {
    const Pattern_Record& p = pattern_of(n);
    terms.clear();
    for (std::size_t g = 0; g < entries && Global_First_Background - 1 + g < p.Global_Numbers.size(); ++g) {
        const int num = p.Global_Numbers[Global_First_Background - 1 + g];
        if (num >= 1 && num <= np) terms.push_back(static_cast<int>(g));
    }
}

// Point i (1-based) of pattern n at abscissa x with reflections first..last (1-based, 0
// for none). Writes only its arguments: the derivatives (np), dglb (one entry per
// background parameter) and the background interval state;
// reads the run state.
void point_value(const Pattern_Work& w, int n, int np, int i, int first, int last, float x, std::span<float> deriv,
                 std::span<float> dglb, Background_Interval_State& bkg_state, Point_Value& out,
                 Profile_Memo_Slot* memo = nullptr, float* profile_values = nullptr,
                 std::span<const float> ahead = {}) {
    float yc = 0.0f;
    bool illegal = false;
    if (first > 0 && last >= first && w.tof) {
        // One reflection at a time: every phase has its own widths and shapes.
        std::fill(deriv.begin(), deriv.end(), 0.0f);
        for (int j = first - 1; j <= last - 1; ++j) {
            const int k = elem(w.tof_refl, j).Valid ? Unpack_Reflection_Code(IREFS(j, n - 1)).phase : 0;
            if (k < 1) continue;
            // Straight into deriv: the same sums as the reflection's own row added after.
            const int nd = w.pat.Refined ? np : 0;
            yc += Add_Yi_Point_TOF(x, nth(w.tof_in, k), elem(w.tof_refl, j),
                                   nd > 0 ? elem(w.rows, j) : nullptr,
                                   nth(w.tof_roles, k), nd, deriv,
                                   profile_values ? profile_values + (j - (first - 1)) : nullptr);
        }
    } else if (first > 0 && last >= first) {
        auto dersto = [&](int j) { return derivative_row(w, j, np); };
        if (w.ed) {
            yc = Calc_Yi_Point_ED(x, w.pat.Wdt, w.pat.Refined, w.ed_phases, w.ed_refl, first - 1, last - 1, dersto, np,
                                  deriv, &illegal);
            illegal = false;
        } else {
            Point_Pattern_Inputs pat = w.pat;
            pat.Memo_Slots = memo;
            pat.Profile_Values = profile_values;
            pat.Ahead_X = ahead;
            if (w.pair == Routine_Pair::Fast) {
                yc = Calc_Yi_Point_Fast(x, pat, w.phases, w.prof, first - 1, last - 1, dersto, np, deriv, &illegal);
            } else if (w.pair == Routine_Pair::Pseudo_Voigt) {
                yc = Calc_Yi_Point_PV(x, pat, w.phases, w.prof, first - 1, last - 1, dersto, np, deriv, &illegal);
                illegal = false;
            } else {
                yc = Calc_Yi_Point(x, pat, w.phases, w.prof, first - 1, last - 1, dersto, np, deriv, &illegal);
                illegal = false;
            }
        }
    } else {
        std::fill(deriv.begin(), deriv.end(), 0.0f);
    }
    point_rest(w, n, np, i, x, yc, illegal, deriv, dglb, bkg_state, out);
}

// Point i of pattern n after its profile sum yc and derivatives: the background's
// derivatives added (bkg_terms: the entries of dglb whose parameters are refined, in
// order, from background_terms; null: every entry looked at), the weight and residual.
void point_rest(const Pattern_Work& w, int n, int np, int i, float x, float yc, bool illegal, std::span<float> deriv,
                std::span<float> dglb, Background_Interval_State& bkg_state, Point_Value& out,
                const std::vector<int>* bkg_terms) {
    out.yc = yc;
    out.illegal = illegal;
    if (np <= 0) return;
    const Pattern_Record& p = pattern_of(n);
    // Background derivatives by the global parameters 14 on (none when none of them is
    // refined: they would add to no parameter), also for a pattern only calculated.
    // Each term carries its coefficient's multiplier m: the update moves the coefficient
    // by m times the shift of its parameter, so a term without m would give the wrong
    // slope, and the wrong shift and esd, to every coefficient with m other than 1
    // (with m = -1 the coefficient moves against the fit).
    if (!dglb.empty()) {
        Background_Derivatives(w.bkg, i, x, bkg_state, dglb);
        const auto term = [&](std::size_t g) {
            if (dglb[g] == 0.0f) return;
            const int num = p.Global_Numbers[Global_First_Background - 1 + g];
            if (num >= 1 && num <= np)
                nth(deriv, num) += dglb[g] * p.Global_Codes[Global_First_Background - 1 + g];
        };
        if (bkg_terms)
            for (int g : *bkg_terms) term(static_cast<std::size_t>(g));
        else
            for (std::size_t g = 0; g < dglb.size(); ++g) term(g);
    }
    if (!w.pat.Refined) return;
    const float y = Y(i - 1, n - 1);
    float var = VAR(i - 1, n - 1);
    const float ycalc = yc + point_background(n, i);
    const int iww = IWW.allocated ? IWW(i - 1, n - 1) : 1;  // IWW never allocated would be read through no storage
    // The pattern's weighting record (Iwg 3): its flag, then a, b, c, d, e, f.
    std::array<float, 7> c{};
    if (p.Iwg == 3 && WGHT.allocated && static_cast<std::size_t>(n - 1) < WGHT.size()) {  // a pattern past WGHT, or none allocated, would read past it
        const Weighting_Record& r = WGHT[static_cast<std::size_t>(n - 1)];
        c[0] = r.Refine ? 1.0f : 0.0f;
        for (std::size_t k = 0; k < r.Coefficient.size(); ++k) c[k + 1] = r.Coefficient[k];
    }
    // The pattern's weight W_PAT weighs the patterns of the job against each other.
    out.weight = Point_Weight(p.Iwg, y, ycalc, var, static_cast<float>(iww > 0 ? iww : 1),
                              nth(Observed_Patterns, n).Variance_Scale, c) *
                 p.W_PAT;
    out.var = var;
    out.residual = y - ycalc;
}

// The stop of an unusable profile request: a Pearson VII exponent below 0.6 with its line
// on the output listing, any other an illegal profile code.
[[noreturn]] void stop_on_unusable_profile() {
    const float m = Refused_Pearson_M();
    if (!std::isnan(m)) {
        rt::write_record(7, rt::format_list(" => Unacceptable M value in calculating Pearson VII function", m));
        Stop_Warning(" Pearson VII M-value unacceptable!", 1);
    }
    Stop_Warning(" Illegal profile function request", 1);
    rt::stop_program(1);  // a body whose stop returns
}

// The run-state side of a calculated point, in point order: the stop on an unusable
// profile request, YC, the variance of the maximum-likelihood weights and the normal
// equations.
void store_point(int n, int np, int i, const Point_Value& v, std::span<const float> deriv, bool refined) {
    if (v.illegal) stop_on_unusable_profile();
    YC(i - 1, n - 1) = v.yc;
    if (!refined) return;
    if (pattern_of(n).Iwg == 1) VAR(i - 1, n - 1) = v.var;
    Add_Normal_Point(deriv.first(static_cast<std::size_t>(np)), v.residual, v.weight, RJAC.data.data(), RJAC.n1,
                     VX.data.data());
}

}  // namespace

void point(int& i, int n, float x) {
    Pattern_Work& w = work_of(n);
    const Cycle_Pattern_Record& cp = nth(Cycle_Patterns, n);
    const int np = npar();
    std::span<float> deriv(w.deriv.data(), static_cast<std::size_t>(np));
    Point_Value v;
    point_value(w, n, np, i, cp.Cur_NRef1, cp.Cur_NRef2, x, deriv,
                std::span<float>(w.dglb.data(), background_refined(w, n, np) ? w.dglb.size() : 0), w.bkg_state, v);
    store_point(n, np, i, v, deriv, np > 0 && w.pat.Refined);
}

// True when the points of pattern n keep their profile values for the Bragg R factors of
// the cycle: a pattern whose R factors are formed, of constant wavelength with the general
// routine pair and a phase of code 7 or 12, or of time of flight with a phase of code 9
// or 10.
bool bragg_keeps_profiles(int n) {
    const Pattern_Work& w = work_of(n);
    const Pattern_Record& p = pattern_of(n);
    if (p.Flag == 0 || p.Int != 0 || p.Integrated_Intensities) return false;
    if (w.tof && p.Uni == 1) {
        for (const Tof_Inputs& in : w.tof_in)
            if (in.Npr == Npr_TOF_BtB || in.Npr == Npr_TOF_BtB_Alt) return true;
        return false;
    }
    if (w.tof || w.ed || w.pair != Routine_Pair::General || p.Uni != 0) return false;
    for (const Point_Phase_Inputs& ph : w.phases)
        if (ph.Npr == Npr_TCH || ph.Npr == Npr_Axial_PV) return true;
    return false;
}

namespace {

// The back-to-back exponential shape of time-of-flight reflection j (0-based) of pattern
// n as the point routine forms it (codes 9 and 10).
bool tof_peak_shape(const Pattern_Work& w, int n, int j, Peak_Shape_Key& key) {
    if (j < 0 || j >= static_cast<int>(w.tof_refl.size())) return false;
    const Tof_Reflection& r = elem(w.tof_refl, j);
    if (!r.Valid) return false;
    const int k = Unpack_Reflection_Code(IREFS(j, n - 1)).phase;
    if (k < 1 || k > static_cast<int>(w.tof_in.size())) return false;
    return Tof_Peak_Shape(nth(w.tof_in, k), r, key);
}

// Points per task of a stretch: small enough that the threads share the peaks and the
// background stretches of a pattern evenly.
constexpr int Points_Per_Task = 32;

// Memo slots of one pattern at most (12 bytes each: 24 MB).
constexpr std::size_t Max_Memo_Slots = std::size_t{1} << 21;

// The first reflection (1-based) of the first of the calls with a range (0: none).
int prev_first_of(std::span<const Point_Call> calls) {
    for (const Point_Call& c : calls)
        if (c.first > 0 && c.last >= c.first) return c.first;
    return 0;
}

// Values kept reflection by reflection of one pattern at most (9 bytes each: 36 MB).
constexpr std::size_t Max_Kept_Peak_Values = std::size_t{1} << 22;

// The first and last call (its point, 0-based) whose range holds each of the nref
// reflections (0-based; from > to: none), for calls whose ranges ascend (their firsts
// and lasts never fall back): in one pass over the calls, a reflection's first call is
// the first whose range reaches past it (if that range holds it) and its last call is
// fixed once a call begins after it (the one before). False, from and to of no use,
// when the ranges do not ascend; last: the last range's last reflection (1-based).
bool first_and_last_calls(std::span<const Point_Call> calls, int nref, std::vector<int>& from, std::vector<int>& to,
                          int& last) {
    const int count = std::max(nref, 0);
    from.assign(static_cast<std::size_t>(count), 0);
    to.assign(from.size(), -1);
    constexpr int pending = -2;  // held by a range, its last call not yet known
    int* const f_of = from.data();
    int* const t_of = to.data();
    int next_from = 0, next_to = 0, prev = -1, prev_first = 0, prev_last = 0;
    for (const Point_Call& c : calls) {
        if (c.first <= 0 || c.last < c.first) continue;
        if (c.first < prev_first || c.last < prev_last) return false;
        prev_first = c.first;
        prev_last = c.last;
        const int f = c.first - 1, l = std::min(c.last, count);  // the call holds [f, l)
        for (const int end = std::min(f, count); next_to < end; ++next_to)
            if (t_of[next_to] == pending) t_of[next_to] = prev;
        for (; next_from < l; ++next_from)
            if (next_from >= f) {
                f_of[next_from] = c.i - 1;
                t_of[next_from] = pending;
            }
        prev = c.i - 1;
    }
    for (; next_to < count; ++next_to)
        if (t_of[next_to] == pending) t_of[next_to] = prev;
    last = prev_last;
    return true;
}

// Room in each reflection's store of kept values for its points among the calls (the
// first and last calls whose ranges hold it: the ranges ascend), under its present
// shape; a reflection without a kept shape, or beyond the budget, has none.
void lay_out_kept_values(Pattern_Work& w, std::span<const Point_Call> calls) {
    const std::size_t nref = static_cast<std::size_t>(std::max(w.nref, 0));
    if (w.kept_values.size() != nref) {
        w.kept_values.assign(nref, Peak_Values_Kept{});
        w.kept_total = 0;
    }
    w.kept_room.assign(nref, 0);
    w.bragg_kept.Own = w.kept_values;
    if (w.bragg_kept.Own_Tag.size() != nref) w.bragg_kept.Own_Tag.assign(nref, 0u);
    // (Each reflection's first and last call are those of the calls kept, made by the caller.)
    (void)calls;
    for (std::size_t j = 0; j < nref; ++j) {
        const Reflection_Profile& r = w.prof[j];
        const int from = w.kept_from[j], to = w.kept_to[j];
        if (from > to || !r.Valid || !r.Memo || r.Memo->Tag == 0) continue;
        Peak_Values_Kept& kv = w.kept_values[j];
        const std::size_t had = kv.State.size();
        Prepare_Kept_Values(kv, from, to, r.Memo->Tag, w.pat.Wdt);
        w.kept_total = w.kept_total - had + kv.State.size();
        if (w.kept_total > Max_Kept_Peak_Values) {
            w.kept_total -= kv.State.size();
            kv = Peak_Values_Kept{};
            continue;
        }
        w.kept_room[j] = 1;
        w.bragg_kept.Own_Tag[j] = r.Memo->Tag;
    }
}

// Without derivatives, a stretch of points whose reflections are all peaks of codes 7 and
// 12 (constant wavelength, the general routine pair): the values of the points taken
// reflection by reflection, each reflection at all its points of a share of the stretch
// at once (its new profile values eight points at a time), each point's sum formed in
// the order of its reflections as the point routine forms it, with the same memo slots
// and kept profile values written. Shares of points on the engine's threads. False when
// the stretch is not such a one: the point routine then takes it.
bool plain_axial_points(Pattern_Work& w, std::span<const Point_Call> calls, bool memo, Bragg_Profile_Store* kept,
                        int np, const std::function<void()>& make_memo_slots, bool& rows_given, float* yc_column) {
    if (w.tof || w.ed || w.pair != Routine_Pair::General || calls.empty()) return false;
    for (const Reflection_Profile& r : w.prof)
        if (r.Valid && (r.Phase < 1 || r.Phase > static_cast<int>(w.phases.size()) ||
                        (nth(w.phases, r.Phase).Npr != Npr_TCH &&
                         nth(w.phases, r.Phase).Npr != Npr_Axial_PV)))
            return false;
    // The calls of the last stretch again: their layout stands (each reflection's first
    // and last call, the test below, the shares).
    const std::size_t nrefs = static_cast<std::size_t>(std::max(w.nref, 0));
    // The Bragg store's layout of this stretch taken as it was, with the calls kept here
    // when it was made: they are these calls (no comparison needed).
    const bool known = kept && kept->Layout_Kept && w.kept_calls_layout != 0 &&
                       w.kept_calls_layout == kept->Stretch_Calls_Version() && w.kept_calls.size() == calls.size();
    if (w.kept_from.size() != nrefs ||
        (!known && (w.kept_calls.size() != calls.size() ||
                    std::memcmp(w.kept_calls.data(), calls.data(), calls.size_bytes()) != 0))) {
        w.kept_calls.assign(calls.begin(), calls.end());
        w.plain_share_size = 0;
        // The reflections of the points in ascending runs (first and last never fall back).
        int prev_last = 0;
        const bool ascending = first_and_last_calls(calls, w.nref, w.kept_from, w.kept_to, prev_last);
        if (!ascending) w.kept_from.assign(nrefs, 0);
        w.plain_ascending = ascending;
        w.plain_first = prev_first_of(calls);
        w.plain_last = prev_last;
    }
    // kept_calls are now these calls, and so are the store's layout's when it is complete.
    w.kept_calls_layout = kept ? kept->Stretch_Calls_Version() : 0;
    if (!w.plain_ascending) return false;
    const int prev_last = w.plain_last;
    const int count = static_cast<int>(calls.size());
    const std::size_t row = static_cast<std::size_t>(std::max(np, 1));
    if (memo) lay_out_kept_values(w, calls);
    else w.kept_room.assign(w.prof.size(), 0);
    // The points' memo slots serve the reflections that keep no values of their own (or
    // whose Berar-Baldinozzi factor is not 1): made only when the stretch has such a one.
    bool slots_wanted = false;
    if (memo) {
        const int lo = std::max(w.plain_first - 1, 0), hi = std::min(prev_last, w.nref) - 1;  // a last index past nref would read past the reflections
        for (int j = lo; j <= hi && !slots_wanted; ++j) {
            const Reflection_Profile& r = w.prof[static_cast<std::size_t>(j)];
            if (!r.Valid) continue;
            const bool own = w.kept_room[static_cast<std::size_t>(j)] && r.Memo && r.Axial &&
                             ((r.Memo->Key.Bits[5] & 1u) == 0 || r.Memo->Plain_Asymmetry);
            slots_wanted = !own;
        }
        if (slots_wanted) make_memo_slots();
    }
    // The Bragg store's rows likewise: the others' values are taken from their stores.
    Bragg_Profile_Store* const rows = slots_wanted ? kept : nullptr;
    rows_given = rows != nullptr;
    auto slots_of_call = [&w, slots_wanted](const Point_Call& c) -> Profile_Memo_Slot* {
        if (!slots_wanted || c.i < 1 || static_cast<std::size_t>(c.i) > w.memo_slots.size()) return nullptr;  // a slot past memo_slots would read past the memo
        auto& v = w.memo_slots[static_cast<std::size_t>(c.i - 1)];
        return v.size() >= static_cast<std::size_t>(c.last - c.first + 1) ? v.data() : nullptr;
    };
    const int threads = Engine_Threads();
    const int share = threads > 1 ? std::max(Points_Per_Task, (count + 4 * threads - 1) / (4 * threads)) : count;
    const int tasks = (count + share - 1) / share;
    // The shares made for these calls at this size serve again.
    const bool shares_made = w.plain_share_size == share && w.plain_shares.size() == static_cast<std::size_t>(tasks);
    if (!shares_made) {
        w.plain_shares.resize(static_cast<std::size_t>(tasks));
        w.plain_share_size = share;
    }
    const Pattern_Work& cw = w;
    odx::Run_Tasks(tasks, std::min(threads, tasks), [&](int t) {
        const int q0 = t * share, q1 = std::min(count, q0 + share);  // the last share is short; a full one would run past the points
        Plain_Share& sh = w.plain_shares[static_cast<std::size_t>(t)];
        const int nref = cw.nref;
        if (!shares_made) {
            // The share's points that reflections reach, in order: a reflection's points
            // are a run of them (the runs of the points' ranges ascend).
            const std::size_t size = static_cast<std::size_t>(q1 - q0);
            for (auto* v : {&sh.points, &sh.firsts, &sh.lasts, &sh.at}) v->resize(size);
            sh.xs.resize(size);
            sh.runs.clear();
            float* const xs = sh.xs.data();
            int *const points = sh.points.data(), *const firsts = sh.firsts.data(), *const lasts = sh.lasts.data(),
                *const at = sh.at.data();
            int m = 0;
            for (int q = q0; q < q1; ++q) {
                const Point_Call& c = calls[static_cast<std::size_t>(q)];
                if (c.first <= 0 || c.last < c.first) continue;
                xs[m] = c.x;
                points[m] = c.i - 1;
                firsts[m] = c.first - 1;
                lasts[m] = std::min(c.last, nref) - 1;  // a last index past nref would read past the reflections
                at[m++] = q;
            }
            for (auto* v : {&sh.points, &sh.firsts, &sh.lasts, &sh.at}) v->resize(static_cast<std::size_t>(m));
            sh.xs.resize(static_cast<std::size_t>(m));
            bool ascending = true;
            for (int k = 1; k < m; ++k) ascending &= xs[k - 1] <= xs[k];
            sh.ascending = ascending;
            int a = 0, b = 0;  // the run [a, b) of reflection j
            for (int j = m > 0 ? firsts[0] : 0; m > 0 && j <= lasts[m - 1]; ++j) {
                while (a < m && lasts[a] < j) ++a;
                b = std::max(a, b);
                while (b < m && firsts[b] <= j) ++b;
                if (a < b) sh.runs.push_back({j, a, b});
            }
        }
        // Each point's value straight into its entry of YC (the points of a share are its
        // own): 0 where no reflection reaches it.
        for (int q = q0; q < q1; ++q) yc_column[calls[static_cast<std::size_t>(q)].i - 1] = 0.0f;
        if (np > 0) std::fill_n(w.stretch_deriv.data() + static_cast<std::size_t>(q0) * row, static_cast<std::size_t>(q1 - q0) * row, 0.0f);
        const int m = static_cast<int>(sh.xs.size());
        if (m == 0) return;
        thread_local std::vector<float> sums_store;
        thread_local std::vector<Profile_Memo_Slot*> slots_store;
        thread_local std::vector<float*> values_store;
        thread_local std::size_t nulls = 0;  // the entries of both known to be null
        sums_store.assign(static_cast<std::size_t>(m), 0.0f);
        if (slots_wanted || rows) {
            slots_store.resize(std::max(slots_store.size(), static_cast<std::size_t>(m)));
            values_store.resize(std::max(values_store.size(), static_cast<std::size_t>(m)));
            nulls = 0;
        } else if (nulls < static_cast<std::size_t>(m)) {
            // Without slots or rows every point's are null.
            slots_store.assign(static_cast<std::size_t>(m), nullptr);
            values_store.assign(static_cast<std::size_t>(m), nullptr);
            nulls = static_cast<std::size_t>(m);
        }
        float* const sums = sums_store.data();
        Profile_Memo_Slot** const slots = slots_store.data();
        float** const values = values_store.data();
        bool all_values = false;
        if (slots_wanted || rows) {
            all_values = true;
            for (int k = 0; k < m; ++k) {
                const Point_Call& c = calls[static_cast<std::size_t>(sh.at[static_cast<std::size_t>(k)])];
                slots[k] = slots_of_call(c);
                values[k] = rows ? rows->Slots(c.i) : nullptr;
                all_values = all_values && values[k] != nullptr;
            }
        }
        const char* const room = w.kept_room.data();
        Peak_Values_Kept* const stores = w.kept_values.data();
        for (const auto& [j, a, b] : sh.runs) {
            const Reflection_Profile& r = cw.prof[static_cast<std::size_t>(j)];
            if (!r.Valid) continue;
            Point_Run run;
            run.Count = b - a;
            run.X = sh.xs.data() + a;
            run.Sum = sums + a;
            run.Slots = slots + a;
            run.Values = values + a;
            run.First = sh.firsts.data() + a;
            run.Point = sh.points.data() + a;
            run.Ascending = sh.ascending;
            run.All_Values = all_values;
            if (room[j]) {
                run.Kept = stores + j;
                run.Values_In_Kept = kept != nullptr;
            }
            Add_Axial_Peak_Values(cw.pat, cw.phases[static_cast<std::size_t>(r.Phase - 1)], r, j, run);
        }
        const int* const point = sh.points.data();
        for (int k = 0; k < m; ++k) yc_column[point[k]] = sums[k];
    });
    return true;
}

// Whether the points of pattern n with np refined parameters take their peaks
// reflection by reflection (axial_derivative_points): constant wavelength, the general
// routine pair and every phase's peaks taken by Add_Axial_Peak_Derivatives.
bool axial_derivatives_taken(const Pattern_Work& w, int np) {
    if (!Reflection_Major_Derivatives || np <= 0 || !w.pat.Refined || w.tof || w.ed ||
        w.pair != Routine_Pair::General || w.phases.empty())
        return false;
    for (const Point_Phase_Inputs& ph : w.phases)
        if (!Axial_Derivatives_Planned(ph, np)) return false;
    for (const Reflection_Profile& r : w.prof)
        if (r.Valid && (r.Phase < 1 || r.Phase > static_cast<int>(w.phases.size()))) return false;
    return true;
}

// The points q0..q1-1 of a stretch whose peaks axial_derivatives_taken takes, on one
// thread: each reflection at the points whose ranges hold it, then every point's rest
// in point order, as point_value forms them (the same bits). False, nothing done, where
// the points' ranges do not ascend.
bool axial_derivative_points(Pattern_Work& w, int n, int np, std::span<const Point_Call> calls, int q0, int q1,
                             std::size_t row, Bragg_Profile_Store* kept, std::span<float> dglb,
                             Background_Interval_State& st, const std::vector<int>& bkg_terms) {
    const int size = q1 - q0;
    thread_local std::vector<float> xs, sums;
    thread_local std::vector<float*> rows, values;
    thread_local std::vector<int> firsts, lasts, at;
    for (auto* v : {&xs, &sums}) v->resize(static_cast<std::size_t>(size));
    for (auto* v : {&rows, &values}) v->resize(static_cast<std::size_t>(size));
    for (auto* v : {&firsts, &lasts, &at}) v->resize(static_cast<std::size_t>(size));
    const int nprof = static_cast<int>(w.prof.size());
    int m = 0;
    for (int q = q0; q < q1; ++q) {
        const Point_Call& c = elem(calls, q);
        if (c.first <= 0 || c.last < c.first) continue;
        if (c.last > nprof || (m > 0 && (c.first - 1 < firsts[m - 1] || c.last - 1 < lasts[m - 1]))) return false;
        xs[m] = c.x;
        sums[m] = 0.0f;
        rows[m] = w.stretch_deriv.data() + static_cast<std::size_t>(q) * row;
        values[m] = kept ? kept->Slots(c.i) : nullptr;
        firsts[m] = c.first - 1;
        lasts[m] = c.last - 1;
        at[m] = q;
        ++m;
    }
    for (int q = q0; q < q1; ++q) std::fill_n(w.stretch_deriv.data() + static_cast<std::size_t>(q) * row, np, 0.0f);
    int a = 0, b = 0;  // the points [a, b) whose ranges hold reflection j
    for (int j = m > 0 ? firsts[0] : 0; m > 0 && j <= lasts[m - 1]; ++j) {
        while (a < m && lasts[a] < j) ++a;
        b = std::max(a, b);
        while (b < m && firsts[b] <= j) ++b;
        const Reflection_Profile& r = elem(w.prof, j);
        if (a >= b || !r.Valid) continue;
        Point_Deriv_Run run;
        run.Count = b - a;
        run.X = xs.data() + a;
        run.Sum = sums.data() + a;
        run.Deriv = rows.data() + a;
        run.Values = values.data() + a;
        run.First = firsts.data() + a;
        Add_Axial_Peak_Derivatives(w.pat, nth(w.phases, r.Phase), r, j, derivative_row(w, j, np), run);
    }
    int k = 0;
    for (int q = q0; q < q1; ++q) {
        const Point_Call& c = elem(calls, q);
        const float yc = k < m && at[k] == q ? sums[k++] : 0.0f;
        point_rest(w, n, np, c.i, c.x, yc, false,
                   std::span<float>(w.stretch_deriv.data() + static_cast<std::size_t>(q) * row, static_cast<std::size_t>(np)),
                   dglb, st, elem(w.stretch_values, q), &bkg_terms);
    }
    return true;
}

// A stretch of points: their values and derivative rows on the engine's threads, each
// task from the background interval state that the points before it leave, then the
// run state and the normal equations fed in point order, so that every sum is that of
// the point calls one after another.
void points_batch(int n, std::span<const Point_Call> calls) {
    Pattern_Work& w = work_of(n);
    const int np = npar();
    const int count = static_cast<int>(calls.size());
    if (count == 0) return;
    const bool refined = np > 0 && w.pat.Refined;
    const std::size_t row = static_cast<std::size_t>(std::max(np, 1));
    const std::size_t bkg_entries = background_refined(w, n, np) ? w.dglb.size() : 0;
    w.stretch_values.resize(static_cast<std::size_t>(count));
    w.stretch_deriv.resize(static_cast<std::size_t>(count) * row);
    const int tasks = (count + Points_Per_Task - 1) / Points_Per_Task;
    w.stretch_states.resize(static_cast<std::size_t>(tasks));
    for (int t = 0; t < tasks; ++t) {
        elem(w.stretch_states, t) = w.bkg_state;
        if (np <= 0 || bkg_entries == 0) continue;
        const int end = std::min(count, (t + 1) * Points_Per_Task);  // the last task is short; a full one would run past the points
        for (int q = t * Points_Per_Task; q < end; ++q)
            Advance_Background_Interval(w.bkg, elem(calls, q).i, elem(calls, q).x,
                                        w.bkg_state);
    }
    // Where peaks are wanted without their shape derivatives (no derivatives, or a phase
    // whose refined parameters all enter through the intensity), every point keeps its
    // peaks' values for the next calculation (at most Max_Memo_Slots in all).
    bool memo = !w.tof && !w.ed && !refined;
    if (!w.tof && !w.ed && refined)
        for (const Point_Phase_Inputs& ph : w.phases)
            if (ph.Plan && ph.Plan->Other.empty()) memo = true;
    const auto make_memo_slots = [&w, n, calls] {
        if (w.memo_slots.size() < static_cast<std::size_t>(Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS))
            w.memo_slots.resize(static_cast<std::size_t>(Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS));
        for (const Point_Call& c : calls) {
            if (c.i < 1 || static_cast<std::size_t>(c.i) > w.memo_slots.size() || c.first <= 0 || c.last < c.first) continue;
            auto& v = nth(w.memo_slots, c.i);
            const std::size_t want = static_cast<std::size_t>(c.last - c.first + 1);
            if (v.size() >= want) continue;
            if (w.memo_slot_total + want - v.size() > Max_Memo_Slots) continue;
            w.memo_slot_total += want - v.size();
            v.resize(want);
        }
    };
    Bragg_Profile_Store* kept = bragg_keeps_profiles(n) ? &w.bragg_kept : nullptr;
    if (kept && w.tof)
        kept->Begin_Stretch(calls, nth(Cycle_Patterns, n).NPTS, w.nref,
                            [&w, n](int j, Peak_Shape_Key& key) { return tof_peak_shape(w, n, j, key); });
    else if (kept)
        kept->Begin_Stretch(calls, nth(Cycle_Patterns, n).NPTS, w.pat, w.phases, w.prof);
    const Pattern_Work& cw = w;
    bool rows_given = true;  // the Bragg store's point rows given out to the points
    // The pattern's column of YC (element i-1 of point i).
    float* yc_column = YC.data.data() + static_cast<std::size_t>(YC.n1) * static_cast<std::size_t>(n - 1);
    bool yc_written = false;  // the points' values are in YC already
    // (Not where background derivatives are wanted: the point routine forms them.)
    if (!refined && bkg_entries == 0 && Reflection_Major_Points &&
        plain_axial_points(w, calls, memo, kept, np, make_memo_slots, rows_given, yc_column)) {
        if (kept && !rows_given) kept->Rows_Left_Untouched();
        yc_written = true;
    } else {
        if (memo) make_memo_slots();
        const bool by_reflection = !memo && axial_derivatives_taken(w, np);
        std::vector<int> bkg_terms;
        if (by_reflection) background_terms(n, np, bkg_entries, bkg_terms);
        odx::Run_Tasks(tasks, std::min(Engine_Threads(), tasks), [&cw, &w, &bkg_terms, calls, count, n, np, row, memo, kept, bkg_entries, by_reflection](int t) {
            thread_local std::vector<float> dglb;
            dglb.assign(bkg_entries, 0.0f);
            Background_Interval_State st = elem(w.stretch_states, t);
            const int end = std::min(count, (t + 1) * Points_Per_Task);  // the last task is short; a full one would run past the points
            if (by_reflection && axial_derivative_points(w, n, np, calls, t * Points_Per_Task, end, row, kept,
                                                         std::span<float>(dglb.data(), dglb.size()), st, bkg_terms))
                return;
            // The task's abscissas: a point's peaks may be formed at the points after it.
            thread_local std::vector<float> xs;
            xs.clear();
            for (int q = t * Points_Per_Task; q < end; ++q) xs.push_back(elem(calls, q).x);
            for (int q = t * Points_Per_Task; q < end; ++q) {
                const Point_Call& c = elem(calls, q);
                std::span<float> deriv(w.stretch_deriv.data() + static_cast<std::size_t>(q) * row, static_cast<std::size_t>(np));
                Profile_Memo_Slot* slots = nullptr;
                if (memo && c.i >= 1 && static_cast<std::size_t>(c.i) <= w.memo_slots.size() && c.first > 0 && c.last >= c.first) {
                    auto& v = nth(w.memo_slots, c.i);
                    if (v.size() >= static_cast<std::size_t>(c.last - c.first + 1)) slots = v.data();
                }
                point_value(cw, n, np, c.i, c.first, c.last, c.x, deriv, std::span<float>(dglb.data(), dglb.size()), st, elem(w.stretch_values, q), slots,
                            kept ? kept->Slots(c.i) : nullptr,
                            std::span<const float>(xs).subspan(static_cast<std::size_t>(q - t * Points_Per_Task + 1)));
            }
        });
    }
    // The run state point by point; the normal equations take the rows where the
    // threads left them, in runs of points between unusable profile requests.
    if (refined) {
        w.stretch_residual.resize(static_cast<std::size_t>(count));
        w.stretch_weight.resize(static_cast<std::size_t>(count));
        for (int q = 0; q < count; ++q) {
            elem(w.stretch_residual, q) = elem(w.stretch_values, q).residual;
            elem(w.stretch_weight, q) = elem(w.stretch_values, q).weight;
        }
    }
    int added = 0;
    auto add_up_to = [&](int q1) {
        if (refined && q1 > added)
            Add_Normal_Points(np, q1 - added, w.stretch_deriv.data() + static_cast<std::size_t>(added) * row,
                              w.stretch_residual.data() + added, w.stretch_weight.data() + added, RJAC.data.data(), RJAC.n1,
                              VX.data.data());
        added = std::max(added, q1);
    };
    const bool ml_variance = refined && pattern_of(n).Iwg == 1;
    for (int q = 0; q < count && !yc_written; ++q) {
        const Point_Value& v = elem(w.stretch_values, q);
        const int i = elem(calls, q).i;
        if (v.illegal) {
            add_up_to(q);
            stop_on_unusable_profile();
            yc_column = YC.data.data() + static_cast<std::size_t>(YC.n1) * static_cast<std::size_t>(n - 1);
        }
        yc_column[i - 1] = v.yc;
        if (ml_variance) VAR(i - 1, n - 1) = v.var;
    }
    add_up_to(count);
    // The derivatives of the last point, as the point call leaves them.
    std::copy_n(w.stretch_deriv.data() + static_cast<std::size_t>(count - 1) * row, np, w.deriv.data());
}

// Points whose derivative rows are held together at most (at least four tasks per
// thread, and a block of the normal-matrix builder): the stretch goes through in
// batches, one after another.
constexpr int Batch_Points = 1024;

}  // namespace

void points(int n, std::span<const Point_Call> calls) {
    // Without refined parameters a point holds no derivative row: one batch.
    const std::size_t batch = npar() == 0 ? std::max<std::size_t>(calls.size(), 1) : static_cast<std::size_t>(std::max(
        {Batch_Points, 4 * Points_Per_Task * std::max(Engine_Threads(), 1), npar() > 0 ? Normal_Block_Points(npar()) : 0}));
    for (std::size_t at = 0; at < calls.size(); at += batch)
        points_batch(n, calls.subspan(at, std::min(batch, calls.size() - at)));  // the last batch is short; a full one would run past calls
}

// The ring of pattern n: MaxOVERL rows, or the most reflections one point needs.
int derivative_window(int n) {
    Pattern_Work& w = work_of(n);
    const int npts = nth(Cycle_Patterns, n).NPTS;
    int span = 1;
    const KR_Decoder decode(MaxREFLX);
    for (int i = 0; i < npts; ++i) {
        const int code = KR(i, n - 1);
        if (code == MaxREFLX) continue;
        const int first = decode.First(code);
        const int last = decode.Last(code);
        if (first != 0 && last >= first) span = std::max(span, last - first + 1);
    }
    set_derivative_window(w, std::min(w.nref, std::max(MaxOVERL, span)), npar());  // a window wider than the nref reflections held would reach past them
    return w.window;
}

}  // namespace cycle_detail

}  // namespace korvane
