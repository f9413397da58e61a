// End-to-end sessions of Zentrel's area-detector viewer: the built program enters the
// viewer from its File menu, reads the synthetic SCK numor of a spot at (1,2,3) from its
// folder, steps through the frames, reads the (h,k,l) under the cursor, draws a cross
// section through the spot and the 3-D view of a zone around it; headless and on FLTK
// under Xvfb with the same journal, and the pictures checked.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "runtime/format.h"
#include "spot_numor.h"
#include "test_support/window_session.h"
#include "zentrel/preferences.h"
#include "zentrel_detector_resources.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;
using odx_test::tool_exists;

void keep_picture(const fs::path& png, const std::string& name) {
    std::error_code ec;
    fs::copy_file(png, fs::path(DETECTOR_PNG_DIR) / name, fs::copy_options::overwrite_existing, ec);
}

// The graphics pane: the viewer window of 1000 x 650 less the panel (360 pixels), the
// toolbar and the status bar. The map (columns and rows 1..32) fills 0.15 to 0.85 of it.
constexpr int pane_w = 1000 - 360, pane_h = 650 - gui::toolbar_height - gui::status_bar_height;
int pixel_x(double column) { return int(std::lround((0.15 + (column - 1) / 31.0 * 0.7) * pane_w - 0.5)); }
int pixel_y(double row) { return int(std::lround((1.0 - (0.15 + (row - 1) / 31.0 * 0.7)) * pane_h - 0.5)); }

class DetectorSession : public odx_test::Window_Session_Test {
protected:
    DetectorSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        prepare();
    }
    void prepare() {
        fs::create_directories(dir_ / "numors");
        write_spot_numor((dir_ / "numors" / "004711").string(), 4711);
        setenv("HOME", dir_.c_str(), 1);
        setenv("KORVANE", dir_.c_str(), 1);
        setenv("KVQDATA", (dir_ / "numors").c_str(), 1);
    }
    // The viewer is the second child window (the plot is the first), the cross-section
    // window the third, the 3-D view the fourth.
    static std::string session() {
        std::ostringstream s;
        s << "command 40169\n"
          << "snapshot 2 @/start.png\n"
          << "field 1577 3\n"
          << "button 1578\nfile @/numors\n"
          << "button 1584\n"
          << "button 1597\nbutton 2\n"
          << "snapshot 2 @/frame11.png\n"
          << "button 2018\nbutton 2018\nbutton 2016\n"
          << "mousemove 2 " << pixel_x(ex::spot_column) << ' ' << pixel_y(ex::spot_row) << '\n'
          << "button 2016\n"
          << "snapshot 2 @/frame11.png\n"
          << "mousemove 2 " << pixel_x(ex::spot_column) << ' ' << pixel_y(ex::spot_row) << '\n'
          << "command 40181 2\n"
          << "mousedown 2 1 " << pixel_x(4) << ' ' << pixel_y(ex::spot_row) << '\n'
          << "mousemove 2 " << pixel_x(12) << ' ' << pixel_y(ex::spot_row) << '\n'
          << "mouseup 2 1 " << pixel_x(20) << ' ' << pixel_y(ex::spot_row) << '\n'
          << "snapshot 3 @/section.png\n"
          << "command 40182 2\n"
          << "mousedown 2 1 " << pixel_x(6) << ' ' << pixel_y(25) << '\n'
          << "mouseup 2 1 " << pixel_x(18) << ' ' << pixel_y(13) << '\n'
          << "snapshot 4 @/zone.png\nclose 4\n"
          << "command 40190 2\nsnapshot 2 @/omega.png\n"
          << "command 40189 2\nfield 1648 2\nbutton 2024\nsnapshot 2 @/reciprocal.png\n"
          << "close 2\n"
          << "command 40005\n";
        return s.str();
    }
    std::vector<std::string> status(int part) const {
        std::vector<std::string> t;
        for (const std::string& l : journal_)
            if (odx_test::call_is(l, "WindowStatusBarString") && int_arg(l, "part") == part) t.push_back(text_arg(l, "text"));
        return t;
    }
};

// A number of a journal line, quoted or not.
double number(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(" " + key + "=\"?([-+0-9.eE]+)"))) return std::nan("");
    return std::stod(m[1]);
}

std::vector<double> numbers_after_colon(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text.substr(text.find(':') + 1));
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// The pictures of a session: the start screen, the map of the spot's frame (its hottest
// colour at the spot), the cross section's line, and the 3-D view of the zone taken.
void expect_session_pictures(const fs::path& dir, const std::string& prefix) {
    gui::Raster start, map, section, zone;
    for (const char* f : {"start.png", "frame11.png", "section.png", "zone.png", "omega.png", "reciprocal.png"})
        keep_picture(dir / f, prefix + f);
    ASSERT_TRUE(gui::read_png((dir / "start.png").string(), start));
    ASSERT_TRUE(gui::read_png((dir / "frame11.png").string(), map));
    ASSERT_TRUE(gui::read_png((dir / "section.png").string(), section));
    ASSERT_TRUE(gui::read_png((dir / "zone.png").string(), zone));
    ASSERT_EQ(map.width, pane_w);
    ASSERT_EQ(map.height, pane_h);
    long blue = 0;
    for (std::uint32_t p : start.pixels) blue += (p & 0xFFFFFF) == 0x0000FF;
    EXPECT_GT(blue, 500);  // the start screen's texts
    // The frame in contour lines (the preferences' type 1): ten levels between 2 and 5000,
    // all about the spot's 3 x 3 block of 1000 and its 5000. Along the spot's row the
    // outermost line, level 1 (2 + 4998 / 11, in the minimum-z colour), crosses between
    // the block's 1000 and the background's 2: (1000 - 456.18) / 998 of a column beyond it.
    const zentrel::Display_Preferences_Type prefs;
    auto rgb = [](int c) { return static_cast<std::uint32_t>(((c & 255) << 16) | (c & 0xff00) | ((c >> 16) & 255)); };
    const std::uint32_t fg = rgb(prefs.contour_foreground);
    const int row_y = pixel_y(ex::spot_row);
    int outer = -1;
    for (int x = pixel_x(ex::spot_column); x < pixel_x(ex::spot_column + 3); ++x)
        if ((map.at(x, row_y) & 0xFFFFFF) != fg) outer = x;
    const double level1 = 2.0 + 4998.0 / 11.0;
    EXPECT_NEAR(outer, pixel_x(ex::spot_column + 1 + (1000.0 - level1) / 998.0), 2.0);
    EXPECT_EQ(map.at(outer, row_y) & 0xFFFFFF, rgb(prefs.contour_min_z_colour));
    long away = 0, near = 0;
    for (int y = pixel_y(30); y < pixel_y(3); ++y)
        for (int x = pixel_x(3); x < pixel_x(30); ++x) {
            if ((map.at(x, y) & 0xFFFFFF) == fg) continue;
            const bool close = std::abs(x - pixel_x(ex::spot_column)) <= pixel_x(3.2) - pixel_x(1) &&
                               std::abs(y - row_y) <= pixel_y(1) - pixel_y(3.2);
            (close ? near : away) += 1;
        }
    EXPECT_GT(near, 100);
    EXPECT_EQ(away, 0) << "no line away from the spot";
    long line = 0;
    for (std::uint32_t p : section.pixels) line += (p & 0xFFFFFF) == 0x830000;
    EXPECT_GT(line, 40);
    EXPECT_GT(zone.width, 0);
}

