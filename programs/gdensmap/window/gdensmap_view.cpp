// The numerical side of gdensmap's drawing: frames and rotations, the section of the
// current view (ordinary, oblique and plane sections, layer sums), its contour levels,
// the value under the pointer, the isosurface and its atoms, the section export and the
// status text of the view.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "gdensmap/window/gdensmap_window.h"
#include "maps/density_grid.h"
#include "maps/isosurface_mesh.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"

namespace gdensmap {

namespace ft = odx::ftext;

namespace {

// Absolute tolerance, used alike on fractional coordinates, plot coordinates and step lengths, so
// it means 1e-4 of a cell edge in one place and 1e-4 length units in another.
constexpr float Tol = 1.0e-4f;
// The largest float. It seeds the minimum and maximum scans below, so a scan over nothing leaves
// the minimum at Huge and the maximum at -Huge.
constexpr float Huge = 3.4028235e38f;
constexpr float Deg = std::numbers::pi_v<float> / 180.0f;

// Clears rounding noise around zero, so that -0.00003 becomes a plain 0 before it reaches a floor
// or a comparison.
float snap(float v) { return std::fabs(v) <= Tol ? 0.0f : v; }

const std::array<int, 3>& grid() { return Density_Map.Grid; }

// Rho(i, j, k), 1-based, periodic.
float rho(int i, int j, int k) {
    const auto& g = grid();
    // C++ keeps the sign of the dividend in %, hence the added n and the second %. With n = 48,
    // index 49 gives offset 0 and index 0 gives offset 47. The grid count must not be zero.
    auto w = [](int a, int n) { return ((a - 1) % n + n) % n; };
    const std::size_t idx = static_cast<std::size_t>(w(i, g[0])) +
                            static_cast<std::size_t>(g[0]) * (static_cast<std::size_t>(w(j, g[1])) +
                                                              static_cast<std::size_t>(g[1]) * static_cast<std::size_t>(w(k, g[2])));
    return idx < Density_Map.Rho.size() ? Density_Map.Rho[idx] : 0.0f;
}

// Rho_Ext(i, j, k), 1-based: (nx+1) x (ny+1) x (nz+1), x fastest.
float rho_ext(int i, int j, int k) {
    const auto& g = grid();
    const std::size_t nx = static_cast<std::size_t>(g[0] + 1), ny = static_cast<std::size_t>(g[1] + 1);
    // Unlike rho, nothing wraps here, and only the total offset is checked. An index beyond its
    // own axis can land in a neighbouring row, so callers must keep each one within 1 to its grid
    // count plus 1.
    const std::size_t idx = static_cast<std::size_t>(i - 1) + nx * (static_cast<std::size_t>(j - 1) + ny * static_cast<std::size_t>(k - 1));
    return idx < Rho_Ext.size() ? Rho_Ext[idx] : 0.0f;
}

// Cell index (from 1) along an axis of g points for c in [0, 1): the first k with
// (k-1)/g < c <= k/g or c within the tolerance of (k-1)/g.
int cell_index(float c, int g) {
    for (int k = 1; k <= g; ++k) {
        const float lo = static_cast<float>(k - 1) / static_cast<float>(g);
        const float hi = static_cast<float>(k) / static_cast<float>(g);
        // A value on a boundary goes to the lower cell: with g = 4, c = 0.25 returns 1, and the
        // caller's weight of 1 then picks grid point 2 in full. The tolerance test is what catches
        // c = 0, which the strict lo < c would miss.
        if (std::fabs(c - lo) <= Tol || (lo < c && c <= hi)) return k;
    }
    return g;
}

// Brings a fractional coordinate into [0, 1): 1.25 gives 0.25 and -0.25 gives 0.75. Adding a whole
// number leaves the fraction unchanged, and floor handles values below -10 as well.
float fraction_in_cell(float c) {
    const float t = c + 10.0f;
    return t - std::floor(t);
}

// Sign filter for the values added to a section. Sum_All overrides the other two flags, zero
// counts as positive, and with no flag set the section stays at zero. It also acts when a single
// layer is drawn.
bool keep_value(float v) { return Sum_All || (Sum_Positive && v >= 0.0f) || (Sum_Negative && v < 0.0f); }

// The depth axis (0 x, 1 y, 2 z) and the in-plane axes of a view direction.
int depth_axis() { return View_Direction == 1 ? 2 : View_Direction == 2 ? 0 : 1; }
// The three helpers go round the axes cyclically: direction 1 has h, v, depth = x, y, z, direction
// 2 has y, z, x, and direction 3 has z, x, y. Any other direction falls through to the third case.
// The rho_ext calls in Build_Section and Export_Section_Ascii spell out the same order and must
// change with it.
int h_axis() { return View_Direction == 1 ? 0 : View_Direction == 2 ? 1 : 2; }
int v_axis() { return View_Direction == 1 ? 1 : View_Direction == 2 ? 2 : 0; }

}  // namespace

// Multiplies the matrix by the coordinates as a column vector. No origin shift is involved, so it
// serves for differences as well as for positions.
std::array<float, 3> Fract_To_Cart(float x, float y, float z) {
    const auto& m = Density_Map.Cell.Cr_Orth_cel;
    std::array<float, 3> r{};
    for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = snap(m[static_cast<std::size_t>(i)][0] * x + m[static_cast<std::size_t>(i)][1] * y + m[static_cast<std::size_t>(i)][2] * z);
    return r;
}

// The way back from Fract_To_Cart through the cell's other matrix. The result is not reduced to
// one cell; the section code does that with fraction_in_cell.
std::array<float, 3> Cart_To_Fract(float x, float y, float z) {
    const auto& m = Density_Map.Cell.Orth_Cr_cel;
    std::array<float, 3> r{};
    for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = snap(m[static_cast<std::size_t>(i)][0] * x + m[static_cast<std::size_t>(i)][1] * y + m[static_cast<std::size_t>(i)][2] * z);
    return r;
}

// Turns the axes about z by the azimuth, then about the new y by the polar angle, so the third
// component is the distance along the plane's normal. With polar angle 90 and azimuth 0, (1, 0, 0)
// becomes (0, 0, 1). Plane_Offset is not subtracted.
std::array<float, 3> Cart_To_Plane(const std::array<float, 3>& p) {
    const float ct = std::cos(Plane_Polar_Angle * Deg), st = std::sin(Plane_Polar_Angle * Deg);
    const float cp = std::cos(Plane_Azimuth * Deg), sp = std::sin(Plane_Azimuth * Deg);
    const float r = p[0] * cp + p[1] * sp;
    return {ct * r - p[2] * st, -p[0] * sp + p[1] * cp, st * r + p[2] * ct};
}

// Uses the transpose of the matrix in Cart_To_Plane, undoing the polar turn first and the azimuth
// second. The two functions must keep the same angle convention or round trips will no longer
// return the starting point.
std::array<float, 3> Plane_To_Cart(const std::array<float, 3>& p) {
    const float ct = std::cos(Plane_Polar_Angle * Deg), st = std::sin(Plane_Polar_Angle * Deg);
    const float cp = std::cos(Plane_Azimuth * Deg), sp = std::sin(Plane_Azimuth * Deg);
    const float r = p[0] * ct + p[2] * st;
    return {cp * r - p[1] * sp, sp * r + p[1] * cp, -p[0] * st + p[2] * ct};
}

// Turns the axes and not the point, so a positive angle moves the coordinates the opposite way: at
// 90 degrees (0, 1, 0) becomes (0, 0, -1). The Y and Z versions follow the same convention.
std::array<float, 3> Rotate_Frame_X(const std::array<float, 3>& p, float angle) {
    const float c = std::cos(angle * Deg), s = std::sin(angle * Deg);
    return {p[0], c * p[1] + s * p[2], -s * p[1] + c * p[2]};
}
std::array<float, 3> Rotate_Frame_Y(const std::array<float, 3>& p, float angle) {
    const float c = std::cos(angle * Deg), s = std::sin(angle * Deg);
    return {c * p[0] - s * p[2], p[1], s * p[0] + c * p[2]};
}
std::array<float, 3> Rotate_Frame_Z(const std::array<float, 3>& p, float angle) {
    const float c = std::cos(angle * Deg), s = std::sin(angle * Deg);
    return {c * p[0] + s * p[1], -s * p[0] + c * p[1], p[2]};
}

// Falls linearly from 95 at vmin to 83 at vmax: with limits 0 and 12, the value 5 gives (415 +
// 665) / 12 = 90. Values below vmin stay at 95, while values above vmax run on below 83. The
// limits must differ, since their difference is the divisor.
int Level_Colour_Index(float value, float vmin, float vmax) {
    const float t = ((value - vmin) * 83.0f - (value - vmax) * 95.0f) / (vmax - vmin);
    return static_cast<int>(std::min(95.0f, t));
}

// Bilinear interpolation in the stored Section. The origin, step and point counts are worked out
// again here for the current mode, so they must match what Build_Section used when it filled the
// array.
float Section_Value_At(float h, float v) {
    int nh = 0, nv = 0;
    float h0 = 0, v0 = 0, dh = 1, dv = 1;
    if (Plane_Mode) {
        nh = nv = 50;
        h0 = Plane_U_Range[0];
        v0 = Plane_V_Range[0];
        // Fifty points span 49 steps, the same spacing that Sum_Plane_Section samples.
        dh = std::fabs(Plane_U_Range[1] - Plane_U_Range[0]) / 49.0f;
        dv = std::fabs(Plane_V_Range[1] - Plane_V_Range[0]) / 49.0f;
    } else {
        const auto& g = grid();
        const int gh = g[static_cast<std::size_t>(h_axis())] + 1, gv = g[static_cast<std::size_t>(v_axis())] + 1;
        if (Oblique_View[static_cast<std::size_t>(View_Direction - 1)]) {
            // gh already includes the closing point, so this is twice the grid count plus one: a
            // 48-point axis gives gh = 49 and nh = 97.
            nh = 2 * gh - 1;
            nv = 2 * gv - 1;
            // Plot_Box holds minimum, step and maximum for h, followed by the same three for v.
            h0 = Plot_Box[0];
            dh = Plot_Box[1];
            v0 = Plot_Box[3];
            dv = Plot_Box[4];
        } else {
            nh = gh;
            nv = gv;
            h0 = Section_Min[0];
            v0 = Section_Min[1];
            dh = Section_Step[0];
            dv = Section_Step[1];
        }
    }
    // Covers a section not yet built or too small for the present mode, and a zero step that would
    // be divided by below. The answer is then 0, which cannot be told from a real density of 0.
    if (nh < 2 || nv < 2 || Section.size() < static_cast<std::size_t>(nh) * static_cast<std::size_t>(nv) || dh == 0 || dv == 0)
        return 0.0f;
    auto index = [](float c, float origin, float step, int n) {
        for (int i = 1; i <= n - 1; ++i) {
            const float ci = origin + static_cast<float>(i - 1) * step;
            if ((c >= ci && c <= ci + step) || std::fabs(c - ci) <= Tol) return i;
        }
        // The last cell is n - 1, so that the corner i + 1 still exists. Points outside the frame
        // on either side also end here, and as the weights are not clamped they are extrapolated
        // from that cell.
        return n - 1;
    };
    const int i = index(h, h0, dh, nh), j = index(v, v0, dv, nv);
    auto S = [&](int a, int b) { return Section[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(nh) * static_cast<std::size_t>(b - 1)]; };
    // a and b run from 0 to 1 across the cell. At a = b = 0 the formula below reduces to S(i, j),
    // and at a = b = 1 to S(i + 1, j + 1).
    const float a = (h - (h0 + static_cast<float>(i - 1) * dh)) / dh;
    const float b = (v - (v0 + static_cast<float>(j - 1) * dv)) / dv;
    return S(i, j) + b * (S(i, j + 1) - S(i, j)) + a * (S(i + 1, j) - S(i, j)) +
           a * b * (S(i + 1, j + 1) - S(i, j + 1) - S(i + 1, j) + S(i, j));
}

// Adds one layer to Section without clearing it, so repeated calls build up a layer sum.
// Build_Section must first have set Section_Min, Section_Step and Plot_Box and have sized and
// zeroed the array. Samples lie on a rectangular Cartesian raster and are traced back into the
// cell.
std::array<int, 2> Sum_Oblique_Section(int m) {
    const auto& g = grid();
    const int ha = h_axis(), va = v_axis(), da = depth_axis();
    const int gh = g[static_cast<std::size_t>(ha)], gv = g[static_cast<std::size_t>(va)], gd = g[static_cast<std::size_t>(da)];
    // Layer gd + 1 closes the period and is the same as layer 1.
    const int k0 = m == gd + 1 ? 1 : m;
    std::array<float, 3> origin{};
    origin[static_cast<std::size_t>(ha)] = Section_Min[0];
    origin[static_cast<std::size_t>(va)] = Section_Min[1];
    origin[static_cast<std::size_t>(da)] = Section_Min[2] + static_cast<float>(m - 1) * Section_Step[2];
    const auto c0 = Fract_To_Cart(origin[0], origin[1], origin[2]);
    // The Cartesian depth is taken once, at the layer's minimum corner, and used for every sample
    // of the raster.
    const float constant = c0[static_cast<std::size_t>(da)];
    // Two samples per grid step plus the closing one, equal to the Section_NH and Section_NV that
    // Build_Section sets. A different count here would break the row stride.
    const int nh = 2 * gh + 1, nv = 2 * gv + 1;
    for (int i = 1; i <= nh; ++i) {
        for (int j = 1; j <= nv; ++j) {
            const float ch = Plot_Box[0] + static_cast<float>(i - 1) * Plot_Box[1];
            const float cv = Plot_Box[3] + static_cast<float>(j - 1) * Plot_Box[4];
            std::array<float, 3> cart{};
            cart[static_cast<std::size_t>(ha)] = ch;
            cart[static_cast<std::size_t>(va)] = cv;
            cart[static_cast<std::size_t>(da)] = constant;
            const auto f = Cart_To_Fract(cart[0], cart[1], cart[2]);
            // Raster points outside the cell are folded back into it, so the corners of the
            // bounding box show the periodic continuation. The fractional depth in f is not used,
            // because k0 already fixes the layer.
            const float fh = fraction_in_cell(f[static_cast<std::size_t>(ha)]);
            const float fv = fraction_in_cell(f[static_cast<std::size_t>(va)]);
            const int kh = cell_index(fh, gh), kv = cell_index(fv, gv);
            // Position inside the cell from 0 to 1: fh = 0.33 with gh = 10 gives kh = 4 and a
            // weight of (0.33 - 0.3) * 10 = 0.3.
            const float wh = (fh - static_cast<float>(kh - 1) / static_cast<float>(gh)) * static_cast<float>(gh);
            const float wv = (fv - static_cast<float>(kv - 1) / static_cast<float>(gv)) * static_cast<float>(gv);
            // Puts the two in-plane indices and the layer into x, y, z order. kh + 1 may reach gh
            // + 1, which rho wraps to the first point.
            auto at = [&](int a, int b) {
                std::array<int, 3> n{};
                n[static_cast<std::size_t>(ha)] = a;
                n[static_cast<std::size_t>(va)] = b;
                n[static_cast<std::size_t>(da)] = k0;
                return rho(n[0], n[1], n[2]);
            };
            const float value = (1 - wh) * ((1 - wv) * at(kh, kv) + wv * at(kh, kv + 1)) +
                                wh * ((1 - wv) * at(kh + 1, kv) + wv * at(kh + 1, kv + 1));
            const std::size_t idx = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nh) * static_cast<std::size_t>(j - 1);
            if (idx < Section.size() && keep_value(value)) Section[idx] += value;
        }
    }
    return {nh, nv};
}

