#pragma once
// Orientation matrix of a molecule from its three angles, and the Z-matrix entry of
// one atom (distance, bond angle, torsion angle to three reference atoms) turned into
// a Cartesian position and back. Single precision, angles in degrees; none of them
// touches the molecule error state.
#include <string_view>

#include "geometry3d/vec3_types.h"

namespace odx {

// M = Rz(a) Ry(b) Rz(c). Kind "E" (Euler angles): a = angle1 + 90, b = angle2,
// c = angle3 - 90; any other kind (polar angles phi, theta, chi): a, b, c = the angles.
void Orientation_Matrix_From_Angles(std::string_view kind, float angle1, float angle2, float angle3, Mat3& m);

// z = (d, theta, tau): d the distance to p1, theta the angle x-p1-p2, tau the torsion
// x-p1-p2-p3. p1, p2 and p3 must not be collinear.
void Get_Cartesian_From_Z(const Vec3& z, Vec3& x, const Vec3& p1, const Vec3& p2, const Vec3& p3);
void Get_Z_From_Cartesian(Vec3& z, const Vec3& x, const Vec3& p1, const Vec3& p2, const Vec3& p3);

}  // namespace odx
