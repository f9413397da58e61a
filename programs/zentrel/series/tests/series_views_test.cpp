// The stacked 3-D and surface views of a pattern series (their curves against the series
// grid, their pictures), the commands that show the series views and the mouse in the
// contour map and the 3-D views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/contour_map.h"
#include "zentrel/series/series_grid.h"
#include "zentrel/series/series_views.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

using namespace zentrel;

namespace {

void clear_store() {
    for (int k = 0; k <= nperfiles + 1 && k < int(Store_Pattern.size()); ++k) {
        Store_Pattern[std::size_t(k)] = odx::Diffraction_Pattern{};
        Store_Profile[std::size_t(k)] = Prf_Profile{};
    }
    nperfiles = 0;
}

void load(const std::vector<float>& x, const std::vector<float>& y, float temperature = 0.0f) {
    auto& p = Store_Pattern[std::size_t(++nperfiles)];
    p.x = x, p.y = y, p.npts = int(x.size());
    p.xmin = x.front(), p.xmax = x.back();
    p.ymin = *std::min_element(y.begin(), y.end()), p.ymax = *std::max_element(y.begin(), y.end());
    p.sample_temperature = temperature;
}

// n patterns on x = 10, 10.5, ..., 40 with one peak each that moves with the pattern.
void load_peaks(int n, const std::vector<float>& temps = {}) {
    clear_store();
    std::vector<float> x;
    for (int i = 0; i <= 60; ++i) x.push_back(10.0f + 0.5f * float(i));
    for (int j = 0; j < n; ++j) {
        std::vector<float> y;
        const float centre = 18.0f + 3.0f * float(j);
        for (float xx : x) y.push_back(50.0f + 900.0f * std::exp(-0.5f * (xx - centre) * (xx - centre)));
        load(x, y, temps.empty() ? 0.0f : temps[std::size_t(j)]);
    }
    DataRange = {10.0f, 40.0f, 50.0f, 950.0f};
    ViewLimits = DataRange;
}

std::vector<std::string> status_texts(int part) {
    std::vector<std::string> t;
    for (const gui::Journal_Entry& e : gui::journal())
        if (e.call == "WindowStatusBarString" && e.int_arg("part") == part) t.push_back(e.arg("text"));
    return t;
}

std::vector<std::string> boxes() {
    std::vector<std::string> t;
    for (const gui::Journal_Entry& e : gui::journal())
        if (e.call == "WMessageBox") t.push_back(e.arg("message"));
    return t;
}

std::uint32_t pixel_of(int rgb) {
    return static_cast<std::uint32_t>(((rgb & 255) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 255));
}

std::map<std::uint32_t, long> colours(const gui::Raster& r) {
    std::map<std::uint32_t, long> c;
    for (std::uint32_t p : r.pixels) ++c[p & 0xFFFFFF];
    return c;
}

long count_of(const std::map<std::uint32_t, long>& c, std::uint32_t colour) {
    const auto it = c.find(colour);
    return it == c.end() ? 0 : it->second;
}

// Pixels within 2 of a colour in each channel (the kit's data sets take pure reds as 0x..0001).
long count_near(const std::map<std::uint32_t, long>& c, std::uint32_t colour) {
    long n = 0;
    for (const auto& [p, k] : c) {
        bool close = true;
        for (int sh = 0; sh <= 16; sh += 8) close = close && std::abs(int(p >> sh & 255) - int(colour >> sh & 255)) <= 2;
        if (close) n += k;
    }
    return n;
}

gui::Win_Message at(float gx, float gy, int button = 0) {
    gui::Win_Message m;
    m.gx = gx, m.gy = gy, m.value1 = button;
    return m;
}

class Series_Views_Test : public ::testing::Test {
protected:
    void SetUp() override {
        gui::reset_model();
        Plot_Window_Handle = 0;
        PlotBitmap = 0;
        Display_Preferences = Display_Preferences_Type{};
        Present_XSpace = "2theta";
        X_Axis_Title = "2theta (deg)";
        Series_Grid = Series_Grid_Type{};
        Series_First = Series_Last = 0;
        View_Rotation = 0.0f, View_Elevation = 22.0f;
        Error_Box = [](std::string_view t) { gui::WMessageBox(gui::OKOnly, gui::StopIcon, 1, t, "Error Message"); };
        Install_Series_Views();
    }
    void TearDown() override {
        clear_store();
        Error_Box = nullptr;
    }
    gui::Raster picture(const std::string& name) {
        const auto png = std::filesystem::path(SERIES_PNG_DIR) / name;
        gui::WBitmapSavePNG(PlotBitmap, png.string());
        gui::Raster r;
        EXPECT_TRUE(gui::read_png(png.string(), r));
        return r;
    }
};

}  // namespace

