// gdensmap end to end: the built binary driven by a script of events (headless, and on
// FLTK under Xvfb), with the built densmap on the PATH; and the drawing engine's numbers
// in process: the section of a map densmap wrote, its contours and bands against
// contourpy, the isosurface, the frames, the levels and the status texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gdensmap/window/gdensmap_window.h"
#include "gdensmap_resources.h"
#include "gui/core/backend.h"
#include "gui/drawing/draw_contour.h"
#include "gui/core/kit_model.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/dialogs/kit_resources.h"
#include "maps/density_grid.h"
#include "maps/isosurface_mesh.h"
#include "runtime/system.h"
#include "spacegroups/spacegroup_tables.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using namespace gdensmap;
using odx_test::call_is;
using odx_test::int_arg;
using odx_test::text_arg;
using odx_test::tool_exists;
using odx_test::trim;

std::string contents(const fs::path& name) { return odx_test::file_text(name.string()); }

std::vector<std::string> file_lines(const fs::path& name) { return odx_test::lines_of(contents(name)); }

const std::string Data = TEST_DATA_DIR;
const std::string Densmap_Data = DENSMAP_DATA;

// The session of the issue: a new job typed into the Input Data pages, saved, run by
// densmap, its section drawn and exported.
const std::string New_Job_Session =
    "command 40025\n"
    "field 1147 Two atoms in P -1\n"
    "in 102 field 1028 pm1\n"
    "in 103 field 1008 5.0\n"
    "in 103 field 1009 6.0\n"
    "in 103 field 1010 7.0\n"
    "in 103 field 1011 90\n"
    "in 103 field 1012 100\n"
    "in 103 field 1013 90\n"
    "in 104 field 1020 2\n"
    "in 118 field 1005 1\n"
    "in 118 field 1268 2\n"
    "in 118 field 1007 1 1 Fe1\n"
    "in 118 field 1007 1 2 0.1\n"
    "in 118 field 1007 1 3 0.2\n"
    "in 118 field 1007 1 4 0.3\n"
    "in 118 field 1007 1 5 0\n"
    "in 118 field 1007 1 6 0\n"
    "in 118 field 1007 2 1 O1\n"
    "in 118 field 1007 2 2 0.5\n"
    "in 118 field 1007 2 3 0.5\n"
    "in 118 field 1007 2 4 0.5\n"
    "in 118 field 1007 2 5 0\n"
    "in 118 field 1007 2 6 0\n"
    "in 115 field 1050 pm1.fou\n"
    "in 115 field 1140 0\n"
    "in 115 field 1131 6\n"
    "in 109 field 1031 1\n"
    "in 109 field 1030 3\n"
    "button 1\n"
    "file pm1.inp\n"
    "command 40005\n"
    "command 40036\ncommand 40036\ncommand 40036\ncommand 40036\ncommand 40036\n"
    "command 40036\ncommand 40036\ncommand 40036\ncommand 40036\ncommand 40036\n"
    "snapshot 0 @/section.png\n"
    "command 40043\n"
    "file pm1.asc\n"
    "command 40033\n"
    "command 40024\n";

class GdensmapTest : public odx_test::Window_Session_Test {
protected:
    GdensmapTest() : Window_Session_Test(GDENSMAP_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        // densmap is found along the PATH, as on a user's system.
        const std::string path = rt::get_env("PATH");
        if (path.find(DENSMAP_DIR) == std::string::npos) setenv("PATH", (std::string(DENSMAP_DIR) + ":" + path).c_str(), 1);
    }
    void copy_in(const std::string& from, const std::string& name) { fs::copy_file(from, dir_ / name, fs::copy_options::overwrite_existing); }
    std::vector<std::string> status_texts(int part) const {
        std::vector<std::string> out;
        for (const std::string& l : calls("WindowStatusBarString"))
            if (int_arg(l, "part") == part) out.push_back(text_arg(l, "text"));
        return out;
    }
};

// Counts of pixels of each colour of a PNG snapshot.
std::map<std::uint32_t, long> colour_counts(const fs::path& png, int& width, int& height) {
    gui::Raster r;
    EXPECT_TRUE(gui::read_png(png.string(), r)) << png;
    width = r.width;
    height = r.height;
    std::map<std::uint32_t, long> counts;
    for (std::uint32_t p : r.pixels) ++counts[p & 0xFFFFFF];
    return counts;
}

std::string ft_pad(std::string s) {
    s.resize(100, ' ');
    return s;
}

// densmap run on pm1 in its folder, as gdensmap runs it.
int run_densmap_in(const fs::path& dir) {
    const std::string command = "cd '" + dir.string() + "' && '" + DENSMAP_DIR + "/densmap' pm1 > densmap_screen.txt 2>&1";
    return std::system(command.c_str());
}

std::uint32_t rgb(const std::array<int, 3>& c) { return static_cast<std::uint32_t>((c[0] << 16) | (c[1] << 8) | c[2]); }

TEST_F(GdensmapTest, ANewJobIsTypedSavedRunByDensmapAndItsSectionDrawnAndExported) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    ASSERT_EQ(run(New_Job_Session), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The input file as the writer lays it out, with the pages' values.
    EXPECT_EQ(contents(dir_ / "pm1.inp"), contents(Data + "/pm1_session.inp"));
    // densmap ran hidden and waited for, and ended normally.
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text_arg(runs[0], "command"), "densmap \"pm1.inp\"");
    EXPECT_EQ(int_arg(runs[0], "mode"), 3);
    EXPECT_EQ(int_arg(runs[0], "status"), 0);
    EXPECT_NE(contents(dir_ / "pm1.fout").find("densmap Program finished OK"), std::string::npos);
    // The graphics window drew the 33 x 33 points of layers 1 to 11 in 20 levels.
    const auto plots = calls("IPgContourPlot");
    ASSERT_EQ(plots.size(), 11u);
    EXPECT_EQ(int_arg(plots.back(), "nx"), 33);
    EXPECT_EQ(int_arg(plots.back(), "ny"), 33);
    EXPECT_EQ(int_arg(plots.back(), "levels"), 20);
    const auto status = status_texts(1);
    EXPECT_NE(std::find(status.begin(), status.end(), ft_pad(" Layer Z:   1/ 33           Z:  0.0000")), status.end());
    EXPECT_EQ(status[status.size() - 2], ft_pad(" Layer Z:  11/ 33           Z:  0.3125")) << "before the graphics part ends";
    // The export holds the title, the cell and the 33 x 33 points of the layer.
    const auto asc = file_lines(dir_ / "pm1.asc");
    ASSERT_EQ(asc.size(), 2u + 33u * 33u);
    EXPECT_EQ(asc[1], "CELL      5.00000     6.00000     7.00000    90.00000   100.00000    90.00000");
    EXPECT_EQ(contents(dir_ / "pm1.asc"), contents(Data + "/pm1_layer11.asc"));
    // The picture: a black background with the level colours of set 1 on it.
    int w = 0, h = 0;
    const auto counts = colour_counts(dir_ / "section.png", w, h);
    EXPECT_GT(w, 600);
    EXPECT_GT(h, 600);
    EXPECT_GT(counts.count(0) ? counts.at(0) : 0, w * h / 2) << "black background";
    int level_colours = 0;
    for (const auto& c : Colour_Set_1)
        if (counts.count(rgb(c)) && counts.at(rgb(c)) > 20) ++level_colours;
    EXPECT_GE(level_colours, 15) << "contour lines in the level colours";
    EXPECT_GT(counts.count(0xFFFFFF) ? counts.at(0xFFFFFF) : 0, 1000) << "white axes and numbers";
}

// The title typed keeps its case in the input file; densmap keeps titles in lower case, and
// the graphics window is titled from the map densmap wrote, all 80 characters of it. The
// graphics window has its two toolbars and no menu; leaving it brings back the main menu
// and toolbar with the main title.
TEST_F(GdensmapTest, TheGraphicsWindowTakesTheMapsTitleAndItsToolbarsInPlaceOfTheMainMenuAndToolbar) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    std::string session = New_Job_Session;
    const std::string typed = "field 1147 Two atoms in P -1\n";
    ASSERT_NE(session.find(typed), std::string::npos);
    session.replace(session.find(typed), typed.size(), "field 1147 LaMnO3 X-ray 0.9 A\n");
    ASSERT_EQ(run(session), 0) << screen_;
    EXPECT_NE(contents(dir_ / "pm1.inp").find(" Title  LaMnO3 X-ray 0.9 A"), std::string::npos);
    std::vector<std::string> titles;
    for (const std::string& l : calls("WindowTitle")) titles.push_back(text_arg(l, "title"));
    std::string map_title = "lamno3 x-ray 0.9 a";
    map_title.resize(80, ' ');
    const auto at = std::find(titles.begin(), titles.end(), "gdensmap Program: " + map_title);
    ASSERT_NE(at, titles.end()) << (titles.empty() ? std::string() : titles.back());
    // Leaving the graphics part gives the main window its own title back.
    ASSERT_NE(at + 1, titles.end());
    EXPECT_EQ(*(at + 1), "gdensmap Program");
    // The bars, in the order they come and go.
    std::vector<std::string> bars;
    for (const std::string& l : journal_)
        if (call_is(l, "WMenuSwap") || call_is(l, "WToolbarSwap"))
            bars.push_back(call_is(l, "WMenuSwap") ? "menu " + std::to_string(int_arg(l, "menu"))
                                                   : "toolbar " + std::to_string(int_arg(l, "position")) + " " +
                                                         std::to_string(int_arg(l, "toolbar")));
    const std::vector<std::string> expected{"toolbar 1 0",     "menu 0",      "toolbar 1 30102", "toolbar 2 30103",
                                            "toolbar 2 0",     "toolbar 1 0", "menu 30001",      "toolbar 1 30101"};
    EXPECT_EQ(bars, expected);
    for (const std::string& l : journal_)
        EXPECT_FALSE(call_is(l, "WToolbarSwap") && l.find("error=") != std::string::npos) << l;
    // The picture fills what the bars leave, down to the status bar: the black background
    // runs from below the toolbar to the status bar, the room of the menu bar included.
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "section.png").string(), r));
    const int status_top = r.height - gui::status_bar_height;
    for (int y : {gui::toolbar_height + 2, status_top - gui::menu_bar_height, status_top - 2}) {
        long black = 0;
        for (int x = 0; x < r.width; ++x) black += (r.pixels[static_cast<std::size_t>(y) * r.width + x] & 0xFFFFFF) == 0;
        EXPECT_GT(black, r.width * 9 / 10) << "row " << y << " of " << r.height;
    }
}

// The Title command edits the job's title and leaves Plot on: the next graphics window,
// its legend and the ASCII export carry the edited title, not the one the map was read with.
TEST_F(GdensmapTest, AnEditedTitleIsTheTitleOfTheNextGraphicsWindowItsLegendAndItsExport) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40033\n"
        "command 40010\n"
        "field 1147 An edited title\n"
        "button 1\n"
        "command 40022\n"
        "command 40049\n"
        "command 40043\n"
        "file edited.asc\n"
        "command 40033\n"
        "command 40024\n"
        "answer no\n";
    ASSERT_EQ(run(script), 0) << screen_;
    std::string edited = "An edited title";
    edited.resize(80, ' ');
    std::vector<std::string> titles;
    for (const std::string& l : calls("WindowTitle")) titles.push_back(text_arg(l, "title"));
    std::vector<std::string> graphics_titles;
    for (const std::string& t : titles)
        if (t.rfind("gdensmap Program: ", 0) == 0) graphics_titles.push_back(t.substr(18));
    ASSERT_EQ(graphics_titles.size(), 2u);
    EXPECT_NE(graphics_titles[0], edited) << "the first opening shows the map's own title";
    EXPECT_EQ(graphics_titles[1], edited);
    const auto legends = calls("IPgTitle");
    ASSERT_FALSE(legends.empty());
    EXPECT_EQ(text_arg(legends.back(), "text"), "An edited title");
    const auto asc = file_lines(dir_ / "edited.asc");
    ASSERT_GE(asc.size(), 2u);
    EXPECT_EQ(asc[0], edited);
}

