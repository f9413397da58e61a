// 2-D graphics, off-screen bitmaps and the presentation-graphics plot of the kit. All
// drawing happens here, into the rasters of the core model: every backend shows the same
// picture.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/drawing/draw_core.h"
#include "gui/drawing/kit_graphics.h"
#include "gui/drawing/kit_draw.h"
#include "gui/drawing/kit_colour.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace detail {

// Carries out the drawing calls on the pixels of one selected surface. A typical call opens a
// Call, notes its arguments, asks surface_for and so target() for the surface, turns graphics
// units (to_pixel) or plot units (world_pixel) into pixels, hands them to the draw functions,
// raises the revision and ends with done(). The selection and the bitmaps live in the shared
// model, while pen, colour, units and text settings belong to each surface. So IGrSelect comes
// first, and settings made on one surface do not follow to another.
Surface* target() {
    Kit_Model& m = model();
    // While a hard copy is open every drawing call goes to it.
    if (m.draw.hardcopy.open) {
        // With no bitmap stored for the hard copy, the search goes on to the ordinary selection.
        auto h = m.bitmaps.find(hardcopy_bitmap);
        if (h != m.bitmaps.end()) return &h->second;
    }
    if (m.target_kind == SelectBitmap) {
        auto it = m.bitmaps.find(m.target_handle);
        // The handle is looked up at each call, so a bitmap destroyed after it was selected gives
        // null here and not a stale pointer.
        return it == m.bitmaps.end() ? nullptr : &it->second;
    }
    if (m.target_kind == SelectField) {
        // The dialog is the one noted when the field was selected, so a later change of the
        // current dialog does not redirect the drawing. It must still exist, even if its surface
        // is still in the map.
        auto it = m.field_surfaces.find({m.draw.field_dialog, m.target_handle});
        return it == m.field_surfaces.end() || !m.dialogs.count(m.draw.field_dialog) ? nullptr : &it->second;
    }
    Window_State* w = drawing_window(m.target_handle);
    // Editor windows count as having no drawing surface.
    return w && !w->editor ? &w->surface : nullptr;
}

}  // namespace detail

