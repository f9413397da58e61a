// Reflection-list tools run end to end by the built calculator: reading of the file kinds,
// read statistics, bad input, sorted files, look-up and selections, extinction rules and
// merging (expectations of the merging and of the rules from cctbx, tools/tavrex_hkl_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string dipyridyl_cell = "CELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE 0.71073\n";

void copy_fixture(const std::string& name, const std::string& as) {
    write_file(as, odx_test::file_text(std::string(TEST_DATA_DIR) + "/" + name));
}

// Lines after the echo of `command`, up to the next echo or the closing lines.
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

bool contains_line(const std::vector<std::string>& lines, const std::string& line) {
    return find_line(lines, line) >= 0;
}

std::map<std::string, std::string> expected_values(const std::string& name) {
    std::map<std::string, std::string> m;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/" + name))
        if (row.size() == 2) m[row[0]] = row[1];
    return m;
}

std::string pad8(const std::string& v) { return std::string(8 - v.size(), ' ') + v; }

TEST(ReflectionMerging, CountsAndRintAgreeWithCctbx) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    auto e = expected_values("hkl_dipyridyl_merge_expected.txt");
    auto r = run_keywords(dipyridyl_cell + "SPGR P 21/c\nFILE dipyridyl.hkl\nRINT\n");
    auto b = block_after(r, "RINT");
    EXPECT_TRUE(contains_line(b, "   ... R_internal calculation in P 21/c ..."));
    EXPECT_TRUE(contains_line(b, "  . Total number of reflections                        : " + pad8(e["total"])));
    EXPECT_TRUE(contains_line(b, "  . Number of valid independent reflections            : " + pad8(e["unique"])));
    EXPECT_TRUE(contains_line(b, "  . Number of equivalent          reflections          : " + pad8(e["equivalents"])));
    EXPECT_TRUE(contains_line(b, "  . Number of rejected (absences) reflections          : " + pad8(e["absences"])));
    EXPECT_TRUE(contains_line(b, "  . Mean redundancy                                    :        " + e["redundancy"]));
    EXPECT_TRUE(contains_line(b, "  . R_int (%)     =   " + e["r_int"]));
}

TEST(ReflectionMerging, MergedFileHoldsTheCctbxMeansOfEveryGroup) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    std::map<std::tuple<int, int, int>, std::pair<double, double>> merged;
    std::string groups;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_merge_expected.txt")) {
        if (row[0] == "merged")
            merged[{std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3])}] = {std::stod(row[4]), std::stod(row[5])};
        if (row[0] == "merged_groups") groups = row[1];
    }
    auto r = run_keywords(dipyridyl_cell + "SPGR P 21/c\nFILE dipyridyl.hkl\nMERGE\n");
    auto b = block_after(r, "MERGE");
    EXPECT_TRUE(contains_line(b, "  >>> merged HKL file: dipyridyl_merge.hkl"));
    auto lines = odx_test::file_lines("dipyridyl_merge.hkl");
    EXPECT_EQ(std::to_string(lines.size()), groups);
    int checked = 0;
    for (const auto& line : lines) {
        ASSERT_GE(line.size(), 28u) << line;
        std::tuple<int, int, int> hkl{std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)), std::stoi(line.substr(8, 4))};
        auto it = merged.find(hkl);
        ASSERT_NE(it, merged.end()) << line;
        // Single precision here, double precision there: the last printed digit may differ by one.
        EXPECT_NEAR(std::stod(line.substr(12, 8)), it->second.first, 0.0101) << line;
        EXPECT_NEAR(std::stod(line.substr(20, 8)), it->second.second, 0.0101) << line;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

TEST(ExtinctionSearch, RulesOfThePublishedGroupAreFlaggedAndNoOther) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    std::vector<int> implied, not_implied;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_rules_expected.txt"))
        for (std::size_t i = 1; i < row.size(); ++i) (row[0] == "implied" ? implied : not_implied).push_back(std::stoi(row[i]));
    ASSERT_FALSE(implied.empty());
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl\nSEARCH_EXTI\n");
    auto b = block_after(r, "SEARCH_EXTI");
    auto rule_line = [&](int n) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, " %2d  ", n);
        int i = find_prefix(b, prefix);
        return i < 0 ? std::string() : b[i];
    };
    auto flagged = [](const std::string& l) {
        return l.size() >= 6 && (l.substr(l.size() - 6) == "   <<<" || l.substr(l.size() - 6) == "   ???");
    };
    for (int n : implied) EXPECT_TRUE(flagged(rule_line(n))) << rule_line(n);
    for (int n : not_implied) EXPECT_FALSE(flagged(rule_line(n))) << rule_line(n);
    EXPECT_TRUE(contains_line(b, "       . criteria for I/sig  :            3."));
    EXPECT_TRUE(contains_line(b, std::string(38, ' ') + "all   odd     <I_odd>    <I_even>  <I_odd>/<I_even>"));
}

