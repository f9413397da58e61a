#include "run/cycle_calculations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cell/cell_type.h"
#include "cycles/cycle_background.h"
#include "cycles/cycle_results.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_equations.h"
#include "cycles/normal_matrix_builder.h"
#include "data/intensity_factor.h"
#include "math/parallel_tasks.h"
#include "math/profiles/axial_divergence.h"
#include "data/observed_data.h"
#include "data/preferred_orientation.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "profiles/background.h"
#include "profiles/calculation_modes.h"
#include "profiles/contributing_reflections.h"
#include "profiles/energy_dispersive_profiles.h"
#include "profiles/fast_profiles.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "report/bragg_r_factors.h"
#include "report/end_of_run.h"
#include "report/reliability_factors.h"
#include "run/cycle_calculations_internal.h"
#include "run/export_files.h"
#include "run/rigid_body_runs.h"
#include "run/run_setup.h"
#include "run/single_crystal_setup.h"
#include "run/structure_factor_dispatch.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"
#include "state/sequential_series.h"
#include "reflections/propagation_vectors.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/species_table.h"

namespace korvane {

namespace {

constexpr int out_unit = 7;
constexpr int sum_unit = 8;
constexpr float rad_to_deg = 57.29578f;

int npatt() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }
int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }
int npar() { return std::clamp(NREFPAR, 0, MaxPARAM); }

Pattern_Record& pattern_of(int n) { return Pattern_Records[static_cast<std::size_t>(n - 1)]; }
Phase_Record& phase_of(int k) { return Phase_Records[static_cast<std::size_t>(k - 1)]; }
Phase_Pattern_Slots& slots_of(int k, int n) {
    return Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
}
std::array<int, N_Phase_Slots>& numbers_of(int k, int n) {
    return Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
}

bool contributes(int k, int n) {
    return Run_Flags.NPATT == 1 || phase_of(k).Pattern[static_cast<std::size_t>(n - 1)].Contribution != 0;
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

// Per-pattern work of the cycles.
struct Pattern_Work {
    int nref = 0;
    std::vector<Reflection_Profile> prof;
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
    // Derivative rows of the reflections, a ring of `window` rows of npar: reflection r
    // (0-based) in row r % window. The points of a stretch need at most window rows.
    std::vector<float> dersto;
    int window = 1;
    std::vector<std::vector<Param_Role>> roles;  // per phase
    std::vector<Role_Plan> plans;                // per phase, the roles grouped
    std::vector<std::vector<int>> specials;      // per phase: first slots of its special reflections
    std::vector<Point_Phase_Inputs> phases;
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
};
std::vector<Pattern_Work> Work;
// Points outside the excluded regions and those among them with Bragg contributions.
struct Point_Count {
    int all = 0, bragg = 0;
};
std::array<Point_Count, Max_Patterns> Point_Counts{};

Pattern_Work& work_of(int n) { return Work[static_cast<std::size_t>(n - 1)]; }

float* derivative_row(Pattern_Work& w, int r, int np) {
    return w.dersto.data() + static_cast<std::size_t>(r % w.window) * static_cast<std::size_t>(np);
}
const float* derivative_row(const Pattern_Work& w, int r, int np) {
    return w.dersto.data() + static_cast<std::size_t>(r % w.window) * static_cast<std::size_t>(np);
}

// Row pointers of every reflection into the ring, for the time-of-flight points.
void point_rows(Pattern_Work& w, int np) {
    if (!w.tof) return;
    w.rows.resize(static_cast<std::size_t>(w.nref));
    for (int r = 0; r < w.nref; ++r) w.rows[static_cast<std::size_t>(r)] = derivative_row(w, r, np);
}

// A ring of rows rows (at least one), zeroed when its size changes.
void set_derivative_window(Pattern_Work& w, int rows, int np) {
    rows = std::max(rows, 1);
    const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(np);
    if (rows == w.window && w.dersto.size() == size) return;
    w.window = rows;
    w.dersto.assign(size, 0.0f);
    point_rows(w, np);
}

// Set while the reflections are prepared only to be ordered by position: their width
// records come with the sweep that follows.
bool Ordering_Pass = false;
// Set while the ordering pass leaves out the structure factors: the reflections that
// the points reach take theirs in the reflection pass, the others after the sort.
bool Ordering_Without_Structure_Factors = false;

std::span<const float> column(const Dyn_Array<float>& a, int n, int count) {
    return std::span<const float>(a.data.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(a.n1),
                                  static_cast<std::size_t>(std::max(count, 0)));
}
std::span<float> column_w(Dyn_Array<float>& a, int n, int count) {
    return std::span<float>(a.data.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(a.n1),
                            static_cast<std::size_t>(std::max(count, 0)));
}

Tof_Inputs tof_inputs(int k, int n);
Ed_Inputs ed_inputs(int k, int n);
void structure_factors_ahead(Pattern_Work& w, int n, int k0, int k1, bool derivs);

// The pattern-level inputs of the point routine (they change with the refined values).
void refresh_pattern_inputs(int n) {
    Pattern_Work& w = work_of(n);
    const Pattern_Record& p = pattern_of(n);
    const auto& g = p.Global_Parameters;
    w.pat.Zero = g[Global_Zero - 1];
    w.pat.SyCos = g[Global_SyCos - 1];
    w.pat.SySin = g[Global_SySin - 1];
    w.pat.Cos2Theta_Shift = Cos2Theta_Shift[static_cast<std::size_t>(n - 1)];
    w.pat.Wdt = p.Wdt;
    w.pat.AsyLim = p.AsyLim;
    w.pat.Refined = std::abs(p.Job) <= 1 || p.Job == 4;
    w.pat.Pseudo_Voigt_Mode = Pattern_Modes[static_cast<std::size_t>(n - 1)].Calculation_Mode >= 10;
    if (w.tof)
        for (int k = 1; k <= nphase() && k <= static_cast<int>(w.tof_in.size()); ++k)
            w.tof_in[static_cast<std::size_t>(k - 1)] = tof_inputs(k, n);
    if (w.ed)
        for (int k = 1; k <= nphase() && k <= static_cast<int>(w.ed_in.size()); ++k)
            w.ed_in[static_cast<std::size_t>(k - 1)] = ed_inputs(k, n);
    cycle_detail::Refresh_Micro_Phases(n);
}

Reflection_Setup_Inputs setup_inputs(int k, int n) {
    const Pattern_Record& p = pattern_of(n);
    const Phase_Pattern_Record& pp = phase_of(k).Pattern[static_cast<std::size_t>(n - 1)];
    Reflection_Setup_Inputs in;
    in.Npr = pp.Npr;
    in.Par = slots_of(k, n).Value.data();
    in.Par_Num = numbers_of(k, n).data();
    for (int g = 0; g < glb::Count; ++g) {
        in.Glb[static_cast<std::size_t>(g)] = p.Global_Parameters[static_cast<std::size_t>(g)];
        in.Glb_Num[static_cast<std::size_t>(g)] = p.Global_Numbers[static_cast<std::size_t>(g)];
    }
    in.Lambda1 = p.Lambda1;
    in.Lambda2 = p.Lambda2;
    in.AsyLim = p.AsyLim;
    in.Lam2_Widths = p.Ratio_Sign == 1;
    in.Cos2Theta_Shift = Cos2Theta_Shift[static_cast<std::size_t>(n - 1)];
    in.Ph_Shift = pp.Ph_Shift != 0;
    return in;
}

// The time-of-flight quantities of phase k in pattern n: the phase's slots (widths on
// the slots of U V W, Gam-2..0, alpha and beta), the pattern's zero, Dtt1, Dtt2 and
// the 2 sin(theta) of the bank.
Tof_Inputs tof_inputs(int k, int n) {
    const Pattern_Record& p = pattern_of(n);
    const auto& v = slots_of(k, n).Value;
    const auto& num = numbers_of(k, n);
    Tof_Inputs in;
    in.Npr = phase_of(k).Pattern[static_cast<std::size_t>(n - 1)].Npr;
    auto slot_par = [&](Tof_Par t, int s) {
        in.Value[static_cast<std::size_t>(t)] = v[static_cast<std::size_t>(s - 1)];
        in.Num[static_cast<std::size_t>(t)] = num[static_cast<std::size_t>(s - 1)];
    };
    auto glb_par = [&](Tof_Par t, int g) {
        in.Value[static_cast<std::size_t>(t)] = p.Global_Parameters[static_cast<std::size_t>(g - 1)];
        in.Num[static_cast<std::size_t>(t)] = p.Global_Numbers[static_cast<std::size_t>(g - 1)];
    };
    slot_par(Tof_Par::Scale, slot::Scale);
    slot_par(Tof_Par::Sig2, slot::U);
    slot_par(Tof_Par::Sig1, slot::V);
    slot_par(Tof_Par::Sig0, slot::W);
    slot_par(Tof_Par::Z1, slot::GauSiz);
    slot_par(Tof_Par::LorStr, slot::LorStr);
    slot_par(Tof_Par::Gam2, 46);
    slot_par(Tof_Par::Gam1, 47);
    slot_par(Tof_Par::Gam0, 48);
    slot_par(Tof_Par::LStr, 49);
    slot_par(Tof_Par::Alph0, slot::Asy1);
    slot_par(Tof_Par::Beta0, slot::Asy2);
    slot_par(Tof_Par::Alph1, slot::Asy3);
    slot_par(Tof_Par::Beta1, slot::Asy4);
    for (int i = 0; i < 6; ++i) slot_par(static_cast<Tof_Par>(static_cast<int>(Tof_Par::Cell_A) + i), slot::Cell_A + i);
    glb_par(Tof_Par::Zero, Global_Zero);
    glb_par(Tof_Par::Dtt1, Global_SyCos);
    glb_par(Tof_Par::Dtt2, Global_SySin);
    in.Bank_2Sin = p.Global_Parameters[Global_Lambda - 1];
    return in;
}

// First slot of the individual parameters of reflection r (0-based) of pattern n, 0
// for an ordinary reflection.
int special_slot(int r, int n) {
    if (!SPEC_REF.allocated || !ICOD.allocated || (SPEC_REF(r, n - 1) & 1) == 0) return 0;
    const int c = ICOD(r, n - 1);
    return c >= 1 && c + 4 <= N_Phase_Slots ? c : 0;
}

// Layer broadening of a phase with a layer axis (LAYER_A, _B, _C): for a reflection
// whose two indices off the axis (rounded) are not both 0, the factor times the index
// along the axis; else 0.
float layer_width(const Phase_Record& ph, const std::array<float, 3>& H, float factor) {
    const int axis = ph.Layer_Axis - 1;
    if (axis < 0 || axis > 2) return 0.0f;
    const long o1 = std::lround(H[static_cast<std::size_t>((axis + 1) % 3)]);
    const long o2 = std::lround(H[static_cast<std::size_t>((axis + 2) % 3)]);
    if (o1 == 0 && o2 == 0) return 0.0f;
    return factor * H[static_cast<std::size_t>(axis)];
}

Nuclear_Sum_Memo* sum_memo(Pattern_Work& w, int r) {
    return r >= 0 && r < static_cast<int>(w.sf_memo.size()) ? &w.sf_memo[static_cast<std::size_t>(r)] : nullptr;
}

// The run's derivative row of one reflection.
std::span<float> global_deriv() { return std::span<float>(DERIV.data.data(), DERIV.data.size()); }

// The nuclear structure factor of reflection r (0-based) of phase k in pattern n: the
// one calculated ahead when there is one, otherwise the kernel's, with its derivatives
// added to d (DERIV unless given) when derivs.
void nuclear_sf(Pattern_Work& w, int n, int r, int k, int first, const odx::Vec3& h, float s2, float& ff, bool derivs,
                std::span<float> d = global_deriv()) {
    const Phase_Record& ph = phase_of(k);
    if (r < static_cast<int>(w.sf_ready.size()) && w.sf_ready[static_cast<std::size_t>(r)]) {
        w.sf_ready[static_cast<std::size_t>(r)] = 0;
        const int np = npar();
        const std::size_t row = static_cast<std::size_t>(r - w.sf_first) * static_cast<std::size_t>(np);
        ff = w.sf_value[static_cast<std::size_t>(r - w.sf_first)];
        // DERIV was cleared for the reflection: adding the row gives the kernel's sums.
        if (!derivs) return;
        for (int i = 0; i < np; ++i) d[static_cast<std::size_t>(i)] += w.sf_deriv[row + static_cast<std::size_t>(i)];
        return;
    }
    Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff, derivs ? d : std::span<float>(),
                     sum_memo(w, r));
}

