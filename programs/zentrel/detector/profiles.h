#pragma once
// The cross section of the map along the line drawn with the mouse, the omega scan of
// the current numor, and the surface of the zoom zone for the 3-D view.
#include <array>
#include <vector>

#include "detector/detector_state.h"

namespace zentrel {

// SectionPoints, SectionProfile and ScanProfile are fields of Detector_View_State.

// Fills SectionPoints with 50 points from (x0, y0) to (x1, y1), both ends included.
void Set_Section_Line(float x0, float y0, float x1, float y1);

// MainView 0: the map bilinearly interpolated at the section points (0 off the map);
// MainView 1: the counts of every frame of the current numor after the intensity scale.
// Only for the instruments "SCK", "SCB" and "SCKnew".
void Compute_Profile_Data();

// The surface of the zone x1..x2, y1..y2 of the map: vertices (column, row, value) row by
// row, and one four-sided facet per cell (vertex numbers from 1).
struct Zone_Surface {
    int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<int, 4>> facets;
    bool too_small = false;  // fewer than 3 cell steps: "You need to increase the zone to PLOT"
    float eye_distance = 0;  // 3 x the largest value of the whole map
};
Zone_Surface Build_Zone_Surface(float x1, float x2, float y1, float y2);
// Eye distance after a zoom step (-1 in, +1 out): 5 units a step, kept within 10..500.
float Zoom_Eye(float d, int step);

}  // namespace zentrel
