#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "draw_test_support.h"
#include "gui/drawing/draw_contour.h"
#include "gui/kit.h"
#include "gui/drawing/kit_draw.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using test::Box;
using test::count;
using test::ink;
using test::ink_box;
using test::open_pixels;
using test::raster_of;

// ---- Contours against contourpy --------------------------------------------------------------

struct Oracle {
    int nx = 0, ny = 0;
    std::vector<float> z;
    std::vector<double> levels;
    std::vector<std::vector<std::vector<double>>> lines;  // per level: polylines x y x y ...
    struct Band {
        double lo, hi, area;
    };
    std::vector<Band> bands;
};

Oracle read_oracle() {
    Oracle o;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/contour_oracle.txt");
    in >> o.nx >> o.ny;
    o.z.resize(static_cast<std::size_t>(o.nx) * o.ny);
    for (float& v : o.z) in >> v;
    int nl = 0;
    in >> nl;
    for (int l = 0; l < nl; ++l) {
        double lev;
        int n;
        in >> lev >> n;
        o.levels.push_back(lev);
        o.lines.emplace_back();
        for (int k = 0; k < n; ++k) {
            int m;
            in >> m;
            std::vector<double> p(2 * static_cast<std::size_t>(m));
            for (double& v : p) in >> v;
            o.lines.back().push_back(p);
        }
    }
    int nb = 0;
    in >> nb;
    for (int b = 0; b < nb; ++b) {
        Oracle::Band band{};
        in >> band.lo >> band.hi >> band.area;
        o.bands.push_back(band);
    }
    EXPECT_TRUE(in) << "contour_oracle.txt unreadable";
    return o;
}

double point_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

TEST(Contours, LinesLieWithinAQuarterCellOfContourpy) {
    const Oracle o = read_oracle();
    ASSERT_EQ(o.levels.size(), 4u);
    for (std::size_t l = 0; l < o.levels.size(); ++l) {
        const auto ours = draw::contour_segments(o.z, o.nx, o.ny, o.levels[l]);
        ASSERT_FALSE(ours.empty());
        double worst = 0, worst_back = 0, length = 0;
        // Every point of ours near contourpy's lines...
        for (const auto& s : ours) {
            length += std::hypot(s[2] - s[0], s[3] - s[1]);
            for (double t : {0.0, 0.5, 1.0}) {
                const double px = s[0] + t * (s[2] - s[0]), py = s[1] + t * (s[3] - s[1]);
                double best = 1e9;
                for (const auto& line : o.lines[l])
                    for (std::size_t k = 0; k + 3 < line.size(); k += 2)
                        best = std::min(best, point_segment(px, py, line[k], line[k + 1], line[k + 2], line[k + 3]));
                worst = std::max(worst, best);
            }
        }
        // ...and every vertex of contourpy's near ours.
        double their_length = 0;
        for (const auto& line : o.lines[l])
            for (std::size_t k = 0; k + 1 < line.size(); k += 2) {
                if (k + 3 < line.size()) their_length += std::hypot(line[k + 2] - line[k], line[k + 3] - line[k + 1]);
                double best = 1e9;
                for (const auto& s : ours) best = std::min(best, point_segment(line[k], line[k + 1], s[0], s[1], s[2], s[3]));
                worst_back = std::max(worst_back, best);
            }
        RecordProperty("worst_cells_level_" + std::to_string(l + 1), std::to_string(std::max(worst, worst_back)));
        EXPECT_LE(worst, 0.25) << "level " << o.levels[l];
        EXPECT_LE(worst_back, 0.25) << "level " << o.levels[l];
        EXPECT_NEAR(length, their_length, 0.02 * their_length) << "level " << o.levels[l];
    }
}

