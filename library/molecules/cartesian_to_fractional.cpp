/*
 * Converts molecules to fractional coordinates through one shared conversion helper, which is
 * given the expected kind letter, the messages and a lambda that changes the working copy. The
 * Cartesian form does the arithmetic: rotation into the crystal's orthonormal axes, change to cell
 * axes, then a shift by the centre. The Z-matrix and spherical forms first turn the same copy into
 * Cartesian coordinates in place and then call the Cartesian form, so its demand for a molecule
 * placed in a crystal holds for them too.
 */
#include "molecules/cartesian_to_fractional.h"

#include "molecules/conversion_frame.h"
#include "molecules/molecule_orientation.h"
#include "molecules/spherical_to_cartesian.h"
#include "molecules/zmatrix_to_cartesian.h"

namespace odx {

void Cartesian_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
    static constexpr std::string_view no_crystal =
        "Error in Cartesian_to_Fractional: the input molecule haven't crystal information";
    detail::run_molecule_conversion(
        molecule, output, "C", "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
        "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable", [&](Molecule_Type& copy) {
            // checked after the kind and the count, before any work
            if (!copy.In_Crystal) {
                detail::set_molecule_error(no_crystal);
                return false;
            }
            // The matrix is built from the stored angles only when none is marked as defined;
            // setting the flag lets a later conversion of the result reuse it.
            if (!copy.Matrix_Defined) {
                Orientation_Matrix_From_Angles(copy.TypeAngles, copy.Orientation[0], copy.Orientation[1],
                                               copy.Orientation[2], copy.Orientation_Matrix);
                copy.Matrix_Defined = true;
            }
            const Mat3& m = copy.Orientation_Matrix;
            const Mat3& o = cell.Orth_Cr_cel;
            for (auto& c : copy.Atom_Coor) {
                // r and f hold whole vectors because c is both source and target. With an identity
                // m, a first row of o equal to (0.1, 0, 0) and Centre[0] = 0.5, an atom at (2, 0,
                // 0) gets the first coordinate 0.2 + 0.5 = 0.7.
                Vec3 r, f;
                for (int k = 0; k < 3; ++k) r[k] = m[k][0] * c[0] + m[k][1] * c[1] + m[k][2] * c[2];
                for (int k = 0; k < 3; ++k) f[k] = o[k][0] * r[0] + o[k][1] * r[1] + o[k][2] * r[2];
                for (int k = 0; k < 3; ++k) c[k] = f[k] + copy.Centre[k];
            }
            copy.Coordinates_Type = "F";
            return true;
        });
}

void Zmatrix_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
    detail::run_molecule_conversion(
        molecule, output, "Z", "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
        "Error in Zmatrix_to_Fractional: No atoms found", [&](Molecule_Type& copy) {
            Zmatrix_to_Cartesian(copy);
            Cartesian_to_Fractional(copy, cell);
            return true;
        });
}

void Spherical_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
    detail::run_molecule_conversion(
        molecule, output, "S", "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
        "Error in Spherical_to_Fractional: No atoms are defined", [&](Molecule_Type& copy) {
            Spherical_to_Cartesian(copy);
            if (Molecule_Error_Flag) {
                // (I) marks a failure in the step to Cartesian coordinates, (II) one in the step
                // to fractional coordinates.
                detail::set_molecule_error("Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
                return false;
            }
            Cartesian_to_Fractional(copy, cell);
            if (Molecule_Error_Flag) {
                detail::set_molecule_error("Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
                return false;
            }
            return true;
        });
}

}  // namespace odx