namespace {

using draw::Clip;
using draw::to_int;
using draw::to_pixel;
using draw::whole;
using draw::axis_value;
using draw::plot_clip;
using draw::world_pixel;

// Graphics units of world units of the plot.
void pixel_line(Surface& s, const Clip& c, double fx0, double fy0, double fx1, double fy1, bool skip_last = false) {
    // With skip_last the end pixel is left for the next segment to draw. Drawn by both, the joint
    // of a curve would vanish in XOR mode.
    draw::line(s, c, fx0, fy0, fx1, fy1, skip_last);
}

void pixel_rect(Surface& s, const Clip& c, double fx0, double fy0, double fx1, double fy1) {
    // A solid rectangle is filled without a separate outline, so here too no edge pixel is drawn
    // twice.
    if (s.g.fill == FillSolid) {
        draw::fill_rect(s, c, fx0, fy0, fx1, fy1);
        return;
    }
    // Four sides, each corner drawn once (XOR rubber bands erase cleanly).
    draw::polyline(s, c, {fx0, fx1, fx1, fx0}, {fy0, fy0, fy1, fy1}, true);
    if (s.g.fill != FillHatched) return;
    // Diagonals every 6 pixels, kept one pixel inside the outline so that no pixel is drawn
    // twice (a hatched XOR band drawn again vanishes whole). Other shapes take no hatching.
    const double xa = std::min(fx0, fx1) + 1.0, xb = std::max(fx0, fx1) - 1.0;
    const double ya = std::min(fy0, fy1) + 1.0, yb = std::max(fy0, fy1) - 1.0;
    // The one-pixel inset on both sides needs room: sides at 10 and 12 give 11 and 11, and no
    // hatching is drawn. Written as a negation, the test also leaves when a coordinate is NaN.
    if (!(xb > xa && yb > ya)) return;
    // Density 1 to 4 gives a spacing of 12, 9, 6 or 3 pixels. The clamp keeps the spacing
    // positive, without which the loops below would not end.
    const double spacing = 3.0 * (5 - std::clamp(s.g.fill_density, 1, 4));
    switch (s.g.fill_angle) {
        // Angle 3 is horizontal and 4 vertical; the first line stands half a spacing inside the
        // edge, so the hatching does not crowd the outline.
        case 3:
            for (double y = ya + spacing / 2; y < yb; y += spacing) draw::line(s, c, xa, y, xb, y);
            break;
        case 4:
            for (double x = xa + spacing / 2; x < xb; x += spacing) draw::line(s, c, x, ya, x, yb);
            break;
        case 2:
            // Lines rising to the right. d is the x at which a line meets the bottom edge;
            // starting one box height left of the box lets lines enter through the left side as
            // well.
            for (double d = xa - (yb - ya); d <= xb; d += spacing) {
                const double u0 = std::max(xa, d), u1 = std::min(xb, d + (yb - ya));
                if (u1 > u0) draw::line(s, c, u0, yb - (u0 - d), u1, yb - (u1 - d));
            }
            break;
        default:
            // Lines falling to the right, as y grows downward; d is where a line meets the top
            // edge. In a box 20 wide and 10 high at the origin, d = -4 is cut to u from 0 to 6 and
            // drawn from (0,4) to (6,10).
            for (double d = xa - (yb - ya); d <= xb; d += spacing) {
                const double u0 = std::max(xa, d), u1 = std::min(xb, d + (yb - ya));
                if (u1 > u0) draw::line(s, c, u0, ya + (u0 - d), u1, ya + (u1 - d));
            }
    }
}

void pixel_marker(Surface& s, const Clip& c, double fx, double fy, int shape) { draw::marker(s, c, fx, fy, shape); }

void pixel_text(Surface& s, double fx, double fy, std::string_view text, int justify, bool vertical) {
    // Vertical text is the surface's own text angle plus a quarter turn, so IGrCharRotate still
    // has its effect on it.
    draw::text(s, fx, fy, text, justify, s.g.d.char_angle + (vertical ? 90.0 : 0.0));
}

// Surface of a drawing call; null and the call refused when there is none.
Surface* surface_for(Call& c) {
    // A caller must still finish its Call when this returns null; the refusal alone does not end
    // it.
    Surface* s = detail::target();
    if (!s) c.refuse(ErrNoWindow, "no drawing surface selected");
    return s;
}

// The order of the two values is free: a reversed pair is accepted and makes the axis run the
// other way. Equal values are refused because the scale divides by their difference.
bool usable(double a, double b) { return std::isfinite(a) && std::isfinite(b) && a != b; }

// Tick step of about six intervals over a range: 1, 2 or 5 times a power of ten.
double tick_step(double lo, double hi) {
    const double span = std::fabs(hi - lo);
    // An empty or non-finite range gets step 1, which keeps zero out of the logarithm below.
    if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
    const double raw = span / 6.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    // f lies between 1 and 10 and is rounded to a convenient number. For 0 to 100, raw is 16.7, p
    // is 10 and f is 1.67, which gives a step of 20 and ticks at 0, 20 and so on to 100.
    return (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * p;
}

std::string tick_label(double v, double step) {
    // Ticks are reached by repeated addition, so the one at zero may come out as a tiny remainder.
    // Without this it would be printed in exponent form.
    if (std::fabs(v) < step * 1e-6) v = 0.0;
    char b[32];
    const double a = std::fabs(v);
    if (a != 0.0 && (a >= 1e6 || a < 1e-3)) std::snprintf(b, sizeof b, "%.2e", v);
    else {
        // As many decimals as the step needs: 0.05 gives 1.3, rounded up to 2. The 1e-9 stops a
        // step of 0.1, whose logarithm may be a hair off, from getting a second decimal.
        int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        std::snprintf(b, sizeof b, "%.*f", std::clamp(decimals, 0, 6), v);
    }
    return b;
}

// A call that sets four values (two x-y corners, or left bottom right top) of the
// selected surface; refused when either pair spans nothing.
void set_rectangle(const char* call, const std::array<const char*, 4>& keys, const std::array<double, 4>& v,
                   double (Graphics_State::*field)[4], const char* refusal) {
    // One body serves the area and units calls of both kinds; the pointer to member says which
    // four values of the graphics state are set.
    Call c(call);
    for (std::size_t k = 0; k < 4; ++k) c.r(keys[k], v[k]);
    if (Surface* s = surface_for(c)) {
        // Both pairs are checked before anything is stored, so a refused call leaves the old
        // rectangle whole.
        if (!usable(v[0], v[2]) || !usable(v[1], v[3])) c.refuse(ErrBadValue, refusal);
        else
            for (std::size_t k = 0; k < 4; ++k) (s->g.*field)[k] = v[k];
    }
    c.done();
}

}  // namespace

// ---- Selection, area, units, state ---------------------------------------------------------

void IGrSelect(int kind, int handle) {
    Kit_Model& m = model();
    Call c("IGrSelect");
    c.i("kind", kind).i("handle", handle);
    if (kind == SelectField) {
        // A picture field of the current dialog, of the field's size.
        auto d = m.dialogs.find(m.current_dialog);
        // The field is sought in the dialog that is current now; without a dialog the error is
        // ErrNoDialog, with one ErrNoField.
        Field_State* f = d == m.dialogs.end() ? nullptr : d->second.field(handle);
        if (!f) c.refuse(d == m.dialogs.end() ? ErrNoDialog : ErrNoField, "no field " + std::to_string(handle));
        else {
            // The first selection of a field creates its surface; later ones find the same surface
            // with its settings and picture.
            Surface& s = m.field_surfaces[{m.current_dialog, handle}];
            const int w = std::clamp(f->t.width, 1, max_window_extent), h = std::clamp(f->t.height, 1, max_window_extent);
            // Resized just when the field's size has changed, so selecting a field again does not
            // disturb what was drawn in it.
            if (s.raster.width != w || s.raster.height != h) s.raster.resize(w, h);
            m.draw.field_dialog = m.current_dialog;
            m.target_kind = kind;
            m.target_handle = handle;
            c.i("dialog", m.current_dialog).i("width", w).i("height", h);
        }
        c.done();
        return;
    }
    // A kind that is neither a field nor a bitmap is taken as a window. A refused selection leaves
    // the former target in force.
    if (kind == SelectBitmap ? m.bitmaps.count(handle) == 0 : !(detail::drawing_window(handle) && !detail::drawing_window(handle)->editor)) {
        c.refuse(kind == SelectBitmap ? ErrNoBitmap : ErrNoWindow,
                 (kind == SelectBitmap ? "no bitmap " : "no drawing window ") + std::to_string(handle));
    } else {
        m.target_kind = kind;
        m.target_handle = handle;
    }
    c.done();
}

// The corners are fractions of the surface: other code here multiplies them by the raster's width
// and height to get pixels.
void IGrArea(double x1, double y1, double x2, double y2) {
    set_rectangle("IGrArea", {"x1", "y1", "x2", "y2"}, {x1, y1, x2, y2}, &Graphics_State::area, "empty area");
}

// Left may exceed right, or bottom top, to mirror the drawing; equal values are refused.
void IGrUnits(double left, double bottom, double right, double top) {
    set_rectangle("IGrUnits", {"left", "bottom", "right", "top"}, {left, bottom, right, top}, &Graphics_State::units, "empty units");
}

void IGrPaletteRGB(int bits) {
    Call c("IGrPaletteRGB");
    c.i("bits", bits);
    // The colour model belongs to the whole kit and not to a surface, so this works with nothing
    // selected.
    if (bits != ColourBits24 && bits != ColourBits8) c.refuse(ErrBadValue, "no colour model of " + std::to_string(bits) + " bits");
    else model().draw.rgb_colours = bits == ColourBits24;
    c.done();
}

void IGrColourRGB(int red, int green, int blue) {
    Call c("IGrColourRGB");
    c.i("red", red).i("green", green).i("blue", blue);
    // Parts outside 0 to 255 are brought to the nearest end, so 300 becomes 255 and does not spill
    // into the next part. The stored form has red in the high byte: (199, 0, 199) is 0xC700C7,
    // whereas WRGB puts red lowest.
    auto cl = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    if (Surface* s = surface_for(c)) s->g.colour = cl(red) << 16 | cl(green) << 8 | cl(blue);
    c.done();
}

void IGrColourName(std::string_view name) {
    static const std::pair<std::string_view, std::uint32_t> names[] = {
        {"Black", 0x000000}, {"White", 0xFFFFFF}, {"Red", 0xFF0000},     {"Green", 0x00FF00}, {"Blue", 0x0000FF},
        {"Cyan", 0x00FFFF},  {"Magenta", 0xFF00FF}, {"Yellow", 0xFFFF00}, {"Grey", 0x808080}};
    Call c("IGrColourName");
    c.s("colour", name);
    if (Surface* s = surface_for(c)) {
        // The names are matched without regard to letter case ("white" is "White").
        auto same = [](std::string_view a, std::string_view b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                       // tolower is defined for unsigned char values and EOF; a plain char above
                       // 127 may be negative, hence the casts.
                       return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
                   });
        };
        bool found = false;
        for (const auto& [n, v] : names)
            if (same(n, name)) {
                s->g.colour = v;
                found = true;
            }
        // An unknown name leaves the colour as it was.
        if (!found) c.refuse(ErrBadValue, "no colour " + std::string(name));
    }
    c.done();
}

