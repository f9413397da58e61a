// End-to-end sessions of Zentrel's area-detector viewer: the built program enters the
// viewer from its File menu, reads the synthetic SCK numor of a spot at (1,2,3) from its
// folder, steps through the frames, reads the (h,k,l) under the cursor, draws a cross
// section through the spot and the 3-D view of a zone around it; headless and on FLTK
// under Xvfb with the same journal, and the pictures checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/backend.h"
#include "gui/kit.h"
#include "gui/kit_model.h"
#include "gui/kit_resources.h"
#include "spot_numor.h"
#include "test_support/window_session.h"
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
          << "snapshot 4 @/zone.png\n"
          << "command 40190 2\nsnapshot 2 @/omega.png\n"
          << "command 40189 2\nfield 1648 2\nbutton 2024\nsnapshot 2 @/reciprocal.png\n"
          << "close\n"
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

std::vector<double> numbers_after_colon(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text.substr(text.find(':') + 1));
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// The pictures of a session: the start screen, the map of the spot's frame (its hottest
// colour at the spot), the cross section's line and the 3-D view of the zone.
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
    // The spot's cell is the one of the largest value: it differs from the cells two away.
    const std::uint32_t spot = map.at(pixel_x(ex::spot_column), pixel_y(ex::spot_row)) & 0xFFFFFF;
    EXPECT_NE(spot, map.at(pixel_x(ex::spot_column + 3), pixel_y(ex::spot_row)) & 0xFFFFFF);
    EXPECT_NE(spot, map.at(pixel_x(ex::spot_column), pixel_y(ex::spot_row - 3)) & 0xFFFFFF);
    EXPECT_EQ(map.at(pixel_x(ex::spot_column + 3), pixel_y(ex::spot_row)) & 0xFFFFFF,
              map.at(pixel_x(ex::spot_column - 5), pixel_y(ex::spot_row + 5)) & 0xFFFFFF);  // background
    long line = 0;
    for (std::uint32_t p : section.pixels) line += (p & 0xFFFFFF) == 0x830000;
    EXPECT_GT(line, 40);
    std::map<std::uint32_t, long> shades;
    for (std::uint32_t p : zone.pixels) ++shades[p & 0xFFFFFF];
    EXPECT_GT(shades.size(), 20u);  // a lit surface
}

TEST_F(DetectorSession, TheSpotNumorIsReadSteppedReadOutAndCut) {
    ASSERT_EQ(run(session()), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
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

    // The 3-D view of the zone: a surface of the zone's cells.
    const auto draws = calls("W3dDraw");
    ASSERT_FALSE(draws.empty());
    EXPECT_GT(int_arg(draws.back(), "facets"), 100);

    expect_session_pictures(dir_, "headless_");

    // The panel and the progress dialog lay out without overlapping or clipped controls.
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel_detector(), "zentrel_detector.res");
    for (const std::string& f : set.faults) ADD_FAILURE() << f;
    for (const gui::Dialog_Template& d : set.dialogs)
        for (const std::string& f : gui::layout_faults(d)) ADD_FAILURE() << "dialog " << d.id << ": " << f;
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
    for (auto* j : {&headless, &fltk})
        for (std::string& l : *j) l = std::regex_replace(l, std::regex(root_.string() + "/(run|xvfb)"), "@");
    EXPECT_EQ(fltk, headless);
    expect_session_pictures(dir_, "fltk_");
}

}  // namespace
