// Reflection-list tools run end to end by the built calculator: reading of the file kinds,
// read statistics, bad input, sorted files, look-up and selections, extinction rules and
// merging (expectations of the merging and of the rules from cctbx, tools/tavrex_hkl_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "text/string_utilities.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Cell of the dipyridyl data, with beta as the one angle away from 90. It holds no SPGR line:
// tests that merge add one, while the group and extinction searches have to work without it.
const std::string dipyridyl_cell = "CELL 15.8489 5.5008 23.118 90 96.916 90\nWAVE 0.71073\n";

// Puts a fixture into the working directory under a short name. The name matters because output
// files are built from its stem, as dipyridyl_merge.hkl is from dipyridyl.hkl.
void copy_fixture(const std::string& name, const std::string& as) {
    write_file(as, odx_test::file_text(std::string(TEST_DATA_DIR) + "/" + name));
}

// Lines after the echo of `command`, up to the next echo or the closing lines.
std::vector<std::string> block_after(const run_result& r, const std::string& command) {
    // The command has to be given as the log echoes it, in capitals even when the keyword line was
    // typed in lower case. With a command that occurs twice, the block is that of the first echo
    // found.
    int start = find_line(r.log, "    >> Input command: " + command);
    std::vector<std::string> lines;
    // An unknown command gives an empty block. Checks for a line then fail, but a check that a
    // line is absent holds, so such a check needs a positive one on the same block to mean
    // anything.
    if (start < 0) return lines;
    for (int i = start + 1; i < static_cast<int>(r.log.size()); ++i) {
        // rfind with position 0 tests for a prefix without scanning the rest of the line. Either
        // prefix ends the block, so messages of the next command cannot be taken for those of this
        // one.
        if (r.log[i].rfind("    >> Input command:", 0) == 0 || r.log[i].rfind("   All TAVREX results", 0) == 0) break;
        lines.push_back(r.log[i]);
    }
    return lines;
}

bool contains_line(const std::vector<std::string>& lines, const std::string& line) {
    return find_line(lines, line) >= 0;
}

// Reads the name and value rows of an expectation file as text, so the numbers are compared
// exactly as they are printed. Rows with another number of cells, such as the merged reflections,
// are passed over, and a repeated name keeps its last value.
std::map<std::string, std::string> expected_values(const std::string& name) {
    std::map<std::string, std::string> m;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/" + name))
        if (row.size() == 2) m[row[0]] = row[1];
    return m;
}

// Right-justifies a count in eight columns, so 5435 gets four blanks in front. The text must not
// be longer than eight characters, because the unsigned difference would wrap around to a huge
// blank count.
std::string pad8(const std::string& v) { return std::string(8 - v.size(), ' ') + v; }

// Counts, redundancy and R_int are compared as printed text, so the number of decimals in the
// expectation file has to match the log. A name missing from that file yields an empty string
// through operator[], and the line built from it is then not found.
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

// RINT and FRIEDEL with a crystal-system word work in the group of lowest symmetry of
// that system; the lattice letter is that of a Bravais lattice read from a file, so a
// centred group given by SPGR alone lends none. A word of no system (monoc) counts as triclinic.
TEST(ReflectionMerging, CrystalSystemWordSetsTheGroupOfRintAndFriedel) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    struct Case {
        const char* group;
        const char* line;
        const char* heading;
    } cases[] = {
        {"C 2/c", "RINT MONO", "   ... R_internal calculation in P 2 ..."},
        {"C 2/c", "R_INT Ortho", "   ... R_internal calculation in P 2 2 2 ..."},
        {"C 2/c", "RINT cubique", "   ... R_internal calculation in P 2 3 ..."},
        {"C 2/c", "RINT monoc", "   ... R_internal calculation in P 1 ..."},
        {"C 2/c", "RINT TRICLINIC", "   ... R_internal calculation in P 1 ..."},
        {"P 21", "FRIEDEL XYZ", "   ... Get Friedel pairs number in P 1 ..."},
        {"F m -3 m", "RINT cubic", "   ... R_internal calculation in P 2 3 ..."},
        {"P 21/c", "FRIEDEL TRIG", "   ... Get Friedel pairs number in P 3 ..."},
        {"P 21/c", "FRIEDEL tetragonal", "   ... Get Friedel pairs number in P 4 ..."},
    };
    // MONO, Ortho and TRIG are taken as short forms and cubique as cubic, but monoc falls back to
    // P 1, so not just any beginning of a system name will do. The centred groups C 2/c and F m -3
    // m show that their lattice letter is not carried into the new group.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = run_keywords(dipyridyl_cell + "SPGR " + c.group + "\nFILE dipyridyl.hkl NO_STAT\n" + c.line + "\n");
        // The echo of the command is in capitals.
        EXPECT_TRUE(contains_line(block_after(r, odx::Upper_Case(c.line)), c.heading));
    }
}

// A word of no crystal system after RINT or FRIEDEL counts as triclinic.
TEST(ReflectionMerging, OtherWordAfterRintOrFriedelCountsAsTriclinic) {
    // No reflection file is read here, so the group cannot be seen in a merging heading. SG_INFO
    // prints the current group instead, and starting from P m m m makes the change to P 1 visible.
    for (const char* line : {"RINT XYZ", "FRIEDEL XYZ", "R_INT rhombohedral"}) {
        SCOPED_TRACE(line);
        auto r = run_keywords(std::string("SPGR P m m m\n") + line + "\nSG_INFO\n");
        auto b = block_after(r, "SG_INFO");
        EXPECT_TRUE(contains_line(b, " =>  Hermann-Mauguin Symbol: P 1"));
    }
}

TEST(ReflectionMerging, MergedFileHoldsTheCctbxMeansOfEveryGroup) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    // Expected mean F2 and sigma by index triple. The triple serves as the key because the
    // calculator may write the groups in another order than the expectation file lists them.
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
    // The number of lines written has to equal the number of groups. Together with the look-up
    // below, which refuses an unexpected index, this catches groups that are missing as well as
    // groups that were not merged.
    EXPECT_EQ(std::to_string(lines.size()), groups);
    int checked = 0;
    for (const auto& line : lines) {
        // The record is cut at fixed columns: three indices of four characters, then F2 and sigma
        // of eight. That takes 28 characters, and fields may touch, so splitting at blanks would
        // not do.
        ASSERT_GE(line.size(), 28u) << line;
        std::tuple<int, int, int> hkl{std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)), std::stoi(line.substr(8, 4))};
        auto it = merged.find(hkl);
        ASSERT_NE(it, merged.end()) << line;
        // Single precision here, double precision there: the last printed digit may differ by one.
        EXPECT_NEAR(std::stod(line.substr(12, 8)), it->second.first, 0.0101) << line;
        EXPECT_NEAR(std::stod(line.substr(20, 8)), it->second.second, 0.0101) << line;
        ++checked;
    }
    // Guards against a nearly empty merged file, for which the loop above would pass with few or
    // no comparisons.
    EXPECT_GT(checked, 1000);
}

