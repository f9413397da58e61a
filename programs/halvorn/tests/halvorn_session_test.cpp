// End-to-end sessions of Halvorn: the built binary in a folder of its own, driven by a script
// of events on the headless backend (and on FLTK under Xvfb); its journal of kit calls, the
// pictures of its main window, its PostScript export and its settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "halvorn_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;
using odx_test::tool_exists;

constexpr const char* catio3_cfl =
    "TITLE CaTiO3 perovskite\n"
    "CELL 5.4405 7.6436 5.3812 90.0 90.0 90.0\n"
    "SPGR  P n m a\n"
    "Atom   Ca1    Ca     0.0065  0.25    0.9935  0.55  0.5\n"
    "Atom   Ti1    Ti     0.0     0.0     0.5     0.32  0.5\n"
    "Atom   O1     O      0.5711  0.25    0.0707  0.60  0.5\n"
    "Atom   O2     O      0.2897  0.0373  0.7108  0.65  1.0\n"
    "RADIATION neutrons\n"
    "D_MIN 1.5\n";

constexpr const char* nacl_cfl =
    "TITLE NaCl\n"
    "CELL 5.64 5.64 5.64 90 90 90\n"
    "SPGR F m -3 m\n"
    "Atom Na Na 0 0 0 0.5 0.02083\n"
    "Atom Cl Cl 0.5 0.5 0.5 0.5 0.02083\n"
    "D_MIN 1.2\n";

struct Picture {
    gui::Raster r;
    long count(std::uint32_t rgb) const { return std::count(r.pixels.begin(), r.pixels.end(), rgb); }
    long count_in(std::uint32_t rgb, int x0, int y0, int x1, int y1) const {
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (r.pixels[static_cast<std::size_t>(y) * r.width + x] == rgb) ++n;
        return n;
    }
    // Dots of one colour: pixels of it whose left and upper neighbours are of another.
    long dots_in(std::uint32_t rgb, int x0, int y0, int x1, int y1) const {
        auto at = [&](int x, int y) { return r.pixels[static_cast<std::size_t>(y) * r.width + x]; };
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) == rgb && (x == 0 || at(x - 1, y) != rgb) && (y == 0 || at(x, y - 1) != rgb)) ++n;
        return n;
    }
    std::set<std::uint32_t> colours() const { return {r.pixels.begin(), r.pixels.end()}; }
};

// Reads a snapshot and keeps a copy in the build tree (pictures/) to be looked at.
Picture picture(const fs::path& png) {
    std::error_code ec;
    fs::create_directories(HALVORN_PICTURES, ec);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::copy_file(png, fs::path(HALVORN_PICTURES) / (std::string(info->name()).substr(0, 40) + "_" + png.parent_path().filename().string() + "_" + png.filename().string()),
                  fs::copy_options::overwrite_existing, ec);
    Picture p;
    EXPECT_TRUE(gui::read_png(png.string(), p.r)) << png;
    return p;
}

