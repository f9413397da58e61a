// The kit's default colour palette (draw_state.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "gui/core/draw_state.h"

namespace gui {

// Builds the palette in three runs that fill it exactly: 16 fixed colours, 16 greys from black to
// white, then 14 hues of 16 shades from entry 32 up to 32 + 16 * 13 + 15 = 255.
std::array<std::uint32_t, 256> Draw_Model::default_palette() {
    std::array<std::uint32_t, 256> p{};
    static const std::uint32_t basic[16] = {0x000000, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF,
                                            0xFF00FF, 0xFFFF00, 0x808080, 0xC0C0C0, 0x800000, 0x008000,
                                            0x000080, 0x008080, 0x800080, 0xFF8000};
    for (int i = 0; i < 16; ++i) p[i] = basic[i];
    auto rgb = [](double r, double g, double b) {
        auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
        return c(r) << 16 | c(g) << 8 | c(b);
    };
    for (int k = 0; k < 16; ++k) p[16 + k] = rgb(k / 15.0, k / 15.0, k / 15.0);
    // Fourteen hues, each from dark (shade 0) through the full colour (shade 10) to pale.
    for (int h = 0; h < 14; ++h) {
        const double hue = h * 360.0 / 14.0;
        // The weight of the second channel, rising and falling between the pure colours: hue 1 is
        // about 25.7 degrees, so x is 0.43 and red gets some green.
        const double x = 1.0 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1.0);
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(hue / 60.0)) {
            case 0: r = 1, g = x; break;
            case 1: r = x, g = 1; break;
            case 2: g = 1, b = x; break;
            case 3: g = x, b = 1; break;
            case 4: r = x, b = 1; break;
            default: r = 1, b = x;
        }
        for (int k = 0; k < 16; ++k) {
            double f, w;
            // Shade 0 keeps a quarter of the full colour. The palest mixes in 5 / 6.5 = 0.77 of
            // white, so it stays tinted: hue 0 ends at 255, 196, 196.
            if (k <= 10) f = 0.25 + 0.75 * k / 10.0, w = 0.0;
            else f = 1.0, w = (k - 10) / 6.5;
            p[32 + 16 * h + k] = rgb(f * r + w * (1 - r), f * g + w * (1 - g), f * b + w * (1 - b));
        }
    }
    return p;
}

}  // namespace gui
