/*
 * Computes the torsion angle of four atoms and propagates their positional errors into it.
 * Positions and sigmas are first carried into Cartesian axes with the cell's matrix, and bond
 * lengths, bond angles and the torsion follow from dot and cross products. Each degenerate
 * geometry is rejected before the division it would spoil. The results are zeroed at the start and
 * filled in at the very end, while the shared geometry error state tells success from failure.
 */
#include "geometry/torsion_angle.h"

#include <cmath>

#include "geometry/geometry_state.h"
#include "geometry3d/math3d.h"

namespace odx {

namespace {

Vec3 times(const Mat3& m, const Vec3& x) {
    return {m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2], m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
            m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]};
}
// Sigmas have no sign, so the matrix elements enter by size: two contributions add up even where
// the coordinates themselves would partly cancel.
Vec3 abs_times(const Mat3& m, const Vec3& s) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = std::fabs(m[i][0]) * s[0] + std::fabs(m[i][1]) * s[1] + std::fabs(m[i][2]) * s[2];
    return r;
}
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 scaled(const Vec3& a, float f) { return {a[0] * f, a[1] * f, a[2] * f}; }
float to_degrees(float r) { return static_cast<float>(static_cast<double>(r) * 57.29577951308232); }

}  // namespace

void Torsion_and_Sigma(const Cell_Type& cell, const Vec3& x1, const Vec3& x2, const Vec3& x3, const Vec3& x4,
                       const Vec3& s1, const Vec3& s2, const Vec3& s3, const Vec3& s4, float& tau,
                       float& sigma_tau) {
    Reset_Geometry_Error();
    tau = 0.0f;
    sigma_tau = 0.0f;
    const Mat3& m = cell.Cr_Orth_cel;
    const Vec3 c1 = times(m, x1), c2 = times(m, x2), c3 = times(m, x3), c4 = times(m, x4);
    const Vec3 sc[4] = {abs_times(m, s1), abs_times(m, s2), abs_times(m, s3), abs_times(m, s4)};

    // r1 and r2 both end at atom 2, and r2 and r3 both start at atom 3, so ca and cb below are the
    // cosines of the bond angles at atoms 2 and 3 without a change of sign.
    const Vec3 r1 = minus(c2, c1), r2 = minus(c2, c3), r3 = minus(c4, c3);
    const float l1 = std::sqrt(dot(r1, r1)), l2 = std::sqrt(dot(r2, r2)), l3 = std::sqrt(dot(r3, r3));
    if (l1 <= 1.0e-4f || l2 <= 1.0e-4f || l3 <= 1.0e-4f) {
        Set_Geometry_Error("Some of the distances between atoms are zero! ");
        return;
    }
    const std::string problem = "Problem in Torsion and Sigma routine!. Please check!";
    const Vec3 e1 = scaled(r1, 1.0f / l1), e2 = scaled(r2, 1.0f / l2), e3 = scaled(r3, 1.0f / l3);
    const float ca = dot(e1, e2), cb = dot(e2, e3);
    // A cosine of 0.9999 means a bond angle within about 0.8 degrees of 0 or 180. Beyond it sa or
    // sb, which are divisors below, would be nearly zero.
    if (std::fabs(ca) > 0.9999f || std::fabs(cb) > 0.9999f) {
        Set_Geometry_Error(problem);
        return;
    }
    const float sa = std::sqrt(1.0f - ca * ca), sb = std::sqrt(1.0f - cb * cb);
    const float p = sa * sb;
    if (std::fabs(p) < 1.0e-5f) {
        Set_Geometry_Error(problem);
        return;
    }
    const Vec3 u = Vector_Product_R(e2, e1), w = Vector_Product_R(e3, e2);
    // The cross products have lengths sa and sb, so dividing by p leaves the pure cosine, and the
    // triple product gives the sine with its sign. atan2 needs both to cover the full circle.
    const float cos_t = dot(w, u) / p;
    const float sin_t = dot(e3, u) / p;
    float t = to_degrees(std::atan2(sin_t, cos_t));
    if (t > 180.0f) t -= 360.0f;

    float sig[4];
    for (int i = 0; i < 4; ++i) sig[i] = std::sqrt(dot(sc[i], sc[i]) * (1.0f / 3.0f));

    const float t1 = sig[0] / (sa * l1);
    const float t2 = (l2 - l1 * ca) / (sa * l1);
    const float t3 = (l2 - l3 * cb) / (sb * l3);
    const float t4 = sig[3] / (sb * l3);
    const float ka = ca / sa, kb = cb / sb;
    const float q2 = sig[1] / l2, q3 = sig[2] / l2;
    // These are variances in square radians. An end atom counts by its distance from the middle
    // bond's line; atoms 2 and 3 also move the plane at the far end, hence the mixed terms with
    // cos_t.
    const float v = t1 * t1 + q2 * q2 * (kb * (kb - 2.0f * t2 * cos_t) + t2 * t2) +
                    q3 * q3 * (ka * (ka - 2.0f * t3 * cos_t) + t3 * t3) + t4 * t4;
    // Each bracket is at least a squared difference as long as cos_t stays within -1 to 1, so a
    // negative sum can come only from rounding; it is caught before the square root.
    if (v < 0.0f) {
        Set_Geometry_Error(problem);
        return;
    }
    tau = t;
    sigma_tau = to_degrees(std::sqrt(v));
}

}  // namespace odx
