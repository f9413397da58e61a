/*
 * Checks the generation of magnetic reflections, their absence rules, multiplicity and equivalence
 * on small groups assembled by hand. A test starts from base, appends operators with add_op and
 * then sets the reduced operator count and any centring or anti-centring vectors, which the
 * generator needs before it is called. In the results a Contribution of 0 means nuclear only, 1
 * magnetic only and 2 both. Cells have right angles, so the limits on s can be worked out by hand
 * as half the length of the reciprocal vector.
 */
#include <gtest/gtest.h>

#include <set>

#include "reflections/editor_reflection_utilities.h"
#include "reflections/magnetic_reflections.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

namespace {

// Gives +1 for a proper and -1 for an improper rotation; add_op needs the sign because a moment is
// an axial vector.
int det(const Mat3i& r) {
    return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
           r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

// Keeps the operator, moment and text lists parallel and takes Multip from their length. The
// moment matrix is det * tr * Rot: for an inversion without time reversal (-1)(+1)(-1) = +1, so
// moments are kept, while the identity with time reversal flips them. The reduced operator count
// is left to the caller.
void add_op(Magnetic_Space_Group_Type& g, const char* text, int tr) {
    Symmetry_Operator_Type op = Read_Symmetry_Operator(text);
    Moment_Operator_Type m;
    m.Time_Reversal = static_cast<float>(tr);
    const int d = det(op.Rot) * tr;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.Moment_Rotation[i][j] = d * op.Rot[i][j];
    g.Operators.push_back(op);
    g.Magnetic_Operators.push_back(m);
    g.Operator_Texts.push_back(text);
    g.Multip = static_cast<int>(g.Operators.size());
}

// Provides the null centring vector with its count and no operators, so a group is not usable
// until add_op has been called.
Magnetic_Space_Group_Type base(int type) {
    Magnetic_Space_Group_Type g;
    g.Magnetic_Type = type;
    g.Centring_Count = 1;
    g.Centring_Vectors = {Vec3{0.0f, 0.0f, 0.0f}};
    return g;
}

Cell_Type ortho() {
    Cell_Type c;
    Define_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, c);
    return c;
}

}  // namespace

TEST(MagneticReflections, GreyGroupListsNuclearOnly) {
    Magnetic_Space_Group_Type g = base(2);
    // A grey group holds each operator with and without time reversal, which cancels any ordered
    // moment. Only the first two of the four count as reduced.
    add_op(g, "x,y,z", 1);
    add_op(g, "-x,-y,z+1/2", 1);
    add_op(g, "x,y,z", -1);
    add_op(g, "-x,-y,z+1/2", -1);
    g.Reduced_Operator_Count = 2;
    g.Anti_Centring_Count = 1;
    g.Anti_Centring_Vectors = {Vec3{0.0f, 0.0f, 0.0f}};
    std::vector<Reflection_Type> r;
    int n = 0;
    Generate_Magnetic_Reflections(ortho(), g, 0.3f, n, r);
    ASSERT_GT(n, 0);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(n));
    for (const auto& x : r) {
        EXPECT_EQ(x.Contribution, 0);
        EXPECT_FALSE(x.Hkl[0] == 0 && x.Hkl[1] == 0 && x.Hkl[2] % 2 != 0);  // 21 along c
    }
    for (int i = 1; i < n; ++i) EXPECT_LE(r[i - 1].S, r[i].S);
}

TEST(MagneticReflections, AntiTranslationSelectsMagneticReflections) {
    Magnetic_Space_Group_Type g = base(4);
    add_op(g, "x,y,z", 1);
    add_op(g, "x,y,z+1/2", -1);
    g.Reduced_Operator_Count = 1;
    g.Anti_Centring_Count = 1;
    g.Anti_Centring_Vectors = {Vec3{0.0f, 0.0f, 0.5f}};
    // The anti-translation gives the phase l/2. At l = 1 the half turn makes up for the time
    // reversal and the magnetic part survives; at l = 2 the phase is a whole turn and it cancels.
    EXPECT_FALSE(Is_Absent_Magnetic_Reflection({0, 0, 1}, g));
    EXPECT_TRUE(Is_Absent_Magnetic_Reflection({0, 0, 2}, g));
    // The vector stays in its list, but the count decides how many are used, so with 0 the
    // reflection becomes absent. The count is restored before the generator runs.
    g.Anti_Centring_Count = 0;
    EXPECT_TRUE(Is_Absent_Magnetic_Reflection({0, 0, 1}, g));
    g.Anti_Centring_Count = 1;
    std::vector<Reflection_Type> r;
    int n = 0;
    Generate_Magnetic_Reflections(ortho(), g, 0.3f, n, r);
    // Reflections with odd l: the anti-translation makes them nuclear-absent and magnetic.
    bool seen001 = false;
    for (const auto& x : r) {
        EXPECT_EQ(x.Contribution, x.Hkl[2] % 2 != 0 ? 1 : 0);
        if (x.Hkl == Vec3i{0, 0, 1}) seen001 = true;
    }
    EXPECT_TRUE(seen001);
}

