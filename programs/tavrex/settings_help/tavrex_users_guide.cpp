/*
 * Writes the HTML user's guide as one page, section by section, on a single output unit, and links
 * that job to the keyword and command-line forms that ask for it. create_TAVREX_HTML opens the
 * unit, calls the section writers in page order and closes it; the writers send their own lines
 * through put or put_exact, which stop the run on a failed write. Some sections lean on earlier
 * ones: a block opened in one is closed in the next, and tables filled in one are read later.
 * Program state such as banner lines, user matrices and shortcuts is read at the moment of
 * writing.
 */
#include "tavrex/settings_help/tavrex_users_guide.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/settings_help/tavrex_manual.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/settings_help/tavrex_news.h"
#include "tavrex/cif_archive/tavrex_report_header.h"
#include "tavrex/cif_archive/tavrex_report_launch.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Shown just in the comment at the head of the page; the example settings file takes its address
// from program.url instead, so the two are changed separately.
constexpr const char* program_web_page = "https://crystallography.example/tavrex";
// File names are appended directly, so the closing slash has to stay: "rint.cfl" and
// "linux/readme.txt" both rely on it.
constexpr const char* download_folder = "https://crystallography.example/progs/tavrex/";

// A guide that cannot be opened, written or closed whole ends the run with the I/O report.
void checked(const rt::IoResult& r) {
    // The stop does not come back here, so callers go on as if the operation had succeeded and
    // need no error path of their own.
    if (!r.ok()) rt::stop_program(1, r.message);
}

// Writes one record per call, and an empty string gives an empty line. The text goes out as
// markup, so program text that may hold "<" or "&" has to pass through as_shown first.
void put(const std::string& line) { checked(rt::write_record(HTML_guide_unit, trim_right(line))); }
// Fixed texts go out exactly, trailing blanks included.
void put_exact(const std::string& line) { checked(rt::write_record(HTML_guide_unit, line)); }

// Console texts trimmed; a "<" or "&" that a browser would read as markup is escaped, or the
// page would lose words such as "<return>" and "<R>" (see html_shown_text).
std::string as_shown(std::string_view text) { return html_shown_text(trim_right(text)); }

// Opens the list item and the link but closes neither: the caption has to bring its own "</a>".
// The caption is not escaped, which lets it carry further tags such as "<p>" behind the link. With
// new_window the target attribute is added before the tag is closed.
void link_item(const std::string& target, const std::string& caption, bool new_window = false) {
    put(" <li class=\"item\"><a href=\"" + target + (new_window ? "\" target=\"_blank\">" : "\">") + caption);
}

void write_head() {
    // Starts an HTML comment that runs to the "!-->" line, so web site, version and author can be
    // read in the page source but are not displayed. A version or author text containing "-->"
    // would end the comment early.
    put("<!-- TAVREX user's guide (HTML file) created by TAVREX.exe");
    put(std::string("     Web site : ") + program_web_page);
    put("     Version : " + trim_right(program.version));
    put("     Author  : " + trim_right(program.author));
    put("!-->");
    put("<HTML>");
    put("<HEAD>");
    write_HTML_css(HTML_guide_unit, "tavrex");
    // The "[return]" links at the end of the sections jump to this anchor, so its name must match
    // them.
    put("<A NAME=\"tavrex_main\"></A>");
    put("<TITLE>TAVREX user's guide</TITLE>");
    put("</HEAD>");
}

