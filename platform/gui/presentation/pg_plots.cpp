// Presentation graphics of kit_presentation.h: plots of data sets with styles, keys, log
// axes and scales, histograms, polar plots, pies and contours. 3-D plots are in pg_3d.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/drawing/draw_contour.h"
#include "gui/drawing/draw_core.h"
#include "gui/core/kit_calls.h"
#include "gui/drawing/kit_colour.h"
#include "gui/presentation/pg_common.h"
#include "gui/presentation/kit_presentation.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace pg {

// Draws two-dimensional plots on the selected surface: styled data sets, scales, keys, histograms,
// polar plots, pies and contours. The public calls share one course: they record their arguments
// in a Call, fetch the surface, refuse bad values, act, and end with done(); those that draw also
// raise the surface's revision. They share the drawing state in s->g.d, which IPgNewPlot resets,
// the style, tick and log calls change, and the drawing calls read. So a new plot comes first,
// then its settings, then the data, scales and key. Pixel positions come from the plot units, or
// from polar_frame for polar plots and pies.
Surface* surface_for(Call& c) {
    Surface* s = detail::target();
    if (!s) c.refuse(ErrNoWindow, "no drawing surface selected");
    return s;
}

std::uint32_t colour_value(int colour) { return detail::colour_number(colour); }

// A grid plot keeps the styles of sets 1 and 2 whatever its number of sets: they are the two
// ends of a surface's colour range.
bool set_ok(const Surface& s, int set) {
    const int sets = std::max(s.g.d.plot_kind == PgGridPlot ? 2 : 1, s.g.d.plot_sets);
    // The limit of 64 matches the per-set style arrays that IPgNewPlot fills, so a set that passes
    // here gives a valid index as set - 1. Sets count from 1.
    return set >= 1 && set <= sets && set <= 64;
}

// Clamps where set_ok refuses: set 0 reads the first colour and set 70 the 64th. The pie chart
// relies on this, since it passes slice numbers that may exceed 64.
std::uint32_t set_colour(const Surface& s, int set) { return s.g.d.set_colour[static_cast<std::size_t>(std::clamp(set, 1, 64) - 1)]; }

// Aims at about six steps over the range and rounds the step to 1, 2, 5 or 10 times a power of
// ten. For 0..10 the raw step is 1.67, p is 1 and f is 1.67, so the step is 2. The order of lo and
// hi does not matter.
double tick_step(double lo, double hi) {
    const double span = std::fabs(hi - lo);
    // An empty, infinite or NaN range gets step 1, because the logarithm below needs a positive
    // finite span and callers divide by the result. The negated test is what catches NaN.
    if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
    const double raw = span / 6.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * p;
}

// The axis must be 1 to 3, as it indexes the array unchecked. The result is true even when none of
// the program's ticks lies in range: the axis then has no ticks, rather than the kit's own.
bool user_ticks(const Surface& s, int axis, double lo, double hi, std::vector<double>& out, double& step) {
    const std::vector<float>& given = s.g.d.axis_ticks[static_cast<std::size_t>(axis - 1)];
    if (given.empty()) return false;
    out.clear();
    // The ticks are single precision and the limits double, so a tick meant to lie on a limit may
    // fall just outside it. The slack, a 100000th of the range, keeps it: 0.0001 on an axis of
    // 0..10.
    const double a = std::min(lo, hi), b = std::max(lo, hi), slack = (b - a) * 1e-5;
    for (float v : given)
        if (v >= a - slack && v <= b + slack) out.push_back(v);
    // Numbers with as many decimals as the ticks need (at most six), so that a tick at
    // 0.13 reads 0.13 and ticks at tenths read 0.1, 0.2, ...: single-precision ticks are
    // taken as exact to a few units of their last digit.
    double reach = 0.0;
    for (double v : out) reach = std::max(reach, std::fabs(v));
    const double tolerance = 1e-6 * reach + 1e-30;
    int decimals = 0;
    for (; decimals < 6; ++decimals) {
        const double unit = std::pow(10.0, -decimals);
        // Tries units of 1, 0.1, 0.01 and so on until every tick is a multiple of the unit. Ticks
        // 0.25 and 0.5 fail at 1 and at 0.1 but pass at 0.01, so the step is 0.01 and they read
        // 0.25 and 0.50.
        if (std::all_of(out.begin(), out.end(), [&](double v) { return std::fabs(v - std::round(v / unit) * unit) <= tolerance; }))
            break;
    }
    // With no tick in range the test above passes at once with 0 decimals, so the step is left as
    // the caller set it.
    if (!out.empty()) step = std::pow(10.0, -decimals);
    return true;
}

