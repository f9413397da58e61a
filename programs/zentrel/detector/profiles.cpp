/*
 * Turns the detector map and the current numor into what the viewer plots: values along a drawn
 * line, counts per frame, and a 3-D surface of a zoomed zone. Set_Section_Line has to run before
 * Compute_Profile_Data in the map view, because the line reaches it only through the shared
 * SectionPoints. Build_Zone_Surface and Zoom_Eye return their results and change no shared state.
 */
#include "detector/profiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "maps/density_grid.h"
#include "math/cubic_splines.h"

namespace zentrel {

void Set_Section_Line(float x0, float y0, float x1, float y1) {
    const float a[2] = {x0, y0}, b[2] = {x1, y1};
    odx::Matrix<float> p;
    odx::Points_On_Segment(a, b, 50, p);
    // If the segment routine delivers fewer than 50 columns, the remaining points fall back to the
    // start point, so no stale point of an earlier line survives.
    for (int i = 0; i < 50; ++i)
        SectionPoints[static_cast<std::size_t>(i)] =
            i < p.cols() && p.rows() >= 2 ? std::array<float, 2>{p(0, i), p(1, i)} : std::array<float, 2>{x0, y0};
}

namespace {

// The first cell (from 1) with a(j) <= v <= a(j + 1); 0 when none.
int first_cell(const std::vector<float>& a, float v) {
    // A value on a shared grid point belongs to the lower cell: in {1, 2, 3} the value 2 gives 1,
    // and the interpolation then uses t = 1.
    for (std::size_t j = 0; j + 1 < a.size(); ++j)
        if (a[j] <= v && v <= a[j + 1]) return static_cast<int>(j) + 1;
    return 0;
}

float scaled(float c) {
    if (IntensityScale == 1) return c > 0.0f ? std::log(c) : 0.0f;  // a count of 0 or below would plot -inf or NaN
    if (IntensityScale == 2) return c > 0.0f ? std::sqrt(c) : 0.0f;  // a negative count would plot NaN
    return c;
}

}  // namespace

void Compute_Profile_Data() {
    std::string name = Viewer_Instrument;
    while (!name.empty() && name.back() == ' ') name.pop_back();  // back() of an empty name is undefined
    // Any other instrument leaves the profiles of the previous call as they were.
    if (name != "SCK" && name != "SCB" && name != "SCKnew") return;
    const Detector_Map_Type& m = Detector_Map;
    if (MainView == 0) {
        for (std::size_t i = 0; i < 50; ++i) {
            const float x = SectionPoints[i][0], y = SectionPoints[i][1];
            const int j = first_cell(m.X, x), k = first_cell(m.Y, y);
            if (j < 1 || k < 1 || j >= m.Z.rows() || k >= m.Z.cols()) {  // a point off the map would read past Z
                SectionProfile[i] = 0.0f;
                continue;
            }
            const float t = (x - m.X[std::size_t(j - 1)]) / (m.X[std::size_t(j)] - m.X[std::size_t(j - 1)]);
            const float u = (y - m.Y[std::size_t(k - 1)]) / (m.Y[std::size_t(k)] - m.Y[std::size_t(k - 1)]);
            SectionProfile[i] = odx::Bilinear_Interpolation(t, u, m.Z(j - 1, k - 1), m.Z(j - 1, k), m.Z(j, k - 1), m.Z(j, k));
        }
    } else if (MainView == 1) {
        const int n = Viewer_Numor_List.N_Frames;
        // Sized by the frame list, not by the record: frames without a stored count, or a missing
        // record, plot as 0.
        ScanProfile.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
        const odx::SXTAL_Numor_Type* r = Current_Numor_Record();
        for (int f = 1; f <= n && r; ++f) {
            const float c = f <= r->frame_values.cols() && r->frame_values.rows() >= 3 ? r->frame_values(2, f - 1) : 0.0f;
            ScanProfile[std::size_t(f - 1)] = scaled(c);
        }
    }
}

Zone_Surface Build_Zone_Surface(float x1, float x2, float y1, float y2) {
    const Detector_Map_Type& m = Detector_Map;
    Zone_Surface s;
    s.i1 = std::max(1, Nearest(x1));
    s.i2 = std::min(m.Z.rows(), Nearest(x2));
    s.j1 = std::max(1, Nearest(y1));
    s.j2 = std::min(m.Z.cols(), Nearest(y2));
    if (s.j2 >= s.j1 && s.i2 >= s.i1)
        for (int j = s.j1; j <= s.j2; ++j)
            for (int i = s.i1; i <= s.i2; ++i)
                s.vertices.push_back({static_cast<float>(i), static_cast<float>(j), m.Z(i - 1, j - 1)});
    // The maximum is taken over the whole map, not the zone, so the starting eye distance doesn't
    // depend on the zone chosen.
    float zmax = -std::numeric_limits<float>::infinity();
    for (int j = 0; j < m.Z.cols(); ++j)
        for (int i = 0; i < m.Z.rows(); ++i) zmax = std::max(zmax, m.Z(i, j));
    s.eye_distance = m.Z.rows() > 0 && m.Z.cols() > 0 ? 3.0f * zmax : 0.0f;
    if (std::abs(s.i2 - s.i1) < 3 || std::abs(s.j2 - s.j1) < 3) {
        s.too_small = true;
        return s;
    }
    const int row = s.i2 - s.i1 + 1;
    for (int j = s.j1; j < s.j2; ++j)
        for (int i = s.i1; i < s.i2; ++i) {
            // Vertices were stored column fastest, so the next row lies `row` numbers further on.
            // For columns 6 to 18, row is 13, and the cell at column 7 of the second row gives v =
            // 15 and the facet 15, 16, 29, 28.
            const int v = (j - s.j1) * row + (i - s.i1) + 1;
            s.facets.push_back({v, v + 1, v + 1 + row, v + row});
        }
    return s;
}

float Zoom_Eye(float d, int step) {
    // Zooming in stops at 10: from 12 the result is 10, not 7. A step of 0 counts as zooming out.
    if (step < 0) return std::max(d - 5.0f, 10.0f);
    return std::min(d + 5.0f, 500.0f);
}

}  // namespace zentrel
