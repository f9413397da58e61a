/*
 * Both conversions hand a lambda to run_molecule_conversion, which checks the input and owns the
 * copy; the lambda chains the steps and answers whether the copy is stored. The steps communicate
 * through that copy and the module-wide Molecule_Error_Flag. A false answer leaves the input
 * molecule as it was and a separate output empty.
 */
#include "molecules/fractional_conversions.h"

#include "molecules/cartesian_to_zmatrix.h"
#include "molecules/conversion_frame.h"
#include "molecules/fractional_to_cartesian.h"
#include "molecules/spherical_conversions.h"

namespace odx {

void Fractional_to_Spherical(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
    detail::run_molecule_conversion(
        molecule, output, "F", "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
        "Error in Fractional_to_Spherical: No atoms are defined", [&](Molecule_Type& copy) {
            Fractional_to_Cartesian(copy, cell);
            // The next step reads Cartesian values, and after a refused first step the copy would
            // still hold fractional ones.
            if (Molecule_Error_Flag) {
                detail::set_molecule_error("Error in Fractional_to_Spherical: Intermediate procedure fail (I)!");
                return false;
            }
            Cartesian_to_Spherical(copy);
            return true;
        });
}

void Fractional_to_Zmatrix(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output) {
    detail::run_molecule_conversion(
        molecule, output, "F", "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
        "Error in Fractional_to_Zmatrix: No atoms are defined", [&](Molecule_Type& copy) {
            Fractional_to_Cartesian(copy, cell);
            if (Molecule_Error_Flag) {
                detail::set_molecule_error("Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!");
                return false;
            }
            // nullptr keeps the conversion inside copy, which the caller of the lambda then
            // stores.
            Cartesian_to_Zmatrix(copy, nullptr, &cell);
            if (Molecule_Error_Flag) {
                detail::set_molecule_error("Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
                return false;
            }
            return true;
        });
}

}  // namespace odx
