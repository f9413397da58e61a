#pragma once
// Spherical coordinates of a molecule to its Z-matrix, through the Cartesian form
// (Spherical_to_Cartesian, then Cartesian_to_Zmatrix on a working copy).
#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace odx {

// The cell, when given, goes to Cartesian_to_Zmatrix (it matters for a molecule
// placed in a crystal). Only sets the molecule error state, never clears it.
void Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type* output = nullptr, const Cell_Type* cell = nullptr);
inline void Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type& output) { Spherical_to_ZMatrix(molecule, &output); }
inline void Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type& output, const Cell_Type& cell) {
    Spherical_to_ZMatrix(molecule, &output, &cell);
}

}  // namespace odx
