#pragma once
// The per-pattern work of the least-squares cycles and what the files of the cycle
// calculations share: ordering, reflections, points and agreement factors.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "cycles/cycle_state.h"
#include "cycles/refinement_cycles.h"
#include "math/profiles/axial_divergence.h"
#include "profiles/background.h"
#include "profiles/calculation_modes.h"
#include "profiles/contributing_reflections.h"
#include "profiles/energy_dispersive_profiles.h"
#include "profiles/point_intensity.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "report/bragg_r_factors.h"
#include "state/dimensions.h"
#include "state/dynamic_array.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/record_access.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/nuclear_kernel.h"

namespace korvane::cycle_detail {

constexpr int out_unit = 7;
constexpr int sum_unit = 8;
constexpr float rad_to_deg = 57.29578f;

inline int npatt() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }
inline int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }
inline int npar() { return std::clamp(NREFPAR, 0, MaxPARAM); }

inline bool contributes(int k, int n) {
    return Run_Flags.NPATT == 1 || phase_pattern_of(k, n).Contribution != 0;
}

// What the calculation of one point gives: the calculated intensity, and for a
// refined pattern the residual, the weight and the variance of the weighting scheme.
struct Point_Value {
    float yc = 0.0f;
    float residual = 0.0f, weight = 0.0f, var = 0.0f;
    bool illegal = false;  // unusable profile request of the fast routine pair
};

// One reflection as the ordering pass made it: the bits of its own inputs, and all
// that compute_reflection writes for it without derivatives.
struct Ordered_Reflection {
    std::uint32_t pass = 0;  // 0: none
    std::array<std::uint32_t, 14> in{};
    std::array<std::uint32_t, 13> out{};  // FF CORR REFS(1..4) HALFG HALFL GAM ASFA BSFA FHASEN
    Reflection_Profile prof;
    int bg = 0, bl = 0;
};

// A reflection's profile as compute_reflection last made it without derivatives, with
// the bits of its own profile inputs and the generation of the pattern's profile values
// it was made from.
struct Kept_Profile {
    std::uint32_t gen = 0;  // 0: none
    std::array<std::uint32_t, 13> in{};
    Reflection_Profile made;
    int bg = 0, bl = 0;
};

// One share of a stretch's points as plain_axial_points reads them, made from the calls
// alone: the points that reflections reach, in order (abscissa, point, range, place in
// the stretch), and each reflection's run [a, b) among them (j, a, b).
struct Plain_Share {
    std::vector<float> xs;
    std::vector<int> points, firsts, lasts, at;
    bool ascending = true;
    std::vector<std::array<int, 3>> runs;
};