// A small SHELX file whose statistics are worked out by hand.
const std::string small_hkl =
    "   1   0   0  100.00   10.00\n"
    "   0   2   0   20.00   10.00\n"
    "   0   0   3   -5.00    0.00\n"
    "   1   1   1   30.00   10.00\n"
    "   0   0   0    0.00    0.00\n"
    "   5   5   5  999.00    1.00\n";

TEST(ReflectionReading, ShelxFileStatisticsEndAtTheZeroRecord) {
    write_file("small.hkl", small_hkl);
    auto r = run_keywords("FILE small.hkl NO_STAT\n");
    auto b = block_after(r, "FILE SMALL.HKL NO_STAT");
    const std::vector<std::string> expected = {
        "  >> HKL file name: small.hkl",
        "  ... Reading data (All negative intensities reflections will be treated as they are) ...",
        "     !! (   0   0   3) : strange sigma (      0.00 fixed to 0.01) !!",
        "  >> Total number of reflections:                 4",
        "  >> Number of reflections with I > 2sig.:        3  ( 75.00%)",
        "  >> Number of reflections with I > 3sig.:        2  ( 50.00%)",
        "  >> Number of reflections with I < 0.   :        1  ( 25.00%)",
        "                           . h_min, h_max:    0     1",
        "                           . k_min, k_max:    0     2",
        "                           . l_min, l_max:    0     3",
        "                           . Max. of intensity:          100.00",
        "                           . Min. of intensity:           -5.00",
        "                           . <F2>             :           36.25",
        "                           . <sig>            :            7.50",
    };
    int from = 0;
    for (const auto& line : expected) {
        int i = find_line(b, line, from);
        EXPECT_GE(i, 0) << line;
        if (i >= 0) from = i;
    }
    EXPECT_EQ(find_prefix(b, "                           . number of scans"), -1);
    EXPECT_EQ(find_prefix(b, "   ==> "), -1);  // a plain unscaled .hkl file is used as it is
}

TEST(ReflectionReading, NegOptionRaisesNegativeIntensities) {
    write_file("small.hkl", small_hkl);
    auto r = run_keywords("FILE small.hkl NEG NO_STAT OUT_3\n");
    auto b = block_after(r, "FILE SMALL.HKL NEG NO_STAT OUT_3");
    EXPECT_TRUE(contains_line(b, "  ... Reading data (All negative intensities reflections will be replaced by 0.0001) ..."));
    EXPECT_EQ(find_prefix(b, "     !! ("), -1);  // sigma raised to sqrt(0.0001)
    EXPECT_TRUE(contains_line(b, "  >> Number of reflections with I < 0.   :        0  (  0.00%)"));
    // OUT_3 echoes the third reflection as stored.
    EXPECT_TRUE(contains_line(b, "       3     0   0   3        0.00010        0.01000   0"));
}

TEST(ReflectionReading, LargeIntensitiesAreScaledIntoTheShelxCopy) {
    write_file("big.hkl", "   1   0   0123456.7    10.0\n   2   0   0    50.0     1.0\n");
    auto r = run_keywords("FILE big.hkl NO_STAT\n");
    auto b = block_after(r, "FILE BIG.HKL NO_STAT");
    EXPECT_TRUE(contains_line(b, "   ==> big_SX.hkl FILE has been created (SHELX format)"));
    EXPECT_TRUE(contains_line(b, "   >> F2 and sigmas have been divided by 10."));
    auto copy = odx_test::file_lines("big_SX.hkl");
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], "   1   0   012345.67    1.00   0 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000");
    EXPECT_EQ(copy[1], "   2   0   0    5.00    0.10   0 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000");
}

