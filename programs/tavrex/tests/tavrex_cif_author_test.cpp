// Author and publication blocks and the publication texts of a deposition CIF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/cif_archive/tavrex_cif_author.h"
#include "tavrex/cif_archive/tavrex_report_accents.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;
// Channel number shared by the helper below and the address check; it has to be closed again
// before either of them reopens it.
constexpr int unit = 42;

// Runs one block writer into block.cif and returns the lines. The channel is closed before the
// file is read back, so that buffered output has reached it. The lines are held in memory, so a
// result stays usable after a later call reuses the file name.
std::vector<std::string> written(void (*writer)(int)) {
    rt::open_write(unit, "block.cif");
    writer(unit);
    rt::close(unit);
    return odx_test::file_lines("block.cif");
}

TEST(CifAuthor, AccentsBecomeCifCodes) {
    // The letters are those of the accent table as its callers fill it: an empty table
    // changes nothing.
    accent_table = accent_table_type{};
    // The accented letter is one Latin-1 byte, not UTF-8.
    std::string text = "Andr\xE9";
    verif_CIF_character(text);
    EXPECT_EQ(text, "Andr\xE9");
    // Fills the table that was emptied above; from here on the same function converts letters it
    // left alone before.
    convert_accents_to_HTML();
    // A hex escape in a literal swallows every hex digit after it, so a new case with a letter
    // from a to f right behind an accent needs the literal split in two.
    struct Case {
        std::string in, out;
    } cases[] = {{"Andr\xE9 L\xE8ve", "Andr\\'e L\\`eve"},
                 {"Andr\\'e", "Andr\\'e"},  // codes already there stay
                 {"Fran\xE7oise No\xEBl Pe\xF1\xE0\xEE", "Fran\\,coise No\\\"el Pe\\~n\\`a\\^i"},
                 {"plain", "plain"}};
    // Taken by value because verif_CIF_character edits its argument in place; the second call
    // below therefore receives text that already holds codes.
    for (auto c : cases) {
        verif_CIF_character(c.in);
        EXPECT_EQ(c.in, c.out);
        verif_CIF_character(c.in);
        EXPECT_EQ(c.in, c.out);  // twice changes nothing more
    }
}

TEST(CifAuthor, AuthorAndPublicationBlocks) {
    CIF_user = CIF_user_type{};
    CIF_user.USER_name = "L\xE9vy";
    CIF_user.USER_first_name = "Jean";
    // The uneven blanks around the commas are deliberate: the address is cut at the commas and the
    // parts are trimmed, then indented by five blanks, which gives three lines between the
    // semicolons.
    CIF_user.USER_address = "Institute,  1 rue X ,Town";
    auto l = written(write_CIF_author);
    ASSERT_GT(l.size(), 30u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "data_global");
    EXPECT_EQ(l[4], "#                              AUTHORS DETAILS                               #");
    EXPECT_EQ(l[7], "#   >> Person making the deposition :");
    EXPECT_EQ(l[10], "_publ_contact_author_name          'L\\'evy, Jean'");
    EXPECT_EQ(l[12], "_publ_contact_author_address");
    EXPECT_EQ(l[13], ";");
    EXPECT_EQ(l[14], "     Institute");
    EXPECT_EQ(l[15], "     1 rue X");
    EXPECT_EQ(l[16], "     Town");
    EXPECT_EQ(l[17], ";");
    EXPECT_EQ(l.back(), "");
    // The block ends with an empty line, so its last item is the line before that.
    EXPECT_EQ(l[l.size() - 2], "_ccdc_journal_depnumber            ?");
    rt::open_write(unit, "address.cif");
    // Without a comma the whole address is one part. The exact three lines also show that the
    // semicolons come from this function, and the item name from its caller.
    write_CIF_address(unit, "no comma here");
    rt::close(unit);
    EXPECT_EQ(odx_test::file_lines("address.cif"), (std::vector<std::string>{";", "     no comma here", ";"}));
}

