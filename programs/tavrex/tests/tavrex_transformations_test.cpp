// Transformations of cells, indices, coordinates and space groups by the built
// calculator, and its reduced and Niggli cells against cctbx.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

TEST(Transformation, CyclicAxesCarryIndicesCoordinatesAndGroup) {
    // The rows of the matrix are the new axes: a' = b, b' = c, c' = a. Indices 1 2 3 therefore
    // become 2 3 1, the coordinates 0.2 0.3 0.1 and the cell 6 7 5, with the volume of 210 kept by
    // the determinant 1.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nSPGR P 21 21 21\nATOM O1 O 0.1 0.2 0.3\nHKL 1 2 3\nMAT 0 1 0 0 0 1 1 0 0\n");
    // The search helpers return a position in the log, negative when nothing matches. Throughout
    // these tests "at least 0" therefore means that the line was printed and "less than 0" that it
    // was not.
    EXPECT_GE(find_line(r.log, "  > Matrix determinant:    1.000"), 0);
    EXPECT_GE(find_line(r.log, "  h1 k1 l1 :   1.00  2.00  3.00            h2 k2 l2 :   2.00  3.00  1.00"), 0);
    EXPECT_GE(find_line(r.log, "      x2 =    0.0000 * x1  +    1.0000 * y1  +    0.0000 * z1"), 0);
    EXPECT_GE(find_line(r.log, "  ATOM     O1     O   0.200000   0.300000   0.100000"), 0);
    EXPECT_GE(find_line(r.log, std::string(10, ' ') + "   6.0000   7.0000   5.0000  90.0000  90.0000  90.0000"), 0);
    EXPECT_GE(find_line(r.log, "  New cell volume :       210.00 A3"), 0);
    // The group in the new axes is identified again, its operators in another order.
    EXPECT_GE(find_line(r.log, "  > New Space group: P 21 21 21"), 0);
    EXPECT_GE(find_line(r.log, "       2  -x,y+1/2,-z+1/2"), 0);
}

TEST(Transformation, CentringMatrixDoublesTheCellAndKeepsTheGroup) {
    // Entry 16 (P to C, determinant 2): no new group is looked for.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nSPGR P 1\nATOM O1 O 0.5 0.1 0.2\nHKL 1 0 0\nMAT P C\n");
    EXPECT_GE(find_line(r.log, "  #16: P      ==>  C"), 0);
    EXPECT_GE(find_line(r.log, "  > Matrix determinant:    2.000"), 0);
    EXPECT_GE(find_line(r.log, "  h1 k1 l1 :   1.00  0.00  0.00            h2 k2 l2 :   1.00  1.00  0.00"), 0);
    // Indices follow the matrix, coordinates its inverse transpose: x = (0.5 + 0.1) / 2 = 0.3, y =
    // (0.5 - 0.1) / 2 = 0.2 and z = -0.2.
    EXPECT_GE(find_line(r.log, "  ATOM     O1     O   0.300000   0.200000  -0.200000"), 0);
    EXPECT_LT(find_prefix(r.log, "  > New Space group"), 0);
}

TEST(Transformation, RhombohedralObverseToReverseShiftsTheCentring) {
    auto r = run_keywords("CELL 5 5 12 90 90 120\nSPGR R -3\nMAT #10\n");
    EXPECT_GE(find_prefix(r.log, "  > New Space group: "), 0);
    bool reverse = false;
    // The translation 1/3 2/3 1/3 belongs to the reverse setting; the obverse one has 2/3 1/3 1/3
    // instead. A substring search is used because other text may stand on the line of an operator.
    for (const auto& l : r.log) reverse = reverse || l.find("  x+1/3,y+2/3,z+1/3") != std::string::npos;
    EXPECT_TRUE(reverse);
}

// A shear of the axes (a' = a + b) carries the twofold axes of P 2 2 2 into operators that
// mix the coordinates: the twofold axes along a and b in the new axes.
TEST(Transformation, ShearedAxesCarryTheOperatorsExactly) {
    // With a' = a + b the new coordinates are x' = x and y' = y - x. The twofold axis along a
    // sends y to -y, so y' becomes -y - x = -(x' + y') - x' = -2x' - y'. The axis along b gives
    // 2x' + y' in the same way.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nSPGR P 2 2 2\nMAT 1 1 0 0 1 0 0 0 1\n");
    const int list = find_prefix(r.log, "  > New symmetry operators list:");
    // The heading has to be found before the log is indexed relative to it. Operator n stands n
    // lines below the heading.
    ASSERT_GE(list, 0);
    EXPECT_EQ(r.log[list + 3], "       3  x,-2x-y,-z");
    EXPECT_EQ(r.log[list + 4], "       4  -x,2x+y,-z");
}

TEST(Transformation, SingularMatrixLeavesCoordinatesAlone) {
    // The second row is zero, so the determinant is 0 and the inverse needed for coordinates does
    // not exist.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nATOM O1 O 0.1 0.2 0.3\nMAT 1 0 0 0 0 0 0 0 1\n");
    EXPECT_GE(find_line(r.log, "  !!! matrix determinant equal to zero !!!"), 0);
    EXPECT_LT(find_line(r.log, "  New atomic coordinates:"), 0);
}

// A singular matrix gives no new cell: the degenerate one (a zero length, undefined
// angles) would replace the current cell.
TEST(Transformation, SingularMatrixKeepsTheCell) {
    auto r = run_keywords("CELL 5 6 7 90 100 90\nMAT 1 0 0 0 1 0 0 0 0\nWRITE_CELL\n");
    EXPECT_LT(find_line(r.log, "  New cell parameters:"), 0);
    // The position of the refusal serves as the start of the next searches. The cell lines must
    // then come from WRITE_CELL, not from the echo of the CELL keyword.
    int mat = find_line(r.log, "  !!! matrix determinant equal to zero !!!");
    ASSERT_GE(mat, 0);
    EXPECT_GE(find_line(r.log, "                 .     c =      7.00000 A", mat), 0);
    EXPECT_GE(find_line(r.log, "                 .  beta =    100.00000 deg.", mat), 0);
    EXPECT_LT(find_line(r.log, " => Bad cell parameters!"), 0);
}

