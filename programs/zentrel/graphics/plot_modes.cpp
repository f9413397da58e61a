/*
 * Switches the plot window between its modes and keeps the menu, toolbars, status bar, mouse
 * messages and recent-file entries in step with the mode. A setter picks the toolbars where its
 * mode needs others, then common_steps stores the mode name and applies one column of the state
 * table. Item states pass through Set_Item_State, which reaches only ids gathered by
 * Register_Root_Items, so that has to run before the first setter. The setters share Plot_Mode and
 * the record of the toolbars shown. Delete_All_Profiles empties the loaded data but leaves the
 * mode as it is.
 */
#include "zentrel/graphics/plot_modes.h"

#include <array>
#include <map>
#include <set>
#include <string>

#include "gui/kit.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/dialogs/kit_resources.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// Ids of the root menu and its popups. An id missing here is never passed to the kit's menu calls,
// so until Register_Root_Items fills the set, menu changes have no effect.
std::set<int> menu_ids;
// Button ids by toolbar id. Looking up a toolbar without recorded buttons adds an empty set, which
// simply matches nothing.
std::map<int, std::set<int>> toolbar_buttons;

// Walks the menu tree depth first. An item with id 0 is not recorded, but its popup is still
// searched.
void collect(const std::vector<gui::Menu_Item>& items) {
    for (const gui::Menu_Item& it : items) {
        if (it.id) menu_ids.insert(it.id);
        collect(it.popup);
    }
}

// Toolbar in each position of the main window (1 the mode's, 2 the navigation one).
int shown_toolbar = 0, shown_second = 0;

// Swaps a position only when its toolbar changes. Callers do this before setting item states,
// because Set_Item_State looks up buttons in the toolbars recorded here.
void show_toolbars(int first, int second) {
    if (shown_toolbar != first) gui::WToolbarSwap(1, first);
    if (shown_second != second) gui::WToolbarSwap(2, second);
    shown_toolbar = first;
    shown_second = second;
}

// Menu states of the modes, one character per column: '+' on, '-' off, ' ' unchanged.
// Columns: none, single, multi (and multi_log), graph3d, graph3dsurf, graph2dcontour,
// graph2dcontour_log, calculation.
struct Mode_State {
    int id;
    // Needs eight characters, as the column is used as an index without a check. For example
    // "-++----+" is on in single, multi and calculation and off elsewhere.
    const char* states;
};
// The size must equal the number of entries: a missing one would leave a null states pointer for
// apply_mode_states to read. A blank keeps what other code has set: the x-space entries are only
// forced off in mode none, and blanks in the last column preserve what Set_PlotMode_Calculation
// chose for its submode.
constexpr std::array<Mode_State, 53> mode_states{{
    {ids::cmd_open_pattern_file_dat, "+++-----"}, {ids::cmd_open_rietveld_profile_file_prf, "+++-----"}, {ids::cmd_open_buffer_file_buf, "+++-----"}, {ids::cmd_open_raw_data_file_zqf_pwe_pwh, "+++-----"},
    {ids::cmd_save_buffer_file, "-+++++++"}, {ids::cmd_zentrel_file_print, "-+++++++"}, {ids::cmd_save_graphic_into_file, "-+++++++"}, {ids::cmd_focus, "-++----+"},
    {ids::cmd_shift, "--+-----"}, {ids::cmd_offset_align, "-++-----"}, {ids::cmd_scaling_x, "-++-----"}, {ids::cmd_scaling_y, "-++-----"},
    {ids::cmd_shift_all_profiles_graphically, "-++-----"}, {ids::cmd_normal_cursor, "--------"}, {ids::cmd_normalize_monitor, "--+-----"}, {ids::cmd_copy_profile, "-++-----"},
    {ids::cmd_graph_2d, "--+++++-"}, {ids::cmd_graph_2d_log_scale, "--+++++-"}, {ids::cmd_graph_3d, "--+-+++-"}, {ids::cmd_graph_2d_contour, "--+++-+-"},
    {ids::cmd_graph_2d_contour_log_scale, "--++++--"}, {ids::cmd_graph_3d_surface, "--++-++-"}, {ids::cmd_opengl_3d_model, "--+++++-"}, {ids::cmd_show, "-++----+"},
    {ids::cmd_sorting, "-++-----"}, {ids::cmd_delete, "-++-----"}, {ids::cmd_select_excluded_regions, "-++-----"}, {ids::cmd_insert_excluded_regions, "-++-----"},
    {ids::cmd_admin_excluded_regions, "-++-----"}, {ids::cmd_playing, "--+-----"}, {40006, "+++-----"}, {ids::cmd_2theta, "-       "},
    {ids::cmd_time_tof, "-       "}, {ids::cmd_d_space, "-       "}, {ids::cmd_q_space, "-       "}, {ids::cmd_s_space, "-       "},
    {ids::cmd_change_wavelength, "-       "}, {ids::cmd_change_ddt1_dtt2, "-       "}, {ids::cmd_summation, "--+-----"}, {ids::cmd_difference, "--+-----"},
    {ids::cmd_multiply_y_shift_x_normalize, "-++-----"}, {ids::cmd_average, "--+-----"}, {ids::cmd_apply_eff_corr, "-++-----"}, {40035, "-++-----"},
    {ids::cmd_fourier_filtering, "-++-----"}, {40024, "-+----- "}, {ids::cmd_profile_fitting_enable, "  ----- "}, {ids::cmd_profile_fitting_disabled, "  ----- "},
    {ids::cmd_start_repeat_refinement, "  ----- "}, {ids::cmd_edit_pik_file, "   --   "}, {ids::cmd_load_pik_new_file, "   --   "}, {40091, "-+----- "},
    {40120, "-++---- "},
}};
constexpr std::array<Mode_State, 2> more_states{{{ids::cmd_hkl_gen, "-++-----"}, {40215, "-++-----"}}};

