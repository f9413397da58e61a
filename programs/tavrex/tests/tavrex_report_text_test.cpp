// Report markup of formulas, space-group symbols and the symmetry codes of the geometry tables.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/cif_archive/tavrex_report_text.h"
#include "tavrex/core/tavrex_state.h"
#include "test_support/text_files.h"

namespace {

// Digits after an element are set low, but a number that opens a token, such as 0.5 or the 2
// before a bracket, stays as it is. Charges are set low like counts. Cutting a token to 8
// characters can lose its count: Abcdefghij2 comes out as Abcdefgh.
TEST(ReportText, FormulaInEachForm) {
    struct Case {
        const char* kind;
        const char* formula;
        const char* result;
    } cases[] = {
        {"HTML", "C12 H10 N2 O, 2(H2 O)",
         "C<sub>12</sub>&nbsp;H<sub>10</sub>&nbsp;N<sub>2</sub>&nbsp;O,&nbsp;2(H<sub>2</sub>&nbsp;O)"},
        {"CIF", "C12 H10 N2 O, 2(H2 O)", "C~12~ H~10~ N~2~ O, 2(H~2~ O)"},
        {"LATEX", "C12 H10 N2 O, 2(H2 O)", "C_{12}~H_{10}~N_{2}~O,~2(H_{2}~O)"},
        {"LATEX_alltt", "C12 H10 N2 O, 2(H2 O)", "C\\sb{12} H\\sb{10} N\\sb{2} O, 2(H\\sb{2} O)"},
        {"HTML", "0.5 Cu2+ Cl-", "0.5&nbsp;Cu<sub>2+</sub>&nbsp;Cl<sub>-</sub>"},
        {"CIF", " C6", " C~6~"},              // an empty first token: the element gets a separator
        {"CIF", "Abcdefghij2 O", "Abcdefgh O"},  // tokens keep 8 characters
        {"CIF", "", ""},
    };
    for (const auto& c : cases) {
        std::string r;
        tavrex::transf_moiety_string(c.kind, c.formula, r);
        EXPECT_EQ(r, c.result) << c.kind << " " << c.formula;
    }
}

TEST(ReportText, SpaceGroupSymbols) {
    std::string s = "P 21/c";
    // Both functions change the string in place. The letters are put in italics first, and the
    // axes step then has to find 21 between the tags already there.
    tavrex::transf_space_group_italic(s, "HTML", false);
    EXPECT_EQ(s, "<i>P</i>&nbsp;21/<i>c</i>");
    tavrex::transf_space_group_axes(s, "HTML");
    EXPECT_EQ(s, "<i>P</i>&nbsp;2<sub>1</sub>/<i>c</i>");
    s = "P 21/c";
    tavrex::transf_space_group_italic(s, "LATEX", false);
    EXPECT_EQ(s, "\\textit{P}~21/\\textit{c}");
    // The bar over a digit appears in LaTeX for -1 and -3, while -6 and the HTML form keep the
    // minus sign. In a symbol without blanks each screw axis is still found: 212121 is read as
    // three times 21.
    struct Case {
        const char* symbol;
        const char* kind;
        const char* result;
    } cases[] = {{"P -1", "LATEX", "P \\overline{1}"}, {"P -6", "LATEX", "P -6"},
                 {"P212121", "HTML", "2<sub>1</sub>2<sub>1</sub>2<sub>1</sub>"},
                 {"P 65 2 2", "LATEX", "P 6\\sb{5} 2 2"}, {"I 41/a -3 2/d", "LATEX", "I 4\\sb{1}/a \\overline{3} 2/d"},
                 {"R -3", "HTML", "R -3"}};
    for (const auto& c : cases) {
        std::string t = c.symbol;
        tavrex::transf_space_group_axes(t, c.kind);
        // This expected value is stored without its leading P, so the letter is added before
        // comparing.
        if (std::string(c.symbol) == "P212121")
            EXPECT_EQ(t, std::string("P") + c.result);
        else
            EXPECT_EQ(t, c.result) << c.symbol;
    }
    std::string path = "C:\\data\\job_12";
    tavrex::escape_latex_text(path);
    // A backslash becomes the command \bs followed by a blank; without the blank LaTeX would read
    // the next letters as part of the command name.
    EXPECT_EQ(path, "C:\\bs data\\bs job\\_12");
}

TEST(ReportText, SymmetryCodesNumberedAndListed) {
    struct Case {
        const char* code;
        int op;
        std::array<int, 3> t;
    } cases[] = {{"2_655", 2, {1, 0, 0}}, {"1_555", 1, {0, 0, 0}}, {"3", 3, {0, 0, 0}}, {".", 1, {0, 0, 0}},
                 {"12_463", 12, {-1, 1, -2}}};
    // The outputs start from values no case expects, so a code such as a dot must really set them,
    // here to operator 1 without a shift. For 12_463 the digits less 5 give -1, 1 and -2.
    for (const auto& c : cases) {
        int op = -1;
        std::array<int, 3> t{9, 9, 9};
        tavrex::decode_symmetry_code(c.code, op, t);
        EXPECT_EQ(op, c.op) << c.code;
        EXPECT_EQ(t, c.t) << c.code;
    }
    auto& reg = tavrex::symmetry_registry;
    // The registry is global, so it is emptied before the codes are counted.
    reg = {};
    for (const char* code : {"2_655", "3_565", "2_655"}) {
        // count is raised first, and the code goes into slot n - 1 before it is numbered. Labels
        // count from 1, so label - 1 is the slot for the operator and shift. The third code
        // repeats the first, gets label 1 and writes the same values into slot 0 again.
        int n = ++reg.count;
        reg.code[n - 1] = code;
        tavrex::number_symmetry_code(n, reg.code, code, reg.label);
        int label = reg.label[n - 1];
        tavrex::decode_symmetry_code(code, reg.operator_number[label - 1], reg.translation[label - 1]);
    }
    EXPECT_EQ(reg.label[0], 1);
    EXPECT_EQ(reg.label[1], 2);
    EXPECT_EQ(reg.label[2], 1);
    std::string text;
    tavrex::symmetry_code_label(10, text);
    EXPECT_EQ(text, "_#10");

    // No archive is read here, so the operators are set by hand; operator number 2 means the
    // second entry.
    tavrex::CIF_symmetry_operators = {"x, y, z", "-x, y+1/2, -z+1/2", "-x, -y, -z"};
    tavrex::report_request = {};
    tavrex::report_request.report_TXT = tavrex::report_request.report_LATEX = true;
    ASSERT_TRUE(rt::open_write(tavrex::report_TXT_unit, "codes.txt").ok());
    ASSERT_TRUE(rt::open_write(tavrex::report_LATEX_unit, "codes.ltx").ok());
    tavrex::write_symmetry_codes(2, reg.operator_number, reg.translation);
    // A count of zero writes nothing at all, not even an empty verbatim block, as the single block
    // expected in the LaTeX file shows.
    tavrex::write_symmetry_codes(0, reg.operator_number, reg.translation);
    rt::close(tavrex::report_TXT_unit);
    rt::close(tavrex::report_LATEX_unit);
    std::vector<std::string> txt = {"           #1   -x, y+1/2, -z+1/2         T = [ 1,  0,  0]",
                                    "           #2   -x, -y, -z                T = [ 0,  1,  0]"};
    EXPECT_EQ(odx_test::file_lines("codes.txt"), txt);
    std::vector<std::string> ltx = {"\\begin{verbatim}", "      #1   -x, y+1/2, -z+1/2         T = [ 1,  0,  0]",
                                    "      #2   -x, -y, -z                T = [ 0,  1,  0]", "\\end{verbatim}"};
    EXPECT_EQ(odx_test::file_lines("codes.ltx"), ltx);
    // From label 100 on the operator starts one column further right.
    std::array<int, 500> ops{};
    std::array<std::array<int, 3>, 500> tr{};
    // Every label points to the first operator, so each row contains the same text to search for.
    ops.fill(1);
    tavrex::report_request.report_LATEX = false;
    ASSERT_TRUE(rt::open_write(tavrex::report_TXT_unit, "many.txt").ok());
    tavrex::write_symmetry_codes(100, ops, tr);
    rt::close(tavrex::report_TXT_unit);
    auto many = odx_test::file_lines("many.txt");
    ASSERT_EQ(many.size(), 100u);
    // Eleven blanks, #99 and two blanks put the operator at column 16. The label #100 is one
    // character longer and moves it to 17.
    EXPECT_EQ(many[98].find("x, y, z"), 16u);
    EXPECT_EQ(many[99].find("x, y, z"), 17u);
}

// Checks the closing lines as a whole: an empty line, a footnote spread over two records and the
// end of the document. The footnote and colour braces opened in the second line are closed at the
// end of the third, so the two lines belong together.
TEST(ReportText, LatexClosingLines) {
    tavrex::init_program_defaults();
    ASSERT_TRUE(rt::open_write(tavrex::report_LATEX_unit, "end.ltx").ok());
    tavrex::latex_end();
    rt::close(tavrex::report_LATEX_unit);
    auto l = odx_test::file_lines("end.ltx");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "\\footnote{\\noindent \\textcolor{gris50}{This structural report has been created through "
                    "\\href{http://crystallography.example/tavrex}{TAVREX} (March 2017).");
    EXPECT_EQ(l[2], "Please report bugs and problems to \\href{mailto:tavrex@crystallography.example}"
                    "{tavrex@crystallography.example}.}}");
    EXPECT_EQ(l[3], "\\end{document}");
}

}  // namespace
