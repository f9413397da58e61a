// The stacked 3-D and surface views of a pattern series, the commands that show the series
// views and the mouse in the contour map and the 3-D views.
#include "zentrel/series/series_views.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/kit.h"
#include "gui/drawing/kit_draw.h"
#include "gui/messages/kit_messages.h"
#include "gui/presentation/kit_pg3d_axes.h"
#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/contour_map.h"
#include "zentrel/series/series_grid.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The kit holds at most 64 data sets; a longer series reuses them in turn.
constexpr int Kit_Sets = 64;

void show_error(const std::string& text) {
    if (Error_Box) Error_Box(text);
}

void clear_picture(int rgb) {
    Set_Colour(rgb);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    gui::IGrFillPattern(gui::FillOutline);
}

void end_picture() {
    if (Plot_Window_Handle > 0) {
        Select_Plot_Window();
        gui::WBitmapPut(PlotBitmap);
    }
}

// Units of an axis that the kit takes: an empty range is widened by one either way.
void open_range(double& lo, double& hi) {
    if (!(hi > lo)) {
        const double mid = std::isfinite(lo) ? lo : 0.0;  // an infinite or NaN limit would hand the kit an infinite or NaN axis range
        lo = mid - 1.0, hi = mid + 1.0;
    }
}

bool series_mode(const std::string& mode) {
    return mode == "graph2dcontour" || mode == "graph2dcontour_log" || mode == "graph3d" || mode == "graph3dsurf";
}

// The pattern range of the contour views, the whole series when the kept one reaches
// outside the store: "Clear all" of profile fitting drops every profile but the first and
// only redraws, so the kept range still counts the dropped ones, and the grid would be
// built from those patterns as if they were loaded (and slot 0 is no pattern at all).
void whole_range_outside_store(int& first, int& last) {
    if (first < 1 || last > nperfiles) first = 1, last = nperfiles;
}

void show_angles(bool command = false) {
    const auto r = command ? Command_Angle_Readouts(View_Rotation, View_Elevation)
                           : Angle_Readouts(View_Rotation, View_Elevation);
    gui::WindowStatusBarString(3, r[0]);
    gui::WindowStatusBarString(4, r[1]);
}

void redraw_series_view() {
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode == "graph2dcontour" || mode == "graph2dcontour_log")
        Plot_Graph2DContour(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], Series_First, Series_Last);
    else if (mode == "graph3d")
        // Over the whole data range, as the turning of the view draws it.
        Plot_Graph3D(nperfiles, DataRange[Lim_Xmin], DataRange[Lim_Xmax], DataRange[Lim_Ymin], DataRange[Lim_Ymax],
                     View_Rotation, View_Elevation);
    else if (mode == "graph3dsurf")
        Plot_Graph3DSurf(View_Rotation, View_Elevation);
}

// A colour for the kit's data sets, which read 0-255 as palette entries: the pure reds
// there take the faintest blue to stay colours.
int set_colour(int rgb) { return rgb >= 0 && rgb < 256 ? rgb + 65536 : rgb; }

// Kit surface option of the surface-type preference.
int surface_option(int type) {
    switch (type) {
        case 2: return 513;
        case 3: return 33;
        case 4: return 17;
        case 5: return 5;
        default: return 2065;
    }
}

}  // namespace

std::array<std::string, 2> Angle_Readouts(float rotation, float elevation) {
    return {" Rotation : " + ftext::trimmed(rt::format("(f8.2)", rotation)),
            " Elevation : " + ftext::trimmed(rt::format("(f8.2)", elevation))};
}

std::array<std::string, 2> Command_Angle_Readouts(float rotation, float elevation) {
    return {" Rotation : " + rt::format("(f12.2)", rotation), " Elevation : " + rt::format("(f12.2)", elevation)};
}

std::vector<Stacked_Curve> Stacked_Curves(int nsets) {
    nsets = std::clamp(nsets, 0, nperfiles);  // more sets than patterns loaded would read past Store_Pattern
    std::size_t m = 0;
    for (int n = 1; n <= nsets; ++n) {
        const auto& p = Store_Pattern[std::size_t(n)];
        const std::size_t count = std::min({std::size_t(std::max(p.npts, 0)), p.x.size(), p.y.size()});  // an npts above the lists held would read past x or y
        m = n == 1 ? count : std::min(m, count);
    }
    std::vector<Stacked_Curve> curves(static_cast<std::size_t>(nsets));
    for (int n = 1; n <= nsets; ++n) {
        const auto& p = Store_Pattern[std::size_t(n)];
        Stacked_Curve& c = curves[std::size_t(n - 1)];
        c.depth.assign(m, float(n - 1));
        c.x.assign(p.x.begin(), p.x.begin() + std::ptrdiff_t(m));
        c.y.assign(p.y.begin(), p.y.begin() + std::ptrdiff_t(m));
    }
    return curves;
}

