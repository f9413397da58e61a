/*
 * Builds rotation matrices from angles and recovers angles or an axis from matrices, all in the
 * column-vector convention. The Euler product fixes the element positions that Get_PhiTheChi reads
 * back, so the two must change together. Both decompositions first pass the matrix through one
 * orthogonality test and treat a vanishing or straight middle angle separately.
 * Orientation_From_Three_Points builds a frame and relies on Get_PhiTheChi both for its angles and
 * for reporting a degenerate frame.
 */
#include "geometry/rotation_matrices.h"

#include <cmath>

#include "cell/cell_conversions.h"
#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx {

namespace {

constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;

bool in_degrees(std::optional<char> code) { return code && (*code == 'D' || *code == 'd'); }

float to_radians(float a, std::optional<char> code) {
    // The product is formed in double and rounded once, which keeps the float result as close as
    // possible.
    return in_degrees(code) ? static_cast<float>(static_cast<double>(a) * deg_to_rad) : a;
}

float out_angle(float a, std::optional<char> code) {
    return in_degrees(code) ? static_cast<float>(static_cast<double>(a) * rad_to_deg) : a;
}

bool orthogonal(const Mat3& r) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Element (i, j) of R^T R, the product of two columns. An off-diagonal error counts
            // twice, as (i, j) and (j, i). The determinant is not tested, so a reflection also
            // passes, while a NaN element fails the final comparison.
            const float p = r[0][i] * r[0][j] + r[1][i] * r[1][j] + r[2][i] * r[2][j];
            sum += std::fabs(p - (i == j ? 1.0f : 0.0f));
        }
    return sum <= 5.0e-5f;
}

float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 normalised(const Vec3& v) {
    const float l = length(v);
    if (l <= 0.0f) return v;  // a zero vector would give NaN components
    return {v[0] / l, v[1] / l, v[2] / l};
}

Vec3 mat_vec(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

}  // namespace

