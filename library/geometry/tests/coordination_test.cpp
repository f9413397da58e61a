// Coordination table filled from distances alone.
#include <gtest/gtest.h>

#include "cell/cell_type.h"
#include "geometry/coordination_by_distance.h"
#include "geometry/geometry_state.h"
#include "spacegroups/set_spacegroup.h"
#include "test_support/cells_and_groups.h"

namespace odx {
namespace {

// Only the coordinates are filled in. Every other atom field stays as Allocate_Atom_List leaves
// it, which is enough because these tests look at positions alone.
Atom_List_Type atoms_at(const std::vector<Vec3>& xs) {
    Atom_List_Type a;
    Allocate_Atom_List(static_cast<int>(xs.size()), a);
    for (std::size_t i = 0; i < xs.size(); ++i) a.Atoms[i].Coords = xs[i];
    return a;
}

// Sizes the shared Coordination_Table for one search. Call it again whenever dmax changes, with
// the same dmax that the search will use, because the row length depends on it. The resulting
// length in maxn is not needed here.
void allocate_for(const Atom_List_Type& a, const Space_Group_Type& spg, float dmax) {
    int maxn = 0;
    Allocate_Coordination_Table(a, spg.Multip, dmax, maxn);
}

TEST(DistanceCoordination, SixFaceNeighboursInOrderOfTranslation) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Atom_List_Type a = atoms_at({{0, 0, 0}});
    allocate_for(a, spg, 4.1f);
    Set_Distance_Coordination(50, 4.1f, cell, spg, a);
    const auto& t = Coordination_Table;
    ASSERT_EQ(t.Neighbour_Count[0], 6);
    // All six neighbours lie at 4.0, so distance cannot decide their order. They follow the
    // translations, with the first component varying slowest.
    const Vec3 expected[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (int n = 0; n < 6; ++n) {
        EXPECT_FLOAT_EQ(t.Neighbour_Distance(n, 0), 4.0f);
        EXPECT_EQ(t.Neighbour_Atom(n, 0), 0);
        // Atoms are counted from 0 but operators from 1, so 1 is the identity.
        EXPECT_EQ(t.Neighbour_Operator(n, 0), 1);
        EXPECT_EQ(t.Neighbour_Translation(n, 0), expected[n]) << n;
    }
    // The nearest image is one cell edge away, at 4.0, so a limit of 3.9 leaves the row empty.
    allocate_for(a, spg, 3.9f);
    Set_Distance_Coordination(50, 3.9f, cell, spg, a);
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 0);
}

TEST(DistanceCoordination, DistanceEqualToLimitKeptAndNearCoincidenceDropped) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    // partner at exactly 2.0 A, another at 0.0005 A from atom 1
    const Atom_List_Type a = atoms_at({{0, 0, 0}, {0.5f, 0, 0}, {0.000125f, 0, 0}});
    allocate_for(a, spg, 2.0f);
    Set_Distance_Coordination(50, 2.0f, cell, spg, a);
    const auto& t = Coordination_Table;
    ASSERT_EQ(t.Neighbour_Count[0], 2);  // (0.5,0,0) and (-0.5,0,0)
    EXPECT_EQ(t.Neighbour_Atom(0, 0), 1);
    EXPECT_EQ(t.Neighbour_Atom(1, 0), 1);
    EXPECT_FLOAT_EQ(t.Neighbour_Distance(0, 0), 2.0f);
    // 0.5 - 1 = -0.5 puts the partner on the other side of atom 1, also at 2.0 A. Translation -1
    // comes before 0, so this image is listed first.
    EXPECT_EQ(t.Neighbour_Translation(0, 0), (Vec3{-1, 0, 0}));
    EXPECT_EQ(t.Neighbour_Translation(1, 0), (Vec3{0, 0, 0}));
}

