/*
 * Returns a magnetic space-group record to a blank state, either in part, touching selected
 * numbers, flags and texts, or in full by assigning a default-constructed record.
 */
#include "spacegroups/magnetic_space_group_record.h"

namespace odx {

// Moment_Text_Mxyz and Magnetic_Cell end up opposite to their declared defaults, so the two resets
// are not interchangeable.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) {
    group.Shubnikov_Number = 0;
    group.Magnetic_Type = 0;
    group.Parent_Number = 0;
    group.Multip = 0;
    group.Propagation_Vector_Count = 0;
    group.BNS_Number.clear();
    group.OG_Number.clear();
    group.BNS_Symbol.clear();
    group.OG_Symbol.clear();
    group.Parent_Symbol.clear();
    group.Transform_From_Parent.clear();
    group.Transform_To_Standard.clear();
    group.Standard_Setting = false;
    group.Magnetic_Cell = false;
    group.Moment_Constraints = false;
    group.Moment_Text_Mxyz = true;
}

void Clear_Magnetic_Space_Group(Magnetic_Space_Group_Type& group) { group = Magnetic_Space_Group_Type{}; }

}  // namespace odx
