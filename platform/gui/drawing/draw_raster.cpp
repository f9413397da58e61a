// Raster primitives of the kit's core: lines of any width and type, polygons, arcs and
// markers, with each primitive also recorded for an open hard copy.
#include <algorithm>
#include <cmath>

#include "gui/drawing/draw_core.h"
#include "gui/core/kit_base.h"

namespace gui::draw {

namespace {

// Paints lines, polygons, rectangles and markers into the pixels of a surface, and converts
// between world, unit and pixel coordinates. The primitives take colour, width, line type and fill
// from the surface's graphics state and end in plot_colour, which does the clipping and writes the
// raster. While recording is on, line, fill_polygon and fill_rect also append their clipped shape
// to the shared list of hard-copy operations; polylines and markers reach that list through them.
// The raw_ helpers only paint, so a shape is recorded once however many pieces it is painted in.
constexpr double pi = 3.14159265358979323846;

std::vector<Draw_Op>& ops() { return model().draw.hardcopy.ops; }

// Appends a clipped segment to the hard copy, joining it to the previous one when it
// continues it in the same pen.
void record_segment(const Surface& s, double x0, double y0, double x1, double y1) {
    auto& list = ops();
    if (!list.empty()) {
        Draw_Op& last = list.back();
        const std::size_t n = last.xy.size();
        // Colour, width and line type must all match, and the new start must meet the old end
        // within 1e-9. Thus (0,0)-(5,5) followed by (5,5)-(9,5) becomes one operation of three
        // points. A line that leaves the clip box and comes back starts a new operation, because
        // its clipped ends no longer meet.
        if (last.kind == Draw_Op::Polyline && last.colour == s.g.colour && last.width == s.g.d.line_width &&
            last.line_type == s.g.line_type && n >= 2 && std::fabs(last.xy[n - 2] - x0) < 1e-9 &&
            std::fabs(last.xy[n - 1] - y0) < 1e-9) {
            last.xy.push_back(x1);
            last.xy.push_back(y1);
            return;
        }
    }
    Draw_Op op;
    op.kind = Draw_Op::Polyline;
    op.xy = {x0, y0, x1, y1};
    op.colour = s.g.colour;
    op.width = s.g.d.line_width;
    op.line_type = s.g.line_type;
    list.push_back(std::move(op));
}

void record_polygon(const Surface& s, const std::vector<double>& px, const std::vector<double>& py) {
    // Clipping may leave fewer than three points, which enclose nothing, so such a polygon adds no
    // operation.
    if (px.size() < 3) return;
    Draw_Op op;
    op.kind = Draw_Op::Polygon;
    op.colour = s.g.colour;
    for (std::size_t i = 0; i < px.size(); ++i) {
        op.xy.push_back(px[i]);
        op.xy.push_back(py[i]);
    }
    ops().push_back(std::move(op));
}

// Clips a segment to the box widened by half a pixel (Liang-Barsky); false when nothing is left.
bool clip_segment(const Clip& c, double& x0, double& y0, double& x1, double& y1, bool& clipped_end) {
    // t0 and t1 bound the part of the segment still inside, as fractions of its length. For a box
    // starting at x = 0, the segment (-10,5)-(10,5) has p = -20 and q = -9.5 at the left edge, so
    // t0 = 0.475 and the new start is x = -0.5.
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - (c.x0 - 0.5), (c.x1 + 0.5) - x0, y0 - (c.y0 - 0.5), (c.y1 + 0.5) - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // The segment runs parallel to this edge, so it lies wholly inside or wholly outside
            // it. A segment of zero length takes this branch for all four edges, which makes the
            // function a point test as well.
            if (q[i] < 0.0) return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0.0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) return false;
    // Tells raw_thin that the end is now a point on the box edge and no longer the vertex the
    // caller passed.
    clipped_end = t1 < 1.0;
    // Both new ends are computed from the original start, so x0 and y0 may be overwritten only
    // after x1 and y1 are set.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = ax, y0 = ay;
    return true;
}

// Even-odd scanline fill: for each row it collects the crossings with the edges, sorts them and
// paints between successive pairs. The polygon need not be clipped beforehand, since rows and
// columns are limited to the box here. One non-finite coordinate drops the whole polygon.
void raw_fill_polygon(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py) {
    const std::size_t n = std::min(px.size(), py.size());
    if (n < 3) return;
    double ymin = py[0], ymax = py[0];
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return;
        ymin = std::min(ymin, py[i]);
        ymax = std::max(ymax, py[i]);
    }
    std::vector<double> xs;
    for (int y = std::max(c.y0, to_int(ymin)); y <= std::min(c.y1, to_int(ymax)); ++y) {
        xs.clear();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double yi = py[i], yj = py[j];
            // Each edge counts its upper end but not its lower one, so a vertex where two edges
            // continue downward gives one crossing and the crossings stay paired. Horizontal edges
            // never match, which also keeps yj - yi from being zero.
            if ((yi <= y && yj > y) || (yj <= y && yi > y)) xs.push_back(px[i] + (y - yi) / (yj - yi) * (px[j] - px[i]));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = std::max(c.x0, to_int(xs[k])); x <= std::min(c.x1, to_int(xs[k + 1])); ++x) plot(s, c, x, y);
    }
}

