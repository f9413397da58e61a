#pragma once
// What the contour map of a pattern series draws: the z range of the grid, the levels of
// the line and filled maps, the custom bands with their key, and the contour lines in
// data units (x across, pattern number or temperature up).
#include <array>
#include <string>
#include <vector>

#include "zentrel/series/series_grid.h"

namespace zentrel {

// Pattern range of the last contour map, for the mouse read-out.
inline int Drawn_First = 0, Drawn_Last = 0;

// Smallest and largest value of a list; an empty list gives (3.4028235e38, -3.4028235e38).
std::array<float, 2> Value_Range(const std::vector<float>& values);

// Level count of the custom map kept in 3..50; granularity kept in 4..20 and taken down
// to a multiple of 4.
void Clamp_Custom_Contour_Settings(int& levels, int& granularity);

// Band limits of the custom map: zmin + (zmax - zmin) * i / g for i = 1..g, the last zmax.
std::vector<float> Custom_Band_Limits(float zmin, float zmax, int g);
// Key labels of the g custom bands, 8 characters each: "1 Min", "2", ..., "g Max".
std::vector<std::string> Custom_Key_Labels(int g);

// Levels of the line maps (types 1 and 2): n levels evenly inside (zmin, zmax),
// zmin + (zmax - zmin) * k / (n + 1). The filled maps (types 3 and 4) take two bands
// split at the middle of the range.
std::vector<double> Line_Levels(float zmin, float zmax, int n);
std::vector<float> Fill_Levels(float zmin, float zmax);

// The contour lines of the grid at a level as segments (x0, y0, x1, y1) in data units:
// crossings found on the grid cells, positions between grid points linear in x and y.
using Data_Segment = std::array<double, 4>;
std::vector<Data_Segment> Series_Contour_Lines(const Series_Grid_Type& grid, double level);

// Data value at a fractional grid index along a grid axis (linear between points).
double Axis_Value(const std::vector<float>& axis, double index);

}  // namespace zentrel

namespace zentrel {

// The contour map of Series_Grid between the x limits for patterns first..last, drawn
// into PlotBitmap (the plot window's size, or 1200 by 800 pixels while there is no plot
// window) and shown in the plot window when there is one. Records the x limits and
// the y range of the map in Drawn_Xmin.. Drawn_Ymax of Plot_State and the pattern range in Drawn_First and Drawn_Last.
void Plot_Graph2DContour(float xmin, float xmax, int first, int last);
// A fresh PlotBitmap of that size selected for drawing: the graphics area the whole of it
// in window units, the plot area the frame. The series views begin with it.
void Begin_Series_Picture();

}  // namespace zentrel
