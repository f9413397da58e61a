// Halvorn's frame: start-up, the settings file, the main window with its menu, toolbars and
// status bar, the event loop and its commands, the mouse and the fitting of the view.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "geometry3d/coordinate_systems.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "halvorn/halvorn_core.h"
#include "halvorn/halvorn_views.h"
#include "halvorn_resources.h"
#include "math/vector_utilities.h"
#include "messages/messages.h"
#include "runtime/format.h"
#include "runtime/system.h"

#include "halvorn_ids.h"
#include "text/fixed_text.h"

namespace ids = halvorn_ids;

namespace halvorn {

namespace fs = std::filesystem;

namespace {

constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30101;
constexpr int Plane_Toolbar = 30102;
constexpr int View3D_Toolbar = 30103;
constexpr int No_Mode_Toolbar = 30104;

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string current_directory() {
    // The error_code form does not throw on a file system error; the result is then an empty
    // string.
    std::error_code ec;
    return fs::current_path(ec).string();
}
void change_directory(const std::string& dir) {
    std::error_code ec;
    fs::current_path(dir, ec);  // a directory that cannot be entered leaves the current one
}

// Path of the settings file for the platform; blank when none is used.
std::string settings_path(bool writing, bool for_reading_name) {
    // Reads Platform_Tag, Path_Separator and Suite_Directory, so Read_Settings_File has to set
    // these three before it calls here. An empty suite directory gives the bare file name, which
    // is looked up in the working directory.
    if (Platform_Tag == "WIND") {
        const std::string name = for_reading_name ? "Halvorn.set" : "halvorn.set";
        return Suite_Directory.empty() ? name : Suite_Directory + Path_Separator + name;
    }
    if (Platform_Tag == "UNIX") {
        const std::string home = rt::get_env("HOME");
        const std::string dir = home + Path_Separator + ".qvt";
        if (writing) {
            std::error_code ec;
            // An output stream does not create missing directories, so the folder is made before
            // the first write. Reading skips this and leaves the disk as it was. A failure goes
            // into ec and shows up later as a file that cannot be opened.
            if (!fs::exists(dir, ec)) fs::create_directories(dir, ec);
        }
        return dir + Path_Separator + "halvorn.set";
    }
    return {};
}

// Commands of the toolbars that have no menu entry.
bool toolbar_only(int item) {
    return item == ids::cmd_uvw || item == ids::cmd_up || item == ids::cmd_obs || item == ids::cmd_abs || item == ids::cmd_help || item == ids::cmd_cell ||
           item == ids::cmd_down || item == ids::cmd_circles || item == ids::cmd_3d || item == ids::cmd_rot_z || item == ids::cmd_2d || item == ids::cmd_rot_xy ||
           item == ids::cmd_zoom || item == ids::cmd_move || item == ids::cmd_centre;
}
// Commands of the menu that no toolbar carries.
bool menu_only(int item) { return item != ids::cmd_open && item != ids::cmd_close && item != ids::cmd_edit_input_cfl_file && item != ids::cmd_print && item != ids::cmd_exit &&
                                  item != ids::cmd_a && item != ids::cmd_b && item != ids::cmd_c && !toolbar_only(item); }

void set_state(int item, int kind, int value) {
    // Sends a state to the places where the command exists. cmd_up is in a toolbar alone,
    // cmd_i_obs in the menu alone, and cmd_a in both, so it passes both tests. A command added to
    // the resources must also be added to the two lists above, or its state goes to the wrong
    // place.
    if (!toolbar_only(item)) gui::WMenuSetState(item, kind, value);
    if (!menu_only(item)) gui::WToolbarSetState(item, kind, value);
}
bool checked(int item) {
    // For a command that is in both the menu and a toolbar the menu's mark is the one read. This
    // relies on set_state keeping the two marks equal.
    return toolbar_only(item) ? gui::WToolbarGetState(item, gui::ItemChecked) == 1
                              : gui::WMenuGetState(item, gui::ItemChecked) == 1;
}

void show_mode_toolbar(int id) { gui::WToolbarSwap(2, id); }

void undo_zoom() {
    // Zoom_Factor is the product of the steps made by the zoom drag, so one division takes them
    // all back: two steps of 1.1 give 1.21, and a component of 0.121 returns to 0.1. The factor
    // goes back to 1 afterwards, so a second call changes nothing.
    for (auto& cell : Shown_Cell_Bases)
        for (auto& v : cell)
            for (float& c : v) c /= Zoom_Factor;
    Zoom_Factor = 1.0f;
}

void create_3d_bitmap() {
    // The old bitmap is destroyed before its handle is overwritten, or it could no longer be
    // freed. The new one takes the present size of the drawing surface, which is why
    // Resize_Handler calls this again.
    if (View3D_Bitmap != 0) gui::WBitmapDestroy(View3D_Bitmap);
    View3D_Bitmap = 0;
    gui::WBitmapCreate(View3D_Bitmap, gui::WInfoWindow(Main_Surface, gui::WindowWidth),
                       gui::WInfoWindow(Main_Surface, gui::WindowHeight));
}

void set_mouse_mode(int command) {
    // Clearing the whole record first keeps the four modes exclusive: at most one comparison below
    // can be true. The check marks are set by the same comparison, so buttons and flags stay in
    // step.
    Mouse_Mode = Mouse_Mode_Type{};
    Mouse_Mode.rotate_z = command == ids::cmd_rot_z;
    Mouse_Mode.rotate_xy = command == ids::cmd_rot_xy;
    Mouse_Mode.zoom = command == ids::cmd_zoom;
    Mouse_Mode.translate = command == ids::cmd_move;
    for (int c : {ids::cmd_rot_z, ids::cmd_rot_xy, ids::cmd_zoom, ids::cmd_move}) set_state(c, gui::ItemChecked, c == command ? 1 : 0);
}

// The node of the plane nearest within 5 units of (gx, gy), -1 when none.
int node_near(double gx, double gy) {
    // The smaller of the two lengths is used, so a node without a coordinate is not looked up.
    const int nn = std::min<int>(Lattice_Nodes.Num_Reflections, static_cast<int>(Node_Coords.size()));
    for (int i = 0; i < nn; ++i) {
        const Vec3& p = Node_Coords[static_cast<std::size_t>(i)];
        // The units set by Fit_View_Scale include Drawing_Scale, so the stored coordinate is
        // multiplied by it before the comparison. With a scale of 200, a node at 0.5 lies at 100
        // and is hit from 95 to 105. The test is a square, and the first node in list order that
        // passes is returned.
        if (std::fabs(p[0] * Drawing_Scale - gx) <= 5.0 && std::fabs(p[1] * Drawing_Scale - gy) <= 5.0) return i;
    }
    return -1;
}
Vec3i node_indices(int i) {
    Vec3i h = Lattice_Nodes.Reflections[static_cast<std::size_t>(i)].Hkl;
    // Along a cell axis the index of that axis comes from the layer, not from the node. With
    // View_Axis 3 and layer 2, a node stored as (1, 0, 0) is reported as (1, 0, 2). With View_Axis
    // 0 the stored indices are returned unchanged. The caller must pass a valid i, as node_near
    // gives when it is not -1.
    if (View_Axis >= 1 && View_Axis <= 3) h[static_cast<std::size_t>(View_Axis - 1)] = Layer_Index[static_cast<std::size_t>(View_Axis - 1)];
    return h;
}

void redraw_current_mode() {
    // The 3-D view is tested first. When neither mode is on, as after closing a file, nothing is
    // drawn and the title screen stays.
    if (View3D_Mode)
        Draw_Lattice_3D_View();
    else if (Plane_Mode)
        Draw_Plane_View();
}

void hard_copy(int device, const std::string& extension) {
    // The base name falls back in steps: the export name, then the code of the input file, then
    // "halvorn". An export name of "sample" with ".ps" gives "sample.ps". The name carries no
    // directory of its own here, so it is taken relative to the working directory.
    std::string base = odx::ftext::adjustl(Export_Base_Name);
    if (base.empty())
        base = odx::ftext::adjustl(Input_File_Code).empty() ? "halvorn" : odx::ftext::adjustl(Input_File_Code);
    gui::IGrSelect(gui::SelectWindow, Main_Surface);
    gui::IGrHardcopySelect(1, device);
    if (device == gui::HardcopyMetafile) gui::IGrHardcopyOptions(27, 2);
    gui::IGrHardcopyOptions(gui::HardcopyOrientation, 1);
    // The view is drawn between the call that names the output and the closing call with "S".
    // Device and options are chosen before that, and the plane view has to be drawn inside this
    // pair to reach the file.
    gui::IGrHardcopy(base + extension);
    Draw_Plane_View();
    gui::IGrHardcopy("S");
}

void view_direction(int command) {
    // A direction that is already checked is left alone. A caller that wants the plane built again
    // must clear the mark first, as zone_axis_command does with cmd_c.
    if (checked(command)) return;
    // The two vectors span the plane in index space, and View_Axis names the index that stays
    // fixed across it. For cmd_a the plane is spanned by k and l, so h is the layer index.
    if (command == ids::cmd_a) {
        Plane_Basis = {Vec3{0, 1, 0}, Vec3{0, 0, 1}};
        View_Axis = 1;
    } else if (command == ids::cmd_b) {
        Plane_Basis = {Vec3{1, 0, 0}, Vec3{0, 0, 1}};
        View_Axis = 2;
    } else {
        Plane_Basis = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
        View_Axis = 3;
    }
    for (int c : {ids::cmd_a, ids::cmd_b, ids::cmd_c}) set_state(c, gui::ItemChecked, c == command ? 1 : 0);
    // An axis view replaces the zone-axis view. The layer and cell buttons, which
    // zone_axis_command disables, are enabled again because View_Axis now names a layer direction.
    set_state(ids::cmd_uvw, gui::ItemChecked, 0);
    for (int c : {ids::cmd_up, ids::cmd_down, ids::cmd_cell}) set_state(c, gui::ItemEnabled, 1);
    Generate_Plane_Reflections(Plane_Basis[0], Plane_Basis[1], Visualiser_Input.D_Min);
    // With a status of -1 the fit and the drawing are skipped, so the picture on the screen stays
    // as it was.
    if (Visualiser_Input.Read_Status == -1) return;
    Fit_View_Scale();
    Draw_Plane_View();
}

void open_plane_path() {
    auto& in = Visualiser_Input;
    for (int c : {ids::cmd_close, ids::cmd_print, ids::cmd_2d, ids::cmd_3d}) set_state(c, gui::ItemEnabled, 1);
    set_state(ids::cmd_2d, gui::ItemChecked, 1);
    show_mode_toolbar(Plane_Toolbar);
    set_state(ids::cmd_c, gui::ItemChecked, 1);
    set_state(ids::cmd_change_ed_planes_angles, gui::ItemEnabled, 0);
    Show_Space_Group_Status(in.Space_Group);
    Show_Cell_Status(in.Cells[0]);
    // Set before Fit_View_Scale, which picks its data by the mode flags. The basis and View_Axis 3
    // below agree with the check mark put on cmd_c above.
    Plane_Mode = true;
    Plane_Basis = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    View_Axis = 3;
    Generate_Plane_Reflections(Plane_Basis[0], Plane_Basis[1], in.D_Min);
    if (in.Read_Status == -1) return;
    // The limits in Index_Range are what the up and down commands clamp the layer to, so they have
    // to be ready before the user can step through layers.
    Set_Index_Ranges();
    Fit_View_Scale();
    // Without reflections the observed display is not switched on here, and the plane shows its
    // nodes alone.
    if (Reflection_Count() > 0) {
        Show_Observed = true;
        set_state(ids::cmd_obs, gui::ItemChecked, 1);
        // The observed intensities, the one intensity entry checked.
        Intensity_Mode = 0;
        for (int c : {ids::cmd_i_obs, ids::cmd_i_calc, ids::cmd_i_obs_i_calc})
            set_state(c, gui::ItemChecked, c == ids::cmd_i_obs ? 1 : 0);
    }
    Draw_Plane_View();
}

void open_3d_path() {
    auto& in = Visualiser_Input;
    for (int c : {ids::cmd_close, ids::cmd_print, ids::cmd_3d}) set_state(c, gui::ItemEnabled, 1);
    // A file opened by this path has no plane view to change to, so the 2-D button is disabled.
    set_state(ids::cmd_2d, gui::ItemEnabled, 0);
    set_state(ids::cmd_3d, gui::ItemChecked, 1);
    // Both flags are set before the fit below, which would otherwise take the limits of the plane
    // view.
    Plane_Mode = false;
    View3D_Mode = true;
    show_mode_toolbar(View3D_Toolbar);
    // Rotation about X and Y is the starting mode, so the first drag turns the lattice without a
    // button being chosen.
    Mouse_Mode.rotate_xy = true;
    set_state(ids::cmd_rot_xy, gui::ItemChecked, 1);
    Show_Space_Group_Status(in.Space_Group);
    Show_Cell_Status(in.Cells[0]);
    // The points come from the diffraction planes when these were loaded, otherwise from the
    // measured angles. This has to run before Fit_View_Scale, which in the second case takes its
    // limits from the points.
    if (in.ED_Loaded) {
        Show_Observed = true;
        set_state(ids::cmd_change_ed_planes_angles, gui::ItemEnabled, 1);
        Generate_ED_Plane_Spots(ED_Planes, ED_Plane_Count, in.D_Min);
    } else {
        Angles_To_Scattering_Vectors();
    }
    Set_Cell_Orientations();
    Fit_View_Scale();
    // The bitmap is made before the first drawing of the 3-D view, and Expose_Handler later copies
    // it back to the surface.
    create_3d_bitmap();
    // The producers' points count as the reflections to show (their count of its own stands
    // for the count of reflections that the producers set).
    if (Point_Count > 0) {
        Show_Observed = true;
        set_state(ids::cmd_obs, gui::ItemChecked, 1);
        set_state(ids::cmd_i_obs, gui::ItemChecked, 1);
    }
    Draw_Lattice_3D_View();
}

void close_command() {
    Input_File_Name.clear();
    Export_Base_Name.clear();
    set_state(ids::cmd_close, gui::ItemEnabled, 0);
    set_state(ids::cmd_print, gui::ItemEnabled, 0);
    for (int c : {ids::cmd_2d, ids::cmd_3d}) {
        set_state(c, gui::ItemChecked, 0);
        set_state(c, gui::ItemEnabled, 0);
    }
    show_mode_toolbar(No_Mode_Toolbar);
    // Parts 2, 4 and 6 hold the values for cell, space group and indices; the labels in parts 1, 3
    // and 5 stay.
    for (int p : {2, 4, 6}) gui::WindowStatusBarString(p, "");
    // The bitmap goes before Reset_Program_State, which sets its handle to 0 and would lose it.
    // The reset also clears both mode flags, so that later Expose and Resize messages draw the
    // title screen again.
    if (View3D_Bitmap != 0) gui::WBitmapDestroy(View3D_Bitmap);
    View3D_Bitmap = 0;
    Clear_Main_Drawing();
    Reset_Program_State();
    Draw_Title_Screen();
}

// A modal dialog's own loop: the push button that closed it (0 for a close request). Field
// changes go to the handler when one is given.
int run_modal(int dialog, void (*on_field)(int field) = nullptr) {
    gui::WDialogSelect(dialog);
    gui::WDialogShow(gui::Modal);
    // This loop reads the messages itself, so Event_Loop and its handlers see none until the
    // dialog ends. Buttons of other windows are dropped, while a close request ends the loop
    // whichever window it names. The dialog stays loaded on return, and the caller unloads it, as
    // Show_About_Box does.
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        if (kind == gui::CloseRequest) return 0;
        if (kind == gui::PushButton && m.win == dialog) return m.value1;
        // The handler is called for a field change only when both values of the message name the
        // same field.
        if (kind == gui::FieldChanged && m.win == dialog && on_field && m.value1 == m.value2) on_field(m.value1);
    }
}

}  // namespace