// The expectation file sorts the rule numbers into those implied by the group and those not
// implied. The first must carry a mark at the end of their line in the search table and the second
// must not.
TEST(ExtinctionSearch, RulesOfThePublishedGroupAreFlaggedAndNoOther) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    std::vector<int> implied, not_implied;
    for (const auto& row : odx_test::table_rows(std::string(TEST_DATA_DIR) + "/hkl_dipyridyl_rules_expected.txt"))
        for (std::size_t i = 1; i < row.size(); ++i) (row[0] == "implied" ? implied : not_implied).push_back(std::stoi(row[i]));
    // Without implied rules the first loop below would check nothing and the test would pass on a
    // damaged expectation file.
    ASSERT_FALSE(implied.empty());
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl\nSEARCH_EXTI\n");
    auto b = block_after(r, "SEARCH_EXTI");
    // Finds the table line of a rule by its number, right-justified in two columns: 2 is looked
    // for as two blanks, 2 and two blanks. A rule without a line gives an empty string, which
    // counts as not flagged.
    auto rule_line = [&](int n) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, " %2d  ", n);
        int i = find_prefix(b, prefix);
        return i < 0 ? std::string() : b[i];
    };
    // The mark is the last six characters of the line, three blanks and the sign. The size is
    // tested first because size() - 6 is unsigned and would wrap for a shorter line.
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

// The record 0 0 0 ends the list, so four reflections count and 5 5 5 with its 999 affects neither
// the maximum nor the index limits. The mean F2 is (100 + 20 - 5 + 30) / 4 = 36.25 and the mean
// sigma 30 / 4 = 7.5, the 0.01 put in place of zero being lost in rounding.
TEST(ReflectionReading, ShelxFileStatisticsEndAtTheZeroRecord) {
    write_file("small.hkl", small_hkl);
    auto r = run_keywords("FILE small.hkl NO_STAT\n");
    auto b = block_after(r, "FILE SMALL.HKL NO_STAT");
    // The sigma limits include equality: 0 2 0 lies exactly at 2 sigma and 1 1 1 exactly at 3, and
    // both are counted, which gives 3 and 2 reflections.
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
    // Starting each search at the last line found checks the order of the report as well as its
    // content. A line that is not found leaves the position alone, so the ones after it are still
    // checked.
    int from = 0;
    for (const auto& line : expected) {
        int i = find_line(b, line, from);
        EXPECT_GE(i, 0) << line;
        if (i >= 0) from = i;
    }
    // The file has no code column, so no scan number was read and no scan line may appear.
    EXPECT_EQ(find_prefix(b, "                           . number of scans"), -1);
    EXPECT_EQ(find_prefix(b, "   ==> "), -1);  // a plain unscaled .hkl file is used as it is
}

// With NEG the -5.00 of 0 0 3 is stored as 0.0001. Its zero sigma becomes 0.01 by the same step,
// so the sigma message of the run without NEG must be absent and no reflection is counted below
// zero.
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

// 123456.7 fills its eight columns and touches the index before it, so the record can only be read
// by position. With two decimals it would need nine characters; divided by 10 it is 12345.67 and
// fits. The weak second reflection is divided by the same factor, which keeps the ratios within
// the list.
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
    // A row pairs a small file of one kind with the name and the records of its SHELX copy. The
    // name is made of stem and extension, as in a_m91.hkl, except for the CIF, whose copy is
    // import.hkl. The .m91 and .m95 values come out divided by 10: 100.0 becomes 10.00 and 123.456
    // becomes 12.35.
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
    // The whole copy is compared, so what must not be carried over is checked too: the 999 record
    // and the extra text of the .m91 file, the second line of the .m95 record, and the code column
    // of the .int file.
    for (const auto& c : cases) {
        write_file(c.name, c.text);
        auto r = run_keywords("FILE " + c.name + " NO_STAT\n");
        EXPECT_GE(find_line(r.log, "   ==> " + c.copy + " FILE has been created (SHELX format)"), 0) << c.name;
        EXPECT_EQ(odx_test::file_lines(c.copy), c.lines) << c.name;
    }
}

// With four implied decimals 123456 is 12.3456 and is printed as 12.35; with the two decimals
// written in the FMT option it would be 1234.56. The maximum therefore shows which format was
// used, and the scan number 7 shows that the sixth column was read.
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
        {"x.hkl", "   1   2   3  100.00   10.00\n", "FILE x.hkl\nRESET\nFIND_HKL_LIST 3\n",
         "  !! FILE keyword mandatory for the search extinctions procedure !!"},
        {"x.hkl", "", "FIND_HKL 1 2\n", "  Warning: 3 arguments are mandatory for FIND_HKL keyword ..."},
        {"x.hkl", "", "FIND_HKL_LIST 34\n", "... Wrong selection rule number ..."},
    };
    // Two things are required of a bad input: its message, and the closing line of the log, which
    // shows that the run went on to its normal end instead of breaking off at the error.
    for (const auto& c : cases) {
        write_file(c.name, c.text);
        auto r = run_keywords(c.keywords);
        EXPECT_GE(find_line(r.log, c.message), 0) << c.keywords;
        EXPECT_GE(find_prefix(r.log, "   All TAVREX results are stored"), 0) << c.keywords << ": the run did not end";
    }
}

// The name arrives upper-cased: the file is opened as typed, else in lower case.
TEST(ReflectionReading, FileNameAsTypedThenInLowerCase) {
    struct Case {
        std::string on_disk, keywords, name_line;
    };
    // A name without extension gets .hkl added. FILE DATA finds DATA.hkl when that spelling exists
    // and falls back to data.hkl when it does not, and the name line reports the spelling that was
    // opened.
    const std::vector<Case> cases = {
        {"data.hkl", "FILE DATA NO_STAT\n", "  >> HKL file name: data.hkl"},
        {"data.hkl", "FILE DATA.HKL NO_STAT\n", "  >> HKL file name: data.hkl"},
        {"DATA.hkl", "FILE DATA NO_STAT\n", "  >> HKL file name: DATA.hkl"},
        {"Data.hkl", "FILE Data NO_STAT\n", "  >> HKL file name: Data.hkl"},
    };
    for (const auto& c : cases) {
        // Other spellings left by an earlier case have to be removed, because one of them could be
        // opened in place of the file under test on a file system that tells capitals apart.
        for (const char* n : {"data.hkl", "DATA.hkl", "Data.hkl", "DATA.HKL"}) std::filesystem::remove(n);
        write_file(c.on_disk, "   1   2   3  100.00   10.00\n");
        auto r = run_keywords(c.keywords);
        EXPECT_GE(find_line(r.log, c.name_line), 0) << c.keywords << " with " << c.on_disk;
        // The message about a missing file starts with this prefix, so the first failed attempt
        // must not be reported when the lower-case name is found.
        EXPECT_EQ(find_prefix(r.log, " >>> "), -1) << c.keywords << " with " << c.on_disk;
    }
    for (const char* n : {"data.hkl", "DATA.hkl", "Data.hkl"}) std::filesystem::remove(n);
    // With neither spelling on disk the message names the file as typed, with the extension added,
    // and not the lower-case name tried last.
    auto r = run_keywords("FILE DATA\n");
    EXPECT_GE(find_line(r.log, " >>> DATA.hkl does not exist !"), 0);
    // The .fcf file and the two files of a difference are found the same way.
    write_file("s.fcf",
               "data_s\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n _refln_F_squared_calc\n"
               " _refln_F_squared_meas\n _refln_F_squared_sigma\n  _refln_observed_status\n"
               "   1   0   0  100.00  121.00  2.00 o\n");
    // One reflection with F2 of 100 calculated and 121 measured gives |11 - 10| / 11 = 0.0909, so
    // the value also proves that the file was found and read.
    EXPECT_GE(find_line(run_keywords("FCF_FILE S\n").log, "      R1 =     0.0909"), 0);
    write_file("one.hkl", "   1   0   0  100.00    3.00\n");
    write_file("two.hkl", "   1   0   0   40.00    4.00\n");
    r = run_keywords("HKL_DIFF ONE.HKL TWO.HKL\n");
    EXPECT_GE(find_line(r.log, "  >> HKL_diff.hkl file has been created."), 0);
    // The difference is 100 - 40 = 60, and the sigmas combine as the root of the sum of squares:
    // sqrt(9 + 16) = 5.
    EXPECT_EQ(odx_test::file_lines("HKL_diff.hkl"), std::vector<std::string>{"   1   0   0   60.00    5.00"});
}

