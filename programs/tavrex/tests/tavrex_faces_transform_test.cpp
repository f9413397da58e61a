// Crystal faces carried into new axes by MAT: the new faces file, and a file that cannot be
// made is not announced as made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string faces = std::string(TEST_DATA_DIR) + "/readers/crystal.faces";

TEST(FacesFileOutput, NewFacesFileOrNoClaimOfIt) {
    write_file("crystal.faces", odx_test::file_text(faces));
    std::filesystem::remove_all("crystal_new.faces");
    auto r = run_keywords("READ_FACES crystal.faces\nMAT 0 1 0 0 0 1 1 0 0\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "crystal_new.faces has been created."), 0);
    auto lines = odx_test::file_lines("crystal_new.faces");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "# CELL     6.2000    7.3000    5.1000  101.5000   90.0000   90.0000");
    EXPECT_EQ(lines[4], "FACE      1     1     0    0.1000");

    // A folder in the way of the new file: the run fails and claims no file.
    std::filesystem::remove("crystal_new.faces");
    std::filesystem::create_directory("crystal_new.faces");
    auto f = run_keywords("READ_FACES crystal.faces\nMAT 0 1 0 0 0 1 1 0 0\n");
    EXPECT_NE(f.status, 0);
    EXPECT_LT(find_line(f.log, "crystal_new.faces has been created."), 0);
    std::filesystem::remove_all("crystal_new.faces");
}

TEST(FacesFileOutput, TheFaceTextsOfAP4PFileMakeNoNewFacesFile) {
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/readers/sample.p4p", "faces.p4p",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove("absorb_new.ins");
    auto r = run_keywords("READ_P4P faces.p4p\nMAT 0 1 0 0 0 1 1 0 0\n");
    EXPECT_GE(find_prefix(r.log, "  Transformation matrix for atomic coordinates:"), 0);
    EXPECT_LT(find_prefix(r.log, "absorb_new.ins has been created."), 0);
    EXPECT_FALSE(std::filesystem::exists("absorb_new.ins"));
}

}  // namespace
