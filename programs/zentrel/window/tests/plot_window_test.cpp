// The plot window in process on the headless kit: limits and the tick band of remade
// plots, the y refit, the menu states of the plot modes, the recent-files list and the
// opening of its entries, and the small conversions of the mouse read-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "runtime/system.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "zentrel/analysis/peak_fit_state.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/window/data_files.h"
#include "zentrel/window/analysis_dialogs.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/mouse_modes.h"
#include "zentrel/window/profile_dialogs.h"
#include "zentrel/numors/multidetector_file.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_resources.h"
#include "plot_window_support.h"

namespace {

using namespace zentrel;
namespace fs = std::filesystem;

std::vector<std::string> errors;

// A root window with Zentrel's menu and toolbars and the plot child, an empty store.
void open_window() {
    test::open_root_and_plot_windows();
    errors.clear();
    Error_Box = [](std::string_view t) { errors.emplace_back(t); };
}

void add_pattern(float x0, float x1, float y0, float y1, const char* kind = "DATA", int phases = 0,
                 const char* variable = "2theta") {
    const int k = ++nperfiles;
    odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
    p.npts = 11;
    p.x.resize(11);
    p.y.resize(11);
    for (int i = 0; i < 11; ++i) {
        p.x[std::size_t(i)] = x0 + (x1 - x0) * float(i) / 10.0f;
        p.y[std::size_t(i)] = i == 5 ? y1 : y0;
    }
    p.ycalc = p.y;
    p.xmin = x0;
    p.xmax = x1;
    p.ymin = y0;
    p.ymax = y1;
    p.scattering_variable = variable;
    Prf_Profile& f = Store_Profile[std::size_t(k)];
    f.kind = kind;
    f.nphases = phases;
    f.file_name = "p" + std::to_string(k) + ".dat";
}

TEST(PlotLimits, TheViewCoversEveryPatternAndTheYRangeTakesFivePercentMargins) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    add_pattern(20, 150, 0, 1000);
    Plot_ReMake();
    EXPECT_EQ(Plot_Mode, "multi");
    EXPECT_FLOAT_EQ(ViewLimits[0], 10);
    EXPECT_FLOAT_EQ(ViewLimits[1], 150);
    EXPECT_FLOAT_EQ(ViewLimits[2], -50);
    EXPECT_FLOAT_EQ(ViewLimits[3], 1050);
    EXPECT_FALSE(ProfilePRFloaded);
    EXPECT_EQ(Plot_Window, ViewLimits) << "drawn with the view";
}

TEST(PlotLimits, AProfileFileOfOnePhaseLowersTheViewForTheTickBand) {
    open_window();
    add_pattern(10, 100, 0, 1000, "PRF", 1);
    Plot_ReMake();
    EXPECT_EQ(Plot_Mode, "single");
    EXPECT_TRUE(ProfilePRFloaded);
    EXPECT_EQ(ProfilePRFactive, 1);
    EXPECT_FLOAT_EQ(ViewLimits[2], -200);
    EXPECT_FLOAT_EQ(ViewLimits[3], 1050);
    EXPECT_FLOAT_EQ(TickBandBase, -140);
    EXPECT_FLOAT_EQ(TickBandHeight, 140);
    // Step 140/28 = 5: the ticks of phase 1 run from -50 down to -85.
    EXPECT_NEAR(TickBandBase + TickRowTop[0], -50, 1e-3);
    EXPECT_NEAR(TickBandBase + TickRowBottom[0], -85, 1e-3);
}

TEST(PlotLimits, ExcludedRegionsAtTheSidesNarrowTheViewWhenAsked) {
    struct Case {
        std::vector<std::pair<float, float>> regions;
        float lo, hi;
    };
    const std::vector<Case> cases{
        {{{0, 10}, {110, 130}}, 10, 110},
        {{{0, 130}}, 5, 120},  // nothing would be left: the plain range
    };
    for (const Case& c : cases) {
        open_window();
        Display_Preferences.ignore_excluded_at_sides = true;
        add_pattern(5, 120, 0, 10);
        Prf_Profile& f = Store_Profile[1];
        for (const auto& [a, b] : c.regions) {
            f.excl_low[std::size_t(f.nexcl)] = a;
            f.excl_high[std::size_t(f.nexcl)] = b;
            ++f.nexcl;
        }
        Plot_ReMake();
        EXPECT_FLOAT_EQ(ViewLimits[0], c.lo);
        EXPECT_FLOAT_EQ(ViewLimits[1], c.hi);
    }
    Display_Preferences.ignore_excluded_at_sides = false;
}

TEST(PlotLimits, MixedScatteringVariablesDisableBothReturnEntries) {
    open_window();
    add_pattern(10, 100, 0, 10, "DATA", 0, "2theta");
    add_pattern(1000, 9000, 0, 10, "DATA", 0, "TOF");
    Plot_ReMake();
    EXPECT_TRUE(Mixed_Scat_Var);
    EXPECT_EQ(gui::WMenuGetState(40042, gui::ItemEnabled), 0);
    EXPECT_EQ(gui::WMenuGetState(40043, gui::ItemEnabled), 0);
}

