// Change of setting of a structure and orbit numbering of point lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "geometry/geometry_state.h"
#include "geometry/structure_setting_change.h"
#include "spacegroups/set_spacegroup.h"

namespace odx {
namespace {

// Mult is taken from the number of positions and the labels count from 1, so two points under "O1"
// give Mult 2 with labels O1_1 and O1_2. Chem_Symbol is "O" for each orbit, even the one labelled
// Cu.
Atom_Orbit orbit_of(const std::string& label, const std::vector<Vec3>& xs) {
    Atom_Orbit o;
    o.Mult = static_cast<int>(xs.size());
    o.Chem_Symbol = "O";
    for (std::size_t i = 0; i < xs.size(); ++i) o.Labels.push_back(label + "_" + std::to_string(i + 1));
    o.Positions = xs;
    return o;
}

Atom_Orbit_List list_of(std::vector<Atom_Orbit> orbits) {
    Atom_Orbit_List l;
    l.N_Atoms = static_cast<int>(orbits.size());
    l.Orbits = std::move(orbits);
    return l;
}

const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The comparison is plain, not modulo the cell: 0.0 against 1.0 fails, so expected coordinates
// have to be written already reduced. The streamed index tells which axis was off.
void expect_near(const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
}

// The geometry error flag and message are shared between calls, so they are cleared before each
// test; otherwise a failure provoked in one test could be seen by the next.
class SettingChange : public ::testing::Test {
protected:
    void SetUp() override { Reset_Geometry_Error(); }
};

TEST_F(SettingChange, IdentityKeepsOneAtomPerOrbit) {
    Space_Group_Type spg;
    Set_SpaceGroup("P -1", spg);
    // Under P -1 the second O1 position is the inverse of the first, since 1 - 0.1 = 0.9 and so
    // on, so the pair folds into one atom. Cu at x = 1.5 is an inversion centre outside the cell
    // and must come back as 0.5.
    const auto in = list_of({orbit_of("O1", {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}}),
                             orbit_of("Cu", {{1.5f, 0.5f, 0.5f}})});
    Atom_List_Type out;
    Change_Setting_SG(spg, in, identity, {0, 0, 0}, out);
    EXPECT_FALSE(Geometry_Error_Flag);
    ASSERT_EQ(out.N_Atoms, 2);
    EXPECT_EQ(out.Atoms[0].Label, "O1");
    expect_near(out.Atoms[0].Coords, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(out.Atoms[0].Mult, 2);
    EXPECT_FLOAT_EQ(out.Atoms[0].Occ, 1.0f);
    EXPECT_EQ(out.Atoms[1].Label, "Cu");
    expect_near(out.Atoms[1].Coords, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(out.Atoms[1].Mult, 1);
    // Occ is expected as the site multiplicity over the general one: P -1 has two operations, so
    // Cu with Mult 1 gets 1/2 and O1 with Mult 2 gets 1.
    EXPECT_FLOAT_EQ(out.Atoms[1].Occ, 0.5f);
    EXPECT_TRUE(out.Atoms[0].Chem_Symbol.empty());
}

TEST_F(SettingChange, SubgroupSplitsOrbitsWithLetters) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    // P 1 relates none of the three positions, so each becomes an atom of its own. The first keeps
    // the bare label and the later ones add a, b in order of position.
    const auto in = list_of({orbit_of("O1", {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}, {0.4f, 0.4f, 0.4f}})});
    Atom_List_Type out;
    Change_Setting_SG(spg, in, identity, {0, 0, 0}, out);
    ASSERT_EQ(out.N_Atoms, 3);
    EXPECT_EQ(out.Atoms[0].Label, "O1");
    EXPECT_EQ(out.Atoms[1].Label, "O1a");
    EXPECT_EQ(out.Atoms[2].Label, "O1b");
    expect_near(out.Atoms[2].Coords, {0.4f, 0.4f, 0.4f});
}

TEST_F(SettingChange, DoubledCellAddsHalfCellCopies) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Mat3 m{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // With a doubled a axis, x = 0.1 becomes 0.1 / 2 = 0.05, and the neighbouring old cell
    // supplies 1.1 / 2 = 0.55. The copy is labelled like a split orbit.
    const auto in = list_of({orbit_of("Na1", {{0.1f, 0.2f, 0.3f}})});
    Atom_List_Type out;
    Change_Setting_SG(spg, in, m, {0, 0, 0}, out, "IT");
    ASSERT_EQ(out.N_Atoms, 2);
    expect_near(out.Atoms[0].Coords, {0.05f, 0.2f, 0.3f});
    expect_near(out.Atoms[1].Coords, {0.55f, 0.2f, 0.3f});
    EXPECT_EQ(out.Atoms[1].Label, "Na1a");
}

TEST_F(SettingChange, MatrixKindSelectsTransposeUnlessItInOneCase) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Mat3 m{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};  // determinant 1: no translations
    const auto in = list_of({orbit_of("A", {{0.3f, 0.6f, 0.0f}})});
    // The kinds cover both uniform spellings, both mixed ones and no value at all. The shear
    // matrix is not symmetric, so using it directly or transposed gives different coordinates.
    struct Case { std::optional<std::string_view> kind; Vec3 expected; };
    // M as given: x' = M^-1 x, M^-1 = [[1,-1,0],[0,1,0],[0,0,1]] -> (0.7, 0.6, 0)
    // transposed:   M^-1 = [[1,0,0],[-1,1,0],[0,0,1]] -> (0.3, 0.3, 0)
    const Case cases[] = {{"it", {0.7f, 0.6f, 0.0f}}, {"IT", {0.7f, 0.6f, 0.0f}}, {"It", {0.3f, 0.3f, 0.0f}},
                          {"iT", {0.3f, 0.3f, 0.0f}}, {std::nullopt, {0.3f, 0.3f, 0.0f}}};
    for (const Case& c : cases) {
        Atom_List_Type out;
        Change_Setting_SG(spg, in, m, {0, 0, 0}, out, c.kind);
        ASSERT_EQ(out.N_Atoms, 1);
        expect_near(out.Atoms[0].Coords, c.expected);
    }
}

