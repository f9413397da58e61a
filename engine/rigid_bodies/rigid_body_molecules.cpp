/*
 * Converts Z-matrix molecules (distance, bond angle, torsion and partner atoms) to atom positions
 * and back. Build_Zmatrix_Molecules loads each molecule of a phase from Atom_Records, takes a
 * working copy through Cartesian to fractional coordinates, and writes positions, offsets and
 * spherical coordinates into the shared arrays. The reverse, Cartesian_to_Zmatrix, uses the
 * partners chosen by Connectivity and a new frame on the first three atoms. Both directions share
 * one convention: atom 1 at the origin, atom 2 on x, atom 3 in the xy plane. Partner numbers are
 * 1-based, and 0 means none.
 */
#include "rigid_bodies/rigid_body_molecules.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <numbers>

#include "cycles/cycle_state.h"
#include "geometry/distances_angles.h"
#include "geometry/rotation_matrices.h"
#include "geometry3d/coordinate_systems.h"
#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "text/fixed_text.h"

namespace korvane {

namespace {

using odx::Mat3;
using odx::Vec3;

constexpr double Rad_To_Deg = 180.0 / std::numbers::pi;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// A zero vector comes back unchanged instead of as NaN, so the difference of coincident points, or
// the cross product of parallel ones, passes through as zeros.
Vec3 unit(const Vec3& v) {
    const float n = norm(v);
    return n > 0.0f ? Vec3{v[0] / n, v[1] / n, v[2] / n} : v;
}

}  // namespace

void Reset_Rigid_Molecules() { RB_Molecules.fill(odx::Molecule_Type{}); }

// The blanking has to come first: Allocate_Molecule_Atoms keeps the count it finds when n < 1, and
// after New_Molecule that count is zero rather than one left by an earlier use.
void Init_Molecule(RB_Molecule_Type& mol, int n) {
    odx::New_Molecule(mol);  // blank texts, zero numbers, no arrays
    Allocate_Molecule_Atoms(mol, n);
}

void Allocate_Molecule_Atoms(RB_Molecule_Type& mol, int n) {
    // Going through size 0 drops the old atoms, so the second resize starts from fresh entries.
    // The count is saved beforehand so that n < 1 can put it back.
    const int kept = mol.N_Atoms;
    odx::Resize_Molecule_Atoms(mol, 0);
    if (n < 1) {
        mol.N_Atoms = kept;
        return;
    }
    odx::Resize_Molecule_Atoms(mol, n);
}

void Molecule_Zmatrix_To_Cartesian(odx::Molecule_Type& mol) {
    odx::Molecule_Type w = mol;  // converted on a copy, assigned back whole
    // N_Atoms may exceed the array length, since Allocate_Molecule_Atoms with n < 1 releases the
    // arrays but keeps the count. The smaller of the two bounds the loop.
    const int n = std::min<int>(w.N_Atoms, static_cast<int>(w.Atom_Coor.size()));
    // The internal coordinates are set aside because the loop writes Cartesian values over the
    // same entries. Partner positions are read from w, so a partner must have a lower number than
    // the atom it places: a later one would still hold a distance and angles.
    std::vector<Vec3> z(w.Atom_Coor.begin(), w.Atom_Coor.begin() + std::max(n, 0));
    for (int i = 1; i <= n; ++i) {
        Vec3& c = w.Atom_Coor[static_cast<std::size_t>(i - 1)];
        auto& conn = w.Atom_Conn[static_cast<std::size_t>(i - 1)];
        const Vec3 zi = z[static_cast<std::size_t>(i - 1)];
        if (i == 1) {
            c = {0.0f, 0.0f, 0.0f};
            conn = {0, 0, 0};
        } else if (i == 2) {
            c = {zi[0], 0.0f, 0.0f};
            conn = {1, 0, 0};
        } else if (i == 3) {
            const float d = zi[0], a = zi[1];
            if (conn[0] == 1) {
                conn = {1, 2, 0};
                c = {d * odx::Cos_Deg_sp(a), d * odx::Sin_Deg_sp(a), 0.0f};
            } else {
                conn = {2, 1, 0};
                // The bond angle at atom 2 is measured from the direction back to atom 1, which is
                // -x, hence 180 - a from +x. With atom 2 at x = 1.5, d = 1 and a = 120 the atom
                // lands at (1.5 + cos 60, sin 60, 0) = (2.0, 0.866, 0).
                c = {w.Atom_Coor[1][0] + d * odx::Cos_Deg_sp(180.0f - a), d * odx::Sin_Deg_sp(180.0f - a), 0.0f};
            }
        } else {
            const int n1 = conn[0], n2 = conn[1], n3 = conn[2];
            // A missing partner leaves the atom's three values as they were.
            if (n1 < 1 || n2 < 1 || n3 < 1 || n1 > n || n2 > n || n3 > n) continue;
            Zmatrix_Atom_To_Cartesian(zi, c, w.Atom_Coor[static_cast<std::size_t>(n1 - 1)],
                                      w.Atom_Coor[static_cast<std::size_t>(n2 - 1)],
                                      w.Atom_Coor[static_cast<std::size_t>(n3 - 1)]);
        }
    }
    w.Coordinates_Type = "C";
    mol = std::move(w);
}

void Molecule_Cartesian_To_Fractional(odx::Molecule_Type& mol, const odx::Cell_Type& cell) {
    odx::Molecule_Type w = mol;
    const auto& e = w.Orientation_Matrix;
    const auto& o = cell.Orth_Cr_cel;
    const int n = std::min<int>(w.N_Atoms, static_cast<int>(w.Atom_Coor.size()));
    for (int j = 0; j < n; ++j) {
        Vec3& v = w.Atom_Coor[static_cast<std::size_t>(j)];
        // The rotated vector is collected in c because v is still being read while the rows are
        // formed. The rotation acts on Cartesian axes and so comes before the cell matrix; Centre
        // is fractional and is added last.
        Vec3 c{};
        for (int r = 0; r < 3; ++r) c[r] = e[r][0] * v[0] + e[r][1] * v[1] + e[r][2] * v[2];
        for (int r = 0; r < 3; ++r) v[r] = o[r][0] * c[0] + o[r][1] * c[1] + o[r][2] * c[2] + w.Centre[r];
    }
    w.Coordinates_Type = "F";
    mol = std::move(w);
}

// Builds symmetric tables of distances and bonds, then picks the partners of each atom from
// lower-numbered atoms, so the molecule can be rebuilt in atom order. Distances are taken straight
// from Atom_Coor, which must therefore be Cartesian. Atom_Conn is overwritten, but
// Connectivity_Defined is left for the caller to set.
void Connectivity(odx::Molecule_Type& mol, float dmin, float dmax) {
    const int n = std::min<int>(mol.N_Atoms, static_cast<int>(mol.Atom_Coor.size()));
    if (n < 1) return;
    const auto at = [](int i) { return static_cast<std::size_t>(i - 1); };
    const auto hydrogen = [&](int i) { return odx::ftext::trimmed(odx::ftext::adjustl(mol.Atom_Label[at(i)])) == "H"; };
    std::vector<float> dist(static_cast<std::size_t>(n * n), 0.0f);
    std::vector<char> bond(static_cast<std::size_t>(n * n), 0);
    const auto idx = [n](int i, int j) { return static_cast<std::size_t>((i - 1) * n + (j - 1)); };
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k) {
            const float d = odx::Point_Distance(mol.Atom_Coor[at(j)], mol.Atom_Coor[at(k)]);
            const bool b = d >= dmin && d <= dmax && !(hydrogen(j) && hydrogen(k));
            dist[idx(j, k)] = dist[idx(k, j)] = d;
            bond[idx(j, k)] = bond[idx(k, j)] = b ? 1 : 0;
        }
    const auto bonded = [&](int i, int j) { return i != j && bond[idx(i, j)] != 0; };
    // The lowest-numbered atom below `below` bonded to `to`, other than the excluded ones.
    const auto lowest = [&](int to, int below, int not1, int not2) {
        for (int c = 1; c < below; ++c)
            if (c != not1 && c != not2 && bonded(to, c)) return c;
        return 0;
    };
    for (int i = 1; i <= n; ++i) {
        auto& conn = mol.Atom_Conn[at(i)];
        if (i == 1) {
            conn = {0, 0, 0};
            continue;
        }
        int n1 = 0;
        // N1 is the nearest bonded earlier atom; the strict comparison keeps the lower number when
        // two are equally far. An atom with no bond to an earlier one hangs on atom 1, so N1 is
        // set even for separate fragments.
        for (int c = 1; c < i; ++c)
            if (bonded(i, c) && (n1 == 0 || dist[idx(i, c)] < dist[idx(i, n1)])) n1 = c;
        if (n1 == 0) n1 = 1;
        int n2 = 0, n3 = 0;
        if (i >= 3) {
            // N2 is first sought among the atoms bonded to N1 and numbered below it, then among
            // the other atoms bonded to i itself. The last resort is 2 or 1, whichever differs
            // from N1; both exist as earlier atoms once i is at least 3.
            n2 = lowest(n1, n1, 0, 0);
            if (n2 == 0) n2 = lowest(i, i, n1, 0);
            if (n2 == 0) n2 = n1 == 1 ? 2 : 1;
        }
        if (i >= 4) {
            // N3 must differ from N1 and N2, or the torsion would have no plane. If only
            // successive atoms of a chain 1-2-3-4 are bonded, atom 4 gets N1 = 3, N2 = 2, N3 = 1.
            // The final loop takes the first unused earlier atom, and with i >= 4 there is one.
            n3 = lowest(n2, n2, n1, 0);
            if (n3 == 0) n3 = lowest(n1, n1, n2, 0);
            if (n3 == 0) n3 = lowest(i, i, n1, n2);
            if (n3 == 0)
                for (int c = 1; c < i && n3 == 0; ++c)
                    if (c != n1 && c != n2) n3 = c;
        }
        conn = {n1, n2, n3};
    }
}