TEST(Transformation, MatrixKeywordFormsAndRefusals) {
    struct form_case {
        const char* line;
        const char* expected;
    };
    // The forms covered are a named matrix, a pair of settings, a number, axis letters and nine
    // components. Both numbers just outside the range 1 to 39 are refused. The fractions give the
    // determinant 1/2 * 1/2 + 1/2 * 1/2 = 0.5.
    const form_case cases[] = {
        {"MAT I", "   #1: a b c  ==>  a  b  c"},
        {"MAT -I", "   #2: a b c  ==> -a -b -c"},
        {"MAT C P", "  #17: C      ==>  P"},
        {"MAT R_OBV R_REV", "  #13: R_obverse  ==>  R_reverse"},
        {"MAT X Y", "  > Unknown matrix !!"},
        {"MAT #40", " ... Numor of matrix has to be in the 1-39 range..."},
        {"MAT #0", " ... Numor of matrix has to be in the 1-39 range..."},
        {"MAT 1 0 0 1", "  Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."},
        {"MAT -C B A", "          |   0.0000   0.0000  -1.0000|"},
        {"MAT 1/2 1/2 0 -1/2 1/2 0 0 0 1", "  > Matrix determinant:    0.500"},
        // Three words without a letter of the axes: every element 0.
        {"MAT 1 0 0", "  !!! matrix determinant equal to zero !!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case is a fresh run with its own cell, so a matrix accepted in one case cannot
        // influence the next.
        auto r = run_keywords(std::string("CELL 5 6 7 90 90 90\n") + c.line + "\n");
        EXPECT_GE(find_line(r.log, c.expected), 0);
    }
}

TEST(Transformation, ListingKeywordsLeaveTheCellAndBlockLaterUpdates) {
    // The order of the keywords is the point here: PERMUT comes before MAT, and WRITE_CELL comes
    // last to show which cell is current after both.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nPERMUT\nMAT 0 1 0 0 0 1 1 0 0\nWRITE_CELL\n");
    EXPECT_EQ(count_prefix(r.log, "  *** M "), 5);
    // After a listing keyword MAT no longer replaces the cell.
    EXPECT_GE(find_line(r.log, "  > CELL PARAMETERS:      5.00000     6.00000     7.00000    90.00000    90.00000    90.00000"),
              0);
    auto m = run_keywords("CELL 5 6 7 90 100 90\nMONOCLINIC\n");
    EXPECT_GE(find_line(m.log, "     Summary of monoclinic settings:"), 0);
    EXPECT_GE(find_prefix(m.log, "        . cell #1:     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000"), 0);
    // No cell is given in this run: listing the matrices and their determinants does not depend on
    // one.
    auto l = run_keywords("LIST_MATR\n");
    EXPECT_EQ(count_prefix(l.log, "          > det = "), 34);
}

TEST(Transformation, MonoclinicWithoutDetailsPrintsOnlyTheSummary) {
    auto m = run_keywords("CELL 5 6 7 90 100 90\nMONOCLINIC NO_DETAILS\n");
    EXPECT_LT(find_line(m.log, " --------- Monoclinic transformations -----------"), 0);
    EXPECT_LT(find_line(m.log, "  New cell parameters:"), 0);
    EXPECT_LT(find_line(m.log, "   . examples:"), 0);
    int head = find_line(m.log, "     Summary of monoclinic settings:");
    ASSERT_GE(head, 0);
    // The new a has the length of the diagonal a + c: the square root of 25 + 49 + 2 * 5 * 7 * cos
    // 100 is 7.8641. Comparing rfind at position 0 with 0 tests that the line starts with this
    // text.
    EXPECT_EQ(m.log[head + 2].rfind("        . cell #2:     7.8641    6.0000    5.0000   90.0000  118.7658   90.0000", 0), 0u);
    // The expected ending is exactly 20 characters long, the same number as is cut from the line.
    // The bracket gathers three matrices on one summary line instead of repeating the cell for
    // each.
    EXPECT_EQ(m.log[head + 3].substr(m.log[head + 3].size() - 20), "[Mat. #28, #31, #34]");
}

TEST(Transformation, HexagonalToRhombohedralAndBackGivesTheCell) {
    auto r = run_keywords("CELL 5 5 12 90 90 120\nHEX_RHOMB\nRHOMB_HEX\n");
    int last = -1;
    // Both conversions print this heading, so the loop runs to the end and keeps the last one,
    // which belongs to the way back to hexagonal axes.
    for (int i = 0; i < static_cast<int>(r.log.size()); ++i)
        if (r.log[i] == "  New cell parameters:") last = i;
    ASSERT_GT(last, 0);
    auto v = numbers_after(r.log[last + 1], 0);
    ASSERT_EQ(v.size(), 6u);
    const double expected[6] = {5, 5, 12, 90, 90, 120};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], expected[i], 2e-4);
}

TEST(Transformation, TranslationAndInside) {
    auto r = run_keywords("ATOM O1 O -0.25 1.75 2.3\nATOM O2 O 0 1 0.5\nINSIDE\nTRANSLATION 0.5 0 0 -1\n");
    // INSIDE shifts by whole cells: -0.25 and 1.75 both become 0.75, and 2.3 becomes 0.3. A
    // coordinate of exactly 1 stays 1, as the second atom shows, and is not folded to 0.
    EXPECT_GE(find_line(r.log, "  ATOM     O1     O  0.750000  0.750000  0.300000"), 0);
    EXPECT_GE(find_line(r.log, "  ATOM     O2     O  0.000000  1.000000  0.500000"), 0);
    EXPECT_GE(find_line(r.log, "  Unit cell translation:   0.500000   0.000000   0.000000      -1"), 0);
    // TRANSLATION starts from the atoms as INSIDE left them. Its fourth number multiplies the
    // coordinates before the shift is added: -1 * 0.75 + 0.5 = -0.25 for x, while y and z just
    // change sign.
    EXPECT_GE(find_line(r.log, "  ATOM     O1     O  -0.250000  -0.750000  -0.300000"), 0);
}

