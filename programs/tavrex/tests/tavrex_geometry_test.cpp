// Conversions between sin(theta)/lambda, d, d*, Q and the Bragg angles, and the matrix
// product, run end to end by the built calculator on a keyword file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// The block that follows the echo of `command`: every log line up to the blank line that
// opens the next echo (or the closing lines).
std::vector<std::string> block_after(const run_result& r, const std::string& command) {
    // The program echoes keyword lines in capitals, so a command typed as "DIST c1 C9" has to be
    // asked for as "DIST C1 C9". The search takes the first echo that matches; for a command given
    // twice, a test must look for the second one itself.
    int start = find_line(r.log, "    >> Input command: " + command);
    std::vector<std::string> lines;
    // A missing echo gives an empty list, not a failure, so callers compare the whole block or
    // check its size before they index into it.
    if (start < 0) return lines;
    // Starting at start + 2 skips the echo and the line after it, so index 0 is the first line the
    // command itself printed.
    for (int i = start + 2; i < static_cast<int>(r.log.size()); ++i) {
        bool closing = r.log[i].rfind("   All TAVREX results are stored", 0) == 0;
        if (closing || r.log[i].rfind("    >> Input command:", 0) == 0) {
            // One line before a following echo, or two before the closing text, belong to what
            // comes next and are dropped. They are removed by count, without a look at their
            // content, so blank lines that end the command's own output stay in the block.
            for (int blank = closing ? 2 : 1; blank > 0 && !lines.empty(); --blank) lines.pop_back();
            break;
        }
        lines.push_back(r.log[i]);
    }
    return lines;
}

// Values in fields of 15 columns, 5 decimals, as the rows carry them.
std::string row(std::initializer_list<const char*> values) {
    std::string text;
    // Right-aligns the value. A text may have at most 15 characters: the subtraction is unsigned
    // and would wrap to a huge blank count for a longer one.
    for (const char* v : values) text += std::string(15 - std::string(v).size(), ' ') + v;
    return text;
}

// Shared by the tests with and without expected angles in mind. Its last column is one blank
// narrower than in the headers of the other quantities, so it cannot be built from theirs.
const std::string stl_header = "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)     theta(deg)   2theta(deg)";