void Cartesian_to_Zmatrix(odx::Molecule_Type& mol, const odx::Cell_Type& cell, float dmin, float dmax) {
    // Partners that are already defined are kept, and dmin and dmax then play no part.
    // RB_Molecule_Error is tested but not cleared, so when the connectivity has to be made, a flag
    // still set from an earlier call ends the conversion here.
    if (!mol.Connectivity_Defined) {
        Connectivity(mol, dmin, dmax);
        if (RB_Molecule_Error) {
            RB_Molecule_Error_Message = "Error in Cartesian_to_Zmatrix: the connectivity is wrong";
            return;
        }
        mol.Connectivity_Defined = true;
    }
    const int n = std::min<int>(mol.N_Atoms, static_cast<int>(mol.Atom_Coor.size()));
    // The frame is that of atoms 1 to 3: without a third atom it would be read past the
    // molecule's arrays. Nothing is converted then.
    if (n < 3) return;
    odx::Molecule_Type w = mol;
    // P holds the original Cartesian points throughout, while the entries of w are replaced one by
    // one with distances and angles.
    const std::vector<Vec3> P(mol.Atom_Coor.begin(), mol.Atom_Coor.begin() + n);
    w.Atom_Coor[0] = {0.0f, 0.0f, 0.0f};
    w.Atom_Conn[0] = {0, 0, 0};
    w.Atom_Coor[1] = {norm(sub(P[1], P[0])), 0.0f, 0.0f};
    w.Atom_Conn[1] = {1, 0, 0};
    // Two coincident atoms have no angle between them: 0 rather than 0/0 in the Z-matrix.
    const auto angle = [](const Vec3& u, const Vec3& v) {
        const float den = norm(u) * norm(v);
        return den > 0.0f ? odx::Acos_Deg_sp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / den) : 0.0f;
    };
    // The same split as in Molecule_Zmatrix_To_Cartesian: N1 = 1 puts the bond angle at atom 1,
    // any other value puts it at atom 2. The connectivity is rewritten to match, so the two
    // conversions agree.
    if (w.Atom_Conn[2][0] == 1) {
        w.Atom_Conn[2] = {1, 2, 0};
        w.Atom_Coor[2] = {norm(sub(P[2], P[0])), angle(sub(P[1], P[0]), sub(P[2], P[0])), 0.0f};
    } else {
        w.Atom_Conn[2] = {2, 1, 0};
        w.Atom_Coor[2] = {norm(sub(P[2], P[1])), angle(sub(P[0], P[1]), sub(P[2], P[1])), 0.0f};
    }
    // The frame of the first three atoms.
    const Vec3 x = unit(sub(P[1], P[0]));
    // This is the normal to the plane of atoms 1 to 3. They must not lie on one line, because the
    // product would then be zero and the frame no rotation. The next product needs no normalising,
    // as x and z are perpendicular unit vectors.
    const Vec3 z = unit(odx::Vector_Product_R(x, sub(P[2], P[0])));
    const Vec3 y = odx::Vector_Product_R(z, x);
    // The axes stand in the columns, so this matrix takes coordinates in the new frame to the old
    // one. The old orientation times this frame is therefore the orientation of the re-based
    // molecule.
    const Mat3 frame{{{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}}};
    Mat3 euler{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) euler[r][c] += mol.Orientation_Matrix[r][k] * frame[k][c];
    // Atom 1 off the frame's origin moves the centre by its position turned into the crystal.
    Vec3 shift{};
    for (int r = 0; r < 3; ++r) shift[r] = frame[r][0] * P[0][0] + frame[r][1] * P[0][1] + frame[r][2] * P[0][2];
    for (int r = 0; r < 3; ++r)
        w.Centre[r] += cell.Orth_Cr_cel[r][0] * shift[0] + cell.Orth_Cr_cel[r][1] * shift[1] + cell.Orth_Cr_cel[r][2] * shift[2];
    w.Orientation_Matrix = euler;
    w.Matrix_Defined = true;
    // The angles are taken again from the new matrix, so that Orientation (degrees, in the order
    // phi, theta, chi) and Orientation_Matrix describe the same rotation.
    odx::Get_PhiTheChi(euler, w.Orientation[0], w.Orientation[1], w.Orientation[2], 'D');
    for (int i = 4; i <= n; ++i) {
        const auto& conn = w.Atom_Conn[static_cast<std::size_t>(i - 1)];
        // The return comes before w is assigned back, so the coordinates of mol remain Cartesian;
        // connectivity made at the start of the call stays in it.
        if (conn[0] < 1 || conn[1] < 1 || conn[2] < 1 || conn[0] > n || conn[1] > n || conn[2] > n) {
            std::string label = mol.Atom_Label[static_cast<std::size_t>(i - 1)];
            label.resize(6, ' ');
            RB_Molecule_Error = true;
            RB_Molecule_Error_Message = "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " + label;
            return;
        }
        // Distances, angles and torsions do not depend on the frame, so the original points serve
        // for the atom and its partners. The partners in w already hold Z-matrix values and could
        // not be used.
        Cartesian_Atom_To_Zmatrix(w.Atom_Coor[static_cast<std::size_t>(i - 1)], P[static_cast<std::size_t>(i - 1)],
                                  P[static_cast<std::size_t>(conn[0] - 1)], P[static_cast<std::size_t>(conn[1] - 1)],
                                  P[static_cast<std::size_t>(conn[2] - 1)]);
    }
    w.Coordinates_Type = "Z";
    mol = std::move(w);
}

