#pragma once
// A SHELX instruction-file template: cell, errors, lattice and symmetry from the
// records, bare SFAC and UNIT lines, and the solution or refinement block of a job.
#include <string_view>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// job: 0 Patterson, 1 direct methods, 2 least squares (with the atoms).
void Write_SHELX_Template(std::string_view file_name, int job, std::string_view title, float wavelength, int z,
                          const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms);

}  // namespace odx
