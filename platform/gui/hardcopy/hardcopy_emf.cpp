// The enhanced-metafile device: 32-bit records (little-endian) of the picture's lines,
// filled areas and texts in its pixels, in the text mapping mode (a logical unit is a pixel,
// y downward), the picture taken at 96 pixels an inch.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gui/core/kit_base.h"
#include "gui/drawing/kit_draw.h"
#include "gui/hardcopy/hardcopy_devices.h"
#include "gui/hardcopy/windows_metafile_fields.h"

namespace gui::hardcopy {

namespace {

constexpr double pixels_per_inch = 96;
constexpr double cap_middle = 0.365;  // middle of the capitals above the baseline, in ems

constexpr std::uint32_t Header = 1, Eof = 14, Set_Map_Mode = 17, Set_Bk_Mode = 18, Set_Poly_Fill_Mode = 19,
                        Set_Text_Align = 22, Set_Text_Colour = 24, Select_Object = 37, Create_Pen = 38,
                        Create_Brush = 39, Delete_Object = 40, Create_Font = 82, Ext_Text_Out = 84, Polygon16 = 86,
                        Polyline16 = 87;

// Records, each a type, its size in bytes and its data: the finished ones, their count,
// and the data of the one being made.
struct Emf {
    std::string bytes;
    std::uint32_t count = 0;
    std::string body;

    void u32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) body += static_cast<char>((v >> (8 * k)) & 0xFF);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u16(std::uint16_t v) {
        body += static_cast<char>(v & 0xFF);
        body += static_cast<char>(v >> 8);
    }
    void f32(float v) {
        std::uint32_t u = 0;
        static_assert(sizeof u == sizeof v);
        std::memcpy(&u, &v, sizeof u);
        u32(u);
    }
    // Ends the record begun by the data in body: its size padded to whole words.
    void record(std::uint32_t type) {
        while (body.size() % 4 != 0) body += '\0';
        std::string head;
        const auto size = static_cast<std::uint32_t>(8 + body.size());
        for (std::uint32_t v : {type, size})
            for (int k = 0; k < 4; ++k) head += static_cast<char>((v >> (8 * k)) & 0xFF);
        bytes += head + body;
        body.clear();
        ++count;
    }
};

std::int32_t coord(double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -32000.0, 32000.0))); }

void pen(Emf& m, std::uint32_t colour, double width, int line_type) {
    // The pen's style and its width in pixels.
    m.u32(1);
    m.u32(pen_style(line_type));
    m.i32(static_cast<std::int32_t>(std::max(1L, std::lround(width))));
    m.i32(0);
    m.u32(colour_ref(colour));
    m.record(Create_Pen);
    m.u32(1);
    m.record(Select_Object);
}

// A polyline or polygon of 16-bit points with its bounds.
void poly(Emf& m, std::uint32_t type, const std::vector<double>& xy) {
    const std::size_t n = xy.size() / 2;
    std::int32_t x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
    for (std::size_t i = 0; i < n; ++i) {
        x0 = std::min(x0, coord(xy[2 * i]));
        x1 = std::max(x1, coord(xy[2 * i]));
        y0 = std::min(y0, coord(xy[2 * i + 1]));
        y1 = std::max(y1, coord(xy[2 * i + 1]));
    }
    for (std::int32_t v : {x0, y0, x1, y1}) m.i32(v);
    m.u32(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        m.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(coord(xy[2 * i]))));
        m.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(coord(xy[2 * i + 1]))));
    }
    m.record(type);
}

// UTF-16 of the kit's text (Latin-1 bytes), n units padded with zeros.
void wide(Emf& m, const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) m.u16(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
}

