// Sections of the CIF writer: boxes, item lines, cell parameters with deviations, loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_output/tavrex_cif_writer.h"
#include "tavrex/cif_output/tavrex_p4p.h"
#include "tavrex/core/tavrex_hkl_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;

// Blanks are added on the right up to column w. A text already longer than w is kept whole,
// because the resize takes the larger of the two lengths. The tests use it to fix the column where
// a value must begin.
std::string pad(std::string s, std::size_t w) {
    s.resize(std::max(w, s.size()), ' ');
    return s;
}

// The writer takes its input from global records, not from arguments. Each test therefore starts
// from the defaults set here, fills the records it needs and compares the lines that reach the
// file.
class CifWriter : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        init_CIF_item_record();
        // The reflection arrays get a new empty record, so that reflections stored by one test do
        // not count in the DATA_LIMITS or HKL_DATA of the next.
        HKL_arrays = HKL_arrays_type{};
    }
    // The lines one call of the writer puts on the CIF channel.
    std::vector<std::string> section(const std::string& keyword) {
        // The channel is closed first because a test may call this many times. The second close,
        // before the file is read back, ends the output so that the lines compared are complete.
        rt::close(CIF_output_unit);
        rt::open_write(CIF_output_unit, "section.cif");
        write_CIF_file(keyword);
        rt::close(CIF_output_unit);
        return odx_test::file_lines("section.cif");
    }
};

TEST_F(CifWriter, BoxesAreSeventyEightColumnsWithTheTitleCentred) {
    auto l = section("ABSORPTION");
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "");
    // A box line is '#', 76 columns of content and '#', which makes 78. A box takes five lines: an
    // empty one, the border, the title, the border and a line of one blank. This is why the first
    // item of a boxed section is found at index 5 in the tests below.
    EXPECT_EQ(l[1], "#" + std::string(76, '-') + "#");
    // 21 characters: k = 27, the title in columns 29 to 49.
    EXPECT_EQ(l[2], "#" + std::string(27, ' ') + "ABSORPTION CORRECTION" + std::string(28, ' ') + "#");
    EXPECT_EQ(l[3], l[1]);
    EXPECT_EQ(l[4], " ");
    // Titles of 20, 74 and 0 characters.
    rt::open_write(CIF_output_unit, "boxes.cif");
    // An even remainder is split equally: 76 - 20 = 56 gives 28 blanks on each side. With 74
    // characters one blank is left on each side, the tightest case tried here, and an empty title
    // gives 76 blanks.
    write_CIF_centred_box_line(std::string(20, 'T'));
    write_CIF_centred_box_line(std::string(74, 'T'));
    write_CIF_centred_box_line("");
    write_CIF_box_line("");
    write_CIF_box_line("left");
    // Three blanks come back as an empty line, whereas the line that closes a box keeps its single
    // blank.
    write_line_to_unit(CIF_output_unit, "   ");
    rt::close(CIF_output_unit);
    auto b = odx_test::file_lines("boxes.cif");
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0], "#" + std::string(28, ' ') + std::string(20, 'T') + std::string(28, ' ') + "#");
    EXPECT_EQ(b[1], "# " + std::string(74, 'T') + " #");
    EXPECT_EQ(b[2], "#" + std::string(76, ' ') + "#");
    EXPECT_EQ(b[3], b[2]);
    EXPECT_EQ(b[4], "# left" + std::string(71, ' ') + "#");
    EXPECT_EQ(b[5], "");
    // The loop stops before b[5], the empty line, which is no box line.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i].size(), 78u);
}

TEST_F(CifWriter, KeywordsMatchExactlyAndUnknownWritesAnEmptyLine) {
    EXPECT_EQ(section("absorption"), std::vector<std::string>{""});
    EXPECT_EQ(section("NOT_A_SECTION"), std::vector<std::string>{""});
    // Trailing blanks of the keyword do not matter: the six lines are the box and its one item.
    EXPECT_EQ(section("ABSORPTION   ").size(), 6u);
    // This word gives no line at all, unlike an unknown word, which gives one empty line.
    EXPECT_EQ(section("DIST_values"), std::vector<std::string>{});
}

