// 3-D presentation graphics: stacked lines and shaded surfaces in an orthographic view
// turned by the rotation about the vertical axis and tilted by the elevation, fitted into
// the plot area; surfaces are painted back to front.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "gui/drawing/draw_contour.h"
#include "gui/drawing/draw_core.h"
#include "gui/presentation/pg_common.h"
#include "gui/presentation/pg_3d_project.h"
#include "gui/presentation/kit_presentation.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;
using namespace pg;

namespace {

constexpr double pi = 3.14159265358979323846;

// Cosine and sine of an angle in degrees, exact at the quarter turns: there two corners of
// the box lie equally far and the first of them holds the back edge.
void turn(double degrees, double& c, double& s) {
    const double q = degrees / 90;
    if (std::isfinite(q) && q == std::round(q) && std::fabs(q) < 1e9) {
        static constexpr double cs[4] = {1, 0, -1, 0};
        const int k = static_cast<int>(((static_cast<long long>(q) % 4) + 4) % 4);
        c = cs[k], s = cs[(k + 3) % 4];
        return;
    }
    c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180);
}

struct View {
    const Surface& s;
    double ct, st, cp, sp;       // rotation and elevation
    double scale, ox, oy;        // pixels of the projected unit box
    double x0, x1, y0, y1, z0, z1;

    explicit View(const Surface& surface) : s(surface) {
        const Graphics_State& g = s.g;
        // At rotation 0 the eye looks along the x axis: x runs into the picture (its larger
        // values nearer), y across to the right; at rotation -90 x runs across to the right
        // and y into the picture (its larger values farther).
        turn(g.d.view_rotation + 90, ct, st);
        const double p = g.d.view_elevation * pi / 180;
        cp = std::cos(p), sp = std::sin(p);
        x0 = g.plot_units[0], x1 = g.plot_units[2], y0 = g.plot_units[1], y1 = g.plot_units[3];
        z0 = g.d.zmin, z1 = g.d.zmax;
        // Fit the eight corners of the box into the plot area.
        double hmin = 1e300, hmax = -1e300, vmin = 1e300, vmax = -1e300;
        for (int k = 0; k < 8; ++k) {
            double h, v, d;
            unit(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1, h, v, d);
            hmin = std::min(hmin, h), hmax = std::max(hmax, h), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
        }
        double ax, ay, bx, by;
        draw::to_pixel(s, g.plot_area[0], g.plot_area[1], ax, ay);
        draw::to_pixel(s, g.plot_area[2], g.plot_area[3], bx, by);
        scale = std::min(std::fabs(bx - ax) / (hmax - hmin), std::fabs(by - ay) / (vmax - vmin));
        ox = (ax + bx) / 2 - scale * (hmin + hmax) / 2;
        oy = (ay + by) / 2 + scale * (vmin + vmax) / 2;
    }
    // A point of the unit box (-1..1, z -1..1 scaled to 0.7 of the width) to screen
    // horizontal, vertical (up) and depth (larger is farther).
    void unit(double x, double y, double z, double& h, double& v, double& d) const {
        z *= 0.7;
        const double xr = x * ct + y * st, yr = -x * st + y * ct;
        h = xr;
        v = z * cp + yr * sp;
        d = yr * cp - z * sp;
    }
    static double norm(double v, double lo, double hi) { return hi != lo ? 2 * (v - lo) / (hi - lo) - 1 : 0.0; }
    void pixel(double x, double y, double z, double& px, double& py, double& depth) const {
        double h, v;
        unit(norm(x, x0, x1), norm(y, y0, y1), norm(z, z0, z1), h, v, depth);
        px = ox + scale * h;
        py = oy - scale * v;
    }
};

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    std::uint32_t out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        const double v = (1 - t) * (a >> sh & 0xFF) + t * (b >> sh & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(v)) << sh;
    }
    return out;
}
std::uint32_t shade(std::uint32_t c, double f) { return mix(0, c, f); }

