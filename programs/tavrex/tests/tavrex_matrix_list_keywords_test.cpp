// Arguments of the twin-law, user-matrix, space-group list and file-reading keywords, as
// the built calculator takes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

std::vector<std::string> block_after(const run_result& r, const std::string& command) {
    int start = find_line(r.log, "    >> Input command: " + command);
    std::vector<std::string> lines;
    if (start < 0) return lines;
    for (int i = start + 1; i < static_cast<int>(r.log.size()); ++i) {
        if (r.log[i].rfind("    >> Input command:", 0) == 0 || r.log[i].rfind("   All TAVREX results", 0) == 0) break;
        lines.push_back(r.log[i]);
    }
    return lines;
}

// The twin law is read row by row, fractions included, and its determinant shown.
TEST(TwinLawKeyword, FractionsAndDeterminant) {
    struct row {
        const char* keywords;
        const char* determinant;
    } rows[] = {
        {"HKLF5 1/2 1/2 0 -1/2 1/2 0 0 0 1", "  > Matrix determinant:    0.500"},
        {"HKLF5 -1 0 0 0 -1 0 0 0 1", "  > Matrix determinant:    1.000"},
        {"CREATE_HKLF5 0 1 0 1 0 0 0 0 -1 EXTRA", "  > Matrix determinant:    1.000"},
    };
    for (const auto& c : rows) {
        auto r = run_keywords(std::string(c.keywords) + "\n");
        auto b = block_after(r, c.keywords);
        int at = find_line(b, c.determinant);
        ASSERT_GE(at, 0) << c.keywords;
        ASSERT_LT(at + 1, static_cast<int>(b.size()));
        EXPECT_EQ(b[at + 1], " ") << c.keywords;
        // The law is known: the file step asks for the reflection file, not for the matrix.
        EXPECT_GE(find_line(b, "  >> hkl file not known !"), 0) << c.keywords;
    }
    auto few = run_keywords("HKLF5 1 0 0 0 1 0 0 0\n");
    EXPECT_GE(find_line(few.log,
                        "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."),
              0);
    EXPECT_LT(find_prefix(few.log, "  > Matrix determinant:"), 0);
}

TEST(TwinLawKeyword, HklfFiveFileNameTakesTheDefaultExtension) {
    write_file("c.hkl", "   1   2   3  100.00   10.00   1\n");
    auto r = run_keywords("READ_HKLF5 c\n");
    auto b = block_after(r, "READ_HKLF5 C");
    EXPECT_GE(find_line(b, "  >> HKLF5 file name: c.hkl"), 0);
    EXPECT_GE(find_line(b, "   . Total number of reflexions                   =      1"), 0);
}

// USER_MAT 0 keeps the current matrix, as USER_MAT alone does; other numbers outside the
// user matrices are refused.
TEST(UserMatrixKeyword, NumberZeroKeepsTheCurrentMatrix) {
    write_file("tavrex.ini", odx_test::file_text(std::string(TEST_DATA_DIR) + "/structure_settings/tavrex.ini"));
    auto r = run_keywords("CELL 5 6 7\nMAT 2 0 0 0 1 0 0 0 1\nUSER_MAT 0\nUSER_MAT 3\n");
    std::remove("tavrex.ini");
    auto zero = block_after(r, "USER_MAT 0");
    EXPECT_GE(find_line(zero, "  > Matrix determinant:    2.000"), 0);
    EXPECT_LT(find_prefix(zero, " ... Numor of user matrix"), 0);
    auto three = block_after(r, "USER_MAT 3");
    EXPECT_GE(find_line(three, " ... Numor of user matrix has to be in the 1- 2 range..."), 0);
}

