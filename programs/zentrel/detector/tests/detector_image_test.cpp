#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "detector/detector_image.h"
#include "detector/detector_map.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "zentrel/plot_state.h"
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
    Display_Preferences.contour_title = "2D contour plot, Numor:    4711  Frame:  11";
    Display_Preferences.contour_title.resize(120, ' ');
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

namespace {

gui::Raster picture(const std::string& name) {
    const auto png = std::filesystem::path(DETECTOR_PNG_DIR) / name;
    gui::WBitmapSavePNG(Viewer_Bitmap, png.string());
    gui::Raster r;
    EXPECT_TRUE(gui::read_png(png.string(), r));
    return r;
}

std::vector<std::string> titles_drawn() {
    std::vector<std::string> t;
    for (const auto& e : gui::journal())
        if (e.call == "IPgTitle") t.push_back(e.arg("text"));
    return t;
}

}  // namespace

// The map in each contour type of the preferences, inside margins made symmetric. The
// whole map spans the plot units 0.5..20.5 by 0.5..10.5, so that grid point (i, j) of the
// 20 x 10 frame stands at (0.5 + 20 (i - 1) / 19, 0.5 + 10 (j - 1) / 9).
TEST(DetectorImage, TheMapIsDrawnInTheContourTypeOfThePreferences) {
    const Display_Preferences_Type saved = Display_Preferences;
    Display_Preferences_Type& p = Display_Preferences;
    auto point = [](double i, double j) { return std::array<double, 2>{0.5 + 20.0 * (i - 1) / 19.0, 0.5 + 10.0 * (j - 1) / 9.0}; };
    // Pixel of a map point: the frame spans 0.2..0.8 across and 0.2..0.9 up.
    auto pixel = [](const gui::Raster& r, std::array<double, 2> xy) {
        const int px = static_cast<int>((0.2 + (xy[0] - 0.5) / 20.0 * 0.6) * 800);
        const int py = static_cast<int>(600 - (0.2 + (xy[1] - 0.5) / 10.0 * 0.7) * 600);
        return r.at(px, py) & 0xFFFFFFu;
    };
    struct Case {
        int type;
        int spot, far;  // colours at the spot's grid point and far from it (-1 foreground)
    };
    const Case cases[] = {
        {3, p.contour_max_z_colour, p.contour_min_z_colour},
        {4, p.contour_max_z_colour, p.contour_min_z_colour},
        {5, p.custom_colours[3], p.custom_colours[0]},  // 7 bands stored are drawn as 4
        {9, -1, -1},                                     // no map
    };
    for (const Case& c : cases) {
        spot_map();
        p.contour_type = c.type;
        p.custom_levels = 7;
        Viewer_Plot_Frame = {0.1f, 0.2f, 0.9f, 0.9f};
        GraphicsPane = 0;
        Pane_Width = 800;
        Pane_Height = 600;
        gui::clear_journal();
        Draw_Detector_Image(0.5f, 20.5f, 0.5f, 10.5f);
        EXPECT_EQ(Viewer_Plot_Frame, (std::array<float, 4>{0.2f, 0.2f, 0.8f, 0.9f}));
        EXPECT_EQ(Drawn_Xmax, 20.5f);
        EXPECT_EQ(Pane_Frame[0].zmax, 100.0f);
        EXPECT_EQ(Pane_Frame[0].zmin, 1.0f);
        const gui::Raster r = picture("detector_image_type" + std::to_string(c.type) + ".png");
        ASSERT_EQ(r.width, 800);
        ASSERT_EQ(r.height, 600);
        const std::uint32_t fg = rgb_pixel(p.contour_foreground);
        EXPECT_EQ(pixel(r, point(15, 3)), c.spot < 0 ? fg : rgb_pixel(c.spot)) << c.type;
        for (auto far : {point(5, 7), point(17, 3), point(15, 5)})
            EXPECT_EQ(pixel(r, far), c.far < 0 ? fg : rgb_pixel(c.far)) << c.type;
        // Outside the frame: the contour background, left as well as right.
        EXPECT_EQ(r.at(40, 300) & 0xFFFFFFu, rgb_pixel(p.contour_background));
        EXPECT_EQ(r.at(760, 300) & 0xFFFFFFu, rgb_pixel(p.contour_background));
        EXPECT_EQ(titles_drawn(), (std::vector<std::string>{"2D contour plot, Numor:    4711  Frame:  11"}));
        if (c.type == 5) {
            EXPECT_EQ(p.custom_levels, 4) << "the granularity written back";
            int keys = 0;
            for (const auto& e : gui::journal()) keys += e.call == "IPgKeyAll";
            EXPECT_EQ(keys, 1);
        }
    }

    // Contour lines (type 1): ten levels between 1 and 100, around the spot only. Along
    // the spot's row the outermost line, level 1 (1 + 99 / 11 = 10, in the minimum-z
    // colour), crosses where the grid falls from 100 to 1: (100 - 10) / 99 of a step out.
    spot_map();
    p.contour_type = 1;
    Draw_Detector_Image(0.5f, 20.5f, 0.5f, 10.5f);
    const gui::Raster r = picture("detector_image_type1.png");
    const std::uint32_t fg = rgb_pixel(p.contour_foreground);
    const int row_y = static_cast<int>(600 - (0.2 + (point(15, 3)[1] - 0.5) / 10.0 * 0.7) * 600);
    const double step = 20.0 / 19.0 / 20.0 * 0.6 * 800;  // pixels per grid step across
    const double spot_x = (0.2 + (point(15, 3)[0] - 0.5) / 20.0 * 0.6) * 800;
    int outer = -1;
    for (int x = static_cast<int>(spot_x); x < static_cast<int>(spot_x + 3 * step); ++x)
        if ((r.at(x, row_y) & 0xFFFFFFu) != fg) outer = x;
    ASSERT_GT(outer, 0);
    EXPECT_NEAR(outer - spot_x, 90.0 / 99.0 * step, 2.0);
    EXPECT_EQ(r.at(outer, row_y) & 0xFFFFFFu, rgb_pixel(p.contour_min_z_colour));
    const double vstep = 10.0 / 9.0 / 10.0 * 0.7 * 600;  // pixels per grid step up
    long away = 0, near = 0;
    for (int y = 72; y < 468; ++y)
        for (int x = 172; x < 628; ++x) {
            if ((r.at(x, y) & 0xFFFFFFu) == fg) continue;
            const bool close = std::abs(x - spot_x) < 1.2 * step && std::abs(y - row_y) < 1.2 * vstep;
            (close ? near : away) += 1;
        }
    EXPECT_GT(near, 100);
    EXPECT_EQ(away, 0) << "no line away from the spot";

    // The title: " (Log-Scale)" in the logarithmic contour mode, none at position 1.
    Plot_Mode = "graph2dcontour_log";
    gui::clear_journal();
    Draw_Detector_Image(0.5f, 20.5f, 0.5f, 10.5f);
    EXPECT_EQ(titles_drawn(), (std::vector<std::string>{"2D contour plot, Numor:    4711  Frame:  11 (Log-Scale)"}));
    p.title_position = 1;
    gui::clear_journal();
    Draw_Detector_Image(0.5f, 20.5f, 0.5f, 10.5f);
    EXPECT_TRUE(titles_drawn().empty());
    Plot_Mode = "none";

    // A zoom onto the spot: columns 14..15 and rows 3..4 spread over the limits, the
    // spot's point at the lower right corner.
    p = saved;
    p.contour_type = 3;
    spot_map();
    Draw_Detector_Image(13.6f, 15.4f, 2.6f, 4.4f);
    const gui::Raster z = picture("detector_image_zoom.png");
    auto zoom_at = [&](double fx, double fy) {
        return z.at(static_cast<int>((0.2 + fx * 0.6) * 800), static_cast<int>(600 - (0.2 + fy * 0.7) * 600)) & 0xFFFFFFu;
    };
    EXPECT_EQ(zoom_at(0.95, 0.05), rgb_pixel(p.contour_max_z_colour));
    EXPECT_EQ(zoom_at(0.1, 0.9), rgb_pixel(p.contour_min_z_colour));
    EXPECT_EQ(zoom_at(0.9, 0.9), rgb_pixel(p.contour_min_z_colour));
    EXPECT_EQ(Pane_Frame[0].zmin, 1.0f);
    EXPECT_EQ(Pane_Frame[0].gxmin, 13.6f);
    EXPECT_EQ(Drawn_Xmin, 13.6f);
    Display_Preferences = saved;
}

