#include "state/clear_written.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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

namespace korvane {
namespace {

// One column of a two-column point array set back to zero: every element of the column
// is +0, the other column keeps its values, and the whole pages inside the column are
// handed back (not resident) rather than written.
TEST(ClearRange, ZerosOneColumnAndHandsBackItsWholePages) {
    struct Case {
        std::size_t rows;
        int column;
    };
    const long page = sysconf(_SC_PAGESIZE);
    for (const Case c : {Case{70000, 0}, Case{70000, 1}, Case{5001, 1}, Case{100, 1}}) {
        SCOPED_TRACE(c.rows);
        Dyn_Array<float> a;
        a.allocated = true;
        a.n1 = static_cast<int>(c.rows);
        a.n2 = 2;
        a.rank = 2;
        a.data.resize(2 * c.rows);
        for (std::size_t i = 0; i < a.data.size(); ++i) a.data[i] = i % 3 == 0 ? -0.0f : 1.0f + static_cast<float>(i);
        Clear_Range(a, a.column_size() * static_cast<std::size_t>(c.column), a.column_size());
        if (c.rows * sizeof(float) >= 4 * static_cast<std::size_t>(page)) {
            // A page well inside the column is out of memory again.
            auto* mid = reinterpret_cast<unsigned char*>(&a.data[static_cast<std::size_t>(c.column) * c.rows + c.rows / 2]);
            auto* start = reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(mid) / page * page);
            unsigned char in = 1;
            ASSERT_EQ(mincore(start, static_cast<std::size_t>(page), &in), 0);
            EXPECT_EQ(in & 1, 0);
        }
        for (std::size_t i = 0; i < c.rows; ++i) {
            const float v = a(static_cast<int>(i), c.column);
            ASSERT_TRUE(v == 0.0f && !std::signbit(v)) << i;
        }
        for (std::size_t i = 0; i < c.rows; ++i) {
            const std::size_t k = static_cast<std::size_t>(1 - c.column) * c.rows + i;
            const float want = k % 3 == 0 ? -0.0f : 1.0f + static_cast<float>(k);
            ASSERT_EQ(std::memcmp(&a.data[k], &want, sizeof want), 0) << k;
        }
    }
}

}  // namespace
}  // namespace korvane
