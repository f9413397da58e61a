// The vector hard-copy devices: PostScript, SVG, DXF (ASCII R12 entities) and clear-text
// CGM, each written from the picture's primitives. PostScript and CGM write text with the
// standard Courier, Helvetica, Times and Symbol fonts; SVG names the DejaVu fonts first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "gui/drawing/draw_core.h"
#include "gui/hardcopy/hardcopy_devices.h"
#include "gui/drawing/kit_draw.h"
#include "gui/core/kit_base.h"

namespace gui::hardcopy {

namespace {

// Turns a list of Draw_Op primitives, with points as flat x y pairs in pixels and y downward, into
// the text of a vector file. Each writer walks the list once in drawing order, so later primitives
// cover earlier ones, builds the output in memory and passes it to write_file at the end,
// returning a blank string or the error. PostScript scales the picture onto an A4 page through
// place, while SVG, DXF and CGM keep pixels as their units. Number format, dash patterns and the
// decoding of text are shared helpers, and nothing is kept between calls. Plain text lines have
// their own paged PostScript writer.
constexpr double pi = 3.14159265358979323846;
// Text is anchored at this height, half of cap_height, so the writers move the baseline down by
// it: 7.3 pixels for a text 20 high.
constexpr double cap_middle = 0.365;  // middle of the capitals above the baseline, in ems
// DXF and CGM give a text's size as the height of its capitals, not the em: an em of 20 is written
// as 14.60.
constexpr double cap_height = 0.73;

std::string fmt(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return b;
}

// The dash array of a line type for a line w wide, its lengths parted by sep (blank for a
// solid line): the same pattern on every vector device.
std::string dash_list(int line_type, double w, char sep) {
    std::vector<double> widths;
    if (line_type == LineDotted) widths = {1, 3};
    else if (line_type == LineDashed) widths = {5, 4};
    else if (line_type == LineDashDot) widths = {5, 2, 1, 2};
    else if (line_type == LineDashDotDot) widths = {5, 2, 1, 2, 1, 2};
    std::string d;
    for (double n : widths) d += (d.empty() ? "" : std::string(1, sep)) + fmt(n * w);
    return d;
}

// These three split a 0xRRGGBB colour into shares from 0 to 1: 0xFF8000 gives 1, about 0.50 and 0.
double red(std::uint32_t c) { return (c >> 16 & 0xFF) / 255.0; }
double green(std::uint32_t c) { return (c >> 8 & 0xFF) / 255.0; }
double blue(std::uint32_t c) { return (c & 0xFF) / 255.0; }

// The names are those of the standard PostScript fonts and must match them exactly for findfont.
// Symbol has no styles here, and an unknown family falls back to Courier.
std::string ps_font(int family, int style) {
    const bool b = style & StyleBold, i = style & StyleItalic;
    switch (family) {
        case FontSans: return b && i ? "Helvetica-BoldOblique" : b ? "Helvetica-Bold" : i ? "Helvetica-Oblique" : "Helvetica";
        case FontSerif: return b && i ? "Times-BoldItalic" : b ? "Times-Bold" : i ? "Times-Italic" : "Times-Roman";
        case FontSymbol: return "Symbol";
        default: return b && i ? "Courier-BoldOblique" : b ? "Courier-Bold" : i ? "Courier-Oblique" : "Courier";
    }
}

// The characters of a kit text: UTF-8 sequences where they are whole, any other byte a
// Latin-1 letter (the programs write both: "\xC5" and "\xC3\x85" are both an A-ring).
std::vector<unsigned> characters(std::string_view t) {
    std::vector<unsigned> out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        // Starts as the raw byte with a length of 1; both are replaced only if a whole sequence is
        // accepted below. After a bad sequence only the lead byte is used up and the next byte is
        // examined on its own.
        unsigned c = static_cast<unsigned char>(t[i]);
        std::size_t n = 1;
        // Lead bytes of multi-byte UTF-8. 0xC0 and 0xC1 could only start overlong forms, and 0xF5
        // upward would pass U+10FFFF.
        if (c >= 0xC2 && c < 0xF5) {
            const std::size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // A sequence cut off by the end of the text is not read past it; its bytes are taken
            // one by one.
            if (i + len <= t.size()) {
                // Keeps the payload bits of the lead byte: 5, 4 or 3 for lengths 2, 3 and 4. For
                // C3 85, v starts as 0x03 and the second byte makes it 0x03 << 6 | 0x05 = 0xC5.
                unsigned v = c & (0x7Fu >> len);
                bool ok = true;
                for (std::size_t k = 1; k < len; ++k) {
                    const unsigned d = static_cast<unsigned char>(t[i + k]);
                    ok = ok && (d & 0xC0) == 0x80;
                    v = v << 6 | (d & 0x3F);
                }
                // Overlong forms and surrogates are no characters.
                const unsigned least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
                if (ok && v >= least && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) c = v, n = len;
            }
        }
        i += n;
        out.push_back(c);
    }
    return out;
}

// A kit text in UTF-8 (for the devices that declare it).
std::string utf8_text(std::string_view t) {
    // Decoding and encoding again makes the result valid UTF-8 even for mixed input: a lone byte
    // C5 comes out as C3 85, and a pair C3 85 comes out unchanged.
    std::string out;
    for (unsigned c : characters(t)) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A kit text in Latin-1 (the character set of DXF and clear-text CGM), other characters "?".
std::string latin1_text(std::string_view t) {
    std::string out;
    // Works on decoded characters, so a three-byte euro sign becomes one "?" and not three.
    for (unsigned c : characters(t)) out += static_cast<char>(c > 0xFF ? '?' : c);
    return out;
}

// A PostScript string of a kit text for a Latin-1 font: ( ) \\ escaped, the Latin-1
// letters (as A-ring, mu, degree) in octal, other characters as "?".
std::string ps_string(std::string_view t) {
    std::string out = "(";
    // The loop variable is unsigned so that letters above 127 pass the range test and print as
    // their byte value.
    for (unsigned char c : latin1_text(t)) {
        if (c == '(' || c == ')' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 32 || c > 126) {
            char b[8];
            // Always three octal digits, so a digit that follows in the text cannot be read as
            // part of the escape: 0xC5 gives \305.
            std::snprintf(b, sizeof b, "\\%03o", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    return out + ")";
}

// Sets error only on failure, so the writers can return that string without looking at the result.
// Binary mode keeps the line ends as written on each platform.
bool write_file(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    if (out) out << text;
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Fits the picture into A4, in points, inside margins of 36, with one scale for both directions so
// that shapes are not distorted, and centres it. For 800 by 600 in landscape the scale is min(770
// / 800, 523 / 600) = 0.8717, giving x0 = 72.33 and y0 = 36.
void place(const Page& page, double& scale, double& x0, double& y0, double& page_w, double& page_h) {
    page_w = page.portrait ? 595.0 : 842.0;
    page_h = page.portrait ? 842.0 : 595.0;
    const double margin = 36.0;
    // A picture of no size would otherwise divide by zero.
    const double w = std::max(1, page.width), h = std::max(1, page.height);
    scale = std::min((page_w - 2 * margin) / w, (page_h - 2 * margin) / h);
    x0 = (page_w - w * scale) / 2;
    y0 = (page_h - h * scale) / 2;
}

// Writes one A4 page: header comments, page setup, the fonts in use, a clip to the picture, then
// the primitives. Coordinates are converted to points here, so the page keeps the default
// PostScript units and line widths and dashes are scaled by k as well.
std::string write_postscript(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path) {
    double k, x0, y0, pw, ph;
    place(page, k, x0, y0, pw, ph);
    const double H = page.height;
    std::ostringstream o;
    o << "%!PS-Adobe-3.0\n%%Creator: Korvane windowed kit\n%%Pages: 1\n";
    // The box takes whole numbers, so it is rounded outwards to keep the edges of the picture
    // inside.
    o << "%%BoundingBox: " << static_cast<int>(std::floor(x0)) << ' ' << static_cast<int>(std::floor(y0)) << ' '
      << static_cast<int>(std::ceil(x0 + page.width * k)) << ' ' << static_cast<int>(std::ceil(y0 + page.height * k)) << "\n";
    o << "%%DocumentMedia: A4 " << fmt(pw) << ' ' << fmt(ph) << " 0 () ()\n";
    o << "%%Orientation: " << (page.portrait ? "Portrait" : "Landscape") << "\n%%EndComments\n";
    o << "%%BeginSetup\n<< /PageSize [" << fmt(pw) << ' ' << fmt(ph) << "] >> setpagedevice\n%%EndSetup\n";
    // The text fonts with the Latin-1 letters (Symbol keeps its own encoding).
    o << "/LatinFont { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall "
         "/Encoding ISOLatin1Encoding def currentdict end } bind def\n";
    // Gathers each Latin font once, so that it is defined under its -Latin name before the page
    // uses it. Symbol needs no such copy and is looked up by its own name.
    std::vector<std::string> fonts;
    for (const Draw_Op& op : ops)
        if (op.kind == Draw_Op::Text && op.family != FontSymbol) {
            const std::string f = ps_font(op.family, op.style);
            if (std::find(fonts.begin(), fonts.end(), f) == fonts.end()) fonts.push_back(f);
        }
    for (const std::string& f : fonts) o << '/' << f << "-Latin /" << f << " LatinFont definefont pop\n";
    o << "%%Page: 1 1\n1 setlinecap 1 setlinejoin\n";
    // Clip to the picture.
    o << "newpath " << fmt(x0) << ' ' << fmt(y0) << " moveto " << fmt(page.width * k) << " 0 rlineto 0 "
      << fmt(page.height * k) << " rlineto " << fmt(-page.width * k) << " 0 rlineto closepath clip\n";
    // Half a pixel is added to reach the pixel's centre, and Y turns the axis upward. With 800 by
    // 600 in landscape, pixel (0, 0) lands at 72.77, 558.56.
    auto X = [&](double px) { return fmt(x0 + (px + 0.5) * k); };
    auto Y = [&](double py) { return fmt(y0 + (H - py - 0.5) * k); };
    for (const Draw_Op& op : ops) {
        o << fmt(red(op.colour)) << ' ' << fmt(green(op.colour)) << ' ' << fmt(blue(op.colour)) << " setrgbcolor\n";
        if (op.kind == Draw_Op::Text) {
            const double em = op.height * k;
            // The share of the text's width to step back from the anchor. The width is measured by
            // stringwidth when the page is rendered, in the font already narrowed by aspect, so no
            // width has to be known here. gsave and grestore keep the move and turn from reaching
            // the next primitive.
            const double j = op.justify == JustifyRight ? 1.0 : op.justify == JustifyCentre ? 0.5 : 0.0;
            o << "gsave " << X(op.xy[0]) << ' ' << Y(op.xy[1]) << " translate " << fmt(op.angle) << " rotate /"
              << ps_font(op.family, op.style) << (op.family == FontSymbol ? "" : "-Latin") << " findfont [" << fmt(em * op.aspect) << " 0 0 " << fmt(em)
              << " 0 0] makefont setfont " << ps_string(op.text) << " dup stringwidth pop " << fmt(-j) << " mul "
              << fmt(-cap_middle * em) << " moveto show grestore\n";
            continue;
        }
        // Fewer than two points make no line, and the first pair is read just below.
        if (op.xy.size() < 4) continue;
        o << "newpath " << X(op.xy[0]) << ' ' << Y(op.xy[1]) << " moveto";
        for (std::size_t i = 2; i + 1 < op.xy.size(); i += 2) o << ' ' << X(op.xy[i]) << ' ' << Y(op.xy[i + 1]) << " lineto";
        if (op.kind == Draw_Op::Polygon) {
            o << " closepath fill\n";
            continue;
        }
        // The floor of 0.1 point keeps thin lines from shrinking with the scale; a width of 0
        // would mean the thinnest line of the output device.
        const double w = std::max(0.1, op.width * k);
        o << ' ' << fmt(w) << " setlinewidth ";
        // Written for solid lines too: the empty array clears a dash pattern left by an earlier
        // line.
        o << '[' << dash_list(op.line_type, w, ' ') << "] 0 setdash ";
        o << "stroke\n";
    }
    o << "showpage\n%%Trailer\n%%EOF\n";
    std::string error;
    write_file(path, o.str(), error);
    return error;
}

namespace {

// The mask keeps the number to six digits, which with "#" and the closing zero just fill the
// buffer.
std::string hex(std::uint32_t c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", c & 0xFFFFFFu);
    return b;
}

// Escapes the characters with a meaning in XML and drops control characters except the tab.
std::string xml(std::string_view t) {
    std::string out;
    for (char ch : t) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Without the cast, bytes of UTF-8 letters could be negative where char is signed
                // and would be dropped.
                if (static_cast<unsigned char>(ch) >= 32 || ch == '\t') out += ch;
        }
    }
    return out;
}

// Symbol shares the sans faces because its text has been turned into Greek letters in UTF-8 before
// it is written, so no font with a symbol encoding is needed.
std::string svg_family(int family) {
    switch (family) {
        case FontSans:
        case FontSymbol: return "DejaVu Sans, Helvetica, sans-serif";
        case FontSerif: return "DejaVu Serif, Times, serif";
        default: return "DejaVu Sans Mono, Courier, monospace";
    }
}

}  // namespace

// Writes the picture in its own pixels, with y downward as in SVG, so points need neither scaling
// nor flipping and the page orientation plays no part. A white rectangle goes first, since an SVG
// has no background of its own.
std::string write_svg(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
      << page.width << "\" height=\"" << page.height << "\" viewBox=\"0 0 " << page.width << ' ' << page.height << "\">\n";
    o << "<rect x=\"0\" y=\"0\" width=\"" << page.width << "\" height=\"" << page.height << "\" fill=\"#ffffff\"/>\n";
    auto P = [](double v) { return fmt(v + 0.5); };
    for (const Draw_Op& op : ops) {
        if (op.kind == Draw_Op::Text) {
            const char* anchor = op.justify == JustifyRight ? "end" : op.justify == JustifyCentre ? "middle" : "start";
            // A right or centred text starts where the kit drew it, back along the baseline by
            // its drawn width: renderers apply text-anchor before the text's own scale(aspect, 1)
            // (rsvg-convert puts a narrowed right-aligned text that far right of its anchor).
            const double j = op.justify == JustifyRight ? 1.0 : op.justify == JustifyCentre ? 0.5 : 0.0;
            // This x is inside the scale(aspect, 1) and so is divided by aspect: a right-justified
            // text with advance 80 and aspect 0.8 starts at -100.00, which is drawn 80 pixels
            // back. Without a known advance, the renderer's text-anchor is used.
            std::string start = "0";
            if (j > 0.0 && op.advance > 0.0 && op.aspect > 0.0) {
                start = fmt(-j * op.advance / op.aspect);
                anchor = "start";
            }
            // The Greek conversion comes before utf8_text, which then passes valid sequences
            // through unchanged.
            const std::string text = op.family == FontSymbol ? draw::greek_utf8(op.text) : op.text;
            o << "<text x=\"" << start << "\" y=\"" << fmt(cap_middle * op.height) << "\" transform=\"translate(" << P(op.xy[0]) << ','
              << P(op.xy[1]) << ") rotate(" << fmt(-op.angle) << ") scale(" << fmt(op.aspect) << ",1)\" font-family=\""
              << svg_family(op.family) << "\" font-size=\"" << fmt(op.height) << '"'
              << ((op.style & StyleBold) ? " font-weight=\"bold\"" : "")
              << ((op.style & StyleItalic) ? " font-style=\"italic\"" : "") << " text-anchor=\"" << anchor
              << "\" fill=\"" << hex(op.colour) << "\" xml:space=\"preserve\">" << xml(utf8_text(text)) << "</text>\n";
            continue;
        }
        // Also makes sure that points is not empty when its trailing space is removed below.
        if (op.xy.size() < 4) continue;
        std::string points;
        for (std::size_t i = 0; i + 1 < op.xy.size(); i += 2) points += P(op.xy[i]) + "," + P(op.xy[i + 1]) + " ";
        points.pop_back();
        if (op.kind == Draw_Op::Polygon) {
            // Crisp edges: neighbouring pieces of one area meet without seams.
            o << "<polygon points=\"" << points << "\" fill=\"" << hex(op.colour) << "\" shape-rendering=\"crispEdges\"/>\n";
            continue;
        }
        o << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << hex(op.colour) << "\" stroke-width=\""
          << fmt(std::max(0.1, op.width)) << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
        // A solid line gives a blank list and leaves the attribute out, which SVG draws as solid.
        if (const std::string d = dash_list(op.line_type, op.width, ','); !d.empty()) o << " stroke-dasharray=\"" << d << '"';
        o << "/>\n";
    }
    o << "</svg>\n";
    std::string error;
    write_file(path, o.str(), error);
    return error;
}

namespace {

// The nearest of the first AutoCAD colour indices: 1 red, 2 yellow, 3 green, 4 cyan,
// 5 blue, 6 magenta, 7 black or white, 8 dark grey, 9 light grey.
int aci(std::uint32_t c) {
    // Entry i stands for colour index i + 1.
    static const std::uint32_t table[9] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0};
    int best = 7;
    double d = 1e30;
    for (int i = 0; i < 9; ++i) {
        const double e = std::pow(red(c) - red(table[i]), 2) + std::pow(green(c) - green(table[i]), 2) +
                         std::pow(blue(c) - blue(table[i]), 2);
        // The smallest squared distance in RGB wins, and a tie keeps the lower index. Orange
        // 0xFF8000 is 0.252 from red and 0.248 from yellow, so it becomes 2.
        if (e < d) d = e, best = i + 1;
    }
    return best;
}

// Triangles of a simple polygon (x y pairs) by ear clipping, so that concave outlines
// (a pie segment past 180 degrees, an L-shaped area) fill as drawn.
std::vector<std::array<std::size_t, 3>> triangles(const std::vector<double>& xy) {
    // Results hold point numbers, not positions in xy: point i has its x at 2 * i and its y at 2 *
    // i + 1. Fewer than three points give no triangles; otherwise n points give n - 2.
    const std::size_t n = xy.size() / 2;
    std::vector<std::array<std::size_t, 3>> out;
    if (n < 3) return out;
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i;
    auto X = [&](std::size_t i) { return xy[2 * i]; };
    auto Yv = [&](std::size_t i) { return xy[2 * i + 1]; };
    double area = 0;
    // The shoelace sum, twice the signed area. Its sign is the direction of the outline, and
    // multiplying cross by it makes convex corners positive whichever way the points run.
    for (std::size_t i = 0; i < n; ++i) area += X(i) * Yv((i + 1) % n) - X((i + 1) % n) * Yv(i);
    const double sign = area >= 0 ? 1.0 : -1.0;
    auto cross = [&](std::size_t a, std::size_t b, std::size_t c) {
        return ((X(b) - X(a)) * (Yv(c) - Yv(a)) - (Yv(b) - Yv(a)) * (X(c) - X(a))) * sign;
    };
    // Bounds the loop. Each pass either cuts one corner or returns with a fan.
    std::size_t guard = 0;
    while (v.size() > 3 && guard++ < 4 * n * n) {
        bool cut = false;
        for (std::size_t k = 0; k < v.size(); ++k) {
            // The corner b with its present neighbours; corners already cut are no longer in v,
            // and the index wraps at both ends.
            const std::size_t a = v[(k + v.size() - 1) % v.size()], b = v[k], c = v[(k + 1) % v.size()];
            if (cross(a, b, c) <= 0) continue;  // a reflex or flat corner
            bool inside = false;
            for (std::size_t p : v)
                if (p != a && p != b && p != c && cross(a, b, p) > 0 && cross(b, c, p) > 0 && cross(c, a, p) > 0) {
                    inside = true;
                    break;
                }
            // With another corner inside its triangle this is no ear, and cutting it would cover
            // ground outside the outline.
            if (inside) continue;
            out.push_back({a, b, c});
            // Only b leaves the outline; a and c stay and become neighbours. The search then
            // starts again from the first corner, since their angles have changed.
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
            cut = true;
            break;
        }
        if (!cut) {
            // Not simple (or flat): the rest as a fan.
            for (std::size_t k = 1; k + 1 < v.size(); ++k) out.push_back({v[0], v[k], v[k + 1]});
            return out;
        }
    }
    // The three corners left after the last cut form the final triangle.
    if (v.size() == 3) out.push_back({v[0], v[1], v[2]});
    return out;
}

// DXF is a run of pairs, a group code on one line and its value on the next. The overload follows
// the type of the value: a double is written with two decimals, an int without.
void group(std::ostringstream& o, int code, const std::string& value) { o << code << '\n' << value << '\n'; }
void group(std::ostringstream& o, int code, double value) { group(o, code, fmt(value)); }
void group(std::ostringstream& o, int code, int value) { group(o, code, std::to_string(value)); }

}  // namespace

// Writes a HEADER with the picture's extent and an ENTITIES section with everything on layer "0".
// One unit is one pixel, and Y flips the axis because DXF has y upward. The page orientation is
// not used.
std::string write_dxf(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path) {
    std::ostringstream o;
    const double H = page.height;
    auto Y = [&](double py) { return H - py; };
    group(o, 0, std::string("SECTION"));
    group(o, 2, std::string("HEADER"));
    group(o, 9, std::string("$ACADVER"));
    // The version mark of R12, a format whose entities need neither handles nor subclass markers.
    group(o, 1, std::string("AC1009"));
    group(o, 9, std::string("$EXTMIN"));
    group(o, 10, 0.0), group(o, 20, 0.0), group(o, 30, 0.0);
    group(o, 9, std::string("$EXTMAX"));
    // The cast picks the overload with decimals, so that the width is written as a real like the
    // other coordinates.
    group(o, 10, static_cast<double>(page.width)), group(o, 20, H), group(o, 30, 0.0);
    group(o, 0, std::string("ENDSEC"));
    group(o, 0, std::string("SECTION"));
    group(o, 2, std::string("ENTITIES"));
    for (const Draw_Op& op : ops) {
        const int colour = aci(op.colour);
        if (op.kind == Draw_Op::Text) {
            // The shift to the baseline turns with the text. For a height of 20 it is 7.3 straight
            // down at 0 degrees, and 7.3 to the right at 90 degrees, where cos(a) is 0.
            const double a = op.angle * pi / 180;
            // Baseline below the anchor, across the text.
            const double bx = op.xy[0] + cap_middle * op.height * std::sin(a), by = Y(op.xy[1]) - cap_middle * op.height * std::cos(a);
            group(o, 0, std::string("TEXT"));
            group(o, 8, std::string("0"));
            group(o, 62, colour);
            group(o, 10, bx), group(o, 20, by), group(o, 30, 0.0);
            group(o, 40, cap_height * op.height);
            group(o, 1, latin1_text(op.text));
            // Rotation 0 and width factor 1 are the defaults of DXF and are left out.
            if (op.angle != 0.0) group(o, 50, op.angle);
            if (op.aspect != 1.0) group(o, 41, op.aspect);
            // Centred and right-justified texts are placed by the second point, groups 11 to 31,
            // and readers ignore the first; a left-justified text needs only the first.
            if (op.justify == JustifyCentre || op.justify == JustifyRight) {
                group(o, 72, op.justify == JustifyCentre ? 1 : 2);
                group(o, 11, bx), group(o, 21, by), group(o, 31, 0.0);
            }
            continue;
        }
        const std::size_t n = op.xy.size() / 2;
        if (op.kind == Draw_Op::Polygon) {
            // Filled as triangles (SOLID: the fourth corner repeats the third).
            for (const auto& t : triangles(op.xy)) {
                group(o, 0, std::string("SOLID"));
                group(o, 8, std::string("0"));
                group(o, 62, colour);
                // Point numbers of the four corners that SOLID requires, with coordinates in
                // groups 10 to 13, 20 to 23 and 30 to 33.
                const std::size_t idx[4] = {t[0], t[1], t[2], t[2]};
                for (int c = 0; c < 4; ++c) {
                    group(o, 10 + c, op.xy[2 * idx[c]]);
                    group(o, 20 + c, Y(op.xy[2 * idx[c] + 1]));
                    group(o, 30 + c, 0.0);
                }
            }
            continue;
        }
        // Two points fit a plain LINE; longer runs need the POLYLINE below.
        if (n == 2) {
            group(o, 0, std::string("LINE"));
            group(o, 8, std::string("0"));
            group(o, 62, colour);
            group(o, 10, op.xy[0]), group(o, 20, Y(op.xy[1])), group(o, 30, 0.0);
            group(o, 11, op.xy[2]), group(o, 21, Y(op.xy[3])), group(o, 31, 0.0);
            continue;
        }
        group(o, 0, std::string("POLYLINE"));
        group(o, 8, std::string("0"));
        group(o, 62, colour);
        // Group 66 announces that VERTEX entities follow, up to SEQEND, and group 70 with 0 leaves
        // the line open.
        group(o, 66, 1);
        group(o, 10, 0.0), group(o, 20, 0.0), group(o, 30, 0.0);
        group(o, 70, 0);
        for (std::size_t i = 0; i < n; ++i) {
            group(o, 0, std::string("VERTEX"));
            group(o, 8, std::string("0"));
            group(o, 10, op.xy[2 * i]), group(o, 20, Y(op.xy[2 * i + 1])), group(o, 30, 0.0);
        }
        group(o, 0, std::string("SEQEND"));
        group(o, 8, std::string("0"));
    }
    group(o, 0, std::string("ENDSEC"));
    group(o, 0, std::string("EOF"));
    std::string error;
    write_file(path, o.str(), error);
    return error;
}

namespace {
// A quote inside a clear-text CGM string is written twice, so a"b becomes "a""b". Control
// characters are dropped.
std::string cgm_string(std::string_view t) {
    std::string out = "\"";
    for (char ch : latin1_text(t)) {
        if (ch == '"') out += "\"\"";
        else if (static_cast<unsigned char>(ch) >= 32) out += ch;
    }
    return out + "\"";
}
// Components from 0 to 255, matching COLRPREC 255 and COLRMODE DIRECT in the header.
std::string cgm_rgb(std::uint32_t c) {
    return std::to_string(c >> 16 & 0xFF) + ' ' + std::to_string(c >> 8 & 0xFF) + ' ' + std::to_string(c & 0xFF);
}
}  // namespace

// Writes a clear-text metafile with one picture whose extent is the size in pixels. Colours are
// direct RGB and line widths absolute, so both can be written per primitive without a table. The
// page orientation is not used.
std::string write_cgm(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path) {
    std::ostringstream o;
    const double H = page.height;
    // The axis is flipped here and nowhere else, so callers pass pixels with y downward.
    auto pt = [&](double px, double py) { return "(" + fmt(px) + "," + fmt(H - py) + ")"; };
    // The order must follow the kit's font numbers, since TEXTFONTINDEX counts from 1 in this
    // list: FontFixed gives 1, Courier, and a family out of range falls back to it.
    static const char* fonts[4] = {"Courier", "Helvetica", "Times-Roman", "Symbol"};
    o << "BEGMF \"Korvane picture\";\nMFVERSION 1;\nMFDESC \"Korvane windowed kit\";\nVDCTYPE REAL;\n"
      << "MFELEMLIST \"DRAWINGPLUS\";\nCOLRPREC 255;\nFONTLIST";
    for (const char* f : fonts) o << ' ' << cgm_string(f);
    o << ";\nBEGPIC \"Picture 1\";\nSCALEMODE ABSTRACT;\nCOLRMODE DIRECT;\nLINEWIDTHMODE ABS;\nVDCEXT (0,0) ("
      << page.width << ',' << page.height << ");\nBACKCOLR 255 255 255;\nBEGPICBODY;\n";
    for (const Draw_Op& op : ops) {
        if (op.kind == Draw_Op::Text) {
            // Radians for the baseline shift and for CHARORI, which takes the up vector and then
            // the base vector: 0.00 1.00 1.00 0.00 for level text, and -1.00 0.00 0.00 1.00 at 90
            // degrees.
            const double a = op.angle * pi / 180;
            const double bx = op.xy[0] + cap_middle * op.height * std::sin(a);
            const double by = op.xy[1] + cap_middle * op.height * std::cos(a);  // pixels, y downward
            const int font = op.family >= FontFixed && op.family <= FontSymbol ? op.family - FontFixed + 1 : 1;
            const char* align = op.justify == JustifyRight ? "RIGHT" : op.justify == JustifyCentre ? "CTR" : "LEFT";
            o << "TEXTCOLR " << cgm_rgb(op.colour) << ";\nTEXTFONTINDEX " << font << ";\nCHARHEIGHT " << fmt(cap_height * op.height)
              << ";\nCHAREXPAN " << fmt(op.aspect) << ";\nCHARORI " << fmt(-std::sin(a)) << ' ' << fmt(std::cos(a)) << ' '
              << fmt(std::cos(a)) << ' ' << fmt(std::sin(a)) << ";\nTEXTALIGN " << align << " BASE 0.0 0.0;\nTEXT "
              << pt(bx, by) << " FINAL " << cgm_string(op.text) << ";\n";
            continue;
        }
        if (op.xy.size() < 4) continue;
        std::string points;
        // Each point brings its own leading space, so the list can follow the element name
        // directly.
        for (std::size_t i = 0; i + 1 < op.xy.size(); i += 2) points += ' ' + pt(op.xy[i], op.xy[i + 1]);
        if (op.kind == Draw_Op::Polygon) {
            o << "FILLCOLR " << cgm_rgb(op.colour) << ";\nINTSTYLE SOLID;\nPOLYGON" << points << ";\n";
            continue;
        }
        // The line types are the standard CGM numbers: 1 solid, 2 dashed, 3 dotted, 4 dash-dot and
        // 5 dash-dot-dot. The pattern lengths are left to the viewer, so dash_list is not used.
        o << "LINECOLR " << cgm_rgb(op.colour) << ";\nLINEWIDTH " << fmt(op.width) << ";\nLINETYPE "
          << (op.line_type == LineDotted       ? 3
              : op.line_type == LineDashed     ? 2
              : op.line_type == LineDashDot    ? 4
              : op.line_type == LineDashDotDot ? 5
                                               : 1)
          << ";\nLINE" << points << ";\n";
    }
    o << "ENDPIC;\nENDMF;\n";
    std::string error;
    write_file(path, o.str(), error);
    return error;
}

// Sets the lines in 10-point Courier on as many A4 pages as they need, each headed by the title
// and page number in bold. Lines are not wrapped here; the caller cuts them beforehand.
std::string write_text_postscript(const std::vector<std::string>& lines, bool portrait, const std::string& title,
                                  const std::string& path) {
    const double pw = portrait ? 595 : 842, ph = portrait ? 842 : 595, margin = 42, size = 10, lead = 12;
    // Two line heights are kept free for the title and the gap below it. Portrait holds (842 - 84
    // - 24) / 12 = 61 lines and landscape 40.
    const int per_page = std::max(1, static_cast<int>((ph - 2 * margin - 2 * lead) / lead));
    // Division rounded up: 130 lines in portrait give (130 + 60) / 61 = 3 pages. No lines still
    // give one page with the title alone.
    const int pages = std::max(1, static_cast<int>((lines.size() + per_page - 1) / per_page));
    std::ostringstream o;
    o << "%!PS-Adobe-3.0\n%%Creator: Korvane windowed kit\n%%Pages: " << pages << "\n%%BoundingBox: 0 0 "
      << static_cast<int>(pw) << ' ' << static_cast<int>(ph) << "\n%%EndComments\n%%BeginSetup\n<< /PageSize [" << pw << ' '
      << ph << "] >> setpagedevice\n"
      << "/LatinFont { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall "
         "/Encoding ISOLatin1Encoding def currentdict end } bind def\n"
      << "/Courier-Latin /Courier LatinFont definefont pop\n/Courier-Bold-Latin /Courier-Bold LatinFont definefont pop\n"
      << "%%EndSetup\n";
    for (int p = 0; p < pages; ++p) {
        // The bold font is set again on each page because the lines of the previous page left
        // Courier selected.
        o << "%%Page: " << p + 1 << ' ' << p + 1 << "\n/Courier-Bold-Latin findfont " << size << " scalefont setfont\n"
          << margin << ' ' << ph - margin << " moveto " << ps_string(title + "    page " + std::to_string(p + 1)) << " show\n"
          << "/Courier-Latin findfont " << size << " scalefont setfont\n";
        for (int k = 0; k < per_page; ++k) {
            const std::size_t i = static_cast<std::size_t>(p) * per_page + k;
            if (i >= lines.size()) break;
            // The first baseline in portrait is 842 - 42 - 24 = 776, and each further line is 12
            // lower, so the 61st stands at 56, above the margin of 42.
            o << margin << ' ' << fmt(ph - margin - 2 * lead - k * lead) << " moveto " << ps_string(lines[i]) << " show\n";
        }
        o << "showpage\n";
    }
    o << "%%Trailer\n%%EOF\n";
    std::string error;
    write_file(path, o.str(), error);
    return error;
}

}  // namespace gui::hardcopy
