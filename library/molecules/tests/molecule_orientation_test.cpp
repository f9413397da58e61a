// Orientation matrices from angles, the Z-matrix entry of one atom to a position and
// back, and the geometric kernels behind them.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry3d/math3d.h"
#include "geometry/distances_angles.h"
#include "molecules/molecule_geometry.h"
#include "molecules/molecule_orientation.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

using molecule_test::expect_vec_near;

// Lets a matrix be used inside an expression. The kind is passed on unchanged, so its case still
// matters: "E" and "e" differ.
Mat3 matrix(const char* kind, float a1, float a2, float a3) {
    Mat3 m{};
    Orientation_Matrix_From_Angles(kind, a1, a2, a3, m);
    return m;
}

void expect_identity(const Mat3& m, float tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0f : 0.0f, tol) << i << "," << j;
}

TEST(OrientationMatrix, ZeroAnglesGiveTheIdentityForEveryKind) {
    for (const char* kind : {"E", "P", "", "e"}) {
        SCOPED_TRACE(kind);
        expect_identity(matrix(kind, 0.0f, 0.0f, 0.0f), 1.0e-6f);
    }
}

TEST(OrientationMatrix, EulerShiftsOnlyTheFirstAndThirdAngle) {
    // "E" (0, 90, 0) is the polar (90, 90, -90); lower-case "e" is polar.
    const Mat3 e = matrix("E", 0.0f, 90.0f, 0.0f);
    // Polar angles build Rz(a1) Ry(a2) Rz(a3). The Euler kind adds 90 to the first angle and takes
    // 90 from the third, so (0, 90, 0) becomes (90, 90, -90).
    const Mat3 p = matrix("P", 90.0f, 90.0f, -90.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[i][j], p[i][j], 1.0e-6f);
    // Guards against both kinds ending in the same branch: without the shift the same three
    // numbers would give equal matrices.
    EXPECT_NE(matrix("E", 0.0f, 90.0f, 0.0f), matrix("P", 0.0f, 90.0f, 0.0f));
    EXPECT_EQ(matrix("e", 0.0f, 90.0f, 0.0f), matrix("P", 0.0f, 90.0f, 0.0f));
}

TEST(OrientationMatrix, PolarKindIsRzRyRz) {
    // Column 3 is the direction (theta, phi) of the rotated z axis.
    const Mat3 m = matrix("P", 30.0f, 50.0f, 10.0f);
    const float d = static_cast<float>(3.14159265358979 / 180.0);
    EXPECT_NEAR(m[0][2], std::sin(50.0f * d) * std::cos(30.0f * d), 1.0e-6f);
    EXPECT_NEAR(m[1][2], std::sin(50.0f * d) * std::sin(30.0f * d), 1.0e-6f);
    EXPECT_NEAR(m[2][2], std::cos(50.0f * d), 1.0e-6f);
    // The third column does not depend on the third angle, so an element of the bottom row checks
    // it: -sin 50 x cos 10 is about -0.754.
    EXPECT_NEAR(m[2][0], -std::sin(50.0f * d) * std::cos(10.0f * d), 1.0e-6f);
}

TEST(OrientationMatrix, IsARotationForAnyAngles) {
    // The angles go beyond the usual ranges on purpose, such as 190 for the second and 721 for the
    // third; no folding is needed for a valid rotation.
    const float angles[][3] = {{12.0f, 77.0f, -140.0f}, {-200.0f, 190.0f, 33.3f}, {359.0f, 1.0f, 721.0f}};
    for (const char* kind : {"E", "P"}) {
        for (const auto& a : angles) {
            const Mat3 m = matrix(kind, a[0], a[1], a[2]);
            expect_identity(matrix_product(transpose(m), m), 2.0e-6f);
            // A reflection would also pass the product test above; only a determinant of +1 rules
            // it out.
            EXPECT_NEAR(Determinant_3x3_R(m), 1.0f, 2.0e-6f);
        }
    }
}

