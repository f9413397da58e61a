// The gallery: one picture per family of calls, saved as PNG under gallery/ for a person to
// look at, and checked cell by cell so that a primitive that draws nothing fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using test::Box;
using test::count;
using test::ink;
using test::open_pixels;
using test::raster_of;

// One picture cell. The name is printed below the drawing and named in the failure message; it is
// a bare pointer, so it has to outlive the call of gallery, as string literals do. A closure that
// captures by reference needs its variables alive until gallery returns.
struct Cell {
    const char* name;
    std::function<void()> draw;  // draws in units 0..1 of its cell
};

// Draws the cells in a grid of columns x rows of size px, each with its name below, and
// checks that each cell holds ink in its own colour besides the label.
void gallery(const char* file, int columns, int size, const std::vector<Cell>& cells) {
    reset_model();
    // Rounds up, so a last row that is only partly filled still gets its space: 10 cells in 4
    // columns give 13 / 4 = 3 rows.
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
    const int w = columns * size, h = rows * size;
    const int handle = open_pixels(w, h);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        // Cells run left to right, then down: with 4 columns, cell 5 lands in column 1 of row 1,
        // counted from the top.
        const int cx = static_cast<int>(k % columns), cy = static_cast<int>(k / columns);
        // Areas are fractions of the window with y upward, while cy counts downward, hence the
        // subtraction from 1: of 3 rows, row 0 spans 0.67 to 1. The factor 1.0 keeps the division
        // from being done in integers.
        IGrArea(1.0 * cx / columns, 1.0 - (cy + 1.0) / rows, 1.0 * (cx + 1) / columns, 1.0 - 1.0 * cy / rows);
        IGrUnits(0.0, 0.0, 1.0, 1.0);
        // Attributes set by one cell's draw stay in force afterwards, so all that could spoil the
        // label or the next drawing (colour, font, rotation, justification, line, fill) is set
        // afresh for each cell.
        IGrColourN(WRGB(0, 0, 0));
        WGrTextFont(FontBitmap, 0, 0, 0);
        IGrCharRotate(0);
        IGrCharJustify(JustifyCentre);
        IGrLineWidth(1);
        IGrLineType(LineSolid);
        IGrFillPattern(FillOutline);
        IGrCharOut(0.5, 0.06, cells[k].name);
        // The colour for draws that choose none themselves; the label above stays black.
        IGrColourN(WRGB(20, 60, 200));
        // Taken after the label, so the label's own pixels do not count as the cell's ink. It is
        // held by value because the drawing that follows must not change it.
        const Raster before = raster_of(handle);
        // Raises the bottom edge by 12 % of the cell height (36 pixels in a cell of 300) to leave
        // the label its strip. The units are then set again, so that 0..1 spans the reduced area.
        IGrArea(1.0 * cx / columns, 1.0 - (cy + 1.0) / rows + 0.12 / rows, 1.0 * (cx + 1) / columns, 1.0 - 1.0 * cy / rows);
        IGrUnits(0.0, 0.0, 1.0, 1.0);
        cells[k].draw();
        const Raster& after = raster_of(handle);
        int changed = 0;
        // Compares only the pixels of this cell's square; ink that lands in a neighbour does not
        // help the cell pass. Raster rows count downward, as cy does.
        for (int y = cy * size; y < (cy + 1) * size; ++y)
            for (int x = cx * size; x < (cx + 1) * size; ++x) changed += after.at(x, y) != before.at(x, y);
        // An expectation rather than an assertion: the remaining cells are still drawn and the PNG
        // is still saved, so a failure can be looked at.
        EXPECT_GT(changed, 15) << file << ": cell " << cells[k].name << " draws nothing";
    }
    WindowSavePNG(handle, (test::gallery_dir() / file).string());
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
}