// ---- Start-up and settings ----

void Read_Settings_File() {
    // The suite directory, platform and separator come first because settings_path builds the file
    // name from them.
    Suite_Directory = rt::get_env("KORVANE");
    Platform_Tag = gui::IOsSystem() == gui::OsWindows ? "WIND" : "UNIX";
    Path_Separator = std::string(1, gui::IOsDirSeparator());
    Settings_Path = odx::ftext::adjustl(settings_path(false, true));
    // Taken before a stored directory is entered below, since Write_Settings_File goes back to
    // this one at the end of the run.
    Start_Directory = current_directory();
    if (Settings_Path.empty() || !fs::exists(Settings_Path)) return;
    std::ifstream in(Settings_Path);
    std::string line;
    while (std::getline(in, line)) {
        // A file written with Windows line ends leaves a carriage return on each line, which would
        // become part of the directory name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 80) line.resize(80);  // a line of the file holds 80 characters
        const auto b = line.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        line = line.substr(b);
        if (line[0] == '!') continue;
        // The first five letters decide, in any case. "  LastDirectory = /data/run" loses its
        // indent, matches as "lastd" and gives "/data/run". Lines with other keys are passed over.
        // If the key occurs twice, each directory is entered in turn and the last value is kept.
        if (lower(line.substr(0, 5)) != "lastd") continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        Last_Directory = odx::ftext::adjustl(line.substr(eq + 1));
        if (!Last_Directory.empty()) change_directory(Last_Directory);
    }
}