TEST_F(Series_Views_Test, StackedCurvesAreTheRowsOfTheSeriesGrid) {
    load_peaks(5);
    int ierr = 1;
    std::string message;
    Build_Pattern_Grid(9.0f, 41.0f, 1, 5, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    const std::vector<Stacked_Curve> curves = Stacked_Curves(5);
    ASSERT_EQ(curves.size(), 5u);
    const Series_Grid_Type& g = Series_Grid;
    ASSERT_EQ(g.nx(), 61);
    for (int j = 0; j < 5; ++j) {
        const Stacked_Curve& c = curves[std::size_t(j)];
        ASSERT_EQ(c.x.size(), 61u);
        for (int i = 0; i < g.nx(); ++i) {
            EXPECT_EQ(c.depth[std::size_t(i)], float(j));
            EXPECT_FLOAT_EQ(c.x[std::size_t(i)], g.x[std::size_t(i)]);
            EXPECT_FLOAT_EQ(c.y[std::size_t(i)], g.at(i, j)) << "pattern " << j + 1 << " point " << i;
        }
    }
}

TEST_F(Series_Views_Test, StackedCurvesAreCutToTheShortestPatternWhateverTheirX) {
    clear_store();
    load({1, 2, 3, 4, 5}, {10, 20, 30, 40, 50});
    load({7, 8, 9}, {1, 2, 3});
    load({0.5f, 1.5f, 2.5f, 3.5f}, {5, 6, 7, 8});
    const auto curves = Stacked_Curves(3);
    ASSERT_EQ(curves.size(), 3u);
    for (const auto& c : curves) EXPECT_EQ(c.x.size(), 3u);
    EXPECT_EQ(curves[1].x, (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(curves[2].y, (std::vector<float>{5, 6, 7}));
    EXPECT_EQ(curves[2].depth, (std::vector<float>{2, 2, 2}));
    // More sets asked than loaded: the loaded ones.
    EXPECT_EQ(Stacked_Curves(9).size(), 3u);
}

// A curve is cut at the limits of the x axis, its intensity interpolated there; a curve
// that leaves the range and comes back is drawn as two runs.
TEST(Stacked_Curve_Clip, TheCurveEndsAtTheLimitsOfTheXAxis) {
    using V = std::vector<float>;
    const struct {
        const char* what;
        V x, y;
        float lo, hi;
        std::vector<std::pair<V, V>> runs;
    } cases[] = {
        {"rising x", {20, 30, 40, 50, 60, 70, 80}, {0, 10, 20, 30, 40, 50, 60}, 25.5f, 52.5f,
         {{{25.5f, 30, 40, 50, 52.5f}, {5.5f, 10, 20, 30, 32.5f}}}},
        {"falling x", {80, 60, 40, 20}, {60, 40, 20, 0}, 25.0f, 50.0f, {{{50, 40, 25}, {30, 20, 5}}}},
        {"one segment over the range", {0, 100}, {0, 100}, 25.0f, 50.0f, {{{25, 50}, {25, 50}}}},
        {"inside", {1, 2, 3}, {4, 5, 6}, 0.0f, 3.0f, {{{1, 2, 3}, {4, 5, 6}}}},
        {"beyond", {1, 2, 3}, {4, 5, 6}, 5.0f, 9.0f, {}},
        {"out and back", {0, 10, 20, 10, 0}, {0, 1, 2, 1, 0}, 5.0f, 15.0f,
         {{{5, 10, 15}, {0.5f, 1, 1.5f}}, {{15, 10, 5}, {1.5f, 1, 0.5f}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stacked_Curve curve{V(c.x.size(), 3.0f), c.x, c.y};
        const auto runs = Clip_Stacked_Curve(curve, c.lo, c.hi);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ASSERT_EQ(runs[r].x.size(), c.runs[r].first.size()) << r;
            for (std::size_t i = 0; i < runs[r].x.size(); ++i) {
                EXPECT_FLOAT_EQ(runs[r].x[i], c.runs[r].first[i]) << r << " " << i;
                EXPECT_NEAR(runs[r].y[i], c.runs[r].second[i], 1e-4f) << r << " " << i;
                EXPECT_EQ(runs[r].depth[i], 3.0f);
            }
        }
    }
}

// Zoomed to 25.6 .. 52.5 degrees on patterns of 20 .. 80 degrees, the stacked view draws
// each curve from the axis' start to its end only.
TEST_F(Series_Views_Test, AfterAZoomTheStackedCurvesStayWithinTheXAxis) {
    clear_store();
    std::vector<float> x, y;
    for (int i = 0; i <= 120; ++i) x.push_back(20.0f + 0.5f * float(i)), y.push_back(100.0f + float(i));
    for (int j = 0; j < 4; ++j) load(x, y);
    DataRange = {20.0f, 80.0f, 100.0f, 220.0f};
    ViewLimits = {25.6f, 52.5f, 100.0f, 220.0f};
    ASSERT_TRUE(Series_View_Command(40028));
    picture("series_stacked_zoomed.png");
    const auto lines = gui::journal_calls("IPg3DLine");
    ASSERT_EQ(lines.size(), 4u);
    // 26.0 .. 52.5 in steps of 0.5, and the cut at 25.6.
    for (const auto& e : lines) EXPECT_EQ(e.int_arg("count"), 55) << e.line();
    const auto c = Clip_Stacked_Curve(Stacked_Curves(1).front(), 25.6f, 52.5f);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FLOAT_EQ(c[0].x.front(), 25.6f);
    EXPECT_NEAR(c[0].y.front(), 111.2f, 1e-3f);
    EXPECT_FLOAT_EQ(c[0].x.back(), 52.5f);
    EXPECT_FLOAT_EQ(c[0].y.back(), 165.0f);
}

TEST_F(Series_Views_Test, StackedViewDrawsEachPatternInItsStyleColourAndTurnsWithTheAngles) {
    load_peaks(4);
    ASSERT_TRUE(Series_View_Command(40028));
    EXPECT_EQ(Plot_Mode.substr(0, 7), "graph3d");
    EXPECT_EQ(View_Rotation, 0.0f);
    EXPECT_EQ(View_Elevation, 22.0f);
    const gui::Raster r = picture("series_stacked.png");
    const auto c = colours(r);
    const auto& dp = Display_Preferences;
    EXPECT_GT(count_of(c, pixel_of(dp.graph3d_background)), r.width * r.height / 3);
    for (int n = 0; n < 4; ++n) EXPECT_GT(count_near(c, pixel_of(dp.curve_style[std::size_t(n)].line_colour)), 300) << n;
    // Where the curves land: an orthographic projection of the box (pattern index 0..3 on
    // the first axis, x 10..40 on the second, intensity 50..950 up, each scaled to -1..1
    // and the height to 0.7 of that) seen from the first axis's far end (rotation 0) 22
    // degrees up, fitted into the plot frame of the 1200 x 800 picture (pixel centres
    // 179.5..1019.5 across, 119.5..679.5 down). Every curve spans the whole second axis
    // across, the first pattern stands at the back (highest), the last at the front.
    struct Expected {
        double left, right, base_row, peak_col;
    };
    const Expected want[4] = {{326.0, 873.0, 474.6, 471.9}, {326.0, 873.0, 542.9, 526.6}, {326.0, 873.0, 611.2, 581.3}, {326.0, 873.0, 679.5, 636.0}};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::uint32_t colour = pixel_of(dp.curve_style[std::size_t(n)].line_colour);
        int top = r.height, top_x = 0, bottom = 0, left = r.width, right = -1;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (count_near({{r.at(x, y), 1}}, colour)) {
                    if (y < top) top = y, top_x = x;
                    bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
                }
        const Expected& e = want[n];
        EXPECT_NEAR(left, e.left, 3);
        EXPECT_NEAR(right, e.right, 3);
        EXPECT_NEAR(bottom, e.base_row, 3);
        EXPECT_NEAR(top_x, e.peak_col, 3);
    }
    // The pattern index on the first axis, without a scale; the pattern's x on the second.
    const auto units = gui::journal_calls("IPgUnits");
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(std::stod(units.back().arg("xmin")), 0.0);
    EXPECT_EQ(std::stod(units.back().arg("xmax")), 3.0);
    EXPECT_EQ(std::stod(units.back().arg("ymin")), 10.0);
    EXPECT_EQ(std::stod(units.back().arg("ymax")), 40.0);
    const auto titles = gui::journal_calls("IPg3DAxisTitle");
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].arg("text"), "Patterns");
    EXPECT_EQ(titles[0].int_arg("axis"), 1);
    EXPECT_EQ(titles[1].arg("text"), "2theta (deg)");
    EXPECT_EQ(titles[1].int_arg("axis"), 2);
    EXPECT_EQ(titles[2].arg("text"), "Intensity (arb. units)");
    const auto axes = gui::journal_calls("IPg3DAxesOption");
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].arg("x"), "");
    EXPECT_EQ(axes[0].arg("y"), "NT");
    EXPECT_EQ(axes[0].arg("z"), "NT");
    // The command writes each angle into 12 characters.
    EXPECT_EQ(status_texts(3).back(), " Rotation :         0.00");
    EXPECT_EQ(status_texts(4).back(), " Elevation :        22.00");
    // Another angle, another picture.
    Plot_Graph3D(4, 10.0f, 40.0f, 50.0f, 950.0f, 40.0f, 30.0f);
    const gui::Raster turned = picture("series_stacked_turned.png");
    EXPECT_NE(turned.pixels, r.pixels);
}

