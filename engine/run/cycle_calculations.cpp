// The set-up of the cycle calculations, the cells from the refined metrics and the calls
// that the refinement cycles run.
#include "run/cycle_calculations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "cycles/cycle_results.h"
#include "cycles/cycle_state.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "math/profiles/axial_divergence.h"
#include "data/observed_data.h"
#include "profiles/background.h"
#include "profiles/calculation_modes.h"
#include "profiles/contributing_reflections.h"
#include "profiles/energy_dispersive_profiles.h"
#include "profiles/fast_profiles.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "reflections/propagation_vectors.h"
#include "report/end_of_run.h"
#include "report/setup_run_header.h"
#include "run/cycle_calculations_internal.h"
#include "run/cycle_work.h"
#include "run/export_files.h"
#include "run/run_setup.h"
#include "run/single_crystal_setup.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_log.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {

using namespace cycle_detail;

namespace cycle_detail {

namespace {

// Row pointers of every reflection into the ring, for the time-of-flight points.
void point_rows(Pattern_Work& w, int np) {
    if (!w.tof) return;
    w.rows.resize(static_cast<std::size_t>(w.nref));
    for (int r = 0; r < w.nref; ++r) elem(w.rows, r) = derivative_row(w, r, np);
}

}  // namespace

// A ring of rows rows (at least one), zeroed when its size changes.
void set_derivative_window(Pattern_Work& w, int rows, int np) {
    rows = std::max(rows, 1);
    const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(np);
    if (rows == w.window && w.dersto.size() == size) return;
    w.window = rows;
    w.dersto.assign(size, 0.0f);
    point_rows(w, np);
}

// The pattern-level inputs of the point routine (they change with the refined values).
void refresh_pattern_inputs(int n) {
    Pattern_Work& w = work_of(n);
    const Pattern_Record& p = pattern_of(n);
    const auto& g = p.Global_Parameters;
    w.pat.Zero = g[Global_Zero - 1];
    w.pat.SyCos = g[Global_SyCos - 1];
    w.pat.SySin = g[Global_SySin - 1];
    w.pat.Cos2Theta_Shift = nth(Cos2Theta_Shift, n);
    w.pat.Wdt = p.Wdt;
    w.pat.AsyLim = p.AsyLim;
    // Job 4 is observed data refined like Job 0 and 1: the cycle loop solves its normal
    // equations and the reader keeps its refined parameters. Taken as calculation only
    // (|Job| > 1), its points would add no profile derivatives and no normal-equation
    // terms, and its refinement would solve an empty system.
    w.pat.Refined = std::abs(p.Job) <= 1 || p.Job == 4;
    w.pat.Pseudo_Voigt_Mode = Calc_Mode(n) >= 10;
    if (w.tof)
        for (int k = 1; k <= nphase() && k <= static_cast<int>(w.tof_in.size()); ++k)
            nth(w.tof_in, k) = tof_inputs(k, n);
    if (w.ed)
        for (int k = 1; k <= nphase() && k <= static_cast<int>(w.ed_in.size()); ++k)
            nth(w.ed_in, k) = ed_inputs(k, n);
    cycle_detail::Refresh_Micro_Phases(n);
}

namespace {

// Atoms of the kept structure-factor sums of one pattern at most (about 110 bytes each:
// 28 MB).
constexpr long Max_Sum_Memo_Atoms = 1L << 18;
constexpr long Max_Sum_Memo_Operators = 1L << 20;   // 24 MB

}  // namespace

}  // namespace cycle_detail

void Refresh_Phase_Cells() {
    for (int k = 1; k <= nphase(); ++k) {
        bool first = true;
        for (int n = 1; n <= npatt(); ++n) {
            if (!contributes(k, n)) continue;
            const auto& v = slots_of(k, n).Value;
            const std::array<float, 6> metric{v[5], v[6], v[7], v[8], v[9], v[10]};
            const std::array<float, 6> cell = odx::Cell_From_Metric(metric);
            if (cell[0] <= 0.0f) continue;
            Phase_Pattern_Record& pp = phase_pattern_of(k, n);
            pp.Phase_Pattern_Cell = cell;
            if (first) {
                // The x // a frame of the set-up: Cartesian positions and moment angles keep their axes.
                odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, phase_of(k).Cell, 'A');
                first = false;
            }
        }
    }
}

