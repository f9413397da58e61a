#pragma once
// A structure re-expressed in a new setting, subgroup or supercell, and the orbit
// numbering of a point list under a space group.
#include <optional>
#include <string_view>

#include "atoms/atom_records.h"
#include "atoms/atoms_in_cell.h"
#include "geometry/geometry_state.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// positions: every atom's equivalent positions in the old cell (one orbit record per
// atom of the asymmetric unit). The columns of M are the new basis vectors in the old
// basis, M = matrix when matrix_kind begins with "it" or "IT", its transpose
// otherwise; x' = M^-1 (x - origin). Returns one atom per orbit of the new group,
// labelled root, roota, rootb, ..., with multiplicity and occupancy Mult/Multip.
// debug (its value is not read) writes "similar_debug.lis" on channel 93. Does not
// clear the geometry error state.
void Change_Setting_SG(const Space_Group_Type& spg, const Atom_Orbit_List& positions, const Mat3& matrix,
                       const Vec3& origin, Atom_List_Type& atoms,
                       std::optional<std::string_view> matrix_kind = std::nullopt,
                       std::optional<bool> debug = std::nullopt);

// Point_Class of points 1..Num_Points: orbits numbered 1, 2, ... in the order of
// their first point; the rest of the array is cleared.
void Set_Point_List_Orbits(const Space_Group_Type& spg, Point_List_Type& list);

}  // namespace odx