// Samples the density on a 50 x 50 raster lying in the rotated plane, with trilinear interpolation
// as the plane can cut the grid at any angle. With layer summing on, up to eleven parallel planes
// are added together; the result is a sum, not a mean.
void Sum_Plane_Section() {
    const auto& g = grid();
    float du = std::fabs(Plane_U_Range[1] - Plane_U_Range[0]) / 49.0f;
    float dv = std::fabs(Plane_V_Range[1] - Plane_V_Range[0]) / 49.0f;
    if (du <= Tol) du = 1.0f;
    if (dv <= Tol) dv = 1.0f;
    float w0 = Plane_Offset, w1 = Plane_Offset;
    if (Layer_Sum_On) {
        // The interval gives distances below and above the plane, signs ignored: offset 2 with 0.5
        // and 0.5 runs from 1.5 to 2.5 in steps of 0.1.
        w0 = Plane_Offset - std::fabs(Layer_Sum_Interval[0]);
        w1 = Plane_Offset + std::fabs(Layer_Sum_Interval[1]);
    }
    float dw = std::fabs(w1 - w0) / 10.0f;
    // Without layer summing dw is 0. Setting it to 1 takes the second pass beyond w1 and ends the
    // loop; otherwise the same plane would be added eleven times.
    if (dw <= Tol) dw = 1.0f;
    // resize zeroes only newly added elements, so old values survive. The caller has to clear
    // Section first, as Build_Section does.
    Section.resize(2500, 0.0f);
    for (int d = 0; d <= 10; ++d) {
        const float w = w0 + static_cast<float>(d) * dw;
        // The tolerance keeps the last plane when rounding puts it slightly above w1.
        if (w > w1 + Tol) break;
        for (int iu = 1; iu <= 50; ++iu) {
            for (int iv = 1; iv <= 50; ++iv) {
                const float u = Plane_U_Range[0] + static_cast<float>(iu - 1) * du;
                const float v = Plane_V_Range[0] + static_cast<float>(iv - 1) * dv;
                const auto c = Plane_To_Cart({u, v, w});
                auto f = Cart_To_Fract(c[0], c[1], c[2]);
                std::array<int, 3> k{};
                std::array<float, 3> t{};
                for (std::size_t a = 0; a < 3; ++a) {
                    f[a] = fraction_in_cell(f[a]);
                    k[a] = cell_index(f[a], g[a]);
                    t[a] = snap((f[a] - static_cast<float>(k[a] - 1) / static_cast<float>(g[a])) * static_cast<float>(g[a]));
                }
                float value = 0.0f;
                for (int cnr = 0; cnr < 8; ++cnr) {
                    // The three bits of cnr choose the corner: 5 is binary 101, giving the upper
                    // x, lower y and upper z neighbour. The eight weights add up to 1.
                    const int bx = cnr & 1, by = (cnr >> 1) & 1, bz = (cnr >> 2) & 1;
                    const float wgt = (bx ? t[0] : 1 - t[0]) * (by ? t[1] : 1 - t[1]) * (bz ? t[2] : 1 - t[2]);
                    value += wgt * rho(k[0] + bx, k[1] + by, k[2] + bz);
                }
                Section[static_cast<std::size_t>(iu - 1) + 50u * static_cast<std::size_t>(iv - 1)] += value;
            }
        }
    }
}

