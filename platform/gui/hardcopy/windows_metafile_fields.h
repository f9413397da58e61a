#pragma once
// Fields the two Windows metafile devices (hardcopy_wmf.cpp, hardcopy_emf.cpp) write alike:
// colours, pen styles, fonts and text alignment of the kit's primitives.
#include <cstdint>

#include "gui/core/kit_base.h"
#include "gui/drawing/kit_draw.h"

namespace gui::hardcopy {

// COLORREF 0x00BBGGRR from the kit's 0xRRGGBB.
inline std::uint32_t colour_ref(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_DASHDOTDOT 4.
inline std::uint16_t pen_style(int line_type) {
    return line_type == LineDotted       ? 2
           : line_type == LineDashed     ? 1
           : line_type == LineDashDot    ? 3
           : line_type == LineDashDotDot ? 4
                                         : 0;
}

// The face name, charset (SYMBOL_CHARSET or ANSI) and pitch-and-family byte of a font family.
inline const char* font_face(int family) {
    return family == FontFixed ? "Courier New" : family == FontSerif ? "Times New Roman" : family == FontSymbol ? "Symbol" : "Arial";
}
inline unsigned char font_charset(int family) { return family == FontSymbol ? 2 : 0; }
inline unsigned char font_pitch_family(int family) { return family == FontFixed ? 0x31 : family == FontSerif ? 0x12 : 0x22; }

// TA_BASELINE with TA_LEFT, TA_CENTER or TA_RIGHT.
inline std::uint16_t text_align(int justify) {
    return static_cast<std::uint16_t>(24 | (justify == JustifyRight ? 2 : justify == JustifyCentre ? 6 : 0));
}

}  // namespace gui::hardcopy
