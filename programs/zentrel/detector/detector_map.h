#pragma once
// The map the viewer shows: one frame of the current numor (or the sum of all its
// frames) in detector pixels, or one plane (or the projection) of the reciprocal-space
// grid along the viewing axis, with the intensity scale applied.
#include <functional>

#include "detector/detector_state.h"

namespace zentrel {

// Sizes the map for the chosen detector (the current instrument's with an instrument
// file) and clears it; a detector without pixels leaves the arrays as they were.
void Allocate_Detector_Map();

// The cut or projection of the current view out of RecSpace_Grid; an empty map when no
// grid has been built.
void Extract_RecSpace_Map();

// Linear, logarithm of cells >= 1 (others 0), or square root of cells > 0 (others 0).
void Apply_Intensity_Scale(odx::Matrix<float>& z, int scale);

// Rebuilds the map and the title of the current view. Detector space without a current
// numor, or with a frame outside it, gives a cleared map.
void Build_Current_Map();

// Draws the map with its limits; the windowed program fills it with the image drawing.
inline std::function<void(float xmin, float xmax, float ymin, float ymax)> Draw_Detector_Image_Hook;

// Build_Current_Map, the drawing with the map's limits, ImageShown true.
void Redraw_Detector_Map();

}  // namespace zentrel