std::string number(double v, double step, double reach) {
    // Adding up steps can leave a tiny remainder where zero is meant, and rounding up a small
    // negative quotient gives minus zero. Both would print badly, so anything under a millionth of
    // a step becomes plain 0.
    if (std::fabs(v) < step * 1e-6) v = 0.0;
    char b[32];
    const double a = std::fabs(v);
    if (reach >= 0.0) {
        // One form for the whole axis: exponents when its largest number needs them, with
        // the digits that tell one step from the next.
        if (reach >= 1e6 || (reach > 0.0 && reach < 1e-3)) {
            if (a == 0.0) return "0";
            // The digits after the point are the decades between the largest number and the step.
            // With a reach of 3e6 and a step of 5e5 that is 6 - 5 = 1, so 1500000 reads 1.5e+06.
            // The 1e-9 keeps a step that is an exact power of ten from dropping a decade by
            // rounding.
            const int digits = static_cast<int>(std::floor(std::log10(reach)) - std::floor(std::log10(std::fabs(step)) + 1e-9));
            std::snprintf(b, sizeof b, "%.*e", std::clamp(digits, 0, 6), v);
            return b;
        }
    } else if (a != 0.0 && (a >= 1e6 || a < 1e-3)) {
        std::snprintf(b, sizeof b, "%.2e", v);
        return b;
    }
    {
        // A step of 0.05 gives -log10 = 1.3, hence two decimals; steps of 1 or more give none.
        // Taking off 1e-9 stops a step of 0.01 from getting a third decimal through rounding.
        const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        std::snprintf(b, sizeof b, "%.*f", std::clamp(decimals, 0, 6), v);
    }
    return b;
}

// Text in the surface's font, placed in pixels, at the font's angle.
void label(Surface& s, double px, double py, std::string_view t, int justify) {
    draw::text(s, px, py, t, justify, draw::text_angle(s));
}

// Draws with a temporary colour, line type and width.
Pen::Pen(Surface& s, std::uint32_t colour, int line_type, double width) : s_(s) {
    // The pen changes the surface's own state, so it acts on whatever is drawn while it lives.
    // Callers put it in a narrow block where later drawing must have the program's colour and line
    // again.
    colour_ = s.g.colour, type_ = s.g.line_type, width_ = s.g.d.line_width, fill_ = s.g.fill;
    s.g.colour = colour, s.g.line_type = line_type, s.g.d.line_width = width;
}
// Writes the saved values back whatever was changed meanwhile, so nested pens must end in reverse
// order, as local variables do. The surface must outlive the pen.
Pen::~Pen() { s_.g.colour = colour_, s_.g.line_type = type_, s_.g.d.line_width = width_, s_.g.fill = fill_; }

}  // namespace pg

using namespace pg;

void IPgNewPlot(int kind, int sets, int values, int style, int layout) {
    Call c("IPgNewPlot");
    c.i("kind", kind).i("sets", sets).i("values", values).i("style", style).i("layout", layout);
    if (Surface* s = surface_for(c)) {
        // Refused arguments leave the former plot's state untouched. Zero sets is accepted and
        // stored as one set.
        if (sets < 0 || sets > 64 || values < 0) c.refuse(ErrBadValue, "bad number of sets or values");
        else {
            Draw_State& d = s->g.d;
            d.plot_kind = kind, d.plot_sets = std::max(1, sets), d.plot_values = values, d.plot_style = style;
            d.plot_filled = false;
            // Resets all 64 entries and not just the sets in use, since pies and contours take
            // colours by slice or level number, which may exceed the plot's number of sets.
            for (std::size_t k = 0; k < 64; ++k) {
                d.set_line[k] = 0, d.set_marker_on[k] = 0, d.set_marker[k] = MarkerPlus;
                // The default colours run through 14 palette entries from entry 2 on and then
                // repeat, so set 15 starts with the colour of set 1.
                d.set_colour[k] = d.set_colour2[k] = model().draw.palette[2 + k % 14];
            }
            d.key_area_set = false;
            d.x_log = d.y_log = false;  // a new plot starts with linear axes
            for (auto& t : d.axis_ticks) t.clear();  // and the kit's own ticks
        }
    }
    c.done();
}

void IPgStyle(int set, int line_or_fill, int marker_code, int third, int colour, int colour2) {
    Call c("IPgStyle");
    c.i("set", set).i("line", line_or_fill).i("marker", marker_code).i("third", third).i("colour", colour).i("colour2", colour2);
    if (Surface* s = surface_for(c)) {
        if (!set_ok(*s, set)) c.refuse(ErrBadValue, "no data set " + std::to_string(set));
        else {
            const std::size_t k = static_cast<std::size_t>(set - 1);
            Draw_State& d = s->g.d;
            d.set_line[k] = line_or_fill;
            // This is only the switch: draw_set shows markers when it equals PgMarkersOn. The
            // symbol itself comes from IPgMarker.
            d.set_marker_on[k] = marker_code;
            d.set_colour[k] = colour_value(colour);
            // The second colour is the one draw_set gives to markers; lines, bars and fills take
            // the first.
            d.set_colour2[k] = colour_value(colour2);
        }
    }
    c.done();
}

void IPgMarker(int set, int symbol) {
    Call c("IPgMarker");
    c.i("set", set).i("symbol", symbol);
    if (Surface* s = surface_for(c)) {
        // A symbol of 0 hides the markers of the set even when IPgStyle has switched them on.
        if (!set_ok(*s, set)) c.refuse(ErrBadValue, "no data set " + std::to_string(set));
        else s->g.d.set_marker[static_cast<std::size_t>(set - 1)] = symbol;
    }
    c.done();
}

