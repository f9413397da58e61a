/*
 * Checks how real numbers and three-component vectors are written as short signed fractions,
 * falling back to decimals when no simple fraction lies within a tolerance. That tolerance is
 * shared state, changed by the last test.
 */
#include "text/fraction_text.h"

#include <gtest/gtest.h>

#include "math/math_state.h"

namespace odx {
namespace {

TEST(FractionText, EightCharacterRules) {
    struct Case {
        float v;
        const char* text;
    };
    // An offset of 1.0e-6 from 1/3 still counts as the fraction, while 1.0e-4 gives decimals. Here
    // 5/24 is not among the fractions tried.
    const Case cases[] = {
        {0.5f, "+1/2"},  {-2.0f, "-2"},       {0.0f, "0"},          {0.123f, "+0.123"}, {-0.1234f, "-0.1234"},
        {0.4f, "+2/5"},  {-1.0f / 6.0f, "-1/6"}, {3.0f, "+3"},       {0.75f, "+3/4"},    {150.0f, "+**"},
        {1.0f / 3.0f + 1.0e-6f, "+1/3"}, {1.0f / 3.0f + 1.0e-4f, "+0.333"}, {5.0f / 24.0f, "+0.208"},
    };
    for (const auto& c : cases) EXPECT_EQ(Real_To_Fraction_Text_8(c.v), c.text) << c.v;
}

TEST(FractionText, TenCharacterRules) {
    struct Case {
        float v;
        const char* text;
    };
    // This form does find 5/24, and its decimals have four places, so 0.123 gains a zero.
    const Case cases[] = {
        {5.0f / 24.0f, "+5/24"}, {2.0f / 3.0f, "+2/3"}, {0.7f, "+7/10"},   {0.123f, "+0.1230"},
        {-11.0f / 12.0f, "-11/12"}, {0.0f, "0"},        {-3.0f, "-3"},     {12.0f, "+12"},
        {-0.123f, "-0.1230"},
    };
    for (const auto& c : cases) EXPECT_EQ(Real_To_Fraction_Text(c.v), c.text) << c.v;
}

TEST(FractionText, VectorsDropPlusSigns) {
    EXPECT_EQ(Vector_To_Fraction_Text({0.5f, -0.25f, 1.0f}), "(1/2,-1/4,1)");
    EXPECT_EQ(Vector_To_Fraction_Text({0.0f, 0.0f, 0.0f}), "(0,0,0)");
    EXPECT_EQ(Vector_To_Fraction_Text({0.123f, 2.0f / 3.0f, -0.5f}), "(0.123,2/3,-1/2)");
    EXPECT_EQ(Vector_To_Fraction_Text_10({5.0f / 24.0f, -0.7f, 3.0f}), "(5/24,-7/10,3)");
    std::string t;
    Vector_To_Fraction_Text_10({0.1234f, 0.0f, -1.0f}, t);
    EXPECT_EQ(t, "(0.1234,0,-1)");
}

TEST(FractionText, AWiderToleranceMakesMoreFractions) {
    Set_Epsilon_Math(0.01f);
    EXPECT_EQ(Real_To_Fraction_Text_8(0.334f), "+1/3");
    // The reset keeps the wide tolerance from reaching other tests. 0.334 is about 0.0007 from
    // 1/3, inside 0.01 but outside the default.
    Reset_Epsilon_Math();
    EXPECT_EQ(Real_To_Fraction_Text_8(0.334f), "+0.334");
}

}  // namespace
}  // namespace odx
