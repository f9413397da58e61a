#include "tavrex/cif_archive/tavrex_report_loop_tables.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_archive/tavrex_report_text.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

constexpr int loop_unit = 88;
const std::string A = "\xC5";
const std::string deg = "\xB0";
const std::string pre = "<pre style='font-size:14' class='color_grey1'>";

std::vector<std::string> archive_lines() {
    std::vector<std::string> lines;
    rt::close(loop_unit);
    if (!rt::open_read(loop_unit, trim_right(archive_CIF_file)).ok()) return lines;
    std::string line;
    while (rt::read_record(loop_unit, line).ok()) lines.push_back(line.substr(0, std::min<std::size_t>(256, line.size())));
    rt::close(loop_unit);
    return lines;
}

// Words separated by blanks or commas; a word that begins with a quote runs to its closing
// quote. False when a quote is not closed: the words before it are kept.
bool words_of(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
        if (i >= line.size()) break;  // line[i] at the end of the line would read past it
        if (line[i] == '\'' || line[i] == '"') {
            auto close = line.find(line[i], i + 1);
            if (close == std::string::npos) return false;
            words.push_back(line.substr(i, close - i + 1));
            i = close + 1;
        } else {
            auto end = line.find_first_of(" ,", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// A value of a row in a column of `width`; a value of 12 characters or more (0.154800(15)) is
// kept whole and followed by a blank: cut to 12 characters, -0.1548000(15) would print as
// -0.1548000(1, a value and an uncertainty it does not have, and a value filling its column
// would run into the next one. Labels and symmetry codes (width below 12) are cut to the column.
std::string field(const std::vector<std::string>& w, std::size_t i, std::size_t width = 12) {
    std::string s = i < w.size() ? w[i] : std::string();
    if (width < 12) s = s.substr(0, std::min(width, s.size()));
    else if (s.size() >= width) return s + " ";
    s.resize(width, ' ');
    return s;
}

std::string cut(const std::string& s, std::size_t n) {
    std::string t = s.substr(0, std::min(n, s.size()));
    t.resize(n, ' ');
    return t;
}

void to_html(const std::string& l) { rt::write_record(HTML_unit, l); }
void to_text(const std::string& l) { rt::write_record(report_TXT_unit, l); }
void to_latex(const std::string& l) { rt::write_record(report_LATEX_unit, l); }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The tags of a loop, in lower case, the first one included.
using loop_tags = std::vector<std::string>;

// Word positions of the wanted tags in a row of the loop. The columns of a CIF loop are those
// its header names, in any order: taken by position, a loop written in another order (or
// with another first item) would print its values under the wrong headings. A tag the loop
// names gives its column; a loop whose header names fewer tags than a row holds words (a
// header cut short) keeps the column SHELXL writes the tag in; otherwise the value is
// missing (npos).
std::vector<std::size_t> columns_of(const loop_tags& tags, std::size_t row_words,
                                    const std::vector<std::pair<const char*, std::size_t>>& wanted) {
    std::vector<std::size_t> pos;
    for (const auto& [tag, shelxl] : wanted) {
        const auto at = std::find(tags.begin(), tags.end(), lower(tag));
        if (at != tags.end()) pos.push_back(static_cast<std::size_t>(at - tags.begin()));
        else if (tags.size() < row_words) pos.push_back(shelxl);
        else pos.push_back(std::string::npos);
    }
    return pos;
}

// Reads every loop of the table: a loop begins at a line whose first word is the item; false
// on an unreadable line. The tags of the loop are the item names on the lines before and
// after that line (its fields are taken by tag).
bool read_loop(const std::vector<std::string>& lines, const char* start, const std::function<void()>& on_start,
               const std::function<void(const std::string&, const loop_tags&)>& on_row) {
    std::vector<std::string> w;
    const std::string wanted = lower(start);
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& l = lines[i++];
        if (trim_right(l).empty()) continue;
        // Only the first word must read: a quote left open further on (text-field lines) ends
        // the words there.
        if (!words_of(l, w) && w.empty()) {
            framed_message(" !! Error reading archive.CIF file !!");
            return false;
        }
        if (w.empty() || w[0] != start) continue;
        loop_tags tags{wanted};
        // The item names before it, back to the loop_ line: a loop with another first item
        // would otherwise print its values under the wrong headings.
        for (std::size_t k = i - 1; k > 0; --k) {
            std::string row = adjust_left(lines[k - 1]);
            if (row.empty() || row[0] != '_') break;
            std::vector<std::string> t;
            if (words_of(row, t) && !t.empty()) tags.insert(tags.begin(), lower(t[0]));
        }
        // The tag lines of the loop.
        while (i < lines.size()) {
            std::string row = adjust_left(lines[i]);
            if (row.empty() || row[0] != '_') break;
            std::vector<std::string> t;
            if (words_of(row, t) && !t.empty()) tags.push_back(lower(t[0]));
            ++i;
        }
        on_start();
        while (i < lines.size()) {
            std::string row = adjust_left(lines[i]);
            if (!row.empty() && row[0] == '_') {
                std::vector<std::string> t;
                if (words_of(row, t) && !t.empty()) tags.push_back(lower(t[0]));
                ++i;
                continue;
            }
            if (trim_right(row).empty() || row.rfind("loop_", 0) == 0 || row[0] == ';' || row[0] == '#') break;
            ++i;
            on_row(row, tags);
        }
    }
    return true;
}

// An angle in 7 columns with its decimal point in the fifth, and its uncertainty text as
// written. A value without uncertainty gets 2 decimals; one with an uncertainty keeps the
// decimals it was written with, the last digits the uncertainty counts in (1.0(2) stays
// 1.0(2): with 2 decimals it would read as an uncertainty ten times smaller).
std::string angle_text(const std::string& value, std::string& uncertainty) {
    std::string t = trim_right(value);
    auto open = t.find('('), close = t.find(')');
    std::string number = t;
    uncertainty.clear();
    if (open != std::string::npos && close != std::string::npos && open < close) {
        number = t.substr(0, open);
        uncertainty = t.substr(open, close - open + 1);
    }
    float x = 0.0f;
    if (!rt::read_list_from(number, x).ok()) x = 0.0f;
    number = trim_right(adjust_left(number));
    const bool plain_digits = !number.empty() && number.find_first_not_of("+-0123456789.") == std::string::npos;
    if (uncertainty.empty() || !plain_digits) return rt::format("(F7.2)", x);
    const auto point = std::min(number.find('.'), number.size());
    std::string whole = number.substr(0, point);
    if (whole.empty() || whole == "-" || whole == "+") whole += "0";
    if (whole[0] == '+') whole.erase(0, 1);
    if (whole.size() < 4) whole.insert(0, 4 - whole.size(), ' ');
    return whole + number.substr(point);
}

struct symmetry_table {
    void clear() { symmetry_registry = {}; }
    // The atom text of a coded atom: the label and "_#n" unless the code means no symmetry.
    std::string coded(const std::string& label, const std::string& code, bool no_symmetry) {
        if (no_symmetry) return trim_right(label);
        auto& reg = symmetry_registry;
        if (reg.count >= max_symmetry_codes) return trim_right(label);
        int n = ++reg.count;
        reg.code[n - 1] = code;
        number_symmetry_code(n, reg.code, code, reg.label);
        int lab = reg.label[n - 1];
        decode_symmetry_code(code, reg.operator_number[lab - 1], reg.translation[lab - 1]);
        std::string text;
        symmetry_code_label(lab, text);
        return trim_right(label) + text;
    }
    int labels() const { return *std::max_element(symmetry_registry.label.begin(), symmetry_registry.label.end()); }
};

// Table 2: atomic coordinates.
bool report_coordinates_table(const std::vector<std::string>& lines, const std::string& block, bool formatted) {
    const auto& r = report_request;
    const std::string H = "Atom     x            y            z               occ.        U(eq)";
    if (r.report_HTML)
        for (const std::string& l : {std::string("<br>"), std::string("<p class='title_2'>"),
                                     "&nbsp;&nbsp;Atomic coordinates, site occupancy (%) and equivalent isotropic "
                                     "displacement  parameters (" + A + "<sup>2</sup>). ",
                                     std::string("U(eq) is defined as one third of the trace of the orthogonalized "
                                                 "U<sub>ij</sub> tensor."),
                                     std::string("</p>"), pre})
            to_html(l);
    if (r.report_TXT)
        for (const std::string& l :
             {std::string(), std::string(),
              std::string("  Table 2: Atomic coordinates, site occupancy (%) and equivalent isotropic displacement "),
              "           parameters (" + A + "^2) for " + block + ".",
              std::string("           U(eq) is defined as one third of the trace of the orthogonalized Uij tensor."),
              std::string()})
            to_text(l);
    if (r.report_LATEX)
        for (const std::string& l :
             {std::string("\\newpage"),
              std::string("\\SousTitre{Atomic coordinates, site occupancy (\\%) and equivalent isotropic displacement "
                          "parameters (\\AA$^2$). U(eq) is defined as one third of the trace of the orthogonalized "
                          "$U_{ij}$ tensor.}"),
              std::string(), std::string("\\begin{verbatim}")})
            to_latex(l);
    const bool ok = read_loop(
        lines, "_atom_site_label",
        [&] {
            if (r.report_HTML) to_html(std::string(10, ' ') + H), to_html("");
            if (r.report_TXT)
                for (const std::string& l : {std::string(5, ' ') + std::string(82, '-'), std::string(10, ' ') + H,
                                             std::string(5, ' ') + std::string(82, '-'), std::string()})
                    to_text(l);
            if (r.report_LATEX) to_latex(std::string(5, ' ') + H), to_latex("");
        },
        [&](const std::string& raw, const loop_tags& tags) {
            std::string line = trim_right(raw);
            std::vector<std::string> all;
            words_of(line, all);
            // back() of a line emptied by the trimming is undefined: a crash
            while (!line.empty() && (line.back() == '?' || line.back() == '.')) line = trim_right(line.substr(0, line.size() - 1));
            std::vector<std::string> w;
            words_of(line, w);
            const auto c = columns_of(tags, all.size(),
                                      {{"_atom_site_label", 0}, {"_atom_site_fract_x", 2}, {"_atom_site_fract_y", 3},
                                       {"_atom_site_fract_z", 4}, {"_atom_site_U_iso_or_equiv", 5},
                                       {"_atom_site_occupancy", 7}});
            std::string occ, ueq;
            if (get_number_of_fields(line) == 5) {
                occ = ueq = cut("?", 12);
            } else {
                ueq = field(w, c[4]);
                occ = field(w, c[5]);
            }
            std::string row = formatted ? std::string(5, ' ') + cut(line, 4) + "    " +
                                              cut(line.size() > 8 ? line.substr(8) : "", 39) +
                                              "    " + occ + ueq
                                        : std::string(5, ' ') + field(w, c[0], 4) + field(w, c[1]) + field(w, c[2]) +
                                              field(w, c[3]) + occ + ueq;
            row = trim_right(row);
            if (r.report_HTML) to_html(std::string(5, ' ') + row);
            if (r.report_TXT) to_text(std::string(5, ' ') + row);
            if (r.report_LATEX) to_latex(row);
        });
    if (!ok) return false;
    if (r.report_HTML) to_html("</pre>"), to_html("<br>");
    if (r.report_LATEX) to_latex("\\end{verbatim}"), to_latex("");
    if (r.report_TXT) to_text(std::string(5, ' ') + std::string(80, '-'));

    return true;
}

// Table 3: anisotropic displacement parameters.
bool report_anisotropic_table(const std::vector<std::string>& lines, const std::string& block, bool formatted) {
    const auto& r = report_request;
    const std::string U = "Atom     U11          U22          U33          U23          U13          U12";
    if (r.report_HTML) to_html(pre);
    if (r.report_LATEX)
        for (const char* l : {"\\newpage", "\\noindent", "\\SousTitre{Anisotropic displacement parameters (\\AA$^2$)}", ""})
            to_latex(l);
    int rows = 0;
    const bool ok = read_loop(lines, "_atom_site_aniso_label", [] {}, [&](const std::string& raw, const loop_tags& tags) {
        if (++rows == 1) {
            if (r.report_HTML)
                for (const std::string& l :
                     {"<p class='title_2'>&nbsp;&nbsp;Anisotropic displacement parameters (" + A + "<sup>2</sup>)</p>",
                      std::string("<p class='retrait_1'>The anisotropic displacement factor exponent takes the form: "
                                  "-2&pi;<sup>2</sup> [ h<sup>2</sup> a*<sup>2</sup> U<sub>11</sub> + ... + 2 h k a* b* "
                                  "U<sub>12</sub> ]. </p>"),
                      std::string(10, ' ') + U, std::string()})
                    to_html(l);
            if (r.report_TXT)
                for (const std::string& l :
                     {std::string(), std::string(),
                      "  Table 3: Anisotropic displacement parameters (" + A + "^2) for " + block + ".",
                      std::string("           The anisotropic displacement factor exponent takes the form:"),
                      std::string("           -2pi^2 [ h^2 a*^2 U11> + ...  + 2 h k a* b* U12 ]."), std::string(),
                      std::string(5, ' ') + std::string(92, '-'), std::string(10, ' ') + U,
                      std::string(5, ' ') + std::string(92, '-'), std::string()})
                    to_text(l);
            if (r.report_LATEX)
                for (const std::string& l :
                     {std::string("The anisotropic displacement factor exponent takes the form:$-2\\pi [h^2 a^{*2} U_{11} "
                                  "+ ... + 2hka^*b^*U_{12}]$"),
                      std::string(), std::string("\\begin{verbatim}"), std::string(10, ' ') + U, std::string()})
                    to_latex(l);
        }
        std::vector<std::string> w;
        words_of(raw, w);
        std::string row;
        if (formatted) {
            row = std::string(10, ' ') + cut(raw, 4) + "    " + (raw.size() > 4 ? trim_right(raw.substr(4)) : "");
        } else {
            // Printed as U11 U22 U33 U23 U13 U12, whatever order the loop holds them in.
            const auto c = columns_of(tags, w.size(),
                                      {{"_atom_site_aniso_label", 0}, {"_atom_site_aniso_U_11", 1},
                                       {"_atom_site_aniso_U_22", 2}, {"_atom_site_aniso_U_33", 3},
                                       {"_atom_site_aniso_U_23", 4}, {"_atom_site_aniso_U_13", 5},
                                       {"_atom_site_aniso_U_12", 6}});
            row = std::string(10, ' ') + field(w, c[0], 4) + "   ";
            for (int k = 1; k <= 6; ++k) row += field(w, c[k]) + "   ";
        }
        row = trim_right(row);
        if (r.report_HTML) to_html(row);
        if (r.report_TXT) to_text(row);
        if (r.report_LATEX) to_latex(row);
    });
    if (!ok) return false;
    if (rows > 0) {
        if (r.report_HTML) to_html("</pre>");
        if (r.report_LATEX) to_latex("\\end{verbatim}");
        if (r.report_TXT) to_text(std::string(5, ' ') + std::string(110, '-'));
    }

    return true;
}

// Tables 4 to 7: geometry, each with its symmetry transformations.
bool report_geometry_tables(const std::vector<std::string>& lines, const std::string& block) {
    const auto& r = report_request;
    struct geometry {
        const char* start;
        std::vector<std::pair<const char*, std::size_t>> columns;  // tag and SHELXL position
        std::vector<std::string> html_title, latex_title;
        const char* text_title;
        int latex_margin;
        std::size_t html_width;
    };
    const std::vector<geometry> tables = {
        {"_geom_bond_atom_site_label_1",
         {{"_geom_bond_atom_site_label_1", 0}, {"_geom_bond_atom_site_label_2", 1}, {"_geom_bond_distance", 2},
          {"_geom_bond_site_symmetry_2", 3}},
         {"<br><p class='title_2'>&nbsp;&nbsp;Bond lengths [" + A + "]</p>", pre},
         {"", "\\newpage", "\\SousTitre{Bond length [\\AA]}", "", "\\begin{verbatim}"}, "Table 4: Bond lengths [\xC5] for ",
         5, 70},
        {"_geom_angle_atom_site_label_1",
         {{"_geom_angle_atom_site_label_1", 0}, {"_geom_angle_atom_site_label_2", 1},
          {"_geom_angle_atom_site_label_3", 2}, {"_geom_angle", 3}, {"_geom_angle_site_symmetry_1", 4},
          {"_geom_angle_site_symmetry_3", 5}},
         {"<p class='title_2'>&nbsp;&nbsp;Angles [" + deg + "]</p>", pre},
         {"", "\\newpage", "\\SousTitre{Angles [\\degre]}", "", "\\begin{verbatim}"}, "Table 5: Angles [deg] for ", 10, 70},
        {"_geom_torsion_atom_site_label_1",
         {{"_geom_torsion_atom_site_label_1", 0}, {"_geom_torsion_atom_site_label_2", 1},
          {"_geom_torsion_atom_site_label_3", 2}, {"_geom_torsion_atom_site_label_4", 3}, {"_geom_torsion", 4},
          {"_geom_torsion_site_symmetry_1", 5}, {"_geom_torsion_site_symmetry_2", 6},
          {"_geom_torsion_site_symmetry_3", 7}, {"_geom_torsion_site_symmetry_4", 8}},
         {"<p class='title_2'>&nbsp;&nbsp;Torsion angles [" + deg + "]</p>", pre},
         {"", "\\newpage", "\\SousTitre{Torsion angles [\\degre]}", "", "\\begin{verbatim}"},
         "Table 6: Torsion angles [deg] for ", 5, 70},
        {"_geom_hbond_atom_site_label_D",
         {{"_geom_hbond_atom_site_label_D", 0}, {"_geom_hbond_atom_site_label_H", 1},
          {"_geom_hbond_atom_site_label_A", 2}, {"_geom_hbond_distance_DH", 3}, {"_geom_hbond_distance_HA", 4},
          {"_geom_hbond_distance_DA", 5}, {"_geom_hbond_angle_DHA", 6}, {"_geom_hbond_site_symmetry_A", 7}},
         {"<br>", "<p class='title_2'>&nbsp;&nbsp;Hydrogen bonds [" + A + " and deg.] </p>", pre},
         {"\\newpage", "\\SousTitre{Hydrogen bonds [\\AA~ and \\degre]}", "", "\\begin{verbatim}"},
         "Table 7: Hydrogen bonds [A and deg.] for ", 5, 92},
    };
    const std::string S = "<p class='retrait_1'>Symmetry transformations used to generate equivalent atoms:</p>";
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const auto& g = tables[t];
        symmetry_table sym;
        sym.clear();
        int count = 0;
        const bool ok = read_loop(lines, g.start, [&] { sym.clear(); }, [&](const std::string& raw, const loop_tags& tags) {
            ++count;
            if (count == 1) {
                if (r.report_HTML)
                    for (const auto& l : g.html_title) to_html(l);
                if (r.report_TXT)
                    for (const std::string& l : {std::string(), std::string(), "  " + std::string(g.text_title) + block + ".",
                                                 std::string()})
                        to_text(l);
                if (r.report_LATEX)
                    for (const auto& l : g.latex_title) to_latex(l);
            }
            std::vector<std::string> w;
            words_of(raw, w);
            const auto c = columns_of(tags, w.size(), g.columns);
            // A symmetry code the loop does not hold means the atom itself.
            auto f = [&](std::size_t i) {
                if (c[i] == std::string::npos && std::string_view(g.columns[i].first).find("symmetry") != std::string_view::npos)
                    return cut(".", 12);
                return field(w, c[i]);
            };
            auto plain = [&](std::size_t i) { return trim_right(f(i)); };
            std::string row;
            if (t == 0) {
                std::string code = f(3);
                std::string atom2 = sym.coded(plain(1), code, code[0] == '.');
                row = std::string(10, ' ') + field(w, c[0], 4) + " - " + cut(atom2, 8) + " = " + plain(2);
            } else if (t == 1) {
                std::string c1 = f(4), c3 = f(5);
                std::string atom1 = sym.coded(plain(0), c1, c1[0] == '.');
                std::string atom3 = sym.coded(plain(2), c3, c3[0] == '.');
                std::string u;
                std::string a = angle_text(plain(3), u);
                row = std::string(10, ' ') + cut(atom1, 8) + " - " + field(w, c[1], 8) + " - " + cut(atom3, 8) + " = " + a +
                      cut(u, 12);
            } else if (t == 2) {
                std::string atoms[4];
                for (int k = 0; k < 4; ++k) {
                    std::string c = f(5 + k);
                    atoms[k] = sym.coded(plain(k), c, trim_right(c) == ".");
                }
                std::string u;
                std::string a = angle_text(plain(4), u);
                row = std::string(10, ' ') + cut(atoms[0], 8) + " - " + cut(atoms[1], 8) + " - " + cut(atoms[2], 8) +
                      " - " + cut(atoms[3], 8) + " = " + a + trim_right(u);
            } else {
                std::string code = f(7);
                std::string label_text =
                    code[0] == '.' ? std::string() : sym.coded("", code, false);
                row = std::string(10, ' ') + field(w, c[0], 4) + " - " + field(w, c[1], 4) + ".... " + field(w, c[2], 4) +
                      cut(label_text, 8) + f(3) + f(4) + f(5) + f(6);
            }
            if (r.report_HTML)
                to_html(std::string(test_multiple(count, 2) ? "<span class=\"ligne_1\">" : "<span class=\"ligne_2\">") +
                        cut(row, g.html_width) + "</span>");
            // The text and LaTeX rows as built: an angle row keeps its 12-character uncertainty
            // column, a hydrogen bond its four 12-character values.
            if (r.report_TXT) to_text(row);
            if (r.report_LATEX) to_latex(std::string(g.latex_margin, ' ') + row.substr(10));
        });
        if (!ok) return false;
        if (count > 0) {
            if (r.report_HTML) {
                if (t == 2)
                    to_html("</pre><br>");
                else
                    to_html("</pre>");
                if (t <= 1) to_html("<br>");
            }
            if (r.report_LATEX) to_latex(t == 0 ? "\\end{verbatim} " : "\\end{verbatim}");
        }
        bool codes = symmetry_registry.count != 0;
        if (codes) {
            if (r.report_HTML) {
                if (t == 1 || t == 3) to_html("</pre>");
                to_html("");
                to_html(S);
                to_html(t == 0 ? "<pre style='font-size:14' class='color_grey'>" : pre);
            }
            if (r.report_TXT)
                for (const char* l : {"", "   Symmetry transformations used to generate equivalent atoms:", ""}) to_text(l);
            if (r.report_LATEX)
                for (const char* l : {"", t == 0 ? "Symmetry transformations used to generate equivalent atoms:"
                                                 : " Symmetry transformations used to generate equivalent atoms:",
                                      ""})
                    to_latex(l);
            write_symmetry_codes(sym.labels(), symmetry_registry.operator_number, symmetry_registry.translation);
        }
        if (r.report_HTML && (t > 0 || codes)) to_html("</pre></ul>");
    }
    return true;
}

}  // namespace

bool report_CIF_loop_tables() {
    const std::string block = trim_right(CIF_data_block);
    std::vector<std::string> lines = archive_lines();
    bool archive_formatted = false;
    for (const auto& l : lines) {
        if (trim_right(l).empty()) continue;
        if (l.find("CIF file created and formatted by TAVREX") != std::string::npos) {
            archive_formatted = true;
            break;
        }
        if (l.find("data_") != std::string::npos) break;
    }

    return report_coordinates_table(lines, block, archive_formatted) &&
           report_anisotropic_table(lines, block, archive_formatted) &&
           report_geometry_tables(lines, block);
}

}  // namespace tavrex