// The input order 1, 3, 2 has d of 10, 3.33 and 5, so neither the input order nor its reverse
// would pass for the sorted list.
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

// 20 lies below the lower limit of 30, so 3 0 0 is dropped, one of three or 33.333%. OUT lists
// that excluded record in the log, while the file holds the two others in the order they were
// read.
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

// Seven records chosen so that the conditions can be told apart. Their F2/sigma ratios are 5, 40,
// 1, 30, 28, 32 and -2. Records 4 and 5 are equivalent in P 21, record 6 is a Friedel mate, and of
// the two 0k0 records with odd k one is strong and one weak. Changing a value shifts the counts in
// several tests.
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
    // The commands share one run to show that a look-up does not change the list: the record
    // numbers and counts of the later commands still refer to the seven reflections read.
    auto r = run_keywords(
        "SPGR P 21\nFILE p.hkl NO_STAT\nFIND_HKL 1 2 3 EQUIV\nFIND_HKL H 2 L\nEQUIV_HKL 1 2 3\nHKL_NEG\n"
        "ABSENT_HKL OUT\nHKL_POS 20\n");
    auto f = block_after(r, "FIND_HKL 1 2 3 EQUIV");
    EXPECT_TRUE(contains_line(f, "  ... Search for reflections:    1   2   3"));
    EXPECT_TRUE(contains_line(f, "        1       4     1   2   3    300.00   10.00    30.000       0"));
    EXPECT_TRUE(contains_line(f, "        2       5    -1   2  -3    280.00   10.00    28.000       0"));
    // In P21 (unique axis b) 1 -2 3 is the Friedel mate of -1 2 -3: not equivalent without FRIEDEL.
    EXPECT_EQ(find_prefix(f, "        3"), -1);
    // The mean of 300 and 280 is 290, both deviate by 10, and Rint is 20 / 580 = 3.45%.
    EXPECT_TRUE(contains_line(f, "    . Rint     =     3.45"));
    EXPECT_TRUE(contains_line(f, "    . <F2>     =   290.00"));
    // Letters stand for free indices while the 2 must match with its sign, so records 2, 4 and 5
    // are found and 1 -2 3 is not.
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
    // Both 0 1 0 and 0 3 0 are forbidden by the screw axis, but 0 3 0 has an F2/sigma of 1 and is
    // not counted as a violation here. It falls among the six authorized ones, so the two counts
    // still add up to seven.
    EXPECT_TRUE(contains_line(absent, "   . Number of systematic absence violations:        1"));
    EXPECT_TRUE(contains_line(absent, "   . Number of authorized reflections:               6"));
    EXPECT_TRUE(contains_line(absent, "        1       1     0   1   0   50.00   10.00"));
    auto pos = block_after(r, "HKL_POS 20");
    // The ratios 40, 30, 28 and 32 lie above 20. Record 1, positive with a ratio of 5, does not
    // count, so the number given after the keyword is what decides.
    EXPECT_TRUE(contains_line(pos, "   . Number of positive intensity reflections:        4"));
    EXPECT_TRUE(contains_line(pos, "     Criteria: F2/sig >  20."));
}

// Rule 2 concerns 0k0 with odd k. 0 1 0 is selected, while 0 3 0 fits the indices but is too weak
// at an F2/sigma of 1 and goes to the suppress file. One and six records make up the seven read,
// so none is lost or written twice.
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
    // The list runs from rule 1 to rule 33, which is why 34 serves as the refused number in other
    // tests.
    auto list = block_after(r, "LIST_EXTI");
    EXPECT_TRUE(contains_line(list, "  #1  h00     h=2n+1  21 .  ."));
    EXPECT_TRUE(contains_line(list, " #33  hkl    k=2n+1 and l=2n+1"));
}

TEST(Statistics, FriedelPairsAndAgreementWithTheGroup) {
    write_file("p.hkl", p21_hkl);
    auto r = run_keywords("CELL 5 6 7 90 100 90\nWAVE 0.71073\nSPGR P 21\nFILE p.hkl NO_STAT\nFRIEDEL\n");
    auto file = block_after(r, "FILE P.HKL NO_STAT");
    EXPECT_TRUE(contains_line(file, "  Reflections in agreement with P 21 space group:"));
    // This count takes in both odd 0k0 records, the weak 0 3 0 included, so it gives 2 where
    // ABSENT_HKL gives 1 for the same list.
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
    // No SPGR line is given, and RINT refuses to run without a group. The merging heading can
    // therefore come only from the group that GET took over from the search.
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\nSEARCH_SPGR MONO GET\nRINT\n");
    auto b = block_after(r, "SEARCH_SPGR MONO GET");
    EXPECT_TRUE(contains_line(b, "    Crystal system tested       : Monoclinic"));
    EXPECT_TRUE(contains_line(b, "    Number of Space Group tested: 148"));
    // The row begins with rank 1, so the check covers the order of the candidates and not just the
    // presence of group 14 among them.
    EXPECT_TRUE(contains_line(b, "  1.    14                   P 1 21/c 1            -P 2ybc             106     Y"));
    EXPECT_TRUE(contains_line(b, "   => MOST PROBABLE SPACE GROUP: P 1 21/c 1"));
    // The group found becomes the current group: merging works in it.
    EXPECT_TRUE(contains_line(block_after(r, "RINT"), "   ... R_internal calculation in P 1 21/c 1 ..."));
}

// The numbers of SEARCH_SPGR after a system word: the first that reads is n_sig; read again
// in order, n_sig and the threshold up to the first word that is not a number.
TEST(SpaceGroupSearch, NumbersAfterTheSystemWordStopAtTheFirstWord) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    // Runs one search in a calculator of its own and returns its block. Numbers given in one
    // command cannot carry over to the next, which the comparison with the plain search relies on.
    const auto block = [](const std::string& command) {
        return block_after(run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\n" + command + "\n"), command);
    };
    const auto line_of = [](const std::vector<std::string>& b, const std::string& prefix) {
        const int i = find_prefix(b, prefix);
        return i < 0 ? std::string() : b[static_cast<std::size_t>(i)];
    };
    // The search without numbers supplies the default threshold. The last check compares with this
    // text, so the default need not be written into the test.
    const std::string plain = line_of(block("SEARCH_SPGR MONO"), "    Minimum (for observed)      : ");
    ASSERT_FALSE(plain.empty());
    const auto two = block("SEARCH_SPGR MONO 2 0.05");
    EXPECT_NE(line_of(two, " => Number of good reflections  : ").find("(F2/sig >  2.0)"), std::string::npos);
    EXPECT_NE(line_of(two, "    Minimum (for observed)      : ").find("( 0.05*MAX(F2))"), std::string::npos);
    // Here 4 is read as n_sig and X ends the numbers, so the threshold has to stay at its default
    // although 0.07 follows.
    const auto stopped = block("SEARCH_SPGR MONO 4 X 0.07");
    EXPECT_NE(line_of(stopped, " => Number of good reflections  : ").find("(F2/sig >  4.0)"), std::string::npos);
    const std::string kept = line_of(stopped, "    Minimum (for observed)      : ");
    // substr would throw if the bracket were not found, so this is tested first. The text is
    // compared from the bracket on because the value printed before it may depend on n_sig, which
    // differs between the two runs.
    ASSERT_NE(kept.find('('), std::string::npos);
    EXPECT_EQ(kept.substr(kept.find('(')), plain.substr(plain.find('('))) << "X ends the numbers: 0.07 is not read";
}

