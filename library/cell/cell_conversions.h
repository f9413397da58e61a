#pragma once
// Vectors and displacement parameters between descriptions, with the help of a cell:
// crystal components to Cartesian frames, the B, beta and U forms of the six
// anisotropic terms (order 11, 22, 33, 12, 13, 23), and rotations about an axis.
#include <array>
#include <string_view>

#include "cell/cell_type.h"

namespace odx {

using Six = std::array<float, 6>;

// Frame codes: "d"/"D" direct components, "r"/"R" reciprocal components (cell frame),
// "bl"/"BL" reciprocal components and "bld"/"BLD" direct components in the Busing-Levy
// frame. Trailing blanks of the code are ignored; any other code gives the zero vector.
Vec3 Vector_To_Cartesian(std::string_view code, const Vec3& v, const Cell_Type& cell);
Vec3 Cartesian_Unit_Vector(std::string_view code, const Vec3& v, const Cell_Type& cell);

Six B_To_Betas(const Six& b, const Cell_Type& cell);
Six Betas_To_B(const Six& beta, const Cell_Type& cell);
Six U_To_Betas(const Six& u, const Cell_Type& cell);
Six Betas_To_U(const Six& beta, const Cell_Type& cell);
Six B_To_U(const Six& b);
Six U_To_B(const Six& u);
Six Biso_To_Betas(float biso, const Cell_Type& cell);
float Isotropic_U_Equivalent(const Cell_Type& cell, const Six& u);

// Right-handed rotation by angle (degrees) about axis: Cartesian, or in crystal
// components when a cell is given.
Mat3 Rotation_Matrix_About_Axis(const Vec3& axis, float angle, const Cell_Type* cell = nullptr);

}  // namespace odx