TEST(ReflectionReading, EveryFileKindGivesItsShelxCopy) {
    struct Case {
        std::string name, text, copy;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a.m91", "   1   2   3    100.0     10.0 extra\n   2   0   0     50.0      5.0\n 999   0   0      0.0      0.0\n",
         "a_m91.hkl", {"   1   2   3   10.00    1.00", "   2   0   0    5.00    0.50"}},
        {"b.m95",
         "     1   1   2   3   1.00   2.00   3.00   4.00   0.123456E+03   0.123000E+02     0.500 1 2\nsecond line\n",
         "b_m95.hkl", {"   1   2   3   12.35    1.23"}},
        {"c.int", "title\n(3I4,2F8.2,I4)\n0.71073\n   1   2   3  100.00   10.00   1\n   3   2   1   40.00    4.00   2\n",
         "c_int.hkl", {"   1   2   3  100.00   10.00", "   3   2   1   40.00    4.00"}},
        {"d.col", "     1   1   2   3    100.00     10.00    0.00    0.00    0.00    0.00\n", "d_col.hkl",
         {"   1   2   3  100.00   10.00"}},
        {"e.raw", "   1   2   3   100.0  10.0    1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n", "e_raw.hkl",
         {"   1   2   3  100.00   10.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"}},
        {"f.cif",
         "data_x\n_diffrn_radiation_wavelength 0.71073\n_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_refln_index_h\n_refln_index_k\n"
         "_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n_refln_scale_group_code\n"
         "   1    2    3   100.00    10.00    1\n   2    0    0    50.00     5.00    1\n",
         "import.hkl", {"   1   2   3  100.00   10.00   1", "   2   0   0   50.00    5.00   1"}},
    };
    for (const auto& c : cases) {
        write_file(c.name, c.text);
        auto r = run_keywords("FILE " + c.name + " NO_STAT\n");
        EXPECT_GE(find_line(r.log, "   ==> " + c.copy + " FILE has been created (SHELX format)"), 0) << c.name;
        EXPECT_EQ(odx_test::file_lines(c.copy), c.lines) << c.name;
    }
}

TEST(ReflectionReading, SixColumnFileWithShortFormatTakesTheCode) {
    // FMT=(3I4,2F8.2) on six columns reads as (3I4,2F8.4,I4): numbers without a point
    // take four implied decimals.
    write_file("six.hkl", "   1   2   3  123456    1000   7\n");
    auto r = run_keywords("FILE six.hkl FMT=(3I4,2F8.2) NO_STAT\n");
    auto b = block_after(r, "FILE SIX.HKL FMT=(3I4,2F8.2) NO_STAT");
    EXPECT_TRUE(contains_line(b, "                           . number of scans:   7"));
    EXPECT_TRUE(contains_line(b, "                           . Max. of intensity:           12.35"));
}

TEST(ReflectionReading, BadInputGivesItsMessage) {
    struct Case {
        std::string name, text, keywords, message;
    };
    const std::vector<Case> cases = {
        {"empty.hkl", "", "FILE empty.hkl\n", " > Problem reading HKL file in free format !"},
        {"letters.hkl", "   1   2   3  100.00   10.00\n   1   2   4  1x0.00   10.00\n", "FILE letters.hkl\n",
         "      Error reading line 2 ! Program will stop reading file."},
        {"free.hkl", "1 2 3 100\n", "FILE free.hkl FREE\n",
         " > Problem reading HKL file in free format : at least 5 columns have to be present !"},
        {"data.txt", "   1   2   3  100.00   10.00\n", "FILE data.txt\n", "  >>>> Unknown extension for data file <<<<"},
        {"x.hkl", "", "FILE missing.hkl\n", " >>> missing.hkl does not exist !"},
        {"x.hkl", "", "FILE\n", "  Warning: Argument(s) is(are) mandatory for FILE keyword ..."},
        {"bad.int", "title\n(3I4,2F8.2)\n0.7\n   1   2   3  abc\n", "FILE bad.int\n",
         "      Error reading line 1 ! Program will stop reading file."},
        {"bad.m91", "   1   2   3    1x0.0     10.0\n", "FILE bad.m91\n",
         "      Error reading line 1 ! Program will stop reading file."},
        {"short.int", "title\n", "FILE short.int\n", " > Problem reading the header lines of the INT file !"},
        {"x.hkl", "   1   2   3  100.00   10.00\n", "FILE x.hkl\nRINT\n",
         "  !! SPGR keyword mandatory for the Rint calculation procedure !!"},
        {"x.hkl", "   1   2   3  100.00   10.00\n", "SPGR P 1\nFILE x.hkl\nRINT\n",
         "  !! CELL keyword mandatory for the Rint calculation procedure !!"},
        {"x.hkl", "", "SEARCH_EXTI\n", "  !! FILE keyword mandatory for the search extinctions procedure !!"},
        {"x.hkl", "", "FIND_HKL 1 2\n", "  Warning: 3 arguments are mandatory for FIND_HKL keyword ..."},
        {"x.hkl", "", "FIND_HKL_LIST 34\n", "... Wrong selection rule number ..."},
    };
    for (const auto& c : cases) {
        write_file(c.name, c.text);
        auto r = run_keywords(c.keywords);
        EXPECT_GE(find_line(r.log, c.message), 0) << c.keywords;
        EXPECT_GE(find_prefix(r.log, "   All TAVREX results are stored"), 0) << c.keywords << ": the run did not end";
    }
}