TEST_F(DetectorSession, TheSpotNumorIsReadSteppedReadOutAndCut) {
    ASSERT_EQ(run(session()), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    // The viewer opens without its toolbar; the read that ends without error (the green
    // light) shows it, and only then are its check marks set.
    for (const std::string& l : calls("WindowOpenChild")) {
        if (text_arg(l, "title") == "Graphics in 2D") {
            EXPECT_EQ(l.find(" toolbar="), std::string::npos) << l;
        }
    }
    const auto shown = calls("ChildToolbarShow");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(int_arg(shown[0], "handle"), 2);
    EXPECT_EQ(int_arg(shown[0], "toolbar"), 30107);
    EXPECT_EQ(shown[0].find("error="), std::string::npos) << shown[0];
    std::size_t green = journal_.size(), bar = journal_.size(), first_state = journal_.size();
    for (std::size_t i = 0; i < journal_.size(); ++i) {
        const std::string& l = journal_[i];
        if (green == journal_.size() && odx_test::call_is(l, "WDialogPutColour") && int_arg(l, "field") == 1592 &&
            text_arg(l, "colour") == std::to_string(0x00FF00))
            green = i;
        if (bar == journal_.size() && odx_test::call_is(l, "ChildToolbarShow")) bar = i;
        if (first_state == journal_.size() && odx_test::call_is(l, "WToolbarSetState") && int_arg(l, "button") == 40189)
            first_state = i;
    }
    EXPECT_LT(green, bar);
    EXPECT_LT(bar, first_state);
    // "Preferences" opens the root window's preferences on the page of the contour view.
    const auto tabs = calls("WDialogSetTab");
    ASSERT_FALSE(tabs.empty());
    EXPECT_EQ(int_arg(tabs.front(), "field"), 1075);
    EXPECT_EQ(int_arg(tabs.front(), "page"), 125);
    // The status bar below the graphics pane: 45, 25 and 15 % of it and the rest.
    const auto widths = calls("ChildStatusBarWidths");
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(int_arg(widths[0], "handle"), 2);
    EXPECT_EQ(text_arg(widths[0], "widths"), std::to_string(pane_w * 45 / 100) + ',' + std::to_string(pane_w / 4) + ',' +
                                                 std::to_string(pane_w * 15 / 100) + ",-1");
    EXPECT_EQ(widths[0].find("error="), std::string::npos) << widths[0];
    // The frame shown after the read is the one of the largest count; the steps go
    // 12, 13, 12, then back to 11 (later puts are the planes of reciprocal space).
    std::vector<int> frames;
    for (const std::string& l : calls("WDialogPutInteger"))
        if (int_arg(l, "field") == 1586) frames.push_back(int_arg(l, "value"));
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 5), (std::vector<int>{ex::spot_frame, 12, 13, 12, 11}));

    // The cursor over the spot's pixel at the spot's frame reads (1, 2, 3), the first
    // time at frame 12 a little off it.
    const auto hkl = status(1);
    ASSERT_GE(hkl.size(), 2u);
    const std::vector<double> at_spot = numbers_after_colon(hkl.back());
    ASSERT_EQ(at_spot.size(), 3u) << hkl.back();
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(at_spot[std::size_t(a)], ex::spot_hkl[a], 1.5e-3) << a;
    const auto intensity = status(2);
    ASSERT_FALSE(intensity.empty());
    EXPECT_EQ(intensity.back(), " Int=    5000.00");
    EXPECT_EQ(status(3).back().substr(0, 4), " X= ");
    EXPECT_NEAR(std::stod(status(3).back().substr(4)), ex::spot_column, 0.05);
    EXPECT_NEAR(std::stod(status(4).back().substr(4)), ex::spot_row, 0.05);

    // The cross section: 50 points from column 4 to 20 along row 19, its peak at the spot.
    bool section = false;
    for (const std::string& l : calls("IPgXYPairs")) section |= int_arg(l, "count") == 50;
    EXPECT_TRUE(section);

    // The omega scan: one value a frame.
    bool scan = false;
    for (const std::string& l : calls("IPgXYPairs")) scan |= int_arg(l, "count") == ex::frames;
    EXPECT_TRUE(scan);
    // Reciprocal space: the planes of the grid, the one of its largest value shown.
    std::vector<int> planes;
    for (const std::string& l : calls("WDialogPutInteger"))
        if (int_arg(l, "field") == 1596) planes.push_back(int_arg(l, "value"));
    ASSERT_FALSE(planes.empty());
    EXPECT_GT(planes.back(), 2);
    // The plane of the largest value is the spot's l = 3 within one step of the grid.
    std::string cut;
    for (const std::string& l : calls("IPgTitle"))
        if (text_arg(l, "text").find("cut at qL:") != std::string::npos) cut = text_arg(l, "text");
    ASSERT_FALSE(cut.empty());
    const std::size_t steps = screen_.find("h-steps(r.l.u.) :");
    ASSERT_NE(steps, std::string::npos) << screen_;
    const std::vector<double> step = numbers_after_colon(screen_.substr(steps, screen_.find('\n', steps) - steps));
    ASSERT_EQ(step.size(), 3u);
    EXPECT_NEAR(numbers_after_colon(cut).at(0), ex::spot_hkl[2], step[2]) << cut;

    // The 3-D view of the zone of columns 6 to 18 and rows 13 to 25: 169 vertices and 144
    // facets, seen from 3 times the spot's 5000 counts (too far for the surface to cover a
    // pixel of the picture).
    const auto draws = calls("W3dDraw");
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(int_arg(draws.back(), "vertices"), 169);
    EXPECT_EQ(int_arg(draws.back(), "facets"), 144);
    const auto eyes = calls("W3dEye");
    ASSERT_FALSE(eyes.empty());
    EXPECT_NEAR(number(eyes.front(), "z"), 15000.0, 0.5);

    expect_session_pictures(dir_, "headless_");

    // The panel and the progress dialog lay out without overlapping or clipped controls.
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel_detector(), "zentrel_detector.res");
    for (const std::string& f : set.faults) ADD_FAILURE() << f;
    for (const gui::Dialog_Template& d : set.dialogs)
        for (const std::string& f : gui::layout_faults(d)) ADD_FAILURE() << "dialog " << d.id << ": " << f;
}

