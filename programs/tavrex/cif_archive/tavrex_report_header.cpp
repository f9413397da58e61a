/*
 * Creates the report files chosen in report_request and writes everything that stands before the
 * report's first section. create_report_header derives the file names from the archive CIF and
 * opens the channels, then writes the HTML head, the LaTeX preamble and, if the settings ask for
 * it, the block with the author's initials, time and folder. The channels stay open and the HTML
 * body and LaTeX document are left unclosed, so later writers continue in them. write_HTML_css and
 * latex_preambule expect their output channel to be open already. program_folder gives the place
 * where the logos are looked up.
 */
#include "tavrex/cif_archive/tavrex_report_header.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/cif_archive/tavrex_report_text.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/cif_archive/tavrex_writers_solution_job.h"

namespace tavrex {

namespace {

// Channel used only while a style sheet is read: write_HTML_css closes it before opening and again
// after the last line, so it is free between calls.
constexpr int css_unit = 87;

// The address as it is shown in the file comments, without its scheme.
std::string web_address() {
    std::string web = trim_right(program.url);
    // rfind with position 0 matches only at the very start, so a scheme further inside the address
    // stays. The length removed is that of the scheme found, 7 or 8 characters.
    for (const char* scheme : {"http://", "https://"})
        if (web.rfind(scheme, 0) == 0) web = web.substr(std::string_view(scheme).size());
    return web;
}

// One text for the opening comments of both formats and for the visible header block, so that they
// agree.
std::string version_and_author() { return trim_right(program.version) + " [" + trim_right(program.author) + "]"; }

// Used when no style sheet of the user can be read. It brings its own style tags, since
// write_HTML_css adds none. The class names are repeated as plain strings by the writers (title_2,
// retrait_1, ligne_1, ligne_2, color_grey1, header): renaming one here without changing them there
// silently loses its formatting.
const char* const built_in_style[] = {
    "<style TYPE='text/css'>",
    "  .title_main { font-family:'Trebuchet MS',Arial; font-size:24px; color:#AA0000; margin-left:50px; "
    "margin-right:50px; text-align:center; font-weight:bold; }",
    "  .title_1    { font-family:'Trebuchet MS',Arial; font-size:20px; color:#880000; margin-left:20px; "
    "background-color:#f5f5f5; }",
    "  .title_2    { font-family:'Trebuchet MS',Arial; font-size:20px; color:#880000; margin-left:50px; "
    "margin-right:50px; background-color:#f5f5f5; }",
    "  .title_3    { font-family:'Courier new';        font-size:14px; color:#660000; font-weight:bold; "
    "margin-left:30px;}",
    "  .date    { font-family: 'Courier new';        font-size:14px; color:#660000; font-weight:bold; "
    "margin-left:30px; background-color:#f5f5f5;}   ",
    "  .founds   { color:#AAAAAA; font-size:12px;}",
    "  .header   { font-family:'Trebuchet MS',Arial; font-size:10px; color:#CCCCCC; margin-left:50px; line-height: "
    "10pt;}",
    "  .retrait_1  { font-family:'Trebuchet MS',Arial; font-size:14px; margin-left:50px; margin-right:50px; "
    "text-align:justify; line-height:18.0pt;  }",
    "  .retrait_2  { font-family:'Trebuchet MS',Arial; font-size:14px; margin-left:50px; margin-right:50px; "
    "text-align:justify; line-height:18.0pt; color:#AAAAAA; }",
    "  .item       { font-family:'Trebuchet MS',Arial; font-size:14px; color:#aa0000;}",
    "  .item_2     { font-family:'Trebuchet MS',Arial; font-size:16px; color:#aa0000;}",
    "  .ligne_1    { background-color : #FAFAFA;}",
    "  .ligne_2    { background-color : #EEEEEE;}",
    "  .color_grey1{color:#323232;}",
    "  .cadre { background:#fafafa; border: 1px solid #F9F9F9;",
    "           margin-top: 0px; margin-left: 25px; margin-right: 25px; padding-right: 0px;",
    "           -moz-border-radius: 10px;",
    "    -webkit-border-radius: 10px;",
    "           -border-radius: 10px;}",
    "  hr {border-color: #CCC; background-color: #CCC; height:1px; padding: 0; border:0; margin-left:50px; "
    "margin-right:50px;}",
    "",
    " a:link,",
    "  a:active",
    "    { color:#666666;",
    "      text-decoration:none;",
    "      background-color:transparent;}",
    "  a:visited",
    "    { color:#666666;",
    "      text-decoration:none;",
    "      background-color:transparent;}",
    "  a:hover",
    "    { color:rgb(92,92,92);",
    "      text-decoration:none;",
    "      font-weight:bold;",
    "      background-color:transparent;}",
    "</style>",
};

// Everything from the document class to the opening of the document body, so whatever is written
// next is already body text. The macros \header and \SousTitre are called by the report writers
// and must keep their names and single argument. The accented letters are single Latin-1 bytes;
// the literal is split after \xE7 because the "a" that follows is a hexadecimal digit and would be
// read as part of the escape.
const char* const preamble_tail[] = {
    "\\documentclass[11pt , a4paper]{article}",
    "%% ///////   PREAMBULE  ////// %%",
    "\\usepackage[francais,english]{babel} % adaptation de LaTeX \xE0 la langue fran\xE7" "aise",
    "% geometrie de la page",
    "\\usepackage[dvips,lmargin=2.5cm,rmargin=2.5cm,tmargin=2.5cm,bmargin=2.5cm]{geometry}",
    "\\usepackage{color}                 % utilisation des couleurs",
    "\\usepackage{graphicx}              % insertion d'images",
    "\\usepackage{fancybox}              % fonctions encadrement",
    "\\renewcommand{\\thefootnote}{\\*}    % supprime le numero de la footnote",
    "\\usepackage[flushmargin]{footmisc} % supprime l'indentation de la footnote",
    "\\usepackage[pdftex,colorlinks=true,urlcolor=gris50,pdfstartview=FitH]{hyperref}   % hyperliens",
    "",
    "\\usepackage{alltt}  % permet l'ecriture mathematique a l'interieur de l'environnement verbatim",
    "\\usepackage[T1]{fontenc}",
    "%%%%%%%%%% defintion de couleurs %%%%",
    "\\definecolor{gris50}{gray}{0.50}",
    "\\definecolor{gris75}{gray}{0.75}",
    "\\definecolor{gris_clair} {rgb}{0.96078, 0.96078, 0.96078}    % rgb(245,245,245)  #f5f5f5",
    "\\definecolor{violet}     {rgb}{0.5,     0,       0.5}        % rgb{128,0,128)    #800080",
    "\\definecolor{red_25b}    {rgb}{0.5,     0,       0.1}        % rgb{127,0,25)     #7F0019",
    "\\definecolor{vert_titre} {rgb}{0.95294, 0.98039, 0.90196}    % rgb(243,250,230)  #F3FAE6",
    "\\definecolor{bleu_titre} {rgb}{0.843,   0.890,   0.929}      % rgb(215,227,237)  #D7E3ED",
    "\\definecolor{fonce_titre}{rgb}{0.28125, 0.22266, 0.38672}    % rgb(72, 57,99)    #483963",
    "%%%%%%%%%%%%% macros %%%%%%%%%%%%%%%%",
    "\\newcommand{\\bs}   {$\\backslash$}",
    "\\newcommand{\\header} [1]{",
    "\\tiny",
    "\\noindent",
    "\\textcolor{gris75}{#1}",
    "}",
    "",
    "% titre",
    "\\newcommand{\\titre}  [2] {",
    " \\begin{center}",
    "\\fcolorbox{black}{bleu_titre}",
    "{",
    "\\parbox{8cm}{",
    "\\begin{center}",
    "\\textcolor{fonce_titre}{\\texttt{\\textbf{#1}}}",
    "\\textcolor{fonce_titre}{\\textit{#2}}",
    "\\end{center}",
    "}",
    "}",
    "\\vspace{0.5cm}",
    "\\end{center}",
    "}",
    "%",
    "% sous-titre",
    "\\newcommand{\\SousTitre}  [1] {",
    "\\vspace{0.5cm}",
    "\\noindent",
    "\\fcolorbox{gris_clair}{gris_clair}",
    "{",
    "\\parbox{14.5cm}{",
    "\\textcolor{violet}{\\hspace{0.0cm}#1}",
    "}",
    "}",
    "\\vspace{0.5cm}",
    "}",
    "%",
    "%% ///////   FIN DU PREAMBULE  ////// %%",
    "",
    "\\begin{document}",
    "\\renewcommand*\\familydefault{\\sfdefault} %% Only if the base font of the document is to be sans serif",
    "\\normalfont",
    "",
};

// Two digits with a leading zero: 7 gives "07".
std::string two(int v) { return rt::format("(I2.2)", v); }

}  // namespace

// An unset or blank TAVREX gives an empty text, which latex_preambule takes as "no logos".
std::string program_folder() {
    std::string folder = trim_right(rt::get_env("TAVREX"));
    // Quotes go only as a pair; the length test keeps a single quote character from counting as
    // both ends. This comes before the separators are removed, because in "/opt/tavrex/" written
    // with quotes the last slash is at the end only once the quotes are gone; the result is
    // /opt/tavrex.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    // back() of an empty folder name is undefined: a crash
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// Writes one complete style block to an open channel: the user's file when it is named, exists and
// can be opened, otherwise the built-in one, never both. HTML_css_file keeps the name taken from
// the settings even when the built-in style is written.
void write_HTML_css(int unit, std::string_view kind) {
    if (debug.debug_level_2) write_debug_trace(2, "write_HTML_css (" + std::string(kind) + ")");
    // Any other kind matches neither line and leaves the file name of the previous call in force.
    if (kind == "tavrex") HTML_css_file = trim_right(settings_paths.TAVREX_css);
    if (kind == "report") HTML_css_file = trim_right(settings_paths.TAVREX_report_css);
    // The user's own style sheet, without its blank and comment lines, carries its own tags.
    if (!HTML_css_file.empty() && rt::file_exists(HTML_css_file)) {
        // Frees the channel in case an earlier use left it open.
        rt::close(css_unit);
        if (rt::open_read(css_unit, HTML_css_file).ok()) {
            std::string line;
            while (rt::read_record(css_unit, line).ok()) {
                // Characters beyond the 1024th of a line are dropped.
                if (line.size() > 1024) line.resize(1024);
                std::string left = adjust_left(line);
                // The blank test comes first, so left[0] is read only on a line that has a
                // character. A comment line is recognised by its first nonblank character alone.
                if (trim_right(left).empty() || left[0] == '/' || left[0] == '*') continue;
                rt::write_record(unit, trim_right(line));
            }
            rt::close(css_unit);
            // Leaves before the built-in style, which would otherwise follow the user's rules and
            // override those of equal weight.
            return;
        }
    }
    // Reached when the setting is blank, the file does not exist or it cannot be opened.
    for (const char* l : built_in_style) rt::write_record(unit, l);
}

// Writes to report_LATEX_unit, which must be open. The identifying lines are LaTeX comments and do
// not show in the document; the logo figure comes after the preamble because it is body text.
void latex_preambule() {
    writer_trace("latex_preambule");
    const int u = report_LATEX_unit;
    rt::write_record(u, "% Structural report (LATEX file) created by TAVREX.exe");
    rt::write_record(u, "%      Starting CIF file : " + trim_right(archive_CIF_file));
    rt::write_record(u, "%");
    rt::write_record(u, "%     Web site : " + web_address());
    rt::write_record(u, "%     Version : " + version_and_author());
    rt::write_record(u, "%");
    for (const char* l : preamble_tail) rt::write_record(u, l);
    std::string folder = program_folder();
    // The preamble is complete at this point, so without a folder the document only lacks its
    // logos.
    if (folder.empty()) return;
    // The logos found are copied here: the figure names them without their folder.
    std::vector<std::string> logos;
    for (const std::string& name : {report_settings.report_logo_1, report_settings.report_logo_2}) {
        // Joined with "/": a backslash is no path separator on this system, so a path built
        // with "\img\" names no file and no logo would ever be found.
        std::string path = folder + "/img/" + trim_right(name);
        if (!rt::file_exists(path)) continue;
        // Copied by the library, not by running "copy" through the shell: that command does
        // not exist here, and a command line built from a file name of the settings would let
        // that setting run commands of its own.
        std::error_code ec;
        // The copy goes to the current directory, under the bare name the figure uses. Overwriting
        // is allowed because a second report made in the same directory finds the copy of the
        // first, and the error code form does not throw on a file system error.
        std::filesystem::copy_file(path, trim_right(name), std::filesystem::copy_options::overwrite_existing, ec);
        logos.push_back(trim_right(name));
    }
    // Keeps an empty figure out of the document and guards logos[0] below.
    if (logos.empty()) return;
    rt::write_record(u, "");
    rt::write_record(u, "\\begin{figure}[h]");
    // The list holds one or two names here: two are set side by side, and a single one stands
    // alone whichever setting it came from.
    if (logos.size() == 2)
        rt::write_record(u, " \\includegraphics[height=30.pt]{" + logos[0] + "}  \\includegraphics[height=30.pt]{" +
                                logos[1] + "}");
    else
        rt::write_record(u, " \\includegraphics[height=30.pt]{" + logos[0] + "}");
    rt::write_record(u, "\\end{figure}");
    rt::write_record(u, "");
}

// Needs archive_CIF_file, report_request and the settings to be filled in beforehand. All files
// are opened before anything is written. The text report is only created here; its channel
// receives no header lines.
void create_report_header() {
    writer_trace("create_report_header");
    const auto& r = report_request;
    auto& files = report_files;
    std::string archive = trim_right(archive_CIF_file);
    // The last dot counts: "quartz.v2.cif" gives the base "quartz.v2" and the report
    // "quartz.v2_structural_report.html".
    auto dot = archive.rfind('.');
    std::string base = dot == std::string::npos ? std::string() : archive.substr(0, dot);
    // A report file that cannot be created ends the run with the system's message: going on
    // would write the report into no file and then announce that file as created.
    if (r.report_HTML) {
        files.report_HTML_file = base + "_structural_report.html";
        open_output_file({HTML_unit, files.report_HTML_file});
    }
    if (r.report_TXT) {
        files.report_TXT_file = base + "_structural_report.txt";
        open_output_file({report_TXT_unit, files.report_TXT_file});
    }
    if (r.report_LATEX) {
        files.report_LATEX_file = base + "_structural_report.ltx";
        // Only the name is recorded. It shares its stem with the LaTeX file because pdflatex names
        // its output after its input.
        files.report_PDF_file = base + "_structural_report.pdf";
        open_output_file({report_LATEX_unit, files.report_LATEX_file});
    }
    const auto& s = report_settings;
    // Printed as it stands in the page title and header line; a team that was not set shows as
    // "?".
    std::string team = trim_right(s.user_team);
    if (r.report_HTML) {
        const int u = HTML_unit;
        std::string css = trim_right(settings_paths.TAVREX_report_css);
        rt::write_record(u, "<!-- Structural report (HTML file) created by TAVREX.exe");
        rt::write_record(u, "      Starting CIF file : " + archive);
        rt::write_record(u, "");
        rt::write_record(u, "     Web site : " + web_address());
        rt::write_record(u, "     Version : " + version_and_author());
        rt::write_record(u, "");
        rt::write_record(u, css.empty() ? std::string("     Default css style") : "     css file : " + css);
        rt::write_record(u, "!-->");
        rt::write_record(u, "<HTML>");
        rt::write_record(u, "<HEAD>");
        // Must stay between the opening and closing HEAD tags, where a style block belongs.
        write_HTML_css(u, "report");
        rt::write_record(u, "<TITLE>Structural report [" + team + "]</TITLE>");
        rt::write_record(u, "</HEAD>");
        // The body stays open for the sections that follow.
        rt::write_record(u, "<BODY BGCOLOR='#FFFFFF' style='font-family:Times new roman; font-size:14; line-height:150%'>");
    }
    // Has to come before the header block, whose lines use the \header macro defined there and are
    // text of the document body.
    if (r.report_LATEX) latex_preambule();
    // The clock is read once, so date and time belong to the same moment and are identical in both
    // formats.
    const auto now = rt::now();
    // Day, month, year: day 5 of month 3 begins "05-03-".
    std::string D = two(now.day) + "-" + two(now.month) + "-" + rt::format("(I4.4)", now.year);
    std::string T = two(now.hour) + ":" + two(now.minute) + ":" + two(now.second);
    // With the block switched off, the HTML head and LaTeX preamble above are still written.
    if (!s.report_header) return;
    std::string name = trim_right(s.user_name), first = trim_right(s.user_first_name);
    // "?" is the default of a setting that was not filled in. Both names are needed for initials;
    // if either is missing, the line gives date and time only.
    if (name != "?" && first != "?") {
        // An empty word yields a blank instead of a letter. First name "anna" with name "berg"
        // gives "A.B.".
        auto initial = [](const std::string& word) { return odx::Upper_Case(word.empty() ? " " : word.substr(0, 1)); };
        std::string I = initial(first) + "." + initial(name) + ".";
        if (r.report_HTML) {
            rt::write_record(HTML_unit, "<hr>");
            rt::write_record(HTML_unit, "<p class=\"header\">HTML report created by " + I + " [" + team + "]  -  " +
                                            " Date: " + D + "  at " + T + "<br>");
        }
        if (r.report_LATEX)
            rt::write_record(report_LATEX_unit, "\\header{\\LaTeX report created by " + I + " [" + team + "]  -  " +
                                                    " Date: " + D + "  at " + T + "} \\\\");
    } else {
        if (r.report_HTML) {
            rt::write_record(HTML_unit, "<hr>");
            rt::write_record(HTML_unit, " <p class=\"header\"> Date: " + D + "  at " + T + "<br>");
        }
        if (r.report_LATEX) rt::write_record(report_LATEX_unit, "\\header{Date: " + D + "  at " + T + "} \\\\");
    }
    std::string folder = trim_right(get_current_folder());
    // These lines continue the paragraph opened with the date line in either branch above, hence
    // the line breaks between them.
    if (r.report_HTML) {
        rt::write_record(HTML_unit, "Working directory: <font face=\"courier\">" + folder + "</font><br>");
        rt::write_record(HTML_unit, "Input CIF file : " + archive + "<br>");
        rt::write_record(HTML_unit, "TAVREX version : " + version_and_author());
        rt::write_record(HTML_unit, "</p class='header'>");
        rt::write_record(HTML_unit, "<hr>");
    }
    if (r.report_LATEX) {
        // Working copies, because escape_latex_text changes its argument in place. A folder or
        // file name often holds an underscore, which LaTeX accepts unescaped only in mathematics.
        std::string escaped_folder = folder, escaped_cif = archive;
        escape_latex_text(escaped_folder);
        escape_latex_text(escaped_cif);
        const int u = report_LATEX_unit;
        rt::write_record(u, "\\header{Working directory: " + escaped_folder + "} \\\\");
        rt::write_record(u, "\\header{Input CIF file : " + escaped_cif + "} \\\\");
        rt::write_record(u, "\\header{TAVREX version : " + version_and_author() + "} \\\\");
        // A rule across the text width and a gap separate the block from the report itself, as the
        // second hr line does in HTML.
        rt::write_record(u, "\\rule{\\linewidth}{0.5pt}");
        rt::write_record(u, "\\vspace{1.0cm}");
        rt::write_record(u, "");
    }
}

}  // namespace tavrex
