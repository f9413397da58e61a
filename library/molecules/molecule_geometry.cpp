/*
 * Helpers for molecule orientation: one reads angles in degrees from a matrix and reports failure
 * by its return value, the other builds a right-handed frame from the positions of atoms 2 and 3
 * relative to atom 1.
 */
#include "molecules/molecule_geometry.h"

#include <cmath>

#include "math/error_state_guard.h"
#include "geometry3d/math3d.h"
#include "geometry/geometry_state.h"
#include "geometry/rotation_matrices.h"

namespace odx::molecule_geometry {

namespace {
constexpr float small_length = 1.0e-5f;


Vec3 divided(const Vec3& v, float f) { return {v[0] / f, v[1] / f, v[2] / f}; }

}  // namespace

bool Orientation_Angles_Deg(const Mat3& m, float& phi, float& theta, float& chi) {
    const Error_State_Guard keep(Geometry_Error_Flag, Geometry_Error_Message);
    // An earlier error would otherwise be taken for a failure of this call. The return value is
    // computed before keep is destroyed, so it reflects Get_PhiTheChi.
    Reset_Geometry_Error();
    Get_PhiTheChi(m, phi, theta, chi, 'D');
    return !Geometry_Error_Flag;
}

// The columns of the result are the axes: p2 = (2,0,0) and p3 = (1,3,0) give the identity. If p2
// nearly coincides with the origin, e1 stays the x axis.
Mat3 frame_from_two_points(const Vec3& p2, const Vec3& p3) {
    Vec3 e1{1.0f, 0.0f, 0.0f};
    const float l2 = vector_length(p2);
    if (l2 >= small_length) e1 = divided(p2, l2);

    // As e1 has unit length, lr is the distance of atom 3 from the axis.
    Vec3 r = Vector_Product_R(e1, p3);
    float lr = vector_length(r);
    if (lr < small_length) {
        // Atom 3 on the axis: any perpendicular will do; take the coordinate axis
        // least aligned with e1.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(e1[i]) < std::fabs(e1[k])) k = i;
        // The smallest component of a unit vector is at most 0.577, so the new lr is at least
        // about 0.816 and the division below is well defined.
        Vec3 axis{};
        axis[k] = 1.0f;
        r = Vector_Product_R(e1, axis);
        lr = vector_length(r);
    }
    const Vec3 e3 = divided(r, lr);
    const Vec3 e2 = Vector_Product_R(e3, e1);

    Mat3 f{};
    for (int i = 0; i < 3; ++i) {
        f[i][0] = e1[i];
        f[i][1] = e2[i];
        f[i][2] = e3[i];
    }
    return f;
}

}  // namespace odx::molecule_geometry