// The panel and the graphics pane share the viewer's window side by side: the pane is as
// wide as the panel is laid out (no field of the panel stands over the picture), the
// picture begins where the panel ends, and the window is high enough for the whole panel.
TEST_F(DetectorSession, ThePanelAndThePictureShareTheWindowWithoutOverlap) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel_detector(), "zentrel_detector.res");
    const gui::Dialog_Template* panel = nullptr;
    for (const gui::Dialog_Template& d : set.dialogs)
        if (d.id == 165) panel = &d;
    ASSERT_NE(panel, nullptr);
    int right = 0, bottom = 0;
    for (const gui::Field_Template& f : panel->fields) {
        right = std::max(right, f.x + f.width);
        bottom = std::max(bottom, f.y + f.height);
    }
    ASSERT_LE(right, panel->width);
    ASSERT_EQ(run("command 40169\nsnapshot 2 @/start.png\nclose 2\ncommand 40005\n"), 0) << screen_;
    const auto panes = calls("WindowPaneDialog");
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_EQ(int_arg(panes[0], "dialog"), 165);
    const int pane = int_arg(panes[0], "width");
    EXPECT_GE(pane, panel->width) << "the panel is laid out " << panel->width << " pixels wide";
    // The child window: the panel's height fits between its toolbar and its status bar.
    int height = -1, width = -1;
    for (const std::string& l : calls("WindowOpenChild"))
        if (text_arg(l, "title") == "Graphics in 2D") height = int_arg(l, "height"), width = int_arg(l, "width");
    ASSERT_GT(height, 0);
    EXPECT_GE(height - gui::toolbar_height - gui::status_bar_height, bottom) << "the panel is " << bottom << " pixels high";
    EXPECT_TRUE(calls("ChildToolbarShow").empty()) << "no toolbar before a read";
    // The start screen is drawn in the rest: as wide as the window less the panel.
    gui::Raster start;
    ASSERT_TRUE(gui::read_png((dir_ / "start.png").string(), start));
    EXPECT_EQ(start.width, width - pane);
}

// The side windows close when their view is switched off or the other one on, so that
// there is never more than one; "Omega Scan" sets the frame to 1 and greys the frame
// field and buttons, "Contour Plot" makes them usable again and shows the numor.
TEST_F(DetectorSession, SideWindowsCloseWithTheirToolbarButtonAndTheViewsSetTheFramePanel) {
    std::ostringstream s;
    const auto zone = [&] {
        s << "mousedown 2 1 " << pixel_x(6) << ' ' << pixel_y(25) << "\nmouseup 2 1 " << pixel_x(18) << ' ' << pixel_y(13)
          << '\n';
    };
    s << "command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nbutton 1584\n";
    s << "command 40182 2\n";
    zone();
    s << "close 3\ncommand 40182 2\ncommand 40182 2\n";
    zone();
    s << "close 3\ncommand 40181 2\n"
      << "mousedown 2 1 " << pixel_x(4) << ' ' << pixel_y(ex::spot_row) << "\nmouseup 2 1 " << pixel_x(20) << ' '
      << pixel_y(ex::spot_row) << '\n'
      << "command 40181 2\n"
      << "command 40190 2\nsnapshot 2 @/omega_panel.png\ncommand 40189 2\nclose 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    // Opened (O) and closed (C) side windows, in order, until the viewer closes.
    std::map<int, bool> side;
    std::string events;
    int after_viewer = -1;
    for (std::size_t k = 0; k < journal_.size(); ++k) {
        const std::string& l = journal_[k];
        if (odx_test::call_is(l, "WindowOpenChild")) {
            const std::string title = text_arg(l, "title");
            if (title == "3D View" || title == "Cross Section") {
                side[int_arg(l, "handle")] = true;
                events += 'O';
            }
        } else if (odx_test::call_is(l, "WindowCloseChild")) {
            const int h = int_arg(l, "handle");
            if (side.erase(h)) events += 'C';
            if (h == 2 && after_viewer < 0) after_viewer = int(k);
        }
    }
    // The 3-D view of a zone keeps the program until its window is closed; the cross
    // section switched off closes its window.
    EXPECT_EQ(events, "OCOCOC") << "3-D view closed, again, cross section off";
    // The frame panel: the last two states of the frame field and of "^" are the omega
    // scan's (disabled) and the contour's (enabled), the numor shown after them.
    std::map<int, std::vector<int>> states;
    std::size_t last_state = 0, last_numor = 0;
    for (std::size_t k = 0; k < journal_.size(); ++k) {
        const std::string& l = journal_[k];
        if (odx_test::call_is(l, "WDialogFieldState") && (int_arg(l, "field") == 1586 || int_arg(l, "field") == 2024)) {
            states[int_arg(l, "field")].push_back(int_arg(l, "value"));
            last_state = k;
        }
        if (odx_test::call_is(l, "WDialogPutString") && int_arg(l, "field") == 1587) last_numor = k;
    }
    for (int f : {1586, 2024}) {
        ASSERT_GE(states[f].size(), 2u) << f;
        EXPECT_EQ(std::vector<int>(states[f].end() - 2, states[f].end()), (std::vector<int>{gui::FieldDisabled, gui::FieldEnabled}))
            << f;
    }
    EXPECT_GT(last_numor, last_state) << "the numor information shown again for the contour map";
    std::vector<int> frames;
    for (const std::string& l : calls("WDialogPutInteger"))
        if (int_arg(l, "field") == 1586) frames.push_back(int_arg(l, "value"));
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], 1) << "the omega scan's frame";
    EXPECT_EQ(frames.back(), ex::spot_frame) << "back at the frame of the largest count";
    keep_picture(dir_ / "omega_panel.png", "side_windows_omega_panel.png");
}

