// A session of Zentrel on a pattern series: six data files opened at once, the contour
// map with its read-out, a box zoom and the right button, the stacked 3-D view turned by
// a drag, the surface view; the same journal on the headless backend and on FLTK.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "test_support/window_session.h"
#include "zentrel_session_support.h"

namespace {

namespace fs = std::filesystem;
using odx_test::text_arg;
using odx_test::tool_exists;

using zentrel_test::keep_picture;

std::map<std::uint32_t, long> colours(const gui::Raster& r) {
    std::map<std::uint32_t, long> c;
    for (std::uint32_t p : r.pixels) ++c[p & 0xFFFFFF];
    return c;
}

long near(const std::map<std::uint32_t, long>& c, std::uint32_t colour) {
    long n = 0;
    for (const auto& [p, k] : c) {
        bool close = true;
        for (int sh = 0; sh <= 16; sh += 8) close = close && std::abs(int(p >> sh & 255) - int(colour >> sh & 255)) <= 2;
        if (close) n += k;
    }
    return n;
}

// The plot's pixels; window units 1200 x 800, the frame at 15-85 %.
constexpr int plot_w = zentrel_test::plot_width, plot_h = zentrel_test::plot_height;
int pixel_x(double x, double x0, double x1) {
    return int(std::lround((180.0 + (x - x0) / (x1 - x0) * 840.0) / 1200.0 * plot_w - 0.5));
}
int pixel_y(double y, double y0, double y1) {
    return int(std::lround((1.0 - (120.0 + (y - y0) / (y1 - y0) * 560.0) / 800.0) * plot_h - 0.5));
}

class SeriesSession : public odx_test::Window_Session_Test {
protected:
    SeriesSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        prepare(dir_);
    }
    // Six patterns on 2theta 10..40 (step 0.1), a peak that moves by 3 degrees a pattern.
    void prepare(const fs::path& d) {
        fs::create_directories(d / "series");
        for (int j = 1; j <= 6; ++j) {
            std::ofstream out(d / "series" / ("p" + std::to_string(j) + ".xy"));
            out << "! Pattern " << j << " of the series\n";
            const double centre = 15.0 + 3.0 * j;
            for (int i = 0; i <= 300; ++i) {
                const double x = 10.0 + 0.1 * i, y = 40.0 + 800.0 * std::exp(-0.5 * (x - centre) * (x - centre) / 0.36);
                out << x << ' ' << y << ' ' << std::sqrt(y) << '\n';
            }
        }
    }
    std::string script() const {
        std::ostringstream s;
        // The files picked together fill the store from the last name back: slot k holds pk.
        s << "command 40014\nfiles @/series|p6.xy|p5.xy|p4.xy|p3.xy|p2.xy|p1.xy\n"
          << "command 40031\nsnapshot 0 @/contour.png\n"
          // The read-out at x = 24, pattern 3, then a box from (16, 1.7) to (34, 5.3).
          << "mousemove 1 " << pixel_x(24.0, 10.0, 40.0) << " " << pixel_y(3.0, 1.0, 6.0) << "\n"
          << "mousedown 1 1 " << pixel_x(16.0, 10.0, 40.0) << " " << pixel_y(1.7, 1.0, 6.0) << "\n"
          << "mousemove 1 " << pixel_x(25.0, 10.0, 40.0) << " " << pixel_y(3.5, 1.0, 6.0) << "\n"
          << "mousemove 1 " << pixel_x(34.0, 10.0, 40.0) << " " << pixel_y(5.3, 1.0, 6.0) << "\n"
          << "mouseup 1 1 " << pixel_x(34.0, 10.0, 40.0) << " " << pixel_y(5.3, 1.0, 6.0) << "\n"
          << "snapshot 0 @/contour_zoom.png\n"
          << "mousedown 1 3 400 200\n"
          << "command 40028\nsnapshot 0 @/stacked.png\n"
          << "mousedown 1 1 400 200\nmousemove 1 420 190\nmousemove 1 440 180\nmousemove 1 460 170\n"
          << "mouseup 1 1 460 170\nmousemove 1 500 100\n"
          << "snapshot 0 @/stacked_turned.png\n"
          << "command 40125\nsnapshot 0 @/surface.png\n"
          << "command 40005\n";
        return s.str();
    }
    std::vector<std::string> status(int part) const {
        std::vector<std::string> t;
        for (const std::string& l : calls("WindowStatusBarString"))
            if (odx_test::int_arg(l, "part") == part) t.push_back(text_arg(l, "text"));
        return t;
    }
};

}  // namespace