// The records of a time-of-flight reflection of phase k whose widths had to be replaced.
void tof_width_messages(int k, const Tof_Reflection& out, bool bg, bool bl) {
    if (bg)
        rt::write(out_unit, "(a,f8.3,a,i4,a,f14.4,a)", " => Square of Gaussian-FWHM <0 :", out.Sigma2_Calc,
                  " for phase no. ", k, " at TOF:", out.T0, " Fixing to HG=1.0e-10");
    if (bl)
        rt::write(out_unit, "(a,f8.3,a,i4,a,f14.4,a)", " => Lorentzian-FWHM <0 :", out.Gamma_Calc, " for phase no. ", k,
                  " at TOF:", out.T0, " Fixing to HL=1.0e-10");
}

// Time-of-flight reflection r (0-based) of pattern n, its derivatives gathered in
// scratch (DERIV unless given, np entries). Quiet: the replaced widths are only
// flagged in neg_g and neg_l, for the caller to list.
void compute_tof_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l,
                            std::span<float> scratch = global_deriv(), bool quiet = false) {
    Pattern_Work& w = work_of(n);
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    const int k = code.phase;
    const Phase_Record& ph = phase_of(k);
    const float* par = slots_of(k, n).Value.data();
    const odx::Vec3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    Tof_Reflection& out = w.tof_refl[static_cast<std::size_t>(r)];
    if (q <= 0.0f) {
        out = Tof_Reflection{};
        std::fill(dersto.begin(), dersto.end(), 0.0f);
        return;
    }
    const float s2 = q / 4.0f, d = 1.0f / std::sqrt(q);
    const bool derivs = np > 0 && w.pat.Refined;
    float ff = FF(r, n - 1);
    if (derivs) std::fill(scratch.begin(), scratch.begin() + np, 0.0f);
    const bool sf = !(Ordering_Pass && Ordering_Without_Structure_Factors);
    const bool dispatched = sf && Dispatch_Structure_Factor(n, r + 1, k, h, s2, ff);   // types 6, -6, Isy 2
    if (dispatched) FF(r, n - 1) = ff;
    if (sf && !dispatched && ph.Nat > 0 && std::abs(ph.Jbt) != 2) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        if (!Rigid_Body_Reflection(n, r + 1, k, first, h, s2, ff))  // rigid bodies (rigid_body_runs.h)
            nuclear_sf(w, n, r, k, first, h, s2, ff, derivs, scratch);
        FF(r, n - 1) = ff;
    }
    REFS(r, 3, n - 1) = d;
    float corrected = ff;
    Preferred_Orientation_TOF(n, r, k, q, s2, h, Metric_Of_Cell(ph.Cell), corrected, derivs ? 1 : 0, scratch);
    const float corr = CORR(r, n - 1);
    float lp = 0.0f;
    Reflection_Intensity_Factor(k, n, d, 0.0f, 0.0f, 0.0f, lp, 1);
    lp *= static_cast<float>(MLT(r, n - 1));
    // Strain variance, size term and hkl shift of the phase's models (t = d).
    Tof_Inputs in = w.tof_in[static_cast<std::size_t>(k - 1)];
    cycle_detail::Reflection_Micro micro;
    cycle_detail::Reflection_Microstructure(r, n, k, 1, {h[0], h[1], h[2]}, q, d, micro);
    in.Strain_Deriv = micro.strain_deriv();
    in.Size_Deriv = micro.size_deriv();
    in.Shift_Deriv = micro.shift_deriv();
    in.Shift_First_Slot = micro.Shift_First_Slot;
    in.Slot_Num = numbers_of(k, n).data();
    in.Special_Slot = special_slot(r, n);
    in.Slot_Value = par;
    bool bg = false, bl = false;
    // Layer width Dtt1 d^3 n L^2 (L the cell length along the layer axis), as a variance.
    const int axis = ph.Layer_Axis - 1;
    const float WL = axis >= 0 && axis <= 2
                         ? layer_width(ph, {h[0], h[1], h[2]},
                                       in.Value[static_cast<std::size_t>(Tof_Par::Dtt1)] * d * d * d *
                                           ph.Cell.lengths[static_cast<std::size_t>(axis)] *
                                           ph.Cell.lengths[static_cast<std::size_t>(axis)])
                         : 0.0f;
    Calc_Reflection_Profiles_TOF(in, {h[0], h[1], h[2]}, micro.Strain, micro.Size, micro.Shift,
                                 GGI(r, n - 1) + WL * WL / 5.5451775f,
                                 CCI(r, n - 1), ALFI(r, n - 1), BETI(r, n - 1), SL_I(r, n - 1), ff, corr, np, dersto,
                                 out, bg, bl);
    if (!Ordering_Pass) {
        if (!quiet) tof_width_messages(k, out, bg, bl);
        if (bg) neg_g = true;
        if (bl) neg_l = true;
    }
    out.Intensity_Factor = lp;
    out.Deriv_First = 0;
    out.Deriv_End = 1 << 30;
    if (derivs) {
        for (int i = 0; i < np; ++i) dersto[static_cast<std::size_t>(i)] += scratch[static_cast<std::size_t>(i)];
        // The span of the row's nonzero entries, which the points add.
        int lo = np, hi = 0;
        for (int i = 0; i < np; ++i)
            if (dersto[static_cast<std::size_t>(i)] != 0.0f) {
                lo = std::min(lo, i);
                hi = i + 1;
            }
        out.Deriv_First = lo;
        out.Deriv_End = hi;
    }
    REFS(r, 0, n - 1) = out.Fwhm;
    // Position without the zero and the d^2 term (full position for profile 10), as
    // every reader of the reflection list adds them; GAM the pseudo-Voigt mixing.
    REFS(r, 1, n - 1) = out.T0;
    REFS(r, 2, n - 1) = lp;
    REFS(r, 4, n - 1) = out.Alpha;
    REFS(r, 5, n - 1) = out.Beta;
    GAM(r, n - 1) = out.Eta;
    HALFG(r, n - 1) = out.Sigma2;
}

// The energy-dispersive quantities of phase k in pattern n: the slots, the zero and
// the two energy constants StE1 and StE2 (global parameters 1 to 3).
Ed_Inputs ed_inputs(int k, int n) {
    const Pattern_Record& p = pattern_of(n);
    const Phase_Record& ph = phase_of(k);
    Ed_Inputs in;
    in.Npr = ph.Pattern[static_cast<std::size_t>(n - 1)].Npr;
    in.Par = slots_of(k, n).Value.data();
    in.Par_Num = numbers_of(k, n).data();
    in.Zero = p.Global_Parameters[Global_Zero - 1];
    in.StE1 = p.Global_Parameters[Global_SyCos - 1];
    in.StE2 = p.Global_Parameters[Global_SySin - 1];
    for (int g = 0; g < 3; ++g) in.Glb_Num[static_cast<std::size_t>(g)] = p.Global_Numbers[static_cast<std::size_t>(g)];
    in.Shift_Model = ph.ModS != 0;
    in.Shift_First_Slot = Hkl_Shift_First_Slot(ph.ModS);
    in.Size_Terms = ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3;
    return in;
}

// Energy-dispersive reflection r (0-based) of pattern n. A reflection of a phase that
// does not contribute to the pattern is left as it was.
void compute_ed_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    const int k = code.phase;
    if (k < 1 || k > nphase() || !contributes(k, n)) {
        std::fill(dersto.begin(), dersto.end(), 0.0f);  // its ring row may hold another reflection's
        return;
    }
    const Phase_Record& ph = phase_of(k);
    const float* par = slots_of(k, n).Value.data();
    const odx::Vec3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    Ed_Reflection& out = w.ed_refl[static_cast<std::size_t>(r)];
    if (q <= 0.0f) {
        out = Ed_Reflection{};
        out.Phase = k;
        std::fill(dersto.begin(), dersto.end(), 0.0f);
        return;
    }
    const float s2 = q / 4.0f, d = 1.0f / std::sqrt(q);
    const bool derivs = np > 0 && w.pat.Refined;
    float ff = FF(r, n - 1);
    if (derivs) std::fill(DERIV.data.begin(), DERIV.data.begin() + np, 0.0f);
    if (ph.Nat > 0 && ph.Jbt == 0) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        nuclear_sf(w, n, r, k, first, h, s2, ff, derivs);
        FF(r, n - 1) = ff;
    }
    float corrected = ff;
    Preferred_Orientation_ED(n, r, k, q, s2, h, Metric_Of_Cell(ph.Cell), corrected, derivs ? 1 : 0);
    const float corr = CORR(r, n - 1);
    float lp = 0.0f;
    Reflection_Intensity_Factor(k, n, d, 0.0f, 0.0f, 0.0f, lp, 1);
    lp *= static_cast<float>(MLT(r, n - 1));
    cycle_detail::Reflection_Micro micro;
    cycle_detail::Reflection_Microstructure(r, n, k, 1, {h[0], h[1], h[2]}, q, d, micro);
    bool bg = false, bl = false;
    Calc_Reflection_Profiles_ED(w.ed_in[static_cast<std::size_t>(k - 1)], {h[0], h[1], h[2]}, nullptr, micro.Strain,
                                micro.strain_deriv(), micro.Size, micro.size_deriv(), micro.Shift,
                                micro.shift_deriv(), GGI(r, n - 1), CCI(r, n - 1), ff, corr, np, dersto, out, bg, bl);
    out.Phase = k;
    out.Intensity_Factor = lp;
    if (derivs)
        for (int i = 0; i < np; ++i) dersto[static_cast<std::size_t>(i)] += DERIV[static_cast<std::size_t>(i)];
    REFS(r, 0, n - 1) = out.Fwhm;
    REFS(r, 1, n - 1) = out.Energy;
    REFS(r, 2, n - 1) = lp;
    REFS(r, 3, n - 1) = out.D;
    HALFG(r, n - 1) = out.HG;
    if (w.ed_in[static_cast<std::size_t>(k - 1)].Npr == Npr_TCH) {
        HALFL(r, n - 1) = out.HL;
        GAM(r, n - 1) = out.Eta;
    }
    if (bg && !Ordering_Pass) {
        rt::write_list(out_unit, " => Square of FWHM(G) < 0 at 2theta: ", out.Energy, " for phase no. ", k,
                       " -> Fixing to HG=1.0e-10");
        neg_g = true;
    }
    if (bl && !Ordering_Pass) {
        rt::write_list(out_unit, " => Lorentzian FWHM < 0 at Energy: ", out.Energy, " for phase no. ", k,
                       " -> Fixing to HL=1.0e-10");
        neg_l = true;
    }
}

