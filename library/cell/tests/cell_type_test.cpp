/*
 * Checks how a cell record is built from six parameters and then used for volume sigmas, binary
 * storage, a text listing and the way back from a reciprocal metric. Define_Cell fills the record
 * and the other routines read it, so most tests start with that call. Failure to build a cell is
 * reported through the global Cell_Error_Flag and Cell_Error_Message, which a later good call
 * clears. The file tests write through a numbered channel, close it, and only then read the file
 * back, since the contents are complete only after the close.
 */
#include "cell/cell_type.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "geometry3d/math3d.h"
#include "runtime/channels.h"
#include "runtime/unformatted.h"
#include "test_support/text_files.h"

using namespace odx;

namespace {
// With the cell vectors as the columns of m, entry (i,j) is the dot product of vectors i and j, so
// the result is the metric tensor. g has to start at zero because the loop adds into it.
Mat3 product_tn(const Mat3& m) {  // m^T m
    Mat3 g{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) g[i][j] += m[k][i] * m[k][j];
    return g;
}
Mat3 product(const Mat3& a, const Mat3& b) {
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
// The tolerance is absolute and applies to each entry, so callers choose it to suit the size of
// the numbers; a tolerance of 0 demands equal values.
void expect_mat_near(const Mat3& a, const Mat3& b, float tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}
std::string temp_path(const std::string& name) {
    // Per process: test runs of several build trees share the temporary folder.
    return (std::filesystem::temp_directory_path() / ("odx_cell_" + std::to_string(::getpid()) + "_" + name)).string();
}
}  // namespace

TEST(DefineCell, CubicCellMetrics) {
    Cell_Type c;
    Define_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, c);
    EXPECT_FALSE(Cell_Error_Flag);
    EXPECT_NEAR(c.volume, 125.0f, 1e-4f);
    // Expected values follow from the edge 5: rvolume is 1/125 = 0.008, each reciprocal edge 1/5 =
    // 0.2, and the diagonal of GR 0.2 squared = 0.04.
    EXPECT_NEAR(c.rvolume, 0.008f, 1e-9f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.rlengths[i], 0.2f, 1e-7f);
        EXPECT_NEAR(c.rangles[i], 90.0f, 1e-4f);
    }
    const Mat3 gd = {{{25, 0, 0}, {0, 25, 0}, {0, 0, 25}}};
    const Mat3 gr = {{{0.04f, 0, 0}, {0, 0.04f, 0}, {0, 0, 0.04f}}};
    expect_mat_near(c.GD, gd, 1e-5f);
    expect_mat_near(c.GR, gr, 1e-8f);
    EXPECT_EQ(c.frame_type, 'C');
}

TEST(DefineCell, ZeroAnglesBecomeNinety) {
    Cell_Type c;
    // Both zero and a negative angle are replaced by 90 before anything is computed, and the
    // stored angles show the replacement. The volume is then 3*4*5 = 60.
    Define_Cell({3.0f, 4.0f, 5.0f}, {0.0f, -3.0f, 0.0f}, c);
    EXPECT_FALSE(Cell_Error_Flag);
    EXPECT_EQ(c.angles, (Vec3{90.0f, 90.0f, 90.0f}));
    EXPECT_NEAR(c.volume, 60.0f, 1e-4f);
    EXPECT_NEAR(c.GD[0][1], 0.0f, 1e-5f);
}

