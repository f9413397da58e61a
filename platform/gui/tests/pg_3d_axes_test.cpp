// The 3-D box with a scale on chosen axes only, and the titles of its axes.
#include <gtest/gtest.h>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/presentation/kit_pg3d_axes.h"

namespace gui {
namespace {

using test::Box;
using test::ink;
using test::open_pixels;
using test::raster_of;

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
    // At rotation 0 the x axis runs along the front, below the floor: its numbers there.
    const Box below{0, 300, 399, 399};
    EXPECT_EQ(ink(r, below), 0);
    IGrAreaClear();
    IPg3DAxesOption("NT", "", "");
    EXPECT_GT(ink(r, below), 100);
    const int x_only = ink(r);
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

}  // namespace
}  // namespace gui
