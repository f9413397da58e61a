#pragma once
// Planes through points, the centre and volume of a coordination polyhedron and the
// barycentre of a point set. Point lists are either point-first (row i holds point i:
// n x 3) or coordinate-first (column i holds point i: 3 x n), as each operation says;
// only the first n points are used.
#include <array>
#include <string_view>

#include "math/vec3_types.h"
#include "math/matrix.h"

namespace odx {

// Perturbation sequence of the plane standard deviations (oldest value first);
// every call of Get_Plane_From_Points advances it.
inline std::array<float, 3> Plane_Perturbation_State = {32007780.0f, 23717810.0f, 52636368.0f};

// Plane a x + b y + c z + d = 0 through three points, (a, b, c) a unit vector.
void Plane_From_Three_Points(const Vec3& p1, const Vec3& p2, const Vec3& p3, float& a, float& b, float& c, float& d);

// Best plane (A, B, C, D) through n points (x and s point-first, s the standard
// deviations), with the standard deviations of the four coefficients when plane_sd is
// given. coord_type starting with "F" or "f" means fractional points, turned Cartesian
// with metric (required then).
void Get_Plane_From_Points(int n, const Matrix<float>& x, const Matrix<float>& s, std::array<float, 4>& plane,
                           std::array<float, 4>* plane_sd = nullptr, std::string_view coord_type = {},
                           const Mat3* metric = nullptr);

// Point equidistant from the vertices (x coordinate-first) and their barycentre.
void Polyhedron_Centroid(int n, const Matrix<float>& x, Vec3& centre, Vec3& bary);

// Volume of a convex polyhedron (x coordinate-first) seen from a centre inside it.
float Convex_Hull_Volume(int n, const Matrix<float>& x, const Vec3& centre);

// Barycentre of n points (x point-first) and the mean absolute standard deviation.
void Get_Baricenter(int n, const Matrix<float>& x, Vec3& bary, const Matrix<float>* s = nullptr,
                    Vec3* bary_sd = nullptr);

}  // namespace odx