// Paints row by row, h being half the chord at that row. A disc at (5,5) with radius 1 covers x =
// 5 on rows 4 and 6, and x = 4 to 6 on row 5.
void raw_disc(Surface& s, const Clip& c, double cx, double cy, double r) {
    const int y0 = std::max(c.y0, to_int(cy - r)), y1 = std::min(c.y1, to_int(cy + r));
    for (int y = y0; y <= y1; ++y) {
        const double d = r * r - (y - cy) * (y - cy);
        // Rounding can add a row just beyond the circle: with cy = 5.4 and r = 1 the first row is
        // 4, where d = 1 - 1.96, and the square root must not see that.
        if (d < 0) continue;
        const double h = std::sqrt(d);
        for (int x = std::max(c.x0, to_int(cx - h)); x <= std::min(c.x1, to_int(cx + h)); ++x) plot(s, c, x, y);
    }
}

// A thin line by Bresenham, in the line type.
void raw_thin(Surface& s, const Clip& c, double fx0, double fy0, double fx1, double fy1, bool skip_last, bool clipped_end) {
    int x0 = to_int(fx0), y0 = to_int(fy0);
    const int x1 = to_int(fx1), y1 = to_int(fy1);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int ax = std::abs(x1 - x0), ay = -std::abs(y1 - y0);
    // One error term serves all directions. From (0,0) to (4,2) it starts at 4 - 2 = 2 and the
    // loop visits (0,0), (1,1), (2,1), (3,2), (4,2).
    int err = ax + ay;
    for (int n = 0;; ++n) {
        const bool last = x0 == x1 && y0 == y1;
        bool on = true;
        // The pattern counts pixels from the start of this segment as clipped, so it begins anew
        // at each call. Dashed, for example, is six pixels on and four off.
        if (s.g.line_type == LineDotted) on = n % 4 < 2;
        else if (s.g.line_type == LineDashed) on = n % 10 < 6;
        else if (s.g.line_type == LineDashDot) on = n % 14 < 6 || (n % 14 >= 9 && n % 14 < 11);
        else if (s.g.line_type == LineDashDotDot) on = n % 18 < 6 || (n % 18 >= 9 && n % 18 < 11) || (n % 18 >= 13 && n % 18 < 15);
        // The last pixel is left to the next segment that starts there. If the end was clipped, no
        // segment starts at that point, so the pixel is drawn after all.
        if (on && !(last && skip_last && !clipped_end)) plot(s, c, x0, y0);
        if (last) break;
        const int e2 = 2 * err;
        if (e2 >= ay) {
            err += ay;
            x0 += sx;
        }
        if (e2 <= ax) {
            err += ax;
            y0 += sy;
        }
    }
}

// A wide piece of line: a rectangle with round ends.
void raw_wide_piece(Surface& s, const Clip& c, double x0, double y0, double x1, double y1, double w) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    const double h = w / 2.0;
    // A piece of no length has no direction to take a normal from; the two discs alone then draw
    // it as a dot.
    if (len > 1e-9) {
        const double nx = -dy / len * h, ny = dx / len * h;
        raw_fill_polygon(s, c, {x0 + nx, x1 + nx, x1 - nx, x0 - nx}, {y0 + ny, y1 + ny, y1 - ny, y0 - ny});
    }
    raw_disc(s, c, x0, y0, h);
    raw_disc(s, c, x1, y1, h);
}

