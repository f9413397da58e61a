/*
 * Checks the conversions from scattering vectors to diffractometer angles in four ways: against a
 * table read from a data file, against values worked out by hand, by mapping the angles back to a
 * laboratory vector, and by round trips between geometries. Calls that pass a wavelength and UB
 * are given their whole setting as arguments. The shorter calls take it from the global
 * Current_Instrm and Current_Orient, which keep their contents between tests, so a test that uses
 * them fills them first. Most status variables are checked straight after the call, since the
 * angles mean something only for the right status.
 */
#include "maps/setting_angles.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "maps/diffractometer_frames.h"
#include "numors/current_instrument.h"

using namespace odx;

namespace {

// One line of the table. The meaning of values depends on kind: two-theta, omega, chi, phi for B;
// gamma, omega, nu for N; wavelength, gamma, nu for the remaining Laue cases.
struct Expected {
    float lambda;
    Mat3 ub;
    Vec3 h;
    char kind;
    std::vector<double> values;
};

// Reads lines of wavelength, nine UB elements row by row, three indices, a kind letter and the
// expected numbers. A file that cannot be opened gives an empty list, which the caller's size
// check turns into a failure.
std::vector<Expected> expectations() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/setting_angles_expected.txt");
    std::vector<Expected> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Expected e{};
        s >> e.lambda;
        for (auto& row : e.ub)
            for (auto& v : row) s >> v;
        for (auto& v : e.h) s >> v;
        s >> e.kind;
        // Reads until the line runs out, so each kind can carry its own number of values.
        for (double v; s >> v;) e.values.push_back(v);
        out.push_back(e);
    }
    return out;
}

Vec3 times(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

}  // namespace

TEST(SettingAngles, AgreeWithTheIndependentComputation) {
    const auto cases = expectations();
    // Without this a missing or truncated table would let the loop pass with nothing compared.
    ASSERT_GT(cases.size(), 100u);
    int bisecting = 0, normal = 0, laue = 0;
    for (const auto& e : cases) {
        const Vec3 z1 = times(e.ub, e.h);
        const std::string what = std::to_string(e.lambda) + " " + e.kind + " h " + std::to_string(e.h[0]) + " " +
                                 std::to_string(e.h[1]) + " " + std::to_string(e.h[2]);
        // A value that is not expected back, so a call that forgets to write the status fails the
        // check.
        int status = 9;
        if (e.kind == 'B') {
            float tt, om, chi, phi;
            Angles_Bisecting_From_Z1(e.lambda, z1, tt, om, chi, phi, status);
            ASSERT_EQ(status, 0) << what;
            const std::array<float, 4> got = {tt, om, chi, phi};
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], e.values[i], 2e-3) << what << " angle " << i;
            // The same through the indices, the UB and geometry code 1.
            Angles_Bisecting_From_HKL(e.h, tt, om, chi, phi, status, e.lambda, e.ub, 1);
            ASSERT_EQ(status, 0) << what;
            EXPECT_NEAR(chi, e.values[2], 2e-3) << what;
            EXPECT_NEAR(phi, e.values[3], 2e-3) << what;
            ++bisecting;
        } else if (e.kind == 'N') {
            float gamma, omega, nu;
            Angles_Normal_Beam_From_Z1(e.lambda, z1, gamma, omega, nu, status);
            ASSERT_EQ(status, 0) << what;
            EXPECT_NEAR(gamma, e.values[0], 2e-3) << what;
            EXPECT_NEAR(omega, e.values[1], 2e-3) << what;
            EXPECT_NEAR(nu, e.values[2], 2e-3) << what;
            int side = 1;
            std::array<float, 4> a{};
            Angles_Normal_Beam_From_HKL(e.lambda, e.ub, e.h, side, a, status);
            ASSERT_EQ(status, 0) << what;
            EXPECT_NEAR(a[0], e.values[0], 2e-3) << what;
            EXPECT_NEAR(a[1], e.values[1], 2e-3) << what;
            EXPECT_NEAR(a[2], e.values[2], 2e-3) << what;
            ++normal;
        } else {
            Vec3 zl{};
            // The Laue routine takes no omega, so the crystal is turned by 25 degrees beforehand
            // and the turned vector is passed.
            Rotate_Omega(z1, 25.0f, zl);
            float lambda = 0, gamma = 0, nu = 0;
            // Has to be cleared here, because the Laue routine leaves the status alone on success
            // and the 9 would remain.
            status = 0;
            Laue_Wavelength_And_Angles(zl, lambda, gamma, nu, status);
            ASSERT_EQ(status, 0) << what;
            // The tolerance is relative, one part in 100000, because wavelengths differ in size
            // from case to case.
            EXPECT_NEAR(lambda, e.values[0], 1e-5 * e.values[0]) << what;
            EXPECT_NEAR(gamma, e.values[1], 2e-3) << what;
            EXPECT_NEAR(nu, e.values[2], 2e-3) << what;
            ++laue;
        }
    }
    // Each kind must really have occurred, or a table lacking one would leave its branch untested.
    EXPECT_GT(bisecting, 30);
    EXPECT_GT(normal, 20);
    EXPECT_GT(laue, 20);
}

