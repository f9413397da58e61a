// The structural report written by the built calculator from an archive CIF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string archive = std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif";

run_result run_arguments(const std::string& arguments) {
    run_result r;
    r.status = std::system(("'" + std::string(TAVREX_BINARY) + "' " + arguments + " < /dev/null > screen.txt 2>&1").c_str());
    r.status = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
    // A failed run keeps the last log: its messages are those of the screen.
    for (auto& line : odx_test::file_lines(r.status == 0 ? "tavrex.log" : "screen.txt"))
        r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
    return r;
}

TEST(StructuralReport, KeywordWritesTheHtmlAndLatexReports) {
    write_file("dipy.cif", odx_test::file_text(archive));
    auto r = run_keywords("REPORT LATEX dipy.cif\nCELL 5 5 5 90 90 90\n");
    ASSERT_EQ(r.status, 0);
    // The run goes on with the next keyword after the report.
    EXPECT_GE(find_line(r.log, "    >> Input command: CELL 5 5 5 90 90 90"), 0);
    for (const char* l : {"    >>> dipy_structural_report.html file has been created.",
                          "    >>> dipy_structural_report.ltx file has been created.",
                          "  No browser defined in the  setting file !!",
                          "  No LATEX to PDF convertor defined in the  setting file !!",
                          " >>> platon_ortep.gif does not exist !"})
        EXPECT_GE(find_line(r.log, l), 0) << l;
    EXPECT_FALSE(rt::file_exists("dipy_structural_report.txt"));
    auto html = odx_test::file_lines("dipy_structural_report.html");
    EXPECT_GE(find_line(html, "<p class='title_main'><font face='courier'>s2dipy</font>: Crystal structure report</p><br>"), 0);
    EXPECT_GE(find_prefix(html, "(C<sub>10</sub>&nbsp;H<sub>8</sub>&nbsp;N<sub>2</sub>&nbsp;S<sub>2</sub>); <i>M</i> = 220.30."), 0);
    EXPECT_GE(find_line(html, "          Volume                                 2000.8(3) \xC5<sup>3</sup>"), 0);
    EXPECT_EQ(html.back(), "</HTML>");
    auto ltx = odx_test::file_lines("dipy_structural_report.ltx");
    EXPECT_GE(find_line(ltx, "\\titre{s2dipy}{: Crystal structure report}"), 0);
    EXPECT_GE(find_line(ltx, "\\SousTitre{Structural data}"), 0);
    EXPECT_EQ(ltx.back(), "\\end{document}");
}

// A report whose writes fail (a file-size limit of 8 KB, the program's only) ends the run
// with the system's message at its close: it is not named as created, no viewer is started
// and the keywords after it are not run.
TEST(StructuralReport, AReportThatCannotBeWrittenEndsTheRun) {
    write_file("dipy.cif", odx_test::file_text(archive));
    write_file("run.cfl", "REPORT LATEX dipy.cif\nCELL 5 5 5 90 90 90\n");
    std::filesystem::remove("dipy_structural_report.html");
    std::filesystem::remove("dipy_structural_report.ltx");
    // The limit holds for the program only: the screen goes through a pipe.
    const std::string command = std::string("( ulimit -f 16; trap '' XFSZ; '") + TAVREX_BINARY +
                                "' run.cfl < /dev/null 2>&1; echo $? > status.txt ) | cat > screen.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(odx_test::file_lines("status.txt"), std::vector<std::string>{"1"});
    const auto screen = odx_test::file_lines("screen.txt");
    EXPECT_NE(find_prefix(screen, "Write error on unit "), -1);
    for (const auto& l : screen) {
        EXPECT_EQ(l.find("has been created"), std::string::npos) << l;
        EXPECT_EQ(l.find("Please wait"), std::string::npos) << l;
        EXPECT_EQ(l.find("Input command: CELL"), std::string::npos) << l;
    }
}

