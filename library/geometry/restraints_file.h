#pragma once
// Interatomic distances and bond angles of a crystal structure: every image of every
// atom within a limit, through all operators of the general position and lattice
// translations, stored in the module's Coordination_Table with distance and standard
// deviation; the angles of each atom with two near neighbours; and, on request, a
// listing, a restraints file and the CIF geometry loops.
#include <optional>
#include <string>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// The first 6 characters of the label, led by two blanks when they hold one
// character and by one blank when they hold two to five, padded to 6.
std::string Display_Label(const std::string& label);

// Fills Coordination_Table. A listing goes to listing_unit when it is given and
// positive; the restraints file (default name "ODX_Restraints.tpcr") is opened,
// written and closed on restraints_unit; the CIF header and loops go to cif_unit.
// More neighbours of one atom than the table holds sets Geometry_Error_Flag and
// stops at once.
void Write_Distances_Angles_Restraints(float Max_Distance, float Angle_Distance_Limit, const Cell_Type& cell,
                                       const Space_Group_Type& spg, const Atom_List_Type& atoms,
                                       std::optional<int> Listing_Unit = std::nullopt,
                                       std::optional<int> Restraints_Unit = std::nullopt,
                                       std::optional<int> Cif_Unit = std::nullopt,
                                       const std::optional<std::string>& Restraints_File = std::nullopt,
                                       std::optional<float> Restraint_Distance_Limit = std::nullopt,
                                       std::optional<float> Restraint_Min_Angle = std::nullopt);

}  // namespace odx
