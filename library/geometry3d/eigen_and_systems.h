#pragma once
// Eigen-decomposition of a real symmetric 3x3 matrix by cyclic Jacobi sweeps, and the
// solvers of small integer systems A x = b that return every solution in parametric
// form: x(k) = p(k) when idx(k) = 0, else x(k) = p(k) + m(k) * lambda(idx(k)), lambda(n)
// being the free parameter carried by variable n (idx counts from 1).
// All of them clear the 3-D module's error state on entry and report through it.
#include <array>

#include "math/vec3_types.h"

namespace odx {

using Vec2 = std::array<float, 2>;
using Vec2i = std::array<int, 2>;
using Mat2i = std::array<Vec2i, 2>;
using Mat23i = std::array<Vec3i, 2>;

// Only the diagonal and the upper triangle of a are read; column k of vectors belongs
// to values(k); values are in the order of the final diagonal (unsorted).
void Diagonalize_3x3_Jacobi(const Mat3& a, Vec3& values, Mat3& vectors);

void Solve_Integer_System_3x3(const Mat3i& a, const Vec3& b, Vec3& p, Vec3& m, Vec3i& idx);
void Solve_Integer_System_2x3(const Mat23i& a, const Vec2& b, Vec3& p, Vec3& m, Vec3i& idx);
void Solve_Integer_System_1x3(const Vec3i& a, float t, Vec3& p, Vec3& m, Vec3i& idx);
void Solve_Integer_System_1x2(const Vec2i& a, float t, Vec2& p, Vec2& m, Vec2i& idx);
void Solve_Integer_System_2x2(const Mat2i& a, const Vec2& b, Vec2& p, Vec2& m, Vec2i& idx);

}  // namespace odx
