// Bodyfit's file names, its reading of molecules, frames and cells, and its stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bodyfit/bodyfit_driver.h"
#include "bodyfit/bodyfit_state.h"
#include "runtime/system.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a process of its own, in the directory of the test, and returns its
// exit code; the State of the test itself is not involved.
int run_bodyfit(const std::vector<std::string>& args) {
    std::vector<std::string> argv{BODYFIT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return rt::run_program(argv);
}

// A missing file reads as empty text, which is why the tests of an empty output also check that
// the file exists.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the program starts.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// Three Cartesian atoms with the first at the origin; the number in the name lets a test tell
// which molecules were listed.
std::string molecule(int n) {
    return "MOLE 3 M" + std::to_string(n) + " C\nO1 O 0 0 0\nH1 H 0.96 0 0\nH2 H -0.24 0.93 0\n";
}

}  // namespace

// Calls Read_File_Names directly, so no files are needed. Where an error is expected the names are
// not compared.
TEST(BodyfitNames, OutputNameFollowsTheFirstDot) {
    struct Case {
        std::vector<std::string> args;
        std::string input, output;
        bool error;
    } cases[] = {
        {{"mol"}, "mol.cfl", "mol.tpcr", false},
        {{"mol.cfl", "out"}, "mol.cfl", "out.tpcr", false},
        {{"mol.cfl", "out.txt"}, "mol.cfl", "out.tpcr", false},
        {{"mol.dat"}, "mol.dat", "mol.tpcr", false},
        {{"run.1.cfl"}, "run.1.cfl", "run.tpcr", false},
        {{"a", "b", "c"}, "", "", true},
        {{" "}, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        bodyfit::State = bodyfit::Bodyfit_State{};
        bodyfit::Read_File_Names(c.args);
        EXPECT_EQ(bodyfit::State.Argument_Error, c.error);
        if (!c.error) {
            EXPECT_EQ(bodyfit::State.Input_File, c.input);
            EXPECT_EQ(bodyfit::State.Output_File, c.output);
        }
    }
}

TEST(BodyfitRun, TenMoleculesAtMostAndTheFirstReadableFrame) {
    std::string text = "CELL 10 10 10 90 90 90\ncell 12 12 12 90 90 90\n";
    // Eleven molecules, one more than Max_Molecules, so that M10 must be listed and M11 must not.
    for (int n = 1; n <= 11; ++n) {
        text += molecule(n);
        // The first frame line has eight numbers instead of nine and is passed over; the second
        // supplies the frame.
        if (n == 1) text += "XYZ_Frame 0.1 0.1 0.1 0.2 0.1 0.1 0.1 0.2\nxyz_frame 0.1 0.1 0.1  0.2 0.1 0.1  0.1 0.2 0.1\n";
    }
    write_file("many.cfl", text);
    ASSERT_EQ(run_bodyfit({"many"}), 0);
    const std::string out = read_file("many.tpcr");
    // The second CELL line defines the cell.
    EXPECT_NE(out.find("a =      12.0000"), std::string::npos);
    // Only the first molecule has a frame: one input block.
    EXPECT_NE(out.find(" => INPUT MOLECULE # 1"), std::string::npos);
    EXPECT_EQ(out.find(" => INPUT MOLECULE # 2"), std::string::npos);
    EXPECT_NE(out.find("=>  MOLECULE of name :  M10"), std::string::npos);
    EXPECT_EQ(out.find("=>  MOLECULE of name :  M11"), std::string::npos);
}

// The atom count of 0 makes the reading of the first molecule fail. By then the output has been
// opened in place, so it exists with no content.
TEST(BodyfitRun, FaultyFirstMoleculeStopsWithAnEmptyOutput) {
    write_file("bad.cfl", "CELL 10 10 10 90 90 90\nMOLE 0 nothing C\n");
    EXPECT_EQ(run_bodyfit({"bad"}), 1);
    EXPECT_TRUE(fs::exists("bad.tpcr"));
    EXPECT_EQ(fs::file_size("bad.tpcr"), 0u);
}

// These are the atoms of molecule() moved by 1 along each axis: 1.96, 0.76 and 1.93 stand for
// 0.96, -0.24 and 0.93. The Z-matrix conversion is expected to fail with code 4, which removes
// that block alone and still ends the run with 0.
TEST(BodyfitRun, CartesianMoleculeAwayFromTheOriginHasNoZmatrixBlock) {
    write_file("off.cfl", "CELL 10 10 10 90 90 90\nMOLE 3 W C\nO1 O 1 1 1\nH1 H 1.96 1 1\nH2 H 0.76 1.93 1\n"
                          "XYZ_Frame 0.1 0.1 0.1  0.2 0.1 0.1  0.1 0.2 0.1\n");
    ASSERT_EQ(run_bodyfit({"off"}), 0);
    const std::string out = read_file("off.tpcr");
    EXPECT_NE(out.find(" => ERROR for Molecule # 1"), std::string::npos) << out;
    EXPECT_NE(out.find(" => Spherical internal coordinates r,the,phi"), std::string::npos);
    EXPECT_NE(out.find(" => Cartesian internal coordinates xc,yc,zc"), std::string::npos);
    EXPECT_EQ(out.find(" => Z-matrix type: distance - bond angle - torsion angle"), std::string::npos);
}

// With neither cell nor frame the molecule takes the Z-matrix route of convert_without_frame,
// whose listing still carries its name.
TEST(BodyfitRun, MissingCellIsReportedAndTheRunGoesOn) {
    write_file("nocell.cfl", molecule(1));
    EXPECT_EQ(run_bodyfit({"nocell"}), 0);
    EXPECT_TRUE(fs::exists("nocell.tpcr"));
    EXPECT_NE(read_file("nocell.tpcr").find("=>  MOLECULE of name :  M1"), std::string::npos);
}

// A run that stops (an empty input, a faulty first molecule) leaves its output empty,
// also where a file of that name held an earlier run's listing.
TEST(BodyfitRun, StoppedRunLeavesAnEmptyOutputInPlaceOfTheOldOne) {
    // The good run comes first to put a listing into mol.tpcr; otherwise the size of 0 would not
    // show that old content was removed.
    for (const std::string& input : {std::string(), std::string("CELL 10 10 10 90 90 90\nMOLE 0 nothing C\n")}) {
        write_file("mol.cfl", "CELL 10 10 10 90 90 90\n" + molecule(1));
        ASSERT_EQ(run_bodyfit({"mol"}), 0);
        ASSERT_NE(read_file("mol.tpcr").find("=>  MOLECULE of name :  M1"), std::string::npos);
        write_file("mol.cfl", input);
        EXPECT_EQ(run_bodyfit({"mol"}), 1);
        ASSERT_TRUE(fs::exists("mol.tpcr"));
        EXPECT_EQ(fs::file_size("mol.tpcr"), 0u);
    }
}

// An input named with the output's extension is read whole before the output takes its
// place; a run that stops leaves it as it was.
TEST(BodyfitRun, InputThatIsTheOutputFileIsReadBeforeItIsReplaced) {
    // The name already has a dot, so it is kept as the input, and the output derived from it is
    // again self.tpcr. That is the case in which the output is written aside.
    const std::string text = "CELL 10 10 10 90 90 90\n" + molecule(1);
    write_file("self.tpcr", text);
    ASSERT_EQ(run_bodyfit({"self.tpcr"}), 0);
    EXPECT_NE(read_file("self.tpcr").find("=>  MOLECULE of name :  M1"), std::string::npos);
    // Here the run stops before the close that would rename the new output, so the input must
    // still hold this very text.
    write_file("self.tpcr", "CELL 10 10 10 90 90 90\nMOLE 0 nothing C\n");
    EXPECT_EQ(run_bodyfit({"self.tpcr"}), 1);
    EXPECT_EQ(read_file("self.tpcr"), "CELL 10 10 10 90 90 90\nMOLE 0 nothing C\n");
}
