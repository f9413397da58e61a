// End-to-end sessions of Zentrel: the built binary on the engine's profile files of the
// bundled garnet and NaCaAlF examples, driven by scripts of events on the headless
// backend (and on FLTK under Xvfb): the window, the status parts, the zoom by a drag, the
// reflection under the cursor, the exports and the directory file; the snapshots of the
// plot with its default colours and one row of ticks per phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "zentrel_session_support.h"
#include "zentrel/preferences.h"
#include "zentrel/prf_profile.h"
#include "zentrel/profile_file_reader.h"
#include "zentrel_resources.h"

namespace {

namespace fs = std::filesystem;
using odx_test::call_is;
using odx_test::text_arg;
using odx_test::tool_exists;
using odx_test::trim;

// The engine's profile files, written once by korvcon for the suite.
fs::path engine_dir() {
    static const fs::path dir = [] {
        const fs::path d = fs::current_path() / "zentrel_engine_runs";
        fs::remove_all(d);
        fs::create_directories(d);
        for (const auto& e : fs::directory_iterator(fs::path(EXAMPLES_DIR) / "korvcon"))
            fs::copy_file(e.path(), d / e.path().filename());
        for (const auto& [code, data] : {std::pair{"garnet", "garnet.raw"}, std::pair{"nac", "PG3_22048.gsa"}}) {
            const std::string command = "cd '" + d.string() + "' && KORVANE='" + d.string() + "' '" KORVCON_PATH "' " +
                                        code + " " + data + " < /dev/null > " + code + ".screen 2>&1";
            std::system(command.c_str());
        }
        return d;
    }();
    return dir;
}

double real_arg(const std::string& line, const std::string& key) { return std::stod(text_arg(line, key)); }

struct Units {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};
Units units_of(const std::string& line) {
    return {real_arg(line, "xmin"), real_arg(line, "ymin"), real_arg(line, "xmax"), real_arg(line, "ymax")};
}

// The plot's pixels; window units 1200 x 800 with the frame at 15-85 %.
constexpr int plot_w = zentrel_test::plot_width, plot_h = zentrel_test::plot_height;
double graphics_x(int px) { return 1200.0 * (px + 0.5) / plot_w; }
double graphics_y(int py) { return 800.0 * (1.0 - (py + 0.5) / plot_h); }
double plot_x(const Units& u, int px) { return u.xmin + (graphics_x(px) - 180.0) / 840.0 * (u.xmax - u.xmin); }
double plot_y(const Units& u, int py) { return u.ymin + (graphics_y(py) - 120.0) / 560.0 * (u.ymax - u.ymin); }
int pixel_x(const Units& u, double x) { return int(std::lround((180.0 + (x - u.xmin) / (u.xmax - u.xmin) * 840.0) / 1200.0 * plot_w - 0.5)); }
int pixel_y(const Units& u, double y) {
    return int(std::lround((1.0 - (120.0 + (y - u.ymin) / (u.ymax - u.ymin) * 560.0) / 800.0) * plot_h - 0.5));
}

// What the plot shows of a profile file right after it is opened: the view and the y of
// the middle of the first tick row, as the limits and the tick band are laid out.
struct Opened {
    Units view;
    double tick_y = 0;
    float first_reflection = 0;
    std::string first_label;
};
Opened opened(const fs::path& prf) {
    odx::Diffraction_Pattern p;
    zentrel::Prf_Profile f;
    int ierr = 0;
    std::string message;
    zentrel::Read_Prf_File(prf.string(), p, f, ierr, message);
    EXPECT_EQ(ierr, 0) << message;
    Opened o;
    const float R = p.ymax - p.ymin;
    o.view = {p.x.front(), p.ymin - 0.2f * R, p.x[std::size_t(p.npts - 1)], p.ymax + 0.05f * R};
    const float band = 0.14f * R, base = p.ymin - 0.14f * R, s = band / float(8 * f.nphases + 20);
    o.tick_y = base + 0.5 * ((band - 10 * s) + (band - 17 * s));
    // A reflection of phase 1 well inside the range, far enough from its neighbours.
    for (int j = 1; j + 1 < f.nrefl; ++j)
        if (f.refl_phase[std::size_t(j)] == 1 && f.refl_pos[std::size_t(j)] > o.view.xmin + 0.2 * (o.view.xmax - o.view.xmin)) {
            o.first_reflection = f.refl_pos[std::size_t(j)];
            o.first_label = trim(f.refl_label[std::size_t(j)]);
            break;
        }
    return o;
}

// Colours of a picture, and the rows (y bands) where a colour stands in long runs.
std::map<std::uint32_t, long> colours(const gui::Raster& r) {
    std::map<std::uint32_t, long> c;
    for (std::uint32_t p : r.pixels) ++c[p & 0xFFFFFF];
    return c;
}
int tick_rows(const gui::Raster& r, std::uint32_t colour) {
    // Rows of the picture holding at least 10 tick pixels; a new band starts where the
    // columns of the ticks change (the rows of two phases touch, their reflections differ).
    int bands = 0;
    std::set<int> last;
    for (int y = 0; y < r.height; ++y) {
        std::set<int> columns;
        for (int x = 0; x < r.width; ++x)
            if ((r.pixels[std::size_t(y * r.width + x)] & 0xFFFFFF) == colour) columns.insert(x);
        if (columns.size() < 10) columns.clear();
        if (!columns.empty()) {
            std::size_t common = 0;
            for (int c : columns) common += last.count(c);
            if (2 * common < std::max(columns.size(), last.size())) ++bands;
        }
        last = columns;
    }
    return bands;
}

// The pictures of the sessions are kept in the build tree for a look.
using zentrel_test::keep_picture;

// A pattern value as the calculator writes it (F16.4).
std::string rt_value(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%16.4f", v);
    return b;
}

class ZentrelSession : public odx_test::Window_Session_Test {
protected:
    ZentrelSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        prepare(dir_);
    }
    // The folder of a run: the profile files, the suite folder for zentrel.dir and
    // preferences with the live reflection read-out on.
    void prepare(const fs::path& d) {
        for (const char* f : {"garnet.prf", "nac.prf"}) fs::copy_file(engine_dir() / f, d / f, fs::copy_options::overwrite_existing);
        const char* home = std::getenv("HOME");
        const std::string old_home = home ? home : "";
        setenv("HOME", d.c_str(), 1);
        zentrel::Init_Multi_Plot_Styles();
        zentrel::Set_Platform_Preference_Defaults();
        zentrel::Display_Preferences.live_reflexions = true;
        zentrel::Environment_Preferences.suite_directory = d.string();
        bool error = true;
        std::string message;
        zentrel::Write_Preferences(error, message, "global");
        setenv("HOME", old_home.c_str(), 1);
        EXPECT_FALSE(error) << message;
        setenv("KORVANE", d.c_str(), 1);
    }
    // The session of the issue: open garnet.prf, read a reflection under the cursor and
    // click it into the clipboard, zoom by a drag, export SVG and PostScript, exit.
    std::string garnet_session(const Opened& g) {
        const int rx = pixel_x(g.view, g.first_reflection), ry = pixel_y(g.view, g.tick_y);
        std::ostringstream s;
        s << "command 40016\nfile @/garnet.prf\nsnapshot 0 @/open.png\n"
          << "mousemove 1 " << rx << " " << ry << "\n"
          << "snapshot 0 @/readout.png\n"
          << "mousedown 1 1 " << rx << " " << ry << "\nmouseup 1 1 " << rx << " " << ry << "\n"
          << "dialogsnapshot 128 @/clipboard.png\nin 128 button 1266\nin 128 button 1267\n"
          << "mousedown 1 1 250 100\nmousemove 1 350 200\nmouseup 1 1 450 300\n"
          << "snapshot 0 @/zoom.png\n"
          << "command 40044\nfield 1021 1\nbutton 1\nfile @/plot.svg\nfile @/plot.svg\n"
          << "command 40044\nfield 1020 1\nbutton 1\nfile @/plot.ps\nfile @/plot.ps\n"
          << "command 40005\n";
        return s.str();
    }
    std::vector<std::string> status(int part) const {
        std::vector<std::string> t;
        for (const std::string& l : journal_)
            if (call_is(l, "WindowStatusBarString") && odx_test::int_arg(l, "part") == part) t.push_back(text_arg(l, "text"));
        return t;
    }
};

