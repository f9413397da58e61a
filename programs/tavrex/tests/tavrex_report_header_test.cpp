// Report files, their HTML head, LaTeX preamble and header block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_header.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Shared ground for the header tests. create_report_header takes its input from globals (the
// archive name, the request, the settings and paths) and from the TAVREX environment variable, so
// each test starts from cleared values and sets what it needs. File names are relative, so the
// reports land in the current directory or in a folder the test creates there.
class ReportHeader : public ::testing::Test {
protected:
    // Clearing report_request leaves no form selected, so a test has to switch on the ones it
    // wants. The cleared report_settings keep the header block on and the user unknown, which is
    // what the first test relies on.
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
        ::unsetenv("TAVREX");
        tavrex::report_settings = {};
        tavrex::report_request = {};
        tavrex::settings_paths = {};
    }
    // Runs after a failed ASSERT too, so a test that returns early leaves no unit open for the
    // next one. After a normal run the three report units have already been closed by close_files
    // and are closed a second time here.
    void TearDown() override {
        for (int u : {tavrex::HTML_unit, tavrex::report_TXT_unit, tavrex::report_LATEX_unit, tavrex::log_unit}) rt::close(u);
        ::unsetenv("TAVREX");
    }
    static void all_files() {
        tavrex::report_request.report_HTML = tavrex::report_request.report_TXT = tavrex::report_request.report_LATEX = true;
    }
    // Must come before the files are read back, so that everything written to the units is on
    // disk. The log unit stays open until TearDown.
    static void close_files() {
        for (int u : {tavrex::HTML_unit, tavrex::report_TXT_unit, tavrex::report_LATEX_unit}) rt::close(u);
    }
};

TEST_F(ReportHeader, FilesNamedAfterTheArchiveWithTheHeadOfEachForm) {
    // The reports are placed beside the archive, so the folder has to exist before
    // create_report_header opens them.
    std::filesystem::create_directory("job");
    tavrex::archive_CIF_file = "job/archive.cif";
    all_files();
    tavrex::create_report_header();
    close_files();
    const auto& f = tavrex::report_files;
    // The extension is cut off and the suffix added, with the folder kept: job/archive.cif gives
    // job/archive_structural_report.html.
    EXPECT_EQ(f.report_HTML_file, "job/archive_structural_report.html");
    EXPECT_EQ(f.report_TXT_file, "job/archive_structural_report.txt");
    EXPECT_EQ(f.report_LATEX_file, "job/archive_structural_report.ltx");
    // The PDF name is filled in with the others although all_files does not ask for a PDF.
    EXPECT_EQ(f.report_PDF_file, "job/archive_structural_report.pdf");
    EXPECT_TRUE(odx_test::file_lines(f.report_TXT_file).empty());  // the text report has no header
    auto html = odx_test::file_lines(f.report_HTML_file);
    // An ASSERT, because the fixed indexes below would run past the end of a shorter file.
    ASSERT_EQ(html.size(), 57u);
    std::vector<std::string> head = {"<!-- Structural report (HTML file) created by TAVREX.exe",
                                     "      Starting CIF file : job/archive.cif",
                                     "",
                                     "     Web site : crystallography.example/tavrex",
                                     "     Version : March 2017 [Tavrex development team (crystallography centre)]",
                                     "",
                                     "     Default css style",
                                     "!-->",
                                     "<HTML>",
                                     "<HEAD>",
                                     "<style TYPE='text/css'>"};
    EXPECT_EQ(std::vector<std::string>(html.begin(), html.begin() + 11), head);
    EXPECT_EQ(html[15], "  .date    { font-family: 'Courier new';        font-size:14px; color:#660000; font-weight:bold; "
                        "margin-left:30px; background-color:#f5f5f5;}   ");
    int style_end = find_line(html, "</style>");
    // Indexes count from 0. The built-in style block runs from index 10 to 46, which is 37 lines,
    // the same count the style sheet test gets from write_HTML_css for that block.
    EXPECT_EQ(style_end, 46);
    EXPECT_EQ(html[47], "<TITLE>Structural report [?]</TITLE>");
    EXPECT_EQ(html[49], "<BODY BGCOLOR='#FFFFFF' style='font-family:Times new roman; font-size:14; line-height:150%'>");
    // The user is not known: the date-only line.
    EXPECT_EQ(html[50], "<hr>");
    // rfind with position 0 tests for a prefix. The date after it changes from run to run, so the
    // rest of the line is left unchecked.
    EXPECT_EQ(html[51].rfind(" <p class=\"header\"> Date: ", 0), 0u);
    // The leading slash shows that an absolute path is written; what follows depends on where the
    // test runs.
    EXPECT_EQ(html[52].rfind("Working directory: <font face=\"courier\">/", 0), 0u);
    EXPECT_EQ(html[53], "Input CIF file : job/archive.cif<br>");
    EXPECT_EQ(html.back(), "<hr>");
    auto ltx = odx_test::file_lines(f.report_LATEX_file);
    ASSERT_EQ(ltx.size(), 79u);
    EXPECT_EQ(ltx[0], "% Structural report (LATEX file) created by TAVREX.exe");
    // The literal is split after \xE7 because a hex escape takes in every hex digit that follows,
    // and the a of "aise" is one.
    EXPECT_EQ(ltx[8], "\\usepackage[francais,english]{babel} % adaptation de LaTeX \xE0 la langue fran\xE7" "aise");
    EXPECT_EQ(ltx[68], "\\begin{document}");
    EXPECT_EQ(ltx[72].rfind("\\header{Date: ", 0), 0u);
    EXPECT_EQ(ltx[74], "\\header{Input CIF file : job/archive.cif} \\\\");
    EXPECT_EQ(ltx[ltx.size() - 3], "\\rule{\\linewidth}{0.5pt}");
}

