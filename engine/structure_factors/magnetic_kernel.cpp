/*
 * Computes the magnetic intensity of a reflection, its complex structure-factor vector and the
 * derivatives by atom parameters. The public entry points, one for ordinary moments and one for
 * helices, pass through a common routine that caches the atoms' moments once per phase, copies the
 * phase, domain and atom records into a self-contained description, and calls the kernel. The
 * kernel sums over operators and atoms, takes the part perpendicular to the scattering vector, and
 * then reuses the stored sums for the derivatives. Results go to the caller's value, to Mhv when
 * it is allocated, and are added into DERIV. The cached moments are used until the phase's setup
 * flag is cleared.
 */
#include "structure_factors/magnetic_kernel.h"

#include <cmath>
#include <cstdlib>

#include "spacegroups/reference_rotations.h"
#include "structure_factors/magnetic_kernel_terms.h"

namespace korvane {
namespace {
constexpr float Two_Pi = 6.2831855f;
constexpr float Deg = 0.017453292f;
using C3 = std::array<std::complex<float>, 3>;
}  // namespace

// The magnitude of the code picks a rotation, counted from 1, and its sign multiplies the matrix:
// -5 gives the fifth rotation with all elements negated. Code 0 or a magnitude above 36 yields a
// zero matrix, so that operator contributes nothing.
Mat3f Magnetic_Matrix(int code) {
    Mat3f m{};
    if (code == 0 || std::abs(code) > 36) return m;
    const auto& r = Magnetic_Rotation_Table[static_cast<std::size_t>(std::abs(code) - 1)];
    const float sg = code < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = sg * static_cast<float>(r[i][j]);
    return m;
}

// Turns a moment given as modulus and two angles in degrees into components along the cell axes,
// with d holding the derivatives by m, phi and theta in that order. R is m times the first of
// them, so d[0] stays defined for a zero moment.
void Spherical_Moment(const odx::Mat3& orth_cr, const odx::Vec3& lengths, float m, float phi, float theta,
                      odx::Vec3& R, std::array<odx::Vec3, 3>& d) {
    const float p = phi * Deg, t = theta * Deg;
    const float sp = std::sin(p), cp = std::cos(p), st = std::sin(t), ct = std::cos(t);
    const odx::Vec3 dir{st * cp, st * sp, ct};
    // The factor Deg makes the angular derivatives per degree, the unit in which phi and theta are
    // given. At theta = 0 the derivative by phi vanishes, since phi then has no effect on the
    // direction.
    const odx::Vec3 dp{-Deg * m * st * sp, Deg * m * st * cp, 0.0f};
    const odx::Vec3 dt{Deg * m * ct * cp, Deg * m * ct * sp, -Deg * m * st};
    const auto to_cell = [&](const odx::Vec3& c) {
        odx::Vec3 r{};
        // Scaling by the axis length turns fractional components into components along unit
        // vectors of the axes, the basis that the kernel's unit-direction metric expects.
        for (int u = 0; u < 3; ++u)
            r[u] = lengths[u] * (orth_cr[u][0] * c[0] + orth_cr[u][1] * c[1] + orth_cr[u][2] * c[2]);
        return r;
    };
    d[0] = to_cell(dir);
    d[1] = to_cell(dp);
    d[2] = to_cell(dt);
    R = {m * d[0][0], m * d[0][1], m * d[0][2]};
}

// Builds the two perpendicular vectors of a helix from its amplitudes mr and mi and three angles
// in degrees, and lists the derivatives by slot. Slots 6 and 7 belong to the amplitudes, 8 to 10
// to chi, phi and theta, matching the order in which the parameters are read from the atom table.
void Helix_Frame(const odx::Mat3& orth_cr, const odx::Vec3& lengths, float mr, float mi, float chi, float phi,
                 float theta, odx::Vec3& R, odx::Vec3& I, std::vector<Moment_Slot>& slots) {
    const float c = chi * Deg, p = phi * Deg, t = theta * Deg;
    const float sc = std::sin(c), cc = std::cos(c), sp = std::sin(p), cp = std::cos(p), st = std::sin(t),
                ct = std::cos(t);
    // u and v are orthogonal unit vectors; with all angles zero they are (1, 0, 0) and (0, 1, 0).
    // The angle chi turns them within their common plane.
    const odx::Vec3 u{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
    const odx::Vec3 v{-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc};
    const auto to_cell = [&](const odx::Vec3& x, float m) {
        odx::Vec3 r{};
        for (int k = 0; k < 3; ++k)
            r[k] = m * lengths[k] * (orth_cr[k][0] * x[0] + orth_cr[k][1] * x[1] + orth_cr[k][2] * x[2]);
        return r;
    };
    R = to_cell(u, mr);
    I = to_cell(v, mi);
    // Derivatives by chi, phi and theta. Turning by chi carries u into v and v into -u, which is
    // why the first entries reuse the vectors already computed.
    const odx::Vec3 du[3] = {v, {-u[1], u[0], 0.0f}, {-cp * st * cc, -sp * st * cc, -ct * cc}};
    const odx::Vec3 dv[3] = {{-u[0], -u[1], -u[2]}, {-v[1], v[0], 0.0f}, {cp * st * sc, sp * st * sc, ct * sc}};
    slots.clear();
    slots.push_back({6, to_cell(u, 1.0f), {}});
    slots.push_back({7, {}, to_cell(v, 1.0f)});
    for (int a = 0; a < 3; ++a) slots.push_back({8 + a, to_cell(du[a], Deg * mr), to_cell(dv[a], Deg * mi)});
}

// Works in two passes over the atoms. The first builds the operator sums and the total structure
// factor; the second needs the gradient of the intensity by that total, so it cannot be merged
// with the first. Derivatives are added to deriv, which is not cleared here.
void Magnetic_SF_Kernel(const Magnetic_Phase& phase, const odx::Vec3& H, float s2, int ivk, bool mirror,
                        Magnetic_SF_Result& out, std::span<float> deriv) {
    const float e = mirror ? -1.0f : 1.0f;
    int n_op = phase.Nsym, ic = phase.Centric;
    float w = 1.0f;
    const int ajbt = std::abs(phase.Jbt);
    // With a centre that reverses time, the centred pairs cannot be reduced to doubled cosines.
    // The operators beyond Nsym are then summed explicitly at half weight, and ic = 1 keeps the
    // sine sums. Helices keep the Nsym operators but also take ic = 1.
    if ((ajbt == 10 || ajbt == 15) && phase.Centre_Time_Reversal == -1) {
        if (!phase.Helical) {
            n_op = 2 * phase.Nsym;
            w = 0.5f;
        }
        ic = 1;
    }
    n_op = std::min<int>(n_op, static_cast<int>(phase.Operators.size()));  // more would read past them
    const auto equivalent = [&](int v) { return K_Vector_Equivalent(phase.K_Equivalent, v); };
    // The weight is set, not multiplied, so a phase that also met the condition above still has
    // 0.5 and not 0.25.
    if (phase.Helical || (phase.Nvk != 0 && (phase.Hel == 1 || !equivalent(ivk)))) w = 0.5f;
    // Sign with which the propagation phase enters the angle. With Nvk = 2, indices 0 and 1 give
    // -1, while index 2 gives +1 unless its vector is flagged as equivalent.
    float sigma;
    if (ivk <= phase.Nvk / 2) sigma = -1.0f;
    else sigma = equivalent(ivk) ? -1.0f : 1.0f;
    const float sp = e * w * sigma;

    const Mat3f G = Unit_Direction_Metric(phase.Angles);
    const auto& a = phase.Lengths;

    // Rotated vectors and translations of the reflection.
    thread_local std::vector<odx::Vec3> Qg;
    thread_local std::vector<float> tau;
    Rotate_Reflection(phase.Operators, n_op, H, Qg, tau);

    const bool der = phase.Derivatives && !deriv.empty();
    const double cst = Magnetic_Scattering_Constant(ajbt, ic);

    // Sums of one atom that the derivative pass needs again, so that it does not repeat the loop
    // over operators. K and L are the cosine and sine sums of the moment matrices; Aj and Bj are
    // the sine and cosine sums weighted by component j of the rotated reflection.
    struct Atom_Terms {
        bool used = false;
        float p = 0.0f, p_noocc = 0.0f;
        Mat3f K{}, L{}, Ls{};                 // Ls: sum M S also for ic = 2
        std::array<Mat3f, 3> Aj{}, Bj{};
        odx::Vec3 Xs{}, Ys{};                 // terms without p
    };
    thread_local std::vector<Atom_Terms> terms;
    terms.assign(phase.Atoms.size(), Atom_Terms{});

    odx::Vec3 Re{}, Im{};
    for (std::size_t i = 0; i < phase.Atoms.size(); ++i) {
        const Magnetic_Atom& at = phase.Atoms[i];
        if (at.N_t == 0 || at.N_t == 2) continue;
        // An atom tied to a propagation vector contributes only to reflections of that vector; a
        // negative Vek adds a partner. For Vek = -1 and Nvk = 4, the reflections are those of
        // vectors 1 and 3 with Negative_Nvk, otherwise 1 and 2. Vek = 0 contributes to every
        // vector.
        if (at.Vek != 0) {
            const int ka = std::abs(at.Vek);
            const int kb = at.Vek > 0 ? at.Vek : (phase.Negative_Nvk ? ka + phase.Nvk / 2 : ka + 1);
            if (ivk != ka && ivk != kb) continue;
        }
        const int set = at.Mag - 1;
        if (set < 0 || set >= static_cast<int>(phase.Matrices.size())) continue;  // no such set: read past the sets
        Atom_Terms& t = terms[i];
        t.used = true;
        const auto& b = at.beta;
        for (int g = 0; g < n_op; ++g) {
            const odx::Vec3& q = Qg[g];
            // The bracket is in turns: reflection times position, operator translation, and the
            // signed phase of the matrix set plus the atom's own MagPh. All of it is turned into
            // radians at once.
            const float ang = Two_Pi * (q[0] * at.x[0] + q[1] * at.x[1] + q[2] * at.x[2] + tau[g] +
                                        sigma * (phase.Shifts[set][g] + at.MagPh));
            const float E = std::exp(-(b[0] * q[0] * q[0] + b[1] * q[1] * q[1] + b[2] * q[2] * q[2] +
                                       2.0f * b[3] * q[0] * q[1] + 2.0f * b[4] * q[0] * q[2] +
                                       2.0f * b[5] * q[1] * q[2]));
            const float C = E * std::cos(ang), S = E * std::sin(ang);
            const Mat3f& M = phase.Matrices[set][g];
            for (int u = 0; u < 3; ++u)
                for (int v = 0; v < 3; ++v) {
                    t.K[u][v] += M[u][v] * C;
                    t.Ls[u][v] += M[u][v] * S;
                    if (der)
                        for (int j = 0; j < 3; ++j) {
                            t.Aj[j][u][v] += q[j] * M[u][v] * S;
                            if (ic == 1) t.Bj[j][u][v] += q[j] * M[u][v] * C;
                        }
                }
        }
        // For ic = 2 the listed operators are half of the group: the cosine terms of a centred
        // pair double and the sine terms cancel, so L stays zero. Aj is not scaled here; the
        // derivative pass applies ic to it.
        for (auto& row : t.K)
            for (float& x : row) x *= static_cast<float>(ic);
        if (ic == 1) t.L = t.Ls;
        const float tiso = std::exp(-at.Biso * s2);
        // The factor without occupancy is kept because the occupancy derivative cannot be had by
        // dividing p by Occ when Occ is 0.
        t.p_noocc = static_cast<float>(static_cast<double>(tiso) * cst * static_cast<double>(at.Form_Factor));
        t.p = static_cast<float>(static_cast<double>(tiso) * cst * at.Occ * static_cast<double>(at.Form_Factor));
        for (int u = 0; u < 3; ++u) {
            float xs = 0.0f, ys = 0.0f;
            for (int v = 0; v < 3; ++v) {
                // Real and imaginary parts of (w R - i sp I)(C + i S), summed over the operators
                // with their matrices. The imaginary part counts only for ic = 1.
                xs += w * t.K[u][v] * at.R[v] + sp * t.L[u][v] * at.I[v];
                ys += w * t.L[u][v] * at.R[v] - sp * t.K[u][v] * at.I[v];
            }
            t.Xs[u] = xs;
            t.Ys[u] = ic == 1 ? ys : 0.0f;
            Re[u] += t.p * t.Xs[u];
            Im[u] += t.p * t.Ys[u];
        }
    }

    const Perpendicular_Sums ps = Perpendicular_Terms(G, Re, Im, H, a, ic);
    const float q2 = 4.0f * s2;
    const float N2 = static_cast<float>(phase.Scale_Square);
    // Squared length of the total minus its squared projection on the scattering vector, whose
    // squared length is q2 = 4 s2. With N2 = 1, m2 = 5, pre = 2, pim = 0 and s2 = 0.25 the value
    // is 5 - 4 / 1 = 1. It needs s2 above 0.
    out.Value = N2 * (ps.m2 - (ps.pre * ps.pre + ps.pim * ps.pim) / q2);
    // This is the total vector before the projection; a caller that needs the perpendicular part
    // has to form it.
    for (int u = 0; u < 3; ++u) out.Mhv[u] = phase.Scale_Factor * std::complex<float>(Re[u], Im[u]);
    if (!der) return;

    odx::Vec3 dRe{}, dIm{};
    Perpendicular_Gradient(G, Re, Im, ps, H, a, q2, ic, dRe, dIm);

    for (std::size_t i = 0; i < phase.Atoms.size(); ++i) {
        const Atom_Terms& t = terms[i];
        if (!t.used) continue;
        const Magnetic_Atom& at = phase.Atoms[i];
        // Contracts the intensity gradient with the change of the total vector for one parameter
        // slot, counted from 1. A number of 0 or less, or one beyond the span, is skipped. Slots
        // that share a number add up in one entry, each with its own multiplier.
        const auto add = [&](int slot, const odx::Vec3& dX, const odx::Vec3& dY) {
            const int n = at.Number[slot - 1];
            if (n <= 0 || n > static_cast<int>(deriv.size())) return;
            float s = 0.0f;
            for (int u = 0; u < 3; ++u) s += dRe[u] * dX[u] + dIm[u] * (ic == 1 ? dY[u] : 0.0f);
            deriv[n - 1] += at.Multiplier[slot - 1] * N2 * s;
        };
        const float p = t.p;
        // Moment-like derivative: dX = p (w K dR + s' L dI), dY = p (w L dR - s' K dI).
        const auto moment = [&](const odx::Vec3& dR, const odx::Vec3& dI, odx::Vec3& dX, odx::Vec3& dY) {
            for (int u = 0; u < 3; ++u) {
                float x = 0.0f, y = 0.0f;
                for (int v = 0; v < 3; ++v) {
                    x += w * t.K[u][v] * dR[v] + sp * t.L[u][v] * dI[v];
                    y += w * t.L[u][v] * dR[v] - sp * t.K[u][v] * dI[v];
                }
                dX[u] = p * x;
                dY[u] = p * y;
            }
        };
        odx::Vec3 dX{}, dY{};
        std::array<odx::Vec3, 3> cX{}, cY{};   // by the coordinates the kernel sees
        for (int j = 0; j < 3; ++j)
            for (int u = 0; u < 3; ++u) {
                float x = 0.0f, y = 0.0f;
                for (int v = 0; v < 3; ++v) {
                    // A shift along j turns cosines into -2 pi q_j times sines and sines into 2 pi
                    // q_j times cosines, hence the sign of the Aj term. The common factor 2 pi p
                    // follows below.
                    x += -w * static_cast<float>(ic) * t.Aj[j][u][v] * at.R[v] + sp * t.Bj[j][u][v] * at.I[v];
                    y += w * t.Bj[j][u][v] * at.R[v] + sp * t.Aj[j][u][v] * at.I[v];
                }
                cX[j][u] = Two_Pi * p * x;
                cY[j][u] = Two_Pi * p * y;
            }
        for (int c = 0; c < 3; ++c) {
            // Chain rule through x' = T x + t: d/dx_c = sum_j T(j, c) d/dx'_j.
            for (int u = 0; u < 3; ++u) {
                if (phase.Transformed_Positions) {
                    dX[u] = dY[u] = 0.0f;
                    for (int j = 0; j < 3; ++j) {
                        dX[u] += phase.Position_Transform[j][c] * cX[j][u];
                        dY[u] += phase.Position_Transform[j][c] * cY[j][u];
                    }
                } else {
                    dX[u] = cX[c][u];
                    dY[u] = cY[c][u];
                }
            }
            add(c + 1, dX, dY);
        }
        for (int u = 0; u < 3; ++u) {
            // The isotropic factor exp(-Biso s2) yields the atom's own contribution times -s2.
            dX[u] = -s2 * p * t.Xs[u];
            dY[u] = -s2 * p * t.Ys[u];
        }
        add(4, dX, dY);
        for (int u = 0; u < 3; ++u) {
            dX[u] = t.p_noocc * t.Xs[u];
            dY[u] = t.p_noocc * t.Ys[u];
        }
        add(5, dX, dY);
        const odx::Vec3 zero{};
        for (const Moment_Slot& ms : at.Moment_Slots) {
            moment(ms.dR, ms.dI, dX, dY);
            add(ms.Slot, dX, dY);
        }
        for (int v = 0; v < 3 && at.Moment_Slots.empty(); ++v) {
            odx::Vec3 dR{}, dI{};
            // Spherical moments use the stored derivatives by modulus and angles; otherwise the
            // parameter is the component itself and its derivative is a unit vector. Slots 6 to 8
            // change only R, slots 9 to 11 only I.
            if (phase.Spherical) {
                dR = at.dR[v];
                dI = at.dI[v];
            } else {
                dR[v] = 1.0f;
                dI[v] = 1.0f;
            }
            moment(dR, zero, dX, dY);
            add(6 + v, dX, dY);
            moment(zero, dI, dX, dY);
            add(9 + v, dX, dY);
        }
        // MagPh: d C / d MagPh = -2 pi sigma S, d S / d MagPh = 2 pi sigma C.
        for (int u = 0; u < 3; ++u) {
            float x = 0.0f, y = 0.0f;
            for (int v = 0; v < 3; ++v) {
                // Uses Ls because L is left at zero for ic = 2, although the cosine sum still
                // changes with the phase in that case.
                x += -w * static_cast<float>(ic) * t.Ls[u][v] * at.R[v];
                if (ic == 1) x += sp * t.K[u][v] * at.I[v];
                y += w * t.K[u][v] * at.R[v] + sp * t.L[u][v] * at.I[v];
            }
            dX[u] = Two_Pi * sigma * p * x;
            dY[u] = Two_Pi * sigma * p * y;
        }
        add(12, dX, dY);
    }
}

}  // namespace korvane

#include <algorithm>
#include <bit>

#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/record_names.h"
#include "structure_factors/species_table.h"

namespace korvane {

// Fills the moment caches of a phase once and returns at once while its flag is set. After a
// change of moment parameters or cell, the flag must be cleared, or the kernel goes on with the
// old vectors. Here first is the number of atoms stored before those of the phase.
void Prepare_Magnetic_Moments(const Phase_Record& ph, int phase, int nat, int first, const odx::Vec3& lengths) {
    if (Magnetic_Setup_Done[phase - 1] != 0) return;
    for (int j = 1; j <= nat; ++j) {
        Atom_Record& ar = Atom_Records[first + j - 1];
        auto& v = ar.Atom_Parameter_Table;
        // A refined phase is reduced to its fraction of a turn, keeping its sign: 1.25 becomes
        // 0.25 and -1.25 becomes -0.25. Whole turns do not alter the angle.
        if (Atom_Numbers[first + j - 1][11] != 0) v[11] -= std::trunc(v[11]);
        Moment_Cache_Entry& m = Moment_Cache[first + j - 1];
        if (ph.Jbt > 0) {
            m.R = {v[5], v[6], v[7]};
            m.I = {v[8], v[9], v[10]};
        } else {
            Spherical_Moment(ph.Cell.Orth_Cr_cel, lengths, v[5], v[6], v[7], m.R, m.dR);
            Spherical_Moment(ph.Cell.Orth_Cr_cel, lengths, v[8], v[9], v[10], m.I, m.dI);
        }
        // The helix reads the same table entries as two amplitudes and three angles and has its
        // own cache, so the entries filled above stay as they are.
        if (ph.Hel == 2) {
            Helix_Cache_Entry& hc = Helix_Cache[first + j - 1];
            Helix_Frame(ph.Cell.Orth_Cr_cel, lengths, v[5], v[6], v[7], v[8], v[9], hc.R, hc.I, hc.Slots);
        }
    }
    Magnetic_Setup_Done[phase - 1] = 1;
}

namespace {

// Translates the records into the kernel's input, applies the domain, runs the kernel and
// distributes its results. Pattern, phase and reflection count from 1. A negative ivk asks for the
// index stored in the reflection list, or 0 when there is no list.
void run_magnetic(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen, const odx::Vec3& H,
                  float s2, float& value, bool mirror, int ivk, const Magnetic_Domain& domain, bool helical,
                  bool derivatives, std::array<float, 6>* interaction = nullptr) {
    const Phase_Record& ph = Phase_Records[phase - 1];
    const Pattern_Record& pr = Pattern_Records[pattern - 1];
    const auto& cell = ph.Pattern[pattern - 1].Phase_Pattern_Cell;
    const bool der = derivatives && Run_Flags.Refined_Parameter_Count != 0 && std::abs(Run_Flags.Cry) < 2 &&
                     !Fixed_Structure[phase - 1] && nat > 0;
    const odx::Vec3 lengths{cell[0], cell[1], cell[2]};
    // Must come before the atom loop, which reads the caches. It is cheap on later calls because
    // the phase's flag is then set.
    Prepare_Magnetic_Moments(ph, phase, nat, first, lengths);
    // Kept between calls to reuse its storage, so values of an earlier phase or reflection remain
    // until they are overwritten; any field that the kernel reads has to be set again here.
    thread_local Magnetic_Phase mp;
    const int ajbt = std::abs(ph.Jbt);
    // Helices are summed over the NSYM operators even when the centre reverses time.
    const int nops = (ajbt == 10 || ajbt == 15) && !helical ? std::min(2 * nsym, N_EQ) : std::min(nsym, N_EQ);
    mp.Operators.resize(nops);
    for (int g = 1; g <= nops; ++g) mp.Operators[g - 1] = Phase_Operator_Matrix(phase, g);
    mp.Nsym = nsym;
    mp.Centric = cen;
    mp.Jbt = ph.Jbt;
    mp.Hel = ph.Hel;
    mp.Helical = helical;
    // The sign of the centre sits after the NSYM operator signs: bounded so that a count
    // beyond the list reads nothing past it.
    mp.Centre_Time_Reversal = (ajbt == 10 || ajbt == 15) && nsym >= 0 && nsym < Max_Time_Reversal_Symbols
                                  ? ph.Time_Reversal_Symbols[nsym] : 1;
    const int sets = std::clamp(ph.MagMat, 0, NMAGM);  // MagMat past NMAGM would read past the magnetic matrices
    mp.Matrices.assign(sets, {});
    mp.Shifts.assign(sets, {});
    // A domain matrix acts in one of two ways: mode 'T' transforms the reflection, any other mode
    // turns the moments. Transforming the positions is a separate choice, made when the domain
    // also has a shift.
    const bool take_q = domain.T != nullptr && domain.Mode == 'T';
    const bool turn_moments = domain.T != nullptr && !take_q;
    const bool shift = domain.T != nullptr && domain.Shift != nullptr;
    for (int s = 0; s < sets; ++s) {
        mp.Matrices[s].resize(nops);
        mp.Shifts[s].resize(nops);
        for (int g = 0; g < nops; ++g) {
            mp.Matrices[s][g] = Magnetic_Matrix(Magnetic_Matrix_Code(phase, s + 1, g + 1));
            if (turn_moments) {
                // The domain turns the moment before the operator does: M T.
                const Mat3f M = mp.Matrices[s][g];
                for (int i = 0; i < 3; ++i)
                    for (int l = 0; l < 3; ++l) {
                        float x = 0.0f;
                        for (int r = 0; r < 3; ++r) x += M[i][r] * static_cast<float>((*domain.T)[r][l]);
                        mp.Matrices[s][g][i][l] = x;
                    }
            }
            mp.Shifts[s][g] = ph.Magnetic_Matrix_Phase[s][g];
        }
    }
    // The kernel then sees transformed coordinates, while the refined parameters are the original
    // ones; it needs the matrix to carry the position derivatives back.
    mp.Transformed_Positions = shift;
    if (shift)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) mp.Position_Transform[r][c] = static_cast<float>((*domain.T)[r][c]);
    mp.Nvk = ph.Nvk;
    mp.Negative_Nvk = ph.Minus_K_Flag == "Y";
    // The flags hold 384 vectors: a larger count would read past them.
    mp.K_Equivalent.assign(K_Equivalent_Flags[phase - 1].begin(),
                           K_Equivalent_Flags[phase - 1].begin() + std::min(ph.Nvk, 384) + 1);  // more vectors than the flag table holds would read past K_Equivalent_Flags
    mp.Lengths = lengths;
    mp.Angles = {cell[3], cell[4], cell[5]};
    mp.Scale_Factor = ph.Symmetry_Factor;
    mp.Scale_Square = ph.Symmetry_Factor_Squared;
    mp.Derivatives = der;
    mp.Spherical = ph.Jbt < 0 && !helical;
    mp.Atoms.resize(nat);
    const Species_Table& table = Chemical_Species_Tables[pattern - 1];
    for (int j = 1; j <= nat; ++j) {
        const int k = first + j;
        const Atom_Record& ar = Atom_Records[k - 1];
        const auto& v = ar.Atom_Parameter_Table;
        Magnetic_Atom& a = mp.Atoms[j - 1];
        a.x = {v[0], v[1], v[2]};
        if (shift) a.x = Domain_Position(domain, a.x);
        a.Biso = v[3];
        a.Occ = v[4];
        a.MagPh = v[11];
        for (int q = 0; q < 6; ++q) a.beta[q] = v[12 + q];
        if (helical) {
            const Helix_Cache_Entry& hc = Helix_Cache[k - 1];
            a.R = hc.R;
            a.I = hc.I;
            a.Moment_Slots = hc.Slots;
        } else {
            const Moment_Cache_Entry& m = Moment_Cache[k - 1];
            a.R = m.R;
            a.I = m.I;
            a.dR = m.dR;
            a.dI = m.dI;
            // An entry left by an earlier helical call would make the kernel skip the derivatives
            // by moment components.
            a.Moment_Slots.clear();
        }
        a.Mag = ar.Mag[0];
        a.Vek = ar.Vek[0];
        a.N_t = ar.N_t;
        const int sp = Atom_Species_Index[pattern - 1][k - 1][1];
        // Without a magnetic species (0) the species table would be read before its start.
        a.Form_Factor = 1.0f;
        // Without a magnetic species the form factor stays 1. With Nsc = -2, species 1 and 2 take
        // their value from the tabulated curve and species 3 from the analytic one; a non-negative
        // Nsc leaves all of them to the latter.
        if (sp >= 1) {
            const Chemical_Species& s = table.Species[sp - 1];
            if (pr.Nsc < 0 && sp <= -pr.Nsc) Form_Factor_Table_Value(s, 2000.0f * std::sqrt(s2), a.Form_Factor);
            else a.Form_Factor = Magnetic_J0(s, s2);
        }
        a.Number = Atom_Numbers[k - 1];
        a.Multiplier = ar.Atom_Code_Table;
    }
    // A caller without a reflection list would read and write unallocated arrays.
    if (ivk < 0) ivk = IHKL.allocated ? IHKL(reflection - 1, pattern - 1) : 0;
    Magnetic_SF_Result res;
    // Covers the whole of DERIV, so the parameter numbers index it directly and the contributions
    // add to what it already holds.
    std::span<float> d(DERIV.data.data(), DERIV.data.size());
    odx::Vec3 Q = H;
    // Multiplies H as a row vector by T, because H (T x) = (H T) x: the atoms can stay in place
    // while the reflection is transformed. The value of s2 is passed on unchanged.
    if (take_q)
        for (int j = 0; j < 3; ++j)
            Q[j] = H[0] * static_cast<float>((*domain.T)[0][j]) + H[1] * static_cast<float>((*domain.T)[1][j]) +
                   H[2] * static_cast<float>((*domain.T)[2][j]);
    Magnetic_SF_Kernel(mp, Q, s2, ivk, mirror, res, d);
    // Real and imaginary parts, two floats, are packed into the eight bytes of one double. The
    // number has no meaning as a double, so readers must cast the bits back.
    if (Mhv.allocated)
        for (int u = 0; u < 3; ++u) Mhv(u, reflection - 1) = std::bit_cast<double>(res.Mhv[u]);
    value = res.Value;
    // Takes the same Q as the kernel, so that the projection fits the vector even when the domain
    // has transformed the reflection.
    if (interaction) *interaction = Magnetic_Interaction_Vector(res.Mhv, ph.Cell, Q, s2);
}

}  // namespace

// Removes from nf its part along Q and returns real and imaginary parts in turn for the three
// axes. For a cubic cell of edge 2, Q = (0, 0, 1) and s2 = 1/16, the vector (1, 0, 3) gives V =
// (0.5, 0, 1.5), P = 3 and e = (0, 0, 0.5), which leaves (1, 0, 0).
std::array<float, 6> Magnetic_Interaction_Vector(const std::array<std::complex<float>, 3>& nf,
                                                 const odx::Cell_Type& cell, const odx::Vec3& Q, float s2) {
    std::array<float, 6> out{};
    const float two_s = 2.0f * std::sqrt(s2);
    // The forward beam (s = 0) has no direction, and a zero axis no components: a zero
    // vector rather than one of non-numbers.
    if (!(two_s > 0.0f)) return out;
    std::array<std::complex<float>, 3> V{};
    std::complex<float> P{};
    for (int u = 0; u < 3; ++u) {
        const float a = cell.lengths[u];
        V[u] = a != 0.0f ? nf[u] / a : std::complex<float>{};
        P += V[u] * Q[u] / two_s;
    }
    for (int u = 0; u < 3; ++u) {
        float e = 0.0f;
        // The reciprocal metric turns the indices into components on the direct axes, the basis of
        // V; without it the two could not be subtracted in an oblique cell.
        for (int v = 0; v < 3; ++v) e += cell.GR[u][v] * Q[v];
        e /= two_s;
        const std::complex<float> m = cell.lengths[u] * (V[u] - P * e);
        out[2 * u] = m.real();
        out[2 * u + 1] = m.imag();
    }
    return out;
}

// Asks for derivatives on each call; the common routine still drops them when nothing is refined
// or the structure is fixed.
void Magnetic_SF_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                       const odx::Vec3& H, float s2, float& value, bool mirror, int ivk,
                       const Magnetic_Domain& domain) {
    run_magnetic(pattern, reflection, phase, nsym, nat, first, cen, H, s2, value, mirror, ivk, domain, false, true);
}

// Takes moments from the helix cache, which is filled only for phases with Hel = 2. The caller may
// switch derivatives off, and interaction may be null when the perpendicular vector is not wanted.
void Magnetic_SF_Hel_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                           const odx::Vec3& H, float s2, float& value, bool mirror, int ivk,
                           const Magnetic_Domain& domain, bool derivatives, std::array<float, 6>* interaction) {
    run_magnetic(pattern, reflection, phase, nsym, nat, first, cen, H, s2, value, mirror, ivk, domain, true,
                 derivatives, interaction);
}

}  // namespace korvane
