#pragma once
// Bond-length distributions per pair of elements and the distortion of the
// coordination polyhedra, both from the coordination table of the distance run.
#include "atoms/atom_records.h"
#include "bondvalence/bond_valence.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace valsum {

void Bond_Distributions(const odx::Atom_List_Type& atoms, float dmax, int unit);
void Polyhedra_Distortion(const odx::Bond_Valence_Atom_List_Type& list, const odx::Space_Group_Type& spg,
                          const odx::Cell_Type& cell, int unit = 6);

}  // namespace valsum
