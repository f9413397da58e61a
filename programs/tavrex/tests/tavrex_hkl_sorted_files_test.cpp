// Sorted and shell files: which reflections are listed, run end to end by the built
// calculator.
#include <gtest/gtest.h>

#include <string>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

// The OUT option of the last SHELL keyword lists the excluded reflections of every file
// written after it, a sorted file too (the range of that SHELL keyword holds for it).
TEST(SortedFileListings, ShellOutListsTheExcludedReflectionsOfALaterSort) {
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   3   0   0   20.00    2.00\n   2   0   0   50.00    5.00\n");
    auto r = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSHELL D 4 6 OUT\nSORT D\n");
    int sort = find_line(r.log, "    >> Input command: SORT D");
    ASSERT_GE(sort, 0);
    int listed = find_line(r.log, "  List of excluded reflections:", sort);
    ASSERT_GE(listed, 0);
    EXPECT_EQ(r.log[listed + 1], "    h   k   l      F2  sig_F2          d_hkl");
    EXPECT_EQ(r.log[listed + 3], "    3   0   0   20.00    2.00        3.33333");
    EXPECT_EQ(r.log[listed + 4], "    1   0   0  100.00   10.00       10.00000");
}

}  // namespace
