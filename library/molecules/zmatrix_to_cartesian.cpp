/*
 * Rebuilds Cartesian positions from the distance, bond angle and torsion stored in the coordinates
 * of each atom. Zmatrix_to_Cartesian leaves the checks of kind and atom count to
 * run_molecule_conversion and passes it place_atoms as the actual work. Positions overwrite the
 * internal coordinates in index order, because a later atom is built on the finished positions of
 * those it refers to.
 */
#include "molecules/zmatrix_to_cartesian.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "molecules/conversion_frame.h"

namespace odx {

namespace {

float norm_sp(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Places the atoms of a Z-matrix; coordinates of earlier atoms are Cartesian when
// a later atom refers to them.
void place_atoms(Molecule_Type& m) {
    const int n = m.N_Atoms;
    auto& x = m.Atom_Coor;
    auto& conn = m.Atom_Conn;

    x[0] = {0.0f, 0.0f, 0.0f};
    conn[0] = {0, 0, 0};
    if (n < 2) return;

    x[1] = {x[1][0], 0.0f, 0.0f};
    conn[1] = {1, 0, 0};
    if (n < 3) return;

    const float d3 = x[2][0];
    const float a3 = x[2][1];
    if (conn[2][0] == 1) {
        // bonded to atom 1, angle 3-1-2
        x[2] = {d3 * Cos_Deg_sp(a3), d3 * Sin_Deg_sp(a3), 0.0f};
        conn[2] = {1, 2, 0};
    } else {
        // bonded to atom 2, angle 3-2-1
        const float supplement = 180.0f - a3;
        x[2] = {x[1][0] + d3 * Cos_Deg_sp(supplement), d3 * Sin_Deg_sp(supplement), 0.0f};
        conn[2] = {2, 1, 0};
    }

    for (int i = 3; i < n; ++i) {
        const int n1 = conn[i][0], n2 = conn[i][1], n3 = conn[i][2];
        // A missing reference leaves the atom as it is; so does one outside the
        // molecule, which names no atom.
        if (n1 <= 0 || n2 <= 0 || n3 <= 0 || n1 > n || n2 > n || n3 > n) continue;
        const float d = x[i][0];
        const float a = x[i][1];
        const float t = x[i][2];
        const float ca = Cos_Deg_sp(a);
        const float sa = std::sqrt(std::fabs(1.0f - ca * ca));
        const float ct = Cos_Deg_sp(t);

        const Vec3& p1 = x[n1 - 1];
        const Vec3& p2 = x[n2 - 1];
        const Vec3& p3 = x[n3 - 1];
        // Builds a right-angled frame at the bonded atom: uh points to the second reference, wh is
        // normal to the plane of the three references, and p lies in that plane on the side of the
        // third.
        Vec3 u{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        const Vec3 v{p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
        const Vec3 w = Vector_Product_R(u, v);
        const float lu = norm_sp(u);
        const Vec3 uh{u[0] / lu, u[1] / lu, u[2] / lu};
        const float lw = norm_sp(w);
        const Vec3 wh{w[0] / lw, w[1] / lw, w[2] / lw};
        const Vec3 p = Vector_Product_R(wh, uh);
        // This is the size of d * sin a * sin t, 1.125 for 1.5, 120 and 60. The root drops the
        // sign of the torsion, so the next line restores it. fabs keeps rounding at torsions 0 and
        // 180 from putting a tiny negative number under the root.
        float s = d * std::sqrt(std::fabs(1.0f - ca * ca - ct * ct * sa * sa));
        if (t < 0.0f) s = -s;
        Vec3 r;
        for (int k = 0; k < 3; ++k) r[k] = p1[k] + d * ca * uh[k] + d * ct * sa * p[k] + s * wh[k];
        x[i] = r;
    }
}

}  // namespace

void Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output) {
    detail::run_molecule_conversion(molecule, output, "Z",
                                    "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                                    "Error in Zmatrix_to_Cartesian: Not atoms are defined", [](Molecule_Type& copy) {
                                        place_atoms(copy);
                                        copy.Coordinates_Type = "C";
                                        return true;
                                    });
}

}  // namespace odx
