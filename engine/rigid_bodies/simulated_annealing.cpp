#include "rigid_bodies/simulated_annealing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "math/random_deviates.h"
#include "rigid_bodies/annealing_cost.h"
#include "rigid_bodies/annealing_frames.h"
#include "rigid_bodies/annealing_moves.h"
#include "rigid_bodies/configuration_files.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "rigid_bodies/search_configurations.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/orbits.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "structure_factors/magnetic_kernel.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/search_path_structure_factors.h"
#include "single_crystal/sx_intensities.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/profile_intensity_data.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

constexpr int Listing = 7, Summary = 8, Cfg_Unit = 98, Anl_Unit = 99, Snl_Unit = 97, Kvs_Unit = 30;
constexpr int Max_Logged_Slots = 46;

std::string code_name() {
    return odx::ftext::trimmed(CODFIL[0]);
}

void to_files(const std::string& fmt, const std::string& text) {
    rt::write(Listing, fmt, text);
    rt::write(Summary, fmt, text);
}
void to_all(const std::string& text) {
    Write_Message(text);
    to_files("(A)", text);
}

int nslots_() { return Run_Flags.Nre; }
int parameter_of(int i) { return ILI[static_cast<std::size_t>(i - 1)]; }
float lower(int i) { return VLIM1[static_cast<std::size_t>(parameter_of(i) - 1)]; }
float upper(int i) { return VLIM2[static_cast<std::size_t>(parameter_of(i) - 1)]; }
std::string name8(int i) {
    const int p = parameter_of(i);
    std::string n = p >= 1 && static_cast<std::size_t>(p) <= NAMPAR.size() ? NAMPAR[static_cast<std::size_t>(p - 1)] : "";
    n.resize(8, ' ');
    return n;
}

// The names, parameter numbers and rows of values of the slots, eight to a line.
void slot_blocks(const std::vector<const std::vector<float>*>& rows, bool screen) {
    const int n = nslots_();
    for (int b = 1; b <= n; b += 8) {
        std::string names = "  ", nums = "  ";
        for (int i = b; i <= std::min(n, b + 7); ++i) {  // the last line is short; eight would read past the values
            names += " " + name8(i);
            nums += rt::format("(I9)", parameter_of(i));
        }
        std::vector<std::string> lines{names, nums};
        for (const std::vector<float>* r : rows) {
            std::string v = "  ";
            for (int i = b; i <= std::min(n, b + 7); ++i) v += rt::format("(F9.4)", (*r)[static_cast<std::size_t>(i - 1)]);  // the last line is short; eight would read past the values
            lines.push_back(v);
        }
        for (const std::string& l : lines) {
            if (screen) Write_Message(l);
            to_files("(A)", l);
        }
    }
}

std::string logged_names() {
    std::string s;
    for (int i = 1; i <= std::min(nslots_(), Max_Logged_Slots); ++i) s += "  " + name8(i);  // slots past Max_Logged_Slots would read past the logged names
    return s;
}

void log_line(int unit, int nt, const std::vector<float>& head, const std::vector<float>& values) {
    std::string s = rt::format("(I4)", nt);
    for (const float v : head) s += rt::format("(F10.4)", v);
    for (int i = 1; i <= std::min(nslots_(), Max_Logged_Slots); ++i)  // slots past Max_Logged_Slots would read past the logged values
        s += rt::format("(F10.4)", values[static_cast<std::size_t>(i - 1)]);
    rt::write(unit, "(A)", s);
}

// The basis-function switches, once turned off, stay off for the rest of the search.
bool switches_off_ = false;

struct Phase_Search {
    int pattern = 1, phase = 1, offset = 0, first = 1, last = 0, cost_first = 1;
    float observed = 0.0f;
};

float evaluate(const Phase_Search& q) {
    ++ICYCLE;
    float cost = 0.0f;
    Annealing_Cost(q.pattern, q.phase, q.offset, q.last, q.cost_first, q.observed, cost);
    return cost;
}

