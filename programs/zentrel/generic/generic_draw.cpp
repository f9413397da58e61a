// Drawing of the generic graph: the dispatch by plot type, the frame steps that every plot
// shares (clear, text styles, title, axis legends, border, scales, key), the x-y, histogram,
// polar and pie plots, and the export and printing of the plot.
#include <algorithm>
#include <cmath>

#include "generic/generic_graph.h"
#include "gui/kit.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace {

constexpr int font_families[5] = {101, 101, 102, 103, 104};
constexpr int style_flags[10] = {0, 0, 1, 2, 4, 8, 3, 7, 6, 5};

// The kit reads colour values below 256 as palette entries: the pure reds (and black) of the
// styles go to it with a blue of 1, which the eye cannot tell from them.
int kit_colour(int rgb) { return rgb < 256 ? rgb + 65536 : rgb; }

void use_colour(int rgb) { gui::IGrColourRGB(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

// F2: the text font of one kind of text (and its colour when one is given).
void text_style(int font, int style, int size, const int* colour = nullptr) {
    const int family = font_families[std::clamp(font, 1, 4)];  // a font outside 1..4 would read past font_families
    const int flags = style_flags[std::clamp(style, 1, 9)];  // a style outside 1..9 would read past style_flags
    gui::WGrTextFont(family, flags, Char_Width_From_Size(size), Char_Height_From_Size(size));
    if (colour) use_colour(*colour);
}

// Justification of a one-character position code (-1: not drawn).
int justify_of(int position) {
    switch (position) {
        case 2: return gui::JustifyLeft;
        case 3: return gui::JustifyCentre;
        case 4: return gui::JustifyRight;
        case 1: return -1;
        default: return gui::JustifyCentre;
    }
}

const Curve_Style& curve_style(int s) { return Display_Preferences.curve_style[static_cast<std::size_t>(s % 12)]; }
int marker_symbol(int type) { return type <= 1 ? 0 : 219 + std::min(type, 8); }
int marker_code(int type) { return type <= 1 ? 0 : gui::PgMarkersOn; }

void frame_title() {
    const auto& p = Display_Preferences;
    text_style(p.title_font, p.title_style, p.title_size, &p.title_colour);
    const int j = justify_of(p.title_position);
    if (j >= 0) gui::IPgTitle(Generic_Graph.Title, j);
}

void frame_axis_legends() {
    const auto& p = Display_Preferences;
    text_style(p.label_x_font, p.label_x_style, p.label_x_size, &p.label_x_colour);
    const int jx = justify_of(p.label_x_position);
    if (jx >= 0) gui::IPgXTitle(Generic_Graph.Legend_X, jx);
    text_style(p.label_y_font, p.label_y_style, p.label_y_size, &p.label_y_colour);
    // The two-letter code of the position: where along the axis and how it stands.
    if (p.label_y_position >= 2) gui::IPgYTitlePos(Generic_Graph.Legend_Y, Y_Label_Code(p.label_y_position));
}

void frame_border() {
    gui::IGrLineWidth(2.0);
    use_colour(0);
    gui::IPgBorder();
    gui::IGrLineWidth(1.0);
}

void frame_scales() {
    const auto& p = Display_Preferences;
    text_style(p.scale_x_font, p.scale_x_style, p.scale_x_size, &p.scale_x_colour);
    gui::IPgXScale("NT");
    text_style(p.scale_y_font, p.scale_y_style, p.scale_y_size, &p.scale_y_colour);
    gui::IPgYScale("NT");
}

// F7: the key, when any of the 40 curves asks for one.
void frame_key(const char* option, bool set_area, int entries) {
    const auto& g = Generic_Graph;
    if (std::none_of(g.Legend_On.begin(), g.Legend_On.end(), [](int f) { return (f & 1) != 0; })) return;
    if (set_area) gui::IPgKeyArea(0.85, 0.5, 0.95, 0.85);
    const auto& p = Display_Preferences;
    text_style(p.legend_font, p.legend_style, p.legend_size);
    std::vector<std::string> labels(g.Curve_Label.begin(), g.Curve_Label.begin() + std::clamp(entries, 0, Max_Generic_Curves));  // more entries than Curve_Label holds would read past it
    gui::IPgKeyAll(labels, option);
}

int most_points() { return *std::max_element(Generic_Graph.N_Points.begin(), Generic_Graph.N_Points.end()); }

// The values of the whole table (every row of every column).
std::pair<float, float> table_range(const std::vector<float>& t) {
    if (t.empty()) return {0.0f, 0.0f};  // minmax_element of an empty table would be dereferenced
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    return {*lo, *hi};
}

void whole_area() {
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
}

int curves() { return std::min({Generic_Graph.N_Plots, Max_Generic_Curves, Generic_Graph.Columns}); }  // more plots than curves or columns held would read past N_Points and the table

}  // namespace

void Generic_Draw_XY() {
    auto& g = Generic_Graph;
    float xmin = 1.0e36f, xmax = -1.0e36f, ymin = 1.0e36f, ymax = -1.0e36f;
    for (int s = 0; s < curves(); ++s) {
        const int n = std::min(g.N_Points[static_cast<std::size_t>(s)], g.Rows);  // more points than rows would read into the next curve's column
        for (int k = 0; k < n; ++k) {
            xmin = std::min(xmin, g.x(k, s));
            xmax = std::max(xmax, g.x(k, s));
            ymin = std::min(ymin, g.y(k, s));
            ymax = std::max(ymax, g.y(k, s));
        }
    }
    if (std::any_of(g.ErrBar_On.begin(), g.ErrBar_On.end(), [](int f) { return (f & 1) != 0; })) {
        float e = 0.0f;
        for (float v : g.Sigma) e = std::max(e, std::fabs(v));
        ymin -= e;
        ymax += e;
    }
    whole_area();
    gui::IGrAreaClear();
    if (curves() < 1 || !(xmax > xmin) || !(ymax > ymin)) {
        // Nothing to scale (no curve, or one value only): an empty frame.
        if (!(xmax > xmin)) { xmin = (xmin < 1e35f ? xmin : 0.0f) - 0.5f; xmax = xmin + 1.0f; }
        if (!(ymax > ymin)) { ymin = (ymin < 1e35f ? ymin : 0.0f) - 0.5f; ymax = ymin + 1.0f; }
    }
    gui::IPgNewPlot(gui::PgXYPlot, std::max(1, curves()), std::max(1, most_points()), 0, 1);
    const auto& f = PlotFrame;
    gui::IPgArea(f[0], f[1], f[2], f[3]);
    gui::IPgUnits(xmin, ymin, xmax, ymax);
    frame_title();
    frame_axis_legends();
    frame_border();
    frame_scales();
    for (int s = 0; s < curves(); ++s) {
        const Curve_Style& st = curve_style(s);
        const bool marks = (g.Marker_On[static_cast<std::size_t>(s)] & 1) || (g.Scatter_On[static_cast<std::size_t>(s)] & 1);
        if (marks) {
            gui::IPgStyle(s + 1, st.line_style, marker_code(st.marker_type), 0, kit_colour(st.line_colour), kit_colour(st.marker_colour));
            gui::IPgMarker(s + 1, marker_symbol(st.marker_type));
        } else {
            gui::IPgStyle(s + 1, st.line_style, 0, 0, kit_colour(st.line_colour), kit_colour(st.line_colour));
        }
        gui::IGrLineWidth(st.pitch);
        const int n = std::min(g.N_Points[static_cast<std::size_t>(s)], g.Rows);  // more points than rows would read into the next curve's column
        const std::span<const float> xs(g.X.data() + s * g.Rows, static_cast<std::size_t>(n));
        const std::span<const float> ys(g.Y.data() + s * g.Rows, static_cast<std::size_t>(n));
        if (g.Scatter_On[static_cast<std::size_t>(s)] & 1) {
            use_colour(st.marker_colour);
            const int symbol = marker_symbol(st.marker_type);
            if (symbol != 0) gui::IPgXYPairs(xs, ys, gui::StyleMarker, symbol);
        } else {
            gui::IPgXYSet(s + 1, xs, ys);
        }
        gui::IGrLineWidth(1.0);
        if (g.ErrBar_On[static_cast<std::size_t>(s)] & 1) {
            std::vector<float> half(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) half[static_cast<std::size_t>(k)] = 0.5f * g.sigma(k, s);
            use_colour(st.line_colour);
            gui::IPgErrorBars(xs, ys, half);
        }
    }
    frame_key(" ", true, curves());
}

void Generic_Draw_Histogram() {
    auto& g = Generic_Graph;
    auto [xmin, xmax] = table_range(g.X);
    auto [ylo, ymax] = table_range(g.Y);
    const float ymin = ylo < 0.0f ? ylo : 0.0f;
    whole_area();
    gui::IGrAreaClear();
    const int nv = std::max(1, g.Rows);
    gui::IPgNewPlot(gui::PgHistogram, std::max(1, curves()), nv, 8, 1);
    const auto& f = PlotFrame;
    gui::IPgArea(f[0], f[1], f[2], f[3]);
    // A range with no width (one x value, or every y 0) is one unit wide: the kit refuses
    // empty units, and the bars would be drawn in the units of the plot before.
    gui::IPgUnits(xmin, ymin, xmax > xmin ? xmax : xmin + 1.0f, ymax > ymin ? ymax : ymin + 1.0f);
    frame_title();
    frame_axis_legends();
    frame_border();
    frame_scales();
    for (int s = 0; s < curves(); ++s) gui::IPgStyle(s + 1, gui::PgFillSolid, 0, 0, kit_colour(curve_style(s).line_colour), kit_colour(curve_style(s).line_colour));
    std::vector<float> bars(g.Y.begin(), g.Y.begin() + static_cast<std::ptrdiff_t>(curves()) * g.Rows);
    if (!bars.empty()) gui::IPgHistogram(bars);
    frame_key(" ", true, curves());
}

void Generic_Draw_Polar() {
    auto& g = Generic_Graph;
    const auto [rmin, rmax] = table_range(g.X);
    const auto [amin, amax] = table_range(g.Y);
    (void)amax;
    whole_area();
    gui::IGrAreaClear();
    gui::IPgNewPlot(gui::PgPolar, std::max(1, curves()), std::max(1, most_points()), 64, 1);
    gui::IPgArea(0.1, 0.1, 0.8, 0.8);
    // The kit's polar scaling divides by the end of the radius scale (pixels per unit are
    // half the plot area over rmax): a scale ending at 0 or below would be a division by
    // zero or a negative scale, a crash or NaN drawing. The kit refuses it and would draw in
    // the units of the polar plot before; radii all 0 or below are drawn on a scale of 1.
    gui::IPgPolarUnits(rmax > 0.0f ? rmax : 1.0f);
    frame_title();
    const auto& p = Display_Preferences;
    text_style(p.scale_x_font, p.scale_x_style, p.scale_x_size, &p.label_x_colour);
    gui::IPgPolarAxes(rmin, amin);
    gui::IPgXScale("NT");
    gui::IPgYScaleRight("NT");
    for (int s = 0; s < curves(); ++s) {
        const Curve_Style& st = curve_style(s);
        gui::IPgStyle(s + 1, 0, marker_code(st.marker_type), 0, kit_colour(st.line_colour), kit_colour(st.marker_colour));
        gui::IPgMarker(s + 1, marker_symbol(st.marker_type));
        const int n = std::min(g.N_Points[static_cast<std::size_t>(s)], g.Rows);  // more points than rows would read into the next curve's column
        gui::IPgPolarPlot(s + 1, std::span<const float>(g.Y.data() + s * g.Rows, static_cast<std::size_t>(n)),
                          std::span<const float>(g.X.data() + s * g.Rows, static_cast<std::size_t>(n)));
    }
    frame_key(" ", true, curves());
}

void Generic_Draw_Pie() {
    auto& g = Generic_Graph;
    whole_area();
    gui::IGrAreaClear();
    const int n = g.Columns > 0 ? std::min(g.N_Points[0], g.Rows) : 0;  // no columns means no table to read; more points than rows would read past it
    gui::IPgNewPlot(gui::PgPieChart, std::max(1, n), 1);
    gui::IPgArea(0.2, 0.2, 0.8, 0.8);
    frame_title();
    // Each segment in the line colour of its own curve style.
    for (int j = 0; j < n; ++j) gui::IPgStyle(j + 1, gui::PgFillSolid, 0, 0, kit_colour(curve_style(j).line_colour), kit_colour(curve_style(j).line_colour));
    if (n > 0) gui::IPgPieChart(std::span<const float>(g.Y.data(), static_cast<std::size_t>(n)), 90.0);
    frame_key("P", false, n);
}

void Generic_Draw_Plot() {
    const std::string& t = Generic_Graph.Plot_Type;
    if (t == "polyl" || t == "scatt")
        Generic_Draw_XY();
    else if (t == "histo")
        Generic_Draw_Histogram();
    else if (t == "polar")
        Generic_Draw_Polar();
    else if (t == "piech")
        Generic_Draw_Pie();
}

void Generic_Export_Graphics(const std::string& extension) {
    std::string name;
    gui::WSelectFile("Graphic Plot File|*.ps; *.emf|", gui::SaveDialog | 1, name, "Export Graphics Files");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    while (!name.empty() && name.back() == ' ') name.pop_back();  // back() of an empty name is undefined
    if (name.empty()) return;
    // The dot of the file's own name: cutting at a dot of a folder's name ("run.2/plot")
    // would write the picture as another file ("run.ps") in the parent folder, over any file
    // of that name. Only this platform's separator ends a folder name.
    auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of(Path_Sep);
    if (dot != std::string::npos && slash != std::string::npos && dot < slash) dot = std::string::npos;
    const std::string ext = odx::ftext::trimmed(extension);
    if (ext == "ps") gui::IGrHardcopySelect(1, gui::HardcopyPostScript);
    if (ext == "emf") {
        gui::IGrHardcopySelect(1, gui::HardcopyMetafile);
        gui::IGrHardcopyOptions(27, 2);
    }
    if (ext == "ps" || ext == "emf") name = (dot != std::string::npos ? name.substr(0, dot + 1) : name + ".") + ext;
    gui::IGrHardcopyOptions(gui::HardcopyOrientation, 1);
    gui::IGrHardcopy(name);
    Generic_Draw_Plot();
    gui::IGrHardcopy("S");
}

void Generic_Print_Plot() {
    std::string name;
    gui::WHardcopyOptions(name, 2);
    gui::IGrHardcopyOptions(gui::HardcopyOrientation, 1);
    gui::IGrHardcopy("");
    Generic_Draw_Plot();
    gui::IGrHardcopy("S");
}

}  // namespace zentrel
