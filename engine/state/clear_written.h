#pragma once
// Clearing of the large tables and work arrays of the run state that writes only the
// stretches holding something, so that the parts a run never uses are never written
// and stay out of the resident memory.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "state/dynamic_array.h"

namespace korvane {

// Sets n elements from p to 0 (+0 for floats), writing only the stretches of 64 bytes
// that are not all zero bits already.
template <class T>
void Clear_Written(T* p, std::size_t n) {
    static_assert(std::is_arithmetic_v<T>, "plain numbers");
    constexpr std::size_t block = 64 / sizeof(T) > 0 ? 64 / sizeof(T) : 1;
    using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    static_assert(sizeof(Bits) == sizeof(T), "element of 1, 2, 4 or 8 bytes");
    for (std::size_t i = 0; i < n; i += block) {
        const std::size_t m = std::min(block, n - i);
        Bits bits = 0;
        for (std::size_t k = 0; k < m; ++k) bits |= std::bit_cast<Bits>(p[i + k]);
        if (bits != 0) std::fill_n(p + i, m, T{});
    }
}

template <class T, std::size_t N>
void Clear_Written(std::array<T, N>& a) {
    Clear_Written(a.data(), N);
}

// All elements of an allocated work array of numbers.
template <class T>
void Clear_Written(Dyn_Array<T>& a) {
    if (a.allocated) Clear_Written(a.data.data(), a.data.size());
}

}  // namespace korvane