// Opens the page body, which write_footer closes, and prints the banner and the table of contents.
void write_banner_and_contents() {
    put("<BODY BGCOLOR=\"#FFFFFF\">");
    put("<br><br>");
    put("<p class='title_main'>TAVREX</p>");
    // This block is still open when the function ends; the "</pre>" at the end of
    // write_introduction closes it. The two sections therefore have to stay together and in this
    // order.
    put("<pre style='font-size:14' class='color_grey1'>");
    put("<center>");
    // The banner texts as the banner last set them, centred by the block around them.
    const auto& h = header_lines;
    // Both ends are included, so 25 lines are printed and header_lines must reach index 26.
    // Entries 0 and 1 are left out.
    for (int i = 2; i <= 26; ++i) put(as_shown(h[i]));
    put("</center>");
    put("");
    put("<ul>");
    // The part after "#" in these nine entries must equal the anchor name written at the top of
    // the matching section. Renaming one side alone leaves a link that leads nowhere.
    put("<li class=\"item_2\"><A HREF=\"#intro\">&nbsp;&nbsp;Introduction</A>");
    put("<li class=\"item_2\"><A HREF=\"#kw_list\">&nbsp;&nbsp;List of TAVREX keywords</A>");
    put("<li class=\"item_2\"><A HREF=\"#kw_details\">&nbsp;&nbsp;Details of TAVREX keywords</A>");
    put("<li class=\"item_2\"><A HREF=\"#cla_section\">&nbsp;&nbsp;List of TAVREX command line arguments</A>");
    put("<li class='item_2'><A HREF='#tavrex_news'>&nbsp;&nbsp;What's new ?</A>");
    put("<li class=\"item_2\"><A HREF=\"#tavrex_ini\">&nbsp;&nbsp;<font face=\"courier\"><b>tavrex.ini</b></font>"
        " setting file</A>");
    put("<li class=\"item_2\"><A HREF=\"#tavrex_cfl\">&nbsp;&nbsp;Examples of <b><font face=\"courier\"><b>.CFL</b>"
        "</font></b> input files</A>");
    put("<li class=\"item_2\"><A HREF=\"#tavrex_links\">&nbsp;&nbsp;TAVREX download and links</a>");
    put("<li class=\"item_2\"><A HREF=\"#tavrex_linux\">&nbsp;&nbsp;Linux version</a>");
    put("</ul>");
    put("");
    put("</p>");
}

void write_introduction() {
    put("<A NAME=\"intro\"></A><p class=\"title_1\">&nbsp;&nbsp;Introduction :<br></p>");
    // Called ahead of the loop because the loop prints whatever description_lines holds at that
    // moment.
    set_program_description();
    for (const auto& l : description_lines) put(as_shown(l));
    put("");
    put("<A HREF=\"#tavrex_main\">[return]</a>");
    put("</pre>");
}

// Prints the keyword names as links into the details section, then prepares the manual for that
// section.
void write_keyword_list() {
    put("<A NAME=\"kw_list\"></A><p class=\"title_1\">&nbsp;&nbsp;List of TAVREX keywords :<br></p>");
    put("<ul><ul>");
    for (const auto& n : keyword_table.keyword_names) {
        // The trimmed name is both the visible text and the link target. write_keyword_details
        // trims the same table entry for its anchor, so the two match; trimming on one side alone
        // would break the link for padded names.
        const std::string name = trim_right(n);
        put("   <li class=\"item\"><A HREF=\"#" + name + "\">" + name + "</A>");
    }
    put("</ul></ul><br>");
    put_exact("<pre style='font-size:14' class='color_grey1'> ");
    // Has to run before write_keyword_details, which reads keyword_manual without setting it up
    // itself.
    set_keywords_manual();
    put("<A HREF=\"#tavrex_main\">[return]</a>");
}

