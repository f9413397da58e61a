#pragma once
// Rotation matrices about the Cartesian axes and from Euler angles, their inverse
// decompositions (phi, theta, chi of rigid bodies; omega, chi, phi of a four-circle
// diffractometer), the rotation taking one direction onto another, the axis and
// angle of a rotation and the orientation of the frame of three atoms. An angle code
// 'D' or 'd' means degrees, anything else or none radians.
#include <optional>

#include "geometry/geometry_state.h"
#include "geometry3d/vec3_types.h"

namespace odx {

// Active rotations, counter-clockwise seen from the positive end of the axis.
Mat3 Rotation_Matrix_X(float angle, std::optional<char> code = std::nullopt);
Mat3 Rotation_Matrix_Y(float angle, std::optional<char> code = std::nullopt);
Mat3 Rotation_Matrix_Z(float angle, std::optional<char> code = std::nullopt);

// Rz(phi) Ry(theta) Rz(chi).
Mat3 Euler_Rotation_Matrix(float phi, float theta, float chi, std::optional<char> code = std::nullopt);

// Angles of R = Rz(phi) Ry(theta) Rz(chi), theta in [0, pi]. A matrix that is not
// orthogonal (sum of |R^T R - I| above 5e-5) sets the module's error state and leaves
// the outputs untouched; the error state is not cleared on entry.
void Get_PhiTheChi(const Mat3& r, float& phi, float& theta, float& chi, std::optional<char> code = std::nullopt);

// Angles of R = Rz(-omega) Ry(chi) Rz(-phi), chi in [0, pi]; failure as above.
void Get_OmegaChiPhi(const Mat3& r, float& omega, float& chi, float& phi, std::optional<char> code = std::nullopt);

// R turning the direction of u onto that of v: I or -I for (anti)parallel vectors,
// else the rotation about u x v (given in axis, unnormalised) by the angle between
// them in degrees (given in angle); both 0 for parallel vectors.
void Rotation_Between_Vectors(const Vec3& u, const Vec3& v, Mat3& r, Vec3* axis = nullptr, float* angle = nullptr);

// Angle in degrees and unnormalised axis of a rotation matrix.
void Rotation_Axis_Angle(const Mat3& r, Vec3& axis, float& angle);

// Frame of three fractional points (cr_orth: Cartesian = cr_orth x fractional): z from
// x3 towards x1, y along the normal of their plane, x in the plane towards x2; its
// Euler angles by Get_PhiTheChi and, when asked, the frame itself (columns x, y, z).
void Orientation_From_Three_Points(const Vec3& x1, const Vec3& x2, const Vec3& x3, const Mat3& cr_orth, float& phi,
                                   float& theta, float& chi, Mat3* frame = nullptr,
                                   std::optional<char> code = std::nullopt);

}  // namespace odx