// Sets the frame, outline and size of the section, zeroes the array, then adds the wanted layers.
// Section_Value_At and the layer-sum branch of Compute_Levels read the result, so it has to run
// before them. Returns true only for an oblique section.
bool Build_Section() {
    const auto& g = grid();
    const auto& L = Density_Map.Map_Limits;
    if (Plane_Mode) {
        Section_NH = Section_NV = 50;
        Section.assign(2500, 0.0f);
        // The corners go round the outline in order, so joining neighbours draws the border
        // without crossing it. The other two modes keep the same order.
        Section_Corners = {{{Plane_U_Range[0], Plane_V_Range[0]}, {Plane_U_Range[0], Plane_V_Range[1]},
                            {Plane_U_Range[1], Plane_V_Range[1]}, {Plane_U_Range[1], Plane_V_Range[0]}}};
        Sum_Plane_Section();
        return false;
    }
    const int ha = h_axis(), va = v_axis(), da = depth_axis();
    // Map_Limits stores a minimum and maximum pair per axis: x in 0 and 1, y in 2 and 3, z in 4
    // and 5.
    auto lo = [&](int a) { return L[static_cast<std::size_t>(2 * a)]; };
    auto hi = [&](int a) { return L[static_cast<std::size_t>(2 * a + 1)]; };
    auto n = [&](int a) { return g[static_cast<std::size_t>(a)]; };
    // Section_Min, Section_Max and Section_Step are filled in the order h, v, depth, not x, y, z.
    // Entry 2 therefore always belongs to the layers.
    const std::array<int, 3> ax{ha, va, da};
    for (std::size_t i = 0; i < 3; ++i) {
        Section_Min[i] = lo(ax[i]);
        Section_Max[i] = hi(ax[i]);
        Section_Step[i] = n(ax[i]) > 0 ? std::fabs((hi(ax[i]) - lo(ax[i])) / static_cast<float>(n(ax[i]))) : 1.0f;
    }
    const int nh = n(ha) + 1, nv = n(va) + 1;
    // View_Direction is used as an index here and must be 1 to 3. Oblique_View goes by view
    // direction, whereas Layer_Index below goes by depth axis.
    const bool oblique = Oblique_View[static_cast<std::size_t>(View_Direction - 1)];
    const int layer = Layer_Index[static_cast<std::size_t>(da)];
    if (oblique) {
        const float d = static_cast<float>(layer - 1) * Section_Step[2] + Section_Min[2];
        const std::array<std::array<float, 2>, 4> hv{{{Section_Min[0], Section_Min[1]}, {Section_Min[0], Section_Max[1]},
                                                      {Section_Max[0], Section_Max[1]}, {Section_Max[0], Section_Min[1]}}};
        // The corners are converted to Cartesian because a section of a skewed cell is a
        // parallelogram there. Plot_Box then becomes the upright rectangle that encloses it.
        for (std::size_t c = 0; c < 4; ++c) {
            std::array<float, 3> f{};
            f[static_cast<std::size_t>(ha)] = hv[c][0];
            f[static_cast<std::size_t>(va)] = hv[c][1];
            f[static_cast<std::size_t>(da)] = d;
            const auto cart = Fract_To_Cart(f[0], f[1], f[2]);
            Section_Corners[c] = {cart[static_cast<std::size_t>(ha)], cart[static_cast<std::size_t>(va)]};
        }
        float x0 = Huge, x1 = -Huge, y0 = Huge, y1 = -Huge;
        for (const auto& c : Section_Corners) {
            x0 = std::min(x0, c[0]);
            x1 = std::max(x1, c[0]);
            y0 = std::min(y0, c[1]);
            y1 = std::max(y1, c[1]);
        }
        // The steps divide the box into 2 * nh - 2 intervals, so the 2 * nh - 1 samples include
        // both edges.
        Plot_Box = {x0, (x1 - x0) / static_cast<float>(2 * nh - 2), x1, y0, (y1 - y0) / static_cast<float>(2 * nv - 2), y1};
        Section_NH = 2 * nh - 1;
        Section_NV = 2 * nv - 1;
    } else {
        Section_Corners = {{{Section_Min[0], Section_Min[1]}, {Section_Min[0], Section_Max[1]},
                            {Section_Max[0], Section_Max[1]}, {Section_Max[0], Section_Min[1]}}};
        Section_NH = nh;
        Section_NV = nv;
    }
    // assign clears the array even when its size is unchanged, which matters because every later
    // step adds to it.
    Section.assign(static_cast<std::size_t>(std::max(Section_NH, 0)) * static_cast<std::size_t>(std::max(Section_NV, 0)), 0.0f);
    std::vector<std::array<int, 2>> ranges;
    if (!Layer_Sum_On) {
        ranges.push_back({layer, layer});
        // Drawing a single layer also resets the stored range count to 1, which a later layer sum
        // starts from unless it is set again.
        Layer_Range_Count = 1;
    } else {
        const int gd = std::max(n(da), 1);
        auto nint = [](float x) { return static_cast<int>(std::lround(x)); };
        for (int r = 0; r < Layer_Range_Count && r < 2; ++r) {
            const float step = Section_Step[2] == 0.0f ? 1.0f : Section_Step[2];
            // The clamp stops at gd, leaving out the closing layer gd + 1 so that a full period
            // does not count layer 1 twice.
            const int first = std::clamp(nint(Layer_Range_From[static_cast<std::size_t>(r)] / step), 1, gd);
            const int last = std::clamp(nint(Layer_Range_To[static_cast<std::size_t>(r)] / step), 1, gd);
            ranges.push_back({first, last});
        }
    }
    for (const auto& r : ranges) {
        // A range whose first layer lies after its last adds nothing. Overlapping ranges add their
        // shared layers twice: 1 to 5 with 4 to 8 counts layers 4 and 5 two times.
        for (int l = r[0]; l <= r[1]; ++l) {
            if (oblique) {
                Sum_Oblique_Section(l);
                continue;
            }
            for (int j = 1; j <= nv; ++j) {
                for (int i = 1; i <= nh; ++i) {
                    // Here i runs along h, j along v and l along the depth, placed in x, y, z
                    // order for each direction: in direction 2, h is y and v is z, hence (l, i,
                    // j).
                    const float v = View_Direction == 1 ? rho_ext(i, j, l) : View_Direction == 2 ? rho_ext(l, i, j) : rho_ext(j, l, i);
                    if (keep_value(v)) Section[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nh) * static_cast<std::size_t>(j - 1)] += v;
                }
            }
        }
    }
    return oblique;
}

