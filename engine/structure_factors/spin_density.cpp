/*
 * Adds up, for one reflection, what a run of atoms scatters magnetically over the symmetry
 * operators, and turns the complex sum A + iB into a modulus and a phase. An MPOL atom gets one
 * form factor before the operator loop, because it depends on s2 alone; a multipolar atom gets one
 * per operator, because it depends on the direction of the scattering vector. Both kinds then
 * share the same cosine and sine sums. Pattern, phase, species and atom numbers count from 1, so
 * one is subtracted wherever they index the global tables.
 */
#include "structure_factors/spin_density.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "reflections/reflection_records.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "structure_factors/orbital_form_factors.h"
#include "structure_factors/radial_functions.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// MPOL is not in this list, so the two form factor branches of Spin_Density_SF exclude each other.
bool multipolar(const std::string& typ) {
    return typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "OCTU" || typ == "DISP" || typ == "MULT";
}

}  // namespace

void Magnetic_Form_Factor_jl_Plain(int pattern, int species, int atom, float s2, float& fr, float& fi) {
    Magnetic_Form_Factor_jl(pattern, species, atom, s2, fr, fi);
}

// Builds the rotation matrix from axis and angle as (1-c) k k^T + c I + s [k]x. An axis (0,0,2)
// with 90 degrees gives k = (0,0,1) and the rows (0,-1,0), (1,0,0), (0,0,1), which turn x into y.
odx::Mat3 Multipole_Local_Frame(int atom) {
    odx::Mat3 m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(atom - 1)];
    if (ar.Spc < 1 || ar.Spc > Multipole_Count) return m;
    const Multipole_Record& r = Multipole_Records[static_cast<std::size_t>(ar.Spc - 1)];
    const double n = std::sqrt(r.Rotation_Axis[0] * r.Rotation_Axis[0] + r.Rotation_Axis[1] * r.Rotation_Axis[1] +
                               r.Rotation_Axis[2] * r.Rotation_Axis[2]);
    // A zero axis has to leave here, before the division by its length n.
    if (r.Frame_Flag || n <= 0.0 || r.Rotation_Angle == 0.0f) return m;
    const double k[3] = {r.Rotation_Axis[0] / n, r.Rotation_Axis[1] / n, r.Rotation_Axis[2] / n};
    const double a = r.Rotation_Angle * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double v = (1.0 - c) * k[i] * k[j] + (i == j ? c : 0.0);
            if (i != j) {
                const int e = 3 - i - j;   // the remaining axis
                // The sign is minus for (0,1), (1,2) and (2,0) and plus for the transposed pairs,
                // which makes the sine part antisymmetric.
                const double sgn = ((i + 1) % 3 == j) ? -1.0 : 1.0;
                v += sgn * s * k[e];
            }
            m[i][j] = static_cast<float>(v);
        }
    return m;
}

