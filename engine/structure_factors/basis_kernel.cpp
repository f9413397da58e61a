/*
 * Computes the magnetic intensity of a reflection from moments built as combinations of basis
 * functions, and its derivatives by the refined parameters. Magnetic_SF_Basis_Deriv gathers a
 * phase from the global records into a Basis_Phase, with Basis_Phase_Common filling the switches
 * and sizing the representations, and hands it to Magnetic_SF_Basis_Kernel. The kernel sums the
 * atoms into one complex vector F, forms the intensity from it, and then goes over the atoms again
 * for the derivatives. Phase, atom and parameter numbers count from 1 in the records, so they are
 * lowered by one at the array accesses.
 */
#include "structure_factors/basis_kernel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

#include <bit>

#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/magnetic_kernel_terms.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {
constexpr float Two_Pi = 6.2831855f;
using Cf = std::complex<float>;
using CVec = std::array<Cf, 3>;
}  // namespace

// Works in two passes over the atoms, because the gradient by F needs the complete sum. The first
// pass keeps each atom's sums without its scale p, and the second turns them into derivatives
// without going over the operators again. Derivatives are added to deriv, so the caller clears it
// when a new sum starts.
void Magnetic_SF_Basis_Kernel(const Basis_Phase& phase, const odx::Vec3& H, float s2, int ivk, bool mirror,
                              Magnetic_SF_Result& out, std::span<float> deriv) {
    const float e = mirror ? -1.0f : 1.0f;
    const int ajbt = std::abs(phase.Jbt);
    int ic = phase.Centric;
    // With a time reversal of -1 at the centre, these kinds are summed as not centric whatever
    // phase.Centric says.
    if ((ajbt == 10 || ajbt == 15) && phase.Centre_Time_Reversal == -1) ic = 1;
    const int n_op = std::min<int>(phase.Nsym, static_cast<int>(phase.Operators.size()));
    const auto equivalent = [&](int v) { return K_Vector_Equivalent(phase.K_Equivalent, v); };
    float w = 1.0f;
    // The half weight applies only to phases with propagation vectors: for all of them when Hel is
    // 1, otherwise for vectors not marked equivalent.
    if (phase.Nvk != 0 && (phase.Hel == 1 || !equivalent(ivk))) w = 0.5f;
    // The first half of the vectors takes -1 and the second half +1, unless marked equivalent.
    // With Nvk = 4, vectors 1 and 2 give -1, and 3 and 4 give +1.
    const float sigma = ivk <= phase.Nvk / 2 ? -1.0f : (equivalent(ivk) ? -1.0f : 1.0f);
    const int nb = std::clamp(phase.N_Bas, 0, Max_Basis_Coefficients);  // N_Bas past the table would read past the basis coefficients

    const Mat3f G = Unit_Direction_Metric(phase.Angles);
    const auto& a = phase.Lengths;

    // Buffers kept per thread, so that their storage is reused from one reflection to the next.
    thread_local std::vector<odx::Vec3> Qg;
    thread_local std::vector<float> tau;
    Rotate_Reflection(phase.Operators, n_op, H, Qg, tau);
    const bool der = phase.Derivatives && !deriv.empty();
    const double cst = Magnetic_Scattering_Constant(ajbt, ic);

    // Per atom: Z without p, and the per-coefficient and per-coordinate sums.
    struct Terms {
        bool used = false;
        // p_noocc leaves the occupancy out, so the derivative by occupancy needs no division by
        // Occ and holds for Occ = 0 too.
        float p = 0.0f, p_noocc = 0.0f;
        CVec Z{};
        std::array<CVec, 3> dZx{};
        std::array<CVec, Max_Basis_Coefficients> dZc{};
    };
    thread_local std::vector<Terms> terms;
    // Every entry is reset, since the buffer still holds the last call's sums; the index stays
    // that of phase.Atoms.
    terms.assign(phase.Atoms.size(), Terms{});

    CVec F{};
    for (std::size_t i = 0; i < phase.Atoms.size(); ++i) {
        const Basis_Atom& at = phase.Atoms[i];
        if (at.N_t == 0 || at.N_t == 2) continue;
        if (at.Vek != 0) {
            const int ka = std::abs(at.Vek);
            // A positive Vek ties the atom to that one vector. A negative one ties it to a pair:
            // Vek = -1 with Nvk = 4 gives vectors 1 and 3 when Negative_Nvk is set, otherwise 1
            // and 2.
            const int kb = at.Vek > 0 ? at.Vek : (phase.Negative_Nvk ? ka + phase.Nvk / 2 : ka + 1);
            if (ivk != ka && ivk != kb) continue;
        }
        const int rep = at.Rep - 1;
        // An atom whose representation is not held by the phase adds nothing and stays unused, so
        // the second pass skips it as well.
        if (rep < 0 || rep >= static_cast<int>(phase.Basis_R.size())) continue;
        Terms& t = terms[i];
        t.used = true;
        for (int g = 0; g < n_op; ++g) {
            const odx::Vec3& q = Qg[g];
            // The bracket counts in turns, and Two_Pi makes it radians; MagPh is therefore a
            // fraction of a turn.
            const float ang = Two_Pi * (q[0] * at.x[0] + q[1] * at.x[1] + q[2] * at.x[2] + tau[g] + sigma * at.MagPh);
            const Cf ex(std::cos(ang), std::sin(ang));
            CVec m{};
            for (int b = 0; b < nb; ++b) {
                const Cf kappa = phase.Imaginary[b] == 1 ? Cf(0.0f, -sigma) : Cf(1.0f, 0.0f);
                const odx::Vec3& br = phase.Basis_R[rep][g][b];
                const odx::Vec3& bi = phase.Basis_I[rep][g][b];
                for (int u = 0; u < 3; ++u) {
                    // The contribution for a coefficient of 1. The moment is linear in the
                    // coefficients, so the same number is also the derivative by C[b]. Mirror
                    // changes the sign of e and with it that of the imaginary basis part.
                    const Cf unit = w * kappa * Cf(br[u], -e * sigma * bi[u]) * ex;
                    m[u] += at.C[b] * unit;
                    if (der) t.dZc[b][u] += unit;
                }
            }
            for (int u = 0; u < 3; ++u) {
                t.Z[u] += m[u];
                // The position enters only through the exponential, so the derivative by x[j] is 2
                // pi i q[j] times the term. It is summed here because q differs from operator to
                // operator.
                if (der)
                    for (int j = 0; j < 3; ++j) t.dZx[j][u] += Cf(0.0f, Two_Pi * q[j]) * m[u];
            }
        }
        const float tiso = std::exp(-at.Biso * s2);
        t.p_noocc = static_cast<float>(static_cast<double>(tiso) * cst * static_cast<double>(at.Form_Factor));
        t.p = static_cast<float>(static_cast<double>(tiso) * cst * at.Occ * static_cast<double>(at.Form_Factor));
        for (int u = 0; u < 3; ++u) F[u] += t.p * t.Z[u];
    }

    const odx::Vec3 Re{F[0].real(), F[1].real(), F[2].real()};
    const odx::Vec3 Im{F[0].imag(), F[1].imag(), F[2].imag()};
    const Perpendicular_Sums ps = Perpendicular_Terms(G, Re, Im, H, a, ic);
    const float q2 = 4.0f * s2;
    const float N2 = static_cast<float>(phase.Scale_Square);
    // Takes the squared length of F less the part along the scattering vector, as only the
    // perpendicular component scatters. Value carries the squared scale, while Mhv below carries
    // the plain scale and keeps the whole vector.
    out.Value = N2 * (ps.m2 - (ps.pre * ps.pre + ps.pim * ps.pim) / q2);
    for (int u = 0; u < 3; ++u) out.Mhv[u] = phase.Scale_Factor * F[u];
    if (!der) return;

    odx::Vec3 dRe{}, dIm{};
    Perpendicular_Gradient(G, Re, Im, ps, H, a, q2, ic, dRe, dIm);
    for (std::size_t i = 0; i < phase.Atoms.size(); ++i) {
        const Terms& t = terms[i];
        if (!t.used) continue;
        const Basis_Atom& at = phase.Atoms[i];
        // Applies the chain rule from F to one atom parameter. Slot and parameter number count
        // from 1: number 5 goes to deriv[4]. A number of 0 or less, or one past the span, is
        // dropped. Slots that share a number add up, each with its own multiplier.
        const auto add = [&](int slot, const CVec& dZ, float factor) {
            const int n = at.Number[slot - 1];
            if (n <= 0 || n > static_cast<int>(deriv.size())) return;
            float s = 0.0f;
            for (int u = 0; u < 3; ++u) s += dRe[u] * dZ[u].real() + dIm[u] * dZ[u].imag();
            deriv[n - 1] += at.Multiplier[slot - 1] * N2 * factor * s;
        };
        for (int c = 0; c < 3; ++c) {
            if (!phase.Transformed_Positions) {
                add(c + 1, t.dZx[c], t.p);
                continue;
            }
            // Chain rule through x' = T x + t: d/dx_c = sum_j T(j, c) d/dx'_j.
            CVec dz{};
            for (int j = 0; j < 3; ++j)
                for (int u = 0; u < 3; ++u) dz[u] += phase.Position_Transform[j][c] * t.dZx[j][u];
            add(c + 1, dz, t.p);
        }
        // The exponential exp(-Biso s2) gives the factor -s2 when differentiated by Biso.
        add(4, t.Z, -s2 * t.p);
        add(5, t.Z, t.p_noocc);
        // The coefficients take slots 6 to 11 and 13 to 15, leaving out slot 12, which belongs to
        // MagPh below.
        for (int b = 0; b < nb; ++b) add(Basis_Coefficient_Slot(b + 1), t.dZc[b], t.p);
        CVec dph{};
        // MagPh enters the angle as sigma times MagPh, so its derivative is 2 pi i sigma times the
        // atom's sum.
        for (int u = 0; u < 3; ++u) dph[u] = Cf(0.0f, Two_Pi * sigma) * t.Z[u];
        add(12, dph, t.p);
    }
}