// A shared variable enables its own entry and leaves the other as it was; any other
// variable disables both.
TEST(PlotLimits, TheSharedVariableEnablesItsEntryAndLeavesTheOther) {
    open_window();
    add_pattern(1000, 9000, 0, 10, "DATA", 0, "TOF");
    Plot_ReMake();
    EXPECT_EQ(gui::WMenuGetState(40043, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(40042, gui::ItemEnabled), 0);
    Store_Pattern[1].scattering_variable = "2theta";
    Plot_ReMake();
    EXPECT_EQ(gui::WMenuGetState(40042, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(40043, gui::ItemEnabled), 1) << "left as it was";
    Store_Pattern[1].scattering_variable = "d-space";
    Plot_ReMake();
    EXPECT_EQ(gui::WMenuGetState(40042, gui::ItemEnabled), 0);
    EXPECT_EQ(gui::WMenuGetState(40043, gui::ItemEnabled), 0);
}

// The log plot of several patterns runs from 0 to ln of the view's top, below 0 when
// the top is under 1 (normalised patterns); a top of 0 or below has no logarithm and
// gives 0. A redraw keeps the same limits.
TEST(PlotLimits, TheLogPlotOfSeveralPatternsRunsUpToTheLogarithmOfTheViewTop) {
    struct Case {
        float ymin, ymax, top;
    };
    const Case cases[] = {
        {0, 1000, std::log(1050.0f)},
        {0, 0.8f, std::log(0.84f)},
        {-20, -10, 0.0f},
    };
    for (const Case& c : cases) {
        open_window();
        add_pattern(10, 100, c.ymin, c.ymax);
        add_pattern(10, 100, c.ymin, c.ymax);
        Plot_Mode = "multi_log";
        Plot_ReMake();
        ASSERT_EQ(Plot_Mode.substr(0, 9), "multi_log");
        EXPECT_FLOAT_EQ(Plot_Window[2], 0.0f) << c.ymax;
        EXPECT_NEAR(Plot_Window[3], c.top, 1e-5) << c.ymax;
        Plot_Redraw();
        EXPECT_NEAR(Plot_Window[3], c.top, 1e-5) << c.ymax;
    }
}

// Plot_ReMake outside the 2-D modes is a fault of the program.
TEST(PlotLimits, RemakingASeriesViewStopsTheProgram) {
    open_window();
    add_pattern(10, 100, 0, 10);
    Plot_ReMake();
    Set_PlotMode_Graph3D();
    std::string stopped;
    auto previous = rt::set_stop_handler([&](int, std::string_view text) {
        stopped = std::string(text);
        throw std::runtime_error("stopped");
    });
    EXPECT_THROW(Plot_ReMake(), std::runtime_error);
    rt::set_stop_handler(previous);
    EXPECT_EQ(stopped, "Fault /zentl_graphics/Plot_ReMake/02 mode invalid por this subroutine");
}

TEST(PlotLimits, AutoscaleKeepsTheLimitsWhenNoPointIsInsideTheXRange) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    ViewLimits[0] = 200;
    ViewLimits[1] = 300;
    const auto before = ViewLimits;
    Autoscale_Y();
    EXPECT_EQ(ViewLimits, before);
    ViewLimits[0] = 50;
    ViewLimits[1] = 60;  // holds the peak at 55
    Autoscale_Y();
    EXPECT_FLOAT_EQ(ViewLimits[3], 1000 + 50);
    EXPECT_FLOAT_EQ(ViewLimits[2], 0 - 50);
}

// The exit's directory file lies in the suite directory, trimmed; with none it is the
// separator and the name alone.
TEST(ExitDirectoryFile, IsTheSuiteDirectoryTheSeparatorAndTheName) {
    struct Case {
        const char* suite;
        char separator;
        const char* file;
    };
    const Case cases[] = {{"/opt/korvane", '/', "/opt/korvane/zentrel.dir"},
                          {"/opt/korvane   ", '/', "/opt/korvane/zentrel.dir"},
                          {"", '/', "/zentrel.dir"},
                          {"    ", '/', "/zentrel.dir"},
                          {"C:\\Korvane", '\\', "C:\\Korvane\\zentrel.dir"},
                          {"", '\\', "\\zentrel.dir"}};
    const std::string suite = zentrel::Environment_Preferences.suite_directory;
    const char separator = zentrel::Path_Sep;
    for (const Case& c : cases) {
        zentrel::Environment_Preferences.suite_directory = c.suite;
        zentrel::Path_Sep = c.separator;
        EXPECT_EQ(zentrel::Last_Dir_File(), c.file) << "\"" << c.suite << "\"";
    }
    zentrel::Environment_Preferences.suite_directory = suite;
    zentrel::Path_Sep = separator;
}

TEST(PlotModes, TheEmptyWindowEnablesTheXSpacePopupButNoneOfItsEntries) {
    open_window();
    for (int id : {40042, 40043, 40017, 40089, 40081, 40087, 40088})
        EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), 0) << id;
    for (int id : {40014, 40016, 40095, 40096, 40138}) EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), 1) << id;
    for (int id : {40009, 40122, 40044, 40027}) EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), 0) << id;
    EXPECT_EQ(Plot_Mode, "none");
    EXPECT_EQ(Present_XSpace, "----");
}

// Setting the x-space writes the check marks and enabled states of the "X space" entries
// into the window's menu at once, with no remake of the plot after it; 2theta and TOF keep
// their enabled state.
TEST(PlotModes, SettingTheXSpaceWritesItsMenuEntriesIntoTheWindow) {
    open_window();
    struct Case {
        const char* variable;
        int checked;  // 0: none
        std::vector<int> enabled;
    };
    const std::vector<int> entries{40042, 40043, 40017, 40089, 40081, 40087, 40088};
    const std::vector<Case> cases{
        {"2theta", 40042, {40017, 40089, 40081, 40087}},
        {"TOF", 40043, {40017, 40089, 40081, 40088}},
        {"q-space", 40089, {40017, 40089, 40081}},
        {"d-space   ", 40017, {40017, 40089, 40081}},
        {"s-space", 40081, {40017, 40089, 40081}},
        {"Distance", 0, {}},
        {"2Theta", 0, {}},
    };
    for (const Case& c : cases) {
        Set_XSpace(c.variable);
        for (int id : entries) {
            EXPECT_EQ(gui::WMenuGetState(id, gui::ItemChecked), id == c.checked ? 1 : 0) << c.variable << " " << id;
            if (id == 40042 || id == 40043) continue;
            const bool on = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), on ? 1 : 0) << c.variable << " " << id;
        }
        EXPECT_EQ(gui::WMenuGetState(40042, gui::ItemEnabled), 0) << "the empty window's, kept";
        EXPECT_EQ(gui::WMenuGetState(40043, gui::ItemEnabled), 0) << "the empty window's, kept";
    }
}

// The popups of the menu take the states of the modes as the items do: enabled, greyed
// and check-marked.
TEST(PlotModes, PopupsAreEnabledGreyedAndCheckedByTheModes) {
    open_window();
    const int xspace = 40006, smoothing = 40035, fitting = 40024, peaks = 40091, save_peaks = 40008,
              background = 40120, lines = 40215;
    struct Row {
        const char* mode;
        std::vector<int> on, off;
    };
    const std::vector<Row> rows = {
        {"none", {xspace, 40095, 40096, 40138}, {smoothing, fitting, peaks, background, lines}},
        {"single", {xspace, smoothing, fitting, peaks, background, lines}, {}},
        {"multi", {xspace, smoothing, background, lines}, {fitting, peaks}},
        {"graph3d", {}, {xspace, smoothing, fitting, peaks, background, lines}},
        {"graph2dcontour", {}, {xspace, smoothing, fitting, peaks, background, lines}},
    };
    for (const Row& r : rows) {
        const std::string m = r.mode;
        if (m == "none") Set_PlotMode_None();
        else if (m == "single") Set_PlotMode_Single();
        else if (m == "multi") Set_PlotMode_Multi();
        else if (m == "graph3d") Set_PlotMode_Graph3D();
        else Set_PlotMode_Graph2DContour();
        for (int id : r.on) EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), 1) << m << " " << id;
        for (int id : r.off) EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), 0) << m << " " << id;
    }
    Set_PlotMode_Single();
    Set_PlotMode_Calculation(2);
    EXPECT_EQ(gui::WMenuGetState(peaks, gui::ItemChecked), 1);
    EXPECT_EQ(gui::WMenuGetState(save_peaks, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(fitting, gui::ItemChecked), 0);
    Set_PlotMode_Calculation(1);
    EXPECT_EQ(gui::WMenuGetState(fitting, gui::ItemChecked), 1);
    EXPECT_EQ(gui::WMenuGetState(peaks, gui::ItemChecked), 0);
    EXPECT_EQ(gui::WMenuGetState(save_peaks, gui::ItemEnabled), 0);
    Set_PlotMode_Calculation(0);
    for (int id : {fitting, peaks, background}) EXPECT_EQ(gui::WMenuGetState(id, gui::ItemChecked), 0) << id;
}

