/*
 * Runs the Morse energy map on the two-ion cell and checks the statistics it returns, the text map
 * and the grid file. The base fixture supplies the cell, the atom list and a scratch folder; SetUp
 * then fills the global energy tables, which must exist before a map is computed. The test species
 * is moved over the grid while the oxide ion at the origin and its lattice images supply the
 * energy. Expected values therefore follow from distances in a 4 A cubic lattice.
 */
#include <gtest/gtest.h>

#include "bv_map_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_energy_map.h"
#include "bondvalence/bv_energy_table.h"
#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"

namespace odx {
namespace {

using bv_test::read_lines;
namespace fs = std::filesystem;

class BondValenceEnergyMap : public ::testing::Test, protected bv_test::Two_Ion_Cell {
protected:
    void SetUp() override {
        set_up("bvel_map_", "Li1", "Li", "LI", 1.0f);
        Set_Bond_Valence_Energy_Table(list);
    }
    void TearDown() override { tear_down(); }
    std::string code() const { return (dir / "run2").string(); }
};

TEST_F(BondValenceEnergyMap, MorseWellsAndStatistics) {
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    float volume = 0.0f, emin = 0.0f;
    int npix = -1;
    // The species name is matched without regard to case. Of the eight grid points, one lies on
    // the oxide ion, three are edge centres 2 A from two ions, and the other four are at least
    // 2.83 A away, beyond the 2.5 A cutoff.
    Bond_Valence_Energy_Map(list, spg, cell, code(), 2, 2, 2, "li+1", 2.5f, 0.1f, &volume, &emin, &npix, false);
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    // (1/2,0,0): two oxide ions at 2 A, 2 x D0 [(exp(alpha (Rmin - 2)) - 1)^2 - 1]
    EXPECT_NEAR(emin, -1.95251f, 2e-5f);
    // The three edge centres share the minimum, and each point stands for 64 / 8 = 8 cubic
    // angstroms, which gives the volume of 24.
    EXPECT_EQ(npix, 3);
    EXPECT_NEAR(volume, 24.0f, 1e-4f);
    EXPECT_TRUE(fs::exists(dir / "run2_bvel.pgrid"));
    const auto m = read_lines(dir / "run2.map");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[1], "BVEL Map for species LI+1");
    EXPECT_EQ(m[9], "    D0  =  0.98816       Rmin =  1.94001  Alpha =  1.93798");
    EXPECT_EQ(m[10], "  Av. Coord.=  5.02100    R0  =  1.17096   R-cutoff =  5.50000   => Reference: Adams, S., (2001), "
                    "Acta Cryst. B57, 278-287 (SoftBVS)");
    EXPECT_EQ(m[13], "   Principal Quantum Number (test ion):   1 for species: li+1");
    bool li_listed = false;
    for (const auto& l : m)
        if (l.find("Li1") != std::string::npos) li_listed = true;
    EXPECT_FALSE(li_listed);  // the test ion is not part of the framework
    ASSERT_GE(m.size(), 8u);
    // The map ends with one line per grid point, x running fastest, so the eight points are
    // addressed from the end, whatever the length of the header.
    const std::size_t last = m.size();
    EXPECT_EQ(m[last - 9], "    X         Y         Z        Energy(eV)   #Contr.Terms");
    // On the oxide ion: d raised to 1e-4, D0 [(exp(alpha Rmin) - 1)^2 - 1] = 1736.0925 (single precision)
    EXPECT_EQ(m[last - 8].substr(0, 30), "   0.00000   0.00000   0.00000");
    EXPECT_NEAR(std::stof(m[last - 8].substr(30, 14)), 1736.0925f, 0.01f);
    EXPECT_EQ(m[last - 8].substr(44), "           1");
    EXPECT_EQ(m[last - 7], "   0.50000   0.00000   0.00000     -1.952513           2");
    EXPECT_EQ(m[last - 1], "   0.50000   0.50000   0.50000      0.000000           0");
    bool stats = false;
    for (const auto& l : m)
        if (l == "Minum Energy (in eV):   -1.9525  Number of pixels with Emin < Energy < Emin+Delta:        3")
            stats = true;
    EXPECT_TRUE(stats);
}

TEST_F(BondValenceEnergyMap, DensityBlockAndNoStatisticsWithoutAllResults) {
    float volume = -1.0f;
    // Only the volume is asked for; with the other two result pointers null, the statistics are
    // neither returned nor written, and volume keeps its sentinel. The final true selects the
    // density block in place of the point list.
    Bond_Valence_Energy_Map(list, spg, cell, code(), 2, 2, 2, "LI+1", 2.5f, 0.1f, &volume, nullptr, nullptr, true);
    EXPECT_EQ(volume, -1.0f);
    const auto m = read_lines(dir / "run2.map");
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2], "DENSITY_MAP");
    // Eight values of 14 characters each fit on one line.
    EXPECT_EQ(m.back().size(), 8u * 14u);
    for (const auto& l : m) EXPECT_EQ(l.find("Minum Energy"), std::string::npos);
}

