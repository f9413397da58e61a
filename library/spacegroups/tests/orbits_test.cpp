// Multiplicities, orbits and site symmetry against the Wyckoff tables
// (tests/data/wyckoff_multiplicities.txt from an independent library).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "spacegroups/space_groups.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

// Site multiplicities, orbits, stabilizers and subgroup splittings are compared with tabulated
// numbers and with relations from group theory. The map read here, from symbol to multiplicities
// in file order, serves the sweep over Wyckoff_Orbit_Table, where entry k of a symbol belongs to
// orbit k of its row. For that sweep point_of turns the coordinate text of an orbit into a numeric
// point, and reduced brings it into the unit cell for the stabilizer call. The remaining tests use
// small groups whose counts can be checked by hand.
std::map<std::string, std::vector<int>> oracle_multiplicities() {
    std::map<std::string, std::vector<int>> m;
    std::ifstream f(std::string(TEST_DATA_DIR) + "/wyckoff_multiplicities.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::size_t b = line.find('|');
        std::istringstream is(line.substr(b + 1));
        std::string item;
        // An item such as a:4 gives 4; without a colon npos + 1 wraps to 0 and the whole item is
        // parsed. The order of the items is kept because it stands for the orbit index.
        auto& v = m[line.substr(0, b)];
        while (is >> item) v.push_back(std::stoi(item.substr(item.find(':') + 1)));
    }
    return m;
}

// A point of the position: the free parameters take values of no special kind.
Vec3 point_of(const std::string& text) {
    Mat3i w{};
    Vec3 t{};
    // A position text has the form of an operator, though its matrix may be singular: x,0,1/4
    // gives one nonzero entry and the translation (0,0,1/4), so the point becomes (0.0731, 0,
    // 0.25).
    Read_Symmetry_Operator(text, w, t);
    Symmetry_Operator_Type op{w, t};
    return Apply_Symmetry_Operator(op, Vec3{0.0731f, 0.1897f, 0.2913f});
}

Vec3 reduced(Vec3 v) {
    // Subtracting the floor also brings negative coordinates into the cell: -0.25 has the floor -1
    // and becomes 0.75.
    for (auto& c : v) c -= std::floor(c);
    return v;
}

}  // namespace

TEST(Orbits, EveryWyckoffRepresentativeHasItsMultiplicityAndStabilizer) {
    auto oracle = oracle_multiplicities();
    ASSERT_EQ(oracle.size(), 273u);
    Fill_Wyckoff_Orbit_Table();
    int positions = 0;
    for (const auto& row : Wyckoff_Orbit_Table) {
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        ASSERT_FALSE(Symmetry_Error_Flag) << row.HM;
        // Indexing adds an empty vector for a symbol that the file lacks, which the size check on
        // the next line then catches for a row with orbits.
        const auto& expected = oracle[row.HM];
        ASSERT_EQ(static_cast<int>(expected.size()), row.Norb) << row.HM;
        ASSERT_EQ(g.Wyckoff.Num_Orbit, row.Norb) << row.HM;
        for (int k = 0; k < row.Norb; ++k) {
            SCOPED_TRACE(row.HM + " " + row.Str_Orbit[k]);
            Vec3 p = point_of(row.Str_Orbit[k]);
            EXPECT_EQ(Site_Multiplicity(p, g), expected[k]);
            EXPECT_EQ(g.Wyckoff.Orbit[k].Multp, expected[k]);
            // The letters follow the index, so orbits must be stored from a upwards: k = 0 is a, k
            // = 2 is c.
            EXPECT_EQ(g.Wyckoff.Orbit[k].Site, std::string(1, static_cast<char>('a' + k)));
            int n = 0;
            std::vector<Vec3> orb;
            std::vector<int> ptr;
            Orbit_Of_Point(p, g, n, orb, &ptr);
            EXPECT_EQ(n, expected[k]);
            // Operator numbers in ptr count from 1, so the first orbit point comes from the
            // identity and must equal p exactly, with no rounding.
            EXPECT_EQ(ptr.front(), 1);
            EXPECT_EQ(orb.front(), p);
            int order = 0;
            std::vector<int> sp;
            std::vector<Vec3> tr;
            Site_Stabilizer(reduced(p), g, order, sp, tr);
            // Orbit-stabilizer relation: the operators that keep the point times the number of its
            // images give the whole group. In P m -3 m a point with 3 images has 48 / 3 = 16 of
            // them.
            EXPECT_EQ(order * expected[k], g.Multip);
            EXPECT_EQ(sp.front(), 1);
            EXPECT_FLOAT_EQ(Site_Occupancy_Ratio(p, g), static_cast<float>(expected[k]) / g.Multip);
            ++positions;
        }
        // a general position
        Vec3 q{0.0731f, 0.1897f, 0.2913f};
        EXPECT_EQ(Site_Multiplicity(q, g), g.Multip) << row.HM;
    }
    // Guards against a sweep that passes because it visited few or no orbits.
    EXPECT_GT(positions, 1500);
}

