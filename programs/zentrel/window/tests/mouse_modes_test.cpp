// The mouse modes of the plot in process on the headless kit: the cursor of the pan mode,
// the refusal of a region beyond the hundredth; and the reflection-position generator: the
// field changes of its sliders and Fine boxes, and its positions in every x-space against
// those that cctbx lists for the same groups and cells (tools/zentrel_hklgen_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/window/dialogs.h"
#include "zentrel/window/mouse_modes.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_resources.h"
#include "plot_window_support.h"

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

// A root window with Zentrel's menu and toolbars, the plot child and one pattern of 11
// points from 10 to 100 degrees, plotted.
void open_window_with_pattern() {
    test::open_root_and_plot_windows();
    const int k = ++nperfiles;
    odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
    p.npts = 11;
    p.x.resize(11);
    p.y.assign(11, 0.0f);
    for (int i = 0; i < 11; ++i) p.x[std::size_t(i)] = 10.0f + 9.0f * float(i);
    p.y[5] = 1000.0f;
    p.ycalc = p.y;
    p.xmin = 10;
    p.xmax = 100;
    p.ymin = 0;
    p.ymax = 1000;
    p.scattering_variable = "2theta";
    p.title = "Title of the pattern";
    p.wavelengths[0] = 1.5406f;
    Store_Profile[std::size_t(k)].kind = "DATA";
    Store_Profile[std::size_t(k)].file_name = "scan7.dat";
    Present_XSpace = "2theta";
    Plot_ReMake();
}

void mouse(int type, int button, float gx, float gy) {
    Message_Type = type;
    Message = gui::Win_Message{};
    Message.value1 = button;
    Message.gx = gx;
    Message.gy = gy;
    Mouse_Dispatch();
}

void root_command(int id) {
    Message_Type = gui::MenuSelect;
    Message = gui::Win_Message{};
    Message.win = gui::root_window;
    Message.value1 = id;
    Ihand_WinRoot();
}

std::string field(int n) { return gui::model().main.status.at(std::size_t(n - 1)); }