// Picks the lowest and highest density for the contours, writes the levels between them and
// returns the two limits.
std::array<float, 2> Compute_Levels() {
    float m = Huge, M = -Huge;
    if (Levels_Fixed) {
        const auto& r = Levels_In_Sigma ? Level_Sigma_Range : Level_Density_Range;
        m = r[0];
        M = r[1];
    } else {
        for (float v : Density_Map.Rho) {
            m = std::min(m, v);
            M = std::max(M, v);
        }
    }
    // A sum of layers can go far beyond the range of single grid points, so its limits come from
    // Section itself and replace even fixed ones. The section must be built before this call.
    if (Layer_Sum_On) {
        m = Huge;
        M = -Huge;
        for (float v : Section) {
            m = std::min(m, v);
            M = std::max(M, v);
        }
    }
    // Levels are evenly spaced strictly between the limits: 0 and 10 with four levels give 2, 4, 6
    // and 8. At most 20 are written, though the spacing still follows the full Level_Count.
    for (int i = 1; i <= Level_Count && i <= 20; ++i)
        Level_Values[static_cast<std::size_t>(i - 1)] =
            m + (M - m) * static_cast<float>(i) / static_cast<float>(Level_Count + 1);
    return {m, M};
}

// ------------------------------------------------------------------ isosurface atoms
void Read_Isosurface_Atoms() {
    const std::string file = ft::cat({ft::trim_right(Input_Data.Code_File), ".enl"});
    int lines = 0;
    if (rt::file_exists(file)) odx::Count_File_Lines(file, lines);
    // With fewer than two lines the function leaves early, and any atoms loaded before stay as
    // they are.
    if (lines < 2) return;
    const int n = lines - 1;
    Iso_Atom_Links.assign(static_cast<std::size_t>(n), {});
    // Entries start at zero and stay there when their atom number is out of range.
    Iso_Atom_Fract.assign(static_cast<std::size_t>(n), {});
    Iso_Atom_Cart.assign(static_cast<std::size_t>(n), {});
    Iso_Atom_Count = n;
    constexpr int unit = 33;
    if (rt::open_read(unit, file).ok()) {
        std::string line;
        int e = 0;
        const auto& atoms = Input_Data.Atoms.Atoms;
        const auto& ops = Density_Map.SpaceGroup.SymOp;
        while (e < n && rt::read_record(unit, line).ok()) {
            // Shifting the text left first lets an indented '!' be recognised as a comment line
            // too.
            line = ft::adjustl(line.substr(0, std::min<std::size_t>(line.size(), 150)));
            if (!line.empty() && line[0] == '!') continue;
            std::vector<float> v;
            std::vector<int> iv;
            int count = 0;
            odx::GETNUM(line, v, iv, count);
            // Padding to three integers makes iv[0] to iv[2] readable on a short line. The missing
            // ones become 0, which the range checks below reject as an atom or operator number.
            iv.resize(std::max<std::size_t>(iv.size(), 3), 0);
            auto& links = Iso_Atom_Links[static_cast<std::size_t>(e)];
            const int A = iv[0], K = iv[1];
            // At most ten links fit an entry; more are cut.
            const int L = std::clamp(std::min(iv[2], count - 3), 0, 10);
            // Layout of an entry: atom number, link count, then the links themselves. The count is
            // cut to the numbers really present, so a line announcing 4 links but holding 5
            // numbers stores 5 - 3 = 2.
            links[0] = A;
            links[1] = L;
            for (int l = 0; l < L; ++l) links[static_cast<std::size_t>(2 + l)] = iv[static_cast<std::size_t>(3 + l)];
            if (A >= 1 && A <= static_cast<int>(atoms.size())) {
                odx::Vec3 x = atoms[static_cast<std::size_t>(A - 1)].Coords;
                // Operators are numbered from 1. A number outside the list leaves the atom at its
                // own coordinates.
                if (K >= 1 && K <= static_cast<int>(ops.size())) x = odx::Apply_Symmetry_Operator(ops[static_cast<std::size_t>(K - 1)], x);
                Iso_Atom_Fract[static_cast<std::size_t>(e)] = {x[0], x[1], x[2]};
            }
            ++e;
        }
        rt::close(unit);
    }
    Centre_Isosurface_Atoms();
    // From now on Prepare_Isosurface keeps the atoms' centre and Rotate_Isosurface turns the atoms
    // as well.
    Iso_Atoms_Loaded = true;
}