// The paragraph of the crystal study: solution method and solvent wording from the settings,
// radiation and references from the archive.
TEST(StructuralReport, CrystalStudyWordingFromSettingsAndArchive) {
    write_file("agk.cif", odx_test::file_text(archive) +
                              "\n_diffrn_radiation_type AgK\\a\n_diffrn_measurement_device_type 'Venture'\n"
                              "_platon_squeeze_void_nr 1\n");
    write_file("tavrex.ini",
               "[STRUCTURE PROGRAMS]\nstructure_solution_name = shelxt\nstructure_refinement_name = shelxl-2014\n");
    auto r = run_keywords("REPORT LATEX agk.cif\n");
    std::filesystem::remove("tavrex.ini");
    ASSERT_EQ(r.status, 0);
    auto html = odx_test::file_lines("agk_structural_report.html");
    int radiation = find_line(html, "AgK\\a");
    ASSERT_GT(radiation, 0);
    // The formula line stays open for the diffractometer.
    const std::string& device = html[radiation - 1];
    EXPECT_EQ(device.substr(device.size() - 36), ".&nbsp;Venture diffractometer,&nbsp;");
    EXPECT_EQ(html[radiation + 1].rfind(" radiation(&lambda; = ", 0), 0u);
    EXPECT_GE(find_line(html, "The structure was solved by dual-space algorithm using the <i>SHELXT"), 0);
    EXPECT_GE(find_line(html, "(<i>SHELXL-2014</i>) [2]."), 0);
    // shelxl-2014 in lower case is no SHELXL-2014: the BYPASS wording, numbered on from [2].
    EXPECT_GE(find_prefix(html, "The contribution of the disordered solvents to the calculated structure factors was "
                                "estimated following the <i>BYPASS</i> algorithm [3], implemented as the "
                                "<i>SQUEEZE</i> option in <i>PLATON</i> [4]."),
              0);
    int refs = find_prefix(html, "[2] &nbsp; ");
    ASSERT_GT(refs, 0);
    EXPECT_EQ(html[refs + 1].rfind("[3] &nbsp; ", 0), 0u);
    EXPECT_EQ(html[refs + 2].rfind("[4] &nbsp; ", 0), 0u);
    EXPECT_EQ(html[refs + 3], "</p>");
    auto ltx = odx_test::file_lines("agk_structural_report.ltx");
    EXPECT_GE(find_line(ltx, "The structure was solved by dual-space algorithm using the SHELXT program [1], "), 0);
    EXPECT_GE(find_prefix(ltx, "and then refined with full-matrix least-square methods based on $F^2$ (SHELXL-2014 "
                               "program [2])."),
              0);
}

// The picture at the end: the first of the candidate GIF files that exists, named after the
// data block and the temperature without its uncertainty; the LaTeX report shows its PNG.
TEST(StructuralReport, StructurePictureFromTheFirstCandidateFound) {
    write_file("pic.cif", odx_test::file_text(archive) + "\n_diffrn_ambient_temperature 150(2)\n");
    write_file("s2dipy_150K_ortep.gif", "GIF89a");
    write_file("ortep.gif", "GIF89a");
    auto r = run_keywords("REPORT LATEX pic.cif\n");
    std::filesystem::remove("s2dipy_150K_ortep.gif");
    std::filesystem::remove("ortep.gif");
    ASSERT_EQ(r.status, 0);
    EXPECT_LT(find_line(r.log, " >>> s2dipy_150K_ortep.gif does not exist !"), 0);
    EXPECT_LT(find_line(r.log, " >>> platon_ortep.gif does not exist !"), 0);
    auto html = odx_test::file_lines("pic_structural_report.html");
    int title = find_line(html, "<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>");
    ASSERT_GT(title, 1);
    EXPECT_EQ(html[title - 1], "<br>");
    EXPECT_EQ(html[title + 1], "<center><img width=600 src=\"s2dipy_150K_ortep.gif\"></center>");
    EXPECT_EQ(html[title + 2], "<HR>");
    auto ltx = odx_test::file_lines("pic_structural_report.ltx");
    EXPECT_GE(find_line(ltx, " \\includegraphics[width=350.pt]{s2dipy_150K_ortep.png}"), 0);
    // The files are named in the order HTML, LaTeX, then the browser and the PDF lines.
    int h = find_line(r.log, "    >>> pic_structural_report.html file has been created.");
    int l = find_line(r.log, "    >>> pic_structural_report.ltx file has been created.");
    int b = find_line(r.log, "  No browser defined in the  setting file !!");
    int p = find_line(r.log, "  No LATEX to PDF convertor defined in the  setting file !!");
    EXPECT_TRUE(h >= 0 && h < l && l < b && b < p) << h << " " << l << " " << b << " " << p;
}