// One record per reflection whose width had to be replaced (the fast pair has texts
// of its own).
void negative_width_records(const Pattern_Work& w, float two_theta, int k, int bg, int bl, int& neg_g, int& neg_l) {
    const bool fast = w.pair == Routine_Pair::Fast;
    if (bg != 0) {
        rt::write_list(out_unit, " => Square of FWHM(G) < 0 at 2theta: ", two_theta, " for phase no. ", k,
                       fast ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
        neg_g = -1;
    }
    if (bl != 0) {
        rt::write_list(out_unit, fast ? " => Lorentzian FWHM <0 at 2theta: " : " => Lorentzian FWHM < 0 at 2theta: ",
                       two_theta, " for phase no. ", k, fast ? "  Fixing to HL=1.0e-10" : " -> Fixing to HL=1.0e-10");
        neg_l = -1;
    }
}

// Profile, position and intensity of reflection r (0-based) of pattern n, with the
// derivative entries when np > 0. In the ordering pass neg_g and neg_l take the
// flags of the widths replaced (no record written).
void compute_reflection(int r, int n, int np, std::span<float> dersto, int& neg_g, int& neg_l) {
    Pattern_Work& w = work_of(n);
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    const int k = code.phase;
    const int iw = code.vector >= 1 ? code.vector : 1;
    const Phase_Record& ph = phase_of(k);
    const Pattern_Record& p = pattern_of(n);
    const float* par = slots_of(k, n).Value.data();
    const odx::Vec3 h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    const float s2 = q / 4.0f;
    const float lambda = iw == 2 ? p.Lambda2 : p.Lambda1;
    Reflection_Profile& out = w.prof[static_cast<std::size_t>(r)];
    const float sin2 = s2 * lambda * lambda;
    if (q <= 0.0f || sin2 >= 1.0f) {
        out = Reflection_Profile{};
        out.Phase = k;
        std::fill(dersto.begin(), dersto.end(), 0.0f);
        return;
    }

    // Structure factor with its derivatives by the atom parameters.
    const bool atoms = ph.Nat > 0 && (ph.Jbt == 0 || std::abs(ph.Jbt) == 2);
    const bool derivs = np > 0 && w.pat.Refined;
    float ff = FF(r, n - 1);
    if (derivs) std::fill(DERIV.data.begin(), DERIV.data.begin() + np, 0.0f);
    if (Dispatch_Structure_Factor(n, r + 1, k, h, s2, ff)) FF(r, n - 1) = ff;   // types 6, -6, Isy 2
    if (atoms && std::abs(ph.Jbt) != 2) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        nuclear_sf(w, n, r, k, first, h, s2, ff, derivs);
        FF(r, n - 1) = ff;
    } else if (ph.Nat > 0 && ph.Jbt == 4) {
        int first = 0;  // rigid bodies (rigid_body_runs.h)
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        Rigid_Body_Reflection(n, r + 1, k, first, h, s2, ff);
        FF(r, n - 1) = ff;
    } else if (ph.Nat > 0 && std::abs(ph.Jbt) == 1) {
        // Magnetic phase described by magnetic matrices (propagation vector 0 here).
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        Magnetic_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff);
        FF(r, n - 1) = ff;
    }
    // Texture, overall temperature factor and wavelength weight, with their derivatives.
    const odx::Cell_Type& cell = ph.Cell;
    float corrected = ff;
    Preferred_Orientation(n, iw, r, k, q, s2, h, Metric_Of_Cell(cell), sin2, corrected, derivs ? 1 : 0);
    const float corr = CORR(r, n - 1);

    // Geometric factor at the current position, times the multiplicity.
    const float sint = std::sqrt(sin2), cost = std::sqrt(1.0f - sin2);
    const float two_theta = 2.0f * std::atan2(sint, cost) * rad_to_deg;
    float lp = 0.0f;
    Reflection_Intensity_Factor(k, n, sin2, sint, cost, two_theta, lp, iw);
    lp *= static_cast<float>(MLT(r, n - 1));

    Reflection_Setup_Inputs in = setup_inputs(k, n);
    const std::array<float, 3> H{h[0], h[1], h[2]};
    // Anisotropic strain, size and hkl shift of the phase's models, then the profile by
    // the routine pair of the pattern's calculation mode.
    cycle_detail::Reflection_Micro micro;
    cycle_detail::Reflection_Microstructure(r, n, k, iw, H, q, sint / cost, micro);
    in.Strain_Deriv = micro.strain_deriv();
    in.Size_Deriv = micro.size_deriv();
    in.Shift_Deriv = micro.shift_deriv();
    in.Shift_First_Slot = micro.Shift_First_Slot;
    in.Special_Slot = special_slot(r, n);
    int bg = 0, bl = 0;
    switch (w.pair) {
        case Routine_Pair::Fast:
            Calc_Reflection_Profiles_Fast(in, w.pat, H, iw, GGI(r, n - 1), CCI(r, n - 1), ff, corr, np, dersto, out,
                                          bg, bl);
            break;
        case Routine_Pair::Pseudo_Voigt:
            Calc_Reflection_Profiles_PV(in, w.pat, H, iw, micro.Strain, micro.Size, micro.Shift, GGI(r, n - 1),
                                        CCI(r, n - 1), ff, corr, np, dersto, out, bg, bl);
            break;
        case Routine_Pair::General: {
            // Layer width (360/pi) lambda n a*^2 d / cos(theta), added to HG^2 as L^2.
            const int axis = std::clamp(ph.Layer_Axis, 1, 3) - 1;
            const float astar = ph.Cell.rlengths[static_cast<std::size_t>(axis)];
            const float L = layer_width(ph, H, (360.0f / 3.1415927f) * lambda * astar * astar / (std::sqrt(q) * cost));
            Calc_Reflection_Profiles(in, H, iw, micro.Strain, micro.Size, micro.Shift, GGI(r, n - 1) + L * L,
                                     CCI(r, n - 1), ff, corr, np, dersto, out, bg, bl);
            break;
        }
    }
    if (Ordering_Pass) {
        neg_g = bg;
        neg_l = bl;
    } else {
        negative_width_records(w, out.Two_Theta, k, bg, bl, neg_g, neg_l);
    }
    out.Phase = k;
    out.Intensity_Factor = lp;
    out.SL_I = SL_I(r, n - 1);
    out.DL_I = DL_I(r, n - 1);
    if (derivs)
        for (int i = 0; i < np; ++i) dersto[static_cast<std::size_t>(i)] += DERIV[static_cast<std::size_t>(i)];
    REFS(r, 0, n - 1) = out.Fwhm;
    REFS(r, 1, n - 1) = out.Two_Theta;
    REFS(r, 2, n - 1) = lp;
    REFS(r, 3, n - 1) = 1.0f / std::sqrt(q);  // d-spacing, as in the time-of-flight branch
    HALFG(r, n - 1) = out.HG;
    HALFL(r, n - 1) = out.HL;
    GAM(r, n - 1) = out.Eta;
}

// True when every atom of phase ph (its first atom at 0-based index first) is a point
// atom of a tabulated species in pattern n: scattering objects keep a cache of their own.
bool point_atoms_only(int n, const Phase_Record& ph, int first) {
    for (int j = 1; j <= ph.Nat; ++j)
        if (first + j > NATS ||
            Atom_Species_Index[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(first + j - 1)][0] < 0)
            return false;
    return true;
}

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
                  Cos2Theta_Shift[static_cast<std::size_t>(n - 1)] ? 1 : 0})
        put_int(v);
    for (float v : {p.Lambda1, p.Lambda2, p.Ratio, p.AsyLim, p.Wdt}) put(v);
    put_all(p.Global_Parameters);
    int atoms = 0;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = phase_of(k);
        const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n - 1)];
        for (int v : {contributes(k, n) ? 1 : 0, pp.Npr, pp.Irf, ph.Jbt, ph.Nat, ph.Layer_Axis}) put_int(v);
        put_all(slots_of(k, n).Value);
        for (int c = 0; c < 3; ++c)
            for (float v : {ph.Cell.lengths[c], ph.Cell.angles[c], ph.Cell.rlengths[c]}) put(v);
        atoms += std::max(ph.Nat, 0);
    }
    for (int a = 0; a < std::min(atoms, NATS); ++a)
        put_all(Atom_Records[static_cast<std::size_t>(a)].Atom_Parameter_Table);
    return key;
}

// The bits of what compute_reflection reads of reflection r (0-based, of phase k) of
// pattern n in its own entries, and of what it writes there.
std::array<std::uint32_t, 14> ordered_inputs(int r, int n, int k) {
    const int p = n - 1;
    const Phase_Record& ph = phase_of(k);
    const int irf = ph.Pattern[static_cast<std::size_t>(p)].Irf;
    const bool made = ph.Jbt == 0 && ph.Nat > 0;      // |F|^2 made, not read
    const bool stored = made && (irf == 3 || irf == -4);  // the kernel reads A and B
    auto f = [&](const Dyn_Array<float>& a) { return a.allocated ? std::bit_cast<std::uint32_t>(a(r, p)) : 0u; };
    auto i = [&](const auto& a) { return a.allocated ? static_cast<std::uint32_t>(a(r, p)) : 0u; };
    return {i(IREFS), made ? 0u : f(FF), f(CORR), i(MLT), f(GGI), f(CCI), f(SL_I), f(DL_I), i(ICOD), i(SPEC_REF),
            i(IHKL), stored ? f(ASFA) : 0u, stored ? f(BSFA) : 0u, cycle_detail::Phase_Has_Shift(k) ? f(FHASEN) : 0u};
}
std::array<std::uint32_t, 13> ordered_outputs(int r, int n) {
    const int p = n - 1;
    auto f = [&](const Dyn_Array<float>& a) { return a.allocated ? std::bit_cast<std::uint32_t>(a(r, p)) : 0u; };
    auto refs = [&](int c) { return REFS.allocated ? std::bit_cast<std::uint32_t>(REFS(r, c, p)) : 0u; };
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
    }
    const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
    Ordered_Reflection* e = !w.ordered_key.empty() && r < static_cast<int>(w.ordered.size()) && ordered_phase(k, n)
                                ? &w.ordered[static_cast<std::size_t>(r)]
                                : nullptr;
    if (e) {
        e->pass = 0;
        e->in = ordered_inputs(r, n, k);
    }
    bg = bl = 0;
    compute_reflection(r, n, 0, std::span<float>(), bg, bl);
    if (!e) return;
    e->out = ordered_outputs(r, n);
    e->prof = w.prof[static_cast<std::size_t>(r)];
    e->bg = bg;
    e->bl = bl;
    e->pass = w.ordered_pass;
}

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
    const Ordered_Reflection& e = w.ordered[static_cast<std::size_t>(r)];
    if (e.pass != w.ordered_pass) return false;
    const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
    if (!ordered_phase(k, n) || ordered_inputs(r, n, k) != e.in || ordered_outputs(r, n) != e.out) return false;
    Reflection_Profile& out = w.prof[static_cast<std::size_t>(r)];
    const odx::Axial_Cache_Type* axial = out.Axial;
    const Peak_Memo* memo = out.Memo;
    out = e.prof;
    out.Axial = axial;
    out.Memo = memo;
    negative_width_records(w, out.Two_Theta, k, e.bg, e.bl, neg_g, neg_l);
    ++w.ordered_taken;
    return true;
}

// Per-cycle preparations of the kernels (moment caches, mode positions) are made again
// with the values of the new cycle.
void new_kernel_pass() {
    Magnetic_Setup_Done.fill(0);
    Mode_Positions_Done.fill(0);
    Begin_Structure_Factor_Pass(ICYCLE);   // object shapes of the new cycle
}

