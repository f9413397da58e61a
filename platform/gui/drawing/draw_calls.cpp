// The 2-D drawing calls of kit_draw.h: shapes, colours and the palette, unit conversions,
// bitmaps at positions, image files and text fonts.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "gui/drawing/draw_core.h"
#include "gui/core/kit_calls.h"
#include "gui/drawing/kit_colour.h"
#include "gui/drawing/kit_graphics.h"
#include "gui/drawing/kit_draw.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;


namespace draw {
// Draws shapes, text settings, bitmaps and image files on the selected surface, and keeps the
// palette in the shared model. A drawing call fetches the surface, refusing if there is none,
// checks its arguments, turns graphics units into pixels, draws clipped to the whole raster and
// raises the surface's revision. The style calls just store values in the surface's graphics state
// for later drawing, so they leave the revision alone. Bitmaps are rasters held in the model under
// integer handles. Saving and loading image files is confined to the graphics area, and a loaded
// image is also written to the hard copy while one is being recorded.
const Raster* field_picture(int dialog, int field) {
    const auto& f = model().field_surfaces;
    auto it = f.find({dialog, field});
    return it == f.end() ? nullptr : &it->second.raster;
}
}  // namespace draw

namespace {

// On null the refusal is already recorded; callers skip their work but still reach done().
Surface* surface_for(Call& c) {
    Surface* s = detail::target();
    if (!s) c.refuse(ErrNoWindow, "no drawing surface selected");
    return s;
}

// Called after pixels have changed, so that a changed raster can be told by its revision number.
void finish(Surface& s) { ++s.revision; }

std::uint32_t colour_value(int colour) { return detail::colour_number(colour); }

// An ellipse arc in graphics units: centre, radius along x in x units, ratio of the y radius
// in y units; closed through the centre when filled and not whole.
void ellipse_arc(Call& c, double x, double y, double radius, double ratio, double start, double sweep) {
    if (Surface* s = surface_for(c)) {
        // A negative radius is refused, but a negative ratio is let through because its absolute
        // value is taken below.
        if (!std::isfinite(radius) || !std::isfinite(ratio) || radius < 0 || !std::isfinite(start) || !std::isfinite(sweep)) {
            c.refuse(ErrBadValue, "bad radius or angle");
            return;
        }
        double cx, cy;
        draw::to_pixel(*s, x, y, cx, cy);
        // Each radius uses the scale of its own axis: radius 1 with ratio 1 at 10 pixels per x
        // unit and 20 per y unit is 10 wide and 20 high, so a circle looks round only where the
        // two scales agree.
        const double rx = radius * draw::x_scale(*s), ry = radius * std::fabs(ratio) * draw::y_scale(*s);
        // More than a turn counts as one turn in the same direction: 450 becomes 360 and -400
        // becomes -360, and both then take the whole-turn path.
        sweep = std::clamp(sweep, -360.0, 360.0);
        const bool whole_turn = std::fabs(sweep) >= 360.0;
        std::vector<double> px, py;
        draw::arc_points(cx, cy, rx, ry, start, sweep, px, py);
        const draw::Clip all = draw::whole(s->raster);
        if (s->g.fill == FillSolid) {
            // On a whole turn the last point falls on the first, so it is dropped and the polygon
            // closes itself. A partial arc gets the centre as an extra corner, which makes it a
            // pie slice.
            if (whole_turn) px.pop_back(), py.pop_back();
            else px.push_back(cx), py.push_back(cy);
            draw::fill_polygon(*s, all, px, py);
            // A disc smaller than a pixel may cover no pixel centre: it shows as the pixel
            // that holds its centre.
            if (whole_turn && rx < 0.5 && ry < 0.5) draw::plot(*s, all, draw::to_int(cx), draw::to_int(cy));
        } else if (whole_turn) {
            px.pop_back(), py.pop_back();
            draw::polyline(*s, all, px, py, true);
        } else {
            // An unfilled partial arc stays open, with no lines to the centre.
            draw::polyline(*s, all, px, py, false);
        }
        finish(*s);
    }
}

}  // namespace