TEST_F(CifWriter, AbsorptionAndTransmissionLines) {
    // The calculated coefficient is printed divided by ten, 12.34 as 1.234, in a field of seven
    // columns.
    CIF_item.calculated_mu = 12.34f;
    EXPECT_EQ(section("ABSORPTION").back(), pad("_exptl_absorpt_coefficient_mu", 54) + "  1.234");
    // A text stored in the item takes precedence over the calculated number and is copied as it
    // stands, so it begins right at column 55 without the blanks of a numeric field.
    CIF_item.exptl_absorpt_coefficient_mu = "0.472";
    EXPECT_EQ(section("ABSORPTION").back(), pad("_exptl_absorpt_coefficient_mu", 54) + "0.472");
    EXPECT_EQ(section("TMIN"), std::vector<std::string>{"_exptl_absorpt_correction_T_min                      ?"});
    CIF_item.expected_T_min = 0.6f;
    CIF_item.expected_T_max = 0.8f;
    CIF_run_state.archive_input_switch = true;
    // With a ratio known, the minimum agrees with ratio times expected maximum: 0.75 x 0.8 =
    // 0.600.
    CIF_item.SADABS_transmission_ratio = 0.75f;
    EXPECT_EQ(section("TMIN")[0], pad("_exptl_absorpt_correction_T_min", 54) + "  0.600");
    // A negative ratio stands for none. The line then gives 0.591, so the expected minimum of 0.6
    // is not printed unchanged.
    CIF_item.SADABS_transmission_ratio = -999.0f;
    EXPECT_EQ(section("TMIN")[0], pad("_exptl_absorpt_correction_T_min", 54) + "  0.591");
    // TMAX: the remark only outside archive runs and only with a SADABS line.
    EXPECT_EQ(section("TMAX").size(), 1u);
    CIF_item.SADABS_apparent_transmission_line = "Apparent transmission 0.61 to 0.75";
    auto t = section("TMAX");
    // The item line is followed by an empty line and a box holding the SADABS text. The text is
    // filled up to the box width: 2 + 34 characters, 41 blanks and the closing '#' make 78.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], pad("_exptl_absorpt_correction_T_max", 54) + "  0.800");
    EXPECT_EQ(t[1], "");
    EXPECT_EQ(t[3], "# SADABS output:                                                             #");
    EXPECT_EQ(t[4], "# Apparent transmission 0.61 to 0.75" + std::string(41, ' ') + "#");
    CIF_run_state.create_archive_switch = true;
    EXPECT_EQ(section("TMAX").size(), 1u);
}

TEST_F(CifWriter, DeviceAndProgramSections) {
    auto p = section("COMPUTER_PROGRAMS");
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[5], "_computing_structure_solution    'SIR97 (Altomare et al., 1999)'");
    EXPECT_EQ(p[6], "_computing_structure_refinement  'SHELXL-2014/6 (Sheldrick, 2015)'");
    EXPECT_EQ(p[8].substr(0, 34), "_computing_publication_material  '");
    // The bare text that the settings give gets its quotes here.
    const std::string start = CIF_item.computing_structure_solution;
    CIF_item.computing_structure_solution = "SHELXT (Sheldrick, 2015)";
    EXPECT_EQ(section("COMPUTER_PROGRAMS")[5], "_computing_structure_solution    'SHELXT (Sheldrick, 2015)'");
    CIF_item.computing_structure_solution = start;
    CIF_item.diffrn_measurement_device_type = "'SuperNova'";
    // Here an item puts its name on one line and its value on the next. The second group begins at
    // index 5 + 8 + 5 = 18, after the first box, its four items and the second box. A value not
    // given is a '?' after ten blanks.
    auto s = section("SAPHIRE");
    // Two boxes of five lines, four items of two lines, three of two lines.
    ASSERT_EQ(s.size(), 5u + 8u + 5u + 6u);
    EXPECT_EQ(s[5], pad("_diffrn_measurement_device_type", 35));
    EXPECT_EQ(s[6], "'SuperNova'");
    EXPECT_EQ(s[18], pad("_computing_data_collection", 32));
    EXPECT_EQ(s[19], std::string(10, ' ') + "?");
    // The number of lines is kept apart from the vector that holds them, so code that fills
    // SQUEEZE_lines has to set the count too. With a count of 2 the second text ends the section.
    CIF_item.SQUEEZE_line_count = 1;
    CIF_item.SQUEEZE_lines = {"first", "second"};
    EXPECT_EQ(section("SQUEEZE").size(), 5u);
    CIF_item.SQUEEZE_line_count = 2;
    EXPECT_EQ(section("SQUEEZE").back(), "second");
}

