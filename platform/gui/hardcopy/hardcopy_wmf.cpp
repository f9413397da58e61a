// The Windows metafile device: a placeable metafile (16-bit records, little-endian) of the
// picture's lines, filled areas and texts in its pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "gui/core/kit_base.h"
#include "gui/drawing/kit_draw.h"
#include "gui/hardcopy/hardcopy_devices.h"
#include "gui/hardcopy/windows_metafile_fields.h"

namespace gui::hardcopy {

namespace {

constexpr int pixels_per_inch = 96;
constexpr double cap_middle = 0.365;  // middle of the capitals above the baseline, in ems

// The words of the metafile after its placeable header, and the records' bookkeeping.
struct Wmf {
    std::vector<std::uint16_t> words;
    std::uint32_t largest = 0;

    void record(std::uint16_t function, const std::vector<std::uint16_t>& params) {
        const std::uint32_t size = 3 + static_cast<std::uint32_t>(params.size());
        words.push_back(static_cast<std::uint16_t>(size & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params.begin(), params.end());
        largest = std::max(largest, size);
    }
};

std::uint16_t coord(double v) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -32000.0, 32000.0))));
}

// The colour's COLORREF, low word first.
void colour_words(std::vector<std::uint16_t>& p, std::uint32_t rgb) {
    const std::uint32_t ref = colour_ref(rgb);
    p.push_back(static_cast<std::uint16_t>(ref & 0xFFFF));
    p.push_back(static_cast<std::uint16_t>(ref >> 16));
}

// Bytes packed two a word, low byte first, padded with a zero to an even count.
void byte_words(std::vector<std::uint16_t>& p, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        p.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
}

// Objects are made, selected, used and deleted at once: each takes the lowest free slot.
constexpr std::uint16_t Create_Pen = 0x02FA, Create_Brush = 0x02FC, Create_Font = 0x02FB, Select_Object = 0x012D,
                        Delete_Object = 0x01F0, Polyline = 0x0325, Polygon = 0x0324, Text_Out = 0x0521,
                        Set_Text_Colour = 0x0209, Set_Text_Align = 0x012E, Set_Bk_Mode = 0x0102, Set_Window_Org = 0x020B,
                        Set_Window_Ext = 0x020C, Set_Map_Mode = 0x0103, Set_Poly_Fill_Mode = 0x0106;

void pen(Wmf& m, std::uint32_t colour, double width, int line_type, std::uint16_t slot) {
    // The pen's style and its width in pixels.
    std::vector<std::uint16_t> p{pen_style(line_type), static_cast<std::uint16_t>(std::max(1L, std::lround(width))), 0};
    colour_words(p, colour);
    m.record(Create_Pen, p);
    m.record(Select_Object, {slot});
}

void points(std::vector<std::uint16_t>& p, const std::vector<double>& xy) {
    p.push_back(static_cast<std::uint16_t>(xy.size() / 2));
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        p.push_back(coord(xy[i]));
        p.push_back(coord(xy[i + 1]));
    }
}

