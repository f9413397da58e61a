#pragma once
// Coordination table from distances alone (no standard deviations, no listing).
#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Fills Coordination_Table (already allocated for the list) with every image of every
// atom, under every operator and lattice translation in range, within dmax of each
// atom. scratch_capacity pre-sizes the list of images kept around one centre. A row
// stops at Max_Neighbours.
void Set_Distance_Coordination(int scratch_capacity, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                               const Atom_List_Type& atoms);
// Recomputes the row of the moved atom (0-based index) and of every atom that was or
// becomes its neighbour; other rows are left alone. Translations are not rewritten.
void Update_Partial_Coordination(int moved_atom, int scratch_capacity, float dmax, const Cell_Type& cell,
                                 const Space_Group_Type& spg, const Atom_List_Type& atoms);

}  // namespace odx