TEST_F(CifWriter, CellParametersWithDeviations) {
    auto& c = cell_state;
    c.cell_parameters = {10.1234f, 5.0f, 7.0f, 90.0f, 95.5f, 90.0f};
    // The deviations cover the cases of the bracket. 0.0005 is 5 units of the fourth decimal and
    // gives (5). 0.00004 is 0.4 of a unit, rounds to 0 and leaves no bracket. 150 is too large to
    // be printed and is left out, and a deviation of 0 gives no bracket either.
    c.cell_esd = {0.0005f, 0.00004f, 150.0f, 0.0f, 1.5f, 12.3456f};
    c.cell_volume = 1234.5f;
    CIF_run_state.volume_esd = 0.6f;
    auto l = section("CELL_PARAM_ESD");
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], pad("_cell_length_a", 36) + "   10.1234(5)");
    EXPECT_EQ(l[1], pad("_cell_length_b", 36) + "    5.0000");
    EXPECT_EQ(l[2], pad("_cell_length_c", 36) + "    7.0000");
    EXPECT_EQ(l[3], pad("_cell_angle_alpha", 36) + "   90.0000");
    // From 1 upwards the deviation is written as a number with its decimals, not as units of the
    // last one: 1.5 gives (1.5000) and not (15000).
    EXPECT_EQ(l[4], pad("_cell_angle_beta", 36) + "   95.5000(1.5000)");
    EXPECT_EQ(l[5], pad("_cell_angle_gamma", 36) + "   90.0000(12.3456)");
    // The volume has three decimals, so 0.6 becomes 600 units of the last one.
    EXPECT_EQ(l[6], pad("_cell_volume", 36) + "  1234.500(600)");
    EXPECT_EQ(l[7], pad("_cell_formula_units_Z", 38) + "?");
    // A SHELX file gives the angles with three decimals.
    CIF_run_state.INS_input_switch = true;
    EXPECT_EQ(section("CELL_PARAM_ESD")[3], pad("_cell_angle_alpha", 36) + "    90.000");
    // Texts read from a CIF are copied as read.
    CIF_item.cell_length_a = "10.1234(5)";
    EXPECT_EQ(section("CELL_PARAM_ESD")[0], pad("_cell_length_a", 39) + "10.1234(5)");
    std::string text = "?", with, without;
    // Parameter 1 is the a length. The call replaces the '?' in text by the bracket's digits, 5
    // for 0.0005, and gives one format with a bracket and one without. The length keeps four
    // decimals although INS_input_switch is still on, since that switch shortens the angles.
    format_cell_esd(1, text, with, without);
    EXPECT_EQ(with, "(a,F10.4,3a)");
    EXPECT_EQ(without, "(a,F10.4,a)");
    EXPECT_EQ(text, "5");
}

