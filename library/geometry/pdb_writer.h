#pragma once
// PDB coordinate file (".pdb") of the whole conventional cell, for molecular viewers.
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Every atom expanded over the group's operators (duplicates on the reduced
// coordinates dropped), written in Cartesian angstrom as file_code + ".pdb".
void Write_Structure_PDB(const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms,
                         std::string_view file_code);

}  // namespace odx