// The preferences opened in a series view show its page with the two curve-style pages
// greyed (in the 2-D plot they stay usable); Apply in the contour map makes the x range of
// the series again after a zoom; the generic graphs' Preferences opens the dialog.
TEST_F(SeriesSession, PreferencesOfTheSeriesViewsGreyTheCurvePagesAndApplyRemakesTheRange) {
    const std::string open = "command 40014\nfiles @/series|p1.xy|p2.xy|p3.xy|p4.xy|p5.xy|p6.xy\n";
    struct Case {
        const char* view;  // the command of the view, none for the 2-D plot
        int page, curve_pages;
    } cases[] = {{"", 111, gui::FieldEnabled},
                 {"command 40031\n", 125, gui::FieldDisabled},
                 {"command 40028\n", 112, gui::FieldDisabled},
                 {"command 40125\n", 114, gui::FieldDisabled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_EQ(run(open + c.view + "command 40033\nbutton 2\ncommand 40005\n"), 0) << screen_;
        const auto tab = calls("WDialogSetTab");
        ASSERT_EQ(tab.size(), 1u);
        EXPECT_EQ(odx_test::int_arg(tab[0], "page"), c.page);
        std::map<int, int> pages;
        for (const std::string& l : calls("WDialogTabState")) pages[odx_test::int_arg(l, "page")] = odx_test::int_arg(l, "value");
        EXPECT_EQ(pages, (std::map<int, int>{{116, c.curve_pages}, {117, c.curve_pages}}));
        for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    }
    // Zoomed to patterns 2..5 between 16 and 34 degrees, then Apply: 10..40 again.
    std::ostringstream s;
    s << open << "command 40031\n"
      << "mousedown 1 1 " << pixel_x(16.0, 10.0, 40.0) << " " << pixel_y(1.7, 1.0, 6.0) << "\n"
      << "mousemove 1 " << pixel_x(25.0, 10.0, 40.0) << " " << pixel_y(3.5, 1.0, 6.0) << "\n"
      << "mouseup 1 1 " << pixel_x(34.0, 10.0, 40.0) << " " << pixel_y(5.3, 1.0, 6.0) << "\n"
      << "command 40033\nbutton 1\nbutton 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    std::vector<int> values;
    for (const std::string& l : calls("IPgNewPlot")) values.push_back(odx_test::int_arg(l, "values"));
    ASSERT_GE(values.size(), 3u);
    EXPECT_LT(values[1], 299 * 4) << "the zoom";
    EXPECT_EQ(values.back(), 299 * 4) << "the whole x range of patterns 2..5";
    // The generic graphs' Preferences item.
    ASSERT_EQ(run("command 40179\ncommand 40206 2\nbutton 2\ncommand 40205 2\ncommand 40005\n"), 0) << screen_;
    // The dialog is loaded as a child of the generic graphs' window (handle 2).
    std::vector<std::string> loaded;
    for (const std::string& l : calls("WDialogLoad"))
        if (odx_test::int_arg(l, "dialog") == 115) loaded.push_back(l);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(loaded[0].find(" parent=2"), std::string::npos) << loaded[0];
    EXPECT_EQ(loaded[0].find("error="), std::string::npos) << loaded[0];
}

TEST_F(SeriesSession, ContourMapZoomsAndTheStackedViewTurnsWithTheMouse) {
    ASSERT_EQ(run(script()), 0) << screen_;
    // The contour map with the plot's x title, its read-out, the zoomed pattern range.
    const auto xt = calls("IPgXTitle");
    ASSERT_GE(xt.size(), 3u);
    for (const std::string& l : xt) EXPECT_EQ(text_arg(l, "text"), "2theta (deg)");
    const auto f4 = status(4);
    EXPECT_NE(std::find(f4.begin(), f4.end(), " Pattern:   3"), f4.end());
    const auto grids = calls("IPgNewPlot");
    // Contour, zoom, whole series again, the stacked view four times, the surface.
    std::vector<int> values;
    for (const std::string& l : grids) values.push_back(odx_test::int_arg(l, "values"));
    ASSERT_EQ(values.size(), 8u) << screen_;
    EXPECT_EQ(values[0], 299 * 6);  // points strictly inside 10..40
    EXPECT_EQ(values[1] % 4, 0);    // patterns 2..5
    EXPECT_EQ(values[2], 299 * 6);
    EXPECT_EQ(values[3], 301);  // stacked: the whole of each pattern
    // Three moves with the button held turn the view by three degrees each way.
    EXPECT_EQ(status(3).back(), " Rotation :         0.00");  // the surface command starts again
    EXPECT_EQ(status(4).back(), " Elevation :        22.00");
    const auto f3 = status(3);
    EXPECT_NE(std::find(f3.begin(), f3.end(), " Rotation :     3.00"), f3.end());
    EXPECT_NE(std::find(f4.begin(), f4.end(), " Elevation :    25.00"), f4.end());
    EXPECT_EQ(calls("IPg3DLine").size(), 6u * 4u);
    EXPECT_EQ(calls("IPgSurface").size(), 1u);

    gui::Raster contour, zoom, stacked, turned, surface;
    ASSERT_TRUE(gui::read_png((dir_ / "contour.png").string(), contour));
    ASSERT_TRUE(gui::read_png((dir_ / "contour_zoom.png").string(), zoom));
    ASSERT_TRUE(gui::read_png((dir_ / "stacked.png").string(), stacked));
    ASSERT_TRUE(gui::read_png((dir_ / "stacked_turned.png").string(), turned));
    ASSERT_TRUE(gui::read_png((dir_ / "surface.png").string(), surface));
    for (const char* f : {"contour.png", "contour_zoom.png", "stacked.png", "stacked_turned.png", "surface.png"})
        keep_picture(dir_ / f, std::string("series_") + f);
    EXPECT_NE(contour.pixels, zoom.pixels);
    EXPECT_NE(stacked.pixels, turned.pixels);
    const auto sc = colours(stacked);
    // The six curves in the colours of the profile styles 1..6.
    for (std::uint32_t c : {0xFF0000u, 0x0000FFu, 0xFFFF00u, 0x00FF00u, 0xFF00FFu, 0x00FFFFu}) EXPECT_GT(near(sc, c), 150) << std::hex << c;
    // The surface on its background, RGB(193, 193, 132).
    EXPECT_GT(near(colours(surface), 0xC1C184u), surface.width * surface.height / 5);
}

// "Graph 3D" on six patterns: each curve stands at its pattern's depth and runs across the
// box, the first pattern at the back. Expected from an orthographic projection of the box
// (patterns 0..5 on the first axis, 10..40 degrees on the second, both scaled to -1..1, the
// height to 0.7 of that) seen from the first axis's far end 22 degrees up, fitted into the
// plot frame of the 1240 x 425 picture: every curve from column 474.2 to 764.8, and each
// pattern's base line 21.8 pixels below the one before it.
TEST_F(SeriesSession, TheStackedViewStandsEachPatternAcrossTheBoxAtItsOwnDepth) {
    ASSERT_EQ(run("command 40014\nfiles @/series|p6.xy|p5.xy|p4.xy|p3.xy|p2.xy|p1.xy\n"
                  "command 40028\nsnapshot 0 @/stacked_entered.png\ncommand 40005\n"),
              0)
        << screen_;
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "stacked_entered.png").string(), r));
    keep_picture(dir_ / "stacked_entered.png", "series_stacked_six.png");
    const std::uint32_t styles[6] = {0xFF0000u, 0x0000FFu, 0xFFFF00u, 0x00FF00u, 0xFF00FFu, 0x00FFFFu};
    std::vector<int> base;
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n + 1);
        int left = r.width, right = -1, bottom = -1;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (near({{r.at(x, y) & 0xFFFFFFu, 1}}, styles[n])) left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
        ASSERT_GE(right, 0) << "no curve";
        EXPECT_NEAR(left, 474.2, 3);
        EXPECT_NEAR(right, 764.8, 3);
        base.push_back(bottom);
    }
    for (int n = 1; n < 6; ++n) EXPECT_NEAR(base[std::size_t(n)] - base[std::size_t(n - 1)], 21.8, 2) << n + 1;
}

