#include "run/cycle_calculations.h"

#include <algorithm>
#include <array>
#include <cmath>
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
#include "data/observed_data.h"
#include "data/preferred_orientation.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "profiles/background.h"
#include "profiles/contributing_reflections.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "profiles/tof_profiles.h"
#include "report/bragg_r_factors.h"
#include "report/reliability_factors.h"
#include "run/run_setup.h"
#include "run/single_crystal_setup.h"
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

// Per-pattern work of the cycles.
struct Pattern_Work {
    int nref = 0;
    std::vector<Reflection_Profile> prof;
    std::vector<float> dersto;  // nref x npar
    std::vector<std::vector<Param_Role>> roles;  // per phase
    std::vector<Point_Phase_Inputs> phases;
    Point_Pattern_Inputs pat;
    Background_Model bkg;
    Background_Interval_State bkg_state;
    std::vector<float> deriv, dglb;
    std::vector<Excluded_Region> excluded;
    // Time of flight: the reflections, the inputs and roles of every phase, the rows of
    // the derivative table and a row of one reflection's derivatives.
    bool tof = false;
    std::vector<Tof_Reflection> tof_refl;
    std::vector<Tof_Inputs> tof_in;
    std::vector<std::vector<signed char>> tof_roles;
    std::vector<const float*> rows;
    std::vector<float> one;
};
std::vector<Pattern_Work> Work;
// Points outside the excluded regions and those among them with Bragg contributions.
struct Point_Count {
    int all = 0, bragg = 0;
};
std::array<Point_Count, Max_Patterns> Point_Counts{};

Pattern_Work& work_of(int n) { return Work[static_cast<std::size_t>(n - 1)]; }

std::span<const float> column(const Dyn_Array<float>& a, int n, int count) {
    return std::span<const float>(a.data.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(a.n1),
                                  static_cast<std::size_t>(std::max(count, 0)));
}
std::span<float> column_w(Dyn_Array<float>& a, int n, int count) {
    return std::span<float>(a.data.data() + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(a.n1),
                            static_cast<std::size_t>(std::max(count, 0)));
}

Tof_Inputs tof_inputs(int k, int n);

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

// Time-of-flight reflection r (0-based) of pattern n.
void compute_tof_reflection(int r, int n, int np, std::span<float> dersto, bool& neg_g, bool& neg_l) {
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
    if (derivs) std::fill(DERIV.data.begin(), DERIV.data.begin() + np, 0.0f);
    if (ph.Nat > 0 && std::abs(ph.Jbt) != 2) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff);
        FF(r, n - 1) = ff;
    }
    REFS(r, 3, n - 1) = d;
    float corrected = ff;
    Preferred_Orientation_TOF(n, r, k, q, s2, h, Metric_Of_Cell(ph.Cell), corrected, derivs ? 1 : 0);
    const float corr = CORR(r, n - 1);
    float lp = 0.0f;
    Reflection_Intensity_Factor(k, n, d, 0.0f, 0.0f, 0.0f, lp, 1);
    lp *= static_cast<float>(MLT(r, n - 1));
    const Tof_Inputs& in = w.tof_in[static_cast<std::size_t>(k - 1)];
    Calc_Reflection_Profiles_TOF(in, {h[0], h[1], h[2]}, 0.0f, 0.0f, 0.0f, GGI(r, n - 1), CCI(r, n - 1),
                                 ALFI(r, n - 1), BETI(r, n - 1), SL_I(r, n - 1), ff, corr, np, dersto, out, neg_g,
                                 neg_l);
    out.Intensity_Factor = lp;
    if (derivs)
        for (int i = 0; i < np; ++i) dersto[static_cast<std::size_t>(i)] += DERIV[static_cast<std::size_t>(i)];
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

// Profile, position and intensity of reflection r (0-based) of pattern n, with the
// derivative entries when np > 0.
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
    if (atoms && std::abs(ph.Jbt) != 2) {
        int first = 0;
        for (int j = 1; j < k; ++j) first += phase_of(j).Nat;
        Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, first, ph.Cen, h, s2, ff);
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

    const Reflection_Setup_Inputs in = setup_inputs(k, n);
    const std::array<float, 3> H{h[0], h[1], h[2]};
    Calc_Reflection_Profiles(in, H, iw, 0.0f, 0.0f, 0.0f, GGI(r, n - 1), CCI(r, n - 1), ff, corr, np, dersto, out,
                             neg_g, neg_l);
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

