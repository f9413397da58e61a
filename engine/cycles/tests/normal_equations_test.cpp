/*
 * Exercises the steps of a weighted least-squares solve against answers known in closed form or
 * recomputed in double. Points are summed into the upper triangle of a matrix and a right-hand
 * vector, the triangle is mirrored, and the elimination then replaces the matrix by its inverse
 * and the vector by the solution. Order matters: accumulation leaves the lower triangle untouched,
 * so mirroring must come before inversion. Other cases cover the guards and adjustments around the
 * solve: vanishing diagonals, singular pivots, covariance scaling and shift damping. Where results
 * must not depend on batching or thread count, whole buffers are compared bit for bit.
 */
#include "cycles/normal_equations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "state/engine_threads.h"

#include "cycle_fixture.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using testing::Catch_Stop;
using testing::Stopped;

// Column-major square matrix with a leading dimension larger than the order, as RJAC.
struct Square {
    int ld, n;
    std::vector<float> m;
    // Holds ld columns, not just n, so a test may put a marker beyond the order in both
    // directions, such as a(3, 3) in a Square(3, 2).
    Square(int ld_, int n_) : ld(ld_), n(n_), m(static_cast<std::size_t>(ld_) * ld_, 0.0f) {}
    // Indices count from 1. With ld = 5, a(2, 3) is element 1 + 5 * 2 = 11.
    float& operator()(int i, int j) { return m[(i - 1) + static_cast<std::size_t>(ld) * (j - 1)]; }
};

TEST(NormalPoint, FillsOnlyTheUpperTriangleAndTheVector) {
    Square a(5, 3);
    std::vector<float> v(3, 0.0f);
    const std::vector<float> d = {1.0f, 2.0f, -3.0f};
    Accumulate_Normal_Point(d, 0.5f, 2.0f, a.m.data(), a.ld, v.data());
    // Rows 4 and 5 are padding below the order and must stay zero, as must the lower triangle. In
    // the upper one, a(1, 3) is 2 * 1 * -3 = -6.
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 5; ++i) {
            const float expected = (i <= j && i <= 3) ? 2.0f * d[i - 1] * d[j - 1] : 0.0f;
            EXPECT_FLOAT_EQ(a(i, j), expected) << i << "," << j;
        }
    // Each vector element is weight * residual * derivative; 2 * 0.5 = 1, so the derivatives
    // themselves come back.
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_FLOAT_EQ(v[2], -3.0f);
}

