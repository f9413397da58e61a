// The editor's main routine: start-up, the main window with its menu, toolbar, status
// bar and main dialog, the message loop with the dispatch of every command and button,
// and the end.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/pages/pages.h"
#include "pardit/shell/shell.h"
#include "pardit_resources.h"
#include "runtime/format.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit {

namespace ftext = odx::ftext;

namespace {

using namespace pardit_ids;

constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30102;
constexpr int About_Dialog = dlg_about;
constexpr int Picture_Control = 1287;

// These buttons open pages that need data, so Enable_Main_Buttons switches them together, and each
// has a case in dispatch_button. The help button 9 is not listed and keeps its state when no file
// is open.
constexpr std::array<int, 7> Page_Buttons = {1002, 1004, 1005, 1030, 1457, 1006, 1008};

// The commands of toolbar 30102: a command switched on or off is so on the toolbar too.
constexpr std::array<int, 17> Toolbar_Commands = {40005, 40006, 40007, 40008, 40009, 40036, 40022, 40023, 40025,
                                                   40013, 40015, 40017, 40038, 40039, 40040, 40102, 40020};

// The menu and the toolbar keep separate states for the same command number, so both are set here.
// The toolbar is addressed only for the commands it carries.
void command_state(int command, bool on) {
    gui::WMenuSetState(command, gui::ItemEnabled, on ? 1 : 0);
    if (std::find(Toolbar_Commands.begin(), Toolbar_Commands.end(), command) != Toolbar_Commands.end())
        gui::WToolbarSetState(command, gui::ItemEnabled, on ? 1 : 0);
}

struct View_Command {
    int command;
    const char* extension;
};
// In the order in which their files are looked for.
constexpr std::array<View_Command, 16> View_Commands = {{
    {cmd_input_control_file_pcr, "pcr"},
    {cmd_input_data_file_dat, "dat"},
    {cmd_instrument_resolution_file_irf, "irf"},
    {cmd_numerical_profile_file_shp, "shp"},
    {cmd_intensity_correction_file_cor, "cor"},
    {cmd_microstructural_file_mic, "mic"},
    {cmd_general_output_file_out, "out"},
    {cmd_symmetry_output_file_sym, "sym"},
    {cmd_background_file_bac, "bac"},
    {cmd_summary_information_file_sum, "sum"},
    {cmd_profile_output_file_sub, "sub"},
    {cmd_reflections_output_file_hkl, "hkl"},
    {cmd_integrated_intensities_file_int, "int"},
    {cmd_atom_list_file_atm, "atm"},
    {cmd_distances_angles_bvs_file_dis, "dis"},
    {cmd_densmap_input_file_inp, "inp"}
}};

// A null result means that the command views no run file, which is how dispatch_command knows to
// go on to its switch.
const char* view_extension(int command) {
    for (const View_Command& v : View_Commands)
        if (v.command == command) return v.extension;
    return nullptr;
}

// The menu, the toolbar and the dialogs are named by resource numbers, so the resources are loaded
// before the window is opened. Main_Dialog must be loaded and current before its title field can
// be filled.
void open_main_window() {
    gui::load_resources(gui::resources::pardit());
    gui::MainWindowOptions o;
    o.title = "Editor of PCR Files";
    o.menu = Main_Menu;
    o.toolbar = Main_Toolbar;
    o.status_parts = 5;
    // Near the top-left corner of the screen, at the kit's default size.
    o.x = 15;
    o.y = 15;
    gui::WindowOpen(o);
    // The two submenus that are switched as a whole.
    gui::WMenuPopupNumber("&Editor", Editor_Popup);
    gui::WMenuPopupNumber("User Defined", User_Tools_Popup);
    gui::WDialogLoad(Main_Dialog);
    gui::WindowClientDialog(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutString(1389, "Pardit, the control-file editor of the Korvane suite (Apr-2005)");
    const int width = gui::WInfoWindow(gui::root_window, gui::WindowWidth);
    // Four narrow parts take 9 percent of the width each, and the first part takes the rest,
    // including what the integer division drops. A width of 1283 gives 115 for each narrow part
    // and 1283 - 460 = 823 for the first. The five widths match status_parts.
    const int part = width * 900 / 10000;
    gui::WindowStatusBarWidths({width - 4 * part, part, part, part, part});
}

void end_editor() {
    Write_Settings();
    gui::WindowClose();
}

// The import and template pages report no result, so the counts tell whether there is something to
// edit: at least one pattern and one phase. With either at zero the buttons and commands stay as
// they were; they are not switched off here.
void after_template_or_import() {
    gui::WDialogSelect(Main_Dialog);
    if (korvane::Run_Flags.NPATT >= 1 && korvane::Run_Flags.Nph >= 1) {
        Enable_File_Commands(true);
        Enable_Main_Buttons(true);
        Update_Status_Bar();
    }
}

void start_program(const char* name) { gui::IOsCommand(name, 0); }

void help_page(std::string_view page) { Show_Help_Page(page); }

// A stop that the engine's routines asked for during a command (for example a resolution
// file whose look-up table cannot be read): the text of each stop in a box (their run-log
// lines are not kept); the editor goes on.
void show_engine_stop() {
    bool stop = false;
    const std::vector<std::string> lines = Take_Engine_Messages(stop);
    if (!stop) return;
    std::string text;
    // Blank lines are dropped and the separator goes only between texts, so "A", "", "B" becomes
    // "A", a carriage return and "B", with none at either end.
    for (const std::string& l : lines) {
        if (odx::ftext::is_blank(l)) continue;
        if (!text.empty()) text += '\r';
        text += Engine_Line_Text(l);
    }
    odx::Show_Error(text);
}

// false when the editor ends.
bool dispatch_command(int command) {
    // The table is asked first, so a new view command needs only a row in View_Commands.
    // Update_View_Commands walks the same table to switch it on and off.
    if (const char* ext = view_extension(command)) {
        View_Run_File(ext);
    } else {
        switch (command) {
            case cmd_new: New_Control_File(); break;
            case cmd_open: Open_Control_File(); break;
            case cmd_close: Close_Control_File(); break;
            case cmd_save: Save_Control_File_Command(); break;
            case cmd_save_as: Save_Control_File_As(); break;
            case cmd_reload: Reload_Control_File(); break;
            case cmd_print: Print_File(); break;
            case cmd_file_exit:
            // Returning here skips the user tools below and, in Editor_Main, the stop box and the
            // file check; the loop ends and end_editor follows.
            case cmd_exit: return false;
            case cmd_unsaved_input_file: View_Unsaved_File(); break;
            case cmd_latticor:
            case cmd_quandrel: odx::Show_Info("Sorry! This option is under construction!"); break;
            case cmd_tensora: start_program("wtensora"); break;
            case cmd_korvane:
                Run_Engine();
                // A run can leave new output files behind, so the view commands are matched again
                // to the files that exist.
                Update_View_Commands();
                break;
            case cmd_cif_pcr:
                Dialog_Import_CIF();
                Dialog_Simple_Calculation("cif");
                after_template_or_import();
                break;
            case cmd_ins_pcr:
                Dialog_Import_SHELX();
                Dialog_Simple_Calculation("shelx");
                after_template_or_import();
                break;
            case cmd_simple_calculations:
                Dialog_Simple_Calculation();
                after_template_or_import();
                break;
            case cmd_instrumental_resolution_file:
                Dialog_IRF_Template();
                gui::WDialogSelect(Main_Dialog);
                break;
            case cmd_manual: help_page("index.htm"); break;
            case cmd_about:
                Show_About_Box();
                gui::WDialogSelect(Main_Dialog);
                break;
            case cmd_gdensmap: start_program("gdensmap"); break;
            default: break;
        }
    }
    // User tools have no case in the switch, because their numbers are given at run time by
    // Build_Tools_Menu. The first tool answers to cmd_empty. Tool_Count must not exceed
    // Max_User_Tools, the size of the array indexed here.
    for (int i = 0; i < Editor_Settings.Tool_Count; ++i) {
        const User_Tool& t = Editor_Settings.Tools[static_cast<std::size_t>(i)];
        if (t.Command == command) gui::IOsCommand(ftext::trim_right(t.Command_Line), 0);
    }
    return true;
}

void dispatch_button(int button) {
    switch (button) {
        case 1002: Dialog_General_Info(); break;
        case 1004:
            Dialog_Patterns();
            // The status bar shows the pattern and phase counts, so it is refreshed after the two
            // pages that deal with them.
            Update_Status_Bar();
            break;
        case 1005:
            Dialog_Phases();
            Update_Status_Bar();
            break;
        case 1030: Dialog_Refinement_Info(); break;
        case 1457: Dialog_Constraints(); break;
        case 1006: Dialog_Restraints_Relations(); break;
        case 1008: Dialog_Output(); break;
        case 9: help_page("dialog_main.htm"); break;
        default: break;
    }
    gui::WDialogSelect(Main_Dialog);
}

}  // namespace

// Without an argument the code stays blank, and Load_Control_File_Command then returns without
// reading or complaining. Only the first 250 characters of an argument are used.
void Get_Command_Line_Code(int argc, char** argv) {
    Editor.CODEFIL.clear();
    if (argc < 2 || argv[1] == nullptr) return;
    std::string a = std::string(argv[1]).substr(0, 250);
    a = std::string(ftext::trim_right(a));
    // The folder goes: the file is looked for in the working directory.
    if (const auto s = a.rfind(gui::IOsDirSeparator()); s != std::string::npos) a = a.substr(s + 1);
    // The folder has to be gone before the dot is looked for: "../runs/abc.pcr" is "abc.pcr" by
    // now and gives "abc", whereas a cut at the first dot of the whole path would leave nothing.
    if (const auto d = a.find('.'); d != std::string::npos) a = a.substr(0, d);
    Editor.CODEFIL = a;
}

void Update_Status_Bar() {
    const std::string code(ftext::trim_right(Editor.CODEFIL));
    gui::WindowStatusBarString(1, code.empty() ? " " : code);
    gui::WindowStatusBarString(2, "Profiles: " + rt::format("(i2)", korvane::Run_Flags.NPATT));
    gui::WindowStatusBarString(3, "Phases: " + rt::format("(i2)", korvane::Run_Flags.Nph));
    // The date and time are read at the call, so the last two parts show the moment of the latest
    // refresh, not a running clock.
    const rt::DateTime t = rt::now();
    gui::WindowStatusBarString(4, Date_Text(t));
    gui::WindowStatusBarString(5, Clock_Text(t));
}

// Day and month, hours, minutes and seconds right-aligned in two characters (" 9/ 3/2026",
// " 9: 5: 3").
std::string Date_Text(const rt::DateTime& t) { return rt::format("(i2,a,i2,a,i4)", t.day, "/", t.month, "/", t.year); }

std::string Clock_Text(const rt::DateTime& t) { return rt::format("(i2,a,i2,a,i2)", t.hour, ":", t.minute, ":", t.second); }

void Enable_File_Commands(bool on) {
    for (int c : File_Commands) command_state(c, on);
}

// This does more than change the look of the buttons: Data_In_Hand tells keep_data whether there
// is a model to write aside before another file is read. Pass true only when the model really
// holds data. Main_Dialog is selected first because the field calls act on the current dialog.
void Enable_Main_Buttons(bool on) {
    Data_In_Hand = on;
    gui::WDialogSelect(Main_Dialog);
    for (int b : Page_Buttons) gui::WDialogFieldState(b, on ? gui::FieldEnabled : gui::FieldDisabled);
}

// Needs the settings read and the menu in place, so Editor_Main calls it after Read_Settings and
// open_main_window. With no tools the whole submenu is switched off.
void Build_Tools_Menu() {
    const int n = Editor_Settings.Tool_Count;
    if (n == 0) {
        gui::WMenuSetState(User_Tools_Popup, gui::ItemEnabled, 0);
        return;
    }
    auto& tools = Editor_Settings.Tools;
    // The submenu already has one item, cmd_empty, which the first tool takes over. The others are
    // inserted with the item before them as reference: with three tools, the second gets
    // First_User_Tool_Command + 2 and refers to cmd_empty, and the third gets
    // First_User_Tool_Command + 3 and refers to the second.
    tools[0].Command = cmd_empty;
    gui::WMenuSetString(cmd_empty, ftext::trim_right(ftext::fit(tools[0].Text, 20)));
    for (int i = 2; i <= n; ++i) {
        User_Tool& t = tools[static_cast<std::size_t>(i - 1)];
        t.Command = First_User_Tool_Command + i;
        gui::WMenuItemInsert(i == 2 ? cmd_empty : First_User_Tool_Command + i - 1, t.Command, ftext::trim_right(ftext::fit(t.Text, 20)));
    }
}

void Update_View_Commands() {
    const std::string code(ftext::trim_right(Editor.CODEFIL));
    // The code may carry a folder, which the directory count takes separately. For "/data/abc" the
    // folder is "/data/" and the stem "abc*.", so the pattern for "out" is "abc*.out", which
    // "abc1.out" matches as well as "abc.out". A code without a separator gives an empty folder.
    const auto slash = code.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : code.substr(0, slash + 1);
    const std::string stem = code.substr(folder.size()) + "*.";
    for (const View_Command& v : View_Commands) {
        int count = 0;
        gui::IOsDirCount(folder, stem + v.extension, count);
        command_state(v.command, count >= 1);
    }
}

void Show_About_Box() {
    gui::WDialogLoad(About_Dialog);
    gui::WDialogPutString(1351, "Pardit (version 2.00)");
    gui::WDialogPutString(1312, "Apr-2005");
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // The box has its own loop, so messages other than a close request or button 1 are dropped
        // while it is open.
        if (type == gui::CloseRequest || (type == gui::PushButton && m.value1 == 1)) break;
    }
    // WDialogUnload names no dialog, so the box is made current before it is unloaded. The caller
    // then selects Main_Dialog again.
    gui::WDialogSelect(About_Dialog);
    gui::WDialogUnload();
}

