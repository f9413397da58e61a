/*
 * Turns the six coefficients A to F of a reciprocal metric into cell lengths and angles in
 * degrees, with standard deviations by linear error propagation. Two entry points build a full
 * symmetric covariance matrix, pass it to solve, and put the deviations on the diagonal of M,
 * whose other entries remain covariances of the coefficients. A separate test looks at which
 * coefficients are refined or non-zero and tells which cell values no refined coefficient can
 * change.
 */
#include "profiles/direct_cell.h"

#include <cmath>

namespace korvane {

namespace {

using Grad = std::array<float, 6>;  // d/dA .. d/dF
constexpr float deg = 180.0f / 3.1415927f;

// Propagated variance J cov J^T; a sum that rounding makes negative becomes 0, so the square roots
// of the callers stay real.
float variance(const Grad& J, const Mat6& cov) {
    float v = 0.0f;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) v += J[i] * J[k] * cov[i][k];
    return v > 0.0f ? v : 0.0f;
}

// Cell and sigmas from coefficients c and a full symmetric covariance matrix.
void solve(const Cell6& c, const Mat6& cov, float s, Cell6& cell, Cell6& sig) {
    // X is four times the determinant of the metric with diagonal A, B, C and off-diagonal halves
    // of D, E, F; u, r and w are four times its diagonal cofactors, so the fours cancel. With A =
    // B = C = 0.0625 and no cross terms, X = 0.0009765625, u = 0.015625 and a = sqrt(16) = 4.
    const float A = c[0], B = c[1], C = c[2], D = c[3], E = c[4], F = c[5];
    const float X = 4 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
    const Grad dX{4 * B * C - D * D, 4 * A * C - E * E, 4 * A * B - F * F, E * F - 2 * A * D, D * F - 2 * B * E,
                  D * E - 2 * C * F};
    const float u = 4 * B * C - D * D, r = 4 * A * C - E * E, w = 4 * A * B - F * F;
    const Grad du{0, 4 * C, 4 * B, -2 * D, 0, 0}, dr{4 * C, 0, 4 * A, 0, -2 * E, 0}, dw{4 * B, 4 * A, 0, 0, 0, -2 * F};
    // Lengths: a^2 = |u/X|, b^2 = |r/X|, c^2 = |w/X|.
    const float nums[3] = {u, r, w};
    const Grad* dnums[3] = {&du, &dr, &dw};
    for (int i = 0; i < 3; ++i) {
        const float q = nums[i] / X;
        const float sign = q < 0.0f ? -1.0f : 1.0f;
        cell[i] = std::sqrt(std::fabs(q));
        Grad J;
        for (int p = 0; p < 6; ++p) J[p] = sign * ((*dnums[i])[p] * X - nums[i] * dX[p]) / (X * X);
        // A degenerate metric (a = 0) would give an infinite deviation.
        sig[i] = cell[i] > 0.0f ? std::sqrt(variance(J, cov) * s) / (2.0f * cell[i]) : 0.0f;
    }
    // Angles: cos^2 = N^2/(P R).
    struct Angle {
        float N;
        Grad dN;
        float P, R;
        const Grad *dP, *dR;
    } ang[3] = {
        {E * F - 2 * A * D, {-2 * D, 0, 0, -2 * A, F, E}, w, r, &dw, &dr},
        {D * F - 2 * B * E, {0, -2 * E, 0, F, -2 * B, D}, u, w, &du, &dw},
        {D * E - 2 * C * F, {0, 0, -2 * F, E, D, -2 * C}, r, u, &dr, &du},
    };
    // The arctangent yields only 0 to 90 degrees, so the sign of N picks the obtuse angle at the
    // end. With A = B = C = F = 1 and D = E = 0, the third angle has N = -2 and P R = 16, so t =
    // 0.25, the arctangent gives 60 and the result is 120.
    for (int i = 0; i < 3; ++i) {
        const Angle& a = ang[i];
        const float Dd = a.P * a.R;
        const float t = a.N * a.N / Dd;
        if (std::fabs(t) > 1.0e-10f) {
            cell[3 + i] = deg * std::atan(std::sqrt(std::fabs(1.0f - t) / t));
            Grad J;
            for (int p = 0; p < 6; ++p) {
                const float dD = (*a.dP)[p] * a.R + a.P * (*a.dR)[p];
                J[p] = 2.0f * a.N * a.dN[p] / Dd - a.N * a.N * dD / (Dd * Dd);
            }
            // An angle of exactly 0 or 180 (t = 1) would give an infinite deviation.
            const float den = 2.0f * std::sqrt(std::fabs(t * (1.0f - t)));
            sig[3 + i] = den > 0.0f ? std::sqrt(variance(J, cov) * s) / den * deg : 0.0f;
        } else {
            cell[3 + i] = 90.0f;
            sig[3 + i] = 0.0f;
        }
        if (a.N < 0.0f) cell[3 + i] = 180.0f - cell[3 + i];
    }
    // An angle whose own cross term has no variance reports no deviation, even where the other
    // coefficients would contribute one.
    if (std::fabs(cov[3][3]) <= 1.0e-30f) sig[3] = 0.0f;
    if (std::fabs(cov[4][4]) <= 1.0e-30f) sig[4] = 0.0f;
    if (std::fabs(cov[5][5]) <= 1.0e-30f) sig[5] = 0.0f;
    if (std::fabs(cell[0] - cell[1]) < 1.0e-9f) sig[0] = sig[1];
}

}  // namespace