void IGrAreaClear() {
    Call c("IGrAreaClear");
    if (Surface* s = surface_for(c)) {
        const std::uint32_t background = model().draw.background();
        // The whole raster is filled, not just the graphics area, and directly, so neither the
        // plot mode nor the fill pattern plays a part.
        std::fill(s->raster.pixels.begin(), s->raster.pixels.end(), background);
        if (s->g.d.recording) {
            // A cleared page starts the vector list again, on the background.
            auto& ops = model().draw.hardcopy.ops;
            ops.clear();
            // A white background adds nothing to the emptied list; another colour becomes its
            // first entry, so that it lies under all that follows.
            if (background != 0xFFFFFFu) {
                const std::uint32_t keep = s->g.colour;
                // fill_rect draws in the surface's current colour, so the background is lent to it
                // and the caller's colour put back afterwards.
                s->g.colour = background;
                draw::fill_rect(*s, whole(s->raster), 0, 0, s->raster.width - 1, s->raster.height - 1);
                s->g.colour = keep;
            }
        }
        ++s->revision;
    }
    c.done();
}

namespace {
// A graphics-state code: journalled, stored in the field when valid, refused otherwise.
void set_state_code(const char* call, const char* key, int value, bool valid, int Graphics_State::*field,
                    const char* refusal) {
    Call c(call);
    c.i(key, value);
    if (Surface* s = surface_for(c)) {
        // The refusal text ends in a space and takes the value, as in "no plot mode 7"; the state
        // keeps its former code.
        if (!valid) c.refuse(ErrBadValue, refusal + std::to_string(value));
        else s->g.*field = value;
    }
    c.done();
}
}  // namespace

void IGrPlotMode(int mode) {
    set_state_code("IGrPlotMode", "mode", mode, mode == PlotNormal || mode == PlotXOR, &Graphics_State::plot_mode,
                   "no plot mode ");
}

void IGrLineType(int type) {
    // Relies on the line type codes being consecutive from LineSolid to LineDashDotDot; a new type
    // must lie within that range.
    set_state_code("IGrLineType", "type", type, type >= LineSolid && type <= LineDashDotDot, &Graphics_State::line_type,
                   "no line type ");
}

// Density and angle stay as last set, so a hatched fill chosen here uses the earlier ones.
void IGrFillPattern(int pattern) {
    set_state_code("IGrFillPattern", "pattern", pattern,
                   pattern == FillOutline || pattern == FillSolid || pattern == FillHatched,
                   &Graphics_State::fill, "no fill ");
}

void IGrFillPattern(int pattern, int density, int angle) {
    Call c("IGrFillPattern");
    c.i("pattern", pattern);
    c.i("density", density);
    c.i("angle", angle);
    if (Surface* s = surface_for(c)) {
        // All three values are checked before any is stored, so a bad angle does not leave a new
        // pattern behind.
        if (!(pattern == FillOutline || pattern == FillSolid || pattern == FillHatched))
            c.refuse(ErrBadValue, "no fill " + std::to_string(pattern));
        else if (density < 1 || density > 4)
            c.refuse(ErrBadValue, "no fill density " + std::to_string(density));
        else if (angle < 1 || angle > 4)
            c.refuse(ErrBadValue, "no fill angle " + std::to_string(angle));
        else {
            s->g.fill = pattern;
            s->g.fill_density = density;
            s->g.fill_angle = angle;
        }
    }
    c.done();
}

