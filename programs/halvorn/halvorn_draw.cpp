// The plane view of one reciprocal-lattice layer, the plane window around one node and the
// 3-D view of the reciprocal lattice.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gui/kit.h"
#include "halvorn/halvorn_core.h"
#include "halvorn/halvorn_views.h"
#include "math/index_sort.h"
#include "reflections/reflection_records.h"
#include "runtime/format.h"

namespace halvorn {

namespace {

// Own record of the drawing units last given to Set_Units, starting as the unit square. Helpers
// that need page coordinates save it and restore it afterwards. A direct call of the kit's unit
// function bypasses the record, so new units should go through Set_Units.
std::array<double, 4> units{0.0, 0.0, 1.0, 1.0};

// Sums u[i] * g[i][j] * v[j], the dot product of two vectors whose axes need not be orthogonal.
// With 0.01 on the diagonal and zeros elsewhere, the vector 2, 0, 0 gives 0.04 and hence a length
// of 0.2.
float metric_dot(const Vec3& u, const Vec3& v, const Mat3& g) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
    return s;
}
// Rounding can leave a tiny negative sum, which would turn the square root into a NaN; it is
// raised to zero first.
float metric_length(const Vec3& u, const Mat3& g) { return std::sqrt(std::max(0.0f, metric_dot(u, u, g))); }

std::string adjustl_trim(std::string s) {
    const auto b = s.find_first_not_of(' ');
    // A text of blanks alone has no first character to start from and comes back empty.
    if (b == std::string::npos) return {};
    s = s.substr(b);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Indices of a node with the component along the view axis replaced by the layer index.
Vec3i layer_indices(const Vec3i& hkl) {
    Vec3i h = hkl;
    // For view axis 3 and layer 2 the node 1, -1, 0 becomes 1, -1, 2, so absences are tested for
    // the layer on view. For a zone axis the node's own indices are used.
    if (View_Axis >= 1 && View_Axis <= 3) h[static_cast<std::size_t>(View_Axis - 1)] = Layer_Index[static_cast<std::size_t>(View_Axis - 1)];
    return h;
}

}  // namespace

void Set_Units(double left, double bottom, double right, double top) {
    units = {left, bottom, right, top};
    gui::IGrUnits(left, bottom, right, top);
}
std::array<double, 4> Current_Units() { return units; }

// Red sits in the lowest byte, so the constant 16711680 used in the plane view is full blue
// without red or green.
void Use_Colour(int packed) { gui::IGrColourRGB(packed & 255, (packed >> 8) & 255, (packed >> 16) & 255); }

// The main window stays selected and the units are left as the unit square. A caller that draws in
// other units has to set them afterwards.
void Clear_Main_Drawing() {
    gui::WindowSelect(Main_Surface);
    gui::IGrSelect(gui::SelectWindow, Main_Surface);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    Set_Units(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
}

void Draw_View_Title(const std::string& title) {
    // The title is placed in page coordinates, so the caller's units are put back at the end. The
    // yellow colour and the right justification remain in force; later drawing has to choose its
    // own.
    const auto saved = Current_Units();
    Set_Units(0.0, 0.0, 1.0, 1.0);
    gui::IGrCharJustify(gui::JustifyRight);
    gui::WGrTextFont(101, 1, 0.01, 0.03);
    gui::IGrColourName("Yellow");
    gui::IGrCharOut(0.95, 0.95, title);
    gui::WGrTextFont(101, 0, 0.013333, 0.033333);
    Set_Units(saved[0], saved[1], saved[2], saved[3]);
}

void Draw_Axes_Legend() {
    const auto saved = Current_Units();
    Set_Units(0.0, 0.0, 1.0, 1.0);
    gui::IGrColourName("white");
    gui::IGrCharJustify(gui::JustifyLeft);
    gui::WGrTextFont(101, gui::StyleItalic, 0.008, 0.02);
    const Mat3& gr = Visualiser_Input.Cells[0].GR;
    Vec3 u{1, 0, 0}, v{0, 1, 0};
    static const std::array<std::array<std::string, 2>, 3> labels{{{"b*", "c*"}, {"c*", "a*"}, {"a*", "b*"}}};
    std::vector<std::string> names;
    if (View_Axis == 4) {
        // The two in-plane vectors serve as directions, and their indices serve as labels because
        // they need not lie along a reciprocal axis.
        const auto& a = Zone_Plane.In_Plane_1;
        const auto& b = Zone_Plane.In_Plane_2;
        u = {float(a[0]), float(a[1]), float(a[2])};
        v = {float(b[0]), float(b[1]), float(b[2])};
        names.push_back(rt::format("(3I4)", a[0], a[1], a[2]));
        names.push_back(rt::format("(3I4)", b[0], b[1], b[2]));
        for (auto& n : names)
            while (!n.empty() && n.back() == ' ') n.pop_back();
    } else {
        // Values other than 1 and 2 fall back to the third axis, whose directions are the initial
        // u and v.
        const int axis = View_Axis == 1 ? 0 : View_Axis == 2 ? 1 : 2;
        // The pairs run cyclically, matching the labels: the second axis puts c* along the
        // horizontal and a* at the angle, not the reverse.
        if (axis == 0) {
            u = {0, 1, 0};
            v = {0, 0, 1};
        } else if (axis == 1) {
            u = {0, 0, 1};
            v = {1, 0, 0};
        }
        names.assign(labels[static_cast<std::size_t>(axis)].begin(), labels[static_cast<std::size_t>(axis)].end());
    }
    const std::string& l1 = names[0];
    const std::string& l2 = names[1];
    const float lu = metric_length(u, gr), lv = metric_length(v, gr);
    // A vector of zero length has no angle; cosine 0 is used instead of a division by zero, and
    // the arrows are drawn at right angles.
    float c = (lu > 0.0f && lv > 0.0f) ? metric_dot(u, v, gr) / (lu * lv) : 0.0f;
    // Rounding can push the cosine just past 1, and the square root for the sine would then be a
    // NaN.
    c = std::clamp(c, -1.0f, 1.0f);
    const double s = std::sqrt(1.0 - double(c) * c);
    gui::IGrArrow(0.02, 0.02, 0.08, 0.02, 1, 0.015);
    gui::IGrCharOut(0.09, 0.02, l1);
    // The legend shows the angle between the directions, not their lengths. At 60 degrees the
    // cosine is 0.5 and the second tip lies at about 0.06, 0.089.
    const double tx = 0.02 + 0.08 * c, ty = 0.02 + 0.08 * s;
    gui::IGrArrow(0.02, 0.02, tx, ty, 1, 0.015);
    gui::IGrCharOut(tx + 0.01, ty, l2);
    gui::WGrTextFont(101, 0, 0.013333, 0.033333);
    Set_Units(saved[0], saved[1], saved[2], saved[3]);
}

// Draws into whatever surface and units are current, so the caller must select them first. The
// order matters where symbols overlap: net, nodes, intensities, absences and circles go on top of
// one another, with legend and title last.
void Draw_Plane_View() {
    auto& in = Visualiser_Input;
    const float sc = Drawing_Scale;
    gui::IGrAreaClear();
    // Reciprocal-cell net.
    if (Show_Reciprocal_Cell) {
        const Mat3& gr = in.Cells[0].GR;
        const Vec3& u1 = Plane_Basis[0];
        const Vec3& u2 = Plane_Basis[1];
        const float m1 = metric_length(u1, gr), m2 = metric_length(u2, gr);
        const float cphi = metric_dot(u1, u2, gr) / (m1 * m2);
        // The net must cover a circle of radius 1 / D_Min, and one extra step makes up for
        // rounding. With D_Min 1.0 and a basis length of 0.1 this gives 10 + 1 = 11 steps to each
        // side.
        const int n1 = nint(1.0f / (in.D_Min * m1)) + 1, n2 = nint(1.0f / (in.D_Min * m2)) + 1;
        const float a1x = m1, a1y = 0.0f;
        // The first basis vector lies along x and the second is turned by the angle between them.
        // The limit of 1 keeps rounding from making the root's argument negative.
        const float a2x = m2 * cphi, a2y = m2 * std::sqrt(1.0f - std::min(1.0f, cphi * cphi));
        gui::IGrLineType(gui::LineSolid);
        gui::IGrLineWidth(1.0);
        for (int i = -n1; i <= n1; ++i)
            for (int j = -n2; j <= n2; ++j) {
                const float px = i * a1x + j * a2x, py = i * a1y + j * a2y;
                // The two segments that start at the origin are blue, which marks the basis
                // vectors within the net.
                Use_Colour(i == 0 && j == 0 ? 16711680 : Net_Colour);
                // No segment starts from the last node of a row, so the net ends at its outer
                // nodes.
                if (i < n1) gui::IGrLine(px * sc, py * sc, (px + a1x) * sc, (py + a1y) * sc);
                if (j < n2) gui::IGrLine(px * sc, py * sc, (px + a2x) * sc, (py + a2y) * sc);
            }
    }
    // Nodes.
    const int nn = std::min<int>(Lattice_Nodes.Num_Reflections, static_cast<int>(Node_Coords.size()));
    Use_Colour(Node_Colour);
    gui::IGrFillPattern(gui::FillSolid);
    for (int i = 0; i < nn; ++i) {
        const auto& node = Lattice_Nodes.Reflections[static_cast<std::size_t>(i)];
        // Absent nodes are left out here whatever the settings; they appear only in the absence
        // step, when that is switched on.
        if (odx::Is_Absent_Reflection(layer_indices(node.Hkl), in.Space_Group)) continue;
        const Vec3& p = Node_Coords[static_cast<std::size_t>(i)];
        // The position is scaled but the radius is not, so nodes keep their size in drawing units
        // when Drawing_Scale changes.
        gui::IGrCircle(p[0] * sc, p[1] * sc, 0.1);
    }
    // The outline pattern has to be restored, since the absence and resolution circles rely on it
    // and would otherwise be filled.
    gui::IGrFillPattern(gui::FillOutline);
    Use_Colour(16711680);
    gui::IGrMarker(0.0, 0.0, gui::MarkerPlus);

    // Intensity spots.
    const int nr = Reflection_Count();
    if (Show_Observed && nr > 0) {
        auto& list = in.Reflections.Reflections;
        // The differences must be stored before the first call of Reflection_Value, which supplies
        // both the range and the levels.
        if (Intensity_Mode == 2)
            for (int i = 0; i < nr; ++i) list[static_cast<std::size_t>(i)].Aux_2 = list[static_cast<std::size_t>(i)].Fobs - list[static_cast<std::size_t>(i)].Fc;
        float vmin = 0.0f, vmax = 0.0f;
        // In other modes the range stays at zero, so step is zero and each spot gets level 1. The
        // first reflection can be read without a test because nr is above zero here.
        if (Intensity_Mode >= 0 && Intensity_Mode <= 2) {
            vmin = vmax = Reflection_Value(list[0]);
            for (int i = 1; i < nr; ++i) {
                vmin = std::min(vmin, Reflection_Value(list[static_cast<std::size_t>(i)]));
                vmax = std::max(vmax, Reflection_Value(list[static_cast<std::size_t>(i)]));
            }
        }
        const float step = std::fabs(vmax - vmin) / 18.0f;
        gui::IGrFillPattern(gui::FillSolid);
        for (int i = 0; i < nr; ++i) {
            const auto& r = list[static_cast<std::size_t>(i)];
            // Reflections of other layers are dropped first. That is why the match for axes 1 to 3
            // needs to compare only the two in-plane indices, while a zone-axis view compares all
            // three.
            if (View_Axis != 4 && (View_Axis < 1 || View_Axis > 3 ||
                                   r.Hkl[static_cast<std::size_t>(View_Axis - 1)] != Layer_Index[static_cast<std::size_t>(View_Axis - 1)]))
                continue;
            for (int j = 0; j < nn; ++j) {
                const auto& h = Lattice_Nodes.Reflections[static_cast<std::size_t>(j)].Hkl;
                bool match = false;
                switch (View_Axis) {
                    case 1: match = r.Hkl[1] == h[1] && r.Hkl[2] == h[2]; break;
                    case 2: match = r.Hkl[0] == h[0] && r.Hkl[2] == h[2]; break;
                    case 3: match = r.Hkl[0] == h[0] && r.Hkl[1] == h[1]; break;
                    default: match = r.Hkl == h; break;
                }
                if (!match) continue;
                // With values from 0 to 180 the step is 10 and a value of 44 falls on level 4. The
                // minimum would give level 0 and is raised to 1, which keeps the colour index
                // valid. A step of zero, with all values equal, also gives level 1.
                int level = step > 0.0f ? nint((Reflection_Value(r) - vmin) / step) : 1;
                level = std::clamp(level, 1, 18);
                Use_Colour(Level_Colours[static_cast<std::size_t>(level - 1)]);
                const Vec3& p = Node_Coords[static_cast<std::size_t>(j)];
                // The radius grows with the level up to half of Spot_Size at level 18, and unlike
                // the node circles it follows the drawing scale.
                gui::IGrCircle(p[0] * sc, p[1] * sc, level * Spot_Size / 36.0f * sc);
            }
        }
        gui::IGrFillPattern(gui::FillOutline);
    }
    // Absences.
    if (Show_Absences) {
        Use_Colour(Absence_Colour);
        for (int i = 0; i < nn; ++i) {
            const auto& node = Lattice_Nodes.Reflections[static_cast<std::size_t>(i)];
            // S is compared with D_Min as a spacing, so nodes beyond the resolution limit get no
            // absence circle.
            if (node.S < in.D_Min) continue;
            if (!odx::Is_Absent_Reflection(layer_indices(node.Hkl), in.Space_Group)) continue;
            const Vec3& p = Node_Coords[static_cast<std::size_t>(i)];
            gui::IGrCircle(p[0] * sc, p[1] * sc, 0.15 * Spot_Size * sc);
        }
    }
    // Resolution circles (none without nodes to take a radius from).
    if (Show_Resolution_Circles && Circle_Count > 0 && nn > 0) {
        for (int k = 0; k < Circle_Count; ++k) {
            const auto& circle = Resolution_Circles[static_cast<std::size_t>(k)];
            // A circle finer than the present limit would lie outside the drawn region and is
            // skipped, though it stays in the list.
            if (in.D_Min > circle.d) continue;
            Use_Colour(circle.colour);
            int best = -1;
            float best_diff = 10000.0f;
            for (int j = 0; j < nn; ++j) {
                const float diff = std::fabs(Lattice_Nodes.Reflections[static_cast<std::size_t>(j)].S - circle.d);
                // The first node within 0.001 is taken at once; otherwise the nearest one is. For
                // d = 2.0 and nodes at 2.05 and 1.98 the second is chosen, with a difference of
                // 0.02.
                if (diff <= 0.001f) {
                    best = j;
                    break;
                }
                if (diff < best_diff) {
                    best_diff = diff;
                    best = j;
                }
            }
            if (best < 0) continue;
            const Vec3& p = Node_Coords[static_cast<std::size_t>(best)];
            // The radius is the chosen node's distance from the origin with its third coordinate
            // included, so it equals that of a real node and may differ slightly from the nominal
            // spacing.
            gui::IGrCircle(0.0, 0.0, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * sc);
        }
    }
    Draw_Axes_Legend();
    std::string title;
    if (View_Axis >= 1 && View_Axis <= 3) {
        static const char* names[3] = {"H= ", "K= ", "L= "};
        title = names[View_Axis - 1] + adjustl_trim(rt::format("(i4)", Layer_Index[static_cast<std::size_t>(View_Axis - 1)]));
    } else if (View_Axis == 4) {
        title = "View [uvw]= " + adjustl_trim(rt::format("(3I4)", Zone_Plane.Axis[0], Zone_Plane.Axis[1], Zone_Plane.Axis[2]));
    }
    Draw_View_Title(title);
}

void Open_Plane_Window(int h, int k, int l, int option) {
    auto& in = Visualiser_Input;
    if (Plane_Window < 0) {
        gui::ChildWindowOptions o;
        o.width = 400;
        o.height = 400;
        gui::WindowOpenChild(Plane_Window, o);
    } else {
        gui::WindowSelect(Plane_Window);
    }
    // Opening can fail and leave no valid handle; nothing is drawn and the shared section data
    // stay untouched.
    if (Plane_Window < 1) return;
    auto i5 = [](int v) { return adjustl_trim(rt::format("(i5)", v)); };
    gui::WindowTitle(Plane_Window, "HKL " + i5(h) + "  " + i5(k) + "  " + i5(l));
    gui::IGrSelect(gui::SelectWindow, Plane_Window);

    // The section data are shared, so the points of the previous node are dropped before the new
    // ones are collected.
    Section_Points = Section_Points_Type{};
    Section_Count = 0;
    auto& sx = Section_Points.x;
    auto& sy = Section_Points.y;
    auto& sv = Section_Points.value;
    const int np = std::min<int>(in.Measured_Count, static_cast<int>(in.Observed_Points.size()));
    for (int p = 0; p < np; ++p) {
        const auto& pt = in.Observed_Points[static_cast<std::size_t>(p)];
        bool take = false;
        float x = 0, y = 0;
        // A point must lie within 0.05 of the layer along the view axis and within 0.5 of the node
        // in the other two indices. These two become x and y. A zone-axis view takes no points and
        // ends with an empty window.
        switch (View_Axis) {
            case 1: take = std::fabs(pt.h - h) <= 0.05f && std::fabs(pt.k - k) <= 0.5f && std::fabs(pt.l - l) <= 0.5f; x = pt.k; y = pt.l; break;
            case 2: take = std::fabs(pt.k - k) <= 0.05f && std::fabs(pt.h - h) <= 0.5f && std::fabs(pt.l - l) <= 0.5f; x = pt.h; y = pt.l; break;
            case 3: take = std::fabs(pt.l - l) <= 0.05f && std::fabs(pt.h - h) <= 0.5f && std::fabs(pt.k - k) <= 0.5f; x = pt.h; y = pt.k; break;
            default: break;
        }
        if (!take) continue;
        // Collection stops when the arrays are full, and further points are ignored.
        if (Section_Count >= Max_Section_Points) break;
        const auto n = static_cast<std::size_t>(Section_Count++);
        sx[n] = x;
        sy[n] = y;
        sv[n] = pt.value;
    }
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    Set_Units(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
    if (Section_Count == 0) return;  // nothing measured near the node: an empty window
    const auto used = static_cast<std::ptrdiff_t>(Section_Count);
    // Only the filled part is searched; the unused entries behind it would distort the ranges.
    const float xmin = *std::min_element(sx.begin(), sx.begin() + used), xmax = *std::max_element(sx.begin(), sx.begin() + used);
    const float ymin = *std::min_element(sy.begin(), sy.begin() + used), ymax = *std::max_element(sy.begin(), sy.begin() + used);
    const float vmin = *std::min_element(sv.begin(), sv.begin() + used), vmax = *std::max_element(sv.begin(), sv.begin() + used);
    const int sets = option == 1 ? 7 : 10;
    gui::IPgNewPlot(gui::PgGridPlot, sets, Section_Grid_Size * Section_Grid_Size, option == 1 ? 33 : 16);
    if (option == 1) {
        static const int colours[7] = {gui::WRGB(255, 0, 0), gui::WRGB(255, 255, 0), gui::WRGB(0, 255, 0), gui::WRGB(0, 0, 255),
                                       gui::WRGB(0, 255, 255), gui::WRGB(255, 0, 255), gui::WRGB(255, 255, 255)};
        for (int s = 1; s <= 7; ++s) gui::IPgStyle(s, gui::PgFillSolid, 0, 0, colours[s - 1], colours[s - 1]);
    } else {
        for (int s = 1; s <= 10; ++s) {
            const int c = s == 1 ? gui::WRGB(0, 0, 255) : s == 2 ? gui::WRGB(0, 255, 0) : gui::WRGB(0, 0, 255);
            gui::IPgStyle(s, 0, 0, 0, c, c);
        }
    }
    // Points on a single line have no extent, so a width of 1 centred on them is used. If all x
    // values are 2, the axis runs from 1.5 to 2.5, and the gridding has no degenerate axis.
    const double xs = xmax > xmin ? xmax - xmin : 1.0, ys = ymax > ymin ? ymax - ymin : 1.0;
    const double x0 = xmax > xmin ? xmin : xmin - 0.5, y0 = ymax > ymin ? ymin : ymin - 0.5;
    gui::IPgArea(0.05, 0.05, 0.95, 0.95);
    gui::IPgUnits(x0, y0, x0 + xs, y0 + ys);
    gui::IPgUnitsZ(vmin, vmax > vmin ? vmax : vmin + 1.0f);
    // Gridding: inverse-distance weights of the points within the search widths.
    const float wx = std::max(0.2f, (xmax - xmin) / 20.0f), wy = std::max(0.2f, (ymax - ymin) / 20.0f);
    constexpr int g = Section_Grid_Size;
    // The marker stays in grid nodes that no point reaches and is looked for again when the plot
    // copy is made.
    Section_Grid.fill(-100000.0f);
    for (int j = 0; j < g; ++j)
        for (int i = 0; i < g; ++i) {
            // Dividing by g - 1 puts the first and last grid nodes exactly on the edges of the
            // plotted area.
            const double gx = x0 + xs * i / (g - 1.0), gy = y0 + ys * j / (g - 1.0);
            double wsum = 0.0, vsum = 0.0;
            for (int p = 0; p < Section_Count; ++p) {
                const auto n = static_cast<std::size_t>(p);
                const double dx = (sx[n] - gx) / wx, dy = (sy[n] - gy) / wy;
                // The distances are in units of the search widths, so the window is a rectangle
                // around the grid node, not a circle.
                if (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) continue;
                // The small constant prevents a division by zero when a point falls on a grid
                // node. Its weight is then a million, against about 4 at a distance of 0.5, so the
                // node practically takes the measured value.
                const double w = 1.0 / (1e-6 + dx * dx + dy * dy);
                wsum += w;
                vsum += w * sv[n];
            }
            // The x index runs fastest in the grid. A change of this order must also be made where
            // the plot routines read it.
            if (wsum > 0.0) Section_Grid[static_cast<std::size_t>(i + g * j)] = static_cast<float>(vsum / wsum);
        }
    // Blank cells (no point within the search widths) reach the kit's plots as quiet NaNs,
    // which they leave undrawn.
    std::vector<float> grid(Section_Grid.begin(), Section_Grid.end());
    // The exact comparison works because the marker was stored and copied without any arithmetic.
    for (float& v : grid)
        if (v == -100000.0f) v = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> levels(static_cast<std::size_t>(sets));
    // The levels lie strictly inside the range: seven sets between 0 and 80 give 10, 20 and so on
    // up to 70.
    for (int s = 0; s < sets; ++s) levels[static_cast<std::size_t>(s)] = vmin + (vmax - vmin) * float(s + 1) / float(sets + 1);
    if (option == 1) {
        gui::IPgElevation(Surface_Tilt);
        gui::IPgRotation(Surface_Azimuth);
        // The 50 by 50 stated here and in the contour call must agree with Section_Grid_Size,
        // which determined how many values the grid holds.
        gui::IPgSurfaceLevels(grid, 50, 50, levels);
    } else {
        gui::IPgContourPlot(grid, 50, 50, levels);
    }
}

// The three axis vectors of the first cell form the columns of b, and entry 0 of the base is not
// used. The source is Cell_Bases, not the shown copy, so a rotation of the view counts only after
// it has been stored there.
void Update_Lattice_Orientation() {
    Mat3 b{};
    for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 3; ++m) b[j][m] = Cell_Bases[0][static_cast<std::size_t>(m + 1)][static_cast<std::size_t>(j)];
    Lattice_Orientation = mat_mul(b, Cart_To_Hkl);
}

// The cell number starts at 1. The axes are projected by dropping their third component, and the
// centre offset is added before scaling so that it moves with the zoom.
void Draw_Cell_Axes(int cell) {
    const auto& base = Shown_Cell_Bases[static_cast<std::size_t>(cell - 1)];
    const float sc = Drawing_Scale;
    const float ox = Centre_Offset[0], oy = Centre_Offset[1];
    for (int a = 0; a < 3; ++a) {
        Use_Colour(Cell_Colours[static_cast<std::size_t>(cell - 1)][static_cast<std::size_t>(a)]);
        const Vec3& tip = base[static_cast<std::size_t>(a + 1)];
        gui::IGrMoveTo(ox * sc, oy * sc);
        gui::IGrLineTo((tip[0] + ox) * sc, (tip[1] + oy) * sc);
    }
    Mat3 b{};
    for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 3; ++m) b[j][m] = Shown_Cell_Bases[0][static_cast<std::size_t>(m + 1)][static_cast<std::size_t>(j)];
    // This is set from the first cell, whichever cell is drawn. Apply_Cell_Change_Fields later
    // uses it to turn a changed cell into the orientation last seen.
    Shown_Orientation = mat_mul(b, Cart_To_Hkl);
}

// Draws three families of parallel lines, one along each axis and in that axis's colour. With all
// ranges from 0 to 1 each family has four lines, together the twelve edges of one cell. A lower
// limit above its upper one empties the loops that step over that index.
void Draw_Cell_Lattice(int cell) {
    const auto& base = Shown_Cell_Bases[static_cast<std::size_t>(cell - 1)];
    const auto& r = Cell_Ranges[static_cast<std::size_t>(cell - 1)];
    const float sc = Drawing_Scale;
    const float ox = Centre_Offset[0], oy = Centre_Offset[1];
    // Turns lattice indices into screen coordinates with the shown axes in base entries 1 to 3;
    // depth is ignored.
    auto at = [&](float h, float k, float l) {
        const Vec3& a = base[1];
        const Vec3& b = base[2];
        const Vec3& c = base[3];
        return std::array<double, 2>{(h * a[0] + k * b[0] + l * c[0] + ox) * sc, (h * a[1] + k * b[1] + l * c[1] + oy) * sc};
    };
    auto line = [&](std::array<double, 2> p, std::array<double, 2> q) {
        gui::IGrMoveTo(p[0], p[1]);
        gui::IGrLineTo(q[0], q[1]);
    };
    const auto& colours = Cell_Colours[static_cast<std::size_t>(cell - 1)];
    Use_Colour(colours[0]);
    for (int l = r[4]; l <= r[5]; ++l)
        for (int k = r[2]; k <= r[3]; ++k) line(at(r[0], k, l), at(r[1], k, l));
    Use_Colour(colours[1]);
    for (int l = r[4]; l <= r[5]; ++l)
        for (int h = r[0]; h <= r[1]; ++h) line(at(h, r[2], l), at(h, r[3], l));
    Use_Colour(colours[2]);
    for (int h = r[0]; h <= r[1]; ++h)
        for (int k = r[2]; k <= r[3]; ++k) line(at(h, k, r[4]), at(h, k, r[5]));
}

void Draw_Lattice_3D_View() {
    auto& in = Visualiser_Input;
    // Without the bitmap (the plane view, no file yet) there is nothing to draw into.
    if (View3D_Bitmap == 0) return;
    // The picture is built in the bitmap and copied to the window at the end, so the window does
    // not show the partial stages.
    gui::IGrSelect(gui::SelectBitmap, View3D_Bitmap);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    const auto u = Current_Units();
    // The recorded units are applied again because the drawing target and its area have just been
    // changed.
    gui::IGrUnits(u[0], u[1], u[2], u[3]);
    gui::IGrAreaClear();
    gui::IGrColourName("White");
    gui::IGrFillPattern(gui::FillSolid, 3, 1);
    const float sc = Drawing_Scale;
    const int np = std::min<int>(Point_Count, static_cast<int>(Point_Coords.size()));
    if (Show_Observed && np > 0) {
        float vmin = Point_Coords[0][3], vmax = vmin;
        std::vector<float> z(static_cast<std::size_t>(np));
        for (int i = 0; i < np; ++i) {
            // The range covers all points, also those skipped below, so a point keeps its colour
            // when the box or D_Min changes.
            vmin = std::min(vmin, Point_Coords[static_cast<std::size_t>(i)][3]);
            vmax = std::max(vmax, Point_Coords[static_cast<std::size_t>(i)][3]);
            z[static_cast<std::size_t>(i)] = Point_Coords[static_cast<std::size_t>(i)][2];
        }
        const float step = std::fabs(vmax - vmin) / 20.0f;
        std::vector<int> order(static_cast<std::size_t>(np));
        // The points are drawn in the order of their third coordinate, so overlaps follow depth
        // and not the order of measurement. The order array holds indices that start at 0.
        odx::SORT_Real(z, np, order);
        for (int o = 0; o < np; ++o) {
            const auto idx = static_cast<std::size_t>(order[static_cast<std::size_t>(o)]);
            const auto& p = Point_Coords[idx];
            if (p[4] < in.D_Min || !Point_Inside[idx]) continue;
            int level = step > 0.0f ? nint((p[3] - vmin) / step) : 1;
            // The lowest value would round to level 0 and is raised to 1. There are 20 levels here
            // against 18 in the plane view, and Level_Colours must have an entry for each.
            level = std::clamp(level, 1, 20);
            Use_Colour(Level_Colours[static_cast<std::size_t>(level - 1)]);
            gui::IGrCircle((p[0] + Centre_Offset[0]) * sc, (p[1] + Centre_Offset[1]) * sc, 0.004 * sc);
        }
    }
    gui::IGrFillPattern(gui::FillOutline);
    // The first cell's axes are drawn even if its lattice is switched off, which also keeps
    // Shown_Orientation up to date.
    if (in.Cell_Count >= 1) Draw_Cell_Axes(1);
    for (int i = 1; i <= in.Cell_Count; ++i)
        if (Cell_Plot_Flags[static_cast<std::size_t>(i - 1)]) Draw_Cell_Lattice(i);
    // The window is selected again before the copy, so the bitmap goes to the main window and
    // later drawing does not end up in the bitmap.
    gui::WindowSelect(Main_Surface);
    gui::IGrSelect(gui::SelectWindow, Main_Surface);
    gui::WBitmapPut(View3D_Bitmap, 0, 0);
}

}  // namespace halvorn