void Take_Command_Line_File(int argc, char** argv) {
    Input_File_Code.clear();
    Command_Line_Directory.clear();
    Settings_Path.clear();
    // Without an argument the code and directory stay empty and the working directory is the one
    // Read_Settings_File left.
    if (argc < 2) return;
    std::string arg = argv[1];
    if (arg.size() > 512) arg.resize(512);
    // Splits at the last separator: "/data/run/a.cfl" gives the directory "/data/run" and the code
    // "a.cfl". The separator was set by Read_Settings_File, so that has to run first.
    const auto sep = arg.find_last_of(Path_Separator);
    if (sep != std::string::npos) {
        Command_Line_Directory = arg.substr(0, sep);
        Input_File_Code = arg.substr(sep + 1);
    } else {
        Input_File_Code = arg;
    }
    // This comes after the stored directory was entered, so a directory on the command line takes
    // precedence over it.
    if (!odx::ftext::adjustl(Command_Line_Directory).empty()) change_directory(Command_Line_Directory);
}

void Write_Settings_File() {
    Settings_Path = odx::ftext::adjustl(settings_path(true, false));
    // The working directory is noted before the last step of this function leaves it. The order
    // matters: after the change back, the start directory would be stored instead.
    Last_Directory = current_directory();
    if (!Settings_Path.empty()) {
        std::ofstream out(Settings_Path, std::ios::trunc);
        out << "! Last Working Directory \n";
        // Read_Settings_File finds this line by its first five letters after the indent and takes
        // what follows the equals sign, so the two functions must change together.
        out << "  LastDirectory = " << odx::ftext::adjustl(Last_Directory) << "\n";
        out << "   \n";
    }
    if (!odx::ftext::adjustl(Start_Directory).empty()) change_directory(Start_Directory);
}

void Set_Status_Bar_Labels() {
    // Shares of the bar in ten-thousandths; the labels plain, the values framed.
    gui::WindowStatusBarParts({900, 5000, 720, 850, 290, 600, -1}, {0, 1, 0, 1, 0, 1, 0});
    // The odd parts are fixed labels. The values beside them are written by Show_Cell_Status to
    // part 2, Show_Space_Group_Status to part 4 and Show_HKL_Status to part 6, so a new order of
    // parts has to be carried into those functions and into close_command.
    gui::WindowStatusBarString(1, "Cell Parameters:");
    gui::WindowStatusBarString(3, "Space group:");
    gui::WindowStatusBarString(5, "HKL:");
}

void Open_Main_Window() {
    std::vector<std::string> faults;
    // The menu and toolbar numbers used below refer to these resources, so they are loaded before
    // the window is opened.
    gui::load_resources(gui::resources::halvorn(), &faults);
    gui::MainWindowOptions o;
    o.title = "Halvorn Program";
    // The kit's default size of a main window, 80 % of the screen's width and height, at
    // the kit's default place.
    o.width = gui::WInfoScreen(gui::ScreenWidth) * 4 / 5;
    // Multiplying before dividing keeps the integer result close: a height of 1080 gives 864,
    // while 4 / 5 on its own would be 0.
    o.height = gui::WInfoScreen(gui::ScreenHeight) * 4 / 5;
    o.menu = Main_Menu;
    o.toolbar = Main_Toolbar;
    // Has to agree with the number of parts that Set_Status_Bar_Labels lays out.
    o.status_parts = 7;
    o.more_toolbars = {No_Mode_Toolbar};
    gui::WindowOpen(o);
    gui::WindowAccelerators(gui::root_window, Main_Menu);
    gui::IGrPaletteRGB(gui::ColourBits24);
    gui::IGrPaletteRGB(0, 0, 0, 0);  // a black background
    Set_Status_Bar_Labels();
    // The drawing surface of the main window: a child that fills its client area.
    gui::ChildWindowOptions surface;
    surface.x = 0;
    surface.y = 0;
    surface.title = "Halvorn";
    gui::WindowOpenChild(Main_Surface, surface);
    // Minus one stands for no plane window. Event_Loop tests for a handle above zero before it
    // compares a close request with it.
    Plane_Window = -1;
}