Mat3 Rotation_Matrix_X(float angle, std::optional<char> code) {
    const float a = to_radians(angle, code), c = std::cos(a), s = std::sin(a);
    // Each column is the image of a basis vector; at 90 degrees y goes to z here, z to x in the Y
    // matrix and x to y in the Z matrix.
    return {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

Mat3 Rotation_Matrix_Y(float angle, std::optional<char> code) {
    const float a = to_radians(angle, code), c = std::cos(a), s = std::sin(a);
    return {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

Mat3 Rotation_Matrix_Z(float angle, std::optional<char> code) {
    const float a = to_radians(angle, code), c = std::cos(a), s = std::sin(a);
    return {{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

Mat3 Euler_Rotation_Matrix(float phi, float theta, float chi, std::optional<char> code) {
    const float a1 = to_radians(phi, code), a2 = to_radians(theta, code), a3 = to_radians(chi, code);
    const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    const float c3 = std::cos(a3), s3 = std::sin(a3);
    // The third column carries phi and the third row chi, each multiplied by sin(theta). With
    // theta = 0 the matrix reduces to a single turn by phi + chi about z.
    return {{{c1 * c2 * c3 - s1 * s3, -c1 * c2 * s3 - s1 * c3, c1 * s2},
             {s1 * c2 * c3 + c1 * s3, c1 * c3 - s1 * c2 * s3, s1 * s2},
             {-s2 * c3, s2 * s3, c2}}};
}

void Get_PhiTheChi(const Mat3& r, float& phi, float& theta, float& chi, std::optional<char> code) {
    if (!orthogonal(r)) {
        Set_Geometry_Error(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
        return;
    }
    float p = 0.0f, t = 0.0f, c = 0.0f;
    // With theta 0 or pi only the combined turn about z is defined: phi = 0 and chi
    // carries it with its sign, so that the angles rebuild the matrix. arccos(R11) would
    // drop the sign: Rz(-30) would come back as chi = +30, and a rigid body or molecule
    // rebuilt from its angles would be turned the wrong way about z.
    if (std::fabs(r[2][2] - 1.0f) < 1.0e-5f) {
        // The tolerance on cos(theta) means that a theta below about 0.26 degrees is returned as
        // exactly 0.
        c = std::atan2(r[1][0], r[0][0]);
    } else if (std::fabs(r[2][2] + 1.0f) < 1.0e-5f) {
        t = 3.1415927f;
        // With phi = 0 and theta = pi the first column is (-cos chi, sin chi, 0), hence the minus
        // sign on R11 only.
        c = std::atan2(r[1][0], -r[0][0]);
    } else {
        t = std::acos(r[2][2]);
        // sin(theta) is positive between 0 and pi, so this common factor leaves both atan2
        // quadrants correct.
        p = std::atan2(r[1][2], r[0][2]);
        c = std::atan2(r[2][1], -r[2][0]);
    }
    phi = out_angle(p, code);
    theta = out_angle(t, code);
    chi = out_angle(c, code);
}

void Get_OmegaChiPhi(const Mat3& r, float& omega, float& chi, float& phi, std::optional<char> code) {
    if (!orthogonal(r)) {
        Set_Geometry_Error(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
        return;
    }
    float o = 0.0f, c = 0.0f, p = 0.0f;
    if (std::fabs(r[2][2] - 1.0f) < 1.0e-5f) {
        // With chi = 0 the matrix is Rz(-phi), whose first row begins cos phi, sin phi; omega
        // stays 0.
        p = std::atan2(r[0][1], r[0][0]);
    } else if (std::fabs(r[2][2] + 1.0f) < 1.0e-5f) {
        // omega = 0, chi = pi: R11 = -cos phi, R12 = -sin phi.
        c = 3.1415927f;
        p = std::atan2(-r[0][1], -r[0][0]);
    } else {
        // The same elements as in Get_PhiTheChi, with the signs changed because omega and phi
        // enter as negative turns. Taking chi from atan2 of a root that is not negative keeps it
        // within 0 to pi.
        o = std::atan2(-r[1][2], r[0][2]);
        p = std::atan2(-r[2][1], -r[2][0]);
        c = std::atan2(std::sqrt(r[2][0] * r[2][0] + r[2][1] * r[2][1]), r[2][2]);
    }
    omega = out_angle(o, code);
    chi = out_angle(c, code);
    phi = out_angle(p, code);
}

void Rotation_Between_Vectors(const Vec3& u, const Vec3& v, Mat3& r, Vec3* axis, float* angle) {
    // Cleared first, so the early return for parallel vectors leaves both outputs defined.
    if (angle) *angle = 0.0f;
    if (axis) *axis = Vec3{};
    int m = 0, o = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(u[i]) > std::fabs(u[m])) m = i;
        if (std::fabs(v[i]) > std::fabs(v[o])) o = i;
    }
    bool parallel = false;
    if (m == o) {
        if (std::fabs(v[o]) <= 1.0e-5f) {
            parallel = true;
        } else {
            // f scales v onto u through their largest components, which avoids dividing by a small
            // one. For u = (2, 0, 0) and v = (-1, 0, 0), f is -2, no component differs, and the
            // negative product below selects -I.
            const float f = u[m] / v[o];
            parallel = true;
            for (int i = 0; i < 3; ++i)
                if (std::fabs(u[i] - f * v[i]) > 1.0e-5f) parallel = false;
        }
    }
    if (parallel) {
        const float e = u[m] * v[o] < 0.0f ? -1.0f : 1.0f;
        r = {{{e, 0.0f, 0.0f}, {0.0f, e, 0.0f}, {0.0f, 0.0f, e}}};
        return;
    }
    const Vec3 ax = Vector_Product_R(u, v);
    const float uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const float ang = Acos_Deg_sp(uv / (length(v) * length(u)));
    r = Rotation_Matrix_About_Axis(ax, ang);
    if (axis) *axis = ax;
    if (angle) *angle = ang;
}

void Rotation_Axis_Angle(const Mat3& r, Vec3& axis, float& angle) {
    float c = (r[0][0] - 1.0f + r[1][1] + r[2][2]) * 0.5f;
    // The trace of a rotation is 1 + 2 cos(angle); rounding can push the cosine slightly beyond 1
    // in size, outside the domain of the arccosine.
    c = std::fmax(-1.0f, std::fmin(1.0f, c));
    angle = Acos_Deg_sp(c);
    // At 180 degrees the matrix is symmetric, so the differences used in the other branch vanish.
    // The diagonal then gives the axis, since R_ii + 1 is twice the square of its unit component;
    // the x component is taken as not negative. A half turn about the xy diagonal gives (1, 1, 0).
    if (std::fabs(std::fabs(angle) - 180.0f) < 0.001f) {
        // Rounding may leave R_ii + 1 a hair below zero.
        auto root = [](float x) { return std::sqrt(std::fmax(0.0f, x + 1.0f)); };
        axis = {root(r[0][0]), (r[0][1] < 0.0f ? -1.0f : 1.0f) * root(r[1][1]),
                (r[0][2] < 0.0f ? -1.0f : 1.0f) * root(r[2][2])};
    } else {
        // The length of this vector is twice the sine of the angle, so the identity gives a zero
        // axis.
        axis = {r[1][2] - r[2][1], r[2][0] - r[0][2], r[0][1] - r[1][0]};
    }
}

void Orientation_From_Three_Points(const Vec3& x1, const Vec3& x2, const Vec3& x3, const Mat3& cr_orth, float& phi,
                                   float& theta, float& chi, Mat3* frame, std::optional<char> code) {
    const Vec3 ez = normalised(mat_vec(cr_orth, {x1[0] - x3[0], x1[1] - x3[1], x1[2] - x3[2]}));
    const Vec3 w = normalised(mat_vec(cr_orth, {x2[0] - x3[0], x2[1] - x3[1], x2[2] - x3[2]}));
    const Vec3 ey = normalised(Vector_Product_R(ez, w));
    // Already of unit length, as ey and ez are perpendicular unit vectors.
    const Vec3 ex = Vector_Product_R(ey, ez);
    Mat3 r{};
    for (int i = 0; i < 3; ++i) {
        r[i][0] = ex[i];
        r[i][1] = ey[i];
        r[i][2] = ez[i];
    }
    // The frame is handed out before the orthogonality test. If the points are exactly collinear
    // or x1 equals x3, a zero column makes Get_PhiTheChi set the error state and leave the angles
    // alone, but frame has been written.
    if (frame) *frame = r;
    Get_PhiTheChi(r, phi, theta, chi, code);
}

}  // namespace odx