TEST_F(ZentrelSession, GarnetOpenedZoomedReadAndExported) {
    const Opened g = opened(dir_ / "garnet.prf");
    ASSERT_FALSE(g.first_label.empty());
    ASSERT_EQ(run(garnet_session(g)), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;

    const auto open = calls("WindowOpen");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(text_arg(open[0], "title"), "Zentrel-2006 Version: 0.50-2012");
    EXPECT_EQ(odx_test::int_arg(open[0], "status"), 5);
    EXPECT_EQ(odx_test::int_arg(open[0], "width"), 800);
    EXPECT_EQ(odx_test::int_arg(open[0], "height"), 500);

    // The status parts: the mode in part 5, the read-out of the cursor in parts 2 to 4.
    EXPECT_EQ(status(5).front(), "calculation");
    EXPECT_EQ(status(5).back(), "single");
    auto readouts = [&](int part, const std::string& head) {
        std::vector<std::string> t;
        for (const std::string& v : status(part))
            if (v.rfind(head, 0) == 0) t.push_back(v);
        return t;
    };
    const auto n = readouts(2, " N="), x = readouts(3, " X="), y = readouts(4, " Y=");
    ASSERT_FALSE(n.empty());
    EXPECT_TRUE(std::regex_match(n[0], std::regex(" N= *[0-9]+"))) << n[0];
    ASSERT_FALSE(x.empty());
    ASSERT_FALSE(y.empty());
    const double cursor_x = std::stod(x[0].substr(4));
    EXPECT_NEAR(cursor_x, g.first_reflection, 0.01 * (g.view.xmax - g.view.xmin));
    EXPECT_TRUE(std::regex_match(x[0], std::regex(" X= +-?[0-9]+\\.[0-9]{4}"))) << x[0];
    EXPECT_TRUE(std::regex_match(y[0], std::regex(" Y= +-?[0-9]+\\.[0-9]"))) << y[0];

    // The view of the opened file, then the view after the zoom as the drag gives it.
    const auto units = calls("IPgUnits");
    ASSERT_GE(units.size(), 2u);
    const Units first = units_of(units.front());
    EXPECT_NEAR(first.xmin, g.view.xmin, 1e-3);
    EXPECT_NEAR(first.xmax, g.view.xmax, 1e-3);
    EXPECT_NEAR(first.ymin, g.view.ymin, 1e-2);
    EXPECT_NEAR(first.ymax, g.view.ymax, 1e-2);
    const Units zoom{plot_x(first, 250), plot_y(first, 300), plot_x(first, 450), plot_y(first, 100)};
    bool zoomed = false;
    for (const std::string& l : units) {
        const Units u = units_of(l);
        if (std::fabs(u.xmin - zoom.xmin) < 1e-3 && std::fabs(u.xmax - zoom.xmax) < 1e-3 &&
            std::fabs(u.ymin - zoom.ymin) < 0.05 && std::fabs(u.ymax - zoom.ymax) < 0.05)
            zoomed = true;
    }
    EXPECT_TRUE(zoomed) << "view after the zoom: x " << zoom.xmin << " to " << zoom.xmax << ", y " << zoom.ymin << " to "
                        << zoom.ymax;

    // The reflection under the cursor: its label in the box, then in the clipboard.
    bool in_box = false;
    for (const std::string& l : journal_)
        if (call_is(l, "IGrCharOut") && trim(text_arg(l, "text")) == g.first_label) in_box = true;
    EXPECT_TRUE(in_box) << g.first_label;
    const auto clip = puts(1264);
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[1], " ") << "Clear";
    bool unloaded = false;
    for (const std::string& l : journal_) unloaded |= l == "WDialogUnload dialog=128";
    EXPECT_TRUE(unloaded) << "Close";
    EXPECT_NE(clip[0].find("   1) "), std::string::npos) << clip[0];
    EXPECT_NE(clip[0].find(g.first_label), std::string::npos) << clip[0];
    EXPECT_NE(clip[0].find("---------"), std::string::npos);

    // The exports and the directory file.
    for (const char* f : {"plot.svg", "plot.ps"}) {
        const std::string text = odx_test::file_text((dir_ / f).string());
        EXPECT_NE(text.find("Zentrel-2006 Version: 0.50"), std::string::npos) << f;
    }
    EXPECT_NE(odx_test::file_text((dir_ / "plot.svg").string()).find("<svg"), std::string::npos);
    EXPECT_EQ(odx_test::file_text((dir_ / "plot.ps").string()).substr(0, 4), "%!PS");
    EXPECT_EQ(odx_test::file_text((dir_ / "zentrel.dir").string()), dir_.string() + "\n");
    EXPECT_EQ(odx_test::file_text((dir_ / "zentrel.mlf").string()), (dir_ / "garnet.prf").string() + "\n-\n-\n-\n-\n");

    // The plot fills the window's client area: the observed curve red, the calculated black, the difference
    // blue, the ticks green in one row; the zoom keeps the curves and leaves the band.
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "open.png").string(), r));
    EXPECT_EQ(r.width, plot_w);
    EXPECT_EQ(r.height, 500 + gui::toolbar_height) << "the toolbars' second row adds to the window";
    const auto c = colours(r);
    for (std::uint32_t colour : {0xFF0000u, 0x000000u, 0x0000FFu, 0x008000u})
        EXPECT_GT(c.count(colour) ? c.at(colour) : 0, 300) << std::hex << colour;
    EXPECT_EQ(tick_rows(r, 0x008000), 1);
    for (const char* f : {"open.png", "readout.png", "zoom.png", "clipboard.png"}) keep_picture(dir_ / f, std::string("garnet_") + f);
    gui::Raster h;
    ASSERT_TRUE(gui::read_png((dir_ / "readout.png").string(), h));
    EXPECT_GT(colours(h)[0xDCDCDC], 200) << "the box of the read-out";
    gui::Raster z;
    ASSERT_TRUE(gui::read_png((dir_ / "zoom.png").string(), z));
    EXPECT_EQ(tick_rows(z, 0x008000), 0);
    EXPECT_GT(colours(z)[0xFF0000], 300);
}

