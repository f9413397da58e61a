// The listings of the current data name themselves in the level-2 trace of the debug file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

std::string routine(const char* name) { return std::string(" . debug_level 2 :  routine = ") + name; }

// The cell listing with standard deviations formats each of them through the esd formatter.
TEST(RoutineTraces, CellEsdFormatterNamesItself) {
    auto r = run_keywords("&DEBUG_2\nCELL 5 6 7 90 100 90\nCELL_ESD 0.001 0.001 0.001 0 0.01 0\n");
    EXPECT_GE(find_line(r.log, "                 .     a =     5.0000(10) A"), 0);
    EXPECT_GE(find_line(odx_test::file_lines("tavrex_debug.txt"), routine("FORMAT_CELL_ESD")), 0);
}

// An archive CIF given on the command line fills the accent table for the author's texts;
// filling the table is no routine of the trace.
TEST(RoutineTraces, AccentTableLeavesNoTrace) {
    std::filesystem::create_directories("accents_1");
    write_file("accents_1/archive.cif", "data_j\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                                        "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n");
    std::string command = "cd accents_1 && '" + std::string(TAVREX_BINARY) + "' archive.cif DEBUG_2 < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto d = odx_test::file_lines("accents_1/tavrex_debug.txt");
    EXPECT_EQ(find_line(d, routine("SET_ACCENT_TABLE")), -1);
    // The banner of the start, line by line in its frame.
    for (const char* r : {"SET_HEADER_TEXT", "WRITE_HEADER_LINE", "WRITE_FRAMED_LINE"})
        EXPECT_GE(find_line(d, routine(r)), 0) << r;
}

// Every line of the data-collection report passes through the tag converter, which names
// itself each time.
TEST(RoutineTraces, ReportConverterNamesItselfForEachLine) {
    write_file("nreport.html", "<H2>Crystal data</H2>\n<TR><TD>a</TD></TR>\n20&deg;C\n");
    run_keywords("&DEBUG_2\nREAD_NREPORT\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    int at = find_line(d, routine("READ_NREPORT_HTML"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(find_line(d, routine("HTML_TO_TEXT"), at + 1), at + 1);
    EXPECT_EQ(std::count(d.begin(), d.end(), routine("HTML_TO_TEXT")), 3);
}

// A C-centred monoclinic lattice gives conventional cells and their C-centred equivalents:
// both report routines name themselves after the reduction routine.
TEST(RoutineTraces, ConventionalCellReportsNameThemselves) {
    run_keywords("&DEBUG_2\nCELL 5 6 7 90 100 90\nREDUCE_CELL C\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    int at = find_line(d, routine("CALCUL_REDUCED_CELL"));
    ASSERT_GE(at, 0);
    int cell = find_line(d, routine("WRITE_CONVENTIONAL_CELL"), at);
    ASSERT_GT(cell, at);
    EXPECT_EQ(find_line(d, routine("WRITE_C_CENTRED_EQUIVALENT"), cell), cell + 1);
}

// The table builders, listings and file writers of the atomic-data, symmetry and geometry
// keywords name themselves in the level-2 trace when they are entered.
TEST(RoutineTraces, KeywordRoutinesNameThemselves) {
    struct Case {
        const char* keywords;
        std::vector<const char*> routines;
    } cases[] = {
        {"MAG Mn3+\n", {"WRITE_MAG_ION_FEATURES", "INIT_MAG_3D_IONS", "INIT_MAG_4F_IONS"}},
        {"MENDEL Fe\n",
         {"WRITE_ATOMIC_FEATURES", "WRITE_ATOMIC_FEATURES_FROM__ODX", "WRITE_ATOMIC_FEATURES_FROM_ATOME_MODULE",
          "WRITE_X_RAYS_SCATT_FACTORS", "WRITE_X_RAYS_ANOMALOUS_FACTORS", "INIT_ELEMENT_SYMBOLS", "INIT_ELEMENT_DATA",
          "FILL_NEUTRON_SCATTERING_DATA", "FILL_RESONANCE_B_TABLES", "FILL_XRAY_ATTENUATION_TABLE"}},
        {"SHANNON Fe\n", {"INIT_SHANNON_TABLE"}},
        {"DATA_NEUTRONS PLOT\n", {"WRITE_PLOT_FILE_HEADER"}},
        {"WAVE 1.0\nSTL 0.15\n", {"X_SPACE_CALCULATION"}},
        {"CELL 5 5 5 90 90 90\nSPGR P m -3 m\n", {"CREATE_CELL_TYPE", "GET_OP_MAT"}},
        {"DIST\n", {"WRITE_ARGUMENT_WARNING"}},
        {"CELL 5 5 5 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nATOM C2 C 0.2 0 0\nCONN C1 2.0\n", {"TAKE_OPTION_WORD"}},
        {"MAN_HTML\n", {"SET_PROGRAM_DESCRIPTION", "SET_COMMAND_LINE_HELP"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("tavrex_debug.txt");
        run_keywords(std::string("&DEBUG_2\n") + c.keywords);
        auto d = odx_test::file_lines("tavrex_debug.txt");
        for (const char* r : c.routines) EXPECT_GE(find_line(d, routine(r)), 0) << c.keywords << r;
    }
}

}  // namespace
