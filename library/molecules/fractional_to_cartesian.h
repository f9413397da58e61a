#pragma once
// Fractional to Cartesian coordinates of a molecule. A molecule placed in a crystal
// gets coordinates in its own frame: c = M^T Cr_Orth_cel (f - Centre), M its
// orientation matrix (built from the angles when not yet defined). A molecule without
// crystal information gets Cr_Orth_cel f, put into the frame of its atoms 1, 2, 3.
#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace odx {

// In place without an output molecule; otherwise the output (emptied on entry)
// receives the result. The way without crystal information clears the molecule
// error state (through Fix_Orient_Cartesian).
void Fractional_to_Cartesian(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* output = nullptr);
inline void Fractional_to_Cartesian(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type& output) {
    Fractional_to_Cartesian(molecule, cell, &output);
}

}  // namespace odx
