// Zentrel's generic graphics on the headless kit: one generic data file per plot kind read
// and drawn (pixel checks of the pictures, kept in the build tree), the pie's slices against
// numpy's percentages, the reader's errors, the mode's commands, and the results of a
// sequential refinement by the built engine over three patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "generic/generic_graph.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel_generic_resources.h"

namespace {

namespace fs = std::filesystem;
using namespace zentrel;

const fs::path data_dir = GENERIC_DATA;

constexpr std::uint32_t pixel(int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

struct Picture {
    gui::Raster r;
    long count(std::uint32_t c, int x0 = 0, int x1 = -1) const {
        long n = 0;
        const int right = x1 < 0 ? r.width : x1;
        for (int y = 0; y < r.height; ++y)
            for (int x = x0; x < right; ++x) n += r.pixels[static_cast<std::size_t>(y) * r.width + x] == c;
        return n;
    }
};

// The kit back at its start, a main window and the mode's child window, white.
int open_window() {
    gui::reset_model();
    gui::MainWindowOptions o;
    o.title = "Zentrel";
    o.width = 1100;
    o.height = 760;
    gui::WindowOpen(o);
    int handle = 0;
    gui::ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 1000;
    c.height = 600;
    gui::WindowOpenChild(handle, c);
    Generic_Graph.Generic_Window = handle;
    gui::IGrSelect(gui::SelectWindow, handle);
    gui::IGrPaletteRGB(0, 255, 255, 255);
    return handle;
}

Picture snapshot(int handle, const std::string& name) {
    Picture p;
    p.r = gui::compose_window(handle);
    std::error_code ec;
    fs::create_directories(GENERIC_PICTURES, ec);
    gui::write_png(p.r, (fs::path(GENERIC_PICTURES) / name).string());
    return p;
}

Picture draw_file(const std::string& file, const std::string& picture, int& status) {
    const int handle = open_window();
    Reset_Generic_Graph();
    Display_Preferences = Display_Preferences_Type{};
    Read_Generic_File((data_dir / file).string(), status);
    gui::IGrSelect(gui::SelectWindow, handle);
    Generic_Draw_Plot();
    return snapshot(handle, picture);
}

TEST(GenericDataFile, LinesWithErrorBarsAndScatterReadAndDrawn) {
    int status = -1;
    const Picture p = draw_file("lines.gdf", "lines.png", status);
    ASSERT_EQ(status, 0);
    const auto& g = Generic_Graph;
    EXPECT_EQ(g.Plot_Type, "polyl");
    EXPECT_EQ(g.N_Plots, 2);
    EXPECT_EQ(g.Rows, 5);
    EXPECT_EQ(g.N_Points[1], 4);
    EXPECT_EQ(g.Curve_Label[0], "first curve");
    EXPECT_EQ(g.ErrBar_On[0], -1);
    EXPECT_EQ(g.Scatter_On[1], -1);
    EXPECT_EQ(g.Marker_On[1], -1);
    EXPECT_FLOAT_EQ(Generic_Graph.sigma(2, 0), 0.5f);
    EXPECT_FLOAT_EQ(Generic_Graph.y(4, 1), 0.0f) << "the row beyond a shorter curve stays zero";
    // The y axis from -2 - 0.5 to 10 + 0.5, the x axis from 1 to 9.
    bool units = false;
    for (const auto& e : gui::journal_calls("IPgUnits"))
        units = units || (e.arg("xmin") == "1" && e.arg("xmax") == "9" && e.arg("ymin") == "-2.5" && e.arg("ymax") == "10.5");
    EXPECT_TRUE(units);
    // Curve 1 in red (style 1), the scatter of curve 2 in blue markers (style 2), a black border.
    EXPECT_GT(p.count(pixel(255, 0, 1)), 200);
    EXPECT_GT(p.count(pixel(0, 0, 255)), 20);
    EXPECT_GT(p.count(pixel(0, 0, 0)), 1000);
    EXPECT_FALSE(gui::journal_calls("IPgErrorBars").empty());
    EXPECT_FALSE(gui::journal_calls("IPgKeyAll").empty());
}

TEST(GenericDataFile, ScatterAndLinePlotTypesGiveTheSamePicture) {
    int status = -1;
    const Picture lines = draw_file("lines.gdf", "lines_again.png", status);
    ASSERT_EQ(status, 0);
    const int handle = open_window();
    Generic_Graph.Plot_Type = "scatt";
    Generic_Draw_Plot();
    const Picture scatter = snapshot(handle, "scatter.png");
    EXPECT_EQ(lines.r.pixels, scatter.r.pixels);
}

// The y-axis legend goes to the kit at the two-letter code of its position; "-none-"
// draws none. The plot area is the plot state's frame.
TEST(GenericDataFile, TheYLegendTakesTheCodeOfItsPositionAndThePlotAreaTheFrame) {
    int status = -1;
    draw_file("lines.gdf", "lines_codes.png", status);
    ASSERT_EQ(status, 0);
    open_window();
    const std::pair<int, const char*> cases[] = {{7, "C9"}, {3, "TR"}, {8, "BV"}};
    for (const auto& [position, code] : cases) {
        Display_Preferences.label_y_position = position;
        gui::clear_journal();
        Generic_Draw_Plot();
        const auto calls = gui::journal_calls("IPgYTitlePos");
        ASSERT_EQ(calls.size(), 1u) << position;
        EXPECT_EQ(calls[0].arg("code"), code);
    }
    Display_Preferences.label_y_position = 1;
    PlotFrame = {0.2f, 0.25f, 0.8f, 0.75f};
    gui::clear_journal();
    Generic_Draw_Plot();
    EXPECT_TRUE(gui::journal_calls("IPgYTitlePos").empty());
    const auto areas = gui::journal_calls("IPgArea");
    ASSERT_FALSE(areas.empty());
    EXPECT_NEAR(std::stod(areas.back().arg("x1")), 0.2, 1e-6);
    EXPECT_NEAR(std::stod(areas.back().arg("y2")), 0.75, 1e-6);
    PlotFrame = {0.15f, 0.15f, 0.85f, 0.85f};
    Display_Preferences.label_y_position = 7;
}

TEST(GenericDataFile, HistogramBarsFromZeroInTheColoursOfTheStyles) {
    int status = -1;
    const Picture p = draw_file("histogram.gdf", "histogram.png", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Generic_Graph.Plot_Type, "histo");
    bool units = false;
    for (const auto& e : gui::journal_calls("IPgUnits"))
        units = units || (e.arg("xmin") == "0" && e.arg("xmax") == "9" && e.arg("ymin") == "-2" && e.arg("ymax") == "10");
    EXPECT_TRUE(units) << "the zero rows of the shorter curve count";
    EXPECT_GT(p.count(pixel(255, 0, 1)), 2000);
    EXPECT_GT(p.count(pixel(0, 0, 255)), 2000);
}

// A histogram of one bar (one x value) or of zero heights still gets units the kit takes:
// one unit wide from the lower limit.
TEST(GenericDataFile, AHistogramRangeWithNoWidthIsOneUnitWide) {
    const fs::path dir = fs::temp_directory_path() / "generic_histo_width";
    fs::create_directories(dir);
    const struct {
        const char* points;
        const char* xmax;
        const char* ymax;
    } cases[] = {{"N_POINTS 1\n5 3\n", "6", "3"}, {"N_POINTS 2\n1 0\n4 0\n", "4", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        std::ofstream(dir / "one.gdf") << "N_PLOTS 1\nPLOT_TYPE Histogram\n{/ bars\n" << c.points << "/}\n";
        const int handle = open_window();
        Reset_Generic_Graph();
        Display_Preferences = Display_Preferences_Type{};
        int status = -1;
        Read_Generic_File((dir / "one.gdf").string(), status);
        ASSERT_EQ(status, 0);
        gui::IGrSelect(gui::SelectWindow, handle);
        Generic_Draw_Plot();
        const auto units = gui::journal_calls("IPgUnits");
        ASSERT_FALSE(units.empty());
        EXPECT_EQ(units.back().arg("xmax"), c.xmax);
        EXPECT_EQ(units.back().arg("ymin"), "0");
        EXPECT_EQ(units.back().arg("ymax"), c.ymax);
        EXPECT_FALSE(units.back().has("error"));
    }
    fs::remove_all(dir);
}

TEST(GenericDataFile, PolarPointsWithTheMarkersOfTheirStyles) {
    int status = -1;
    const Picture p = draw_file("polar.gdf", "polar.png", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Generic_Graph.Plot_Type, "polar");
    ASSERT_FALSE(gui::journal_calls("IPgPolarUnits").empty());
    EXPECT_EQ(gui::journal_calls("IPgPolarAxes").size(), 1u);
    EXPECT_EQ(gui::journal_calls("IPgPolarPlot").size(), 2u);
    EXPECT_GT(p.count(pixel(255, 0, 1)), 30);
    EXPECT_GT(p.count(pixel(0, 0, 255)), 10);
}

// After the polar axes come the bottom and the right-hand scale, each with numbers and
// ticks, and then the data sets.
TEST(GenericDataFile, PolarAxesThenTheBottomAndRightHandScalesThenTheData) {
    int status = -1;
    draw_file("polar.gdf", "polar_scales.png", status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> order;
    for (const auto& e : gui::journal())
        if (e.call == "IPgPolarAxes" || e.call == "IPgXScale" || e.call == "IPgYScale" || e.call == "IPgYScaleRight" ||
            e.call == "IPgPolarPlot")
            order.push_back(e.call + (e.has("option") ? " " + e.arg("option") : ""));
    const std::vector<std::string> expected{"IPgPolarAxes", "IPgXScale NT", "IPgYScaleRight NT", "IPgPolarPlot",
                                            "IPgPolarPlot"};
    EXPECT_EQ(order, expected);
}

// The radius scale ends at the largest radius; radii all 0 or below, drawn after it in the
// same window, get a scale of 1 that the kit takes, not the scale of the plot before.
TEST(GenericDataFile, ThePolarRadiusScaleEndsAtTheLargestRadius) {
    const fs::path dir = fs::temp_directory_path() / "generic_polar_scale";
    fs::create_directories(dir);
    const struct {
        const char* points;
        const char* rmax;
    } cases[] = {{"N_POINTS 3\n0 10\n2.5 100\n5 200\n", "5"}, {"N_POINTS 2\n0 10\n0 100\n", "1"},
                 {"N_POINTS 2\n-2 10\n-1 100\n", "1"}};
    const int handle = open_window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        std::ofstream(dir / "polar.gdf") << "N_PLOTS 1\nPLOT_TYPE Polar\n{/ radii\n" << c.points << "/}\n";
        Reset_Generic_Graph();
        Display_Preferences = Display_Preferences_Type{};
        int status = -1;
        Read_Generic_File((dir / "polar.gdf").string(), status);
        ASSERT_EQ(status, 0);
        gui::IGrSelect(gui::SelectWindow, handle);
        Generic_Draw_Plot();
        const auto units = gui::journal_calls("IPgPolarUnits");
        ASSERT_FALSE(units.empty());
        EXPECT_EQ(units.back().arg("rmax"), c.rmax);
        EXPECT_FALSE(units.back().has("error"));
    }
    fs::remove_all(dir);
}

TEST(GenericDataFile, PieSlicesCoverTheShareOfNumpysPercentages) {
    int status = -1;
    const Picture p = draw_file("pie.gdf", "pie.png", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Generic_Graph.Plot_Type, "piech");
    EXPECT_EQ(Generic_Graph.Curve_Label[0], "Iron") << "the word after the numbers, a fourth item ignored";
    EXPECT_EQ(Generic_Graph.Curve_Label[3], "Copper");
    std::ifstream in(data_dir / "pie_percentages.txt");
    std::string line;
    std::vector<double> expected;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string label;
        double v = 0;
        s >> label >> v;
        expected.push_back(v);
    }
    ASSERT_EQ(expected.size(), 4u);
    // Slices in the line colours of styles 1 to 4; the key stands to the right of the pie.
    const std::uint32_t colours[4] = {pixel(255, 0, 1), pixel(0, 0, 255), pixel(255, 255, 0), pixel(0, 255, 0)};
    const int pie_right = p.r.width * 8 / 10;
    double total = 0;
    std::vector<double> area;
    for (auto c : colours) {
        area.push_back(static_cast<double>(p.count(c, 0, pie_right)));
        total += area.back();
    }
    ASSERT_GT(total, 10000);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(100.0 * area[static_cast<std::size_t>(k)] / total, expected[static_cast<std::size_t>(k)], 1.0) << k;
    // The key lists the four slices.
    const auto keys = gui::journal_calls("IPgKeyAll");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].arg("count"), "4");
    EXPECT_EQ(keys[0].arg("option"), "P");
}