namespace cycle_detail {

namespace {

// Parameter numbers of the strain, size and hkl-shift coefficients of phase k in
// pattern n (0 for those not refined).
struct Micro_Numbers {
    std::vector<int> strain, size, shift;
};
Micro_Numbers micro_numbers(int k, int n) {
    const auto& num = numbers_of(k, n);
    Micro_Numbers m;
    for (int s = slot::Strain_First; s <= slot::Strain_Last; ++s) m.strain.push_back(nth(num, s));
    for (int s = slot::Size_First; s <= slot::Size_Last; ++s) m.size.push_back(nth(num, s));
    if (phase_of(k).ModS != 0) {
        const int first = Hkl_Shift_First_Slot(phase_of(k).ModS);
        const int last = first == slot::Shift1 ? slot::Shift3 : slot::Hkl_Shift_Last;
        for (int s = first; s <= last; ++s) m.shift.push_back(nth(num, s));
    }
    return m;
}

// Parameter numbers of the components of phase k's propagation vectors, three a vector
// (0 for those not refined): they move the satellites.
std::vector<int> vector_numbers(int k) {
    std::vector<int> v;
    for (int kv = 1; kv <= std::min(phase_of(k).Nvk, Max_Propagation_Vectors); ++kv)  // Nvk past Max_Propagation_Vectors would read past the vector table
        for (int c = 1; c <= 3; ++c) v.push_back(PVK_CODE(k, kv, c));
    return v;
}

}  // namespace

}  // namespace cycle_detail

