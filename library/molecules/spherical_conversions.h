#pragma once
// Cartesian and Z-matrix molecules to spherical coordinates (distance, polar angle
// from +z, azimuth from +x towards +y; degrees) about the origin of the molecule's
// own Cartesian frame.
#include "molecules/molecule_records.h"

namespace odx {

void Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type* output = nullptr);
inline void Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type& output) {
    Cartesian_to_Spherical(molecule, &output);
}

// Zmatrix_to_Cartesian, then Cartesian_to_Spherical, on a working copy.
void Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type* output = nullptr);
inline void Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type& output) {
    Zmatrix_to_Spherical(molecule, &output);
}

}  // namespace odx
