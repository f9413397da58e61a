// Both backends show the same pixels: under Xvfb, the FLTK backend presents pictures of
// scalable text, shapes, filled contours and a shaded surface exactly as the core drew them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support/window_session.h"
#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

// The first test runs this same binary again under xvfb-run, filtered to the second test, and
// judges it by exit status and output. The second draws in a child window, has it saved as a PNG,
// and compares that file with the raster kept in the model. The environment variable named here
// marks the inner run; without it the second test skips.
constexpr const char* session_variable = "KIT_FLTK_DRAW_SESSION";

TEST(FltkDrawing, ShowsTheCorePicturesUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "FltkDrawSession.*", status, 401);
    EXPECT_EQ(status, 0) << out;
    // A skipped test also exits with status 0, so the passed count is what proves the inner test
    // really ran.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(FltkDrawSession, PicturesShownAsDrawn) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Drawing";
    o.width = 640;
    o.height = 400;
    WindowOpen(o);
    int draw = 0;
    ChildWindowOptions dopt;
    dopt.x = 10;
    dopt.y = 10;
    dopt.width = 400;
    dopt.height = 300;
    WindowOpenChild(draw, dopt);
    IGrSelect(SelectWindow, draw);
    // Coordinates become fractions with y upward: the circle centre (0.2, 0.8) falls near pixel
    // (80, 60) of 400 x 300.
    IGrUnits(0, 0, 1, 1);
    IGrAreaClear();
    IGrLineWidth(3);
    IGrColourN(WRGB(200, 30, 30));
    IGrCircle(0.2, 0.8, 0.1);
    IGrArrow(0.05, 0.5, 0.4, 0.6, 2, 0.03);
    IGrLineWidth(1);
    const int families[4] = {FontFixed, FontSans, FontSerif, FontSymbol};
    IGrColourN(WRGB(0, 0, 0));
    for (int f = 0; f < 4; ++f) {
        WGrTextFont(families[f], f % 2 ? StyleItalic : StyleBold, 0.02, 0.06);
        IGrCharRotate(f * 15.0);
        IGrCharOut(0.05, 0.35 - 0.08 * f, "Intensity 2q");
    }
    IGrCharRotate(0);
    std::vector<float> z;
    // Each value is a sine times a cosine, so the top contour level 1.0 and the z range -1 to 1
    // cover them all.
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) z.push_back(static_cast<float>(std::sin(i * 0.5) * std::cos(j * 0.4)));
    IPgArea(0.5, 0.5, 0.95, 0.95);
    IPgNewPlot(PgGridPlot, 3, 12, 8);
    IPgUnits(0, 0, 1, 1);
    IPgStyle(1, PgFillSolid, 0, 0, WRGB(40, 160, 60), 0);
    IPgStyle(2, PgFillSolid, 0, 0, WRGB(60, 60, 200), 0);
    IPgStyle(3, PgFillSolid, 0, 0, WRGB(200, 60, 200), 0);
    const float levels[3] = {-0.3f, 0.3f, 1.0f};
    IPgConFill2(z, 12, 12, levels);
    IPgArea(0.5, 0.02, 0.98, 0.48);
    IPgUnitsZ(-1, 1);
    IPgStyle(1, 0, 0, 0, WRGB(30, 60, 220), 0);
    IPgStyle(2, 0, 0, 0, WRGB(230, 40, 20), 0);
    IPgSurface(z, 12, 12, 2065);
    // A refused drawing call would leave both pictures equally incomplete, which the pixel
    // comparison could not notice.
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);

    WindowSavePNG(draw, "fltk_draw.png");
    Raster shown;
    ASSERT_TRUE(read_png("fltk_draw.png", shown));
    ASSERT_EQ(shown.width, 400);
    ASSERT_EQ(shown.height, 300);
    const Raster& core = model().windows.at(draw).surface.raster;
    int differ = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) differ += shown.pixels[i] != core.pixels[i];
    EXPECT_EQ(differ, 0);
    // Two blank pictures would also match, so over 20000 of the 120000 pixels must differ from
    // white.
    int ink = 0;
    for (std::uint32_t p : core.pixels) ink += p != 0xFFFFFFu;
    EXPECT_GT(ink, 20000);
    WindowClose();
}

}  // namespace
}  // namespace gui
