// A reflection file given as an import CIF: its crystal sizes become those of the SIZE
// keyword and its orientation matrix that of the item record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/channels.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex_run.h"

namespace {

using namespace tavrex;
using tavrex_test::find_line;
using tavrex_test::write_file;

const char* const import_cif =
    "data_import\n"
    "_diffrn_radiation_wavelength     0.71073\n"
    "_symmetry_cell_setting Monoclinic\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "_chemical_formula_sum 'C6 H12 O'\n"
    "_exptl_crystal_size_max 0.45\n"
    "_exptl_crystal_size_mid 0.30\n"
    "_exptl_crystal_size_min 0.20\n"
    "_cell_length_a 10.1234(5)\n_cell_length_b 5.4(1)\n_cell_length_c 12.0(3)\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 95.47(2)\n_cell_angle_gamma 90\n"
    "_diffrn_orient_matrix_UB_11 0.01\n_diffrn_orient_matrix_UB_21 0.02\n_diffrn_orient_matrix_UB_31 0.03\n"
    "_diffrn_orient_matrix_UB_12 0.04\n_diffrn_orient_matrix_UB_22 0.05\n_diffrn_orient_matrix_UB_32 0.06\n"
    "_diffrn_orient_matrix_UB_13 0.07\n_diffrn_orient_matrix_UB_23 0.08\n_diffrn_orient_matrix_UB_33 0.09\n"
    "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n"
    "_refln_scale_group_code\n"
    "   1    0    0   100.00    10.00    1\n"
    "   0    1    0    50.00     5.00    1\n";

// The transmissions of MU follow from the sizes of the import CIF: exp(-mu x) for the
// largest and the smallest dimension, mu = 0.43043 cm-1 for the first anode listed.
TEST(ImportCifReading, CrystalSizesServeTheTransmissions) {
    write_file("import.cif", import_cif);
    auto r = tavrex_test::run_keywords("FILE import.cif\nZUNIT 4\nMU\n");
    ASSERT_EQ(r.status, 0);
    const int mu = find_line(r.log, "   > mu:      0.43043 cm-1");
    ASSERT_GE(mu, 0);
    EXPECT_GT(find_line(r.log, "    . Min of transmission (for x =   0.4500 mm) =     0.9808", mu), mu);
    EXPECT_GT(find_line(r.log, "    . Max of transmission (for x =   0.2000 mm) =     0.9914", mu), mu);
}

TEST(ImportCifReading, OrientationMatrixKeptInTheItemRecord) {
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    write_file("import.cif", import_cif);
    ASSERT_TRUE(rt::open_read(hkl_file_unit, "import.cif").ok());
    hkl_file_state = hkl_file_state_type{};
    hkl_file_state.kind_CIF = true;
    experiment_state = experiment_state_type{};
    cell_state.crystal_system = "?";
    space_group_state.space_group_symbol = "P n m a";
    bool status = false;
    READ_DATA_FILE(status, "NO_OUT");
    rt::close_all();
    ASSERT_TRUE(status);
    const std::array<float, 9> by_columns{0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(CIF_item.diffrn_orient_matrix_UB[i], by_columns[i]) << i;
    // It is also the calculator's orientation matrix, which the listings show.
    EXPECT_TRUE(UB_given());
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(UB_matrix()[i % 3][i / 3], by_columns[i]) << i;
    // The crystal system goes with the cell; the H-M symbol of the file does not replace
    // the one given before.
    EXPECT_EQ(cell_state.crystal_system, "MONO");
    EXPECT_EQ(space_group_state.space_group_symbol, "P n m a");
    EXPECT_EQ(space_group_state.import_CIF_symbol, "P 21/c");  // kept beside it
    EXPECT_TRUE(crystal_dimensions.keyword_SIZE);
    EXPECT_FLOAT_EQ(crystal_dimensions.d[1], 0.30f);
}

}  // namespace