// Writes one block per keyword, with its anchor, title, manual text and a link back to the list.
// The same index is used for keyword_names and keyword_manual, so both tables must keep the same
// order.
void write_keyword_details() {
    put("<A NAME=\"kw_details\"></A><p class=\"title_1\">&nbsp;&nbsp;Details of TAVREX keywords :<br></p>");
    for (int k = 0; k < keyword_count; ++k) {
        const int entry = k;
        const auto& lines = keyword_manual.lines[entry];
        // The stored count is capped at the size of the line array, so a count that is too large
        // cannot make the loop below read past its end.
        const int count = std::min<int>(keyword_manual.line_count[entry], static_cast<int>(lines.size()));
        put("<A NAME=\"" + trim_right(keyword_table.keyword_names[k]) + "\"></A>");
        put("<p class='title_3'>" + (count >= 2 ? as_shown(lines[1]) : std::string()) +
            "</p> <pre style='font-size:14' class='color_grey1'>");
        for (int j = 3; j < count; ++j) put(as_shown(lines[j]));
        put("<A HREF=\"#kw_list\">[return to keywords list]</a>");
        put("<hr></pre>");
    }
    put("<A HREF=\"#tavrex_main\">[return]</a>");
}

void write_command_line_arguments() {
    put("<A NAME=\"cla_section\"></A><p class=\"title_1\"> List of TAVREX command line arguments :<br></p>");
    // Comes before the loop, which takes both the lines and their counts from command_line_help.
    set_command_line_help();
    for (int g = 0; g < command_line_groups; ++g) {
        const auto& group = command_line_help.lines[static_cast<std::size_t>(g)];
        const int count = command_line_help.line_count[static_cast<std::size_t>(g)];
        put("<p class='title_3'>" + (count < 1 ? std::string() : as_shown(group[0])) +
            "</p><pre style='font-size:14' class='color_grey1'>");
        for (int j = 1; j < count; ++j) put(as_shown(group[static_cast<std::size_t>(j)]));
        put("</pre>");
    }
    put("<A HREF=\"#tavrex_main\">[return]</a>");
    put("</pre>");
    put("<br>");
}

void write_news() {
    put("<A NAME='tavrex_news'></A><p class='title_1'>&nbsp;&nbsp;What's new in TAVREX ?<br></p>");
    put("<pre>");
    // The news lines go to the guide's unit without passing through put. The unit must therefore
    // be open, and the call must stay between the tags that surround it.
    write_tavrex_news("HTML");
    put("");
    put("<A HREF=\"#tavrex_main\">[return]</a>");
    put("</pre>");
    put("<br>");
}