namespace {

// Codes other than 1, 2 and 3 give a solid line.
int line_type_of(int code) {
    return code == 1 ? LineDotted : code == 2 ? LineDashed : code == 3 ? LineDashDot : LineSolid;
}

// Draws a data set's points (pixels) in its style.
void draw_set(Surface& s, const draw::Clip& clip, int set, const std::vector<double>& px, const std::vector<double>& py) {
    // The set must already be checked by the caller, and px and py must have equal lengths. A
    // point that is not finite marks a gap in the line and gets no marker.
    const std::size_t k = static_cast<std::size_t>(set - 1);
    const Draw_State& d = s.g.d;
    const bool markers = d.set_marker_on[k] == PgMarkersOn && d.set_marker[k] != 0;
    // In a polar plot a set with markers shows the markers alone; in the other kinds the line is
    // drawn as well.
    const bool lines = d.plot_kind != PgPolar || !markers;
    if (lines) {
        Pen pen(s, d.set_colour[k], line_type_of(d.set_line[k]), s.g.d.line_width);
        // Runs of finite points.
        std::vector<double> rx, ry;
        // Runs one index past the end so that the last run is drawn too. Two points, a gap and two
        // more points give two separate lines; a single point between gaps gives no line, only its
        // marker if markers are on.
        for (std::size_t i = 0; i <= px.size(); ++i) {
            if (i < px.size() && std::isfinite(px[i]) && std::isfinite(py[i])) {
                rx.push_back(px[i]), ry.push_back(py[i]);
                continue;
            }
            if (rx.size() >= 2) draw::polyline(s, clip, rx, ry, false);
            rx.clear(), ry.clear();
        }
    }
    if (markers) {
        Pen pen(s, d.set_colour2[k], LineSolid, 1.0);
        for (std::size_t i = 0; i < px.size(); ++i)
            if (std::isfinite(px[i]) && std::isfinite(py[i])) draw::marker(s, clip, px[i], py[i], d.set_marker[k], 3.0);
    }
}

}  // namespace

void IPgXYSet(int set, std::span<const float> x, std::span<const float> y) {
    Call c("IPgXYSet");
    const std::size_t n = std::min(x.size(), y.size());
    c.i("set", set).i("count", static_cast<int>(n));
    if (Surface* s = surface_for(c)) {
        if (!set_ok(*s, set)) c.refuse(ErrBadValue, "no data set " + std::to_string(set));
        else {
            std::vector<double> px(n), py(n);
            for (std::size_t i = 0; i < n; ++i) {
                // Points that have no place on the axes, among them zero and negative values on a
                // logarithmic axis, become NaN, so draw_set breaks the line there instead of
                // joining across them.
                const bool bad = !std::isfinite(x[i]) || !std::isfinite(y[i]) || (s->g.d.x_log && !(x[i] > 0)) ||
                                 (s->g.d.y_log && !(y[i] > 0));
                if (bad) px[i] = py[i] = NAN;
                else draw::world_pixel(*s, x[i], y[i], px[i], py[i]);
            }
            draw_set(*s, draw::plot_clip(*s), set, px, py);
            ++s->revision;
        }
    }
    c.done();
}

// ---- Scales ----------------------------------------------------------------------------------