struct Bad_File {
    const char* name;
    std::string text;
    std::string message;
};

TEST(GenericDataFile, ReaderErrorsShowTheirMessageAndFail) {
    const Bad_File cases[] = {
        {"no_count", "TITLE x\n{/ a\nN_POINTS 1\n1 2\n/}\n", "Error reading the number of Plots!"},
        {"zero", "N_PLOTS 0\n", "Number of plots to draw is zero!"},
        {"blocks", "N_PLOTS 3\n{/ a\nN_POINTS 1\n1 2\n/}\n{/ b\nN_POINTS 1\n1 2\n/}\n", "Plot information incompatible with the number of curves!"},
        {"unclosed", "N_PLOTS 2\n{/ a\nN_POINTS 1\n1 2\n/}\n{/ b\nN_POINTS 1\n1 2\n", "Plot information incompatible with the number of curves!"},
        {"points", "N_PLOTS 1\n{/ a\nN_POINTS\n1 2\n/}\n", "Error reading the maximum points for curves!"},
        {"data", "N_PLOTS 1\n{/ a\nN_POINTS 2\n1 2\nword\n/}\n", "Error reading data!"},
        {"pie_data", "N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 1\n30 Iron\n/}\n", "Error reading data!"},
        {"block_count", "N_PLOTS 1\n{/ a\nN_POINTS 1 2\n1 2\n/}\n", "Error reading the maximum points for curves!"},
        // Curve 1 is the first block even when it is never closed: it has no count of points.
        {"first_unclosed", "N_PLOTS 1\n{/ a\nN_POINTS 1\n1 2\n{/ b\nN_POINTS 1\n3 4\n/}\n", "Error reading the maximum points for curves!"},
        {"curve_count", "N_PLOTS 2\n{/ a\nN_POINTS 1\n{/ b\nN_POINTS 1\n3 4\n/}\n{/ c\nN_POINTS 1\n5 6\n/}\n", "Error in the number of points for this data set"},
        {"second_count", "N_PLOTS 2\n{/ a\nN_POINTS 1\n1 2\n/}\n{/ b\nN_POINTS\n3 4\n/}\n", "Error in the number of points for this data set"},
    };
    const fs::path dir = fs::temp_directory_path() / "generic_bad";
    fs::create_directories(dir);
    for (const auto& c : cases) {
        open_window();
        Reset_Generic_Graph();
        const fs::path file = dir / (std::string(c.name) + ".gdf");
        std::ofstream(file) << c.text;
        int status = 0;
        Read_Generic_File(file.string(), status);
        EXPECT_EQ(status, 1) << c.name;
        const auto boxes = gui::journal_calls("WMessageBox");
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].arg("message"), c.message) << c.name;
    }
    int status = 0;
    Read_Generic_File((dir / "missing.gdf").string(), status);
    EXPECT_EQ(status, 1);
}