void raw_wide(Surface& s, const Clip& c, double x0, double y0, double x1, double y1) {
    const double w = s.g.d.line_width;
    if (s.g.line_type == LineSolid) {
        raw_wide_piece(s, c, x0, y0, x1, y1, w);
        return;
    }
    // Lengths scale with the width, so the pattern keeps its look. The round ends add half a width
    // at each side: a dash of 4w looks 5w long, and the 3w left of its 7w period looks like a gap
    // of 2w.
    const double on = s.g.line_type == LineDotted ? w : 4.0 * w;
    const double period = s.g.line_type == LineDotted       ? 3.0 * w
                          : s.g.line_type == LineDashDot    ? 9.0 * w
                          : s.g.line_type == LineDashDotDot ? 12.0 * w
                                                            : 7.0 * w;
    const double len = std::hypot(x1 - x0, y1 - y0);
    if (len < 1e-9) return;
    auto piece = [&](double from, double to) {
        // The last period may run past the end of the line; pieces that start there are dropped,
        // and one that straddles the end is cut at it.
        if (from >= len) return;
        const double a = from / len, b = std::min(len, to) / len;
        raw_wide_piece(s, c, x0 + a * (x1 - x0), y0 + a * (y1 - y0), x0 + b * (x1 - x0), y0 + b * (y1 - y0), w);
    };
    for (double t = 0.0; t < len; t += period) {
        piece(t, t + on);
        // The dot of a dash-dot line, midway in the gap after its dash; the two dots of a
        // dash-dot-dot line.
        if (s.g.line_type == LineDashDot || s.g.line_type == LineDashDotDot) piece(t + 6.0 * w, t + 7.0 * w);
        if (s.g.line_type == LineDashDotDot) piece(t + 9.0 * w, t + 10.0 * w);
    }
}

void raw_line(Surface& s, const Clip& c, double x0, double y0, double x1, double y1, bool skip_last) {
    bool clipped_end = false;
    // Wide lines are clipped with a margin, so that their round ends stay whole at the box.
    if (s.g.d.line_width > 1.5) {
        const double m = s.g.d.line_width;
        // The margin applies only to cutting the segment. Painting still uses the caller's box c,
        // so nothing shows outside it.
        const Clip wide{c.x0 - to_int(m), c.y0 - to_int(m), c.x1 + to_int(m), c.y1 + to_int(m)};
        if (!clip_segment(wide, x0, y0, x1, y1, clipped_end)) return;
        raw_wide(s, c, x0, y0, x1, y1);
        return;
    }
    if (!clip_segment(c, x0, y0, x1, y1, clipped_end)) return;
    raw_thin(s, c, x0, y0, x1, y1, skip_last, clipped_end);
}

}  // namespace

// Rounds to the nearest integer, halves away from zero, and limits the result to a million either
// way, which keeps later integer sums in range. The negated comparisons also catch NaN, which
// gives -1000000.
int to_int(double v) {
    if (!(v > -1e6)) return -1000000;
    if (!(v < 1e6)) return 1000000;
    return static_cast<int>(std::lround(v));
}

void plot(Surface& s, const Clip& c, int x, int y) { plot_colour(s, c, x, y, s.g.colour); }

void plot_colour(Surface& s, const Clip& c, int x, int y, std::uint32_t colour) {
    // The box is inclusive on all four sides. It may reach beyond the raster, so the raster's own
    // limits are checked as well before the pixel is addressed.
    if (x < c.x0 || x > c.x1 || y < c.y0 || y > c.y1) return;
    if (x < 0 || y < 0 || x >= s.raster.width || y >= s.raster.height) return;
    std::uint32_t& p = s.raster.pixels[static_cast<std::size_t>(y) * s.raster.width + x];
    // XOR with the same colour twice restores the 24-bit pixel: 0xFFFFFF with 0x0000FF gives
    // 0xFFFF00, and again gives 0xFFFFFF. This is why the callers take care to paint shared pixels
    // once.
    p = s.g.plot_mode == PlotXOR ? (p ^ colour) & 0xFFFFFFu : colour;
}

