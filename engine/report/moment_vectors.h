#pragma once
// Small vector routines of the structure writers: magnetic moments from their modulus
// and angles to components along the crystal axes, operators applied to vectors, and
// positions relative to an origin in another frame. Matrices are stored by columns:
// element (i, j), 1-based, at [(i-1) + 3 (j-1)]. Angles in degrees.
#include <array>

namespace korvane {

using Column_Matrix = std::array<float, 9>;
using Vector3 = std::array<float, 3>;

// Moment (M, phi, theta) in a frame with x along a and z normal to a-b; gamma the cell
// angle between a and b: components along unit vectors parallel to a, b and c.
void Spherical_Moment_To_Crystal_Angles(float M, float phi, float theta, float gamma, Vector3& out);

// out(i) = f(i) sum_j R(i, j) v(j) with v the Cartesian moment (M, phi, theta).
void Spherical_Moment_To_Crystal(float M, float phi, float theta, const Column_Matrix& R, const Vector3& f,
                                 Vector3& out);

// out(i) = sum_j R(i, j) v(j) + n t(i).
void Apply_Operator_Vector(const Column_Matrix& R, const Vector3& v, Vector3& out, const Vector3& t, int n);

// r(i) <- sum_j M(j, i) (r(j) - r0(j)).
void Transform_Relative_Position(const Column_Matrix& M, const Vector3& r0, Vector3& r);

}  // namespace korvane