// The Laue-class words are laue_1 ... laue_14 exactly.
TEST(SpaceGroupListKeyword, LaueClassWordsAreWhole) {
    auto r = run_keywords("LIST_SG laue_6\nLIST_SG laue_06\nLIST_SG laue_15\n");
    auto six = block_after(r, "LIST_SG LAUE_6");
    EXPECT_GE(find_line(six, "  . trigonal:"), 0);
    EXPECT_LT(find_line(six, "  . cubic:"), 0);
    for (const char* other : {"LIST_SG LAUE_06", "LIST_SG LAUE_15"}) {
        auto b = block_after(r, other);
        ASSERT_FALSE(b.empty()) << other;
        EXPECT_LT(find_line(b, "  . trigonal:"), 0) << other;
        EXPECT_LT(find_prefix(b, "        1     IT#"), 0) << other;
    }
}

// Outside expert mode ABIN is taken without a word and does nothing.
TEST(ExpertFileKeyword, AbinOutsideExpertModeIsSilent) {
    write_file("job.ins", "TITL job\nL.S. 10\nHKLF 4\nEND\n");
    auto r = run_keywords("ABIN job\nABIN\n");
    EXPECT_LT(find_prefix(r.log, "  > Unknown ABIN"), 0);
    EXPECT_LT(find_prefix(r.log, "  Warning:"), 0);
    EXPECT_TRUE(block_after(r, "ABIN JOB").empty() || find_prefix(block_after(r, "ABIN JOB"), "ABIN keyword") < 0);
    EXPECT_EQ(odx_test::file_lines("job.ins"), (std::vector<std::string>{"TITL job", "L.S. 10", "HKLF 4", "END"}));
}

// A generation range typed by the user (MAX= given) ends the pattern file that the settings
// asked for; a line without MAX= leaves it.
TEST(GenerationRangeKeyword, TypedRangeEndsTheSettingsPatternFile) {
    const std::string settings = "[COMMAND LINE ARGUMENTS]\ncreate_PAT_PRF = 1\n";
    struct row {
        const char* generation;
        const char* saved;
    } rows[] = {
        {"", "create_PAT_PRF   = 1    ! .PRF file for Korvane"},
        {"GEN_HKL STL_MIN=0\n", "create_PAT_PRF   = 1    ! .PRF file for Korvane"},
        {"GEN_HKL STL_MIN=0 MAX=0.1\n", "create_PAT_PRF   = 0    ! .PRF file for Korvane"},
    };
    for (const auto& c : rows) {
        write_file("tavrex.ini", settings);
        auto r = run_keywords(std::string("CELL 5\nSPGR P 1\n") + c.generation + "SAVE_SETTINGS\n");
        ASSERT_EQ(r.status, 0) << c.generation;
        EXPECT_GE(find_prefix(odx_test::file_lines("tavrex.ini"), c.saved), 0) << c.generation;
    }
}

// A missing argument is named by the first keyword of the family, whichever synonym was typed.
TEST(ArgumentWarnings, NameTheFamilysFirstKeyword) {
    struct row {
        const char* keywords;
        const char* warning;
    } rows[] = {
        {"TH", "  Warning: Argument(s) is(are) mandatory for THETA_HKL keyword ..."},
        {"THETA", "  Warning: Argument(s) is(are) mandatory for THETA_HKL keyword ..."},
        {"2TH", "  Warning: Argument(s) is(are) mandatory for 2THETA_HKL keyword ..."},
        {"TWO_THETA", "  Warning: Argument(s) is(are) mandatory for 2THETA_HKL keyword ..."},
        {"DHKL", "  Warning: Argument(s) is(are) mandatory for D_HKL keyword ..."},
        {"DSTAR", "  Warning: Argument(s) is(are) mandatory for D_STAR keyword ..."},
        {"QHKL", "  Warning: Argument(s) is(are) mandatory for Q_HKL keyword ..."},
        {"STL_HKL", "  Warning: Argument(s) is(are) mandatory for STL keyword ..."},
        {"EQUIV_HKL 1 2", "  Warning: 3 arguments are mandatory for EQUIV keyword ..."},
        {"FSTR", "  Warning: Argument(s) is(are) mandatory for STRUCTURE_FACTOR keyword ..."},
    };
    std::string keywords;
    for (const auto& c : rows) keywords += std::string(c.keywords) + "\n";
    auto r = run_keywords(keywords);
    for (const auto& c : rows) {
        auto b = block_after(r, c.keywords);
        int at = find_line(b, c.warning);
        ASSERT_GE(at, 1) << c.keywords;
        EXPECT_EQ(b[at - 1], " ") << c.keywords;
    }
    // The structure-factor request with its arguments is no unknown keyword.
    auto s = run_keywords("STRUCT 1 0 0\n");
    EXPECT_LT(find_prefix(s.log, "  > Unknown STRUCT"), 0);
}

