// Diffractometer frames: rotations, triads and the scattering-vector transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "maps/diffractometer_frames.h"

namespace odx {
namespace {

// Checks each transform in two ways: against worked vectors that fix its sign, and against another
// transform it has to equal or undo. Results come back through output arguments, and the failure
// cases look at both the status and whether the outputs keep their old values. expect_vec compares
// component by component and prints the failing index; mul supplies plain matrix products, so the
// library's combined rotations are judged against arithmetic done here.
void expect_vec(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

Vec3 mul(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Both ends of the range stay as they are: 180 remains 180 and -180 remains -180. Other values
// move by whole turns, e.g. -541 + 720 = 179.
TEST(NormalizeAngle, Cases) {
    const float cases[][2] = {{540, 180}, {-190, 170}, {180, 180}, {-180, -180}, {725, 5}, {-541, 179}, {10, 10}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Normalize_Angle(c[0]), c[1]) << c[0];
}

TEST(RotationMatrices, MatchTheWrittenTransforms) {
    const Vec3 v{0.3f, -1.2f, 2.0f};
    Mat3 m{};
    Phi_Matrix(30.0f, m);
    Vec3 w{};
    Rotate_Omega(v, 30.0f, w);
    expect_vec(mul(m, v), w);
    Phi_Matrix(90.0f, m);
    // The quarter turns fix the sense of rotation, which a round trip could not: phi takes x to
    // -y, chi takes x to -z, psi takes y to z.
    expect_vec(mul(m, {1, 0, 0}), {0, -1, 0});
    Chi_Matrix(90.0f, m);
    expect_vec(mul(m, {1, 0, 0}), {0, 0, -1});
    Psi_Matrix(90.0f, m);
    expect_vec(mul(m, {0, 1, 0}), {0, 0, 1});
    Chi_Matrix(25.0f, m);
    Mat3 p{};
    Phi_Matrix(-70.0f, p);
    Rotate_Chi_Phi(v, 25.0f, -70.0f, w);
    // The phi matrix acts first and chi second; the reverse product would give another vector.
    expect_vec(mul(m, mul(p, v)), w);
    Vec3 back{};
    Z1_From_Omega_Frame(w, 25.0f, -70.0f, back);
    expect_vec(back, v);
    Unrotate_Omega(mul(p, v), -70.0f, back);
    expect_vec(back, v);
}

TEST(BMatrixFromCell, CubicAndMonoclinic) {
    Cell_Type cubic;
    Define_Cell({4, 4, 4}, {90, 90, 90}, cubic);
    Mat3 b{};
    B_Matrix_From_Cell(cubic, b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(b[i][j], i == j ? 0.25f : 0.0f, 1e-6f);
    // Lengths of B h are 1/d: compare with the reciprocal metric.
    Cell_Type mono;
    // With beta = 110 the reciprocal metric has an a*c* cross term, and h = (1, 2, -3) has both h
    // and l non-zero, so that term enters the sum.
    Define_Cell({5, 6, 7}, {90, 110, 90}, mono);
    B_Matrix_From_Cell(mono, b);
    const Vec3 h{1, 2, -3};
    const Vec3 q = mul(b, h);
    float g = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g += h[i] * mono.GR[i][j] * h[j];
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2], g, 1e-5f);
}

TEST(OrthonormalTriad, IdentityAndParallel) {
    // Both inputs are overwritten: a becomes its unit vector, and b loses its part along a, so
    // (1,1,0) turns into (0,1,0).
    Vec3 a{2, 0, 0}, b{1, 1, 0};
    Mat3 t{};
    int st = 5;
    Orthonormal_Triad(a, b, t, st);
    EXPECT_EQ(st, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(t[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
    expect_vec(a, {1, 0, 0});
    expect_vec(b, {0, 1, 0});
    Vec3 p{1, 1, 1}, q{2, 2, 2};
    // The sevens show that a parallel pair returns -1 without writing to the matrix.
    Mat3 keep{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    Orthonormal_Triad(p, q, keep, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(keep[1][1], 7.0f);
    Vec3 z{0, 0, 0};
    int s2 = 0;
    Normalize_Vector(z, s2);
    EXPECT_EQ(s2, -1);
}

TEST(ReferenceVectors, ColumnByDirection) {
    const Mat3 m{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    Vec3 r1{}, r2{};
    int st = 1;
    // A vector along z picks the second column of m, one along x the third. The 0.00001 vector
    // below counts as zero: status -1, first output unchanged.
    Reference_Vectors({0, 0, 5}, m, r1, r2, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(r1, (Vec3{2, 5, 8}));
    EXPECT_EQ(r2, (Vec3{0, 0, 1}));
    Reference_Vectors({1, 0, 0}, m, r1, r2, st);
    EXPECT_EQ(r1, (Vec3{3, 6, 9}));
    Vec3 k1{9, 9, 9};
    Reference_Vectors({0, 0, 0.00001f}, m, k1, r2, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(k1, (Vec3{9, 9, 9}));
}

TEST(ChiPhiOfVector, Cases) {
    float chi = 1, phi = 1;
    Chi_Phi_Of_Vector({0, 0, -2}, chi, phi);
    EXPECT_EQ(chi, -90.0f);
    EXPECT_EQ(phi, 0.0f);
    // On the z axis phi is undefined and comes back as 0, while chi takes the sign of z; the zero
    // vector gives chi = 90.
    Chi_Phi_Of_Vector({0, 0, 0}, chi, phi);
    EXPECT_EQ(chi, 90.0f);
    EXPECT_EQ(phi, 0.0f);
    Chi_Phi_Of_Vector({1, 1, 0}, chi, phi);
    EXPECT_NEAR(chi, 0.0f, 1e-5f);
    EXPECT_NEAR(phi, 45.0f, 1e-4f);
    Chi_Phi_Of_Vector({-1, 0, 1}, chi, phi);
    EXPECT_NEAR(chi, 45.0f, 1e-4f);
    EXPECT_NEAR(phi, 180.0f, 1e-4f);
}

TEST(ScatteringVectors, FramesAgree) {
    const Vec3 z1{0.12f, -0.31f, 0.45f};
    Vec3 zl{}, back{};
    Lab_Vector_From_Z1(z1, 12.5f, -33.0f, 147.0f, zl);
    Z1_From_Lab_Vector(zl, 12.5f, -33.0f, 147.0f, back);
    expect_vec(back, z1);
    Lab_Scattering_Vector(1.5f, 0.0f, 0.0f, zl);
    expect_vec(zl, {0, 0, 0});
    // Horizontal plane at gamma = 2 theta: (2 sin theta / lambda)(cos theta, -sin theta, 0).
    const float lambda = 1.2f, tt = 40.0f;
    // q = 2 sin 20 / 1.2 = 0.570, so the expected lab vector is about (0.536, -0.195, 0).
    const float q = 2.0f * std::sin(20.0f * 3.14159265f / 180.0f) / lambda;
    Lab_Scattering_Vector(lambda, tt, 0.0f, zl);
    expect_vec(zl, {q * std::cos(0.3490659f), -q * std::sin(0.3490659f), 0.0f});
    // Four angles at omega = theta, chi = phi = 0: along x.
    Z1_From_Four_Angles(lambda, tt, 20.0f, 0.0f, 0.0f, back);
    expect_vec(back, {q, 0, 0});
    // Four angles equal the general transform of the horizontal vector.
    Vec3 a{}, b{};
    Z1_From_Four_Angles(lambda, tt, 31.0f, 52.0f, -118.0f, a);
    Z1_From_Gamma_Omega_Chi_Phi(lambda, tt, 31.0f, 52.0f, -118.0f, b);
    expect_vec(a, b);
    // The argument order changes here: chi and phi come before gamma, omega and nu. With nu = 0
    // the result has to match the four-angle call.
    Z1_From_Detector_Angles(lambda, 52.0f, -118.0f, tt, 31.0f, 0.0f, a);
    expect_vec(a, b);
    // With nu: the omega frame vector rotated back by omega is the lab vector.
    Vec3 z{}, lab{};
    Z_From_Gamma_Omega_Nu(lambda, 25.0f, 17.0f, 11.0f, z);
    Lab_Scattering_Vector(lambda, 25.0f, 11.0f, lab);
    Rotate_Omega(z, 17.0f, a);
    expect_vec(a, lab);
    // With chi = phi = 0 the two inner rotations drop out, so z1 equals the omega-frame vector.
    Z1_From_Detector_Angles(lambda, 0.0f, 0.0f, 25.0f, 17.0f, 11.0f, b);
    expect_vec(b, z);
    // Bisecting: z1 with polar angles chi, phi at omega = theta reaches the diffracting position.
    const float chi = 35.0f, phi = -60.0f;
    const float c = std::cos(chi * 3.14159265f / 180.0f), s = std::sin(chi * 3.14159265f / 180.0f);
    // The phi rotation brings this vector to azimuth 0, chi lowers it onto x, and omega = 20 then
    // turns it to azimuth -20, where the lab vector lies.
    const Vec3 z1b{q * c * std::cos(phi * 3.14159265f / 180.0f), q * c * std::sin(phi * 3.14159265f / 180.0f), q * s};
    Lab_Vector_From_Z1(z1b, 20.0f, chi, phi, zl);
    expect_vec(zl, {q * std::cos(0.3490659f), -q * std::sin(0.3490659f), 0.0f});
}

}  // namespace
}  // namespace odx