// Batches of points give bit for bit the sums of point-by-point accumulation.
TEST(NormalPoint, BatchMatchesPointByPointExactly) {
    const int n = 9, count = 7, ld = 11;  // one batch of four and three single points
    std::vector<float> d(n * count), r(count), w(count);
    for (int i = 0; i < count; ++i) {
        r[i] = std::sin(1.3f * i) * 3.0f;
        w[i] = 1.0f / (1.0f + i);
        // Parameter k = 3 has a zero derivative in every point, which exercises the case of a
        // column that gains nothing.
        for (int k = 0; k < n; ++k) d[i * n + k] = std::cos(0.7f * k + 1.1f * i) * (k == 3 ? 0.0f : 1.0f + k);
    }
    // Starting from nonzero sums makes the order of additions matter to the rounding, and shows a
    // write to the lower triangle or the padding, since whole buffers are compared.
    std::vector<float> m1(ld * ld, 0.5f), v1(n, 0.25f), m2 = m1, v2 = v1;
    for (int i = 0; i < count; ++i)
        Accumulate_Normal_Point(std::span<const float>(d.data() + i * n, n), r[i], w[i], m1.data(), ld, v1.data());
    Accumulate_Normal_Points(n, count, d.data(), r.data(), w.data(), m2.data(), ld, v2.data());
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(v1, v2);
    // Where a zero weighted derivative meets a sum of -0 or an infinite derivative, the
    // batch leaves its product out as the single points do.
    d[2 * n + 5] = std::numeric_limits<float>::infinity();
    // Adding +0 to -0 gives +0, so a zero product that is added instead of skipped flips the sign
    // bit.
    std::vector<float> m3(ld * ld, -0.0f), v3(n, 0.0f), m4 = m3, v4 = v3;
    for (int i = 0; i < count; ++i)
        Accumulate_Normal_Point(std::span<const float>(d.data() + i * n, n), r[i], w[i], m3.data(), ld, v3.data());
    Accumulate_Normal_Points(n, count, d.data(), r.data(), w.data(), m4.data(), ld, v4.data());
    // Bytes are compared because == takes -0 and 0 as equal and a NaN as different from itself.
    EXPECT_EQ(std::memcmp(m3.data(), m4.data(), m3.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(v3.data(), v4.data(), v3.size() * sizeof(float)), 0);
}

// Straight line y = a + b x with weights: the solution and the inverse are the
// textbook ones, D = Sw Swxx - Swx^2, var(a) = Swxx/D, var(b) = Sw/D, cov = -Swx/D.
TEST(NormalSolution, StraightLineGivesTextbookEstimatesAndVariances) {
    const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<double> y = {1.1, 2.9, 5.2, 6.8, 9.1, 11.0, 12.8, 15.2};
    const std::vector<double> w = {1, 2, 1, 0.5, 1, 2, 1, 4};
    Square a(4, 2);
    std::vector<float> v(2, 0.0f);
    double sw = 0, swx = 0, swxx = 0, swy = 0, swxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The derivatives of a + b x by a and b are 1 and x. The model is linear and starts from
        // zero, so y itself serves as the residual.
        const std::vector<float> d = {1.0f, static_cast<float>(x[i])};
        Accumulate_Normal_Point(d, static_cast<float>(y[i]), static_cast<float>(w[i]), a.m.data(), a.ld, v.data());
        sw += w[i], swx += w[i] * x[i], swxx += w[i] * x[i] * x[i], swy += w[i] * y[i], swxy += w[i] * x[i] * y[i];
    }
    Symmetrise_Normal_Matrix(a.m.data(), a.ld, 2);
    float cond = -1.0f;
    ASSERT_TRUE(Gauss_Jordan_Inverse(a.m.data(), a.ld, v.data(), 2, cond));
    const double det = sw * swxx - swx * swx;
    EXPECT_NEAR(v[0], (swxx * swy - swx * swxy) / det, 1e-5);
    EXPECT_NEAR(v[1], (sw * swxy - swx * swy) / det, 1e-5);
    EXPECT_NEAR(a(1, 1), swxx / det, 1e-6);
    EXPECT_NEAR(a(2, 2), sw / det, 1e-6);
    EXPECT_NEAR(a(1, 2), -swx / det, 1e-6);
    EXPECT_NEAR(a(2, 1), -swx / det, 1e-6);
    // Condition: largest row sum of the matrix times largest column sum of its inverse.
    const double norm = std::max(sw + swx, swx + swxx);
    const double inorm = std::max(swxx + swx, swx + sw) / det;
    EXPECT_NEAR(cond, norm * inorm, 1e-3 * norm * inorm);
}

// A badly scaled, pivoting matrix: the inverse times the matrix is the identity and
// the solution solves the system.
TEST(NormalSolution, InverseOfPivotingMatrixIsExact) {
    const int n = 4;
    // The first diagonal element, 1e-3, is small beside the 2 next to it, so eliminating in plain
    // diagonal order would start from a poor pivot.
    const double m0[4][4] = {{1e-3, 2, 0, 1}, {2, 1e4, 3, 0}, {0, 3, 0.5, 2}, {1, 0, 2, 7}};
    const double rhs[4] = {1, -2, 3, 0.5};
    Square a(6, n);
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) {
        v[i] = static_cast<float>(rhs[i]);
        for (int j = 0; j < n; ++j) a(i + 1, j + 1) = static_cast<float>(m0[i][j]);
    }
    float cond = 0.0f;
    ASSERT_TRUE(Gauss_Jordan_Inverse(a.m.data(), a.ld, v.data(), n, cond));
    for (int i = 0; i < n; ++i) {
        double r = 0;
        // Multiplies by m0 in double, because the call has overwritten both the float matrix and
        // the right-hand side.
        for (int j = 0; j < n; ++j) r += m0[i][j] * v[j];
        EXPECT_NEAR(r, rhs[i], 1e-4 * (1 + std::fabs(rhs[i])));
        for (int j = 0; j < n; ++j) {
            double e = 0;
            for (int k = 0; k < n; ++k) e += m0[i][k] * a(k + 1, j + 1);
            EXPECT_NEAR(e, i == j ? 1.0 : 0.0, 1e-4) << i << "," << j;
        }
    }
    // The second row alone sums to 2 + 10000 + 3 = 10005, which is what makes the condition large.
    EXPECT_GT(cond, 1.0e4f);
}

