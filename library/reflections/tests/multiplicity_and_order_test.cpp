// Multiplicities by counting the rotations that take h to +-h equal the
// number of distinct equivalents, for every setting of the tables; the unique
// set comes out in the order of the index sort by sin(theta)/lambda, ties
// included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "math/index_sort.h"
#include "reflections/reflection_asu.h"
#include "reflections/reflection_generation.h"
#include "reflections/reflection_records.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

// The class of h written out: its images under the reduced set, then the
// negatives of those with Friedel's law or a centre at the origin.
int images_in_class(const Vec3i& h, const Space_Group_Type& g, bool friedel) {
    // The list starts with h itself, standing for the image under operator 0. The loop below
    // therefore begins at 1 and never applies that operator, whatever it holds.
    std::vector<Vec3i> list{h};
    // Keeps the list free of duplicates, so its final size is the multiplicity: an image that
    // falls on an earlier one adds nothing.
    auto add = [&list](const Vec3i& k) {
        for (const auto& x : list)
            if (x == k) return;
        list.push_back(k);
    };
    for (int i = 1; i < g.NumOps; ++i) add(Rotate_Reflection(h, g.SymOp[static_cast<std::size_t>(i)].Rot));
    if (friedel || g.Centred == 2) {
        // The size is fixed before negating because add grows the same list; looping to the live
        // size would also visit the negatives. A negative that is already present, as for h on an
        // axis reversed by a twofold, is not counted twice.
        const std::size_t m = list.size();
        for (std::size_t i = 0; i < m; ++i) add(Vec3i{-list[i][0], -list[i][1], -list[i][2]});
    }
    return static_cast<int>(list.size());
}

}  // namespace

TEST(ReflectionMultiplicity, CountingEqualsTheClassForEverySetting) {
    // The settings table has to be filled before the loop below walks it.
    Fill_SpaceGroup_Settings_Table();
    // The box has 343 triples with indices from -3 to 3, including 0 0 0, whose class has one
    // member, and three larger triples added by hand.
    std::vector<Vec3i> box;
    for (int h = -3; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l) box.push_back({h, k, l});
    box.push_back({6, 0, 0});
    box.push_back({0, 0, 12});
    box.push_back({4, 4, 4});
    for (const auto& row : SpaceGroup_Settings_Table) {
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        ASSERT_FALSE(Symmetry_Error_Flag) << row.HM;
        for (bool friedel : {false, true})
            for (const auto& h : box)
                ASSERT_EQ(Reflection_Multiplicity(h, g, friedel), images_in_class(h, g, friedel))
                    << row.HM << " " << h[0] << " " << h[1] << " " << h[2] << " friedel " << friedel;
    }
}

TEST(ReflectionMultiplicity, RecordsThatAreNoGroupCountTheirImages) {
    // hand-made records: the identity not first, or a set that is no group
    Space_Group_Type g;
    // With the twofold first and the identity second, the class of 1 2 3 without Friedel's law has
    // one member, since operator 0 is not applied.
    g.NumOps = g.Multip = 2;
    g.Centred = 1;
    g.SymOp = {{Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, Vec3{}}, {Identity_Rotation, Vec3{}}};
    EXPECT_EQ(Reflection_Multiplicity(Vec3i{1, 2, 3}, g, false), images_in_class(Vec3i{1, 2, 3}, g, false));
    // Identity, fourfold and twofold without the inverse fourfold are not closed, so dividing the
    // order by the number of rotations that keep h fails. For 1 0 0 with Friedel's law two of the
    // three operators give +-h, and 2 * 3 / 2 = 3, while the written-out class has 4 members.
    g.NumOps = g.Multip = 3;
    g.SymOp = {{Identity_Rotation, Vec3{}},
               {Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, Vec3{}},
               {Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, Vec3{}}};
    for (const Vec3i& h : {Vec3i{1, 2, 3}, Vec3i{0, 0, 1}, Vec3i{1, 0, 0}})
        for (bool friedel : {false, true})
            EXPECT_EQ(Reflection_Multiplicity(h, g, friedel), images_in_class(h, g, friedel)) << h[0] << h[1] << h[2];
}

