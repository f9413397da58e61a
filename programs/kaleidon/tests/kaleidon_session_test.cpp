// End-to-end sessions of Kaleidon: the built binary in a folder of its own, driven by a
// script of events on the headless backend and on FLTK under Xvfb: a file opened, turned
// by a drag, saved and exported; the magnetic list against the numpy Fourier sum; sphere
// centres of an exported picture against a numpy orthographic projection; every dialog
// laid out without faults.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "gui/core/backend.h"
#include "gui/drawing/draw_core.h"
#include "gui/drawing/kit_draw.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_file_dialog.h"
#include "gui/windows/kit_main_window.h"
#include "kaleidon/kaleidon_window.h"
#include "kaleidon_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::call_is;
using odx_test::int_arg;
using odx_test::text_arg;
using odx_test::tool_exists;

const std::string data = std::string(TEST_DATA_DIR) + "/";

// Copies the pictures of a session into the build tree (KALEIDON_PICTURES), named after the test.
void keep_pictures(const fs::path& dir) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::error_code ec;
    fs::create_directories(KALEIDON_PICTURES, ec);
    for (const auto& f : fs::directory_iterator(dir, ec))
        if (f.path().extension() == ".png")
            fs::copy_file(f.path(), fs::path(KALEIDON_PICTURES) / (std::string(info->name()) + "_" + dir.filename().string() + "_" + f.path().filename().string()),
                          fs::copy_options::overwrite_existing, ec);
}

class KaleidonSession : public odx_test::Window_Session_Test {
protected:
    KaleidonSession() : Window_Session_Test(KALEIDON_PATH) {}
    void TearDown() override {
        for (const char* sub : {"run", "xvfb"})
            if (fs::exists(root_ / sub)) keep_pictures(root_ / sub);
    }
    // The journals of the same session on both backends: the status line shortens a long path
    // on the left, where the run's folders differ in length, and the same file's name stays.
    void expect_same_session(std::vector<std::string> headless, std::vector<std::string> fltk) const {
        const std::regex shortened("text=\"\\.\\.\\./(?:[^\"]*/)?([^\"/]*)\"");
        for (auto* j : {&headless, &fltk})
            for (std::string& l : *j) l = std::regex_replace(l, shortened, "text=\".../$1\"");
        expect_same_journal(headless, fltk);
    }
    void copy(const std::string& name) { fs::copy_file(data + name, dir_ / name, fs::copy_options::overwrite_existing); }
    std::vector<std::string> lines(const std::string& name) {
        return odx_test::lines_of(odx_test::file_text((dir_ / name).string()));
    }
    void expect_bond_insert_session();
};

// The expected lines of one file of expectations.txt (kind and words after it).
std::vector<std::vector<std::string>> expected(const std::string& file, const std::string& kind) {
    std::ifstream in(data + "expectations.txt");
    std::vector<std::vector<std::string>> out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::vector<std::string> w;
        for (std::string x; s >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (w[0] == "file") inside = w[1] == file;
        if (inside && w[0] == kind) out.emplace_back(w.begin() + 1, w.end());
    }
    return out;
}

struct Blob {
    double x = 0, y = 0;
    long n = 0;
};

// The sphere a pixel belongs to by its colour: magenta M1, yellow Y1, cyan C1 or green G1,
// classed by the order of its channels whatever the shading; blank for any other pixel.
std::string sphere_of(std::uint32_t p) {
    const int R = int(p >> 16 & 255), G = int(p >> 8 & 255), B = int(p & 255);
    const int hi = std::max({R, G, B}), lo = std::min({R, G, B}), c = hi - lo;
    if (c < 60) return "";
    if (G == lo && std::abs(R - B) < c / 3) return "M1";
    if (B == lo && std::abs(R - G) < c / 3) return "Y1";
    if (R == lo && std::abs(G - B) < c / 3) return "C1";
    if (G == hi && R < G - c * 2 / 3 && B < G - c * 2 / 3) return "G1";
    return "";
}

// Centres of the magenta, yellow, cyan and green spheres of projection.kvs.
std::map<std::string, Blob> sphere_centres(const gui::Raster& r) {
    std::map<std::string, Blob> blobs;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::string name = sphere_of(r.pixels[std::size_t(y * r.width + x)]);
            if (name.empty()) continue;
            Blob& b = blobs[name];
            b.x += x + 0.5;
            b.y += y + 0.5;
            ++b.n;
        }
    for (auto& [name, b] : blobs) {
        b.x /= double(b.n);
        b.y /= double(b.n);
    }
    return blobs;
}

// A disc of one colour: its centre, pixel count and extent (x0, y0, x1, y1).
struct Disc {
    Blob centre;
    std::array<int, 4> box{0, 0, 0, 0};
};

