// HKLF 5 files of the twin tools: the twin law of the obverse/reverse file, and a file that
// cannot be written; run end to end by the built calculator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

TEST(ObverseReverseFiles, ObverseReverseFileThatCannotBeOpenedIsNotAnnounced) {
    write_file("o.hkl", "   0   0   3  100.00   10.00\n   1   0   1   40.00    4.00\n");
    std::filesystem::create_directory("o_hklf5.hkl");
    auto r = run_keywords("FILE o.hkl NO_STAT\nOBV_REV\n");
    EXPECT_NE(r.status, 0);
    EXPECT_GE(find_line(r.log, "   >>> Error opening the o_hklf5.hkl file <<<"), 0);
    EXPECT_EQ(find_prefix(r.log, "   >>>>> o_hklf5.hkl file has been created"), -1);
}

// OBV_REV 2 takes the twofold axis along a - b, and OBV_REV without an argument keeps the
// law of the last choice: 0 0 3 gets its twin component 0 0 -3 both times; OBV_REV 1
// takes the one along the threefold axis again.
TEST(ObverseReverseFiles, ObverseReverseWithoutArgumentKeepsTheLastLaw) {
    write_file("o.hkl", "   0   0   3  100.00   10.00\n");
    run_keywords("FILE o.hkl NO_STAT\nOBV_REV 2\n");
    ASSERT_FALSE(odx_test::file_lines("o_hklf5.hkl").empty());
    EXPECT_EQ(odx_test::file_lines("o_hklf5.hkl")[0].substr(0, 32), "   0   0  -3  100.00   10.00  -2");
    run_keywords("FILE o.hkl NO_STAT\nOBV_REV 2\nOBV_REV\n");
    ASSERT_FALSE(odx_test::file_lines("o_hklf5.hkl").empty());
    EXPECT_EQ(odx_test::file_lines("o_hklf5.hkl")[0].substr(0, 32), "   0   0  -3  100.00   10.00  -2");
    run_keywords("FILE o.hkl NO_STAT\nOBV_REV 2\nOBV_REV 1\n");
    ASSERT_FALSE(odx_test::file_lines("o_hklf5.hkl").empty());
    EXPECT_EQ(odx_test::file_lines("o_hklf5.hkl")[0].substr(0, 32), "   0   0   3  100.00   10.00  -2");
}

}  // namespace
