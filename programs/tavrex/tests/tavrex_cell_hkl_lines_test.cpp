// CELL, WAVE, HKL and SF_HKL lines run end to end: the count of CELL words is looked at
// only for a cell typed (a cell file may be followed by other words), seven words are a
// wavelength and six whole numbers, a line whose numbers do not read adds no requested
// reflection, and a wavelength or a cell given after a reflection file computes its angles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// The program started without a keyword file, the keywords typed at its prompt.
std::vector<std::string> typed_run(const std::string& keywords) {
    write_file("input.txt", keywords + "X\n0\n");
    const std::string command = std::string("'") + TAVREX_BINARY + "' < input.txt > screen.txt 2>&1";
    std::system(command.c_str());
    return odx_test::file_lines("screen.txt");
}

struct line_case {
    const char* keywords;
    const char* line;  // a screen line of the run
    bool present;
};

const char* const cell_567 =
    "    > CELL PARAMETERS:      5.10000     6.20000     7.30000    90.00000    91.00000    90.00000";

TEST(CellHklLines, CellWords) {
    write_file("CELL.P4P", "CELL   5.1000  6.2000  7.3000  90.000  91.000  90.000  230.8\n");
    const std::vector<line_case> cases = {
        // a cell file followed by four more words is read
        {"CELL CELL.P4P A B C D\n", cell_567, true},
        {"CELL CELL.P4P A B C D\n", "    Warning: 6 arguments are mandatory for CELL keyword ...", false},
        {"CELL 5 6 7 90 90\n", "    Warning: 6 arguments are mandatory for CELL keyword ...", true},
        // an esd in brackets is dropped from a cell of six words ...
        {"CELL 5.1(3) 6.2 7.3 90 91 90\n", cell_567, true},
        // ... but the seven words of a wavelength and a cell are read whole
        {"CELL 0.71073 5.1(3) 6.2 7.3 90 91 90\n", "   >> Error reading file at line: CELL !", true},
        {"CELL 0.71073 5.1(3) 6.2 7.3 90 91 90\n", "    > WAVELENGTH (A):   0.71073", false},
        {"CELL 0.71073 5.1 6.2 7.3 90 91 90(1)\n", "   >> Error reading file at line: CELL !", true},
        {"CELL 0.71073 5.1 6.2 7.3 90 91 90\n", cell_567, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        run_keywords(c.keywords);
        const auto s = odx_test::file_lines("screen.txt");
        EXPECT_EQ(find_line(s, c.line) >= 0, c.present) << c.line;
    }
}

const char* const d_100 = "          1.00   0.00   0.00              5.0000";
const char* const d_200 = "          2.00   0.00   0.00              2.5000";

// In a keyword file a failed HKL line adds no entry: the list after it holds the two
// reflections given.
TEST(CellHklLines, FailedHklLineOfAFile) {
    run_keywords("CELL 5 5 5\nHKL 1 0 0\nHKL 1 X 0\nHKL 2 0 0\n");
    const auto s = odx_test::file_lines("screen.txt");
    const int last = find_line(s, "      >> Input command: HKL 2 0 0");
    ASSERT_GE(last, 0);
    const int first = find_prefix(s, d_100, last);
    ASSERT_GE(first, 0);
    EXPECT_EQ(find_prefix(s, d_200, last), first + 1);
    ASSERT_LT(first + 2, static_cast<int>(s.size()));
    EXPECT_EQ(s[first + 2].find_first_not_of(' '), std::string::npos) << s[first + 2];
}

// Typed at the prompt, each HKL or SF_HKL line restarts the list: after a failed one there is
// no reflection of an earlier line left to calculate again.
TEST(CellHklLines, FailedLinesTyped) {
    auto s = typed_run("CELL 5 5 5\nHKL 1 0 0\nHKL 1 X 0\n");
    EXPECT_GE(find_line(s, "   >> Error reading file at line: HKL !"), 0);
    EXPECT_EQ(count_prefix(s, d_100), 1);
    s = typed_run("CELL 5 5 5\nSPGR P 1\nATOM C1 C 0.1 0.2 0.3\nSF_HKL 1 0 0\nSF_HKL 1 X 0\n");
    EXPECT_GE(find_line(s, "   >> Error reading file at line: SFAC_HKL !"), 0);
    EXPECT_EQ(count_prefix(s, "      . Structure factor calculation (X-rays)"), 1);
}

// A reflection file read before the cell or the wavelength: the next WAVE or CELL line
// computes its angles, and says which of the two is still missing.
TEST(CellHklLines, AnglesOfAReflectionFileReadFirst) {
    write_file("small.hkl", "   1   0   0  100.0    10.0\n   2   0   0   50.0     1.0\n   0   1   1   70.0     2.0\n");
    const std::vector<line_case> cases = {
        {"FILE small.hkl NO_STAT\nWAVE 0.71073\n",
         "    !! CELL keyword mandatory for the Rint calculation procedure !!", true},
        {"FILE small.hkl NO_STAT\nCELL 5 5 5\n", "    !! WAVE keyword mandatory for the Rint calculation procedure !!",
         true},
        {"FILE small.hkl NO_STAT\nWAVE 0.71073\nCELL 5 5 5\n",
         "    !! WAVE keyword mandatory for the Rint calculation procedure !!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        run_keywords(c.keywords);
        const auto s = odx_test::file_lines("screen.txt");
        EXPECT_EQ(find_line(s, c.line) >= 0, c.present) << c.line;
    }
}

// HKL and SFAC_HKL keep their reflections apart: an SFAC_HKL line between two HKL lines of a
// keyword file does not take the place of the first HKL reflection in the d-spacing table.
TEST(CellHklLines, SfacHklLeavesTheHklReflections) {
    auto r = run_keywords("CELL 5 5 5 90 90 90\nHKL 1 0 0\nSFAC_HKL 2 0 0\nHKL 3 0 0\n");
    int at = -1;
    for (int i = find_line(r.log, "    . d_hkl CALCULATIONS"); i >= 0; i = find_line(r.log, "    . d_hkl CALCULATIONS", i + 1))
        at = i;
    ASSERT_GE(at, 0);
    const int first = find_prefix(r.log, "        1.00   0.00   0.00", at);
    ASSERT_GE(first, 0);
    EXPECT_EQ(r.log[static_cast<std::size_t>(first + 1)].rfind("        3.00   0.00   0.00", 0), 0u);
    EXPECT_EQ(find_prefix(r.log, "        2.00   0.00   0.00", at), -1);
}

}  // namespace
