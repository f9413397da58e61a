// Iso-surface mesh of a density grid by cube classification.
#include "maps/isosurface_mesh.h"

#include <algorithm>
#include <cmath>

namespace odx {

namespace {

// Index reduced periodically into 1..n.
int reduce(int index, int n) {
    // The remainder takes the sign of index in C++, so negative values need the shift. With n =
    // 10, index 11 gives 1, 0 gives 10 and -1 gives 9.
    int m = index % n;
    if (m < 0) m += n;
    return m == 0 ? n : m;
}

// Number of edge entries one group of the given type takes up in a case row; the mesh loop uses it
// both to step through the row and to check the space left.
int points_of_type(int type) {
    switch (type) {
        case 1: return 3;
        case 2:
        case 5: return 4;
        case 3:
        case 6: return 7;
        case 4: return 10;
        default: return 0;
    }
}

}  // namespace

// Copies the constant data over the shared table. Calc_Isosurface_Mesh does this on every call, so
// changes made to the table by hand do not survive the next mesh.
void Fill_Isosurface_Case_Table() { Isosurface_Case_Table = detail::Isosurface_Case_Data; }

Vec3 Cube_Edge_Midpoint(int n) {
    // Edges 1 to 4 lie in the lower face, 5 to 8 above them in the same order, and 9 to 12 run
    // along z. The edge numbers in the case table rely on this order.
    static constexpr Vec3 mid[12] = {{0.5f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f},
                                     {0.5f, 0.0f, 1.0f}, {1.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f},
                                     {0.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}};
    if (n < 1 || n > 12) return {0.0f, 0.0f, 0.0f};
    return mid[n - 1];
}

void Calc_Isosurface_Mesh(const Density_Grid& Rho, const std::array<int, 3>& Ngrid, std::span<const float> Levels,
                          std::string_view Mode, std::vector<int>& Npoints, std::vector<Mesh_Point>& Points,
                          const std::optional<std::array<float, 6>>& Limits, const std::optional<std::array<int, 3>>& Steps) {
    Fill_Isosurface_Case_Table();
    const int n[3] = {Ngrid[0], Ngrid[1], Ngrid[2]};
    int first[3];
    int last[3];
    for (int a = 0; a < 3; ++a) {
        float lo = 0.0f;
        float hi = 1.0f;
        if (Limits) {
            lo = std::min((*Limits)[2 * a], (*Limits)[2 * a + 1]);
            hi = std::max((*Limits)[2 * a], (*Limits)[2 * a + 1]);
        }
        const float fn = static_cast<float>(n[a]);
        // Index 1 stands for coordinate 0, and the range is widened at both ends. With 20
        // intervals and limits 0 to 1 it runs from -1 to 21, so cubes start at coordinates from
        // -0.1 to 1.0.
        first[a] = static_cast<int>(std::lround(lo * fn)) - 1;
        last[a] = static_cast<int>(std::lround(hi * fn)) + 1;
    }
    int s[3] = {1, 1, 1};
    if (Steps)
        for (int a = 0; a < 3; ++a) s[a] = std::max((*Steps)[a], 1);
    Isosurface_Steps = {s[0], s[1], s[2]};
    // Only the first two characters of the mode count, blank-padded when shorter.
    char m0 = Mode.size() > 0 ? Mode[0] : ' ';
    char m1 = Mode.size() > 1 ? Mode[1] : ' ';
    // Both letters must share the same case; "Tr" gives polygon groups.
    const bool triangles = (m0 == 'T' && m1 == 'R') || (m0 == 't' && m1 == 'r');

    const int Nlevels = static_cast<int>(Levels.size());
    // Without levels the call ends with Npoints and Points untouched, but the steps have already
    // been recorded.
    if (Nlevels <= 0) return;
    Npoints.assign(Levels.size(), 0);
    // A dimension triple outside the grid's extents gives no points.
    if (n[0] < 1 || n[1] < 1 || n[2] < 1 || n[0] > Rho.nx || n[1] > Rho.ny || n[2] > Rho.nz) return;
    // The array only grows and keeps old entries behind the new ones, so the valid length is the
    // sum of Npoints, not Points.size().
    if (static_cast<int>(Points.size()) < Max_Points) Points.resize(static_cast<std::size_t>(Max_Points));

    const float fx = static_cast<float>(n[0]);
    const float fy = static_cast<float>(n[1]);
    const float fz = static_cast<float>(n[2]);
    // Converts cube units to fractional coordinates: a step of 2 in 20 intervals makes the cube
    // edge 0.1, and a midpoint of 0.5 lies 0.05 from the corner.
    const float ex_scale = static_cast<float>(s[0]) / fx;
    const float ey_scale = static_cast<float>(s[1]) / fy;
    const float ez_scale = static_cast<float>(s[2]) / fz;
    int total = 0;
    for (int L = 0; L < Nlevels; ++L) {
        const float level = Levels[static_cast<std::size_t>(L)];
        for (int i = first[0]; i <= last[0]; i += s[0]) {
            const int i0 = reduce(i, n[0]);
            const int i1 = reduce(i + s[0], n[0]);
            // Uses the unreduced index, while the density is read at the reduced one; the surface
            // thus continues past the cell border instead of folding back.
            const float x0 = static_cast<float>(i - 1) / fx;
            for (int j = first[1]; j <= last[1]; j += s[1]) {
                const int j0 = reduce(j, n[1]);
                const int j1 = reduce(j + s[1], n[1]);
                const float y0 = static_cast<float>(j - 1) / fy;
                for (int k = first[2]; k <= last[2]; k += s[2]) {
                    const int k0 = reduce(k, n[2]);
                    const int k1 = reduce(k + s[2], n[2]);
                    // The corner order fixes the bit numbers of the case index: round the lower
                    // face first, then round the upper one.
                    const float corner[8] = {Rho(i0, j0, k0), Rho(i1, j0, k0), Rho(i1, j1, k0), Rho(i0, j1, k0),
                                             Rho(i0, j0, k1), Rho(i1, j0, k1), Rho(i1, j1, k1), Rho(i0, j1, k1)};
                    int index = 0;
                    for (int c = 0; c < 8; ++c)
                        if (corner[c] >= level) index |= 1 << c;  // NaN counts as below
                    // Complementing the index swaps the corners above and below the level, which
                    // leaves the surface in place and picks the wanted half of the table. With
                    // only the first corner above, polygons use row 1 and triangles row 254.
                    if (triangles && index <= 127) index = 255 - index;
                    if (!triangles && index >= 128) index = 255 - index;
                    const Isosurface_Case& row = Isosurface_Case_Table[static_cast<std::size_t>(index)];
                    const int m = points_of_type(row.Group_Type);
                    const float z0 = static_cast<float>(k - 1) / fz;
                    int slot = 0;
                    for (int g = 0; g < row.Ngroups; ++g) {
                        // The whole group must fit, so no partial polygon is ever stored. The
                        // break leaves only this cube; later cubes are still tried, and a smaller
                        // group may fit.
                        if (total > Max_Points - m) {
                            Density_Map_Error_Flag = true;
                            Density_Map_Error_Message = "The number of points (ntr+" + std::to_string(m) +
                                                        ") is higher than Max_Points: 500000!";
                            break;
                        }
                        for (int e = 0; e < m; ++e) {
                            // slot is not reset between groups, because their edge numbers follow
                            // one another in the row.
                            const Vec3 mid = Cube_Edge_Midpoint(row.Edges[static_cast<std::size_t>(slot++)]);
                            Points[static_cast<std::size_t>(total)] = {mid[0] * ex_scale + x0, mid[1] * ey_scale + y0,
                                                                       mid[2] * ez_scale + z0,
                                                                       static_cast<float>(row.Group_Type)};
                            ++total;
                            ++Npoints[static_cast<std::size_t>(L)];
                        }
                    }
                }
            }
        }
    }
}

void Density_Isosurface_Mesh(const Density_Grid& rho, const std::array<int, 3>& ngrid, std::span<const float> levels,
                             std::string_view mode, std::vector<int>& npoints, std::vector<Mesh_Point>& points,
                             const std::optional<std::array<float, 6>>& limits, const std::optional<std::array<int, 3>>& steps) {
    // gdensmap's mode text is read after its leading blanks.
    const std::size_t lead = mode.find_first_not_of(' ');
    // A mode of blanks alone becomes empty and gives polygon groups. Calc_Isosurface_Mesh itself
    // does not skip blanks, so "  TR" selects triangles only through this function.
    mode = lead == std::string_view::npos ? std::string_view() : mode.substr(lead);
    Calc_Isosurface_Mesh(rho, ngrid, levels, mode, npoints, points, limits, steps);
}

}  // namespace odx