void IGrCharJustify(int justify) {
    Call c("IGrCharJustify");
    c.i("justify", justify);
    // Unlike the other codes, a justification out of range is moved to the nearest valid one and
    // not refused.
    if (Surface* s = surface_for(c)) s->g.justify = std::clamp(justify, JustifyLeft, JustifyRight);
    c.done();
}

void IGrCharDirection(bool vertical) {
    Call c("IGrCharDirection");
    c.i("vertical", vertical);
    if (Surface* s = surface_for(c)) s->g.vertical = vertical;
    c.done();
}

// ---- Primitives in graphics units ----------------------------------------------------------

void IGrMoveTo(double x, double y) {
    Call c("IGrMoveTo");
    c.r("x", x).r("y", y);
    // Moving the pen changes no pixel, so the revision stays.
    if (Surface* s = surface_for(c)) s->g.pen_x = x, s->g.pen_y = y;
    c.done();
}

void IGrLineTo(double x, double y) {
    Call c("IGrLineTo");
    c.r("x", x).r("y", y);
    if (Surface* s = surface_for(c)) {
        double x0, y0, x1, y1;
        // The pen is kept in graphics units and converted at this point. If IGrUnits was called
        // since the last move, the line starts where the old numbers lie in the new units.
        to_pixel(*s, s->g.pen_x, s->g.pen_y, x0, y0);
        to_pixel(*s, x, y, x1, y1);
        pixel_line(*s, whole(s->raster), x0, y0, x1, y1);
        s->g.pen_x = x, s->g.pen_y = y;
        ++s->revision;
    }
    c.done();
}

// Leaves the pen alone, so it can be mixed freely with IGrMoveTo and IGrLineTo.
void IGrLine(double x1, double y1, double x2, double y2) {
    Call c("IGrLine");
    c.r("x1", x1).r("y1", y1).r("x2", x2).r("y2", y2);
    if (Surface* s = surface_for(c)) {
        double a, b, d, e;
        to_pixel(*s, x1, y1, a, b);
        to_pixel(*s, x2, y2, d, e);
        pixel_line(*s, whole(s->raster), a, b, d, e);
        ++s->revision;
    }
    c.done();
}

void IGrRectangle(double x1, double y1, double x2, double y2) {
    Call c("IGrRectangle");
    c.r("x1", x1).r("y1", y1).r("x2", x2).r("y2", y2);
    if (Surface* s = surface_for(c)) {
        double a, b, d, e;
        to_pixel(*s, x1, y1, a, b);
        to_pixel(*s, x2, y2, d, e);
        pixel_rect(*s, whole(s->raster), a, b, d, e);
        ++s->revision;
    }
    c.done();
}

void IGrPolygon(std::span<const double> x, std::span<const double> y) {
    Call c("IGrPolygon");
    c.i("count", static_cast<int>(std::min(x.size(), y.size())));
    if (Surface* s = surface_for(c)) {
        // When the lists differ in length, the surplus of the longer one is ignored.
        const std::size_t n = std::min(x.size(), y.size());
        std::vector<double> px(n), py(n);
        for (std::size_t i = 0; i < n; ++i) to_pixel(*s, x[i], y[i], px[i], py[i]);
        if (n < 3) c.refuse(ErrBadValue, "a polygon needs three corners");
        else draw::polygon(*s, whole(s->raster), px, py);
        ++s->revision;
    }
    c.done();
}

void IGrMarker(double x, double y, int shape) {
    Call c("IGrMarker");
    c.r("x", x).r("y", y).i("shape", shape);
    if (Surface* s = surface_for(c)) {
        double a, b;
        to_pixel(*s, x, y, a, b);
        pixel_marker(*s, whole(s->raster), a, b, shape);
        ++s->revision;
    }
    c.done();
}

void IGrCharOut(double x, double y, std::string_view text) {
    Call c("IGrCharOut");
    c.r("x", x).r("y", y).s("text", text);
    if (Surface* s = surface_for(c)) {
        double a, b;
        to_pixel(*s, x, y, a, b);
        pixel_text(*s, a, b, text, s->g.justify, s->g.vertical);
        ++s->revision;
    }
    c.done();
}

// ---- Bitmaps --------------------------------------------------------------------------------

void WBitmapCreate(int& handle, int width, int height) {
    Kit_Model& m = model();
    Call c("WBitmapCreate");
    // The product is formed in long long because 50000 by 50000 would overflow an int. The limit
    // is 67,108,864 pixels: 8192 by 8192 is just allowed.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > 64LL * 1024 * 1024) {
        // Handle 0 tells the caller that there is no bitmap.
        handle = 0;
        c.i("handle", 0).i("width", width).i("height", height).refuse(ErrBadValue, "bad bitmap size");
    } else {
        // The counter only rises here, so the handle of a destroyed bitmap is not handed out again
        // and an old copy of it cannot reach a new picture.
        handle = m.next_bitmap++;
        m.bitmaps[handle].raster.resize(width, height);
        c.i("handle", handle).i("width", width).i("height", height);
    }
    c.done();
}

void WBitmapDestroy(int handle) {
    Kit_Model& m = model();
    Call c("WBitmapDestroy");
    c.i("handle", handle);
    if (!m.bitmaps.erase(handle)) c.refuse(ErrNoBitmap, "no bitmap " + std::to_string(handle));
    // The kind stays SelectBitmap with handle 0, so drawing does not fall back to a window; it
    // needs a new IGrSelect.
    if (m.target_kind == SelectBitmap && m.target_handle == handle) m.target_handle = 0;
    c.done();
}

