// Tables of the structural report taken from the loops of the archive CIF.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_loop_tables.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// The atom, bond and torsion loops declare fewer tags than their rows have values. The bond loop
// names two labels, yet its rows also hold a distance and a symmetry code, and the expected tables
// print both. Code 2_655 occurs twice among the bonds and once more in the torsions, to test how
// codes are shared and renumbered.
const char* const archive =
    "data_geo\n"
    "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "C1 C 0.1 0.2 0.3 ? ? ? ?\n"
    "Cu10 Cu 0.5000(1) 0.25 0.125 0.0123(4) Uani 1 1 d . . .\n\n"
    "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n"
    "Cu10 O1 1.95(2) 2_655 ?\n"
    "Cu10 O2 1.97(2) . ?\n"
    "Cu10 O1 1.99(2) 2_655 ?\n"
    "Cu10 N1 2.01(2) 3_565 ?\n\n"
    "loop_\n_geom_torsion_atom_site_label_1\n"
    "C1 C2 C3 C4 -178.5(3) . . . . ?\n"
    "C1 C2 C3 C5 180.0 . . . 2_655 ?\n";

// Fixture for the loop tables. report_CIF_loop_tables reads the file named by archive_CIF_file and
// writes to units the test has opened itself, for the forms set in report_request; its result
// tells whether the archive could be read.
class LoopTables : public ::testing::Test {
protected:
    // The order matters: the file must exist and be named, and the operator list be empty, before
    // get_CIF_parameter reads the archive. A test that brings its own symmetry operators repeats
    // the last three of these steps for its file.
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
        write_file("geo.cif", archive);
        tavrex::archive_CIF_file = "geo.cif";
        tavrex::CIF_symmetry_operators.clear();
        tavrex::get_CIF_parameter();
        tavrex::report_request = {};
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
};

TEST_F(LoopTables, AtomsBondsAndTorsionsWithTheirSymmetryCodes) {
    auto& r = tavrex::report_request;
    r.report_HTML = r.report_TXT = true;
    rt::open_write(tavrex::HTML_unit, "geo.html");
    rt::open_write(tavrex::report_TXT_unit, "geo.txt");
    ASSERT_TRUE(tavrex::report_CIF_loop_tables());
    rt::close(tavrex::HTML_unit);
    rt::close(tavrex::report_TXT_unit);
    auto txt = odx_test::file_lines("geo.txt");
    // Five fields: occupancy and U(eq) unknown; a long label keeps 4 characters.
    EXPECT_GE(find_line(txt, "          C1  0.1         0.2         0.3         ?           ?"), 0);
    // The label fills its 4-character field, so x follows without a gap. Occupancy is printed
    // before U(eq), although the row in the archive has U first: 0.0123(4) Uani 1 becomes 1, then
    // 0.0123(4).
    EXPECT_GE(find_line(txt, "          Cu100.5000(1)   0.25        0.125       1           0.0123(4)"), 0);
    // Codes are numbered in order of first use. 2_655 becomes #1 and keeps that number in the
    // third bond, the dot gets no suffix, and 3_565 becomes #2.
    EXPECT_GE(find_line(txt, "          Cu10 - O1_#1    = 1.95(2)"), 0);
    EXPECT_GE(find_line(txt, "          Cu10 - O2       = 1.97(2)"), 0);
    EXPECT_GE(find_line(txt, "          Cu10 - O1_#1    = 1.99(2)"), 0);
    EXPECT_GE(find_line(txt, "          Cu10 - N1_#2    = 2.01(2)"), 0);
    // The number before the underscore picks the operator from the symmetry loop, counted from 1,
    // and each digit after it less 5 is a cell shift: 2_655 is the second operator with T = [1, 0,
    // 0].
    EXPECT_GE(find_line(txt, "           #1   -x, y+1/2, -z+1/2         T = [ 1,  0,  0]"), 0);
    EXPECT_GE(find_line(txt, "           #2   -x, -y, -z                T = [ 0,  1,  0]"), 0);
    // Each table numbers its own codes from 1.
    // The torsion keeps the decimals its uncertainty counts in.
    EXPECT_GE(find_line(txt, "          C1       - C2       - C3       - C4       = -178.5(3)"), 0);
    // 180.0 has no uncertainty and is written with two decimals. Its 2_655 is #1 again because
    // this is a new table.
    EXPECT_GE(find_line(txt, "          C1       - C2       - C3       - C5_#1    =  180.00"), 0);
    // The find helpers give a negative index when nothing matches, so LT 0 means absent and GE 0
    // means present.
    EXPECT_LT(find_prefix(txt, "  Table 5"), 0);  // no angle loop
    auto html = odx_test::file_lines("geo.html");
    // Two bonds begin this way; the first match is the first row of the table. Rows alternate
    // between the two classes, so the next line must be ligne_1.
    int first = find_prefix(html, "<span class=\"ligne_2\">          Cu10 - O1_#1");
    ASSERT_GT(first, 0);
    EXPECT_EQ(html[first + 1].rfind("<span class=\"ligne_1\">", 0), 0u);
    // The row is padded to 70 characters between the span tags, so a coloured background would
    // have the same width on each row.
    EXPECT_EQ(html[first].size(), std::string("<span class=\"ligne_2\">").size() + 70 + std::string("</span>").size());
    EXPECT_EQ(html.back(), "</pre></ul>");
}

