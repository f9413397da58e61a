// Colour numbers read by the colour model: palette entries at the start, RGB values once the
// 24-bit model is chosen (pure red 255 is red, not the palette's light shade 255).
#include <gtest/gtest.h>

#include "draw_test_support.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using test::count;
using test::open_pixels;
using test::raster_of;

// The colour a filled rectangle of colour number n takes in each model.
TEST(ColourModel, NumbersArePaletteEntriesOrRgbValuesAsTheModelSays) {
    struct Case {
        int bits, number;
        std::uint32_t shown;
    };
    const Case cases[] = {
        {ColourBits8, 255, 0},  // palette entry 255 (filled in below)
        {ColourBits8, 1, 0x000000u},
        {ColourBits8, WRGB(255, 0, 1), 0xFF0001u},  // above 255: RGB in either model
        {ColourBits24, 255, 0xFF0000u},
        {ColourBits24, 0, 0x000000u},
        {ColourBits24, 16, 0x100000u},
        {ColourBits24, WRGB(0, 0, 255), 0x0000FFu},
        {ColourBits24, WRGB(10, 20, 30), 0x0A141Eu},
    };
    for (const Case& k : cases) {
        reset_model();
        const int h = open_pixels(20, 20);
        IGrPaletteRGB(k.bits);
        EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
        const std::uint32_t want = k.bits == ColourBits8 && k.number == 255
                                       ? static_cast<std::uint32_t>(InfoGrPalette(255) & 255) << 16 |
                                             static_cast<std::uint32_t>(InfoGrPalette(255) >> 8 & 255) << 8 |
                                             static_cast<std::uint32_t>(InfoGrPalette(255) >> 16 & 255)
                                       : k.shown;
        IGrColourN(k.number);
        IGrFillPattern(FillSolid);
        IGrRectangle(0, 0, 20, 20);
        EXPECT_EQ(count(raster_of(h), want), 400) << "model " << k.bits << " number " << k.number;
        // The presentation-graphics styles read colours the same way.
        IGrColourN(WRGB(255, 255, 255));
        IGrRectangle(0, 0, 20, 20);
        IPgArea(0, 0, 20, 20);
        IPgUnits(0, 0, 1, 1);
        IPgNewPlot(PgHistogram, 1, 1);
        IPgStyle(1, PgFillSolid, 0, 0, k.number, k.number);
        const float bar[1] = {1.0f};
        IPgHistogram(bar);
        EXPECT_GT(count(raster_of(h), want), 100) << "IPgStyle, model " << k.bits << " number " << k.number;
    }
}

TEST(ColourModel, ThePaletteModelComesBackAndOtherModelsAreRefused) {
    reset_model();
    const int h = open_pixels(10, 10);
    IGrPaletteRGB(200, 1, 2, 3);
    IGrPaletteRGB(ColourBits24);
    IGrColourN(200);
    IGrMarker(5, 5, MarkerDot);
    EXPECT_EQ(raster_of(h).at(4, 4), 0xC80000u);  // 200 as red
    IGrPaletteRGB(ColourBits8);
    IGrColourN(200);
    IGrMarker(5, 5, MarkerDot);
    EXPECT_EQ(raster_of(h).at(4, 4), 0x010203u);  // palette entry 200
    IGrPaletteRGB(16);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IGrColourN(200);  // the palette model stays
    IGrMarker(5, 5, MarkerDot);
    EXPECT_EQ(raster_of(h).at(4, 4), 0x010203u);
    // A fresh start is the palette model.
    reset_model();
    const int g = open_pixels(10, 10);
    IGrColourN(1);
    IGrMarker(5, 5, MarkerDot);
    EXPECT_EQ(raster_of(g).at(4, 4), 0x000000u);
}

TEST(ColourModel, SplitGivesThePartsOfAPackedColour) {
    int r = -1, g = -1, b = -1;
    WRGBsplit(WRGB(12, 34, 56), r, g, b);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(g, 34);
    EXPECT_EQ(b, 56);
    WRGBsplit(255, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

// Colour names are the kit's nine, in any letter case; another name leaves the colour.
TEST(ColourModel, ColourNamesAreMatchedInAnyLetterCase) {
    struct Case {
        const char* name;
        std::uint32_t shown;
        bool taken;
    };
    const Case cases[] = {
        {"White", 0xFFFFFFu, true}, {"white", 0xFFFFFFu, true}, {"WHITE", 0xFFFFFFu, true},
        {"yellow", 0xFFFF00u, true}, {"gREY", 0x808080u, true},  {"Whit", 0x0000FFu, false},
        {"white ", 0x0000FFu, false}, {"", 0x0000FFu, false},
    };
    for (const Case& k : cases) {
        reset_model();
        const int h = open_pixels(20, 20);
        IGrColourRGB(0, 0, 255);
        IGrColourName(k.name);
        EXPECT_EQ(WInfoError(ErrorLast) == ErrNone, k.taken) << '"' << k.name << '"';
        IGrFillPattern(FillSolid);
        IGrRectangle(0, 0, 20, 20);
        EXPECT_EQ(count(raster_of(h), k.shown), 400) << '"' << k.name << '"';
    }
}

}  // namespace
}  // namespace gui
