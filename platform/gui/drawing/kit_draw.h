#pragma once
// 2-D drawing of the kit beyond the first primitives (included by kit.h): line widths,
// circles, ellipses, arcs and arrows, the colour palette, unit conversions, bitmaps got and
// put at a position, image files, and the scalable text fonts. Every call draws into the
// selected surface, or into the hard copy while one is open (kit_hardcopy.h).
#include <span>
#include <string>
#include <string_view>


namespace gui {

// IGrSelect kind of a picture field of the current dialog (the handle is the field's number):
// drawing goes into a picture of the field's size, which the backends show in the field.
inline constexpr int SelectField = 3;

// Line width in pixels of the surface (1 is the thin line).
void IGrLineWidth(double width);

// A circle of centre (x, y) and radius in x graphics units; filled by IGrFillPattern.
void IGrCircle(double x, double y, double radius);
// An ellipse: radius along x in x units, ratio = radius along y / radius along x (in units).
void IGrEllipse(double x, double y, double radius, double ratio);
// An arc of a circle from start through angle degrees (anticlockwise from +x); with the solid
// fill, the sector between the arc and the centre.
void IGrArc(double x, double y, double radius, double start, double angle);
// The same of an ellipse.
void IGrEllipseArc(double x, double y, double radius, double ratio, double start, double angle);
// An arrow from (x1, y1) to the head at (x2, y2). Head styles: 0 none, 1 open (two strokes),
// 2 filled triangle; head size as a fraction of the larger side of the surface.
void IGrArrow(double x1, double y1, double x2, double y2, int head_style = 1, double head_size = 0.015);
// A polygon closed by the kit, outlined or filled by IGrFillPattern.
void IGrPolygonSimple(std::span<const double> x, std::span<const double> y);

// Colours. In the palette model of the start, values 0-255 are palette entries and larger
// values red + 256 green + 65536 blue; in the 24-bit RGB model every value is RGB
// (kit_colour.h).
// Entry 0 is black until set, and once set it is the background that IGrAreaClear fills
// with (white before); 1 is black, 2-15 basic colours, 16-31 greys from black to white, 32-255 fourteen hues of sixteen
// shades from dark to light.
void IGrColourN(int colour);
// Sets one palette entry (0-255).
void IGrPaletteRGB(int index, int red, int green, int blue);
// The palette back to the kit's own.
void IGrPaletteInit();
// The colour of a palette entry as red + 256 green + 65536 blue (-1 outside 0-255).
int InfoGrPalette(int index);
// Colour by name, letter case ignored (the names of IGrColourName, and "Gray").
void IGrColour(std::string_view name);
// A colour as red + 256 green + 65536 blue.
constexpr int WRGB(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// Units and pixels of the selected surface, both ways (pixel centres on integers, y downward).
void IGrUnitsToPixels(double x, double y, int& ix, int& iy);
void IGrUnitsFromPixels(int ix, int iy, double& x, double& y);

// A new bitmap holding a copy of the selected surface, or of a part of it (pixels).
void WBitmapGet(int& handle);
void WBitmapGet(int& handle, int x, int y, int width, int height);
// Copies a bitmap into the selected window with its top-left corner at pixel (x, y).
void WBitmapPut(int handle, int x, int y);

// Saves the graphics area of the selected surface; the format follows the extension:
// .bmp, .pcx, .jpg/.jpeg or .png.
void IGrSaveImage(std::string_view filename);
// Draws a PNG or BMP file into the graphics area of the selected surface, scaled to fill it.
void IGrLoadImage(std::string_view filename);

// ---- Text fonts ------------------------------------------------------------------------

inline constexpr int FontFixed = 101;   // DejaVu Sans Mono (PostScript Courier)
inline constexpr int FontSans = 102;    // DejaVu Sans (Helvetica)
inline constexpr int FontSerif = 103;   // DejaVu Serif (Times)
inline constexpr int FontSymbol = 104;  // Greek letters for the Latin ones, from DejaVu Sans (Symbol)
inline constexpr int FontBitmap = 0;    // the kit's 7x13 bitmap font
inline constexpr int StyleBold = 1;
inline constexpr int StyleItalic = 2;
inline constexpr int StyleUnderline = 4;
inline constexpr int StyleOpaque = 8;
// Text font: family, style bits, character width and height as fractions of the graphics area.
void WGrTextFont(int family, int style, double width, double height);
// Family and style alone; size as it was (the family's default when none was set).
void IGrCharFont(int family, int style = 0);
// Character width and height in graphics units.
void IGrCharSizeUnits(double width, double height);
// Angle of the text baseline in degrees, anticlockwise.
void IGrCharRotate(double angle);
// Length and height of a text in graphics units (x units and y units) in the current font.
double IGrCharLength(std::string_view text);
double IGrCharHeightUnits();

}  // namespace gui
