// Single items of the import CIF, read by data name at the start of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_import.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;
constexpr int unit = import_CIF_unit;

// One text that serves several tests. It holds edge values on purpose: a wavelength of 0 ahead of
// the real one, a minimum size of "?", lengths and angles with and without a deviation, and the UB
// items written column by column. The single reflection after the loop header marks where the
// reading of the header has to stop.
const char* const import_cif =
    "data_import\n"
    "_diffrn_radiation_wavelength 0\n"
    "_cell_measurement_wavelength     0.71073\n"
    "_symmetry_cell_setting Monoclinic\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "_chemical_formula_sum 'C6 H12 O'\n"
    "_cell_measurement_temperature 173(2)\n"
    "_cell_measurement_reflns_used 2857\n"
    "_cell_measurement_theta_min 2.59\n"
    "_exptl_crystal_size_max 0.45\n"
    "_exptl_crystal_size_min ?\n"
    "_cell_length_a 10.1234(5)\n"
    "_cell_length_b 5.4(1)\n"
    "_cell_length_c 120(3)\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 95.47(2)\n"
    "_cell_angle_gamma 90\n"
    "_diffrn_orient_matrix_UB_11 0.01\n_diffrn_orient_matrix_UB_21 0.02\n_diffrn_orient_matrix_UB_31 0.03\n"
    "_diffrn_orient_matrix_UB_12 0.04\n_diffrn_orient_matrix_UB_22 0.05\n_diffrn_orient_matrix_UB_32 0.06\n"
    "_diffrn_orient_matrix_UB_13 0.07\n_diffrn_orient_matrix_UB_23 0.08\n_diffrn_orient_matrix_UB_33 0.09\n"
    "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n"
    "_refln_nonius_diffracted_cos_cstar\n_refln_scale_group_code\n"
    "   1   0   0   100.0   1.0\n";

// The getters report through global state, and GoogleTest's new fixture object for each test does
// not renew globals. SetUp therefore resets that state, open() supplies the file on the shared
// unit, and TearDown frees the units for the next test.
class ImportCif : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        init_CIF_item_record();
        experiment_state = experiment_state_type{};
        crystal_dimensions = crystal_dimensions_type{};
        // Missing items and refused formulas are reported in the log, which the tests read back as
        // tavrex.log.
        open_log(false);
    }
    // Also runs after tests that have already closed the log to read it, so these closes can meet
    // a unit that is no longer open.
    void TearDown() override {
        rt::close(unit);
        rt::close(log_unit);
    }
    // Has to return void because ASSERT_TRUE leaves by a plain return. A failed assertion ends
    // only this helper, not the test that called it.
    void open(const std::string& text) {
        tavrex_test::write_file("import.cif", text);
        ASSERT_TRUE(rt::open_read(unit, "import.cif").ok());
    }
};

TEST_F(ImportCif, ValueWithDeviation) {
    // The deviation counts in the last decimal of the value: 10.1234(5) has four decimals, so 5
    // becomes 0.0005, while 120(3) has none and stays 3. The cases without parentheses expect 7,
    // the starting value of s, because the deviation is then left untouched.
    struct Case {
        const char* text;
        float value, sigma;
    } cases[] = {{"0.71073", 0.71073f, 7.0f}, {"5.4(1)", 5.4f, 0.1f},        {"90", 90.0f, 7.0f},
                 {"10.1234(5)", 10.1234f, 0.0005f}, {"95.47(2)", 95.47f, 0.02f}, {"120(3)", 120.0f, 3.0f},
                 // A deviation written with its own decimals is already in units of the value.
                 {"120(0.3)", 120.0f, 0.3f}};
    for (const auto& c : cases) {
        float v = 0.0f, s = 7.0f;
        EXPECT_TRUE(GET_CELL_PARAM(c.text, v, s, "a")) << c.text;
        EXPECT_NEAR(v, c.value, 1e-5f) << c.text;
        EXPECT_NEAR(s, c.sigma, 1e-7f) << c.text;
    }
    // A refused text changes neither output, even when the value before the parenthesis could be
    // read, as in "1.2(x)".
    float v = 3.0f, s = 4.0f;
    EXPECT_FALSE(GET_CELL_PARAM("abc", v, s, "a"));
    EXPECT_FALSE(GET_CELL_PARAM("1.2(x)", v, s, "a"));
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(s, 4.0f);
}

// The routines trace their names at the first debug level only.
TEST_F(ImportCif, RoutinesTracedAtTheFirstDebugLevel) {
    // The parameter name is passed as "a" and traced as "(A)". With only the second level set the
    // trace file has to stay empty.
    struct Case {
        bool level_1, level_2;
        std::vector<std::string> lines;
    } cases[] = {{true, false,
                  {" . debug_level 2 :  routine = GET_WAVELENGTH_FROM_CIF_FILE",
                   " . debug_level 2 :  routine = GET_CELL_PARAM (A)"}},
                 {false, true, {}}};
    for (const auto& c : cases) {
        // Opened anew for each case, since the unit is closed at the end of every pass.
        open(import_cif);
        rt::open_write(debug.debug_unit, "import_debug.txt");
        debug.debug_on = true;
        debug.debug_level_1 = c.level_1;
        debug.debug_level_2 = c.level_2;
        float wavelength = 0.0f, v = 0.0f, s = 0.0f;
        GET_WAVELENGTH_FROM_CIF_FILE(unit, wavelength);
        GET_CELL_PARAM("5.4(1)", v, s, "a");
        debug = debug_state{};
        rt::close(debug.debug_unit);
        rt::close(unit);
        EXPECT_EQ(odx_test::file_lines("import_debug.txt"), c.lines) << c.level_1 << c.level_2;
    }
}