TEST(SettingAngles, BisectingEdgeCases) {
    float tt, om, chi, phi;
    int status;
    Angles_Bisecting_From_Z1(1.0f, {0.5f, 0, 0}, tt, om, chi, phi, status);
    // sin(theta) = 1.0 * 0.5 / 2 = 0.25, so theta is 14.478 and two-theta 28.955 degrees.
    EXPECT_NEAR(tt, 28.955f, 1e-3);
    EXPECT_NEAR(om, 14.478f, 1e-3);
    EXPECT_EQ(chi, 0.0f);
    Angles_Bisecting_From_Z1(1.0f, {0, 0, 0.5f}, tt, om, chi, phi, status);
    EXPECT_EQ(chi, 90.0f);
    // For a vector along the phi axis every phi is equivalent, and 0 is the value chosen.
    EXPECT_EQ(phi, 0.0f);
    Angles_Bisecting_From_Z1(1.0f, {2.5f, 0, 0}, tt, om, chi, phi, status);
    // lambda q / 2 = 1.25 lies beyond the sphere: status 2, with the angles set to zero. A zero
    // vector has its own status, 1.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(tt, 0.0f);
    Angles_Bisecting_From_Z1(1.0f, {0, 0, 0}, tt, om, chi, phi, status);
    EXPECT_EQ(status, 1);

    const Mat3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Angles_Bisecting_From_HKL({0.5f, 0, 0}, tt, om, chi, phi, status, 1.0f, unit, 2);
    // Code 2 describes the same orientation with chi replaced by 180 - chi and phi turned by 180,
    // so (0, 0) becomes (180, 180).
    EXPECT_FLOAT_EQ(phi, 180.0f);
    EXPECT_FLOAT_EQ(chi, 180.0f);
    const float down = -5.0f * 3.14159265f / 180.0f;
    // A vector 5 degrees below the horizontal plane: code 1 gives chi = -5, code 2 gives 180 + 5 =
    // 185.
    const Vec3 below = {0.5f * std::cos(down), 0, 0.5f * std::sin(down)};
    Angles_Bisecting_From_HKL(below, tt, om, chi, phi, status, 1.0f, unit, 1);
    EXPECT_NEAR(chi, -5.0f, 1e-4);
    Angles_Bisecting_From_HKL(below, tt, om, chi, phi, status, 1.0f, unit, 2);
    EXPECT_NEAR(chi, 185.0f, 1e-4);
    Angles_Bisecting_From_HKL({0, 0.5f, 0}, tt, om, chi, phi, status, 1.0f, unit, 3);
    // Code 3 puts a vector along y at chi -90 with phi 0.
    EXPECT_FLOAT_EQ(chi, -90.0f);
    EXPECT_FLOAT_EQ(phi, 0.0f);

    // The current instrument's limits: two-theta above the maximum.
    Current_Instrm.ang_limits[0] = {2.0f, 20.0f};
    Current_Instrm.ang_limits[2] = {0.0f, 170.0f};
    Current_Instrm.igeom = 1;
    Current_Orient.orient_wave = 1.0f;
    Current_Orient.orient_ub = unit;
    // Marker values: when two-theta is refused, chi and phi must be left as the caller had them,
    // while two-theta itself is still reported.
    chi = phi = 123.0f;
    Angles_Bisecting_From_HKL({0.5f, 0, 0}, tt, om, chi, phi, status);
    // Two-theta is 28.955 against a maximum of 20. Status 1 here means outside the limits.
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(tt, 28.955f, 1e-3);
    EXPECT_EQ(chi, 123.0f);
    EXPECT_EQ(phi, 123.0f);
}