// Every disc of each sphere colour (the images of one atom are discs of the same colour),
// as 4-connected regions of more than 20 pixels.
std::map<std::string, std::vector<Disc>> sphere_discs(const gui::Raster& r) {
    std::map<std::string, std::vector<Disc>> discs;
    std::vector<char> seen(r.pixels.size(), 0);
    for (int y0 = 0; y0 < r.height; ++y0)
        for (int x0 = 0; x0 < r.width; ++x0) {
            const std::size_t at = std::size_t(y0 * r.width + x0);
            if (seen[at]) continue;
            seen[at] = 1;
            const std::string name = sphere_of(r.pixels[at]);
            if (name.empty()) continue;
            Disc d;
            d.box = {x0, y0, x0, y0};
            std::vector<std::array<int, 2>> todo{{x0, y0}};
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                d.centre.x += x + 0.5;
                d.centre.y += y + 0.5;
                ++d.centre.n;
                d.box = {std::min(d.box[0], x), std::min(d.box[1], y), std::max(d.box[2], x), std::max(d.box[3], y)};
                for (const auto& [nx, ny] : {std::array<int, 2>{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                    if (nx < 0 || ny < 0 || nx >= r.width || ny >= r.height) continue;
                    const std::size_t n = std::size_t(ny * r.width + nx);
                    if (seen[n] || sphere_of(r.pixels[n]) != name) continue;
                    seen[n] = 1;
                    todo.push_back({nx, ny});
                }
            }
            if (d.centre.n <= 20) continue;
            d.centre.x /= double(d.centre.n);
            d.centre.y /= double(d.centre.n);
            discs[name].push_back(d);
        }
    return discs;
}

void expect_projection(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    ASSERT_EQ(r.width, 600);
    ASSERT_EQ(r.height, 480);
    const auto blobs = sphere_centres(r);
    const auto pixels = expected("projection.kvs", "pixel");
    ASSERT_EQ(pixels.size(), 4u);
    for (const auto& w : pixels) {
        ASSERT_TRUE(blobs.count(w[0])) << w[0];
        const Blob& b = blobs.at(w[0]);
        EXPECT_GT(b.n, 150) << w[0];  // a disc of radius 0.3 A at 26.7 pixels per A: 200 pixels
        EXPECT_NEAR(b.x, std::stod(w[1]), 1.5) << w[0];
        EXPECT_NEAR(b.y, std::stod(w[2]), 1.5) << w[0];
    }
}

// The main window is drawn: its menu and button texts, the shaded structure in the drawing
// field (many colours, among them the element colours of La and O), the grey dialog face.
void expect_main_window(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_GT(r.width, 600);
    EXPECT_GT(r.height, 600);
    std::set<std::uint32_t> colours;
    long dark = 0, reddish = 0, magenta = 0;
    for (std::uint32_t p : r.pixels) {
        colours.insert(p);
        const int R = int(p >> 16 & 255), G = int(p >> 8 & 255), B = int(p & 255);
        if (R + G + B < 150) ++dark;
        if (R > 2 * G + 40 && R > 2 * B + 40) ++reddish;          // O: 0.8 0.1 0.1
        if (R > G + 80 && B > G + 80 && std::abs(R - B) < 60) ++magenta;  // La: 0.85 0.05 0.89
    }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_GT(dark, 1500);
    EXPECT_GT(reddish, 2000);
    EXPECT_GT(magenta, 2000);
}

std::uint32_t little_endian(const std::string& s, std::size_t at) {
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

const char* open_turn_export =
    "file @/lamno3_nuclear.kvs\n"
    "command 40003\n"
    "snapshot 0 @/opened.png\n"
    "mousedown 0 1 300 250\n"
    "mousemove 0 320 250 4\n"
    "mousemove 0 350 252 4\n"
    "mouseup 0 1 350 252\n"
    "snapshot 0 @/turned.png\n"
    "file @/picture.png\n"
    "command 40028\n"
    "file @/picture.bmp\n"
    "command 40028\n"
    "file @/saved.kvs\n"
    "command 40005\n"
    "command 40015\n"
    "dialogsnapshot 107 @/atoms.png\n"
    "command 40016\n"
    "dialogsnapshot 112 @/bonds.png\n"
    "command 40013\n"
    "dialogsnapshot 102 @/symmetry.png\n"
    "command 40029\n"
    "dialogsnapshot 117 @/graphics.png\n"
    "command 40007\n";

TEST_F(KaleidonSession, OpensTurnsByADragSavesAndExportsPictures) {
    copy("lamno3_nuclear.kvs");
    ASSERT_EQ(run(open_turn_export), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    ASSERT_FALSE(calls("WglSelect").empty());
    for (const auto& l : calls("WglSelect")) EXPECT_EQ(text_arg(l, "error"), "") << l;
    // The window shows the structure; the drag changed the picture.
    gui::Raster opened, turned;
    ASSERT_TRUE(gui::read_png((dir_ / "opened.png").string(), opened));
    ASSERT_TRUE(gui::read_png((dir_ / "turned.png").string(), turned));
    expect_main_window(dir_ / "opened.png");
    EXPECT_NE(opened.pixels, turned.pixels);
    // The saved view is a turn about the vertical axis of the screen (a horizontal drag).
    const auto saved = lines("saved.kvs");
    ASSERT_GE(saved.size(), 5u);
    std::istringstream rotax(saved[3]);
    std::string word;
    double angle = 0, ax = 0, ay = 0, az = 0;
    rotax >> word >> angle >> ax >> ay >> az;
    EXPECT_EQ(word, "ROTAX");
    EXPECT_GT(angle, 5.0);
    EXPECT_GT(std::fabs(ay), 0.95);
    EXPECT_EQ(saved[4], "SPACEG P n m a             ");
    // The PNG: signature and size; the BMP: its header.
    const std::string png = odx_test::file_text((dir_ / "picture.png").string());
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    gui::Raster picture;
    ASSERT_TRUE(gui::read_png((dir_ / "picture.png").string(), picture));
    EXPECT_EQ(picture.width, 600);
    EXPECT_EQ(picture.height, 480);
    const std::string bmp = odx_test::file_text((dir_ / "picture.bmp").string());
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(little_endian(bmp, 18), 600u);
    EXPECT_EQ(little_endian(bmp, 22), 480u);
    // PIL reads both pictures, when Debian's python has it.
    if (fs::exists("/usr/bin/python3") &&
        std::system("/usr/bin/python3 -c 'import PIL' > /dev/null 2>&1") == 0) {
        const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; import sys; "
                                "a=Image.open(sys.argv[1]); b=Image.open(sys.argv[2]); "
                                "sys.exit(0 if a.size==(600,480) and b.size==(600,480) else 1)\" '" +
                                (dir_ / "picture.png").string() + "' '" + (dir_ / "picture.bmp").string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

// The view saved in a viewer file: the ROTAX line's angle and axis.
std::array<double, 4> saved_turn(const std::vector<std::string>& saved) {
    std::array<double, 4> t{0, 0, 0, 0};
    if (saved.size() < 4) return t;
    std::istringstream rotax(saved[3]);
    std::string word;
    rotax >> word >> t[0] >> t[1] >> t[2] >> t[3];
    return word == "ROTAX" ? t : std::array<double, 4>{0, 0, 0, 0};
}

// The view turns by the moves of a drag only: a press and a release without a move between
// them turn nothing, and a drag turns to its last move, not to where the button is
// released. The same script on FLTK gives the same journal and the same view.
TEST_F(KaleidonSession, ADragTurnsTheViewByItsMovesOnly) {
    const std::string slow = "mousedown 0 1 300 250\nmousemove 0 320 250 4\nmousemove 0 350 250 4\nmouseup 0 1 350 250\n";
    const std::string quick = "mousedown 0 1 300 250\nmouseup 0 1 350 250\n";
    const std::string stepped = "mousedown 0 1 300 250\nmousemove 0 320 250 4\nmousemove 0 350 250 4\n"
                                "mouseup 0 1 400 250\n";
    auto session = [](const std::string& drag) {
        return "file @/lamno3_nuclear.kvs\ncommand 40003\n" + drag + "file @/saved.kvs\ncommand 40005\ncommand 40007\n";
    };
    std::map<std::string, std::array<double, 4>> turns;
    for (const auto& [name, drag] : {std::pair{"slow", slow}, {"quick", quick}, {"stepped", stepped}}) {
        use(name);
        copy("lamno3_nuclear.kvs");
        ASSERT_EQ(run(session(drag)), 0) << screen_;
        turns[name] = saved_turn(lines("saved.kvs"));
    }
    // A horizontal drag of 50 pixels: a turn about the screen's vertical axis.
    EXPECT_GT(turns["slow"][0], 5.0);
    EXPECT_GT(std::fabs(turns["slow"][2]), 0.95);
    EXPECT_EQ(turns["quick"], (std::array<double, 4>{0, 0, 0, 0}));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(turns["stepped"][i], turns["slow"][i], 0.02) << i;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("run");
    copy("lamno3_nuclear.kvs");
    ASSERT_EQ(run(session(stepped)), 0) << screen_;
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    copy("lamno3_nuclear.kvs");
    ASSERT_EQ(run(session(stepped), "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    EXPECT_EQ(saved_turn(lines("saved.kvs")), turns["stepped"]);
}

TEST_F(KaleidonSession, SphereCentresOfTheExportedPictureAreTheOrthographicProjection) {
    copy("projection.kvs");
    ASSERT_EQ(run("file @/projection.kvs\ncommand 40003\ncommand 40107\nfile @/projection.png\ncommand 40028\n"
                  "command 40007\n"),
              0)
        << screen_;
    expect_projection(dir_ / "projection.png");
}

TEST_F(KaleidonSession, MagneticListHoldsTheNumpyFourierSum) {
    copy("magnetic_spiral.kvs");
    ASSERT_EQ(run("file @/magnetic_spiral.kvs\ncommand 40003\ncommand 40017\ncommand 40007\n"), 0) << screen_;
    const auto child = calls("WindowOpenChild");
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(text_arg(child[0], "title"), "Kaleidon Magnetic list");
    const auto l = lines("temp.dat");
    ASSERT_GT(l.size(), 20u);
    EXPECT_EQ(l[0], " Magnetic lattice type : I");
    EXPECT_EQ(l[2], " Magnetic k-vectors :");
    EXPECT_EQ(l[3], "   0.000   0.000   0.300");
    // Sites (image + translation) with the sums of their terms.
    std::vector<std::vector<double>> got;
    std::string label;
    double x = 0, y = 0, z = 0;
    int i = 0, j = 0, k = 0;
    for (std::size_t n = 0; n < l.size(); ++n) {
        const std::string& s = l[n];
        if (s.rfind("Atom : ", 0) == 0) label = odx_test::trim(s.substr(7, 10));
        std::istringstream in(s);
        if (s.size() == 27 && (in >> x >> y >> z)) continue;
        if (s.size() > 31 && s[30] == '(') {
            std::string t = s.substr(30);
            for (char& c : t)
                if (c == '(' || c == ',' || c == ')') c = ' ';
            std::istringstream tr(t);
            tr >> i >> j >> k;
        }
        if (s.size() == 92 && s.substr(0, 56) == std::string(56, ' ') && s[57] != '-') {
            std::istringstream sum(s);
            double a, b, c, total;
            sum >> a >> b >> c >> total;
            got.push_back({double(label == "Fe1"), x + i, y + j, z + k, a, b, c, total});
        }
    }
    const auto moments = expected("magnetic_spiral.kvs", "moment");
    ASSERT_EQ(got.size(), moments.size());
    for (const auto& m : moments) {
        bool found = false;
        for (const auto& g : got)
            if (g[0] == double(m[0] == "Fe1") && std::fabs(g[1] - std::stod(m[1])) < 2e-3 &&
                std::fabs(g[2] - std::stod(m[2])) < 2e-3 && std::fabs(g[3] - std::stod(m[3])) < 2e-3) {
                found = true;
                for (int c = 0; c < 4; ++c) EXPECT_NEAR(g[std::size_t(4 + c)], std::stod(m[std::size_t(4 + c)]), 1.5e-3) << m[0];
            }
        EXPECT_TRUE(found) << m[0] << " " << m[1] << " " << m[2] << " " << m[3];
    }
}

TEST_F(KaleidonSession, CloseAsksToSaveAndEmptiesTheScene) {
    copy("tavrex_cuprite.kvs");
    ASSERT_EQ(run("file @/tavrex_cuprite.kvs\ncommand 40003\nanswer yes\ncommand 40006\nsnapshot 0 @/closed.png\n"
                  "command 40007\n"),
              0)
        << screen_;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "Save: Do you want to save the changes ?");
    // Written by the viewer: it starts with the background.
    const auto l = lines("tavrex_cuprite.kvs");
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0], "BKG  0.900  0.900  0.900  1.000");
    EXPECT_NE(std::find(l.begin(), l.end(), "CONN CU        O          0.000 2.600 RADIUS 1.000          "), l.end());
}

// Save as and the picture export propose the current file's name, a keyword file's too (a
// cancelled dialog writes nothing). FLTK gives the same journal.
TEST_F(KaleidonSession, SaveAsAndTheExportProposeTheCurrentName) {
    const std::string script = "file @/cuprite.cfl\ncommand 40003\nfile cancel\ncommand 40005\nfile cancel\ncommand 40028\n"
                               "file @/lamno3_nuclear.kvs\ncommand 40003\nfile cancel\ncommand 40005\nfile cancel\ncommand 40028\n"
                               "command 40007\n";
    auto expect_names = [&] {
        std::vector<std::string> names;
        for (const auto& l : calls("WSelectFile"))
            if (text_arg(l, "title") != "Open Kaleidon files") names.push_back(text_arg(l, "name"));
        const std::vector<std::string> wanted{(dir_ / "cuprite.cfl").string(), (dir_ / "cuprite.cfl").string(),
                                              (dir_ / "lamno3_nuclear.kvs").string(), (dir_ / "lamno3_nuclear.kvs").string()};
        EXPECT_EQ(names, wanted);
    };
    copy("cuprite.cfl");
    copy("lamno3_nuclear.kvs");
    const std::string cfl = odx_test::file_text((dir_ / "cuprite.cfl").string());
    ASSERT_EQ(run(script), 0) << screen_;
    expect_names();
    EXPECT_EQ(odx_test::file_text((dir_ / "cuprite.cfl").string()), cfl);
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    copy("cuprite.cfl");
    copy("lamno3_nuclear.kvs");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    expect_names();
}

// A file that cannot be read is passed over in silence (a missing file, a box limit out of
// range); the save dialogs refuse a missing folder, for the scene and for the picture.
// Nothing is made of the missing folder.
TEST_F(KaleidonSession, FilesNotReadAreSilentAndMissingFoldersAreRefused) {
    std::ofstream(dir_ / "wide.kvs") << "CELL 5 5 5 90 90 90\nBOX -1e39 1 0 1 0 1\nATOM C1 C 0 0 0\n";
    ASSERT_EQ(run_with_environment("file @/wide.kvs\ncommand 40003\nfile @/no/such/folder/x.kvs\ncommand 40005\n"
                                   "file @/no/such/folder/x.png\ncommand 40028\ncommand 40007\n",
                                   "", "missing.kvs"),
              0)
        << screen_;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u) << screen_;
    EXPECT_EQ(b[0], "Save Kaleidon files: The folder " + (dir_ / "no/such/folder").string() + " does not exist.");
    EXPECT_EQ(b[1], "Save as Bitmap: The folder " + (dir_ / "no/such/folder").string() + " does not exist.");
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

// The file dialogs: Open offers the viewer's and the keyword files first and takes only a
// file that exists; Save as and the picture export ask before they replace a file (No
// leaves it as it was, Yes writes it) and open on the filter of the last choice.
TEST_F(KaleidonSession, TheSaveDialogsAskBeforeReplacingAFile) {
    copy("lamno3_nuclear.kvs");
    for (const char* f : {"other.kvs", "picture.png"}) std::ofstream(dir_ / f) << "kept\n";
    ASSERT_EQ(run("file @/lamno3_nuclear.kvs\ncommand 40003\n"
                  "file @/other.kvs\nanswer no\ncommand 40005\n"
                  "file @/picture.png\nanswer no\ncommand 40028\n"
                  "file @/other.kvs\nanswer yes\ncommand 40005\ncommand 40007\n"),
              0)
        << screen_;
    EXPECT_EQ(odx_test::file_text((dir_ / "picture.png").string()), "kept\n");
    const auto l = lines("other.kvs");
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0], "BKG  0.900  0.900  0.900  1.000");
    const auto b = boxes();
    ASSERT_EQ(b.size(), 3u) << screen_;
    EXPECT_EQ(b[0], "Save Kaleidon files: " + (dir_ / "other.kvs").string() + " exists.\nReplace it?");
    EXPECT_EQ(b[1], "Save as Bitmap: " + (dir_ / "picture.png").string() + " exists.\nReplace it?");
    const auto dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(text_arg(dialogs[0], "filter"), "Kaleidon Input File (*.kvs or *.cfl))|*.kvs;*.cfl|");
    EXPECT_EQ(int_arg(dialogs[0], "flags"), gui::LoadDialog | gui::MustExist | gui::PathMustExist | gui::DirChange);
    for (int i : {1, 2, 3})
        EXPECT_EQ(int_arg(dialogs[i], "flags"),
                  gui::SaveDialog | gui::PromptOn | gui::PathMustExist | gui::DirChange | gui::RememberFilter);
}

// Kaleidon started on a file that another program has not written yet, with continuous
// reading on: each idle pass tries the file and says nothing, the status line reads
// "READ CONTINUOUS", and the box is the box dialog's, which starts on the unit cell.
TEST_F(KaleidonSession, ContinuousReadingOfAFileNotYetWrittenTakesTheUnitCellBox) {
    const std::string script = "in 101 field 1208 1\nidle\nidle\nin 101 field 1208 0\n"
                               "file @/saved.kvs\ncommand 40005\ncommand 40007\n";
    ASSERT_EQ(run_with_environment(script, "", "live"), 0) << screen_;
    const std::vector<std::string> headless = journal_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    std::vector<std::string> status;
    for (const auto& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1006) status.push_back(text_arg(l, "text"));
    EXPECT_NE(std::find(status.begin(), status.end(), "READ CONTINUOUS"), status.end());
    EXPECT_EQ(status.back(), "live.kvs");  // off again: the file name back
    const auto l = lines("saved.kvs");
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1], "BOX   0.000   1.000   0.000   1.000   0.000   1.000");
    EXPECT_EQ(l[3], "SPACEG P 1                 ");
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("xvfb");
    ASSERT_EQ(run_with_environment(script, "", "live", "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    const auto f = lines("saved.kvs");
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[1], l[1]);
}

std::array<int, 2> drawing_field_origin();
std::vector<std::array<int, 2>> field_sizes(const std::vector<std::string>& journal);

// The axes glyph stands in the scene, at its origin of -0.3 of the cell on each axis, its
// red arrow a drawn with the structure: a pan moves it with the structure, by the pan's
// pixels (atoms and cell hidden, so that only the glyph is red).
TEST_F(KaleidonSession, TheAxesGlyphStandsInTheSceneAndMovesWithThePan) {
    std::ofstream(dir_ / "glyph.kvs") << "CELL 5 5 5 90 90 90\nSPACEG P 1\nBOX -0.6 1 -0.6 1 -0.6 1\nATOM C1 C 0.5 0.5 0.5\n";
    ASSERT_EQ(run("file @/glyph.kvs\ncommand 40003\ncommand 40106\ncommand 40103\nsnapshot 0 @/before.png\n"
                  "in 101 field 1004 1\nmousedown 0 1 600 300\nmousemove 0 620 300 4\nmousemove 0 640 300 4\n"
                  "mouseup 0 1 640 300\nsnapshot 0 @/after.png\ncommand 40007\n"),
              0)
        << screen_;
    const auto sizes = field_sizes(journal_);
    ASSERT_FALSE(sizes.empty());
    const auto at = drawing_field_origin();
    const int bottom = at[1] + sizes.back()[1];
    auto red_centre = [&](const fs::path& png, int& count) {
        gui::Raster r;
        EXPECT_TRUE(gui::read_png(png.string(), r)) << png;
        double sx = 0, sy = 0;
        count = 0;
        // In the drawing field only: the pictures of the toolbars and buttons hold red too.
        for (int y = at[1]; y < std::min(bottom, r.height); ++y)
            for (int x = 0; x < r.width; ++x) {
                const std::uint32_t p = r.pixels[std::size_t(y * r.width + x)];
                const int R = int(p >> 16 & 255), G = int(p >> 8 & 255), B = int(p & 255);
                if (R > 120 && G < R / 3 && B < R / 3) {
                    sx += x;
                    sy += y;
                    ++count;
                }
            }
        return std::array<double, 2>{count ? sx / count : 0.0, count ? sy / count : 0.0};
    };
    int before_count = 0, after_count = 0;
    const auto before = red_centre(dir_ / "before.png", before_count);
    const auto after = red_centre(dir_ / "after.png", after_count);
    ASSERT_GT(before_count, 50);
    ASSERT_GT(after_count, 50);
    EXPECT_NEAR(after[0] - before[0], 40.0, 3.0);
    EXPECT_NEAR(after[1] - before[1], 0.0, 3.0);
}

// A group read by its operators (an origin shifted by a/4, a symbol off the table) survives
// OK in the symmetry dialog when its symbol is left as shown: the scene is saved with the
// four operators, not with a group the symbol cannot build.
TEST_F(KaleidonSession, OkInTheSymmetryDialogKeepsAGroupReadByItsOperators) {
    std::ofstream(dir_ / "shifted.kvs") << "CELL 6 7 8 90 90 90\nSYMM x,y,z\nSYMM -x+1/2,-y,z\nSYMM -x,y+1/2,-z\n"
                                           "SYMM x+1/2,-y+1/2,-z\nATOM C1 C 0.1 0.2 0.3\n";
    ASSERT_EQ(run("file @/shifted.kvs\ncommand 40003\ncommand 40013\nin 102 button 1\n"
                  "file @/kept.kvs\ncommand 40005\ncommand 40007\n"),
              0)
        << screen_;
    const auto l = lines("kept.kvs");
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("GENR ", 0) == 0; }), 4);
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("SPACEG", 0) == 0; }), 0);
}