TEST_F(ImportCif, GettersInTheReaderOrder) {
    open(import_cif);
    // Starts at 1, which is neither the 0 to be passed over nor the expected value, so a getter
    // that does nothing would show.
    float w = 1.0f;
    GET_WAVELENGTH_FROM_CIF_FILE(unit, w);  // the 0 is passed over
    EXPECT_FLOAT_EQ(w, 0.71073f);
    std::array<float, 6> cell{}, sigma{};
    GET_CELL_PARAMETERS_FROM_CIF_FILE(unit, cell, sigma);
    EXPECT_FLOAT_EQ(cell[0], 10.1234f);
    EXPECT_NEAR(sigma[0], 0.0005f, 1e-8f);
    EXPECT_FLOAT_EQ(sigma[2], 3.0f);
    EXPECT_NEAR(sigma[4], 0.02f, 1e-7f);
    EXPECT_EQ(CIF_item.cell_length_a, "10.1234(5)");
    std::array<float, 9> ub{};
    GET_UB_MATRIX_FROM_CIF_FILE(unit, ub);
    EXPECT_TRUE(UB_given());
    EXPECT_FLOAT_EQ(ub[1], 0.02f);  // UB(2,1): stored by columns
    EXPECT_FLOAT_EQ(ub[8], 0.09f);
    std::string code = "?";
    // The setting stands before the cell and UB lines already read, so a getter must find its item
    // wherever the previous one left the file.
    GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(unit, code);
    EXPECT_EQ(code, "MONO");
    GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
    // The formula gives the species, their weight and, with Z, the atoms in the cell.
    ASSERT_EQ(chemical_content.species_count, 3);
    EXPECT_EQ(chemical_content.species_symbol[1], "H");
    EXPECT_FLOAT_EQ(chemical_content.species_in_cell[1], 12.0f * chemical_content.Z_unit);
    // 6 C, 12 H and 1 O: 6 x 12.011 + 12 x 1.008 + 15.999 = 100.16.
    EXPECT_NEAR(chemical_content.formula_weight, 100.16f, 0.01f);
    EXPECT_EQ(CIF_item.diffrn_ambient_temperature, "173(2)");
    EXPECT_EQ(CIF_item.cell_measurement_reflns_used, 2857);
    EXPECT_FLOAT_EQ(CIF_item.cell_measurement_theta_min, 2.59f);
    EXPECT_FLOAT_EQ(CIF_item.exptl_crystal_size_max, 0.45f);
    // The sizes are those of the SIZE keyword, given even with the minimum size "?".
    EXPECT_TRUE(crystal_dimensions.keyword_SIZE);
    EXPECT_FLOAT_EQ(crystal_dimensions.d[0], 0.45f);
    EXPECT_EQ(crystal_dimensions.d[2], 0.0f);
    EXPECT_EQ(CIF_item.exptl_crystal_size_min, 0.0f);
    std::string hm;
    GET_H_M_FROM_CIF_FILE(unit, hm);
    EXPECT_EQ(hm, "P 21/c");
    // The call must stop right after the loop header: the next record read is the first
    // reflection, which would be lost if one line more were consumed.
    bool cosines = false;
    READ_LINES_BEFORE_HKL(unit, cosines);
    EXPECT_TRUE(cosines);
    std::string first;
    ASSERT_TRUE(rt::read_record(unit, first).ok());
    EXPECT_EQ(first, "   1   0   0   100.0   1.0");
}

// Without a formula the content given before (here 4 C, 8 H per formula, 2 units in the
// cell, 6 C and 20 H counted in the cell) is left as it stands.
TEST_F(ImportCif, NoFormulaKeepsTheContentOfTheCell) {
    // The cell counts differ from formula times Z (4 x 2 = 8 C and 8 x 2 = 16 H), so a
    // recalculation from the formula would show against 6 and 20.
    auto& c = chemical_content;
    c.species_count = 2;
    c.species_symbol = {"C", "H"};
    c.species_in_formula = {4.0f, 8.0f};
    c.species_in_cell = {6.0f, 20.0f};
    c.Z_unit = 2.0f;
    open("data_n\n_cell_measurement_temperature 100(2)\n");
    GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
    EXPECT_EQ(c.species_in_cell, (std::vector<float>{6.0f, 20.0f}));
    EXPECT_EQ(CIF_item.diffrn_ambient_temperature, "100(2)");
}

