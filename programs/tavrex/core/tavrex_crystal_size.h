#pragma once
// The crystal's dimensions, given with SIZE or read from a P4P file's CSIZE record.
#include <array>

namespace tavrex {

// The three dimensions of the crystal (mm) as typed with SIZE, sorted, and the volume
// (mm3) and radius of the sphere of the same volume (mm).
struct crystal_dimensions_type {
    std::array<float, 3> d{};
    float minimum = 0.0f, medium = 0.0f, maximum = 0.0f;
    bool keyword_SIZE = false;
    float crystal_volume = 0.0f;             // mm3
    float crystal_equivalent_radius = 0.0f;  // mm, radius of the sphere of that volume
};
inline crystal_dimensions_type crystal_dimensions;
inline std::array<float, 3>& crystal_size() { return crystal_dimensions.d; }

// The smallest, middle and largest of the three dimensions.
void get_crystal_size_min_max();

}  // namespace tavrex