// GSG, SSG and SGG are expert keywords; their "&" forms search in any mode.
TEST(SpaceGroupSearch, GetKeywordsAreExpertOnlyWithoutTheirAmpersand) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\nSGG\n");
    EXPECT_TRUE(contains_line(block_after(r, "SGG"), " > Unknown SGG keyword !"));
    // The "&" form searches again with the options of the last search, its group made current.
    auto g = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\nSEARCH_SPGR MONO\n&SGG\n");
    EXPECT_EQ(find_prefix(block_after(g, "SEARCH_SPGR MONO"), "   => MOST PROBABLE SPACE GROUP: "), -1);
    EXPECT_TRUE(contains_line(block_after(g, "&SGG"), "   => MOST PROBABLE SPACE GROUP: P 1 21/c 1"));
}

// MERGE with a crystal-system word merges in that system's group of lowest symmetry.
TEST(Statistics, MergeWithASystemWordTakesItsGroup) {
    write_file("p.hkl", p21_hkl);
    auto r = run_keywords("CELL 5 6 7 90 100 90\nWAVE 0.71073\nSPGR P 21\nFILE p.hkl NO_STAT\nMERGE MONOCLINIC\n");
    // P 2 is accepted when a blank follows it or when it ends the line. Looking for the bare
    // letters would also match P 21, the group set by SPGR, and the test would pass without a
    // change of group.
    bool in_p2 = false;
    for (const std::string& l : block_after(r, "MERGE MONOCLINIC")) in_p2 = in_p2 || l.find(" P 2 ") != std::string::npos ||
                                                                               (l.size() >= 4 && l.substr(l.size() - 4) == " P 2");
    EXPECT_TRUE(in_p2);
}

// A rule is named by the centring letter the argument begins with; the options go by their
// first characters (WRITE, SUPPRESS, REMOVE), a shorter word is tried as the I/sigma number.
TEST(RuleSelection, CentringLetterAndOptionsByTheirBeginning) {
    write_file("p.hkl", p21_hkl);
    auto r = run_keywords("FILE p.hkl NO_STAT\nFIND_HKL_LIST I_CENTRED\n");
    const auto centred = block_after(r, "FIND_HKL_LIST I_CENTRED");
    EXPECT_EQ(find_prefix(centred, "... Wrong selection rule number ..."), -1);
    EXPECT_GE(find_prefix(centred, "  ... Search for reflections:"), 0);
    // The pairs tell which of the two files an option list has to produce. REMOVE acts like
    // SUPPRESS, longer words such as WRITES still count, and in the last row the words are one
    // letter short, so no file is written.
    const struct {
        const char* options;
        bool write, suppress;
    } cases[] = {{"WRITE", true, false},     {"SUPPRESS", false, true},  {"REMOVE", false, true},
                 {"WRITES", true, false},    {"REMOVED", false, true},   {"WRITE_FILE SUPPRESSED", true, true},
                 {"SUPPRESSES WRITE", true, true}, {"WRIT SUPPRES REMOV", false, false}};
    for (const auto& c : cases) {
        // Both outputs are removed before a case, because a file from the case before would
        // satisfy the existence checks below.
        std::filesystem::remove("p_exti_2.hkl");
        std::filesystem::remove("p_suppress_exti_2.hkl");
        const std::string line = std::string("FIND_HKL_LIST 2 ") + c.options;
        const auto b = block_after(run_keywords("FILE p.hkl NO_STAT\n" + line + "\n"), line);
        EXPECT_EQ(contains_line(b, "  > The p_exti_2.hkl file has been created."), c.write) << line;
        EXPECT_EQ(contains_line(b, "  > The p_suppress_exti_2.hkl file has been created."), c.suppress) << line;
        EXPECT_EQ(std::filesystem::exists("p_exti_2.hkl"), c.write) << line;
        EXPECT_EQ(std::filesystem::exists("p_suppress_exti_2.hkl"), c.suppress) << line;
    }
}

// A refused rule number leaves the rule as it was, and the extraction runs on that rule
// again; without any rule accepted nothing runs.
TEST(RuleSelection, RefusedRuleRunsTheKeptRule) {
    write_file("p.hkl", p21_hkl);
    // The rows cover a rule kept by number, a rule kept by letter, a rule dropped by a later
    // FIND_HKL_LIST without argument, and no rule at all. In the last two nothing may run after
    // the refusal.
    const struct {
        const char* before;
        const char* accepted;  // the line of the rule kept; empty: no extraction
    } cases[] = {{"FIND_HKL_LIST -3 ALL\n", "FIND_HKL_LIST -3 ALL"},
                 {"FIND_HKL_LIST I\n", "FIND_HKL_LIST I"},
                 {"FIND_HKL_LIST 2\nFIND_HKL_LIST\n", ""},
                 {"", ""}};
    for (const auto& c : cases) {
        auto r = run_keywords(std::string("FILE p.hkl NO_STAT\n") + c.before + "FIND_HKL_LIST 34\n");
        const auto refused = block_after(r, "FIND_HKL_LIST 34");
        EXPECT_GE(find_line(refused, "... Wrong selection rule number ..."), 0) << c.before;
        const int search = find_prefix(refused, "  ... Search for reflections:");
        // An empty string stands for no extraction, so the first character decides which
        // expectations apply.
        if (*c.accepted) {
            const auto first = block_after(r, c.accepted);
            const int label = find_prefix(first, "  ... Search for reflections:");
            ASSERT_GE(label, 0) << c.before;
            ASSERT_GE(search, 0) << c.before;
            // The label printed after the refusal has to be that of the kept rule. It is taken
            // from the log of the accepted command, so the wording of the rule is not repeated
            // here.
            EXPECT_EQ(refused[search], first[label]);
            EXPECT_GE(find_prefix(refused, "         . number of reflections:"), 0) << c.before;
        } else {
            EXPECT_EQ(search, -1) << c.before;
            EXPECT_EQ(find_prefix(refused, "         . number of reflections:"), -1) << c.before;
        }
    }
}

// A rule that selects nothing ends the report after the count, and the file of the
// others still holds every reflection of the list.
TEST(RuleSelection, NothingSelectedStillKeepsTheOthersInTheSuppressFile) {
    // Neither reflection is of the 0k0 kind, so rule 2 selects none. The suppress file must then
    // hold both records, while the file of selected ones has no lines.
    write_file("q.hkl", "   1   2   3  100.00   10.00\n   2   0   0   50.00    5.00\n");
    auto r = run_keywords("FILE q.hkl NO_STAT\nFIND_HKL_LIST 2 WRITE SUPPRESS\nLIST_EXTI\n");
    const auto b = block_after(r, "FIND_HKL_LIST 2 WRITE SUPPRESS");
    int count = find_line(b, "         . number of reflections:        0");
    ASSERT_GE(count, 0);
    // With nothing selected the lines announcing the created files are left out, so the suppress
    // file has to be checked on disk and not through the log.
    EXPECT_EQ(find_prefix(b, "  > The "), -1);
    EXPECT_EQ(odx_test::file_lines("q_suppress_exti_2.hkl"),
              (std::vector<std::string>{"   1   2   3  100.00   10.00   0", "   2   0   0   50.00    5.00   0"}));
    EXPECT_TRUE(odx_test::file_lines("q_exti_2.hkl").empty());
}