// Permutations, a doubled, a tripled and a halved cell of four cells: the new cell and
// the indices in the new axes against gemmi.
TEST(Transformation, CellsAndIndicesMatchGemmi) {
    // Columns of a row: the cell, the matrix, the expected new cell, and index pairs written as
    // old>new and separated by semicolons.
    for (const auto& row : odx_test::table_rows(oracle + "transformations.txt", '|')) {
        SCOPED_TRACE(row[0] + " | " + row[1]);
        std::string keywords = "CELL " + row[0] + "\n";
        auto pairs = odx_test::split(row[3], ';');
        // The reflections have to be entered before MAT, which transforms those already known.
        for (const auto& p : pairs) keywords += "HKL " + p.substr(0, p.find('>')) + "\n";
        auto r = run_keywords(keywords + "MAT " + row[1] + "\n");
        int head = find_line(r.log, "  New cell parameters:");
        ASSERT_GE(head, 0);
        auto cell = numbers_after(r.log[head + 1], 0);
        auto want = numbers_after(row[2], 0);
        ASSERT_EQ(cell.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(cell[i], want[i], 1.1e-4) << i;
        // The search starts at the cell heading, and the transformed reflections follow on
        // consecutive lines in the order of input. Pair k is thus found k lines further on.
        int first = find_prefix(r.log, "  h1 k1 l1 :", head);
        ASSERT_GE(first, 0);
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const std::string& line = r.log[first + static_cast<int>(k)];
            // The line is cut before "h2" so that the digits of the second label are not read as
            // indices. The offset 12 skips the first label in the same way, and the 10 below is
            // the length of the second label.
            auto given = numbers_after(line.substr(0, line.find("h2")), 12);
            auto got = numbers_after(line, line.find("h2 k2 l2 :") + 10);
            auto old = numbers_after(pairs[k].substr(0, pairs[k].find('>')), 0);
            auto expected = numbers_after(pairs[k].substr(pairs[k].find('>') + 1), 0);
            ASSERT_EQ(got.size(), 3u) << line;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(given[i], old[i], 1e-9) << line;
                EXPECT_NEAR(got[i], expected[i], 1e-9) << line;
            }
        }
    }
}

TEST(NiggliCell, MatchesCctbx) {
    for (const auto& row : odx_test::table_rows(oracle + "niggli.txt", '|')) {
        auto r = run_keywords("CELL " + row[0] + "\nNIGGLI\n");
        SCOPED_TRACE(row[0]);
        int head = find_line(r.log, "            >>> Niggli cell parameters:");
        ASSERT_GE(head, 0);
        auto want = odx_test::words(row[1]);
        auto given = odx_test::words(row[0]);
        // Becomes false as soon as one parameter of the reference cell differs from the given one
        // by 0.01 or more in a length or 0.05 or more in an angle. The verdict printed by the
        // program must agree with it.
        bool same = true;
        for (int i = 0; i < 6; ++i) {
            // The six parameters stand on separate lines below the heading, a b c first and then
            // the angles. Reading starts at column 27, behind the text of the line.
            auto v = numbers_after(r.log[head + 1 + i], 27);
            ASSERT_FALSE(v.empty());
            EXPECT_NEAR(v[0], std::stod(want[i]), i < 3 ? 2e-4 : 2e-3);
            same = same && std::fabs(std::stod(want[i]) - std::stod(given[i])) < (i < 3 ? 0.01 : 0.05);
        }
        EXPECT_GE(find_line(r.log, same ? "    >> Original cell WAS the Niggli one !"
                                        : "    >> Original cell WAS NOT the Niggli one !"),
                  0);
    }
    auto none = run_keywords("NIGGLI\n");
    EXPECT_GE(find_line(none.log, " CELL paramters has to be known"), 0);
}

TEST(ReducedCell, TriclinicLatticeStopsAfterTheNiggliCell) {
    // No two lengths or angles are equal and none of the angles is 90, so no axis of symmetry is
    // to be found and the search for a higher lattice must not be reported.
    auto r = run_keywords("CELL 4.5 7.1 10.3 97.2 112.5 81.4\nREDUCE_CELL\n");
    EXPECT_GE(find_prefix(r.log, "  Cell (Triclinic, Niggli Cell): "), 0);
    EXPECT_LT(find_prefix(r.log, " => There are "), 0);
}

TEST(ReducedCell, CubicFLatticeGivesTheCubicCell) {
    // The primitive rhombohedral cell of a face-centred cubic lattice.
    auto r = run_keywords("CELL 4.0 4.0 4.0 60 60 60\nREDUCE_CELL\n");
    EXPECT_GE(find_line(r.log, " => The new Cell is Metrically Cubic, F-centred cell and the transformation matrix from "
                               "then Niggli cell is:"),
              0);
    int c = find_prefix(r.log, "  Conventional Cell: ");
    ASSERT_GE(c, 0);
    auto v = numbers_after(r.log[c], 20);
    ASSERT_EQ(v.size(), 6u);
    // The edge of the primitive cell is half a face diagonal of the cube, so the cube has a = 4 *
    // sqrt(2) = 5.657.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], 4.0 * std::sqrt(2.0), 1e-4);
    // A cubic lattice has nine twofold directions: three along the cube edges and six along the
    // face diagonals.
    EXPECT_GE(find_line(r.log, " => There are   9 two-fold axes"), 0);
}