void Show_Cell_Status(const odx::Cell_Type& cell) {
    gui::WindowSelect(gui::root_window);
    gui::WindowStatusBarString(
        2, odx::ftext::trimmed(rt::format("(3F12.4,3F8.2)", cell.lengths[0], cell.lengths[1], cell.lengths[2],
                                          cell.angles[0], cell.angles[1], cell.angles[2])));
}

void Show_Space_Group_Status(const odx::Space_Group_Type& group) {
    gui::WindowSelect(gui::root_window);
    // The symbol is preferred, then the Hall symbol. Blank text counts as missing, so a group with
    // neither shows "Unknown" instead of an empty part.
    if (!odx::ftext::adjustl(group.SPG_Symb).empty())
        gui::WindowStatusBarString(4, odx::ftext::adjustl(group.SPG_Symb));
    else if (!odx::ftext::adjustl(group.Hall).empty())
        gui::WindowStatusBarString(4, odx::ftext::adjustl(group.Hall));
    else
        gui::WindowStatusBarString(4, "Unknown");
}

void Show_HKL_Status(int h, int k, int l) {
    // The indices are formatted five wide and then stripped of leading blanks, so (1, -2, 0) reads
    // "1  -2  0". Five characters hold values from -9999 to 99999.
    auto i5 = [](int v) { return odx::ftext::adjustl(rt::format("(i5)", v)); };
    gui::WindowStatusBarString(6, i5(h) + "  " + i5(k) + "  " + i5(l));
}

void Draw_Title_Screen() {
    gui::IGrSelect(gui::SelectWindow, Main_Surface);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    // With both axes running from 0 to 1 the positions below are fractions of the surface, so the
    // text keeps its place at any window size. Fit_View_Scale sets other units when a view is
    // opened.
    Set_Units(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
    gui::IGrColourName("Yellow");
    gui::IGrCharJustify(gui::JustifyCentre);
    gui::WGrTextFont(gui::FontSans, 0, 0.04, 0.06);
    gui::IGrCharOut(0.5, 0.65, "Halvorn");
    gui::WGrTextFont(gui::FontSans, 0, 0.015, 0.03);
    gui::IGrCharOut(0.5, 0.35, odx::ftext::adjustl(std::string("02.00") + "  " + "June - 2013"));
    gui::WGrTextFont(101, 0, 0.013333, 0.033333);
}

void Select_Input_File() {
    Settings_Path = current_directory() + Path_Separator + "*.cfl";
    std::string name = Settings_Path;
    gui::WSelectFile("Halvorn File|*.cfl|", gui::LoadDialog | gui::MustExist | gui::DirChange, name, "Halvorn Files");
    // Cleared before the result is known: an empty name is how open_command learns that the user
    // cancelled.
    Input_File_Name.clear();
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) {
        Input_File_Code.clear();
        return;
    }
    // The directory is cut off, so the bare name can be opened only while the working directory is
    // the file's own. The DirChange flag above asks the dialog to move there.
    const auto sep = name.find_last_of(Path_Separator);
    Input_File_Name = sep == std::string::npos ? name : name.substr(sep + 1);
    if (odx::ftext::adjustl(Input_File_Name).empty()) return;
    // Cut at the last dot, so "a.b.cfl" gives "a.b". The result also becomes the base name of
    // exported pictures.
    const auto dot = Input_File_Name.find_last_of('.');
    Input_File_Code = dot == std::string::npos ? Input_File_Name : Input_File_Name.substr(0, dot);
    Export_Base_Name = Input_File_Code;
}

void Initialise_Run_Time() {
#if defined(__SSE__)
    // The mode is held per thread, so it covers the calling thread and its SSE arithmetic. Float
    // results below about 1.2e-38 in size become zero. A build without SSE leaves the environment
    // as it is.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
#endif
}

void Visualiser_Main(int argc, char** argv) {
    Initialise_Run_Time();
    // The kit first, so that the names of its journal and scripts are taken in the start
    // folder, before the settings file or the command line change the working directory.
    gui::model();
    // From here the order matters. The settings supply the separator that splits the command line
    // argument, and the argument's directory is entered after the stored one. Event_Loop returns
    // when the user leaves, and Write_Settings_File then stores the directory in use at that
    // moment.
    Read_Settings_File();
    Take_Command_Line_File(argc, argv);
    Open_Main_Window();
    Event_Loop();
    Write_Settings_File();
    gui::WindowClose();
}

// ---- View fitting and the mouse ----

void Fit_View_Scale() {
    auto& in = Visualiser_Input;
    Drawing_Scale = 1.0f;
    const int w = gui::WInfoWindow(Main_Surface, gui::WindowWidth);
    const int h = gui::WInfoWindow(Main_Surface, gui::WindowHeight);
    // The limits start inverted, so the first point replaces both ends. If there are no points,
    // the maximum stays below the minimum, which the tests further down recognise as an empty
    // extent.
    float xmin = Largest_Real, xmax = -Largest_Real, ymin = Largest_Real, ymax = -Largest_Real;
    if (Plane_Mode && !View3D_Mode) {
        const int nn = std::min<int>(Lattice_Nodes.Num_Reflections, static_cast<int>(Node_Coords.size()));
        for (int i = 0; i < nn; ++i) {
            const Vec3& p = Node_Coords[static_cast<std::size_t>(i)];
            xmin = std::min(xmin, p[0]);
            xmax = std::max(xmax, p[0]);
            ymin = std::min(ymin, p[1]);
            ymax = std::max(ymax, p[1]);
        }
        View_Limits = {xmin, xmax, ymin, ymax};
    } else if (View3D_Mode) {
        if (in.ED_Loaded) {
            // The range follows from the resolution limit, not from the spots: a D_Min of 0.5
            // gives -2 to 2 on both axes.
            const float q = 1.0f / in.D_Min;
            xmin = ymin = -q;
            xmax = ymax = q;
        } else {
            const int np = std::min<int>(Point_Count, static_cast<int>(Point_Coords.size()));
            for (int i = 0; i < np; ++i) {
                const auto& p = Point_Coords[static_cast<std::size_t>(i)];
                xmin = std::min(xmin, p[0]);
                xmax = std::max(xmax, p[0]);
                ymin = std::min(ymin, p[1]);
                ymax = std::max(ymax, p[1]);
            }
            // Makes the range symmetric about zero, so the origin stays in the middle: limits of
            // -0.2 and 0.5 become -0.5 and 0.5. With no points the two sizes are equal and the
            // range stays inverted for the test below.
            if (std::fabs(xmax) <= std::fabs(xmin)) xmax = -xmin; else xmin = -xmax;
            if (std::fabs(ymax) <= std::fabs(ymin)) ymax = -ymin; else ymin = -ymax;
        }
        View_Limits = {xmin, xmax, ymin, ymax};
    }
    // When neither mode is on, these are the limits of an earlier fit.
    xmin = View_Limits[0];
    xmax = View_Limits[1];
    ymin = View_Limits[2];
    ymax = View_Limits[3];
    // An empty extent (no data, one node, nodes on a line) is taken as one reciprocal
    // angstrom about the data.
    if (!(xmax > xmin) || !std::isfinite(xmax - xmin)) {
        // One node at 0.3 gives the range -0.2 to 0.8. Without data the centre is 0 and the range
        // is -0.5 to 0.5. Either way the division below has a width of one. View_Limits keeps the
        // unwidened values.
        const float c = std::isfinite(xmin + xmax) && xmax >= xmin ? 0.5f * (xmin + xmax) : 0.0f;
        xmin = c - 0.5f;
        xmax = c + 0.5f;
    }
    if (!(ymax > ymin) || !std::isfinite(ymax - ymin)) {
        const float c = std::isfinite(ymin + ymax) && ymax >= ymin ? 0.5f * (ymin + ymax) : 0.0f;
        ymin = c - 0.5f;
        ymax = c + 0.5f;
    }
    // One scale serves both axes so that angles are not distorted, and the tighter axis decides. A
    // surface of 1000 by 800 with limits -1 to 1 gives 450 and 360, so 360 is used.
    const float s = std::min(0.9f * w / (xmax - xmin), 0.9f * h / (ymax - ymin));
    Drawing_Scale = s;
    // The margins fill the rest of the surface. In the same example they are 140 and 40, the units
    // run from -500 to 500 and from -400 to 400, and one unit is one pixel. That makes the
    // tolerance in node_near five pixels.
    const float ox = (w - (xmax - xmin) * s) / 2.0f, oy = (h - (ymax - ymin) * s) / 2.0f;
    gui::IGrSelect(gui::SelectWindow, Main_Surface);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    Set_Units(xmin * s - ox, ymin * s - oy, xmax * s + ox, ymax * s + oy);
}