TEST_F(Series_Views_Test, StackedViewOfMoreThanSixtyFourPatternsDrawsThemAll) {
    load_peaks(70);
    Plot_Graph3D(70, 10.0f, 40.0f, 50.0f, 950.0f, 30.0f, 22.0f);
    EXPECT_EQ(gui::journal_calls("IPg3DLine").size(), 70u);
    for (const auto& e : gui::journal_calls("IPg3DLine")) EXPECT_FALSE(e.has("error")) << e.line();
}

TEST_F(Series_Views_Test, SurfaceViewSpansTheWholeGridFromTheLowToTheHighColour) {
    load_peaks(6);
    ViewLimits[0] = 15.0f, ViewLimits[1] = 35.0f;
    ASSERT_TRUE(Series_View_Command(40125));
    EXPECT_EQ(Plot_Mode.substr(0, 11), "graph3dsurf");
    const auto units = gui::journal_calls("IPgUnits");
    ASSERT_FALSE(units.empty());
    // The grid holds the points strictly inside the limits.
    EXPECT_EQ(std::stod(units.back().arg("xmin")), 15.5);
    EXPECT_EQ(std::stod(units.back().arg("xmax")), 34.5);
    const auto surf = gui::journal_calls("IPgSurface");
    ASSERT_EQ(surf.size(), 1u);
    EXPECT_EQ(surf[0].int_arg("option"), 2065);
    EXPECT_EQ(surf[0].int_arg("ny"), 6);
    // A grid plot of one data set in the kit's surface style, with the surface option.
    const auto plot = gui::journal_calls("IPgNewPlot");
    ASSERT_EQ(plot.size(), 1u);
    EXPECT_EQ(plot[0].int_arg("kind"), gui::PgGridPlot);
    EXPECT_EQ(plot[0].int_arg("sets"), 1);
    EXPECT_EQ(plot[0].int_arg("values"), surf[0].int_arg("nx") * 6);
    EXPECT_EQ(plot[0].int_arg("style"), 8);
    EXPECT_EQ(plot[0].int_arg("layout"), 2065);
    for (const auto& st : gui::journal_calls("IPgStyle")) EXPECT_EQ(st.arg("error"), "") << "set " << st.int_arg("set");
    const gui::Raster r = picture("series_surface.png");
    const auto c = colours(r);
    EXPECT_GT(count_of(c, pixel_of(Display_Preferences.surface_background)), r.width * r.height / 4);
    // Shaded facets between dark red and yellow: reds without blue dominate the surface.
    long warm = 0;
    for (const auto& [p, n] : c) {
        const int red = int(p >> 16), green = int(p >> 8 & 255), blue = int(p & 255);
        if (red > 40 && blue < 30 && green <= red) warm += n;
    }
    EXPECT_GT(warm, 5000);
}