// The kit's pixels are 0xRRGGBB.
constexpr std::uint32_t pixel(int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

class HalvornSession : public odx_test::Window_Session_Test {
protected:
    HalvornSession() : Window_Session_Test(HALVORN_PATH) {}
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
};

TEST_F(HalvornSession, PlaneViewOfTheCalculatedIntensitiesDrawsSpotsNetAndLegend) {
    write("catio3.cfl", catio3_cfl);
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40013\n"
        "snapshot 0 @/observed.png\n"
        "command 40014\n"
        "command 40109\n"
        "snapshot 0 @/calculated.png\n"
        "command 40008\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    EXPECT_TRUE(boxes().empty());
    // The title of the c* layer and the status bar.
    EXPECT_FALSE(calls("IGrCharOut").empty());
    bool title = false, cell = false, group = false;
    for (const auto& l : calls("IGrCharOut")) title = title || text_arg(l, "text") == "L= 0";
    for (const auto& l : calls("WindowStatusBarString")) {
        cell = cell || text_arg(l, "text") == "      5.4405      7.6436      5.3812   90.00   90.00   90.00";
        group = group || text_arg(l, "text") == "P n m a";
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(cell);
    EXPECT_TRUE(group);
    // The axes legend is drawn in the kit's colour "white", which the kit takes.
    int legends = 0;
    for (const auto& l : calls("IGrColourName"))
        if (text_arg(l, "colour") == "white") {
            ++legends;
            EXPECT_EQ(l.find("error="), std::string::npos) << l;
        }
    EXPECT_GE(legends, 2);
    // Seven parts in shares of the bar, the three labels plain and their values framed.
    const auto parts = calls("WindowStatusBarParts");
    ASSERT_FALSE(parts.empty());
    for (const auto& l : parts) {
        EXPECT_EQ(text_arg(l, "widths"), "900,5000,720,850,290,600,-1");
        EXPECT_EQ(text_arg(l, "styles"), "0,1,0,1,0,1,0");
    }

    const Picture observed = picture(dir_ / "observed.png");
    const Picture calc = picture(dir_ / "calculated.png");
    // The main window at the kit's default size, 80 % of the screen (1280 x 1024), and place.
    const auto opened = calls("WindowOpen");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(text_arg(opened[0], "title"), "Halvorn Program");
    EXPECT_EQ(int_arg(opened[0], "width"), 1024);
    EXPECT_EQ(int_arg(opened[0], "height"), 819);
    EXPECT_EQ(opened[0].find(" x="), std::string::npos) << opened[0];
    ASSERT_EQ(calc.r.width, 1024);
    // Black background, red net with its two blue edges at the origin, yellow title.
    EXPECT_GT(calc.count(pixel(0, 0, 0)), calc.r.width * calc.r.height / 2);
    EXPECT_GT(calc.count(pixel(255, 0, 0)), 3000);
    EXPECT_GT(calc.count(pixel(0, 0, 255)), 50);
    EXPECT_GT(calc.count_in(pixel(255, 255, 0), calc.r.width * 3 / 4, 0, calc.r.width, calc.r.height / 4), 20);
    EXPECT_EQ(observed.count(pixel(255, 0, 0)), 0) << "no net before 40109";
    // Observed values are all zero (no reflection file): one level, the green of level 1.
    // Calculated values spread over the level colours, the strongest spots the largest.
    const std::uint32_t levels[] = {pixel(0, 255, 0),     pixel(0, 0, 251),     pixel(23, 23, 255),  pixel(62, 62, 255),
                                    pixel(31, 131, 184),  pixel(78, 176, 214),  pixel(128, 128, 255), pixel(3, 222, 222),
                                    pixel(103, 254, 213), pixel(10, 245, 169), pixel(10, 245, 128), pixel(16, 248, 33),
                                    pixel(135, 222, 18),  pixel(199, 247, 53), pixel(234, 234, 0),  pixel(255, 255, 0),
                                    pixel(255, 62, 62),   pixel(255, 60, 60)};
    int observed_levels = 0, calc_levels = 0;
    for (auto c : levels) {
        // The yellow title in the top right corner (and the edges of its letters) aside.
        const int w = observed.r.width, h = observed.r.height;
        observed_levels += observed.count(c) - observed.count_in(c, w * 3 / 4, 0, w, h / 4) > 0;
        calc_levels += calc.count(c) > 5;
    }
    EXPECT_LE(observed_levels, 1);
    EXPECT_GE(calc_levels, 5);
    // The journal: one spot per reflection of the layer l = 0 at a node, radii by level.
    std::set<std::string> radii;
    bool after = false;
    for (const auto& l : journal_) {
        if (l.rfind("WMenuSetState item=40014", 0) == 0) after = true;
        if (after && odx_test::call_is(l, "IGrCircle")) radii.insert(text_arg(l, "radius"));
    }
    EXPECT_GE(radii.size(), 6u);

    // PostScript export of the plane view, rasterised by Ghostscript when it is there.
    ASSERT_TRUE(fs::exists(dir_ / "catio3.ps"));
    const std::string ps = odx_test::file_text((dir_ / "catio3.ps").string());
    EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
    if (!tool_exists("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    const std::string command = "cd '" + dir_.string() + "' && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 "
                                "-sOutputFile=export.png catio3.ps > gs.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << odx_test::file_text((dir_ / "gs.txt").string());
    const Picture exported = picture(dir_ / "export.png");
    ASSERT_GT(exported.r.width, 100);
    EXPECT_GT(exported.colours().size(), 4u) << "net, nodes and spots reach the page";
    long red = 0;
    for (auto p : exported.r.pixels) red += ((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 80 && (p & 255) < 80;
    EXPECT_GT(red, 200);
}

// A plane view opens on the observed intensities, also without a data file (then nothing
// is observed and every spot has the least size); I_Calc shows the calculated ones.
TEST_F(HalvornSession, ThePlaneViewOpensOnTheObservedIntensities) {
    write("catio3.cfl", catio3_cfl);
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\nsnapshot 0 @/opened.png\ncommand 40014\n"
                  "snapshot 0 @/calculated.png\ncommand 40113\n"),
              0)
        << screen_;
    const auto opened_at = std::find(journal_.begin(), journal_.end(), "WMenuSetState item=40013 kind=2 value=1");
    const auto calc_at = std::find(journal_.begin(), journal_.end(), "WMenuSetState item=40014 kind=2 value=1");
    ASSERT_NE(opened_at, journal_.end());
    ASSERT_NE(calc_at, journal_.end());
    EXPECT_LT(opened_at, calc_at);
    const Picture opened = picture(dir_ / "opened.png"), calc = picture(dir_ / "calculated.png");
    EXPECT_FALSE(opened.r.pixels == calc.r.pixels) << "the opened view is the calculated one";
    // Spots of several sizes, not one-pixel dots: many circle radii.
    std::set<std::string> radii;
    for (const auto& l : calls("IGrCircle")) radii.insert(text_arg(l, "radius"));
    EXPECT_GE(radii.size(), 6u);

    use("observed");
    write("catio3.cfl", std::string(catio3_cfl) + "HKLFIL catio3.hkl\n");
    write("catio3.hkl", "1 0 1 35.0 1.0\n0 2 0 12.0 0.5\n2 0 0 50.0 2.0\n");
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\ncommand 40113\n"), 0) << screen_;
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WMenuSetState item=40013 kind=2 value=1"), journal_.end());
    EXPECT_EQ(std::find(journal_.begin(), journal_.end(), "WMenuSetState item=40014 kind=2 value=1"), journal_.end());
}

// Ctrl+O of the main window's accelerator table opens a file as the Open command does; the
// status bar's cell is the (3F12.4,3F8.2) line with its trailing blanks cut.
TEST_F(HalvornSession, CtrlOOpensAFileAndTheStatusBarShowsTheCellAsFormatted) {
    write("catio3.cfl", catio3_cfl);
    ASSERT_EQ(run("key o ctrl\nfile @/catio3.cfl\ncommand 40113\n"), 0) << screen_;
    std::string cell;
    for (const auto& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 2) cell = text_arg(l, "text");
    EXPECT_EQ(cell, "      5.4405      7.6436      5.3812   90.00   90.00   90.00");
}

// The metafile export sets option 27 to 2 and the orientation (option 5) to 1 before it
// starts; the PostScript export only the orientation. Both draw the plane view.
TEST_F(HalvornSession, TheExportsSetTheirHardCopyOptionsBeforeTheyStart) {
    write("catio3.cfl", catio3_cfl);
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\ncommand 40008\ncommand 40009\ncommand 40113\n"), 0) << screen_;
    std::vector<std::string> seen;
    for (const auto& l : journal_) {
        if (odx_test::call_is(l, "IGrHardcopySelect"))
            seen.push_back("device " + std::to_string(int_arg(l, "device")));
        if (odx_test::call_is(l, "IGrHardcopyOptions"))
            seen.push_back(std::to_string(int_arg(l, "option")) + "=" + std::to_string(int_arg(l, "value")));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"device 2", "5=1", "device 11", "27=2", "5=1"}));
}

// A layer without nodes (a d_min beyond every lattice spacing) still gets a view of finite
// units, the window's centre on the origin, and no message.
TEST_F(HalvornSession, APlaneWithoutNodesGetsAViewOfFiniteUnits) {
    write("sparse.cfl", "TITLE sparse\nCELL 3 3 3 90 90 90\nSPGR P 1\nAtom A1 C 0 0 0 0.5 1\nD_MIN 4.0\n");
    ASSERT_EQ(run("command 40007\nfile @/sparse.cfl\ncommand 40113\n"), 0) << screen_;
    const auto units = calls("IGrUnits");
    ASSERT_FALSE(units.empty());
    for (const auto& l : units) {
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
        for (const std::string k : {"left", "right", "bottom", "top"}) {
            const auto at = l.find(" " + k + "=");
            ASSERT_NE(at, std::string::npos) << l;
            EXPECT_TRUE(std::isfinite(std::strtod(l.c_str() + at + k.size() + 2, nullptr))) << l;
        }
    }
}

// A file of measured angles opens the 3-D view with its points shown: the observed
// reflections checked, their points drawn.
TEST_F(HalvornSession, AnAngleFileOpensTheThreeDimensionalViewWithItsPointsShown) {
    // No atoms: no reflections of a structure, only the measured points.
    write("angles.cfl", "TITLE measured\nCELL 5.4405 7.6436 5.3812 90.0 90.0 90.0\nSPGR P n m a\nD_MIN 1.5\n"
                        "DIFGEOM 0\nANGFIL angles.dat\n");
    write("angles.dat", "10.0 0.0 0.0\n15.0 30.0 45.0\n20.0 60.0 90.0\n");
    ASSERT_EQ(run("command 40007\nfile @/angles.cfl\ncommand 40113\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WToolbarSetState button=40112 kind=2 value=1"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WToolbarSetState button=40105 kind=2 value=1"), journal_.end());
}

const std::string trackbar_session =
    "command 40007\n"
    "file @/nacl.cfl\n"
    "command 40112\n"
    "command 40024\n"
    "in 115 trackbar 1057 10\n"
    "snapshot 0 @/stretched.png\n"
    "in 115 field 1512 1\n"
    "in 115 button 2\n"
    "command 40113\n";

// The cell's values stand at the centre of the trackbars' range when the dialog opens: a
// trackbar left at the start of its range (-50) would halve its parameter at the first step.
TEST_F(HalvornSession, TheCellChangeDialogOpensWithEveryTrackbarAtTheCellsOwnValue) {
    write("nacl.cfl", nacl_cfl);
    ASSERT_EQ(run("command 40007\nfile @/nacl.cfl\ncommand 40112\ncommand 40024\ncommand 40113\n"), 0) << screen_;
    std::map<int, int> at;
    for (const auto& l : calls("WDialogPutTrackbar")) at[int_arg(l, "field")] = int_arg(l, "value");
    for (int field = 1057; field <= 1062; ++field) {
        ASSERT_TRUE(at.count(field)) << "trackbar " << field << " left where the kit starts it";
        EXPECT_EQ(at[field], 0) << field;
    }
}

TEST_F(HalvornSession, TrackbarOfACubicCellStretchesAllThreeEdgesAndRedraws) {
    write("nacl.cfl", nacl_cfl);
    ASSERT_EQ(run(trackbar_session), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    // +10 on the trackbar of a: a, b and c become 5.64 * 1.1, the other two trackbars follow.
    std::vector<std::string> a, b, c;
    for (const auto& l : calls("WDialogPutReal")) {
        if (int_arg(l, "field") == 1051) a.push_back(text_arg(l, "text"));
        if (int_arg(l, "field") == 1052) b.push_back(text_arg(l, "text"));
        if (int_arg(l, "field") == 1053) c.push_back(text_arg(l, "text"));
    }
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(odx_test::trim(a.back()), "6.2040");
    EXPECT_EQ(odx_test::trim(b.back()), "6.2040");
    EXPECT_EQ(odx_test::trim(c.back()), "6.2040");
    int followers = 0;
    for (const auto& l : calls("WDialogPutTrackbar"))
        if ((int_arg(l, "field") == 1058 || int_arg(l, "field") == 1059) && int_arg(l, "value") == 10) ++followers;
    EXPECT_EQ(followers, 2);
    bool status = false;
    for (const auto& l : calls("WindowStatusBarString"))
        status = status || text_arg(l, "text") == "      6.2040      6.2040      6.2040   90.00   90.00   90.00";
    EXPECT_TRUE(status);
    // The 3-D view is drawn again after the trackbar moved.
    std::size_t moved = 0, put_after = 0;
    for (std::size_t i = 0; i < journal_.size(); ++i) {
        if (journal_[i].rfind("WDialogGetTrackbar", 0) == 0) moved = i;
        if (moved && odx_test::call_is(journal_[i], "WBitmapPut")) put_after = i;
    }
    EXPECT_GT(moved, 0u);
    EXPECT_GT(put_after, moved);
    // Fine on gamma: its trackbar back to 0, its labels 20 %.
    bool fine = false;
    for (const auto& l : calls("WDialogPutString")) fine = fine || (int_arg(l, "field") == 1519 && text_arg(l, "text") == "+20%");
    EXPECT_TRUE(fine);
    // The picture: black with the points and the axes of the cell.
    const Picture p = picture(dir_ / "stretched.png");
    EXPECT_GT(p.count(pixel(0, 0, 0)), p.r.width * p.r.height / 2);
    EXPECT_GT(p.count(pixel(0, 255, 0)), 50) << "points at level 1 and the green c* axis";
    EXPECT_GT(p.count(pixel(0, 0, 255)), 10) << "the a* axis";
    // The settings file names the folder the program ran in.
    const std::string settings = odx_test::file_text((dir_ / ".qvt" / "halvorn.set").string());
    EXPECT_EQ(settings, "! Last Working Directory \n  LastDirectory = " + fs::canonical(dir_).string() + "\n   \n");
}

// A focus move between two fields (the field entered being 0 when the focus goes to no
// field) is not a change: the dialog reads nothing and the view is not drawn again.
TEST_F(HalvornSession, AFocusMoveOfTheCellChangeDialogIsNoChange) {
    write("nacl.cfl", nacl_cfl);
    const std::string open = "command 40007\nfile @/nacl.cfl\ncommand 40112\ncommand 40024\n";
    const std::string moves[] = {"in 115 focus 1057 0\n", "in 115 focus 1057 1058\n", "in 115 focus 1051 0\n"};
    for (const std::string& move : moves) {
        ASSERT_EQ(run(open + move + "command 40113\n"), 0) << screen_;
        EXPECT_TRUE(calls("WDialogGetTrackbar").empty()) << move;
        std::size_t last_put = 0, opened = 0;
        for (std::size_t i = 0; i < journal_.size(); ++i) {
            if (odx_test::call_is(journal_[i], "WBitmapPut")) last_put = i;
            if (odx_test::call_is(journal_[i], "WDialogPutTrackbar")) opened = i;
        }
        EXPECT_LT(last_put, opened) << move << ": drawn again after the focus moved";
    }
    // The same field changing is a change: its trackbar is read.
    ASSERT_EQ(run(open + "in 115 trackbar 1057 10\ncommand 40113\n"), 0) << screen_;
    EXPECT_FALSE(calls("WDialogGetTrackbar").empty());
}

constexpr const char* triclinic_cfl =
    "TITLE triclinic lattice\n"
    "CELL 5.1 6.3 7.2 83.0 97.0 104.0\n"
    "SPGR P 1\n"
    "Atom Fe1 Fe 0.1 0.2 0.3 0.5 1.0\n"
    "Atom O1 O 0.4 0.1 0.7 0.5 1.0\n"
    "D_MIN 1.5\n";

// One picture of the plane view in the journal: the edges of its net that leave the origin
// (blue) and the circles of its nodes (radius 0.1) and of its spots.
struct Plane_Frame {
    std::vector<std::array<double, 4>> blue_edges;
    std::vector<std::array<double, 2>> nodes, spots;
};

std::vector<Plane_Frame> plane_frames(const std::vector<std::string>& journal) {
    std::vector<Plane_Frame> frames;
    bool blue = false;
    for (const auto& l : journal) {
        if (odx_test::call_is(l, "IGrAreaClear")) frames.emplace_back();
        if (frames.empty()) continue;
        if (odx_test::call_is(l, "IGrColourRGB")) blue = int_arg(l, "red") == 0 && int_arg(l, "green") == 0 && int_arg(l, "blue") == 255;
        // A number of the journal, written with or without quotes.
        auto real = [&](const char* key) {
            const std::string start = std::string(" ") + key + "=";
            const std::size_t at = l.find(start);
            if (at == std::string::npos) return std::nan("");
            std::size_t from = at + start.size();
            if (from < l.size() && l[from] == '"') ++from;
            return std::strtod(l.c_str() + from, nullptr);
        };
        if (blue && odx_test::call_is(l, "IGrLine") && real("x1") == 0.0 && real("y1") == 0.0)
            frames.back().blue_edges.push_back({real("x1"), real("y1"), real("x2"), real("y2")});
        if (odx_test::call_is(l, "IGrCircle")) {
            const std::array<double, 2> p{real("x"), real("y")};
            (real("radius") == 0.1 ? frames.back().nodes : frames.back().spots).push_back(p);
        }
    }
    return frames;
}

// The numpy nodes and net of one cell of cell_change_nodes.txt.
struct Layer_Expectation {
    double astar = 0, bx = 0, by = 0;
    std::vector<std::array<double, 2>> nodes;
};

Layer_Expectation layer_expectation(const std::string& cell) {
    std::ifstream in(fs::path(HALVORN_DATA) / "cell_change_nodes.txt");
    Layer_Expectation e;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string kind, name;
        s >> kind >> name;
        if (name != cell) continue;
        if (kind == "net") s >> e.astar >> e.bx >> e.by;
        if (kind == "node") {
            int h = 0, k = 0;
            double x = 0, y = 0;
            s >> h >> k >> x >> y;
            e.nodes.push_back({x, y});
        }
    }
    return e;
}

// A picture of the plane view against the numpy layer of a cell: the net's two edges from
// the origin give the scale, and every node and every spot stands on a node of the layer
// at that scale, every node of the layer drawn.
void expect_layer_of(const Plane_Frame& f, const std::string& cell) {
    const Layer_Expectation e = layer_expectation(cell);
    ASSERT_GT(e.nodes.size(), 30u) << cell;
    ASSERT_EQ(f.blue_edges.size(), 2u) << cell;
    const double scale = f.blue_edges[0][2] / e.astar;
    EXPECT_NEAR(f.blue_edges[0][3], 0.0, 1e-6) << cell;
    EXPECT_NEAR(f.blue_edges[1][2], e.bx * scale, 2e-4 * scale) << cell << ": the net's b* edge";
    EXPECT_NEAR(f.blue_edges[1][3], e.by * scale, 2e-4 * scale) << cell << ": the net's b* edge";
    auto off_layer = [&](const std::array<double, 2>& p) {
        double best = 1e9;
        for (const auto& n : e.nodes) best = std::min(best, std::hypot(p[0] / scale - n[0], p[1] / scale - n[1]));
        return best;
    };
    EXPECT_EQ(f.nodes.size(), e.nodes.size()) << cell;
    double worst = 0;
    for (const auto& p : f.nodes) worst = std::max(worst, off_layer(p));
    EXPECT_LT(worst, 2e-4) << cell << ": a node off the layer (1/A)";
    ASSERT_FALSE(f.spots.empty()) << cell;
    worst = 0;
    for (const auto& p : f.spots) worst = std::max(worst, off_layer(p));
    EXPECT_LT(worst, 2e-4) << cell << ": a spot off the layer's nodes (1/A)";
}

// The dynamic cell change in the plane view: a value typed and Tab, taken with the next
// trackbar move; then the view in b* and again in c*, which builds the layer anew.
const std::string cell_change_session =
    "command 40007\n"
    "file @/tric.cfl\n"
    "command 40014\n"
    "command 40109\n"
    "snapshot 0 @/start.png\n"
    "command 40024\n"
    "snapshot 0 @/opened.png\n"
    "in 115 field 1051 6.0\n"
    "in 115 focus 1051 1052\n"
    "snapshot 0 @/tabbed.png\n"
    "in 115 trackbar 1062 10\n"
    "snapshot 0 @/typed.png\n"
    "command 40101\n"
    "command 40102\n"
    "snapshot 0 @/rebuilt.png\n"
    "in 115 button 2\n"
    "command 40113\n";

void expect_plane_view_takes_the_cell(const std::vector<std::string>& journal, const fs::path& dir) {
    std::string gamma;
    std::vector<std::string> a;
    for (const auto& l : journal) {
        if (!odx_test::call_is(l, "WDialogPutReal")) continue;
        if (int_arg(l, "field") == 1056) gamma = odx_test::trim(text_arg(l, "text"));
        if (int_arg(l, "field") == 1051) a.push_back(odx_test::trim(text_arg(l, "text")));
    }
    EXPECT_EQ(gamma, "114.400");
    EXPECT_EQ(a, (std::vector<std::string>{"5.1000"})) << "the typed a is the user's: the program never rewrites it";
    bool status = false;
    for (const auto& l : journal)
        status = status || (odx_test::call_is(l, "WindowStatusBarString") &&
                            text_arg(l, "text") == "      6.0000      6.3000      7.2000   83.00   97.00  114.40");
    EXPECT_TRUE(status) << "the status bar shows the typed cell";
    // Frames: the opened view, its calculated intensities, the net; none for the typed value,
    // the Tab or the trackbar (a field change draws only the 3-D view, which the plane view
    // has not); then the b* layer and the c* layer built with the working cell.
    std::vector<Plane_Frame> frames = plane_frames(journal);
    ASSERT_GE(frames.size(), 5u);
    std::vector<Plane_Frame> with_net;
    for (const auto& f : frames)
        if (!f.blue_edges.empty()) with_net.push_back(f);
    ASSERT_EQ(with_net.size(), 3u) << "net, b*, c*";
    expect_layer_of(with_net[0], "start");
    expect_layer_of(with_net[2], "typed");
    // Above the status bar (which shows the working cell) the picture stays as it was through
    // the field changes; the layer built anew shows the new cell.
    const Picture opened = picture(dir / "opened.png"), tabbed = picture(dir / "tabbed.png"), typed = picture(dir / "typed.png"),
                  rebuilt = picture(dir / "rebuilt.png");
    const auto drawing = [](const Picture& p) {
        const std::size_t rows = p.r.height > 40 ? std::size_t(p.r.height - 40) : 0;
        return std::vector<std::uint32_t>(p.r.pixels.begin(), p.r.pixels.begin() + std::ptrdiff_t(rows * p.r.width));
    };
    EXPECT_EQ(opened.r.pixels, tabbed.r.pixels);
    EXPECT_EQ(drawing(opened), drawing(typed)) << "a trackbar of the cell redrew the plane view";
    EXPECT_NE(drawing(opened), drawing(rebuilt));
}

// The dynamic cell change in the plane view: the trackbar that takes a value typed into a
// field changes the working cell (its fields and the status bar) but leaves the layer as it
// was drawn; the layer built anew then has its nodes, the spots on them and the net where
// numpy's reciprocal metric of the working cell puts them. FLTK under Xvfb gives the same
// journal.
TEST_F(HalvornSession, ThePlaneViewTakesTheDynamicCellWithTheNextLayerDrawn) {
    write("tric.cfl", triclinic_cfl);
    ASSERT_EQ(run(cell_change_session), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    expect_plane_view_takes_the_cell(journal_, dir_);
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    std::vector<std::string> headless = journal_;
    use("xvfb");
    write("tric.cfl", triclinic_cfl);
    ASSERT_EQ(run(cell_change_session, "fltk"), 0) << screen_;
    std::vector<std::string> fltk = journal_;
    for (auto* j : {&headless, &fltk})
        for (std::string& l : *j)
            for (const char* sub : {"/run", "/xvfb"}) {
                const std::string folder = root_.string() + sub;
                for (std::size_t at = l.find(folder); at != std::string::npos; at = l.find(folder, at)) l.replace(at, folder.size(), "@");
            }
    EXPECT_EQ(fltk, headless);
    expect_plane_view_takes_the_cell(journal_, dir_);
}

TEST_F(HalvornSession, UnderXvfbTheFltkBackendRunsTheTrackbarSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    write("nacl.cfl", nacl_cfl);
    ASSERT_EQ(run(trackbar_session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    write("nacl.cfl", nacl_cfl);
    ASSERT_EQ(run(trackbar_session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    // The two runs' folders stand for one another.
    for (auto* j : {&headless, &fltk})
        for (std::string& l : *j)
            for (const char* sub : {"/run", "/xvfb"}) {
                const std::string folder = root_.string() + sub;
                for (std::size_t at = l.find(folder); at != std::string::npos; at = l.find(folder, at)) l.replace(at, folder.size(), "@");
            }
    EXPECT_EQ(fltk, headless);
    const Picture p = picture(dir_ / "stretched.png");
    EXPECT_GT(p.count(pixel(0, 255, 0)), 50);
}

// The cell fields of the dynamic change keep what is typed within their ranges (lengths 0.5
// to 1000, c from 0.00001, angles 1 to 179): the next trackbar move takes the nearer limit.
TEST_F(HalvornSession, TheDynamicCellFieldsKeepTypedValuesWithinTheirRanges) {
    write("tric.cfl", triclinic_cfl);
    ASSERT_EQ(run("command 40007\nfile @/tric.cfl\ncommand 40014\ncommand 40024\n"
                  "in 115 field 1051 0.1\nin 115 field 1054 0.2\nin 115 field 1053 2000\n"
                  "in 115 trackbar 1062 10\nin 115 button 2\ncommand 40113\n"),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::vector<std::string> cells = [&] {
        std::vector<std::string> t;
        for (const auto& l : calls("WindowStatusBarString"))
            if (int_arg(l, "part") == 2) t.push_back(text_arg(l, "text"));
        return t;
    }();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), "      0.5000      6.3000   1000.0000    1.00   97.00  114.40");
}

TEST_F(HalvornSession, ElectronDiffractionPlanesGiveTheirCellThroughTheAnglesDialog) {
    fs::copy_file(fs::path(HALVORN_DATA) / "ed_monoclinic.eld", dir_ / "mono.eld");
    write("mono.cfl", "TITLE ED planes\nCELL 5 5 5 90 90 90\nSPGR P 1\nD_MIN 1.2\nELDFIL mono.eld\n");
    const std::string script =
        "command 40007\n"
        "file @/mono.cfl\n"
        "snapshot 0 @/ed.png\n"
        "command 40023\n"
        "in 112 button 1066\n"
        "in 112 grid 1043 2 3 check\n"
        "in 112 button 1037\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_NE(screen_.find(" => List of processed Electron Diffraction reciprocal experimental planes"), std::string::npos);
    EXPECT_NE(screen_.find("      0.2444       0.1406      77.0000      90.0000          P"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Printing the list of distinct cells"), std::string::npos) << screen_;
    // The grid of the planes gets the indices of the basis spots and the zone axes.
    int indexed = 0;
    for (const auto& l : calls("WGridPutCellString"))
        if (int_arg(l, "field") == 1043 && int_arg(l, "column") == 6) ++indexed;
    EXPECT_EQ(indexed, 5);
    // The grid keeps its forty rows, whatever the number of planes.
    EXPECT_TRUE(calls("WGridRows").empty());
    // Clearing plane 2 regenerates the spots without it.
    std::vector<std::string> counts;
    for (const auto& line : odx_test::lines_of(screen_))
        if (line.rfind(" => D_min=", 0) == 0) counts.push_back(line);
    ASSERT_EQ(counts.size(), 2u) << screen_;
    EXPECT_NE(counts[0], counts[1]);
    const Picture p = picture(dir_ / "ed.png");
    EXPECT_GT(p.colours().size(), 4u) << "spots coloured by their plane";
}

// "UnCheck all except plane #" leaves checked only the grid row of the typed plane number,
// whether or not a plane was read into it; a number beyond the grid's rows checks nothing.
TEST_F(HalvornSession, UncheckAllExceptPlaneChecksOnlyTheTypedRow) {
    const std::pair<int, std::vector<int>> cases[] = {{3, {3}}, {8, {8}}, {40, {40}}, {41, {}}};
    for (const auto& [k, rows] : cases) {
        use("plane" + std::to_string(k));
        fs::copy_file(fs::path(HALVORN_DATA) / "ed_monoclinic.eld", dir_ / "mono.eld");
        write("mono.cfl", "TITLE ED planes\nCELL 5 5 5 90 90 90\nSPGR P 1\nD_MIN 1.2\nELDFIL mono.eld\n");
        ASSERT_EQ(run("command 40007\nfile @/mono.cfl\ncommand 40023\nin 112 field 1049 " + std::to_string(k) +
                      "\nin 112 field 1048 1\ncommand 40113\n"),
                  0)
            << screen_;
        std::map<int, int> state;
        for (const auto& l : calls("WGridPutCellCheckBox"))
            if (int_arg(l, "field") == 1043 && int_arg(l, "column") == 3) state[int_arg(l, "row")] = int_arg(l, "value");
        std::vector<int> checked;
        for (const auto& [row, on] : state)
            if (on) checked.push_back(row);
        EXPECT_EQ(checked, rows) << "plane number " << k;
        EXPECT_TRUE(calls("ResourceFault").empty()) << k;
    }
}

// The cell determination, from the menu or from the planes dialog, leaves the status bar's
// cell as Open wrote it.
TEST_F(HalvornSession, TheCellDeterminationLeavesTheStatusBarCell) {
    const std::pair<const char*, const char*> cases[] = {
        {"menu", "command 40027\n"},
        {"dialog", "command 40023\nin 112 button 1066\nin 112 button 1037\n"},
    };
    for (const auto& [sub, commands] : cases) {
        use(sub);
        fs::copy_file(fs::path(HALVORN_DATA) / "ed_monoclinic.eld", dir_ / "mono.eld");
        write("mono.cfl", "TITLE ED planes\nCELL 5 5 5 90 90 90\nSPGR P 1\nD_MIN 1.2\nELDFIL mono.eld\n");
        ASSERT_EQ(run(std::string("command 40007\nfile @/mono.cfl\n") + commands + "command 40113\n"), 0) << screen_;
        EXPECT_NE(screen_.find(" => Printing the list of distinct cells"), std::string::npos) << sub << "\n" << screen_;
        std::vector<std::string> cells;
        for (const auto& l : calls("WindowStatusBarString"))
            if (int_arg(l, "part") == 2) cells.push_back(text_arg(l, "text"));
        EXPECT_EQ(cells, (std::vector<std::string>{"      5.0000      5.0000      5.0000   90.00   90.00   90.00"})) << sub;
    }
}

TEST_F(HalvornSession, DraggingTheThreeDimensionalViewTurnsThePointsAndTheAxes) {
    write("catio3.cfl", catio3_cfl);
    // The drawing surface is the first child window (handle 1). Half the width turns by 90
    // degrees about y: a* (blue, along x) then points away from the screen.
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40014\n"
        "command 40112\n"
        "snapshot 0 @/before.png\n"
        "mousedown 1 1 200 300\n"
        "mousemove 1 650 300 4\n"
        "mouseup 1 1 650 300\n"
        "snapshot 0 @/turned.png\n"
        "command 40120\n"
        "mousedown 1 1 400 300\n"
        "mousemove 1 450 300 4\n"
        "mouseup 1 1 450 300\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const Picture before = picture(dir_ / "before.png");
    const Picture turned = picture(dir_ / "turned.png");
    EXPECT_GT(before.count(pixel(0, 0, 255)), 30) << "a* along x";
    EXPECT_LT(turned.count(pixel(0, 0, 255)), before.count(pixel(0, 0, 255)) / 3) << "a* turned away";
    EXPECT_NE(before.r.pixels, turned.r.pixels);
    // The view is drawn again for the turn and for the translation.
    EXPECT_EQ(calls("WBitmapPut").size(), 3u);
}

TEST_F(HalvornSession, RightClickOnAPlaneNodeShowsTheMeasuredPointsAroundIt) {
    write("catio3.cfl", std::string(catio3_cfl) + "REFFIL points.dat\n");
    std::string points;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j) {
            const double h = 0.1 * i, k = 0.1 * j;
            points += std::to_string(h) + " " + std::to_string(k) + " 0.0 " + std::to_string(100.0 * std::exp(-(h * h + k * k) / 0.05)) + "\n";
        }
    write("points.dat", points);
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "mousedown 1 3 450 340\n"
        "snapshot 2 @/plane_window.png\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    bool title = false;
    for (const auto& l : calls("WindowTitle")) title = title || text_arg(l, "title") == "HKL 0  0  0";
    EXPECT_TRUE(title);
    EXPECT_EQ(calls("IPgContourPlot").size(), 1u);
    // The plane window itself: contour lines of the first level in blue, of the second in green.
    const Picture p = picture(dir_ / "plane_window.png");
    const auto colours = p.colours();
    EXPECT_EQ(colours.count(0x0000FFu), 1u) << "blue";
    EXPECT_EQ(colours.count(0x00FF00u), 1u) << "green";
}

// Grid cells with no measured point near them are blank, not the lowest value: two flat
// patches of different values, far apart, leave no contour line anywhere (a blank taken as
// the lowest value would ring the higher patch).
TEST_F(HalvornSession, ThePlaneWindowLeavesCellsWithoutPointsBlank) {
    write("catio3.cfl", std::string(catio3_cfl) + "REFFIL points.dat\n");
    std::string points;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) {
            const double dh = 0.02 * i, dk = 0.02 * j;
            points += std::to_string(-0.45 + dh) + " " + std::to_string(-0.45 + dk) + " 0.0 10.0\n";
            points += std::to_string(0.39 + dh) + " " + std::to_string(0.39 + dk) + " 0.0 20.0\n";
        }
    write("points.dat", points);
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\nmousedown 1 3 450 340\nsnapshot 2 @/plane_window.png\n"
                  "command 40113\n"),
              0)
        << screen_;
    ASSERT_EQ(calls("IPgContourPlot").size(), 1u);
    EXPECT_EQ(int_arg(calls("WindowOpenChild").at(1), "handle"), 2);
    const Picture p = picture(dir_ / "plane_window.png");
    EXPECT_EQ(p.colours().size(), 1u) << "contour lines drawn";
}

// A file opened after another shows its own data only: the reflections and the measured
// points of the first file do not reach the lattice of the second.
TEST_F(HalvornSession, ASecondFileShowsNoneOfTheFirstFilesData) {
    write("catio3.cfl", std::string(catio3_cfl) + "REFFIL points.dat\n");
    write("points.dat", "0.0 0.0 0.0 100.0\n0.1 0.0 0.0 50.0\n0.0 0.1 0.0 50.0\n-0.1 -0.1 0.0 20.0\n");
    write("cube.cfl", "TITLE empty cube\nCELL 5.0 5.0 5.0 90 90 90\nSPGR P m -3 m\nD_MIN 1.5\n");
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40007\n"
        "file @/cube.cfl\n"
        "snapshot 0 @/cube.png\n"
        "command 40014\n"
        "mousedown 1 3 512 372\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    // After the second file only its nodes are drawn: one radius, no intensity spots.
    std::set<std::string> radii;
    int opened = 0;
    for (const auto& l : journal_) {
        if (odx_test::call_is(l, "WSelectFile")) ++opened;
        if (opened == 2 && odx_test::call_is(l, "IGrCircle")) radii.insert(text_arg(l, "radius"));
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(radii, std::set<std::string>{"0.1"});
    // Every node of the layer l = 0 (|h k 0| <= 1/1.5 in a* = 0.2, the origin left out) shows
    // as a white dot: 36 of them, and no other white in the drawing.
    const Picture cube = picture(dir_ / "cube.png");
    // The window at the kit's default size, 80 % of the 1280 x 1024 screen.
    ASSERT_EQ(cube.r.width, 1024);
    ASSERT_EQ(cube.r.height, 819);
    EXPECT_EQ(cube.dots_in(pixel(255, 255, 255), 150, 60, 880, 780), 36);
    // The plane window of the node finds no measured point of the second file.
    bool title = false;
    for (const auto& l : calls("WindowTitle")) title = title || text_arg(l, "title") == "HKL 0  0  0";
    EXPECT_TRUE(title);
    EXPECT_TRUE(calls("IPgContourPlot").empty());
}

TEST_F(HalvornSession, SettingsFileGivesTheFolderOfTheFileDialog) {
    // Folders with short names: a line of the settings file holds 80 characters.
    const fs::path first = fs::temp_directory_path() / "hv1", second = fs::temp_directory_path() / "hv2";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_LT(second.string().size(), 60u);
    fs::create_directories(dir_ / ".qvt");
    write(".qvt/halvorn.set", "! comment\n  LastDirectory = " + first.string() + "\n\nlastdir=" + second.string() + "\n");
    ASSERT_EQ(run("command 40007\nfile cancel\ncommand 40113\n"), 0) << screen_;
    // The place of the settings file follows the system and the separator that the kit
    // reports, asked before the settings move the working folder (the journal stays in the
    // start folder).
    ASSERT_FALSE(journal_.empty());
    EXPECT_TRUE(odx_test::call_is(journal_[0], "IOsSystem")) << journal_[0];
    ASSERT_GT(journal_.size(), 1u);
    EXPECT_TRUE(odx_test::call_is(journal_[1], "IOsDirSeparator")) << journal_[1];
    const auto dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(text_arg(dialogs[0], "name"), fs::canonical(second).string() + "/*.cfl") << "the later line wins";
    const std::string settings = odx_test::file_text((dir_ / ".qvt" / "halvorn.set").string());
    EXPECT_EQ(settings, "! Last Working Directory \n  LastDirectory = " + fs::canonical(second).string() + "\n   \n");
    fs::remove_all(first);
    fs::remove_all(second);
}

// A settings line is read as its first 80 characters: a longer directory comes back cut
// there, and the file dialog starts in the directory that the cut names.
// The index ranges of the lattice lines go from -25 to 25: a value typed outside them is
// refused and the range keeps its last value.
TEST_F(HalvornSession, ACellRangeOutsideItsLimitsKeepsTheLastRange) {
    write("catio3.cfl", catio3_cfl);
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40112\n"
        "command 40109\n"
        "field 1046 2 1 5\n"
        "field 1046 2 1 100\n"
        "button 1037\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    // Lines of each drawing of the 3-D view: the three axes and the lattice of cell 1.
    std::vector<int> lines;
    int n = 0;
    for (const auto& l : journal_) {
        if (l.rfind("IGrLineTo ", 0) == 0) ++n;
        if (l.rfind("WBitmapPut ", 0) == 0) {
            lines.push_back(n);
            n = 0;
        }
    }
    ASSERT_GE(lines.size(), 3u);
    // h from -3 to 5, k and l from -3 to 3: 7*7 + 7*9 + 9*7 lattice lines.
    const int h5 = 3 + 49 + 63 + 63;
    EXPECT_EQ(lines[lines.size() - 2], h5) << "the range typed within the limits";
    EXPECT_EQ(lines.back(), h5) << "h max 100 taken";
}

// The output screen's heading of a read: an empty line, the framed title, an empty line.
TEST_F(HalvornSession, TheOutputScreenHeadingStandsBetweenEmptyLines) {
    write("catio3.cfl", catio3_cfl);
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\ncommand 40113\n"), 0) << screen_;
    const std::string dashes(49, '-');
    const std::string heading = "\n" + dashes + "\n-----  Output screen of the program Halvorn  -----\n" + dashes + "\n\n";
    const auto at = screen_.find(heading);
    ASSERT_NE(at, std::string::npos) << screen_;
    EXPECT_TRUE(at == 0 || screen_[at - 1] == '\n') << "the line before the heading is not empty";
}

// A d_min of zero or below in the resolution-circles dialog has no sphere: the layer keeps
// its nodes, and a positive one is taken.
TEST_F(HalvornSession, TheCirclesDialogKeepsTheResolutionForAValueOfZeroOrBelow) {
    write("catio3.cfl", catio3_cfl);
    auto nodes_per_drawing = [this] {
        std::vector<int> counts;
        int n = 0;
        for (const auto& l : journal_) {
            if (l.rfind("IGrAreaClear", 0) == 0) {
                counts.push_back(n);
                n = 0;
            }
            if (l.rfind("IGrCircle ", 0) == 0 && text_arg(l, "radius") == "0.1") ++n;
        }
        counts.push_back(n);
        return counts;
    };
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\ncommand 40113\n"), 0) << screen_;
    const int opened = nodes_per_drawing().back();
    ASSERT_GT(opened, 10);
    for (const char* value : {"-2", "0"}) {
        SCOPED_TRACE(value);
        use(std::string("d") + (value[0] == '-' ? "neg" : "zero"));
        write("catio3.cfl", catio3_cfl);
        ASSERT_EQ(run(std::string("command 40007\nfile @/catio3.cfl\ncommand 40012\nfield 1005 ") + value +
                      "\nbutton 1\ncommand 40113\n"),
                  0)
            << screen_;
        EXPECT_EQ(nodes_per_drawing().back(), opened);
        EXPECT_TRUE(boxes().empty());
    }
    use("coarser");
    write("catio3.cfl", catio3_cfl);
    ASSERT_EQ(run("command 40007\nfile @/catio3.cfl\ncommand 40012\nfield 1005 3.0\nbutton 1\ncommand 40113\n"), 0) << screen_;
    EXPECT_LT(nodes_per_drawing().back(), opened);
    EXPECT_GT(nodes_per_drawing().back(), 0);
}

// Close brings the views' check marks and states back to those of the start: after a b*
// view or a zone-axis view, the next file's c* view takes the b* command and keeps its
// layer buttons.
// A cell with long edges is read whole; a plane that would hold more nodes than an int
// counts is refused with a message, and the program goes on.
TEST_F(HalvornSession, APlaneOfTooManyNodesIsRefusedWithAMessage) {
    write("long.cfl", "TITLE long edges\nCELL 90000 90000 5 90 90 90\nSPGR P 1\n");
    write("small.cfl", "CELL 20000 6 7 90 90 90\nSPGR P 1\nDMIN 100\n");
    ASSERT_EQ(run("command 40007\nfile @/long.cfl\ncommand 40007\nfile @/small.cfl\ncommand 40113\n"), 0) << screen_;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("The plane of the view holds about 32401080009 nodes within d_min, more than 2147483647"),
              std::string::npos)
        << boxes()[0];
    // The second file's cell, of an edge of 20000 A, shows its c* layer.
    bool title = false;
    for (const auto& l : calls("IGrCharOut")) title = title || text_arg(l, "text") == "L= 0";
    EXPECT_TRUE(title);
}

// Close changes the states of its own items only (40010 and 40107 disabled, 40117 and 40112
// unchecked and disabled): the direction, intensity and zone-axis states of the closed file
// stay, so b* left checked does nothing in the next file until another direction is chosen.
TEST_F(HalvornSession, CloseSetsTheStatesOfItsOwnItemsOnly) {
    write("catio3.cfl", catio3_cfl);
    const std::string script =
        "command 40007\nfile @/catio3.cfl\n"
        "command 40101\n"
        "command 40103\nbutton 2\n"
        "command 40101\n"
        "command 40010\n"
        "command 40007\nfile @/catio3.cfl\n"
        "command 40101\n"
        "command 40114\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    // Close begins with disabling 40010, and its calls end at the next message taken.
    std::size_t close = journal_.size();
    for (std::size_t i = 0; i < journal_.size(); ++i) {
        const std::string& l = journal_[i];
        if ((odx_test::call_is(l, "WMenuSetState") || odx_test::call_is(l, "WToolbarSetState")) &&
            (int_arg(l, "item") == 40010 || int_arg(l, "button") == 40010) && int_arg(l, "kind") == 1 &&
            int_arg(l, "value") == 0) {
            close = i;
            break;
        }
    }
    ASSERT_LT(close, journal_.size());
    std::set<int> touched;
    for (std::size_t i = close; i < journal_.size(); ++i) {
        const std::string& l = journal_[i];
        if (odx_test::call_is(l, "WMenuSetState")) touched.insert(int_arg(l, "item"));
        if (odx_test::call_is(l, "WToolbarSetState")) touched.insert(int_arg(l, "button"));
        if (odx_test::call_is(l, "WMessage")) break;
    }
    EXPECT_EQ(touched, (std::set<int>{40010, 40107, 40112, 40117}));
    std::vector<std::string> titles;
    for (const auto& l : calls("IGrCharOut")) {
        const std::string t = text_arg(l, "text");
        if (t.rfind("L= ", 0) == 0 || t.rfind("K= ", 0) == 0 || t.rfind("H= ", 0) == 0) titles.push_back(t);
    }
    // c*, b*, the cancelled zone axis redrawn, b* again; then the next file: c*, b* left
    // checked does nothing, a*.
    EXPECT_EQ(titles, (std::vector<std::string>{"L= 0", "K= 0", "K= 0", "K= 0", "L= 0", "H= 0"}));
}

TEST_F(HalvornSession, ASettingsLineIsReadAsItsFirstEightyCharacters) {
    const std::string head = "  LastDirectory = ";
    fs::path base = fs::temp_directory_path() / "hvcut";
    std::string cut = base.string();
    cut += std::string(80 - head.size() - cut.size(), 'x');
    const fs::path kept = cut, named = cut + "_beyond";
    fs::create_directories(kept);
    fs::create_directories(named);
    fs::create_directories(dir_ / ".qvt");
    write(".qvt/halvorn.set", "! Last Working Directory \n" + head + named.string() + "\n   \n");
    ASSERT_EQ(run("command 40007\nfile cancel\ncommand 40113\n"), 0) << screen_;
    const auto dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 1u) << "the dialog did not start in the directory of the first 80 characters";
    EXPECT_EQ(text_arg(dialogs[0], "name"), fs::canonical(kept).string() + "/*.cfl");
    fs::remove_all(kept);
    fs::remove_all(named);
}

// The rows of the XYZ limits are labelled by the resource text.
TEST(HalvornResources, TheXyzLimitsGridLabelsItsRows) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::halvorn(), "halvorn.res");
    std::vector<std::string> labels;
    for (const auto& d : set.dialogs)
        if (d.id == 116)
            for (const auto& f : d.fields)
                if (f.id == 1063) labels = f.row_labels;
    EXPECT_EQ(labels, (std::vector<std::string>{"X", "Y", "Z"}));
}

// The buttons of the three toolbars in their groups: a separator before each group but the
// first.
TEST(HalvornResources, ToolbarButtonsStandInTheirGroups) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::halvorn(), "halvorn.res");
    EXPECT_TRUE(set.faults.empty());
    const std::map<int, std::string> groups = {
        {30101, "40007 40010 | 40115 | 40107 | 40117 40112 | 40108 | 40113"},
        {30102, "40114 40101 40102 | 40103 | 40104 40110 | 40111 | 40105 40106 | 40109"},
        {30103, "40105 40109 | 40118 40116 | 40120 40122 | 40119"},
    };
    for (const auto& [id, expected] : groups) {
        std::string shown;
        for (const auto& [tid, buttons] : set.toolbars) {
            if (tid != id) continue;
            for (const auto& b : buttons) {
                if (!shown.empty()) shown += b.gap_before ? " | " : " ";
                shown += std::to_string(b.id);
                EXPECT_FALSE(b.tooltip.empty()) << b.id;
                // A 24 x 24 picture of the toolbar's strip on every button.
                EXPECT_EQ(b.bitmap, id) << b.id;
                EXPECT_EQ(b.picture_size, 24) << b.id;
            }
        }
        EXPECT_EQ(shown, expected) << "toolbar " << id;
    }
}

// The direction of the zone axis is typed into an empty field beside its label, and the
// resolution circles' d_min field keeps what is typed within 0 and the largest real.
TEST(HalvornResources, TheZoneAxisFieldStartsEmptyBesideItsLabel) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::halvorn(), "halvorn.res");
    EXPECT_TRUE(set.faults.empty());
    bool label = false, field = false, range = false;
    for (const auto& d : set.dialogs)
        for (const auto& f : d.fields) {
            if (d.id == 105 && f.kind == gui::Field_Kind::Label && f.label == "Direction [uvw]:") label = true;
            if (d.id == 105 && f.id == 1034) field = f.initial_text.empty() && f.label.empty();
            if (d.id == 103 && f.id == 1005) range = f.real_bounded && f.real_minimum == 0.0 && f.real_maximum == 3.4e38;
        }
    EXPECT_TRUE(label);
    EXPECT_TRUE(field);
    EXPECT_TRUE(range);
    // The space-group and cell dialogs: each text field beside its label, empty when loaded.
    const std::map<int, std::vector<std::pair<std::string, int>>> labelled = {
        {109, {{"Space Group Symbol or number", 1039}}},
        {111, {{"Cell Parameters (1)", 1042}, {"Cell Parameters (2)", 1043}, {"Cell Parameters (3)", 1045}}}};
    for (const auto& [id, pairs] : labelled)
        for (const auto& d : set.dialogs) {
            if (d.id != id) continue;
            for (const auto& [text, field] : pairs) {
                bool seen = false;
                for (std::size_t i = 0; i + 1 < d.fields.size(); ++i)
                    if (d.fields[i].kind == gui::Field_Kind::Label && d.fields[i].label == text && d.fields[i + 1].id == field &&
                        d.fields[i + 1].initial_text.empty() && d.fields[i + 1].label.empty())
                        seen = true;
                EXPECT_TRUE(seen) << id << " " << text;
            }
        }
}

