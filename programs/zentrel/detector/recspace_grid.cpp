/*
 * Converts detector pixels to (h,k,l), averages the current numor's counts onto a regular grid in
 * reciprocal space, and composes the cursor's read-out. Pixel_Hkl is the common base: the grid
 * builder calls it for the extent, the step and each pixel, and the read-out calls it in detector
 * mode. In reciprocal mode the read-out takes the missing third index from the axes of
 * RecSpace_Grid, so the grid has to be built first. The grid keeps the orientation it was built
 * with, while Pixel_Hkl follows the current one at once.
 */
#include "detector/recspace_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "maps/detector_geometry.h"
#include "math/vector_utilities.h"
#include "numors/current_instrument.h"
#include "runtime/channels.h"
#include "runtime/format.h"

namespace zentrel {

namespace {

odx::Vec3 times(const odx::Mat3& m, const odx::Vec3& v) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Only trailing blanks go; the leading ones keep the number right-aligned in its field, so 5000 in
// F10.2 keeps its three blanks in front.
std::string trimmed_number(const char* format, float v) {
    std::string s = rt::format(format, v);
    while (!s.empty() && s.back() == ' ') s.pop_back();  // back() of an empty text is undefined
    return s;
}

}  // namespace

odx::Vec3 Pixel_Hkl(int column, int row, int frame, const odx::SXTAL_Numor_Type& numor) {
    odx::Vec3 z1{};
    // The geometry routine takes the row before the column and counts both from 0, while the frame
    // stays counted from 1.
    odx::Pixel_Scattering_Vector(row - 1, column - 1, frame, numor, z1);
    return times(odx::Current_Orient.orient_ub_inv, z1);
}

void Build_RecSpace_Grid() {
    RecSpace_Grid_Type& g = RecSpace_Grid;
    // Cleared before the early returns, so that a build that can't go ahead leaves no planes of an
    // earlier numor behind.
    g = RecSpace_Grid_Type{};
    const odx::SXTAL_Numor_Type* n = Current_Numor_Record();
    if (!n) return;
    const int nc = odx::Detector_Geometry.np_horiz, nr = odx::Detector_Geometry.np_vert;
    const int nf = std::min(n->nframes, n->counts.cols());  // more frames than the count table holds would read past it
    // Two of each is the least that works: the step is measured from the middle pixel n / 2 to its
    // neighbour n / 2 + 1, which for n = 2 are 1 and 2. With n = 1 the middle would be pixel 0.
    if (nf < 2 || nc < 2 || nr < 2) return;

    g.Minimum = n->hmin;
    g.Maximum = n->hmax;
    // The eight corners of the scan can only widen the limits stored with the numor. A pixel that
    // still falls outside them is skipped when the counts are sorted in.
    for (int c : {1, nc})
        for (int r : {1, nr})
            for (int f : {1, nf}) {
                const odx::Vec3 h = Pixel_Hkl(c, r, f, *n);
                for (int i = 0; i < 3; ++i) {
                    g.Minimum[i] = std::min(g.Minimum[i], h[i]);
                    g.Maximum[i] = std::max(g.Maximum[i], h[i]);
                }
            }
    const int cc = nc / 2, cr = nr / 2, cf = nf / 2;
    const odx::Vec3 h0 = Pixel_Hkl(cc, cr, cf, *n);
    const odx::Vec3 neighbours[3] = {Pixel_Hkl(cc + 1, cr, cf, *n), Pixel_Hkl(cc, cr + 1, cf, *n),
                                     Pixel_Hkl(cc, cr, cf + 1, *n)};
    // The step on each axis is the largest change of that index when moving one column, one row or
    // one frame from the middle of the scan.
    for (const odx::Vec3& h : neighbours)
        for (int i = 0; i < 3; ++i) g.Step[i] = std::max(g.Step[i], std::fabs(h[i] - h0[i]));
    odx::Vec3 range{};
    for (int i = 0; i < 3; ++i) range[i] = g.Maximum[i] - g.Minimum[i];
    auto divisions = [&](int i) { return g.Step[i] > 0.0f ? Nearest(range[i] / g.Step[i]) : 0; };  // a zero step would give an infinite division count
    int nd[3] = {divisions(0), divisions(1), divisions(2)};

    // The step in inverse angstrom: times the length of a*, b* or c* (the columns of UB).
    odx::Vec3 step_a{};
    // These lengths serve the printed report only; the grid itself is laid out in r.l.u.
    for (int j = 0; j < 3; ++j) {
        const odx::Mat3& ub = odx::Current_Orient.orient_ub;
        const float len = std::sqrt(ub[0][j] * ub[0][j] + ub[1][j] * ub[1][j] + ub[2][j] * ub[2][j]);
        step_a[j] = g.Step[j] * len;
    }
    // Printed before the steps are rescaled below, so the report shows the initial steps and
    // divisions, not those of the finished grid.
    rt::write_list(rt::screen_unit, "       h-min(r.l.u.) : ", g.Minimum[0], g.Minimum[1], g.Minimum[2]);
    rt::write_list(rt::screen_unit, "       h-max(r.l.u.) : ", g.Maximum[0], g.Maximum[1], g.Maximum[2]);
    rt::write_list(rt::screen_unit, "     h-range(r.l.u.) : ", range[0], range[1], range[2]);
    rt::write_list(rt::screen_unit, "   Initial divisions : ", nd[0], nd[1], nd[2]);
    rt::write_list(rt::screen_unit, "     h-steps(r.l.u.) : ", g.Step[0], g.Step[1], g.Step[2]);
    rt::write_list(rt::screen_unit, "   h-steps(1/angstr) : ", step_a[0], step_a[1], step_a[2]);

    // About as many cells as the data have pixels.
    const double cells = static_cast<double>(nd[0]) * nd[1] * nd[2];
    // The cast comes first so that the product is formed in double; 1000 frames of 2000 x 2000
    // pixels make 4e9, too many for an int.
    const double pixels = static_cast<double>(nf) * nc * nr;
    if (cells > 0.0) {
        // Scaling three steps by f divides the number of cells by f cubed, hence the cube root.
        // With 200 divisions an axis (8e6 cells) and 1e6 pixels, f is 2, the steps double and 100
        // divisions an axis remain.
        const float f = static_cast<float>(std::cbrt(cells / pixels));
        for (int i = 0; i < 3; ++i) {
            g.Step[i] *= f;
            nd[i] = divisions(i);
        }
    }
    g.NH = std::max(nd[0], 0);
    g.NK = std::max(nd[1], 0);
    g.NL = std::max(nd[2], 0);
    auto axis = [&](int n_cells, int i) {
        std::vector<float> a(static_cast<std::size_t>(n_cells));
        for (int k = 0; k < n_cells; ++k) a[static_cast<std::size_t>(k)] = g.Minimum[i] + static_cast<float>(k) * g.Step[i];
        return a;
    };
    g.H = axis(g.NH, 0);
    g.K = axis(g.NK, 1);
    g.L = axis(g.NL, 2);
    const std::size_t total = static_cast<std::size_t>(g.NH) * static_cast<std::size_t>(g.NK) * static_cast<std::size_t>(g.NL);
    g.Values.assign(total, 0.0f);
    // Set even when an axis has no division: the grid then counts as built but holds no cells, and
    // the read-out takes 0 for a plane it can't find.
    g.built = true;
    if (total == 0) return;
    std::vector<float> hits(total, 0.0f);

    for (int f = 1; f <= nf; ++f)
        for (int r = 1; r <= nr; ++r)
            for (int c = 1; c <= nc; ++c) {
                const int p = (r - 1) * nc + c;
                const float count = std::trunc(Numor_Count(*n, p, f));
                const odx::Vec3 h = Pixel_Hkl(c, r, f, *n);
                int idx[3];
                bool out = false;
                const int lim[3] = {g.NH, g.NK, g.NL};
                for (int i = 0; i < 3; ++i) {
                    // Each plane collects what lies nearest to it. With a minimum of -1 and a step
                    // of 0.5, h = 0.2 gives 2.4, rounded to 2, so index 3, the plane at 0. The
                    // division is sound because a zero step leaves no cells and has returned
                    // above.
                    idx[i] = Nearest((h[i] - g.Minimum[i]) / g.Step[i]) + 1;
                    out = out || idx[i] < 1 || idx[i] > lim[i];
                }
                if (out) continue;
                // h runs fastest, then k, then l. With NH = 4 and NK = 3, the cell (2, 3, 2) is
                // element (1 * 3 + 2) * 4 + 1 = 21.
                const std::size_t k = (static_cast<std::size_t>(idx[2] - 1) * static_cast<std::size_t>(g.NK) +
                                       static_cast<std::size_t>(idx[1] - 1)) *
                                          static_cast<std::size_t>(g.NH) +
                                      static_cast<std::size_t>(idx[0] - 1);
                hits[k] += 1.0f;
                g.Values[k] += count;
            }
    // Several pixels can fall into one cell, so the sum becomes a mean. Cells that no pixel
    // reached stay 0 instead of becoming 0 / 0.
    for (std::size_t k = 0; k < total; ++k)
        if (hits[k] != 0.0f) g.Values[k] /= hits[k];

    // One-cell holes between detector rows or frames take the mean of their six faces.
    if (g.NH >= 3 && g.NK >= 3 && g.NL >= 3) {
        // The means are read from an unchanged copy; read from g itself, a hole just filled would
        // feed the next one and smear counts along the loops. Border cells are left out, as they
        // lack some of the six neighbours.
        RecSpace_Grid_Type copy = g;
        for (int l = 2; l <= g.NL - 1; ++l)
            for (int k = 2; k <= g.NK - 1; ++k)
                for (int h = 2; h <= g.NH - 1; ++h)
                    if (copy.at(h, k, l) < 0.001f)
                        g.at(h, k, l) = (copy.at(h - 1, k, l) + copy.at(h + 1, k, l) + copy.at(h, k - 1, l) +
                                         copy.at(h, k + 1, l) + copy.at(h, k, l - 1) + copy.at(h, k, l + 1)) /
                                        6.0f;
    }
}

Cursor_Readout Read_Out_Cursor(float x, float y, float xmin, float xmax, float ymin, float ymax) {
    Cursor_Readout o;
    // Written as a negated test so that a NaN coordinate counts as outside. The parts become one
    // blank rather than empty, since an empty part would leave the old text standing.
    if (!(x >= xmin && x <= xmax && y >= ymin && y <= ymax)) {
        o.hkl = o.intensity = o.x = o.y = " ";
        return o;
    }
    o.inside = true;
    o.x = " X= " + trimmed_number("(F10.4)", x);
    o.y = " Y= " + trimmed_number("(F10.4)", y);
    const Detector_Map_Type& m = Detector_Map;
    // Zero means no cell: it fails the range check below, and the intensity part stays empty.
    int column = 0, row = 0;
    if (!Reciprocal_Mode) {
        column = Nearest(x);
        row = Nearest(y);
    } else if (!m.X.empty() && !m.Y.empty()) {  // a search in an empty axis would read past it
        column = odx::Locate_In_Sorted_Whole(m.X, x) + 1;
        row = odx::Locate_In_Sorted_Whole(m.Y, y) + 1;
    }
    if (column >= 1 && row >= 1 && column <= m.Z.rows() && row <= m.Z.cols())
        o.intensity = " Int= " + trimmed_number("(F10.2)", m.Z(column - 1, row - 1));
    if (!Detector_Known) return o;
    odx::Vec3 h{};
    bool have = false;
    // In detector mode this is the frame of the numor, in reciprocal mode the number of the plane
    // shown, both from 1.
    const int f = Viewer_Numor_List.Current_Frame;
    if (!Reciprocal_Mode) {
        if (const odx::SXTAL_Numor_Type* n = Current_Numor_Record()) {
            h = Pixel_Hkl(column, row, f, *n);
            have = true;
        }
    } else {
        const RecSpace_Grid_Type& g = RecSpace_Grid;
        auto plane = [&](const std::vector<float>& a) {
            return f >= 1 && f <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(f - 1)] : 0.0f;  // a frame outside the plane list would read past it
        };
        if (g.built) {
            have = true;
            // The plot axes are already in r.l.u.; only the index held constant in the view comes
            // from the plane list. In the l view x is h and y is k, in the k view they are h and
            // l, otherwise k and l.
            if (View_L)
                h = {x, y, plane(g.L)};
            else if (View_K)
                h = {x, plane(g.K), y};
            else
                h = {plane(g.H), x, y};
        }
    }
    if (have)
        o.hkl = " Last (h,k,l)-real :" + trimmed_number("(F10.3)", h[0]) + trimmed_number("(F10.3)", h[1]) +
                trimmed_number("(F10.3)", h[2]);
    return o;
}

}  // namespace zentrel
