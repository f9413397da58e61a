#pragma once
// A molecule as a list of atoms in a chosen coordinate description, and a molecular
// crystal as one atom list of its free atoms followed by the atoms of its molecules
// in fractional coordinates.
#include <optional>
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "molecules/molecule_records.h"

namespace odx {

// letter: "C", "F", "S" or "Z" after its leading blanks ("F" when absent); any other
// letter, lower case included, takes the coordinates as they stand. The molecule is
// never changed. The conversions to and from fractional coordinates need the cell:
// without it "You need the Cell_Type on this routine" is raised and atoms stays empty.
// A failing conversion leaves its message and atoms empty. The error state is never
// cleared here, and a flag already set ends the call after the first conversion.
void Molecule_to_Atom_List(const Molecule_Type& molecule, Atom_List_Type& atoms,
                           std::optional<std::string_view> letter = std::nullopt, const Cell_Type* cell = nullptr);

// The list counts the free atoms and the atoms of every molecule; the molecules
// without crystal information (and those after a failure) leave default records at
// its end.
void Molecular_Crystal_to_Atom_List(const Molecular_Crystal_Type& crystal, Atom_List_Type& atoms);

}  // namespace odx