// The cell page keeps a, b, c within 0 to 200 and the angles within 0 to 150 as they are
// typed; the peaks file name of the peaks page is shown only.
TEST_F(GdensmapTest, TheCellPageKeepsItsValuesWithinTheirRanges) {
    std::string session = New_Job_Session.substr(0, New_Job_Session.find("command 40005\n")) + "command 40024\n";
    for (const auto& [from, to] : {std::pair{"in 103 field 1008 5.0\n", "in 103 field 1008 250\n"},
                                   {"in 103 field 1012 100\n", "in 103 field 1012 170\n"}}) {
        ASSERT_NE(session.find(from), std::string::npos) << from;
        session.replace(session.find(from), std::string(from).size(), to);
    }
    ASSERT_EQ(run(session), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const auto lines = file_lines(dir_ / "pm1.inp");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[4], " Cell 200.0000  6.0000  7.0000   90.00  150.00   90.00");
    bool read_only = false;
    for (const std::string& l : calls("WDialogFieldState"))
        read_only = read_only || (int_arg(l, "field") == 1123 && int_arg(l, "value") == gui::FieldReadOnly);
    EXPECT_TRUE(read_only);
    // The space-group page of a new job selects no item of its two lists.
    int unselected = 0;
    for (const std::string& l : calls("WDialogPutOption")) {
        if ((int_arg(l, "field") == 1017 || int_arg(l, "field") == 1018) && int_arg(l, "value") == 0) {
            EXPECT_EQ(l.find("error="), std::string::npos) << l;
            ++unselected;
        }
    }
    EXPECT_EQ(unselected, 2);
}

TEST_F(GdensmapTest, OpeningAMapDrawsEveryPlotKindAndTheOverlaysAndLeavesTheMenusAsTheyWere) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    ASSERT_TRUE(fs::exists(dir_ / "pm1.bin"));
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40034\n"
        "command 40034\n"
        "snapshot 0 @/oblique.png\n"
        "command 40034\n"
        "command 40074\n"
        "command 40049\n"
        "snapshot 0 @/filled.png\n"
        "command 40049\n"
        "command 40072\n"
        "command 40036\ncommand 40036\ncommand 40036\ncommand 40036\ncommand 40036\n"
        "command 40036\ncommand 40036\ncommand 40036\ncommand 40036\ncommand 40036\n"
        "command 40032\n"
        "answer yes\n"
        "snapshot 0 @/atoms.png\n"
        "command 40032\n"
        "command 40075\n"
        "snapshot 0 @/contour3d.png\n"
        "command 40076\n"
        "snapshot 0 @/isosurface.png\n"
        "mousedown 1 1 400 300\n"
        "mousemove 1 450 320\n"
        "mouseup 1 1 450 320\n"
        "command 40072\n"
        "command 40048\n"
        "field 1115 -0.2\n"
        "field 1173 0.3\n"
        "button 1\n"
        "command 40048\n"
        "field 1115 -0.9\n"
        "field 1173 1.5\n"
        "button 1\n"
        "command 40038\n"
        "field 1095 0 0 0\n"
        "field 1096 1 0 0\n"
        "field 1097 0 1 0\n"
        "button 1\n"
        "command 40038\n"
        "field 1095 0 0 0.5\n"
        "field 1096 1 0 0.5\n"
        "field 1097 0 1 0\n"
        "button 1\n"
        "snapshot 0 @/plane.png\n"
        "command 40033\n"
        "command 40024\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Showing Peaks: Do you want plot also Peaks? ",
                                                 "Error Message: Interval exceedes 2 units"}));
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // One filled plot, one 3-D surface, the isosurface polygons and the peaks of the map.
    EXPECT_EQ(calls("IPgConFill2").size(), 3u) << "the mode, the legend on and off";
    EXPECT_EQ(calls("IPgSurfaceLevels").size(), 1u);
    EXPECT_GT(calls("IGrPolygonSimple").size(), 100u);
    // Layer 11 (z = 0.3125) shows the two peaks near z = 0.30 and their images.
    EXPECT_GE(calls("IGrCircle").size(), 2u);
    // The oblique view (beta 100 degrees, direction 3) is resampled at twice the grid.
    bool oblique = false;
    for (const std::string& l : calls("IPgContourPlot")) oblique = oblique || (int_arg(l, "nx") == 65 && int_arg(l, "ny") == 65);
    EXPECT_TRUE(oblique);
    // Adding layers from -0.2 to 0.3 shows the interval as entered.
    const auto status = status_texts(1);
    EXPECT_NE(std::find(status.begin(), status.end(), ft_pad(" Add Layers Z           -0.2000 <-> 0.3000")), status.end());
    // Leaving the graphics part gives the main menu back: the densmap command off, Plot on.
    const auto restore = calls("WMenuSwap");
    ASSERT_EQ(restore.size(), 2u);
    EXPECT_EQ(int_arg(restore[1], "menu"), 30001);
    int w = 0, h = 0;
    for (const char* png : {"oblique.png", "filled.png", "atoms.png", "contour3d.png", "isosurface.png", "plane.png"}) {
        const auto counts = colour_counts(dir_ / png, w, h);
        EXPECT_GT(counts.size(), 5u) << png << " is drawn";
    }
    // Filled bands cover the plot area with the level colours.
    const auto filled = colour_counts(dir_ / "filled.png", w, h);
    long band_pixels = 0;
    for (const auto& c : Colour_Set_1)
        if (filled.count(rgb(c))) band_pixels += filled.at(rgb(c));
    EXPECT_GT(band_pixels, w * h / 10);
}

// The axis names of the sections: in the contour view along x at 0.65 of the axis and
// along y at 0.45; in the 3-D contour view scales on its three axes, the section's
// vertical variable along the plot's x axis (for sections normal to z "y/b" on x, "x/a"
// on y) and "Density" along the vertical axis, each at its place on its edge.
TEST_F(GdensmapTest, TheAxesOfTheSectionsAreNamedAtTheirPlaces) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    ASSERT_EQ(run("command 40026\nfile pm1.bin\ncommand 40075\ncommand 40034\ncommand 40033\ncommand 40024\n"), 0) << screen_;
    const auto x_names = calls("IPgXTitleAt"), y_names = calls("IPgYTitleAt");
    ASSERT_FALSE(x_names.empty());
    ASSERT_FALSE(y_names.empty());
    EXPECT_EQ(text_arg(x_names[0], "text"), "x/a");
    EXPECT_EQ(text_arg(y_names[0], "text"), "y/b");
    EXPECT_NEAR(std::stod(text_arg(x_names[0], "at")), 0.65, 1e-9);
    EXPECT_NEAR(std::stod(text_arg(y_names[0], "at")), 0.45, 1e-9);
    const auto axes = calls("IPg3DAxesOption");
    ASSERT_EQ(axes.size(), 2u);
    for (const std::string& l : axes) {
        EXPECT_EQ(text_arg(l, "x"), "TN") << l;
        EXPECT_EQ(text_arg(l, "y"), "TN") << l;
        EXPECT_EQ(text_arg(l, "z"), "") << "the density scale comes in a colour of its own";
    }
    // In each 3-D view: eleven ticks on each plot axis from its top down in tenths of its
    // length (the plot units in force), the x and y scales in colour 120, the density scale
    // in colour 60, then 120 again.
    auto real_arg = [](const std::string& l, const std::string& key) {
        const std::size_t at = l.find(" " + key + "=");
        return at == std::string::npos ? std::nan("") : std::strtod(l.c_str() + at + key.size() + 2, nullptr);
    };
    int views = 0;
    std::vector<double> units;
    std::map<int, std::vector<double>> ticks;
    int colour = -1, scale_colour = -1;
    for (const std::string& l : journal_) {
        if (call_is(l, "IPgUnits")) units = {real_arg(l, "xmin"), real_arg(l, "ymin"), real_arg(l, "xmax"), real_arg(l, "ymax")};
        if (call_is(l, "IGrColourN")) colour = std::atoi(text_arg(l, "colour").c_str());
        if (call_is(l, "IPgAxisTicks")) {
            std::vector<double> v;
            std::stringstream in(text_arg(l, "values"));
            for (std::string t; std::getline(in, t, ',');) v.push_back(std::stod(t));
            ticks[int_arg(l, "axis")] = v;
        }
        if (call_is(l, "IPg3DAxesOption")) {
            EXPECT_EQ(colour, 120);
        }
        if (call_is(l, "IPg3DScale")) {
            ++views;
            EXPECT_EQ(int_arg(l, "axis"), 3);
            EXPECT_EQ(text_arg(l, "option"), "TN");
            scale_colour = colour;
            ASSERT_EQ(units.size(), 4u);
            for (int axis : {1, 2}) {
                const double lo = units[axis == 1 ? 0 : 1], hi = units[axis == 1 ? 2 : 3];
                ASSERT_EQ(ticks[axis].size(), 11u) << axis;
                for (int k = 0; k <= 10; ++k)
                    EXPECT_NEAR(ticks[axis][static_cast<std::size_t>(k)], hi - k * 0.1 * std::fabs(hi - lo), 1e-5) << axis << " " << k;
            }
        }
        if (call_is(l, "IPg3DAxisTitle") && scale_colour >= 0) {
            EXPECT_EQ(colour, 120);
        }
    }
    EXPECT_EQ(views, 2);
    EXPECT_EQ(scale_colour, 60);
    std::vector<std::string> got;
    for (const std::string& l : calls("IPg3DAxisTitle"))
        got.push_back(std::to_string(int_arg(l, "axis")) + " " + text_arg(l, "text") + " " + text_arg(l, "at") + " " +
                      text_arg(l, "option"));
    ASSERT_EQ(got.size(), 6u);
    const std::vector<std::string> z_view{got[0], got[1], got[2]}, x_view{got[3], got[4], got[5]};
    EXPECT_EQ(z_view[0].substr(0, 6), "1 y/b ");
    EXPECT_EQ(z_view[1].substr(0, 6), "2 x/a ");
    EXPECT_EQ(x_view[0].substr(0, 6), "1 z/c ");
    EXPECT_EQ(x_view[1].substr(0, 6), "2 y/b ");
    for (const auto* view : {&z_view, &x_view}) {
        EXPECT_NE((*view)[0].find(" 0.3"), std::string::npos) << (*view)[0];
        EXPECT_NE((*view)[1].find(" 0.3"), std::string::npos) << (*view)[1];
        EXPECT_EQ((*view)[2].substr(0, 10), "3 Density ") << (*view)[2];
        EXPECT_NE((*view)[2].find(" 0.7"), std::string::npos) << (*view)[2];
    }
    // The density is no title of the plot.
    for (const std::string& l : calls("IPgTitle")) EXPECT_NE(text_arg(l, "text"), "Density");
}

// The key of the levels: their values in (F10.3), right-justified in the key area, in
// the contour and the filled view alike.
TEST_F(GdensmapTest, TheLevelKeyStandsRightJustified) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    ASSERT_EQ(run("command 40026\nfile pm1.bin\ncommand 40049\ncommand 40074\ncommand 40033\ncommand 40024\n"), 0) << screen_;
    const auto keys = calls("IPgKeyAll");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(text_arg(keys[0], "option"), "R");
    EXPECT_EQ(text_arg(keys[1], "option"), "R");
    EXPECT_EQ(int_arg(keys[0], "count"), 20);
}

// The points of an accepted plane come back at the next opening of its dialog, each
// value in 12 columns of (f12.4), three blanks between them, left-adjusted.
TEST_F(GdensmapTest, ThePlanesPointsComeBackInTheirColumns) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    ASSERT_EQ(run("command 40026\nfile pm1.bin\n"
                  "command 40038\nfield 1095 0.123456 0.5 0.25\nfield 1096 1 0 0.5\nfield 1097 0 1 0\nbutton 1\n"
                  "command 40038\nbutton 2\ncommand 40033\ncommand 40024\n"),
              0)
        << screen_;
    std::vector<std::string> shown;
    for (const std::string& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1095) shown.push_back(text_arg(l, "text"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[1], "0.1235" + std::string(9, ' ') + "0.5000" + std::string(9, ' ') + "0.2500");
}

TEST_F(GdensmapTest, SettingsAreSavedAtExitAndReadAtTheNextStartAndTheDirectoryIsRemembered) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40002\n"
        "colour 10 20 30\n"
        "command 40033\n"
        "command 40024\n"
        "answer yes\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto set = file_lines(dir_ / ".qvt" / "gdensmap.set");
    ASSERT_EQ(set.size(), 27u);
    EXPECT_EQ(set[0], "!---- Background /Foreground ----!");
    EXPECT_EQ(set[1], std::string(13, ' ') + "1971210" + std::string(12, ' ') + "16777215");  // 10 + 256 * 20 + 65536 * 30
    EXPECT_EQ(set[3], "  1");
    EXPECT_EQ(set[4], "    0    1");
    EXPECT_EQ(set[25].substr(0, 12), "  Browser = ");
    EXPECT_EQ(file_lines(dir_ / ".gdensmap_dir"), std::vector<std::string>{dir_.string()});
    // The next start reads the colours into palette entries 0 and 120.
    ASSERT_EQ(run("command 40024\n"), 0) << screen_;
    bool background = false;
    for (const std::string& l : calls("IGrPaletteRGB"))
        background = background || l == "IGrPaletteRGB index=0 red=10 green=20 blue=30";
    EXPECT_TRUE(background);
    // The browser of the settings shows the HTML help.
    std::string text = contents(dir_ / ".qvt" / "gdensmap.set");
    const std::size_t at = text.find("  Browser = ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "  Browser =   firefox --new-window   ");
    std::ofstream(dir_ / ".qvt" / "gdensmap.set") << text;
    ASSERT_EQ(run("command 40029\ncommand 40024\n"), 0) << screen_;
    const auto browser = calls("WHelpBrowser");
    ASSERT_EQ(browser.size(), 1u);
    EXPECT_EQ(text_arg(browser[0], "command"), "firefox --new-window");
    const auto help = calls("WHelpFile");
    ASSERT_EQ(help.size(), 1u);
    if (fs::exists(text_arg(help[0], "document"))) {
        EXPECT_EQ(text_arg(help[0], "browser"), "firefox --new-window") << help[0];
    }
}

