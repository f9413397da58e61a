// The box of a 3-D plot with a scale on the chosen axes, and the titles of its axes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/drawing/draw_core.h"
#include "gui/presentation/kit_pg3d_axes.h"
#include "gui/presentation/pg_3d_project.h"
#include "gui/presentation/pg_common.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;
using namespace pg;

namespace {

// The edges of the box that carry the scales: the back corner farthest from the eye
// holds the vertical edge, the x scale runs along the front edge, the y scale along the
// side edge.
struct Box {
    const Surface& s;
    double x0, x1, y0, y1, z0, z1;
    double back_x, back_y, front_y, side_x;

    explicit Box(const Surface& surface) : s(surface) {
        x0 = s.g.plot_units[0], x1 = s.g.plot_units[2], y0 = s.g.plot_units[1], y1 = s.g.plot_units[3];
        z0 = s.g.d.zmin, z1 = s.g.d.zmax;
        double best = -1e300;
        back_x = x0, back_y = y0;
        for (double x : {x0, x1})
            for (double y : {y0, y1}) {
                double px, py, d;
                project_3d(s, x, y, z0, px, py, d);
                if (d > best) best = d, back_x = x, back_y = y;
            }
        front_y = back_y == y0 ? y1 : y0;
        side_x = back_x == x0 ? x1 : x0;
    }
    void P(double x, double y, double z, double& px, double& py) const {
        double d;
        project_3d(s, x, y, z, px, py, d);
    }
    // Point at t along axis a (1 x, 2 y, 3 z) on its scaled edge.
    void on_axis(int a, double t, double& px, double& py) const {
        if (a == 1) P(t, front_y, z0, px, py);
        else if (a == 2) P(side_x, t, z0, px, py);
        else P(back_x, back_y, t, px, py);
    }
    double lo(int a) const { return a == 1 ? x0 : a == 2 ? y0 : z0; }
    double hi(int a) const { return a == 1 ? x1 : a == 2 ? y1 : z1; }
    // Unit direction on the screen away from the box, for the numbers of axis a.
    void outward(int a, double& dx, double& dy) const {
        double mx, my, cx, cy;
        P((x0 + x1) / 2, (y0 + y1) / 2, z0, mx, my);
        on_axis(a, (lo(a) + hi(a)) / 2, cx, cy);
        if (a == 3) P(back_x, back_y, z0, cx, cy);
        const double l = std::hypot(cx - mx, cy - my);
        dx = l > 0 ? (cx - mx) / l : 0, dy = l > 0 ? (cy - my) / l : 1;
        if (a == 3) dx = dx > 0 ? 1.0 : -1.0, dy = 0.0;
    }
};

bool has(std::string_view option, char c) {
    for (char o : option)
        if (o == c || o == c + ('a' - 'A')) return true;
    return false;
}

// The widest number of a scaled axis in pixels: the titles stand beyond it.
double number_width(const Surface& s, double lo, double hi) {
    const double st = tick_step(lo, hi);
    double widest = 0;
    for (double t = std::ceil(std::min(lo, hi) / st) * st; t <= std::max(lo, hi) + st * 1e-9; t += st) {
        double w, h;
        draw::text_extent(s, number(t, st), w, h);
        widest = std::max(widest, w);
    }
    return widest;
}

// The step of an axis's numbers: the nice step, or a larger one where an edge short on the
// screen (an axis running into the picture) would set the numbers on top of each other.
double spaced_step(const Surface& s, const Box& b, int axis, double step) {
    const double lo = b.lo(axis), hi = b.hi(axis);
    double sx, sy, ex, ey;
    b.on_axis(axis, lo, sx, sy);
    b.on_axis(axis, hi, ex, ey);
    const double length = std::hypot(ex - sx, ey - sy);
    if (!(length > 0) || !(std::fabs(hi - lo) > 0)) return step;
    const double ux = (ex - sx) / length, uy = (ey - sy) / length;
    const double a = draw::text_angle(s) * 3.14159265358979323846 / 180.0, ca = std::cos(a), sa = std::sin(a);
    for (int k = 0; k < 12; ++k) {
        // The room a number takes along the edge: its box turned by the text angle.
        double room = 0;
        for (double t = std::ceil(std::min(lo, hi) / step) * step; t <= std::max(lo, hi) + step * 1e-9; t += step) {
            double w, h;
            draw::text_extent(s, number(t, step), w, h);
            room = std::max(room, w * std::fabs(ca * ux - sa * uy) + h * std::fabs(sa * ux + ca * uy));
        }
        if (length * step / std::fabs(hi - lo) >= room) break;
        const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9)), f = step / p;
        step = (f < 1.5 ? 2.0 : f < 3.5 ? 5.0 : 10.0) * p;
    }
    return step;
}

// The ticks and numbers of one axis of the box, in the current colour: the program's
// ticks for it, or the kit's.
void draw_3d_scale(Surface& s, const Box& b, int axis, std::string_view option) {
    const bool ticks = has(option, 'T'), numbers = has(option, 'N');
    if (!ticks && !numbers) return;
    const draw::Clip all = draw::whole(s.raster);
    const double gap = draw::char_height_px(s);
    double dx, dy;
    b.outward(axis, dx, dy);
    const double lo = b.lo(axis), hi = b.hi(axis);
    double st = tick_step(lo, hi);
    std::vector<double> at;
    if (!user_ticks(s, axis, lo, hi, at, st)) {
        if (numbers) st = spaced_step(s, b, axis, st);
        for (double t = std::ceil(std::min(lo, hi) / st) * st; t <= std::max(lo, hi) + st * 1e-9; t += st) at.push_back(t);
    }
    for (double t : at) {
        double px, py;
        b.on_axis(axis, t, px, py);
        if (ticks) draw::line(s, all, px, py, px + dx * 0.5 * gap, py + dy * 0.5 * gap);
        if (numbers)
            label(s, px + dx * 1.6 * gap, py + dy * 1.2 * gap, number(t, st),
                  dx < -0.3 ? JustifyRight : dx > 0.3 ? JustifyLeft : JustifyCentre);
    }
}

