#pragma once
// The kit's 2-D graphics: the surface drawn into, areas, units, colours, lines, markers,
// text, and off-screen bitmaps.
#include <span>
#include <string_view>


namespace gui {

// ---- 2-D graphics ------------------------------------------------------------------------

void IGrSelect(int kind, int handle);
// Drawing area in fractions of the surface (0..1, y upward) and its units.
void IGrArea(double x1, double y1, double x2, double y2);
void IGrUnits(double left, double bottom, double right, double top);
inline constexpr int ColourBits24 = 24;
void IGrPaletteRGB(int bits);  // colour model: 24-bit RGB or the palette (kit_colour.h)
void IGrColourRGB(int red, int green, int blue);
// Named colours: "Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Grey".
// Letter case is ignored ("white" is "White").
void IGrColourName(std::string_view name);
// Fills the surface (not only the area) with the background: white until palette entry 0
// is set (kit_draw.h).
void IGrAreaClear();
void IGrPlotMode(int mode);
// LineSolid, LineDotted, LineDashed, LineDashDot or LineDashDotDot.
void IGrLineType(int type);
// FillOutline, FillSolid, or FillHatched (a rectangle outlined and hatched inside).
void IGrFillPattern(int pattern);
// The same with the hatching's density, 1 (lines 12 pixels apart) to 4 (3 pixels apart),
// and angle: 1 rising diagonals, 2 falling diagonals, 3 horizontal, 4 vertical lines. The
// one-argument form keeps the density and angle last given (3 and 1 at first).
void IGrFillPattern(int pattern, int density, int angle);
void IGrMoveTo(double x, double y);
void IGrLineTo(double x, double y);
void IGrLine(double x1, double y1, double x2, double y2);
void IGrRectangle(double x1, double y1, double x2, double y2);
void IGrPolygon(std::span<const double> x, std::span<const double> y);
void IGrMarker(double x, double y, int shape);
void IGrCharJustify(int justify);
void IGrCharDirection(bool vertical);
void IGrCharOut(double x, double y, std::string_view text);

// Off-screen bitmaps (white when created).
void WBitmapCreate(int& handle, int width, int height);
void WBitmapDestroy(int handle);
// Copies a bitmap into the current window at its top-left corner.
void WBitmapPut(int handle);
// Saves a bitmap, or a window (0: the main window with its children), as a PNG file.
void WBitmapSavePNG(int handle, std::string_view filename);
void WindowSavePNG(int handle, std::string_view filename);

}  // namespace gui
