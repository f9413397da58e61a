#pragma once
// Contouring of a grid z[i + nx * j] in grid coordinates (i, j): lines by marching squares
// with linear interpolation along the cell edges (a saddle is split by the value at the
// centre of its cell), and the polygons of a band between two levels, bounded by the same
// chords between edge crossings (a saddle cell in four triangles about its centre value).
// Cells with a value that is not finite are left out.
#include <array>
#include <functional>
#include <span>
#include <vector>

namespace gui::draw {

using Segment = std::array<double, 4>;  // i0 j0 i1 j1
std::vector<Segment> contour_segments(std::span<const float> z, int nx, int ny, double level);
// Calls back with each polygon (i, j corners) where lo < z <= hi.
void band_polygons(std::span<const float> z, int nx, int ny, double lo, double hi,
                   const std::function<void(const std::vector<double>&, const std::vector<double>&)>& polygon);

}  // namespace gui::draw
