/*
 * Checks the degree-based trigonometry, the Bessel functions and the error function in three ways:
 * exact values at edges and under symmetry, continuity where one approximation hands over to
 * another, and agreement with reference tables read from text files. Exact comparisons are used
 * where the result must follow a given sequence of roundings, tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/degree_trigonometry.h"
#include "math/math_state.h"
#include "math/special_functions.h"
#include "math_test_support.h"

using namespace odx;

TEST(DegreeAngles, ArcFunctionsClampOutsideTheDomain) {
    // The literal rounds to the first float above 1, where a plain std::acos would return NaN.
    EXPECT_EQ(Acos_Deg_sp(1.0000001f), 0.0f);
    EXPECT_EQ(Acos_Deg_sp(-1.0000001f), 180.0f);
    EXPECT_EQ(Acos_Deg_sp(-1.5f), 180.0f);
    EXPECT_EQ(Asin_Deg_sp(1.0000001f), 90.0f);
    EXPECT_EQ(Asin_Deg_dp(-2.0), -90.0);
    EXPECT_EQ(Asin_Deg_sp(-1.5f), -90.0f);
    EXPECT_EQ(Acos_Deg_sp(1.0f), 0.0f);
    EXPECT_EQ(Asin_Deg_sp(1.0f), static_cast<float>(static_cast<double>(std::asin(1.0f)) * 57.29577951308232));
    EXPECT_NEAR(Acos_Deg_dp(0.5), 60.0, 1e-13);
}

TEST(DegreeAngles, SinglePrecisionArcScalesInDouble) {
    const float x = 0.3f;
    // The expected value repeats the roundings: a float arc function, widened, scaled in double
    // and narrowed once.
    EXPECT_EQ(Acos_Deg_sp(x), static_cast<float>(static_cast<double>(std::acos(x)) * 57.29577951308232));
    EXPECT_EQ(Atan_Deg_sp(x), static_cast<float>(static_cast<double>(std::atan(x)) * 57.29577951308232));
    EXPECT_EQ(Atan2_Deg_sp(1.0f, -1.0f), 135.0f);
    EXPECT_EQ(Atan2_Deg_sp(-1.0f, -1.0f), -135.0f);
    EXPECT_NEAR(Atan2_Deg_dp(1.0, 1.0), 45.0, 1e-13);
}

TEST(DegreeAngles, DirectFunctionsEvaluateInDouble) {
    EXPECT_EQ(Cos_Deg_sp(60.0f), static_cast<float>(std::cos(60.0 * 0.017453292519943295)));
    EXPECT_NE(Cos_Deg_sp(90.0f), 0.0f);
    // The double nearest pi/2 misses it by about 6.1e-17, and that residue is the result. A float
    // evaluation would leave an error near 4e-8 and fail.
    EXPECT_NEAR(Cos_Deg_sp(90.0f), 6.1e-17f, 1e-18f);
    EXPECT_NE(Sin_Deg_sp(180.0f), 0.0f);
    EXPECT_NEAR(Sin_Deg_sp(180.0f), 1.2e-16f, 1e-17f);
    EXPECT_NEAR(Tan_Deg_dp(45.0), 1.0, 1e-15);
    EXPECT_GT(std::fabs(Tan_Deg_sp(90.0f)), 1.0e15f);  // large and finite
    EXPECT_TRUE(std::isfinite(Tan_Deg_sp(90.0f)));
}

TEST(DegreeAngles, SafeAtan2) {
    // Starts from 99 so that the 0 must have been written by the call.
    double ad = 99.0;
    Atan2_Safe_dp(5.0e-6, -3.0e-6, ad);
    EXPECT_EQ(ad, 0.0);
    float a = 0.0f;
    Atan2_Safe_sp(1.0f, 0.0f, a, true);
    EXPECT_EQ(a, 90.0f);
    // An x of -1e-6 lies within the threshold and counts as 0, so the angle is exactly -90 and not
    // slightly beyond.
    Atan2_Safe_sp(-1.0f, -1.0e-6f, a, true);
    EXPECT_EQ(a, -90.0f);
    Atan2_Safe_sp(0.0f, -2.0f, a);
    EXPECT_EQ(a, static_cast<float>(3.141592653589793));
    Atan2_Safe_sp(1.0f, -1.0f, a, true);
    EXPECT_EQ(a, 135.0f);
    Atan2_Safe_dp(-2.0, 1.0, ad);
    EXPECT_NEAR(ad, std::atan2(-2.0, 1.0), 1e-15);
    // The double variant's threshold is the widened single-precision 1e-5.
    Atan2_Safe_dp(9.9999999e-6, 0.0, ad);
    EXPECT_EQ(ad, 1.5707963267948966);
    Atan2_Safe_dp(9.9999997e-6, 0.0, ad);
    EXPECT_EQ(ad, 0.0);
}

TEST(Bessel, SmallArgumentsAndSymmetry) {
    EXPECT_EQ(Bessel_J0(0.0f), 1.0f);
    EXPECT_EQ(Bessel_J1(0.0f), 0.0f);
    for (float x : {0.7f, 3.3f, 7.9f, 8.0f, 15.5f}) {
        EXPECT_EQ(Bessel_J1(-x), -Bessel_J1(x)) << x;
        EXPECT_EQ(Bessel_J0(-x), Bessel_J0(x)) << x;
    }
    EXPECT_EQ(Bessel_Jn(2, 0.0f), 0.0f);
    // |x| = 10 exceeds the order and takes the upward recurrence; |x| = 1 below takes the downward
    // one.
    EXPECT_EQ(Bessel_Jn(3, -10.0f), -Bessel_Jn(3, 10.0f));
    EXPECT_EQ(Bessel_Jn(3, -1.0f), -Bessel_Jn(3, 1.0f));
    EXPECT_EQ(Bessel_Jn(2, -1.0f), Bessel_Jn(2, 1.0f));
}

TEST(Bessel, NoStepWhereTheFormsMeetAtEight) {
    // The nearest float below 8 still uses the polynomial ratio, while 8 itself uses the cosine
    // form.
    const float below = std::nextafter(8.0f, 0.0f);
    EXPECT_NEAR(Bessel_J0(below), Bessel_J0(8.0f), 2e-7f);
    EXPECT_NEAR(Bessel_J1(below), Bessel_J1(8.0f), 2e-7f);
}

TEST(Bessel, AgreesWithScipy) {
    const auto rows = odx_test::read_table("bessel_values.txt");
    // Stops a missing or truncated table from letting the loop pass without checking anything.
    ASSERT_GT(rows.size(), 400u);
    int checked = 0;
    for (const auto& r : rows) {
        const int n = static_cast<int>(r[0]);
        const float x = static_cast<float>(r[1]);
        const double expected = r[2];
        const double got = n == 0 ? Bessel_J0(x) : n == 1 ? Bessel_J1(x) : Bessel_Jn(n, x);
        // The rational approximations are good to about 1e-8 absolute, the
        // recurrences in single precision to a few units of 1e-7.
        EXPECT_NEAR(got, expected, 1.5e-6) << "n=" << n << " x=" << x;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(rows.size()));
}

TEST(Erf, EdgeValues) {
    EXPECT_EQ(Erf_sp(0.0f), 0.0f);
    // 5.8 is the first argument to reach the constant branch.
    EXPECT_EQ(Erf_sp(5.8f), 1.0f);
    EXPECT_EQ(Erf_sp(-6.0f), -1.0f);
    EXPECT_EQ(Erf_sp(-1.3f), -Erf_sp(1.3f));
    // One float step beyond 0.5, and beyond 4 on the next line, switches to the neighbouring
    // approximation.
    EXPECT_NEAR(Erf_sp(std::nextafter(0.5f, 1.0f)), Erf_sp(0.5f), 3e-7f);
    EXPECT_NEAR(Erf_sp(std::nextafter(4.0f, 5.0f)), Erf_sp(4.0f), 3e-7f);
}

TEST(Erf, AgreesWithScipy) {
    const auto rows = odx_test::read_table("erf_values.txt");
    ASSERT_GT(rows.size(), 100u);
    for (const auto& r : rows) {
        const float x = static_cast<float>(r[0]);
        // |erf| does not exceed 1, so the tolerance is an absolute 2.5e-7.
        EXPECT_NEAR(Erf_sp(x), r[1], 2.5e-7 * std::max(1.0, std::fabs(r[1]))) << x;
    }
}