// Rebuilds the Cartesian atoms from the fractional ones, which drops any rotation applied so far,
// then moves their mean to the origin. That mean is kept in Iso_Centre, so the surface can be
// shifted by the same amount.
void Centre_Isosurface_Atoms() {
    const std::size_t n = static_cast<std::size_t>(Iso_Atom_Count);
    Iso_Atom_Cart.resize(n);
    std::array<float, 3> centre{};
    for (std::size_t e = 0; e < n; ++e) {
        const auto& f = Iso_Atom_Fract[e];
        Iso_Atom_Cart[e] = Fract_To_Cart(f[0], f[1], f[2]);
        for (std::size_t a = 0; a < 3; ++a) centre[a] += Iso_Atom_Cart[e][a];
    }
    if (n > 0)
        for (float& c : centre) c /= static_cast<float>(n);
    Iso_Centre = centre;
    float x0 = Huge, x1 = -Huge, y0 = Huge, y1 = -Huge;
    for (auto& p : Iso_Atom_Cart) {
        for (std::size_t a = 0; a < 3; ++a) p[a] -= centre[a];
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    // A fifth of the extent is added on each side: atoms from -5 to 5 get a box from -7 to 7. The
    // steps in Plot_Box entries 1 and 4 are carried over.
    const float wx = 0.2f * (x1 - x0), wy = 0.2f * (y1 - y0);
    Plot_Box = {x0 - wx, Plot_Box[1], x1 + wx, y0 - wy, Plot_Box[4], y1 + wy};
}

// Multiplies each point as a row vector by Iso_Rotation, about the origin where centring has put
// the model. Points are overwritten, so successive calls accumulate, and Iso_Rotation has to hold
// just the new turn.
void Rotate_Isosurface() {
    const auto& e = Iso_Rotation;
    auto turn = [&](float x, float y, float z) {
        return std::array<float, 3>{x * e[0][0] + y * e[1][0] + z * e[2][0], x * e[0][1] + y * e[1][1] + z * e[2][1],
                                    x * e[0][2] + y * e[1][2] + z * e[2][2]};
    };
    if (Iso_Atoms_Loaded)
        for (auto& p : Iso_Atom_Cart) p = turn(p[0], p[1], p[2]);
    for (int i = 0; i < Iso_Point_Count; ++i) {
        auto& p = Iso_Points[static_cast<std::size_t>(i)];
        const auto r = turn(p[0], p[1], p[2]);
        p[0] = r[0];
        p[1] = r[1];
        p[2] = r[2];
    }
}

// Computes the surface anew, converts it to Cartesian coordinates and centres it. The new points
// carry no rotation, and the atoms are not touched here. A null box passes no limits to the mesh,
// and Plot_Box changes only if frame is set.
void Prepare_Isosurface(const std::array<float, 6>* box, bool frame, bool margins) {
    const auto& g = grid();
    odx::Density_Grid work;
    work.nx = g[0];
    work.ny = g[1];
    work.nz = g[2];
    work.Rho = Density_Map.Rho;
    // The level is given in sigmas above the mean: 3 with sigma 0.1 and mean 0.02 gives a density
    // of 0.32.
    const float level = Iso_Sigma_Level * Density_Map.Rho_Sigma + Density_Map.Rho_Mean;
    std::vector<int> count;
    std::vector<odx::Mesh_Point> points;
    std::optional<std::array<float, 6>> limits;
    if (box) limits = *box;
    odx::Density_Isosurface_Mesh(work, g, std::span<const float>(&level, 1), "TT", count, points, limits);
    Iso_Point_Count = count.empty() ? 0 : count[0];
    // Bounded both by the points delivered and by Max_Iso_Points, since copy_n checks neither
    // array. A larger surface is cut short.
    Iso_Point_Count = std::clamp(Iso_Point_Count, 0, std::min(Max_Iso_Points, static_cast<int>(points.size())));
    std::copy_n(points.begin(), Iso_Point_Count, Iso_Points.begin());
    // The span refers to Iso_Points itself, so the loops below change the stored points in place.
    const auto surface = std::span(Iso_Points).first(static_cast<std::size_t>(Iso_Point_Count));
    for (auto& p : surface) {
        const auto c = Fract_To_Cart(p[0], p[1], p[2]);
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }
    // Without atoms the surface is centred on its own mean. With atoms their centre is kept,
    // because a separate one would shift the surface against them.
    if (!Iso_Atoms_Loaded) {
        // Summed in double, as a float total over many points would lose the small contributions.
        std::array<double, 3> sum{};
        for (const auto& p : surface)
            for (std::size_t a = 0; a < 3; ++a) sum[a] += p[a];
        Iso_Centre = {};
        if (Iso_Point_Count > 0)
            for (std::size_t a = 0; a < 3; ++a) Iso_Centre[a] = static_cast<float>(sum[a] / Iso_Point_Count);
    }
    for (auto& p : surface)
        for (std::size_t a = 0; a < 3; ++a) p[a] -= Iso_Centre[a];
    // An empty surface has no extent, and framing it would put the Huge start values into
    // Plot_Box.
    if (!frame || Iso_Point_Count == 0) return;
    float x0 = Huge, x1 = -Huge, y0 = Huge, y1 = -Huge;
    for (const auto& p : surface) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    const float wx = margins ? 0.2f * (x1 - x0) : 0.0f, wy = margins ? 0.2f * (y1 - y0) : 0.0f;
    Plot_Box = {x0 - wx, Plot_Box[1], x1 + wx, y0 - wy, Plot_Box[4], y1 + wy};
}

// ------------------------------------------------------------------ export and status
void Export_Section_Ascii() {
    constexpr int unit = 34;
    // When the file cannot be opened, the user is told and Error_Flag is set; nothing is written.
    if (!rt::open_write(unit, ft::trimmed(Ascii_Map_File)).ok()) {
        odx::Show_Error("Opening the Ascii File");
        Error_Flag = true;
        return;
    }
    const auto& c = Density_Map.Cell;
    rt::write(unit, "(A)", ft::pad(Input_Data.Title, 80));
    rt::write(unit, "(A,6F12.5)", "CELL ", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]);
    const auto& g = grid();
    // The frame of the plain layer of the view, as the last drawing of a layer set it.
    const int ha = h_axis(), va = v_axis();
    const float h0 = Section_Min[0], v0 = Section_Min[1];
    const float dh = Section_Step[0], dv = Section_Step[1];
    const int L = Layer_Index[static_cast<std::size_t>(depth_axis())];
    const int nh = g[static_cast<std::size_t>(ha)] + 1, nv = g[static_cast<std::size_t>(va)] + 1;
    if (View_Direction >= 1 && View_Direction <= 3) {
        // One line per point, with v running fastest and the closing point of both axes included.
        // Values come straight from the extended map for the current layer, without the sign
        // filter or layer summing.
        for (int a = 1; a <= nh; ++a) {
            for (int b = 1; b <= nv; ++b) {
                const float value = View_Direction == 1 ? rho_ext(a, b, L) : View_Direction == 2 ? rho_ext(L, a, b) : rho_ext(b, L, a);
                rt::write(unit, "(2F10.4,3X,F15.3)", h0 + static_cast<float>(a - 1) * dh, v0 + static_cast<float>(b - 1) * dv, value);
            }
        }
    }
    rt::close(unit);
}

