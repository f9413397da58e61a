// UB matrices: cell from UB with its listing, triads, two reflections, reflection plane.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "maps/diffractometer_frames.h"
#include "maps/orientation_matrix.h"
#include "runtime/channels.h"
#include "test_support/channel_capture.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

// Builds UB matrices in three ways, from two vector pairs, two reflections or a reflection in a
// plane, and checks where they send chosen reflections; the reverse step recovers the cell from a
// UB and lists it. A UB is a rotation times the B matrix of the cell, so vector lengths test the
// cell and azimuths test the rotation. Failures are reported by a status in one builder and by a
// flag with a message in the other two. mul applies a matrix to an hkl.
Vec3 mul(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

TEST(CellFromUBMatrix, DiagonalMatrixAndListing) {
    // The columns of UB are the reciprocal axes, here along x, y and z with lengths 0.1, 0.2 and
    // 0.25, so the direct cell is 10, 5, 4 with right angles.
    const Mat3 ub{{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.25f}}};
    Cell_Six dc{}, rc{};
    std::vector<std::string> lines =
        odx_test::capture([&](int u) { Cell_From_UB_Matrix(ub, u, &dc, &rc); }, "ub_listing.txt", 72);
    for (auto& l : lines) l = odx::ftext::trimmed(l);
    const float d_expect[6] = {10, 5, 4, 90, 90, 90};
    const float r_expect[6] = {0.1f, 0.2f, 0.25f, 90, 90, 90};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(dc[i], d_expect[i], 1e-4f) << i;
        EXPECT_NEAR(rc[i], r_expect[i], 1e-6f) << i;
    }
    // The exact count also guards the fixed line indices used below, up to 16.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " => Parameters deduced from the UB matrix");
    EXPECT_EQ(lines[2],
              " => Direct     cell dimensions:     10.00000     5.00000     4.00000      90.0000  90.0000  90.0000");
    EXPECT_EQ(lines[3],
              " => Reciprocal cell dimensions:   0.10000000  0.20000000  0.25000000      90.0000  90.0000  90.0000");
    EXPECT_EQ(lines[5], " =>  Inverse of UB-Matrix");
    EXPECT_EQ(lines[7], "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
    // Rows of the inverse: 10, 0, 0 / 0, 5, 0 / 0, 0, 4 in fields of 14.
    const float inv[3][3] = {{10, 0, 0}, {0, 5, 0}, {0, 0, 4}};
    const char* names[3] = {"          H", "          K", "          L"};
    for (int r = 0; r < 3; ++r) {
        // An 11-character name and three fields of 14 make 53. Numbers are right-aligned, so
        // trimming the end removes nothing from these rows.
        ASSERT_EQ(lines[8 + r].size(), 11u + 42u);
        EXPECT_EQ(lines[8 + r].substr(0, 11), names[r]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(std::stof(lines[8 + r].substr(11 + 14 * c, 14)), inv[r][c], 1e-5f) << r << c;
    }
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "    With all diffractometer angles set to 0, the angles between the");
    // A* lies along x, hence 0 degrees to X, while B* and C* are at 90.
    EXPECT_EQ(lines[14], "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)");
    EXPECT_EQ(lines[16], "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)");
}

