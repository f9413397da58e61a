// The density-map file read back through the shared record: a map written by the
// built densmap reads to the grid, cell and statistics of its listing and writes
// again byte for byte; a file cut inside any block fails at that block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "densmap/map_file/density_map_file.h"
#include "densmap_support.h"

using namespace densmap_test;
using densmap::Density_Map_Record;
using densmap::Map_Block;
namespace fs = std::filesystem;

namespace {

// The file functions close the channel before they return, so one number serves all the tests.
constexpr int Unit = 61;

// The numbers after each "key =" or "key:" on the first listing line holding key.
float listed(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines) {
        const std::size_t at = line.find(key);
        if (at == std::string::npos) continue;
        // The separator is sought from the key onward and stof stops at the first character
        // outside the number. On "Grid Dimensions:    Nx =   32   Dx =  0.031" the key Nx
        // therefore passes over the earlier colon and gives 32, and Dx gives 0.031.
        const std::size_t p = line.find_first_of("=:", at);
        return std::stof(line.substr(p + 1));
    }
    ADD_FAILURE() << "no listing line with " << key;
    return NAN;
}

// An ASSERT here leaves only this helper, not the calling test; the callers' own assertion on
// reading pm1.bin stops them when the file is missing.
void run_pm1() {
    write_file("pm1.inp", read_file(std::string(TEST_DATA_DIR) + "/pm1.inp"));
    write_file("pm1.fou", read_file(std::string(TEST_DATA_DIR) + "/pm1.fou"));
    ASSERT_EQ(run_densmap({"pm1"}), 0);
    ASSERT_TRUE(fs::exists("pm1.bin"));
}

void cut(const std::string& from, const std::string& to, std::size_t size) {
    write_file(to, read_file(from).substr(0, size));
}

}  // namespace

// Checks the record against an independent witness, the listing of the same run, before writing it
// again. The tolerances are half a unit of the third decimal (0.0005) or of the fourth (5e-5), the
// room needed for rounded printed values.
TEST(DensityMapFile, DensmapMapReadsBackToItsListingAndWritesAgainIdentical) {
    run_pm1();
    Density_Map_Record m;
    ASSERT_EQ(densmap::Read_Density_Map_File("pm1.bin", m, Unit), Map_Block::None);
    const std::vector<std::string> fout = read_lines("pm1.fout");

    EXPECT_EQ(m.Grid[0], static_cast<int>(listed(fout, "Nx")));
    EXPECT_EQ(m.Grid[1], static_cast<int>(listed(fout, "Ny")));
    EXPECT_EQ(m.Grid[2], static_cast<int>(listed(fout, "Nz")));
    EXPECT_EQ(m.Rho.size(), static_cast<std::size_t>(m.Grid[0] * m.Grid[1] * m.Grid[2]));
    EXPECT_NEAR(m.Map_Steps[0], listed(fout, "Dx"), 0.0005);
    EXPECT_NEAR(m.Rho_Max, listed(fout, "Density Max"), 0.0005);
    EXPECT_NEAR(m.Rho_Min, listed(fout, "Density Min"), 0.0005);
    EXPECT_NEAR(m.Rho_Mean, listed(fout, "Average Den"), 0.0005);
    EXPECT_NEAR(m.Rho_Sigma, listed(fout, "Sigma Den"), 0.0005);
    // The leading blank matters: "a =" alone would also be found inside "beta =".
    EXPECT_NEAR(m.Cell.lengths[0], listed(fout, " a ="), 5e-5);
    EXPECT_NEAR(m.Cell.lengths[1], listed(fout, " b ="), 5e-5);
    EXPECT_NEAR(m.Cell.lengths[2], listed(fout, " c ="), 5e-5);
    EXPECT_NEAR(m.Cell.angles[1], listed(fout, " beta ="), 5e-4);
    EXPECT_NEAR(m.Cell.volume, listed(fout, "Direct Cell Volume"), 5e-4);
    // The statistics are those of the stored map.
    double sum = 0.0;
    float lo = m.Rho[0], hi = m.Rho[0];
    for (float v : m.Rho) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The extremes are compared as floats, being values picked from the map, while the mean gets a
    // wider margin because it is the result of a summation.
    EXPECT_FLOAT_EQ(lo, m.Rho_Min);
    EXPECT_FLOAT_EQ(hi, m.Rho_Max);
    EXPECT_NEAR(sum / static_cast<double>(m.Rho.size()), m.Rho_Mean, 1e-3);

    // Only the 17 characters of the text are compared, since the title field is 80 wide.
    EXPECT_EQ(m.Title.substr(0, 17), "two atoms in p -1");
    EXPECT_EQ(m.Version_Tag, "04.06");
    EXPECT_EQ(m.Binary_File, "pm1.bin");
    EXPECT_EQ(m.Reflections_File, "pm1.fou");
    EXPECT_EQ(m.Fourier_Type, 1);
    EXPECT_EQ(m.SpaceGroup.NumSpg, 2);
    EXPECT_EQ(m.Atoms.N_Atoms, 2);
    EXPECT_GT(m.Number_Of_Peaks, 0);
    // The list may hold more entries than the peak count, so equality is not asked.
    EXPECT_GE(m.Peaks.N_Atoms, m.Number_Of_Peaks);

    ASSERT_TRUE(densmap::Write_Density_Map_File("again.bin", m, Unit));
    // Comparing whole files also covers field order and blank padding. The plain == keeps the
    // binary contents out of a failure message.
    EXPECT_TRUE(read_file("again.bin") == read_file("pm1.bin"));
}