TEST(GenericDataFile, RowsOfTheLongestCurveAndStateKeptAfterAFailure) {
    const fs::path dir = fs::temp_directory_path() / "generic_rows";
    fs::create_directories(dir);
    std::string text = "N_PLOTS 2\nLEGEND_X two theta\n{/ short\nN_POINTS 10\n";
    for (int k = 1; k <= 10; ++k) text += std::to_string(k) + " " + std::to_string(2 * k) + "\n";
    text += "/}\n{/ long\nN_POINTS 25\n";
    for (int k = 1; k <= 25; ++k) text += std::to_string(k) + "\n";
    text += "/}\n";
    std::ofstream(dir / "rows.gdf") << text;
    open_window();
    Reset_Generic_Graph();
    int status = 1;
    Read_Generic_File((dir / "rows.gdf").string(), status);
    ASSERT_EQ(status, 0);
    const auto& g = Generic_Graph;
    EXPECT_EQ(g.Rows, 25);
    EXPECT_EQ(g.Columns, 2);
    EXPECT_EQ(g.Title, "") << "no TITLE line";
    EXPECT_EQ(g.Plot_Type, "polyl") << "no PLOT_TYPE line keeps the type";
    EXPECT_EQ(g.Legend_X, "two theta");
    for (int k = 10; k < 25; ++k) EXPECT_EQ(Generic_Graph.x(k, 0), 0.0f) << k;
    EXPECT_EQ(Generic_Graph.x(24, 1), 25.0f);
    EXPECT_EQ(Generic_Graph.y(24, 1), 0.0f) << "one number: y is 0";
    EXPECT_EQ(Generic_Graph.y(9, 0), 20.0f);
    EXPECT_EQ(Generic_Graph.sigma(9, 0), 0.0f) << "two numbers: sigma is 0";

    // A second file that fails in its second curve keeps what it read before, and the
    // labels of the first file that it did not overwrite.
    std::ofstream(dir / "bad.gdf") << "TITLE second\nN_PLOTS 2\nPLOT_TYPE Histogram\n{/ again\nN_POINTS 1\n7 8\n/}\n"
                                      "{/ b\nN_POINTS 1\nx\n/}\n";
    Reset_Generic_Graph();
    Read_Generic_File((dir / "rows.gdf").string(), status);
    Read_Generic_File((dir / "bad.gdf").string(), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g.Title, "second");
    EXPECT_EQ(g.Plot_Type, "histo");
    EXPECT_EQ(g.Curve_Label[0], "again");
    EXPECT_EQ(g.Curve_Label[1], "b");
    EXPECT_EQ(g.N_Points[0], 1);
    EXPECT_EQ(Generic_Graph.x(0, 0), 7.0f);
}