// Per-cycle preparations of the kernels (moment caches, mode positions) are made again
// with the values of the new cycle.
void new_kernel_pass() {
    Magnetic_Setup_Done.fill(0);
    Mode_Positions_Done.fill(0);
}

void order_reflections(int n, int npts) {
    Pattern_Work& w = work_of(n);
    refresh_pattern_inputs(n);
    new_kernel_pass();
    // Positions and widths at the current values, then the list in position order.
    int ng = 0, nl = 0;
    bool bg = false, bl = false;
    std::vector<float> none;
    for (int r = 0; r < w.nref; ++r) {
        if (w.tof)
            compute_tof_reflection(r, n, 0, std::span<float>(none), bg, bl);
        else
            compute_reflection(r, n, 0, std::span<float>(none), ng, nl);
    }
    Sort_Reflections_By_Position(n, MaxREFLX, 1000);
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
    for (int r = 0; r < w.nref && !w.tof; ++r) {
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
    if (res.Error == Overlap_Error) {
        rt::write(out_unit, "(a,i8,a,i6)", " => Too many overlapping reflections at point:", res.Overlap_Point,
                  " Number:", res.Overlap_Count);
        Write_Message_Value(" => Too many overlapping reflections at point:", res.Overlap_Point, 0.0f, 1);
        Stop_Warning(" Too many overlapping reflections: increase MaxOVERL in korvane.dim ", 1);
        return;
    }
    for (int i = 0; i < npts && i < static_cast<int>(res.KR.size()); ++i) KR(i, n - 1) = res.KR[static_cast<std::size_t>(i)];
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

void background(int n) {
    Cycle_Background_Input in = background_input(n);
    Compute_Cycle_Background(in, column_w(BK, n, Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS));
}

void reflection(int k, int n, bool& neg_g, bool& neg_l) {
    Pattern_Work& w = work_of(n);
    if (k < 1 || k > w.nref) return;
    if (k == 1) new_kernel_pass();
    const int np = npar();
    int g = 0, l = 0;
    std::span<float> d(w.dersto.data() + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(np),
                       static_cast<std::size_t>(np));
    if (w.tof) {
        bool bg = false, bl = false;
        compute_tof_reflection(k - 1, n, np, d, bg, bl);
        if (bg) neg_g = true;
        if (bl) neg_l = true;
        return;
    }
    compute_reflection(k - 1, n, np, d, g, l);
    if (g != 0) neg_g = true;
    if (l != 0) neg_l = true;
}

void point(int& i, int n, float x) {
    Pattern_Work& w = work_of(n);
    const Cycle_Pattern_Record& cp = Cycle_Patterns[static_cast<std::size_t>(n - 1)];
    const int np = npar();
    const int first = cp.First_Reflection, last = cp.Last_Reflection;
    float yc = 0.0f;
    std::span<float> deriv(w.deriv.data(), static_cast<std::size_t>(np));
    bool illegal = false;
    if (first > 0 && last >= first && w.tof) {
        // One reflection at a time: every phase has its own widths and shapes.
        std::fill(deriv.begin(), deriv.end(), 0.0f);
        std::span<float> one(w.one.data(), static_cast<std::size_t>(np));
        for (int j = first - 1; j <= last - 1; ++j) {
            const int k = w.tof_refl[static_cast<std::size_t>(j)].Valid ? Unpack_Reflection_Code(IREFS(j, n - 1)).phase : 0;
            if (k < 1) continue;
            yc += Calc_Yi_Point_TOF(x, w.tof_in[static_cast<std::size_t>(k - 1)], w.tof_refl, j, j, w.rows.data(),
                                    w.tof_roles[static_cast<std::size_t>(k - 1)], w.pat.Refined ? np : 0, one);
            if (w.pat.Refined)
                for (int q = 0; q < np; ++q) deriv[static_cast<std::size_t>(q)] += one[static_cast<std::size_t>(q)];
        }
    } else if (first > 0 && last >= first) {
        auto dersto = [&](int j) { return w.dersto.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(np); };
        yc = Calc_Yi_Point(x, w.pat, w.phases, w.prof, first - 1, last - 1, dersto, np, deriv, &illegal);
    } else {
        std::fill(deriv.begin(), deriv.end(), 0.0f);
    }
    YC(i - 1, n - 1) = yc;
    if (np <= 0 || !w.pat.Refined) return;
    const Pattern_Record& p = pattern_of(n);
    // Background derivatives by the global parameters 14 on.
    Background_Derivatives(w.bkg, i, x, w.bkg_state, w.dglb);
    for (std::size_t g = 0; g < w.dglb.size(); ++g) {
        if (w.dglb[g] == 0.0f) continue;
        const int num = p.Global_Numbers[13 + g];
        if (num >= 1 && num <= np) deriv[static_cast<std::size_t>(num - 1)] += w.dglb[g] * p.Global_Codes[13 + g];
    }
    const float y = Y(i - 1, n - 1);
    float var = VAR(i - 1, n - 1);
    const float ycalc = yc + BK(i - 1, n - 1);
    const int iww = IWW.allocated ? IWW(i - 1, n - 1) : 1;
    const std::array<float, 7> c{};
    const float weight = Point_Weight(p.Iwg, y, ycalc, var, static_cast<float>(iww > 0 ? iww : 1),
                                      Observed_Patterns[static_cast<std::size_t>(n - 1)].Variance_Scale, c);
    if (p.Iwg == 1) VAR(i - 1, n - 1) = var;
    Add_Normal_Point(deriv, y - ycalc, weight, RJAC.data.data(), RJAC.n1, VX.data.data());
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

// Bragg R factors of every phase of every pattern, with the extracted intensities of
// the profile-matching phases kept for the next cycle.
void bragg_r_factors(bool list, int /*cycle*/) {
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
        Bragg_R_Factors(bp, n, bpp, refl, list, out_unit, r_bragg, nullptr);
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
}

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
                odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, phase_of(k).Cell);
                first = false;
            }
        }
    }
}

