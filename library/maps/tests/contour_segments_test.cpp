// Contour segments: the triangle cases, level numbers and the store limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "maps/contour_segments.h"

namespace odx {
namespace {

struct Grid2 {
    std::vector<float> d, x, y;
};

// 2 x 2 values (one cell) at x, y = 0, 1.
Grid2 cell(float d11, float d21, float d12, float d22) { return {{d11, d21, d12, d22}, {0, 1}, {0, 1}}; }

TEST(ZeroCrossing, LineThroughTwoPoints) {
    const float h[3] = {-1.0f, 3.0f, 0.0f};
    const float c[3] = {2.0f, 6.0f, 0.0f};
    EXPECT_FLOAT_EQ(Zero_Crossing(0, 1, h, c), 3.0f);
    EXPECT_FLOAT_EQ(Zero_Crossing(1, 0, h, c), 3.0f);
}

TEST(ContourSegments, FlatCellAtTheLevelDrawsItsSides) {
    const Grid2 g = cell(2, 2, 2, 2);
    const float z[1] = {2.0f};
    int count = 0;
    std::vector<Contour_Point> s;
    Contour_Segments(g.d, 1, 2, 1, 2, g.x, g.y, z, count, s);
    ASSERT_EQ(count, 8);
    // Case 3: vertex 3 (corner m+1) to vertex 1 (corner m).
    EXPECT_EQ(s[0], (Contour_Point{1, 0, 1}));
    EXPECT_EQ(s[1], (Contour_Point{0, 0, 1}));
    EXPECT_EQ(s[6], (Contour_Point{0, 0, 1}));
    EXPECT_EQ(s[7], (Contour_Point{0, 1, 1}));
}

TEST(ContourSegments, LevelAtOneCornerAboveTheRestDrawsNothing) {
    const Grid2 g = cell(5, 1, 1, 1);
    const float z[1] = {5.0f};
    int count = 0;
    std::vector<Contour_Point> s;
    Contour_Segments(g.d, 1, 2, 1, 2, g.x, g.y, z, count, s);
    EXPECT_EQ(count, 0);
    const float outside[2] = {6.0f, 7.0f};
    Contour_Segments(g.d, 1, 2, 1, 2, g.x, g.y, outside, count, s);
    EXPECT_EQ(count, 0);
}

TEST(ContourSegments, OneCornerAboveGivesTwoSegments) {
    // Corner 1 at 4, the others 0; at level 1.5 the centre (1) is below.
    const Grid2 g = cell(4, 0, 0, 0);
    const float z[2] = {0.5f, 1.5f};
    int count = 6;  // continues after earlier points
    std::vector<Contour_Point> s(Max_Contour_Points);
    Contour_Segments(g.d, 1, 2, 1, 2, g.x, g.y, z, count, s);
    // Level 2: two segments, one from each triangle at corner 1.
    int level2 = 0;
    for (int p = 6; p < count; ++p)
        if (s[p][2] == 2.0f) ++level2;
    EXPECT_EQ(level2, 4);
    // Corner heights 2.5, -1.5, -1.5, -1.5 and centre -0.5. Triangle m = 1 (case 9):
    // edge 2-1 crossing at x = 0.625, then the diagonal at 5/6 of the way to the centre;
    // triangle m = 4 (case 8): the diagonal, then edge 1-4 at y = 0.625.
    const int p = count - 4;
    const float on_diag = 2.5f / 3.0f * 0.5f;
    EXPECT_NEAR(s[p][0], 0.625f, 1e-6f);
    EXPECT_NEAR(s[p][1], 0.0f, 1e-6f);
    EXPECT_NEAR(s[p + 1][0], on_diag, 1e-6f);
    EXPECT_NEAR(s[p + 1][1], on_diag, 1e-6f);
    EXPECT_NEAR(s[p + 2][0], on_diag, 1e-6f);
    EXPECT_NEAR(s[p + 3][0], 0.0f, 1e-6f);
    EXPECT_NEAR(s[p + 3][1], 0.625f, 1e-6f);
}

TEST(ContourSegments, StoreFillsToTheLimit) {
    const Grid2 g = cell(2, 2, 2, 2);
    const float z[1] = {2.0f};
    int count = Max_Contour_Points - 2;
    std::vector<Contour_Point> s;
    Contour_Segments(g.d, 1, 2, 1, 2, g.x, g.y, z, count, s);
    EXPECT_EQ(count, Max_Contour_Points);
    EXPECT_EQ(s[Max_Contour_Points - 1][2], 1.0f);
}

TEST(ContourSegments, CellOrderFromTheTopRow) {
    // 3 x 3 grid, values = j: level 2 lies on the row j = 2.
    std::vector<float> d;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) d.push_back(static_cast<float>(j));
    const float x[3] = {0, 1, 2};
    const float y[3] = {10, 20, 30};
    const float z[1] = {2.5f};
    int count = 0;
    std::vector<Contour_Point> s;
    Contour_Segments(d, 1, 3, 1, 3, x, y, z, count, s);
    ASSERT_GT(count, 0);
    for (int p = 0; p < count; ++p) {
        EXPECT_GE(s[p][1], 20.0f);
        EXPECT_LE(s[p][1], 30.0f);
    }
    // Every segment lies on y = 25 (the level is half way between rows 2 and 3).
    for (int p = 0; p < count; ++p) EXPECT_NEAR(s[p][1], 25.0f, 1e-4f);
    EXPECT_EQ(count % 2, 0);
}

}  // namespace
}  // namespace odx
