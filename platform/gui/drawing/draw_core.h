#pragma once
// The raster primitives that every drawing call of the kit ends in. Coordinates are pixels
// of the surface (x to the right, y downward, pixel centres on integers). When the surface
// records (a hard copy is open), each primitive is also appended, clipped, to the hard
// copy's list for the vector devices.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_model.h"

struct FT_FaceRec_;

namespace gui::draw {

struct Clip {
    int x0, y0, x1, y1;  // inclusive pixel bounds
};
inline Clip whole(const Raster& r) { return {0, 0, r.width - 1, r.height - 1}; }

int to_int(double v);
void plot(Surface& s, const Clip& c, int x, int y);
void plot_colour(Surface& s, const Clip& c, int x, int y, std::uint32_t colour);

// A line in the surface's line type and width; skip_last leaves out the end pixel of a thin
// line (joined XOR segments then do not cancel at their joints).
void line(Surface& s, const Clip& c, double x0, double y0, double x1, double y1, bool skip_last = false);
// Joined lines, closed when asked.
void polyline(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py, bool closed);
// Fills a polygon (even-odd rule).
void fill_polygon(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py);
// Outline or fill (by the fill pattern) of a polygon.
void polygon(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py);
void fill_rect(Surface& s, const Clip& c, double x0, double y0, double x1, double y1);
// Corners of an ellipse arc (radii rx, ry in pixels; angles in degrees, anticlockwise from +x).
void arc_points(double cx, double cy, double rx, double ry, double start, double sweep, std::vector<double>& px,
                std::vector<double>& py);
// Kit markers: 1 plus, 2 cross, 3 square, 4 dot and the symbols 221-227 (size: half width in pixels).
void marker(Surface& s, const Clip& c, double x, double y, int shape, double size = 2.0);

// Text in the surface's current font at the angle (degrees, anticlockwise), anchored at (x, y):
// along the baseline by justify, across it centred on the middle of the capital letters.
void text(Surface& s, double x, double y, std::string_view text, int justify, double angle);
// The angle of the surface's text: its rotation, and 90 more when vertical.
double text_angle(const Surface& s);
// Width and height in pixels that text takes in the surface's current font.
void text_extent(const Surface& s, std::string_view text, double& width, double& height);
// The character height in pixels of the surface's current font.
double char_height_px(const Surface& s);

// A text of the symbol family as the Greek letters it shows, in UTF-8.
std::string greek_utf8(std::string_view text);

// Sutherland-Hodgman clip of a polygon against a box.
void clip_polygon(const Clip& c, std::vector<double>& px, std::vector<double>& py);

// Pixel of graphics units of the drawing area, and back.
void to_pixel(const Surface& s, double ux, double uy, double& px, double& py);
void from_pixel(const Surface& s, double px, double py, double& ux, double& uy);
// Pixels per graphics unit along x and y (signs dropped).
double x_scale(const Surface& s);
double y_scale(const Surface& s);

// Presentation graphics: world units of the plot (logarithmic axes mapped by decades) to
// graphics units and pixels; the pixel box of the plot area.
double axis_value(double v, bool log);
void world_to_units(const Graphics_State& g, double x, double y, double& ux, double& uy);
void world_pixel(const Surface& s, double x, double y, double& px, double& py);
Clip plot_clip(const Surface& s);

// Image files of a raster: by extension bmp, pcx, jpg/jpeg or png. Empty error when done.
std::string save_image(const Raster& r, const std::string& path);
std::string load_image(const std::string& path, Raster& r);
bool write_bmp(const Raster& r, const std::string& path);
bool read_bmp(const std::string& path, Raster& r);
bool write_pcx(const Raster& r, const std::string& path);
bool write_jpeg(const Raster& r, const std::string& path, int quality = 90);

std::string lower_extension(std::string_view path);

// The picture drawn into a dialog field, null when none was drawn (for the backends).
const Raster* field_picture(int dialog, int field);

// The file and the FreeType face (loaded once; null when it cannot be loaded) of a kit font
// family (FontFixed .. FontSymbol) and style bits (StyleBold, StyleItalic).
std::string font_dir();
std::string font_file(int family, int style);
FT_FaceRec_* font_face(int family, int style);
// Code points of a text: UTF-8, with the bytes that are not UTF-8 taken as Latin-1; with
// symbol set, Latin letters stand for the Greek ones of the symbol font.
std::vector<char32_t> code_points(std::string_view text, bool symbol);

}  // namespace gui::draw
