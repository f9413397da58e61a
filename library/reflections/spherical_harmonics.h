#pragma once
// Real spherical harmonics (Condon-Shortley phase included), their
// density-normalised form and the cubic harmonics, at a direction or at polar
// angles (theta from +z, phi from +x towards +y, degrees); single precision.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "geometry3d/vec3_types.h"

namespace odx {

inline thread_local bool Harmonics_Error_Flag = false;
inline thread_local std::string Harmonics_Error_Message;  // at most 150 characters, no trailing blanks

void Reset_Harmonics_Error();

// P_l^m(x) with the factor (-1)^m; 0 when m < 0, m > l or |x| > 1.
float Associated_Legendre(int l, int m, float x);

// y(l, m, parity) = N(l,m) P_l^m(cos theta) cos(m phi) (parity >= 1) or sin(m phi) (parity <= 0).
float Real_Spherical_Harmonic(int l, int m, int parity, const Vec3& direction);
float Real_Spherical_Harmonic_Angles(int l, int m, int parity, float theta, float phi);

// D(l, m, parity) y(l, m, parity), |d| integrating to 1 (l = 0) or 2 over the
// sphere; 0 when l > 10, m > 10 or m > l.
float Normalised_Real_Harmonic(int l, int m, int parity, const Vec3& direction);

// Cubic harmonic K(l, j): j = 1 the first, any other value the second of the
// orders that have two; 0 for orders without one.
float Cubic_Harmonic(int l, int j, const Vec3& direction);
// The same from polar angles, for l <= 10.
float Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// The (l, j) pairs of the cubic harmonics allowed in the point group "23",
// "m3", "432", "-43m" or "m3m"; lj must hold 11 pairs. With a unit of 1 or
// more the list is also written there. Another text sets the error state and
// leaves lj and n unchanged.
void pikout_lj_cubic(std::string_view group, std::span<std::array<int, 2>> lj, int& n,
                     std::optional<int> unit = std::nullopt);

}  // namespace odx
