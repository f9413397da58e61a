// The windows of the area-detector viewer and its message loop: the panel's fields and
// buttons, the toolbar, the mouse with its rubber band and read-out, the cross-section
// and omega-scan graphs and the 3-D view of a zone.
#include "detector/viewer_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "detector/detector_image.h"
#include "detector/detector_map.h"
#include "detector/navigation.h"
#include "detector/profiles.h"
#include "detector/recspace_grid.h"
#include "detector/viewer_panel.h"
#include "detector/viewer_toolbar.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/gl/object3d.h"
#include "gui/kit.h"
#include "gui/windows/kit_child_status.h"
#include "gui/messages/kit_messages.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "numors/current_instrument.h"
#include "numors/numor_directories.h"
#include "numors/numor_records.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/message_kinds.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_detector_resources.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr int Panel_Width = 360;  // the least width of the panel's pane
constexpr int Info_Fields[18] = {2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020,
                                 2024, 1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590};

std::string Instrument_File_Name;  // the last instrument file chosen
bool Band_Active = false;
double Band_Start[2]{}, Band_Last[2]{};
std::array<float, 4> Saved_Plot_Frame{};
std::array<float, 4> Saved_Window_Units{};

void release_gl() { gui::WglSelect(gui::GlRelease, 0); }

void Show_Zentrel_Info(const std::string& text) { odx::Show_Info(text); }

void load_detector_resources() {
    const gui::Kit_Model& m = gui::model();
    if (m.dialog_templates.count(Viewer_Panel) && m.toolbars.count(Viewer_Toolbar)) return;
    gui::load_resources(gui::resources::zentrel_detector());
}

void panel() { gui::WDialogSelect(Viewer_Panel); }

void state(int field, bool on) { gui::WDialogFieldState(field, on ? gui::FieldEnabled : gui::FieldDisabled); }

void Enable_Numor_Info_Fields(bool on) {
    panel();
    for (int f : Info_Fields) state(f, on);
}

// The frame field spans the frames of the numor just found in the list.
void frame_range() {
    panel();
    gui::WDialogRangeInteger(1586, 1, std::max(Viewer_Numor_List.N_Frames, 1));
}

void status(int part, const std::string& text) {
    gui::WindowSelect(ViewerWindow);
    gui::WindowStatusBarString(part, text.empty() ? " " : text);
}

// The graphics area the pane was last left in: the whole pane after select_pane, the
// map's frame after a side-plot refresh. The kit gives mouse positions through it.
std::array<float, 4> Pane_Area{0.0f, 0.0f, 1.0f, 1.0f};

void select_pane() {
    gui::WindowSelect(ViewerWindow);
    gui::IGrSelect(gui::SelectWindow, ViewerWindow);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(WindowUnits[0], WindowUnits[1], WindowUnits[2], WindowUnits[3]);
    Pane_Area = {0.0f, 0.0f, 1.0f, 1.0f};
}

// A mouse position of the pane in the window units of the whole pane, whatever area the
// pane was left in when the message came.
gui::Win_Message on_whole_pane(gui::Win_Message m) {
    const double W = WindowUnits[2] - WindowUnits[0], H = WindowUnits[3] - WindowUnits[1];
    if (W == 0 || H == 0) return m;  // a pane of no width or height would divide by zero into infinite mouse positions
    const double fx = Pane_Area[0] + (m.gx - WindowUnits[0]) / W * (Pane_Area[2] - Pane_Area[0]);
    const double fy = Pane_Area[1] + (m.gy - WindowUnits[1]) / H * (Pane_Area[3] - Pane_Area[1]);
    m.gx = WindowUnits[0] + fx * W;
    m.gy = WindowUnits[1] + fy * H;
    return m;
}

bool toolbar_shown() {
    const gui::Window_State* w = gui::find_window(ViewerWindow);
    return w && !w->toolbar.empty();
}

// The check marks go to the viewer's own bar only (none before the first read).
void toolbar_checks() {
    if (!toolbar_shown()) return;
    gui::WindowSelect(ViewerWindow);
    for (const auto& [id, on] : Toolbar_Checked) gui::WToolbarSetState(id, gui::ItemChecked, on ? 1 : 0);
}

// The pane's size: the viewer window's client area, at least 1 x 1.
void measure_pane() {
    Pane_Width = std::max(1, gui::WInfoWindow(ViewerWindow, gui::WindowWidth));
    Pane_Height = std::max(1, gui::WInfoWindow(ViewerWindow, gui::WindowHeight));
}

// The toolbar comes with the first read that ends without error; the pane below it then
// loses the bar's height.
void show_toolbar() {
    if (toolbar_shown()) return;
    gui::ChildToolbarShow(ViewerWindow, Viewer_Toolbar);
    measure_pane();
}

// Graphics units of the pane to map coordinates through the area and the graph units of
// the last drawing. The pane reports positions in the window units that every drawing
// leaves it in (select_pane), whatever units the graph was drawn in.
void to_map(double gx, double gy, float& x, float& y) {
    const Pane_Frame_Type& f = Pane_Frame[MainView == 1 ? 1 : 0];
    const double W = WindowUnits[2] - WindowUnits[0], H = WindowUnits[3] - WindowUnits[1];
    const double fx = W != 0 ? (gx - WindowUnits[0]) / W : 0, fy = H != 0 ? (gy - WindowUnits[1]) / H : 0;  // a pane of no width or height would divide by zero into an infinite position
    const double ax = f.ax2 - f.ax1, ay = f.ay2 - f.ay1;
    x = static_cast<float>(f.gxmin + (ax != 0 ? (fx - f.ax1) / ax : 0) * (f.gxmax - f.gxmin));  // a frame of no width would divide by zero into an infinite map position
    y = static_cast<float>(f.gymin + (ay != 0 ? (fy - f.ay1) / ay : 0) * (f.gymax - f.gymin));  // a frame of no height would divide by zero into an infinite map position
}

bool inside(float x, float y) { return x >= Drawn_Xmin && x <= Drawn_Xmax && y >= Drawn_Ymin && y <= Drawn_Ymax; }

