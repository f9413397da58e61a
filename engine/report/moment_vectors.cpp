/*
 * Turns a moment given by modulus and angles into crystal components and applies column-stored 3x3
 * matrices to vectors; the routines keep no state and share only the 1-based element accessor.
 */
#include "report/moment_vectors.h"

#include "math/degree_trigonometry.h"

namespace korvane {

namespace {
float at(const Column_Matrix& m, int i, int j) { return m[static_cast<std::size_t>((i - 1) + 3 * (j - 1))]; }
}  // namespace

void Spherical_Moment_To_Crystal_Angles(float M, float phi, float theta, float gamma, Vector3& out) {
    const float st = odx::Sin_Deg_sp(theta), ct = odx::Cos_Deg_sp(theta);
    const float sp = odx::Sin_Deg_sp(phi), cp = odx::Cos_Deg_sp(phi);
    const float sg = odx::Sin_Deg_sp(gamma), cg = odx::Cos_Deg_sp(gamma);
    // The b component is the Cartesian y over sin gamma, and its projection is taken off the a
    // component, so gamma must not be 0 or 180. With M 2, phi and theta 90 and gamma 120, out is
    // about (1.155, 2.309, 0); at gamma 90 the correction vanishes.
    out[0] = M * st * cp - M * st * sp * cg / sg;
    out[1] = M * st * sp / sg;
    out[2] = M * ct;
}

void Spherical_Moment_To_Crystal(float M, float phi, float theta, const Column_Matrix& R, const Vector3& f,
                                 Vector3& out) {
    const float st = odx::Sin_Deg_sp(theta);
    const Vector3 v{M * st * odx::Cos_Deg_sp(phi), M * st * odx::Sin_Deg_sp(phi), M * odx::Cos_Deg_sp(theta)};
    for (int i = 1; i <= 3; ++i) {
        float s = 0.0f;
        for (int j = 1; j <= 3; ++j) s += at(R, i, j) * v[static_cast<std::size_t>(j - 1)];
        out[static_cast<std::size_t>(i - 1)] = f[static_cast<std::size_t>(i - 1)] * s;
    }
}

void Apply_Operator_Vector(const Column_Matrix& R, const Vector3& v, Vector3& out, const Vector3& t, int n) {
    Vector3 o{};
    for (int i = 1; i <= 3; ++i) {
        float s = 0.0f;
        for (int j = 1; j <= 3; ++j) s += at(R, i, j) * v[static_cast<std::size_t>(j - 1)];
        o[static_cast<std::size_t>(i - 1)] = s + static_cast<float>(n) * t[static_cast<std::size_t>(i - 1)];
    }
    // Collected in o first, so out may be the same array as v or t.
    out = o;
}

void Transform_Relative_Position(const Column_Matrix& M, const Vector3& r0, Vector3& r) {
    // The differences are taken before r is overwritten; the swapped indices below apply the
    // transpose of M.
    const Vector3 d{r[0] - r0[0], r[1] - r0[1], r[2] - r0[2]};
    for (int i = 1; i <= 3; ++i) {
        float s = 0.0f;
        for (int j = 1; j <= 3; ++j) s += at(M, j, i) * d[static_cast<std::size_t>(j - 1)];
        r[static_cast<std::size_t>(i - 1)] = s;
    }
}

}  // namespace korvane
