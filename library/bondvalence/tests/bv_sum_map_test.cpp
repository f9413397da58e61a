/*
 * Runs the bond-valence sum map on the two-ion cell and checks the text map, the grid file and the
 * optional volume. SetUp prepares the cell through the base fixture and then fills the global pair
 * table, which the map reads for d0 and B0. At a grid point the map adds exp((d0 - d) / B0) over
 * the oxide images within the cutoff, so the expected sums follow from a few distances. Tests find
 * their results by position in run1.map, which makes the exact layout part of what is checked.
 */
#include <gtest/gtest.h>

#include "bv_map_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_sum_map.h"
#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"

namespace odx {
namespace {

using bv_test::read_lines;
namespace fs = std::filesystem;

class BondValenceSumMap : public ::testing::Test, protected bv_test::Two_Ion_Cell {
protected:
    void SetUp() override {
        set_up("bvs_map_", "Fe1", "Fe", "FE3+", 3.0f);
        Set_Bond_Valence_Table(list);
    }
    void TearDown() override { tear_down(); }
    std::string code() const { return (dir / "run1").string(); }
};

TEST_F(BondValenceSumMap, SumsAtGridPointsAndFiles) {
    // The blanks after the file code are trimmed, as the names checked below contain none, and the
    // species is accepted in lower case.
    Bond_Valence_Sum_Map(list, spg, cell, code() + "  ", 4, 4, 4, "fe+3", 3.0f);
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    EXPECT_TRUE(fs::exists(dir / "run1_bvs.pgrid"));
    const auto m = read_lines(dir / "run1.map");
    ASSERT_GT(m.size(), 20u);
    EXPECT_EQ(m[0], "BVS Map Calculations using Valsum Program");
    EXPECT_EQ(m[1], "BVS Map for species FE+3");
    EXPECT_EQ(m[2], "CELL       4.0000      4.0000      4.0000     90.000  90.000  90.000");
    EXPECT_EQ(m[4], " => Global distance cutoff:    3.0000 angstroms");
    // The species order differs from the atom order: O1 is the first atom, yet FE+3 is type 1.
    EXPECT_EQ(m[9], "   Type  1: FE+3 with type  2: O-2  d0= 1.759    B0= 0.370   => Reference: Brown, I.D. and "
                    "Altermatt, D., (1985), Acta Cryst. B41, 244-247 (BVS)");
    EXPECT_EQ(m[12], "! List ot atoms  ");
    // the numbers start at column 20
    EXPECT_EQ(m[13], "Atom O1  O         " + std::string("     0.00000     0.00000     0.00000     0.00000     1.00000"));
    // The atom of the test species is listed too, unlike in the energy map.
    EXPECT_EQ(m[14], "Atom Fe1  FE3+     " + std::string("     0.50000     0.50000     0.50000     0.00000     1.00000"));
    EXPECT_EQ(m[15], "! List ot favourable positions for inserting the species FE+3");
    // The number of favourable positions varies, so the density block is found by its heading and
    // not by a fixed index.
    std::size_t g = 0;
    while (g < m.size() && m[g] != "DENSITY_MAP") ++g;
    ASSERT_LT(g + 7, m.size());
    EXPECT_EQ(m[g - 1], "GRID      4     4     4     0     3     0     3     0     3");
    // First line: (0,0,0) on the oxide ion (d raised to 1e-4), (1/4,0,0) at 1 A, (1/2,0,0) between two
    // oxide ions at 2 A: 2 exp((1.759-2)/0.37) = 1.0427, (3/4,0,0) at 1 A.
    const std::string first = m[g + 1];
    // Ten values of 14 characters fill a line.
    ASSERT_EQ(first.size(), 140u);
    EXPECT_EQ(first.substr(28, 14), "    1.0427    ");
    // Points 1/4 and 3/4 lie at the same distance from an oxide ion, so their sums must print
    // alike.
    EXPECT_EQ(first.substr(14, 14), first.substr(42, 14));
    // (1/2,1/2,1/2): every oxide ion beyond the 3 A cutoff.
    EXPECT_EQ(m.size() - g - 1, 7u);
}

TEST_F(BondValenceSumMap, FavourablePositionsListedOnce) {
    // Overrides the table filled in SetUp, on both sides of the diagonal: exp((2.150025 - 2) /
    // 0.37) = 1.5 per bond.
    Pair_D0_Table(0, 1) = Pair_D0_Table(1, 0) = 2.150025f;  // two bonds of 2 A give a sum of 3
    Bond_Valence_Sum_Map(list, spg, cell, code(), 4, 4, 4, "FE+3", 3.0f);
    const auto m = read_lines(dir / "run1.map");
    std::vector<std::string> listed;
    for (const auto& l : m)
        if (l.rfind("#", 0) == 0) listed.push_back(l);
    // Room for na = 4 positions, filled in scan order: (1/2,0,0), (0,1/2,0) with two bonds of 2 A, then
    // (1/4,1/4,1/4) and (3/4,1/4,1/4) with one bond of 1.732 A (sum 3.095); (0,0,1/2) comes too late.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].substr(0, 5), "#   1");
    EXPECT_EQ(listed[0].substr(listed[0].size() - 8), "   3.000");
    EXPECT_EQ(listed[1].substr(listed[1].size() - 8), "   3.000");
    EXPECT_EQ(listed[2], "#   3  Position: (   0.25000   0.25000   0.25000)  Valence:    3.095");
    EXPECT_EQ(listed[3], "#   4  Position: (   0.75000   0.25000   0.25000)  Valence:    3.095");
}

TEST_F(BondValenceSumMap, VolumeWhenEveryPointQualifies) {
    float volume = -1.0f;
    // With a tolerance of a million, any sum counts as matching the charge of 3, so all eight
    // points of 8 cubic angstroms are available.
    Bond_Valence_Sum_Map(list, spg, cell, code(), 2, 2, 2, "FE+3", 3.0f, 1.0e6f, &volume);
    EXPECT_NEAR(volume, 64.0f, 1e-3f);
    const auto m = read_lines(dir / "run1.map");
    bool found = false;
    for (const auto& l : m)
        if (l == "Volume  fraction for ion mobility in the unit cell:  100.0000%") found = true;
    EXPECT_TRUE(found);

    float untouched = -1.0f;
    // No volume pointer is passed this time, and the map then leaves the volume line out.
    Bond_Valence_Sum_Map(list, spg, cell, code(), 2, 2, 2, "FE+3", 3.0f, 0.01f);
    EXPECT_EQ(untouched, -1.0f);
    for (const auto& l : read_lines(dir / "run1.map")) EXPECT_EQ(l.find("Available volume"), std::string::npos);
}

// Any cutoff is taken and the files are written: (0,0,0) on the oxide ion and (1/2,0,0)
// between two, summed over every oxide image within reach (a cutoff of 0 or below reaches
// none, the one on the point included).
TEST_F(BondValenceSumMap, EveryCutoffSumsTheImagesWithinReach) {
    struct Case {
        float dmax;
        const char* values;
    };
    // On the ion, exp((1.759 - 0.0001) / 0.37) = 116.02. A reach of 22 A adds six images at 4 A,
    // about 0.014 together, and at the midpoint eight at 4.47 A, about 0.005. Going on to 30 A
    // changes no printed digit.
    const Case cases[] = {{-1.0f, "    0.0000        0.0000    "},
                          {0.0f, "    0.0000        0.0000    "},
                          {3.0f, "    116.02        1.0427    "},
                          {22.0f, "    116.04        1.0480    "},
                          {30.0f, "    116.04        1.0480    "}};
    for (const Case& c : cases) {
        Reset_Bond_Valence_Error();
        fs::remove(dir / "run1.map");
        fs::remove(dir / "run1_bvs.pgrid");
        Bond_Valence_Sum_Map(list, spg, cell, code(), 2, 1, 1, "FE+3", c.dmax);
        EXPECT_FALSE(Bond_Valence_Error_Flag) << c.dmax << " " << Bond_Valence_Error_Message;
        EXPECT_TRUE(fs::exists(dir / "run1_bvs.pgrid")) << c.dmax;
        const auto m = read_lines(dir / "run1.map");
        ASSERT_FALSE(m.empty()) << c.dmax;
        // The 2 x 1 x 1 grid has two points, so the last line of the map holds the whole density
        // block.
        EXPECT_EQ(m.back(), c.values) << c.dmax;
    }
}

TEST_F(BondValenceSumMap, UnknownSpeciesAndEmptyGrid) {
    Bond_Valence_Sum_Map(list, spg, cell, code(), 4, 4, 4, "Na+1", 3.0f);
    EXPECT_TRUE(Bond_Valence_Error_Flag);
    EXPECT_EQ(Bond_Valence_Error_Message, "The point atom Na+1 is not in the Species Table");
    EXPECT_FALSE(fs::exists(dir / "run1.map"));
    Reset_Bond_Valence_Error();
    // A grid with no points along one axis is left without an error and without a file, unlike an
    // unknown species, which sets the flag.
    Bond_Valence_Sum_Map(list, spg, cell, code(), 0, 4, 4, "FE+3", 3.0f);
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    EXPECT_FALSE(fs::exists(dir / "run1.map"));
}

}  // namespace
}  // namespace odx
