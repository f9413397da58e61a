#pragma once
// Fixed-size 3-vectors and 3x3 matrices of the library. Element (i, j) of a matrix,
// row i and column j counted from 1, is m[i-1][j-1].
#include <array>
#include <complex>

namespace odx {

using Vec3 = std::array<float, 3>;
using Vec3d = std::array<double, 3>;
using Vec3i = std::array<int, 3>;
using Vec3c = std::array<std::complex<float>, 3>;
using Vec3cd = std::array<std::complex<double>, 3>;

using Mat3 = std::array<Vec3, 3>;
using Mat3d = std::array<Vec3d, 3>;
using Mat3i = std::array<Vec3i, 3>;
using Mat3c = std::array<Vec3c, 3>;
using Mat3cd = std::array<Vec3cd, 3>;

}  // namespace odx