void WBitmapPut(int handle) {
    Kit_Model& m = model();
    Call c("WBitmapPut");
    c.i("handle", handle).i("window", m.current_window);
    auto b = m.bitmaps.find(handle);
    // The goal is the current window, not the target chosen with IGrSelect, so a bitmap can stay
    // selected for drawing while it is shown.
    Window_State* w = detail::drawing_window(m.current_window);
    if (b == m.bitmaps.end()) c.refuse(ErrNoBitmap, "no bitmap " + std::to_string(handle));
    else if (!w || w->editor) c.refuse(ErrNoWindow, "no drawing window selected");
    else if (m.draw.hardcopy.open) c.s("hardcopy", "drawn");  // the picture went to the hard copy
    else {
        const Raster& from = b->second.raster;
        Raster& to = w->surface.raster;
        // The two rasters have rows of different length, so they are copied row by row. What
        // exceeds the window is cut off at the right and bottom; a smaller bitmap leaves the rest
        // of the window as it was.
        for (int y = 0; y < std::min(from.height, to.height); ++y)
            std::copy_n(from.pixels.begin() + static_cast<std::ptrdiff_t>(y) * from.width, std::min(from.width, to.width),
                        to.pixels.begin() + static_cast<std::ptrdiff_t>(y) * to.width);
        ++w->surface.revision;
    }
    c.done();
}

void WBitmapSavePNG(int handle, std::string_view filename) {
    Kit_Model& m = model();
    Call c("WBitmapSavePNG");
    c.i("handle", handle).s("filename", filename);
    auto b = m.bitmaps.find(handle);
    if (b == m.bitmaps.end()) c.refuse(ErrNoBitmap, "no bitmap " + std::to_string(handle));
    else if (!write_png(b->second.raster, std::string(filename))) c.refuse(ErrFile, "cannot write " + std::string(filename));
    c.done();
}

void WindowSavePNG(int handle, std::string_view filename) {
    Kit_Model& m = model();
    Call c("WindowSavePNG");
    c.i("handle", handle).s("filename", filename);
    // The main window is not asked for through find_window but has its own flag in the model. For
    // an existing window the backend gets the first try at saving, and if it declines, the picture
    // is composed from the model and written here.
    const bool exists = handle == root_window ? m.main.open : find_window(handle) != nullptr;
    const std::string name(filename);
    if (!exists) c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    else if (!backend().save_window(handle, name) && !write_png(compose_window(handle), name))
        c.refuse(ErrFile, "cannot write " + name);
    c.done();
}

// ---- Presentation graphics ------------------------------------------------------------------

void IPgArea(double x1, double y1, double x2, double y2) {
    // The plot area is given in graphics units, as the titles show, which pass its corners to
    // to_pixel.
    set_rectangle("IPgArea", {"x1", "y1", "x2", "y2"}, {x1, y1, x2, y2}, &Graphics_State::plot_area, "empty plot area");
}

void IPgUnits(double xmin, double ymin, double xmax, double ymax) {
    set_rectangle("IPgUnits", {"xmin", "ymin", "xmax", "ymax"}, {xmin, ymin, xmax, ymax}, &Graphics_State::plot_units, "empty plot units");
}

void IPgXYPairs(std::span<const float> x, std::span<const float> y, int style, int marker) {
    Call c("IPgXYPairs");
    const std::size_t n = std::min(x.size(), y.size());
    c.i("count", static_cast<int>(n)).i("style", style).i("marker", marker);
    if (Surface* s = surface_for(c)) {
        const Clip clip = plot_clip(*s);
        double px0 = 0, py0 = 0;
        // True while px0, py0 hold a point to which the next one may be joined.
        bool have = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
                // A NaN or infinite value breaks the curve: points 1, 2, NaN, 4, 5 are joined as
                // 1-2 and 4-5, with nothing across the gap.
                have = false;
                continue;
            }
            double px, py;
            world_pixel(*s, x[i], y[i], px, py);
            if (style == StyleMarker) pixel_marker(*s, clip, px, py, marker);
            else if (have) pixel_line(*s, clip, px0, py0, px, py, true);
            px0 = px, py0 = py;
            have = true;
        }
        // Supplies the last pixel that the segments left out. For A, B, C the strokes are A to
        // before B, B to before C, and then C itself; a single point shows as one pixel.
        if (style != StyleMarker && have) draw::plot(*s, clip, to_int(px0), to_int(py0));
        ++s->revision;
    }
    c.done();
}

void IPgSegments(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                 std::span<const float> y2) {
    Call c("IPgSegments");
    const std::size_t n = std::min({x1.size(), y1.size(), x2.size(), y2.size()});
    c.i("count", static_cast<int>(n));
    if (Surface* s = surface_for(c)) {
        const Clip clip = plot_clip(*s);
        for (std::size_t i = 0; i < n; ++i) {
            double a, b, d, e;
            world_pixel(*s, x1[i], y1[i], a, b);
            world_pixel(*s, x2[i], y2[i], d, e);
            // Segments are independent, so each is drawn with both its end pixels.
            pixel_line(*s, clip, a, b, d, e);
        }
        ++s->revision;
    }
    c.done();
}

void IPgRectangle(double x1, double y1, double x2, double y2) {
    Call c("IPgRectangle");
    c.r("x1", x1).r("y1", y1).r("x2", x2).r("y2", y2);
    if (Surface* s = surface_for(c)) {
        double a, b, d, e;
        world_pixel(*s, x1, y1, a, b);
        world_pixel(*s, x2, y2, d, e);
        pixel_rect(*s, plot_clip(*s), a, b, d, e);
        ++s->revision;
    }
    c.done();
}