// Loops whose columns stand in another order than SHELXL writes them: every value goes
// under its own heading; a loop without a symmetry column names the atoms alone.
TEST_F(LoopTables, ValuesAreTakenByTagWhateverTheColumnOrder) {
    // The values are chosen to give away their column: x, y and z are 0.111, 0.222 and 0.333, and
    // U_12 is 0.0012. A value printed under the wrong heading therefore shows at once.
    write_file("order.cif",
               "data_ord\n"
               "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n\n"
               "loop_\n_atom_site_label\n_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_fract_y\n"
               "_atom_site_U_iso_or_equiv\n_atom_site_fract_x\n_atom_site_type_symbol\n"
               "Cu1 0.333 0.5 0.222 0.0123(4) 0.111 Cu\n\n"
               "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_12\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
               "_atom_site_aniso_U_33\n_atom_site_aniso_U_23\n_atom_site_aniso_U_13\n"
               "Cu1 0.0012 0.0111 0.0222 0.0333 0.0023 0.0013\n\n"
               "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_distance\n_geom_bond_atom_site_label_2\n"
               "Cu1 1.95(2) O1\n");
    tavrex::archive_CIF_file = "order.cif";
    // SetUp has already read geo.cif, so its operators are removed before this archive is read.
    tavrex::CIF_symmetry_operators.clear();
    tavrex::get_CIF_parameter();
    auto& r = tavrex::report_request;
    r.report_TXT = true;
    rt::open_write(tavrex::report_TXT_unit, "order.txt");
    ASSERT_TRUE(tavrex::report_CIF_loop_tables());
    rt::close(tavrex::report_TXT_unit);
    auto txt = odx_test::file_lines("order.txt");
    EXPECT_GE(find_line(txt, "          Cu1 0.111       0.222       0.333       0.5         0.0123(4)"), 0);
    // Whatever the order in the file, the tensor is printed as U11, U22, U33, U23, U13, U12.
    EXPECT_GE(find_line(txt, "          Cu1    0.0111         0.0222         0.0333         0.0023         0.0013         "
                             "0.0012"),
              0);
    // In the file the distance stands between the two labels. With no symmetry column, neither
    // atom gets a suffix.
    EXPECT_GE(find_line(txt, "          Cu1  - O1       = 1.95(2)"), 0);
    // The text report writes the angstrom sign as its Latin-1 byte.
    EXPECT_GE(find_line(txt, "           parameters (\xC5^2) for ord."), 0);
}

// A table's loop begins at the line that holds its first item; the item may come after
// other items of the loop, but tags written on the loop_ line are not looked at.
TEST_F(LoopTables, LoopBeginsAtTheLineOfItsItem) {
    // The atom loop opens with the type symbol and has the label second, yet its table is written.
    // The bond loop has its tags on the loop_ line, so its distance 1.95(2) must not show up.
    write_file("start.cif",
               "data_st\n"
               "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n\n"
               "loop_\n_atom_site_type_symbol\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
               "Cu Cu1 0.111 0.222 0.333 0.0123(4) 0.5\n\n"
               "loop_ _geom_bond_atom_site_label_1 _geom_bond_atom_site_label_2 _geom_bond_distance\n"
               "Cu1 O1 1.95(2)\n");
    tavrex::archive_CIF_file = "start.cif";
    tavrex::CIF_symmetry_operators.clear();
    tavrex::get_CIF_parameter();
    tavrex::report_request.report_TXT = true;
    rt::open_write(tavrex::report_TXT_unit, "start.txt");
    ASSERT_TRUE(tavrex::report_CIF_loop_tables());
    rt::close(tavrex::report_TXT_unit);
    auto txt = odx_test::file_lines("start.txt");
    EXPECT_GE(find_line(txt, "          Cu1 0.111       0.222       0.333       0.5         0.0123(4)"), 0);
    EXPECT_LT(find_line(txt, "          Cu1  - O1       = 1.95(2)"), 0);
    // The check before this one would also pass if the row were merely laid out differently; this
    // one rules out the distance in any line.
    for (const std::string& l : txt) EXPECT_EQ(l.find("1.95(2)"), std::string::npos) << l;
}

// The quote opens the first word of its line and is not closed, so that word cannot be read. The
// function then returns false and puts a message in the log.
TEST_F(LoopTables, UnreadableLineStopsTheReport) {
    write_file("bad.cif", "data_x\n'unclosed quote\n");
    tavrex::archive_CIF_file = "bad.cif";
    tavrex::report_request.report_TXT = true;
    rt::open_write(tavrex::report_TXT_unit, "bad.txt");
    EXPECT_FALSE(tavrex::report_CIF_loop_tables());
    rt::close(tavrex::report_TXT_unit);
    // The log stays open until TearDown, so it is flushed before it is read.
    rt::flush(tavrex::log_unit);
    EXPECT_GE(find_line(odx_test::file_lines("tavrex.log"), "   !! Error reading archive.CIF file !!"), 0);
}