// A field change in the symmetry dialog sets the states from the radio choice: by symbol
// (also while neither choice is ticked, as OK takes it) the symbol field and its label, by
// generators the operator grid and its group box.
TEST_F(KaleidonSession, TheSymmetryChoiceSetsWhichFieldsAreEnabled) {
    struct Case {
        const char* events;
        bool by_symbol;
    };
    const Case cases[] = {
        {"in 102 field 1008 P-1\n", true},  // neither choice ticked (an empty scene)
        {"in 102 field 1009 1\n", true},
        {"in 102 field 1010 1\n", false},
        {"in 102 field 1010 1\nin 102 field 1009 1\n", true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("command 40013\n") + c.events + "command 40007\n"), 0) << screen_;
        std::map<int, int> last;
        for (const std::string& l : calls("WDialogFieldState")) last[int_arg(l, "field")] = int_arg(l, "value");
        const int on = int(gui::FieldEnabled), off = int(gui::FieldDisabled);
        for (int f : {1007, 1008}) EXPECT_EQ(last[f], c.by_symbol ? on : off) << c.events << f;
        for (int f : {1011, 1012}) EXPECT_EQ(last[f], c.by_symbol ? off : on) << c.events << f;
    }
}

TEST_F(KaleidonSession, TheDialogsBuildAStructureThatIsSaved) {
    const std::string script =
        "command 40021\n"
        "in 105 field 1029 4\nin 105 field 1031 4\nin 105 field 1033 4\n"
        "in 105 field 1035 90\nin 105 field 1037 90\nin 105 field 1039 90\nin 105 button 1\n"
        "command 40013\n"
        "in 102 field 1009 1\nin 102 field 1008 F m -3 m\nin 102 button 1\n"
        "command 40015\n"
        "in 107 field 1069 1\nin 109 field 1080 Cu1\nin 109 field 1081 Cu\n"
        "in 109 field 1082 0\nin 109 field 1083 0\nin 109 field 1084 0\n"
        "in 114 field 1101 1\nin 114 field 1103 1.5\nin 107 button 1070\n"
        "command 40016\n"
        "in 112 field 1139 1\nin 115 field 1144 1\nin 115 field 1168 Cu\nin 115 field 1169 Cu\n"
        "in 115 field 1149 2\nin 115 field 1150 3\nin 116 field 1154 1\nin 116 field 1156 1\n"
        "in 112 button 1142\n"
        "command 40025\n"
        "in 103 field 1015 0\nin 103 field 1017 1\nin 103 field 1019 0\nin 103 field 1021 1\n"
        "in 103 field 1023 0\nin 103 field 1025 1\n"
        "command 40012\n"
        "in 110 field 1113 1\nin 110 field 1117 0.5\nin 110 field 1118 0\nin 110 field 1119 0\n"
        "in 110 button 1120\n"
        "file @/edited.kvs\ncommand 40005\n"
        "snapshot 0 @/edited.png\n"
        "command 40007\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    const auto l = lines("edited.kvs");
    ASSERT_GE(l.size(), 9u);
    EXPECT_EQ(l[1].substr(0, 65), "CELL     4.0000    4.0000    4.0000   90.0000   90.0000   90.0000");
    EXPECT_EQ(l[2], "BOX   0.000   1.000   0.000   1.000   0.000   1.000");
    EXPECT_EQ(l[4], "SPACEG F m -3 m            ");
    EXPECT_EQ(l[5], "ATOM Cu1       Cu  0.00000  0.00000  0.00000 RADIUS 1.500          ");
    EXPECT_EQ(l[6], "CONN Cu        Cu         2.000 3.000 RADIUS 1.000          ");
    EXPECT_EQ(l[7], "{");
    EXPECT_EQ(l[8], "K   0.5000  0.0000  0.0000");
    // The atom's four positions of F m -3 m show in the atoms dialog.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1085 value=4"), journal_.end());
    // The bond list holds the new rule and "-New bond-".
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutMenu field=1139 count=2"), journal_.end());
}

