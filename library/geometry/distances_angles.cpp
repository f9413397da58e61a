/*
 * Computes distances, angles and torsion angles, some with standard deviations, and folds angles
 * and fractions into one period. Fractional differences go through cell.Cr_Orth_cel to Cartesian
 * axes before a length is taken. Angle_With_Sigma builds on three calls of Distance_With_Sigma,
 * and both torsion functions end in Torsion_Angle_Vectors. Vectors too short to define an angle
 * give 0, and Angle_With_Sigma also sets the geometry error state.
 */
#include "geometry/distances_angles.h"

#include <cmath>
#include <algorithm>
#include <cstddef>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx {

namespace {

Vec3 mat_vec(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

float dot3(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float norm3(const Vec3& a) { return std::sqrt(dot3(a, a)); }

Vec3 diff3(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Without a metric the components are taken as Cartesian; with one, each product becomes u * G *
// v, so vectors on oblique axes can be used directly. For (1, 0) and (1, 1) the sums are 1, 2 and
// 1, the cosine is 0.7071 and the angle 45 degrees.
float angle_of(std::span<const float> u, std::span<const float> v, const Matrix<float>* g) {
    // the longer vector would be read past the end of the shorter one
    const std::size_t n = std::min(u.size(), v.size());
    float uu = 0.0f, vv = 0.0f, uv = 0.0f;
    if (g == nullptr) {
        for (std::size_t i = 0; i < n; ++i) {
            uu += u[i] * u[i];
            vv += v[i] * v[i];
            uv += u[i] * v[i];
        }
    } else {
        // a vector longer than the metric would read past its rows or columns
        const std::size_t ng = std::min<std::size_t>(n, static_cast<std::size_t>(std::min(g->rows(), g->cols())));
        for (std::size_t i = 0; i < ng; ++i)
            for (std::size_t j = 0; j < ng; ++j) {
                const float gij = (*g)(static_cast<int>(i), static_cast<int>(j));
                uu += u[i] * gij * u[j];
                vv += v[i] * gij * v[j];
                uv += u[i] * gij * v[j];
            }
    }
    const float nu = std::sqrt(uu), nv = std::sqrt(vv);
    // A vector of almost no length has no direction, and dividing by it would give NaN or noise.
    if (nu < 1.0e-5f || nv < 1.0e-5f) return 0.0f;
    return Acos_Deg_sp(uv / nu / nv);
}

}  // namespace

float Distance_Fractional(const Vec3& x1, const Vec3& x2, const Cell_Type& cell) {
    return norm3(mat_vec(cell.Cr_Orth_cel, diff3(x2, x1)));
}

double Distance_Fractional(const Vec3d& x1, const Vec3d& x2, const Cell_Type& cell) {
    const Vec3d d{x2[0] - x1[0], x2[1] - x1[1], x2[2] - x1[2]};
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
        double r = 0.0;
        // The matrix elements are floats widened to double, so the extra precision is in the
        // coordinates and the sums.
        for (int j = 0; j < 3; ++j) r += static_cast<double>(cell.Cr_Orth_cel[i][j]) * d[j];
        s += r * r;
    }
    return std::sqrt(s);
}

// Without a code the points are Cartesian. Code S takes them as radius, angle from z and angle
// about z, both in degrees: (1, 90, 0) becomes (1, 0, 0). Any other code returns 0.
float Point_Distance(const Vec3& p1, const Vec3& p2, std::optional<char> code) {
    const char c = code ? *code : 'C';
    if (c == 'C' || c == 'c') return norm3(diff3(p2, p1));
    if (c == 'S' || c == 's') {
        auto cart = [](const Vec3& p) {
            const float st = Sin_Deg_sp(p[1]);
            return Vec3{p[0] * st * Cos_Deg_sp(p[2]), p[0] * st * Sin_Deg_sp(p[2]), p[0] * Cos_Deg_sp(p[1])};
        };
        return norm3(diff3(cart(p2), cart(p1)));
    }
    return 0.0f;
}

void Distance_With_Sigma(const Cell_Type& cell, const Orthonormal_Derivatives& deriv, const Vec3& x0,
                         const Vec3& x1, const Vec3& s0, const Vec3& s1, float& d, float& sd) {
    const Mat3& m = cell.Cr_Orth_cel;
    const Vec3 del = diff3(x1, x0);
    const Vec3 r = mat_vec(m, del);
    d = norm3(r);
    Vec3 g{};
    // g is the gradient of d with respect to x1, times d. For x0 it only changes sign, so the same
    // g serves both atoms once squared.
    for (int k = 0; k < 3; ++k) g[k] = m[0][k] * r[0] + m[1][k] * r[1] + m[2][k] * r[2];
    std::array<float, 6> t{};
    for (int k = 0; k < 6; ++k) {
        Vec3 dd{};
        for (int i = 0; i < 3; ++i)
            dd[i] = deriv[i][0][k] * del[0] + deriv[i][1][k] * del[1] + deriv[i][2][k] * del[2];
        // t[k] is d times the derivative of d by cell parameter k: 0 to 2 are the lengths, 3 to 5
        // the angles.
        t[k] = dot3(r, dd);
    }
    // s collects the variance times d squared, all errors taken as independent; hence the division
    // by d at the end. With a = 10 on orthogonal axes, a difference of 0.2 along a and a deviation
    // of 0.001 in x1, d is 2, g is 20, and sd is 0.02 / 2 = 0.01.
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float a = g[i] * s1[i], b = g[i] * s0[i];
        s += a * a + b * b;
    }
    for (int k = 0; k < 3; ++k) {
        const float a = t[k] * cell.lengths_sigma[k];
        s += a * a;
    }
    constexpr double q = 0.017453292519943295;
    for (int k = 0; k < 3; ++k) {
        // The deviations of the cell angles are converted from degrees to radians.
        const double a = static_cast<double>(t[k + 3]) * static_cast<double>(cell.angles_sigma[k]) * q;
        s = static_cast<float>(static_cast<double>(s) + a * a);
    }
    // The deviation of a zero distance is undefined; report 0 rather than NaN.
    sd = d > 0.0f ? std::sqrt(s) / d : 0.0f;
}

// The angle is the one at b, in degrees; d1 and d2 are its sides and d3 the distance opposite.
void Angle_With_Sigma(const Cell_Type& cell, const Orthonormal_Derivatives& deriv, const Vec3& a,
                      const Vec3& b, const Vec3& c, const Vec3& sa, const Vec3& sb, const Vec3& sc,
                      float& angle, float& sigma) {
    Reset_Geometry_Error();
    angle = 0.0f;
    sigma = 0.0f;
    float d1, s1, d2, s2, d3, s3;
    Distance_With_Sigma(cell, deriv, a, b, sa, sb, d1, s1);
    Distance_With_Sigma(cell, deriv, c, b, sc, sb, d2, s2);
    Distance_With_Sigma(cell, deriv, a, c, sa, sc, d3, s3);
    // a zero distance would give a NaN angle from the division by the lengths
    if (d1 <= 0.0001f || d2 <= 0.0001f || d3 <= 0.0001f) {
        Set_Geometry_Error("Some of the distances between atoms are zero! ");
        return;
    }
    // This is the cosine rule divided through by the sides: 3, 4 and 5 give 0.5 * (0.75 + 1.3333 -
    // 2.0833) = 0, so 90 degrees.
    const float cosa = 0.5f * (d1 / d2 + d2 / d1 - d3 * d3 / (d1 * d2));
    angle = Acos_Deg_sp(cosa);
    const float e1 = s3 * d3 / (d1 * d2), e2 = s1 / d1, e3 = s2 / d2;
    sigma = static_cast<float>(57.29577951308232 * static_cast<double>(std::sqrt(e1 * e1 + e2 * e2 + e3 * e3)));
}

float Angle_Between_Vectors(std::span<const int> u, std::span<const int> v, const Matrix<float>* g) {
    std::vector<float> fu(u.begin(), u.end()), fv(v.begin(), v.end());
    return angle_of(fu, fv, g);
}

float Angle_Between_Vectors(std::span<const float> u, std::span<const float> v, const Matrix<float>* g) {
    return angle_of(u, v, g);
}

float Torsion_Angle_Cartesian(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
    return Torsion_Angle_Vectors(diff3(p2, p1), diff3(p3, p2), diff3(p4, p3));
}

float Torsion_Angle_Vectors(const Vec3& b1, const Vec3& b2, const Vec3& b3) {
    const Vec3 c1 = Vector_Product_R(b1, b2);
    const Vec3 c2 = Vector_Product_R(b2, b3);
    // The sign comes from the side of b2 on which c1 x c2 points: a negative product gives a
    // positive angle. When it is exactly zero s is 1, so a flat trans chain gives -180.
    const float s = dot3(Vector_Product_R(c1, c2), b2) < 0.0f ? -1.0f : 1.0f;
    const float n1 = norm3(c1), n2 = norm3(c2);
    // Two successive bonds in one line define no plane, and the torsion is reported as 0.
    if (n1 < 1.0e-5f || n2 < 1.0e-5f) return 0.0f;
    return -s * Acos_Deg_sp(dot3(c1, c2) / (n1 * n2));
}

float Reduce_Angle(float x) {
    constexpr double pi = 3.141592653589793;
    constexpr double twopi = 6.283185307179586;
    constexpr double sixpi = 18.84955592153876;
    // Radians are folded to above -pi and up to pi. Adding three full turns keeps the argument of
    // fmod from being negative for x down to -6 pi. For x = 4 the remainder is 4, above pi, and
    // the result is -2.2832.
    const double r = std::fmod(static_cast<double>(x) + sixpi, twopi);
    return static_cast<float>(r > pi ? r - twopi : r);
}

std::vector<float> Reduce_Angle(std::span<const float> x) {
    std::vector<float> r(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_Angle(x[i]);
    return r;
}

float Reduce_Fractional(float x) {
    // The shift by 10 makes trunc act as a floor for x down to -10: -0.25 becomes 9.75 and gives
    // 0.75, while 1.25 gives 0.25. The result is at least 0 and below 1.
    const float y = x + 10.0f;
    return y - std::trunc(y);
}

std::vector<float> Reduce_Fractional(std::span<const float> x) {
    std::vector<float> r(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_Fractional(x[i]);
    return r;
}

}  // namespace odx
