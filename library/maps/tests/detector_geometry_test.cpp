/*
 * Checks the conversions between detector pixels, angles and scattering vectors against vectors
 * worked out in double precision from the position of the pixel in space. The expected vector
 * starts as a point in the frame of the detector arm, is turned by the arm angle and is then
 * compared by component. Wavelength and detector geometry are globals, so a test sets what it
 * needs before it converts anything. A first argument of 0 converts pixel to angles and -1 goes
 * back, and most round trips overwrite the pixel in between so that a stale value cannot pass.
 */
#include "maps/detector_geometry.h"

#include <cmath>

#include <gtest/gtest.h>

#include "numors/current_instrument.h"

using namespace odx;

namespace {

constexpr double rad = 3.14159265358979323846 / 180.0;

// Scattering vector of a detector point seen from the sample: k_f along the point,
// minus k_i along +y, in reciprocal angstroms without 2 pi.
std::array<double, 3> hand_vector(double x, double y, double z, double lambda) {
    // Dividing by the distance gives k_f the length 1 / lambda, the same as k_i. A point straight
    // ahead, such as (0, 500, 0), therefore yields the zero vector.
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n / lambda, (y / n - 1.0) / lambda, z / n / lambda};
}

// The same vector turned by the detector arm's angle about the vertical axis (towards
// +x for positive angles).
std::array<double, 3> turn(std::array<double, 3> v, double gamma_arm, double lambda) {
    const double c = std::cos(gamma_arm * rad), s = std::sin(gamma_arm * rad);
    // Only k_f moves with the arm while the incident beam stays fixed, so k_i is added back before
    // the rotation and taken off again after it. For the centre pixel at 90 degrees the result is
    // (1, -1, 0) / lambda.
    const double kx = v[0], ky = v[1] + 1.0 / lambda;
    return {c * kx + s * ky, -s * kx + c * ky - 1.0 / lambda, v[2]};
}

// All setting angles except gamma are zero, so with an empty scan type the result should equal the
// laboratory vector, with no crystal rotation to undo.
SXTAL_Numor_Type run_at(float gamma, const char* scan_type) {
    SXTAL_Numor_Type n;
    Init_SXTAL_Numor(n, 4, 1, 2);
    n.scan_type = scan_type;
    n.angles = {0.0f, 0.0f, 0.0f, gamma, 0.0f};
    n.frame_values = Matrix<float>(4, 2, 0.0f);
    return n;
}

void expect_vector(const Vec3& z1, const std::array<double, 3>& e, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(z1[i], e[i], 2e-6) << what << " component " << i;
}

}  // namespace

TEST(DetectorGeometry, FlatDetectorPixelsAgainstHandGeometry) {
    Current_Orient.orient_wave = 1.5f;
    // With 11 columns and 9 rows counted from 0 the centre is column 5, row 4. Pixel row 8, column
    // 10 then sits at x = -10, z = 8.
    Set_Detector_Geometry(500.0f, 2.0f, 2.0f, 11, 9, 2);
    const SXTAL_Numor_Type n = run_at(30.0f, "");
    struct Case {
        int row, column;
    };
    // Columns grow towards -x, rows upwards on a flat detector; centre (5, 4).
    for (Case c : {Case{4, 5}, Case{5, 5}, Case{0, 0}, Case{8, 10}, Case{2, 7}}) {
        Vec3 z1{};
        Pixel_Scattering_Vector(c.row, c.column, 1, n, z1);
        const double x = (5.0 - c.column) * 2.0, z = (c.row - 4.0) * 2.0;
        expect_vector(z1, turn(hand_vector(x, 500.0, z, 1.5), 30.0, 1.5), "flat");
    }
    float gamma = 0, nu = 0, x = 0, z = 0, column = 5, row = 4;
    // Starting at 9 shows that a successful call really writes 0.
    int status = 9;
    Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, column, row, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(gamma, 30.0f);
    EXPECT_FLOAT_EQ(nu, 0.0f);
    row = 5;
    Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, column, row, status);
    EXPECT_GT(nu, 0.0f);
    // Back from the angles of a pixel to the pixel.
    column = 3;
    row = 6;
    Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, column, row, status);
    column = row = -1;
    Convert_Pixel_Angles(-1, 30.0f, gamma, nu, x, z, column, row, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(column, 3.0f, 1e-3);
    EXPECT_NEAR(row, 6.0f, 1e-3);
    // The outermost column is not strictly inside.
    column = 0;
    row = 4;
    Convert_Pixel_Angles(0, 30.0f, gamma, nu, x, z, column, row, status);
    Convert_Pixel_Angles(-1, 30.0f, gamma, nu, x, z, column, row, status);
    EXPECT_EQ(status, -1);
}

