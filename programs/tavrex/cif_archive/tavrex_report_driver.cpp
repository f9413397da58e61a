/*
 * Produces the crystal structure report from start to end: it reads the archive CIF, writes the
 * title, picture, experimental paragraph and tables, then closes the files and starts the viewers.
 * create_structural_report fixes the order, since the later steps take their values from CIF_item,
 * report_CIF_texts and the flags filled by the reading. The flags of report_request decide which
 * of the HTML, LaTeX and text channels a step writes to. A normal run ends in
 * close_structural_report; a loop table that cannot be read ends it early, with the channels
 * closed but no footer and no viewer.
 */
#include "tavrex/cif_archive/tavrex_report_driver.h"

#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_data_table.h"
#include "tavrex/cif_archive/tavrex_report_header.h"
#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/cif_archive/tavrex_report_loop_tables.h"
#include "tavrex/cif_archive/tavrex_report_paragraphs.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/cif_archive/tavrex_report_text.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_text_tools.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"

namespace tavrex {

namespace {

// Latin-1 angstrom as a single byte, used in the HTML paragraph; the LaTeX one writes \AA.
const std::string A = "\xC5";

// Texts of the optional entries of the reference list. The WinGX entry, when present, comes third;
// the solvent entries follow it, either the SQUEEZE one alone or BYPASS and then PLATON.
// crystal_study_paragraph must cite them with the matching numbers.
const char* const WinGX_reference = "L. J. Farrugia, J. Appl. Cryst. (2012) 45, 849-854.";
const char* const SQUEEZE_reference = "A. L. Spek, Acta Cryst. (2015) C71, 9-18.";
const char* const BYPASS_reference = "P. van der Sluis and A. L. Spek, Acta Cryst. (1990) A46, 194-201.";
const char* const PLATON_reference = "A. L. Spek, Acta Cryst. (2009) D65, 148-155.";

std::string v(const std::string& s) { return trim_right(s); }

std::string web_address() {
    std::string web = trim_right(program.url);
    for (const char* scheme : {"http://", "https://"})
        if (web.rfind(scheme, 0) == 0) web = web.substr(std::string_view(scheme).size());
    return web;
}

// ImageMagick's convert with a white border of one pixel; the names reach it whole.
void convert_picture(const std::string& from, const std::string& to) {
    // Each argument is a separate list element, so the parentheses of rgb(...) need no quoting.
    // The outcome is not passed back; title_picture learns of a failure by testing for the file
    // that should have been made.
    run_outside_program({"convert", "-bordercolor", "rgb(255,255,255)", "-border", "1", from, to});
}

// Limits the stored text of convert_command to 256 characters. The conversion itself does not
// depend on that text.
std::string cut256(const std::string& t) { return t.substr(0, std::min<std::size_t>(256, t.size())); }

// Writes the report title and the heading of the study section. The div opened here for HTML stays
// open across the whole report and is ended by the footer in close_structural_report.
void title_block() {
    const auto& r = report_request;
    std::string block = trim_right(CIF_data_block);
    if (r.report_HTML) {
        rt::write_record(HTML_unit, "<br>");
        rt::write_record(HTML_unit, "<div class='cadre'>");
        rt::write_record(HTML_unit, "<p class='title_main'><font face='courier'>" + block +
                                        "</font>: Crystal structure report</p><br>");
        rt::write_record(HTML_unit, "<p class='title_2'>&nbsp;&nbsp;X-ray crystallographic study</p>");
    }
    if (r.report_LATEX) {
        std::string latex_block = block;
        // A bare underscore is an error in LaTeX text, so each becomes "\_". The replacement moves
        // the underscore to p + 1, so the search must resume at p + 2 or it would find the same
        // one for ever: "a_b" has p = 1, becomes "a\_b", and the search goes on from 3.
        for (std::size_t p = latex_block.find('_'); p != std::string::npos; p = latex_block.find('_', p + 2))
            latex_block.replace(p, 1, "\\_");
        rt::write_record(report_LATEX_unit, "\\footnotesize");
        rt::write_record(report_LATEX_unit, "");
        rt::write_record(report_LATEX_unit, "\\titre{" + latex_block.substr(0, std::min<std::size_t>(32, latex_block.size())) +
                                                "}{: Crystal structure report}");
        rt::write_record(report_LATEX_unit, "\\SousTitre{X-ray crystallographic study}");
    }
}

// Puts a picture named after the data block under the title. A .png is preferred and converted to
// .jpg; failing that, an existing .jpg is taken. When neither is found nothing is written, and the
// report goes on without a picture.
void title_picture() {
    const auto& r = report_request;
    std::string block = trim_right(CIF_data_block);
    // The limit of 32 characters covers the whole name, extension included.
    auto cut32 = [](const std::string& t) { return t.substr(0, std::min<std::size_t>(32, t.size())); };
    report_png_file = cut32(block + ".png");
    bool exists = false;
    test_file_exist(report_png_file, exists, "no_out");
    if (exists) {
        report_jpg_file = cut32(block + ".jpg");
        // Keeps the command as text for the shared state; the line after it does the work, from
        // separate arguments.
        convert_command = cut256("convert -bordercolor rgb(255,255,255) -border 1 " + report_png_file + " " +
                                    report_jpg_file);
        convert_picture(report_png_file, report_jpg_file);
        test_file_exist(report_jpg_file, exists, "no_out");
        // No converted file means no picture in either form, even though the .png is there.
        if (!exists) return;
        // One name serves both forms: with LaTeX requested the .png is used, in the HTML report as
        // well, and otherwise the bordered .jpg.
        report_picture_file = r.report_LATEX ? report_png_file : report_jpg_file;
    } else {
        report_picture_file = cut32(block + ".jpg");
        test_file_exist(report_picture_file, exists, "no_out");
        if (!exists) return;
    }
    const std::string& picture = report_picture_file;
    if (r.report_HTML) {
        rt::write_record(HTML_unit, "");
        rt::write_record(HTML_unit, "<br>");
        rt::write_record(HTML_unit, "<center><img width=300 src=\"" + picture + "\"></center>");
    }
    if (r.report_LATEX) {
        for (const std::string& l : {std::string(), std::string("\\begin{figure}[h]"), std::string(" \\centering"),
                                     " \\includegraphics[width=200.pt]{" + picture + "}", std::string("\\end{figure}")})
            rt::write_record(report_LATEX_unit, l);
    }
}

// Composes the experimental paragraph and its reference list, once in HTML and once in LaTeX. The
// choices that must agree between the two (device, method, solvent wording, citation numbers) are
// made first and shared; only the markup is written separately. A change to a sentence therefore
// has to be made in both halves.
void crystal_study_paragraph() {
    const auto& r = report_request;
    const auto& c = CIF_item;
    const auto& p = report_programs;
    // The device named in report_programs has priority; the CIF value is used when that one is
    // "?".
    std::string device = v(p.MEASUREMENT_device_type);
    if (device == "?") device = v(c.diffrn_measurement_device_type);
    // Any device name containing "X2S" has a paragraph of its own, written by
    // report_crystal_study, so nothing below applies to it.
    if (device.find("X2S") != std::string::npos) {
        if (r.report_HTML || r.report_LATEX) report_crystal_study("X2S");
        return;
    }
    // Remembered after the apostrophes are removed, because the LaTeX half uses it to decide where
    // a line ends.
    bool quoted = device.size() >= 2 && device.front() == '\'' && device.back() == '\'';
    if (quoted) device = device.substr(1, device.size() - 2);
    std::string solution = v(p.structure_solution_name), refinement = v(p.structure_refinement_name);
    // The comparison ignores case but needs the whole name: "shelxt" gives the dual-space wording,
    // and anything longer or different gives direct methods. The result is kept in shared state,
    // not just in this function.
    solution_method = odx::Upper_Case(solution) == "SHELXT" ? "dual-space algorithm" : "direct methods";
    const std::string& method = solution_method;
    // Program names stand in upper case in both forms.
    const std::string solution_upper = odx::Upper_Case(solution), refinement_upper = odx::Upper_Case(refinement);
    // Compared with the name as given, not with its upper-case form. For these two names the text
    // says that the solvent contribution entered the refinement; for others, that a new
    // solvent-free data set was used.
    bool squeeze_wording = refinement == "SHELXL-2014" || refinement == "SHELXL-2016";
    bool wingx = CIF_from_WinGX, squeeze = SQUEEZE_applied;
    // Numbers 1 and 2 belong to the solution and refinement programs. WinGX, when used, takes 3
    // and pushes the solvent references up by one: without it BYPASS is [3] and PLATON [4], with
    // it they are [4] and [5]. The lists at the end of both halves must keep this order.
    std::string n3 = wingx ? "[4]" : "[3]", n4 = wingx ? "[5]" : "[4]";
    std::string radiation = v(c.diffrn_radiation_type);
    std::string temperature = v(c.diffrn_ambient_temperature);
    // A prefix test, so any treatment text starting with "mixed" adds the sentence about hydrogen
    // atoms found in Fourier difference maps.
    bool mixed = v(c.hydrogen_treatment).rfind("mixed", 0) == 0;
    if (r.report_HTML) {
        const int u = HTML_unit;
        auto w = [&](const std::string& l) { rt::write_record(u, l); };
        // open leaves the line unfinished and the next w completes it, so the two must not be
        // swapped: the sentence pieces would be split or joined differently.
        auto open = [&](const std::string& l) { rt::write_partial(u, l); };
        // The formula is copied out of the shared work text at once, as later conversions reuse
        // it. The symbol is converted in a local copy instead.
        transf_moiety_string("HTML", v(c.chemical_formula_moiety), HTML_work_text);
        std::string formula = trim_right(HTML_work_text);
        std::string symbol = v(report_CIF_texts.space_group_name_HM);
        transf_space_group_italic(symbol, "HTML", false);
        transf_space_group_axes(symbol, "HTML");
        w("<p class='retrait_1'>");
        w("");
        open("(" + formula + "); <i>M</i> = " + v(c.chemical_formula_weight) + ".&nbsp;");
        w(device + " diffractometer,&nbsp;");
        // CIF writes the Greek alpha as "\a", so the value tested is MoK\a with a single
        // backslash. Radiation of another kind is printed as the file gives it.
        if (radiation.rfind("MoK\\a", 0) == 0) {
            open("Mo-K&alpha; radiation ");
        } else if (radiation.rfind("CuK\\a", 0) == 0) {
            open("Cu-K&alpha; radiation ");
        } else {
            w(radiation);
            open(" radiation");
        }
        w("(&lambda; = " + v(c.diffrn_radiation_wavelength) + " " + A + "),");
        open("<i>T</i> = " + temperature + " K; ");
        w(v(c.symmetry_cell_setting) + " " + symbol + " (I.T.#" + v(report_CIF_texts.space_group_IT_number) + "), ");
        // Writes its part of the sentence straight to the channel, so it has to stand exactly
        // between the symbol and Z.
        report_cell_parameters("HTML");
        open("&nbsp;<i>Z</i> = " + v(c.cell_formula_units_Z) + ", ");
        w("<i>d</i> = " + v(c.exptl_crystal_density_diffrn) + " g.cm<sup>-3</sup>, ");
        w("&mu; = " + v(c.exptl_absorpt_coefficient_mu) + " mm<sup>-1</sup>. ");
        w("The structure was solved by " + method + " using the <i>" + solution_upper);
        w("</i> program [1], ");
        w("and then refined with full-matrix least-square methods based on <i>F</i><sup>2</sup>");
        w(wingx ? "(<i>" + refinement_upper + "</i>) [2] with the aid of the <i>WINGX</i> [3] program."
                : "(<i>" + refinement_upper + "</i>) [2].");
        if (squeeze)
            w(squeeze_wording
                  ? "The contribution of the disordered solvents to the structure factors was calculated by the "
                    "<i>PLATON</i> SQUEEZE procedure " + n3 +
                        " and then taken into account in the final <i>SHELXL-2014</i> least-square refinement."
                  : "The contribution of the disordered solvents to the calculated structure factors was estimated "
                    "following the <i>BYPASS</i> algorithm " + n3 + ", implemented as the <i>SQUEEZE</i> option in "
                    "<i>PLATON</i> " + n4 + ". A new data set, free of solvent contribution, was then used in the final "
                    "refinement.");
        w("All non-hydrogen atoms were refined with anisotropic atomic displacement parameters. ");
        // XXX is written literally and in red: the program has no list of the linked atoms to put
        // there. The sentence ends in a comma because the next one continues it.
        if (mixed)
            w("Except <span style='color:red'><b>XXX</b></span> linked hydrogen atoms that were introduced in the "
              "structural model through Fourier difference maps analysis,");
        w("H atoms were finally included in their calculated positions. A final refinement on <i>F</i><sup>2</sup> with ");
        w(v(c.reflns_number_total) + " unique intensities and ");
        w(v(c.refine_ls_number_parameters) + " parameters converged at &omega;<i>R</i>(<i>F</i><sup>2</sup>) = ");
        w(v(c.refine_ls_wR_factor_gt) + " (<i>R</i>(<i>F</i>) = ");
        w(v(c.refine_ls_R_factor_gt) + ") for ");
        w(v(c.reflns_number_gt) + " observed reflections with <i>I</i> > 2&sigma;(<i>I</i>).");
        w("</p>");
        w("<p class='retrait_1'>");
        // The numbers are typed by hand in HTML, so they have to agree with the citations in the
        // text above; n3 and n4 carry the shift caused by WinGX.
        w("[1] &nbsp; " + v(p.structure_solution_reference) + "<br>");
        w("[2] &nbsp; " + v(p.structure_refinement_reference) + "<br>");
        if (wingx) w(std::string("[3] &nbsp; ") + WinGX_reference + "<br>");
        if (squeeze) {
            if (squeeze_wording) {
                w(n3 + " &nbsp; " + SQUEEZE_reference + "<br>");
            } else {
                w(n3 + " &nbsp; " + BYPASS_reference + "<br>");
                w(n4 + " &nbsp; " + PLATON_reference + "<br>");
            }
        }
        w("</p>");
        w("<br>");
    }
    // The same paragraph for LaTeX. Here the formula, symbol and quantities are set in $...$ math,
    // so the conversions are asked for "LATEX" and not for the alltt variant used in the table.
    if (r.report_LATEX) {
        const int u = report_LATEX_unit;
        auto w = [&](const std::string& l) { rt::write_record(u, l); };
        auto open = [&](const std::string& l) { rt::write_partial(u, l); };
        transf_moiety_string("LATEX", v(c.chemical_formula_moiety), LATEX_work_text);
        std::string formula = trim_right(LATEX_work_text);
        std::string symbol = v(report_CIF_texts.space_group_name_HM);
        transf_space_group_italic(symbol, "LATEX", false);
        transf_space_group_axes(symbol, "LATEX");
        w("");
        // Opens a group in which the line spacing is 1.2 times the normal one; the brace is closed
        // after the last sentence.
        w("{\\setlength{\\baselineskip}{1.2\\baselineskip}");
        open("\\noindent ($" + formula + "$); $M = " + v(c.chemical_formula_weight) + "$. ");
        w(device + " diffractometer");
        // The branches differ only in where the source line ends. LaTeX reads a line end as a
        // blank, so the printed sentence stays the same but for the spacing.
        if (quoted)
            w(" ,~");
        else
            open(" ,~");
        if (radiation.rfind("MoK\\a", 0) == 0) {
            open("$Mo-K_{\\alpha}$ radiation ");
        } else if (radiation.rfind("CuK\\a", 0) == 0) {
            open("$Cu-K_{\\alpha}$ radiation ");
        } else {
            w(radiation);
            open(" radiation");
        }
        w("($\\lambda$ = " + v(c.diffrn_radiation_wavelength) + " \\AA),");
        open("$T = " + temperature + " K$; ");
        w(v(c.symmetry_cell_setting) + " $" + symbol + "$ (I.T.\\#" + v(report_CIF_texts.space_group_IT_number) + "), ");
        report_cell_parameters("LATEX");
        open("~$Z = " + v(c.cell_formula_units_Z) + "$, ");
        w("$d = " + v(c.exptl_crystal_density_diffrn) + "~g.cm^{-3}$, ");
        w("$\\mu = " + v(c.exptl_absorpt_coefficient_mu) + "~mm^{-1}$. ");
        w("The structure was solved by " + method + " using the " + solution_upper + " program [1], ");
        w(wingx ? "and then refined with full-matrix least-square methods based on $F^2$ (" + refinement_upper +
                      ") [2] with the aid of the WINGX [3] program."
                : "and then refined with full-matrix least-square methods based on $F^2$ (" + refinement_upper +
                      " program [2]).");
        if (squeeze)
            w(squeeze_wording
                  ? "The contribution of the disordered solvents to the structure factors was calculated by the "
                    "\\textit{PLATON} SQUEEZE procedure " + n3 +
                        " and then taken into account in the final \\textit{SHELXL-2014} least-square refinement."
                  : "The contribution of the disordered solvents to the calculated structure factors was estimated "
                    "following the \\textit{BYPASS} algorithm " + n3 + ", implemented as the \\textit{SQUEEZE} option "
                    "in \\textit{PLATON} " + n4 + ". A new data set, free of solvent contribution, was then used in the "
                    "final refinement.");
        w("All non-hydrogen atoms were refined with anisotropic atomic displacement parameters. ");
        if (mixed)
            w("Except \\textcolor{red_25b}{XXX} linked hydrogen atoms that were introduced in the structural model "
              "through Fourier difference maps analysis,");
        w("H atoms were finally included in their calculated positions. A final refinement on $F^2$ with " +
          v(c.reflns_number_total) + " unique intensities and ");
        // The formula opened by the dollar sign here is closed two records further on, before
        // "for". No empty record may come between them: LaTeX takes it as a paragraph end, which
        // is an error inside math.
        w(v(c.refine_ls_number_parameters) + " parameters converged at $\\omega R(F^2) =~");
        w(v(c.refine_ls_wR_factor_gt) + "~(RF =~" + v(c.refine_ls_R_factor_gt));
        w(")~$for " + v(c.reflns_number_gt) + " observed reflections with ($I > 2\\sigma $).");
        w("");
        // \par has to come before the closing brace. LaTeX applies the line spacing in force when
        // the paragraph ends, so closing the group first would lose the 1.2 spacing.
        w("\\par}");
        w("");
        // enumerate numbers the items itself, so their order alone gives the citation numbers:
        // solution, refinement, WinGX if used, then the solvent references.
        w("\\begin{enumerate}");
        w("\\item " + v(p.structure_solution_reference));
        w("\\item " + v(p.structure_refinement_reference));
        if (wingx) w(std::string("\\item   ") + WinGX_reference);
        if (squeeze) {
            if (squeeze_wording) {
                w(std::string("\\item ") + SQUEEZE_reference);
            } else {
                w(std::string("\\item ") + BYPASS_reference);
                w(std::string("\\item ") + PLATON_reference);
            }
        }
        w("\\end{enumerate}");
        w("");
    }
}

}  // namespace

// Runs the steps of the report in their fixed order. Each section appends to the channels, so the
// order of the calls is also the order of the sections in the output.
void create_structural_report() {
    writer_trace("create_structural_report");
    // An archive that could not be read whole is reported by the reader (the run then fails);
    // the report shows the values read up to that point.
    get_CIF_parameter();
    create_report_header();
    writer_trace("create_report");
    title_block();
    // A moiety formula that is unknown or empty is replaced in CIF_item itself by the sum formula.
    // This must precede the paragraph, which prints the moiety, and the table, which drops its
    // extended-formula row when the two are equal.
    auto& moiety = CIF_item.chemical_formula_moiety;
    if (v(moiety) == "?" || v(moiety).empty()) moiety = CIF_item.chemical_formula_sum;
    // Asking for the text report switches the title picture off, even if another form is requested
    // with it.
    if (!report_request.report_TXT) title_picture();
    crystal_study_paragraph();
    report_structural_data_table();
    if (!report_CIF_loop_tables()) {
        // The report stops at the loop that could not be read; its files keep what was
        // written (the run still fails).
        note_input_error(trim_right(archive_CIF_file));
        // Only some of the channels may be in use, depending on the requested forms, hence the
        // test before each close.
        for (int unit : {HTML_unit, report_TXT_unit, report_LATEX_unit})
            if (rt::is_open(unit)) rt::close(unit);
        return;
    }
    close_structural_report();
}

// Finishes a report whose sections are all written: it adds the structure drawing and the footers,
// closes the files, then announces and shows them. Closing comes before any viewer starts, so that
// a viewer finds the complete file.
void close_structural_report() {
    const auto& r = report_request;
    const auto& files = report_files;
    if (!r.report_TXT) {
        std::string t = v(CIF_item.diffrn_ambient_temperature);
        // Takes the uncertainty off the temperature for the picture name: "100(2)" has its
        // parenthesis at 3 and gives "100". Without a parenthesis find returns npos and the text
        // is kept whole.
        t = t.substr(0, t.find('('));
        std::string structure_picture;
        auto cut32 = [](const std::string& text) { return text.substr(0, std::min<std::size_t>(32, text.size())); };
        // The candidates are in order of preference and the first existing one wins. The most
        // specific name comes first: block "abc" at 100 K looks for "abc_100K_ortep.gif" before
        // the general names.
        for (const std::string& candidate :
             {trim_right(CIF_data_block) + "_" + t + "K_ortep.gif", std::string("platon_ortep.gif"),
              std::string("ortep.gif"), std::string("platon_jobte.gif"), std::string("platon_Ite.gif")}) {
            // The picture name holds 32 characters: the name tested is the one the report gives.
            // A missing .gif is named without the empty lines around it.
            const std::string name = cut32(candidate);
            bool exists = false;
            test_file_exist(name, exists, "out");
            if (exists) {
                structure_picture = name;
                break;
            }
        }
        if (!structure_picture.empty()) {
            if (r.report_HTML) {
                rt::write_record(HTML_unit, "");
                rt::write_record(HTML_unit, "<br>");
                rt::write_record(HTML_unit, "<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>");
                rt::write_record(HTML_unit, "<center><img width=600 src=\"" + structure_picture + "\"></center>");
            }
            if (r.report_LATEX) {
                // pdfLaTeX cannot include a GIF, so the drawing is converted to PNG under the same
                // base name; "ortep.gif" gives "ortep." and then "ortep.png". The HTML report
                // shows the GIF directly.
                std::string png = cut32(structure_picture.substr(0, structure_picture.rfind('.') + 1) + "png");
                convert_picture(structure_picture, png);
                for (const std::string& l :
                     {std::string(), std::string("\\newpage"), std::string("\\SousTitre{Structure visualisation}"),
                      std::string(), std::string("\\begin{figure}[h]"), std::string(" \\centering"),
                      " \\includegraphics[width=350.pt]{" + png + "}", std::string("\\end{figure}")})
                    rt::write_record(report_LATEX_unit, l);
            }
        }
    }
    // Ends the page, including the div opened by title_block, so these records must be the last
    // ones written to the HTML channel.
    if (r.report_HTML) {
        for (const std::string& l :
             {std::string("<HR>"), std::string("</div class='cadre'>"), std::string("<p class='retrait_1'>"),
              "<i>This HTML report has been created through <A HREF='http://" + web_address() + "'>TAVREX</A> (" +
                  trim_right(program.version) + ").",
              "Please report bugs and problems to <A HREF='mailto:" + trim_right(program.mail) + "'>" +
                  trim_right(program.mail) + "</A></p>",
              std::string("</BODY>"), std::string("</HTML>")})
            rt::write_record(HTML_unit, l);
        // A failed write of a report ends the run at its close, before the report is named as
        // created or shown.
        close_output_file({HTML_unit, files.report_HTML_file});
    }
    if (r.report_LATEX) {
        // Has to run while the LaTeX channel is still open, hence before the close.
        latex_end();
        close_output_file({report_LATEX_unit, files.report_LATEX_file});
    }
    if (r.report_TXT) {
        close_output_file({report_TXT_unit, files.report_TXT_file});
        framed_message("    >>> " + files.report_TXT_file + " file has been created.");
    }
    // These messages wait until all requested files are closed, so no report is announced if
    // closing one of them ended the run.
    if (r.report_HTML) framed_message("    >>> " + files.report_HTML_file + " file has been created.");
    if (r.report_LATEX) framed_message("    >>> " + files.report_LATEX_file + " file has been created.");
    const std::string settings = trim_right(TAVREX_ini);
    if (r.report_HTML) {
        // Without a browser in the settings the report still exists on disk; the user is told
        // which setting file to complete.
        if (external_applications.BROWSER_exists) {
            launch_browser(files.report_HTML_file);
            framed_message("  Please wait. Your browser will be launched to display the HTML report.");
        } else {
            framed_message("  No browser defined in the " + settings + " setting file !!");
        }
    }
    if (r.report_LATEX) {
        if (external_applications.PDFLATEX_exists) {
            // The order of the steps matters: this call makes the PDF from the LaTeX file, so
            // opening the PDF and deleting the logo copies that the document uses both come after
            // it.
            laucnh_pdflatex(files.report_LATEX_file);
            framed_message("  Please wait. Your LATEX to PDF convertor will be launched.");
            write_screen_and_log(" LATEX pdf : " + files.report_PDF_file);
            // The PDF is opened by the program the desktop associates with it; its name reaches
            // the opener as one argument, through no command interpreter.
            (void)run_outside_program({"xdg-open", files.report_PDF_file});
            // The logo copies of the preamble are removed here, by the file system: "del" is a
            // command of the Windows interpreter, which this platform does not have.
            for (const std::string& logo : {report_settings.report_logo_1, report_settings.report_logo_2})
                std::remove(trim_right(logo).c_str());
        } else {
            // In this case the logo copies stay in place, so the .tex file can still be compiled
            // by hand.
            framed_message("  No LATEX to PDF convertor defined in the " + settings + " setting file !!");
        }
    }
}

}  // namespace tavrex
