/*
 * Rewrites atom positions as distance, bond angle and torsion relative to reference atoms. The
 * checks and the search for references come first, since that search may reorder the input; only
 * then is the working copy taken. Old positions are read from the input while the copy is filled:
 * atoms 1 to 3 with their fixed reference patterns, then the crystal orientation and centre, then
 * the atoms from the fourth on. An error on the way returns before the copy is delivered.
 */
#include "molecules/cartesian_to_zmatrix.h"
#include "geometry/distances_angles.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "molecules/connectivity.h"
#include "molecules/molecule_geometry.h"
#include "molecules/molecule_orientation.h"
#include "molecules/molecule_support.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

Vec3 difference(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Angle between a and b in degrees; 0 when either has no length (coincident atoms).
float bond_angle(const Vec3& a, const Vec3& b) {
    const float la = vector_length(a);
    const float lb = vector_length(b);
    // Written as negated tests so that a NaN length also gives 0 instead of reaching the division.
    if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
    return Acos_Deg_sp(dot_product(a, b) / la / lb);
}

// Polar angles stay polar; Euler angles (kind "E") are turned into the Euler angles
// of the same matrix, so that the kind letter and the angles keep agreeing.
void store_orientation(Molecule_Type& m, float phi, float theta, float chi) {
    if (m.TypeAngles == "E") {
        // Keeps both angles above -180 and up to 180, given polar angles in that range: phi = -100
        // gives alpha = -190, stored as 170, and chi = 100 gives gamma = 190, stored as -170.
        float alpha = phi - 90.0f;
        float gamma = chi + 90.0f;
        if (alpha <= -180.0f) alpha += 360.0f;
        if (gamma > 180.0f) gamma -= 360.0f;
        m.Orientation = {alpha, theta, gamma};
    } else {
        m.Orientation = {phi, theta, chi};
    }
}

}  // namespace

void Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type* output, const Cell_Type* cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
    Molecule_Type* out = detail::empty_output_molecule(molecule, output);
    if (molecule.Coordinates_Type != "C") {
        detail::set_molecule_error("Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates");
        return;
    }
    if (molecule.N_Atoms <= 0) {
        detail::set_molecule_error("Error in Cartesian_to_Zmatrix: Not atoms are defined");
        return;
    }
    const int n = molecule.N_Atoms;
    if (n < 3) {
        detail::set_molecule_error("Error in Cartesian_to_Zmatrix: You need at least three atoms");
        return;
    }
    if (!molecule.Connectivity_Defined) {
        Connectivity(molecule, dmin, dmax);
        if (Molecule_Error_Flag) {
            detail::set_molecule_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
            return;
        }
        molecule.Connectivity_Defined = true;
    }

    // p refers to the input's own coordinates, so the differences below still use Cartesian values
    // after entries of work have been overwritten.
    const std::vector<Vec3>& p = molecule.Atom_Coor;
    Molecule_Type work = molecule;

    work.Atom_Coor[0] = {0.0f, 0.0f, 0.0f};
    work.Atom_Conn[0] = {0, 0, 0};
    work.Atom_Coor[1] = {vector_length(difference(p[1], p[0])), 0.0f, 0.0f};
    work.Atom_Conn[1] = {1, 0, 0};
    // The first reference of atom 3 decides where its angle is measured: at atom 1 towards atom 2,
    // or at atom 2 towards atom 1.
    if (molecule.Atom_Conn[2][0] == 1) {
        const Vec3 a = difference(p[2], p[0]);
        work.Atom_Coor[2] = {vector_length(a), bond_angle(a, difference(p[1], p[0])), 0.0f};
        work.Atom_Conn[2] = {1, 2, 0};
    } else {
        const Vec3 a = difference(p[2], p[1]);
        work.Atom_Coor[2] = {vector_length(a), bond_angle(a, difference(p[0], p[1])), 0.0f};
        work.Atom_Conn[2] = {2, 1, 0};
    }

    if (molecule.In_Crystal) {
        Mat3 r = molecule.Orientation_Matrix;
        if (!molecule.Matrix_Defined)
            Orientation_Matrix_From_Angles(molecule.TypeAngles, molecule.Orientation[0], molecule.Orientation[1],
                                           molecule.Orientation[2], r);
        const Mat3 f = molecule_geometry::frame_from_two_points(difference(p[1], p[0]), difference(p[2], p[0]));
        // f turns coordinates in the frame of atoms 1, 2 and 3 into the old Cartesian axes and r
        // turns those into the crystal's orthonormal axes, so the product must be taken in this
        // order.
        const Mat3 rf = matrix_product(r, f);
        work.Orientation_Matrix = rf;
        // A stored matrix that is not a rotation gives no angles: the old ones stay.
        float phi = 0.0f, theta = 0.0f, chi = 0.0f;
        if (molecule_geometry::Orientation_Angles_Deg(rf, phi, theta, chi)) store_orientation(work, phi, theta, chi);

        const Vec3& p1 = p[0];
        if (cell == nullptr) {
            // The limit is on the squared length: an offset of 0.003 gives 0.000009 and passes,
            // while 0.004 gives 0.000016 and needs a cell.
            if (p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2] > 1.0e-5f) {
                detail::set_molecule_error(
                    "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
                return;
            }
        } else {
            // The new frame starts at atom 1: its orthonormal offset from the old
            // centre is R p1, so that every atom keeps its place in the crystal.
            Vec3 s{};
            for (int j = 0; j < 3; ++j) s[j] = r[j][0] * p1[0] + r[j][1] * p1[1] + r[j][2] * p1[2];
            const Mat3& o = cell->Orth_Cr_cel;
            for (int j = 0; j < 3; ++j) work.Centre[j] = molecule.Centre[j] + (o[j][0] * s[0] + o[j][1] * s[1] + o[j][2] * s[2]);
        }
    }

    for (int i = 3; i < n; ++i) {
        const Vec3i& conn = molecule.Atom_Conn[i];
        bool valid = true;
        // References are 1-based and must be in range before 1 is subtracted below to index p; a
        // connectivity already marked as defined arrives here without a new search.
        for (int v : conn) valid = valid && v >= 1 && v <= n;
        if (!valid) {
            detail::set_molecule_error(ftext::cat({"Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: ",
                                                   molecule.Atom_Label[i]}));
            return;
        }
        const Vec3& pi = p[i];
        const Vec3& pn1 = p[conn[0] - 1];
        const Vec3& pn2 = p[conn[1] - 1];
        const Vec3& pn3 = p[conn[2] - 1];
        const Vec3 a = difference(pi, pn1);
        float torsion = Torsion_Angle_Cartesian(pi, pn1, pn2, pn3);
        // -180 and 180 are the same torsion, so values within 0.001 of -180 are stored as 180:
        // -179.9995 becomes 180.
        if (std::fabs(torsion + 180.0f) <= 0.001f) torsion = 180.0f;
        work.Atom_Coor[i] = {vector_length(a), bond_angle(a, difference(pn2, pn1)), torsion};
    }

    work.Coordinates_Type = "Z";
    detail::deliver_working_copy(work, molecule, out,
                                 "Error in Cartesian_to_Zmatrix: The optional variable was not dimensioned!");
}

}  // namespace odx