void Prepare_Cycle_Calculations() {
    Work.assign(static_cast<std::size_t>(npatt()), Pattern_Work{});
    // The end-of-run report writes the contribution of every phase from these values.
    End_Of_Run_Writers.phase_contributions = [](int n, int k, int flag) {
        cycle_detail::Write_Phase_Contributions(n, k, flag == -1);
    };
    for (int k = 1; k <= nphase(); ++k) {
        // Propagation vectors equivalent to their opposite (k and -k give one reflection).
        const Phase_Record& ph = phase_of(k);
        auto& flags = nth(K_Equivalent_Flags, k);
        flags.fill(false);
        const std::string lattice = ph.Space_Group.SPG_lat.empty() ? std::string("P") : ph.Space_Group.SPG_lat.substr(0, 1);  // an empty lattice symbol has no letter to take
        for (int v = 1; v <= std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size())) && v < 385; ++v)
            elem(flags, v) =
                odx::Is_K_Equivalent_To_Minus_K(nth(ph.Propagation_Vectors, v).Value, lattice);
    }
    // Profile matching with a fixed scale converges when Chi2 no longer changes.
    Conv_On_Shifts = 1;
    for (int k = 1; k <= nphase(); ++k)
        for (int n = 1; n <= npatt(); ++n)
            if (std::abs(phase_of(k).Jbt) == 2 && contributes(k, n) && numbers_of(k, n)[slot::Scale - 1] == 0)
                Conv_On_Shifts = 0;
    const int np = std::clamp(Run_Flags.Refined_Parameter_Count, 0, MaxPARAM);  // a count past MaxPARAM would read past the parameter lists
    for (int n = 1; n <= npatt(); ++n) {
        Pattern_Work& w = work_of(n);
        const Pattern_Record& p = pattern_of(n);
        w.nref = 0;
        for (int k = 1; k <= nphase(); ++k) w.nref += nth(nth(NREFL, k), n);
        w.prof.assign(static_cast<std::size_t>(w.nref), Reflection_Profile{});
        w.magnetic_ff.assign(static_cast<std::size_t>(w.nref), 0.0f);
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
        set_derivative_window(w, std::min(w.nref, MaxOVERL), np);  // a window wider than MaxOVERL or nref would reach past the reflections held
        w.deriv.assign(static_cast<std::size_t>(std::max(np, 1)), 0.0f);
        // Background derivatives: the 26 model coefficients, or every listed point and the
        // node appended at Thmax, and the coefficients of the additional profiles.
        const int npts_n = nth(Cycle_Patterns, n).NPTS;
        w.bkg.Profiles = additional_background_profiles(n, npts_n);
        w.dglb.assign(static_cast<std::size_t>(Background_Derivative_Entries(
                          p.Nba, static_cast<int>(w.bkg.Profiles.size()), Max_Background_Points)),
                      0.0f);
        w.roles.resize(static_cast<std::size_t>(nphase()));
        w.plans.resize(static_cast<std::size_t>(nphase()));
        w.phases.resize(static_cast<std::size_t>(nphase()));
        w.beyond_roles.assign(static_cast<std::size_t>(nphase()), {});
        w.beyond_plans.assign(static_cast<std::size_t>(nphase()), {});
        w.beyond_phases.assign(static_cast<std::size_t>(nphase()), {});
        w.fast_roles.resize(static_cast<std::size_t>(nphase()));
        w.fast_beyond_roles.assign(static_cast<std::size_t>(nphase()), {});
        w.specials.assign(static_cast<std::size_t>(nphase()), {});
        for (int r = 0; r < w.nref; ++r) {
            const int c = special_slot(r, n);
            const int k = Unpack_Reflection_Code(IREFS(r, n - 1)).phase;
            if (c == 0 || k < 1 || k > nphase()) continue;
            auto& list = nth(w.specials, k);
            if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
        }
        // Constant wavelength: the pair of routines of the calculation mode; the
        // pseudo-Voigt pair treats every phase as profile 7.
        w.pair = p.Uni == 0 ? Routines_For_Mode(Calc_Mode(n))
                            : Routine_Pair::General;
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Record& ph = phase_of(k);
            const Phase_Pattern_Record& pp = nth(ph.Pattern, n);
            const int npr = w.pair == Routine_Pair::Pseudo_Voigt ? Npr_TCH : pp.Npr;
            Role_Options opt;
            opt.Npr = npr;
            opt.Nvk = std::min<int>(ph.Nvk, Max_Propagation_Vectors);
            const std::vector<int> vector_num = vector_numbers(k);
            opt.Vector_Num = vector_num.data();
            opt.Hkl_Shift_Model = ph.Sol != 0 || ph.ModS != 0;
            opt.No_Size = ph.Size_Model == 0 && ph.Str < 2;
            opt.Special_Slots = nth(w.specials, k);
            const auto& num = numbers_of(k, n);
            const std::span<const int> slot_nums(num.data(), num.size());
            const std::span<const int> glb_nums(p.Global_Numbers.data(), glb::Count);
            nth(w.roles, k) = Build_Parameter_Roles(opt, slot_nums, glb_nums, np);
            Point_Phase_Inputs& in = nth(w.phases, k);
            in.Npr = npr;
            in.Par = slots_of(k, n).Value.data();
            in.Numerical = npr == Npr_Numerical ? Run_Numerical_Profile() : nullptr;
            in.Roles = nth(w.roles, k);
            nth(w.plans, k) = Build_Role_Plan(in.Roles);
            in.Plan = &nth(w.plans, k);
            in.Fast_Roles = nullptr;
            in.Fast_Roles_Beyond = nullptr;
            in.Beyond_AsyLim = nullptr;
            {  // the roles of the phase's peaks beyond AsyLim, where they differ
                opt.Asym_On = false;
                auto beyond = Build_Parameter_Roles(opt, slot_nums, glb_nums, np);
                if (beyond != nth(w.roles, k)) {
                    nth(w.beyond_roles, k) = std::move(beyond);
                    nth(w.beyond_plans, k) = Build_Role_Plan(nth(w.beyond_roles, k));
                    Point_Phase_Inputs& out = nth(w.beyond_phases, k);
                    out = in;
                    out.Roles = nth(w.beyond_roles, k);
                    out.Plan = &nth(w.beyond_plans, k);
                    in.Beyond_AsyLim = &out;
                }
            }
            if (w.pair == Routine_Pair::Fast) {
                nth(w.fast_roles, k) = Build_Fast_Parameter_Roles(npr, slot_nums, glb_nums, np);
                in.Fast_Roles = nth(w.fast_roles, k).data();
                auto beyond = Build_Fast_Parameter_Roles(npr, slot_nums, glb_nums, np, false);
                if (beyond != nth(w.fast_roles, k)) {
                    nth(w.fast_beyond_roles, k) = std::move(beyond);
                    in.Fast_Roles_Beyond = nth(w.fast_beyond_roles, k).data();
                }
            }
        }
        w.tof = p.Uni == 1;
        if (w.tof) {
            w.tof_refl.assign(static_cast<std::size_t>(w.nref), Tof_Reflection{});
            point_rows(w, np);
            w.tof_in.assign(static_cast<std::size_t>(nphase()), Tof_Inputs{});
            w.tof_roles.assign(static_cast<std::size_t>(nphase()), {});
            for (int k = 1; k <= nphase(); ++k) {
                nth(w.tof_in, k) = tof_inputs(k, n);
                const Micro_Numbers mn = micro_numbers(k, n);
                std::vector<int> special;
                for (int c : nth(w.specials, k))
                    for (int j = 0; j < 5; ++j) special.push_back(elem(numbers_of(k, n), c - 1 + j));
                nth(w.tof_roles, k) = Build_Tof_Roles(nth(w.tof_in, k), np, mn.strain, mn.size, mn.shift, special,
                                                      vector_numbers(k));
            }
        }
        w.ed = p.Uni == 2;
        if (w.ed) {
            w.ed_refl.assign(static_cast<std::size_t>(w.nref), Ed_Reflection{});
            w.ed_in.assign(static_cast<std::size_t>(nphase()), Ed_Inputs{});
            w.ed_roles.assign(static_cast<std::size_t>(nphase()), {});
            w.ed_phases.assign(static_cast<std::size_t>(nphase()), Ed_Phase_Inputs{});
            w.ed_vectors.assign(static_cast<std::size_t>(nphase()), {});
            for (int k = 1; k <= nphase(); ++k) {
                const Ed_Inputs in = ed_inputs(k, n);
                // A profile this path cannot form would leave the phase without Bragg
                // intensity: refused here, before any cycle.
                if (contributes(k, n)) {
                    const std::string refusal = Ed_Profile_Refusal(in.Npr, k);
                    if (!refusal.empty()) Stop_Warning(refusal, 1);
                }
                nth(w.ed_in, k) = in;
                const auto& num = numbers_of(k, n);
                nth(w.ed_vectors, k) = vector_numbers(k);
                nth(w.ed_roles, k) =
                    Build_Parameter_Roles_ED(in.Npr, std::span<const int>(num.data(), num.size()), in.Glb_Num,
                                             nth(w.ed_vectors, k), in.Size_Terms, in.Shift_Model, np);
                Ed_Phase_Inputs& ep = nth(w.ed_phases, k);
                ep.Npr = in.Npr;
                ep.Par = in.Par;
                ep.Roles = nth(w.ed_roles, k);
                ep.Par_Num = std::span<const int>(num.data(), num.size());
                ep.Glb_Num = in.Glb_Num;
                ep.Vector_Num = nth(w.ed_vectors, k);
                ep.Shift_Model = in.Shift_Model;
                const Phase_Record& ph = phase_of(k);
                ep.No_Size = ph.Size_Model == 0 && ph.Str < 2;
            }
        }
        w.excluded.clear();
        for (int e = 0; e < std::min(p.Nex, Max_Excluded_Regions); ++e)  // Nex past Max_Excluded_Regions would read past the region limits
            w.excluded.push_back({elem(p.Excluded_Low, e), elem(p.Excluded_High, e)});
        w.bkg.Nba = p.Nba;
        w.bkg.Nba_Sign = p.Background_Sign;
        w.bkg.Bkpos = p.Bkpos;
        w.bkg.Thmin = p.Thmin;
        w.bkg.Thmax = p.Thmax;
        w.bkg.Uni = p.Uni;
        w.bkg.Points_Refined = nth(Cycle_Patterns, n).Bkg_Points_Refined;
        w.bkg.Bkg_Pos = std::span<const float>(p.Background_Position.data(),
                                               static_cast<std::size_t>(std::min(p.Nba + 1, Max_Background_Points)));  // Nba past Max_Background_Points would read past the background slots
        w.bkg.Glb = std::span<const float>(p.Global_Parameters.data(), p.Global_Parameters.size());
        w.bkg.Lambda1 = &p.Lambda1;
        w.bkg.BK = BK.allocated ? column(BK, n, npts_n) : std::span<const float>();  // BK never allocated has no column to take
        w.bkg.TXV = TXV.allocated ? column(TXV, n, npts_n) : std::span<const float>();  // TXV never allocated has no column to take
        w.bkg.Constant_Step = nth(Observed_Patterns, n).Constant_Step == 1;
        w.bkg.Step = p.Step;
        refresh_pattern_inputs(n);
    }
}

