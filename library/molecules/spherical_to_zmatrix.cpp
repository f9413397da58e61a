/*
 * Chains two in-place conversions on one working copy, so the molecule keeps its spherical values
 * if either step fails. Each step reports through the shared error flag, which is tested before
 * the work goes on; the copy is delivered after both.
 */
#include "molecules/spherical_to_zmatrix.h"

#include "molecules/cartesian_to_zmatrix.h"
#include "molecules/molecule_support.h"
#include "molecules/spherical_to_cartesian.h"

namespace odx {

void Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type* output, const Cell_Type* cell) {
    Molecule_Type* out = detail::empty_output_molecule(molecule, output);
    if (molecule.Coordinates_Type != "S") {
        detail::set_molecule_error("Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates");
        return;
    }
    if (molecule.N_Atoms <= 0) {
        detail::set_molecule_error("Error in Spherical_to_ZMatrix: No atoms are defined");
        return;
    }
    Molecule_Type work = molecule;
    Spherical_to_Cartesian(work);
    // Spherical_to_Cartesian does not clear the flag, so an error still set from an earlier call
    // also stops the conversion here.
    if (Molecule_Error_Flag) {
        detail::set_molecule_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
        return;
    }
    Cartesian_to_Zmatrix(work, nullptr, cell);
    if (Molecule_Error_Flag) {
        detail::set_molecule_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
        return;
    }
    detail::deliver_working_copy(work, molecule, out,
                                 "Error in Spherical to ZMatrix: The optional variable was not dimensioned!");
}

}  // namespace odx