void text(Wmf& m, const Draw_Op& op) {
    // LOGFONT: height (negative: of the characters), width, escapement and orientation in
    // tenths of a degree, weight, italic, underline, strike-out, charset, precisions,
    // quality, pitch and family, face name.
    const double em = op.height;
    const auto tenths = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(op.angle * 10)));
    const auto width = static_cast<std::uint16_t>(std::lround(std::max(0.0, 0.5 * em * op.aspect)));
    std::vector<std::uint16_t> f{static_cast<std::uint16_t>(static_cast<std::int16_t>(-std::lround(em))), width, tenths, tenths,
                                 static_cast<std::uint16_t>((op.style & StyleBold) ? 700 : 400)};
    std::string bytes;
    bytes += static_cast<char>((op.style & StyleItalic) ? 1 : 0);
    bytes += '\0';                                        // underline
    bytes += '\0';                                        // strike-out
    bytes += static_cast<char>(font_charset(op.family));
    bytes += '\0';
    bytes += '\0';
    bytes += '\0';
    bytes += static_cast<char>(font_pitch_family(op.family));
    bytes += font_face(op.family);
    bytes += '\0';
    byte_words(f, bytes);
    m.record(Create_Font, f);
    m.record(Select_Object, {0});
    std::vector<std::uint16_t> c;
    colour_words(c, op.colour);
    m.record(Set_Text_Colour, c);
    m.record(Set_Text_Align, {text_align(op.justify)});
    // The kit places a text by the middle of its capitals; the metafile by its baseline.
    const double a = op.angle * 3.14159265358979323846 / 180;
    const double down = cap_middle * op.height;
    std::vector<std::uint16_t> t{static_cast<std::uint16_t>(op.text.size())};
    byte_words(t, op.text);
    t.push_back(coord(op.xy[1] + down * std::cos(a)));
    t.push_back(coord(op.xy[0] + down * std::sin(a)));
    m.record(Text_Out, t);
    m.record(Delete_Object, {0});
}

}  // namespace

std::string write_wmf(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path) {
    Wmf m;
    m.record(Set_Map_Mode, {8});  // MM_ANISOTROPIC: the window below is the picture
    m.record(Set_Window_Org, {0, 0});
    m.record(Set_Window_Ext, {coord(page.height), coord(page.width)});
    m.record(Set_Bk_Mode, {1});         // transparent behind texts and broken lines
    m.record(Set_Poly_Fill_Mode, {1});  // alternate, as the kit fills
    for (const Draw_Op& op : ops) {
        if (op.kind == Draw_Op::Text) {
            if (!op.text.empty() && op.xy.size() >= 2) text(m, op);
            continue;
        }
        if (op.xy.size() < 4) continue;
        std::vector<std::uint16_t> p;
        points(p, op.xy);
        if (op.kind == Draw_Op::Polygon) {
            // A solid brush and a pen of the same colour: neighbouring areas meet without seams.
            std::vector<std::uint16_t> b{0};
            colour_words(b, op.colour);
            b.push_back(0);
            m.record(Create_Brush, b);
            m.record(Select_Object, {0});
            pen(m, op.colour, 1.0, LineSolid, 1);
            m.record(Polygon, p);
            m.record(Delete_Object, {1});
            m.record(Delete_Object, {0});
        } else {
            pen(m, op.colour, op.width, op.line_type, 0);
            m.record(Polyline, p);
            m.record(Delete_Object, {0});
        }
    }
    m.record(0x0000, {});  // end of the metafile

    // The metafile header: in memory, 9 words, version 3.0, the size and the largest record
    // in words, two objects at most.
    const std::uint32_t total = 9 + static_cast<std::uint32_t>(m.words.size());
    std::vector<std::uint16_t> header{1,
                                            9,
                                            0x0300,
                                            static_cast<std::uint16_t>(total & 0xFFFF),
                                            static_cast<std::uint16_t>(total >> 16),
                                            2,
                                            static_cast<std::uint16_t>(m.largest & 0xFFFF),
                                            static_cast<std::uint16_t>(m.largest >> 16),
                                            0};
    // The placeable header: key, no handle, the picture's box, its pixels per inch,
    // reserved, and the checksum of the ten words before it.
    std::vector<std::uint16_t> placeable{0xCDD7, 0x9AC6, 0, 0, 0, coord(page.width), coord(page.height), pixels_per_inch, 0, 0};
    std::uint16_t sum = 0;
    for (std::uint16_t w : placeable) sum ^= w;
    placeable.push_back(sum);

    std::string bytes;
    const std::vector<std::uint16_t>* parts[] = {&placeable, &header, &m.words};
    for (const std::vector<std::uint16_t>* part : parts)
        for (std::uint16_t w : *part) {
            bytes += static_cast<char>(w & 0xFF);
            bytes += static_cast<char>(w >> 8);
        }
    std::ofstream out(path, std::ios::binary);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return "cannot write " + path;
    return {};
}

}  // namespace gui::hardcopy
