// Words of the command line that choose what the run does with the files it names.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "tavrex_run.h"
#include "text/string_utilities.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

int run_tavrex(const std::string& arguments) {
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < /dev/null > screen.txt 2>&1";
    return std::system(command.c_str());
}

// HKL= naming a _4 or _5 reflection file marks the data as corrected by TWINABS: its
// listing is read as a TWINABS one, with the agreement lines of the HKLF 4 file only.
TEST(CommandLineWords, TwinReflectionFileReadsTheTwinabsListing) {
    struct Case {
        const char* hkl;
        bool agreement_lines;
    };
    for (const Case c : {Case{"twin_4.hkl", true}, Case{"twin_5.hkl", false}}) {
        SCOPED_TRACE(c.hkl);
        std::filesystem::remove("run.p4p");
        std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/readers/sample.p4p", "run.p4p");
        write_file(c.hkl, "   1   2   3  100.00   10.00   1\n   0   0   0    0.00    0.00   0\n");
        write_file("twin.abs",
                   "TWINABS-2012/1\n"
                   "Equivalent reflections defined according to point group -1\n"
                   "Rint = 0.0512 for all 20000 observations and\n"
                   "Rint = 0.0401 for all 15000 observations with I > 3sigma(I)\n"
                   "   3000 Corrected reflections written to file twin_4.hkl\n");
        ASSERT_EQ(run_tavrex(std::string("P4P= run.p4p HKL= ") + c.hkl + " ABS= twin.abs"), 0);
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, "    . TWINABS output file: twin.abs"), 0);
        EXPECT_EQ(find_line(screen, "       . Point group                   :  -1") >= 0, true);
        EXPECT_EQ(find_line(screen, "       . Rint                          :   0.051") >= 0, c.agreement_lines);
    }
}

}  // namespace

namespace {

// Only the report words themselves ask for a report: a keyword file whose name begins
// with one of them is run as any other.
TEST(CommandLineWords, KeywordFileNamedLikeAReportWordIsRun) {
    for (const char* name : {"report_cell.cfl", "Create_Report_2.cfl"}) {
        SCOPED_TRACE(name);
        write_file(name, "CELL 5 6 7 90 90 90\n");
        EXPECT_EQ(run_tavrex(name), 0);
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, std::string("    Input TAVREX file: ") + odx::Lower_Case(name)), 0);
        EXPECT_GE(find_prefix(screen, "    > CELL PARAMETERS:"), 0);
    }
}

}  // namespace

namespace {

// The documentation requests list their arguments too, on the screen and in tavrex.log;
// the documentation file itself begins with the banner.
TEST(CommandLineWords, DocumentationRequestsListTheirArguments) {
    const std::pair<const char*, const char*> cases[] = {
        {"HELP CELL", "TAVREX_manual.txt"}, {"KEYS", "TAVREX_keys.txt"}, {"NEWS", "TAVREX_news.txt"}};
    for (const auto& [arguments, file] : cases) {
        SCOPED_TRACE(arguments);
        std::filesystem::remove("tavrex.log");
        ASSERT_EQ(run_tavrex(arguments), 0);
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, "    . TAVREX arguments :"), 0);
        EXPECT_GE(find_line(screen, "       . arg.  1: " + std::string(arguments).substr(0, 4)), 0);
        auto log = odx_test::file_lines("tavrex.log");
        EXPECT_GE(find_line(log, "    . TAVREX arguments :"), 0);
        EXPECT_LT(find_line(odx_test::file_lines(file), "    . TAVREX arguments :"), 0);
    }
}

}  // namespace

namespace {

// RAW= asks for the conversion of a SAINT .raw file, wherever it stands: a name without
// ".RAW" gets it (RAW=data converts data.RAW). A first word without the extension RAW names
// no action and is looked for as a keyword file, which is not run.
TEST(CommandLineWords, RawOptionConvertsTheFileItNames) {
    struct Case {
        const char* arguments;
        const char* raw;
        const char* converted;
        const char* missing;  // the keyword file looked for, "" when none
    };
    const std::string line = "   2   0   0    500.0    5.0   2 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n";
    for (const Case c : {Case{"RAW=data", "data.RAW", "data_raw.HKL", "RAW=data.cfl"},
                         Case{"RAW=run.raw", "run.raw", "run_raw.HKL", ""},
                         Case{"job.cfl RAW=scan", "scan.RAW", "scan_raw.HKL", ""}}) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove(c.converted);
        write_file(c.raw, line);
        write_file("job.cfl", "CELL 5 6 7 90 90 90\n");
        ASSERT_EQ(run_tavrex(c.arguments), 0);
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, std::string("   >> ") + c.converted + " file (SHELX format) has been created."), 0);
        EXPECT_EQ(odx_test::file_lines(c.converted),
                  std::vector<std::string>{"   2   0   0  500.00    5.00   2 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"});
        if (*c.missing)
            EXPECT_GE(find_line(screen, std::string("   >>> ") + c.missing + " does not exist !"), 0);
        else
            EXPECT_EQ(find_prefix(screen, "   >>> "), -1);
        EXPECT_EQ(find_prefix(screen, "    > CELL PARAMETERS:"), -1) << "the keyword file run";
    }
}

}  // namespace

namespace {

// An option word leaves the command line that is listed, wherever it stands; the first
// argument as typed still chooses the action: DEBUG before the file name is taken for the
// keyword file DEBUG.cfl, and the reader then asks for a file.
TEST(CommandLineWords, OptionWordBeforeTheFileIsTheFirstArgument) {
    struct Case {
        const char* arguments;
        const char* listed;
        bool run;
        const char* logged;   // the command line in the debug file, with its leading blank
    };
    for (const Case c : {Case{"x.cfl DEBUG", "x.cfl", true, " COMMAND LINE :  x.cfl DEBUG"},
                         Case{"DEBUG x.cfl", "DEBUG", false, " COMMAND LINE :  DEBUG x.cfl"}}) {
        SCOPED_TRACE(c.arguments);
        write_file("x.cfl", "CELL 5 6 7 90 90 90\n");
        std::filesystem::remove("tavrex_debug.txt");
        const int status = run_tavrex(c.arguments);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.run ? 0 : 1);
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, std::string("       . arg.  1: ") + c.listed), 0);
        EXPECT_EQ(find_prefix(screen, "       . arg.  2:"), -1);
        EXPECT_EQ(find_line(screen, "    Input TAVREX file: x.cfl") >= 0, c.run);
        EXPECT_EQ(find_line(screen, "   >>> DEBUG.cfl does not exist !") >= 0, !c.run);
        EXPECT_EQ(find_line(screen, "   >> Enter input file (.CFL):") >= 0, !c.run);
        EXPECT_TRUE(std::filesystem::exists("tavrex_debug.txt"));
        const auto debug_lines = odx_test::file_lines("tavrex_debug.txt");
        EXPECT_GE(find_line(debug_lines, c.logged), 0);
        EXPECT_GE(find_line(debug_lines, " . arg_1 : " + std::string(c.arguments).substr(0, 5)), 0);
    }
}

}  // namespace
