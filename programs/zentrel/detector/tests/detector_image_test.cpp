#include <gtest/gtest.h>

#include <filesystem>

#include "detector/detector_image.h"
#include "detector/detector_map.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "zentrel/preferences.h"

using namespace zentrel;

namespace {

// A 20 x 10 detector frame: 1 everywhere, 100 at column 15, row 3.
void spot_map() {
    Reciprocal_Mode = false;
    Detector_Map = Detector_Map_Type{};
    Detector_Map.nx = 20;
    Detector_Map.ny = 10;
    Use_Instrument_File = false;
    Allocate_Detector_Map();
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 20; ++i) Detector_Map.Z(i, j) = 1.0f;
    Detector_Map.Z(14, 2) = 100.0f;
    Map_Title = "2D contour plot, Numor:    4711  Frame:  11";
}

std::uint32_t rgb_pixel(int rgb) {  // the raster's 0xRRGGBB from red + 256 green + 65536 blue
    return static_cast<std::uint32_t>(((rgb & 255) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 255));
}

}  // namespace

TEST(DetectorImage, SectionsOfTheMap) {
    Reciprocal_Mode = false;
    EXPECT_EQ(Map_Section(10.4f, 20.6f, 5.5f, 7.2f), (std::array<int, 4>{10, 21, 6, 7}));
    EXPECT_EQ(Map_Section(1, 256, 1, 256), (std::array<int, 4>{1, 256, 1, 256}));
    Reciprocal_Mode = true;
    View_L = true;
    RecSpace_Grid = RecSpace_Grid_Type{};
    RecSpace_Grid.H = {-2, -1, 0, 1, 2};
    RecSpace_Grid.K = {0, 0.5f, 1};
    EXPECT_EQ(Map_Section(-3.0f, 5.0f, -1.0f, 0.7f), (std::array<int, 4>{1, 5, 1, 2}));
    Reciprocal_Mode = false;
}

TEST(DetectorImage, SpotCellIsDrawnInTheMaximumColourInsideSymmetricMargins) {
    spot_map();
    Viewer_Plot_Frame = {0.1f, 0.2f, 0.9f, 0.9f};
    Graphics_Pane = 0;
    Pane_Width = 800;
    Pane_Height = 600;
    Draw_Detector_Image(0.5f, 20.5f, 0.5f, 10.5f);
    EXPECT_EQ(Viewer_Plot_Frame, (std::array<float, 4>{0.2f, 0.2f, 0.8f, 0.9f}));
    EXPECT_EQ(Drawn_Xmax, 20.5f);
    EXPECT_EQ(Pane_Frame[0].zmax, 100.0f);
    EXPECT_EQ(Pane_Frame[0].zmin, 1.0f);
    const auto png = std::filesystem::path(DETECTOR_PNG_DIR) / "detector_image_spot.png";
    gui::WBitmapSavePNG(Viewer_Bitmap, png.string());
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r));
    ASSERT_EQ(r.width, 800);
    ASSERT_EQ(r.height, 600);
    const Display_Preferences_Type& p = Display_Preferences;
    // Pixel of a map point: the frame spans 0.2..0.8 across and 0.2..0.9 up.
    auto at = [&](double x, double y) {
        const int px = static_cast<int>((0.2 + (x - 0.5) / 20.0 * 0.6) * 800);
        const int py = static_cast<int>(600 - (0.2 + (y - 0.5) / 10.0 * 0.7) * 600);
        return r.at(px, py);
    };
    EXPECT_EQ(at(15.0, 3.0), rgb_pixel(p.contour_max_z_colour));
    EXPECT_EQ(at(15.3, 2.7), rgb_pixel(p.contour_max_z_colour));
    EXPECT_EQ(at(5.0, 7.0), rgb_pixel(p.contour_min_z_colour));
    EXPECT_EQ(at(16.0, 3.0), rgb_pixel(p.contour_min_z_colour));
    // Outside the frame: the contour background, left as well as right.
    EXPECT_EQ(r.at(40, 300), rgb_pixel(p.contour_background));
    EXPECT_EQ(r.at(760, 300), rgb_pixel(p.contour_background));

    // A zoom onto the spot: only columns 14 and 15 of rows 3 are drawn, across the frame.
    Draw_Detector_Image(13.6f, 15.4f, 2.6f, 3.4f);
    gui::WBitmapSavePNG(Viewer_Bitmap, (std::filesystem::path(DETECTOR_PNG_DIR) / "detector_image_zoom.png").string());
    ASSERT_TRUE(gui::read_png((std::filesystem::path(DETECTOR_PNG_DIR) / "detector_image_zoom.png").string(), r));
    const int py = 600 - static_cast<int>(0.55 * 600);
    EXPECT_EQ(r.at(static_cast<int>((0.2 + 1.4 / 1.8 * 0.6) * 800), py), rgb_pixel(p.contour_max_z_colour));
    EXPECT_EQ(r.at(static_cast<int>((0.2 + 0.3 / 1.8 * 0.6) * 800), py), rgb_pixel(p.contour_min_z_colour));
    EXPECT_EQ(Pane_Frame[0].zmin, 1.0f);
    EXPECT_EQ(Pane_Frame[0].gxmin, 13.6f);
    EXPECT_EQ(Drawn_Xmin, 13.6f);
}
