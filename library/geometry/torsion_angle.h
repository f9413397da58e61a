#pragma once
// Torsion angle of a chain of four atoms with its standard deviation.
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"

namespace odx {

// Torsion 1-2-3-4 (degrees, sign of b1 . (b2 x b3)) of fractional positions x1..x4
// and its standard deviation from the positional sigmas s1..s4 (fractional). Clears
// the geometry error state; on failure sets it and returns tau = sigma = 0.
void Torsion_and_Sigma(const Cell_Type& cell, const Vec3& x1, const Vec3& x2, const Vec3& x3, const Vec3& x4,
                       const Vec3& s1, const Vec3& s2, const Vec3& s3, const Vec3& s4, float& tau,
                       float& sigma_tau);

}  // namespace odx