void IPgErrorBars(std::span<const float> x, std::span<const float> y, std::span<const float> e) {
    Call c("IPgErrorBars");
    const std::size_t n = std::min({x.size(), y.size(), e.size()});
    c.i("count", static_cast<int>(n));
    if (Surface* s = surface_for(c)) {
        const Clip clip = plot_clip(*s);
        for (std::size_t i = 0; i < n; ++i) {
            double px, lo, hi, dummy;
            world_pixel(*s, x[i], y[i] - e[i], px, lo);
            // The x is the same as for the lower end, so its pixel value is already in px and the
            // second is thrown away.
            world_pixel(*s, x[i], y[i] + e[i], dummy, hi);
            pixel_line(*s, clip, px, lo, px, hi);
            // The caps reach 2 pixels to either side whatever the scale, and like the bar they are
            // cut at the plot's edge.
            pixel_line(*s, clip, px - 2, lo, px + 2, lo);
            pixel_line(*s, clip, px - 2, hi, px + 2, hi);
        }
        ++s->revision;
    }
    c.done();
}

void IPgAxes(double x_axis_at) {
    Call c("IPgAxes");
    c.r("at", x_axis_at);
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        const Clip all = whole(s->raster);
        // The limits are put in rising order so that the tick loops can count upward. world_pixel
        // still works from the units as given, so on a reversed axis the numbers run backwards as
        // they should.
        const double xmin = std::min(g.plot_units[0], g.plot_units[2]), xmax = std::max(g.plot_units[0], g.plot_units[2]);
        const double ymin = std::min(g.plot_units[1], g.plot_units[3]), ymax = std::max(g.plot_units[1], g.plot_units[3]);
        double ax0, ay, ax1, dummy, byb, byt, bx;
        world_pixel(*s, xmin, x_axis_at, ax0, ay);
        world_pixel(*s, xmax, x_axis_at, ax1, dummy);
        world_pixel(*s, xmin, ymin, bx, byb);
        world_pixel(*s, xmin, ymax, dummy, byt);
        // The axes are clipped to the whole surface and not to the plot, since ticks and numbers
        // lie outside the frame.
        pixel_line(*s, all, ax0, ay, ax1, ay);
        pixel_line(*s, all, bx, byb, bx, byt);
        const double xs = tick_step(xmin, xmax);
        // Starts at the first multiple of the step inside the range: for 3 to 97 the step is 20
        // and the ticks are 20, 40, 60 and 80. The small allowance at the end keeps a last tick
        // whose sum was rounded just above xmax.
        for (double v = std::ceil(xmin / xs) * xs; v <= xmax + xs * 1e-9; v += xs) {
            double px, py;
            world_pixel(*s, v, x_axis_at, px, py);
            pixel_line(*s, all, px, py, px, py + 5);
            // Text is placed by its middle, so half a cell height is added to clear the 5-pixel
            // tick.
            pixel_text(*s, px, py + 6 + font_cell_height / 2.0, tick_label(v, xs), JustifyCentre, false);
        }
        const double ys = tick_step(ymin, ymax);
        for (double v = std::ceil(ymin / ys) * ys; v <= ymax + ys * 1e-9; v += ys) {
            double px, py;
            world_pixel(*s, xmin, v, px, py);
            pixel_line(*s, all, px - 5, py, px, py);
            pixel_text(*s, px - 7, py, tick_label(v, ys), JustifyRight, false);
        }
        ++s->revision;
    }
    c.done();
}

namespace {

// The x title at the fraction at of the axis (centred there), or placed by justify when
// at is negative.
void x_title(Call& c, std::string_view title, int justify, double at) {
    // The caller has opened the Call and noted its arguments; this function finishes it, so the
    // caller must not call done() again.
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        double x0, x1, y;
        to_pixel(*s, g.plot_area[0], g.plot_area[1], x0, y);
        to_pixel(*s, g.plot_area[2], g.plot_area[1], x1, y);
        // With the frame from pixel 100 to 500, at = 0.25 gives 200. A negative at chooses the
        // left end, middle or right end by justify.
        const double x = at >= 0.0 ? x0 + at * (x1 - x0) : justify == JustifyRight ? x1 : justify == JustifyCentre ? (x0 + x1) / 2 : x0;
        if (at >= 0.0) justify = JustifyCentre;
        // Below the scale's numbers when they reach further down than the usual place.
        double ty = y + 8 + 1.5 * font_cell_height;
        // The bottom of the numbers counts if it is known and not negative; the title can only be
        // pushed further down by it.
        if (g.numbers_known() && g.x_numbers_bottom >= 0.0) ty = std::max(ty, g.x_numbers_bottom + 0.75 * draw::char_height_px(*s));
        pixel_text(*s, x, ty, title, justify, false);
        ++s->revision;
    }
    c.done();
}

// How a y title stands: turned to read upwards, downwards, or upright letters stacked.
enum class Y_Title_Stand { upwards, downwards, stacked };