TEST_F(SeriesSession, UnderXvfbTheFltkBackendRunsTheSeriesSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run(script()), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare(dir_);
    ASSERT_EQ(run(script(), "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    for (const char* f : {"contour.png", "stacked.png", "stacked_turned.png"}) keep_picture(dir_ / f, std::string("fltk_series_") + f);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "stacked_turned.png").string(), r));
    EXPECT_GT(near(colours(r), 0xFF0000u), 150);
}

// The toolbar's view of sequential refinements ends with the generic graphs: the zoomed
// 2-D plot of the root window is neither remade nor drawn again.
TEST_F(SeriesSession, TheSequentialResultsViewLeavesTheZoomedPlotAsItWas) {
    std::ostringstream s;
    s << "command 40014\nfiles @/series|p1.xy|p2.xy|p3.xy|p4.xy|p5.xy|p6.xy\n"
      << "mousedown 1 1 " << pixel_x(16.0, 10.0, 40.0) << " 150\n"
      << "mousemove 1 " << pixel_x(25.0, 10.0, 40.0) << " 250\n"
      << "mouseup 1 1 " << pixel_x(34.0, 10.0, 40.0) << " 350\n"
      << "snapshot 0 @/zoomed.png\n"
      << "command 40155\ncommand 40205 2\nsnapshot 0 @/back.png\n"
      << "command 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    const auto titles = calls("WSelectFile");
    ASSERT_EQ(titles.size(), 2u) << "the data files, then the generic graphs' own file";
    EXPECT_EQ(text_arg(titles[1], "title"), "Generic Data Files");
    std::size_t closed = 0;
    for (std::size_t i = 0; i < journal_.size(); ++i)
        if (odx_test::call_is(journal_[i], "WindowCloseChild")) closed = i;
    ASSERT_GT(closed, 0u);
    for (std::size_t i = closed; i < journal_.size(); ++i)
        EXPECT_FALSE(odx_test::call_is(journal_[i], "WindowSelect")) << journal_[i];
    gui::Raster zoomed, back;
    ASSERT_TRUE(gui::read_png((dir_ / "zoomed.png").string(), zoomed));
    ASSERT_TRUE(gui::read_png((dir_ / "back.png").string(), back));
    EXPECT_EQ(back.pixels, zoomed.pixels);
    // The same on FLTK.
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) return;
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare(dir_);
    ASSERT_EQ(run(s.str(), "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
}

// Leaving the generic graphs from a series view (or the calculation mode) keeps the view:
// the plot is drawn again, not remade, which the series modes do not allow.
TEST_F(SeriesSession, LeavingTheGenericGraphsFromTheStackedViewKeepsIt) {
    std::ostringstream s;
    s << "command 40014\nfiles @/series|p1.xy|p2.xy|p3.xy|p4.xy|p5.xy|p6.xy\n"
      << "command 40028\nsnapshot 0 @/stacked.png\n"
      << "command 40179\ncommand 40205 2\nsnapshot 0 @/back.png\n"
      << "command 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    EXPECT_EQ(calls("WindowOpenChild").size(), 2u) << "the plot child and the generic window";
    gui::Raster stacked, back;
    ASSERT_TRUE(gui::read_png((dir_ / "stacked.png").string(), stacked));
    ASSERT_TRUE(gui::read_png((dir_ / "back.png").string(), back));
    EXPECT_EQ(back.pixels, stacked.pixels);
    const auto modes = status(5);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), "graph3d");
    // The same on FLTK: the program goes on to its Exit.
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) return;
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare(dir_);
    ASSERT_EQ(run(s.str(), "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
}
