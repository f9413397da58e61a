/*
 * Checks the coordinate conversions, axis rotations, plane fits and polyhedron functions against
 * values that can be worked out by hand. Failure cases are checked through the global
 * Math3D_Error_Flag and Math3D_Error_Message, read right after the call concerned. Two helpers
 * build the point lists, one for each layout that the geometry functions expect. The plane tests
 * share the global perturbation sequence, so they compare deviations with zero or with each other
 * and not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry3d/coordinate_systems.h"
#include "geometry3d/math3d.h"
#include "geometry3d/planes_polyhedra.h"

using namespace odx;

TEST(Coordinates, CylindricalFromCartesian) {
    float rho, phi, z;
    Cylindrical_From_Cartesian({0, 0, 5}, rho, phi, z);
    EXPECT_EQ(rho, 0.0f);
    EXPECT_EQ(phi, 0.0f);
    EXPECT_EQ(z, 5.0f);
    Cylindrical_From_Cartesian({0, 1.0e-6f, 1}, rho, phi, z);
    EXPECT_EQ(phi, 0.0f);  // both components within the tolerance
    Cylindrical_From_Cartesian({0, 1, 0}, rho, phi, z, "D");
    EXPECT_FLOAT_EQ(phi, 90.0f);
    // The negative x axis must give +pi without a unit argument, so radians are the default.
    Cylindrical_From_Cartesian({-1, 0, 0}, rho, phi, z);
    EXPECT_FLOAT_EQ(phi, 3.1415927f);
    double rd, pd, zd;
    Cylindrical_From_Cartesian_dp({1, 1, 2}, rd, pd, zd, "deg");
    EXPECT_DOUBLE_EQ(pd, 45.0);
    EXPECT_DOUBLE_EQ(rd, std::sqrt(2.0));
}

TEST(Coordinates, SphericalFromCartesian) {
    float r, t, p;
    Spherical_From_Cartesian({0, 0, 0}, r, t, p);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(p, 0.0f);
    Spherical_From_Cartesian({1, 1, 0}, r, t, p, "d");
    EXPECT_FLOAT_EQ(r, std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(t, 90.0f);
    EXPECT_FLOAT_EQ(p, 45.0f);
    // Both x and y are nonzero here, so their ratio alone would give 45 degrees; the expected 0
    // shows that the tolerance on theta comes first.
    Spherical_From_Cartesian({1.0e-7f, 1.0e-7f, 1}, r, t, p);
    EXPECT_EQ(p, 0.0f);  // theta within the tolerance of 0
    Spherical_From_Cartesian({0, 1, 0}, r, t, p, "Deg");
    EXPECT_FLOAT_EQ(p, 90.0f);
    Spherical_From_Cartesian({0, 1, 0}, r, t, p, "r");
    EXPECT_FLOAT_EQ(p, 1.5707964f);
    double rd, td, pd;
    // On the negative z axis theta is pi, while phi, which has no meaning there, is expected to be
    // exactly 0.
    Spherical_From_Cartesian_dp({0, 0, -3}, rd, td, pd);
    EXPECT_DOUBLE_EQ(td, 3.141592653589793);
    EXPECT_EQ(pd, 0.0);
}

TEST(Coordinates, CartesianFromSphericalAndCylindrical) {
    Vec3 v;
    Cartesian_From_Spherical(2, 90, 0, v, "D");
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_NE(v[2], 0.0f);  // 2 cos of the single-precision pi/2
    EXPECT_NEAR(v[2], -8.7e-8f, 1e-9f);
    Cartesian_From_Cylindrical(2, 90, 3, v, "D");
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
    // round trip in double precision
    Vec3d w;
    // The angle -2.1 makes x and y both negative. An arctangent of y / x alone would return about
    // 1.04, so this also checks the choice of quadrant.
    Cartesian_From_Spherical_dp(1.5, 0.7, -2.1, w);
    double r, t, p;
    Spherical_From_Cartesian_dp(w, r, t, p);
    EXPECT_NEAR(r, 1.5, 1e-14);
    EXPECT_NEAR(t, 0.7, 1e-14);
    EXPECT_NEAR(p, -2.1, 1e-14);
}

TEST(Rotations, AboutTheAxes) {
    const Vec3 z = Rotate_About_Z({1, 0, 0}, 90.0f);
    EXPECT_NE(z[0], 0.0f);
    // 6.1e-17 is the cosine of 90 degrees in double precision. With a single-precision angle the
    // value would be about -4.4e-8, so this pins the precision of the trigonometry.
    EXPECT_NEAR(z[0], 6.1e-17f, 1e-17f);
    EXPECT_EQ(z[1], 1.0f);
    EXPECT_EQ(z[2], 0.0f);
    // The coordinate along the rotation axis must come back bit for bit, hence the exact
    // comparison.
    for (float ang : {13.0f, -77.0f, 190.0f}) EXPECT_EQ(Rotate_About_X({0.3f, 1, 2}, ang)[0], 0.3f);
    const Vec3 y = Rotate_About_Y({0, 0, 1}, 90.0f);  // z -> x
    EXPECT_NEAR(y[0], 1.0f, 1e-7f);
    const Vec3 x = Rotate_About_X({0, 1, 0}, 90.0f);  // y -> z
    EXPECT_NEAR(x[2], 1.0f, 1e-7f);
}

namespace {
// Builds an n x 3 matrix with one point per row, the layout of Get_Plane_From_Points and
// Get_Baricenter.
Matrix<float> points_first(std::initializer_list<Vec3> pts) {
    Matrix<float> m(static_cast<int>(pts.size()), 3);
    int i = 0;
    for (const auto& p : pts) {
        for (int k = 0; k < 3; ++k) m(i, k) = p[k];
        ++i;
    }
    return m;
}
// Builds a 3 x n matrix with one point per column, the layout of Polyhedron_Centroid and
// Convex_Hull_Volume.
Matrix<float> coords_first(std::initializer_list<Vec3> pts) {
    Matrix<float> m(3, static_cast<int>(pts.size()));
    int i = 0;
    for (const auto& p : pts) {
        for (int k = 0; k < 3; ++k) m(k, i) = p[k];
        ++i;
    }
    return m;
}
}  // namespace

TEST(Planes, ThreeAndFourPointsOfTheSamePlane) {
    float a, b, c, d;
    // The edges are (1, 0, 0) and (0, 1, 0), their cross product is (0, 0, 1) and d = -(1 * 1) =
    // -1.
    Plane_From_Three_Points({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, a, b, c, d);
    EXPECT_EQ((Vec3{a, b, c}), (Vec3{0, 0, 1}));
    EXPECT_EQ(d, -1.0f);
    std::array<float, 4> plane, sd;
    const auto x3 = points_first({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    Get_Plane_From_Points(3, x3, Matrix<float>(3, 3, 0.01f), plane, &sd);
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_EQ(plane, (std::array<float, 4>{0, 0, 1, -1}));
    // The fourth point keeps z = 1, so the z row of the scatter matrix is exactly zero and the
    // iterative fit starts with (0, 0, 1). The flat set then stops the first pass, with d = -1
    // from the centroid, which allows an exact comparison.
    const auto x4 = points_first({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    Get_Plane_From_Points(4, x4, Matrix<float>(4, 3, 0.01f), plane, &sd);
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_EQ(plane, (std::array<float, 4>{0, 0, 1, -1}));
    EXPECT_GT(sd[3], 0.0f);
}

TEST(Planes, ScatteredPointsConvergeAndSigmasMoveOn) {
    // near z = 0.3 x - 0.2 y + 1.5
    const float xy[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0.5f}, {0.5f, 2}, {1.5f, 1.5f}, {-1, 0.7f}};
    const float noise[8] = {0.002f, -0.001f, 0.0015f, -0.002f, 0.001f, 0.0005f, -0.0012f, 0.0008f};
    Matrix<float> x(8, 3), s(8, 3, 0.005f);
    for (int i = 0; i < 8; ++i) {
        x(i, 0) = xy[i][0];
        x(i, 1) = xy[i][1];
        x(i, 2) = 0.3f * xy[i][0] - 0.2f * xy[i][1] + 1.5f + noise[i];
    }
    std::array<float, 4> p1, p2, sd1, sd2;
    Get_Plane_From_Points(8, x, s, p1, &sd1);
    ASSERT_FALSE(Math3D_Error_Flag);
    // Length of (0.3, -0.2, -1), the normal of the surface before scaling; dividing by it gives
    // the unit-normal form that the fit returns.
    const float n = std::sqrt(0.09f + 0.04f + 1.0f);
    const float want[4] = {0.3f / n, -0.2f / n, -1.0f / n, 1.5f / n};
    // A plane and its negated coefficients are the same plane. The expected c is negative, so the
    // fit is flipped when its c is not.
    const float sign = p1[2] < 0 ? 1.0f : -1.0f;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(sign * p1[k], want[k], 3e-3f) << k;
    Get_Plane_From_Points(8, x, s, p2, &sd2);
    // Exact equality holds because the returned plane comes from the unshifted points and does not
    // use the perturbation sequence.
    EXPECT_EQ(p1, p2);
    EXPECT_NE(sd1, sd2);  // the perturbation sequence has moved on
    for (int k = 0; k < 4; ++k) EXPECT_GT(sd1[k], 0.0f);
}

TEST(Planes, ZeroSigmasAndTiltedPlanesHaveADefinedResult) {
    // points in the plane x + y = 1, spread along z: the first two rows of S are parallel
    Matrix<float> x = points_first({{1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 2}, {2, -1, 1}, {-1, 2, 3}});
    std::array<float, 4> p, sd;
    // With zero deviations no point has a positive variance, so the weights are all 1. The shifts
    // are 0.001 * 0 as well, so each refit repeats the first fit and the deviations come out as
    // exactly 0.
    Get_Plane_From_Points(5, x, Matrix<float>(5, 3, 0.0f), p, &sd);
    ASSERT_FALSE(Math3D_Error_Flag);
    for (float v : p) EXPECT_TRUE(std::isfinite(v));
    // The unit form of x + y = 1 is (1, 1, 0) / sqrt(2) with d = -1 / sqrt(2). Absolute values are
    // compared because the sign of the normal is not fixed.
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(std::fabs(p[0]), r, 1e-5f);
    EXPECT_NEAR(std::fabs(p[1]), r, 1e-5f);
    EXPECT_NEAR(p[2], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(p[3]), r, 1e-5f);
    for (float v : sd) EXPECT_EQ(v, 0.0f);
}

TEST(Planes, Failures) {
    std::array<float, 4> p, sd;
    Get_Plane_From_Points(2, Matrix<float>(2, 3), Matrix<float>(2, 3), p, &sd);
    EXPECT_EQ(Math3D_Error_Message, "The number of Points is less than 3!");
    // The leading blank is skipped, so this asks for fractional input, and without a metric it
    // must fail.
    Get_Plane_From_Points(3, Matrix<float>(3, 3), Matrix<float>(3, 3), p, &sd, " frac");
    EXPECT_EQ(Math3D_Error_Message,
              "You need pass the Metric array to convert Fractional to Orthogonal coordinates!");
    // Collinear points give a zero normal, and 0 / 0 makes the plane NaN. fit_plane rejects that,
    // and the plane must come back as zeros.
    Get_Plane_From_Points(3, points_first({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), Matrix<float>(3, 3, 0.01f), p, &sd);
    EXPECT_EQ(Math3D_Error_Message, "Error in Get_Plane_From_Points Procedure!");
    EXPECT_EQ(p, (std::array<float, 4>{0, 0, 0, 0}));
    // The metric doubles the coordinates, so the points at z = 0.5 move to z = 1 and d becomes -1;
    // without the conversion it would be -0.5.
    const Mat3 metric = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
    Get_Plane_From_Points(3, points_first({{0, 0, 0.5f}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}}), Matrix<float>(3, 3, 0.001f),
                          p, &sd, "F", &metric);
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_FLOAT_EQ(p[3], -1.0f);
}

TEST(Polyhedra, CentroidCases) {
    Vec3 c, b;
    // A right triangle has its circumcentre at the middle of the hypotenuse, here (1, 1, 0), while
    // the barycentre is (2/3, 2/3, 0).
    Polyhedron_Centroid(3, coords_first({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}), c, b);
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_NEAR(c[0], 1.0f, 1e-6f);
    EXPECT_NEAR(c[1], 1.0f, 1e-6f);
    EXPECT_NEAR(c[2], 0.0f, 1e-6f);
    EXPECT_NEAR(b[0], 2.0f / 3.0f, 1e-6f);
    Polyhedron_Centroid(3, coords_first({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), c, b);
    // The expected text lacks the blank that ends the literal in Polyhedron_Centroid.
    EXPECT_EQ(Math3D_Error_Message, "Imposible to define a Plane with the three given points");
    Polyhedron_Centroid(6, coords_first({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}), c, b);
    EXPECT_FALSE(Math3D_Error_Flag);
    for (float v : c) EXPECT_NEAR(v, 0.0f, 1e-6f);
    // Four corners of a square lie on a circle, but infinitely many spheres pass through them: the
    // z row of the matrix is zero and the determinant vanishes.
    Polyhedron_Centroid(4, coords_first({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), c, b);
    EXPECT_EQ(Math3D_Error_Message, "Determinant is singular to calculate Centroid point");
    Polyhedron_Centroid(2, coords_first({{0, 0, 0}, {1, 0, 0}}), c, b);
    EXPECT_EQ(Math3D_Error_Message, "Centroid calculation needs 3 vertives as minimum");
}

TEST(Polyhedra, ConvexHullVolumes) {
    const auto cube = coords_first({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}});
    // Each square face is found as four triangles, so this covers the divisor 6.
    EXPECT_NEAR(Convex_Hull_Volume(8, cube, {0.5f, 0.5f, 0.5f}), 1.0f, 1e-5f);
    const auto octa = coords_first({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
    // Of the 20 triples, 12 contain two opposite vertices, so their planes pass through the centre
    // and are skipped. The other 8 are faces of 1/6 each, which gives 4/3.
    EXPECT_NEAR(Convex_Hull_Volume(6, octa, {0, 0, 0}), 4.0f / 3.0f, 1e-5f);
    const auto tetra = coords_first({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // The centre is a vertex here, so the three faces that meet in it add nothing and the fourth
    // gives the whole 1/6.
    EXPECT_NEAR(Convex_Hull_Volume(4, tetra, {0, 0, 0}), 1.0f / 6.0f, 1e-6f);
    // repeated vertices span no face and add nothing
    const auto dup = coords_first({{1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
    EXPECT_TRUE(std::isfinite(Convex_Hull_Volume(7, dup, {0, 0, 0})));
    // The matrix holds four vertices, but n = 3 is what counts, so the call fails and returns 0.
    EXPECT_EQ(Convex_Hull_Volume(3, tetra, {0, 0, 0}), 0.0f);
    EXPECT_EQ(Math3D_Error_Message, "The number of vertices for polyhedron volume is less than 4");
}

TEST(Polyhedra, Baricenter) {
    const auto x = points_first({{0, 0, 0}, {2, 4, 6}});
    Matrix<float> s(2, 3);
    for (int i = 0; i < 2; ++i) {
        s(i, 0) = 0.1f;
        // The negative entry must count by its magnitude, so the mean deviation of y is +0.2.
        s(i, 1) = -0.2f;
        s(i, 2) = 0.3f;
    }
    Vec3 b, sd;
    Get_Baricenter(2, x, b, &s, &sd);
    EXPECT_EQ(b, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(sd[0], 0.1f);
    EXPECT_FLOAT_EQ(sd[1], 0.2f);
    EXPECT_FLOAT_EQ(sd[2], 0.3f);
    // With no points the old barycentre must not survive: it is reset to zero together with the
    // error.
    Get_Baricenter(0, x, b, &s, &sd);
    EXPECT_EQ(Math3D_Error_Message, "Number of Points for Baricenter calculations was zero or negative!");
    EXPECT_EQ(b, (Vec3{0, 0, 0}));
}