TEST(PlotModes, BackgroundAutoDetectionOnlyWhenTheCalculationStartsFromOnePattern) {
    open_window();
    Set_PlotMode_Single();
    Set_PlotMode_Calculation(3);
    EXPECT_EQ(gui::WMenuGetState(40159, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(40139, gui::ItemEnabled), 1);
    Set_PlotMode_Multi();
    Set_PlotMode_Calculation(3);
    EXPECT_EQ(gui::WMenuGetState(40159, gui::ItemEnabled), 0);
    EXPECT_EQ(gui::WMenuGetState(40125, gui::ItemEnabled), 0) << "no plot type in the calculation mode";
    EXPECT_EQ(MoveMode, 0);
}

TEST(PlotModes, SwitchingBetweenMultiAndItsLogarithmicFormKeepsTheToolbars) {
    open_window();
    Set_PlotMode_Single();
    const std::size_t before = gui::journal().size();
    Set_PlotMode_Multi();
    int swaps = 0;
    for (std::size_t i = before; i < gui::journal().size(); ++i) swaps += gui::journal()[i].call == "WToolbarSwap";
    EXPECT_EQ(swaps, 1) << "from single: the multi toolbar";
    const std::size_t again = gui::journal().size();
    MoveMode = 3;
    Set_PlotMode_Multi("log");
    EXPECT_EQ(Plot_Mode, "multi_log");
    EXPECT_EQ(MoveMode, 0);
    for (std::size_t i = again; i < gui::journal().size(); ++i) EXPECT_NE(gui::journal()[i].call, "WToolbarSwap");
}

// Removing every profile (Reset) ends what was set for them; the quick-view window no
// longer counts as open, though only its own command closes it.
TEST(PlotModes, RemovingAllProfilesResetsTheirSettingsAndNoLongerCountsTheQuickViewOpen) {
    open_window();
    Install_Dialog_Hooks();
    add_pattern(10, 100, 0, 1000);
    Cascade_Step = {0.5f, 250.0f};
    Correct_Efficiency = true;
    QuickView_Open = true;
    TargetCross = true;
    Delete_All_Profiles();
    EXPECT_EQ(nperfiles, 0);
    EXPECT_FALSE(TargetCross);
    EXPECT_EQ(Cascade_Step, (std::array<float, 2>{0.0f, 0.0f})) << "a later cascade starts from no offset";
    EXPECT_FALSE(Correct_Efficiency);
    EXPECT_FALSE(QuickView_Open);
    Reset_Profile_Settings = nullptr;
}

// The data-dependent entries of the main menu in every plot mode: on, off, or left as
// they were (blank).
TEST(PlotModes, EveryModeSetsTheMenuStatesOfItsColumn) {
    open_window();
    // Columns: none, single, multi, graph3d, graph3dsurf, graph2dcontour,
    // graph2dcontour_log, calculation.
    const std::vector<std::pair<int, const char*>> table{
        {40014, "+++-----"}, {40016, "+++-----"}, {40015, "+++-----"}, {40157, "+++-----"},
        {40009, "-+++++++"}, {40122, "-+++++++"}, {40044, "-+++++++"}, {40021, "-++----+"},
        {40141, "--+-----"}, {40149, "-++-----"}, {40124, "-++-----"}, {40115, "-++-----"},
        {40026, "--+-----"}, {40102, "-++-----"}, {40027, "--+++++-"}, {40226, "--+++++-"},
        {40028, "--+-+++-"}, {40031, "--+++-+-"}, {40227, "--++++--"}, {40125, "--++-++-"},
        {40022, "--+++++-"}, {40023, "-++----+"}, {40025, "-++-----"}, {40037, "-++-----"},
        {40110, "-++-----"}, {40151, "-++-----"}, {40034, "-++-----"}, {40158, "--+-----"},
        {40006, "+++-----"}, {40100, "--+-----"}, {40101, "--+-----"}, {40162, "-++-----"},
        {40123, "--+-----"}, {40163, "-++-----"}, {40035, "-++-----"}, {40020, "-++-----"},
        {40024, "-+----- "}, {40091, "-+----- "}, {40120, "-++---- "}, {40154, "-++-----"},
        {40215, "-++-----"},
    };
    const std::vector<std::function<void()>> modes{
        [] { Set_PlotMode_None(); },
        [] { Set_PlotMode_Single(); },
        [] { Set_PlotMode_Multi(); },
        [] { Set_PlotMode_Graph3D(); },
        [] { Set_PlotMode_Graph3DSurf(); },
        [] { Set_PlotMode_Graph2DContour(); },
        [] { Set_PlotMode_Graph2DContourLog(); },
        [] {
            Set_PlotMode_Single();
            Set_PlotMode_Calculation(0);
        },
    };
    const char* names[] = {"none", "single", "multi", "graph3d", "graph3dsurf", "graph2dcontour",
                           "graph2dcontour_log", "calculation"};
    for (std::size_t c = 0; c < modes.size(); ++c) {
        modes[c]();
        EXPECT_EQ(Plot_State.PlotMode, names[c]);
        for (const auto& [id, states] : table) {
            if (states[c] == ' ') continue;
            EXPECT_EQ(gui::WMenuGetState(id, gui::ItemEnabled), states[c] == '+' ? 1 : 0) << names[c] << " " << id;
        }
    }
}

TEST(PlotModes, TheEmptyWindowForgetsTheLoadedProfilesAndTheAxisTitles) {
    open_window();
    add_pattern(10, 100, 0, 1000, "PRF", 1);
    Present_XSpace = "2theta";
    X_Axis_Title = "2Theta";
    Y_Axis_Title = "Intensity";
    Mixed_Scat_Var = true;
    ProfilePRFloaded = true;
    ProfilePRFactive = 1;
    MoveMode = 2;
    Set_PlotMode_None();
    EXPECT_EQ(Plot_State.XSpaceName, "----");
    EXPECT_EQ(Plot_State.XTitle, "");
    EXPECT_EQ(Plot_State.YTitle, "");
    EXPECT_FALSE(Plot_State.MixedVariables);
    EXPECT_FALSE(Plot_State.PrfLoaded);
    EXPECT_EQ(Plot_State.ProfilePRFactive, 0);
    EXPECT_EQ(Plot_State.nperfiles, 0);
    EXPECT_EQ(Plot_State.MoveMode, 0);
    EXPECT_EQ(Plot_State.CalcSubMode, 0);
}

// "Multiply Y / Shift X / Normalize" opens its dialog also with no profile loaded: an
// empty grid, which its Close button leaves.
TEST(PlotModes, TheShiftMultiplyDialogOpensWithNoProfileLoaded) {
    open_window();
    nperfiles = 0;
    gui::clear_journal();
    EXPECT_TRUE(Profile_Files_Command(40162));
    const auto loads = gui::journal_calls("WDialogLoad");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].int_arg("dialog"), 159);
    EXPECT_EQ(gui::journal_calls("WDialogUnload").size(), 1u);
    EXPECT_TRUE(errors.empty());
}

