// A keyword file chosen from the start menu: read whole, then run in the fixed order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// X leaves the keyword loop for the menu, whose item 2 asks for the file.
std::vector<std::string> run_from_menu(const std::string& keywords) {
    write_file("batch.cfl", keywords);
    write_file("input.txt", "X\n2\nbatch.cfl\nX\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < input.txt > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return odx_test::file_lines("screen.txt");
}

// WRITE_BEAM lists the beam of a file that gives one; without a BEAM line there is none.
TEST(MenuKeywordFile, BeamListedOnlyWhenTheFileGivesIt) {
    const std::pair<const char*, bool> cases[] = {{"WRITE_BEAM\nWAVE 1.0\n", false},
                                                  {"BEAM NEUTRONS\nWRITE_BEAM\nWAVE 1.0\n", true}};
    for (const auto& [keywords, listed] : cases) {
        SCOPED_TRACE(keywords);
        auto screen = run_from_menu(keywords);
        EXPECT_EQ(find_prefix(screen, "   > Incident radiation beam : ") >= 0, listed);
    }
}

// Comment lines, blank lines and keywords after leading blanks in lower case.
TEST(MenuKeywordFile, CommentsSkippedAndLowerCaseKeywordsTaken) {
    write_file("data.hkl", "   1   0   0  100.00   10.00\n");
    auto screen = run_from_menu("! CHEM C6 H6\n# CHEM C6 H6\n\n   cell 10 10 10 90 90 90\n   wave 1.0\n   file data.hkl\n");
    EXPECT_EQ(find_prefix(screen, "    >> ZUNIT"), -1);
    EXPECT_GE(find_prefix(screen, "    >> Total number of reflections:"), 0);
}

// A DIFF line without its two labels lowers the request of the earlier ones in the file.
TEST(MenuKeywordFile, RefusedDiffLineCancelsTheDifferenceVectors) {
    const std::string atoms = "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nATOM C2 C 0.1 0 0\n";
    const std::pair<std::string, bool> cases[] = {{"DIFF C1 C2\n", true},
                                                  {"DIFF C1 C2\nDIFF C1\n", false},
                                                  {"DIFF C1\nDIFFERENCE C1 C2\n", true}};
    for (const auto& [keywords, listed] : cases) {
        SCOPED_TRACE(keywords);
        auto screen = run_from_menu(atoms + keywords);
        EXPECT_EQ(find_line(screen, "      . ATOMIC VECTOR DIFFERENCE CALCULATIONS") >= 0, listed);
        EXPECT_EQ(find_line(screen, "    Warning: 2 arguments are mandatory for DIFF keyword ...") >= 0,
                  keywords.find("DIFF C1\n") != std::string::npos);
    }
}

}  // namespace