TEST(DefineCell, FramesShareMetricAndBusingLevyMatrix) {
    const Vec3 l = {5.1f, 6.3f, 7.7f}, a = {81.0f, 97.5f, 104.0f};
    Cell_Type cc, ca;
    Define_Cell(l, a, cc);
    Define_Cell(l, a, ca, 'A');
    EXPECT_FALSE(Cell_Error_Flag);
    EXPECT_EQ(ca.frame_type, 'A');
    EXPECT_NE(cc.Cr_Orth_cel[0][1], ca.Cr_Orth_cel[0][1]);
    EXPECT_EQ(cc.Cr_Orth_cel[0][1], 0.0f);  // frame C lower triangular
    EXPECT_EQ(ca.Cr_Orth_cel[1][0], 0.0f);  // frame A upper triangular
    // The two frames differ only by a rotation of the Cartesian axes, which cancels in M^T M, so
    // both matrices must give back the same metric. Entries reach 7.7 squared, about 59, in single
    // precision, hence the looser 2e-4.
    expect_mat_near(product_tn(cc.Cr_Orth_cel), cc.GD, 2e-4f);
    expect_mat_near(product_tn(ca.Cr_Orth_cel), ca.GD, 2e-4f);
    expect_mat_near(cc.GD, ca.GD, 1e-6f);
    expect_mat_near(cc.BL_M, ca.BL_M, 1e-6f);
    const Mat3 id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    expect_mat_near(product(ca.BL_M, ca.BL_Minv), id, 1e-5f);
    expect_mat_near(product(cc.Cr_Orth_cel, cc.Orth_Cr_cel), id, 1e-5f);
    // BL_M^T BL_M is the reciprocal metric
    expect_mat_near(product_tn(cc.BL_M), cc.GR, 1e-6f);
}

TEST(DefineCell, FrameLetters) {
    const Vec3 l = {5.0f, 6.0f, 7.0f}, a = {90.0f, 100.0f, 90.0f};
    Cell_Type c;
    // A lower-case 'a' selects frame A and is stored as 'A'. A letter that names no known frame is
    // not an error: it is stored unchanged, while the matrices are those of the default frame.
    Define_Cell(l, a, c, 'a');
    EXPECT_EQ(c.frame_type, 'A');
    Define_Cell(l, a, c, 'x');
    EXPECT_EQ(c.frame_type, 'x');
    EXPECT_FALSE(Cell_Error_Flag);
    Cell_Type ref;
    Define_Cell(l, a, ref);
    expect_mat_near(c.Cr_Orth_cel, ref.Cr_Orth_cel, 0.0f);  // frame C
    expect_mat_near(c.BL_M, ref.BL_M, 1e-6f);             // built explicitly, same matrix
    // The last diagonal term of the Busing-Levy matrix is 1/c, here 1/7, whatever the angles are.
    EXPECT_NEAR(c.BL_M[2][2], 1.0f / 7.0f, 1e-7f);
}

