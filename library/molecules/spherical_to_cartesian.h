#pragma once
// Spherical (distance, Theta, Phi in degrees) to Cartesian coordinates of a molecule,
// in the same molecular frame: x = d sin T cos P, y = d sin T sin P, z = d cos T.
#include "molecules/molecule_records.h"

namespace odx {

// In place without an output molecule; otherwise the molecule is left unchanged and
// the output (emptied on entry) receives the result. Errors only set the molecule
// error state.
void Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output = nullptr);
inline void Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type& output) {
    Spherical_to_Cartesian(molecule, &output);
}

}  // namespace odx
