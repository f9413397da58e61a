#include <gtest/gtest.h>

#include "test_support/channel_capture.h"
#include "reflections/propagation_vectors.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

namespace {

Space_Group_Type group(const char* s) {
    Space_Group_Type g;
    Set_SpaceGroup(s, g);
    EXPECT_FALSE(Symmetry_Error_Flag) << s;
    return g;
}

bool has_line(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

}  // namespace

TEST(PropagationVectors, EquivalenceModuloCentredLattices) {
    const Vec3 half{0.5f, 0.0f, 0.0f};
    for (const char* l : {"P", "A", " p"}) EXPECT_TRUE(Is_K_Equivalent_To_Minus_K(half, l)) << l;
    for (const char* l : {"B", "C", "I", "R", "F", "", "Z"}) EXPECT_FALSE(Is_K_Equivalent_To_Minus_K(half, l)) << l;
    for (const char* l : {"P", "C", "F"}) EXPECT_FALSE(Is_K_Equivalent_To_Minus_K({0.3f, 0.0f, 0.0f}, l));
    EXPECT_FALSE(Is_K_Equivalent({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, " "));
    EXPECT_TRUE(Is_K_Equivalent({0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, "P"));
    EXPECT_FALSE(Is_K_Equivalent({0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, "C"));
    EXPECT_TRUE(Is_K_Equivalent({0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, "c"));
    EXPECT_TRUE(Is_K_Equivalent({1.0f / 3, 1.0f / 3, 0.0f}, {-2.0f / 3, -2.0f / 3, 0.0f}, "R"));
    EXPECT_FALSE(Is_K_Equivalent({1.0f / 3, 1.0f / 3, 0.0f}, {-2.0f / 3, 1.0f / 3, 0.0f}, "R"));
}

TEST(PropagationVectors, StarInTriclinicGroups) {
    Star_Of_K_Type s;
    Set_Gk_Star({0.5f, 0.0f, 0.0f}, group("P 1"), s);
    EXPECT_EQ(s.Little_Group_Count, 1);
    EXPECT_EQ(s.Arm_Count, 1);
    EXPECT_TRUE(s.K_Is_Minus_K);
    EXPECT_FALSE(s.Minus_K_In_Star);
    auto lines = odx_test::capture([&](int u) { Write_Gk_Star(s, u); }, "gk_star_1.txt");
    EXPECT_TRUE(has_line(lines, " =>  K .. IS .. equivalent to -K, the extended little group is G(k) "));
    EXPECT_FALSE(has_line(lines, "    to be real values.   "));
    EXPECT_TRUE(has_line(lines, " => The input propagation vector is: K=(  0.5000  0.0000  0.0000 )"));
    EXPECT_TRUE(has_line(lines, " => Numerals of the extended little group operators:  {  1}"));

    Set_Gk_Star({0.3f, 0.0f, 0.0f}, group("P 1"), s);
    EXPECT_FALSE(s.K_Is_Minus_K);
    EXPECT_FALSE(s.Minus_K_In_Star);
    lines = odx_test::capture([&](int u) { Write_Gk_Star(s, u); }, "gk_star_2.txt");
    EXPECT_TRUE(has_line(lines, " => -K .. IS NOT .. in the star of k, the extended little group is G(k,-k)=G(k) "));
    EXPECT_TRUE(has_line(lines, "    to be real values.   "));

    Set_Gk_Star({0.3f, 0.0f, 0.0f}, group("P -1"), s, true);
    EXPECT_FALSE(s.K_Is_Minus_K);
    EXPECT_TRUE(s.Minus_K_In_Star);
    ASSERT_EQ(s.Arm_Count, 2);
    EXPECT_EQ(s.Arm_Representatives[1], 2);
    EXPECT_EQ(s.Operator_Numbers[0], 1);
    EXPECT_EQ(s.Operator_Numbers[1], 2);
    lines = odx_test::capture([&](int u) { Write_Gk_Star(s, u); }, "gk_star_3.txt");
    EXPECT_TRUE(has_line(lines, " => Numerals of the extended little group operators:  {  1,  2 }"));
    EXPECT_TRUE(has_line(lines, "  Eqv. -K: k_2  = ( -0.3000  0.0000  0.0000 )    Op: (  2) -x,-y,-z"));
}

// The extension is asked for by the presence of the option alone; the
// operator list holds G_k (and the coset of -k) and zeros after it.
TEST(PropagationVectors, ExtensionByPresenceAndZeroTail) {
    const Space_Group_Type g = group("P -1");
    Star_Of_K_Type plain, present_false;
    Set_Gk_Star({0.3f, 0.0f, 0.0f}, g, plain);
    Set_Gk_Star({0.3f, 0.0f, 0.0f}, g, present_false, false);
    EXPECT_EQ(plain.Operator_Numbers[1], 0);
    EXPECT_EQ(present_false.Operator_Numbers[1], 2);
    for (const Star_Of_K_Type* s : {&plain, &present_false})
        for (int i = 2; i < Max_Gk_Operators; ++i) ASSERT_EQ(s->Operator_Numbers[i], 0) << i;
    EXPECT_EQ(plain.Arm_Representatives[1], 2);
    // The group of G_k: P 1 alone, P -1 with the operator sending k to -k.
    Space_Group_Type gk;
    Gk_To_SpaceGroup(present_false, gk);
    EXPECT_EQ(gk.Multip, 1);
    Gk_To_SpaceGroup(present_false, gk, false);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(gk.Multip, 2);
    EXPECT_EQ(gk.NumSpg, 2);
}

TEST(PropagationVectors, CubicStarCosetsAndLittleGroup) {
    const Space_Group_Type g = group("P m -3 m");
    Star_Of_K_Type s;
    Set_Gk_Star({0.5f, 0.0f, 0.0f}, g, s);  // X point: star of three arms, G_k of order 16
    EXPECT_EQ(s.Arm_Count, 3);
    EXPECT_EQ(s.Little_Group_Count, 16);
    EXPECT_TRUE(s.K_Is_Minus_K);
    for (int i = 1; i < s.Arm_Count; ++i) {
        int members = 0;
        while (members < Max_Star_Arms && s.Coset_Table[i][members] != 0) ++members;
        EXPECT_EQ(members, 16);
    }
    EXPECT_EQ(s.Coset_Table[0][0], 0);
    Set_Gk_Star({0.1f, 0.2f, 0.3f}, g, s);  // general: 48 arms
    EXPECT_EQ(s.Arm_Count, 48);
    EXPECT_EQ(s.Little_Group_Count, 1);
    auto lines = odx_test::capture([&](int u) { Write_Gk_Star(s, u); }, "gk_star_4.txt");
    bool two_digit = false;
    for (const auto& l : lines)
        if (l.find("k_10 = (") != std::string::npos) two_digit = true;
    EXPECT_TRUE(two_digit);
    // Is_Gk_Image: the mirror x,-y,z of G_k of k = (0.3, 0, 0.2).
    Space_Group_Type p2m = group("P 1 2/m 1");
    Set_Gk_Star({0.3f, 0.0f, 0.2f}, p2m, s);
    EXPECT_EQ(s.Little_Group_Count, 2);
    EXPECT_TRUE(Is_Gk_Image({1.0f, 2.0f, 3.0f}, {1.0f, -2.0f, 3.0f}, s));
    EXPECT_FALSE(Is_Gk_Image({1.0f, 2.0f, 3.0f}, {-1.0f, 2.0f, -3.0f}, s));
    // The space group of G_k: Pm (the mirror is the fourth operator of P 2/m).
    Space_Group_Type gk;
    Gk_To_SpaceGroup(s, gk);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(gk.Multip, 2);
    EXPECT_EQ(gk.NumSpg, 6);
}

TEST(PropagationVectors, LittleGroupOfCentredGroup) {
    const Space_Group_Type g = group("I 4/m m m");
    Star_Of_K_Type s;
    // 0 0 1 is not a reciprocal-lattice vector of the I lattice: a zone-boundary k.
    Set_Gk_Star({0.0f, 0.0f, 1.0f}, g, s);
    EXPECT_FALSE(Is_K_Equivalent({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, "I"));
    EXPECT_TRUE(s.K_Is_Minus_K);
    Space_Group_Type gk;
    Gk_To_SpaceGroup(s, gk);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(gk.Multip, s.Little_Group_Count * 2);
    // Friedel images: with a centre at the origin no negated comparison is made.
    EXPECT_TRUE(Is_Gk_Image({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, s));
}

// A centre of symmetry off the origin: the reduced list already holds the
// inversion images, and no operator beyond it is read.
TEST(PropagationVectors, CentreOffTheOrigin) {
    const Space_Group_Type g = group("P n n n:1");
    ASSERT_EQ(g.Centred, 0);
    ASSERT_EQ(g.NumOps, g.Multip);
    Star_Of_K_Type s;
    Set_Gk_Star({0.1f, 0.2f, 0.3f}, g, s, true);
    EXPECT_EQ(s.Arm_Count, 8);
    EXPECT_EQ(s.Little_Group_Count, 1);
    EXPECT_TRUE(s.Minus_K_In_Star);
    EXPECT_FALSE(s.K_Is_Minus_K);
    EXPECT_NE(s.Operator_Numbers[1], 0);  // the operator sending k to -k
    Set_Gk_Star({0.5f, 0.0f, 0.0f}, g, s);
    EXPECT_EQ(s.Arm_Count, 1);
    EXPECT_EQ(s.Little_Group_Count, 8);
    EXPECT_TRUE(s.K_Is_Minus_K);
    Space_Group_Type gk;
    Gk_To_SpaceGroup(s, gk);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(gk.Multip, 8);
    EXPECT_EQ(gk.NumSpg, 48);
}

// In a centred group with its centre off the origin, the operator after the reduced list
// is a centring copy of the identity, not the centre: k stays unequal to -k, and the
// centring copies add neither operators to G_k nor entries to the cosets.
TEST(PropagationVectors, CentreOffTheOriginInACentredLattice) {
    const Space_Group_Type g = group("F d d d:1");
    ASSERT_EQ(g.Centred, 0);
    ASSERT_EQ(g.NumOps, 8);
    ASSERT_EQ(g.Multip, 32);
    Star_Of_K_Type s;
    Set_Gk_Star({0.1f, 0.2f, 0.3f}, g, s, true);
    EXPECT_FALSE(s.K_Is_Minus_K);
    EXPECT_TRUE(s.Minus_K_In_Star);
    EXPECT_EQ(s.Little_Group_Count, 1);
    ASSERT_EQ(s.Arm_Count, 8);
    for (int i = 0; i < s.Arm_Count; ++i) EXPECT_EQ(s.Coset_Table[i][1], 0) << "arm " << i + 1;
    EXPECT_NE(s.Operator_Numbers[1], 0);  // the operator sending k to -k
    EXPECT_LE(s.Operator_Numbers[1], g.NumOps);
    EXPECT_EQ(s.Operator_Numbers[2], 0);
    // (0 0 1) is no reciprocal-lattice vector of F: k = (0 0 1/2) is not equivalent to -k.
    Set_Gk_Star({0.0f, 0.0f, 0.5f}, g, s);
    EXPECT_FALSE(s.K_Is_Minus_K);
    EXPECT_EQ(s.Little_Group_Count, 4);
    EXPECT_EQ(s.Arm_Count, 2);
}

TEST(PropagationVectors, ListingOfCosetsAndExtendedGroup) {
    Star_Of_K_Type s;
    Set_Gk_Star({0.3f, 0.0f, 0.5f}, group("P 4/m m m"), s, true);
    EXPECT_EQ(s.Arm_Count, 4);
    EXPECT_EQ(s.Little_Group_Count, 4);
    const auto lines = odx_test::capture([&](int u) { Write_Gk_Star(s, u); }, "gk_star_5.txt");
    EXPECT_TRUE(has_line(lines, " =>  K .. IS NOT .. equivalent to -K, the extended little group is G(k,-k) "));
    EXPECT_TRUE(has_line(lines, " => Numerals of the extended little group operators:  {  1,  3, 12, 16,  4,  8,  9, 11 }"));
    EXPECT_TRUE(has_line(lines, " => The star of K is formed by the following   4 vectors:"));
    EXPECT_TRUE(has_line(lines, "           k_1  = (  0.3000  0.0000  0.5000 )    Op: (  1) x,y,z"));
    EXPECT_TRUE(has_line(lines, std::string(49, ' ') + "Op: (  3) x,-y,-z   -> (   0.3000  0.0000 -0.5000 )"));
    EXPECT_TRUE(has_line(lines, "  Eqv. -K: k_3  = ( -0.3000  0.0000  0.5000 )    Op: (  4) -x,-y,z"));
    EXPECT_TRUE(has_line(lines, "      4 SYMM( 16) = x,-y,z"));
    // The extended little group as a space group: G_k and the coset sending k to -k.
    Space_Group_Type gk;
    Gk_To_SpaceGroup(s, gk, true);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    EXPECT_EQ(gk.Multip, 8);
}