// Header of the frame file for one phase.
void frame_header(Phase_Record& ph, int pattern) {
    rt::write(Snl_Unit, "(A)", "   Korvane Simulated Annealing for: " + odx::ftext::trimmed(Run_Flags.Title));
    rt::write(Snl_Unit, "(A,I4)", "NFRAMES ", std::min(Run_Flags.NumTemps * Run_Flags.NCyclM(), 9999));
    const auto& c = ph.Pattern[static_cast<std::size_t>(pattern - 1)].Phase_Pattern_Cell;
    rt::write(Snl_Unit, "(A,6F12.7)", "CELL ", c[0], c[1], c[2], c[3], c[4], c[5]);
    rt::write(Snl_Unit, "(A,A)", "LATT ", ph.Space_Group.SPG_lat);
    const int aj = std::abs(ph.Jbt);
    if (aj == 1 || aj == 5) {
        rt::write(Snl_Unit, "(A)", "Magnetic Structure ");
        const int n = ph.PairFlag() == "Y" ? ph.Nvk / 2 : ph.Nvk;
        rt::write(Snl_Unit, "(A,I3)", "VECK ", n);
        for (int v = 1; v <= n && v <= static_cast<int>(ph.Propagation_Vectors.size()); ++v) {
            const odx::Vec3& k = ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value;
            rt::write(Snl_Unit, "(A,I1,A,3F9.5)", "Vk_", v, " ", k[0], k[1], k[2]);
        }
    } else if (ph.Jbt == 0 || ph.Jbt == 4) {
        rt::write(Snl_Unit, "(A)", "Crystal Structure ");
    }
}

// One frame of a crystal phase: every distinct image of every atom in the cell.
void crystal_frame(const Phase_Record& ph, int offset) {
    rt::write(Snl_Unit, "(A)", "   ");
    for (int a = offset + 1; a <= offset + ph.Nat; ++a) {
        const Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        const auto& p = r.Atom_Parameter_Table;
        int mult = 0;
        std::vector<odx::Vec3> orbit;
        odx::Orbit_Of_Point({p[0], p[1], p[2]}, ph.Space_Group, mult, orbit);
        std::string tag(16, ' ');
        if (First_Crystal_Frame) {
            std::string t = r.Typ, l = r.Atom;
            t.resize(4, ' ');
            l.resize(6, ' ');
            tag = t + "  " + l + "    ";
        }
        for (const odx::Vec3& x : orbit) rt::write(Snl_Unit, "(3F14.8,10X,A)", x[0], x[1], x[2], tag);
    }
    First_Crystal_Frame = false;
}

// The current structure rewritten into simann.kvs; skipped when it cannot be opened.
void viewer_file(int kind) {
    if (Annealing_Viewer == nullptr || !rt::open_write(Kvs_Unit, "simann.kvs", rt::Replace::at_close).ok()) return;
    Annealing_Viewer(Kvs_Unit, kind);
    rt::flush(Kvs_Unit);
    rt::close(Kvs_Unit);
}

}  // namespace

void List_Moment_Fourier_Coefficients(int pattern, int phase, int offset) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const auto& cell = ph.Pattern[static_cast<std::size_t>(pattern - 1)].Phase_Pattern_Cell;
    const odx::Vec3 lengths{cell[0], cell[1], cell[2]};
    rt::write(Listing, "(/,A,/)", " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
    rt::write(Listing, "(A,/)", "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    Phase(mod 2pi)");
    Moment_Table_Record& table = Moment_Table[static_cast<std::size_t>(phase - 1)];
    table.Count = 0;
    const auto sigma_of = [](int number) {
        return number >= 1 && static_cast<std::size_t>(number) < SVALX.size() ? SVALX[static_cast<std::size_t>(number)] : 0.0f;
    };
    for (int j = 1; j <= ph.Nat; ++j) {
        const auto k = static_cast<std::size_t>(offset + j - 1);
        const Atom_Record& ar = Atom_Records[k];
        const auto& v = ar.Atom_Parameter_Table;
        // The components the spherical kernel uses: a_u (Orth_Cr_cel m)_u, the moment along
        // the unit vectors of the cell axes. Orth_Cr_cel (a, b, c scaled m) would multiply
        // Cartesian components by cell lengths: the same only in an orthogonal cell, a wrong
        // moment in a monoclinic, hexagonal or triclinic one.
        odx::Vec3 R{}, I{};
        std::array<odx::Vec3, 3> dR{}, dI{};
        Spherical_Moment(ph.Cell.Orth_Cr_cel, lengths, v[5], v[6], v[7], R, dR);
        Spherical_Moment(ph.Cell.Orth_Cr_cel, lengths, v[8], v[9], v[10], I, dI);
        std::string label = ar.Atom;
        label.resize(6, ' ');
        // + 0 writes a zero component of a zero moment without its sign.
        rt::write(Listing, "(T6,A,7F10.4)", label, R[0] + 0.0f, R[1] + 0.0f, R[2] + 0.0f, I[0] + 0.0f, I[1] + 0.0f,
                  I[2] + 0.0f, v[11]);
        const bool listed = ar.N_t == 1 || (ar.N_t == 3 && (ph.Jbt == -1 || ph.Jbt == -10));
        if (!listed || table.Count >= Max_Moment_Table_Entries) continue;
        // First-order propagation of the sigmas of the modulus and of the angles (degrees;
        // the derivatives are per degree).
        Moment_Table_Entry& e = table.Entries[static_cast<std::size_t>(table.Count++)];
        const auto& numbers = Atom_Numbers[k];
        const float sm = sigma_of(numbers[5]), sp = sigma_of(numbers[6]), st = sigma_of(numbers[7]);
        for (int u = 0; u < 3; ++u) {
            e.Components[static_cast<std::size_t>(u)] = R[u];
            const float a = dR[0][u] * sm, b = dR[1][u] * sp, c = dR[2][u] * st;
            e.Sigmas[static_cast<std::size_t>(u)] = std::sqrt(a * a + b * b + c * c);
        }
    }
}