TEST(DistanceCoordination, SpecialPositionImagesCountOnce) {
    const Cell_Type cell = odx_test::cubic_cell(4.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P -1", spg);
    // atom on the inversion centre: both operators give the same images
    const Atom_List_Type a = atoms_at({{0, 0, 0}, {0.5f, 0.5f, 0.5f}});
    // The limit equals the cell edge, so atom 1 sees its own six translated images. If the repeats
    // through operator 2 were kept, the count would be 28 instead of 14.
    allocate_for(a, spg, 4.0f);
    Set_Distance_Coordination(50, 4.0f, cell, spg, a);
    const auto& t = Coordination_Table;
    // 6 images of atom 1 and 8 body-centre images of atom 2 (3.464 A)
    EXPECT_EQ(t.Neighbour_Count[0], 14);
    // Operator 2 maps the atom at the origin onto itself, so its images repeat those already found
    // and the entry keeps operator 1.
    for (int n = 0; n < 6; ++n) EXPECT_EQ(t.Neighbour_Operator(n, 0), 1);
}

TEST(DistanceCoordination, RowStopsAtTableCapacity) {
    const Cell_Type cubic_cell = odx_test::cubic_cell(2.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    const Atom_List_Type a = atoms_at({{0, 0, 0}});
    int maxn = 0;
    // With dmax 0 the row length is atoms times multiplicity, here 1 * 1 = 1.
    Allocate_Coordination_Table(a, 1, 0.0f, maxn);  // one slot per atom
    ASSERT_EQ(maxn, 1);
    Set_Distance_Coordination(2, 2.0f, cubic_cell, spg, a);
    // Six images lie at exactly 2.0, but the count stops at the single available slot.
    EXPECT_EQ(Coordination_Table.Neighbour_Count[0], 1);
}

TEST(DistanceCoordination, PartialUpdateTouchesOnlyOldAndNewNeighbours) {
    const Cell_Type cell = odx_test::cubic_cell(10.0f);
    Space_Group_Type spg;
    Set_SpaceGroup("P 1", spg);
    Atom_List_Type a = atoms_at({{0.1f, 0.1f, 0.1f}, {0.25f, 0.1f, 0.1f}, {0.6f, 0.6f, 0.6f}, {0.8f, 0.6f, 0.6f}});
    // Two separate pairs fall within 2.1: atoms 1 and 2 at 0.15 * 10 = 1.5, atoms 3 and 4 at 0.2 *
    // 10 = 2.0.
    allocate_for(a, spg, 2.1f);
    Set_Distance_Coordination(50, 2.1f, cell, spg, a);
    auto& t = Coordination_Table;
    ASSERT_EQ(t.Neighbour_Count[0], 1);
    ASSERT_EQ(t.Neighbour_Count[2], 1);
    ASSERT_EQ(t.Neighbour_Count[3], 1);
    // poison the translation of atom 3's row and the row of atom 4, then move atom 1 next to atom 3
    t.Neighbour_Translation(0, 2) = {7, 7, 7};
    t.Neighbour_Distance(0, 3) = 99.0f;
    // Atom 1 is now 1.5 from atom 3 but 2.5 from atom 4, so only the row of atom 3 gains a
    // neighbour.
    a.Atoms[0].Coords = {0.6f, 0.45f, 0.6f};
    // The call receives only the new position, so the previous neighbours must come from the table
    // filled above.
    Update_Partial_Coordination(0, 50, 2.1f, cell, spg, a);
    EXPECT_EQ(t.Neighbour_Count[0], 1);
    EXPECT_EQ(t.Neighbour_Atom(0, 0), 2);
    EXPECT_EQ(t.Neighbour_Count[1], 0);  // old neighbour recomputed
    ASSERT_EQ(t.Neighbour_Count[2], 2);  // new neighbour recomputed
    EXPECT_EQ(t.Neighbour_Atom(0, 2), 0);
    EXPECT_EQ(t.Neighbour_Atom(1, 2), 3);
    EXPECT_EQ(t.Neighbour_Translation(0, 2), (Vec3{7, 7, 7}));  // translations are not rewritten
    EXPECT_FLOAT_EQ(t.Neighbour_Distance(0, 3), 99.0f);      // untouched row
}

}  // namespace
}  // namespace odx