// The omega-scan graph's read-out keeps the numbers right-aligned in their fields; in
// reciprocal space the numor information gives the plane count, while the angles, the
// wavelength and the scan type stay those of the last frame shown in detector space.
TEST_F(DetectorSession, OmegaReadOutAndTheNumorInformationOfReciprocalSpace) {
    // Frame 15 of 20 across the graph's area (0.15 to 0.9 of the pane), half-way up.
    const int omega_x = int(std::lround((0.15 + 14.0 / 19.0 * 0.75) * pane_w)), omega_y = pane_h / 2;
    std::ostringstream s;
    s << "command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nbutton 1584\n"
      << "command 40190 2\nmousemove 2 " << omega_x << ' ' << omega_y << '\n'
      << "command 40189 2\nfield 1648 2\ncommand 40189 2\nclose 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    ASSERT_FALSE(status(1).empty());
    EXPECT_EQ(status(1).back(), " Numor=     4711");
    EXPECT_EQ(status(2).back(), " Frame=   15");
    const std::string in = status(3).back();
    EXPECT_EQ(in.substr(0, 6), " Int= ");
    EXPECT_EQ(in.size(), 16u) << in;
    EXPECT_EQ((in + "????????").substr(6, 2), "  ") << "right-aligned in ten columns: " << in;

    std::size_t reciprocal = 0;
    for (std::size_t k = 0; k < journal_.size(); ++k)
        if (odx_test::call_is(journal_[k], "WDialogGetOption") && int_arg(journal_[k], "field") == 1648) reciprocal = k;
    ASSERT_GT(reciprocal, 0u);
    std::string angles_before;
    int frames_field = -1;
    bool shown_again = false;
    for (std::size_t k = 0; k < journal_.size(); ++k) {
        const std::string& l = journal_[k];
        const int field = int_arg(l, "field");
        if (k < reciprocal) {
            if (odx_test::call_is(l, "WDialogPutString") && field == 1589) angles_before = text_arg(l, "text");
            continue;
        }
        if (odx_test::call_is(l, "WDialogPutString")) {
            EXPECT_TRUE(field != 1589 && field != 1590) << l;
            shown_again |= field == 1587;
        }
        if (odx_test::call_is(l, "WDialogPutReal")) {
            EXPECT_NE(field, 1591) << l;
        }
        if (odx_test::call_is(l, "WDialogPutInteger") && field == 1596) frames_field = int_arg(l, "value");
    }
    EXPECT_TRUE(shown_again) << "the contour map in reciprocal space shows the numor again";
    // The numor found by the read sets the range of the frame field to its frames.
    std::vector<std::string> ranges;
    for (const std::string& l : calls("WDialogRangeInteger"))
        if (int_arg(l, "field") == 1586) ranges.push_back(std::to_string(int_arg(l, "minimum")) + ".." + std::to_string(int_arg(l, "maximum")));
    EXPECT_EQ(ranges, (std::vector<std::string>{"1.." + std::to_string(ex::frames)}));
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The frame of the largest count: omega 10 + 10 x 0.2 degrees, the others the numor's.
    EXPECT_EQ(angles_before, rt::format("(4F12.4)", ex::gamma, ex::omega0 + 10 * ex::domega, ex::chi, ex::phi).substr(0));
    EXPECT_GT(frames_field, 2);
    EXPECT_NE(frames_field, ex::frames) << "the planes of the grid, not the frames of the numor";
}

// "Load instrument settings" enables the instrument file's field and its "..." button;
// unticked, both are disabled.
TEST_F(DetectorSession, TheInstrumentFileFieldIsEnabledWithItsCheckBox) {
    ASSERT_EQ(run("command 40169\nfield 1656 1\nfield 1656 0\nclose 2\ncommand 40005\n"), 0) << screen_;
    std::vector<int> field, button;
    for (const std::string& l : calls("WDialogFieldState")) {
        if (int_arg(l, "field") == 1657) field.push_back(int_arg(l, "value"));
        if (int_arg(l, "field") == 1658) button.push_back(int_arg(l, "value"));
    }
    EXPECT_EQ(field, (std::vector<int>{gui::FieldReadOnly, gui::FieldEnabled, gui::FieldDisabled}));
    EXPECT_EQ(button, (std::vector<int>{gui::FieldEnabled, gui::FieldDisabled}));
}