TEST(Gallery, PrimitivesOfTwoDimensionalDrawing) {
    // The closed outline crosses itself: its edge at y 0.6 runs from x 0.7 to 0.3, while the two
    // long sides pass that height at about x 0.67 and 0.33. The polygon cell captures both arrays
    // by reference, and they live until gallery returns.
    const double xs[5] = {0.1, 0.5, 0.9, 0.7, 0.3}, ys[5] = {0.2, 0.9, 0.2, 0.6, 0.6};
    std::vector<Cell> cells = {
        {"IGrLine", [] { IGrLine(0.1, 0.1, 0.9, 0.9); }},
        {"IGrLineWidth 4", [] { IGrLineWidth(4); IGrLine(0.1, 0.2, 0.9, 0.8); }},
        {"dotted/dashed", [] {
             IGrLineType(LineDotted); IGrLine(0.1, 0.3, 0.9, 0.3);
             IGrLineType(LineDashed); IGrLine(0.1, 0.6, 0.9, 0.6);
             // The line type set before is still in force, so this is the dashed line again at
             // width 3.
             IGrLineWidth(3); IGrLine(0.1, 0.85, 0.9, 0.85); }},
        {"IGrRectangle", [] { IGrRectangle(0.2, 0.2, 0.8, 0.8); IGrFillPattern(FillSolid); IGrRectangle(0.35, 0.35, 0.65, 0.65); }},
        {"IGrCircle", [] { IGrCircle(0.5, 0.5, 0.4); IGrFillPattern(FillSolid); IGrCircle(0.5, 0.5, 0.2); }},
        {"IGrEllipse", [] { IGrEllipse(0.5, 0.5, 0.4, 0.5); }},
        {"IGrArc", [] { IGrArc(0.5, 0.5, 0.4, 30, 240); IGrFillPattern(FillSolid); IGrColourN(WRGB(220, 40, 40)); IGrArc(0.5, 0.5, 0.25, 0, 90); }},
        {"IGrArrow", [] { IGrArrow(0.1, 0.2, 0.9, 0.8, 1, 0.03); IGrArrow(0.1, 0.7, 0.8, 0.3, 2, 0.04); }},
        {"IGrPolygon", [&] { IGrFillPattern(FillSolid); IGrPolygonSimple(xs, ys); }},
        {"markers 1-4", [] { for (int m = 1; m <= 4; ++m) IGrMarker(0.2 * m, 0.5, m); }},
        {"markers 221-227", [] { for (int m = 221; m <= 227; ++m) IGrMarker(0.12 * (m - 220), 0.5, m); }},
        {"palette", [] {
             // Tiles the 256 colour indices 16 by 16, with index 0 at the lower left, rising to
             // the right and then upward.
             for (int i = 0; i < 256; ++i) {
                 IGrColourN(i);
                 IGrFillPattern(FillSolid);
                 // i / 16 is meant as integer division and gives the row; the divisions by 16.0
                 // turn tiles into units. Index 35 fills column 3 of row 2, from (0.1875, 0.125)
                 // to (0.25, 0.1875).
                 IGrRectangle((i % 16) / 16.0, (i / 16) / 16.0, (i % 16 + 1) / 16.0, (i / 16 + 1) / 16.0);
             } }},
    };
    gallery("primitives.png", 4, 160, cells);
}

TEST(Gallery, TextInEveryFamilySizeAndAngle) {
    std::vector<Cell> cells;
    const int families[4] = {FontFixed, FontSans, FontSerif, FontSymbol};
    const char* names[4] = {"101 fixed", "102 sans", "103 serif", "104 symbol"};
    for (int f = 0; f < 4; ++f) {
        // A copy for the closures to capture by value: they run inside gallery, after this loop
        // and its variables have ended.
        const int family = families[f];
        cells.push_back({names[f], [family] {
                             IGrColourN(WRGB(0, 0, 0));
                             IGrCharJustify(JustifyLeft);
                             double y = 0.9;
                             // Four sizes, each with letters 0.45 times as wide as high. The step
                             // down depends on the size just written, which puts the lines at y
                             // 0.9, 0.805, 0.671 and 0.485, above the row of styles at 0.14.
                             for (double h : {0.05, 0.08, 0.12, 0.18}) {
                                 WGrTextFont(family, 0, h * 0.45, h);
                                 IGrCharOut(0.03, y, "Intensity 2q");
                                 y -= h * 1.3 + 0.03;
                             }
                             WGrTextFont(family, StyleBold, 0.04, 0.09);
                             IGrCharOut(0.03, 0.14, "Bold");
                             WGrTextFont(family, StyleItalic, 0.04, 0.09);
                             IGrCharOut(0.35, 0.14, "Italic");
                             WGrTextFont(family, StyleBold | StyleItalic, 0.04, 0.09);
                             IGrCharOut(0.65, 0.14, "Both");
                         }});
        // All four of these cells carry the same name; each stands right after the cell of its
        // family.
        cells.push_back({"angles", [family] {
                             IGrColourN(WRGB(0, 0, 0));
                             IGrCharJustify(JustifyLeft);
                             WGrTextFont(family, 0, 0.035, 0.08);
                             // The five texts share one starting point and differ only in angle;
                             // the two leading blanks keep their letters apart near that point.
                             for (double a : {0.0, 30.0, 60.0, 90.0, -30.0}) {
                                 IGrCharRotate(a);
                                 IGrCharOut(0.3, 0.45, "  Angle");
                             }
                             IGrCharRotate(0);
                         }});
    }
    cells.push_back({"justify", [] {
                         WGrTextFont(FontSans, 0, 0.04, 0.09);
                         // The reference line at x 0.5: the left text starts on it, the centred
                         // one straddles it and the right one ends on it.
                         IGrLine(0.5, 0.0, 0.5, 1.0);
                         IGrCharJustify(JustifyLeft);
                         IGrCharOut(0.5, 0.8, "left");
                         IGrCharJustify(JustifyCentre);
                         IGrCharOut(0.5, 0.5, "centre");
                         IGrCharJustify(JustifyRight);
                         IGrCharOut(0.5, 0.2, "right");
                     }});
    cells.push_back({"underline, opaque", [] {
                         // A tinted ground over the whole cell, against which a text that paints
                         // its own background can be told from one that does not.
                         IGrFillPattern(FillSolid);
                         IGrColourN(WRGB(200, 220, 250));
                         IGrRectangle(0.0, 0.0, 1.0, 1.0);
                         IGrColourN(WRGB(0, 0, 0));
                         WGrTextFont(FontSerif, StyleUnderline, 0.04, 0.1);
                         IGrCharOut(0.1, 0.7, "Underline");
                         WGrTextFont(FontSerif, StyleOpaque, 0.04, 0.1);
                         IGrCharOut(0.1, 0.3, "Opaque");
                     }});
    gallery("text.png", 4, 300, cells);
}


