/*
 * Compares the Debye functions of order 1 to 4, the general series DEBYEN and the front ends
 * Debye_Function_dp and Debye_Function_sp with known values, with a table read from a file and
 * with each other. Failures are reported through a shared flag and message while the function
 * returns zero. A successful call leaves that state as it was, so tests reset it before they look
 * at it. The last test takes the Chebyshev summation by itself and compares it with a direct sum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/debye_functions.h"
#include "math/math_state.h"
#include "math_test_support.h"

using namespace odx;
using odx_test::math_message;

namespace {
// Every order other than 1, 2 and 3 ends in DEBYE4, so callers must first make sure that k is at
// most 4.
double debye_k(int k, double x) {
    switch (k) {
        case 1: return DEBYE1(x);
        case 2: return DEBYE2(x);
        case 3: return DEBYE3(x);
        default: return DEBYE4(x);
    }
}
}  // namespace

TEST(Debye, WorkedValues) {
    Reset_Math_Error();
    EXPECT_EQ(DEBYE1(0.0), 1.0);
    EXPECT_NEAR(DEBYE3(1.0), 0.67441556407781468, 2e-16);
    EXPECT_NEAR(DEBYE3(4.0), 0.18173691382, 1e-11);
    // This point lies just above 4, where the method of evaluation changes. The value should fall
    // by about 8e-9 from the one at 4, and the tolerance of 1e-11 is fine enough to notice a jump
    // between the two methods.
    EXPECT_NEAR(DEBYE3(4.0000001), 0.18173690579, 1e-11);
    EXPECT_NEAR(DEBYE1(1.0), 0.77750463411, 1e-11);
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(Debye, TableCoefficients) {
    EXPECT_EQ(ADEB1[0], 2.400659719038141);
    EXPECT_EQ(ADEB2[0], 2.594381023257077);
    EXPECT_EQ(ADEB3[0], 2.707737068327441);
    EXPECT_EQ(ADEB4[0], 2.7818694150205237);
    EXPECT_EQ(ADEB1[18], -1e-20);
    EXPECT_EQ(ADEB2[18], -1e-20);
    EXPECT_EQ(ADEB3[18], -2e-20);
    EXPECT_EQ(ADEB4[18], -2e-20);
    EXPECT_EQ(Bernoulli_Numbers[0], 1.0 / 6.0);
    EXPECT_EQ(Bernoulli_Numbers[1], -1.0 / 30.0);
}

TEST(Debye, LargeArguments) {
    // The true value falls off as 1/x^2, about 1e-400 here, which is below the smallest double;
    // zero is the right answer and not a failure.
    EXPECT_EQ(DEBYE2(1.0e200), 0.0);
    // Far out the function becomes (pi^2/6)/x, and 0.6079271018540267 is 6/pi^2.
    EXPECT_EQ(DEBYE1(1.0e200), 1.0 / (1.0e200 * 0.6079271018540267));
    EXPECT_NEAR(DEBYE1(1.0e200) * 1.0e200, 3.141592653589793 * 3.141592653589793 / 6.0, 1e-14);
    EXPECT_EQ(DEBYE4(800.0), 99.54506449376352 / (800.0 * 800.0 * 800.0 * 800.0));
}

TEST(Debye, AgreesWithQuadrature) {
    const auto rows = odx_test::read_table("debye_values.txt");
    ASSERT_GT(rows.size(), 100u);
    Reset_Math_Error();
    for (const auto& r : rows) {
        const int n = static_cast<int>(r[0]);
        const double x = r[1], expected = r[2];
        if (n <= 4) {
            // Above 4 the tail sum steps its abscissa down from about 708 by x, which
            // costs up to about 1e-12 relative when x is not exact in binary.
            const double tol = (x > 4.0 ? 2e-12 : 5e-15) * std::max(1.0, expected);
            EXPECT_NEAR(debye_k(n, x), expected, tol) << "n=" << n << " x=" << x;
            EXPECT_NEAR(Debye_Function_dp(n, x), expected, tol) << n << " " << x;
        } else if (x <= 3.0) {
            // The 12-term series is good near 0 only.
            EXPECT_NEAR(Debye_Function_dp(n, x), expected, x <= 1.0 ? 1e-13 : 5e-9) << "n=" << n << " x=" << x;
        }
        // The single precision call is made for every row, even where its value is not compared,
        // so the flag checked after the loop covers those calls too.
        const float sp = Debye_Function_sp(n, static_cast<float>(x));
        if (n <= 4) {
            EXPECT_NEAR(sp, expected, 1e-6 * std::max(1.0, expected));
        }
    }
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(Debye, RelativeAccuracyAtLargeArguments) {
    // Small values far out: compare relatively.
    const auto rows = odx_test::read_table("debye_values.txt");
    for (const auto& r : rows) {
        const int n = static_cast<int>(r[0]);
        // A value that is tiny at large x would pass an absolute tolerance even if it were badly
        // wrong, hence the ratio to the expected value.
        if (n > 4 || r[1] < 4.0) continue;
        EXPECT_NEAR(debye_k(n, r[1]) / r[2], 1.0, 2e-12) << n << " " << r[1];
    }
}

TEST(Debye, SeriesAgainstChebyshevNearZeroOnly) {
    EXPECT_NEAR(DEBYEN(1, 1.0), DEBYE1(1.0), 1e-13);
    EXPECT_NEAR(DEBYEN(1, 3.0), DEBYE1(3.0), 1e-9);
    // The series is cut off after a fixed number of terms and drifts from the true value as x
    // nears 2 pi: within 1e-9 at 3, about 1.2e-4 at 5 and 0.012 at 6. The lower bound here makes
    // sure that this drift is really seen.
    EXPECT_GT(std::fabs(DEBYEN(1, 5.0) - DEBYE1(5.0)), 5e-5);
    EXPECT_NEAR(std::fabs(DEBYEN(1, 5.0) - DEBYE1(5.0)), 1.2e-4, 0.2e-4);
    EXPECT_NEAR(std::fabs(DEBYEN(1, 6.0) - DEBYE1(6.0)), 0.012, 0.004);
    Reset_Math_Error();
    // The right side is just zero, the value returned on failure, so this asks for a nonzero
    // result.
    EXPECT_NE(Debye_Function_dp(1, -6.0), Debye_Function_dp(1, 6.0) * 0.0);  // series, no error
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(Debye, FailuresSetTheStateAndReturnZero) {
    struct Case { int n; double x; const char* message; };
    // An order below 1 is refused whatever the argument. With valid orders, -7 is refused for
    // lying below -2 pi (about -6.283), and 6.5 for lying above 2 pi at an order of 5 or more.
    const Case cases[] = {
        {0, 1.0, "The order for Debye function was ZERO!"},
        {-2, 1.0, "The order for Debye function was ZERO!"},
        {3, -7.0, "The argument is negative and less than 2Pi"},
        {6, 6.5, "The argument was greater then 2Pi and the order >= 5!"},
    };
    for (const auto& c : cases) {
        Reset_Math_Error();
        EXPECT_EQ(Debye_Function_dp(c.n, c.x), 0.0);
        EXPECT_TRUE(Math_Error_Flag);
        EXPECT_EQ(math_message(), c.message);
        Reset_Math_Error();
        EXPECT_EQ(Debye_Function_sp(c.n, static_cast<float>(c.x)), 0.0f);
        EXPECT_EQ(math_message(), c.message);
    }
    Reset_Math_Error();
    EXPECT_EQ(DEBYE2(-1.0), 0.0);
    EXPECT_EQ(math_message(), "DEBYE2 doesn't work with negative Argument");
    Reset_Math_Error();
    EXPECT_EQ(DEBYEN(3, 7.0), 0.0);
    // The message is kept in a field of 150 characters filled up with blanks, so only its start is
    // compared.
    EXPECT_EQ(Math_Error_Message.substr(0, 63), "The absolute value of argument for DEBYEN was greater than 2PI ");
    EXPECT_EQ(Math_Error_Message.size(), 150u);
    Reset_Math_Error();
}

TEST(Debye, NegativeArgumentsWithinTwoPiUseTheSeries) {
    Reset_Math_Error();
    EXPECT_EQ(Debye_Function_dp(2, -1.0), DEBYEN(2, -1.0));
    // For order 2 the series starts 1 - x/3 + x^2/24, which gives about 1.375 at x = -1.
    EXPECT_GT(Debye_Function_dp(2, -1.0), 1.0);
    EXPECT_FALSE(Math_Error_Flag);
    // 6.5 is beyond 2 pi, but orders up to 4 have their own functions for large arguments, so no
    // error is raised.
    EXPECT_EQ(Debye_Function_dp(3, 6.5), DEBYE3(6.5));
    EXPECT_FALSE(Math_Error_Flag);
}

TEST(Debye, ErrorStateIsNeverClearedHere) {
    Set_Math_Error("earlier");
    EXPECT_NEAR(DEBYE1(1.0), 0.77750463411, 1e-11);
    EXPECT_TRUE(Math_Error_Flag);
    EXPECT_EQ(math_message(), "earlier");
    Reset_Math_Error();
}

TEST(Chebyshev, BranchesAgree) {
    const double* a = ADEB3.data();
    // The points lie on, just below and just above -0.6 and 0.6, where the summation changes its
    // recurrence, with both ends of the interval and its middle added.
    for (double t : {-0.6000001, -0.6, -0.5999999, 0.5999999, 0.6, 0.6000001, -1.0, 1.0, 0.0}) {
        // Reference: direct sum of a0/2 + sum a_i T_i(t).
        double s = a[0] / 2.0;
        // T_i(t) equals cos(i acos t) for t within [-1, 1]. Degree 16 uses the 17 coefficients
        // a[0] to a[16], the first one halved.
        for (int i = 1; i <= 16; ++i) s += a[i] * std::cos(i * std::acos(t));
        EXPECT_NEAR(Chebyshev_Series(16, a, t), s, 2e-15) << t;
    }
    EXPECT_EQ(Chebyshev_Series(-1, a, 0.3), 0.0);
}
