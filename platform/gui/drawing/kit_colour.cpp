// Colour numbers in the palette and 24-bit RGB models.
#include "gui/drawing/kit_colour.h"

#include "gui/core/kit_model.h"

namespace gui {

void WRGBsplit(int rgb, int& red, int& green, int& blue) {
    red = rgb & 0xFF;
    green = rgb >> 8 & 0xFF;
    blue = rgb >> 16 & 0xFF;
}

namespace detail {

std::uint32_t colour_number(int colour) {
    const Draw_Model& d = model().draw;
    if (!d.rgb_colours && colour >= 0 && colour < 256) return d.palette[static_cast<std::size_t>(colour)];
    const std::uint32_t v = static_cast<std::uint32_t>(colour);
    return (v & 0xFF) << 16 | (v >> 8 & 0xFF) << 8 | (v >> 16 & 0xFF);
}

}  // namespace detail
}  // namespace gui