namespace cycle_detail {

const std::vector<float>* Magnetic_Parts(int n) {
    if (n < 1 || n > static_cast<int>(Work.size())) return nullptr;
    return &work_of(n).magnetic_ff;
}

float Reflection_Value_At(int n, int j, float x, float f2) {
    if (n < 1 || n > static_cast<int>(Work.size())) return 0.0f;
    const Pattern_Work& w = work_of(n);
    if (j < 0 || j >= w.nref) return 0.0f;
    Peak_At_Point pk;
    if (w.tof) {
        const Tof_Reflection& r = elem(w.tof_refl, j);
        const int k = Unpack_Reflection_Code(IREFS(j, n - 1)).phase;
        if (!r.Valid || k < 1 || k > static_cast<int>(w.tof_in.size())) return 0.0f;
        const float y = Calc_Yi_Point_TOF(x, nth(w.tof_in, k), w.tof_refl, j, j, w.rows.data(),
                                          nth(w.tof_roles, k), 0, {});
        return f2 < 0.0f || r.FF == 0.0f ? y : y / r.FF * f2;  // a zero FF would divide by zero and store an infinite intensity
    }
    if (w.ed) {
        const Ed_Reflection& r = elem(w.ed_refl, j);
        if (!r.Valid || r.Phase < 1 || r.Phase > static_cast<int>(w.ed_phases.size())) return 0.0f;
        if (!Evaluate_Peak_ED(x, w.pat.Wdt, nth(w.ed_phases, r.Phase), r, false, pk)) return 0.0f;
        return f2 < 0.0f ? pk.value : pk.term * f2 * r.Corr;
    }
    // The peak sits where the zero and the displacements put it now: the position kept by
    // the last cycle's set-up predates that cycle's shifts (and so does a shape memo made
    // for it; an axial set-up made elsewhere is not taken).
    Reflection_Profile r = elem(w.prof, j);
    if (!r.Valid || r.Phase < 1 || r.Phase > static_cast<int>(w.phases.size())) return 0.0f;
    r.Position_Ready = false;
    r.Memo = nullptr;
    Point_Pattern_Inputs pat = w.pat;
    if (w.pair == Routine_Pair::Pseudo_Voigt) pat.Pseudo_Voigt_Mode = true;
    bool illegal = false;
    if (!Evaluate_Peak(x, pat, nth(w.phases, r.Phase), r, false, pk, illegal)) return 0.0f;
    return f2 < 0.0f ? pk.value : pk.term * f2 * r.Corr;
}

}  // namespace cycle_detail