// The surface's axis numbers lean -30 degrees on the first axis and 30 on the second;
// the series axis's title follows the y-label code (upright or along the edge, at the
// top, centre or bottom) and the vertical one stands at the top.
TEST_F(Series_Views_Test, SurfaceNumbersLeanAndTheSeriesTitleFollowsTheYLabelCode) {
    load_peaks(6);
    ASSERT_TRUE(Series_View_Command(40125));
    std::vector<std::string> order;
    for (const auto& e : gui::journal())
        if (e.call == "IGrCharRotate") order.push_back("rotate " + e.arg("angle"));
        else if (e.call == "IPg3DScale") order.push_back("scale " + e.arg("axis"));
    ASSERT_GE(order.size(), 5u);
    const std::vector<std::string> tail(order.end() - 5, order.end());
    EXPECT_EQ(tail[1], "scale 1");
    EXPECT_EQ(tail[3], "scale 2");
    EXPECT_EQ(std::stod(tail[0].substr(7)), -30.0);
    EXPECT_EQ(std::stod(tail[2].substr(7)), 30.0);
    EXPECT_EQ(std::stod(tail[4].substr(7)), 0.0);
    const struct {
        int position;
        double at;
        const char* option;
    } cases[] = {{7, 0.5, "CV"}, {2, 1.0, "C"}, {9, 0.0, "CV"}};
    for (const auto& c : cases) {
        Display_Preferences.label_y_position = c.position;
        gui::clear_journal();
        Plot_Graph3DSurf(0.0f, 22.0f);
        const auto titles = gui::journal_calls("IPg3DAxisTitle");
        ASSERT_EQ(titles.size(), 3u) << c.position;
        EXPECT_EQ(titles[1].int_arg("axis"), 2);
        EXPECT_EQ(std::stod(titles[1].arg("at")), c.at) << c.position;
        EXPECT_EQ(titles[1].arg("option"), c.option) << c.position;
        EXPECT_EQ(titles[2].arg("option"), "T");
    }
    Display_Preferences.label_y_position = 1;
    gui::clear_journal();
    Plot_Graph3DSurf(0.0f, 22.0f);
    EXPECT_EQ(gui::journal_calls("IPg3DAxisTitle").size(), 2u) << "no series title at -none-";
    Display_Preferences.label_y_position = 7;
}

