/*
 * Sums the nuclear and magnetic structure factors of one reflection over the atoms of a phase and
 * its magnetic space-group operators, forms the two intensities, and adds their derivatives to the
 * refined parameters. The four public entry points differ only in two flags given to run, which
 * copies the global phase, pattern, atom and species records into a per-thread input structure and
 * calls Nuc_Mag_SF_Kernel. The kernel works on that input alone: its first pass builds the sums,
 * its second reuses the stored terms for the derivatives. Mode positions and moments must exist
 * before the copy, so run builds them whenever their per-phase done flags are 0. Afterwards run
 * passes coordinate and moment derivatives on to the mode amplitudes and stores A, B, the phase
 * angle and the magnetic vector in the reflection arrays.
 */
#include "structure_factors/nuc_mag_kernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "data/integrated_intensity_file.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

constexpr float Two_Pi = 6.2831855f;
constexpr float Deg = 0.017453292f;

// Terms of one operator kept for the derivative pass.
struct Operator_Term {
    // The row vector H R_k, so the phase in cycles is h . x + H . t_k and a position derivative
    // needs only a factor 2 pi h.
    std::array<float, 3> h{};
    float c = 0.0f, s = 0.0f;   // T_k cos, T_k sin
    // Written only for atoms that are magnetic in the first pass. For others it may hold values of
    // an earlier call, so the derivative pass must read it under its own magnetic test.
    odx::Vec3 n{};              // N_k v
};

// Sums of one atom over all operators. They are cleared on each call because the first pass
// accumulates into them, unlike the operator terms, which are overwritten.
struct Atom_Terms {
    float C = 0.0f, S = 0.0f;
    // Operator matrices weighted by T_k cos and T_k sin and summed. With the moment left outside
    // the sum, the same matrices give both the magnetic contribution and its derivative to each
    // moment component.
    Mat3f Mc{}, Ms{};
    odx::Vec3 F{}, Fi{};        // the atom's magnetic contribution
    float q = 0.0f;             // magnetic amplitude
    float q_noocc = 0.0f;       // magnetic amplitude without the occupancy
};

}  // namespace

