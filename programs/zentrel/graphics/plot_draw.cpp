/*
 * Builds each 2D plot in an off-screen bitmap and copies it to the plot window; overlays and
 * highlights go straight onto the window afterwards. Plot_Redraw chooses the picture from
 * Plot_Mode, while Plot_ReMake first works out ranges, tick rows, menus and mode from the loaded
 * patterns and then draws. The drawing alternates between window units over the whole surface and
 * data units over the frame, and the stored Plot_Units let points be converted after a plot is
 * finished. Patterns and profiles are counted from 1. Hard copies run Plot_Redraw again with the
 * output directed to a file or printer.
 */
#include "zentrel/graphics/plot_draw.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "gui/kit.h"
#include "runtime/system.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/modal_dialog.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Kit codes of the preference tables.
constexpr int font_codes[4] = {101, 102, 103, 104};
// The preferences count styles from 1, so the position in this list matters, not the code: style 6
// gives 3.
constexpr int style_codes[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
// Marker type 1 gives 0, which draw_profile takes as no marker at all; type 2 gives 221.
constexpr int marker_codes[8] = {0, 221, 222, 223, 224, 225, 226, 227};
constexpr int reflection_code_colours[20] = {
    RGB(0, 255, 0),   RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(255, 255, 0),  RGB(255, 0, 255),
    RGB(0, 255, 255), RGB(0, 0, 0),     RGB(31, 131, 184), RGB(0, 0, 191),   RGB(234, 234, 0),
    RGB(255, 62, 62), RGB(255, 0, 0),   RGB(249, 87, 9),  RGB(206, 86, 0),   RGB(28, 209, 67),
    RGB(179, 21, 0),  RGB(7, 178, 1),   RGB(41, 130, 0),  RGB(75, 46, 10),   RGB(246, 90, 1)};

// Takes an index counted from 1 and brings one that is out of range to the nearer end: with n = 8,
// index 0 gives the first code and index 12 the eighth.
int table(const int* codes, int n, int index) { return codes[std::clamp(index, 1, n) - 1]; }  // an index outside 1..n would read past the style code table


// Line styles of the preferences as the kit's line types.
void line_type(int style) { Line_Type(style); }


// MONO profiles are drawn differently: draw_profile gives them error bars and no joining line, and
// draw_prf_file shows their calculated and difference values as markers.
bool is_mono(int k) { return ftext::trimmed(Store_Profile[std::size_t(k)].kind.substr(0, 10)) == "MONO"; }

std::string tag_of(int k) {
    const std::string& kind = Store_Profile[std::size_t(k)].kind;
    return ftext::adjustl(kind.substr(0, std::min<std::size_t>(10, kind.size())));
}

// Natural logarithm, with all counts up to 1 put at 0, which is the bottom edge Plot_Graph2D_Log
// gives the view. A count of 100 becomes 4.605; a count of 0.5 becomes 0 rather than -0.693.
float log_value(float y) { return y > 1.0f ? std::log(y) : 0.0f; }  // a count of 0 or below has no logarithm: -inf or NaN would be plotted

// Top of the log scale: ln of the view's top (below 0 for a top under 1, -inf for a top of 0,
// which a click in the frame takes back to exactly 0 by exp).
float log_top(float ymax) {
    // A top below 0 has no logarithm: NaN would become the frame's top, and a click in the
    // frame (which sets the view to exp of the frame) would write NaN into the view's top,
    // losing it for every later plot: 0 there.
    return ymax < 0.0f ? 0.0f : std::log(ymax);
}

// Works on a copy, so the stored counts stay linear and the same pattern can be drawn on either
// scale.
std::vector<float> values_of(const std::vector<float>& y, std::size_t n, bool log) {
    std::vector<float> v(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(std::min(n, y.size())));  // more points than the pattern holds would read past its y list
    if (log)
        for (float& a : v) a = log_value(a);
    return v;
}

// The number of usable positions: a negative npts counts as 0, and npts = 500 with 480 positions
// gives 480. The y list is not looked at, so code that indexes the counts has to check their
// length itself.
std::size_t points_of(const odx::Diffraction_Pattern& p) {
    return std::min<std::size_t>(static_cast<std::size_t>(std::max(0, p.npts)), p.x.size());
}

// Data units of the frame for drawing on the selected surface.
void data_units(float xmin, float xmax, float ymin, float ymax) {
    // The order of the limits changes here: this function takes both x limits and then both y
    // limits, while IPgUnits wants the lower left corner followed by the upper right one.
    const auto f = Frame_Units();
    gui::IPgArea(f[0], f[1], f[2], f[3]);
    gui::IPgUnits(xmin, ymin, xmax, ymax);
}

// Gives the IGr calls the whole surface again, with WindowUnits as coordinates. Draw_Info_Box
// relies on this at its end, after it has narrowed the area to its box.
void whole_window_units() {
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
}

// A fresh off-screen picture of the window's size, selected for drawing.
void new_plot_bitmap() {
    Select_Plot_Window();
    // A window without width or height still gets a bitmap of at least one pixel each way.
    const int w = std::max(1, gui::WInfoWindow(Plot_Window_Handle, gui::WindowWidth));
    const int h = std::max(1, gui::WInfoWindow(Plot_Window_Handle, gui::WindowHeight));
    // The previous picture is destroyed before its handle is overwritten; otherwise each redraw
    // would leave one bitmap behind. A handle of 0 or below means that there is no picture yet,
    // the same test as in Plot_Repaint.
    if (PlotBitmap > 0) gui::WBitmapDestroy(PlotBitmap);
    gui::WBitmapCreate(PlotBitmap, w, h);
    // From here on drawing goes into the bitmap, until Select_Plot_Window directs it to the window
    // again.
    gui::IGrSelect(gui::SelectBitmap, PlotBitmap);
    gui::IGrPaletteRGB(gui::ColourBits24);
    whole_window_units();
}

// The window has to be selected first, because the bitmap is still the drawing target after
// new_plot_bitmap. The window stays selected, so an overlay can follow directly.
void show_plot_bitmap() {
    Select_Plot_Window();
    gui::WBitmapPut(PlotBitmap);
}

void filled_rectangle(float x1, float y1, float x2, float y2, int rgb) {
    Set_Colour(rgb);
    gui::IGrFillPattern(gui::FillSolid);
    gui::IGrRectangle(x1, y1, x2, y2);
    // Put back to outline so that shapes drawn later are not filled by accident.
    gui::IGrFillPattern(gui::FillOutline);
}

// A filled circle of radius 1.2 r in olive under one of radius r in dark blue, in data
// units (r along x; the aspect 0.75 fixes its height).
void double_circle(float x, float y, float r) {
    gui::IGrFillPattern(gui::FillSolid);
    float gx, gy, gx2, gy2;
    To_Graphics_Units(x, y, gx, gy);
    // The radius is the distance between two converted points, so it follows the width of the
    // view. With a view from 10 to 110 in a frame 800 units wide, r = 0.5 gives 4 and the olive
    // circle gets 4.8.
    To_Graphics_Units(x + r, y, gx2, gy2);
    // The absolute value keeps the radius positive when the x limits run from high to low.
    const double rr = std::fabs(gx2 - gx);
    Set_Colour(RGB(128, 128, 0));
    gui::IGrEllipse(gx, gy, 1.2 * rr, 0.75);
    Set_Colour(RGB(0, 0, 200));
    // Drawn second, since the larger olive circle would otherwise cover it.
    gui::IGrEllipse(gx, gy, rr, 0.75);
    gui::IGrFillPattern(gui::FillOutline);
}

// Each line keeps one x at both ends, so the three lists must be equally long. With no lines at
// all the kit is not called.
void vertical_lines(const std::vector<float>& x, const std::vector<float>& y1, const std::vector<float>& y2) {
    if (!x.empty()) gui::IPgSegments(x, y1, x, y2);
}

// The overlay of the calculation task, drawn on the window over the picture.
void calculation_overlay() {
    if (Plot_Mode != "calculation") return;
    const float xmin = ViewLimits[Lim_Xmin], xmax = ViewLimits[Lim_Xmax], ymin = ViewLimits[Lim_Ymin];
    // The overlay goes onto the window and not into the bitmap, so it has to be drawn again each
    // time the bitmap has been put there, as Plot_Redraw and Plot_Repaint do.
    Select_Plot_Window();
    data_units(xmin, xmax, ymin, ViewLimits[Lim_Ymax]);
    switch (Calculation_Submode) {
        case 1:
            if (!Plot_Fit_Picks.fit_done) Draw_Fit_Setup(xmin, xmax, ymin, ViewLimits[Lim_Ymax]);
            break;
        case 2:
            if (Plot_Peaks.count >= 1) {
                Set_Colour(RGB(0, 0, 0));
                gui::IGrLineWidth(2);
                std::vector<float> x, lo, hi;
                for (int i = 0; i < Plot_Peaks.count; ++i) {
                    x.push_back(Plot_Peaks.x[std::size_t(i)]);
                    // Each peak's line stands on the bottom of the view and ends at the peak's
                    // height.
                    lo.push_back(ymin);
                    hi.push_back(Plot_Peaks.y[std::size_t(i)]);
                }
                vertical_lines(x, lo, hi);
                gui::IGrLineWidth(1);
            }
            break;
        case 3:
            if (Background_Points.count >= 2) {
                Set_Colour(RGB(0, 0, 255));
                gui::IGrLineWidth(2);
                std::vector<float> x1, y1, x2, y2;
                // Starts at the second point and joins each one to its predecessor, so five points
                // give four segments; a single point gives none, hence the test for two.
                for (int i = 1; i < Background_Points.count; ++i) {
                    x1.push_back(Background_Points.x[std::size_t(i - 1)]);
                    y1.push_back(Background_Points.y[std::size_t(i - 1)]);
                    x2.push_back(Background_Points.x[std::size_t(i)]);
                    y2.push_back(Background_Points.y[std::size_t(i)]);
                }
                gui::IPgSegments(x1, y1, x2, y2);
                whole_window_units();
                for (int i = 0; i < Background_Points.count; ++i)
                    double_circle(Background_Points.x[std::size_t(i)], Background_Points.y[std::size_t(i)],
                                  0.005f * (xmax - xmin));
                gui::IGrLineWidth(1);
            }
            break;
        case 4:
            if (HKLGen_Count >= 1) {
                Set_Colour(RGB(0, 128, 0));
                gui::IGrLineWidth(1);
                std::vector<float> x, lo, hi;
                for (int i = 0; i < HKLGen_Count && i < static_cast<int>(HKLGen_List.size()); ++i) {  // a count above the list would read past HKLGen_List
                    x.push_back(HKLGen_List[std::size_t(i)].Position);
                    lo.push_back(ymin);
                    hi.push_back(HKLGen_List[std::size_t(i)].Height);
                }
                vertical_lines(x, lo, hi);
            }
            break;
        default: break;
    }
    whole_window_units();
}

}  // namespace

