#include "state/clear_written.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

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

namespace korvane {
namespace {

// Work arrays of every element width, with odd lengths and their last element set.
template <class T>
void check_cleared(int n) {
    Dyn_Array<T> a;
    a.allocated = true;
    a.n1 = n;
    a.data.assign(static_cast<std::size_t>(n), T{});
    a.data[0] = T(1);
    a.data[static_cast<std::size_t>(n / 2)] = T(3);
    a.data.back() = T(-2);
    Clear_Written(a);
    const std::vector<T> zero(static_cast<std::size_t>(n), T{});
    EXPECT_EQ(std::memcmp(a.data.data(), zero.data(), sizeof(T) * zero.size()), 0) << sizeof(T) << " " << n;
}

TEST(ClearWritten, ClearsWorkArraysOfEveryWidth) {
    for (int n : {1, 15, 16, 17, 1001}) {
        check_cleared<char>(n);
        check_cleared<std::int8_t>(n);
        check_cleared<int>(n);
        check_cleared<float>(n);
        check_cleared<double>(n);
    }
    Dyn_Array<double> d;
    d.allocated = true;
    d.data.assign(9, 0.0);
    d.data[8] = -0.0;
    Clear_Written(d);
    EXPECT_FALSE(std::signbit(d.data[8]));
    Dyn_Array<float> none;  // not allocated: nothing to do
    Clear_Written(none);
    EXPECT_TRUE(none.data.empty());
}

}  // namespace
}  // namespace korvane
