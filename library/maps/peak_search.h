#pragma once
// Peaks of a density map: maxima refined between grid points, reduced into the
// asymmetric unit and kept once per set of symmetry-equivalent positions.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"
#include "maps/density_grid.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Integer grid of the shape of a density grid, indexed from 1, first index fastest.
struct Integer_Grid {
    int nx = 0;
    int ny = 0;
    int nz = 0;
    std::vector<int> G;

    Integer_Grid() = default;
    Integer_Grid(int n1, int n2, int n3)
        : nx(n1), ny(n2), nz(n3),
          G(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3), 0) {}
    int& operator()(int i, int j, int k) {
        return G[static_cast<std::size_t>(i - 1) +
                 static_cast<std::size_t>(nx) *
                     (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(ny) * static_cast<std::size_t>(k - 1))];
    }
    int operator()(int i, int j, int k) const { return const_cast<Integer_Grid&>(*this)(i, j, k); }
};

// One peak: x, y, z (fractional, in [0,1)) and the height.
using Peak_Entry = std::array<float, 4>;

// Refined position of the maximum at grid point (i, j, k): Newton step of a quadratic
// fitted to the logarithms of the 19 centre, face and edge points; a shift beyond one
// grid step on any axis is dropped. Coordinates snap to 0 within 0.001 of 0 or 1.
Vec3 Fit_Peak_Position(const Integer_Grid& g, int i, int j, int k);

// Brings the peak into the asymmetric unit and appends it (count + 1) unless an image
// of a listed peak lies within 0.25 (cell length unit). The list grows when full.
void Add_Peak_If_New(const Peak_Entry& peak, const Space_Group_Type& spg, const Cell_Type& cell, int& count,
                     std::vector<Peak_Entry>& peaks);

// Up to count peaks of the map (count in: wanted, out: found), in bands of 10 scaled
// units from the highest. peaks is zeroed first and made at least count long; a count
// of 0 or less lists nothing. With absolute, minima (negative heights) as well.
void Search_Density_Peaks(const Density_Grid& rho, const Space_Group_Type& spg, const Cell_Type& cell, int& count,
                          std::vector<Peak_Entry>& peaks, std::optional<bool> absolute = std::nullopt);

}  // namespace odx