// Per-pattern work of the cycles.
struct Pattern_Work {
    int nref = 0;
    std::vector<Reflection_Profile> prof;
    // The magnetic part of each reflection's squared structure factor (phases of types
    // -6 and +-10 with symmetry code 2; 0 otherwise), for the phase-contribution file.
    std::vector<float> magnetic_ff;
    // Codes 7 and 12: each reflection's axial-divergence set-up, made with its profile
    // once per calculation (prof[r].Axial points here).
    std::vector<odx::Axial_Cache_Type> axial;
    // Codes 7 and 12 without derivatives: each reflection's shape at the last calculation
    // (prof[r].Memo points here), the last tag given, and per point (0-based) its kept
    // values, one slot per reflection of its range.
    std::vector<Peak_Memo> memo;
    std::uint32_t memo_counter = 0;
    int shapes_made = 0;  // memos that took a new shape since the set-up
    std::vector<std::vector<Profile_Memo_Slot>> memo_slots;
    std::size_t memo_slot_total = 0;
    // The same reflection by reflection (plain_axial_points): each reflection's values at
    // the points of its reach (kept_total of them in all), whether it has room for the
    // stretch at hand, and its first and last point (0-based) among the calls of the
    // last stretch laid out.
    std::vector<Peak_Values_Kept> kept_values;
    std::size_t kept_total = 0;
    std::vector<char> kept_room;
    std::vector<Point_Call> kept_calls;
    std::vector<int> kept_from, kept_to;
    // The shares of the stretch whose calls are kept_calls, for the share size
    // plain_share_size (0: none made), and whether those calls pass plain_axial_points'
    // test of ascending ranges, with the first and last reflection of their ranges.
    // The Bragg store's version of the layout whose calls kept_calls holds (0: none known).
    std::uint64_t kept_calls_layout = 0;
    std::vector<Plain_Share> plain_shares;
    int plain_share_size = 0;
    bool plain_ascending = false;
    int plain_first = 0, plain_last = 0;
    // Derivative rows of the reflections, a ring of `window` rows of npar: reflection r
    // (0-based) in row r % window. The points of a stretch need at most window rows.
    std::vector<float> dersto;
    int window = 1;
    std::vector<std::vector<Param_Role>> roles;  // per phase
    std::vector<Role_Plan> plans;                // per phase, the roles grouped
    std::vector<std::vector<Fast_Role>> fast_roles;  // per phase, the fast pair's roles
    std::vector<std::vector<Fast_Role>> fast_beyond_roles;  // and those beyond AsyLim
    std::vector<std::vector<int>> specials;      // per phase: first slots of its special reflections
    std::vector<Point_Phase_Inputs> phases;
    // Per phase of code 7 or 12, the roles, plan and inputs of its peaks beyond AsyLim
    // (used where they differ from those above).
    std::vector<std::vector<Param_Role>> beyond_roles;
    std::vector<Role_Plan> beyond_plans;
    std::vector<Point_Phase_Inputs> beyond_phases;
    Point_Pattern_Inputs pat;
    Background_Model bkg;
    Background_Interval_State bkg_state;
    std::vector<float> deriv, dglb;
    std::vector<Excluded_Region> excluded;
    // A stretch of points calculated together: per point its values and derivative row,
    // per task the background interval state it starts from.
    std::vector<Point_Value> stretch_values;
    std::vector<float> stretch_deriv, stretch_residual, stretch_weight;
    std::vector<Background_Interval_State> stretch_states;
    // Nuclear structure factors calculated ahead: per reflection a flag, the value and
    // the derivative row that the kernel would add to DERIV.
    std::vector<char> sf_ready;
    std::vector<float> sf_value, sf_deriv;
    int sf_first = 0;  // reflection (0-based) of the first row
    // Per reflection (the first ones, within a budget) the operator sums of its atoms
    // kept from the last calculation: the atoms that did not move take them again.
    std::vector<Nuclear_Sum_Memo> sf_memo;
    // Time of flight: the reflections, the inputs and roles of every phase and the rows
    // of the derivative table.
    bool tof = false;
    std::vector<Tof_Reflection> tof_refl;
    std::vector<Tof_Inputs> tof_in;
    std::vector<std::vector<signed char>> tof_roles;
    std::vector<const float*> rows;
    // Constant wavelength: the routine pair of the pattern's calculation mode.
    Routine_Pair pair = Routine_Pair::General;
    // Energy dispersive: the reflections, the inputs and roles of every phase.
    bool ed = false;
    std::vector<Ed_Reflection> ed_refl;
    std::vector<Ed_Inputs> ed_in;
    std::vector<std::vector<Param_Role>> ed_roles;
    std::vector<Ed_Phase_Inputs> ed_phases;
    std::vector<std::vector<int>> ed_vectors;  // propagation-vector component numbers of each phase
    // The points' profile values kept for the Bragg R factors (bragg_keeps_profiles).
    Bragg_Profile_Store bragg_kept;
    // The last ordering of the reflections: the bits of what its positions and widths
    // were made from (empty: none kept), its runs of contributing reflections, and the
    // first reflection (0-based) that no point reaches; the orderings made in full.
    // The inputs of the last background calculation (empty: none) and what it gave.
    std::vector<std::uint32_t> bkg_key;
    std::vector<float> bkg_values;
    std::vector<std::uint32_t> order_key;
    Contributing_Result order_result;
    int order_unreached = 0;
    // The reach of the last runs made (empty: none), those runs and the last reflection
    // they reach: a width change that moves no range end keeps them.
    std::vector<int> reach_key;
    Contributing_Result reach_result;
    int reach_last = 0;
    int ordering_passes = 0;
    // Constant wavelength: what the last ordering pass made of each reflection (by its
    // index then), with the bits of the values it was made from, for the reflection pass
    // without derivatives that follows with the same values (ordered_ok when it does).
    std::vector<Ordered_Reflection> ordered;
    std::vector<std::uint32_t> ordered_key;
    std::uint32_t ordered_pass = 0;
    bool ordered_fresh = false;  // an ordering pass since the last reflection pass began
    bool ordered_ok = false;
    int ordered_taken = 0;  // reflections taken from an ordering pass since the set-up
    // Constant wavelength without derivatives: the profile of each reflection (by its
    // index), kept while the values every profile is made from (profile_key, its
    // generation profile_gen) and the reflection's own inputs stay bitwise the same; an
    // atom move changes only the intensities.
    std::vector<Kept_Profile> kept_profiles;
    std::vector<std::uint32_t> profile_key;
    std::uint32_t profile_gen = 0;
    int profiles_kept = 0;  // profiles taken from kept_profiles since the set-up
};
inline std::vector<Pattern_Work> Work;
// Points outside the excluded regions and those among them with Bragg contributions.
struct Point_Count {
    int all = 0, bragg = 0;
};
inline std::array<Point_Count, Max_Patterns> Point_Counts{};