// With the cross section chosen, a display choice leaves the pane in the map's frame: its
// area, the map's graph units and z range; a cursor over the spot still reads the spot's
// pixel.
TEST_F(DetectorSession, TheDisplayChoiceLeavesThePaneInTheMapsFrame) {
    std::ostringstream s;
    s << "command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nbutton 1584\n"
      << "command 40181 2\nfield 1648 1\n"
      << "mousemove 2 " << pixel_x(ex::spot_column) << ' ' << pixel_y(ex::spot_row) << '\n'
      << "close 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    std::size_t choice = 0;
    for (std::size_t k = 0; k < journal_.size(); ++k)
        if (odx_test::call_is(journal_[k], "WDialogGetOption") && int_arg(journal_[k], "field") == 1648) choice = k;
    ASSERT_GT(choice, 0u);
    std::string area, units, z;
    for (std::size_t k = choice; k < journal_.size(); ++k) {
        const std::string& l = journal_[k];
        if (odx_test::call_is(l, "WindowStatusBarString")) break;  // the cursor's read-out
        if (odx_test::call_is(l, "IGrArea")) area = l;
        if (odx_test::call_is(l, "IPgUnits")) units = l;
        if (odx_test::call_is(l, "IPgUnitsZ")) z = l;
    }
    ASSERT_FALSE(area.empty());
    // The map's frame: side margins equal to the bottom one.
    EXPECT_NEAR(number(area, "x1"), 0.15, 1e-6) << area;
    EXPECT_NEAR(number(area, "y1"), 0.15, 1e-6) << area;
    EXPECT_NEAR(number(area, "x2"), 0.85, 1e-6) << area;
    EXPECT_NEAR(number(area, "y2"), 0.85, 1e-6) << area;
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(number(units, "xmin"), 1.0) << units;
    EXPECT_EQ(number(units, "xmax"), 32.0) << units;
    EXPECT_EQ(number(units, "ymax"), 32.0) << units;
    EXPECT_FALSE(z.empty());
    ASSERT_FALSE(status(3).empty());
    EXPECT_NEAR(std::stod(status(3).back().substr(4)), ex::spot_column, 0.05) << status(3).back();
    EXPECT_NEAR(std::stod(status(4).back().substr(4)), ex::spot_row, 0.05) << status(4).back();
}

// A scale chosen while a cross section is shown redraws the map and the section and
// leaves the pane in the map's frame (area, graph units, z range), as the display choice
// does; the cursor over the spot still reads the spot's pixel.
TEST_F(DetectorSession, AScaleChosenWithTheCrossSectionLeavesThePaneInTheMapsFrame) {
    std::ostringstream s;
    s << "command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nbutton 1584\n"
      << "command 40181 2\n"
      << "mousedown 2 1 " << pixel_x(4) << ' ' << pixel_y(ex::spot_row) << "\nmouseup 2 1 " << pixel_x(20) << ' '
      << pixel_y(ex::spot_row) << '\n'
      << "command 40185 2\n"
      << "mousemove 2 " << pixel_x(ex::spot_column) << ' ' << pixel_y(ex::spot_row) << '\n'
      << "close 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The last graphics set-up before the cursor's read-out.
    std::size_t readout = 0;
    for (std::size_t k = 0; k < journal_.size(); ++k)
        if (odx_test::call_is(journal_[k], "WindowStatusBarString") && int_arg(journal_[k], "part") == 3) readout = k;
    ASSERT_GT(readout, 0u);
    std::string area, units, z;
    int sections = 0;
    for (std::size_t k = 0; k < readout; ++k) {
        const std::string& l = journal_[k];
        if (odx_test::call_is(l, "IGrArea")) area = l;
        if (odx_test::call_is(l, "IPgUnits")) units = l;
        if (odx_test::call_is(l, "IPgUnitsZ")) z = l;
        if (odx_test::call_is(l, "IGrSelect") && int_arg(l, "handle") == 3) ++sections;
    }
    EXPECT_GE(sections, 2) << "the section drawn after the drag and again with the new scale";
    ASSERT_FALSE(area.empty());
    EXPECT_NEAR(number(area, "x1"), 0.15, 1e-6) << area;
    EXPECT_NEAR(number(area, "y1"), 0.15, 1e-6) << area;
    EXPECT_NEAR(number(area, "x2"), 0.85, 1e-6) << area;
    EXPECT_NEAR(number(area, "y2"), 0.85, 1e-6) << area;
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(number(units, "xmin"), 1.0) << units;
    EXPECT_EQ(number(units, "xmax"), 32.0) << units;
    EXPECT_EQ(number(units, "ymax"), 32.0) << units;
    EXPECT_FALSE(z.empty());
    ASSERT_FALSE(status(3).empty());
    EXPECT_NEAR(std::stod(status(3).back().substr(4)), ex::spot_column, 0.05) << status(3).back();
    EXPECT_NEAR(std::stod(status(4).back().substr(4)), ex::spot_row, 0.05) << status(4).back();
}

// While the omega scan is shown, "Cross Section Plot" and "3D Plot" do nothing: the cross
// section's window, left open by "Omega Scan", stays open with its section.
TEST_F(DetectorSession, TheSideButtonsDuringTheOmegaScanLeaveTheSectionWindowOpen) {
    std::ostringstream s;
    s << "command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nbutton 1584\n"
      << "command 40181 2\n"
      << "mousedown 2 1 " << pixel_x(4) << ' ' << pixel_y(ex::spot_row) << "\nmouseup 2 1 " << pixel_x(20) << ' '
      << pixel_y(ex::spot_row) << '\n'
      << "command 40190 2\ncommand 40181 2\ncommand 40182 2\n"
      << "snapshot 3 @/kept_section.png\n"
      << "close 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    int closed_before_viewer = 0;
    for (const std::string& l : journal_) {
        if (!odx_test::call_is(l, "WindowCloseChild")) continue;
        if (int_arg(l, "handle") == 2) break;
        ++closed_before_viewer;
    }
    // Only the viewer's own close takes the section window with it.
    EXPECT_EQ(closed_before_viewer, 1);
    gui::Raster section;
    ASSERT_TRUE(gui::read_png((dir_ / "kept_section.png").string(), section)) << screen_;
    long line = 0;
    for (std::uint32_t p : section.pixels) line += (p & 0xFFFFFF) == 0x830000;
    EXPECT_GT(line, 40);
}