void text(Emf& m, const Draw_Op& op) {
    // The font: a LogFontPanose (LOGFONTW with its full name, style and Panose fields zero).
    const double em = op.height;
    const auto tenths = static_cast<std::int32_t>(std::lround(op.angle * 10));
    const double advance = std::max(0.0, 0.5 * em * op.aspect);
    m.u32(2);
    m.i32(static_cast<std::int32_t>(-std::lround(em)));
    m.i32(static_cast<std::int32_t>(std::lround(advance)));
    m.i32(tenths);
    m.i32(tenths);
    m.i32((op.style & StyleBold) ? 700 : 400);
    const unsigned char flags[8] = {static_cast<unsigned char>((op.style & StyleItalic) ? 1 : 0), 0, 0,
                                    font_charset(op.family), 0, 0, 0, font_pitch_family(op.family)};
    for (unsigned char c : flags) m.body += static_cast<char>(c);
    wide(m, font_face(op.family), 32);
    m.body.append(320 - 92, '\0');
    m.record(Create_Font);
    m.u32(2);
    m.record(Select_Object);
    m.u32(colour_ref(op.colour));
    m.record(Set_Text_Colour);
    m.u32(text_align(op.justify));
    m.record(Set_Text_Align);
    // The kit places a text by the middle of its capitals; the metafile by its baseline.
    const double a = op.angle * 3.14159265358979323846 / 180;
    const double down = cap_middle * op.height;
    const std::int32_t x = coord(op.xy[0] + down * std::sin(a)), y = coord(op.xy[1] + down * std::cos(a));
    const std::uint32_t n = static_cast<std::uint32_t>(op.text.size());
    const std::uint32_t string_bytes = (2 * n + 3) / 4 * 4;
    constexpr std::uint32_t text_at = 76;  // the record's fixed part before the string
    for (std::int32_t v : {0, 0, -1, -1}) m.i32(v);  // bounds not computed
    m.u32(1);                                        // GM_COMPATIBLE
    m.f32(0);
    m.f32(0);
    m.i32(x);
    m.i32(y);
    m.u32(n);
    m.u32(text_at);
    m.u32(0);  // no options: no clipping or opaque box
    for (std::int32_t v : {0, 0, -1, -1}) m.i32(v);
    m.u32(text_at + string_bytes);
    wide(m, op.text, string_bytes / 2);
    for (std::uint32_t i = 0; i < n; ++i) m.u32(static_cast<std::uint32_t>(std::lround(advance)));
    m.record(Ext_Text_Out);
    m.u32(2);
    m.record(Delete_Object);
}

}  // namespace

std::string write_emf(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path) {
    Emf m;
    m.u32(1);  // MM_TEXT: a logical unit is a pixel
    m.record(Set_Map_Mode);
    m.u32(1);  // transparent behind texts and broken lines
    m.record(Set_Bk_Mode);
    m.u32(1);  // alternate, as the kit fills
    m.record(Set_Poly_Fill_Mode);
    for (const Draw_Op& op : ops) {
        if (op.kind == Draw_Op::Text) {
            if (!op.text.empty() && op.xy.size() >= 2) text(m, op);
            continue;
        }
        if (op.xy.size() < 4) continue;
        if (op.kind == Draw_Op::Polygon) {
            // A solid brush and a pen of the same colour: neighbouring areas meet without seams.
            m.u32(2);
            m.u32(0);  // BS_SOLID
            m.u32(colour_ref(op.colour));
            m.u32(0);
            m.record(Create_Brush);
            m.u32(2);
            m.record(Select_Object);
            pen(m, op.colour, 1.0, LineSolid);
            poly(m, Polygon16, op.xy);
            for (std::uint32_t h : {1u, 2u}) {
                m.u32(h);
                m.record(Delete_Object);
            }
        } else {
            pen(m, op.colour, op.width, op.line_type);
            poly(m, Polyline16, op.xy);
            m.u32(1);
            m.record(Delete_Object);
        }
    }
    m.u32(0);   // no palette
    m.u32(16);  // where it would start
    m.u32(20);  // the size of this record
    m.record(Eof);

    // The header: the picture's bounds in pixels (both ends included) and its frame in
    // hundredths of a millimetre, the signature, version, sizes, handles (the metafile's
    // own and two objects), the reference device in pixels, millimetres and micrometres.
    const double mm_per_pixel = 25.4 / pixels_per_inch;
    Emf h;
    for (std::int32_t v : {0, 0, page.width - 1, page.height - 1}) h.i32(v);
    for (std::int32_t v : {0, 0, coord(100 * mm_per_pixel * (page.width - 1)), coord(100 * mm_per_pixel * (page.height - 1))})
        h.i32(v);
    h.u32(0x464D4520);  // " EMF"
    h.u32(0x00010000);
    const std::uint32_t header_size = 108;
    h.u32(header_size + static_cast<std::uint32_t>(m.bytes.size()));
    h.u32(m.count + 1);
    h.u16(3);
    h.u16(0);
    h.u32(0);  // no description
    h.u32(0);
    h.u32(0);  // no palette
    h.i32(page.width);
    h.i32(page.height);
    h.i32(static_cast<std::int32_t>(std::lround(page.width * mm_per_pixel)));
    h.i32(static_cast<std::int32_t>(std::lround(page.height * mm_per_pixel)));
    h.u32(0);  // no pixel format
    h.u32(0);
    h.u32(0);  // no OpenGL records
    h.i32(static_cast<std::int32_t>(std::lround(1000 * page.width * mm_per_pixel)));
    h.i32(static_cast<std::int32_t>(std::lround(1000 * page.height * mm_per_pixel)));
    h.record(Header);

    std::ofstream out(path, std::ios::binary);
    const std::string all = h.bytes + m.bytes;
    if (out) out.write(all.data(), static_cast<std::streamsize>(all.size()));
    if (!out) return "cannot write " + path;
    return {};
}

}  // namespace gui::hardcopy