// The journal, pictures and saved file of the bond-insert session below.
void KaleidonSession::expect_bond_insert_session() {
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    std::vector<int> counts;
    for (const auto& l : calls("WDialogPutMenu"))
        if (int_arg(l, "field") == 1139) counts.push_back(int_arg(l, "count"));
    // Start-up, the open, the insert that found no atom, the rule made; none for the insert
    // over the rule.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2}));
    // The exported pictures of the view (the dialog over the window is not in them).
    gui::Raster before, none, bonded;
    ASSERT_TRUE(gui::read_png((dir_ / "before.png").string(), before));
    ASSERT_TRUE(gui::read_png((dir_ / "none.png").string(), none));
    ASSERT_TRUE(gui::read_png((dir_ / "bonded.png").string(), bonded));
    EXPECT_EQ(before.pixels, none.pixels);
    EXPECT_NE(before.pixels, bonded.pixels);
    std::vector<std::string> rules;
    for (const auto& l : lines("saved.kvs"))
        if (l.rfind("BOND", 0) == 0 || l.rfind("CONN", 0) == 0) rules.push_back(l);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0], "BOND La1       O3         0.000 3.000 RADIUS 1.000          ");
}

// Insert in the bonds dialog makes a rule only from "-New bond-" and only when both names
// find atoms: names that find none (the label of La1 is not "La") make no rule, say nothing
// and draw nothing new, and the list and its pages are filled again (the names typed are
// gone); with a rule selected Insert changes nothing. The rule made draws its bonds, and the
// saved file holds it alone.
TEST_F(KaleidonSession, BondsInsertMakesARuleOnlyFromNewBondAndOnlyWhenBothNamesFindAtoms) {
    const std::string script =
        "file @/lamno3_nuclear.kvs\ncommand 40003\nfile @/before.png\ncommand 40028\ncommand 40016\n"
        "in 112 field 1139 1\nin 115 field 1145 1\nin 115 field 1168 La\nin 115 field 1169 O3\n"
        "in 115 field 1150 3\nin 112 button 1142\nfile @/none.png\ncommand 40028\n"
        "in 115 field 1145 1\nin 115 field 1168 La1\nin 115 field 1169 O3\nin 115 field 1150 3\n"
        "in 112 button 1142\nfile @/bonded.png\ncommand 40028\n"
        "in 115 field 1169 O4\nin 112 button 1142\n"
        "file @/saved.kvs\ncommand 40005\ncommand 40007\n";
    for (const char* backend : {"headless", "fltk"}) {
        SCOPED_TRACE(backend);
        if (std::string(backend) == "fltk") {
            if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
            use("xvfb");
        }
        copy("lamno3_nuclear.kvs");
        ASSERT_EQ(run(script, backend), 0) << screen_;
        expect_bond_insert_session();
    }
}


// A scene begun without a file is saved under the name chosen, which is its file from then
// on: the next Save writes there without asking.
TEST_F(KaleidonSession, TheNameChosenAtTheFirstSaveIsTheScenesFile) {
    const std::string script =
        "command 40021\n"
        "in 105 field 1029 4\nin 105 field 1031 4\nin 105 field 1033 4\n"
        "in 105 field 1035 90\nin 105 field 1037 90\nin 105 field 1039 90\nin 105 button 1\n"
        "file @/begun.kvs\ncommand 40004\n"
        "in 105 field 1029 5\nin 105 button 1\n"
        "command 40004\n"
        "command 40007\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(calls("WSelectFile").size(), 1u);
    const auto l = lines("begun.kvs");
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[1].substr(0, 35), "CELL     5.0000    4.0000    4.0000");
}

// A new group in the symmetry dialog shows the selected atom's multiplicity under it: an
// atom at the origin has 1 position in P 1 and 4 in F m -3 m.
TEST_F(KaleidonSession, TheAtomsMultiplicityFollowsTheGroupOfTheSymmetryDialog) {
    const std::string script =
        "command 40015\n"
        "in 107 field 1069 1\nin 109 field 1080 Cu1\nin 109 field 1081 Cu\n"
        "in 109 field 1082 0\nin 109 field 1083 0\nin 109 field 1084 0\nin 107 button 1070\n"
        "command 40013\n"
        "in 102 field 1009 1\nin 102 field 1008 F m -3 m\nin 102 button 1\n"
        "command 40007\n";
    ASSERT_EQ(run(script), 0) << screen_;
    std::vector<std::string> shown;
    for (const std::string& l : journal_)
        if (l.rfind("WDialogPutInteger field=1085 ", 0) == 0) shown.push_back(l);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "WDialogPutInteger field=1085 value=1");  // the atom inserted in P 1
    EXPECT_EQ(shown.back(), "WDialogPutInteger field=1085 value=4");
}

// The box limits, the atom and bond radii and the bond distances are spinners of reals with
// their ranges; the menu commands set the steps of the box and the radii. A box limit typed
// beyond -50 to 50 cells is taken as the nearer limit.
TEST_F(KaleidonSession, TheBoxAndRadiusFieldsAreSpinnersWithTheirRangesAndSteps) {
    copy("tavrex_cuprite.kvs");
    const std::string script =
        "file @/tavrex_cuprite.kvs\ncommand 40003\n"
        "command 40025\n"
        "in 103 field 1015 -60\nin 103 field 1017 1\nin 103 field 1019 0\nin 103 field 1021 1\n"
        "in 103 field 1023 0\nin 103 field 1025 1\nin 103 button 1\n"
        "command 40015\ncommand 40016\n"
        "file @/boxed.kvs\ncommand 40005\n"
        "command 40007\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    const auto steps = calls("WDialogSpinnerStep");
    ASSERT_EQ(steps.size(), 8u);
    for (const std::string& s : steps) EXPECT_EQ(s.find("error="), std::string::npos) << s;
    const auto l = lines("boxed.kvs");
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[2], "BOX -50.000   1.000   0.000   1.000   0.000   1.000");
}

TEST_F(KaleidonSession, AFileOpenInTheEditorIsNotSavedOver) {
    copy("lamno3_magnetic.kvs");
    const std::string before = odx_test::file_text((dir_ / "lamno3_magnetic.kvs").string());
    ASSERT_EQ(run("file @/lamno3_magnetic.kvs\ncommand 40003\ncommand 40121\ncommand 40121\ncommand 40004\n"
                  "command 40007\n"),
              0)
        << screen_;
    const auto child = calls("WindowOpenChild");
    ASSERT_EQ(child.size(), 1u);  // a second Edit opens no second editor
    EXPECT_EQ(text_arg(child[0], "title"), "Edition of file: " + (dir_ / "lamno3_magnetic.kvs").string());
    EXPECT_EQ(odx_test::file_text((dir_ / "lamno3_magnetic.kvs").string()), before);
}

// Where the drawing field 1001 stands in a picture of the main window: its place in dialog
// 101 as the kit lays it out, below the menu bar and the toolbar.
// The toolbars of the window on the sessions' screen of 1280 pixels: the file toolbar on a
// row, the display toolbar with its separator gaps on the next.
constexpr int Toolbar_Rows = 1;
// A first resize of the window that gives the drawing field 1224 x 528 pixels, much wider
// than high.
constexpr const char* Wide_Field = "resize 0 1240 667\n";

std::array<int, 2> drawing_field_origin() {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    for (const auto& d : set.dialogs)
        if (d.id == 101)
            for (const auto& f : d.fields)
                if (f.id == 1001) return {f.x, gui::menu_bar_height + Toolbar_Rows * gui::toolbar_height + f.y};
    return {-1, -1};
}

// The sizes the drawing field was given (IGrSelect of field 1001), in order.
std::vector<std::array<int, 2>> field_sizes(const std::vector<std::string>& journal) {
    std::vector<std::array<int, 2>> sizes;
    for (const auto& l : journal)
        if (call_is(l, "IGrSelect") && int_arg(l, "handle") == 1001 && int_arg(l, "dialog") == 101)
            sizes.push_back({int_arg(l, "width"), int_arg(l, "height")});
    return sizes;
}