TEST_F(Series_Views_Test, SeriesCommandsRefuseAnotherXSpaceAndKeepTheMode) {
    load_peaks(3);
    Plot_Mode = "multi";
    Present_XSpace = "d-space";
    for (int id : {40125, 40031, 40227}) EXPECT_TRUE(Series_View_Command(id));
    EXPECT_EQ(Plot_Mode, "multi");
    const auto b = boxes();
    ASSERT_EQ(b.size(), 3u);
    for (const auto& t : b) EXPECT_EQ(t, "ERROR: Graphic type not permitted in present xspace");
    EXPECT_FALSE(Series_View_Command(40027));
}

TEST_F(Series_Views_Test, ContourCommandTakesTheWholeSeriesWhileNoRangeIsKeptAndRedrawsFromIt) {
    load_peaks(5);
    ASSERT_TRUE(Series_View_Command(40031));
    EXPECT_EQ(Series_First, 1);
    EXPECT_EQ(Series_Last, 5);
    EXPECT_EQ(Drawn_Last, 5);
    EXPECT_EQ(Series_Grid.ny(), 5);
    // The x-axis title of the map is the plot's.
    const auto xt = gui::journal_calls("IPgXTitle");
    ASSERT_FALSE(xt.empty());
    EXPECT_EQ(xt.back().arg("text"), "2theta (deg)");
    picture("series_contour_command.png");
    gui::clear_journal();
    Series_View_Redraw();
    EXPECT_EQ(gui::journal_calls("IPgNewPlot").size(), 1u);
}

