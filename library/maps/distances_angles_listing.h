#pragma once
// Distances and angles around every atom of an atom list: all images under the
// group's operators, centring and whole-cell translations within a distance limit,
// kept in the geometry module's coordination table and optionally listed.
#include <optional>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Neighbours of each atom within dmax (angstrom) into Coordination_Table (reallocated);
// angles between neighbours within dangl (none for dangl <= 0.001). The listing goes
// to lun when it is given and > 0. Clears the geometry error state; more neighbours
// than the table holds stop the call with " => Too many distances around atom: ".
void Distances_And_Angles_Listing(float dmax, float dangl, const Cell_Type& cell, const Space_Group_Type& spg,
                                  const Atom_List_Type& atoms, std::optional<int> lun = std::nullopt);

}  // namespace odx
