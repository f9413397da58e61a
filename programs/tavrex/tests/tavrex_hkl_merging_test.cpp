// Agreement of symmetry-equivalent reflections on small lists whose figures are worked out
// by hand, run end to end by the built calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// In P 2/m: 1 2 3, -1 2 -3 and 1 -2 3 (100, 110, 90, sigma 1) are one group of mean 100,
// scatter sqrt(200/3) = 8.165; 2 0 0 and -2 0 0 (100, 101, sigma 2) a second group of mean
// 100.5 whose scatter 0.5 is below its members' mean sigma 2. R_int = (20 + 1) / (300 + 201);
// <sig> = (8.165 + 2) / 2.
TEST(ReflectionAgreement, GroupSigmaIsTheLargerOfScatterAndMembersMeanSigma) {
    write_file("m.hkl", "   1   2   3  100.00    1.00\n  -1   2  -3  110.00    1.00\n   1  -2   3   90.00    1.00\n"
                        "   2   0   0  100.00    2.00\n  -2   0   0  101.00    2.00\n");
    auto r = run_keywords("CELL 10 11 12 90 100 90\nWAVE 0.71073\nSPGR P 2/m\nFILE m.hkl NO_STAT\nRINT\n");
    EXPECT_GE(find_line(r.log, "  . Number of valid independent reflections            :        2"), 0);
    EXPECT_GE(find_line(r.log, "  . R_int (%)     =   4.19"), 0);
    EXPECT_GE(find_line(r.log, "  . <sig> for equiv. reflections   =     5.08"), 0);
}

// The same figure on a real list, against cctbx's grouping (tools/tavrex_hkl_group_sigma.py).
TEST(ReflectionAgreement, MeanGroupSigmaOfARealListAgreesWithCctbx) {
    write_file("dipyridyl.hkl", odx_test::file_text(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_unmerged.hkl"));
    std::string expected;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_group_sigma_expected.txt"))
        if (row.size() == 2 && row[0] == "mean_group_sigma") expected = row[1];
    ASSERT_FALSE(expected.empty());
    auto r = run_keywords("CELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE 0.71073\nSPGR P 21/c\nFILE dipyridyl.hkl NO_STAT\nRINT\n");
    EXPECT_GE(find_line(r.log, "  . <sig> for equiv. reflections   = " + std::string(8 - expected.size(), ' ') + expected), 0);
}

}  // namespace
