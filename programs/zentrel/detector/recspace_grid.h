#pragma once
// From detector pixels to reciprocal space: the (h,k,l) of a pixel of a frame, the
// reciprocal-space grid of a numor and the read-out under the cursor.
//
// Map cell (column c, row r), both from 1, holds pixel (r - 1)·nx + c of a frame (the
// column runs fastest, as the instruments write their frames); its scattering vector is
// that of detector row r - 1 and column c - 1 of the geometry module, which counts
// pixels from 0.
#include <string>

#include "detector/detector_state.h"

namespace zentrel {

// (h,k,l) = inverse UB of the current orientation times the scattering vector of map
// cell (column, row) of a frame of the numor.
odx::Vec3 Pixel_Hkl(int column, int row, int frame, const odx::SXTAL_Numor_Type& numor);

// Resamples every pixel of every frame of the current numor onto RecSpace_Grid. A
// numor of fewer than 2 frames or a detector of fewer than 2 rows or columns leaves an
// empty grid (built false, no planes). Writes the six lines of the grid's extent to the
// standard output.
void Build_RecSpace_Grid();

// What the status bar shows for a point (x, y) of the map: parts 1 to 4. An empty
// part keeps its previous text.
struct Cursor_Readout {
    bool inside = false;
    std::string hkl, intensity, x, y;
};
// The plot area is the given rectangle of the last drawing.
Cursor_Readout Read_Out_Cursor(float x, float y, float xmin, float xmax, float ymin, float ymax);

}  // namespace zentrel
