// Contour lines and filled bands of a grid.
#include "gui/drawing/draw_contour.h"

#include <cmath>

namespace gui::draw {

std::vector<Segment> contour_segments(std::span<const float> z, int nx, int ny, double level) {
    std::vector<Segment> out;
    if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * ny) return out;
    auto at = [&](int i, int j) { return static_cast<double>(z[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * j]); };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const double v[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || !std::isfinite(v[3])) continue;
            // Corners anticlockwise from (i, j); edge e joins corner e and e + 1.
            const double ci[4] = {0, 1, 1, 0}, cj[4] = {0, 0, 1, 1};
            bool up[4];
            for (int k = 0; k < 4; ++k) up[k] = v[k] > level;
            double pi[4], pj[4];
            bool cut[4];
            for (int e = 0; e < 4; ++e) {
                const int a = e, b = (e + 1) % 4;
                cut[e] = up[a] != up[b];
                if (cut[e]) {
                    const double t = (level - v[a]) / (v[b] - v[a]);
                    pi[e] = i + ci[a] + t * (ci[b] - ci[a]);
                    pj[e] = j + cj[a] + t * (cj[b] - cj[a]);
                }
            }
            int cuts[4], n = 0;
            for (int e = 0; e < 4; ++e)
                if (cut[e]) cuts[n++] = e;
            if (n == 2) {
                out.push_back({pi[cuts[0]], pj[cuts[0]], pi[cuts[1]], pj[cuts[1]]});
            } else if (n == 4) {
                // Saddle: the centre decides whether the high corners 0 and 2 are joined.
                const bool centre_up = (v[0] + v[1] + v[2] + v[3]) / 4.0 > level;
                if (centre_up == up[0]) {
                    // Corner 0's region reaches the centre: cut off corners 1 and 3.
                    out.push_back({pi[0], pj[0], pi[1], pj[1]});
                    out.push_back({pi[2], pj[2], pi[3], pj[3]});
                } else {
                    out.push_back({pi[3], pj[3], pi[0], pj[0]});
                    out.push_back({pi[1], pj[1], pi[2], pj[2]});
                }
            }
        }
    return out;
}

namespace {

// Keeps the part of a polygon with value above (keep_above) or up to the limit.
void clip_value(std::vector<double>& pi, std::vector<double>& pj, std::vector<double>& pv, double limit, bool keep_above) {
    std::vector<double> oi, oj, ov;
    const std::size_t n = pv.size();
    auto in = [&](double v) { return keep_above ? v > limit : v <= limit; };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t m = (k + 1) % n;
        const bool a = in(pv[k]), b = in(pv[m]);
        if (a) oi.push_back(pi[k]), oj.push_back(pj[k]), ov.push_back(pv[k]);
        if (a != b) {
            const double t = (limit - pv[k]) / (pv[m] - pv[k]);
            oi.push_back(pi[k] + t * (pi[m] - pi[k]));
            oj.push_back(pj[k] + t * (pj[m] - pj[k]));
            ov.push_back(limit);
        }
    }
    pi.swap(oi), pj.swap(oj), pv.swap(ov);
}

}  // namespace

void band_polygons(std::span<const float> z, int nx, int ny, double lo, double hi,
                   const std::function<void(const std::vector<double>&, const std::vector<double>&)>& polygon) {
    if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * ny) return;
    auto at = [&](int i, int j) { return static_cast<double>(z[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * j]); };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const double v[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || !std::isfinite(v[3])) continue;
            double vmin = v[0], vmax = v[0];
            for (double x : v) vmin = std::min(vmin, x), vmax = std::max(vmax, x);
            if (vmax <= lo || vmin > hi) continue;
            if (vmin > lo && vmax <= hi) {  // the whole cell
                polygon({double(i), i + 1.0, i + 1.0, double(i)}, {double(j), double(j), j + 1.0, j + 1.0});
                continue;
            }
            // The cell is clipped whole, its boundaries joining the edge crossings by chords as
            // the contour lines do; a saddle at either limit is split about its centre value
            // into four triangles, so that the centre decides which corners are joined.
            const double ci[5] = {0, 1, 1, 0, 0.5}, cj[5] = {0, 0, 1, 1, 0.5};
            const double vc[5] = {v[0], v[1], v[2], v[3], (v[0] + v[1] + v[2] + v[3]) / 4.0};
            auto saddle = [&](double level) {
                if (!std::isfinite(level)) return false;
                const bool u0 = v[0] > level, u1 = v[1] > level, u2 = v[2] > level, u3 = v[3] > level;
                return u0 == u2 && u1 == u3 && u0 != u1;
            };
            const int quad[1][4] = {{0, 1, 2, 3}};
            const int fan[4][4] = {{0, 1, 4, -1}, {1, 2, 4, -1}, {2, 3, 4, -1}, {3, 0, 4, -1}};
            const bool split = saddle(lo) || saddle(hi);
            const int pieces = split ? 4 : 1;
            for (int q = 0; q < pieces; ++q) {
                std::vector<double> pi, pj, pv;
                for (int k : split ? fan[q] : quad[0])
                    if (k >= 0) pi.push_back(i + ci[k]), pj.push_back(j + cj[k]), pv.push_back(vc[k]);
                if (std::isfinite(lo)) clip_value(pi, pj, pv, lo, true);
                if (pv.size() >= 3 && std::isfinite(hi)) clip_value(pi, pj, pv, hi, false);
                if (pv.size() >= 3) polygon(pi, pj);
            }
        }
}

}  // namespace gui::draw
