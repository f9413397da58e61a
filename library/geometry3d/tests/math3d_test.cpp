/*
 * Pins the sign, index order and failure conventions of the basic 3D vector and matrix routines.
 * Inputs are mostly small integers whose results can be worked out by hand, chosen so that a
 * swapped argument or a transposed matrix changes the answer. The inversion tests separate
 * routines that return a zero matrix from the flagged one, which also sets the global error state.
 * The last tests cover the shared tolerance and the application of a rotation with a phase to a
 * complex vector.
 */
#include "geometry3d/math3d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace odx;

TEST(VectorProduct, UnitVectorsAndParallel) {
    EXPECT_EQ(Vector_Product_I({1, 0, 0}, {0, 1, 0}), (Vec3i{0, 0, 1}));
    // Parallel vectors must cancel exactly; the products are small integers, which float holds
    // without rounding.
    EXPECT_EQ(Vector_Product_R({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f}), (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Vector_Product(Vec3d{0, 1, 0}, Vec3d{0, 0, 1}), (Vec3d{1, 0, 0}));
}

TEST(VectorProductMatrix, GivesXCrossV) {
    const Vec3 v = {0.3f, -1.2f, 2.5f};
    const Mat3 m = Vector_Product_Matrix_R(v);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i][i], 0.0f);
    const Vec3 xs[] = {{1, 0, 0}, {0, 1, 0}, {0.7f, -0.4f, 1.9f}};
    for (const Vec3& x : xs) {
        const Vec3 want = Vector_Product_R(x, v);  // x cross v, not v cross x
        for (int i = 0; i < 3; ++i) {
            const float mx = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
            EXPECT_NEAR(mx, want[i], 1e-6f);
        }
    }
    const Mat3i mi = Vector_Product_Matrix_I({1, 2, 3});
    // With v = (1, 2, 3) and x = (1, 0, 0) the matrix gives its first column, (0, -3, 2), which is
    // x cross v. The opposite order would flip every sign.
    EXPECT_EQ(mi[0], (Vec3i{0, 3, -2}));
    EXPECT_EQ(mi[1], (Vec3i{-3, 0, 1}));
    EXPECT_EQ(mi[2], (Vec3i{2, -1, 0}));
}

TEST(TensorProduct, ComplexHasNoConjugation) {
    const std::complex<double> i(0.0, 1.0);
    const Mat3cd m = Tensor_Product_C_dp({i, 0.0, 0.0}, {i, 0.0, 0.0});
    // i * i = -1; conjugating one factor would give +1 instead.
    EXPECT_EQ(m[0][0], std::complex<double>(-1.0, 0.0));
    const Mat3i t = Tensor_Product_I({1, 2, 3}, {4, 5, 6});
    // 2 * 6 and 3 * 4 both make 12. A transposed result would show 3 * 5 = 15 and 1 * 6 = 6 at
    // these two places.
    EXPECT_EQ(t[1][2], 12);
    EXPECT_EQ(t[2][0], 12);
}