void band(double x1, double y1) {
    if (SelectMode == 0) gui::IGrRectangle(Band_Start[0], Band_Start[1], x1, y1);
    else gui::IGrLine(Band_Start[0], Band_Start[1], x1, y1);
}

void open_side_window(int& handle, const char* title) {
    if (handle > 0) return;
    gui::ChildWindowOptions o;
    o.x = 1010;
    o.y = 0;
    o.width = 220;
    o.height = 280;
    o.title = title;
    gui::WindowOpenChild(handle, o);
}

void close_side_windows() {
    if (ProfileWindow > 0) {
        gui::WindowCloseChild(ProfileWindow);
        ProfileWindow = -1;
    }
    if (View3DWindow > 0) {
        release_gl();
        gui::WindowCloseChild(View3DWindow);
        View3DWindow = -1;
    }
}

}  // namespace

void Show_Frame_State() {
    const Viewer_Numor_List_Type& l = Viewer_Numor_List;
    if (MainView == 1 || Projection_Mode) return;
    panel();
    // At frame 1 (also when it is the only one) the way back is closed, at the last frame
    // the way on, anywhere else both are open.
    const bool first = l.Current_Frame == 1, last = !first && l.Current_Frame == l.N_Frames;
    state(2022, !first);
    state(2016, !first);
    state(2018, !last);
    state(2020, !last);
    gui::WDialogPutInteger(1586, l.Current_Frame);
    if (!Reciprocal_Mode)
        if (const odx::SXTAL_Numor_Type* n = Current_Numor_Record()) gui::WDialogPutString(1589, Frame_Angles_Text(*n, l.Current_Frame));
}

void Show_Numor_Step_State(int button) {
    const Viewer_Numor_List_Type& l = Viewer_Numor_List;
    panel();
    // The states change only at the end reached and one step away from the end left;
    // anywhere else the buttons keep what they had.
    const bool back = button == 2017;
    if (back ? l.Current_Numor == l.First_Numor : l.Current_Numor == l.Last_Numor) {
        state(2023, !back);
        state(2017, !back);
        state(2019, back);
        state(2021, back);
    }
    if (back ? l.Current_Numor == l.Last_Numor - 1 : l.Current_Numor == l.First_Numor + 1)
        for (int f : {2023, 2017, 2019, 2021}) state(f, true);
}

void Show_Numor_Info() {
    const odx::SXTAL_Numor_Type* n = Current_Numor_Record();
    // No numor read (or its record gone): there is no record to describe.
    if (!n) return;
    panel();
    gui::WDialogPutString(1587, ftext::trimmed(n->header));
    gui::WDialogPutString(1588, ftext::trimmed(n->title));
    gui::WDialogPutString(1641, Reflection_Text(*n));
    if (Reciprocal_Mode) {
        // The planes of the grid; the angles, wavelength and scan type stay those of the
        // last frame shown in detector space.
        gui::WDialogPutInteger(1596, Viewer_Numor_List.N_Frames);
    } else {
        gui::WDialogPutString(1589, Frame_Angles_Text(*n, Viewer_Numor_List.Current_Frame));
        gui::WDialogPutInteger(1596, n->nframes);
        gui::WDialogPutReal(1591, n->wavelength);
        gui::WDialogPutString(1590, ftext::trimmed(n->scan_type));
    }
    Set_Viewer_Geometry(*n);
}

namespace {

// The axis of the radio group "H-View", "K-View", "L-View" (0, 1, 2; -1 none chosen).
int chosen_axis() {
    bool h = false, k = false, l = false;
    gui::WDialogGetRadioButton(1649, h);
    gui::WDialogGetRadioButton(1650, k);
    gui::WDialogGetRadioButton(1651, l);
    return h ? 0 : k ? 1 : l ? 2 : -1;
}

void close_and_redraw() {
    close_side_windows();
    select_pane();
    Redraw_Current_View();
}

void read_numors() {
    gui::WCursorShape(gui::CursorBusy);
    panel();
    gui::WDialogGetInteger(1582, Panel_Fields.read_from);
    gui::WDialogGetInteger(1583, Panel_Fields.read_to);
    // The progress dialog stays open while the numors are read, its bar at the count read.
    const int wanted = Panel_Fields.read_to - Panel_Fields.read_from + 1;
    const bool progress = wanted > 0 && Detector_Map.npix >= 1;
    if (progress) {
        gui::WindowSelect(ViewerWindow);
        gui::WDialogLoad(Viewer_Progress);
        gui::WDialogShow(gui::SemiModeless);
        gui::WDialogRangeInteger(1595, 1, wanted);
    }
    // A numor that fails to read is reported at once, the progress dialog still open.
    bool shown = false;
    const std::string message = Read_Numor_Range([progress, &shown](int k) {
        if (progress) {
            gui::WDialogSelect(Viewer_Progress);
            gui::WDialogPutProgressBar(1595, k);
        }
        if (odx::Numor_Error_Flag && !shown) {
            Show_Zentrel_Info(ftext::trimmed(odx::Numor_Error_Message.substr(0, 150)));
            shown = true;
        }
    });
    if (progress) {
        gui::WDialogSelect(Viewer_Progress);
        gui::WDialogUnload();
    }
    panel();
    // A refused range reads nothing: the numor field keeps the range of the last read.
    const bool refused = message == "No Numors for allocating are present!!!" || message == "Pixels by Frame is zero!!!";
    if (!refused) gui::WDialogRangeInteger(1585, Viewer_Numor_List.First_Numor, Viewer_Numor_List.Last_Numor);
    if (!message.empty() && !shown) Show_Zentrel_Info(ftext::trimmed(message.substr(0, 150)));
    gui::WCursorShape(gui::CursorArrow);
    if (odx::Numor_Error_Flag) return;
    gui::WDialogPutColour(1592, 0x00FF00);
    Enable_Numor_Info_Fields(true);
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    if (refused) {
        // The list read before stays: its current numor is shown again at its largest count.
        l.Current_Index = Find_Loaded_Numor(l.Current_Numor);
        if (l.Current_Index != 0) l.Current_Frame = Frame_Of_Maximum_Count();
    }
    if (l.Current_Index == 0) return;
    show_toolbar();
    frame_range();
    gui::WDialogPutInteger(1585, l.Current_Numor);
    state(2023, false);
    state(2017, false);
    gui::WDialogPutInteger(1586, l.Current_Frame);
    state(2022, false);
    state(2016, false);
    for (int f : {1648, 1653, 1654}) state(f, true);
    Reset_Toolbar_Checks();
    toolbar_checks();
    Show_Numor_Info();
    select_pane();
    Redraw_Current_View();
}

// The fields of the last directory scan: the lowest and highest numbers, the spinners.
void show_scan(bool keep) {
    panel();
    const Panel_Numor_Fields& p = Panel_Fields;
    gui::WDialogPutInteger(1580, p.numor_initial);
    gui::WDialogPutInteger(1581, p.numor_final);
    if (p.read_enabled) {
        for (int f : {1582, 1583, 1584}) state(f, true);
        gui::WDialogRangeInteger(1582, p.spin_low, p.spin_high);
        gui::WDialogRangeInteger(1583, p.spin_low, p.spin_high);
    }
    if (keep) return;
    gui::WDialogPutInteger(1582, p.read_from);
    gui::WDialogPutInteger(1583, p.read_to);
}

void choose_directory() {
    panel();
    std::string dir;
    gui::WDialogGetString(1579, dir);
    dir = dir.substr(0, 512);
    // The directory chosen replaces the field's; a cancelled choice keeps the field's.
    std::string chosen = dir;
    gui::WSelectDir(0, chosen, "Select Data Directory");
    if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK) dir = chosen.substr(0, 512);
    odx::Set_Instrument_Data_Directory(ftext::trimmed(dir));
    panel();
    gui::WDialogPutString(1579, ftext::trimmed(odx::Instrument_Directory));
    Scan_Numor_Directory(false);
    show_scan(false);
}