// The column runs from 0 (none) to 7 (calculation).
void apply_mode_states(int column) {
    auto apply = [&](const Mode_State& s) {
        const char c = s.states[column];
        if (c != ' ') Set_Item_State(s.id, gui::ItemEnabled, c == '+');
    };
    for (const Mode_State& s : mode_states) apply(s);
    for (const Mode_State& s : more_states) apply(s);
}

// The steps every setter ends with.
void common_steps(std::string_view mode, int column) {
    // Stored before the recent-file update below, which reads it through Opening_Allowed to decide
    // whether the entries are enabled.
    Plot_Mode = std::string(mode);
    MoveMode = 0;
    gui::WindowStatusBarString(5, Plot_Mode);
    Switch_Messages(gui::MouseMove, true);
    Switch_Messages(gui::MouseButDown, true);
    Switch_Messages(gui::MouseButUp, false);
    gui::WCursorShape(gui::CursorArrow);
    apply_mode_states(column);
    Update_Recent_Files_Menu_Entries();
}

// The series views use the multi toolbar without the navigation one; going back to multi or single
// brings the latter back.
void series_mode(std::string_view mode, int column, bool arrow_again) {
    show_toolbars(Toolbar_Multi, Toolbar_None);
    common_steps(mode, column);
    if (arrow_again) gui::WCursorShape(gui::CursorArrow);
}

}  // namespace

void Register_Root_Items(std::string_view resource_text) {
    const gui::Resource_Set r = gui::parse_resources(resource_text, "zentrel.res");
    menu_ids.clear();
    toolbar_buttons.clear();
    // Items of other menus are left out, so Set_Item_State does not touch them.
    for (const auto& [id, items] : r.menus)
        if (id == Root_Menu) collect(items);
    for (const auto& [id, buttons] : r.toolbars)
        for (const gui::Toolbar_Button& b : buttons) toolbar_buttons[id].insert(b.id);
    // Recorded without a swap: the main window must already show these two toolbars when this is
    // called, or later swaps would be skipped wrongly.
    shown_toolbar = Toolbar_Start;
    shown_second = Toolbar_Navigation;
    // The x-space model writes its entries straight into the window's menu.
    XSpace_Menu_Set_State = [](int id, int field, bool value) {
        // Any field other than XSpace_Item_Checked is taken as the enabled state.
        Set_Item_State(id, field == XSpace_Item_Checked ? gui::ItemChecked : gui::ItemEnabled, value);
    };
}

// An id may be both a menu item and a button, and then both are set. A button on a toolbar not
// shown gets nothing, so states have to be applied again after a swap.
void Set_Item_State(int id, int kind, bool value) {
    if (menu_ids.count(id)) gui::WMenuSetState(id, kind, value ? 1 : 0);
    // Buttons of the toolbars shown now.
    if (toolbar_buttons[shown_toolbar].count(id) || toolbar_buttons[shown_second].count(id))
        gui::WToolbarSetState(id, kind, value ? 1 : 0);
}

// Asks the menu only; an id that exists just as a toolbar button gives false whatever its state.
bool Get_Item_State(int id, int kind) {
    if (menu_ids.count(id)) return gui::WMenuGetState(id, kind) != 0;
    return false;
}

