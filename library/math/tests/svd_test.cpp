/*
 * Checks the singular value decomposition A = U W V^T in double and single precision, together
 * with the values-only form, the hypotenuse and the outer product. The decomposition works in
 * place, the first argument returning as U, so tests that rebuild or compare A keep a copy.
 * Results are judged by reference values, by multiplying the factors back together, and by bitwise
 * comparison between the different forms of the call. Math_Error_Flag and its message are shared
 * between calls, so tests that provoke an error reset them before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "math/math_state.h"
#include "math/singular_value_decomposition.h"
#include "math_test_support.h"

using namespace odx;
using odx_test::math_message;

namespace {
// Tests the properties that define a decomposition and not particular factors, since a column of U
// and the matching column of V may both change sign without changing the product.
template <class T>
void check_decomposition(const Matrix<T>& a, const Matrix<T>& u, const std::vector<T>& w, const Matrix<T>& v,
                         double tol) {
    const int m = a.rows(), n = a.cols();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            // Summed in double even for float factors, so that the check adds little rounding of
            // its own to the error it measures.
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += static_cast<double>(u(i, k)) * w[k] * v(j, k);
            EXPECT_NEAR(s, a(i, j), tol) << i << "," << j;
        }
    for (int k = 0; k < n; ++k) EXPECT_GE(w[k], T(0));
    for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
            double vv = 0.0, uu = 0.0;
            for (int i = 0; i < n; ++i) vv += static_cast<double>(v(i, k)) * v(i, l);
            EXPECT_NEAR(vv, k == l ? 1.0 : 0.0, tol);
            // With fewer rows than columns, n columns of length m cannot all be orthonormal, so U
            // is tested only for m >= n.
            if (m >= n) {
                for (int i = 0; i < m; ++i) uu += static_cast<double>(u(i, k)) * u(i, l);
                EXPECT_NEAR(uu, k == l ? 1.0 : 0.0, tol);
            }
        }
}

// A row of kind 3 holds m, n, the m * n elements and then n reference values in descending order.
// For a 3 x 2 matrix the elements are r[3] to r[8] and the values r[9] and r[10].
template <class T>
void run_numpy_cases(double value_tol, double recon_tol) {
    int count = 0;
    for (const auto& r : odx_test::read_table("linear_algebra_cases.txt")) {
        if (static_cast<int>(r[0]) != 3) continue;
        const int m = static_cast<int>(r[1]), n = static_cast<int>(r[2]);
        Matrix<T> a(m, n);
        for (int k = 0; k < m * n; ++k) a.data[k] = static_cast<T>(r[3 + k]);
        Matrix<T> u = a, v(n, n);
        std::vector<T> w(n);
        SVDcmp(u, w, v);
        ASSERT_FALSE(Math_Error_Flag) << math_message();
        // SVDcmp promises no order for its values, so a copy is sorted for the comparison. w
        // itself must stay as it is, because w[k] belongs to column k of U and V.
        std::vector<T> sorted = w;
        std::sort(sorted.begin(), sorted.end(), [](T x, T y) { return x > y; });
        for (int k = 0; k < n; ++k) EXPECT_NEAR(sorted[k], r[3 + m * n + k], value_tol) << m << "x" << n;
        check_decomposition(a, u, w, v, recon_tol);
        ++count;
    }
    // Without this a table holding no rows of kind 3 would pass with nothing tested.
    EXPECT_GE(count, 10);
}
}  // namespace

TEST(SVD, DoubleAgreesWithNumpy) { run_numpy_cases<double>(1e-12, 1e-12); }
TEST(SVD, SingleAgreesWithNumpy) { run_numpy_cases<float>(1e-5, 2e-5); }

// The two values can be verified by hand: their product is |det| = 2 and their squares add up to 1
// + 4 + 9 + 16 = 30.
TEST(SVD, WorkedTwoByTwoLeavesTheSmallerValueFirst) {
    Matrix<double> a{{1, 2}, {3, 4}};
    std::vector<double> w(2);
    Matrix<double> v(2, 2);
    SVDcmp_dp(a, w, v);
    EXPECT_NEAR(w[0], 0.365966, 1e-6);
    EXPECT_NEAR(w[1], 5.464986, 1e-6);
    Matrix<float> af{{1, 2}, {3, 4}};
    std::vector<float> wf(2);
    Matrix<float> vf(2, 2);
    SVDcmp_sp(af, wf, vf);
    EXPECT_NEAR(wf[0], 0.365966f, 1e-6f);
    EXPECT_NEAR(wf[1], 5.464986f, 2e-6f);
}

TEST(SVD, DiagonalMatrices) {
    Matrix<double> a{{2, 0}, {0, 3}};
    std::vector<double> w(2);
    Matrix<double> v(2, 2);
    SVDcmp_dp(a, w, v);
    EXPECT_EQ(w, (std::vector<double>{2, 3}));
    // Both factors carry the minus sign and it cancels: (-1) * 2 * (-1) = 2. The comparison is
    // exact, so a change of sign convention fails here although the product would still be right.
    EXPECT_EQ(a, (Matrix<double>{{-1, 0}, {0, -1}}));
    EXPECT_EQ(v, (Matrix<double>{{-1, 0}, {0, -1}}));
    Matrix<double> b{{3, 0}, {0, 2}};
    SVDcmp_dp(b, w, v);
    EXPECT_EQ(w, (std::vector<double>{3, 2}));
}

TEST(SVD, OneByOne) {
    struct Case { double x, w, u, v; };
    // The sign of x ends up in the factors and w stays non-negative: -4 is (-1) * 4 * 1. 1e-310 is
    // subnormal in double and gives the same result as zero, with both factors 1.
    const Case cases[] = {{2.5, 2.5, -1, -1}, {-4.0, 4.0, -1, 1}, {0.0, 0.0, 1, 1}, {1e-310, 0.0, 1, 1}};
    for (const auto& c : cases) {
        Matrix<double> a{{c.x}};
        std::vector<double> w(1);
        Matrix<double> v(1, 1);
        SVDcmp_dp(a, w, v);
        EXPECT_EQ(w[0], c.w) << c.x;
        EXPECT_EQ(a(0, 0), c.u) << c.x;
        EXPECT_EQ(v(0, 0), c.v) << c.x;
    }
    Matrix<float> af{{1e-40f}};  // subnormal in single precision
    std::vector<float> wf(1);
    Matrix<float> vf(1, 1);
    SVDcmp_sp(af, wf, vf);
    EXPECT_EQ(wf[0], 0.0f);
    EXPECT_EQ(af(0, 0), 1.0f);
    EXPECT_EQ(vf(0, 0), 1.0f);
}

TEST(SVD, ZeroAndEmptyMatrices) {
    Matrix<double> z(3, 2, 0.0);
    // The 9s in w and v show that a zero matrix still has its results written: zero values and
    // unit columns in both factors.
    std::vector<double> w(2, 9.0);
    Matrix<double> v(2, 2, 9.0);
    SVDcmp_dp(z, w, v);
    EXPECT_FALSE(Math_Error_Flag);
    EXPECT_EQ(w, (std::vector<double>{0, 0}));
    EXPECT_EQ(v, (Matrix<double>{{1, 0}, {0, 1}}));
    EXPECT_EQ(z, (Matrix<double>{{1, 0}, {0, 1}, {0, 0}}));

    Matrix<double> norows(0, 2);
    SVDcmp_dp(norows, w, v);
    EXPECT_EQ(w, (std::vector<double>{0, 0}));
    EXPECT_EQ(v, (Matrix<double>{{1, 0}, {0, 1}}));

    // An error left by earlier work must be cleared even by a call that has no columns to
    // decompose.
    Set_Math_Error("old");
    Matrix<double> nocols(3, 0);
    std::vector<double> w0;
    Matrix<double> v0;
    SVDcmp_dp(nocols, w0, v0);
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(SVD, DimensionMismatchLeavesArgumentsUntouched) {
    Matrix<double> a{{1, 2, 3}, {4, 5, 6}};
    const Matrix<double> a0 = a;
    // A matrix of three columns needs three values and a 3 x 3 V. Here w is one short, and the 7s
    // show that the check comes before anything is written.
    std::vector<double> w(2, 7.0);
    Matrix<double> v(3, 3, 7.0);
    SVDcmp_dp(a, w, v);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_EQ(a, a0);
    EXPECT_EQ(w, (std::vector<double>{7, 7}));
    Matrix<float> af{{1, 2}};
    std::vector<float> wf(2);
    // This time w fits and V has the wrong shape: two columns in A call for 2 x 2. The message
    // must name the single precision routine.
    Matrix<float> vf(2, 3);
    SVDcmp_sp(af, wf, vf);
    EXPECT_EQ(math_message(), " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
    Reset_Math_Error();
}

// A NaN in the input has to end in a reported error, neither an endless iteration nor a result
// that passes for a good one.
TEST(SVD, NonFiniteInputReportsNoConvergence) {
    Matrix<double> a{{1, 2}, {3, std::nan("")}};
    std::vector<double> w(2);
    Matrix<double> v(2, 2);
    SVDcmp_dp(a, w, v);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " => SVDcmp_dp: convergence not reached !");
    Reset_Math_Error();
}

TEST(Hypotenuse, Cases) {
    EXPECT_EQ(Hypotenuse_dp(3, 4), 5.0);
    EXPECT_EQ(Hypotenuse_dp(4, 3), 5.0);
    EXPECT_EQ(Hypotenuse_dp(0, 0), 0.0);
    EXPECT_EQ(Hypotenuse_dp(1e-310, 1e-310), 0.0);
    EXPECT_GT(Hypotenuse_dp(2e-310, 1e-310), 0.0);  // |a| > |b|: computed
    // Squaring 1e300 would overflow, although the result, about 1.41e300, fits. The single
    // precision check with 1e38 below tests the same.
    EXPECT_NEAR(Hypotenuse_dp(1e300, 1e300) / 1e300, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(Hypotenuse_sp(3.0f, -4.0f), 5.0f);
    EXPECT_NEAR(Hypotenuse_sp(1e38f, 1e38f) / 1e38f, std::sqrt(2.0f), 1e-6f);
    EXPECT_TRUE(std::isinf(Hypotenuse_sp(3e38f, 3e38f)));  // the result itself does not fit
    EXPECT_EQ(Hypotenuse_sp(1e-39f, 1e-39f), 0.0f);
}

TEST(OuterProduct, Shapes) {
    const Matrix<double> r = Outer_Product_dp({1, 2, 3}, {4, 5});
    EXPECT_EQ(r, (Matrix<double>{{4, 5}, {8, 10}, {12, 15}}));
    const Matrix<float> e = Outer_Product_sp({}, {1, 2});
    EXPECT_EQ(e.data.size(), 0u);
}

// The values alone come from the same rotations as those of the whole decomposition: the
// same numbers to the last bit, in the same order, for tall, wide, square, rank-deficient
// and zero matrices of the shared cases and of a few more.
template <class T>
void check_values_alone(const Matrix<T>& a) {
    const int n = a.cols();
    Matrix<T> u = a, v(n, n), b = a;
    std::vector<T> w(n), alone(n);
    SVDcmp(u, w, v);
    // Saved now because the next call sets the same shared flag. Both forms must agree on failure
    // as well as on the values.
    const bool failed = Math_Error_Flag;
    Singular_Values(b, alone);
    EXPECT_EQ(Math_Error_Flag, failed);
    // Bytes are compared because == would reject two identical NaNs and accept 0 against -0.
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(std::memcmp(&alone[k], &w[k], sizeof(T)), 0)
            << a.rows() << "x" << n << " value " << k << ": " << alone[k] << " " << w[k];
    Reset_Math_Error();
}

template <class T>
void values_alone_cases() {
    int count = 0;
    for (const auto& r : odx_test::read_table("linear_algebra_cases.txt")) {
        if (static_cast<int>(r[0]) != 3) continue;
        const int m = static_cast<int>(r[1]), n = static_cast<int>(r[2]);
        Matrix<T> a(m, n);
        for (int k = 0; k < m * n; ++k) a.data[k] = static_cast<T>(r[3 + k]);
        check_values_alone(a);
        ++count;
    }
    EXPECT_GE(count, 10);
    // A 48 x 10 block of two real columns per complex vector, the last vector the sum of two
    // others (the rank test of the representation analysis), and matrices of zeros.
    Matrix<T> tall(48, 10, T(0));
    // The added term is 1 where i is a multiple of j + 2 and 0 elsewhere, which breaks up the
    // smooth sine pattern: in column 1 it is added in rows 0, 3, 6 and so on.
    for (int i = 0; i < 48; ++i)
        for (int j = 0; j < 8; ++j) tall(i, j) = static_cast<T>(std::sin(0.37 * (i + 1) * (j + 2)) + (i % (j + 2) == 0));
    // Two of the ten columns are combinations of others, so before rounding the rank is at most 8.
    for (int i = 0; i < 48; ++i) tall(i, 8) = tall(i, 1) + tall(i, 5), tall(i, 9) = tall(i, 2) - tall(i, 6);
    check_values_alone(tall);
    Matrix<T> wide(3, 7, T(0));
    // Small integers from -2 to 2, starting -2, 0, 2, in a matrix with more columns than rows.
    for (int k = 0; k < 21; ++k) wide.data[k] = static_cast<T>((k * 7) % 5 - 2);
    check_values_alone(wide);
    check_values_alone(Matrix<T>(5, 4, T(0)));
    // This input makes the decomposition fail, so it covers agreement of the flag and of the
    // values left behind after a failure.
    check_values_alone(Matrix<T>{{T(1), T(2)}, {T(3), std::numeric_limits<T>::quiet_NaN()}});
}

TEST(SVD, ValuesAloneAreTheDecompositionsToTheLastBit) {
    values_alone_cases<double>();
    values_alone_cases<float>();
}

TEST(SVD, ValuesAloneCheckTheirCount) {
    Matrix<double> a(3, 2, 1.0);
    std::vector<double> w(3, 7.0);
    // Two columns give two values, so a w of three is refused and keeps its 7s. The expected
    // message carries the name SVDcmp_dp for this call too.
    Singular_Values_dp(a, w);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_EQ(w, std::vector<double>(3, 7.0));
    Reset_Math_Error();
}

namespace {
// A, W and V as sections of larger arrays (every other row and column, every other
// element): decomposed in place, bit for bit as the contiguous form, with every element
// outside the sections as it was.
template <class T>
void check_sections(int m, int n) {
    const T fill = T(-77.25);
    // The sizes leave unused elements around each section. The last row taken from big_a is 2m - 1
    // of 2m + 1 rows and its last column is 2n of 2n + 3, so a step too far would land on a fill
    // value.
    Matrix<T> big_a(2 * m + 1, 2 * n + 3, fill), big_v(2 * n + 2, 3 * n + 1, fill);
    std::vector<T> big_w(3 * n + 2, fill);
    Matrix<T> a(m, n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) a(i, j) = static_cast<T>(std::sin(1.3 * (i + 1) + 0.7 * (j + 1) * (j + 1)));
    // The arguments after the array are first index, count and stride, for rows and then for
    // columns. Row i of the section is row 1 + 2i of big_a, and column j is column 2 + 2j.
    const Matrix_Section<T> sa = Section_Of(big_a, 1, m, 2, 2, n, 2);
    const Matrix_Section<T> sv = Section_Of(big_v, 1, n, 2, 0, n, 3);
    const Vector_Section<T> sw = Section_Of(big_w, 2, n, 3);
    // Writing through the section changes big_a itself, so this has to come before the snapshots
    // below.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) sa(i, j) = a(i, j);
    const Matrix<T> before_a = big_a, before_v = big_v;
    const std::vector<T> before_w = big_w;

    Matrix<T> u = a, v(n, n);
    std::vector<T> w(n);
    SVDcmp(u, w, v);
    ASSERT_FALSE(Math_Error_Flag) << math_message();
    SVDcmp(sa, sw, sv);
    ASSERT_FALSE(Math_Error_Flag) << m << "x" << n << math_message();

    auto same = [](T x, T y) { return std::memcmp(&x, &y, sizeof(T)) == 0; };
    for (int i = 0; i < big_a.rows(); ++i)
        for (int j = 0; j < big_a.cols(); ++j) {
            // Maps a position back to the section. For n = 3, column 4 is section column 1, while
            // column 8 gives 3 and lies outside. The test j >= 2 is needed because column 0 would
            // give -1, which is also below n.
            const bool in = i % 2 == 1 && (i - 1) / 2 < m && j >= 2 && j % 2 == 0 && (j - 2) / 2 < n;
            if (in)
                EXPECT_TRUE(same(big_a(i, j), u((i - 1) / 2, (j - 2) / 2))) << m << "x" << n << " U " << i << "," << j;
            else
                EXPECT_TRUE(same(big_a(i, j), before_a(i, j))) << m << "x" << n << " A outside " << i << "," << j;
        }
    for (int i = 0; i < big_v.rows(); ++i)
        for (int j = 0; j < big_v.cols(); ++j) {
            // The same mapping for V: rows 1, 3, 5 and so on, and columns 0, 3, 6 and so on.
            // Column 3n gives n and is the first one outside.
            const bool in = i % 2 == 1 && (i - 1) / 2 < n && j % 3 == 0 && j / 3 < n;
            if (in)
                EXPECT_TRUE(same(big_v(i, j), v((i - 1) / 2, j / 3))) << m << "x" << n << " V " << i << "," << j;
            else
                EXPECT_TRUE(same(big_v(i, j), before_v(i, j))) << m << "x" << n << " V outside " << i << "," << j;
        }
    for (int k = 0; k < static_cast<int>(big_w.size()); ++k) {
        const bool in = k >= 2 && (k - 2) % 3 == 0 && (k - 2) / 3 < n;
        EXPECT_TRUE(same(big_w[k], in ? w[(k - 2) / 3] : before_w[k])) << m << "x" << n << " W " << k;
    }
}
}  // namespace

TEST(SVD, SectionsOfLargerArraysAreDecomposedInPlace) {
    // Tall, square, wide, a single element, a single column, and no rows at all, where V and W
    // still have to be filled.
    const int shapes[][2] = {{4, 3}, {3, 3}, {2, 5}, {1, 1}, {6, 1}, {0, 2}};
    for (const auto& s : shapes) {
        check_sections<double>(s[0], s[1]);
        check_sections<float>(s[0], s[1]);
    }
}

TEST(SVD, SectionDimensionMismatchLeavesArraysUntouched) {
    // A and V are both taken from this array, from columns 0 to 1 and 3 to 4, so they share no
    // element.
    Matrix<double> big(6, 6, 5.0);
    std::vector<double> w(6, 7.0);
    const Matrix<double> before = big;
    // A: 3 x 2 every other row; W of 2 with stride 2; V 3 x 2 (one row too many).
    SVDcmp_dp(Section_Of(big, 0, 3, 2, 0, 2, 1), Section_Of(w, 0, 2, 2), Section_Of(big, 0, 3, 1, 3, 2, 1));
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_EQ(big, before);
    EXPECT_EQ(w, std::vector<double>(6, 7.0));
    Reset_Math_Error();
}