void instrument_file() {
    std::string name = Instrument_File_Name;
    gui::WSelectFile("all files|*.*|", gui::LoadDialog, name, "Open instrument file");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    Instrument_File_Name = name.substr(0, 512);
    odx::Read_Current_Instrm(Instrument_File_Name);
    panel();
    if (odx::Numor_Error_Flag) {
        Show_Zentrel_Error(ftext::trimmed(odx::Numor_Error_Message));
        odx::Reset_Numor_Error();
        return;
    }
    gui::WDialogPutString(1657, ftext::trimmed(Instrument_File_Name));
}

void search_numor() {
    panel();
    int numor = 0, year_entry = 1, cycle_entry = 8;
    gui::WDialogGetInteger(1620, numor);
    gui::WDialogGetOption(1626, year_entry);
    gui::WDialogGetOption(1627, cycle_entry);
    std::optional<int> year, cycle;
    // The year of the entry's last two digits (1998 gives 98).
    if (year_entry > 1 && year_entry <= static_cast<int>(YearList.size())) {
        const std::string& text = YearList[static_cast<std::size_t>(year_entry - 1)];
        year = text.size() >= 4 ? std::atoi(text.substr(2, 2).c_str()) : 0;
    }
    if (cycle_entry >= 1 && cycle_entry <= 7) cycle = cycle_entry;
    if (year.has_value() != cycle.has_value() || (year && *year == 0)) {
        Show_Zentrel_Info("Please, Select a Year and the Reactor cycle on the respective list!!");
        return;
    }
    odx::Init_Data_Directories();
    gui::WCursorShape(gui::CursorBusy);
    std::string path;
    if (year) odx::Locate_Numor_File(numor, Viewer_Instrument, path, year, cycle);
    else odx::Locate_Numor_File(numor, Viewer_Instrument, path);
    gui::WCursorShape(gui::CursorArrow);
    panel();
    if (ftext::is_blank(path)) {
        Show_Zentrel_Error("Given Numor not found! Please check it!");
        panel();
        gui::WDialogPutInteger(1620, 1);
        gui::WDialogPutOption(1626, 1);
        gui::WDialogPutOption(1627, 8);
        return;
    }
    // The directory ends at the last "/", this system's separator (a backslash is a character of
    // file names here).
    const std::size_t slash = path.find_last_of('/');
    odx::Set_Instrument_Data_Directory(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    panel();
    gui::WDialogPutString(1579, ftext::trimmed(odx::Instrument_Directory));
    gui::WCursorShape(gui::CursorBusy);
    Scan_Numor_Directory(true);
    gui::WCursorShape(gui::CursorArrow);
    show_scan(true);
    gui::WDialogPutInteger(1582, numor);
    gui::WDialogPutInteger(1583, numor);
    Panel_Fields.read_from = Panel_Fields.read_to = numor;
}

}  // namespace

// "Read UB-matrix": a matrix typed or pasted, one row a line, that replaces the numors'
// own from the next numor shown on.
void Read_UB_Matrix_Dialog() {
    const std::string sep = ftext::trimmed(Op_System) == "WIND" ? "\r\n" : "\n";
    gui::WindowSelect(ViewerWindow);
    gui::WDialogLoad(Viewer_UB_Dialog);
    gui::WDialogShow(gui::SemiModeless);
    gui::WDialogSelect(Viewer_UB_Dialog);
    if (User_UB_Set) {
        gui::WDialogPutString(1655, UB_Text(User_UB, sep));
    } else if (Viewer_Numor_List.Numors_Loaded) {
        if (const odx::SXTAL_Numor_Type* n = Current_Numor_Record()) gui::WDialogPutString(1655, UB_Text(n->ub, sep));
    }
    bool ok = false;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::PushButton && m.win == Viewer_UB_Dialog && (m.value1 == 1 || m.value1 == 2)) {
            ok = m.value1 == 1;
            break;
        }
        // No more input: the dialog is left as by Cancel; every other message waits.
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
    }
    gui::WDialogSelect(Viewer_UB_Dialog);
    if (ok) {
        std::string text;
        gui::WDialogGetString(1655, text);
        // The field's line ends are line feeds whatever the platform writes.
        std::string pasted;
        for (std::size_t i = 0; i < text.size() && i < 256; ++i) {
            if (sep == "\r\n" && text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) pasted += '\r';
            pasted += text[i];
        }
        if (!Read_UB_Text(pasted, sep)) Show_Zentrel_Info(" Error reading the UB-Matrix");
    }
    gui::WDialogSelect(Viewer_UB_Dialog);
    gui::WDialogUnload();
    panel();
}

