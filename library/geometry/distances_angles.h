#pragma once
// Elementary geometry: distances in fractional, Cartesian or spherical coordinates,
// distances and bond angles with standard deviations propagated from the coordinate
// and cell uncertainties, angles between vectors under an optional metric, torsion
// angles, and the reduction of angles and fractional coordinates.
#include <optional>
#include <span>
#include <vector>

#include "cell/cell_type.h"
#include "cell/lattice_searches.h"
#include "geometry/geometry_state.h"
#include "geometry3d/vec3_types.h"
#include "math/matrix.h"

namespace odx {

// |Cr_Orth_cel (x2 - x1)| in angstrom.
float Distance_Fractional(const Vec3& x1, const Vec3& x2, const Cell_Type& cell);
// The same in double precision (matrix elements widened).
double Distance_Fractional(const Vec3d& x1, const Vec3d& x2, const Cell_Type& cell);

// Distance of two points: Cartesian without a code or with 'C'/'c'; spherical
// (r, theta, phi in degrees) with 'S'/'s'; 0 for any other code.
float Point_Distance(const Vec3& p1, const Vec3& p2, std::optional<char> code = std::nullopt);

// Distance x0-x1 and its standard deviation from the fractional standard deviations
// s0, s1 and the cell's; deriv from Orthonormal_Matrix_Derivatives of the same cell.
void Distance_With_Sigma(const Cell_Type& cell, const Orthonormal_Derivatives& deriv, const Vec3& x0,
                         const Vec3& x1, const Vec3& s0, const Vec3& s1, float& d, float& sd);

// Angle A-B-C at B in degrees with its standard deviation. Clears the module's error
// state; a distance of 0.0001 angstrom or less among the three points sets it and
// returns 0 and 0.
void Angle_With_Sigma(const Cell_Type& cell, const Orthonormal_Derivatives& deriv, const Vec3& a,
                      const Vec3& b, const Vec3& c, const Vec3& sa, const Vec3& sb, const Vec3& sc,
                      float& angle, float& sigma);

// Angle in degrees between u and v (of one length n), under the n x n metric g when
// given; 0 when either has a length below 1e-5.
float Angle_Between_Vectors(std::span<const int> u, std::span<const int> v, const Matrix<float>* g = nullptr);
float Angle_Between_Vectors(std::span<const float> u, std::span<const float> v, const Matrix<float>* g = nullptr);
inline float Angle_Between_Vectors(const Vec3i& u, const Vec3i& v, const Matrix<float>* g = nullptr) {
    return Angle_Between_Vectors(std::span<const int>(u), std::span<const int>(v), g);
}
inline float Angle_Between_Vectors(const Vec3& u, const Vec3& v, const Matrix<float>* g = nullptr) {
    return Angle_Between_Vectors(std::span<const float>(u), std::span<const float>(v), g);
}

// Torsion angle p1-p2-p3-p4 in degrees, in [-180, 180]; its sign is opposite to that
// of b1.(b2 x b3). 0 for collinear points.
float Torsion_Angle_Cartesian(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);
// The same from three consecutive bond vectors.
float Torsion_Angle_Vectors(const Vec3& b1, const Vec3& b2, const Vec3& b3);

// Angle in radians brought into (-pi, pi] (for x > -7 pi).
float Reduce_Angle(float x);
std::vector<float> Reduce_Angle(std::span<const float> x);

// Fractional part of x + 10: a coordinate in [0, 1) for x > -10.
float Reduce_Fractional(float x);
std::vector<float> Reduce_Fractional(std::span<const float> x);

}  // namespace odx