TEST(CifAuthor, PublicationTexts) {
    // Clears the moiety formula, which is why the abstract below ends in a question mark.
    init_CIF_item_record();
    auto plain = written(write_CIF_text);
    // The index is that of the item name; the text starts two lines further on, so the default
    // refinement paragraph fills at + 2 to at + 4.
    int at = tavrex_test::find_line(plain, "_publ_section_exptl_refinement");
    ASSERT_GT(at, 0);
    EXPECT_EQ(plain[at + 2], "All non-H atoms were refined with anisotropic atomic displacement parameters.");
    EXPECT_EQ(plain[at + 3], "H atoms were finally included in their calculated positions and treated as riding");
    EXPECT_EQ(plain[at + 5], ";");
    EXPECT_EQ(plain[tavrex_test::find_line(plain, "_publ_section_abstract") + 2], "The molecule of the title compound ?");
    // The moiety formula in its CIF typesetting: numbers between tildes.
    CIF_item.chemical_formula_moiety = "C12 H10 N2 O4, 2(H2 O)";
    // Only digits that follow an element letter are wrapped: C12 becomes C~12~, while the
    // multiplier 2 before the bracket stays plain.
    auto moiety = written(write_CIF_text);
    EXPECT_EQ(moiety[tavrex_test::find_line(moiety, "_publ_section_abstract") + 2],
              "The molecule of the title compound C~12~ H~10~ N~2~ O~4~, 2(H~2~ O)");
    // Selects the other hydrogen paragraph, whose second line starts with "Except" instead of "H
    // atoms".
    CIF_item.hydrogen_treatment = "mixed";
    // Without this flag the solvent paragraph checked below is not expected.
    CIF_item.SQUEEZE_read = true;
    structure_programs = structure_programs_type{};  // the settings' program: SHELXL-2014
    auto d = written(write_CIF_text);
    EXPECT_GE(tavrex_test::find_line(d, "in the final SHELXL-2014 least-square refinement."), 0);
    // The sentence is fixed text: it still says SHELXL-2014 when the program is SHELXL-2016.
    structure_programs.structure_refinement_name = "SHELXL-2016";
    auto s = written(write_CIF_text);
    at = tavrex_test::find_line(s, "_publ_section_exptl_refinement");
    EXPECT_EQ(s[at + 3], "Except XXX linked atoms there were introduced in the structural model");
    EXPECT_EQ(s[at + 9], "in the final SHELXL-2014 least-square refinement.");
    structure_programs.structure_refinement_name = "SHELXL-2018/3";
    auto b = written(write_CIF_text);
    EXPECT_GE(tavrex_test::find_line(b, "was estimated following the BYPASS algorithm, implemented as the SQUEEZE option"), 0);
    // The settings are global, so the defaults are put back for tests that run later in the same
    // process.
    structure_programs = structure_programs_type{};
}

// The solvent paragraph of a completed archive names the refinement program of the
// settings: SHELXL-2014 or -2016 (also by default) the SHELXL text, any other the BYPASS one.
TEST(CifAuthor, SolventParagraphFollowsTheSettingsRefinementProgram) {
    namespace fs = std::filesystem;
    struct Case {
        const char* folder;
        const char* ini;  // nullptr: no settings file
        const char* line;
    } cases[] = {
        {"sq_default", nullptr, "in the final SHELXL-2014 least-square refinement."},
        {"sq_2016", "SHELXL-2016", "in the final SHELXL-2014 least-square refinement."},
        {"sq_2018", "SHELXL-2018/3", "was estimated following the BYPASS algorithm, implemented as the SQUEEZE option"},
    };
    for (const auto& c : cases) {
        fs::create_directories(c.folder);
        const std::string f = std::string(c.folder) + "/";
        tavrex_test::write_file(f + "archive.cif",
                                "#  CIF files read  : j.cif\ndata_j\n_cell_length_a 5\n_cell_length_b 5\n"
                                "_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n");
        tavrex_test::write_file(f + "platon.sqf", "first line\n squeeze: void 1\n");
        if (c.ini)
            tavrex_test::write_file(f + "tavrex.ini",
                                    std::string("[PROGRAMS]\nstructure_refinement_name = ") + c.ini + "\n");
        // The shell does the cd, so the test's own folder does not change, and input from
        // /dev/null keeps the program from waiting at a prompt. ACTA is what brings in the
        // publication texts.
        std::string command =
            "cd " + std::string(c.folder) + " && '" + TAVREX_BINARY + "' ARCHIVE.CIF CIFDEP ACTA < /dev/null > screen.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.folder;
        auto a = odx_test::file_lines(f + "archive_tavrex.cif");
        // Checks presence and order at once: a missing line gives a negative index, which cannot
        // be greater than that of the heading.
        EXPECT_GT(tavrex_test::find_line(a, c.line), tavrex_test::find_line(a, "_publ_section_exptl_refinement"))
            << c.folder;
    }
}

TEST(CifAuthor, CompletionWithCifdepAddsTheAuthorBlock) {
    namespace fs = std::filesystem;
    fs::create_directories("j_1");
    tavrex_test::write_file("j_1/archive.cif",
                            "#  CIF files read  : j.cif\ndata_j\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n");
    std::string command = "cd j_1 && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF CIFDEP < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("j_1/archive_tavrex.cif");
    ASSERT_GT(a.size(), 3u);
    // The author block goes in after this first line and opens with an empty line, which puts
    // data_global at index 2.
    EXPECT_EQ(a[0], "#  CIF files read  : j.cif");
    EXPECT_EQ(a[2], "data_global");
    EXPECT_LT(tavrex_test::find_line(a, "_publ_section_abstract"), 0);  // the texts only with ACTA too
}

}  // namespace
