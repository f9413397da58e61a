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

namespace korvane {

namespace {

constexpr int Listing = 7, Summary = 8, Cfg_Unit = 98, Anl_Unit = 99, Snl_Unit = 97, Kvs_Unit = 30;
constexpr int Max_Logged_Slots = 46;

std::string trimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string{} : s.substr(0, e + 1);
}
std::string code_name() { return trimmed(CODFIL[0]); }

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
        for (int i = b; i <= std::min(n, b + 7); ++i) {
            names += " " + name8(i);
            nums += rt::format("(I9)", parameter_of(i));
        }
        std::vector<std::string> lines{names, nums};
        for (const std::vector<float>* r : rows) {
            std::string v = "  ";
            for (int i = b; i <= std::min(n, b + 7); ++i) v += rt::format("(F9.4)", (*r)[static_cast<std::size_t>(i - 1)]);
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
    for (int i = 1; i <= std::min(nslots_(), Max_Logged_Slots); ++i) s += "  " + name8(i);
    return s;
}

void log_line(int unit, int nt, const std::vector<float>& head, const std::vector<float>& values) {
    std::string s = rt::format("(I4)", nt);
    for (const float v : head) s += rt::format("(F10.4)", v);
    for (int i = 1; i <= std::min(nslots_(), Max_Logged_Slots); ++i)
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
void frame_header(const Phase_Record& ph) {
    rt::write(Snl_Unit, "(A)", "   Korvane Simulated Annealing for: " + trimmed(Run_Flags.Title));
    rt::write(Snl_Unit, "(A,I4)", "NFRAMES ", std::min(Run_Flags.NumTemps * Run_Flags.Nconfg, 9999));
    const odx::Cell_Type& c = ph.Cell;
    rt::write(Snl_Unit, "(A,6F12.7)", "CELL ", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1],
              c.angles[2]);
    rt::write(Snl_Unit, "(A,A)", "LATT ", ph.Space_Group.SPG_lat);
    const int aj = std::abs(ph.Jbt);
    if (aj == 1 || aj == 5) {
        rt::write(Snl_Unit, "(A)", "Magnetic Structure ");
        const int n = ph.Minus_K_Flag == "Y" ? ph.Nvk / 2 : ph.Nvk;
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
        return number >= 1 && static_cast<std::size_t>(number) <= SVALX.size() ? SVALX[static_cast<std::size_t>(number - 1)] : 0.0f;
    };
    for (int j = 1; j <= ph.Nat; ++j) {
        const auto k = static_cast<std::size_t>(offset + j - 1);
        const Atom_Record& ar = Atom_Records[k];
        const auto& v = ar.Atom_Parameter_Table;
        // The components the spherical kernel uses: a_u (Orth_Cr_cel m)_u.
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

void Simulated_Annealing(int pattern, int nslots) {
    const int p = pattern - 1;
    switches_off_ = false;
    Reset_Annealing_Frames();
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(p)];
    const int n = nslots;
    // A schedule without a temperature, without cooling or without counted cycles has
    // no defined statistics: such control values are refused before anything moves.
    if (Run_Flags.T_ini <= 0.0f || Run_Flags.Anneal <= 0.0f || Run_Flags.NumTemps < 1 ||
        Run_Flags.Nconfg <= Run_Flags.NumThCyc || Run_Flags.NumThCyc < 0) {
        Write_Message(rt::format_whole("(A,F10.4,A,F8.4,A,I6,A,I6,A,I6)", " => T_ini:", Run_Flags.T_ini, " Anneal:",
                                 Run_Flags.Anneal, " NumTemps:", Run_Flags.NumTemps, " NumThCyc:", Run_Flags.NumThCyc,
                                 " NCyclM:", Run_Flags.Nconfg));
        Stop_Warning(" Simulated annealing needs T_ini > 0, Anneal > 0, NumTemps > 0 and 0 <= NumThCyc < NCyclM", 1);
        return;
    }
    Run_Flags.Nsolu = std::clamp(Run_Flags.Nsolu, 1, Max_Stored_Solutions);
    Set_Random_Seed(Run_Flags.Seed_Random);
    Prepare_Solution_Table();
    Annealing_Chi2 = Run_Flags.Negative_Accept;
    Annealing_Cost_Label = pat.Ipr == -1 || pat.Ipr == -2 ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
    const bool frames = pat.Ls2 == 6;
    if (frames) rt::open_write(Snl_Unit, code_name() + ".snl", rt::Replace::at_close);
    rt::open_write(Anl_Unit, code_name() + ".anl", rt::Replace::at_close);
    rt::write(Anl_Unit, "(A)", "! Simulated Anneling Run from Korvane 2000");
    rt::open_write(Cfg_Unit, code_name() + ".cfg", rt::Replace::at_close);
    rt::write(Cfg_Unit, "(A)", "! Simulated Anneling Run from Korvane 2000");

    const auto nz = static_cast<std::size_t>(std::max(0, n));
    std::vector<float> S(nz, 0.0f);
    int offset = 0;
    for (int i = 1; i <= std::clamp(Run_Flags.Nph, 0, NPHT); offset += Phase_Records[static_cast<std::size_t>(i - 1)].Nat, ++i) {
        Phase_Record& ph = Phase_Records[static_cast<std::size_t>(i - 1)];
        const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
        if (Run_Flags.itypd == 2) Annealing_Cost_Label = "<R-factor(Flip)>";
        if (Annealing_Chi2) Annealing_Cost_Label = "<Chi-squared>  ";
        if (std::abs(pp.Irf) != 4) continue;
        const std::string title = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
        rt::write(Anl_Unit, "(A,A30)", "! ", ph.Phase_Name);
        rt::write(Anl_Unit, "(A)", "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + logged_names());
        rt::write(Cfg_Unit, "(A)", "! NT    Temp   R-optimum" + logged_names());
        if (frames) frame_header(ph);

        Phase_Search q;
        q.pattern = pattern;
        q.phase = i;
        q.offset = offset;
        const SX_Rows rows = SX_Phase_Rows(pattern, i);
        q.first = rows.first;
        q.last = rows.last;
        const int nref = NREFL[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)];
        if (Run_Flags.Num_Ref == 0 || Run_Flags.Num_Ref > nref) Run_Flags.Num_Ref = nref;
        q.cost_first = q.last - Run_Flags.Num_Ref + 1;
        // Scattering and magnetic form factors of every atom at every reflection, once.
        std::array<float, 6> metric{};
        const auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)].Value;
        for (int m = 0; m < 6; ++m) metric[static_cast<std::size_t>(m)] = slots[static_cast<std::size_t>(5 + m)];
        if (!Precompute_Atom_Reflection_Terms(pattern, i, offset, q.last, q.first, metric)) return;
        ICYCLE = 0;
        double obs = 0.0;
        for (int r = q.cost_first; r <= q.last; ++r) {
            const float f = FOBS(r - 1, p);
            if (f >= pp.RMub * SIGM(r - 1, p) && f > 0.0f) obs += f;
        }
        q.observed = static_cast<float>(obs);
        std::fill(SOLCOST.begin(), SOLCOST.end(), No_Solution_Cost);

        for (int s = 1; s <= n; ++s) {
            const auto k = static_cast<std::size_t>(s - 1);
            S[k] = Run_Flags.NAlgor != 0 || VX[k] > 0.01f ? DVX[k] : upper(s) - lower(s);
        }
        std::vector<float> c_fac(nz, 2.0f), X(nz, 0.0f), C(nz, 0.0f), sv(nz), sv2(nz);
        std::vector<int> A(nz, 0);

        // Initial configuration. A random start of a phase with magnetic domains first
        // draws the populations of the slots with negative steps, normalised to a sum of 1.
        std::vector<bool> drawn(nz, false);
        if (Run_Flags.InitConf != 1 && ph.Domain_Set_Number >= 1 && ph.Domain_Set_Number <= Max_Domain_Sets) {
            Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Number - 1)];
            std::vector<int> slots;
            std::vector<float> values;
            for (int s = 1; s <= n; ++s)
                if (VX[static_cast<std::size_t>(s - 1)] > 0.01f) {
                    slots.push_back(s);
                    values.push_back(lower(s) + odx::random_uniform() * (upper(s) - lower(s)));
                }
            if (!slots.empty() && d.Domain_Count >= 1) {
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
                    X[static_cast<std::size_t>(slots[j] - 1)] = values[j];
                    drawn[static_cast<std::size_t>(slots[j] - 1)] = true;
                }
                d.Population[static_cast<std::size_t>(d.Domain_Count - 1)][d.Two_Populations ? 1 : 0] = values.back();
            }
        }
        for (int s = 1; s <= n; ++s) {
            const auto k = static_cast<std::size_t>(s - 1);
            float v = X[k];
            if (!drawn[k]) Master_Value(pattern, i, parameter_of(s), v);
            if (Run_Flags.InitConf != 1 && VX[k] < 0.01f) v = lower(s) + odx::random_uniform() * (upper(s) - lower(s));
            X[k] = v;
            if (Run_Flags.InitConf != 1) Apply_Parameter_Value(pattern, i, parameter_of(s), v);
        }
        C = X;
        Build_Annealing_Locations(pattern, i, n);
        ICYCLE = 0;
        // The group set-up of the search keys on the cycle number, which restarts here:
        // a set-up left from an earlier evaluation with the same number must not count.
        Groups_Cycle = -1;
        float R = evaluate(q);
        float best = R;
        Insert_Configuration(pattern, 1, 1, i, offset, ph.Nat, best, false);

        Write_Message(" ");
        Write_Message(title);
        Write_Message(" ");
        to_files("(/,A,/)", title);
        to_all(rt::format("(A,F8.2)", " => Initial configuration cost: ", R));
        to_all(" => Initial configuration state vector: ");
        slot_blocks({&C}, true);

        // Real-or-imaginary switches of basis functions annealed with the parameters (the
        // list read for a first phase of basis functions); the best configuration keeps its own.
        std::vector<int> switch_list;
        if (ph.Isy == -2)
            for (int q2 = 0; q2 < std::clamp(Run_Flags.Var_Real_Imag, 0, Max_Real_Imag_Coefficients); ++q2) {
                const int j = Run_Flags.Real_Imag_Coefficients[static_cast<std::size_t>(q2)];
                if (j >= 1 && j <= NBASIS) switch_list.push_back(j);
            }
        if (!switches_off_) switches_off_ = switch_list.empty();
        std::array<int, NBASIS> best_switches = ph.Ci_Kind;
        const Annealing_Location_Map& map = Annealing_Locations;
        const int counted_cycles = Run_Flags.Nconfg - Run_Flags.NumThCyc;
        float T = Run_Flags.T_ini / Run_Flags.Anneal;
        int trials = 0;
        float last_delta = 0.0f;
        for (int nt = 1; nt <= Run_Flags.NumTemps; ++nt) {
            T *= Run_Flags.Anneal;
            std::fill(sv.begin(), sv.end(), 0.0f);
            std::fill(sv2.begin(), sv2.end(), 0.0f);
            int accepted = 0, switch_accepted = 0;
            double sum_d = 0.0, sum_ad = 0.0, sum_r = 0.0, sum_d2 = 0.0;
            for (int cycle = 1; cycle <= Run_Flags.Nconfg; ++cycle) {
                int pos = n;
                for (int s = 1; s <= n; ++s) {
                    const auto k = static_cast<std::size_t>(s - 1);
                    float t = C[k] + (2.0f * odx::random_uniform() - 1.0f) * S[k];
                    const float L = lower(s), U = upper(s);
                    if (JPOUT[k] != 0) {
                        if (t < L) t += U - L;
                        if (t > U) t -= U - L;
                    } else {
                        t = std::min(U, std::max(L, t));
                    }
                    float shift = t - C[k];
                    bool halved = false;
                    const int count = map.Count[k];
                    Apply_Annealing_Shift(pattern, i, s, pos, count, map.Atom_Codes, map.Phase_Slots,
                                          map.Domain_Entries, shift, halved);
                    X[k] = C[k] + shift;
                    const float Rn = evaluate(q);
                    ++trials;
                    const float delta = Rn - R;
                    last_delta = delta;
                    if (delta > 0.0f) {
                        const float pr = delta / T > 88.7228f ? 0.0f : std::exp(-delta / T);
                        if (odx::random_uniform() >= pr) {
                            pos -= std::abs(count) - 1 > 0 ? std::abs(count) - 1 : 0;
                            shift = -shift;
                            Apply_Annealing_Shift(pattern, i, s, pos, count, map.Atom_Codes, map.Phase_Slots,
                                                  map.Domain_Entries, shift, halved);
                            continue;
                        }
                    }
                    R = Rn;
                    C[k] = X[k];
                    if (Rn < best) {
                        best = Rn;
                        Insert_Configuration(pattern, 1, trials, i, offset, ph.Nat, best, false);
                        best_switches = ph.Ci_Kind;
                    }
                    if (cycle > Run_Flags.NumThCyc) {
                        ++accepted;
                        ++A[k];
                        sum_d += delta;
                        sum_ad += std::fabs(delta);
                        sum_r += Rn;
                        sum_d2 += static_cast<double>(delta) * delta;
                    }
                }
                std::vector<float> head{T, R};
                log_line(Cfg_Unit, nt, head, C);
                const int aj = std::abs(ph.Jbt);
                if (aj == 0 || aj == 4) {
                    if (pat.Ls2 == 4 || pat.Ls2 == 5) viewer_file(0);
                    else if (frames) crystal_frame(ph, offset);
                } else if (aj == 6) {
                    if ((pat.Ls2 == 4 || pat.Ls2 == 5) && rt::open_write(Kvs_Unit, "simann.kvs", rt::Replace::at_close).ok()) {
                        Write_Annealing_Structure(i, Kvs_Unit);
                        rt::flush(Kvs_Unit);
                        rt::close(Kvs_Unit);
                    }
                } else if (aj == 1 || aj == 5 || aj == 10) {
                    if (pat.Ls2 == 4 || pat.Ls2 == 5) viewer_file(aj == 10 ? -10 : -1);
                    else if (frames) Write_Annealing_Magnetic_Frame(i, offset, Snl_Unit);
                }
                if (cycle > Run_Flags.NumThCyc)
                    for (std::size_t k = 0; k < nz; ++k) {
                        sv[k] += C[k];
                        sv2[k] += C[k] * C[k];
                    }
                if (switches_off_) continue;
                for (const int j : switch_list) {
                    int& sw = ph.Ci_Kind[static_cast<std::size_t>(j - 1)];
                    const int old = sw;
                    sw = odx::random_uniform() >= 0.5f ? 1 : 0;
                    const float Rn = evaluate(q);
                    ++trials;
                    const float delta = Rn - R;
                    last_delta = delta;
                    if (delta > 0.0f) {
                        const float pr = delta / T > 88.7228f ? 0.0f : std::exp(-delta / T);
                        if (odx::random_uniform() >= pr) {
                            sw = old;
                            continue;
                        }
                    }
                    R = Rn;
                    if (Rn < best) {
                        best = Rn;
                        Insert_Configuration(pattern, 1, trials, i, offset, ph.Nat, best, false);
                        best_switches = ph.Ci_Kind;
                    }
                    if (cycle > Run_Flags.NumThCyc) {
                        ++accepted;
                        ++switch_accepted;
                        sum_d += delta;
                        sum_ad += std::fabs(delta);
                        sum_r += Rn;
                        sum_d2 += static_cast<double>(delta) * delta;
                    }
                }
            }
            // Statistics of the temperature.
            const int moves = n * counted_cycles;
            const float acc = moves > 0 ? 100.0f * static_cast<float>(accepted) / static_cast<float>(moves) : 0.0f;
            if (!switches_off_ && (moves <= 0 || 100.0f * static_cast<float>(switch_accepted) / static_cast<float>(moves) < 5.0f))
                switches_off_ = true;
            float mean_r = R;
            if (accepted > 0) {
                mean_r = static_cast<float>(sum_r / accepted);
            } else {
                sum_ad = std::fabs(last_delta);
                sum_d = last_delta;
                sum_d2 = static_cast<double>(last_delta) * last_delta;
                accepted = 1;
            }
            const float abs_rf = static_cast<float>(sum_ad / accepted);
            const double md = sum_d / accepted;
            const float cp = static_cast<float>((sum_d2 / accepted - md * md) / (static_cast<double>(T) * T));
            std::vector<float> mean(nz), sigma(nz);
            const float N = static_cast<float>(std::max(1, counted_cycles));
            for (int s = 1; s <= n; ++s) {
                const auto k = static_cast<std::size_t>(s - 1);
                mean[k] = sv[k] / N;
                sigma[k] = std::sqrt(std::fabs(sv2[k] / N - mean[k] * mean[k]));
                const auto par = static_cast<std::size_t>(parameter_of(s) - 1);
                if (par < VALX.size()) VALX[par] = mean[k];
                if (par < SVALX.size()) SVALX[par] = sigma[k];
            }
            float mean_step = 0.0f;
            for (const float v : S) mean_step += v;
            if (n > 0) mean_step /= static_cast<float>(n);
            const std::string l1 = rt::format("(A,I4,4(A,F8.4))", " => NT:", nt, " Temp:", T, " (%Acc):", acc, "  <Step>:",
                                              mean_step, "  " + Annealing_Cost_Label + ":", mean_r);
            const std::string l2 = rt::format("(A,F10.4,A,G14.5,A,I10)", "   Abs|R-F|:", abs_rf, "     Cp:", cp,
                                              "     Num-RF-Evaluations: ", trials);
            Write_Message(l1);
            rt::write(Listing, "(A)", "");
            to_files("(A)", l1);
            to_all(l2);
            to_files("(A)", " => Average value of parameters, sigmas and steps:");
            slot_blocks({&mean, &sigma, &S}, false);
            std::vector<float> head{T, mean_r, acc, mean_step, cp};
            log_line(Anl_Unit, nt, head, mean);
            if (pat.Ls2 == 4) {
                // The live window shows the current configuration.
                float plotted = 0.0f;
                ++ICYCLE;
                Annealing_Cost(pattern, i, offset, q.last, q.cost_first, q.observed, plotted, true);
                int temperature = nt;
                Update_Pattern_Graph(temperature);
            }
            // Stop rules and step adaptation.
            if (acc <= Run_Flags.Accept) break;
            if (Run_Flags.NAlgor == 0 || Run_Flags.NAlgor == 1) {
                if (Run_Flags.Accept > mean_step) break;
                for (int s = 1; s <= n; ++s) {
                    const auto k = static_cast<std::size_t>(s - 1);
                    const float r = counted_cycles > 0 ? static_cast<float>(A[k]) / static_cast<float>(counted_cycles) : 0.0f;
                    if (r > 0.6f) S[k] *= 1.0f + c_fac[k] * (r - 0.6f) / 0.4f;
                    else if (r < 0.4f) S[k] /= 1.0f + c_fac[k] * (0.4f - r) / 0.4f;
                    S[k] = std::min(S[k], upper(s) - lower(s));
                }
            }
            if (ph.Domain_Set_Number >= 1 && ph.Domain_Set_Number <= Max_Domain_Sets) {
                Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Number - 1)];
                float total = 0.0f;
                for (int r = 0; r < d.Domain_Count; ++r) total += d.Population[static_cast<std::size_t>(r)][0] + d.Population[static_cast<std::size_t>(r)][1];
                if (total > 0.0f)
                    for (int r = 0; r < d.Domain_Count; ++r)
                        for (float& v : d.Population[static_cast<std::size_t>(r)]) v /= total;
            }
            std::fill(A.begin(), A.end(), 0);
        }

        // Best configuration over the whole block. The last domain's population carries
        // no parameter of its own: it takes back what the moves keep constant, the total.
        Magnetic_Domain_Set* dom = ph.Domain_Set_Number >= 1 && ph.Domain_Set_Number <= Max_Domain_Sets
                                       ? &Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Number - 1)]
                                       : nullptr;
        const auto population_total = [&] {
            float t = 0.0f;
            for (int r = 0; r < dom->Domain_Count; ++r) t += dom->Population[static_cast<std::size_t>(r)][0] + dom->Population[static_cast<std::size_t>(r)][1];
            return t;
        };
        const float total_before = dom != nullptr && dom->Domain_Count >= 1 ? population_total() : 0.0f;
        Restore_Best_Configuration(pattern, i, offset, ph.Nat);
        ph.Ci_Kind = best_switches;
        if (dom != nullptr && dom->Domain_Count >= 1) {
            float& last = dom->Population[static_cast<std::size_t>(dom->Domain_Count - 1)][dom->Two_Populations ? 1 : 0];
            last += total_before - population_total();
        }
        Phase_Search all = q;
        all.cost_first = q.first;
        all.observed = static_cast<float>(Intensity_Summaries[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)].SumF2);
        const float final_cost = evaluate(all);
        SX_Phase_Results[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(p)].RF2ph = final_cost;
        Write_Message(" ");
        Write_Message_Value("BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", i, 0.0f, 1);
        rt::write(Listing, "(/,5X,A,I3,/)", "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", i);
        rt::write(Summary, "(/,5X,A,I3,/)", "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", i);
        std::string heading = " -> Configuration parameters (       reflections):";
        heading.replace(30, 6, rt::format("(I6)", Run_Flags.Num_Ref));
        Write_Message(heading);
        to_files("(A,/)", heading);
        for (int s = 1; s <= Run_Flags.Nsolu; ++s) {
            const std::string line = " Sol#:" + rt::format("(I2)", s) + " " + trimmed(Annealing_Cost_Label) + ": " +
                                     rt::format("(F8.3)", SOLCOST[static_cast<std::size_t>(s - 1)]) + " :: ";
            Write_Message(" ");
            Write_Message(line);
            to_files("(/,A)", line);
            std::vector<float> values(nz);
            for (int k = 1; k <= n; ++k) values[static_cast<std::size_t>(k - 1)] = Solution_Value(parameter_of(k), s);
            slot_blocks({&values}, true);
        }
        if (ph.Jbt < 0) List_Moment_Fourier_Coefficients(pattern, i, offset);
    }
    for (std::size_t k = 0; k < nz && k < DVX.size(); ++k) DVX[k] = S[k];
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

}  // namespace korvane