// The grid of the electron-diffraction planes has a row for each of up to forty planes,
// labelled 1 to 40.
TEST(HalvornResources, TheGridOfThePlanesHasFortyNumberedRows) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::halvorn(), "halvorn.res");
    EXPECT_TRUE(set.faults.empty());
    const gui::Field_Template* grid = nullptr;
    for (const auto& d : set.dialogs)
        if (d.id == 112)
            for (const auto& f : d.fields)
                if (f.id == 1043) grid = &f;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows, 40);
    ASSERT_EQ(grid->row_labels.size(), 40u);
    for (int r = 1; r <= 40; ++r) EXPECT_EQ(grid->row_labels[static_cast<std::size_t>(r - 1)], std::to_string(r));
}

// The ranges of the cells: a label for each cell and the rows of the grid labelled by the
// minimum and the maximum they hold, cell 1 first.
TEST(HalvornResources, TheCellRangesCarryTheirCellAndMinMaxLabels) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::halvorn(), "halvorn.res");
    EXPECT_TRUE(set.faults.empty());
    const gui::Dialog_Template* dialog = nullptr;
    for (const auto& d : set.dialogs)
        if (d.id == 106) dialog = &d;
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> labels;
    const gui::Field_Template* grid = nullptr;
    for (const auto& f : dialog->fields) {
        if (f.kind == gui::Field_Kind::Label) labels.push_back(f.label);
        if (f.id == 1046) grid = &f;
    }
    for (const char* text : {"Cell-1 (range)", "Cell-2 (range)", "Cell-3 (range)"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), text), labels.end()) << text;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->row_labels, (std::vector<std::string>{"Min", "Max", "Min", "Max", "Min", "Max"}));
}

