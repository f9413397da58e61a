// Agreement factors of a refinement's .fcf file and quoted reflection-file names, run by
// the built calculator.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

std::string fcf(const std::string& rows) {
    return "loop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
           " _refln_F_squared_meas\n _refln_F_squared_sigma\n _refln_observed_status\n" +
           rows;
}

TEST(FcfAgreement, ReflectionWithoutSigmaIsLeftOutOfWR2Only) {
    struct fcf_case {
        std::string rows, r1, wr2;
    };
    // R1 = sum|Fo - Fc| / sum Fo; wR2 = sqrt(sum w (Fo2 - Fc2)^2 / sum w Fo2^2), w = 1/sig^2.
    const std::vector<fcf_case> cases = {
        {"   2   0   0  100.00  81.00  1.00 o\n   3   0   0   25.00  36.00  2.00 o\n", "0.1333", "0.2384"},
        // Sigma 0: 2/15 still, but only the first reflection weighs in wR2: sqrt(361/6561).
        {"   2   0   0  100.00  81.00  1.00 o\n   3   0   0   25.00  36.00  0.00 o\n", "0.1333", "0.2346"},
        // A last line cut after F2 calculated: its values are not known, no agreement factors.
        {"   2   0   0  100.00  81.00  1.00 o\n   3   0   0   25.00\n", "", ""},
    };
    for (const auto& c : cases) {
        write_file("s.fcf", fcf(c.rows));
        auto r = run_keywords("FCF_FILE s.fcf\n");
        if (c.r1.empty()) {
            EXPECT_GE(find_line(r.log, "  >> Values of reflection 2 cannot all be read: no R1, wR2 and no plot !"), 0)
                << c.rows;
            EXPECT_EQ(find_prefix(r.log, "      R1 ="), -1) << c.rows;
            continue;
        }
        EXPECT_GE(find_line(r.log, "      R1 =     " + c.r1), 0) << c.rows;
        EXPECT_GE(find_line(r.log, "     wR2 =     " + c.wr2), 0) << c.rows;
    }
}

TEST(FcfAgreement, LineWithUnreadableValuesStillCountsAsAReflection) {
    // Reading stops at "x1.00": h k l and F2 calculated are kept, the rest stays 0, and the
    // reading of the file goes on with the next line.
    write_file("d.fcf", fcf("   1   0   0  100.00  121.00  2.00 o\n   0   1   0   64.00   x1.00  1.00 o\n"
                            "   0   0   1   49.00   36.00  1.00 o\n"));
    auto r = run_keywords("FCF_FILE d.fcf OUT_1 PLOT\n");
    const auto& b = r.log;
    const std::vector<std::string> listed = {
        "         1     1   0   0         100.00         121.00           2.00",
        "         2     0   1   0          64.00           0.00           0.00",
        "         3     0   0   1          49.00          36.00           1.00",
    };
    int at = find_line(b, listed[0]);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, static_cast<int>(b.size()));
    EXPECT_EQ(b[static_cast<std::size_t>(at + 1)], listed[1]);
    EXPECT_EQ(b[static_cast<std::size_t>(at + 2)], listed[2]);
    EXPECT_GE(find_line(b, "  >> Values of reflection 2 cannot all be read: no R1, wR2 and no plot !"), 0);
    EXPECT_EQ(find_prefix(b, "      Error reading line"), -1);
    EXPECT_EQ(find_prefix(b, "      R1 ="), -1);
    EXPECT_FALSE(std::filesystem::exists("d_FCF.zgf"));
    EXPECT_NE(r.status, 0);
}

TEST(QuotedNames, ApostrophesAndDoubleQuotesAreNotPartOfTheName) {
    write_file("s.fcf", fcf("   2   0   0  100.00  81.00  1.00 o\n"));
    write_file("s.hkl", "   1   0   0  100.00   10.00\n");
    for (const std::string line : {"FCF_FILE 's.fcf'\n", "FCF_FILE \"s.fcf\"\n"}) {
        auto r = run_keywords(line);
        EXPECT_GE(find_line(r.log, "  >> FCF file name: s.fcf"), 0) << line;
    }
    auto r = run_keywords("FILE 's.hkl' NO_STAT\n");
    EXPECT_GE(find_line(r.log, "  >> HKL file name: s.hkl"), 0);
}

TEST(FcfAgreement, FileNamesKeepTheLetterCaseTyped) {
    // On folders that tell the case apart a mixed-case name is found only as typed.
    write_file("Mixed.hkl", "   1   0   0  100.00   10.00\n");
    write_file("Mixed.fcf", fcf("   2   0   0  100.00  81.00  1.00 o\n"));
    auto r = run_keywords("FILE Mixed.hkl NO_STAT\nFCF_FILE Mixed.fcf\n");
    EXPECT_GE(find_line(r.log, "  >> HKL file name: Mixed.hkl"), 0);
    EXPECT_GE(find_line(r.log, "  >> FCF file name: Mixed.fcf"), 0);
    for (const std::string& l : r.log) EXPECT_EQ(l.find("does not exist"), std::string::npos) << l;
}

}  // namespace
