/*
 * Writes the experimental paragraph of a crystal structure report, as HTML, LaTeX or both, by
 * splicing archive values into fixed English sentences. report_crystal_study builds the pieces
 * common to both formats, then each requested branch adds its own markup and calls
 * report_cell_parameters in mid-sentence for the cell. Both functions read the shared CIF_item and
 * write to units that must already be open, since nothing here opens or closes them. The order of
 * the writes is the order of the printed text, so moving a record breaks a sentence.
 */
#include "tavrex/cif_archive/tavrex_report_paragraphs.h"

#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/cif_archive/tavrex_report_text.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

// Latin-1 bytes of the report files.
const std::string angstrom = "\xC5";
// Kept as a string of its own because a hex escape takes in every hex digit after it: written in
// one literal with the "C" of Celsius, it would be read as the single escape B0C.
const std::string degree = "\xB0";

std::string v(const std::string& text) { return trim_right(text); }

// One cell parameter with the text before and after it in each format. The end text carries the
// separator, and the unit where a group of lengths or angles closes. In LaTeX the first entry of a
// group opens math mode and the last one closes it, so entries cannot be dropped or reordered
// singly.
struct cell_line {
    const char* html_start;
    int parameter;  // 0..5 a, b, c, alpha, beta, gamma
    const char* html_end;
    const char* latex_start;
    const char* latex_end;
};

// The order of the array is the meaning of cell_line::parameter, so the two must change together.
// The index is not checked and must lie in 0..5.
std::string cell_value(int p) {
    const auto& r = CIF_item;
    const std::string* values[6] = {&r.cell_length_a, &r.cell_length_b, &r.cell_length_c,
                                    &r.cell_angle_alpha, &r.cell_angle_beta, &r.cell_angle_gamma};
    return v(*values[p]);
}

// For each crystal system, the names that select it and the parameters worth printing, which are
// those its symmetry leaves free: a cubic cell needs a alone, a monoclinic one a, b, c and beta.
// Names are in lower case, and the table is built once, on the first call.
const std::vector<std::pair<std::vector<const char*>, std::vector<cell_line>>>& cell_systems() {
    static const cell_line a_{"a = ", 0, ", ", "$a = ", ", "};
    static const cell_line b_{"b = ", 1, ", ", "b = ", ", "};
    static const cell_line c_last{"c = ", 2, " \xC5, ", "c = ", "$ \\AA, "};
    static const cell_line a_last{"a = ", 0, " \xC5, ", "$a = ", "$ \\AA, "};
    static const std::vector<std::pair<std::vector<const char*>, std::vector<cell_line>>> table = {
        {{"triclinic"},
         {a_, b_, c_last, {"&alpha; = ", 3, ", ", "$\\alpha = ", ", "}, {"&beta; = ", 4, ", ", "\\beta = ", ", "},
          {"&gamma; = ", 5, " \xB0, ", "\\gamma = ", "$ \\degre, "}}},
        {{"monoclinic"}, {a_, b_, c_last, {"&beta; = ", 4, " \xB0, ", "$\\beta = ", " $\\degre, "}}},
        {{"orthorhombic"}, {a_, b_, c_last}},
        {{"tetragonal"}, {a_, c_last}},
        {{"hexagonal", "trigonal"}, {a_, c_last}},
        {{"rhomboedral"}, {a_last, {"&alpha; = ", 3, " \xB0, ", "$\\alpha = ", "$ \\degre, "}}},
        {{"cubic"}, {a_last}},
    };
    return table;
}

float transmission_ratio() {
    const auto& x = report_CIF_texts;
    std::string tmin = v(x.exptl_absorpt_correction_T_min), tmax = v(x.exptl_absorpt_correction_T_max);
    float lo = 1.0f, hi = 1.0f;
    if (tmin != "?" && tmax != "?") {
        // The value is set again after a failed read, so the result does not depend on what that
        // read left in it. Each side falls back to 1 on its own.
        if (!rt::read_list_from(tmin, lo).ok()) lo = 1.0f;
        if (!rt::read_list_from(tmax, hi).ok()) hi = 1.0f;
    }
    return 100.0f * lo / hi;
}

