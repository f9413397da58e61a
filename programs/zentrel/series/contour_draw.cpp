// Drawing of the contour map of a pattern series into the plot window's picture.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui/drawing/draw_contour.h"
#include "gui/kit.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/contour_map.h"
#include "zentrel/xspace.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Draws the contour map of Series_Grid into an off-screen bitmap and then copies it to the plot
// window if one is open. Plot_Graph2DContour first has Begin_Series_Picture create and select a
// new bitmap, then paints backgrounds, map, title, scales and frame in that order, later strokes
// covering earlier ones. Two coordinate systems alternate: window units over the whole picture for
// text and frame, and data units over the plot frame for lines and bands. Area, units, colour and
// fill pattern are kit state that lasts until changed, so each step sets what it needs.
void whole_window_units() {
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
}

// Graphics area the plot frame, units the data: the map's own primitives go there.
void frame_in_data_units(float x1, float x2, float y1, float y2) {
    gui::IGrArea(PlotFrame[0], PlotFrame[1], PlotFrame[2], PlotFrame[3]);
    gui::IGrUnits(x1, y1, x2, y2);
}

// Puts the fill pattern back to outline, because the closing frame rectangle of the plot sets none
// itself and would paint over the map if solid were still in force.
void filled_rectangle(float x1, float y1, float x2, float y2, int rgb) {
    Set_Colour(rgb);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(x1, y1, x2, y2);
    gui::IGrFillPattern(gui::FillOutline);
}

void draw_lines(const Series_Grid_Type& grid, const std::vector<double>& levels, const std::vector<int>& colours) {
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // A negative colour means none was chosen. The set then takes palette entry k + 2, so the
        // third level (k = 2) uses entry 4.
        if (colours[k] >= 0) Set_Colour(colours[k]);
        else Set_Colour(gui::InfoGrPalette(static_cast<int>(k) + 2));  // the kit's colour of the set
        for (const auto& s : Series_Contour_Lines(grid, levels[k])) {
            gui::IGrMoveTo(s[0], s[1]);
            gui::IGrLineTo(s[2], s[3]);
        }
    }
}

// Band k from the level below (none for the first) up to level k, in colour k.
void draw_bands(const Series_Grid_Type& grid, const std::vector<float>& levels, const std::vector<int>& colours) {
    gui::IGrFillPattern(gui::FillSolid);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // The first band is open downwards, so the grid's minimum falls inside it. With levels {5,
        // 9} the bands are everything up to 5, then 5 to 9.
        const double lo = k == 0 ? -std::numeric_limits<double>::infinity() : levels[k - 1];
        Set_Colour(colours[k]);
        gui::draw::band_polygons(grid.z, grid.nx(), grid.ny(), lo, levels[k],
                                 [&](const std::vector<double>& pi, const std::vector<double>& pj) {
                                     // The polygons arrive as positions along the grid indices,
                                     // and Axis_Value turns them into axis values to match the
                                     // data units in force.
                                     std::vector<double> px(pi.size()), py(pj.size());
                                     for (std::size_t n = 0; n < pi.size(); ++n)
                                         px[n] = Axis_Value(grid.x, pi[n]), py[n] = Axis_Value(grid.y, pj[n]);
                                     gui::IGrPolygon(px, py);
                                 });
    }
    gui::IGrFillPattern(gui::FillOutline);
}

}  // namespace

// Leaves the new bitmap selected as drawing target, in window units. Without a plot window the
// picture is 1200 by 800.
void Begin_Series_Picture() {
    int w = 1200, h = 800;
    if (Plot_Window_Handle > 0) {
        Select_Plot_Window();
        // A window reporting zero size still yields a bitmap of at least one pixel each way.
        w = std::max(1, gui::WInfoWindow(Plot_Window_Handle, gui::WindowWidth));
        h = std::max(1, gui::WInfoWindow(Plot_Window_Handle, gui::WindowHeight));
    }
    // The handle is about to be reused, so the previous picture is released first.
    if (PlotBitmap > 0) gui::WBitmapDestroy(PlotBitmap);
    gui::WBitmapCreate(PlotBitmap, w, h);
    gui::IGrSelect(gui::SelectBitmap, PlotBitmap);
    gui::IGrPaletteRGB(gui::ColourBits24);
    whole_window_units();
    const auto f = Frame_Units();
    gui::IPgArea(f[0], f[1], f[2], f[3]);
}

