// CIF input of the built calculator: READ_CIF with its listing, the CIF written with ACTA,
// the cell files, the geometry tables and the refusals; then the two readers in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

#include <sys/wait.h>

using namespace tavrex_test;

namespace {

const std::string data = std::string(TEST_DATA_DIR) + "/";

void copy_fixture(const std::string& name) { write_file(name, odx_test::file_text(data + name)); }

TEST(CifKeywordFile, StructureListingCifAndCellFiles) {
    copy_fixture("cif_dipyridyl.cif");
    auto r = run_keywords(
        "ACTA\nREAD_CIF cif_dipyridyl.cif\nCREATE_CEL\nCREATE_ACE\nEXPERT\nWRITE_BONDS\nWRITE_ANGLES\n"
        "WRITE_TORSION\nWRITE_HTAB\n");
    ASSERT_EQ(r.status, 0);
    // Empty lines reach the log as one blank, trailing blanks are not kept.
    const std::vector<std::string> listing = {
        " ",
        "  . TITL: 2,2'-dipyridyl disulfide, reinvestigation",
        " ",
        "  . CELL:    15.8489    5.5008   23.1180   90.0000   96.9160   90.0000",
        "              0.0014    0.0005    0.0020    0.0000    0.0010    0.0000",
        " ",
        "     >> SPACE GROUP extracted from \"_symmetry_space_group_name_H-M\"",
        "                               or  \"_space_group_name_H-M_alt\" CIF field",
        " ",
        "  . SPACE GROUP: P 21/c",
        " ",
        "  . ATOM LIST:",
        " ",
        "   N1A         N     0.41020   0.74970   0.05416   1.00000   4   0.03550   0.02970   0.03310  -0.00680   "
        "0.00050   0.00250",
        "   C2A         C     0.40875   0.74740  -0.00387   1.00000   4   0.04410   0.03540   0.03630  -0.00430   "
        "0.00360   0.00670",
        "   H2A         H     0.43570   0.87700  -0.02170   1.00000   4   0.04600",
    };
    int at = find_line(r.log, listing[1]);
    ASSERT_GT(at, 0);
    for (std::size_t i = 0; i < listing.size(); ++i) EXPECT_EQ(r.log[at - 1 + i], listing[i]) << i;
    // The tables of the CIF as written there, labels in five columns.
    for (const char* line : {"N1A  C6A  1.3312(18)", "S1A  S2A  2.0222(5)", "C6A  N1A  C2A  116.66(13)",
                             "N1A  C2A  H2A  118.2", "C6A  N1A  C2A  C3A     1.0(2)",
                             "C2A  N1A  C6A  S1A  -177.91(11)", "  No hydrogen bonds founded in the CIF file !!",
                             "   >> cif_dipyridyl_cif.CEL file has been created.",
                             "   >> cif_dipyridyl_cif.ACE file has been created."})
        EXPECT_GE(find_line(r.log, line), 0) << line;
    // The formula of the file with its Z of 8 gives the published weight and density.
    for (const char* line : {"   >> Molecular formula:  C10 H8 N2 S2", "   >> Molecular weight:   220.31",
                             "    >> Density (g/cm3)                      =     1.463"})
        EXPECT_GE(find_line(r.log, line), 0) << line;
    EXPECT_EQ(odx_test::file_lines("tavrex.cif"), odx_test::file_lines(data + "cif_dipyridyl_expected_tavrex.cif"));
    EXPECT_EQ(odx_test::file_text("cif_dipyridyl_cif.CEL"), odx_test::file_text(data + "cif_dipyridyl_expected.CEL"));
    EXPECT_EQ(odx_test::file_text("cif_dipyridyl_cif.ACE"), odx_test::file_text(data + "cif_dipyridyl_expected.ACE"));
}

TEST(CifKeywordFile, GeometryKeywordsNeedExpertModeAndACif) {
    copy_fixture("cif_dipyridyl.cif");
    auto user = run_keywords("READ_CIF cif_dipyridyl.cif\nWRITE_BONDS\n");
    EXPECT_LT(find_line(user.log, "N1A  C6A  1.3312(18)"), 0);
    auto no_cif = run_keywords("EXPERT\nWRITE_BONDS\nCREATE_CEL\n");
    EXPECT_LT(find_prefix(no_cif.log, "  No bonds"), 0);
    EXPECT_GE(find_line(no_cif.log, " ! A CIF file has to be read first !"), 0);
}

// How the space group is found: symbol, symbol without blanks, setting suffix, Hall
// symbol, operator list, nothing.
TEST(CifKeywordFile, SpaceGroupFromSymbolHallOrOperators) {
    const std::string head = "data_t\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 7\n"
                             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n";
    struct Case {
        const char* what;
        std::string items;
        std::vector<std::string> lines;
    } cases[] = {
        {"symbol without blanks", "_symmetry_space_group_name_H-M 'P21/c'\n",
         {"     >> SPACE GROUP extracted from \"_symmetry_space_group_name_H-M\"", "  . SPACE GROUP: P 21/c"}},
        {"compact symbol with glide planes", "_symmetry_space_group_name_H-M 'Pbca'\n", {"  . SPACE GROUP: P b c a"}},
        {"hexagonal suffix", "_space_group_name_H-M_alt 'R -3 :H'\n", {"  . SPACE GROUP: R -3"}},
        {"suffix without blank", "_symmetry_space_group_name_H-M 'R-3:H'\n", {"  . SPACE GROUP: R -3"}},
        {"Hall symbol only", "_space_group_name_Hall '-P 2ybc'\n",
         {"     >> SPACE GROUP extracted from \"_symmetry_space_group_name_Hall\" CIF field",
          "  . SPACE GROUP: P 1 21/c 1"}},
        {"unknown symbol beside a Hall symbol", "_symmetry_space_group_name_H-M 'Q 99'\n_space_group_name_Hall '-P 2ybc'\n",
         {"     >> SPACE GROUP extracted from \"_symmetry_space_group_name_H-M\"", "     >> Unknown space group !!"}},
        {"operators only", "loop_\n_space_group_symop_operation_xyz\n'x,y,z'\n'-x,-y,-z'\n",
         {"     >> Space group deduced from symmetry operators list !!", "  . SPACE GROUP: P -1"}},
        {"nothing", "",
         {"     >> Space group can not be deduced from symmetry operators list !!", "     >> Unknown space group !!",
          "  > No atoms founded in the CIF file !"}},
    };
    for (const auto& c : cases) {
        write_file("g.cif", head + c.items);
        auto r = run_keywords("READ_CIF g.cif\n");
        for (const auto& l : c.lines) EXPECT_GE(find_line(r.log, l), 0) << c.what << ": " << l;
        if (c.items.find("Q 99") != std::string::npos) {
            EXPECT_LT(find_prefix(r.log, "     >> SPACE GROUP extracted from \"_symmetry_space_group_name_Hall\""), 0);
        }
    }
}

TEST(CifKeywordFile, CellKeywordTakesTheCellOfACif) {
    copy_fixture("cif_dipyridyl.cif");
    auto r = run_keywords("CELL cif_dipyridyl.cif\n");
    EXPECT_GE(find_line(r.log, "  . CELL:    15.8489    5.5008   23.1180   90.0000   96.9160   90.0000"), 0);
    EXPECT_GE(find_line(r.log, "  > CELL PARAMETERS:     15.84890     5.50080    23.11800    90.00000    96.91600    90.00000"),
              0);
    // The cell alone: no group, no atoms.
    EXPECT_LT(find_prefix(r.log, "  . SPACE GROUP:"), 0);
    EXPECT_LT(find_prefix(r.log, "  . ATOM LIST:"), 0);
}

TEST(CifKeywordFile, BadInputGivesMessagesNotCrashes) {
    auto none = run_keywords("READ_CIF\n");
    EXPECT_GE(find_line(none.log, "  Warning: Argument(s) is(are) mandatory for READ_CIF keyword ..."), 0);
    auto missing = run_keywords("READ_CIF my_file\n");
    EXPECT_GE(find_line(missing.log, " >>> my_file.CIF does not exist !"), 0);
    write_file("empty.cif", "");
    auto empty = run_keywords("READ_CIF empty.cif\n");
    EXPECT_GE(find_line(empty.log, " > No lines can be read. Program will be stopped"), 0);
    EXPECT_LT(find_prefix(empty.log, " >>> empty.cif"), 0);  // the stop line alone
    EXPECT_NE(empty.status, 0);
    // Broken syntax: an unclosed text field, a loop cut short, values that are no numbers.
    write_file("broken.cif",
               "data_b\n_cell_length_a 5\n_cell_length_b ?\n_cell_angle_beta 90\n"
               "_exptl_crystal_size_max .\n_cell_formula_units_Z ?\n_diffrn_radiation_wavelength 0.7(1\n"
               "loop_\n_atom_site_label\n_atom_site_fract_x\nC1\n;\nnever closed\n");
    auto broken = run_keywords("READ_CIF broken.cif\nCREATE_CEL\nEXPERT\nWRITE_BONDS\n");
    // No atoms could be read: the run goes on and fails.
    EXPECT_NE(broken.status, 0);
    EXPECT_GE(find_line(broken.log, "  > No atoms founded in the CIF file !"), 0);
    EXPECT_LT(find_prefix(broken.log, " >>> Input error in "), 0);  // the message alone
    EXPECT_GE(find_line(broken.log, "     >> Unknown space group !!"), 0);
    EXPECT_GE(find_line(broken.log, "  No bonds founded in the CIF file !!"), 0);
    write_file("binary.cif", std::string("\x01\x02\xff\xfe data_\0\0 ;'\"", 17));
    auto binary = run_keywords("READ_CIF binary.cif\n");
    EXPECT_NE(binary.status, 0);
}

// A cell value that does not read, is not finite, or is no length or angle of a crystal
// stops the run at the file and line of the value: no calculation goes on with a cell of 1.
TEST(CifKeywordFile, DamagedCellValueStopsTheRunAtItsLine) {
    const std::vector<std::string> lines = odx_test::file_lines(data + "cif_dipyridyl.cif");
    struct Case {
        const char* keywords;
        int line;  // 17 to 22: a, b, c, alpha, beta, gamma
        const char* value;
        const char* message;
    } cases[] = {
        {"READ_CIF bad.cif\n", 17, "nan", "The value nan of _cell_length_a (line 17) is no cell length"},
        {"READ_CIF bad.cif\n", 18, "abc", "The value abc of _cell_length_b (line 18) is no cell length"},
        {"READ_CIF bad.cif\n", 19, "0", "The value 0 of _cell_length_c (line 19) is no cell length"},
        {"READ_CIF bad.cif\n", 17, "-15.8489(14)", "The value -15.8489(14) of _cell_length_a (line 17) is no cell length"},
        {"READ_CIF bad.cif\n", 18, "1e40", "The value 1e40 of _cell_length_b (line 18) is no cell length"},
        {"READ_CIF bad.cif\n", 20, "0", "The value 0 of _cell_angle_alpha (line 20) is no cell angle"},
        {"READ_CIF bad.cif\n", 21, "180.0(3)", "The value 180.0(3) of _cell_angle_beta (line 21) is no cell angle"},
        {"READ_CIF bad.cif\n", 22, "NaN", "The value NaN of _cell_angle_gamma (line 22) is no cell angle"},
        {"READ_CIF bad.cif\n", 21, "ninety", "The value ninety of _cell_angle_beta (line 21) is no cell angle"},
        {"CELL bad.cif\n", 19, "-inf", "The value -inf of _cell_length_c (line 19) is no cell length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keywords) + c.value);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            text += (static_cast<int>(i) + 1 == c.line ? l.substr(0, l.find(' ')) + " " + c.value : l) + "\n";
        }
        write_file("bad.cif", text);
        auto r = run_keywords(c.keywords);
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 1) << r.status;
        const int at = find_prefix(r.log, std::string(" >>> bad.cif: ") + c.message + ": ");
        EXPECT_GE(at, 0) << odx_test::file_text("screen.txt");
        // The value's own line, then the stop line.
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 1, static_cast<int>(r.log.size()));
        EXPECT_EQ(r.log[at + 1], " > The cell cannot be read. Program will be stopped");
        EXPECT_LT(find_prefix(r.log, " >>> Input error in "), 0);
        EXPECT_LT(find_prefix(r.log, "  . CELL:"), 0);
        EXPECT_LT(find_prefix(r.log, "  > CELL PARAMETERS:"), 0);
    }
}

}  // namespace