// Only the presence of log counts, not its text. Both variants use column 2.
void Set_PlotMode_Multi(std::optional<std::string_view> log) {
    // The prefix also matches "multi_log", so changing between linear and log leaves the toolbars
    // alone.
    if (Plot_Mode.substr(0, 5) != "multi") show_toolbars(Toolbar_Multi, Toolbar_Navigation);
    common_steps(log ? "multi_log" : "multi", 2);
}

void Set_PlotMode_Single(std::optional<std::string_view> keep) {
    if (ftext::trimmed(Plot_Mode) != "single") show_toolbars(Toolbar_Single, Toolbar_Navigation);
    Plot_Mode = "single";
    MoveMode = 0;
    // A call with any value for keep preserves the peak fit picks; without one they are cleared.
    if (!keep) Reset_Peak_Fit_Setup();
    common_steps("single", 1);
}

void Set_PlotMode_Graph3D() { series_mode("graph3d", 3, true); }
void Set_PlotMode_Graph3DSurf() { series_mode("graph3dsurf", 4, true); }
void Set_PlotMode_Graph2DContour() { series_mode("graph2dcontour", 5, false); }
void Set_PlotMode_Graph2DContourLog() { series_mode("graph2dcontour_log", 6, false); }

// Clears the check marks and disables the submode entries first, then enables those of the
// submode: 0 offers the enable entries, 1 is profile fitting, 2 peak detection, 3 background. The
// toolbars stay those of the mode before.
void Set_PlotMode_Calculation(int submode) {
    const std::string before = Plot_Mode;
    for (int popup : {40024, 40091, 40120}) Set_Item_State(popup, gui::ItemChecked, false);
    for (int id : {ids::cmd_profile_fitting_enable, ids::cmd_profile_fitting_disabled, ids::cmd_profile_fitting_auto_detection, ids::cmd_edit_pik_file, ids::cmd_load_pik_new_file, ids::cmd_profile_fitting_clear_all, ids::cmd_start_repeat_refinement, 40008, ids::cmd_peak_detection_enable, ids::cmd_peak_detection_disabled, ids::cmd_peak_detection_auto_detection, ids::cmd_satellites_detection, ids::cmd_peak_detection_clear_all,
                   ids::cmd_insert_peak, ids::cmd_delete_peak, ids::cmd_background_enable, ids::cmd_background_disabled, ids::cmd_background_auto_detection, ids::cmd_background_clear_all, ids::cmd_insert_point, ids::cmd_delete_point, ids::cmd_save_background, ids::cmd_hkl_gen, 40215})
        Set_Item_State(id, gui::ItemEnabled, false);
    Calculation_Submode = submode;
    auto on = [](std::initializer_list<int> ids) {
        for (int id : ids) Set_Item_State(id, gui::ItemEnabled, true);
    };
    switch (submode) {
        case 0:
            on({40091, 40120, ids::cmd_profile_fitting_enable, ids::cmd_peak_detection_enable, ids::cmd_background_enable});
            break;
        case 1:
            Set_Item_State(40024, gui::ItemChecked, true);
            on({ids::cmd_profile_fitting_disabled, ids::cmd_profile_fitting_auto_detection, ids::cmd_edit_pik_file, ids::cmd_load_pik_new_file, ids::cmd_profile_fitting_clear_all, ids::cmd_start_repeat_refinement});
            break;
        case 2:
            Set_Item_State(40091, gui::ItemChecked, true);
            on({ids::cmd_peak_detection_disabled, ids::cmd_peak_detection_auto_detection, ids::cmd_peak_detection_clear_all, ids::cmd_insert_peak, ids::cmd_delete_peak, 40008});
            // Read once here, so a profile file loaded later does not enable the entry until the
            // submode is set again.
            if (ProfilePRFloaded) on({ids::cmd_satellites_detection});
            break;
        case 3:
            Set_Item_State(40120, gui::ItemChecked, true);
            on({ids::cmd_background_disabled, ids::cmd_background_clear_all, ids::cmd_insert_point, ids::cmd_delete_point, ids::cmd_save_background});
            // Not offered when coming from multi or multi_log.
            if (before.substr(0, 5) != "multi") on({ids::cmd_background_auto_detection});
            break;
        default: break;
    }
    // Comes last; column 7 is blank for the fitting entries and the three popups, so the choices
    // above survive it.
    common_steps("calculation", 7);
}