std::vector<Stacked_Curve> Clip_Stacked_Curve(const Stacked_Curve& curve, float lo, float hi) {
    std::vector<Stacked_Curve> runs;
    const std::size_t n = std::min({curve.depth.size(), curve.x.size(), curve.y.size()});  // a short list would be read past when the curve is cut
    Stacked_Curve run;
    auto put = [&](float d, float x, float y) {
        run.depth.push_back(d), run.x.push_back(x), run.y.push_back(y);
    };
    auto close_run = [&] {
        if (!run.x.empty()) runs.push_back(std::move(run));
        run = Stacked_Curve{};
    };
    auto inside = [&](float x) { return lo <= x && x <= hi; };
    for (std::size_t i = 0; i < n; ++i) {
        const float d = curve.depth[i], x = curve.x[i], y = curve.y[i];
        if (i > 0) {
            const float xa = curve.x[i - 1], ya = curve.y[i - 1];
            // The limits this segment crosses, in the order of its run from xa to x.
            float cuts[2];
            int k = 0;
            for (const float limit : {lo, hi})
                if ((xa < limit && limit < x) || (x < limit && limit < xa)) cuts[k++] = limit;
            if (k == 2 && std::fabs(cuts[0] - xa) > std::fabs(cuts[1] - xa)) std::swap(cuts[0], cuts[1]);
            for (int c = 0; c < k; ++c) {
                const float t = (cuts[c] - xa) / (x - xa);
                const float yc = ya + t * (y - ya);
                if (run.x.empty() || run.x.back() != cuts[c]) put(d, cuts[c], yc);  // back() of an empty run is undefined
                if (!inside(0.5f * (cuts[c] + (c + 1 < k ? cuts[c + 1] : x)))) close_run();
            }
        }
        if (inside(x)) put(d, x, y);
        else close_run();
    }
    close_run();
    return runs;
}

void Plot_Graph3D(int nsets, float xlo, float xhi, float ylo, float yhi, float rotation, float elevation) {
    const Display_Preferences_Type& dp = Display_Preferences;
    const std::vector<Stacked_Curve> curves = Stacked_Curves(nsets);
    const int m = curves.empty() ? 0 : static_cast<int>(curves.front().x.size());  // front() of no curves is undefined
    Begin_Series_Picture();
    clear_picture(dp.graph3d_background);
    gui::IPgRotation(rotation);
    gui::IPgElevation(elevation);
    const int sets = static_cast<int>(curves.size());
    gui::IPgNewPlot(gui::PgXYZPlot, std::clamp(sets, 1, Kit_Sets), m, 6);
    // The pattern index on the first axis, which runs into the picture at rotation 0 (the
    // first pattern at the back), the pattern's x on the second, across; the intensity up.
    double d0 = 0.0, d1 = std::max(0, sets - 1), x0 = xlo, x1 = xhi, z0 = ylo, z1 = yhi;
    open_range(d0, d1), open_range(x0, x1), open_range(z0, z1);
    if (sets == 1) d0 = 0.0, d1 = 1.0;
    gui::IPgUnits(d0, x0, d1, x1);
    gui::IPgUnitsZ(z0, z1);

    gui::IGrColourN(1);
    gui::WGrTextFont(gui::FontSans, 0, 0.013333, 0.04);
    gui::IPgTitle(ftext::trimmed(dp.graph3d_title), gui::JustifyCentre);
    gui::IPg3DAxisTitle(1, "Patterns", 0.6, "C");
    gui::IPg3DAxisTitle(2, ftext::trimmed(X_Axis_Title), 0.6, "C");
    gui::IPg3DAxisTitle(3, "Intensity (arb. units)", 0.8, "CV");
    gui::IPg3DAxesOption("", "NT", "NT");
    for (int n = 1; n <= sets; ++n) {
        const int set = (n - 1) % Kit_Sets + 1;
        const int colour = set_colour(dp.curve_style[std::size_t((n - 1) % 12)].line_colour);
        gui::IPgStyle(set, 0, 0, 0, colour, colour);
        // The curves end at the x axis: the kit draws a 3-D line whole, and after a zoom the
        // points beyond the axis would run past the box (a plainly wrong picture).
        for (const Stacked_Curve& c : Clip_Stacked_Curve(curves[std::size_t(n - 1)], float(x0), float(x1)))
            gui::IPg3DLine(set, c.depth, c.x, c.y);
    }
    gui::IGrColourN(1);
    end_picture();
}