TEST(UBFromTriads, RecoversARotatedUB) {
    Cell_Type cell;
    Define_Cell({5.1f, 6.3f, 7.7f}, {90.0f, 104.0f, 90.0f}, cell);
    Mat3 b{};
    B_Matrix_From_Cell(cell, b);
    Mat3 rchi{}, rphi{};
    Chi_Matrix(23.0f, rchi);
    Phi_Matrix(-41.0f, rphi);
    Mat3 u{};
    // Forms U = chi(23) * phi(-41), a pure rotation; the next loop multiplies it by B to get the
    // matrix to be recovered.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            u[i][j] = rchi[i][0] * rphi[0][j] + rchi[i][1] * rphi[1][j] + rchi[i][2] * rphi[2][j];
    Mat3 ub_true{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ub_true[i][j] = u[i][0] * b[0][j] + u[i][1] * b[1][j] + u[i][2] * b[2][j];
    // The two reflections must not be parallel, since the triads need a plane. Their measured
    // vectors are made with ub_true, so the answer is known exactly.
    const Vec3 h1{1, 2, 0}, h2{0, -1, 3};
    Mat3 ub{};
    int st = 9;
    UB_From_Triads(b, h1, h2, mul(ub_true, h1), mul(ub_true, h2), ub, st);
    EXPECT_EQ(st, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ub[i][j], ub_true[i][j], 1e-5f);
    // Filled with ones to show that failure clears the matrix to zero, unlike Orthonormal_Triad,
    // which leaves its matrix alone.
    Mat3 bad{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    UB_From_Triads(b, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}, bad, st);
    EXPECT_EQ(st, -1);
    for (const auto& r : bad)
        for (float v : r) EXPECT_EQ(v, 0.0f);
}

TEST(UBFromTwoReflections, CubicInTheHorizontalPlane) {
    Cell_Type cell;
    Define_Cell({4.0f, 4.0f, 4.0f}, {90, 90, 90}, cell);
    Mat3 ub{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    bool ok = true;
    std::string msg;
    UB_From_Two_Reflections(1.5f, cell, {1, 0, 0}, {2, 0, 0}, 0.0f, ub, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "The two provided reflections are co-linear, no UB-matrix can be calculated");
    // On failure this builder leaves the matrix untouched, so the caller still holds the old
    // values.
    EXPECT_EQ(ub[0][0], 7.0f);
    UB_From_Two_Reflections(1.5f, cell, {1, 0, 0}, {0, 1, 0}, 0.0f, ub, ok, msg);
    ASSERT_TRUE(ok);
    // The text of the failed call above was still in msg, so success has to clear it.
    EXPECT_TRUE(msg.empty());
    // sin(theta) = 1.5 * 0.25 / 2 = 0.1875, so theta is 10.81 degrees. With omega = 0 the second
    // reflection lies at azimuth -10.81 and the first, 90 degrees on, at 79.19.
    const float theta2 = std::asin(1.5f * 0.25f / 2.0f) * 180.0f / 3.14159265f;
    const Vec3 z2 = mul(ub, {0, 1, 0});
    const Vec3 z1 = mul(ub, {1, 0, 0});
    EXPECT_NEAR(z2[2], 0.0f, 1e-6f);
    EXPECT_NEAR(z1[2], 0.0f, 1e-6f);
    EXPECT_NEAR(std::atan2(z2[1], z2[0]) * 180.0f / 3.14159265f, -theta2, 1e-3f);
    EXPECT_NEAR(std::atan2(z1[1], z1[0]) * 180.0f / 3.14159265f, -theta2 + 90.0f, 1e-3f);
    EXPECT_NEAR(std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]), 0.25f, 1e-6f);
    Cell_Six dc{};
    // No unit means no listing, and the reciprocal cell can be left out. Getting 4 and 90 back
    // shows that the rotation did not distort the cell.
    Cell_From_UB_Matrix(ub, std::nullopt, &dc);
    EXPECT_NEAR(dc[0], 4.0f, 1e-4f);
    EXPECT_NEAR(dc[5], 90.0f, 1e-3f);
}

TEST(UBFromReflectionPlane, PerpendicularityAndZoneInTheHorizontalPlane) {
    Cell_Type cell;
    Define_Cell({4.0f, 5.0f, 6.0f}, {90, 90, 90}, cell);
    Lattice_Plane_Record plane;
    // A reflection hkl belongs to the zone of this axis when its product with the axis is zero.
    // (1,1,1) gives 1 and is refused.
    plane.Axis = {0, 0, 1};
    Mat3 ub{};
    bool ok = true;
    std::string msg;
    UB_From_Reflection_Plane(1.2f, cell, plane, {1, 1, 1}, 10.0f, ub, ok, msg);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "The given reflection:    1.000   1.000   1.000 is not perpendicular to:    0.000   0.000   1.000");
    // Here the product is -1: a negative value has to be refused just like a positive one.
    UB_From_Reflection_Plane(1.2f, cell, plane, {1, 1, -1}, 10.0f, ub, ok, msg);
    EXPECT_FALSE(ok);
    UB_From_Reflection_Plane(1.2f, cell, plane, {1, 1, 0}, 10.0f, ub, ok, msg);
    ASSERT_TRUE(ok) << msg;
    // Every reflection of the zone lies in the horizontal plane; the given one at
    // azimuth omega - theta.
    for (const Vec3 h : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{2, -3, 0}}) EXPECT_NEAR(mul(ub, h)[2], 0.0f, 1e-6f);
    const Vec3 z = mul(ub, {1, 1, 0});
    // d holds the reciprocal length 1/d = sqrt(0.1025) = 0.320, not the spacing. This gives theta
    // = asin(0.192) = 11.08 degrees and an expected azimuth of 10 - 11.08 = -1.08.
    const float d = std::sqrt(1.0f / 16 + 1.0f / 25);
    const float theta = std::asin(1.2f * d / 2) * 180.0f / 3.14159265f;
    EXPECT_NEAR(std::atan2(z[1], z[0]) * 180.0f / 3.14159265f, 10.0f - theta, 1e-3f);
}

}  // namespace
}  // namespace odx