// ---- The two readers in process ----

#include "atoms/atom_records.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/cif_archive/tavrex_cif_reader.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace {

using namespace tavrex;

class CifReaders : public ::testing::Test {
protected:
    void SetUp() override {
        init_program_defaults();
        init_CIF_item_record();
        open_log(false);
    }
    void TearDown() override {
        rt::close(CIF_read_unit);
        rt::close(log_unit);
    }
    void read_items(const std::string& name, const std::string& text) {
        write_file(name, text);
        READ_CIF_INPUT_FILE_VK(CIF_read_unit, name);
        rt::close(CIF_read_unit);
    }
};

TEST_F(CifReaders, SiteFractionAndIsotropicB) {
    write_file("pmmm.cif",
               "data_p\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_alpha 90\n"
               "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m m m'\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
               "Fe1 Fe 0.2 0 0 0.0127 1\nO1 O 0.2 0.3 0.4 0.0127 0.5\n");
    READ_CIF_INPUT_FILE("pmmm.cif", "?");
    const auto& a = atom_list_state.atoms;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].mult, 2);
    EXPECT_NEAR(a[0].occ, 0.25f, 1e-6f);      // 2 x 1 / 8
    EXPECT_NEAR(a[0].occ_perc, 1.0f, 1e-6f);  // as read
    EXPECT_NEAR(a[0].Biso, 1.0027f, 1e-4f);
    EXPECT_EQ(a[0].cif_B, a[0].Biso);  // the copy that the instruction-file writer takes
    EXPECT_NEAR(a[1].occ, 0.5f, 1e-6f);
    EXPECT_EQ(space_group_state.space_group.NumSpg, 47);
    // NO_OUT takes title and cell only; the group and atoms stay.
    write_file("other.cif", "data_o\n_publ_section_title 'other'\n_cell_length_a 9\n_cell_length_b 9\n"
                            "_cell_length_c 9\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                            "_symmetry_space_group_name_H-M 'F m -3 m'\n");
    cell_state.keyword_CELL = false;
    READ_CIF_INPUT_FILE("other.cif", "NO_OUT");
    EXPECT_TRUE(cell_state.keyword_CELL);  // the cell read is the given cell
    EXPECT_EQ(space_group_state.space_group.NumSpg, 47);
    EXPECT_EQ(atom_list_state.atoms.size(), 2u);
    EXPECT_EQ(cell_state.cell_parameters[0], 9.0f);
    EXPECT_EQ(beam_state.main_title, "other");
}

