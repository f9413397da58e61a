/*
 * Checks the generators of symmetry-unique reflections, and the plain scan over a box of indices,
 * by reducing their lists to order-independent sums or by recounting with nested loops. The
 * largest test reads table rows, sets up the group and cell of each, runs the generators and
 * compares class counts, code sums and multiplicity sums with the row. Helpers in the unnamed
 * namespace map a reflection to one representative of its class, so two lists agree whichever
 * member was listed. Smaller tests fix limits, capacity, sorting, loop order and Friedel mates on
 * single groups. The plain forms take the size of the output vector as their capacity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reflections/reflection_asu.h"
#include "reflections/reflection_generation.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"

using namespace odx;

namespace {

// Turns the output argument of Define_Cell into a return value, so callers can keep the cell
// const. l holds the three lengths, a the three angles in degrees.
Cell_Type make_cell(Vec3 l, Vec3 a) {
    Cell_Type c;
    Define_Cell(l, a, c);
    return c;
}

// The representative of the Laue class of h: its lexicographically largest member.
Vec3i laue_representative(const Vec3i& h, const Space_Group_Type& g) {
    // Starting from h itself gives a defined result even when g has no operators.
    Vec3i best = h;
    for (int i = 0; i < g.NumOps; ++i) {
        const Vec3i k = Rotate_Reflection(h, g.SymOp[i].Rot);
        // Taking -k along with each image k merges Friedel mates whatever the group. In P 1 the
        // triple (0, 0, -1) yields (0, 0, -1) and (0, 0, 1), so both mates end up as (0, 0, 1).
        best = std::max({best, k, Vec3i{-k[0], -k[1], -k[2]}});
    }
    return best;
}

// The representative of the class of h under the group alone (h and -h apart
// unless the group is centric): its lexicographically largest image.
Vec3i group_representative(const Vec3i& h, const Space_Group_Type& g) {
    Vec3i best = h;
    // Centred can be 0 (a centric group with its centre off the origin); without the max the
    // product would be 0 and no operator would be applied. With Centred 2 the loop covers twice
    // NumOps, so SymOp must hold that many operators.
    const int n = std::max(g.Centred, 1) * g.NumOps;
    for (int i = 0; i < n; ++i) best = std::max(best, Rotate_Reflection(h, g.SymOp[i].Rot));
    return best;
}

// Packs a triple into one number in base 201, unique while each index lies in -100..100. For (0,
// 0, 1): (100 * 201 + 100) * 201 + 101 = 4060301. The sums in the table use this packing, so
// changing it here would break the comparison.
long long code(const Vec3i& h) { return ((h[0] + 100LL) * 201 + (h[1] + 100)) * 201 + (h[2] + 100); }

// One table row. sum1 adds the codes of the class representatives and sum2 their squares modulo
// 2^61 - 1; multF and multA are the multiplicity totals with and without Friedel's law; nabs and
// abs1 are the number and the code sum of the absent classes.
struct Expected {
    int row = 0;
    std::string hall;
    Vec3 lengths{}, angles{};
    long long nclass = 0, sum1 = 0, sum2 = 0, multF = 0, multA = 0, nabs = 0, abs1 = 0;
};

std::vector<Expected> read_table() {
    std::vector<Expected> rows;
    // A file that cannot be opened gives no lines and so an empty result, which the callers catch
    // by asserting the number of rows.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/unique_sets_s045.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Expected e;
        // Two bars split a line into three parts: row number and Hall symbol, six cell constants,
        // seven expected sums.
        const auto p1 = line.find('|'), p2 = line.find('|', p1 + 1);
        std::istringstream a(line.substr(0, p1));
        a >> e.row;
        // The symbol contains blanks, so it is read as the rest of the part. The blanks before it
        // are skipped here and those before the bar are trimmed below, leaving the bare symbol for
        // Set_SpaceGroup.
        std::getline(a >> std::ws, e.hall);
        while (!e.hall.empty() && e.hall.back() == ' ') e.hall.pop_back();
        std::istringstream b(line.substr(p1 + 1, p2 - p1 - 1));
        b >> e.lengths[0] >> e.lengths[1] >> e.lengths[2] >> e.angles[0] >> e.angles[1] >> e.angles[2];
        std::istringstream c(line.substr(p2 + 1));
        c >> e.nclass >> e.sum1 >> e.sum2 >> e.multF >> e.multA >> e.nabs >> e.abs1;
        rows.push_back(e);
    }
    return rows;
}

constexpr unsigned long long Mod61 = (1ULL << 61) - 1;

// a b mod 2^61 - 1 by doubling (a, b < 2^61).
unsigned long long mulmod61(unsigned long long a, unsigned long long b) {
    unsigned long long r = 0;
    a %= Mod61;
    while (b) {
        // Both r and a are below 2^61 - 1, so their sum and the doubled a stay below 2^62 and fit
        // in 64 bits, where a direct product might not. For 3 times 5, r becomes 3, a runs through
        // 6 and 12, and r ends as 3 + 12 = 15.
        if (b & 1) r = (r + a) % Mod61;
        a = (a << 1) % Mod61;
        b >>= 1;
    }
    return r;
}

struct Sums {
    long long n = 0, s1 = 0, mult = 0;
    // Kept reduced below 2^61 - 1, so it can be cast to long long for the comparison with sum2.
    unsigned long long s2 = 0;
    int duplicates = 0;
    int wrong = 0;  // absent, outside the range or not the triple generated
};

// Reduces the first n entries of r to sums that do not depend on their order or on which member of
// a Laue class was listed. n must not exceed r.size(). The code sum and the sum of squares
// together make it very unlikely that a wrong set with the right count goes unnoticed.
Sums summarise(const std::vector<Reflection_Type>& r, int n, const Space_Group_Type& g, float smax) {
    Sums s;
    std::set<Vec3i> seen;
    for (int i = 0; i < n; ++i) {
        const Vec3i rep = laue_representative(r[i].Hkl, g);
        // insert reports false when the representative is already there, so a class listed three
        // times counts as two duplicates.
        if (!seen.insert(rep).second) ++s.duplicates;
        // An entry adds at most one here, even if it is both absent and beyond smax.
        if (Is_Absent_Reflection(r[i].Hkl, g) || r[i].S > smax) ++s.wrong;
        ++s.n;
        const long long c = code(rep);
        s.s1 += c;
        s.s2 = (s.s2 + mulmod61(static_cast<unsigned long long>(c), static_cast<unsigned long long>(c))) % Mod61;
        s.mult += r[i].Mult;
    }
    return s;
}

}  // namespace

// Every tabulated setting, compared with an independent library's classes of
// equivalent reflections, absences and multiplicities up to s = 0.45.
TEST(UniqueReflections, EverySettingMatchesIndependentClasses) {
    const std::vector<Expected> rows = read_table();
    // Stops here if the table is missing or cut short, as a loop over fewer rows would pass
    // without testing the rest.
    ASSERT_EQ(rows.size(), 612u);
    const float smax = 0.45f;
    // Allocated once and reused for each row. Only the first n entries belong to the latest call,
    // so n and r must be read together.
    std::vector<Reflection_Type> r(20000);
    int checked = 0;
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.hall + " row " + std::to_string(e.row));
        Space_Group_Type g;
        Set_SpaceGroup(e.hall, g, "HAL");
        // The error state is global, not part of g, so it is read straight after the call that
        // sets it.
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        const Cell_Type cell = make_cell(e.lengths, e.angles);
        int n = 0;
        Unique_Reflections_In_Range(cell, g, true, 0.0f, smax, n, r);
        Sums s = summarise(r, n, g, smax);
        EXPECT_EQ(s.duplicates, 0);
        EXPECT_EQ(s.wrong, 0);
        EXPECT_EQ(s.n, e.nclass);
        EXPECT_EQ(s.s1, e.sum1);
        EXPECT_EQ(static_cast<long long>(s.s2), e.sum2);
        // With Friedel's law the multiplicity of a class counts both mates, hence multF here and
        // multA further down.
        EXPECT_EQ(s.mult, e.multF);
        // The list form holds the same reflections in the same order, and no more.
        std::vector<Reflection_Type> list;
        // The limits are passed high to low on purpose: the result must equal that of the call
        // above with 0 first. The room is given as a number, since the list is sized by the call.
        Unique_Reflections_In_Range_List(cell, g, true, smax, 0.0f, r.size(), list);
        // Must be an assertion that stops, because the loop below indexes both lists up to n.
        ASSERT_EQ(static_cast<int>(list.size()), n);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(list[i].Hkl == r[i].Hkl && list[i].Mult == r[i].Mult && list[i].S == r[i].S) << i;
        // The sorted generator lists the same classes with Friedel's law.
        Unique_Reflections(cell, g, true, smax, 0.0f, "s", n, r);
        Sums u = summarise(r, n, g, smax);
        EXPECT_EQ(u.duplicates, 0);
        EXPECT_EQ(u.n, e.nclass);
        EXPECT_EQ(u.s1, e.sum1);
        EXPECT_EQ(u.mult, e.multF);
        // Neighbours may be equal, since different classes can share the same S.
        for (int i = 1; i < n; ++i) ASSERT_LE(r[i - 1].S, r[i].S);
        // Without Friedel's law no reflection is listed twice through one of its
        // symmetry equivalents (for h00 in P 2 or any h in a centric group the
        // mate -h is one), and a centric group lists what it lists with the law.
        Unique_Reflections(cell, g, false, 0.0f, smax, "s", n, r);
        {
            std::set<Vec3i> reps;
            long long mult = 0;
            for (int i = 0; i < n; ++i) {
                // Keyed by the group alone, not the Laue class, so in an acentric group h and -h
                // may both appear. Two entries that a symmetry operator links still collide and
                // fail.
                EXPECT_TRUE(reps.insert(group_representative(r[i].Hkl, g)).second)
                    << r[i].Hkl[0] << " " << r[i].Hkl[1] << " " << r[i].Hkl[2];
                mult += r[i].Mult;
            }
            // In a centric group -h is already an image of h, so switching Friedel's law off
            // changes neither the number of classes nor their multiplicities.
            if (g.Centred != 1) {
                EXPECT_EQ(n, e.nclass);
                EXPECT_EQ(mult, e.multF);
            }
        }
        if (g.Centred == 1) {
            // For an acentric group the range generator still gives one entry for each Laue class,
            // so count and code sum stay as before; only the multiplicities change. In P 1 the
            // entry 001 has 2 with the law and 1 without.
            Unique_Reflections_In_Range(cell, g, false, 0.0f, smax, n, r);
            Sums a = summarise(r, n, g, smax);
            EXPECT_EQ(a.duplicates, 0);
            EXPECT_EQ(a.n, e.nclass);
            EXPECT_EQ(a.s1, e.sum1);
            EXPECT_EQ(a.mult, e.multA);
            // The sorted generator without Friedel's law covers the same classes,
            // each triple once (both mates only where the scan holds both).
            Unique_Reflections(cell, g, false, 0.0f, smax, "s", n, r);
            // Two sets, because the mates (0, 0, 1) and (0, 0, -1) are two distinct triples but
            // one Laue class. The number of triples may exceed nclass, the number of classes may
            // not.
            std::set<Vec3i> triples, classes;
            for (int i = 0; i < n; ++i) {
                EXPECT_TRUE(triples.insert(r[i].Hkl).second);
                classes.insert(laue_representative(r[i].Hkl, g));
            }
            EXPECT_EQ(static_cast<long long>(classes.size()), e.nclass);
        }
        // Absent classes by the absence test over the whole box.
        long long nabs = 0, abs1 = 0;
        std::set<Vec3i> done;
        // The limits give a box around the sphere of radius smax; its corners lie outside and are
        // dropped in the loop by their own value of s.
        const Vec3i top = Reflection_Index_Limits(cell, smax);
        for (int h = -top[0]; h <= top[0]; ++h)
            for (int k = -top[1]; k <= top[1]; ++k)
                for (int l = -top[2]; l <= top[2]; ++l) {
                    const Vec3i hkl{h, k, l};
                    // The origin has s = 0 and would pass the range test, so it is excluded by
                    // name.
                    if (hkl == Vec3i{0, 0, 0} || Sin_Theta_Over_Lambda(hkl, cell) > smax) continue;
                    const Vec3i rep = laue_representative(hkl, g);
                    // Absence is shared by a whole class, so the first member met decides for it
                    // and later members are skipped.
                    if (!done.insert(rep).second) continue;
                    if (Is_Absent_Reflection(hkl, g)) {
                        ++nabs;
                        abs1 += code(rep);
                    }
                }
        EXPECT_EQ(nabs, e.nabs);
        EXPECT_EQ(abs1, e.abs1);
        ++checked;
    }
    EXPECT_EQ(checked, 612);
}

// In every setting each reflection has a symmetry image in the asymmetric
// unit, and the image found is Laue-equivalent to it.
TEST(UniqueReflections, EveryReflectionMapsIntoTheAsymmetricUnit) {
    const std::vector<Expected> rows = read_table();
    ASSERT_EQ(rows.size(), 612u);
    for (const Expected& e : rows) {
        Space_Group_Type g;
        Set_SpaceGroup(e.hall, g, "HAL");
        ASSERT_FALSE(Symmetry_Error_Flag) << e.hall << Symmetry_Error_Message;
        int bad = 0;
        // Indices from -3 to 3 give 7 * 7 * 7 - 1 = 342 triples in each setting, with negative and
        // zero indices that reach the borders of the asymmetric unit.
        for (int h = -3; h <= 3; ++h)
            for (int k = -3; k <= 3; ++k)
                for (int l = -3; l <= 3; ++l) {
                    const Vec3i hkl{h, k, l};
                    if (hkl == Vec3i{0, 0, 0}) continue;
                    const Vec3i a = Asu_Equivalent_Reflection(hkl, g);
                    // A zero triple from Laue_Asu_Reflection marks a reflection outside the
                    // asymmetric unit. The second condition is needed as well, since an arbitrary
                    // triple inside the unit would satisfy the first.
                    if (Laue_Asu_Reflection(a, g) == Vec3i{0, 0, 0} ||
                        laue_representative(a, g) != laue_representative(hkl, g))
                        ++bad;
                }
        // Failures are counted and reported once for each setting, instead of up to 342 times.
        EXPECT_EQ(bad, 0) << e.hall << " row " << e.row;
    }
}

TEST(UniqueReflections, RhombohedralAxesGiveEachClassOnce) {
    // On rhombohedral axes this group has no systematic absences, so the multiplicities can add up
    // to the plain count of lattice points in the sphere. Absences would make the total smaller
    // than that count.
    const Space_Group_Type g = odx_test::space_group("R -3 m:R");
    const Cell_Type cell = make_cell({6.0f, 6.0f, 6.0f}, {71.0f, 71.0f, 71.0f});
    std::vector<Reflection_Type> r(5000);
    int n = 0;
    Unique_Reflections(cell, g, true, 0.0f, 0.6f, "s", n, r);
    std::set<Vec3i> reps;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(reps.insert(laue_representative(r[i].Hkl, g)).second);
        // 001, for example, stands for 100, 010, 001 and their negatives and adds 6.
        total += r[i].Mult;
    }
    // Every reflection of the sphere is counted once through the multiplicities.
    int all = 0;
    const Vec3i top = Reflection_Index_Limits(cell, 0.6f);
    for (int h = -top[0]; h <= top[0]; ++h)
        for (int k = -top[1]; k <= top[1]; ++k)
            for (int l = -top[2]; l <= top[2]; ++l)
                if (Vec3i{h, k, l} != Vec3i{0, 0, 0} && Sin_Theta_Over_Lambda({h, k, l}, cell) <= 0.6f) ++all;
    EXPECT_EQ(total, all);
}

TEST(UniqueReflections, LimitsInEitherOrderAndAsDSpacings) {
    const Space_Group_Type g = odx_test::space_group("P m m m");
    const Cell_Type cell = make_cell({4.1f, 5.3f, 6.7f}, {90.0f, 90.0f, 90.0f});
    std::vector<Reflection_Type> a(2000), b(2000), c(2000);
    int na = 0, nb = 0, nc = 0;
    Unique_Reflections(cell, g, true, 0.1f, 0.5f, "s", na, a);
    Unique_Reflections(cell, g, true, 0.5f, 0.1f, "s", nb, b);
    // Kind "R" reads the limits as d-spacings, with s = 1 / (2 d): d = 1 gives 0.5 and d = 5 gives
    // 0.1.
    Unique_Reflections(cell, g, true, 1.0f, 5.0f, "R", nc, c);  // s from 0.1 to 0.5
    // Guards against a comparison that passes because the lists are empty.
    ASSERT_GT(na, 10);
    EXPECT_EQ(na, nb);
    EXPECT_EQ(na, nc);
    for (int i = 0; i < na; ++i) {
        EXPECT_EQ(a[i].S, b[i].S);
        EXPECT_EQ(a[i].S, c[i].S);
        EXPECT_GE(a[i].S, 0.1f);
        EXPECT_LE(a[i].S, 0.5f);
    }
    // Kind "d" is not a d-spacing kind.
    Unique_Reflections(cell, g, true, 0.1f, 0.5f, "d", nb, b);
    // Taken as d-spacings, 0.1 and 0.5 would mean s from 1 to 5 and another list; the equal count
    // shows they were read as s.
    EXPECT_EQ(nb, na);
    std::vector<Reflection_Type> box(5000);
    int nbox = 0;
    // Unlike Unique_Reflections, the box scan does not swap its limits: a lower limit of 0.5 above
    // an upper one of 0.1 leaves nothing.
    Generate_Reflections_In_Box(cell, g, 0.5f, 0.1f, nbox, box);
    EXPECT_EQ(nbox, 0);
}

TEST(UniqueReflections, TriclinicFriedelMates) {
    const Space_Group_Type g = odx_test::space_group("P 1");
    const Cell_Type cell = make_cell({5.0f, 5.5f, 6.0f}, {80.0f, 85.0f, 95.0f});
    std::vector<Reflection_Type> r(4000);
    // Gives the multiplicity of h, or 0 if it is not listed. r is captured by reference, so the
    // answer follows the latest call, and n must be the count from that call.
    auto has = [&](int n, Vec3i h) {
        for (int i = 0; i < n; ++i)
            if (r[i].Hkl == h) return r[i].Mult;
        return 0;
    };
    int n = 0;
    Unique_Reflections(cell, g, true, 0.0f, 0.3f, "s", n, r);
    EXPECT_EQ(has(n, {0, 0, 1}), 2);
    EXPECT_EQ(has(n, {0, 0, -1}), 0);
    const int with = n;
    Unique_Reflections(cell, g, false, 0.0f, 0.3f, "s", n, r);
    EXPECT_EQ(has(n, {0, 0, 1}), 1);
    EXPECT_EQ(has(n, {0, 0, -1}), 1);
    // In P 1 no reflection but the origin equals its own mate, so dropping the law doubles the
    // list exactly.
    EXPECT_EQ(n, 2 * with);
    // The range generator always drops the mates.
    Unique_Reflections_In_Range(cell, g, false, 0.0f, 0.3f, n, r);
    EXPECT_EQ(n, with);
    // A list form with less room keeps the first reflections of the scan.
    for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        // The entry put in beforehand must vanish: with room 0 the list has to come back empty,
        // not merely unextended.
        std::vector<Reflection_Type> cut{Reflection_Type{{9, 9, 9}, 1, 1.0f, 0}};
        Unique_Reflections_In_Range_List(cell, g, false, 0.0f, 0.3f, room, cut);
        ASSERT_EQ(cut.size(), room);
        for (std::size_t i = 0; i < room; ++i) EXPECT_EQ(cut[i].Hkl, r[i].Hkl) << i;
    }
}

TEST(UniqueReflections, UnknownGroupListsNothing) {
    const Cell_Type cell = make_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    Space_Group_Type g = odx_test::space_group("P m m m");
    std::vector<Reflection_Type> r(500);
    // Starts at -1 so that a count of 0 proves the call wrote it.
    int n = -1;
    // Space group numbers end at 230, and the valid Laue text left in g does not rescue a number
    // beyond that.
    g.NumSpg = 231;
    Unique_Reflections(cell, g, true, 0.0f, 0.4f, "s", n, r);
    EXPECT_EQ(n, 0);
    // With number 0 the Laue text decides instead: "-3m1" is not accepted and lists nothing, while
    // "mmm" works.
    g.NumSpg = 0;
    g.Laue = "-3m1";
    Unique_Reflections(cell, g, true, 0.0f, 0.4f, "s", n, r);
    EXPECT_EQ(n, 0);
    g.Laue = "mmm";
    Unique_Reflections(cell, g, true, 0.0f, 0.4f, "s", n, r);
    EXPECT_GT(n, 0);
}

TEST(UniqueReflections, CapacityAndSortFlag) {
    const Space_Group_Type g = odx_test::space_group("P m m m");
    const Cell_Type cell = make_cell({4.1f, 5.3f, 6.7f}, {90.0f, 90.0f, 90.0f});
    std::vector<Reflection_Type> all(1000), ten(10), scan(1000);
    int n = 0;
    Unique_Reflections_In_Range(cell, g, true, 0.0f, 0.4f, n, all);
    // The full list must be longer than ten, or the capacity of ten below would cut nothing.
    ASSERT_GE(n, 25);
    Unique_Reflections_In_Range(cell, g, true, 0.0f, 0.4f, n, ten);
    EXPECT_EQ(n, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i].Hkl, all[i].Hkl);
    // Capacity acts before sorting: the ten kept are the first ten of the scan, put in order, not
    // the ten smallest S of the whole range.
    Unique_Reflections(cell, g, true, 0.0f, 0.4f, "s", n, ten);
    EXPECT_EQ(n, 10);
    // Multisets compare the values without regard to order and keep repeated ones, as reflections
    // can share an S.
    std::multiset<float> first, got;
    for (int i = 0; i < 10; ++i) {
        first.insert(all[i].S);
        got.insert(ten[i].S);
        if (i) {
            EXPECT_LE(ten[i - 1].S, ten[i].S);
        }
    }
    EXPECT_EQ(first, got);
    // No-sort flag: true keeps the scan order, false or absent sorts.
    Unique_Reflections(cell, g, true, 0.0f, 0.4f, "s", n, scan, true);
    Unique_Reflections_In_Range(cell, g, true, 0.0f, 0.4f, n, all);
    for (int i = 0; i < n; ++i) EXPECT_EQ(scan[i].Hkl, all[i].Hkl);
    Unique_Reflections(cell, g, true, 0.0f, 0.4f, "s", n, scan, false);
    for (int i = 1; i < n; ++i) EXPECT_LE(scan[i - 1].S, scan[i].S);
}

TEST(UniqueReflections, ListAndExtendedForms) {
    const Space_Group_Type g = odx_test::space_group("P 1 21/c 1");
    const Cell_Type cell = make_cell({5.1f, 6.3f, 7.2f}, {90.0f, 104.0f, 90.0f});
    std::vector<Reflection_Type> r(3000);
    int n = 0;
    Unique_Reflections(cell, g, true, 0.05f, 0.45f, "s", n, r);
    Reflection_List_Type list;
    Unique_Reflection_List(cell, g, true, 0.05f, 0.45f, "s", 3000, list);
    ASSERT_EQ(list.Num_Reflections, n);
    ASSERT_EQ(list.Reflections.size(), static_cast<std::size_t>(n));
    std::vector<Reflection_Data_Type> ext(3000);
    // A marker value that shows whether the call writes fields other than those it generates.
    for (auto& x : ext) x.Fobs = 7.0f;
    int ne = 0;
    Unique_Reflections_Extended(cell, g, true, 0.05f, 0.45f, "s", ne, ext);
    ASSERT_EQ(ne, n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(list.Reflections[i].S, r[i].S);
        EXPECT_EQ(ext[i].S, r[i].S);
        EXPECT_EQ(ext[i].Fobs, 7.0f);  // untouched
        EXPECT_EQ(list.Reflections[i].Fobs, 0.0f);
        EXPECT_FALSE(Is_Absent_Reflection(r[i].Hkl, g));
        // 0k0 with odd k and h0l with odd l are absent in P 21/c.
        if (r[i].Hkl[0] == 0 && r[i].Hkl[2] == 0) {
            EXPECT_EQ(r[i].Hkl[1] % 2, 0);
        }
        if (r[i].Hkl[1] == 0) {
            EXPECT_EQ(r[i].Hkl[2] % 2, 0);
        }
    }
    // The smallest s in this cell is that of 001, 0.5 / (7.2 sin 104) = 0.072, so the shell is
    // empty. The list is still full from the call before and must be cleared.
    Unique_Reflection_List(cell, g, true, 0.001f, 0.002f, "s", 100, list);
    EXPECT_EQ(list.Num_Reflections, 0);
    EXPECT_TRUE(list.Reflections.empty());
}

TEST(BoxReflections, LoopOrderLimitsAndAbsences) {
    const Space_Group_Type g = odx_test::space_group("I 2 2 2");
    const Cell_Type cell = make_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    std::vector<Reflection_Type> r(100);
    int n = 0;
    // The six numbers are the three lower index bounds, then the three upper ones. The limit 10 on
    // s lies far beyond 111, whose s is 0.173, so only the bounds cut. Without a given order h is
    // the outermost loop and l the innermost.
    Generate_Reflections_In_Box(cell, g, 0.0f, 10.0f, n, r, std::nullopt, std::array<int, 6>{0, 0, 0, 1, 1, 1});
    // Of the seven non-zero triples of the unit cube, 110, 101, 011 have h+k+l even.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(r[0].Hkl, (Vec3i{0, 1, 1}));
    EXPECT_EQ(r[1].Hkl, (Vec3i{1, 0, 1}));
    EXPECT_EQ(r[2].Hkl, (Vec3i{1, 1, 0}));
    Generate_Reflections_In_Box(cell, g, 0.0f, 10.0f, n, r, Vec3i{1, 2, 3}, std::array<int, 6>{0, 0, 0, 1, 1, 1});
    ASSERT_EQ(n, 3);
    EXPECT_EQ(r[0].Hkl, (Vec3i{1, 1, 0}));  // l outermost, h innermost
    EXPECT_EQ(r[2].Hkl, (Vec3i{0, 1, 1}));
    EXPECT_EQ(r[0].Mult, 4);  // 110 under 222, without Friedel's law
}

// A loop order that does not name h, k and l once each scans in the default order.
TEST(BoxReflections, UnusableLoopOrderScansInTheDefaultOrder) {
    const Space_Group_Type g = odx_test::space_group("P 2 2 2");
    const Cell_Type cell = make_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
    std::vector<Reflection_Type> want(200), got(200);
    int nw = 0, ng = 0;
    const std::array<int, 6> cube{-1, -1, -1, 1, 1, 1};
    Generate_Reflections_In_Box(cell, g, 0.0f, 10.0f, nw, want, std::nullopt, cube);
    // 3 * 3 * 3 - 1 = 26: P 2 2 2 has no absences and only the origin is left out.
    ASSERT_EQ(nw, 26);
    // One order with numbers outside 1 to 3, one with a repeated index and one naming a single
    // index three times.
    for (const Vec3i& order : {Vec3i{0, 2, 5}, Vec3i{1, 1, 2}, Vec3i{3, 3, 3}}) {
        Generate_Reflections_In_Box(cell, g, 0.0f, 10.0f, ng, got, order, cube);
        ASSERT_EQ(ng, nw);
        for (int i = 0; i < nw; ++i) EXPECT_EQ(got[i].Hkl, want[i].Hkl) << i;
    }
}

TEST(BoxReflections, ListHoldsEveryEquivalent) {
    const Space_Group_Type g = odx_test::space_group("P m -3 m");
    const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
    Reflection_List_Type list;
    int n = 0;
    // s(100) = 0.125, s(110) = 0.177, s(111) = 0.2165: limit between 110 and 111.
    Generate_Reflection_List(cell, g, 0.0f, 0.2f, n, list);
    EXPECT_EQ(n, 6 + 12);
    EXPECT_EQ(list.Num_Reflections, 18);
    // The lower limit now removes the six reflections of the 100 class, and the second call
    // replaces the list instead of adding to it.
    Generate_Reflection_List(cell, g, 0.15f, 0.2f, n, list);
    EXPECT_EQ(n, 12);
    // Each of the twelve equivalents carries the multiplicity of the whole class, so adding Mult
    // over a box list would count the class twelve times over.
    for (const auto& x : list.Reflections) EXPECT_EQ(x.Mult, 12);
}

TEST(UniqueReflections, PlainExtendedAndListFormsGiveOneSet) {
    const Space_Group_Type g = odx_test::space_group("P 1 21/c 1");
    const Cell_Type cell = make_cell({5.1f, 6.2f, 7.3f}, {90.0f, 101.0f, 90.0f});
    std::vector<Reflection_Type> plain(3000);
    plain[2999].Mult = 7;  // beyond the set: cleared by the plain form
    std::vector<Reflection_Data_Type> ext(3000);
    for (auto& r : ext) r.Fobs = 5.0f;  // not written by the extended form
    int np = 0, ne = 0;
    Unique_Reflections(cell, g, false, 0.05f, 0.45f, "s", np, plain);
    Unique_Reflections_Extended(cell, g, false, 0.05f, 0.45f, "s", ne, ext);
    Reflection_List_Type list;
    Unique_Reflection_List(cell, g, false, 0.05f, 0.45f, "s", 3000, list);
    ASSERT_GT(np, 100);
    ASSERT_EQ(ne, np);
    ASSERT_EQ(list.Num_Reflections, np);
    ASSERT_EQ(list.Reflections.size(), static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i) {
        EXPECT_EQ(ext[i].Hkl, plain[i].Hkl);
        EXPECT_EQ(ext[i].Mult, plain[i].Mult);
        EXPECT_EQ(ext[i].S, plain[i].S);
        EXPECT_EQ(ext[i].Fobs, 5.0f);
        EXPECT_EQ(list.Reflections[i].Hkl, plain[i].Hkl);
        EXPECT_EQ(list.Reflections[i].S, plain[i].S);
        if (i > 0) {
            EXPECT_LE(plain[i - 1].S, plain[i].S);
        }
    }
    EXPECT_EQ(plain[2999].Mult, 0);
    // A capacity below the set's size stops the scan there in every form.
    int nsmall = 0;
    std::vector<Reflection_Data_Type> small(10);
    Unique_Reflections_Extended(cell, g, false, 0.05f, 0.45f, "s", nsmall, small);
    // The list form takes its capacity as an argument, the extended form from the size of its
    // vector; both must stop at the same ten reflections.
    Unique_Reflection_List(cell, g, false, 0.05f, 0.45f, "s", 10, list);
    EXPECT_EQ(nsmall, 10);
    EXPECT_EQ(list.Num_Reflections, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(small[i].Hkl, list.Reflections[i].Hkl);
}