// The zone axis takes the integer parts of the numbers typed: 1.6 -0.7 0 is [1 0 0].
TEST_F(HalvornSession, ZoneAxisTakesTheIntegerPartsOfTheNumbers) {
    write("catio3.cfl", catio3_cfl);
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40103\n"
        "field 1034 1.6 -0.7 0\n"
        "button 1\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    std::string title;
    for (const auto& l : calls("IGrCharOut"))
        if (text_arg(l, "text").rfind("View [uvw]=", 0) == 0) title = text_arg(l, "text");
    EXPECT_EQ(title, "View [uvw]= 1   0   0");
}

// The colour button of a circle puts the chosen colour into the row's colour cell, whether
// or not the circle is used; unchecking the use box then clears the cell.
TEST_F(HalvornSession, ResolutionCircleColourButtonColoursItsCell) {
    write("catio3.cfl", catio3_cfl);
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40012\n"
        "colour 0 255 0\n"
        "grid 1009 3 5 check\n"
        "grid 1009 1 7 check\n"
        "colour 0 0 255\n"
        "grid 1009 1 10 check\n"
        "grid 1009 1 7 check\n"
        "dialogsnapshot 103 @/circles.png\n"
        "button 1\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    // The colour cell without text shows the chosen green as a swatch.
    EXPECT_GT(picture(dir_ / "circles.png").count(pixel(0, 255, 0)), 100);
    std::vector<int> row3, row1;
    for (const auto& l : calls("WGridColourCell")) {
        const int colour = std::stoi(text_arg(l, "colour"));
        if (int_arg(l, "row") == 3 && int_arg(l, "column") == 4) row3.push_back(colour);
        if (int_arg(l, "row") == 1 && int_arg(l, "column") == 9) row1.push_back(colour);
    }
    // Row 3 (unused): only the chosen green. Row 1 of the right half: its slot 6 colour
    // (255, 128, 0) when checked, the chosen blue, then cleared when unchecked.
    EXPECT_EQ(row3, (std::vector<int>{0x00FF00}));
    EXPECT_EQ(row1, (std::vector<int>{0xFF8000, 0x0000FF, -1}));
}