void Spin_Density_SF(int pattern, int phase, int nops, int nat, int first, int centric, const odx::Vec3& h, float s2,
                     std::array<float, 2>& fphase, std::array<float, 2>* ab) {
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const auto& ops = ph.Space_Group.SymOp;
    const int n = std::min<int>(nops, static_cast<int>(ops.size()));
    float A = 0.0f, B = 0.0f;
    for (int j = 1; j <= nat; ++j) {
        // Atoms first+1 to first+nat are taken: first = 4 and nat = 2 give atoms 5 and 6.
        const int k = first + j;
        const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(k - 1)];
        const auto& v = ar.Atom_Parameter_Table;
        const bool mul = multipolar(ar.Typ);
        const float DW = std::exp(-v[3] * s2);
        const auto& index = Atom_Species_Index[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(k - 1)];
        if (index[0] > 0) continue;
        // With gr and gi at zero, an atom that enters neither form factor branch adds nothing to
        // the sums.
        float fr = 1.0f, fi = 0.0f, gr = 0.0f, gi = 0.0f;
        if (ar.Typ == "MPOL") {
            // An atom without a magnetic form species (index >= 0) would make the form
            // factor read the species table at row 0 or beyond it (out of bounds): no
            // magnetic scattering from it.
            if (index[1] < 0) Magnetic_Form_Factor_jl_Plain(pattern, -index[1], k, s2, fr, fi);
            else fr = 0.0f;
            gr = 1.0f;
        }
        const odx::Mat3 L = ar.Spc >= 1 && ar.Spc <= Multipole_Count
                                ? Multipole_Records[static_cast<std::size_t>(ar.Spc - 1)].Local_Axes
                                : odx::Mat3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
        float C1 = 0.0f, C2 = 0.0f, S1 = 0.0f, S2 = 0.0f;
        for (int o = 0; o < n; ++o) {
            const auto& R = ops[static_cast<std::size_t>(o)].Rot;
            const auto& t = ops[static_cast<std::size_t>(o)].Tr;
            odx::Vec3 hr{};
            // h multiplies the rotation from the left, so the atom stays in place and the
            // reflection is turned: h(Rx + t) = (hR)x + ht. The anisotropic damping below can then
            // use the atom's own tensor with hr.
            for (int c = 0; c < 3; ++c) hr[c] = h[0] * R[0][c] + h[1] * R[1][c] + h[2] * R[2][c];
            const float phase_angle = static_cast<float>(
                6.283185307179586 * (static_cast<double>(v[0]) * hr[0] + static_cast<double>(v[1]) * hr[1] +
                                     static_cast<double>(v[2]) * hr[2] + static_cast<double>(h[0]) * t[0] +
                                     static_cast<double>(h[1]) * t[1] + static_cast<double>(h[2]) * t[2]));
            const float T = std::exp(-(v[12] * hr[0] * hr[0] + v[13] * hr[1] * hr[1] + v[14] * hr[2] * hr[2] +
                                       2.0f * v[15] * hr[0] * hr[1] + 2.0f * v[16] * hr[0] * hr[2] +
                                       2.0f * v[17] * hr[1] * hr[2]));
            if (index[0] < 0 && mul) {
                // The atom seen from the image of this operator: the direction of the
                // scattering vector h R (the operator undone on h, as the phase takes it)
                // in the Cartesian frame, then into the local axes. Turning L e by R
                // instead would rotate every image's orbital the opposite way round a
                // 3-, 4- or 6-fold axis.
                const odx::Vec3 e = odx::Scattering_Direction_Cartesian(hr, ph.Cell);
                odx::Vec3 d{};
                for (int r = 0; r < 3; ++r) d[r] = L[r][0] * e[0] + L[r][1] * e[1] + L[r][2] * e[2];
                gr = gi = 0.0f;
                Multipole_Form_Factor_Plain(pattern, k, s2, d, gr, gi);
            }
            const float c = std::cos(phase_angle), s = std::sin(phase_angle);
            C1 += T * gr * c;
            C2 += T * gi * c;
            // For any other value of centric the sine sums stay zero, since the sines of an atom
            // and its inverted image cancel.
            if (centric == 1) {
                S1 += T * gr * s;
                S2 += T * gi * s;
            }
        }
        // A and B are the real and imaginary parts of (P + iQ)(C1 - S2 + i(C2 + S1)).
        const float P = fr * DW * v[4], Q = fi * DW * v[4];
        A += P * C1 - P * S2 - Q * S1 - Q * C2;
        B += Q * C1 - Q * S2 + P * S1 + P * C2;
    }
    // A lattice count of zero is taken as one, so that it cannot wipe out the sum. Centric 2 with
    // four centring vectors gives a factor of 8.
    const float factor = static_cast<float>(centric * std::max(ph.Space_Group.NumLat, 1));
    A *= factor;
    B *= factor;
    fphase[0] = std::sqrt(A * A + B * B);
    if (centric == 1) {
        const float F2 = A * A + B * B;
        float x = F2 < 1.0e-5f ? 0.0f : std::clamp(B / std::sqrt(F2), -1.0f, 1.0f);  // a zero modulus would divide by zero; rounding past 1 would give a NaN phase
        float phi = F2 >= 1.0e-6f ? std::asin(x) : fphase[1];
        // The arcsine covers only -pi/2 to pi/2, so the sign of A picks the half plane and
        // negative angles move up by a full turn. A = B = -1 gives -0.785, then 3.927.
        if (A < 0.0f) phi = 3.1415927f - phi;
        if (phi < 0.0f) phi += 6.2831855f;
        fphase[1] = phi;
    } else {
        // The phase of a centric sum is 0 or pi, by the sign of A alone.
        fphase[1] = A < 0.0f ? 3.1415927f : 0.0f;
    }
    if (ab != nullptr) *ab = {A, B};
}

}  // namespace korvane
