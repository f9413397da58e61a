// The LATT card of a written instruction file gives the group back when the file is read.
#include <gtest/gtest.h>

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
        auto w = run_keywords(std::string("TITL t\nCELL 5 6 7 90 90 90\nSPGR ") + c.group +
                              "\nATOM C1 C 0.1 0.2 0.3\nCREATE_INS\n");
        ASSERT_EQ(w.status, 0) << c.group;
        auto ins = odx_test::file_lines("tavrex.ins");
        EXPECT_GE(find_line(ins, c.latt), 0) << c.group;
        auto r = run_keywords("READ_INS tavrex.ins\n");
        ASSERT_EQ(r.status, 0) << c.group;
        EXPECT_GE(find_prefix(r.log, c.read_back), 0) << c.group;
    }
}

}  // namespace