TEST(Contours, FilledBandsHaveTheAreasOfContourpy) {
    const Oracle o = read_oracle();
    ASSERT_EQ(o.bands.size(), 4u);
    double total = 0;
    for (const auto& b : o.bands) {
        double area = 0;
        draw::band_polygons(o.z, o.nx, o.ny, b.lo < -1e29 ? -INFINITY : b.lo, b.hi,
                            [&](const std::vector<double>& x, const std::vector<double>& y) {
                                for (std::size_t k = 0; k < x.size(); ++k) {
                                    const std::size_t m = (k + 1) % x.size();
                                    area += 0.5 * (x[k] * y[m] - x[m] * y[k]);
                                }
                            });
        // Within a quarter cell along the band's boundary (its length is below 60 cells here).
        RecordProperty("area_difference_band_" + std::to_string(&b - o.bands.data() + 1), std::to_string(area - b.area));
        EXPECT_NEAR(area, b.area, 0.25 * 0.25 * 60) << "band " << b.lo << " " << b.hi;
        EXPECT_NEAR(area, b.area, 0.02 * b.area + 0.5) << "band " << b.lo << " " << b.hi;
        total += area;
    }
    // Bands up to the highest level plus what lies above it cover the grid once.
    double above = 0;
    draw::band_polygons(o.z, o.nx, o.ny, o.bands.back().hi, INFINITY, [&](const std::vector<double>& x, const std::vector<double>& y) {
        for (std::size_t k = 0; k < x.size(); ++k) above += 0.5 * (x[k] * y[(k + 1) % x.size()] - x[(k + 1) % x.size()] * y[k]);
    });
    EXPECT_NEAR(total + above, (o.nx - 1) * (o.ny - 1), 1e-6);
}

TEST(Contours, SaddleCellsAndMissingValues) {
    // A saddle whose centre is high joins the two high corners.
    const std::vector<float> saddle = {1, 0, 0, 1};  // corners (0,0) and (1,1) high
    auto segs = draw::contour_segments(saddle, 2, 2, 0.4);  // centre 0.5 > 0.4: high corners joined
    ASSERT_EQ(segs.size(), 2u);
    for (const auto& s : segs) {
        // Each segment cuts off a low corner: (1,0) or (0,1).
        const double mx = (s[0] + s[2]) / 2, my = (s[1] + s[3]) / 2;
        EXPECT_TRUE((mx > 0.5 && my < 0.5) || (mx < 0.5 && my > 0.5));
    }
    segs = draw::contour_segments(saddle, 2, 2, 0.6);  // centre low: the high corners cut off
    ASSERT_EQ(segs.size(), 2u);
    for (const auto& s : segs) {
        const double mx = (s[0] + s[2]) / 2, my = (s[1] + s[3]) / 2;
        EXPECT_TRUE((mx < 0.5 && my < 0.5) || (mx > 0.5 && my > 0.5));
    }
    // A cell with a missing value draws nothing; its whole neighbour does.
    const std::vector<float> holes = {0, 1, 2, std::numeric_limits<float>::quiet_NaN(), 1, 2};
    EXPECT_EQ(draw::contour_segments(holes, 3, 2, 0.5).size(), 0u);
    EXPECT_EQ(draw::contour_segments(holes, 3, 2, 1.5).size(), 1u);
}

// ---- Pixels of the plot kinds ------------------------------------------------------------------

int open_plot(int w = 200, int h = 200) {
    const int handle = open_pixels(w, h);
    IGrUnits(0, 0, 1, 1);
    IPgArea(0.1, 0.1, 0.9, 0.9);  // pixels 20..180
    return handle;
}