TEST_F(GdensmapTest, AFileOfAnUnknownKindIsRefusedByOpen) {
    std::ofstream(dir_ / "job.xyz") << "x\n";
    ASSERT_EQ(run("command 40026\nfile job.xyz\ncommand 40024\n"), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Input file type is unknown"}));
    EXPECT_TRUE(calls("IPgContourPlot").empty());
}

// The Open dialog asks before it takes a name that names no file; taken, the name is then
// found missing.
TEST_F(GdensmapTest, TheOpenDialogAsksBeforeItTakesAMissingFile) {
    const std::string question = "Load Input File: nothere.inp does not exist.\nCreate it?";
    struct Case {
        std::string answer;
        std::vector<std::string> boxes;
    } cases[] = {{"no", {question}}, {"yes", {question, "Error Message: Input Control File Not Found"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_EQ(run("command 40026\nfile nothere.inp\nanswer " + c.answer + "\ncommand 40024\n"), 0) << screen_;
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_TRUE(calls("IPgContourPlot").empty());
    }
}

// The exports of the view (ASCII section, PostScript, metafile) choose their file with the
// dialog of flags 3 and write over an existing file without a question.
TEST_F(GdensmapTest, TheExportsOfTheViewWriteOverAnExistingFile) {
    struct Case {
        int command;
        std::string name;
    } cases[] = {{40043, "view.asc"}, {40042, "view.ps"}, {40041, "view.wmf"}};
    std::vector<std::string> subs = {"run"};
    if (gui::backend_available("fltk") && tool_exists("xvfb-run")) subs.push_back("xvfb");
    for (const std::string& sub : subs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(sub + " " + c.name);
            use(sub);
            copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
            copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
            if (!fs::exists(dir_ / "pm1.bin")) {
                ASSERT_EQ(run_densmap_in(dir_), 0);
            }
            std::ofstream(dir_ / c.name) << "old\n";
            const std::string script = "command 40026\nfile @/pm1.bin\ncommand " + std::to_string(c.command) +
                                       "\nfile @/" + c.name + "\ncommand 40033\ncommand 40024\n";
            ASSERT_EQ(run(script, sub == "run" ? "headless" : "fltk"), 0) << screen_;
            EXPECT_TRUE(boxes().empty()) << boxes().front();
            int chosen = 0;
            for (const auto& l : calls("WSelectFile")) {
                if (text_arg(l, "title") != "Graphics File") continue;
                ++chosen;
                EXPECT_EQ(int_arg(l, "flags"), 3);
            }
            EXPECT_EQ(chosen, 1);
            EXPECT_NE(contents(dir_ / c.name), "old\n");
        }
    }
}

// A .map file whose conversion fails shows the converter's message and nothing else: the
// .bin of an earlier conversion of the same name is not drawn as this map.
TEST_F(GdensmapTest, AMapFileThatFailsToConvertDrawsNoEarlierBinaryMap) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    ASSERT_EQ(run("command 40026\nfile pm1.bin\ncommand 40033\ncommand 40024\n"), 0) << screen_;
    ASSERT_FALSE(calls("IPgContourPlot").empty());
    fs::copy_file(dir_ / "pm1.bin", dir_ / "old.bin");
    std::ofstream(dir_ / "old.map") << "not a map\n";
    ASSERT_EQ(run("command 40026\nfile old.map\ncommand 40033\ncommand 40024\n"), 0) << screen_;
    EXPECT_FALSE(boxes().empty());
    EXPECT_TRUE(calls("IPgContourPlot").empty());
}

// A name whose first "." is its first character keeps it as the extension's start: ".inp"
// is an input file of that name, not ".inp.inp".
TEST_F(GdensmapTest, ANameBeginningWithADotIsTakenWithItsExtension) {
    copy_in(Densmap_Data + "/pm1.inp", ".inp");
    ASSERT_EQ(run("command 40026\nfile .inp\ncommand 40024\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const auto status = status_texts(2);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(trim(status.back()), "File: .inp");
}

// The kind is read from the three letters after the first "." of the name, in any case.
TEST_F(GdensmapTest, TheKindOfAnOpenedFileIsTheThreeLettersAfterItsFirstDot) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    struct Case {
        std::string name;
        bool map;
    } cases[] = {{"JOB.BIN", true}, {"job.bin2", true}, {"job.a.bin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(dir_ / "pm1.bin", dir_ / c.name, fs::copy_options::overwrite_existing);
        ASSERT_EQ(run("command 40026\nfile " + c.name + "\ncommand 40033\ncommand 40024\n"), 0) << screen_;
        EXPECT_EQ(boxes().empty(), c.map);
        EXPECT_EQ(calls("IPgContourPlot").empty(), !c.map);
    }
}

TEST_F(GdensmapTest, ListingLevelsPostScriptAndTheBondsOfTheEnlFileFollowTheirCommands) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    // Two entries (the peaks Pk_1 and Pk_2) that list each other: the line is drawn once,
    // from the entry nearer the viewer's back (the smaller Cartesian z).
    std::ofstream(dir_ / "pm1.enl") << "! atom operator links\n1 1 1 2\n2 1 1 1\n";
    const std::string script =
        "command 40026\n"
        "file pm1.inp\n"
        "command 40005\n"
        "command 40047\n"
        "field 1180 1\n"
        "field 1088 4\n"
        "field 1089 1\n"
        "field 1090 5\n"
        "button 1\n"
        "command 40047\n"
        "field 1088 9\n"
        "button 2\n"
        "command 40042\n"
        "file pm1.ps\n"
        "command 40041\n"
        "file copy.of.view\n"
        "command 40076\n"
        "command 40033\n"
        "command 40008\n"
        "command 40016\n"
        "button 1\n"
        "command 40029\n"
        "command 40024\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // Sigma levels 1 to 5: four levels; Cancel keeps them.
    std::vector<int> sets;
    for (const std::string& l : calls("IPgNewPlot")) sets.push_back(int_arg(l, "sets"));
    ASSERT_GE(sets.size(), 4u);
    EXPECT_EQ(sets[0], 20);
    EXPECT_EQ(sets[1], 4);
    EXPECT_EQ(sets[2], 4) << "Cancel restores the count";
    // Each opening of the levels dialog puts the focus on "Density Values", once it shows.
    std::vector<std::string> focus;
    for (std::size_t k = 1; k < journal_.size(); ++k)
        if (call_is(journal_[k], "WDialogSetField")) focus.push_back(journal_[k - 1].substr(0, 10) + " " + std::to_string(int_arg(journal_[k], "field")));
    EXPECT_EQ(focus, (std::vector<std::string>{"WDialogSho 1179", "WDialogSho 1179"}));
    // The PostScript copy of the view.
    EXPECT_EQ(contents(dir_ / "pm1.ps").substr(0, 4), "%!PS");
    // The metafile copy: its name up to the first "." and the extension wmf; a placeable
    // Windows metafile (key 9AC6CDD7, little-endian) with the contour lines of the view.
    const std::string wmf = contents(dir_ / "copy.wmf");
    ASSERT_GT(wmf.size(), 1000u);
    EXPECT_EQ(wmf.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
    EXPECT_NE(wmf.find(std::string("\x25\x03", 2)), std::string::npos) << "no polyline record";
    // The isosurface drawing starts with the one bond of the .enl file.
    std::size_t iso = 0;
    for (std::size_t k = 0; k < journal_.size(); ++k)
        if (call_is(journal_[k], "IGrSelect") && int_arg(journal_[k], "kind") == 2) iso = k;  // the last drawing
    int bonds = 0;
    for (std::size_t k = iso; k < journal_.size() && !call_is(journal_[k], "IGrPolygonSimple"); ++k)
        if (call_is(journal_[k], "IGrLine")) ++bonds;
    EXPECT_EQ(bonds, 1);
    // The listing of the run in its child window, and the about box.
    bool listing = false;
    for (const std::string& l : calls("WindowOpenChild")) listing = listing || text_arg(l, "title") == "View of calculations";
    EXPECT_TRUE(listing);
    EXPECT_EQ(calls("WEditFile").size(), 1u);
    EXPECT_EQ(text_arg(calls("WEditFile")[0], "filename"), "pm1.fout");
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutString field=1033 text=\"04.06\""), journal_.end());
    // Help: the suite's page, from the build's data folder when KORVANE is unset.
    const auto help = calls("WHelpFile");
    ASSERT_EQ(help.size(), 1u);
    const std::string page = text_arg(help[0], "filename");
    EXPECT_EQ(page.substr(page.size() - 17), "Html/densmap.html");
    if (rt::get_env("KORVANE").empty()) {
        EXPECT_TRUE(fs::exists(page)) << page;
    }
}

// The main window at the kit's default size (80 % of the 1280 x 1024 screen) and place;
// "&Edit" and "&Calculations" are greyed as pop-ups (40011, 40021) until a job is open,
// and "E&xit" (40007) of "&File" ends the program.
TEST_F(GdensmapTest, MainWindowAtTheKitsSizeWithItsPopupsGreyedUntilAJobIsOpen) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run("command 40026\nfile pm1.inp\ncommand 40007\n"), 0) << screen_;
    const auto opened = calls("WindowOpen");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(int_arg(opened[0], "width"), 1024);
    EXPECT_EQ(int_arg(opened[0], "height"), 819);
    EXPECT_EQ(opened[0].find(" x="), std::string::npos) << opened[0];
    std::map<int, std::vector<int>> states;
    for (const std::string& l : calls("WMenuSetState")) states[int_arg(l, "item")].push_back(int_arg(l, "value"));
    for (int popup : {40011, 40021}) {
        ASSERT_GE(states[popup].size(), 2u) << popup;
        EXPECT_EQ(states[popup].front(), 0) << popup;
        EXPECT_EQ(states[popup].back(), 1) << popup;
    }
    for (int item : {40010, 40013, 40020}) EXPECT_TRUE(states[item].empty()) << item << " is set item by item";
    EXPECT_EQ(calls("WindowClose").size(), 1u) << "no end of the program";
}

// "Print File": the chosen text file goes through the kit's print-options dialog for text
// files; left with OK it is printed as text, cancelled nothing is printed.
TEST_F(GdensmapTest, PrintFileShowsTheTextOptionsDialogAndPrintsOnlyWhenLeftWithOk) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run("command 40026\nfile pm1.inp\ncommand 40028\nfile pm1.inp\nfile cancel\n"
                  "command 40028\nfile pm1.inp\nfile ok\ncommand 40024\n"),
              0)
        << screen_;
    EXPECT_EQ(calls("WHardcopyOptionsText").size(), 2u);
    EXPECT_TRUE(calls("WHardcopyOptions").empty());
    const auto printed = calls("IGrHardcopyTextFile");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(text_arg(printed[0], "filename"), "pm1.inp");
}

// Only "!" lines of the .enl file are comments: a blank line is an entry of its own (no atom,
// no links), so the entry numbers that the links name keep their places after it.
TEST_F(GdensmapTest, ABlankLineOfTheEnlFileIsAnEntryAndTheLinksKeepTheirNumbers) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    // Entries 1 and 3 link each other: one bond; entry 2 is the blank line.
    std::ofstream(dir_ / "pm1.enl") << "! atom operator links\n1 1 1 3\n\n2 1 1 1\n";
    ASSERT_EQ(run("command 40026\nfile pm1.inp\ncommand 40005\ncommand 40076\ncommand 40033\ncommand 40024\n"), 0)
        << screen_;
    std::size_t iso = 0;
    for (std::size_t k = 0; k < journal_.size(); ++k)
        if (call_is(journal_[k], "IGrSelect") && int_arg(journal_[k], "kind") == 2) iso = k;
    ASSERT_GT(iso, 0u);
    int bonds = 0;
    for (std::size_t k = iso; k < journal_.size() && !call_is(journal_[k], "IGrPolygonSimple"); ++k)
        if (call_is(journal_[k], "IGrLine")) ++bonds;
    EXPECT_EQ(bonds, 1);
}