// A formula that does not begin with an element goes to the decoder all the same: its
// text is kept, the decoder alone says what it cannot read, and the atoms of the cell stay.
TEST_F(ImportCif, AFormulaTheDecoderRefusesIsKeptAndLeavesTheCell) {
    auto& c = chemical_content;
    c.species_count = 2;
    c.species_symbol = {"C", "H"};
    c.species_in_formula = {4.0f, 8.0f};
    c.species_in_cell = {6.0f, 20.0f};
    c.Z_unit = 2.0f;
    open("data_f\n_chemical_formula_sum '2 C6 H6'\n");
    GET_CIF_PARAMETERS_FROM_CIF_FILE(unit);
    // Closed before it is read back, so that everything written is in the file.
    rt::close(log_unit);
    EXPECT_EQ(CIF_item.chemical_formula_sum, "2 C6 H6");
    EXPECT_FLOAT_EQ(c.species_in_cell[0], 6.0f);
    EXPECT_FLOAT_EQ(c.species_in_cell[1], 20.0f);
    const auto log = odx_test::file_lines("tavrex.log");
    const auto at = std::find(log.begin(), log.end(), "     ... WRONG CHEMICAL FORMULA ...");
    ASSERT_NE(at, log.end());
    // Exactly one message: a second report by the caller of the decoder would fail here.
    EXPECT_EQ(std::count(log.begin(), log.end(), "     ... WRONG CHEMICAL FORMULA ..."), 1);
}

TEST_F(ImportCif, WavelengthOnTheLineAfterItsName) {
    // The line after the wanted name is another name that begins with the same text, and must not
    // be taken for the value. The wavelength is the first item of the data row.
    open("data_w\nloop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n 0.71073 a\n");
    float w = 0.0f;
    GET_WAVELENGTH_FROM_CIF_FILE(unit, w);
    EXPECT_FLOAT_EQ(w, 0.71073f);
}

TEST_F(ImportCif, MissingItemsLeaveValuesAndSaySo) {
    open("data_n\n_symmetry_cell_setting rhombohedral\n_diffrn_orient_matrix_UB_33 1\n_diffrn_orient_matrix_UB_11 2\n");
    float w = 1.5f;
    GET_WAVELENGTH_FROM_CIF_FILE(unit, w);
    EXPECT_EQ(w, 1.5f);
    std::string code = "TRIG";
    GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(unit, code);
    EXPECT_EQ(code, "TRIG");
    std::array<float, 9> ub{};
    // _33 stands first and ends the reading, which marks the matrix as given although _11 was
    // never reached.
    GET_UB_MATRIX_FROM_CIF_FILE(unit, ub);
    EXPECT_TRUE(UB_given());
    EXPECT_EQ(ub[0], 0.0f);  // the items after _33 are not read
    std::string hm;
    GET_H_M_FROM_CIF_FILE(unit, hm);
    EXPECT_EQ(hm, "?");
    rt::close(log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    bool wave = false, group = false;
    for (const auto& l : log) {
        wave = wave || l == "    ... No wavelength in the import.cif file !!";
        group = group || l == "   ... No Hermann Mauguin space group in the import.cif file !!";
    }
    EXPECT_TRUE(wave);
    EXPECT_TRUE(group);
}

// A UB value that is no number ends the reading quietly: the matrix stays unread.
TEST_F(ImportCif, UnreadableUbValueEndsTheMatrixQuietly) {
    // The "?" at _21 stops the reading before _33, so the matrix does not count as given. The 0.01
    // read earlier stays in the array, hence UB_given() and not the array tells whether the matrix
    // can be used.
    open("data_u\n_diffrn_orient_matrix_UB_11 0.01\n_diffrn_orient_matrix_UB_21 ?\n_diffrn_orient_matrix_UB_33 1\n");
    std::array<float, 9> ub{};
    GET_UB_MATRIX_FROM_CIF_FILE(unit, ub);
    EXPECT_FALSE(UB_given());
    EXPECT_FLOAT_EQ(ub[0], 0.01f);
    rt::close(log_unit);
    for (const auto& l : odx_test::file_lines("tavrex.log")) EXPECT_EQ(l.find("_diffrn_orient_matrix_UB"), std::string::npos) << l;
}

// A missing cell item stops the program with its message.
struct Stopped {
    int code;
};

TEST_F(ImportCif, MissingGammaStops) {
    open("data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n");
    // The handler throws so that control leaves the getter without ending the test process. The
    // code starts at 0, so the 1 expected below also proves that the stop took place.
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    int code = 0;
    try {
        std::array<float, 6> c{}, s{};
        GET_CELL_PARAMETERS_FROM_CIF_FILE(unit, c, s);
    } catch (const Stopped& stop) {
        code = stop.code;
    }
    // The handler is global and is put back before the checks, so later tests do not meet one that
    // throws.
    rt::set_stop_handler(previous);
    EXPECT_EQ(code, 1);
    rt::close(log_unit);
    bool found = false;
    // The message speaks of the cell as a whole, although gamma alone is absent.
    for (const auto& l : odx_test::file_lines("tavrex.log")) found = found || l == "   ... No cell parameters in the import.cif file !!";
    EXPECT_TRUE(found);
}

}  // namespace