// The read-out converts against the plotted window whatever units a drawing left with the
// kit: next to the frame's left edge x is 10.1 shown with its leading blanks, a move
// outside clears the read-out; the pan mode keeps the units of the last drawing.
TEST(CursorReadout, TheModesGiveTheKitThePlottedWindowBeforeConverting) {
    open_window_with_pattern();
    const float y1 = Plot_Window[2], y2 = Plot_Window[3];
    ASSERT_EQ(Plot_Window[0], 10.0f);
    ASSERT_EQ(Plot_Window[1], 100.0f);
    Set_Plot_Units(0.0f, 0.0f, 1.0f, 1.0f);
    mouse(gui::MouseMove, 0, 181.0f, 400.0f);
    EXPECT_EQ(Plot_Units, (std::array<float, 4>{10.0f, y1, 100.0f, y2}));
    float x = 0, y = 0;
    To_Plot_Units(181.0f, 400.0f, x, y);
    EXPECT_NEAR(x, 10.0f + 90.0f / 840.0f, 1e-4f);
    EXPECT_EQ(field(Readout_Field::X), Readout_X(x));
    EXPECT_EQ(field(Readout_Field::X).substr(0, 13), " X=      10.1") << "the read-out keeps its leading blanks";
    EXPECT_EQ(field(Readout_Field::Y), Readout_Y(y));
    EXPECT_NE(field(Readout_Field::Index), " ");
    mouse(gui::MouseMove, 0, 170.0f, 400.0f);
    for (int f : {Readout_Field::Index, Readout_Field::X, Readout_Field::Y}) EXPECT_EQ(field(f), " ") << f;

    root_command(40105);
    Set_Plot_Units(0.0f, 0.0f, 1.0f, 1.0f);
    mouse(gui::MouseMove, 0, 600.0f, 400.0f);
    EXPECT_EQ(Plot_Units, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
    mouse(gui::MouseButDown, 3, 600.0f, 400.0f);
}

// The log-scale command draws the curves' logarithms in a frame of logarithms, from 0 to
// ln of the view's top; a box zoom in that frame and a redraw after it keep its top, and a
// click (a box too small to zoom) keeps the frame it shows.
TEST(LogPlot, TheCommandTheZoomAndTheRedrawDrawTheLogarithmsInAFrameOfLogarithms) {
    open_window_with_pattern();
    const int k = ++nperfiles;
    Store_Pattern[std::size_t(k)] = Store_Pattern[1];
    Store_Profile[std::size_t(k)] = Store_Profile[1];
    Plot_ReMake();
    ASSERT_EQ(odx::ftext::trimmed(Plot_Mode), "multi");
    const float top = ViewLimits[3];
    ASSERT_GT(top, 1000.0f);
    root_command(40226);
    ASSERT_EQ(odx::ftext::trimmed(Plot_Mode), "multi_log");
    EXPECT_FLOAT_EQ(Plot_Window[2], 0.0f);
    EXPECT_NEAR(Plot_Window[3], std::log(top), 1e-5) << "the frame of counts flattens every curve";
    Plot_Redraw();
    EXPECT_NEAR(Plot_Window[3], std::log(top), 1e-5);

    float gx1, gy1, gx2, gy2;
    To_Graphics_Units(30.0f, 2.0f, gx1, gy1);
    To_Graphics_Units(80.0f, 5.0f, gx2, gy2);
    mouse(gui::MouseButDown, 1, gx1, gy1);
    mouse(gui::MouseMove, 0, gx2, gy2);
    mouse(gui::MouseButUp, 1, gx2, gy2);
    EXPECT_NEAR(Plot_Window[2], 2.0f, 1e-3);
    EXPECT_NEAR(Plot_Window[3], 5.0f, 1e-3);
    EXPECT_NEAR(ViewLimits[3], std::exp(5.0f), 0.05f) << "the view keeps counts";
    Plot_Redraw();
    EXPECT_NEAR(Plot_Window[3], 5.0f, 1e-3) << "no logarithm of a logarithm";

    To_Graphics_Units(50.0f, 3.0f, gx1, gy1);
    mouse(gui::MouseButDown, 1, gx1, gy1);
    mouse(gui::MouseButUp, 1, gx1, gy1);
    Plot_Redraw();
    EXPECT_NEAR(Plot_Window[3], 5.0f, 1e-3);
}

// The frame's top is ln of the view's top also for a top of 0 (minus infinity, which a
// click takes back to 0); a top below 0 has no logarithm and draws to 0, so that a click
// leaves the view a finite top.
TEST(LogPlot, TheFramesTopIsTheLogarithmOfTheViewsTop) {
    open_window_with_pattern();
    const int k = ++nperfiles;
    Store_Pattern[std::size_t(k)] = Store_Pattern[1];
    Store_Profile[std::size_t(k)] = Store_Profile[1];
    Plot_ReMake();
    root_command(40226);
    ASSERT_EQ(odx::ftext::trimmed(Plot_Mode), "multi_log");
    const struct {
        float top, frame, after_click;
    } cases[] = {{0.5f, std::log(0.5f), 0.5f}, {0.0f, -INFINITY, 0.0f}, {-5.0f, 0.0f, 1.0f}};
    for (const auto& c : cases) {
        ViewLimits[3] = c.top;
        Plot_Redraw();
        EXPECT_EQ(Plot_Window[3], c.frame) << c.top;
        float gx, gy;
        To_Graphics_Units(50.0f, 0.0f, gx, gy);
        mouse(gui::MouseButDown, 1, gx, gy);
        mouse(gui::MouseButUp, 1, gx, gy);
        EXPECT_NEAR(ViewLimits[3], c.after_click, 1e-6f) << c.top;
    }
}

TEST(PanMode, TheCommandShowsTheDraggingHandAndTheRightButtonTheArrow) {
    open_window_with_pattern();
    root_command(40105);
    EXPECT_EQ(MoveMode, 1);
    EXPECT_EQ(gui::model().main.cursor, 6) << "the kit's hand";
    EXPECT_EQ(gui::WToolbarGetState(40113, gui::ItemEnabled), 1);
    EXPECT_EQ(gui::WToolbarGetState(40105, gui::ItemEnabled), 0);
    mouse(gui::MouseButDown, 3, 600, 400);
    EXPECT_EQ(MoveMode, 0);
    EXPECT_EQ(gui::model().main.cursor, 0);
    EXPECT_EQ(gui::WToolbarGetState(40113, gui::ItemEnabled), 0);
    EXPECT_EQ(gui::WToolbarGetState(40105, gui::ItemEnabled), 1);
}

TEST(ExcludedBand, TheHundredAndFirstRegionOfOneProfileIsRefusedByItsFileName) {
    open_window_with_pattern();
    Prf_Profile& f = Store_Profile[1];
    for (int r = 0; r < 99; ++r) {
        f.excl_low[std::size_t(r)] = float(r);
        f.excl_high[std::size_t(r)] = float(r) + 0.5f;
    }
    f.nexcl = 99;
    for (int attempt = 0; attempt < 2; ++attempt) {
        root_command(40110);
        EXPECT_EQ(MoveMode, 2);
        mouse(gui::MouseButDown, 1, 400, 400);
        mouse(gui::MouseMove, 0, 500, 400);
        mouse(gui::MouseButUp, 1, 500, 400);
        EXPECT_EQ(MoveMode, 0);
    }
    EXPECT_EQ(f.nexcl, 100);
    int hatched = 0;  // the band is drawn hatched
    for (const gui::Journal_Entry& e : gui::journal())
        if (e.call == "IGrFillPattern")
            for (const auto& [k, v] : e.args) hatched += k == "pattern" && v == std::to_string(gui::FillHatched);
    EXPECT_GE(hatched, 2);
    const auto boxes = box_messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Profile No scan7.dathas too much number of Excluded Regions");
}

TEST(DisplayPreferences, RemovingAllProfilesShowsTheQuickViewsExcludedRegionsAgainAndClearsItsSelection) {
    open_window_with_pattern();
    Display_Preferences.quickview_show_excluded = false;  // as a settings file may hold it
    Display_Preferences.quickview_selection = 3;
    QuickView_Open = true;
    Delete_All_Profiles();
    EXPECT_TRUE(Display_Preferences.quickview_show_excluded);
    EXPECT_EQ(Display_Preferences.quickview_selection, -1);
    // The quick-view window no longer counts as open (its own Close ends it).
    EXPECT_FALSE(QuickView_Open);
    EXPECT_EQ(nperfiles, 0);
}

// Scaling X: a reference click at x = 50, then a drag from 50 to 75 gives the factor
// 1.5 for the points and the excluded regions; a drag across x = 0 stops at 0 with the
// warning and the factor 0; Cancel changes nothing and ends the mode as well.
TEST(ScalingX, TheDragFromThePivotGivesTheFactorOfPointsAndExcludedRegions) {
    struct Case {
        float to_x;            // where the drag ends, in plot units
        int answer;            // of the confirmation
        float factor;          // that the data then show
        const char* warning;   // field 1 after the last move ("" none)
    };
    const Case cases[] = {
        {75.0f, gui::CommonOK, 1.5f, ""},
        {-20.0f, gui::CommonOK, 0.0f, "Warning, X final value can't be lower that X ref selected."},
        {75.0f, gui::CommonCancel, 1.0f, ""},
    };
    for (const Case& c : cases) {
        open_window_with_pattern();
        ViewLimits = {-40.0f, 100.0f, 0.0f, 1000.0f};
        Plot_Redraw();
        Prf_Profile& f = Store_Profile[1];
        f.nexcl = 1;
        f.excl_low[0] = 20.0f;
        f.excl_high[0] = 30.0f;
        Selected_Profiles = {1};
        MoveMode = 5;
        float gx50, gy, gxto, unused;
        To_Graphics_Units(50.0f, 500.0f, gx50, gy);
        To_Graphics_Units(c.to_x, 500.0f, gxto, unused);
        mouse(gui::MouseMove, 0, gx50, gy);
        mouse(gui::MouseButDown, 1, gx50, gy);  // the reference click
        mouse(gui::MouseButUp, 1, gx50, gy);
        EXPECT_EQ(MoveMode, 5);
        mouse(gui::MouseButDown, 1, gx50, gy);  // the drag from the pivot
        mouse(gui::MouseMove, 0, 0.5f * (gx50 + gxto), gy);
        mouse(gui::MouseMove, 0, gxto, gy);
        const std::string field1 = gui::model().main.status.at(0);
        if (*c.warning) {
            EXPECT_EQ(field1, c.warning);
        }
        gui::set_answers({c.answer});
        mouse(gui::MouseButUp, 1, gxto, gy);
        EXPECT_EQ(MoveMode, 0) << c.to_x;
        const odx::Diffraction_Pattern& p = Store_Pattern[1];
        EXPECT_NEAR(p.x[1], 19.0f * c.factor, 1e-2f) << c.to_x << " " << c.answer;
        EXPECT_NEAR(p.xmax, 100.0f * c.factor, 1e-2f);
        EXPECT_NEAR(f.excl_low[0], 20.0f * c.factor, 1e-2f);
        EXPECT_NEAR(f.excl_high[0], 30.0f * c.factor, 1e-2f);
        EXPECT_NEAR(p.y[5], 1000.0f, 1e-3f) << "the intensities stay";
    }
}

// Forty profiles with long names: the confirmation lists them in order but holds its
// text to 500 characters; OK shifts the points and regions of the selected ones only,
// Cancel leaves everything as it was.
TEST(OffsetAlign, TheConfirmationIsHeldTo500CharactersAndOnlyTheSelectedProfilesMove) {
    const int answers[] = {gui::CommonOK, gui::CommonCancel};
    for (const int answer : answers) {
        open_window_with_pattern();
        Selected_Profiles.assign(40, 1);
        for (int k = 2; k <= 40; ++k) {
            Copy_Pattern(Store_Pattern[1], Store_Pattern[std::size_t(k)]);
            Copy_Prf_Profile(Store_Profile[1], Store_Profile[std::size_t(k)]);
            Store_Profile[std::size_t(k)].file_name = "long_profile_name_" + std::to_string(k) + ".dat";
        }
        nperfiles = 40;
        Selected_Profiles[1] = 0;  // profile 2 stays
        Prf_Profile& f = Store_Profile[1];
        f.nexcl = 1;
        f.excl_low[0] = 20.0f;
        f.excl_high[0] = 30.0f;
        Plot_Redraw();
        MoveMode = 3;
        float gxa, gya, gxb, gyb;
        To_Graphics_Units(40.0f, 200.0f, gxa, gya);
        To_Graphics_Units(50.0f, 300.0f, gxb, gyb);
        mouse(gui::MouseMove, 0, gxa, gya);
        mouse(gui::MouseButDown, 1, gxa, gya);
        mouse(gui::MouseMove, 0, gxb, gyb);
        gui::set_answers({answer});
        const std::size_t before = box_messages().size();
        mouse(gui::MouseButUp, 1, gxb, gyb);
        EXPECT_EQ(MoveMode, 0);
        const auto boxes = box_messages();
        ASSERT_EQ(boxes.size(), before + 1);
        const std::string& m = boxes.back();
        EXPECT_EQ(m.size(), 500u);
        EXPECT_EQ(m.rfind("The following profiles will be shift to\rthe relative position: ", 0), 0u) << m;
        EXPECT_NE(m.find("\rscan7.dat\rlong_profile_name_3.dat\r"), std::string::npos) << m;
        const float dx = answer == gui::CommonOK ? 10.0f : 0.0f;
        const float dy = answer == gui::CommonOK ? 100.0f : 0.0f;
        EXPECT_NEAR(Store_Pattern[1].x[0], 10.0f + dx, 0.2f);
        EXPECT_NEAR(Store_Pattern[1].y[5], 1000.0f + dy, 2.0f);
        EXPECT_NEAR(Store_Pattern[40].xmax, 100.0f + dx, 0.2f);
        EXPECT_NEAR(f.excl_low[0], 20.0f + dx, 0.2f);
        EXPECT_NEAR(Store_Pattern[2].x[0], 10.0f, 1e-4f) << "not selected";
    }
}

// A drag above the frame pins the arrow's end to its top, on counts and on the log plot's
// logarithms alike: the shift is the top less the start.
TEST(OffsetAlign, ADragAboveTheFramePinsTheArrowToItsTop) {
    for (const bool log : {false, true}) {
        open_window_with_pattern();
        const int k = ++nperfiles;
        Store_Pattern[std::size_t(k)] = Store_Pattern[1];
        Store_Profile[std::size_t(k)] = Store_Profile[1];
        Plot_ReMake();
        if (log) root_command(40226);
        ASSERT_EQ(odx::ftext::trimmed(Plot_Mode), log ? "multi_log" : "multi");
        const float bottom = Plot_Window[2], top = Plot_Window[3];
        const float start = bottom + 0.5f * (top - bottom);
        Selected_Profiles.assign(2, 1);
        MoveMode = 3;
        float gxa, gya, gxb, gyb;
        To_Graphics_Units(40.0f, start, gxa, gya);
        To_Graphics_Units(50.0f, top + 0.2f * (top - bottom), gxb, gyb);
        mouse(gui::MouseMove, 0, gxa, gya);
        mouse(gui::MouseButDown, 1, gxa, gya);
        mouse(gui::MouseMove, 0, gxb, gyb);
        gui::set_answers({gui::CommonOK});
        mouse(gui::MouseButUp, 1, gxb, gyb);
        EXPECT_EQ(MoveMode, 0);
        const float dy = top - start;
        EXPECT_NEAR(Store_Pattern[1].y[5], 1000.0f + dy, 2e-3f * (top - bottom)) << log;
        EXPECT_NEAR(Store_Pattern[2].ymax, 1000.0f + dy, 2e-3f * (top - bottom)) << log;
        EXPECT_NEAR(Store_Pattern[1].x[0], 20.0f, 0.2f) << log;
    }
}

// Thirty reflections of one phase at 2theta 50: the cursor over them in the tick band
// lists the first 28, outside the band none; generated reflections count only where the
// cursor lies below their height.
TEST(ReflectionReadout, AtMost28AreListedAndOnlyInsideTheTickBandOrBelowTheHeight) {
    open_window_with_pattern();
    Prf_Profile& f = Store_Profile[1];
    f.kind = "PRF";
    f.nphases = 1;
    f.nrefl = 30;
    f.refl_pos.assign(30, 50.0f);
    f.refl_phase.assign(30, 1);
    f.refl_label.assign(30, "  1  1  0");
    Plot_ReMake();
    ASSERT_TRUE(ProfilePRFloaded);
    Display_Preferences.live_reflexions = true;
    const float in_band = TickBandBase + 0.5f * (TickRowTop[0] + TickRowBottom[0]);
    Search_PRF_Refl(50.2f, in_band);
    ASSERT_EQ(Found_Reflections.size(), 28u);
    EXPECT_EQ(Found_Reflections.front(), 1);
    EXPECT_EQ(Found_Reflections.back(), 28);
    Search_PRF_Refl(50.2f, TickBandBase + TickRowTop[0] + 1.0f);  // above the band
    EXPECT_TRUE(Found_Reflections.empty());
    Search_PRF_Refl(60.0f, in_band);  // beyond 2 % of the x range
    EXPECT_TRUE(Found_Reflections.empty());

    ShowReflexions = false;  // only the generated ones now
    HKLGen_Open = true;
    HKLGen_List = {{50.0f, 400.0f, " 1 1 0"}, {50.1f, 100.0f, " 2 0 0"}, {80.0f, 900.0f, " 2 2 0"}};
    HKLGen_Count = 3;
    Search_HKLGen_Refl(50.05f, 200.0f);
    EXPECT_EQ(Found_Reflections, (std::vector<int>{1})) << "the second is below the cursor";
    Search_HKLGen_Refl(50.05f, 50.0f);
    EXPECT_EQ(Found_Reflections, (std::vector<int>{1, 2}));
    HKLGen_Open = false;
}

// The generator's dialog open in plot mode "calculation" with a cubic cell.
void open_generator() {
    open_window_with_pattern();
    HKLGen_SpG_Symbol = "F m -3 m";
    HKLGen_Crystal_System = "Cubic";
    HKLGen_Cell_Params = {4.0f, 4.0f, 4.0f, 90, 90, 90};
    HKLGen_Count = 0;
    Set_PlotMode_Calculation(4);
    gui::WDialogLoad(HKLGen_Dialog);
    HKLGen_Reset_Sliders();
    HKLGen_Idle_State();
    HKLGen_Put_Cell();
    HKLGen_Open = true;
}

void generator_event(int type, int left, int entered) {
    Message_Type = type;
    Message = gui::Win_Message{};
    Message.win = HKLGen_Dialog;
    Message.value1 = left;
    Message.value2 = entered;
    Ihand_HKLGen();
}

std::string label(int field) {
    gui::WDialogSelect(HKLGen_Dialog);
    std::string s;
    gui::WDialogGetString(field, s);
    return s;
}

TEST(ReflectionGenerator, FineBoxesAndSlidersActOnTheirOwnChangeNotOnTheFocusLeavingThem) {
    open_generator();
    gui::WDialogSelect(HKLGen_Dialog);
    for (int slider : {1426, 1428, 1430, 1431, 1434, 1436}) {
        int t = -99;
        gui::WDialogGetTrackbar(slider, t);
        EXPECT_EQ(t, 0) << "slider " << slider << " when the dialog opens";
    }
    generator_event(gui::PushButton, 1437, 0);  // Start
    ASSERT_GT(HKLGen_Count, 0) << (box_messages().empty() ? "" : box_messages().back());
    gui::WDialogSelect(HKLGen_Dialog);
    gui::WDialogPutCheckBox(1507, true);
    // The focus going from the a box to the a field: nothing.
    generator_event(gui::FieldChanged, 1507, 1423);
    EXPECT_EQ(label(1513), "-50%");
    EXPECT_EQ(label(1524), "+50%");
    // A click in the box: the fine steps of a length.
    generator_event(gui::FieldChanged, 1507, 1507);
    EXPECT_EQ(label(1513), "-1%");
    EXPECT_EQ(label(1524), "+1%");
    // The a slider at 20 of scale 10000: a grows by 0.2 %, b and c follow it.
    gui::WDialogSelect(HKLGen_Dialog);
    gui::WDialogPutTrackbar(1426, 20);
    generator_event(gui::FieldChanged, 1426, 1428);
    EXPECT_FLOAT_EQ(HKLGen_Cell_Params[0], 4.0f) << "the focus leaving the slider";
    generator_event(gui::FieldChanged, 1426, 1426);
    EXPECT_FLOAT_EQ(HKLGen_Cell_Params[0], 4.0f * 1.002f);
    EXPECT_FLOAT_EQ(HKLGen_Cell_Params[1], HKLGen_Cell_Params[0]);
    EXPECT_FLOAT_EQ(HKLGen_Cell_Params[2], HKLGen_Cell_Params[0]);
}

// A slider step of a with the fine scale gives 4 x 1.0001 = 4.0004, which the field shows
// as 4.000: the generation takes the cell as shown.
TEST(ReflectionGenerator, TheGenerationTakesTheCellAsItsFieldsShowIt) {
    open_generator();
    generator_event(gui::PushButton, 1437, 0);  // Start
    ASSERT_GT(HKLGen_Count, 0);
    const float first = HKLGen_List[0].Position;
    gui::WDialogSelect(HKLGen_Dialog);
    gui::WDialogPutCheckBox(1507, true);
    generator_event(gui::FieldChanged, 1507, 1507);
    gui::WDialogPutTrackbar(1426, 1);
    generator_event(gui::FieldChanged, 1426, 1426);
    EXPECT_FLOAT_EQ(HKLGen_Cell_Params[0], 4.0f);
    EXPECT_FLOAT_EQ(HKLGen_List[0].Position, first);
    gui::WDialogPutTrackbar(1426, 3);  // 4.0012: shown 4.001
    generator_event(gui::FieldChanged, 1426, 1426);
    EXPECT_FLOAT_EQ(HKLGen_Cell_Params[0], 4.001f);
    EXPECT_LT(HKLGen_List[0].Position, first);
}

// One case of the oracle's file: the group, its system, the cell, the x-space with its two
// constants (the wavelength, or dtt1 and dtt2), the window and the positions expected.
struct Generator_Case {
    std::string group, system, xspace;
    std::array<float, 6> cell{};
    float c1 = 0, c2 = 0, x0 = 0, x1 = 0;
    std::vector<double> positions;
};

std::vector<Generator_Case> generator_cases() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/hklgen_positions.txt");
    std::vector<Generator_Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("case ", 0) != 0) continue;
        std::vector<std::string> part;
        std::stringstream fields(line.substr(5));
        for (std::string f; std::getline(fields, f, '|');) part.push_back(f);
        if (part.size() != 6) break;
        Generator_Case c;
        c.group = part[0];
        c.system = part[1];
        std::istringstream(part[2]) >> c.cell[0] >> c.cell[1] >> c.cell[2] >> c.cell[3] >> c.cell[4] >> c.cell[5];
        c.xspace = part[3];
        std::istringstream(part[4]) >> c.c1 >> c.c2;
        std::istringstream(part[5]) >> c.x0 >> c.x1;
        int n = 0;
        in >> n;
        for (int i = 0; i < n; ++i) {
            double v = 0;
            in >> v;
            c.positions.push_back(v);
        }
        cases.push_back(c);
    }
    return cases;
}