void line(Surface& s, const Clip& c, double x0, double y0, double x1, double y1, bool skip_last) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (s.g.d.recording) {
        // clip_segment changes its arguments, so it works on copies; raw_line needs the unclipped
        // ends to do its own clipping, with a different margin for wide lines.
        double a = x0, b = y0, d = x1, e = y1;
        bool clipped_end = false;
        if (clip_segment(c, a, b, d, e, clipped_end)) record_segment(s, a, b, d, e);
    }
    raw_line(s, c, x0, y0, x1, y1, skip_last);
}

void polyline(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py, bool closed) {
    const std::size_t n = std::min(px.size(), py.size());
    if (n < 2) return;
    const std::size_t segments = closed ? n : n - 1;
    // Every segment omits its last pixel, which the following one paints as its first, so a joint
    // is not inverted twice in XOR. When closed, the modulo leads the last segment back to point
    // 0, already painted by the first.
    for (std::size_t i = 0; i < segments; ++i) line(s, c, px[i], py[i], px[(i + 1) % n], py[(i + 1) % n], true);
    // An open thin solid line still lacks its final pixel. Painted directly here, it adds nothing
    // to the hard copy, where the segment already reaches that point.
    if (!closed && s.g.d.line_width <= 1.5 && s.g.line_type == LineSolid) {
        bool clipped = false;
        double a = px[n - 1], b = py[n - 1], d = a, e = b;
        if (clip_segment(c, a, b, d, e, clipped)) plot(s, c, to_int(px[n - 1]), to_int(py[n - 1]));
    }
}

// Cuts the polygon in place against one edge of the box after another, each pass working on the
// result of the last. The limits lie half a pixel outside the box, so border pixels count in full.
// Fewer than three points may remain, and callers must allow for that.
void clip_polygon(const Clip& c, std::vector<double>& px, std::vector<double>& py) {
    const double edges[4] = {c.x0 - 0.5, c.x1 + 0.5, c.y0 - 0.5, c.y1 + 0.5};
    for (int e = 0; e < 4 && px.size() >= 3; ++e) {
        std::vector<double> ox, oy;
        const std::size_t n = px.size();
        auto inside = [&](std::size_t i) {
            switch (e) {
                case 0: return px[i] >= edges[0];
                case 1: return px[i] <= edges[1];
                case 2: return py[i] >= edges[2];
                default: return py[i] <= edges[3];
            }
        };
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const bool a = inside(i), b = inside(j);
            if (a) ox.push_back(px[i]), oy.push_back(py[i]);
            // The side crosses the limit, so the crossing point is added. The two ends lie on
            // different sides of it, hence the divisor is not zero. From x = 10 to -10 with the
            // limit -0.5, t = 0.525 and the point falls at -0.5.
            if (a != b) {
                double t;
                if (e < 2) t = (edges[e] - px[i]) / (px[j] - px[i]);
                else t = (edges[e] - py[i]) / (py[j] - py[i]);
                ox.push_back(px[i] + t * (px[j] - px[i]));
                oy.push_back(py[i] + t * (py[j] - py[i]));
            }
        }
        px.swap(ox);
        py.swap(oy);
    }
}

void fill_polygon(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py) {
    if (s.g.d.recording) {
        // The copies are clipped for the record alone; painting takes the original points, as
        // raw_fill_polygon limits itself to the box.
        std::vector<double> a = px, b = py;
        clip_polygon(c, a, b);
        record_polygon(s, a, b);
    }
    raw_fill_polygon(s, c, px, py);
}

void polygon(Surface& s, const Clip& c, const std::vector<double>& px, const std::vector<double>& py) {
    // An outline goes through polyline and takes on the line width and type; a solid fill uses the
    // colour alone.
    if (s.g.fill == FillSolid) fill_polygon(s, c, px, py);
    else polyline(s, c, px, py, true);
}

void fill_rect(Surface& s, const Clip& c, double x0, double y0, double x1, double y1) {
    // The corners may come in any order, and both ends are painted: x from 2 to 4 covers three
    // columns.
    const double l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
    if (s.g.d.recording) {
        // Pixel centres lie on whole numbers, so the recorded shape is widened by half a pixel to
        // cover the same area: 2 to 4 becomes 1.5 to 4.5, three wide.
        std::vector<double> a{l - 0.5, r + 0.5, r + 0.5, l - 0.5}, d{t - 0.5, t - 0.5, b + 0.5, b + 0.5};
        clip_polygon(c, a, d);
        record_polygon(s, a, d);
    }
    const int ix0 = std::max(c.x0, to_int(l)), ix1 = std::min(c.x1, to_int(r));
    const int iy0 = std::max(c.y0, to_int(t)), iy1 = std::min(c.y1, to_int(b));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) plot(s, c, x, y);
}

