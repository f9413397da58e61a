// Agreement of symmetry-equivalent reflections on small lists whose figures are worked out
// by hand, run end to end by the built calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// In P 2/m: 1 2 3, -1 2 -3 and 1 -2 3 (100, 110, 90, sigma 1) are one group of mean 100,
// scatter sqrt(200/3) = 8.165; 2 0 0 and -2 0 0 (100, 101, sigma 2) a second group of mean
// 100.5 whose scatter 0.5 is below its members' mean sigma 2. R_int = (20 + 1) / (300 + 201);
// <sig> = (8.165 + 2) / 2.
TEST(ReflectionAgreement, GroupSigmaIsTheLargerOfScatterAndMembersMeanSigma) {
    write_file("m.hkl", "   1   2   3  100.00    1.00\n  -1   2  -3  110.00    1.00\n   1  -2   3   90.00    1.00\n"
                        "   2   0   0  100.00    2.00\n  -2   0   0  101.00    2.00\n");
    auto r = run_keywords("CELL 10 11 12 90 100 90\nWAVE 0.71073\nSPGR P 2/m\nFILE m.hkl NO_STAT\nRINT\n");
    EXPECT_GE(find_line(r.log, "  . Number of valid independent reflections            :        2"), 0);
    EXPECT_GE(find_line(r.log, "  . R_int (%)     =   4.19"), 0);
    EXPECT_GE(find_line(r.log, "  . <sig> for equiv. reflections   =     5.08"), 0);
}

// The same figure on a real list, against cctbx's grouping (tools/tavrex_hkl_group_sigma.py).
TEST(ReflectionAgreement, MeanGroupSigmaOfARealListAgreesWithCctbx) {
    write_file("dipyridyl.hkl", odx_test::file_text(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_unmerged.hkl"));
    std::string expected;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_group_sigma_expected.txt"))
        if (row.size() == 2 && row[0] == "mean_group_sigma") expected = row[1];
    ASSERT_FALSE(expected.empty());
    auto r = run_keywords("CELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE 0.71073\nSPGR P 21/c\nFILE dipyridyl.hkl NO_STAT\nRINT\n");
    EXPECT_GE(find_line(r.log, "  . <sig> for equiv. reflections   = " + std::string(8 - expected.size(), ' ') + expected), 0);
}

// A cell or wavelength given after the list was read: its angles are those of the new
// values. In P 2 1 1, 1 1 1 and 1 -1 -1 are equivalent; under beta 110 their theta differ by
// about 0.9 degrees, so angles left from that cell would merge none of the four pairs.
TEST(ReflectionAgreement, NewCellOrWavelengthAfterTheFileGivesTheAnglesAgain) {
    write_file("p211.hkl", "   1   1   1  100.00    5.00\n   1  -1  -1  200.00    5.00\n   2   1   0  300.00    5.00\n"
                           "   2  -1   0  320.00    5.00\n   0   1   2  150.00    5.00\n   0  -1  -2  120.00    5.00\n"
                           "   1   2   3   80.00    4.00\n   1  -2  -3   90.00    4.00\n");
    const std::string cell = "CELL 10 10 10 90 90 90\n", wave = "WAVE 0.71073\n", rest = "SPGR P 2 1 1\nFILE p211.hkl\n";
    auto figures = [](const std::vector<std::string>& log) {
        std::vector<std::string> lines;
        for (const char* prefix : {"  . Number of equivalent          reflections          :", "  . R_int (%)     =",
                                   "  . Theta_min:", "  . Theta_max:"}) {
            int i = find_prefix(log, prefix);
            lines.push_back(i < 0 ? std::string("missing ") + prefix : log[i]);
        }
        return lines;
    };
    auto reference = figures(run_keywords(wave + cell + rest + "RINT\n").log);
    ASSERT_EQ(reference[0], "  . Number of equivalent          reflections          :        8");
    for (const std::string& keywords : {wave + "CELL 10 10 10 90 110 90\n" + rest + cell + "RINT\n",
                                        "WAVE 1.5406\n" + cell + rest + wave + "RINT\n",
                                        wave + "CELL 10 10 10 90 110 90\n" + rest + "RINT\n" + cell + "RINT\n"}) {
        auto r = run_keywords(keywords);
        ASSERT_EQ(r.status, 0) << keywords;
        // The figures of the last RINT.
        int last = -1;
        for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
            if (r.log[i] == "    >> Input command: RINT") last = i;
        ASSERT_GE(last, 0) << keywords;
        EXPECT_EQ(figures(std::vector<std::string>(r.log.begin() + last, r.log.end())), reference) << keywords;
    }
}

}  // namespace