namespace {

void Panel_Button_Pressed(int button) {
    panel();
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    switch (button) {
        case 1658: instrument_file(); break;
        case 1628: search_numor(); break;
        case 1578: choose_directory(); break;
        case 1584: read_numors(); break;
        case 1654: Read_UB_Matrix_Dialog(); break;
        case 1597:
            // The preferences open on the page of the contour view.
            Plot_Mode = "graph_2dcontour     ";
            if (Viewer_Preferences) Viewer_Preferences();
            // The preferences switch field changes off as they close; the panel's lists and
            // boxes would go unheard for the rest of the viewer's life.
            Switch_Messages(gui::FieldChanged, true);
            panel();
            if (ImageShown) Redraw_Current_View();
            break;
        case 2022: case 2016: case 2018: case 2020: case 2024:
            Step_Frame(button == 2022 ? 0 : button == 2016 ? -1 : button == 2018 ? 1 : button == 2020 ? 2 : 3);
            Show_Frame_State();
            close_and_redraw();
            break;
        case 1652:
            Accept_View(chosen_axis());
            panel();
            gui::WDialogPutInteger(1586, l.Current_Frame);
            gui::WDialogPutInteger(1596, l.N_Frames);
            for (int f : {2022, 2018, 2020, 2024}) state(f, !Projection_Mode);
            state(2016, false);
            // A new axis is no step: the side windows stay open.
            select_pane();
            Redraw_Current_View();
            break;
        case 1653:
            Toggle_Projection(Reciprocal_Mode ? chosen_axis() : -1);
            panel();
            gui::WDialogPutInteger(1586, l.Current_Frame);
            gui::WDialogPutInteger(1596, l.N_Frames);
            for (int f : {2022, 2018, 2020}) state(f, !Projection_Mode);
            state(2016, false);
            if (!Projection_Mode) state(2024, true);
            select_pane();
            Redraw_Current_View();
            break;
        case 2023:
        case 2021: {
            const int wanted = button == 2023 ? l.First_Numor : l.Last_Numor;
            const int index = Find_Loaded_Numor(wanted);
            if (index == 0) {
                Show_Zentrel_Error("Searched Numor is not loaded in the list, change the range and re-start reading!");
                break;
            }
            l.Current_Numor = wanted;
            l.Current_Index = index;
            l.Current_Frame = Frame_Of_Maximum_Count();
            frame_range();
            gui::WDialogPutInteger(1585, l.Current_Numor);
            state(2023, button != 2023);
            state(2017, button != 2023);
            state(2019, button != 2021);
            state(2021, button != 2021);
            Show_Frame_State();
            Show_Numor_Info();
            close_and_redraw();
            break;
        }
        case 2017: case 2019: {
            if (!Step_Numor(button == 2017 ? -1 : 1))
                Show_Zentrel_Error("Searched Numor is not loaded in the list, change the range and re-start reading!");
            else
                frame_range();
            panel();
            gui::WDialogPutInteger(1585, l.Current_Numor);
            Show_Numor_Step_State(button);
            Show_Frame_State();
            Show_Numor_Info();
            close_and_redraw();
            break;
        }
        default: break;
    }
}

// The pane drawn in the map's frame again: its area (also the plot frame), graph units and
// z range.
void restore_map_frame() {
    select_pane();
    float gxmin = 0, gymin = 0, gxmax = 1, gymax = 1, zmin = 0, zmax = 0;
    Get_Pane_Frame(1, {.ax1 = &PlotFrame[0], .ay1 = &PlotFrame[1], .ax2 = &PlotFrame[2], .ay2 = &PlotFrame[3],
                       .gxmin = &gxmin, .gymin = &gymin, .gxmax = &gxmax, .gymax = &gymax,
                       .zmin = &zmin, .zmax = &zmax});
    gui::IGrArea(PlotFrame[0], PlotFrame[1], PlotFrame[2], PlotFrame[3]);
    Pane_Area = PlotFrame;
    gui::IPgUnits(gxmin, gymin, gxmax, gymax);
    if (zmax > zmin) gui::IPgUnitsZ(zmin, zmax);  // a flat map has no z range
}

void refresh_side_plot() {
    if (SecondaryView == 1 && ProfileWindow > 0) {
        gui::IGrSelect(gui::SelectWindow, ProfileWindow);
        Compute_Profile_Data();
        Draw_Profile_Graph();
        ImageShown = true;
    } else if (SecondaryView == 2 && View3DWindow > 0) {
        Show_Zone_3D();
    }
    if (SecondaryView == 1) restore_map_frame();
    else select_pane();
}

void redraw_main_view() {
    select_pane();
    if (MainView == 0) {
        Redraw_Detector_Map();
    } else if (MainView == 1) {
        Compute_Profile_Data();
        Draw_Profile_Graph();
        ImageShown = true;
    }
}

// Display list 1648: 1 detector space, 2 reciprocal space (the grid of the current numor).
void display_choice(int entry) {
    Viewer_Numor_List_Type& l = Viewer_Numor_List;
    if (entry == 1) {
        Reciprocal_Mode = Projection_Mode = false;
        Allocate_Detector_Map();
        panel();
        for (int f : {2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020}) state(f, true);
        for (int f : {1649, 1650, 1651, 1652}) state(f, false);
        state(1653, true);
    } else if (entry == 2) {
        Reciprocal_Mode = true;
        Projection_Mode = false;
        if (l.Numors_Loaded) {
            gui::WCursorShape(gui::CursorBusy);
            Build_RecSpace_Grid();
            gui::WCursorShape(gui::CursorArrow);
            l.Current_Frame = 1;
            const RecSpace_Grid_Type& g = RecSpace_Grid;
            l.N_Frames = View_L ? g.NL : View_K ? g.NK : g.NH;
            panel();
            gui::WDialogPutInteger(1596, l.N_Frames);
        }
        panel();
        for (int f : {1649, 1650, 1651, 1652, 1653, 1579, 1578}) state(f, true);
        for (int f : {2023, 2017, 2019, 2021}) state(f, false);
        gui::WDialogPutInteger(1586, l.Current_Frame);
    } else {
        Reciprocal_Mode = false;
        return;
    }
    redraw_main_view();
    refresh_side_plot();
}

void Panel_Field_Changed(const gui::Win_Message& m) {
    if (m.value1 != m.value2) return;
    panel();
    switch (m.value1) {
        case 1577: {
            int entry = 0;
            gui::WDialogGetOption(1577, entry);
            if (!Choose_Instrument(entry)) return;
            panel();
            for (int f : {1620, 1626, 1627, 1628, 1579, 1578}) state(f, true);
            odx::Set_Instrument_Data_Directory(std::nullopt, Viewer_Instrument);
            if (odx::Numor_Error_Flag) {
                Show_Zentrel_Error(ftext::trimmed(odx::Numor_Error_Message) + " An instrument file should be given!");
                odx::Reset_Numor_Error();
            }
            panel();
            gui::WDialogPutString(1579, ftext::trimmed(odx::Instrument_Directory));
            Scan_Numor_Directory(false);
            show_scan(false);
            break;
        }
        case 1656: {
            bool on = false;
            gui::WDialogGetCheckBox(1656, on);
            Use_Instrument_File = on;
            state(1657, on);
            state(1658, on);
            break;
        }
        case 1648: {
            int entry = 0;
            gui::WDialogGetOption(1648, entry);
            display_choice(entry);
            break;
        }
        case 1582:
        case 1583:
            gui::WDialogPutColour(1592, 0xFF0000);
            state(1584, true);
            gui::WDialogGetInteger(1582, Panel_Fields.read_from);
            gui::WDialogGetInteger(1583, Panel_Fields.read_to);
            Scan_Numor_Directory(true);
            show_scan(true);
            Enable_Numor_Info_Fields(false);
            break;
        default: break;
    }
}

void status_readout(float x, float y) {
    if (!inside(x, y)) {
        for (int p = 1; p <= 4; ++p) status(p, " ");
        return;
    }
    if (MainView == 0) {
        const Cursor_Readout r = Read_Out_Cursor(x, y, Drawn_Xmin, Drawn_Xmax, Drawn_Ymin, Drawn_Ymax);
        if (!r.hkl.empty()) status(1, r.hkl);
        if (!r.intensity.empty()) status(2, r.intensity);
        if (!r.x.empty()) status(3, r.x);
        if (!r.y.empty()) status(4, r.y);
    } else {
        // The numbers right-aligned in their fields, as in the map's read-out.
        status(1, " Numor= " + ftext::trimmed(rt::format("(I8)", Viewer_Numor_List.Current_Numor)));
        status(2, " Frame= " + ftext::trimmed(rt::format("(I4)", Nearest(x))));
        status(3, " Int= " + ftext::trimmed(rt::format("(F10.2)", y)));
    }
}

void Viewer_Mouse_Event(int type, const gui::Win_Message& message) {
    if (Zone_3D_Mouse(type, message)) return;
    const gui::Win_Message m = message.win == ViewerWindow ? on_whole_pane(message) : message;
    if (m.win == ProfileWindow && type == gui::MouseButDown && m.value1 == 3) {
        gui::WindowCloseChild(ProfileWindow);
        ProfileWindow = -1;
        return;
    }
    if (m.win == View3DWindow && type == gui::MouseButDown && m.value1 == 3) {
        release_gl();
        gui::WindowCloseChild(View3DWindow);
        View3DWindow = -1;
        return;
    }
    if (m.win != ViewerWindow) return;
    float x = 0, y = 0;
    to_map(m.gx, m.gy, x, y);
    if (type == gui::MouseButDown && m.value1 == 1) {
        if (!inside(x, y)) return;
        Switch_Messages(gui::MouseButUp, true);
        Band_Active = true;
        select_pane();
        gui::IGrPlotMode(gui::PlotXOR);
        gui::IGrColourName("Yellow");
        Band_Start[0] = Band_Last[0] = m.gx;
        Band_Start[1] = Band_Last[1] = m.gy;
        band(m.gx, m.gy);
    } else if (type == gui::MouseButDown && m.value1 == 3) {
        const Detector_Map_Type& d = Detector_Map;
        ViewLimits = {d.xmin, d.xmax, d.ymin, d.ymax};
        select_pane();
        Draw_Detector_Image(ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
    } else if (type == gui::MouseMove) {
        if (Band_Active) {
            select_pane();
            gui::IGrPlotMode(gui::PlotXOR);
            gui::IGrColourName("Yellow");
            band(Band_Last[0], Band_Last[1]);
            band(m.gx, m.gy);
            Band_Last[0] = m.gx, Band_Last[1] = m.gy;
        }
        status_readout(x, y);
    } else if (type == gui::MouseButUp && Band_Active) {
        Switch_Messages(gui::MouseButUp, false);
        Band_Active = false;
        select_pane();
        gui::IGrPlotMode(gui::PlotXOR);
        gui::IGrColourName("Yellow");
        band(Band_Last[0], Band_Last[1]);
        gui::IGrPlotMode(gui::PlotNormal);
        if (!inside(x, y)) return;
        float x0 = 0, y0 = 0;
        to_map(Band_Start[0], Band_Start[1], x0, y0);
        if (MainView == 1) {
            Draw_Profile_Graph();
            return;
        }
        if (SecondaryView == 1) {
            Set_Section_Line(x0, y0, x, y);
            open_side_window(ProfileWindow, "Cross Section");
            select_pane();
            Redraw_Current_View();
            return;
        }
        const std::array<float, 4> z = Drag_Zone(x0, y0, x, y);
        ViewLimits = {z[0], z[1], z[2], z[3]};
        if (SecondaryView == 2) {
            open_side_window(View3DWindow, "3D View");
            select_pane();
            Redraw_Current_View();
            return;
        }
        select_pane();
        Draw_Detector_Image(z[0], z[1], z[2], z[3]);
    }
}

void toolbar_command(int command) {
    // While the omega scan is shown the side views are not switched: their windows stay.
    const bool side_ignored = MainView == 1 && (command == Cmd_Cross_Section || command == Cmd_3D);
    Viewer_Toolbar_Command(command);
    toolbar_checks();
    if (side_ignored) return;
    // A side view switched off closes its window; one switched on leaves the other's window
    // open (no longer drawn).
    if (command == Cmd_Cross_Section && !Toolbar_Checked[Cmd_Cross_Section] && ProfileWindow > 0) {
        gui::WindowCloseChild(ProfileWindow);
        ProfileWindow = -1;
        select_pane();
    } else if (command == Cmd_3D && !Toolbar_Checked[Cmd_3D] && View3DWindow > 0) {
        release_gl();
        gui::WindowCloseChild(View3DWindow);
        View3DWindow = -1;
        select_pane();
    }
}

void toolbar_panel(int command) {
    if (command == Cmd_Contour) {
        // The frames can be stepped again; the panel shows the frame and the numor.
        Show_Frame_State();
        panel();
        state(1586, true);
        state(2024, true);
        Show_Numor_Info();
    } else if (command == Cmd_Omega_Scan) {
        // The omega scan covers every frame: no frame to step.
        panel();
        gui::WDialogPutInteger(1586, 1);
        for (int f : {2022, 2016, 2018, 2020, 2024, 1586}) state(f, false);
    }
    select_pane();
}

// The map again in the frame of its last drawing (frame 1): its area (unless the current
// one is kept), graph units and z range, and the zoom of that drawing.
void redraw_map(bool frame_area) {
    const Pane_Frame_Type& f = Pane_Frame[0];
    if (frame_area) Viewer_Plot_Frame = {f.ax1, f.ay1, f.ax2, f.ay2};
    // The drawing takes its graph units and z range from these limits.
    Draw_Detector_Image(f.gxmin, f.gxmax, f.gymin, f.gymax);
}

// Expose (resize false) or resize of a window. An expose of a side window draws nothing,
// of any other window the graphics pane; a resize of the cross-section window draws the
// section and the map, of the viewer the pane, of any other window nothing.
void expose(const gui::Win_Message& m, bool resize) {
    if (m.win == ProfileWindow && ProfileWindow > 0) {
        if (!resize) return;
        gui::IGrSelect(gui::SelectWindow, ProfileWindow);
        Compute_Profile_Data();
        Draw_Profile_Graph();
        ImageShown = true;
        select_pane();
        redraw_map(true);
        return;
    }
    if (m.win == View3DWindow && View3DWindow > 0) return;
    if (resize && m.win != ViewerWindow) return;
    measure_pane();
    select_pane();
    if (!ImageShown) {
        Draw_Viewer_Start_Screen();
        return;
    }
    if (MainView == 0) {
        redraw_map(!resize);
    } else if (MainView == 1) {
        Compute_Profile_Data();
        Draw_Profile_Graph();
        ImageShown = true;
    }
}

void leave_mode() {
    close_side_windows();
    Show_Zentrel_Info(" Leaving 2D mode");
    gui::WindowCloseChild(ViewerWindow);
    ViewerWindow = 0;
    GraphicsPane = 0;
    gui::WindowSelect(gui::root_window);
    Update_Recent_Files_Menu();
    Set_PlotMode_None();
    PlotFrame = Saved_Plot_Frame;
    WindowUnits = Saved_Window_Units;
    Draw_Start_Screen();
}

void draw_hooks() {
    Draw_Detector_Image_Hook = [](float xmin, float xmax, float ymin, float ymax) {
        select_pane();
        Draw_Detector_Image(xmin, xmax, ymin, ymax);
    };
    Draw_Profile_Graph_Hook = [] {
        if (MainView == 0 && ProfileWindow > 0) gui::IGrSelect(gui::SelectWindow, ProfileWindow);
        else select_pane();
        Draw_Profile_Graph();
        select_pane();
    };
    Show_Zone_3D_Hook = [] { Show_Zone_3D(); };
    Restore_Map_Frame_Hook = restore_map_frame;
    Toolbar_Panel_Hook = toolbar_panel;
}

}  // namespace

void Draw_Viewer_Start_Screen() {
    select_pane();
    gui::IGrPaletteRGB(0, 192, 192, 192);
    gui::IGrAreaClear();
    const float W = WindowUnits[2], H = WindowUnits[3];
    gui::IGrColourName("Blue");
    gui::IGrCharJustify(gui::JustifyCentre);
    gui::WGrTextFont(gui::FontFixed, gui::StyleBold, 0.05, 0.07);
    gui::IGrCharOut(0.5 * W, 0.6 * H, ftext::trimmed(Prog_Name));
    gui::WGrTextFont(gui::FontFixed, gui::StyleBold | gui::StyleItalic, 0.02, 0.04);
    gui::IGrCharOut(0.5 * W, 0.5 * H, "2D/3D Image Visualisation of 2D-detectors");
    gui::WGrTextFont(gui::FontFixed, gui::StyleBold, 0.015, 0.03);
    gui::IGrCharOut(0.5 * W, 0.2 * H, ftext::trimmed(Prog_Version) + "  " + ftext::trimmed(Prog_Date));
    gui::WGrTextFont(gui::FontFixed, 0, 0.015, 0.03);
    gui::IGrCharJustify(gui::JustifyLeft);
}

void Draw_Profile_Graph() {
    const bool section = MainView == 0;
    if (MainView != 0 && MainView != 1) return;
    std::vector<float> values, xs;
    float xmin = 0, xmax = 1;
    if (section) {
        values.assign(SectionProfile.begin(), SectionProfile.end());
        xmin = xmax = SectionPoints[0][0];
        for (const auto& p : SectionPoints) xmin = std::min(xmin, p[0]), xmax = std::max(xmax, p[0]);
    } else {
        values = ScanProfile;
        xmin = 1.0f;
        xmax = static_cast<float>(values.size());
    }
    gui::IGrPaletteRGB(0, 255, 255, 255);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
    if (values.empty()) return;  // minmax_element of no values would be dereferenced
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    float ymin = 0.9f * *lo, ymax = 1.1f * *hi;
    // An empty range (all values 0, a vertical section line whose 50 points share one x,
    // a scan of one frame) is widened to 1: the kit refuses empty graph units, and the
    // curve and its scales would be drawn in the units of the previous graph.
    if (ymax <= ymin) ymax = ymin + 1.0f;
    if (xmax <= xmin) xmax = xmin + 1.0f;
    for (std::size_t k = 0; k < values.size(); ++k)
        xs.push_back(values.size() > 1 ? xmin + (xmax - xmin) * static_cast<float>(k) / static_cast<float>(values.size() - 1)  // one value would divide by zero and place its x at NaN
                                       : xmin);
    const int n = section ? 3 : 2;
    Reset_Pane_Frame(n);
    Pane_Frame_Type& f = Pane_Frame[std::size_t(n - 1)];
    f.ux1 = 0, f.ux2 = 1, f.uy1 = 0, f.uy2 = 1;
    f.ax1 = 0.15f, f.ax2 = 0.9f, f.ay1 = 0.15f, f.ay2 = 0.9f;
    f.gxmin = xmin, f.gxmax = xmax, f.gymin = ymin, f.gymax = ymax;
    if (!section) Drawn_Xmin = 1, Drawn_Xmax = xmax, Drawn_Ymin = ymin, Drawn_Ymax = ymax;
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
    gui::IGrArea(0.15, 0.15, 0.9, 0.9);
    gui::IPgArea(0.0, 0.0, 1.0, 1.0);
    gui::IPgUnits(xmin, ymin, xmax, ymax);
    gui::WGrTextFont(gui::FontFixed, 0, 0.0133, 0.04);
    gui::IGrColourRGB(0, 0, 0);
    gui::IPgTitle(section ? "Cross Section" : "Omega Scan", gui::JustifyCentre);
    gui::IPgXTitle(section ? "Pixels" : "Frames", gui::JustifyCentre);
    gui::IPgYTitle("Intensity", gui::JustifyCentre);
    // The border, and the x axis and the left y axis with their numbers and ticks.
    gui::IPgBorder();
    gui::IPgXScale("NT");
    gui::IPgYScale("NT");
    gui::IGrColourRGB(131, 0, 0);
    gui::IPgXYPairs(xs, values, gui::StyleLine);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
}

// The zone's 3-D view: the cells of the zone at (column, row, value), seen from the distance
// d along the third column of the accumulated rotation R (a 4 x 4 column-major transform of
// the kit), looking at the zone's centre on the map's plane; d starts at 3 times the
// largest value of the whole map. A drag turns R by 180 degrees over the window's width.
namespace {

struct Zone_View_Type {
    std::array<float, 16> R{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float d = 0.0f;
    float step = 1.0f;  // degrees per pixel
    int drag_x = 0, drag_y = 0;
    bool dragging = false;
};
Zone_View_Type Zone_View;

// The rotation R reset through the kit: the identity loaded and read back, the kit's own
// transform kept.
void reset_rotation() {
    gui::W3dTransformPush();
    gui::W3dTransformIdentity();
    Zone_View.R = gui::W3dTransformGet();
    gui::W3dTransformPop();
}

// R turned by the kit about y, then about x.
void turn(float about_y, float about_x) {
    gui::W3dTransformPush();
    gui::W3dTransformLoad(Zone_View.R);
    gui::W3dRotate(2, about_y);
    gui::W3dRotate(1, about_x);
    Zone_View.R = gui::W3dTransformGet();
    gui::W3dTransformPop();
}

// The eye at d times R's third column, aimed at the zone's centre; drawn and shown.
void aim_and_draw() {
    const auto& R = Zone_View.R;
    const float d = Zone_View.d;
    gui::IGrSelect(gui::SelectWindow, View3DWindow);
    gui::WglSelect(gui::GlWindow, View3DWindow, gui::GlDoubleBuffer);
    const float cx = ViewLimits[0] + (ViewLimits[1] - ViewLimits[0]) * 0.5f;
    const float cy = ViewLimits[2] + (ViewLimits[3] - ViewLimits[2]) * 0.5f;
    gui::W3dEye(d * R[8], d * R[9], d * R[10], cx, cy, 0.0f);
    gui::W3dDraw();
    gui::WglSwapBuffers();
}

// A mouse message of the zone's view: a drag with the left button turns it, the wheel
// moves the eye; false for a message that it does not take.
bool zone_mouse(int type, const gui::Win_Message& m);

}  // namespace

void Show_Zone_3D() {
    if (View3DWindow <= 0 || !gui::gl_available()) return;
    const Zone_Surface s = Build_Zone_Surface(ViewLimits[0], ViewLimits[1], ViewLimits[2], ViewLimits[3]);
    gui::IGrSelect(gui::SelectWindow, View3DWindow);
    gui::WglSelect(gui::GlWindow, View3DWindow, gui::GlDoubleBuffer);
    Zone_View = Zone_View_Type{};
    Zone_View.step = 180.0f / static_cast<float>(std::max(1, gui::WInfoWindow(View3DWindow, gui::WindowWidth)));  // a window of no width would make the rotation step infinite
    std::vector<float> x, y, z;
    for (const auto& v : s.vertices) {
        x.push_back(v[0]);
        y.push_back(v[1]);
        z.push_back(v[2]);
    }
    gui::W3dNew();
    gui::W3dVertices(x, y, z);
    // A zone narrower than 3 cell steps shows no surface; one outside the map has no
    // vertices and no facets, and its (empty) view runs all the same.
    if (s.too_small) {
        Show_Zentrel_Info("You need to increase the zone to PLOT");
        select_pane();
        return;
    }
    for (const auto& f : s.facets) gui::W3dFacet(std::span<const int>(f.data(), 4), 1);
    gui::W3dMaterial(1, 0, 0, 255);
    Zone_View.d = s.eye_distance;
    reset_rotation();
    aim_and_draw();
    // The view keeps the program until it is closed: every message is its own, whatever
    // window it names, and any close request ends it.
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::Expose || type == gui::Resize) {
            aim_and_draw();
            continue;
        }
        zone_mouse(type, m);
    }
    release_gl();
    gui::WindowCloseChild(View3DWindow);
    View3DWindow = -1;
    select_pane();
}