namespace {

// The axis labels drawn: "x:" and the text of each x label, "y:", the text and the
// position code of each y label.
std::vector<std::string> labels_drawn() {
    std::vector<std::string> t;
    for (const auto& e : gui::journal()) {
        if (e.call == "IPgXTitle") t.push_back("x:" + e.arg("text"));
        if (e.call == "IPgYTitle") t.push_back("y:" + e.arg("text"));
        if (e.call == "IPgYTitlePos") t.push_back("y:" + e.arg("text") + "@" + e.arg("code"));
    }
    return t;
}

}  // namespace

// The labels of the axes at their preferred positions, the y label with its position code
// (vertical, turned one way or the other), none at position 1, for a detector frame and
// for the planes of the reciprocal-space grid.
TEST(DetectorImage, TheAxisLabelsStandAtTheirPositions) {
    const Display_Preferences_Type saved = Display_Preferences;
    Display_Preferences_Type& p = Display_Preferences;
    struct Case {
        bool reciprocal, l, k, h;
        int x_position, y_position;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {false, false, false, false, 3, 6, {"x:X-Horizontal PIXEL", "y:Y-Vertical PIXEL@CR"}},
        {false, false, false, false, 2, 2, {"x:X-Horizontal PIXEL", "y:Y-Vertical PIXEL@TV"}},
        {false, false, false, false, 4, 10, {"x:X-Horizontal PIXEL", "y:Y-Vertical PIXEL@B9"}},
        {false, false, false, false, 3, 1, {"x:X-Horizontal PIXEL"}},
        {false, false, false, false, 1, 7, {"y:Y-Vertical PIXEL@C9"}},
        {true, true, false, false, 3, 5, {"x: H-(r.l.u.)", "y: K-(r.l.u.)@CV"}},
        {true, false, true, false, 3, 8, {"x: H-(r.l.u.)", "y: L-(r.l.u.)@BV"}},
        {true, false, false, true, 3, 9, {"x: K-(r.l.u.)", "y: L-(r.l.u.)@BR"}},
    };
    for (const Case& c : cases) {
        spot_map();
        if (c.reciprocal) {
            RecSpace_Grid = RecSpace_Grid_Type{};
            RecSpace_Grid.H = {-2, -1, 0, 1, 2};
            RecSpace_Grid.K = {-1, 0, 1};
            RecSpace_Grid.L = {-1, 0, 1};
            Reciprocal_Mode = true;
        }
        View_L = c.l;
        View_K = c.k;
        View_H = c.h;
        p.label_x_position = c.x_position;
        p.label_y_position = c.y_position;
        GraphicsPane = 0;
        Pane_Width = 800;
        Pane_Height = 600;
        gui::clear_journal();
        Draw_Detector_Image(-1.0f, 1.0f, -1.0f, 1.0f);
        EXPECT_EQ(labels_drawn(), c.labels) << c.x_position << " " << c.y_position;
    }
    Reciprocal_Mode = false;
    View_L = true;
    View_K = View_H = false;
    Display_Preferences = saved;
}

