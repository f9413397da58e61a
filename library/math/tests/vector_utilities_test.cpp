/*
 * Checks the vector helpers: norm, extreme positions, bounds, table lookup, triangles, cell
 * reduction, metric products and median. Most expectations are worked by hand at the edges, such
 * as empty input, equal values and limits. Bisection and median are also compared with a plain
 * scan or a full sort on random data from fixed seeds, so a failure repeats. Positions from the
 * Index_Of and Locate functions count from 0, while Point_Of_Abscissa counts from 1 and keeps 0
 * for a place before the first point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "math/vector_utilities.h"

using namespace odx;
using FV = std::vector<float>;
using IV = std::vector<int>;

TEST(VectorNorm, SafeAgainstOverflowAndUnderflow) {
    EXPECT_EQ(Vector_Norm_Safe(3, FV{3, 4, 0}), 5.0f);
    // The square of 1e30 does not fit a float, so large components are summed as ratios to the
    // largest: the sum is 1 + 1 and the result 1e30 * sqrt(2). The next line tests the same for
    // squares that would vanish.
    EXPECT_NEAR(Vector_Norm_Safe(2, FV{1e30f, 1e30f}) / 1e30f, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(Vector_Norm_Safe(2, FV{1e-25f, 1e-25f}) / 1e-25f, std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(Vector_Norm_Safe(0, FV{3, 4}), 0.0f);
    EXPECT_EQ(Vector_Norm_Safe(-2, FV{}), 0.0f);
    EXPECT_EQ(Vector_Norm_Safe(2, FV{3, 4, 100}), 5.0f);  // first n only
    // Mixed magnitudes: giant, ordinary and dwarf components together.
    EXPECT_NEAR(Vector_Norm_Safe(3, FV{2e19f, 1.0f, 1e-21f}) / 2e19f, 1.0f, 1e-6f);
    // Both are below the small limit. The second becomes the new largest, the sum turns into 1 +
    // (1/3)^2, and 3e-21 * sqrt(10/9) equals 1e-21 * sqrt(10).
    EXPECT_NEAR(Vector_Norm_Safe(2, FV{1e-21f, 3e-21f}) / 1e-21f, std::sqrt(10.0f), 1e-5f);
    EXPECT_NEAR(Vector_Norm_Safe(3, FV{1e-21f, 1e-5f, 0.0f}), 1e-5f, 1e-11f);
}

TEST(ExtremeIndices, FirstOfEqualExtremes) {
    EXPECT_EQ(Index_Of_Max(FV{1, 5, 5, 2}), 1);
    EXPECT_EQ(Index_Of_Min_I(IV{3, 1, 1}), 1);
    // An empty vector gives 0, the same as an extreme in first place, so callers must test for
    // emptiness themselves.
    EXPECT_EQ(Index_Of_Max(FV{}), 0);
    EXPECT_EQ(Index_Of_Min(FV{}), 0);
    EXPECT_EQ(Index_Of_Max_I(IV{-5, -7}), 0);
    EXPECT_EQ(Index_Of_Min(FV{2, -1, 7, -1}), 1);
    // The search starts from INT_MIN and nothing is greater, so the position keeps its initial 0.
    EXPECT_EQ(Index_Of_Max_I(IV{INT_MIN, INT_MIN}), 0);
}

TEST(Bounds, InclusiveLimits) {
    // Row 0 holds the lower limits and row 1 the upper ones, with one column per component.
    Matrix<float> lim{{0, 0}, {1, 1}};
    EXPECT_TRUE(Within_Bounds(2, lim, FV{0, 1}));
    EXPECT_FALSE(Within_Bounds(2, lim, FV{0, 1.0000001f}));
    // With n = 0 nothing is compared, so the answer is true although 5 lies outside.
    EXPECT_TRUE(Within_Bounds(0, lim, FV{5, 5}));
    EXPECT_TRUE(Within_Bounds_I(1, Matrix<int>{{-2}, {2}}, IV{-2}));
    EXPECT_FALSE(Within_Bounds_dp(1, Matrix<double>{{0.0}, {1.0}}, std::vector<double>{-1e-300}));
}

TEST(Bisection, IntervalOfAValue) {
    const FV a{1, 2, 3, 4};
    struct Case { float x; int expected; };  // 0-based results
    // A table value belongs to the interval on its left, so 3.0 gives 1, except that the last
    // value gives the last position. For 2.5 the bounds go from (0, 5) to (2, 5) to (2, 3), and
    // the lower one less 1 is the result.
    const Case cases[] = {{2.5f, 1}, {2.0f, 0}, {0.5f, 0}, {4.0f, 3}, {9.0f, 3}, {3.0f, 1}, {3.5f, 2}, {1.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Locate_In_Sorted(a, 4, c.x), c.expected) << c.x;
        EXPECT_EQ(Locate_In_Sorted_Whole(a, c.x), c.expected) << c.x;
    }
    const IV ia{10, 20, 30};
    EXPECT_EQ(Locate_In_Sorted_I(ia, 3, 25), 1);
    EXPECT_EQ(Locate_In_Sorted_Whole_I(ia, 20), 0);
    EXPECT_EQ(Locate_In_Sorted(a, 2, 9.0f), 1);  // only the first n count
    // One element: the first position whatever x; an empty table is not read.
    for (const float x : {-5.0f, 1.0f, 7.0f}) EXPECT_EQ(Locate_In_Sorted(FV{1}, 1, x), 0) << x;
    EXPECT_EQ(Locate_In_Sorted_Whole(FV{}, 3.0f), 0);
    EXPECT_EQ(Locate_In_Sorted_Whole_I(IV{}, 3), 0);
}

// The point of an abscissa on 100 points from 10 by 0.05: the nearest one inside, 0 and
// 101 outside however far, No_Point for what is not a number, however the grid breaks.
TEST(PointOfAbscissa, NearestPointOrAMarkOutsideOrNoPoint) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float x, first, step; int expected; };
    // Rounding turns at half a step: 10.024 is 0.48 steps along and stays at point 1, while 10.026
    // is 0.52 along and becomes 2. With a step of 1e-30 the quotient overflows to infinity and
    // still counts as beyond the end. An infinite step must be refused outright, since dividing by
    // it would give a plausible point.
    const Case cases[] = {
        {10.0f, 10.0f, 0.05f, 1},       {10.024f, 10.0f, 0.05f, 1},   {10.026f, 10.0f, 0.05f, 2},
        {14.95f, 10.0f, 0.05f, 100},    {14.99f, 10.0f, 0.05f, 101},  {9.976f, 10.0f, 0.05f, 1},
        {9.9f, 10.0f, 0.05f, 0},        {-1.0e30f, 10.0f, 0.05f, 0},  {1.0e30f, 10.0f, 0.05f, 101},
        {3.0e9f, 10.0f, 1.0e-30f, 101}, {nan, 10.0f, 0.05f, No_Point}, {inf, 10.0f, 0.05f, No_Point},
        {-inf, 10.0f, 0.05f, No_Point}, {12.0f, nan, 0.05f, No_Point}, {12.0f, 10.0f, 0.0f, No_Point},
        {10.0f, 10.0f, 0.0f, No_Point}, {12.0f, 10.0f, inf, No_Point},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Point_Of_Abscissa(c.x, c.first, c.step, 100), c.expected) << c.x << " " << c.first << " " << c.step;
    // The offset of the tables' first point at or after an abscissa.
    EXPECT_EQ(Point_Of_Abscissa(10.04f, 10.0f, 0.05f, 100, 1.05f), 1);
    // 0.06 / 0.05 + 1.05 is 2.25, cut to 2. The line before gives 1.85, cut to 1.
    EXPECT_EQ(Point_Of_Abscissa(10.06f, 10.0f, 0.05f, 100, 1.05f), 2);
    const FV a{1, 2, 3, 4};
    EXPECT_EQ(Point_Of_Abscissa(a, 4, 2.5f), 2);
    EXPECT_EQ(Point_Of_Abscissa(a, 4, -1.0e30f), 1);
    // Infinity is accepted here, unlike in the form with a step, because it can still be ordered
    // against the table.
    EXPECT_EQ(Point_Of_Abscissa(a, 4, inf), 4);
    EXPECT_EQ(Point_Of_Abscissa(a, 4, nan), No_Point);
    EXPECT_EQ(Point_Of_Abscissa(a, 9, 9.0f), 4);  // no further than the abscissae
    EXPECT_EQ(Point_Of_Abscissa(a, 0, 2.0f), 0);
}

TEST(Bisection, AgreesWithALinearScan) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    FV a(257);
    for (auto& v : a) v = u(gen);
    std::sort(a.begin(), a.end());
    for (int t = 0; t < 2000; ++t) {
        const float x = u(gen);
        int expected = 0;
        if (x >= a.back()) {
            expected = 256;
        } else if (x > a.front()) {
            while (!(a[expected] < x && x <= a[expected + 1])) ++expected;
        }
        ASSERT_EQ(Locate_In_Sorted_Whole(a, x), expected) << x;
    }
}

TEST(Triangles, KeepPartsOfTheLeadingBlock) {
    const Matrix<float> a{{1, 2}, {3, 4}};
    // n exceeds the matrix, so only the 2 x 2 part is copied and the rest stays zero.
    const Matrix<float> up = Keep_Upper_Triangle(a, 3);
    EXPECT_EQ(up, (Matrix<float>{{1, 2, 0}, {0, 4, 0}, {0, 0, 0}}));
    EXPECT_EQ(Keep_Lower_Triangle(a, 2), (Matrix<float>{{1, 0}, {3, 4}}));
    EXPECT_EQ(Keep_Upper_Triangle_I(Matrix<int>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 2), (Matrix<int>{{1, 2}, {0, 5}}));
    EXPECT_EQ(Keep_Lower_Triangle_I(Matrix<int>{{1, 2}, {3, 4}}, 0).data.size(), 0u);
}

TEST(ReduceToCell, IntoTheUnitCell) {
    EXPECT_EQ(Reduce_To_Cell(FV{1.0f, -0.25f, 2.75f}), (FV{0.0f, 0.75f, 0.75f}));
    // The reduction adds 10 and drops the whole part. -10.5 becomes -0.5, which has no whole part
    // to drop, so results are non-negative only from -10 upwards.
    EXPECT_EQ(Reduce_To_Cell(FV{-10.5f}), (FV{-0.5f}));
    EXPECT_EQ(Reduce_To_Cell(FV{1.25f}), (FV{0.25f}));
    // Near 10 neighbouring floats are about 1e-6 apart, so adding 10 loses the 1e-7 entirely.
    EXPECT_EQ(Reduce_To_Cell(FV{1.0e-7f}), (FV{0.0f}));
    EXPECT_EQ(Reduce_To_Cell(-0.25f), 0.75f);
    EXPECT_TRUE(Reduce_To_Cell(FV{}).empty());
}

TEST(MetricProducts, SizesAndValues) {
    const Matrix<float> id{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Three components do not fit a 2 x 2 metric. The smallest normal float is returned as the
    // mark of a size mismatch.
    EXPECT_EQ(Vector_Modulus_Metric_R(FV{1, 1, 1}, Matrix<float>(2, 2, 1.0f)), 1.1754944e-38f);
    EXPECT_EQ(Vector_Modulus_Metric_R(FV{1, 1, 1}, id), std::sqrt(3.0f));
    EXPECT_EQ(Scalar_Product_Metric_R(FV{1, 2, 3}, FV{1, 2}, id), 1.1754944e-38f);
    // Hexagonal metric a = b = 2, gamma = 120: G = ((4, -2, 0), (-2, 4, 0), (0, 0, 9)).
    const Matrix<float> g{{4, -2, 0}, {-2, 4, 0}, {0, 0, 9}};
    // G times (1, 1, 0) is (2, 2, 0), its product with the vector is 4, and the root is 2.
    EXPECT_FLOAT_EQ(Vector_Modulus_Metric_I(IV{1, 1, 0}, g), 2.0f);
    EXPECT_FLOAT_EQ(Scalar_Product_Metric_I(IV{1, 0, 0}, IV{0, 1, 1}, g), -2.0f);
    EXPECT_FLOAT_EQ(Scalar_Product_Metric_R(FV{0, 0, 1}, FV{0, 0, 2}, g), 18.0f);
    EXPECT_TRUE(std::isnan(Vector_Modulus_Metric_R(FV{1}, Matrix<float>{{-1}})));
}

TEST(Median, Values) {
    struct Case { FV a; int n; float med; };
    // For {4, 1, 3, 2} the pivot is 2 and the partition gives {2, 1, 3, 4}. The two middle
    // positions fall on different sides, so the result is the mean of the largest below, 2, and
    // the smallest above, 3. In the last case the 100 lies past n and is ignored.
    const Case cases[] = {{{5, 1, 3}, 3, 3.0f},   {{4, 1, 3, 2}, 4, 2.5f}, {{7}, 1, 7.0f},     {{}, 0, 0.0f},
                          {{3, 9}, 2, 6.0f},      {{1, 1, 1, 1}, 4, 1.0f}, {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 9, 5.0f},
                          {{2, 2, 1, 1, 3, 3}, 6, 2.0f}, {{5, 1, 3, 100}, 3, 3.0f}};
    for (auto c : cases) {
        // Median_Value reorders its argument, so it gets a copy, and the sorted contents are
        // compared afterwards.
        FV copy = c.a;
        float med = -1.0f;
        Median_Value(copy, c.n, med);
        EXPECT_EQ(med, c.med);
        std::sort(copy.begin(), copy.end());
        FV sorted = c.a;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(copy, sorted);  // the values are kept
    }
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    // Sizes of 1 and 2 are answered directly, so 3 is the smallest that reaches the partitioning.
    for (int n : {3, 4, 10, 11, 100, 101}) {
        FV a(n);
        for (auto& v : a) v = u(gen);
        FV s = a;
        std::sort(s.begin(), s.end());
        const float expected = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2.0f;
        float med;
        Median_Value(a, n, med);
        EXPECT_EQ(med, expected);
    }
    // Many equal values: runs equal to the pivot, and the two middle positions parted.
    std::uniform_int_distribution<int> few(0, 3);
    for (int n = 3; n <= 40; ++n)
        for (int trial = 0; trial < 20; ++trial) {
            FV a(n);
            for (auto& v : a) v = static_cast<float>(few(gen));
            FV s = a;
            std::sort(s.begin(), s.end());
            const float expected = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2.0f;
            float med;
            Median_Value(a, n, med);
            EXPECT_EQ(med, expected) << n;
            std::sort(a.begin(), a.end());
            EXPECT_EQ(a, s);
        }
}