// The manual written from the command line is traced at debug level 2.
TEST(CommandLineManual, TracedAtDebugLevelTwo) {
    const std::string command = std::string("'") + TAVREX_BINARY + "' MAN CELL DEBUG_2 < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto trace = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_GE(find_line(trace, " . debug_level 2 :  routine = WRITE_HELP"), 0);
    EXPECT_GE(find_line(odx_test::file_lines("TAVREX_manual.txt"), "    > CELL:"), 0);
}

// PYMOL among the arguments of READ_CEL (any word beginning so) and READ_INS (the word
// itself) writes the viewer CIF of the structure read, named base_kind_pml.CIF.
TEST(StructureFileKeywords, PymolWordWritesTheViewerCif) {
    write_file("dipy.CEL", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl_expected.CEL"));
    write_file("job.ins", "TITL job\nCELL 0.71073 5 6 7 90 90 90\nSFAC C\nUNIT 4\nC1 1 0.1 0.2 0.3 11.0 0.05\nHKLF 4\nEND\n");
    struct row {
        const char* keywords;
        const char* viewer_file;
        bool written;
    } rows[] = {
        {"READ_CEL dipy.CEL PYMOL_CIF", "dipy_cel_pml.CIF", true},
        {"READ_CEL dipy.CEL", "dipy_cel_pml.CIF", false},
        {"READ_INS job PYMOL", "job_ins_pml.CIF", true},
        {"READ_INS job PYMOLX", "job_ins_pml.CIF", false},
        {"READ_INS job", "job_ins_pml.CIF", false},
    };
    for (const auto& c : rows) {
        std::remove(c.viewer_file);
        auto r = run_keywords(std::string(c.keywords) + "\n");
        ASSERT_EQ(r.status, 0) << c.keywords;
        const std::string message = "   >> " + std::string(c.viewer_file) + " CIF file for Pymol has been created.";
        EXPECT_EQ(find_line(r.log, message) >= 0, c.written) << c.keywords;
        EXPECT_EQ(std::ifstream(c.viewer_file).good(), c.written) << c.keywords;
    }
    // The viewer CIF holds the structure of the instruction file.
    run_keywords("READ_INS job PYMOL\n");
    const auto viewer = odx_test::file_lines("job_ins_pml.CIF");
    EXPECT_GE(find_line(viewer, "_cell_length_a                          5.0000"), 0);
    EXPECT_GE(find_line(viewer, "C1   C      0.10000  0.20000  0.30000"), 0);
}

// The viewer CIF of each structure file, and the name that the keyword's manual entry gives
// for it: the name before the first dot, the kind read in small letters, "_pml.CIF".
TEST(StructureFileKeywords, ManualNamesTheViewerCifThatIsWritten) {
    write_file("dipy.CEL", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl_expected.CEL"));
    write_file("dipy.CIF", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    write_file("job.INS", "TITL job\nCELL 0.71073 5 6 7 90 90 90\nSFAC C\nUNIT 4\nC1 1 0.1 0.2 0.3 11.0 0.05\nHKLF 4\nEND\n");
    struct row {
        const char* keyword;
        const char* file;
        const char* viewer_file;
        const char* manual_line;
    } rows[] = {
        {"READ_CEL", "dipy.CEL", "dipy_cel_pml.CIF", "                           written (name_cel_pml.CIF)"},
        {"READ_CIF", "dipy.CIF", "dipy_cif_pml.CIF", "                           written (name_cif_pml.CIF)"},
        {"READ_INS", "job.INS", "job_ins_pml.CIF", "                           written (name_ins_pml.CIF)"},
    };
    for (const auto& c : rows) {
        std::remove(c.viewer_file);
        auto r = run_keywords(std::string(c.keyword) + " " + c.file + " PYMOL\nHELP " + c.keyword + "\n");
        EXPECT_EQ(r.status, 0) << c.keyword;
        EXPECT_TRUE(std::ifstream(c.viewer_file).good()) << c.keyword;
        EXPECT_GE(find_line(r.log, c.manual_line), 0) << c.keyword;
    }
}

// Names without extension take .CEL, .INS (also the faces file) or .PCR, the small-letter
// file when only it is there; a control-file name always ends with .PCR.
TEST(StructureFileKeywords, DefaultExtensions) {
    write_file("dipy.CEL", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl_expected.CEL"));
    write_file("small.ins", "TITL small\nCELL 0.71073 5 6 7 90 90 90\nHKLF 4\nEND\n");
    struct row {
        const char* keywords;
        const char* missing;  // the refusal, or nothing when the file is read
    } rows[] = {
        {"READ_CEL dipy", nullptr},
        {"READ_INS small", nullptr},
        {"READ_INS none", " >>> none.INS does not exist !"},
        {"READ_CEL none", " >>> none.CEL does not exist !"},
        {"READ_FACES none", " >>> none.INS does not exist !"},
        {"READ_PCR none", " >>> none.PCR does not exist !"},
        {"READ_PCR none.txt", " >>> none.txt.PCR does not exist !"},
    };
    for (const auto& c : rows) {
        auto r = run_keywords(std::string(c.keywords) + "\n");
        if (c.missing)
            EXPECT_GE(find_line(r.log, c.missing), 0) << c.keywords;
        else
            EXPECT_LT(count_prefix(r.log, " >>> "), 1) << c.keywords;
    }
}

// REPORT name option: LATEX after the name, as before it, keeps the text form of an
// earlier REPORT TXT.
TEST(ReportKeyword, NameThenLatexKeepsAnEarlierTextForm) {
    const std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif");
    write_file("first.cif", cif);
    write_file("dipy.cif", cif);
    std::remove("dipy_structural_report.txt");
    auto r = run_keywords("REPORT TXT first.cif\nREPORT dipy.cif LATEX\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(std::ifstream("first_structural_report.txt").good());
    EXPECT_GE(find_line(r.log, "    >>> dipy_structural_report.ltx file has been created."), 0);
    EXPECT_TRUE(std::ifstream("dipy_structural_report.txt").good());
}

// The forms of REPORT: a word that is no option names the archive CIF beside an option;
// alone it only clears the long and text forms and the archive of the last request stays.
// The report always has its HTML form, with the text or LaTeX form beside it.
TEST(ReportKeyword, FormsOfTheArguments) {
    const std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif");
    write_file("archive.cif", cif);
    write_file("my.cif", cif);
    struct Case {
        const char* line;
        const char* base;  // the report files are named after this CIF
        bool text, latex;
    } cases[] = {
        {"REPORT\nREPORT my.cif", "archive", false, false},
        {"REPORT LATEX my.cif\nREPORT other.cif", "my", false, true},
        {"REPORT", "archive", false, false},
        {"REPORT TXT", "archive", true, false},       {"REPORT LONG", "archive", false, false},
        {"REPORT LATEX my.cif", "my", false, true},   {"REPORT my.cif TXT", "my", true, false},
        {"REPORT\nCREATE_REPORT my.cif", "archive", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        for (const char* base : {"archive", "my"})
            for (const char* ext : {".html", ".txt", ".ltx"})
                std::remove((std::string(base) + "_structural_report" + ext).c_str());
        auto r = run_keywords(std::string(c.line) + "\n");
        ASSERT_EQ(r.status, 0);
        const std::string other = std::string(c.base) == "my" ? "archive" : "my";
        EXPECT_TRUE(std::ifstream(std::string(c.base) + "_structural_report.html").good());
        EXPECT_EQ(std::ifstream(std::string(c.base) + "_structural_report.txt").good(), c.text);
        EXPECT_EQ(std::ifstream(std::string(c.base) + "_structural_report.ltx").good(), c.latex);
        EXPECT_FALSE(std::ifstream(other + "_structural_report.html").good());
    }
}

// The SIR and SUPERFLIP references take no arguments: the CIF choice of the last reference
// stays for the next.
TEST(ReferenceKeywords, SirAndSuperflipKeepTheCifChoice) {
    for (const char* middle : {"REF_SIR X", "REF_SPF X"}) {
        std::remove("tavrex.cif");
        auto r = run_keywords(std::string("REF_APEX CIF\n") + middle + "\nREF_SADABS\n");
        ASSERT_EQ(r.status, 0) << middle;
        bool sadabs = false;
        for (const auto& l : odx_test::file_lines("tavrex.cif")) sadabs = sadabs || l.find("SADABS") != std::string::npos;
        EXPECT_TRUE(sadabs) << middle;
    }
    // Another reference with an argument that is no CIF word ends the CIF choice.
    std::remove("tavrex.cif");
    run_keywords("REF_APEX CIF\nREF_KCCD X\nREF_SADABS\n");
    for (const auto& l : odx_test::file_lines("tavrex.cif")) EXPECT_EQ(l.find("SADABS"), std::string::npos) << l;
}

// Any word beginning with BROWSE opens the data-collection report in the browser of the
// settings (here a viewer that prints the file).
TEST(ReportKeyword, NreportBrowsedOnAnyBrowseWord) {
    write_file("tavrex.ini", "[EXTERNAL APPLICATIONS]\nbrowser     = /bin/cat   ! shows the file\n");
    write_file("nreport.html", "<HTML><HEAD><TITLE>Report</TITLE></HEAD>\n<H2>Crystal data</H2>\n");
    struct row {
        const char* keywords;
        bool browsed;
    } rows[] = {{"READ_NREPORT BROWSE", true}, {"READ_NREPORT BROWSER", true}, {"READ_NREPORT", false},
                {"READ_NREPORT X", false}};
    for (const auto& c : rows) {
        auto r = run_keywords(std::string(c.keywords) + "\n");
        ASSERT_EQ(r.status, 0) << c.keywords;
        EXPECT_EQ(find_line(odx_test::file_lines("screen.txt"), "<HTML><HEAD><TITLE>Report</TITLE></HEAD>") >= 0,
                  c.browsed)
            << c.keywords;
    }
}

// The browser exists when its whole setting names a file (without the double quotes that
// enclose it): a setting with options names no file, and the report is not browsed.
TEST(ReportKeyword, NreportBrowsedOnlyThroughABrowserThatExists) {
    write_file("nreport.html", "<HTML><HEAD><TITLE>Report</TITLE></HEAD>\n<H2>Crystal data</H2>\n");
    struct Case {
        const char* setting;
        bool browsed;
    } cases[] = {{"/bin/cat -u", false}, {"\"/bin/cat\" -u", false}, {"/bin/cat", true}, {"\"/bin/cat\"", true}};
    for (const Case& c : cases) {
        write_file("tavrex.ini", std::string("[EXTERNAL APPLICATIONS]\nbrowser     = ") + c.setting + "\n");
        auto r = run_keywords("READ_NREPORT BROWSE\n");
        ASSERT_EQ(r.status, 0) << c.setting;
        EXPECT_EQ(find_line(odx_test::file_lines("screen.txt"), "<HTML><HEAD><TITLE>Report</TITLE></HEAD>") >= 0,
                  c.browsed)
            << c.setting;
    }
    std::remove("tavrex.ini");
}

}  // namespace