// A beta loop goes to the atom as U terms, and Ueq and B come from those U terms:
// U_ii = beta_ii a_i^2 / (2 pi^2) on orthogonal axes.
TEST_F(CifReaders, AnisotropicBetasBecomeUAndTheirUeq) {
    write_file("beta.cif",
               "data_b\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_alpha 90\n"
               "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P m m m'\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
               "Fe1 Fe 0.2 0.3 0.4 0.0127 1\n"
               "loop_\n_atom_site_aniso_label\n_atom_site_aniso_beta_11\n_atom_site_aniso_beta_22\n"
               "_atom_site_aniso_beta_33\n_atom_site_aniso_beta_12\n_atom_site_aniso_beta_13\n"
               "_atom_site_aniso_beta_23\nFe1 0.0120 0.0080 0.0060 0 0 0\n");
    READ_CIF_INPUT_FILE("beta.cif", "?");
    const auto& a = atom_list_state.atoms;
    ASSERT_EQ(a.size(), 1u);
    ASSERT_TRUE(a[0].aniso);
    const double two_pi2 = 2.0 * 3.14159265358979 * 3.14159265358979;
    const std::array<double, 6> u{0.0120 * 16 / two_pi2, 0.0080 * 25 / two_pi2, 0.0060 * 36 / two_pi2, 0, 0, 0};
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a[0].adp[k], u[k], 1e-6) << k;
    EXPECT_NEAR(a[0].Biso, 78.95684 * (u[0] + u[1] + u[2]) / 3.0, 1e-4);
    EXPECT_EQ(a[0].cif_B, a[0].Biso);
}