// Runs one keyword file per quantity and compares the start of the printed table, blank lines
// included, as exact text.
TEST(XSpaceConversion, RowsOfEachQuantityWithAWavelength) {
    // Expected values computed independently: theta = asin(lambda / 2d) with lambda 0.5 or 1.
    struct Case {
        std::string keywords, command, header;
        std::vector<std::string> rows;
    };
    // With s = sin(theta)/lambda the columns follow from d = 1/(2s), d* = 2s and Q = 4 pi s. For
    // STL 0.25 and a wavelength of 0.5 this gives d = 2, d* = 0.5, Q = 3.14159 and theta =
    // asin(0.125) = 7.18076. For d = 0.2 the sine would be 0.5 / 0.4 = 1.25, which no angle has;
    // the row then carries 180 and 360. The angle keywords have no further angle columns, and the
    // rows keep the order of the arguments, as 180 before 60 shows.
    const std::vector<Case> cases = {
        {"WAVE 0.5\nSTL 0.25\n", "STL 0.25", stl_header,
         {row({"0.25000", "3.14159", "2.00000", "0.50000", "7.18076", "14.36151"})}},
        {"WAVE 0.5\nD_HKL 2 0.5 0.2\n", "D_HKL 2 0.5 0.2",
         "           d(A)     dstar(A-1)       STL(A-1)         Q(A-1)     theta(deg)    2theta(deg)",
         {row({"2.00000", "0.50000", "0.25000", "3.14159", "7.18076", "14.36151"}),
          row({"0.50000", "2.00000", "1.00000", "12.56637", "30.00000", "60.00000"}),
          row({"0.20000", "5.00000", "2.50000", "31.41593", "180.00000", "360.00000"})}},
        {"WAVE 1.0\nD_STAR 0.5\n", "D_STAR 0.5",
         "        d*(A-1)           d(A)       STL(A-1)         Q(A-1)     theta(deg)    2theta(deg)",
         {row({"0.50000", "2.00000", "0.25000", "3.14159", "14.47751", "28.95502"})}},
        {"WAVE 1.0\nQ_HKL 6.283185\n", "Q_HKL 6.283185",
         "         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)     theta(deg)    2theta(deg)",
         {row({"6.28319", "1.00000", "1.00000", "0.50000", "30.00000", "60.00000"})}},
        {"WAVE 1.0\nTHETA 30\n", "THETA 30",
         "     Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)",
         {row({"30.00000", "1.00000", "1.00000", "6.28319", "0.50000"})}},
        {"WAVE 1.0\nTWO_THETA 180 60\n", "TWO_THETA 180 60",
         "    2Theta(deg)           d(A)     dstar(A-1)         Q(A-1)       STL(A-1)",
         {row({"180.00000", "0.50000", "2.00000", "12.56637", "1.00000"}),
          row({"60.00000", "1.00000", "1.00000", "6.28319", "0.50000"})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto r = run_keywords(c.keywords);
        std::vector<std::string> expected;
        // The STL table alone opens with a blank line before its header. Blank log lines hold one
        // space, so they are compared with " " and not with an empty string.
        if (c.command.rfind("STL", 0) == 0) expected.push_back(" ");
        expected.push_back(c.header);
        expected.push_back(" ");
        for (const auto& line : c.rows) expected.push_back(line);
        expected.push_back(" ");
        auto got = block_after(r, c.command);
        // Cuts off what follows the table. A block that is too short keeps its smaller size and
        // still fails the comparison.
        got.resize(std::min(got.size(), expected.size()));
        EXPECT_EQ(got, expected);
    }
}

// d values come from the whole argument text; the other lists from the twenty argument words.
TEST(XSpaceConversion, DSpacingsBeyondTheTwentiethWordAreRead) {
    std::string ones, halves;
    // Both lists get 25 values, five more than the twenty argument words.
    for (int i = 0; i < 25; ++i) ones += " 1", halves += " 0.5";
    auto r = run_keywords("WAVE 1.0\nD_HKL" + ones + "\nSTL" + halves + "\n");
    // Both keywords describe the same spacing, d = 1 or STL = 0.5, but their columns are ordered
    // differently. The d rows start with 1.00000 and the STL rows with 0.50000, so neither count
    // picks up rows of the other table.
    EXPECT_EQ(count_prefix(r.log, row({"1.00000", "1.00000", "0.50000", "6.28319", "30.00000", "60.00000"})), 25);
    EXPECT_EQ(count_prefix(r.log, row({"0.50000", "6.28319", "1.00000", "1.00000", "30.00000", "60.00000"})), 20);
}

TEST(XSpaceConversion, WithoutWavelengthTheDSpaceRowsAreShortAndAnglesRefused) {
    auto r = run_keywords("STL 0.25\nQHKL 3.14159265\nTHETA 30\n2THETA 40\n");
    auto stl = block_after(r, "STL 0.25");
    ASSERT_GE(stl.size(), 4u);
    // The STL header is at index 1, behind its leading blank line, while the Q header below is at
    // index 0.
    EXPECT_EQ(stl[1], "       STL(A-1)         Q(A-1)           d(A)     dstar(A-1)");
    EXPECT_EQ(stl[3], row({"0.25000", "3.14159", "2.00000", "0.50000"}));
    auto q = block_after(r, "QHKL 3.14159265");
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q[0], "         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)");
    // Q = pi gives d = 2 pi / Q = 2, and from it d* = 0.5 and STL = 0.25; no wavelength enters
    // these three.
    EXPECT_EQ(q[2], row({"3.14159", "2.00000", "0.50000", "0.25000"}));
    for (const char* command : {"THETA 30", "2THETA 40"}) {
        SCOPED_TRACE(command);
        // An angle cannot be turned into a spacing without the wavelength, so the whole block is
        // the refusal, with no table header.
        EXPECT_EQ(block_after(r, command),
                  (std::vector<std::string>{" ", "  !! WAVE keyword is a mandatory keyword !!", " "}));
    }
}

TEST(XSpaceConversion, SmallValuesAreLeftOutAndBadArgumentsReported) {
    auto r = run_keywords("WAVE 1.0\nQHKL 0.0005 -1 0\n2TH 0.0015 1.9\nD_STAR\nSTL X 0.5\n");
    // None of the three values gives a row, yet the header and the blank lines around the missing
    // rows are still printed.
    EXPECT_EQ(block_after(r, "QHKL 0.0005 -1 0"),
              (std::vector<std::string>{
                  "         Q(A-1)           d(A)     dstar(A-1)       STL(A-1)     theta(deg)    2theta(deg)", " ",
                  " "}));
    // 2theta is tested as half its value: 0.0015 goes, 1.9 stays.
    auto th = block_after(r, "2TH 0.0015 1.9");
    ASSERT_GE(th.size(), 4u);
    // Compares just the first field, the angle as it was typed. The blank line at index 3 then
    // shows that 0.0015 left no row of its own.
    EXPECT_EQ(th[2].substr(0, 15), row({"1.90000"}));
    EXPECT_EQ(th[3], " ");
    EXPECT_EQ(block_after(r, "D_STAR"),
              (std::vector<std::string>{" ", "  Warning: Argument(s) is(are) mandatory for D_STAR keyword ...", " "}));
    auto stl = block_after(r, "STL X 0.5");
    // The unreadable X is warned about but does not end the list: the 0.5 after it is still
    // converted.
    EXPECT_GE(find_line(stl, " Warning: Unknown argument for STL ..."), 0);
    EXPECT_GE(find_line(stl, row({"0.50000", "6.28319", "1.00000", "1.00000", "30.00000", "60.00000"})), 0);
    // Warnings about arguments do not turn into a failing exit status.
    EXPECT_EQ(r.status, 0);
}

TEST(MatrixProduct, PrintsBothMatricesAndTheProductRefusingShortLines) {
    // The second text answers the prompts. Its first line is matrix 1; the next has eight values,
    // is refused and makes the program ask for matrix 2 again, and the third line is taken.
    auto r = run_keywords("MATMUL\n",
                          "0 1 0 -1 0 0 0 0 1\n1 2 3 4 5 6 7 8\n1 2 3 4 5 6 7 8 10000\n");
    auto lines = block_after(r, "MATMUL");
    // Matrix 1 stands on the left: its first row, 0 1 0, picks the second row of matrix 2, giving
    // 4 5 6, and its second row gives -1 -2 -3. With the factors swapped the first row would be -2
    // 1 3. The fields are 9 wide with 4 decimals; 10000.0000 needs 10 characters, so the field
    // fills with asterisks.
    const std::vector<std::string> expected = {
        " ",
        "  > Enter matrix #1 components (m11 m12 m13 ... m33):",
        " ",
        "  > Enter matrix #2 components (m11 m12 m13 ... m33):",
        " ",
        "  ... bad input for matrix #2 !!!",
        " ",
        "  > Enter matrix #2 components (m11 m12 m13 ... m33):",
        " ",
        "  . matrix 1:",
        "             0.0000   1.0000   0.0000",
        "            -1.0000   0.0000   0.0000",
        "             0.0000   0.0000   1.0000",
        " ",
        "  . matrix 2:",
        "             1.0000   2.0000   3.0000",
        "             4.0000   5.0000   6.0000",
        "             7.0000   8.0000*********",
        " ",
        "  . matrix 1 * matrix 2:",
        "             4.0000   5.0000   6.0000",
        "            -1.0000  -2.0000  -3.0000",
        "             7.0000   8.0000*********",
        " ",
    };
    lines.resize(std::min(lines.size(), expected.size()));
    EXPECT_EQ(lines, expected);
}

}  // namespace

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