TEST(DefineCell, SigmasOnlyWhenBothTripletsGiven) {
    Cell_Type c;
    // The codes are set before the call to show that a call with both sigma triplets leaves them
    // alone, while the later call with only the length sigmas resets the codes and both sigma
    // triplets to zero, even the triplet that was given.
    c.codes = {1, 2, 3, 4, 5, 6};
    Define_Cell({5, 6, 7}, {90, 90, 90}, c, std::nullopt, Vec3{0.1f, 0.2f, 0.3f}, Vec3{0.01f, 0.02f, 0.03f});
    EXPECT_EQ(c.lengths_sigma, (Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(c.angles_sigma, (Vec3{0.01f, 0.02f, 0.03f}));
    EXPECT_EQ(c.codes[5], 6);
    Define_Cell({5, 6, 7}, {90, 90, 90}, c, std::nullopt, Vec3{0.1f, 0.2f, 0.3f});
    EXPECT_EQ(c.lengths_sigma, (Vec3{0, 0, 0}));
    EXPECT_EQ(c.angles_sigma, (Vec3{0, 0, 0}));
    EXPECT_EQ(c.codes, (std::array<int, 6>{}));
}

TEST(DefineCell, CellsThatCannotCloseAreInvalid) {
    struct Case { Vec3 l, a; };
    // Three angles can close a cell only if their sum is below 360 and each is smaller than the
    // sum of the other two. Here 3*170 = 510, 121 > 60 + 60 and 100 > 30 + 40; the last case fails
    // through a zero edge.
    const Case cases[] = {
        {{5, 5, 5}, {170, 170, 170}},
        {{5, 5, 5}, {60, 60, 121}},
        {{5, 5, 5}, {30, 40, 100}},
        {{0, 5, 5}, {90, 90, 90}},
    };
    for (const auto& k : cases) {
        Cell_Type c;
        // A marker no real metric can hold, since GD[0][0] is a squared length; finding it again
        // proves that a failed call does not write the metric.
        c.GD[0][0] = -7.0f;
        Define_Cell(k.l, k.a, c);
        EXPECT_TRUE(Cell_Error_Flag) << k.a[0] << " " << k.a[2];
        EXPECT_EQ(Cell_Error_Message, " Bad cell parameters");
        EXPECT_TRUE(Math3D_Error_Flag);
        EXPECT_EQ(c.GD[0][0], -7.0f);  // left as it was
    }
    Cell_Type c;
    Define_Cell({5, 5, 5}, {90, 90, 90}, c);
    // The flag was still set by the last bad cell, so this shows that a good call clears both flag
    // and message without a separate reset.
    EXPECT_FALSE(Cell_Error_Flag);
    EXPECT_TRUE(Cell_Error_Message.empty());
}

TEST(CellMetrics, StandAloneCalculations) {
    const Vec3 l = {5.1f, 6.3f, 7.7f}, a = {81.0f, 97.5f, 104.0f};
    Cell_Type c;
    Define_Cell(l, a, c);
    Vec3 rl, ra;
    float v, rv;
    Reciprocal_Cell_Parameters(l, a, rl, ra, v, rv);
    // Compared for exact equality, not within a tolerance: the separate routines must give the
    // very same floats as the record, so a change in the order of arithmetic in just one of them
    // can fail here.
    EXPECT_EQ(v, c.volume);
    EXPECT_EQ(rl, c.rlengths);
    EXPECT_EQ(ra, c.rangles);
    EXPECT_EQ(Metric_Tensor_From_Params(l, a), c.GD);
    Mat3 m;
    // No frame is passed, so the matrix must be the one of the default frame, as in the record c.
    Orthonormal_Matrix_From_Params(l, a, m);
    EXPECT_EQ(m, c.Cr_Orth_cel);
}

TEST(CellVolume, SigmasZeroAndOrthogonalAngleTerms) {
    // Starting from -1 makes sure that the zero sigma below was really written by the call.
    float v = -1, s = -1;
    Cell_Volume_With_Sigma({3, 4, 5}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0}, v, s);
    EXPECT_NEAR(v, 60.0f, 1e-4f);
    EXPECT_EQ(s, 0.0f);
    Cell_Volume_With_Sigma({3, 4, 5}, {90, 90, 90}, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, v, s);
    // At 90 degrees the derivative of the volume with respect to each angle is zero, so angle
    // sigmas alone add nothing to first order.
    EXPECT_NEAR(s, 0.0f, 1e-5f);
    Cell_Volume_With_Sigma({3, 4, 5}, {90, 90, 90}, {0.01f, 0.02f, 0.03f}, {0, 0, 0}, v, s);
    // sqrt((0.01*20)^2 + (0.02*15)^2 + (0.03*12)^2)
    EXPECT_NEAR(s, std::sqrt(0.04f + 0.09f + 0.1296f), 1e-5f);
    // D < 0: no absolute value here
    Cell_Volume_With_Sigma({5, 5, 5}, {170, 170, 170}, {0, 0, 0}, {0, 0, 0}, v, s);
    // With cos 170 = -0.985 the term 1 - 3cos^2 + 2cos^3 is about -3.8, and its square root is
    // NaN. Callers must therefore check v, as the result itself is the sign of an impossible cell.
    EXPECT_TRUE(std::isnan(v));
}

TEST(CellVolume, SigmaFromRecordAgreesWithSixParameterForm) {
    const Vec3 l = {5.1f, 6.3f, 7.7f}, a = {81.0f, 97.5f, 104.0f};
    const Vec3 ls = {0.002f, 0.003f, 0.001f}, as = {0.05f, 0.02f, 0.04f};
    Cell_Type c;
    Define_Cell(l, a, c, std::nullopt, ls, as);
    float v, s;
    Cell_Volume_With_Sigma(l, a, ls, as, v, s);
    EXPECT_NEAR(v, c.volume, 1e-3f);
    // The relative part allows for rounding between the two formulas; the small constant keeps the
    // tolerance above zero.
    EXPECT_NEAR(Volume_Sigma_From_Cell(c), s, 1e-4f * s + 1e-6f);
    EXPECT_GT(s, 0.0f);
    Cell_Type z;
    Define_Cell(l, a, z);
    // A record defined without sigmas gives exactly zero, not a small rounding remainder.
    EXPECT_EQ(Volume_Sigma_From_Cell(z), 0.0f);
}

TEST(CellBinary, RoundTripIs297BytesEndingWithFrame) {
    const std::string path = temp_path("bin.dat");
    Cell_Type c;
    Define_Cell({5.1f, 6.3f, 7.7f}, {81.0f, 97.5f, 104.0f}, c, 'A', Vec3{0.1f, 0.2f, 0.3f}, Vec3{1, 2, 3});
    c.codes = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(rt::open_unformatted_write(41, path).ok());
    Write_Cell_Binary(c, 41);
    rt::close(41);
    const std::string bytes = odx_test::file_text(path);
    // The payload is 74 floats, 296 bytes, plus one byte for the frame letter. A sequential record
    // puts a 4-byte length marker before and after it, giving 305 bytes in all.
    ASSERT_EQ(bytes.size(), 297u + 8u);  // one sequential record with its two markers
    // The marker holds the payload length, low byte first: 297 = 1*256 + 41, so the bytes are 41
    // and 1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 297u & 0xff);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 297u >> 8);
    EXPECT_EQ(bytes[4 + 296], 'A');
    float a0;
    std::memcpy(&a0, bytes.data() + 4, 4);
    EXPECT_EQ(a0, 5.1f);
    float gd21;  // GD stored column by column: the second value is GD(2,1)
    // Offset: 4 for the marker, 72 for the 18 floats stored before GD, 4 for GD(1,1). GD is
    // symmetric, so this value alone cannot tell column order from row order; the Cr_Orth_cel
    // value below can.
    std::memcpy(&gd21, bytes.data() + 4 + 72 + 4, 4);
    EXPECT_EQ(gd21, c.GD[1][0]);
    float co12;  // Cr_Orth_cel(1,2) is the fourth value of its block
    // Cr_Orth_cel starts at byte 144 of the payload. Three floats, 12 bytes, make up its first
    // column, so the next one is row 1 of column 2, which is [0][1] here.
    std::memcpy(&co12, bytes.data() + 4 + 144 + 12, 4);
    EXPECT_EQ(co12, c.Cr_Orth_cel[0][1]);

    Cell_Type r;
    // Marker values that show whether the read touches the codes.
    r.codes = {9, 9, 9, 9, 9, 9};
    bool ok = false;
    ASSERT_TRUE(rt::open_unformatted_read(42, path).ok());
    Read_Cell_Binary(r, 42, ok);
    EXPECT_TRUE(ok);
    // The file holds a single record, so a second read meets the end of the file; this comes back
    // as ok = false, and the checks below show that the values read before are still there.
    Read_Cell_Binary(r, 42, ok);  // end of file
    EXPECT_FALSE(ok);
    rt::close(42);
    EXPECT_EQ(r.lengths, c.lengths);
    EXPECT_EQ(r.angles_sigma, c.angles_sigma);
    EXPECT_EQ(r.GR, c.GR);
    EXPECT_EQ(r.BL_Minv, c.BL_Minv);
    EXPECT_EQ(r.rvolume, c.rvolume);
    EXPECT_EQ(r.frame_type, 'A');
    EXPECT_EQ(r.codes[0], 9);  // codes are not stored
    std::remove(path.c_str());
}

TEST(CellBinary, StreamChannelHoldsThePayloadAlone) {
    const std::string path = temp_path("stream.dat");
    Cell_Type c;
    Define_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 95.0f, 90.0f}, c);
    ASSERT_TRUE(rt::open_unformatted_write(46, path, rt::Access::stream).ok());
    Write_Cell_Binary(c, 46);
    Write_Cell_Binary(c, 46);
    rt::close(46);
    // Stream access writes no length markers, so two cells take exactly 594 bytes and the second
    // starts right at byte 297. Reader and writer must use the same access mode.
    EXPECT_EQ(odx_test::file_text(path).size(), 2 * 297u);
    Cell_Type r;
    bool ok = false;
    ASSERT_TRUE(rt::open_unformatted_read(47, path, rt::Access::stream).ok());
    Read_Cell_Binary(r, 47, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.Orth_Cr_cel, c.Orth_Cr_cel);
    EXPECT_EQ(r.frame_type, 'C');
    Read_Cell_Binary(r, 47, ok);
    EXPECT_TRUE(ok);
    // Both cells have been consumed, so the third read has no bytes left and must clear ok, which
    // was true until now.
    Read_Cell_Binary(r, 47, ok);
    EXPECT_FALSE(ok);
    rt::close(47);
    std::remove(path.c_str());
}

