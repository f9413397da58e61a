#pragma once
// Single steps of cube-cell polygonisation: the configuration index of the corner
// flags, the flags of an index and the crossing of a level on a cube edge. Corners
// and edges are numbered as in the iso-surface mesh.
#include <array>

#include "geometry3d/vec3_types.h"

namespace odx {

// Sum of flag(k) 2^(k-1), folded into 128..255 (upper) or 0..127 by 255 - c.
int Cube_Configuration_Index(const std::array<int, 8>& flags, bool upper);

// Bit k-1 of index for the corners k = 1..8.
std::array<int, 8> Cube_Corner_Bits(int index);

// Point of the unit cube on the edge (1..12) where the level lies between the values
// at its start and end corners; the middle of the edge when they differ by 1.0e-5
// or less; (0, 0, 0) for another edge number.
Vec3 Cube_Edge_Crossing(int edge, float level, float v1, float v2, float v3, float v4, float v5, float v6, float v7,
                        float v8);

}  // namespace odx