// Kept as one function: it is the hot loop of every cycle of a magnetic space-group phase
// (atoms times the group's operators, nuclear and magnetic sums and their derivatives held
// across them), and its speed is what the structure-factor benchmark measures
// (bench/engine_structure_factor_bench.cpp, "nuc_mag": 2000 reflections of 50 magnetic
// atoms in 11.7 ms without and 15.3 ms with derivatives). A split must keep those figures.
void Nuc_Mag_SF_Kernel(const Nuc_Mag_Phase& phase, const odx::Vec3& H, float s2, Nuc_Mag_Result& out,
                       std::span<float> deriv, std::span<float> position_gradient, std::span<float> moment_gradient) {
    out = Nuc_Mag_Result{};
    const bool der = phase.Derivatives && !deriv.empty();
    // For any other Centric value the sums S stay 0, so B1 and B2 vanish, and the imaginary
    // magnetic part is left out of the intensity and its derivatives.
    const bool acentric = phase.Centric == 1;
    const bool magnetic_part = phase.Ivk != 0;
    const std::size_t nops = phase.Operators.size();
    const auto& a = phase.Lengths;
    // The buffers keep their capacity from one reflection to the next, which avoids an allocation
    // per call, and each thread has its own pair.
    thread_local std::vector<Operator_Term> terms;
    thread_local std::vector<Atom_Terms> atoms;
    terms.resize(phase.Atoms.size() * nops);
    atoms.assign(phase.Atoms.size(), Atom_Terms{});

    float A1 = 0.0f, B1 = 0.0f, A2 = 0.0f, B2 = 0.0f;
    odx::Vec3 F{}, Fi{};
    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuc_Mag_Atom& at = phase.Atoms[j];
        Atom_Terms& t = atoms[j];
        const float Tiso = std::exp(-at.Biso * s2);
        const bool mag = magnetic_part && at.Magnetic;
        odx::Vec3 v{};
        // Dividing by the cell length turns a component along a unit axis into one along the
        // lattice vector, the basis in which the operator matrices are applied; the factor a[i] in
        // t.F turns it back. A zero length gives 0 instead of a division by zero.
        for (int l = 0; l < 3; ++l) v[l] = a[l] != 0.0f ? at.u[l] / a[l] : 0.0f;
        const auto& b = at.beta;
        for (std::size_t k = 0; k < nops; ++k) {
            const Nuc_Mag_Operator& op = phase.Operators[k];
            Operator_Term& ot = terms[j * nops + k];
            // H multiplies the rotation from the left, so the column index of R is the free one.
            // With R = diag(-1, -1, 1), H = (1, 2, 3) becomes h = (-1, -2, 3).
            for (int c = 0; c < 3; ++c) ot.h[c] = H[0] * op.R[0][c] + H[1] * op.R[1][c] + H[2] * op.R[2][c];
            const auto& h = ot.h;
            // The betas are ordered 11, 22, 33, 12, 13, 23; the mixed ones count twice because the
            // quadratic form is symmetric. Rotating H rather than the tensor gives the same factor
            // for the symmetry-related atom.
            const float Tk = std::exp(-(b[0] * h[0] * h[0] + b[1] * h[1] * h[1] + b[2] * h[2] * h[2] +
                                        2.0f * b[3] * h[0] * h[1] + 2.0f * b[4] * h[0] * h[2] +
                                        2.0f * b[5] * h[1] * h[2]));
            // Equal to 2 pi H . (R x + t), the phase of the atom's image under operator k.
            const float angle = Two_Pi * (h[0] * at.x[0] + h[1] * at.x[1] + h[2] * at.x[2] + H[0] * op.t[0] +
                                          H[1] * op.t[1] + H[2] * op.t[2]);
            ot.c = Tk * std::cos(angle);
            ot.s = Tk * std::sin(angle);
            t.C += ot.c;
            if (acentric) t.S += ot.s;
            if (mag) {
                for (int i = 0; i < 3; ++i) {
                    ot.n[i] = op.M[i][0] * v[0] + op.M[i][1] * v[1] + op.M[i][2] * v[2];
                    for (int l = 0; l < 3; ++l) {
                        t.Mc[i][l] += op.M[i][l] * ot.c;
                        t.Ms[i][l] += op.M[i][l] * ot.s;
                    }
                }
            }
        }
        if (phase.Nuclear) {
            const float w = at.Occ * Tiso;
            A1 += at.f * w * t.C;
            B1 += at.f * w * t.S;
            A2 += at.f2 * w * t.C;
            B2 += at.f2 * w * t.S;
        }
        if (mag) {
            // The single-precision constant, the products formed in double precision.
            constexpr double amplitude = 0.269542f;
            // Kept apart from q because the occupancy derivative cannot be had by dividing q by
            // Occ when Occ is 0.
            t.q_noocc = static_cast<float>(amplitude * static_cast<double>(Tiso) * static_cast<double>(at.fm));
            t.q = static_cast<float>(static_cast<double>(at.Occ) * amplitude * static_cast<double>(Tiso) *
                                     static_cast<double>(at.fm));
            const float q = t.q;
            for (int i = 0; i < 3; ++i) {
                float mc = 0.0f, ms = 0.0f;
                for (int l = 0; l < 3; ++l) {
                    mc += t.Mc[i][l] * v[l];
                    ms += t.Ms[i][l] * v[l];
                }
                t.F[i] = q * a[i] * mc;
                t.Fi[i] = q * a[i] * ms;
                F[i] += t.F[i];
                Fi[i] += t.Fi[i];
            }
        }
    }

    // Real and imaginary parts of the sum of (f + i f2)(C + i S): f C - f2 S and f S + f2 C.
    const float A = A1 - B2, B = B1 + A2;
    if (phase.Nuclear) {
        out.A = A;
        out.B = B;
        // The sum of four squares is the mean of |F|^2 over H and -H, whose cross terms have
        // opposite signs. With A1 = 3, B1 = 2, A2 = 1, B2 = 0 the reflection gives 9 + 9 = 18, its
        // mate 9 + 1 = 10, and the mean 14 equals 9 + 4 + 1 + 0.
        out.Nuclear = phase.Exact_Intensity ? A * A + B * B : A1 * A1 + B1 * B1 + A2 * A2 + B2 * B2;
    }
    // Magnetic interaction vector: |F|^2 - (F . h*)^2 / |h*|^2 in the metric of the unit axes.
    const auto& cs = phase.Cosines;
    // Entry (i, l) is the cosine of the angle between axes i and l, so Cosines[0], of the angle
    // between b and c, stands at (1, 2).
    const float G[3][3] = {{1.0f, cs[2], cs[1]}, {cs[2], 1.0f, cs[0]}, {cs[1], cs[0], 1.0f}};
    // The projection divides by 4 s2, which is |h*|^2. Near the origin it has no direction, so the
    // magnetic intensity and its derivatives are left at their starting values while Mhv is still
    // filled.
    const bool projected = magnetic_part && s2 > 1.0e-12f;
    float Qr = 0.0f, Qi = 0.0f;
    if (magnetic_part) {
        for (int i = 0; i < 3; ++i) {
            // The vector is stored before the projection, so it still contains the component along
            // h*.
            out.Mhv[i] = phase.Scale_Factor * std::complex<float>(F[i], Fi[i]);
            if (a[i] != 0.0f) {
                // The scalar product F . h*: a unit vector along axis i has the product H_i / a_i
                // with h*, whatever the cell angles.
                Qr += F[i] * H[i] / a[i];
                Qi += Fi[i] * H[i] / a[i];
            }
        }
        if (projected) {
            float m = 0.0f, mi = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int l = 0; l < 3; ++l) {
                    m += G[i][l] * F[i] * F[l];
                    mi += G[i][l] * Fi[i] * Fi[l];
                }
            // Only the part of F perpendicular to h* remains. For right angles, a = 4 and H = (1,
            // 0, 0), 4 s2 is 1/16; F = (3, 2, 0) gives m = 13 and Qr = 3/4, so 9 is subtracted and
            // 4 is left, the square of the second component.
            out.Magnetic = m - Qr * Qr / (4.0f * s2);
            if (acentric) out.Magnetic += mi - Qi * Qi / (4.0f * s2);
        }
    }
    if (!der) return;

    // Derivatives of the nuclear intensity to A1, B1, A2 and B2. They must follow the same choice
    // of formula as out.Nuclear above.
    float cA1 = 2.0f * A1, cB1 = 2.0f * B1, cA2 = 2.0f * A2, cB2 = 2.0f * B2;
    if (phase.Exact_Intensity) {
        // From A = A1 - B2 and B = B1 + A2: A1 and B2 act through A with opposite signs, B1 and A2
        // through B with the same sign.
        cA1 = 2.0f * A, cB2 = -2.0f * A, cB1 = 2.0f * B, cA2 = 2.0f * B;
    }
    odx::Vec3 g{}, gi{};
    if (projected)
        for (int i = 0; i < 3; ++i) {
            const float hq = a[i] != 0.0f ? H[i] / (4.0f * s2 * a[i]) : 0.0f;
            float x = 0.0f, y = 0.0f;
            for (int l = 0; l < 3; ++l) {
                x += G[i][l] * F[l];
                y += G[i][l] * Fi[l];
            }
            // Derivative of the projected intensity to F_i: twice the metric product less twice Qr
            // times the h* term. The vectors g and gi stay 0 without a projection, and gi also in
            // a centrosymmetric phase.
            g[i] = 2.0f * (x - Qr * hq);
            gi[i] = acentric ? 2.0f * (y - Qi * hq) : 0.0f;
        }

    for (std::size_t j = 0; j < phase.Atoms.size(); ++j) {
        const Nuc_Mag_Atom& at = phase.Atoms[j];
        const Atom_Terms& t = atoms[j];
        const float Tiso = std::exp(-at.Biso * s2);
        // Stricter than the test of the first pass, since a projection requires a magnetic part;
        // the stored n, Mc and Ms are therefore filled wherever this holds.
        const bool mag = projected && at.Magnetic;
        // Nuclear weights of the atom's cosine and sine sums.
        const float w = at.Occ * Tiso;
        // kC and kS are the derivatives of the nuclear intensity to this atom's C and S; every
        // nuclear slot below except the occupancy is built from them.
        const float kC = phase.Nuclear ? (cA1 * at.f + cA2 * at.f2) * w : 0.0f;
        const float kS = phase.Nuclear ? (cB1 * at.f + cB2 * at.f2) * w : 0.0f;
        const float q = t.q;
        // d(result 1, result 2) per slot; nuclear sign and magnetic multiplier applied in add.
        std::array<float, 18> dn{}, dm{};
        std::array<float, 3> dpos_n{}, dpos_m{};
        for (std::size_t k = 0; k < nops; ++k) {
            const Operator_Term& ot = terms[j * nops + k];
            for (int c = 0; c < 3; ++c) {
                const float hc = Two_Pi * ot.h[c];
                // A step in x_c changes T cos by -2 pi h_c T sin and T sin by +2 pi h_c T cos.
                dpos_n[c] += hc * (-kC * ot.s + (acentric ? kS * ot.c : 0.0f));
                if (mag)
                    for (int i = 0; i < 3; ++i)
                        dpos_m[c] += q * a[i] * hc * ot.n[i] * (-g[i] * ot.s + gi[i] * ot.c);
            }
            if (at.N_t > 1) {
                const auto& h = ot.h;
                // Derivatives of the exponent of T_k to the six betas, in their slot order, with
                // the factor 2 on the mixed terms as in the exponent.
                const std::array<float, 6> dl{-h[0] * h[0],        -h[1] * h[1],        -h[2] * h[2],
                                              -2.0f * h[0] * h[1], -2.0f * h[0] * h[2], -2.0f * h[1] * h[2]};
                // The betas enter the nuclear result's derivatives only.
                for (int p = 0; p < 6; ++p) dn[12 + p] += dl[p] * (kC * ot.c + (acentric ? kS * ot.s : 0.0f));
            }
        }
        // Back to the positions before the domain transformation x' = T x + d.
        if (phase.Back_Transform) {
            std::array<float, 3> pn{}, pm{};
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) {
                    // The chain rule takes T transposed: x_c acts on each x'_r through T[r][c].
                    // The shift d is constant and drops out.
                    pn[c] += dpos_n[r] * static_cast<float>(phase.T[r][c]);
                    pm[c] += dpos_m[r] * static_cast<float>(phase.T[r][c]);
                }
            dpos_n = pn;
            dpos_m = pm;
        }
        for (int c = 0; c < 3; ++c) {
            dn[c] = dpos_n[c];
            dm[c] = dpos_m[c];
        }
        const float nuc_sum = kC * t.C + kS * t.S;   // d result 1 / d ln(weight)
        float mag_sum = 0.0f;                        // d result 2 / d ln(weight)
        if (mag)
            for (int i = 0; i < 3; ++i) mag_sum += g[i] * t.F[i] + gi[i] * t.Fi[i];
        // Biso enters both intensities through exp(-Biso s2). The factor multiplies f and f2
        // amplitudes alike, so the weighted sums only need -s2.
        dn[3] = -s2 * nuc_sum;
        dm[3] = -s2 * mag_sum;
        // Occupancy: the weights without the occupancy, defined at Occ = 0.
        dn[4] = phase.Nuclear ? ((cA1 * at.f + cA2 * at.f2) * t.C + (cB1 * at.f + cB2 * at.f2) * t.S) * Tiso : 0.0f;
        if (mag)
            for (int i = 0; i < 3; ++i) {
                float mc = 0.0f, ms = 0.0f;
                for (int l = 0; l < 3; ++l) {
                    const float vl = a[l] != 0.0f ? at.u[l] / a[l] : 0.0f;
                    mc += t.Mc[i][l] * vl;
                    ms += t.Ms[i][l] * vl;
                }
                // The vector sums are formed again from Mc and Ms because t.F and t.Fi already
                // contain the occupancy.
                dm[4] += t.q_noocc * a[i] * (g[i] * mc + gi[i] * ms);
            }
        // Moment: dF_i / du_l = q a_i Mc_il / a_l.
        std::array<float, 3> du{};
        if (mag)
            for (int l = 0; l < 3; ++l) {
                // For a zero length the first pass set v to 0 whatever the moment, so the
                // derivative is 0 too.
                if (a[l] == 0.0f) continue;
                for (int i = 0; i < 3; ++i) du[l] += q * a[i] * (g[i] * t.Mc[i][l] + gi[i] * t.Ms[i][l]) / a[l];
            }
        for (int s = 0; s < 3; ++s) {
            if (at.Spherical) {
                // Slots 6 to 8 then hold spherical parameters: row s of at.du gives the change of
                // the three components with parameter s, and the product with du is its
                // derivative.
                const auto& d = at.du[s];
                dm[5 + s] = du[0] * d[0] + du[1] * d[1] + du[2] * d[2];
            } else {
                dm[5 + s] = du[s];
            }
        }
        // An empty or short span is skipped atom by atom. The gradients are stored without number,
        // sign or multiplier, which the receiver applies.
        if (position_gradient.size() >= 3 * (j + 1))
            for (int c = 0; c < 3; ++c) position_gradient[3 * j + c] = dn[c] + dm[c];
        if (moment_gradient.size() >= 3 * (j + 1))
            for (int l = 0; l < 3; ++l) moment_gradient[3 * j + l] = du[l];
        // Slots and parameter numbers both count from 1; a number of 0 or below, or beyond the
        // span, adds nothing. Slots that share a number accumulate in one element. The nuclear
        // part takes only the sign of the multiplier, the magnetic part its full value: with m =
        // -0.5, dn = 4 and dm = 2 the sum is -4 - 1 = -5.
        const auto add = [&](int slot) {
            const int n = at.Number[static_cast<std::size_t>(slot - 1)];
            if (n <= 0 || n > static_cast<int>(deriv.size())) return;
            const float m = at.Multiplier[static_cast<std::size_t>(slot - 1)];
            deriv[static_cast<std::size_t>(n - 1)] +=
                (m >= 0.0f ? 1.0f : -1.0f) * dn[static_cast<std::size_t>(slot - 1)] + m * dm[static_cast<std::size_t>(slot - 1)];
        };
        // Slots 1 to 8 are x, y, z, Biso, Occ and the three moment parameters; 13 to 18 are the
        // betas, whose derivatives were formed only for N_t above 1.
        for (int s = 1; s <= 8; ++s) add(s);
        if (at.N_t > 1)
            for (int s = 13; s <= 18; ++s) add(s);
    }
}