TEST(SettingAngles, HighChiRuleKeepsTheUpperEnd) {
    // z1 straight down gives chi -90 for geometry code 1; the instrument's chi maximum
    // decides whether it moves to 270.
    const Mat3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    struct Case {
        // The change happens only for a maximum above 270: at exactly 270 chi stays at -90, at 271
        // it becomes -90 + 360 = 270.
        float chi_max, chi;
    } cases[] = {{170.0f, -90.0f}, {269.0f, -90.0f}, {270.0f, -90.0f}, {271.0f, 270.0f}, {360.0f, 270.0f}};
    for (const Case& c : cases) {
        Current_Instrm.ang_limits[0] = {0.0f, 180.0f};
        Current_Instrm.ang_limits[2] = {-180.0f, c.chi_max};
        Current_Instrm.igeom = 1;
        Current_Orient.orient_wave = 1.0f;
        Current_Orient.orient_ub = unit;
        float tt, om, chi, phi;
        int status;
        Angles_Bisecting_From_HKL({0, 0, -0.5f}, tt, om, chi, phi, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(chi, c.chi) << "chi maximum " << c.chi_max;
    }
}

TEST(SettingAngles, NormalBeamAndConversions) {
    float gamma = 1, omega = 1, nu = 1;
    int status;
    Angles_Normal_Beam_From_Z1(1.0f, {0, 0, 0.5f}, gamma, omega, nu, status);
    // A vector along the omega axis is not moved by omega, so this one cannot be brought to
    // diffract; the three angles are cleared from their starting 1.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(gamma + omega + nu, 0.0f);

    const Mat3 ub{{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
    int side = 0;
    std::array<float, 4> a{}, b{};
    Angles_Normal_Beam_From_HKL(1.5f, ub, {2, 1, 1}, side, a, status);
    // A side of 0 is replaced by 1 in the caller's variable.
    EXPECT_EQ(side, 1);
    EXPECT_EQ(status, 0);
    side = -1;
    Angles_Normal_Beam_From_HKL(1.5f, ub, {2, 1, 1}, side, b, status);
    // The other side mirrors the setting: gamma and the fourth angle change sign, nu does not.
    EXPECT_NEAR(b[0], -a[0], 1e-4);
    EXPECT_NEAR(b[3], -a[3], 1e-4);
    EXPECT_NEAR(b[2], a[2], 1e-4);
    Angles_Normal_Beam_From_HKL(1.5f, ub, {2, 1, 1}, side, b, status, Vec3{1, 2, 3});
    // The optional vector holds offsets, and its third component is added to nu.
    EXPECT_NEAR(b[2], a[2] + 3.0f, 1e-4);

    float lambda = 0;
    // The status is written only on failure: a success leaves what the caller set.
    status = 7;
    Laue_Wavelength_And_Angles({0, -1, 0}, lambda, gamma, nu, status);
    EXPECT_EQ(status, 7);
    status = 0;
    Laue_Wavelength_And_Angles({0, -1, 0}, lambda, gamma, nu, status);
    EXPECT_EQ(status, 0);
    // A vector of length 1 pointing straight against the beam is back-scattering: d = 1 and lambda
    // = 2 d = 2, with gamma 180.
    EXPECT_FLOAT_EQ(lambda, 2.0f);
    EXPECT_FLOAT_EQ(gamma, 180.0f);
    EXPECT_FLOAT_EQ(nu, 0.0f);
    Laue_Wavelength_And_Angles({0, 1, 0}, lambda, gamma, nu, status);
    // Pointing along the beam, the vector would need a negative wavelength, so this is a failure.
    EXPECT_EQ(status, 1);

    for (const std::array<float, 3>& s : {std::array<float, 3>{40, 30, 10}, {-40, 30, 10}, {40, -30, 10}, {60, -50, -70}}) {
        // Omega is half of two-theta, as the bisecting geometry requires. The cases include
        // negative two-theta and chi, so the signs must survive the round trip too.
        Normal_Beam_From_Bisecting(s[0], s[0] / 2, s[1], s[2], gamma, omega, nu, status);
        ASSERT_EQ(status, 0);
        float tt, om, chi, phi;
        Bisecting_From_Normal_Beam(gamma, omega, nu, tt, om, chi, phi);
        EXPECT_NEAR(tt, s[0], 2e-3);
        EXPECT_NEAR(chi, s[1], 2e-3);
        EXPECT_NEAR(phi, s[2], 2e-3);
    }
    Normal_Beam_From_Bisecting(40, 20, 30, 10, gamma, omega, nu, status);
    // Checked by hand: sin(nu) = 2 sin(20) sin(30) = 0.342 gives nu = 20, and cos(gamma) = cos(40)
    // / cos(20) = 0.815 gives gamma = 35.39.
    EXPECT_NEAR(gamma, 35.39f, 5e-3);
    EXPECT_NEAR(omega, 33.26f, 5e-3);
    EXPECT_NEAR(nu, 20.0f, 1e-3);
}

TEST(SettingAngles, LiftedDetectorKeepsTheReflectionOnTheSphere) {
    const Vec3 z1 = {0.3f, -0.2f, 0.25f};
    float chi, phi, gamma, omega;
    int status;
    // The lift nu = 15 is imposed; the call finds the gamma and the sample angles that go with it.
    Angles_Lifted_Detector(1.2f, z1, 15.0f, chi, phi, gamma, omega, status);
    ASSERT_EQ(status, 0);
    // The sample angles bring z1 onto the laboratory vector of the detector (gamma, nu).
    Vec3 zl{}, want{};
    Lab_Vector_From_Z1(z1, omega, chi, phi, zl);
    Lab_Scattering_Vector(1.2f, gamma, 15.0f, want);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(zl[i], want[i], 1e-5) << i;
    Angles_Lifted_Detector(1.2f, z1, 90.0f, chi, phi, gamma, omega, status);
    // A lift of 90 degrees needs a vertical component of 1 / 1.2 = 0.83, but z1 is only 0.44 long.
    EXPECT_EQ(status, -1);
}

TEST(SettingAngles, SpacingAndBraggAngle) {
    Cell_Type cubic;
    cubic.lengths = {4, 4, 4};
    cubic.angles = {90, 90, 90};
    float d = 0, theta = 0;
    int status = 0;
    D_Spacing_And_Theta(1.0f, {1, 0, 0}, cubic, d, theta, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(d, 4.0f, 1e-5);
    // sin(theta) = 1 / (2 * 4) = 0.125, hence 7.181 degrees.
    EXPECT_NEAR(theta, 7.181f, 1e-3);
    Cell_Type flat = cubic;
    // With all angles zero the cell has no volume, so no spacing can be formed.
    flat.angles = {0, 0, 0};
    D_Spacing_And_Theta(1.0f, {1, 0, 0}, flat, d, theta, status);
    EXPECT_EQ(status, -1);
    D_Theta_From_Z(3.0f, {1, 0, 0}, d, theta, status);
    EXPECT_EQ(status, 2);
    // The spacing 1 / |z| is still returned; only theta is impossible, since its sine would be
    // 1.5.
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(theta, 0.0f);
}

TEST(SettingAngles, EveryGeometryCodeReachesTheDiffractingPosition) {
    const Mat3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const Vec3& z1 : {Vec3{0.3f, -0.2f, 0.25f}, Vec3{-0.1f, 0.4f, -0.3f}, Vec3{0.2f, 0.1f, 0.05f}})
        for (int code = 1; code <= 4; ++code) {
            float tt, om, chi, phi;
            int status;
            // The unit UB makes the indices equal to z1, so the four codes are compared on the
            // same vector.
            Angles_Bisecting_From_HKL(z1, tt, om, chi, phi, status, 1.2f, unit, code);
            ASSERT_EQ(status, 0);
            // Omega X Phi z1 = |z1| (cos theta, -sin theta, 0).
            Vec3 zl{}, want{};
            Lab_Vector_From_Z1(z1, om, chi, phi, zl);
            const float q = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1] + z1[2] * z1[2]);
            const float th = tt * 0.5f * 3.14159265f / 180.0f;
            // The codes may give different angles, but each must bring z1 to this one position, at
            // minus theta from the x axis in the horizontal plane.
            want = {q * std::cos(th), -q * std::sin(th), 0.0f};
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(zl[i], want[i], 2e-5) << "code " << code << " component " << i;
        }
}