void Mouse_Move_Handler() {
    auto& in = Visualiser_Input;
    const auto& msg = Current_Message;
    if (View3D_Mode) {
        if (!Drag_State.active) return;
        const int dx = msg.x - Drag_State.x, dy = msg.y - Drag_State.y;
        // At least one, since the angles below are divided by these sizes and a collapsed window
        // could report zero.
        const int w = std::max(1, gui::WInfoWindow(Main_Surface, gui::WindowWidth));
        const int h = std::max(1, gui::WInfoWindow(Main_Surface, gui::WindowHeight));
        // A drag across the full width or height is half a turn: 10 pixels in a window 900 wide
        // turn by 2 degrees.
        const float tx = 180.0f / w * dx, ty = dy * (180.0f / h);
        // Decides what a rotation acts on: 4 turns the points, the stored bases and the shown
        // bases, 5 the shown bases, and 6 the points and stored bases. Any other value turns
        // nothing.
        const int keys = msg.value2;
        const bool points = keys == 4 || keys == 6;
        const bool bases = keys == 4 || keys == 6;
        const bool shown = keys == 4 || keys == 5;
        auto turn = [&](int axis, float angle) {
            auto rotate = [axis, angle](const Vec3& v) {
                return axis == 0   ? odx::Rotate_About_X(v, angle)
                       : axis == 1 ? odx::Rotate_About_Y(v, angle)
                                   : odx::Rotate_About_Z(v, angle);
            };
            if (points) {
                const int np = std::min<int>(Point_Count, static_cast<int>(Point_Coords.size()));
                // The rotation changes x, y and z in place. The value and d of the row stay, as a
                // turn about the origin does not change a length.
                for (int i = 0; i < np; ++i) {
                    auto& p = Point_Coords[static_cast<std::size_t>(i)];
                    const Vec3 q = rotate({p[0], p[1], p[2]});
                    p[0] = q[0];
                    p[1] = q[1];
                    p[2] = q[2];
                }
            }
            for (int c = 0; c < std::min(in.Cell_Count, 3); ++c) {
                // A cell whose move flag is off keeps its orientation while the points and the
                // other cells turn.
                if (!Cell_Move_Flags[static_cast<std::size_t>(c)]) continue;
                if (bases)
                    for (auto& v : Cell_Bases[static_cast<std::size_t>(c)]) v = rotate(v);
                if (shown)
                    for (auto& v : Shown_Cell_Bases[static_cast<std::size_t>(c)]) v = rotate(v);
            }
        };
        if (Mouse_Mode.rotate_xy) {
            // Sideways movement turns about Y and up or down movement about X. Rotations do not
            // commute, so swapping these two lines would change the result of a diagonal drag.
            if (dx != 0 && Show_Observed) turn(1, tx);
            if (dy != 0 && Show_Observed) turn(0, ty);
        }
        if (Mouse_Mode.rotate_z && dx != 0 && Show_Observed) turn(2, tx);
        if (Mouse_Mode.translate) {
            // The pointer position includes Drawing_Scale, and dividing by it gives the offset in
            // unscaled units: 36 at a scale of 360 adds 0.1.
            Centre_Offset[0] += static_cast<float>((msg.gx - Drag_State.gx) / Drawing_Scale);
            Centre_Offset[1] += static_cast<float>((msg.gy - Drag_State.gy) / Drawing_Scale);
        }
        if (Mouse_Mode.zoom && Show_Observed) {
            // Only the sign of the movement counts, so the speed of a zoom depends on the number
            // of mouse messages. One step each way gives 0.9 * 1.1 = 0.99, not exactly 1.
            const float f = dy > 0 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
            const int np = std::min<int>(Point_Count, static_cast<int>(Point_Coords.size()));
            for (int i = 0; i < np; ++i)
                for (int k = 0; k < 4; ++k) Point_Coords[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *= f;
            for (auto& cell : Shown_Cell_Bases)
                for (auto& v : cell)
                    for (float& c : v) c *= f;
            // Keeps the product that undo_zoom divides by. Cell_Bases is not scaled, so it stays
            // outside this bookkeeping.
            Zoom_Factor *= f;
        }
        Draw_Lattice_3D_View();
        // The reference point moves on after every message, so the next one yields a step and not
        // the whole distance since the button went down.
        Drag_State.x = msg.x;
        Drag_State.y = msg.y;
        Drag_State.gx = msg.gx;
        Drag_State.gy = msg.gy;
        return;
    }
    if (!Plane_Mode) return;
    const int near = node_near(msg.gx, msg.gy);
    // Away from a node the last indices stay, both in the status bar and for the plane window
    // drawn below.
    if (near >= 0) {
        Hovered_HKL = node_indices(near);
        Show_HKL_Status(Hovered_HKL[0], Hovered_HKL[1], Hovered_HKL[2]);
    }
    if (Drag_State.active) {
        // Each message changes azimuth and tilt by 2 degrees, whatever the distance; a difference
        // of zero takes the minus branch. The azimuth wraps at 360 and may be negative, while the
        // tilt stops at 0 and 45: from 44 the next step up gives 45.
        Surface_Azimuth = std::fmod(msg.gx - Drag_State.gx > 0 ? Surface_Azimuth + 2.0f : Surface_Azimuth - 2.0f, 360.0f);
        Surface_Tilt = std::clamp(msg.gy - Drag_State.gy > 0 ? Surface_Tilt + 2.0f : Surface_Tilt - 2.0f, 0.0f, 45.0f);
        Drag_State.gx = msg.gx;
        Drag_State.gy = msg.gy;
        Open_Plane_Window(Hovered_HKL[0], Hovered_HKL[1], Hovered_HKL[2], 1);
        // The selection goes back to the main surface, so that later drawing does not land in the
        // plane window.
        gui::WindowSelect(Main_Surface);
        gui::IGrSelect(gui::SelectWindow, Main_Surface);
    }
}

// ---- Event loop and commands ----

void Refresh_Plane_View() {
    // The nodes must exist before the fit, and the fit sets the scale and units the drawing uses.
    // A status of -1 leaves the old picture.
    Generate_Plane_Reflections(Plane_Basis[0], Plane_Basis[1], Visualiser_Input.D_Min);
    if (Visualiser_Input.Read_Status == -1) return;
    Fit_View_Scale();
    Draw_Plane_View();
}

void Refresh_3D_View() {
    auto& in = Visualiser_Input;
    // Comes first because Lattice_Orientation is passed to the producers below. Diffraction planes
    // take precedence over angles, and with neither loaded the lattice nodes are generated.
    Update_Lattice_Orientation();
    if (in.ED_Loaded)
        Generate_ED_Plane_Spots(ED_Planes, ED_Plane_Count, in.D_Min, Lattice_Orientation);
    else if (in.Angles_Loaded)
        Angles_To_Scattering_Vectors(Lattice_Orientation);
    else
        Generate_Lattice_Nodes();
    Fit_View_Scale();
    create_3d_bitmap();
    Draw_Lattice_3D_View();
}

namespace {

// Open: a CFL file read and shown in the view its geometry asks for.
void open_command() {
    auto& in = Visualiser_Input;
    // A cancelled dialog leaves the name empty, and the command ends before anything of the
    // current view is touched.
    Select_Input_File();
    if (odx::ftext::adjustl(Input_File_Name).empty()) return;
    Read_Input_Cfl();
    if (in.Read_Status == -1) return;
    // Reset_Program_State sets the code to -1, which stands here for an input shown as a plane.
    // Any other value leads to the 3-D view.
    if (in.Geometry_Code == -1)
        open_plane_path();
    else
        open_3d_path();
}

// The zone-axis view: off again when it is on, else the plane of the zone axis asked for.
void zone_axis_command() {
    auto& in = Visualiser_Input;
    if (checked(ids::cmd_uvw)) {
        // The way back goes through the c axis. cmd_c was unchecked when the zone view was
        // switched on, so view_direction does not return early, and it enables the layer buttons
        // again.
        set_state(ids::cmd_uvw, gui::ItemChecked, 0);
        view_direction(ids::cmd_c);
        return;
    }
    for (int c : {ids::cmd_a, ids::cmd_b, ids::cmd_c}) set_state(c, gui::ItemChecked, 0);
    set_state(ids::cmd_uvw, gui::ItemChecked, 1);
    // Layer steps work along the axis in View_Axis, so they are not offered for a plane taken from
    // a zone axis.
    for (int c : {ids::cmd_up, ids::cmd_down, ids::cmd_cell}) set_state(c, gui::ItemEnabled, 0);
    if (Cell_Plot_Flags[0]) {
        set_state(ids::cmd_cell, gui::ItemChecked, 0);
        Cell_Plot_Flags[0] = false;
    }
    // Starts as not accepted. Any status other than 0 leaves Plane_Basis as it was, and the
    // current plane is fitted and drawn again.
    int status = -1;
    Zone_Axis_Dialog(status);
    if (status == 0) {
        // The in-plane vectors are converted component by component to the float vectors that the
        // plane generator takes.
        Plane_Basis = {Vec3{float(Zone_Plane.In_Plane_1[0]), float(Zone_Plane.In_Plane_1[1]), float(Zone_Plane.In_Plane_1[2])},
                       Vec3{float(Zone_Plane.In_Plane_2[0]), float(Zone_Plane.In_Plane_2[1]), float(Zone_Plane.In_Plane_2[2])}};
        Generate_Plane_Reflections(Plane_Basis[0], Plane_Basis[1], in.D_Min);
        if (in.Read_Status == -1) return;
    }
    Fit_View_Scale();
    Draw_Plane_View();
}

// The plane view on the printer.
void print_command() {
    std::string name = (odx::ftext::adjustl(Input_File_Code).empty() ? std::string("halvorn")
                                                                     : odx::ftext::adjustl(Input_File_Code)) +
                       "_print.ps";
    // Called with the proposed name, for example "sample_print.ps", before the output is started.
    // The view is then drawn between the naming call and "S", as in hard_copy.
    gui::WHardcopyOptions(name, 1);
    gui::IGrSelect(gui::SelectWindow, Main_Surface);
    gui::IGrHardcopySelect(1, gui::HardcopyPrinter);
    gui::IGrHardcopyOptions(gui::HardcopyOrientation, 1);
    gui::IGrHardcopy(name);
    Draw_Plane_View();
    gui::IGrHardcopy("S");
}

// The reciprocal cell shown or hidden (with its settings in the 3-D view).
void cell_command() {
    // The check mark is the state being toggled, and Show_Reciprocal_Cell follows it. In the 3-D
    // view the first cell's plot flag and the dialog flag change along with it.
    if (!checked(ids::cmd_cell)) {
        set_state(ids::cmd_cell, gui::ItemChecked, 1);
        Show_Reciprocal_Cell = true;
        if (View3D_Mode) {
            Cell_Plot_Flags[0] = true;
            Cells_Dialog_Open = true;
            Show_Cells_Settings_Dialog();
        }
    } else {
        set_state(ids::cmd_cell, gui::ItemChecked, 0);
        Show_Reciprocal_Cell = false;
        if (View3D_Mode) {
            Cell_Plot_Flags[0] = false;
            Cells_Dialog_Open = false;
        }
    }
    redraw_current_mode();
}

// To the 3-D view of the lattice.
void view_3d_command() {
    // A second click on the active view is ignored, so the nodes are not rebuilt while the view is
    // already shown.
    if (checked(ids::cmd_3d)) return;
    Plane_Mode = false;
    View3D_Mode = true;
    set_state(ids::cmd_2d, gui::ItemChecked, 0);
    set_state(ids::cmd_3d, gui::ItemChecked, 1);
    show_mode_toolbar(View3D_Toolbar);
    Mouse_Mode.rotate_xy = true;
    set_state(ids::cmd_rot_xy, gui::ItemChecked, 1);
    // Nodes and cell orientations are prepared before the fit, and the bitmap before the drawing.
    // The mode flags are already set, because the fit depends on them.
    Generate_Lattice_Nodes();
    Set_Cell_Orientations();
    Fit_View_Scale();
    create_3d_bitmap();
    if (Reflection_Count() > 0) {
        Show_Observed = true;
        set_state(ids::cmd_obs, gui::ItemChecked, 1);
    }
    Draw_Lattice_3D_View();
}

// To the plane view.
void view_2d_command() {
    auto& in = Visualiser_Input;
    if (checked(ids::cmd_2d)) return;
    // The bitmap serves the 3-D view. With the handle at 0, the next create_3d_bitmap does not try
    // to destroy it a second time.
    if (View3D_Bitmap != 0) gui::WBitmapDestroy(View3D_Bitmap);
    View3D_Bitmap = 0;
    Plane_Mode = true;
    View3D_Mode = false;
    set_state(ids::cmd_2d, gui::ItemChecked, 1);
    set_state(ids::cmd_3d, gui::ItemChecked, 0);
    show_mode_toolbar(Plane_Toolbar);
    if (Reflection_Count() > 0) {
        Show_Observed = true;
        set_state(ids::cmd_obs, gui::ItemChecked, 1);
    }
    Clear_Main_Drawing();
    // Plane_Basis still holds the direction chosen last, so the plane view returns to it.
    Generate_Plane_Reflections(Plane_Basis[0], Plane_Basis[1], in.D_Min);
    if (in.Read_Status == -1) return;
    Fit_View_Scale();
    Draw_Plane_View();
}

}  // namespace

void Menu_Command(int command) {
    auto& in = Visualiser_Input;
    Exit_Requested = 0;
    switch (command) {
        case ids::cmd_about_halvorn: Show_About_Box(); break;
        case ids::cmd_open: open_command(); break;
        case ids::cmd_postscript_file: hard_copy(gui::HardcopyPostScript, ".ps"); break;
        case ids::cmd_enhanced_windows_metafile: hard_copy(gui::HardcopyMetafile, ".emf"); break;
        case ids::cmd_close: close_command(); break;
        case ids::cmd_resolucion_circles: {
            const float old = in.D_Min;
            Resolution_Circles_Dialog();
            gui::IGrSelect(gui::SelectWindow, Main_Surface);
            // A change of D_Min up to 0.01 keeps the present nodes. Beyond that the plane is
            // generated and fitted again, and in both cases it is redrawn for the new circles.
            if (std::fabs(in.D_Min - old) > 0.01f) {
                Generate_Plane_Reflections(Plane_Basis[0], Plane_Basis[1], in.D_Min);
                if (in.Read_Status != -1) Fit_View_Scale();
            }
            Draw_Plane_View();
            break;
        }
        case ids::cmd_i_obs:
        case ids::cmd_i_calc:
        case ids::cmd_i_obs_i_calc:
            Intensity_Mode = command == ids::cmd_i_obs ? 0 : command == ids::cmd_i_calc ? 1 : 2;
            for (int c : {ids::cmd_i_obs, ids::cmd_i_calc, ids::cmd_i_obs_i_calc}) set_state(c, gui::ItemChecked, c == command ? 1 : 0);
            Draw_Plane_View();
            break;
        case ids::cmd_open_a_file_in_editor: {
            std::string name = current_directory() + Path_Separator + "*.*";
            gui::WSelectFile("All files|*.*|", gui::LoadDialog, name, "Editing-a-File");
            if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) break;
            Editor_File_Name = name;
            int handle = 0;
            gui::ChildWindowOptions o;
            o.title = "Halvorn ASCII Editor";
            gui::WindowOpenChild(handle, o);
            gui::WEditFile(Editor_File_Name);
            break;
        }
        case ids::cmd_change_unit_cells:
        case ids::cmd_change_space_group:
        case ids::cmd_change_d_min:
        case ids::cmd_setting_limits_in_xyz: {
            // The four commands share this path: one dialog runs, and the view is refreshed only
            // if it sets the status to 0.
            int status = -1;
            if (command == ids::cmd_change_unit_cells) Cell_Parameters_Dialog(status);
            if (command == ids::cmd_change_space_group) Space_Group_Dialog(status);
            if (command == ids::cmd_change_d_min) Resolution_Wavelength_Dialog(status);
            if (command == ids::cmd_setting_limits_in_xyz) XYZ_Limits_Dialog(status);
            if (command == ids::cmd_change_d_min || command == ids::cmd_setting_limits_in_xyz) undo_zoom();
            if (status == 0) {
                if (Plane_Mode)
                    Refresh_Plane_View();
                else if (View3D_Mode)
                    Refresh_3D_View();
            }
            break;
        }
        case ids::cmd_change_ed_planes_angles:
            Show_ED_Planes_Dialog();
            ED_Dialog_Open = true;
            break;
        case ids::cmd_dynamic_change_of_unit_cell: Open_Cell_Change_Dialog(); break;
        case ids::cmd_determine_unit_cell: {
            bool found = false;
            Determine_Cell_From_ED_Planes(found);
            break;
        }
        case ids::cmd_b:
        case ids::cmd_c:
        case ids::cmd_a: view_direction(command); break;
        case ids::cmd_uvw: zone_axis_command(); break;
        case ids::cmd_up:
        case ids::cmd_down:
            if (View_Axis >= 1 && View_Axis <= 3) {
                const auto k = static_cast<std::size_t>(View_Axis - 1);
                // The layer stops at the ends of its range: with a range of -4 to 4, up at layer 4
                // stays at 4. While the range is still 0 to 0, as after a reset, the layer stays
                // 0.
                Layer_Index[k] = command == ids::cmd_up ? std::min(Layer_Index[k] + 1, Index_Range[k][1])
                                                  : std::max(Layer_Index[k] - 1, Index_Range[k][0]);
            }
            Draw_Plane_View();
            break;
        case ids::cmd_obs:
            Show_Observed = !Show_Observed;
            set_state(ids::cmd_obs, gui::ItemChecked, Show_Observed ? 1 : 0);
            redraw_current_mode();
            break;
        case ids::cmd_abs:
            Show_Absences = !Show_Absences;
            set_state(ids::cmd_abs, gui::ItemChecked, Show_Absences ? 1 : 0);
            Draw_Plane_View();
            break;
        case ids::cmd_print: print_command(); break;
        case ids::cmd_cell: cell_command(); break;
        case ids::cmd_circles:
            Show_Resolution_Circles = !Show_Resolution_Circles;
            set_state(ids::cmd_circles, gui::ItemChecked, Show_Resolution_Circles ? 1 : 0);
            Draw_Plane_View();
            break;
        case ids::cmd_3d: view_3d_command(); break;
        // Only raises the flag. Event_Loop sees it, switches its messages off and returns, so the
        // settings are still written.
        case ids::cmd_exit: Exit_Requested = 1; break;
        case ids::cmd_edit_input_cfl_file: {
            int handle = 0;
            gui::ChildWindowOptions o;
            o.title = "Halvorn ASCII Editor";
            gui::WindowOpenChild(handle, o);
            gui::WEditFile(Input_File_Name);
            break;
        }
        case ids::cmd_rot_z:
        case ids::cmd_rot_xy:
        case ids::cmd_zoom:
        case ids::cmd_move:
            if (!checked(command)) set_mouse_mode(command);
            break;
        case ids::cmd_2d: view_2d_command(); break;
        case ids::cmd_centre:
            // Goes back to rotation and removes the shift. The orientation and the zoom are kept.
            set_mouse_mode(ids::cmd_rot_xy);
            Centre_Offset = {0.0f, 0.0f};
            Draw_Lattice_3D_View();
            break;
        default: break;  // help, the reflection list and the toolbar's help button do nothing
    }
}