// Large orders share the row updates of each pivot among the threads: the inverse and
// the solution keep the bits of the one-thread elimination, and still invert.
TEST(NormalSolution, InverseOnSeveralThreadsHasTheBitsOfOneThread) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int n : {511, 512, 601}) {
        // Normal matrix of random rows, with some exactly zero couplings.
        Square a(n + 2, n);
        std::vector<float> v(n);
        std::vector<float> row(n);
        // Twice as many random rows as parameters, so that the sum of their products has full rank
        // and can be inverted.
        for (int r = 0; r < 2 * n; ++r) {
            // The first draw decides, the second gives the value: u exceeds 0.6 in about a fifth
            // of the draws, which become exact zeros.
            for (auto& x : row) x = u(rng) > 0.6f ? 0.0f : u(rng);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a(i + 1, j + 1) += row[i] * row[j];
        }
        for (auto& x : v) x = u(rng);
        // Inversion works in place, so the starting matrix and vector are kept for the identity
        // check and for each threaded run.
        const Square a0 = a;
        const std::vector<float> v0 = v;
        float cond1 = 0.0f;
        Set_Engine_Threads(1);
        ASSERT_TRUE(Gauss_Jordan_Inverse(a.m.data(), a.ld, v.data(), n, cond1));
        double worst = 0.0;
        // Only every 37th row is multiplied out, as the full product costs n cubed; order 601
        // still checks 17 rows.
        for (int i = 1; i <= n; i += 37)
            for (int j = 1; j <= n; ++j) {
                double e = 0.0;
                for (int k = 1; k <= n; ++k) e += static_cast<double>(a0.m[(i - 1) + a0.ld * std::size_t(k - 1)]) * a(k, j);
                worst = std::max(worst, std::fabs(e - (i == j ? 1.0 : 0.0)));
            }
        EXPECT_LT(worst, 1e-3) << n;
        for (int threads : {2, 3, 15}) {
            Square b = a0;
            std::vector<float> w = v0;
            float cond = 0.0f;
            Set_Engine_Threads(threads);
            ASSERT_TRUE(Gauss_Jordan_Inverse(b.m.data(), b.ld, w.data(), n, cond));
            // The buffer includes the two padding rows and columns, so a stray write by a thread
            // shows up too.
            EXPECT_EQ(std::memcmp(b.m.data(), a.m.data(), a.m.size() * sizeof(float)), 0) << n << " " << threads;
            EXPECT_EQ(std::memcmp(w.data(), v.data(), v.size() * sizeof(float)), 0) << n << " " << threads;
            EXPECT_EQ(cond, cond1);
        }
        // The thread count is a global setting; 0 gives the choice back to the engine for whatever
        // runs next.
        Set_Engine_Threads(0);
    }
}

