#include "single_crystal/search_path_structure_factors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "data/integrated_intensity_file.h"
#include "runtime/format.h"
#include "single_crystal/extinction_correction.h"
#include "spacegroups/orbits.h"
#include "state/refinement_arrays.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "structure_factors/basis_kernel.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/species_table.h"

namespace korvane {

namespace {

constexpr float Two_Pi = 6.2831855f;

std::size_t entry(int last, int row, int nat, int n) {
    return static_cast<std::size_t>((last - row) * nat + n - 1);
}

float table_value(const std::vector<float>& column, std::size_t k) { return k < column.size() ? column[k] : 0.0f; }

float phase_lambda(int phase, int pattern) {
    const float l = Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Lambda;
    return l > 0.0f ? l : SX_Wavelength(phase, pattern);
}

// The nuclear sums of the structure factor over the given positions (the atoms' own or displaced).
void nuclear_sum(int pattern, int last, int row, int phase, int nsym, int nat, int a0, int icent, const odx::Vec3& h,
                 float s2, float& out, bool modes) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(pattern - 1)];
    const Species_Table& table = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)];
    thread_local std::vector<SF_Operator> ops;
    ops.resize(static_cast<std::size_t>(std::max(nsym, 0)));
    for (int g = 1; g <= nsym; ++g) ops[static_cast<std::size_t>(g - 1)] = Phase_Operator_Matrix(phase, g);
    float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
    for (int n = 1; n <= nat; ++n) {
        const int k = a0 + n;
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        const auto& v = ar.Atom_Parameter_Table;
        const odx::Vec3 x = modes ? Mode_Positions[static_cast<std::size_t>(k - 1)] : odx::Vec3{v[0], v[1], v[2]};
        const float f = table_value(Atom_Reflection_Table.Scattering, entry(last, row, nat, n));
        const int sp = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(k - 1)][0];
        const float f2 = sp >= 1 ? table.Species[static_cast<std::size_t>(sp - 1)].Dfpp : 0.0f;
        // Every atom takes its betas besides B, as in the refinement (zero unless read).
        const float w = v[4] * std::exp(-v[3] * s2);
        const float b11 = v[12], b22 = v[13], b33 = v[14], b12 = v[15], b13 = v[16], b23 = v[17];
        float C = 0.0f, S = 0.0f;
        for (const SF_Operator& op : ops) {
            const float q0 = h[0] * op.R[0][0] + h[1] * op.R[1][0] + h[2] * op.R[2][0];
            const float q1 = h[0] * op.R[0][1] + h[1] * op.R[1][1] + h[2] * op.R[2][1];
            const float q2 = h[0] * op.R[0][2] + h[1] * op.R[1][2] + h[2] * op.R[2][2];
            const float T = std::exp(-(b11 * q0 * q0 + b22 * q1 * q1 + b33 * q2 * q2 + 2.0f * b12 * q0 * q1 +
                                       2.0f * b13 * q0 * q2 + 2.0f * b23 * q1 * q2));
            // Single precision as in the refinement kernel, so that both paths agree.
            const float phi = Two_Pi * (q0 * x[0] + q1 * x[1] + q2 * x[2] + h[0] * op.t[0] + h[1] * op.t[1] +
                                        h[2] * op.t[2]);
            C += T * std::cos(phi);
            if (icent == 1) S += T * std::sin(phi);
        }
        A += C * f * w;
        A2 += C * f2 * w;
        B += S * f * w;
        B2 += S * f2 * w;
    }
    const int r = row - 1, p = pattern - 1;
    // ASFA and BSFA hold the refinement's values, which carry the cell factor N
    // (Sym_Mult): this path reads and stores them on that scale, else the same reflection
    // would get another |F|^2 here than in the refinement. A factor of 0 (never set) would
    // make the stored part infinite; it counts as 1.
    const float N = ph.Symmetry_Factor != 0.0f ? ph.Symmetry_Factor : 1.0f;
    if (pp.Irf == 3 || pp.Irf == -4) {
        A += ASFA(r, p) / N;
        B += BSFA(r, p) / N;
    } else {
        ASFA(r, p) = (A - B2) * N;
        BSFA(r, p) = (A2 + B) * N;
    }
    float F2 = A * A + B * B + A2 * A2 + B2 * B2;
    // ipow of the phase's intensity file; a simulation run has the phase's own.
    const int ipow =
        Run_Flags.Cry == 4
            ? pp.ipow
            : Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(p)].Ipow;
    if (std::abs(pp.Irf) == 4 && std::abs(ipow) < 2) F2 += 2.0f * (A2 * B - B2 * A);
    out = static_cast<float>(ph.Symmetry_Factor_Squared) * F2;
}

