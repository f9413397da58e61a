/*
 * Tests the eigenvalue solvers for real symmetric and complex Hermitian matrices, and the
 * tridiagonalization and QL steps they are built from. Reference matrices and eigenvalues come
 * from a shared table, and computed vectors are put back into A v = lambda v, since their sign or
 * phase is not fixed. Small exact cases pin the order and sign conventions. The rest covers bad
 * dimensions, orders of zero or less, short outputs and NaN input, with errors read from the
 * shared math state, which each Diagonalize call sets afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "math/eigen_symmetric.h"
#include "math/math_state.h"
#include "math_test_support.h"

using namespace odx;
using odx_test::math_message;
using cf = std::complex<float>;

namespace {
struct SymCase {
    Matrix<float> a;
    std::vector<double> expected;
};
struct HermCase {
    Matrix<cf> a;
    std::vector<double> expected;
};

// The first number of a table row is its kind and the second the order n. Kind 1 goes on with n*n
// reals and kind 2 with n*n pairs of real and imaginary part; the expected eigenvalues fill the
// rest. For kind 1 and n = 3 the matrix is r[2] to r[10] and the eigenvalues start at r[11]. Rows
// of other kinds are passed over, as other tests share the table.
void load(std::vector<SymCase>& sym, std::vector<HermCase>& herm) {
    for (const auto& r : odx_test::read_table("linear_algebra_cases.txt")) {
        const int kind = static_cast<int>(r[0]);
        if (kind == 1) {
            const int n = static_cast<int>(r[1]);
            SymCase c{Matrix<float>(n, n), {}};
            // Values go in by storage order. Whether that runs along rows or columns does not
            // matter for a symmetric matrix, and a transposed Hermitian matrix still has the same
            // eigenvalues.
            for (int k = 0; k < n * n; ++k) c.a.data[k] = static_cast<float>(r[2 + k]);
            c.expected.assign(r.begin() + 2 + n * n, r.end());
            sym.push_back(c);
        } else if (kind == 2) {
            const int n = static_cast<int>(r[1]);
            HermCase c{Matrix<cf>(n, n), {}};
            for (int k = 0; k < n * n; ++k)
                c.a.data[k] = cf(static_cast<float>(r[2 + 2 * k]), static_cast<float>(r[3 + 2 * k]));
            c.expected.assign(r.begin() + 2 + 2 * n * n, r.end());
            herm.push_back(c);
        }
    }
}
}  // namespace

TEST(EigenSymmetric, AgreesWithNumpyAndReconstructs) {
    std::vector<SymCase> sym;
    std::vector<HermCase> herm;
    load(sym, herm);
    ASSERT_GE(sym.size(), 20u);
    for (const auto& c : sym) {
        const int n = c.a.rows();
        // Two entries more than needed, filled with 7, show that the solver sets everything past
        // the n eigenvalues to zero.
        std::vector<float> ev(n + 2, 7.0f);
        Matrix<float> vec(n, n);
        Diagonalize_SYMM(c.a, n, ev, &vec);
        ASSERT_FALSE(Math_Error_Flag) << math_message();
        EXPECT_EQ(ev[n], 0.0f);
        EXPECT_EQ(ev[n + 1], 0.0f);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(ev[k], c.expected[k], 2e-5 * n) << "n=" << n << " k=" << k;
        // Eigenvalues come largest first, which the comparison with the table by position relies
        // on.
        for (int k = 0; k + 1 < n; ++k) EXPECT_GE(ev[k], ev[k + 1]);
        // A v = lambda v, and the columns are orthonormal.
        for (int k = 0; k < n; ++k) {
            for (int i = 0; i < n; ++i) {
                double s = 0.0;
                // The sum is taken in double so that the rounding of the check itself stays far
                // below the float error being measured.
                for (int j = 0; j < n; ++j) s += static_cast<double>(c.a(i, j)) * vec(j, k);
                EXPECT_NEAR(s, static_cast<double>(ev[k]) * vec(i, k), 3e-5 * n);
            }
            for (int l = 0; l < n; ++l) {
                double dot = 0.0;
                for (int i = 0; i < n; ++i) dot += static_cast<double>(vec(i, k)) * vec(i, l);
                EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 3e-6 * n);
            }
        }
        // Eigenvalues only give the same values.
        std::vector<float> ev2(n);
        // Leaving out the vector argument takes a separate path through TQLI1, so its values are
        // compared with those found along with the vectors.
        Diagonalize_SYMM(c.a, n, ev2);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(ev2[k], ev[k], 1e-5 * n);
    }
}

TEST(EigenHermitian, AgreesWithNumpyAndReconstructs) {
    std::vector<SymCase> sym;
    std::vector<HermCase> herm;
    load(sym, herm);
    ASSERT_GE(herm.size(), 10u);
    for (const auto& c : herm) {
        const int n = c.a.rows();
        std::vector<float> ev(n);
        Matrix<cf> vec(n, n);
        Diagonalize_HERM(c.a, n, ev, &vec);
        ASSERT_FALSE(Math_Error_Flag);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(ev[k], c.expected[k], 3e-5 * n) << "n=" << n << " k=" << k;
        for (int k = 0; k < n; ++k) {
            double norm = 0.0;
            for (int i = 0; i < n; ++i) {
                std::complex<double> s = 0.0;
                for (int j = 0; j < n; ++j) s += std::complex<double>(c.a(i, j)) * std::complex<double>(vec(j, k));
                const std::complex<double> rhs = static_cast<double>(ev[k]) * std::complex<double>(vec(i, k));
                // The residual is judged by its modulus, one component at a time, which holds for
                // whatever phase the solver gave the vector.
                EXPECT_NEAR(std::abs(s - rhs), 0.0, 5e-5 * n);
                norm += std::norm(std::complex<double>(vec(i, k)));
            }
            EXPECT_NEAR(norm, 1.0, 1e-5 * n);
        }
    }
}

TEST(EigenSymmetric, SmallCases) {
    std::vector<float> ev(1);
    Matrix<float> vec(1, 1);
    Diagonalize_SYMM(Matrix<float>{{3.5f}}, 1, ev, &vec);
    EXPECT_EQ(ev[0], 3.5f);
    EXPECT_EQ(vec(0, 0), 1.0f);

    std::vector<float> ev2(2);
    Matrix<float> v2(2, 2);
    Diagonalize_SYMM(Matrix<float>{{1, 0}, {0, 1}}, 2, ev2, &v2);
    EXPECT_EQ(ev2, (std::vector<float>{1, 1}));
    // With equal eigenvalues either order of the columns would be valid. This fixes the one the
    // solver gives, so a change to its sorting shows up here.
    EXPECT_EQ(v2, (Matrix<float>{{0, 1}, {1, 0}}));  // columns (0,1) and (1,0)
}

TEST(EigenSymmetric, DiagonalMatrixExactly) {
    const Matrix<float> a{{2, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 5, 0}, {0, 0, 0, 3}};
    std::vector<float> ev(4);
    Matrix<float> v(4, 4);
    Diagonalize_SYMM(a, 4, ev, &v);
    EXPECT_FALSE(Math_Error_Flag);
    EXPECT_EQ(ev, (std::vector<float>{5, 3, 2, -1}));
    // Entry k is the row where column k has its 1. The largest eigenvalue, 5, stands at diagonal
    // position 2, so the first entry is 2; then 3 is at position 3, 2 at position 0 and -1 at
    // position 1. The sign of a vector is free, hence the absolute value.
    const int unit_row[] = {2, 3, 0, 1};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(std::fabs(v(i, k)), i == unit_row[k] ? 1.0f : 0.0f);
}

TEST(EigenSymmetric, UsesTheLowerTriangleOnly) {
    // The 99 sits above the diagonal and must be ignored. The lower part means {{2, 1}, {1, 2}},
    // with eigenvalues 3 and 1; taking the 99 for both sides would give 101 and -97.
    const Matrix<float> lower{{2, 99}, {1, 2}};
    std::vector<float> ev(2);
    Diagonalize_SYMM(lower, 2, ev);
    EXPECT_NEAR(ev[0], 3.0f, 1e-6f);
    EXPECT_NEAR(ev[1], 1.0f, 1e-6f);
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(EigenHermitian, OneByOneGivesTheImaginaryUnit) {
    std::vector<float> ev(1);
    Matrix<cf> v(1, 1);
    Diagonalize_HERM(Matrix<cf>{{cf(2.5f, 0.0f)}}, 1, ev, &v);
    EXPECT_EQ(ev[0], 2.5f);
    // Any number of modulus 1 is a valid eigenvector here; the solver's phase, i, is pinned
    // exactly.
    EXPECT_EQ(v(0, 0), cf(0.0f, 1.0f));
}

TEST(EigenHermitian, RealMatrixMatchesSymmetric) {
    const Matrix<float> a{{4, 1, -2}, {1, 3, 0.5f}, {-2, 0.5f, 1}};
    Matrix<cf> h(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h(i, j) = cf(a(i, j), 0.0f);
    std::vector<float> es(3), eh(3);
    // With all imaginary parts zero, both solvers face the same problem and must agree.
    Diagonalize_SYMM(a, 3, es);
    Diagonalize_HERM(h, 3, eh);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(eh[k], es[k], 1e-5f);
}

TEST(EigenSolvers, DimensionErrors) {
    std::vector<float> ev(3, 9.0f);
    Matrix<float> vec(3, 3, 4.0f);
    // The copy shows that a refused call leaves the eigenvectors alone, although it does set the
    // eigenvalues to zero.
    const Matrix<float> vec_before = vec;
    Diagonalize_SYMM(Matrix<float>(2, 3), 3, ev, &vec);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
    EXPECT_EQ(Math_Error_Message.substr(0, 73),
              " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
    EXPECT_EQ(ev, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(vec, vec_before);
    std::vector<float> eh(2, 1.0f);
    // The matrix has enough rows for n = 2 but only one column, so the check must look at both
    // dimensions.
    Diagonalize_HERM(Matrix<cf>(3, 1), 2, eh);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
    EXPECT_EQ(eh, (std::vector<float>{0, 0}));
    // The next successful call clears the state.
    Diagonalize_SYMM(Matrix<float>{{1}}, 1, ev);
    EXPECT_FALSE(Math_Error_Flag);
}

// With an order of zero or less there is nothing to solve and no error is raised. The eigenvalue
// array is still set to zero over its whole length, while the vectors keep their content and the
// building blocks leave empty arrays empty.
TEST(EigenSolvers, NonPositiveOrderWritesNothing) {
    std::vector<float> ev(2, 5.0f);
    Matrix<float> vec(1, 1, 3.0f);
    Diagonalize_SYMM(Matrix<float>(), 0, ev, &vec);
    EXPECT_FALSE(Math_Error_Flag);
    EXPECT_EQ(ev, (std::vector<float>{0, 0}));
    EXPECT_EQ(vec(0, 0), 3.0f);
    Diagonalize_HERM(Matrix<cf>(), -3, ev);
    EXPECT_FALSE(Math_Error_Flag);
    std::vector<float> d, e;
    Matrix<float> z;
    Tridiagonalize1(z, 0, d, e);
    Tridiagonalize2(z, -1, d, e);
    TQLI1(d, e, 0);
    TQLI2(d, e, -2, z);
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(e.empty());
}

// Outputs need not be sized by the caller: an empty vector and an empty matrix grow to the order
// of the problem.
TEST(EigenSolvers, ShortOutputsAreEnlarged) {
    std::vector<float> ev;  // shorter than n
    Matrix<float> vec;
    Diagonalize_SYMM(Matrix<float>{{2, 1}, {1, 2}}, 2, ev, &vec);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_NEAR(ev[0], 3.0f, 1e-6f);
    EXPECT_EQ(vec.rows(), 2);
}

TEST(EigenSolvers, QLDoesNotSettleOnNonFiniteInput) {
    // A NaN never passes the negligibility test: every eigenvalue runs out of iterations.
    const float nan = std::nanf("");
    // The element e[k] couples rows k-1 and k, so e[0] has no meaning and the couplings start at
    // e[1].
    std::vector<float> d{1.0f, nan, 2.0f}, e{0.0f, 1.0f, 1.0f};
    TQLI1(d, e, 3);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " Too many iterations in TQLI1");
    Matrix<float> z{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<float> d2{1.0f, nan, 2.0f}, e2{0.0f, 1.0f, 1.0f};
    // The state is not reset after the TQLI1 failure, so the new text also shows that a later
    // error replaces an earlier one.
    TQLI2(d2, e2, 3, z);
    EXPECT_EQ(math_message(), " Too many iterations in TQLI2");
    std::vector<float> ev(2);
    // The NaN is put below the diagonal because that is the triangle the solver reads.
    Diagonalize_SYMM(Matrix<float>{{1, 0}, {nan, 1}}, 2, ev);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " Too many iterations in TQLI1");
}

TEST(EigenSolvers, BuildingBlocksReproduceTheMatrix) {
    const Matrix<float> a{{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}};
    // The routine works in place and leaves the orthogonal matrix Q where its input was, so it
    // gets a copy and a stays as the reference.
    Matrix<float> q = a;
    std::vector<float> d(4), e(4);
    Tridiagonalize2(q, 4, d, e);
    EXPECT_EQ(e[0], 0.0f);
    // a = Q T Q^T
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l) {
                    // Element (k, l) of the tridiagonal T is d[k] on the diagonal and e of the
                    // larger index right beside it, so T(2,1) and T(1,2) are both e[2]. All others
                    // are zero.
                    double t = k == l ? d[k] : 0.0;
                    if (k == l + 1) t = e[k];
                    if (l == k + 1) t = e[l];
                    s += q(i, k) * t * q(j, l);
                }
            EXPECT_NEAR(s, a(i, j), 2e-5);
        }
    Matrix<float> w = a;
    std::vector<float> d1(4), e1(4);
    Tridiagonalize1(w, 4, d1, e1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(d1[k], d[k], 1e-5f);
        // Off-diagonal elements are compared without sign, because reversing a basis vector flips
        // their sign and leaves the eigenvalues unchanged.
        EXPECT_NEAR(std::fabs(e1[k]), std::fabs(e[k]), 1e-5f);
    }
}

TEST(EigenHermitian, RepeatedEigenvalueGivesUnitEigenvectors) {
    const Matrix<cf> id{{cf(1, 0), cf(0, 0)}, {cf(0, 0), cf(1, 0)}};
    std::vector<float> ev(2);
    Matrix<cf> v(2, 2);
    Diagonalize_HERM(id, 2, ev, &v);
    EXPECT_EQ(ev, (std::vector<float>{1, 1}));
    // Every vector is an eigenvector of the identity, so no particular ones are expected, only
    // unit length.
    for (int k = 0; k < 2; ++k) EXPECT_FLOAT_EQ(std::norm(v(0, k)) + std::norm(v(1, k)), 1.0f);
}