// Inputs of the ordering's listings and checks
std::vector<Listed_Reflection> listed_reflections(int n, int nref) {
    std::vector<Listed_Reflection> rows(static_cast<std::size_t>(std::max(nref, 0)));
    for (int r = 0; r < nref; ++r) {
        const Unpacked_Reflection_Code u = Unpack_Reflection_Code(IREFS(r, n - 1));
        Listed_Reflection& x = rows[static_cast<std::size_t>(r)];
        x = {u.vector, u.h, u.k, u.l, IHKL.allocated ? IHKL(r, n - 1) : 0, u.phase, false, {}};
        x.With_Vectors = u.phase >= 1 && u.phase <= nphase() && phase_of(u.phase).Nvk != 0;
        for (int c = 0; c < 6; ++c) x.Refs[static_cast<std::size_t>(c)] = REFS(r, c, n - 1);
    }
    return rows;
}
std::vector<Listed_Point> listed_points(int n, int npts) {
    std::vector<Listed_Point> pts(static_cast<std::size_t>(std::max(npts, 0)));
    for (int i = 0; i < npts; ++i)
        pts[static_cast<std::size_t>(i)] = {TXV(i, n - 1), Y(i, n - 1), BK.allocated ? BK(i, n - 1) : 0.0f,
                                            VAR.allocated ? VAR(i, n - 1) : 0.0f};
    return pts;
}
Ordering_Checks ordering_checks(int n, int nref) {
    thread_local std::vector<float> positions;
    thread_local std::vector<Ordering_Checks::Orientation> phases;
    positions.assign(static_cast<std::size_t>(std::max(nref, 0)), 0.0f);
    for (int r = 0; r < nref; ++r) positions[static_cast<std::size_t>(r)] = REFS(r, 1, n - 1);
    phases.assign(static_cast<std::size_t>(nphase()), {});
    constexpr int pref1 = 12, pref2 = 13;   // slots of Pref1 and Pref2
    for (int k = 1; k <= nphase(); ++k)
        phases[static_cast<std::size_t>(k - 1)] = {slots_of(k, n).Value[pref1 - 1], slots_of(k, n).Value[pref2 - 1],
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
    sink.put_int(Cos2Theta_Shift[static_cast<std::size_t>(n - 1)] ? 1 : 0);
    for (float v : {p.Lambda1, p.Lambda2, p.Wdt, p.AsyLim, p.Thmin, p.Step}) sink.put(v);
    sink.words(p.Global_Parameters.data(), static_cast<std::size_t>(Global_First_Background - 1));
    for (const Excluded_Region& e : w.excluded) {
        sink.put(e.Low);
        sink.put(e.High);
    }
    sink.put_column(TXV, n, npts);
    sink.put_column(IREFS, n, w.nref);
    for (const Dyn_Array<int>* a : {&ICOD, &IHKL})
        if (a->allocated) sink.put_column(*a, n, w.nref);
    if (SPEC_REF.allocated) sink.put_column(SPEC_REF, n, w.nref);
    for (const Dyn_Array<float>* a : {&GGI, &CCI, &SL_I, &DL_I, &ALFI, &BETI})
        if (a->allocated) sink.put_column(*a, n, w.nref);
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
            const int end = std::min(w.nref, first + 1 + (t + 1) * per_task);
            for (int r = first + 1 + t * per_task; r < end; ++r) compute_tof_reflection(r, n, 0, std::span<float>(), g, l);
        });
        Ordering_Pass = false;
        return;
    }
    if (Engine_Threads() > 1 && w.nref - first > 1) structure_factors_ahead(w, n, first + 1, w.nref, false);
    for (int r = first; r < w.nref; ++r) {
        if (w.tof)
            compute_tof_reflection(r, n, 0, std::span<float>(none), bg, bl);
        else if (w.ed)
            compute_ed_reflection(r, n, 0, std::span<float>(none), bg, bl);
        else
            ordering_reflection(r, n, r == first, ng, nl);
    }
    w.sf_ready.clear();
    Ordering_Pass = false;
}

// The listings and checks of an ordering whose runs are res.
void ordering_listings_and_checks(int n, int npts, const Contributing_Result& res) {
    const Pattern_Record& p = pattern_of(n);
    const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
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
        if (KR(i, n - 1) != w.order_result.KR[static_cast<std::size_t>(i)]) return false;
    if (Calculated_Abscissa(pattern_of(n).Uni)) ordering_pass(n, w.order_unreached);
    if (pattern_of(n).Ls3 != 0) List_Ordered_Reflections(out_unit, listed_reflections(n, w.nref));
    ordering_listings_and_checks(n, npts, w.order_result);
    return true;
}

// The last reflection (1-based) that any of the first npts points of an ordering
// reaches; 0 when none reaches one.
int last_reached_reflection(const Contributing_Result& res, int npts) {
    int reached = 0;
    for (int i = 0; i < npts && i < static_cast<int>(res.KR.size()); ++i) {
        const int code = res.KR[static_cast<std::size_t>(i)];
        if (code == MaxREFLX) continue;
        const int first = code % MaxREFLX, last = (code / MaxREFLX) % MaxREFLX;
        if (first != 0 && last != 0) reached = std::max(reached, last);
    }
    return reached;
}

// Keeps an ordering for the next cycles (its inputs with the list as sorted) when the
// list is in position order without NaN: a sort of it again leaves every reflection in
// place.
void keep_ordering(int n, int npts, const Contributing_Result& res) {
    Pattern_Work& w = work_of(n);
    w.order_key.clear();
    std::vector<std::uint32_t> key = ordering_key(n, npts);
    if (key.empty()) return;
    for (int r = 0; r < w.nref; ++r) {
        const float t = REFS(r, 1, n - 1);
        if (t != t || (r > 0 && !(REFS(r - 1, 1, n - 1) <= t))) return;
    }
    w.order_key = std::move(key);
    w.order_result = res;
    w.order_unreached = last_reached_reflection(res, npts);
}

void order_reflections(int n, int npts) {
    Pattern_Work& w = work_of(n);
    Write_Message_Value(" Ordering reflections contributing to each point for pattern:", n, 0.0f, 1);
    refresh_pattern_inputs(n);
    new_kernel_pass();
    if (reuse_ordering(n, npts)) return;
    ++w.ordering_passes;
    // Positions and widths at the current values, then the list in position order.
    // Q and S patterns are not calculated: no 2theta profiles overwrite their lists.
    // Time-of-flight positions and widths do not depend on the structure factors
    // (unless a phase's hkl shifts read their phases): the ordering leaves them out.
    bool without_sf = w.tof && Calculated_Abscissa(pattern_of(n).Uni) && tof_reflections_independent(n);
    for (int k = 1; k <= nphase(); ++k)
        if (cycle_detail::Phase_Has_Shift(k)) without_sf = false;
    Ordering_Without_Structure_Factors = without_sf;
    if (Calculated_Abscissa(pattern_of(n).Uni)) ordering_pass(n, 0);
    Ordering_Without_Structure_Factors = false;
    Sort_Reflections_By_Position(n, MaxREFLX, 1000);
    if (pattern_of(n).Ls3 != 0) List_Ordered_Reflections(out_unit, listed_reflections(n, w.nref));
    std::vector<Peak_Range> ranges(static_cast<std::size_t>(w.nref));
    for (int r = 0; r < w.nref && w.tof; ++r) {
        const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
        float T = REFS(r, 1, n - 1);
        if (k >= 1) {
            const Tof_Inputs& in = w.tof_in[static_cast<std::size_t>(k - 1)];
            Tof_Reflection at;
            at.T0 = T;
            at.D = REFS(r, 3, n - 1);
            T = Tof_Position(in, at);
        }
        const float H = REFS(r, 0, n - 1);
        const float a = REFS(r, 4, n - 1), b = REFS(r, 5, n - 1);
        const float wdt = w.pat.Wdt;
        ranges[static_cast<std::size_t>(r)] = {T - wdt * (H + (a > 0.0f ? 1.3862944f / a : 0.0f)),
                                               T + wdt * (H + (b > 0.0f ? 1.3862944f / b : 0.0f))};
    }
    // Energy: the peak sits at Zero + E0 + StE2/d^2 (Zero and StE2 are global 1 and 3).
    for (int r = 0; r < w.nref && w.ed; ++r) {
        const float T = REFS(r, 1, n - 1), H = REFS(r, 0, n - 1), d = REFS(r, 3, n - 1);
        const auto& g = pattern_of(n).Global_Parameters;
        const float shift = d > 0.0f ? g[Global_Zero - 1] + g[Global_SySin - 1] / (d * d) : 0.0f;
        ranges[static_cast<std::size_t>(r)] = CW_Peak_Range(T, H, H, w.pat.Wdt, shift);
    }
    for (int r = 0; r < w.nref && !w.tof && !w.ed; ++r) {
        const float T = REFS(r, 1, n - 1), H = REFS(r, 0, n - 1);
        const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
        const float Hr = phase_of(code.phase).Pattern[static_cast<std::size_t>(n - 1)].Npr == 11 ? HALFL(r, n - 1) : H;
        const float shift = Shifted_Position(w.pat, slots_of(code.phase, n).Value.data(), true, T) - T;
        ranges[static_cast<std::size_t>(r)] = CW_Peak_Range(T, H, Hr, w.pat.Wdt, shift);
    }
    const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
    const Pattern_Record& p = pattern_of(n);
    Point_Grid grid;
    grid.Constant_Step = obs.Constant_Step == 1;
    grid.Thmin = p.Thmin;
    grid.Step = p.Step;
    grid.TXV = column(TXV, n, npts);
    const Contributing_Result res = Order_Contributing_Reflections(grid, npts, ranges, w.excluded, MaxREFLX, MaxOVERL);
    for (int i = 0; i < npts && i < static_cast<int>(res.KR.size()); ++i) KR(i, n - 1) = res.KR[static_cast<std::size_t>(i)];
    if (without_sf) {
        // The reflection pass prepares reflections 1 to the last that a point reaches:
        // the ones after it take their pass, structure factors included, here.
        ordering_pass(n, last_reached_reflection(res, npts));
    }
    keep_ordering(n, npts, res);
    // The point listing, then the overlap, no-reflection, asymmetry and orientation checks
    ordering_listings_and_checks(n, npts, res);
}

