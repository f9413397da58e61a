#pragma once
// Clearing of the large fixed tables of the run state (the slots of 16 phases in 80
// patterns) that writes only the stretches holding something, so that the parts a run
// never uses are never written and stay out of the resident memory.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace korvane {

// Sets every element to 0 (+0 for floats), writing only the stretches of 64 bytes that
// are not all zero bits already.
template <class T, std::size_t N>
void Clear_Written(std::array<T, N>& a) {
    static_assert(sizeof(T) == 4, "four-byte elements");
    constexpr std::size_t block = 16;
    for (std::size_t i = 0; i < N; i += block) {
        const std::size_t n = std::min(block, N - i);
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < n; ++k) bits |= std::bit_cast<std::uint32_t>(a[i + k]);
        if (bits != 0) std::fill_n(a.begin() + static_cast<std::ptrdiff_t>(i), n, T{});
    }
}

}  // namespace korvane