TEST_F(SettingChange, FailuresLeaveOutputEmpty) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    Atom_List_Type out;
    // The list starts with three atoms, so N_Atoms == 0 afterwards shows that the failing call
    // emptied it.
    Allocate_Atom_List(3, out);
    // The first two rows are equal, which makes the determinant zero.
    const Mat3 singular{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
    Change_Setting_SG(spg, list_of({orbit_of("A", {{0.1f, 0.1f, 0.1f}})}), singular, {0, 0, 0}, out);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, "Inversion Matrix Failed on: Change_Setting_SG");
    EXPECT_EQ(out.N_Atoms, 0);

    // Without this reset the flag left by the singular matrix would satisfy the next check even if
    // the empty list raised no error.
    Reset_Geometry_Error();
    Change_Setting_SG(spg, list_of({}), identity, {0, 0, 0}, out);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, " Error allocating PL for        0 values");
    EXPECT_EQ(out.N_Atoms, 0);
}

TEST_F(SettingChange, DebugListingRecordsEveryPosition) {
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Mat3 m{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Atom_List_Type out;
    Change_Setting_SG(spg, list_of({orbit_of("Na1", {{0.1f, 0.2f, 0.3f}})}), m, {0, 0, 0}, out, "IT", false);
    // The listing is read back from the working directory. Five lines are expected: three of
    // heading and one for each of the two images in the doubled cell.
    std::ifstream in("similar_debug.lis");
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "  Debugging SIMILAR calculations  ");
    EXPECT_EQ(l[1], "  ============================== ");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(l[3], "   1  Atom: Na1          at (  0.1000  0.2000  0.3000) trasform to (  0.0500  0.2000  0.3000)");
    EXPECT_EQ(l[4], "   2  Atom: Na1          at (  0.1000  0.2000  0.3000) trasform to (  0.5500  0.2000  0.3000)");
}

TEST(PointListOrbits, ClassesInOrderOfFirstPoint) {
    Space_Group_Type spg;
    Set_SpaceGroup("P -1", spg);
    Point_List_Type p;
    int status = 0;
    Allocate_Point_List(5, p, status);
    p.Num_Points = 4;
    // Point 3 is the inverse of point 1, and point 4 differs from point 2 by whole cells, hence
    // classes 1, 2, 1, 2. The fifth entry lies beyond Num_Points = 4, and its preset 9 must turn
    // into 0.
    p.Point_Coords = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.8f, 0.7f}, {1.5f, 0.5f, -0.5f}, {0, 0, 0}};
    p.Point_Class = {9, 9, 9, 9, 9};
    Set_Point_List_Orbits(spg, p);
    EXPECT_EQ(p.Point_Class, (std::vector<int>{1, 2, 1, 2, 0}));
}

}  // namespace
}  // namespace odx