namespace {

// Control values whose statistics or schedule are undefined are refused before anything moves:
// - T_ini = 0: every temperature is 0, and Cp divides by T^2 = 0 (NaN or Inf written to the
//   listings and .anl);
// - Anneal = 0: the first temperature is T_ini/0 and the next Inf*0, so the Metropolis test and
//   the listings run on NaN;
// - NumThCyc >= NCyclM: the acceptance and the means stored as the parameters' values divide
//   by NCyclM - NumThCyc <= 0 counted cycles (NaN or wrong-signed values in the model);
// - NumThCyc < 0: all NCyclM cycles are summed but divided by NCyclM - NumThCyc, so the means
//   stored as the parameters' values, the acceptance and the step ratios come out too small.
// A negative T_ini or Anneal runs as given.
bool schedule_refused() {
    if (Run_Flags.T_ini == 0.0f || Run_Flags.Anneal == 0.0f || Run_Flags.NCyclM() <= Run_Flags.NumThCyc ||
        Run_Flags.NumThCyc < 0) {
        Write_Message(rt::format_whole("(A,F10.4,A,F8.4,A,I6,A,I6)", " => T_ini:", Run_Flags.T_ini, " Anneal:",
                                 Run_Flags.Anneal, " NumThCyc:", Run_Flags.NumThCyc, " NCyclM:", Run_Flags.NCyclM()));
        Stop_Warning(" Simulated annealing needs T_ini /= 0, Anneal /= 0 and 0 <= NumThCyc < NCyclM", 1);
        return true;
    }
    return false;
}

// The random sequence, the solution table, the cost and the files of the run.
void start_run(const Pattern_Record& pat, bool frames) {
    // The solution table holds Max_Stored_Solutions configurations and the best one is
    // always stored as solution 1: a larger Nsolu would write past the table.
    Run_Flags.Nsolu = std::clamp(Run_Flags.Nsolu, 1, Max_Stored_Solutions);
    Set_Random_Seed(Run_Flags.Seed_Random);
    Prepare_Solution_Table();
    Annealing_Chi2 = Run_Flags.Negative_Accept;
    Annealing_Cost_Label = pat.Ipr == -1 || pat.Ipr == -2 ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
    if (frames) rt::open_write(Snl_Unit, code_name() + ".snl", rt::Replace::at_close);
    rt::open_write(Anl_Unit, code_name() + ".anl", rt::Replace::at_close);
    rt::write(Anl_Unit, "(A)", "! Simulated Anneling Run from Korvane 2000");
    rt::open_write(Cfg_Unit, code_name() + ".cfg", rt::Replace::at_close);
    rt::write(Cfg_Unit, "(A)", "! Simulated Anneling Run from Korvane 2000");
}

// Metropolis rule: a worse cost (delta > 0) is kept with the probability exp(-delta/T).
bool metropolis_keeps(float delta, float T) {
    if (delta <= 0.0f) return true;
    const float pr = delta / T > 88.7228f ? 0.0f : std::exp(-delta / T);
    return odx::random_uniform() < pr;
}

// One phase's search: the configuration the moves change, the best found so far and the
// statistics of the temperature being run. S, the steps, is the run's.
struct Annealing_Walk {
    int pattern, phase, offset, n;
    Phase_Record& ph;
    const Pattern_Record& pat;
    bool frames;
    std::vector<float>& S;
    Phase_Search q{};
    std::vector<float> c_fac{}, X{}, C{}, sv{}, sv2{};
    std::vector<int> A{};
    std::vector<int> switch_list{};
    std::array<int, NBASIS> best_switches{};
    float R = 0.0f, best = 0.0f, T = 0.0f, last_delta = 0.0f;
    int trials = 0;
    // Statistics of one temperature.
    int accepted = 0, switch_accepted = 0;
    double sum_d = 0.0, sum_ad = 0.0, sum_r = 0.0, sum_d2 = 0.0;

    int counted_cycles() const { return Run_Flags.NCyclM() - Run_Flags.NumThCyc; }
    std::size_t nz() const { return static_cast<std::size_t>(std::max(0, n)); }