// The passed x range goes to Plot_State and Set_Plot_Units, while map and scales span the grid's
// own x values.
void Plot_Graph2DContour(float xmin, float xmax, int first, int last) {
    Display_Preferences_Type& dp = Display_Preferences;
    const Series_Grid_Type& grid = Series_Grid;
    Drawn_First = first, Drawn_Last = last;

    Begin_Series_Picture();
    const auto f = Frame_Units();

    filled_rectangle(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3], dp.contour_background);
    filled_rectangle(f[0], f[1], f[2], f[3], dp.contour_foreground);

    const auto xr = Value_Range(grid.x), yr = Value_Range(grid.y), zr = Value_Range(grid.z);
    Plot_State.Drawn_Xmin = xmin, Plot_State.Drawn_Xmax = xmax;
    Plot_State.Drawn_Ymin = yr[0], Plot_State.Drawn_Ymax = yr[1];
    Set_Plot_Units(xmin, yr[0], xmax, yr[1]);
    gui::IPgUnits(xr[0], yr[0], xr[1], yr[1]);
    const int nvalues = grid.nx() * grid.ny();
    const int type = dp.contour_type;
    // A single pattern (ny = 1) or an axis of zero extent gives no area to contour; background,
    // title, scales and frame are still drawn.
    const bool map = grid.nx() >= 2 && grid.ny() >= 2 && xr[1] > xr[0] && yr[1] > yr[0];
    if (type == 1 || type == 2) {
        gui::IPgNewPlot(gui::PgGridPlot, 10, nvalues, type == 1 ? 16 : 2064);
        gui::IPgStyle(1, 0, 0, 0, dp.contour_min_z_colour, dp.contour_min_z_colour);
        gui::IPgStyle(2, 0, 0, 0, dp.contour_max_z_colour, dp.contour_max_z_colour);
        // Sets 1 and 2 take the preference colours; the other eight stay at -1 and fall back to
        // the palette in draw_lines.
        std::vector<int> colours(10, -1);
        colours[0] = dp.contour_min_z_colour, colours[1] = dp.contour_max_z_colour;
        if (map) {
            frame_in_data_units(xr[0], xr[1], yr[0], yr[1]);
            draw_lines(grid, Line_Levels(zr[0], zr[1], 10), colours);
        }
    } else if (type == 3 || type == 4) {
        gui::IPgNewPlot(gui::PgGridPlot, 2, nvalues, type == 3 ? 16 : 2064);
        gui::IPgStyle(1, gui::PgFillSolid, 0, 0, dp.contour_min_z_colour, dp.contour_min_z_colour);
        gui::IPgStyle(2, gui::PgFillSolid, 0, 0, dp.contour_max_z_colour, dp.contour_max_z_colour);
        if (map) {
            frame_in_data_units(xr[0], xr[1], yr[0], yr[1]);
            draw_bands(grid, Fill_Levels(zr[0], zr[1]), {dp.contour_min_z_colour, dp.contour_max_z_colour});
        }
    } else if (type == 5) {
        // Must come before custom_levels is read, since that count then indexes custom_colours and
        // sets the number of bands.
        Clamp_Custom_Contour_Settings(dp.contour_levels, dp.custom_levels);
        const int g = dp.custom_levels;
        gui::IPgNewPlot(gui::PgGridPlot, g, nvalues, 8);
        std::vector<int> colours;
        for (int t = 1; t <= g; ++t) {
            // Styles count from 1 but colours from 0, so style 1 takes custom_colours[0].
            const int c = dp.custom_colours[std::size_t(t - 1)];
            gui::IPgStyle(t, gui::PgFillSolid, 0, 0, c, c);
            colours.push_back(c);
        }
        gui::IPgConFillResolution(dp.contour_levels);
        if (map) {
            frame_in_data_units(xr[0], xr[1], yr[0], yr[1]);
            draw_bands(grid, Custom_Band_Limits(zr[0], zr[1], g), colours);
        }
        // The map may have left data units set, and the key's text needs window units.
        whole_window_units();
        Set_Colour(dp.scale_y_colour);
        Text_Font(dp.scale_y_font, dp.scale_y_style, dp.scale_y_size, 0.8);
        gui::IPgKeyAll(Custom_Key_Labels(g), "U");
    }
    whole_window_units();

    if (dp.title_position != 1) {
        std::string title = ftext::trimmed(dp.contour_title);
        if (ftext::trimmed(Plot_Mode) == "graph2dcontour_log") title += " (Log-Scale)";
        Set_Colour(dp.title_colour);
        Text_Font(dp.title_font, dp.title_style, dp.title_size);
        gui::IPgTitle(title, Justify_Of(dp.title_position));
    }
    // Any y title containing "Patt" gives the label "Pattern"; every other one, even an empty one,
    // gives "Temperature".
    Draw_Map_Axis_Labels(ftext::trimmed(X_Axis_Title),
                         grid.y_title.find("Patt") != std::string::npos ? "Pattern" : "Temperature");
    Set_Colour(dp.scale_x_colour);
    Text_Font(dp.scale_x_font, dp.scale_x_style, dp.scale_x_size);
    gui::IPgXScale("TN");
    Set_Colour(dp.scale_y_colour);
    Text_Font(dp.scale_y_font, dp.scale_y_style, dp.scale_y_size);
    gui::IPgYScale("TN");

    whole_window_units();
    gui::IGrColourName("Black");
    // Drawn last so that bands reaching the edge don't cover the frame line.
    gui::IGrRectangle(f[0], f[1], f[2], f[3]);

    if (Plot_Window_Handle > 0) {
        // Drawing still goes to the bitmap here, so the window has to be selected before the copy.
        Select_Plot_Window();
        gui::WBitmapPut(PlotBitmap);
    }
}

}  // namespace zentrel
