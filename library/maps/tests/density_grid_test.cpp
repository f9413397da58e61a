// Density-grid statistics, interpolation, box resampling and sections.
#include <gtest/gtest.h>

#include "maps/density_grid.h"

namespace odx {
namespace {

// Grid whose value encodes its indices: 100 i + 10 j + k.
Density_Grid indexed_grid(int nx, int ny, int nz) {
    // Indices start at 1. While j and k stay below 10 each index has its own digit, g(3, 2, 1)
    // being 321, so a swapped or shifted index shows up in the value.
    Density_Grid g(nx, ny, nz);
    for (int k = 1; k <= nz; ++k)
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) g(i, j, k) = static_cast<float>(100 * i + 10 * j + k);
    return g;
}

TEST(DensityMapStatistics, Cases) {
    float mx = 0, mn = 0, av = 0, sg = 0;
    // The fourth constructor argument fills the whole grid.
    Density_Grid constant(2, 3, 4, 2.5f);
    Density_Map_Statistics(constant, mx, mn, av, sg);
    EXPECT_FALSE(Density_Map_Error_Flag);
    EXPECT_FLOAT_EQ(mx, 2.5f);
    EXPECT_FLOAT_EQ(mn, 2.5f);
    EXPECT_FLOAT_EQ(av, 2.5f);
    EXPECT_EQ(sg, 0.0f);

    // Variance 2.5e-5 is under the threshold.
    Density_Grid small(2, 1, 1);
    // The mean is 0.005 and both deviations are 0.005, which squares to 2.5e-5. Sigma is then
    // reported as exactly 0, while the mean is still computed as usual.
    small(1, 1, 1) = 0.0f;
    small(2, 1, 1) = 0.01f;
    Density_Map_Statistics(small, mx, mn, av, sg);
    EXPECT_EQ(sg, 0.0f);
    EXPECT_FLOAT_EQ(av, 0.005f);

    Density_Grid one(1, 1, 1, -3.0f);
    Density_Map_Statistics(one, mx, mn, av, sg);
    EXPECT_EQ(mx, -3.0f);
    EXPECT_EQ(mn, -3.0f);
    EXPECT_EQ(av, -3.0f);
    EXPECT_EQ(sg, 0.0f);

    // Divisor N: values 1, 3 give sigma 1.
    Density_Grid two(1, 2, 1);
    two(1, 1, 1) = 1.0f;
    two(1, 2, 1) = 3.0f;
    Density_Map_Statistics(two, mx, mn, av, sg);
    EXPECT_FLOAT_EQ(sg, 1.0f);
    EXPECT_FLOAT_EQ(av, 2.0f);
    EXPECT_EQ(mx, 3.0f);
    EXPECT_EQ(mn, 1.0f);
}

// The outputs start at four different marker values, so the test shows that a failed call leaves
// them alone. The error flag and message are globals that outlive the call; the good grid
// afterwards checks that the next success clears both.
TEST(DensityMapStatistics, ZeroExtentSetsErrorAndKeepsResults) {
    Density_Grid empty(3, 0, 2);
    float mx = 7, mn = 8, av = 9, sg = 10;
    Density_Map_Statistics(empty, mx, mn, av, sg);
    EXPECT_TRUE(Density_Map_Error_Flag);
    EXPECT_EQ(Density_Map_Error_Message, "Some dimension on Rho is zero");
    EXPECT_EQ(mx, 7);
    EXPECT_EQ(mn, 8);
    EXPECT_EQ(av, 9);
    EXPECT_EQ(sg, 10);
    Density_Grid ok(1, 1, 1, 1.0f);
    Density_Map_Statistics(ok, mx, mn, av, sg);
    EXPECT_FALSE(Density_Map_Error_Flag);
    EXPECT_TRUE(Density_Map_Error_Message.empty());
}

TEST(Interpolation, CornersAndExtrapolation) {
    EXPECT_FLOAT_EQ(Linear_Interpolation(0.25f, 4.0f, 8.0f), 5.0f);
    EXPECT_FLOAT_EQ(Linear_Interpolation(2.0f, 0.0f, 1.0f), 2.0f);
    // f00, f01, f10, f11 = 1, 2, 3, 4
    EXPECT_FLOAT_EQ(Bilinear_Interpolation(0, 0, 1, 2, 3, 4), 1.0f);
    EXPECT_FLOAT_EQ(Bilinear_Interpolation(1, 0, 1, 2, 3, 4), 3.0f);
    // The first digit of f01 belongs to x and the second to y, so x = 0, y = 1 must pick the
    // second value, 2. Exchanging the two middle values would go unnoticed at the centre, where
    // the result is 2.5 either way.
    EXPECT_FLOAT_EQ(Bilinear_Interpolation(0, 1, 1, 2, 3, 4), 2.0f);
    EXPECT_FLOAT_EQ(Bilinear_Interpolation(1, 1, 1, 2, 3, 4), 4.0f);
    EXPECT_FLOAT_EQ(Bilinear_Interpolation(0.5f, 0.5f, 1, 2, 3, 4), 2.5f);
    const float c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto tri = [&](float x, float y, float z) {
        return Trilinear_Interpolation(x, y, z, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    };
    // The eight corner values run with z fastest and x slowest, so here the result is 1 + 4x + 2y
    // + z. That gives 4.5 at the centre and 9 at x = 2, since the fractions are not clamped to
    // 0..1.
    EXPECT_FLOAT_EQ(tri(0, 0, 1), 2.0f);
    EXPECT_FLOAT_EQ(tri(0, 1, 0), 3.0f);
    EXPECT_FLOAT_EQ(tri(1, 0, 0), 5.0f);
    EXPECT_FLOAT_EQ(tri(1, 1, 1), 8.0f);
    EXPECT_FLOAT_EQ(tri(0.5f, 0.5f, 0.5f), 4.5f);
    EXPECT_FLOAT_EQ(tri(2, 0, 0), 9.0f);  // extrapolates
}

// A box one cell long holds one point more than the grid along each axis, 5 x 4 x 3 here. The
// extra closing plane at coordinate 1 repeats the plane at index 1.
TEST(DensityGridInBox, UnitCellCopiesWithClosurePlanes) {
    const Density_Grid g = indexed_grid(4, 3, 2);
    Real_Array3 box;
    Density_Grid_In_Box(g, {4, 3, 2}, {0, 1, 0, 1, 0, 1}, box);
    ASSERT_EQ(box.n1, 5);
    ASSERT_EQ(box.n2, 4);
    ASSERT_EQ(box.n3, 3);
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 5; ++i)
                EXPECT_EQ(box(i, j, k), g(i <= 4 ? i : 1, j <= 3 ? j : 1, k <= 2 ? k : 1));
}

TEST(DensityGridInBox, ShiftedBoxWrapsThroughTheCell) {
    // Values along x only: 0, 1, 2, 3 at x = 0, .25, .5, .75.
    Density_Grid g(4, 1, 1);
    for (int i = 1; i <= 4; ++i) g(i, 1, 1) = static_cast<float>(i - 1);
    Real_Array3 box;
    // The box starts at 0.5 with a step of 0.25, so its points are 0.5, 0.75, 1, 1.25 and 1.5.
    // Those from 1 on wrap to 0, 0.25 and 0.5.
    Density_Grid_In_Box(g, {4, 1, 1}, {0.5f, 1.5f, 0, 1, 0, 1}, box);
    const float expected[5] = {2, 3, 0, 1, 2};
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(box(i, 1, 1), expected[i - 1], 1e-5f) << i;
    // Half-step box: mid points interpolate, including across the wrap 0.75 -> 1.
    Density_Grid_In_Box(g, {4, 1, 1}, {0.125f, 0.625f, 0, 1, 0, 1}, box);
    // x = .125, .25, .375, .5, .625
    const float half[5] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f};
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(box(i, 1, 1), half[i - 1], 1e-5f) << i;
    // The first point, 0.875, lies half way between 3 at x = 0.75 and 0 at x = 1, which is the
    // first grid point again, hence 1.5. The point count stays 5 for this half-length box, so the
    // step halves to 0.125.
    Density_Grid_In_Box(g, {4, 1, 1}, {0.875f, 1.375f, 0, 1, 0, 1}, box);
    const float across[5] = {1.5f, 0.0f, 0.5f, 1.0f, 1.5f};
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(box(i, 1, 1), across[i - 1], 1e-5f) << i;
}

