#pragma once
// Rotation matrix from three axis angles: Rx(a1) * Ry(a2) * Rz(a3).
#include "geometry3d/vec3_types.h"

namespace odx {

// Angles in degrees: the active rotation about z by a3, then about y by a2, then
// about x by a1 of a right-handed Cartesian frame.
void Rotation_Matrix_XYZ(const Vec3& angles, Mat3& matrix);

}  // namespace odx