// The basis vectors themselves are not copied here: the caller fills them from slot earlier
// onwards before it runs the kernel.
int Basis_Phase_Common(int phase, int nsym, int centric, Basis_Phase& bp, int& earlier) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const int nops = std::clamp(nsym, 0, N_EQ);  // nsym past N_EQ would read past the operators held
    bp.Operators.resize(static_cast<std::size_t>(nops));
    for (int g = 1; g <= nops; ++g) bp.Operators[static_cast<std::size_t>(g - 1)] = Phase_Operator_Matrix(phase, g);
    // Keeps the count as given even when fewer operators are held; the kernel takes the smaller of
    // the two.
    bp.Nsym = nsym;
    bp.Centric = centric;
    bp.Jbt = ph.Jbt;
    bp.Hel = ph.Hel;
    const int ajbt = std::abs(ph.Jbt);
    // The symbol is read at index nsym. For other kinds, or an index outside the table, the value
    // is 1, which leaves Centric as it is in the kernel.
    bp.Centre_Time_Reversal = (ajbt == 10 || ajbt == 15) && nsym >= 0 && nsym < Max_Time_Reversal_Symbols
                                  ? ph.Time_Reversal_Symbols[static_cast<std::size_t>(nsym)] : 1;
    bp.N_Bas = std::clamp(ph.N_Bas, 0, Max_Basis_Coefficients);  // N_Bas past the table would read past the basis coefficients
    for (int b = 0; b < Max_Basis_Coefficients; ++b) bp.Imaginary[static_cast<std::size_t>(b)] = ph.Ci_Kind[static_cast<std::size_t>(b)];
    // Representations of the phase follow those of the earlier phases in the store.
    earlier = 0;
    // Counts may be negative, so their size is added: phases with 2 and -3 put the third phase's
    // first representation in slot 5.
    for (int q = 1; q < phase; ++q) earlier += std::abs(Ireps(Phase_Records[static_cast<std::size_t>(q - 1)]));
    const int nrep = std::clamp(std::abs(Ireps(ph)), 0, std::max(0, NIREPS - earlier));  // irreps past NIREPS would read past BASI
    // Only the outer level is sized; the operator level stays empty, and the kernel must not run
    // before the caller has sized it.
    bp.Basis_R.assign(static_cast<std::size_t>(nrep), {});
    bp.Basis_I.assign(static_cast<std::size_t>(nrep), {});
    return nrep;
}