void Show_About_Box() {
    gui::WDialogLoad(122);
    gui::WDialogPutString(1215, "Halvorn");
    gui::WDialogPutString(1180, "02.00");
    gui::WDialogPutString(1181, "June - 2013");
    // The result is not needed, because a button and a close request both end the box. The dialog
    // is unloaded afterwards by the code that loaded it.
    run_modal(122);
    gui::WDialogUnload();
}

void Push_Button_Handler() {
    const auto& m = Current_Message;
    // These buttons close whichever dialog sent the message. Dialogs 112 and 106 also have flags
    // to bring back in line.
    if (m.value1 == 1 || m.value1 == 2 || m.value1 == 1037) {
        gui::WDialogSelect(m.win);
        gui::WDialogUnload();
        if (m.win == 112) ED_Dialog_Open = false;
        if (m.win == 106) {
            Cells_Dialog_Open = false;
            // Closing the cell settings also hides the reciprocal cell, so the button, the flag
            // and the dialog agree. The move flags return to true, so that the cells turn with the
            // points again.
            set_state(ids::cmd_cell, gui::ItemChecked, 0);
            Show_Reciprocal_Cell = false;
            for (int c = 0; c < std::min(Visualiser_Input.Cell_Count, 3); ++c) Cell_Move_Flags[static_cast<std::size_t>(c)] = true;
        }
    } else if (m.value1 == 1066) {
        bool found = false;
        Determine_Cell_From_ED_Planes(found);
        if (found) {
            gui::WDialogSelect(112);
            for (int i = 0; i < ED_Plane_Count; ++i) {
                const auto& p = ED_Planes[static_cast<std::size_t>(i)];
                // U2_Spot counts from 1, so 3 looks at element 2 of Point_Inside, and the default
                // 0 means no spot. A plane without a valid spot inside keeps its old grid text.
                if (p.U2_Spot < 1 || p.U2_Spot > static_cast<int>(Point_Inside.size()) ||
                    !Point_Inside[static_cast<std::size_t>(p.U2_Spot - 1)])
                    continue;
                gui::WGridPutCellString(1043, i + 1, 5,
                                        "(" + rt::format("(3I4)", p.U1_Indices[0], p.U1_Indices[1], p.U1_Indices[2]) + ")  (" +
                                            rt::format("(3I4)", p.U2_Indices[0], p.U2_Indices[1], p.U2_Indices[2]) + ")");
                const auto& z = Plane_Zone_Axes[static_cast<std::size_t>(i)];
                gui::WGridPutCellString(1043, i + 1, 6, "[" + rt::format("(3I4)", z[0], z[1], z[2]) + "]");
            }
        } else {
            odx::Show_Error(" Problem! The unit cell has not been determined! ");
        }
    }
}

