// The contour map drawn into the plot window's picture: where the bands and lines fall on
// uneven x steps and on temperatures that run down, the custom bands and the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/series/contour_map.h"
#include "zentrel/series/series_grid.h"
#include "zentrel/xspace.h"

using namespace zentrel;

namespace {

std::uint32_t pixel_of(int rgb) {
    return static_cast<std::uint32_t>(((rgb & 255) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 255));
}

// z(i, j) = f(x_i, y_j) on the given axes.
template <class F>
void make_grid(const std::vector<float>& x, const std::vector<float>& y, F f, const char* title) {
    Series_Grid = Series_Grid_Type{};
    Series_Grid.x = x, Series_Grid.y = y, Series_Grid.y_title = title;
    Series_Grid.y_title.resize(30, ' ');
    for (float yy : y)
        for (float xx : x) Series_Grid.z.push_back(f(xx, yy));
}

class Contour_Draw_Test : public ::testing::Test {
protected:
    void SetUp() override {
        gui::reset_model();
        Plot_Window_Handle = 0;
        PlotBitmap = 0;
        Display_Preferences = Display_Preferences_Type{};
        Plot_Mode = "graph2dcontour";
        X_Axis_Title = "2theta (deg)";
    }
    gui::Raster picture(const std::string& name) {
        const auto png = std::filesystem::path(SERIES_PNG_DIR) / name;
        gui::WBitmapSavePNG(PlotBitmap, png.string());
        gui::Raster r;
        EXPECT_TRUE(gui::read_png(png.string(), r));
        EXPECT_EQ(r.width, 1200);
        EXPECT_EQ(r.height, 800);
        return r;
    }
    // Pixel of a data point of a map spanning [x0, x1] by [y0, y1] in the default frame.
    static std::uint32_t at(const gui::Raster& r, double x, double y, double x0, double x1, double y0, double y1) {
        const int px = static_cast<int>((0.15 + (x - x0) / (x1 - x0) * 0.7) * 1200);
        const int py = static_cast<int>(800 - (0.15 + (y - y0) / (y1 - y0) * 0.7) * 800);
        return r.at(px, py);
    }
};

}  // namespace

TEST_F(Contour_Draw_Test, FilledBandsFollowUnevenXAndFallingTemperatures) {
    // Uneven x steps, z equal to x: the split of the two bands (the middle of z) lies at
    // data x = 64.45 whatever the steps.
    std::vector<float> x;
    for (int i = 0; i < 12; ++i) x.push_back(10.0f + 0.9f * float(i * i));  // 10..118.9
    make_grid(x, {1, 2, 3, 4}, [](float xx, float) { return xx; }, "Pattern");
    Display_Preferences.contour_type = 3;
    Plot_Graph2DContour(10.0f, 118.9f, 1, 4);
    EXPECT_EQ(Drawn_First, 1);
    EXPECT_EQ(Drawn_Last, 4);
    EXPECT_EQ(Plot_Window[Lim_Xmax], 118.9f);
    const auto& p = Display_Preferences;
    const double mid = 10.0 + 0.5 * 108.9;
    gui::Raster r = picture("series_contour_uneven.png");
    for (double y : {1.5, 2.5, 3.5}) {
        EXPECT_EQ(at(r, mid - 2.0, y, 10, 118.9, 1, 4), pixel_of(p.contour_min_z_colour)) << y;
        EXPECT_EQ(at(r, mid + 2.0, y, 10, 118.9, 1, 4), pixel_of(p.contour_max_z_colour)) << y;
    }
    EXPECT_EQ(r.at(40, 400), pixel_of(p.contour_background));
    EXPECT_EQ(r.at(180, 400), 0x000000u);  // the frame's left edge

    // Temperatures running down the store: the hot rows still at the top of the map.
    make_grid(x, {40, 30, 20, 10}, [](float, float yy) { return yy; }, "Temperature");
    Plot_Graph2DContour(10.0f, 118.9f, 1, 4);
    r = picture("series_contour_falling.png");
    EXPECT_EQ(at(r, 60, 28, 10, 118.9, 10, 40), pixel_of(p.contour_max_z_colour));
    EXPECT_EQ(at(r, 60, 22, 10, 118.9, 10, 40), pixel_of(p.contour_min_z_colour));
    EXPECT_EQ(Plot_Window[Lim_Ymin], 10.0f);
    EXPECT_EQ(Plot_Window[Lim_Ymax], 40.0f);
}

TEST_F(Contour_Draw_Test, CustomBandsAndTheirSettings) {
    std::vector<float> x;
    for (int i = 0; i < 20; ++i) x.push_back(float(i));
    make_grid(x, {1, 2, 3, 4}, [](float xx, float) { return 100.0f * xx / 19.0f; }, "Pattern");
    auto& p = Display_Preferences;
    p.contour_type = 5;
    p.custom_levels = 7;   // drawn as 4 bands and kept as 4
    p.contour_levels = 80;
    Plot_Graph2DContour(0.0f, 19.0f, 1, 4);
    EXPECT_EQ(p.custom_levels, 4);
    EXPECT_EQ(p.contour_levels, 50);
    const gui::Raster r = picture("series_contour_custom.png");
    // Band limits 25, 50, 75, 100 of z = 100 x / 19.
    const double band_x[4] = {12.5, 37.5, 62.5, 87.5};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(at(r, band_x[b] * 19.0 / 100.0, 2.5, 0, 19, 1, 4), pixel_of(p.custom_colours[std::size_t(b)])) << b;
}