TEST(DetectorGeometry, CylindricalDetectorsAgainstHandGeometry) {
    Current_Orient.orient_wave = 2.4f;
    const double d = 760.0, pw = 2.5, ph = 1.5;
    // Type 3: horizontal arc of radius D; a column step is pw / D radians of gamma.
    Set_Detector_Geometry(static_cast<float>(d), static_cast<float>(pw), static_cast<float>(ph), 21, 13, 3);
    const SXTAL_Numor_Type n = run_at(-40.0f, "");
    for (auto [row, column] : {std::pair{6, 10}, std::pair{0, 3}, std::pair{12, 20}, std::pair{3, 14}}) {
        Vec3 z1{};
        Pixel_Scattering_Vector(row, column, 1, n, z1);
        // Column 9 is one step from the centre column 10, an arc of 2.5 / 760 = 0.00329 rad or
        // 0.188 degrees. Rows grow downwards here, opposite to the flat detector.
        const double a = (10.0 - column) * pw / d, z = (6.0 - row) * ph;
        expect_vector(z1, turn(hand_vector(d * std::sin(a), d * std::cos(a), z, 2.4), -40.0, 2.4), "type 3");
    }
    float gamma = 0, nu = 0, x = 0, z = 0, column = 9, row = 6;
    int status = 0;
    Convert_Pixel_Angles(0, -40.0f, gamma, nu, x, z, column, row, status);
    EXPECT_NEAR(gamma, -40.0f + pw / d / rad, 1e-5);

    // Type 1: vertical arc of radius D; rows grow downwards.
    Set_Detector_Geometry(static_cast<float>(d), static_cast<float>(pw), static_cast<float>(ph), 21, 13, 1);
    for (auto [row, column] : {std::pair{6, 10}, std::pair{0, 3}, std::pair{12, 20}}) {
        Vec3 z1{};
        Pixel_Scattering_Vector(row, column, 1, n, z1);
        // Here the row sets the angle on the arc and the column is a straight offset along the
        // cylinder axis, the reverse of type 3.
        const double a = (6.0 - row) * ph / d, x = (10.0 - column) * pw;
        expect_vector(z1, turn(hand_vector(x, d * std::cos(a), d * std::sin(a), 2.4), -40.0, 2.4), "type 1");
    }
    column = 4;
    row = 2;
    Convert_Pixel_Angles(0, 12.0f, gamma, nu, x, z, column, row, status);
    EXPECT_GT(nu, 0.0f);  // above the centre row
    column = row = 0;
    Convert_Pixel_Angles(-1, 12.0f, gamma, nu, x, z, column, row, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(column, 4.0f, 2e-3);
    EXPECT_NEAR(row, 2.0f, 2e-3);
    // The type-1 shape on the column where x = 0.
    float g2 = 5.0f, nu2 = 0.0f, c2 = 0.0f, r2 = 3.0f;
    status = 0;
    // The value of nu comes from column 4, where x is 15, but is applied here at x = 0. The offset
    // lowers nu by a factor of about 15^2 / (2 * 760^2) = 0.0002, which shifts the row by less
    // than 0.001 and stays within the tolerance.
    Convert_Pixel_Nu_Curved(-1, g2, nu, c2, r2, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(c2, 10.0f, 1e-5);
    EXPECT_NEAR(r2, 2.0f, 2e-3);
    c2 = 10.0f;
    r2 = 2.0f;
    Convert_Pixel_Nu_Curved(0, g2, nu2, c2, r2, status);
    EXPECT_NEAR(nu2, nu, 1e-4);
    EXPECT_NEAR(g2, 5.0f, 1e-5);
}

TEST(DetectorGeometry, ScanTypesTakeTheirAnglesFromTheFrame) {
    Current_Orient.orient_wave = 1.0f;
    Set_Detector_Geometry(400.0f, 1.0f, 1.0f, 5, 5, 2);
    SXTAL_Numor_Type n = run_at(20.0f, "omega");
    n.angles[2] = 99.0f;          // the setting omega, replaced by the frame's
    // Frames count from 1 in the call but from 0 in the matrix. If the setting value 99 were used
    // instead of this 10, the comparison below would fail.
    n.frame_values(3, 1) = 10.0f;  // frame 2, row 4
    Vec3 z1{};
    Pixel_Scattering_Vector(2, 2, 2, n, z1);
    // The centre pixel: z_L at gamma 20 turned back by omega 10 about z.
    const auto zl = turn(hand_vector(0, 400, 0, 1.0), 20.0, 1.0);
    // Omega is half of gamma, so the turn brings the vector onto the x axis: its length is 2
    // sin(10 degrees) = 0.347 and its y component vanishes.
    const double c = std::cos(10 * rad), s = std::sin(10 * rad);
    expect_vector(z1, {c * zl[0] - s * zl[1], s * zl[0] + c * zl[1], zl[2]}, "omega scan");
}

TEST(DetectorGeometry, GeometryFromTheCurrentInstrument) {
    Current_Instrm.det_offsets = {1, 2, 3};
    Current_Instrm.dist = 488;
    Current_Instrm.cathode_gap = 2.5f;
    Current_Instrm.anode_gap = 1.5f;
    Current_Instrm.np_horiz = 64;
    Current_Instrm.np_vert = 32;
    Current_Instrm.ipsd = 3;
    // Leaving out the detector type makes the instrument values win, so the distance becomes 488
    // and not the 100 passed. The later call with a type takes its own arguments and resets the
    // offset to 0.
    Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 10, 10);  // five values: all from the instrument
    EXPECT_TRUE(Detector_Geometry_Set);
    EXPECT_FLOAT_EQ(Detector_Geometry.y_offset, 2.0f);
    EXPECT_FLOAT_EQ(Detector_Geometry.distance, 488.0f);
    EXPECT_FLOAT_EQ(Detector_Geometry.pixel_width, 2.5f);
    EXPECT_FLOAT_EQ(Detector_Geometry.pixel_height, 1.5f);
    EXPECT_EQ(Detector_Geometry.detector_type, 3);
    Set_Detector_Geometry(100.0f, 1.0f, 1.0f, 10, 10, 2);
    EXPECT_FLOAT_EQ(Detector_Geometry.x_offset, 0.0f);
    EXPECT_FLOAT_EQ(Detector_Geometry.distance, 100.0f);
}

TEST(DetectorGeometry, TimeOfFlightDetector) {
    TOF_Detector_Geometry = {10000.0f, 800.0f, 400.0f, 400.0f, 0, 0, 0, 0, 3956.0f, 100, 100};
    float lambda = 2.0f, nu = 5.0f, gamma = 40.0f, x = 0, z = 0, column = 0, time = 0, row = 0;
    int status = 0;
    // This variant takes lambda, nu and gamma in that order, and the wavelength travels through
    // the time value, so the way back must recover it as well.
    Convert_Pixel_Angles_TOF(-1, 30.0f, lambda, nu, gamma, x, z, column, time, row, status);
    EXPECT_EQ(status, 0);
    float l2 = 0, n2 = 0, g2 = 0;
    Convert_Pixel_Angles_TOF(0, 30.0f, l2, n2, g2, x, z, column, time, row, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(l2, 2.0f, 1e-4);
    EXPECT_NEAR(n2, 5.0f, 1e-4);
    EXPECT_NEAR(g2, 40.0f, 1e-4);
    // This direction is 90 degrees away from the arm at 30, so it has no pixel. The marker 77
    // shows that a failed conversion keeps the caller's column.
    gamma = 120.0f;
    column = 77.0f;
    Convert_Pixel_Angles_TOF(-1, 30.0f, lambda, nu, gamma, x, z, column, time, row, status);
    EXPECT_EQ(status, -1);
    EXPECT_FLOAT_EQ(column, 77.0f);  // nothing written
}

TEST(DetectorGeometry, PixelAnglesRoundTripWithOffsets) {
    for (int type = 1; type <= 3; ++type) {
        // The geometry is assigned directly because a call that names the type sets the x offset
        // to 0, and this test needs offsets in place.
        Detector_Geometry = {3.0f, -2.0f, 600.0f, 5.0f, 1.25f, 0.75f, 64, 48, type};
        // The pixels include fractional positions; (31.5, 23.5) is the exact middle of 64 columns
        // by 48 rows counted from 0.
        for (auto [c0, r0] : {std::pair{10.0f, 7.0f}, std::pair{50.5f, 40.0f}, std::pair{31.5f, 23.5f}}) {
            float gamma = 0, nu = 0, x = 0, z = 0, column = c0, row = r0;
            int status = 0;
            Convert_Pixel_Angles(0, 25.0f, gamma, nu, x, z, column, row, status);
            column = row = 0;
            Convert_Pixel_Angles(-1, 25.0f, gamma, nu, x, z, column, row, status);
            EXPECT_EQ(status, 0) << type;
            EXPECT_NEAR(column, c0, 2e-3) << "type " << type;
            EXPECT_NEAR(row, r0, 2e-3) << "type " << type;
        }
    }
}
