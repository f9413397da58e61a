#pragma once
// Checks of operators read from outside files before they are used.
#include <cstdint>
#include <cstdlib>

#include "geometry3d/vec3_types.h"

namespace odx {

// A rotation read from an operator text is a symmetry rotation only when its
// entries are small integers and its determinant is +1 or -1 (huge
// coefficients would overflow every product formed with it).
inline bool Is_Sound_Rotation(const Mat3i& r) {
    for (const auto& row : r)
        for (int v : row)
            if (v < -12 || v > 12) return false;
    auto e = [&](int i, int j) { return static_cast<std::int64_t>(r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]); };
    std::int64_t d = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                     e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
    return d == 1 || d == -1;
}

}  // namespace odx