void IGrLineWidth(double width) {
    Call c("IGrLineWidth");
    c.r("width", width);
    if (Surface* s = surface_for(c)) {
        // The negated test refuses NaN as well as zero and below; 1000 itself passes. A refused
        // width leaves the old one in force.
        if (!(width > 0.0) || width > 1000.0) c.refuse(ErrBadValue, "bad line width");
        else s->g.d.line_width = width;
    }
    c.done();
}

void IGrCircle(double x, double y, double radius) {
    Call c("IGrCircle");
    c.r("x", x).r("y", y).r("radius", radius);
    ellipse_arc(c, x, y, radius, 1.0, 0.0, 360.0);
    c.done();
}

void IGrEllipse(double x, double y, double radius, double ratio) {
    Call c("IGrEllipse");
    c.r("x", x).r("y", y).r("radius", radius).r("ratio", ratio);
    ellipse_arc(c, x, y, radius, ratio, 0.0, 360.0);
    c.done();
}

void IGrArc(double x, double y, double radius, double start, double angle) {
    Call c("IGrArc");
    c.r("x", x).r("y", y).r("radius", radius).r("start", start).r("angle", angle);
    // The angle is a sweep from start, not an end angle: start 30 with angle 60 ends at 90.
    ellipse_arc(c, x, y, radius, 1.0, start, angle);
    c.done();
}

void IGrEllipseArc(double x, double y, double radius, double ratio, double start, double angle) {
    Call c("IGrEllipseArc");
    c.r("x", x).r("y", y).r("radius", radius).r("ratio", ratio).r("start", start).r("angle", angle);
    ellipse_arc(c, x, y, radius, ratio, start, angle);
    c.done();
}

void IGrArrow(double x1, double y1, double x2, double y2, int head_style, double head_size) {
    Call c("IGrArrow");
    c.r("x1", x1).r("y1", y1).r("x2", x2).r("y2", y2).i("head", head_style).r("size", head_size);
    if (Surface* s = surface_for(c)) {
        double a, b, d, e;
        draw::to_pixel(*s, x1, y1, a, b);
        draw::to_pixel(*s, x2, y2, d, e);
        const draw::Clip all = draw::whole(s->raster);
        const double len = std::hypot(d - a, e - b);
        // The head size is a fraction of the raster's longer side: 0.02 on 800 by 600 pixels gives
        // a head of 16 pixels. Values outside 0 to 1 are clamped.
        const double h = std::clamp(head_size, 0.0, 1.0) * std::max(s->raster.width, s->raster.height);
        // The shaft stops at the base of a filled head.
        const double shaft = head_style == 2 && len > 0 ? std::max(0.0, 1.0 - h * 0.8 / len) : 1.0;
        // With a filled head of 16 pixels on an arrow of 100 the factor is 1 - 12.8 / 100 = 0.872.
        // The shaft ends at 87.2, a little inside the head whose base is at 84, so no gap shows. A
        // head longer than the arrow leaves a shaft of no length.
        draw::line(*s, all, a, b, a + (d - a) * shaft, b + (e - b) * shaft);
        // An arrow of no length has no direction, and the division by len below relies on this
        // test.
        if (head_style > 0 && len > 0 && h > 0) {
            const double ux = (d - a) / len, uy = (e - b) / len;
            // (bx, by) is the middle of the head's base and w half its width, 7.2 pixels for a
            // head of 16. The corners are listed side, tip, side, so the open polyline draws a V
            // without a base line.
            const double bx = d - ux * h, by = e - uy * h, w = 0.45 * h;
            std::vector<double> px{bx - uy * w, d, bx + uy * w}, py{by + ux * w, e, by - ux * w};
            if (head_style == 2) draw::fill_polygon(*s, all, px, py);
            else draw::polyline(*s, all, px, py, false);
        }
        finish(*s);
    }
    c.done();
}