void Mouse_Down_Handler() {
    const auto& m = Current_Message;
    if (m.value1 == 1 || (m.value1 == 3 && View3D_Mode)) {
        if (View3D_Mode) {
            // Button releases are reported only while a drag is under way; Mouse_Up_Handler
            // switches them off again.
            gui::WMessageEnable(gui::MouseButUp, true);
            Drag_State = {true, m.gx, m.gy, m.x, m.y};
        } else if (Plane_Mode && m.value1 == 1) {
            // In the plane view a drag starts only inside the plane window, where it turns the
            // surface. The pixel position keeps its old value, since the plane branch of the move
            // handler works from gx and gy alone.
            if (m.win == Plane_Window) {
                gui::WMessageEnable(gui::MouseButUp, true);
                Drag_State = {true, m.gx, m.gy, Drag_State.x, Drag_State.y};
            }
            const int near = node_near(m.gx, m.gy);
            // A click away from the nodes selects (0, 0, 0). The right-hand branch below opens its
            // window for this selection, not for the node under the pointer at that moment.
            Selected_HKL = near >= 0 ? node_indices(near) : Vec3i{0, 0, 0};
        }
    } else if (m.value1 == 3 && Plane_Mode) {
        Open_Plane_Window(Selected_HKL[0], Selected_HKL[1], Selected_HKL[2], 0);
        gui::WindowSelect(Main_Surface);
        gui::IGrSelect(gui::SelectWindow, Main_Surface);
    }
}