// A known group of the CIF sets both the group flag and the information flag; an unknown
// group clears both and keeps the symbol that the library gives.
TEST_F(CifReaders, SpaceGroupFlagsFollowTheGroupRead) {
    const std::string cell = "data_g\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n_cell_angle_alpha 90\n"
                             "_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    write_file("known.cif", cell + "_symmetry_space_group_name_H-M 'P m m m'\n");
    READ_CIF_INPUT_FILE("known.cif", "?");
    EXPECT_TRUE(space_group_state.keyword_SPGR);
    EXPECT_TRUE(space_group_state.space_group_info_switch);
    EXPECT_EQ(trim_right(space_group_state.space_group_symbol), "P m m m");
    write_file("unknown.cif", cell + "_symmetry_space_group_name_H-M 'Q 99'\n");
    READ_CIF_INPUT_FILE("unknown.cif", "?");
    EXPECT_FALSE(space_group_state.keyword_SPGR);
    EXPECT_FALSE(space_group_state.space_group_info_switch);
    EXPECT_EQ(space_group_state.space_group_symbol, trim_right(space_group_state.space_group.SPG_Symb));
}

TEST_F(CifReaders, QuietReadingRestoresScreenOutput) {
    write_file("c.cif", "data_c\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n");
    CIF_run_state.create_PAT_PRF_switch = true;
    screen_output = true;
    READ_CIF_INPUT_FILE("c.cif", "CELL");
    EXPECT_TRUE(screen_output);
}

