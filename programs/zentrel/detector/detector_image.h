#pragma once
// Drawing of the displayed map: a section of Detector_Map as a contour image with its
// title, axis labels and axes, built in an off-screen bitmap and copied to the pane.
#include <array>
#include <optional>

#include "detector/detector_state.h"
#include "zentrel/plot_state.h"

namespace zentrel {

// The frame's values in the order the kit takes them: units x1, y1, x2, y2; area x1, y1,
// x2, y2; graph xmin, ymin, xmax, ymax; zmin, zmax. Get fills the outputs given, Set
// stores the inputs given; the others are left alone.
struct Pane_Frame_Outputs {
    float *ux1 = nullptr, *uy1 = nullptr, *ux2 = nullptr, *uy2 = nullptr;
    float *ax1 = nullptr, *ay1 = nullptr, *ax2 = nullptr, *ay2 = nullptr;
    float *gxmin = nullptr, *gymin = nullptr, *gxmax = nullptr, *gymax = nullptr;
    float *zmin = nullptr, *zmax = nullptr;
};
struct Pane_Frame_Inputs {
    std::optional<float> ux1{}, uy1{}, ux2{}, uy2{};
    std::optional<float> ax1{}, ay1{}, ax2{}, ay2{};
    std::optional<float> gxmin{}, gymin{}, gxmax{}, gymax{};
    std::optional<float> zmin{}, zmax{};
};
void Get_Pane_Frame(int n, const Pane_Frame_Outputs& out);
void Set_Pane_Frame(int n, const Pane_Frame_Inputs& in);
void Reset_Pane_Frame(int n);

// The viewer draws in the plot's frame (left, bottom, right, top as fractions; the map
// makes its side margins equal to the bottom one), its window units (0..1200 across,
// 0..800 up) and its off-screen picture; the mode puts back the frame and the units when
// it ends.
inline std::array<float, 4>& Viewer_Plot_Frame = PlotFrame;
inline std::array<float, 4>& Viewer_Window_Units = WindowUnits;
inline int& Viewer_Bitmap = PlotBitmap;
// Limits of the last drawing; the cursor read-out tests points against them.
inline float Drawn_Xmin = 0, Drawn_Xmax = 0, Drawn_Ymin = 0, Drawn_Ymax = 0;

// The size of the graphics pane in pixels.
inline int Pane_Width = 800, Pane_Height = 600;

// The section of the map that the limits select (columns i1..i2, rows j1..j2, from 1).
std::array<int, 4> Map_Section(float xmin, float xmax, float ymin, float ymax);

// Draws the section of the map between the limits (map coordinates).
void Draw_Detector_Image(float xmin, float xmax, float ymin, float ymax);

}  // namespace zentrel
