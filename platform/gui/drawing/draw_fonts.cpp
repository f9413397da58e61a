// Text of the kit: the 7x13 bitmap font, and the four scalable families drawn by FreeType
// from the DejaVu fonts (fixed: Sans Mono, sans: Sans, serif: Serif, symbol: the Greek of
// Sans) with bold, italic, size and angle. The folder of the fonts is GUI_FONT_DIR, or
// Debian's. Without a font file the bitmap font is used.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "gui/drawing/draw_core.h"
#include "gui/drawing/kit_draw.h"
#include "gui/core/kit_base.h"

namespace gui::draw {

namespace {

// Turns strings into pixels on a surface and, while the surface records, into text operations for
// the hard copy. Bytes are decoded to code points, a FreeType face comes from a cache that lives
// as long as the process, and its size is taken from the surface's drawing state. The summed glyph
// advances place the baseline start, after which each glyph is rendered turned and blended into
// the raster. Measuring and drawing share the size and advance helpers, so they agree on the
// width. Faces are shared and keep their last size and transform, so both must be set again before
// glyphs are loaded.
constexpr double pi = 3.14159265358979323846;
// Middle of the capital letters above the baseline, in ems (DejaVu: caps 0.73 em).
constexpr double cap_middle = 0.365;
// Advance of the fixed font in ems: a character of width w has an x size of w / 0.602.
constexpr double fixed_advance = 0.602;

// Owns the library and the faces, keyed by file path. A failed initialisation leaves library null,
// which font_face reports as no face, so text falls back to the bitmap font. Copying is deleted
// because a copy would release the same handles twice.
struct Fonts {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
    Fonts() {
        if (FT_Init_FreeType(&library)) library = nullptr;
    }
    // Faces belong to the library and are released before it. Null entries stand for files that
    // failed to load and are skipped.
    ~Fonts() {
        for (auto& [name, face] : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
};

// Built on the first call, so programs that draw no scalable text never start FreeType.
Fonts& fonts() {
    static Fonts f;
    return f;
}

}  // namespace

std::string font_dir() {
    // The variable is read at each call and an empty value counts as unset. Since the folder is
    // part of the cache key in font_face, a changed folder leads to newly loaded faces.
    const char* d = std::getenv("GUI_FONT_DIR");
    return d && *d ? d : "/usr/share/fonts/truetype/dejavu";
}

// Symbol and unknown families take the sans file. Style bits other than bold and italic do not
// affect the name, so an underlined text shares its face with the plain one. Serif with both bits
// gives DejaVuSerif-BoldItalic.ttf, fixed with italic alone DejaVuSansMono-Oblique.ttf.
std::string font_file(int family, int style) {
    const bool bold = style & StyleBold, italic = style & StyleItalic;
    std::string base, slant;
    switch (family) {
        case FontFixed: base = "DejaVuSansMono", slant = "Oblique"; break;
        case FontSerif: base = "DejaVuSerif", slant = "Italic"; break;
        default: base = "DejaVuSans", slant = "Oblique";
    }
    std::string suffix;
    if (bold && italic) suffix = "-Bold" + slant;
    else if (bold) suffix = "-Bold";
    else if (italic) suffix = "-" + slant;
    return font_dir() + "/" + base + suffix + ".ttf";
}

// The cache keeps ownership of the face, so callers must not release it.
FT_Face font_face(int family, int style) {
    Fonts& f = fonts();
    if (!f.library) return nullptr;
    const std::string file = font_file(family, style);
    auto it = f.faces.find(file);
    if (it != f.faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(f.library, file.c_str(), 0, &face)) face = nullptr;
    // A failure is stored as null too, so a missing file is tried once and not again for each text
    // drawn.
    f.faces[file] = face;
    return face;
}

// Code points of a UTF-8 text; bytes that are not UTF-8 count as Latin-1.
std::vector<char32_t> code_points(std::string_view t, bool symbol) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        char32_t cp = c;
        std::size_t n = 1;
        // A lead byte announces 2 to 4 bytes, and the mask keeps its payload bits. For C3 A9, len
        // is 2, v starts as C3 & 1F = 3 and becomes 3 << 6 | 29 = E9 (hexadecimal). If the text
        // ends early or a following byte is no continuation, cp and n keep their defaults: the
        // lead byte alone is taken as Latin-1 and decoding resumes at the next byte.
        if (c >= 0xC0 && c < 0xF8) {
            const std::size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            bool ok = i + len <= t.size();
            char32_t v = c & (0x7F >> len);
            for (std::size_t k = 1; ok && k < len; ++k) {
                const unsigned char d = static_cast<unsigned char>(t[i + k]);
                if ((d & 0xC0) != 0x80) ok = false;
                v = v << 6 | (d & 0x3F);
            }
            if (ok) cp = v, n = len;
        }
        i += n;
        // Applied after decoding, so digits, punctuation and letters that are already Greek pass
        // unchanged.
        if (symbol) {
            // The Latin letters of the symbol font stand for the Greek ones.
            static const char32_t lower[26] = {U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι',
                                               U'ϕ', U'κ', U'λ', U'μ', U'ν', U'ο', U'π', U'θ', U'ρ',
                                               U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ'};
            static const char32_t upper[26] = {U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι',
                                               U'ϑ', U'Κ', U'Λ', U'Μ', U'Ν', U'Ο', U'Π', U'Θ', U'Ρ',
                                               U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ', U'Ψ', U'Ζ'};
            if (cp >= 'a' && cp <= 'z') cp = lower[cp - 'a'];
            else if (cp >= 'A' && cp <= 'Z') cp = upper[cp - 'A'];
        }
        out.push_back(cp);
    }
    return out;
}

namespace {

// Pixel sizes of the surface's scalable font: em height and x size.
void font_size(const Surface& s, double& em, double& xsize) {
    const Draw_State& d = s.g.d;
    // The drawing area is held as fractions of the raster, and character sizes as fractions of
    // that area. fabs drops the sign when the area runs backwards.
    const double aw = (s.g.area[2] - s.g.area[0]) * s.raster.width;
    const double ah = (s.g.area[3] - s.g.area[1]) * s.raster.height;
    // Unset sizes give the proportions of the 7x13 cell: em 13 and w 7, hence an xsize of 7 /
    // 0.602 = 11.6. The clamps come last and keep em above zero, since record_text divides by it.
    em = d.char_height > 0 ? std::fabs(d.char_height * ah) : 13.0;
    const double w = d.char_width > 0 ? std::fabs(d.char_width * aw) : em * 7.0 / 13.0;
    xsize = w / fixed_advance;
    em = std::clamp(em, 1.0, 2000.0);
    xsize = std::clamp(xsize, 1.0, 4000.0);
}

// Tells whether an outline face is needed. For the bitmap font, 450 degrees reduces to 90 and
// stays bitmap, while 45 or 180 asks for a face.
bool scalable(const Surface& s, double angle) {
    if (s.g.d.font_family == FontBitmap) {
        // The bitmap font lies or stands; any other angle takes the sans font at its size.
        const double a = std::fmod(std::fabs(angle), 360.0);
        return !(a == 0.0 || a == 90.0);
    }
    return true;
}

int family_of(const Surface& s) { return s.g.d.font_family == FontBitmap ? FontSans : s.g.d.font_family; }

// Advance width of the text in pixels (unrotated).
double advance(FT_Face face, const std::vector<char32_t>& cps) {
    // text() leaves its rotation on the shared face, and FreeType turns the advance vector as
    // well, so advance.x would come out too short without this reset. The caller must have set the
    // character size already.
    FT_Set_Transform(face, nullptr, nullptr);
    double w = 0.0;
    for (char32_t cp : cps) {
        // A glyph that fails to load adds no width, matching text(), which skips it without moving
        // the pen.
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING)) continue;
        w += face->glyph->advance.x / 64.0;
    }
    return w;
}

// Appends one operation holding the anchor and the unturned width rather than glyph positions. The
// string is stored as given, so symbol text still has its Latin letters.
void record_text(const Surface& s, double x, double y, std::string_view text, int justify, double angle, double em,
                 double xsize, double width) {
    Draw_Op op;
    op.kind = Draw_Op::Text;
    op.xy = {x, y};
    op.colour = s.g.colour;
    op.text = std::string(text);
    op.height = em;
    op.aspect = xsize / em;
    op.angle = angle;
    op.family = s.g.d.font_family == FontBitmap ? FontFixed : s.g.d.font_family;
    op.style = s.g.d.font_style;
    op.justify = justify;
    op.advance = width;
    model().draw.hardcopy.ops.push_back(std::move(op));
}

}  // namespace

// Encodes each code point again by its size. "a" becomes U+03B1, written as CE B1, while a digit
// stays one byte.
std::string greek_utf8(std::string_view text) {
    std::string out;
    for (char32_t cp : code_points(text, true)) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

double text_angle(const Surface& s) { return s.g.d.char_angle + (s.g.vertical ? 90.0 : 0.0); }

double char_height_px(const Surface& s) {
    if (s.g.d.font_family == FontBitmap) return font_cell_height;  // the bitmap font keeps its cell
    double em, xs;
    font_size(s, em, xs);
    return em;
}

void text_extent(const Surface& s, std::string_view text, double& width, double& height) {
    // Angle 0 is passed because the extent is that of unturned text. Cells are counted by bytes,
    // as text() does when it draws with the bitmap font.
    if (!scalable(s, 0.0)) {
        width = static_cast<double>(text.size()) * font_cell_width;
        height = font_cell_height;
        return;
    }
    double em, xs;
    font_size(s, em, xs);
    FT_Face face = font_face(family_of(s), s.g.d.font_style);
    height = em;
    if (!face) {
        width = static_cast<double>(text.size()) * font_cell_width;
        return;
    }
    // At 72 dpi a point equals a pixel, so the sizes are pixels in 26.6 fixed point. Separate
    // width and height let the letters be stretched. This must precede advance(), or the size of
    // an earlier text would be measured.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(xs * 64), static_cast<FT_F26Dot6>(em * 64), 72, 72);
    width = advance(face, code_points(text, s.g.d.font_family == FontSymbol));
}

void text(Surface& s, double x, double y, std::string_view str, int justify, double angle) {
    if (str.empty() || !std::isfinite(x) || !std::isfinite(y)) return;
    // The face is null both when the bitmap font suits the angle and when no font file could be
    // loaded. Both cases take the branch below.
    FT_Face face = scalable(s, angle) ? font_face(family_of(s), s.g.d.font_style) : nullptr;
    if (!face) {
        // The bitmap font, lying or standing (upward).
        const bool vertical = std::fmod(std::fabs(angle), 360.0) == 90.0;
        const int length = static_cast<int>(str.size()) * font_cell_width;
        // Distance from the anchor back to the start of the text: four characters of 7 pixels,
        // centred, give 14. Lying text subtracts it from x. Standing text runs upward, so it is
        // added to y.
        const int shift = justify == JustifyRight ? length : justify == JustifyCentre ? length / 2 : 0;
        if (s.g.d.recording)
            record_text(s, x, y, str, justify, vertical ? 90.0 : 0.0, font_cell_height, 7.0 / 13.0 / fixed_advance, length);
        if (!vertical) draw_text(s.raster, to_int(x) - shift, to_int(y) - font_cell_height / 2, str, s.g.colour);
        else draw_text(s.raster, to_int(x) - font_cell_height / 2, to_int(y) + shift, str, s.g.colour, true);
        return;
    }
    double em, xs;
    font_size(s, em, xs);
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(xs * 64), static_cast<FT_F26Dot6>(em * 64), 72, 72);
    const std::vector<char32_t> cps = code_points(str, s.g.d.font_family == FontSymbol);
    const double width = advance(face, cps);
    if (s.g.d.recording) record_text(s, x, y, str, justify, angle, em, xs, width);
    const double a = angle * pi / 180.0, ca = std::cos(a), sa = std::sin(a);
    // Baseline start in pixels (y downward): back along the baseline by the justification,
    // down across it to the baseline from the middle of the capitals.
    const double along = justify == JustifyRight ? -width : justify == JustifyCentre ? -width / 2 : 0.0;
    const double down = cap_middle * em;
    // With em 20, width 100 and centring, along is -50 and down 7.3. At angle 0 the start is (x -
    // 50, y + 7.3), at 90 degrees it is (x + 7.3, y + 50), from where the text climbs past the
    // anchor.
    const double bx = x + along * ca + down * sa, by = y - along * sa + down * ca;
    const Clip c = whole(s.raster);
    const std::uint32_t colour = s.g.colour;
    // fill_polygon paints in the surface's colour, so the background is swapped in and restored
    // afterwards. Recording is off meanwhile, since the recorded text already carries the opaque
    // bit in its style and the box would otherwise be listed as a separate polygon.
    if (s.g.d.font_style & StyleOpaque) {
        const std::uint32_t keep = s.g.colour;
        s.g.colour = model().draw.background();
        const double up = 0.95 * em, below = 0.25 * em;
        std::vector<double> px(4), py(4);
        // Corners: baseline start lowered, end lowered, end raised, start raised.
        for (int k = 0; k < 4; ++k) {
            const double t = (k == 1 || k == 2) ? width : 0.0, h = (k < 2) ? -below : up;
            px[k] = bx + t * ca - h * sa;
            py[k] = by - t * sa - h * ca;
        }
        const bool rec = s.g.d.recording;
        s.g.d.recording = false;
        fill_polygon(s, c, px, py);
        s.g.d.recording = rec;
        s.g.colour = keep;
    }
    // Anticlockwise rotation in 16.16 fixed point, for FreeType's axes with y upward.
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(ca * 65536.0);
    m.xy = static_cast<FT_Fixed>(-sa * 65536.0);
    m.yx = static_cast<FT_Fixed>(sa * 65536.0);
    m.yy = static_cast<FT_Fixed>(ca * 65536.0);
    // Distance along the unturned baseline. Each origin is computed from the start anew, so
    // rounding to whole pixels does not build up over the text.
    double pen = 0.0;
    for (char32_t cp : cps) {
        // Origin of this glyph in pixels, with the fraction passed to FreeType.
        const double ox = bx + pen * ca, oy = by - pen * sa;
        const double fx = std::floor(ox), fy = std::floor(oy);
        // An origin of (10.75, 20.25) splits into pixel (10, 20) and delta (48, -16) in 64ths. The
        // y part is negated because FreeType counts upward.
        FT_Vector delta{static_cast<FT_Pos>((ox - fx) * 64), static_cast<FT_Pos>(-(oy - fy) * 64)};
        FT_Set_Transform(face, &m, &delta);
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        const int left = static_cast<int>(fx) + g->bitmap_left, top = static_cast<int>(fy) - g->bitmap_top;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col) {
                const unsigned alpha = b.buffer[row * b.pitch + col];
                if (alpha == 0) continue;
                const int px = left + static_cast<int>(col), py = top + static_cast<int>(row);
                // Needed because the blend below writes to the raster directly, without the
                // clipping of the plot functions.
                if (px < 0 || py < 0 || px >= s.raster.width || py >= s.raster.height) continue;
                // A pixel is either plotted or left, cut at half coverage, because a partial blend
                // could not be undone by drawing the same text again.
                if (s.g.plot_mode == PlotXOR) {
                    if (alpha >= 128) plot_colour(s, c, px, py, colour);
                    continue;
                }
                std::uint32_t& p = s.raster.pixels[static_cast<std::size_t>(py) * s.raster.width + px];
                auto mix = [&](int shift) {
                    const unsigned f = colour >> shift & 0xFF, k = p >> shift & 0xFF;
                    // Weighted mean by coverage, with 127 added to round. Coverage 255 gives
                    // exactly the text colour, 128 of 255 over 0 gives 128.
                    return ((f * alpha + k * (255 - alpha) + 127) / 255) << shift;
                };
                p = mix(16) | mix(8) | mix(0);
            }
        // Advance unrotated (the transform turns it).
        pen += std::hypot(static_cast<double>(g->advance.x), static_cast<double>(g->advance.y)) / 64.0;
    }
    // Drawn 0.12 em below the baseline and em / 16 thick, at least one pixel, so em 32 gives 2.
    // Line width and recording are changed just for this call and put back; the recorded style
    // already holds the underline bit.
    if (s.g.d.font_style & StyleUnderline) {
        const double h = -0.12 * em;
        const bool rec = s.g.d.recording;
        s.g.d.recording = false;
        const double lw = s.g.d.line_width;
        s.g.d.line_width = std::max(1.0, em / 16.0);
        line(s, c, bx - h * sa, by - h * ca, bx + width * ca - h * sa, by - width * sa - h * ca);
        s.g.d.line_width = lw;
        s.g.d.recording = rec;
    }
}

}  // namespace gui::draw
