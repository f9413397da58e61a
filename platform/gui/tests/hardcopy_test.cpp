#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "draw_test_support.h"
#include "gui/drawing/draw_core.h"
#include "gui/hardcopy/hardcopy_devices.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

using test::count;
using test::ink;
using test::open_pixels;
using test::raster_of;

constexpr int W = 320, H = 240;

// One picture with every kind of primitive: filled and outlined shapes, wide and dashed
// lines, markers, a filled contour and text in the four families.
void draw_picture() {
    IGrUnits(0, 0, 1, 1);
    IGrAreaClear();
    IGrFillPattern(FillSolid);
    IGrColourN(WRGB(230, 200, 40));
    IGrRectangle(0.05, 0.55, 0.3, 0.95);
    IGrColourN(WRGB(40, 90, 220));
    IGrCircle(0.45, 0.75, 0.12);
    IGrFillPattern(FillOutline);
    IGrColourN(WRGB(200, 20, 20));
    IGrLineWidth(4);
    IGrLine(0.05, 0.45, 0.6, 0.45);
    IGrLineWidth(1);
    IGrLineType(LineDashed);
    IGrLine(0.05, 0.38, 0.6, 0.38);
    IGrLineType(LineSolid);
    IGrArrow(0.65, 0.9, 0.95, 0.6, 2, 0.04);
    for (int k = 1; k <= 4; ++k) IGrMarker(0.05 + 0.1 * k, 0.3, k);
    IPgArea(0.65, 0.05, 0.95, 0.5);
    IPgNewPlot(PgGridPlot, 3, 6, 8);
    IPgUnits(0, 0, 1, 1);
    std::vector<float> z;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) z.push_back(static_cast<float>(i + j));
    IPgStyle(1, PgFillSolid, 0, 0, WRGB(40, 160, 60), 0);
    IPgStyle(2, PgFillSolid, 0, 0, WRGB(60, 60, 200), 0);
    IPgStyle(3, PgFillSolid, 0, 0, WRGB(200, 60, 200), 0);
    const float levels[3] = {3, 6, 10};
    IPgConFill2(z, 6, 6, levels);
    IGrColourN(WRGB(0, 0, 0));
    const int families[4] = {FontFixed, FontSans, FontSerif, FontSymbol};
    for (int f = 0; f < 4; ++f) {
        WGrTextFont(families[f], f == 1 ? StyleBold : 0, 0.025, 0.07);
        IGrCharOut(0.05, 0.22 - 0.055 * f, "Korvane 2q");
    }
    WGrTextFont(FontSans, 0, 0.02, 0.06);
    IGrCharRotate(90);
    IGrCharJustify(JustifyCentre);
    IGrCharOut(0.6, 0.2, "up");
    IGrCharRotate(0);
    IGrCharJustify(JustifyLeft);
    WGrTextFont(FontSerif, 0, 0.015, 0.05);
    IGrCharOut(0.4, 0.1, "a = 5.43 \xC3\x85");
}

// The window's picture, and a hard copy of the same picture on a device.
int window_with_picture() {
    const int h = open_pixels(W, H);
    draw_picture();
    return h;
}
void hard_copy(int device, const std::string& file) {
    IGrHardcopySelect(1, device);
    IGrHardcopy(file);
    draw_picture();
    IGrHardcopy("S");
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone) << file;
}

// Mean absolute difference per channel (0-255) between two PNG files of the same size
// read by PIL, over the rows from first to last (all by default); -1 when they differ in size.
double mean_difference(const std::string& a, const std::string& b, int first = 0, int last = 1 << 20) {
    const std::string out = test::python(
        "from PIL import Image\nimport numpy as np\n"
        "a = np.asarray(Image.open('" + a + "').convert('RGB'), dtype=float)\n"
        "b = np.asarray(Image.open('" + b + "').convert('RGB'), dtype=float)\n"
        "print(-1 if a.shape != b.shape else abs(a - b)[" + std::to_string(first) + ":" + std::to_string(last + 1) +
        "].mean())\n");
    return std::atof(out.c_str());
}