TEST_F(CifReaders, FirstFileFillsTextsLaterWavelengthWins) {
    read_items("one.cif", "data_one\n_diffrn_radiation_wavelength 0.71073\n_exptl_crystal_colour red\n"
                          "_exptl_crystal_size_mid 0.2\n_exptl_crystal_size_min 0.1\n_cell_formula_units_Z 1\n"
                          "_chemical_formula_sum\n'C12 H10 N2 O'\n_cell_volume 1234.5(3)\n"
                          "_refine_ls_R_factor_gt 0.05\n_cell_length_a 10.1234(5)\n");
    EXPECT_EQ(CIF_item.sample_ID, "one");
    EXPECT_EQ(CIF_item.exptl_crystal_colour, "red");
    EXPECT_FLOAT_EQ(beam_state.wavelength, 0.70932f);  // locked to the Mo K-alpha1 line
    EXPECT_FLOAT_EQ(CIF_item.cell_measurement_wavelength, 0.71073f);
    // Without the largest size the other two are not taken.
    EXPECT_EQ(CIF_item.crystal_size[1], 0.0f);
    EXPECT_FALSE(CIF_item.crystal_size_given);
    // A Z of 1 is passed over; the formula then counts one unit in the cell.
    EXPECT_EQ(CIF_item.cell_formula_units_Z, "?");
    EXPECT_FLOAT_EQ(chemical_content.Z_unit, 1.0f);
    EXPECT_EQ(chemical_content.molecular_formula, "C12 H10 N2 O");
    EXPECT_EQ(chemical_content.content_text, "C12 H10 N2 O");  // the formula as the file gives it
    ASSERT_EQ(chemical_content.species_count, 4);
    EXPECT_EQ(std::vector<std::string>(chemical_content.species_symbol.begin(), chemical_content.species_symbol.begin() + 4),
              (std::vector<std::string>{"C", "H", "N", "O"}));
    EXPECT_EQ(std::vector<float>(chemical_content.species_in_cell.begin(), chemical_content.species_in_cell.begin() + 4),
              (std::vector<float>{12.0f, 10.0f, 2.0f, 1.0f}));
    EXPECT_FLOAT_EQ(cell_state.cell_volume, 1234.5f);
    EXPECT_NEAR(CIF_run_state.volume_esd, 0.3f, 1e-6f);
    EXPECT_EQ(CIF_item.cell_length_a, "10.1234(5)");
    EXPECT_EQ(CIF_item.refine_ls_R_factor_gt, "?");  // archive items only for the archive
    read_items("two.cif", "data_two\n_diffrn_radiation_wavelength 1.5418\n_exptl_crystal_colour blue\n"
                          "_exptl_crystal_size_max 0.30\n_exptl_crystal_size_mid 0.20\n_exptl_crystal_size_min 0.10\n"
                          "_cell_formula_units_Z 12\n_cell_volume 987(2)\n");
    EXPECT_EQ(CIF_item.exptl_crystal_colour, "red");
    EXPECT_FLOAT_EQ(beam_state.wavelength, 1.5406f);  // the second file's, locked to Cu
    EXPECT_TRUE(CIF_item.crystal_size_given);
    EXPECT_FLOAT_EQ(CIF_item.exptl_crystal_size_min, 0.1f);
    EXPECT_TRUE(chemical_content.keyword_ZUNIT);  // 12 begins with 1 and is read
    EXPECT_EQ(chemical_content.Z_unit_int, 12);
    EXPECT_EQ(CIF_item.cell_formula_units_Z, "12");
    EXPECT_EQ(CIF_item.cell_volume, "1234.5(3)");  // the first volume text stays
    read_items("zero.cif", "data_z\n_exptl_crystal_size_max 0\n_exptl_crystal_size_mid 0\n_exptl_crystal_size_min 0\n");
    EXPECT_FALSE(CIF_item.crystal_size_given);
}

