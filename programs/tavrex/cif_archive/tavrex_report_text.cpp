/*
 * Builds the marked-up strings and closing lines of the structural report by plain text
 * substitution. A space-group symbol has to go through the italics step before the screw-axis
 * step, since the italics step would also wrap the letters of markup already added. For a geometry
 * table, a symmetry code is split into operator and translation, numbered so that equal codes
 * share a label, and listed below the table under that label. The list goes to the files switched
 * on in report_request, and latex_end has to write last to the LaTeX channel.
 */
#include "tavrex/cif_archive/tavrex_report_text.h"

#include <algorithm>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

constexpr std::size_t max_formula_tokens = 32;

}  // namespace

// Brackets and commas count as letters too, so they end a subscript just as an element symbol
// does: "(H2O)3" becomes (H_{2}O)_{3} for LATEX.
bool report_letter(char c) {
    bool alpha = false, numeric = false;
    test_alpha_numeric(c, alpha, numeric);
    return alpha;
}

// Scans each token with two flags: previous_letter shows where a run of digits begins, any_letter
// whether a letter came before that run. For LATEX, "C12 H22" gives C_{12}~H_{22}. An unknown kind
// leaves the markup strings empty, so the tokens are joined bare.
void transf_moiety_string(std::string_view kind, std::string_view formula, std::string& result) {
    if (debug.debug_level_3) write_debug_trace(3, "transf_moiety_string (" + trim_right(formula) + ")");
    result.clear();
    std::string start, end, separator;
    // Inside alltt an underscore is an ordinary character, hence the command \sb for that kind.
    if (kind == "HTML")
        start = "<sub>", end = "</sub>", separator = "&nbsp;";
    else if (kind == "CIF")
        start = "~", end = "~", separator = " ";
    else if (kind == "LATEX")
        start = "_{", end = "}", separator = "~";
    else if (kind == "LATEX_alltt")
        start = "\\sb{", end = "}", separator = " ";
    // Tokens between blanks, 8 characters each; a blank at the start or two blanks give an empty token.
    std::string work(formula.substr(0, std::min<std::size_t>(256, formula.size())));
    // The padding puts a blank behind the last word of a shorter formula, so the search below
    // finds its end; it is renewed after each cut.
    work.resize(256, ' ');
    std::vector<std::string> tokens;
    for (;;) {
        auto blank = work.find(' ');
        if (blank == std::string::npos || trim_right(work).empty()) break;
        tokens.push_back(work.substr(0, std::min<std::size_t>(8, blank)));
        work = work.substr(blank + 1);
        work.resize(256, ' ');
        // Empty tokens count towards this limit as well, and words beyond it are left out.
        if (tokens.size() >= max_formula_tokens) break;
    }
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const std::string token = trim_right(tokens[t]);
        if (token.empty()) continue;
        bool previous_letter = false, any_letter = false;
        for (std::size_t i = 0; i < token.size(); ++i) {
            char c = token[i];
            bool letter = report_letter(c);
            if (i == 0) {
                if (t > 0) result += separator;
                result += c;
            } else if (letter && previous_letter) {
                result += c;
            } else if (letter) {
                // Digits ahead of the token's first letter opened no subscript, so there is none
                // to close: "2H2O" gives 2H_{2}O.
                if (!any_letter)
                    result += c;
                else
                    result += end + c;
            } else if (previous_letter) {
                result += start + c;
            } else {
                result += c;
            }
            any_letter = any_letter || letter;
            previous_letter = letter;
        }
        // A final run of non-letters after a letter of the token is a subscript.
        if (!previous_letter && any_letter) {
            std::size_t last_letter = token.find_last_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,!?#;_()/\\");
            if (last_letter != std::string::npos && last_letter + 1 < token.size()) result += end;
        }
    }
}

void transf_space_group_italic(std::string& symbol, std::string_view kind, bool keep_blanks) {
    const std::string s = trim_right(symbol);
    std::string result;
    auto append = [&](const std::string& piece) { result = trim_right(result) + piece; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Tested before report_letter, which also accepts the slash and would set it in italics.
        if (c == '/') {
            append("/");
        } else if (c == ' ') {
            append(kind == "HTML" ? "&nbsp;" : keep_blanks ? " " : "~");
        } else if (report_letter(c)) {
            append(kind == "HTML" ? "<i>" + std::string(1, c) + "</i>" : "\\textit{" + std::string(1, c) + "}");
        } else {
            // The blank is part of the piece because append trims only what stands before it. With
            // keep_blanks, "P21/c" gives \textit{P} 21/\textit{c}.
            append((keep_blanks && kind == "LATEX" && i == 1 ? " " : "") + std::string(1, c));
        }
    }
    symbol = result;
}

// Matches adjacent digits only: "21" becomes 2\sb{1}, while "3~2" is left alone because the
// blank's markup keeps the digits apart.
void transf_space_group_axes(std::string& symbol, std::string_view kind) {
    static const std::array<std::pair<const char*, const char*>, 11> screws = {{{"21", "2_1"}, {"31", "3_1"},
                                                                               {"32", "3_2"}, {"41", "4_1"},
                                                                               {"42", "4_2"}, {"43", "4_3"},
                                                                               {"61", "6_1"}, {"62", "6_2"},
                                                                               {"63", "6_3"}, {"64", "6_4"},
                                                                               {"65", "6_5"}}};
    bool html = kind == "HTML";
    std::string s = trim_right(symbol);
    for (const auto& [sought, form] : screws) {
        std::string axis(1, form[0]), order(1, form[2]);
        s = replaced(s, sought, html ? axis + "<sub>" + order + "</sub>" : axis + "\\sb{" + order + "}");
    }
    // Only the LaTeX form turns the minus into a bar; \overline needs math mode around the
    // finished symbol. HTML keeps "-1" as it is.
    if (!html)
        for (const char* bar : {"1", "3", "4"}) s = replaced(s, std::string("-") + bar, std::string("\\overline{") + bar + "}");
    symbol = s;
}