TEST(DensityMapFile, AFileCutInsideABlockFailsAtThatBlock) {
    run_pm1();
    Density_Map_Record m;
    ASSERT_EQ(densmap::Read_Density_Map_File("pm1.bin", m, Unit), Map_Block::None);
    // The same map without peaks: its size fixes where the blocks after the atoms begin.
    m.Number_Of_Peaks = 0;
    ASSERT_TRUE(densmap::Write_Density_Map_File("np.bin", m, Unit));
    const std::size_t size = read_file("np.bin").size();
    // Offsets are counted back from the end, which needs no knowledge of the cell, group and atom
    // block lengths. With 512 map values the map takes 2048 bytes and the statistics begin 2056
    // before the end.
    const std::size_t stats = size - 4 * m.Rho.size() - 8;
    const std::size_t grid = stats - 56, vars = grid - 28, files = vars - 652;
    // Each cut falls inside the block it names: 40 is within the 80 bytes of the title, 83 leaves
    // three of the five version bytes, and files - 2 takes the last two bytes of the atom list.
    // The peaks case needs pm1.bin, because np.bin has no such block.
    struct Case {
        const char* from;
        std::size_t keep;
        Map_Block block;
    } cases[] = {
        {"np.bin", 0, Map_Block::Title},         {"np.bin", 40, Map_Block::Title},
        {"np.bin", 83, Map_Block::Version},      {"np.bin", 200, Map_Block::Cell},
        {"np.bin", 400, Map_Block::Symmetry},    {"np.bin", files - 2, Map_Block::Atoms},
        {"np.bin", files + 4, Map_Block::Files}, {"np.bin", vars + 4, Map_Block::Variables},
        {"np.bin", grid + 4, Map_Block::Grid},   {"np.bin", stats + 4, Map_Block::Statistics},
        {"np.bin", size - 2, Map_Block::Density_Map},
        {"pm1.bin", read_file("pm1.bin").size() - 2, Map_Block::Peaks},
    };
    for (const Case& c : cases) {
        cut(c.from, "cut.bin", c.keep);
        // A fresh record for each case keeps values of an earlier file out of the result.
        Density_Map_Record r;
        EXPECT_EQ(densmap::Read_Density_Map_File("cut.bin", r, Unit), c.block) << c.from << " cut at " << c.keep;
    }
    // The whole peakless file ends right after the map.
    Density_Map_Record r;
    EXPECT_EQ(densmap::Read_Density_Map_File("np.bin", r, Unit), Map_Block::None);
    EXPECT_EQ(r.Peaks.N_Atoms, 0);
    EXPECT_EQ(densmap::Read_Density_Map_File("missing.bin", r, Unit), Map_Block::Open);
    EXPECT_EQ(densmap::Map_Block_Message(Map_Block::Statistics), "");
    EXPECT_EQ(densmap::Map_Block_Message(Map_Block::Version), "Version of densmap-gdensmap NOT FOUND in the binary file");
}

TEST(DensityMapFile, AnyVersionTextIsKeptAndAHugeGridIsRefusedWithoutClaimingIt) {
    Density_Map_Record m;
    m.Title = "test";
    m.Version_Tag = "xy9.Z";
    m.Grid = {2, 1, 1};
    m.Rho = {1.5f, -2.0f};
    ASSERT_TRUE(densmap::Write_Density_Map_File("v.bin", m, Unit));
    Density_Map_Record r;
    ASSERT_EQ(densmap::Read_Density_Map_File("v.bin", r, Unit), Map_Block::None);
    EXPECT_EQ(r.Version_Tag, "xy9.Z");
    EXPECT_EQ(r.Rho, m.Rho);

    // The header now announces 10^15 points while Rho still holds two, so the file has 8 bytes of
    // map. The first piece of 2^20 values already fails to read, before room for more is
    // requested.
    m.Grid = {100000, 100000, 100000};
    ASSERT_TRUE(densmap::Write_Density_Map_File("huge.bin", m, Unit));
    EXPECT_EQ(densmap::Read_Density_Map_File("huge.bin", r, Unit), Map_Block::Density_Map);
    // r held the two values of v.bin until this read, so an empty Rho shows that neither old nor
    // partial values survive a failure.
    EXPECT_TRUE(r.Rho.empty());
    // The extent -3 counts as 0, so no values are expected; Rho is cleared to match, and the read
    // succeeds with an empty map.
    m.Grid = {-3, 4, 4};
    m.Rho.clear();
    ASSERT_TRUE(densmap::Write_Density_Map_File("neg.bin", m, Unit));
    EXPECT_EQ(densmap::Read_Density_Map_File("neg.bin", r, Unit), Map_Block::None);
    EXPECT_TRUE(r.Rho.empty());
}