TEST_F(BondValenceEnergyMap, OnlyTheGridWithoutMapSwitchAndSmallCutoff) {
    float volume = 0.0f, emin = 1.0f;
    int npix = 0;
    Bond_Valence_Energy_Map(list, spg, cell, code(), 1, 2, 1, "LI+1", 1.0e-5f, 0.1f, &volume, &emin, &npix);
    EXPECT_FALSE(fs::exists(dir / "run2.map"));
    EXPECT_TRUE(fs::exists(dir / "run2_bvel.pgrid"));
    // (0,0,0) sits on the oxide ion: d is raised to 1e-4, above the cutoff, so nothing counts.
    EXPECT_EQ(emin, 0.0f);
    EXPECT_EQ(npix, 2);
    EXPECT_NEAR(volume, 64.0f, 1e-3f);
}

// Any cutoff is taken: every oxide image within it is counted at the origin, the grid
// is written and nothing is refused.
TEST_F(BondValenceEnergyMap, EveryCutoffCountsTheImagesWithinReachAndWritesTheGrid) {
    struct Case {
        float dmax;
        const char* count;  // images n of the 4 A lattice with 4 |n| <= dmax
    };
    // For 22 A the reach is 5.5 lattice steps, and 739 integer triples have a squared length of at
    // most 30.25. With a cutoff of 0 even the ion on the point is missed, since its distance is
    // raised to 1e-4.
    const Case cases[] = {{0.0f, "           0"}, {1.0e-5f, "           0"}, {22.0f, "         739"},
                          {30.0f, "        1791"}};
    for (const Case& c : cases) {
        Reset_Bond_Valence_Error();
        // Removed in each round, so that finding the file later proves this call wrote it.
        fs::remove(dir / "run2_bvel.pgrid");
        Bond_Valence_Energy_Map(list, spg, cell, code(), 1, 1, 1, "LI+1", c.dmax, std::nullopt, nullptr, nullptr,
                                nullptr, false);
        EXPECT_FALSE(Bond_Valence_Error_Flag) << c.dmax << " " << Bond_Valence_Error_Message;
        EXPECT_TRUE(fs::exists(dir / "run2_bvel.pgrid")) << c.dmax;
        const auto m = read_lines(dir / "run2.map");
        ASSERT_FALSE(m.empty()) << c.dmax;
        EXPECT_EQ(m.back().substr(0, 30), "   0.00000   0.00000   0.00000") << c.dmax;
        EXPECT_EQ(m.back().substr(44), c.count) << c.dmax;
    }
}

TEST_F(BondValenceEnergyMap, UnknownTestSpecies) {
    Bond_Valence_Energy_Map(list, spg, cell, code(), 2, 2, 2, "Na+1", 2.5f);
    // The message repeats the name as the caller spelled it, and the call stops before the grid
    // file is created.
    EXPECT_EQ(Bond_Valence_Error_Message, "The point atom Na+1 is not in the Species Table");
    EXPECT_FALSE(fs::exists(dir / "run2_bvel.pgrid"));
}

}  // namespace
}  // namespace odx
