// The listings of the current data name themselves in the level-2 trace of the debug file.
#include <gtest/gtest.h>

#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

TEST(ListingTraces, EveryListingRoutineIsTraced) {
    run_keywords("&DEBUG_2\nWAVE 1.0\nWRITE_WAVE\nCELL 5 5 5 90 90 90\nSUPERCELL 2 2 1\nLST_SG triclinic\n"
                 "WRITE_BEAM\nZUNIT 4\nWRITE_ZUNIT\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    for (const char* routine : {"WRITE_WAVE_FEATURES", "WRITE_SUPERCELL", "WRITE_SPACE_GROUP", "WRITE_BEAM_FEATURES",
                                "WRITE_ZUNIT_FEATURES"})
        EXPECT_GE(find_line(d, std::string(" . debug_level 2 :  routine = ") + routine), 0) << routine;
}

// The matrix check and the CEL writer write their own " . routine : " lines, straight to
// the debug file, not the common trace line.
TEST(ListingTraces, MatrixCheckAndCelWriterTraceLines) {
    run_keywords("&DEBUG_2\nMATR 1 0 0 0 1 0 0 0 1\nCREATE_CEL\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_GE(find_line(d, " . routine : CHECK_MATRICE"), 0);
    EXPECT_GE(find_line(d, " . routine : CREATE_CEL_FROM_CIF"), 0);
    EXPECT_EQ(find_line(d, " . debug_level 2 :  routine = CHECK_MATRICE"), -1);
    EXPECT_EQ(find_line(d, " . debug_level 2 :  routine = CREATE_CEL_FROM_CIF"), -1);
}

}  // namespace
