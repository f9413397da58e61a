#include "detector/detector_image.h"

#include <algorithm>
#include <cmath>

#include "gui/kit.h"
#include "math/vector_utilities.h"
#include "zentrel/preferences.h"

namespace zentrel {

void Reset_Pane_Frame(int n) {
    if (n >= 1 && n <= 3) Pane_Frame[static_cast<std::size_t>(n - 1)] = Pane_Frame_Type{};
}

std::array<int, 4> Map_Section(float xmin, float xmax, float ymin, float ymax) {
    if (!Reciprocal_Mode) return {Nearest(xmin), Nearest(xmax), Nearest(ymin), Nearest(ymax)};
    const RecSpace_Grid_Type& g = RecSpace_Grid;
    const std::vector<float>& xa = (View_L || View_K) ? g.H : g.K;
    const std::vector<float>& ya = View_L ? g.K : g.L;
    auto locate = [](const std::vector<float>& a, float v) {
        return a.empty() ? 0 : odx::Locate_In_Sorted_Whole(a, v) + 1;
    };
    return {locate(xa, xmin), locate(xa, xmax), locate(ya, ymin), locate(ya, ymax)};
}

namespace {

void colour(int rgb) { gui::IGrColourRGB(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

int blend(int a, int b, double t) {
    int out = 0;
    for (int s = 0; s < 24; s += 8) {
        const double ca = (a >> s) & 255, cb = (b >> s) & 255;
        out += static_cast<int>(std::lround(ca + (cb - ca) * t)) << s;
    }
    return out;
}

}  // namespace

void Draw_Detector_Image(float xmin, float xmax, float ymin, float ymax) {
    Drawn_Xmin = xmin;
    Drawn_Xmax = xmax;
    Drawn_Ymin = ymin;
    Drawn_Ymax = ymax;
    const Detector_Map_Type& m = Detector_Map;
    const std::array<int, 4> s = Map_Section(xmin, xmax, ymin, ymax);
    const int i1 = std::max(s[0], 1), i2 = std::min(s[1], m.Z.rows());
    const int j1 = std::max(s[2], 1), j2 = std::min(s[3], m.Z.cols());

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
    f[0] = f[1];
    f[2] = 1.0f - f[1];
    const Display_Preferences_Type& p = Display_Preferences;
    gui::IGrPaletteRGB(0, p.contour_background & 255, (p.contour_background >> 8) & 255, (p.contour_background >> 16) & 255);
    gui::IGrAreaClear();
    colour(p.contour_foreground);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(f[0] * u[2], f[1] * u[3], f[2] * u[2], f[3] * u[3]);
    gui::IGrArea(f[0], f[1], f[2], f[3]);
    gui::IGrUnits(0, 0, 1, 1);
    gui::IPgArea(0, 0, 1, 1);
    gui::IPgUnits(xmin, ymin, xmax, ymax);

    float zmin = 0.0f, zmax = 0.0f;
    bool first = true;
    for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i) {
            const float v = m.Z(i - 1, j - 1);
            if (first || v < zmin) zmin = v;
            if (first || v > zmax) zmax = v;
            first = false;
        }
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

    // Filled bands between the minimum-z and the maximum-z colours, one rectangle a cell
    // (a cell reaches half-way to its neighbours).
    const int bands = std::clamp(p.contour_levels, 3, 50);
    auto edge = [](const std::vector<float>& a, int k, int lo) {  // lower edge of cell k (from 1)
        const int n = static_cast<int>(a.size());
        if (n < 2) return static_cast<float>(k) - 0.5f;
        if (k <= 1) return a[0] - 0.5f * (a[1] - a[0]);
        if (k > n) return a[std::size_t(n - 1)] + 0.5f * (a[std::size_t(n - 1)] - a[std::size_t(n - 2)]);
        (void)lo;
        return 0.5f * (a[std::size_t(k - 2)] + a[std::size_t(k - 1)]);
    };
    for (int j = j1; j <= j2; ++j)
        for (int i = i1; i <= i2; ++i) {
            const float v = m.Z(i - 1, j - 1);
            const double t = zmax > zmin ? (v - zmin) / (zmax - zmin) : 0.0;
            const int band = std::min(static_cast<int>(t * bands), bands - 1);
            colour(blend(p.contour_min_z_colour, p.contour_max_z_colour, bands > 1 ? double(band) / (bands - 1) : 0.0));
            gui::IPgRectangle(edge(m.X, i, 0), edge(m.Y, j, 0), edge(m.X, i + 1, 0), edge(m.Y, j + 1, 0));
        }

    colour(p.title_colour);
    if (p.title_position > 1) gui::IPgTitle(Map_Title, gui::JustifyCentre);
    gui::IGrLineWidth(1);
    const char* xl = !Reciprocal_Mode ? "X-Horizontal PIXEL" : (View_L || View_K) ? " H-(r.l.u.)" : " K-(r.l.u.)";
    const char* yl = !Reciprocal_Mode ? "Y-Vertical PIXEL" : (View_H || View_K) ? " L-(r.l.u.)" : " K-(r.l.u.)";
    colour(p.label_x_colour);
    gui::IPgXTitle(xl, gui::JustifyCentre);
    colour(p.label_y_colour);
    gui::IPgYTitle(yl, gui::JustifyCentre);
    colour(0);
    gui::IPgAxes(ymin);

    gui::IGrArea(0, 0, 1, 1);
    gui::IGrUnits(u[0], u[1], u[2], u[3]);
    gui::IGrLineWidth(2);
    gui::IGrFillPattern(gui::FillOutline);
    colour(0);
    gui::IGrRectangle(f[0] * u[2], f[1] * u[3], f[2] * u[2], f[3] * u[3]);
    gui::IGrLineWidth(1);
    if (Graphics_Pane > 0) {
        gui::IGrSelect(gui::SelectWindow, Graphics_Pane);
        gui::WBitmapPut(Viewer_Bitmap);
    }
}

}  // namespace zentrel