// Removing every profile unloads the dialogs that refer to them, blanks status parts 3
// and 4, and shows every profile and the curves of a profile file again.
TEST(PlotModes, RemovingAllProfilesUnloadsTheirDialogsAndBlanksTheStatusParts) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    for (int d : {HKLGen_Dialog, Clipboard_Dialog}) gui::WDialogLoad(d);
    HKLGen_Open = Clipboard_Dialog_Open = true;
    ProfileShown[1] = 0;
    ProfileHasCalc[1] = 1;
    ShowYcalc = ShowReflexions = false;
    Background_Points.count = 3;
    Plot_Peaks.count = 2;
    gui::clear_journal();
    Delete_All_Profiles();
    EXPECT_FALSE(HKLGen_Open);
    EXPECT_FALSE(Clipboard_Dialog_Open);
    EXPECT_EQ(gui::journal_calls("WDialogUnload").size(), 2u);
    std::map<int, std::string> parts;
    for (const auto& e : gui::journal_calls("WindowStatusBarString")) parts[e.int_arg("part")] = e.arg("text");
    EXPECT_EQ(parts[3], " ");
    EXPECT_EQ(parts[4], " ");
    EXPECT_TRUE(ProfileShown[1]);
    EXPECT_FALSE(ProfileHasCalc[1]);
    EXPECT_TRUE(ShowYcalc && ShowReflexions);
    EXPECT_EQ(Background_Points.count, 0);
    EXPECT_EQ(Plot_Peaks.count, 2) << "the picked peaks stay";
    Plot_Peaks.count = 0;
}

TEST(PlotModes, OnePatternWithoutKeepEmptiesTheFitSetUpEvenWhenAlreadyShown) {
    open_window();
    Set_PlotMode_Single();
    Plot_Fit_Picks.npeaks = 3;
    Plot_Fit_Picks.cycles = 5;
    Plot_Fit_Picks.first_set = true;
    Plot_Fit_Picks.peaks[0].refine = {0, 0, 0, 0};
    Set_PlotMode_Single("keep");
    EXPECT_EQ(Plot_Fit_Picks.npeaks, 3);
    Set_PlotMode_Single();
    EXPECT_EQ(Plot_Fit_Picks.npeaks, 0);
    EXPECT_EQ(Plot_Fit_Picks.cycles, 30);
    EXPECT_EQ(Fit_Cycles_Remembered, 30) << "the cycles the fit dialogs show";
    EXPECT_FALSE(Plot_Fit_Picks.first_set);
    EXPECT_EQ(Plot_Fit_Picks.peaks[0].refine, (std::array<int, 4>{1, 1, 1, 1}));
}

TEST(PlotModes, SatellitesDetectionOnlyWhileAProfileFileIsLoaded) {
    open_window();
    for (bool loaded : {false, true}) {
        ProfilePRFloaded = loaded;
        Set_PlotMode_Single();
        Set_PlotMode_Calculation(2);
        EXPECT_EQ(gui::WMenuGetState(40180, gui::ItemEnabled), loaded ? 1 : 0);
        EXPECT_EQ(gui::WMenuGetState(40092, gui::ItemEnabled), 1);
    }
    ProfilePRFloaded = false;
}

// A stored name is enabled where a file may be opened; in the series views, whose plot
// a newly read file cannot remake, it is greyed like the Open commands.
TEST(RecentFiles, StoredEntriesAreGreyedInTheSeriesViews) {
    open_window();
    Recent_Files = {"/data/a.prf", "-", "/data/c.dat", "-", "-"};
    Set_PlotMode_Multi();
    EXPECT_EQ(gui::WMenuGetState(40038, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(40068, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(40067, gui::ItemEnabled), 0);
    EXPECT_EQ(gui::model().main.menu[0].popup[17].text, "3. /data/c.dat");
    Set_PlotMode_Graph3D();
    EXPECT_EQ(gui::WMenuGetState(40038, gui::ItemEnabled), 0);
    Recent_Files = {"-", "-", "-", "-", "-"};
}

// A repaint puts back the stored pictures: the quick-view window's first while it is
// shown, then the plot's.
TEST(Repaint, TheQuickViewPictureIsPutBackBeforeThePlot) {
    open_window();
    Open_QuickView_Window();
    QuickView_Open = true;
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    gui::clear_journal();
    Plot_Repaint();
    const auto puts = gui::journal_calls("WBitmapPut");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].int_arg("window"), QuickView_Window);
    EXPECT_EQ(puts[0].int_arg("handle"), QuickView_Bitmap);
    EXPECT_EQ(puts[1].int_arg("window"), Plot_Window_Handle);
    EXPECT_EQ(puts[1].int_arg("handle"), PlotBitmap);
    QuickView_Open = false;
    gui::clear_journal();
    Plot_Repaint();
    EXPECT_EQ(gui::journal_calls("WBitmapPut").size(), 1u);
}

// Background points are joined and marked only from the second one on.
TEST(Repaint, TheBackgroundOverlayNeedsTwoPoints) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    Set_PlotMode_Calculation(3);
    Background_Points.count = 1;
    Background_Points.x[0] = 20.0f;
    Background_Points.y[0] = 5.0f;
    gui::clear_journal();
    Plot_Repaint();
    EXPECT_EQ(gui::journal_calls("IGrEllipse").size(), 0u);
    EXPECT_EQ(gui::journal_calls("IPgSegments").size(), 0u);
    Background_Points.count = 2;
    Background_Points.x[1] = 60.0f;
    Background_Points.y[1] = 8.0f;
    gui::clear_journal();
    Plot_Repaint();
    EXPECT_EQ(gui::journal_calls("IGrEllipse").size(), 4u) << "two double circles";
    EXPECT_EQ(gui::journal_calls("IPgSegments").size(), 1u);
    Background_Points.count = 0;
}

// The y label goes to the kit at the code of its position; position 1 draws none.
TEST(Plot2D, TheYLabelStandsAtTheCodeOfItsPosition) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Set_PlotMode_Single();
    const std::pair<int, const char*> cases[] = {{7, "C9"}, {2, "TV"}, {3, "TR"}, {4, "T9"}, {6, "CR"}, {10, "B9"}};
    for (const auto& [position, code] : cases) {
        Display_Preferences.label_y_position = position;
        gui::clear_journal();
        plot_graph2d(1, 10, 100, 0, 1000);
        const auto calls = gui::journal_calls("IPgYTitlePos");
        ASSERT_EQ(calls.size(), 1u) << position;
        EXPECT_EQ(calls[0].arg("code"), code);
    }
    Display_Preferences.label_y_position = 1;
    gui::clear_journal();
    plot_graph2d(1, 10, 100, 0, 1000);
    EXPECT_TRUE(gui::journal_calls("IPgYTitlePos").empty());
    Init_Multi_Plot_Styles();
}

