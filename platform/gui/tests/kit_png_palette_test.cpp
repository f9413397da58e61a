// A PNG of 256 colours (colour type 3) reads as the colours of its palette.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "gui/core/kit_model.h"

namespace {

void chunk(std::string& png, const std::string& type, const std::vector<unsigned char>& data) {
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((n >> s) & 0xFF);
    png += type;
    png.append(data.begin(), data.end());
    png.append(4, '\0');  // the CRC, which the reader does not check
}

std::string indexed_png(const std::vector<unsigned char>& palette, const std::vector<unsigned char>& rows, int width,
                        int height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", {0, 0, 0, static_cast<unsigned char>(width), 0, 0, 0, static_cast<unsigned char>(height), 8, 3, 0, 0, 0});
    chunk(png, "PLTE", palette);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace

TEST(KitPng, AnIndexedImageTakesTheColoursOfItsPalette) {
    // Three pixels on one row (filter 0), indices 1, 0, 2.
    const std::string png = indexed_png({0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF}, {0, 1, 0, 2}, 3, 1);
    gui::Raster r;
    ASSERT_TRUE(gui::decode_png(png, r));
    ASSERT_EQ(r.width, 3);
    ASSERT_EQ(r.height, 1);
    EXPECT_EQ(r.pixels[0], 0xFF0000u);
    EXPECT_EQ(r.pixels[1], 0x102030u);
    EXPECT_EQ(r.pixels[2], 0x0080FFu);
    // Without a palette the image is refused.
    std::string bare = "\x89PNG\r\n\x1a\n";
    chunk(bare, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 3, 0, 0, 0});
    chunk(bare, "IEND", {});
    EXPECT_FALSE(gui::decode_png(bare, r));
}