TEST(OrientationMatrix, PolarAnglesComeBackFromTheMatrix) {
    const Mat3 m = matrix("P", 35.0f, 62.0f, -118.0f);
    float phi = 0, theta = 0, chi = 0;
    ASSERT_TRUE(molecule_geometry::Orientation_Angles_Deg(m, phi, theta, chi));
    EXPECT_NEAR(phi, 35.0f, 1.0e-3f);
    EXPECT_NEAR(theta, 62.0f, 1.0e-3f);
    EXPECT_NEAR(chi, -118.0f, 1.0e-3f);
    Mat3 skew = m;
    // A change of 0.01 in one element means the columns are no longer orthonormal. The call must
    // refuse the matrix and leave the output alone, which the marker 99 in phi reveals.
    skew[0][0] += 0.01f;
    phi = 99.0f;
    EXPECT_FALSE(molecule_geometry::Orientation_Angles_Deg(skew, phi, theta, chi));
    EXPECT_EQ(phi, 99.0f);
}

TEST(OrientationMatrix, RotationsAboutZAloneKeepTheirSense) {
    for (const char* kind : {"P", "E"}) {
        // At 0 and 180 the first and third rotations share one axis, so a matrix fixes only the
        // sum or the difference of phi and chi. Many angle pairs are then correct, and the test
        // compares rebuilt matrices instead of angles.
        for (float theta : {0.0f, 180.0f}) {
            for (float angle : {-130.0f, -30.0f, 45.0f, 170.0f}) {
                SCOPED_TRACE(testing::Message() << kind << " " << theta << " " << angle);
                const Mat3 m = matrix(kind, 0.0f, theta, angle);
                float phi = 0, t = 0, chi = 0;
                ASSERT_TRUE(molecule_geometry::Orientation_Angles_Deg(m, phi, t, chi));
                // The angles returned are polar, so the matrix is rebuilt with "P" even if it was
                // made with "E".
                const Mat3 back = matrix("P", phi, t, chi);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], m[i][j], 1e-5f);
            }
        }
    }
}

// The worked example of the Z-matrix placement: atoms 1 (0,0,0), 2 (1.5,0,0),
// 3 (2.25,1.299,0); atom 4 at 1.5 from atom 3, angle 4-3-2 of 120 degrees.
struct Placement {
    float torsion;
    Vec3 expected;
};