TEST(UniqueReflectionOrder, TiesKeepTheOrderOfTheIndexSort) {
    Cell_Type cell;
    // Here sin(theta)/lambda is sqrt(h^2 + k^2 + l^2) / 20, so 3 0 0 and 2 2 1 tie at 0.15.
    Define_Cell({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);  // many equal sin(theta)/lambda
    for (const char* symbol : {"P -1", "P m -3 m", "P 1 21/c 1", "R -3 m"}) {
        Space_Group_Type g;
        Set_SpaceGroup(symbol, g);
        std::vector<Reflection_Type> unsorted(20000), sorted(20000);
        int nu = 0, ns = 0;
        // The final argument keeps the order of the scan. All other arguments must match those of
        // the sorted run, or the two lists cannot be compared position by position.
        Unique_Reflections(cell, g, true, 0.0f, 0.9f, "s", nu, unsorted, true);
        Unique_Reflections(cell, g, true, 0.0f, 0.9f, "s", ns, sorted);
        ASSERT_EQ(nu, ns) << symbol;
        ASSERT_GT(nu, 100) << symbol;
        std::vector<float> s(static_cast<std::size_t>(nu));
        for (int i = 0; i < nu; ++i) s[static_cast<std::size_t>(i)] = unsorted[static_cast<std::size_t>(i)].S;
        std::vector<int> order(static_cast<std::size_t>(nu));
        // The permutation holds positions counted from 0, as its use as a subscript below
        // requires.
        SORT_Real(s, nu, order);
        int ties = 0;
        for (int i = 0; i < nu; ++i) {
            const auto& want = unsorted[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
            const auto& got = sorted[static_cast<std::size_t>(i)];
            // Tied reflections share the same S, so only the indices can reveal that two of them
            // were swapped.
            ASSERT_EQ(got.Hkl, want.Hkl) << symbol << " position " << i;
            EXPECT_EQ(got.Mult, want.Mult);
            if (i > 0 && got.S == sorted[static_cast<std::size_t>(i - 1)].S) ++ties;
        }
        // Guards the purpose of the test: without ties any correct sort would pass.
        EXPECT_GT(ties, 10) << symbol;
    }
}

// The scan skips the indices of each row that lie outside the limiting sphere:
// the set is that of the full box filtered reflection by reflection.
TEST(UniqueReflectionScan, RowsCutToTheSphereLoseNothing) {
    // Skewed angles shift the range of allowed l away from the middle of a row, and a long axis
    // makes rows long: with c = 250 and a limit of 0.6, l reaches 2 * 250 * 0.6 = 300.
    struct Cell_Case {
        Vec3 lengths, angles;
        float smax;
    } cells[] = {
        {{5.1f, 7.3f, 9.9f}, {72.0f, 101.0f, 117.0f}, 0.8f},
        {{3.0f, 3.0f, 250.0f}, {90.0f, 90.0f, 120.0f}, 0.6f},
        {{40.0f, 4.0f, 4.0f}, {60.0f, 89.0f, 91.0f}, 0.7f},
        {{6.0f, 6.0f, 6.0f}, {40.0f, 40.0f, 40.0f}, 1.1f},
    };
    for (const auto& cc : cells) {
        Cell_Type cell;
        Define_Cell(cc.lengths, cc.angles, cell);
        for (const char* symbol : {"P 1", "P -1"}) {
            Space_Group_Type g;
            Set_SpaceGroup(symbol, g);
            std::vector<Reflection_Type> r(200000);
            int n = 0;
            Unique_Reflections(cell, g, true, 0.0f, cc.smax, "s", n, r, true);
            // the same filters over the whole half box
            const Vec3i top = Reflection_Index_Limits(cell, cc.smax);
            std::vector<Vec3i> want;
            // Only l >= 0 is scanned, because h and -h count as one reflection here. On the plane
            // l = 0 both signs still occur, and the asymmetric-unit test below has to choose
            // between them.
            for (int h = -top[0]; h <= top[0]; ++h)
                for (int k = -top[1]; k <= top[1]; ++k)
                    for (int l = 0; l <= top[2]; ++l) {
                        const Vec3i hkl{h, k, l};
                        if (h == 0 && k == 0 && l == 0) continue;
                        const float s = Sin_Theta_Over_Lambda(hkl, cell);
                        if (s > cc.smax) continue;
                        const Vec3i a = Laue_Asu_Reflection(hkl, g);
                        // A zero result means outside the unit, and the negated triple means that
                        // only the Friedel mate is the representative. Thus -1 2 0 folds to 1 -2 0
                        // and is dropped, while 1 -2 0 itself is kept.
                        if (a == Vec3i{0, 0, 0} || a == Vec3i{-h, -k, -l}) continue;
                        if (Is_Absent_Reflection(hkl, g)) continue;
                        want.push_back(hkl);
                    }
            std::vector<Vec3i> got;
            for (int i = 0; i < n; ++i) got.push_back(r[static_cast<std::size_t>(i)].Hkl);
            // Sorting removes any dependence on scan order, but repeated entries stay in the
            // vectors, so a reflection generated twice still fails the comparison.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << symbol << " a " << cc.lengths[0] << " c " << cc.lengths[2];
        }
    }
}