TEST(Plots, DataSetStylesLinesMarkersAndKeys) {
    reset_model();
    const int h = open_plot();
    IPgNewPlot(PgXYPlot, 2, 5);
    IPgUnits(0, 0, 4, 4);
    IPgStyle(1, 0, 0, 0, WRGB(255, 0, 1), 0);             // red line
    IPgStyle(2, 0, PgMarkersOn, 0, WRGB(0, 0, 255), WRGB(0, 160, 0));  // blue line, green markers
    IPgMarker(2, 222);
    const float x[5] = {0, 1, 2, 3, 4}, y1[5] = {1, 1, 1, 1, 1}, y2[5] = {3, 3, 3, 3, 3};
    IPgXYSet(1, x, y1);
    IPgXYSet(2, x, y2);
    const Raster& r = raster_of(h);
    EXPECT_GT(count(r, 0xFF0001u, {20, 138, 180, 142}), 150);  // y = 1 at pixel 140
    EXPECT_GT(count(r, 0x00A000u, {55, 55, 65, 65}), 10);    // a filled marker at (1, 3) = pixel (60, 60)
    EXPECT_GT(count(r, 0x0000FFu), 60);
    IPgXYSet(3, x, y1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // The key shows each set's line with its label.
    IPgKeyArea(0.0, 0.0, 1.0, 0.09);
    IPgKeyAll({"calculated", "observed"}, " ");
    EXPECT_GT(count(r, 0xFF0001u, {0, 182, 199, 199}), 10);
    EXPECT_GT(count(r, 0x00A000u, {0, 182, 199, 199}), 5);
}

// The key's texts with "R" end together at the right of the key area, whatever their
// length; without it they start together after the samples.
TEST(Plots, KeyTextsEndAtTheRightOfTheKeyAreaWithOptionR) {
    for (const char* option : {"R", "UR", " "}) {
        SCOPED_TRACE(option);
        reset_model();
        const int h = open_pixels(300, 200);
        IGrUnits(0, 0, 1, 1);
        IGrCharFont(FontSans);
        IPgNewPlot(PgGridPlot, 2, 4);
        IPgStyle(1, PgFillSolid, 0, 0, WRGB(255, 0, 1), WRGB(255, 0, 1));
        IPgStyle(2, PgFillSolid, 0, 0, WRGB(255, 0, 1), WRGB(255, 0, 1));
        IPgKeyArea(0.5, 0.1, 0.98, 0.9);
        IPgKeyAll({"1.000", "100.000"}, option);
        const Raster& r = raster_of(h);
        // The texts are the dark ink right of the samples, one run of rows each.
        std::vector<Box> rows;
        bool in_row = false;
        for (int y = 0; y < 200; ++y) {
            bool dark = false;
            for (int x = 190; x < 300; ++x) dark = dark || (r.at(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
            if (dark && !in_row) rows.push_back(ink_box(r, {190, y, 299, y}));
            if (dark) {
                const Box b = ink_box(r, {190, y, 299, y});
                rows.back().x0 = std::min(rows.back().x0, b.x0);
                rows.back().x1 = std::max(rows.back().x1, b.x1);
            }
            in_row = dark;
        }
        std::string seen;
        for (const Box& b : rows) seen += std::to_string(b.x0) + "-" + std::to_string(b.x1) + " ";
        ASSERT_EQ(rows.size(), 2u) << seen;
        const bool right = std::string(option).find('R') != std::string::npos;
        if (right) {
            EXPECT_NEAR(rows[0].x1, rows[1].x1, 1);
            EXPECT_GE(rows[0].x1, 290);
        } else {
            EXPECT_NEAR(rows[0].x0, rows[1].x0, 1);
        }
    }
}

// A title longer than the window is narrowed to the graphics area in a scalable font and
// starts at its left edge in the bitmap font; a short one is moved inside the area.
TEST(Plots, TitlesStayInsideTheGraphicsArea) {
    const std::string long_title(90, 'W');
    struct Case {
        int family;
        const char* title;
        int justify;
        bool fills;  // ink from the left margin to the right one
    };
    const Case cases[] = {{FontSans, long_title.c_str(), JustifyCentre, true},
                          {FontSans, long_title.c_str(), JustifyRight, true},
                          {FontBitmap, long_title.c_str(), JustifyCentre, false},
                          {FontSans, "WWWWWWWW", JustifyRight, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " " + std::to_string(c.justify));
        reset_model();
        const int h = open_plot(300, 200);
        IGrCharFont(c.family);
        IPgNewPlot(PgXYPlot, 1, 2);
        IPgUnits(0, 0, 1, 1);
        IPgArea(0.0, 0.1, 0.98, 0.8);  // the plot area reaches the right edge
        IPgTitle(c.title, c.justify);
        const Raster& r = raster_of(h);
        const Box b = ink_box(r, {0, 0, 299, 60});
        ASSERT_LE(b.x0, b.x1) << "no title drawn";
        EXPECT_GE(b.x0, 3);
        if (c.family != FontBitmap) {
            EXPECT_LE(b.x1, 296);
        } else {
            EXPECT_LE(b.x0, 6);
        }
        if (c.fills) {
            EXPECT_GT(b.x1 - b.x0, 270);
        }
    }
}

// An axis title placed at a fraction of its axis is centred there: the x title below the
// plot area at 0.65 of its width, the y title left of it at 0.45 of its height.
TEST(Plots, AxisTitlesStandCentredAtTheirFractionOfTheAxis) {
    reset_model();
    const int h = open_plot(400, 300);
    IGrCharFont(FontSans);
    IPgNewPlot(PgXYPlot, 1, 2);
    IPgUnits(0, 0, 1, 1);
    IPgArea(0.2, 0.2, 0.8, 0.8);  // pixels 80..320 across, 60..240 down
    IPgXTitleAt("WWW", 0.65);
    IPgYTitleAt("WWW", 0.45);
    const Raster& r = raster_of(h);
    const Box x = ink_box(r, {70, 245, 399, 299});
    ASSERT_LE(x.x0, x.x1) << "no x title drawn";
    EXPECT_NEAR((x.x0 + x.x1) / 2.0, 80 + 0.65 * 240, 3.0);
    const Box y = ink_box(r, {0, 0, 75, 299});
    ASSERT_LE(y.y0, y.y1) << "no y title drawn";
    EXPECT_NEAR((y.y0 + y.y1) / 2.0, 240 - 0.45 * 180, 3.0);
}

// A title in a large font stands clear above the plot area: its descenders end above
// the area's top line whatever the size.
TEST(Plots, ALargeTitleClearsThePlotAreasTopLine) {
    for (const double em : {0.05, 0.1, 0.15, 0.2}) {
        SCOPED_TRACE(em);
        reset_model();
        const int h = open_plot(300, 200);
        IGrCharFont(FontSans);
        IGrCharSizeUnits(em / 2, em);
        IPgNewPlot(PgXYPlot, 1, 2);
        IPgUnits(0, 0, 1, 1);
        IPgArea(0.1, 0.1, 0.9, 0.6);  // top line at pixel row 80
        IPgTitle("Typical pgjy", JustifyCentre);
        const Raster& r = raster_of(h);
        const Box b = ink_box(r, {0, 0, 299, 199});
        ASSERT_LE(b.y0, b.y1) << "no title drawn";
        EXPECT_LE(b.y1, 78);
        EXPECT_GE(b.y0, 0);
    }
}

TEST(Plots, LogarithmicAxesSpaceTheDecadesEvenly) {
    reset_model();
    const int h = open_plot();
    IPgNewPlot(PgXYPlot, 1, 3);
    IPgUnits(1, 1, 1000, 1000);
    IPgYScaleLog(true);
    IPgXScaleLog(true);
    IPgStyle(1, 0, PgMarkersOn, 0, 1, 1);
    IPgMarker(1, 4);
    const float x[3] = {1, 10, 100}, y[3] = {10, 100, 1000};
    IPgXYSet(1, x, y);
    // x 1, 10, 100 at pixels 20, 73.3, 126.7; y 10, 100, 1000 at 126.7, 73.3, 20.
    const Raster& r = raster_of(h);
    EXPECT_EQ(r.at(73, 73), 0x000000u);
    EXPECT_EQ(r.at(126, 20), 0x000000u);
    double wx, wy;
    IPgUnitsFromGrUnits(0.5, 0.5, wx, wy);
    EXPECT_NEAR(wx, std::sqrt(1000.0), 1e-6);
    IGrAreaClear();
    IPgXScale("TN");
    IPgYScale("TN");
    // Numbers at the four decades of each axis.
    EXPECT_GT(ink(r, {0, 120, 19, 133}), 3);  // "10" left of y = 10
    EXPECT_GT(ink(r, {120, 182, 135, 199}), 3);  // "100" under x = 100
    IPgUnits(-1, 1, 10, 10);
    IPgXScaleLog(true);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

// The right-hand scale runs down the right side of the plot area with its ticks pointing
// in and its numbers outside; in a polar plot the bottom and right-hand scales run along
// the polar square, outside the circle of radius rmax and its angle marks.
TEST(Plots, RightHandScalesAndTheScalesOfAPolarPlot) {
    reset_model();
    const int h = open_plot();
    const Raster& r = raster_of(h);
    IPgNewPlot(PgXYPlot, 1, 2);
    IPgUnits(0, 0, 4, 4);
    IPgYScaleRight("TN");
    EXPECT_GE(ink(r, {180, 20, 180, 180}), 150);      // the axis at the right side, x = 180
    EXPECT_GT(ink(r, {170, 20, 179, 180}), 5);        // ticks inward
    EXPECT_GT(ink(r, {183, 0, 199, 199}), 10);        // numbers right of it
    EXPECT_EQ(ink(r, {0, 0, 169, 199}), 0);           // nothing on the left
    EXPECT_EQ(WInfoError(ErrorLast), 0);

    IGrAreaClear();
    IPgNewPlot(PgPolar, 1, 2, 64);
    IPgArea(0.25, 0.25, 0.75, 0.75);  // pixels 50..150: centre (100, 100), 50 pixels for radius 5
    IPgPolarUnits(5.0);
    IPgXScale("NT");
    EXPECT_GE(ink(r, {50, 151, 150, 199}), 100);  // below the circle, across its diameter
    EXPECT_EQ(ink(r, {0, 0, 199, 150}), 0);
    IPgYScaleRight("NT");
    EXPECT_GE(ink(r, {151, 50, 199, 150}), 100);  // right of the circle, across its diameter
    EXPECT_EQ(ink(r, {0, 0, 150, 150}), 0);
    EXPECT_EQ(WInfoError(ErrorLast), 0);

    // The left scale of a polar plot runs along the left side of its square.
    IGrAreaClear();
    IPgNewPlot(PgPolar, 1, 2, 64);
    IPgArea(0.25, 0.25, 0.75, 0.75);
    IPgPolarUnits(5.0);
    IPgYScale("NT");
    EXPECT_GE(ink(r, {0, 50, 49, 150}), 100);  // left of the circle, across its diameter
    EXPECT_EQ(ink(r, {50, 0, 199, 199}), 0);
    EXPECT_EQ(WInfoError(ErrorLast), 0);
}

TEST(Plots, HistogramBarsPiesAndPolarPoints) {
    reset_model();
    const int h = open_plot();
    const Raster& r = raster_of(h);
    IPgNewPlot(PgHistogram, 2, 3, 8);
    IPgUnits(0.5, 0, 3.5, 10);
    IPgStyle(1, PgFillSolid, 0, 0, WRGB(200, 0, 1), 0);
    IPgStyle(2, PgFillSolid, 0, 0, WRGB(0, 0, 200), 0);
    const float y[6] = {2, 4, 6, 8, 6, 4};  // set 1 then set 2
    IPgHistogram(y);
    // Value 1 of set 1: 2 high (32 pixels), of set 2: 8 high (128 pixels).
    const int red = count(r, 0xC80001u), blue = count(r, 0x0000C8u);
    EXPECT_NEAR(red / static_cast<double>(blue), 12.0 / 18.0, 0.05);
    Box b = ink_box(r);
    EXPECT_NEAR(b.y1, 180, 1);          // bars stand on y = 0
    EXPECT_NEAR(b.y0, 180 - 128, 1);    // the highest is 8

    IGrAreaClear();
    IPgNewPlot(PgPieChart, 3, 0);
    IPgStyle(1, PgFillSolid, 0, 0, WRGB(200, 0, 1), 0);
    IPgStyle(2, PgFillSolid, 0, 0, WRGB(0, 200, 0), 0);
    IPgStyle(3, PgFillSolid, 0, 0, WRGB(0, 0, 200), 0);
    const float slices[3] = {1, 1, 2};
    IPgPieChart(slices, 90.0);
    const double a1 = count(r, 0xC80001u), a2 = count(r, 0x00C800u), a3 = count(r, 0x0000C8u);
    EXPECT_NEAR(a1 / (a1 + a2 + a3), 0.25, 0.02);
    EXPECT_NEAR(a3 / (a1 + a2 + a3), 0.5, 0.02);
    // From 90 degrees anticlockwise: the first quarter is up and to the left.
    EXPECT_EQ(r.at(70, 70), 0xC80001u);
    EXPECT_EQ(r.at(130, 130), 0x0000C8u);
    IPgKeyArea(0.0, 0.0, 1.0, 0.09);
    IPgKeyAll({"a", "b", "c"}, "P");  // with 25.0 %, 25.0 %, 50.0 %
    EXPECT_GT(count(r, 0x0000C8u, {0, 182, 199, 199}), 10);

    IGrAreaClear();
    IPgNewPlot(PgPolar, 1, 2, 64);
    IPgPolarUnits(5.0);
    IPgStyle(1, 0, PgMarkersOn, 0, 1, WRGB(0, 0, 200));
    IPgMarker(1, 4);
    const float angle[2] = {0, 90}, radius[2] = {5, 2.5};
    IPgPolarPlot(1, angle, radius);
    // Centre (100, 100), 80 pixels for radius 5.
    EXPECT_EQ(r.at(180, 100), 0x0000C8u);
    EXPECT_EQ(r.at(100, 60), 0x0000C8u);
    IPgPolarAxes(0, 0);
    EXPECT_GT(ink(r), 400);
}

TEST(Plots, ContourLinesAndFilledBandsLandOnTheGrid) {
    reset_model();
    const int h = open_plot();
    const Raster& r = raster_of(h);
    // z = x over 0..1: the level 0.5 is the vertical line x = 0.5 (pixel 100).
    std::vector<float> z;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) z.push_back(i / 4.0f);
    IPgNewPlot(PgGridPlot, 2, 5);
    IPgUnits(0, 0, 1, 1);
    IPgStyle(1, 0, 0, 0, WRGB(0, 0, 200), 0);
    IPgStyle(2, 0, 0, 0, WRGB(0, 150, 0), 0);
    const float levels[2] = {0.5f, 0.75f};
    IPgContourPlot(z, 5, 5, levels);
    EXPECT_GE(count(r, 0x0000C8u, {99, 20, 100, 180}), 150);
    EXPECT_EQ(count(r, 0x0000C8u), count(r, 0x0000C8u, {99, 20, 100, 180}));
    EXPECT_GE(count(r, 0x009600u, {139, 20, 140, 180}), 150);
    IGrAreaClear();
    IPgConFill2(z, 5, 5, levels);
    // Band 1: x up to 0.5 (pixels 20..100); band 2: 0.5..0.75; nothing above.
    EXPECT_NEAR(count(r, 0x0000C8u), 81 * 161, 161 * 2);
    EXPECT_NEAR(count(r, 0x009600u), 40 * 161, 161 * 2);
    EXPECT_EQ(ink(r, {142, 0, 199, 199}), 0);
    IPgContourPlot(z, 1, 5, levels);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

// A surface plot of one data set still takes its high colour from the style of set 2.
TEST(Plots, ASurfaceOfOneDataSetRunsFromTheStyleOfSetOneToThatOfSetTwo) {
    reset_model();
    const int h = open_plot();
    const Raster& r = raster_of(h);
    std::vector<float> z;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) z.push_back(static_cast<float>(std::exp(-((i - 4.5) * (i - 4.5) + (j - 4.5) * (j - 4.5)) / 8)));
    IPgNewPlot(PgGridPlot, 1, 100, PgSurfaceStyle, 2065);
    IPgUnits(0, 0, 9, 9);
    IPgUnitsZ(0, 1);
    IPgStyle(1, 0, 0, 0, WRGB(0, 0, 255), 0);
    IPgStyle(2, 0, 0, 0, WRGB(255, 0, 1), 0);
    EXPECT_EQ(WInfoError(ErrorLast), 0);
    IPgRotation(30);
    IPgElevation(30);
    IPgSurface(z, 10, 10, 2065);
    int reddish = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t p = r.at(x, y);
            reddish += (p >> 16 & 0xFF) > 2 * (p & 0xFF) + 20;
        }
    EXPECT_GT(reddish, 100);
    // Other plots of one set have no second style.
    IPgNewPlot(PgXYPlot, 1, 10);
    IPgStyle(2, 0, 0, 0, WRGB(255, 0, 1), 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

TEST(Plots, SurfacesAndStackedLinesTurnWithTheView) {
    reset_model();
    const int h = open_plot();
    const Raster& r = raster_of(h);
    std::vector<float> z;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) z.push_back(static_cast<float>(std::exp(-((i - 4.5) * (i - 4.5) + (j - 4.5) * (j - 4.5)) / 8)));
    IPgNewPlot(PgGridPlot, 2, 10);
    IPgUnits(0, 0, 9, 9);
    IPgUnitsZ(0, 1);
    IPgStyle(1, 0, 0, 0, WRGB(0, 0, 255), 0);
    IPgStyle(2, 0, 0, 0, WRGB(255, 0, 1), 0);
    IPgRotation(30);
    IPgElevation(30);
    IGrColourN(WRGB(60, 60, 60));
    IPgSurface(z, 10, 10, 2065);
    const Raster first = r;
    EXPECT_GT(ink(r), 5000);
    // The peak is graduated toward the high colour: reddish pixels above the middle.
    int reddish = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t p = r.at(x, y);
            reddish += (p >> 16 & 0xFF) > 2 * (p & 0xFF) + 20;
        }
    EXPECT_GT(reddish, 100);
    IGrAreaClear();
    IPgRotation(120);
    IPgSurface(z, 10, 10, 513);
    EXPECT_NE(r.pixels, first.pixels);
    // Elevation 90 looks straight down: the surface fills a square.
    IGrAreaClear();
    IPgElevation(90);
    IPgRotation(0);
    IPgSurface(z, 10, 10, 513);
    const Box b = ink_box(r);
    EXPECT_NEAR(b.x1 - b.x0, b.y1 - b.y0, 2);

    IGrAreaClear();
    IPgNewPlot(PgXYZPlot, 3, 20);
    IPgElevation(25);
    IPgRotation(35);
    IPgUnits(0, 0, 2, 10);
    IPgUnitsZ(0, 1);
    for (int set = 1; set <= 3; ++set) {
        std::vector<float> a(20, static_cast<float>(set - 1)), xs, ys;
        for (int i = 0; i < 20; ++i) xs.push_back(i * 0.5f), ys.push_back(0.5f + 0.4f * std::sin(i * 0.6f));
        IPgStyle(set, 0, 0, 0, set == 1 ? WRGB(255, 0, 1) : set == 2 ? WRGB(0, 150, 0) : WRGB(0, 0, 255), 0);
        IPg3DLine(set, a, xs, ys);
    }
    EXPECT_GT(count(r, 0xFF0001u), 60);
    EXPECT_GT(count(r, 0x009600u), 60);
    EXPECT_GT(count(r, 0x0000FFu), 60);
    IPg3DAxes();
}

// A y title placed by its code: the first letter says where along the axis (top, centre,
// bottom), the second how it stands (upright letters stacked, turned to read downwards
// or upwards).
TEST(Plots, AYTitleStandsWhereAndAsItsCodeSays) {
    std::map<std::string, Box> boxes;
    std::map<std::string, std::vector<std::uint32_t>> pixels;
    for (const char* code : {"TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"}) {
        reset_model();
        const int h = open_plot(400, 300);
        IGrCharFont(FontSans);
        IPgNewPlot(PgXYPlot, 1, 2);
        IPgUnits(0, 0, 1, 1);
        IPgArea(0.2, 0.2, 0.8, 0.8);  // pixels 80..320 across, 60..240 down
        IPgYTitlePos("Wide", code);
        const Raster& r = raster_of(h);
        boxes[code] = ink_box(r, {0, 0, 75, 299});
        pixels[code] = r.pixels;
    }
    for (const auto& [code, b] : boxes) {
        SCOPED_TRACE(code);
        ASSERT_LE(b.y0, b.y1) << "no title drawn";
        if (code[0] == 'T') {
            EXPECT_NEAR(b.y0, 60, 4);
        }
        if (code[0] == 'B') {
            EXPECT_NEAR(b.y1, 240, 4);
        }
        if (code[0] == 'C') {
            EXPECT_NEAR((b.y0 + b.y1) / 2.0, 150, 4);
        }
        // Standing letters one under another make a column taller than a line is long.
        if (code[1] == 'V') {
            EXPECT_GT(b.y1 - b.y0, 3 * (b.x1 - b.x0));
        } else {
            EXPECT_GT(b.y1 - b.y0, b.x1 - b.x0);
        }
    }
    EXPECT_NE(pixels["CR"], pixels["C9"]) << "read downwards and upwards alike";
}

}  // namespace
}  // namespace gui
