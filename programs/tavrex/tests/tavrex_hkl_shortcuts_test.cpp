// Shell shortcuts SD7 and ST25 and the 2theta correction of SHIFT_2TH, run by the built
// calculator on keyword files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// d = 10, 3.33, 5 and 1 A in a 10 A cubic cell; theta for lambda = 1 A: 2.87, 8.63, 5.74, 30.
const std::string small_hkl =
    "   1   0   0  100.00   10.00\n   3   0   0   20.00    2.00\n   2   0   0   50.00    5.00\n"
    "  10   0   0    5.00    1.00\n";
// Keywords shared by the tests that read s.hkl, so that file must be written before the run. In
// this cell h00 has d = 10/h, and with a wavelength of 1 A its sin(theta) is h/20.
const std::string cubic = "CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\n";

// SD7 keeps d from 0.77 to 7, which drops 1 0 0 at d = 10. ST25 keeps theta from 0.25 to 25, which
// drops 10 0 0 at 30 degrees. Either way one of the four reflections is excluded, hence the
// 25.000% below.
TEST(ShellShortcuts, FixedRangesOfDAndTheta) {
    struct shortcut_case {
        std::string keywords;
        std::string expected_line;
        std::string file;
        std::vector<std::string> records;
    };
    const std::vector<shortcut_case> cases = {
        {"&SD7\n", "  >> Expected d_hkl min. and max. values:    0.77000   7.00000", "s_shell_d.hkl",
         {"   3   0   0   20.00    2.00   0", "   2   0   0   50.00    5.00   0", "  10   0   0    5.00    1.00   0"}},
        {"EXPERT\nSD7\n", "  >> Expected d_hkl min. and max. values:    0.77000   7.00000", "s_shell_d.hkl",
         {"   3   0   0   20.00    2.00   0", "   2   0   0   50.00    5.00   0", "  10   0   0    5.00    1.00   0"}},
        {"&ST25\n", "  >>  Expected theta min. and max. values:    0.25000  25.00000", "s_shell_theta.hkl",
         {"   1   0   0  100.00   10.00   0", "   3   0   0   20.00    2.00   0", "   2   0   0   50.00    5.00   0"}},
        // A shortcut replaces the shells pending from earlier SHELL lines.
        {"SHELL INT 0 1000\n&ST25\n", "  >>  Expected theta min. and max. values:    0.25000  25.00000",
         "s_shell_theta.hkl",
         {"   1   0   0  100.00   10.00   0", "   3   0   0   20.00    2.00   0", "   2   0   0   50.00    5.00   0"}},
    };
    for (const auto& c : cases) {
        write_file("s.hkl", small_hkl);
        auto r = run_keywords(cubic + c.keywords);
        EXPECT_GE(find_line(r.log, c.expected_line), 0) << c.keywords;
        // The kept records stay in the order they were read, 3 0 0 before 2 0 0, because a shell
        // filters without sorting. The input has no code column and the output carries 0 there.
        EXPECT_EQ(odx_test::file_lines(c.file), c.records) << c.keywords;
        EXPECT_GE(find_line(r.log, "     . number of excluded reflections :        1 ( 25.000%)"), 0) << c.keywords;
    }
}

TEST(ShellShortcuts, PlainFormsAreExpertKeywords) {
    write_file("s.hkl", small_hkl);
    auto r = run_keywords(cubic + "SD7\nST25\n");
    EXPECT_GE(find_line(r.log, " > Unknown SD7 keyword !"), 0);
    EXPECT_GE(find_line(r.log, " > Unknown ST25 keyword !"), 0);
    // The log is examined rather than the disk, since a shell file of the same name may be left
    // from another run.
    EXPECT_EQ(find_prefix(r.log, "  >>> s_shell_"), -1);
}