// The field of w x h pixels of a picture of the main window.
gui::Raster drawing_field(const fs::path& png, int w, int h) {
    gui::Raster r, field;
    EXPECT_TRUE(gui::read_png(png.string(), r)) << png;
    const auto at = drawing_field_origin();
    EXPECT_GE(r.width, at[0] + w);
    EXPECT_GE(r.height, at[1] + h);
    if (r.width < at[0] + w || r.height < at[1] + h) return field;
    field.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) field.pixels[std::size_t(y * w + x)] = r.pixels[std::size_t((at[1] + y) * r.width + at[0] + x)];
    return field;
}

// The spheres of a fixture (every image in its box) in a picture whose drawing field is
// w x h: each whose projection lies inside the field where the numpy projection for that
// field puts it (the square viewport of the longer side), whole and round (the view keeps
// its aspect whatever the field's); those it puts beyond the shorter side are cut away;
// and the picture's ground reaching the field's right edge.
void expect_field_projection(const fs::path& png, int w, int h, const std::string& file = "projection.kvs",
                             int beyond_expected = -1) {
    const gui::Raster field = drawing_field(png, w, h);
    ASSERT_EQ(field.width, w);
    const auto discs = sphere_discs(field);
    std::map<std::string, std::size_t> images;
    int beyond = 0;
    for (const auto& e : expected(file, "field")) {
        if (std::stoi(e[0]) != w || std::stoi(e[1]) != h) continue;
        const double ex = std::stod(e[3]), ey = std::stod(e[4]);
        // A sphere is some 20 pixels across: one whose centre is nearer an edge is cut.
        constexpr double margin = 25.0;
        if (ex < margin || ey < margin || ex > w - margin || ey > h - margin) {
            if (ex < 0 || ey < 0 || ex > w || ey > h) ++beyond;
            continue;
        }
        ++images[e[2]];
        ASSERT_TRUE(discs.count(e[2])) << e[2];
        const Disc* d = nullptr;
        for (const Disc& c : discs.at(e[2]))
            if (!d || std::hypot(c.centre.x - ex, c.centre.y - ey) < std::hypot(d->centre.x - ex, d->centre.y - ey)) d = &c;
        EXPECT_NEAR(d->centre.x, ex, 1.5) << e[2] << " in " << w << " x " << h;
        EXPECT_NEAR(d->centre.y, ey, 1.5) << e[2] << " in " << w << " x " << h;
        // Whole: clear of the field's edges, as wide as it is high.
        EXPECT_GT(d->box[0], 0) << e[2] << " is cut at the left of " << w << " x " << h;
        EXPECT_GT(d->box[1], 0) << e[2] << " is cut at the top of " << w << " x " << h;
        EXPECT_LT(d->box[2], w - 1) << e[2] << " is cut at the right of " << w << " x " << h;
        EXPECT_LT(d->box[3], h - 1) << e[2] << " is cut at the bottom of " << w << " x " << h;
        EXPECT_GT(d->box[3] - d->box[1], 12) << e[2];
        EXPECT_NEAR(d->box[2] - d->box[0], d->box[3] - d->box[1], 2) << e[2] << " is stretched or cut in " << w << " x " << h;
    }
    EXPECT_FALSE(images.empty()) << "no expectations for a field of " << w << " x " << h;
    for (const auto& [name, n] : images) EXPECT_GE(discs.count(name) ? discs.at(name).size() : 0u, n) << name;
    if (beyond_expected >= 0) {
        EXPECT_EQ(beyond, beyond_expected) << "spheres beyond the field of " << w << " x " << h;
    }
    // The background colour (0.9 grey) up to the field's last columns, top to bottom.
    for (int y : {h / 4, h / 2, 3 * h / 4}) {
        const std::uint32_t p = field.pixels[std::size_t(y * w + w - 4)] & 0xFFFFFF;
        EXPECT_NEAR(int(p & 255), 230, 2) << "row " << y;
        EXPECT_EQ(p >> 16 & 255, p & 255) << "row " << y;
    }
}

// The window opens at 80 % of the screen and is widened to show its toolbars; the drawing
// field fills its picture area, with no band of the dialog's face at the right; a resize of
// the window (narrower and taller here) gives the field the new room and the view its new
// square viewport. FLTK under Xvfb does the same with the same journal.
TEST_F(KaleidonSession, TheDrawingFieldFillsTheWindowAndFollowsItsResizes) {
    const std::string script = "file @/projection.kvs\ncommand 40003\ncommand 40107\nsnapshot 0 @/wide.png\n"
                               "resize 0 1200 860\nsnapshot 0 @/resized.png\ncommand 40007\n";
    copy("projection.kvs");
    ASSERT_EQ(run(script), 0) << screen_;
    // Opened at the default size of a main window, 80 % of the screen (1280 x 1024).
    const auto opened = calls("WindowOpen");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(int_arg(opened[0], "width"), 1024);
    EXPECT_EQ(int_arg(opened[0], "height"), 819);
    // Both toolbars of pictures in one row: the journal names no further rows.
    EXPECT_EQ(int_arg(opened[0], "toolbar_rows"), -1);
    const auto client = calls("WindowClientDialog");
    ASSERT_EQ(client.size(), 1u);
    const int window_width = int_arg(client[0], "width");
    const auto at = drawing_field_origin();
    auto sizes = field_sizes(journal_);
    ASSERT_GE(sizes.size(), 2u);
    // The field keeps the dialog's margin at the right as at the left.
    EXPECT_EQ(sizes.front()[0], window_width - 2 * at[0]);
    EXPECT_EQ(sizes.front(), (std::array<int, 2>{1008, 680}));
    EXPECT_EQ(sizes.back(), (std::array<int, 2>{1200 - 2 * at[0], 721}));
    expect_field_projection(dir_ / "wide.png", sizes.front()[0], sizes.front()[1]);
    expect_field_projection(dir_ / "resized.png", sizes.back()[0], sizes.back()[1]);
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    copy("projection.kvs");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    sizes = field_sizes(journal_);
    ASSERT_GE(sizes.size(), 2u);
    expect_field_projection(dir_ / "wide.png", sizes.front()[0], sizes.front()[1]);
    expect_field_projection(dir_ / "resized.png", sizes.back()[0], sizes.back()[1]);
}

// The atoms just outside the cell, beyond its top, bottom, left and right faces (inside the
// box): in the default view of the wide field the square viewport of its longer side puts
// those above and below the cell beyond the field, where they are cut away; after a resize
// to a taller field every one is drawn whole. FLTK under Xvfb draws the same.
TEST_F(KaleidonSession, TheSquareViewportOfTheLongerSideCutsTheWideField) {
    const std::string script = std::string(Wide_Field) + "file @/edges.kvs\ncommand 40003\ncommand 40107\nsnapshot 0 @/wide.png\n"
                               "resize 0 1200 860\nsnapshot 0 @/resized.png\ncommand 40007\n";
    copy("edges.kvs");
    ASSERT_EQ(run(script), 0) << screen_;
    auto sizes = field_sizes(journal_);
    ASSERT_GE(sizes.size(), 2u);
    const auto wide = sizes[sizes.size() - 2];
    EXPECT_GT(wide[0], 2 * wide[1]);  // a field much wider than high
    expect_field_projection(dir_ / "wide.png", wide[0], wide[1], "edges.kvs", 2);
    expect_field_projection(dir_ / "resized.png", sizes.back()[0], sizes.back()[1], "edges.kvs", 0);
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    copy("edges.kvs");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    sizes = field_sizes(journal_);
    ASSERT_GE(sizes.size(), 2u);
    expect_field_projection(dir_ / "wide.png", sizes[sizes.size() - 2][0], sizes[sizes.size() - 2][1], "edges.kvs", 2);
    expect_field_projection(dir_ / "resized.png", sizes.back()[0], sizes.back()[1], "edges.kvs", 0);
}

// The editor of the viewer file takes the user's typing and saves it to the file.
TEST_F(KaleidonSession, TheEditorOfTheViewerFileEditsIt) {
    copy("projection.kvs");
    ASSERT_EQ(run("file @/projection.kvs\ncommand 40003\ncommand 40121\nedit 1 ! seen by the user\neditsave 1\n"
                  "command 40007\n"),
              0)
        << screen_;
    const auto child = calls("WindowOpenChild");
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(int_arg(child[0], "handle"), 1);
    const auto l = lines("projection.kvs");
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), "! seen by the user");
}

const char* catio3_species_cfl =
    "TITLE CaTiO3 with the species of its ions\n"
    "CELL 5.4405 7.6436 5.3812 90.0 90.0 90.0\n"
    "SPGR P n m a\n"
    "ATOM Ca1 Ca2+ 0.0065 0.25 0.9935 0.55 0.5\n"
    "ATOM Ti1 Ti4+ 0.0 0.0 0.5 0.32 0.5\n"
    "ATOM O1 O2- 0.5711 0.25 0.0707 0.60 0.5\n"
    "ATOM O2 O2- 0.2897 0.0373 0.7108 0.65 1.0\n";

