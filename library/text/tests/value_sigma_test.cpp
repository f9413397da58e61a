#include "text/value_sigma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace odx {
namespace {

TEST(ValueSigmaString, WritesTheDeviationInUnitsOfTheLastDecimal) {
    struct Case {
        float value, sigma;
        const char* text;
    };
    const Case cases[] = {
        {1.2345f, 0.0052f, " 1.235(5)"},   {1.2345f, 0.0152f, " 1.235(15)"}, {-12.5f, 0.13f, "-12.50(13)"},
        {123.4f, 5.0f, " 123(5)"},         {0.0123f, 0.0004f, " 0.0123(4)"}, {0.0123f, 0.0012f, " 0.0123(12)"},
        {10.0f, 2.0f, " 10(2)"},           {10.0f, 1.9999f, " 10.0(20)"},    {0.5f, 0.25f, " 0.5(3)"},
        {5.4321f, 0.00015f, " 5.43210(15)"}, {-0.001f, 0.0005f, "-0.0010(5)"},
        // Just below 3.5e-5: scaled once by 10**5 it stays below the half and rounds down.
        {1.0f, 3.4999997e-5f, " 1.00000(3)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value_Sigma_String(c.value, c.sigma, 20), c.text) << c.value << " " << c.sigma;
}

TEST(ValueSigmaString, NegligibleDeviationWritesTheValueAlone) {
    struct Case {
        float value, sigma;
        const char* text;
    };
    const Case cases[] = {
        {123.4f, 0.0f, " 123.400"},   {1.5f, 0.0f, " 1.50000"},        {-1.5f, 0.0f, "-1.5000"},
        {12345678.0f, 0.0f, " 0.12E+08"}, {2.0f, 9.0e-8f, " 2.00000"}, {0.25f, 0.0f, " 0.25000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value_Sigma_String(c.value, c.sigma, 20), c.text) << c.value;
    // Like any value that does not begin with "-", they are led by one blank.
    EXPECT_EQ(Value_Sigma_String(std::numeric_limits<float>::quiet_NaN(), 0.0f), " NaN");
    EXPECT_EQ(Value_Sigma_String(-std::numeric_limits<float>::infinity(), 0.0f), " INF");
}

TEST(ValueSigmaString, ShortFieldDropsTheValuesLastDigitForTheDeviation) {
    EXPECT_EQ(Value_Sigma_String(1.2345f, 0.0152f, 8), " 1.23(1)");
    // A value that fills the field loses the "(" appended to it; then the last two
    // characters give way to "(" and ")".
    EXPECT_EQ(Value_Sigma_String(12345.678f, 0.001f, 8), " 12345.(");
}

TEST(ValueSigmaString, NegativeOrNonFiniteDeviationNeverHangs) {
    EXPECT_EQ(Value_Sigma_String(1.2345f, -0.0052f, 20), " 1.235(5)");
    EXPECT_EQ(Value_Sigma_String(1.5f, std::numeric_limits<float>::quiet_NaN(), 20), " 1.50000");
    EXPECT_EQ(Value_Sigma_String(1.5f, std::numeric_limits<float>::infinity(), 20), " 1.50000");
    EXPECT_EQ(Value_Sigma_String(1.0f, 3.0e9f, 30), " 1(3000000000)");
}

TEST(RealToText, ChoosesFixedOrExponentFormByTheWidth) {
    EXPECT_EQ(Real_To_Text(123.456f, 6), " 123.5");
    EXPECT_EQ(Real_To_Text(1.0e9f, 10), "0.1000E+10");
    EXPECT_EQ(Real_To_Text(0.9995f, 8), " 0.99950");  // already counts as 1
    EXPECT_EQ(Real_To_Text(0.5f, 8), " 0.50000");
    EXPECT_EQ(Real_To_Text(std::nanf(""), 5), "  NaN");
    EXPECT_EQ(Real_To_Text(std::numeric_limits<float>::infinity(), 4), " INF");
}

// Widths outside 3..40 are kept to that range: no room for "NaN" below 3, none for the
// value beyond the 40-character result above 40.
TEST(RealToText, WidthIsKeptToThreeToForty) {
    EXPECT_EQ(Real_To_Text(std::nanf(""), 1), "NaN");
    EXPECT_EQ(Real_To_Text(std::numeric_limits<float>::infinity(), -5), "INF");
    EXPECT_EQ(Real_To_Text(1.5f, 60), Real_To_Text(1.5f, 40));
    EXPECT_EQ(Real_To_Text(1.5f, 60).size(), 40u);
}

}  // namespace
}  // namespace odx