void Plot_Graph3DSurf(float rotation, float elevation) {
    const Display_Preferences_Type& dp = Display_Preferences;
    const Series_Grid_Type& grid = Series_Grid;
    Begin_Series_Picture();
    gui::IPgElevation(elevation);
    gui::IPgRotation(rotation);
    clear_picture(dp.surface_background);
    const int nx = grid.nx(), ny = grid.ny();
    // One data set of nx by ny values drawn as a surface; its low and high colours are the
    // styles of sets 1 and 2.
    gui::IPgNewPlot(gui::PgGridPlot, 1, nx * ny, gui::PgSurfaceStyle, surface_option(dp.surface_type));
    const int low = set_colour(dp.surface_min_z_colour), high = set_colour(dp.surface_max_z_colour);
    gui::IPgStyle(1, 0, 0, 0, low, low);
    gui::IPgStyle(2, 0, 0, 0, high, high);
    gui::IPgShading(4, gui::WRGB(128, 128, 128), gui::WRGB(160, 160, 160), gui::WRGB(192, 192, 192));
    const auto xr = Value_Range(grid.x), yr = Value_Range(grid.y), zr = Value_Range(grid.z);
    double x0 = xr[0], x1 = xr[1], y0 = yr[0], y1 = yr[1], z0 = zr[0], z1 = zr[1];
    open_range(x0, x1), open_range(y0, y1), open_range(z0, z1);
    gui::IPgUnits(x0, y0, x1, y1);
    gui::IPgUnitsZ(z0, z1);
    // The lattice of the surface in its own colour.
    Set_Colour(dp.surface_lattice);
    if (nx >= 2 && ny >= 2) gui::IPgSurface(grid.z, nx, ny, surface_option(dp.surface_type));

    gui::IGrColourName("Blue");
    gui::WGrTextFont(gui::FontSerif, 0, 0.02, 0.04);
    gui::IPgTitle(ftext::trimmed(dp.surface_title), gui::JustifyCentre);
    // The numbers of the first axis tilted by -30 degrees, those of the second by 30.
    gui::WGrTextFont(gui::FontFixed, 0, 0.015, 0.03);
    gui::IPg3DAxesOption("", "", "TN");
    gui::IGrCharRotate(-30.0);
    gui::IPg3DScale(1, "TN");
    gui::IGrCharRotate(30.0);
    gui::IPg3DScale(2, "TN");
    gui::IGrCharRotate(0.0);
    gui::IGrColourName("Black");
    gui::WGrTextFont(gui::FontFixed, 0, 0.02, 0.04);
    gui::IPg3DAxisTitle(1, ftext::trimmed(X_Axis_Title), 0.5, "C");
    // The y-label code: its first letter places the title along the edge (top, centre,
    // bottom), its second says whether it stands upright or turned along the edge.
    if (dp.label_y_position != 1) {
        const std::string_view code = Y_Label_Code(dp.label_y_position);
        gui::IPg3DAxisTitle(2, ftext::trimmed(grid.y_title), code[0] == 'T' ? 1.0 : code[0] == 'B' ? 0.0 : 0.5,
                            code[1] == 'V' ? "C" : "CV");
    }
    gui::IPg3DAxisTitle(3, "Intensity (arb. units)", 1.0, "T");
    end_picture();
}

bool Series_View_Command(int id) {
    int ierr = 0;
    std::string message;
    switch (id) {
        case ids::cmd_graph_3d:
            Set_PlotMode_Graph3D();
            View_Rotation = 0.0f, View_Elevation = 22.0f;
            // The plotted x range; the intensity axis spans all the data, whatever the zoom.
            Plot_Graph3D(nperfiles, ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], DataRange[Lim_Ymin], DataRange[Lim_Ymax],
                         View_Rotation, View_Elevation);
            show_angles(true);
            return true;
        case ids::cmd_graph_3d_surface:
            Build_Pattern_Grid(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], 1, nperfiles, ierr, message);
            if (ierr != 0) {
                show_error("ERROR: " + ftext::trimmed(message));
                return true;
            }
            Set_PlotMode_Graph3DSurf();
            View_Rotation = 0.0f, View_Elevation = 22.0f;
            Plot_Graph3DSurf(View_Rotation, View_Elevation);
            show_angles(true);
            return true;
        case ids::cmd_graph_2d_contour:
        case ids::cmd_graph_2d_contour_log_scale: {
            const bool log = id == ids::cmd_graph_2d_contour_log_scale;
            int first = Series_First, last = Series_Last;
            whole_range_outside_store(first, last);
            Build_Pattern_Grid(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], first, last, ierr, message, log);
            if (ierr != 0) {
                show_error("ERROR: " + ftext::trimmed(message));
                return true;
            }
            Series_First = first, Series_Last = last;
            if (log) Set_PlotMode_Graph2DContourLog();
            else Set_PlotMode_Graph2DContour();
            Plot_Graph2DContour(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], first, last);
            return true;
        }
        default: return false;
    }
}

