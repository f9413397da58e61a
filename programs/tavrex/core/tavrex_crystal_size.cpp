/*
 * Derives the smallest, middle and largest crystal dimension, leaving the order of the three
 * originals unchanged.
 */
#include "tavrex/core/tavrex_crystal_size.h"

#include <algorithm>

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

void get_crystal_size_min_max() {
    if (debug.debug_level_2) write_debug_trace(2, "get_crystal_size_min_max");
    auto& c = crystal_dimensions;
    const auto& d = c.d;
    c.minimum = std::min({d[0], d[1], d[2]});
    c.maximum = std::max({d[0], d[1], d[2]});
    int lo = static_cast<int>(std::min_element(d.begin(), d.end()) - d.begin());
    int hi = static_cast<int>(std::max_element(d.begin(), d.end()) - d.begin());
    c.medium = d[2];
    // Keeps the index that is neither lo nor hi: 0.3, 0.1, 0.2 gives hi 0 and lo 1, so 0.2.
    for (int i = 0; i < 3; ++i)
        if (i != lo && i != hi) c.medium = d[i];
}

}  // namespace tavrex