// Backslashes go first, because the underscore step adds new ones that would otherwise be replaced
// too. A second call on the same text would escape it again. \bs is not a standard LaTeX command,
// so the document has to define it.
void escape_latex_text(std::string& text) {
    text = replaced(replaced(text, "\\", "\\bs "), "_", "\\_");
}

// Each digit after the underscore is a cell shift plus 5: "4_565" gives operator 4 and translation
// (0, 1, 0). A bare number such as "3" is operator 3 without translation.
void decode_symmetry_code(std::string_view code_in, int& operator_number, std::array<int, 3>& translation) {
    std::string code = trim_right(adjust_left(code_in));
    translation = {0, 0, 0};
    // Unreadable text counts as 0, an operator number that write_symmetry_codes lists with a blank
    // operator.
    auto integer = [](const std::string& t) {
        int v = 0;
        return rt::read_list_from(t, v).ok() ? v : 0;
    };
    auto p = code.find('_');
    if (p != std::string::npos) {
        operator_number = integer(code.substr(0, p));
        for (int i = 0; i < 3; ++i)
            translation[i] = (p + 1 + i < code.size() ? integer(code.substr(p + 1 + i, 1)) : 0) - 5;
    } else if (code.find('.') != std::string::npos) {
        // A lone "." is the CIF sign for a value that does not apply, here the atom in its
        // original position.
        operator_number = 1;
    } else {
        operator_number = integer(code);
    }
}

// Compares newest with entries 1 to n-1 and does not store it, so the caller keeps codes filled.
// Codes A, B, A, C get the labels 1, 2, 1, 3. The comparison is exact, so blanks at the end must
// be treated alike.
void number_symmetry_code(int n, const std::array<std::string, 500>& codes, std::string_view newest,
                          std::array<int, 500>& labels) {
    if (n < 1 || n > 500) return;
    std::string code(newest);
    for (int i = 1; i < n; ++i)
        if (codes[i - 1] == code) {
            labels[n - 1] = labels[i - 1];
            return;
        }
    // The maximum runs over the whole array, so labels must be zero beyond the entries in use when
    // a table starts.
    labels[n - 1] = *std::max_element(labels.begin(), labels.end()) + 1;
}

void symmetry_code_label(int label, std::string& text) { text = "_#" + std::to_string(label); }

// Both arrays are indexed by label, not by table entry: element i-1 belongs to the code shown as
// "_#i".
void write_symmetry_codes(int m, const std::array<int, 500>& operator_number,
                          const std::array<std::array<int, 3>, 500>& translation) {
    if (m <= 0) return;
    const auto& r = report_request;
    for (int i = 1; i <= m && i <= 500; ++i) {
        int n = operator_number[i - 1];
        // An operator number outside the CIF's list gives a blank field; the fixed 24 characters
        // keep the translations in line.
        std::string op = n >= 1 && n <= static_cast<int>(CIF_symmetry_operators.size()) ? CIF_symmetry_operators[n - 1] : "";
        op = op.substr(0, std::min<std::size_t>(24, op.size()));
        op.resize(24, ' ');
        const auto& t = translation[i - 1];
        // The number in as many digits as it has, then a gap of three blanks (one digit) or two.
        const char* number_format = i <= 9 ? "(' #',I1,3X,A,'  T = [',I2,', ',I2,', ',I2,']')"
                                    : i <= 99 ? "(' #',I2,2X,A,'  T = [',I2,', ',I2,', ',I2,']')"
                                              : "(' #',I3,2X,A,'  T = [',I2,', ',I2,', ',I2,']')";
        // Shifts decoded from single digits lie between -5 and 4, so they fit the two-character
        // fields.
        std::string body = rt::format(number_format, i, op, t[0], t[1], t[2]);
        if (r.report_HTML) rt::write_record(HTML_unit, std::string(10, ' ') + body);
        if (r.report_TXT) rt::write_record(report_TXT_unit, std::string(10, ' ') + body);
        if (r.report_LATEX) {
            // The first pass opens the verbatim block and the last one closes it, so the lines
            // between print as they stand.
            if (i == 1) rt::write_record(report_LATEX_unit, "\\begin{verbatim}");
            rt::write_record(report_LATEX_unit, std::string(5, ' ') + body);
            if (i == m) rt::write_record(report_LATEX_unit, "\\end{verbatim}");
        }
    }
}

void latex_end() {
    writer_trace("latex_end");
    const int u = report_LATEX_unit;
    // The web address without its scheme: the link adds it.
    std::string web = trim_right(program.url);
    // Without this step, an address stored with its scheme would carry two in the link.
    for (const char* scheme : {"http://", "https://"})
        if (web.rfind(scheme, 0) == 0) web = web.substr(std::string_view(scheme).size());
    rt::write_record(u, "");
    rt::write_record(u, "\\footnote{\\noindent \\textcolor{gris50}{This structural report has been created through "
                        "\\href{http://" + web + "}{TAVREX} (" + trim_right(program.version) + ").");
    // The closing braces here end the \textcolor and \footnote groups opened in the record before,
    // so the two records must stay together.
    rt::write_record(u, "Please report bugs and problems to \\href{mailto:" + trim_right(program.mail) + "}{" +
                            trim_right(program.mail) + "}.}}");
    rt::write_record(u, "\\end{document}");
}

}  // namespace tavrex
