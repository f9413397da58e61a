#pragma once
// Small geometric kernels of the molecule operations: the signed torsion angle of
// four points, the distance of two points, the polar angles of a rotation matrix and
// a right-handed frame built from two directions. They live in their own namespace
// so that the general geometry module can offer operations of the same names.
#include "geometry3d/vec3_types.h"

namespace odx::molecule_geometry {

// Torsion about P2-P3 in degrees: with c1 = (P2-P1) x (P3-P2) and c2 = (P3-P2) x (P4-P3),
// -acos(c1.c2/|c1||c2|) when (c1 x c2).(P3-P2) >= 0, +acos(...) otherwise; 0 when
// |c1| or |c2| is below 1.0e-5.
float Torsion_Angle_Cartesian(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);

// Euclidean distance of two Cartesian points.
float Point_Distance(const Vec3& a, const Vec3& b);

// Angles of M = Rz(phi) Ry(theta) Rz(chi), in degrees when in_degrees is set; for
// theta 0 or pi, phi is 0 and chi carries the whole rotation about z.
// Returns false, leaving the angles unwritten, when M is not orthogonal (the sum of
// |M^T M - I| above 5.0e-5).
bool Get_PhiTheChi(const Mat3& m, float& phi, float& theta, float& chi, bool in_degrees);

// Right-handed orthonormal frame of a molecule whose atom 1 is at the origin: e1 along
// p2, e3 along e1 x p3, e2 = e3 x e1 (columns of the result). When p2 is too short to
// give a direction the x axis is taken, and when p3 is on the line of e1 any axis
// perpendicular to e1 is taken as e3, so that the frame is always a rotation.
Mat3 frame_from_two_points(const Vec3& p2, const Vec3& p3);

}  // namespace odx::molecule_geometry