// Every formula text but a blank or "?" one goes to the decoder, which alone judges it.
TEST_F(CifReaders, FormulaTextsGoToTheDecoder) {
    const struct {
        const char* value;
        const char* content;
        int wrong;  // lines of the decoder's message
    } cases[] = {{"'C6 H6'", "C6 H6", 0}, {"C6H6", "C6H6", 0}, {"'2 C6 H6'", "2 C6 H6", 1},
                 {"?", "?", 0}, {"''", "?", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        init_program_defaults();
        open_log(false);
        read_items("f.cif", std::string("data_f\n_chemical_formula_sum ") + c.value + "\n");
        rt::close(log_unit);
        EXPECT_EQ(chemical_content.content_text, c.content);
        auto log = odx_test::file_lines("tavrex.log");
        EXPECT_EQ(std::count(log.begin(), log.end(), "     ... WRONG CHEMICAL FORMULA ..."), c.wrong);
    }
}

// The formula of each file gives the content; the CIF item of the formula is not this
// reader's, so the one set before the files (the first) stays.
TEST_F(CifReaders, FormulaGivesTheContentAndLeavesTheFormulaItem) {
    CIF_item.chemical_formula_sum = "C10 H8 N2 S2";
    read_items("one.cif", "data_one\n_chemical_formula_sum 'C6 H6'\n");
    EXPECT_EQ(chemical_content.content_text, "C6 H6");
    EXPECT_EQ(CIF_item.chemical_formula_sum, "C10 H8 N2 S2");
    read_items("two.cif", "data_two\n_chemical_formula_sum 'C12 H10 N2 O'\n");
    EXPECT_EQ(chemical_content.content_text, "C12 H10 N2 O");
    EXPECT_EQ(CIF_item.chemical_formula_sum, "C10 H8 N2 S2");
    init_CIF_item_record();
    read_items("three.cif", "data_three\n_chemical_formula_sum 'C6 H6'\n");
    EXPECT_EQ(CIF_item.chemical_formula_sum, "?");
}

TEST_F(CifReaders, ArchiveItems) {
    CIF_run_state.create_archive_switch = true;
    read_items("a.cif",
               "data_a\n_diffrn_reflns_av_unetI/netI 0.02\n_refine_ls_R_factor_gt 0.0286\n"
               "_diffrn_reflns_av_sigmaI/netI 0.03\n_diffrn_reflns_theta_max 27.50(3)\n"
               "_diffrn_reflns_limit_h_min -20 extra\n_refine_ls_shift/su_max 0.001\n"
               "_diffrn_reflns_limit_k_max 15/2\n_diffrn_reflns_limit_l_max /\n"
               "_diffrn_measured_fraction_theta_full 0.998\n_computing_structure_refinement 'SHELXL'\n"
               "_refine_ls_abs_structure_details\n;\n Flack x determined\n using 1234 quotients\n;\n"
               "_cell_measurement_reflns_used 2857\n_cell_measurement_theta_min 2.59\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_calc_flag\nC1 C d\nH1 H calc\n");
    const auto& r = CIF_item;
    EXPECT_EQ(r.diffrn_reflns_av_unetI_netI, "0.03");  // the older name first, wherever it stands
    EXPECT_EQ(r.diffrn_reflns_theta_max, "27.50(3)");
    EXPECT_FLOAT_EQ(r.diffrn_reflns_theta_max_value, 27.5f);
    EXPECT_EQ(r.diffrn_reflns_limit_h_min, "-20");
    // A slash ends an unquoted first token; a slash first reads nothing.
    EXPECT_EQ(r.diffrn_reflns_limit_k_max, "15");
    EXPECT_EQ(r.diffrn_reflns_limit_l_max, "?");
    EXPECT_EQ(r.refine_ls_shift_su_max, "0.001");
    EXPECT_EQ(r.cell_measurement_reflns_used, 2857);
    EXPECT_FLOAT_EQ(r.cell_measurement_theta_min, 2.59f);
    EXPECT_EQ(r.refine_ls_hydrogen_treatment, "constr");
    ASSERT_EQ(r.refine_ls_abs_structure_details_count, 4);
    EXPECT_EQ(r.refine_ls_abs_structure_details[0], ";");
    EXPECT_EQ(r.refine_ls_abs_structure_details[1], "Flack x determined");
    EXPECT_EQ(r.refine_ls_abs_structure_details[3], ";");
    read_items("b.cif", "data_b\n_refine_ls_R_factor_gt 0.09\n_diffrn_measured_fraction_theta_full 0.95\n"
                        "_computing_structure_refinement 'other'\n");
    EXPECT_EQ(r.refine_ls_R_factor_gt, "0.0286");
    EXPECT_EQ(r.diffrn_measured_fraction_theta_full, "0.95");
    EXPECT_EQ(r.computing_structure_refinement, "'other'");
    // A text block longer than the five lines kept is cut, its closing line kept.
    init_CIF_item_record();
    CIF_run_state.create_archive_switch = true;
    read_items("long.cif", "data_l\n_refine_ls_abs_structure_details\n;\n1\n2\n3\n4\n5\n;\n");
    EXPECT_EQ(r.refine_ls_abs_structure_details_count, 5);
    EXPECT_EQ(r.refine_ls_abs_structure_details[3], "3");
    EXPECT_EQ(r.refine_ls_abs_structure_details[4], ";");
}

}  // namespace