void IGrPolygonSimple(std::span<const double> x, std::span<const double> y) {
    Call c("IGrPolygonSimple");
    // The shorter span sets the number of corners; surplus values in the other are ignored.
    const std::size_t n = std::min(x.size(), y.size());
    c.i("count", static_cast<int>(n));
    if (Surface* s = surface_for(c)) {
        std::vector<double> px(n), py(n);
        for (std::size_t i = 0; i < n; ++i) draw::to_pixel(*s, x[i], y[i], px[i], py[i]);
        if (n < 3) c.refuse(ErrBadValue, "a polygon needs three corners");
        else draw::polygon(*s, draw::whole(s->raster), px, py);
        finish(*s);
    }
    c.done();
}

// ---- Colours -------------------------------------------------------------------------------

void IGrColourN(int colour) {
    Call c("IGrColourN");
    c.i("colour", colour);
    if (Surface* s = surface_for(c)) {
        // The whole 24-bit range is accepted, and a refused number leaves the current colour as it
        // was.
        if (colour < 0 || colour > 0xFFFFFF) c.refuse(ErrBadValue, "no colour " + std::to_string(colour));
        else s->g.colour = colour_value(colour);
    }
    c.done();
}

void IGrPaletteRGB(int index, int red, int green, int blue) {
    Call c("IGrPaletteRGB");
    c.i("index", index).i("red", red).i("green", green).i("blue", blue);
    if (index < 0 || index > 255) c.refuse(ErrBadValue, "no palette entry " + std::to_string(index));
    else {
        // Components out of range are clamped, not refused: 300 counts as 255 and -5 as 0.
        auto cl = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
        // Entries are packed with red in the high byte: 255, 128, 0 is stored as 0xFF8000.
        model().draw.palette[static_cast<std::size_t>(index)] = cl(red) << 16 | cl(green) << 8 | cl(blue);
        // Entry 0 stands for the background, so setting it is noted apart; IGrPaletteInit takes
        // the note back.
        if (index == 0) model().draw.background_set = true;
    }
    c.done();
}

void IGrPaletteInit() {
    Call c("IGrPaletteInit");
    model().draw.palette = Draw_Model::default_palette();
    model().draw.background_set = false;
    c.done();
}

int InfoGrPalette(int index) {
    if (index < 0 || index > 255) return -1;
    const std::uint32_t p = model().draw.palette[static_cast<std::size_t>(index)];
    // The result has the bytes the other way round from the stored entry, with red lowest:
    // 0xFF8000 comes back as 0x0080FF, which is 33023. An index outside 0 to 255 gives -1.
    return static_cast<int>((p >> 16 & 0xFF) | (p >> 8 & 0xFF) << 8 | (p & 0xFF) << 16);
}

void IGrColour(std::string_view name) {
    static const std::pair<std::string_view, std::uint32_t> names[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"green", 0x00FF00},
        {"blue", 0x0000FF},  {"cyan", 0x00FFFF},    {"magenta", 0xFF00FF}, {"yellow", 0xFFFF00},
        {"grey", 0x808080},  {"gray", 0x808080}};
    Call c("IGrColour");
    c.s("colour", name);
    if (Surface* s = surface_for(c)) {
        std::string lower;
        // Blanks are dropped and case is ignored, so " Red " finds "red". The cast to unsigned
        // char is needed because tolower is undefined for negative char values.
        for (char ch : name)
            if (ch != ' ') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        bool found = false;
        for (const auto& [n, v] : names)
            if (n == lower) s->g.colour = v, found = true;
        // The colour is assigned only on a match, so an unknown name leaves it unchanged.
        if (!found) c.refuse(ErrBadValue, "no colour " + std::string(name));
    }
    c.done();
}

// ---- Units and pixels ----------------------------------------------------------------------

void IGrUnitsToPixels(double x, double y, int& ix, int& iy) {
    Call c("IGrUnitsToPixels");
    c.r("x", x).r("y", y);
    // Without a surface ix and iy keep whatever the caller had in them.
    if (Surface* s = surface_for(c)) {
        double px, py;
        draw::to_pixel(*s, x, y, px, py);
        ix = draw::to_int(px);
        iy = draw::to_int(py);
        c.i("ix", ix).i("iy", iy);
    }
    c.done();
}

void IGrUnitsFromPixels(int ix, int iy, double& x, double& y) {
    Call c("IGrUnitsFromPixels");
    c.i("ix", ix).i("iy", iy);
    if (Surface* s = surface_for(c)) {
        // Fills x and y directly; as in the opposite call, they stay untouched when there is no
        // surface.
        draw::from_pixel(*s, ix, iy, x, y);
        c.r("x", x).r("y", y);
    }
    c.done();
}