void Write_Molecule(const odx::Molecule_Type& mol, std::optional<int> unit_opt) {
    const int u = unit_opt.value_or(6);
    rt::write(u, "(A)", "");
    rt::write(u, "(A)", "");
    rt::write(u, "(A,A)", " =>  MOLECULE of name :  ", odx::ftext::trimmed(mol.Molecule_Name));
    const char t = mol.Coordinates_Type.empty() ? ' ' : static_cast<char>(std::toupper(mol.Coordinates_Type[0]));  // an empty type has no first letter to read
    const char* kind = t == 'C'   ? "CARTESIAN COORDINATES"
                       : t == 'F' ? "FRACTIONAL COORDINATES"
                       : t == 'S' ? "SPHERICAL COORDINATES"
                       : t == 'Z' ? "Z-MATRIX"
                                  : "UNKNOWN ";
    rt::write(u, "(A,A)", "            Type of Molecular description: ", kind);
    rt::write(u, "(A,I3)", "                          Number of atoms: ", mol.N_Atoms);
    rt::write(u, "(A,3F11.5)", "         Fractional coordinates of centre: ", mol.Centre[0], mol.Centre[1], mol.Centre[2]);
    const float k = std::numbers::pi_v<float> / 180.0f;
    rt::write(u, "(A,3F11.5,A,3F9.5,A)", "   Orientation POLAR angles (PHI,THE,CHI): ", mol.Orientation[0],
              mol.Orientation[1], mol.Orientation[2], " (radians:", mol.Orientation[0] * k, mol.Orientation[1] * k,
              mol.Orientation[2] * k, ")");
    // Padding by three blanks lets the three letters be read from a shorter text. Each letter
    // counts only in its own place: "TLS" lists three tensors, while "ISO" lists none, since its S
    // stands second and not third.
    const std::string th = mol.TypeThermal + "   ";
    if (th[0] == 'T') rt::write(u, "(A,6F11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", mol.T_Tensor);
    if (th[1] == 'L') rt::write(u, "(A,6F11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", mol.L_Tensor);
    if (th[2] == 'S') {
        rt::write(u, "(A,3F11.5)", "       S-tensor             (S11,S12,S13): ", mol.S_Tensor[0]);
        rt::write(u, "(A,3F11.5)", "     + Refinement codes     (S21,S22,S23): ", mol.S_Tensor[1]);
        rt::write(u, "(A,3F11.5)", "                            (S31,S32,S33): ", mol.S_Tensor[2]);
    }
    const char* head =
        t == 'C'   ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
        : t == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
        : t == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
        : t == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                   : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
    rt::write(u, "(28X,A)", head);
    const auto n = static_cast<std::size_t>(std::max(0, mol.N_Atoms));
    for (std::size_t j = 0; j < n && j < mol.Atom_Coor.size(); ++j) {
        std::string lab = mol.Atom_Label[j];
        lab.resize(6, ' ');
        std::string spc = mol.Atom_Species[j];
        spc.resize(4, ' ');
        rt::write(u, "(28X,A,2X,A,3F12.5,3I4,2F12.5)", lab, spc, mol.Atom_Coor[j][0], mol.Atom_Coor[j][1],
                  mol.Atom_Coor[j][2], mol.Atom_Conn[j][0], mol.Atom_Conn[j][1], mol.Atom_Conn[j][2], mol.Atom_Biso[j],
                  mol.Atom_Occ[j]);
    }
    // The centre is the plain mean of the positions, not weighted by mass. It is given for
    // Cartesian and fractional coordinates because a mean of distances and angles would not be a
    // point.
    if (t == 'C' || t == 'F') {
        Vec3 c{};
        for (std::size_t j = 0; j < n; ++j)
            for (int q = 0; q < 3; ++q) c[q] += mol.Atom_Coor[j][q];
        if (n > 0)
            for (int q = 0; q < 3; ++q) c[q] /= static_cast<float>(n);
        rt::write(u, "(A)", "");
        rt::write(u, "(A)", "");
        rt::write(u, "(A,A,A,3F10.5)", "  => Geometrical centre of molecule ( ", odx::ftext::trimmed(mol.Molecule_Name),
                  " ):", c[0], c[1], c[2]);
    }
    rt::write(u, "(A)", "");
    rt::write(u, "(A,A,A)", "  => Euler Matrix of molecule ( ", odx::ftext::trimmed(mol.Molecule_Name), " ):");
    for (int r = 0; r < 3; ++r)
        rt::write(u, "(28X,3F10.5)", mol.Orientation_Matrix[r][0], mol.Orientation_Matrix[r][1],
                  mol.Orientation_Matrix[r][2]);
}