// The read-back pictures go to the gallery when it is kept (GUI_GALLERY_DIR).
void keep_in_gallery(std::initializer_list<const char*> files) {
    if (!std::getenv("GUI_GALLERY_DIR")) return;
    for (const char* f : files)
        std::filesystem::copy_file(f, test::gallery_dir() / (std::string("hardcopy_") + f),
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST(Hardcopy, DrawingGoesToTheCopyAndLeavesTheWindowAlone) {
    reset_model();
    const int h = open_pixels(W, H);
    IGrHardcopySelect(1, HardcopyBitmap);
    IGrHardcopy("copy.png");
    draw_picture();
    // The window stays blank while the copy is open; a bitmap put is no drawing.
    EXPECT_EQ(ink(raster_of(h)), 0);
    int b = 0;
    WBitmapCreate(b, W, H);
    IGrSelect(SelectBitmap, b);
    IGrLine(0, 0, 1, 1);
    WindowSelect(h);
    WBitmapPut(b);
    EXPECT_EQ(ink(raster_of(h)), 0);
    EXPECT_EQ(ink(model().bitmaps.at(b).raster), 0);
    IGrHardcopy("S");
    EXPECT_EQ(ink(raster_of(h)), 0);
    Raster copy;
    ASSERT_TRUE(read_png("copy.png", copy));
    // The same picture as drawn in a window (plus the diagonal line drawn while the copy was open).
    reset_model();
    const int w = window_with_picture();
    EXPECT_EQ(copy.width, W);
    int differ = 0;
    for (std::size_t i = 0; i < copy.pixels.size(); ++i) differ += copy.pixels[i] != raster_of(w).pixels[i];
    EXPECT_LT(differ, 400);
    EXPECT_GT(differ, 100);
    const auto calls = journal_calls("IGrHardcopy");
    ASSERT_EQ(calls.size(), 0u);  // the journal went with reset_model
}

TEST(Hardcopy, RasterDevicesWriteTheWindowsPixels) {
    reset_model();
    const int h = window_with_picture();
    for (const char* name : {"copy.bmp", "copy.png", "copy.pcx"}) hard_copy(HardcopyBitmap, name);
    Raster back;
    ASSERT_TRUE(draw::read_bmp("copy.bmp", back));
    EXPECT_EQ(back.pixels, raster_of(h).pixels);
    ASSERT_TRUE(read_png("copy.png", back));
    EXPECT_EQ(back.pixels, raster_of(h).pixels);
    WindowSavePNG(h, "window.png");
    if (!test::has_python_modules("PIL, numpy")) GTEST_SKIP() << "no python3-pil: PCX not read back";
    EXPECT_EQ(mean_difference("copy.pcx", "window.png"), 0.0);
    EXPECT_EQ(mean_difference("copy.bmp", "window.png"), 0.0);
}

TEST(Hardcopy, PostScriptRasterisedByGhostscriptMatchesTheWindow) {
    reset_model();
    const int h = window_with_picture();
    WindowSavePNG(h, "window.png");
    hard_copy(HardcopyPostScript, "copy.ps");
    std::ifstream in("copy.ps");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("/PageSize [842.00 595.00]"), std::string::npos);  // landscape A4
    EXPECT_NE(text.str().find("/Times-Roman-Latin findfont"), std::string::npos);
    EXPECT_NE(text.str().find("(a = 5.43 \\305) dup"), std::string::npos);  // the A-ring in Latin-1
    EXPECT_NE(text.str().find("(Korvane 2q) dup stringwidth"), std::string::npos);
    if (!test::has_program("gs") || !test::has_python_modules("PIL, numpy")) GTEST_SKIP() << "no Ghostscript or PIL";
    // Rendered at 144 dpi, the picture's box on the page is brought back to the window's size.
    double k, x0, y0, pw, ph;
    hardcopy::place({W, H, false}, k, x0, y0, pw, ph);
    ASSERT_EQ(std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r144 -dTextAlphaBits=4 "
                          "-dGraphicsAlphaBits=4 -sOutputFile=page.png copy.ps >/dev/null 2>&1"),
              0);
    std::ostringstream script;
    script << "from PIL import Image\nim = Image.open('page.png').convert('RGB')\ns = 2.0\n"
           << "box = (" << x0 << "*s, (" << ph << "-" << y0 << "-" << H * k << ")*s, (" << x0 << "+" << W * k << ")*s, ("
           << ph << "-" << y0 << ")*s)\n"
           << "im.resize((" << W << ", " << H << "), Image.BOX, box=box).save('ps.png')\nprint(im.size[0], im.size[1])\n";
    const std::string size = test::python(script.str());
    EXPECT_EQ(size, "1684 1190\n");
    // Stated bounds, per channel of 0-255: the shapes (rows 0-149) within 3, the whole
    // picture within 8 (PostScript writes its text in Courier, Helvetica, Times and Symbol).
    const double d = mean_difference("ps.png", "window.png");
    const double shapes = mean_difference("ps.png", "window.png", 0, 149);
    RecordProperty("mean_difference_ps", std::to_string(d));
    RecordProperty("mean_difference_ps_shapes", std::to_string(shapes));
    keep_in_gallery({"window.png", "ps.png", "copy.ps"});
    EXPECT_GE(shapes, 0.0);
    EXPECT_LT(shapes, 3.0);
    EXPECT_LT(d, 8.0);
    // A blank page would differ far more.
    reset_model();
    const int blank = open_pixels(W, H);
    WindowSavePNG(blank, "blank.png");
    EXPECT_GT(mean_difference("ps.png", "blank.png"), 3 * d);
}

TEST(Hardcopy, SvgRenderedByRsvgMatchesTheWindow) {
    reset_model();
    const int h = window_with_picture();
    WindowSavePNG(h, "window.png");
    hard_copy(HardcopySVG, "copy.svg");
    std::ifstream in("copy.svg");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(text.str().find("\xCE\x9A\xCE\xBF\xCF\x81"), std::string::npos);  // the symbol family's "Kor" as Greek
    if (!test::has_program("rsvg-convert") || !test::has_python_modules("PIL, numpy")) GTEST_SKIP() << "no rsvg-convert or PIL";
    ASSERT_EQ(std::system("rsvg-convert -o svg.png copy.svg >/dev/null 2>&1"), 0);
    const double d = mean_difference("svg.png", "window.png");
    const double shapes = mean_difference("svg.png", "window.png", 0, 149);
    keep_in_gallery({"svg.png", "copy.svg"});
    RecordProperty("mean_difference_svg", std::to_string(d));
    RecordProperty("mean_difference_svg_shapes", std::to_string(shapes));
    EXPECT_GE(shapes, 0.0);
    EXPECT_LT(shapes, 3.0);
    EXPECT_LT(d, 6.0);
}

