#include "cell/cell_conversions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cell_test_support.h"

using namespace odx;
using odx::test::make_cell;

TEST(DisplacementTerms, CubicUToBetaAndBack) {
    const Cell_Type c = make_cell({10, 10, 10}, {90, 90, 90});
    const Six u = {0.01f, 0, 0, 0, 0, 0};
    const Six beta = U_To_Betas(u, c);
    EXPECT_NEAR(beta[0], 0.0019739208f, 5e-10f);  // a few ulps: GR(1,1) is 0.01 in float
    EXPECT_NEAR(Betas_To_U(beta, c)[0], 0.01f, 1e-9f);
}

TEST(DisplacementTerms, RoundTripsOnAMonoclinicCell) {
    const Cell_Type c = make_cell({5.1f, 6.3f, 7.7f}, {90, 104, 90});
    const Six u = {0.012f, 0.015f, 0.011f, 0.001f, -0.002f, 0.0005f};
    const Six bu = Betas_To_U(U_To_Betas(u, c), c);
    const Six b = U_To_B(u);
    const Six bb = Betas_To_B(B_To_Betas(b, c), c);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(bu[k], u[k], 1e-7f);
        EXPECT_NEAR(bb[k], b[k], 1e-5f);
        EXPECT_NEAR(B_To_U(b)[k], u[k], 1e-8f);
        // beta from B equals beta from U: B = 8 pi^2 U
        EXPECT_NEAR(B_To_Betas(b, c)[k], U_To_Betas(u, c)[k], 1e-7f);
    }
    EXPECT_NEAR(B_To_U({78.95683f, 0, 0, 0, 0, 0})[0], 1.0f, 1e-7f);
}

TEST(DisplacementTerms, IsotropicForms) {
    const Cell_Type c = make_cell({4, 5, 6}, {90, 90, 90});
    const Six beta = Biso_To_Betas(4.0f, c);
    EXPECT_NEAR(beta[0], 1.0f / 16.0f, 1e-7f);
    EXPECT_NEAR(beta[1], 1.0f / 25.0f, 1e-7f);
    EXPECT_NEAR(beta[2], 1.0f / 36.0f, 1e-7f);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(beta[k], 0.0f, 1e-8f);
    EXPECT_NEAR(Isotropic_U_Equivalent(c, {0.02f, 0.02f, 0.02f, 0, 0, 0}), 0.02f, 1e-8f);
    // an oblique cell: Ueq of an isotropic tensor written in beta form from Biso
    const Cell_Type m = make_cell({5.1f, 6.3f, 7.7f}, {81, 97.5f, 104});
    const Six ui = Betas_To_U(Biso_To_Betas(78.95683f * 0.015f, m), m);
    EXPECT_NEAR(Isotropic_U_Equivalent(m, ui), 0.015f, 1e-6f);
}

TEST(VectorConversion, FrameCodes) {
    const Cell_Type a = make_cell({4, 5, 6}, {80, 95, 110}, 'A');
    const Vec3 x = Vector_To_Cartesian("d", {1, 0, 0}, a);
    EXPECT_NEAR(x[0], 4.0f, 1e-6f);
    EXPECT_EQ(x[1], 0.0f);
    const Cell_Type cub = make_cell({5, 5, 5}, {90, 90, 90});
    const Vec3 r = Vector_To_Cartesian("R", {1, 0, 0}, cub);
    EXPECT_NEAR(r[0], 0.2f, 1e-6f);
    EXPECT_NEAR(r[1], 0.0f, 1e-6f);
    // trailing blanks are ignored; a leading blank or a mixed case is no code
    EXPECT_EQ(Vector_To_Cartesian("d  ", {1, 2, 3}, a), Vector_To_Cartesian("D", {1, 2, 3}, a));
    EXPECT_EQ(Vector_To_Cartesian(" d", {1, 2, 3}, a), (Vec3{0, 0, 0}));
    EXPECT_EQ(Vector_To_Cartesian("Bl", {1, 2, 3}, a), (Vec3{0, 0, 0}));
    // a direct vector in the Busing-Levy frame has the length of the vector
    const Vec3 bld = Vector_To_Cartesian("BLD", {1, 1, 0}, a);
    const Vec3 d = Vector_To_Cartesian("d", {1, 1, 0}, a);
    EXPECT_NEAR(std::hypot(bld[0], bld[1], bld[2]), std::hypot(d[0], d[1], d[2]), 1e-4f);
    const Vec3 bl = Vector_To_Cartesian("bl", {0, 0, 1}, a);
    EXPECT_NEAR(std::hypot(bl[0], bl[1], bl[2]), a.rlengths[2], 1e-6f);
    const Vec3 u = Cartesian_Unit_Vector("d", {1, 1, 1}, a);
    EXPECT_NEAR(std::hypot(u[0], u[1], u[2]), 1.0f, 1e-6f);
    EXPECT_EQ(Cartesian_Unit_Vector("d", {0, 0, 0}, a), (Vec3{0, 0, 0}));
}

TEST(RotationAboutAxis, QuarterTurnAndZeroAxis) {
    const Mat3 r = Rotation_Matrix_About_Axis({0, 0, 1}, 90.0f);
    EXPECT_NEAR(r[0][0], 0.0f, 1e-7f);  // (1,0,0) -> (0,1,0)
    EXPECT_NEAR(r[1][0], 1.0f, 1e-7f);
    EXPECT_NEAR(r[2][0], 0.0f, 1e-7f);
    EXPECT_EQ(Rotation_Matrix_About_Axis({0, 0, 0}, 90.0f), r);
    // crystal axis c of a cell in frame C is Cartesian z
    const Cell_Type c = make_cell({4, 5, 6}, {80, 95, 110});
    const Mat3 rc = Rotation_Matrix_About_Axis({0, 0, 2}, 90.0f, &c);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(rc[i][j], r[i][j], 1e-6f);
}