// Domain transformation of the magnetic kernels: indices in mode T, else the moments;
// positions with a translation.
odx::Vec3 transformed_vector(const odx::Vec3& H, const Magnetic_SF_Options& o) {
    if (o.Rotation == nullptr || o.Mode != 'T') return H;
    const odx::Mat3i& T = *o.Rotation;
    odx::Vec3 Q{};
    for (int j = 0; j < 3; ++j) Q[j] = H[0] * T[0][j] + H[1] * T[1][j] + H[2] * T[2][j];
    return Q;
}
odx::Vec3 transformed_position(const odx::Vec3& x, const Magnetic_SF_Options& o) {
    if (o.Rotation == nullptr || o.Translation == nullptr) return x;
    const odx::Mat3i& T = *o.Rotation;
    odx::Vec3 y{};
    for (int i = 0; i < 3; ++i) y[i] = T[i][0] * x[0] + T[i][1] * x[1] + T[i][2] * x[2] + (*o.Translation)[i];
    return y;
}
bool moment_transform(const Magnetic_SF_Options& o) { return o.Rotation != nullptr && o.Mode != 'T'; }

// <j0> or the user table of the magnetic species m at s^2.
float direct_magnetic_form_factor(int pattern, int m, float s2) {
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    const Chemical_Species& sp = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)].Species[static_cast<std::size_t>(m - 1)];
    float g = 1.0f;
    if (pat.Nsc < 0 && m <= -pat.Nsc) Form_Factor_Table_Value(sp, 2000.0f * std::sqrt(std::max(s2, 0.0f)), g);
    else g = Magnetic_J0(sp, s2);
    return g;
}

// Form factor of atom n (global index k) of the phase: 1 without a magnetic species.
float magnetic_form_factor(int pattern, int last, int row, int nat, int n, int k, float s2, const Magnetic_SF_Options& o) {
    const int m = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(k - 1)][1];
    // Without a magnetic species (0) the species table would be read before its start.
    if (m < 1) return 1.0f;
    return o.From_Table ? table_value(Atom_Reflection_Table.Magnetic, entry(last, row, nat, n))
                        : direct_magnetic_form_factor(pattern, m, s2);
}

// Types 10 and 15 keep the operators combined with the centre after the first nsym; when
// the centre reverses the moments the kernel sums them all (with w = 1/2). Summing only
// the first nsym without the centric shortcut would leave out the reversed images and
// give the intensity of a different, acentric structure, not that of the refinement.
int operator_count(const Phase_Record& ph, int nsym) {
    const int ajbt = std::abs(ph.Jbt);
    return (ajbt == 10 || ajbt == 15) ? std::min(2 * nsym, N_EQ) : nsym;  // twice the operators past N_EQ would read past the operators held
}

int centre_time_reversal(const Phase_Record& ph, int nsym) {
    const int ajbt = std::abs(ph.Jbt);
    return (ajbt == 10 || ajbt == 15) && nsym >= 0 && nsym < Max_Time_Reversal_Symbols ? ph.Time_Reversal_Symbols[static_cast<std::size_t>(nsym)] : 1;
}

std::vector<bool> equivalence_flags(int phase, const Phase_Record& ph) {
    const auto& f = K_Equivalent_Flags[static_cast<std::size_t>(phase - 1)];
    return std::vector<bool>(f.begin(), f.begin() + std::min(ph.Nvk, 384) + 1);  // more vectors than the flag table holds would read past K_Equivalent_Flags
}