// Appends points along an elliptical arc, angles in degrees and counter-clockwise on screen for a
// positive sweep. The vectors are not cleared first, so an arc can continue an existing outline.
void arc_points(double cx, double cy, double rx, double ry, double start, double sweep, std::vector<double>& px,
                std::vector<double>& py) {
    const double r = std::max(std::fabs(rx), std::fabs(ry));
    // A step is about two pixels long: a full circle of radius 10 gives 31.4, rounded up to 32
    // steps and so 33 points. Small circles keep 16 steps, and any arc has between 4 and 2000.
    int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / 360.0 * std::max(16.0, 2.0 * pi * r / 2.0))), 4, 2000);
    for (int i = 0; i <= n; ++i) {
        const double a = (start + sweep * i / n) * pi / 180.0;
        px.push_back(cx + rx * std::cos(a));
        py.push_back(cy - ry * std::sin(a));  // y downward
    }
}

void marker(Surface& s, const Clip& c, double x, double y, int shape, double size) {
    const double r = size;
    const int fill = s.g.fill;
    const double lw = s.g.d.line_width;
    const int lt = s.g.line_type;
    // Markers are drawn thin and solid whatever the current line is. The changed state belongs to
    // the surface, so every path must reach the restoring lines at the end; a return inside the
    // switch would leave it altered.
    s.g.d.line_width = 1.0;
    s.g.line_type = LineSolid;
    auto poly = [&](std::vector<double> px, std::vector<double> py, bool filled) {
        s.g.fill = filled ? FillSolid : FillOutline;
        polygon(s, c, px, py);
    };
    auto circle = [&](bool filled) {
        std::vector<double> px, py;
        arc_points(x, y, r + 1, r + 1, 0, 360, px, py);
        // A full circle ends on its starting point. The duplicate goes, because polygon closes the
        // shape itself.
        px.pop_back(), py.pop_back();
        poly(px, py, filled);
    };
    // Rounding puts the straight arms on one centre pixel, so they are equally long on both sides.
    const double xr = std::round(x), yr = std::round(y);
    switch (shape) {
        case MarkerCross:
            line(s, c, xr - r, yr - r, xr + r, yr + r);
            line(s, c, xr - r, yr + r, xr - 1, yr + 1, false);  // the centre once (XOR)
            line(s, c, xr + 1, yr - 1, xr + r, yr - r, false);
            break;
        case MarkerSquare: poly({xr - r, xr + r, xr + r, xr - r}, {yr - r, yr - r, yr + r, yr + r}, false); break;
        case MarkerDot: fill_rect(s, c, xr - 1, yr - 1, xr + 1, yr + 1); break;
        case 221: circle(false); break;
        case 222: circle(true); break;
        case 223: poly({xr - r - 1, xr + r + 1, xr + r + 1, xr - r - 1}, {yr - r - 1, yr - r - 1, yr + r + 1, yr + r + 1}, true); break;
        case 224: poly({x, x + r + 1.5, x - r - 1.5}, {y - r - 1.5, y + r + 1, y + r + 1}, false); break;
        case 225: poly({x, x + r + 1.5, x - r - 1.5}, {y - r - 1.5, y + r + 1, y + r + 1}, true); break;
        case 226: poly({x, x + r + 1.5, x, x - r - 1.5}, {y - r - 1.5, y, y + r + 1.5, y}, false); break;
        case 227: poly({x, x + r + 1.5, x, x - r - 1.5}, {y - r - 1.5, y, y + r + 1.5, y}, true); break;
        default:
            line(s, c, xr - r, yr, xr + r, yr);
            // The upright is split around the centre, which the horizontal stroke has already
            // painted.
            line(s, c, xr, yr - r, xr, yr - 1, false);
            line(s, c, xr, yr + 1, xr, yr + r, false);
    }
    s.g.fill = fill;
    s.g.d.line_width = lw;
    s.g.line_type = lt;
}

