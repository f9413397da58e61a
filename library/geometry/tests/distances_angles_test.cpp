#include <gtest/gtest.h>

#include <cmath>

#include "geometry/distances_angles.h"

using namespace odx;

namespace {

Cell_Type cell_of(Vec3 l, Vec3 a, Vec3 sl = {}, Vec3 sa = {}) {
    Cell_Type c;
    Define_Cell(l, a, c, std::nullopt, sl, sa);
    return c;
}

Orthonormal_Derivatives deriv_of(const Cell_Type& c) {
    Orthonormal_Derivatives d{};
    Orthonormal_Matrix_Derivatives(c, d);
    return d;
}

}  // namespace

TEST(Distances, FractionalSingleAndDouble) {
    const Cell_Type c = cell_of({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
    EXPECT_NEAR(Distance_Fractional(Vec3{0, 0, 0}, Vec3{0.5f, 0, 0}, c), 2.0f, 1e-6f);
    EXPECT_NEAR(Distance_Fractional(Vec3d{0, 0, 0}, Vec3d{0.5, 0.5, 0}, c), std::sqrt(8.0), 1e-6);
    // Hexagonal cell: a and b at 120 degrees, the a+b diagonal has length a.
    const Cell_Type h = cell_of({3.0f, 3.0f, 5.0f}, {90.0f, 90.0f, 120.0f});
    EXPECT_NEAR(Distance_Fractional(Vec3{0, 0, 0}, Vec3{1, 1, 0}, h), 3.0f, 1e-5f);
    EXPECT_NEAR(Distance_Fractional(Vec3{0, 0, 0}, Vec3{1, -1, 0}, h), 3.0f * std::sqrt(3.0f), 1e-5f);
}

TEST(Distances, PointDistanceCodes) {
    const Vec3 p1{1.0f, 90.0f, 0.0f}, p2{1.0f, 90.0f, 90.0f};
    EXPECT_NEAR(Point_Distance(p1, p2, 'S'), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(Point_Distance(p1, p2, 's'), std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(Point_Distance(p1, p2, 'x'), 0.0f);
    EXPECT_NEAR(Point_Distance(p1, p2), 90.0f, 1e-5f);
    EXPECT_NEAR(Point_Distance(p1, p2, 'c'), 90.0f, 1e-5f);
}

TEST(Distances, SigmaZeroWithoutUncertainties) {
    const Cell_Type c = cell_of({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 100.0f});
    float d = 0, sd = 1;
    Distance_With_Sigma(c, deriv_of(c), {0.1f, 0.2f, 0.3f}, {0.4f, 0.1f, 0.6f}, {}, {}, d, sd);
    EXPECT_NEAR(d, Distance_Fractional(Vec3{0.1f, 0.2f, 0.3f}, Vec3{0.4f, 0.1f, 0.6f}, c), 1e-5f);
    EXPECT_EQ(sd, 0.0f);
}

TEST(Distances, SigmaPropagation) {
    // Cubic a = 4(0.01): distance along a of half the cell is 2 with sd 0.005 from the
    // cell, and sd from x = 0.001 on both ends: 4*0.001*sqrt(2).
    const Cell_Type c = cell_of({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, {0.01f, 0.01f, 0.01f}, {});
    float d = 0, sd = 0;
    Distance_With_Sigma(c, deriv_of(c), {0, 0, 0}, {0.5f, 0, 0}, {0.001f, 0.001f, 0.001f},
                        {0.001f, 0.001f, 0.001f}, d, sd);
    EXPECT_NEAR(d, 2.0f, 1e-6f);
    const float expect = std::sqrt(0.005f * 0.005f + 2.0f * 0.004f * 0.004f);
    EXPECT_NEAR(sd, expect, 1e-6f);
    // An angle deviation: in a monoclinic cell the a-c diagonal depends on beta.
    const Cell_Type m = cell_of({3.0f, 4.0f, 3.0f}, {90.0f, 90.0f, 90.0f}, {}, {0.0f, 1.0f, 0.0f});
    Distance_With_Sigma(m, deriv_of(m), {0, 0, 0}, {1, 0, 1}, {}, {}, d, sd);
    // d^2 = a^2 + c^2 - 2ac cos(beta); dd/dbeta = ac sin(beta)/d.
    EXPECT_NEAR(sd, 9.0f / d * 0.017453292f, 1e-5f);
}

TEST(Angles, WithSigmaRightAngleAndZeroDistance) {
    const Cell_Type c = cell_of({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
    const auto dv = deriv_of(c);
    float ang = -1, sig = -1;
    Angle_With_Sigma(c, dv, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {}, {}, {}, ang, sig);
    EXPECT_NEAR(ang, 90.0f, 1e-4f);
    EXPECT_EQ(sig, 0.0f);
    EXPECT_FALSE(Geometry_Error_Flag);
    Angle_With_Sigma(c, dv, {0.2f, 0, 0}, {0.2f, 0, 0}, {0, 1, 0}, {}, {}, {}, ang, sig);
    EXPECT_TRUE(Geometry_Error_Flag);
    EXPECT_EQ(Geometry_Error_Message, "Some of the distances between atoms are zero!");
    EXPECT_EQ(ang, 0.0f);
    EXPECT_EQ(sig, 0.0f);
    // Cleared again on the next call.
    Angle_With_Sigma(c, dv, {0.25f, 0, 0}, {0, 0, 0}, {0.25f, 0.25f, 0}, {}, {}, {}, ang, sig);
    EXPECT_FALSE(Geometry_Error_Flag);
    EXPECT_NEAR(ang, 45.0f, 1e-3f);
}

TEST(Angles, WithSigmaFromPositions) {
    // Right angle at B with arms of 1 angstrom; moving A by s perpendicular changes the
    // angle by s/1 rad: sigma = deg(s) from A's y and C's x (sqrt of the two).
    const Cell_Type c = cell_of({1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f});
    float ang = 0, sig = 0;
    Angle_With_Sigma(c, deriv_of(c), {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0.01f, 0, 0}, {}, {}, ang, sig);
    EXPECT_NEAR(ang, 90.0f, 1e-4f);
    // Only A's x deviation, along the arm: the propagation treats the three distances
    // as independent, so sigma(d1) = 0.01 and sigma(d3) d3 = 0.01 both count.
    EXPECT_NEAR(sig, 57.29578f * std::sqrt(2.0e-4f), 1e-4f);
}

TEST(Angles, BetweenVectors) {
    EXPECT_NEAR(Angle_Between_Vectors(Vec3{1, 0, 0}, Vec3{0, 1, 0}), 90.0f, 1e-5f);
    Matrix<float> g{{1.0f, -0.5f, 0.0f}, {-0.5f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_NEAR(Angle_Between_Vectors(Vec3i{1, 0, 0}, Vec3i{1, 1, 0}, &g), 60.0f, 1e-4f);
    EXPECT_EQ(Angle_Between_Vectors(Vec3{1, 2, 3}, Vec3{0, 0, 0}), 0.0f);
    EXPECT_EQ(Angle_Between_Vectors(Vec3i{0, 0, 0}, Vec3i{1, 0, 0}), 0.0f);
    const std::vector<float> u{1, 0, 0, 0}, v{0, 0, 0, -2};
    EXPECT_NEAR(Angle_Between_Vectors(std::span<const float>(u), std::span<const float>(v)), 90.0f, 1e-5f);
    EXPECT_NEAR(Angle_Between_Vectors(Vec3{1, 0, 0}, Vec3{-1, 0, 0}), 180.0f, 1e-5f);
}

TEST(Torsions, SignsAndDegenerateCases) {
    struct Case {
        Vec3 p4;
        float expected;
    };
    const Vec3 p1{1, 0, 0}, p2{0, 0, 0}, p3{0, 0, 1};
    const Case cases[] = {{{0, 1, 1}, -90.0f}, {{0, -1, 1}, 90.0f}, {{1, 0, 1}, 0.0f}, {{-1, 0, 1}, -180.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Torsion_Angle_Cartesian(p1, p2, p3, c.p4), c.expected, 1e-4f) << c.p4[0] << c.p4[1];
    }
    EXPECT_EQ(Torsion_Angle_Cartesian({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}), 0.0f);
    EXPECT_NEAR(Torsion_Angle_Vectors({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0f, 1e-4f);
}

TEST(Reductions, AnglesAndFractions) {
    EXPECT_NEAR(Reduce_Angle(4.0f), -2.2831853f, 1e-6f);
    EXPECT_NEAR(Reduce_Angle(-7.0f), -0.7168147f, 1e-6f);
    EXPECT_EQ(Reduce_Angle(0.0f), 0.0f);
    EXPECT_NEAR(Reduce_Angle(-30.0f), -4.8672585f, 1e-5f);
    EXPECT_NEAR(Reduce_Angle(3.14159f), 3.14159f, 1e-6f);  // just below pi stays
    EXPECT_NEAR(Reduce_Fractional(1.25f), 0.25f, 1e-6f);
    EXPECT_NEAR(Reduce_Fractional(-0.25f), 0.75f, 1e-6f);
    EXPECT_NEAR(Reduce_Fractional(-10.25f), -0.25f, 1e-6f);
    const std::vector<float> in{1.25f, -0.25f};
    const auto out = Reduce_Fractional(std::span<const float>(in));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[1], 0.75f, 1e-6f);
    const auto ra = Reduce_Angle(std::span<const float>(in));
    EXPECT_NEAR(ra[0], 1.25f, 1e-6f);
}