// ---- Mouse ------------------------------------------------------------------------------

namespace {

struct Contour_Mouse {
    int held = 0;
    float sx = 0, sy = 0, lx = 0, ly = 0;
    bool inside = false;
};
Contour_Mouse Box;

struct Turn_Mouse {
    bool dragging = false;
    float lx = 0, ly = 0;
};
Turn_Mouse Turn;

void box_outline(float x1, float y1, float x2, float y2) {
    gui::IGrFillPattern(gui::FillOutline);
    gui::IGrRectangle(x1, y1, x2, y2);
}

bool log_mode() { return ftext::trimmed(Plot_Mode) == "graph2dcontour_log"; }

// The pattern (from 1) at or above a temperature of the ascending series.
int pattern_at_temperature(float t) {
    std::vector<float> temps;
    for (int k = 1; k <= nperfiles; ++k) temps.push_back(Store_Pattern[std::size_t(k)].sample_temperature);
    return temps.empty() ? 0 : odx::Locate_In_Sorted(temps, nperfiles, t) + 1;  // no patterns: the search would look into an empty list
}

}  // namespace

void MouseMovement_graph2dcontour(int type, const gui::Win_Message& m) {
    const float gx = static_cast<float>(m.gx), gy = static_cast<float>(m.gy);
    if (type == gui::MouseMove) {
        float x, y;
        To_Plot_Units(gx, gy, x, y);
        if (Plot_Window[Lim_Xmin] <= x && x <= Plot_Window[Lim_Xmax] && 1.0f <= y && y <= float(nperfiles)) {
            gui::WindowStatusBarString(3, " X= " + ftext::trimmed(rt::format("(f12.4)", x)));
            gui::WindowStatusBarString(4, " Pattern: " + rt::format("(i3)", static_cast<int>(y + 0.5f)));
            Box.inside = true;
        } else {
            Box.inside = false;
            gui::WindowStatusBarString(3, " ");
            gui::WindowStatusBarString(4, " ");
        }
        if (Box.held == 1) {
            box_outline(Box.sx, Box.sy, Box.lx, Box.ly);
            box_outline(Box.sx, Box.sy, gx, gy);
            Box.lx = gx, Box.ly = gy;
        }
        return;
    }
    if (type == gui::MouseButDown && m.value1 == 1) {
        Switch_Messages(gui::MouseButUp, true);
        Box.held = 1;
        Select_Plot_Window();
        gui::IGrLineWidth(2);
        gui::IGrColourName("Yellow");
        Box.sx = Box.lx = gx, Box.sy = Box.ly = gy;
        gui::IGrPlotMode(gui::PlotXOR);
        box_outline(Box.sx, Box.sy, Box.sx, Box.sy);
        return;
    }
    int ierr = 0;
    std::string message;
    if (type == gui::MouseButDown && m.value1 == 3) {
        const std::string mode = ftext::trimmed(Plot_Mode);
        if (mode != "graph2dcontour" && mode != "graph2dcontour_log")
            rt::stop_program(1, "Fault : /zentl_graphics/MouseMovement_graph2dcontour/013");
        Contour_Data_Range();
        Build_Pattern_Grid(DataRange[Lim_Xmin], DataRange[Lim_Xmax], 1, nperfiles, ierr, message, log_mode());
        if (ierr != 0) {
            show_error("ERROR: " + ftext::trimmed(message));
            Plot_Graph2DContour(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], 1, nperfiles);
            return;
        }
        ViewLimits[Lim_Xmin] = DataRange[Lim_Xmin], ViewLimits[Lim_Xmax] = DataRange[Lim_Xmax];
        Series_First = 1, Series_Last = nperfiles;
        Plot_Graph2DContour(ViewLimits[Lim_Xmin], ViewLimits[Lim_Xmax], Series_First, Series_Last);
        return;
    }
    if (type != gui::MouseButUp || m.value1 != 1) return;
    Box.held = 0;
    Switch_Messages(gui::MouseButUp, false);
    Select_Plot_Window();
    box_outline(Box.sx, Box.sy, Box.lx, Box.ly);
    gui::IGrPlotMode(gui::PlotNormal);
    box_outline(Box.sx, Box.sy, gx, gy);
    Box.lx = gx, Box.ly = gy;
    float x1, y1, x2, y2;
    To_Plot_Units(Box.sx, Box.sy, x1, y1);
    To_Plot_Units(Box.lx, Box.ly, x2, y2);
    gui::IGrLineWidth(1);
    float xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    int first, last;
    if (Series_Grid.y_title.find("Patt") != std::string::npos) {
        first = static_cast<int>(std::min(y1, y2) + 0.5f);
        last = static_cast<int>(std::max(y1, y2) + 0.5f);
    } else {
        first = pattern_at_temperature(std::min(y1, y2));
        if (first <= 1) first = 1;
        last = pattern_at_temperature(std::max(y1, y2));
        if (last <= 0) last = nperfiles;
    }
    if (std::fabs(x1 - x2) > 0.02f) {
        if (first <= 1) first = 1;
        xmin = std::max(xmin, Plot_Window[Lim_Xmin]);
        xmax = std::min(xmax, Plot_Window[Lim_Xmax]);
        last = std::min(last, nperfiles);  // a last pattern past those loaded would read past Store_Pattern
        Build_Pattern_Grid(xmin, xmax, first, last, ierr, message, log_mode());
        if (ierr != 0) {
            show_error("ERROR: " + ftext::pad(message, 100));
            xmin = Plot_Window[Lim_Xmin], xmax = Plot_Window[Lim_Xmax];
            first = Drawn_First, last = Drawn_Last;
        }
    } else {
        xmin = Plot_Window[Lim_Xmin], xmax = Plot_Window[Lim_Xmax];
        first = Drawn_First, last = Drawn_Last;
    }
    ViewLimits[Lim_Xmin] = xmin, ViewLimits[Lim_Xmax] = xmax;
    Series_First = first, Series_Last = last;
    Plot_Graph2DContour(xmin, xmax, first, last);
}

