// OpenGL pictures on the FLTK backend: the test starts this executable again inside an Xvfb
// session, where the windows show the frames the headless backend computes, pixel for pixel.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gl_scenes.h"
#include "test_support/window_session.h"
#include "gui/core/backend.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#endif

namespace gui {
namespace {

using namespace gl_test;

// The outer test starts this executable again with the variable below set and the filter
// GlFltkSession.*, and judges the inner run by its exit status and output. The inner tests skip
// themselves when the variable is absent, so an ordinary run of the whole executable leaves them
// out. Inside the session each one opens a window or dialog, selects it as the OpenGL target,
// draws the shared scene and swaps. It then reads the picture back and compares centroids with the
// projected centres.
constexpr const char* session_variable = "KIT_GL_FLTK_SESSION";

TEST(GlFltk, WindowsShowTheRenderedFramesUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!gl_available()) GTEST_SKIP() << "no OpenGL here: " << gl_failure();
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "GlFltkSession.*", status);
    EXPECT_EQ(status, 0) << out;
    // An exit status of 0 is not enough: a run whose tests were skipped, or whose filter matched
    // nothing, also ends with 0. The count must follow the number of GlFltkSession tests.
    EXPECT_NE(out.find("[  PASSED  ] 2 tests"), std::string::npos) << out;
}

TEST(GlFltkSession, SceneIsShownAsRendered) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "GL session";
    o.width = 800;
    o.height = 650;
    WindowOpen(o);
    int window = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = scene_width;
    c.height = scene_height;
    WindowOpenChild(window, c);
    WglSelect(GlWindow, window);
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    draw_ortho_scene();
    WglSwapBuffers();
    const Raster& frame = model().windows.at(window).surface.raster;
    const auto expected = projected_centres();
    const Centre sphere = centroid(frame, sphere_colour);
    EXPECT_NEAR(sphere.x, expected.at("ortho_sphere").first, 1.5);
    EXPECT_NEAR(sphere.y, expected.at("ortho_sphere").second, 1.5);
    // What the X server shows of the window is the frame.
    WindowSavePNG(window, "shown.png");
    Raster shown;
    ASSERT_TRUE(read_png("shown.png", shown));
    // Equal sizes are asserted first because the loop below indexes both pixel vectors with one
    // counter.
    ASSERT_EQ(shown.width, frame.width);
    ASSERT_EQ(shown.height, frame.height);
    int differing = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) differing += shown.pixels[i] != frame.pixels[i];
    // One pixel in a thousand may differ: 320 x 240 = 76800 pixels allow 76.
    EXPECT_LE(differing, static_cast<int>(shown.pixels.size() / 1000)) << "pixels shown unlike the frame";
    const Centre shown_sphere = centroid(shown, sphere_colour), shown_tube = centroid(shown, tube_colour);
    // The shown sphere is held to half a pixel of the rendered one, tighter than the 1.5 pixels
    // allowed against the projection, so a shifted window picture fails here.
    EXPECT_NEAR(shown_sphere.x, sphere.x, 0.5);
    EXPECT_NEAR(shown_sphere.y, sphere.y, 0.5);
    EXPECT_NEAR(shown_tube.x, expected.at("ortho_tube").first, 1.5);
    EXPECT_NEAR(shown_tube.y, expected.at("ortho_tube").second, 1.5);
    WglSelect(GlRelease, 0);
}

#ifdef ODX_GUI_FLTK
// Walks FLTK's list of shown windows and returns the first with this label, or null. A label may
// be null, so it is tested before the comparison.
Fl_Window* window_titled(const std::string& title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && title == w->label()) return w;
    return nullptr;
}

// A dialog's picture field shows the frames drawn into it, on the screen.
TEST(GlFltkSession, PictureFieldOfAShownDialogShowsTheFrame) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    reset_model();
    MainWindowOptions o;
    o.title = "GL field";
    WindowOpen(o);
    Dialog_Template d;
    d.id = 101;
    d.caption = "Viewer dialog";
    d.width = 400;
    d.height = 320;
    Field_Template f;
    f.id = 1001;
    f.kind = Field_Kind::Picture;
    f.x = 20;
    f.y = 20;
    f.width = scene_width;
    f.height = scene_height;
    d.fields = {f};
    WDialogDefine(d);
    WDialogLoad(101);
    WDialogShow(Modeless);
    WglSelect(GlField, 1001);
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    // The kit call gives no FLTK pointer, so the dialog's window is looked up by its caption,
    // which must differ from the main window's title.
    Fl_Window* w = window_titled("Viewer dialog");
    ASSERT_NE(w, nullptr);
    // A loaded X server maps the dialog later; a frame drawn before that is lost.
    w->wait_for_expose();
    draw_ortho_scene();
    WglSwapBuffers();
    // Pending redraws are flushed and waiting events handled before the screen is read.
    Fl::flush();
    Fl::check();
    // The position comes from the loaded dialog and not from f, so the read starts where the field
    // was laid out.
    const Field_Template& laid = model().dialogs.at(101).field(1001)->t;
    // fl_read_image reads from the current window, so the dialog must be made current first.
    w->make_current();
    // With a null buffer FLTK allocates the result with new[], three bytes a pixel here, and the
    // caller owns it.
    unsigned char* rgb = fl_read_image(nullptr, laid.x, laid.y, scene_width, scene_height);
    ASSERT_NE(rgb, nullptr);
    Raster shown;
    shown.resize(scene_width, scene_height);
    // Each triple is packed as 0xRRGGBB, the form centroid compares exactly: bytes 255, 0, 0
    // become 0xFF0000, the sphere's colour.
    for (int i = 0; i < scene_width * scene_height; ++i)
        shown.pixels[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    // Freed before the assertions below, since a failing ASSERT returns from the test at once.
    delete[] rgb;
    const auto expected = projected_centres().at("ortho_sphere");
    const Centre c = centroid(shown, sphere_colour);
    ASSERT_GT(c.count, 100);
    EXPECT_NEAR(c.x, expected.first, 1.5);
    EXPECT_NEAR(c.y, expected.second, 1.5);
    WglSelect(GlRelease, 0);
    WindowClose();
}
#endif

}  // namespace
}  // namespace gui