// The species of a keyword file ("O2-", "Ti4+") keep their first two characters as the
// symbol: "Ti" is titanium, "O2" no element, so those atoms take the default radius 1.0 and
// the fixed default colour (no red of oxygen); a bond rule by symbol finds them under "O2",
// and the saved viewer file names the symbols as read.
TEST_F(KaleidonSession, TheSpeciesOfAKeywordFileKeepTheirFirstTwoCharacters) {
    std::ofstream(dir_ / "catio3.cfl") << catio3_species_cfl;
    const std::string script =
        "file @/catio3.cfl\ncommand 40003\n"
        "snapshot 0 @/opened.png\n"
        "command 40016\n"
        "in 112 field 1139 1\nin 115 field 1144 1\nin 115 field 1168 Ti\nin 115 field 1169 O2\n"
        "in 115 field 1149 1.7\nin 115 field 1150 2.2\nin 112 button 1142\n"
        "file @/catio3.kvs\ncommand 40005\n"
        "command 40007\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto l = lines("catio3.kvs");
    std::vector<std::string> atoms, bonds;
    for (const auto& line : l) {
        if (line.rfind("ATOM ", 0) == 0) atoms.push_back(odx_test::trim(line));
        if (line.rfind("CONN ", 0) == 0) bonds.push_back(odx_test::trim(line));
    }
    ASSERT_EQ(atoms.size(), 4u) << odx_test::file_text((dir_ / "catio3.kvs").string());
    EXPECT_EQ(atoms[0], "ATOM Ca1       Ca  0.00650  0.25000  0.99350 RADIUS 1.200");
    EXPECT_EQ(atoms[1], "ATOM Ti1       Ti  0.00000  0.00000  0.50000 RADIUS 0.740");
    EXPECT_EQ(atoms[2], "ATOM O1        O2  0.57110  0.25000  0.07070 RADIUS 1.000");
    EXPECT_EQ(atoms[3], "ATOM O2        O2  0.28970  0.03730  0.71080 RADIUS 1.000");
    ASSERT_EQ(bonds.size(), 1u);
    EXPECT_EQ(bonds[0], "CONN Ti        O2         1.700 2.200 RADIUS 1.000");
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutMenu field=1139 count=2"), journal_.end());
    // Oxygen's red (0.8, 0.1, 0.1) appears only when the file names the element itself.
    const auto reddish = [&](const char* png) {
        gui::Raster r;
        EXPECT_TRUE(gui::read_png((dir_ / png).string(), r)) << png;
        long n = 0;
        for (std::uint32_t p : r.pixels) {
            const int R = int(p >> 16 & 255), G = int(p >> 8 & 255), B = int(p & 255);
            if (R > 2 * G + 40 && R > 2 * B + 40) ++n;
        }
        return n;
    };
    std::string elements = catio3_species_cfl;
    for (std::size_t p; (p = elements.find(" O2- ")) != std::string::npos;) elements.replace(p, 5, " O ");
    std::ofstream(dir_ / "catio3_o.cfl") << elements;
    ASSERT_EQ(run("file @/catio3_o.cfl\ncommand 40003\nsnapshot 0 @/elements.png\ncommand 40007\n"), 0) << screen_;
    EXPECT_GT(reddish("elements.png"), 2000);
    EXPECT_LT(2 * reddish("opened.png"), reddish("elements.png"));
}

// The main window shows each toolbar button's 16 x 16 square of its strip (30102, 30101)
// and the mouse-mode and centring buttons their pictures 1002 to 1005, the chosen mode
// pressed in; a click on the Zoom picture chooses it. FLTK gives the same journal.
TEST_F(KaleidonSession, TheToolbarsAndTheModeButtonsShowTheirPictures) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults[0];
    auto bitmap = [&](int id) {
        for (const auto& [n, r] : set.bitmaps)
            if (n == id) return r;
        ADD_FAILURE() << "no bitmap " << id;
        return gui::Raster{};
    };
    auto shows = [](const gui::Raster& r, const gui::Raster& image) {
        for (int y = 0; y + image.height <= r.height; ++y)
            for (int x = 0; x + image.width <= r.width; ++x) {
                bool same = true;
                for (int i = 0; i < image.width * image.height && same; ++i)
                    same = r.at(x + i % image.width, y + i / image.width) == image.pixels[std::size_t(i)];
                if (same) return true;
            }
        return false;
    };
    const std::string script = "snapshot 0 @/start.png\nin 101 field 1003 1\nsnapshot 0 @/zoom.png\ncommand 40007\n";
    ASSERT_EQ(run(script), 0) << screen_;
    gui::Raster start, zoom;
    ASSERT_TRUE(gui::read_png((dir_ / "start.png").string(), start));
    ASSERT_TRUE(gui::read_png((dir_ / "zoom.png").string(), zoom));
    const gui::Raster top = [&] {
        gui::Raster t;
        t.resize(start.width, gui::menu_bar_height + gui::toolbar_height);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) t.pixels[std::size_t(y * t.width + x)] = start.at(x, y);
        return t;
    }();
    int squares = 0;
    for (int strip : {30102, 30101}) {
        const gui::Raster b = bitmap(strip);
        ASSERT_EQ(b.height, 16);
        for (int i = 0; i * 16 < b.width; ++i) {
            gui::Raster sq;
            sq.resize(16, 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) sq.pixels[std::size_t(y * 16 + x)] = b.at(i * 16 + x, y);
            EXPECT_TRUE(shows(top, sq)) << "square " << i << " of " << strip;
            ++squares;
        }
    }
    EXPECT_EQ(squares, 6 + 15);
    for (int id = 1002; id <= 1005; ++id) {
        EXPECT_TRUE(shows(start, bitmap(id))) << id;
        EXPECT_TRUE(shows(zoom, bitmap(id))) << id;
    }
    EXPECT_NE(start.pixels, zoom.pixels);  // the pressed-in button moved from Rotate to Zoom
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
}

// The spheres of edges.kvs after n notches of the wheel: each where the numpy projection of
// the default view puts it, scaled about the field's centre by 1 / 0.95^n, those beyond the
// centred square of the field's shorter side among them.
void expect_wheel_zoom(const std::vector<std::string>& journal, const fs::path& png, int notches) {
    const auto sizes = field_sizes(journal);
    ASSERT_FALSE(sizes.empty());
    const int w = sizes.back()[0], h = sizes.back()[1];
    ASSERT_EQ(w, 1224);
    ASSERT_EQ(h, 528);
    const gui::Raster field = drawing_field(png, w, h);
    ASSERT_EQ(field.width, w);
    const auto discs = sphere_discs(field);
    const double f = 1.0 / std::pow(0.95, notches);
    int beyond_square = 0, checked = 0;
    for (const auto& e : expected("edges.kvs", "field")) {
        if (std::stoi(e[0]) != w || std::stoi(e[1]) != h) continue;
        const double ex = w / 2.0 + (std::stod(e[3]) - w / 2.0) * f, ey = h / 2.0 + (std::stod(e[4]) - h / 2.0) * f;
        if (ey < 0 || ey > h || ex < 0 || ex > w) continue;  // zoomed off the field
        ASSERT_TRUE(discs.count(e[2])) << e[2];
        const Disc* d = nullptr;
        for (const Disc& c : discs.at(e[2]))
            if (!d || std::hypot(c.centre.x - ex, c.centre.y - ey) < std::hypot(d->centre.x - ex, d->centre.y - ey)) d = &c;
        EXPECT_NEAR(d->centre.x, ex, 2.0) << e[2];
        EXPECT_NEAR(d->centre.y, ey, 2.0) << e[2];
        ++checked;
        if (ex < (w - h) / 2.0 || ex > (w + h) / 2.0) ++beyond_square;
    }
    EXPECT_EQ(checked, 4) << "the two images each of C1 and G1 on the middle row";
    EXPECT_EQ(beyond_square, 4) << "every checked sphere lies beyond the centred square of the shorter side";
}

// The wheel's notches over the view are no mouse button held: the view neither zooms nor
// starts a drag, so a later move of the mouse turns nothing, and the picture stays that of
// the file opened. FLTK under Xvfb gives the same journal.
TEST_F(KaleidonSession, TheWheelNeitherZoomsNorStartsADrag) {
    std::string script = "file @/edges.kvs\ncommand 40003\ncommand 40107\nsnapshot 0 @/opened.png\n";
    for (int i = 0; i < 10; ++i) script += "wheel 0 up 600 260\n";
    script += "mousemove 0 700 300 4\nsnapshot 0 @/wheeled.png\nfile @/saved.kvs\ncommand 40005\ncommand 40007\n";
    auto expect_unchanged = [&] {
        gui::Raster opened, wheeled;
        ASSERT_TRUE(gui::read_png((dir_ / "opened.png").string(), opened));
        ASSERT_TRUE(gui::read_png((dir_ / "wheeled.png").string(), wheeled));
        EXPECT_EQ(opened.pixels, wheeled.pixels);
        const auto saved = lines("saved.kvs");
        ASSERT_GE(saved.size(), 4u);
        EXPECT_EQ(saved[3], "ROTAX     0.000  0.00000  0.00000  0.00000");
    };
    copy("edges.kvs");
    ASSERT_EQ(run(script), 0) << screen_;
    expect_unchanged();
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    copy("edges.kvs");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    expect_unchanged();
}

// A zoom drag steps once per mouse move, whatever the way moved: a move that goes nowhere
// zooms in (x 0.95) as one with no vertical way does, and the release zooms no further
// even where it lies below the last move.
TEST_F(KaleidonSession, AZoomDragStepsOncePerMouseMoveAndNotAtTheRelease) {
    constexpr int moves = 10;
    std::string script = std::string(Wide_Field) + "file @/edges.kvs\ncommand 40003\ncommand 40107\nin 101 field 1003 1\nmousedown 0 1 600 260\n";
    for (int i = 0; i < moves; ++i) script += "mousemove 0 600 260 1\n";
    script += "mouseup 0 1 600 300\nsnapshot 0 @/zoomed.png\ncommand 40007\n";
    copy("edges.kvs");
    ASSERT_EQ(run(script), 0) << screen_;
    expect_wheel_zoom(journal_, dir_ / "zoomed.png", moves);
}