TEST(SortedFiles, SortByDWritesTheListInIncreasingD) {
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   3   0   0   20.00    2.00\n   2   0   0   50.00    5.00\n");
    // The d range is asked for: 0 0 keeps the experimental range.
    auto r = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSORT d\n", "0 0\n");
    auto b = block_after(r, "SORT D");
    EXPECT_TRUE(contains_line(b, "  >>> SORT HKL file in increasing d(A) and create s_sort_d.hkl file ..."));
    EXPECT_TRUE(contains_line(b, "  >>> s_sort_d.hkl file has been created."));
    EXPECT_TRUE(contains_line(b, "     . number of reflections          :        3"));
    EXPECT_TRUE(contains_line(b, "     . number of excluded reflections :        0 (  0.000%)"));
    EXPECT_TRUE(contains_line(b, "  Experimental d_hkl(A) shell:             3.33333  10.00000"));
    EXPECT_EQ(odx_test::file_lines("s_sort_d.hkl"),
              (std::vector<std::string>{"   3   0   0   20.00    2.00   0", "   2   0   0   50.00    5.00   0",
                                        "   1   0   0  100.00   10.00   0"}));
}

TEST(SortedFiles, ShellKeepsTheGivenRange) {
    write_file("s.hkl", "   1   0   0  100.00   10.00\n   3   0   0   20.00    2.00\n   2   0   0   50.00    5.00\n");
    auto r = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE s.hkl NO_STAT\nSHELL INT 30 200 OUT\n");
    auto b = block_after(r, "SHELL INT 30 200 OUT");
    EXPECT_TRUE(contains_line(b, "  >>  Expected Intensity cut-off min. and max. values:   30.00000 200.00000"));
    EXPECT_TRUE(contains_line(b, "  List of excluded reflections:"));
    EXPECT_TRUE(contains_line(b, "    3   0   0   20.00    2.00"));
    EXPECT_TRUE(contains_line(b, "     . number of excluded reflections :        1 ( 33.333%)"));
    EXPECT_EQ(odx_test::file_lines("s_shell_i.hkl"),
              (std::vector<std::string>{"   1   0   0  100.00   10.00   0", "   2   0   0   50.00    5.00   0"}));
}

const std::string p21_hkl =
    "   0   1   0   50.00   10.00\n"   // 0k0, k odd: absent in P21
    "   0   2   0  400.00   10.00\n"
    "   0   3   0    1.00    1.00\n"
    "   1   2   3  300.00   10.00\n"
    "  -1   2  -3  280.00   10.00\n"
    "   1  -2   3  320.00   10.00\n"
    "   2   1   0   -4.00    2.00\n";