// The picture name holds 32 characters: a longer candidate is tested, and named, cut, so
// the report names only a file that is there.
TEST(StructuralReport, LongPictureNamesAreTestedCut) {
    std::string cif = odx_test::file_text(archive);
    cif.replace(cif.find("data_s2dipy"), 11, "data_averylongdatablockname");
    write_file("long.cif", cif + "\n_diffrn_ambient_temperature 150(2)\n");
    const std::string full = "averylongdatablockname_150K_ortep.gif", cut = "averylongdatablockname_150K_orte";
    struct Case {
        std::vector<std::string> files;  // present besides the archive
        const char* picture;             // "" when the report has no picture section
        const char* png;                 // the LaTeX figure
    } cases[] = {
        {{full, "ortep.gif"}, "ortep.gif", "ortep.png"},
        {{full}, "", ""},
        {{cut, "ortep.gif"}, cut.c_str(), "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " with " + c.files[0]);
        for (const auto& f : c.files) write_file(f, "GIF89a");
        auto r = run_keywords("REPORT LATEX long.cif\n");
        for (const auto& f : c.files) std::filesystem::remove(f);
        ASSERT_EQ(r.status, 0);
        // The cut name is the one looked for, and missing unless it is there under that name.
        EXPECT_EQ(find_line(r.log, " >>> " + cut + " does not exist !") >= 0, c.files[0] == full);
        EXPECT_LT(find_line(r.log, " >>> " + full + " does not exist !"), 0);
        auto html = odx_test::file_lines("long_structural_report.html");
        auto ltx = odx_test::file_lines("long_structural_report.ltx");
        int title = find_line(html, "<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>");
        if (*c.picture == 0) {
            EXPECT_LT(title, 0);
            EXPECT_LT(find_prefix(html, "<center><img width=600 src="), 0);
            EXPECT_LT(find_prefix(ltx, " \\includegraphics[width=350.pt]"), 0);
            continue;
        }
        ASSERT_GT(title, 0);
        EXPECT_EQ(html[title + 1], std::string("<center><img width=600 src=\"") + c.picture + "\"></center>");
        EXPECT_GE(find_line(ltx, std::string(" \\includegraphics[width=350.pt]{") + c.png + "}"), 0);
    }
}

TEST(StructuralReport, CommandLineTextReportAndMissingArchive) {
    for (const char* f : {"dipy_structural_report.html", "dipy_structural_report.ltx"}) std::filesystem::remove(f);
    write_file("dipy.cif", odx_test::file_text(archive));
    auto r = run_arguments("REPORT_TXT dipy.cif");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "    >>> dipy_structural_report.txt file has been created."), 0);
    EXPECT_FALSE(rt::file_exists("dipy_structural_report.html"));
    auto txt = odx_test::file_lines("dipy_structural_report.txt");
    ASSERT_GE(txt.size(), 4u);
    EXPECT_EQ(txt[1], "  Table 1: Crystal data and structure refinement for s2dipy.");
    EXPECT_GE(find_line(txt, "          Crystal system, space group            Monoclinic, P21/c"), 0);
    auto none = run_arguments("REPORT missing.cif");
    EXPECT_EQ(none.status, 1);
    EXPECT_GE(find_line(none.log, " >>> missing.cif does not exist !"), 0);
    EXPECT_FALSE(rt::file_exists("missing_structural_report.html"));
}

// A report file that cannot be created (a folder holds its name) ends the run with the
// system's message: no report is announced as created and no viewer is started.
TEST(StructuralReport, ReportFileThatCannotBeCreatedEndsTheRun) {
    write_file("dipy.cif", odx_test::file_text(archive));
    for (auto [argument, blocked] : std::vector<std::pair<const char*, const char*>>{
             {"REPORT", "dipy_structural_report.html"},
             {"REPORT_TXT", "dipy_structural_report.txt"},
             {"REPORT_LATEX", "dipy_structural_report.ltx"}}) {
        std::filesystem::remove_all(blocked);
        std::filesystem::create_directory(blocked);
        auto r = run_arguments(std::string(argument) + " dipy.cif");
        EXPECT_EQ(r.status, 1) << argument;
        EXPECT_EQ(find_line(r.log, std::string("    >>> ") + blocked + " file has been created."), -1) << argument;
        EXPECT_EQ(find_prefix(r.log, "  !! Unable to create"), -1) << argument;
        bool named = false;
        for (const auto& line : r.log) named = named || line.find(blocked) != std::string::npos;
        EXPECT_TRUE(named) << argument;
        std::filesystem::remove_all(blocked);
    }
}

}  // namespace

