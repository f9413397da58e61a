// The 3x3 matrix and 3-vector tools of the cell, geometry and transformation keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tavrex/core/tavrex_matrix_tools.h"

using namespace tavrex;

namespace {

// Calls the matrix and vector routines directly on small inputs whose results can be checked by
// hand. This helper compares two matrices element by element within a tolerance and names the row
// and column that differ; results expected to match exactly go through EXPECT_EQ instead. The
// tests share only the constant identity, so they can run in any order.
void expect_near(const Real33& a, const Real33& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tolerance) << i << "," << j;
}

constexpr Real33 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

}  // namespace

TEST(MatrixTools, CartesianMatrixOfCubicCellIsDiagonal) {
    Real33 m{};
    calcul_cart_matrix({5, 5, 5}, {90, 90, 90}, m);
    expect_near(m, {{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}});
}

// For a monoclinic cell the Cartesian lengths agree with the metric tensor.
TEST(MatrixTools, CartesianLengthAgreesWithMetric) {
    const Real3 lengths{5.1f, 7.3f, 9.2f}, angles{80.0f, 102.0f, 95.0f};
    Real33 m{}, g{};
    calcul_cart_matrix(lengths, angles, m);
    calcul_metric_tensor(lengths, angles, g);
    EXPECT_NEAR(g[0][1], 5.1f * 7.3f * std::cos(95.0f * 3.14159265f / 180), 1e-4f);
    EXPECT_EQ(g[1][0], g[0][1]);
    const Real3 x{0.3f, -0.7f, 0.45f};
    float length = 0, s = 0;
    calcul_cart_length(m, x, length);
    const Real3 gx = apply_matrix_to_vector(g, x);
    scalar_product(x, gx, s);
    // The squared Cartesian length must equal x·(g x), which ties both matrices to the same cell.
    // The two routes round differently in float, hence the wider tolerance.
    EXPECT_NEAR(length * length, s, 1e-3f);
    // Third axis along c, second in the plane of b and c.
    EXPECT_EQ(m[0][1], 0.0f);
    EXPECT_EQ(m[0][2], 0.0f);
    EXPECT_EQ(m[1][2], 0.0f);
    EXPECT_NEAR(m[2][2], 9.2f, 1e-5f);
}

TEST(MatrixTools, InverseAndSingularFlag) {
    // The 7s are a marker: when the matrix is reported singular, the caller's inverse must stay as
    // it was. A determinant of 1e-9 already counts as singular, though it is not zero.
    Real33 inverse = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    const Real33 before = inverse;
    int singular = -1;
    calcul_inverse_matrix({{{1e-3f, 0, 0}, {0, 1e-3f, 0}, {0, 0, 1e-3f}}}, inverse, singular);  // det 1e-9
    EXPECT_EQ(singular, 1);
    EXPECT_EQ(inverse, before);
    calcul_inverse_matrix(identity, inverse, singular);
    EXPECT_EQ(singular, 0);
    expect_near(inverse, identity);
    const Real33 m{{{2, 1, 0}, {-1, 3, 1}, {0.5f, 0, 4}}};
    calcul_inverse_matrix(m, inverse, singular);
    EXPECT_EQ(singular, 0);
    expect_near(matrix_product(m, inverse), identity);
    // Expansion along the first row: 2*(3*4 - 1*0) = 24, less 1*(-1*4 - 1*0.5) = -4.5, gives 28.5.
    EXPECT_NEAR(matrix_determinant(m), 2 * 12 - 1 * (-4 - 0.5f), 1e-5f);
}

TEST(MatrixTools, CofactorsTransposeAndProducts) {
    const Real33 m{{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}};
    Real33 c{}, t{};
    cofactor_matrix(m, c);
    // Signed cofactors, not transposed: c[0][1] is -(0*0 - 4*5) = 20.
    expect_near(c, {{{-24, 20, -5}, {18, -15, 4}, {5, -4, 1}}});
    transpose_matrix(m, t);
    EXPECT_EQ(t[0][2], 5.0f);
    EXPECT_EQ(t[2][0], 3.0f);
    Real3 y{};
    matrix_vector_product(m, {1, 1, 1}, y);
    EXPECT_EQ(y, (Real3{6, 5, 11}));
    EXPECT_EQ(calcul_transmission(3.0f, 0.0f), 1.0f);
    EXPECT_NEAR(calcul_transmission(2.0f, 0.5f), std::exp(-1.0f), 1e-7f);
}

TEST(MatrixTools, DecodeAbcTerms) {
    struct Case {
        std::string term;
        Real3 row;
    };
    const std::vector<Case> cases = {
        {"-A+B", {-1, 1, 0}}, {"-A", {-1, 0, 0}}, {"C", {0, 0, 1}},  {"2A", {2, 0, 0}},
        {"-A+2B", {-1, 2, 0}}, {"B+C", {0, 1, 1}}, {"-2C", {0, 0, -2}},
        // Coefficients of more than one character: numbers and fractions.
        {"1/2A+1/2B", {0.5f, 0.5f, 0}}, {"-1/2A+1/2B", {-0.5f, 0.5f, 0}}, {"12C", {0, 0, 12}},
        {"0.5A-B", {0.5f, -1, 0}}, {"X", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The 9s reveal what gets written. Row number 2 counts from one, so it is m[1], and the
        // three calls together must fill it: for -A+2B the absent C has to become 0.
        Real33 m{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
        for (char letter : {'A', 'B', 'C'})
            decode_abc_term(c.term, 2, letter, m, static_cast<int>(c.term.size()));
        EXPECT_EQ(m[1], c.row) << c.term;
        EXPECT_EQ(m[0], (Real3{9, 9, 9}));  // only the row asked for
    }
}