TEST(Orbits, OptionsOfOrbitOfPoint) {
    Space_Group_Type g;
    Set_SpaceGroup("I 2 2 2", g);
    Vec3 p{0.1f, 0.2f, 0.3f};
    int n = 0;
    std::vector<Vec3> orb;
    Orbit_Of_Point(p, g, n, orb);
    EXPECT_EQ(n, 8);
    Orbit_Of_Point(p, g, n, orb, nullptr, true);  // centring-related images equal
    EXPECT_EQ(n, 4);
    Orbit_Of_Point(Vec3{1.1f, 0.2f, 0.3f}, g, n, orb, nullptr, false, true);
    // Entry 1 is the image under the second operator. Reduction into the cell would have made it
    // 0.9, so the value shows that the coordinates were left as computed.
    EXPECT_FLOAT_EQ(orb[1][0], -1.1f);  // -x,-y,z unreduced
    // The last option centres coordinates on zero in a half-open range: 0.8 becomes -0.2, while
    // 0.5 stays and -0.5 is excluded.
    Orbit_Of_Point(p, g, n, orb, nullptr, false, false, true);
    for (const auto& v : orb)
        for (float c : v) EXPECT_TRUE(c > -0.5f && c <= 0.5f);
}

TEST(Orbits, StabilizerListsTheIdentityFirstWithLatticeTranslations) {
    Space_Group_Type g;
    Set_SpaceGroup("P m -3 m", g);
    int order = 0;
    std::vector<int> ptr;
    std::vector<Vec3> tr;
    Site_Stabilizer(Vec3{0.0f, 0.0f, 0.0f}, g, order, ptr, tr);
    EXPECT_EQ(order, 48);
    EXPECT_EQ(ptr[0], 1);
    Site_Stabilizer(Vec3{0.5f, 0.0f, 0.0f}, g, order, ptr, tr);
    // The images of (1/2,0,0) are the three edge midpoints, so 48 / 3 = 16 operators keep the
    // point up to a lattice translation.
    EXPECT_EQ(order, 16);
    bool has_shift = false;
    for (const auto& t : tr)
        if (t[0] == 1.0f) has_shift = true;  // -x maps 1/2 onto -1/2
    EXPECT_TRUE(has_shift);
}

TEST(Orbits, SplitBySubgroup) {
    Space_Group_Type g;
    Set_SpaceGroup("P 2/m", g);  // operators: 1, 2, -1, m
    int n = 0;
    std::vector<Vec3> orb;
    std::vector<int> sub;
    // The subgroup is given by operator numbers from 1, and the 0 adds no operator. Operators 1
    // and 2 link the first two points, -1 and m yield the other two, hence the labels 1, 1, 2, 2.
    Orbit_Split_By_Subgroup(Vec3{0.1f, 0.2f, 0.3f}, g, {1, 2, 0}, false, n, orb, sub);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(sub, (std::vector<int>{1, 1, 2, 2}));
    Set_SpaceGroup("C 2/m", g);
    // With the identity alone as subgroup no two points are linked, so each of the 8, centring
    // images included, forms its own part and the last one is number 8.
    Orbit_Split_By_Subgroup(Vec3{0.1f, 0.2f, 0.3f}, g, {1, 0}, true, n, orb, sub);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(sub[7], 8);
}

TEST(Subgroups, TranslationengleicheSubgroupsAreDistinctAndComplete) {
    Space_Group_Type g;
    Set_SpaceGroup("P m m m", g);
    std::vector<Space_Group_Type> sub;
    int n = 0;
    Subgroups_From_Generators(g, sub, n);
    // The point group mmm has 1 + 7 + 7 + 1 = 16 subgroups, of orders 1, 2, 4 and 8; the expected
    // count leaves one of them out.
    EXPECT_EQ(n, 15);
    for (const auto& s : sub) {
        EXPECT_GT(s.NumSpg, 0);
        // The order of a subgroup divides the order of the group, so a remainder would betray an
        // operator set that is not closed.
        EXPECT_EQ(g.Multip % s.Multip, 0);
    }
    Set_SpaceGroup("F m -3 m", g);
    Subgroups_From_Generators(g, sub, n);
    EXPECT_EQ(n, 97);
    // These subgroups keep all lattice translations, so the four of the F lattice must be present
    // in each result.
    for (const auto& s : sub) EXPECT_EQ(s.NumLat, 4);
}