TEST_F(HalvornSession, ZoneAxisResolutionCircleAndARefusedSpaceGroup) {
    write("catio3.cfl", catio3_cfl);
    const std::string script =
        "command 40007\n"
        "file @/catio3.cfl\n"
        "command 40103\n"
        "field 1034 1 1 0\n"
        "button 1\n"
        "command 40012\n"
        "grid 1009 2 7 check\n"
        "field 1009 2 8 2.5\n"
        "button 1\n"
        "command 40111\n"
        "snapshot 0 @/zone.png\n"
        "command 40020\n"
        "field 1039 X 9 9\n"
        "button 1\n"
        "command 40113\n";
    ASSERT_EQ(run(script), 0) << screen_;
    bool title = false;
    for (const auto& l : calls("IGrCharOut")) title = title || text_arg(l, "text") == "View [uvw]= 1   1   0";
    EXPECT_TRUE(title);
    // One circle (the right half's second row): slot 7's red, about the origin.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < journal_.size(); ++i)
        if (journal_[i].rfind("WToolbarSetState button=40111", 0) == 0) shown = i;
    ASSERT_GT(shown, 0u);
    bool red = false, circle = false;
    for (std::size_t i = shown; i < journal_.size(); ++i) {
        if (journal_[i].rfind("IGrColourRGB red=255 green=0 blue=0", 0) == 0) red = true;
        if (red && journal_[i].rfind("IGrCircle x=0 y=0 ", 0) == 0) circle = true;
    }
    EXPECT_TRUE(circle);
    // The refused symbol shows the library's message and leaves the group.
    ASSERT_EQ(boxes().size(), 1u);
    std::string last_group;
    for (const auto& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 4) last_group = text_arg(l, "text");
    EXPECT_EQ(last_group, "P n m a");
    const Picture p = picture(dir_ / "zone.png");
    EXPECT_GT(p.count(pixel(255, 0, 0)), 100);
}

}  // namespace