TEST_F(CifWriter, CrystalChemistryAndMeasurementSections) {
    auto l = section("CRYSTAL_INFORMATION");
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[5], pad("_exptl_crystal_description", 39) + "?");
    EXPECT_EQ(l[7], "_exptl_crystal_size_max                ?");
    EXPECT_EQ(l[10], "");
    // The size is a number, not a text, so it is set together with the flag that tells it was
    // given. It is then printed with three decimals in six columns.
    CIF_item.crystal_size_given = true;
    CIF_item.exptl_crystal_size_max = 0.45f;
    EXPECT_EQ(section("CRYSTAL_INFORMATION")[7], pad("_exptl_crystal_size_max", 39) + " 0.450");
    EXPECT_EQ(section("CHEMICAL_2"), (std::vector<std::string>{"_chemical_formula_sum                  '?'",
                                                               "_chemical_formula_weight                ?", " "}));
    // A CONT line gives the cell content; the formula sum is the one of the formula unit.
    chemical_content.content_text = "CONT C 48 H 40 N 8 O 4";
    // The leading blank of the stored formula does not appear between the quotes. The content
    // above is four of these units, C48 = 4 x C12, and must not be the one printed.
    chemical_content.molecular_formula = " C12 H10 N2 O1";
    chemical_content.formula_weight = 182.22f;
    EXPECT_EQ(section("CHEMICAL_2"), (std::vector<std::string>{"_chemical_formula_sum                  'C12 H10 N2 O1'",
                                                               pad("_chemical_formula_weight", 40) + "  182.22", " "}));
    // These numeric items have no '?' form: while unset they print their start value of -1.
    EXPECT_EQ(section("CIF_THMIN,THMAX"),
              (std::vector<std::string>{pad("_cell_measurement_reflns_used", 39) + "    -1",
                                        pad("_cell_measurement_theta_min", 39) + " -1.00",
                                        pad("_cell_measurement_theta_max", 39) + " -1.00"}));
    chemical_content.Z_unit = 4.0f;
    EXPECT_EQ(section("ZUNIT")[0], pad("_cell_formula_units_Z", 41) + " 4.0");
    EXPECT_EQ(section("CELL_WAVE")[0], pad("_cell_measurement_wavelength", 40) + "  -1.00000");
    // The '?' is filled up with blanks to 32 columns, so the comparison includes trailing blanks.
    EXPECT_EQ(section("CRYSTAL_DENSITY")[0], pad("_exptl_crystal_density_meas", 38) + pad("?", 32));
}

TEST_F(CifWriter, SpaceGroupSections) {
    auto none = section("SPACE_GROUP");
    // Without a space group the loop header is still written, with no operator under it.
    EXPECT_EQ(none, (std::vector<std::string>{"", "_space_group_crystal_system              '?'",
                                              "_space_group_name_H-M_alt                '?'",
                                              "_space_group_name_Hall                   '?'",
                                              "_space_group_IT_number                   '?'", "loop_",
                                              "  _space_group_symop_operation_xyz", ""}));
    odx::Set_SpaceGroup("P 21/c", space_group_state.space_group);
    auto g = section("SPACE_GROUP");
    // Seven lines up to the loop header, the four operators of P 21/c and a closing empty line
    // make twelve.
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(g[1], pad("_space_group_crystal_system", 41) + "monoclinic");
    EXPECT_EQ(g[2], "_space_group_name_H-M_alt                'P 21/c'");
    EXPECT_EQ(g[4], pad("_space_group_IT_number", 41) + " 14");
    EXPECT_EQ(g[7], "'x,y,z'");
    odx::Set_SpaceGroup("P 6/m m m", space_group_state.space_group);
    // The count is cleared so that the check of 24 at the end shows that the section itself sets
    // it.
    space_group_state.nb_symm_op = 0;
    auto p = section("SPACE_GROUP_PYMOL");
    ASSERT_EQ(p.size(), 7u + 24u);
    EXPECT_EQ(p[7], "1 'x,y,z'");
    // Operators follow seven header lines, so number 9 is at index 7 + 8 = 15. The numbers are not
    // aligned: 10 simply takes one more column.
    EXPECT_EQ(p[15].substr(0, 3), "9 '");
    EXPECT_EQ(p[16].substr(0, 4), "10 '");
    EXPECT_EQ(space_group_state.nb_symm_op, 24);
}