bool Zone_3D_Mouse(int type, const gui::Win_Message& m) {
    if (View3DWindow <= 0 || m.win != View3DWindow) return false;
    return zone_mouse(type, m);
}

namespace {

bool zone_mouse(int type, const gui::Win_Message& m) {
    Zone_View_Type& v = Zone_View;
    if (type == gui::MouseButDown && m.value1 == 1) {
        // The release ends the drag (the zone's selection on the map switched releases off).
        Switch_Messages(gui::MouseButUp, true);
        v.drag_x = m.x, v.drag_y = m.y;
        v.dragging = true;
        return true;
    }
    if (type == gui::MouseButDown && (m.value1 == gui::WheelUp || m.value1 == gui::WheelDown)) {
        v.d = Zoom_Eye(v.d, m.value1 == gui::WheelUp ? -1 : 1);
    } else if (type == gui::MouseButUp && m.value1 == 1) {
        Switch_Messages(gui::MouseButUp, false);
        v.dragging = false;
        return true;
    } else if (type == gui::MouseMove && v.dragging) {
        turn(static_cast<float>(v.drag_x - m.x) * v.step, static_cast<float>(m.y - v.drag_y) * v.step);
        v.drag_x = m.x, v.drag_y = m.y;
    } else {
        return false;
    }
    if (gui::gl_available()) aim_and_draw();
    select_pane();
    return true;
}

}  // namespace