// A kept range that reaches past the loaded profiles (left by dropping profiles without
// a remake) gives way to the whole series; a kept range inside the store is used as it
// stands, a reversed one failing in the grid.
TEST_F(Series_Views_Test, ContourCommandUsesTheKeptRangeOnlyInsideTheStore) {
    struct Case {
        int first, last;
        int drawn_first, drawn_last;  // 0: refused
    } cases[] = {{1, 8, 1, 5}, {0, 4, 1, 5}, {2, 5, 2, 5}, {4, 2, 0, 0}};
    for (const Case& c : cases) {
        clear_store();
        gui::reset_model();
        load_peaks(5);
        Plot_Mode = "multi";
        Series_First = c.first, Series_Last = c.last;
        Drawn_First = Drawn_Last = 0;
        ASSERT_TRUE(Series_View_Command(40031));
        EXPECT_EQ(Drawn_First, c.drawn_first) << c.first << ".." << c.last;
        EXPECT_EQ(Drawn_Last, c.drawn_last) << c.first << ".." << c.last;
        if (c.drawn_first == 0) {
            EXPECT_EQ(Plot_Mode, "multi");
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0], "ERROR: Data points along Y < 4");
        }
    }
}

namespace {

// Graphics units of a data point of the contour map drawn over x 10..40 and y lo..hi.
float gx_of(float x) { return 180.0f + (x - 10.0f) / 30.0f * 840.0f; }
float gy_of(float y, float lo, float hi) { return 120.0f + (y - lo) / (hi - lo) * 560.0f; }

void drag_box(float gx1, float gy1, float gx2, float gy2) {
    MouseMovement_graph2dcontour(gui::MouseButDown, at(gx1, gy1, 1));
    MouseMovement_graph2dcontour(gui::MouseMove, at((gx1 + gx2) / 2, (gy1 + gy2) / 2));
    MouseMovement_graph2dcontour(gui::MouseMove, at(gx2, gy2));
    MouseMovement_graph2dcontour(gui::MouseButUp, at(gx2, gy2, 1));
}

}  // namespace

TEST_F(Series_Views_Test, ContourReadoutShowsXAndThePatternOnlyInsideTheSeries) {
    load_peaks(5);
    ASSERT_TRUE(Series_View_Command(40031));
    struct Case {
        float x, y;
        const char* f3;
        const char* f4;
    } cases[] = {{25.0f, 3.0f, " X=      25.0000", " Pattern:   3"},
                 {12.25f, 1.4f, " X=      12.2500", " Pattern:   1"},
                 {30.0f, 4.6f, " X=      30.0000", " Pattern:   5"},
                 {25.0f, 0.9f, " ", " "},
                 {25.0f, 5.2f, " ", " "},
                 {9.0f, 3.0f, " ", " "}};
    for (const Case& c : cases) {
        gui::clear_journal();
        MouseMovement_graph2dcontour(gui::MouseMove, at(gx_of(c.x), gy_of(c.y, 1, 5)));
        ASSERT_FALSE(status_texts(3).empty());
        EXPECT_EQ(status_texts(3).back(), c.f3) << c.x << " " << c.y;
        EXPECT_EQ(status_texts(4).back(), c.f4) << c.x << " " << c.y;
    }
}