TEST(NormalSolution, OrdersOneAndZero) {
    Square a(3, 1);
    a(1, 1) = 4.0f;
    // The 9 lies past order 1 and must survive both calls.
    std::vector<float> v = {2.0f, 9.0f};
    float cond = -1.0f;
    ASSERT_TRUE(Gauss_Jordan_Inverse(a.m.data(), a.ld, v.data(), 1, cond));
    EXPECT_FLOAT_EQ(a(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    // For order one the condition is 4 * 0.25 = 1.
    EXPECT_FLOAT_EQ(cond, 1.0f);
    // Order zero succeeds, reports a condition of 0 and leaves the matrix and vector as the
    // previous call left them.
    ASSERT_TRUE(Gauss_Jordan_Inverse(a.m.data(), a.ld, v.data(), 0, cond));
    EXPECT_FLOAT_EQ(cond, 0.0f);
    EXPECT_FLOAT_EQ(a(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(v[1], 9.0f);
}

TEST(NormalSolution, SingularPivotWritesItsMessagesAndStops) {
    Captured_Output io;
    Catch_Stop stop;
    Square a(2, 2);
    // Two equal rows: clearing the first column leaves 3 - 3 = 0 as the second pivot.
    a(1, 1) = a(1, 2) = a(2, 1) = a(2, 2) = 3.0f;
    std::vector<float> v = {1.0f, 1.0f};
    float cond = 0.0f;
    EXPECT_THROW(Solve_Normal_Equations(a.m.data(), a.ld, v.data(), 2, cond), Stopped);
    // The screen output must match in full, while the log is only searched for its two messages,
    // which differ in the case of "Matrix".
    EXPECT_EQ(io.out(), " ==> Singular matrix!!, fix some parameters!\n");
    const std::string log = io.log();
    EXPECT_NE(log.find(" =>  Singular matrix!!, fix some parameters!\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" =>  Singular Matrix!!\n"), std::string::npos) << log;
}

TEST(NormalSolution, FirstVanishingDiagonal) {
    struct Case {
        float d2;
        int expected;
    };
    // The result is the 1-based index of the first bad element, or 0 if there is none. 1e-30 still
    // passes and 1e-31 does not; negative values and NaN count as vanishing, so a plain "less than
    // the limit" test would miss the NaN.
    const Case cases[] = {{1.0e-30f, 0}, {1.0e-31f, 2}, {0.0f, 2}, {-5.0f, 2},
                          {std::numeric_limits<float>::quiet_NaN(), 2}};
    for (const Case& c : cases) {
        Square a(4, 3);
        a(1, 1) = 1.0f;
        a(2, 2) = c.d2;
        a(3, 3) = 2.0f;
        EXPECT_EQ(First_Vanishing_Diagonal(a.m.data(), a.ld, 3), c.expected) << c.d2;
    }
    Square a(4, 3);
    a(1, 1) = 1.0f;  // both 2 and 3 vanish: the first one is reported
    EXPECT_EQ(First_Vanishing_Diagonal(a.m.data(), a.ld, 3), 2);
}

TEST(NormalSolution, SymmetrisationCopiesTheUpperTriangle) {
    Square a(4, 3);
    // Upper elements encode their own position, so a(1, 3) = 13 must turn up at a(3, 1); the -1
    // marks lower elements that were not overwritten.
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) a(i, j) = i <= j ? static_cast<float>(10 * i + j) : -1.0f;
    a(4, 1) = 99.0f;  // outside the block
    Symmetrise_Normal_Matrix(a.m.data(), a.ld, 3);
    EXPECT_FLOAT_EQ(a(2, 1), 12.0f);
    EXPECT_FLOAT_EQ(a(3, 1), 13.0f);
    EXPECT_FLOAT_EQ(a(3, 2), 23.0f);
    EXPECT_FLOAT_EQ(a(2, 3), 23.0f);
    EXPECT_FLOAT_EQ(a(4, 1), 99.0f);
}

TEST(NormalSolution, CovarianceScaledByChi2AboveOne) {
    struct Case {
        float chi2, factor;
    };
    // The factor is the larger of 1 and chi2: 0.3 leaves the covariance alone, while 2.5 turns -2
    // into -5 and 4 into 10.
    for (const Case c : {Case{0.3f, 1.0f}, Case{1.0f, 1.0f}, Case{2.5f, 2.5f}}) {
        Square a(3, 2);
        // a(3, 3) lies outside the order of 2 and must not be scaled.
        a(1, 1) = 1.0f, a(1, 2) = -2.0f, a(2, 1) = -2.0f, a(2, 2) = 4.0f, a(3, 3) = 7.0f;
        Scale_Covariance(a.m.data(), a.ld, 2, c.chi2);
        EXPECT_FLOAT_EQ(a(1, 2), -2.0f * c.factor);
        EXPECT_FLOAT_EQ(a(2, 2), 4.0f * c.factor);
        EXPECT_FLOAT_EQ(a(3, 3), 7.0f);
    }
}

TEST(NormalSolution, OscillatingShiftsAreHalved) {
    struct Case {
        float previous, shift, applied, stored;
    };
    // A shift is halved when its sign opposes the previous one and its size is at least 0.75 of
    // it. Against -2 the limit is 1.5, so 1.6 becomes 0.8. A halved shift leaves the stored
    // previous value as it was; otherwise the shift is applied in full and stored.
    const Case cases[] = {
        {0.0f, -1.0f, -0.5f, 0.0f},   // first cycle: zero counts as positive
        {0.0f, 1.0f, 1.0f, 1.0f},
        {2.0f, -1.5f, -0.75f, 2.0f},  // exactly 0.75 of the previous: halved
        {2.0f, -1.49f, -1.49f, -1.49f},
        {-2.0f, 1.6f, 0.8f, -2.0f},
        {-2.0f, -3.0f, -3.0f, -3.0f},  // same sign
    };
    for (const Case& c : cases) {
        // Both values are updated through pointers, so each case works on copies.
        float s = c.shift, p = c.previous;
        Damp_Oscillating_Shifts(&s, &p, 1);
        EXPECT_FLOAT_EQ(s, c.applied) << c.previous << " " << c.shift;
        EXPECT_FLOAT_EQ(p, c.stored) << c.previous << " " << c.shift;
    }
}

}  // namespace
}  // namespace korvane