TEST_F(Contour_Draw_Test, LinesCrossWhereTheLevelsLie) {
    std::vector<float> x;
    for (int i = 0; i < 23; ++i) x.push_back(float(i));
    make_grid(x, {1, 2, 3, 4, 5}, [](float xx, float) { return xx; }, "Pattern");
    Display_Preferences.contour_type = 1;
    Plot_Graph2DContour(0.0f, 22.0f, 1, 5);
    const gui::Raster r = picture("series_contour_lines.png");
    const auto& p = Display_Preferences;
    // Levels 2, 4, ..., 20: the first in the minimum-Z colour, the second in the maximum-Z
    // colour; nothing drawn between them.
    auto column_has = [&](double xd, std::uint32_t colour) {
        const int px = static_cast<int>(std::lround((0.15 + xd / 22.0 * 0.7) * 1200));
        const int py = 400;
        for (int dx = -1; dx <= 1; ++dx)
            if (r.at(px + dx, py) == colour) return true;
        return false;
    };
    EXPECT_TRUE(column_has(2.0, pixel_of(p.contour_min_z_colour)));
    EXPECT_TRUE(column_has(4.0, pixel_of(p.contour_max_z_colour)));
    EXPECT_EQ(at(r, 3.0, 3.0, 0, 22, 1, 5), pixel_of(p.contour_foreground));
}

namespace {

std::vector<std::string> titles_drawn() {
    std::vector<std::string> t;
    for (const auto& e : gui::journal())
        if (e.call == "IPgTitle") t.push_back(e.arg("text"));
    return t;
}

}  // namespace

TEST_F(Contour_Draw_Test, TitleOfTheLogarithmicMapAndTitleSwitchedOff) {
    std::vector<float> x;
    for (int i = 0; i < 12; ++i) x.push_back(float(i));
    make_grid(x, {1, 2, 3, 4}, [](float xx, float yy) { return std::log(1.0f + xx * yy); }, "Pattern");
    Display_Preferences.contour_title = "Heating run";
    Display_Preferences.contour_title.resize(120, ' ');
    Plot_Mode = "graph2dcontour_log";
    gui::clear_journal();
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    EXPECT_EQ(titles_drawn(), (std::vector<std::string>{"Heating run (Log-Scale)"}));
    Plot_Mode = "graph2dcontour";
    gui::clear_journal();
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    EXPECT_EQ(titles_drawn(), (std::vector<std::string>{"Heating run"}));
    Display_Preferences.title_position = 1;
    Plot_Mode = "graph2dcontour_log";
    gui::clear_journal();
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    EXPECT_TRUE(titles_drawn().empty());
    // A type outside 1..5 draws no map: the frame holds only its foreground.
    Display_Preferences.contour_type = 9;
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    const gui::Raster r = picture("series_contour_none.png");
    for (double xd : {2.0, 5.5, 9.0})
        EXPECT_EQ(at(r, xd, 2.5, 0, 11, 1, 4), pixel_of(Display_Preferences.contour_foreground));
}

// The label positions "-none-" (1) leave the map without its axis labels; the others put
// the x-space title across and the kind of the series axis up.
TEST_F(Contour_Draw_Test, AxisLabelsOnlyAtAPositionOtherThanNone) {
    std::vector<float> x;
    for (int i = 0; i < 12; ++i) x.push_back(float(i));
    make_grid(x, {1, 2, 3, 4}, [](float xx, float yy) { return xx * yy; }, "Pattern");
    auto texts = [](const char* call) {
        std::vector<std::string> t;
        for (const auto& e : gui::journal_calls(call)) t.push_back(e.arg("text"));
        return t;
    };
    gui::clear_journal();
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    EXPECT_EQ(texts("IPgXTitle"), (std::vector<std::string>{"2theta (deg)"}));
    EXPECT_EQ(texts("IPgYTitlePos"), (std::vector<std::string>{"Pattern"}));
    EXPECT_EQ(gui::journal_calls("IPgYTitlePos").at(0).arg("code"), "C9") << "centred, read upwards";
    Display_Preferences.label_y_position = 9;
    gui::clear_journal();
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    EXPECT_EQ(gui::journal_calls("IPgYTitlePos").at(0).arg("code"), "BR");
    Display_Preferences.label_x_position = 1;
    Display_Preferences.label_y_position = 1;
    gui::clear_journal();
    Plot_Graph2DContour(0.0f, 11.0f, 1, 4);
    EXPECT_TRUE(texts("IPgXTitle").empty());
    EXPECT_TRUE(texts("IPgYTitlePos").empty());
}
