// UB_MATRIX: the matrix, the cell deduced from it, and no listing file left behind.
#include <gtest/gtest.h>

#include <string>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

TEST(UBMatrix, IdentityMatrixGivesTheUnitCubeAndLeavesNoFile) {
    write_file("tmp_ub.txt", "left from before\n");
    auto r = run_keywords("UB_MATRIX 1 0 0 0 1 0 0 0 1\nWRITE_CELL\n");
    int at = find_line(r.log, "  UB_matrix 11 12 13:     1.00000    0.00000    0.00000");
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.log[at + 1], "  UB_matrix 21 22 23:     0.00000    1.00000    0.00000");
    EXPECT_EQ(r.log[at + 3], " ");
    EXPECT_EQ(r.log[at + 4], " => Parameters deduced from the UB matrix");
    EXPECT_EQ(r.log[at + 5], " => Direct     cell dimensions:      1.00000     1.00000     1.00000      90.0000  90.0000  90.0000");
    EXPECT_EQ(r.log[at + 7], " ");
    EXPECT_EQ(find_line(r.log, "left from before"), -1);
    EXPECT_FALSE(std::ifstream("tmp_ub.txt").good());
    // The deduced cell is the current cell: its volume is that of the new cell.
    EXPECT_GE(find_line(r.log, "                 . unit cell volume :            1.00 A3"), 0);
}

TEST(UBMatrix, ColumnOrderRowOrderAndRefusedForms) {
    auto r = run_keywords("UB_MATRIX 0.1 0 0.05 0 0.2 0 0 0 0.25\nUB_MATRIX 0.1 0 0 0 0.2 0 0.05 0 0.25 P4P\n"
                          "UB_MATRIX 1 0 0 0 1 0 0 0 1 ROWS\nUB_MAT 1 2 3\n");
    // Both orders give UB(3,1) = 0.05.
    EXPECT_EQ(count_prefix(r.log, "  UB_matrix 31 32 33:     0.05000    0.00000    0.25000"), 2);
    EXPECT_EQ(count_prefix(r.log, " => Direct     cell dimensions:     10.00000     5.00000     4.47214      90.0000 116.5650  90.0000"), 2);
    EXPECT_EQ(find_prefix(r.log, "  UB_matrix 11 12 13:     1.00000"), -1);
    EXPECT_GE(find_line(r.log, "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."), 0);
}

}  // namespace
