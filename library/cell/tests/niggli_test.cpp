/*
 * Checks Niggli reduction and the basis transformation against small cells worked by hand, then
 * against rows of a data file. The reduction is entered through cell parameters, loose scalars, a
 * cell record, three vectors or the form itself, and one test requires the first four to agree.
 * Success is reported through the shared Cell_Error_Flag and Cell_Error_Message, so each test
 * reads them directly after the call it judges. Outputs that must stay untouched are filled
 * beforehand with values no reduction would give, such as 9, 7 or a volume of -1.
 */
#include "cell/niggli_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace odx;

namespace {
const Mat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

TEST(Niggli, WorkedExampleExchangesTheAxes) {
    // The squared lengths are 16, 9 and 25. A reduced cell has them in ascending order, so a and b
    // must change places.
    Cell_Params p = {4.0f, 3.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    Cell_Type red;
    Mat3 m{};
    Reduce_Params_Niggli(p, nullptr, &red, &m);
    ASSERT_FALSE(Cell_Error_Flag);
    const Cell_Params want = {3.0f, 4.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], want[k], 1e-4f) << k;
    EXPECT_NEAR(red.lengths[0], 3.0f, 1e-5f);
    EXPECT_NEAR(red.lengths[1], 4.0f, 1e-5f);
    // the matrix takes the input basis to the reduced one: new a = old b
    Cell_Type in, out;
    Define_Cell({4, 3, 5}, {90, 90, 90}, in);
    Cell_From_Transformation(in, m, out);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.lengths[k], want[k], 1e-4f);
    // Only the size is checked, since the new a may run along the old b or against it.
    EXPECT_EQ(std::fabs(m[0][1]), 1.0f);
}

TEST(Niggli, CubicCellIsReducedAndMatrixIsTheFirstOfTheEnumeration) {
    // The first row holds squared lengths (25 = 5 * 5), the second the dot products between axes,
    // zero for right angles.
    Niggli_Form n = {{{25, 25, 25}, {0, 0, 0}}};
    Niggli_Ratios r{};
    Cell_Type red;
    Mat3 m{};
    Niggli_Cell_NiggliMat(n, &r, &red, &m);
    ASSERT_FALSE(Cell_Error_Flag);
    EXPECT_EQ(n, (Niggli_Form{{{25, 25, 25}, {0, 0, 0}}}));
    // The first two ratios are the squares of a and b over that of c, here 25 / 25 = 1.
    EXPECT_EQ(r, (Niggli_Ratios{1, 1, 0, 0, 0}));
    // Reversing two axes keeps the determinant at +1 and leaves a cubic cell as it was, so several
    // matrices fit equally well. The check pins which of them is returned.
    EXPECT_EQ(m, (Mat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));  // not the identity
    // without the reduced cell no matrix is produced
    Mat3 untouched = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    Niggli_Cell_NiggliMat(n, nullptr, nullptr, &untouched);
    EXPECT_EQ(untouched[0][0], 7.0f);
}

TEST(Niggli, CentredCubicPrimitiveCells) {
    // face-centred: all-acute form, angles 60
    Cell_Params f = {3.5355339f, 3.5355339f, 3.5355339f, 60.0f, 60.0f, 60.0f};
    Reduce_Params_Niggli(f);
    ASSERT_FALSE(Cell_Error_Flag);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(f[k], 3.5355339f, 1e-4f);
        EXPECT_NEAR(f[3 + k], 60.0f, 1e-3f);
    }
    // body-centred: all-obtuse form, angles 109.47
    Cell_Params b = {4.330127f, 4.330127f, 4.330127f, 70.528779f, 70.528779f, 109.471221f};
    Reduce_Params_Niggli(b);
    ASSERT_FALSE(Cell_Error_Flag);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b[k], 4.330127f, 1e-4f);
        EXPECT_NEAR(b[3 + k], 109.47122f, 2e-3f);
    }
}