TEST_F(CifWriter, ReflectionLoops) {
    auto& h = HKL_arrays;
    auto none = section("DATA_LIMITS");
    ASSERT_EQ(none.size(), 8u);
    EXPECT_EQ(none[1], pad("_diffrn_reflns_number", 40) + "     0");
    // With no reflection the lowest h keeps a start value that does not fit in six columns, and
    // asterisks are printed as in Fortran.
    EXPECT_EQ(none[2], pad("_diffrn_reflns_limit_h_min", 40) + "******");
    // A reflection is one index across these parallel arrays, which must have equal lengths, and
    // n_ref must be set to that length.
    h.h = {-3, 2};
    h.k = {12, -1};
    h.l = {0, 4};
    h.code = {1, 1};
    h.F2 = {1234.56f, 10.0f};
    h.sig_F2 = {12.3f, 1.0f};
    h.Theta_hkl = {10.0f, 20.0f};
    h.n_ref = 2;
    auto limits = section("DATA_LIMITS");
    ASSERT_EQ(limits.size(), 8u);  // no wavelength: no theta lines
    EXPECT_EQ(limits[2], pad("_diffrn_reflns_limit_h_min", 40) + "    -3");
    EXPECT_EQ(limits[5], pad("_diffrn_reflns_limit_k_max", 40) + "    12");
    // With the cell and wavelength flags set, the two theta lines are added after the six index
    // limits.
    cell_state.keyword_CELL = beam_state.keyword_WAVE = true;
    auto theta = section("DATA_LIMITS");
    ASSERT_EQ(theta.size(), 10u);
    EXPECT_EQ(theta[8], pad("_diffrn_reflns_theta_min", 40) + " 10.00");
    EXPECT_EQ(theta[9], pad("_diffrn_reflns_theta_max", 40) + " 20.00");
    auto rows = section("HKL_DATA");
    // Five box lines and seven header lines come first, so the first reflection is at index 12.
    ASSERT_EQ(rows.size(), 5u + 7u + 2u);
    EXPECT_EQ(rows[12], "  -3   12    0  1234.56    12.30    1");
}

TEST_F(CifWriter, AtomRowsKeepLongLabelsWhole) {
    atom_record a;
    a.label = "C12AB1";
    a.typ = "C";
    a.coord = {0.1f, 0.2f, 0.3f};
    // The factor is 8 pi squared, which turns U into B. The writer divides it out again, so the
    // row must show U = 0.01270.
    a.Biso = 78.95684f * 0.0127f;
    a.occ_perc = 1.0f;
    atom_record b = a;
    b.label = "O1";
    b.typ = "O";
    b.aniso = true;
    // The order stored is 11, 22, 33, 12, 13, 23, but the row is written as 11, 22, 33, 23, 13,
    // 12. The last three values differ so that a wrong order would show.
    b.adp = {0.011f, 0.022f, 0.033f, 0.012f, 0.013f, 0.023f};
    atom_list_state.atoms = {a, b};
    auto l = section("ATOM");
    ASSERT_EQ(l.size(), 2u);
    // The label column is four wide. A longer label is not cut; it moves the rest of its row to
    // the right, here by two columns.
    EXPECT_EQ(l[0], "C12AB1 C      0.10000  0.20000  0.30000  0.01270 Uiso  1.00000");
    // The kind changes to Uani, but the U printed still comes from Biso and not from the tensor.
    EXPECT_EQ(l[1], "O1   O      0.10000  0.20000  0.30000  0.01270 Uani  1.00000");
    EXPECT_EQ(l[1].size(), 60u);
    auto u = section("ATOMS_ANISO");
    // The isotropic atom is not skipped: it gets a row of six zeros.
    EXPECT_EQ(u[0], "C12AB1   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000");
    EXPECT_EQ(u[1], "O1     0.01100   0.02200   0.03300   0.02300   0.01300   0.01200");
    auto hdr = section("ATOMS_HEADER_LOOP");
    ASSERT_EQ(hdr.size(), 9u);
    EXPECT_EQ(hdr[1], "   _atom_site_label");
}

