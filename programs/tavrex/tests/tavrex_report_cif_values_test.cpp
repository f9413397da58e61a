// The values of the archive CIF kept for the structural report.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string data = std::string(TEST_DATA_DIR) + "/report/";

class ArchiveValues : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::init_CIF_item_record();
        tavrex::report_CIF_texts = {};
        tavrex::CIF_symmetry_operators.clear();
        tavrex::CIF_from_WinGX = false;
        tavrex::open_log(false);
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
};

TEST_F(ArchiveValues, ItemsOfTheArchiveAsTheFileWritesThem) {
    tavrex::archive_CIF_file = data + "archive_values.cif";
    tavrex::get_CIF_parameter();
    const auto& r = tavrex::CIF_item;
    const auto& x = tavrex::report_CIF_texts;
    EXPECT_EQ(tavrex::CIF_data_block, "cu_complex");
    EXPECT_TRUE(tavrex::CIF_from_WinGX);
    EXPECT_TRUE(tavrex::SQUEEZE_applied);
    // A value on the next line, in quotes, left-adjusted.
    EXPECT_EQ(r.chemical_formula_moiety, "C12 H10 Cu N2 O4, 2(H2 O)");
    EXPECT_EQ(r.chemical_formula_sum, "C12 H14 Cu N2 O6");
    EXPECT_EQ(r.chemical_formula_weight, "345.79");  // name in capitals
    EXPECT_EQ(r.symmetry_cell_setting, "monoclinic");  // indented; the first of the two names wins
    EXPECT_EQ(x.space_group_name_HM, "P 21/c");
    EXPECT_EQ(x.space_group_IT_number, "14");
    ASSERT_GE(tavrex::CIF_symmetry_operators.size(), 4u);
    EXPECT_EQ(tavrex::CIF_symmetry_operators[1], "-x, y+1/2, -z+1/2");
    EXPECT_EQ(tavrex::CIF_symmetry_operators[3], "x, -y-1/2, z-1/2");
    // The line that ends the loop is read as an item.
    EXPECT_EQ(r.cell_length_a, "7.1234(5)");
    EXPECT_EQ(r.cell_angle_beta, "101.23(1)");
    EXPECT_EQ(r.cell_formula_units_Z, "2");
    EXPECT_EQ(x.cell_measurement_reflns_used, "2345");
    EXPECT_EQ(x.cell_measurement_theta_max, "27.5");
    EXPECT_EQ(r.exptl_crystal_colour, "pale blue");
    // Two quotes are no value: the next line is.
    EXPECT_EQ(x.exptl_crystal_size_mid, "0.20");
    // Only the whole name matches.
    EXPECT_EQ(r.refine_ls_R_factor_gt, "0.0345");
    EXPECT_EQ(r.diffrn_reflns_av_unetI_netI, "0.0211");
    EXPECT_EQ(x.exptl_absorpt_correction_type, "multi-scan");
    // No value at the end of the file: a blank text.
    EXPECT_EQ(x.exptl_crystal_size_min, "");
    // Items the file does not give keep their start values.
    EXPECT_EQ(r.hydrogen_treatment, "constr");
    EXPECT_EQ(r.refine_ls_wR_factor_ref, "?");
}

TEST_F(ArchiveValues, GroupFromTheOperatorsWhenNoSymbolIsGiven) {
    write_file("ops.cif",
               "data_x\nloop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n'-x, y+1/2, -z+1/2'\n\n"
               "_cell_length_a 5\n");
    tavrex::archive_CIF_file = "ops.cif";
    tavrex::get_CIF_parameter();
    EXPECT_EQ(tavrex::CIF_symmetry_operators[2], "-x, y+1/2, -z+1/2");
    EXPECT_EQ(tavrex::report_CIF_texts.space_group_name_HM, "P 1 21/c 1");
    EXPECT_EQ(tavrex::CIF_item.symmetry_cell_setting, "Monoclinic");
    EXPECT_EQ(tavrex::CIF_item.cell_length_a, "5");
    EXPECT_FALSE(tavrex::SQUEEZE_applied);
    // Without the id item the numbered lines are kept whole.
    write_file("numbered.cif", "loop_\n_space_group_symop_operation_xyz\n1 x,y,z\n_cell_length_b 6\n");
    tavrex::archive_CIF_file = "numbered.cif";
    tavrex::get_CIF_parameter();
    EXPECT_EQ(tavrex::CIF_symmetry_operators[0], "1 x,y,z");
    EXPECT_EQ(tavrex::CIF_item.cell_length_b, "6");
    // The first symbol is kept by a second report.
    EXPECT_EQ(tavrex::report_CIF_texts.space_group_name_HM, "P 1 21/c 1");
}

