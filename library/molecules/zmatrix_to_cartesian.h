#pragma once
// Z-matrix to Cartesian coordinates in the molecule's own frame: atom 1 at the
// origin, atom 2 on +x, atom 3 in the xy plane, every later atom from its distance,
// bond angle and torsion angle to the atoms N1, N2, N3 of its connectivity.
#include "molecules/molecule_records.h"

namespace odx {

// In place, or into `output` (emptied first) when given. Errors through
// Molecule_Error_Flag; the state is never cleared here.
void Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output = nullptr);
inline void Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type& output) {
    Zmatrix_to_Cartesian(molecule, &output);
}

}  // namespace odx