// Font and style are preference indices counted from 1, not kit codes. The scale multiplies width
// and height alike, so the letters keep their proportions.
void Text_Font(int font, int style, int size, double scale) {
    gui::WGrTextFont(table(font_codes, 4, font), table(style_codes, 9, style), scale * Char_Width_From_Size(size),
                     scale * Char_Height_From_Size(size));
}

int Font_Style_Bits(int style) { return table(style_codes, 9, style); }

// Position 2 is left and 4 is right; everything else is centred, including 1, which the callers in
// these functions treat as no title and test before they get here.
int Justify_Of(int position) {
    return position == 2 ? gui::JustifyLeft : position == 4 ? gui::JustifyRight : gui::JustifyCentre;
}

// Positions count from 1, and the first has an empty code because position 1 means no label.
// Position 5, for example, gives "CV".
std::string_view Y_Label_Code(int position) {
    static constexpr std::string_view codes[10] = {"", "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
    return codes[std::clamp(position, 1, 10) - 1];  // a position outside 1..10 would read past the label code table
}

// Takes its titles from the caller and neither reads nor changes X_Axis_Title and Y_Axis_Title,
// unlike draw_titles_and_scales. Position 1 switches a label off.
void Draw_Map_Axis_Labels(std::string_view x_title, std::string_view y_title) {
    const Display_Preferences_Type& dp = Display_Preferences;
    if (dp.label_x_position != 1) {
        Set_Colour(dp.label_x_colour);
        Text_Font(dp.label_x_font, dp.label_x_style, dp.label_x_size);
        gui::IPgXTitle(x_title, Justify_Of(dp.label_x_position));
    }
    if (dp.label_y_position != 1) {
        Set_Colour(dp.label_y_colour);
        Text_Font(dp.label_y_font, dp.label_y_style, dp.label_y_size);
        gui::IPgYTitlePos(y_title, Y_Label_Code(dp.label_y_position));
    }
}

// Sizes are thousandths, and the height is twice the width: size 15 gives 0.015 by 0.030.
float Char_Width_From_Size(int n) { return static_cast<float>(n) / 1000.0f; }
float Char_Height_From_Size(int n) { return 2.0f * static_cast<float>(n) / 1000.0f; }

// Red is in the lowest byte, then green, then blue: 32768 unpacks to 0, 128, 0.
void Set_Colour(int rgb) { gui::IGrColourRGB(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

// Zero and negative styles come out solid, and 4 or more as dash-dot-dot. A caller for which a
// negative style means no line, such as draw_profile, must test for that itself.
void Line_Type(int style) {
    gui::IGrLineType(style == 1   ? gui::LineDotted
                     : style == 2 ? gui::LineDashed
                     : style == 3 ? gui::LineDashDot
                     : style >= 4 ? gui::LineDashDotDot
                                  : gui::LineSolid);
}

// PlotFrame holds fractions of the window. With window units from 0 to 1200 across, a left
// fraction of 0.1 puts the frame's edge at 120. The result is in the order left, bottom, right,
// top.
std::array<float, 4> Frame_Units() {
    const float w = WindowUnits[2] - WindowUnits[0], h = WindowUnits[3] - WindowUnits[1];
    return {WindowUnits[0] + PlotFrame[0] * w, WindowUnits[1] + PlotFrame[1] * h, WindowUnits[0] + PlotFrame[2] * w,
            WindowUnits[1] + PlotFrame[3] * h};
}

// Keeps the corners of the view for the two conversions below. data_units does not touch them, so
// a conversion refers to the plot that set them last; plot_graph2d does so for each picture.
void Set_Plot_Units(float x1, float y1, float x2, float y2) { Plot_Units = {x1, y1, x2, y2}; }

// Linear from the frame to the view: with a frame from 100 to 900 and a view from 10 to 90, gx =
// 300 gives 10 + 200 / 800 * 80 = 30. Points outside the frame are extrapolated, not clamped.
// After a log plot y is a natural logarithm, because the view was set in logarithms.
void To_Plot_Units(float gx, float gy, float& x, float& y) {
    const auto f = Frame_Units();
    const auto& u = Plot_Units;
    x = u[0] + (gx - f[0]) / (f[2] - f[0]) * (u[2] - u[0]);
    y = u[1] + (gy - f[1]) / (f[3] - f[1]) * (u[3] - u[1]);
}

// The inverse of To_Plot_Units: with the same numbers, x = 30 goes back to 300. In a view of no
// width or height the point lands on the frame's left or bottom edge.
void To_Graphics_Units(float x, float y, float& gx, float& gy) {
    const auto f = Frame_Units();
    const auto& u = Plot_Units;
    const float dx = u[2] - u[0], dy = u[3] - u[1];
    gx = f[0] + (dx != 0.0f ? (x - u[0]) / dx : 0.0f) * (f[2] - f[0]);  // a view of no width would divide by zero into an infinite position
    gy = f[1] + (dy != 0.0f ? (y - u[1]) / dy : 0.0f) * (f[3] - f[1]);  // a view of no height would divide by zero into an infinite position
}

// Two selections are needed: the kit's current window, and the target of the graphics calls, which
// may still be a bitmap.
void Select_Plot_Window() {
    gui::WindowSelect(Plot_Window_Handle);
    gui::IGrSelect(gui::SelectWindow, Plot_Window_Handle);
    whole_window_units();
}

void Lay_Out_Tick_Rows(float band_height) {
    if (PhaseCount <= 0) return;
    // The band is cut into 8 steps per phase plus 20 to spare. For two phases and a height of 36 a
    // step is 1: row one runs from 26 down to 19 and row two from 18 to 11. Each tick is 7 steps
    // tall with 1 step between rows. The values are offsets that the drawing code adds to
    // TickBandBase.
    const float s = band_height / static_cast<float>(8 * PhaseCount + 20);
    for (int p = 1; p <= std::min(PhaseCount, Max_Tick_Rows); ++p) {  // more phases than tick rows would write past TickRowTop/TickRowBottom
        TickRowTop[std::size_t(p - 1)] = band_height - static_cast<float>(8 * p + 2) * s;
        TickRowBottom[std::size_t(p - 1)] = band_height - static_cast<float>(8 * p + 9) * s;
    }
}

// Goes through the bitmap like a plot, so that Plot_Repaint can put it back without knowing what
// it shows.
void Draw_Start_Screen() {
    new_plot_bitmap();
    const auto f = Frame_Units();
    gui::IPgArea(f[0], f[1], f[2], f[3]);
    filled_rectangle(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3], Main_Back_Colour);
    Set_Colour(Main_Text_Colour);
    gui::IGrCharJustify(gui::JustifyCentre);
    const float cx = 0.5f * (WindowUnits[0] + WindowUnits[2]);
    const float h = WindowUnits[3] - WindowUnits[1];
    gui::WGrTextFont(101, gui::StyleBold, 0.05, 0.07);
    gui::IGrCharOut(cx, WindowUnits[1] + 0.6f * h, ftext::trimmed(Prog_Name));
    gui::WGrTextFont(101, gui::StyleBold | gui::StyleItalic, 0.02, 0.04);
    gui::IGrCharOut(cx, WindowUnits[1] + 0.5f * h, ftext::trimmed(Prog_Subtitle_1));
    gui::IGrCharOut(cx, WindowUnits[1] + 0.45f * h, ftext::trimmed(Prog_Subtitle_2));
    gui::WGrTextFont(101, gui::StyleBold, 0.015, 0.03);
    gui::IGrCharOut(cx, WindowUnits[1] + 0.2f * h, ftext::trimmed(Prog_Version) + "  " + ftext::trimmed(Prog_Date));
    gui::IGrCharFont(101, 0);
    // Centring was set for this screen only; left in force, it would shift text that is drawn
    // later without its own justification.
    gui::IGrCharJustify(gui::JustifyLeft);
    show_plot_bitmap();
}

namespace {

// Profile k: its markers, error bars (MONO data), line and calculated curve,
// then its excluded regions recoloured.
void draw_profile(int k, float xmin, float xmax, bool log) {
    const Display_Preferences_Type& dp = Display_Preferences;
    const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
    const Prf_Profile& prf = Store_Profile[std::size_t(k)];
    // The twelve curve styles repeat, so profile 13 looks like profile 1. draw_profile_key uses
    // the same formula, which keeps the key in step with the curves.
    const Curve_Style& s = dp.curve_style[std::size_t((k - 1) % 12)];
    const std::size_t np = points_of(p);
    if (np == 0) return;
    const bool mono = is_mono(k);
    const std::vector<float> x(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(np));
    const std::vector<float> v = values_of(p.y, np, log);
    const int marker = table(marker_codes, 8, s.marker_type);
    // The marker's size is set through the character size, so this has to come before the markers
    // are drawn.
    Text_Font(1, 1, s.marker_size);
    gui::IGrLineWidth(1);
    line_type(0);
    if (marker != 0) {
        Set_Colour(s.marker_colour);
        gui::IPgXYPairs(x, v, gui::StyleMarker, marker);
    }
    if (mono && !p.sigma.empty()) {  // without sigmas the error bars would read past an empty sigma list
        Set_Colour(s.line_colour);
        std::vector<float> e(p.sigma.begin(), p.sigma.begin() + static_cast<std::ptrdiff_t>(std::min(np, p.sigma.size())));  // more points than sigmas would read past the sigma list
        std::vector<float> y(p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(std::min(np, p.y.size())));  // more points than counts would read past the y list
        gui::IPgErrorBars(x, y, e);
    }
    // A negative line style means no line; style 0 is a solid one.
    if (s.line_style >= 0 && !mono) {
        Set_Colour(s.line_colour);
        line_type(s.line_style);
        gui::IGrLineWidth(s.pitch);
        gui::IPgXYPairs(x, v, gui::StyleLine);
    }
    if (ProfileHasCalc[std::size_t(k)] && !p.ycalc.empty()) {  // no calculated profile: values_of would read an empty ycalc list
        Set_Colour(dp.ycalc_colour);
        line_type(dp.ycalc_line_style);
        gui::IGrLineWidth(dp.ycalc_pitch);
        gui::IPgXYPairs(x, values_of(p.ycalc, np, log), gui::StyleLine);
    }
    // Excluded regions recoloured.
    if (dp.show_excluded && prf.nexcl > 0) {
        for (int r = 0; r < std::min(prf.nexcl, Max_Excluded_Regions); ++r) {  // a region count above the table would read past excl_low/excl_high
            const float lo = prf.excl_low[std::size_t(r)], hi = prf.excl_high[std::size_t(r)];
            // Skips a region whose limits are reversed, or that lies outside the view or outside
            // the data, before its points are searched for.
            if (lo > hi || lo >= xmax || xmin >= hi || lo > x.back() || x.front() > hi) continue;
            // Narrows the pattern from both ends to the points inside the region, a to b - 1,
            // which relies on x being in order. For x = 10, 11, 12, 13, 14 and a region from 11 to
            // 13, a is 1 and b is 4. If no point lies inside, a reaches np and b stays there.
            std::size_t a = 0, b = np;
            while (a < np && !(x[a] >= lo && x[a] <= hi)) ++a;
            while (b > a && !(x[b - 1] >= lo && x[b - 1] <= hi)) --b;
            // Fewer than two points make no stretch of curve, so the region is left as it was
            // drawn.
            if (b < a + 2) continue;
            const std::vector<float> rx(x.begin() + static_cast<std::ptrdiff_t>(a), x.begin() + static_cast<std::ptrdiff_t>(b));
            const std::vector<float> ry(v.begin() + static_cast<std::ptrdiff_t>(a), v.begin() + static_cast<std::ptrdiff_t>(b));
            // The stretch is drawn a second time over the curves above, so this step has to stay
            // last.
            Set_Colour(dp.excluded_colour);
            line_type(0);
            gui::IGrLineWidth(1);
            if (marker != 0) gui::IPgXYPairs(rx, ry, gui::StyleMarker, marker);
            if (s.line_style >= 0 && !mono) {
                line_type(s.line_style);
                gui::IGrLineWidth(s.pitch);
                gui::IPgXYPairs(rx, ry, gui::StyleLine);
            }
        }
    }
}

// The title, the scales (the y numbers below zero hidden) and the axis labels.
void draw_titles_and_scales(int n, const std::array<float, 4>& f, float xmin, float xmax, float ymin, float ymax) {
    const Display_Preferences_Type& dp = Display_Preferences;
    // 3. Title.
    if (dp.title_position != 1 && n >= 1) {
        Set_Colour(dp.title_colour);
        Text_Font(dp.title_font, dp.title_style, dp.title_size);
        std::string title;
        if (n <= 1) {
            title = ftext::trimmed(dp.title_single);
            // A title of fewer than five characters counts as not given, and the pattern's own
            // title is used, cut before "CELL:". "Sample CELL: 5.4" is shown as "Sample".
            if (title.size() < 5) {
                title = Store_Pattern[std::size_t(n)].title;
                if (const auto c = title.find("CELL:"); c != std::string::npos) title.resize(c);
                title = ftext::trimmed(title);
            }
        } else {
            title = ftext::trimmed(dp.title_multi);
        }
        gui::IPgTitle(title, Justify_Of(dp.title_position));
    }
    // 4. Y scale.
    gui::IGrCharRotate(0);
    Set_Colour(dp.scale_y_colour);
    Text_Font(dp.scale_y_font, dp.scale_y_style, dp.scale_y_size);
    gui::IPgYScale("TN");
    // 5. Numbers of the y scale below zero hidden.
    if (ProfilePRFloaded && dp.hide_negative && ymax != ymin) {
        // The height of y = 0 in window units. For a view from -200 to 800 in a frame from 100 to
        // 900 it is 100 + 0.2 * 800 = 260. The strip left of the frame is then painted over from
        // 90 to 234, so it ends below the zero line.
        const float zero = f[1] + (0.0f - ymin) / (ymax - ymin) * (f[3] - f[1]);
        // When zero lies on or under the frame's bottom edge there are no negative numbers to
        // hide.
        if (zero > f[1]) {
            whole_window_units();
            filled_rectangle(0.0f, 0.9f * f[1], f[0], 0.9f * zero, dp.frame_background);
            // The rectangle needed window units; the x scale that follows needs the data units
            // again.
            data_units(xmin, xmax, ymin, ymax);
        }
    }
    // 6. X scale.
    gui::IGrCharRotate(0);
    Set_Colour(dp.scale_x_colour);
    Text_Font(dp.scale_x_font, dp.scale_x_style, dp.scale_x_size);
    gui::IPgXScale("TN");
    // 7, 8. Axis labels.
    if (dp.label_y_position != 1) {
        // This overwrites the shared Y_Axis_Title, so the first pattern's legend stays in force
        // for later plots as well. With a profile file loaded the title is left alone.
        if (nperfiles >= 1 && !ftext::is_blank(Store_Pattern[1].y_legend) && !ProfilePRFloaded)
            Y_Axis_Title = Store_Pattern[1].y_legend;
        Set_Colour(dp.label_y_colour);
        Text_Font(dp.label_y_font, dp.label_y_style, dp.label_y_size);
        gui::IPgYTitlePos(ftext::trimmed(Y_Axis_Title), Y_Label_Code(dp.label_y_position));
    }
    if (dp.label_x_position != 1) {
        Set_Colour(dp.label_x_colour);
        Text_Font(dp.label_x_font, dp.label_x_style, dp.label_x_size);
        gui::IPgXTitle(ftext::trimmed(X_Axis_Title), Justify_Of(dp.label_x_position));
    }
}

// The reflections' ticks, a row per phase, drawn in the order of the reflections, each in
// the colour of its code (distances) or of its nuclear or magnetic kind.
void draw_reflexion_ticks(const odx::Diffraction_Pattern& pat, const Prf_Profile& prf, bool magnetic) {
    const Display_Preferences_Type& dp = Display_Preferences;
    gui::IGrLineWidth(dp.reflexion_pitch);
    // The search for "ixel" finds both "Pixel" and "pixel"; such patterns do not use the colours
    // by code.
    const bool by_code = ftext::trimmed(pat.scattering_variable) == "Distance" &&
                         pat.x_legend.find("ixel") == std::string::npos;
    auto colour_of = [&](int j) {
        const std::string& label = j < static_cast<int>(prf.refl_label.size()) ? prf.refl_label[std::size_t(j)] : "";  // a reflection past the labels would read past refl_label
        if (by_code) {
            // The colours repeat after twenty codes: code 23 gives 3, the third colour, as code 3
            // does.
            const int r = prf.refl_code[std::size_t(j)] % 20;
            return reflection_code_colours[r <= 0 ? 0 : r - 1];  // a code of 0 or below would read before the reflection colour table
        }
        if (magnetic) {
            // Tested before the plain "Mag.", which this label also contains; the other way round,
            // mixed reflections would come out red.
            if (label.find("Nuc.+Mag.") != std::string::npos) return RGB(0, 0, 255);
            if (label.find("Mag.") != std::string::npos) return RGB(255, 0, 0);
        }
        return dp.reflexion_colour;
    };
    // Neighbours of one colour go to the kit together: the same picture, overlaps included.
    std::vector<float> tx, top, bottom;
    int colour = 0;
    // Draws the ticks collected so far in the colour they share, then empties the lists for the
    // next run.
    auto flush = [&] {
        if (tx.empty()) return;
        Set_Colour(colour);
        vertical_lines(tx, top, bottom);
        tx.clear(), top.clear(), bottom.clear();
    };
    for (int j = 0; j < prf.nrefl; ++j) {
        const int c = colour_of(j);
        // The flush must come before the new colour is stored, since it draws with the old one.
        // Ticks coloured red, red, blue are drawn as a pair here when the blue one arrives. The
        // first pass may flush too, but finds empty lists.
        if (c != colour) flush();
        colour = c;
        const int ph = std::clamp(prf.refl_phase[std::size_t(j)], 1, Max_Tick_Rows);  // a phase number outside the rows would read past TickRowTop/TickRowBottom
        tx.push_back(prf.refl_pos[std::size_t(j)]);
        top.push_back(TickBandBase + TickRowTop[std::size_t(ph - 1)]);
        bottom.push_back(TickBandBase + TickRowBottom[std::size_t(ph - 1)]);
    }
    // The last run has no change of colour after it and would be lost without this call.
    flush();
    gui::IGrLineWidth(1);
}

// The active profile file's calculated curve, difference, background and ticks.
void draw_prf_file(int n) {
    const Display_Preferences_Type& dp = Display_Preferences;
    const int p = ProfilePRFactive;
    // The active file must be one of the n profiles being plotted; the program stops otherwise,
    // before the store is indexed.
    if (p < 1) rt::stop_program(1, "Fault /zentl_graphics/plot_graph2d/034");
    if (n < p) rt::stop_program(1, "Fault /zentl_graphics/plot_graph2d/035");
    const odx::Diffraction_Pattern& pat = Store_Pattern[std::size_t(p)];
    const Prf_Profile& prf = Store_Profile[std::size_t(p)];
    const bool mono = is_mono(p);
    const std::size_t np = points_of(pat);
    const std::vector<float> x(pat.x.begin(), pat.x.begin() + static_cast<std::ptrdiff_t>(np));
    // One magnetic label anywhere in the file is enough to switch the ticks to colouring by label.
    bool magnetic = false;
    for (int j = 0; j < prf.nrefl && j < static_cast<int>(prf.refl_label.size()); ++j)  // an nrefl above the labels held would read past refl_label
        if (prf.refl_label[std::size_t(j)].find("Mag.") != std::string::npos) magnetic = true;
    // The curve is drawn only if there is a calculated value for each point; a shorter list is
    // left out as a whole.
    if (ShowYcalc && pat.ycalc.size() >= np && np > 0) {
        const std::vector<float> yc(pat.ycalc.begin(), pat.ycalc.begin() + static_cast<std::ptrdiff_t>(np));
        Set_Colour(dp.ycalc_colour);
        if (mono) {
            Text_Font(1, 1, dp.ycalc_marker_size);
            gui::IPgXYPairs(x, yc, gui::StyleMarker, table(marker_codes, 8, dp.ycalc_marker_type));
        } else {
            line_type(dp.ycalc_line_style);
            gui::IGrLineWidth(dp.ycalc_pitch);
            gui::IPgXYPairs(x, yc, gui::StyleLine);
        }
    }
    if (ShowDifference && pat.ycalc.size() >= np && pat.y.size() >= np && np > 0) {  // a short y or ycalc list would be read past in the difference curve
        std::vector<float> d(np);
        for (std::size_t i = 0; i < np; ++i) {
            // The difference is drawn around TickBandBase instead of zero: observed 120,
            // calculated 100 and a base of -50 give -30. In an excluded region it is set to 0
            // before the base is added, so the curve runs flat along the base there. MONO data
            // keep their differences.
            d[i] = pat.y[i] - pat.ycalc[i];
            if (!mono)
                for (int r = 0; r < std::min(prf.nexcl, Max_Excluded_Regions); ++r)  // a region count above the table would read past excl_low/excl_high
                    if (x[i] >= prf.excl_low[std::size_t(r)] && x[i] <= prf.excl_high[std::size_t(r)]) d[i] = 0.0f;
            d[i] += TickBandBase;
        }
        Set_Colour(dp.ydif_colour);
        if (mono) {
            Text_Font(1, 1, dp.ydif_marker_size);
            gui::IPgXYPairs(x, d, gui::StyleMarker, table(marker_codes, 8, dp.ydif_marker_type));
        } else {
            line_type(dp.ydif_line_style);
            gui::IGrLineWidth(dp.ydif_pitch);
            gui::IPgXYPairs(x, d, gui::StyleLine);
        }
    }
    if (ShowBackground && pat.background.size() >= np && np > 0) {
        const std::vector<float> bg(pat.background.begin(), pat.background.begin() + static_cast<std::ptrdiff_t>(np));
        // The background has no settings of its own here and takes the colour and marker of the
        // difference curve.
        Set_Colour(dp.ydif_colour);
        Text_Font(1, 1, dp.ydif_marker_size);
        gui::IPgXYPairs(x, bg, gui::StyleMarker, table(marker_codes, 8, dp.ydif_marker_type));
    }
    // The curves above may have left a dashed or dotted type, which the ticks would inherit.
    line_type(0);
    if (ShowReflexions && prf.nphases > 0) draw_reflexion_ticks(pat, prf, magnetic);
}

// The cross-hair, if asked for, and the frame's border.
void draw_cross_and_border(const std::array<float, 4>& f) {
    // 10. Cross-hair.
    if (TargetCross) {
        gui::IGrLineWidth(1);
        gui::IGrFillPattern(gui::FillOutline);
        Set_Colour(0);
        const float cx = 0.5f * WindowUnits[2], cy = 0.5f * WindowUnits[3];
        gui::IGrLine(cx, f[1], cx, f[3]);
        gui::IGrLine(f[0], cy, f[2], cy);
        // Both boxes have fixed window units and share the centre 600, 400. That is where the
        // lines cross when the window's units end at 1200 by 800.
        gui::IGrRectangle(500, 320, 700, 480);
        gui::IGrRectangle(400, 240, 800, 560);
    }
    // 11. Border.
    gui::IGrLineWidth(2);
    Set_Colour(0);
    // With a solid fill the border would paint over the finished plot.
    gui::IGrFillPattern(gui::FillOutline);
    gui::IGrRectangle(f[0], f[1], f[2], f[3]);
    gui::IGrLineWidth(1);
}

// The key of the profiles: a line, a marker and the file name of each, a fiftieth of
// the window's height apart from 0.8 of it down, at the x of the legend position.
void draw_profile_key(int n) {
    const Display_Preferences_Type& dp = Display_Preferences;
    // Position 1 means no key. Rows go down by 0.02 from 0.8, so the 32nd sits at 0.18 of the
    // height; with more files the key is left out altogether.
    if (dp.legend_position == 1 || nperfiles > 32) return;
    const float kx = (dp.legend_position == 2 ? 0.18f : dp.legend_position == 3 ? 0.7f : 0.87f) * WindowUnits[2];
    Text_Font(dp.legend_font, dp.legend_style, dp.legend_size);
    gui::IGrCharJustify(gui::JustifyLeft);
    gui::IGrLineWidth(1);
    line_type(0);
    for (int k = 1; k <= n; ++k) {
        const Curve_Style& s = dp.curve_style[std::size_t((k - 1) % 12)];
        const float ky = (0.8f - 0.02f * static_cast<float>(k - 1)) * WindowUnits[3];
        Set_Colour(s.line_colour);
        gui::IGrLine(kx, ky, kx + 30.0f, ky);
        Set_Colour(s.marker_colour);
        gui::IGrMarker(kx + 15.0f, ky, table(marker_codes, 8, s.marker_type));
        Set_Colour(s.line_colour);
        gui::IGrCharOut(kx + 40.0f, ky - 5.0f, ftext::trimmed(Store_Profile[std::size_t(k)].file_name));
    }
}

}  // namespace

// Each step paints over the ones before, so their order decides what stays visible. For the "log"
// scale the caller passes y limits that are already logarithms; draw_profile converts the counts
// to match.
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax, std::optional<std::string_view> scale) {
    const bool log = scale && ftext::trimmed(*scale) == "log";
    const Display_Preferences_Type& dp = Display_Preferences;
    // 1. Picture and frame.
    new_plot_bitmap();
    // Both records outlast the picture: overlays and conversions made after the drawing depend on
    // the limits stored here.
    Plot_Window = {xmin, xmax, ymin, ymax};
    Set_Plot_Units(xmin, ymin, xmax, ymax);
    const auto f = Frame_Units();
    // The margins are painted with the whole window first and the frame's own colour over them.
    filled_rectangle(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3], dp.frame_background);
    filled_rectangle(f[0], f[1], f[2], f[3], dp.frame_foreground);
    data_units(xmin, xmax, ymin, ymax);

    // 2. The profiles.
    for (int k = 1; k <= n; ++k)
        if (ProfileShown[std::size_t(k)]) draw_profile(k, xmin, xmax, log);
    // The last profile may have left a dashed or thick line; the scales start from a thin solid
    // one.
    line_type(0);
    gui::IGrLineWidth(1);

    // 3 - 8. Title, scales and axis labels.
    draw_titles_and_scales(n, f, xmin, xmax, ymin, ymax);

    // 9. The profile file.
    if (ProfilePRFloaded) draw_prf_file(n);
    whole_window_units();

    // 10, 11. Cross-hair and border.
    draw_cross_and_border(f);
    // 12. Key of the profiles.
    draw_profile_key(n);
    // 13. Shown.
    show_plot_bitmap();
}