// These four texts serve both formats. Their order matches the citations [3] to [6] typed into the
// sentences below.
const char* const SADABS_reference = "SADABS version 2008/1, G. M. Sheldrick (Bruker AXS Inc.)";
const char* const XPREP_reference = "XPREP version 2008/2, G. M. Sheldrick (Bruker AXS Inc.)";
const char* const XS_reference = "XS version 2008/1, G. M. Sheldrick, Acta Cryst. (2008) A64, 112-122";
const char* const XL_reference = "XL version 2008/4, G. M. Sheldrick, Acta Cryst. (2008) A64, 112-122";

}  // namespace

// Writes the cell parameters, one record each, then the volume. Any kind other than HTML or LATEX,
// trailing blanks aside, writes nothing.
void report_cell_parameters(std::string_view kind_in) {
    if (debug.debug_level_3) write_debug_trace(3, "report_cell_parameters");
    std::string kind = trim_right(kind_in);
    bool html = kind == "HTML";
    if (!html && kind != "LATEX") return;
    const int u = html ? HTML_unit : report_LATEX_unit;
    std::string system = v(CIF_item.symmetry_cell_setting);
    for (const auto& [names, lines] : cell_systems()) {
        bool match = false;
        for (const char* name : names) {
            // Only as many characters as the name has are compared, so text after the system name
            // does not prevent a match. A shorter or empty setting matches no name, and then the
            // volume alone is written.
            std::string head = system.substr(0, std::min(system.size(), std::string_view(name).size()));
            if (html) head = odx::Lower_Case(head);
            match = match || head == name;
        }
        if (!match) continue;
        // A monoclinic cell in LaTeX gives four records: "$a = 7.1, ", "b = 8.2, ", "c = 9.3$ \AA,
        // " and "$\beta = 95.1 $\degre, ". The dollar opened before a is closed only after c.
        for (const auto& l : lines)
            rt::write_record(u, std::string(html ? l.html_start : l.latex_start) + cell_value(l.parameter) +
                                    (html ? l.html_end : l.latex_end));
        break;
    }
    std::string volume = v(CIF_item.cell_volume);
    // The volume goes out with write_partial, not write_record, so that the sentence the caller
    // writes next can carry on from it.
    rt::write_partial(u, html ? "<i>V</i> = " + volume + " " + angstrom + "<sup>3</sup>." : "$V = " + volume + "$ \\AA$^3$, ");
}

