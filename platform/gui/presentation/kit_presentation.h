#pragma once
// Presentation graphics of the kit beyond the x-y pairs (included by kit.h): plots with
// data sets and their styles, marker symbols, keys, logarithmic axes and scales,
// histograms, polar plots, pies, contour lines and filled contours, stacked 3-D lines and
// shaded 3-D surfaces. A plot is drawn into the plot area (IPgArea) in the world units of
// IPgUnits; colours are those of IGrColourN (palette entries or red + 256 green + 65536 blue).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_base.h"

namespace gui {

// ---- Presentation graphics: the x-y plot -------------------------------------------------

// Plot area in graphics units of the drawing area, and its world units.
void IPgArea(double x1, double y1, double x2, double y2);
void IPgUnits(double xmin, double ymin, double xmax, double ymax);
// One data set in the current colour, clipped to the plot area.
void IPgXYPairs(std::span<const float> x, std::span<const float> y, int style, int marker = MarkerPlus);
// Segments (x1, y1)-(x2, y2) in world units, in the current colour, clipped to the plot area.
void IPgSegments(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                 std::span<const float> y2);
// A rectangle in world units (outline or filled, as IGrFillPattern says), clipped to the plot area.
void IPgRectangle(double x1, double y1, double x2, double y2);
// Error bars from y - e to y + e.
void IPgErrorBars(std::span<const float> x, std::span<const float> y, std::span<const float> e);
// Axes with ticks and numbers, the x axis at world y = x_axis_at, the y axis at xmin.
void IPgAxes(double x_axis_at);
void IPgXTitle(std::string_view title, int justify);
void IPgYTitle(std::string_view title, int justify);  // rotated by 90 degrees
void IPgTitle(std::string_view title, int justify);   // above the plot area
// The y title placed by a code of two letters: where along the axis (T top, C centre,
// B bottom) and how it stands (V upright letters one under another, R turned to read
// downwards, 9 turned to read upwards).
void IPgYTitlePos(std::string_view title, std::string_view code);
// The same titles of the x and y axes centred at the fraction at (0 to 1) of the axis.
void IPgXTitleAt(std::string_view title, double at);
void IPgYTitleAt(std::string_view title, double at);
// World units of the current plot from graphics units of the drawing area.
void IPgUnitsFromGrUnits(double gx, double gy, double& x, double& y);

// Plot kinds.
inline constexpr int PgHistogram = 1;
inline constexpr int PgPieChart = 3;
inline constexpr int PgXYPlot = 6;
inline constexpr int PgPolar = 7;
inline constexpr int PgGridPlot = 8;   // contours and surfaces of a grid
inline constexpr int PgXYZPlot = 9;    // stacked 3-D lines
// Style of a grid plot drawn as a 3-D surface (IPgSurface): its colour range runs from the
// style of data set 1 to that of set 2, which both stand also for a grid of one data set.
inline constexpr int PgSurfaceStyle = 8;
// Style codes of IPgStyle.
inline constexpr int PgFillSolid = 4;   // first value: bars, segments and bands filled
inline constexpr int PgMarkersOn = 4;   // second value: markers at the points

// Starts a new plot: kind, number of data sets (at most 64), values per set, style and
// layout (kept for the journal; a surface grid plot passes its surface option there).
// The sets take the kit's styles: solid lines, no markers, colours of the palette
// entries 2, 3, 4, ...
void IPgNewPlot(int kind, int sets, int values, int style = 0, int layout = 1);
// Style of data set 1..sets: line type or fill code (0 solid line, 1 dotted, 2 dashed, 3 dash-dot;
// PgFillSolid fills), marker code (PgMarkersOn shows markers), a third value kept,
// primary colour (lines, bars, bands) and secondary colour (markers).
void IPgStyle(int set, int line_or_fill, int marker_code, int third, int colour, int colour2);
// Marker symbol of a data set: 1-4 and 221-227 as IGrMarker draws them (0 none).
void IPgMarker(int set, int symbol);
// One data set of an x-y plot in its style (line, markers or both).
void IPgXYSet(int set, std::span<const float> x, std::span<const float> y);

// Logarithmic (decade) axes; the plot units stay in linear values, which must be positive.
void IPgXScaleLog(bool on);
void IPgYScaleLog(bool on);
// Scales of the plot area: the bottom ("IPgXScale"), left ("IPgYScale") or right-hand
// ("IPgYScaleRight") axis, option letters T (ticks) and N (numbers); logarithmic axes get
// ticks at the decades. In a polar plot the scales run along the sides of the polar
// square, outside the angle marks, in radius units from -rmax to rmax.
// The ticks (and numbers) of axis 1 (x), 2 (y) or 3 (z) at these values of its units, in
// place of the kit's own, for the scales drawn after it until the next IPgNewPlot; values
// off the axis are left out, and no values give the kit's ticks back. Linear axes only.
void IPgAxisTicks(int axis, std::span<const float> values);
void IPgXScale(std::string_view option);
void IPgYScale(std::string_view option);
void IPgYScaleRight(std::string_view option);
// The border of the plot area.
void IPgBorder();

// Key of the data sets: area in fractions of the graphics area (until set: at the right of
// the plot area), entries with the sets' styles. Options: " " lines and markers, "P" the
// pie's segments with their percentages, "U" colour bands of a filled contour plot (the
// key of a plot filled by IPgConFill2 shows its bands without it); with
// "R" the texts end at the right of the key area (numbers aligned on their last digit).
void IPgKeyArea(double x1, double y1, double x2, double y2);
void IPgKeyAll(const std::vector<std::string>& labels, std::string_view option);

// Histogram: values of set s at y[(s - 1) * values + i]; the bars of value i stand side by
// side about world x = i (1-based), from y = 0, each in its set's colour.
void IPgHistogram(std::span<const float> y);

// Polar plot: radius scale from 0 to rmax filling the smaller side of the plot area.
void IPgPolarUnits(double rmax);
// Circles at the radius ticks from rmin and spokes every 30 degrees from amin, with numbers.
void IPgPolarAxes(double rmin, double amin);
// The points of a data set at (angle in degrees, radius), joined or marked as its style says.
void IPgPolarPlot(int set, std::span<const float> angle, std::span<const float> radius);

// Pie of the values (one segment per data set, in the sets' colours) anticlockwise from
// the start angle in degrees.
void IPgPieChart(std::span<const float> values, double start_angle = 90.0);

// Contours of a grid z[i + nx * j] (i along x, j along y) spanning the plot units:
// lines at the levels in the styles of sets 1, 2, ...
void IPgContourPlot(std::span<const float> z, int nx, int ny, std::span<const float> levels);
// Filled contours: the band of level k (z above level k - 1 and up to level k; the first
// band from below) in the primary colour of set k; values above the last level unfilled.
void IPgConFill2(std::span<const float> z, int nx, int ny, std::span<const float> levels);
// Resolution of the filled contours (kept for the journal; the bands are exact).
void IPgConFillResolution(int n);

// 3-D plots: units of the vertical axis, the view, and shading of surfaces.
void IPgUnitsZ(double zmin, double zmax);
// Rotation about the vertical axis: at 0 the x axis runs into the picture and y across,
// at -90 x runs across and y into the picture.
void IPgRotation(double degrees);
void IPgElevation(double degrees);  // of the eye above the x-y plane
// Shading option (kept) and the three greys of the faces turned away, sideways and toward
// the light (colours as IGrColourN).
void IPgShading(int option, int colour1, int colour2, int colour3);
// The box of the 3-D plot with ticks and numbers on its three axes.
void IPg3DAxes();
// One stacked 3-D line of a data set through (x, y, z) in world units.
void IPg3DLine(int set, std::span<const float> x, std::span<const float> y, std::span<const float> z);
// A shaded surface of the grid z[i + nx * j] over the x-y plot units, painted back to front.
// Options: 513 uniform colour (set 1), 2065, 33 and 17 colours graduated from set 1 (low)
// to set 2 (high); the lattice in the current colour.
void IPgSurface(std::span<const float> z, int nx, int ny, int option);
// A surface coloured by bands at the levels in the colours of the sets (as IPgConFill2).
void IPgSurfaceLevels(std::span<const float> z, int nx, int ny, std::span<const float> levels);

}  // namespace gui