    // A kept trial of cost Rn: the best configuration is stored, and counted cycles add to
    // the statistics (the slot k of a move, k < 0 for a switch).
    void keep(float Rn, float delta, int cycle, int k) {
        R = Rn;
        if (Rn < best) {
            best = Rn;
            Insert_Configuration(pattern, 1, trials, phase, offset, ph.Nat, best, false);
            best_switches = ph.Ci_Kind;
        }
        if (cycle > Run_Flags.NumThCyc) {
            ++accepted;
            if (k >= 0) ++A[static_cast<std::size_t>(k)];
            else ++switch_accepted;
            sum_d += delta;
            sum_ad += std::fabs(delta);
            sum_r += Rn;
            sum_d2 += static_cast<double>(delta) * delta;
        }
    }
};

// The rows, the reflections of the cost and the observed sum of a phase, and its form
// factors at every reflection, once. False when those cannot be calculated.
bool prepare_costs(Annealing_Walk& w) {
    const int p = w.pattern - 1;
    const Phase_Pattern_Record& pp = w.ph.Pattern[static_cast<std::size_t>(p)];
    Phase_Search& q = w.q;
    q.pattern = w.pattern;
    q.phase = w.phase;
    q.offset = w.offset;
    const SX_Rows rows = SX_Phase_Rows(w.pattern, w.phase);
    q.first = rows.first;
    q.last = rows.last;
    const int nref = NREFL[static_cast<std::size_t>(w.phase - 1)][static_cast<std::size_t>(p)];
    if (Run_Flags.Num_Ref == 0 || Run_Flags.Num_Ref > nref) Run_Flags.Num_Ref = nref;
    q.cost_first = q.last - Run_Flags.Num_Ref + 1;
    std::array<float, 6> metric{};
    const auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(w.phase - 1)][static_cast<std::size_t>(p)].Value;
    for (int m = 0; m < 6; ++m) metric[static_cast<std::size_t>(m)] = slots[static_cast<std::size_t>(5 + m)];
    if (!Precompute_Atom_Reflection_Terms(w.pattern, w.phase, w.offset, q.last, q.first, metric)) return false;
    ICYCLE = 0;
    double obs = 0.0;
    for (int r = q.cost_first; r <= q.last; ++r) {
        const float f = FOBS(r - 1, p);
        if (f >= pp.RMub * SIGM(r - 1, p) && f > 0.0f) obs += f;
    }
    q.observed = static_cast<float>(obs);
    std::fill(SOLCOST.begin(), SOLCOST.end(), No_Solution_Cost);
    return true;
}

// A random start of a phase with magnetic domains first draws the populations of the
// slots with negative steps, normalised to a sum of 1; drawn marks their slots.
void draw_domain_populations(Annealing_Walk& w, std::vector<bool>& drawn) {
    if (Run_Flags.InitConf == 1 || w.ph.Domain_Set_Number < 1 || w.ph.Domain_Set_Number > Max_Domain_Sets) return;
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(w.ph.Domain_Set_Number - 1)];
    std::vector<int> slots;
    std::vector<float> values;
    for (int s = 1; s <= w.n; ++s)
        if (VX[static_cast<std::size_t>(s - 1)] > 0.01f) {
            slots.push_back(s);
            values.push_back(lower(s) + odx::random_uniform() * (upper(s) - lower(s)));
        }
    if (slots.empty() || d.Domain_Count < 1) return;
    const int ls = slots.back();
    values.push_back(lower(ls) + odx::random_uniform() * (upper(ls) - lower(ls)));
    float total = 0.0f;
    for (const float v : values) total += v;
    if (total > 0.0f)
        for (float& v : values) v /= total;
    for (std::size_t j = 0; j < slots.size(); ++j) {
        const int par = parameter_of(slots[j]);
        for (int r = 0; r < d.Domain_Count; ++r)
            for (int c = 0; c < 2; ++c)
                if (std::lround(d.Parameter_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) == par)
                    d.Population[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = values[j];
        w.X[static_cast<std::size_t>(slots[j] - 1)] = values[j];
        drawn[static_cast<std::size_t>(slots[j] - 1)] = true;
    }
    d.Population[static_cast<std::size_t>(d.Domain_Count - 1)][d.Two_Populations ? 1 : 0] = values.back();
}