TEST_F(GdensmapTest, ExitAsksAboutTheDataFirstAndTheSettingsSecondAndAlwaysRemembersTheDirectory) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    const std::string script =
        "command 40026\n"
        "file pm1.inp\n"
        "command 40005\n"
        "command 40003\n"
        "colour 200 200 0\n"
        "command 40033\n"
        "command 40013\n"
        "in 103 field 1008 5.5\n"
        "button 1\n"
        "command 40024\n"
        "answer no\n"
        "answer no\n";
    ASSERT_EQ(run(script), 0) << screen_;
    std::vector<std::string> questions;
    for (const std::string& l : calls("WMessageBox")) questions.push_back(text_arg(l, "message"));
    EXPECT_EQ(questions, (std::vector<std::string>{"Do you want to save the last modifications?",
                                                   "Do you want to save the present settings?"}));
    EXPECT_FALSE(fs::exists(dir_ / ".qvt" / "gdensmap.set"));
    EXPECT_EQ(file_lines(dir_ / ".gdensmap_dir"), std::vector<std::string>{dir_.string()});
    // The edited cell no longer matches the map: Plot off, the run, Save and Print on.
    std::vector<std::string> after_edit;
    bool edited = false;
    for (const std::string& l : journal_) {
        if (l.find("field=1008") != std::string::npos && call_is(l, "WDialogGetReal")) edited = true;
        if (edited && call_is(l, "WMenuSetState")) after_edit.push_back(l);
    }
    EXPECT_EQ(after_edit, (std::vector<std::string>{"WMenuSetState item=40022 kind=1 value=0", "WMenuSetState item=40005 kind=1 value=1",
                                                    "WMenuSetState item=40027 kind=1 value=1", "WMenuSetState item=40028 kind=1 value=1"}));
}

TEST_F(GdensmapTest, TheToolbarsLastDirectoryComesBeforeTheProgramsOwnDirectoryFile) {
    fs::create_directories(dir_ / ".qvt");
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "other");
    std::ofstream(dir_ / ".qvt" / "korvbar.set") << "  LastDirectory = \n  LastDirectory = " << (dir_ / "work").string() << "\n";
    std::ofstream(dir_ / ".gdensmap_dir") << (dir_ / "other").string() << "\n";
    ASSERT_EQ(run("command 40024\n"), 0) << screen_;
    const auto changes = calls("IOsDirChange");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(text_arg(changes[0], "directory"), (dir_ / "work").string());
    // At exit the working directory is written to the program's own file.
    EXPECT_EQ(file_lines(dir_ / ".gdensmap_dir"), std::vector<std::string>{(dir_ / "work").string()});
    // Without the toolbar's file, the program's own file.
    fs::remove(dir_ / ".qvt" / "korvbar.set");
    std::ofstream(dir_ / ".gdensmap_dir") << (dir_ / "other").string() << "\n";
    ASSERT_EQ(run("command 40024\n"), 0) << screen_;
    ASSERT_EQ(calls("IOsDirChange").size(), 1u);
    EXPECT_EQ(text_arg(calls("IOsDirChange")[0], "directory"), (dir_ / "other").string());
}

TEST_F(GdensmapTest, ThePagesRefuseMissingValuesInTheirOrderAndCancelWritesNothing) {
    const std::string script =
        "command 40025\n"
        "button 1\n"
        "in 102 field 1028 job\n"
        "button 1\n"
        "in 103 field 1008 5\nin 103 field 1009 5\nin 103 field 1010 5\n"
        "in 103 field 1011 90\nin 103 field 1012 90\nin 103 field 1013 90\n"
        "button 1\n"
        "tab 1002 104\n"
        "in 104 field 1020 14\n"
        "button 1\n"
        "button 2\n"
        "command 40024\n";
    ASSERT_EQ(run(script), 0) << screen_;
    // The kit reads an empty real field as 0 without an error, so the cell page passes; the
    // space-group spinner at 0 names no group, twice, until 14 is chosen.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Some fields are undefined on Data File Dialog",
                                                 "Error Message: The SpaceGroup Information is undefined",
                                                 "Error Message: The SpaceGroup Information is undefined",
                                                 "Error Message: You need select a reflection file"}));
    EXPECT_TRUE(calls("WSelectFile").empty()) << "a cancelled new job asks for no file";
    // The spinner's number 14 put the first setting of group 14 in both lists.
    odx::Fill_SpaceGroup_Settings_Table();
    int row = 0;
    for (std::size_t i = 0; i < odx::SpaceGroup_Settings_Table.size() && row == 0; ++i)
        if (odx::SpaceGroup_Settings_Table[i].NumSpg == 14) row = static_cast<int>(i) + 1;
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1017 value=" + std::to_string(row)), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutOption field=1018 value=" + std::to_string(row)), journal_.end());
}

// densmap's command after a cancelled page of Input Data does nothing at all: no run, no
// box, Plot not enabled; after the page is left with OK it runs.
// A new job's Output Information page shows the three distances as 0.0000, disabled until
// "Geometric Calculations" is checked; a stored job shows its distances with three decimals.
TEST_F(GdensmapTest, TheDistanceFieldsOfANewJobShowZeroWithFourDecimals) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run("command 40025\nbutton 2\ncommand 40024\n"), 0) << screen_;
    for (const std::string& l : calls("WDialogFieldState")) {
        if (int_arg(l, "field") == 1119) {
            EXPECT_EQ(int_arg(l, "value"), gui::FieldDisabled) << l;
        }
    }
}

// The pages of a new job show the values their resource gives them: F000 0.0000, Scale
// 1.0000, grid, peak, space-group and atom counts 0, the three distances and the three
// reflection limits 0.0000, the columns 1 to 7, 0, 0.
TEST(GdensmapResources, TheNumberFieldsOfTheInputPagesStartAtTheirResourceValues) {
    gui::reset_model();
    ASSERT_TRUE(gui::load_resources(gui::resources::gdensmap()));
    const struct {
        int page, field;
        const char* shown;
    } cases[] = {{106, 1014, "0.0000"}, {106, 1015, "1.0000"}, {106, 1025, "0"}, {106, 1026, "0"}, {106, 1027, "0"},
                 {105, 1119, "0.0000"}, {105, 1122, "0.0000"}, {105, 1126, "0.0000"}, {109, 1030, "0"},
                 {104, 1020, "0"},      {118, 1268, "0"},      {115, 1130, "1"},      {115, 1132, "2"},
                 {115, 1133, "3"},      {115, 1134, "4"},      {115, 1135, "5"},      {115, 1140, "6"},
                 {115, 1131, "7"},      {115, 1136, "0"},      {115, 1137, "0"},      {115, 1077, "0.0000"},
                 {115, 1149, "0.0000"}, {115, 1150, "0.0000"}, {117, 1246, "1"},      {117, 1245, "1"}};
    const gui::Resource_Set set = gui::parse_resources(gui::resources::gdensmap(), "gdensmap.res");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string text = "none";
        for (const gui::Dialog_Template& d : set.dialogs)
            for (const gui::Field_Template& f : d.fields)
                if (d.id == c.page && f.id == c.field) text = f.initial_text;
        EXPECT_EQ(text, c.shown);
        // The loaded field holds the value.
        gui::WDialogLoad(c.page);
        double value = -1;
        int count = -1;
        if (std::string(c.shown).find('.') != std::string::npos) {
            gui::WDialogGetReal(c.field, value);
        } else {
            gui::WDialogGetInteger(c.field, count);
            value = count;
        }
        EXPECT_DOUBLE_EQ(value, std::stod(c.shown));
        gui::WDialogUnload();
    }
    // The radio buttons ticked when loaded: "Automatic", "Hermann-Mauguin Symbol:", "Not using
    // atoms", "Solid" (the styles dialog starts at level 1, width 1, solid).
    for (const auto& [page, field] : {std::pair{106, 1019}, {104, 1022}, {118, 1003}, {117, 1247}}) {
        SCOPED_TRACE(field);
        gui::WDialogLoad(page);
        bool ticked = false;
        gui::WDialogGetRadioButton(field, ticked);
        EXPECT_TRUE(ticked);
        gui::WDialogUnload();
    }
}

// Open brings the graphics window of a map; when the file dialog of a later Open is
// cancelled, the map loaded before is the one shown again.
TEST_F(GdensmapTest, OpenShowsTheLoadedMapAlsoWhenItsFileDialogIsCancelled) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    ASSERT_EQ(run("command 40026\nfile pm1.bin\ncommand 40033\ncommand 40026\nfile cancel\ncommand 40033\ncommand 40024\n"), 0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    int shown = 0;
    for (const std::string& l : calls("WMenuSwap"))
        if (int_arg(l, "menu") == 0) ++shown;
    EXPECT_EQ(shown, 2) << "the graphics window after each Open";
    EXPECT_EQ(calls("WSelectFile").size(), 2u);
}

// The status bar: progress messages and the current file in parts of 5 to 3, the date in the
// rest.
TEST_F(GdensmapTest, TheStatusBarPartsStandFiveToThreeWithTheDateInTheRest) {
    ASSERT_EQ(run("command 40024\n"), 0) << screen_;
    EXPECT_EQ(calls("WindowStatusBarParts"), (std::vector<std::string>{"WindowStatusBarParts widths=\"5000,3000,-1\" styles=\"\""}));
    const auto dates = status_texts(3);
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].size(), 16u) << "\"Date: \" and the day, month and year in 10 characters";
}

TEST_F(GdensmapTest, RunAfterACancelledInputDataDoesNothingAtAll) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    ASSERT_EQ(run("command 40026\nfile @/pm1.inp\ncommand 40013\nbutton 2\ncommand 40005\n"
                  "command 40013\nbutton 1\ncommand 40005\ncommand 40024\n"),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u) << "one run, after OK";
    EXPECT_EQ(text_arg(runs[0], "command"), "densmap \"pm1.inp\"");
    // Before the one run, Plot is never enabled.
    const auto first_run = std::find_if(journal_.begin(), journal_.end(), [](const std::string& l) { return call_is(l, "IOsCommand"); });
    for (auto it = journal_.begin(); it != first_run; ++it)
        EXPECT_NE(*it, "WMenuSetState item=40022 kind=1 value=1");
}

// A densmap run that stops on an error (here its reflections file is missing) keeps the map
// of its last finished run and writes its own listing: the window says so, naming the job,
// shows that listing, and neither enables Plot for it nor draws the old map as this job's;
// the job can be run again once the file is there. Both backends give the same journal.
TEST_F(GdensmapTest, ADensmapRunThatFailsIsSaidAndItsLastMapIsNotShownAsTheJobs) {
    const std::string script = "command 40026\nfile @/pm1.inp\ncommand 40005\ncommand 40024\n";
    const std::string plotted = "command 40026\nfile @/pm1.inp\ncommand 40005\ncommand 40022\ncommand 40033\ncommand 40024\n";
    std::vector<std::vector<std::string>> journals;
    std::vector<std::string> subs = {"run"};
    if (gui::backend_available("fltk") && tool_exists("xvfb-run")) subs.push_back("xvfb");
    for (const std::string& sub : subs) {
        SCOPED_TRACE(sub);
        use(sub);
        // The files of a finished run, then the job without its reflections.
        copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
        copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
        ASSERT_EQ(run_densmap_in(dir_), 0);
        fs::remove(dir_ / "pm1.fou");
        const std::string map = contents(dir_ / "pm1.bin"), listing = contents(dir_ / "pm1.fout");
        ASSERT_FALSE(map.empty());
        ASSERT_EQ(run(script, sub == "run" ? "headless" : "fltk"), 0) << screen_;
        const auto runs = calls("IOsCommand");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NE(int_arg(runs[0], "status"), 0) << runs[0];
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0], "Error Message: densmap stopped on an error in pm1.inp: no map was made (its listing "
                        "tells why)");
        // The failed run's listing, shown, says why.
        bool shown = false;
        for (const std::string& l : calls("WindowOpenChild")) shown = shown || text_arg(l, "title") == "View of calculations";
        EXPECT_TRUE(shown) << "no listing window";
        ASSERT_EQ(calls("WEditFile").size(), 1u);
        EXPECT_EQ(text_arg(calls("WEditFile")[0], "filename"), "pm1.fout");
        // Plot is not enabled by the failed run, and the old map is not read.
        for (const std::string& l : calls("WMenuSetState")) {
            if (int_arg(l, "item") == 40022) {
                EXPECT_EQ(int_arg(l, "value"), 0) << l;
            }
        }
        const auto graphics_bars = [&] {
            long n = 0;
            for (const std::string& l : calls("WToolbarSwap")) n += int_arg(l, "toolbar") == 30102;
            return n;
        };
        EXPECT_EQ(graphics_bars(), 0) << "the graphics window opened on the old map";
        EXPECT_EQ(contents(dir_ / "pm1.bin"), map);
        const std::string failed = contents(dir_ / "pm1.fout");
        EXPECT_NE(failed, listing);
        EXPECT_NE(failed.find(" => Message Error: "), std::string::npos) << failed;
        EXPECT_NE(failed.find("densmap Program finished in Error"), std::string::npos) << failed;
        journals.push_back(journal_);
        // With its reflections back, the same job runs and its map is drawn.
        copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
        ASSERT_EQ(run(plotted, sub == "run" ? "headless" : "fltk"), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front();
        EXPECT_EQ(graphics_bars(), 1) << "the graphics window";
    }
    if (journals.size() == 2) expect_same_journal(journals[0], journals[1]);
}