// A slice's label is the word after the two numbers up to a blank: a comma stays in it.
TEST(GenericDataFile, APieLabelRunsToTheNextBlank) {
    const fs::path dir = fs::temp_directory_path() / "generic_pie_label";
    fs::create_directories(dir);
    std::ofstream(dir / "p.gdf") << "N_PLOTS 1\nPLOT_TYPE piechart\n{/ parts\nN_POINTS 2\n1, 30, Fe,Ni rest\n2 70 Co\n/}\n";
    open_window();
    Reset_Generic_Graph();
    int status = 1;
    Read_Generic_File((dir / "p.gdf").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Generic_Graph.Curve_Label[0], "Fe,Ni");
    EXPECT_EQ(Generic_Graph.Curve_Label[1], "Co");
    EXPECT_EQ(Generic_Graph.y(0, 0), 30.0f);
}

TEST(GenericDataFile, CountsBeyondTheIntegersAreBoundByTheFile) {
    // Counts far beyond any int: the plots are refused; the tables of the points take no
    // more rows than the file has lines (the curve's end line is then no data).
    const fs::path dir = fs::temp_directory_path() / "generic_huge";
    fs::create_directories(dir);
    std::ofstream(dir / "plots.gdf") << "N_PLOTS 1e30\n{/ a\nN_POINTS 1\n1 2\n/}\n";
    std::ofstream(dir / "nan.gdf") << "N_PLOTS nan\n{/ a\nN_POINTS 1\n1 2\n/}\n";
    std::ofstream(dir / "points.gdf") << "N_PLOTS 1\n{/ a\nN_POINTS 3e9\n1 2\n2 3\n/}\n";
    struct Case {
        const char* file;
        int status;
    } cases[] = {{"plots.gdf", 1}, {"nan.gdf", 1}, {"points.gdf", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        open_window();
        Reset_Generic_Graph();
        int status = -1;
        Read_Generic_File((dir / c.file).string(), status);
        EXPECT_EQ(status, c.status);
    }
    EXPECT_EQ(Generic_Graph.N_Plots, 1);
    EXPECT_LE(Generic_Graph.Rows, 6);
    EXPECT_EQ(Generic_Graph.x(0, 0), 1.0f);
    EXPECT_EQ(Generic_Graph.x(1, 0), 2.0f);
}

TEST(GenericDataFile, LowerCaseKeywordsOptionsAndAPlotTypeThatDrawsNothing) {
    const fs::path dir = fs::temp_directory_path() / "generic_case";
    fs::create_directories(dir);
    std::ofstream(dir / "c.gdf") << "! TITLE not this one\ntitle lower case\nn_plots 1\nplot_type pie\n{/ a\nn_points 2\n1 2\n2 3\nmarkers\nLegend\n/}\n";
    const int handle = open_window();
    Reset_Generic_Graph();
    int status = 1;
    Read_Generic_File((dir / "c.gdf").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Generic_Graph.Title, "lower case");
    EXPECT_EQ(Generic_Graph.Plot_Type, "pie");
    EXPECT_EQ(Generic_Graph.Marker_On[0], 0) << "markers is not the option marker";
    EXPECT_EQ(Generic_Graph.Legend_On[0], -1);
    gui::clear_journal();
    gui::IGrSelect(gui::SelectWindow, handle);
    Generic_Draw_Plot();
    EXPECT_TRUE(gui::journal_calls("IPgNewPlot").empty());
    EXPECT_TRUE(gui::journal_calls("IGrAreaClear").empty());
}

// ---- The mode ----

TEST(GenericMode, OpenDrawExportCloseAndExit) {
    open_window();
    int probe = 0;
    gui::WindowOpenChild(probe);
    gui::WindowCloseChild(probe);
    const int win = probe + 1;
    const fs::path dir = fs::temp_directory_path() / "generic_mode";
    fs::create_directories(dir);
    const std::string w = std::to_string(win);
    const std::string script = "command 40200 " + w + "\nfile " + (data_dir / "lines.gdf").string() + "\n" +
                               "command 40195 " + w + "\nfile " + (dir / "plot.dat").string() + "\n" +
                               "command 40201 " + w + "\nfile printer\n" +
                               "command 40203 " + w + "\n" +
                               "command 40200 " + w + "\nfile " + (dir / "other.txt").string() + "\n" +
                               "command 40205 " + w + "\n";
    ASSERT_TRUE(gui::set_event_script(script));
    std::ofstream(dir / "other.txt") << "x\n";
    // Print goes to the printer's PostScript file (no lp on the test's PATH).
    const fs::path printed = dir / "printed.ps";
    fs::remove(printed);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("GUI_PRINT_FILE", printed.c_str(), 1);
    ::setenv("PATH", "/nonexistent", 1);
    Generic_Graphics_Mode();
    ::setenv("PATH", old_path.c_str(), 1);
    ::unsetenv("GUI_PRINT_FILE");
    EXPECT_EQ(Generic_Graph.Generic_Window, win);
    EXPECT_TRUE(fs::exists(dir / "plot.ps")) << "plot.dat exported as plot.ps";
    EXPECT_TRUE(fs::exists(printed)) << "the print command prints";
    // The start screen, then the plot, then the start screen again after Close.
    int starts = 0;
    for (const auto& e : gui::journal_calls("IGrCharOut")) starts += e.arg("text") == "Generic Graphics Mode";
    EXPECT_EQ(starts, 2);
    const auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arg("message"), "Incompatible format for Graphics representation!");
    EXPECT_EQ(Generic_Graph.N_Plots, 0) << "Close resets the record";
}

