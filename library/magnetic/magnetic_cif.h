#pragma once
// Magnetic CIF files: the reader (cell, magnetic group, magnetic atoms), the
// completion of a group from a full operator list, and the writer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "magnetic/magnetic_space_group_record.h"

namespace odx {

// Reads a magnetic CIF file in either naming style of its items.
void Magnetic_Structure_From_MCIF(std::string_view file_name, Cell_Type& cell, Magnetic_Space_Group_Type& group,
                                  Magnetic_Atom_List_Type& atoms);

// Completes a record whose operator arrays hold every operator of the group:
// identity first, centring and anti-centring translations, centre, reduced
// set, multiplicity check, canonical order and texts.
void Magnetic_Group_From_MCIF_Operators(Magnetic_Space_Group_Type& group);

// True when v is integral, or v differs by an integral vector from one of the
// first n translations of the list (index receives its number, 1-based).
bool Is_Lattice_Translation_In_List(const Vec3& v, const std::vector<Vec3>& list, int n, int& index);

// Writes the structure as a magnetic CIF file on an open unit.
void Write_Magnetic_CIF(int unit, const Cell_Type& cell, const Magnetic_Space_Group_Type& group,
                        const Magnetic_Atom_List_Type& atoms, const Cell_Type* second_cell = nullptr);

}  // namespace odx