// ---- Bitmaps and images ----------------------------------------------------------------------

void WBitmapGet(int& handle) {
    Call c("WBitmapGet");
    // Cleared first, so a call that is refused hands back 0 and not an old handle.
    handle = 0;
    if (Surface* s = surface_for(c)) {
        Kit_Model& m = model();
        handle = m.next_bitmap++;
        m.bitmaps[handle].raster = s->raster;
        c.i("handle", handle).i("width", s->raster.width).i("height", s->raster.height);
    }
    c.done();
}

void WBitmapGet(int& handle, int x, int y, int width, int height) {
    Call c("WBitmapGet");
    c.i("x", x).i("y", y).i("width", width).i("height", height);
    handle = 0;
    if (Surface* s = surface_for(c)) {
        const Raster& r = s->raster;
        // Comparing x with r.width - width avoids the sum x + width, which could overflow for huge
        // arguments. On a raster 640 wide, a part 100 wide may start at 540 at the latest.
        if (width < 1 || height < 1 || x < 0 || y < 0 || x > r.width - width || y > r.height - height) {
            c.refuse(ErrBadValue, "part outside the picture");
        } else {
            Kit_Model& m = model();
            handle = m.next_bitmap++;
            Raster& to = m.bitmaps[handle].raster;
            // The target needs its full size before the loop, because copy_n writes into existing
            // pixels and does not extend them.
            to.resize(width, height);
            for (int row = 0; row < height; ++row)
                std::copy_n(r.pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * r.width + x, width,
                            to.pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
            c.i("handle", handle);
        }
    }
    c.done();
}

void WBitmapPut(int handle, int x, int y) {
    Kit_Model& m = model();
    Call c("WBitmapPut");
    c.i("handle", handle).i("window", m.current_window).i("x", x).i("y", y);
    auto b = m.bitmaps.find(handle);
    Window_State* w = detail::drawing_window(m.current_window);
    // The order decides which error is reported: the bitmap first, then the window. The hard-copy
    // handle is no source here, and an editor window is no target. While a hard copy is open the
    // call is just noted on the Call and the window's raster stays as it is.
    if (b == m.bitmaps.end() || handle == hardcopy_bitmap) c.refuse(ErrNoBitmap, "no bitmap " + std::to_string(handle));
    else if (!w || w->editor) c.refuse(ErrNoWindow, "no drawing window selected");
    else if (m.draw.hardcopy.open) c.s("hardcopy", "drawn");
    else {
        const Raster& from = b->second.raster;
        Raster& to = w->surface.raster;
        // Rows above the target are skipped and rows below it end the loop: with y = -3 copying
        // starts at the bitmap's row 3, which lands on row 0.
        for (int row = std::max(0, -y); row < from.height && y + row < to.height; ++row) {
            // Columns x0 up to but not including x1 are visible. A bitmap 10 wide put at x = -4 on
            // a raster 100 wide gives 4 and 10, so six pixels go to columns 0 to 5.
            const int x0 = std::max(0, -x), x1 = std::min(from.width, to.width - x);
            // A bitmap wholly to the left or right leaves x1 <= x0, and copying such a range would
            // run outside both rasters.
            if (x1 > x0)
                std::copy(from.pixels.begin() + static_cast<std::ptrdiff_t>(row) * from.width + x0,
                          from.pixels.begin() + static_cast<std::ptrdiff_t>(row) * from.width + x1,
                          to.pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * to.width + x + x0);
        }
        ++w->surface.revision;
    }
    c.done();
}

namespace {
// Pixel box of the graphics area of a surface.
void area_box(const Surface& s, int& x0, int& y0, int& x1, int& y1) {
    // The area is held as fractions of the raster, and min and max let its corners come in either
    // order. The resulting box excludes x1 and y1, so widths are plain differences, and the clamps
    // keep it inside the raster.
    const Raster& r = s.raster;
    x0 = std::clamp(static_cast<int>(std::lround(std::min(s.g.area[0], s.g.area[2]) * r.width)), 0, r.width);
    x1 = std::clamp(static_cast<int>(std::lround(std::max(s.g.area[0], s.g.area[2]) * r.width)), 0, r.width);
    // The area counts upwards while raster rows count downwards, so the upper edge gives y0. On
    // 400 rows an area from 0.25 to 1 covers rows 0 to 299.
    y0 = std::clamp(static_cast<int>(std::lround((1.0 - std::max(s.g.area[1], s.g.area[3])) * r.height)), 0, r.height);
    y1 = std::clamp(static_cast<int>(std::lround((1.0 - std::min(s.g.area[1], s.g.area[3])) * r.height)), 0, r.height);
}
}  // namespace

void IGrSaveImage(std::string_view filename) {
    Call c("IGrSaveImage");
    c.s("filename", filename);
    if (Surface* s = surface_for(c)) {
        int x0, y0, x1, y1;
        area_box(*s, x0, y0, x1, y1);
        Raster part;
        // Just the graphics area is saved, copied row by row into a raster of its own size.
        part.resize(x1 - x0, y1 - y0);
        for (int y = y0; y < y1; ++y)
            std::copy(s->raster.pixels.begin() + static_cast<std::ptrdiff_t>(y) * s->raster.width + x0,
                      s->raster.pixels.begin() + static_cast<std::ptrdiff_t>(y) * s->raster.width + x1,
                      part.pixels.begin() + static_cast<std::ptrdiff_t>(y - y0) * part.width);
        // An empty text means success; otherwise it is the reason passed on with the refusal.
        const std::string error = draw::save_image(part, std::string(filename));
        if (!error.empty()) c.refuse(ErrFile, error);
    }
    c.done();
}

void IGrLoadImage(std::string_view filename) {
    Call c("IGrLoadImage");
    c.s("filename", filename);
    if (Surface* s = surface_for(c)) {
        Raster image;
        // Loaded into a separate raster first, so a file that cannot be read leaves the surface's
        // pixels unchanged.
        const std::string error = draw::load_image(std::string(filename), image);
        if (!error.empty()) c.refuse(ErrFile, error);
        else {
            int x0, y0, x1, y1;
            area_box(*s, x0, y0, x1, y1);
            const int w = x1 - x0, h = y1 - y0;
            c.i("width", image.width).i("height", image.height);
            // Nearest pixel of the image for each pixel of the area; each row of the image
            // goes to a hard copy as one run per colour.
            for (int y = 0; y < h; ++y) {
                // The integer division repeats or skips pixels to fit the area, without keeping
                // proportions: 2 image rows over 4 area rows give 0, 0, 1, 1.
                const int iy = std::min(image.height - 1, y * image.height / std::max(1, h));
                for (int x = 0; x < w; ++x) {
                    const int ix = std::min(image.width - 1, x * image.width / std::max(1, w));
                    s->raster.pixels[static_cast<std::size_t>(y0 + y) * s->raster.width + x0 + x] = image.at(ix, iy);
                }
            }
            // The pixels above were written straight into the raster, so the hard copy has to be
            // given the picture separately. Runs are read back from the raster and thus already
            // have the area's size.
            if (s->g.d.recording) {
                // The loop changes the surface's current colour, so it is put back afterwards for
                // later drawing.
                const std::uint32_t keep = s->g.colour;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w;) {
                        const std::uint32_t p = s->raster.at(x0 + x, y0 + y);
                        int e = x + 1;
                        while (e < w && s->raster.at(x0 + e, y0 + y) == p) ++e;
                        // White runs are left out of the hard copy, which also saves operations on
                        // pictures with much white.
                        if (p != 0xFFFFFFu) {
                            s->g.colour = p;
                            Draw_Op op;
                            op.kind = Draw_Op::Polygon;
                            op.colour = p;
                            // Pixel centres lie on whole numbers, so a run reaches half a pixel
                            // beyond its end pixels: pixels 10 to 12 give edges 9.5 and 12.5, and
                            // neighbouring runs meet exactly.
                            const double l = x0 + x - 0.5, r = x0 + e - 0.5, t = y0 + y - 0.5, b = y0 + y + 0.5;
                            op.xy = {l, t, r, t, r, b, l, b};
                            model().draw.hardcopy.ops.push_back(std::move(op));
                        }
                        // e is at least x + 1, so the loop moves on even for a run of one pixel.
                        x = e;
                    }
                s->g.colour = keep;
            }
        }
        finish(*s);
    }
    c.done();
}

