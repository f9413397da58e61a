// The map as gdensmap reads it: densmap's map in the three steps, the displayed map
// over the whole cell and over shifted limits against an independent periodic
// trilinear interpolation, and the failures of a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "gdensmap/gdensmap_input.h"
#include "gdensmap/gdensmap_map.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"

using namespace gdensmap;

namespace {

// Binary, because the map file is cut below at exact byte positions and two converted files are
// compared byte for byte.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// Leaves pm1.bin in the working directory. The input and its reflections are copied there first,
// since densmap is given the bare name "pm1" and finds its files from that. A failed run leaves
// only this helper, not the test that called it.
void run_pm1() {
    const std::string data = std::string(TEST_DATA_DIR) + "/../../../densmap/tests/data/";
    write_file("pm1.inp", read_file(data + "pm1.inp"));
    write_file("pm1.fou", read_file(data + "pm1.fou"));
    ASSERT_EQ(rt::run_program({DENSMAP_PATH, "pm1"}), 0);
}

// Periodic trilinear interpolation of a grid at fractional (x, y, z).
float trilinear(const densmap::Density_Map_Record& m, double x, double y, double z) {
    const int n[3] = {m.Grid[0], m.Grid[1], m.Grid[2]};
    const double u[3] = {x, y, z};
    int lo[3], hi[3];
    double t[3];
    for (int a = 0; a < 3; ++a) {
        // Subtracting the floor brings a point into the cell from either side: z = -0.2 becomes
        // 0.8, which on 4 intervals is 3.2, between nodes 3 and 0.
        const double g = (u[a] - std::floor(u[a])) * n[a];
        // A product that falls short of a node by less than 1e-9 counts as the node itself, so
        // rounding does not pick the interval below.
        const double f = std::floor(g + 1e-9);
        // After that push the difference can be slightly negative, and a weight must not be.
        t[a] = std::max(0.0, g - f);
        // The floor can reach n when the point rounds up to the far edge; the remainder turns it
        // into node 0.
        lo[a] = static_cast<int>(f) % n[a];
        // The neighbour of the last node is the first one, since the stored grid has no closing
        // plane.
        hi[a] = (lo[a] + 1) % n[a];
    }
    // The stored map has n points along an axis, not n+1, with x running fastest. Values are
    // widened to double, so the reference adds little rounding of its own.
    auto r = [&](int i, int j, int k) { return static_cast<double>(m.Rho[static_cast<std::size_t>(i + n[0] * (j + n[1] * k))]); };
    double v = 0.0;
    // The bits of c choose the corner: 1 for the upper x, 2 for y, 4 for z. For c = 5 the corner
    // is upper in x and z and lower in y, with weight t[0] * (1 - t[1]) * t[2]. The eight weights
    // add up to 1.
    for (int c = 0; c < 8; ++c) {
        const int i = (c & 1) ? hi[0] : lo[0], j = (c & 2) ? hi[1] : lo[1], k = (c & 4) ? hi[2] : lo[2];
        v += ((c & 1) ? t[0] : 1 - t[0]) * ((c & 2) ? t[1] : 1 - t[1]) * ((c & 4) ? t[2] : 1 - t[2]) * r(i, j, k);
    }
    return static_cast<float>(v);
}

}  // namespace

