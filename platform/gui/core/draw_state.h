#pragma once
// Drawing state of the kit beyond the first primitives: per surface the line width, the
// text font and the presentation-graphics plot; for the whole kit the colour palette and
// the hard copy. Part of the core model (kit_model.h), reset with it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gui {

// One primitive as it was drawn, in pixels of the surface (y downward), for the vector
// hard-copy devices. Geometry is already clipped where the raster was.
struct Draw_Op {
    enum Kind { Polyline, Polygon, Text } kind = Polyline;
    std::vector<double> xy;  // x0 y0 x1 y1 ...
    std::uint32_t colour = 0;
    double width = 1.0;      // line width in pixels
    int line_type = 0;
    // Text.
    std::string text;        // UTF-8
    double height = 13.0;    // character height in pixels
    double aspect = 1.0;     // character width over the width of the font at that height
    double angle = 0.0;      // degrees, anticlockwise
    int family = 0;          // 101-104, 0 the bitmap font
    int style = 0;           // bold 1, italic 2
    int justify = 0;         // 0 left, 1 centre, 2 right
    double advance = 0.0;    // width of the text along its baseline as drawn, in pixels
};

// Per-surface drawing state (a member of Graphics_State).
struct Draw_State {
    double line_width = 1.0;  // pixels
    // Text font: family 0 is the kit's 7x13 bitmap font; 101 fixed, 102 sans, 103 serif,
    // 104 symbol (Greek).
    int font_family = 0;
    int font_style = 0;
    double char_width = 0.0, char_height = 0.0;  // fractions of the graphics area; 0: 7x13 pixels
    double char_angle = 0.0;                      // degrees
    // Presentation graphics: current plot (see kit_presentation.h).
    int plot_kind = 0, plot_sets = 0, plot_values = 0, plot_style = 0;
    bool plot_filled = false;  // the plot's sets were drawn as filled contour bands
    std::array<int, 64> set_line{}, set_marker_on{}, set_marker{};
    std::array<std::uint32_t, 64> set_colour{}, set_colour2{};
    bool x_log = false, y_log = false;
    double zmin = 0.0, zmax = 1.0;
    // Tick values of the x, y and z scales given by the program (IPgAxisTicks; empty: the kit's).
    std::array<std::vector<float>, 3> axis_ticks;
    double view_rotation = 30.0, view_elevation = 30.0;
    std::array<std::uint32_t, 3> shade{0x808080, 0xA0A0A0, 0xC0C0C0};
    int contour_fill_resolution = 1;
    std::array<double, 4> key_area{0.85, 0.5, 0.98, 0.9};  // fractions of the graphics area
    bool key_area_set = false;
    double polar_rmax = 1.0;
    std::vector<float> pie_values;  // of the last pie, for its key
    bool recording = false;  // primitives also go to the hard copy's list
};

struct Hardcopy_State {
    int device = 2;                 // 2 PS, 3 SVG, 6 raster, 8 DXF, 9 CGM, 10 printer, 11 WMF/EMF
    std::array<int, 128> options{};  // hard-copy options by number (1 and 2 the size)
    bool open = false;
    std::string filename;
    int width = 0, height = 0;      // pixels of the hard-copy raster
    std::vector<Draw_Op> ops;
};

struct Draw_Model {
    std::array<std::uint32_t, 256> palette = default_palette();
    // Clearing fills with entry 0 once it has been set, with white before.
    bool background_set = false;
    std::uint32_t background() const { return background_set ? palette[0] : 0xFFFFFFu; }
    // The 24-bit RGB colour model is selected: every colour number is RGB (kit_colour.h).
    bool rgb_colours = false;
    Hardcopy_State hardcopy;
    int field_dialog = 0;  // the dialog of the selected field picture
    static std::array<std::uint32_t, 256> default_palette();
};

}  // namespace gui