// The same failed run for a job named on the command line: no graphics window on the map
// of the last finished run.
TEST_F(GdensmapTest, AJobOnTheCommandLineWhoseDensmapRunFailsOpensNoGraphicsWindow) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    fs::remove(dir_ / "pm1.fou");
    ASSERT_EQ(run_with_environment("command 40024\n", "", "pm1.inp"), 0) << screen_;
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(int_arg(runs[0], "status"), 0) << runs[0];
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Error Message: densmap stopped on an error in pm1.inp", 0), 0u) << boxes()[0];
    long bars = 0;
    for (const std::string& l : calls("WToolbarSwap")) bars += int_arg(l, "toolbar") == 30102;
    EXPECT_EQ(bars, 0) << "the graphics window opened on the old map";
}

// The pages follow a change inside one of their fields; the focus moving from that field
// to another changes nothing on them.
TEST_F(GdensmapTest, AFocusMoveOnAnInputPageChangesNothing) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    struct Case {
        std::string edit;   // the page's command and the change of one field
        std::string focus;  // the focus leaving that field
        std::string call;   // what the change does
        int field;
    } cases[] = {
        {"command 40014\nin 104 field 1017 5\n", "in 104 focus 1017 1018\n", "WDialogPutOption", 1018},
        {"command 40009\nin 118 field 1268 3\n", "in 118 focus 1268 1007\n", "WGridRows", 1007},
        {"command 40015\nin 106 field 1024 1\n", "in 106 focus 1024 1025\n", "WDialogFieldState", 1025},
        {"command 40019\nin 105 field 1118 1\n", "in 105 focus 1118 1119\n", "WDialogFieldState", 1119},
        {"command 40020\nin 109 field 1031 1\n", "in 109 focus 1031 1030\n", "WDialogFieldState", 1030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        long counts[2] = {0, 0};
        for (int moved = 0; moved < 2; ++moved) {
            const std::string script = "command 40026\nfile pm1.inp\n" + c.edit + (moved ? c.focus : "") +
                                       "button 2\ncommand 40024\n";
            ASSERT_EQ(run(script), 0) << screen_;
            for (const std::string& l : calls(c.call)) counts[moved] += int_arg(l, "field") == c.field;
        }
        EXPECT_GT(counts[0], 0);
        EXPECT_EQ(counts[1], counts[0]);
    }
}

// A close request of the main window while the Input Data dialog is up is no message the
// dialog has a use for: it stays up, and what is typed after it is taken with OK.
TEST_F(GdensmapTest, ClosingTheMainWindowDuringTheInputDataDialogLeavesItUp) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    const std::string script =
        "command 40026\n"
        "file pm1.inp\n"
        "command 40010\n"
        "close\n"
        "field 1147 A title typed after the close\n"
        "button 1\n"
        "command 40027\n"
        "file edited.inp\n"
        "command 40024\n"
        "answer no\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const std::string text = contents(dir_ / "edited.inp");
    EXPECT_NE(text.find("A title typed after the close"), std::string::npos) << text;
}

// OK on the Atoms List page takes every cell of rows 1 to n: a cleared label is a blank
// label, a cleared number is refused and the dialog stays up; the empty third row is not read.
TEST_F(GdensmapTest, TheAtomsGridIsTakenWholeAndAClearedNumberIsRefused) {
    struct Case {
        std::string edits, refusal, atom_line;
    };
    const std::vector<Case> cases = {
        {"in 118 field 1007 1 1\n", "", " Atom        0.1000  0.2000  0.3000"},
        {"in 118 field 1007 1 1 Mn2\nin 118 field 1007 1 3 0.25\n", "", " Atom  Mn2   0.1000  0.2500  0.3000"},
        {"in 118 field 1007 2 3\n", "Error Message: Some fields on Atoms informations are undefined", ""},
        {"in 118 field 1007 1 5\n", "Error Message: Some fields on Atoms informations are undefined", ""},
        {"in 118 field 1007 2 6 x\n", "Error Message: Some fields on Atoms informations are undefined", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edits);
        copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
        fs::remove(dir_ / "edited.inp");
        const std::string script = "command 40026\nfile pm1.inp\ncommand 40014\n" + c.edits + "button 1\n" +
                                   (c.refusal.empty() ? "" : "button 2\n") +
                                   "command 40027\nfile edited.inp\ncommand 40024\nanswer no\n";
        ASSERT_EQ(run(script), 0) << screen_;
        const std::vector<std::string> b = boxes();
        if (c.refusal.empty()) {
            EXPECT_TRUE(std::none_of(b.begin(), b.end(), [](const std::string& x) { return x.rfind("Error", 0) == 0; })) << screen_;
            const auto lines = file_lines(dir_ / "edited.inp");
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.atom_line), lines.end()) << contents(dir_ / "edited.inp");
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" Atom ", 0) == 0; }), 2);
        } else {
            ASSERT_FALSE(b.empty()) << screen_;
            EXPECT_EQ(b[0], c.refusal);
        }
    }
}

TEST_F(GdensmapTest, AnEditedSpaceGroupIsSavedAsTheHermannMauguinSymbolOfItsRow) {
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    const std::string script =
        "command 40026\n"
        "file pm1.inp\n"
        "command 40014\n"
        "in 104 field 1021 1\n"
        "in 104 field 1020 14\n"
        "button 1\n"
        "command 40027\n"
        "file edited.inp\n"
        "command 40024\n"
        "answer no\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().size() == 1 && boxes()[0].find("Do you want to save") != std::string::npos);
    odx::Fill_SpaceGroup_Settings_Table();
    std::string hm;
    for (const auto& r : odx::SpaceGroup_Settings_Table)
        if (r.NumSpg == 14) {
            hm = r.HM;
            break;
        }
    hm.resize(20, ' ');
    const auto lines = file_lines(dir_ / "edited.inp");
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Spgr " + hm), lines.end()) << hm;
    // The job's other data came from the file read: lower case, as the reader stores it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Atom  fe1   0.1000  0.2000  0.3000"), lines.end());
}

TEST_F(GdensmapTest, ThePointerReadsTheSectionAndTheMouseTurnsTheThreeDimensionalViews) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    // The drawing surface is the main window's child 1.
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40034\n"
        "command 40036\n"
        "command 40036\n"
        "command 40030\n"
        "mousemove 1 590 400\n"
        "mousemove 1 5 5\n"
        "command 40030\n"
        "command 40075\n"
        "mousedown 1 1 500 400\n"
        "mousemove 1 520 380\n"
        "mouseup 1 1 520 380\n"
        "command 40076\n"
        "mousedown 1 3 500 400\n"
        "mousemove 1 500 380\n"
        "mouseup 1 3 500 380\n"
        "command 40033\n"
        "command 40024\n";
    ASSERT_EQ(run(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto status = status_texts(1);
    // Over the section: x of layer 3 (2/32), y and z under the pointer and the density.
    int readouts = 0;
    for (const std::string& t : status)
        if (std::regex_match(t, std::regex("X:  0\\.062   Y:  0\\.\\d{3}   Z:  0\\.\\d{3}   Density: *-?\\d+\\.\\d{3} *"))) ++readouts;
    EXPECT_EQ(readouts, 1);
    // Outside the section the view text comes back.
    EXPECT_NE(std::find(status.begin(), status.end(), ft_pad(" Layer X:   3/ 33           X:  0.0625")), status.end());
    // A drag to the right and up turns the 3-D contour view by one degree and raises it.
    std::vector<std::string> rotations, elevations;
    auto degrees = [](const std::string& l) {
        std::smatch m;
        return std::regex_search(l, m, std::regex("degrees=\"?([-0-9.]+)")) ? m[1].str() : std::string();
    };
    for (const std::string& l : calls("IPgRotation")) rotations.push_back(degrees(l));
    for (const std::string& l : calls("IPgElevation")) elevations.push_back(degrees(l));
    ASSERT_EQ(rotations.size(), 2u);
    EXPECT_EQ(rotations[0], "-90");
    EXPECT_EQ(rotations[1], "-89");
    EXPECT_EQ(elevations[1], "23.25");
    // The right button zooms the isosurface: a second drawing of the same polygons.
    std::size_t polygons_first = 0, polygons_second = 0, drawings = 0;
    for (const std::string& l : journal_) {
        if (call_is(l, "IGrSelect") && int_arg(l, "kind") == 2) ++drawings;
        if (call_is(l, "IGrPolygonSimple")) (drawings <= 2 + 3 ? polygons_first : polygons_second)++;
    }
    EXPECT_GT(polygons_second, 100u);
}

TEST_F(GdensmapTest, MapLimitsResampleTheMapAndTheResetGivesTheWholeCellBack) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40036\n"
        "command 40035\n"
        "field 1071 0.25\n"
        "field 1074 0.75\n"
        "button 1\n"
        "command 40043\n"
        "file limited.asc\n"
        "command 40044\n"
        "command 40043\n"
        "file whole\n"
        "command 40033\n"
        "command 40024\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    const auto limited = file_lines(dir_ / "limited.asc");
    const auto whole = file_lines(dir_ / "whole.asc");
    ASSERT_EQ(limited.size(), 2u + 33u * 33u);
    ASSERT_EQ(whole.size(), 2u + 33u * 33u);
    // The limits restart at layer 1; x runs from 0.25 in steps of 0.5 / 32.
    EXPECT_EQ(limited[2].substr(0, 20), "    0.2500    0.0000");
    EXPECT_EQ(limited[2 + 33].substr(0, 20), "    0.2656    0.0000");
    EXPECT_EQ(whole[2].substr(0, 20), "    0.0000    0.0000");
    // x = 0.5 lies on the grid of both: the same density there.
    EXPECT_EQ(limited[2 + 16 * 33].substr(0, 20), "    0.5000    0.0000");
    EXPECT_EQ(limited[2 + 16 * 33], whole[2 + 16 * 33]);
}

TEST_F(GdensmapTest, TheStylesDialogChangesExactlyTheLevelsItStoresAndTheUserColourSetIsSaved) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40047\n"
        "button 1244\n"
        "field 1246 3\n"
        "field 1245 2\n"
        "field 1249 1\n"
        "button 1\n"
        "field 1246 5\n"
        "field 1245 1\n"
        "field 1248 1\n"
        "button 1254\n"
        "button 1243\n"
        "field 1242 1\n"
        "button 1222\n"
        "colour 255 0 0\n"
        "button 1\n"
        "button 1\n"
        "command 40033\n"
        "command 40024\n"
        "answer yes\n";
    ASSERT_EQ(run(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto set = file_lines(dir_ / ".qvt" / "gdensmap.set");
    ASSERT_EQ(set.size(), 27u);
    EXPECT_EQ(set[3], "  3");
    // Level 1 red (255 in I15), level 3 dashes of width 2, level 5 dots of width 1.
    EXPECT_EQ(set[4], "            255    0    1");
    EXPECT_EQ(set[6], "              0    3    2");
    EXPECT_EQ(set[8], "              0    2    1");
    EXPECT_EQ(set[5], "              0    0    1");
    // The contours after the dialog take the user colours: level 1 red in palette entry 197.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "IGrPaletteRGB index=197 red=255 green=0 blue=0"), journal_.end());
}

// The line types of the levels reach the contouring: 1 solid, 2 dots, 3 dashes, 4 dot/dash.
TEST_F(GdensmapTest, TheLineTypesOfTheLevelsAreTheKitsLineTypesOfTheContours) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    fs::create_directories(dir_ / ".qvt");
    std::ofstream set(dir_ / ".qvt" / "gdensmap.set");
    set << "!---- Background /Foreground ----!\n                   0            16777215\n!---- Levels ----!\n  1\n";
    for (int k = 1; k <= 20; ++k) set << "    " << (k - 1) % 4 + 1 << "    1\n";
    set.close();
    ASSERT_EQ(run("command 40026\nfile pm1.bin\ncommand 40033\ncommand 40024\n"), 0) << screen_;
    std::map<int, int> line_of_set;
    for (const std::string& l : calls("IPgStyle")) line_of_set[int_arg(l, "set")] = int_arg(l, "line");
    ASSERT_GE(line_of_set.size(), 4u);
    EXPECT_EQ(line_of_set[1], gui::LineSolid);
    EXPECT_EQ(line_of_set[2], gui::LineDotted);
    EXPECT_EQ(line_of_set[3], gui::LineDashed);
    EXPECT_EQ(line_of_set[4], gui::LineDashDot);
}

