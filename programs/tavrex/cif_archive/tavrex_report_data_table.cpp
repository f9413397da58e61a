/*
 * Builds the structural-data table from CIF texts that have already been read, and writes it as
 * HTML, LaTeX and plain text for whichever flags of report_request are set. For each form, rows_of
 * chooses the row numbers and their order, row turns a number into finished lines, and
 * report_structural_data_table writes them to the channel of that form. Values stay texts
 * throughout, so uncertainties in parentheses survive and nothing is computed or rounded. CIF_item
 * and report_CIF_texts must be filled and the output channels open beforehand; the formula and
 * symbol conversions overwrite the shared HTML_work_text and LATEX_work_text.
 */
#include "tavrex/cif_archive/tavrex_report_data_table.h"

#include <vector>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/cif_archive/tavrex_report_text.h"

namespace tavrex {

namespace {

// Selects the markup of a row. The short and long HTML tables share one value, because they differ
// in the rows chosen and not in how a row is written.
enum class form { html, latex, text };

const std::string A = "\xC5";  // Latin-1 angstrom
// Latin-1 degree sign, a single byte like the angstrom above. Both go raw into the HTML and text
// rows, so those outputs are not valid UTF-8; the LaTeX rows use \AA and \degre instead.
const std::string deg = "\xB0";

// Drops trailing blanks, so that a unit, comma or bracket joined after a value follows it
// directly.
std::string v(const std::string& s) { return trim_right(s); }

// Gives the space-group symbol in the markup of one form. The conversions change their argument in
// place, which is why the symbol is first copied to the work text and report_CIF_texts keeps the
// symbol as read.
std::string symbol_of(form f) {
    std::string s = v(report_CIF_texts.space_group_name_HM);
    if (f == form::html) {
        HTML_work_text = s;
        transf_space_group_italic(HTML_work_text, "HTML", false);
        transf_space_group_axes(HTML_work_text, "HTML");
        return HTML_work_text;
    }
    // Only the axes conversion is applied here: the \( \) pair puts the symbol in math mode, where
    // letters are italic anyway.
    if (f == form::latex) {
        LATEX_work_text = s;
        transf_space_group_axes(LATEX_work_text, "LATEX");
        return "\\(" + LATEX_work_text + "\\)";
    }
    return s;
}

// Converts a chemical formula for HTML or LaTeX and returns the text form unconverted. LaTeX uses
// the "LATEX_alltt" variant because the table stands in an alltt block, whereas the study
// paragraph of the report asks for "LATEX" and sets the formula between dollar signs.
std::string formula_of(const std::string& formula, form f) {
    if (f == form::text) return v(formula);
    // A reference, so the conversion lands in the shared work text of the form; whatever an
    // earlier formula or symbol left there is lost.
    std::string& work = f == form::html ? HTML_work_text : LATEX_work_text;
    transf_moiety_string(f == form::html ? "HTML" : "LATEX_alltt", v(formula), work);
    std::string s = adjust_left(work);
    return f == form::html ? s : "\\(" + s + "\\)";
}

// Chooses one of three wordings. All three arguments are built before the choice is made, so they
// must be free of side effects. Inside alltt the characters $, ^ and _ print as themselves, so the
// LaTeX wordings have to use \( \), \sp and \sb for math, superscripts and subscripts.
std::string pick(form f, const std::string& html, const std::string& latex, const std::string& text) {
    return f == form::html ? html : f == form::latex ? latex : text;
}

// Blanks as wide as the label column, which put b and c of the unit cell under a.
const std::string L39 = "                                       ";

// The lines of one row, without the indentation.
std::vector<std::string> row(int n, form f) {
    const auto& r = CIF_item;
    const auto& x = report_CIF_texts;
    auto one = [](const std::string& s) { return std::vector<std::string>{s}; };
    // The case numbers are the row identifiers used by rows_of, and the text form treats 16 and 17
    // specially, so renumbering a row means changing those places too. Labels are padded to a
    // common visible width; in HTML the tags take no room and an entity such as &sigma; shows as
    // one character, so count the padding on the displayed text and not on the source string.
    switch (n) {
        case 1: return one("Empirical formula                      " + formula_of(r.chemical_formula_sum, f));
        case 2: return one("Extended  formula                      " + formula_of(r.chemical_formula_moiety, f));
        case 3: return one("Formula weight                         " + v(r.chemical_formula_weight));
        case 4:
            return one("Temperature                            " + v(r.diffrn_ambient_temperature) +
                       pick(f, " <i>K</i>", " K", " K"));
        case 5:
            return one("Wavelength                             " + v(r.diffrn_radiation_wavelength) +
                       pick(f, " " + A + " ", " \\AA ", " " + A + " "));
        case 6:
            return one("Crystal system, space group            " + v(r.symmetry_cell_setting) + ", " + symbol_of(f));
        // The one row that gives several lines: each pairs a cell length with an angle, a with
        // alpha, b with beta and c with gamma. In the text form the first could end "a = 10.123(2)
        // Å, alpha = 90 °".
        case 7: {
            std::string unit = pick(f, " " + A + ", ", " \\AA, ", " " + A + ", ");
            std::string end = pick(f, " " + deg, " \\degre", " " + deg);
            std::string al = pick(f, "&alpha; = ", "\\(\\alpha\\) = ", "alpha = ");
            std::string be = pick(f, "&beta; = ", "\\(\\beta\\) = ", "beta = ");
            std::string ga = pick(f, "&gamma; = ", "\\(\\gamma\\) = ", "gamma = ");
            return {"Unit cell dimensions                   a = " + v(r.cell_length_a) + unit + al + v(r.cell_angle_alpha) + end,
                    L39 + "b = " + v(r.cell_length_b) + unit + be + v(r.cell_angle_beta) + end,
                    L39 + "c = " + v(r.cell_length_c) + unit + ga + v(r.cell_angle_gamma) + end};
        }
        case 8:
            return one("Volume                                 " + v(r.cell_volume) +
                       pick(f, " " + A + "<sup>3</sup>", " \\AA\\(\\sp{3}\\)", " " + A + "3"));
        case 9:
            return one(pick(f, "<i>Z</i>, Calculated density                  ", "Z, Calculated density                  ",
                            "Z, Calculated density                  ") +
                       v(r.cell_formula_units_Z) + ", " + v(r.exptl_crystal_density_diffrn) +
                       pick(f, " (g.cm<sup>-3</sup>)", " (\\(g.cm\\sp{-3}\\))", " (g.cm-3)"));
        case 10:
            return one("Absorption coefficient                 " + v(r.exptl_absorpt_coefficient_mu) +
                       pick(f, " mm<sup>-1</sup>", " \\(mm\\sp{-1}\\)", " mm-1"));
        case 11:
            return one(pick(f, "<i>F</i>(000)                                 ", "F(000)                                 ",
                            "F(000)                                 ") +
                       v(r.exptl_crystal_F_000));
        case 12:
            // The three sizes come from report_CIF_texts, not from CIF_item, and are written from
            // largest to smallest.
            return one("Crystal size                           " + v(x.exptl_crystal_size_max) + " x " +
                       v(x.exptl_crystal_size_mid) + " x " + v(x.exptl_crystal_size_min) + " mm");
        case 13: return one("Crystal color                          " + v(r.exptl_crystal_colour));
        case 14:
            return one("Theta range for data collection        " + v(r.diffrn_reflns_theta_min) + " to " +
                       v(r.diffrn_reflns_theta_max) + pick(f, " " + deg, " \\degre", " " + deg));
        case 15:
            return one("h_min, h_max                           " + v(r.diffrn_reflns_limit_h_min) + ", " +
                       v(r.diffrn_reflns_limit_h_max));
        case 16:
            return one("k_min, k_max                           " + v(r.diffrn_reflns_limit_k_min) + ", " +
                       v(r.diffrn_reflns_limit_k_max));
        case 17:
            return one("l_min, l_max                           " + v(r.diffrn_reflns_limit_l_min) + ", " +
                       v(r.diffrn_reflns_limit_l_max));
        case 18:
            // The raised a refers to the R(int) note written under the HTML and LaTeX tables. The
            // text form has no notes and therefore no marker; rows 26, 29 and 30 follow the same
            // scheme with b, c and d.
            return one("Reflections collected / unique         " + v(r.diffrn_reflns_number) + " / " +
                       v(r.reflns_number_total) + pick(f, " [R(int)<sup>a</sup> = ", " [\\(\\sp{a}\\)R(int) = ", " [R(int) = ") +
                       v(r.diffrn_reflns_av_R_equivalents) + "]");
        case 19:
            return one(pick(f, "Reflections [I>2&sigma;]                     ", "Reflections [\\(I>2\\sigma\\)]                   ",
                            "Reflections [I>2sigma(I)]              ") +
                       v(r.reflns_number_gt));
        case 20: return one("Completeness to theta_max              " + v(r.diffrn_measured_fraction_theta_max));
        case 21: return one("Absorption correction type             " + v(x.exptl_absorpt_correction_type));
        case 22:
            // The maximum is written before the minimum, as the label announces.
            return one("Max. and min. transmission             " + v(x.exptl_absorpt_correction_T_max) + " , " +
                       v(x.exptl_absorpt_correction_T_min));
        case 23:
            // Fixed wording: no CIF value is consulted for this row.
            return one("Refinement method                      " +
                       pick(f, "Full-matrix least-squares on <i>F</i><sup>2</sup>",
                            "Full-matrix least-squares on \\(F\\sp{2}\\)", "Full-matrix least-squares on F^2"));
        case 24:
            return one("Data / restraints / parameters         " + v(r.reflns_number_total) + " / " +
                       v(r.refine_ls_number_restraints) + " / " + v(r.refine_ls_number_parameters));
        case 25: return one("Flack parameter                        " + v(r.refine_ls_abs_structure_Flack));
        case 26:
            return one(pick(f, "<sup>b</sup>S (Goodness-of-fit)                    ",
                            "\\(\\sp{b}\\)Goodness-of-fit                       ",
                            "Goodness-of-fit                        ") +
                       v(r.refine_ls_goodness_of_fit_ref));
        case 27: return one("Unique reflections                     " + v(r.reflns_number_total));
        case 28: return one("Refined parameters                     " + v(r.refine_ls_number_parameters));
        case 29:
        case 30: {
            // Rows 29 and 30 share their layout. True takes the R values of the observed
            // reflections (I>2sigma), false those of all data, where wR2 is held in
            // refine_ls_wR_factor_ref.
            bool gt = n == 29;
            std::string label = gt ? pick(f, "Final <i>R</i> indices [I>2&sigma;]                 ",
                                          "Final R indices [\\(I>2\\sigma\\)]               ",
                                          "Final R indices [I>2sigma(I)]          ")
                                   : pick(f, "<i>R</i> indices (all data)                   ",
                                          "R indices (all data)                   ", "R indices (all data)                   ");
            return one(label +
                       pick(f, "<i>R</i>1<sup><i>c</i></sup> = ", "\\(\\sp{c}R\\sb{1}\\) = ", "R1  = ") +
                       v(gt ? r.refine_ls_R_factor_gt : r.refine_ls_R_factor_all) +
                       pick(f, ", <i>wR</i>2<sup><i>d</i></sup> = ", ", \\(\\sp{d}wR\\sb{2}\\) = ", ", wR2  = ") +
                       v(gt ? r.refine_ls_wR_factor_gt : r.refine_ls_wR_factor_ref));
        }
        case 31:
            return one("Largest diff. peak and hole            " + v(r.refine_diff_density_max) + " and " +
                       v(r.refine_diff_density_min) +
                       pick(f, " e<sup>-</sup>." + A + "<sup>-3</sup>", "  \\(\\overline{e}\\).\\AA\\(\\sp{-3}\\)",
                            "  e." + A + "-3"));
        // An unknown number gives no lines, so the loop over the lines of a row writes nothing for
        // it.
        default: return {};
    }
}

// Lists the row numbers of a form in output order. Rows 2, 22 and 25 depend on the CIF values,
// whatever form asks for them.
std::vector<int> rows_of(form f) {
    const auto& r = CIF_item;
    // The extended formula is worth a row only when its text differs from the empirical one. The
    // report driver copies the sum formula over an unknown moiety formula before this runs, so the
    // row then disappears.
    bool extended = v(r.chemical_formula_sum) != v(r.chemical_formula_moiety);
    // rfind with position 0 is a prefix test: "none" gives 0 and drops the transmission row, while
    // "multi-scan" or an unknown "?" keeps it. The comparison is case-sensitive.
    bool transmission = v(report_CIF_texts.exptl_absorpt_correction_type).rfind("none", 0) != 0;
    // A value beginning with "?" is unknown and drops the row: "?" gives 0, whereas "0.02(3)"
    // gives npos and is kept.
    bool flack = v(r.refine_ls_abs_structure_Flack).rfind('?', 0) != 0;
    std::vector<int> order;
    // Every number passes through this filter, including those from range, so the lists below can
    // name a conditional row without testing it again.
    auto add = [&](int n) {
        if ((n == 2 && !extended) || (n == 22 && !transmission) || (n == 25 && !flack)) return;
        order.push_back(n);
    };
    auto range = [&](int a, int b) {
        for (int n = a; n <= b; ++n) add(n);
    };
    // The long table leaves out 27 and 28, because rows 18 and 24 already show the unique
    // reflections and the parameters. The short one stops at row 10 and needs them as rows of
    // their own.
    if (f == form::html && report_request.report_long) {
        range(1, 26);
        for (int n : {29, 30, 31}) add(n);
    } else if (f == form::html) {
        range(1, 10);
        for (int n : {27, 28, 29, 30, 31}) add(n);
    } else if (f == form::latex) {
        // Row 25, the Flack parameter, is not part of the LaTeX table.
        range(1, 24);
        for (int n : {26, 29, 30, 31}) add(n);
    } else {
        // The text table never has the extended formula, and it puts the Flack parameter after the
        // goodness-of-fit.
        add(1);
        range(3, 24);
        for (int n : {26, 25, 29, 30, 31}) add(n);
    }
    return order;
}

const std::string indent(10, ' ');
const std::string note_indent(12, ' ');

}  // namespace

// Writes the table once per requested form, each to its own channel. The forms are independent of
// each other, but the crystal colour is cleaned first because all of them may show it.
void report_structural_data_table() {
    // A reference into CIF_item: the unquoted colour replaces the stored one and is what later
    // readers of the item see.
    auto& colour = CIF_item.exptl_crystal_colour;
    std::string c = v(colour);
    // Removes one matching pair of CIF quotes, so "'pale yellow'" becomes "pale yellow". The size
    // test matters for a lone quote character, which is its own front and back and would make the
    // length size - 2 wrap around.
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"')
        colour = c.substr(1, c.size() - 2);
    else if (c.size() >= 2 && c.front() == '\'' && c.back() == '\'')
        colour = c.substr(1, c.size() - 2);
    const auto& req = report_request;
    if (req.report_HTML) {
        auto w = [](const std::string& l) { rt::write_record(HTML_unit, l); };
        w("<p class='title_2'>&nbsp;&nbsp;Structural data</p>");
        // Inside pre the browser keeps runs of blanks, on which the column alignment of the rows
        // depends.
        w("<pre style='font-size:14' class='color_grey1'>");
        for (int n : rows_of(form::html))
            for (const auto& l : row(n, form::html)) w(indent + l);
        w("");
        // The letters a to d of these notes must match the raised markers that row puts into rows
        // 18, 26, 29 and 30.
        w(note_indent + "<sup><i>a</i></sup><i>R<sub>int</sub></i>&nbsp;=&nbsp;&#8721; &#124;F<sub>o</sub><sup>2</sup> "
                        "&nbsp;-&nbsp;< F<sub>o</sub><sup>2</sup>>&#124; / &#8721;[F<sub>o</sub><sup>2</sup>]<br>");
        w(note_indent + "<sup><i>b</i></sup><i>S</i> = {&#8721; [<i>w</i>(F<sub>o</sub><sup>2</sup>  -  "
                        "F<sub>c</sub><sup>2</sup>)<sup>2</sup>] / (<i>n</i> - <i>p</i>)}<sup>1/2</sup> <br>");
        w(note_indent + "<sup><i>c</i></sup><i>R</i>1 = &#8721; &#124; &#124;<i>F<sub>o</sub></i>&#124; - &#124;"
                        "<i>F<sub>c</sub></i>&#124; &#124; / &#8721; &#124;<i>F<sub>o</sub></i>&#124;<br>");
        w(note_indent + "<sup><i>d</i></sup><i>wR</i>2 = {&#8721; [<i>w</i>(<i>F<sub>o</sub></i><sup>2</sup> -  "
                        "<i>F<sub>c</sub></i><sup>2</sup>)<sup>2</sup>] / &#8721; "
                        "[<i>w</i>(<i>F<sub>o</sub></i><sup>2</sup>)<sup>2</sup>]}<sup>1/2</sup> <br>");
        w(note_indent + "&nbsp;<i>w</i> = 1 / [&sigma;(<i>F</i><sub>o</sub><sup>2</sup>) + a<i>P</i><sup>2</sup> + "
                        "b<i>P</i>] where <i>P</i> = [2<i>F</i><sub>c</sub><sup>2</sup> + "
                        "MAX(<i>F</i><sub>o</sub><sup>2</sup>, 0)] /3");
        w("</pre>");
    }
    if (req.report_LATEX) {
        auto w = [](const std::string& l) { rt::write_record(report_LATEX_unit, l); };
        w("\\newpage");
        w("\\SousTitre{Structural data}");
        w("\\begin{alltt}");
        for (int n : rows_of(form::latex))
            for (const auto& l : row(n, form::latex)) w(indent + l);
        w("\\end{alltt}");
        // The notes stand after the end of alltt, so ordinary $...$ math with ^ and _ works here,
        // unlike in the rows.
        const char* notes[5] = {
            "$^a R_{int}=\\frac{\\sum \\mid {F_o^2 - \\langle F_o^2 \\rangle} \\mid}{\\sum F_o^2}$",
            "$^b S = \\left\\{ \\frac{\\sum \\lbrack w(F_o^2 - F_c^2)^2 \\rbrack}{n-p} \\right\\}^{1/2}$",
            "$^c R_1 = \\frac{\\sum{\\mid F_o\\mid - \\mid F_c\\mid}}{\\sum{\\mid F_o\\mid}}$",
            "$^d wR_2 = \\left\\{ \\frac{\\sum{\\lbrack w(F_o^2 -  F_c^2)^2\\rbrack}}"
            "{\\sum{\\lbrack w(F_o^2)^2 \\rbrack}} \\right\\} ^{1/2}$",
            "$ w = 1. / \\lbrack\\sigma(F_o^2) + (aP)^2 + bP \\rbrack$ with "
            "$P = \\lbrack 2F_c^2 + Max(F_o^2, 0)\\rbrack / 3$"};
        // The empty record ends the previous paragraph, so that each note starts its own. The
        // first gets the larger gap, which separates the notes from the table.
        for (int i = 0; i < 5; ++i) {
            w("");
            w(i == 0 ? "\\vspace{0.5cm}" : "\\vspace{0.25cm}");
            w("\\indent");
            w(note_indent + notes[i]);
        }
        w("");
    }
    if (req.report_TXT) {
        auto w = [](const std::string& l) { rt::write_record(report_TXT_unit, l); };
        w("");
        w("  Table 1: Crystal data and structure refinement for " + trim_right(CIF_data_block) + ".");
        w("");
        w("");
        bool first = true;
        for (int n : rows_of(form::text)) {
            // Rows are separated by an empty line, except before 16 and 17, so the h, k and l
            // limits stay together as one block. The first row needs none, as two empty lines
            // already follow the title.
            if (!first && n != 16 && n != 17) w("");
            first = false;
            for (const auto& l : row(n, form::text)) w(indent + l);
        }
        w("");
    }
}

}  // namespace tavrex