namespace {

// READ_CIF of an archive turns the CIF output on: tavrex.cif gets the CIF banner and the
// closing lines name it. Another CIF leaves the CIF output off.
TEST(CifReaderKeyword, ArchiveReadByItsKeywordOpensTheCifOutput) {
    for (const char* name : {"archive.cif", "plain.cif"}) {
        SCOPED_TRACE(name);
        std::remove("tavrex.cif");
        std::remove(name);
        std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif", name);
        const bool archive = std::string(name) == "archive.cif";
        auto r = run_keywords(std::string("READ_CIF ") + name + "\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(find_line(r.log, "   Results in CIF format are stored in TAVREX.CIF file.") >= 0, archive);
        EXPECT_EQ(rt::file_exists("tavrex.cif"), archive);
        if (archive) {
            EXPECT_EQ(odx_test::file_lines("tavrex.cif").at(1), "#                   CIF file created by TAVREX            #");
        }
    }
}

}  // namespace

namespace {

// The sample identifier: columns 6 on of the first record (256 characters) holding data_;
// the file is left on the record after it.
TEST_F(CifReaders, SampleIdentifierFromTheDataLine) {
    struct Case {
        std::string text;
        std::string id;    // "?" when no data_ line counts
        std::string next;  // the record read after the call; empty at the end of the file
    } cases[] = {
        {"# head\ndata_sample1\n_cell_length_a 4\n", "sample1", "_cell_length_a 4"},
        {"  data_x1\nnext\n", "a_x1", "next"},  // always from column 6
        {std::string(256, ' ') + "data_far\nlast\n", "?", ""},
        {std::string(251, ' ') + "data_z\nafter\n", std::string(246, ' ') + "data_", "after"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        write_file("id.cif", c.text);
        CIF_item.sample_ID = "?";
        ASSERT_TRUE(rt::open_read(CIF_read_unit, "id.cif").ok());
        get_sample_ID(CIF_read_unit);
        EXPECT_EQ(CIF_item.sample_ID, c.id);
        std::string line;
        if (c.next.empty()) {
            EXPECT_FALSE(rt::read_record(CIF_read_unit, line).ok());
        } else {
            ASSERT_TRUE(rt::read_record(CIF_read_unit, line).ok());
            EXPECT_EQ(line, c.next);
        }
        rt::close(CIF_read_unit);
    }
}

}  // namespace
