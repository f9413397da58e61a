/*
 * Checks the building blocks under the generators: list allocation, size estimates, geometry,
 * rotation of indices, absences, equivalence and multiplicity. Expected values come from small
 * hand-worked cases in which one operator or one special position decides the result. Multiplicity
 * is also checked against the length of the equivalent list, so the two ways of counting must
 * change together. Integer triples and real ones have parallel functions, and several tests run
 * both.
 */
#include <gtest/gtest.h>

#include <limits>

#include "reflections/reflection_records.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"

using namespace odx;


TEST(ReflectionList, AllocationCountsAndZeroes) {
    Reflection_List_Type list;
    Allocate_Reflection_List(list);
    EXPECT_EQ(list.Num_Reflections, 0);
    EXPECT_TRUE(list.Reflections.empty());
    Allocate_Reflection_List(list, 0);
    EXPECT_EQ(list.Num_Reflections, 0);
    EXPECT_TRUE(list.Reflections.empty());
    Allocate_Reflection_List(list, -3);
    // A negative size is stored as given while the vector stays empty, so the count need not equal
    // the vector's size.
    EXPECT_EQ(list.Num_Reflections, -3);
    EXPECT_TRUE(list.Reflections.empty());
    Allocate_Reflection_List(list, 5);
    ASSERT_EQ(list.Reflections.size(), 5u);
    list.Reflections[2].Fobs = 3.0f;
    // Allocating again at the same size must also wipe the old contents, such as the Fobs set just
    // above.
    Allocate_Reflection_List(list, 5);
    for (const auto& r : list.Reflections) {
        EXPECT_EQ(r.Hkl, (Vec3i{0, 0, 0}));
        EXPECT_EQ(r.Mult, 0);
        EXPECT_EQ(r.Fobs, 0.0f);
        EXPECT_EQ(r.Aux_3, 0.0f);
    }
}

TEST(ReflectionCount, EstimateFromVolume) {
    // 4/3 pi 100 * 8.4 * 0.125 = 439.8, cut to 439.
    EXPECT_EQ(Estimate_Reflection_Count(0.5f, 100.0f), 439);
    EXPECT_EQ(Estimate_Reflection_Count(0.5f, 100.0f, std::nullopt, 4), 219);
    // A multiplicity of 0 acts as 1. The result is 2 * 439 = 878 and not 879, so the count is cut
    // to an integer before it is doubled; with 4 the same 878 gives 219.
    EXPECT_EQ(Estimate_Reflection_Count(0.5f, 100.0f, std::nullopt, 0), 878);
    // A sphere or a cell beyond any list saturates; nothing finite and positive gives 0.
    constexpr int most = std::numeric_limits<int>::max();
    EXPECT_EQ(Estimate_Reflection_Count(1.0f, 1.4e23f), most);  // a 70672697 A edge
    // The cube of 1e20 exceeds the range of float, and the result must still be the largest int.
    EXPECT_EQ(Estimate_Reflection_Count(1.0e20f, 100.0f), most);
    EXPECT_EQ(Estimate_Reflection_Count(1.0f, 1.0e15f, std::nullopt, 1), most);
    EXPECT_EQ(Estimate_Reflection_Count(1.0f, std::numeric_limits<float>::infinity()), most);
    EXPECT_EQ(Estimate_Reflection_Count(1.0f, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Estimate_Reflection_Count(1.0f, -5.0f), 0);
    // An inner limit beyond the outer sphere leaves an empty shell: no room, never a
    // negative count.
    EXPECT_EQ(Estimate_Reflection_Count(0.5f, 100.0f, 0.6f), 0);
    EXPECT_EQ(Estimate_Reflection_Count(0.5f, 100.0f, 0.6f, 4), 0);
    // The inner sphere is not enlarged: 4/3 pi 100 (8.4 0.125 - 8 0.001).
    EXPECT_EQ(Estimate_Reflection_Count(0.5f, 100.0f, 0.1f), 436);
}

TEST(ReflectionGeometry, SinThetaOverLambdaAndDirection) {
    const Cell_Type c = odx_test::cubic_cell(5.0f);
    EXPECT_EQ(Sin_Theta_Over_Lambda({0, 0, 0}, c), 0.0f);
    // s = 1 / (2 d), and d(100) is 5 here, hence 0.1.
    EXPECT_NEAR(Sin_Theta_Over_Lambda({1, 0, 0}, c), 0.1f, 1e-7f);
    EXPECT_NEAR(Real_Sin_Theta_Over_Lambda({1.0f, 1.0f, 1.0f}, c), 0.1f * std::sqrt(3.0f), 1e-6f);
    Cell_Type m;
    Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 110.0f, 90.0f}, m);
    // d(001) = c sin(beta) for a monoclinic cell.
    EXPECT_NEAR(Sin_Theta_Over_Lambda({0, 0, 1}, m), 0.5f / (7.0f * std::sin(110.0f * 3.14159265f / 180.0f)), 1e-6f);
    // The direction has unit length, so 110 gives 1 / sqrt(2) on two axes.
    const Vec3 d = Scattering_Direction_Cartesian(Vec3i{1, 1, 0}, c);
    EXPECT_NEAR(d[0], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(d[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(d[2], 0.0f, 1e-6f);
    const Vec3 e = Scattering_Direction_Cartesian(Vec3{0.0f, 0.0f, 2.0f}, m);
    const Vec3 f = Scattering_Direction_Cartesian(Vec3i{0, 0, 2}, m);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], f[i], 1e-6f);
    // c* is normal to a and b.
    const Vec3 a = Vec3{m.Cr_Orth_cel[0][0], m.Cr_Orth_cel[1][0], m.Cr_Orth_cel[2][0]};
    // f lies along c*, as 002 is a multiple of 001, and the first column of Cr_Orth_cel is a in
    // the same Cartesian frame, so their product vanishes.
    EXPECT_NEAR(a[0] * f[0] + a[1] * f[1] + a[2] * f[2], 0.0f, 1e-5f);
}

