/*
 * Re-expresses vectors and the six displacement terms by means of the matrices, metric tensors and
 * lengths held in a Cell_Type, which must already be filled and agree with one another. The vector
 * and rotation functions share one matrix-times-vector helper. The tensor functions come in
 * forward and inverse pairs that scale each term on its own, so a round trip returns the input up
 * to float rounding. No function alters the cell or keeps state between calls.
 */
#include "cell/cell_conversions.h"

#include <cmath>
#include <limits>

#include "math/degree_trigonometry.h"
#include "text/fixed_text.h"

namespace odx {

namespace {
// Four times two_pi2, so B to U to beta matches the direct factor 0.25 of B_To_Betas.
constexpr float eight_pi2 = 78.95683f;
constexpr float two_pi2 = 19.739208f;

Vec3 mul(const Mat3& m, const Vec3& v) {
    Vec3 w{};
    for (int i = 0; i < 3; ++i) w[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return w;
}
}  // namespace

Vec3 Vector_To_Cartesian(std::string_view code, const Vec3& v, const Cell_Type& cell) {
    const std::string_view c = ftext::trim_right(code);
    if (c == "d" || c == "D") return mul(cell.Cr_Orth_cel, v);
    // GR first turns reciprocal components into direct ones, which Cr_Orth_cel expects; the bld
    // case mirrors this with GD.
    if (c == "r" || c == "R") return mul(cell.Cr_Orth_cel, mul(cell.GR, v));
    if (c == "bl" || c == "BL") return mul(cell.BL_M, v);
    if (c == "bld" || c == "BLD") return mul(cell.BL_M, mul(cell.GD, v));
    return {0.0f, 0.0f, 0.0f};
}

Vec3 Cartesian_Unit_Vector(std::string_view code, const Vec3& v, const Cell_Type& cell) {
    Vec3 w = Vector_To_Cartesian(code, v, cell);
    const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // A zero vector, including the one from an unknown code, is returned unchanged instead of
    // becoming NaN.
    if (len > 0.0f)
        for (auto& x : w) x /= len;
    return w;
}

// Mixed terms use products of reciprocal lengths, not GR off-diagonals, which would bring in the
// angles. With B11 = 2 and GR[0][0] = 0.01, beta11 is 0.005.
Six B_To_Betas(const Six& b, const Cell_Type& cell) {
    const Vec3& r = cell.rlengths;
    return {b[0] * 0.25f * cell.GR[0][0], b[1] * 0.25f * cell.GR[1][1], b[2] * 0.25f * cell.GR[2][2],
            b[3] * 0.25f * r[0] * r[1],   b[4] * 0.25f * r[0] * r[2],   b[5] * 0.25f * r[1] * r[2]};
}

Six Betas_To_B(const Six& beta, const Cell_Type& cell) {
    const Vec3& r = cell.rlengths;
    return {4.0f * beta[0] / cell.GR[0][0], 4.0f * beta[1] / cell.GR[1][1], 4.0f * beta[2] / cell.GR[2][2],
            4.0f * beta[3] / (r[0] * r[1]), 4.0f * beta[4] / (r[0] * r[2]), 4.0f * beta[5] / (r[1] * r[2])};
}

Six U_To_Betas(const Six& u, const Cell_Type& cell) {
    const Vec3& r = cell.rlengths;
    return {u[0] * two_pi2 * cell.GR[0][0], u[1] * two_pi2 * cell.GR[1][1], u[2] * two_pi2 * cell.GR[2][2],
            u[3] * two_pi2 * r[0] * r[1],   u[4] * two_pi2 * r[0] * r[2],   u[5] * two_pi2 * r[1] * r[2]};
}

Six Betas_To_U(const Six& beta, const Cell_Type& cell) {
    const Vec3& r = cell.rlengths;
    return {beta[0] / (cell.GR[0][0] * two_pi2), beta[1] / (cell.GR[1][1] * two_pi2),
            beta[2] / (cell.GR[2][2] * two_pi2), beta[3] / (two_pi2 * r[0] * r[1]),
            beta[4] / (two_pi2 * r[0] * r[2]),   beta[5] / (two_pi2 * r[1] * r[2])};
}

Six B_To_U(const Six& b) {
    Six u;
    for (int i = 0; i < 6; ++i) u[i] = b[i] / eight_pi2;
    return u;
}

Six U_To_B(const Six& u) {
    Six b;
    for (int i = 0; i < 6; ++i) b[i] = u[i] * eight_pi2;
    return b;
}

// Dotting rows keeps the mixed terms that an isotropic value has in an oblique cell.
Six Biso_To_Betas(float biso, const Cell_Type& cell) {
    const Mat3& o = cell.Orth_Cr_cel;
    auto rowdot = [&o](int i, int j) { return o[i][0] * o[j][0] + o[i][1] * o[j][1] + o[i][2] * o[j][2]; };
    const float f = biso / 4.0f;
    return {f * rowdot(0, 0), f * rowdot(1, 1), f * rowdot(2, 2), f * rowdot(0, 1), f * rowdot(0, 2), f * rowdot(1, 2)};
}

// Terms 12, 13 and 23 pair with gamma, beta and alpha. In an orthogonal cell the cosines vanish,
// so diagonal terms 0.01, 0.02, 0.03 give 0.02.
float Isotropic_U_Equivalent(const Cell_Type& cell, const Six& u) {
    const Vec3& l = cell.lengths;
    const Vec3& r = cell.rlengths;
    const float ca = Cos_Deg_sp(cell.angles[0]), cb = Cos_Deg_sp(cell.angles[1]), cg = Cos_Deg_sp(cell.angles[2]);
    const float s = u[0] * l[0] * l[0] * r[0] * r[0] + u[1] * l[1] * l[1] * r[1] * r[1] +
                    u[2] * l[2] * l[2] * r[2] * r[2] + 2.0f * u[3] * l[0] * l[1] * r[0] * r[1] * cg +
                    2.0f * u[4] * l[0] * l[2] * r[0] * r[2] * cb + 2.0f * u[5] * l[1] * l[2] * r[1] * r[2] * ca;
    return 0.33333334f * s;
}

Mat3 Rotation_Matrix_About_Axis(const Vec3& axis, float angle, const Cell_Type* cell) {
    Vec3 n = cell ? mul(cell->Cr_Orth_cel, axis) : axis;
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // An axis of practically no length falls back to z, avoiding a division by zero.
    if (len < std::numeric_limits<float>::min()) n = {0.0f, 0.0f, 1.0f};
    else
        for (auto& x : n) x /= len;
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle), t = 1.0f - c;
    const float x = n[0], y = n[1], z = n[2];
    // The matrix acts on Cartesian column vectors, even when a cell is given: 90 degrees about z
    // takes x to y.
    return {{{c + t * x * x, t * x * y - s * z, t * x * z + s * y},
             {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
             {t * x * z - s * y, t * y * z + s * x, c + t * z * z}}};
}

}  // namespace odx
