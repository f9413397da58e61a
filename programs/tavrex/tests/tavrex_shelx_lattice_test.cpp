// The LATT card of a written instruction file gives the group back when the file is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

TEST(ShelxLattice, InstructionFileOfAGroupWithItsCentreOffTheOriginReadsBackToThatGroup) {
    struct Case {
        const char* group;
        const char* latt;
        const char* read_back;  // the group the file gives
    } cases[] = {
        {"P n n n:1", "LATT     -1", "     >> SPACE GROUP : P n n n"},
        {"P n n n:2", "LATT      1", "     >> SPACE GROUP : P n n n"},
        {"P 21/c", "LATT      1", "     >> SPACE GROUP : P 1 21/c 1"},
    };
    for (const auto& c : cases) {
        // The cell content gives the atom its SFAC number: without it the atom line holds
        // "?", no atom is read and the read-back run fails.
        auto w = run_keywords(std::string("TITL t\nCELL 5 6 7 90 90 90\nSPGR ") + c.group +
                              "\nATOM C1 C 0.1 0.2 0.3\nCONT C 8\nCREATE_INS\n");
        ASSERT_EQ(w.status, 0) << c.group;
        auto ins = odx_test::file_lines("tavrex.ins");
        EXPECT_GE(find_line(ins, c.latt), 0) << c.group;
        auto r = run_keywords("READ_INS tavrex.ins\n");
        ASSERT_EQ(r.status, 0) << c.group;
        EXPECT_GE(find_prefix(r.log, c.read_back), 0) << c.group;
    }
}

}  // namespace

namespace {

// C 2/c: the instruction file gives the C centring by LATT 7 and one SYMM card.
const char* const c2c_ins =
    "TITL test in C 2/c\nCELL 0.71073 5.0 6.0 7.0 90.000 100.000 90.000\nZERR 4.00 0.001 0.001 0.001 0.000 0.010 0.000\n"
    "LATT 7\nSYMM -X, Y, -Z+1/2\nSFAC C O\nUNIT 8 8\nL.S. 10\nFVAR 1.0 0.5\n"
    "C1    1   0.100000   0.200000   0.300000   11.00000   0.02000\nHKLF 4\nEND\n";

// The instruction file, with the matrix after its END, read whole from the start menu.
run_result run_from_menu(const std::string& file) {
    write_file("tavrex.ini", "[OPTIONS]\nskip_start_menu = 0\n");
    write_file("menu.txt", "2\n" + file + "\n0\n");
    run_result r;
    r.status = std::system(("'" + std::string(TAVREX_BINARY) + "' < menu.txt > screen.txt 2>&1").c_str());
    for (auto& line : odx_test::file_lines("tavrex.log")) r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
    std::remove("tavrex.ini");
    return r;
}

TEST(ShelxLattice, TransformedInstructionFileCarriesTheCentringOfTheNewAxes) {
    struct Case {
        const char* matrix;
        const char* latt;
        const char* symm;
        const char* group;
    } cases[] = {
        {"0 0 1 0 -1 0 1 0 0", "LATT    5", "SYMM -x+1/2,+y,-z", "  > New Space group: A 1 2/a 1"},  // a and c exchanged
        {"1 0 1 0 1 0 0 0 1", "LATT    2", "SYMM -x,+y,-z+1/2", "  > New Space group: I 1 2/c 1"},   // a' = a + c
        {"1 0 0 0 1 0 0 0 1", "LATT    7", "SYMM -x,+y,-z+1/2", "  > New Space group: C 1 2/c 1"},
    };
    for (const auto& c : cases) {
        write_file("c2c.ins", std::string(c2c_ins) + "MAT " + c.matrix + "\n");
        auto r = run_from_menu("c2c.ins");
        ASSERT_EQ(r.status, 0) << c.matrix;
        auto written = odx_test::file_lines("TAVREX_new.ins");
        ASSERT_GE(written.size(), 5u) << c.matrix;
        EXPECT_EQ(written[3], c.latt) << c.matrix;
        EXPECT_EQ(written[4], c.symm) << c.matrix;
        // The group the new cards give, reported after them.
        int cards = find_prefix(r.log, "  SYMM#  1: ");
        ASSERT_GE(cards, 0) << c.matrix;
        EXPECT_GE(find_line(r.log, c.group, cards), 0) << c.matrix;
    }
}

// The cards of axes that a rotation exchanges stay whole: with the identity, the fourfold
// -y,x,z of P 4 keeps its letters, and the group the new cards give is P 4 again.
TEST(ShelxLattice, TransformedCardsKeepTheAxesTheyExchange) {
    write_file("p4.ins",
               "TITL test in P 4\nCELL 0.71073 5.0 5.0 7.0 90.000 90.000 90.000\n"
               "ZERR 4.00 0.001 0.001 0.001 0.000 0.000 0.000\nLATT -1\nSYMM -X, -Y, Z\nSYMM -Y, X, Z\nSYMM Y, -X, Z\n"
               "SFAC C\nUNIT 4\nL.S. 10\nFVAR 1.0\n"
               "C1    1   0.100000   0.200000   0.300000   11.00000   0.02000\nHKLF 4\nEND\nMAT 1 0 0 0 1 0 0 0 1\n");
    auto r = run_from_menu("p4.ins");
    ASSERT_EQ(r.status, 0);
    auto written = odx_test::file_lines("TAVREX_new.ins");
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(written.begin() + 4, written.begin() + 7),
              (std::vector<std::string>{"SYMM -x,-y,+z", "SYMM -y,+x,+z", "SYMM +y,-x,+z"}));
    EXPECT_GE(find_line(r.log, "  SYMM#  2: -y,  +x,  +z"), 0);
    EXPECT_GE(find_prefix(r.log, "  > New Space group: P 4"), 0);
}

}  // namespace