TEST(Niggli, FrontEndsAgree) {
    const Vec3 l = {5.1f, 6.3f, 7.7f}, a = {81.0f, 97.5f, 104.0f};
    Cell_Type cell;
    Define_Cell(l, a, cell);
    Cell_Type by_cell;
    Reduce_Cell_Niggli(cell, nullptr, &by_cell);
    EXPECT_EQ(cell.lengths, l);  // input kept when a cell is requested
    // These copies are overwritten by the call and then serve as the reference for the other three
    // entries.
    float sa = l[0], sb = l[1], sc = l[2], al = a[0], be = a[1], ga = a[2];
    Reduce_Scalars_Niggli(sa, sb, sc, al, be, ga);
    Cell_Params p = {l[0], l[1], l[2], a[0], a[1], a[2]};
    Reduce_Params_Niggli(p);
    Cell_Type by_vectors;
    const Mat3& o = cell.Cr_Orth_cel;
    // The columns of Cr_Orth_cel are the cell axes in Cartesian components, hence the fixed second
    // index within each vector.
    Reduce_Vectors_Niggli({o[0][0], o[1][0], o[2][0]}, {o[0][1], o[1][1], o[2][1]}, {o[0][2], o[1][2], o[2][2]},
                          nullptr, &by_vectors);
    ASSERT_FALSE(Cell_Error_Flag);
    const float scal[6] = {sa, sb, sc, al, be, ga};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(by_cell.lengths[k], scal[k], 1e-4f);
        EXPECT_NEAR(p[k], scal[k], 1e-4f);
        EXPECT_NEAR(by_vectors.lengths[k], scal[k], 1e-4f);
        EXPECT_NEAR(by_cell.angles[k], scal[3 + k], 1e-2f);
        EXPECT_NEAR(by_vectors.angles[k], scal[3 + k], 1e-2f);
    }
    // without a requested cell the record itself is overwritten
    Reduce_Cell_Niggli(cell);
    EXPECT_NEAR(cell.lengths[0], sa, 1e-4f);
}