TEST(CellBinary, ShortRecordKeepsItemsReadBeforeTheFailure) {
    const std::string path = temp_path("short.dat");
    ASSERT_TRUE(rt::open_unformatted_write(43, path).ok());
    rt::RecordWriter w;
    // Five floats are 20 bytes: enough for the three lengths and two of the angles, after which
    // the record runs out.
    w.put(std::array<float, 5>{1, 2, 3, 4, 5});
    rt::write_unformatted(43, w);
    rt::close(43);
    Cell_Type r;
    r.angles = {7, 7, 7};
    r.volume = 99.0f;
    bool ok = true;
    ASSERT_TRUE(rt::open_unformatted_read(44, path).ok());
    Read_Cell_Binary(r, 44, ok);
    rt::close(44);
    // A failed read does not restore the record: the first five values are already overwritten,
    // while the volume, which comes later, keeps its 99. A caller has to discard the record when
    // ok is false.
    EXPECT_FALSE(ok);
    EXPECT_EQ(r.lengths, (Vec3{1, 2, 3}));
    EXPECT_EQ(r.angles[0], 4.0f);
    EXPECT_EQ(r.angles[1], 5.0f);
    EXPECT_EQ(r.volume, 99.0f);
    std::remove(path.c_str());
}

TEST(ListCell, MonoclinicCellInBothFrames) {
    const std::string path = temp_path("list.txt");
    Cell_Type c;
    Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, c);
    ASSERT_TRUE(rt::open_write(45, path).ok());
    List_Cell(c, 45);
    rt::close(45);
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string s; std::getline(f, s);) lines.push_back(s);
    // Must be an ASSERT: the loop below indexes 36 lines and would run past the end of a shorter
    // listing.
    ASSERT_EQ(lines.size(), 36u);
    // Lines are compared character by character, so spacing, digits and even the sign of a printed
    // zero count. The numbers follow from the cell: GD(1,3) = 5*7*cos 100 = -6.0777, a* = 1/(5 sin
    // 100) = 0.203085, and the volume 210 sin 100 = 206.8096.
    const char* want[36] = {
        "",
        "        Metric information:",
        "        -------------------",
        "",
        " => Direct cell parameters:",
        "",
        "         a =       5.0000      b =       6.0000      c =       7.0000",
        "     alpha =       90.000   beta =      100.000  gamma =       90.000",
        "                        Direct Cell Volume =     206.8096",
        "",
        " => Reciprocal cell parameters:",
        "",
        "         a*=     0.203085      b*=     0.166667      c*=     0.145061",
        "     alpha*=       90.000   beta*=       80.000  gamma*=       90.000",
        "                    Reciprocal Cell Volume =   0.00483536",
        "",
        " => Direct and Reciprocal Metric Tensors:",
        "",
        "                   GD                                       GR",
        "     25.0000      0.0000     -6.0777          0.041244    0.000000    0.005116",
        "      0.0000     36.0000      0.0000          0.000000    0.027778    0.000000",
        "     -6.0777      0.0000     49.0000          0.005116    0.000000    0.021043",
        "",
        " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ",
        "",
        "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix",
        "              Cr_Orth_cel                               Orth_Cr_cel  ",
        "      4.9240      0.0000      0.0000          0.203085   -0.000000    0.000000",
        "      0.0000      6.0000      0.0000         -0.000000    0.166667   -0.000000",
        "     -0.8682      0.0000      7.0000          0.025190   -0.000000    0.142857",
        "",
        "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix",
        "                BL_M                                      BL_Minv  ",
        "    0.203085   -0.000000    0.025190            4.9240      0.0000     -0.8682",
        "   -0.000000    0.166667   -0.000000            0.0000      6.0000      0.0000",
        "    0.000000   -0.000000    0.142857            0.0000      0.0000      7.0000",
    };
    for (int i = 0; i < 36; ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i;
    std::remove(path.c_str());

    // frame A: the x // a sentence
    Define_Cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, c, 'a');
    ASSERT_TRUE(rt::open_write(45, path).ok());
    List_Cell(c, 45);
    rt::close(45);
    std::ifstream g(path);
    lines.clear();
    for (std::string s; std::getline(g, s);) lines.push_back(s);
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[23], " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
    // In frame A the vector c has x = 7 cos 100 = -1.2155, and a lies along x with its full length
    // 5.
    EXPECT_EQ(lines[27], "      5.0000      0.0000     -1.2155          0.200000   -0.000000    0.035265");
    std::remove(path.c_str());
}