int Full_Reflection_Orderings(int n) {
    return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).ordering_passes : 0;
}

int Ordered_Reflections_Taken(int n) {
    return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).ordered_taken : 0;
}

int Kept_Profiles_Taken(int n) {
    return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).profiles_kept : 0;
}

int Peak_Shapes_Made(int n) { return n >= 1 && n <= static_cast<int>(Work.size()) ? work_of(n).shapes_made : 0; }

namespace {

// The peak of reflection j (0-based) of pattern n as the reflection arrays hold it: the
// widths, position, mixing and factors that the list builders or the last sweep stored.
Reflection_Profile stored_profile(int j, int n) {
    Reflection_Profile r;
    const int p = n - 1;
    for (const Dyn_Array<float>* a : {&REFS, &HALFG, &HALFL, &GAM, &FF, &SL_I, &DL_I})
        if (!a->allocated) return r;  // arrays never allocated hold no reflection
    r.Phase = Unpack_Reflection_Code(IREFS(j, p)).phase;
    r.Fwhm = REFS(j, 0, p);
    r.Two_Theta = REFS(j, 1, p);
    r.Intensity_Factor = REFS(j, 2, p);
    r.D_Spacing = REFS(j, 3, p);
    r.HG = HALFG(j, p);
    r.HL = HALFL(j, p);
    r.Eta = GAM(j, p);
    r.FF = FF(j, p);
    r.Corr = CORR.allocated ? CORR(j, p) : 1.0f;
    r.SL_I = SL_I(j, p);
    r.DL_I = DL_I(j, p);
    const float theta = 0.5f * r.Two_Theta * 3.14159265f / 180.0f;
    r.Tan_Theta = std::tan(theta);
    r.Tan_2Theta = std::tan(2.0f * theta);
    // No width or no angle (a reflection beyond the wavelength's reach): no peak.
    r.Valid = r.Fwhm > 0.0f && r.Two_Theta > 0.0f && r.Two_Theta < 180.0f;
    return r;
}

}  // namespace