// Enter in the clipboard dialog presses its default push button "Close" (1267): the
// dialog is unloaded. Headless and on FLTK with the same journal.
TEST_F(ZentrelSession, EnterInTheClipboardPressesItsDefaultButtonClose) {
    const Opened g = opened(dir_ / "garnet.prf");
    const int rx = pixel_x(g.view, g.first_reflection), ry = pixel_y(g.view, g.tick_y);
    std::ostringstream s;
    s << "command 40016\nfile @/garnet.prf\nmousemove 1 " << rx << " " << ry << "\n"
      << "mousedown 1 1 " << rx << " " << ry << "\nmouseup 1 1 " << rx << " " << ry << "\n"
      << "dialogsnapshot 128 @/clipboard.png\nkey enter\ncommand 40005\n";
    auto check = [&] {
        int pressed = 0, unloaded = 0;
        for (const std::string& l : journal_) {
            pressed += call_is(l, "WMessage") && odx_test::int_arg(l, "type") == gui::PushButton &&
                       odx_test::int_arg(l, "win") == 128 && odx_test::int_arg(l, "value1") == 1267;
            unloaded += l == "WDialogUnload dialog=128";
        }
        EXPECT_EQ(pressed, 1);
        EXPECT_EQ(unloaded, 1);
        ASSERT_EQ(puts(1264).size(), 1u);
        EXPECT_NE(puts(1264)[0].find(g.first_label), std::string::npos);
    };
    ASSERT_EQ(run(s.str()), 0) << screen_;
    check();
    keep_picture(dir_ / "clipboard.png", "clipboard_default_close.png");
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    prepare(dir_);
    ASSERT_EQ(run(s.str(), "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
    check();
}

// The clipboard keeps all it has collected: many clicks make a text far beyond 10000
// characters, and every group of lines is still there, the first one last.
TEST_F(ZentrelSession, TheClipboardKeepsEveryCollectedGroup) {
    const Opened g = opened(dir_ / "garnet.prf");
    const int rx = pixel_x(g.view, g.first_reflection), ry = pixel_y(g.view, g.tick_y);
    constexpr int clicks = 400;
    std::ostringstream s;
    s << "command 40016\nfile @/garnet.prf\nmousemove 1 " << rx << " " << ry << "\n";
    for (int k = 0; k < clicks; ++k) s << "mousedown 1 1 " << rx << " " << ry << "\nmouseup 1 1 " << rx << " " << ry << "\n";
    s << "command 40005\n";
    ASSERT_EQ(run(s.str()), 0) << screen_;
    const auto clip = puts(1264);
    ASSERT_EQ(clip.size(), std::size_t(clicks));
    const std::string& text = clip.back();
    EXPECT_GT(text.size(), 10000u);
    int groups = 0;
    for (auto at = text.find("---------"); at != std::string::npos; at = text.find("---------", at + 9)) ++groups;
    EXPECT_EQ(groups, clicks);
    // The field gives its lines back with bare line feeds.
    std::string first = clip[0];
    first.erase(std::remove(first.begin(), first.end(), '\r'), first.end());
    ASSERT_GE(text.size(), first.size());
    EXPECT_EQ(text.substr(text.size() - first.size()), first);
}

TEST_F(ZentrelSession, TwoPhasesOfNacGiveTwoRowsOfTicks) {
    ASSERT_EQ(run("command 40016\nfile @/nac.prf\nsnapshot 0 @/nac.png\ncommand 40005\n"), 0) << screen_;
    EXPECT_EQ(status(5).back(), "single");
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "nac.png").string(), r));
    keep_picture(dir_ / "nac.png", "nac.png");
    EXPECT_EQ(tick_rows(r, 0x008000), 2);
    const auto c = colours(r);
    for (std::uint32_t colour : {0xFF0000u, 0x000000u, 0x0000FFu}) EXPECT_GT(c.count(colour) ? c.at(colour) : 0, 300);
}

TEST_F(ZentrelSession, ResetEmptiesTheStoreAndRightClickRestoresTheView) {
    const std::string script =
        "command 40016\nfile @/garnet.prf\n"
        "mousedown 1 1 250 100\nmousemove 1 350 200\nmouseup 1 1 450 300\n"
        "mousedown 1 3 400 200\n"
        "command 40019\nsnapshot 0 @/reset.png\nmousemove 1 400 200\ncommand 40005\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto units = calls("IPgUnits");
    ASSERT_GE(units.size(), 3u);
    EXPECT_EQ(units.front(), units.back()) << "the right button remakes the full view";
    EXPECT_EQ(status(5).back(), "none");
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "reset.png").string(), r));
    EXPECT_GT(colours(r)[0x82C882], 100000) << "the start screen";
}

TEST_F(ZentrelSession, PreferencesApplyAColourAndATitleAndSaveThemExitDropsAnEdit) {
    const std::string script =
        "command 40016\nfile @/garnet.prf\ncommand 40033\n"
        "in 117 button 1255\ncolour 0 255 0\nin 111 field 1301 My single title\nbutton 1\nbutton 1076\n"
        "in 117 button 1254\ncolour 255 0 255\ndialogsnapshot 117 @/page117.png\nbutton 2\n"
        "snapshot 0 @/pref.png\ncommand 40005\n";
    ASSERT_EQ(run(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto tab = calls("WDialogSetTab");
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(odx_test::int_arg(tab[0], "page"), 117) << "a profile file is shown";
    // Apply: the calculated curve green, the title of one pattern; the magenta of the
    // difference curve was never applied.
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "pref.png").string(), r));
    keep_picture(dir_ / "pref.png", "preferences_applied.png");
    keep_picture(dir_ / "page117.png", "preferences_page_117.png");
    auto c = colours(r);
    EXPECT_GT(c[0x00FF00], 300);
    EXPECT_EQ(c[0xFF00FF], 0);
    EXPECT_GT(c[0x0000FF], 300);
    bool title = false;
    for (const std::string& l : journal_)
        if (call_is(l, "IPgTitle") && text_arg(l, "text") == "My single title") title = true;
    EXPECT_TRUE(title);
    // Saved as applied: read back by the preferences reader.
    const fs::path saved = dir_ / ".qvt" / "zentr050.set";
    ASSERT_TRUE(fs::exists(saved));
    bool error = true;
    std::string message;
    zentrel::Init_Multi_Plot_Styles();
    zentrel::Read_Preferences(saved.string(), error, message);
    EXPECT_FALSE(error) << message;
    EXPECT_EQ(zentrel::Display_Preferences.ycalc_colour, zentrel::RGB(0, 255, 0));
    EXPECT_EQ(zentrel::Display_Preferences.ydif_colour, zentrel::RGB(0, 0, 255));
    EXPECT_EQ(trim(zentrel::Display_Preferences.title_single), "My single title");
    EXPECT_TRUE(zentrel::Display_Preferences.live_reflexions);
}