// ViewLimits stay linear, and only the values passed on are logarithms: a top of 1000 becomes
// 6.908. The bottom is 0, where log_value puts counts up to 1.
void Plot_Graph2D_Log() {
    plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], 0.0f, log_top(ViewLimits[3]), "log");
}

// Draws with ViewLimits as they stand, so code that changes the view calls this afterwards. A mode
// that matches no branch leaves the window untouched.
void Plot_Redraw() {
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode == "none") {
        Draw_Start_Screen();
    } else if (mode == "single" || mode == "multi" || mode == "calculation") {
        plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
        calculation_overlay();
    } else if (mode == "multi_log") {
        Plot_Graph2D_Log();
    } else if (mode == "graph2dcontour" || mode == "graph2dcontour_log" || mode == "graph3d" ||
               mode == "graph3dsurf") {
        // The map and surface views are drawn through this hook, which may be unset; nothing
        // happens then.
        if (Series_View_Redraw) Series_View_Redraw();
    }
}

// Puts finished bitmaps back without drawing the plot anew, which suits a window that was merely
// uncovered. Changed limits or data need Plot_Redraw.
void Plot_Repaint() {
    if (QuickView_Open && QuickView_Bitmap > 0) {
        gui::WindowSelect(QuickView_Window);
        gui::IGrSelect(gui::SelectWindow, QuickView_Window);
        whole_window_units();
        gui::WBitmapPut(QuickView_Bitmap);
    }
    // The quick view may have been selected above, so the plot window is selected again even if it
    // has no picture yet.
    Select_Plot_Window();
    if (PlotBitmap <= 0) return;
    show_plot_bitmap();
    calculation_overlay();
}

