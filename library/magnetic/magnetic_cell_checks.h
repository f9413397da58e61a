#pragma once
// The magnetic symmetry description (propagation-vector form, one zero
// propagation vector) of a magnetic space group, after checking that the group
// carries the magnetic cell (mode "MC") or its parent group and the
// transformation from it (mode "CC").
#include <string_view>

#include "magnetic/magnetic_space_group_record.h"
#include "magnetic/magnetic_symmetry_record.h"

namespace odx {

// mode: two letters, any case. The record is reset first; on a failed check
// it keeps its default values and the magnetic-symmetry error is set; an
// unknown mode leaves the defaults without an error.
void Magnetic_Symmetry_From_Magnetic_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                           Magnetic_Symmetry_Type& record);

}  // namespace odx
