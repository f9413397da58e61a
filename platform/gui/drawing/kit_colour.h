#pragma once
// How the kit reads a colour number (IGrColourN, IPgStyle and the other calls that take one).
//
// The colour model decides: IGrPaletteRGB(ColourBits24) selects the 24-bit RGB model, in
// which every colour number is red + 256 green + 65536 blue (so 255 is pure red and 0 is
// black); IGrPaletteRGB(ColourBits8) goes back to the palette model of the start, in which
// 0-255 are palette entries and larger numbers red + 256 green + 65536 blue. The model holds
// for the whole kit until it is chosen again.
#include <cstdint>


namespace gui {

inline constexpr int ColourBits8 = 8;  // IGrPaletteRGB: the palette model (the start)

// The parts of a colour red + 256 green + 65536 blue.
void WRGBsplit(int rgb, int& red, int& green, int& blue);

namespace detail {
// A colour number as the model in use reads it, as 0xRRGGBB.
std::uint32_t colour_number(int colour);
}  // namespace detail

}  // namespace gui
