#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "math/linear_dependence.h"
#include "math/math_state.h"
#include "math_test_support.h"

using namespace odx;
using odx_test::math_message;
using cf = std::complex<float>;

TEST(MatrixRank, Cases) {
    int rank = -1;
    Matrix<double> id(4, 4, 0.0);
    for (int i = 0; i < 4; ++i) id(i, i) = 1.0;
    Matrix_Rank_dp(id, 0.5, rank);
    EXPECT_EQ(rank, 4);
    Matrix_Rank_dp(Matrix<double>(3, 3, 0.0), 0.0, rank);
    EXPECT_EQ(rank, 0);
    Matrix_Rank_dp(Matrix<double>(3, 0), 0.0, rank);
    EXPECT_EQ(rank, 0);
    Matrix_Rank_dp(Matrix<double>{{2, 0}, {0, 3}}, 2.0, rank);  // a value equal to tol is not counted
    EXPECT_EQ(rank, 1);
    Matrix_Rank_sp(Matrix<float>{{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}, 1e-5f, rank);
    EXPECT_EQ(rank, 2);
    Matrix_Rank_dp(Matrix<double>{{1, 2, 3}, {2, 4, 6}}, 1e-9, rank);
    EXPECT_EQ(rank, 1);
}

TEST(MatrixRank, RankDeficientCaseFromNumpy) {
    // The last SVD case of the table has a column that is the sum of the other two.
    std::vector<double> last;
    for (const auto& r : odx_test::read_table("linear_algebra_cases.txt"))
        if (static_cast<int>(r[0]) == 3) last = r;
    ASSERT_EQ(static_cast<int>(last[1]), 5);
    Matrix<double> a(5, 3);
    for (int k = 0; k < 15; ++k) a.data[k] = last[3 + k];
    int rank = 0;
    Matrix_Rank_dp(a, 1e-6, rank);
    EXPECT_EQ(rank, 2);
}

TEST(LinearDependent, RowTestWithNoRowsIsTheNormOfA) {
    bool dep = false;
    Linear_DependentR(std::vector<float>{1e-7f, 0.0f, 0.0f}, 3, Matrix<float>(0, 3), 0, 3, dep);
    EXPECT_TRUE(dep);
    EXPECT_FALSE(Math_Error_Flag);
    Linear_DependentR(std::vector<float>{3e-6f, 0.0f, 0.0f}, 3, Matrix<float>(0, 3), 0, 3, dep);
    EXPECT_FALSE(dep);
    Linear_DependentC(std::vector<cf>{{0, 3e-6f}, {0, 0}}, 2, Matrix<cf>(0, 2), 0, 2, dep);
    EXPECT_FALSE(dep);
    Linear_DependentC(std::vector<cf>{{0, 5e-7f}, {0, 0}}, 2, Matrix<cf>(0, 2), 0, 2, dep);
    EXPECT_TRUE(dep);
}

TEST(LinearDependent, RowAndColumnTests) {
    const Matrix<float> rows{{1, 0, 0}, {0, 1, 0}};
    bool dep = false;
    Linear_DependentR(std::vector<float>{2, -3, 0}, 3, rows, 2, 3, dep);
    EXPECT_TRUE(dep);
    Linear_DependentR(std::vector<float>{2, -3, 0.1f}, 3, rows, 2, 3, dep);
    EXPECT_FALSE(dep);
    Linear_DependentR(std::vector<float>{0, 0, 0}, 3, rows, 2, 3, dep);
    EXPECT_TRUE(dep);
    // Column test: b is 3 x 2, a of length 3.
    const Matrix<int> cols{{1, 0}, {1, 1}, {0, 1}};
    Linear_DependentI(std::vector<int>{1, 2, 1}, 3, cols, 3, 2, dep);
    EXPECT_TRUE(dep);
    Linear_DependentI(std::vector<int>{1, 0, 0}, 3, cols, 3, 2, dep);
    EXPECT_FALSE(dep);
    // Two equal rows: dependent whatever a is.
    const Matrix<float> twin{{1, 2, 3, 4}, {1, 2, 3, 4}};
    Linear_DependentR(std::vector<float>{0, 0, 1, 0}, 4, twin, 2, 4, dep);
    EXPECT_TRUE(dep);
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(LinearDependent, EarlyReturnsAndSquareMatrices) {
    bool dep = false;
    // Row test with nb >= mb: true at once without an error.
    Linear_DependentR(std::vector<float>{1, 2}, 2, Matrix<float>{{1, 0}, {0, 1}, {1, 1}}, 3, 2, dep);
    EXPECT_TRUE(dep);
    EXPECT_FALSE(Math_Error_Flag);
    // Square b: the row test is chosen and returns at once.
    dep = false;
    Linear_DependentR(std::vector<float>{0, 0, 1}, 3, Matrix<float>{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 3, 3, dep);
    EXPECT_TRUE(dep);
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(LinearDependent, ComplexColumnsOfTheRepresentationAnalysis) {
    // Basis vectors as columns: (1, i, 0) and (0, 0, 1); a = (2i, -2, 0) = 2i (1, i, 0).
    const Matrix<cf> b{{{1, 0}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 0}, {1, 0}}};
    bool dep = false;
    Linear_DependentC(std::vector<cf>{{0, 2}, {-2, 0}, {0, 0}}, 3, b, 3, 2, dep);
    EXPECT_TRUE(dep);
    // (1, -i, 0) is independent over the complex numbers, though its real image is not new.
    Linear_DependentC(std::vector<cf>{{1, 0}, {0, -1}, {0, 0}}, 3, b, 3, 2, dep);
    EXPECT_FALSE(dep);
    EXPECT_FALSE(Math_Error_Flag);
}

// The rows test of the representation analysis: a few basis functions over the 3 x 8
// components of a site's orbit, the new one a complex combination of them or not.
TEST(LinearDependent, ComplexRowsLongerThanTheyAreMany) {
    constexpr int n = 24;
    Matrix<cf> b(3, n);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < n; ++c) b(r, c) = cf(float((r + 1) * (c % 5) - 2), float((c * (r + 2)) % 7) - 3.0f);
    const cf k0(0.5f, -1.0f), k1(0.0f, 2.0f), k2(-1.5f, 0.25f);
    std::vector<cf> a(n);
    for (int c = 0; c < n; ++c) a[std::size_t(c)] = k0 * b(0, c) + k1 * b(1, c) + k2 * b(2, c);
    bool dep = false;
    Linear_DependentC(a, n, b, 3, n, dep);
    EXPECT_TRUE(dep);
    a[7] += cf(0.0f, 1.0f);
    Linear_DependentC(a, n, b, 3, n, dep);
    EXPECT_FALSE(dep);
    // Its complex conjugate is not in the span either, its real image partly is.
    for (int c = 0; c < n; ++c) a[std::size_t(c)] = std::conj(b(0, c));
    Linear_DependentC(a, n, b, 3, n, dep);
    EXPECT_FALSE(dep);
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(LinearDependent, DimensionErrors) {
    bool dep = false;
    Linear_DependentR(std::vector<float>{1, 2, 3}, 3, Matrix<float>(1, 3), 2, 3, dep);
    EXPECT_TRUE(dep);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " Linear_DependentR: Error in dimension of input matrix or vector");
    dep = false;
    Linear_DependentI(std::vector<int>{1, 2}, 2, Matrix<int>(3, 4), 3, 4, dep);
    EXPECT_TRUE(dep);
    EXPECT_EQ(math_message(), " Linear_DependentI: input dimension of vector incompatible with matrix");
    Linear_DependentC(std::vector<cf>(2), 3, Matrix<cf>(3, 2), 3, 2, dep);
    EXPECT_EQ(math_message(), " Linear_DependentC: Error in dimension of input matrix or vector");
    EXPECT_EQ(Math_Error_Message.size(), 150u);
    // Negative counts of rows or columns are dimension errors, not writes before the
    // work matrix.
    for (auto [na, nb, mb] : {std::array<int, 3>{2, -1, 2}, {2, 2, -1}, {-1, 3, -1}}) {
        dep = false;
        Linear_DependentR(std::vector<float>{1, 2, 3}, na, Matrix<float>(3, 3), nb, mb, dep);
        EXPECT_TRUE(dep);
        EXPECT_EQ(math_message(), " Linear_DependentR: Error in dimension of input matrix or vector");
        dep = false;
        Linear_DependentC(std::vector<cf>(3), na, Matrix<cf>(3, 3), nb, mb, dep);
        EXPECT_TRUE(dep);
        EXPECT_EQ(math_message(), " Linear_DependentC: Error in dimension of input matrix or vector");
    }
    // The next call clears the state on entry.
    Linear_DependentR(std::vector<float>{1, 0}, 2, Matrix<float>(0, 2), 0, 2, dep);
    EXPECT_FALSE(Math_Error_Flag);
    EXPECT_FALSE(dep);
}