TEST(ReflectionGenerator, PositionsInEveryXSpaceAreThoseOfTheGroupsAllowedReflections) {
    const auto cases = generator_cases();
    ASSERT_EQ(cases.size(), 5u);
    for (const Generator_Case& c : cases) {
        open_generator();
        Present_XSpace = c.xspace;
        Store_Pattern[1].wavelengths[0] = c.c1;
        Store_Pattern[1].wavelengths[1] = c.c2;
        HKLGen_SpG_Symbol = c.group;
        HKLGen_Crystal_System = c.system;
        HKLGen_Cell_Params = c.cell;
        HKLGen_Put_Cell();
        ViewLimits[0] = c.x0;
        ViewLimits[1] = c.x1;
        int ierr = 1;
        std::string message;
        HKLGen_Generate(ierr, message);
        ASSERT_EQ(ierr, 0) << c.group << ": " << message;
        EXPECT_EQ(HKLGen_Crystal_System, c.system);
        ASSERT_EQ(HKLGen_Count, static_cast<int>(c.positions.size())) << c.group;
        // Single precision: a few units of the last digit of the position.
        for (int i = 0; i < HKLGen_Count; ++i)
            EXPECT_NEAR(HKLGen_List[std::size_t(i)].Position, c.positions[std::size_t(i)],
                        2e-6 * std::max(1.0, std::fabs(c.positions[std::size_t(i)])) + 1e-5)
                << c.group << " " << c.xspace << " #" << i << " " << HKLGen_List[std::size_t(i)].Indices_Text;
    }
}

}  // namespace