// Without a reflection file (no "." in its name) WRITE and SUPPRESS open no file, and the
// search asks for FILE.
TEST(RuleSelection, SelectionBeforeAnyReflectionFileOpensNoFile) {
    // These are the names the two options would build from an empty stem. A minus sign is written
    // as m in the name of the selected file but stays a minus in the suppress name, so both
    // spellings have to be listed.
    const char* files[] = {"_exti_m3.hkl", "_suppress_exti_-3.hkl", "_exti_12.hkl", "_suppress_exti_12.hkl"};
    // Removing them first makes the closing check speak about this run alone.
    for (const char* f : files) std::filesystem::remove(f);
    auto r = run_keywords("FIND_HKL_LIST -3 WRITE SUPPRESS\nFIND_HKL_LIST 12 WRITE SUPPRESS\n");
    for (const char* line : {"FIND_HKL_LIST -3 WRITE SUPPRESS", "FIND_HKL_LIST 12 WRITE SUPPRESS"}) {
        const auto b = block_after(r, line);
        EXPECT_TRUE(contains_line(b, "  !! FILE keyword mandatory for the search extinctions procedure !!")) << line;
        EXPECT_EQ(find_prefix(b, "  > The "), -1) << line;
    }
    for (const char* f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

TEST(SpaceGroupSearch, TooFewGoodReflections) {
    // Both reflections have an F2/sigma of 1, so none is good enough for the search to work with.
    write_file("w.hkl", "   1   0   0    1.00    1.00\n   0   1   0    1.00    1.00\n");
    auto r = run_keywords("FILE w.hkl NO_STAT\nSEARCH_SPGR ORTHO\n");
    EXPECT_TRUE(contains_line(block_after(r, "SEARCH_SPGR ORTHO"),
                              "Too few GOOD reflections! Humm..., re-measure your crystal or another one!"));
    // The same weak file gives a different answer for the triclinic system: the message about P1
    // and P-1 appears in place of the complaint about the data.
    auto t = run_keywords("FILE w.hkl NO_STAT\nSEARCH_SPGR TRIC\n");
    EXPECT_TRUE(contains_line(block_after(t, "SEARCH_SPGR TRIC"), "  > triclinic case: only P1 and P-1 space groups available !"));
}

TEST(MonoclinicAngle, OnlyTheAngleAwayFrom90IsTested) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    // Beta is 6.916 degrees away from 90, more than the 2.50 allowed, so it cannot be one of the
    // right angles of a monoclinic cell and is itself the monoclinic angle. No transformation is
    // needed because beta is already the unique angle.
    auto r = run_keywords(dipyridyl_cell + "FILE dipyridyl.hkl NO_STAT\nSEARCH_MONO\n");
    auto b = block_after(r, "SEARCH_MONO");
    EXPECT_TRUE(contains_line(b, "     => Angle beta   (  96.91600) too far from 90.0 deg. !! [delta_max =  2.50]"));
    EXPECT_TRUE(contains_line(b, "   >> Probable monoclinic angle : beta (no transformation)"));
}

TEST(FcfFile, AgreementFactorsOfThePublishedRefinement) {
    write_file("dipyridyl.fcf", odx_test::file_text(std::string(TEST_DATA_DIR) + "/S2dipyridyl.fcf"));
    // The copy would be empty if the fixture were empty, so this stops with the name of the
    // fixture before an R factor is looked for.
    ASSERT_FALSE(odx_test::file_lines("dipyridyl.fcf").empty()) << "S2dipyridyl.fcf";
    auto r = run_keywords("FCF_FILE dipyridyl.fcf\n");
    auto b = block_after(r, "FCF_FILE DIPYRIDYL.FCF");
    // SHELXL's own R1 over all 4508 reflections is 0.0339 (_refine_ls_R_factor_all).
    EXPECT_TRUE(contains_line(b, "      R1 =     0.0339"));
    EXPECT_GE(find_prefix(b, "     wR2 = "), 0);
}

// 0 0 1 stands after the blank line and must be neither listed nor used. OUT_1 starts the listing
// at record 1 and goes on, so record 2 appears as well. With the negative F2 counted as zero, R1
// is (1 + 8) / 11 = 0.8182.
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
    // The nine numbers form the identity matrix, so the second domain puts a reflection exactly on
    // top of its own image. An overlap is written as two records, code -2 first and then 1, and
    // two reflections become four lines. READ_HKLF5 reads that file back in the same run.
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
    // A negative code means that the group goes on with the next record, and a positive one closes
    // it. The records with -3, -2 and 1 form one cluster between two single reflections, which
    // gives three effective observations and one cluster.
    write_file("c.hkl",
               "   1   0   0   10.00    1.00   1\n   2   0   0   20.00    1.00  -3\n   2   1   0   20.00    1.00  -2\n"
               "   2   0   1   20.00    1.00   1\n   3   0   0   30.00    1.00   2\n");
    auto r = run_keywords("READ_HKLF5 c.hkl\n");
    auto b = block_after(r, "READ_HKLF5 C.HKL");
    EXPECT_TRUE(contains_line(b, "   . Effective number of observed reflexions      =      3"));
    // The record that opens a group raises the domain count (-3); the records inside do not.
    EXPECT_TRUE(contains_line(b, "   . Number of domains                            =      3"));
    // Domain 3 occurs only inside the cluster, so it raises the number of domains but has no
    // individual reflection.
    EXPECT_TRUE(contains_line(b, "   . Number of individual reflexions in domain  3 =      0"));
    EXPECT_TRUE(contains_line(b, "   . Number of individual reflexions in domain  1 =      1"));
    EXPECT_TRUE(contains_line(b, "   . Number of individual reflexions in domain  2 =      1"));
    EXPECT_TRUE(contains_line(b, "   . Number of clusters of reflexions             =      1"));
}

// A missing file must not fail the run, hence status 0. After the existence message the command
// has to stop: no read error, no file name line and no counts of an empty list.
TEST(TwinFiles, MissingHklfFiveFileStopsAtTheExistenceMessage) {
    auto r = run_keywords("READ_HKLF5 absent.hkl\n");
    EXPECT_EQ(r.status, 0);
    auto b = block_after(r, "READ_HKLF5 ABSENT.HKL");
    int at = find_line(b, " >>> absent.hkl does not exist !");
    ASSERT_GE(at, 0);
    EXPECT_LT(find_prefix(b, " >>> Input error"), 0);
    EXPECT_LT(find_prefix(b, "  >> HKLF5 file name:"), 0);
    EXPECT_LT(find_prefix(b, "   . Total number of reflexions"), 0);
}