float Reflection_Contribution_At_Point(int i, int j, int n) {
    // Numbers outside the run's patterns, reflections or points would read past the cycle's
    // arrays, and a time-of-flight or energy peak evaluated by the constant-wavelength shapes
    // here would get a plainly wrong value (their own point routines make it): all give 0.
    if (n < 1 || n > static_cast<int>(Work.size())) return 0.0f;
    const Pattern_Work& w = work_of(n);
    if (w.tof || w.ed || j < 1 || j > w.nref || i < 1 || i > nth(Cycle_Patterns, n).NPTS) return 0.0f;
    // A reflection that no sweep has reached yet is taken from the reflection arrays.
    const bool swept = elem(w.prof, j - 1).Swept;
    const Reflection_Profile stored = swept ? Reflection_Profile{} : stored_profile(j - 1, n);
    const Reflection_Profile& r = swept ? elem(w.prof, j - 1) : stored;
    if (!r.Valid || r.Phase < 1 || r.Phase > static_cast<int>(w.phases.size())) return 0.0f;
    Point_Pattern_Inputs pat = w.pat;
    if (w.pair == Routine_Pair::Pseudo_Voigt) pat.Pseudo_Voigt_Mode = true;
    pat.Wdt = 1.0e18f;  // the whole peak
    // The phase's slots with a unit scale: the term is then the peak alone.
    Point_Phase_Inputs ph = nth(w.phases, r.Phase);
    if (!ph.Par) return 0.0f;
    std::vector<float> par(ph.Par, ph.Par + N_Phase_Slots);
    par[slot::Scale - 1] = 1.0f;
    ph.Par = par.data();
    Peak_At_Point pk;
    bool illegal = false;
    if (!Evaluate_Peak(TXV(i - 1, n - 1), pat, ph, r, false, pk, illegal)) return 0.0f;
    return pk.term * r.Corr;
}