// Paints the facets of a grid back to front; colour_of gives each facet's colour from the
// mean of its four values.
void paint_surface(Surface& s, std::span<const float> z, int nx, int ny, const std::function<std::uint32_t(double)>& colour_of) {
    const View view(s);
    const Graphics_State& g = s.g;
    struct Facet {
        double depth;
        int i, j;
    };
    auto at = [&](int i, int j) { return static_cast<double>(z[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * j]); };
    auto wx = [&](int i) { return g.plot_units[0] + (g.plot_units[2] - g.plot_units[0]) * i / (nx - 1); };
    auto wy = [&](int j) { return g.plot_units[1] + (g.plot_units[3] - g.plot_units[1]) * j / (ny - 1); };
    std::vector<Facet> facets;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const double m = (at(i, j) + at(i + 1, j) + at(i + 1, j + 1) + at(i, j + 1)) / 4;
            if (!std::isfinite(m)) continue;
            double px, py, d;
            view.pixel((wx(i) + wx(i + 1)) / 2, (wy(j) + wy(j + 1)) / 2, m, px, py, d);
            facets.push_back({d, i, j});
        }
    std::sort(facets.begin(), facets.end(), [](const Facet& a, const Facet& b) { return a.depth > b.depth; });
    const draw::Clip clip = draw::whole(s.raster);
    const std::uint32_t lattice = s.g.colour;
    const bool outline = nx <= 80 && ny <= 80;
    const std::array<std::uint32_t, 3>& greys = g.d.shade;
    for (const Facet& f : facets) {
        const int ci[4] = {0, 1, 1, 0}, cj[4] = {0, 0, 1, 1};
        std::vector<double> px(4), py(4), nz(4);
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            double d;
            const double v = at(f.i + ci[k], f.j + cj[k]);
            view.pixel(wx(f.i + ci[k]), wy(f.j + cj[k]), v, px[k], py[k], d);
            sum += v;
            nz[k] = View::norm(v, view.z0, view.z1) * 0.7;
        }
        // Normal in the unit box: light from above, from the front and the left of the
        // viewer at rotation 0 (larger x nearer, larger y to the right).
        const double dx = 2.0 / (nx - 1), dy = 2.0 / (ny - 1);
        const double gx = ((nz[1] - nz[0]) + (nz[2] - nz[3])) / (2 * dx), gy = ((nz[3] - nz[0]) + (nz[2] - nz[1])) / (2 * dy);
        const double nlen = std::sqrt(gx * gx + gy * gy + 1);
        // Facing the viewer when the screen polygon runs anticlockwise (y downward: negative area).
        double area = 0;
        for (int k = 0; k < 4; ++k) area += px[k] * py[(k + 1) % 4] - px[(k + 1) % 4] * py[k];
        std::uint32_t colour;
        if (area > 0) {
            // The underside: the shading greys by its slope.
            const double slope = std::min(1.0, std::hypot(gx, gy) / nlen * 2);
            colour = greys[std::min<std::size_t>(2, static_cast<std::size_t>(slope * 3))];
        } else {
            const double lx = 0.45, ly = -0.35, lz = 0.82;
            const double lambert = std::fabs((-gx * lx - gy * ly + lz) / nlen);
            colour = shade(colour_of(sum / 4), 0.45 + 0.55 * lambert);
        }
        {
            Pen pen(s, colour, LineSolid, 1.0);
            draw::fill_polygon(s, clip, px, py);
        }
        if (outline) {
            Pen pen(s, lattice, LineSolid, 1.0);
            draw::polyline(s, clip, px, py, true);
        }
    }
}

}  // namespace

void IPgUnitsZ(double zmin, double zmax) {
    Call c("IPgUnitsZ");
    c.r("zmin", zmin).r("zmax", zmax);
    if (Surface* s = surface_for(c)) {
        if (!std::isfinite(zmin) || !std::isfinite(zmax) || zmin == zmax) c.refuse(ErrBadValue, "empty z units");
        else s->g.d.zmin = zmin, s->g.d.zmax = zmax;
    }
    c.done();
}

void IPgRotation(double degrees) {
    Call c("IPgRotation");
    c.r("degrees", degrees);
    if (Surface* s = surface_for(c)) {
        if (!std::isfinite(degrees)) c.refuse(ErrBadValue, "bad angle");
        else s->g.d.view_rotation = degrees;
    }
    c.done();
}

void IPgElevation(double degrees) {
    Call c("IPgElevation");
    c.r("degrees", degrees);
    if (Surface* s = surface_for(c)) {
        if (!std::isfinite(degrees)) c.refuse(ErrBadValue, "bad angle");
        else s->g.d.view_elevation = std::clamp(degrees, -90.0, 90.0);
    }
    c.done();
}

void IPgShading(int option, int colour1, int colour2, int colour3) {
    Call c("IPgShading");
    c.i("option", option).i("colour1", colour1).i("colour2", colour2).i("colour3", colour3);
    if (Surface* s = surface_for(c)) s->g.d.shade = {colour_value(colour1), colour_value(colour2), colour_value(colour3)};
    c.done();
}