void Show_File_Picture() {
    if (ftext::is_blank(Editor.CODEFIL)) return;
    const std::string code(ftext::trim_right(Editor.CODEFIL));
    std::string picture;
    // When both pictures exist, the .png is shown and the .bmp is not looked for.
    if (rt::file_exists(code + ".png"))
        picture = code + ".png";
    else if (rt::file_exists(code + ".bmp"))
        picture = code + ".bmp";
    if (picture.empty()) return;
    gui::WindowSelect(gui::root_window);
    gui::WDialogSelect(Main_Dialog);
    // IGrLoadImage is given only a file name, so the target field is selected before it.
    gui::IGrSelect(gui::SelectField, Picture_Control);
    gui::IGrLoadImage(picture);
}

void Reset_File_Picture() {
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutImage(Picture_Control, "");
}

int Editor_Main(int argc, char** argv) {
    // No data until a file is read or made.
    korvane::Run_Flags.NPATT = 0;
    korvane::Run_Flags.Nph = 0;
    // This can run before Read_Settings because it takes the separator from the kit, not from
    // Editor_Settings.
    Get_Command_Line_Code(argc, argv);
    Read_Settings();
    open_main_window();
    Update_Status_Bar();
    Show_File_Picture();
    Build_Tools_Menu();
    // Everything that needs data starts switched off; a successful load below switches it on, and
    // without a file it stays off.
    Enable_File_Commands(false);
    Enable_Main_Buttons(false);
    // On Unix the browser of the settings shows the help pages.
    if (Editor_Settings.Platform_Tag == "UNIX") gui::WHelpBrowser(ftext::trim_right(Editor_Settings.Browser_Command));
    Load_Control_File_Command();
    show_engine_stop();
    gui::WDialogSelect(Main_Dialog);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest) break;
        if (type == gui::MenuSelect) {
            if (!dispatch_command(m.value1)) break;
            show_engine_stop();
        } else if (type == gui::PushButton) {
            dispatch_button(m.value1);
            show_engine_stop();
        } else if (type == gui::Expose || type == gui::Resize) {
            Update_Status_Bar();
            // The picture is drawn into its field, so it is drawn again when the window is
            // uncovered or changes size.
            Show_File_Picture();
            gui::WDialogSelect(Main_Dialog);
        }
        // Runs after each message that does not end the loop, so another program's write is
        // noticed at the next message. The save commands take a new stamp after writing, which
        // keeps the editor's own saves from being reported.
        Check_External_Change();
    }
    end_editor();
    return 1;
}

}  // namespace pardit