namespace {

// All three conditions are needed: at least one refined parameter, Cry between -1 and 1, and a
// phase that is not held fixed.
bool derivatives_wanted(int phase) {
    return Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
           !Fixed_Structure[static_cast<std::size_t>(phase - 1)];
}

void spherical_moment(const Phase_Record& ph, const odx::Vec3& lengths, const std::array<float, 64>& v, Mode_Moment& m) {
    m.Spherical = true;
    Spherical_Moment(ph.Cell.Orth_Cr_cel, lengths, v[5], v[6], v[7], m.u, m.du);
}

// Moments of the magnetic atoms (N_t 1 or 3) for the current cycle.
void set_up_moments(int phase, int pattern, int nat, int first, bool modes) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const auto& cell = ph.Pattern[static_cast<std::size_t>(pattern - 1)].Phase_Pattern_Cell;
    const odx::Vec3 lengths{cell[0], cell[1], cell[2]};
    const auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][0];
    const auto& numbers = Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][0];
    const std::vector<Mode_Vector> none;
    // Without modes the list is empty, so the loop over mode vectors does nothing and the moment
    // is just slots 6 to 8.
    const auto& records = modes && static_cast<std::size_t>(phase) <= Magnetic_Polarisation_Vectors.size()
                              ? Magnetic_Polarisation_Vectors[static_cast<std::size_t>(phase - 1)] : none;
    for (int j = 1; j <= nat; ++j) {
        const int k = first + j;
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        if (ar.N_t != 1 && ar.N_t != 3) continue;
        const auto& v = ar.Atom_Parameter_Table;
        Mode_Moment& m = Mode_Moments[static_cast<std::size_t>(k - 1)];
        // The entry is rebuilt from nothing; otherwise the coefficients in K and the sums in u
        // would grow with each setup.
        m = Mode_Moment{};
        // With modes the choice is made per atom by slot 12, without them for the whole phase by
        // Jbt.
        const bool spherical = modes ? v[11] > 1.0f : ph.Jbt < 1;
        if (spherical) {
            spherical_moment(ph, lengths, v, m);
            // Mode vectors are not applied to a spherical moment, so its K stays empty.
            continue;
        }
        m.u = {v[5], v[6], v[7]};
        for (const Mode_Vector& mv : records) {
            if (mv.Atm != ar.Atom) continue;
            // The moment amplitudes follow the phase's N_Amplitudes position amplitudes in the
            // slot table; run uses the same offset when it passes derivatives back.
            const int slot = Last_Fixed_Slot + ph.N_Amplitudes + mv.Nm;
            // An amplitude number outside the phase's slots would read past them.
            if (mv.Nm < 1 || slot > N_Phase_Slots) continue;
            const float amp = slots.Value[static_cast<std::size_t>(slot - 1)];
            for (int i = 0; i < 3; ++i) {
                // Change of the component per unit of amplitude. Coeff 1, a mode component of 0.5
                // and a length of 8 give c = 4, so an amplitude of 0.25 adds 1 to the moment.
                const float c = mv.Coeff * mv.Components[i] * lengths[i];
                m.u[i] += amp * c;
                // An amplitude without a parameter number moves the moment but needs no
                // derivative, so no coefficient is kept.
                if (numbers[static_cast<std::size_t>(slot - 1)] == 0) continue;
                auto it = std::find_if(m.K.begin(), m.K.end(), [&](const Mode_Coefficient& e) {
                    return e.Amplitude == mv.Nm && e.Coordinate == i;
                });
                // Several mode vectors may join the same amplitude and coordinate; their
                // coefficients are added so that each pair has one entry.
                if (it == m.K.end()) m.K.push_back({mv.Nm, i, c});
                else it->D += c;
            }
        }
    }
    // Raised only after all atoms are done. Until it is cleared again, run reuses these moments,
    // so a change of amplitudes or moment slots needs the flag back at 0.
    Magnetic_Setup_Done[static_cast<std::size_t>(phase - 1)] = 1;
}