TEST_F(LoopTables, QuoteLeftOpenAfterTheFirstWordIsNoError) {
    // A text-field line whose first word reads well: only a first word that cannot be read stops the report.
    write_file("text.cif",
               "data_t\n_publ_section_experimental\n;\nData reduced with the 'SAINT program and scaled\n;\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\nO1 O 0.1 0.2 0.3\n");
    // get_CIF_parameter is not called again, so what it read from geo.cif is still in memory; the
    // table rows come from the file named here.
    tavrex::archive_CIF_file = "text.cif";
    tavrex::report_request.report_TXT = true;
    rt::open_write(tavrex::report_TXT_unit, "text.txt");
    EXPECT_TRUE(tavrex::report_CIF_loop_tables());
    rt::close(tavrex::report_TXT_unit);
    rt::flush(tavrex::log_unit);
    EXPECT_LT(find_line(odx_test::file_lines("tavrex.log"), "   !! Error reading archive.CIF file !!"), 0);
    // The loop has neither U nor occupancy, and a question mark stands in for each.
    EXPECT_GE(find_line(odx_test::file_lines("text.txt"), "          O1  0.1         0.2         0.3         ?           ?"),
              0);
}

}  // namespace

namespace {

// The text and LaTeX rows of the geometry tables as they are built: an angle keeps its
// 12-character uncertainty column and a hydrogen bond its four 12-character values, the
// LaTeX row behind its own margin. In an archive the program formatted, the coordinates
// of an atom line keep their 39 columns however short the line.
TEST_F(LoopTables, GeometryRowsKeepTheirLastColumnsInTextAndLatex) {
    // The first line marks the archive as formatted by the program, which selects the fixed-column
    // reading of the atom line. The angle uses 2_555, an operator without a cell shift, which
    // still needs a number because the operator is not the identity.
    write_file("rows.cif",
               "# CIF file created and formatted by TAVREX\n"
               "data_rows\n"
               "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
               "O1  O   0.1000(2) 0.2000(2) 0.3000(2)\n\n"
               "loop_\n_geom_angle_atom_site_label_1\n_geom_angle_atom_site_label_2\n_geom_angle_atom_site_label_3\n"
               "_geom_angle\n_geom_angle_site_symmetry_1\n_geom_angle_site_symmetry_3\n"
               "N1 C2 C3 116.66(13) . 2_555\n\n"
               "loop_\n_geom_hbond_atom_site_label_D\n_geom_hbond_atom_site_label_H\n_geom_hbond_atom_site_label_A\n"
               "_geom_hbond_distance_DH\n_geom_hbond_distance_HA\n_geom_hbond_distance_DA\n_geom_hbond_angle_DHA\n"
               "_geom_hbond_site_symmetry_A\n"
               "O1 H1 N1 0.84 1.90 2.72(2) 165 .\n");
    tavrex::archive_CIF_file = "rows.cif";
    tavrex::CIF_symmetry_operators.clear();
    tavrex::get_CIF_parameter();
    auto& r = tavrex::report_request;
    r.report_TXT = r.report_LATEX = true;
    rt::open_write(tavrex::report_TXT_unit, "rows.txt");
    rt::open_write(tavrex::report_LATEX_unit, "rows.tex");
    ASSERT_TRUE(tavrex::report_CIF_loop_tables());
    rt::close(tavrex::report_TXT_unit);
    rt::close(tavrex::report_LATEX_unit);
    // The trailing blanks belong to the expected row: (13) and 8 blanks make up the 12-character
    // uncertainty column.
    const std::string angle = "N1       - C2       - C3_#1    =  116.66(13)        ";
    // Each value is padded to 12 characters, the last one too: 165 is followed by 9 blanks.
    const std::string hbond = "O1   - H1  .... N1          0.84        1.90        2.72(2)     165         ";
    // The margins differ by table: the angle row has 10 blanks in both files, while the hydrogen
    // bond has 10 in the text and 5 in LaTeX.
    struct Case {
        const char* file;
        std::string line;
    } cases[] = {
        {"rows.txt", std::string(10, ' ') + angle},
        {"rows.txt", std::string(10, ' ') + hbond},
        {"rows.tex", std::string(10, ' ') + angle},
        {"rows.tex", std::string(5, ' ') + hbond},
        {"rows.txt", "          O1      0.1000(2) 0.2000(2) 0.3000(2)" + std::string(14, ' ') + "?           ?"},
    };
    for (const auto& c : cases) EXPECT_GE(find_line(odx_test::file_lines(c.file), c.line), 0) << c.file << ": " << c.line;
}

}  // namespace
