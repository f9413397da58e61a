#pragma once
// Text listings of free atoms, molecules and molecular crystals. They only write:
// no record and no error state changes.
#include <span>

#include "atoms/atom_records.h"
#include "molecules/molecule_records.h"

namespace odx {

// The first n records of atoms (rows stop at the end of the array).
void Write_Free_Atoms(std::span<const Atom_Type> atoms, int n, int channel = 6);
void Write_Molecule(const Molecule_Type& molecule, int channel = 6);
// Title, cell, space group, free atoms and every molecule.
void Write_Molecular_Crystal(const Molecular_Crystal_Type& crystal, int channel = 6);

}  // namespace odx
