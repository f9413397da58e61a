// HKLF 5 files of the twin tools that cannot be written: the report says so and claims no
// file, and the run fails; run end to end by the built calculator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

TEST(TwinFileErrors, ObverseReverseFileThatCannotBeOpenedIsNotAnnounced) {
    write_file("o.hkl", "   0   0   3  100.00   10.00\n   1   0   1   40.00    4.00\n");
    std::filesystem::create_directory("o_hklf5.hkl");
    auto r = run_keywords("FILE o.hkl NO_STAT\nOBV_REV\n");
    EXPECT_NE(r.status, 0);
    EXPECT_GE(find_line(r.log, "   >>> Error opening the o_hklf5.hkl file <<<"), 0);
    EXPECT_EQ(find_prefix(r.log, "   >>>>> o_hklf5.hkl file has been created"), -1);
}

}  // namespace