// Steps, the initial configuration (the values read, or random ones) and its cost.
void initial_configuration(Annealing_Walk& w) {
    const std::size_t nz = w.nz();
    for (int s = 1; s <= w.n; ++s) {
        const auto k = static_cast<std::size_t>(s - 1);
        w.S[k] = Run_Flags.NAlgor != 0 || VX[k] > 0.01f ? DVX[k] : upper(s) - lower(s);
    }
    w.c_fac.assign(nz, 2.0f);
    w.X.assign(nz, 0.0f);
    w.C.assign(nz, 0.0f);
    w.sv.resize(nz);
    w.sv2.resize(nz);
    w.A.assign(nz, 0);
    std::vector<bool> drawn(nz, false);
    draw_domain_populations(w, drawn);
    for (int s = 1; s <= w.n; ++s) {
        const auto k = static_cast<std::size_t>(s - 1);
        float v = w.X[k];
        if (!drawn[k]) Master_Value(w.pattern, w.phase, parameter_of(s), v);
        if (Run_Flags.InitConf != 1 && VX[k] < 0.01f) v = lower(s) + odx::random_uniform() * (upper(s) - lower(s));
        w.X[k] = v;
        if (Run_Flags.InitConf != 1) Apply_Parameter_Value(w.pattern, w.phase, parameter_of(s), v);
    }
    w.C = w.X;
    Build_Annealing_Locations(w.pattern, w.phase, w.n);
    ICYCLE = 0;
    // The group set-up of the search keys on the cycle number, which restarts here:
    // a set-up left from an earlier evaluation with the same number must not count.
    Groups_Cycle = -1;
    w.R = evaluate(w.q);
    w.best = w.R;
    Insert_Configuration(w.pattern, 1, 1, w.phase, w.offset, w.ph.Nat, w.best, false);

    const std::string title = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
    Write_Message(" ");
    Write_Message(title);
    Write_Message(" ");
    to_files("(/,A,/)", title);
    to_all(rt::format("(A,F8.2)", " => Initial configuration cost: ", w.R));
    to_all(" => Initial configuration state vector: ");
    slot_blocks({&w.C}, true);

    // Real-or-imaginary switches of basis functions annealed with the parameters (the
    // list read for a first phase of basis functions); the best configuration keeps its own.
    // Only a phase of basis functions (Isy = -2) has them: in any other phase the switch
    // changes nothing in the cost, so every such move would be kept with a change of 0 and
    // counted as accepted, raising the acceptance that ends the schedule and keeping the
    // switches from ever being turned off.
    if (w.ph.Isy == -2)
        for (int q2 = 0; q2 < std::clamp(Run_Flags.Var_Real_Imag, 0, Max_Real_Imag_Coefficients); ++q2) {  // a count past the table would read past the real/imaginary coefficients
            const int j = Run_Flags.Real_Imag_Coefficients[static_cast<std::size_t>(q2)];
            if (j >= 1 && j <= NBASIS) w.switch_list.push_back(j);
        }
    if (!switches_off_) switches_off_ = w.switch_list.empty();
    w.best_switches = w.ph.Ci_Kind;
}

// One move of every slot in turn, each kept or taken back by the Metropolis rule.
void move_slots(Annealing_Walk& w, int cycle) {
    const Annealing_Location_Map& map = Annealing_Locations;
    int pos = w.n;
    for (int s = 1; s <= w.n; ++s) {
        const auto k = static_cast<std::size_t>(s - 1);
        float t = w.C[k] + (2.0f * odx::random_uniform() - 1.0f) * w.S[k];
        const float L = lower(s), U = upper(s);
        if (JPOUT[k] != 0) {
            if (t < L) t += U - L;
            if (t > U) t -= U - L;
        } else {
            t = std::min(U, std::max(L, t));
        }
        float shift = t - w.C[k];
        bool halved = false;
        const int count = map.Count[k];
        Apply_Annealing_Shift(w.pattern, w.phase, s, pos, count, map.Atom_Codes, map.Phase_Slots, map.Domain_Entries,
                              shift, halved);
        w.X[k] = w.C[k] + shift;
        const float Rn = evaluate(w.q);
        ++w.trials;
        const float delta = Rn - w.R;
        w.last_delta = delta;
        if (!metropolis_keeps(delta, w.T)) {
            pos -= std::abs(count) - 1 > 0 ? std::abs(count) - 1 : 0;
            shift = -shift;
            Apply_Annealing_Shift(w.pattern, w.phase, s, pos, count, map.Atom_Codes, map.Phase_Slots,
                                  map.Domain_Entries, shift, halved);
            continue;
        }
        w.C[k] = w.X[k];
        w.keep(Rn, delta, cycle, static_cast<int>(k));
    }
}

