#include "state/clear_written.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace korvane {
namespace {

TEST(ClearWritten, SetsEveryElementToPositiveZero) {
    // 37 elements: two full stretches of 16 and a short one.
    std::array<float, 37> f{};
    f[0] = 1.0f;
    f[17] = -0.0f;  // a negative zero is written as +0
    f[31] = std::numeric_limits<float>::quiet_NaN();
    f[36] = 1.0e-42f;
    Clear_Written(f);
    const std::array<float, 37> zero{};
    EXPECT_EQ(std::memcmp(f.data(), zero.data(), sizeof f), 0);
    std::array<int, 20> n{};
    n[19] = -7;
    n[3] = 1;
    Clear_Written(n);
    for (int v : n) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace korvane