// A section of one column, and a flat one, still go to the kit whole: the z range of the
// section is set and the contour drawn, the kit deciding what it can show of them.
TEST(DetectorImage, ANarrowOrFlatSectionIsHandedToTheKit) {
    const Display_Preferences_Type saved = Display_Preferences;
    struct Case {
        float xmin, xmax, ymin, ymax;
        int ni, nj;
        float zmax;
    } const cases[] = {{15.0f, 15.0f, 1.0f, 10.0f, 1, 10, 100.0f}, {1.0f, 5.0f, 5.0f, 10.0f, 5, 6, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ni);
        spot_map();
        Display_Preferences.contour_type = 3;
        GraphicsPane = 0;
        Pane_Width = 400;
        Pane_Height = 300;
        gui::clear_journal();
        Draw_Detector_Image(c.xmin, c.xmax, c.ymin, c.ymax);
        int units = 0, fills = 0;
        for (const auto& e : gui::journal()) {
            if (e.call == "IPgUnitsZ") ++units;
            if (e.call == "IPgConFill2") {
                ++fills;
                EXPECT_EQ(e.int_arg("nx"), c.ni);
                EXPECT_EQ(e.int_arg("ny"), c.nj);
            }
        }
        EXPECT_EQ(units, 1);
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(Pane_Frame[0].zmin, 1.0f);
        EXPECT_EQ(Pane_Frame[0].zmax, c.zmax);
    }
    Display_Preferences = saved;
}
