// The built Stackfold on variants of a bundled model: what the engine reports on the
// console about the diffraction symmetry and the scattering-factor file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/system.h"
#include "test_support/text_files.h"

namespace fs = std::filesystem;

namespace {

// Runs Stackfold on `input` inside `dir`; the console goes to dir/screen.txt.
int run_in(const std::string& dir, const std::string& input) {
    const std::vector<std::string> argv{"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" \"$2\" > screen.txt 2>&1 < /dev/null",
                                        STACKFOLD_PATH, dir, input};
    return rt::run_program(argv);
}

std::string fresh_dir(const std::string& name) {
    const std::string dir = (fs::current_path() / name).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The bundled two-layer model with its CELL and RADIATION lines replaced.
std::string mixed_layer(const std::string& cell, const std::string& radiation) {
    std::string text = odx_test::file_text(std::string(TEST_DATA_DIR) + "/mixed_layer.stkd");
    auto replace = [&text](const std::string& from, const std::string& to) {
        const auto p = text.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        if (p != std::string::npos) text.replace(p, from.size(), to);
    };
    replace(" CELL  5.2  5.2  10.0  120.0", cell);
    replace(" RADIATION   X-RAY", radiation);
    return text;
}

bool holds(const std::string& screen, const std::string& line) { return screen.find(line + "\n") != std::string::npos; }

// Axial symmetry, like the higher groups, needs a = b: with a different b the group is
// reported as inconsistent and found from the intensities instead (atoms on the c axis:
// the two-fold holds, the mirrors of the hexagonal cell do not).
TEST(StackfoldConsole, AxialSymmetryNeedsEqualCellLengths) {
    struct Case {
        const char* cell;
        bool reevaluated;
    } cases[] = {
        {" CELL  5.2  5.2  10.0  120.0", false},
        {" CELL  5.2  5.6  10.0  120.0", true},
    };
    for (const Case& c : cases) {
        const std::string dir = fresh_dir("axial_symmetry.run");
        std::ofstream(dir + "/axial.stkd") << mixed_layer(c.cell, " RADIATION   X-RAY");
        ASSERT_EQ(run_in(dir, "axial.stkd"), 0) << c.cell << odx_test::file_text(dir + "/screen.txt");
        const std::string screen = odx_test::file_text(dir + "/screen.txt");
        EXPECT_EQ(holds(screen, " The cell a and b dimensions,   5.200 Angstroms by   5.600 Angstroms,"), c.reevaluated) << screen;
        EXPECT_EQ(holds(screen, "    are inconsistent with point group symmetry 'AXIAL       '"), c.reevaluated) << screen;
        EXPECT_EQ(holds(screen, " Re-evaluating diffraction symmetry"), c.reevaluated) << screen;
        EXPECT_EQ(holds(screen, " Diffraction point symmetry is found to be '2/M(1)      '"), c.reevaluated) << screen;
        EXPECT_EQ(holds(screen, "   with a tolerance of one part in    100"), c.reevaluated) << screen;
        EXPECT_EQ(holds(screen, " => Axial integration only selected."), !c.reevaluated) << screen;
        EXPECT_EQ(screen.find("=> The diffraction data fits"), std::string::npos) << screen;
    }
}

// The group of an UNKNOWN symmetry is found from intensities sampled within the bounds the
// preparation sets: the two layers with their atoms on the six-fold axis of the hexagonal
// cell give 6/MMM, within the tolerance of the input; a group given is measured on them.
TEST(StackfoldConsole, UnknownSymmetryIsFoundFromSampledIntensities) {
    struct Case {
        const char* symm;
        std::vector<std::string> lines;
    } cases[] = {
        {" SYMM  UNKNOWN",
         {" => Diffraction point symmetry is 6/MMM       ", "    to within a tolerance of one part in    100"}},
        {" SYMM  6/MMM",
         {" => The diffraction data fits the point group symmetry '6/MMM'",
          "    with a tolerance better than one part in a million."}},
    };
    for (const Case& c : cases) {
        std::string text = mixed_layer(" CELL  5.2  5.2  10.0  120.0", " RADIATION   X-RAY");
        const auto p = text.find(" SYMM  AXIAL");
        ASSERT_NE(p, std::string::npos);
        text.replace(p, 12, c.symm);
        const std::string dir = fresh_dir("unknown_symmetry.run");
        std::ofstream(dir + "/found.stkd") << text;
        ASSERT_EQ(run_in(dir, "found.stkd"), 0) << odx_test::file_text(dir + "/screen.txt");
        const std::string screen = odx_test::file_text(dir + "/screen.txt");
        for (const std::string& line : c.lines) EXPECT_TRUE(holds(screen, line)) << c.symm << "\n" << screen;
        EXPECT_FALSE(holds(screen, " => Diffraction point symmetry is -1          ")) << screen;
    }
}

// X-rays read the nine coefficients of a species line and nothing after them; electrons
// also read the atomic number and refuse a line that does not hold one.
TEST(StackfoldConsole, XRaysReadOnlyTheCoefficientsOfASpecies) {
    std::ifstream in(std::string(STACKFOLD_DATA_DIR) + "/data.sfc");
    std::string sfc;
    for (std::string line; std::getline(in, line);) {
        if ((line.rfind("O   ", 0) == 0 || line.rfind("SI  ", 0) == 0) && line.size() >= 117) line.replace(114, 3, "  ?");
        sfc += line + "\n";
    }
    ASSERT_NE(sfc.find("  ?\n"), std::string::npos);
    struct Case {
        const char* radiation;
        int status;
        const char* line;
    } cases[] = {
        {" RADIATION   X-RAY", 0, " => Scattering factor data read in."},
        {" RADIATION   ELECTRON", 1, " => ERROR reading scattering factor data."},
    };
    for (const Case& c : cases) {
        const std::string dir = fresh_dir("species_columns.run");
        std::ofstream(dir + "/data.sfc") << sfc;
        std::ofstream(dir + "/species.stkd") << mixed_layer(" CELL  5.2  5.2  10.0  120.0", c.radiation);
        ASSERT_EQ(setenv("KORVANE", dir.c_str(), 1), 0);
        const int status = run_in(dir, "species.stkd");
        unsetenv("KORVANE");
        const std::string screen = odx_test::file_text(dir + "/screen.txt");
        EXPECT_EQ(status, c.status) << c.radiation << screen;
        EXPECT_TRUE(holds(screen, c.line)) << c.radiation << screen;
    }
}

// An explicit sequence with two impossible junctions, 1 -> 2 and then 2 -> 1: the check
// ends the run at the first of them, and the second is never named.
TEST(StackfoldConsole, ExplicitSequenceStopsAtItsFirstImpossibleJunction) {
    const std::string dir = fresh_dir("explicit_conflicts.run");
    std::ofstream(dir + "/conflicts.stkd") << odx_test::file_text(std::string(TEST_DATA_DIR) + "/explicit_conflicts.stkd");
    EXPECT_EQ(run_in(dir, "conflicts.stkd"), 1);
    const std::string screen = odx_test::file_text(dir + "/screen.txt");
    const auto check = screen.find(" => Checking for conflicts in layer stackings . . .\n");
    const auto first = screen.find(" ERROR: Layer  2 cannot stack after layer  1\n");
    const auto prompt = screen.find(" => Press <Enter> to finish ...\n");
    ASSERT_NE(check, std::string::npos) << screen;
    ASSERT_NE(first, std::string::npos) << screen;
    ASSERT_NE(prompt, std::string::npos) << screen;
    EXPECT_LT(check, first);
    EXPECT_LT(first, prompt);
    EXPECT_EQ(screen.find("cannot stack after layer  2"), std::string::npos) << screen;
}

// A species that the scattering-factor file lacks: the error names it and the file, the
// names the file offers follow ten to a line from the hydrogen entry on, the last line
// holding the rest, and the run ends.
TEST(StackfoldConsole, MissingSpeciesListsTheNamesOfTheFileTenToALine) {
    std::ifstream in(std::string(STACKFOLD_DATA_DIR) + "/data.sfc");
    std::string sfc;
    std::vector<std::string> names;
    int n = 0;
    for (std::string line; std::getline(in, line) && n < 25; ++n) {
        if (line.rfind("O   ", 0) == 0) continue;
        sfc += line + "\n";
        if (n > 0) names.push_back("'" + (line + "    ").substr(0, 4) + "' ");
    }
    ASSERT_EQ(names.size(), 23u);
    ASSERT_EQ(names[0], "'H   ' ");
    const std::string dir = fresh_dir("missing_species.run");
    std::ofstream(dir + "/data.sfc") << sfc;
    std::ofstream(dir + "/species.stkd") << mixed_layer(" CELL  5.2  5.2  10.0  120.0", " RADIATION   X-RAY");
    ASSERT_EQ(setenv("KORVANE", dir.c_str(), 1), 0);
    const int status = run_in(dir, "species.stkd");
    unsetenv("KORVANE");
    const std::string screen = odx_test::file_text(dir + "/screen.txt");
    EXPECT_EQ(status, 1) << screen;
    EXPECT_NE(screen.find(" => ERROR: Data for atom 'O   ' NOT FOUND IN FILE '"), std::string::npos) << screen;
    EXPECT_NE(screen.find("' NOT FOUND IN FILE '" + dir), std::string::npos) << screen;
    std::string listing = " Legal atom types are: \n";
    for (std::size_t i = 0; i < names.size(); i += 10) {
        std::string line = "  ";
        for (std::size_t j = i; j < std::min(names.size(), i + 10); ++j) line += names[j];
        while (line.back() == ' ') line.pop_back();
        listing += line + "\n";
    }
    // Trailing blanks of a line carry no meaning.
    std::string shown;
    for (std::size_t p = 0; p < screen.size();) {
        const auto e = screen.find('\n', p);
        std::string line = screen.substr(p, e - p);
        if (line != " Legal atom types are: ") {
            while (!line.empty() && line.back() == ' ') line.pop_back();
        }
        shown += line + "\n";
        p = e == std::string::npos ? screen.size() : e + 1;
    }
    EXPECT_NE(shown.find(listing), std::string::npos) << screen;
    EXPECT_EQ(screen.find(" => Scattering factor data read in."), std::string::npos) << screen;
}

// The neutron scattering lengths of the shipped file (10^-12 cm) against the published
// coherent lengths (Sears 1992): a valence form carries the length of its element.
TEST(StackfoldConsole, ShippedScatteringFileHoldsThePublishedNeutronLengths) {
    std::ifstream in(std::string(STACKFOLD_DATA_DIR) + "/data.sfc");
    std::map<std::string, double> b;
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 114) b[line.substr(0, 4)] = std::stod(line.substr(103, 11));
    }
    const std::pair<const char*, double> published[] = {
        {"C   ", 0.6646}, {"CV  ", 0.6646}, {"O   ", 0.5803}, {"SI  ", 0.41491}, {"SIV ", 0.41491}, {"SM  ", 0.080},
        {"SM+3", 0.080},  {"H   ", -0.3739}, {"D   ", 0.6671},
    };
    for (const auto& [name, value] : published) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_NEAR(b[name], value, 5.0e-4) << name;
    }
}

}  // namespace
