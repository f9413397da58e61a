#pragma once
// The magnetic space-group record (kept with the space groups, where the reflections
// find it) and the magnetic-symmetry module's error state; this path includes both.
#include "magnetic/magnetic_symmetry_state.h"
#include "spacegroups/magnetic_space_group_record.h"