// The style lists of the preferences offer the first entries only: five line styles and
// six markers for a curve, four line styles for the calculated and difference curves; the
// "All" marker list, once used, makes every curve's marker list offer all eight.
TEST_F(ZentrelSession, ThePreferenceStyleListsOfferTheirFirstEntries) {
    ASSERT_EQ(run("command 40033\nin 116 field 1193 3\nbutton 2\ncommand 40005\n"), 0) << screen_;
    std::map<int, std::vector<int>> offered;  // field: the counts put, in order
    for (const std::string& l : calls("WDialogPutMenu")) offered[odx_test::int_arg(l, "field")].push_back(odx_test::int_arg(l, "count"));
    EXPECT_EQ(offered[1108], (std::vector<int>{5}));     // curve 1, line style
    EXPECT_EQ(offered[1213], (std::vector<int>{6, 8}));  // curve 1, marker: before and after "All"
    EXPECT_EQ(offered[1243], (std::vector<int>{4}));     // Ycalc line style
    EXPECT_EQ(offered[1249], (std::vector<int>{4}));     // Ydif line style
    int curve_marker_lists = 0;
    for (const auto& [field, counts] : offered)
        if (counts == std::vector<int>{6, 8}) ++curve_marker_lists;
    EXPECT_EQ(curve_marker_lists, 12);
}

TEST_F(ZentrelSession, QuickViewStepsThroughAFolderAndHandsAFileToTheMainWindow) {
    fs::create_directories(dir_ / "series");
    for (const char* f : {"garnet.prf", "nac.prf"}) fs::copy_file(dir_ / f, dir_ / "series" / f);
    std::ofstream(dir_ / "series" / "broken.prf") << "not a profile file\n";
    const std::string script =
        "command 40030\ncommand 40127 2\nfile @/series\nsnapshot 2 @/quick.png\n"
        "command 40131 2\nmousedown 2 3 200 150\ncommand 40126 2\ncommand 40114 2\ncommand 40005\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "Attention: Unkown format files:\r\rbroken.prf");
    std::vector<std::string> counters;
    for (const std::string& l : journal_)
        if (call_is(l, "WindowStatusBarString") && odx_test::int_arg(l, "part") == 2 && odx_test::int_arg(l, "window") == 2)
            counters.push_back(text_arg(l, "text"));
    EXPECT_EQ(counters, (std::vector<std::string>{"( 1 / 002 )", "( 002 / 002 )"}));
    // The second file (nac, two phases) went to the main window.
    EXPECT_EQ(status(5).back(), "single");
    bool nac_title = false;
    for (const std::string& l : journal_)
        if (call_is(l, "IPgTitle") && text_arg(l, "text").find("Na2Ca3Al2F14") != std::string::npos) nac_title = true;
    EXPECT_TRUE(nac_title);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "quick.png").string(), r));
    keep_picture(dir_ / "quick.png", "quick_view.png");
    EXPECT_EQ(r.width, 400);
    EXPECT_GT(colours(r)[0x008000], 50) << "the ticks";
    EXPECT_GT(colours(r)[0xA4CAF6], 1000) << "the quick-view background";
}

TEST_F(ZentrelSession, TheReflectionGeneratorFollowsItsSliderAndLeavesWithClose) {
    const std::string script =
        "command 40016\nfile @/garnet.prf\ncommand 40154\nfield 1424 I a -3 d\nfield 1421 1.909\nbutton 1\n"
        "in 156 field 1423 12.184\nin 156 button 1437\nin 156 trackbar 1426 10\nin 156 button 2\ncommand 40005\n";
    ASSERT_EQ(run(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_TRUE(boxes().empty());
    // Cubic: the a slider moves b with it; a = 12.184 (10/200 + 1).
    const auto b = puts(1425, "WDialogPutReal");
    ASSERT_FALSE(b.empty());
    std::vector<std::string> a_values;
    for (const std::string& l : journal_)
        if (call_is(l, "WDialogPutReal") && odx_test::int_arg(l, "field") == 1425) a_values.push_back(text_arg(l, "value"));
    ASSERT_FALSE(a_values.empty());
    EXPECT_NEAR(std::stod(a_values.back()), 12.184 * 1.05, 1e-3);
    EXPECT_EQ(status(5).back(), "single") << "closing leaves the calculation mode";
    std::vector<int> segments;
    for (const std::string& l : journal_)
        if (call_is(l, "IPgSegments")) segments.push_back(odx_test::int_arg(l, "count"));
    EXPECT_GE(segments.size(), 4u);
}

// The generator switches field changes on for its sliders when it starts; Stop switches
// them off, Close leaves them as they are.
TEST_F(ZentrelSession, TheReflectionGeneratorsStopSwitchesFieldChangesOffAndCloseLeavesThem) {
    const std::string start =
        "command 40016\nfile @/garnet.prf\ncommand 40154\nfield 1424 I a -3 d\nfield 1421 1.909\nbutton 1\n"
        "in 156 field 1423 12.184\nin 156 button 1437\n";
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"in 156 button 1438\nin 156 button 2\n", {1, 0}},
        {"in 156 button 2\n", {1}},
        {"in 156 button 1438\nin 156 button 1437\nclose 156\n", {1, 0, 1}},
    };
    for (const auto& [end, expected] : cases) {
        SCOPED_TRACE(end);
        ASSERT_EQ(run(start + end + "command 40005\n"), 0) << screen_;
        std::vector<int> switched;
        for (const std::string& l : calls("WMessageEnable"))
            if (odx_test::int_arg(l, "kind") == 10) switched.push_back(odx_test::int_arg(l, "value"));
        EXPECT_EQ(switched, expected);
    }
}