// The common body of the four entry points. With modes, positions come from Mode_Positions and
// amplitudes receive derivatives; without them the atom slots are used directly. The derivatives
// flag also decides whether the phase angle is stored.
void run(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H0, float s2,
         float& nuclear, float& magnetic, const Magnetic_Domain& domain, bool modes, bool derivatives) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(pattern - 1)];
    const auto& cell = pp.Phase_Pattern_Cell;
    if (modes && Mode_Positions_Done[static_cast<std::size_t>(phase - 1)] == 0) Set_Up_Mode_Positions(phase, nat, first);
    if (Magnetic_Setup_Done[static_cast<std::size_t>(phase - 1)] == 0) set_up_moments(phase, pattern, nat, first, modes);

    const char mode = domain.Mode == 'T' ? 'T' : 'N';
    odx::Vec3 H = H0;
    // A domain acts in one of two ways: in mode T the indices are turned, H' = H T, and otherwise
    // H stays and the magnetic matrices are multiplied by T. Any mode letter other than T is taken
    // as N.
    if (domain.T != nullptr && mode == 'T')
        for (int c = 0; c < 3; ++c)
            H[c] = H0[0] * (*domain.T)[0][c] + H0[1] * (*domain.T)[1][c] + H0[2] * (*domain.T)[2][c];
    const bool turn_matrices = domain.T != nullptr && mode != 'T';
    const bool shift = domain.Shift != nullptr && domain.T != nullptr;

    // Reused between calls to save allocations, so every field the kernel reads has to be set
    // again here. Only T may be left over, since the kernel reads it under Back_Transform alone.
    thread_local Nuc_Mag_Phase np;
    const odx::Magnetic_Space_Group_Type& g = ph.Magnetic_Group;
    // Multip beyond the stored operators or their magnetic matrices would read past them.
    const std::size_t nops = std::min<std::size_t>(
        {static_cast<std::size_t>(std::max(g.Multip, 0)), g.Operators.size(), g.Magnetic_Operators.size()});
    np.Operators.resize(nops);
    for (std::size_t k = 0; k < nops; ++k) {
        Nuc_Mag_Operator& op = np.Operators[k];
        op.R = g.Operators[k].Rot;
        op.t = g.Operators[k].Tr;
        const auto& M = g.Magnetic_Operators[k].Moment_Rotation;
        for (int i = 0; i < 3; ++i)
            for (int l = 0; l < 3; ++l) {
                float x = 0.0f;
                if (turn_matrices)
                    for (int r = 0; r < 3; ++r) x += static_cast<float>(M[i][r] * (*domain.T)[r][l]);
                else x = static_cast<float>(M[i][l]);
                op.M[i][l] = x;
            }
    }
    // A caller without a reflection list would read an unallocated array: a fundamental then.
    const int ivk = IHKL.allocated ? IHKL(reflection - 1, pattern - 1) : 0;
    np.Centric = cen;
    np.Lengths = {cell[0], cell[1], cell[2]};
    np.Cosines = {std::cos(cell[3] * Deg), std::cos(cell[4] * Deg), std::cos(cell[5] * Deg)};
    np.Ivk = ivk;
    // Reflections with ivk 0 are purely nuclear, those with 2 both nuclear and magnetic, and other
    // values magnetic only.
    np.Nuclear = (ivk == 0 || ivk == 2) && !ph.MAG_ONLY && !domain.Magnetic_Only;
    // Integrated intensities of a file (not flipping ratios) take |F|^2 of the reflection
    // itself; powder lists the average over the reflection and its Friedel mate.
    np.Exact_Intensity = std::abs(pp.Irf) == 4 &&
                         std::abs(Intensity_Summaries[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Itype) < 2;
    np.Derivatives = derivatives && derivatives_wanted(phase);
    np.Back_Transform = shift;
    // The kernel receives the transformed positions, yet derivatives must refer to the stored
    // ones, hence the matrix for the way back.
    if (shift) np.T = *domain.T;
    np.Scale_Factor = ph.Symmetry_Factor;
    np.Atoms.resize(static_cast<std::size_t>(nat));
    const Species_Table& table = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)];
    const float s = std::sqrt(s2);
    for (int j = 1; j <= nat; ++j) {
        const int k = first + j;
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        const auto& v = ar.Atom_Parameter_Table;
        Nuc_Mag_Atom& at = np.Atoms[static_cast<std::size_t>(j - 1)];
        const odx::Vec3 x = modes ? Mode_Positions[static_cast<std::size_t>(k - 1)] : odx::Vec3{v[0], v[1], v[2]};
        at.x = x;
        if (shift) at.x = Domain_Position(domain, x);
        at.Biso = v[3];
        at.Occ = v[4];
        for (int q = 0; q < 6; ++q) at.beta[static_cast<std::size_t>(q)] = v[static_cast<std::size_t>(12 + q)];
        at.N_t = ar.N_t;
        at.Magnetic = ar.N_t == 1 || (ar.N_t == 3 && ivk != 0);
        at.f = at.f2 = 0.0f;
        const int sn = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(k - 1)][0];
        // Species numbers outside the table (0 for an atom without one) would read past it.
        if (np.Nuclear && sn >= 1 && sn <= N_SPE) {
            const Chemical_Species& sp = table.Species[static_cast<std::size_t>(sn - 1)];
            // A negative Nsc means that the first -Nsc species take their form factor from a
            // table: with Nsc = -2, species 1 and 2 use it and species 3 the Gaussian sum. The
            // table argument is 2000 s, so s2 = 0.0625 gives 500.
            if (pr.Nsc < 0 && sn <= -pr.Nsc) {
                float t = 1.0f;
                Form_Factor_Table_Value(sp, 2000.0f * s, t);
                at.f = t + sp.Dfp;
            } else {
                at.f = Xray_Gaussian_Sum(sp, s2) + sp.Form[8] + sp.Dfp;
            }
            at.f2 = sp.Dfpp;
        }
        at.fm = 0.0f;
        const int sm = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(k - 1)][1];
        if (at.Magnetic && sm >= 1 && sm <= N_SPE) {
            const Chemical_Species& sp = table.Species[static_cast<std::size_t>(sm - 1)];
            if (pr.Nsc < 0 && sm <= -pr.Nsc) {
                at.fm = 1.0f;
                Form_Factor_Table_Value(sp, 2000.0f * s, at.fm);
            } else {
                at.fm = Magnetic_J0(sp, s2);
            }
        }
        const Mode_Moment& m = Mode_Moments[static_cast<std::size_t>(k - 1)];
        at.u = m.u;
        at.Spherical = m.Spherical;
        at.du = m.du;
        at.Number = Atom_Numbers[static_cast<std::size_t>(k - 1)];
        at.Multiplier = ar.Atom_Code_Table;
    }
    Nuc_Mag_Result res;
    // Without derivatives the span is empty, which makes the kernel return before its second pass
    // and leaves DERIV untouched.
    std::span<float> d(DERIV.data.data(), np.Derivatives ? DERIV.data.size() : 0);
    thread_local std::vector<float> pos, mom;
    const bool chain = modes && np.Derivatives;
    // Both buffers stay empty unless amplitudes need them; the kernel then skips the gradients by
    // their size.
    pos.assign(chain ? 3 * static_cast<std::size_t>(nat) : 0, 0.0f);
    mom.assign(chain ? 3 * static_cast<std::size_t>(nat) : 0, 0.0f);
    Nuc_Mag_SF_Kernel(np, H, s2, res, d, pos, mom);
    // Coordinates and moment components without a number of their own pass their
    // derivatives to the refined amplitudes that move them.
    if (chain) {
        const auto& numbers = Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][0];
        const auto& codes = Phase_Pattern_Parameters[static_cast<std::size_t>(phase - 1)][0].Code;
        // Adds one contribution to the parameter behind an amplitude slot. Only the sign of the
        // code is used, because the size of the step is already in the coefficient D.
        const auto to_amplitude = [&](int slot, float value) {
            if (slot < 1 || slot > N_Phase_Slots) return;
            const int n = numbers[static_cast<std::size_t>(slot - 1)];
            if (n <= 0 || n > static_cast<int>(d.size())) return;
            d[static_cast<std::size_t>(n - 1)] += value * (codes[static_cast<std::size_t>(slot - 1)] < 0.0f ? -1.0f : 1.0f);
        };
        for (int j = 1; j <= nat; ++j) {
            const int k = first + j;
            const auto& own = Atom_Numbers[static_cast<std::size_t>(k - 1)];
            for (const Mode_Coefficient& mc : Mode_Coefficients[static_cast<std::size_t>(k - 1)])
                if (own[static_cast<std::size_t>(mc.Coordinate)] == 0)
                    to_amplitude(Last_Fixed_Slot + mc.Amplitude, mc.D * pos[3 * static_cast<std::size_t>(j - 1) + mc.Coordinate]);
            const Mode_Moment& m = Mode_Moments[static_cast<std::size_t>(k - 1)];
            const int nt = Atom_Records[static_cast<std::size_t>(k - 1)].N_t;
            if (m.Spherical || (nt != 1 && nt != 3)) continue;
            // The gradient in mom refers to the components of u, the same quantities that the
            // coefficients in K describe; own numbers 5 to 7 are the moment slots 6 to 8.
            for (const Mode_Coefficient& mc : m.K)
                if (own[static_cast<std::size_t>(5 + mc.Coordinate)] == 0)
                    to_amplitude(Last_Fixed_Slot + ph.N_Amplitudes + mc.Amplitude,
                                 mc.D * mom[3 * static_cast<std::size_t>(j - 1) + mc.Coordinate]);
        }
    }
    const int r = reflection - 1, p = pattern - 1;
    if (np.Nuclear) {
        if (ASFA.allocated) ASFA(r, p) = res.A;  // ASFA never allocated would be written through no storage
        if (BSFA.allocated) BSFA(r, p) = res.B;  // BSFA never allocated would be written through no storage
        const bool wanted = pr.Fou != 0 || Run_Flags.Rpa == -1 || Run_Flags.Rpa == -4 || Run_Flags.Rpa == -5;
        // Tests the caller's flag and not np.Derivatives, so the angle is also stored when nothing
        // is refined.
        if (derivatives && wanted && FHASEN.allocated) {
            const float m2 = res.A * res.A + res.B * res.B;
            const float c = m2 >= 1.0e-5f ? std::clamp(res.B / std::sqrt(m2), -1.0f, 1.0f) : 0.0f;  // a zero modulus would divide by zero; rounding past 1 would give a NaN phase
            // The arcsine covers only -pi/2 to pi/2, so the sign of A selects the half circle and
            // negative angles are moved into 0 to 2 pi. A = B = -1 gives asin = -0.785 and an
            // angle of 3.927, that is 225 degrees.
            float ang = res.A >= 0.0f ? std::asin(c) : 3.1415927f - std::asin(c);
            if (ang < 0.0f) ang += Two_Pi;
            FHASEN(r, p) = ang;
        }
    }
    if (Mhv.allocated)
        for (int u = 0; u < 3; ++u) Mhv(u, r) = std::bit_cast<double>(res.Mhv[static_cast<std::size_t>(u)]);
    nuclear = res.Nuclear;
    magnetic = res.Magnetic;
}

}  // namespace

