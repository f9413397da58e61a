#include "molecules/molecule_geometry.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx::molecule_geometry {

namespace {
constexpr float small_length = 1.0e-5f;

Vec3 difference(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 divided(const Vec3& v, float f) { return {v[0] / f, v[1] / f, v[2] / f}; }

float to_degrees(float angle, bool in_degrees) {
    return in_degrees ? static_cast<float>(static_cast<double>(angle) * Degrees_Per_Radian) : angle;
}
}  // namespace

float Torsion_Angle_Cartesian(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
    const Vec3 b1 = difference(p2, p1);
    const Vec3 b2 = difference(p3, p2);
    const Vec3 b3 = difference(p4, p3);
    const Vec3 c1 = Vector_Product_R(b1, b2);
    const Vec3 c2 = Vector_Product_R(b2, b3);
    const float l1 = vector_length(c1);
    const float l2 = vector_length(c2);
    if (l1 < small_length || l2 < small_length) return 0.0f;
    const float a = Acos_Deg_sp(dot_product(c1, c2) / l1 / l2);
    return dot_product(Vector_Product_R(c1, c2), b2) >= 0.0f ? -a : a;
}

float Point_Distance(const Vec3& a, const Vec3& b) { return vector_length(difference(a, b)); }

bool Get_PhiTheChi(const Mat3& m, float& phi, float& theta, float& chi, bool in_degrees) {
    const Mat3 mtm = matrix_product(transpose(m), m);
    float deviation = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) deviation += std::fabs(mtm[i][j] - (i == j ? 1.0f : 0.0f));
    if (deviation > 5.0e-5f) return false;

    float p = 0.0f, t = 0.0f, c = 0.0f;
    const float m33 = m[2][2];
    // With theta 0 or pi only phi + chi (or chi - phi) is defined: phi is set to 0 and
    // chi taken with its sign from the upper-left block (an arc cosine alone would
    // lose the sense of the rotation about z).
    if (std::fabs(m33 - 1.0f) < 1.0e-5f) {
        c = std::atan2(m[1][0], m[0][0]);
    } else if (std::fabs(m33 + 1.0f) < 1.0e-5f) {
        t = static_cast<float>(3.14159265358979323846);
        c = std::atan2(m[1][0], -m[0][0]);
    } else {
        t = std::acos(std::fmax(-1.0f, std::fmin(1.0f, m33)));
        p = std::atan2(m[1][2], m[0][2]);
        c = std::atan2(m[2][1], -m[2][0]);
    }
    phi = to_degrees(p, in_degrees);
    theta = to_degrees(t, in_degrees);
    chi = to_degrees(c, in_degrees);
    return true;
}

Mat3 frame_from_two_points(const Vec3& p2, const Vec3& p3) {
    Vec3 e1{1.0f, 0.0f, 0.0f};
    const float l2 = vector_length(p2);
    if (l2 >= small_length) e1 = divided(p2, l2);

    Vec3 r = Vector_Product_R(e1, p3);
    float lr = vector_length(r);
    if (lr < small_length) {
        // Atom 3 on the axis: any perpendicular will do; take the coordinate axis
        // least aligned with e1.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (std::fabs(e1[i]) < std::fabs(e1[k])) k = i;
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