TEST(Determinants, IdentityEqualColumnsAndTriple) {
    EXPECT_EQ(Determinant_3x3_I({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 1);
    EXPECT_EQ(Determinant_3x3_I({{{1, 1, 3}, {2, 2, 5}, {7, 7, 1}}}), 0);
    // Expanding along the first row gives 2 * (3 * 4 - 1 * 0) - 1 * (0 * 4 - 1 * 1) = 24 + 1 = 25.
    EXPECT_EQ(Determinant_3x3_I({{{2, 1, 0}, {0, 3, 1}, {1, 0, 4}}}), 25);
    EXPECT_FLOAT_EQ(Determinant_3x3_R({{{2, 1, 0}, {0, 3, 1}, {1, 0, 4}}}), 25.0f);
    EXPECT_EQ(Triple_Product_I({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
    // The second vector cross the third is (-24, 20, -5), and its dot product with the first is
    // -24 + 40 - 15 = 1.
    EXPECT_FLOAT_EQ(Triple_Product_R({1, 2, 3}, {0, 1, 4}, {5, 6, 0}), 1.0f);
}

TEST(CartesianNorm, IdentityGivesEuclideanLength) {
    const Mat3 id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_FLOAT_EQ(Cartesian_Norm(id, {3.0f, 4.0f, 12.0f}), 13.0f);
    const Mat3 cubic = {{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}};
    // The matrix converts the vector's components and is not a metric tensor, which would give
    // sqrt(5) here.
    EXPECT_FLOAT_EQ(Cartesian_Norm(cubic, {1.0f, 0.0f, 0.0f}), 5.0f);
}

TEST(Inverse3x3, ThresholdsOfTheThreeMembers) {
    const Mat3 a = {{{2, 1, 0}, {0, 3, 1}, {1, 0, 4}}};
    const Mat3 inv = Inverse_3x3_R(a);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 3; ++k) s += a[i][k] * inv[k][j];
            // Multiplying back tests the inverse without a second set of expected numbers.
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6f);
        }
    // determinant 1e-39 (below the smallest normal float): zero matrix
    const Mat3 tiny = {{{1.0e-13f, 0, 0}, {0, 1.0e-13f, 0}, {0, 0, 1.0e-13f}}};
    EXPECT_EQ(Inverse_3x3_R(tiny), Mat3{});
    // The same rule in double precision: the determinant 1e-309 lies below the smallest normal
    // double, about 2.2e-308.
    const Mat3d tinyd = {{{1.0e-103, 0, 0}, {0, 1.0e-103, 0}, {0, 0, 1.0e-103}}};
    EXPECT_EQ(Inverse_3x3_R_dp(tinyd), Mat3d{});
    const Mat3d okd = {{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}};
    EXPECT_DOUBLE_EQ(Inverse_3x3_R_dp(okd)[2][2], 0.125);
}

TEST(Invert3x3Flagged, SingularKeepsAdjugateAndSetsMessage) {
    // diag(1e-7, 1e-7, 1e-7): det 1e-21 fails, adjugate diag(1e-14)
    const Mat3 s = {{{1.0e-7f, 0, 0}, {0, 1.0e-7f, 0}, {0, 0, 1.0e-7f}}};
    Mat3 inv{};
    int ifail = 0;
    Invert_3x3_Flagged(s, inv, ifail);
    // The undivided adjugate stays in inv after a failure, so a caller must test ifail before
    // using the result.
    EXPECT_EQ(ifail, 1);
    EXPECT_TRUE(Math3D_Error_Flag);
    EXPECT_EQ(Math3D_Error_Message, "Singular Matrix: inversion imposible");
    EXPECT_FLOAT_EQ(inv[0][0], 1.0e-7f * 1.0e-7f);
    EXPECT_EQ(inv[0][1], 0.0f);
    // det 1e-19 succeeds, and clears the state
    const float e = std::cbrt(1.0e-19f);
    const Mat3 g = {{{e, 0, 0}, {0, e, 0}, {0, 0, e}}};
    // Reusing inv and ifail right after the failure shows that a success overwrites both and
    // leaves no old message behind.
    Invert_3x3_Flagged(g, inv, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_FALSE(Math3D_Error_Flag);
    EXPECT_TRUE(Math3D_Error_Message.empty());
    EXPECT_NEAR(inv[1][1] * e, 1.0f, 1e-6f);
}

TEST(Invert3x3Flagged, NonFiniteDeterminantIsSingular) {
    // Every ordered comparison with NaN is false, so a bare check for a determinant below the
    // threshold would take this matrix as regular. An infinite determinant would pass such a check
    // too.
    const float nan = std::nanf("");
    const Mat3 a = {{{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}};
    Mat3 inv{};
    int ifail = 0;
    Invert_3x3_Flagged(a, inv, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_TRUE(Math3D_Error_Flag);
    const float inf = INFINITY;
    const Mat3 b = {{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Invert_3x3_Flagged(b, inv, ifail);
    EXPECT_EQ(ifail, 1);
}

TEST(Math3DState, EpsilonSetAndReset) {
    // The tolerance is global, so a test that changes it must restore it before others run.
    Set_Epsilon_Math3D(0.01f);
    EXPECT_EQ(Math3D_Epsilon, 0.01f);
    Reset_Epsilon_Math3D();
    EXPECT_EQ(Math3D_Epsilon, 1.0e-5f);
}

TEST(ApplyRotationPhase, PhaseFactorsAreTheDoubleSineAndCosine) {
    Magnetic_Symmetry_Operator_Type op;
    op.rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Vec3c v = {std::complex<float>(1.0f, 0.0f), 0.0f, 0.0f};
    struct Case { float phase; float re, im; };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},
        {0.5f, -1.0f, 1.2246469e-16f},
        {0.25f, 6.123234e-17f, 1.0f},
        {-0.25f, 6.123234e-17f, -1.0f},
        {1.25f, 3.061617e-16f, 1.0f},  // not reduced modulo 1
    };
    for (const auto& c : cases) {
        // The expected factor is cos(2 pi phase) + i sin(2 pi phase). EXPECT_FLOAT_EQ compares
        // relative to the value's size, so even residues near 1e-16 are checked and cannot be
        // replaced by zero.
        op.phase = c.phase;
        const Vec3c r = Apply_Rotation_Phase_C_sp(op, v);
        EXPECT_FLOAT_EQ(r[0].real(), c.re) << c.phase;
        EXPECT_FLOAT_EQ(r[0].imag(), c.im) << c.phase;
        EXPECT_EQ(r[1], std::complex<float>(0.0f, 0.0f));
    }
}

TEST(ApplyRotationPhase, RowTimesVectorNotTranspose) {
    Magnetic_Symmetry_Operator_Type op;
    // stored column by column 0, 1, 0, -1, 0, 0, 0, 0, 1: R(2,1) = 1, R(1,2) = -1
    op.rotation[1][0] = 1;
    op.rotation[0][1] = -1;
    op.rotation[2][2] = 1;
    // Only R(2,1) meets the nonzero component, which moves unchanged to the second place. The
    // transpose would give its negative, -(1 + 2i). The remaining elements and the phase are left
    // as constructed and must be zero.
    const Vec3c r = Apply_Rotation_Phase_C_sp(op, {std::complex<float>(1.0f, 2.0f), 0.0f, 0.0f});
    EXPECT_EQ(r[0], std::complex<float>(0.0f, 0.0f));
    EXPECT_EQ(r[1], std::complex<float>(1.0f, 2.0f));
    EXPECT_EQ(r[2], std::complex<float>(0.0f, 0.0f));
}
