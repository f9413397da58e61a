/*
 * Builds a rotation matrix from three angles, and converts one atom between internal and Cartesian
 * coordinates. Placement uses an orthonormal frame at p1: u points to p2, n is normal to the plane
 * of the references, and m = n x u lies in that plane on the side of p3. The functions keep no
 * state.
 */
#include "molecules/molecule_orientation.h"
#include "geometry/distances_angles.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx {

void Orientation_Matrix_From_Angles(std::string_view kind, float angle1, float angle2, float angle3, Mat3& m) {
    float a = angle1, b = angle2, c = angle3;
    if (kind == "E") {
        // With angles 0, b, 0 the two shifts turn the middle rotation into one about x by -b; with
        // b = 0 they cancel.
        a = angle1 + 90.0f;
        c = angle3 - 90.0f;
    }
    const float ca = Cos_Deg_sp(a), sa = Sin_Deg_sp(a);
    const float cb = Cos_Deg_sp(b), sb = Sin_Deg_sp(b);
    const float cc = Cos_Deg_sp(c), sc = Sin_Deg_sp(c);
    m[0][0] = ca * cb * cc - sa * sc;
    m[0][1] = -ca * cb * sc - sa * cc;
    m[0][2] = ca * sb;
    m[1][0] = sa * cb * cc + ca * sc;
    m[1][1] = ca * cc - sa * cb * sc;
    m[1][2] = sa * sb;
    m[2][0] = -sb * cc;
    m[2][1] = sb * sc;
    m[2][2] = cb;
}

void Get_Cartesian_From_Z(const Vec3& z, Vec3& x, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const float d = z[0];
    const float ct = Cos_Deg_sp(z[1]);
    const float st = std::sqrt(std::fabs(1.0f - ct * ct));
    const float cp = Cos_Deg_sp(z[2]);

    const Vec3 a{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const Vec3 b{p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
    const float la = vector_length(a);
    const Vec3 u{a[0] / la, a[1] / la, a[2] / la};
    Vec3 n = Vector_Product_R(a, b);
    const float ln = vector_length(n);
    n = {n[0] / ln, n[1] / ln, n[2] / ln};
    const Vec3 m = Vector_Product_R(n, u);

    const float q1 = d * ct;
    const float q2 = d * st * cp;
    // The root gives d sin(theta) |sin(tau)|, and the sign of z[2] restores the side. Hence tau
    // must lie in -180..180: 270 would be placed like 90.
    float q3 = d * std::sqrt(std::fabs(1.0f - ct * ct - cp * cp * st * st));
    if (z[2] < 0.0f) q3 = -q3;
    for (int i = 0; i < 3; ++i) x[i] = p1[i] + q1 * u[i] + q2 * m[i] + q3 * n[i];
}

void Get_Z_From_Cartesian(Vec3& z, const Vec3& x, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const Vec3 v{x[0] - p1[0], x[1] - p1[1], x[2] - p1[2]};
    const Vec3 w{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const float d = vector_length(v);
    const float theta = Acos_Deg_sp(dot_product(v, w) / (d * vector_length(w)));
    float tau = Torsion_Angle_Cartesian(x, p1, p2, p3);
    // -180 and 180 are the same torsion, so one value stands for both.
    if (std::fabs(tau + 180.0f) <= 0.001f) tau = 180.0f;
    z = {d, theta, tau};
}

}  // namespace odx
