#pragma once
// Small geometric kernels of the molecule operations: the polar angles of a rotation
// matrix without touching the geometry module's error state, and a right-handed frame
// built from two directions.
#include "geometry3d/vec3_types.h"

namespace odx::molecule_geometry {

// Angles of M = Rz(phi) Ry(theta) Rz(chi) in degrees, by the geometry module; false,
// leaving the angles unwritten and the geometry error state as it was, when M is not
// orthogonal.
bool Orientation_Angles_Deg(const Mat3& m, float& phi, float& theta, float& chi);

// Right-handed orthonormal frame of a molecule whose atom 1 is at the origin: e1 along
// p2, e3 along e1 x p3, e2 = e3 x e1 (columns of the result). When p2 is too short to
// give a direction the x axis is taken, and when p3 is on the line of e1 any axis
// perpendicular to e1 is taken as e3, so that the frame is always a rotation.
Mat3 frame_from_two_points(const Vec3& p2, const Vec3& p3);

}  // namespace odx::molecule_geometry