TEST_F(Series_Views_Test, ContourBoxZoomsInXAndPatternsAndTheRightButtonGivesTheWholeSeriesBack) {
    load_peaks(8);
    ASSERT_TRUE(Series_View_Command(40031));
    drag_box(gx_of(15.0f), gy_of(1.8f, 1, 8), gx_of(30.0f), gy_of(5.2f, 1, 8));
    EXPECT_TRUE(boxes().empty());
    EXPECT_NEAR(ViewLimits[0], 15.0f, 1e-3);
    EXPECT_NEAR(ViewLimits[1], 30.0f, 1e-3);
    EXPECT_EQ(Series_First, 2);
    EXPECT_EQ(Series_Last, 5);
    EXPECT_EQ(Drawn_First, 2);
    EXPECT_EQ(Series_Grid.ny(), 4);
    EXPECT_EQ(Series_Grid.y.front(), 2.0f);
    // The rubber band in exclusive-or, then the last one drawn plainly.
    EXPECT_FALSE(gui::journal_calls("IGrPlotMode").empty());
    picture("series_contour_zoomed.png");

    // A box narrower than 0.02 in x redraws the present window.
    const float x1 = Plot_Window[0];
    drag_box(gx_of(20.0f), gy_of(2.5f, 2, 5), gx_of(20.0f) + 0.1f, gy_of(4.5f, 2, 5));
    EXPECT_EQ(Plot_Window[0], x1);
    EXPECT_EQ(Series_First, 2);
    EXPECT_EQ(Series_Last, 5);

    // A box that starts left of the window is cut to the window.
    drag_box(100.0f, gy_of(2.0f, 2, 5), 180.0f + (25.0f - 15.0f) / 15.0f * 840.0f, gy_of(5.0f, 2, 5));
    EXPECT_NEAR(ViewLimits[0], 15.0f, 1e-3);
    EXPECT_NEAR(ViewLimits[1], 25.0f, 1e-3);

    // Too few patterns in the box: the error, and the last map again.
    drag_box(gx_of(16.0f), gy_of(2.0f, 2, 5), gx_of(24.0f), gy_of(3.0f, 2, 5));
    ASSERT_EQ(boxes().size(), 1u);
    // The box's message goes out as its 100-character field, blanks and all.
    EXPECT_EQ(boxes()[0], "ERROR: " + std::string("Data points along Y < 4").append(77, ' '));
    EXPECT_NEAR(ViewLimits[0], 15.0f, 1e-3);
    EXPECT_EQ(Series_First, 2);
    EXPECT_EQ(Series_Last, 5);

    MouseMovement_graph2dcontour(gui::MouseButDown, at(600.0f, 400.0f, 3));
    EXPECT_EQ(Series_First, 1);
    EXPECT_EQ(Series_Last, 8);
    EXPECT_EQ(ViewLimits[0], 10.0f);
    EXPECT_EQ(ViewLimits[1], 40.0f);
    EXPECT_EQ(Series_Grid.ny(), 8);
}

TEST_F(Series_Views_Test, ContourBoxOnATemperatureAxisEndsAtTheFirstAndLastPatterns) {
    load_peaks(8, {100, 150, 200, 250, 300, 350, 400, 450});
    ASSERT_TRUE(Series_View_Command(40031));
    ASSERT_EQ(Series_Grid.y_title.substr(0, 11), "Temperature");
    drag_box(gx_of(12.0f), gy_of(160.0f, 100, 450), gx_of(38.0f), gy_of(310.0f, 100, 450));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(Series_First, 2);
    EXPECT_EQ(Series_Last, 5);
    drag_box(gx_of(12.0f), gy_of(60.0f, 150, 300), gx_of(38.0f), gy_of(900.0f, 150, 300));
    EXPECT_EQ(Series_First, 1);
    EXPECT_EQ(Series_Last, 8);
}

