#pragma once
// Cartesian coordinates of a molecule to its Z-matrix: for every atom the distance to
// its reference atom N1, the bond angle at N1 towards N2 and the torsion angle about
// N1-N2 towards N3. Atom 1 has the references (0, 0, 0), atom 2 (1, 0, 0) and atom 3
// (1, 2, 0) or (2, 1, 0). Unknown references are found by Connectivity first, which
// may renumber the atoms of the input molecule itself. For a molecule placed in a
// crystal the orientation (and with a cell the centre) is recomputed so that it
// refers to the frame of atoms 1, 2 and 3.
#include <optional>

#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace odx {

// dmin and dmax go to Connectivity (0.6 and 3.0 there when absent). Only sets the
// molecule error state, never clears it.
void Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type* output = nullptr, const Cell_Type* cell = nullptr,
                          std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);
inline void Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type& output) { Cartesian_to_Zmatrix(molecule, &output); }
inline void Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type& output, const Cell_Type& cell) {
    Cartesian_to_Zmatrix(molecule, &output, &cell);
}

}  // namespace odx
