// The built densmap on small inputs: names of a run's files, the messages of bad
// input, the grid rules, the synthesis kinds and the maximum-entropy import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>

#include "densmap_support.h"

using namespace densmap_test;
namespace fs = std::filesystem;

namespace {

const std::string Cell_And_Group = "CELL 5.0 6.0 7.0 90 100 90\nSPGR P -1\n";

// A small reflections file of P -1 (h k l Fobs Fcal phase).
const std::string Small_Fou =
    "  1   0   0   10.0   10.0    0.0\n"
    "  0   1   0    8.0    8.0  180.0\n"
    "  0   0   1    6.0    6.0    0.0\n"
    "  1   1   1    5.0    5.0    0.0\n"
    " -1   2   1    4.0    4.0  180.0\n";

bool contains_line(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::string rt_width4(int n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

// Index of the first line holding text (or -1).
int line_of(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(DensmapRun, SingleArgumentNamesTheListingTheExportsAndTheDefaultReflections) {
    write_file("cu.inp", Cell_And_Group + "ATOM Cu 0 0 0\nFOUR FOBS\nFILE FOU\n");
    write_file("cu.fou", Small_Fou);
    ASSERT_EQ(run_densmap({"cu"}), 0) << read_file("cu.fout");
    for (const char* f : {"cu.fout", "cu.vts", "cu.pdb", "cu.pgrid"}) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("cu.bin"));
    EXPECT_FALSE(fs::exists("cu.pks"));
    const auto lines = read_lines("cu.fout");
    EXPECT_TRUE(contains_line(lines, "        HKL- F Data:  cu.fou"));
    EXPECT_TRUE(contains_line(lines, "       densmap Program finished OK"));
}

TEST(DensmapRun, ListingNameFromTheSecondArgument) {
    struct Case {
        std::string listing_arg;
        std::string written;
    } cases[] = {{"out", "out.fout"}, {"out.txt", "out.txt"}};
    write_file("cl.inp", Cell_And_Group + "FOUR FOBS\nFILE FOU\n");
    write_file("cl.fou", Small_Fou);
    for (const Case& c : cases) {
        EXPECT_EQ(run_densmap({"cl.inp", c.listing_arg}), 0);
        EXPECT_TRUE(fs::exists(c.written)) << c.written;
    }
    EXPECT_FALSE(fs::exists("cl.fout"));
}

TEST(DensmapRun, CodeOfAnInputWithTwoDotsEndsAtTheFirst) {
    write_file("a.b.inp", Cell_And_Group + "FOUR FOBS\nFILE FOU\n");
    write_file("a.fou", Small_Fou);
    ASSERT_EQ(run_densmap({"a.b.inp"}), 0) << read_file("a.fout");
    EXPECT_TRUE(fs::exists("a.fout"));
    EXPECT_TRUE(fs::exists("a.vts"));
}

TEST(DensmapRun, MissingInputOpensNoListing) {
    EXPECT_EQ(run_densmap({"nothing.inp"}), 1);
    EXPECT_FALSE(fs::exists("nothing.fout"));
}

// Each bad input ends the run with its message in the listing and the verdict.
TEST(DensmapRun, BadInputGivesItsMessageAndEndsInError) {
    write_file("ok.fou", Small_Fou);
    write_file("hdr.fou", "a\nb\nc\nd\n" + Small_Fou);
    write_file("at.atm", "Fe1 0.1 0.2 0.3\n");
    write_file("blank4.fou", Small_Fou + "\n\n\n\n");
    write_file("blank.atm", "Fe1 0.1 0.2 0.3\n\n");
    write_file("big.fou", "  1   0   0   10.0   10.0    0.0\n  1000000000   1   0    8.0    8.0  180.0\n");
    write_file("huge.fou", "  1   0   0   10.0   10.0    0.0\n  0   3e9   0    8.0    8.0  180.0\n");
    write_file("wide.fou", "  1   0   0   10.0   10.0    0.0\n  600000   1   0    8.0    8.0  180.0\n");
    const std::string base = Cell_And_Group + "FOUR FOBS\nFILE FOU ok.fou\n";
    struct Case {
        std::string input;
        std::string message;
        bool whole = false;  // the input as it stands
    } cases[] = {
        {"CELL 5 5\n", "Cell Parameters in Input File"},
        {"F000 1 2 3\n", "F000 Parameters in Input File"},
        {"XYZW 1\n", "Unknown command name: xyzw"},
        {"GRID 16 sixteen 16\n", "In Grid values"},
        {"GRID 3000000 8 8\n", "Grid dimensions must be powers of two from 8 to 1048576"},
        {"FOUR ABCD\n", "Fourier Synthesis Type Wrong"},
        {"FOUR PATT FXSQ\n", "Patterson type wrong"},
        {"FOUR FOBS MEM none.mem\n", "File with Maximum Entropy Density doesn't exist!"},
        {"SCAN\n", "You need indicate the number of peaks to found..."},
        {"SCAN 2 3\n", "You need indicate the number of peaks to found..."},
        {"FILE FOU missing.fou\n", "Opening the HKL - F's Data File: missing.fou"},
        {"FILE ATOM missing.atm\n", "Opening the ATM Data File: missing.atm"},
        {"FILE XYZ\n", "In File command..."},
        {"FILE BIN nodir/map.bin\n", "Opening the Binary File: nodir/map.bin"},
        {"ATOM 12 0 0 0\n", "Name of the atom not found"},
        {"ATOM Fe 0 0\n", "Coordinates of the atom are wrong"},
        {"ATOM Fe 0 0 0\nFILE ATOM at.atm\n", "Atom command incompatible with atoms file"},
        {"LIST DIST 2.0\n", "In List Dist values"},
        {"LIST XYZ\n", "In List command..."},
        {"REFL SRAN 0.5\n", "You must write the values for (Smax-Smin) range"},
        {"REFL SMAX\n", "Write the value for Smax"},
        {"REFL SMIN 1 2\n", "Write the value for Smin"},
        {"REFL SIGM\n", "Write the value for Sigma"},
        {"REFL XYZ 1\n", "In reflections limits"},
        {"FORM\n", "You are using an incorrect format for reading data..."},
        {"FORM h k x\n", "In the format instructions"},
        {"TRAN MATR 1 2\n", "In U transformation matrix"},
        {"TRAN MATR 1 0 0\n0 1\n", "Invalid format for transformation U matrix"},
        {base + "TRAN MATR 1 0 0\n", "Reading the Matrix...", true},
        {"SPGR P 1\nFOUR FOBS\n", "You must provide cell parameters"},
        {"CELL 5 5 5 90 90 90\nFOUR FOBS\n", "You must provide the symbol of the Space Group"},
        {Cell_And_Group, "You need give the type of Fourier synthesis"},
        {Cell_And_Group + "FOUR FOBS\n", "You must provide a Reflections File"},
        {Cell_And_Group + "FOUR FCAL\nFILE FOU hdr.fou\n", "In the Reflections File..."},
        // A blank line is a line of fewer than five numbers: the fourth is one too many.
        {Cell_And_Group + "FOUR FOBS\nFILE FOU blank4.fou\n", "In the Reflections File..."},
        // Every line of an atoms file is an atom line.
        {"FILE ATOM blank.atm\n", "In coordinates of the atom"},
        {Cell_And_Group + "FOUR FOBS\nFILE FOU ok.fou\nSCAN 0\n", "Number of peaks to found is zero"},
        // Indices whose symmetry images or grid count overflow the integers.
        {Cell_And_Group + "GRID 16 16 16\nFOUR FOBS\nFILE FOU big.fou\n",
         "In the Reflections File big.fou, line 2: an index beyond 715827882", true},
        {Cell_And_Group + "FOUR FOBS\nFILE FOU huge.fou\n",
         " Please check the file huge.fou at line: 2 ! an index or a count is beyond the integers!", true},
        {Cell_And_Group + "GRID 16 3e9 16\n", " Please check the file bad.inp at line: 3 ! an index or a count is beyond the integers!"},
        // Twice an index of 600000 asks more than 2^20 points: the grid is refused, nothing overflows.
        {Cell_And_Group + "FOUR FOBS\nFILE FOU wide.fou\n", "Grid dimensions must be powers of two from 8 to 1048576", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Keyword lines first; the complete run follows unless a case stands alone.
        const bool alone = c.whole || ((c.input.rfind("CELL", 0) == 0 || c.input.rfind("SPGR", 0) == 0) &&
                                       c.message != "Cell Parameters in Input File");
        write_file("bad.inp", alone ? c.input : c.input + base);
        EXPECT_EQ(run_densmap({"bad"}), 1);
        const auto lines = read_lines("bad.fout");
        EXPECT_TRUE(contains_line(lines, " => Message Error: " + c.message));
        EXPECT_TRUE(contains_line(lines, "       densmap Program finished in Error"));
        // The failed run repeats the banner before its end report.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("DENSMAP MAPS CALCULATION") != std::string::npos; }),
                  2);
    }
}

// A run that fails after its map was made (no peak to look for) still writes the three
// exports of that map; its peaks and binary files are not written.
TEST(DensmapRun, ARunThatFailsAfterItsMapWritesItsExports) {
    for (const char* f : {"late.vts", "late.pdb", "late.pgrid", "late.pks", "late.bin"}) fs::remove(f);
    write_file("late.fou", Small_Fou);
    write_file("late.inp", Cell_And_Group + "ATOM Cu 0 0 0\nFOUR FOBS\nFILE FOU late.fou\nFILE BIN\nSCAN 0\n");
    EXPECT_EQ(run_densmap({"late"}), 1);
    EXPECT_TRUE(contains_line(read_lines("late.fout"), " => Message Error: Number of peaks to found is zero"));
    for (const char* f : {"late.vts", "late.pdb", "late.pgrid"}) {
        EXPECT_TRUE(fs::exists(f)) << f;
        EXPECT_GT(fs::file_size(f), 0u) << f;
    }
    EXPECT_NE(read_file("late.pdb").find("CRYST1"), std::string::npos);
    EXPECT_FALSE(fs::exists("late.pks"));
    EXPECT_FALSE(fs::exists("late.bin"));
}

TEST(DensmapRun, KeywordsCountByTheirFirstFourLettersAndTitleIsKeptInLowerCase) {
    write_file("kw.fou", Small_Fou);
    write_file("kw.inp",
               "! comment line\n\n   TITLE My Map\nCELLS 5.0 6.0 7.0 90 100 90\nspgroup P -1\n"
               "Fourier Fobs\nFILE FOU kw.fou\nEND\nXYZW after the end is not read\n");
    ASSERT_EQ(run_densmap({"kw"}), 0) << read_file("kw.fout");
    const auto lines = read_lines("kw.fout");
    EXPECT_TRUE(contains_line(lines, " !----  my map"));
    EXPECT_TRUE(contains_line(lines, "       Type: Fourier Fo     "));
}

TEST(DensmapRun, GridFollowsTheIndexLimitsAndThePowerRule) {
    // a = 10 and h up to 9: the larger of 40 and 19, as a power of two: 64.
    const std::string fou = "  9   0   0   10.0   10.0    0.0\n -7   1   1    8.0    8.0  180.0\n" + Small_Fou;
    write_file("g.fou", fou);
    struct Case {
        std::string grid_line;
        int nx, ny, nz;
        bool note;
    } cases[] = {
        {"", 64, 32, 32, false},
        {"GRID 20 20 20\n", 32, 32, 32, false},  // 2 x 9 < 20 on every axis
        {"GRID 16 20 20\n", 64, 32, 32, true},   // 2 x 9 >= 16: the automatic grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid_line);
        write_file("g.inp", "CELL 10.0 6.0 7.0 90 90 90\nSPGR P -1\nFOUR FOBS\nFILE FOU g.fou\n" + c.grid_line);
        ASSERT_EQ(run_densmap({"g"}), 0) << read_file("g.fout");
        const auto lines = read_lines("g.fout");
        const int at = line_of(lines, "Grid Dimensions:");
        ASSERT_GE(at, 0);
        EXPECT_EQ(lines[static_cast<std::size_t>(at)].substr(32, 4), rt_width4(c.nx));
        EXPECT_EQ(lines[static_cast<std::size_t>(at + 1)].substr(32, 4), rt_width4(c.ny));
        EXPECT_EQ(lines[static_cast<std::size_t>(at + 2)].substr(32, 4), rt_width4(c.nz));
        EXPECT_EQ(contains_line(lines, " => Modifying your Grid dimensions: Grid > 2 H max"), c.note);
    }
}

// Lines of fewer than five numbers anywhere in the reflections file (a note after the
// reflections, a record cut short or holding a word, a short 0 0 0) are passed over, three
// in the whole file; integers are the integer parts of their numbers, exponents included.
// An input error is told in the listing alone.
TEST(DensmapRun, ReflectionLinesAndIntegersAsTheyAreRead) {
    struct Case {
        std::string fou;
        std::string input;  // after the cell, group and synthesis lines
        std::string listing;
        int status = 0;
    } cases[] = {
        {Small_Fou.substr(0, 66) + "note: the next two were measured twice\n" + Small_Fou.substr(66), "",
         "       Reflections used:        5"},
        {Small_Fou.substr(0, 33) + "  0   1   0    8.0\n" + Small_Fou.substr(33), "", "       Reflections used:        5"},
        {Small_Fou.substr(0, 33) + "  0   1   0    8.x    8.0  180.0\n" + Small_Fou.substr(33), "",
         "       Reflections used:        5"},
        {Small_Fou.substr(0, 66) + "  0   0   0\n" + Small_Fou.substr(66), "", "       Reflections used:        5"},
        {"a\n" + Small_Fou.substr(0, 33) + "b\n" + Small_Fou.substr(33, 33) + "c\n" + Small_Fou.substr(66) + "d\n", "",
         " => Message Error: In the Reflections File...", 1},
        // 1e1 is the index 10: a = 5 and h up to 10 ask 2 x 10 + 1 = 21 points, 32.
        {"  1e1   0   0   10.0   10.0    0.0\n" + Small_Fou, "", "       Grid Dimensions:    Nx =   32   Dx =  0.031"},
        {Small_Fou, "GRID 1.6e1 16 16\n", "       Grid Dimensions:    Nx =   16   Dx =  0.062"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fou + c.input);
        const std::string name = "rd" + std::to_string(++n);
        write_file(name + ".fou", c.fou);
        write_file(name + ".inp", Cell_And_Group + "FOUR FOBS\nFILE FOU " + name + ".fou\n" + c.input);
        const std::string screen = name + "_screen.txt";
        const int status = std::system(("'" + std::string(DENSMAP_PATH) + "' " + name + " > " + screen + " 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << read_file(name + ".fout");
        const std::string listing = read_file(name + ".fout");
        EXPECT_NE(listing.find(c.listing), std::string::npos) << listing;
        EXPECT_EQ(read_file(screen).find("Message Error"), std::string::npos) << read_file(screen);
    }
}

// A maximum-entropy file that cannot be taken is told in the listing alone, as every other
// error of the run.
TEST(DensmapRun, AFaultyMaximumEntropyFileIsToldInTheListingAlone) {
    struct Case {
        std::string mem;
        std::string message;
    } cases[] = {
        {"MEM test\n   4\n", "Reading the header of the Maximum Entropy Density file"},
        {"MEM test\n   2   2   2\n 0.000 1.000   1.000 0.000 0.000\n 0.000 1.000   0.000 1.000 0.000\n"
         " 0.000 1.000   0.000 0.000 1.000\ncomment\n     1.000       nan     1.000     1.000     1.000     1.000"
         "     1.000     1.000\n",
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mem);
        const std::string name = "mf" + std::to_string(++n);
        write_file(name + ".mem", c.mem);
        write_file(name + ".inp", Cell_And_Group + "FOUR FOBS MEM " + name + ".mem\n");
        const std::string screen = name + "_screen.txt";
        const int status = std::system(("'" + std::string(DENSMAP_PATH) + "' " + name + " > " + screen + " 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << read_file(name + ".fout");
        const std::string listing = read_file(name + ".fout");
        EXPECT_NE(listing.find(" => Message Error: " + c.message), std::string::npos) << listing;
        EXPECT_EQ(read_file(screen).find("Message Error"), std::string::npos) << read_file(screen);
        EXPECT_EQ(read_file(screen).find("maximum-entropy density file"), std::string::npos) << read_file(screen);
    }
}

TEST(DensmapRun, ThreeLinesOfFewerThanFiveNumbersArePassedOver) {
    // A heading, then two blank lines among the reflections: three in the whole file.
    write_file("b3.fou", "  h   k   l   Fobs\n" + Small_Fou.substr(0, 33) + "\n" + Small_Fou.substr(33) + "\n");
    write_file("b3.inp", Cell_And_Group + "FOUR FOBS\nFILE FOU b3.fou\n");
    ASSERT_EQ(run_densmap({"b3"}), 0) << read_file("b3.fout");
    EXPECT_TRUE(contains_line(read_lines("b3.fout"), "       Reflections used:        5"));
}

TEST(DensmapRun, AtomsFileReplacesTheAtomLines) {
    write_file("af.fou", Small_Fou);
    write_file("af.atm", "Fe_octahed 0.1 0.2 0.3 1.0\nO1 0.5 0.5 0.5\n");
    write_file("af.inp", Cell_And_Group + "FILE ATOM af.atm\nATOM Cu 0 0 0\nFOUR FOBS\nFILE FOU af.fou\n");
    ASSERT_EQ(run_densmap({"af"}), 0) << read_file("af.fout");
    const std::string listing = read_file("af.fout");
    EXPECT_NE(listing.find("    Fe_octahed "), std::string::npos);
    EXPECT_NE(listing.find("    O1 "), std::string::npos);
    EXPECT_EQ(listing.find("    Cu "), std::string::npos);
    EXPECT_NE(listing.find("          Atom Data:  af.atm"), std::string::npos);
}

TEST(DensmapRun, MapThatCannotBeAllocatedIsToldInTheListingAndEndsInError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators stop the program on such a request instead of failing
    // it as the system's does.
    GTEST_SKIP() << "an allocation beyond memory stops a sanitized program";
#endif
    // 2^20 points along each axis: no memory holds the map.
    write_file("huge.fou", Small_Fou);
    write_file("huge.inp", Cell_And_Group + "GRID 1048576 1048576 1048576\nFOUR FOBS\nFILE FOU huge.fou\n");
    const int status = std::system(("'" + std::string(DENSMAP_PATH) + "' huge > huge_screen.txt 2> huge_errors.txt").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << read_file("huge_screen.txt");
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file("huge_screen.txt").find("Allocating memory"), std::string::npos);
    EXPECT_TRUE(contains_line(read_lines("huge.fout"), " => Message Error: Allocating memory for RHO array"));
}

TEST(DensmapRun, PeaksWantedBeyondTheGridPointsAreBoundByTheMap) {
    // Two thousand million peaks asked of an 8 x 8 x 8 map: at most its 512 points.
    write_file("many.fou", Small_Fou);
    write_file("many.inp", Cell_And_Group + "GRID 8 8 8\nFOUR FOBS\nFILE FOU many.fou\nSCAN 2000000000\n");
    EXPECT_EQ(run_densmap({"many"}), 0) << read_file("many.fout");
    EXPECT_TRUE(std::filesystem::exists("many.pks"));
}

// A failed run (a bad CELL line, a missing reflections file) leaves the listing, peaks,
// map and exports of the last finished run byte for byte; the next good run replaces them.
TEST(DensmapRun, FailedRunKeepsTheOutputsOfTheLastFinishedRun) {
    const std::string good = read_file(std::string(TEST_DATA_DIR) + "/pm1.inp");
    write_file("pm1.fou", read_file(std::string(TEST_DATA_DIR) + "/pm1.fou"));
    write_file("pm1.inp", good);
    ASSERT_EQ(run_densmap({"pm1"}), 0) << read_file("pm1.fout");
    // The map and its exports stay; the listing is the failed run's own, which says why.
    const std::vector<std::string> outputs{"pm1.pks", "pm1.bin", "pm1.vts", "pm1.pdb", "pm1.pgrid"};
    std::vector<std::string> before;
    for (const std::string& f : outputs) {
        ASSERT_TRUE(fs::exists(f)) << f;
        before.push_back(read_file(f));
    }
    std::string bad_cell = good;
    bad_cell.replace(bad_cell.find("CELL 5.0 6.0 7.0 90.0 100.0 90.0"), 32, "CELL 5.0 6.0");
    std::string no_reflections = good;
    no_reflections.replace(no_reflections.find("FILE FOU pm1.fou"), 16, "FILE FOU gone.fou");
    const struct {
        std::string input;
        std::string reason;
    } cases[] = {{bad_cell, "Cell Parameters in Input File"}, {no_reflections, "gone.fou"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        write_file("pm1.inp", c.input);
        EXPECT_EQ(run_densmap({"pm1"}), 1);
        for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(read_file(outputs[i]), before[i]) << outputs[i];
        const std::string listing = read_file("pm1.fout");
        EXPECT_EQ(listing.find(" !****  DENSMAP MAPS CALCULATION PROGRAM"), 79u) << listing;
        EXPECT_NE(listing.find(" => Message Error: "), std::string::npos) << listing;
        EXPECT_NE(listing.find(c.reason), std::string::npos) << listing;
        const std::size_t verdict = listing.find("densmap Program finished in Error");
        ASSERT_NE(verdict, std::string::npos) << listing;
        EXPECT_EQ(listing.find("densmap Program finished OK"), std::string::npos) << listing;
        // The closing box ends the file.
        const std::string rule = " !" + std::string(75, '*') + "!\n";
        ASSERT_GT(listing.size(), rule.size());
        EXPECT_EQ(listing.substr(listing.size() - rule.size()), rule) << listing.substr(verdict);
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_NE(e.path().filename().string().rfind(".pm1", 0), 0u) << e.path();  // no temporary left
    }
    std::string more_peaks = good;
    more_peaks.replace(more_peaks.find("SCAN 3"), 6, "SCAN 2");
    write_file("pm1.inp", more_peaks);
    ASSERT_EQ(run_densmap({"pm1"}), 0);
    EXPECT_NE(read_file("pm1.pks"), before[0]);
    EXPECT_NE(read_file("pm1.fout").find("densmap Program finished OK"), std::string::npos);
}