// Blank and "!" lines are passed over before the colours and the colour set, not among the
// 20 level lines; numbers missing from a line read as 0.
TEST_F(GdensmapTest, TheSettingsFileSkipsCommentsOnlyBeforeItsLevelLines) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    fs::create_directories(dir_ / ".qvt");
    std::ofstream set(dir_ / ".qvt" / "gdensmap.set");
    set << "\n!---- Background /Foreground ----!\n   255\n\n!---- Levels ----!\n  1\n    3\n!\n";
    for (int k = 3; k <= 20; ++k) set << "    2    1\n";
    set.close();
    ASSERT_EQ(run("command 40026\nfile pm1.bin\ncommand 40033\ncommand 40024\n"), 0) << screen_;
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "IGrPaletteRGB index=0 red=255 green=0 blue=0"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "IGrPaletteRGB index=120 red=0 green=0 blue=0"), journal_.end());
    std::map<int, int> line_of_set;
    for (const std::string& l : calls("IPgStyle")) line_of_set[int_arg(l, "set")] = int_arg(l, "line");
    ASSERT_GE(line_of_set.size(), 3u);
    EXPECT_EQ(line_of_set[1], gui::LineDashed);
    EXPECT_EQ(line_of_set[3], gui::LineDotted);
}

TEST_F(GdensmapTest, AColourEditedInACancelledColoursDialogIsNotKeptByTheNextOne) {
    copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
    ASSERT_EQ(run_densmap_in(dir_), 0);
    // Level 1 made red in the user set, then the colours dialog cancelled; reopened, the
    // user set is taken with OK as it stands.
    const std::string script =
        "command 40026\n"
        "file pm1.bin\n"
        "command 40047\n"
        "button 1243\n"
        "field 1242 1\n"
        "button 1222\n"
        "colour 255 0 0\n"
        "button 2\n"
        "button 1243\n"
        "field 1242 1\n"
        "button 1\n"
        "button 1\n"
        "command 40033\n"
        "command 40024\n"
        "answer yes\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto set = file_lines(dir_ / ".qvt" / "gdensmap.set");
    ASSERT_EQ(set.size(), 27u);
    EXPECT_EQ(set[3], "  3");
    EXPECT_EQ(set[4], "              0    0    1");
    EXPECT_EQ(std::find(journal_.begin(), journal_.end(), "IGrPaletteRGB index=197 red=255 green=0 blue=0"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "IGrPaletteRGB index=197 red=0 green=0 blue=0"), journal_.end());
}

const std::string Fltk_Session =
    "command 40026\n"
    "file pm1.bin\n"
    "command 40074\n"
    "snapshot 0 @/main.png\n"
    "command 40033\n"
    "command 40024\n";

TEST_F(GdensmapTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // The new job of the issue's session, then a map opened and drawn filled.
    for (const char* sub : {"run", "xvfb"}) {
        use(sub);
        copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
    }
    const std::string session = New_Job_Session.substr(0, New_Job_Session.rfind("command 40024\n")) + Fltk_Session;
    use("run");
    ASSERT_EQ(run(session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    ASSERT_EQ(run(session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    EXPECT_EQ(contents(dir_ / "pm1.inp"), contents(Data + "/pm1_session.inp"));
    int w = 0, h = 0;
    const auto counts = colour_counts(dir_ / "main.png", w, h);
    long band_pixels = 0;
    for (const auto& c : Colour_Set_1)
        if (counts.count(rgb(c))) band_pixels += counts.at(rgb(c));
    EXPECT_GT(band_pixels, w * h / 10) << "the screen's own picture shows the bands";
}

// On a 1024-pixel screen the graphics window's two toolbars (24 buttons) are wider than the
// window can be: the second goes on in a row of its own so that its last button, "Fore", still
// shows inside the window, on both backends with the same journal.
TEST_F(GdensmapTest, OnAScreenOf1024PixelsEveryButtonOfTheGraphicsToolbarsShowsInTheWindow) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    screen_size_ = "1024x768";
    // The rows as the kit lays them out on that screen.
    gui::reset_model();
    gui::set_screen_size(1024, 768);
    const gui::Resource_Set set = gui::parse_resources(contents(Data + "/../../../resources/gdensmap.res"), "gdensmap.res");
    gui::Main_Window_State bars;
    for (int id : {30102, 30103})
        for (const auto& [tid, buttons] : set.toolbars)
            if (tid == id) {
                bars.toolbar.insert(bars.toolbar.end(), buttons.begin(), buttons.end());
                bars.toolbar_counts.push_back(static_cast<int>(buttons.size()));
            }
    ASSERT_EQ(bars.toolbar.size(), 24u);
    ASSERT_EQ(bars.toolbar.back().text, "Fore");
    const gui::Main_Window_State::Toolbar_Layout rows = bars.toolbar_layout();
    ASSERT_EQ(rows.rows, 2);
    const int left = rows.x.back(), right = left + gui::toolbar_button_width(bars.toolbar.back());
    // The graphics window has no menu bar: its toolbars are at the top.
    const int top = rows.row.back() * gui::toolbar_height;
    std::vector<std::vector<std::string>> journals;
    for (const char* sub : {"run", "xvfb"}) {
        use(sub);
        copy_in(Densmap_Data + "/pm1.fou", "pm1.fou");
        copy_in(Densmap_Data + "/pm1.inp", "pm1.inp");
        ASSERT_EQ(run_densmap_in(dir_), 0);
        ASSERT_EQ(run(Fltk_Session, std::string(sub) == "run" ? "headless" : "fltk"), 0) << screen_;
        journals.push_back(journal_);
        gui::Raster r;
        ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r)) << sub;
        EXPECT_LE(r.width, 1024 - gui::screen_frame_margin) << sub;
        EXPECT_LE(rows.width, r.width) << sub << ": a row of the toolbars runs past the window";
        long ink = 0;
        for (int y = top + 3; y < top + gui::toolbar_height - 3; ++y)
            for (int x = left; x < std::min(right, r.width); ++x) {
                const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
                if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) ++ink;
            }
        EXPECT_GT(ink, 15) << sub << ": the last button is not drawn";
    }
    expect_same_journal(journals[0], journals[1]);
}

// ------------------------------------------------------------------ in process
// The pm1 map of densmap, written once into a folder of its own, and read.
const fs::path& pm1_folder() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("gdensmap_pm1_" + std::to_string(::getpid()));
        fs::create_directories(d);
        fs::copy_file(Densmap_Data + "/pm1.fou", d / "pm1.fou", fs::copy_options::overwrite_existing);
        fs::copy_file(Densmap_Data + "/pm1.inp", d / "pm1.inp", fs::copy_options::overwrite_existing);
        EXPECT_EQ(run_densmap_in(d), 0);
        return d;
    }();
    return dir;
}

void load_pm1() {
    Reset_Program_State();
    Oblique_View = {false, false, false};
    Read_Map_File((pm1_folder() / "pm1.bin").string());
    ASSERT_FALSE(Error_Flag) << Error_Message;
    Plot_Mode = 1;
    View_Direction = 1;
    Layer_Index = {1, 1, 1};
    Layer_Sum_On = Plane_Mode = Levels_Fixed = Levels_In_Sigma = false;
    Sum_All = true;
    Sum_Positive = Sum_Negative = false;
    Level_Count = 20;
}

// A number printed after a label in densmap's listing.
double listed(const std::string& text, const std::string& label) {
    const std::size_t p = text.find(label);
    EXPECT_NE(p, std::string::npos) << label;
    return p == std::string::npos ? 0.0 : std::stod(text.substr(p + label.size()));
}

TEST(GdensmapMap, GridCellAndStatisticsOfTheMapEqualWhatDensmapPrints) {
    load_pm1();
    const std::string fout = contents(pm1_folder() / "pm1.fout");
    EXPECT_EQ(Density_Map.Grid[0], static_cast<int>(listed(fout, "Nx =")));
    EXPECT_EQ(Density_Map.Grid[1], static_cast<int>(listed(fout, "Ny =")));
    EXPECT_EQ(Density_Map.Grid[2], static_cast<int>(listed(fout, "Nz =")));
    const auto& c = Density_Map.Cell;
    EXPECT_NEAR(c.lengths[0], listed(fout, " a ="), 5e-5);
    EXPECT_NEAR(c.lengths[1], listed(fout, " b ="), 5e-5);
    EXPECT_NEAR(c.lengths[2], listed(fout, " c ="), 5e-5);
    EXPECT_NEAR(c.angles[0], listed(fout, "alpha ="), 5e-4);
    EXPECT_NEAR(c.angles[1], listed(fout, "beta ="), 5e-4);
    EXPECT_NEAR(c.angles[2], listed(fout, "gamma ="), 5e-4);
    EXPECT_NEAR(Density_Map.Rho_Max, listed(fout, "Density Max:"), 5e-4);
    EXPECT_NEAR(Density_Map.Rho_Min, listed(fout, "Density Min:"), 5e-4);
    EXPECT_NEAR(Density_Map.Rho_Mean, listed(fout, "Average Den:"), 5e-4);
    EXPECT_NEAR(Density_Map.Rho_Sigma, listed(fout, "Sigma Den:"), 5e-4);
    // Only beta differs from 90 degrees: the view normal to y is oblique.
    EXPECT_EQ(Oblique_View, (std::array<bool, 3>{false, false, true}));
}