void Build_Zmatrix_Molecules(int phase) {
    int m0 = 0;
    // Molecules are numbered through all phases, so those of earlier phases are skipped: with
    // counts 2 and 3, phase 2 starts at molecule 3.
    for (int q = 1; q < phase; ++q) m0 += Molecule_Count[static_cast<std::size_t>(q - 1)];
    const int k = Molecule_Count[static_cast<std::size_t>(phase - 1)];
    const odx::Cell_Type& cell = Phase_Records[static_cast<std::size_t>(phase - 1)].Cell;
    for (int m = m0 + 1; m <= m0 + k && m <= Max_RB_Molecules && m <= Max_Molecule_Rows; ++m) {
        const Molecule_Row row = Molecule_List[static_cast<std::size_t>(m - 1)];
        const int a0 = row.First_Atom, n = row.Atom_Count;
        // A row without a first atom would index the atom table before its start; one without
        // atoms would set the connectivity of an atom the molecule does not have.
        if (a0 < 1 || n < 1) continue;
        odx::Molecule_Type& mol = RB_Molecules[static_cast<std::size_t>(m - 1)];
        if (mol.Atom_Coor.size() != static_cast<std::size_t>(n)) Allocate_Molecule_Atoms(mol, n);
        const auto& p0 = Atom_Records[static_cast<std::size_t>(a0 - 1)].Atom_Parameter_Table;
        mol.Molecule_Name = "RGB_" + Label_Prefix[static_cast<std::size_t>(a0 - 1)];
        mol.Connectivity_Defined = true;
        mol.Coordinates_Type = "Z";
        mol.TypeThermal = "ISO";
        mol.In_Crystal = true;
        mol.Centre = {p0[11], p0[12], p0[13]};
        // The opening atom carries the group's placement: centre in entries 11 to 13, Theta in 6,
        // Phi in 7 and Chi in 14, in radians. The record wants degrees in the order phi, theta,
        // chi, while the matrix below is made from the radians.
        mol.Orientation = {static_cast<float>(p0[7] * Rad_To_Deg), static_cast<float>(p0[6] * Rad_To_Deg),
                           static_cast<float>(p0[14] * Rad_To_Deg)};
        mol.Orientation_Matrix = odx::Euler_Rotation_Matrix(p0[7], p0[6], p0[14]);
        mol.Matrix_Defined = true;
        for (int j = 1; j <= n; ++j) {
            const int a = a0 + j - 1;
            const Atom_Record& ar = Atom_Records[static_cast<std::size_t>(a - 1)];
            const auto& p = ar.Atom_Parameter_Table;
            const auto jj = static_cast<std::size_t>(j - 1);
            mol.Atom_Label[jj] = ar.Atom;
            mol.Atom_Species[jj] = ar.Typ;
            mol.Atom_Coor[jj] = {p[8], static_cast<float>(p[9] * Rad_To_Deg), static_cast<float>(p[10] * Rad_To_Deg)};
            mol.Atom_Biso[jj] = p[3];
            mol.Atom_Occ[jj] = p[4];
            mol.Atom_Conn[jj] = {static_cast<int>(std::lround(p[5])), static_cast<int>(std::lround(p[6])),
                                 static_cast<int>(std::lround(p[7]))};
        }
        // In the opening atom entries 6 and 7 are the angles Theta and Phi, not partner numbers,
        // so what the loop rounded into its connectivity is discarded.
        mol.Atom_Conn[0] = {0, 0, 0};
        // The conversions run on a copy, so the entry in RB_Molecules stays a Z-matrix. In cycle 1
        // the copy is listed at each of its three stages.
        odx::Molecule_Type work = mol;
        const bool list = CycleNo == 1;
        if (list) Write_Molecule(work, 7);
        Molecule_Zmatrix_To_Cartesian(work);
        if (list) Write_Molecule(work, 7);
        for (int j = 1; j <= n; ++j) {
            const int a = a0 + j - 1;
            const Vec3& v = work.Atom_Coor[static_cast<std::size_t>(j - 1)];
            Vec3 c{};
            for (int r = 0; r < 3; ++r)
                c[r] = mol.Orientation_Matrix[r][0] * v[0] + mol.Orientation_Matrix[r][1] * v[1] +
                       mol.Orientation_Matrix[r][2] * v[2];
            // The offset is turned by the group's orientation, whereas the spherical coordinates
            // below describe the unrotated point v. Both have to be taken before the fractional
            // conversion, which overwrites the Cartesian values in work.
            Cartesian_Offset[static_cast<std::size_t>(a - 1)] = c;
            Vec3& q = Internal_Coordinates[static_cast<std::size_t>(a - 1)];
            odx::Spherical_From_Cartesian(v, q[0], q[1], q[2]);
        }
        Molecule_Cartesian_To_Fractional(work, cell);
        for (int j = 1; j <= n; ++j) {
            auto& p = Atom_Records[static_cast<std::size_t>(a0 + j - 2)].Atom_Parameter_Table;
            for (int c = 0; c < 3; ++c) p[static_cast<std::size_t>(c)] = work.Atom_Coor[static_cast<std::size_t>(j - 1)][c];
        }
        if (list) Write_Molecule(work, 7);
    }
}