TEST(ReflectionTriples, EqualityAndRotation) {
    // Real triples match within a tolerance: a difference of 0.0002 passes and 0.0003 does not.
    EXPECT_TRUE(Equal_Real_Triples({0.5f, 0.0f, 0.0f}, {0.5002f, 0.0f, 0.0f}));
    EXPECT_FALSE(Equal_Real_Triples({0.5f, 0.0f, 0.0f}, {0.5003f, 0.0f, 0.0f}));
    EXPECT_TRUE(Equal_Index_Triples({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(Equal_Index_Triples({1, 2, 3}, {1, 2, -3}));
    // Row vector times matrix: h.R.
    const Mat3i r{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    // The first index is 1 * 0 + 2 * 1 + 3 * 0 = 2. Matrix times column would give (-2, 1, 3), so
    // the case tells the two conventions apart.
    EXPECT_EQ(Rotate_Reflection({1, 2, 3}, r), (Vec3i{2, -1, 3}));
    const Vec3 x = Rotate_Real_Reflection({0.5f, 0.25f, 0.0f}, r);
    EXPECT_FLOAT_EQ(x[0], 0.25f);
    EXPECT_FLOAT_EQ(x[1], -0.5f);
}

TEST(ReflectionTriples, ImageAndPhase) {
    Symmetry_Operator_Type op = Read_Symmetry_Operator("-x,-y,z+1/2");
    Vec3i h2{};
    float p2 = 0.0f;
    Reflection_Image_And_Phase(Vec3i{0, 0, 1}, 30.0f, op, h2, p2);
    EXPECT_EQ(h2, (Vec3i{0, 0, 1}));
    EXPECT_FLOAT_EQ(p2, 210.0f);
    // The shift is 360 * 3 * 1/2 = 540 degrees, which folds back to 180.
    Reflection_Image_And_Phase(Vec3i{1, 2, 3}, 0.0f, op, h2, p2);
    EXPECT_EQ(h2, (Vec3i{-1, -2, 3}));
    EXPECT_FLOAT_EQ(p2, 180.0f);
    Vec3 r{};
    Reflection_Image_And_Phase(Vec3{0.0f, 0.0f, 0.5f}, 10.0f, op, r, p2);
    // This case fixes the sign: the shift is 360 * 0.5 * 0.5 = 90, and 10 - 90 = -80 becomes 280.
    // The half-turn shifts above come out the same with either sign.
    EXPECT_FLOAT_EQ(p2, 280.0f);
}

TEST(ReflectionAbsence, ScrewAxesCentringAndIdentity) {
    const Space_Group_Type p21 = odx_test::space_group("P 1 1 21");
    // The screw axis leaves 00l unchanged but adds a phase of l/2, so odd l cancels. 101 is turned
    // into another reflection and is not affected.
    EXPECT_TRUE(Is_Absent_Reflection({0, 0, 1}, p21));
    EXPECT_FALSE(Is_Absent_Reflection({0, 0, 2}, p21));
    EXPECT_FALSE(Is_Absent_Reflection({1, 0, 1}, p21));
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    EXPECT_FALSE(Is_Absent_Reflection({1, 3, 7}, p1));
    const Space_Group_Type i222 = odx_test::space_group("I 2 2 2");
    EXPECT_TRUE(Is_Absent_Reflection({1, 0, 0}, i222));
    EXPECT_FALSE(Is_Absent_Reflection({1, 1, 0}, i222));
    // The real form accepts 1.0001 as 1 within its tolerance, so the centring rule still applies.
    EXPECT_TRUE(Is_Absent_Real_Reflection({1.0001f, 0.0f, 0.0f}, i222));
    EXPECT_FALSE(Is_Absent_Real_Reflection({1.0f, 1.0f, 0.0f}, i222));
    const Space_Group_Type fd3m = odx_test::space_group("F d -3 m");
    // 200 passes the F centring, its indices being all even; the glide demands h = 4n for h00.
    EXPECT_TRUE(Is_Absent_Reflection({2, 0, 0}, fd3m));  // d-glide
    EXPECT_FALSE(Is_Absent_Reflection({4, 0, 0}, fd3m));
    EXPECT_FALSE(Is_Absent_Reflection({1, 1, 1}, fd3m));
    Space_Group_Type empty;
    // A default group has no operators, so nothing can make a reflection absent.
    EXPECT_FALSE(Is_Absent_Reflection({1, 0, 0}, empty));
}

TEST(ReflectionAbsence, HalfIntegralPhase) {
    const Vec3 v{0.5f, 0.5f, 0.0f};
    // h.v is 0.5 here and 1 in the next case. The third line repeats the half phase with 1 as the
    // last number, and the answer turns false.
    EXPECT_TRUE(Half_Integral_Phase_Test({1, 0, 0}, v, 2));
    EXPECT_FALSE(Half_Integral_Phase_Test({1, 1, 0}, v, 2));
    EXPECT_FALSE(Half_Integral_Phase_Test({1, 0, 0}, v, 1));
    // Strided sections: every second element, from the first (0, 0, 0) or the second (1/2, 1/2, 1/2).
    const float strided[6] = {0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f};
    EXPECT_FALSE(Half_Integral_Phase_Test({1, 1, 1}, strided, 2, 2));
    // Moving the pointer by one reads elements 1, 3 and 5, the last of the array; h.v is then 1.5.
    EXPECT_TRUE(Half_Integral_Phase_Test({1, 1, 1}, strided + 1, 2, 2));
}

TEST(ReflectionEquivalence, FriedelFlag) {
    const Space_Group_Type p1 = odx_test::space_group("P 1");
    // Friedel mates are not equivalent unless the last argument asks for it; it is off when left
    // out.
    EXPECT_FALSE(Are_Equivalent_Reflections({1, 2, 3}, {-1, -2, -3}, p1));
    EXPECT_TRUE(Are_Equivalent_Reflections({1, 2, 3}, {-1, -2, -3}, p1, true));
    const Space_Group_Type p2m = odx_test::space_group("P 1 2/m 1");
    EXPECT_TRUE(Are_Equivalent_Reflections({1, 2, 3}, {1, -2, 3}, p2m));
    // The images of 123 in 2/m are 123, -1 2 -3, -1 -2 -3 and 1 -2 3; a change of sign in l alone
    // is not among them.
    EXPECT_FALSE(Are_Equivalent_Reflections({1, 2, 3}, {1, 2, -3}, p2m));
    EXPECT_TRUE(Are_Equivalent_Real_Reflections({0.5f, 0.2f, 0.1f}, {-0.5f, 0.2f, -0.1f}, p2m));
}

TEST(ReflectionMultiplicity, MonoclinicCases) {
    const Space_Group_Type p2m = odx_test::space_group("P 1 2/m 1");
    EXPECT_EQ(Reflection_Multiplicity({1, 2, 3}, p2m, false), 4);
    // The mirror leaves h0l where it is, which halves the general 4. For 020 the two-fold axis
    // does the same.
    EXPECT_EQ(Reflection_Multiplicity({1, 0, 3}, p2m, false), 2);
    EXPECT_EQ(Reflection_Multiplicity({0, 2, 0}, p2m, false), 2);
    const Space_Group_Type p2 = odx_test::space_group("P 1 2 1");
    // -h 0 -l is the image of h 0 l under the two-fold axis: two reflections
    // whether or not Friedel's law holds.
    EXPECT_EQ(Reflection_Multiplicity({1, 0, 3}, p2, false), 2);
    EXPECT_EQ(Reflection_Multiplicity({1, 0, 3}, p2, true), 2);
    EXPECT_EQ(Reflection_Multiplicity({1, 2, 3}, p2, false), 2);
    EXPECT_EQ(Reflection_Multiplicity({1, 2, 3}, p2, true), 4);
    // The axis maps 020 onto itself, and without Friedel's law its mate is not counted.
    EXPECT_EQ(Reflection_Multiplicity({0, 2, 0}, p2, false), 1);
    EXPECT_EQ(Real_Reflection_Multiplicity({1.0f, 0.0f, 3.0f}, p2, false), 2);
    const Space_Group_Type fm3m = odx_test::space_group("F m -3 m");
    EXPECT_EQ(Reflection_Multiplicity({1, 1, 1}, fm3m, false), 8);
    EXPECT_EQ(Reflection_Multiplicity({2, 0, 0}, fm3m, false), 6);
    // Three different non-zero indices are the general case: 6 permutations times 8 sign choices
    // give 48.
    EXPECT_EQ(Reflection_Multiplicity({3, 2, 1}, fm3m, false), 48);
    EXPECT_EQ(Reflection_Multiplicity({2, 2, 0}, fm3m, false), 12);
    // Centric with the centre off the origin: the reduced set holds the inversion images.
    const Space_Group_Type pnnn = odx_test::space_group("P n n n:1");
    // Asserted first because the two counts below are meant for this case: inversion must come
    // from the stored operators and not from Centred.
    ASSERT_EQ(pnnn.Centred, 0);
    EXPECT_EQ(Reflection_Multiplicity({1, 2, 3}, pnnn, false), 8);
    EXPECT_EQ(Reflection_Multiplicity({1, 2, 0}, pnnn, false), 4);
}

TEST(ReflectionMultiplicity, AgreesWithEquivalentList) {
    for (const char* s : {"P 1 2 1", "P 1 1 2", "P 4", "P 3", "P 6 2 2", "P -4 2 m", "P 2 3", "F -4 3 m", "P n n n:1",
                          "P 1 21/c 1", "R 3 m:R", "P 31 1 2"}) {
        // Twelve groups, two Friedel settings and seven triples make 168 comparisons, mostly
        // special positions, where one method could count an image twice.
        const Space_Group_Type g = odx_test::space_group(s);
        for (bool fr : {false, true})
            for (const Vec3i h : {Vec3i{1, 2, 3}, Vec3i{1, 0, 3}, Vec3i{0, 2, 0}, Vec3i{2, 2, 1}, Vec3i{1, -1, 0},
                                  Vec3i{0, 0, 4}, Vec3i{2, 1, 0}}) {
                int n = 0;
                std::vector<Vec3i> list;
                Equivalent_Reflection_List(h, g, fr, n, list);
                EXPECT_EQ(Reflection_Multiplicity(h, g, fr), n) << s << " " << h[0] << h[1] << h[2] << fr;
            }
    }
}

TEST(ReflectionEquivalents, ListOrder) {
    const Space_Group_Type p2m = odx_test::space_group("P 1 2/m 1");
    int n = 0;
    std::vector<Vec3i> list;
    Equivalent_Reflection_List({1, 0, 3}, p2m, false, n, list);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], (Vec3i{1, 0, 3}));
    // The operators of 2/m give four images of 103 but only two different ones, and the list keeps
    // each once.
    EXPECT_EQ(list[1], (Vec3i{-1, 0, -3}));
    // The list still holds two entries from the call before; they are replaced, not extended.
    Equivalent_Reflection_List({1, 2, 3}, p2m, false, n, list);
    ASSERT_EQ(n, 4);
    // The order is fixed: the reflection itself, its image under the axis, then the negatives of
    // both in the same sequence.
    EXPECT_EQ(list[0], (Vec3i{1, 2, 3}));
    EXPECT_EQ(list[1], (Vec3i{-1, 2, -3}));
    EXPECT_EQ(list[2], (Vec3i{-1, -2, -3}));
    EXPECT_EQ(list[3], (Vec3i{1, -2, 3}));
    std::vector<Vec3> rl;
    // P 1 has only the identity, so the second entry can come from Friedel's law alone.
    Equivalent_Reflection_List(Vec3{0.5f, 0.0f, 0.0f}, odx_test::space_group("P 1"), true, n, rl);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(rl[1][0], -0.5f);
}