// The status line holds the name of the file opened, whole, also from a deep folder; the
// file of another open replaces it. FLTK shows the same texts.
TEST_F(KaleidonSession, TheStatusLineHoldsTheWholeNameOfAFileInADeepFolder) {
    const std::string deep = "a_folder_with_a_rather_long_name/and_another_one_below_it/structures";
    const std::string script = "file @/" + deep + "/lamno3_nuclear.kvs\ncommand 40003\nfile @/" + deep +
                               "/tavrex_cuprite.kvs\ncommand 40117\nsnapshot 0 @/main.png\ncommand 40007\n";
    auto prepare = [&] {
        fs::create_directories(dir_ / deep);
        for (const char* f : {"lamno3_nuclear.kvs", "tavrex_cuprite.kvs"})
            fs::copy_file(data + f, dir_ / deep / f, fs::copy_options::overwrite_existing);
    };
    auto expect_status = [&] {
        std::vector<std::string> shown;
        for (const std::string& t : puts(1006))
            if (shown.empty() || shown.back() != t) shown.push_back(t);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2], (dir_ / deep / "lamno3_nuclear.kvs").string());
        EXPECT_EQ(shown.back(), (dir_ / deep / "tavrex_cuprite.kvs").string());
    };
    prepare();
    ASSERT_EQ(run(script), 0) << screen_;
    expect_status();
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    prepare();
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    expect_status();
}

// The manual is the suite folder's page of the viewer (KORVANE); without KORVANE there is
// none.
TEST_F(KaleidonSession, TheManualIsThePageOfTheSuiteFolder) {
    ASSERT_EQ(run_with_environment("command 40024\ncommand 40007\n", "KORVANE=/opt/korvane "), 0) << screen_;
    const auto help = calls("WHelpFile");
    ASSERT_EQ(help.size(), 1u);
    for (const auto& l : help) EXPECT_NE(l.find("\"/opt/korvane/Html/kaleidon.html\""), std::string::npos) << l;
    ASSERT_EQ(run("command 40024\ncommand 40007\n"), 0) << screen_;
    EXPECT_TRUE(calls("WHelpFile").empty());
}

// The credits close by their only button, captioned OK but sent as Cancel (as by their close
// box); an OK message (the Enter key) applies nothing and leaves them open. The axes dialog
// shows the glyph's origin, -0.30 of the cell on each axis. FLTK gives the same journal.
TEST_F(KaleidonSession, TheCreditsCloseByTheirOkAndTheAxesDialogShowsTheGlyphsOrigin) {
    const std::string script = "command 40009\nin 108 button 1\nin 108 button 2\ncommand 40009\nin 108 button 2\n"
                               "command 40023\ncommand 40007\n";
    auto expect_session = [&] {
        std::vector<int> hidden;
        for (const auto& l : calls("WDialogHide"))
            if (int_arg(l, "dialog") == 108) hidden.push_back(int_arg(l, "dialog"));
        EXPECT_EQ(hidden.size(), 2u);  // by the button twice, never by the OK message
        for (int f : {1041, 1043, 1062}) {
            const std::string put = "WDialogPutReal field=" + std::to_string(f) + " value=\"-0.3\"";
            EXPECT_NE(std::find(journal_.begin(), journal_.end(), put), journal_.end()) << f;
        }
    };
    ASSERT_EQ(run(script), 0) << screen_;
    expect_session();
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    const std::vector<std::string> headless = journal_;
    use("xvfb");
    ASSERT_EQ(run(script, "fltk"), 0) << screen_;
    expect_same_session(headless, journal_);
    expect_session();
}

// Cancel hides the dialog that sent it, the main dialog too, and selects the main dialog
// again.
TEST_F(KaleidonSession, CancelHidesTheSendingDialogAndSelectsTheMainDialog) {
    for (int dialog : {101, 103}) {
        SCOPED_TRACE(dialog);
        const std::string open = dialog == 103 ? "command 40025\n" : "";
        ASSERT_EQ(run(open + "in " + std::to_string(dialog) + " button 2\ncommand 40007\n"), 0) << screen_;
        std::size_t hide = journal_.size();
        for (std::size_t i = 0; i < journal_.size(); ++i)
            if (call_is(journal_[i], "WDialogHide") && int_arg(journal_[i], "dialog") == dialog) hide = i;
        ASSERT_LT(hide, journal_.size());
        ASSERT_GT(hide, 0u);
        EXPECT_TRUE(call_is(journal_[hide - 1], "WDialogSelect") && int_arg(journal_[hide - 1], "dialog") == dialog)
            << journal_[hide - 1];
        ASSERT_LT(hide + 1, journal_.size());
        EXPECT_TRUE(call_is(journal_[hide + 1], "WDialogSelect") && int_arg(journal_[hide + 1], "dialog") == 101)
            << journal_[hide + 1];
    }
}

// The place of a field of a dialog as the kit lays the resources out (pixels).
const gui::Field_Template* field_of(int dialog, int field) {
    static const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    for (const auto& d : set.dialogs)
        if (d.id == dialog)
            for (const auto& f : d.fields)
                if (f.id == field) return &f;
    return nullptr;
}

// The look of the dialogs: the bond list on pink, the symbol field of the symmetry dialog on
// light cyan, its label in dark blue and its information labels in teal, on both backends.
TEST_F(KaleidonSession, TheDialogsShowTheirFieldsAndLabelsInTheirColours) {
    const std::string script = "command 40016\ndialogsnapshot 112 @/bonds.png\ncommand 40013\n"
                               "dialogsnapshot 102 @/symmetry.png\ncommand 40007\n";
    auto pixel = [](const gui::Raster& r, int x, int y) { return r.pixels[std::size_t(y) * r.width + x] & 0xFFFFFF; };
    // Pixels of a label's box whose colour leans to the given one (anti-aliased text).
    auto leaning = [](const gui::Raster& r, const gui::Field_Template& f, bool teal) {
        int n = 0;
        for (int y = f.y; y < f.y + f.height && y < r.height; ++y)
            for (int x = f.x; x < f.x + f.width && x < r.width; ++x) {
                const std::uint32_t p = r.pixels[std::size_t(y) * r.width + x];
                const int red = int(p >> 16 & 255), green = int(p >> 8 & 255), blue = int(p & 255);
                if (teal ? green > red + 60 && blue > red + 60 && std::abs(green - blue) < 30
                         : blue > red + 60 && blue > green + 60)
                    ++n;
            }
        return n;
    };
    for (const char* backend : {"headless", "fltk"}) {
        SCOPED_TRACE(backend);
        if (std::string(backend) == "fltk") {
            if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
            use("xvfb");
        }
        ASSERT_EQ(run(script, backend), 0) << screen_;
        gui::Raster bonds, symmetry;
        ASSERT_TRUE(gui::read_png((dir_ / "bonds.png").string(), bonds));
        ASSERT_TRUE(gui::read_png((dir_ / "symmetry.png").string(), symmetry));
        const gui::Field_Template *list = field_of(112, 1139), *symbol = field_of(102, 1008);
        ASSERT_TRUE(list && symbol);
        EXPECT_EQ(pixel(bonds, list->x + list->width - 6, list->y + list->height - 6), 0xFFC1C1u);
        EXPECT_EQ(pixel(symmetry, symbol->x + symbol->width - 6, symbol->y + symbol->height / 2), 0xD2F9FBu);
        EXPECT_GT(leaning(symmetry, *field_of(102, 1007), false), 10);
        for (int label : {1060, 1056, 1058}) EXPECT_GT(leaning(symmetry, *field_of(102, label), true), 10) << label;
        EXPECT_EQ(leaning(symmetry, *field_of(102, 1060), false), 0);
    }
}

// The graphic quality of dialog 117 runs from "Min." to "Max.": the two texts stand below
// the ends of its trackbar, nothing between them, and the shininess trackbar has none; the
// same on both backends, with the same journal.
TEST_F(KaleidonSession, TheGraphicQualityTrackbarShowsMinAndMaxAtItsEnds) {
    const std::string script = "command 40029\ndialogsnapshot 117 @/graphics.png\ncommand 40007\n";
    const gui::Field_Template *quality = field_of(117, 1171), *shininess = field_of(117, 1175);
    ASSERT_TRUE(quality && shininess);
    EXPECT_EQ(quality->end_texts[0], "Min.");
    EXPECT_EQ(quality->end_texts[1], "Max.");
    EXPECT_TRUE(shininess->end_texts[0].empty() && shininess->end_texts[1].empty());
    // Dark pixels of a band of the picture, in the field's coordinates.
    auto dark = [](const gui::Raster& r, const gui::Field_Template& f, int y0, int y1, int x0, int x1) {
        int n = 0;
        for (int y = f.y + y0; y < f.y + y1 && y < r.height; ++y)
            for (int x = f.x + x0; x < f.x + x1 && x < r.width; ++x) {
                const std::uint32_t p = r.pixels[std::size_t(y) * r.width + x];
                n += int(p >> 16 & 255) + int(p >> 8 & 255) + int(p & 255) < 3 * 96;
            }
        return n;
    };
    std::vector<std::string> journals[2];
    int at = 0;
    for (const char* backend : {"headless", "fltk"}) {
        SCOPED_TRACE(backend);
        if (std::string(backend) == "fltk") {
            if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
            use("xvfb");
        }
        ASSERT_EQ(run(script, backend), 0) << screen_;
        journals[at++] = journal_;
        gui::Raster graphics;
        ASSERT_TRUE(gui::read_png((dir_ / "graphics.png").string(), graphics));
        const int row = quality->height - gui::end_text_row, w = quality->width, quarter = w / 4;
        EXPECT_GT(dark(graphics, *quality, row, quality->height, 0, quarter), 5);
        EXPECT_GT(dark(graphics, *quality, row, quality->height, w - quarter, w), 5);
        EXPECT_EQ(dark(graphics, *quality, row, quality->height, quarter + 4, w - quarter - 4), 0);
        EXPECT_EQ(shininess->height, quality->height - gui::end_text_row);
    }
    expect_same_session(journals[0], journals[1]);
}