Cycle_Background_Input background_input(int n) {
    Pattern_Record& p = pattern_of(n);
    const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
    Cycle_Background_Input in;
    in.Signed_Nba = p.Background_Sign * p.Nba;
    in.Nba = p.Nba;
    in.Points_Refined = Cycle_Patterns[static_cast<std::size_t>(n - 1)].Bkg_Points_Refined;
    in.Thmin = p.Thmin;
    in.Thmax = p.Thmax;
    in.Step = p.Step;
    in.Constant_Step = obs.Constant_Step == 1;
    in.Bkpos = p.Bkpos;
    in.Uni = p.Uni;
    in.Dtt1 = p.Global_Parameters[Global_SyCos - 1];
    in.Lambda1 = p.Lambda1;
    in.MORE = p.MORE;
    in.Job = p.Job;
    in.Yobs_Max = obs.Ymax;
    const int npts = Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
    in.TXV = column(TXV, n, npts);
    in.Coeff = std::span<float>(p.Global_Parameters.data() + 13, Max_Global_Parameters - 13);
    in.Pos = std::span<float>(p.Background_Position.data(), p.Background_Position.size());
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

// The background of the points, calculated again unless its inputs and the points'
// values are bitwise those the last calculation left (a background not refined).
void background(int n) {
    Cycle_Background_Input in = background_input(n);
    const std::span<float> bk = column_w(BK, n, Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS);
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

// What the points of this calculation read of reflection r (0-based), made once with
// the pattern inputs that the point routine of the pair uses: the shifted peak position
// (the same at every point), the axial-divergence set-up and the memo of its shape.
void prepare_axial(Pattern_Work& w, int r) {
    Reflection_Profile& rp = w.prof[static_cast<std::size_t>(r)];
    rp.Axial = nullptr;
    rp.Memo = nullptr;
    if (!rp.Valid || rp.Phase < 1 || rp.Phase > static_cast<int>(w.phases.size())) return;
    Point_Pattern_Inputs pat = w.pat;
    if (w.pair == Routine_Pair::Pseudo_Voigt) pat.Pseudo_Voigt_Mode = true;
    const Point_Phase_Inputs& ph = w.phases[static_cast<std::size_t>(rp.Phase - 1)];
    if (!rp.Position_Ready && ph.Par) {
        rp.Position = Shifted_Position(pat, ph.Par, true, rp.Two_Theta);
        rp.Position_Ready = true;
    }
    if (static_cast<std::size_t>(r) >= w.axial.size()) return;
    odx::Axial_Cache_Type& s = w.axial[static_cast<std::size_t>(r)];
    // The shape is compared once here; a set-up made for the same shape is kept.
    Peak_Memo* m = static_cast<std::size_t>(r) < w.memo.size() ? &w.memo[static_cast<std::size_t>(r)] : nullptr;
    const std::uint32_t old_tag = m ? m->Tag : 0u;
    if (m && Prepare_Peak_Memo(pat, ph, rp, *m, w.memo_counter)) {
        if (m->Tag != old_tag) ++w.shapes_made;
        if (m->Set_Up != m->Tag) {
            Prepare_Axial_Set_Up(pat, ph, rp, s);
            m->Set_Up = m->Tag;
        }
        rp.Axial = &s;
        rp.Memo = m;
        return;
    }
    if (Prepare_Axial_Set_Up(pat, ph, rp, s)) rp.Axial = &s;
}

void reflection(int k, int n, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    if (k < 1 || k > w.nref) return;
    if (k == 1) new_kernel_pass();
    const int np = npar();
    int g = 0, l = 0;
    std::span<float> d(derivative_row(w, k - 1, np), static_cast<std::size_t>(np));
    if (w.tof) {
        bool bg = false, bl = false;
        compute_tof_reflection(k - 1, n, np, d, bg, bl);
        if (bg) neg_g = true;
        if (bl) neg_l = true;
        return;
    }
    if (w.ed) {
        compute_ed_reflection(k - 1, n, np, d, neg_g, neg_l);
        return;
    }
    if (k == 1) check_ordered(n, true);
    if (!take_ordered(k - 1, n, np, g, l)) compute_reflection(k - 1, n, np, d, g, l);
    if (g != 0) neg_g = true;
    if (l != 0) neg_l = true;
    prepare_axial(w, k - 1);
}

// True when reflection r (0-based) of pattern n takes its structure factor from the
// plain nuclear kernel (a phase of atoms without scattering objects, no other model),
// with its scattering vector: those reflections can have it calculated ahead.
bool plain_nuclear(const Pattern_Work& w, int n, int r, std::span<const char> plain_phase, int& k, odx::Vec3& h,
                   float& s2) {
    const Unpacked_Reflection_Code code = Unpack_Reflection_Code(IREFS(r, n - 1));
    k = code.phase;
    if (k < 1 || k > nphase() || !plain_phase[static_cast<std::size_t>(k - 1)]) return false;
    if (w.ed && !contributes(k, n)) return false;
    const float* par = slots_of(k, n).Value.data();
    h = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    const float q = par[5] * h[0] * h[0] + par[6] * h[1] * h[1] + par[7] * h[2] * h[2] + par[8] * h[1] * h[2] +
                    par[9] * h[0] * h[2] + par[10] * h[0] * h[1];
    if (q <= 0.0f) return false;
    s2 = q / 4.0f;
    if (!w.tof && !w.ed) {
        const int iw = code.vector >= 1 ? code.vector : 1;
        const float lambda = iw == 2 ? pattern_of(n).Lambda2 : pattern_of(n).Lambda1;
        if (s2 * lambda * lambda >= 1.0f) return false;
    }
    return true;
}

// The nuclear structure factors of the plain phases' reflections k0..k1 (1-based) of
// pattern n calculated ahead on the engine's threads (each reflection's atoms and
// operators in their order), with their derivative rows when derivs, for nuclear_sf to
// take in reflection order.
void structure_factors_ahead(Pattern_Work& w, int n, int k0, int k1, bool derivs) {
    const int np = derivs ? npar() : 0;
    const int threads = Engine_Threads();
    const int count = k1 - k0 + 1;
    std::vector<char> plain(static_cast<std::size_t>(nphase()), 0);
    int first_atom = 0;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = phase_of(k);
        const bool ok = ph.Nat > 0 && ph.Jbt == 0 && point_atoms_only(n, ph, first_atom);
        plain[static_cast<std::size_t>(k - 1)] = ok ? 1 : 0;
        first_atom += ph.Nat;
    }
    w.sf_ready.assign(static_cast<std::size_t>(w.nref), 0);
    w.sf_first = k0 - 1;
    w.sf_value.assign(static_cast<std::size_t>(count), 0.0f);
    w.sf_deriv.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(np), 0.0f);
    constexpr int per_task = 4;
    const int tasks = (count + per_task - 1) / per_task;
    odx::Run_Tasks(tasks, std::min(threads, tasks), [&](int t) {
        const int end = std::min(k1, k0 + (t + 1) * per_task - 1);
        for (int kk = k0 + t * per_task; kk <= end; ++kk) {
            const int r = kk - 1;
            int k = 0;
            odx::Vec3 h{};
            float s2 = 0.0f;
            if (!plain_nuclear(w, n, r, plain, k, h, s2)) continue;
            const Phase_Record& ph = phase_of(k);
            int first = 0;
            for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
            float ff = FF(r, n - 1);
            const std::size_t at = static_cast<std::size_t>(r - w.sf_first);
            Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff,
                             std::span<float>(w.sf_deriv.data() + at * static_cast<std::size_t>(np), static_cast<std::size_t>(np)),
                             sum_memo(w, r));
            w.sf_value[at] = ff;
            w.sf_ready[static_cast<std::size_t>(r)] = 1;
        }
    });
}

