/*
 * Compares the text written for asymmetric units and reflection lists with exact expected lines.
 * Each capture call hands a writer a channel number and returns what it wrote as lines, so
 * columns, padding and blank lines count as part of the format. The error flag and message are
 * global and must be reset between cases.
 */
#include <gtest/gtest.h>

#include "test_support/channel_capture.h"
#include "reflections/reflection_listing.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

TEST(LaueAsuText, ByNumberAndByClass) {
    Space_Group_Type g;
    Set_SpaceGroup("F m -3 m", g);
    auto lines = odx_test::capture([&](int u) { Write_Laue_Asu(g, u); }, "laue_asu_1.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
    std::string expect = "    [m-3m ]  hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    // The writer pads the line with blanks to 123 characters, and the comparison includes them.
    expect.resize(123, ' ');
    EXPECT_EQ(lines[1], expect);
    Space_Group_Type m;
    Set_SpaceGroup("P 1 21/c 1", m);
    // For the same group and Laue class, Info selects which plane carries the extra condition on
    // h: hk0 here, h0l with "c1" below.
    m.Info = "-b1";
    lines = odx_test::capture([&](int u) { Write_Laue_Asu(m, u); }, "laue_asu_2.txt");
    // The conditions start at column 13: four blanks, seven characters of bracketed class, two
    // blanks.
    EXPECT_EQ(lines[1].substr(13, 30), "hkl: k >=0, l >=0   hk0: h >=0");
    m.Info = "c1";
    lines = odx_test::capture([&](int u) { Write_Laue_Asu(m, u); }, "laue_asu_3.txt");
    EXPECT_EQ(lines[1].substr(13, 30), "hkl: k >=0, l >=0   h0l: h >=0");
    // Number 0 makes the writer go by the Laue text.
    g.NumSpg = 0;
    g.Laue = "4/m";
    lines = odx_test::capture([&](int u) { Write_Laue_Asu(g, u); }, "laue_asu_4.txt");
    EXPECT_EQ(lines[1].substr(0, 15), "    [4/m  ]  hk");
    // Cleared first, so that the flag tested below can only come from the next call.
    Reset_Reflection_Error();
    g.Laue = "-3m1";
    lines = odx_test::capture([&](int u) { Write_Laue_Asu(g, u); }, "laue_asu_5.txt");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(Reflection_Error_Flag);
    EXPECT_EQ(Reflection_Error_Message, " SpaceGroup Laue Wrong");
    Reset_Reflection_Error();
    EXPECT_FALSE(Reflection_Error_Flag);
    EXPECT_TRUE(Reflection_Error_Message.empty());
}

TEST(ReflectionListing, TableAndExtremes) {
    Reflection_List_Type list;
    Allocate_Reflection_List(list, 2);
    // The fields are Hkl, Mult, Fobs, the calculated value, its sigma and S; the printed columns
    // follow another order, with S straight after Mult.
    list.Reflections[0] = {{1, -2, 3}, 4, 10.0f, 9.5f, 0.25f, 0.123456f};
    list.Reflections[1] = {{-1, 0, 5}, 2, 3.0f, 3.5f, 0.5f, 0.3f};
    auto lines = odx_test::capture([&](int u) { Write_Reflection_List(list, u, "nuclear"); }, "refl_list_1.txt");
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    // The rule is as long as the title: 51 characters with NEUTRONS, 49 with X-RAYS.
    EXPECT_EQ(lines[3], "    " + std::string(51, '='));
    EXPECT_EQ(lines[5], "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
    // Delta is observed minus calculated: 10.0 - 9.5 = 0.5 here and 3.0 - 3.5 = -0.5 in the next
    // row.
    EXPECT_EQ(lines[7], "   1  -2   3    4     0.12346    10.00000     0.25000     9.50000     0.50000");
    EXPECT_EQ(lines[8], "  -1   0   5    2     0.30000     3.00000     0.50000     3.50000    -0.50000");
    EXPECT_EQ(lines[9], " ");
    EXPECT_EQ(lines[11], " => Number of Reflections:      2");
    EXPECT_EQ(lines[12], " => H_max:    1    K_max:    0    L_max:    5");
    EXPECT_EQ(lines[13], " => H_min:   -1    K_min:   -2    L_min:    3");
    Reflection_List_Type empty;
    lines = odx_test::capture([&](int u) { Write_Reflection_List(empty, u); }, "refl_list_2.txt");
    EXPECT_EQ(lines[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    EXPECT_EQ(lines[3], "    " + std::string(49, '='));
    // Without reflections there are no extremes, and the fields show asterisks. The line moves up
    // from 12 to 10 because the two rows are missing.
    EXPECT_EQ(lines[10], " => H_max: ****    K_max: ****    L_max: ****");
}