// Reload with no file chosen opens the file dialog (an upper-case .GDF is a generic data
// file); the main window's close request is ignored inside the mode; after Close a reload
// asks for a file again; the mode's own close box leaves it.
TEST(GenericMode, ReloadAsOpenRootCloseIgnoredAndOwnCloseBoxLeaves) {
    open_window();
    int probe = 0;
    gui::WindowOpenChild(probe);
    gui::WindowCloseChild(probe);
    const std::string w = std::to_string(probe + 1);
    const fs::path dir = fs::temp_directory_path() / "generic_reload";
    fs::create_directories(dir);
    fs::copy_file(data_dir / "lines.gdf", dir / "LINES.GDF", fs::copy_options::overwrite_existing);
    const std::string script = "command 40198 " + w + "\nfile " + (dir / "LINES.GDF").string() + "\n" +
                               "close 0\nexpose " + w + "\ncommand 40203 " + w + "\n" +
                               "command 40198 " + w + "\nfile cancel\nclose " + w + "\n";
    ASSERT_TRUE(gui::set_event_script(script));
    gui::clear_journal();
    Generic_Graphics_Mode();
    int starts = 0;
    for (const auto& e : gui::journal_calls("IGrCharOut")) starts += e.arg("text") == "Generic Graphics Mode";
    EXPECT_EQ(starts, 2) << "the start screen at entry and after Close";
    EXPECT_EQ(gui::journal_calls("WSelectFile").size(), 2u);
    EXPECT_EQ(gui::journal_calls("IPgNewPlot").size(), 2u) << "the reload and the expose draw the plot";
    EXPECT_TRUE(gui::journal_calls("WMessageBox").empty());
    EXPECT_EQ(Generic_Graph.N_Plots, 0);
    EXPECT_EQ(Generic_Graph.Generic_File, "");
}

