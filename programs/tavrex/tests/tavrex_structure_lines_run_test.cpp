// Structure-description lines of a keyword file run end to end: the echo lines of ATOM
// and HKL with a space group, the read error of SIZE, the cell of a long CELL line, and the
// file requests the structure identification takes with their words ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

struct line_case {
    const char* keywords;
    const char* line;  // a screen line the run writes
    bool present;
};

TEST(StructureLines, EchoAndErrorLines) {
    const std::vector<line_case> cases = {
        {"SPGR P 21/c\nATOM O1 O 0.1 0.2 0.3 1.5 0.5\n",
         "    > ATOM:     O1     O  0.100000  0.200000  0.300000  1.500000  0.500000      m =   4", true},
        {"SPGR P 21/c\nATOM O1 O 0.1 0.2 0.3\n", "    > ATOM:     O1     O  0.100000  0.200000  0.300000      m =   4",
         true},
        {"SPGR F m -3 m\nHKL 1 1 1\n", "    > HKL:   1.00  1.00  1.00      mult =   8", true},
        {"SPGR P 21/c\nHKL 1 1 0\n", "    > HKL:   1.00  1.00  0.00      mult =   4", true},
        // the read error of SIZE is the three lines of every failed number read
        {"SIZE 0.1 X 0.3\n", "   >> Error reading file at line: SIZE !", true},
        {"SIZE 0.1 X 0.3\n", "     >> Error reading file at line: SIZE !", false},
        // from eight words on, the first six are the cell
        {"CELL 5 6 7 90 95 90 X Y\n",
         "    > CELL PARAMETERS:      5.00000     6.00000     7.00000    90.00000    95.00000    90.00000", true},
        {"CELL 5 6 7 90 95 90 X Y\n", "   >> Error reading file at line: CELL !", false},
        {"CELL 5 6 7 90 95 90 100 110 120\n",
         "    > CELL PARAMETERS:      5.00000     6.00000     7.00000    90.00000    95.00000    90.00000", true},
        // seven words are still a wavelength and a cell
        {"CELL 0.71073 5 6 7 90 95 90\n", "    > WAVELENGTH (A):   0.71073", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        run_keywords(c.keywords);
        const auto s = odx_test::file_lines("screen.txt");
        EXPECT_EQ(find_line(s, c.line) >= 0, c.present) << c.line;
    }
}

// Argument words that do not read in free format (fewer items than blank-separated fields):
// the error line after an empty line, and the line does nothing more.
TEST(StructureLines, ArgumentWordsThatDoNotRead) {
    const struct {
        const char* keywords;
        const char* error;  // the error line, or a line of the words read
        const char* absent;
    } cases[] = {
        {"CELL 5 , 6\n", " ... Error reading CELL arguments ...", "   >> Error reading file at line: CELL !"},
        {"CELL 5 , 6\n", " ... Error reading CELL arguments ...", "  > CELL PARAMETERS:"},
        {"TITL 1 , 2\n", " ... Error reading TITL arguments ...", "  . TITL:"},
        // a comma after a value and a quoted word with a blank read
        {"CELL 5, 6\n", "  > CELL PARAMETERS:      5.00000     5.00000     6.00000",
         " ... Error reading CELL arguments ..."},
        {"TITL 'x y'\n", "  . TITL: 'X Y'", " ... Error reading TITL arguments ..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        const auto r = run_keywords(c.keywords);
        const int at = find_prefix(r.log, c.error);
        ASSERT_GE(at, 1);
        if (std::string(c.error).find("Error") != std::string::npos) {
            EXPECT_EQ(r.log[at - 1], " ");
        }
        EXPECT_EQ(find_prefix(r.log, c.absent), -1);
    }
}

// The file requests of the structure identification take no words: NO_H of CREATE_INS
// leaves the hydrogen atoms in the SHELX file, and the words are not reported as unknown.
TEST(StructureLines, FileRequestsIgnoreTheirWords) {
    run_keywords(
        "CELL 5 6 7 90 90 90\nSPGR P 21/c\nATOM C1 C 0.1 0.2 0.3\nATOM H1 H 0.2 0.2 0.3\n"
        "CREATE_INS NO_H\n");
    const auto ins = odx_test::file_lines("tavrex.ins");
    EXPECT_GE(find_prefix(ins, "C1 "), 0);
    EXPECT_GE(find_prefix(ins, "H1 "), 0);
    for (const char* k : {"CREATE_ACE X", "CREATE_CEL X", "CREATE_CFL X", "CREATE_KVS POLY", "CREATE_INS NO_H"}) {
        SCOPED_TRACE(k);
        run_keywords(std::string("CELL 5 6 7 90 90 90\n") + k + "\n");
        const auto s = odx_test::file_lines("screen.txt");
        EXPECT_LT(find_prefix(s, "    > Unknown"), 0);
    }
}

}  // namespace