// A numor that cannot be read is reported in an information box while the progress
// dialog is still open; the numors read before it stay, and nothing is drawn.
TEST_F(DetectorSession, AnUnreadableNumorIsReportedWhileTheProgressIsShown) {
    std::ofstream(dir_ / "numors" / "004712") << "not a numor\n";
    ASSERT_EQ(run("command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nfield 1582 4711\nfield 1583 4712\n"
                  "button 1584\nclose 2\ncommand 40005\n"),
              0)
        << screen_;
    int box = -1, unloaded = -1, progress = -1;
    for (int k = 0; k < int(journal_.size()); ++k) {
        const std::string& l = journal_[std::size_t(k)];
        if (odx_test::call_is(l, "WMessageBox") && text_arg(l, "title") == "Information Message" &&
            text_arg(l, "message") != " Leaving 2D mode" && box < 0)
            box = k;
        if (odx_test::call_is(l, "WDialogPutProgressBar")) progress = k;
        if (odx_test::call_is(l, "WDialogUnload") && progress >= 0 && unloaded < 0) unloaded = k;
    }
    ASSERT_GE(box, 0) << "the numor module's message";
    EXPECT_GT(box, progress);
    EXPECT_LT(box, unloaded) << "shown before the progress dialog goes";
    EXPECT_TRUE(puts(1587).empty()) << "the read ends at its error: no numor shown";
}

// A range read backwards is refused with its message; nothing is read and the numor
// field is given no range.
TEST_F(DetectorSession, ARangeReadBackwardsIsRefused) {
    write_spot_numor((dir_ / "numors" / "004712").string(), 4712);
    ASSERT_EQ(run("command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nfield 1582 4712\nfield 1583 4711\n"
                  "button 1584\nclose 2\ncommand 40005\n"),
              0)
        << screen_;
    bool refused = false;
    for (const std::string& b : boxes()) refused |= b == "Information Message: No Numors for allocating are present!!!";
    EXPECT_TRUE(refused);
    // The refusal goes on as a read without error: the indicator turns green, the numor
    // fields are enabled, and with no list read before nothing is shown.
    bool green = false;
    for (const std::string& l : calls("WDialogPutColour")) green |= int_arg(l, "field") == 1592 && text_arg(l, "colour") == "65280";
    EXPECT_TRUE(green);
    EXPECT_TRUE(calls("WDialogRangeInteger").size() > 0);
    for (const std::string& l : calls("WDialogRangeInteger")) {
        EXPECT_NE(int_arg(l, "field"), 1585) << l;
        EXPECT_EQ(l.find("error="), std::string::npos) << l;
    }
    EXPECT_TRUE(puts(1587).empty()) << "no numor shown";
}

// A search by numor alone: the year and the cycle lists start at "----" and "---", so that
// the numor is found in the data folder without them and becomes the range read.
TEST_F(DetectorSession, ASearchByNumorAloneFindsItWithoutYearOrCycle) {
    // The archive of the instrument: data/sck/sck_<second digit>/<six digits>.
    fs::create_directories(dir_ / "archive" / "data" / "sck" / "sck_0");
    write_spot_numor((dir_ / "archive" / "data" / "sck" / "sck_0" / "004711").string(), 4711);
    setenv("KVQDATA", (dir_ / "archive").c_str(), 1);
    setenv("TEMP", dir_.c_str(), 1);
    ASSERT_EQ(run("command 40169\nfield 1577 3\nfield 1620 4711\nbutton 1628\nbutton 1584\nclose 2\ncommand 40005\n"), 0)
        << screen_;
    unsetenv("TEMP");
    for (const std::string& b : boxes()) EXPECT_EQ(b.find("Select a Year"), std::string::npos) << b;
    std::vector<int> from;
    for (const std::string& l : calls("WDialogPutInteger"))
        if (int_arg(l, "field") == 1582) from.push_back(int_arg(l, "value"));
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(from.back(), 4711);
    EXPECT_FALSE(puts(1587).empty()) << "the numor read and shown";
}

// The zone's 3-D view (the third window, 220 pixels wide) in blue: the cells at (column,
// row, count) seen from 3 times the largest count of the map (a spot of 20 counts: 60 units)
// along R's third column, aimed at the zone's centre; turned by a drag (180 degrees over
// the width: 110 pixels to the left turn the eye a quarter round about y, from the z axis
// to the x axis) and moved 5 units nearer or farther a wheel step.
TEST_F(DetectorSession, TheZoneViewTurnsWithADragAndZoomsWithTheWheel) {
    if (!gui::gl_available()) GTEST_SKIP() << "no OpenGL";
    write_spot_numor((dir_ / "numors" / "004711").string(), 4711, 20);
    std::ostringstream s;
    s << "command 40169\nfield 1577 3\nbutton 1578\nfile @/numors\nbutton 1584\ncommand 40182 2\n"
      << "mousedown 2 1 " << pixel_x(6) << ' ' << pixel_y(25) << "\nmouseup 2 1 " << pixel_x(18) << ' ' << pixel_y(13) << '\n'
      << "snapshot 3 @/zone_start.png\n"
      << "mousedown 3 1 160 100\nmousemove 3 105 100\nmousemove 3 50 100\nmouseup 3 1 50 100\nmousemove 3 10 100\n"
      << "snapshot 3 @/zone_turned.png\n"
      << "mousedown 3 4 50 100\nmousedown 3 5 50 100\nmousedown 3 5 50 100\ncommand 40190 2\nclose 2\ncommand 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // While the view is open the viewer's commands wait: the omega scan is not drawn, and
    // the close request (of the viewer's window) closes the view.
    for (const std::string& l : calls("IPgTitle")) EXPECT_EQ(text_arg(l, "text").find("Omega Scan"), std::string::npos) << l;
    bool view_closed = false;
    for (const std::string& l : calls("WindowCloseChild")) view_closed |= int_arg(l, "handle") == 3;
    EXPECT_TRUE(view_closed);
    bool blue = false;
    for (const std::string& l : calls("W3dMaterial"))
        blue |= int_arg(l, "material") == 1 && int_arg(l, "red") == 0 && int_arg(l, "green") == 0 && int_arg(l, "blue") == 255;
    EXPECT_TRUE(blue);
    std::vector<std::array<double, 3>> eyes;
    for (const std::string& l : calls("W3dEye")) {
        eyes.push_back({number(l, "x"), number(l, "y"), number(l, "z")});
        // The zone from column 6 to 18 and row 13 to 25: its centre.
        EXPECT_NEAR(number(l, "aim_x"), 12.0, 0.3) << l;
        EXPECT_NEAR(number(l, "aim_y"), 19.0, 0.3) << l;
        EXPECT_EQ(number(l, "aim_z"), 0.0) << l;
    }
    // Built, two moves of the drag (the move after the release turns nothing), one wheel
    // step in and two out.
    ASSERT_EQ(eyes.size(), 6u);
    const std::array<std::array<double, 3>, 6> expected{{{0, 0, 60},
                                                          {60 * std::sin(45 * M_PI / 180), 0, 60 * std::cos(45 * M_PI / 180)},
                                                          {60, 0, 0},
                                                          {55, 0, 0},
                                                          {60, 0, 0},
                                                          {65, 0, 0}}};
    for (std::size_t k = 0; k < eyes.size(); ++k)
        for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(eyes[k][a], expected[k][a], 0.05) << k << ' ' << a;
    gui::Raster start, turned;
    ASSERT_TRUE(gui::read_png((dir_ / "zone_start.png").string(), start));
    ASSERT_TRUE(gui::read_png((dir_ / "zone_turned.png").string(), turned));
    keep_picture(dir_ / "zone_start.png", "zone_view_start.png");
    keep_picture(dir_ / "zone_turned.png", "zone_view_turned.png");
    EXPECT_NE(start.pixels, turned.pixels);
    long bluish = 0;
    for (std::uint32_t p : start.pixels) bluish += (p & 0xFF) > 2 * ((p >> 16) & 0xFF) + 40;
    EXPECT_GT(bluish, 2000) << "the blue surface";
}

