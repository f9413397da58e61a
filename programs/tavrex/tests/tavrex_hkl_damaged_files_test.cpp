// Reflection files damaged in the middle (a line cut short, a field that is no number) are
// refused with the number of the line, rather than read as zeros: every reader of the
// reflection tools, run end to end by the built calculator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex_run.h"
#include "text/string_utilities.h"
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

const std::string cosines = " 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000";
const std::string m95_line = "     1   1   2   3   1.00   2.00   3.00   4.00   0.123456E+03   0.123000E+02     0.500 1 2\n";

// A whole first reflection, then a damaged second one: the list is refused at line 2, and
// the SHELX-format copy of an earlier read of the file is kept as it was.
TEST(DamagedReflectionFiles, CutOrUnreadableLineIsRefusedWithItsNumber) {
    struct Case {
        std::string name, text, copy;
    };
    const std::vector<Case> cases = {
        // The sigma of a SHELX record missing, or the line cut inside F2.
        {"cut_sig.hkl", "   1   0   0  100.00    2.00\n   0   1   1   50.0\n   0   0   2   10.00    1.00\n", ""},
        {"cut_f2.hkl", "   1   0   0  100.00    2.00\n   0   1   1   5\n", ""},
        {"cut_cos.raw", "   1   2   3   100.0  10.0    1" + cosines + "\n   2   2   3   100.0  10.0    1 0.10000 0.2\n",
         "cut_cos_raw.hkl"},
        {"cut.m91", "   1   2   3    100.0     10.0 extra\n   2   0   0     50.0\n 999   0   0      0.0      0.0\n",
         "cut_m91.hkl"},
        {"cut.m95", m95_line + "second line\n     1   1   2   4   1.00   2.00   3.00   4.00   0.123456E+03\nsecond\n",
         "cut_m95.hkl"},
        {"cut.int", "title\n(3I4,2F8.2,I4)\n0.71073\n   1   2   3  100.00   10.00   1\n   3   2   1   40.00\n", "cut_int.hkl"},
        {"cut.col", "     1   1   2   3    100.00     10.00    0.00    0.00    0.00    0.00\n     2   1   2   4    100.00\n",
         "cut_col.hkl"},
        {"letters.col", "     1   1   2   3    100.00     10.00\n     2   1   2   4    1x0.00     10.00\n", "letters_col.hkl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.name, c.text);
        if (!c.copy.empty()) write_file(c.copy, "earlier\n");
        auto r = run_keywords("FILE " + c.name + " NO_STAT\nSEARCH_EXTI\n");
        auto b = block_after(r, "FILE " + odx::Upper_Case(c.name) + " NO_STAT");
        EXPECT_GE(find_line(b, "      Error reading line 2 ! Program will stop reading file."), 0);
        EXPECT_EQ(find_prefix(b, "  >> Total number of reflections:"), -1);
        EXPECT_EQ(find_prefix(b, "   ==> "), -1) << "a SHELX copy announced";
        if (!c.copy.empty()) {
            EXPECT_EQ(odx_test::file_lines(c.copy), std::vector<std::string>{"earlier"});
        }
        EXPECT_GE(find_prefix(r.log, "   All TAVREX results are stored"), 0);
    }
}

// Records that end where their last field ends are whole, whatever comes after the sigma.
TEST(DamagedReflectionFiles, ShortRecordsWithEveryFieldAreRead) {
    write_file("whole.hkl", "   1   0   0  100.00    2.00\n   0   1   1   50.00    1.00   3\n   0   0   0\n");
    auto r = run_keywords("FILE whole.hkl\n");
    auto b = block_after(r, "FILE WHOLE.HKL");
    EXPECT_GE(find_line(b, "  >> Total number of reflections:                 2"), 0);
    EXPECT_EQ(find_prefix(b, "      Error reading line"), -1);
}

TEST(DamagedReflectionFiles, FcfLineWithoutItsNumbersGivesNoAgreementFactors) {
    write_file("d.fcf",
               "data_d\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
               " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n"
               "   1   0   0  100.00  121.00  2.00 o\n   0   1   0   64.00   x1.00  1.00 o\n");
    auto r = run_keywords("FCF_FILE d.fcf\n");
    auto b = block_after(r, "FCF_FILE D.FCF");
    EXPECT_GE(find_line(b, "  >> Values of reflection 2 cannot all be read: no R1, wR2 and no plot !"), 0);
    EXPECT_EQ(find_prefix(b, "      R1 ="), -1);
}

TEST(DamagedReflectionFiles, HklfFiveLineWithoutItsNumbersGivesNoCounts) {
    write_file("t.hkl", "   1   0   0   10.00    1.00   1\n   2   0   0   20.00    1.00  -2\n   2   1   0   2x.00\n");
    auto r = run_keywords("READ_HKLF5 t.hkl\n");
    auto b = block_after(r, "READ_HKLF5 T.HKL");
    EXPECT_GE(find_line(b, "      Error reading line 3 ! Program will stop reading file."), 0);
    EXPECT_EQ(find_prefix(b, "   . Total number of reflexions"), -1);
}

TEST(DamagedReflectionFiles, DifferenceOfADamagedFileWritesNothing) {
    write_file("one.hkl", "   1   0   0  100.00    3.00\n   2   0   0   50.00    1.00\n");
    write_file("two.hkl", "   1   0   0   40.00    4.00\n   2   0   0   4\n");
    write_file("HKL_diff.hkl", "earlier\n");
    auto r = run_keywords("HKL_DIFF one.hkl two.hkl\n");
    auto b = block_after(r, "HKL_DIFF ONE.HKL TWO.HKL");
    EXPECT_GE(find_line(b, "      Error reading line 2 of two.hkl ! Program will stop reading file."), 0);
    EXPECT_EQ(find_line(b, "  >> HKL_diff.hkl file has been created."), -1);
    EXPECT_EQ(odx_test::file_lines("HKL_diff.hkl"), std::vector<std::string>{"earlier"});
}

// A .raw file given alone is converted, and the program ends: a damaged or missing file
// ends it with status 1 and no converted file.
TEST(DamagedReflectionFiles, RawConversionOfADamagedOrMissingFileFails) {
    write_file("bad.raw", "   1   2   3   100.0  10.0    1" + cosines + "\n   2   2   3   100.0  10.0    1 0.1\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' bad.raw < /dev/null > screen.txt 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_GE(find_line(odx_test::file_lines("screen.txt"), "        Error reading line 2 ! Program will stop reading file."), 0);
    EXPECT_FALSE(std::filesystem::exists("bad_raw.HKL"));
    command = std::string("'") + TAVREX_BINARY + "' none.raw < /dev/null > screen.txt 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_GE(find_line(odx_test::file_lines("screen.txt"), "   >>> none.raw does not exist !"), 0);
}

// The reflection loop of a .P4P import: a record that its format cannot read, or that is cut
// short, stops the program with its number and leaves no import.cif holding part of the loop.
TEST(DamagedReflectionFiles, ImportLoopStopsAtADamagedRecord) {
    tavrex::init_program_defaults();
    tavrex::open_log(false);
    write_file("MY.P4P", "FILEID\n");
    write_file("MY.HKL", "   1   2   3  100.00   10.00   1\n   2   0   0   50.0\n   0   0   0    0.00    0.00   0\n");
    write_file("import.cif", "data_import\n");
    tavrex::saint_import = {"MY.P4P", "", false};
    tavrex::READ_SHELX_HKL("cos");
    auto previous = rt::set_stop_handler([](int code, std::string_view) { throw code; });
    int status = 0;
    try {
        tavrex::READ_SHELX_HKL("data");
    } catch (int code) {
        status = code;
    }
    rt::set_stop_handler(previous);
    rt::close_all();
    EXPECT_EQ(status, 1);
    EXPECT_GE(find_line(odx_test::file_lines("tavrex.log"), "        Error reading line 2 ! Program will stop reading file."), 0);
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
}

// The SHELX-format copy of a reflection file that cannot be created (a folder holds its
// name) fails the read: the copy is not announced and no list is used.
TEST(DamagedReflectionFiles, CopyThatCannotBeCreatedFailsTheRead) {
    write_file("nocopy.m91", "   1   2   3    100.0     10.0\n   2   0   0     50.0      5.0\n 999   0   0      0.0      0.0\n");
    std::filesystem::remove_all("nocopy_m91.hkl");
    ASSERT_TRUE(std::filesystem::create_directory("nocopy_m91.hkl"));
    auto r = run_keywords("FILE nocopy.m91 NO_STAT\nSEARCH_EXTI\n");
    std::filesystem::remove("nocopy_m91.hkl");
    auto b = block_after(r, "FILE NOCOPY.M91 NO_STAT");
    EXPECT_GE(find_line(b, "   >>> Error opening the nocopy_m91.hkl file <<<"), 0);
    EXPECT_EQ(find_prefix(b, "   ==> "), -1) << "a SHELX copy announced";
    EXPECT_EQ(find_prefix(b, "  >> Total number of reflections:"), -1);
}

}  // namespace
