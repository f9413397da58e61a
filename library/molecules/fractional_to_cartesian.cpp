/*
 * Turns fractional coordinates into Cartesian ones on a working copy that is delivered only at the
 * end, so a refused input molecule stays unchanged. In_Crystal picks the route: subtract the
 * centre, orthogonalise and rotate back, or orthogonalise and let Fix_Orient_Cartesian settle the
 * frame.
 */
#include "molecules/fractional_to_cartesian.h"

#include "molecules/cartesian_orientation.h"
#include "molecules/molecule_orientation.h"
#include "molecules/molecule_support.h"

namespace odx {

void Fractional_to_Cartesian(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
    Molecule_Type* out = detail::empty_output_molecule(molecule, output);
    if (molecule.Coordinates_Type != "F") {
        detail::set_molecule_error(
            "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates");
        return;
    }
    if (molecule.N_Atoms <= 0) {
        detail::set_molecule_error("Error in Fractional_to_Cartesian: No atoms are defined");
        return;
    }
    Molecule_Type work = molecule;
    const Mat3& c = cell.Cr_Orth_cel;
    if (work.In_Crystal) {
        if (!work.Matrix_Defined) {
            Orientation_Matrix_From_Angles(work.TypeAngles, work.Orientation[0], work.Orientation[1],
                                           work.Orientation[2], work.Orientation_Matrix);
            // Marks the matrix as valid in the delivered molecule, so a later call uses it instead
            // of the angles.
            work.Matrix_Defined = true;
        }
        const Mat3& m = work.Orientation_Matrix;
        const Vec3& x = work.Centre;
        for (int i = 0; i < work.N_Atoms; ++i) {
            Vec3& f = work.Atom_Coor[i];
            const Vec3 d{f[0] - x[0], f[1] - x[1], f[2] - x[2]};
            Vec3 p{};
            for (int j = 0; j < 3; ++j) p[j] = c[j][0] * d[0] + c[j][1] * d[1] + c[j][2] * d[2];
            // The first index runs over the sum, which applies the transpose: with m rows
            // (0,-1,0), (1,0,0), (0,0,1), p = (0,1,0) gives (1,0,0).
            for (int j = 0; j < 3; ++j) f[j] = m[0][j] * p[0] + m[1][j] * p[1] + m[2][j] * p[2];
        }
    } else {
        for (int i = 0; i < work.N_Atoms; ++i) {
            // Copied by value, since each component written would otherwise spoil the input of the
            // next ones.
            const Vec3 f = work.Atom_Coor[i];
            for (int j = 0; j < 3; ++j) work.Atom_Coor[i][j] = c[j][0] * f[0] + c[j][1] * f[1] + c[j][2] * f[2];
        }
        Fix_Orient_Cartesian(work);
    }
    work.Coordinates_Type = "C";
    detail::deliver_working_copy(work, molecule, out,
                                 "Error in Fractional to Cartesian: The optional variable was not dimensioned!");
}

}  // namespace odx