TEST(KaleidonResources, EveryDialogIsLaidOutWithoutFaults) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    EXPECT_EQ(set.dialogs.size(), 22u);
    for (const auto& d : set.dialogs) {
        const auto faults = gui::layout_faults(d);
        EXPECT_TRUE(faults.empty()) << "dialog " << d.id << ": " << faults.front();
    }
}

// The lamp's position (118) and the axes glyph's position (106) are spinners of reals in
// their formats, and take places on the negative side of each axis.
TEST(KaleidonResources, TheLampAndAxesPositionsAreRealSpinners) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    const struct {
        int dialog, field;
    } cases[] = {{118, 1189}, {118, 1190}, {118, 1191}, {106, 1041}, {106, 1043}, {106, 1062}};
    for (const auto& c : cases) {
        const gui::Field_Template* found = nullptr;
        for (const auto& d : set.dialogs)
            if (d.id == c.dialog)
                for (const auto& f : d.fields)
                    if (f.id == c.field) found = &f;
        ASSERT_NE(found, nullptr) << c.field;
        EXPECT_EQ(found->kind, gui::Field_Kind::Spinner) << c.field;
        EXPECT_TRUE(found->real_values) << c.field;
        EXPECT_LT(found->real_minimum, -0.3) << c.field;
        EXPECT_EQ(found->format, "(F8.2)") << c.field;
    }
}

// The start picture fills dialog 119 (483 x 427 pixels, no caption); the About box shows its picture
// beside the credits.
TEST(KaleidonResources, TheStartAndAboutDialogsShowTheirPictures) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    auto bitmap = [&](int id) -> const gui::Raster* {
        for (const auto& [n, r] : set.bitmaps)
            if (n == id) return &r;
        return nullptr;
    };
    const gui::Raster* start = bitmap(1199);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->width, 483);
    EXPECT_EQ(start->height, 427);
    ASSERT_NE(bitmap(1209), nullptr);
    for (const auto& d : set.dialogs) {
        if (d.id != 119 && d.id != 108) continue;
        const gui::Field_Template* picture = nullptr;
        for (const auto& f : d.fields)
            if (f.kind == gui::Field_Kind::Picture) picture = &f;
        ASSERT_NE(picture, nullptr) << d.id;
        EXPECT_EQ(picture->bitmap, d.id == 119 ? 1199 : 1209);
        if (d.id == 119) {
            EXPECT_FALSE(d.captioned) << "the start picture has no title bar";
            EXPECT_EQ(picture->width, 483);
            EXPECT_EQ(picture->height, 427);
        }
        if (d.id == 108) {
            // The one button of the credits is sent as Cancel: it closes them.
            std::vector<int> buttons;
            for (const auto& f : d.fields)
                if (f.kind == gui::Field_Kind::PushButton) buttons.push_back(f.id);
            EXPECT_EQ(buttons, std::vector<int>{2});
        }
    }
}

// The resources hold the dialogs that the viewer never shows: 104 (the operators' text),
// 121 (magnetic atoms: a tree and a tab) and 122, the six export formats.
TEST(KaleidonResources, TheDialogsNeverShownAreInTheResources) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    std::map<int, const gui::Dialog_Template*> by_id;
    for (const auto& d : set.dialogs) by_id[d.id] = &d;
    ASSERT_TRUE(by_id.count(104) && by_id.count(121) && by_id.count(122) && by_id.count(113));
    EXPECT_EQ(by_id[121]->caption, "Magnetic atoms...");
    EXPECT_EQ(by_id[122]->caption, "Select Graphic Format File");
    std::vector<std::string> formats;
    for (const auto& f : by_id[122]->fields)
        if (f.kind == gui::Field_Kind::Radio) formats.push_back(f.label);
    EXPECT_EQ(formats, (std::vector<std::string>{"PostScript (PS)", "Scalable Vector Graphics (SVG)", "BMP, PCX or PNG",
                                                 "Autocad (DXF)", "Computer Graphics Metafile (CGM)",
                                                 "Windows Metafile (XMF, EMF)"}));
    std::set<int> thermal;
    for (const auto& f : by_id[113]->fields)
        if (f.id != 0) thermal.insert(f.id);
    for (int id = 1086; id <= 1100; ++id) EXPECT_TRUE(thermal.count(id)) << id;
}

// Once the dialogs are loaded, the multiplicity of an atom and the page of displacement
// parameters take nothing from the keyboard.
TEST(KaleidonResources, TheEditingDialogsLoadWithTheirStatesTicksAndStartValues) {
    gui::reset_model();
    std::vector<std::string> faults;
    ASSERT_TRUE(gui::load_resources(gui::resources::kaleidon(), &faults)) << faults.front();
    gui::MainWindowOptions o;
    o.title = "dialogs";
    gui::WindowOpen(o);
    kaleidon::Load_Viewer_Dialogs();
    auto state = [](int dialog, int field) {
        gui::Field_State* f = gui::model().dialogs.at(dialog).field(field);
        return f ? f->state : -1;
    };
    EXPECT_EQ(state(109, 1085), gui::FieldDisabled);
    for (int f = 1086; f <= 1100; ++f) EXPECT_EQ(state(113, f), gui::FieldDisabled) << f;
    EXPECT_EQ(state(109, 1082), gui::FieldEnabled);
    // The symmetry dialog's information fields are read-only; the colour trackbars of the
    // atoms' and bonds' display pages start greyed, with their labels.
    for (int f : {1061, 1057, 1059}) EXPECT_EQ(state(102, f), gui::FieldReadOnly) << f;
    for (int f : {1121, 1122, 1123, 1104, 1124, 1125, 1126, 1105}) EXPECT_EQ(state(114, f), gui::FieldDisabled) << f;
    for (int f : {1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166}) EXPECT_EQ(state(116, f), gui::FieldDisabled) << f;
    // The choices ticked when the dialogs load: neither symbol nor generators, the table's
    // colour, a rule by symbol, shown and in its atoms' colours; the atom not yet shown.
    auto ticked = [](int dialog, int field) { return gui::model().dialogs.at(dialog).field(field)->checked; };
    EXPECT_FALSE(ticked(102, 1009));
    EXPECT_FALSE(ticked(102, 1010));
    EXPECT_TRUE(ticked(114, 1107));
    EXPECT_FALSE(ticked(114, 1101));
    EXPECT_TRUE(ticked(115, 1144));
    EXPECT_TRUE(ticked(116, 1154));
    EXPECT_TRUE(ticked(116, 1157));
    // The distance limits start at 0 and 2 A; the radius spinners have no upper bound.
    EXPECT_DOUBLE_EQ(gui::model().dialogs.at(115).field(1149)->real, 0.0);
    EXPECT_DOUBLE_EQ(gui::model().dialogs.at(115).field(1150)->real, 2.0);
    EXPECT_GT(gui::model().dialogs.at(114).field(1103)->t.real_maximum, 1.0e20);
    EXPECT_EQ(gui::model().dialogs.at(114).field(1103)->t.real_minimum, 0.0);
    gui::reset_model();
}

// Every dialog is wide enough for a window frame to show its caption whole: the caption in
// the usual bold title font (DejaVu Sans Bold, 11 pixels) beside the frame's icon and its
// three buttons (80 pixels).
TEST(KaleidonResources, EveryDialogShowsItsCaptionWholeInItsTitleBar) {
    FT_Face face = gui::draw::font_face(gui::FontSans, gui::StyleBold);
    if (!face) GTEST_SKIP() << "no DejaVu Sans Bold";
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 11), 0);
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    int checked = 0;
    for (const auto& d : set.dialogs) {
        if (d.caption.empty()) continue;
        double width = 0;
        for (char ch : d.caption)
            if (FT_Load_Char(face, FT_ULong(std::uint8_t(ch)), FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x / 64.0;
        EXPECT_GE(d.width, width + 80) << "dialog " << d.id << " \"" << d.caption << "\"";
        ++checked;
    }
    EXPECT_GT(checked, 15);
}

const char* fltk_session =
    "file @/projection.kvs\n"
    "command 40003\n"
    "command 40107\n"
    "mousedown 0 1 300 250\n"
    "mouseup 0 1 300 250\n"
    "file @/projection.png\n"
    "command 40028\n"
    "snapshot 0 @/main.png\n"
    "command 40007\n";

TEST_F(KaleidonSession, UnderXvfbTheFltkBackendDrawsTheSamePictureWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    copy("projection.kvs");
    ASSERT_EQ(run(fltk_session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    expect_projection(dir_ / "projection.png");
    use("xvfb");
    copy("projection.kvs");
    ASSERT_EQ(run(fltk_session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_session(headless, fltk);
    expect_projection(dir_ / "projection.png");
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    EXPECT_GT(r.width, 600);
    EXPECT_GT(r.height, 600);
    EXPECT_EQ(sphere_centres(r).size(), 4u);
}


// The status line of the main dialog is in bold Arial 8.
TEST(KaleidonResources, TheStatusLineIsInBoldArial8) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::kaleidon(), "kaleidon.res");
    const gui::Field_Template* field = nullptr;
    for (const auto& d : set.dialogs)
        if (d.id == 101)
            for (const auto& f : d.fields)
                if (f.id == 1006) field = &f;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->font_family, "Arial");
    EXPECT_EQ(field->font_points, 8);
    EXPECT_TRUE(field->font_bold);
    for (const auto& d : set.dialogs)
        if (d.id == 101) {
            EXPECT_TRUE(gui::layout_faults(d).empty()) << gui::layout_faults(d).front();
        }
}

}  // namespace