void Draw_Fit_Setup(float xmin, float xmax, float ymin, float ymax) {
    Select_Plot_Window();
    data_units(xmin, xmax, ymin, ymax);
    const Plot_Fit_Picks_Type& s = Plot_Fit_Picks;
    const float x1 = s.x1y1[0], y1 = s.x1y1[1], x2 = s.x2y2[0], y2 = s.x2y2[1];
    // The line y = a x + b through the two picks: (10, 120) and (20, 140) give a = 2 and b = 100.
    // Picks with the same x would divide by zero, so the line is taken as level at the first
    // pick's height.
    const float a = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0f, b = y1 - a * x1;
    const float r = 0.003f * (xmax - xmin);
    if (s.first_set) double_circle(x1, y1, r);
    // The background points and the peaks appear only when both ends of the line are set.
    if (s.first_set && s.second_set) {
        for (int i = 0; i < Background_Points.count; ++i)
            double_circle(Background_Points.x[std::size_t(i)], Background_Points.y[std::size_t(i)], r);
        if (Background_Points.count >= 2) {
            Set_Colour(RGB(0, 0, 200));
            std::vector<float> ax, ay, bx, by;
            for (int i = 1; i < Background_Points.count; ++i) {
                ax.push_back(Background_Points.x[std::size_t(i - 1)]);
                ay.push_back(Background_Points.y[std::size_t(i - 1)]);
                bx.push_back(Background_Points.x[std::size_t(i)]);
                by.push_back(Background_Points.y[std::size_t(i)]);
            }
            gui::IPgSegments(ax, ay, bx, by);
        }
        for (const Fit_Peak& p : s.peaks) {
            // Peaks are filled from the front, so the first undefined one ends the list.
            if (!p.defined) break;
            double_circle(p.x, p.y, r);
            Set_Colour(RGB(0, 0, 255));
            gui::IGrLineWidth(1);
            // From the peak straight down to the line between the picks: with a = 2 and b = 100, a
            // peak at x = 15 ends at 130.
            gui::IPgSegments(std::vector<float>{p.x}, std::vector<float>{p.y}, std::vector<float>{p.x},
                             std::vector<float>{a * p.x + b});
            if (p.width_defined) {
                double_circle(p.xw, p.yw, r);
                // The width was picked on one side only, and its mirror image about the peak is
                // computed: a peak at 15 with the pick at 16 gives 14. The segment below joins the
                // two at the picked height.
                double_circle(2 * p.x - p.xw, p.yw, r);
                Set_Colour(RGB(0, 0, 255));
                gui::IPgSegments(std::vector<float>{p.xw}, std::vector<float>{p.yw}, std::vector<float>{2 * p.x - p.xw},
                                 std::vector<float>{p.yw});
            }
        }
    }
    whole_window_units();
}

