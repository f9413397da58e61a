#pragma once
// VTK XML structured grid (".vts"): grid points in Cartesian angstrom and the grid
// values as the scalar field "density", both in one raw appended block.
#include <string_view>

#include "cell/cell_type.h"
#include "geometry/grid_files.h"

namespace odx {

// Point (i, j, k), 0-based, lies at x1 + i*(x2-x1)/na (likewise along b and c),
// turned to Cartesian with Cr_Orth_cel. Writes file_code + ".vts".
void Write_Density_Map_VTS(const Grid3_View<float>& grid, const Cell_Type& cell, float x1, float x2, float y1,
                           float y2, float z1, float z2, std::string_view file_code);

}  // namespace odx
