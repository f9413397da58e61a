/*
 * Checks the LU factorisation, the determinant, inverse and back substitution built on it, and a
 * separate Gauss-Jordan inverse. LU_Decomposition overwrites its matrix with both factors and
 * reports a swap sign, a singularity flag and the row swaps; LU_Back_Substitution needs those
 * factors and swaps together and turns the right-hand side into the solution in place. Small cases
 * worked by hand are compared exactly, random ones within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "math/lu_decomposition.h"
#include "math/math_state.h"

using namespace odx;

namespace {
Matrix<float> identity(int n, float scale = 1.0f) {
    Matrix<float> m(n, n, 0.0f);
    for (int i = 0; i < n; ++i) m(i, i) = scale;
    return m;
}

// Sums in double, so that rounding in the check itself uses up little of the float tolerance
// applied to the product.
Matrix<float> multiply(const Matrix<float>& a, const Matrix<float>& b) {
    Matrix<float> c(a.rows(), b.cols(), 0.0f);
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < b.cols(); ++j) {
            double s = 0.0;
            for (int k = 0; k < a.cols(); ++k) s += static_cast<double>(a(i, k)) * b(k, j);
            c(i, j) = static_cast<float>(s);
        }
    return c;
}
}  // namespace

TEST(LUDecomposition, PermutationMatrix) {
    Matrix<float> a{{0, 1}, {1, 0}};
    // d and singular start at values the call must change, so a call that leaves them alone fails.
    float d = 0.0f;
    bool singular = true;
    std::vector<int> indx;
    LU_Decomposition(a, d, singular, &indx);
    EXPECT_FALSE(singular);
    EXPECT_EQ(d, -1.0f);
    // indx[k] is the row exchanged with row k at step k, not a finished permutation: step 0 swaps
    // rows 0 and 1, step 1 leaves row 1 in place, giving {1, 1} and not {1, 0}.
    EXPECT_EQ(indx, (std::vector<int>{1, 1}));  // rows 2, 2 counted from 1
    float det = 0.0f;
    Determinant_By_LU(Matrix<float>{{0, 1}, {1, 0}}, 2, det);
    EXPECT_FLOAT_EQ(det, -1.0f);
    Matrix<float> inv;
    Inverse_By_LU(Matrix<float>{{0, 1}, {1, 0}}, inv, singular);
    EXPECT_FALSE(singular);
    EXPECT_EQ(inv, (Matrix<float>{{0, 1}, {1, 0}}));
}

TEST(LUDecomposition, ZeroPivotIsFlaggedAndReplaced) {
    Matrix<float> a{{1, 2}, {2, 4}};
    float d;
    bool singular = false;
    LU_Decomposition(a, d, singular);
    EXPECT_TRUE(singular);
    // The multiplier is 2/1 = 2, so the second pivot is 4 - 2*2 = 0; it becomes 1e-7 to keep later
    // divisions finite.
    EXPECT_EQ(a(1, 1), 1.0e-7f);
    float det = 5.0f;
    Determinant_By_LU(Matrix<float>{{1, 2}, {2, 4}}, 2, det);
    // Exactly zero, not the 1e-7 that multiplying the replaced pivots would give.
    EXPECT_EQ(det, 0.0f);
    Matrix<float> b;
    Inverse_By_LU(Matrix<float>{{1, 2}, {2, 4}}, b, singular);
    EXPECT_TRUE(singular);
    // For a singular input b receives the factors, not an inverse, so callers must test the flag
    // before using b.
    EXPECT_EQ(b(1, 1), 1.0e-7f);
    EXPECT_EQ(b(0, 0), 1.0f);  // equal scaled pivots: the first row stays
    EXPECT_EQ(b(1, 0), 2.0f);
}

TEST(LUDecomposition, ZeroRowReturnsAtOnceUnchanged) {
    const Matrix<float> orig{{1, 2, 3}, {0, 0, 0}, {4, 5, 7}};
    Matrix<float> a = orig;
    float d = 0.0f;
    bool singular = false;
    std::vector<int> indx;
    LU_Decomposition(a, d, singular, &indx);
    EXPECT_TRUE(singular);
    // A row of zeros has no largest element to scale by, so the work ends before any element, sign
    // or swap changes.
    EXPECT_EQ(a, orig);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(indx, (std::vector<int>{0, 1, 2}));
    Matrix<float> b;
    Inverse_By_LU(orig, b, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(b, orig);
}

TEST(LUDecomposition, AbsoluteSingularityThresholds) {
    float det = 1.0f;
    // 1e-8 cubed is 1e-24, which a float can hold, so the zero comes from a limit and not from
    // underflow.
    Determinant_By_LU(identity(3, 1.0e-8f), 3, det);
    EXPECT_EQ(det, 0.0f);
    bool singular = false;
    Matrix<float> b;
    Inverse_By_LU(identity(7, 1.0e-6f), b, singular);
    EXPECT_TRUE(singular);  // determinant 1e-42 below 1e-36
    // The factors of a diagonal matrix are the matrix itself, so b equals the input here.
    EXPECT_EQ(b, identity(7, 1.0e-6f));
    Inverse_By_LU(identity(5, 1.0e-6f), b, singular);
    EXPECT_FALSE(singular);  // determinant 1e-30
    // Floats near 1e6 are 0.0625 apart, so a margin of 1 allows for several roundings.
    EXPECT_NEAR(b(4, 4), 1.0e6f, 1.0f);
}

TEST(LUDecomposition, ScaledPivoting) {
    Matrix<float> a{{1, 1000}, {10, 1}};
    float d = 0.0f;
    bool singular;
    std::vector<int> indx;
    // Each candidate is divided by the largest element of its row: 1/1000 = 0.001 against 10/10 =
    // 1, so row 1 moves up and the single swap makes d negative.
    LU_Decomposition(a, d, singular, &indx);
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(indx[0], 1);
    EXPECT_FALSE(singular);
}

TEST(LUDecomposition, Determinants) {
    float det = 0.0f;
    Determinant_By_LU(Matrix<float>(), 0, det);
    EXPECT_EQ(det, 1.0f);
    Determinant_By_LU(Matrix<float>{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 3, det);
    EXPECT_NEAR(det, 4.0f, 1e-5f);
    Determinant_By_LU(Matrix<float>{{2, 0, 9}, {0, -3, 9}, {9, 9, 9}}, 2, det);  // leading block only
    EXPECT_NEAR(det, -6.0f, 1e-5f);
    // The complex version returns the squared modulus as a real number: 9 + 16 = 25.
    Determinant_By_LU_C(Matrix<std::complex<float>>{{{3, 4}}}, 1, det);
    EXPECT_NEAR(det, 25.0f, 1e-4f);
    // |det|^2 of a 2 x 2 complex matrix: det = (1+i)(2) - (i)(1-i) = 2+2i - (i+1) = 1+i.
    Determinant_By_LU_C(Matrix<std::complex<float>>{{{1, 1}, {0, 1}}, {{1, -1}, {2, 0}}}, 2, det);
    EXPECT_NEAR(det, 2.0f, 1e-5f);
}

TEST(LUDecomposition, InverseAndBackSubstitutionOfRandomMatrices) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int n : {1, 2, 3, 5, 8, 13}) {
        Matrix<float> a(n, n);
        for (auto& x : a.data) x = u(gen);
        for (int i = 0; i < n; ++i) a(i, i) += 2.0f;  // well conditioned
        Matrix<float> inv;
        bool singular = true;
        Inverse_By_LU(a, inv, singular);
        ASSERT_FALSE(singular);
        const Matrix<float> p = multiply(a, inv);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_NEAR(p(i, j), i == j ? 1.0f : 0.0f, 2e-5f);

        // Factorising destroys its argument, so it works on a copy; a is still needed to build b.
        Matrix<float> lu = a;
        float d;
        std::vector<int> indx;
        LU_Decomposition(lu, d, singular, &indx);
        // The solution x is chosen first and b computed as a times x, so solving must give x back.
        std::vector<float> x(n), b(n);
        for (auto& v : x) v = u(gen);
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = 0; j < n; ++j) s += static_cast<double>(a(i, j)) * x[j];
            b[i] = static_cast<float>(s);
        }
        LU_Back_Substitution(lu, indx, b);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 2e-5f);

        // Gauss-Jordan inverts in place by another route, which makes it an independent check on
        // inv.
        Matrix<float> g = a;
        Inverse_By_Gauss_Jordan(g, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_NEAR(g(i, j), inv(i, j), 2e-5f);
    }
}

TEST(LUBackSubstitution, ZeroRightHandSideAndIdentityFactors) {
    const Matrix<float> lu{{2, 1}, {0.5f, 4}};
    std::vector<float> b{0, 0};
    LU_Back_Substitution(lu, {0, 1}, b);
    EXPECT_EQ(b, (std::vector<float>{0, 0}));
    // Unit upper factor, identity permutation: forward substitution only.
    const Matrix<float> l{{1, 0, 0}, {2, 1, 0}, {3, 4, 1}};
    std::vector<float> c{1, 1, 1};
    // Forward steps give 1, then 1 - 2*1 = -1, then 1 - 3*1 - 4*(-1) = 2.
    LU_Back_Substitution(l, {0, 1, 2}, c);
    EXPECT_EQ(c, (std::vector<float>{1, -1, 2}));
    std::vector<float> e;
    LU_Back_Substitution(Matrix<float>(), {}, e);  // n = 0: nothing happens
}

TEST(GaussJordan, Cases) {
    Matrix<float> id = identity(3);
    Inverse_By_Gauss_Jordan(id, 3);
    EXPECT_EQ(id, identity(3));
    // The zero in the corner forces a pivot from elsewhere, and the exchanges must be undone in
    // the result.
    Matrix<float> a{{0, 2}, {1, 0}};
    Inverse_By_Gauss_Jordan(a, 2);
    EXPECT_EQ(a, (Matrix<float>{{0, 1}, {0.5f, 0}}));
    Matrix<float> big{{4, 0, 7}, {0, 2, 7}, {7, 7, 7}};
    // With n = 2 the sevens lie outside the block and must survive.
    Inverse_By_Gauss_Jordan(big, 2);
    EXPECT_EQ(big, (Matrix<float>{{0.25f, 0, 7}, {0, 0.5f, 7}, {7, 7, 7}}));
    Matrix<float> none{{3}};
    Inverse_By_Gauss_Jordan(none, 0);
    EXPECT_EQ(none(0, 0), 3.0f);
}