// Reflections k0..k1 (1-based) of pattern n: the nuclear structure factors of the plain
// phases ahead on the engine's threads, then every reflection's profile in order as
// reflection() makes it.
void reflections(int k0, int k1, int n, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    k0 = std::max(k0, 1);
    k1 = std::min(k1, w.nref);
    if (k0 > k1) return;
    const int np = npar();
    if (k0 > 1) check_ordered(n, false);
    const bool tof_threads =
        w.tof && Engine_Threads() > 1 && k1 - k0 >= 2 && k1 - k0 + 1 <= w.window && tof_reflections_independent(n);
    if (!tof_threads && Engine_Threads() > 1 && k1 > k0 && np > 0 && w.pat.Refined &&
        Run_Flags.Refined_Parameter_Count != 0)
        structure_factors_ahead(w, n, k0, k1, true);
    if (tof_threads) {
        // The first reflection alone (it makes the cycle's lazy set-ups), the others on
        // the threads with their structure factors, each into its own ring row with a
        // derivative row of its thread; then the records of replaced widths in
        // reflection order.
        reflection(k0, n, neg_g, neg_l);
        const int count = k1 - k0;
        std::vector<char> flags(static_cast<std::size_t>(count), 0);
        constexpr int per_task = 8;
        const int tasks = (count + per_task - 1) / per_task;
        odx::Run_Tasks(tasks, std::min(Engine_Threads(), tasks), [&](int t) {
            thread_local std::vector<float> scratch;
            scratch.assign(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
            const int end = std::min(k1, k0 + 1 + (t + 1) * per_task - 1);
            for (int kk = k0 + 1 + t * per_task; kk <= end; ++kk) {
                bool g = false, l = false;
                compute_tof_reflection(kk - 1, n, np,
                                       std::span<float>(derivative_row(w, kk - 1, np), static_cast<std::size_t>(np)), g,
                                       l, scratch, true);
                flags[static_cast<std::size_t>(kk - k0 - 1)] = static_cast<char>((g ? 1 : 0) | (l ? 2 : 0));
            }
        });
        for (int kk = k0 + 1; kk <= k1; ++kk) {
            const char f = flags[static_cast<std::size_t>(kk - k0 - 1)];
            if (f == 0) continue;
            tof_width_messages(Unpack_Reflection_Code(IREFS(kk - 1, n - 1)).phase,
                               w.tof_refl[static_cast<std::size_t>(kk - 1)], (f & 1) != 0, (f & 2) != 0);
            if (f & 1) neg_g = true;
            if (f & 2) neg_l = true;
        }
        w.sf_ready.clear();
        return;
    }
    for (int k = k0; k <= k1; ++k) reflection(k, n, neg_g, neg_l);
    w.sf_ready.clear();
}

// True when a background parameter of pattern n (global 14 on) is among the np refined.
bool background_refined(const Pattern_Work& w, int n, int np) {
    const Pattern_Record& p = pattern_of(n);
    for (std::size_t g = 0; g < w.dglb.size() && Global_First_Background - 1 + g < p.Global_Numbers.size(); ++g) {
        const int num = p.Global_Numbers[Global_First_Background - 1 + g];
        if (num >= 1 && num <= np) return true;
    }
    return false;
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
            const int k = w.tof_refl[static_cast<std::size_t>(j)].Valid ? Unpack_Reflection_Code(IREFS(j, n - 1)).phase : 0;
            if (k < 1) continue;
            // Straight into deriv: the same sums as the reflection's own row added after.
            const int nd = w.pat.Refined ? np : 0;
            yc += Add_Yi_Point_TOF(x, w.tof_in[static_cast<std::size_t>(k - 1)], w.tof_refl[static_cast<std::size_t>(j)],
                                   nd > 0 ? w.rows[static_cast<std::size_t>(j)] : nullptr,
                                   w.tof_roles[static_cast<std::size_t>(k - 1)], nd, deriv,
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
    out.yc = yc;
    out.illegal = illegal;
    if (np <= 0 || !w.pat.Refined) return;
    const Pattern_Record& p = pattern_of(n);
    // Background derivatives by the global parameters 14 on (none when none of them is
    // refined: they would add to no parameter).
    if (!dglb.empty()) {
        Background_Derivatives(w.bkg, i, x, bkg_state, dglb);
        for (std::size_t g = 0; g < dglb.size(); ++g) {
            if (dglb[g] == 0.0f) continue;
            const int num = p.Global_Numbers[Global_First_Background - 1 + g];
            if (num >= 1 && num <= np)
                deriv[static_cast<std::size_t>(num - 1)] += dglb[g] * p.Global_Codes[Global_First_Background - 1 + g];
        }
    }
    const float y = Y(i - 1, n - 1);
    float var = VAR(i - 1, n - 1);
    const float ycalc = yc + BK(i - 1, n - 1);
    const int iww = IWW.allocated ? IWW(i - 1, n - 1) : 1;
    const std::array<float, 7> c{};
    out.weight = Point_Weight(p.Iwg, y, ycalc, var, static_cast<float>(iww > 0 ? iww : 1),
                              Observed_Patterns[static_cast<std::size_t>(n - 1)].Variance_Scale, c);
    out.var = var;
    out.residual = y - ycalc;
}

// The run-state side of a calculated point, in point order: the stop on an unusable
// profile request, YC, the variance of the maximum-likelihood weights and the normal
// equations.
void store_point(int n, int np, int i, const Point_Value& v, std::span<const float> deriv, bool refined) {
    if (v.illegal) Stop_Warning(" Illegal profile function request", 1);
    YC(i - 1, n - 1) = v.yc;
    if (!refined) return;
    if (pattern_of(n).Iwg == 1) VAR(i - 1, n - 1) = v.var;
    Add_Normal_Point(deriv.first(static_cast<std::size_t>(np)), v.residual, v.weight, RJAC.data.data(), RJAC.n1,
                     VX.data.data());
}

void point(int& i, int n, float x) {
    Pattern_Work& w = work_of(n);
    const Cycle_Pattern_Record& cp = Cycle_Patterns[static_cast<std::size_t>(n - 1)];
    const int np = npar();
    std::span<float> deriv(w.deriv.data(), static_cast<std::size_t>(np));
    Point_Value v;
    point_value(w, n, np, i, cp.First_Reflection, cp.Last_Reflection, x, deriv,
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

// The back-to-back exponential shape of time-of-flight reflection j (0-based) of pattern
// n as the point routine forms it (codes 9 and 10).
bool tof_peak_shape(const Pattern_Work& w, int n, int j, Peak_Shape_Key& key) {
    if (j < 0 || j >= static_cast<int>(w.tof_refl.size())) return false;
    const Tof_Reflection& r = w.tof_refl[static_cast<std::size_t>(j)];
    if (!r.Valid) return false;
    const int k = Unpack_Reflection_Code(IREFS(j, n - 1)).phase;
    if (k < 1 || k > static_cast<int>(w.tof_in.size())) return false;
    return Tof_Peak_Shape(w.tof_in[static_cast<std::size_t>(k - 1)], r, key);
}

// Points per task of a stretch: small enough that the threads share the peaks and the
// background stretches of a pattern evenly.
constexpr int Points_Per_Task = 32;

// Atoms of the kept structure-factor sums of one pattern at most (about 110 bytes each:
// 28 MB).
constexpr long Max_Sum_Memo_Atoms = 1L << 18;
constexpr long Max_Sum_Memo_Operators = 1L << 20;   // 24 MB

// Memo slots of one pattern at most (12 bytes each: 24 MB).
constexpr std::size_t Max_Memo_Slots = std::size_t{1} << 21;

// Without derivatives, a stretch of points whose reflections are all peaks of codes 7 and
// 12 (constant wavelength, the general routine pair): the values of the points taken
// reflection by reflection, each reflection at all its points of a share of the stretch
// at once (its new profile values eight points at a time), each point's sum formed in
// the order of its reflections as the point routine forms it, with the same memo slots
// and kept profile values written. Shares of points on the engine's threads. False when
// the stretch is not such a one: the point routine then takes it.
bool plain_axial_points(Pattern_Work& w, std::span<const Point_Call> calls, bool memo, Bragg_Profile_Store* kept,
                        int np) {
    if (w.tof || w.ed || w.pair != Routine_Pair::General || calls.empty()) return false;
    for (const Reflection_Profile& r : w.prof)
        if (r.Valid && (r.Phase < 1 || r.Phase > static_cast<int>(w.phases.size()) ||
                        (w.phases[static_cast<std::size_t>(r.Phase - 1)].Npr != Npr_TCH &&
                         w.phases[static_cast<std::size_t>(r.Phase - 1)].Npr != Npr_Axial_PV)))
            return false;
    // The reflections of the points in ascending runs (first and last never fall back).
    int prev_first = 0, prev_last = 0;
    for (const Point_Call& c : calls) {
        if (c.first <= 0 || c.last < c.first) continue;
        if (c.first < prev_first || c.last < prev_last) return false;
        prev_first = c.first;
        prev_last = c.last;
    }
    const int count = static_cast<int>(calls.size());
    const std::size_t row = static_cast<std::size_t>(std::max(np, 1));
    auto slots_of_call = [&w, memo](const Point_Call& c) -> Profile_Memo_Slot* {
        if (!memo || c.i < 1 || static_cast<std::size_t>(c.i) > w.memo_slots.size()) return nullptr;
        auto& v = w.memo_slots[static_cast<std::size_t>(c.i - 1)];
        return v.size() >= static_cast<std::size_t>(c.last - c.first + 1) ? v.data() : nullptr;
    };
    const int threads = Engine_Threads();
    const int share = threads > 1 ? std::max(Points_Per_Task, (count + 4 * threads - 1) / (4 * threads)) : count;
    const int tasks = (count + share - 1) / share;
    const Pattern_Work& cw = w;
    odx::Run_Tasks(tasks, std::min(threads, tasks), [&](int t) {
        const int q0 = t * share, q1 = std::min(count, q0 + share);
        const std::size_t size = static_cast<std::size_t>(q1 - q0);
        // The share's points that reflections reach, in order: a reflection's points are
        // a run of them (the runs of the points' ranges ascend).
        thread_local std::vector<float> xs, sums;
        thread_local std::vector<Profile_Memo_Slot*> slots;
        thread_local std::vector<float*> values;
        thread_local std::vector<int> firsts, lasts, at;
        xs.resize(size);
        sums.resize(size);
        slots.resize(size);
        values.resize(size);
        firsts.resize(size);
        lasts.resize(size);
        at.resize(size);
        int m = 0;
        for (int q = q0; q < q1; ++q) {
            const Point_Call& c = calls[static_cast<std::size_t>(q)];
            w.stretch_values[static_cast<std::size_t>(q)] = Point_Value{};
            if (np > 0) std::fill_n(w.stretch_deriv.data() + static_cast<std::size_t>(q) * row, np, 0.0f);
            if (c.first <= 0 || c.last < c.first) continue;
            const std::size_t k = static_cast<std::size_t>(m++);
            xs[k] = c.x;
            sums[k] = 0.0f;
            firsts[k] = c.first - 1;
            lasts[k] = std::min(c.last, cw.nref) - 1;
            slots[k] = slots_of_call(c);
            values[k] = kept ? kept->Slots(c.i) : nullptr;
            at[k] = q;
        }
        if (m == 0) return;
        int a = 0, b = 0;  // the run [a, b) of reflection j
        for (int j = firsts[0]; j <= lasts[static_cast<std::size_t>(m - 1)]; ++j) {
            while (a < m && lasts[static_cast<std::size_t>(a)] < j) ++a;
            b = std::max(a, b);
            while (b < m && firsts[static_cast<std::size_t>(b)] <= j) ++b;
            const Reflection_Profile& r = cw.prof[static_cast<std::size_t>(j)];
            if (a >= b || !r.Valid) continue;
            const std::size_t k = static_cast<std::size_t>(a);
            Point_Run run;
            run.Count = b - a;
            run.X = xs.data() + k;
            run.Sum = sums.data() + k;
            run.Slots = slots.data() + k;
            run.Values = values.data() + k;
            run.First = firsts.data() + k;
            Add_Axial_Peak_Values(cw.pat, cw.phases[static_cast<std::size_t>(r.Phase - 1)], r, j, run);
        }
        for (int k = 0; k < m; ++k)
            w.stretch_values[static_cast<std::size_t>(at[static_cast<std::size_t>(k)])].yc = sums[static_cast<std::size_t>(k)];
    });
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
        w.stretch_states[static_cast<std::size_t>(t)] = w.bkg_state;
        if (!refined || bkg_entries == 0) continue;
        const int end = std::min(count, (t + 1) * Points_Per_Task);
        for (int q = t * Points_Per_Task; q < end; ++q)
            Advance_Background_Interval(w.bkg, calls[static_cast<std::size_t>(q)].i, calls[static_cast<std::size_t>(q)].x,
                                        w.bkg_state);
    }
    // Where peaks are wanted without their shape derivatives (no derivatives, or a phase
    // whose refined parameters all enter through the intensity), every point keeps its
    // peaks' values for the next calculation (at most Max_Memo_Slots in all).
    bool memo = !w.tof && !w.ed && !refined;
    if (!w.tof && !w.ed && refined)
        for (const Point_Phase_Inputs& ph : w.phases)
            if (ph.Plan && ph.Plan->Other.empty()) memo = true;
    if (memo) {
        if (w.memo_slots.size() < static_cast<std::size_t>(Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS))
            w.memo_slots.resize(static_cast<std::size_t>(Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS));
        for (const Point_Call& c : calls) {
            if (c.i < 1 || static_cast<std::size_t>(c.i) > w.memo_slots.size() || c.first <= 0 || c.last < c.first) continue;
            auto& v = w.memo_slots[static_cast<std::size_t>(c.i - 1)];
            const std::size_t want = static_cast<std::size_t>(c.last - c.first + 1);
            if (v.size() >= want) continue;
            if (w.memo_slot_total + want - v.size() > Max_Memo_Slots) continue;
            w.memo_slot_total += want - v.size();
            v.resize(want);
        }
    }
    Bragg_Profile_Store* kept = bragg_keeps_profiles(n) ? &w.bragg_kept : nullptr;
    if (kept && w.tof)
        kept->Begin_Stretch(calls, Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS, w.nref,
                            [&w, n](int j, Peak_Shape_Key& key) { return tof_peak_shape(w, n, j, key); });
    else if (kept)
        kept->Begin_Stretch(calls, Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS, w.pat, w.phases, w.prof);
    const Pattern_Work& cw = w;
    if (refined || !Reflection_Major_Points || !plain_axial_points(w, calls, memo, kept, np)) {
        odx::Run_Tasks(tasks, std::min(Engine_Threads(), tasks), [&cw, &w, calls, count, n, np, row, memo, kept, bkg_entries](int t) {
            thread_local std::vector<float> dglb;
            dglb.assign(bkg_entries, 0.0f);
            Background_Interval_State st = w.stretch_states[static_cast<std::size_t>(t)];
            const int end = std::min(count, (t + 1) * Points_Per_Task);
            // The task's abscissas: a point's peaks may be formed at the points after it.
            thread_local std::vector<float> xs;
            xs.clear();
            for (int q = t * Points_Per_Task; q < end; ++q) xs.push_back(calls[static_cast<std::size_t>(q)].x);
            for (int q = t * Points_Per_Task; q < end; ++q) {
                const Point_Call& c = calls[static_cast<std::size_t>(q)];
                std::span<float> deriv(w.stretch_deriv.data() + static_cast<std::size_t>(q) * row, static_cast<std::size_t>(np));
                Profile_Memo_Slot* slots = nullptr;
                if (memo && c.i >= 1 && static_cast<std::size_t>(c.i) <= w.memo_slots.size() && c.first > 0 && c.last >= c.first) {
                    auto& v = w.memo_slots[static_cast<std::size_t>(c.i - 1)];
                    if (v.size() >= static_cast<std::size_t>(c.last - c.first + 1)) slots = v.data();
                }
                point_value(cw, n, np, c.i, c.first, c.last, c.x, deriv, std::span<float>(dglb.data(), dglb.size()), st, w.stretch_values[static_cast<std::size_t>(q)], slots,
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
            w.stretch_residual[static_cast<std::size_t>(q)] = w.stretch_values[static_cast<std::size_t>(q)].residual;
            w.stretch_weight[static_cast<std::size_t>(q)] = w.stretch_values[static_cast<std::size_t>(q)].weight;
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
    for (int q = 0; q < count; ++q) {
        const Point_Value& v = w.stretch_values[static_cast<std::size_t>(q)];
        const int i = calls[static_cast<std::size_t>(q)].i;
        if (v.illegal) {
            add_up_to(q);
            Stop_Warning(" Illegal profile function request", 1);
        }
        YC(i - 1, n - 1) = v.yc;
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

void points(int n, std::span<const Point_Call> calls) {
    const std::size_t batch = static_cast<std::size_t>(std::max(
        {Batch_Points, 4 * Points_Per_Task * std::max(Engine_Threads(), 1), npar() > 0 ? Normal_Block_Points(npar()) : 0}));
    for (std::size_t at = 0; at < calls.size(); at += batch)
        points_batch(n, calls.subspan(at, std::min(batch, calls.size() - at)));
}

// The ring of pattern n: MaxOVERL rows, or the most reflections one point needs.
int derivative_window(int n) {
    Pattern_Work& w = work_of(n);
    const int npts = Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
    int span = 1;
    for (int i = 0; i < npts; ++i) {
        const int code = KR(i, n - 1);
        if (code == MaxREFLX) continue;
        const int first = code % MaxREFLX;
        const int last = (code / MaxREFLX) % MaxREFLX;
        if (first != 0 && last >= first) span = std::max(span, last - first + 1);
    }
    set_derivative_window(w, std::min(w.nref, std::max(MaxOVERL, span)), npar());
    return w.window;
}

float residual_sum(int n, int cycle, int iconv) {
    const int npts = Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
    const Pattern_Work& w = work_of(n);
    const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
    const Pattern_Record& p = pattern_of(n);
    Point_Grid grid;
    grid.Constant_Step = obs.Constant_Step == 1;
    grid.Thmin = p.Thmin;
    grid.Step = p.Step;
    grid.TXV = column(TXV, n, npts);
    const std::vector<char> excluded = Excluded_Point_Flags(grid, npts, w.excluded);
    std::vector<int> kr(static_cast<std::size_t>(npts));
    for (int i = 0; i < npts; ++i) kr[static_cast<std::size_t>(i)] = KR(i, n - 1);
    const std::vector<char> bragg = Bragg_Point_Flags(kr, MaxREFLX);
    Reliability_Points pts;
    pts.Y = column(Y, n, npts);
    pts.VAR = column(VAR, n, npts);
    pts.YC = column(YC, n, npts);
    pts.BK = column(BK, n, npts);
    pts.Bragg = bragg;
    pts.Excluded = excluded;
    if (Pattern_Reliabilities.size() < static_cast<std::size_t>(npatt()))
        Pattern_Reliabilities.resize(static_cast<std::size_t>(npatt()));
    Pattern_Reliability& rel = Pattern_Reliabilities[static_cast<std::size_t>(n - 1)];
    Serial_Correlation_Factor(pts, cycle, iconv, Run_Flags.NCY, rel, out_unit, sum_unit);
    (void)cycle;
    int na = 0, nb = 0;
    for (int i = 0; i < npts; ++i) {
        if (excluded[static_cast<std::size_t>(i)]) continue;
        ++na;
        if (bragg[static_cast<std::size_t>(i)]) ++nb;
    }
    Point_Counts[static_cast<std::size_t>(n - 1)] = {na, nb};
    return static_cast<float>(rel.Set[1].Sums.Residual);
}

void agreement_stats(int n) {
    if (Pattern_Reliabilities.size() < static_cast<std::size_t>(n)) return;
    const Point_Count& c = Point_Counts[static_cast<std::size_t>(n - 1)];
    Pattern_Agreement_Stats(Pattern_Reliabilities[static_cast<std::size_t>(n - 1)], c.all, c.bragg,
                            NREFPAR / std::max(1, Run_Flags.NPATT));
    // The chi-square that the sequential result lines and the live graph report.
    Pattern_Chi2[static_cast<std::size_t>(n - 1)] =
        static_cast<float>(Pattern_Reliabilities[static_cast<std::size_t>(n - 1)].Set[0].Chi2);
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
    Write_Reliability_Factors(Pattern_Reliabilities[static_cast<std::size_t>(n - 1)], ctx, units);
}

}  // namespace

// Bragg R factors of every phase of every pattern, with the extracted intensities of
// the profile-matching phases kept for the next cycle.
std::vector<std::vector<Bragg_Phase_Result>> cycle_detail::Cycle_Bragg_R_Factors(bool list, bool kept) {
    std::vector<std::vector<Bragg_Phase_Result>> results(static_cast<std::size_t>(npatt()));
    for (int n = 1; n <= npatt(); ++n) {
        const Pattern_Record& p = pattern_of(n);
        if (p.Flag == 0 || p.Int != 0 || p.Integrated_Intensities) continue;
        Pattern_Work& w = work_of(n);
        const int npts = Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
        const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
        std::vector<int> kr(static_cast<std::size_t>(npts));
        for (int i = 0; i < npts; ++i) kr[static_cast<std::size_t>(i)] = KR(i, n - 1);
        Bragg_Pattern bp;
        bp.Grid.Constant_Step = obs.Constant_Step == 1;
        bp.Grid.Thmin = p.Thmin;
        bp.Grid.Step = p.Step;
        bp.Grid.TXV = column(TXV, n, npts);
        bp.Y = column(Y, n, npts);
        bp.YC = column(YC, n, npts);
        bp.BK = column(BK, n, npts);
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
        bp.Zero = w.pat.Zero;
        bp.SyCos = w.pat.SyCos;
        bp.SySin = w.pat.SySin;
        if (w.tof) {
            // Positions of time of flight without the zero and the d^2 term.
            bp.SyCos = bp.SySin = 0.0f;
            bp.Tof_Quadratic = p.Global_Parameters[Global_SySin - 1];
        }
        if (w.ed) bp.Tof_Quadratic = p.Global_Parameters[Global_SySin - 1];  // StE2/d^2
        std::vector<Bragg_Phase> phases(static_cast<std::size_t>(nphase()));
        std::vector<int> contribution(static_cast<std::size_t>(nphase())), irf(static_cast<std::size_t>(nphase()));
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Pattern_Record& pp = phase_of(k).Pattern[static_cast<std::size_t>(n - 1)];
            const auto& v = slots_of(k, n).Value;
            phases[static_cast<std::size_t>(k - 1)] = {pp.Npr, phase_of(k).Jbt, std::span<const float>(v.data(), v.size())};
            contribution[static_cast<std::size_t>(k - 1)] = contributes(k, n) ? 1 : 0;
            irf[static_cast<std::size_t>(k - 1)] = pp.Irf;
        }
        std::vector<Bragg_Reflection> refl(static_cast<std::size_t>(w.nref));
        for (int r = 0; r < w.nref; ++r) {
            const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, n - 1));
            Bragg_Reflection& b = refl[static_cast<std::size_t>(r)];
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
                const Tof_Reflection& t = w.tof_refl[static_cast<std::size_t>(r)];
                b.Position = t.T0;
                b.d = t.D;
                b.Alpha = t.Alpha;
                b.Beta = t.Beta;
            } else if (w.ed) {
                b.d = w.ed_refl[static_cast<std::size_t>(r)].D;
            } else {
                b.d = w.prof[static_cast<std::size_t>(r)].D_Spacing;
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
        std::vector<Bragg_Phase_Result>& res = results[static_cast<std::size_t>(n - 1)];
        res.assign(static_cast<std::size_t>(nphase()), {});
        Bragg_R_Factors(bp, n, bpp, refl, list, out_unit, r_bragg, nullptr, res);
        for (int r = 0; r < w.nref; ++r) {
            const Bragg_Reflection& b = refl[static_cast<std::size_t>(r)];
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

namespace {

void bragg_r_factors(bool list, int /*cycle*/) { cycle_detail::Cycle_Bragg_R_Factors(list, true); }

}  // namespace

std::array<float, 6> Cell_From_Metric(const std::array<float, 6>& m) {
    // Reciprocal metric tensor, then its inverse, the direct metric.
    const double g[3][3] = {{m[0], m[5] / 2.0, m[4] / 2.0}, {m[5] / 2.0, m[1], m[3] / 2.0}, {m[4] / 2.0, m[3] / 2.0, m[2]}};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    std::array<float, 6> cell{};
    if (!(det > 0.0)) return cell;
    double d[3][3];
    d[0][0] = (g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det;
    d[1][1] = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det;
    d[2][2] = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det;
    d[0][1] = -(g[0][1] * g[2][2] - g[0][2] * g[2][1]) / det;
    d[0][2] = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / det;
    d[1][2] = -(g[0][0] * g[1][2] - g[0][2] * g[1][0]) / det;
    const double a = std::sqrt(d[0][0]), b = std::sqrt(d[1][1]), c = std::sqrt(d[2][2]);
    auto angle = [](double v) { return std::acos(std::clamp(v, -1.0, 1.0)) * 57.29577951308232; };
    cell = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
            static_cast<float>(angle(d[1][2] / (b * c))), static_cast<float>(angle(d[0][2] / (a * c))),
            static_cast<float>(angle(d[0][1] / (a * b)))};
    return cell;
}

void Refresh_Phase_Cells() {
    for (int k = 1; k <= nphase(); ++k) {
        bool first = true;
        for (int n = 1; n <= npatt(); ++n) {
            if (!contributes(k, n)) continue;
            const auto& v = slots_of(k, n).Value;
            const std::array<float, 6> metric{v[5], v[6], v[7], v[8], v[9], v[10]};
            const std::array<float, 6> cell = Cell_From_Metric(metric);
            if (cell[0] <= 0.0f) continue;
            Phase_Pattern_Record& pp = phase_of(k).Pattern[static_cast<std::size_t>(n - 1)];
            pp.Phase_Pattern_Cell = cell;
            if (first) {
                // The x // a frame of the set-up: Cartesian positions and moment angles keep their axes.
                odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, phase_of(k).Cell, 'A');
                first = false;
            }
        }
    }
}

namespace {

// Parameter numbers of the strain, size and hkl-shift coefficients of phase k in
// pattern n (0 for those not refined).
struct Micro_Numbers {
    std::vector<int> strain, size, shift;
};
Micro_Numbers micro_numbers(int k, int n) {
    const auto& num = numbers_of(k, n);
    Micro_Numbers m;
    for (int s = slot::Strain_First; s <= slot::Strain_Last; ++s) m.strain.push_back(num[static_cast<std::size_t>(s - 1)]);
    for (int s = slot::Size_First; s <= slot::Size_Last; ++s) m.size.push_back(num[static_cast<std::size_t>(s - 1)]);
    if (phase_of(k).ModS != 0) {
        const int first = Hkl_Shift_First_Slot(phase_of(k).ModS);
        const int last = first == slot::Shift1 ? slot::Shift3 : slot::Hkl_Shift_Last;
        for (int s = first; s <= last; ++s) m.shift.push_back(num[static_cast<std::size_t>(s - 1)]);
    }
    return m;
}

}  // namespace

void Prepare_Cycle_Calculations() {
    Work.assign(static_cast<std::size_t>(npatt()), Pattern_Work{});
    // The end-of-run report writes the contribution of every phase from these values.
    End_Of_Run_Writers.phase_contributions = [](int n, int k, int flag) {
        cycle_detail::Write_Phase_Contributions(n, k, flag == -1);
    };
    for (int k = 1; k <= nphase(); ++k) {
        // Propagation vectors equivalent to their opposite (k and -k give one reflection).
        const Phase_Record& ph = phase_of(k);
        auto& flags = K_Equivalent_Flags[static_cast<std::size_t>(k - 1)];
        flags.fill(false);
        const std::string lattice = ph.Space_Group.SPG_lat.empty() ? std::string("P") : ph.Space_Group.SPG_lat.substr(0, 1);
        for (int v = 1; v <= std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size())) && v < 385; ++v)
            flags[static_cast<std::size_t>(v)] =
                odx::Is_K_Equivalent_To_Minus_K(ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value, lattice);
    }
    // Profile matching with a fixed scale converges when Chi2 no longer changes.
    Conv_On_Shifts = 1;
    for (int k = 1; k <= nphase(); ++k)
        for (int n = 1; n <= npatt(); ++n)
            if (std::abs(phase_of(k).Jbt) == 2 && contributes(k, n) && numbers_of(k, n)[slot::Scale - 1] == 0)
                Conv_On_Shifts = 0;
    const int np = std::clamp(Run_Flags.Refined_Parameter_Count, 0, MaxPARAM);
    for (int n = 1; n <= npatt(); ++n) {
        Pattern_Work& w = work_of(n);
        const Pattern_Record& p = pattern_of(n);
        w.nref = 0;
        for (int k = 1; k <= nphase(); ++k) w.nref += NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
        w.prof.assign(static_cast<std::size_t>(w.nref), Reflection_Profile{});
        // The axial set-ups and shape memos are not used by time-of-flight and energy points.
        const std::size_t cw = p.Uni == 1 || p.Uni == 2 ? 0 : static_cast<std::size_t>(w.nref);
        w.axial.assign(cw, odx::Axial_Cache_Type{});
        w.memo.assign(cw, Peak_Memo{});
        // Atom sums kept for the first reflections, Max_Sum_Memo_Atoms atoms in all.
        int most_atoms = 1;
        for (int k = 1; k <= nphase(); ++k) most_atoms = std::max(most_atoms, phase_of(k).Nat);
        w.sf_memo.clear();
        w.sf_memo.resize(static_cast<std::size_t>(std::min<long>(w.nref, Max_Sum_Memo_Atoms / most_atoms)));
        // and the operator terms of the first ones, Max_Sum_Memo_Operators operators in all.
        int most_operators = 1;
        for (int k = 1; k <= nphase(); ++k) most_operators = std::max(most_operators, phase_of(k).Nsym);
        const long with_operators = Max_Sum_Memo_Operators / most_operators;
        for (std::size_t r = 0; r < w.sf_memo.size() && static_cast<long>(r) < with_operators; ++r)
            w.sf_memo[r].Keep_Operators = true;
        w.memo_slots.clear();
        w.memo_slot_total = 0;
        set_derivative_window(w, std::min(w.nref, MaxOVERL), np);
        w.deriv.assign(static_cast<std::size_t>(std::max(np, 1)), 0.0f);
        // Background derivatives: the 26 model coefficients, or every listed point and the
        // node appended at Thmax.
        w.dglb.assign(static_cast<std::size_t>(std::max(26, std::min(p.Nba + 1, Max_Background_Points))), 0.0f);
        w.roles.resize(static_cast<std::size_t>(nphase()));
        w.plans.resize(static_cast<std::size_t>(nphase()));
        w.phases.resize(static_cast<std::size_t>(nphase()));
        w.specials.assign(static_cast<std::size_t>(nphase()), {});
        for (int r = 0; r < w.nref; ++r) {
            const int c = special_slot(r, n);
            const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
            if (c == 0 || k < 1 || k > nphase()) continue;
            auto& list = w.specials[static_cast<std::size_t>(k - 1)];
            if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
        }
        // Constant wavelength: the pair of routines of the calculation mode; the
        // pseudo-Voigt pair treats every phase as profile 7.
        w.pair = p.Uni == 0 ? Routines_For_Mode(Pattern_Modes[static_cast<std::size_t>(n - 1)].Calculation_Mode)
                            : Routine_Pair::General;
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Record& ph = phase_of(k);
            const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n - 1)];
            const int npr = w.pair == Routine_Pair::Pseudo_Voigt ? Npr_TCH : pp.Npr;
            Role_Options opt;
            opt.Npr = npr;
            opt.Nvk = ph.Nvk;
            opt.Hkl_Shift_Model = ph.Sol != 0 || ph.ModS != 0;
            opt.No_Size = ph.Size_Model == 0 && ph.Str < 2;
            opt.Special_Slots = w.specials[static_cast<std::size_t>(k - 1)];
            const auto& num = numbers_of(k, n);
            w.roles[static_cast<std::size_t>(k - 1)] =
                Build_Parameter_Roles(opt, std::span<const int>(num.data(), num.size()),
                                      std::span<const int>(p.Global_Numbers.data(), glb::Count), np);
            Point_Phase_Inputs& in = w.phases[static_cast<std::size_t>(k - 1)];
            in.Npr = npr;
            in.Par = slots_of(k, n).Value.data();
            in.Roles = w.roles[static_cast<std::size_t>(k - 1)];
            w.plans[static_cast<std::size_t>(k - 1)] = Build_Role_Plan(in.Roles);
            in.Plan = &w.plans[static_cast<std::size_t>(k - 1)];
        }
        w.tof = p.Uni == 1;
        if (w.tof) {
            w.tof_refl.assign(static_cast<std::size_t>(w.nref), Tof_Reflection{});
            point_rows(w, np);
            w.tof_in.assign(static_cast<std::size_t>(nphase()), Tof_Inputs{});
            w.tof_roles.assign(static_cast<std::size_t>(nphase()), {});
            for (int k = 1; k <= nphase(); ++k) {
                w.tof_in[static_cast<std::size_t>(k - 1)] = tof_inputs(k, n);
                const Micro_Numbers mn = micro_numbers(k, n);
                std::vector<int> special;
                for (int c : w.specials[static_cast<std::size_t>(k - 1)])
                    for (int j = 0; j < 5; ++j) special.push_back(numbers_of(k, n)[static_cast<std::size_t>(c - 1 + j)]);
                w.tof_roles[static_cast<std::size_t>(k - 1)] = Build_Tof_Roles(w.tof_in[static_cast<std::size_t>(k - 1)],
                                                                               np, mn.strain, mn.size, mn.shift, special);
            }
        }
        w.ed = p.Uni == 2;
        if (w.ed) {
            w.ed_refl.assign(static_cast<std::size_t>(w.nref), Ed_Reflection{});
            w.ed_in.assign(static_cast<std::size_t>(nphase()), Ed_Inputs{});
            w.ed_roles.assign(static_cast<std::size_t>(nphase()), {});
            w.ed_phases.assign(static_cast<std::size_t>(nphase()), Ed_Phase_Inputs{});
            for (int k = 1; k <= nphase(); ++k) {
                const Ed_Inputs in = ed_inputs(k, n);
                w.ed_in[static_cast<std::size_t>(k - 1)] = in;
                const auto& num = numbers_of(k, n);
                w.ed_roles[static_cast<std::size_t>(k - 1)] =
                    Build_Parameter_Roles_ED(in.Npr, std::span<const int>(num.data(), num.size()), in.Glb_Num, {},
                                             in.Size_Terms, in.Shift_Model, np);
                Ed_Phase_Inputs& ep = w.ed_phases[static_cast<std::size_t>(k - 1)];
                ep.Npr = in.Npr;
                ep.Par = in.Par;
                ep.Roles = w.ed_roles[static_cast<std::size_t>(k - 1)];
            }
        }
        w.excluded.clear();
        for (int e = 0; e < std::min(p.Nex, Max_Excluded_Regions); ++e)
            w.excluded.push_back({p.Excluded_Low[static_cast<std::size_t>(e)], p.Excluded_High[static_cast<std::size_t>(e)]});
        w.bkg.Nba = p.Nba;
        w.bkg.Nba_Sign = p.Background_Sign;
        w.bkg.Bkpos = p.Bkpos;
        w.bkg.Thmin = p.Thmin;
        w.bkg.Thmax = p.Thmax;
        w.bkg.Uni = p.Uni;
        w.bkg.Points_Refined = Cycle_Patterns[static_cast<std::size_t>(n - 1)].Bkg_Points_Refined;
        w.bkg.Bkg_Pos = std::span<const float>(p.Background_Position.data(),
                                               static_cast<std::size_t>(std::min(p.Nba + 1, Max_Background_Points)));
        refresh_pattern_inputs(n);
    }
}

namespace cycle_detail {

float Reflection_Value_At(int n, int j, float x, float f2) {
    if (n < 1 || n > static_cast<int>(Work.size())) return 0.0f;
    const Pattern_Work& w = work_of(n);
    if (j < 0 || j >= w.nref) return 0.0f;
    Peak_At_Point pk;
    if (w.tof) {
        const Tof_Reflection& r = w.tof_refl[static_cast<std::size_t>(j)];
        const int k = Unpack_Reflection_Code(IREFS(j, n - 1)).phase;
        if (!r.Valid || k < 1 || k > static_cast<int>(w.tof_in.size())) return 0.0f;
        const float y = Calc_Yi_Point_TOF(x, w.tof_in[static_cast<std::size_t>(k - 1)], w.tof_refl, j, j, w.rows.data(),
                                          w.tof_roles[static_cast<std::size_t>(k - 1)], 0, {});
        return f2 < 0.0f || r.FF == 0.0f ? y : y / r.FF * f2;
    }
    if (w.ed) {
        const Ed_Reflection& r = w.ed_refl[static_cast<std::size_t>(j)];
        if (!r.Valid || r.Phase < 1 || r.Phase > static_cast<int>(w.ed_phases.size())) return 0.0f;
        if (!Evaluate_Peak_ED(x, w.pat.Wdt, w.ed_phases[static_cast<std::size_t>(r.Phase - 1)], r, false, pk)) return 0.0f;
        return f2 < 0.0f ? pk.value : pk.term * f2 * r.Corr;
    }
    const Reflection_Profile& r = w.prof[static_cast<std::size_t>(j)];
    if (!r.Valid || r.Phase < 1 || r.Phase > static_cast<int>(w.phases.size())) return 0.0f;
    Point_Pattern_Inputs pat = w.pat;
    if (w.pair == Routine_Pair::Pseudo_Voigt) pat.Pseudo_Voigt_Mode = true;
    bool illegal = false;
    if (!Evaluate_Peak(x, pat, w.phases[static_cast<std::size_t>(r.Phase - 1)], r, false, pk, illegal)) return 0.0f;
    return f2 < 0.0f ? pk.value : pk.term * f2 * r.Corr;
}

}  // namespace cycle_detail

int Full_Reflection_Orderings(int n) {
    return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).ordering_passes : 0;
}

int Ordered_Reflections_Taken(int n) {
    return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).ordered_taken : 0;
}

int Peak_Shapes_Made(int n) { return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).shapes_made : 0; }

std::span<const float> Last_Point_Derivatives(int n) {
    if (n < 1 || n > static_cast<int>(Work.size())) return {};
    const Pattern_Work& w = work_of(n);
    return std::span<const float>(w.deriv.data(), std::min<std::size_t>(w.deriv.size(), static_cast<std::size_t>(npar())));
}

Cycle_Calculations Engine_Cycle_Calculations() {
    Cycle_Calculations c;
    c.order_reflections = order_reflections;
    c.background = background;
    c.reflection = reflection;
    c.reflections = reflections;
    c.point = point;
    c.points = points;
    c.derivative_window = derivative_window;
    c.residual_sum = residual_sum;
    c.viewer_files = Write_Cycle_Viewer_Files;
    c.cycle_results = [](int cycle, int iconv) {
        Cycle_Result_Calls calls;
        calls.agreement_stats = agreement_stats;
        calls.reliability_factors = reliability_factors;
        calls.bragg_r_factors = bragg_r_factors;
        Cycle_Results(cycle, iconv, calls);
        for (int n = 1; n <= npatt(); ++n) refresh_pattern_inputs(n);
    };
    Add_Single_Crystal_Calculations(c);  // integrated-intensity patterns
    return c;
}

}  // namespace korvane