// The configuration of the cycle: its log line and the frame or viewer file asked for.
void write_cycle_configuration(Annealing_Walk& w, int nt) {
    std::vector<float> head{w.T, w.R};
    log_line(Cfg_Unit, nt, head, w.C);
    const int aj = std::abs(w.ph.Jbt);
    const bool viewer = w.pat.Ls2 == 4 || w.pat.Ls2 == 5;
    if (aj == 0 || aj == 4) {
        if (viewer) viewer_file(0);
        else if (w.frames) crystal_frame(w.ph, w.offset);
    } else if (aj == 6) {
        if (viewer && rt::open_write(Kvs_Unit, "simann.kvs", rt::Replace::at_close).ok()) {
            Write_Annealing_Structure(w.phase, Kvs_Unit);
            rt::flush(Kvs_Unit);
            rt::close(Kvs_Unit);
        }
    } else if (aj == 1 || aj == 5 || aj == 10) {
        if (viewer) viewer_file(aj == 10 ? -10 : -1);
        else if (w.frames) Write_Annealing_Magnetic_Frame(w.phase, w.offset, Snl_Unit);
    }
}

// One random draw of every real-or-imaginary switch, each kept by the Metropolis rule.
void flip_switches(Annealing_Walk& w, int cycle) {
    for (const int j : w.switch_list) {
        int& sw = w.ph.Ci_Kind[static_cast<std::size_t>(j - 1)];
        const int old = sw;
        sw = odx::random_uniform() >= 0.5f ? 1 : 0;
        const float Rn = evaluate(w.q);
        ++w.trials;
        const float delta = Rn - w.R;
        w.last_delta = delta;
        if (!metropolis_keeps(delta, w.T)) {
            sw = old;
            continue;
        }
        w.keep(Rn, delta, cycle, -1);
    }
}

// The cycles of one temperature.
void run_temperature(Annealing_Walk& w, int nt) {
    std::fill(w.sv.begin(), w.sv.end(), 0.0f);
    std::fill(w.sv2.begin(), w.sv2.end(), 0.0f);
    w.accepted = w.switch_accepted = 0;
    w.sum_d = w.sum_ad = w.sum_r = w.sum_d2 = 0.0;
    for (int cycle = 1; cycle <= Run_Flags.NCyclM(); ++cycle) {
        move_slots(w, cycle);
        write_cycle_configuration(w, nt);
        if (cycle > Run_Flags.NumThCyc)
            for (std::size_t k = 0; k < w.nz(); ++k) {
                w.sv[k] += w.C[k];
                w.sv2[k] += w.C[k] * w.C[k];
            }
        if (!switches_off_) flip_switches(w, cycle);
    }
}

struct Temperature_Summary {
    float acceptance = 0.0f;  // percent of the counted moves
    float mean_step = 0.0f;
};

// Statistics of the temperature: the mean values and sigmas of the slots (stored as the
// parameters' values), the acceptance, the mean cost and the specific heat, written out.
Temperature_Summary temperature_statistics(Annealing_Walk& w, int nt) {
    const int n = w.n;
    const int counted_cycles = w.counted_cycles();
    const int moves = n * counted_cycles;
    const float acc = moves > 0 ? 100.0f * static_cast<float>(w.accepted) / static_cast<float>(moves) : 0.0f;
    if (!switches_off_ && (moves <= 0 || 100.0f * static_cast<float>(w.switch_accepted) / static_cast<float>(moves) < 5.0f))
        switches_off_ = true;
    float mean_r = w.R;
    int accepted = w.accepted;
    double sum_ad = w.sum_ad, sum_d = w.sum_d, sum_d2 = w.sum_d2;
    if (accepted > 0) {
        mean_r = static_cast<float>(w.sum_r / accepted);
    } else {
        sum_ad = std::fabs(w.last_delta);
        sum_d = w.last_delta;
        sum_d2 = static_cast<double>(w.last_delta) * w.last_delta;
        accepted = 1;
    }
    const float T = w.T;
    const float abs_rf = static_cast<float>(sum_ad / accepted);
    const double md = sum_d / accepted;
    const float cp = static_cast<float>((sum_d2 / accepted - md * md) / (static_cast<double>(T) * T));
    std::vector<float> mean(w.nz()), sigma(w.nz());
    const float N = static_cast<float>(std::max(1, counted_cycles));
    for (int s = 1; s <= n; ++s) {
        const auto k = static_cast<std::size_t>(s - 1);
        mean[k] = w.sv[k] / N;
        sigma[k] = std::sqrt(std::fabs(w.sv2[k] / N - mean[k] * mean[k]));
        // VALX and SVALX keep parameter n at element n, as the reports read them.
        const auto par = static_cast<std::size_t>(parameter_of(s));
        if (par < VALX.size()) VALX[par] = mean[k];
        if (par < SVALX.size()) SVALX[par] = sigma[k];
    }
    float mean_step = 0.0f;
    for (const float v : w.S) mean_step += v;
    if (n > 0) mean_step /= static_cast<float>(n);
    const std::string l1 = rt::format("(A,I4,4(A,F8.4))", " => NT:", nt, " Temp:", T, " (%Acc):", acc, "  <Step>:",
                                      mean_step, "  " + Annealing_Cost_Label + ":", mean_r);
    const std::string l2 = rt::format("(A,F10.4,A,G14.5,A,I10)", "   Abs|R-F|:", abs_rf, "     Cp:", cp,
                                      "     Num-RF-Evaluations: ", w.trials);
    Write_Message(l1);
    rt::write(Listing, "(A)", "");
    to_files("(A)", l1);
    to_all(l2);
    to_files("(A)", " => Average value of parameters, sigmas and steps:");
    slot_blocks({&mean, &sigma, &w.S}, false);
    std::vector<float> head{T, mean_r, acc, mean_step, cp};
    log_line(Anl_Unit, nt, head, mean);
    if (w.pat.Ls2 == 4) {
        // The live window shows the current configuration.
        float plotted = 0.0f;
        ++ICYCLE;
        Annealing_Cost(w.pattern, w.phase, w.offset, w.q.last, w.q.cost_first, w.q.observed, plotted, true);
        int temperature = nt;
        Update_Pattern_Graph(temperature);
    }
    return {acc, mean_step};
}