void y_title(Call& c, std::string_view title, int justify, double at, Y_Title_Stand stand = Y_Title_Stand::upwards) {
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        double x, y0, y1;
        // y0 is the bottom of the frame and y1 the top, so for a y title JustifyLeft means the
        // bottom and JustifyRight the top.
        to_pixel(*s, g.plot_area[0], g.plot_area[1], x, y0);
        to_pixel(*s, g.plot_area[0], g.plot_area[3], x, y1);
        const double y = at >= 0.0 ? y0 + at * (y1 - y0) : justify == JustifyRight ? y1 : justify == JustifyCentre ? (y0 + y1) / 2 : y0;
        if (at >= 0.0) justify = JustifyCentre;
        if (stand == Y_Title_Stand::stacked) {
            // One letter a line, centred left of the scale's numbers, the column ending at
            // the top, centred, or starting at the bottom of the frame as placed.
            const double em = draw::char_height_px(*s);
            double tx = x - 9.0 * font_cell_width;
            if (g.numbers_known() && g.y_numbers_left >= 0.0) tx = std::min(tx, g.y_numbers_left - em);
            // Keeps the column on the surface when the numbers leave too little room at its left.
            tx = std::max(font_cell_height * 0.5, tx);
            const double length = em * static_cast<double>(title.size());
            // Four letters of 13 pixels make a column of 52; centred on y = 200 it starts at 174,
            // and the first letter stands about 180.5.
            const double top = justify == JustifyRight ? y1 : justify == JustifyCentre ? y - length / 2 : y0 - length;
            for (std::size_t i = 0; i < title.size(); ++i)
                pixel_text(*s, tx, top + (static_cast<double>(i) + 0.5) * em, title.substr(i, 1), JustifyCentre, false);
            ++s->revision;
            // This branch leaves early, so it must end the Call itself.
            c.done();
            return;
        }
        // Read downwards, the text runs the other way from its anchor.
        if (stand == Y_Title_Stand::downwards && justify != JustifyCentre)
            justify = justify == JustifyRight ? JustifyLeft : JustifyRight;
        Draw_State& d = s->g.d;
        // d refers to the surface's live text state, which the measuring and drawing functions
        // read. It is changed for this title and put back from this copy afterwards, so the
        // caller's font size survives.
        const Draw_State kept = d;
        if (d.font_family != FontBitmap) {
            // A scalable title fits beside the numbers and along the frame: its letters are
            // made smaller where the room left of the numbers is less than their height and
            // a half (a short window), and narrower where it is longer than the frame is high.
            const double aw = (g.area[2] - g.area[0]) * s->raster.width, ah = (g.area[3] - g.area[1]) * s->raster.height;
            // The stored sizes are fractions of the graphics area, and one that is not positive
            // stands for the default of 13 by 7 pixels. fabs covers an area given with reversed
            // corners, whose extent is negative.
            double em = d.char_height > 0 ? std::fabs(d.char_height * ah) : 13.0;
            double w = d.char_width > 0 ? std::fabs(d.char_width * aw) : em * 7.0 / 13.0;
            const double numbers_left = g.numbers_known() ? g.y_numbers_left : -1.0;
            // Numbers that begin at pixel 35 allow letters of 20; a title of 30 is then reduced to
            // 20 and its width by the same factor. With no numbers known, the size is left as it
            // is.
            const double most = numbers_left >= 0.0 ? numbers_left / 1.75 : em;
            if (em > most && most > 0.0) {
                w *= most / em;
                em = most;
            }
            if (aw > 0.0 && ah > 0.0) {
                d.char_height = em / ah;
                d.char_width = w / aw;
                double length = 0.0, thickness = 0.0;
                // The length is measured after the reduced size has been stored, because
                // text_extent works from the surface's state.
                draw::text_extent(*s, title, length, thickness);
                const double room = std::fabs(y0 - y1);
                // Just the width is reduced: a title 250 long beside a frame 200 high gets letters
                // of 0.8 times the width.
                if (length > room && room > 0.0) d.char_width *= room / length;
            }
        }
        // Left of the scale's numbers when they reach further left than the usual place,
        // and on the surface.
        double tx = x - 9.0 * font_cell_width;
        // Measured again, since the size may have been reduced above.
        const double em = draw::char_height_px(*s);
        // The letters stand about their capitals' middle, their descenders reaching 0.6 of
        // the height to the right of it: half a height is left free before the numbers.
        if (g.numbers_known() && g.y_numbers_left >= 0.0) tx = std::min(tx, g.y_numbers_left - 1.1 * em);
        // The largest of the three wins, so staying on the surface comes before staying clear of
        // the numbers.
        const double fx = std::max({font_cell_height * 0.5, 0.6 * em, tx});
        // Downward text turns a quarter the other way, which pixel_text cannot express, so it is
        // drawn directly.
        if (stand == Y_Title_Stand::downwards) draw::text(*s, fx, y, title, justify, s->g.d.char_angle - 90.0);
        else pixel_text(*s, fx, y, title, justify, true);
        d = kept;
        ++s->revision;
    }
    c.done();
}

}  // namespace

void IPgXTitle(std::string_view title, int justify) {
    Call c("IPgXTitle");
    c.s("text", title).i("justify", justify);
    // The negative position says that justify places the title.
    x_title(c, title, justify, -1.0);
}

void IPgYTitle(std::string_view title, int justify) {
    Call c("IPgYTitle");
    c.s("text", title).i("justify", justify);
    y_title(c, title, justify, -1.0);
}

void IPgYTitlePos(std::string_view title, std::string_view code) {
    Call c("IPgYTitlePos");
    c.s("text", title).s("code", code);
    // The first letter gives the place, T top or B bottom and otherwise centre; the second the
    // stand, V stacked or R downwards and otherwise upwards. "TV" is stacked at the top, and an
    // empty code is centred and read upwards.
    const char where = code.empty() ? 'C' : code[0];
    const char stand = code.size() < 2 ? '9' : code[1];
    const int justify = where == 'T' ? JustifyRight : where == 'B' ? JustifyLeft : JustifyCentre;
    y_title(c, title, justify, -1.0,
            stand == 'V' ? Y_Title_Stand::stacked : stand == 'R' ? Y_Title_Stand::downwards : Y_Title_Stand::upwards);
}

