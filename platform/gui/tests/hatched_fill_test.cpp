// The hatched fill of rectangles: the outline with diagonals inside, every pixel drawn
// once, so that a hatched band drawn twice in exclusive-or vanishes.
#include <gtest/gtest.h>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using test::Box;
using test::ink;
using test::open_pixels;
using test::raster_of;

TEST(HatchedFill, ARectangleIsOutlinedAndHatchedInsideAndAnXorBandVanishesWhenDrawnAgain) {
    reset_model();
    const int h = open_pixels(120, 100);
    const Raster& r = raster_of(h);
    IGrColourName("Black");
    IGrFillPattern(FillOutline);
    IGrRectangle(20.5, 20.5, 80.5, 70.5);
    const int outline = ink(r);
    IGrAreaClear();
    IGrFillPattern(FillSolid);
    IGrRectangle(20.5, 20.5, 80.5, 70.5);
    const int solid = ink(r);
    IGrAreaClear();
    IGrFillPattern(FillHatched);
    IGrRectangle(20.5, 20.5, 80.5, 70.5);
    const int hatched = ink(r);
    EXPECT_GT(hatched, outline + 200) << "diagonals inside";
    EXPECT_LT(hatched, solid / 2) << "the data stay visible between them";
    EXPECT_EQ(ink(r, {0, 0, 19, 99}), 0) << "nothing outside";
    EXPECT_EQ(ink(r, {82, 0, 119, 99}), 0);
    // Exclusive-or on white: drawn once it shows, drawn again it is gone, pixel for pixel.
    IGrAreaClear();
    IGrPlotMode(PlotXOR);
    IGrColourName("Yellow");
    IGrRectangle(10.5, 5.5, 60.5, 95.5);
    EXPECT_GT(ink(r), 300);
    IGrRectangle(10.5, 5.5, 60.5, 95.5);
    EXPECT_EQ(ink(r), 0);
    IGrPlotMode(PlotNormal);
    // Hatching does not reach other shapes.
    IGrFillPattern(FillHatched);
    IGrCircle(60.5, 50.5, 20.0);
    EXPECT_LT(ink(r), 200);
}

// The density spaces the hatching, the angle turns it; each band still vanishes when drawn
// again in exclusive-or, and the one-argument form keeps what was given.
TEST(HatchedFill, DensityAndAngleSpaceAndTurnTheHatching) {
    reset_model();
    const int h = open_pixels(120, 100);
    const Raster& r = raster_of(h);
    IGrColourName("Black");
    auto hatched = [&](int density, int angle) {
        IGrAreaClear();
        IGrFillPattern(FillHatched, density, angle);
        IGrRectangle(20.5, 20.5, 80.5, 70.5);
        return ink(r, {22, 22, 78, 68});
    };
    EXPECT_GT(hatched(4, 1), hatched(1, 1) * 3) << "denser lines";
    // Inside the outline (pixel rows 32 to 77, y downward): horizontal lines fill rows and
    // leave every column mostly white; vertical lines the other way round.
    reset_model();
    const int g = open_pixels(120, 100);
    const Raster& q = raster_of(g);
    IGrColourName("Black");
    IGrFillPattern(FillHatched, 2, 3);
    IGrRectangle(20.5, 20.5, 80.5, 70.5);
    int rows = 0, columns = 0;
    for (int y = 32; y <= 77; ++y) rows += ink(q, {22, y, 78, y}) > 40 ? 1 : 0;
    for (int x = 22; x <= 78; ++x) columns += ink(q, {x, 32, x, 77}) > 40 ? 1 : 0;
    EXPECT_GT(rows, 2);
    EXPECT_EQ(columns, 0);
    IGrAreaClear();
    IGrFillPattern(FillHatched, 2, 4);
    IGrRectangle(20.5, 20.5, 80.5, 70.5);
    rows = columns = 0;
    for (int y = 32; y <= 77; ++y) rows += ink(q, {22, y, 78, y}) > 40 ? 1 : 0;
    for (int x = 22; x <= 78; ++x) columns += ink(q, {x, 32, x, 77}) > 40 ? 1 : 0;
    EXPECT_EQ(rows, 0);
    EXPECT_GT(columns, 2);
    for (int angle = 1; angle <= 4; ++angle) {
        SCOPED_TRACE(angle);
        IGrAreaClear();
        IGrPlotMode(PlotXOR);
        IGrColourName("Yellow");
        IGrFillPattern(FillHatched, 3, angle);
        IGrRectangle(10.5, 5.5, 60.5, 95.5);
        EXPECT_GT(ink(q), 300);
        IGrFillPattern(FillHatched);
        IGrRectangle(10.5, 5.5, 60.5, 95.5);
        EXPECT_EQ(ink(q), 0);
        IGrPlotMode(PlotNormal);
    }
}

}  // namespace
}  // namespace gui