TEST(DensityMapSection, ReproducesLayerAndWraps) {
    const Density_Grid g = indexed_grid(4, 3, 2);
    Real_Array2 s(5, 4);
    // The limits are ordered u min, v min, u max, v max. Five points over 0..1 fall on the four
    // grid points and their periodic repeat.
    Density_Map_Section(g, {4, 3, 2}, 1, 2, {0, 0, 1, 1}, {5, 4}, s);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 5; ++i)
            EXPECT_NEAR(s(i, j), g(i <= 4 ? i : 1, j <= 3 ? j : 1, 2), 1e-3f) << i << "," << j;
    Real_Array2 top(5, 4), bottom(5, 4);
    // Layer 3 of a grid with two layers wraps to layer 1, so both sections must agree exactly,
    // even at points between grid nodes.
    Density_Map_Section(g, {4, 3, 2}, 1, 3, {0.1f, 0.2f, 0.9f, 0.7f}, {5, 4}, top);
    Density_Map_Section(g, {4, 3, 2}, 1, 1, {0.1f, 0.2f, 0.9f, 0.7f}, {5, 4}, bottom);
    EXPECT_EQ(top.v, bottom.v);
}

TEST(DensityMapSection, AxisCodesPickTheirPlanes) {
    const Density_Grid g = indexed_grid(4, 3, 2);
    // Code 2: x constant, u along y, v along z.
    Real_Array2 s(4, 3);
    // Four points along u step by 1/3 and hit y indices 1, 2, 3 and 1 again; three along v step by
    // 1/2 and hit z indices 1, 2, 1.
    Density_Map_Section(g, {4, 3, 2}, 2, 3, {0, 0, 1, 1}, {4, 3}, s);
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) EXPECT_NEAR(s(i, j), g(3, i <= 3 ? i : 1, j <= 2 ? j : 1), 1e-3f);
    // Code 3: y constant, u along z, v along x.
    Real_Array2 t(3, 5);
    Density_Map_Section(g, {4, 3, 2}, 3, 2, {0, 0, 1, 1}, {3, 5}, t);
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(t(i, j), g(j <= 4 ? j : 1, 2, i <= 2 ? i : 1), 1e-3f);
    // Midpoint between grid points along u interpolates.
    Real_Array2 m(2, 2);
    // The corner u = 0.125 is half way between x indices 1 and 2, giving 150; u = 0.375 gives 250.
    // Along v, 0 and 1/3 are y indices 1 and 2, adding 10 and 20.
    Density_Map_Section(g, {4, 3, 2}, 1, 1, {0.125f, 0, 0.375f, 1.0f / 3.0f}, {2, 2}, m);
    EXPECT_NEAR(m(1, 1), 150.0f + 10.0f + 1.0f, 1e-3f);
    EXPECT_NEAR(m(2, 2), 250.0f + 20.0f + 1.0f, 1e-3f);
}

TEST(DensityMapSection, InvalidInputLeavesZeros) {
    const Density_Grid g = indexed_grid(2, 2, 2);
    Real_Array2 s(3, 3);
    // Filling with 5 first proves that the call with the unknown axis code 4 writes zeros instead
    // of leaving the array untouched.
    s.v.assign(9, 5.0f);
    Density_Map_Section(g, {2, 2, 2}, 4, 1, {0, 0, 1, 1}, {3, 3}, s);
    for (float v : s.v) EXPECT_EQ(v, 0.0f);
    // A single point along u spans no interval, so this request also ends in zeros.
    Density_Map_Section(g, {2, 2, 2}, 1, 1, {0, 0, 1, 1}, {1, 3}, s);
    for (float v : s.v) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace odx