// Each line type keeps its pattern of dashes and dots on the vector devices: one line a
// type, in PostScript and SVG as a dash array (here in line widths), in CGM as the
// standard's line type.
TEST(Hardcopy, LineTypesKeepTheirDashPatternsOnTheVectorDevices) {
    struct Case {
        int type;
        std::vector<double> dashes;  // in line widths
        int cgm;
    } cases[] = {{LineSolid, {}, 1},
                 {LineDotted, {1, 3}, 3},
                 {LineDashed, {5, 4}, 2},
                 {LineDashDot, {5, 2, 1, 2}, 4},
                 {LineDashDotDot, {5, 2, 1, 2, 1, 2}, 5}};
    auto text_of = [](const std::string& f) {
        std::ifstream in(f);
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    };
    // The numbers from `from` up to the first `end`, divided by `unit`.
    auto numbers = [](const std::string& text, std::size_t from, char end, double unit) {
        std::vector<double> v;
        std::string list = text.substr(from, text.find(end, from) - from);
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream in(list);
        for (double x; in >> x;) v.push_back(std::round(x / unit * 10.0) / 10.0);
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (const auto& [device, file] : {std::pair{HardcopyPostScript, "types.ps"}, std::pair{HardcopySVG, "types.svg"},
                                           std::pair{HardcopyCGM, "types.cgm"}}) {
            reset_model();
            open_pixels(W, H);
            IGrHardcopySelect(1, device);
            IGrHardcopy(file);
            IGrUnits(0, 0, 1, 1);
            IGrLineWidth(1);
            IGrLineType(c.type);
            IGrLine(0.1, 0.5, 0.9, 0.5);
            IGrHardcopy("S");
            ASSERT_EQ(WInfoError(ErrorLast), ErrNone) << file;
            const std::string text = text_of(file);
            if (device == HardcopyPostScript) {
                const std::size_t at = text.find(" setlinewidth [");
                ASSERT_NE(at, std::string::npos) << text;
                const double width = std::stod(text.substr(text.rfind(' ', at - 1) + 1));
                EXPECT_EQ(numbers(text, at + 15, ']', width), c.dashes) << text.substr(at);
            } else if (device == HardcopySVG) {
                const std::size_t at = text.find("stroke-dasharray=\"");
                if (c.dashes.empty()) EXPECT_EQ(at, std::string::npos);
                else if (at == std::string::npos) ADD_FAILURE() << text;
                else EXPECT_EQ(numbers(text, at + 18, '"', 1.0), c.dashes) << text.substr(at);
            } else {
                EXPECT_NE(text.find("LINETYPE " + std::to_string(c.cgm) + ";"), std::string::npos) << text;
            }
        }
    }
}

// The numbers of one axis take one form: a y axis up to 1.4e6 shows every number with an
// exponent (none as a plain 800000 among them), an axis of small counts none at all.
TEST(Hardcopy, TheNumbersOfAnAxisShareOneForm) {
    const struct {
        double low, high;
        std::regex form;
    } axes[] = {
        {0.0, 1.5e6, std::regex("0|[0-9]\\.[0-9]e\\+0[56]")},
        {0.0, 2100.0, std::regex("[0-9]+")},
        {0.0, 0.0045, std::regex("0\\.00[0-9]+")},
        {0.0, 0.00045, std::regex("0|[0-9]\\.[0-9]e-0[45]")},
    };
    for (const auto& a : axes) {
        reset_model();
        open_pixels(W, H);
        IGrHardcopySelect(1, HardcopySVG);
        IGrHardcopy("axis.svg");
        IPgArea(0.2, 0.15, 0.9, 0.9);
        IPgUnits(0, a.low, 1, a.high);
        IPgYScale("TN");
        IGrHardcopy("S");
        ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
        std::ifstream in("axis.svg");
        std::stringstream text;
        text << in.rdbuf();
        const std::string svg = text.str();
        std::vector<std::string> numbers;
        const std::regex label("preserve\">([^<]*)</text>");
        for (auto m = std::sregex_iterator(svg.begin(), svg.end(), label); m != std::sregex_iterator(); ++m)
            numbers.push_back((*m)[1]);
        ASSERT_GE(numbers.size(), 4u) << a.high;
        for (const std::string& n : numbers) EXPECT_TRUE(std::regex_match(n, a.form)) << a.high << ": " << n;
    }
}

