// Torsion angle with standard deviation; rotation matrix from three axis angles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "cell/cell_type.h"
#include "geometry/axis_angle_rotation.h"
#include "geometry/geometry_state.h"
#include "geometry/torsion_angle.h"
#include "test_support/cells_and_groups.h"

namespace odx {
namespace {

const Vec3 zero{0.0f, 0.0f, 0.0f};

TEST(TorsionAndSigma, RightAngleChainSignAndSigma) {
    const Cell_Type cell = odx_test::cell_of(1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f);
    // Seen along the bond 2-3, which is the z axis, atom 1 lies on +x and atom 4 on +y, a quarter
    // turn counted as positive.
    const Vec3 x1{1, 0, 0}, x2{0, 0, 0}, x3{0, 0, 1}, x4{0, 1, 1};
    float tau = -1.0f, sig = -1.0f;
    Torsion_and_Sigma(cell, x1, x2, x3, x4, zero, zero, zero, zero, tau, sig);
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_NEAR(tau, 90.0f, 1e-4f);
    EXPECT_NEAR(sig, 0.0f, 1e-6f);

    const Vec3 s{0.01f, 0.01f, 0.01f};
    Torsion_and_Sigma(cell, x1, x2, x3, x4, s, s, s, s, tau, sig);
    // Each atom has a mean sigma of 0.01. With unit bonds, right bond angles and cos(tau) = 0,
    // each of the four atoms adds 0.0001 to the variance, so sigma is sqrt(0.0004) = 0.02 rad =
    // 1.1459 degrees.
    EXPECT_NEAR(sig, 1.1459156f, 2e-5f);

    float back = 0.0f;
    // Reading the chain from the other end must keep both size and sign of the angle; only a
    // mirror image, as in the next case, changes the sign.
    Torsion_and_Sigma(cell, x4, x3, x2, x1, s, s, s, s, back, sig);
    EXPECT_NEAR(back, tau, 1e-4f);

    const Vec3 x4m{0, -1, 1};
    Torsion_and_Sigma(cell, x1, x2, x3, x4m, zero, zero, zero, zero, tau, sig);
    EXPECT_NEAR(tau, -90.0f, 1e-4f);
}

TEST(TorsionAndSigma, CisTransAndGeneralAngle) {
    const Cell_Type cell = odx_test::cell_of(1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f);
    float tau = 0.0f, sig = 0.0f;
    Torsion_and_Sigma(cell, {1, 0, 0}, zero, {0, 0, 1}, {1, 0, 1}, zero, zero, zero, zero, tau, sig);
    EXPECT_NEAR(tau, 0.0f, 1e-4f);
    Torsion_and_Sigma(cell, {1, 0, 0}, zero, {0, 0, 1}, {-1, 0, 1}, zero, zero, zero, zero, tau, sig);
    // For the trans chain +180 and -180 are the same angle, and the sign depends on the sign of a
    // zero in the sine, so only the size is compared.
    EXPECT_NEAR(std::fabs(tau), 180.0f, 1e-4f);
    const float a = 0.6f;  // 0.6 rad about z
    Torsion_and_Sigma(cell, {1, 0, 0}, zero, {0, 0, 1}, {std::cos(a), std::sin(a), 1}, zero, zero, zero, zero, tau,
                      sig);
    EXPECT_NEAR(tau, 0.6f * 57.29578f, 1e-3f);
}

TEST(TorsionAndSigma, FailuresClearResultsAndSetMessage) {
    const Cell_Type cell = odx_test::cell_of(1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f);
    struct Case { Vec3 x1, x2, x3, x4; const char* message; };
    // The first two cases have coinciding end atoms (1 with 2, 3 with 4). The last two have three
    // atoms on a line, around atom 2 and then around atom 3, where the torsion is undefined
    // although the bonds have length.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, "Some of the distances between atoms are zero!"},
        {{1, 0, 0}, zero, {0, 0, 1}, {0, 0, 1}, "Some of the distances between atoms are zero!"},
        {{0, 0, -1}, zero, {0, 0, 1}, {0, 1, 1}, "Problem in Torsion and Sigma routine!. Please check!"},
        {{1, 0, 0}, zero, {0, 0, 1}, {0, 0, 2}, "Problem in Torsion and Sigma routine!. Please check!"},
    };
    for (const Case& c : cases) {
        // The presets differ from zero, so the checks below prove that a failing call overwrites
        // both results.
        float tau = 5.0f, sig = 5.0f;
        Torsion_and_Sigma(cell, c.x1, c.x2, c.x3, c.x4, zero, zero, zero, zero, tau, sig);
        EXPECT_TRUE(Geometry_Error_Flag) << c.message;
        EXPECT_EQ(Geometry_Error_Message, c.message);
        EXPECT_EQ(tau, 0.0f);
        EXPECT_EQ(sig, 0.0f);
    }
    // a successful call clears the state again
    float tau = 0.0f, sig = 0.0f;
    Torsion_and_Sigma(cell, {1, 0, 0}, zero, {0, 0, 1}, {0, 1, 1}, zero, zero, zero, zero, tau, sig);
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_TRUE(Geometry_Error_Message.empty());
}

TEST(TorsionAndSigma, ObliqueCellSigmasAreLinearSumsOfMatrixRows) {
    // Only atom 1 carries a sigma, along a: sigma of tau = sigma_1 / (sA L1).
    const Cell_Type cell = odx_test::cell_of(4.0f, 5.0f, 6.0f, 90.0f, 120.0f, 90.0f);
    const Vec3 x1{0.3f, 0.1f, 0.05f}, x2{0.1f, 0.1f, 0.1f}, x3{0.1f, 0.1f, 0.35f}, x4{0.15f, 0.35f, 0.4f};
    const Vec3 s{0.002f, 0.0f, 0.003f};
    float tau = 0.0f, sig = 0.0f;
    Torsion_and_Sigma(cell, x1, x2, x3, x4, s, zero, zero, zero, tau, sig);
    ASSERT_FALSE(Geometry_Error_Flag);
    const Mat3& m = cell.Cr_Orth_cel;
    double sc2 = 0.0, c1[3], c2[3], c3[3];
    for (int r = 0; r < 3; ++r) {
        // The absolute matrix elements keep contributions along different cell axes from
        // cancelling in an oblique cell. They are added linearly, not as squares, which is the
        // convention the routine follows.
        const double v = std::fabs(m[r][0]) * s[0] + std::fabs(m[r][1]) * s[1] + std::fabs(m[r][2]) * s[2];
        sc2 += v * v;
        c1[r] = m[r][0] * x1[0] + m[r][1] * x1[1] + m[r][2] * x1[2];
        c2[r] = m[r][0] * x2[0] + m[r][1] * x2[1] + m[r][2] * x2[2];
        c3[r] = m[r][0] * x3[0] + m[r][1] * x3[1] + m[r][2] * x3[2];
    }
    double r1[3], r2[3], l1 = 0, l2 = 0, d = 0;
    for (int r = 0; r < 3; ++r) {
        r1[r] = c2[r] - c1[r];
        // Both differences end at atom 2, so their normalised dot product is the cosine of the
        // bond angle there.
        r2[r] = c2[r] - c3[r];
        l1 += r1[r] * r1[r];
        l2 += r2[r] * r2[r];
    }
    l1 = std::sqrt(l1);
    l2 = std::sqrt(l2);
    for (int r = 0; r < 3; ++r) d += r1[r] * r2[r];
    const double ca = d / (l1 * l2), sa = std::sqrt(1 - ca * ca);
    const double expected = std::sqrt(sc2 / 3.0) / (sa * l1) * 57.29577951308232;
    // The tolerance is relative, because the routine works in float while the reference is
    // computed in double from the float matrix.
    EXPECT_NEAR(sig, expected, 1e-4 * expected);
}

TEST(RotationMatrixXYZ, TableOfAngles) {
    struct Case { Vec3 angles; Mat3 expected; };
    // The columns are the images of the axes: for (90, 0, 0) the second column is (0, 0, 1), so y
    // turns into z. With all three angles the z turn acts first: x goes to y, stays there under
    // the y turn, and the x turn carries it to z.
    const Case cases[] = {
        {{0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {{90, 0, 0}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {{0, 90, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
        {{0, 0, 90}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
        // all three at once: Rx(90) Ry(90) Rz(90)
        {{90, 90, 90}, {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        Mat3 m{};
        Rotation_Matrix_XYZ(c.angles, m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m[i][j], c.expected[i][j], 1e-6f) << c.angles[0] << ' ' << c.angles[1] << ' '
                                                              << c.angles[2] << " (" << i << ',' << j << ')';
    }
}

TEST(RotationMatrixXYZ, EqualsProductOfAxisRotations) {
    // Three unequal angles, none a multiple of 90 degrees, make the product depend on the order of
    // the factors, so a wrong order or sign shows up.
    const Vec3 a{23.0f, -41.0f, 117.0f};
    const double q = 0.017453292519943295;
    const double c1 = std::cos(a[0] * q), s1 = std::sin(a[0] * q), c2 = std::cos(a[1] * q), s2 = std::sin(a[1] * q),
                 c3 = std::cos(a[2] * q), s3 = std::sin(a[2] * q);
    const double rx[3][3] = {{1, 0, 0}, {0, c1, -s1}, {0, s1, c1}};
    const double ry[3][3] = {{c2, 0, s2}, {0, 1, 0}, {-s2, 0, c2}};
    const double rz[3][3] = {{c3, -s3, 0}, {s3, c3, 0}, {0, 0, 1}};
    // Both products start at zero because the loops below add into them.
    double yz[3][3] = {}, xyz[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) yz[i][j] += ry[i][k] * rz[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) xyz[i][j] += rx[i][k] * yz[k][j];
    Mat3 m{};
    Rotation_Matrix_XYZ(a, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], xyz[i][j], 1e-6);
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// Torsions of random chains in oblique cells against an independent program's values
// (tools/geometry_oracle/make_torsion_table.py).
TEST(TorsionAndSigma, MatchesIndependentOracleInObliqueCells) {
    // TEST_DATA_DIR has to be defined by the build as a string literal, since it is turned into a
    // std::string here.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/torsion_oracle.txt");
    ASSERT_TRUE(in.good());
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        // A line holds 19 numbers: three cell lengths, three cell angles, four positions of three
        // coordinates, and the expected torsion in degrees.
        float v[19];
        for (float& x : v) s >> x;
        // Extraction fails on a short or blank line, which stops the test instead of comparing
        // leftover values.
        ASSERT_TRUE(s) << line;
        Cell_Type cell;
        Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
        float tau = 0.0f, sig = 0.0f;
        const Vec3 z{};
        Torsion_and_Sigma(cell, {v[6], v[7], v[8]}, {v[9], v[10], v[11]}, {v[12], v[13], v[14]},
                          {v[15], v[16], v[17]}, z, z, z, z, tau, sig);
        ASSERT_FALSE(Geometry_Error_Flag) << line;
        float diff = std::fabs(tau - v[18]);
        // Angles near the cut at 180 degrees may come out with opposite signs: 179.9995 against
        // -179.9995 differ by 359.999, which folds to 0.001.
        if (diff > 180.0f) diff = 360.0f - diff;
        EXPECT_LT(diff, 2e-3f) << line;
        ++cases;
    }
    // The count catches an empty or shortened table, which would otherwise pass without comparing
    // anything.
    EXPECT_EQ(cases, 40);
}

}  // namespace
}  // namespace odx
