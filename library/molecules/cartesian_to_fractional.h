#pragma once
// Molecules to fractional coordinates of a crystal cell. A Cartesian molecule placed
// in a crystal goes to f = Orth_Cr_cel (M c) + Centre, M its orientation matrix;
// Z-matrix and spherical molecules pass through Cartesian coordinates first.
#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace odx {

// Builds and keeps the orientation matrix when Matrix_Defined is false. Refuses a
// molecule that is not placed in a crystal.
void Cartesian_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output = nullptr);
inline void Cartesian_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type& output) {
    Cartesian_to_Fractional(molecule, cell, &output);
}

// Zmatrix_to_Cartesian, then Cartesian_to_Fractional. No test between the steps: when
// the second one fails, the Cartesian working copy is stored all the same and the
// error state tells the failure.
void Zmatrix_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output = nullptr);
inline void Zmatrix_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type& output) {
    Zmatrix_to_Fractional(molecule, cell, &output);
}

// Spherical_to_Cartesian, then Cartesian_to_Fractional; a set error flag after either
// step ends the call with nothing stored.
void Spherical_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output = nullptr);
inline void Spherical_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type& output) {
    Spherical_to_Fractional(molecule, cell, &output);
}

}  // namespace odx