TEST_F(ZentrelSession, ANewWavelengthSetForAllPatternsActsOnTheNextConversion) {
    const Opened g = opened(dir_ / "garnet.prf");
    const std::string script =
        "command 40016\nfile @/garnet.prf\ncommand 40087\nfield 1327 1.54\nbutton 1328\nbutton 1\n"
        "command 40017\ncommand 40005\n";
    ASSERT_EQ(run(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto units = calls("IPgUnits");
    ASSERT_FALSE(units.empty());
    const Units d = units_of(units.back());
    // The largest d of the pattern comes from its first 2theta with the wavelength set.
    EXPECT_NEAR(d.xmax, 1.54 / (2 * std::sin(g.view.xmin / 2 * M_PI / 180)), 1e-3);
    EXPECT_NEAR(d.xmin, 1.54 / (2 * std::sin(g.view.xmax / 2 * M_PI / 180)), 1e-3);
}

TEST_F(ZentrelSession, TheCommandLineOpensItsFileAndSizesTheWindowOnlyWithBothNumbers) {
    struct Case {
        std::string arguments;
        int width, height;
        bool opened;
    };
    const std::vector<Case> cases{
        {"'\"" + (dir_ / "garnet.prf").string() + "\"'", 800, 500, true},
        {"garnet.prf 1000", 800, 500, true},
        {"garnet.prf 1000 tall", 1000, 500, true},
        {"notes.txt 900 600", 900, 600, false},
        {"README", 800, 500, false},
    };
    for (const Case& c : cases) {
        program_ = ZENTREL_PATH;
        {
            std::ofstream(dir_ / "zentrel_with_arguments.sh") << "#!/bin/sh\nexec '" ZENTREL_PATH "' " << c.arguments << "\n";
            fs::permissions(dir_ / "zentrel_with_arguments.sh", fs::perms::owner_all);
            program_ = (dir_ / "zentrel_with_arguments.sh").string();
        }
        ASSERT_EQ(run("command 40005\n"), 0) << screen_;
        const auto open = calls("WindowOpen");
        ASSERT_EQ(open.size(), 1u) << c.arguments;
        EXPECT_EQ(odx_test::int_arg(open[0], "width"), c.width) << c.arguments;
        EXPECT_EQ(odx_test::int_arg(open[0], "height"), c.height) << c.arguments;
        EXPECT_EQ(status(5).back(), c.opened ? "single" : "none") << c.arguments;
        const auto b = boxes();
        EXPECT_EQ(std::count(b.begin(), b.end(), "Zentrel-2006: ERROR: Unkown Data File format"), c.arguments == "README" ? 1 : 0);
    }
    program_ = ZENTREL_PATH;
}

// Where the axis titles and the scale numbers of a picture lie: the frame's left side found
// as the darkest column of the left half, the titles as the blue of the labels, the numbers
// as the dark pixels outside the frame.
struct Axis_Layout {
    int frame_left = -1, frame_bottom = -1;
    int y_title_right = -1, y_numbers_left = 1 << 30;
    int x_title_top = 1 << 30, x_numbers_bottom = -1;
};
Axis_Layout axis_layout(const gui::Raster& r) {
    const auto at = [&](int x, int y) { return r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)] & 0xFFFFFF; };
    const auto dark = [](std::uint32_t c) { return (c >> 16) < 90 && ((c >> 8) & 255) < 90 && (c & 255) < 90; };
    const auto blue = [](std::uint32_t c) { return (c & 255) >= 100 && (c >> 16) <= 70 && ((c >> 8) & 255) <= 130; };
    Axis_Layout a;
    int best = 0;
    for (int x = 0; x < r.width / 2; ++x) {
        int n = 0;
        for (int y = 0; y < r.height; ++y) n += dark(at(x, y));
        if (n > best) best = n, a.frame_left = x;
    }
    // The frame's top and bottom: the ends of the longest dark run of that column.
    int frame_top = 0, run = 0;
    best = 0;
    for (int y = 0; y < r.height; ++y) {
        run = dark(at(a.frame_left, y)) ? run + 1 : 0;
        if (run > best) best = run, a.frame_bottom = y, frame_top = y - run + 1;
    }
    // Beside the frame and below it (not the menus, toolbar and status bar of the window).
    for (int y = frame_top + 3; y < a.frame_bottom; ++y)
        for (int x = 0; x < a.frame_left - 3; ++x) {
            if (blue(at(x, y))) a.y_title_right = std::max(a.y_title_right, x);
            if (dark(at(x, y))) a.y_numbers_left = std::min(a.y_numbers_left, x);
        }
    // Below it down to the end of the picture's ground (the status bar is not).
    const std::uint32_t ground = a.frame_bottom + 3 < r.height ? at(1, a.frame_bottom + 3) : 0;
    for (int y = a.frame_bottom + 3; y < r.height && at(1, y) == ground; ++y)
        for (int x = a.frame_left + 3; x < r.width * 3 / 4; ++x) {
            if (blue(at(x, y))) a.x_title_top = std::min(a.x_title_top, y);
            if (dark(at(x, y))) a.x_numbers_bottom = std::max(a.x_numbers_bottom, y);
        }
    return a;
}

// Six-digit counts in windows of 1200 x 800 and 1600 x 1000: the axis titles lie clear of
// the scale numbers on the screen and in the PNG, PostScript and SVG copies.
TEST_F(ZentrelSession, AxisTitlesKeepClearOfSixDigitNumbersInLargeWindows) {
    {
        std::ifstream in(fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys");
        std::ofstream out(dir_ / "counts.xys");
        std::string line;
        for (int k = 0; std::getline(in, line); ++k) {
            std::istringstream w(line);
            double x = 0, y = 0, e = 0;
            if (k < 2 || !(w >> x >> y >> e)) out << line << '\n';
            else out << x << ' ' << 80.0 * y << ' ' << 9.0 * e << '\n';
        }
    }
    const bool gs = odx_test::tool_exists("gs"), rsvg = odx_test::tool_exists("rsvg-convert");
    for (const auto& [w, h] : {std::pair{1200, 800}, std::pair{1600, 1000}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        std::ofstream(dir_ / "zentrel_sized.sh") << "#!/bin/sh\nexec '" ZENTREL_PATH "' counts.xys " << w << ' ' << h << "\n";
        fs::permissions(dir_ / "zentrel_sized.sh", fs::perms::owner_all);
        program_ = (dir_ / "zentrel_sized.sh").string();
        const std::string script =
            "snapshot 0 @/screen.png\n"
            "command 40044\nfield 1022 1\nbutton 1\nfile @/copy.png\nfile @/copy.png\n"
            "command 40044\nfield 1020 1\nbutton 1\nfile @/copy.ps\nfile @/copy.ps\n"
            "command 40044\nfield 1021 1\nbutton 1\nfile @/copy.svg\nfile @/copy.svg\ncommand 40005\n";
        ASSERT_EQ(run(script), 0) << screen_;
        program_ = ZENTREL_PATH;
        std::vector<std::string> pictures{"screen.png", "copy.png"};
        if (gs && std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=png16m -r100 -sOutputFile='" + (dir_ / "ps.png").string() +
                               "' '" + (dir_ / "copy.ps").string() + "' > /dev/null 2>&1")
                                  .c_str()) == 0)
            pictures.push_back("ps.png");
        if (rsvg && std::system(("rsvg-convert -o '" + (dir_ / "svg.png").string() + "' '" + (dir_ / "copy.svg").string() + "'")
                                    .c_str()) == 0)
            pictures.push_back("svg.png");
        for (const std::string& f : pictures) {
            SCOPED_TRACE(f);
            gui::Raster r;
            ASSERT_TRUE(gui::read_png((dir_ / f).string(), r));
            keep_picture(dir_ / f, "axis_titles_" + size + "_" + f);
            const Axis_Layout a = axis_layout(r);
            ASSERT_GT(a.frame_left, 0);
            ASSERT_GT(a.y_title_right, 0) << "the y title";
            ASSERT_LT(a.y_numbers_left, a.frame_left) << "the y numbers";
            EXPECT_LT(a.y_title_right, a.y_numbers_left) << "the y title runs into the numbers";
            ASSERT_LT(a.x_title_top, r.height) << "the x title";
            ASSERT_GT(a.x_numbers_bottom, a.frame_bottom) << "the x numbers";
            EXPECT_GT(a.x_title_top, a.x_numbers_bottom) << "the x title runs into the numbers";
        }
    }
}