void Detector_2D_Mode() {
    load_detector_resources();
    // The panel's pane is as wide as the panel is laid out and the window as high as the
    // panel between its bars, so that no field of the panel stands over the picture.
    const auto& panels = gui::model().dialog_templates;
    const auto laid_out = panels.find(Viewer_Panel);
    const int panel_width = std::max(Panel_Width, laid_out != panels.end() ? laid_out->second.width : 0);
    const int panel_height = laid_out != panels.end() ? laid_out->second.height : 0;
    gui::ChildWindowOptions o;
    o.x = 0;
    o.y = 0;
    o.width = std::max(1000, panel_width + 640);
    o.height = std::max(650, panel_height + gui::toolbar_height + gui::status_bar_height);
    o.flags = 7;
    o.title = "Graphics in 2D";
    o.status_parts = 4;
    gui::WindowOpenChild(ViewerWindow, o);
    gui::WDialogLoad(Viewer_Panel);
    gui::WindowPaneDialog(ViewerWindow, Viewer_Panel, panel_width);
    Saved_Plot_Frame = PlotFrame;
    Saved_Window_Units = WindowUnits;

    PanelPane = Viewer_Panel;
    // The years of the search, 1973 up to now (the latest 99 once they no longer fit).
    YearList.fill(std::string());
    YearList[0] = "----";
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const int this_year = 1900 + t.tm_year;
    const int first_year = std::max(1973, this_year - 98);
    int in_use = 1;
    for (int y = first_year; y <= this_year; ++y) YearList[static_cast<std::size_t>(in_use++)] = std::to_string(y);
    panel();
    gui::WDialogPutMenu(1626, std::vector<std::string>(YearList.begin(), YearList.begin() + in_use));
    gui::WDialogPutOption(1626, 1);
    gui::WDialogPutOption(1627, 8);  // "---": no reactor cycle until one is chosen
    for (int f : {1620, 1626, 1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654})
        state(f, false);
    Enable_Numor_Info_Fields(false);
    gui::WDialogFieldState(1657, gui::FieldReadOnly);
    gui::WDialogPutColour(1592, 0xFF0000);
    gui::WDialogPutRadioButton(View_H ? 1649 : View_K ? 1650 : 1651);

    GraphicsPane = ViewerWindow;
    measure_pane();
    Viewer_Window_Units = WindowUnits;
    select_pane();
    // Parts of 4500, 2500 and 1500 ten-thousandths of the bar and the rest.
    gui::ChildStatusBarWidths(ViewerWindow, {Pane_Width * 4500 / 10000, Pane_Width * 2500 / 10000, Pane_Width * 1500 / 10000, -1});
    gui::IGrPaletteRGB(gui::ColourBits24);
    Reset_Pane_Frame(1);
    Set_Pane_Frame(1, {.ux1 = WindowUnits[0], .uy1 = WindowUnits[1], .ux2 = WindowUnits[2], .uy2 = WindowUnits[3]});
    ImageShown = false;
    MainView = SecondaryView = IntensityScale = SelectMode = 0;
    ProfileWindow = View3DWindow = -1;
    Reset_Toolbar_Checks();
    draw_hooks();
    Draw_Viewer_Start_Screen();
    // The plot modes of the root window may have switched the mouse off; the root window
    // gets back what it had when the viewer closes.
    {
        const Messages_While_Open field_changes(gui::FieldChanged), moves(gui::MouseMove), ups(gui::MouseButUp),
            downs(gui::MouseButDown);
        for (;;) {
            int type = 0;
            gui::Win_Message m;
            gui::WMessage(type, m);
            // Every message of the program comes here, the root window's too, and goes by its
            // kind; only expose, resize and close look at the window they name.
            // Only the viewer's own close request leaves the mode (or the end of all input).
            if (type == gui::CloseRequest && (m.win == ViewerWindow || gui::WMessageInputEnded())) break;
            switch (type) {
                case gui::MenuSelect: toolbar_command(m.value1); break;
                case gui::PushButton: Panel_Button_Pressed(m.value1); break;
                case gui::MouseButDown:
                case gui::MouseButUp:
                case gui::MouseMove: Viewer_Mouse_Event(type, m); break;
                case gui::Expose: expose(m, false); break;
                case gui::Resize: expose(m, true); break;
                case gui::CloseRequest:
                    if (m.win == ProfileWindow && ProfileWindow > 0) {
                        gui::WindowCloseChild(ProfileWindow);
                        ProfileWindow = -1;
                        select_pane();
                    } else if (m.win == View3DWindow && View3DWindow > 0) {
                        release_gl();
                        gui::WindowCloseChild(View3DWindow);
                        View3DWindow = -1;
                        select_pane();
                    }
                    break;
                case gui::FieldChanged: Panel_Field_Changed(m); break;
                default: break;
            }
        }
    }
    leave_mode();
}

}  // namespace zentrel