namespace {
void set_log(const char* call, bool on, bool Draw_State::*flag) {
    Call c(call);
    c.i("on", on);
    if (Surface* s = surface_for(c)) {
        // The member pointer tells which axis is meant, and so which pair of plot units is tested
        // as well as which flag is set.
        const double lo = flag == &Draw_State::x_log ? s->g.plot_units[0] : s->g.plot_units[1];
        const double hi = flag == &Draw_State::x_log ? s->g.plot_units[2] : s->g.plot_units[3];
        // The units are tested as they stand now, so they must be set before the axis is made
        // logarithmic. Switching back to linear is not refused.
        if (on && !(lo > 0 && hi > 0)) c.refuse(ErrBadValue, "a logarithmic axis needs positive units");
        else s->g.d.*flag = on;
    }
    c.done();
}

// Tick values of an axis: decades (with 2..9 as minor ticks) when logarithmic.
void ticks(double lo, double hi, bool log, std::vector<double>& major, std::vector<double>& minor) {
    if (lo > hi) std::swap(lo, hi);
    if (log) {
        // For 0.55..20 the exponents run from -1 to 2: the major ticks are 1 and 10, the minor
        // ones 0.6 to 0.9, 2 to 9, and 20. The small slack on the decades keeps one that lies on a
        // limit in spite of rounding. Both limits must be positive.
        for (double e = std::floor(std::log10(lo)); e <= std::ceil(std::log10(hi)) && major.size() < 60; ++e) {
            const double p = std::pow(10.0, e);
            if (p >= lo * (1 - 1e-9) && p <= hi * (1 + 1e-9)) major.push_back(p);
            for (int m = 2; m <= 9; ++m)
                if (p * m >= lo && p * m <= hi) minor.push_back(p * m);
        }
        return;
    }
    const double st = tick_step(lo, hi);
    // Starts at the first multiple of the step inside the range. The slack of 1e-9 steps keeps the
    // last tick when the added steps overshoot the limit by a rounding error.
    for (double v = std::ceil(lo / st) * st; v <= hi + st * 1e-9 && major.size() < 200; v += st) major.push_back(v);
}

std::string log_number(double v) {
    char b[32];
    if (!(v > 0) || !std::isfinite(v)) return "";
    const double e = std::round(std::log10(v));
    // Decades from 0.001 to 100000 are written out, the others by their exponent, so 1000000 reads
    // 1E6. That form drops the leading digits and so suits only powers of ten, which the major
    // ticks of a logarithmic axis are.
    if (e >= -3 && e <= 5) std::snprintf(b, sizeof b, "%g", v);
    else std::snprintf(b, sizeof b, "1E%d", static_cast<int>(e));
    return b;
}

// Centre and pixels per radius unit of the polar plot.
void polar_frame(const Surface& s, double& cx, double& cy, double& scale);

enum class Side { bottom, left, right };

// A scale along one side of the plot area in its units; in a polar plot along the side of
// the polar square (outside the angle marks) in radius units from -rmax to rmax across it.
void scale(const char* call, std::string_view option, Side side) {
    Call c(call);
    c.s("option", option);
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        const bool x_axis = side == Side::bottom;
        const bool with_ticks = option.find_first_of("Tt") != std::string_view::npos;
        const bool with_numbers = option.find_first_of("Nn") != std::string_view::npos;
        const bool polar = g.d.plot_kind == PgPolar;
        // A polar plot ignores the log flags, as its scale runs in radius units from -rmax to
        // rmax.
        const bool log = !polar && (x_axis ? g.d.x_log : g.d.y_log);
        const double gap = draw::char_height_px(*s);
        double cx = 0, cy = 0, k = 1;
        if (polar) polar_frame(*s, cx, cy, k);
        // The side stands two character heights outside the circle, beyond the angle numbers that
        // IPgPolarAxes centres one height out.
        const double rmax = g.d.polar_rmax, edge = rmax * k + 2 * gap;
        const double lo = polar ? -rmax : x_axis ? g.plot_units[0] : g.plot_units[1];
        const double hi = polar ? rmax : x_axis ? g.plot_units[2] : g.plot_units[3];
        std::vector<double> major, minor;
        double step = tick_step(lo, hi);
        // The program's ticks apply to linear axes only. When user_ticks returns true it has
        // filled major and step, and no minor ticks arise; otherwise the kit's ticks are worked
        // out here.
        if (log || polar || !user_ticks(*s, x_axis ? 1 : 2, lo, hi, major, step)) ticks(lo, hi, log, major, minor);
        double reach = 0.0;
        // The largest magnitude gives all numbers one form. On 0..2000000 the step is 200000 and
        // the numbers read 2.0e+05 and 1.0e+06; judged singly, the first would read 200000.
        for (double v : major) reach = std::max(reach, std::fabs(v));
        const draw::Clip all = draw::whole(s->raster);
        const double tick = std::max(4.0, s->raster.height / 80.0);
        // Turns a value on this axis into the pixel on its side. The baseline, ticks and numbers
        // all go through it, so they agree on linear, logarithmic and polar scales.
        auto at = [&](double v, double& px, double& py) {
            if (polar) {
                px = x_axis ? cx + v * k : side == Side::left ? cx - edge : cx + edge;
                py = x_axis ? cy + edge : cy - v * k;
            } else if (x_axis) {
                draw::world_pixel(*s, v, g.plot_units[1], px, py);
            } else {
                draw::world_pixel(*s, side == Side::left ? g.plot_units[0] : g.plot_units[2], v, px, py);
            }
        };
        // Ticks point into the plot area: up from the bottom, right from the left side, left
        // from the right side.
        const double inward = side == Side::right ? -1.0 : 1.0;
        double a0, b0, a1, b1;
        at(lo, a0, b0);
        at(hi, a1, b1);
        draw::line(*s, all, a0, b0, a1, b1);
        for (double v : minor) {
            double px, py;
            at(v, px, py);
            if (x_axis) draw::line(*s, all, px, py, px, py - tick / 2);
            else draw::line(*s, all, px, py, px + inward * tick / 2, py);
        }
        for (double v : major) {
            double px, py;
            at(v, px, py);
            if (with_ticks) {
                if (x_axis) draw::line(*s, all, px, py, px, py - tick);
                else draw::line(*s, all, px, py, px + inward * tick, py);
            }
            if (with_numbers) {
                // Numbers in another frame than those recorded: their reach starts anew.
                if (!s->g.numbers_known()) {
                    // -1 stands for no number recorded yet: the left edge below takes its first
                    // value outright when it finds a negative one.
                    s->g.x_numbers_bottom = s->g.y_numbers_left = -1.0;
                    s->g.numbers_frame = s->g.frame_key();
                }
                const std::string t = log ? log_number(v) : number(v, step, reach);
                if (x_axis) {
                    label(*s, px, py + 0.5 * gap + 4, t, JustifyCentre);
                    // Keeps the lowest edge reached by the numbers; pixel rows grow downward,
                    // hence the maximum.
                    s->g.x_numbers_bottom = std::max(s->g.x_numbers_bottom, py + 1.1 * gap + 4);
                } else if (side == Side::right) {
                    label(*s, px + 5, py, t, JustifyLeft);
                } else {
                    label(*s, px - 5, py, t, JustifyRight);
                    double w = 0.0, h = 0.0;
                    draw::text_extent(*s, t, w, h);
                    const double left = px - 5 - w;
                    // Keeps the leftmost edge of the numbers on the left side, so the widest
                    // number decides. The right side records nothing.
                    s->g.y_numbers_left = s->g.y_numbers_left < 0.0 ? left : std::min(s->g.y_numbers_left, left);
                }
            }
        }
        ++s->revision;
    }
    c.done();
}
}  // namespace