// The plot fills the root window's client area, of the width the toolbars widen the window
// to, and follows a resize of the window: its frame at 15 and 85 % of the plot's sides
// (window units 1200 x 800), its ground up to the right edge, one row of ticks, and the axis
// titles clear of the numbers, on the headless backend and on FLTK with the same journal.
TEST_F(ZentrelSession, ThePlotFillsTheWindowAndFollowsItsResizes) {
    const std::string script = "command 40016\nfile @/garnet.prf\nsnapshot 0 @/wide.png\nresize 0 1100 700\n"
                               "snapshot 0 @/resized.png\ncommand 40005\n";
    // The single-pattern and navigation toolbars (wider together than the screen) take two rows on
    // the 1280-pixel screen; the window grows by the second, the plot keeps its height.
    const int top = gui::menu_bar_height + 2 * gui::toolbar_height, bars = top + gui::status_bar_height;
    auto check = [&](const fs::path& png, int w, int h) {
        SCOPED_TRACE(png.string());
        gui::Raster r;
        ASSERT_TRUE(gui::read_png(png.string(), r));
        ASSERT_EQ(r.width, w);
        ASSERT_EQ(r.height, h);
        const auto at = [&](int x, int y) { return r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)] & 0xFFFFFF; };
        const auto dark = [](std::uint32_t c) { return (c >> 16) < 90 && ((c >> 8) & 255) < 90 && (c & 255) < 90; };
        // The frame's sides: the columns of the left and right halves with the most dark pixels.
        const int plot_h = h - bars;
        auto darkest = [&](int from, int to) {
            int best = 0, column = -1;
            for (int x = from; x < to; ++x) {
                int n = 0;
                for (int y = top; y < top + plot_h; ++y) n += dark(at(x, y));
                if (n > best) best = n, column = x;
            }
            return column;
        };
        EXPECT_NEAR(darkest(0, w / 2), 0.15 * w, 2.0) << "the frame's left side";
        EXPECT_NEAR(darkest(w / 2, w), 0.85 * w, 2.0) << "the frame's right side";
        const Axis_Layout a = axis_layout(r);
        EXPECT_NEAR(a.frame_bottom, top + 0.85 * plot_h, 2.0) << "the frame's bottom";
        // The plot's ground at its right edge, as at its left.
        for (int y : {top + plot_h / 10, top + plot_h / 2, top + plot_h * 19 / 20})
            EXPECT_EQ(at(w - 3, y), at(2, y)) << "row " << y;
        EXPECT_EQ(tick_rows(r, 0x008000), 1);
        ASSERT_GT(a.y_title_right, 0) << "the y title";
        EXPECT_LT(a.y_title_right, a.y_numbers_left) << "the y title runs into the numbers";
        ASSERT_GT(a.x_numbers_bottom, a.frame_bottom) << "the x numbers";
        EXPECT_GT(a.x_title_top, a.x_numbers_bottom) << "the x title runs into the numbers";
    };
    ASSERT_EQ(run(script), 0) << screen_;
    check(dir_ / "wide.png", plot_w, 500 + gui::toolbar_height);
    check(dir_ / "resized.png", 1100, 700);
    {
        // Every one of the 28 buttons is drawn inside the window: runs of button ground along
        // a line just inside the buttons' tops, in the two rows.
        gui::Raster r;
        ASSERT_TRUE(gui::read_png((dir_ / "wide.png").string(), r));
        int buttons = 0;
        for (int row = 0; row < 2; ++row) {
            const int y = gui::menu_bar_height + row * gui::toolbar_height + 4;
            bool in = false;
            for (int x = 0; x < r.width; ++x) {
                const std::uint32_t c = r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)] & 0xFFFFFF;
                const bool ground = c == 0xE8E8E8 || c == 0xB0B0B0;
                if (ground && !in) ++buttons;
                in = ground;
            }
        }
        // The single-pattern toolbar: the start toolbar's twelve buttons and seven of its own.
        EXPECT_EQ(buttons, 19 + 11) << "buttons of the two toolbars shown";
    }
    keep_picture(dir_ / "wide.png", "plot_follows_wide.png");
    keep_picture(dir_ / "resized.png", "plot_follows_resized.png");
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare(dir_);
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
    check(dir_ / "wide.png", plot_w, 500 + gui::toolbar_height);
    check(dir_ / "resized.png", 1100, 700);
    keep_picture(dir_ / "wide.png", "fltk_plot_follows_wide.png");
    keep_picture(dir_ / "resized.png", "fltk_plot_follows_resized.png");
}

// The key's place follows the preference: "In left" at 0.18 of the window's width, "In
// right" at 0.7 and "Out right" at 0.87 (beyond the frame's right side at 0.85 of the 1200
// units), whatever the length of the names.
TEST_F(ZentrelSession, TheKeyStandsWhereItsPositionPreferencePutsIt) {
    struct Case {
        int position;
        double left, right;  // the key's line starts within these window units
    };
    for (const Case& k : {Case{2, 215.9, 216.1}, Case{3, 839.9, 840.1}, Case{4, 1043.9, 1044.1}}) {
        SCOPED_TRACE(k.position);
        const std::string script = "command 40016\nfile @/garnet.prf\ncommand 40033\nin 111 field 1302 " +
                                   std::to_string(k.position) + "\nbutton 1\nbutton 2\ncommand 40005\n";
        ASSERT_EQ(run(script), 0) << screen_;
        double x = -1.0;
        for (const std::string& l : calls("IGrCharOut"))
            if (text_arg(l, "text") == "garnet.prf") {
                // x=<n> or x="<real>"
                const std::string quoted = text_arg(l, "x");
                x = quoted.empty() ? odx_test::int_arg(l, "x") : std::stod(quoted);
            }
        ASSERT_GT(x, 0.0) << "no key";
        EXPECT_GE(x - 40.0, k.left);
        EXPECT_LE(x - 40.0, k.right);
    }
}

// The picture-format dialog shows as chosen the format that OK takes when the user picks
// none (PostScript), on both backends with the same journal.
TEST_F(ZentrelSession, TheFormatDialogShowsTheFormatItExportsWhenNoneIsPicked) {
    const std::string script = "command 40016\nfile @/garnet.prf\ncommand 40044\nbutton 1\nfile @/picked\n"
                               "file @/picked\ncommand 40005\n";
    auto check = [&] {
        bool shown = false;
        for (const std::string& l : calls("WDialogGetRadioButton"))
            if (odx_test::int_arg(l, "field") == 1020) shown = odx_test::int_arg(l, "value") == 1;
        EXPECT_TRUE(shown) << "PostScript not shown as chosen";
        EXPECT_EQ(odx_test::file_text((dir_ / "picked").string()).substr(0, 4), "%!PS");
    };
    ASSERT_EQ(run(script), 0) << screen_;
    check();
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    prepare(dir_);
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
    check();
}