// Writes the paragraph for the X2S device and does nothing for any other. The HTML and LaTeX
// branches do not depend on each other, and both run when both are requested. Their sentences run
// in parallel, so a change of wording in one usually needs the same change in the other.
void report_crystal_study(std::string_view device) {
    writer_trace("report_crystal_study");
    if (trim_right(device) != "X2S") return;
    const auto& r = CIF_item;
    const auto& x = report_CIF_texts;
    // Five characters with one decimal: 73.684 becomes " 73.7", with a leading blank, and 100
    // fills the field as "100.0".
    const std::string ratio = rt::format("(F5.1)", transmission_ratio());
    const std::string crystal = "A " + v(r.exptl_crystal_colour) + " crystal of " + trim_right(CIF_data_block) +
                                " with the dimensions of ";
    const std::string sizes_head = v(x.exptl_crystal_size_max) + " mm x " + v(x.exptl_crystal_size_mid) + " mm x " +
                                   v(x.exptl_crystal_size_min);
    // The shared pieces stop in mid-sentence, at the point where the two formats start to differ.
    // Here the open bracket and "doubly" are completed by "curved silicon crystal)" in each
    // branch, and the integration text below by the maximum theta angle.
    const std::string x2s = "SMART X2S benchtop crystallographic system. Intensity measurements were performed using "
                            "monochromated (doubly ";
    const std::string integration = "APEX2 [1] software was used for preliminary determination of the unit cell. "
                                    "Determination of integrated intensities and unit cell refinement were performed "
                                    "using SAINT [2]. The integration of the data yielded a total of " +
                                    v(r.diffrn_reflns_number) + " reflections to a ";
    const std::string system_line = "The constants for the " + v(r.symmetry_cell_setting) + " unit cell are ";
    const std::string refinement_head = "The structure was solved with XS [5] and subsequent structure refinements were "
                                        "performed with ";
    // Builds the refinement sentence once for both formats. The caller passes the three stretches
    // of text that hold markup and the density unit, which is repeated after the peak, the hole
    // and the RMS deviation. The unit must bring its own leading blank, because it is joined
    // straight to the number.
    auto refinement = [&](const char* xl, const char* variables, const char* observed, const std::string& unit) {
        return refinement_head + xl + v(r.refine_ls_number_parameters) + variables + v(r.refine_ls_R_factor_gt) +
               observed + v(r.refine_ls_wR_factor_ref) + " for all data. The goodness-of-fit was " +
               v(r.refine_ls_goodness_of_fit_ref) +
               ". The largest peak on the final difference electron density synthesis was " +
               v(r.refine_diff_density_max) + unit + " and the deepest hole was " + v(r.refine_diff_density_min) + unit +
               " with an RMS deviation of " + v(r.refine_diff_density_rms) + unit + ".";
    };
    // Run number, omega start, omega end, phi and frames, as constant text and not read from the
    // archive. The numbers agree with one another at half a degree a frame: 180 degrees in 360
    // frames, 120 in 240 and 60 in 120. The blanks line the columns up under the headings, since
    // both formats print this block as preformatted text.
    const std::string runs[3] = {"    1           -20.       160.       0.0        360",
                                 "    2           -20.       100.     120.0        240",
                                 "    3           -20.        40.     240.0        120"};
    const std::string ten(10, ' ');
    if (report_request.report_HTML) {
        const int u = HTML_unit;
        auto w = [&](const std::string& l) { rt::write_record(u, l); };
        w("<p class='retrait_1'>");
        w("");
        w(crystal);
        // The detector, generator, wavelength and temperature figures are part of the fixed
        // wording; the crystal sizes come from the archive.
        w(sizes_head + " mm mounted on a Mitegen Micromount was automatically centered on a Bruker " + x2s +
          "curved silicon crystal) Mo-K&alpha; radiation (&lambda;=0.71073 " + angstrom +
          ") from a sealed microfocus tube. Generator settings were 50 kV, 1 mA. Data collection temperature was 21" +
          degree + "C. Data were acquired using three sets of &Omega; scans at different &phi; settings.");
        w("");
        w("The detailed data collection stategy was as follows:<br>");
        w("&nbsp;&nbsp;  Detector distance : 40 mm<br>");
        w("&nbsp;&nbsp;  Detector swing angle (fixed 2&theta;) : -20" + degree);
        w("<pre>");
        w(ten + "  Run       &Omega;(start)     &Omega;(end)         &Phi;     Frames");
        for (const auto& run : runs) w(ten + run);
        w(ten + "</pre>");
        w("");
        w("<p class='retrait_1'>");
        w(integration + "maximum &theta; angle of " + v(r.diffrn_reflns_theta_max));
        w(" " + degree + ".");
        w(system_line);
        // Must directly follow system_line, which ends in "unit cell are ". The call writes to the
        // same unit, so its records complete that sentence.
        report_cell_parameters("HTML");
        w("They are based upon the refinement of the XYZ-centroid of " + v(x.cell_measurement_reflns_used));
        w(" reflections above 20.0 I/&sigma;(I) with " + v(x.cell_measurement_theta_min) + " <= " +
          v(x.cell_measurement_theta_max) + ".");
        w("Data were corrected for absorption effects with SADABS [3] using the multiscan technique. The ratio of "
          "minimum apparent transmission is " + ratio + " :100. The average residual for symmetry equivalent "
          "reflections is R<sub>int</sub> = " + v(r.diffrn_reflns_av_R_equivalents) + " and R&sigma; = " +
          v(r.diffrn_reflns_av_unetI_netI) + ".");
        w("XPREP [4] determined the space goup to be " + v(x.space_group_name_HM) + " with Z = " +
          v(r.cell_formula_units_Z) + " for the fomula unit " + v(r.chemical_formula_moiety) + ".");
        w(refinement("XL [6]. The final anisotropic full-matrix least-squares refinements on F<sup>2</sup> with ",
                     " variables converged at R<sub>1</sub> = ", " for the observed data and wR<sub>2</sub> = ",
                     " e<sup>-</sup>." + angstrom + "<sup>-3</sup>"));
        w("<p class='retrait_1'>");
        w("[1] APEX2 version 2009.9 (Bruker AXS Inc.)<br>");
        w("[2] SAINT version 7.68 A (Bruker AXS Inc., 2009)<br>");
        // The bracketed numbers are typed by hand here and must stay in step with the citations in
        // the sentences above.
        w(std::string("[3] ") + SADABS_reference + "<br>");
        w(std::string("[4] ") + XPREP_reference + "<br>");
        w(std::string("[5] ") + XS_reference + "<br>");
        w(std::string("[6] ") + XL_reference + "<br>");
        w("");
    }
    if (report_request.report_LATEX) {
        const int u = report_LATEX_unit;
        auto w = [&](const std::string& l) { rt::write_record(u, l); };
        // A copy, because the call below rewrites the symbol in place for LaTeX while the archive
        // text has to stay as read. The result is set between dollars further down, so it must be
        // valid in math mode.
        std::string symbol = v(x.space_group_name_HM);
        transf_space_group_axes(symbol, "LATEX");
        std::string formula;
        transf_moiety_string("LATEX", v(r.chemical_formula_moiety), formula);
        w("");
        w(crystal);
        w(sizes_head + "mm mounted on a Mitegen Micromount was automatically centered on a Bruker " + x2s +
          "curved silicon crystal) $Mo-K_{\\alpha}$ radiation ($\\lambda$ =0.71073 \\AA) from a sealed microfocus "
          "tube. Generator settings were 50 kV, 1 mA. Data collection temperature was 21\\degre C. Data were acquired "
          "using three sets of $\\Omega$ scans at different $\\phi$ settings.");
        w("");
        w("The detailed data collection stategy was as follows:\\\\");
        w("\\hspace*{1.cm} Detector distance : 40 mm\\\\");
        w("\\hspace*{1.cm} Detector swing angle (fixed $2\\theta$) : -20\\degre");
        w("\\begin{alltt}");
        // Inside alltt a dollar is printed as it stands, while backslash commands still work, so
        // the Greek letters use \( and \) for math mode.
        w(ten + "  Run      \\(\\Omega\\)(start)     \\(\\Omega\\)(end)         \\(\\phi\\)     Frames");
        for (const auto& run : runs) w(ten + run);
        w(ten + "\\end{alltt}");
        w(integration + "maximum $\\theta$ angle of " + v(r.diffrn_reflns_theta_max));
        w(" " + degree + ".\\\\");
        w(system_line);
        report_cell_parameters("LATEX");
        w("They are based upon the refinement of the XYZ-centroid of " + v(x.cell_measurement_reflns_used));
        w(" reflections above 20.0 $I/\\sigma(I)$ with " + v(x.cell_measurement_theta_min) + " $\\le$ " +
          v(x.cell_measurement_theta_max) + ".\\\\");
        w("Data were corrected for absorption effects with SADABS [3] using the multiscan technique. The ratio of "
          "minimum apparent transmission is " + ratio + " :100. The average residual for symmetry equivalent "
          "reflections is $R_{int}$ = " + v(r.diffrn_reflns_av_R_equivalents) + " and $R_{\\sigma}$ = " +
          v(r.diffrn_reflns_av_unetI_netI) + ".");
        // Math mode is opened at the end of this record and closed after the Z value at the start
        // of the next, so nothing may be written between the two.
        w("XPREP [4] determined the space goup to be $" + symbol + "$ with $Z = ");
        w(v(r.cell_formula_units_Z) + "$ for the fomula unit $" + formula + "$.\\\\");
        w(refinement("XL [6]. The final anisotropic full-matrix least-squares refinements on $F^2$ with ",
                     " variables converged at $R_1$ = ", " for the observed data and $\\omega R_2$ = ",
                     " $e^-.\\AA^{-3}$"));
        w("\\vspace{0.5cm}");
        // LaTeX numbers the items by position, so APEX2 and SAINT must come first and the four
        // shared references after them, in this order, to match [1] to [6] in the text.
        w("\\begin{enumerate}");
        w("\\item APEX2 version 2009.9 (Bruker AXS Inc.)");
        w("\\item SAINT version 7.68 A (Bruker AXS Inc., 2009)");
        for (const char* ref : {SADABS_reference, XPREP_reference, XS_reference, XL_reference})
            w(std::string("\\item ") + ref);
        w("\\end{enumerate}");
    }
}

}  // namespace tavrex
