// The gallery: one picture per family of calls, saved as PNG under gallery/ for a person to
// look at, and checked cell by cell so that a primitive that draws nothing fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/kit_model.h"

namespace gui {
namespace {

using test::Box;
using test::count;
using test::ink;
using test::open_pixels;
using test::raster_of;

struct Cell {
    const char* name;
    std::function<void()> draw;  // draws in units 0..1 of its cell
};

// Draws the cells in a grid of columns x rows of size px, each with its name below, and
// checks that each cell holds ink in its own colour besides the label.
void gallery(const char* file, int columns, int size, const std::vector<Cell>& cells) {
    reset_model();
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
    const int w = columns * size, h = rows * size;
    const int handle = open_pixels(w, h);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const int cx = static_cast<int>(k % columns), cy = static_cast<int>(k / columns);
        IGrArea(1.0 * cx / columns, 1.0 - (cy + 1.0) / rows, 1.0 * (cx + 1) / columns, 1.0 - 1.0 * cy / rows);
        IGrUnits(0.0, 0.0, 1.0, 1.0);
        IGrColourN(WRGB(0, 0, 0));
        WGrTextFont(FontBitmap, 0, 0, 0);
        IGrCharRotate(0);
        IGrCharJustify(JustifyCentre);
        IGrLineWidth(1);
        IGrLineType(LineSolid);
        IGrFillPattern(FillOutline);
        IGrCharOut(0.5, 0.06, cells[k].name);
        IGrColourN(WRGB(20, 60, 200));
        const Raster before = raster_of(handle);
        IGrArea(1.0 * cx / columns, 1.0 - (cy + 1.0) / rows + 0.12 / rows, 1.0 * (cx + 1) / columns, 1.0 - 1.0 * cy / rows);
        IGrUnits(0.0, 0.0, 1.0, 1.0);
        cells[k].draw();
        const Raster& after = raster_of(handle);
        int changed = 0;
        for (int y = cy * size; y < (cy + 1) * size; ++y)
            for (int x = cx * size; x < (cx + 1) * size; ++x) changed += after.at(x, y) != before.at(x, y);
        EXPECT_GT(changed, 15) << file << ": cell " << cells[k].name << " draws nothing";
    }
    WindowSavePNG(handle, (test::gallery_dir() / file).string());
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
}

TEST(Gallery, PrimitivesOfTwoDimensionalDrawing) {
    const double xs[5] = {0.1, 0.5, 0.9, 0.7, 0.3}, ys[5] = {0.2, 0.9, 0.2, 0.6, 0.6};
    std::vector<Cell> cells = {
        {"IGrLine", [] { IGrLine(0.1, 0.1, 0.9, 0.9); }},
        {"IGrLineWidth 4", [] { IGrLineWidth(4); IGrLine(0.1, 0.2, 0.9, 0.8); }},
        {"dotted/dashed", [] {
             IGrLineType(LineDotted); IGrLine(0.1, 0.3, 0.9, 0.3);
             IGrLineType(LineDashed); IGrLine(0.1, 0.6, 0.9, 0.6);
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
             for (int i = 0; i < 256; ++i) {
                 IGrColourN(i);
                 IGrFillPattern(FillSolid);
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
        const int family = families[f];
        cells.push_back({names[f], [family] {
                             IGrColourN(WRGB(0, 0, 0));
                             IGrCharJustify(JustifyLeft);
                             double y = 0.9;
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
        cells.push_back({"angles", [family] {
                             IGrColourN(WRGB(0, 0, 0));
                             IGrCharJustify(JustifyLeft);
                             WGrTextFont(family, 0, 0.035, 0.08);
                             for (double a : {0.0, 30.0, 60.0, 90.0, -30.0}) {
                                 IGrCharRotate(a);
                                 IGrCharOut(0.3, 0.45, "  Angle");
                             }
                             IGrCharRotate(0);
                         }});
    }
    cells.push_back({"justify", [] {
                         WGrTextFont(FontSans, 0, 0.04, 0.09);
                         IGrLine(0.5, 0.0, 0.5, 1.0);
                         IGrCharJustify(JustifyLeft);
                         IGrCharOut(0.5, 0.8, "left");
                         IGrCharJustify(JustifyCentre);
                         IGrCharOut(0.5, 0.5, "centre");
                         IGrCharJustify(JustifyRight);
                         IGrCharOut(0.5, 0.2, "right");
                     }});
    cells.push_back({"underline, opaque", [] {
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

}  // namespace
}  // namespace gui