void store_mhv(int row, const std::array<std::complex<float>, 3>& m) {
    if (!Mhv.allocated || row < 1 || row > Mhv.n2) return;  // a row past Mhv, or none allocated, would write past it
    for (int u = 0; u < 3; ++u) Mhv(u, row - 1) = std::bit_cast<double>(m[static_cast<std::size_t>(u)]);
}

// Every location of the phase that carries a parameter number, in the order of the code
// rule: atom columns, phase-pattern slots, then the two populations of each domain.
// The visitor gets the kind (0 atom, 1 slot, 2 population), the location code, the number,
// the value and the multiplier.
using Location_Visitor = std::function<void(int kind, int code, int number, float& value, float multiplier)>;
void visit_locations(int pattern, int phase, int first_atom, int nat, const Location_Visitor& f) {
    for (int a = first_atom + 1; a <= first_atom + nat && a <= NATS; ++a) {
        Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        for (int c = 1; c <= 64 && c <= N_Atom_Columns; ++c) {
            const int n = Atom_Numbers[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(c - 1)];
            if (n != 0)
                f(0, 65 * a + c, n, r.Atom_Parameter_Table[static_cast<std::size_t>(c - 1)],
                  r.Atom_Code_Table[static_cast<std::size_t>(c - 1)]);
        }
    }
    Phase_Pattern_Slots& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    const auto& numbers = Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)];
    for (int q = 1; q <= N_Phase_Slots; ++q)
        if (const int n = numbers[static_cast<std::size_t>(q - 1)]; n != 0)
            f(1, q, n, slots.Value[static_cast<std::size_t>(q - 1)], slots.Code[static_cast<std::size_t>(q - 1)]);
    const int set = Phase_Records[static_cast<std::size_t>(phase - 1)].Domain_Set_Number;
    if (set < 1 || set > Max_Domain_Sets) return;
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(set - 1)];
    const int N = std::min(d.Domain_Count, Max_Domains);  // a domain count past Max_Domains would read past the domain tables
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < 2; ++c) {
            const int n = static_cast<int>(std::lround(d.Parameter_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            if (n != 0)
                f(2, c * N + r + 1, n, d.Population[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)],
                  d.Code[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
}

template <class A>
auto* element(A& a, int n) {
    return n >= 1 && static_cast<std::size_t>(n) <= a.size() ? &a[static_cast<std::size_t>(n - 1)] : nullptr;
}

}  // namespace

void List_Atom_Orbits(int phase, int first_atom, int unit) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    rt::write(unit, "(A)", "   ");
    for (int a = first_atom + 1; a <= first_atom + ph.Nat; ++a) {
        const Atom_Record& r = Atom_Records[static_cast<std::size_t>(a - 1)];
        const auto& v = r.Atom_Parameter_Table;
        int mult = 0;
        std::vector<odx::Vec3> orbit;
        odx::Orbit_Of_Point({v[0], v[1], v[2]}, ph.Space_Group, mult, orbit);
        std::string type = r.Typ, label = r.Atom;
        type.resize(4, ' ');
        label = type + "  " + label;
        label.resize(16, ' ');
        for (const odx::Vec3& x : orbit) rt::write(unit, "(3F14.8,10X,A)", x[0], x[1], x[2], label);
    }
}

void Locate_Refined_Parameters(int pattern, int phase, int nat, int first_atom, int n, std::vector<int>& count,
                               std::vector<int>& atom_codes, std::vector<int>& phase_slots,
                               std::vector<int>& domain_entries) {
    const auto size = static_cast<std::size_t>(std::max(n, 0));
    count.assign(size, 0);
    atom_codes.assign(size, 0);
    phase_slots.assign(size, 0);
    domain_entries.assign(size, 0);
    for (int k = 1; k <= n; ++k) {
        const int* p = element(ILI, k);
        if (p == nullptr) continue;
        std::array<std::vector<int>, 3> found;
        visit_locations(pattern, phase, first_atom, nat, [&](int kind, int code, int number, float&, float) {
            if (number == *p) found[static_cast<std::size_t>(kind)].push_back(code);
        });
        const int kind = !found[0].empty() ? 0 : !found[1].empty() ? 1 : 2;
        const std::vector<int>& list = found[static_cast<std::size_t>(kind)];
        if (list.empty()) continue;
        std::vector<int>& table = kind == 0 ? atom_codes : kind == 1 ? phase_slots : domain_entries;
        table[static_cast<std::size_t>(k - 1)] = list[0];
        for (std::size_t j = 1; j < list.size(); ++j) {
            // One numbering of the appended entries for the three lists.
            atom_codes.push_back(0);
            phase_slots.push_back(0);
            domain_entries.push_back(0);
            table.back() = list[j];
        }
        count[static_cast<std::size_t>(k - 1)] = kind == 0 ? static_cast<int>(list.size()) : -static_cast<int>(list.size());
    }
}

void Collect_Parameter_Values(int pattern, int phase, int first_atom, int nat) {
    for (int p = 1; p <= MaxPARAM; ++p)
        if (int* m = element(IANA, p)) *m = 0;
    visit_locations(pattern, phase, first_atom, nat, [&](int, int, int number, float& value, float) {
        int* seen = element(IANA, number);
        float* stored = element(DVX, number);
        if (seen == nullptr || stored == nullptr || *seen != 0) return;
        *stored = value;
        *seen = 1;
    });
}

void Set_Parameter_Value(int pattern, int phase, int first_atom, int nat, int p, float v) {
    bool first = true;
    float shift = 0.0f;
    visit_locations(pattern, phase, first_atom, nat, [&](int, int, int number, float& value, float multiplier) {
        if (number != p) return;
        if (first) {
            if (float* old = element(DERIV.data, p)) *old = value;
            shift = v - value;
            value = v;
            if (float* s = element(SHF, p)) *s = shift;
            first = false;
        } else {
            value += multiplier * shift;
        }
    });
}

bool Precompute_Atom_Reflection_Terms(int pattern, int phase, int first_atom, int last, int first,
                                      const std::array<float, 6>& metric) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(pattern - 1)];
    const Pattern_Record& pat = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    const Species_Table& table = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)];
    const int nat = ph.Nat;
    const long long need = static_cast<long long>(std::max(0, last - first + 1)) * nat;
    if (static_cast<long long>(MaxPOINT) < need) {
        Write_Message_Value(Atom_Reflection_Overflow_Text, static_cast<int>(std::min<long long>(need, 2147483647LL)), 0.0f, 1);
        Stop_Warning(Atom_Reflection_Overflow_Stop, 1);
        return false;
    }
    const auto size = static_cast<std::size_t>(std::max(MaxPOINT, 0));
    // Entries of atoms without a magnetic species keep what they held.
    if (Atom_Reflection_Table.Scattering.size() < size) Atom_Reflection_Table.Scattering.resize(size, 0.0f);
    if (Atom_Reflection_Table.Magnetic.size() < size) Atom_Reflection_Table.Magnetic.resize(size, 0.0f);
    const int p = pattern - 1;
    const int nvk = std::min<int>(ph.Nvk, static_cast<int>(ph.Propagation_Vectors.size()));
    for (int r = last; r >= first; --r) {
        const int t = r - 1;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(t, p));
        odx::Vec3 h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
        const int v = IHKL.allocated ? IHKL(t, p) : 0;  // IHKL never allocated would be read through no storage
        if (v >= 1 && v <= nvk)
            for (int i = 0; i < 3; ++i) h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(v - 1)].Value[i];
        const float s2 = (metric[0] * h[0] * h[0] + metric[1] * h[1] * h[1] + metric[2] * h[2] * h[2] +
                          metric[3] * h[1] * h[2] + metric[4] * h[0] * h[2] + metric[5] * h[0] * h[1]) /
                         4.0f;
        const float lambda = pp.Jtyp == -1 ? REFS(t, 4, p) : phase_lambda(phase, pattern);
        Extinction_Correction(pattern, r, phase, h, s2, lambda);
        const float x = 2000.0f * std::sqrt(std::max(s2, 0.0f));
        for (int n = 1; n <= nat; ++n) {
            const int k = first_atom + n;
            const auto& idx = Atom_Species_Index[static_cast<std::size_t>(p)][static_cast<std::size_t>(k - 1)];
            const std::size_t e = entry(last, r, nat, n);
            float f = 0.0f;
            const int s = idx[0];
            if (s >= 1) {
                const Chemical_Species& sp = table.Species[static_cast<std::size_t>(s - 1)];
                if (pat.Nsc < 0 && s <= -pat.Nsc && sp.Table_Count > 0) {
                    float u = 1.0f;
                    Form_Factor_Table_Value(sp, x, u);
                    f = u + sp.Dfp;
                } else {
                    f = Xray_Gaussian_Sum(sp, s2) + sp.Form[8] + sp.Dfp;
                    if (std::abs(pp.Jtyp) == 4) f = 0.023934f * (sp.Form[10] - f) / s2;
                }
            }
            if (e < Atom_Reflection_Table.Scattering.size()) Atom_Reflection_Table.Scattering[e] = f;
            const int m = idx[1];
            if (m >= 1 && e < Atom_Reflection_Table.Magnetic.size()) {
                Atom_Reflection_Table.Magnetic[e] = direct_magnetic_form_factor(pattern, m, s2);
            }
        }
    }
    return true;
}