TEST_F(Series_Views_Test, DraggingInTheThreeDViewsTurnsByOneDegreeAMoveWithinTheLimits) {
    load_peaks(4);
    ASSERT_TRUE(Series_View_Command(40028));
    auto move = [](float gx, float gy) { ASSERT_TRUE(Series_View_Mouse(gui::MouseMove, at(gx, gy))); };
    move(300, 300);  // no button held: nothing
    EXPECT_EQ(View_Rotation, 0.0f);
    Series_View_Mouse(gui::MouseButDown, at(300, 300, 2));
    move(340, 310);
    EXPECT_EQ(View_Rotation, 1.0f);
    EXPECT_EQ(View_Elevation, 23.0f);
    // A purely vertical move lowers the rotation; an equal gy lowers the elevation.
    move(340, 310);
    EXPECT_EQ(View_Rotation, 0.0f);
    EXPECT_EQ(View_Elevation, 22.0f);
    EXPECT_EQ(status_texts(3).back(), " Rotation :     0.00");
    EXPECT_EQ(status_texts(4).back(), " Elevation :    22.00");
    View_Rotation = 180.0f, View_Elevation = 45.0f;
    move(400, 400);
    EXPECT_EQ(View_Rotation, 180.0f);
    EXPECT_EQ(View_Elevation, 45.0f);
    View_Rotation = -180.0f, View_Elevation = 0.0f;
    move(300, 300);
    EXPECT_EQ(View_Rotation, -180.0f);
    EXPECT_EQ(View_Elevation, 0.0f);
    Series_View_Mouse(gui::MouseButUp, at(300, 300, 2));
    move(500, 500);
    EXPECT_EQ(View_Rotation, -180.0f);
    // The surface view turns the same way and draws the surface again.
    ASSERT_TRUE(Series_View_Command(40125));
    gui::clear_journal();
    Series_View_Mouse(gui::MouseButDown, at(300, 300, 1));
    move(310, 290);
    EXPECT_EQ(View_Rotation, 1.0f);
    EXPECT_EQ(View_Elevation, 21.0f);
    EXPECT_EQ(gui::journal_calls("IPgSurface").size(), 1u);
    // Not a series mode: the other behaviours take the mouse.
    Plot_Mode = "multi";
    EXPECT_FALSE(Series_View_Mouse(gui::MouseMove, at(1, 1)));
}

// A redraw of the stacked view (after a dialog, a preference) shows the whole data range,
// as a turn of the view does, whatever x range the view was entered with.
TEST_F(Series_Views_Test, RedrawOfTheStackedViewSpansTheWholeDataRange) {
    load_peaks(4);
    ViewLimits[Lim_Xmin] = 20.0f, ViewLimits[Lim_Xmax] = 30.0f;
    ASSERT_TRUE(Series_View_Command(40028));
    const gui::Raster entered = picture("series_stacked_entered.png");
    Plot_Graph3D(4, DataRange[Lim_Xmin], DataRange[Lim_Xmax], DataRange[Lim_Ymin], DataRange[Lim_Ymax], View_Rotation,
                 View_Elevation);
    const gui::Raster whole = picture("series_stacked_whole.png");
    ASSERT_NE(entered.pixels, whole.pixels) << "the narrower x range shows another picture";
    Plot_Redraw();
    const gui::Raster redrawn = picture("series_stacked_redrawn.png");
    EXPECT_EQ(redrawn.pixels, whole.pixels);
}

// The intensity axis of the stacked view spans the whole data range, not a zoomed y range,
// when the view is entered, turned and drawn again.
TEST_F(Series_Views_Test, StackedViewSpansTheDataIntensityRange) {
    load_peaks(4);
    ViewLimits[Lim_Ymin] = 100.0f, ViewLimits[Lim_Ymax] = 500.0f;
    ASSERT_NE(DataRange[Lim_Ymin], ViewLimits[Lim_Ymin]);
    ASSERT_NE(DataRange[Lim_Ymax], ViewLimits[Lim_Ymax]);
    auto z_range = [] {
        const auto z = gui::journal_calls("IPgUnitsZ");
        EXPECT_FALSE(z.empty());
        return z.empty() ? std::pair<double, double>{0.0, 0.0}
                         : std::pair<double, double>{std::stod(z.back().arg("zmin")), std::stod(z.back().arg("zmax"))};
    };
    const std::pair<double, double> whole{double(DataRange[Lim_Ymin]), double(DataRange[Lim_Ymax])};
    ASSERT_TRUE(Series_View_Command(40028));
    EXPECT_EQ(z_range(), whole) << "entered";
    Series_View_Mouse(gui::MouseButDown, at(300, 300, 1));
    gui::clear_journal();
    ASSERT_TRUE(Series_View_Mouse(gui::MouseMove, at(310, 290)));
    EXPECT_EQ(z_range(), whole) << "turned";
    Series_View_Mouse(gui::MouseButUp, at(310, 290, 1));
    gui::clear_journal();
    Plot_Redraw();
    EXPECT_EQ(z_range(), whole) << "redrawn";
}