// The area holds fractions of the raster with y upward, and the units are the user coordinates at
// its corners. Subtracting 0.5 puts pixel centres on whole numbers: in a raster 640 wide, fraction
// 0 gives -0.5 and fraction 1 gives 639.5.
void to_pixel(const Surface& s, double ux, double uy, double& px, double& py) {
    const Graphics_State& g = s.g;
    const double fx = g.area[0] + (ux - g.units[0]) / (g.units[2] - g.units[0]) * (g.area[2] - g.area[0]);
    const double fy = g.area[1] + (uy - g.units[1]) / (g.units[3] - g.units[1]) * (g.area[3] - g.area[1]);
    px = fx * s.raster.width - 0.5;
    py = (1.0 - fy) * s.raster.height - 0.5;
}

// The exact inverse of to_pixel apart from rounding; a change to the half-pixel shift or the y
// flip must be made in both.
void from_pixel(const Surface& s, double px, double py, double& ux, double& uy) {
    const Graphics_State& g = s.g;
    const double fx = (px + 0.5) / s.raster.width, fy = 1.0 - (py + 0.5) / s.raster.height;
    ux = g.units[0] + (fx - g.area[0]) / (g.area[2] - g.area[0]) * (g.units[2] - g.units[0]);
    uy = g.units[1] + (fy - g.area[1]) / (g.area[3] - g.area[1]) * (g.units[3] - g.units[1]);
}

// Pixels per unit along x, without sign, so a reversed axis gives the same scale.
double x_scale(const Surface& s) {
    return std::fabs((s.g.area[2] - s.g.area[0]) * s.raster.width / (s.g.units[2] - s.g.units[0]));
}
double y_scale(const Surface& s) {
    return std::fabs((s.g.area[3] - s.g.area[1]) * s.raster.height / (s.g.units[3] - s.g.units[1]));
}

// Zero, negative and NaN values on a logarithmic axis become 1e-300, so they land at -300 decades
// instead of giving an infinity or NaN.
double axis_value(double v, bool log) { return log ? std::log10(v > 1e-300 ? v : 1e-300) : v; }

void world_to_units(const Graphics_State& g, double x, double y, double& ux, double& uy) {
    // Logarithmic axes map the decades evenly.
    const bool lx = g.d.x_log, ly = g.d.y_log;
    const double x0 = axis_value(g.plot_units[0], lx), x1 = axis_value(g.plot_units[2], lx);
    const double y0 = axis_value(g.plot_units[1], ly), y1 = axis_value(g.plot_units[3], ly);
    // The limits pass through axis_value too, so value and limits share one scale. With a
    // logarithmic axis from 1 to 1000, x = 10 lies at (1 - 0) / (3 - 0), a third of the way.
    ux = g.plot_area[0] + (axis_value(x, lx) - x0) / (x1 - x0) * (g.plot_area[2] - g.plot_area[0]);
    uy = g.plot_area[1] + (axis_value(y, ly) - y0) / (y1 - y0) * (g.plot_area[3] - g.plot_area[1]);
}

void world_pixel(const Surface& s, double x, double y, double& px, double& py) {
    double ux, uy;
    world_to_units(s.g, x, y, ux, uy);
    to_pixel(s, ux, uy, px, py);
}

Clip plot_clip(const Surface& s) {
    const Graphics_State& g = s.g;
    double x0, y0, x1, y1;
    to_pixel(s, g.plot_area[0], g.plot_area[1], x0, y0);
    to_pixel(s, g.plot_area[2], g.plot_area[3], x1, y1);
    // The y flip, or a reversed axis, can swap the corners, so they are sorted before they form a
    // box.
    Clip c{to_int(std::min(x0, x1)), to_int(std::min(y0, y1)), to_int(std::max(x0, x1)), to_int(std::max(y0, y1))};
    // An area that fills a raster 640 wide runs from -0.5 to 639.5, which rounds to -1 and 640;
    // the limits bring it back to 0 and 639.
    c.x0 = std::max(c.x0, 0);
    c.y0 = std::max(c.y0, 0);
    c.x1 = std::min(c.x1, s.raster.width - 1);
    c.y1 = std::min(c.y1, s.raster.height - 1);
    return c;
}

std::string lower_extension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "a.b/c" has no extension, while
    // "Plot.PNG" gives "png".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string e(path.substr(dot + 1));
    for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return e;
}

}  // namespace gui::draw
