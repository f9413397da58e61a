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

}  // namespace
}  // namespace gui