// Returns text padded to 100 characters in every case; a plane with layer summing on, or an
// unknown view direction, gives blanks only.
std::string View_Status_Text() {
    std::string text;
    if (Plane_Mode && Layer_Sum_On) return std::string(100, ' ');
    if (Plane_Mode) {
        // The plane a X + b Y + c Z + d = 0 through the shown plane's centre.
        const float uc = 0.5f * (Plane_U_Range[0] + Plane_U_Range[1]);
        const float vc = 0.5f * (Plane_V_Range[0] + Plane_V_Range[1]);
        const auto p = Plane_To_Cart({uc, vc, Plane_Offset});
        // Chosen so that the centre point satisfies the equation: normal (0, 0, 1) through a point
        // at z = 2.5 gives d = -2.5.
        float d = -(Plane_Normal[0] * p[0] + Plane_Normal[1] * p[1] + Plane_Normal[2] * p[2]);
        if (d == 0.0f) d = 0.0f;  // no "-0.000"
        text = "Plane " + rt::format("(F10.3)", Plane_Normal[0]);
        // Trimming before each piece removes trailing blanks, so exactly one space is added
        // between parts.
        auto piece = [&](const std::string& s) { text = ft::trimmed(text) + " " + s; };
        auto coefficient = [&](float v, const char* fmt) {
            const std::string num = rt::format(fmt, v);
            // A negative number brings its own minus sign, so only the others need a "+".
            piece(v >= 0.0f ? "+ " + num : num);
        };
        piece("X");
        coefficient(Plane_Normal[1], "(F10.3)");
        piece("Y");
        coefficient(Plane_Normal[2], "(F10.3)");
        piece("Z");
        coefficient(d, "(F12.3)");
        piece(" = 0");
    } else if (Layer_Sum_On) {
        static const char* axes[] = {"Z", "X", "Y"};
        if (View_Direction >= 1 && View_Direction <= 3)
            text = rt::format(std::string("(' Add Layers ") + axes[View_Direction - 1] + " ', 10X, F7.4, ' <->', F7.4)",
                              Layer_Sum_Interval[0], Layer_Sum_Interval[1]);
    } else if (View_Direction >= 1 && View_Direction <= 3) {
        static const char* axes[] = {"Z", "X", "Y"};
        const int a = depth_axis();
        const int k = Layer_Index[static_cast<std::size_t>(a)];
        // Layer 1 lies on the lower limit, hence k - 1: from 0 with a step of 0.02, layer 11 is at
        // 0.20.
        const float t = Density_Map.Map_Limits[static_cast<std::size_t>(2 * a)] +
                        static_cast<float>(k - 1) * Density_Map.Map_Steps[static_cast<std::size_t>(a)];
        const std::string ax = axes[View_Direction - 1];
        // The axis letter is built into the format string itself. The total shown is the grid
        // count plus one, as the closing layer can be selected too.
        text = rt::format("(' Layer " + ax + ": ', I3, '/', I3, 10X, ' " + ax + ": ', F7.4)", k,
                          grid()[static_cast<std::size_t>(a)] + 1, t);
    }
    return ft::pad(text, 100);
}

}  // namespace gdensmap
