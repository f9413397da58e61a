// Contour segments by the four-triangle cell scheme.
#include "maps/contour_segments.h"

#include <algorithm>
#include <cstddef>

namespace odx {

// Turns a gridded map into unconnected line segments, two stored points per segment.
// Contour_Segments walks the cells, tests the levels against a cell's value range, and looks up in
// a sign table how a level crosses the four triangles around the cell centre. Zero_Crossing then
// gives the x and y of a crossing on a triangle side by linear interpolation; its two heights must
// differ, which holds because the table asks for it on sides whose ends have opposite signs.
// Results are appended at count, so successive calls can share one point list.
float Zero_Crossing(int p1, int p2, std::span<const float> h, std::span<const float> c) {
    const auto a = static_cast<std::size_t>(p1);
    const auto b = static_cast<std::size_t>(p2);
    return (h[b] * c[a] - h[a] * c[b]) / (h[b] - h[a]);
}

void Contour_Segments(std::span<const float> d, int ilb, int iub, int jlb, int jub, std::span<const float> x,
                      std::span<const float> y, std::span<const float> z, int& count, std::vector<Contour_Point>& s) {
    // Case by the signs (+1 offset) of vertex 3, vertex 2 and vertex 1.
    static constexpr int cases[3][3][3] = {{{0, 0, 9}, {0, 1, 5}, {7, 4, 8}},
                                           {{0, 3, 6}, {2, 3, 2}, {6, 3, 0}},
                                           {{8, 4, 7}, {5, 1, 0}, {9, 0, 0}}};
    const int nc = static_cast<int>(z.size());
    // These checks come before s is resized, so a rejected call leaves both s and count as they
    // were.
    if (nc < 1 || iub <= ilb || jub <= jlb) return;
    const std::size_t ni = static_cast<std::size_t>(iub - ilb + 1);
    const std::size_t nj = static_cast<std::size_t>(jub - jlb + 1);
    if (d.size() < ni * nj || x.size() < ni || y.size() < nj) return;
    if (static_cast<int>(s.size()) < Max_Contour_Points) s.resize(static_cast<std::size_t>(Max_Contour_Points));
    auto D = [&](int i, int j) {
        return d[static_cast<std::size_t>(i - ilb) + ni * static_cast<std::size_t>(j - jlb)];
    };
    auto X = [&](int i) { return x[static_cast<std::size_t>(i - ilb)]; };
    auto Y = [&](int j) { return y[static_cast<std::size_t>(j - jlb)]; };
    // Corner offsets run round the cell: (i,j), (i+1,j), (i+1,j+1), (i,j+1). Neighbours in this
    // order share a cell side, which the triangle loop relies on.
    static constexpr int di[4] = {0, 1, 1, 0};
    static constexpr int dj[4] = {0, 0, 1, 1};

    for (int j = jub - 1; j >= jlb; --j) {
        for (int i = ilb; i <= iub - 1; ++i) {
            float corner[4];
            for (int m = 0; m < 4; ++m) corner[m] = D(i + di[m], j + dj[m]);
            const float dmin = std::min(std::min(corner[0], corner[1]), std::min(corner[2], corner[3]));
            const float dmax = std::max(std::max(corner[0], corner[1]), std::max(corner[2], corner[3]));
            // Quick rejection of the whole cell against the first and last level; it is valid
            // because the levels ascend.
            if (!(dmax >= z[0] && z[static_cast<std::size_t>(nc - 1)] >= dmin)) continue;
            for (int k = 0; k < nc; ++k) {
                const float level = z[static_cast<std::size_t>(k)];
                // Equality is kept, since a level that just touches a corner can still run along a
                // side of the cell.
                if (!(level >= dmin && level <= dmax)) continue;
                float h[5];
                float xh[5];
                float yh[5];
                int sg[5];
                for (int m = 1; m <= 4; ++m) {
                    h[m] = corner[m - 1] - level;
                    xh[m] = X(i + di[m - 1]);
                    yh[m] = Y(j + dj[m - 1]);
                }
                // Slot 0 is the cell centre, with the mean of the four corner heights; slots 1 to
                // 4 are the corners.
                h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
                xh[0] = 0.5f * (X(i) + X(i + 1));
                yh[0] = 0.5f * (Y(j) + Y(j + 1));
                for (int m = 0; m <= 4; ++m) sg[m] = h[m] > 0.0f ? 1 : (h[m] < 0.0f ? -1 : 0);
                for (int m = 1; m <= 4; ++m) {
                    const int m1 = m;
                    const int m2 = 0;
                    // The triangle is corner m, centre, next corner, and corner 4 closes the ring
                    // with corner 1.
                    const int m3 = m == 4 ? 1 : m + 1;
                    // For corner values 1, 3, 3, 1 at level 2 the heights are -1, 1, 1, -1 and the
                    // centre is 0. Triangle 1 has signs -1, 0, +1 and gives case 5, a segment from
                    // the centre to the middle of the lower side. Triangle 3 gives case 5 as well,
                    // towards the upper side; triangles 2 and 4 give 0.
                    const int cs = cases[sg[m3] + 1][sg[m2] + 1][sg[m1] + 1];
                    if (cs == 0) continue;
                    // Triangle vertices 1..3 as heights and coordinates.
                    const float th[3] = {h[m1], h[m2], h[m3]};
                    const float tx[3] = {xh[m1], xh[m2], xh[m3]};
                    const float ty[3] = {yh[m1], yh[m2], yh[m3]};
                    auto vertex = [&](int v, float& px, float& py) {
                        px = tx[v - 1];
                        py = ty[v - 1];
                    };
                    auto cross = [&](int a, int b, float& px, float& py) {
                        px = Zero_Crossing(a - 1, b - 1, th, tx);
                        py = Zero_Crossing(a - 1, b - 1, th, ty);
                    };
                    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    switch (cs) {
                        case 1: vertex(1, x1, y1); vertex(2, x2, y2); break;
                        case 2: vertex(2, x1, y1); vertex(3, x2, y2); break;
                        case 3: vertex(3, x1, y1); vertex(1, x2, y2); break;
                        case 4: vertex(1, x1, y1); cross(2, 3, x2, y2); break;
                        case 5: vertex(2, x1, y1); cross(3, 1, x2, y2); break;
                        case 6: vertex(3, x1, y1); cross(1, 2, x2, y2); break;
                        case 7: cross(1, 2, x1, y1); cross(2, 3, x2, y2); break;
                        case 8: cross(2, 3, x1, y1); cross(3, 1, x2, y2); break;
                        default: cross(3, 1, x1, y1); cross(1, 2, x2, y2); break;
                    }
                    // The last pair that fits starts at 499998. When the list is full the scan
                    // goes on but count stays put.
                    if (count < 0 || count > Max_Contour_Points - 2) continue;
                    const float lk = static_cast<float>(k + 1);
                    s[static_cast<std::size_t>(count)] = {x1, y1, lk};
                    s[static_cast<std::size_t>(count) + 1] = {x2, y2, lk};
                    count += 2;
                }
            }
        }
    }
}

}  // namespace odx