void Cell_And_Sigmas_From_Refinement(const Cell6& coef, const std::array<int, 6>& num, const Cell6& mult,
                                     const std::function<float(int, int)>& V, Mat6& M, Cell6& cell) {
    Mat6 cov{};
    // Coefficients sharing a parameter number come out fully correlated, each scaled by its own
    // multiplier; number 0 means not refined and leaves its row and column zero.
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k)
            cov[i][k] = (num[i] != 0 && num[k] != 0) ? mult[i] * mult[k] * V(num[i], num[k]) : 0.0f;
    Cell6 sig{};
    solve(coef, cov, 1.0f, cell, sig);
    M = cov;
    for (int i = 0; i < 6; ++i) M[i][i] = sig[i];
}

std::array<bool, 6> Cell_Values_Without_Refined_Terms(const Cell6& coef, const std::array<int, 6>& num) {
    // Cross term of each pair of axes: (b, c) D, (a, c) E, (a, b) F.
    auto cross = [](int i, int j) { return i + j == 3 ? 3 : (i + j == 2 ? 4 : 5); };
    // Axes joined to each axis, directly or through the third.
    std::array<std::array<bool, 3>, 3> joined{};
    // A refined cross term joins its axes even while its value is 0, because refinement can move
    // it. The test i == j comes first because cross has no meaning for equal axes.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            joined[i][j] = i == j || coef[cross(i, j)] != 0.0f || num[cross(i, j)] != 0;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) joined[i][j] = joined[i][j] || (joined[i][k] && joined[k][j]);
    // Refined coefficients among those of a set of axes.
    auto refined = [&](const std::array<bool, 3>& axes) {
        for (int i = 0; i < 3; ++i) {
            if (!axes[i]) continue;
            if (num[i] != 0) return true;
            for (int j = i + 1; j < 3; ++j)
                if (axes[j] && num[cross(i, j)] != 0) return true;
        }
        return false;
    };
    std::array<bool, 6> fixed{};
    for (int i = 0; i < 3; ++i) fixed[i] = !refined(joined[i]);
    // An angle depends on the groups of both its axes, so one refined coefficient in either is
    // enough to free it.
    const int pairs[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int k = 0; k < 3; ++k) {
        std::array<bool, 3> axes{};
        for (int i = 0; i < 3; ++i) axes[i] = joined[pairs[k][0]][i] || joined[pairs[k][1]][i];
        fixed[3 + k] = !refined(axes);
    }
    return fixed;
}

// On entry cell holds the coefficients and the lower triangle of M their covariances; on return
// both hold results, so a second call on them would misread its input. The deviations grow with
// sqrt(s): s = 4 doubles them, while the off-diagonal entries stay unscaled.
void Cell_And_Sigmas_From_Covariance(Mat6& M, Cell6& cell, float s) {
    Mat6 cov{};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k <= i; ++k) cov[i][k] = cov[k][i] = M[i][k];
    const Cell6 coef = cell;
    Cell6 sig{};
    solve(coef, cov, s, cell, sig);
    for (int i = 0; i < 6; ++i) M[i][i] = sig[i];
}

}  // namespace korvane