// Close and Exit release the lines of the file read with the import tables; the window's
// own close box leaves the mode without releasing them.
TEST(GenericMode, CloseAndExitReleaseTheFileLines) {
    struct Case {
        const char* ending;  // after the file is opened; %w is the mode's window
        bool released;
    };
    const Case cases[] = {{"command 40203 %w\nclose %w\n", true},
                          {"command 40205 %w\n", true},
                          {"close %w\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        open_window();
        int probe = 0;
        gui::WindowOpenChild(probe);
        gui::WindowCloseChild(probe);
        const std::string w = std::to_string(probe + 1);
        std::string ending = c.ending;
        for (std::size_t at; (at = ending.find("%w")) != std::string::npos;) ending.replace(at, 2, w);
        Generic_File_Lines.clear();
        ASSERT_TRUE(gui::set_event_script("command 40200 " + w + "\nfile " + (data_dir / "lines.gdf").string() + "\n" +
                                          ending));
        Generic_Graphics_Mode();
        EXPECT_EQ(Generic_File_Lines.empty(), c.released);
        EXPECT_EQ(Seq_Import.N_Columns, 0);
    }
}

// An export name without an extension in a folder whose name holds a dot takes the
// extension after the name, in that folder.
TEST(GenericMode, ExportIntoADottedFolderKeepsTheFolder) {
    open_window();
    int probe = 0;
    gui::WindowOpenChild(probe);
    gui::WindowCloseChild(probe);
    const std::string w = std::to_string(probe + 1);
    const fs::path dir = fs::temp_directory_path() / "generic_export" / "run.2";
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    const std::string script = "command 40200 " + w + "\nfile " + (data_dir / "lines.gdf").string() + "\n" +
                               "command 40196 " + w + "\nfile " + (dir / "plot").string() + "\n" +
                               "command 40205 " + w + "\n";
    ASSERT_TRUE(gui::set_event_script(script));
    Generic_Graphics_Mode();
    EXPECT_TRUE(fs::exists(dir / "plot.emf"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "run.emf"));
    // An enhanced metafile: its header record and signature.
    std::ifstream emf(dir / "plot.emf", std::ios::binary);
    std::string head(44, '\0');
    emf.read(head.data(), 44);
    EXPECT_EQ(head.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(head.substr(40, 4), " EMF");
    fs::remove_all(dir.parent_path());
}

// The extension is taken without trailing blanks; a backslash is part of a file name here,
// so a dot before it is the name's own.
TEST(GenericMode, ExportExtensionTrimmedAndOnlyTheSlashEndsAFolder) {
    const fs::path dir = fs::temp_directory_path() / "generic_export_names";
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* extension;
        std::string typed, written;
    } const cases[] = {{"ps  ", "plot.dat", "plot.ps"}, {"emf", "x.y\\plot", "x.emf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int handle = open_window();
        Reset_Generic_Graph();
        int status = 1;
        Read_Generic_File((data_dir / "lines.gdf").string(), status);
        ASSERT_EQ(status, 0);
        gui::IGrSelect(gui::SelectWindow, handle);
        ASSERT_TRUE(gui::set_event_script("file " + (dir / c.typed).string() + "\n"));
        Generic_Export_Graphics(c.extension);
        EXPECT_TRUE(fs::exists(dir / c.written));
    }
    fs::remove_all(dir);
}

// The start screen carries the main program's name, version and date.
TEST(GenericMode, StartScreenNamesTheProgramWithItsVersionAndDate) {
    open_window();
    const std::string name = Prog_Name, version = Prog_Version, date = Prog_Date;
    Prog_Name = "Zentrel-2006                  ";
    Prog_Version = "Version: 0.50";
    Prog_Date = "June 2013   ";
    gui::clear_journal();
    Draw_Generic_Start_Screen();
    std::vector<std::string> texts;
    for (const auto& e : gui::journal_calls("IGrCharOut")) texts.push_back(e.arg("text"));
    EXPECT_EQ(texts, (std::vector<std::string>{"Zentrel-2006", "Generic Graphics Mode", "Version: 0.50  June 2013"}));
    Prog_Name = name, Prog_Version = version, Prog_Date = date;
}

// ---- Sequential results of the engine ----

// The counts of a sequential-results file are taken as they stand: a count of parameters
// beyond the lines of the file fails in its parameter lines, a count of patterns is not
// used, and phases whose lines lie past the file leave a file of no parameters readable.
TEST(GenericSequentialResults, CountsAreTakenAsTheyStand) {
    const fs::path dir = fs::temp_directory_path() / "generic_seq_counts";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        const char* counts;
        const char* message;  // empty: the dialog is shown and accepted
        int columns;
    } cases[] = {
        {"numpar", "NUMPAR 99999999999\nN_PATT 1\nNPHASE 1\n", "Error reading the Plot Parameters!", 6},
        {"negative", "NUMPAR -3\nN_PATT 1\nNPHASE 1\n", "", 5},
        {"patterns", "NUMPAR 1\nN_PATT 99999999999\nNPHASE 1\n", "", 6},
        {"phases", "NUMPAR 1\nN_PATT 1\nNPHASE 3\n", "Error reading the Plot Parameters!", 5},
        {"many phases", "NUMPAR 0\nN_PATT 1\nNPHASE 99999999999\n", "", 5},
        {"no count", "NUMPAR\nN_PATT 1\nNPHASE 1\n", "Error reading the number of Parameters!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_window();
        ASSERT_TRUE(gui::load_resources(gui::resources::zentrel_generic()));
        Reset_Generic_Graph();
        Seq_Import = Seq_Import_State{};
        const fs::path file = dir / (std::string(c.name) + ".seq");
        std::ofstream(file) << "NEW_REFINEMENT  run1\n" << c.counts
                            << "TEMP K 300.0\nGLOBAL_CHI_2   1.5\n  1 R_Bragg: 5.0 0.1\n  2 R_F: 4.0 0.2\n"
                               "  3 Vol 100.0 0.3\n  1 Scale 1.0 0.1\n";
        if (!*c.message) {
            ASSERT_TRUE(gui::set_event_script("in 175 button 1\n"));
        }
        int status = -1;
        Read_Seq_File(file.string(), true, status);
        const auto boxes = gui::journal_calls("WMessageBox");
        if (*c.message) {
            EXPECT_EQ(status, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].arg("message"), c.message);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(boxes.empty()) << boxes[0].arg("message");
        }
        EXPECT_EQ(Seq_Import.N_Columns, c.columns);
        if (c.columns == 6) {
            EXPECT_EQ(Seq_Import.Column_Name[5], "Scale");
        }
    }
}

// A small sequential-results file of three blocks: one phase, the parameters per block.
std::string seq_text(int parameters, bool chi2 = true) {
    std::string t;
    for (int b = 0; b < 3; ++b) {
        t += "NEW_REFINEMENT  series " + std::to_string(b + 1) + "\nNUMPAR " + std::to_string(parameters) +
             "\nN_PATT 1\nNPHASE 1\nTEMP  K  " + std::to_string(300 + 10 * b) + ".0\n";
        t += chi2 ? "GLOBAL_CHI_2 " + std::to_string(1.5 + b) + "\n" : "CHI2 1.5\n";
        t += "  1 R_Bragg(%): 5.0 0.1\n  2 R_F: 4.0 0.2\n  3 Vol 100.0 0.3\n";
        for (int p = 1; p <= parameters; ++p)
            t += "  " + std::to_string(p) + " Par_" + std::to_string(p) + "  " + std::to_string(b + 10 * p) + ".5 0.0" +
                 std::to_string(p % 10) + "\n";
    }
    return t;
}

// Shown again before any file gave columns, the dialog comes up on the empty state and
// OK plots nothing.
TEST(GenericSequentialResults, AReshowWithoutColumnsShowsTheEmptyDialog) {
    const fs::path dir = fs::temp_directory_path() / "generic_seq_empty";
    fs::create_directories(dir);
    const fs::path file = dir / "series.seq";
    std::ofstream(file) << seq_text(2);
    open_window();
    ASSERT_TRUE(gui::load_resources(gui::resources::zentrel_generic()));
    Reset_Generic_Graph();
    Seq_Import = Seq_Import_State{};
    ASSERT_TRUE(gui::set_event_script("in 175 button 1\n"));
    gui::clear_journal();
    int status = -1;
    Read_Seq_File(file.string(), false, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(gui::journal_calls("WMessageBox").empty());
    EXPECT_EQ(gui::journal_calls("WDialogShow").size(), 1u);
    EXPECT_EQ(Generic_Graph.N_Plots, 0);
    fs::remove_all(dir);
}

// Cancel leaves the graph as it was; a re-shown dialog keeps the last choices without
// reading the file; a deleted file fails the re-show; a 41st curve is refused; a block
// without GLOBAL_CHI_2 takes its first line for it, so its phase lines are the counts.
TEST(GenericSequentialResults, CancelReshowLimitsAndLayoutErrors) {
    const fs::path dir = fs::temp_directory_path() / "generic_seq_dialog";
    fs::create_directories(dir);
    const fs::path file = dir / "series.seq";
    std::ofstream(file) << seq_text(2);
    open_window();
    ASSERT_TRUE(gui::load_resources(gui::resources::zentrel_generic()));
    Reset_Generic_Graph();
    Seq_Import = Seq_Import_State{};
    int status = -1;
    ASSERT_TRUE(gui::set_event_script("in 175 grid 1634 6 1 check\nin 175 grid 1634 6 4 check\nin 175 button 1\n"));
    Read_Seq_File(file.string(), true, status);
    ASSERT_EQ(status, 0);
    const auto& g = Generic_Graph;
    ASSERT_EQ(g.N_Plots, 1);
    EXPECT_EQ(g.Title, "series 1");
    EXPECT_EQ(g.Curve_Label[0], "Par_1");
    EXPECT_EQ(Seq_Import.Column_Name[2], "R_Bragg(%)");
    EXPECT_EQ(g.Marker_On[0], -1);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(Generic_Graph.x(b, 0), 300.0f + 10.0f * static_cast<float>(b)) << "the temperature is the preset x";
        EXPECT_EQ(Generic_Graph.y(b, 0), static_cast<float>(b + 10) + 0.5f);
        EXPECT_FLOAT_EQ(Generic_Graph.sigma(b, 0), 0.01f);
    }
    // Cancel after ticking: the graph stays.
    ASSERT_TRUE(gui::set_event_script("in 175 grid 1634 7 1 check\nin 175 grid 1633 2 1 check\nin 175 button 2\n"));
    Read_Seq_File(file.string(), false, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g.N_Plots, 1);
    EXPECT_EQ(Generic_Graph.x(0, 0), 300.0f);
    // Shown again: the x column of the last OK (the temperature) still ticked, the marker too.
    ASSERT_TRUE(gui::set_event_script("in 175 button 1\n"));
    std::ofstream(file) << "changed meanwhile\n";
    Read_Seq_File(file.string(), false, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Generic_Graph.x(2, 0), 320.0f) << "the file is not read again";
    EXPECT_EQ(g.Marker_On[0], -1);
    fs::remove(file);
    gui::clear_journal();
    Read_Seq_File(file.string(), false, status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(gui::journal_calls("WMessageBox").size(), 1u);
    EXPECT_EQ(gui::journal_calls("WMessageBox")[0].arg("message"), "No lines could be read");

    // 41 curves: the 41st tick is refused and undone.
    std::ofstream(file) << seq_text(40);
    std::string script;
    for (int r = 2; r <= 42; ++r) script += "in 175 grid 1634 " + std::to_string(r) + " 1 check\n";
    script += "in 175 button 1\n";
    ASSERT_TRUE(gui::set_event_script(script));
    gui::clear_journal();
    Read_Seq_File(file.string(), true, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g.N_Plots, 40);
    EXPECT_EQ(g.Curve_Label[39], "Par_36") << "rows 2 to 41 are the curves";
    const auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arg("message"), "Maximum number of curves attained!");
    EXPECT_EQ(boxes[0].arg("title"), "Information Message");

    std::ofstream(file) << seq_text(2, false);
    gui::clear_journal();
    Read_Seq_File(file.string(), true, status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(gui::journal_calls("WMessageBox").size(), 1u);
    EXPECT_EQ(gui::journal_calls("WMessageBox")[0].arg("message"), "Error reading the Phase Parameters!");

    // A file failing in its parameter lines after more columns than the last choices had:
    // shown again, the dialog takes the names read, the new columns unticked.
    std::ofstream(file) << seq_text(2);
    ASSERT_TRUE(gui::set_event_script("in 175 button 1\n"));
    Read_Seq_File(file.string(), true, status);
    ASSERT_EQ(status, 0);
    std::string text = seq_text(4);
    text.replace(text.find("  4 Par_4"), 9, "  4");
    std::ofstream(file) << text;
    Read_Seq_File(file.string(), true, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Seq_Import.N_Columns, 8);
    ASSERT_TRUE(gui::set_event_script("in 175 grid 1634 8 1 check\nin 175 button 1\n"));
    Read_Seq_File(file.string(), false, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Seq_Import.X_Select.size(), 8u);
    ASSERT_EQ(g.N_Plots, 1);
    EXPECT_EQ(g.Curve_Label[0], "Par_3");
}

TEST(GenericSequentialResults, ThreeRefinementsOfTheEnginePlottedWithItsValues) {
    const fs::path dir = fs::temp_directory_path() / "generic_seq";
    fs::create_directories(dir);
    fs::copy_file(fs::path(EXAMPLES_DIR) / "korvcon" / "garnet.pcr", dir / "garnet.pcr", fs::copy_options::overwrite_existing);
    for (int i = 1; i <= 3; ++i)
        fs::copy_file(fs::path(EXAMPLES_DIR) / "korvcon" / "garnet.raw", dir / ("run" + std::to_string(i) + ".raw"),
                      fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + dir.string() + "' && '" + KORVCON_PATH + "' seq garnet run.raw 1 3 n n n n n n > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path seq = dir / "garnet.seq";
    ASSERT_TRUE(fs::exists(seq));
    // The engine's values, read straight from its file: chi-square and the a parameter per block.
    std::vector<double> chi2, cell_a, cell_a_sigma;
    {
        std::ifstream in(seq);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first == "GLOBAL_CHI_2") {
                double v = 0;
                words >> v;
                chi2.push_back(v);
            }
            // The engine writes the parameter's number and name as one word.
            const auto name = first.find("Cell_A_ph1_pat1");
            if (name != std::string::npos && name > 0 && first.substr(name) == "Cell_A_ph1_pat1") {
                double v = 0, e = 0;
                words >> v >> e;
                cell_a.push_back(v);
                cell_a_sigma.push_back(e);
            }
        }
    }
    ASSERT_EQ(chi2.size(), 3u);
    ASSERT_EQ(cell_a.size(), 3u);

    open_window();
    int probe = 0;
    gui::WindowOpenChild(probe);
    gui::WindowCloseChild(probe);
    const std::string w = std::to_string(probe + 1);
    // x: the global chi-square (row 2); curves: R_Bragg (row 3) and a (row 10) with error bars,
    // both in the key.
    const std::string script = "file " + seq.string() + "\n"
                               "in 175 grid 1633 2 1 check\n"
                               "in 175 grid 1634 3 1 check\n"
                               "in 175 grid 1634 10 1 check\n"
                               "in 175 grid 1634 10 3 check\n"
                               "in 175 grid 1634 3 5 check\n"
                               "in 175 grid 1634 10 5 check\n"
                               "in 175 button 1\n"
                               "snapshot " + w + " " + (fs::path(GENERIC_PICTURES) / "sequential.png").string() + "\n"
                               "command 40205 " + w + "\n";
    ASSERT_TRUE(gui::set_event_script(script));
    std::error_code ec;
    fs::create_directories(GENERIC_PICTURES, ec);
    Display_Preferences = Display_Preferences_Type{};
    Generic_Graphics_Mode(true);
    const auto& g = Generic_Graph;
    if (g.N_Plots != 2)
        for (const auto& e : gui::journal())
            if (e.call.rfind("WMessage", 0) == 0 || e.has("error") || e.call.rfind("WGrid", 0) == 0) ADD_FAILURE() << e.line();
    ASSERT_EQ(g.N_Plots, 2);
    EXPECT_EQ(g.Curve_Label[0], "R_Bragg(%)");
    EXPECT_EQ(g.Curve_Label[1], "Cell_A_ph1_pat1");
    EXPECT_EQ(g.Title, "run1");
    EXPECT_EQ(g.ErrBar_On[1], -1);
    EXPECT_EQ(g.ErrBar_On[0], 0);
    EXPECT_EQ(g.Legend_On[0], -1);
    for (int b = 0; b < 3; ++b) {
        EXPECT_NEAR(Generic_Graph.x(b, 1), chi2[static_cast<std::size_t>(b)], 1e-5 * chi2[static_cast<std::size_t>(b)]);
        EXPECT_NEAR(Generic_Graph.y(b, 1), cell_a[static_cast<std::size_t>(b)], 1e-6 * cell_a[static_cast<std::size_t>(b)]);
        EXPECT_NEAR(Generic_Graph.sigma(b, 1), cell_a_sigma[static_cast<std::size_t>(b)], 1e-6);
    }
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((fs::path(GENERIC_PICTURES) / "sequential.png").string(), r));
    Picture p{r};
    EXPECT_GT(p.count(pixel(255, 0, 1)), 50) << "curve 1 in red";
    EXPECT_GT(p.count(pixel(0, 0, 255)), 50) << "curve 2 in blue";
}

}  // namespace

