// End-to-end sessions of Zentrel's OpenGL model window: the built program opens eight
// patterns of a series, opens the model of the series from the Plot menu, turns it with
// the mouse and the wheel, lets the animation tick, moves the light with its dialog,
// counts the model, saves it as .w3d and prints it; headless and on FLTK under Xvfb with
// the same journal, and the pictures checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "zentrel_model3d_resources.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::call_is;
using odx_test::int_arg;
using odx_test::text_arg;
using odx_test::tool_exists;

constexpr double pi = 3.14159265358979;

void keep_picture(const fs::path& png, const std::string& name) {
    std::error_code ec;
    fs::copy_file(png, fs::path(PICTURE_DIR) / name, fs::copy_options::overwrite_existing, ec);
}

// Eight patterns of a series: a peak that moves from 20 to 27 degrees and grows, on a
// flat background, 10 to 40 degrees in steps of 0.05.
void write_series(const fs::path& dir) {
    for (int j = 1; j <= 8; ++j) {
        std::ofstream out(dir / ("run" + std::to_string(j) + ".xys"));
        out << "Series pattern " << j << "\n! 2theta  counts  sigma\n";
        for (int i = 0; i <= 600; ++i) {
            const double x = 10.0 + 0.05 * i, c = 19.0 + j, d = (x - c) / 0.6;
            const double y = 100.0 + 300.0 * j * std::exp(-0.5 * d * d);
            out << x << ' ' << y << ' ' << std::sqrt(y) << '\n';
        }
    }
}

std::array<double, 3> eye(double distance, double elevation, double rotation) {
    const double e = elevation * pi / 180, r = rotation * pi / 180;
    return {distance * std::cos(e) * std::sin(r), distance * std::sin(e), distance * std::cos(e) * std::cos(r)};
}

class Model3DSession : public odx_test::Window_Session_Test {
protected:
    Model3DSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        if (!gui::gl_available()) GTEST_SKIP() << "no OpenGL here: " << gui::gl_failure();
        prepare();
    }
    void prepare() {
        write_series(dir_);
        setenv("HOME", dir_.c_str(), 1);
        setenv("KORVANE", dir_.c_str(), 1);
    }
    // The model window is the second child (the plot is the first). The drag turns the
    // view by -(150 / 1200) * 180 = -22.5 degrees and tilts it by +(75 / 800) * 180; the
    // wheel towards the user brings the eye from 20 to 19; two ticks of the fast animation
    // turn it by 10 more.
    static std::string session() {
        return "files @|run1.xys|run2.xys|run3.xys|run4.xys|run5.xys|run6.xys|run7.xys|run8.xys\n"
               "command 40014\n"
               "command 40022\n"
               "snapshot 2 @/opened.png\n"
               "mousedown 2 1 400 300\nmousemove 2 450 275\nmousemove 2 500 300\nmouseup 2 1 500 300\n"
               "wheel 2 down 400 300\n"
               "command 40040 2\ntimer 1\ntimer 1\ncommand 40059 2\n"
               "snapshot 2 @/turned.png\n"
               "command 40046 2\ntrackbar 1258 30\ntrackbar 1259 -60\ndialogsnapshot 130 @/light.png\nbutton 1257\n"
               "snapshot 2 @/lit.png\n"
               "command 40047 2\ntrackbar 1262 10\nbutton 1257\n"
               "command 40078 2\nbutton 1\n"
               "command 40066 2\ndialogsnapshot 103 @/about.png\nbutton 1\n"
               "command 40062 2\nfield 1309 5.01\nbutton 1\n"
               "command 40223 2\nfile @/series.old\n"
               "command 40039 2\nfile @/model.ps\n"
               "command 40041 2\n"
               "command 40005\n";
    }
    std::vector<std::string> of(const std::string& call) const { return calls(call); }
    // A real of a journal line: quoted, or bare when it is a whole number.
    static double real(const std::string& line, const char* key) {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(std::string("(^| )") + key + "=\"?([-+0-9.eE]+)"))) return NAN;
        return std::stod(m[2].str());
    }
};

