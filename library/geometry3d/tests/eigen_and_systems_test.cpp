/*
 * Checks the symmetric 3x3 eigenvalue routine and the small integer linear-system solvers against
 * hand-worked matrices, a numpy reference table and solutions put back into their equations. The
 * solvers describe a solution as x[k] = p[k] + m[k] * lambda[idx[k]], where idx 0 marks a
 * coordinate fixed at p[k]. The helpers solve3 and solve23 bundle these three outputs into a Sol,
 * and expect_solves tests it at several parameter values. Success and failure are read from the
 * global Math3D_Error_Flag and Math3D_Error_Message, so they must be examined before the next
 * solver call can change them.
 */
#include "geometry3d/eigen_and_systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry3d/math3d.h"

using namespace odx;

// Any orthonormal basis diagonalizes the identity, so this pins one particular choice. Two
// successive 45 degree turns take the first column to 0.70710677 * 0.70710677 = 0.5 twice and
// 0.70710677 once; the squares 0.25 + 0.25 + 0.5 still add up to 1.
TEST(Jacobi, IdentityTakesTheFortyFiveDegreeRule) {
    Vec3 values;
    Mat3 vectors;
    Diagonalize_3x3_Jacobi({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, values, vectors);
    EXPECT_FALSE(Math3D_Error_Flag);
    for (float v : values) EXPECT_NEAR(v, 1.0f, 1e-6f);
    EXPECT_NEAR(vectors[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(vectors[1][0], 0.5f, 1e-6f);
    EXPECT_NEAR(vectors[2][0], 0.70710677f, 1e-6f);
}

TEST(Jacobi, WorkedExampleKeepsDiagonalOrder) {
    Vec3 values;
    Mat3 vectors;
    Diagonalize_3x3_Jacobi({{{2, 1, 0}, {1, 2, 0}, {0, 0, 3}}}, values, vectors);
    EXPECT_FALSE(Math3D_Error_Flag);
    // The eigenvalues are not sorted. Column 0, (1, 1, 0) / sqrt(2), belongs to 2 + 1 = 3 and
    // column 1, (1, -1, 0) / sqrt(2), to 2 - 1 = 1, so values[k] must stay paired with column k.
    EXPECT_NEAR(values[0], 3.0f, 1e-6f);
    EXPECT_NEAR(values[1], 1.0f, 1e-6f);
    EXPECT_NEAR(values[2], 3.0f, 1e-6f);
    const Mat3 want = {{{0.70710677f, 0.70710677f, 0}, {0.70710677f, -0.70710677f, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(vectors[i][j], want[i][j], 1e-6f);
}

TEST(Jacobi, LowerTriangleIgnoredDiagonalOneSweepZeroFails) {
    Vec3 v1, v2;
    Mat3 e1, e2;
    // The two inputs differ only below the diagonal (9, -7, 5 against 1, 0.5, 0.2), so exact
    // equality of the results shows that those elements have no influence.
    Diagonalize_3x3_Jacobi({{{4, 1, 0.5f}, {9, 3, 0.2f}, {-7, 5, 1}}}, v1, e1);
    Diagonalize_3x3_Jacobi({{{4, 1, 0.5f}, {1, 3, 0.2f}, {0.5f, 0.2f, 1}}}, v2, e2);
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(e1, e2);

    Vec3 v;
    Mat3 e;
    Diagonalize_3x3_Jacobi({{{3, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, v, e);
    EXPECT_EQ(v, (Vec3{3, 2, 1}));
    EXPECT_EQ(e, (Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

    // The zero matrix is reported as a convergence failure although the values returned are its
    // true eigenvalues; callers have to expect the flag here.
    Diagonalize_3x3_Jacobi(Mat3{}, v, e);
    EXPECT_TRUE(Math3D_Error_Flag);
    EXPECT_EQ(Math3D_Error_Message, " Convergence not reached in diagonalization");
    EXPECT_EQ(v, (Vec3{0, 0, 0}));
}

TEST(Jacobi, AgreesWithNumpyEigh) {
    std::ifstream f(std::string(TEST_DATA_DIR) + "/jacobi_3x3.txt");
    int rows = 0;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::vector<double> r;
        for (double x; is >> x;) r.push_back(x);
        ASSERT_EQ(r.size(), 18u);
        // Table columns 0 to 2 hold the diagonal, 3 to 5 the elements (0,1), (0,2) and (1,2), 6 to
        // 8 the eigenvalues in ascending order, and 9 to 17 the eigenvectors row by row, one
        // vector per column.
        const Mat3 a = {{{float(r[0]), float(r[3]), float(r[4])},
                         {float(r[3]), float(r[1]), float(r[5])},
                         {float(r[4]), float(r[5]), float(r[2])}}};
        Vec3 values;
        Mat3 vectors;
        Diagonalize_3x3_Jacobi(a, values, vectors);
        ASSERT_FALSE(Math3D_Error_Flag) << line;
        int order[3] = {0, 1, 2};
        // Sorting indices instead of values keeps each eigenvalue tied to its column in vectors.
        std::sort(order, order + 3, [&](int x, int y) { return values[x] < values[y]; });
        const double scale = std::max({std::fabs(r[6]), std::fabs(r[7]), std::fabs(r[8])});
        for (int k = 0; k < 3; ++k) {
            const int o = order[k];
            EXPECT_NEAR(values[o], r[6 + k], 2e-6 * scale) << line;
            // eigenvectors up to sign, where the eigenvalue is well separated
            const double gap = std::min(k > 0 ? r[6 + k] - r[5 + k] : 1e30, k < 2 ? r[7 + k] - r[6 + k] : 1e30);
            // Vectors of nearly equal eigenvalues can mix freely within their common plane, so
            // comparing them one by one would mean nothing.
            if (gap < 1e-3 * scale) continue;
            double dot = 0.0;
            for (int i = 0; i < 3; ++i) dot += vectors[i][o] * r[9 + 3 * i + k];
            // The absolute value removes the arbitrary sign. The tolerance widens as the gap
            // narrows: at gap = 0.001 * scale it is about 0.1, at gap = scale about 0.0001.
            EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4 * scale / gap + 1e-5) << line;
        }
        ++rows;
    }
    // A table that cannot be opened yields no rows and would otherwise pass without testing
    // anything.
    EXPECT_EQ(rows, 40);
}

namespace {
struct Sol {
    Vec3 p;
    Vec3 m;
    Vec3i idx;
};
Sol solve3(const Mat3i& a, const Vec3& b) {
    Sol s;
    Solve_Integer_System_3x3(a, b, s.p, s.m, s.idx);
    return s;
}
Sol solve23(const Mat23i& a, const Vec2& b) {
    Sol s;
    Solve_Integer_System_2x3(a, b, s.p, s.m, s.idx);
    return s;
}
// Every parametric solution must satisfy the rows it was derived from.
void expect_solves(const std::vector<Vec3i>& rows, const std::vector<float>& b, const Sol& s) {
    // Slot 0 of lambda is a placeholder for fixed coordinates. With p = (0.5, 0, 0.5), m = (0, 1,
    // -1), idx = (0, 2, 2) and lambda 2 = -0.61, x is (0.5, -0.61, 1.11), which satisfies x + y +
    // z = 1.
    for (float lam1 : {0.0f, 0.37f}) {
        for (float lam2 : {0.0f, -0.61f}) {
            const float lambda[4] = {0.0f, lam1, lam2, 0.29f};
            Vec3 x;
            for (int k = 0; k < 3; ++k) x[k] = s.p[k] + (s.idx[k] ? s.m[k] * lambda[s.idx[k]] : 0.0f);
            for (std::size_t r = 0; r < rows.size(); ++r)
                EXPECT_NEAR(rows[r][0] * x[0] + rows[r][1] * x[1] + rows[r][2] * x[2], b[r], 1e-5f) << r;
        }
    }
}
}  // namespace

TEST(IntegerSystems, RegularAndZeroMatrices) {
    Sol s = solve3({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0.25f, 0.125f});
    EXPECT_EQ(s.p, (Vec3{0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(s.m, (Vec3{0, 0, 0}));
    EXPECT_EQ(s.idx, (Vec3i{0, 0, 0}));
    s = solve3(Mat3i{}, {0, 0, 0});
    // No equation restricts x, y or z, so each coordinate gets a free parameter of its own.
    EXPECT_EQ(s.idx, (Vec3i{1, 2, 3}));
    EXPECT_EQ(s.p, (Vec3{0, 0, 0}));
    EXPECT_EQ(s.m, (Vec3{1, 1, 1}));
    s = solve3(Mat3i{}, {0.1f, 0, 0});
    EXPECT_TRUE(Math3D_Error_Flag);
    EXPECT_EQ(Math3D_Error_Message, "Inconsistent system (3 x 3)");
    // After a failure idx is all zero, which on success means a unique point. Only the error flag
    // tells the two apart.
    EXPECT_EQ(s.idx, (Vec3i{0, 0, 0}));
    EXPECT_EQ(s.m, (Vec3{1, 1, 1}));
    // a two-fold axis along z: W - I = diag(-2, -2, 0), invariant line x = y = 1/4
    s = solve3({{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {-0.5f, -0.5f, 0});
    EXPECT_FALSE(Math3D_Error_Flag);
    // -2x = -0.5 fixes x at 1/4, and likewise y; z stays free under parameter 3.
    EXPECT_EQ(s.idx, (Vec3i{0, 0, 3}));
    EXPECT_FLOAT_EQ(s.p[0], 0.25f);
    EXPECT_FLOAT_EQ(s.p[1], 0.25f);
}

TEST(IntegerSystems, OneEquationRules) {
    Vec3 p, m;
    Vec3i idx;
    Solve_Integer_System_1x3({1, -1, 0}, 0.5f, p, m, idx);
    // x - y = 0.5 is solved as x = lambda 1, y = -0.5 + lambda 1. The unused z keeps parameter 3,
    // the number of its own position.
    EXPECT_EQ(idx, (Vec3i{1, 1, 3}));
    EXPECT_EQ(p, (Vec3{0, -0.5f, 0}));
    EXPECT_EQ(m, (Vec3{1, 1, 1}));
    // An equation with three nonzero coefficients is refused with its own message, even though it
    // has solutions.
    Solve_Integer_System_1x3({1, 1, 1}, 0.5f, p, m, idx);
    EXPECT_TRUE(Math3D_Error_Flag);
    EXPECT_EQ(Math3D_Error_Message, "Inconsistent case ax+by+cz=t (1x3)");
    Solve_Integer_System_1x3({0, 0, 0}, 0.5f, p, m, idx);
    EXPECT_EQ(Math3D_Error_Message, "Inconsistent solution (1 x 3)");
    Solve_Integer_System_1x3({0, 2, 0}, 0.5f, p, m, idx);
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_EQ(idx, (Vec3i{1, 0, 3}));
    EXPECT_EQ(p[1], 0.25f);
    Vec2 p2, m2;
    Vec2i i2;
    Solve_Integer_System_1x2({0, 0}, 0.1f, p2, m2, i2);
    EXPECT_EQ(Math3D_Error_Message, "Inconsistent solution (1x2)");
    Solve_Integer_System_1x2({0, 4}, 1.0f, p2, m2, i2);
    EXPECT_EQ(i2, (Vec2i{1, 0}));
    EXPECT_EQ(p2[1], 0.25f);
    EXPECT_EQ(m2[1], 0.0f);
}

TEST(IntegerSystems, TwoByTwoRules) {
    Vec2 p, m;
    Vec2i idx;
    Solve_Integer_System_2x2({{{1, 2}, {0, 0}}}, {3, 5}, p, m, idx);
    EXPECT_FALSE(Math3D_Error_Flag);
    // x + 2y = 3 with x as the parameter gives y = 1.5 - 0.5x.
    EXPECT_EQ(p, (Vec2{0, 1.5f}));
    EXPECT_EQ(m, (Vec2{1, -0.5f}));
    EXPECT_EQ(idx, (Vec2i{1, 1}));
    Solve_Integer_System_2x2({{{2, 1}, {1, 1}}}, {3, 2}, p, m, idx);
    // The determinant is 2 * 1 - 1 * 1 = 1, so the point is unique and neither coordinate has a
    // parameter.
    EXPECT_EQ(p, (Vec2{1, 1}));
    EXPECT_EQ(idx, (Vec2i{0, 0}));
    Solve_Integer_System_2x2({{{0, 0}, {0, 0}}}, {1.0e-5f, 0}, p, m, idx);  // equal to the tolerance passes
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_EQ(idx, (Vec2i{1, 2}));
    Solve_Integer_System_2x2({{{0, 0}, {0, 0}}}, {0.1f, 0}, p, m, idx);
    EXPECT_EQ(Math3D_Error_Message, "Inconsistent solution (2x2)");
    Solve_Integer_System_2x2({{{0, 2}, {0, 4}}}, {1, 2}, p, m, idx);  // one zero column
    EXPECT_EQ(idx, (Vec2i{1, 0}));
    EXPECT_EQ(p[1], 0.5f);
}

TEST(IntegerSystems, TwoByThreeWorkedExamples) {
    Sol s = solve23({{{0, 1, 1}, {1, 1, 0}}}, {0.5f, 0.25f});
    EXPECT_EQ(s.idx, (Vec3i{1, 1, 1}));
    // With x as the parameter, x + y = 0.25 gives y = 0.25 - x, and y + z = 0.5 then gives z =
    // 0.25 + x.
    EXPECT_FLOAT_EQ(s.p[1], 0.25f);
    EXPECT_FLOAT_EQ(s.m[1], -1.0f);
    EXPECT_FLOAT_EQ(s.p[2], 0.25f);
    EXPECT_FLOAT_EQ(s.m[2], 1.0f);
    expect_solves({{0, 1, 1}, {1, 1, 0}}, {0.5f, 0.25f}, s);

    s = solve23({{{2, 0, 0}, {1, 1, 1}}}, {1, 1});
    // 2x = 1 fixes x, which leaves z = 0.5 - y; y is the free coordinate, so its number 2 labels
    // both.
    EXPECT_EQ(s.p, (Vec3{0.5f, 0, 0.5f}));
    EXPECT_EQ(s.m, (Vec3{0, 1, -1}));
    EXPECT_EQ(s.idx, (Vec3i{0, 2, 2}));
    expect_solves({{2, 0, 0}, {1, 1, 1}}, {1, 1}, s);

    s = solve23({{{0, 2, 0}, {0, 1, 0}}}, {1, 0.7f});
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_EQ(s.p, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(s.idx, (Vec3i{1, 0, 3}));

    s = solve23({{{0, 0, 0}, {0, 0, 0}}}, {0.2f, 0});
    EXPECT_EQ(Math3D_Error_Message, "Inconsistent solution in (2x3)");
}

TEST(IntegerSystems, ParametricSolutionsSatisfyTheirEquations) {
    struct Case { Mat23i a; Vec2 b; };
    const Case cases[] = {
        {{{{1, 0, 2}, {0, 1, 3}}}, {0.5f, 0.25f}},   // e = 3
        {{{{0, 1, 2}, {1, 0, 3}}}, {0.5f, 0.25f}},   // e = 3, i < h
        {{{{1, 2, 0}, {1, 0, 1}}}, {0.5f, 0.25f}},   // e = 1
        {{{{0, 1, 1}, {1, 2, 3}}}, {0.5f, 0.25f}},   // R2 without zeros, zero at 1
        {{{{1, 0, 1}, {1, 2, 3}}}, {0.5f, 0.25f}},   // zero at 2
        {{{{1, 1, 0}, {1, 2, 3}}}, {0.5f, 0.25f}},   // zero at 3
        {{{{0, 1, 1}, {2, 1, 1}}}, {0.5f, 0.25f}},   // R2 = 2 e1 + R1: O = 0
        {{{{2, 0, 1}, {0, 2, 1}}}, {0.5f, 0.25f}},   // both integer quotients zero, e = 3
        {{{{1, 0, 0}, {0, 1, 1}}}, {0.5f, 0.25f}},
        {{{{0, 0, 1}, {0, 1, 0}}}, {0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        const Sol s = solve23(c.a, c.b);
        ASSERT_FALSE(Math3D_Error_Flag) << Math3D_Error_Message;
        // expect_solves ignores m where idx is 0, so an infinite or undefined multiplier there
        // would go unnoticed without this check.
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(s.p[k]) && std::isfinite(s.m[k]));
        SCOPED_TRACE(testing::Message() << "rows " << c.a[0][0] << c.a[0][1] << c.a[0][2] << " " << c.a[1][0]
                                        << c.a[1][1] << c.a[1][2]);
        expect_solves({c.a[0], c.a[1]}, {c.b[0], c.b[1]}, s);
    }
    // 3x3 singular systems of symmetry operators (W - I against -t)
    struct Case3 { Mat3i a; Vec3 b; };
    const Case3 c3[] = {
        {{{{-1, -1, 0}, {1, -2, 0}, {0, 0, 0}}}, {0, 0, 0}},       // three-fold axis along z
        {{{{-1, 1, 0}, {1, -1, 0}, {0, 0, -2}}}, {0.5f, -0.5f, 0}},  // two-fold along [110]
        {{{{-2, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0, 0, -0.5f}},    // two-fold along y
        {{{{0, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0, 0, -0.5f}},     // mirror z = 1/4
        {{{{-1, 0, -1}, {0, 0, 0}, {-1, 0, -1}}}, {0.5f, 0, 0.5f}},
        {{{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}}, {0.5f, 1.0f, 1.5f}},
    };
    for (const auto& c : c3) {
        const Sol s = solve3(c.a, c.b);
        // The only failure accepted is the refusal of a single equation with three nonzero
        // coefficients. The last case is of that form: its rows are all multiples of x + y + z =
        // 0.5.
        if (Math3D_Error_Flag) {
            EXPECT_EQ(Math3D_Error_Message, "Inconsistent case ax+by+cz=t (1x3)");
            continue;
        }
        SCOPED_TRACE(testing::Message() << "3x3 row1 " << c.a[0][0] << c.a[0][1] << c.a[0][2]);
        expect_solves({c.a[0], c.a[1], c.a[2]}, {c.b[0], c.b[1], c.b[2]}, s);
    }
}