// Axis titles with the letters the programs write, as Latin-1 bytes (micro sign 0xB5,
// A-ring 0xC5) and as UTF-8: every device's copy read back by an independent reader
// holds the same letters (SVG by expat and rsvg-convert, DXF by ezdxf, PostScript by
// Ghostscript's text extraction, CGM in its Latin-1 character set).
TEST(Hardcopy, TextsOfLatin1AndUtf8LettersReadBackOnEveryDevice) {
    const std::vector<std::string> written = {"TOF (\xB5s)", "d-spacing (\xC5)", "a = 5.43 \xC3\x85", "2\xCE\xB8 < 90\xB0"};
    const std::vector<std::string> expected = {"TOF (\xC2\xB5s)", "d-spacing (\xC3\x85)", "a = 5.43 \xC3\x85",
                                               "2? < 90\xC2\xB0"};
    auto draw_titles = [&] {
        IGrUnits(0, 0, 1, 1);
        IGrColourN(WRGB(0, 0, 0));
        WGrTextFont(FontSans, 0, 0.03, 0.08);
        for (std::size_t i = 0; i < written.size(); ++i) IGrCharOut(0.05, 0.85 - 0.2 * static_cast<double>(i), written[i]);
    };
    auto copy = [&](int device, const std::string& file) {
        reset_model();
        open_pixels(W, H);
        IGrHardcopySelect(1, device);
        IGrHardcopy(file);
        draw_titles();
        IGrHardcopy("S");
        ASSERT_EQ(WInfoError(ErrorLast), ErrNone) << file;
    };
    if (!test::has_python_modules("xml.parsers.expat")) GTEST_SKIP() << "no python3";
    copy(HardcopySVG, "titles.svg");
    // Expat refuses a file that is not the UTF-8 it declares; the texts are the letters drawn.
    const std::string svg = test::python(R"(
import xml.parsers.expat
texts, cur = [], []
p = xml.parsers.expat.ParserCreate()
def start(name, attrs):
    if name == "text": cur.append("")
def data(d):
    if cur: cur[-1] += d
def end(name):
    if name == "text": texts.append(cur.pop())
p.StartElementHandler, p.CharacterDataHandler, p.EndElementHandler = start, data, end
try:
    p.Parse(open("titles.svg", "rb").read(), True)
except Exception as e:
    print("ERROR", e)
import sys
for t in texts: sys.stdout.buffer.write(t.encode("utf-8") + b"\n")
)");
    EXPECT_EQ(svg.find("ERROR"), std::string::npos) << svg;
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_NE(svg.find(expected[i] + "\n"), std::string::npos) << svg;
    }
    EXPECT_NE(svg.find("2\xCE\xB8 < 90\xC2\xB0\n"), std::string::npos) << svg;  // the UTF-8 theta stays
    if (test::has_program("rsvg-convert")) {
        EXPECT_EQ(std::system("rsvg-convert -o titles.png titles.svg >/dev/null 2>&1"), 0);
    }

    copy(HardcopyDXF, "titles.dxf");
    if (test::has_python_modules("ezdxf")) {
        const std::string dxf = test::python(R"(
import ezdxf, sys
for e in ezdxf.readfile("titles.dxf").modelspace().query("TEXT"):
    sys.stdout.buffer.write(e.dxf.text.encode("utf-8") + b"\n")
)");
        // Latin-1 has no theta: it is a "?" there.
        for (const std::string& e : expected) {
            EXPECT_NE(dxf.find(e + "\n"), std::string::npos) << e << "\n" << dxf;
        }
    }

    copy(HardcopyPostScript, "titles.ps");
    if (test::has_program("gs")) {
        const std::string ps =
            test::run_output("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- titles.ps 2>/dev/null");
        // (Ghostscript reads the hyphen back as a minus sign.)
        for (const char* letters : {"(\xC2\xB5s)", "(\xC3\x85)", "5.43 \xC3\x85", "90\xC2\xB0"}) {
            EXPECT_NE(ps.find(letters), std::string::npos) << letters << "\n" << ps;
        }
    }

    copy(HardcopyCGM, "titles.cgm");
    const std::string cgm = test::python(R"(
import sys
sys.stdout.buffer.write(open("titles.cgm", "rb").read().decode("latin-1").encode("utf-8"))
)");
    for (const std::string& e : expected) {
        EXPECT_NE(cgm.find("\"" + e + "\""), std::string::npos) << e << "\n" << cgm;
    }
}

// Right-aligned and centred texts in a narrowed or widened font: the SVG copy, drawn by
// rsvg-convert, ends them where the window does (columns of the rightmost and leftmost
// ink of each row band, within 3 pixels).
TEST(Hardcopy, SvgPlacesAlignedTextsOfAnyWidthWhereTheWindowDoes) {
    if (!test::has_program("rsvg-convert") || !test::has_python_modules("PIL, numpy")) GTEST_SKIP() << "no rsvg-convert or PIL";
    auto draw_texts = [] {
        IGrUnits(0, 0, 1, 1);
        IGrAreaClear();
        IGrColourN(WRGB(0, 0, 0));
        const double widths[3] = {0.012, 0.025, 0.035};  // narrow, even, wide letters at one height
        for (int k = 0; k < 3; ++k) {
            WGrTextFont(FontSans, 0, widths[k], 0.08);
            IGrCharJustify(k == 1 ? JustifyCentre : JustifyRight);
            IGrCharOut(0.8, 0.85 - 0.3 * k, "Intensity (counts)");
        }
    };
    reset_model();
    const int h = open_pixels(W, H);
    draw_texts();
    WindowSavePNG(h, "aligned_window.png");
    reset_model();
    open_pixels(W, H);
    IGrHardcopySelect(1, HardcopySVG);
    IGrHardcopy("aligned.svg");
    draw_texts();
    IGrHardcopy("S");
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    ASSERT_EQ(std::system("rsvg-convert -o aligned_svg.png aligned.svg >/dev/null 2>&1"), 0);
    const std::string edges = test::python(R"(
from PIL import Image
import numpy as np
for name in ("aligned_window.png", "aligned_svg.png"):
    a = np.asarray(Image.open(name).convert("L"))
    out = []
    for top in (0, 80, 160):
        cols = np.where((a[top:top + 80] < 128).any(axis=0))[0]
        out += [str(cols.min()), str(cols.max())] if len(cols) else ["-1", "-1"]
    print(" ".join(out))
)");
    std::istringstream in(edges);
    std::vector<int> window(6), svg(6);
    for (int& v : window) in >> v;
    for (int& v : svg) in >> v;
    ASSERT_TRUE(in) << edges;
    for (int k = 0; k < 6; ++k) {
        EXPECT_GE(window[k], 0) << edges;
        EXPECT_NEAR(svg[k], window[k], 3) << "edge " << k << "\n" << edges;
    }
}

