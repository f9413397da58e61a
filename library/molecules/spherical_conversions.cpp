/*
 * Turns the coordinates of a working copy into a distance and two angles in degrees. Both
 * conversions hand their kind check, messages and a lambda to run_molecule_conversion; the
 * Z-matrix route chains two in-place conversions inside its lambda and reads the shared error flag
 * between them.
 */
#include "molecules/spherical_conversions.h"

#include "geometry3d/coordinate_systems.h"
#include "molecules/conversion_frame.h"
#include "molecules/zmatrix_to_cartesian.h"

namespace odx {

void Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type* output) {
    detail::run_molecule_conversion(
        molecule, output, "C", "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
        "Error in Cartesian_to_Spherical: No atoms are defined", [](Molecule_Type& copy) {
            for (auto& c : copy.Atom_Coor) {
                float r = 0.0f, theta = 0.0f, phi = 0.0f;
                Spherical_From_Cartesian(c, r, theta, phi, "D");
                // Written after all three values are known, as c is also the input: (0, 2, 0)
                // becomes (2, 90, 90).
                c = {r, theta, phi};
            }
            copy.Coordinates_Type = "S";
            return true;
        });
}

void Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type* output) {
    detail::run_molecule_conversion(
        molecule, output, "Z", "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
        "Error in Zmatrix_to_Spherical: No atoms are defined", [](Molecule_Type& copy) {
            Zmatrix_to_Cartesian(copy);
            if (Molecule_Error_Flag) {
                detail::set_molecule_error("Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
                return false;
            }
            // Needs the copy in Cartesian form, which the step above has left.
            Cartesian_to_Spherical(copy);
            return true;
        });
}

}  // namespace odx