// Moves the anchor of a title so that the whole text lies inside the picture, where it
// fits: a title along a tall edge would otherwise run off the top.
void keep_inside(const Surface& s, std::string_view title, int justify, double angle, double& x, double& y) {
    double w, h;
    draw::text_extent(s, title, w, h);
    const double a = angle * 3.14159265358979323846 / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double start = justify == JustifyRight ? -w : justify == JustifyCentre ? -w / 2 : 0.0;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (double t : {start, start + w})
        for (double u : {-h / 2, h / 2}) {
            const double cx = x + t * ca + u * sa, cy = y - t * sa + u * ca;
            x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
        }
    auto fit = [](double lo, double hi, double limit, double& at) {
        if (hi - lo > limit) return;
        if (lo < 0) at -= lo;
        else if (hi > limit) at -= hi - limit;
    };
    fit(x0, x1, s.raster.width - 1.0, x);
    fit(y0, y1, s.raster.height - 1.0, y);
}

}  // namespace

void IPg3DScale(int axis, std::string_view option) {
    Call c("IPg3DScale");
    c.i("axis", axis).s("option", option);
    if (Surface* s = surface_for(c)) {
        if (axis < 1 || axis > 3) {
            c.refuse(ErrBadValue, "no axis " + std::to_string(axis));
        } else {
            draw_3d_scale(*s, Box(*s), axis, option);
            ++s->revision;
        }
    }
    c.done();
}

void IPg3DAxesOption(std::string_view x_option, std::string_view y_option, std::string_view z_option) {
    Call c("IPg3DAxesOption");
    c.s("x", x_option).s("y", y_option).s("z", z_option);
    if (Surface* s = surface_for(c)) {
        const Box b(*s);
        const draw::Clip all = draw::whole(s->raster);
        double a, bb, e, f;
        const double xs[5] = {b.x0, b.x1, b.x1, b.x0, b.x0}, ys[5] = {b.y0, b.y0, b.y1, b.y1, b.y0};
        for (int k = 0; k < 4; ++k) {
            b.P(xs[k], ys[k], b.z0, a, bb);
            b.P(xs[k + 1], ys[k + 1], b.z0, e, f);
            draw::line(*s, all, a, bb, e, f);
        }
        b.P(b.back_x, b.back_y, b.z0, a, bb);
        b.P(b.back_x, b.back_y, b.z1, e, f);
        draw::line(*s, all, a, bb, e, f);
        const std::string_view options[3] = {x_option, y_option, z_option};
        for (int axis = 1; axis <= 3; ++axis) draw_3d_scale(*s, b, axis, options[axis - 1]);
        ++s->revision;
    }
    c.done();
}

void IPg3DAxisTitle(int axis, std::string_view title, double at, std::string_view option) {
    Call c("IPg3DAxisTitle");
    c.i("axis", axis).s("text", title).r("at", at).s("option", option);
    if (Surface* s = surface_for(c)) {
        if (axis < 1 || axis > 3) {
            c.refuse(ErrBadValue, "no axis " + std::to_string(axis));
        } else {
            const Box b(*s);
            double dx, dy, px, py;
            b.outward(axis, dx, dy);
            b.on_axis(axis, b.lo(axis) + at * (b.hi(axis) - b.lo(axis)), px, py);
            const double gap = draw::char_height_px(*s);
            int justify = has(option, 'L') ? JustifyLeft : has(option, 'R') ? JustifyRight : JustifyCentre;
            const bool along = has(option, 'V');
            if (axis == 3 && !along) {
                // Upright axis, title across: above the top of its edge.
                b.on_axis(3, b.hi(3), px, py);
                py -= 1.6 * gap;
                keep_inside(*s, title, justify, 0.0, px, py);
                draw::text(*s, px, py, title, justify, 0.0);
                ++s->revision;
                c.done();
                return;
            }
            // Beyond the numbers: their width across a sideways axis, their height otherwise.
            const double reach = std::fabs(dx) > 0.3 ? number_width(*s, b.lo(axis), b.hi(axis)) + 2.5 * gap : 3.2 * gap;
            double angle = 0;
            if (along) {
                double ex, ey;
                b.on_axis(axis, b.hi(axis), ex, ey);
                double sx, sy;
                b.on_axis(axis, b.lo(axis), sx, sy);
                angle = std::atan2(-(ey - sy), ex - sx) * 180.0 / 3.14159265358979323846;
                if (angle > 90) angle -= 180;
                if (angle < -90) angle += 180;
            }
            px += dx * reach, py += dy * reach;
            if (!along && std::fabs(dx) > 0.3) {
                // Across a sideways edge the text runs away from the box, clear of the
                // numbers; with no room there, above the edge's upper end, on the outer side.
                justify = dx > 0 ? JustifyLeft : JustifyRight;
                double w, h;
                draw::text_extent(*s, title, w, h);
                if (dx > 0 ? px + w > s->raster.width - 1.0 : px - w < 0) {
                    double sx, sy, ex, ey;
                    b.on_axis(axis, b.lo(axis), sx, sy);
                    b.on_axis(axis, b.hi(axis), ex, ey);
                    if (sy < ey) ex = sx, ey = sy;
                    px = ex, py = ey - 1.6 * gap;
                }
            }
            keep_inside(*s, title, justify, angle, px, py);
            draw::text(*s, px, py, title, justify, angle);
            ++s->revision;
        }
    }
    c.done();
}

}  // namespace gui