TEST_F(CifWriter, FixedTextBlocksEndAsTheyShould) {
    EXPECT_EQ(section("REFINEMENT_INFO").back(), pad("_refine_ls_weighting_scheme", 40) + "calc");
    // The semicolon closes a CIF text field. Without it a reader would take the items that follow
    // as part of the text.
    EXPECT_EQ(section("MOLECULAR_GEOMETRY").back(), ";");
    auto a = section("AUTHOR");
    // This line is 75 columns wide, not the 78 of the boxes.
    EXPECT_EQ(a[5].size(), 75u);
    EXPECT_EQ(a[5].back(), '#');
    EXPECT_EQ(a.back(), "");
    auto s = section("SADABS");
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0], pad("_exptl_absorpt_correction_type", 53) + "multi-scan");
    EXPECT_EQ(s[1], "_exptl_absorpt_process_details");
}

// What a .P4P file told of the crystal and of the cell measurement is printed by the crystal,
// system and theta-range sections themselves; an item a CIF or keyword gave is kept.
TEST_F(CifWriter, CrystalSectionsPrintWhatTheP4PFileTold) {
    auto& e = experiment_state;
    // No .P4P file is read: the record is cleared and filled by hand with what such a file would
    // give.
    e = experiment_state_type{};
    e.morphology = "block";
    e.colour = "colourless";
    e.crystal_size = {0.1f, 0.2f, 0.3f};
    e.crystal_size_known = true;
    // The count tells how many entries of face_text are in use. A face line is printed with its
    // leading blanks.
    e.nb_face = 1;
    e.face_text[0] = "  1 0 0 0.05";
    e.cell_reflections = 120;
    e.cell_theta_min = 2.5f;
    e.cell_theta_max = 27.25f;
    e.crystal_system = "monoclinic";
    e.P4P_symbol = "P2";
    auto crystal = section("CRYSTAL_INFORMATION");
    // The lines are searched for rather than taken by index, so this check does not depend on
    // where the face lines stand in the section.
    for (const std::string& line :
         {pad("_exptl_crystal_description", 39) + "block", pad("_exptl_crystal_colour", 39) + "colourless",
          pad("_exptl_crystal_size_max", 39) + " 0.300", pad("_exptl_crystal_size_min", 39) + " 0.100",
          std::string("  1 0 0 0.05")})
        EXPECT_NE(std::find(crystal.begin(), crystal.end(), line), crystal.end()) << line;
    // The values of the record replace the -1 printed when nothing is known.
    EXPECT_EQ(section("CIF_THMIN,THMAX"),
              (std::vector<std::string>{pad("_cell_measurement_reflns_used", 39) + "   120",
                                        pad("_cell_measurement_theta_min", 39) + "  2.50",
                                        pad("_cell_measurement_theta_max", 39) + " 27.25"}));
    EXPECT_EQ(section("CRYSTAL_SYSTEM"), (std::vector<std::string>{"", "_symmetry_cell_setting                  'monoclinic'",
                                                                   "_symmetry_space_group_name_H-M          'P2'", ""}));
    // Items given otherwise stay.
    CIF_item.exptl_crystal_description = "plate";
    CIF_item.symmetry_cell_setting = "orthorhombic";
    // The section is written again because the earlier lines were made before the description was
    // given. "plate" must now win over the "block" still held in the record.
    crystal = section("CRYSTAL_INFORMATION");
    EXPECT_NE(std::find(crystal.begin(), crystal.end(), pad("_exptl_crystal_description", 39) + "plate"), crystal.end());
    EXPECT_EQ(section("CRYSTAL_SYSTEM")[1], "_symmetry_cell_setting                  'orthorhombic'");
    // The record is global, so it is cleared again to keep the crystal of this test out of those
    // that run later.
    e = experiment_state_type{};
}

}  // namespace