// The ticks of a magnetic profile file are drawn reflection after reflection, each in the
// colour of its kind, so that of two ticks at one position the later is seen on top;
// neighbours of one colour may go to the kit together.
TEST(Plot2D, ReflectionTicksAreDrawnInTheOrderOfTheReflections) {
    open_window();
    add_pattern(10, 100, 0, 1000, "PRF", 1);
    Prf_Profile& f = Store_Profile[1];
    const std::vector<std::string> labels{"(1 1 0)", "(1 0 0) Mag.", "(1 0 0) Nuc.+Mag.", "(2 0 0) Mag.",
                                          "(2 1 0) Mag.", "(2 1 1)"};
    f.nrefl = static_cast<int>(labels.size());
    f.refl_label = labels;
    f.refl_pos = {20, 30, 30, 40, 50, 60};
    f.refl_phase.assign(labels.size(), 1);
    f.refl_code.assign(labels.size(), 1);
    f.refl_kvec.assign(labels.size(), 0);
    Plot_ReMake();
    ShowReflexions = true;
    gui::clear_journal();
    plot_graph2d(1, ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
    ShowReflexions = false;
    // The colour in force at each batch of segments after the last curve: the ticks.
    std::vector<std::pair<int, int>> batches;  // colour (r + 256 g + 65536 b), count
    int colour = -1;
    for (const auto& e : gui::journal()) {
        if (e.call == "IGrColourRGB") colour = RGB(e.int_arg("red"), e.int_arg("green"), e.int_arg("blue"));
        if (e.call == "IPgSegments") batches.emplace_back(colour, e.int_arg("count"));
    }
    const int green = Display_Preferences.reflexion_colour, red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    const std::vector<std::pair<int, int>> expected{{green, 1}, {red, 1}, {blue, 1}, {red, 2}, {green, 1}};
    ASSERT_GE(batches.size(), expected.size());
    const std::vector<std::pair<int, int>> ticks(batches.end() - std::ptrdiff_t(expected.size()), batches.end());
    EXPECT_EQ(ticks, expected);
}

// Every resize request the root window's handler receives draws the plot anew, whichever
// of its windows the kit names in the message.
TEST(Plot2D, AResizeRequestRedrawsThePlot) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    for (int win : {gui::root_window, Plot_Window_Handle, Plot_Window_Handle + 7}) {
        Message_Type = gui::Resize;
        Message = gui::Win_Message{};
        Message.win = win;
        gui::clear_journal();
        Ihand_WinRoot();
        EXPECT_EQ(gui::journal_calls("IPgXScale").size(), 1u) << win;
    }
}

// A "Single" title shorter than 5 letters gives way to the profile's own title, cut
// before its cell.
TEST(Plot2D, AShortSingleTitleGivesWayToTheProfilesTitleCutBeforeItsCell) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Store_Pattern[1].title = "  Garnet at 300 K  CELL: 11.85 11.85 11.85";
    Set_PlotMode_Single();
    const std::pair<const char*, const char*> cases[] = {
        {"Plot", "  Garnet at 300 K"}, {"", "  Garnet at 300 K"}, {"Plots", "Plots"}};
    for (const auto& [single, shown] : cases) {
        Display_Preferences.title_single = single;
        gui::clear_journal();
        plot_graph2d(1, 10, 100, 0, 1000);
        const auto calls = gui::journal_calls("IPgTitle");
        ASSERT_EQ(calls.size(), 1u) << single;
        EXPECT_EQ(calls[0].arg("text"), shown) << single;
    }
    Init_Multi_Plot_Styles();
}

// Printing on Linux: a blank name after the options dialog, a cancelled dialog and an
// unknown system print nothing; the first two say why.
TEST(PictureExport, PrintingNeedsAFileNameAndAKnownSystem) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    struct Case {
        const char* system;
        const char* answer;
        std::vector<std::string> shown;
        bool printed;
    };
    // A Cancel in the options dialogs prints all the same, under the proposed name.
    const std::vector<Case> cases{{"LINU", " ", {"Incorrect Filename"}, false},
                                  {"LINU", "cancel", {}, true},
                                  {"WIND", "cancel", {}, true},
                                  {"SOLA", "print.ps", {"Error detecting the Operating System"}, false}};
    for (const Case& c : cases) {
        Op_System = c.system;
        errors.clear();
        gui::clear_journal();
        gui::model().file_answers.push_back(gui::Script_Item{"file", {c.answer}});
        Print_Plot();
        gui::model().file_answers.clear();
        EXPECT_EQ(errors, c.shown) << c.answer;
        const auto hardcopy = gui::journal_calls("IGrHardcopy");
        EXPECT_EQ(hardcopy.empty(), !c.printed) << c.system << " " << c.answer;
        if (c.printed) {
            EXPECT_EQ(hardcopy.at(0).arg("file"), "filename.ps");
        }
        std::error_code ec;
        fs::remove("filename.ps", ec);
        // Windows prints through the options dialog for printing.
        if (std::string(c.system) == "WIND") {
            EXPECT_EQ(gui::journal_calls("WHardcopyOptions").at(0).int_arg("mode"), 2);
        }
    }
    Op_System = "LINU";
}

// The export dialog greys the Windows metafile on this system; a blank name after the
// options dialog shows "Incorrect Filename " and writes nothing.
TEST(PictureExport, TheMetafileIsGreyedAndABlankNameWritesNothing) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    gui::clear_journal();
    ASSERT_TRUE(gui::set_event_script("button 1\nfile plot.svg\n"));
    gui::model().file_answers.push_back(gui::Script_Item{"file", {" "}});
    Export_Graphics_File();
    EXPECT_EQ(errors, (std::vector<std::string>{"Incorrect Filename "}));
    bool greyed = false;
    for (const auto& e : gui::journal_calls("WDialogFieldState")) greyed |= e.int_arg("field") == 1285;
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(gui::journal_calls("IGrHardcopy").empty());
    EXPECT_EQ(gui::journal_calls("WSelectFile").at(0).arg("title"), "Exporting Graphics");
}

