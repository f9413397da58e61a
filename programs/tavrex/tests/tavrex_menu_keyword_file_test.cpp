// A keyword file chosen from the start menu: read whole, then run in the fixed order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The reflection steps of a keyword file run in their fixed order whatever the order of
// the lines: R_int, the extinction rules, then the agreement with the space group. A MERGE
// line is no step of the batch run.
TEST(MenuKeywordFile, ReflectionStepsRunInTheirFixedOrder) {
    write_file("dipyridyl.hkl", odx_test::file_text(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_unmerged.hkl"));
    std::remove("dipyridyl_merge.hkl");
    const char* const orders[] = {"SEARCH_EXTI\nMERGE\nRINT\n", "RINT\nMERGE\nSEARCH_EXTI\n"};
    for (const char* lines : orders) {
        SCOPED_TRACE(lines);
        auto screen = run_from_menu(std::string("CELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE 0.71073\n"
                                                "SPGR P 21/c\n") + lines + "FILE dipyridyl.hkl\n");
        const int rint = find_line(screen, "     ... R_internal calculation in P 21/c ...");
        const int rules = find_prefix(screen, "   33  hkl    k=2n+1 and l=2n+1");
        const int agreement = find_line(screen, "    Reflections in agreement with P 21/c space group:");
        ASSERT_GE(rint, 0);
        EXPECT_GT(rules, rint);
        EXPECT_GT(agreement, rules);
        EXPECT_EQ(count_prefix(screen, "     ... R_internal calculation"), 1);
        EXPECT_FALSE(std::filesystem::exists("dipyridyl_merge.hkl"));
    }
}

// The general keywords of the file are identified once, from the whole line: the words of
// a trailing comment are further arguments, and a list keyword adds one entry.
TEST(MenuKeywordFile, GeneralKeywordsTakeTheWholeLineOnce) {
    auto screen = run_from_menu("CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nATOM C2 C 0.1 0 0\n"
                                "X_WAVE MO ! CU\nDIST C1 C2\nBARY C1 C2\n");
    EXPECT_GE(find_prefix(screen, "    Mo     0.70932"), 0);
    EXPECT_GE(find_prefix(screen, "    Cu     1.54060"), 0);
    EXPECT_EQ(find_prefix(screen, "    Ag "), -1);
    EXPECT_EQ(count_prefix(screen, "                . d(C1     - C2    ) =    0.50000 A"), 1);
    EXPECT_EQ(find_prefix(screen, "    ==> Centroid #:   2"), -1);
}

// In a batch run WRITE_CELL lists the cell as the cell step does, whatever its Cartesian
// option, and MU is no step: the chemistry steps compute the absorption once.
TEST(MenuKeywordFile, WriteCellListsTheCellAndMuAddsNoStep) {
    auto screen = run_from_menu("CELL 5 6 7 90 100 90\nWAVE 1.5406\nCONT Fe 8 O 12\nZUNIT 4\nMU\n"
                                "WRITE_CELL CART_A\n");
    EXPECT_EQ(count_prefix(screen, "            Crystallographic unit cell"), 2);
    EXPECT_EQ(find_prefix(screen, "           Metric information:"), -1);
    EXPECT_EQ(count_prefix(screen, "           Absorption coefficient calculation  (mu)"), 1);
}

}  // namespace