void IPgXScaleLog(bool on) { set_log("IPgXScaleLog", on, &Draw_State::x_log); }
void IPgYScaleLog(bool on) { set_log("IPgYScaleLog", on, &Draw_State::y_log); }
void IPgAxisTicks(int axis, std::span<const float> values) {
    Call c("IPgAxisTicks");
    std::string all;
    for (float v : values) all += (all.empty() ? "" : ",") + detail::real_text(v);
    c.i("axis", axis).s("values", all);
    if (Surface* s = surface_for(c)) {
        // One value that is not finite refuses the whole list, and the former ticks stay. An empty
        // list is accepted and gives the axis back to the kit's ticks, because user_ticks then
        // returns false.
        if (axis < 1 || axis > 3) c.refuse(ErrBadValue, "no axis " + std::to_string(axis));
        else if (std::any_of(values.begin(), values.end(), [](float v) { return !std::isfinite(v); }))
            c.refuse(ErrBadValue, "a tick that is no number");
        else s->g.d.axis_ticks[static_cast<std::size_t>(axis - 1)].assign(values.begin(), values.end());
    }
    c.done();
}

void IPgXScale(std::string_view option) { scale("IPgXScale", option, Side::bottom); }
void IPgYScale(std::string_view option) { scale("IPgYScale", option, Side::left); }
void IPgYScaleRight(std::string_view option) { scale("IPgYScaleRight", option, Side::right); }

void IPgBorder() {
    Call c("IPgBorder");
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        double x0, y0, x1, y1;
        draw::to_pixel(*s, g.plot_area[0], g.plot_area[1], x0, y0);
        draw::to_pixel(*s, g.plot_area[2], g.plot_area[3], x1, y1);
        // Clipped to the whole picture and not to the plot area, because the frame lies on the
        // edge of that area.
        draw::polyline(*s, draw::whole(s->raster), {x0, x1, x1, x0}, {y0, y0, y1, y1}, true);
        ++s->revision;
    }
    c.done();
}

// ---- Keys --------------------------------------------------------------------------------------

void IPgKeyArea(double x1, double y1, double x2, double y2) {
    Call c("IPgKeyArea");
    c.r("x1", x1).r("y1", y1).r("x2", x2).r("y2", y2);
    if (Surface* s = surface_for(c)) {
        s->g.d.key_area = {x1, y1, x2, y2};
        // Lasts until the next IPgNewPlot, which clears the flag, so the key area must be set
        // after the plot is begun and before IPgKeyAll.
        s->g.d.key_area_set = true;
    }
    c.done();
}

