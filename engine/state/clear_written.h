#pragma once
// Clearing of the large tables and work arrays of the run state that writes only the
// stretches holding something, so that the parts a run never uses are never written
// and stay out of the resident memory.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "state/dynamic_array.h"

namespace korvane {

// Coverage-guided fuzzing would trace every comparison and check every load of these loops
// over megabytes of run arrays at each input; they hold no branch worth tracing.
#if defined(__clang__)
#define KORVANE_NO_COVERAGE __attribute__((no_sanitize("coverage", "address")))
#else
#define KORVANE_NO_COVERAGE
#endif

// Sets n elements from p to 0 (+0 for floats), writing only the stretches of 64 bytes
// that are not all zero bits already.
template <class T>
KORVANE_NO_COVERAGE void Clear_Written(T* p, std::size_t n) {
    static_assert(std::is_arithmetic_v<T>, "plain numbers");
    constexpr std::size_t block = 64 / sizeof(T) > 0 ? 64 / sizeof(T) : 1;
    constexpr std::size_t page = 64 * block;   // 4 KB looked at in one comparison first
    static constexpr unsigned char zeros[64 * 64] = {};
    for (std::size_t j = 0; j < n; j += page) {
        const std::size_t end = std::min(n, j + page);
        if (std::memcmp(p + j, zeros, (end - j) * sizeof(T)) == 0) continue;
        for (std::size_t i = j; i < end; i += block) {
            const std::size_t m = std::min(block, end - i);
            if (std::memcmp(p + i, zeros, m * sizeof(T)) != 0) std::fill_n(p + i, m, T{});
        }
    }
}

template <class T, std::size_t N>
void Clear_Written(std::array<T, N>& a) {
    Clear_Written(a.data(), N);
}

// All elements of an allocated work array of numbers; the whole pages of a large one
// go back to the system as zero pages (Zero_Allocator::zero_pages).
template <class T>
void Clear_Written(Dyn_Array<T>& a) {
    if (!a.allocated) return;
    T* p = a.data.data();
    const std::size_t n = a.data.size();
    const std::size_t done = Zero_Allocator<T>::zero_pages(p, n, a.data.capacity());
    Clear_Written(p + done, n - done);
}

}  // namespace korvane
