#pragma once
// Iso-surface meshes of a density grid: every grid cube is classified by the corners
// at or above the level and its surface read from a case table of cube-edge numbers;
// vertices sit at edge midpoints. Rows 0..127 give polygon groups, rows 128..255 the
// same surfaces as triangles.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "maps/density_grid.h"

namespace odx {

// One row of the case table: number of groups (0..4), group type (0 empty, 1..6)
// and the edge numbers of the groups one after the other (0 after the last).
struct Isosurface_Case {
    int Ngroups = 0;
    int Group_Type = 0;
    std::array<int, 12> Edges{};
};

inline constexpr int Max_Points = 500000;

inline std::array<Isosurface_Case, 256> Isosurface_Case_Table{};

// Cube edges in grid intervals of the last mesh (1, 1, 1 before the first).
inline std::array<int, 3> Isosurface_Steps{1, 1, 1};

// Writes all 256 rows of the case table.
void Fill_Isosurface_Case_Table();

// Midpoint of cube edge n (1..12) in cube edges; (0, 0, 0) for any other n.
Vec3 Cube_Edge_Midpoint(int n);

// One mesh point: x, y, z (fractional) and the group type.
using Mesh_Point = std::array<float, 4>;

// Surfaces of the grid at each level (Nlevels = Levels.size()). Ngrid: nx, ny, nz (at most
// the grid's extents). Mode "TR"/"tr" (its first two characters) gives triangles,
// anything else polygon groups. Npoints receives the points per level and Points
// the points of all levels one after the other (made at least Max_Points long).
// Limits: three pairs of fractional bounds, either order; Steps: the cube edge in grid intervals (a step
// below 1 counts as 1). A group past Max_Points is dropped with the error state set.
void Calc_Isosurface_Mesh(const Density_Grid& Rho, const std::array<int, 3>& Ngrid, std::span<const float> Levels,
                          std::string_view Mode, std::vector<int>& Npoints, std::vector<Mesh_Point>& Points,
                          const std::optional<std::array<float, 6>>& Limits = std::nullopt,
                          const std::optional<std::array<int, 3>>& Steps = std::nullopt);

// The same mesh under the name gdensmap's 3-D view calls it by; its mode is read after
// its leading blanks.
void Density_Isosurface_Mesh(const Density_Grid& rho, const std::array<int, 3>& ngrid, std::span<const float> levels,
                             std::string_view mode, std::vector<int>& npoints, std::vector<Mesh_Point>& points,
                             const std::optional<std::array<float, 6>>& limits = std::nullopt,
                             const std::optional<std::array<int, 3>>& steps = std::nullopt);

namespace detail {
extern const std::array<Isosurface_Case, 256> Isosurface_Case_Data;
}

}  // namespace odx
