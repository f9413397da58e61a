#pragma once
// The head of a phase block of the control file: name, commands, phase code lines,
// distance and bond-valence line, space-group line, and the phase's symmetry.
#include "magnetic/magnetic_space_group_record.h"
#include "spacegroups/space_group_record.h"

namespace korvane {

// Reads the head of phase `phase` (1..Nph) from unit 1 into Phase_Records; nat
// receives the phase's atom count. FindFMT_Status 0 on success; otherwise the
// message lines say why and the caller stops reading.
void Read_Phase_Block(int phase, int& nat);

// Space group of the parent description of a magnetic group.
void Space_Group_From_Magnetic_Group(const odx::Magnetic_Space_Group_Type& group, odx::Space_Group_Type& spg);

}  // namespace korvane
