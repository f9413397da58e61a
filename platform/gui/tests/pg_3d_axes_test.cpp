// The 3-D box with a scale on chosen axes only, and the titles of its axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/presentation/kit_pg3d_axes.h"

namespace gui {
namespace {

using test::Box;
using test::ink_box;
using test::ink;
using test::open_pixels;
using test::raster_of;

// Bounding box of the pixels of one colour (x0 > x1 when there are none).
Box colour_box(const Raster& r, std::uint32_t colour) {
    Box b{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.at(x, y) == colour) b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    return b;
}

int open_box() {
    const int handle = open_pixels(400, 400);
    IGrUnits(0, 0, 1, 1);
    IPgArea(0.25, 0.25, 0.75, 0.75);
    IPgNewPlot(PgXYZPlot, 1, 2);
    IPgUnits(0, 0, 10, 4);
    IPgUnitsZ(0, 100);
    IPgRotation(0);
    IPgElevation(20);
    return handle;
}

TEST(Box3D, OnlyTheAxesWithAnOptionGetTicksAndNumbers) {
    reset_model();
    const Raster& r = raster_of(open_box());
    IPg3DAxesOption("", "", "");
    const int bare = ink(r);
    EXPECT_GT(bare, 200);  // the floor and the back edge
    // At rotation 0 the x axis runs into the picture along the right side of the floor and
    // the y axis along the front: the x numbers right of the box, the y numbers below it.
    const Box right{308, 0, 399, 303}, below{0, 308, 399, 399};
    EXPECT_EQ(ink(r, right), 0);
    EXPECT_EQ(ink(r, below), 0);
    IGrAreaClear();
    IPg3DAxesOption("NT", "", "");
    EXPECT_GT(ink(r, right), 100);
    EXPECT_EQ(ink(r, below), 0);
    const int x_only = ink(r);
    IGrAreaClear();
    IPg3DAxesOption("", "NT", "");
    EXPECT_EQ(ink(r, right), 0);
    EXPECT_GT(ink(r, below), 100);
    IGrAreaClear();
    IPg3DAxesOption("NT", "T", "TN");
    EXPECT_GT(ink(r), x_only + 100);
    // Upper case or lower case alike.
    IGrAreaClear();
    IPg3DAxesOption("nt", "", "");
    EXPECT_EQ(ink(r), x_only);
}

TEST(Box3D, AxisTitlesStandOutsideTheBoxAndABadAxisIsRefused) {
    reset_model();
    const Raster& r = raster_of(open_box());
    IPgRotation(-90);  // the x axis along the front
    IPg3DAxesOption("NT", "", "NT");
    const Raster boxed = r;
    IPg3DAxisTitle(1, "Two theta", 0.5, "C");
    // Below the x numbers, in the bottom band of the picture.
    int changed_low = 0, changed_high = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (r.at(x, y) != boxed.at(x, y)) (y > 300 ? changed_low : changed_high)++;
    EXPECT_GT(changed_low, 50);
    EXPECT_EQ(changed_high, 0);
    // The vertical title without V above the top of the back edge, with V along it.
    const Raster before = r;
    IPg3DAxisTitle(3, "Counts", 1.0, "C");
    int above = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x) above += r.at(x, y) != before.at(x, y);
    EXPECT_GT(above, 30);
    IPg3DAxisTitle(3, "Counts", 0.5, "CV");
    IPg3DAxisTitle(4, "None", 0.5, "C");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

// An axis running into the picture is short on the screen: its numbers take larger steps
// than the nice step of its range so that they stand apart, each a run of rows of its own.
TEST(Box3D, NumbersOfAnAxisRunningIntoThePictureStandApart) {
    reset_model();
    const Raster& r = raster_of(open_box());
    IPgElevation(8);
    IPg3DAxesOption("NT", "", "");
    std::vector<int> runs;  // heights of the runs of inked rows right of the box
    int run = 0;
    for (int y = 0; y < 400; ++y) {
        if (ink(r, {308, y, 399, y}) > 0) ++run;
        else if (run > 0) runs.push_back(run), run = 0;
    }
    if (run > 0) runs.push_back(run);
    ASSERT_GE(runs.size(), 2u) << "the numbers run into one another";
    const auto [shortest, tallest] = std::minmax_element(runs.begin(), runs.end());
    EXPECT_LE(*tallest - *shortest, 3) << "two numbers in one run";
}

// A title along the upright edge, centred high on a tall box, is moved down to lie whole
// inside the picture; lower down it stays where it is.
TEST(Box3D, ATitleAlongTheUprightEdgeStaysInsideThePicture) {
    reset_model();
    const Raster& r = raster_of(open_pixels(400, 300));
    IGrUnits(0, 0, 1, 1);
    IPgArea(0.25, 0.02, 0.98, 0.98);
    IPgNewPlot(PgXYZPlot, 1, 2);
    IPgUnits(0, 0, 10, 4);
    IPgUnitsZ(0, 100);
    IPgElevation(10);
    WGrTextFont(FontSans, 0, 0.025, 0.08);
    const std::string title = "Intensity (arb. units)";
    IPg3DAxisTitle(3, title, 0.5, "CV");
    const Box middle = ink_box(r);
    ASSERT_LE(middle.y0, middle.y1);
    ASSERT_GT(middle.y0, 10) << "the title fits at the middle of the edge";
    IGrAreaClear();
    IPg3DAxisTitle(3, title, 0.95, "CV");
    const Box high = ink_box(r);
    EXPECT_GE(high.y0, 0);
    EXPECT_LT(high.y0, middle.y0);
    EXPECT_NEAR(high.y1 - high.y0, middle.y1 - middle.y0, 1) << "the whole title";
    EXPECT_NEAR(high.x0, middle.x0, 1);
}

// Where the view puts the box: the ends of a line along the first axis on the floor,
// (0, 0, 0) to (10, 0, 0), and of one along the second axis on the top, (10, 0, 100) to
// (10, 4, 100), in pixels. Expected ends from an orthographic projection of the box
// (x and y scaled to -1..1, z to -0.7..0.7) fitted into the plot area, with the eye on the
// +x side at rotation 0 and on the -y side at -90, 20 degrees up.
TEST(Box3D, TheFirstAxisRunsIntoThePictureAtRotationZeroAndAcrossAtMinusNinety) {
    struct Case {
        double rotation;
        double first[4], second[4];  // x, y of the start, x, y of the end
    };
    const Case cases[] = {
        {0, {99.5, 231.1, 99.5, 299.5}, {99.5, 167.9, 299.5, 167.9}},
        {-90, {99.5, 299.5, 299.5, 299.5}, {299.5, 167.9, 299.5, 99.5}},
        {30, {172.7, 213.5, 99.5, 256.8}, {99.5, 160.5, 226.3, 185.5}},
    };
    const std::uint32_t red = 0xFF0001u, blue = 0x0000FFu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        reset_model();
        const Raster& r = raster_of(open_box());
        IPgNewPlot(PgXYZPlot, 2, 2);
        IPgRotation(c.rotation);
        IPgStyle(1, 0, 0, 0, WRGB(255, 0, 1), 0);
        IPgStyle(2, 0, 0, 0, WRGB(0, 0, 255), 0);
        const std::vector<float> x_lo_hi{0, 10}, zeros{0, 0}, tens{10, 10}, y_lo_hi{0, 4}, tops{100, 100};
        IPg3DLine(1, x_lo_hi, zeros, zeros);
        IPg3DLine(2, tens, y_lo_hi, tops);
        for (const auto& [colour, ends] : {std::pair{red, c.first}, std::pair{blue, c.second}}) {
            const Box b = colour_box(r, colour);
            ASSERT_LE(b.x0, b.x1) << "no line drawn";
            EXPECT_NEAR(b.x0, std::min(ends[0], ends[2]), 2.0);
            EXPECT_NEAR(b.x1, std::max(ends[0], ends[2]), 2.0);
            EXPECT_NEAR(b.y0, std::min(ends[1], ends[3]), 2.0);
            EXPECT_NEAR(b.y1, std::max(ends[1], ends[3]), 2.0);
        }
    }
}

}  // namespace
}  // namespace gui