// Samples a smooth surface over x 0..4 and y 0..3, row by row with x running fastest, so node (i,
// j) is at index j * nx + i. Both counts must be at least 2, as the spacing divides by nx - 1 and
// ny - 1. Values lie between about -1 and 2.
std::vector<float> peak_grid(int nx, int ny) {
    std::vector<float> z;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = 4.0 * i / (nx - 1), y = 3.0 * j / (ny - 1);
            z.push_back(static_cast<float>(std::sin(1.3 * x) * std::cos(0.9 * y) + 0.1 * x * y));
        }
    return z;
}

TEST(Gallery, PresentationGraphicsOfEveryKind) {
    // Static, so the closures below can use it without capturing it. The plot calls pass the same
    // 25 and 19; these counts must change together.
    static const std::vector<float> grid = peak_grid(25, 19);
    std::vector<Cell> cells = {
        {"x-y sets and key", [] {
             IPgArea(0.15, 0.15, 0.7, 0.9);
             IPgNewPlot(PgXYPlot, 3, 30);
             IPgUnits(0, -1.2, 6.3, 1.2);
             std::vector<float> x, a, b, c;
             // x ends at 29 * 0.21 = 6.09, just inside the axis limit of 6.3. It is pushed first
             // because the three curves are computed from x.back().
             for (int i = 0; i < 30; ++i) {
                 x.push_back(i * 0.21f);
                 a.push_back(std::sin(x.back())), b.push_back(std::cos(x.back())), c.push_back(0.5f * std::sin(2 * x.back()));
             }
             IPgStyle(1, 0, 0, 0, WRGB(220, 0, 1), 0);
             IPgStyle(2, 2, PgMarkersOn, 0, WRGB(0, 0, 220), WRGB(0, 0, 220));
             IPgMarker(2, 221);
             IPgStyle(3, 0, PgMarkersOn, 0, WRGB(0, 140, 0), WRGB(0, 140, 0));
             IPgMarker(3, 225);
             IPgXYSet(1, x, a);
             IPgXYSet(2, x, b);
             IPgXYSet(3, x, c);
             IGrColourN(WRGB(0, 0, 0));
             WGrTextFont(FontSans, 0, 0.025, 0.05);
             IPgXScale("TN");
             IPgYScale("TN");
             IPgBorder();
             // Starts to the right of the plot, which ends at 0.7. The names in the next call
             // follow the order of the sets 1 to 3.
             IPgKeyArea(0.72, 0.5, 1.0, 0.9);
             IPgKeyAll({"sin", "cos", "sin 2x"}, " ");
         }},
        {"log axes", [] {
             IPgArea(0.2, 0.15, 0.95, 0.9);
             IPgNewPlot(PgXYPlot, 1, 20);
             // Both lower limits are above zero, as the logarithmic scales below require.
             IPgUnits(1, 0.01, 1000, 100);
             IPgXScaleLog(true);
             IPgYScaleLog(true);
             std::vector<float> x, y;
             // x rises in even logarithmic steps from 1 to 1000 while y = 100 / x falls from 100
             // to 0.1, which is a straight line on these axes.
             for (int i = 0; i < 20; ++i) x.push_back(static_cast<float>(std::pow(10.0, i * 3.0 / 19))), y.push_back(100.0f / x.back());
             IPgStyle(1, 0, PgMarkersOn, 0, WRGB(0, 0, 200), WRGB(200, 0, 1));
             IPgMarker(1, 223);
             IPgXYSet(1, x, y);
             IGrColourN(WRGB(0, 0, 0));
             WGrTextFont(FontSans, 0, 0.02, 0.045);
             IPgXScale("TN");
             IPgYScale("TN");
             IPgBorder();
         }},
        {"histogram", [] {
             IPgArea(0.15, 0.15, 0.95, 0.9);
             IPgNewPlot(PgHistogram, 2, 5, 8);
             // Limits of 0.5 to 5.5 leave one unit for each of the five positions, centred on 1 to
             // 5. The array below holds 2 sets of 5 values, the largest 9.
             IPgUnits(0.5, 0, 5.5, 10);
             IPgStyle(1, PgFillSolid, 0, 0, WRGB(230, 120, 0), 0);
             IPgStyle(2, PgFillSolid, 0, 0, WRGB(30, 90, 200), 0);
             const float y[10] = {3, 5, 8, 6, 2, 4, 7, 9, 5, 1};
             IPgHistogram(y);
             IGrColourN(WRGB(0, 0, 0));
             WGrTextFont(FontSans, 0, 0.02, 0.045);
             IPgXScale("TN");
             IPgYScale("TN");
         }},
        {"polar", [] {
             IPgArea(0.1, 0.1, 0.9, 0.9);
             IPgNewPlot(PgPolar, 1, 36, 64);
             IPgPolarUnits(5);
             IGrColourN(WRGB(120, 120, 120));
             WGrTextFont(FontSans, 0, 0.018, 0.04);
             IPgPolarAxes(0, 0);
             std::vector<float> a, r;
             // A curve of three lobes, r = 2.5 + 2 cos 3a, with a in degrees and converted to
             // radians only for the cosine. r is 4.5 at 0 degrees and 0.5 at 60, within the radius
             // of 5 set above.
             for (int i = 0; i < 36; ++i) a.push_back(i * 10.0f), r.push_back(static_cast<float>(2.5 + 2 * std::cos(3 * i * 10 * 3.14159 / 180)));
             IPgStyle(1, 0, PgMarkersOn, 0, WRGB(0, 0, 200), WRGB(200, 0, 1));
             IPgMarker(1, 222);
             IPgPolarPlot(1, a, r);
         }},
        {"pie and key", [] {
             IPgArea(0.05, 0.1, 0.65, 0.9);
             IPgNewPlot(PgPieChart, 4, 0);
             const int colours[4] = {WRGB(230, 60, 40), WRGB(60, 160, 60), WRGB(40, 90, 220), WRGB(240, 200, 30)};
             for (int k = 0; k < 4; ++k) IPgStyle(k + 1, PgFillSolid, 0, 0, colours[k], 0);
             // The values sum to 4.5, so the slices take 80, 80, 160 and 40 degrees. Colours,
             // values and key names all go by the same order.
             const float v[4] = {1, 1, 2, 0.5f};
             IGrColourN(WRGB(0, 0, 0));
             IPgPieChart(v, 90);
             WGrTextFont(FontSans, 0, 0.02, 0.045);
             IPgKeyArea(0.66, 0.3, 1.0, 0.8);
             IPgKeyAll({"Fe", "O", "Si", "Mg"}, "P");
         }},
        {"contour lines", [] {
             IPgArea(0.12, 0.12, 0.95, 0.92);
             const float levels[6] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f};
             IPgNewPlot(PgGridPlot, 6, 25);
             IPgUnits(0, 0, 4, 3);
             // The two negative levels get a style of their own. The colours are palette indices
             // 41, 73 and so on to 201: column 9 of every second row in the palette cell.
             for (int k = 0; k < 6; ++k) IPgStyle(k + 1, k < 2 ? 2 : 0, 0, 0, 32 + 16 * (2 * k) + 9, 0);
             IPgContourPlot(grid, 25, 19, levels);
             IGrColourN(WRGB(0, 0, 0));
             WGrTextFont(FontSans, 0, 0.02, 0.045);
             IPgXScale("TN");
             IPgYScale("TN");
             IPgBorder();
         }},
        {"filled contours", [] {
             IPgArea(0.12, 0.12, 0.78, 0.92);
             const float levels[6] = {-0.6f, -0.2f, 0.2f, 0.6f, 1.0f, 1.4f};
             IPgNewPlot(PgGridPlot, 6, 25, 8);
             IPgUnits(0, 0, 4, 3);
             // Here the palette index falls as the level rises, from 232 for the first to 72 for
             // the sixth.
             for (int k = 0; k < 6; ++k) IPgStyle(k + 1, PgFillSolid, 0, 0, 32 + 16 * (12 - 2 * k) + 8, 0);
             IPgConFill2(grid, 25, 19, levels);
             IGrColourN(WRGB(0, 0, 0));
             WGrTextFont(FontSans, 0, 0.02, 0.045);
             IPgXScale("TN");
             IPgYScale("TN");
             IPgBorder();
             IPgKeyArea(0.8, 0.12, 1.0, 0.92);
             IPgKeyAll({"1 Min", "2", "3", "4", "5", "6 Max"}, "U");
         }},
        {"stacked 3-D lines", [] {
             IPgArea(0.1, 0.1, 0.95, 0.95);
             IPgNewPlot(PgXYZPlot, 6, 60);
             IPgUnits(0, 10, 5, 60);
             IPgUnitsZ(0, 1.2);
             IPgRotation(-30);
             IPgElevation(25);
             IGrColourN(WRGB(0, 0, 0));
             WGrTextFont(FontSans, 0, 0.018, 0.04);
             IPg3DAxes();
             for (int s = 1; s <= 6; ++s) {
                 std::vector<float> a, x, y;
                 // Each curve lies at a constant a of s - 1 and is a peak on a base of 0.1,
                 // centred at 30 + 2s, so the peaks move from 32 to 42 through the stack. Their
                 // height of at most 1.1 fits the z limit of 1.2.
                 for (int i = 0; i < 60; ++i) {
                     a.push_back(s - 1.0f);
                     x.push_back(10 + 50.0f * i / 59);
                     const double c = 30 + 2.0 * s;
                     y.push_back(static_cast<float>(0.1 + std::exp(-(x.back() - c) * (x.back() - c) / 6)));
                 }
                 IPgStyle(s, 0, 0, 0, 32 + 16 * (2 * s) + 9, 0);
                 IPg3DLine(s, a, x, y);
             }
         }},
        {"shaded surface", [] {
             IPgArea(0.1, 0.1, 0.95, 0.95);
             IPgNewPlot(PgGridPlot, 2, 25);
             IPgUnits(0, 0, 4, 3);
             IPgUnitsZ(-1, 1.6);
             IPgStyle(1, 0, 0, 0, WRGB(30, 60, 220), 0);
             IPgStyle(2, 0, 0, 0, WRGB(230, 40, 20), 0);
             IPgShading(4, WRGB(128, 128, 128), WRGB(160, 160, 160), WRGB(192, 192, 192));
             IPgRotation(30);
             IPgElevation(35);
             IGrColourN(WRGB(40, 40, 40));
             IPgSurface(grid, 25, 19, 2065);
             WGrTextFont(FontFixed, 0, 0.015, 0.035);
             IPg3DAxes();
         }},
        {"surface at levels", [] {
             IPgArea(0.1, 0.1, 0.95, 0.95);
             const float levels[5] = {-0.5f, 0.0f, 0.5f, 1.0f, 2.0f};
             IPgNewPlot(PgGridPlot, 5, 25, 33);
             IPgUnits(0, 0, 4, 3);
             IPgUnitsZ(-1, 1.6);
             // One style for each of the five levels, with palette indices from 72 up to 200 in
             // steps of 32.
             for (int k = 0; k < 5; ++k) IPgStyle(k + 1, PgFillSolid, 0, 0, 32 + 16 * (2 + 2 * k) + 8, 0);
             IPgRotation(-40);
             IPgElevation(50);
             IGrColourN(WRGB(40, 40, 40));
             IPgSurfaceLevels(grid, 25, 19, levels);
         }},
    };
    // Ten cells in four columns make a picture of 1200 x 900 pixels whose last two places stay
    // blank.
    gallery("presentation.png", 4, 300, cells);
}

}  // namespace
}  // namespace gui