// The example settings file; every blank of these lines belongs to them.
const char* const settings_example[] = {
    "    <font color=\"darkred\">[EXTERNAL APPLICATIONS]</font>",
    "    browser = \"C:\\Program Files\\Mozilla Firefox\\firefox.exe\"",
    "    editor  = \"C:\\Program Files\\Keditw\\KEDITW32.EXE\"",
    "",
    "    <font color=\"darkred\">[WEB ADDRESS]</font>",
    "    qvt        = https://crystallography.example/qvt",
    "    zelva      = https://zelva.example",
    nullptr,  // the program's own address
    "    vectorix  = https://zelva.example/vectorix",
    "",
    "    <font color=\"darkred\">[DEVICE]</font>",
    "    diffractometer = APEXII AXS Bruker",
    "    !diffractometer = KCCD Nonius",
    "    !diffractometer = Bruker SMART X2S benchtop",
    "    laboratory     = Crystallography centre, structural chemistry laboratory",
    "    radiation      = X_Mo",
    "    wave_A         = 0.71073",
    "    temperature    = 150(2)",
    "",
    "    <font color=\"darkred\">[USER]</font>",
    "    name        = Martin",
    "    first_name  = Ir&egrave;ne",
    "    address     = Centre de cristallographie, 12 all&eacute;e des Cristaux, 35000 R&eacute;mes",
    "    email       = irene.martin@crystallography.example",
    "    web         = https://crystallography.example/team",
    "    team        = CSD",
    "",
    "    <font color=\"darkred\">[ARRAYS DIMENSIONS]</font>",
    "    hkl_reflections = 200000       ! max. number of hkl reflections in a file",
    "",
    "    <font color=\"darkred\">[CREATE INS]</font>",
    "    get_sample_ID = 0          ! get sample ID (default=job)",
    "    temperature   = 100K       ! experimental temperature value",
    "    u_threshold   = 0.1        ! atoms with U_iso > U_threshold will be excluded",
    "",
    "    <font color=\"darkred\">[PARAMETERS]</font>",
    "    i_sig       = 3.         ! used in the SEARCH_GROUP procedure",
    "    threshold   = 0.03       ! used in the SEARCH_GROUP procedure ",
    "    d_max_A     = 3.5        ! used with the CONN keyword (connectivity calculation)",
    "",
    "    <font color=\"darkred\">[COMMAND LINE ARGUMENTS]</font>",
    "    create_ACE       = 1          ! .ACE file for Carine",
    "    create_CEL       = 1          ! .CEL file for PowderCELL",
    "    create_CFL       = 1          ! .CFL file for TAVREX",
    "    create_INS       = 1          ! .INS file for SHELXL",
    "    create_KVS       = 1          ! .KVS file for Kaleidon",
    "    create_CIF_pymol = 0          ! X_pml.CIF for PYMOL",
    "    create_PAT_PRF   = 1          ! .PRF file for Korvane",
    "",
    "    <font color=\"darkred\">[PROGRAMS]</font>",
    "    structure_solution_name         = SHELXT",
    "    structure_solution_reference    = Sheldrick G.M. (2015), Acta Cryst. A71, 3-8",
    "    structure_solution_cif_ref      = 'SHELXT (Sheldrick, 2015)'",
    "    structure_refinement_name       = SHELXL-2014",
    "    structure_refinement_reference  = Sheldrick G.M. (2015), Acta Cryst. C71, 3-8",
    "    structure_refinement_cif_ref    = 'SHELXL-2014 (Sheldrick, 2015)'",
    "    absorption_correction_name      = SADABS",
    "    absorption_correction_reference = Sheldrick G.M. (2014), SADABS, Bruker AXS Inc., Madison, Wisconsin, USA",
    "    absorption_correction_cif_ref   = 'Sheldrick G.M. (2014), SADABS, Bruker AXS Inc., Madison, Wisconsin, USA'",
    "",
    "    <font color=\"darkred\">[OPTIONS]</font>",
    "    LOCK_wave_value             = 0.02      ! lock current wavelength to anticathode value",
    "    update_parameters           = 1         ! update parameters after transformation"
    "(cell parameters, atomic coordinates) ",
    "    skip_start_menu             = 1         ! Skip start menu",
    "    hkl_statistics              = 1         ! Ouput statistics on hkl reflections",
    "    hkl_format                  = 3I4,2F8.2 ! format for .hkl file (h,k,l,F2,sig)",
    "    cartesian_frame_type        = A         ! A: x//a ; C: x //c",
    "    pdp_beam                    = X         ! Beam for powder diffraction pattern calculation"
    " (N for neutrons / X for X-rays)",
    "    pdp_wave                    = 1.5406    ! Wavelength used for powder diffraction pattern calculation",
    "    ref_overlap_criteria        = 0.10      ! criteria on hkl index for overlapped reflections criteria",
    "    search_mono_criteria        = 2.5       ! max. diff. between monoclinic angle and 90. ",
    "    search_SG_only_mono         = 1         ! output only monoclinic space groups compatible with unit cell metrics",
    "",
    "    <font color=\"darkred\">[ARCHIVE_AND_REPORT]</font>",
    "    CIF_format80                = 0         ! formatted line, when creating a CIF file, "
    " if more than 80 characters",
    "    CIF_torsion_limit           = 170.      ! exclude torsion angle if greater than this limit",
    "    CIF_author                  = 0         ! include author name and address in CIF file",
    "    include_RES_file            = 1         ! include .RES file in the archive_tavrex.cif file",
    "    include_HKL_file            = 1         ! include .HKL file in the archive_tavrex.cif file",
    "    include_experimenter        = 1         ! include experimenter name in the archive_tavrex.cif file",
    "    report_header               = 1         ! Write header in structural report",
    "",
    "    <font color=\"darkred\">[PATTERN SIMULATION (Pseudo-Voigt profile)]  </font>",
    "    X_profile_U                  = 0.0055    ! U value of the Cagliotti formula : "
    " cccFWHM2 = U*TAN**2(theta) + V*TAN(theta) + W",
    "    X_profile_V                  = -0.0015   ! V value ",
    "    X_profile_W                  = 0.0036    ! W value ",
    "    X_profile_eta0               = 0.3       ! Lorentzian components : eta = eta0 + 2theta * eta1",
    "    X_profile_eta1               = 0.         ",
    "    X_pattern_step               = 0.01       ",
    "    X_pattern_xmin               = 0.         ",
    "    X_pattern_xmax               = 120.       ",
    "    X_pattern_scale              = 100.       ",
    "    X_pattern_background         = 50.        ",
    "    N_profile_U                  = 0.0146     ",
    "    N_profile_V                  = -0.0375    ",
    "    N_profile_W                  = 0.0475     ",
    "    N_profile_eta0               = 0.01       ",
    "    N_profile_eta1               = 0.         ",
    "    N_pattern_step               = 0.025      ",
    "    N_pattern_xmin               = 0.         ",
    "    N_pattern_xmax               = 120.       ",
    "    N_pattern_scale              = 100.       ",
    "    N_pattern_background         = 50.        ",
    "",
};

