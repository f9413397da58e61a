/*
 * Checks that page-backed tables and work arrays read as zeros at first and again after a reset,
 * and that a table's reset also gives its pages back. Residency is asked of the system through
 * mincore, so those checks come before the loops that read the whole table.
 */
#include "state/zero_page_table.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "state/clear_written.h"

namespace korvane {
namespace {

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// Pages of [p, p + bytes) in memory now.
std::size_t resident_pages(const void* p, std::size_t bytes) {
    const std::size_t page = page_size();
    const auto first = reinterpret_cast<std::uintptr_t>(p) / page * page;
    // Counts every page the range touches, partial ones included: with pages of 4096, 100 bytes
    // starting at 4090 span two pages.
    const std::size_t n = (reinterpret_cast<std::uintptr_t>(p) + bytes - first + page - 1) / page;
    std::vector<unsigned char> in(n);
    if (mincore(reinterpret_cast<void*>(first), n * page, in.data()) != 0) return SIZE_MAX;
    std::size_t k = 0;
    for (unsigned char c : in) k += c & 1;
    return k;
}

using Table = std::array<std::array<float, 1000>, 300>;   // 1.2 MB

TEST(ZeroPageTable, ComesZeroAndComesBackZeroWithoutItsPages) {
    Table& t = Zero_Page_Table<Table>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&t) % page_size(), 0u);
    EXPECT_EQ(resident_pages(&t, sizeof t), 0u);
    EXPECT_EQ(t[299][999], 0.0f);
    t[0][0] = 1.0f;
    // Negative zero equals 0.0f but has its sign bit set, so the bitwise check after the reset
    // shows whether it was really cleared.
    t[150][7] = -0.0f;
    t[299][999] = 3.0f;
    // The three writes lie about 600000 bytes apart, so they fall on at least three pages.
    EXPECT_GE(resident_pages(&t, sizeof t), 3u);
    Reset_Zero_Page_Table(t);
    EXPECT_EQ(resident_pages(&t, sizeof t), 0u);
    for (const auto& row : t)
        for (float v : row) ASSERT_EQ(std::bit_cast<std::uint32_t>(v), 0u);
    // And again, after a second use.
    t[42][42] = 5.0f;
    Reset_Zero_Page_Table(t);
    EXPECT_EQ(t[42][42], 0.0f);
}

// A large work array goes back as zero pages and its partial last page is written; a
// small one (on the heap) is written where it holds something.
template <class T>
void check_work_array(std::size_t n, std::size_t capacity) {
    Dyn_Array<T> a;
    a.allocated = true;
    a.n1 = static_cast<int>(n);
    // Reserving first fixes the capacity, so the resize stays in that block and spare room lies
    // behind the last element.
    a.data.reserve(capacity);
    a.data.resize(n);
    a.data[0] = T(1);
    a.data[n / 2] = T(2);
    // The last element is set so that a clear that stops at the last whole page is noticed.
    a.data[n - 1] = T(-3);
    Clear_Written(a);
    ASSERT_EQ(a.data.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(a.data[i], T{}) << sizeof(T) << " " << n << " " << i;
}

TEST(ZeroPageTable, WorkArraysOfPagesAreClearedWhatEverTheirCapacity) {
    const std::size_t page = page_size();
    // Sizes count elements: 100 makes a small array, and the odd remainders leave a last page only
    // partly filled.
    for (std::size_t n : {std::size_t{100}, page, 3 * page + 5, 40 * page + 1})
        for (std::size_t extra : {std::size_t{0}, std::size_t{7}, 2 * page}) {
            check_work_array<float>(n, n + extra);
            check_work_array<double>(n, n + extra);
            check_work_array<std::int8_t>(n, n + extra);
        }
}

}  // namespace
}  // namespace korvane