TEST_F(ArchiveValues, OperatorLoopEndsAtCommentsAndItemsAndAWordlessLineStopsReading) {
    // A loop line beginning with "#" or "!" ends the loop; the items after it are read.
    for (const char* mark : {"#", "!"}) {
        tavrex::report_CIF_texts = {};
        write_file("loop.cif", std::string("_symmetry_space_group_name_H-M 'P -1'\nloop_\n_symmetry_equiv_pos_as_xyz\n"
                                           " 'x, y, z'\n'-x, -y, -z'\n") +
                                   mark + " end\n'x+1/2, y, z'\n_cell_volume 123.4(5)\n");
        tavrex::archive_CIF_file = "loop.cif";
        tavrex::get_CIF_parameter();
        EXPECT_EQ(tavrex::CIF_symmetry_operators[0], "x, y, z") << mark;
        EXPECT_EQ(tavrex::CIF_symmetry_operators[1], "-x, -y, -z") << mark;
        // The symbol given before the loop is kept.
        EXPECT_EQ(tavrex::report_CIF_texts.space_group_name_HM, "P -1") << mark;
        EXPECT_EQ(tavrex::CIF_item.cell_volume, "123.4(5)") << mark;
    }
    // The texts are found under each of their names.
    EXPECT_EQ(tavrex::CIF_parameter("_CELL_VOLUME"), &tavrex::CIF_item.cell_volume);
    EXPECT_EQ(tavrex::CIF_parameter("_space_group_name_H-M_alt"), &tavrex::report_CIF_texts.space_group_name_HM);
    EXPECT_EQ(tavrex::CIF_parameter("_cell_volume_extra"), nullptr);
    // A line of 256 characters without a blank cannot be split: reading stops with a
    // message and the values read so far are kept. WinGX stays known, SQUEEZE does not.
    tavrex::CIF_from_WinGX = true;
    write_file("long.cif", "_cell_length_a 4.5\n" + std::string(300, 'x') + "\n_cell_length_b 9.9\n");
    tavrex::archive_CIF_file = "long.cif";
    tavrex::SQUEEZE_applied = true;
    tavrex::get_CIF_parameter();
    EXPECT_EQ(tavrex::CIF_item.cell_length_a, "4.5");
    EXPECT_NE(tavrex::CIF_item.cell_length_b, "9.9");
    EXPECT_FALSE(tavrex::SQUEEZE_applied);
    EXPECT_TRUE(tavrex::CIF_from_WinGX);
    rt::flush(tavrex::log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    int at = find_line(log, "   !! Error reading archive.CIF file !!");
    ASSERT_GE(at, 1);
    EXPECT_EQ(log[at - 1], "   ");
}

TEST_F(ArchiveValues, MissingArchiveEndsTheProgram) {
    tavrex::archive_CIF_file = "none.cif";
    tavrex::debug.debug_on = true;
    rt::open_write(tavrex::debug.debug_unit, "archive_debug.txt");
    // The run ends as failed: no report can be made.
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw std::runtime_error(std::to_string(code)); });
    std::string status;
    try {
        tavrex::get_CIF_parameter();
    } catch (const std::runtime_error& e) {
        status = e.what();
    }
    rt::set_stop_handler(previous);
    EXPECT_EQ(status, "1");
    // The debug file gets the labelled lines of the missing file.
    rt::close(tavrex::debug.debug_unit);
    tavrex::debug.debug_on = false;
    EXPECT_EQ(odx_test::file_lines("archive_debug.txt"),
              (std::vector<std::string>{"  none.cif file is missing !     : ", "", "  TAVREX will be stopped.        : ", ""}));
    rt::flush(tavrex::log_unit);
    EXPECT_GE(find_line(odx_test::file_lines("tavrex.log"), "   >>> none.cif does not exist !"), 0);
}

}  // namespace
