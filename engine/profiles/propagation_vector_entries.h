#pragma once
// The derivative entries of a satellite's propagation vector: each component adds to an
// index of H, and so moves Q = 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k by
// dQ/dH of that index.
#include <array>
#include <cstddef>
#include <span>

namespace korvane {

// Adds sign(c) factor dQ/dH(c) to the entry of parameter num[c] (at [num[c]-1], np entries)
// of each component c; a component without a refined parameter (0) adds nothing.
// metric: A..F; H: the indices with the vector added.
inline void Add_Vector_Entries(const int* num, const std::array<float, 3>& sign, const std::array<float, 6>& metric,
                               const std::array<float, 3>& H, float factor, int np, std::span<float> dersto) {
    const auto [A, B, C, D, E, F] = metric;
    const float h = H[0], k = H[1], l = H[2];
    const float dQ[3] = {2.0f * A * h + F * k + E * l, 2.0f * B * k + D * l + F * h, 2.0f * C * l + D * k + E * h};
    for (int c = 0; c < 3; ++c) {
        const int n = num[c];
        if (n > 0 && n <= np)
            dersto[static_cast<std::size_t>(n - 1)] += sign[static_cast<std::size_t>(c)] * factor * dQ[c];
    }
}

}  // namespace korvane