// Writes the three indices as the table does, a blank and six columns with two decimals for each,
// 21 characters together. Behind the five blanks that start a row, the values therefore begin at
// column 26.
std::string hkl_text(const std::string& h, const std::string& k, const std::string& l) {
    return rt::format("(1X,F6.2)", std::stof(h)) + rt::format("(1X,F6.2)", std::stof(k)) +
           rt::format("(1X,F6.2)", std::stof(l));
}

TEST(DSpacings, TableOfGivenReflectionsMatchesCctbx) {
    // One run per cell: its reflections, the last table holding them all.
    std::map<std::string, std::vector<std::vector<std::string>>> by_cell;
    // The fields of a reference row are the cell, the reflection, and then d, sin(theta)/lambda,
    // Q, theta and 2theta. Grouping by the cell text saves a run of the program for every
    // reflection.
    for (auto& row : odx_test::table_rows(oracle + "d_spacings.txt", '|')) by_cell[row[0]].push_back(row);
    ASSERT_FALSE(by_cell.empty());
    for (const auto& [cell, rows] : by_cell) {
        SCOPED_TRACE(cell);
        std::string keywords = "CELL " + cell + "\nWAVE 0.8\n";
        for (const auto& row : rows) keywords += "HKL " + row[1] + "\n";
        auto r = run_keywords(keywords);
        // An HKL line lists the reflections given so far along with its own, so the block of the
        // last one holds the complete table.
        auto table = block_after(r, "HKL " + rows.back()[1]);
        for (const auto& row : rows) {
            SCOPED_TRACE(row[1]);
            std::istringstream in(row[1]);
            std::string h, k, l;
            in >> h >> k >> l;
            int at = find_prefix(table, "     " + hkl_text(h, k, l) + "     ");
            ASSERT_GE(at, 0);
            auto values = numbers_after(table[at], 26);
            // Five values need the wavelength set above; without it the angle columns are missing.
            ASSERT_EQ(values.size(), 5u);
            // The table prints four decimals, so rounding alone can account for a difference of
            // 0.5e-4.
            for (int i = 0; i < 5; ++i) EXPECT_NEAR(values[i], std::stod(row[2 + i]), 1.5e-4) << i;
        }
    }
}

TEST(DSpacings, FixedRowsOfTheTable) {
    auto r = run_keywords("HKL 1 0 0\nCELL 10 10 10 90 90 90\nWAVE 1.5406\nHKL 20 0 0\n");
    // The reflection cannot be calculated before the cell is known, but it is kept: it comes back
    // as the first row of the table printed for HKL 20 0 0.
    EXPECT_EQ(block_after(r, "HKL 1 0 0"),
              (std::vector<std::string>{"  > HKL:   1.00  0.00  0.00", " ",
                                        "   CELL parameters have to be known for d_hkl calculation ...", " "}));
    // For 1 0 0 in the 10 A cube, d = 10 and sin(theta)/lambda = 0.05, so theta = asin(1.5406 x
    // 0.05) = 4.4179. For 20 0 0, d = 0.5 and the sine would be 1.5406, above 1; a text then takes
    // the place of the two angles, while d, sin(theta)/lambda and Q are still given.
    const std::vector<std::string> expected = {
        "  > HKL:  20.00  0.00  0.00",
        " ",
        "    . d_hkl CALCULATIONS",
        "      ------------------",
        " ",
        "     Wave =    1.54060 A",
        " ",
        "        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)   theta(deg.)    2theta(deg.)",
        " ",
        "        1.00   0.00   0.00             10.0000         0.0500         0.6283         4.4179         8.8357",
        "       20.00   0.00   0.00              0.5000         1.0000        12.5664      out of angular range !!",
        " ",
    };
    EXPECT_EQ(block_after(r, "HKL 20 0 0"), expected);
}

TEST(DSpacings, SatellitesAbsencesAndMissingWavelength) {
    // P 21/c, given after 0 1 0, forbids it (0 k 0 with k odd); its satellites are still listed.
    auto r = run_keywords("CELL 5 6 7 90 100 90\nQVEC 0.5 0 0\nHKL 1 0 0\nHKL 0 1 0\nSPGR P 21/c\nHKL 0 2 0\n");
    auto t = block_after(r, "HKL 0 2 0");
    // The header moves up to index 5 because the wavelength line and the blank after it are left
    // out; with a wavelength it would be at index 7.
    EXPECT_EQ(find_line(t, "        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)"), 5);
    int first = find_prefix(t, "        1.00   0.00   0.00");
    ASSERT_GE(first, 0);
    // The vector 0.5 0 0 is subtracted first and then added: 1 0 0 gives 0.5 0 0 and 1.5 0 0. A
    // reflection with its two satellites and a closing blank takes four lines, which is where the
    // offsets 4 and 8 below come from.
    EXPECT_EQ(t[first + 1].substr(0, 26), "    -   0.50   0.00   0.00");
    EXPECT_EQ(t[first + 2].substr(0, 26), "    +   1.50   0.00   0.00");
    EXPECT_EQ(numbers_after(t[first], 26).size(), 3u);  // d, stl and Q only
    EXPECT_EQ(t[first + 3], " ");
    EXPECT_EQ(t[first + 4], "        0.00   1.00   0.00      <<< not allowed in the current space group!");
    // The satellites of the forbidden reflection follow the text that replaced its values.
    EXPECT_EQ(t[first + 5].substr(0, 26), "    -  -0.50   1.00   0.00");
    EXPECT_EQ(t[first + 8].substr(0, 26), "        0.00   2.00   0.00");
    // The angles at b are 90 degrees in this cell, so d of 0 2 0 is simply 6 / 2 = 3.
    EXPECT_NEAR(numbers_after(t[first + 8], 26)[0], 3.0, 1e-4);
}

}  // namespace