// ---- Text fonts ------------------------------------------------------------------------------

namespace {
// The test relies on the constants from FontFixed to FontSymbol being consecutive; FontBitmap is
// accepted separately.
bool family_ok(int family) { return family == FontBitmap || (family >= FontFixed && family <= FontSymbol); }
}  // namespace

void WGrTextFont(int family, int style, double width, double height) {
    Call c("WGrTextFont");
    c.i("family", family).i("style", style).r("width", width).r("height", height);
    if (Surface* s = surface_for(c)) {
        if (!family_ok(family)) c.refuse(ErrBadValue, "no font family " + std::to_string(family));
        else if (!(width >= 0.0) || !(height >= 0.0) || width > 10.0 || height > 10.0) c.refuse(ErrBadValue, "bad character size");
        else {
            // Stored only after family and size have both passed, so a refusal changes none of the
            // four settings.
            s->g.d.font_family = family;
            // Keeps the low four bits and silently drops the rest: 19 becomes 3.
            s->g.d.font_style = style & 15;
            s->g.d.char_width = width;
            s->g.d.char_height = height;
        }
    }
    c.done();
}

// Changes family and style and leaves the character size as it was.
void IGrCharFont(int family, int style) {
    Call c("IGrCharFont");
    c.i("family", family).i("style", style);
    if (Surface* s = surface_for(c)) {
        if (!family_ok(family)) c.refuse(ErrBadValue, "no font family " + std::to_string(family));
        else {
            s->g.d.font_family = family;
            s->g.d.font_style = style & 15;
        }
    }
    c.done();
}