// Prints an explanation and the fixed example, followed by the user's own transformation matrices
// and shortcuts when there are some. The page can thus differ from one run to the next with the
// settings loaded.
void write_settings_file() {
    put("<A NAME=\"tavrex_ini\"></A><p class=\"title_1\">&nbsp;&nbsp;<font face=\"courier\"><b>tavrex.ini</b>"
        "</font> setting file :<br></p>");
    put_exact("<p class=\"retrait_1\">A setting file can be used by <b>TAVREX</b>, containing ");
    put("the definition of different parameters such as external applications that can be");
    put("launched from <b>TAVREX</b> (browser, editor ...) or defaut values about");
    put_exact("diffractometer, author, structure solution and refinement programs  ... ");
    put("This setting file, called <font face=\"courier\"><b>tavrex.ini</b></font> has to be located");
    put("in the folder related to <b>TAVREX</b> through the <font face=\"courier\"><b>TAVREX</b></font>");
    put("environment variable.</p>");
    put("<p class=\"retrait_1\">Example of setting file:</p>");
    put("<pre>");
    // The null entry marks the place where the program's own address is filled in, so it must be
    // tested before a string is made from it. The lines already contain font tags and entities
    // such as "&eacute;"; as_shown would turn these into visible text.
    for (const char* l : settings_example) put_exact(l ? std::string(l) : "    tavrex   = " + trim_right(program.url));

    // Limits the count to 0 to 5: a negative count skips the section and 7 would print five
    // matrices. The upper limit also keeps the number within the one digit that the I1 format can
    // show.
    const int matrices = std::clamp(transformation_state.nb_user_mat, 0, 5);
    if (matrices != 0) {
        put("    <font color=\"darkred\">[USER TRANSFORMATION MATRICES]</font>");
        for (int m = 1; m <= matrices; ++m) {
            // User matrices follow the 33 built-in ones; nine reals row by row as read.
            const auto& e = transf_matrix_table[33 + m];
            const auto& a = e.matrix;
            // The label takes 9 characters and the padding 24, which puts the equals sign in
            // column 34. Each matrix row then takes 14 characters, two blanks and three fields of
            // four, so 1, 0, 0 appears as "1.  0.  0." behind its leading blanks.
            put("    MAT_" + rt::format("(I1)", m) + std::string(24, ' ') + "= " +
                rt::format("(3(2X,3F4.0))", a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1],
                           a[2][2]) +
                "   !  " + trim_right(e.text));
        }
        put("");
    }
    put("");
    // Handled like the matrix count, with a limit of 10; zero or less leaves out the heading as
    // well.
    const int shortcuts = std::clamp(user_shortcut_table.count, 0, 10);
    if (shortcuts != 0) {
        put("    <font color=\"darkred\">[USER SHORTCUTS]</font>          ! only in expert mode");
        for (int i = 0; i < shortcuts; ++i) {
            // Cut first and padded afterwards, so that the name is exactly 20 characters wide and
            // the equals signs line up. A name of 3 letters gets 17 blanks, and one of 25 loses
            // its last 5.
            std::string name = user_shortcut_table.name[i].substr(0, 20);
            name.resize(20, ' ');
            put("    " + name + " = " + trim_right(user_shortcut_table.replacement[i]));
        }
        put("");
    }
    put("<A HREF=\"#tavrex_main\">[return]</a>");
    put("</pre>");
    put("<br>");
}