TEST(ZmatrixEntry, PlacesTheAtomWithTheSignOfTheTorsion) {
    const Vec3 a1{0.0f, 0.0f, 0.0f}, a2{1.5f, 0.0f, 0.0f}, a3{2.25f, 1.2990381f, 0.0f};
    // For torsion 0 the atom lies in the plane: from atom 3 it goes 0.75 along the bond away from
    // atom 2 and 1.299 across it towards the side of atom 1, ending at (1.5, 2.598, 0). Other
    // torsions turn the 1.299 part about the bond, so 60 gives |z| = 1.299 x sin 60 = 1.125. The
    // row for 270 expects the position of 90, not of -90: the side follows the sign of the number
    // given.
    const Placement cases[] = {{60.0f, {2.0625f, 2.2733f, -1.125f}},
                               {-60.0f, {2.0625f, 2.2733f, 1.125f}},
                               {0.0f, {1.5f, 2.5981f, 0.0f}},
                               {180.0f, {3.75f, 1.2990f, 0.0f}},
                               {90.0f, {2.625f, 1.9486f, -1.2990f}},
                               {270.0f, {2.625f, 1.9486f, -1.2990f}},
                               {-90.0f, {2.625f, 1.9486f, 1.2990f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.torsion);
        Vec3 x{};
        // The reference atoms go from nearest to farthest: the distance is to atom 3, the angle is
        // at atom 3 towards atom 2, and atom 1 fixes the zero of the torsion.
        Get_Cartesian_From_Z({1.5f, 120.0f, c.torsion}, x, a3, a2, a1);
        expect_vec_near(x, c.expected, 1.0e-4f);
    }
}

TEST(ZmatrixEntry, RoundTripReturnsDistanceAngleAndTorsion) {
    const Vec3 p1{0.3f, -0.2f, 0.1f}, p2{1.7f, 0.4f, -0.3f}, p3{2.1f, 1.8f, 0.6f};
    const float torsions[] = {-179.0f, -120.0f, -45.5f, 0.0f, 12.0f, 90.0f, 150.0f, 180.0f, -180.0f};
    for (float t : torsions) {
        // 15 and 170 degrees bring the atom close to the line p1-p2, where the torsion is hardest
        // to recover.
        for (float theta : {15.0f, 109.47f, 170.0f}) {
            SCOPED_TRACE(testing::Message() << t << " " << theta);
            Vec3 x{}, z{};
            Get_Cartesian_From_Z({1.42f, theta, t}, x, p1, p2, p3);
            Get_Z_From_Cartesian(z, x, p1, p2, p3);
            EXPECT_NEAR(z[0], 1.42f, 1.0e-5f);
            EXPECT_NEAR(z[1], theta, 2.0e-3f);
            // Near the flat positions the single-precision out-of-plane term
            // (a square root of a difference of nearly equal numbers) costs ~0.03 deg.
            const bool flat = std::fabs(std::sin(t * 0.0174533f)) < 0.1f;
            // Of the list, the flat cases are -179, 0, 180 and -180; 12 degrees is not, its sine
            // being 0.21. The difference is taken around the circle because -180 goes in and 180
            // comes back.
            EXPECT_NEAR(molecule_test::angle_difference(z[2], t), 0.0f, flat ? 0.05f : 2.0e-3f);
            // The range is open at -180, so a half turn has one written form, +180.
            EXPECT_GT(z[2], -180.0f);
        }
    }
}

TEST(ZmatrixEntry, PositiveTorsionIsOnThePlusNormalSide) {
    const Vec3 p1{0, 0, 0}, p2{1, 0, 0}, p3{1, 1, 0};
    // n = (p2-p1) x (p3-p2) = +z.
    Vec3 x{};
    // Fixes the sign convention independently of the round trip, which would still pass if both
    // directions had it reversed.
    Get_Cartesian_From_Z({1.0f, 100.0f, 70.0f}, x, p1, p2, p3);
    EXPECT_GT(x[2], 0.0f);
    Get_Cartesian_From_Z({1.0f, 100.0f, -70.0f}, x, p1, p2, p3);
    EXPECT_LT(x[2], 0.0f);
    for (float t : {0.0f, 180.0f}) {
        Get_Cartesian_From_Z({1.0f, 100.0f, t}, x, p1, p2, p3);
        EXPECT_NEAR(x[2], 0.0f, 5.0e-4f);
    }
    // Angles 0 and 180 put the atom on the line p1-p2 whatever the torsion.
    Get_Cartesian_From_Z({2.0f, 0.0f, 33.0f}, x, p1, p2, p3);
    // The atom is 2 from p1, so angle 0 puts it on the side of p2, beyond it, and angle 180 on the
    // opposite side.
    expect_vec_near(x, {2.0f, 0.0f, 0.0f}, 1.0e-6f);
    Get_Cartesian_From_Z({2.0f, 180.0f, -33.0f}, x, p1, p2, p3);
    expect_vec_near(x, {-2.0f, 0.0f, 0.0f}, 1.0e-6f);
}

TEST(ZmatrixEntry, TorsionNearMinus180IsWrittenAs180) {
    const Vec3 p1{0, 0, 0}, p2{1, 0, 0}, p3{1, 1, 0};
    // A point at a torsion a little above -180: only within 0.001 is it turned to 180.
    const float d = static_cast<float>(3.14159265358979 / 180.0);
    // (Single-precision arc cosines resolve about 0.02 degrees next to 180.)
    for (float t : {-179.9995f, -179.9f}) {
        // For t = -179.9 rest is -0.1, so z = sin(-0.1 deg), about -0.0017: the point lies just
        // below the plane, on the side of negative torsions. For -179.9995 it is -0.0005, inside
        // the 0.001 band.
        const float rest = -180.0f - t;  // positive and small
        const Vec3 x{-0.5f, -std::cos(rest * d), std::sin(rest * d)};
        Vec3 z{};
        Get_Z_From_Cartesian(z, x, p1, p2, p3);
        if (t < -179.999f)
            EXPECT_EQ(z[2], 180.0f);
        else
            EXPECT_NEAR(z[2], t, 0.03f);
    }
}

// With three atoms on a line, or two middle atoms at the same place, one of the planes is
// undefined; zero is returned and not a NaN. The third chain is a true zero, and the last is a
// half turn whose sign is left open by fabs.
TEST(TorsionKernel, DegenerateChainsGiveZero) {
    EXPECT_EQ(Torsion_Angle_Cartesian({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}), 0.0f);
    EXPECT_EQ(Torsion_Angle_Cartesian({0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {3, 1, 0}), 0.0f);
    EXPECT_NEAR(Torsion_Angle_Cartesian({0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(Torsion_Angle_Cartesian({0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, -1, 0})),
                180.0f, 1e-4f);
}

}  // namespace
}  // namespace odx