// Two runs in one test: the first with a known user, the second with the header block switched off
// and an archive name that has no dot. The user settings stay in force for the second run.
TEST_F(ReportHeader, KnownUserHeaderTurnedOffAndNamesWithoutExtension) {
    tavrex::archive_CIF_file = "my_job.cif";
    tavrex::report_request.report_HTML = tavrex::report_request.report_LATEX = true;
    tavrex::report_settings.user_name = "dupont";
    tavrex::report_settings.user_first_name = "marie";
    tavrex::report_settings.user_team = "CDIFX";
    tavrex::create_report_header();
    close_files();
    auto html = odx_test::file_lines("my_job_structural_report.html");
    // The user is shown by initials, first name first: marie dupont becomes M.D., followed by the
    // team in brackets.
    int at = find_prefix(html, "<p class=\"header\">HTML report created by M.D. [CDIFX]  -   Date: ");
    EXPECT_GT(at, 0);
    auto ltx = odx_test::file_lines("my_job_structural_report.ltx");
    EXPECT_GE(find_prefix(ltx, "\\header{\\LaTeX report created by M.D. [CDIFX]  -   Date: "), 0);
    // The folder of a LaTeX header is made safe for LaTeX.
    EXPECT_GE(find_line(ltx, "\\header{Input CIF file : my\\_job.cif} \\\\"), 0);

    tavrex::report_settings.report_header = false;
    // Without a dot nothing is left in front of the suffix, hence the file name
    // _structural_report.html below.
    tavrex::archive_CIF_file = "nodot";
    tavrex::create_report_header();
    close_files();
    html = odx_test::file_lines("_structural_report.html");
    // With the header off the HTML file ends at its BODY tag, so the rule, date and input lines
    // are all absent.
    EXPECT_EQ(html.back().rfind("<BODY BGCOLOR=", 0), 0u);
    ltx = odx_test::file_lines("_structural_report.ltx");
    EXPECT_EQ(ltx.back(), "");
    // The LaTeX file likewise stops after the preamble and its opening commands, with one empty
    // line at the end.
    EXPECT_EQ(ltx[ltx.size() - 2], "\\normalfont");
}

TEST_F(ReportHeader, StyleSheetOfTheUserAndTheLogosFound) {
    std::filesystem::create_directories("suite/img");
    // The sheet mixes lines that are dropped (the comment, the empty line, the line starting with
    // a star) with one that is kept. The kept line loses its trailing blanks but not its indent.
    write_file("suite/tavrex_report.css", "/* my style */\n\n<style>\n * note\n  p { color:red; }   \n</style>\n");
    // The content does not matter, since the test looks at the file name and the copy. The TAVREX
    // value set next carries quotes and a final slash, and the logo in its img folder must still
    // be found.
    write_file("suite/img/PWNQ_logo.jpg", "jpg");
    ::setenv("TAVREX", "\"suite/\"", 1);
    tavrex::settings_paths.TAVREX_css = "suite/tavrex.css";
    tavrex::settings_paths.TAVREX_report_css = "suite/tavrex_report.css";
    ASSERT_TRUE(rt::open_write(40, "css.txt").ok());
    // The second argument picks the sheet: "report" takes TAVREX_report_css and "tavrex" takes
    // TAVREX_css.
    tavrex::write_HTML_css(40, "report");
    rt::close(40);
    EXPECT_EQ(odx_test::file_lines("css.txt"), (std::vector<std::string>{"<style>", "  p { color:red; }", "</style>"}));
    // The guide's own sheet is missing: the built-in block.
    ASSERT_TRUE(rt::open_write(40, "css2.txt").ok());
    tavrex::write_HTML_css(40, "tavrex");
    rt::close(40);
    EXPECT_EQ(odx_test::file_lines("css2.txt").size(), 37u);

    tavrex::archive_CIF_file = "a.cif";
    tavrex::report_request.report_LATEX = true;
    tavrex::report_request.report_HTML = true;
    tavrex::create_report_header();
    close_files();
    // The head names the report's style sheet; its own lines stand in the head.
    auto html = odx_test::file_lines("a_structural_report.html");
    // The same index holds "Default css style" when no sheet is given.
    EXPECT_EQ(html[6], "     css file : suite/tavrex_report.css");
    EXPECT_EQ(html[10], "<style>");
    EXPECT_EQ(html[12], "</style>");
    EXPECT_EQ(html[13], "<TITLE>Structural report [?]</TITLE>");
    auto ltx = odx_test::file_lines("a_structural_report.ltx");
    int fig = find_line(ltx, "\\begin{figure}[h]");
    ASSERT_GT(fig, 0);
    // The figure names the logo without a folder, which works because the picture is copied next
    // to the .ltx file, as the last check confirms.
    EXPECT_EQ(ltx[fig + 1], " \\includegraphics[height=30.pt]{PWNQ_logo.jpg}");
    EXPECT_EQ(ltx[fig + 2], "\\end{figure}");
    EXPECT_TRUE(rt::file_exists("PWNQ_logo.jpg"));
}

}  // namespace