// Lists the sample input files as links into the download folder. To add one, add a pair of file
// name and caption, the caption ending its own link.
void write_example_files() {
    static const std::pair<const char*, const char*> files[] = {
        {"rint.cfl", "  Calculation of internal R factor from hkl data included in a import.cif file</a><p>"},
        {"tavrex_pnma.cfl", "  Pnma space group information</a><p>"},
        {"tavrex_pbnm_pnma.cfl", "  Transformation from Pbnm to Pnma space group</a><p>"},
        {"tavrex_si_x.cfl", "  Simulation of a X-ray diffraction pattern for Si</a><p>"},
        {"tavrex_si_x_100.cfl", "  Simulation of a X-ray diffraction pattern for Si (particles size=100A)</a><p>"},
        {"tavrex_si_n.cfl", "  Simulation of a neutron diffraction pattern for Si</a><p>"},
        {"supercell_quartz.cfl", "  Simulation of a X-ray diffraction pattern in a supercell (quartz example)</a><p>"},
        {"tavrex_y2o3.cfl", "  Atom connectivity in Y2O3</a><p>"},
        {"tavrex_y2o3_bvs.cfl", "  Bond valence calculation in Y2O3</a><p>"},
        {"tavrex_ambi_mu.cfl", "  X-ray absorption coefficient calculation (case of ammonium bitartrate)</a>"},
    };
    put("<A NAME=\"tavrex_cfl\"></A><p class=\"title_1\">&nbsp;&nbsp;Examples of <font face=\"courier\"><b>.CFL</b>"
        "</font> input files :<br></p>");
    put("<ul>");
    // The last caption has no "<p>" of its own because the line after the loop writes it.
    for (auto [file, caption] : files) link_item(std::string(download_folder) + file, caption);
    put("<p>");
    put("</ul>");
    put("<br>");
}

void write_links() {
    put("<A NAME=\"tavrex_links\"></A><p class=\"title_1\">&nbsp;&nbsp;TAVREX links :<br></p>");
    put("<ul>");
    const std::string d = download_folder;
    link_item(d + "tavrex.exe", "TAVREX.exe (for Windows)</a>");
    put("<p>");
    link_item(d + "tavrex.ini", "Example of TAVREX setting file</a>");
    put("<p>");
    link_item(d + "tavrex.css", "Example of CSS file for HTML user's guide</a>");
    put("<p>");
    link_item(d + "tavrex_report.css", "Example of CSS file for HTML structural report</a>");
    put("<p>");
    // This link and the next open in a new window, so the guide stays on screen; the download
    // links above replace it or start a download.
    link_item("https://code.crystallography.example/ordanex", "ORDANEX repository</a>", true);
    put("<p>");
    // The caption closes the link after the library's name, so the description written next
    // belongs to the same list item but cannot be clicked.
    link_item("https://crystallography.example/ordanex", "Ordanex:</A>", true);
    put(" <font color=\"black\">the crystallographic library Ordanex, by QJV and XQD</font>");
    put("</ul>");
    put("");
    put("<br>");
}