void IPgKeyAll(const std::vector<std::string>& labels, std::string_view option) {
    Call c("IPgKeyAll");
    c.i("count", static_cast<int>(labels.size())).s("option", option);
    if (Surface* s = surface_for(c)) {
        Draw_State& d = s->g.d;
        // Fractions of the graphics area, to pixels.
        std::array<double, 4> box = d.key_area;
        // Without a key area the key stands right of the plot: a plot ending at 0.8 of the width
        // gives a key from 0.82 to 0.99. The cap at 0.97 leaves it some width when the plot
        // reaches the edge.
        if (!d.key_area_set) {
            const double right = (s->g.plot_area[2] - s->g.units[0]) / (s->g.units[2] - s->g.units[0]);
            box = {std::min(0.97, right + 0.02), 0.5, 0.99, 0.9};
        }
        // Goes from a fraction of the graphics area to a fraction of the picture and then to
        // pixels. py also turns the direction round, since fractions count upward and pixel rows
        // downward.
        auto px = [&](double fx) { return (s->g.area[0] + fx * (s->g.area[2] - s->g.area[0])) * s->raster.width - 0.5; };
        auto py = [&](double fy) { return (1.0 - (s->g.area[1] + fy * (s->g.area[3] - s->g.area[1]))) * s->raster.height - 0.5; };
        const double left = px(box[0]), right = px(box[2]), top = py(box[3]), bottom = py(box[1]);
        // Labels beyond the plot's number of sets are dropped, which also keeps the index into the
        // style arrays in range.
        const int n = std::min(static_cast<int>(labels.size()), d.plot_sets);
        const bool pie = option.find('P') != std::string_view::npos;
        const bool bands = option.find('U') != std::string_view::npos || d.plot_filled;
        const bool right_texts = option.find('R') != std::string_view::npos;
        // Rows are at most 2.2 character heights tall and shrink to fit when many labels share the
        // box.
        const double row = n > 0 ? std::min((bottom - top) / n, 2.2 * draw::char_height_px(*s)) : 0;
        const double sample = std::min(30.0, (right - left) * 0.35);
        const draw::Clip all = draw::whole(s->raster);
        double total = 0;
        for (float v : d.pie_values) total += v > 0 ? v : 0;
        for (int k = 0; k < n; ++k) {
            const double y = top + (k + 0.5) * row;
            const std::size_t i = static_cast<std::size_t>(bands ? n - 1 - k : k);  // bands: highest on top
            std::string text = labels[i];
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (pie || bands || d.plot_kind == PgHistogram || d.set_line[i] == PgFillSolid) {
                Pen pen(*s, d.set_colour[i], LineSolid, 1.0);
                draw::fill_rect(*s, all, left, y - row * 0.35, left + sample, y + row * 0.35);
                // The shares come from the values kept by IPgPieChart, so the pie must be drawn
                // before its key. Values 1 and 3 add 25.0% and 75.0% to their labels.
                if (pie && total > 0 && i < d.pie_values.size()) {
                    char b[32];
                    std::snprintf(b, sizeof b, " %.1f%%", 100.0 * std::max(0.0f, d.pie_values[i]) / total);
                    text += b;
                }
            } else {
                std::vector<double> lx{left, left + sample}, ly{y, y};
                std::vector<double> none;
                // draw_set leaves out the line of a polar set that has markers. The kind is
                // switched to an XY plot for the sample, so that the key shows line and markers,
                // and is then put back.
                const int keep_kind = d.plot_kind;
                d.plot_kind = PgXYPlot;
                draw_set(*s, all, static_cast<int>(i) + 1, lx, ly);
                d.plot_kind = keep_kind;
                const std::size_t m = i;
                if (d.set_marker_on[m] == PgMarkersOn && d.set_marker[m] != 0) {
                    Pen pen(*s, d.set_colour2[m], LineSolid, 1.0);
                    draw::marker(*s, all, left + sample / 2, y, d.set_marker[m], 3.0);
                }
            }
            if (right_texts) label(*s, right, y, text, JustifyRight);
            else label(*s, left + sample + 6, y, text, JustifyLeft);
        }
        ++s->revision;
    }
    c.done();
}

// ---- Histogram, polar, pie -----------------------------------------------------------------------

void IPgHistogram(std::span<const float> y) {
    Call c("IPgHistogram");
    c.i("count", static_cast<int>(y.size()));
    if (Surface* s = surface_for(c)) {
        const Draw_State& d = s->g.d;
        // Without a number of values from IPgNewPlot the data are shared out evenly: 12 values in
        // 3 sets give 4 for each set.
        const int sets = d.plot_sets, values = d.plot_values > 0 ? d.plot_values : static_cast<int>(y.size()) / std::max(1, sets);
        const draw::Clip clip = draw::plot_clip(*s);
        // Bars start at zero, which a logarithmic axis cannot show, so there they start at the
        // lower plot unit.
        const double base = d.y_log ? std::max(s->g.plot_units[1], 1e-300) : 0.0;
        for (int set = 1; set <= sets; ++set)
            for (int i = 0; i < values; ++i) {
                // The data hold all values of set 1, then those of set 2, and so on: with 4 values
                // a set, the first bar of set 2 is at index 4. Bars past the end of the data are
                // left out.
                const std::size_t at = static_cast<std::size_t>(set - 1) * values + i;
                if (at >= y.size() || !std::isfinite(y[at])) continue;
                // The group of value i is centred on i + 1 and is 0.8 units wide, shared by the
                // sets. With two sets the first group has bars from 0.6 to 1.0 and from 1.0 to
                // 1.4.
                const double w = 0.8 / sets, x0 = i + 1 - 0.4 + (set - 1) * w;
                double a, b, e, f;
                draw::world_pixel(*s, x0, base, a, b);
                draw::world_pixel(*s, x0 + w, y[at], e, f);
                Pen pen(*s, set_colour(*s, set), LineSolid, 1.0);
                draw::fill_rect(*s, clip, a, b, e - 1, f);  // one pixel between neighbours
            }
        ++s->revision;
    }
    c.done();
}

namespace {
constexpr double pi = 3.14159265358979323846;
void polar_frame(const Surface& s, double& cx, double& cy, double& scale) {
    const Graphics_State& g = s.g;
    double x0, y0, x1, y1;
    draw::to_pixel(s, g.plot_area[0], g.plot_area[1], x0, y0);
    draw::to_pixel(s, g.plot_area[2], g.plot_area[3], x1, y1);
    cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The circle of radius polar_rmax just fits the shorter side of the plot area: an area of 400
    // by 300 pixels and a radius of 2 give 300 / 2 / 2 = 75 pixels a unit. The lower bound guards
    // against division by zero.
    scale = std::min(std::fabs(x1 - x0), std::fabs(y1 - y0)) / 2 / std::max(1e-300, g.d.polar_rmax);
}
}  // namespace

