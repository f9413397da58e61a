// Atoms named by their labels (with operator suffixes) in the geometry keywords, and the
// traces of the lookup in the debug file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Log lines after the echo of `command` up to the blank line that opens the next echo.
std::vector<std::string> block_after(const run_result& r, const std::string& command) {
    // find_line gives a negative index when the echo is absent; the result is then an empty
    // vector, which the size assertions below catch.
    int start = find_line(r.log, "    >> Input command: " + command);
    std::vector<std::string> lines;
    if (start < 0) return lines;
    // Collection begins two lines under the echo, so the line directly below it is not part of the
    // block.
    for (int i = start + 2; i < static_cast<int>(r.log.size()); ++i) {
        bool closing = r.log[i].rfind("   All TAVREX results are stored", 0) == 0;
        if (closing || r.log[i].rfind("    >> Input command:", 0) == 0) {
            // The lines dropped here belong to what follows: two before the closing message, one
            // before another echo. An empty block stays empty.
            for (int blank = closing ? 2 : 1; blank > 0 && !lines.empty(); --blank) lines.pop_back();
            break;
        }
        lines.push_back(r.log[i]);
    }
    return lines;
}

const std::string atoms = "CELL 5 6 7 90 90 90\nATOM C1 C 0.1 0.2 0.3\nATOM C2 C 0.3 0.2 0.3\nATOM C3 C 0.5 0.2 0.3\n";

TEST(LabelLookup, WrongLabelMessageHasOnlyTheBlankLineBeforeIt) {
    // Every lookup failure but this one stands between two blank lines.
    auto r = run_keywords(atoms + "DIST C1 C2_$*\nDIFF C2_$* C1\nDIST C1 C9\n");
    const std::vector<std::string> head = {" ", "    . DISTANCES CALCULATIONS", "    ------------------------", " "};
    auto dist = block_after(r, "DIST C1 C2_$*");
    std::vector<std::string> want = head;
    // The whole block is compared, so a blank line after the message would fail the test as well.
    want.insert(want.end(), {" ", " ... Wrong input label ..."});
    EXPECT_EQ(dist, want);
    auto diff = block_after(r, "DIFF C2_$* C1");
    ASSERT_GE(diff.size(), 2u);
    EXPECT_EQ(diff.back(), " ... Wrong input label ...");
    EXPECT_EQ(diff[diff.size() - 2], " ");
    // This is the last command, so two lines before the closing message are already removed and
    // the final blank checked here belongs to the lookup message.
    auto missing = block_after(r, "DIST C1 C9");
    ASSERT_GE(missing.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(missing.end() - 3, missing.end()),
              (std::vector<std::string>{" ", "   ... C9 atom not available ...", " "}));
}

TEST(LabelLookup, DebugTraceNamesTheRequestList) {
    auto r = run_keywords("&DEBUG_2\n" + atoms + "DIST C1 C2\nDIFF C1 C2\nANG C1 C2 C3\nPLANE C1 C2 C3\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    // lookups is the number of labels in the command: two for DIST and DIFF, three for ANG.
    struct Case { const char* routine; const char* kind; int lookups; };
    const Case cases[] = {{"CALCUL_DISTANCES", "DIST", 2}, {"CALCUL_DIFFERENCE_VECTOR", "DIFF", 2},
                          {"CALCUL_ANGLES", "ANG", 3}};
    for (const auto& c : cases) {
        int at = find_line(d, std::string(" . debug_level 2 :  routine = ") + c.routine);
        ASSERT_GE(at, 0) << c.routine;
        // The lookup traces must follow the routine's own line without a gap, at + 1 to at + 3 for
        // ANG.
        for (int k = 1; k <= c.lookups; ++k)
            EXPECT_EQ(d[at + k], std::string(" . debug_level 2 :  routine = GET_LABEL_ATOM_COORD (") + c.kind + ")")
                << c.routine;
    }
    // For PLANE the three lookups are counted over the whole file; their position is left open.
    EXPECT_EQ(count_prefix(d, " . debug_level 2 :  routine = GET_LABEL_ATOM_COORD (PLANE)"), 3);
}

}  // namespace