void MouseMovement_graph3d(int type, const gui::Win_Message& m) {
    const float gx = static_cast<float>(m.gx), gy = static_cast<float>(m.gy);
    if (type == gui::MouseButDown) {
        Switch_Messages(gui::MouseButUp, true);
        Turn.dragging = true;
        Turn.lx = gx, Turn.ly = gy;
    } else if (type == gui::MouseButUp) {
        Switch_Messages(gui::MouseButUp, false);
        Turn.dragging = false;
    } else if (type == gui::MouseMove && Turn.dragging) {
        if (gx > Turn.lx) {
            if (View_Rotation < 180.0f) View_Rotation += 1.0f;
        } else if (View_Rotation > -180.0f) {
            View_Rotation -= 1.0f;
        }
        if (gy > Turn.ly) {
            if (View_Elevation < 45.0f) View_Elevation += 1.0f;
        } else if (View_Elevation > 0.0f) {
            View_Elevation -= 1.0f;
        }
        show_angles();
        Turn.lx = gx, Turn.ly = gy;
        if (ftext::trimmed(Plot_Mode) == "graph3d")
            Plot_Graph3D(nperfiles, DataRange[Lim_Xmin], DataRange[Lim_Xmax], DataRange[Lim_Ymin], DataRange[Lim_Ymax],
                         View_Rotation, View_Elevation);
        else
            Plot_Graph3DSurf(View_Rotation, View_Elevation);
    }
}

bool Series_View_Mouse(int type, const gui::Win_Message& message) {
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (!series_mode(mode)) return false;
    if (mode == "graph3d" || mode == "graph3dsurf") MouseMovement_graph3d(type, message);
    else MouseMovement_graph2dcontour(type, message);
    return true;
}

void Remake_Series_Range() {
    Contour_Data_Range();
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode != "graph2dcontour" && mode != "graph2dcontour_log" && mode != "graph3dsurf") return;
    int ierr = 0;
    std::string message;
    Build_Pattern_Grid(DataRange[Lim_Xmin], DataRange[Lim_Xmax], Series_First, Series_Last, ierr, message, log_mode());
    if (ierr != 0) show_error("ERROR: " + ftext::trimmed(message));
}

void Install_Series_Views() { Series_View_Redraw = redraw_series_view; }

}  // namespace zentrel