TEST(ReflectionLookup, FindEquivalentsAndSelections) {
    write_file("p.hkl", p21_hkl);
    auto r = run_keywords(
        "SPGR P 21\nFILE p.hkl NO_STAT\nFIND_HKL 1 2 3 EQUIV\nFIND_HKL H 2 L\nEQUIV_HKL 1 2 3\nHKL_NEG\n"
        "ABSENT_HKL OUT\nHKL_POS 20\n");
    auto f = block_after(r, "FIND_HKL 1 2 3 EQUIV");
    EXPECT_TRUE(contains_line(f, "  ... Search for reflections:    1   2   3"));
    EXPECT_TRUE(contains_line(f, "        1       4     1   2   3    300.00   10.00    30.000       0"));
    EXPECT_TRUE(contains_line(f, "        2       5    -1   2  -3    280.00   10.00    28.000       0"));
    // In P21 (unique axis b) 1 -2 3 is the Friedel mate of -1 2 -3: not equivalent without FRIEDEL.
    EXPECT_EQ(find_prefix(f, "        3"), -1);
    EXPECT_TRUE(contains_line(f, "    . Rint     =     3.45"));
    EXPECT_TRUE(contains_line(f, "    . <F2>     =   290.00"));
    auto pattern = block_after(r, "FIND_HKL H 2 L");
    EXPECT_TRUE(contains_line(pattern, " ... Search for reflections:  H    2    L"));
    EXPECT_TRUE(contains_line(pattern, "        1       2     0   2   0    400.00   10.00    40.000       0"));
    EXPECT_TRUE(contains_line(pattern, "        3       5    -1   2  -3    280.00   10.00    28.000       0"));
    EXPECT_EQ(find_prefix(pattern, "        4"), -1);
    auto e = block_after(r, "EQUIV_HKL 1 2 3");
    EXPECT_TRUE(contains_line(e, "    1     1   2   3"));
    EXPECT_TRUE(contains_line(e, "    2    -1   2  -3"));
    auto neg = block_after(r, "HKL_NEG");
    EXPECT_TRUE(contains_line(neg, "   . Number of negative intensity reflections:        1"));
    auto absent = block_after(r, "ABSENT_HKL OUT");
    EXPECT_TRUE(contains_line(absent, "   . Number of systematic absence violations:        1"));
    EXPECT_TRUE(contains_line(absent, "   . Number of authorized reflections:               6"));
    EXPECT_TRUE(contains_line(absent, "        1       1     0   1   0   50.00   10.00"));
    auto pos = block_after(r, "HKL_POS 20");
    EXPECT_TRUE(contains_line(pos, "   . Number of positive intensity reflections:        4"));
    EXPECT_TRUE(contains_line(pos, "     Criteria: F2/sig >  20."));
}

TEST(RuleSelection, WrittenAndSuppressedFilesPartitionTheList) {
    write_file("p.hkl", p21_hkl);
    auto r = run_keywords("FILE p.hkl NO_STAT\nFIND_HKL_LIST 2 WRITE SUPPRESS OUT\nLIST_EXTI\n");
    auto b = block_after(r, "FIND_HKL_LIST 2 WRITE SUPPRESS OUT");
    EXPECT_TRUE(contains_line(b, "  ... Search for reflections:   0k0     k=2n+1  . 21  ."));
    EXPECT_TRUE(contains_line(b, "         . number of reflections:        1"));
    EXPECT_TRUE(contains_line(b, "       1        1     0   1   0   50.00   10.00"));
    EXPECT_TRUE(contains_line(b, "  > The p_exti_2.hkl file has been created."));
    EXPECT_TRUE(contains_line(b, "  > The p_suppress_exti_2.hkl file has been created."));
    auto kept = odx_test::file_lines("p_exti_2.hkl");
    auto rest = odx_test::file_lines("p_suppress_exti_2.hkl");
    EXPECT_EQ(kept, (std::vector<std::string>{"   0   1   0   50.00   10.00   0"}));
    EXPECT_EQ(rest.size(), 6u);
    auto list = block_after(r, "LIST_EXTI");
    EXPECT_TRUE(contains_line(list, "  #1  h00     h=2n+1  21 .  ."));
    EXPECT_TRUE(contains_line(list, " #33  hkl    k=2n+1 and l=2n+1"));
}

TEST(Statistics, FriedelPairsAndAgreementWithTheGroup) {
    write_file("p.hkl", p21_hkl);
    auto r = run_keywords("CELL 5 6 7 90 100 90\nWAVE 0.71073\nSPGR P 21\nFILE p.hkl NO_STAT\nFRIEDEL\n");
    auto file = block_after(r, "FILE P.HKL NO_STAT");
    EXPECT_TRUE(contains_line(file, "  Reflections in agreement with P 21 space group:"));
    EXPECT_TRUE(contains_line(file, "  >> Systematic absence violations:               2"));
    auto b = block_after(r, "FRIEDEL");
    EXPECT_TRUE(contains_line(b, "   ... Get Friedel pairs number in P 21 ..."));
    // 1 2 3 with -1 2 -3 and its mate 1 -2 3: one measured Friedel pair.
    EXPECT_TRUE(contains_line(b, "  . Number of valid Friedel pairs with I>2sig:        1"));
    EXPECT_GE(find_prefix(b, "  . Number of valid Friedel pairs            :        1  ("), 0);
}

}  // namespace

