/*
 * Checks rotation matrices both ways: they are built from axis turns or angles, then taken apart
 * again and compared with the input. Where several angle sets describe the same rotation, the
 * tests rebuild the matrix and compare that instead. The decompositions report bad input through
 * the global Geometry_Error_Flag and Geometry_Error_Message, so tests that check the flag reset it
 * first. Angles are in degrees with unit code D or d; the builders and angle decompositions
 * otherwise use radians.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/rotation_matrices.h"

using namespace odx;

namespace {

void expect_mat(const Mat3& a, const Mat3& b, float tol = 1e-6f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

Mat3 mul(const Mat3& a, const Mat3& b) {
    // The zero start is required because the products are added up in place. For column vectors,
    // mul(a, b) applies b first and then a.
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

}  // namespace

TEST(AxisRotations, DegreesAndRadiansAgree) {
    // Columns are the images of the axes: a positive quarter turn about z takes x to y and y to
    // -x.
    const Mat3 z90{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    expect_mat(Rotation_Matrix_Z(90.0f, 'D'), z90);
    expect_mat(Rotation_Matrix_Z(1.5707964f), z90);
    expect_mat(Rotation_Matrix_X(90.0f, 'd'), Mat3{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
    expect_mat(Rotation_Matrix_Y(90.0f, 'D'), Mat3{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}});
    // Any other code is radians.
    expect_mat(Rotation_Matrix_Z(1.5707964f, 'x'), z90);
}

// Fixes the order of the three turns as Rz(phi) * Ry(theta) * Rz(chi), then recovers the angles
// from the matrix.
TEST(EulerAngles, RoundTripAndProductForm) {
    const Mat3 r = Euler_Rotation_Matrix(30.0f, 40.0f, 50.0f, 'D');
    expect_mat(r, mul(mul(Rotation_Matrix_Z(30.0f, 'D'), Rotation_Matrix_Y(40.0f, 'D')), Rotation_Matrix_Z(50.0f, 'D')));
    Reset_Geometry_Error();
    float p = 0, t = 0, c = 0;
    Get_PhiTheChi(r, p, t, c, 'D');
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_NEAR(p, 30.0f, 1e-3f);
    EXPECT_NEAR(t, 40.0f, 1e-3f);
    EXPECT_NEAR(c, 50.0f, 1e-3f);
    // Negative angles come back in (-pi, pi].
    Get_PhiTheChi(Euler_Rotation_Matrix(-100.0f, 20.0f, -170.0f, 'D'), p, t, c, 'D');
    EXPECT_NEAR(p, -100.0f, 1e-3f);
    EXPECT_NEAR(c, -170.0f, 1e-3f);
}

// With theta at 0 the two z turns merge and just phi + chi is defined; the rule is phi = 0 with
// the whole turn in chi. The starting values of 5 show that the outputs are really written.
TEST(EulerAngles, PureZRotationsRebuildTheMatrix) {
    float p = 5, t = 5, c = 5;
    Get_PhiTheChi(Rotation_Matrix_Z(-30.0f, 'D'), p, t, c, 'D');
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_NEAR(c, -30.0f, 1e-3f);
    // theta = pi: Ry(pi) Rz(chi).
    const Mat3 r = mul(Rotation_Matrix_Y(180.0f, 'D'), Rotation_Matrix_Z(-60.0f, 'D'));
    Get_PhiTheChi(r, p, t, c);
    EXPECT_NEAR(t, 3.1415927f, 1e-6f);
    // At theta = pi the matrix fixes no more than chi - phi, so the rebuilt matrix is compared and
    // not the separate angles.
    expect_mat(Euler_Rotation_Matrix(p, t, c), r, 1e-5f);
}

TEST(EulerAngles, NonOrthogonalLeavesOutputs) {
    Mat3 r = identity;
    // One changed element makes the first two rows have a dot product of 0.1 instead of 0.
    r[1][0] = 0.1f;
    Reset_Geometry_Error();
    float p = 7, t = 8, c = 9;
    Get_PhiTheChi(r, p, t, c, 'D');
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
    EXPECT_EQ(p, 7.0f);
    EXPECT_EQ(t, 8.0f);
    EXPECT_EQ(c, 9.0f);
    // Clears the first message, so the next check can pass only if the second routine writes its
    // own.
    Reset_Geometry_Error();
    Get_OmegaChiPhi(r, p, t, c);
    EXPECT_EQ(Geometry_Error_Message, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
    EXPECT_EQ(p, 7.0f);
    Reset_Geometry_Error();
}

TEST(DiffractometerAngles, DecomposesAndHandlesPoles) {
    // Omega and phi enter with a minus sign and chi with a plus, unlike the Euler product.
    const auto build = [](float om, float ch, float ph) {
        return mul(mul(Rotation_Matrix_Z(-om, 'D'), Rotation_Matrix_Y(ch, 'D')), Rotation_Matrix_Z(-ph, 'D'));
    };
    float o = 0, c = 0, p = 0;
    Get_OmegaChiPhi(build(10.0f, 20.0f, 30.0f), o, c, p, 'D');
    EXPECT_NEAR(o, 10.0f, 1e-3f);
    EXPECT_NEAR(c, 20.0f, 1e-3f);
    EXPECT_NEAR(p, 30.0f, 1e-3f);
    // At both poles omega and phi turn about the same line and cannot be separated. Omega is set
    // to 0 and phi takes the rest, so the matrix still rebuilds.
    for (float chi : {0.0f, 180.0f}) {
        const Mat3 r = build(0.0f, chi, 40.0f);
        Get_OmegaChiPhi(r, o, c, p, 'D');
        EXPECT_EQ(o, 0.0f);
        EXPECT_NEAR(c, chi, 1e-4f);
        expect_mat(build(o, c, p), r, 1e-5f);
    }
}

TEST(VectorRotations, BetweenVectors) {
    Mat3 r{};
    Vec3 axis{9, 9, 9};
    float angle = 9;
    Rotation_Between_Vectors({1, 0, 0}, {0, 1, 0}, r, &axis, &angle);
    expect_mat(r, Rotation_Matrix_Z(90.0f, 'D'));
    EXPECT_EQ(axis, (Vec3{0, 0, 1}));
    EXPECT_NEAR(angle, 90.0f, 1e-5f);
    // Vectors of different length but equal direction need no turn. No axis is defined then, and a
    // zero vector is returned for it.
    Rotation_Between_Vectors({1, 2, 3}, {2, 4, 6}, r, &axis, &angle);
    expect_mat(r, identity);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vec3{});
    Rotation_Between_Vectors({1, 2, 3}, {-2, -4, -6}, r, &axis, &angle);
    expect_mat(r, Mat3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
    EXPECT_EQ(angle, 0.0f);
    // A general pair: R u points along v.
    const Vec3 u{0.3f, -1.0f, 0.4f}, v{1.0f, 0.2f, -0.5f};
    Rotation_Between_Vectors(u, v, r);
    Vec3 ru{};
    for (int i = 0; i < 3; ++i) ru[i] = r[i][0] * u[0] + r[i][1] * u[1] + r[i][2] * u[2];
    // The rotation keeps the length of u, while v has its own, so both are scaled to unit length
    // before their directions are compared.
    const float lu = std::sqrt(0.09f + 1.0f + 0.16f), lv = std::sqrt(1.0f + 0.04f + 0.25f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ru[i] / lu, v[i] / lv, 1e-5f);
}

TEST(VectorRotations, AxisAndAngle) {
    Vec3 axis{};
    float angle = -1;
    Rotation_Axis_Angle(identity, axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vec3{});
    Rotation_Axis_Angle(Rotation_Matrix_Z(90.0f, 'D'), axis, angle);
    EXPECT_NEAR(angle, 90.0f, 1e-4f);
    // The axis is not normalised: its size here is 2 * sin(90) = 2, and its sign is opposite to
    // the turn.
    EXPECT_NEAR(axis[2], -2.0f, 1e-6f);
    Rotation_Axis_Angle(Rotation_Matrix_X(180.0f, 'D'), axis, angle);
    EXPECT_NEAR(angle, 180.0f, 1e-3f);
    // At 180 degrees the sine is zero and gives no direction. The expected value equals sqrt(1 +
    // r[0][0]) with r[0][0] = 1.
    EXPECT_NEAR(axis[0], std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(axis[1], 0.0f, 1e-3f);
    EXPECT_NEAR(axis[2], 0.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(axis[1]));
}

TEST(ThreePointFrame, FrameAndAngles) {
    float p = 1, t = 1, c = 1;
    Mat3 r{};
    // The third point is the origin, the direction to the first becomes the frame's z axis, and
    // the second gives the side on which x lies.
    Orientation_From_Three_Points({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, identity, p, t, c, &r, 'D');
    expect_mat(r, identity);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_NEAR(c, 0.0f, 1e-6f);
    Orientation_From_Three_Points({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, identity, p, t, c, &r, 'D');
    // The columns are the frame axes: z along the first point (1, 0, 0), x along the second (0, 1,
    // 0), and y = z cross x = (0, 0, 1).
    expect_mat(r, Mat3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
    EXPECT_NEAR(p, 0.0f, 1e-4f);
    EXPECT_NEAR(t, 90.0f, 1e-4f);
    EXPECT_NEAR(c, 90.0f, 1e-4f);
    // Fractional points go through the cell matrix: a = 2 doubles x lengths only.
    const Mat3 m{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The first coordinate 0.5 becomes 1 through the matrix, so the frame equals the previous one.
    // Without a unit code theta comes back as pi / 2.
    Orientation_From_Three_Points({0.5f, 0, 0}, {0, 1, 0}, {0, 0, 0}, m, p, t, c, &r);
    expect_mat(r, Mat3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
    EXPECT_NEAR(t, 1.5707964f, 1e-5f);
}

// Both directions run along z, so they span no plane and x cannot be chosen. The angles must keep
// their old values.
TEST(ThreePointFrame, CollinearPointsReportNoFrame) {
    Reset_Geometry_Error();
    float p = 4, t = 5, c = 6;
    Orientation_From_Three_Points({0, 0, 1}, {0, 0, 2}, {0, 0, 0}, identity, p, t, c);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(p, 4.0f);
    EXPECT_EQ(t, 5.0f);
    EXPECT_EQ(c, 6.0f);
    Reset_Geometry_Error();
}
