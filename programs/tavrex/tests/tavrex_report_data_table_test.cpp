// The structural-data table of the report in its three forms.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_data_table.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Each test starts from the values of archive_values.cif. It may then overwrite single items, and
// has the table written in one form by written(), which hands back the lines of that file.
class DataTable : public ::testing::Test {
protected:
    // The records are reset before the archive is read, so an item the file lacks shows its start
    // value and nothing stays from an earlier test. The log is open by then for the messages of
    // the reading.
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::init_CIF_item_record();
        tavrex::report_CIF_texts = {};
        tavrex::open_log(false);
        tavrex::archive_CIF_file = std::string(TEST_DATA_DIR) + "/report/archive_values.cif";
        tavrex::get_CIF_parameter();
        tavrex::report_request = {};
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
    // Sets all four form flags, so a second call in the same test inherits none from the first.
    // All three units are opened whatever form is asked for, and closed before the lines are read
    // back. With several forms set, HTML is returned before LaTeX, and LaTeX before text.
    static std::vector<std::string> written(bool html, bool latex, bool text, bool long_form = false) {
        auto& r = tavrex::report_request;
        r.report_HTML = html, r.report_LATEX = latex, r.report_TXT = text, r.report_long = long_form;
        rt::open_write(tavrex::HTML_unit, "t.html");
        rt::open_write(tavrex::report_LATEX_unit, "t.ltx");
        rt::open_write(tavrex::report_TXT_unit, "t.txt");
        tavrex::report_structural_data_table();
        for (int u : {tavrex::HTML_unit, tavrex::report_LATEX_unit, tavrex::report_TXT_unit}) rt::close(u);
        return odx_test::file_lines(html ? "t.html" : latex ? "t.ltx" : "t.txt");
    }
};

// The left margin of the table rows, in all three forms.
const std::string ten(10, ' ');

TEST_F(DataTable, ShortAndLongHtmlForms) {
    auto s = written(true, false, false);
    EXPECT_EQ(s[0], "<p class='title_2'>&nbsp;&nbsp;Structural data</p>");
    // Counts become subscripts and blanks become &nbsp;, so "C12 H14 Cu N2 O6" leaves Cu without a
    // subscript.
    EXPECT_EQ(s[2], ten + "Empirical formula                      C<sub>12</sub>&nbsp;H<sub>14</sub>&nbsp;Cu&nbsp;"
                          "N<sub>2</sub>&nbsp;O<sub>6</sub>");
    // The moiety "C12 H10 Cu N2 O4, 2(H2 O)" differs from the sum formula and so gets a row of its
    // own. rfind from position 0 tests only how the row starts.
    EXPECT_EQ(s[3].rfind(ten + "Extended  formula                      C<sub>12</sub>", 0), 0u);
    // "P 21/c" is split: the lattice letter in italics, the screw axis 21 as 2 with subscript 1.
    EXPECT_EQ(s[7], ten + "Crystal system, space group            monoclinic, <i>P</i>&nbsp;2<sub>1</sub>/<i>c</i>");
    // \xC5 and \xB0 are the single Latin-1 bytes of the angstrom and degree signs, not UTF-8. A
    // hex digit straight after such an escape would be taken into it.
    EXPECT_EQ(s[8], ten + "Unit cell dimensions                   a = 7.1234(5) \xC5, &alpha; = 90 \xB0");
    EXPECT_EQ(s[10], ten + "                                       c = 12.0011(9) \xC5, &gamma; = 90 \xB0");
    EXPECT_EQ(s[12], ten + "<i>Z</i>, Calculated density                  2, ? (g.cm<sup>-3</sup>)");
    // The short form goes on with the unique reflections and the parameters.
    EXPECT_EQ(s[14], ten + "Unique reflections                     ?");
    EXPECT_EQ(s[15], ten + "Refined parameters                     ?");
    EXPECT_EQ(s[16], ten + "Final <i>R</i> indices [I>2&sigma;]                 <i>R</i>1<sup><i>c</i></sup> = 0.0345, "
                           "<i>wR</i>2<sup><i>d</i></sup> = ?");
    // The whole length is held too, so a row added or lost among those not compared above still
    // fails.
    EXPECT_EQ(s.size(), 26u);
    EXPECT_EQ(s.back(), "</pre>");
    auto l = written(true, false, false, true);
    EXPECT_GE(find_line(l, ten + "Crystal color                          pale blue"), 0);
    EXPECT_GE(find_line(l, ten + "Max. and min. transmission             ? , ?"), 0);  // multi-scan: the row stays
    // A negative index means that no line was found.
    EXPECT_LT(find_prefix(l, ten + "Flack parameter"), 0);  // no Flack value
    EXPECT_LT(find_prefix(l, ten + "Unique reflections"), 0);
    EXPECT_EQ(l.size(), 39u);
}

TEST_F(DataTable, LatexAndTextForms) {
    // These replace the archive's values after SetUp: "none" drops the transmission row that
    // "multi-scan" keeps, and a moiety equal to the sum formula drops the extended one.
    tavrex::report_CIF_texts.exptl_absorpt_correction_type = "none";
    tavrex::CIF_item.refine_ls_abs_structure_Flack = "0.02(3)";
    tavrex::CIF_item.chemical_formula_moiety = "C12 H14 Cu N2 O6";
    auto l = written(false, true, false);
    EXPECT_EQ(l[0], "\\newpage");
    EXPECT_EQ(l[3], ten + "Empirical formula                      \\(C\\sb{12} H\\sb{14} Cu N\\sb{2} O\\sb{6}\\)");
    EXPECT_EQ(l[4], ten + "Formula weight                         345.79");  // no extended formula: the same
    EXPECT_GE(find_line(l, ten + "Crystal system, space group            monoclinic, \\(P 2\\sb{1}/c\\)"), 0);
    EXPECT_LT(find_prefix(l, ten + "Max. and min."), 0);
    EXPECT_LT(find_prefix(l, ten + "Flack"), 0);  // the LaTeX form has no Flack row
    EXPECT_EQ(l.back(), "");
    auto t = written(false, false, true);
    EXPECT_EQ(t[1], "  Table 1: Crystal data and structure refinement for cu_complex.");
    EXPECT_EQ(t[4], ten + "Empirical formula                      C12 H14 Cu N2 O6");
    EXPECT_EQ(t[5], "");
    int h = find_prefix(t, ten + "h_min, h_max");
    // The k and l rows are reached by offset from h, so a missing h row must end the test here.
    ASSERT_GT(h, 0);
    EXPECT_EQ(t[h + 1].rfind(ten + "k_min, k_max", 0), 0u);
    EXPECT_EQ(t[h + 2].rfind(ten + "l_min, l_max", 0), 0u);
    EXPECT_EQ(t[h + 3], "");
    int gof = find_prefix(t, ten + "Goodness-of-fit");
    int flack = find_prefix(t, ten + "Flack parameter                        0.02(3)");
    EXPECT_GT(flack, gof);
    EXPECT_EQ(t[find_prefix(t, ten + "Largest diff.")], ten + "Largest diff. peak and hole            ? and ?  e.\xC5-3");
}

}  // namespace
