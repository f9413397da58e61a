#pragma once
// Contour lines of a two-dimensional grid as straight segments: each cell is cut
// into four triangles through its centre and a 27-entry case table decides the
// segment the level draws in each triangle.
#include <array>
#include <span>
#include <vector>

namespace odx {

inline constexpr int Max_Contour_Points = 500000;

// One stored point: x, y and the level number (1-based, as a real).
using Contour_Point = std::array<float, 3>;

// (H(p2) C(p1) - H(p1) C(p2)) / (H(p2) - H(p1)): where the line through the two
// points reaches height 0. H and C indexed from 0.
float Zero_Crossing(int p1, int p2, std::span<const float> h, std::span<const float> c);

// Segments of d (values (i, j), i = ilb..iub fastest, j = jlb..jub) at the levels z
// (ascending), on grid lines x (ilb..iub) and y (jlb..jub). Each segment takes two
// points of s after the count already stored; s is made Max_Contour_Points long and
// a segment that does not fit is dropped. A grid smaller than its bounds, or
// coordinate arrays shorter than them, store nothing.
void Contour_Segments(std::span<const float> d, int ilb, int iub, int jlb, int jub, std::span<const float> x,
                      std::span<const float> y, std::span<const float> z, int& count, std::vector<Contour_Point>& s);

}  // namespace odx
