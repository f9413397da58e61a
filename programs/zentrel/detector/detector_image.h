#pragma once
// Drawing of the displayed map: a section of Detector_Map as a contour image with its
// title, axis labels and axes, built in an off-screen bitmap and copied to the pane.
#include <array>

#include "detector/detector_state.h"

namespace zentrel {

// The drawing frame last used for a pane: units, area, graph units, z range, each
// (low, high). Frame 1 the contour map, 2 the omega-scan graph, 3 the cross section.
struct Pane_Frame_Type {
    float ux1 = 0, ux2 = 1, uy1 = 0, uy2 = 1;
    float ax1 = 0, ax2 = 1, ay1 = 0, ay2 = 1;
    float gxmin = 0, gxmax = 1, gymin = 0, gymax = 1;
    float zmin = 0, zmax = 1;
};
inline std::array<Pane_Frame_Type, 3> Pane_Frame{};
void Reset_Pane_Frame(int n);

// The plot frame (left, bottom, right, top as fractions) and the window units
// (0..1200 across, 0..800 up) of the viewer's drawing.
inline std::array<float, 4> Viewer_Plot_Frame{0.15f, 0.15f, 0.85f, 0.85f};
inline std::array<float, 4> Viewer_Window_Units{0.0f, 0.0f, 1200.0f, 800.0f};
// Limits of the last drawing; the cursor read-out tests points against them.
inline float Drawn_Xmin = 0, Drawn_Xmax = 0, Drawn_Ymin = 0, Drawn_Ymax = 0;

// The graphics pane (window handle, 0 for none: the bitmap is not copied) and its size
// in pixels; the bitmap of the last drawing (0 when none).
inline int Graphics_Pane = 0;
inline int Pane_Width = 800, Pane_Height = 600;
inline int Viewer_Bitmap = 0;

// The section of the map that the limits select (columns i1..i2, rows j1..j2, from 1).
std::array<int, 4> Map_Section(float xmin, float xmax, float ymin, float ymax);

// Draws the section of the map between the limits (map coordinates).
void Draw_Detector_Image(float xmin, float xmax, float ymin, float ymax);

}  // namespace zentrel