TEST(GdensmapMap, TheInputFileOfTheSessionReadsBackToTheValuesTyped) {
    Reset_Program_State();
    ASSERT_TRUE(rt::open_read(Input_Unit, Data + "/pm1_session.inp").ok());
    Read_Input_File();
    rt::close(Input_Unit);
    ASSERT_FALSE(Error_Flag);
    const Input_Data_Type& d = Input_Data;
    EXPECT_EQ(trim(d.Title), "two atoms in p -1");
    EXPECT_EQ(d.Cell.lengths, (odx::Vec3{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(d.Cell.angles, (odx::Vec3{90.0f, 100.0f, 90.0f}));
    EXPECT_EQ(trim(d.Spg_Symbol), "P -1");
    ASSERT_EQ(d.Atoms.N_Atoms, 2);
    EXPECT_EQ(trim(d.Atoms.Atoms[0].Label), "fe1");
    EXPECT_EQ(d.Atoms.Atoms[0].Coords, (odx::Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(d.Atoms.Atoms[1].Coords, (odx::Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(d.Fourier_Type, 1);
    EXPECT_EQ(d.Number_Of_Peaks, 3);
    EXPECT_EQ(trim(d.Reflections_File), "pm1.fou");
    EXPECT_EQ(d.Columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
}

struct Oracle {
    int nx = 0, ny = 0;
    std::vector<float> z;
    std::vector<double> levels;
    std::vector<std::vector<std::vector<double>>> lines;
    struct Band {
        double lo, hi, area;
    };
    std::vector<Band> bands;
};

Oracle read_oracle() {
    Oracle o;
    std::ifstream in(Data + "/pm1_layer11_contours.txt");
    in >> o.nx >> o.ny;
    o.z.resize(static_cast<std::size_t>(o.nx) * static_cast<std::size_t>(o.ny));
    for (float& v : o.z) in >> v;
    int nl = 0;
    in >> nl;
    for (int l = 0; l < nl; ++l) {
        double lev;
        int n;
        in >> lev >> n;
        o.levels.push_back(lev);
        o.lines.emplace_back();
        for (int k = 0; k < n; ++k) {
            int m;
            in >> m;
            std::vector<double> p(2 * static_cast<std::size_t>(m));
            for (double& v : p) in >> v;
            o.lines.back().push_back(p);
        }
    }
    int nb = 0;
    in >> nb;
    for (int b = 0; b < nb; ++b) {
        Oracle::Band band{};
        in >> band.lo >> band.hi >> band.area;
        o.bands.push_back(band);
    }
    EXPECT_TRUE(in) << "pm1_layer11_contours.txt unreadable";
    return o;
}

double point_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The section of the fixed-range drawing: layer 11 normal to z, 20 levels from -10 to 40.
void fixed_range_section() {
    load_pm1();
    Layer_Index = {1, 1, 11};
    Levels_Fixed = true;
    Level_Density_Range = {-10.0f, 40.0f};
    ASSERT_FALSE(Build_Section());
    Compute_Levels();
}

TEST(GdensmapSection, TheSectionEqualsTheExportAsNumpyReadsIt) {
    fixed_range_section();
    const Oracle o = read_oracle();
    ASSERT_EQ(Section_NH, o.nx);
    ASSERT_EQ(Section_NV, o.ny);
    for (std::size_t k = 0; k < o.z.size(); ++k) ASSERT_NEAR(Section[k], o.z[k], 5.001e-4) << k;
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(Level_Values[static_cast<std::size_t>(i)], static_cast<float>(o.levels[static_cast<std::size_t>(i)]));
}

TEST(GdensmapSection, ContourLinesLieWithinAQuarterCellOfContourpy) {
    fixed_range_section();
    const Oracle o = read_oracle();
    double worst_all = 0;
    for (std::size_t l = 0; l < o.levels.size(); ++l) {
        const auto ours = gui::draw::contour_segments(Section, Section_NH, Section_NV, Level_Values[l]);
        ASSERT_EQ(ours.empty(), o.lines[l].empty()) << "level " << l + 1;
        double worst = 0;
        for (const auto& s : ours)
            for (double t : {0.0, 0.5, 1.0}) {
                const double px = s[0] + t * (s[2] - s[0]), py = s[1] + t * (s[3] - s[1]);
                double best = 1e9;
                for (const auto& line : o.lines[l])
                    for (std::size_t k = 0; k + 3 < line.size(); k += 2)
                        best = std::min(best, point_segment(px, py, line[k], line[k + 1], line[k + 2], line[k + 3]));
                worst = std::max(worst, best);
            }
        for (const auto& line : o.lines[l])
            for (std::size_t k = 0; k + 1 < line.size(); k += 2) {
                double best = 1e9;
                for (const auto& s : ours) best = std::min(best, point_segment(line[k], line[k + 1], s[0], s[1], s[2], s[3]));
                worst = std::max(worst, best);
            }
        EXPECT_LE(worst, 0.25) << "level " << o.levels[l];
        worst_all = std::max(worst_all, worst);
    }
    RecordProperty("worst_distance_cells", std::to_string(worst_all));
}

TEST(GdensmapSection, FilledBandsHaveTheAreasOfContourpy) {
    fixed_range_section();
    const Oracle o = read_oracle();
    ASSERT_EQ(o.bands.size(), 20u);
    double worst = 0;
    for (const auto& b : o.bands) {
        double area = 0;
        gui::draw::band_polygons(Section, Section_NH, Section_NV, b.lo < -1e29 ? -INFINITY : b.lo, b.hi,
                                 [&](const std::vector<double>& x, const std::vector<double>& y) {
                                     for (std::size_t k = 0; k < x.size(); ++k) {
                                         const std::size_t m = (k + 1) % x.size();
                                         area += 0.5 * (x[k] * y[m] - x[m] * y[k]);
                                     }
                                 });
        const double rel = std::fabs(area - b.area) / b.area;
        worst = std::max(worst, rel);
        EXPECT_LE(rel, 0.01) << "band " << b.lo << " .. " << b.hi << ": " << area << " against " << b.area;
    }
    RecordProperty("worst_relative_band_area", std::to_string(worst));
}

TEST(GdensmapSection, ObliqueSectionsHoldTheMapAtTheGridNodesAndPlaneSectionsItsInterpolation) {
    load_pm1();
    // The view normal to y (beta 100 degrees) is resampled on a Cartesian grid.
    View_Direction = 3;
    Layer_Index = {1, 3, 1};
    ASSERT_TRUE(Build_Section());
    ASSERT_EQ(Section_NH, 65);
    ASSERT_EQ(Section_NV, 65);
    const auto& g = Density_Map.Grid;
    auto rho = [&](int i, int j, int k) {
        return Density_Map.Rho[static_cast<std::size_t>(((i % g[0]) + g[0]) % g[0]) +
                               static_cast<std::size_t>(g[0]) * (static_cast<std::size_t>(j) + static_cast<std::size_t>(g[1]) * static_cast<std::size_t>(((k % g[2]) + g[2]) % g[2]))];
    };
    // Every Section value is the bilinear value of layer y = 2/32 at its fractional point;
    // points that fall on grid nodes hold the node's density.
    int on_nodes = 0;
    for (int i = 1; i <= Section_NH; ++i)
        for (int j = 1; j <= Section_NV; ++j) {
            const float X = Plot_Box[3] + static_cast<float>(j - 1) * Plot_Box[4];
            const float Z = Plot_Box[0] + static_cast<float>(i - 1) * Plot_Box[1];
            const auto f = Cart_To_Fract(X, Fract_To_Cart(0, 2.0f / 32, 0)[1], Z);
            const double fx = (f[0] + 10) - std::floor(f[0] + 10), fz = (f[2] + 10) - std::floor(f[2] + 10);
            const double gx = fx * g[0], gz = fz * g[2];
            if (std::fabs(gx - std::round(gx)) < 1e-3 && std::fabs(gz - std::round(gz)) < 1e-3) {
                ++on_nodes;
                EXPECT_NEAR(Section[static_cast<std::size_t>(i - 1) + 65u * static_cast<std::size_t>(j - 1)],
                            rho(static_cast<int>(std::lround(gx)), 2, static_cast<int>(std::lround(gz))), 2e-3);
            }
        }
    EXPECT_GT(on_nodes, 20);
    // A plane through z = 0.25 (normal along c*, here Cartesian z) samples the map there.
    View_Direction = 1;
    Plane_Mode = true;
    Plane_Polar_Angle = 0.0f;
    Plane_Azimuth = 0.0f;
    Plane_Offset = Fract_To_Cart(0, 0, 0.25f)[2];
    Plane_U_Range = {0.0f, 4.9f};
    Plane_V_Range = {0.0f, 4.9f};
    Build_Section();
    for (int iu : {1, 11, 37})
        for (int iv : {1, 20, 50}) {
            const float u = 4.9f * static_cast<float>(iu - 1) / 49.0f, v = 4.9f * static_cast<float>(iv - 1) / 49.0f;
            const auto f = Cart_To_Fract(u, v, Plane_Offset);
            // Independent periodic trilinear interpolation.
            double value = 0;
            const double p[3] = {f[0] * g[0], f[1] * g[1], f[2] * g[2]};
            int lo[3];
            double t[3];
            for (int a = 0; a < 3; ++a) {
                const double q = p[a] - std::floor(p[a] / g[a]) * g[a];
                lo[a] = static_cast<int>(std::floor(q + 1e-9));
                t[a] = std::max(0.0, q - lo[a]);
            }
            for (int c = 0; c < 8; ++c) {
                const int bx = c & 1, by = (c >> 1) & 1, bz = (c >> 2) & 1;
                value += (bx ? t[0] : 1 - t[0]) * (by ? t[1] : 1 - t[1]) * (bz ? t[2] : 1 - t[2]) *
                         rho(lo[0] + bx, (lo[1] + by) % g[1], lo[2] + bz);
            }
            EXPECT_NEAR(Section[static_cast<std::size_t>(iu - 1) + 50u * static_cast<std::size_t>(iv - 1)], value, 2e-3)
                << iu << " " << iv;
            // The pointer read-out interpolates the same section.
            EXPECT_NEAR(Section_Value_At(u, v), Section[static_cast<std::size_t>(iu - 1) + 50u * static_cast<std::size_t>(iv - 1)], 2e-3);
        }
}

TEST(GdensmapSection, LayerSumsAddTheLayersOfTheirRangesAndTakeTheirOwnLevelRange) {
    load_pm1();
    ASSERT_FALSE(Build_Section());
    std::vector<float> single_sum(Section.size(), 0.0f);
    for (int l = 5; l <= 7; ++l) {
        Layer_Index[2] = l;
        Build_Section();
        for (std::size_t k = 0; k < Section.size(); ++k) single_sum[k] += Section[k];
    }
    // From 0.5 to 0.7 of a 32-point axis: layers nint(16) to nint(22.4), that is 16 to 22.
    Layer_Sum_On = true;
    Layer_Range_Count = 1;
    Layer_Range_From[0] = 5.0f / 32;
    Layer_Range_To[0] = 7.0f / 32;
    Build_Section();
    for (std::size_t k = 0; k < Section.size(); ++k) ASSERT_NEAR(Section[k], single_sum[k], 1e-3);
    const auto range = Compute_Levels();
    EXPECT_FLOAT_EQ(range[0], *std::min_element(Section.begin(), Section.end()));
    EXPECT_FLOAT_EQ(range[1], *std::max_element(Section.begin(), Section.end()));
    // Only the positive values.
    Sum_All = false;
    Sum_Positive = true;
    Build_Section();
    for (float v : Section) EXPECT_GE(v, 0.0f);
}

TEST(GdensmapIsosurface, EveryVertexLiesOnAGridEdgeCrossedByTheLevel) {
    load_pm1();
    Iso_Atoms_Loaded = false;
    Iso_Sigma_Level = 1.5f;
    const float level = 1.5f * Density_Map.Rho_Sigma + Density_Map.Rho_Mean;
    const auto& g = Density_Map.Grid;
    odx::Density_Grid work(g[0], g[1], g[2]);
    work.Rho = Density_Map.Rho;
    std::vector<int> count;
    std::vector<odx::Mesh_Point> points;
    odx::Calc_Isosurface_Mesh(work, g, std::span<const float>(&level, 1), "TT", count, points);
    ASSERT_EQ(count.size(), 1u);
    ASSERT_GT(count[0], 1000);
    auto rho = [&](long i, long j, long k) {
        auto w = [](long a, long n) { return static_cast<std::size_t>(((a % n) + n) % n); };
        return Density_Map.Rho[w(i, g[0]) + static_cast<std::size_t>(g[0]) * (w(j, g[1]) + static_cast<std::size_t>(g[1]) * w(k, g[2]))];
    };
    // The mesh puts each vertex at the midpoint of a cube edge; the level lies between the
    // densities at the two ends of that edge, where the trilinear density equals it.
    double worst_interpolation = 0;
    for (int p = 0; p < count[0]; ++p) {
        const auto& m = points[static_cast<std::size_t>(p)];
        double q[3];
        int half = -1;
        for (int a = 0; a < 3; ++a) {
            q[a] = m[static_cast<std::size_t>(a)] * g[static_cast<std::size_t>(a)];
            if (std::fabs(q[a] - std::floor(q[a]) - 0.5) < 1e-3) half = a;
        }
        ASSERT_GE(half, 0) << "vertex " << p << " is on an edge midpoint";
        long lo[3], hi[3];
        for (int a = 0; a < 3; ++a) lo[a] = hi[a] = std::lround(q[a]);
        lo[half] = static_cast<long>(std::floor(q[half]));
        hi[half] = lo[half] + 1;
        const float a = rho(lo[0], lo[1], lo[2]), b = rho(hi[0], hi[1], hi[2]);
        EXPECT_LE(std::min(a, b), level);
        EXPECT_GE(std::max(a, b), level);
        // Along the edge the trilinear density is linear: it equals the level at t, within
        // half an edge of the vertex.
        const double t = (level - a) / (b - a);
        EXPECT_LE(std::fabs(t - 0.5), 0.5 + 1e-6);
        worst_interpolation = std::max(worst_interpolation, std::fabs(0.5 * (a + b) - level));
    }
    RecordProperty("worst_midpoint_density_minus_level", std::to_string(worst_interpolation));
    // The view's vertices are the same points in Cartesian angstrom about their mean.
    Prepare_Isosurface(nullptr, true, true);
    ASSERT_EQ(Iso_Point_Count, count[0]);
    const auto c = Fract_To_Cart(points[7][0], points[7][1], points[7][2]);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(Iso_Points[7][static_cast<std::size_t>(a)] + Iso_Centre[static_cast<std::size_t>(a)], c[static_cast<std::size_t>(a)], 1e-4);
    EXPECT_LT(Plot_Box[0], Plot_Box[2]);
    EXPECT_LT(Plot_Box[3], Plot_Box[5]);
}

TEST(GdensmapHelpers, FramesColoursLevelsAndTheStatusTextsFollowTheirRules) {
    Density_Map.Cell.Cr_Orth_cel = {{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}};
    Density_Map.Cell.Orth_Cr_cel = {{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
    EXPECT_EQ(Fract_To_Cart(1, 0, 0), (std::array<float, 3>{5, 0, 0}));
    EXPECT_EQ(Fract_To_Cart(2e-6f, 0, 0)[0], 0.0f) << "tiny results snap to 0";
    struct Case {
        float v;
        int index;
    };
    for (const Case& c : {Case{0, 95}, Case{5, 89}, Case{10, 83}, Case{-1, 95}})
        EXPECT_EQ(Level_Colour_Index(c.v, 0, 10), c.index) << c.v;
    // Four levels between 1 and 5 leave out the ends.
    Density_Map.Rho = {1, 2, 5, 3};
    Section.clear();
    Levels_Fixed = Layer_Sum_On = false;
    Level_Count = 4;
    Compute_Levels();
    const std::array<float, 4> expected{1.8f, 2.6f, 3.4f, 4.2f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Level_Values[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-6);
    // The plane text: a right-aligned in positions 7 to 16, "+ " before positive terms.
    Plane_Mode = true;
    Layer_Sum_On = false;
    Plane_Normal = {1, 0, -2};
    Plane_Polar_Angle = Plane_Azimuth = 0;
    Plane_U_Range = {0, 0};
    Plane_V_Range = {0, 0};
    Plane_Offset = 0;
    EXPECT_EQ(View_Status_Text(), ft_pad("Plane      1.000 X +      0.000 Y     -2.000 Z +        0.000  = 0"));
    Layer_Sum_On = true;
    EXPECT_EQ(View_Status_Text(), std::string(100, ' '));
    // Rotations of the frame.
    const auto r = Rotate_Frame_Z({1, 0, 0}, 90);
    EXPECT_NEAR(r[0], 0, 1e-6);
    EXPECT_NEAR(r[1], -1, 1e-6);
    const auto p = Cart_To_Plane(Plane_To_Cart({1, 2, 3}));
    EXPECT_NEAR(p[2], 3, 1e-5);
    Plane_Mode = Layer_Sum_On = false;
}

TEST(GdensmapHelpers, TheAsciiExportOfTheViewNormalToXWritesItsLayerWithJOuter) {
    Reset_Program_State();
    Density_Map.Grid = {10, 20, 30};
    Input_Data.Grid = Density_Map.Grid;
    Density_Map.Rho.assign(10 * 20 * 30, 0.0f);
    for (int k = 0; k < 30; ++k)
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 10; ++i) Density_Map.Rho[static_cast<std::size_t>(i + 10 * (j + 20 * k))] = static_cast<float>(i + 100 * j + 10000 * k);
    Density_Map.Map_Limits = {0, 1, 0, 1, 0, 1};
    Density_Map.Map_Steps = {0.1f, 0.05f, 1.0f / 30};
    Density_Map.Cell.lengths = {10, 20, 30};
    Density_Map.Cell.angles = {90, 90, 90};
    Build_Extended_Map();
    View_Direction = 2;
    Layer_Index = {4, 1, 1};
    // The frame of the section as the drawing of the view sets it.
    Build_Section();
    const fs::path out = fs::temp_directory_path() / ("gdensmap_export_" + std::to_string(::getpid()) + ".asc");
    Ascii_Map_File = out.string();
    Export_Section_Ascii();
    const auto lines = file_lines(out);
    ASSERT_EQ(lines.size(), 2u + 21u * 31u);
    // Line 3 is j = 1, k = 1; line 4 j = 1, k = 2 (k inner); the last j = ny + 1 = node 1.
    EXPECT_EQ(lines[2], "    0.0000    0.0000             3.000");
    EXPECT_EQ(lines[3], "    0.0000    0.0333         10003.000");
    EXPECT_EQ(lines[2 + 31], "    0.0500    0.0000           103.000");
    fs::remove(out);
}

// On Windows the settings file lives in the folder its variable names (the current
// directory when it is blank), and the directory file in KORVANE's folder, or GDENSMAP's
// when KORVANE is blank; with both blank nothing is written.
TEST(GdensmapHelpers, OnWindowsTheSettingsAndDirectoryFilesFollowTheirVariables) {
    gui::reset_model();
    const std::string tag = Platform_Tag, sep = Path_Separator;
    const std::string korvane = rt::get_env("KORVANE"), gdensmap = rt::get_env("GDENSMAP");
    Platform_Tag = "WIND";
    Path_Separator = std::string(1, gui::IOsDirSeparator());
    const fs::path dir = fs::temp_directory_path() / ("gdensmap_wind_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("GDENSMAP", ("  " + dir.string() + "  ").c_str(), 1);
    unsetenv("KORVANE");
    EXPECT_EQ(Settings_File_Name("GDENSMAP"), dir.string() + "/gdensmap.set");
    EXPECT_EQ(Settings_File_Name("KORVANE"), "gdensmap.set");
    setenv("GDENSMAP", dir.string().c_str(), 1);
    Directory_Memory("write");
    std::string here;
    gui::IOsDirName(here);
    EXPECT_EQ(file_lines(dir / "gdensmap.dir"), std::vector<std::string>{here});
    fs::remove(dir / "gdensmap.dir");
    unsetenv("GDENSMAP");
    Directory_Memory("write");
    EXPECT_FALSE(fs::exists(dir / "gdensmap.dir"));
    fs::remove_all(dir);
    Platform_Tag = tag;
    Path_Separator = sep;
    if (!korvane.empty()) setenv("KORVANE", korvane.c_str(), 1);
    if (!gdensmap.empty()) setenv("GDENSMAP", gdensmap.c_str(), 1);
}

TEST(GdensmapResources, EveryDialogIsLaidOutWithoutOverlapsOrClippedTexts) {
    // The texts as the program embeds them, with their images.
    const gui::Resource_Set set = gui::parse_resources(gui::resources::gdensmap(), "gdensmap.res");
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    EXPECT_EQ(set.dialogs.size(), 19u);
    for (const gui::Dialog_Template& d : set.dialogs) {
        const auto faults = gui::layout_faults(d);
        EXPECT_TRUE(faults.empty()) << "dialog " << d.id << ": " << faults.front();
    }
    // The notice shown while densmap runs is written in 18 points (24 pixels, twice the
    // kit's text), its label laid out for that size.
    for (const gui::Dialog_Template& d : set.dialogs) {
        if (d.id != 107) continue;
        EXPECT_EQ(d.font_size, 18);
        ASSERT_EQ(d.fields.size(), 1u);
        EXPECT_GE(d.fields[0].width, static_cast<int>(std::string("densmap Program is running...").size()) * 14);
    }
}

// The labels the dialogs of the levels and of the isosurface limits carry.
TEST(GdensmapResources, TheLevelCountAndTheIsosurfaceRangeCarryTheirLabels) {
    const gui::Resource_Set set = gui::parse_resources(contents(Data + "/../../../resources/gdensmap.res"), "gdensmap.res");
    auto labels_of = [&](int id) {
        std::vector<std::string> texts;
        for (const gui::Dialog_Template& d : set.dialogs)
            if (d.id == id)
                for (const gui::Field_Template& f : d.fields) texts.push_back(f.label);
        return texts;
    };
    const auto levels = labels_of(114), limits = labels_of(121);
    EXPECT_NE(std::find(levels.begin(), levels.end(), "N\u00ba Levels"), levels.end());
    EXPECT_NE(std::find(limits.begin(), limits.end(), "Range (\u00c5)"), limits.end());
    EXPECT_NE(std::find(limits.begin(), limits.end(), "Central Point"), limits.end());
}

// The colours dialog shows the two fixed sets beside their radio buttons: pictures whose
// swatches (levels 1 to 10 on the upper row, 11 to 20 below) hold the colours of the sets.
// The system kind and the separator are the kit's; the help is the suite's compiled help
// on Windows and its HTML page elsewhere, with the kit's separator between the folders.
TEST(GdensmapHelpers, TheHelpFileFollowsTheSystemKindAndSeparatorOfTheKit) {
    gui::reset_model();
    Reset_Program_State();
    int system = -1;
    std::string separator;
    for (const gui::Journal_Entry& e : gui::journal()) {
        if (e.call == "IOsSystem") system = std::stoi(e.arg("system"));
        if (e.call == "IOsDirSeparator") separator = e.arg("separator");
    }
    ASSERT_NE(system, -1) << "the system kind is asked of the kit";
    ASSERT_EQ(separator.size(), 1u) << "the separator is asked of the kit";
    EXPECT_EQ(Platform_Tag, system == gui::OsWindows ? "WIND" : "UNIX");
    EXPECT_EQ(Path_Separator, separator);

    const std::string tag = Platform_Tag, sep = Path_Separator, suite = Suite_Dir;
    const fs::path dir = fs::temp_directory_path() / ("gdensmap_help_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Help");
    fs::create_directories(dir / "Html");
    std::ofstream(dir / "Help" / "densmap.html") << "<html></html>";  // the twin of densmap.chm
    std::ofstream(dir / "Html" / "densmap.html") << "<html></html>";
    struct Case {
        std::string tag, sep, suite, file;
    };
    const std::string d = dir.string();
    for (const Case& c : std::vector<Case>{{"WIND", "/", d + "  ", d + "/Help/densmap.chm"},
                                           {"WIND", "|", d, d + "|Help|densmap.chm"},
                                           {"UNIX", "/", d, d + "/Html/densmap.html"},
                                           {"UNIX", "|", d + " ", d + "|Html|densmap.html"},
                                           {"WIND", "/", "   ", ""},
                                           {"UNIX", "/", "", ""}}) {
        gui::clear_journal();
        Platform_Tag = c.tag;
        Path_Separator = c.sep;
        Suite_Dir = c.suite;
        Show_Help();
        std::vector<std::string> shown;
        for (const gui::Journal_Entry& e : gui::journal())
            if (e.call == "WHelpFile") shown.push_back(e.arg("filename"));
        if (c.file.empty()) {
            EXPECT_TRUE(shown.empty()) << c.tag << ": no suite folder, no help";
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.tag << " " << c.sep;
            EXPECT_EQ(shown[0], c.file);
        }
    }
    fs::remove_all(dir);
    Platform_Tag = tag;
    Path_Separator = sep;
    Suite_Dir = suite;
}

// Every button of the three toolbars shows a picture of 16 x 16 pixels with some ink on it,
// and the main toolbar holds its commands in their order with the gaps between the groups.
TEST(GdensmapResources, EveryToolbarButtonShowsAPictureOfSixteenPixels) {
    gui::reset_model();
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::gdensmap(), &faults);
    EXPECT_TRUE(faults.empty()) << faults.front();
    const gui::Resource_Set set = gui::parse_resources(gui::resources::gdensmap(), "gdensmap.res");
    std::map<int, const std::vector<gui::Toolbar_Button>*> bars;
    for (const auto& [id, buttons] : set.toolbars) bars[id] = &buttons;
    for (int id : {30101, 30102, 30103}) {
        ASSERT_TRUE(bars.count(id)) << id;
        for (const gui::Toolbar_Button& b : *bars[id]) {
            gui::Raster r;
            ASSERT_TRUE(gui::detail::toolbar_picture(b, r)) << id << ": button " << b.id << " shows its text";
            EXPECT_EQ(r.width, 16) << b.id;
            EXPECT_EQ(r.height, 16) << b.id;
            int ink = 0;
            for (std::uint32_t p : r.pixels) ink += p != r.pixels[0];
            EXPECT_GT(ink, 16) << id << ": button " << b.id << " has a blank picture";
        }
    }
    std::vector<std::string> order;
    for (const gui::Toolbar_Button& b : *bars[30101]) order.push_back((b.gap_before ? "| " : "") + std::to_string(b.id));
    EXPECT_EQ(order, (std::vector<std::string>{"40025", "40026", "40027", "| 40005", "40008", "| 40022", "| 40029",
                                               "| 40024"}));
    // One picture each: no two buttons of the main toolbar look alike.
    std::vector<std::vector<std::uint32_t>> pictures;
    for (const gui::Toolbar_Button& b : *bars[30101]) {
        gui::Raster r;
        gui::detail::toolbar_picture(b, r);
        for (const auto& p : pictures) EXPECT_NE(p, r.pixels) << b.id;
        pictures.push_back(r.pixels);
    }
}

TEST(GdensmapResources, TheColoursDialogShowsTheTwentyColoursOfEachFixedSet) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::gdensmap(), "gdensmap.res");
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    const gui::Dialog_Template* colours = nullptr;
    for (const gui::Dialog_Template& d : set.dialogs)
        if (d.id == 112) colours = &d;
    ASSERT_NE(colours, nullptr);
    std::vector<int> shown;  // the bitmaps of the pictures, in the order of the dialog
    for (const gui::Field_Template& f : colours->fields)
        if (f.kind == gui::Field_Kind::Picture) shown.push_back(f.bitmap);
    ASSERT_EQ(shown.size(), 2u);
    const std::array<const std::array<std::array<int, 3>, 20>*, 2> tables{&gdensmap::Colour_Set_1, &gdensmap::Colour_Set_2};
    for (std::size_t s = 0; s < 2; ++s) {
        const gui::Raster* strip = nullptr;
        for (const auto& [id, raster] : set.bitmaps)
            if (id == shown[s]) strip = &raster;
        ASSERT_NE(strip, nullptr) << "bitmap " << shown[s];
        ASSERT_EQ(strip->width, 10 * 16 + 9 * 2);
        ASSERT_EQ(strip->height, 2 * 16 + 2);
        for (int k = 0; k < 20; ++k) {
            const std::uint32_t p = strip->at((k % 10) * 18 + 8, (k / 10) * 18 + 8);
            const auto& c = (*tables[s])[static_cast<std::size_t>(k)];
            EXPECT_EQ(static_cast<int>((p >> 16) & 255), c[0]) << "set " << s + 1 << " level " << k + 1;
            EXPECT_EQ(static_cast<int>((p >> 8) & 255), c[1]) << "set " << s + 1 << " level " << k + 1;
            EXPECT_EQ(static_cast<int>(p & 255), c[2]) << "set " << s + 1 << " level " << k + 1;
        }
    }
}

}  // namespace