void IPgPolarUnits(double rmax) {
    Call c("IPgPolarUnits");
    c.r("rmax", rmax);
    if (Surface* s = surface_for(c)) {
        // Later polar calls take their scale from this radius, so it must be set before the axes
        // and data are drawn, or they will not match.
        if (!(rmax > 0) || !std::isfinite(rmax)) c.refuse(ErrBadValue, "bad radius");
        else s->g.d.polar_rmax = rmax;
    }
    c.done();
}

void IPgPolarAxes(double rmin, double amin) {
    Call c("IPgPolarAxes");
    c.r("rmin", rmin).r("amin", amin);
    if (Surface* s = surface_for(c)) {
        double cx, cy, k;
        polar_frame(*s, cx, cy, k);
        const double rmax = s->g.d.polar_rmax;
        const draw::Clip all = draw::whole(s->raster);
        const double step = tick_step(0.0, rmax);
        // The circles lie on multiples of the step from rmin on, but start at one step at least,
        // as a circle of radius 0 is only a point. With a step of 0.2 and rmin 0.5 the first is at
        // 0.6.
        for (double r = std::max(step, std::ceil(std::max(0.0, rmin) / step) * step); r <= rmax * (1 + 1e-9); r += step) {
            std::vector<double> px, py;
            draw::arc_points(cx, cy, r * k, r * k, 0, 360, px, py);
            // The full arc ends where it began, and the polyline closes itself, so the repeated
            // point is taken off.
            px.pop_back(), py.pop_back();
            {
                Pen pen(*s, s->g.colour, LineDotted, 1.0);
                draw::polyline(*s, all, px, py, true);
            }
            label(*s, cx + r * k, cy + 0.6 * draw::char_height_px(*s) + 2, number(r, step), JustifyCentre);
        }
        for (int a = 0; a < 360; a += 30) {
            const double t = (amin + a) * pi / 180;
            draw::line(*s, all, cx, cy, cx + rmax * k * std::cos(t), cy - rmax * k * std::sin(t));
            const double lr = rmax * k + draw::char_height_px(*s);
            // Angles past a full turn are brought back: with amin 90 the last spoke is at 420
            // degrees and reads 60.
            label(*s, cx + lr * std::cos(t), cy - lr * std::sin(t), number(std::fmod(amin + a, 360.0), 1.0),
                  JustifyCentre);
        }
        ++s->revision;
    }
    c.done();
}

void IPgPolarPlot(int set, std::span<const float> angle, std::span<const float> radius) {
    Call c("IPgPolarPlot");
    const std::size_t n = std::min(angle.size(), radius.size());
    c.i("set", set).i("count", static_cast<int>(n));
    if (Surface* s = surface_for(c)) {
        if (!set_ok(*s, set)) c.refuse(ErrBadValue, "no data set " + std::to_string(set));
        else {
            double cx, cy, k;
            polar_frame(*s, cx, cy, k);
            std::vector<double> px(n), py(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double t = angle[i] * pi / 180;
                px[i] = cx + radius[i] * k * std::cos(t);
                // The sine is subtracted because pixel rows grow downward, so angles run
                // counterclockwise from the right. Radii beyond the plot's radius are not refused
                // and are drawn outside the circle.
                py[i] = cy - radius[i] * k * std::sin(t);
            }
            draw_set(*s, draw::whole(s->raster), set, px, py);
            ++s->revision;
        }
    }
    c.done();
}

void IPgPieChart(std::span<const float> values, double start_angle) {
    Call c("IPgPieChart");
    c.i("count", static_cast<int>(values.size())).r("start", start_angle);
    if (Surface* s = surface_for(c)) {
        // Kept for IPgKeyAll, which works out the percentages from them.
        s->g.d.pie_values.assign(values.begin(), values.end());
        double total = 0;
        for (float v : values) total += std::isfinite(v) && v > 0 ? v : 0;
        double cx, cy, k;
        const double keep = s->g.d.polar_rmax;
        // With a radius of 1 for the moment, polar_frame returns the pie's radius in pixels as k.
        // The program's own polar radius is put back right after.
        s->g.d.polar_rmax = 1.0;
        polar_frame(*s, cx, cy, k);
        s->g.d.polar_rmax = keep;
        const draw::Clip all = draw::whole(s->raster);
        double a = start_angle;
        if (total > 0)
            for (std::size_t i = 0; i < values.size(); ++i) {
                const double v = std::isfinite(values[i]) && values[i] > 0 ? values[i] : 0;
                // Values 1, 1 and 2 sweep 90, 90 and 180 degrees. Zero, negative and non-finite
                // values count as nothing, both here and in the total.
                const double sweep = 360.0 * v / total;
                // A skipped value still uses up its number, so the slices after it keep the
                // colours that match their labels in the key.
                if (sweep <= 0) continue;
                std::vector<double> px, py;
                draw::arc_points(cx, cy, k, k, a, sweep, px, py);
                px.push_back(cx), py.push_back(cy);
                {
                    Pen pen(*s, set_colour(*s, static_cast<int>(i) + 1), LineSolid, 1.0);
                    draw::fill_polygon(*s, all, px, py);
                }
                // The pen has ended by now, so the outline has the program's own colour and lies
                // over the fill. The centre added above makes it run along both radii.
                draw::polyline(*s, all, px, py, true);
                a += sweep;
            }
        ++s->revision;
    }
    c.done();
}

