// Psi rotations about the scattering vector and rotation scans.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geometry_state.h"
#include "maps/diffractometer_frames.h"
#include "maps/psi_rotations.h"

namespace odx {
namespace {

Vec3 mul(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// UB of an orthorhombic cell turned by chi 20, phi 35.
Mat3 test_ub() {
    Cell_Type cell;
    Define_Cell({4.0f, 5.0f, 6.5f}, {90, 90, 90}, cell);
    Mat3 b{}, x{}, p{};
    B_Matrix_From_Cell(cell, b);
    Chi_Matrix(20.0f, x);
    Phi_Matrix(35.0f, p);
    Mat3 u{}, ub{};
    // The product is chi times phi, so phi acts on the vector first and chi second, and U B then
    // turns indices into z1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) u[i][j] = x[i][0] * p[0][j] + x[i][1] * p[1][j] + x[i][2] * p[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ub[i][j] = u[i][0] * b[0][j] + u[i][1] * b[1][j] + u[i][2] * b[2][j];
    return ub;
}

// Bisecting setting: chi and phi come from the direction of z1, and omega is the Bragg angle from
// sin(theta) = lambda q / 2. The caller must keep lambda q at 2 or below, or asin gives NaN.
void bisecting(const Vec3& z1, float lambda, float& omega, float& chi, float& phi) {
    Chi_Phi_Of_Vector(z1, chi, phi);
    const float q = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1] + z1[2] * z1[2]);
    omega = std::asin(0.5f * lambda * q) * 180.0f / 3.14159265f;
}

TEST(PsiRotations, RoundTripKeepsTheDiffractingPosition) {
    const Mat3 ub = test_ub();
    const Vec3 h{1, 2, 1};
    const Vec3 z1 = mul(ub, h);
    float om0 = 0, ch0 = 0, ph0 = 0;
    // Here q is about 0.496, so sin(theta) is 0.273 and omega about 15.8 degrees.
    bisecting(z1, 1.1f, om0, ch0, ph0);
    Vec3 z4_0{};
    Lab_Vector_From_Z1(z1, om0, ch0, ph0, z4_0);
    for (float psi : {30.0f, -75.0f, 120.0f, 0.0f}) {
        // The angles are passed in as the reference setting and overwritten with the turned one,
        // so each psi starts from fresh copies.
        float om = om0, ch = ch0, ph = ph0;
        int st = 9;
        Angles_From_Psi(h, z1, psi, ub, om, ch, ph, st);
        ASSERT_EQ(st, 0);
        EXPECT_GE(ch, 0.0f);
        EXPECT_LE(ch, 180.0f);
        Vec3 z4{};
        Lab_Vector_From_Z1(z1, om, ch, ph, z4);
        // Turning about the scattering vector must leave that vector where it was in the
        // laboratory, which is what keeps the reflection diffracting at every psi.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(z4[i], z4_0[i], 1e-5f) << psi;
        float back = 999;
        Psi_From_Angles(h, z1, om, ch, ph, ub, back, st);
        ASSERT_EQ(st, 0);
        // The inverse must return the signed psi that went in, including the negative one and
        // zero.
        EXPECT_NEAR(back, psi, 2e-3f);
    }
    // A zero vector cannot make a triad: psi untouched.
    float psi = 5;
    int st = 0;
    Psi_From_Angles(h, {0, 0, 0}, om0, ch0, ph0, ub, psi, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(psi, 5.0f);
}

TEST(PsiRotations, DirectVectorTurnsUToThePositiveSide) {
    const Mat3 ub = test_ub();
    const Vec3 z1 = mul(ub, {1, 0, 1});
    Vec3 u{-1, 0, 0};  // n . z1 < 0 for this reflection
    float psi = 1, chi = 1, phi = 1, alpha = 1, omega = 1, beta = 1;
    int st = 7;
    Angles_With_Direct_Vector(1.0f, z1, ub, u, psi, chi, phi, alpha, omega, beta, st);
    EXPECT_EQ(u, (Vec3{1, 0, 0}));
    EXPECT_EQ(st, 0);
    // Beyond the sphere: status 2 and all zero.
    Vec3 u2{1, 0, 0};
    // With q about 0.29, a wavelength of 10 gives lambda q / 2 = 1.47, which no angle can satisfy.
    Angles_With_Direct_Vector(10.0f, z1, ub, u2, psi, chi, phi, alpha, omega, beta, st);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(psi, 0.0f);
    EXPECT_EQ(omega, 0.0f);
    EXPECT_EQ(beta, 0.0f);
    Angles_With_Direct_Vector(1.0f, {0, 0, 0}, ub, u2, psi, chi, phi, alpha, omega, beta, st);
    EXPECT_EQ(st, 1);
}

TEST(RotationScanSettings, EndsAndEquivalentSettings) {
    Reset_Geometry_Error();
    // Row 0 holds the lower limits and row 1 the upper ones; column 1 belongs to chi.
    Matrix<float> lim(2, 3);
    for (int c = 0; c < 3; ++c) {
        lim(0, c) = -180.0f;
        lim(1, c) = 180.0f;
    }
    std::vector<float> values, om, ch, ph;
    std::vector<bool> flags;
    Mat3 r0{};
    // With two settings the scan consists of its end points, 10 and 50.
    Rotation_Scan_Settings({1, 0, 0}, 0.0f, 10.0f, 50.0f, 2, lim, values, om, ch, ph, flags, &r0);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0], 10.0f);
    EXPECT_FLOAT_EQ(values[1], 50.0f);
    EXPECT_TRUE(flags[0]);
    EXPECT_TRUE(flags[1]);
    // R0 turns p onto the vertical.
    const Vec3 w = mul(r0, {1, 0, 0});
    EXPECT_NEAR(w[2], 1.0f, 1e-5f);
    // Restrict chi to negative values: the equivalent setting (chi -> -chi) is stored.
    Rotation_Scan_Settings({1, 0, 0}, 0.0f, 10.0f, 50.0f, 3, lim, values, om, ch, ph, flags);
    const float chi_first = ch[1];
    ASSERT_GT(chi_first, 0.0f);
    lim(1, 1) = -1.0f;
    Rotation_Scan_Settings({1, 0, 0}, 0.0f, 10.0f, 50.0f, 3, lim, values, om, ch, ph, flags);
    EXPECT_TRUE(flags[1]);
    EXPECT_NEAR(ch[1], -chi_first, 1e-4f);
    // Changing to the equivalent setting also shifts omega and phi by half a turn, so they have to
    // be wrapped back into range.
    for (float v : om) EXPECT_LE(std::fabs(v), 180.0f);
    for (float v : ph) EXPECT_LE(std::fabs(v), 180.0f);
    // Nothing inside: the first setting is kept, unflagged.
    lim(0, 1) = -1.0f;
    Rotation_Scan_Settings({1, 0, 0}, 0.0f, 10.0f, 50.0f, 3, lim, values, om, ch, ph, flags);
    // Both chi limits are now -1, so neither chi nor its negative fits. The entry stays in the
    // list with value 0, and the flag is what tells a caller not to use it.
    EXPECT_FALSE(flags[1]);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_NEAR(ch[1], chi_first, 1e-4f);
}

TEST(WrapAngle, Ends) {
    // The ends change places, 180 to -180 and -180 to 180, because a full turn is applied at the
    // limit itself as well as beyond it; 45 is left alone.
    EXPECT_FLOAT_EQ(detail::wrap_angle(180.0f), -180.0f);
    EXPECT_FLOAT_EQ(detail::wrap_angle(-180.0f), 180.0f);
    EXPECT_FLOAT_EQ(detail::wrap_angle(190.0f), -170.0f);
    EXPECT_FLOAT_EQ(detail::wrap_angle(-370.0f), -10.0f);
    EXPECT_FLOAT_EQ(detail::wrap_angle(45.0f), 45.0f);
}

}  // namespace
}  // namespace odx