void IGrCharSizeUnits(double width, double height) {
    Call c("IGrCharSizeUnits");
    c.r("width", width).r("height", height);
    if (Surface* s = surface_for(c)) {
        // Absolute spans, since an axis may run from high to low.
        const double aw = std::fabs(s->g.units[2] - s->g.units[0]), ah = std::fabs(s->g.units[3] - s->g.units[1]);
        // A height of 0 is refused, while a width of 0 is allowed and asks for the default
        // proportion below.
        if (!(width >= 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
            c.refuse(ErrBadValue, "bad character size");
        else {
            // Sizes are stored as fractions of the unit range: a height of 5 on an axis from 0 to
            // 100 becomes 0.05.
            s->g.d.char_width = width / aw;
            s->g.d.char_height = height / ah;
            // Makes the width 7/13 of the height, measured in units. Height 13 with spans of 100
            // up and 200 across gives 0.13 * 7 / 13 * 100 / 200 = 0.035, which is 7 units.
            if (s->g.d.char_width == 0.0) s->g.d.char_width = s->g.d.char_height * 7.0 / 13.0 * ah / aw;
        }
    }
    c.done();
}

void IGrCharRotate(double angle) {
    Call c("IGrCharRotate");
    c.r("angle", angle);
    if (Surface* s = surface_for(c)) {
        // Any finite angle is stored as given, without reducing it to one turn.
        if (!std::isfinite(angle)) c.refuse(ErrBadValue, "bad angle");
        else s->g.d.char_angle = angle;
    }
    c.done();
}

// Measures the text in pixels with the surface's present font settings and divides by the x scale
// to get units. Without a surface it returns 0 and reports no error.
double IGrCharLength(std::string_view text) {
    Surface* s = detail::target();
    if (!s) return 0.0;
    double w, h;
    draw::text_extent(*s, text, w, h);
    return w / draw::x_scale(*s);
}

double IGrCharHeightUnits() {
    Surface* s = detail::target();
    if (!s) return 0.0;
    // A height, so it is divided by the y scale, where the text length uses the x scale.
    return draw::char_height_px(*s) / draw::y_scale(*s);
}

}  // namespace gui