// Typed at the keyword prompt, a SHELL or shortcut line is followed by the request of the
// entries held, also when the line itself is refused (SHELL X clears the range given, so the
// range is asked for: "4 6").
TEST(ShellShortcuts, TypedLinesRunTheEntriesHeld) {
    struct typed_case {
        std::string first, refused, warning, created;
    };
    const std::vector<typed_case> cases = {
        {"SHELL D 4 6", "SHELL X", " Warning: Unknown argument for SHELL ...", "  >>> s_shell_d.hkl file has been created."},
        {"SHELL D 4 6", "SHELL", "  Warning: Argument(s) is(are) mandatory for SHELL keyword ...",
         "  >>> s_shell_d.hkl file has been created."},
        {"SHELL D 4 6", "SD7", " > Unknown SD7 keyword !", "  >>> s_shell_d.hkl file has been created."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        write_file("s.hkl", small_hkl);
        // The first command completes a shell, and the refused line after it has to run that held
        // entry again. The range 4 6 is there for SHELL X, which asks for it.
        write_file("typed.txt", cubic + c.first + "\n" + c.refused + "\n4 6\nX\n");
        std::string command = std::string("'") + TAVREX_BINARY + "' < typed.txt > screen.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::vector<std::string> log;
        // Log lines carry two characters in front of the text compared here, so these are cut off.
        // A shorter line is kept whole because substr(2) would throw on it.
        for (auto& line : odx_test::file_lines("tavrex.log")) log.push_back(line.size() >= 2 ? line.substr(2) : line);
        int refused = find_line(log, "    >> Input command: " + c.refused);
        ASSERT_GE(refused, 0);
        // Searching from the refused command onwards keeps the file created by the first SHELL out
        // of the match; the created line has to follow the warning.
        int warning = find_line(log, c.warning, refused);
        EXPECT_GT(warning, refused);
        EXPECT_GT(find_line(log, c.created, warning), warning);
    }
}

// The import's reflection files by their fixed names: the plain forms belong to expert mode.
TEST(FileShortcuts, FixedNamesOfTheImport) {
    struct shortcut_case {
        std::string keyword, file;
    };
    const std::vector<shortcut_case> cases = {
        {"FST", "import_shell_theta.hkl"}, {"FSD", "import_shell_d.hkl"}, {"FIT", "import_trans.hkl"}};
    for (const auto& c : cases) {
        // The first run expects the missing-file message and a failed exit, so a file left from
        // before has to go.
        std::remove(c.file.c_str());
        auto r = run_keywords("&" + c.keyword + "\n");
        // 1 << 8 is 256, the wait status in which a POSIX system reports exit code 1.
        EXPECT_EQ(r.status, 1 << 8) << c.keyword;
        int at = find_line(r.log, " >>> " + c.file + " does not exist !");
        // The next check reads the log line before this one, so index 0 would not do.
        ASSERT_GE(at, 1) << c.keyword;
        EXPECT_EQ(r.log[at - 1], " ") << c.keyword;
        write_file(c.file, small_hkl);
        r = run_keywords(std::string("CELL 10 10 10 90 90 90\nWAVE 1.0\n") + c.keyword + "\n");
        at = find_line(r.log, " > Unknown " + c.keyword + " keyword !");
        EXPECT_GE(at, 1) << c.keyword;
        // The two texts differ by one leading blank; the variant with two blanks must not appear.
        EXPECT_EQ(find_line(r.log, "  > Unknown " + c.keyword + " keyword !"), -1) << c.keyword;
        auto with = run_keywords(std::string("CELL 10 10 10 90 90 90\nWAVE 1.0\nEXPERT\n") + c.keyword + "\n");
        auto plain = run_keywords(std::string("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE ") + c.file + "\n");
        EXPECT_EQ(with.status, 0) << c.keyword;
        EXPECT_EQ(find_prefix(with.log, " > Unknown"), -1) << c.keyword;
        // The same reading as FILE with that name: the reflection count and the same files.
        const int n = find_prefix(plain.log, "  >> Total number of reflections:");
        // n is used as an index into plain.log just below, so a run without a count line ends the
        // test here.
        ASSERT_GE(n, 0) << c.keyword;
        EXPECT_GE(find_line(with.log, plain.log[static_cast<std::size_t>(n)]), 0) << c.keyword;
        std::remove(c.file.c_str());
    }
}

// For 1 0 0, sin(theta) = 0.05 gives an uncorrected 2theta of 5.73196 degrees. The constant adds
// 0.1, the cosine term 0.0199 and the sine term 0.04994, so the listed 2theta is about 5.9018 and
// theta about 2.9509.
TEST(TwoThetaShift, CorrectsTheListedTwoTheta) {
    auto r = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nSHIFT_2TH 0.1 0.02 0.5\nHKL 1 0 0\n");
    EXPECT_GE(find_line(r.log, "  > Shift 2theta (deg):   0.10000"), 0);
    EXPECT_GE(find_line(r.log, "     . cosTheta shift :   0.02000"), 0);
    EXPECT_GE(find_line(r.log, "     . sinTheta shift :   0.50000"), 0);
    // 2theta = 5.73196 + 0.1 + 0.02 cos(2theta) + 0.5 sin(2theta), theta half of it
    int i = find_prefix(r.log, "        1.00   0.00   0.00");
    ASSERT_GE(i, 0);
    auto v = numbers_after(r.log[i], 0);
    ASSERT_EQ(v.size(), 8u);
    // The cosine and sine are those of the uncorrected 2theta; the correction is applied once and
    // not iterated.
    EXPECT_NEAR(v[7], 5.73196 + 0.1 + 0.02 * 0.995000 + 0.5 * 0.099876, 0.00011);
    EXPECT_NEAR(v[6], v[7] / 2, 0.00011);
}

TEST(TwoThetaShift, BadInputKeepsThePreviousTerms) {
    struct bad_case {
        std::string line, message;
    };
    const std::vector<bad_case> cases = {
        {"SHIFT_2TH\n", "  Warning: Argument(s) is(are) mandatory for SHIFT_2TH keyword ..."},
        // The read-error line goes to the screen without the two blanks of the other messages.
        {"SHIFT_2TH 0.3 X\n", " >> Error reading file at line: SHIFT_2TH !"},
    };
    for (const auto& c : cases) {
        auto r = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\n" + c.line + "HKL 1 0 0\n");
        EXPECT_GE(find_line(r.log, c.message), 0) << c.line;
        int i = find_prefix(r.log, "        1.00   0.00   0.00");
        ASSERT_GE(i, 0) << c.line;
        // In the second case 0.3 can be read before X fails, yet it must not be applied, or 2theta
        // would be 6.03196. The terms kept are the zero ones the run starts with.
        EXPECT_NEAR(numbers_after(r.log[i], 0).back(), 5.73196, 0.00011) << c.line;
    }
}

}  // namespace