TEST(GdensmapMap, DensmapMapReadsIntoTheRecordAndTheJob) {
    run_pm1();
    // The module only sets these flags, so a test that checks them has to lower them itself.
    Oblique_View = {};
    // An empty job, so that what is found in it afterwards was put there by the read.
    Input_Data = Input_Data_Type{};
    Read_Map_File("pm1.bin");
    ASSERT_FALSE(Error_Flag);
    const densmap::Density_Map_Record& m = Density_Map;
    const int nx = m.Grid[0], ny = m.Grid[1], nz = m.Grid[2];
    // The displayed map repeats the first plane at the far end of each axis, hence one point more
    // than the grid in each direction.
    ASSERT_EQ(Rho_Ext.size(), static_cast<std::size_t>((nx + 1) * (ny + 1) * (nz + 1)));
    // The whole cell: the stored map closed periodically, its extremes those of Rho.
    for (int k : {0, nz}) {
        // A sample is enough: both ends of each axis, where the closing happens, and a point
        // inside for x and y.
        for (int j : {0, 5, ny}) {
            for (int i : {0, 3, nx}) {
                // The remainder leads the closing points back to the stored ones, i = nx to 0. The
                // values must be exactly equal, because a point on a node needs no interpolation.
                EXPECT_EQ(Rho_Ext[static_cast<std::size_t>(i + (nx + 1) * (j + (ny + 1) * k))],
                          m.Rho[static_cast<std::size_t>(i % nx + nx * (j % ny + ny * (k % nz)))]);
            }
        }
    }
    EXPECT_EQ(m.Rho_Max, *std::max_element(m.Rho.begin(), m.Rho.end()));
    EXPECT_EQ(m.Rho_Min, *std::min_element(m.Rho.begin(), m.Rho.end()));
    // beta is 100 degrees: only the third flag.
    EXPECT_EQ(Oblique_View, (std::array<bool, 3>{false, false, true}));
    // The job takes the run parameters; its atoms are the peaks.
    EXPECT_EQ(Input_Data.Grid, m.Grid);
    EXPECT_EQ(Input_Data.Reflections_File, "pm1.fou");
    EXPECT_EQ(Input_Data.Title, m.Title);
    // Without peaks the file's atoms would stay in the job, and the two checks below would show
    // nothing.
    ASSERT_GT(m.Number_Of_Peaks, 0);
    EXPECT_EQ(Input_Data.Atoms.N_Atoms, m.Peaks.N_Atoms);
    // The peaks take the place of the atoms in the record too, not just in the job.
    EXPECT_EQ(m.Atoms.N_Atoms, m.Peaks.N_Atoms);
}

TEST(GdensmapMap, ShiftedLimitsInterpolateTheMapPeriodically) {
    // A reference to the module's map: Build_Extended_Map takes no arguments and works on this
    // record.
    densmap::Density_Map_Record& m = Density_Map;
    m = densmap::Density_Map_Record{};
    // gamma is the third angle of the cell but the first of the flags, so 120 degrees here must
    // raise the first flag alone.
    m.Cell.angles = {90.0f, 90.0f, 120.0f};
    // Three different extents, so that an exchange of axes cannot pass unnoticed.
    m.Grid = {8, 5, 4};
    // The fixed seed gives the same sequence of random numbers on each run, so a failure can be
    // repeated.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-3.0f, 9.0f);
    m.Rho.resize(8 * 5 * 4);
    for (float& v : m.Rho) v = dist(gen);
    // The limits are the lower and upper bound of x, y and z in turn. The steps are the width over
    // the grid's extent, as 0.8 / 8 for x from 0.1 to 0.9, so the number of points does not depend
    // on the limits.
    struct Case {
        std::array<float, 6> limits;
        std::array<float, 3> steps;
    } cases[] = {
        {{-0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f}, {1.0f / 8, 1.0f / 5, 1.0f / 4}},      // shifted by half a cell
        {{0.1f, 0.9f, 0.3f, 1.3f, -0.2f, 0.6f}, {0.8f / 8, 1.0f / 5, 0.8f / 4}},       // off the nodes
        {{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f}, {1.0f / 8, 1.0f / 5, 0.5f / 4}},        // x and y reach 1
        {{0.25f, 1.25f, 0.0f, 1.0f, 0.0f, 1.0f}, {1.0f / 8, 1.0f / 5, 1.0f / 4}},
    };
    Oblique_View = {};
    for (const Case& c : cases) {
        m.Map_Limits = c.limits;
        m.Map_Steps = c.steps;
        Build_Extended_Map();
        ASSERT_EQ(Rho_Ext.size(), 9u * 6u * 5u);
        // Start values far outside the random range of -3 to 9, so that the first point replaces
        // both.
        float lo = 1e30f, hi = -1e30f;
        for (int k = 0; k < 5; ++k) {
            for (int j = 0; j < 6; ++j) {
                for (int i = 0; i < 9; ++i) {
                    const float want = trilinear(m, c.limits[0] + i * c.steps[0], c.limits[2] + j * c.steps[1],
                                                 c.limits[4] + k * c.steps[2]);
                    const float got = Rho_Ext[static_cast<std::size_t>(i + 9 * (j + 6 * k))];
                    // The tolerance leaves room for positions computed in single precision. The
                    // values differ by up to 12 between neighbours, so a wrong node would usually
                    // show far above it.
                    EXPECT_NEAR(got, want, 2e-3) << "limits " << c.limits[0] << " point " << i << " " << j << " " << k;
                    lo = std::min(lo, got);
                    hi = std::max(hi, got);
                }
            }
        }
        // The record's extremes are replaced by those of the displayed points, so over shifted
        // limits they need not be those of the stored map. They are picked from these very values
        // and must match exactly.
        EXPECT_EQ(m.Rho_Min, lo);
        EXPECT_EQ(m.Rho_Max, hi);
    }
    EXPECT_EQ(Oblique_View, (std::array<bool, 3>{true, false, false}));

    // No map: empty, extremes at the largest reals.
    m.Grid = {0, 5, 4};
    // The values are still in the record; a single extent of 0 is enough to count as no map.
    Build_Extended_Map();
    EXPECT_TRUE(Rho_Ext.empty());
    // Minimum above maximum: the start values of the search remain when there is no point to
    // compare.
    EXPECT_EQ(m.Rho_Min, 3.4028235e38f);
    EXPECT_EQ(m.Rho_Max, -3.4028235e38f);
}