void Set_PlotMode_None() {
    // Used to drop the check marks and submode; the mode name, messages and states it sets are
    // then overridden below.
    Set_PlotMode_Calculation(0);
    Plot_Mode = "none";
    Present_XSpace = "----";
    MoveMode = 0;
    // Only the count is reset. Delete_All_Profiles clears patterns 1 to nperfiles, so it must run
    // before this if the stored data is to go too.
    nperfiles = 0;
    ProfilePRFloaded = false;
    Mixed_Scat_Var = false;
    ProfilePRFactive = 0;
    X_Axis_Title.clear();
    Y_Axis_Title.clear();
    gui::WCursorShape(gui::CursorArrow);
    gui::WindowStatusBarString(5, "none");
    Switch_Messages(gui::MouseMove, false);
    Switch_Messages(gui::MouseButDown, false);
    Switch_Messages(gui::MouseButUp, false);
    show_toolbars(Toolbar_Start, Toolbar_None);
    apply_mode_states(0);
    // Repeated because the call above ran while the mode was "calculation" and greyed the entries;
    // with "none" opening is allowed again.
    Update_Recent_Files_Menu_Entries();
    for (XSpace_Menu_Item& m : XSpace_Menu) m.enabled = false;
}

void Reset_Peak_Fit_Setup() { Plot_Fit_Picks = Plot_Fit_Picks_Type{}; }

void Delete_All_Profiles() {
    // Profiles are numbered from 1, so slot 0 is not touched. The count must stay valid until this
    // loop ends.
    for (int k = 1; k <= nperfiles; ++k) {
        Clear_Pattern(Store_Pattern[std::size_t(k)]);
        Clear_Prf_Profile(Store_Profile[std::size_t(k)]);
    }
    nperfiles = 0;
    ProfilePRFloaded = false;
    ProfilePRFactive = 0;
    std::fill(ProfileShown.begin(), ProfileShown.end(), 1);
    std::fill(ProfileHasCalc.begin(), ProfileHasCalc.end(), 0);
    ShowYcalc = ShowDifference = ShowReflexions = true;
    Background_Points.count = 0;
    HKLGen_Count = 0;
    HKLGen_List.clear();
    TargetCross = false;
    Set_Item_State(ids::cmd_view_target_at_centre, gui::ItemChecked, false);
    Peak_Edit_Action = {};
    Background_Edit_Action = {};
    Detector_2D_Used = false;
    // The quick view holds no selection of the removed profiles and shows the excluded
    // regions again. It no longer counts as open, but its window stays: its messages still
    // reach it by its handle, and its own Close ends it.
    Display_Preferences.quickview_selection = -1;
    Display_Preferences.quickview_show_excluded = true;
    QuickView_Open = false;
    gui::WindowStatusBarString(3, " ");
    gui::WindowStatusBarString(4, " ");
    if (HKLGen_Open) {
        // The unload call names no dialog, so the right one is selected first. Clearing the flag
        // prevents a second unload.
        gui::WDialogSelect(HKLGen_Dialog);
        gui::WDialogUnload();
        HKLGen_Open = false;
    }
    if (Clipboard_Dialog_Open) {
        gui::WDialogSelect(Clipboard_Dialog);
        gui::WDialogUnload();
        Clipboard_Dialog_Open = false;
    }
    // Optional hook, skipped when unset; it runs after the state above has been reset.
    if (Reset_Profile_Settings) Reset_Profile_Settings();
}

// True for a blank mode, none, single, multi and multi_log; false for the series views and
// calculation.
bool Opening_Allowed() {
    const std::string m = ftext::trimmed(Plot_Mode);
    return m.empty() || m == "none" || m == "single" || m.substr(0, 5) == "multi";
}

void Update_Recent_Files_Menu_Entries() {
    constexpr std::array<int, 5> ids{ids::cmd_1_empty, ids::cmd_2_empty, ids::cmd_3_empty, ids::cmd_4_empty, ids::cmd_5_empty};
    for (int i = 1; i <= 5; ++i) {
        const std::string& name = Recent_Files[std::size_t(i - 1)];
        const int id = ids[std::size_t(i - 1)];
        // A lone "-" marks a free slot: in the second place it gives "2. <Empty>", greyed.
        if (ftext::trimmed(name) == "-") {
            gui::WMenuSetString(id, std::to_string(i) + ". <Empty>");
            Set_Item_State(id, gui::ItemEnabled, false);
        } else {
            gui::WMenuSetString(id, std::to_string(i) + ". " + ftext::trimmed(name));
            // As the Open commands: greyed in the series views and the calculation mode, where
            // Plot_ReMake refuses the mode and a file opened from here would stop the program.
            Set_Item_State(id, gui::ItemEnabled, Opening_Allowed());
        }
    }
}

}  // namespace zentrel
