/*
 * Draws a rectangular section of the detector map, as contours or filled bands, into an off-screen
 * bitmap and then copies it to the graphics pane. The axis limits are first turned into row and
 * column numbers, the section is clipped to the map and copied into a flat grid, and the contour
 * type in the preferences decides how that grid is drawn. Each drawing records its units, frame
 * and value range in the first pane's entry, which other code can read or change field by field.
 * Everything works on shared global state, and a redraw overwrites that entry.
 */
#include "detector/detector_image.h"

#include <algorithm>
#include <cmath>

#include "gui/kit.h"
#include "math/vector_utilities.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/contour_map.h"

namespace zentrel {

// Panes count from 1. Any other number is ignored, and a valid one gets the default values of the
// type back.
void Reset_Pane_Frame(int n) {
    if (n >= 1 && n <= 3) Pane_Frame[static_cast<std::size_t>(n - 1)] = Pane_Frame_Type{};
}

// Copies out only the fields whose pointer is set. For a pane outside the range nothing is
// written, so the caller's variables keep what they held.
void Get_Pane_Frame(int n, const Pane_Frame_Outputs& out) {
    if (n < 1 || n > 3) return;  // a pane outside 1..3 would read past Pane_Frame
    const Pane_Frame_Type& f = Pane_Frame[static_cast<std::size_t>(n - 1)];
    const std::pair<float*, float> pairs[] = {{out.ux1, f.ux1},     {out.uy1, f.uy1},     {out.ux2, f.ux2},
                                              {out.uy2, f.uy2},     {out.ax1, f.ax1},     {out.ay1, f.ay1},
                                              {out.ax2, f.ax2},     {out.ay2, f.ay2},     {out.gxmin, f.gxmin},
                                              {out.gymin, f.gymin}, {out.gxmax, f.gxmax}, {out.gymax, f.gymax},
                                              {out.zmin, f.zmin},   {out.zmax, f.zmax}};
    for (const auto& [to, value] : pairs)
        if (to) *to = value;
}

// Changes only the fields that carry a value: giving zmin and zmax alone leaves the units and the
// frame as they were. A given 0 counts as a value and is stored.
void Set_Pane_Frame(int n, const Pane_Frame_Inputs& in) {
    if (n < 1 || n > 3) return;  // a pane outside 1..3 would write past Pane_Frame
    Pane_Frame_Type& f = Pane_Frame[static_cast<std::size_t>(n - 1)];
    const std::pair<float*, const std::optional<float>*> pairs[] = {
        {&f.ux1, &in.ux1},     {&f.uy1, &in.uy1},     {&f.ux2, &in.ux2},     {&f.uy2, &in.uy2},     {&f.ax1, &in.ax1},
        {&f.ay1, &in.ay1},     {&f.ax2, &in.ax2},     {&f.ay2, &in.ay2},     {&f.gxmin, &in.gxmin}, {&f.gymin, &in.gymin},
        {&f.gxmax, &in.gxmax}, {&f.gymax, &in.gymax}, {&f.zmin, &in.zmin},   {&f.zmax, &in.zmax}};
    for (const auto& [to, value] : pairs)
        if (value->has_value()) *to = **value;
}

// Returns first and last row, then first and last column, counted from 1. The result is not held
// to the map, so the caller has to clip it before indexing Z. Pixel limits are the indexes
// themselves once through Nearest; in reciprocal mode they are looked up in the grid axes.
std::array<int, 4> Map_Section(float xmin, float xmax, float ymin, float ymax) {
    if (!Reciprocal_Mode) return {Nearest(xmin), Nearest(xmax), Nearest(ymin), Nearest(ymax)};
    const RecSpace_Grid_Type& g = RecSpace_Grid;
    // The choice of axes must agree with the axis labels in Draw_Detector_Image: H and K for the L
    // view, H and L for the K view, K and L otherwise.
    const std::vector<float>& xa = (View_L || View_K) ? g.H : g.K;
    const std::vector<float>& ya = View_L ? g.K : g.L;
    auto locate = [](const std::vector<float>& a, float v) {
        return a.empty() ? 0 : odx::Locate_In_Sorted_Whole(a, v) + 1;  // a search in an empty axis would read past it
    };
    return {locate(xa, xmin), locate(xa, xmax), locate(ya, ymin), locate(ya, ymax)};
}

namespace {

// The section as a grid z[i + ni * j] spanning the plot units, in the contour type of the
// preferences: lines (types 1, 2), two filled bands (3, 4) or the custom bands with their
// key (5); any other type draws no map.
void draw_section(const std::vector<float>& z, int ni, int nj, float zmin, float zmax) {
    Display_Preferences_Type& p = Display_Preferences;
    const int n = ni * nj;
    const int type = p.contour_type;
    if (type == 1 || type == 2) {
        gui::IPgNewPlot(gui::PgGridPlot, 10, n, type == 1 ? 16 : 2064);
        gui::IPgStyle(1, 0, 0, 0, p.contour_min_z_colour, p.contour_min_z_colour);
        gui::IPgStyle(2, 0, 0, 0, p.contour_max_z_colour, p.contour_max_z_colour);
        std::vector<float> levels;
        for (double v : Line_Levels(zmin, zmax, 10)) levels.push_back(static_cast<float>(v));
        gui::IPgContourPlot(z, ni, nj, levels);
    } else if (type == 3 || type == 4) {
        gui::IPgNewPlot(gui::PgGridPlot, 2, n, type == 3 ? 16 : 2064);
        gui::IPgStyle(1, gui::PgFillSolid, 0, 0, p.contour_min_z_colour, p.contour_min_z_colour);
        gui::IPgStyle(2, gui::PgFillSolid, 0, 0, p.contour_max_z_colour, p.contour_max_z_colour);
        gui::IPgConFill2(z, ni, nj, Fill_Levels(zmin, zmax));
    } else if (type == 5) {
        Clamp_Custom_Contour_Settings(p.contour_levels, p.custom_levels);
        // Read after the clamp, because this count bounds the index into custom_colours and also
        // sets the number of styles, bands and key labels, which have to match.
        const int g = p.custom_levels;
        gui::IPgNewPlot(gui::PgGridPlot, g, n, 8);
        for (int t = 1; t <= g; ++t) {
            const int c = p.custom_colours[static_cast<std::size_t>(t - 1)];
            gui::IPgStyle(t, gui::PgFillSolid, 0, 0, c, c);
        }
        gui::IPgConFillResolution(p.contour_levels);
        gui::IPgConFill2(z, ni, nj, Custom_Band_Limits(zmin, zmax, g));
        Set_Colour(p.scale_y_colour);
        Text_Font(p.scale_y_font, p.scale_y_style, p.scale_y_size, 0.8);
        gui::IPgKeyAll(Custom_Key_Labels(g), "U");
    }
}

}  // namespace

void Draw_Detector_Image(float xmin, float xmax, float ymin, float ymax) {
    // The limits are kept as asked for, before any clipping to the map.
    Drawn_Xmin = xmin;
    Drawn_Xmax = xmax;
    Drawn_Ymin = ymin;
    Drawn_Ymax = ymax;
    const Detector_Map_Type& m = Detector_Map;
    const std::array<int, 4> s = Map_Section(xmin, xmax, ymin, ymax);
    // A zoom zone that reaches past the map (or a grid axis without values, index 0) would
    // read Z outside its bounds: the section is held to the map.
    const int i1 = std::max(s[0], 1), i2 = std::min(s[1], m.Z.rows());
    const int j1 = std::max(s[2], 1), j2 = std::min(s[3], m.Z.cols());
    // For a map of 100 rows, a request for 90 to 130 is cut to 90 to 100, so ni = 11. A section
    // wholly outside, or an empty axis (1 to 0), gives 0 instead of a negative size for the grid.
    const int ni = std::max(i2 - i1 + 1, 0), nj = std::max(j2 - j1 + 1, 0);

    // The handle is about to be overwritten, so the old bitmap is released first; otherwise every
    // redraw would leave one behind.
    if (Viewer_Bitmap > 0) gui::WBitmapDestroy(Viewer_Bitmap);
    gui::WBitmapCreate(Viewer_Bitmap, Pane_Width, Pane_Height);
    gui::IGrSelect(gui::SelectBitmap, Viewer_Bitmap);
    const auto& u = Viewer_Window_Units;
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(u[0], u[1], u[2], u[3]);
    Pane_Frame_Type& pf = Pane_Frame[0];
    pf.ux1 = u[0];
    pf.uy1 = u[1];
    pf.ux2 = u[2];
    pf.uy2 = u[3];

    // Left and right margins equal to the bottom one.
    auto& f = Viewer_Plot_Frame;
    // This writes to the shared frame, whose entries are fractions in the order left, bottom,
    // right, top. A bottom margin of 0.15 gives 0.15 on the left and a right edge at 0.85; the top
    // stays as set.
    f[0] = f[1];
    f[2] = 1.0f - f[1];
    Display_Preferences_Type& p = Display_Preferences;
    // The colour is packed with red in the lowest byte: 0xFF8040 gives red 64, green 128 and blue
    // 255.
    gui::IGrPaletteRGB(0, p.contour_background & 255, (p.contour_background >> 8) & 255, (p.contour_background >> 16) & 255);
    gui::IGrAreaClear();
    Set_Colour(p.contour_foreground);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(f[0] * u[2], f[1] * u[3], f[2] * u[2], f[3] * u[3]);
    gui::IGrFillPattern(gui::FillOutline);
    gui::IPgArea(f[0] * u[2], f[1] * u[3], f[2] * u[2], f[3] * u[3]);
    gui::IPgUnits(xmin, ymin, xmax, ymax);

    std::vector<float> z(static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj));
    float zmin = 0.0f, zmax = 0.0f;
    for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i) {
            const float v = m.Z(i - 1, j - 1);
            // The first cell sets both extremes, so a section with values from 5 to 9 gets 5 and 9
            // and not a minimum of 0. An empty section keeps 0 for both.
            if ((i == i1 && j == j1) || v < zmin) zmin = v;
            if ((i == i1 && j == j1) || v > zmax) zmax = v;
            // Rows run fastest, as draw_section expects. With i1 = 5, j1 = 3 and ni = 4, cell (6,
            // 4) goes to 1 + 4 * 1 = 5.
            z[static_cast<std::size_t>(i - i1) + static_cast<std::size_t>(ni) * static_cast<std::size_t>(j - j1)] = v;
        }
    gui::IPgUnitsZ(zmin, zmax);
    pf.ax1 = f[0];
    pf.ax2 = f[2];
    pf.ay1 = f[1];
    pf.ay2 = f[3];
    pf.gxmin = xmin;
    pf.gxmax = xmax;
    pf.gymin = ymin;
    pf.gymax = ymax;
    pf.zmin = zmin;
    pf.zmax = zmax;

    draw_section(z, ni, nj, zmin, zmax);

    if (p.title_position != 1) {
        // A copy, so that the log suffix is not added to the preference again at each redraw.
        // Position 1 means no title.
        std::string title = odx::ftext::trimmed(p.contour_title);
        if (odx::ftext::trimmed(Plot_Mode) == "graph2dcontour_log") title += " (Log-Scale)";
        Set_Colour(p.title_colour);
        Text_Font(p.title_font, p.title_style, p.title_size);
        gui::IPgTitle(title, Justify_Of(p.title_position));
    }
    gui::IGrLineWidth(1);
    const char* xl = !Reciprocal_Mode ? "X-Horizontal PIXEL" : (View_L || View_K) ? " H-(r.l.u.)" : " K-(r.l.u.)";
    const char* yl = !Reciprocal_Mode ? "Y-Vertical PIXEL" : (View_H || View_K) ? " L-(r.l.u.)" : " K-(r.l.u.)";
    Draw_Map_Axis_Labels(xl, yl);
    Set_Colour(p.scale_x_colour);
    Text_Font(p.scale_x_font, p.scale_x_style, p.scale_x_size);
    gui::IPgXScale("TN");
    Set_Colour(p.scale_y_colour);
    Text_Font(p.scale_y_font, p.scale_y_style, p.scale_y_size);
    gui::IPgYScale("TN");

    // Back to the units of the whole bitmap, in which the frame is given. The outline comes last
    // so that the filled bands do not cover it.
    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(u[0], u[1], u[2], u[3]);
    gui::IGrLineWidth(2);
    gui::IGrFillPattern(gui::FillOutline);
    Set_Colour(0);
    gui::IGrRectangle(f[0] * u[2], f[1] * u[3], f[2] * u[2], f[3] * u[3]);
    gui::IGrLineWidth(1);
    // Without a pane the finished bitmap is still kept in Viewer_Bitmap, but it is not shown and
    // stays the drawing target.
    if (GraphicsPane > 0) {
        gui::IGrSelect(gui::SelectWindow, GraphicsPane);
        gui::WBitmapPut(Viewer_Bitmap);
    }
}

}  // namespace zentrel
