#pragma once
// The projection of the 3-D plots shared by their files.
#include "gui/core/kit_model.h"

namespace gui::pg {

// Pixel of a world point (x, y in the plot units, z in the z units) in the present view,
// and its depth (larger is farther from the eye).
void project_3d(const Surface& s, double x, double y, double z, double& px, double& py, double& depth);

}  // namespace gui::pg
