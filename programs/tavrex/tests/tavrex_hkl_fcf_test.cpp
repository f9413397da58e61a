// Agreement factors of a refinement's .fcf file and quoted reflection-file names, run by
// the built calculator.
#include <gtest/gtest.h>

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
        // A last line cut after F2 calculated is refused: no agreement factors.
        {"   2   0   0  100.00  81.00  1.00 o\n   3   0   0   25.00\n", "", ""},
    };
    for (const auto& c : cases) {
        write_file("s.fcf", fcf(c.rows));
        auto r = run_keywords("FCF_FILE s.fcf\n");
        if (c.r1.empty()) {
            EXPECT_GE(find_line(r.log, "      Error reading line 2 ! Program will stop reading file."), 0) << c.rows;
            EXPECT_EQ(find_prefix(r.log, "      R1 ="), -1) << c.rows;
            continue;
        }
        EXPECT_GE(find_line(r.log, "      R1 =     " + c.r1), 0) << c.rows;
        EXPECT_GE(find_line(r.log, "     wR2 =     " + c.wr2), 0) << c.rows;
    }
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

}  // namespace