TEST(Niggli, RejectedInputs) {
    // 121 is more than 60 + 60, and no three axes can have one angle larger than the sum of the
    // other two.
    float a = 5, b = 5, c = 5, al = 60, be = 60, ga = 121;
    Reduce_Scalars_Niggli(a, b, c, al, be, ga);
    EXPECT_TRUE(Cell_Error_Flag);
    EXPECT_EQ(Cell_Error_Message, " The provided angles cannot set a unit cell!");
    EXPECT_EQ(ga, 121.0f);

    Cell_Type red;
    red.volume = -1.0f;
    // The third vector is the sum of the first two, so the three span no volume.
    Reduce_Vectors_Niggli({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &red);
    EXPECT_TRUE(Cell_Error_Flag);
    EXPECT_EQ(Cell_Error_Message, " The three input vectors are nor linearly independent!");
    EXPECT_EQ(red.volume, -1.0f);
}

TEST(Niggli, CellThatCannotCloseLeavesParametersUnchanged) {
    // Each angle is below the sum of the other two (170 < 340), but together they make 510, and
    // three axes cannot open beyond 360 in all.
    Cell_Params p = {5, 5, 5, 170, 170, 170};
    const Cell_Params before = p;
    Cell_Type red;
    red.volume = -1.0f;
    Reduce_Params_Niggli(p, nullptr, &red);
    EXPECT_TRUE(Cell_Error_Flag);
    EXPECT_EQ(p, before);
    EXPECT_EQ(red.volume, -1.0f);
}

TEST(Niggli, ReducedFormWithoutACellStillReplacesTheParameters) {
    // a and b antiparallel: the reduction ends on a zero length, which Define_Cell rejects;
    // the parameters and the ratios are those of the reduced form all the same.
    Cell_Params p = {2, 2, 3, 90, 90, 180};
    Niggli_Ratios r = {9, 9, 9, 9, 9};
    Cell_Type red;
    Reduce_Params_Niggli(p, &r, &red);
    EXPECT_TRUE(Cell_Error_Flag);
    EXPECT_EQ(Cell_Error_Message, " Bad cell parameters");
    // With a = -b the sum a + b vanishes, so the squared lengths end as 0, 4 and 9. That gives the
    // ratios 0 / 9 and 4 / 9 expected below.
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_NEAR(p[1], 2.0f, 1e-5f);
    EXPECT_NEAR(p[2], 3.0f, 1e-5f);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_NEAR(r[1], 4.0f / 9.0f, 1e-6f);
    EXPECT_EQ(red.lengths[0], 0.0f);
}

TEST(Niggli, PassLimitReportsFailureAndKeepsTheLastForm) {
    // A form that is not positive definite never settles.
    Niggli_Form n = {{{1, 1, 1}, {-0.9f, -0.9f, -0.9f}}};
    Niggli_Ratios r = {9, 9, 9, 9, 9};
    Niggli_Cell_NiggliMat(n, &r);
    EXPECT_TRUE(Cell_Error_Flag);
    EXPECT_EQ(Cell_Error_Message, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    EXPECT_EQ(r[0], 9.0f);  // no ratios on failure
    EXPECT_NE(n[1][0], -0.9f);  // the form holds the last state
}

TEST(CellTransformation, RowsAndColumnsConventions) {
    Cell_Type cell, out;
    Define_Cell({3, 4, 5}, {90, 90, 90}, cell);
    // A diagonal matrix reads the same by rows and by columns, so both conventions must give 2 * 3
    // = 6.
    const Mat3 d = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Cell_From_Transformation(cell, d, out);
    EXPECT_NEAR(out.lengths[0], 6.0f, 1e-5f);
    Cell_From_Transformation(cell, d, out, "IT");
    EXPECT_NEAR(out.lengths[0], 6.0f, 1e-5f);
    // This matrix is not symmetric and so tells the conventions apart. The sum a + b has length
    // sqrt(9 + 16) = 5, and it shows up as the new a when rows are read and as the new b when
    // columns are.
    const Mat3 s = {{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
    Cell_From_Transformation(cell, s, out);  // a' = a + b, b' = b
    EXPECT_NEAR(out.lengths[0], 5.0f, 1e-5f);
    EXPECT_NEAR(out.lengths[1], 4.0f, 1e-5f);
    Cell_From_Transformation(cell, s, out, "it");  // a' = a, b' = a + b
    EXPECT_NEAR(out.lengths[0], 3.0f, 1e-5f);
    EXPECT_NEAR(out.lengths[1], 5.0f, 1e-5f);
    EXPECT_EQ(out.frame_type, 'C');
    Cell_From_Transformation(cell, s, out, "It");  // not a columns code
    EXPECT_NEAR(out.lengths[0], 5.0f, 1e-5f);
    Cell_From_Transformation(cell, identity, out);
    EXPECT_NEAR(out.lengths[2], 5.0f, 1e-5f);
}

TEST(Niggli, TransformationReproducesTheReducedCellOnOracleRows) {
    std::ifstream f(std::string(TEST_DATA_DIR) + "/niggli_cells.txt");
    int n = 0, matched = 0;
    for (std::string line; std::getline(f, line) && n < 40;) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        float v[12];
        // Twelve numbers are read from a row, but only the first six, the input cell, are used
        // here.
        for (auto& x : v) is >> x;
        Cell_Type in, red, out;
        Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, in);
        Mat3 m{};
        Reduce_Cell_Niggli(in, nullptr, &red, &m);
        ASSERT_FALSE(Cell_Error_Flag);
        Cell_From_Transformation(in, m, out);
        float diff = 0.0f;
        for (int k = 0; k < 3; ++k) diff += std::fabs(out.lengths[k] - red.lengths[k]) + std::fabs(out.angles[k] - red.angles[k]);
        // a matrix outside -2..2 is not searched: the identity comes back then
        if (diff < 0.3f) ++matched;
        else EXPECT_EQ(m, identity) << line;
        float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        // Exact comparison works because the entries are small whole numbers, for which float
        // arithmetic does not round. A determinant of +1 keeps both the volume and the handedness
        // of the basis.
        EXPECT_EQ(det, 1.0f);
        ++n;
    }
    // Without this count a data file that failed to open would pass unnoticed, as the loop would
    // never run.
    EXPECT_EQ(n, 40);
    EXPECT_GE(matched, 30);
}