namespace {

TEST(SpaceGroupSearch, PublishedGroupOfTheDataComesFirst) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\nSEARCH_SPGR MONO GET\nRINT\n");
    auto b = block_after(r, "SEARCH_SPGR MONO GET");
    EXPECT_TRUE(contains_line(b, "    Crystal system tested       : Monoclinic"));
    EXPECT_TRUE(contains_line(b, "    Number of Space Group tested: 148"));
    EXPECT_TRUE(contains_line(b, "  1.    14                   P 1 21/c 1            -P 2ybc             106     Y"));
    EXPECT_TRUE(contains_line(b, "   => MOST PROBABLE SPACE GROUP: P 1 21/c 1"));
    // The group found becomes the current group: merging works in it.
    EXPECT_TRUE(contains_line(block_after(r, "RINT"), "   ... R_internal calculation in P 1 21/c 1 ..."));
}

TEST(SpaceGroupSearch, TooFewGoodReflections) {
    write_file("w.hkl", "   1   0   0    1.00    1.00\n   0   1   0    1.00    1.00\n");
    auto r = run_keywords("FILE w.hkl NO_STAT\nSEARCH_SPGR ORTHO\n");
    EXPECT_TRUE(contains_line(block_after(r, "SEARCH_SPGR ORTHO"),
                              "Too few GOOD reflections! Humm..., re-measure your crystal or another one!"));
    auto t = run_keywords("FILE w.hkl NO_STAT\nSEARCH_SPGR TRIC\n");
    EXPECT_TRUE(contains_line(block_after(t, "SEARCH_SPGR TRIC"), "  > triclinic case: only P1 and P-1 space groups available !"));
}

TEST(MonoclinicAngle, OnlyTheAngleAwayFrom90IsTested) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\nSEARCH_MONO\n");
    auto b = block_after(r, "SEARCH_MONO");
    EXPECT_TRUE(contains_line(b, "     => Angle beta   (  96.91600) too far from 90.0 deg. !! [delta_max =  2.50]"));
    EXPECT_TRUE(contains_line(b, "   >> Probable monoclinic angle : beta (no transformation)"));
}

TEST(FcfFile, AgreementFactorsOfThePublishedRefinement) {
    write_file("dipyridyl.fcf", odx_test::file_text("/work/shared/data/sx-xray-dipyridyl/S2dipyridyl.fcf"));
    if (odx_test::file_lines("dipyridyl.fcf").empty()) GTEST_SKIP() << "shared data not present";
    auto r = run_keywords("FCF_FILE dipyridyl.fcf\n");
    auto b = block_after(r, "FCF_FILE DIPYRIDYL.FCF");
    // SHELXL's own R1 over all 4508 reflections is 0.0339 (_refine_ls_R_factor_all).
    EXPECT_TRUE(contains_line(b, "      R1 =     0.0339"));
    EXPECT_GE(find_prefix(b, "     wR2 = "), 0);
}

TEST(FcfFile, BlankLineEndsTheLoopAndOutListsReflections) {
    write_file("s.fcf",
               "data_s\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
               " _refln_F_squared_meas\n _refln_F_squared_sigma\n  _refln_observed_status\n"
               "   1   0   0  100.00  121.00  2.00 o\n   0   1   0   64.00   -1.00  1.00 o\n\n   0   0   1  9.0 9.0 1.0 o\n");
    auto r = run_keywords("FCF_FILE s.fcf OUT_1\n");
    auto b = block_after(r, "FCF_FILE S.FCF OUT_1");
    EXPECT_TRUE(contains_line(b, "         1     1   0   0         100.00         121.00           2.00"));
    EXPECT_TRUE(contains_line(b, "         2     0   1   0          64.00          -1.00           1.00"));
    EXPECT_EQ(find_prefix(b, "         3"), -1);
    // R1 = (|11 - 10| + |0 - 8|) / 11; negative F2 measured counts Fo as 0.
    EXPECT_TRUE(contains_line(b, "      R1 =     0.8182"));
}