inline Pattern_Work& work_of(int n) { return nth(Work, n); }

inline float* derivative_row(Pattern_Work& w, int r, int np) {
    return w.dersto.data() + static_cast<std::size_t>(r % w.window) * static_cast<std::size_t>(np);
}
inline const float* derivative_row(const Pattern_Work& w, int r, int np) {
    return w.dersto.data() + static_cast<std::size_t>(r % w.window) * static_cast<std::size_t>(np);
}

// Set while the reflections are prepared only to be ordered by position: their width
// records come with the sweep that follows.
inline bool Ordering_Pass = false;
// Set while the ordering pass leaves out the structure factors: the reflections that
// the points reach take theirs in the reflection pass, the others after the sort.
inline bool Ordering_Without_Structure_Factors = false;

inline std::span<const float> column(const Dyn_Array<float>& a, int n, int count) {
    return std::span<const float>(a.data.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(a.n1),
                                  static_cast<std::size_t>(std::max(count, 0)));
}
inline std::span<float> column_w(Dyn_Array<float>& a, int n, int count) {
    return std::span<float>(a.data.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(a.n1),
                            static_cast<std::size_t>(std::max(count, 0)));
}

// The run's derivative row of one reflection.
inline std::span<float> global_deriv() { return std::span<float>(DERIV.data.data(), DERIV.data.size()); }

// Where an ordering key goes: appended to out, or compared with the words of kept.
struct Key_Sink {
    std::vector<std::uint32_t>* out = nullptr;
    const std::vector<std::uint32_t>* kept = nullptr;
    std::size_t at = 0;
    bool same = true;
    // count words of 32 bits at p.
    void words(const void* p, std::size_t count) {
        if (out != nullptr) {
            const std::size_t o = out->size();
            out->resize(o + count);
            if (count > 0) std::memcpy(out->data() + o, p, 4 * count);
            return;
        }
        if (!same) return;
        if (at + count > kept->size() || (count > 0 && std::memcmp(kept->data() + at, p, 4 * count) != 0)) same = false;
        at += count;
    }
    void put(float v) { words(&v, 1); }
    void put_int(int v) {
        const std::uint32_t u = static_cast<std::uint32_t>(v);
        words(&u, 1);
    }
    // The first count entries of column n (1-based) of a: their bits, or as integers.
    template <class T>
    void put_column(const Dyn_Array<T>& a, int n, int count) {
        if constexpr (sizeof(T) == 4) {
            if (count > 0) words(&a(0, n - 1), static_cast<std::size_t>(count));
        } else {
            for (int r = 0; r < count; ++r) put_int(static_cast<int>(a(r, n - 1)));
        }
    }
};

// cycle_calculations.cpp
void set_derivative_window(Pattern_Work& w, int rows, int np);
void refresh_pattern_inputs(int n);

// cycle_reflections.cpp
Tof_Inputs tof_inputs(int k, int n);
int special_slot(int r, int n);
void compute_tof_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l,
                            std::span<float> scratch = global_deriv(), bool quiet = false);
Ed_Inputs ed_inputs(int k, int n);
void compute_ed_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l);
void negative_width_records(const Pattern_Work& w, float two_theta, int k, int bg, int bl, int& neg_g, int& neg_l);
void compute_reflection(int r, int n, int np, std::span<float> dersto, int& neg_g, int& neg_l);
void refresh_profile_key(int n);
bool point_atoms_only(int n, const Phase_Record& ph, int first);
void new_kernel_pass();
void reflection(int k, int n, bool& neg_g, bool& neg_l);
void structure_factors_ahead(Pattern_Work& w, int n, int k0, int k1, bool derivs);
void reflections(int k0, int k1, int n, bool& neg_g, bool& neg_l);

// cycle_ordering.cpp
void check_ordered(int n, bool start);
bool take_ordered(int r, int n, int np, int& neg_g, int& neg_l);
bool tof_reflections_independent(int n);

// cycle_points.cpp
void background(int n);
std::vector<std::span<const float>> additional_background_profiles(int n, int npts);
float point_background(int n, int i);
std::span<const float> point_backgrounds(int n, int npts, std::vector<float>& store);
void point(int& i, int n, float x);
bool bragg_keeps_profiles(int n);
void points(int n, std::span<const Point_Call> calls);
int derivative_window(int n);

// cycle_r_factors.cpp
float residual_sum(int n, int cycle, int iconv);
void agreement_stats(int n);
void reliability_factors(int n, bool list, bool last, int cycle, std::string_view tag);
void bragg_r_factors(bool list, int cycle);
std::string non_finite_agreement();

}  // namespace korvane::cycle_detail