TEST(TwinFiles, ObverseReverseClasses) {
    // A reflection is obverse when -h+k+l is a multiple of 3 and reverse when h-k+l is. 0 0 3
    // satisfies both and is written as an overlap, 1 0 1 is obverse, 0 1 1 is reverse, and 1 0 0
    // is neither, so it is missing from the file although the analysis counts four reflections.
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

// Both 1 0 0 records of the first file are paired with the first match in the second, 40.00: 100 -
// 40 = 60 and 90 - 40 = 50. The later 10.00 is not used, and 2 0 0 has no partner and is left out.
TEST(DifferenceFile, CommonReflectionsOfTwoFiles) {
    write_file("one.hkl", "   1   0   0  100.00    3.00\n   2   0   0   50.00    1.00\n   1   0   0   90.00    3.00\n");
    write_file("two.int", "title\n(3I4,2F8.2)\n0.7\n   1   0   0   40.00    4.00\n   1   0   0   10.00    4.00\n");
    auto r = run_keywords("HKL_DIFF one.hkl two.int\n");
    EXPECT_TRUE(contains_line(block_after(r, "HKL_DIFF ONE.HKL TWO.INT"), "  >> HKL_diff.hkl file has been created."));
    EXPECT_EQ(odx_test::file_lines("HKL_diff.hkl"),
              (std::vector<std::string>{"   1   0   0   60.00    5.00", "   1   0   0   50.00    5.00"}));
}

// A blank format line keeps the default format; the three header lines stay out of the
// reflections on every pass over the second file.
TEST(DifferenceFile, IntegratedFileWithABlankFormatLineKeepsItsHeaderOut) {
    write_file("one.hkl", "   1   0   0  100.00    3.00\n   2   0   0   50.00    1.00\n");
    // The third header line is shaped like a reflection on purpose. If it were read as one, 2 0 0
    // would give 50 - 30 = 20 with sigma 7.07; skipped, it gives 50 - 20 = 30 with sqrt(1 + 1) =
    // 1.41. 1 0 0 comes first in one.hkl but last here, so the file has to be gone through again
    // for 2 0 0.
    write_file("two.int", "title\n\n   2   0   0   30.00    7.00\n   2   0   0   20.00    1.00\n"
                          "   1   0   0   40.00    4.00\n");
    auto r = run_keywords("HKL_DIFF one.hkl two.int\n");
    EXPECT_TRUE(contains_line(block_after(r, "HKL_DIFF ONE.HKL TWO.INT"), "  >> HKL_diff.hkl file has been created."));
    EXPECT_EQ(odx_test::file_lines("HKL_diff.hkl"),
              (std::vector<std::string>{"   1   0   0   60.00    5.00", "   2   0   0   30.00    1.41"}));
}

}  // namespace

namespace {

TEST(ReflectionSettings, CapacityFromTheSettingsFileStopsTheReader) {
    struct Case {
        std::string capacity;
        bool stops;
    };
    // A capacity can be lowered by the settings, never raised above 500000.
    for (const Case& c : {Case{"3", true}, Case{"4", false}, Case{"600000", false}}) {
        write_file("tavrex.ini", "[ARRAYS DIMENSIONS]\nhkl_reflections = " + c.capacity + "\n\n[PARAMETERS]\ni_sig = 5\n");
        write_file("c.hkl", "   1   0   0  100.00   10.00\n   2   0   0  100.00   10.00\n   3   0   0  100.00   10.00\n"
                            "   4   0   0   40.00   10.00\n");
        auto r = run_keywords("FILE c.hkl NO_STAT\nSEARCH_EXTI\n");
        EXPECT_EQ(find_line(r.log, "  >> Number of reflections larger than arrays dimensions.") >= 0, c.stops) << c.capacity;
        if (!c.stops) {
            // i_sig = 5 from the settings: 4 0 0 (F2/sig = 4) is not tested.
            EXPECT_TRUE(contains_line(r.log, "       . criteria for I/sig  :            5.")) << c.capacity;
            // 1 0 0, 2 0 0 and 3 0 0 have an F2/sigma of 10 and are tested, two of them with odd
            // h, which gives the 3 and 2 of this row. With 4 0 0 included the first number would
            // be 4.
            EXPECT_GE(find_prefix(r.log, "  1  h00     h=2n+1  21 .  .              3       2"), 0) << c.capacity;
        }
    }
}

}  // namespace

namespace {

// The file is given on the command line instead of by a keyword. 150000.0 would take nine
// characters with two decimals, so the list is divided by 10 and 15000.00 just fills the field.
// The code and the six columns after it are carried over unchanged.
TEST(RawFileStart, ConvertsToShelxFormatAndScales) {
    write_file("x.raw",
               "   1   2   3  150000.0  10.0   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n"
               "   2   0   0    500.0    5.0   2 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n");
    // Standard input is empty, so the run cannot wait for an answer at a prompt.
    std::string command = std::string("'") + TAVREX_BINARY + "' x.raw < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "   >> x_raw.HKL file (SHELX format) has been created."), 0);
    EXPECT_GE(find_line(log, "   >> F2 and sigmas have been divided by 10** 1"), 0);
    EXPECT_EQ(odx_test::file_lines("x_raw.HKL"),
              (std::vector<std::string>{
                  "   1   2   315000.00    1.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000",
                  "   2   0   0   50.00    0.50   2 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"}));
}

}  // namespace

namespace {

// A pseudo-cubic cell whose intensities have 4/mmm symmetry about c, times a scale.
std::string tetragonal_reflections(float scale, const char* format) {
    // Builds the 342 reflections with indices from -3 to 3 as SHELX text. The caller supplies the
    // format, because intensities scaled by 1000 reach 290000 and fit eight columns with one
    // decimal but not with two.
    std::ostringstream text;
    for (int h = -3; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l) {
                // A 0 0 0 record would end the list in the middle when the file is read.
                if (h == 0 && k == 0 && l == 0) continue;
                // The value does not change when h and k are exchanged or signs are turned, but l
                // enters differently. 1 0 2 gets 100 + 40 + 5 = 145 and 2 0 1 gets 100 + 10 + 10 =
                // 120, so a fourfold axis along a or b would average unequal intensities.
                float f = 100.0f + 30.0f * static_cast<float>((h * h * k * k) % 7) + 10.0f * static_cast<float>((l * l) % 5) +
                          5.0f * static_cast<float>(std::abs(h) + std::abs(k));
                char line[40];
                std::snprintf(line, sizeof line, format, h, k, l, scale * f, scale * 2.0f);
                text << line;
            }
    return text.str();
}

TEST(TetragonalAxis, SettingWithTheFourfoldAlongCAgreesBest) {
    write_file("t.hkl", tetragonal_reflections(1.0f, "%4d%4d%4d%8.2f%8.2f\n"));
    // The c axis differs from a and b by 0.2 A, within the 0.50 A the search accepts, so the three
    // settings are compared by their Rint. The data are exact about c, which makes the abc value
    // 0.00.
    auto r = run_keywords("CELL 10 10 10.2 90 90 90\nWAVE 0.71073\nFILE t.hkl NO_STAT\nSEARCH_TETRA\n");
    auto b = block_after(r, "SEARCH_TETRA");
    EXPECT_TRUE(contains_line(b, "        abc setting : Rint =   0.00   [P 4/m m m]"));
    EXPECT_GE(find_prefix(b, "        cab setting : Rint = "), 0);
    EXPECT_TRUE(contains_line(b, "     >> Probable tetragonal axis : c (setting = abc)"));
    EXPECT_TRUE(contains_line(b, "     >> HKL file : t_abc.hkl"));
    // The abc setting leaves the axes as they are, so its file has to repeat the input line by
    // line.
    EXPECT_EQ(odx_test::file_lines("t_abc.hkl"), odx_test::file_lines("t.hkl"));
}

// Intensities too large for the SHELX format are read into a scaled copy: the abc setting
// found best is that copy, not the file read.
TEST(TetragonalAxis, BestSettingOfAScaledListIsItsShelxCopy) {
    write_file("t.hkl", tetragonal_reflections(1000.0f, "%4d%4d%4d%8.1f%8.1f\n"));
    auto r = run_keywords("CELL 10 10 10.2 90 90 90\nWAVE 0.71073\nFILE t.hkl NO_STAT\nSEARCH_TETRA\n");
    ASSERT_TRUE(std::filesystem::exists("t_SX.hkl"));
    auto b = block_after(r, "SEARCH_TETRA");
    EXPECT_TRUE(contains_line(b, "     >> Probable tetragonal axis : c (setting = abc)"));
    EXPECT_TRUE(contains_line(b, "     >> HKL file : t_SX_abc.hkl"));
    auto copy = odx_test::file_lines("t_SX_abc.hkl");
    EXPECT_EQ(copy, odx_test::file_lines("t_SX.hkl"));
    // Two empty lists would compare equal above, so the copy must also have content. The last
    // check shows that it holds the scaled values and not those of the file read.
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy, odx_test::file_lines("t.hkl"));
}

