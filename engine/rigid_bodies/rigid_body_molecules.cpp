#include "rigid_bodies/rigid_body_molecules.h"

#include <cmath>
#include <numbers>

#include "cycles/cycle_state.h"
#include "geometry/distances_angles.h"
#include "geometry/rotation_matrices.h"
#include "geometry3d/coordinate_systems.h"
#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "molecules/cartesian_to_fractional.h"
#include "molecules/zmatrix_to_cartesian.h"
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
Vec3 unit(const Vec3& v) {
    const float n = norm(v);
    return n > 0.0f ? Vec3{v[0] / n, v[1] / n, v[2] / n} : v;
}

}  // namespace

void Reset_Rigid_Molecules() { RB_Molecules.fill(odx::Molecule_Type{}); }

void Write_Molecule(const odx::Molecule_Type& mol, std::optional<int> unit_opt) {
    const int u = unit_opt.value_or(6);
    rt::write(u, "(A)", "");
    rt::write(u, "(A)", "");
    rt::write(u, "(A,A)", " =>  MOLECULE of name :  ", odx::ftext::trimmed(mol.Molecule_Name));
    const char t = mol.Coordinates_Type.empty() ? ' ' : static_cast<char>(std::toupper(mol.Coordinates_Type[0]));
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
    for (int q = 1; q < phase; ++q) m0 += Molecule_Count[static_cast<std::size_t>(q - 1)];
    const int k = Molecule_Count[static_cast<std::size_t>(phase - 1)];
    const odx::Cell_Type& cell = Phase_Records[static_cast<std::size_t>(phase - 1)].Cell;
    for (int m = m0 + 1; m <= m0 + k && m <= Max_RB_Molecules && m <= Max_Molecule_Rows; ++m) {
        const Molecule_Row row = Molecule_List[static_cast<std::size_t>(m - 1)];
        const int a0 = row.First_Atom, n = row.Atom_Count;
        // A Z-matrix places atoms 2 and 3 from atoms 1 and 2: smaller groups keep their positions.
        if (a0 < 1 || n < 3) continue;
        odx::Molecule_Type& mol = RB_Molecules[static_cast<std::size_t>(m - 1)];
        if (mol.N_Atoms != n) odx::New_Molecule(mol, n);
        const auto& p0 = Atom_Records[static_cast<std::size_t>(a0 - 1)].Atom_Parameter_Table;
        mol.Molecule_Name = "RGB_" + Label_Prefix[static_cast<std::size_t>(a0 - 1)];
        mol.Connectivity_Defined = true;
        mol.Coordinates_Type = "Z";
        mol.TypeThermal = "ISO";
        mol.In_Crystal = true;
        mol.Centre = {p0[11], p0[12], p0[13]};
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
        mol.Atom_Conn[0] = {0, 0, 0};
        odx::Molecule_Type work = mol;
        const bool list = ICYCLE == 1;
        if (list) Write_Molecule(work, 7);
        odx::Zmatrix_to_Cartesian(work);
        if (list) Write_Molecule(work, 7);
        for (int j = 1; j <= n; ++j) {
            const int a = a0 + j - 1;
            const Vec3& v = work.Atom_Coor[static_cast<std::size_t>(j - 1)];
            Vec3 c{};
            for (int r = 0; r < 3; ++r)
                c[r] = mol.Orientation_Matrix[r][0] * v[0] + mol.Orientation_Matrix[r][1] * v[1] +
                       mol.Orientation_Matrix[r][2] * v[2];
            Cartesian_Offset[static_cast<std::size_t>(a - 1)] = c;
            Vec3& q = Internal_Coordinates[static_cast<std::size_t>(a - 1)];
            odx::Spherical_From_Cartesian(v, q[0], q[1], q[2]);
        }
        odx::Cartesian_to_Fractional(work, cell);
        for (int j = 1; j <= n; ++j) {
            auto& p = Atom_Records[static_cast<std::size_t>(a0 + j - 2)].Atom_Parameter_Table;
            for (int c = 0; c < 3; ++c) p[static_cast<std::size_t>(c)] = work.Atom_Coor[static_cast<std::size_t>(j - 1)][c];
        }
        if (list) Write_Molecule(work, 7);
    }
}

void Zmatrix_Atom_To_Cartesian(const Vec3& zint, Vec3& pos, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const float d = zint[0], a = zint[1], t = zint[2];
    const Vec3 e1 = unit(sub(p2, p1));
    const Vec3 nn = unit(odx::Vector_Product_R(sub(p2, p1), sub(p3, p2)));
    const Vec3 mm = odx::Vector_Product_R(nn, e1);
    const float ca = odx::Cos_Deg_sp(a), sa = std::sqrt(std::fabs(1.0f - ca * ca)), ct = odx::Cos_Deg_sp(t);
    const float s = t >= 0.0f ? 1.0f : -1.0f;
    const float w = s * d * std::sqrt(std::fabs(sa * sa - sa * sa * ct * ct));
    for (int k = 0; k < 3; ++k) pos[k] = p1[k] + d * ca * e1[k] + d * sa * ct * mm[k] + w * nn[k];
}

void Cartesian_Atom_To_Zmatrix(Vec3& zint, const Vec3& pos, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const Vec3 u = sub(pos, p1), v = sub(p2, p1);
    zint[0] = norm(u);
    const float den = norm(u) * norm(v);
    zint[1] = den > 0.0f ? odx::Acos_Deg_sp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / den) : 0.0f;
    float t = odx::Torsion_Angle_Cartesian(pos, p1, p2, p3);
    if (std::fabs(t + 180.0f) < 0.001f) t = 180.0f;
    zint[2] = t;
}

}  // namespace korvane