TEST(MagneticReflections, MomentTraceSumDecidesTypesOneAndThree) {
    Magnetic_Space_Group_Type g = base(1);
    add_op(g, "x,y,z", 1);
    g.Reduced_Operator_Count = 1;
    EXPECT_FALSE(Is_Absent_Magnetic_Reflection({1, 2, 3}, g));
    // An invariant operator of phase 1/2 and trace 3: 3 - 3 = 0.
    Symmetry_Operator_Type t = Read_Symmetry_Operator("x,y,z+1/2");
    g.Operators.push_back(t);
    g.Magnetic_Operators.push_back(g.Magnetic_Operators[0]);
    // The operators were pushed directly and not through add_op, so the multiplicity has to be
    // raised by hand.
    g.Multip = 2;
    EXPECT_TRUE(Is_Absent_Magnetic_Reflection({0, 0, 1}, g));
    // For l = 2 the phase is a whole turn and the traces add: 3 + 3 = 6.
    EXPECT_FALSE(Is_Absent_Magnetic_Reflection({0, 0, 2}, g));
    g.Magnetic_Type = 3;
    EXPECT_TRUE(Is_Absent_Magnetic_Reflection({0, 0, 1}, g));
    // With no operators counted the sum is empty and the reflection is absent, although the lists
    // still hold two entries.
    g.Multip = 0;
    EXPECT_TRUE(Is_Absent_Magnetic_Reflection({1, 0, 0}, g));
    g.Magnetic_Type = 7;
    // A type outside the known ones is reported as not absent, even with a multiplicity of 0.
    EXPECT_FALSE(Is_Absent_Magnetic_Reflection({1, 0, 0}, g));
}