TEST(GdensmapMap, DamagedFilesSetTheFlag) {
    run_pm1();
    const std::string whole = read_file("pm1.bin");
    // keep is the number of bytes left of a good file; the message tells which block the reader
    // was in when the data ran out. Nothing at all fails on the title, and two missing bytes at
    // the end fail on the peaks.
    struct Case {
        std::size_t keep;
        const char* message;
    } cases[] = {{0, "Error reading the binary file...(Title)"},
                 {83, "Version of densmap-gdensmap NOT FOUND in the binary file"},
                 {300, "Error reading the binary file...(Cell...)"},
                 {whole.size() - 2, "Error reading the binary file...( Peaks data...)"}};
    for (const Case& c : cases) {
        write_file("cut.bin", whole.substr(0, c.keep));
        Read_Map_File("cut.bin");
        EXPECT_TRUE(Error_Flag) << c.keep;
        EXPECT_EQ(Error_Message, c.message);
    }
    // A good file read after the failures must clear both the flag and the message by itself, as
    // nothing here resets them.
    Read_Map_File("pm1.bin");
    EXPECT_FALSE(Error_Flag);
    EXPECT_EQ(Error_Message, "");
    Read_Map_File("none.bin");
    EXPECT_TRUE(Error_Flag);
    EXPECT_EQ(Error_Message, "Error opening the binary file");
}

// A header cut short fills the job only with the blocks read: the job's own values of the
// later blocks stay, not those of the map read before nor blanks.
TEST(GdensmapMap, CutHeaderLeavesTheJobsLaterBlocks) {
    run_pm1();
    const std::string whole = read_file("pm1.bin");
    const std::size_t files = whole.find("pm1.inp");  // the files block begins with the input name
    ASSERT_NE(files, std::string::npos);
    // The cuts are counted from the start of the files block: 652 bytes lead past it and 28 more
    // past the variables. The extra 10 place each cut inside the next block, so that block is
    // begun but not complete.
    struct Case {
        std::size_t keep;
        const char* message;
        bool files_read, variables_read;
    } cases[] = {{files + 10, "Error reading the binary file...(Files...)", false, false},
                 {files + 652 + 10, "Error reading the binary file...(Variables...)", true, false},
                 {files + 652 + 28 + 10, "Error reading the binary file...(Grid size of FFT...)", true, true}};
    for (const Case& c : cases) {
        Read_Map_File("pm1.bin");  // a previous map, then the job edited
        ASSERT_FALSE(Error_Flag);
        // A copy, because the next read overwrites the record with what the cut file still holds.
        const densmap::Density_Map_Record before = Density_Map;
        Input_Data.Title = "edited job";
        Input_Data.Atoms = {};
        Input_Data.Reflections_File = "edited.hkl";
        // These values differ from those of the file, so each check below can tell a block that
        // was read from one that was left alone.
        Input_Data.Columns = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        Input_Data.F000 = 123.0f;
        Input_Data.Grid = {7, 11, 13};
        write_file("cut.bin", whole.substr(0, c.keep));
        Read_Map_File("cut.bin");
        EXPECT_TRUE(Error_Flag) << c.message;
        EXPECT_EQ(Error_Message, c.message);
        // Blocks before the cut come from the file (its atoms, not the peaks).
        EXPECT_EQ(Input_Data.Title, before.Title) << c.message;
        // The job's atoms were emptied above, so a count above 0 can only come from the cut file.
        EXPECT_GT(Input_Data.Atoms.N_Atoms, 0) << c.message;
        EXPECT_EQ(Input_Data.Reflections_File, c.files_read ? std::string("pm1.fou") : std::string("edited.hkl"))
            << c.message;
        const std::array<int, 9> edited{1, 2, 3, 4, 5, 6, 7, 8, 9};
        // The columns change together with the file names: both belong to the files block.
        EXPECT_EQ(Input_Data.Columns, c.files_read ? before.Columns : edited)
            << c.message;
        EXPECT_EQ(Input_Data.F000, c.variables_read ? before.F000 : 123.0f) << c.message;
        // The longest of the three files still ends inside the grid block, so the job's own grid
        // survives in all of them.
        EXPECT_EQ(Input_Data.Grid, (std::array<int, 3>{7, 11, 13})) << c.message;
    }
}