namespace {

TEST(VectorAngles, LengthsAndAnglesInCubicAndHexagonalCells) {
    struct Case {
        std::string cell, command;
        std::vector<std::string> lines;
    };
    // In the cube of 5 A the reciprocal axis is 1/5 = 0.2, and 1 1 0 is 0.2 x sqrt(2) = 0.2828
    // long. In the hexagonal cell the direct axes enclose 120 degrees and the reciprocal ones 60,
    // with a length of 1 / (5 sin 120) = 0.2309. The same vectors in both spaces therefore tell
    // whether the right metric was used.
    const std::vector<Case> cases = {
        {"5 5 5 90 90 90", "DIR_ANG 1 0 0 0 1 0",
         {" ", "   >> Calculation of angle between two vectors of the direct space:", " ",
          " -> Vector 1:   1.0000  0.0000  0.0000 Length:   5.0000 A",
          " -> Vector 2:   0.0000  1.0000  0.0000 Length:   5.0000 A", " -> Angle between V1 and V2:  90.0000 degrees"}},
        {"5 5 5 90 90 90", "REC_ANG 1 0 0 1 1 0",
         {" ", "   >> Calculation of angle between two vectors of the reciprocal space:", " ",
          " -> Vector 1:   1.0000  0.0000  0.0000 Length:   0.2000 A-1",
          " -> Vector 2:   1.0000  1.0000  0.0000 Length:   0.2828 A-1",
          " -> Angle between V1 and V2:  45.0000 degrees"}},
        {"5 5 8 90 90 120", "DIRANG 1 0 0 0 1 0",
         {" ", "   >> Calculation of angle between two vectors of the direct space:", " ",
          " -> Vector 1:   1.0000  0.0000  0.0000 Length:   5.0000 A",
          " -> Vector 2:   0.0000  1.0000  0.0000 Length:   5.0000 A", " -> Angle between V1 and V2: 120.0000 degrees"}},
        {"5 5 8 90 90 120", "RECIPROCAL_ANGLE 1 0 0 0 1 0",
         {" ", "   >> Calculation of angle between two vectors of the reciprocal space:", " ",
          " -> Vector 1:   1.0000  0.0000  0.0000 Length:   0.2309 A-1",
          " -> Vector 2:   0.0000  1.0000  0.0000 Length:   0.2309 A-1",
          " -> Angle between V1 and V2:  60.0000 degrees"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto r = run_keywords("CELL " + c.cell + "\n" + c.command + "\n");
        // The block is compared whole, so any extra line, such as a warning, would fail the case.
        EXPECT_EQ(block_after(r, c.command), c.lines);
    }
}

// Without a cell the matrices are zero: zero lengths, and no cell is made up or complained of.
TEST(VectorAngles, NoCellGivesZeroLengths) {
    for (const char* kind : {"DIR_ANG", "REC_ANG"}) {
        const std::string command = std::string(kind) + " 1 0 0 0 1 0";
        auto t = block_after(run_keywords(command + "\n"), command);
        // Lengths are in A for direct vectors and in A-1 for reciprocal ones; the first letter of
        // the keyword tells which.
        const std::string unit = kind[0] == 'D' ? "A" : "A-1";
        ASSERT_GE(t.size(), 6u) << kind;
        EXPECT_EQ(t[2], " ") << kind;
        EXPECT_EQ(t[3], " -> Vector 1:   1.0000  0.0000  0.0000 Length:   0.0000 " + unit) << kind;
        EXPECT_EQ(t[4], " -> Vector 2:   0.0000  1.0000  0.0000 Length:   0.0000 " + unit) << kind;
        EXPECT_EQ(find_line(t, " => Bad cell parameters!"), -1) << kind;
    }
}

// Typed at the prompt: three values give the "6" warning and then the "uncorrect" one of
// the six-value read, the missing components are 0, and each line's pair replaces the one
// before.
TEST(VectorAngles, TypedShortLineStoresZerosForTheMissingValues) {
    write_file("typed.txt", "CELL 5 5 5 90 90 90\nDIR_ANG 1 0 0\nREC_ANG 0 2 0\nREC_ANG 0 0 1\nXX\n");
    // Feeds the lines through standard input, where run_keywords would hand over a keyword file.
    // The quotes keep a program path with blanks in one piece for the shell.
    const std::string command = std::string("'") + TAVREX_BINARY + "' < typed.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> log;
    // In this run the log lines are two characters further in, so these are cut off to let the
    // usual texts match. Lines shorter than that are kept as they are.
    for (auto& line : odx_test::file_lines("tavrex.log")) log.push_back(line.size() >= 2 ? line.substr(2) : line);
    const std::vector<std::string> warned = {" ", "  Warning: 6 arguments are mandatory for DIR_ANG keyword ...", " ", " ",
                                             "  Warning: uncorrect arguments are mandatory for DIR_ANG keyword ...", " ", " ",
                                             "   >> Calculation of angle between two vectors of the direct space:", " ",
                                             " -> Vector 1:   1.0000  0.0000  0.0000 Length:   5.0000 A",
                                             " -> Vector 2:   0.0000  0.0000  0.0000 Length:   0.0000 A"};
    int at = find_line(log, "    >> Input command: DIR_ANG 1 0 0");
    ASSERT_GE(at, 0);
    // The range covers the eleven expected lines after the echo and the line below it; the minimum
    // keeps its end inside a log that is shorter.
    EXPECT_EQ((std::vector<std::string>(log.begin() + at + 2, log.begin() + std::min<int>(at + 13, log.size()))),
              warned);
    at = find_line(log, "    >> Input command: REC_ANG 0 0 1");
    ASSERT_GE(at, 0);
    // Without warnings for this line, the offset 11 can be reached only with the block of another
    // command in front of it.
    EXPECT_EQ(find_line(log, " -> Vector 1:   0.0000  0.0000  1.0000 Length:   0.2000 A-1", at), at + 11);
    EXPECT_EQ(find_prefix(log, " -> Vector 1:   0.0000  2.0000", at), -1);
}

TEST(VectorAngles, PairsOfAKeywordFileAccumulateAndBadLinesAreReported) {
    auto r = run_keywords("CELL 4 5 6 90 90 90\nDIR_ANG 1 0 0 0 0 1\nDIR_ANG 0 0 0 1 1 1\nDIR_ANG 1 2\n"
                          "REC_ANG 1 2 3 A B C\n");
    auto t = block_after(r, "DIR_ANG 0 0 0 1 1 1");
    // In a keyword file the pairs add up: the second line prints the first pair again and then its
    // own.
    EXPECT_EQ(count_prefix(t, " -> Vector 1:"), 2);
    EXPECT_EQ(find_line(t, " -> Vector 1:   1.0000  0.0000  0.0000 Length:   4.0000 A"), 3);
    EXPECT_EQ(find_line(t, " -> Vector 1:   0.0000  0.0000  0.0000 Length:   0.0000 A"), 7);
    // The axes are at right angles here, so the length is sqrt(16 + 25 + 36) = 8.7750. A pair
    // takes four lines with its closing blank, which puts the second one at index 7.
    EXPECT_EQ(t[8], " -> Vector 2:   1.0000  1.0000  1.0000 Length:   8.7750 A");
    // An angle with a vector of zero length is not defined, so just the label is checked and not
    // the number.
    EXPECT_EQ(t[9].rfind(" -> Angle between V1 and V2: ", 0), 0u);
    // Too few values or an unreadable one: warned, and the pair is stored with zeros for them.
    auto few = block_after(r, "DIR_ANG 1 2");
    // The values not given stay 0: the count is warned of, then the read of six values.
    ASSERT_GE(few.size(), 8u);
    EXPECT_EQ((std::vector<std::string>(few.begin(), few.begin() + 8)),
              (std::vector<std::string>{" ", "  Warning: 6 arguments are mandatory for DIR_ANG keyword ...", " ", " ",
                                        "  Warning: uncorrect arguments are mandatory for DIR_ANG keyword ...", " ", " ",
                                        "   >> Calculation of angle between two vectors of the direct space:"}));
    EXPECT_EQ(count_prefix(few, " -> Vector 1:"), 3);
    // The pair 1 2 is completed to 1 2 0, with the length sqrt(4 x 4 + 10 x 10) = 10.7703.
    EXPECT_GE(find_line(few, " -> Vector 1:   1.0000  2.0000  0.0000 Length:  10.7703 A"), 0);
    auto bad = block_after(r, "REC_ANG 1 2 3 A B C");
    ASSERT_GE(bad.size(), 3u);
    // Six words were given, so the warning about their number stays away and just the one for the
    // unreadable values appears.
    EXPECT_EQ((std::vector<std::string>(bad.begin(), bad.begin() + 3)),
              (std::vector<std::string>{" ", "  Warning: uncorrect arguments are mandatory for REC_ANG keyword ...", " "}));
    EXPECT_GE(find_line(bad, " -> Vector 2:   0.0000  0.0000  0.0000 Length:   0.0000 A-1"), 0);
}

}  // namespace

namespace {

// A reference row holds the cell, the places of three atoms, the distances A1-A2 and A2-A3, and
// the angle at A2.
TEST(Distances, DistancesAndAnglesMatchCctbx) {
    for (const auto& row : odx_test::table_rows(oracle + "distances.txt", '|')) {
        SCOPED_TRACE(row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3]);
        auto r = run_keywords("CELL " + row[0] + "\nATOM A1 C " + row[1] + "\nATOM A2 C " + row[2] + "\nATOM A3 C " +
                              row[3] + "\nDIST A1 A2\nDISTANCE A2 A3\nANG A1 A2 A3\n");
        // Labels are filled up to 6 characters in distance lines and to 16 in angle lines; the
        // blanks in these prefixes have to match that.
        int d12 = find_prefix(r.log, "              . d(A1     - A2    ) = ");
        int d23 = find_prefix(r.log, "              . d(A2     - A3    ) = ");
        int ang = find_prefix(r.log, "              . A1               - A2               - A3               = ");
        ASSERT_GE(d12, 0);
        ASSERT_GE(d23, 0);
        ASSERT_GE(ang, 0);
        EXPECT_EQ(r.log[d12], "              . d(A1     - A2    ) = " + rt::format("(F10.5)", std::stof(row[4])) + " A");
        // Column 37 is the first one behind the prefix of a distance line. The tolerance leaves
        // room for the rounding to five decimals.
        EXPECT_NEAR(numbers_after(r.log[d23], 37).at(0), std::stod(row[5]), 2e-5);
        // The angle in 7 columns and the 5 characters of " deg." make up the last 12 characters of
        // the line.
        EXPECT_EQ(r.log[ang].substr(r.log[ang].size() - 12), rt::format("(F7.2)", std::stof(row[6])) + " deg.");
    }
}

// Bonds, bond angles and contacts to symmetry images of a real structure (the published
// dipyridyl disulfide, both molecules, hydrogen atoms included) against cctbx.
TEST(Distances, RealStructureMatchesCctbx) {
    auto r = run_keywords(odx_test::file_text(oracle + "dipyridyl_geometry.cfl"));
    ASSERT_EQ(r.status, 0);
    // Fills an angle label up to 16 characters but leaves a longer one whole; label6 below cuts to
    // exactly 6, as the distance lines need.
    auto pad = [](std::string s) {
        s.resize(std::max<std::size_t>(16, s.size()), ' ');
        return s;
    };
    int checked = 0;
    for (const auto& row : odx_test::table_rows(oracle + "dipyridyl_geometry.txt", '|')) {
        auto w = odx_test::words(row[0]);
        SCOPED_TRACE(row[0]);
        const double expected = std::stod(row[1]);
        // The first word of the reference row is the keyword; whatever is not DIST is looked up as
        // an angle of three labels.
        if (w[0] == "DIST") {
            auto label6 = [](std::string s) {
                s.resize(6, ' ');
                return s;
            };
            int at = find_prefix(r.log, "              . d(" + label6(w[1]) + " - " + label6(w[2]) + ") = ");
            ASSERT_GE(at, 0);
            EXPECT_NEAR(numbers_after(r.log[at], r.log[at].find(" = ") + 3).at(0), expected, 2e-5);
        } else {
            int at = find_prefix(r.log, "              . " + pad(w[1]) + " - " + pad(w[2]) + " - " + pad(w[3]) + " = ");
            ASSERT_GE(at, 0);
            EXPECT_EQ(r.log[at].substr(r.log[at].size() - 12), rt::format("(F7.2)", static_cast<float>(expected)) + " deg.");
        }
        ++checked;
    }
    // A reference file that came out empty or cut short would otherwise pass without a comparison.
    EXPECT_GT(checked, 100);
}

TEST(Distances, ImagesBySymmetryOperatorsAndLookupFailures) {
    // The order of these lines is part of the test: the same DIST command is given before the
    // cell, then with a cell but no atoms, and the lookups follow once atoms and space group are
    // known.
    auto r = run_keywords("DIST C1 C2\nCELL 5 6 7 90 90 90\nDIST C1 C2\nATOM C1 C 0.1 0.2 0.3\nATOM C2 C 0.3 0.2 0.3\n"
                          "ATOM c3 C 0.5 0.2 0.3\nATOM C4 C 0.1 0.4 0.3\nSPGR P 21/c\nDIST c1 C9\nDIST C1 C2_$2\n"
                          "DIST C1 C2_$5\nANG C1 C2 C3\nANG C1 C2 C4 C1\nANG C1 C9 C3\nANG C1\n");
    EXPECT_EQ(block_after(r, "DIST C1 C2"),
              (std::vector<std::string>{" ", "  CELL keyword is mandatory for interatomic distance calculations", " "}));
    // Both DIST C1 C2 lines have the same echo, so the search for the second starts at the echo of
    // the CELL line between them.
    int second = find_line(r.log, "    >> Input command: DIST C1 C2", find_line(r.log, "    >> Input command: CELL 5 6 7 90 90 90"));
    ASSERT_GE(second, 0);
    EXPECT_EQ(r.log[second + 3], "    . DISTANCES CALCULATIONS");
    EXPECT_EQ(r.log[second + 7], " ... ATOM list not defined ...");
    EXPECT_GE(find_line(block_after(r, "DIST C1 C9"), "   ... C9 atom not available ..."), 0);
    // Operator 2 of P 21/c is -x, y+1/2, -z+1/2; the labels keep their suffix.
    auto image = block_after(r, "DIST C1 C2_$2");
    EXPECT_GE(find_line(image, "              . C2_$2  :     -0.30000     0.70000     0.20000"), 0);
    // C2 at 0.3 0.2 0.3 goes to -0.3 0.7 0.2. Its difference from C1 is -0.4 0.5 -0.1, or -2, 3
    // and -0.7 A along the axes, and sqrt(4 + 9 + 0.49) = 3.67287.
    EXPECT_GE(find_line(image, "              . d(C1     - C2_$2 ) =    3.67287 A"), 0);
    // P 21/c has four operators, so a fifth cannot be applied.
    EXPECT_GE(find_line(block_after(r, "DIST C1 C2_$5"), "   ... Symmetry operator not available ..."), 0);
    // C1, C2 and C3 lie on one line along a, hence 180 degrees at C2. The third atom was entered
    // as c3 and is found as C3.
    EXPECT_GE(find_line(block_after(r, "ANG C1 C2 C3"),
                        "              . C1               - C2               - C3               =  180.00 deg."),
              0);
    // Four labels give the angle between two separate vectors, here C2-C1 along a and C4-C1 along
    // b.
    EXPECT_GE(find_line(block_after(r, "ANG C1 C2 C4 C1"),
                        "              . C2               - C1               ^ C4               - C1               "
                        "=   90.00 deg."),
              0);
    auto missing = block_after(r, "ANG C1 C9 C3");
    EXPECT_GE(find_line(missing, "   ... C9 atom not available ..."), 0);
    // After a failed lookup no angle line may follow, since one of its atoms has no place.
    EXPECT_EQ(count_prefix(missing, "              . C1"), 0);
    EXPECT_EQ(block_after(r, "ANG C1"),
              (std::vector<std::string>{" ", "  Warning:  arguments are mandatory for ANG keyword ...", " "}));
}

TEST(Distances, AllImagesInsideTheDistanceWindow) {
    // A cubic P 1 cell of 2.9 A: the translated images of the atom itself at 2.9 A (six) lie
    // inside 0.5-3.0 A, those at 4.1 A and beyond do not, nor the atom itself at 0.
    auto r = run_keywords("CELL 2.9 2.9 2.9 90 90 90\nSPGR P 1\nATOM FE1 FE 0 0 0\nDIST FE1 FE1_*\n");
    auto t = block_after(r, "DIST FE1 FE1_*");
    EXPECT_EQ(count_prefix(t, "              . d(FE1    - FE1   ) =    2.90000 A"), 6);
    // Counting every distance line as well shows that the six at 2.9 A are the whole list; the
    // next images, across a face diagonal, are 2.9 x sqrt(2) = 4.10 A away.
    EXPECT_EQ(count_prefix(t, "              . d("), 6);
    EXPECT_GE(find_line(t, "              . FE1    :      1.00000     0.00000     0.00000     ( 1 0 0)   x,y,z"), 0);
}

}  // namespace

namespace {

TEST(Distances, NewAtomOnTheLineThroughTwoAtoms) {
    // C8 and C10 are 1 A apart along a (5 A).
    const std::string atoms = "CELL 5 6 7 90 90 90\nATOM C8 C 0.1 0.2 0.3\nATOM C10 C 0.3 0.2 0.3\n";
    struct Case {
        std::string command, distance_line, coordinates;
    };
    // DIST_X and its synonyms scale the vector from C8 to C10: 0.5 gives x = 0.1 + 0.5 x 0.2 = 0.2
    // and 1.5 gives 0.4; DIST_MULT is given the factor first. DIST_PLUS goes on beyond C10 by a
    // length in A: 0.3 + 1.2 / 5 = 0.54. DHA goes back from C10 towards C8, by 0.9 A when no
    // length is given: 0.3 - 0.9 / 5 = 0.12.
    const std::vector<Case> cases = {
        {"DIST_X C8 C10 0.5", "", "   0.20000   0.20000   0.30000"},
        {"DIST_ C8 C10 0.5", "", "   0.20000   0.20000   0.30000"},
        {"DIST_MULT 1.5 C8 C10", "", "   0.40000   0.20000   0.30000"},
        {"DIST_PLUS C8 C10 1.2", "                > Distance from C10   :    1.20000", "   0.54000   0.20000   0.30000"},
        {"DHA C8 C10", "                > Distance from C10   :    0.90000", "   0.12000   0.20000   0.30000"},
        {"DIST_DHA C8 C10 0.5", "                > Distance from C10   :    0.50000", "   0.20000   0.20000   0.30000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto t = block_after(run_keywords(atoms + c.command + "\n"), c.command);
        int at = find_line(t, "              . d(C8     - C10   ) =    1.00000 A");
        ASSERT_GE(at, 0);
        ASSERT_GE(t.size(), static_cast<std::size_t>(at + 4));
        EXPECT_EQ(t[at + 1], " ");
        int next = at + 2;
        // The forms that take a factor print no distance from C10, so the coordinates then come
        // one line earlier.
        if (!c.distance_line.empty()) {
            EXPECT_EQ(t[next++], c.distance_line);
        }
        EXPECT_EQ(t[next], "                > Coordinates of the new atom:" + c.coordinates);
    }
    auto refused = run_keywords(atoms + "DIST_X C8 C10\nDIST_PLUS C8 C10 far\n");
    EXPECT_EQ(block_after(refused, "DIST_X C8 C10"),
              (std::vector<std::string>{" ", "  Warning: 3 arguments are mandatory for DIST_X keyword ...", " "}));
    // The bad length was typed as "far"; the echo has it in capitals. The three arguments are all
    // there, so the complaint is about their form and not their number.
    EXPECT_EQ(block_after(refused, "DIST_PLUS C8 C10 FAR"),
              (std::vector<std::string>{" ", " ! Wrong arguments for DIST_plus keyword !", " "}));
}

// Two atoms at one place: DIST_PLUS and DHA have no line to place the new atom on and
// print no coordinates; DIST_X still gives the first atom's place.
TEST(Distances, NewAtomFromTwoAtomsAtOnePlace) {
    const std::string atoms = "CELL 5 6 7 90 90 90\nATOM C8 C 0.1 0.2 0.3\nATOM C11 C 0.1 0.2 0.3\n";
    for (const std::string command : {"DIST_PLUS C8 C11 1.2", "DHA C8 C11"}) {
        SCOPED_TRACE(command);
        auto t = block_after(run_keywords(atoms + command + "\n"), command);
        int at = find_line(t, "              . d(C8     - C11   ) =    0.00000 A");
        ASSERT_GE(at, 0);
        // Compares everything after the distance up to the end of the block, so coordinates
        // printed anywhere in it would fail.
        EXPECT_EQ(std::vector<std::string>(t.begin() + at + 1, t.end()),
                  (std::vector<std::string>{" ", " ", "   ... The two atoms coincide: no line through them ...", " "}));
    }
    auto t = block_after(run_keywords(atoms + "DIST_X C8 C11 0.5\n"), "DIST_X C8 C11 0.5");
    // The vector between the atoms is zero, and half of it added to 0.1 0.2 0.3 leaves that place
    // unchanged.
    EXPECT_GE(find_line(t, "                > Coordinates of the new atom:   0.10000   0.20000   0.30000"), 0);
}

// Too few labels: the warning names the family's main keyword, whichever synonym was typed.
TEST(Distances, WarningsNameTheMainKeywordOfTheFamily) {
    const std::pair<const char*, const char*> cases[] = {
        {"DISTANCE C8", "  Warning: 2 arguments are mandatory for DIST keyword ..."},
        {"ATOMIC_DISTANCE C8", "  Warning: 2 arguments are mandatory for DIST keyword ..."},
        {"DIST_MULT C8 C10", "  Warning: 3 arguments are mandatory for DIST_X keyword ..."},
        {"DIST_ C8 C10", "  Warning: 3 arguments are mandatory for DIST_X keyword ..."},
        {"DIST_PLUS C8 C10", "  Warning: 3 arguments are mandatory for DIST_+ keyword ..."},
        {"DIST_DHA N1", "  Warning: 2 arguments are mandatory for DHA keyword ..."},
        {"CALC_POS_H N1", "  Warning: 2 arguments are mandatory for DHA keyword ..."},
        {"DIFFERENCE C8", "  Warning: 2 arguments are mandatory for DIFF keyword ..."},
        {"DIFF_CALC C8", "  Warning: 2 arguments are mandatory for DIFF keyword ..."},
    };
    for (const auto& [command, warning] : cases) {
        SCOPED_TRACE(command);
        auto r = run_keywords(std::string("CELL 5 6 7 90 90 90\n") + command + "\n");
        // The warning is the whole block: with too few arguments no calculation is started.
        EXPECT_EQ(block_after(r, command), (std::vector<std::string>{" ", warning, " "}));
    }
}

TEST(Distances, DifferenceVectorsOfOnePairAndOfAllImages) {
    auto r = run_keywords("CELL 5 6 7 90 90 90\nSPGR P 21/c\nATOM C8 C 0.1 0.2 0.3\nATOM C10 C 0.3 0.2 0.3\n"
                          "DIFF C8 C10\nDIFFERENCE C8 C10_*\n");
    // The difference is the second atom minus the first, 0.3 - 0.1 = 0.2 along x, in fractions of
    // the cell and not in A.
    EXPECT_EQ(block_after(r, "DIFF C8 C10"),
              (std::vector<std::string>{
                  " ", "    . ATOMIC VECTOR DIFFERENCE CALCULATIONS", "    ---------------------------------------", " ",
                  "              . C8     :      0.10000     0.20000     0.30000",
                  "              . C10    :      0.30000     0.20000     0.30000", " ",
                  "              >> atomic coordinates difference vector:      0.20000     0.00000     0.00000"}));
    // Four operators times the 27 translations -1..1.
    auto all = block_after(r, "DIFFERENCE C8 C10_*");
    EXPECT_EQ(count_prefix(all, "              #### "), 108);
    // The images are numbered as they are listed, so the last number agrees with the count.
    EXPECT_GE(find_line(all, "              ####    108  ###"), 0);
    // For the identity with the translation -1 -1 -1, the place 0.3 0.2 0.3 becomes -0.7 -0.8
    // -0.7.
    EXPECT_GE(find_line(all, "              . C10    :     -0.70000    -0.80000    -0.70000     (-1-1-1)   x,y,z"), 0);
}

}  // namespace

namespace {

TEST(CellListing, StandardDeviationsInUnitsOfTheLastDecimal) {
    auto r = tavrex_test::run_keywords("CELL 10.1234 10.1234 20.5 90 95.5 90\nCELL_ESD 0.0005 0.0005 0.002 0 0.01 0\nWRITE_CELL\n");
    using tavrex_test::find_line;
    // The listing of WRITE_CELL (the CELL line lists the cell without deviations).
    int command = find_line(r.log, "    >> Input command: WRITE_CELL");
    ASSERT_GE(command, 0);
    // Searching from the WRITE_CELL echo passes over the earlier listing that the CELL line
    // printed.
    int at = find_line(r.log, "            >>> Direct cell parameters:", command);
    ASSERT_GE(at, 0);
    // With four decimals a unit is 0.0001, so 0.0005 is written as (5), 0.002 as (20) and 0.01 as
    // (100). A deviation of zero, as for alfa, leaves the parentheses out.
    EXPECT_EQ(r.log[at + 1], "                 .     a =    10.1234(5) A");
    EXPECT_EQ(r.log[at + 3], "                 .     c =    20.5000(20) A");
    EXPECT_EQ(r.log[at + 4], "                 .  alfa =    90.0000 deg");
    EXPECT_EQ(r.log[at + 5], "                 .  beta =    95.5000(100) deg");
    // Volume and its deviation recomputed from the cell: 0.253 A3.
    EXPECT_EQ(r.log[at + 8], "      . unit cell volume =   2091.234(253) A3");
}

// The form of the listing and of the CIF cell items follows whether deviations were given,
// not their values: CELL_ESD of zeros gives the form with deviations, without parentheses
// for the parameters; a reader that supplies deviations gives it too.
TEST(CellListing, FormChosenByDeviationsGiven) {
    using tavrex_test::find_line;
    // Copied into the working folder because the READ_INS case below names the file without a
    // path.
    write_file("fe2o3.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/fe2o3.ins"));
    struct Case {
        const char* keywords;
        // The plain form shows five decimals and a colon before the volume; the form with
        // deviations shows four decimals and an equals sign. In the second case the volume's
        // deviation comes out as zero and is shown as (?), while the cell parameters have no
        // parentheses at all.
        std::vector<std::string> listing;
    } cases[] = {
        {"CELL 10 10 10 90 90 90\nWRITE_CELL\n",
         {"                 .     a =     10.00000 A", "                 .  alfa =     90.00000 deg.",
          "                 . unit cell volume :         1000.00 A3"}},
        {"CELL 10 10 10 90 90 90\nCELL_ESD 0 0 0 0 0 0\nWRITE_CELL\n",
         {"                 .     a =    10.0000 A", "                 .  alfa =    90.0000 deg",
          "      . unit cell volume =   1000.000(?) A3"}},
        {"CELL_ESD 0.001\nCELL 10 10 10 90 90 90\nWRITE_CELL\n",
         {"                 .     a =    10.0000(10) A", "                 .  alfa =    90.0000 deg"}},
        {"READ_INS fe2o3.ins\nWRITE_CELL\n",
         {"                 .     c =    13.7471(14) A", "                 . gamma =   120.0000 deg",
          "      . unit cell volume =    301.875(52) A3"}},
    };
    for (const auto& c : cases) {
        auto r = tavrex_test::run_keywords(c.keywords);
        int at = -1;
        // Keeps the last listing in the log, the one from WRITE_CELL, since the CELL line has
        // already printed one.
        for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
            if (r.log[i] == "            >>> Direct cell parameters:") at = i;
        ASSERT_GE(at, 0) << c.keywords;
        for (const auto& l : c.listing) EXPECT_GE(find_line(r.log, l, at), 0) << c.keywords << l;
    }
    // The CIF cell items of a cell with deviations given, all of them zero.
    tavrex_test::run_keywords("CELL_ESD 0 0 0 0 0 0\nACTA\nCELL 10 10 10 90 90 90\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    int a = find_line(cif, "_cell_length_a                         10.0000");
    ASSERT_GE(a, 0);
    // The volume follows the six cell parameters, so it is six lines below the first. It is
    // written without parentheses, unlike the (?) of the listing.
    EXPECT_EQ(cif[a + 6], "_cell_volume                          1000.000");
    EXPECT_EQ(cif[a + 7], "_cell_formula_units_Z                 ?");
}

}  // namespace