void Zmatrix_Atom_To_Cartesian(const Vec3& zint, Vec3& pos, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const float d = zint[0], a = zint[1], t = zint[2];
    // The local axes are e1 from p1 towards p2, nn normal to the plane of the three points, and mm
    // = nn x e1, which points to the side of p3. Torsion 0 therefore places the atom on the same
    // side as p3.
    const Vec3 e1 = unit(sub(p2, p1));
    const Vec3 nn = unit(odx::Vector_Product_R(sub(p2, p1), sub(p3, p2)));
    const Vec3 mm = odx::Vector_Product_R(nn, e1);
    const float ca = odx::Cos_Deg_sp(a), sa = std::sqrt(std::fabs(1.0f - ca * ca)), ct = odx::Cos_Deg_sp(t);
    // The size of sin t comes from a square root, so its sign is taken from t, which must lie
    // within -180 to 180. With d = 1, a = 90 and t = 90 the atom stands at p1 + nn; with t = -90,
    // at p1 - nn. The fabs keeps rounding from giving a negative root.
    const float s = t >= 0.0f ? 1.0f : -1.0f;
    const float w = s * d * std::sqrt(std::fabs(sa * sa - sa * sa * ct * ct));
    for (int k = 0; k < 3; ++k) pos[k] = p1[k] + d * ca * e1[k] + d * sa * ct * mm[k] + w * nn[k];
}

void Cartesian_Atom_To_Zmatrix(Vec3& zint, const Vec3& pos, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const Vec3 u = sub(pos, p1), v = sub(p2, p1);
    zint[0] = norm(u);
    const float den = norm(u) * norm(v);  // coincident atoms: angle 0, not 0/0
    zint[1] = den > 0.0f ? odx::Acos_Deg_sp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / den) : 0.0f;
    float t = odx::Torsion_Angle_Cartesian(pos, p1, p2, p3);
    // -180 and 180 are the same torsion, and rounding may give either for a flat trans
    // arrangement. Values such as -179.9995 are written as 180, so that one geometry has one
    // description.
    if (std::fabs(t + 180.0f) < 0.001f) t = 180.0f;
    zint[2] = t;
}

}  // namespace korvane