TEST(ReducedCell, CentredMonoclinicFollowedByItsCSetting) {
    // The letter after the keyword gives the centring of the input cell. A monoclinic lattice has
    // a single twofold axis, which is the count expected below.
    auto r = run_keywords("CELL 5 6 7 90 100 90\nREDUCE_CELL C\n");
    EXPECT_GE(find_prefix(r.log, "             Input Cell (Aic): "), 0);
    EXPECT_GE(find_line(r.log, " => There are   1 two-fold axes"), 0);
    bool named = false;
    for (const auto& l : r.log) named = named || l.find("Monoclinic, C-centred cell") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(CellMatching, ExchangedAxesAreMatched) {
    // The second argument holds the lines typed in answer to the program's questions, here the
    // second cell. Three lengths are enough for it.
    auto r = run_keywords("CELL 5 6 7 90 90 90\nGET_TRANS_MAT\n", "6 5 7\n");
    EXPECT_GE(find_line(r.log, "   Transformation matrix from cell #1 to cell #2:"), 0);
    // Doubling a doubles the volume, from 210 to 420, and a matrix of determinant 1 cannot do
    // that.
    auto n = run_keywords("CELL 5 6 7 90 90 90\nGET_TRANS_MAT\n", "10 6 7\n");
    EXPECT_GE(find_line(n.log, "   No transformation matrix (with det=1) from cell #1 to cell #2 has been founded."), 0);
    auto w = run_keywords("CELL 5 6 7 90 90 90\nGET_TRANS_MAT\n", "1 2 3 4\n");
    EXPECT_GE(find_line(w.log, "  !! Wrong input cell parameters !!"), 0);
}

}  // namespace