TEST_F(Model3DSession, TheSeriesModelTurnsIsLitCountedSavedAndPrinted) {
    ASSERT_EQ(run(session()), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_TRUE(of("ResourceFault").empty());
    keep_picture(dir_ / "about.png", "headless_about.png");

    // The window: 800 x 600 with its own menu and five status parts, two items disabled.
    std::string child;
    for (const std::string& l : of("WindowOpenChild"))
        if (int_arg(l, "menu") == 30002) child = l;
    ASSERT_FALSE(child.empty());
    EXPECT_EQ(int_arg(child, "width"), 800);
    EXPECT_EQ(int_arg(child, "height"), 600);
    EXPECT_EQ(text_arg(child, "title"), "Zentrel-2006 Version: 0.50");
    const int window = int_arg(child, "handle");
    EXPECT_EQ(window, 2);

    // The eye of each drawing: the initial view; the drag, 50 pixels right and 25 up, then
    // 50 right and 25 down (-11.25 degrees of rotation each, and -25 / h * 180 then back of
    // elevation, h the height of the drawing area below the menu and above the status bar);
    // the wheel towards the user (distance 19); two ticks of the fast animation (+5 each).
    const double h = 600 - gui::menu_bar_height - gui::status_bar_height;
    const std::vector<std::array<double, 3>> expected{eye(20, 22.5, -45),   eye(20, 22.5 - 25 * 180 / h, -56.25),
                                                      eye(20, 22.5, -67.5),
                                                      eye(19, 22.5, -67.5), eye(19, 22.5, -62.5), eye(19, 22.5, -57.5)};
    const auto eyes = of("W3dEye");
    ASSERT_GE(eyes.size(), expected.size());
    const char* keys[] = {"x", "y", "z"};
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(real(eyes[k], keys[a]), expected[k][a], 2e-3) << k << " " << a;

    // The light moved by its trackbars: elevation 30, rotation -60.
    const auto lights = of("W3dLight");
    ASSERT_FALSE(lights.empty());
    EXPECT_NEAR(real(lights.back(), "x"), 12 * std::cos(30 * pi / 180) * std::sin(-60 * pi / 180), 1e-3);
    EXPECT_NEAR(real(lights.back(), "y"), 6.0, 1e-3);
    EXPECT_NEAR(real(lights.back(), "z"), 12 * std::cos(30 * pi / 180) * std::cos(-60 * pi / 180), 1e-3);

    // The view dialog brings the eye to a distance of 10 and shows the angles.
    const auto last_eye = eyes.back();
    EXPECT_NEAR(std::hypot(real(last_eye, "x"), real(last_eye, "y"), real(last_eye, "z")), 10.0, 1e-3);
    std::map<int, std::string> status;
    for (const std::string& l : of("WindowStatusBarString")) status[int_arg(l, "part")] = text_arg(l, "text");
    EXPECT_EQ(status[3], " Rotation :       -57.50");
    EXPECT_EQ(status[4], " Elevation :        22.50");
    // The status bar of the model window of 800 pixels: 45, 15, 15 and 15 % and the rest.
    const auto widths = of("ChildStatusBarWidths");
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(text_arg(widths[0], "widths"), "360,120,120,120,-1");
    EXPECT_EQ(widths[0].find("error="), std::string::npos) << widths[0];

    // The info dialog shows the counts of the model drawn; the saved file holds that model.
    const auto draws = of("W3dDraw");
    ASSERT_FALSE(draws.empty());
    const int vertices = int_arg(draws.back(), "vertices"), facets = int_arg(draws.back(), "facets");
    std::map<int, int> counts;
    for (const std::string& l : of("WDialogPutInteger")) counts[int_arg(l, "field")] = int_arg(l, "value");
    std::map<int, std::string> texts;
    for (const std::string& l : of("WDialogPutString")) texts[int_arg(l, "field")] = text_arg(l, "text");
    EXPECT_EQ(texts[1230], "Zentrel-2006");
    EXPECT_EQ(texts[1231], "Version: 0.50 June 2013");
    // The about box shows the program's icon, a blue tile with a white Z.
    gui::Raster about;
    ASSERT_TRUE(gui::read_png((dir_ / "about.png").string(), about));
    long icon_blue = 0;
    for (std::uint32_t p : about.pixels) icon_blue += (p & 0xFFFFFF) == 0x0000A0u;
    EXPECT_GT(icon_blue, 400);
    EXPECT_EQ(counts[1246], vertices);
    EXPECT_EQ(counts[1261], facets);
    gui::W3d_Model back;
    int line = 0;
    ASSERT_TRUE(gui::read_w3d((dir_ / "series.w3d").string(), back, &line)) << line;
    EXPECT_EQ(static_cast<int>(back.vertices.size()), vertices);
    EXPECT_EQ(static_cast<int>(back.facets.size()), facets);
    // The grid takes the 599 points strictly inside the view's limits (the patterns' ends)
    // of the 8 patterns: 598 x 7 landscape facets.
    int landscape = 0;
    for (const gui::W3d_Facet& f : back.facets) landscape += f.material == 1;
    EXPECT_EQ(landscape, 598 * 7);

    // 5.01 is refused and the scale stays.
    bool refused = false;
    for (const std::string& l : of("WMessageBox")) refused |= text_arg(l, "message") == "Invalid value. Try again.";
    EXPECT_TRUE(refused);

    // The hard copy: the picture as rectangles and the version stamp.
    std::ifstream ps(dir_ / "model.ps");
    ASSERT_TRUE(ps.good());
    const std::string text((std::istreambuf_iterator<char>(ps)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("(Zentrel-2006 Version: 0.50)"), std::string::npos);
    EXPECT_GT(of("WglHardcopyFrame").size(), 0u);
    EXPECT_GT(int_arg(of("WglHardcopyFrame").back(), "rectangles"), 1000);
    if (tool_exists("gs")) {
        // Ghostscript reads it: the landscape's violet on the page.
        const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r40 -sOutputFile='" +
                                    (dir_ / "page.png").string() + "' '" + (dir_ / "model.ps").string() + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        gui::Raster page;
        ASSERT_TRUE(gui::read_png((dir_ / "page.png").string(), page));
        long violet = 0;
        for (std::uint32_t p : page.pixels) violet += (p >> 16 & 0xFF) > (p >> 8 & 0xFF) + 40 && (p & 0xFF) > (p >> 8 & 0xFF) + 40;
        EXPECT_GT(violet, 500);
        keep_picture(dir_ / "page.png", "hardcopy_page.png");
        keep_picture(dir_ / "model.ps", "hardcopy_model.ps");
    }

    // The dialogs of the window lay out without overlapping or clipped controls.
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel_model3d(), "zentrel_model3d.res");
    for (const std::string& f : set.faults) ADD_FAILURE() << f;
    EXPECT_EQ(set.dialogs.size(), 5u);
    for (const gui::Dialog_Template& d : set.dialogs)
        for (const std::string& f : gui::layout_faults(d)) ADD_FAILURE() << "dialog " << d.id << ": " << f;

    // Leaving puts the multi-pattern mode back and redraws the plot.
    EXPECT_FALSE(of("WindowCloseChild").empty());
    EXPECT_EQ(int_arg(of("WindowCloseChild").back(), "handle"), window);
}

// Pixels of a picture with a colour near the given one (each channel within tolerance).
long near_colour(const gui::Raster& r, std::uint32_t rgb, int tolerance) {
    long n = 0;
    for (std::uint32_t p : r.pixels) {
        bool near = true;
        for (int shift : {16, 8, 0})
            near &= std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= tolerance;
        n += near;
    }
    return n;
}

// The pictures of a session: the model in the window's grey with its black labels, lit
// (violet shades), turned between the first and the second snapshot, and the light
// dialog's picture in its green.
void expect_session_pictures(const fs::path& dir, const std::string& prefix) {
    gui::Raster opened, turned, lit, light;
    ASSERT_TRUE(gui::read_png((dir / "opened.png").string(), opened));
    ASSERT_TRUE(gui::read_png((dir / "turned.png").string(), turned));
    ASSERT_TRUE(gui::read_png((dir / "lit.png").string(), lit));
    ASSERT_TRUE(gui::read_png((dir / "light.png").string(), light));
    for (const char* f : {"opened.png", "turned.png", "lit.png", "light.png"}) keep_picture(dir / f, prefix + f);
    ASSERT_EQ(opened.width, 800);
    ASSERT_EQ(opened.height, 600 - gui::menu_bar_height - gui::status_bar_height);
    EXPECT_EQ(opened.at(5, 5) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_GT(near_colour(opened, 0x000000, 0), 1000);  // rods and labels
    long violet = 0;
    for (std::uint32_t p : opened.pixels) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        violet += r > g + 40 && b > g + 40;
    }
    EXPECT_GT(violet, 25000);
    long changed = 0;
    for (std::size_t k = 0; k < opened.pixels.size(); ++k) changed += opened.pixels[k] != turned.pixels[k];
    EXPECT_GT(changed, 20000);
    long relit = 0;
    for (std::size_t k = 0; k < lit.pixels.size(); ++k) relit += lit.pixels[k] != turned.pixels[k];
    EXPECT_GT(relit, 5000);
    EXPECT_GT(near_colour(light, 0x64A250, 0), 10000);  // the light control's background (100, 162, 80)
    EXPECT_GT(near_colour(light, 0xDCDCDC, 0), 30);     // the light's disc
}

// The window hears its own messages and the timer only: a close request of the main window
// leaves it standing (the model is drawn again after it). The light and view dialogs switch
// the field changes off when they close. A script that ends inside the window ends it.
TEST_F(Model3DSession, TheMainWindowsCloseIsIgnoredAndTheControlDialogsLeaveFieldChangesOff) {
    const std::string open = "files @|run1.xys|run2.xys|run3.xys|run4.xys|run5.xys|run6.xys|run7.xys|run8.xys\ncommand 40014\ncommand 40022\n";
    ASSERT_EQ(run(open + "close 0\nexpose 2\ncommand 40046 2\nclose 0\nbutton 1257\ncommand 40047 2\nbutton 2\n"
                         "command 40041 2\ncommand 40005\n"),
              0)
        << screen_;
    std::vector<std::string> seen;
    bool closed = false;
    int draws_after_close = 0;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WMessage") && int_arg(l, "type") == gui::CloseRequest && int_arg(l, "win") == 0)
            closed = true;
        if (closed && odx_test::call_is(l, "W3dDraw")) ++draws_after_close;
        if (odx_test::call_is(l, "WMessageEnable") && int_arg(l, "kind") == gui::FieldChanged)
            seen.push_back("value=" + std::to_string(int_arg(l, "value")));
        if (odx_test::call_is(l, "WDialogUnload") && (int_arg(l, "dialog") == 130 || int_arg(l, "dialog") == 123))
            seen.push_back("unload " + std::to_string(int_arg(l, "dialog")));
    }
    EXPECT_TRUE(closed);
    EXPECT_GT(draws_after_close, 0) << "the window stayed after the main window's close request";
    const std::vector<std::string> expected{"value=1", "unload 130", "value=0", "value=1", "unload 123", "value=0"};
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + std::ptrdiff_t(expected.size())), expected);
    int children = 0;
    for (const std::string& l : of("WindowCloseChild")) children += l.find("error=") == std::string::npos;
    EXPECT_GE(children, 1);
    // The script at its end inside the window: the program ends.
    ASSERT_EQ(run(open), 0) << screen_;
}

// Cancel in the hard-copy options dialog ends the print command: no copy is started and
// no file is written under the dialog's starting name.
TEST_F(Model3DSession, CancelInTheHardCopyOptionsPrintsNothing) {
    const std::string open = "files @|run1.xys|run2.xys|run3.xys|run4.xys|run5.xys|run6.xys|run7.xys|run8.xys\ncommand 40014\ncommand 40022\n";
    ASSERT_EQ(run(open + "command 40039 2\nfile cancel\ncommand 40041 2\ncommand 40005\n"), 0) << screen_;
    ASSERT_EQ(of("WHardcopyOptions").size(), 1u);
    EXPECT_TRUE(of("IGrHardcopy").empty());
    EXPECT_TRUE(of("WglHardcopyFrame").empty());
    EXPECT_FALSE(fs::exists(dir_ / "filename.ps"));
    for (const std::string& l : of("WMessageBox")) EXPECT_NE(text_arg(l, "message"), "Incorrect Filename ");
}

TEST_F(Model3DSession, ThePicturesShowTheModelTurnedAndLit) {
    ASSERT_EQ(run(session()), 0) << screen_;
    expect_session_pictures(dir_, "headless_");
}

TEST_F(Model3DSession, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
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

}  // namespace