// A Cancel in the hard-copy options dialog does not stop the output: the print goes to the
// name proposed there, the export to the file chosen before.
TEST_F(ZentrelSession, ACancelledOptionsDialogStillWritesThePicture) {
    const struct {
        const char* script;
        const char* file;
    } cases[] = {{"command 40122\nfile cancel\n", "filename.ps"},
                 {"command 40044\nbutton 1\nfile @/plot.ps\nfile cancel\n", "plot.ps"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(dir_ / c.file);
        ASSERT_EQ(run(std::string("command 40016\nfile @/garnet.prf\n") + c.script + "command 40005\n"), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front();
        ASSERT_TRUE(fs::exists(dir_ / c.file));
        EXPECT_EQ(odx_test::file_text((dir_ / c.file).string()).substr(0, 4), "%!PS");
    }
}

// A picture file holds the format of the button chosen, whatever extension its name has
// (plot.svg is PostScript when PostScript is left chosen); a bitmap's kind is its name's.
TEST_F(ZentrelSession, AnExportedPictureHasTheFormatOfTheChosenButton) {
    const std::string script = "command 40016\nfile @/garnet.prf\n"
                               "command 40044\nbutton 1\nfile @/plot.svg\nfile @/plot.svg\n"
                               "command 40044\nfield 1021 1\nbutton 1\nfile @/plot.eps\nfile @/plot.eps\n"
                               "command 40044\nfield 1022 1\nbutton 1\nfile @/plot.PNG\nfile @/plot.PNG\n"
                               "command 40044\nfield 1021 1\nbutton 1\nfile @/picture\nfile @/picture\ncommand 40005\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const auto head = [&](const char* f) { return odx_test::file_text((dir_ / f).string()).substr(0, 200); };
    EXPECT_EQ(head("plot.svg").substr(0, 4), "%!PS") << head("plot.svg");
    EXPECT_NE(head("plot.eps").find("<svg"), std::string::npos) << head("plot.eps");
    EXPECT_EQ(head("plot.PNG").substr(1, 3), "PNG");
    EXPECT_NE(head("picture").find("<svg"), std::string::npos) << head("picture");
}

// A pattern file of the powder-pattern calculator (".dat", a format of no extension of its
// own) named on the command line, as that program starts the plot: the format dialog comes
// with the free format chosen, and OK plots the pattern.
TEST_F(ZentrelSession, ADatFileOnTheCommandLineOpensWithAFormatChosenInItsDialog) {
    {
        std::ofstream f(dir_ / "caf2_xray.dat");
        f << "!CaF2 with Ag K-alpha1 radiation  => lambda,Ls,Gs:  0.5594*******\n    4.0000    0.1000    6.0000\n";
        for (int i = 0; i < 21; ++i) f << rt_value(10.0 + 100.0 * std::exp(-0.5 * std::pow((i - 10) / 2.0, 2))) << (i % 8 == 7 ? "\n" : "");
        f << "\n";
    }
    std::ofstream(dir_ / "zentrel_with_arguments.sh") << "#!/bin/sh\nexec '" ZENTREL_PATH "' caf2_xray.dat\n";
    fs::permissions(dir_ / "zentrel_with_arguments.sh", fs::perms::owner_all);
    program_ = (dir_ / "zentrel_with_arguments.sh").string();
    ASSERT_EQ(run("button 1\ncommand 40005\n"), 0) << screen_;
    program_ = ZENTREL_PATH;
    EXPECT_EQ(calls("WDialogLoad").size(), 1u);
    EXPECT_TRUE(calls("WDialogPutRadioButton").empty());
    bool free_chosen = false;
    for (const std::string& l : calls("WDialogGetRadioButton"))
        free_chosen |= odx_test::int_arg(l, "field") == 1002 && odx_test::int_arg(l, "value") == 1;
    EXPECT_TRUE(free_chosen);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_EQ(status(5).back(), "single");
    EXPECT_EQ(odx_test::file_text((dir_ / "zentrel.mlf").string()), (dir_ / "caf2_xray.dat").string() + "\n-\n-\n-\n-\n");
}

// The format dialog of a file without a known extension opens on its first button, the
// free format, also after files of another format were read.
TEST_F(ZentrelSession, TheFormatDialogOpensOnTheFreeFormatAfterAnotherFormat) {
    {
        std::ofstream xy(dir_ / "p.xy");
        for (int i = 0; i < 21; ++i) xy << 10.0 + 0.1 * i << ' ' << 100.0 + i << ' ' << 10.0 << '\n';
        std::ofstream f(dir_ / "q.dat");
        f << "!free format pattern\n    4.0000    0.1000    6.0000\n";
        for (int i = 0; i < 21; ++i) f << rt_value(10.0 + 100.0 * std::exp(-0.5 * std::pow((i - 10) / 2.0, 2))) << (i % 8 == 7 ? "\n" : "");
        f << "\n";
    }
    ASSERT_EQ(run("command 40014\nfiles @|p.xy\ncommand 40014\nfiles @|q.dat\nbutton 1\ncommand 40005\n"), 0) << screen_;
    // The program presets nothing: the button is the dialog's own.
    EXPECT_TRUE(calls("WDialogPutRadioButton").empty());
    std::vector<int> chosen;
    for (const std::string& l : calls("WDialogGetRadioButton"))
        if (odx_test::int_arg(l, "value") == 1) chosen.push_back(odx_test::int_arg(l, "field"));
    EXPECT_EQ(chosen, std::vector<int>{1002});
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// The recent files open where the Open commands do: in the calculation mode (peak fitting
// on) their items are greyed, and a pick that reaches the program there changes nothing (it
// stopped the program).
TEST_F(ZentrelSession, TheRecentFilesWaitOutTheCalculationMode) {
    ASSERT_EQ(run("command 40016\nfile @/garnet.prf\ncommand 40095\ncommand 40038\ncommand 40099\ncommand 40038\ncommand 40005\n"), 0)
        << screen_;
    std::vector<int> states;
    for (const std::string& l : calls("WMenuSetState"))
        if (odx_test::int_arg(l, "item") == 40038 && odx_test::int_arg(l, "kind") == 1) states.push_back(odx_test::int_arg(l, "value"));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 1) << "enabled again when the calculation mode is left";
    EXPECT_NE(std::find(states.begin(), states.end(), 0), states.end()) << "greyed in the calculation mode";
    EXPECT_EQ(screen_.find("Fault"), std::string::npos) << screen_;
    // The pick after leaving the mode opens the file beside the one shown.
    EXPECT_EQ(status(5).back(), "multi");
}

// The engine's executable is chosen in a dialog filtered on ".exe" on every system; a name
// without an extension, typed or taken from the dialog's every-file choice, is stored as the
// engine's executable and shown in its field.
TEST_F(ZentrelSession, TheEngineExecutableDialogFiltersOnExeAndTakesANameWithoutExtension) {
    ASSERT_EQ(run("command 40033\nin 118 button 1564\nfile cancel\nin 118 button 1564\nfile /opt/suite/korvane\n"
                  "button 2\ncommand 40005\n"),
              0)
        << screen_;
    std::vector<std::string> filters;
    for (const std::string& l : calls("WSelectFile"))
        if (text_arg(l, "title") == "Select Korvane Executable file") filters.push_back(text_arg(l, "filter"));
    ASSERT_EQ(filters.size(), 2u);
    for (const std::string& f : filters) EXPECT_EQ(f, "Input executable Korvane File |*.exe|");
    std::vector<std::string> shown;
    for (const std::string& l : calls("WDialogPutString"))
        if (odx_test::int_arg(l, "field") == 1563) shown.push_back(text_arg(l, "text"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "/opt/suite/korvane");
}

TEST_F(ZentrelSession, TheLaunchersIndentedLastDirectoryIsTheStartingFolder) {
    fs::create_directories(dir_ / ".qvt");
    fs::create_directories(dir_ / "work");
    std::ofstream(dir_ / ".qvt" / "korvbar.set") << "! launcher settings\n  LastDirectory = " << (dir_ / "work").string() << "\n";
    std::ofstream(dir_ / ".korvane_dir") << (dir_ / "work").string() << "/\ngarnet\n";
    ASSERT_EQ(run("command 40005\n"), 0) << screen_;
    bool changed = false;
    for (const std::string& l : journal_)
        if (call_is(l, "IOsDirChange") && text_arg(l, "directory") == (dir_ / "work").string()) changed = true;
    EXPECT_TRUE(changed);
    // The exit keeps the folder it ended in.
    EXPECT_EQ(odx_test::file_text((dir_ / "zentrel.dir").string()), (dir_ / "work").string() + "\n");
}

TEST(ZentrelResources, EveryDialogIsLaidOutWithoutOverlapsOrClippedTexts) {
    gui::reset_model();
    std::vector<std::string> faults;
    EXPECT_TRUE(gui::load_resources(gui::resources::zentrel(), &faults));
    for (const std::string& f : faults) ADD_FAILURE() << f;
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    EXPECT_GE(set.dialogs.size(), 13u);
    for (const gui::Dialog_Template& d : set.dialogs)
        for (const std::string& f : gui::layout_faults(d)) ADD_FAILURE() << "dialog " << d.id << ": " << f;
}

// The dialogs whose size and font are given: the clipboard (390 x 100 dialog units, its
// text 350 x 100), the reflection generator (229 x 178 in 8-point MS Sans Serif) and its
// set-up (159 x 142). A dialog unit is 1.5 pixels across and 1.6 down; the kit makes a
// dialog larger where its controls need more room, never smaller.
TEST(ZentrelResources, TheClipboardAndGeneratorDialogsHaveTheirSizes) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    struct Case {
        int id, width, height, points;
    };
    for (const Case& c : {Case{128, 585, 160, 0}, Case{156, 344, 285, 8}, Case{157, 239, 227, 0}}) {
        SCOPED_TRACE(c.id);
        const gui::Dialog_Template* d = nullptr;
        for (const gui::Dialog_Template& t : set.dialogs)
            if (t.id == c.id) d = &t;
        ASSERT_NE(d, nullptr);
        EXPECT_GE(d->width, c.width - 1);
        EXPECT_GE(d->height, c.height - 1);
        EXPECT_EQ(d->font_size, c.points);
        if (c.id == 128)
            for (const gui::Field_Template& f : d->fields)
                if (f.id == 1264) {
                    EXPECT_NEAR(f.width, 525, 1);
                    EXPECT_NEAR(f.height, 160, 1);
                }
    }
}

TEST_F(ZentrelSession, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const Opened g = opened(dir_ / "garnet.prf");
    const std::string script = garnet_session(g);
    ASSERT_EQ(run(script), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare(dir_);
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "open.png").string(), r));
    keep_picture(dir_ / "open.png", "fltk_garnet_open.png");
    keep_picture(dir_ / "readout.png", "fltk_garnet_readout.png");
    EXPECT_EQ(tick_rows(r, 0x008000), 1);
    const auto c = colours(r);
    for (std::uint32_t colour : {0xFF0000u, 0x000000u, 0x0000FFu, 0x008000u})
        EXPECT_GT(c.count(colour) ? c.at(colour) : 0, 300) << std::hex << colour;
}

}  // namespace