namespace {

TEST(Supercell, TranslationsInTheirOrderAndTheCell) {
    // A coordinate is divided by the multiple of its axis and the copies are shifted by 1/2: x =
    // 0.2 gives 0.1 and 0.6. One atom gives 2 * 2 * 2 = 8 atoms; the space group adds none.
    auto r = run_keywords("CELL 5 5 5\nSPGR P m -3 m\nATOM Fe1 Fe 0.2 0.3 0.4\nSUPERCELL 2 2 2\nWRITE_CELL\nSG_INFO\n");
    EXPECT_GE(find_line(r.log, "  > SUPERCELL:  2a *  2b *  2c"), 0);
    EXPECT_GE(find_line(r.log, "      Volume =      1000.00000 A3"), 0);
    EXPECT_GE(find_line(r.log, " Number of atoms in the supercell:      8"), 0);
    // For one value of x the copies come as no shift, b, b and c together, then c. Then the same
    // four follow with x shifted, so copies 1 and 5 carry the same tag.
    const char* rows[] = {
        "        1  FE1_1            FE     0.10000   0.15000   0.20000   [1]",
        "        2  FE1_2            FE     0.10000   0.65000   0.20000   [1+2]",
        "        3  FE1_3            FE     0.10000   0.65000   0.70000   [1+2+3]",
        "        4  FE1_4            FE     0.10000   0.15000   0.70000   [1+3]",
        "        5  FE1_5            FE     0.60000   0.15000   0.20000   [1]",
        "        8  FE1_8            FE     0.60000   0.15000   0.70000   [1+3]",
    };
    for (const char* row : rows) EXPECT_GE(find_line(r.log, row), 0) << row;
    EXPECT_GE(find_line(r.log, "                 .     a =     10.00000 A"), 0);
    // The structure is now described in P 1.
    EXPECT_GE(find_line(r.log, " =>   Number of Space group:    1"), 0);
    auto c = run_keywords("ATOM O1 O 0.1 0.2 0.3\nSUPERCELL 1 2 2\n");
    int twos = 0, plain = 0;
    for (const auto& l : c.log) {
        // The length is tested first because size() is unsigned and a shorter line would make the
        // subtraction wrap. The blanks in the pattern keep the tags "[2+3]" and "[2]" from being
        // counted for one another.
        twos += l.size() > 8 && l.substr(l.size() - 8) == "   [2+3]" ? 1 : 0;
        plain += l.size() > 6 && l.substr(l.size() - 6) == "   [2]" ? 1 : 0;
    }
    EXPECT_EQ(twos, 2);
    EXPECT_EQ(plain, 2);
}

TEST(Supercell, LimitLeavesTheAtomsAndZeroMeansOne) {
    std::string atoms;
    // 126 atoms are the fewest that exceed the limit in a cell of 2 * 2 * 2: they would give 1008
    // atoms, while 125 would give exactly 1000.
    for (int i = 0; i < 126; ++i) atoms += "ATOM A" + std::to_string(i) + " O 0.1 0.2 0.3\n";
    auto r = run_keywords(atoms + "SUPERCELL 2 2 2\nINSIDE\n");
    EXPECT_GE(find_line(r.log, " > Number of atoms in supercell is greater than allowed limit (1000) !!"), 0);
    EXPECT_EQ(count_prefix(r.log, "  ATOM "), 126);  // INSIDE lists the atoms as they were
    // The source atoms themselves, none overwritten by a copy of the first ones.
    EXPECT_GE(find_prefix(r.log, "  ATOM   A125     O  0.100000  0.200000  0.300000"), 0);
    EXPECT_LT(find_prefix(r.log, "  ATOM   A0_"), 0);
    auto z = run_keywords("CELL 5 5 5\nATOM Fe1 Fe 0.2 0.3 0.4\nSUPERCELL 2 0 0\n");
    EXPECT_GE(find_line(z.log, "  > SUPERCELL:  2a *  1b *  1c"), 0);
    // With b and c taken once their coordinates stay 0.3 and 0.4, and just x is halved and
    // shifted: 0.2 / 2 + 0.5 = 0.6.
    EXPECT_GE(find_line(z.log, "        2  FE1_2            FE     0.60000   0.30000   0.40000   [1]"), 0);
    // In the PCR form each atom comes as an atom line and its code line.
    auto p = run_keywords("CELL 5 5 5\nATOM Fe1 Fe 0.2 0.3 0.4\nSUPERCELL 2 1 1 PCR\n");
    int at = find_line(p.log, "FE1_1            FE     0.10000   0.30000   0.40000  0.25000   1.00000");
    ASSERT_GE(at, 0);
    EXPECT_EQ(p.log[at + 1], "                           0.00      0.00      0.00     0.00      0.00");
}

// Rebuilds a complete line of the listing, 16 blanks and then each angle in a 12-character column
// with three decimals after a blank. The tests can then compare whole lines exactly.
std::string angle_row(std::vector<float> v) {
    std::string row(16, ' ');
    for (float x : v) row += rt::format("(1X,F12.3)", x);
    return row;
}

TEST(DiffractometerAngles, EulerAndKappaBothWays) {
    struct angle_case {
        const char* line;
        std::vector<float> first, second;
    };
    // The first list holds the given angles and the offset between the two geometries, the second
    // the converted angles. For EULER 10 20 60, sin 30 = sin 50 * sin(kappa / 2) gives kappa =
    // 81.492, and the offset is subtracted: 10 - 28.977 = -18.977. A third angle of 100 is the end
    // of the range, with kappa = 180. From kappa to Euler the offset is added.
    const angle_case cases[] = {
        {"EULER 10 20 60", {10, 20, 60, 28.977f}, {-18.977f, -8.977f, 81.492f}},
        {"EULER 10 20 300", {10, 20, 60, 28.977f}, {-18.977f, -8.977f, 81.492f}},
        {"EULER 0 0 90", {0, 0, 90, 57.045f}, {-57.045f, -57.045f, 134.756f}},
        {"EULER 0 0 100", {0, 0, 100, 90}, {-90, -90, 180}},
        {"EULER 0 0 -60", {0, 0, -60, -28.977f}, {28.977f, 28.977f, -81.492f}},
        {"KAPPA 0 0 -80", {0, 0, -80, 28.341f}, {28.341f, 28.341f, -58.997f}},
        {"KAPPA_TO_EULER -18.977 -8.977 81.492", {-18.977f, -8.977f, 81.492f, 28.977f}, {10, 20, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = run_keywords(std::string(c.line) + "\n");
        int first = find_line(r.log, angle_row(c.first));
        ASSERT_GE(first, 0);
        // The search starts at the first line, so the converted angles must be printed after the
        // given ones.
        EXPECT_GE(find_line(r.log, angle_row(c.second), first), 0);
    }
    // Without angles the routine asks for them; a line without three numbers asks again.
    auto p = run_keywords("EULER\n", "1 2\n10 20 60\n");
    EXPECT_GE(find_line(p.log, "   ! Three numbers are expected."), 0);
    EXPECT_GE(find_line(p.log, angle_row({10, 20, 60, 28.977f})), 0);
}

TEST(CellListing, ShortAndDetailedForms) {
    auto r = run_keywords("CELL 10\nWRITE_CELL\nWRITE_CELL CART_C\n");
    EXPECT_GE(find_line(r.log, "                 . unit cell volume :         1000.00 A3"), 0);
    EXPECT_GE(find_line(r.log, "                 .  alfa* =   90.00000 (deg-1)"), 0);
    EXPECT_GE(find_line(r.log, "                 . reciprocal volume =    0.00100 A-3"), 0);
    bool frame = false;
    for (const auto& l : r.log) frame = frame || l.find("=>  Cartesian frame: z // c") != std::string::npos;
    EXPECT_TRUE(frame);
    EXPECT_FALSE(rt::file_exists("odx_cell.out"));
    auto w = run_keywords("CELL 10 10 10 150 150 150\nWRITE_CELL\n");
    // Three angles of 150 add up to more than 360 and cannot close a cell, so their supplements of
    // 30 are used.
    EXPECT_GE(find_line(w.log, "                 .  alfa =     30.00000 deg."), 0);
    EXPECT_GE(find_line(w.log, "                 . unit cell volume :          221.45 A3"), 0);
    auto n = run_keywords("WRITE_CELL\n");
    EXPECT_GE(find_line(n.log, "  Cell parameters has to be known for WRITE_CELL keyword"), 0);
}

// WRITE_CELL without arguments keeps the detailed form of the last one; WRITE_CELL X drops
// it; the expert's WC is unknown outside expert mode, &WC acts in any mode.
TEST(CellListing, CartesianFormKeptAndShortForms) {
    // Counts the lines that name a Cartesian frame, which stands for the number of detailed
    // listings in a run. The comparison adds 1 or 0 per line.
    auto count_frames = [](const std::vector<std::string>& log) {
        int n = 0;
        for (const auto& l : log) n += l.find("=>  Cartesian frame: ") != std::string::npos;
        return n;
    };
    EXPECT_EQ(count_frames(run_keywords("CELL 10\nWRITE_CELL CART_C\nWRITE_CELL\n").log), 2);
    EXPECT_EQ(count_frames(run_keywords("CELL 10\nWRITE_CELL CART_C\nWRITE_CELL X\n").log), 1);
    auto user = run_keywords("CELL 10\nWC CART_C\n");
    const int at = find_line(user.log, " > Unknown WC keyword !");
    // At least 1 is required, not 0, because the line before the message is read next.
    ASSERT_GE(at, 1);
    EXPECT_EQ(user.log[static_cast<std::size_t>(at) - 1], " ");
    EXPECT_EQ(count_frames(user.log), 0);
    EXPECT_EQ(count_frames(run_keywords("CELL 10\n&WC CART_C\n").log), 1);
    EXPECT_EQ(count_frames(run_keywords("CELL 10\nEXPERT\nWC CART_C\n").log), 1);
}

}  // namespace

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace {

// These tests call the library in the test process itself, without running the program. State is
// therefore global and SetUp puts it back to the defaults before the file names are set, so the
// defaults cannot overwrite them.
class ReflectionFileTransformation : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
        // Two reflections with direction cosines, then the line of zeros that ends the list. The
        // indices 1 0 0 and 1 0 1 stay whole under one matrix used below and become halves under
        // the other.
        write_file("data.hkl",
                   "   1   0   0  100.00    2.00   1  0.10000  0.20000  0.30000  0.40000  0.50000  0.60000\n"
                   "   1   0   1   50.00    1.50   1  0.10000  0.20000  0.30000  0.40000  0.50000  0.60000\n"
                   "   0   0   0    0.00    0.00   0\n");
        tavrex::reflection_file_names.HKL_file_name = "data.hkl";
        tavrex::reflection_file_names.HKL_SHELX_file_name = "data.hkl";
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
    // Table entries are numbered from 1 and stored from 0. CHECK_MATRICE has to follow the
    // assignment, since it works on the matrix it is given.
    void use_entry(int n) {
        tavrex::transformation_state.Mat = tavrex::transf_matrix_table[n - 1].matrix;
        tavrex::CHECK_MATRICE(tavrex::transformation_state.Mat);
    }
};

TEST_F(ReflectionFileTransformation, IntegerMatrixWritesOneFile) {
    use_entry(16);  // P to C
    tavrex::transf_HKl_file();
    auto t = odx_test::file_lines("data_trans.HKL");
    ASSERT_EQ(t.size(), 3u);
    // The entry turns 1 0 0 into 1 1 0, while intensity, deviation and the number after them pass
    // through unchanged.
    EXPECT_EQ(t[0], "   1   1   0  100.00    2.00   1");  // direction cosines dropped
    EXPECT_EQ(t[2], "   0   0   0    0.00    0.00   0");
    EXPECT_FALSE(rt::file_exists("data_new_2.HKL"));
    EXPECT_EQ(tavrex::reflection_file_names.HKL_new_file_name, "data_trans.HKL");
}

TEST_F(ReflectionFileTransformation, FractionalIndicesAreKeptApart) {
    use_entry(17);  // C to P: 1 0 1 becomes 0.5 0.5 -1
    tavrex::transf_HKl_file();
    auto n = odx_test::file_lines("data_new_2.HKL");
    // Both reflections become fractional, as 1 0 0 gives 0.5 0.5 0. That leaves just the zero
    // line, whose indices stay whole, for the file of the other group.
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[1], "   0.500   0.500  -1.000    50.00    1.50   1");
    auto odd = odx_test::file_lines("data_ini_2.HKL");
    EXPECT_EQ(odd[1], "   1   0   1   50.00    1.50   1");
    auto even = odx_test::file_lines("data_ini_1.HKL");
    ASSERT_EQ(even.size(), 1u);
    EXPECT_EQ(even[0], "   0   0   0    0.00    0.00   0");
    // The log unit stays open until TearDown, so it is flushed before the file is read by name.
    rt::flush(tavrex::log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    bool odd_line = false;
    for (const auto& l : log) odd_line = odd_line || l == "    >> Initial HKL file with \"odd\" indices : data_ini_2.HKL";
    EXPECT_TRUE(odd_line);
}

// A singular matrix would give distinct reflections the same indices: no file is written
// and the name of the last transformed file is kept.
TEST_F(ReflectionFileTransformation, SingularMatrixWritesNoFile) {
    tavrex::reflection_file_names.HKL_new_file_name = "earlier_trans.HKL";
    // The third row is zero, which would drop l: 1 0 0 and 1 0 1 would both become 1 0 0.
    tavrex::transformation_state.Mat = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
    tavrex::CHECK_MATRICE(tavrex::transformation_state.Mat);
    tavrex::transf_HKl_file();
    EXPECT_FALSE(rt::file_exists("data_trans.HKL"));
    EXPECT_EQ(tavrex::reflection_file_names.HKL_new_file_name, "earlier_trans.HKL");
}

TEST_F(ReflectionFileTransformation, MissingFileIsReported) {
    // Only this one of the two names set in SetUp is changed, and the error quotes it, so it is
    // the name under which the input is opened.
    tavrex::reflection_file_names.HKL_SHELX_file_name = "none.hkl";
    tavrex::transf_HKl_file();
    rt::flush(tavrex::log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    bool said = false;
    for (const auto& l : log) said = said || l == "     >>> Error opening the none.hkl file <<<";
    EXPECT_TRUE(said);
}

TEST(FacesTransformation, NewFacesFileAfterMat) {
    // The test works on a copy in the working directory, so the new file is created beside the
    // copy and the test data stay as they are.
    write_file("crystal.faces", odx_test::file_text(std::string(TEST_DATA_DIR) + "/readers/crystal.faces"));
    auto r = run_keywords("READ_FACES crystal.faces\nMAT 0 1 0 0 0 1 1 0 0\n");
    EXPECT_GE(find_line(r.log, "  h1 k1 l1 :   0.00  1.00  1.00            h2 k2 l2 :   1.00  1.00  0.00"), 0);
    EXPECT_GE(find_line(r.log, "crystal_new.faces has been created."), 0);
    auto f = odx_test::file_lines("crystal_new.faces");
    ASSERT_EQ(f.size(), 5u);
    // The axes move as b, c, a, and the angles move with them: the old beta, between a and c, is
    // now the angle between the new b and c, so 101.5 appears as alpha.
    EXPECT_EQ(f[1], "# CELL     6.2000    7.3000    5.1000  101.5000   90.0000   90.0000");
    EXPECT_EQ(f[4], "FACE      1     1     0    0.1000");
}

}  // namespace

namespace {

TEST(UserMatricesAndCellDeviations, RefusalsAndShorthands) {
    auto u = run_keywords("USER_MAT #1\n");
    EXPECT_GE(find_line(u.log, " ... No matrix provided by user in the setting.ini file !"), 0);
    // Refused after a MAT, it applies no matrix: the cell is doubled once, not twice.
    auto m = run_keywords("CELL 5 6 7 90 90 90\nMATR 2 0 0 0 1 0 0 0 1\nUSER_MAT\n");
    EXPECT_GE(find_line(m.log, " ... No matrix provided by user in the setting.ini file !"), 0);
    EXPECT_EQ(count_prefix(m.log, "  New cell volume :       420.00 A3"), 1);
    EXPECT_EQ(count_prefix(m.log, "  New cell volume :       840.00 A3"), 0);
    auto e = run_keywords("ESD_CELL 0.001 0.002\nCELL 5 6 7\nESD_CELL 1 2 3 4\n");
    // Two deviations are spread as for a cell, the first to a and b and the second to c. The
    // angles get 0, not 90, and the four numbers of the later line are refused.
    EXPECT_GE(find_line(e.log, std::string(21, ' ') + "     0.00100     0.00100     0.00200     0.00000     0.00000     0.00000"), 0);
    EXPECT_GE(find_line(e.log, "  !! Wrong input ESD cell parameters !!"), 0);
}

}  // namespace

namespace {

TEST(ReducedCell, NeedsACellThatCloses) {
    auto r = run_keywords("REDUCE_CELL\nCELL 5 5 5 200 30 10\nREDUCE_CELL\n");
    // The second cell does not close: it is refused, and no cell is known.
    EXPECT_GE(find_line(r.log, " => Bad cell parameters!"), 0);
    // The message is expected twice: once before a cell is given and once after the refused one.
    // An angle of 200 exceeds the sum of the other two, 30 + 10.
    EXPECT_EQ(count_prefix(r.log, " CELL paramters has to be known"), 2);
    EXPECT_LT(find_prefix(r.log, "             Input Cell (Aic): "), 0);
}

}  // namespace

namespace {

TEST(RequestedReflections, AbsencesDroppedAndMultiplicities) {
    auto r = run_keywords("CELL 5\nSPGR I m -3 m\nHKL 1 0 0\nHKL 1 1 0\nMAT I\n");
    // Body centring allows only reflections with h + k + l even: 1 0 0 has the sum 1 and is
    // absent, 1 1 0 has the sum 2. Its 12 equivalents are the sign changes and permutations of 1 1
    // 0.
    EXPECT_GE(find_line(r.log, "   Warning: Requested reflection IS a SYSTEMATIC absence in the current space group !"), 0);
    EXPECT_GE(find_line(r.log, "  > HKL:   1.00  1.00  0.00      mult =  12"), 0);
    // Only 1 1 0 is carried through the matrix.
    EXPECT_EQ(count_prefix(r.log, "  h1 k1 l1 :"), 1);
}

}  // namespace

namespace {

TEST(CellInput, ShorthandsByFieldCount) {
    tavrex::init_program_defaults();
    tavrex::open_log(false);
    struct shorthand_case {
        const char* line;
        const char* kind;
        std::array<float, 6> values;
    };
    // One number sets a, b and c, two set a = b and c, three set the lengths. The missing angles
    // become 90 for a cell and 0 for deviations.
    const shorthand_case cases[] = {
        {"5.43", "CELL", {5.43f, 5.43f, 5.43f, 90, 90, 90}},
        {"3.2 5.1", "CELL", {3.2f, 3.2f, 5.1f, 90, 90, 90}},
        {"4, 5, 6", "CELL", {4, 5, 6, 90, 90, 90}},
        {"5 6 7 90 100 91", "CELL", {5, 6, 7, 90, 100, 91}},
        {"0.001 0.002", "ESD_", {0.001f, 0.001f, 0.002f, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::array<float, 6> v{};
        bool ok = false;
        tavrex::get_cell_parameters_from_line(c.line, c.kind, v, ok);
        EXPECT_TRUE(ok);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(v[i], c.values[i]) << i;
    }
    // Fewer numbers than fields (a lone comma is a field): what is not read keeps the array's value.
    const shorthand_case short_lines[] = {
        {"10 11 12 90 91 ,", "CELL", {10, 11, 12, 90, 91, 6}},
        {"7 ,", "CELL", {7, 7, 3, 90, 90, 90}},
        {"0.5 0.6 ,", "ESD_", {0.5f, 0.6f, 3, 0, 0, 0}},
        // A "/" ends the free-format reading: "10/2" is a = 10, not a fraction.
        {"10/2", "CELL", {10, 10, 10, 90, 90, 90}},
        {"4 5/6", "CELL", {4, 4, 5, 90, 90, 90}},
        {"8 9 10 / 12 13", "CELL", {8, 9, 10, 4, 5, 6}},
    };
    for (const auto& c : short_lines) {
        SCOPED_TRACE(c.line);
        // The distinct starting values 1 to 6 show which element was left alone and which was
        // filled in.
        std::array<float, 6> v{1, 2, 3, 4, 5, 6};
        bool ok = false;
        tavrex::get_cell_parameters_from_line(c.line, c.kind, v, ok);
        EXPECT_TRUE(ok);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(v[i], c.values[i]) << i;
    }
    // Four or five numbers are refused and the values stay.
    std::array<float, 6> kept{1, 2, 3, 4, 5, 6};
    // The flag starts as true, so the refusal must set it to false itself.
    bool ok = true;
    tavrex::get_cell_parameters_from_line("1 2 3 4", "ESD_", kept, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(kept, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    // A field that is not a number refuses the line, whatever its place.
    for (const char* line : {"5 x 7", "x", "5 6 7 90 9o 90"}) {
        SCOPED_TRACE(line);
        ok = true;
        tavrex::get_cell_parameters_from_line(line, "CELL", kept, ok);
        EXPECT_FALSE(ok);
        // The same array serves for all three lines without a reset, so a change made by any of
        // them would show here.
        EXPECT_EQ(kept, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    }
    rt::close(tavrex::log_unit);
}

class CellDerivedQuantities : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
    }
    void TearDown() override { rt::close(tavrex::log_unit); }
    // Sets just the parameters and the flag; the derived values remain those of the cell before
    // until volume_calculation runs. The flag is raised here so that a false value afterwards can
    // only come from that call.
    void set_cell(std::array<float, 6> p) {
        tavrex::cell_state.cell_parameters = p;
        tavrex::cell_state.keyword_CELL = true;
    }
};

TEST_F(CellDerivedQuantities, ReciprocalCellMatricesAndTensorsAreKept) {
    // A reference to the global state, not a copy, so the values read after each call are the new
    // ones.
    auto& c = tavrex::cell_state;
    set_cell({10, 10, 10, 90, 90, 90});
    tavrex::volume_calculation("no_out");
    EXPECT_TRUE(c.keyword_CELL);
    EXPECT_FLOAT_EQ(c.cell_volume, 1000.0f);
    EXPECT_FLOAT_EQ(c.reciprocal_volume, 0.001f);
    // For a cube of edge 10 the reciprocal edge is 1 / 10, and the diagonals of the metric tensors
    // are 10 * 10 = 100 and 0.1 * 0.1 = 0.01.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(c.reciprocal_cell[i], 0.1f);
        EXPECT_FLOAT_EQ(c.reciprocal_cell[i + 3], 90.0f);
        EXPECT_NEAR(c.direct_Cartesian_matrix[i][i], 10.0f, 1e-5f);
        EXPECT_NEAR(c.reciprocal_Cartesian_matrix[i][i], 0.1f, 1e-7f);
        EXPECT_NEAR(c.direct_metric_tensor[i][i], 100.0f, 1e-4f);
        EXPECT_NEAR(c.reciprocal_metric_tensor[i][i], 0.01f, 1e-8f);
    }
    EXPECT_NEAR(c.direct_metric_tensor[0][1], 0.0f, 1e-4f);
    // Supplements: 150 degrees three times become 30.
    set_cell({10, 10, 10, 150, 150, 150});
    tavrex::volume_calculation("out");
    // The supplements are written back to the parameters themselves, so whoever reads the cell
    // afterwards sees 30, not the 150 that was entered.
    EXPECT_FLOAT_EQ(c.cell_parameters[3], 30.0f);
    // With cos 30 = 0.8660, 1 - 3 * 0.75 + 2 * 0.6495 = 0.0490; its square root times 1000 is
    // 221.445. The reciprocal angle follows from (0.75 - 0.8660) / 0.25 = -0.4641, the cosine of
    // 117.652.
    EXPECT_NEAR(c.cell_volume, 221.445f, 0.01f);
    EXPECT_NEAR(c.reciprocal_cell[3], 117.652f, 0.01f);
}

TEST_F(CellDerivedQuantities, FlatCellIsBadAndLeavesNoVolume) {
    auto& c = tavrex::cell_state;
    set_cell({10, 10, 10, 90, 90, 90});
    // A good cell comes first so that a volume of 1000 is stored, which the flat cell then has to
    // overwrite with 0.
    tavrex::volume_calculation("no_out");
    // W is exactly -1: not replaced, the volume is 0 and the cell is refused.
    set_cell({10, 10, 10, 120, 120, 120});
    tavrex::volume_calculation("no_out");
    EXPECT_FALSE(c.keyword_CELL);
    EXPECT_EQ(c.cell_volume, 0.0f);
    EXPECT_FLOAT_EQ(c.cell_parameters[3], 120.0f);
}

// A bad cell leaves its own reciprocal angles and tensors behind, not those of the cell before.
TEST_F(CellDerivedQuantities, BadCellKeepsItsOwnDerivedValues) {
    struct bad_case {
        std::array<float, 6> cell;
        float G11, G12, V;
    };
    // The angles of 120 give G12 = 10 * 10 * cos 120 = -50 and no volume. A length of -5 gives G11
    // = 25, since the square loses the sign, but a volume of -5 * 10 * 10 = -500.
    const bad_case cases[] = {
        {{10, 10, 10, 120, 120, 120}, 100.0f, -50.0f, 0.0f},
        {{0, 10, 10, 90, 90, 90}, 0.0f, 0.0f, 0.0f},
        {{-5, 10, 10, 90, 90, 90}, 25.0f, 0.0f, -500.0f},
    };
    auto& c = tavrex::cell_state;
    for (const auto& b : cases) {
        SCOPED_TRACE(b.cell[0]);
        // The cell of edge 4 leaves tensor elements of 16 and a Cartesian element of 4. Finding
        // 100 and 10 below proves that the bad cell replaced them.
        set_cell({4, 4, 4, 90, 90, 90});
        tavrex::volume_calculation("no_out");
        ASSERT_TRUE(c.keyword_CELL);
        set_cell(b.cell);
        tavrex::volume_calculation("no_out");
        EXPECT_FALSE(c.keyword_CELL);
        EXPECT_NEAR(c.cell_volume, b.V, 1e-3f);
        EXPECT_NEAR(c.direct_metric_tensor[0][0], b.G11, 1e-3f);
        EXPECT_NEAR(c.direct_metric_tensor[0][1], b.G12, 1e-3f);
        EXPECT_NEAR(c.direct_metric_tensor[1][1], 100.0f, 1e-3f);
        EXPECT_NEAR(c.direct_Cartesian_matrix[2][2], 10.0f, 1e-3f);
    }
    // cos alpha* of 120/120/120 is 1: alpha* = 0, with the reciprocal volume of a zero volume.
    set_cell({10, 10, 10, 120, 120, 120});
    tavrex::volume_calculation("no_out");
    EXPECT_EQ(c.reciprocal_cell[3], 0.0f);
    // The reciprocal volume is 1 / 0 in floating point, which gives infinity and not an error.
    EXPECT_TRUE(std::isinf(c.reciprocal_volume));
}

TEST(TransformationTable, RhombohedralToPrimitiveThirds) {
    // The table has to be filled first, as this test does not run the general initialisation.
    // Index 8 is entry 9, and index 7 below is entry 8.
    tavrex::init_transf_matrices();
    const auto& m = tavrex::transf_matrix_table[8].matrix;  // " #9: R      ==>  P"
    const float third = 0.3333333f, two_thirds = 0.6666667f;
    const float expected[3][3] = {{two_thirds, third, third}, {-third, third, third}, {-third, -two_thirds, third}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], expected[i][j]) << i << "," << j;
    EXPECT_NE(m[0][1], 1.0f / 3);  // one unit in the last place above the seven-digit third
    // Its partner P ==> R gives the identity within single precision.
    const auto& p = tavrex::transf_matrix_table[7].matrix;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += p[i][k] * m[k][j];
            // The product needs a tolerance because the thirds are rounded to seven digits, while
            // the elements above are compared exactly.
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6f);
        }
}

}  // namespace
