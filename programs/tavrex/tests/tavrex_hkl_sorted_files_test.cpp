// Sorted and shell files: which reflections are listed, run end to end by the built
// calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A typed range whose minimum lies above its maximum: for d the run stops there, and a
// stopped run is a failed one; for intensities the file is written with nothing kept.
TEST(SortedFileListings, ReversedTypedRangeStopsForDAndKeepsNothingForIntensities) {
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   2   0   0   50.00    5.00\n");
    auto d = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSORT D\n", "6 2\n");
    EXPECT_NE(d.status, 0);
    EXPECT_GE(find_line(d.log, " !!! Min_value > Max_value !!!"), 0);
    EXPECT_LT(find_prefix(d.log, "  >>> s_sort_d.hkl file has been created."), 0);

    auto i = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSORT INT\n", "100 10\n");
    EXPECT_EQ(i.status, 0);
    int reversed = find_line(i.log, " !!! Min_value > Max_value !!!");
    ASSERT_GE(reversed, 0);
    int created = find_line(i.log, "  >>> s_sort_i.hkl file has been created.", reversed);
    ASSERT_GE(created, 0);
    EXPECT_EQ(i.log[created + 1], "     . number of reflections          :        0");
}

// OUT lists the kept reflections of a sort by d; the intensity sorts list none.
TEST(SortedFileListings, OutListsTheKeptReflectionsOfARangeSortOnly) {
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   2   0   0   50.00    5.00\n");
    auto d = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSORT D OUT_5\n", "1 20\n");
    int sort = find_line(d.log, "    >> Input command: SORT D OUT_5");
    ASSERT_GE(sort, 0);
    EXPECT_GE(find_line(d.log, "    h   k   l      F2     sig          d (A)", sort), 0);
    EXPECT_GE(find_prefix(d.log, "    1   0   0  100.00   10.00", sort), 0);
    for (const char* key : {"INT", "ISIG"}) {
        SCOPED_TRACE(key);
        auto i = run_keywords(std::string("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSORT ") + key + " OUT_5\n",
                              "0 1000\n");
        int at = find_line(i.log, std::string("    >> Input command: SORT ") + key + " OUT_5");
        ASSERT_GE(at, 0);
        int created = find_prefix(i.log, "  >>> s_sort_", at);
        ASSERT_GE(created, 0);
        for (int n = at; n < created; ++n) EXPECT_NE(i.log[n].rfind("    1   0   0", 0), 0u) << i.log[n];
    }
}

// The SORT keyword's OUT option at a position lists the kept reflections of a later shell at
// that position too; the column header comes only when reflection 1 of the list is kept.
TEST(SortedFileListings, SortOutListsTheKeptReflectionsOfAShell) {
    struct shell_case {
        const char* shell;
        bool header;
        std::vector<std::string> kept;
    };
    const shell_case cases[] = {
        {"SHELL D 1.0 3.0 OUT", true,
         {"    5   0   0   20.00    2.00        2.00000", "    4   0   0   50.00    5.00        2.50000"}},
        {"SHELL D 2.2 3.0 OUT", false, {"    4   0   0   50.00    5.00        2.50000"}},
    };
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   4   0   0   50.00    5.00\n   5   0   0   20.00    2.00\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        auto r = run_keywords(std::string("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSORT D OUT_3\n") +
                                  c.shell + "\n",
                              "0 0\n");
        int shell = find_line(r.log, std::string("    >> Input command: ") + c.shell);
        ASSERT_GE(shell, 0);
        int created = find_prefix(r.log, "  >>> s_shell_d.hkl file has been created.", shell);
        ASSERT_GE(created, 0);
        int header = find_line(r.log, "    h   k   l      F2     sig          d (A)", shell);
        EXPECT_EQ(header >= 0 && header < created, c.header);
        int from = shell;
        for (const auto& row : c.kept) {
            int at = find_line(r.log, row, from);
            ASSERT_GE(at, 0) << row;
            EXPECT_LT(at, created) << row;
            from = at + 1;
        }
    }
}

}  // namespace