// The preferences or the player opened while the generator's sliders are live switch the
// field changes off as they close; the sliders are heard again afterwards: moving one
// moves the cell.
TEST_F(ZentrelSession, TheGeneratorsSlidersAreHeardAfterThePreferencesAndThePlayer) {
    for (const char* between : {"command 40033\nbutton 2\n", "command 40158\nbutton 1351\n"}) {
        SCOPED_TRACE(between);
        const std::string script =
            "command 40016\nfile @/garnet.prf\ncommand 40154\nfield 1424 I a -3 d\nfield 1421 1.909\nbutton 1\n"
            "in 156 field 1423 12.184\nin 156 button 1437\n" + std::string(between) + "in 156 trackbar 1426 10\n"
            "in 156 button 2\ncommand 40005\n";
        ASSERT_EQ(run(script), 0) << screen_;
        std::vector<std::string> a_values;
        for (const std::string& l : journal_)
            if (call_is(l, "WDialogPutReal") && odx_test::int_arg(l, "field") == 1425) a_values.push_back(text_arg(l, "value"));
        ASSERT_FALSE(a_values.empty());
        EXPECT_NEAR(std::stod(a_values.back()), 12.184 * 1.05, 1e-3);
    }
}

// A polar plot of the generic graphs, opened from its own window: after the polar axes the
// bottom and the right-hand scale, each with numbers and ticks, a line of the scale's colour
// below the circle and one right of it, on the headless backend and on FLTK with the same
// journal.
TEST_F(ZentrelSession, ThePolarPlotDrawsItsBottomAndRightHandScales) {
    const std::string points = "TITLE Polar\nN_PLOTS 1\nPLOT_TYPE polar\n{/ petals\nN_POINTS 4\n1 0\n2 90\n3 180\n4 270\nmarker\n/}\n";
    const std::string script = "command 40179\ncommand 40200 2\nfile @/polar.gdf\nsnapshot 2 @/polar.png\nclose 2\ncommand 40005\n";
    auto check = [&](const fs::path& png) {
        SCOPED_TRACE(png.string());
        std::vector<std::string> order;
        for (const std::string& l : journal_)
            for (const char* c : {"IPgPolarAxes", "IPgXScale", "IPgYScaleRight", "IPgPolarPlot"})
                if (call_is(l, c)) order.push_back(std::string(c) + (std::string(c).find("Scale") != std::string::npos ? " " + text_arg(l, "option") : ""));
        EXPECT_EQ(order, (std::vector<std::string>{"IPgPolarAxes", "IPgXScale NT", "IPgYScaleRight NT", "IPgPolarPlot"}));
        gui::Raster r;
        ASSERT_TRUE(gui::read_png(png.string(), r));
        const auto at = [&](int x, int y) { return r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)] & 0xFFFFFF; };
        // The longest run of one colour other than the ground in a column (a row) of a region.
        auto longest = [&](bool column, int from, int to, int along0, int along1) {
            int best = 0;
            for (int c = from; c < to; ++c) {
                int run = 0;
                for (int a = along0 + 1; a < along1; ++a) {
                    const std::uint32_t p = column ? at(c, a) : at(a, c), q = column ? at(c, a - 1) : at(a - 1, c);
                    run = p != 0xFFFFFF && p == q ? run + 1 : 0;
                    best = std::max(best, run);
                }
            }
            return best;
        };
        // The polar square fills the height of the area 0.1 .. 0.8: the circle's diameter is
        // 0.7 of the window's height. The right-hand scale stands between the circle and the key.
        const int diameter = int(0.7 * r.height);
        EXPECT_GT(longest(true, int(0.62 * r.width), int(0.8 * r.width), 0, r.height), diameter - 10) << "the right-hand scale";
        EXPECT_GT(longest(false, int(0.84 * r.height), r.height, 0, r.width), diameter - 10) << "the bottom scale";
    };
    std::ofstream(dir_ / "polar.gdf") << points;
    ASSERT_EQ(run(script), 0) << screen_;
    check(dir_ / "polar.png");
    keep_picture(dir_ / "polar.png", "polar_scales.png");
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare(dir_);
    std::ofstream(dir_ / "polar.gdf") << points;
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
    check(dir_ / "polar.png");
    keep_picture(dir_ / "polar.png", "fltk_polar_scales.png");
}