void IPg3DAxes() {
    Call c("IPg3DAxes");
    if (Surface* s = surface_for(c)) {
        const View v(*s);
        const draw::Clip all = draw::whole(s->raster);
        auto P = [&](double x, double y, double z, double& px, double& py) {
            double d;
            v.pixel(x, y, z, px, py, d);
        };
        // The floor and the vertical edge at the back corner farthest from the eye.
        double best = -1e300;
        double bxv = v.x0, byv = v.y0;
        for (double x : {v.x0, v.x1})
            for (double y : {v.y0, v.y1}) {
                double px, py, d;
                v.pixel(x, y, v.z0, px, py, d);
                if (d > best) best = d, bxv = x, byv = y;
            }
        double a, b, e, f;
        const double xs[5] = {v.x0, v.x1, v.x1, v.x0, v.x0}, ys[5] = {v.y0, v.y0, v.y1, v.y1, v.y0};
        for (int k = 0; k < 4; ++k) {
            P(xs[k], ys[k], v.z0, a, b);
            P(xs[k + 1], ys[k + 1], v.z0, e, f);
            draw::line(*s, all, a, b, e, f);
        }
        P(bxv, byv, v.z0, a, b);
        P(bxv, byv, v.z1, e, f);
        draw::line(*s, all, a, b, e, f);
        // Numbers: x along the front edge (y of the nearer side), y along the side edge, z up the back.
        const double fy = byv == v.y0 ? v.y1 : v.y0, fx = bxv == v.x0 ? v.x1 : v.x0;
        const double gap = draw::char_height_px(*s);
        auto axis = [&](double lo, double hi, auto point, double dx, double dy) {
            const double st = tick_step(lo, hi);
            for (double t = std::ceil(std::min(lo, hi) / st) * st; t <= std::max(lo, hi) + st * 1e-9; t += st) {
                double px, py;
                point(t, px, py);
                draw::line(*s, all, px, py, px + dx * 0.5 * gap, py + dy * 0.5 * gap);
                label(*s, px + dx * 1.6 * gap, py + dy * 1.2 * gap, number(t, st), dx < -0.3 ? JustifyRight : dx > 0.3 ? JustifyLeft : JustifyCentre);
            }
        };
        auto outward = [&](double cx, double cy, double& dx, double& dy) {
            // Away from the centre of the floor on the screen.
            double mx, my;
            P((v.x0 + v.x1) / 2, (v.y0 + v.y1) / 2, v.z0, mx, my);
            const double l = std::hypot(cx - mx, cy - my);
            dx = l > 0 ? (cx - mx) / l : 0, dy = l > 0 ? (cy - my) / l : 1;
        };
        double cx, cy, dx, dy;
        P((v.x0 + v.x1) / 2, fy, v.z0, cx, cy);
        outward(cx, cy, dx, dy);
        axis(v.x0, v.x1, [&](double t, double& px, double& py) { P(t, fy, v.z0, px, py); }, dx, dy);
        P(fx, (v.y0 + v.y1) / 2, v.z0, cx, cy);
        outward(cx, cy, dx, dy);
        axis(v.y0, v.y1, [&](double t, double& px, double& py) { P(fx, t, v.z0, px, py); }, dx, dy);
        P(bxv, byv, v.z0, cx, cy);
        outward(cx, cy, dx, dy);
        axis(v.z0, v.z1, [&](double t, double& px, double& py) { P(bxv, byv, t, px, py); }, dx > 0 ? 1.0 : -1.0, 0.0);
        ++s->revision;
    }
    c.done();
}

void IPg3DLine(int set, std::span<const float> x, std::span<const float> y, std::span<const float> z) {
    Call c("IPg3DLine");
    const std::size_t n = std::min({x.size(), y.size(), z.size()});
    c.i("set", set).i("count", static_cast<int>(n));
    if (Surface* s = surface_for(c)) {
        if (set < 1 || set > 64) c.refuse(ErrBadValue, "no data set " + std::to_string(set));
        else {
            const View v(*s);
            std::vector<double> px, py;
            for (std::size_t i = 0; i < n; ++i) {
                double a, b, d;
                v.pixel(x[i], y[i], z[i], a, b, d);
                if (std::isfinite(a) && std::isfinite(b)) px.push_back(a), py.push_back(b);
            }
            Pen pen(*s, set_colour(*s, set), LineSolid, s->g.d.line_width);
            draw::polyline(*s, draw::whole(s->raster), px, py, false);
            ++s->revision;
        }
    }
    c.done();
}

namespace {
bool grid_ok(Call& c, std::span<const float> z, int nx, int ny) {
    if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
        c.refuse(ErrBadValue, "the grid needs 2 x 2 values or more");
        return false;
    }
    return true;
}
}  // namespace

void IPgSurface(std::span<const float> z, int nx, int ny, int option) {
    Call c("IPgSurface");
    c.i("nx", nx).i("ny", ny).i("option", option);
    if (Surface* s = surface_for(c); s && grid_ok(c, z, nx, ny)) {
        const std::uint32_t low = set_colour(*s, 1), high = set_colour(*s, 2);
        const double z0 = s->g.d.zmin, z1 = s->g.d.zmax;
        const bool uniform = option == 513 || option == 5;
        paint_surface(*s, z, nx, ny, [&](double m) { return uniform ? low : mix(low, high, (m - z0) / (z1 - z0)); });
        ++s->revision;
    }
    c.done();
}

void IPgSurfaceLevels(std::span<const float> z, int nx, int ny, std::span<const float> levels) {
    Call c("IPgSurfaceLevels");
    c.i("nx", nx).i("ny", ny).i("levels", static_cast<int>(levels.size()));
    if (Surface* s = surface_for(c); s && grid_ok(c, z, nx, ny)) {
        paint_surface(*s, z, nx, ny, [&](double m) {
            for (std::size_t l = 0; l < levels.size(); ++l)
                if (m <= levels[l]) return set_colour(*s, static_cast<int>(std::min<std::size_t>(l, 63)) + 1);
            return 0xFFFFFFu;
        });
        ++s->revision;
    }
    c.done();
}

}  // namespace gui

namespace gui::pg {

void project_3d(const Surface& s, double x, double y, double z, double& px, double& py, double& depth) {
    const View v(s);
    v.pixel(x, y, z, px, py, depth);
}

}  // namespace gui::pg
