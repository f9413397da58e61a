// Tick lists of the axes given by the program, and a scale of the 3-D box in a colour of its
// own: ticks at the given values (off-axis values left out), the kit's ticks back after an
// empty list or a new plot, refusals, and the same pixels shown by FLTK under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "draw_test_support.h"
#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/presentation/kit_pg3d_axes.h"
#include "test_support/window_session.h"

namespace gui {
namespace {

using test::Box;
using test::count;
using test::ink;
using test::open_pixels;
using test::raster_of;

// A 400 x 400 window, plot area 100..300 pixels across and down, x and y units 0 to 1.
int open_plot() {
    const int handle = open_pixels(400, 400);
    IGrUnits(0, 0, 1, 1);
    IPgArea(0.25, 0.25, 0.75, 0.75);
    IPgNewPlot(PgXYZPlot, 1, 2);
    IPgUnits(0, 0, 1, 1);
    return handle;
}

// Major ticks of the x scale rise 5 pixels above the axis at y = 300 (minor ones 2.5): the
// columns of the band 293..296 that hold ink.
std::vector<int> tick_columns(const Raster& r) {
    std::vector<int> out;
    for (int x = 90; x <= 310; ++x)
        if (ink(r, Box{x, 293, x, 296}) > 0) out.push_back(x);
    return out;
}

bool near_one_of(int x, const std::vector<int>& want) {
    for (int w : want)
        if (std::abs(x - w) <= 1) return true;
    return false;
}

TEST(AxisTicks, TheXScaleHasItsTicksAtTheGivenValuesOnly) {
    reset_model();
    const Raster& r = raster_of(open_plot());
    IPgXScale("T");
    // The kit's own: 0, 0.2, ..., 1 at 100, 140, ..., 300.
    for (int x : tick_columns(r)) EXPECT_TRUE(near_one_of(x, {100, 140, 180, 220, 260, 300})) << x;
    IGrAreaClear();
    const std::vector<float> given{0.13f, 0.5f, 0.87f, 1.5f, -0.2f};  // the last two are off the axis
    IPgAxisTicks(1, given);
    IPgXScale("T");
    const std::vector<int> at = tick_columns(r);
    ASSERT_FALSE(at.empty());
    for (int x : at) EXPECT_TRUE(near_one_of(x, {126, 200, 274})) << x;
    for (int want : {126, 200, 274}) {
        bool seen = false;
        for (int x : at) seen = seen || std::abs(x - want) <= 1;
        EXPECT_TRUE(seen) << want;
    }
    // An empty list gives the kit's ticks back; so does a new plot.
    IGrAreaClear();
    IPgAxisTicks(1, {});
    IPgXScale("T");
    for (int x : tick_columns(r)) EXPECT_TRUE(near_one_of(x, {100, 140, 180, 220, 260, 300})) << x;
    IPgAxisTicks(1, given);
    IPgNewPlot(PgXYZPlot, 1, 2);
    IGrAreaClear();
    IPgXScale("T");
    for (int x : tick_columns(r)) EXPECT_TRUE(near_one_of(x, {100, 140, 180, 220, 260, 300})) << x;
}

// The numbers at given ticks carry the decimals the ticks need: 0.13 is not written 0.1.
TEST(AxisTicks, NumbersAtGivenTicksShowTheirDecimals) {
    reset_model();
    const Raster& r = raster_of(open_plot());
    const std::vector<float> one{0.13f};
    IPgAxisTicks(1, one);
    IPgXScale("N");
    const int two_decimals = ink(r, Box{0, 301, 399, 399});
    IGrAreaClear();
    const std::vector<float> tenth{0.1f};
    IPgAxisTicks(1, tenth);
    IPgXScale("N");
    const int one_decimal = ink(r, Box{0, 301, 399, 399});
    EXPECT_GT(one_decimal, 10);
    EXPECT_GT(two_decimals, one_decimal) << "\"0.13\" has one more digit than \"0.1\"";
}

TEST(AxisTicks, RefusesANoAxisOrATickThatIsNoNumber) {
    reset_model();
    open_plot();
    const std::vector<float> ok{0.5f}, bad{0.5f, std::nanf("")};
    IPgAxisTicks(4, ok);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IPgAxisTicks(0, ok);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IPgAxisTicks(2, bad);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IPg3DScale(0, "TN");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IPgAxisTicks(3, ok);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
}

// The 3-D box: x and y scales in one colour, the vertical scale alone in another; the
// given ticks of an axis give as many tick marks.
void draw_box(int x_ticks) {
    IPgUnitsZ(0, 100);
    IPgRotation(-90);
    IPgElevation(22.5);
    std::vector<float> xt;
    for (int k = 0; k < x_ticks; ++k) xt.push_back(1.0f - 0.1f * static_cast<float>(k));
    IPgAxisTicks(1, xt);
    IGrColourN(WRGB(0, 0, 200));
    IPg3DAxesOption("T", "TN", "");
    IGrColourN(WRGB(200, 0, 30));
    IPg3DScale(3, "TN");
    IGrColourN(WRGB(0, 0, 200));
}

TEST(AxisTicks, TheVerticalScaleOfTheBoxTakesItsOwnColourAndTheGivenTicksTheirCount) {
    reset_model();
    const Raster& r = raster_of(open_plot());
    draw_box(11);
    const int blue = count(r, 0x0000C8u), red = count(r, 0xC8001Eu);
    EXPECT_GT(blue, 300);
    EXPECT_GT(red, 60);  // ticks and numbers of the density scale
    IGrAreaClear();
    draw_box(1);
    const int one_tick = count(r, 0x0000C8u);
    IGrAreaClear();
    draw_box(6);
    const int six_ticks = count(r, 0x0000C8u);
    // Each tick mark adds the same few pixels.
    EXPECT_GT(six_ticks, one_tick);
    EXPECT_NEAR(blue - one_tick, 2.0 * (six_ticks - one_tick), 0.25 * (blue - one_tick));
    // Without the vertical scale there is no red.
    IGrAreaClear();
    IPg3DAxesOption("T", "TN", "");
    EXPECT_EQ(count(r, 0xC8001Eu), 0);
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_AXIS_TICKS_FLTK_SESSION";

TEST(AxisTicks, UnderXvfbFltkShowsTheTicksAndColoursAsDrawn) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "AxisTicksSession.*", status, 491);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(AxisTicksSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Ticks";
    o.width = 500;
    o.height = 500;
    WindowOpen(o);
    const int handle = open_plot();
    draw_box(11);
    const std::vector<float> xt{0.13f, 0.5f, 0.87f};
    IPgAxisTicks(1, xt);
    IPgXScale("TN");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    WindowSavePNG(handle, "fltk_ticks.png");
    Raster shown;
    ASSERT_TRUE(read_png("fltk_ticks.png", shown));
    const Raster& core = raster_of(handle);
    ASSERT_EQ(shown.width, core.width);
    ASSERT_EQ(shown.height, core.height);
    int differ = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) differ += shown.pixels[i] != core.pixels[i];
    EXPECT_EQ(differ, 0);
    EXPECT_GT(count(shown, 0xC8001Eu), 60);
    WindowClose();
}

#endif

}  // namespace
}  // namespace gui
