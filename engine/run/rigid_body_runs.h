#pragma once
// The run's use of rigid-body phases and of the global searches: the kernel of Jbt = 4
// phases for the integrated-intensity hubs and the powder calculations, and the search
// that a job with Cry = 2 or 3 runs in place of the refinement cycles.
#include "geometry3d/vec3_types.h"

namespace korvane {

// New run: the group tables are cleared and the rigid-body kernel is installed in the
// integrated-intensity hub.
void Install_Rigid_Body_Kernels();

// |F|^2 of a rigid-body phase (with derivatives); false for other phase types.
bool Rigid_Body_Reflection(int pattern, int reflection, int phase, int first_atom, const odx::Vec3& h, float s2,
                           float& value);

// Cry = 3: simulated annealing of pattern 1; Cry = 2 (-2): the Monte Carlo search.
// Returns false when the job asks for no search.
bool Run_Global_Search();

}  // namespace korvane
