#pragma once
// Listing of a magnetic space group.
#include "magnetic/magnetic_space_group_record.h"

namespace odx {

// Numbers and symbols in both settings, parent group, point group,
// transformations, lattice, centring and anti-centring vectors and, with
// `full`, every operator with its symbol ("'" marks time reversal).
void Write_Magnetic_SpaceGroup_Info(const Magnetic_Space_Group_Type& group, int unit = 6, bool full = false);

}  // namespace odx
