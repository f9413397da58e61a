#include "detector/detector_map.h"

#include <cmath>

#include "numors/current_instrument.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/preferences.h"

namespace zentrel {

void Allocate_Detector_Map() {
    Detector_Map_Type& m = Detector_Map;
    if (Use_Instrument_File) {
        m.nx = odx::Current_Instrm.np_horiz;
        m.ny = odx::Current_Instrm.np_vert;
        Viewer_Instrument = odx::Current_Instrm.name.substr(0, 12);
        Detector_Known = true;
    }
    m.npix = m.nx * m.ny;
    m.xmin = 1.0f;
    m.xmax = static_cast<float>(m.nx);
    m.ymin = 1.0f;
    m.ymax = static_cast<float>(m.ny);
    if (m.nx < 1 || m.ny < 1) return;
    m.X.resize(static_cast<std::size_t>(m.nx));
    m.Y.resize(static_cast<std::size_t>(m.ny));
    for (int i = 1; i <= m.nx; ++i) m.X[static_cast<std::size_t>(i - 1)] = static_cast<float>(i);
    for (int j = 1; j <= m.ny; ++j) m.Y[static_cast<std::size_t>(j - 1)] = static_cast<float>(j);
    m.Z = odx::Matrix<float>(m.nx, m.ny, 0.0f);
}

void Apply_Intensity_Scale(odx::Matrix<float>& z, int scale) {
    if (scale != 1 && scale != 2) return;
    for (int j = 0; j < z.cols(); ++j)
        for (int i = 0; i < z.rows(); ++i) {
            float& v = z(i, j);
            if (scale == 1)
                v = v >= 1.0f ? std::log(v) : 0.0f;  // a count of 0 would put -inf in the map and a negative one NaN
            else
                v = v > 0.0f ? std::sqrt(v) : 0.0f;  // a negative count would put NaN in the map
        }
}

namespace {

enum class View_Axis { H, K, L };

View_Axis view_axis() {
    if (View_L) return View_Axis::L;
    if (View_K) return View_Axis::K;
    return View_Axis::H;
}

}  // namespace

void Extract_RecSpace_Map() {
    Detector_Map_Type& m = Detector_Map;
    RecSpace_Grid_Type& g = RecSpace_Grid;
    const View_Axis v = view_axis();
    const std::vector<float>& xa = v == View_Axis::H ? g.K : g.H;
    const std::vector<float>& ya = v == View_Axis::L ? g.K : g.L;
    const int nc = static_cast<int>(xa.size()), nr = static_cast<int>(ya.size());
    const int nplanes = v == View_Axis::L ? g.NL : v == View_Axis::K ? g.NK : g.NH;
    m.Z = odx::Matrix<float>(nc, nr, 0.0f);
    auto value = [&](int a, int b, int c) -> float {
        if (!g.built || g.Values.empty()) return 0.0f;  // an unbuilt or empty grid would be read past its values
        if (v == View_Axis::L) return g.at(a, b, c);
        if (v == View_Axis::K) return g.at(a, c, b);
        return g.at(c, a, b);
    };
    const int c = Viewer_Numor_List.Current_Frame;
    for (int b = 1; b <= nr; ++b)
        for (int a = 1; a <= nc; ++a) {
            if (Projection_Mode) {
                float s = 0.0f;
                for (int p = 1; p <= nplanes; ++p) s += value(a, b, p);
                m.Z(a - 1, b - 1) = s;
            } else if (c >= 1 && c <= nplanes) {
                m.Z(a - 1, b - 1) = value(a, b, c);
            }
        }
    m.X = xa;
    m.Y = ya;
    m.npix = nc * nr;
    m.xmin = nc > 0 ? xa.front() : 0.0f;  // front() of an empty axis is undefined
    m.xmax = nc > 0 ? xa.back() : 0.0f;  // back() of an empty axis is undefined
    m.ymin = nr > 0 ? ya.front() : 0.0f;  // front() of an empty axis is undefined
    m.ymax = nr > 0 ? ya.back() : 0.0f;  // back() of an empty axis is undefined
    Apply_Intensity_Scale(m.Z, IntensityScale);
}

namespace {

// The map's title goes into the 120-character title of the contour settings,
// which the image drawing shows.
void set_map_title(const std::string& title) {
    Display_Preferences.contour_title = odx::ftext::pad(title, 120);
}

}  // namespace

void Build_Current_Map() {
    Detector_Map_Type& m = Detector_Map;
    const Viewer_Numor_List_Type& l = Viewer_Numor_List;
    const odx::SXTAL_Numor_Type* n = Current_Numor_Record();
    if (!Reciprocal_Mode) {
        if (Projection_Mode)
            set_map_title("2D contour plot of projection for all frames");
        else
            set_map_title(rt::format("(A,I7,A,I3)", "2D contour plot, Numor: ", n ? n->numor : 0, "  Frame: ", l.Current_Frame));
        for (int j = 0; j < m.Z.cols(); ++j)
            for (int i = 0; i < m.Z.rows(); ++i) m.Z(i, j) = 0.0f;
        if (n) {
            int first = l.Current_Frame, last = l.Current_Frame;
            if (Projection_Mode) {
                first = 1;
                last = n->nframes;
            }
            for (int f = std::max(first, 1); f <= last && f <= n->counts.cols(); ++f)  // frames past the count table would be read past it
                for (int j = 1; j <= m.ny && j <= m.Z.cols(); ++j)  // a j past the columns of Z would write past it
                    for (int i = 1; i <= m.nx && i <= m.Z.rows(); ++i)  // an i past the rows of Z would write past it
                        m.Z(i - 1, j - 1) += Numor_Count(*n, (j - 1) * m.nx + i, f);
        }
        Apply_Intensity_Scale(m.Z, IntensityScale);
        return;
    }
    const RecSpace_Grid_Type& g = RecSpace_Grid;
    const View_Axis v = view_axis();
    const char axis = v == View_Axis::L ? 'L' : v == View_Axis::K ? 'K' : 'H';
    if (Projection_Mode) {
        set_map_title(std::string("Reciprocal Space contour plot projection along ") + axis + ":");
    } else {
        const std::vector<float>& a = v == View_Axis::L ? g.L : v == View_Axis::K ? g.K : g.H;
        const int c = l.Current_Frame;
        const float at = c >= 1 && c <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(c - 1)] : 0.0f;  // a frame outside the list would read past it
        set_map_title(std::string("Reciprocal Space contour plot cut at q") + axis + ":" + rt::format("(F8.3)", at));
    }
    Extract_RecSpace_Map();
}

void Redraw_Detector_Map() {
    Build_Current_Map();
    const Detector_Map_Type& m = Detector_Map;
    if (Draw_Detector_Image_Hook) Draw_Detector_Image_Hook(m.xmin, m.xmax, m.ymin, m.ymax);
    ImageShown = true;
}

}  // namespace zentrel
