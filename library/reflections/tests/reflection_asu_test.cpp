/*
 * Checks which reflection stands for its class in each Laue class, first through the functions per
 * crystal system, then through the dispatch on a space group record. An accepted triple comes back
 * as itself or as its negative, and 0 0 0 means that neither lies in the unit. Searching for a
 * symmetry equivalent inside the unit is a separate operation, tested last. Besides fixed
 * examples, two tests walk whole index boxes and demand exactly one accepted member per class.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reflections/reflection_asu.h"
#include "spacegroups/set_spacegroup.h"

using namespace odx;

namespace {

// One expectation: the triple h in class cls must give expected, where 0 0 0 stands for rejection.
struct AsuCase {
    const char* cls;
    Vec3i h;
    Vec3i expected;
};

// Class names not matched here reach the cubic function, so a name such as -4/m tests how that
// function treats an unknown class. The blank in front of the a is deliberate: the axis must be
// recognised behind leading space.
Vec3i by_class(const std::string& c, const Vec3i& h) {
    if (c == "-1") return Laue_Asu_Triclinic(h);
    if (c == "2/m b") return Laue_Asu_Monoclinic(h);
    if (c == "2/m c") return Laue_Asu_Monoclinic(h, "c");
    if (c == "2/m a") return Laue_Asu_Monoclinic(h, " a");
    if (c == "mmm") return Laue_Asu_Orthorhombic(h);
    if (c == "4/m" || c == "4/mmm") return Laue_Asu_Tetragonal(h, c);
    if (c == "-3" || c == "-3m" || c == "-31m") return Laue_Asu_Trigonal(h, c);
    if (c == "6/m" || c == "6/mmm") return Laue_Asu_Hexagonal(h, c);
    return Laue_Asu_Cubic(h, c);
}

}  // namespace

TEST(LaueAsu, ClassRegions) {
    // Folding takes only the sign of the whole triple into account, not other symmetry: for 2/m b,
    // -1 -2 -3 becomes 1 2 3, but 1 -2 3 is rejected although a mirror relates it to 1 2 3.
    const std::vector<AsuCase> cases = {
        {"-1", {-1, -2, -3}, {1, 2, 3}},     {"-1", {0, 0, -1}, {0, 0, 1}},      {"-1", {1, -2, 0}, {1, -2, 0}},
        {"-1", {-1, 2, 0}, {1, -2, 0}},      {"-1", {0, -3, 0}, {0, 3, 0}},      {"2/m b", {1, -2, 3}, {0, 0, 0}},
        {"2/m b", {-1, -2, -3}, {1, 2, 3}},  {"2/m b", {-2, 3, 0}, {0, 0, 0}},   {"2/m b", {-2, -3, 0}, {2, 3, 0}},
        {"mmm", {1, -2, 3}, {0, 0, 0}},      {"mmm", {-1, -2, -3}, {1, 2, 3}},   {"4/m", {2, 0, 1}, {0, 0, 0}},
        {"4/m", {0, 2, 1}, {0, 2, 1}},       {"-3", {0, 1, 0}, {0, 0, 0}},       {"-3", {1, 0, 0}, {1, 0, 0}},
        {"-3", {1, -1, 1}, {0, 0, 0}},       {"-3", {0, 1, 1}, {0, 1, 1}},       {"-3", {0, 0, -2}, {0, 0, 2}},
        {"m-3m", {3, 1, 2}, {0, 0, 0}},      {"m-3m", {3, 2, 1}, {3, 2, 1}},     {"m-3m", {-3, -2, -1}, {3, 2, 1}},
        {"2/m a", {1, 2, -3}, {0, 0, 0}},    {"2/m a", {-1, 2, -3}, {1, -2, 3}}, {"2/m a", {0, -2, 0}, {0, 2, 0}},
        {"2/m a", {2, -3, 0}, {0, 0, 0}},    {"2/m a", {0, 0, 0}, {0, 0, 0}},    {"6/mmm", {2, 1, 3}, {2, 1, 3}},
        {"6/mmm", {1, 2, 3}, {0, 0, 0}},     {"4/mmm", {2, 2, 0}, {2, 2, 0}},    {"m-3", {2, 1, 0}, {2, 1, 0}},
        {"m-3", {1, 2, 0}, {1, 2, 0}},       {"m-3", {2, 1, 1}, {2, 1, 1}},      {"-3m", {2, 1, -3}, {2, 1, -3}},
        {"-31m", {1, 0, -3}, {0, 0, 0}},     {"-31m", {-1, 0, -3}, {1, 0, 3}},   {"-4/m", {1, 2, 3}, {0, 0, 0}},
        {"", {1, 2, 3}, {0, 0, 0}},
    };
    for (const AsuCase& c : cases)
        EXPECT_EQ(by_class(c.cls, c.h), c.expected) << c.cls << " " << c.h[0] << " " << c.h[1] << " " << c.h[2];
    // An axis letter other than a, b or c rejects even a triple that is all positive.
    EXPECT_EQ(Laue_Asu_Monoclinic({1, 2, 3}, "x"), (Vec3i{0, 0, 0}));
    EXPECT_EQ(Laue_Asu_Monoclinic({1, 2, 3}, " "), (Vec3i{1, 2, 3}));
    EXPECT_EQ(Laue_Asu_Cubic({3, 2, 1}, "M-3M"), (Vec3i{3, 2, 1}));
}

// Unique axis a: exactly one triple of each class {hkl, h-k-l, -hkl, -h-k-l},
// up to sign, passes inside the scan h >= 0, any k, l >= 0.
TEST(LaueAsu, MonoclinicUniqueAxisAHasOneMemberPerClass) {
    for (int h = -4; h <= 4; ++h)
        for (int k = -4; k <= 4; ++k)
            for (int l = -4; l <= 4; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                const Vec3i orbit[4] = {{h, k, l}, {h, -k, -l}, {-h, k, l}, {-h, -k, -l}};
                int inside = 0;
                for (const Vec3i& m : orbit) {
                    // When indices are zero, orbit members coincide; comparing addresses within
                    // the array counts only the first copy. For h 0 0 the four entries hold two
                    // distinct triples.
                    bool dup = false;
                    for (const Vec3i& o : orbit)
                        if (&o < &m && o == m) dup = true;
                    // Members with negative h or l are never reached by the scan, so they must not
                    // count, even if their negatives are accepted.
                    if (dup || m[0] < 0 || m[2] < 0) continue;
                    // Equality with m excludes folded results. For the class of 2 3 0 both 2 3 0
                    // and 2 -3 0 lie in the scan, but the second gives 0 0 0, leaving one.
                    if (Laue_Asu_Monoclinic(m, "a") == m) ++inside;
                }
                EXPECT_EQ(inside, 1) << h << k << l;
            }
}

TEST(LaueAsu, GroupDispatch) {
    Space_Group_Type g;
    Set_SpaceGroup("P m m m", g);
    // Space group numbers end at 230, so 231 must reject the triple even though the record still
    // describes P m m m.
    g.NumSpg = 231;
    EXPECT_EQ(Laue_Asu_Reflection({1, 2, 3}, g), (Vec3i{0, 0, 0}));
    // Number 0 makes the dispatch rely on the Laue class text instead.
    g.NumSpg = 0;
    g.Laue = "mmm";
    EXPECT_EQ(Laue_Asu_Reflection({-1, -2, -3}, g), (Vec3i{1, 2, 3}));
    g.Laue = "-31m";
    EXPECT_EQ(Laue_Asu_Reflection({1, 0, 3}, g), (Vec3i{0, 0, 0}));
    Space_Group_Type c;
    Set_SpaceGroup("P 1 1 2", c);
    EXPECT_EQ(c.Info.substr(0, 1), "c");
    // The axis letter must be found behind a minus sign as well.
    c.Info = "-c1";
    EXPECT_EQ(Monoclinic_Unique_Axis(c), 'c');
    // 2 -1 0 folds (at k) to -2 1 0: inside for axis c (k > 0), outside for axis b (l = 0, h < 0).
    EXPECT_EQ(Laue_Asu_Reflection({2, -1, 0}, c), (Vec3i{-2, 1, 0}));
    c.Info = "";
    EXPECT_EQ(Laue_Asu_Reflection({2, -1, 0}, c), (Vec3i{0, 0, 0}));
}

// On rhombohedral axes the threefold along [111] permutes the indices
// cyclically: exactly one member of each class (h and -h as one) is accepted.
TEST(LaueAsu, RhombohedralAxesAcceptOneMemberOfEachClass) {
    Space_Group_Type g;
    Set_SpaceGroup("R -3:R", g);
    ASSERT_TRUE(Rhombohedral_Axes(g));
    struct Case {
        Vec3i h, accepted;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}},   {{0, 1, 0}, {0, 0, 0}},   {{1, 0, 0}, {1, 0, 0}},   {{-1, 0, 0}, {1, 0, 0}},
        {{1, -1, 0}, {0, 0, 0}},  {{0, 1, -1}, {0, 0, 0}},  {{1, 0, -1}, {1, 0, -1}}, {{-1, 0, 1}, {1, 0, -1}},
        {{1, 1, -1}, {1, 1, -1}}, {{-1, 1, 1}, {0, 0, 0}},  {{2, 1, 0}, {2, 1, 0}},   {{1, 2, 0}, {0, 0, 0}},
        {{2, 0, 1}, {2, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Laue_Asu_Reflection(c.h, g), c.accepted) << c.h[0] << c.h[1] << c.h[2];
    int classes = 0;
    // Holds every member already assigned to a class together with its negative, so each class is
    // examined once, at its first member in scan order.
    std::set<Vec3i> seen;
    for (int h = -3; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l) {
                const Vec3i v{h, k, l};
                if (v == Vec3i{0, 0, 0} || seen.count(v)) continue;
                ++classes;
                int accepted = 0;
                // The set merges equal permutations; otherwise 1 1 1 would be counted three times.
                for (const Vec3i& m : std::set<Vec3i>{v, Vec3i{k, l, h}, Vec3i{l, h, k}}) {
                    seen.insert(m);
                    seen.insert({-m[0], -m[1], -m[2]});
                    accepted += Laue_Asu_Reflection(m, g) != Vec3i{0, 0, 0};
                }
                EXPECT_EQ(accepted, 1) << h << k << l;
            }
    // The box gives 59 classes: 56 with six members and three, of the form h h h, with two.
    EXPECT_GT(classes, 50);
}

TEST(LaueAsu, EquivalentInsideTheUnit) {
    Space_Group_Type g;
    Set_SpaceGroup("P 1 2/m 1", g);
    EXPECT_EQ(Asu_Equivalent_Reflection({1, -2, 3}, g), (Vec3i{1, 2, 3}));
    Space_Group_Type f;
    Set_SpaceGroup("F m -3 m", f);
    // Unlike the plain test of the unit, this search may permute indices and change single signs,
    // so -1 3 -2 arrives at 3 2 1.
    EXPECT_EQ(Asu_Equivalent_Reflection({-1, 3, -2}, f), (Vec3i{3, 2, 1}));
    Space_Group_Type r;
    Set_SpaceGroup("R -3 m:R", r);
    ASSERT_TRUE(Rhombohedral_Axes(r));
    const Vec3i a = Asu_Equivalent_Reflection({-1, 2, 0}, r);
    // The chosen equivalent must itself be accepted unchanged, whichever member the search picks.
    EXPECT_EQ(Laue_Asu_Reflection(a, r), a);
    Space_Group_Type h;
    // Without the :R suffix the same group is set on hexagonal axes.
    Set_SpaceGroup("R -3 m", h);
    EXPECT_FALSE(Rhombohedral_Axes(h));
}