// Applies mode amplitudes to positions and moments, and gives both the derivatives and the phase
// angle.
void Nuc_Mag_SF_Deriv(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H,
                      float s2, float& nuclear, float& magnetic, const Magnetic_Domain& domain) {
    run(pattern, reflection, phase, nat, first, cen, H, s2, nuclear, magnetic, domain, true, true);
}

// Applies the mode amplitudes as well, but writes neither DERIV nor FHASEN.
void Nuc_Mag_SF(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H, float s2,
                float& nuclear, float& magnetic, const Magnetic_Domain& domain) {
    run(pattern, reflection, phase, nat, first, cen, H, s2, nuclear, magnetic, domain, true, false);
}

// Takes positions and moments straight from the atom slots, so no derivative is passed to mode
// amplitudes.
void Nuc_Mag_SF_Isy2_Deriv(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H,
                           float s2, float& nuclear, float& magnetic, const Magnetic_Domain& domain) {
    run(pattern, reflection, phase, nat, first, cen, H, s2, nuclear, magnetic, domain, false, true);
}

// The same steps as Nuc_Mag_SF_Isy2_Deriv (the phase angle included); its caller never
// refines, so DERIV stays untouched.
void Nuc_Mag_SF_Isy2(int pattern, int reflection, int phase, int nat, int first, int cen, const odx::Vec3& H,
                     float s2, float& nuclear, float& magnetic, const Magnetic_Domain& domain) {
    // The last flag is true because run stores the phase angle only then; whether derivatives are
    // formed is still decided by derivatives_wanted.
    run(pattern, reflection, phase, nat, first, cen, H, s2, nuclear, magnetic, domain, false, true);
}

}  // namespace korvane