namespace {

// The mode's resources parse, and the selection dialog is laid out without overlaps.
TEST(GenericResources, MenuToolbarAndSelectionDialogLoadCleanly) {
    const gui::Resource_Set s = gui::parse_resources(gui::resources::zentrel_generic(), "generic.res");
    EXPECT_TRUE(s.faults.empty()) << (s.faults.empty() ? "" : s.faults.front());
    ASSERT_EQ(s.dialogs.size(), 1u);
    for (const std::string& f : gui::layout_faults(s.dialogs[0])) ADD_FAILURE() << f;
    ASSERT_EQ(s.menus.size(), 1u);
    EXPECT_EQ(s.menus[0].first, 30004);
    ASSERT_EQ(s.toolbars.size(), 1u);
    ASSERT_EQ(s.toolbars[0].second.size(), 5u);
    // Pictures of 16 x 16 pixels on every button; separators before print and exit.
    for (const gui::Toolbar_Button& b : s.toolbars[0].second) {
        EXPECT_EQ(gui::toolbar_button_width(b), gui::toolbar_picture_size + 8) << b.id;
        bool found = false;
        for (const auto& [id, r] : s.bitmaps)
            found = found || (id == b.bitmap && r.width == gui::toolbar_picture_size && r.height == gui::toolbar_picture_size);
        EXPECT_TRUE(found) << b.id;
    }
    EXPECT_TRUE(s.toolbars[0].second[3].gap_before);
    EXPECT_TRUE(s.toolbars[0].second[4].gap_before);
    EXPECT_FALSE(s.toolbars[0].second[2].gap_before);
}

}  // namespace
