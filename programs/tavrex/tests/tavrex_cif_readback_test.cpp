// The CIFs that Tavrex writes (tavrex.cif of a read CIF and of the structure keywords, and
// the archive CIF), read back: the same cell, group, operators, atoms and geometry rows as two
// independent CIF readers found in them
// (tools/tavrex_cif_readback/check_tavrex_cif.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "cif/cif_document.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Runs the built program, parses the CIF it wrote with the odx parser, and flattens the data block
// into text lines that are compared with a stored list. The first two tests share summary() for
// this; the rutile test builds its own list, because it covers bonds and angles but not the
// operators. Order of lines, order of fields and number of decimals are therefore part of the
// comparison and have to agree with the expected files. Each of those files starts with a heading
// line that is removed before comparing.
const std::string data = std::string(TEST_DATA_DIR) + "/";

// Turns a value into text with fixed decimals, so that different spellings of one number compare
// equal: 0.3053 with "%.5f" becomes 0.30530. A missing value and one that is no number both give
// "none". The second result of Cif_Number, s, is left out of the comparison.
std::string number(const odx::Cif_Value* v, const char* format) {
    float x = 0.0f, s = 0.0f;
    if (!v || !odx::Cif_Number(*v, x, s)) return "none";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(x));
    return buffer;
}

// A missing item becomes the word "none", so it shows as a differing line and the null pointer is
// not followed.
std::string text(const odx::Cif_Value* v) { return v ? v->text : "none"; }

// The lines come in a fixed order: cell, the two symbols, group number, operator count, operators,
// atoms, anisotropic terms. A loop that is absent adds no rows, and the comparison then fails on
// the missing lines.
std::vector<std::string> summary(const odx::Cif_Block& b) {
    std::vector<std::string> l;
    std::string cell = "cell";
    for (const char* t : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                          "_cell_angle_beta", "_cell_angle_gamma"})
        cell += " " + number(b.value(t), "%.4f");
    l.push_back(cell);
    l.push_back("hm " + text(b.value("_space_group_name_H-M_alt")));
    l.push_back("hall " + text(b.value("_space_group_name_Hall")));
    l.push_back("number " + text(b.value("_space_group_IT_number")));
    const odx::Cif_Loop* ops = b.loop_with("_space_group_symop_operation_xyz");
    // Written even without an operator loop, as "operators 0".
    l.push_back("operators " + std::to_string(ops ? ops->rows() : 0));
    for (int r = 0; ops && r < ops->rows(); ++r) {
        // Reads the first column of the loop, not the column of the tag, so the operator text has
        // to stand first in its loop.
        std::string op = ops->at(r, 0)->text, compact;
        for (char c : op)
            if (c != ' ') compact += c;
        // Blanks are taken out, so "x, y, z" and "x,y,z" give the same line.
        l.push_back("op " + compact);
    }
    const odx::Cif_Loop* sites = b.loop_with("_atom_site_label");
    const char* site_tags[8] = {"_atom_site_label",    "_atom_site_type_symbol",    "_atom_site_fract_x",
                                "_atom_site_fract_y",  "_atom_site_fract_z",        "_atom_site_U_iso_or_equiv",
                                "_atom_site_adp_type", "_atom_site_occupancy"};
    for (int r = 0; sites && r < sites->rows(); ++r) {
        // Looks the column up by its tag, so the order in which the program writes the atom
        // columns does not matter; the order of site_tags fixes the fields of the line.
        auto at = [&](int i) { return sites->at(r, sites->column(site_tags[i])); };
        l.push_back("atom " + text(at(0)) + " " + text(at(1)) + " " + number(at(2), "%.5f") + " " +
                    number(at(3), "%.5f") + " " + number(at(4), "%.5f") + " " + number(at(5), "%.5f") + " " +
                    text(at(6)) + " " + number(at(7), "%.5f"));
    }
    const odx::Cif_Loop* aniso = b.loop_with("_atom_site_aniso_label");
    for (int r = 0; aniso && r < aniso->rows(); ++r) {
        // The label is taken from the first column, while the six terms below are found by their
        // tags.
        std::string row = "aniso " + text(aniso->at(r, 0));
        // The order is 11, 22, 33, 23, 13, 12, and the expected rows follow it. Swapping the last
        // three would still give valid lines, but with the values in other places.
        for (const char* t : {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                              "_atom_site_aniso_U_23", "_atom_site_aniso_U_13", "_atom_site_aniso_U_12"})
            row += " " + number(aniso->at(r, aniso->column(t)), "%.5f");
        l.push_back(row);
    }
    return l;
}