// The indices count from 1 while the reflection lists start at 0, hence j - 1. The marks are drawn
// on the window only, so the next Plot_Repaint or Plot_Redraw removes them. Each one covers the
// tick in its phase's row.
void Highlight_PRF_Reflections(std::span<const int> indices) {
    if (indices.empty() || ProfilePRFactive < 1) return;
    Select_Plot_Window();
    data_units(ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
    gui::IGrLineWidth(3);
    Set_Colour(RGB(255, 0, 0));
    const Prf_Profile& prf = Store_Profile[std::size_t(ProfilePRFactive)];
    std::vector<float> x, top, bottom;
    for (int j : indices) {
        if (j < 1 || j > prf.nrefl) continue;  // an index outside the reflection list would read past refl_pos/refl_phase
        const int ph = std::clamp(prf.refl_phase[std::size_t(j - 1)], 1, Max_Tick_Rows);  // a phase number outside the rows would read past TickRowTop/TickRowBottom
        x.push_back(prf.refl_pos[std::size_t(j - 1)]);
        top.push_back(TickBandBase + TickRowTop[std::size_t(ph - 1)]);
        bottom.push_back(TickBandBase + TickRowBottom[std::size_t(ph - 1)]);
    }
    vertical_lines(x, top, bottom);
    whole_window_units();
    // The thick line was for the highlight alone; later drawing expects width 1.
    gui::IGrLineWidth(1);
}

// Indices count from 1 here too. The lines run from the bottom of the view up to each reflection's
// Height, and last until the window is next painted.
void Highlight_HKLGen_Reflections(std::span<const int> indices) {
    if (indices.empty()) return;
    Select_Plot_Window();
    data_units(ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
    gui::IGrLineWidth(3);
    Set_Colour(RGB(255, 0, 255));
    std::vector<float> x, lo, hi;
    for (int j : indices) {
        if (j < 1 || j > static_cast<int>(HKLGen_List.size())) continue;  // an index outside the generated list would read past HKLGen_List
        x.push_back(HKLGen_List[std::size_t(j - 1)].Position);
        lo.push_back(ViewLimits[2]);
        hi.push_back(HKLGen_List[std::size_t(j - 1)].Height);
    }
    vertical_lines(x, lo, hi);
    whole_window_units();
    gui::IGrLineWidth(1);
}

// The position is in data units and is converted with the Plot_Units of the last plot; width is a
// number of characters.
void Draw_Info_Box(float x, float y, int width, const std::vector<std::string>& lines) {
    const int n = static_cast<int>(lines.size());
    if (n <= 0) return;
    Select_Plot_Window();
    float X, Y;
    To_Graphics_Units(x, y, X, Y);
    // Ten units for each character and twenty for each line: a width of 30 with 4 lines gives a
    // box of 300 by 80.
    float X2 = X + 10.0f * static_cast<float>(width), Y2 = Y + 20.0f * static_cast<float>(n);
    // A box that would pass the right edge moves left by half the window, both sides together, so
    // its size stays. With an edge at 1200, a box from 1000 to 1300 goes to 400 to 700.
    if (X2 > WindowUnits[2]) {
        X -= 0.5f * WindowUnits[2];
        X2 -= 0.5f * WindowUnits[2];
    }
    if (Y2 > WindowUnits[3]) {
        Y -= 0.5f * WindowUnits[3];
        Y2 -= 0.5f * WindowUnits[3];
    }
    filled_rectangle(X, Y, X2, Y2, RGB(220, 220, 220));
    Set_Colour(0);
    gui::IGrLine(X, Y, X2, Y);
    gui::IGrLine(X2, Y, X2, Y2);
    Set_Colour(RGB(255, 255, 255));
    gui::IGrLine(X, Y, X, Y2);
    gui::IGrLine(X, Y2, X2, Y2);
    const float W = WindowUnits[2] - WindowUnits[0], H = WindowUnits[3] - WindowUnits[1];
    gui::IGrArea(X / W, Y / H, X2 / W, Y2 / H);
    // Inside the box one unit is now a character across and a line up. Line i is written at height
    // i - 0.5, so the first line of the list is the lowest.
    gui::IGrUnits(0, 0, width, n);
    gui::IGrColourName("Black");
    gui::IGrCharJustify(gui::JustifyLeft);
    // 0.007 by 0.015 of the window, given as fractions of the box.
    gui::WGrTextFont(101, 0, 0.007 * W / (X2 - X), 0.015 * H / (Y2 - Y));
    for (int i = 1; i <= n; ++i) gui::IGrCharOut(0.5, i - 0.5, ftext::trimmed(lines[std::size_t(i - 1)]));
    // Without this, later drawing would be squeezed into the box.
    whole_window_units();
}

void Plot_ReMake() {
    const std::string mode = ftext::trimmed(Plot_Mode);
    if (mode != "none" && mode != "single" && mode.substr(0, 5) != "multi")
        rt::stop_program(1, "Fault /zentl_graphics/Plot_ReMake/02 mode invalid por this subroutine");
    // With no patterns there is no range to compute and Store_Pattern[1] has nothing to offer, so
    // the function ends here.
    if (nperfiles == 0) {
        Draw_Start_Screen();
        return;
    }
    Select_Plot_Window();
    constexpr float big = std::numeric_limits<float>::max();
    // The limits start reversed, so the first pattern with points replaces both. The first and
    // last positions are taken as the extremes, which relies on x ascending.
    float xlo = big, xhi = -big;
    for (int k = 1; k <= nperfiles; ++k) {
        const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        const std::size_t np = points_of(p);
        if (np == 0) continue;  // an empty pattern has no front or last point to read
        xlo = std::min(xlo, p.x.front());
        xhi = std::max(xhi, p.x[np - 1]);
    }
    if (Display_Preferences.ignore_excluded_at_sides) {
        float slo = big, shi = -big;
        for (int k = 1; k <= nperfiles; ++k) {
            const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
            const Prf_Profile& prf = Store_Profile[std::size_t(k)];
            // Moves the ends inward past excluded regions. A pattern from 5 to 120 with regions 0
            // to 10 and 110 to 180 ends up as 10 to 110. A region starting at or below the current
            // low end raises it, so regions in ascending order that touch are skipped one after
            // another.
            float lo = p.xmin, hi = p.xmax;
            const int ne = std::min(prf.nexcl, Max_Excluded_Regions);  // a region count above the table would read past excl_low/excl_high
            for (int r = 0; r < ne; ++r)
                if (prf.excl_low[std::size_t(r)] <= 0.0f || prf.excl_low[std::size_t(r)] <= lo)
                    lo = std::max(lo, prf.excl_high[std::size_t(r)]);
            for (int r = 0; r < ne; ++r)
                if (hi <= prf.excl_high[std::size_t(r)]) hi = std::min(hi, prf.excl_low[std::size_t(r)]);
            slo = std::min(slo, lo);
            shi = std::max(shi, hi);
        }
        // If the regions leave nothing of any pattern, the full range found above is kept.
        if (slo < shi) {
            xlo = slo;
            xhi = shi;
        }
    }
    // DataRange keeps the extent of the data, while ViewLimits is what the plot shows and can be
    // changed later; Autoscale_Y reads both.
    DataRange[0] = xlo;
    DataRange[1] = xhi;
    ViewLimits[0] = xlo;
    ViewLimits[1] = xhi;
    float ylo = big, yhi = -big;
    for (int k = 1; k <= nperfiles; ++k) {
        ylo = std::min(ylo, Store_Pattern[std::size_t(k)].ymin);
        yhi = std::max(yhi, Store_Pattern[std::size_t(k)].ymax);
    }
    DataRange[2] = ylo;
    DataRange[3] = yhi;
    // For counts from 0 to 1000 the view is -50 to 1050, the tick band lies between -140 and 0,
    // and PrfLowerLimit is -200, leaving room under the band.
    const float R = yhi - ylo;
    ViewLimits[3] = yhi + 0.05f * R;
    ViewLimits[2] = ylo - 0.05f * R;
    PrfLowerLimit = ylo - 0.2f * R;
    TickBandHeight = 0.14f * R;
    TickBandBase = ylo - 0.14f * R;
    Series_First = 1;
    Series_Last = nperfiles;
    Set_Item_State(ids::cmd_open_rietveld_profile_file_prf, gui::ItemEnabled, true);

    // Searched afresh each time; the first profile tagged PRF or MONO becomes the active one and
    // the rest are ignored.
    ProfilePRFloaded = false;
    for (int k = 1; k <= nperfiles; ++k) {
        const std::string tag = tag_of(k);
        if (tag == "PRF" || tag == "MONO") {
            ProfilePRFactive = k;
            ProfilePRFloaded = true;
            break;
        }
    }
    if (ProfilePRFloaded) {
        // The view is extended downward to make room for ticks and difference; with the numbers
        // above its bottom moves from -50 to -200.
        ViewLimits[2] = PrfLowerLimit;
        PhaseCount = std::min(Store_Profile[std::size_t(ProfilePRFactive)].nphases, Max_Tick_Rows);  // more phases than tick rows would write past TickRowTop/TickRowBottom
        // Needs the PhaseCount set just above, since the row height depends on it.
        Lay_Out_Tick_Rows(TickBandHeight);
    }

    Mixed_Scat_Var = false;
    const std::string first = ftext::trimmed(Store_Pattern[1].scattering_variable);
    for (int k = 2; k <= nperfiles; ++k)
        if (ftext::trimmed(Store_Pattern[std::size_t(k)].scattering_variable) != first) Mixed_Scat_Var = true;
    // With patterns of different variables no single conversion of the x axis would fit them all,
    // so both entries are disabled.
    if (Mixed_Scat_Var) {
        XSpace_Menu_Entry(Menu_2Theta).enabled = false;
        XSpace_Menu_Entry(Menu_Tof).enabled = false;
    } else if (first == "2theta") {
        // The other entry keeps its state.
        XSpace_Menu_Entry(Menu_2Theta).enabled = true;
    } else if (first == "TOF") {
        XSpace_Menu_Entry(Menu_Tof).enabled = true;
    } else {
        XSpace_Menu_Entry(Menu_2Theta).enabled = false;
        XSpace_Menu_Entry(Menu_Tof).enabled = false;
    }
    // The branches above change only the table; this loop carries its state over to the menu.
    for (const XSpace_Menu_Item& m : XSpace_Menu) {
        Set_Item_State(m.id, gui::ItemEnabled, m.enabled);
        Set_Item_State(m.id, gui::ItemChecked, m.checked);
    }

    // Read before the mode is set again below, so that several files stay on the log scale when
    // they are remade.
    const bool was_log = ftext::trimmed(Plot_Mode) == "multi_log";
    if (nperfiles == 1) {
        // The calculation task is left, and emptying the three counts keeps its peaks, background
        // points and reflections from being drawn over the new pattern.
        Set_PlotMode_Calculation(0);
        Set_PlotMode_Single();
        Plot_Peaks.count = 0;
        Background_Points.count = 0;
        HKLGen_Count = 0;
        if (ProfilePRFloaded)
            for (int id : {40024, ids::cmd_profile_fitting_enable, ids::cmd_profile_fitting_disabled, ids::cmd_hkl_gen, 40215}) Set_Item_State(id, gui::ItemEnabled, false);
    } else if (was_log) {
        Set_PlotMode_Multi("log");
    } else {
        Set_PlotMode_Multi();
    }
    if (ftext::trimmed(Plot_Mode) == "multi_log")
        Plot_Graph2D_Log();
    else
        plot_graph2d(nperfiles, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
}

void Autoscale_Y() {
    // Each starts at the opposite end of the data range, so points inside the view pull them
    // apart. With no point in view, or all counts equal, the test below fails and the view stays
    // as it is.
    float largest = DataRange[2], smallest = DataRange[3];
    for (int k = 1; k <= nperfiles; ++k) {
        const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
        const std::size_t np = std::min(points_of(p), p.y.size());  // more points than counts would read past the y list
        for (std::size_t i = 0; i < np; ++i)
            if (p.x[i] > ViewLimits[0] && p.x[i] < ViewLimits[1]) {
                largest = std::max(largest, p.y[i]);
                smallest = std::min(smallest, p.y[i]);
            }
    }
    if (!(smallest < largest)) return;
    // Counts from 200 to 1200 give a margin of 50 and a view from 150 to 1250. Nothing is drawn
    // here; the caller has to redraw.
    const float m = 0.05f * (largest - smallest);
    ViewLimits[3] = largest + m;
    ViewLimits[2] = smallest - m;
    if (ProfilePRFloaded) {
        // Taken before the bottom is lowered below, so the tick band is measured against the
        // counts alone. For 150 to 1250, H is 1100 and T is 154, which puts the base at -4 and the
        // lower limit at -70.
        const float H = ViewLimits[3] - ViewLimits[2], T = 0.14f * H;
        TickBandBase = ViewLimits[2] - T;
        PrfLowerLimit = ViewLimits[2] - 0.2f * H;
        Lay_Out_Tick_Rows(T);
        // The difference needs the full extension; ticks alone need room only down to the foot of
        // the last row. With those numbers and one phase that is -4 + 60.5 = 56.5. With neither
        // shown the bottom stays at 150.
        if (ShowDifference) ViewLimits[2] = PrfLowerLimit;
        else if (ShowReflexions && PhaseCount > 0)
            ViewLimits[2] = TickBandBase + TickRowBottom[std::size_t(PhaseCount - 1)];
    }
}

namespace {

// Written in the lower right corner, 1% from the side and 2% above the bottom. Left justification
// is put back for whatever text follows.
void signature() {
    whole_window_units();
    gui::IGrColourName("Blue");
    gui::IGrCharJustify(gui::JustifyRight);
    gui::WGrTextFont(101, 0, 0.006, 0.015);
    const float W = WindowUnits[2] - WindowUnits[0], H = WindowUnits[3] - WindowUnits[1];
    gui::IGrCharOut(WindowUnits[2] - 0.01f * W, WindowUnits[1] + 0.02f * H,
                    ftext::trimmed(Prog_Name) + " " + ftext::trimmed(Prog_Version));
    gui::IGrCharJustify(gui::JustifyLeft);
}

// The output device must already be chosen with IGrHardcopySelect. The first call starts the copy
// and the one with "S" ends it, so the redraw and the signature have to stay between them.
void hard_copy(const std::string& file) {
    Select_Plot_Window();
    gui::IGrHardcopy(file);
    Plot_Redraw();
    signature();
    gui::IGrHardcopy("S");
    Select_Plot_Window();
}

}  // namespace

void Print_Plot() {
    std::string file = "filename.ps";
    if (Op_System == "LINU" || Op_System == "MACO") {
        // Chosen before the options dialog opens, and still in force when hard_copy starts the
        // output.
        gui::IGrHardcopySelect(1, gui::HardcopyPostScript);
        // The options dialog may change the name; only a blank one stops the print.
        gui::WHardcopyOptions(file, 0);
        if (ftext::is_blank(file)) {
            Show_Zentrel_Error("Incorrect Filename");
            return;
        }
        hard_copy(ftext::trimmed(file));
    } else if (Op_System == "WIND") {
        gui::IGrHardcopySelect(1, gui::HardcopyPrinter);
        // The options dialog for printing.
        gui::WHardcopyOptions(file, 2);
        hard_copy(ftext::trimmed(file));
    } else {
        Show_Zentrel_Error("Error detecting the Operating System");
    }
}

void Export_Graphics_File() {
    gui::WDialogLoad(122);
    // This button stands for the metafile format, which is offered on Windows only.
    if (Op_System != "WIND") gui::WDialogFieldState(1285, gui::FieldDisabled);
    // The format taken when the user picks none is shown as chosen.
    gui::WDialogPutRadioButton(1020);
    // Cancel does not stop the export: the file dialog that follows does.
    Run_Modal_Dialog(122);
    // Buttons and devices are paired by position, so a format added to one list needs its partner
    // at the same place in the other.
    constexpr int buttons[6] = {1020, 1021, 1022, 1023, 1024, 1285};
    constexpr int devices[6] = {gui::HardcopyPostScript, gui::HardcopySVG, gui::HardcopyBitmap,
                                gui::HardcopyDXF,        gui::HardcopyCGM, gui::HardcopyMetafile};
    // Stays in force if no button reports itself as chosen.
    int device = gui::HardcopyPostScript;
    for (int i = 0; i < 6; ++i) {
        bool on = false;
        gui::WDialogGetRadioButton(buttons[i], on);
        if (on) {
            device = devices[i];
            break;
        }
    }
    gui::IGrHardcopySelect(1, device);
    // Unloaded only after the radio buttons have been read; Run_Modal_Dialog hides the dialog but
    // leaves it loaded for that purpose.
    gui::WDialogUnload();
    std::string file = "filename";
    gui::WSelectFile("Saving Graphics", gui::SaveDialog, file, "Exporting Graphics");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    // Past the file dialog only a blank name stops the export.
    gui::WHardcopyOptions(file, 0);
    if (ftext::is_blank(file)) {
        Show_Zentrel_Error("Incorrect Filename ");
        return;
    }
    hard_copy(ftext::trimmed(file));
}

}  // namespace zentrel