TEST(TwinFiles, HklfFiveFromIdentityOverlapsEverything) {
    write_file("t.hkl", "   1   2   3  100.00   10.00\n   0   0   3   50.00    5.00\n");
    auto r = run_keywords("FILE t.hkl NO_STAT\nHKLF5 1 0 0 0 1 0 0 0 1\nREAD_HKLF5 t_hklf5.hkl OUT\n");
    EXPECT_EQ(odx_test::file_lines("t_hklf5.hkl"),
              (std::vector<std::string>{"   1   2   3  100.00   10.00  -2", "   1   2   3  100.00   10.00   1",
                                        "   0   0   3   50.00    5.00  -2", "   0   0   3   50.00    5.00   1"}));
    auto b = block_after(r, "HKLF5 1 0 0 0 1 0 0 0 1");
    EXPECT_TRUE(contains_line(b, "      . number of overlapped reflections=      2"));
    EXPECT_TRUE(contains_line(b, "      . number of single reflections=          0"));
    auto read = block_after(r, "READ_HKLF5 T_HKLF5.HKL OUT");
    EXPECT_TRUE(contains_line(read, "   . Total number of reflexions                   =      4"));
    EXPECT_TRUE(contains_line(read, "   . Number of common reflexions                  =      2"));
    EXPECT_TRUE(contains_line(read, "   . Number of clusters of reflexions             =      0"));
    EXPECT_TRUE(contains_line(read, "   . Number of domains                            =      2"));
}

TEST(TwinFiles, ReadHklfFiveCountsClustersAndDomains) {
    write_file("c.hkl",
               "   1   0   0   10.00    1.00   1\n   2   0   0   20.00    1.00  -3\n   2   1   0   20.00    1.00  -2\n"
               "   2   0   1   20.00    1.00   1\n   3   0   0   30.00    1.00   2\n");
    auto r = run_keywords("READ_HKLF5 c.hkl\n");
    auto b = block_after(r, "READ_HKLF5 C.HKL");
    EXPECT_TRUE(contains_line(b, "   . Effective number of observed reflexions      =      3"));
    // The record that opens a group raises the domain count (-3); the records inside do not.
    EXPECT_TRUE(contains_line(b, "   . Number of domains                            =      3"));
    EXPECT_TRUE(contains_line(b, "   . Number of individual reflexions in domain  3 =      0"));
    EXPECT_TRUE(contains_line(b, "   . Number of individual reflexions in domain  1 =      1"));
    EXPECT_TRUE(contains_line(b, "   . Number of individual reflexions in domain  2 =      1"));
    EXPECT_TRUE(contains_line(b, "   . Number of clusters of reflexions             =      1"));
}

TEST(TwinFiles, ObverseReverseClasses) {
    write_file("o.hkl", "   0   0   3  100.00   10.00\n   1   0   1   40.00    4.00\n   0   1   1   20.00    2.00\n"
                        "   1   0   0    5.00    1.00\n");
    auto r = run_keywords("FILE o.hkl NO_STAT\nOBV_REV\n");
    EXPECT_EQ(odx_test::file_lines("o_hklf5.hkl"),
              (std::vector<std::string>{
                  "   0   0   3  100.00   10.00  -2 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000",
                  "   0   0   3  100.00   10.00   1 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000",
                  "   1   0   1   40.00    4.00   1 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000",
                  "   0   1   1   20.00    2.00   2 0.00000 0.00000 0.00000 0.00000 0.00000 0.00000"}));
    auto b = block_after(r, "OBV_REV");
    EXPECT_TRUE(contains_line(b, "   ANALYSIS OF THE        4 reflections:"));
    // obverse: 003 and 101 (mean 70); reverse: 003 and 011 (mean 60).
    EXPECT_TRUE(contains_line(b, "       . from mean intensities:             0.462"));
}

TEST(DifferenceFile, CommonReflectionsOfTwoFiles) {
    write_file("one.hkl", "   1   0   0  100.00    3.00\n   2   0   0   50.00    1.00\n   1   0   0   90.00    3.00\n");
    write_file("two.int", "title\n(3I4,2F8.2)\n0.7\n   1   0   0   40.00    4.00\n   1   0   0   10.00    4.00\n");
    auto r = run_keywords("HKL_DIFF one.hkl two.int\n");
    EXPECT_TRUE(contains_line(block_after(r, "HKL_DIFF ONE.HKL TWO.INT"), "  >> HKL_diff.hkl file has been created."));
    EXPECT_EQ(odx_test::file_lines("HKL_diff.hkl"),
              (std::vector<std::string>{"   1   0   0   60.00    5.00", "   1   0   0   50.00    5.00"}));
}

}  // namespace