void Prepare_Cycle_Calculations() {
    Work.assign(static_cast<std::size_t>(npatt()), Pattern_Work{});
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
        w.dersto.assign(static_cast<std::size_t>(w.nref) * static_cast<std::size_t>(np), 0.0f);
        w.deriv.assign(static_cast<std::size_t>(std::max(np, 1)), 0.0f);
        w.dglb.assign(26, 0.0f);
        w.roles.resize(static_cast<std::size_t>(nphase()));
        w.phases.resize(static_cast<std::size_t>(nphase()));
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Record& ph = phase_of(k);
            const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n - 1)];
            Role_Options opt;
            opt.Npr = pp.Npr;
            opt.Nvk = ph.Nvk;
            opt.Hkl_Shift_Model = ph.Sol != 0;
            opt.No_Size = ph.Size_Model == 0 && ph.Str < 2;
            const auto& num = numbers_of(k, n);
            w.roles[static_cast<std::size_t>(k - 1)] =
                Build_Parameter_Roles(opt, std::span<const int>(num.data(), num.size()),
                                      std::span<const int>(p.Global_Numbers.data(), glb::Count), np);
            Point_Phase_Inputs& in = w.phases[static_cast<std::size_t>(k - 1)];
            in.Npr = pp.Npr;
            in.Par = slots_of(k, n).Value.data();
            in.Roles = w.roles[static_cast<std::size_t>(k - 1)];
        }
        w.tof = p.Uni == 1;
        if (w.tof) {
            w.tof_refl.assign(static_cast<std::size_t>(w.nref), Tof_Reflection{});
            w.rows.resize(static_cast<std::size_t>(w.nref));
            for (int r = 0; r < w.nref; ++r)
                w.rows[static_cast<std::size_t>(r)] = w.dersto.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(np);
            w.one.assign(static_cast<std::size_t>(std::max(np, 1)), 0.0f);
            w.tof_in.assign(static_cast<std::size_t>(nphase()), Tof_Inputs{});
            w.tof_roles.assign(static_cast<std::size_t>(nphase()), {});
            for (int k = 1; k <= nphase(); ++k) {
                w.tof_in[static_cast<std::size_t>(k - 1)] = tof_inputs(k, n);
                w.tof_roles[static_cast<std::size_t>(k - 1)] =
                    Build_Tof_Roles(w.tof_in[static_cast<std::size_t>(k - 1)], np, {}, {});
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

Cycle_Calculations Engine_Cycle_Calculations() {
    Cycle_Calculations c;
    c.order_reflections = order_reflections;
    c.background = background;
    c.reflection = reflection;
    c.point = point;
    c.residual_sum = residual_sum;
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