void IPgXTitleAt(std::string_view title, double at) {
    Call c("IPgXTitleAt");
    c.s("text", title).r("at", at);
    // The clamp matters beyond the range: a negative position would be read as "place by justify",
    // so -0.2 becomes 0.
    x_title(c, title, JustifyCentre, std::clamp(at, 0.0, 1.0));
}

void IPgYTitleAt(std::string_view title, double at) {
    Call c("IPgYTitleAt");
    c.s("text", title).r("at", at);
    // Position 0 is the bottom of the frame and 1 the top, and the clamp serves as in IPgXTitleAt.
    y_title(c, title, JustifyCentre, std::clamp(at, 0.0, 1.0));
}

void IPgTitle(std::string_view title, int justify) {
    Call c("IPgTitle");
    c.s("text", title).i("justify", justify);
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        double x0, x1, y;
        to_pixel(*s, g.plot_area[0], g.plot_area[3], x0, y);
        to_pixel(*s, g.plot_area[2], g.plot_area[3], x1, y);
        double x = justify == JustifyRight ? x1 : justify == JustifyCentre ? (x0 + x1) / 2 : x0;
        // A title wider than the graphics area is narrowed to fit (or, in the bitmap
        // font, starts at the area's left edge); one that fits is kept inside the area.
        // The margin keeps the title off the window's edges (where the window manager's
        // border meets it), a fiftieth of the width at least.
        const double margin = std::max(4.0, 0.02 * (s->g.area[2] - s->g.area[0]) * s->raster.width);
        // An area 800 pixels wide has a margin of 16, so the title may reach from 16 to 784.
        const double left = s->g.area[0] * s->raster.width + margin;
        const double right = s->g.area[2] * s->raster.width - margin;
        double width = 0.0, height = 0.0;
        draw::text_extent(*s, title, width, height);
        Draw_State& d = s->g.d;
        // The width may be changed for this one title; the copy restores the caller's text state
        // at the end.
        const Draw_State kept = d;
        if (width > right - left && right > left) {
            if (d.font_family != FontBitmap && width > 0.0) {
                const double aw = (s->g.area[2] - s->g.area[0]) * s->raster.width;
                const double ah = (s->g.area[3] - s->g.area[1]) * s->raster.height;
                const double em = d.char_height > 0 ? std::fabs(d.char_height * ah) : 13.0;
                const double w = d.char_width > 0 ? std::fabs(d.char_width * aw) : em * 7.0 / 13.0;
                // The width in pixels is scaled by room over length and turned back into a
                // fraction of the area. A title 1000 long with room for 768 gets 0.768 of its
                // letter width.
                d.char_width = w * (right - left) / width / aw;
                // A height that was left to the default is written out, so that it goes with the
                // width just set.
                if (!(d.char_height > 0)) d.char_height = em / ah;
                // The title now fills the room exactly, so the shift below brings its start to the
                // left margin.
                width = right - left;
            } else {
                // The bitmap font cannot be narrowed, so the beginning stays readable and the end
                // runs over. Width 0 switches off the shift below.
                justify = JustifyLeft;
                x = left;
                width = 0.0;
            }
        }
        if (width > 0.0) {
            const double start = justify == JustifyRight ? x - width : justify == JustifyCentre ? x - width / 2 : x;
            // A title 300 wide centred on 700 would start at 550; with the right limit at 784 it
            // may start at 484 at most, so it moves 66 to the left. The inner max keeps the bounds
            // in order, which clamp requires.
            const double moved = std::clamp(start, left, std::max(left, right - width)) - start;
            x += moved;
        }
        // The text is placed by the middle of its capitals: a large font is raised so
        // that its descenders clear the frame's top line.
        const double lift = std::max<double>(font_cell_height, 0.6 * height + 3.0);
        // y is the top of the frame and y grows downward, so subtracting the lift raises the
        // title.
        pixel_text(*s, x, y - lift, title, justify, false);
        d = kept;
        ++s->revision;
    }
    c.done();
}

void IPgUnitsFromGrUnits(double gx, double gy, double& x, double& y) {
    Call c("IPgUnitsFromGrUnits");
    c.r("gx", gx).r("gy", gy);
    // Without a surface x and y keep the values the caller put in them.
    if (Surface* s = surface_for(c)) {
        const Graphics_State& g = s->g;
        const bool lx = g.d.x_log, ly = g.d.y_log;
        // On a logarithmic axis the limits are taken as logarithms, so the interpolation below is
        // linear in either case.
        const double x0 = axis_value(g.plot_units[0], lx), x1 = axis_value(g.plot_units[2], lx);
        const double y0 = axis_value(g.plot_units[1], ly), y1 = axis_value(g.plot_units[3], ly);
        // IPgArea refuses a pair that spans nothing, so it cannot set this divisor to zero. Points
        // outside the plot area are not held back but give values beyond the axis limits.
        x = x0 + (gx - g.plot_area[0]) / (g.plot_area[2] - g.plot_area[0]) * (x1 - x0);
        y = y0 + (gy - g.plot_area[1]) / (g.plot_area[3] - g.plot_area[1]) * (y1 - y0);
        // Undoes the logarithm: on an axis from 1 to 1000, the middle of the plot is 1.5 in
        // logarithms and comes back as about 31.6.
        if (lx) x = std::pow(10.0, x);
        if (ly) y = std::pow(10.0, y);
    }
    c.r("x", x).r("y", y).done();
}

}  // namespace gui