// The viewer's loop takes push buttons and field changes by their kind alone: a press and
// a change naming another dialog are handled as the panel's (the press of "Preferences"
// opens the preferences on the contour page, the change of the instrument-file box sets
// the state of the fields it governs).
TEST_F(DetectorSession, PanelButtonsAndFieldChangesGoByKindWhateverDialogTheyName) {
    ASSERT_EQ(run("command 40169\nin 128 button 1597\nbutton 2\nin 128 field 1656 1\nclose 2\ncommand 40005\n"), 0)
        << screen_;
    const auto tabs = calls("WDialogSetTab");
    ASSERT_FALSE(tabs.empty()) << "no preferences";
    EXPECT_EQ(int_arg(tabs.front(), "page"), 125);
    int change = -1, governed = -1;
    for (int k = 0; k < int(journal_.size()); ++k) {
        const std::string& l = journal_[std::size_t(k)];
        if (odx_test::call_is(l, "WMessage") && int_arg(l, "type") == gui::FieldChanged && int_arg(l, "value1") == 1656)
            change = k;
        if (change >= 0 && governed < 0 && odx_test::call_is(l, "WDialogFieldState") && int_arg(l, "field") == 1658)
            governed = k;
    }
    ASSERT_GE(change, 0);
    EXPECT_GT(governed, change) << "the change of 1656 went unheard";
}

// A close request of the main window leaves the viewer as it is; its own close request
// ends the mode: the information box, then the viewer closed. Headless and on FLTK with
// the same journal.
TEST_F(DetectorSession, OnlyTheViewersOwnCloseRequestLeavesTheMode) {
    const std::string script = "command 40169\nclose\nsnapshot 2 @/still.png\nfield 1577 3\nclose 2\ncommand 40005\n";
    auto check = [&] {
        const int close = gui::CloseRequest;
        int root_close = -1, viewer_close = -1, box = -1, viewer_closed = -1, field = -1;
        for (int k = 0; k < int(journal_.size()); ++k) {
            const std::string& l = journal_[std::size_t(k)];
            if (odx_test::call_is(l, "WMessage") && int_arg(l, "type") == close && root_close < 0 && int_arg(l, "win") == 0)
                root_close = k;
            if (odx_test::call_is(l, "WMessage") && int_arg(l, "type") == close && int_arg(l, "win") == 2) viewer_close = k;
            if (odx_test::call_is(l, "WMessage") && int_arg(l, "type") == gui::FieldChanged && int_arg(l, "value1") == 1577)
                field = k;
            if (odx_test::call_is(l, "WMessageBox") && text_arg(l, "message") == " Leaving 2D mode") box = k;
            if (odx_test::call_is(l, "WindowCloseChild") && int_arg(l, "handle") == 2 && viewer_closed < 0) viewer_closed = k;
        }
        ASSERT_GE(root_close, 0);
        ASSERT_GE(viewer_close, 0);
        EXPECT_GT(field, root_close) << "the panel still takes its fields";
        EXPECT_GT(box, viewer_close) << "left at the main window's close request";
        EXPECT_GT(viewer_closed, box);
        EXPECT_TRUE(fs::exists(dir_ / "still.png")) << "no viewer after the main window's close request";
    };
    ASSERT_EQ(run(script), 0) << screen_;
    check();
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    prepare();
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
    check();
}

// A headless session whose script ends while the viewer is open ends all the same.
TEST_F(DetectorSession, ASessionEndingInTheViewerEnds) {
    ASSERT_EQ(run("command 40169\nclose\n"), 0) << screen_;
    int box = 0;
    for (const std::string& l : calls("WMessageBox"))
        box += text_arg(l, "message") == " Leaving 2D mode" && text_arg(l, "title") == "Information Message";
    EXPECT_EQ(box, 1) << "the library's information box";
}

