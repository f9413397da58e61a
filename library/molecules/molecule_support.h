#pragma once
// Helpers shared by the molecule operations: the reordering of atoms, in which every
// per-atom array moves with its atom, and the delivery of a working copy.
#include <string_view>
#include <vector>

#include "molecules/molecule_records.h"

namespace odx::detail {

// order[p] is the old (0-based) position of the atom that goes to position p; it
// must be a permutation of 0 .. N_Atoms-1. Atom_Conn values move with their atoms
// unchanged.
void reorder_molecule_atoms(Molecule_Type& molecule, const std::vector<int>& order);

// The optional output molecule of an operation, emptied; null when it is absent or
// is the molecule itself (the result then replaces the molecule, as without one).
Molecule_Type* empty_output_molecule(Molecule_Type& molecule, Molecule_Type* output);

// Stores the working copy into the output molecule when there is one, else into the
// molecule. An output can only take a copy that holds atoms: otherwise the error
// not_dimensioned is raised, the output stays empty and false is returned.
bool deliver_working_copy(const Molecule_Type& work, Molecule_Type& molecule, Molecule_Type* output,
             std::string_view not_dimensioned);

}  // namespace odx::detail
