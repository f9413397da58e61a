#pragma once
// Structure factors of the phase types whose kernels the pattern calculations hand
// over here: symmetry-mode phases (type 6), symmetry modes with magnetic modes
// (type -6) and magnetic-space-group phases of types 10 and -10 (symmetry code 2).
#include "geometry3d/vec3_types.h"

namespace korvane {

// True when the phase of the reflection is of one of these types; ff then holds the
// squared structure factor (nuclear plus magnetic), and ASFA, BSFA, FHASEN, Mhv and
// DERIV are written as the kernels write them; the magnetic part alone goes to
// *magnetic when it is given (0 for the phases without one).
bool Dispatch_Structure_Factor(int pattern, int reflection, int phase, const odx::Vec3& hkl, float s2, float& ff,
                               float* magnetic = nullptr);

// Start of a pass over the reflections with new parameter values: the kernels' caches
// of object shapes follow the current cycle.
void Begin_Structure_Factor_Pass(int cycle);

}  // namespace korvane