// Stop rules and step adaptation; false when the search stops at this temperature.
bool adapt_steps(Annealing_Walk& w, const Temperature_Summary& t) {
    if (t.acceptance <= Run_Flags.Accept) return false;
    if (Run_Flags.NAlgor == 0 || Run_Flags.NAlgor == 1) {
        if (Run_Flags.Accept > t.mean_step) return false;
        const int counted_cycles = w.counted_cycles();
        for (int s = 1; s <= w.n; ++s) {
            const auto k = static_cast<std::size_t>(s - 1);
            const float r = counted_cycles > 0 ? static_cast<float>(w.A[k]) / static_cast<float>(counted_cycles) : 0.0f;
            if (r > 0.6f) w.S[k] *= 1.0f + w.c_fac[k] * (r - 0.6f) / 0.4f;
            else if (r < 0.4f) w.S[k] /= 1.0f + w.c_fac[k] * (0.4f - r) / 0.4f;
            w.S[k] = std::min(w.S[k], upper(s) - lower(s));
        }
    }
    if (w.ph.Domain_Set_Number >= 1 && w.ph.Domain_Set_Number <= Max_Domain_Sets) {
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(w.ph.Domain_Set_Number - 1)];
        float total = 0.0f;
        for (int r = 0; r < d.Domain_Count; ++r) total += d.Population[static_cast<std::size_t>(r)][0] + d.Population[static_cast<std::size_t>(r)][1];
        if (total > 0.0f)
            for (int r = 0; r < d.Domain_Count; ++r)
                for (float& v : d.Population[static_cast<std::size_t>(r)]) v /= total;
    }
    std::fill(w.A.begin(), w.A.end(), 0);
    return true;
}

// Best configuration over the whole block, and its cost over every reflection. The
// solution table holds refined parameters only: the last domain's population, which has no
// parameter of its own, and the real-or-imaginary switches would keep the values of the
// last move, and the model left would not be the best one found (domain fractions off
// their total, a cost other than the best). The last population takes back the total the
// moves keep constant; the switches of the best configuration are put back.
void restore_best(Annealing_Walk& w) {
    Phase_Record& ph = w.ph;
    Magnetic_Domain_Set* dom = ph.Domain_Set_Number >= 1 && ph.Domain_Set_Number <= Max_Domain_Sets
                                   ? &Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Number - 1)]
                                   : nullptr;
    const auto population_total = [&] {
        float t = 0.0f;
        for (int r = 0; r < dom->Domain_Count; ++r) t += dom->Population[static_cast<std::size_t>(r)][0] + dom->Population[static_cast<std::size_t>(r)][1];
        return t;
    };
    const float total_before = dom != nullptr && dom->Domain_Count >= 1 ? population_total() : 0.0f;
    Restore_Best_Configuration(w.pattern, w.phase, w.offset, ph.Nat);
    ph.Ci_Kind = w.best_switches;
    if (dom != nullptr && dom->Domain_Count >= 1) {
        float& last = dom->Population[static_cast<std::size_t>(dom->Domain_Count - 1)][dom->Two_Populations ? 1 : 0];
        last += total_before - population_total();
    }
    const auto i = static_cast<std::size_t>(w.phase - 1), p = static_cast<std::size_t>(w.pattern - 1);
    Phase_Search all = w.q;
    all.cost_first = w.q.first;
    all.observed = static_cast<float>(Intensity_Summaries[i][p].SumF2);
    SX_Phase_Results[i][p].RF2ph = evaluate(all);
}