// Same scheme as write_links, with the files taken from the "linux/" subfolder of the download
// folder.
void write_linux_files() {
    put("<A NAME=\"tavrex_linux\"></A><p class=\"title_1\">&nbsp;&nbsp;TAVREX under Linux:<br></p>");
    put("<ul>");
    const std::string d = download_folder;
    link_item(d + "linux/readme.txt", " Readme.txt</a>");
    put("<p>");
    link_item(d + "linux/cleaned.sh", " Script for compilation</a>");
    put("<p>");
    link_item(d + "linux/tavrex_start_linux.cpp", "tavrex_start_linux.cpp</a>");
    put("<p>");
    link_item(d + "linux/tavrex_linux", "tavrex_linux (executable)</a>");
    put("<p>");
    put("</ul>");
    put("");
}

// Must be the last section, since it closes the body and the page.
void write_footer() {
    put("<br><br><hr>");
    put("<p class='retrait_2'>last updated: <i>VK / ZELVA - " + trim_right(program.version) + "</i></P>");
    put("</BODY>");
    put("</HTML>");
}

}  // namespace

// Records the request without writing anything; a word that is not one of the three returns false
// and leaves both flags alone. browse_guide is set anew each time, so a later HTML without BROWSE
// cancels an earlier one. The test looks at the start of the argument: "BROWSER" counts, "XBROWSE"
// does not. The count is checked first, so argument[0] is not consulted when no argument was
// given.
bool identify_guide_keyword(const std::string& k, int argument_count) {
    if (k != "HTML" && k != "MAN_HTML" && k != "HTML_MAN") return false;
    guide_request = true;
    browse_guide = argument_count > 0 && keyword_input.argument[0].rfind("BROWSE", 0) == 0;
    return true;
}

// Writes the guide at once, without looking at guide_request. Whether the browser opens depends on
// browse_guide, so identify_guide_keyword has to see the line first.
bool run_guide_keyword(const std::string& k) {
    if (k != "HTML" && k != "MAN_HTML" && k != "HTML_MAN") return false;
    create_TAVREX_HTML();
    return true;
}

void create_TAVREX_HTML() {
    // Traced in any debug mode.
    write_debug_trace(2, "create_TAVREX_HTML");
    // Releases the unit in case it is still in use from earlier. The result is not checked here,
    // in contrast to the close at the end, where a failure stops the run.
    rt::close(HTML_guide_unit);
    checked(rt::open_write(HTML_guide_unit, guide_file_name, rt::Replace::at_close));
    // The order of these calls is the order of the page, and it also carries open tags and
    // prepared tables from one section to the next.
    write_head();
    write_banner_and_contents();
    write_introduction();
    write_keyword_list();
    write_keyword_details();
    write_command_line_arguments();
    write_news();
    write_settings_file();
    write_example_files();
    write_links();
    write_linux_files();
    write_footer();
    // Checked before anything is announced, so the message below and the browser launch are
    // reached only when the file was closed without error.
    checked(rt::close(HTML_guide_unit));
    write_screen_and_log("");
    write_screen_and_log("   The TAVREX user's guide (tavrex.html) in HTML format has been created.");
    write_screen_and_log("");
    // Needs both the BROWSE request and a known browser; if either is missing, the guide is still
    // created and just not opened.
    if (browse_guide && external_applications.BROWSER_exists) launch_browser(guide_file_name);
}

// Does not return: a completed guide ends the program with code 0, while a file error has already
// ended it with code 1 inside create_TAVREX_HTML. It leaves browse_guide as it finds it, so a
// caller wanting the browser must set the flag beforehand.
void write_tavrex_HTML() {
    if (debug.debug_level_2) write_debug_trace(2, "write_tavrex_HTML");
    create_TAVREX_HTML();
    write_screen_and_log("");
    write_screen_and_log("");
    rt::stop_program(0);
}

}  // namespace tavrex
