// Two structures read one after the other in a run: the second one's computations take the
// volume of its own cell, not the volume left by the first.
#include <gtest/gtest.h>

#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

TEST(CifTwoStructures, SecondStructureHasTheVolumeOfItsCell) {
    const std::string checks = std::string(TEST_DATA_DIR) + "/checks/";
    for (const char* f : {"zircon.cif", "rutile.cif"}) write_file(f, odx_test::file_text(checks + f));
    // Rutile: _cell_volume 62.36654090 A3 for 12 atoms in the cell (the file's formula
    // Ti2 O4 times its Z of 2).
    const std::string mean_volume = "    >> Mean no H atomic volume (A3)         =     5.197";
    auto alone = run_keywords("READ_CIF rutile.cif\n");
    ASSERT_EQ(alone.status, 0);
    EXPECT_EQ(count_prefix(alone.log, mean_volume), 1);
    auto after = run_keywords("READ_CIF zircon.cif\nREAD_CIF rutile.cif\n");
    ASSERT_EQ(after.status, 0);
    EXPECT_EQ(count_prefix(after.log, mean_volume), 1);
    EXPECT_EQ(count_prefix(after.log, "    >> Density (g/cm3)                      =     8.510"), 1);
}

}  // namespace