// The input channel opened on the job's input file: its first line reads back; a file that is
// not there gives the Ascii-file message and the flag.
TEST(GdensmapMap, OpenInputUnitOpensTheJobsFileOnTheInputChannel) {
    write_file("sect.asc", "layer 11\n 1.0 2.0\n");
    Error_Flag = false;
    Error_Message.clear();
    Input_Data.Input_File = "sect.asc";
    Open_Input_Unit();
    EXPECT_FALSE(Error_Flag);
    ASSERT_TRUE(rt::is_open(Input_Unit));
    std::string line;
    ASSERT_TRUE(rt::read_record(Input_Unit, line).ok());
    EXPECT_EQ(line, "layer 11");
    // Closed here, so that the later check for a closed channel speaks about the failed open and
    // not about this one.
    rt::close(Input_Unit);
    Input_Data.Input_File = "missing.asc";
    Open_Input_Unit();
    EXPECT_TRUE(Error_Flag);
    EXPECT_EQ(Error_Message, "Opening the Ascii File");
    EXPECT_FALSE(rt::is_open(Input_Unit));
    // The flag is shared with the other tests, so the expected failure is cleared away.
    Error_Flag = false;
}

namespace {

// A MAP text file as the bond-valence maps write it, with the given lines between
// GRID and the values.
std::vector<float> write_map_text(const std::string& name, const std::string& grid_line,
                                  const std::string& after_grid = "DENSITY_MAP") {
    // Room for the 4 x 3 x 2 points of the good GRID line. The bad lines below announce other
    // sizes while these 24 values stay the same.
    std::vector<float> values(4 * 3 * 2);
    // Steps of 0.37 from -2, with one large value at index 7: 2.59 - 2 + 1234.5 = 1235.09. It
    // tests reading where the printed digits run short.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.37f * static_cast<float>(i) - 2.0f + (i == 7 ? 1234.5f : 0.0f);
    // A channel of its own, apart from those for the map, the text file and the input.
    constexpr int unit = 40;
    rt::open_write(unit, name);
    rt::write(unit, "(A)", "Bond valence map");
    // The second of the two heading lines; this one becomes the title of the converted map.
    rt::write(unit, "(A)", "BVS Map for species Li");
    rt::write(unit, "(A,3F12.4,3X,3F8.3)", "CELL ", std::array<float, 3>{5, 6, 7}, std::array<float, 3>{90, 90, 90});
    rt::write(unit, "(A)", "SPGR  P m m m");
    rt::write(unit, "(A,T20,5F12.5)", "Atom Li1  Li", std::array<float, 3>{0.1f, 0.2f, 0.3f}, 1.0f, 0.125f);
    // A comment line before GRID is accepted. The same sort of line between GRID and the values is
    // one of the bad cases.
    rt::write(unit, "(A)", "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
    rt::write(unit, "(A)", grid_line);
    rt::write(unit, "(A)", after_grid);
    // Ten values to a line, so the 24 values take lines of 10, 10 and 4. Each keeps five
    // significant digits, which limits how exactly they can come back.
    rt::write(unit, "(10G14.5)", values);
    rt::close(unit);
    return values;
}

}  // namespace

TEST(GdensmapMap, MapTextFileConvertsToAMapFileThatReadsBack) {
    Input_Data = Input_Data_Type{};
    // Three names with different fates: the atoms file goes into the converted map, the input and
    // reflections names do not.
    Input_Data.Atoms_File = "keep.atm";
    Input_Data.Input_File = "job.inp";
    Input_Data.Reflections_File = "job.fou";
    const std::vector<float> values = write_map_text("li.map", "GRID      4     3     2     0     3     0     2     0     1");
    Ascii_Map_File = "li.map";
    Input_Data.Binary_File = "li.bin";
    Convert_Ascii_Map();
    ASSERT_FALSE(Error_Flag);
    const std::string first = read_file("li.bin");
    // Converting again over the existing file must give the same bytes, so nothing is left over or
    // added from the first run.
    Convert_Ascii_Map();
    EXPECT_EQ(read_file("li.bin"), first);
    // The job's own names are not changed by the conversion, the file gets blanks.
    EXPECT_EQ(Input_Data.Input_File, "job.inp");
    EXPECT_EQ(Input_Data.Reflections_File, "job.fou");

    Read_Map_File("li.bin");
    ASSERT_FALSE(Error_Flag);
    const densmap::Density_Map_Record& m = Density_Map;
    EXPECT_EQ(m.Title, "BVS Map for species Li");
    EXPECT_EQ(m.Version_Tag, "04.06");
    EXPECT_EQ(m.Grid, (std::array<int, 3>{4, 3, 2}));
    ASSERT_EQ(m.Rho.size(), values.size());
    // The tolerance grows with the value, because the text has five significant digits. 1235.09 is
    // printed as 1235.1, off by 0.01 where about 0.12 is allowed.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(m.Rho[i], values[i], 1e-4f * (1 + std::fabs(values[i])));
    EXPECT_EQ(m.Input_File, "");
    EXPECT_EQ(m.Reflections_File, "");
    EXPECT_EQ(m.Binary_File, "li.bin");
    EXPECT_EQ(m.Atoms_File, "keep.atm");
    EXPECT_EQ(m.Fourier_Type, 1);
    EXPECT_EQ(m.Number_Of_Peaks, 0);
    // The map covers the whole cell, so a step is one over the number of intervals, here 3 along
    // y.
    EXPECT_FLOAT_EQ(m.Map_Steps[1], 1.0f / 3.0f);
    // The sum runs in double and is narrowed at the end, so the expected mean does not gather
    // single-precision errors.
    EXPECT_FLOAT_EQ(m.Rho_Mean, [&] { double s = 0; for (float v : m.Rho) s += v; return static_cast<float>(s / m.Rho.size()); }());
    EXPECT_FLOAT_EQ(m.Cell.lengths[2], 7.0f);
    // 47 is the number of P m m m in the International Tables, so the symbol of the SPGR line was
    // recognised.
    EXPECT_EQ(m.SpaceGroup.NumSpg, 47);
    ASSERT_EQ(m.Atoms.N_Atoms, 1);
    // The whole cell is shown: the extremes are the map's.
    EXPECT_EQ(m.Rho_Max, *std::max_element(m.Rho.begin(), m.Rho.end()));

    // The last two cases differ in scale: 400 x 300 x 200 asks for 24 million values from a file
    // of 24, while 5 x 3 x 2 asks for 30 and runs out just before the end.
    struct Bad {
        const char* what;
        std::string grid;
        std::string after;
    } bad[] = {
        {"comment before DENSITY_MAP", "GRID 4 3 2 0 3 0 2 0 1", "! the values"},
        {"lower-case grid is no GRID line", "grid 4 3 2 0 3 0 2 0 1", "DENSITY_MAP"},
        {"a zero extent", "GRID 4 0 2 0 3 0 2 0 1", "DENSITY_MAP"},
        {"fewer than nine numbers", "GRID 4 3 2", "DENSITY_MAP"},
        {"more values than the file holds", "GRID 400 300 200 0 3 0 2 0 1", "DENSITY_MAP"},
        {"values missing", "GRID 5 3 2 0 4 0 2 0 1", "DENSITY_MAP"},
    };
    for (const Bad& b : bad) {
        write_map_text("bad.map", b.grid, b.after);
        Ascii_Map_File = "bad.map";
        Input_Data.Binary_File = "bad.bin";
        Convert_Ascii_Map();
        EXPECT_TRUE(Error_Flag) << b.what;
        EXPECT_FALSE(Error_Message.empty()) << b.what;
        // A failed conversion must leave no map file behind, not even a partial one. The name is
        // used by these cases only, so the good li.bin cannot hide a mistake.
        EXPECT_FALSE(std::filesystem::exists("bad.bin")) << b.what;
    }
    // The first bad case again, this time for the exact message: the keyword is expected directly
    // after GRID, and a comment there counts as a missing one.
    write_map_text("bad.map", "GRID 4 3 2 0 3 0 2 0 1", "! the values");
    Convert_Ascii_Map();
    EXPECT_EQ(Error_Message, "Keyword DENSITY_MAP not provided!");
    Ascii_Map_File = "absent.map";
    Convert_Ascii_Map();
    EXPECT_TRUE(Error_Flag);
}
