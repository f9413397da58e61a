#pragma once
// Molecules in fractional coordinates to spherical coordinates or to a Z-matrix,
// through Fractional_to_Cartesian on a working copy.
#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace odx {

// Fractional_to_Cartesian, then Cartesian_to_Spherical.
void Fractional_to_Spherical(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output = nullptr);
inline void Fractional_to_Spherical(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type& output) {
    Fractional_to_Spherical(molecule, cell, &output);
}

// Fractional_to_Cartesian, then Cartesian_to_Zmatrix with the cell (it needs three
// atoms at least and finds the connectivity when it is not defined).
void Fractional_to_Zmatrix(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output = nullptr);
inline void Fractional_to_Zmatrix(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type& output) {
    Fractional_to_Zmatrix(molecule, cell, &output);
}

}  // namespace odx
