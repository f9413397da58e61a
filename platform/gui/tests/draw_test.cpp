#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>
#include <fstream>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/drawing/draw_core.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using test::Box;
using test::count;
using test::ink;
using test::ink_box;
using test::open_pixels;
using test::raster_of;

constexpr double pi = 3.14159265358979323846;

TEST(Shapes, LineWidthSetsTheThicknessAcrossTheLine) {
    for (double w : {1.0, 3.0, 7.0}) {
        reset_model();
        const int h = open_pixels(60, 40);
        IGrLineWidth(w);
        IGrLine(10.5, 20, 50.5, 20);
        const Raster& r = raster_of(h);
        int across = 0;
        for (int y = 0; y < 40; ++y) across += r.at(30, y) != 0xFFFFFFu;
        EXPECT_NEAR(across, w, 1.01) << "width " << w;
        // Round ends: nothing far beyond the end points.
        EXPECT_EQ(ink(r, {0, 0, 9 - static_cast<int>(w / 2) - 1, 39}), 0);
    }
    IGrLineWidth(0.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

// The runs of ink along a horizontal line of each line type: solid one run, dotted short
// runs, dashed long ones, dash-dot long and short runs in turn, dash-dot-dot a long run and
// two short ones; thin and wide lines alike.
TEST(Shapes, LineTypesDrawTheirRunsOfDashesAndDots) {
    struct Case {
        int type;
        double width;
    } cases[] = {{LineSolid, 1}, {LineDotted, 1}, {LineDashed, 1}, {LineDashDot, 1}, {LineDashDot, 3},
                 {LineDashDotDot, 1}, {LineDashDotDot, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " width " + std::to_string(c.width));
        reset_model();
        const int h = open_pixels(200, 40);
        IGrLineWidth(c.width);
        IGrLineType(c.type);
        EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
        IGrLine(10.5, 20, 190.5, 20);
        const Raster& r = raster_of(h);
        std::vector<int> runs;
        int run = 0;
        for (int x = 0; x < 200; ++x) {
            if (r.at(x, 20) != 0xFFFFFFu) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
        if (run > 0) runs.push_back(run);
        ASSERT_FALSE(runs.empty());
        if (c.type == LineSolid) {
            EXPECT_EQ(runs.size(), 1u);
            continue;
        }
        ASSERT_GE(runs.size(), 8u);
        // The runs inside the line (not its two ends).
        const std::vector<int> inner(runs.begin() + 1, runs.end() - 1);
        const int longest = *std::max_element(inner.begin(), inner.end());
        const int shortest = *std::min_element(inner.begin(), inner.end());
        if (c.type == LineDashDot) {
            EXPECT_GE(longest, 2 * shortest) << "dashes and dots";
            for (std::size_t i = 1; i < inner.size(); ++i)
                EXPECT_NE(inner[i] >= 2 * shortest, inner[i - 1] >= 2 * shortest) << "a dash, then a dot, at " << i;
        } else if (c.type == LineDashDotDot) {
            EXPECT_GE(longest, 2 * shortest) << "dashes and dots";
            std::string kinds;  // D a dash, . a dot
            for (int n : inner) kinds += n >= 2 * shortest ? 'D' : '.';
            const std::size_t first = kinds.find('D');
            ASSERT_NE(first, std::string::npos) << kinds;
            for (std::size_t i = first; i + 3 <= kinds.size(); i += 3) EXPECT_EQ(kinds.substr(i, 3), "D..") << kinds;
        } else {
            EXPECT_LE(longest - shortest, 1) << "runs of one length";
            EXPECT_EQ(longest < 4, c.type == LineDotted);
        }
    }
    IGrLineType(LineDashDotDot + 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

TEST(Shapes, CirclesOutlinedOrFilledHaveTheirRadius) {
    reset_model();
    const int h = open_pixels(100, 100);
    const Raster& r = raster_of(h);
    IGrColourN(WRGB(200, 30, 0));
    IGrCircle(50.5, 49.5, 30.0);  // pixel centre (50, 50)
    int off = 0, on = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (r.at(x, y) == 0xC81E00u) {
                ++on;
                off += std::fabs(std::hypot(x - 50, y - 50) - 30.0) > 1.0;
            }
    EXPECT_EQ(off, 0);
    EXPECT_GT(on, 2 * pi * 30 * 0.8);
    EXPECT_EQ(r.at(50, 50), 0xFFFFFFu);
    IGrAreaClear();
    IGrFillPattern(FillSolid);
    IGrCircle(50.5, 49.5, 30.0);
    EXPECT_NEAR(count(r, 0xC81E00u), pi * 900, pi * 900 * 0.03);
    // Filled discs far smaller than a pixel, between pixel centres or on one: one pixel each,
    // the one that holds the centre.
    for (const auto& [ux, uy] : {std::pair{20.2, 20.3}, std::pair{70.5, 29.5}, std::pair{40.0, 80.0}}) {
        IGrAreaClear();
        IGrCircle(ux, uy, 0.1);
        ASSERT_EQ(count(r, 0xC81E00u), 1) << ux << " " << uy;
        const Box b = ink_box(r);
        EXPECT_LE(std::fabs(b.x0 - (ux - 0.5)), 0.5) << ux;
        EXPECT_LE(std::fabs(b.y0 - (99.5 - uy)), 0.5) << uy;
    }
}

TEST(Shapes, EllipsesAndArcsFollowRatioAndAngles) {
    reset_model();
    const int h = open_pixels(120, 100);
    const Raster& r = raster_of(h);
    IGrEllipse(60.5, 49.5, 40.0, 0.5);  // 80 wide, 40 high
    Box b = ink_box(r);
    EXPECT_NEAR(b.x1 - b.x0, 80, 1);
    EXPECT_NEAR(b.y1 - b.y0, 40, 1);
    // A filled sector from 0 to 90 degrees lies up and to the right of the centre.
    IGrAreaClear();
    IGrFillPattern(FillSolid);
    IGrArc(60.5, 49.5, 30.0, 0.0, 90.0);
    EXPECT_EQ(ink(r, {0, 0, 59, 99}), 0);   // left of the centre
    EXPECT_EQ(ink(r, {0, 51, 119, 99}), 0);  // below it
    EXPECT_NEAR(ink(r), pi * 900 / 4, 40);
    // An outlined arc from 180 through -90 (clockwise): the lower-left quarter only.
    IGrAreaClear();
    IGrFillPattern(FillOutline);
    IGrArc(60.5, 49.5, 30.0, 180.0, 90.0);  // 180 to 270: lower left
    EXPECT_GT(ink(r, {25, 50, 60, 85}), 30);
    EXPECT_EQ(ink(r, {61, 0, 119, 99}), 0);
    EXPECT_EQ(ink(r, {0, 0, 119, 48}), 0);
}

TEST(Shapes, ArrowsHaveTheirHeadAtTheEnd) {
    reset_model();
    const int h = open_pixels(100, 60);
    const Raster& r = raster_of(h);
    IGrArrow(10.5, 30, 90.5, 30, 2, 0.1);  // filled head 10 pixels long
    // The head is wide near its base (x 80), the shaft thin at x 40.
    int head = 0, shaft = 0;
    for (int y = 0; y < 60; ++y) head += r.at(82, y) != 0xFFFFFFu, shaft += r.at(40, y) != 0xFFFFFFu;
    EXPECT_GE(head, 6);
    EXPECT_EQ(shaft, 1);
    EXPECT_EQ(ink(r, {92, 0, 99, 59}), 0);
    IGrAreaClear();
    IGrArrow(10.5, 30, 90.5, 30, 0, 0.1);  // no head
    head = 0;
    for (int y = 0; y < 60; ++y) head += r.at(82, y) != 0xFFFFFFu;
    EXPECT_EQ(head, 1);
}

TEST(Colours, PaletteEntriesRgbValuesNamesAndTheBackground) {
    reset_model();
    const int h = open_pixels(20, 20);
    const Raster& r = raster_of(h);
    IGrPaletteRGB(5, 10, 20, 30);
    EXPECT_EQ(InfoGrPalette(5), WRGB(10, 20, 30));
    IGrColourN(5);
    IGrMarker(10, 10, MarkerDot);
    EXPECT_EQ(r.at(9, 9), 0x0A141Eu);
    IGrColourN(WRGB(1, 2, 3));  // a value above 255 is RGB
    IGrMarker(5, 5, MarkerDot);
    EXPECT_EQ(r.at(4, 14), 0x010203u);
    IGrColour("yellow");
    IGrMarker(15, 15, MarkerDot);
    EXPECT_EQ(r.at(14, 4), 0xFFFF00u);
    IGrColour("Mauve");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // Entry 0, once set, is the background that clearing fills with.
    IGrPaletteRGB(0, 0, 0, 64);
    IGrAreaClear();
    EXPECT_EQ(count(r, 0x000040u), 400);
    IGrPaletteInit();
    EXPECT_EQ(InfoGrPalette(0), 0);
    IGrAreaClear();  // white again
    EXPECT_EQ(count(r, 0xFFFFFFu), 400);
    EXPECT_EQ(InfoGrPalette(1), 0);
    EXPECT_EQ(InfoGrPalette(16), 0);
    EXPECT_EQ(InfoGrPalette(31), WRGB(255, 255, 255));
    EXPECT_EQ(InfoGrPalette(256), -1);
    IGrPaletteRGB(256, 0, 0, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // The hues of 32-255 are all distinct.
    std::set<int> seen;
    for (int i = 32; i < 256; ++i) seen.insert(InfoGrPalette(i));
    EXPECT_EQ(seen.size(), 224u);
}

TEST(Units, PixelsAndUnitsConvertBothWays) {
    reset_model();
    open_pixels(200, 100);
    IGrArea(0.25, 0.0, 0.75, 0.5);  // pixels x 50..150, y 50..100
    IGrUnits(-1.0, 10.0, 1.0, 20.0);
    int ix = 0, iy = 0;
    IGrUnitsToPixels(-1.0, 20.0, ix, iy);  // top-left corner of the area
    EXPECT_EQ(ix, 50);  // 49.5 rounds away from zero
    EXPECT_EQ(iy, 50);
    IGrUnitsToPixels(0.0, 15.0, ix, iy);
    EXPECT_EQ(ix, 100);
    EXPECT_EQ(iy, 75);
    double x = 0, y = 0;
    for (int px : {0, 51, 120, 199})
        for (int py : {3, 60, 99}) {
            IGrUnitsFromPixels(px, py, x, y);
            IGrUnitsToPixels(x, y, ix, iy);
            EXPECT_EQ(ix, px);
            EXPECT_EQ(iy, py);
        }
    IGrUnitsFromPixels(100, 75, x, y);
    EXPECT_NEAR(x, 0.01, 1e-12);  // pixel centres: half a pixel right of the middle
    EXPECT_NEAR(y, 14.9, 1e-12);
}

TEST(Bitmaps, GotFromASurfaceAndPutAtAPosition) {
    reset_model();
    const int a = open_pixels(40, 30);
    IGrColourN(WRGB(0, 0, 200));
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 10, 10);  // lower left 10 x 10: pixels x 0..9, y 20..29
    int whole_copy = 0, part = 0;
    WBitmapGet(whole_copy);
    EXPECT_EQ(model().bitmaps.at(whole_copy).raster.pixels, raster_of(a).pixels);
    WBitmapGet(part, 0, 20, 10, 10);
    EXPECT_EQ(count(model().bitmaps.at(part).raster, 0x0000C8u), 100);
    WBitmapGet(part, 35, 25, 10, 10);  // outside
    EXPECT_EQ(part, 0);
    WBitmapGet(part, 0, 20, 10, 10);
    const int b = open_pixels(40, 30);
    WBitmapPut(part, 25, 5);
    const Raster& r = raster_of(b);
    EXPECT_EQ(count(r, 0x0000C8u, {25, 5, 34, 14}), 100);
    EXPECT_EQ(count(r, 0x0000C8u), 100);
    WBitmapPut(part, 35, -5);  // clipped at the edges
    EXPECT_EQ(count(r, 0x0000C8u, {35, 0, 39, 4}), 25);
}

TEST(Images, SavedInEveryFormatAndReadBack) {
    reset_model();
    const int h = open_pixels(33, 21);  // odd width: padded rows
    IGrColourN(WRGB(250, 10, 10));
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 16.5, 21);
    IGrColourN(WRGB(10, 10, 250));
    IGrCircle(25, 10, 5);
    const Raster& r = raster_of(h);
    for (const char* ext : {"bmp", "pcx", "jpg", "png", "jpeg"}) {
        const std::string name = std::string("image.") + ext;
        std::filesystem::remove(name);
        IGrSaveImage(name);
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
    Raster back;
    ASSERT_TRUE(draw::read_bmp("image.bmp", back));
    EXPECT_EQ(back.pixels, r.pixels);
    ASSERT_TRUE(read_png("image.png", back));
    EXPECT_EQ(back.pixels, r.pixels);
    // Loading draws the file scaled into the graphics area.
    const int g = open_pixels(66, 42);
    IGrLoadImage("image.bmp");
    EXPECT_EQ(raster_of(g).at(2 * 5, 2 * 5), r.at(5, 5));
    EXPECT_EQ(raster_of(g).at(2 * 25 + 1, 2 * 10 + 1), r.at(25, 10));
    IGrSaveImage("image.gif");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    IGrLoadImage("image.pcx");  // no reader for PCX
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    std::ofstream("bad.bmp") << "BM not really";
    IGrLoadImage("bad.bmp");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);

    if (!test::has_python_modules("PIL")) GTEST_SKIP() << "no python3-pil: PCX and JPEG not read back";
    // PIL reads every file; each must show the red left half and the blue disc.
    const std::string out = test::python(R"(
from PIL import Image
for n in ["image.bmp", "image.pcx", "image.jpg", "image.png"]:
    im = Image.open(n).convert("RGB")
    print(n, im.size[0], im.size[1], *im.getpixel((4, 4)), *im.getpixel((25, 10)), *im.getpixel((31, 1)))
)");
    std::istringstream in(out);
    for (int k = 0; k < 4; ++k) {
        std::string name;
        int w, hh, c[9];
        in >> name >> w >> hh;
        for (int& v : c) in >> v;
        ASSERT_TRUE(in) << out;
        EXPECT_EQ(w, 33);
        EXPECT_EQ(hh, 21);
        const int tol = name == "image.jpg" ? 24 : 0;
        const int want[9] = {250, 10, 10, 10, 10, 250, 255, 255, 255};
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(c[i], want[i], tol) << name << " value " << i;
    }
}

TEST(FieldPictures, DrawingGoesIntoAPictureFieldOfTheCurrentDialog) {
    reset_model();
    const int h = open_pixels(30, 20);
    IGrColourN(WRGB(10, 200, 30));
    IGrFillPattern(FillSolid);
    IGrRectangle(0, 0, 30, 20);
    IGrSaveImage("green.png");
    IGrSelect(SelectField, 1287);  // no dialog
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
    Dialog_Template d;
    d.id = 181;
    Field_Template picture;
    picture.id = 1287;
    picture.width = 60;
    picture.height = 40;
    d.fields = {picture};
    WDialogDefine(d);
    WDialogLoad(181);
    IGrSelect(SelectField, 1288);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoField);
    IGrSelect(SelectField, 1287);
    IGrLoadImage("green.png");
    const Raster* r = draw::field_picture(181, 1287);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 60);
    EXPECT_EQ(count(*r, 0x0AC81Eu), 60 * 40);
    EXPECT_EQ(count(raster_of(h), 0x0AC81Eu), 600);  // the window keeps its own picture
    IGrSelect(SelectWindow, h);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
}

// ---- Text ----------------------------------------------------------------------------------

struct Ink_Of_Text {
    int count;
    Box box;
};
Ink_Of_Text text_ink(int family, int style, double height, double angle, const char* text, int justify = JustifyLeft) {
    reset_model();
    const int h = open_pixels(300, 300);
    WGrTextFont(family, style, height * 0.5 / 300.0, height / 300.0);
    IGrCharRotate(angle);
    IGrCharJustify(justify);
    IGrCharOut(150, 150, text);
    const Raster& r = raster_of(h);
    int n = 0;
    for (std::uint32_t p : r.pixels) n += p != 0xFFFFFFu;
    return {n, ink_box(r)};
}

TEST(Fonts, EveryFamilyDrawsAtItsSizeAndPlace) {
    for (int family : {FontFixed, FontSans, FontSerif, FontSymbol}) {
        const Ink_Of_Text small = text_ink(family, 0, 20, 0, "Hxg");
        const Ink_Of_Text big = text_ink(family, 0, 40, 0, "Hxg");
        ASSERT_GT(small.count, 20) << family;
        // Twice the size: about four times the ink and twice the height.
        EXPECT_NEAR(static_cast<double>(big.count) / small.count, 4.0, 1.2) << family;
        EXPECT_NEAR(static_cast<double>(big.box.y1 - big.box.y0) / (small.box.y1 - small.box.y0), 2.0, 0.3) << family;
        // Left-justified at x = 150 (pixel 149.5), vertically about the middle of the capitals.
        EXPECT_NEAR(big.box.x0, 151, 4) << family;
        EXPECT_NEAR(big.box.y0, 149.5 - 0.365 * 40 - 0.04 * 40, 3) << family;  // cap top
    }
}

TEST(Fonts, BoldItalicRotationAndJustification) {
    const Ink_Of_Text plain = text_ink(FontSans, 0, 30, 0, "Korvane");
    const Ink_Of_Text bold = text_ink(FontSans, StyleBold, 30, 0, "Korvane");
    const Ink_Of_Text italic = text_ink(FontSans, StyleItalic, 30, 0, "Korvane");
    EXPECT_GT(bold.count, plain.count * 1.2);
    EXPECT_NE(italic.box.x1 - italic.box.x0, plain.box.x1 - plain.box.x0);
    // At 90 degrees the text runs upward from the anchor.
    const Ink_Of_Text up = text_ink(FontSans, 0, 30, 90, "Korvane");
    EXPECT_NEAR(up.box.y1 - up.box.y0, plain.box.x1 - plain.box.x0, 3);
    EXPECT_NEAR(up.box.x1 - up.box.x0, plain.box.y1 - plain.box.y0, 3);
    EXPECT_LT(up.box.y1, 151 + 2);
    // At 45 degrees the box is square-ish and up to the right.
    const Ink_Of_Text diag = text_ink(FontSans, 0, 30, 45, "Korvane");
    EXPECT_GT(diag.box.x1, 200);
    EXPECT_LT(diag.box.y0, 100);
    // Right-justified text ends at the anchor; centred text straddles it.
    const Ink_Of_Text right = text_ink(FontSans, 0, 30, 0, "Korvane", JustifyRight);
    EXPECT_NEAR(right.box.x1, 149, 3);
    const Ink_Of_Text centre = text_ink(FontSans, 0, 30, 0, "Korvane", JustifyCentre);
    EXPECT_NEAR((centre.box.x0 + centre.box.x1) / 2.0, 149.5, 3);
}

TEST(Fonts, SymbolFamilyDrawsGreekAndLengthsAreInUnits) {
    const Ink_Of_Text latin = text_ink(FontSans, 0, 40, 0, "abq");
    const Ink_Of_Text greek = text_ink(FontSymbol, 0, 40, 0, "abq");
    EXPECT_NE(latin.count, greek.count);
    // The symbol font's "a" is the sans font's alpha.
    const Ink_Of_Text alpha = text_ink(FontSans, 0, 40, 0, "\xCE\xB1\xCE\xB2\xCE\xB8");
    EXPECT_EQ(alpha.count, greek.count);

    reset_model();
    open_pixels(400, 200);
    IGrUnits(0.0, 0.0, 4.0, 1.0);  // 100 pixels per x unit, 200 per y unit
    IGrCharSizeUnits(0.2, 0.1);    // 20 pixels wide, 20 high
    IGrCharFont(FontFixed);
    EXPECT_NEAR(IGrCharLength("12345"), 5 * 0.2, 0.01);
    EXPECT_NEAR(IGrCharHeightUnits(), 0.1, 1e-9);
    IGrCharOut(1.0, 0.5, "12345");
    const Box b = ink_box(raster_of(model().current_window == 0 ? 1 : model().current_window));
    EXPECT_NEAR(b.x1 - b.x0, 100 - 4, 8);
    // The bitmap font keeps its 7 x 13 cell.
    IGrCharFont(FontBitmap);
    IGrCharSizeUnits(0.0, 0.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WGrTextFont(FontBitmap, 0, 0, 0);
    EXPECT_NEAR(IGrCharLength("abc"), 21 / 100.0, 1e-9);
    WGrTextFont(99, 0, 0.1, 0.1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

}  // namespace
}  // namespace gui