TEST(Hardcopy, DxfReadByEzdxfHoldsTheEntities) {
    reset_model();
    open_pixels(W, H);
    IGrHardcopySelect(1, HardcopyDXF);
    IGrHardcopy("copy.dxf");
    IGrUnits(0, 0, W, H);
    IGrColourN(WRGB(255, 0, 1));
    IGrLine(10.5, 20.5, 110.5, 20.5);  // pixels (10, 219) to (110, 219): DXF y = 240 - 219 = 21
    IGrFillPattern(FillSolid);
    IGrColourN(WRGB(0, 0, 255));
    IGrRectangle(200, 100, 250, 150);
    // A concave U: 60 x 60 less the notch of 30 x 45 = 2250 square pixels (a fan of
    // triangles from the first corner would cross the notch).
    IGrColourN(WRGB(0, 255, 1));
    const double lx[8] = {10, 70, 70, 55, 55, 25, 25, 10}, ly[8] = {40, 40, 100, 100, 55, 55, 100, 100};
    IGrPolygonSimple(lx, ly);
    IGrColourN(WRGB(0, 0, 0));
    WGrTextFont(FontSans, 0, 0.03, 0.1);
    IGrCharOut(50, 150, "Cell a b c");
    IGrHardcopy("S");
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    if (!test::has_python_modules("ezdxf")) GTEST_SKIP() << "no python3-ezdxf";
    const std::string out = test::python(R"(
import ezdxf
doc = ezdxf.readfile("copy.dxf")
msp = doc.modelspace()
for e in msp:
    t = e.dxftype()
    if t == "LINE":
        print("LINE", round(e.dxf.start.x, 1), round(e.dxf.start.y, 1), round(e.dxf.end.x, 1), round(e.dxf.end.y, 1), e.dxf.color)
    elif t == "TEXT":
        print("TEXT", e.dxf.text, round(e.dxf.height, 1))
    else:
        print(t, e.dxf.color)
area = 0.0
for e in msp.query("SOLID"):
    if e.dxf.color == 3:
        a, b, c = e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2
        area += abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2
print("GREEN", round(area))
)");
    EXPECT_NE(out.find("LINE 10.0 21.0 110.0 21.0 1"), std::string::npos) << out;  // y upward; red is colour 1
    EXPECT_NE(out.find("TEXT Cell a b c 17.5"), std::string::npos) << out;  // cap height 0.73 of 24 pixels
    EXPECT_NE(out.find("SOLID 5"), std::string::npos) << out;                // blue is colour 5
    EXPECT_NE(out.find("GREEN 2250"), std::string::npos) << out;             // the U filled as drawn
}

// Clear-text CGM: elements are a keyword, parameters and ";"; texts in quotes with doubled
// quotes inside; points "(x,y)". The tokens are checked against the grammar and the
// metafile's structure.
struct Cgm_Element {
    std::string keyword;
    std::vector<std::string> params;
};
bool parse_cgm(const std::string& text, std::vector<Cgm_Element>& out, std::string& error) {
    std::size_t i = 0;
    const std::regex number(R"(^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$)");
    const std::regex point(R"(^\(([-+]?[\d.]+),([-+]?[\d.]+)\)$)");
    const std::regex keyword(R"(^[A-Z][A-Z0-9]*$)");
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) return true;
        Cgm_Element e;
        std::vector<std::string> tokens;
        while (i < text.size() && text[i] != ';') {
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            std::string tok;
            if (text[i] == '"') {
                tok = "\"";
                ++i;
                while (i < text.size()) {
                    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') tok += "\"", i += 2;
                    else if (text[i] == '"') break;
                    else tok += text[i++];
                }
                if (i >= text.size()) return error = "open string", false;
                ++i;
                tok += '"';
            } else {
                while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != ';') tok += text[i++];
            }
            tokens.push_back(tok);
        }
        if (i >= text.size()) return error = "element without ;", false;
        ++i;
        if (tokens.empty() || !std::regex_match(tokens[0], keyword)) return error = "bad keyword", false;
        e.keyword = tokens[0];
        for (std::size_t k = 1; k < tokens.size(); ++k) {
            const std::string& t = tokens[k];
            const bool ok = t.front() == '"' || std::regex_match(t, number) || std::regex_match(t, point) ||
                            std::regex_match(t, keyword);
            if (!ok) return error = "bad parameter " + t + " of " + e.keyword, false;
            e.params.push_back(t);
        }
        out.push_back(e);
    }
}