// The generator applies the absence test it is given: the editor's build tests h against
// the moment rotations, so an inversion at 1/4,0,0 (moments kept, trace 3) cancels the
// identity for odd h, where the engine's build (h against -h) keeps the reflection.
TEST(MagneticReflections, GeneratorTakesTheProgramsAbsenceTest) {
    Magnetic_Space_Group_Type g = base(1);
    add_op(g, "x,y,z", 1);
    add_op(g, "-x+1/2,-y,-z", 1);
    g.Reduced_Operator_Count = 2;
    // Returns the Contribution of h, or -1 if h is not in the list. A null test leaves the
    // argument out, so that the default of the generator is exercised.
    auto contribution = [&](Magnetic_Absence_Test test, const Vec3i& h) {
        std::vector<Reflection_Type> r;
        int n = 0;
        if (test) Generate_Magnetic_Reflections(ortho(), g, 0.3f, n, r, test);
        else Generate_Magnetic_Reflections(ortho(), g, 0.3f, n, r);
        for (const auto& x : r)
            if (x.Hkl == h) return x.Contribution;
        return -1;
    };
    struct Case {
        Vec3i h;
        int engine, editor;
    };
    // The inversion adds the phase h/2, so the editor's sum is 3 - 3 = 0 for 1 0 0 and 1 1 0 but 3
    // + 3 = 6 for 2 0 0 and 0 1 1. The nuclear part is present in all four, hence 0 and not a
    // missing entry.
    const Case cases[] = {{{1, 0, 0}, 2, 0}, {{2, 0, 0}, 2, 2}, {{1, 1, 0}, 2, 0}, {{0, 1, 1}, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(contribution(nullptr, c.h), c.engine) << c.h[0] << c.h[1] << c.h[2];
        EXPECT_EQ(contribution(Is_Absent_Magnetic_Reflection, c.h), c.engine) << c.h[0] << c.h[1] << c.h[2];
        EXPECT_EQ(contribution(editor_build::Is_Absent_Magnetic_Reflection, c.h), c.editor) << c.h[0] << c.h[1] << c.h[2];
    }
}

TEST(MagneticReflections, CentringTranslationsFilterTheBox) {
    Magnetic_Space_Group_Type g = base(1);
    add_op(g, "x,y,z", 1);
    add_op(g, "x+1/2,y+1/2,z", 1);
    g.Reduced_Operator_Count = 1;
    // The count has to agree with the vector list, to which the C-centring is added on the next
    // line.
    g.Centring_Count = 2;
    g.Centring_Vectors.push_back(Vec3{0.5f, 0.5f, 0.0f});
    std::vector<Reflection_Type> r;
    int n = 0;
    Generate_Magnetic_Reflections(ortho(), g, 0.3f, n, r);
    std::set<Vec3i> got;
    for (const auto& x : r) {
        // An odd negative sum leaves -1 and not 1, so comparing with 0 is right for both signs.
        EXPECT_EQ((x.Hkl[0] + x.Hkl[1]) % 2, 0);
        EXPECT_EQ(x.Contribution, 2);
        got.insert(x.Hkl);
    }
    EXPECT_TRUE(got.count({1, 1, 0}));
    // Its s is 1/8, well inside the limit of 0.3, so only the centring can have removed it.
    EXPECT_FALSE(got.count({1, 0, 0}));
}

TEST(MagneticReflections, FourCentringTranslationsAllForbid) {
    // F-centred black-white lattice with an anti-translation: reflections that a
    // centring vector forbids carry neither nuclear nor magnetic intensity.
    Magnetic_Space_Group_Type g = base(4);
    g.Centring_Count = 4;
    g.Centring_Vectors = {Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.5f, 0.5f}, Vec3{0.5f, 0.0f, 0.5f},
                          Vec3{0.5f, 0.5f, 0.0f}};
    for (const char* t : {"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}) add_op(g, t, 1);
    // The other three operators are pure centring translations of the identity, so a single one is
    // reduced.
    g.Reduced_Operator_Count = 1;
    g.Anti_Centring_Count = 1;
    g.Anti_Centring_Vectors = {Vec3{0.5f, 0.5f, 0.5f}};
    std::vector<Reflection_Type> r;
    int n = 0;
    Generate_Magnetic_Reflections(ortho(), g, 0.45f, n, r);
    ASSERT_GT(n, 0);
    for (const auto& x : r) {
        const int h = x.Hkl[0], k = x.Hkl[1], l = x.Hkl[2];
        // h + k and h + l even imply k + l even, so the three indices share one parity.
        EXPECT_TRUE((h + k) % 2 == 0 && (h + l) % 2 == 0) << h << k << l;
    }
}

TEST(MagneticReflections, FamiliesAndRepresentatives) {
    Magnetic_Space_Group_Type g = base(1);
    add_op(g, "x,y,z", 1);
    g.Reduced_Operator_Count = 1;
    std::vector<Reflection_Type> r;
    int n = 0;
    Cell_Type longa;
    Define_Cell({6.0f, 5.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, longa);
    // With a = 6, s(100) = 1/12 = 0.083 lies below the limit, and the next, s(010) = 0.1, above
    // it. The single entry stands for the pair, which explains the multiplicity of 2.
    Generate_Magnetic_Reflections(longa, g, 0.09f, n, r);  // the family of -1 0 0 and 1 0 0 only
    ASSERT_EQ(n, 1);
    EXPECT_EQ(r[0].Hkl, (Vec3i{1, 0, 0}));
    EXPECT_EQ(r[0].Mult, 2);
    EXPECT_NEAR(r[0].S, 1.0f / 12.0f, 1e-7f);
    // The limit is below the smallest s of the cell, so nothing qualifies; the vector still held
    // the previous result and must come back empty.
    Generate_Magnetic_Reflections(ortho(), g, 0.01f, n, r);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(r.empty());
    // a = b: h k l and k h l have equal s but no operator relates them.
    Cell_Type t;
    Define_Cell({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, t);
    Magnetic_Space_Group_Type m = base(1);
    for (const char* s : {"x,y,z", "-x,-y,z", "x,-y,-z", "-x,y,-z"}) add_op(m, s, 1);
    m.NumOps() = 4;  // the reduced set under its space-group name
    // The limit lies between s(110) and s(111) = 0.1954, which fixes the seven families counted
    // below.
    Generate_Magnetic_Reflections(t, m, 0.1805f, n, r);  // s(110) = 0.17678
    std::set<Vec3i> got;
    for (const auto& x : r) got.insert(x.Hkl);
    EXPECT_TRUE(got.count({1, 0, 0}));
    EXPECT_TRUE(got.count({0, 1, 0}));
    EXPECT_TRUE(got.count({1, 1, 0}));
    EXPECT_TRUE(got.count({1, 0, 1}));
    EXPECT_TRUE(got.count({0, 1, 1}));
    EXPECT_EQ(n, 7);  // 001, 100, 010, 101, 011, 002, 110
    // The signs of h and k combine freely, giving 4; with three nonzero indices there are 8.
    EXPECT_EQ(Magnetic_Reflection_Multiplicity({1, 1, 0}, m), 4);
    EXPECT_EQ(Magnetic_Reflection_Multiplicity({1, 2, 3}, m), 8);
    // No operator here is an inversion, so h and -h are taken as equivalent in any case. The pair
    // 1 2 3 and 2 1 3 has equal s but would need an exchange of a and b.
    EXPECT_TRUE(Are_Equivalent_Magnetic_Reflections({1, 2, 3}, {-1, -2, -3}, m));
    EXPECT_TRUE(Are_Equivalent_Magnetic_Reflections({1, 2, 3}, {1, -2, -3}, m));
    EXPECT_FALSE(Are_Equivalent_Magnetic_Reflections({1, 2, 3}, {2, 1, 3}, m));
    EXPECT_FALSE(Is_Absent_Reflection_Magnetic_Group({0, 0, 1}, m));
}