TEST_F(DetectorSession, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run(session()), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare();
    ASSERT_EQ(run(session(), "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    expect_session_pictures(dir_, "fltk_");
}

// A session that reads two numors of a range of three with the progress dialog open and
// then replaces their UB matrix by one pasted into "Read UB-matrix": the cursor over the
// spot reads (1,2,3) under the numors' own matrix, half of it under twice that matrix,
// and (1,2,3) again under the matrix pasted from a file.
class DetectorUBSession : public DetectorSession {
protected:
    void prepare_ub() {
        write_spot_numor((dir_ / "numors" / "004713").string(), 4713);
        std::ofstream out(dir_ / "ub.txt");
        out << std::setprecision(9);
        for (const auto& row : ex::ub) out << row[0] << ' ' << row[1] << ' ' << row[2] << '\n';
    }
    // The file's text as pasted into the field: its line ends as "\n" of the script.
    std::string pasted(double factor) const {
        std::ifstream in(dir_ / "ub.txt");
        std::string t, line;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            if (!t.empty()) t += "\\n";
            for (double v; row >> v;) t += std::to_string(v * factor) + ' ';
        }
        return t;
    }
    std::string session() const {
        const std::string spot = "mousemove 2 " + std::to_string(pixel_x(ex::spot_column)) + ' ' +
                                 std::to_string(pixel_y(ex::spot_row)) + '\n';
        std::ostringstream s;
        s << "command 40169\n"
          << "field 1577 3\n"
          << "button 1578\nfile @/numors\n"
          << "field 1583 4713\n"
          << "button 1584\n"
          << spot
          << "button 1654\nfield 1655 " << pasted(2.0) << "\ndialogsnapshot 181 @/ub.png\nbutton 1\n"
          << "button 2021\n"
          << spot
          << "button 1654\nfield 1655 " << pasted(1.0) << "\nbutton 1\n"
          << "button 2023\n"
          << spot
          << "button 1654\nfield 1655 1 2 3\nbutton 1\n"
          << "button 1654\nfield 1655 " << pasted(3.0) << "\\n\nbutton 1\n"
          << "button 1654\nbutton 2\n"
          << "close 2\n"
          << "command 40005\n";
        return s.str();
    }
    void check_journal() const {
        // The progress dialog: shown beside the viewer while reading, its bar over the
        // range of three numbers, moved once a numor read (two files), then unloaded.
        std::vector<std::string> progress;
        for (const std::string& l : journal_) {
            if ((odx_test::call_is(l, "WDialogLoad") || odx_test::call_is(l, "WDialogShow") ||
                 odx_test::call_is(l, "WDialogUnload")) && int_arg(l, "dialog") == 166)
                progress.push_back(l.substr(0, l.find(' ')) + ' ' + std::to_string(int_arg(l, "type")));
            if (odx_test::call_is(l, "WDialogRangeInteger") && int_arg(l, "field") == 1595)
                progress.push_back("range " + std::to_string(int_arg(l, "minimum")) + ' ' + std::to_string(int_arg(l, "maximum")));
            if (odx_test::call_is(l, "WDialogPutProgressBar"))
                progress.push_back("bar " + std::to_string(int_arg(l, "field")) + ' ' + std::to_string(int_arg(l, "value")));
        }
        ASSERT_EQ(progress.size(), 6u);
        EXPECT_NE(progress[0].find("WDialogLoad"), std::string::npos) << progress[0];
        EXPECT_NE(progress[1].find("WDialogShow 3"), std::string::npos) << progress[1];
        EXPECT_EQ(std::vector<std::string>(progress.begin() + 2, progress.begin() + 5),
                  (std::vector<std::string>{"range 1 3", "bar 1595 1", "bar 1595 2"}));
        EXPECT_NE(progress[5].find("WDialogUnload"), std::string::npos) << progress[5];

        // The cursor's (h,k,l) over the spot under each matrix.
        std::vector<std::string> hkl;
        for (const std::string& l : journal_)
            if (odx_test::call_is(l, "WindowStatusBarString") && int_arg(l, "part") == 1 &&
                text_arg(l, "text").find("(h,k,l)") != std::string::npos)
                hkl.push_back(text_arg(l, "text"));
        ASSERT_EQ(hkl.size(), 3u);
        for (std::size_t r = 0; r < 3; ++r) {
            const std::vector<double> v = numbers_after_colon(hkl[r]);
            ASSERT_EQ(v.size(), 3u) << hkl[r];
            const double f = r == 1 ? 0.5 : 1.0;
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(v[std::size_t(a)], f * ex::spot_hkl[a], 1.5e-3) << r << ' ' << a;
        }
        // The dialog opens on the numor's matrix, then on the one typed last.
        std::vector<std::string> shown;
        for (const std::string& l : calls("WDialogPutString"))
            if (int_arg(l, "field") == 1655) shown.push_back(text_arg(l, "text"));
        ASSERT_EQ(shown.size(), 5u);
        EXPECT_EQ(shown[0].substr(0, 31), "  0.126489  0.103270  0.074428\n");
        EXPECT_EQ(shown[1].substr(0, 31), "  0.252977  0.206540  0.148856\n");
        EXPECT_EQ(shown[2], shown[0]);
        // A text of one row is refused, its row taken as the third; a matrix ending in a
        // line end is refused too (its third row is the empty text after that line end),
        // its first two rows taken. Cancel shows nothing.
        EXPECT_EQ(shown[3].substr(0, 62), shown[0].substr(0, 62));
        EXPECT_EQ(shown[3].substr(62), "  1.000000  2.000000  3.000000");
        EXPECT_EQ(shown[4].substr(0, 31), "  0.379466  0.309810  0.223284\n");
        EXPECT_EQ(shown[4].substr(62), "  1.000000  2.000000  3.000000");
        int refused = 0;
        for (const std::string& l : calls("WMessageBox")) refused += text_arg(l, "message") == " Error reading the UB-Matrix";
        EXPECT_EQ(refused, 2);
    }
    // The dialog as typed into: its texts and the three rows of the field.
    void check_picture(const std::string& prefix) const {
        keep_picture(dir_ / "ub.png", prefix + "ub.png");
        gui::Raster ub;
        ASSERT_TRUE(gui::read_png((dir_ / "ub.png").string(), ub));
        std::map<std::uint32_t, long> colours;
        long dark = 0;
        for (std::uint32_t p : ub.pixels) {
            ++colours[p & 0xFFFFFF];
            dark += (p & 0xFFFFFF) == 0;
        }
        EXPECT_GT(colours.size(), 2u);
        EXPECT_GT(dark, 300);
    }
};

TEST_F(DetectorUBSession, ReadsWithProgressAndTakesAPastedUBMatrix) {
    prepare_ub();
    ASSERT_EQ(run(session()), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    check_journal();
    check_picture("headless_");
}

TEST_F(DetectorUBSession, UnderXvfbTheFltkBackendKeepsTheJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    prepare_ub();
    ASSERT_EQ(run(session()), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare();
    prepare_ub();
    ASSERT_EQ(run(session(), "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    check_journal();
    check_picture("fltk_");
}

}  // namespace