// ---- Contours ------------------------------------------------------------------------------------

namespace {
// Pixel of grid coordinates (i, j) over the plot units.
struct Grid_Map {
    const Surface& s;
    int nx, ny;
    void operator()(double i, double j, double& px, double& py) const {
        const Graphics_State& g = s.g;
        // Grid index 0 falls on the first plot unit and nx - 1 on the last: with nx = 5, index 2
        // is halfway. There must be two points or more each way, which grid_ok ensures for the
        // callers here.
        const double x = g.plot_units[0] + i / (nx - 1) * (g.plot_units[2] - g.plot_units[0]);
        const double y = g.plot_units[1] + j / (ny - 1) * (g.plot_units[3] - g.plot_units[1]);
        draw::world_pixel(s, x, y, px, py);
    }
};

bool grid_ok(Call& c, std::span<const float> z, int nx, int ny) {
    // The sizes are tested before they are converted, so a negative one cannot turn into a huge
    // unsigned number. More values than the grid needs are allowed.
    if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
        c.refuse(ErrBadValue, "the grid needs 2 x 2 values or more");
        return false;
    }
    return true;
}
}  // namespace

void IPgContourPlot(std::span<const float> z, int nx, int ny, std::span<const float> levels) {
    Call c("IPgContourPlot");
    c.i("nx", nx).i("ny", ny).i("levels", static_cast<int>(levels.size()));
    if (Surface* s = surface_for(c); s && grid_ok(c, z, nx, ny)) {
        const Grid_Map map{*s, nx, ny};
        const draw::Clip clip = draw::plot_clip(*s);
        for (std::size_t l = 0; l < levels.size(); ++l) {
            // Level l is drawn in the style of set l + 1, and levels beyond the 64th share the
            // last style.
            const int set = static_cast<int>(std::min<std::size_t>(l, 63)) + 1;
            Pen pen(*s, set_colour(*s, set), line_type_of(s->g.d.set_line[static_cast<std::size_t>(set - 1)]), s->g.d.line_width);
            for (const draw::Segment& seg : draw::contour_segments(z, nx, ny, levels[l])) {
                double a, b, d, e;
                map(seg[0], seg[1], a, b);
                map(seg[2], seg[3], d, e);
                draw::line(*s, clip, a, b, d, e);
            }
        }
        ++s->revision;
    }
    c.done();
}

void fill_bands(Surface& s, std::span<const float> z, int nx, int ny, std::span<const float> levels,
                const std::function<void(double, double, double&, double&)>& map) {
    const draw::Clip clip = draw::plot_clip(s);
    for (std::size_t l = 0; l < levels.size(); ++l) {
        // Band l runs from the level before it up to level l, and the first has no lower bound.
        // Values above the last level belong to no band and stay unfilled, so the last level must
        // cover the data's maximum to fill the whole plot.
        const double lo = l == 0 ? -INFINITY : levels[l - 1], hi = levels[l];
        const int set = static_cast<int>(std::min<std::size_t>(l, 63)) + 1;
        Pen pen(s, set_colour(s, set), LineSolid, 1.0);
        draw::band_polygons(z, nx, ny, lo, hi, [&](const std::vector<double>& gi, const std::vector<double>& gj) {
            std::vector<double> px(gi.size()), py(gi.size());
            // The bands are cut in grid coordinates and only their corners are mapped, so the
            // caller decides by its map where the grid lies on the picture.
            for (std::size_t k = 0; k < gi.size(); ++k) map(gi[k], gj[k], px[k], py[k]);
            draw::fill_polygon(s, clip, px, py);
        });
    }
}

void IPgConFill2(std::span<const float> z, int nx, int ny, std::span<const float> levels) {
    Call c("IPgConFill2");
    c.i("nx", nx).i("ny", ny).i("levels", static_cast<int>(levels.size()));
    if (Surface* s = surface_for(c); s && grid_ok(c, z, nx, ny)) {
        const Grid_Map map{*s, nx, ny};
        fill_bands(*s, z, nx, ny, levels, map);
        // Makes IPgKeyAll show filled boxes with the highest band on top, even without the U
        // option, until the next IPgNewPlot.
        s->g.d.plot_filled = true;
        ++s->revision;
    }
    c.done();
}

void IPgConFillResolution(int n) {
    Call c("IPgConFillResolution");
    c.i("n", n);
    if (Surface* s = surface_for(c)) s->g.d.contour_fill_resolution = n;
    c.done();
}

}  // namespace gui
