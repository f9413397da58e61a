// Cube-cell configuration indices, corner bits and edge crossings.
#include "maps/cube_cells.h"

#include <algorithm>
#include <cmath>

namespace odx {

int Cube_Configuration_Index(const std::array<int, 8>& flags, bool upper) {
    int c = 0;
    for (int k = 0; k < 8; ++k) c += flags[static_cast<std::size_t>(k)] * (1 << k);
    if (upper && c <= 127) return 255 - c;
    if (!upper && c >= 128) return 255 - c;
    return c;
}

std::array<int, 8> Cube_Corner_Bits(int index) {
    std::array<int, 8> bits{};
    int r = index;
    for (int k = 7; k >= 1; --k) {
        bits[static_cast<std::size_t>(k)] = r / (1 << k);
        r -= (1 << k) * bits[static_cast<std::size_t>(k)];
    }
    bits[0] = r;
    return bits;
}

Vec3 Cube_Edge_Crossing(int edge, float level, float v1, float v2, float v3, float v4, float v5, float v6, float v7,
                        float v8) {
    struct Edge {
        int axis;  // varying coordinate
        Vec3 fixed;
        int start, end;
    };
    static constexpr Edge edges[12] = {{0, {0, 0, 0}, 1, 2}, {1, {1, 0, 0}, 2, 3}, {0, {0, 1, 0}, 4, 3},
                                       {1, {0, 0, 0}, 1, 4}, {0, {0, 0, 1}, 5, 6}, {1, {1, 0, 1}, 6, 7},
                                       {0, {0, 1, 1}, 8, 7}, {1, {0, 0, 1}, 5, 8}, {2, {0, 0, 0}, 1, 5},
                                       {2, {1, 0, 0}, 2, 6}, {2, {0, 1, 0}, 4, 8}, {2, {1, 1, 0}, 3, 7}};
    if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
    const float v[8] = {v1, v2, v3, v4, v5, v6, v7, v8};
    const Edge& e = edges[edge - 1];
    Vec3 p = e.fixed;
    const float a = v[e.start - 1];
    const float b = v[e.end - 1];
    // equal corner values would divide by zero in (level - a) / (b - a)
    if (std::fabs(std::max(a, b) - std::min(a, b)) <= 1.0e-5f) {
        p[static_cast<std::size_t>(e.axis)] = 0.5f;
    } else {
        // Measured from the start corner, so the point follows the values along the edge.
        p[static_cast<std::size_t>(e.axis)] = (level - a) / (b - a);
    }
    return p;
}

}  // namespace odx