// Rebuilds the phase description from the records at each call, so parameter changes take effect
// at once. The value and Mhv are overwritten, whereas DERIV is added to.
void Magnetic_SF_Basis_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                             const odx::Vec3& H, float s2, float& value, bool mirror, int ivk,
                             const Magnetic_Domain& domain) {
    const Phase_Record& ph = Phase_Records[phase - 1];
    const Pattern_Record& pr = Pattern_Records[pattern - 1];
    const auto& cell = ph.Pattern[pattern - 1].Phase_Pattern_Cell;
    const bool der = Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                     !Fixed_Structure[phase - 1] && nat > 0;
    // Once per cycle: refined MagPh reduced to its fraction (no moment cache here).
    if (Magnetic_Setup_Done[phase - 1] == 0) {
        for (int j = 1; j <= nat; ++j) {
            auto& v = Atom_Records[first + j - 1].Atom_Parameter_Table;
            // Removes whole turns, which do not change the phase: 2.3 becomes 0.3 and -1.25
            // becomes -0.25. Only atoms with a parameter number for MagPh are touched.
            if (Atom_Numbers[first + j - 1][11] != 0) v[11] -= std::trunc(v[11]);
        }
        // The flag covers the whole phase and is not cleared here, so the reduction is repeated
        // only after it has been set back to 0 elsewhere.
        Magnetic_Setup_Done[phase - 1] = 1;
    }
    // A domain acts either on the reflection, in mode 'T', or on the basis functions, not on both.
    // The shift of the positions is decided separately and goes with either.
    const bool take_q = domain.T != nullptr && domain.Mode == 'T';
    const bool turn_moments = domain.T != nullptr && !take_q;
    const bool shift = domain.T != nullptr && domain.Shift != nullptr;
    // Outlives the call to reuse its storage, so a field added to Basis_Phase has to be set at
    // every call or it keeps the value of the phase before.
    thread_local Basis_Phase bp;
    int earlier = 0;
    const int nrep = Basis_Phase_Common(phase, nsym, cen, bp, earlier);
    const int nops = static_cast<int>(bp.Operators.size());
    const auto turned = [&](const odx::Vec3& m) {
        odx::Vec3 r{};
        for (int i = 0; i < 3; ++i)
            for (int q = 0; q < 3; ++q) r[i] += static_cast<float>((*domain.T)[i][q]) * m[q];
        return r;
    };
    for (int r = 0; r < nrep; ++r) {
        auto& BR = bp.Basis_R[static_cast<std::size_t>(r)];
        auto& BI = bp.Basis_I[static_cast<std::size_t>(r)];
        // Sized to the operators held, the same bound the kernel uses for its index g.
        BR.resize(static_cast<std::size_t>(nops));
        BI.resize(static_cast<std::size_t>(nops));
        const auto slot = static_cast<std::size_t>(earlier + r);
        for (int g = 0; g < nops; ++g)
            for (int b = 0; b < Max_Basis_Coefficients; ++b) {
                const odx::Vec3& br = BASR[slot][static_cast<std::size_t>(g)][static_cast<std::size_t>(b)];
                const odx::Vec3& bi = BASI[slot][static_cast<std::size_t>(g)][static_cast<std::size_t>(b)];
                BR[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] = turn_moments ? turned(br) : br;
                BI[static_cast<std::size_t>(g)][static_cast<std::size_t>(b)] = turn_moments ? turned(bi) : bi;
            }
    }
    bp.Nvk = ph.Nvk;
    bp.Negative_Nvk = ph.Minus_K_Flag == "Y";
    // Copies entries 0 to Nvk, so that a vector number counted from 1 can index the flags
    // directly: Nvk = 2 gives three flags.
    bp.K_Equivalent.assign(K_Equivalent_Flags[static_cast<std::size_t>(phase - 1)].begin(),
                           K_Equivalent_Flags[static_cast<std::size_t>(phase - 1)].begin() + std::min(ph.Nvk, 384) + 1);  // more vectors than the flag table holds would read past K_Equivalent_Flags
    bp.Lengths = {cell[0], cell[1], cell[2]};
    bp.Angles = {cell[3], cell[4], cell[5]};
    bp.Scale_Factor = ph.Symmetry_Factor;
    bp.Scale_Square = ph.Symmetry_Factor_Squared;
    bp.Derivatives = der;
    bp.Transformed_Positions = shift;
    if (shift)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) bp.Position_Transform[r][c] = static_cast<float>((*domain.T)[r][c]);
    bp.Atoms.resize(static_cast<std::size_t>(std::max(nat, 0)));
    const Species_Table& table = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)];
    for (int j = 1; j <= nat; ++j) {
        const auto k = static_cast<std::size_t>(first + j - 1);
        const Atom_Record& ar = Atom_Records[k];
        const auto& v = ar.Atom_Parameter_Table;
        Basis_Atom& a = bp.Atoms[static_cast<std::size_t>(j - 1)];
        a.x = {v[0], v[1], v[2]};
        // The atom's position is moved here, and Transformed_Positions tells the kernel to carry
        // the coordinate derivatives back to the stored x.
        if (shift) a.x = Domain_Position(domain, a.x);
        a.Biso = v[3];
        a.Occ = v[4];
        a.MagPh = v[11];
        for (int b = 1; b <= Max_Basis_Coefficients; ++b)
            a.C[static_cast<std::size_t>(b - 1)] = v[static_cast<std::size_t>(Basis_Coefficient_Slot(b) - 1)];
        a.Rep = ar.Mag[0];
        a.Vek = ar.Vek[0];
        a.N_t = ar.N_t;
        const int sp = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][k][1];
        // Stays 1 for an atom without a species index.
        a.Form_Factor = 1.0f;
        if (sp >= 1) {
            const Chemical_Species& s = table.Species[static_cast<std::size_t>(sp - 1)];
            // A negative Nsc sends the first -Nsc species to the table: with Nsc = -2, species 1
            // and 2 use it and species 3 uses Magnetic_J0. The table is entered at 2000 times the
            // root of s2, so s2 = 0.04 gives about 400.
            if (pr.Nsc < 0 && sp <= -pr.Nsc) Form_Factor_Table_Value(s, 2000.0f * std::sqrt(s2), a.Form_Factor);
            else a.Form_Factor = Magnetic_J0(s, s2);
        }
        a.Number = Atom_Numbers[k];
        a.Multiplier = ar.Atom_Code_Table;
    }
    if (ivk < 0) ivk = IHKL.allocated ? IHKL(reflection - 1, pattern - 1) : 0;  // IHKL never allocated would be read through no storage
    odx::Vec3 Q = H;
    // Multiplies H by the transpose of T, so that its product with an unturned vector equals that
    // of H with the vector turned by T.
    if (take_q)
        for (int j = 0; j < 3; ++j)
            Q[j] = H[0] * static_cast<float>((*domain.T)[0][j]) + H[1] * static_cast<float>((*domain.T)[1][j]) +
                   H[2] * static_cast<float>((*domain.T)[2][j]);
    Magnetic_SF_Result res;
    Magnetic_SF_Basis_Kernel(bp, Q, s2, ivk, mirror, res, std::span<float>(DERIV.data.data(), DERIV.data.size()));
    if (Mhv.allocated)
        for (int u = 0; u < 3; ++u) Mhv(u, reflection - 1) = std::bit_cast<double>(res.Mhv[u]);
    value = res.Value;
}

}  // namespace korvane