void Nuclear_SF(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom, int icent,
                const odx::Vec3& h, float s2, float& out) {
    nuclear_sum(pattern, last, row, phase, nsym, nat, first_atom, icent, h, s2, out, false);
}

void SF_From_Precomputed_Terms(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom,
                               int icent, const odx::Vec3& h, float s2, float& out) {
    if (Mode_Positions_Done[static_cast<std::size_t>(phase - 1)] == 0) Set_Up_Mode_Positions(phase, nat, first_atom);
    nuclear_sum(pattern, last, row, phase, nsym, nat, first_atom, icent, h, s2, out, true);
}

void Magnetic_SF(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom, int icent,
                 const odx::Vec3& h, float s2, float& out, const Magnetic_SF_Options& options) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const auto& cell = ph.Pattern[static_cast<std::size_t>(pattern - 1)].Phase_Pattern_Cell;
    const odx::Vec3 lengths{cell[0], cell[1], cell[2]};
    // Phase preparation of the kernel with derivatives: reduced refined MagPh, the moments
    // in crystallographic components, the helix frames.
    Prepare_Magnetic_Moments(ph, phase, nat, first_atom, lengths);
    thread_local Magnetic_Phase mp;
    // A centre that reverses the moments (types 10 and 15): the sum runs, as in the kernel
    // with derivatives, over the 2 nsym operators with w = 1/2 and ic = 1 (the kernel sets
    // these from Centre_Time_Reversal). This is not the same sum as nsym operators with
    // w = 1: that sum leaves out the reversed images -x, -m, so that an atom at x = 0.1 of
    // P-1' with its moment along b gives (p m)^2 at every h00 instead of
    // (p m sin 2 pi h x)^2 (zero at 500), the intensity of another, acentric
    // structure, and the search would score a model other than the one refined.
    const int nops = operator_count(ph, nsym);
    mp.Operators.resize(static_cast<std::size_t>(nops));
    for (int g = 1; g <= nops; ++g) mp.Operators[static_cast<std::size_t>(g - 1)] = Phase_Operator_Matrix(phase, g);
    mp.Nsym = nsym;
    mp.Centric = icent;
    mp.Jbt = ph.Jbt;
    mp.Hel = ph.Hel;
    mp.Helical = ph.Hel == 2;
    mp.Centre_Time_Reversal = centre_time_reversal(ph, nsym);
    const int sets = std::clamp(ph.MagMat, 0, NMAGM);  // MagMat past NMAGM would read past the magnetic matrices
    mp.Matrices.assign(static_cast<std::size_t>(sets), {});
    mp.Shifts.assign(static_cast<std::size_t>(sets), {});
    const bool rotate = moment_transform(options);
    for (int s = 0; s < sets; ++s) {
        auto& M = mp.Matrices[static_cast<std::size_t>(s)];
        auto& P = mp.Shifts[static_cast<std::size_t>(s)];
        M.resize(static_cast<std::size_t>(nops));
        P.resize(static_cast<std::size_t>(nops));
        for (int g = 0; g < nops; ++g) {
            Mat3f m = Magnetic_Matrix(ph.Magnetic_Matrix_Index[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)]);
            if (rotate) {
                // The moment is first turned by the domain: M T.
                const odx::Mat3i& T = *options.Rotation;
                Mat3f mt{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        for (int q = 0; q < 3; ++q) mt[i][j] += m[i][q] * static_cast<float>(T[q][j]);
                m = mt;
            }
            M[static_cast<std::size_t>(g)] = m;
            P[static_cast<std::size_t>(g)] = ph.Magnetic_Matrix_Phase[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)];
        }
    }
    mp.Nvk = ph.Nvk;
    mp.Negative_Nvk = ph.Minus_K_Flag == "Y";
    mp.K_Equivalent = equivalence_flags(phase, ph);
    mp.Lengths = lengths;
    mp.Angles = {cell[3], cell[4], cell[5]};
    mp.Scale_Factor = ph.Symmetry_Factor;
    mp.Scale_Square = ph.Symmetry_Factor_Squared;
    mp.Derivatives = false;
    mp.Spherical = ph.Jbt < 0;
    mp.Atoms.resize(static_cast<std::size_t>(std::max(nat, 0)));
    for (int j = 1; j <= nat; ++j) {
        const auto k = static_cast<std::size_t>(first_atom + j - 1);
        const Atom_Record& ar = Atom_Records[k];
        const auto& v = ar.Atom_Parameter_Table;
        Magnetic_Atom& a = mp.Atoms[static_cast<std::size_t>(j - 1)];
        a.x = transformed_position({v[0], v[1], v[2]}, options);
        a.Biso = v[3];
        a.Occ = v[4];
        a.MagPh = v[11];
        for (int q = 0; q < 6; ++q) a.beta[static_cast<std::size_t>(q)] = v[static_cast<std::size_t>(12 + q)];
        a.R = ph.Hel == 2 ? Helix_Cache[k].R : Moment_Cache[k].R;
        a.I = ph.Hel == 2 ? Helix_Cache[k].I : Moment_Cache[k].I;
        a.Mag = ar.Mag[0];
        a.Vek = ar.Vek[0];
        a.N_t = ar.N_t;
        a.Form_Factor = magnetic_form_factor(pattern, last, row, nat, j, first_atom + j, s2, options);
        a.Moment_Slots.clear();
    }
    const int ivk = IHKL.allocated ? IHKL(row - 1, pattern - 1) : 0;  // IHKL never allocated would be read through no storage
    Magnetic_SF_Result res;
    Magnetic_SF_Kernel(mp, transformed_vector(h, options), s2, ivk, options.Chirality, res, {});
    store_mhv(row, res.Mhv);
    out = res.Value;
}