TEST(TetragonalAxis, CellFarFromCubicIsRefused) {
    write_file("t.hkl", "   1   0   0  100.00   10.00\n");
    // c is 2 A longer than the other axes, four times the allowed 0.50 A, so the search stops at
    // the message and proposes no axis.
    auto r = run_keywords("CELL 10 10 12 90 90 90\nFILE t.hkl NO_STAT\nSEARCH_TETRA\n");
    auto b = block_after(r, "SEARCH_TETRA");
    EXPECT_TRUE(contains_line(b, "    => Cell parameter c (  12.00000) too far from the others !! [delta_max =  0.50 A]"));
    EXPECT_EQ(find_prefix(b, "     >> Probable"), -1);
}

}  // namespace

namespace {

TEST(ReflectionReading, LongFileNameKeepsItsSpelling) {
    std::string name = "Reflections_of_a_crystal_measured_at_low_temperature_with_a_long_Name.hkl";
    // The length is the point of this name; the check keeps a later change from shortening it to
    // 64 characters or less.
    ASSERT_GT(name.size(), 64u);
    write_file(name, "   1   0   0  100.00   10.00\n");
    auto r = run_keywords("FILE " + name + " NO_STAT\n");
    // The command echo is in capitals, but the file name line must give the mixed case as typed
    // and the full length.
    EXPECT_GE(find_line(r.log, "  >> HKL file name: " + name), 0);
    EXPECT_GE(find_line(r.log, "  >> Total number of reflections:                 1"), 0);
}

}  // namespace

