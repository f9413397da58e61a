// CELL lines run end to end: the count of CELL words is looked at only for a cell typed
// (a cell file may be followed by other words), and seven words are a wavelength and six
// whole numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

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

}  // namespace