namespace {
// Reciprocal metric terms A..F of a cell as the control-file reader stores them.
std::array<float, 6> metric_of(const odx::Vec3& lengths, const odx::Vec3& angles) {
    odx::Cell_Type cell;
    odx::Define_Cell(lengths, angles, cell, 'A');
    const auto& g = cell.GR;
    // The off-diagonal terms are doubled, in the order 23, 13, 12, because each appears twice in
    // the quadratic form for 1/d^2. For gamma = 120 the reciprocal angle is 60, so the last term
    // is 2*a*^2*cos 60 and equals the first.
    return {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
}
}  // namespace

TEST(CellFromMetric, GivesBackTheCellOfItsReciprocalMetric) {
    struct Case {
        odx::Vec3 lengths, angles;
    };
    // Cubic, hexagonal, monoclinic and triclinic cells in turn, so that zero, single and three
    // non-zero cross terms are all inverted.
    for (const Case& c : {Case{{12.181739f, 12.181739f, 12.181739f}, {90.0f, 90.0f, 90.0f}},
                          Case{{9.371891f, 9.371891f, 6.885914f}, {90.0f, 90.0f, 120.0f}},
                          Case{{15.8489f, 5.5008f, 23.1175f}, {90.0f, 96.916f, 90.0f}},
                          Case{{5.1f, 6.2f, 7.3f}, {81.0f, 95.5f, 103.2f}}}) {
        const std::array<float, 6> cell = Cell_From_Metric(metric_of(c.lengths, c.angles));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cell[i], c.lengths[i], 2e-5f * c.lengths[i]) << i;
            EXPECT_NEAR(cell[3 + i], c.angles[i], 2e-3f) << i;
        }
    }
}

TEST(CellFromMetric, ANonPositiveMetricGivesNoCell) {
    // An unusable metric is signalled by a zero first length in the returned array; these checks
    // do not involve Cell_Error_Flag. One negative diagonal term is enough, as the second case
    // shows.
    EXPECT_EQ(Cell_From_Metric({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})[0], 0.0f);
    EXPECT_EQ(Cell_From_Metric({-0.01f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f})[0], 0.0f);
}