TEST(CifReadBack, WrittenCifReadsAsGemmiAndPyCifRWReadIt) {
    // Copied into the working directory, since the keyword below gives the bare file name.
    write_file("cif_dipyridyl.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    auto r = run_keywords("ACTA\nREAD_CIF cif_dipyridyl.cif\n");
    ASSERT_EQ(r.status, 0);
    auto lines = odx_test::file_lines("tavrex.cif");
    odx::Cif_Document doc = odx::Parse_Cif(lines);
    EXPECT_TRUE(doc.problems.empty()) << (doc.problems.empty() ? "" : doc.problems[0].message);
    // Stops the test here if the count is wrong, because the block is used through its pointer
    // right after. Blocks are numbered from 1.
    ASSERT_EQ(doc.data_block_count(), 1);
    const odx::Cif_Block* block = doc.data_block(1);
    EXPECT_EQ(block->name, "tavrex");
    auto expected = odx_test::file_lines(data + "cif_readback_expected.txt");
    // erase() on the first element needs a list that is not empty, so an empty or unread expected
    // file ends the test before it.
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin());  // the generator's heading
    EXPECT_EQ(summary(*block), expected);
}

// Takes the command-line way instead of a keyword file: the two CIFs are named without their
// extension, and the result goes to tavrex_archive.cif.
TEST(CifReadBack, ArchiveCifReadsAsGemmiAndPyCifRWReadIt) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    // Input comes from /dev/null, so a question from the program meets the end of input and does
    // not hold up the test. The quotes keep a program path with blanks in one piece.
    std::string command = std::string("'") + TAVREX_BINARY + "' CREATE_ARCHIVE job import < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto lines = odx_test::file_lines("tavrex_archive.cif");
    odx::Cif_Document doc = odx::Parse_Cif(lines);
    EXPECT_TRUE(doc.problems.empty()) << (doc.problems.empty() ? "" : doc.problems[0].message);
    ASSERT_EQ(doc.data_block_count(), 1);
    auto expected = odx_test::file_lines(data + "cif_archive_readback_expected.txt");
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin());
    EXPECT_EQ(summary(*doc.data_block(1)), expected);
}

// The structure keywords on rutile: cell, group, the atom loop of the listing and the
// bond and angle loops of CONN, as the two readers found them.
TEST(CifReadBack, StructureKeywordCifReadsAsGemmiAndPyCifRWReadIt) {
    auto r = run_keywords("ACTA\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti4+ 0 0 0 0.4\n"
                          "ATOM O1 O2- 0.3053 0.3053 0 0.5\nATOM_LIST\nCONN Ti1 ANG 2.2\n");
    ASSERT_EQ(r.status, 0);
    odx::Cif_Document doc = odx::Parse_Cif(odx_test::file_lines("tavrex.cif"));
    EXPECT_TRUE(doc.problems.empty()) << (doc.problems.empty() ? "" : doc.problems[0].message);
    ASSERT_EQ(doc.data_block_count(), 1);
    const odx::Cif_Block& b = *doc.data_block(1);
    // Built by hand in the order cell, symbol, atoms, bonds, angles. The Hall symbol, group number
    // and operators that summary() adds are not in this list.
    std::vector<std::string> l;
    std::string cell = "cell";
    for (const char* t : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                          "_cell_angle_beta", "_cell_angle_gamma"})
        cell += " " + number(b.value(t), "%.4f");
    l.push_back(cell);
    l.push_back("hm " + text(b.value("_space_group_name_H-M_alt")));
    // Adds one line for each row of the loop that holds the tag first; an absent loop adds
    // nothing. tags and formats are walked side by side, so they need the same length. A null
    // format takes the value as text, any other goes through number().
    auto rows = [&](const char* first, std::initializer_list<const char*> tags, const char* head,
                    std::initializer_list<const char*> formats) {
        const odx::Cif_Loop* loop = b.loop_with(first);
        for (int i = 0; loop && i < loop->rows(); ++i) {
            std::string row = head;
            auto f = formats.begin();
            for (const char* t : tags) {
                const odx::Cif_Value* v = loop->at(i, loop->column(t));
                // For the oxygen x of 0.3053, "%.5f" gives 0.30530, while its label has a null
                // format and is copied as it stands.
                row += " " + (*f ? number(v, *f) : text(v));
                ++f;
            }
            l.push_back(row);
        }
    };
    // Eight tags and eight formats: the coordinates, U and occupancy are compared as numbers, the
    // label, type and adp type as text.
    rows("_atom_site_label",
         {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
          "_atom_site_U_iso_or_equiv", "_atom_site_adp_type", "_atom_site_occupancy"},
         "atom", {nullptr, nullptr, "%.5f", "%.5f", "%.5f", "%.5f", nullptr, "%.5f"});
    // Only the distance is a number here. The symmetry code and publication flag are compared
    // letter by letter.
    rows("_geom_bond_atom_site_label_1",
         {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
          "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"},
         "bond", {nullptr, nullptr, "%.5f", nullptr, nullptr});
    // The angle is the fourth of seven fields and has four decimals, against five for the
    // distances, as in the expected file.
    rows("_geom_angle_atom_site_label_1",
         {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
          "_geom_angle", "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"},
         "angle", {nullptr, nullptr, nullptr, "%.4f", nullptr, nullptr, nullptr});
    auto expected = odx_test::file_lines(data + "cif_rutile_readback_expected.txt");
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin());
    // Compares the whole list at once, so an extra or missing bond or angle fails as well as a
    // changed value.
    EXPECT_EQ(l, expected);
}

}  // namespace