TEST(Hardcopy, CgmFollowsTheClearTextGrammar) {
    reset_model();
    window_with_picture();
    hard_copy(HardcopyCGM, "copy.cgm");
    std::ifstream in("copy.cgm");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Cgm_Element> els;
    std::string error;
    ASSERT_TRUE(parse_cgm(text.str(), els, error)) << error;
    ASSERT_GE(els.size(), 10u);
    EXPECT_EQ(els.front().keyword, "BEGMF");
    EXPECT_EQ(els.back().keyword, "ENDMF");
    std::map<std::string, int> n;
    int depth = 0;
    for (const auto& e : els) {
        ++n[e.keyword];
        if (e.keyword == "BEGPIC") ++depth;
        if (e.keyword == "ENDPIC") --depth;
        if (e.keyword == "LINE" || e.keyword == "POLYGON") {
            EXPECT_GE(e.params.size(), e.keyword == "LINE" ? 2u : 3u);
            for (const auto& p : e.params) {
                double x = 0, y = 0;
                ASSERT_EQ(std::sscanf(p.c_str(), "(%lf,%lf)", &x, &y), 2) << p;
                EXPECT_GE(x, -1.0);
                EXPECT_LE(x, W + 1.0);
                EXPECT_GE(y, -1.0);
                EXPECT_LE(y, H + 1.0);
            }
        }
        if (e.keyword == "TEXT") {
            ASSERT_EQ(e.params.size(), 3u);
            EXPECT_EQ(e.params[1], "FINAL");
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(n["BEGPIC"], 1);
    EXPECT_EQ(n["BEGPICBODY"], 1);
    EXPECT_EQ(n["TEXT"], 6);
    EXPECT_GT(n["LINE"], 5);
    EXPECT_GT(n["POLYGON"], 5);
    // A quote inside a text is doubled.
    reset_model();
    open_pixels(50, 50);
    IGrHardcopySelect(1, HardcopyCGM);
    IGrHardcopy("quote.cgm");
    IGrCharOut(0.1, 0.5, "say \"hi\"");
    IGrHardcopy("S");
    std::ifstream q("quote.cgm");
    std::stringstream qt;
    qt << q.rdbuf();
    EXPECT_NE(qt.str().find("FINAL \"say \"\"hi\"\"\";"), std::string::npos);
    els.clear();
    EXPECT_TRUE(parse_cgm(qt.str(), els, error)) << error;
}

TEST(Hardcopy, PrinterWritesPostScriptAndPassesItToLp) {
    reset_model();
    const std::filesystem::path bin = std::filesystem::absolute("bin");
    std::filesystem::create_directories(bin);
    {
        std::ofstream lp(bin / "lp");
        lp << "#!/bin/sh\necho \"$@\" > " << (bin / "lp.args").string() << "\n";
    }
    std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    setenv("GUI_PRINT_FILE", "printed.ps", 1);
    open_pixels(W, H);
    IGrHardcopySelect(1, HardcopyPrinter);
    IGrHardcopyOptions(HardcopyOrientation, HardcopyPortrait);
    IGrHardcopy(" ");  // blank: the printer
    draw_picture();
    IGrHardcopy("S");
    EXPECT_TRUE(std::filesystem::exists("printed.ps"));
    std::ifstream args(bin / "lp.args");
    std::string a;
    std::getline(args, a);
    EXPECT_EQ(a, "printed.ps");
    std::ifstream ps("printed.ps");
    std::stringstream t;
    t << ps.rdbuf();
    EXPECT_NE(t.str().find("/PageSize [595.00 842.00]"), std::string::npos);  // portrait
    EXPECT_EQ(journal_calls("IGrHardcopy").back().arg("printer"), "lp");

    // A text file printed the same way, lines cut at option 101.
    std::filesystem::remove(bin / "lp.args");
    {
        std::ofstream f("notes.txt");
        for (int i = 1; i <= 130; ++i) f << "line " << i << " (of the notes) " << std::string(90, 'x') << "\r\n";
    }
    IGrHardcopyOptions(101, 85);
    IGrHardcopyTextFile("notes.txt");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(journal_calls("IGrHardcopyTextFile").back().int_arg("lines"), 260);
    std::ifstream args2(bin / "lp.args");
    std::getline(args2, a);
    EXPECT_EQ(a, "printed.ps");
    IGrHardcopyTextFile("missing.txt");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    unsetenv("GUI_PRINT_FILE");
    // Without lp the file stays.
    setenv("PATH", "/nonexistent", 1);
    IGrHardcopyTextFile("notes.txt");
    EXPECT_EQ(journal_calls("IGrHardcopyTextFile").back().arg("printer"), "no lp: file kept");
    EXPECT_TRUE(std::filesystem::exists("notes.txt.ps"));
    setenv("PATH", old_path.c_str(), 1);
    if (!test::has_program("gs")) GTEST_SKIP() << "no Ghostscript";
    // Ghostscript reads the pages (portrait: 61 lines a page, 260 lines: 5 pages).
    const std::string pages = test::run_output("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage notes.txt.ps 2>&1; echo rc=$?");
    EXPECT_EQ(pages, "rc=0\n");
    std::ifstream tp("notes.txt.ps");
    std::stringstream tt;
    tt << tp.rdbuf();
    EXPECT_NE(tt.str().find("%%Pages: 5"), std::string::npos);
}

// A dashed red line across the middle, the lower-left quarter in blue and the text "Rho"
// centred near the top, in a unit square over the picture.
void draw_line_square_and_text() {
    IGrUnits(0, 0, 1, 1);
    IGrColourN(WRGB(200, 20, 20));
    IGrLineType(LineDashed);
    IGrLine(0.25, 0.5, 0.75, 0.5);
    IGrLineType(LineSolid);
    IGrFillPattern(FillSolid);
    IGrColourN(WRGB(40, 90, 220));
    IGrRectangle(0.0, 0.0, 0.5, 0.5);
    IGrColourN(WRGB(0, 0, 0));
    WGrTextFont(FontSerif, 0, 0.02, 0.05);
    IGrCharJustify(JustifyCentre);
    IGrCharOut(0.5, 0.8, "Rho");
}

// A Windows metafile of a line, a filled square and a text: its placeable header, its
// records chained to the end, the points in the picture's pixels and the colours, as
// Pillow and a reader of the records read them.
TEST(Hardcopy, AWindowsMetafileHoldsTheLinesAreasAndTextsInPixels) {
    if (!test::has_python_modules("PIL")) GTEST_SKIP() << "no python3-pil";
    reset_model();
    open_pixels(400, 300);
    IGrHardcopySelect(1, HardcopyWMF);
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    IGrHardcopy("picture.wmf");
    draw_line_square_and_text();
    IGrHardcopy("S");
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    const std::string out = test::python(R"(
import struct
from PIL import Image
im = Image.open("picture.wmf")
print("pil", im.format, im.size)
b = open("picture.wmf", "rb").read()
w = struct.unpack("<%dH" % (len(b) // 2), b)
x = 0
for v in w[:10]: x ^= v
print("key", hex(w[1] << 16 | w[0]), "checksum", x == w[10])
h = w[11:20]
print("header", h[0], h[1], hex(h[2]), (h[4] << 16 | h[3]) == len(w) - 11)
i, names = 20, {0x0325: "polyline", 0x0324: "polygon", 0x0521: "text", 0x02FA: "pen", 0x02FC: "brush"}
while i < len(w):
    size, fn = w[i] | w[i + 1] << 16, w[i + 2]
    p = w[i + 3:i + size]
    if fn == 0: print("end", i + size == len(w)); break
    if fn in (0x0325, 0x0324):
        n = p[0]
        pts = [struct.unpack("<h", struct.pack("<H", v))[0] for v in p[1:1 + 2 * n]]
        print(names[fn], pts)
    elif fn == 0x02FA: print("pen style", p[0], "colour %06x" % (p[4] << 16 | p[3]))
    elif fn == 0x02FC: print("brush colour %06x" % (p[2] << 16 | p[1]))
    elif fn == 0x0521:
        n = p[0]
        t = struct.pack("<%dH" % ((n + 1) // 2), *p[1:1 + (n + 1) // 2])[:n]
        print("text", t.decode(), "at", p[-1], "baseline below the middle of the capitals", 60 < p[-2] < 70)
    i += size
)");
    // Pillow gives the size in points: 400 x 300 pixels at 96 an inch.
    EXPECT_NE(out.find("pil WMF (300, 225)"), std::string::npos) << out;
    EXPECT_NE(out.find("key 0x9ac6cdd7 checksum True"), std::string::npos) << out;
    EXPECT_NE(out.find("header 1 9 0x300 True"), std::string::npos) << out;
    EXPECT_NE(out.find("end True"), std::string::npos) << out;
    // The dashed red line across the middle, y downward in pixels.
    EXPECT_NE(out.find("pen style 1 colour 1414c8"), std::string::npos) << out;
    EXPECT_NE(out.find("polyline [100, 150, 300, 150]"), std::string::npos) << out;
    // The lower-left quarter in blue.
    EXPECT_NE(out.find("brush colour dc5a28"), std::string::npos) << out;
    EXPECT_NE(out.find("polygon ["), std::string::npos) << out;
    // The text centred on x 200, its baseline below the point given (y 60 down from the top).
    EXPECT_NE(out.find("text Rho at 200 baseline below the middle of the capitals True"), std::string::npos) << out;
}

// An enhanced metafile of the same picture: its header (bounds, frame at 96 pixels an inch,
// signature, size and record count), records of whole words chained to the end record,
// the points in pixels, the colours and the text in UTF-16, as Pillow and a reader of the
// records read them.
TEST(Hardcopy, AnEnhancedMetafileHoldsTheLinesAreasAndTextsInPixels) {
    if (!test::has_python_modules("PIL")) GTEST_SKIP() << "no python3-pil";
    reset_model();
    open_pixels(400, 300);
    IGrHardcopySelect(1, HardcopyMetafile);
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    IGrHardcopy("picture.emf");
    draw_line_square_and_text();
    IGrHardcopy("S");
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    const std::string out = test::python(R"(
import struct
from PIL import Image
im = Image.open("picture.emf")
print("pil", im.format, im.info["wmf_bbox"])
b = open("picture.emf", "rb").read()
t, size = struct.unpack_from("<II", b, 0)
bounds = struct.unpack_from("<4i", b, 8)
frame = struct.unpack_from("<4i", b, 24)
sig, ver, nbytes, nrec = struct.unpack_from("<4I", b, 40)
print("header", t, size, bounds, frame, hex(sig), hex(ver), nbytes == len(b))
i, n, names = 0, 0, {87: "polyline", 86: "polygon", 38: "pen", 39: "brush", 84: "text", 82: "font"}
while i < len(b):
    t, size = struct.unpack_from("<II", b, i)
    n += 1
    if size % 4 or size < 8: print("bad size", size); break
    if t == 14: print("end", i + size == len(b), "records", n == nrec); break
    if t in (86, 87):
        c = struct.unpack_from("<I", b, i + 24)[0]
        print(names[t], list(struct.unpack_from("<%dh" % (2 * c), b, i + 28)), "bounds", struct.unpack_from("<4i", b, i + 8))
    elif t == 38:
        h, style, w, _, col = struct.unpack_from("<IIiiI", b, i + 8)
        print("pen style", style, "colour %06x" % col)
    elif t == 39:
        h, style, col, hatch = struct.unpack_from("<IIII", b, i + 8)
        print("brush colour %06x" % col)
    elif t == 82:
        face = b[i + 12 + 28:i + 12 + 92].decode("utf-16-le").rstrip("\0")
        print("font", face, "height", struct.unpack_from("<i", b, i + 12)[0], "record", size)
    elif t == 84:
        x, y, chars, off = struct.unpack_from("<iiII", b, i + 36)
        print("text", b[i + off:i + off + 2 * chars].decode("utf-16-le"), "at", x,
              "baseline below the middle of the capitals", 60 < y < 70)
    i += size
)");
    EXPECT_NE(out.find("pil WMF (0, 0, 399, 299)"), std::string::npos) << out;
    // 399 pixels at 96 an inch are 10557 hundredths of a millimetre.
    EXPECT_NE(out.find("header 1 108 (0, 0, 399, 299) (0, 0, 10557, 7911) 0x464d4520 0x10000 True"), std::string::npos)
        << out;
    EXPECT_NE(out.find("end True records True"), std::string::npos) << out;
    EXPECT_EQ(out.find("bad size"), std::string::npos) << out;
    EXPECT_NE(out.find("pen style 1 colour 1414c8"), std::string::npos) << out;
    EXPECT_NE(out.find("polyline [100, 150, 300, 150] bounds (100, 150, 300, 150)"), std::string::npos) << out;
    EXPECT_NE(out.find("brush colour dc5a28"), std::string::npos) << out;
    EXPECT_NE(out.find("polygon ["), std::string::npos) << out;
    EXPECT_NE(out.find("font Times New Roman height -15 record 332"), std::string::npos) << out;
    EXPECT_NE(out.find("text Rho at 200 baseline below the middle of the capitals True"), std::string::npos) << out;
}

// The print dialog chooses the printer: a hard copy without a name goes to the printer's file.
TEST(Hardcopy, ThePrintDialogSelectsThePrinter) {
    reset_model();
    open_pixels(200, 100);
    IGrHardcopySelect(1, HardcopyPostScript);
    std::string name;
    WHardcopyOptions(name, 2);
    ASSERT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    // A stand-in lp: nothing reaches a real printer.
    const std::filesystem::path bin = std::filesystem::absolute("print_bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\necho \"$@\" > " << (bin / "lp.args").string() << "\n";
    std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    ::setenv("GUI_PRINT_FILE", "dialog_printed.ps", 1);
    IGrHardcopy("");
    ASSERT_EQ(WInfoError(ErrorLast), ErrNone);
    IGrUnits(0, 0, 1, 1);
    IGrLine(0.1, 0.1, 0.9, 0.9);
    IGrHardcopy("S");
    ::unsetenv("GUI_PRINT_FILE");
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(journal_calls("IGrHardcopy").at(0).arg("file"), "dialog_printed.ps");
    EXPECT_TRUE(std::filesystem::exists("dialog_printed.ps"));
    std::ifstream args(bin / "lp.args");
    std::string a;
    std::getline(args, a);
    EXPECT_EQ(a, "dialog_printed.ps");
}

TEST(Hardcopy, DevicesOptionsAndRefusals) {
    reset_model();
    open_pixels(400, 300);
    IGrHardcopySelect(1, 4);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IGrHardcopy("S");  // none open
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IGrHardcopySelect(1, HardcopyPostScript);
    IGrHardcopy("");   // a PostScript file needs a name
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
    // Sizes: the selected surface's until set; the copy takes them.
    EXPECT_EQ(InfoHardcopy(HardcopyWidth), 400);
    EXPECT_EQ(InfoHardcopy(HardcopyHeight), 300);
    EXPECT_EQ(InfoHardcopy(HardcopyOrientation), HardcopyLandscape);
    IGrHardcopySelect(1, HardcopyBitmap);
    IGrHardcopyOptions(HardcopyWidth, 120);
    IGrHardcopyOptions(HardcopyHeight, 90);
    IGrHardcopy("small.bmp");
    IGrHardcopy("second.bmp");  // one at a time
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    IGrHardcopySelect(1, HardcopySVG);  // not while open
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // A dark background is printed on white paper unless option 6 keeps it.
    IGrUnits(0, 0, 1, 1);
    IGrPaletteRGB(0, 20, 20, 30);
    IGrAreaClear();
    IGrColourN(WRGB(255, 255, 255));
    IGrLine(0.1, 0.5, 0.9, 0.5);
    IGrHardcopy("S");
    Raster r;
    ASSERT_TRUE(draw::read_bmp("small.bmp", r));
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(count(r, 0xFFFFFFu), 120 * 90 - count(r, 0x000000u));
    EXPECT_GT(count(r, 0x000000u), 80);
    IGrHardcopyOptions(HardcopyBackground, HardcopyDarkKept);
    IGrHardcopy("dark.bmp");
    IGrAreaClear();
    IGrHardcopy("S");
    ASSERT_TRUE(draw::read_bmp("dark.bmp", r));
    EXPECT_EQ(count(r, 0x14141Eu), 120 * 90);
    // The options dialog keeps the name, or takes the script's answer.
    std::string name = "plot.ps";
    WHardcopyOptions(name, 1);
    EXPECT_EQ(name, "plot.ps");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    ASSERT_TRUE(set_event_script("file other.ps\nfile cancel\n"));
    WHardcopyOptions(name, 1);
    EXPECT_EQ(name, "other.ps");
    WHardcopyOptions(name, 1);
    EXPECT_EQ(name, "other.ps");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
}

}  // namespace
}  // namespace gui