float TOF_Reflection_Value(int i, int j, int n) {
    if (n < 1 || n > static_cast<int>(Work.size())) return 0.0f;
    const Pattern_Work& w = work_of(n);
    if (!w.tof || j < 1 || j > w.nref || i < 1 || i > nth(Cycle_Patterns, n).NPTS) return 0.0f;
    const Tof_Reflection& r = elem(w.tof_refl, j - 1);
    const int k = Unpack_Reflection_Code(IREFS(j - 1, n - 1)).phase;
    if (!r.Valid || k < 1 || k > static_cast<int>(w.tof_in.size())) return 0.0f;
    const Tof_Inputs& in = nth(w.tof_in, k);
    if (in.Npr != 9 && in.Npr != 10 && in.Npr != 13) return 0.0f;
    float omega = 0.0f;
    Add_Yi_Point_TOF(TXV(i - 1, n - 1), in, r, nullptr, nth(w.tof_roles, k), 0, {}, &omega);
    return REFS(j - 1, 2, n - 1) * omega * CORR(j - 1, n - 1);
}

std::span<const float> Last_Point_Derivatives(int n) {
    if (n < 1 || n > static_cast<int>(Work.size())) return {};
    const Pattern_Work& w = work_of(n);
    return std::span<const float>(w.deriv.data(), std::min<std::size_t>(w.deriv.size(), static_cast<std::size_t>(npar())));
}

namespace {

// Background of pattern n refined by Fourier filtering of its residual (code -2): the
// low-pass filtered residual, excluded regions at zero, is added to the stored points.
void fourier_filter_background(int n, int) {
    const Pattern_Record& p = pattern_of(n);
    const int npts = nth(Cycle_Patterns, n).NPTS;
    Point_Grid grid;
    grid.Constant_Step = nth(Observed_Patterns, n).Constant_Step == 1;
    grid.Thmin = p.Thmin;
    grid.Step = p.Step;
    grid.TXV = column(TXV, n, npts);
    std::vector<Excluded_Region> excluded;
    for (int k = 0; k < std::min(p.Nex, Max_Excluded_Regions); ++k)  // Nex past Max_Excluded_Regions would read past the region limits
        excluded.push_back({p.Excluded_Low[static_cast<std::size_t>(k)], p.Excluded_High[static_cast<std::size_t>(k)]});
    if (!Fourier_Filter_Background(grid, column(Y, n, npts), column(YC, n, npts), column_w(BK, n, npts), excluded,
                                   p.Fourier_Window))
        Stop_Warning("=> Too many points for Fourier filtering!", 1);
}

}  // namespace

Cycle_Calculations Engine_Cycle_Calculations() {
    Cycle_Calculations c;
    c.order_reflections = Order_Contributing_Reflections;
    c.background = background;
    c.reflection = reflection;
    c.reflections = reflections;
    c.point = point;
    c.points = points;
    c.derivative_window = derivative_window;
    c.residual_sum = residual_sum;
    c.viewer_files = Write_Cycle_Viewer_Files;
    c.non_finite_agreement = non_finite_agreement;
    c.cycle_results = [](int cycle, int iconv) {
        Cycle_Result_Calls calls;
        calls.agreement_stats = agreement_stats;
        calls.reliability_factors = reliability_factors;
        calls.bragg_r_factors = bragg_r_factors;
        calls.fourier_filter_background = fourier_filter_background;
        Cycle_Results(cycle, iconv, calls);
        for (int n = 1; n <= npatt(); ++n) refresh_pattern_inputs(n);
    };
    Add_Single_Crystal_Calculations(c);  // integrated-intensity patterns
    return c;
}

}  // namespace korvane