void Mouse_Up_Handler() {
    const auto& m = Current_Message;
    // A release in another window during the plane view does not end the drag.
    if (View3D_Mode || (Plane_Mode && m.win == Plane_Window)) {
        gui::WMessageEnable(gui::MouseButUp, false);
        Drag_State.active = false;
    }
}

void Expose_Handler() {
    // Other windows are not redrawn from here. The plane is drawn afresh, while the 3-D view is
    // copied from its bitmap, which avoids drawing the lattice again. Without a bitmap that view
    // waits for its next drawing.
    if (Current_Message.win != Main_Surface) return;
    if (Plane_Mode)
        Draw_Plane_View();
    else if (View3D_Mode && View3D_Bitmap != 0)
        gui::WBitmapPut(View3D_Bitmap, 0, 0);
    else if (!View3D_Mode)
        Draw_Title_Screen();
}

void Resize_Handler() {
    if (Current_Message.win != Main_Surface) return;
    if (Plane_Mode) {
        Fit_View_Scale();
        Draw_Plane_View();
    } else if (View3D_Mode) {
        // The bitmap has the size of the surface, so it is replaced before the lattice is drawn.
        create_3d_bitmap();
        Draw_Lattice_3D_View();
    } else {
        Draw_Title_Screen();
    }
}

void Event_Loop() {
    Exit_Requested = 0;
    Reset_Program_State();
    gui::WMessageEnable(gui::FieldChanged, true);
    gui::WMessageEnable(gui::MouseMove, true);
    Clear_Main_Drawing();
    Draw_Title_Screen();
    // These commands need an input file; the two open paths enable those that fit the data, and
    // close_command disables them again.
    for (int c : {ids::cmd_close, ids::cmd_print, ids::cmd_2d, ids::cmd_3d}) set_state(c, gui::ItemEnabled, 0);
    Drag_State.active = false;
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        // The handlers take no arguments and read this copy, so it has to be filled before the
        // switch.
        Current_Message = {kind, m.win, m.value1, m.value2, m.gx, m.gy, m.x, m.y};
        switch (kind) {
            case gui::MenuSelect:
                Menu_Command(m.value1);
                if (Exit_Requested == 1) {
                    gui::WMessageEnable(gui::MouseMove, false);
                    gui::WMessageEnable(gui::FieldChanged, false);
                    return;
                }
                break;
            case gui::PushButton: Push_Button_Handler(); break;
            case gui::MouseButDown: Mouse_Down_Handler(); break;
            case gui::MouseButUp: Mouse_Up_Handler(); break;
            case gui::MouseMove: Mouse_Move_Handler(); break;
            case gui::Expose: Expose_Handler(); break;
            case gui::Resize: Resize_Handler(); break;
            case gui::CloseRequest:
                if (Plane_Window > 0 && m.win == Plane_Window) {
                    gui::WindowCloseChild(Plane_Window);
                    // Back to -1, so that a later close request is not compared with the handle of
                    // a closed window.
                    Plane_Window = -1;
                } else if (odx::Info_Window_Open && m.win == odx::Info_Window_Handle) {
                    odx::Close_Info_Window();
                } else if (m.win != gui::root_window && m.win != Main_Surface && m.win > 0) {
                    gui::WindowCloseChild(m.win);  // an editor window: only that window closes
                } else {
                    // A close request for the main window or its surface ends the loop in the same
                    // way as the exit command, with both message kinds switched off first.
                    gui::WMessageEnable(gui::MouseMove, false);
                    gui::WMessageEnable(gui::FieldChanged, false);
                    return;
                }
                break;
            case gui::FieldChanged: Field_Changed_Handler(); break;
            default: break;
        }
    }
}

}  // namespace halvorn