namespace {

// pdflatex of the settings makes the PDF, and the desktop's opener then shows it: each gets
// the file name as one argument of its own.
TEST(StructuralReport, PdfIsOpenedAfterPdflatex) {
    write_file("dipy.cif", odx_test::file_text(archive));
    std::filesystem::create_directory("bin");
    const std::string recorder = "#!/bin/sh\nfor a in \"$@\"; do echo \"$(basename \"$0\") [$a]\" >> calls.txt; done\n";
    for (const char* p : {"bin/pdflatex", "bin/xdg-open"}) {
        write_file(p, recorder);
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    }
    const std::string bin = std::filesystem::current_path().string() + "/bin";
    write_file("tavrex.ini", "[EXTERNAL APPLICATIONS]\npdflatex = " + bin + "/pdflatex\n");
    write_file("run.cfl", "REPORT LATEX dipy.cif\n");
    const std::string command = "PATH='" + bin + "':\"$PATH\" '" + std::string(TAVREX_BINARY) +
                                "' run.cfl < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(odx_test::file_lines("calls.txt"),
              (std::vector<std::string>{"pdflatex [dipy_structural_report.ltx]", "xdg-open [dipy_structural_report.pdf]"}));
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(find_line(screen, "   LATEX pdf : dipy_structural_report.pdf"), 0);
}

}  // namespace

namespace {

// An archive that cannot be read whole is reported and the run fails, but the report is
// written with the values read so far: of one cut before its atoms (which READ_CIF refused
// first), and of one with a line that cannot be split before its atoms.
TEST(StructuralReport, ArchiveReadErrorStillGivesTheReport) {
    const std::string text = odx_test::file_text(archive);
    const std::size_t atoms = text.find("_atom_site_label");
    ASSERT_NE(atoms, std::string::npos);
    const std::size_t atoms_line = text.rfind('\n', atoms) + 1;
    struct Case {
        const char* what;
        std::string cif, keywords;
        bool read_error;
    } cases[] = {
        {"cut before its atoms", text.substr(0, atoms), "READ_CIF dipy.cif\nREPORT TXT dipy.cif\n", false},
        {"a line that cannot be split", text.substr(0, atoms_line) + std::string(300, 'x') + "\n" + text.substr(atoms_line),
         "REPORT TXT dipy.cif\n", true},
    };
    for (const Case& c : cases) {
        for (const char* f : {"dipy_structural_report.html", "dipy_structural_report.txt"}) std::filesystem::remove(f);
        write_file("dipy.cif", c.cif);
        auto r = run_keywords(c.keywords);
        EXPECT_EQ(r.status, 256) << c.what;
        int error = find_line(r.log, " !! Error reading archive.CIF file !!");
        if (c.read_error) {
            ASSERT_GT(error, 0) << c.what;
            EXPECT_EQ(r.log[error - 1], " ");
            EXPECT_EQ(r.log[error + 1], " ");
            // The three lines alone; the run still ends as failed.
            EXPECT_LT(find_prefix(r.log, " >>> Input error in dipy.cif, line "), 0) << c.what;
        } else {
            EXPECT_EQ(error, -1) << c.what;
        }
        EXPECT_GE(find_line(r.log, "    >>> dipy_structural_report.txt file has been created."), 0) << c.what;
        EXPECT_GE(find_line(r.log, "    >>> dipy_structural_report.html file has been created."), 0) << c.what;
        // The values before the damage are those of the archive.
        auto txt = odx_test::file_lines("dipy_structural_report.txt");
        EXPECT_GE(find_line(txt, "  Table 1: Crystal data and structure refinement for s2dipy."), 0) << c.what;
        EXPECT_GE(find_line(txt, "          Crystal system, space group            Monoclinic, P21/c"), 0) << c.what;
    }
}

// A loop line whose first word cannot be read stops the report at the tables: the run
// fails and the report files keep what was written before it, in every form asked for.
TEST(StructuralReport, UnreadableLoopLineKeepsTheReportWrittenSoFar) {
    const std::string text = odx_test::file_text(archive);
    const std::size_t bonds = text.find("loop_\n _geom_bond_atom_site_label_1");
    ASSERT_NE(bonds, std::string::npos);
    write_file("dipy.cif", text.substr(0, bonds) + "'an open quote\n" + text.substr(bonds));
    const char* files[] = {"dipy_structural_report.html", "dipy_structural_report.txt", "dipy_structural_report.ltx"};
    for (const char* f : files) std::filesystem::remove(f);
    auto r = run_keywords("REPORT TXT dipy.cif\nREPORT dipy.cif LATEX\n");
    EXPECT_EQ(r.status, 256);
    EXPECT_GE(find_line(r.log, " !! Error reading archive.CIF file !!"), 0);
    EXPECT_LT(find_prefix(r.log, " >>> Input error in "), 0);  // the three lines alone; the run still fails
    EXPECT_LT(find_line(r.log, "    >>> dipy_structural_report.txt file has been created."), 0);
    for (const char* f : files) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(rt::file_exists(f));
        const std::string written = odx_test::file_text(f);
        EXPECT_NE(written.find("s2dipy"), std::string::npos);
        EXPECT_NE(written.find("Atomic coordinates"), std::string::npos);
        EXPECT_EQ(written.find("Bond lengths"), std::string::npos);
    }
}