void Magnetic_SF_Basis(int pattern, int last, int row, int phase, int nsym, int nat, int first_atom, int icent,
                       const odx::Vec3& h, float s2, float& out, const Magnetic_SF_Options& options) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const auto& cell = ph.Pattern[static_cast<std::size_t>(pattern - 1)].Phase_Pattern_Cell;
    if (Magnetic_Setup_Done[static_cast<std::size_t>(phase - 1)] == 0) {
        for (int j = 1; j <= nat; ++j) {
            const auto k = static_cast<std::size_t>(first_atom + j - 1);
            auto& v = Atom_Records[k].Atom_Parameter_Table;
            if (Atom_Numbers[k][11] != 0) v[11] -= std::trunc(v[11]);
        }
        Magnetic_Setup_Done[static_cast<std::size_t>(phase - 1)] = 1;
    }
    thread_local Basis_Phase bp;
    // Magnetic_SF_Basis_Deriv takes the time-reversed centre as ic = 1 without doubling
    // the operators: the basis functions already span the whole orbit.
    int earlier = 0;
    const int nrep = Basis_Phase_Common(phase, nsym, icent, bp, earlier);
    const int nops = static_cast<int>(bp.Operators.size());
    const bool rotate = moment_transform(options);
    for (int r = 0; r < nrep; ++r) {
        auto& BR = bp.Basis_R[static_cast<std::size_t>(r)];
        auto& BI = bp.Basis_I[static_cast<std::size_t>(r)];
        BR.resize(static_cast<std::size_t>(std::max(nops, 0)));
        BI.resize(static_cast<std::size_t>(std::max(nops, 0)));
        const auto slot = static_cast<std::size_t>(earlier + r);
        for (int g = 0; g < nops; ++g)
            for (int b = 0; b < Max_Basis_Coefficients; ++b) {
                odx::Vec3 br = BASR[slot][static_cast<std::size_t>(g)][static_cast<std::size_t>(b)];
                odx::Vec3 bi = BASI[slot][static_cast<std::size_t>(g)][static_cast<std::size_t>(b)];
                if (rotate) {
                    // m := T m, for the real and imaginary parts alike.
                    const odx::Mat3i& T = *options.Rotation;
                    odx::Vec3 tr{}, ti{};
                    for (int i = 0; i < 3; ++i)
                        for (int q = 0; q < 3; ++q) {
                            tr[i] += static_cast<float>(T[i][q]) * br[q];
                            ti[i] += static_cast<float>(T[i][q]) * bi[q];
                        }
                    br = tr;
                    bi = ti;
                }
                BR[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] = br;
                BI[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] = bi;
            }
    }
    bp.Nvk = ph.Nvk;
    bp.Negative_Nvk = ph.Minus_K_Flag == "Y";
    bp.K_Equivalent = equivalence_flags(phase, ph);
    bp.Lengths = {cell[0], cell[1], cell[2]};
    bp.Angles = {cell[3], cell[4], cell[5]};
    bp.Scale_Factor = ph.Symmetry_Factor;
    bp.Scale_Square = ph.Symmetry_Factor_Squared;
    bp.Derivatives = false;
    bp.Atoms.resize(static_cast<std::size_t>(std::max(nat, 0)));
    for (int j = 1; j <= nat; ++j) {
        const auto k = static_cast<std::size_t>(first_atom + j - 1);
        const Atom_Record& ar = Atom_Records[k];
        const auto& v = ar.Atom_Parameter_Table;
        Basis_Atom& a = bp.Atoms[static_cast<std::size_t>(j - 1)];
        a.x = transformed_position({v[0], v[1], v[2]}, options);
        a.Biso = v[3];
        a.Occ = v[4];
        a.MagPh = v[11];
        for (int b = 1; b <= Max_Basis_Coefficients; ++b)
            a.C[static_cast<std::size_t>(b - 1)] = v[static_cast<std::size_t>(Basis_Coefficient_Slot(b) - 1)];
        a.Rep = ar.Mag[0];
        a.Vek = ar.Vek[0];
        a.N_t = ar.N_t;
        a.Form_Factor = magnetic_form_factor(pattern, last, row, nat, j, first_atom + j, s2, options);
    }
    const int ivk = IHKL.allocated ? IHKL(row - 1, pattern - 1) : 0;  // IHKL never allocated would be read through no storage
    Magnetic_SF_Result res;
    Magnetic_SF_Basis_Kernel(bp, transformed_vector(h, options), s2, ivk, options.Chirality, res, {});
    store_mhv(row, res.Mhv);
    out = res.Value;
}

}  // namespace korvane
