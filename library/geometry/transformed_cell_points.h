#pragma once
// Named points carried into a supercell, subcell or other setting of the lattice.
#include "geometry/geometry_state.h"
#include "geometry3d/vec3_types.h"

namespace odx {

// Row i of matrix is the i-th new basis vector in the old basis; origin is the new
// origin in old fractional coordinates. Every distinct lattice-translated copy of
// each input point, reduced into [0, 1) of the new cell, named "<name>_<n>". The
// output arrays grow when they are too short. Status 1 (output untouched) when the
// matrix is singular.
void Points_In_Transformed_Cell(const Mat3& matrix, const Vec3& origin, const Point_List_Type& input,
                                Point_List_Type& output, int& status);

}  // namespace odx
