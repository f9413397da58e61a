#pragma once
// Clearing of the large tables and work arrays of the run state that writes only the
// stretches holding something, so that the parts a run never uses are never written
// and stay out of the resident memory.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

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

// Elements [first, first + n) of an allocated work array of numbers set to 0 (+0 for
// floats), as one column of the point arrays: where the array has pages of its own, the
// whole pages inside the stretch go back to the system as zero pages and only the two
// part pages at its ends are written.
template <class T>
void Clear_Range(Dyn_Array<T>& a, std::size_t first, std::size_t n) {
    if (!a.allocated || first >= a.data.size()) return;
    n = std::min(n, a.data.size() - first);
    T* p = a.data.data() + first;
    T* end = p + n;
    if (a.data.capacity() * sizeof(T) >= Zero_Allocator<T>::Page_Block_Bytes) {
        static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t lo = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
        const std::uintptr_t hi = reinterpret_cast<std::uintptr_t>(end) / page * page;
        if (lo < hi && madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED) == 0) {
            std::fill(p, reinterpret_cast<T*>(lo), T{});
            std::fill(reinterpret_cast<T*>(hi), end, T{});
            return;
        }
    }
    std::fill(p, end, T{});
}

}  // namespace korvane