// The options of REPORT come from either of two arguments; an option after the CIF name
// acts as it does before it and keeps the text form an earlier REPORT TXT asked for. One
// word that is no option clears those forms and keeps the CIF of the earlier REPORT.
TEST(StructuralReport, OptionAfterTheArchiveName) {
    write_file("dipy.cif", odx_test::file_text(archive));
    write_file("other.cif", odx_test::file_text(archive));
    struct Case {
        const char* keywords;
        bool txt, ltx;
    } cases[] = {
        {"REPORT TXT dipy.cif\nREPORT dipy.cif LATEX\n", true, true},
        {"REPORT TXT dipy.cif\nREPORT LATEX dipy.cif\n", true, true},
        {"REPORT dipy.cif LATEX\n", false, true},
        {"REPORT LATEX dipy.cif\nREPORT dipy.cif TXT\n", true, false},
        {"REPORT TXT dipy.cif\nREPORT dipy.cif LONG\n", false, false},
        {"REPORT TXT dipy.cif\nREPORT dipy.cif\n", false, false},
        {"REPORT TXT dipy.cif\nREPORT other.cif\n", false, false},
    };
    for (const Case& c : cases) {
        auto r = run_keywords(c.keywords);
        ASSERT_EQ(r.status, 0) << c.keywords;
        // The files that the last REPORT wrote.
        int at = -1;
        for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
            if (r.log[i].rfind("    >> Input command: REPORT", 0) == 0) at = i;
        ASSERT_GE(at, 0) << c.keywords;
        EXPECT_GE(find_line(r.log, "    >>> dipy_structural_report.html file has been created.", at), 0) << c.keywords;
        EXPECT_EQ(find_line(r.log, "    >>> dipy_structural_report.txt file has been created.", at) >= 0, c.txt)
            << c.keywords;
        EXPECT_EQ(find_line(r.log, "    >>> dipy_structural_report.ltx file has been created.", at) >= 0, c.ltx)
            << c.keywords;
    }
}

}  // namespace

namespace {

// The report's name, made from a CIF whose name holds quotes, ";" and ">", reaches the
// browser whole as its argument and runs nothing of its own.
TEST(StructuralReport, BrowserCommandOfTheShellGetsTheReportNameWhole) {
    const std::string cif = "q'x;:>pwned;'.cif";
    write_file(cif, odx_test::file_text(archive));
    write_file("show.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > launched.txt\n");
    std::filesystem::permissions("show.sh", std::filesystem::perms::owner_all);
    write_file("tavrex.ini", "[EXTERNAL APPLICATIONS]\nbrowser = ./show.sh\n");
    std::filesystem::remove("launched.txt");
    const std::string command = "'" + std::string(TAVREX_BINARY) + "' REPORT \"" + cif + "\" < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(odx_test::file_lines("launched.txt"), (std::vector<std::string>{"[q'x;:>pwned;'_structural_report.html]"}));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    std::filesystem::remove("tavrex.ini");
}

}  // namespace
