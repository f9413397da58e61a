// The kit's 7x13 bitmap font.
#include <string_view>

#include "gui/core/kit_model.h"

namespace gui {

namespace {

#include "gui/core/kit_font.inc"

}  // namespace

// Copies glyph bits into the raster, clipping pixel by pixel and leaving the background between
// strokes untouched. The point x, y is the top left corner of horizontal text but the bottom left
// of vertical text.
void draw_text(Raster& r, int x, int y, std::string_view text, std::uint32_t colour, bool vertical) {
    int pos = 0;
    for (char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        // Bytes outside 32 to 126 draw as '?', so a two-byte UTF-8 character takes two cells.
        const int glyph = (c >= 32 && c < 127) ? c - 32 : '?' - 32;
        for (int row = 0; row < font_height; ++row) {
            const unsigned bits = font_rows[glyph][row];
            for (int col = 0; col < font_width; ++col) {
                // The leftmost column is the highest bit: with a width of 7, column 0 tests bit 6.
                if (!(bits >> (font_width - 1 - col) & 1u)) continue;
                // Vertical text reads upward: the glyph's rows run left to right.
                const int px = vertical ? x + row : x + pos + col;
                const int py = vertical ? y - pos - col : y + row;
                if (px >= 0 && py >= 0 && px < r.width && py < r.height)
                    r.pixels[static_cast<std::size_t>(py) * r.width + px] = colour;
            }
        }
        pos += font_width;
    }
}

}  // namespace gui