namespace {

TEST(ReflectionKeywordFile, StepsRunAfterTheWholeFileIsIdentified) {
    copy_fixture("hkl_dipyridyl_unmerged.hkl", "dipyridyl.hkl");
    // RINT stands before FILE on purpose. Run strictly in this order it would have no reflections
    // to merge, so its result appears only if the file is gone through as a whole before the steps
    // are run.
    write_file("menu.cfl", dipyridyl_cell + "SPGR P 21/c\nRINT\nFILE dipyridyl.hkl NO_STAT\nSEARCH_EXTI\n");
    write_file("input.txt", "x\n5\n\n2\nmenu\nx\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < input.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The screen is read here instead of the log, and its lines carry two more blanks in front
    // than the same lines in the log.
    auto screen = odx_test::file_lines("screen.txt");
    // RINT stands before FILE in the file: the runner reads the list first.
    int read = find_line(screen, "    >> Total number of reflections:              5435");
    int rules = find_line(screen, "    ... Search extinction rules:");
    int rint = find_prefix(screen, "    . R_int (%)     =   2.50");
    // The list has to be read first, and both results must follow it. The order of the extinction
    // rules and R_int between themselves is left open.
    EXPECT_GE(read, 0);
    EXPECT_GT(rules, read);
    EXPECT_GT(rint, read);
}

}  // namespace

namespace {

TEST(ReflectionReading, CifOutputGetsTheLimitsAndTheReflectionLoop) {
    write_file("small.hkl", small_hkl);
    // ACTA has to come before FILE, so that the CIF output is on when the reflections are read.
    run_keywords("ACTA\nFILE small.hkl NO_STAT\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_GE(find_line(cif, "_diffrn_reflns_number                        4"), 0);
    EXPECT_GE(find_line(cif, "_diffrn_reflns_limit_l_max                   3"), 0);
    int loop = find_line(cif, "_refln_scale_group_code");
    ASSERT_GE(loop, 0);
    // Keeps the fixed offsets below inside the file: the loop header is followed by the four
    // reflections kept, the record 0 0 0 and what comes after it being left out.
    ASSERT_LT(loop + 4, static_cast<int>(cif.size()));
    EXPECT_EQ(cif[loop + 1], "   1    0    0   100.00    10.00    0");
    // The third record shows that the stored values are written: the sigma of zero in the file
    // appears as 0.01, while the negative intensity stays as it was.
    EXPECT_EQ(cif[loop + 3], "   0    0    3    -5.00     0.01    0");
}

}  // namespace

namespace {

TEST(ReflectionReading, FreeFormatRecordsMayRunOverLines) {
    // The second reflection has its indices on one line and its F2 and sigma on the next. The
    // first and third carry surplus numbers, 7 and 9 9, which would shift the following
    // reflections if they were not dropped at the line end.
    write_file("fr.hkl", "1 2 3 100.5 10.0 7\n2 0 0\n 50 5\n3 0 0 20 2 9 9\n");
    auto r = run_keywords("FILE fr.hkl FREE NO_STAT OUT_1\n");
    auto b = block_after(r, "FILE FR.HKL FREE NO_STAT OUT_1");
    // Values after the fifth of a line are ignored; the echo of free-format files has no code.
    EXPECT_TRUE(contains_line(b, "       1     1   2   3         100.50          10.00"));
    EXPECT_TRUE(contains_line(b, "       2     2   0   0          50.00           5.00"));
    EXPECT_TRUE(contains_line(b, "       3     3   0   0          20.00           2.00"));
    EXPECT_TRUE(contains_line(b, "  >> Total number of reflections:                 3"));
}

}  // namespace

namespace {

TEST(ExtinctionSearch, IntensityTestClassesAndTheRatioCriterion) {
    // The values are chosen so that the means come out round and one ratio falls exactly on the
    // criterion. Adding a reflection changes the counts of more than one rule below.
    write_file("ex.hkl",
               "   2   0   0  100.00    1.00\n   4   0   0  100.00    1.00\n  -3   0   0   50.00    1.00\n"
               "   1   0   0   29.90   10.00\n"  // F2 below 3 sigma: not tested
               "   5   0   0   30.00   10.00\n"  // exactly 3 sigma: tested
               "   1   1   1   10.00    1.00\n   2   2   2   20.00    1.00\n   1   1   2   40.00    1.00\n"
               "   0   1   1   99.00    1.00\n");
    auto r = run_keywords("FILE ex.hkl NO_STAT\nSEARCH_EXTI 3 0.4\n");
    auto b = block_after(r, "SEARCH_EXTI 3 0.4");
    // The rule text takes 32 columns in the table, so padding it here lets the expected rows be
    // written without counting blanks.
    auto text = [](const char* t) {
        std::string s = t;
        s.resize(32, ' ');
        return s;
    };
    // h00: -3 and 5 odd, 2 and 4 even; a ratio equal to the criterion is not marked.
    EXPECT_TRUE(contains_line(b, "  1" + text("  h00     h=2n+1  21 .  .") +
                                     "       4       2       40.00      100.00             0.400"));
    // 4n rule: 2, -3 and 5 are not multiples of 4.
    EXPECT_TRUE(contains_line(b, " 21" + text("  h00     h=4n+1 41 .  .") +
                                     "       4       3       60.00      100.00             0.600"));
    // F centring: 111 and 222 even, 112 odd, 011 outside the class.
    EXPECT_TRUE(contains_line(b, " 19" + text("  hkl not all odd/even F") +
                                     "       3       1       40.00       15.00             2.667"));
    // 0 1 1 is no 0k0 reflection and no other record is, so rule 2 ends after its zero count
    // without means or a ratio.
    EXPECT_TRUE(contains_line(b, "  2" + text("  0k0     k=2n+1  . 21  .") + "       0"));
    EXPECT_TRUE(contains_line(b, "       . criteria for <I_odd>/<I_even>:   0.400"));
}

}  // namespace

namespace {

TEST(IntensityStatistics, ClassesAndShellsTakeTheirLowerBound) {
    // Cubic a = 10: sin(theta)/lambda of h00 is h/20, so 200 lies on 0.1 and 600 on 0.3.
    write_file("st.hkl", "   6   0   0  100.00   10.00\n   2   0   0   50.00   10.00\n   1   0   0   -1.00    1.00\n"
                         "   3   0   0    0.00    1.00\n");
    auto r = run_keywords("CELL 10 10 10 90 90 90\nWAVE 1.0\nFILE st.hkl\n");
    auto b = block_after(r, "FILE ST.HKL");
    for (const char* line : {"         . F2/sig >= 10.:        1  ( 25.000 %)", "         . F2/sig >=  5.:        1  ( 25.000 %)",
                             "         . F2/sig  <  1.:        1  ( 25.000 %)", "         .     F2  <  0.:        1  ( 25.000 %)",
                             "         . 1.0 >=  F2/F2_max > 0.9:        1 ( 25.000 %)",
                             "         . 0.0 <=  F2/F2_max      :        2 ( 50.000 %)",
                             "         . F2/F2_max > 0.4:  50.000 %", "         . F2/F2_max < 0.0:  50.000 %",
                             "         0.1 --  0.2          2 ( 50.000 %)         25.00          0.00         50.00",
                             "         0.3 --  0.4          1 ( 25.000 %)        100.00        100.00        100.00"})
        EXPECT_TRUE(contains_line(b, line)) << line;
    EXPECT_EQ(find_prefix(b, "         0.2 --  0.3"), -1);  // empty shells are not printed
}

}  // namespace

namespace {

TEST(SortedFiles, JanaFilesAreWrittenBackInTheirOwnLayout) {
    // The two files are read and sorted one after the other in one run, so the layout kept for the
    // first must not show in the output of the second. The 999 record ends the .m91 list and is
    // not written back.
    write_file("a.m91", "   1   2   3    100.0     10.0 extra\n   2   0   0    500.0      5.0\n 999   0   0      0.0      0.0\n");
    write_file("b.m95",
               "import_report_begin\nr1\nr2\nr3\nr4\nr5\nr6\nr7\nr8\n"
               "     1   1   2   3   1.00   2.00   3.00   4.00   0.123456E+03   0.123000E+02     0.500 1 2\nsecond line\n");
    auto r = run_keywords("FILE a.m91 NO_STAT\nSORT INT\nFILE b.m95 NO_STAT\nSORT ISIG\n");
    // Decreasing intensities; the text kept beyond the standard columns comes back unchanged.
    EXPECT_EQ(odx_test::file_lines("a_sort_i.m91"),
              (std::vector<std::string>{"   2   0   0    500.0      5.0", "   1   2   3    100.0     10.0 extra"}));
    auto m95 = odx_test::file_lines("b_sort_isig.m95");
    // The nine lines of the import report are kept in front of the two lines of the single
    // reflection, which makes eleven. An .m95 record spans two lines, and both have to stay
    // together when it is sorted.
    ASSERT_EQ(m95.size(), 11u);
    EXPECT_EQ(m95[0], "import_report_begin");
    EXPECT_EQ(m95[8], "r8");
    EXPECT_EQ(m95[9], "     1   1   2   3   1.00   2.00   3.00   4.00   0.123456E+03   0.123000E+02     0.500 1 2");
    EXPECT_EQ(m95[10], "second line");
    EXPECT_TRUE(contains_line(block_after(r, "SORT INT"), "  >>> a_sort_i.m91 file has been created."));
}

// The crystal system an import CIF gives makes the group the file just read is counted in:
// a monoclinic setting counts the reflections against P 2; a system named only for the
// space-group search does not.
TEST(HklTools, FileReadInTheCrystalSystemOfTheData) {
    const std::string head = "data_x\n_diffrn_radiation_wavelength 0.71073\n_cell_length_a 5.0\n_cell_length_b 6.0\n"
                             "_cell_length_c 7.0\n_cell_angle_alpha 90\n_cell_angle_beta 100\n_cell_angle_gamma 90\n";
    const std::string loop = "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                             "_refln_F_squared_sigma\n_refln_scale_group_code\n"
                             "   1    0    0   100.00    10.00    1\n   0    1    0   200.00    10.00    1\n"
                             "   0    0    1   300.00    10.00    1\n";
    // The two CIF files differ in this one setting line. Both have a beta of 100, so the second
    // case also shows that the system is not concluded from the cell angles.
    write_file("mono.cif", head + "_symmetry_cell_setting monoclinic\n" + loop);
    write_file("none.cif", head + loop);
    struct Case {
        const char* keywords;
        bool counted;
    } cases[] = {{"FILE mono.cif\n", true}, {"SEARCH_SPGR MONO\nFILE none.cif\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        auto r = run_keywords(c.keywords);
        const bool system = c.counted;
        EXPECT_EQ(r.status, 0);
        // The heading must be there in the first case and missing in the second, so one comparison
        // with the flag covers both.
        EXPECT_EQ(find_line(r.log, "  Reflections in agreement with P 2 space group:") >= 0, system);
    }
}

// A typed matrix reads the reflection file again in the new axes before the group of the
// new setting is looked for.
TEST(HklTools, MatrixTransformsTheFileBeforeTheNewGroup) {
    write_file("x.hkl", "   1   0   0  100.00   10.00   1\n   0   1   0  200.00   10.00   1\n"
                        "   0   0   1  300.00   10.00   1\n   0   0   0    0.00    0.00   0\n");
    // The matrix makes c the new a axis and minus a the new c axis, keeping b. The cell, the group
    // and the reflections all have to follow it, and they are given beforehand so that there is
    // something to transform.
    auto r = run_keywords("CELL 5 6 7 90 100 90\nSPGR P 21/c\nFILE x.hkl NO_STAT\nMATR 0 0 1 0 1 0 -1 0 0\n");
    EXPECT_EQ(r.status, 0);
    const int file = find_line(r.log, "  >> HKL file after matrix transformation: x_trans.HKL");
    const int group = find_prefix(r.log, "  > New Space group:");
    // Tested separately because a missing file line gives -1, and the comparison of positions
    // below would then still hold.
    EXPECT_GE(file, 0);
    EXPECT_GT(group, file);
}

}  // namespace
