#include "profiles/direct_cell.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

// Reciprocal-metric coefficients of a direct cell (double precision, independent of
// the code under test): A = a*^2, ..., D = 2 b* c* cos(alpha*), ...
Cell6 coefficients(double a, double b, double c, double al, double be, double ga) {
    const double r = M_PI / 180;
    const double ca = std::cos(al * r), cb = std::cos(be * r), cg = std::cos(ga * r);
    const double V = a * b * c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    const double as = b * c * std::sin(al * r) / V, bs = a * c * std::sin(be * r) / V, cs = a * b * std::sin(ga * r) / V;
    const double cas = (cb * cg - ca) / (std::sin(be * r) * std::sin(ga * r));
    const double cbs = (ca * cg - cb) / (std::sin(al * r) * std::sin(ga * r));
    const double cgs = (ca * cb - cg) / (std::sin(al * r) * std::sin(be * r));
    return {float(as * as), float(bs * bs), float(cs * cs), float(2 * bs * cs * cas), float(2 * as * cs * cbs),
            float(2 * as * bs * cgs)};
}

TEST(DirectCell, CellsOfKnownMetrics) {
    struct Case {
        double cell[6];
    } cases[] = {{{4, 4, 4, 90, 90, 90}},      {{3, 3, 5, 90, 90, 120}},     {{4, 5, 6, 90, 90, 90}},
                 {{5.1, 6.2, 7.3, 90, 104.5, 90}}, {{5.1, 6.2, 7.3, 81, 97.5, 111.2}}};
    for (const auto& c : cases) {
        Mat6 M{};
        Cell6 cell = coefficients(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
        Cell_And_Sigmas_From_Covariance(M, cell, 1.0f);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(cell[i], c.cell[i], i < 3 ? 2e-5 * c.cell[i] : 2e-3) << i;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(M[i][i], 0.0f);  // nothing refined
    }
}

TEST(DirectCell, OrthorhombicWithOnlyARefined) {
    const Cell6 coef = coefficients(4, 5, 6, 90, 90, 90);
    const float sA = 1e-5f;
    Mat6 M{};
    Cell6 cell{};
    Cell_And_Sigmas_From_Refinement(coef, {3, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
                                    [&](int n, int m) { return n == 3 && m == 3 ? sA * sA : 0.0f; }, M, cell);
    EXPECT_NEAR(M[0][0], 64.0f * sA / 2.0f, 1e-3f * 64.0f * sA);
    EXPECT_EQ(M[1][1], 0.0f);
    EXPECT_EQ(M[2][2], 0.0f);
    EXPECT_EQ(M[3][3], 0.0f);
}

TEST(DirectCell, CubicSigmasAreEqualAndAnglesExact) {
    const Cell6 coef = coefficients(4, 4, 4, 90, 90, 90);
    Mat6 M{};
    Cell6 cell{};
    // One refined parameter shared by A, B and C (multipliers 1).
    Cell_And_Sigmas_From_Refinement(coef, {1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0},
                                    [](int, int) { return 4e-12f; }, M, cell);
    EXPECT_EQ(cell[3], 90.0f);
    EXPECT_EQ(cell[5], 90.0f);
    EXPECT_EQ(M[0][0], M[1][1]);
    EXPECT_GT(M[0][0], 0.0f);
    EXPECT_FLOAT_EQ(M[0][1], 4e-12f);  // covariances kept off the diagonal
}

TEST(DirectCell, TriclinicSigmasMatchNumericalPropagation) {
    const double ref[6] = {5.1, 6.2, 7.3, 81, 97.5, 111.2};
    const Cell6 coef = coefficients(ref[0], ref[1], ref[2], ref[3], ref[4], ref[5]);
    // Independent coefficients with relative errors of 1e-4.
    Mat6 cov{};
    for (int i = 0; i < 6; ++i) cov[i][i] = float(std::pow(1e-4 * coef[i], 2));
    Mat6 M = cov;
    Cell6 cell = coef;
    Cell_And_Sigmas_From_Covariance(M, cell, 1.0f);
    // Numerical Jacobian of the cell against A..F through the same routine.
    for (int q = 0; q < 6; ++q) {
        double v = 0.0;
        for (int p = 0; p < 6; ++p) {
            const double h = 1e-3 * std::fabs(coef[p]);
            Cell6 up = coef, dn = coef;
            up[p] += float(h);
            dn[p] -= float(h);
            Mat6 z{};
            Cell_And_Sigmas_From_Covariance(z, up, 1.0f);
            Cell_And_Sigmas_From_Covariance(z, dn, 1.0f);
            const double J = (double(up[q]) - dn[q]) / (double(coef[p] + float(h)) - double(coef[p] - float(h)));
            v += J * J * cov[p][p];
        }
        EXPECT_NEAR(M[q][q], std::sqrt(v), 0.03 * std::sqrt(v)) << q;
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Which cell values a refinement of some coefficients can move: the others are kept as
// read, so that a cell that is not refined is written back as it was.
TEST(DirectCell, ValuesThatNoRefinedCoefficientReaches) {
    struct Case {
        double cell[6];
        std::array<int, 6> num;
        std::array<bool, 6> fixed;
    } cases[] = {
        // Nothing refined: every value stays.
        {{9.372, 9.372, 6.886, 90, 90, 120}, {0, 0, 0, 0, 0, 0}, {true, true, true, true, true, true}},
        {{5.1, 6.2, 7.3, 81, 97.5, 111.2}, {0, 0, 0, 0, 0, 0}, {true, true, true, true, true, true}},
        // Hexagonal, a refined (A, B and F share it): c stays (the angles that take a or b
        // move with them, before they are set to 90 again).
        {{9.372, 9.372, 6.886, 90, 90, 120}, {1, 1, 0, 0, 0, 1}, {false, false, true, false, false, false}},
        // Hexagonal, c refined: a and b stay.
        {{9.372, 9.372, 6.886, 90, 90, 120}, {0, 0, 2, 0, 0, 0}, {true, true, false, false, false, true}},
        // Orthorhombic, b refined alone.
        {{5.7327, 5.398, 5.53544, 90, 90, 90}, {0, 3, 0, 0, 0, 0}, {true, false, true, false, true, false}},
        // Monoclinic (b unique), b refined: a, c and beta stay; a refined: b stays.
        {{7.1, 5.398, 9.2, 90, 101.3, 90}, {0, 4, 0, 0, 0, 0}, {true, false, true, false, true, false}},
        {{7.1, 5.398, 9.2, 90, 101.3, 90}, {4, 0, 0, 0, 0, 0}, {false, true, false, false, false, false}},
        // Triclinic: any refined coefficient reaches every value.
        {{5.1, 6.2, 7.3, 81, 97.5, 111.2}, {0, 0, 5, 0, 0, 0}, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell[0] << " " << c.cell[5] << " " << c.num[0] << c.num[1] << c.num[2]);
        const Cell6 coef = coefficients(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
        // Cross terms of right angles written as zeros, as the metric of such a cell holds them.
        Cell6 metric = coef;
        for (int k = 3; k < 6; ++k)
            if (std::fabs(c.cell[k] - 90.0) < 1e-9) metric[k == 3 ? 3 : (k == 4 ? 4 : 5)] = 0.0f;
        EXPECT_EQ(Cell_Values_Without_Refined_Terms(metric, c.num), c.fixed);
    }
}

}  // namespace
}  // namespace korvane