// The solutions kept, best first.
void list_solutions(const Annealing_Walk& w) {
    Write_Message(" ");
    Write_Message_Value("BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", w.phase, 0.0f, 1);
    rt::write(Listing, "(/,5X,A,I3,/)", "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", w.phase);
    rt::write(Summary, "(/,5X,A,I3,/)", "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", w.phase);
    std::string heading = " -> Configuration parameters (       reflections):";
    heading.replace(30, 6, rt::format("(I6)", Run_Flags.Num_Ref));
    Write_Message(heading);
    to_files("(A,/)", heading);
    for (int s = 1; s <= Run_Flags.Nsolu; ++s) {
        const std::string line = " Sol#:" + rt::format("(I2)", s) + " " + odx::ftext::trimmed(Annealing_Cost_Label) +
                                 ": " + rt::format("(F8.3)", SOLCOST[static_cast<std::size_t>(s - 1)]) + " :: ";
        Write_Message(" ");
        Write_Message(line);
        to_files("(/,A)", line);
        std::vector<float> values(w.nz());
        for (int k = 1; k <= w.n; ++k) values[static_cast<std::size_t>(k - 1)] = Solution_Value(parameter_of(k), s);
        slot_blocks({&values}, true);
    }
}

// The search of one phase; false when its costs cannot be calculated.
bool search_phase(Annealing_Walk& w) {
    Phase_Record& ph = w.ph;
    rt::write(Anl_Unit, "(A,A30)", "! ", odx::ftext::pad(ph.Phase_Name, 30));
    rt::write(Anl_Unit, "(A)", "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + logged_names());
    rt::write(Cfg_Unit, "(A)", "! NT    Temp   R-optimum" + logged_names());
    if (w.frames) frame_header(ph, w.pattern);
    if (!prepare_costs(w)) return false;
    initial_configuration(w);
    w.T = Run_Flags.T_ini / Run_Flags.Anneal;
    // The count of temperatures is tested after each one: the first always runs.
    for (int nt = 1;; ++nt) {
        w.T *= Run_Flags.Anneal;
        run_temperature(w, nt);
        if (!adapt_steps(w, temperature_statistics(w, nt))) break;
        if (nt + 1 > Run_Flags.NumTemps) break;
    }
    restore_best(w);
    list_solutions(w);
    if (ph.Jbt < 0) List_Moment_Fourier_Coefficients(w.pattern, w.phase, w.offset);
    return true;
}

// The steps kept for the next run, the files closed and, for a profile cost, the profile
// of the best configuration listed.
void close_run(int pattern, const Pattern_Record& pat, bool frames, const std::vector<float>& S) {
    for (std::size_t k = 0; k < S.size() && k < DVX.size(); ++k) DVX[k] = S[k];
    rt::close(Anl_Unit);
    rt::close(Cfg_Unit);
    if (frames) rt::close(Snl_Unit);
    Write_Configuration_Files(pattern);
    if (pat.Ipr == -1 || pat.Ipr == -2) {
        rt::write(Listing, "(A)", "");
        rt::write(Listing, "(A)", "");
        rt::write(Listing, "(A)", std::string(92, '-'));
        rt::write(Listing, "(A)", "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
        rt::write(Listing, "(A)", std::string(92, '-'));
        rt::write(Listing, "(A)", "");
        rt::write(Listing, "(A)", "");
        for (const Profile_Point& pt : Profile_Intensity_Data.Points)
            rt::write(Listing, "(4F14.5)", pt.x, pt.yobs + pt.backg, pt.ycal + pt.backg, pt.backg);
    }
}

}  // namespace

void Simulated_Annealing(int pattern, int nslots) {
    const int p = pattern - 1;
    switches_off_ = false;
    Reset_Annealing_Frames();
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    if (schedule_refused()) return;
    const bool frames = pat.Ls2 == 6;
    start_run(pat, frames);

    std::vector<float> S(static_cast<std::size_t>(std::max(0, nslots)), 0.0f);
    int offset = 0;
    for (int i = 1; i <= std::clamp(Run_Flags.Nph, 0, NPHT); offset += Phase_Records[static_cast<std::size_t>(i - 1)].Nat, ++i) {  // Nph past NPHT would read past Phase_Records
        Phase_Record& ph = Phase_Records[static_cast<std::size_t>(i - 1)];
        // Flipping ratios of the phase's intensity file in the pattern.
        if (Intensity_Summaries[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)].Itype == 2)
            Annealing_Cost_Label = "<R-factor(Flip)>";
        if (Annealing_Chi2) Annealing_Cost_Label = "<Chi-squared>  ";
        if (std::abs(ph.Pattern[static_cast<std::size_t>(p)].Irf) != 4) continue;
        Annealing_Walk w{pattern, i, offset, nslots, ph, pat, frames, S};
        if (!search_phase(w)) return;
    }
    close_run(pattern, pat, frames, S);
}

}  // namespace korvane
