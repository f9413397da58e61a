// Cube-cell configuration index, corner bits and edge crossings.
#include <gtest/gtest.h>

#include "maps/cube_cells.h"

namespace odx {
namespace {

// Corner n adds 2^(n-1), so corners 1 and 7 give 1 + 64 = 65. The flag picks the half the index
// must land in, 128 to 255 for true and 0 to 127 for false. An index in the other half becomes 255
// minus itself: 65 turns into 190, and 128 into 127.
TEST(CubeConfigurationIndex, FoldsIntoTheChosenHalf) {
    const std::array<int, 8> all{1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(Cube_Configuration_Index(all, true), 255);
    EXPECT_EQ(Cube_Configuration_Index(all, false), 0);
    const std::array<int, 8> c65{1, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(Cube_Configuration_Index(c65, false), 65);
    EXPECT_EQ(Cube_Configuration_Index(c65, true), 190);
    const std::array<int, 8> c128{0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(Cube_Configuration_Index(c128, false), 127);
    EXPECT_EQ(Cube_Configuration_Index(c128, true), 128);
}

TEST(CubeCornerBits, RoundTrip) {
    EXPECT_EQ(Cube_Corner_Bits(5), (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Cube_Corner_Bits(255), (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    // A configuration survives the round trip only with the flag of its own half, hence the two
    // loops.
    for (int c = 0; c <= 127; ++c) EXPECT_EQ(Cube_Configuration_Index(Cube_Corner_Bits(c), false), c);
    for (int c = 128; c <= 255; ++c) EXPECT_EQ(Cube_Configuration_Index(Cube_Corner_Bits(c), true), c);
}

TEST(CubeEdgeCrossing, Cases) {
    // Values 0 at corners 1..4, 4 at corners 5..8.
    EXPECT_EQ(Cube_Edge_Crossing(12, 1.0f, 0, 0, 2, 0, 0, 0, 2, 0), (Vec3{1, 1, 0.5f}));
    // Edge numbers outside 1 to 12 yield the zero vector.
    EXPECT_EQ(Cube_Edge_Crossing(13, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0), (Vec3{0, 0, 0}));
    EXPECT_EQ(Cube_Edge_Crossing(0, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0), (Vec3{0, 0, 0}));
    // Level 1 lies a quarter of the way from 0 at corner 1 to 4 at corner 5, so z is 0.25.
    EXPECT_EQ(Cube_Edge_Crossing(9, 1.0f, 0, 0, 0, 0, 4, 4, 4, 4), (Vec3{0, 0, 0.25f}));
    // Falling values: the point is measured from the start corner's value.
    EXPECT_EQ(Cube_Edge_Crossing(9, 1.0f, 4, 0, 0, 0, 0, 0, 0, 0), (Vec3{0, 0, 0.75f}));
    // Edge 7 runs from corner 8 to corner 7.
    EXPECT_EQ(Cube_Edge_Crossing(7, 3.0f, 0, 0, 0, 0, 0, 0, 4, 0), (Vec3{0.75f, 1, 1}));
    EXPECT_EQ(Cube_Edge_Crossing(3, 1.0f, 0, 0, 0, 2, 0, 0, 0, 0), (Vec3{0.5f, 1, 0}));
}

}  // namespace
}  // namespace odx