// An entry names its own folder, or lies in the buffer file's folder (the current one when
// the buffer file is named without a folder, the root when it lies there).
TEST(BufferFiles, AnEntryWithoutItsFolderLiesBesideTheBufferFile) {
    const std::string cases[][3] = {
        {"/data/series/list.buf", "run1.dat", "/data/series/run1.dat"},
        {"/data/series/list.buf", "/run1.dat", "/data/series/run1.dat"},
        {"/data/series/list.buf", "/other/run1.dat", "/other/run1.dat"},
        {"/data/series/list.buf", "sub/run1.dat  ", "sub/run1.dat"},
        {"list.buf", "run1.dat", "run1.dat"},
        {"list.buf", "/run1.dat", "run1.dat"},
        {"/list.buf", "run1.dat", "/run1.dat"},
        {"/list.buf", "/run1.dat", "/run1.dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(Buffer_Entry_Path(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(RecentFiles, AListedEntrySwapsWithTheTopAndANewOnePushesTheOldestOut) {
    struct Case {
        std::vector<std::string> before;
        const char* added;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases{
        {{"A", "B", "C", "D", "E"}, "D", {"D", "B", "C", "A", "E"}},
        {{"A", "B", "C", "D", "E"}, "F", {"F", "A", "B", "C", "D"}},
        {{"A", "B", "C", "D", "E"}, "A", {"A", "B", "C", "D", "E"}},
        {{"A", "X", "C", "X", "E"}, "X", {"X", "X", "C", "A", "E"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) Recent_Files[std::size_t(i)] = c.before[std::size_t(i)];
        Add_To_Recent_Files(c.added);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Recent_Files[std::size_t(i)], c.after[std::size_t(i)]) << c.added << " " << i;
    }
}

TEST(RecentFiles, AShortFileFillsItsEntriesAndTheMenuGreysTheEmptyOnes) {
    open_window();
    Program_Dir = fs::current_path().string();
    std::ofstream(fs::current_path() / "zentrel.mlf") << "/data/a.prf\n/data/b.dat\n";
    for (std::string& r : Recent_Files) r = "-";
    Load_Recent_Files();
    EXPECT_EQ(Recent_Files[0], "/data/a.prf");
    EXPECT_EQ(Recent_Files[1], "/data/b.dat");
    EXPECT_EQ(Recent_Files[2], "-");
    Update_Recent_Files_Menu_Entries();
    EXPECT_EQ(gui::WMenuGetState(40067, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WMenuGetState(40068, gui::ItemEnabled), 0);
    EXPECT_EQ(gui::model().main.menu[0].popup[16].text, "2. /data/b.dat");
    EXPECT_EQ(gui::model().main.menu[0].popup[17].text, "3. <Empty>");
    Save_Recent_Files();
    std::ifstream in(fs::current_path() / "zentrel.mlf");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "/data/a.prf\n/data/b.dat\n-\n-\n-\n");
}

// An entry is a path: one deeper than 200 characters is read back and written whole.
TEST(RecentFiles, ADeepPathIsReadBackWhole) {
    open_window();
    Program_Dir = fs::current_path().string();
    const std::string deep = "/data/" + std::string(230, 'd') + "/run.prf";
    std::ofstream(fs::current_path() / "zentrel.mlf") << deep << "\n/data/b.dat\n";
    for (std::string& r : Recent_Files) r = "-";
    Load_Recent_Files();
    EXPECT_EQ(Recent_Files[0], deep);
    Save_Recent_Files();
    std::ifstream in(fs::current_path() / "zentrel.mlf");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, deep + "\n/data/b.dat\n-\n-\n-\n");
    // A deep path opened again is found and taken whole.
    Add_To_Recent_Files("/data/b.dat");
    Add_To_Recent_Files(deep + "  ");
    EXPECT_EQ(Recent_Files[0], deep);
    EXPECT_EQ(Recent_Files[1], "/data/b.dat");
    EXPECT_EQ(Recent_Files[2], "-");
}

TEST(RecentFiles, EntriesThatCannotBeReopenedByTheirExtension) {
    open_window();
    const std::pair<const char*, const char*> cases[] = {
        {"", "Bad name: len_trim=0"},
        {"-", "Bad name: without extension"},
        {"/data/run.xye", "Unknown file extension "},
        {"/data/run.Dat", "Unknown file extension "},
    };
    for (const auto& [name, message] : cases) {
        errors.clear();
        Open_File_By_Extension(name);
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_EQ(errors[0], message);
    }
}

TEST(DataFiles, FormatCodesFromTheExtensionInUpperCase) {
    const std::pair<const char*, int> cases[] = {{"a.xrdml", 12}, {"a.Xrdml", 12}, {"b.CSV", 12}, {"c.xye", 9},
                                                 {"c.xy", 9},     {"d.uxd", 8},    {"e.sim", 1},  {"f.dat", 0},
                                                 {"noext", 0}};
    for (const auto& [name, code] : cases) EXPECT_EQ(Format_Code_Of_Extension(name), code) << name;
}

TEST(DataFiles, AnXyFileOfTheCurrentFolderIsReadWithoutADialog) {
    open_window();
    fs::create_directories("xy");
    std::ofstream("xy/sample.xy") << "Sample scan\n10.0 100 10\n10.5 200 14\n11.0 150 12\n11.5 120 11\n";
    fs::current_path("xy");
    Open_Data_Files("sample.xy");
    fs::current_path("..");
    ASSERT_EQ(nperfiles, 1) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(Data_Format_Code, 9);
    EXPECT_EQ(Store_Profile[1].file_name, "sample.xy");
    EXPECT_EQ(Store_Profile[1].kind.substr(0, 4), "DATA");
    EXPECT_EQ(Store_Profile[1].kind.substr(10), "XYSIGMA");
    EXPECT_EQ(Store_Pattern[1].npts, 4);
    EXPECT_FALSE(Uniform_Series);
}

// A name whose only separator is the first character lies in the root folder, not in the
// current one: a file of that name in the current folder is not the one read.
TEST(DataFiles, AFileOfTheRootFolderIsNotTakenFromTheCurrentFolder) {
    open_window();
    const std::string name = "zentrel-root-folder-check-7c1e.xy";
    ASSERT_FALSE(fs::exists("/" + name));
    fs::create_directories("root_check");
    std::ofstream("root_check/" + name) << "Sample scan\n10.0 100 10\n10.5 200 14\n11.0 150 12\n";
    fs::current_path("root_check");
    nperfiles = 0;
    errors.clear();
    Open_Data_Files("/" + name);
    fs::current_path("..");
    EXPECT_EQ(nperfiles, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ERROR in file: " + name + "\r", 0), 0u) << errors[0];
}

TEST(MouseReadout, TextsOfTheCursorKeepTheirLeadingBlanks) {
    EXPECT_EQ(Readout_X(12.3456f), " X=      12.3456");
    EXPECT_EQ(Readout_Y(1234.5f), " Y=       1234.5");
    EXPECT_EQ(Readout_N(57), " N=     57");
}

TEST(MouseReadout, SpectralLinesBeyondTheSphereStandAt180) {
    EXPECT_FLOAT_EQ(TwoTheta_At_Wavelength(170.0f, 1.0f, 1.5f), 180.0f);
    EXPECT_NEAR(TwoTheta_At_Wavelength(30.0f, 1.540560f, 1.544390f), 30.0760f, 1e-3);
    // Without a first wavelength every line but one at 2theta 0 is beyond the sphere.
    EXPECT_FLOAT_EQ(TwoTheta_At_Wavelength(40.0f, 0.0f, 1.5406f), 180.0f);
    EXPECT_FLOAT_EQ(TwoTheta_At_Wavelength(0.0f, 0.0f, 1.5406f), 0.0f);
}

TEST(MouseReadout, ThePointedPatternIsTheNearestInIntensityAndTheFirstOfEquals) {
    open_window();
    add_pattern(10, 20, 100, 200);
    add_pattern(10, 20, 100, 200);
    add_pattern(30, 40, 0, 10);
    EXPECT_EQ(Find_Pointed_Pattern(12.0f, 90.0f), 1);
    EXPECT_EQ(Find_Pointed_Pattern(35.0f, 90.0f), 3);
    EXPECT_EQ(Find_Pointed_Pattern(25.0f, 90.0f), 0);
}

}  // namespace

namespace {

using namespace zentrel;

// 2theta of the cubic reflections of Ia-3d (h+k+l even; 0kl: k, l even; hhl: 2h+l = 4n;
// h00: h = 4n) in a window, with the cell and wavelength given.
std::vector<float> ia3d_positions(float a, float lambda, float lo, float hi) {
    std::vector<float> t;
    for (int h = 0; h <= 20; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) {
                if (h + k + l == 0 || (h + k + l) % 2) continue;
                // Reflection conditions of Ia-3d in the permutation-sorted form h >= k >= l.
                const int v[3] = {h, k, l};
                bool ok = true;
                for (int i = 0; i < 3 && ok; ++i) {
                    const int x = v[i], y = v[(i + 1) % 3], z = v[(i + 2) % 3];
                    if (x == 0 && (y % 2 || z % 2)) ok = false;
                    if (x == y && (2 * x + z) % 4) ok = false;
                    if (y == 0 && z == 0 && x % 4) ok = false;
                    if (x == z && (2 * x + y) % 4) ok = false;
                }
                if (!ok) continue;
                const double d = a / std::sqrt(double(h * h + k * k + l * l));
                if (lambda / (2 * d) >= 1) continue;
                const double tt = 2 * std::asin(lambda / (2 * d)) * 180 / M_PI;
                if (tt > lo && tt < hi) t.push_back(float(tt));
            }
    std::sort(t.begin(), t.end());
    // Reflections of one d-spacing (h^2 + k^2 + l^2 equal) are listed once each by the
    // generator as well: keep distinct (hkl) sets.
    return t;
}

TEST(ReflectionGenerator, TheCubicGarnetGroupGivesThePositionsOfItsAllowedReflections) {
    open_window();
    add_pattern(20, 80, 0, 100);
    Present_XSpace = "2theta";
    Store_Pattern[1].wavelengths[0] = 1.909f;
    HKLGen_SpG_Symbol = "I a -3 d";
    HKLGen_Crystal_System = "Cubic";
    HKLGen_Cell_Params = {12.184f, 12.184f, 12.184f, 90, 90, 90};
    ViewLimits = {20, 80, 0, 100};
    gui::load_resources(gui::resources::zentrel());
    gui::WDialogLoad(HKLGen_Dialog);
    HKLGen_Put_Cell();
    int ierr = 1;
    std::string message;
    HKLGen_Generate(ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    const std::vector<float> expected = ia3d_positions(12.184f, 1.909f, 20, 80);
    ASSERT_EQ(HKLGen_Count, static_cast<int>(expected.size()));
    for (int i = 0; i < HKLGen_Count; ++i) EXPECT_NEAR(HKLGen_List[std::size_t(i)].Position, expected[std::size_t(i)], 2e-3) << i;
    // The indices in a text of their own; the first is (2 1 1) in some order.
    std::string first = HKLGen_List[0].Indices_Text;
    std::string digits;
    for (char c : first)
        if (c != ' ' && c != '-') digits += c;
    std::sort(digits.begin(), digits.end());
    EXPECT_EQ(digits, "112") << first;
    EXPECT_EQ(first[0], ' ');
    EXPECT_FLOAT_EQ(HKLGen_List[0].Height, 0.0f);
}

TEST(ReflectionGenerator, WindowsAndCellsThatCannotBeSearchedAreRefused) {
    open_window();
    add_pattern(0, 80, 0, 100);
    gui::load_resources(gui::resources::zentrel());
    gui::WDialogLoad(HKLGen_Dialog);
    Store_Pattern[1].wavelengths[0] = 1.5406f;
    HKLGen_SpG_Symbol = "F m -3 m";
    HKLGen_Crystal_System = "Cubic";
    struct Case {
        const char* xspace;
        std::array<float, 4> view;
        float a;
        const char* message;
    };
    const Case cases[] = {
        {"----", {10, 80, 0, 1}, 4, "xspace not permited"},
        {"2theta", {0, 60, 0, 1}, 4, "Error liminf*limsup < 0.0001"},
        {"d-space", {-2, -1, 0, 1}, 4, "Bad window limits"},
        {"2theta", {10, 80, 0, 1}, 0, "Wrong cell parameters"},
    };
    for (const Case& c : cases) {
        Present_XSpace = c.xspace;
        ViewLimits = c.view;
        HKLGen_Cell_Params = {c.a, c.a, c.a, 90, 90, 90};
        HKLGen_Put_Cell();
        int ierr = 0;
        std::string message;
        HKLGen_Generate(ierr, message);
        EXPECT_NE(ierr, 0) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

}  // namespace

namespace {

using namespace zentrel;

// The texts of the message boxes shown since the window was opened.
std::vector<std::string> box_messages() {
    std::vector<std::string> m;
    for (const gui::Journal_Entry& e : gui::journal())
        if (e.call == "WMessageBox")
            for (const auto& [k, v] : e.args)
                if (k == "message") m.push_back(v);
    return m;
}

TEST(PointPicking, PeaksTakeTheirNeighboursBackgroundAndAreRemovedNearTheClick) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    Set_PlotMode_Calculation(2);
    Plot_Peaks.count = 0;
    Peak_Edit_Action = {true, false};
    Calculation_Click(50, 500);
    Plot_Peaks.z[0] = 10;  // backgrounds as the automatic search would have set them
    Calculation_Click(20, 300);
    Plot_Peaks.z[0] = 30;
    Calculation_Click(90, 100);  // after the last: the last one's background
    Calculation_Click(35, 200);  // between 20 and 50: the mean
    ASSERT_EQ(Plot_Peaks.count, 4);
    EXPECT_FLOAT_EQ(Plot_Peaks.x[0], 20);
    EXPECT_FLOAT_EQ(Plot_Peaks.x[1], 35);
    EXPECT_FLOAT_EQ(Plot_Peaks.x[3], 90);
    EXPECT_FLOAT_EQ(Plot_Peaks.z[3], 10);
    EXPECT_FLOAT_EQ(Plot_Peaks.z[1], 0.5f * (30 + 10));
    Peak_Edit_Action = {false, true};
    Calculation_Click(35.5f, 0);
    EXPECT_EQ(Plot_Peaks.count, 3);
    EXPECT_FLOAT_EQ(Plot_Peaks.x[1], 50);
    Calculation_Click(70, 0);
    ASSERT_EQ(box_messages().size(), 1u);
    EXPECT_EQ(box_messages()[0], "No peaks found in this position for removing");
    Peak_Edit_Action = {true, true};
    Calculation_Click(60, 0);
    EXPECT_EQ(Plot_Peaks.count, 3) << "both switches: nothing";
}

TEST(PointPicking, The301stBackgroundPointIsRefused) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    Set_PlotMode_Calculation(3);
    Background_Points.count = 299;
    Background_Edit_Action = {true, false};
    Calculation_Click(50, 5);
    EXPECT_EQ(Background_Points.count, 300);
    Calculation_Click(60, 5);
    EXPECT_EQ(Background_Points.count, 300);
    ASSERT_EQ(box_messages().size(), 1u);
    EXPECT_EQ(box_messages()[0], "The limit number of background points has been attained!");
}

TEST(PointPicking, TheFittingRangeComesFirstThenPeaksInsideItAddOrDelete) {
    open_window();
    add_pattern(10, 100, 0, 1000, "DATA", 0, "TOF");
    Plot_ReMake();
    Plot_Fit_Picks = Plot_Fit_Picks_Type{};
    Pick_Fitting_Peak(60, 10, true);
    Pick_Fitting_Peak(40, 10, true);  // upper left of the lower: refused
    EXPECT_FALSE(Plot_Fit_Picks.second_set);
    ASSERT_EQ(box_messages().size(), 1u);
    Pick_Fitting_Peak(80, 20, true);
    EXPECT_TRUE(Plot_Fit_Picks.second_set);
    Pick_Fitting_Peak(90, 500, true);  // beyond the range
    EXPECT_EQ(Plot_Fit_Picks.npeaks, 0);
    Pick_Fitting_Peak(70, 500, true);
    EXPECT_EQ(Plot_Fit_Picks.npeaks, 1);
    EXPECT_TRUE(Plot_Fit_Picks.peaks[0].defined);
    Pick_Fitting_Peak(70.01f, 400, true);  // within 0.001 of the range width: deleted
    EXPECT_EQ(Plot_Fit_Picks.npeaks, 0);
}

}  // namespace

namespace {

using namespace zentrel;

void mouse(int type, int button, float gx, float gy) {
    Message_Type = type;
    Message = gui::Win_Message{};
    Message.value1 = button;
    Message.gx = gx;
    Message.gy = gy;
    Mouse_Dispatch();
}

TEST(ExcludedBand, ADragOverOneProfileAddsTheOrderedIntervalAndEndsTheMode) {
    for (const auto& [from, to] : {std::pair{300.0f, 500.0f}, std::pair{500.0f, 300.0f}}) {
        open_window();
        add_pattern(10, 100, 0, 1000);
        Plot_ReMake();
        MoveMode = 2;
        mouse(gui::MouseButDown, 1, from, 400);
        mouse(gui::MouseMove, 0, to, 400);
        mouse(gui::MouseButUp, 1, to, 400);
        EXPECT_EQ(MoveMode, 0);
        const Prf_Profile& f = Store_Profile[1];
        ASSERT_EQ(f.nexcl, 1);
        float lo, hi, y;
        To_Plot_Units(300, 400, lo, y);
        To_Plot_Units(500, 400, hi, y);
        EXPECT_FLOAT_EQ(f.excl_low[0], lo);
        EXPECT_FLOAT_EQ(f.excl_high[0], hi);
        EXPECT_EQ(gui::WMenuGetState(40110, gui::ItemEnabled), 1);
    }
}

TEST(ExcludedBand, ABandPastTheRightEdgeOfTheFrameEndsAtTheFrame) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    MoveMode = 2;
    mouse(gui::MouseButDown, 1, 600, 400);
    mouse(gui::MouseMove, 0, 1150, 400);
    mouse(gui::MouseButUp, 1, 1150, 400);
    ASSERT_EQ(Store_Profile[1].nexcl, 1);
    EXPECT_NEAR(Store_Profile[1].excl_high[0], Plot_Window[1], 1e-3);
}

TEST(PanMode, ADragMovesTheViewByHalfTheCursorsWayAndTheRightButtonLeaves) {
    open_window();
    add_pattern(10, 100, 0, 1000);
    Plot_ReMake();
    MoveMode = 1;
    const auto before = ViewLimits;
    float x0, y0, x1, y1;
    To_Plot_Units(600, 400, x0, y0);
    To_Plot_Units(700, 400, x1, y1);
    mouse(gui::MouseButDown, 1, 600, 400);
    mouse(gui::MouseMove, 0, 700, 400);
    EXPECT_NEAR(ViewLimits[0], before[0] + 0.5f * (x0 - x1), 1e-3);
    EXPECT_NEAR(ViewLimits[1], before[1] + 0.5f * (x0 - x1), 1e-3);
    mouse(gui::MouseButUp, 1, 700, 400);
    mouse(gui::MouseButDown, 3, 700, 400);
    EXPECT_EQ(MoveMode, 0);
    EXPECT_EQ(gui::WToolbarGetState(40105, gui::ItemEnabled), 1);
}

}  // namespace

namespace {

void menu_command(int id) {
    Message_Type = gui::MenuSelect;
    Message = gui::Win_Message{};
    Message.win = gui::root_window;
    Message.value1 = id;
    Ihand_WinRoot();
}

// "Disabled" and "Clear all" of profile fitting take the check mark off "Auto detection" and
// clear the box of that number in the dialog that is current; without the mark, the box is
// left as it is.
TEST(ProfileFitting, DisabledAndClearAllUncheckTheAutomaticDetection) {
    for (const int command : {40099, 40146})
        for (const bool marked : {true, false}) {
            SCOPED_TRACE(std::to_string(command) + (marked ? " marked" : " unmarked"));
            open_window();
            add_pattern(10, 100, 0, 1000);
            Plot_ReMake();
            menu_command(40095);
            ASSERT_TRUE(gui::load_resources("dialog 9194 \"Fit\"\n  check 40194 \"Auto detection\"\nend\n"));
            gui::WDialogLoad(9194);
            gui::WDialogPutCheckBox(40194, true);
            Set_Item_State(40194, gui::ItemChecked, marked);
            menu_command(command);
            gui::WDialogSelect(9194);
            bool box = false;
            gui::WDialogGetCheckBox(40194, box);
            EXPECT_EQ(box, !marked);
            EXPECT_FALSE(Get_Item_State(40194, gui::ItemChecked));
            gui::WDialogUnload();
            menu_command(40099);
        }
}

// Profile fitting: a range picked after "Clear all" and kept through "Disabled" is dropped
// by the next "Enable"; without the clearing, "Enable" keeps it.
TEST(ProfileFitting, EnableAfterClearAllStartsFromAnEmptyRange) {
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared);
        open_window();
        add_pattern(10, 100, 0, 1000);
        Plot_ReMake();
        menu_command(40095);
        if (cleared) menu_command(40146);
        Plot_Fit_Picks.first_set = Plot_Fit_Picks.second_set = true;
        Plot_Fit_Picks.x1y1 = {20.0f, 5.0f};
        Plot_Fit_Picks.x2y2 = {40.0f, 6.0f};
        menu_command(40099);
        menu_command(40095);
        EXPECT_EQ(Plot_Fit_Picks.first_set, !cleared);
        EXPECT_EQ(Plot_Fit_Picks.second_set, !cleared);
        menu_command(40099);
    }
}

}  // namespace
