// The editor's main routine: start-up, the main window with its menu, toolbar, status
// bar and main dialog, the message loop with the dispatch of every command and button,
// and the end.
#include <array>
#include <filesystem>
#include <string>

#include "gui/kit.h"
#include "gui/kit_menu_items.h"
#include "gui/kit_resources.h"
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

constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30102;
constexpr int About_Dialog = 102;
constexpr int Picture_Control = 1287;

constexpr std::array<int, 9> File_Commands = {40041, 40008, 40009, 40036, 40022, 40002, 40023, 40025, 40013};
constexpr std::array<int, 7> Page_Buttons = {1002, 1004, 1005, 1030, 1457, 1006, 1008};

struct View_Command {
    int command;
    const char* extension;
};
// In the order in which their files are looked for.
constexpr std::array<View_Command, 16> View_Commands = {{{40023, "pcr"}, {40029, "dat"}, {40010, "irf"},
                                                         {40011, "shp"}, {40019, "cor"}, {40030, "mic"},
                                                         {40025, "out"}, {40032, "sym"}, {40026, "bac"},
                                                         {40024, "sum"}, {40027, "sub"}, {40028, "hkl"},
                                                         {40031, "int"}, {40033, "atm"}, {40034, "dis"},
                                                         {40035, "inp"}}};

const char* view_extension(int command) {
    for (const View_Command& v : View_Commands)
        if (v.command == command) return v.extension;
    return nullptr;
}

void open_main_window() {
    gui::load_resources(gui::resources::pardit());
    gui::MainWindowOptions o;
    o.title = "Editor of PCR Files";
    o.menu = Main_Menu;
    o.toolbar = Main_Toolbar;
    o.status_parts = 5;
    gui::WindowOpen(o);
    // The two submenus that are switched as a whole.
    gui::WMenuPopupNumber("&Editor", 40002);
    gui::WMenuPopupNumber("User Defined", 40042);
    gui::WDialogLoad(Main_Dialog);
    gui::WindowClientDialog(Main_Dialog);
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutString(1389, "Pardit, the control-file editor of the Korvane suite (Apr-2005)");
    const int width = gui::WInfoWindow(gui::root_window, gui::WindowWidth);
    const int part = width * 900 / 10000;
    gui::WindowStatusBarWidths({width - 4 * part, part, part, part, part});
}

void end_editor() {
    Write_Settings();
    gui::WindowClose();
}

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

// false when the editor ends.
bool dispatch_command(int command) {
    if (const char* ext = view_extension(command)) {
        View_Run_File(ext);
    } else {
        switch (command) {
            case 40006: New_Control_File(); break;
            case 40007: Open_Control_File(); break;
            case 40041: Close_Control_File(); break;
            case 40008: Save_Control_File_Command(); break;
            case 40009: Save_Control_File_As(); break;
            case 40036: Reload_Control_File(); break;
            case 40022: Print_File(); break;
            case 40012:
            case 40005: return false;
            case 40037: View_Unsaved_File(); break;
            case 40038:
            case 40040: odx::Show_Info("Sorry! This option is under construction!"); break;
            case 40039: start_program("wtensora"); break;
            case 40013:
                Run_Engine();
                Update_View_Commands();
                break;
            case 40015:
                Dialog_Import_CIF();
                Dialog_Simple_Calculation(true);
                after_template_or_import();
                break;
            case 40017:
                Dialog_Import_SHELX();
                Dialog_Simple_Calculation(true);
                after_template_or_import();
                break;
            case 40018:
                Dialog_Simple_Calculation(false);
                after_template_or_import();
                break;
            case 40045:
                Dialog_IRF_Template();
                gui::WDialogSelect(Main_Dialog);
                break;
            case 40020: help_page("index.htm"); break;
            case 40021:
                Show_About_Box();
                gui::WDialogSelect(Main_Dialog);
                break;
            case 40102: start_program("gdensmap"); break;
            default: break;
        }
    }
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

void Get_Command_Line_Code(int argc, char** argv) {
    Editor.CODEFIL.clear();
    if (argc < 2 || argv[1] == nullptr) return;
    std::string a = std::string(argv[1]).substr(0, 250);
    a = std::string(ftext::trim_right(a));
    if (const auto s = a.find_last_of("/\\"); s != std::string::npos) a = a.substr(s + 1);
    if (const auto d = a.find('.'); d != std::string::npos) a = a.substr(0, d);
    Editor.CODEFIL = a;
}

void Update_Status_Bar() {
    const std::string code(ftext::trim_right(Editor.CODEFIL));
    gui::WindowStatusBarString(1, code.empty() ? " " : code);
    gui::WindowStatusBarString(2, "Profiles: " + rt::format("(i2)", korvane::Run_Flags.NPATT));
    gui::WindowStatusBarString(3, "Phases: " + rt::format("(i2)", korvane::Run_Flags.Nph));
    const rt::DateTime t = rt::now();
    gui::WindowStatusBarString(4, rt::format("(i2,a,i2,a,i4)", t.day, "/", t.month, "/", t.year));
    gui::WindowStatusBarString(5, rt::format("(i2,a,i2,a,i2)", t.hour, ":", t.minute, ":", t.second));
}

void Enable_File_Commands(bool on) {
    for (int c : File_Commands) gui::WMenuSetState(c, gui::ItemEnabled, on ? 1 : 0);
}

void Enable_Main_Buttons(bool on) {
    Data_In_Hand = on;
    gui::WDialogSelect(Main_Dialog);
    for (int b : Page_Buttons) gui::WDialogFieldState(b, on ? gui::FieldEnabled : gui::FieldDisabled);
}

void Build_Tools_Menu() {
    const int n = Editor_Settings.Tool_Count;
    if (n == 0) {
        gui::WMenuSetState(40042, gui::ItemEnabled, 0);
        return;
    }
    auto& tools = Editor_Settings.Tools;
    tools[0].Command = 40043;
    gui::WMenuSetString(40043, ftext::trim_right(ftext::fit(tools[0].Text, 20)));
    for (int i = 2; i <= n; ++i) {
        User_Tool& t = tools[static_cast<std::size_t>(i - 1)];
        t.Command = 40143 + i;
        gui::WMenuItemInsert(i == 2 ? 40043 : 40143 + i - 1, t.Command, ftext::trim_right(ftext::fit(t.Text, 20)));
    }
}

void Update_View_Commands() {
    const std::string code(ftext::trim_right(Editor.CODEFIL));
    const auto slash = code.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : code.substr(0, slash + 1);
    const std::string stem = code.substr(folder.size()) + "*.";
    for (const View_Command& v : View_Commands) {
        int count = 0;
        gui::IOsDirCount(folder, stem + v.extension, count);
        gui::WMenuSetState(v.command, gui::ItemEnabled, count >= 1 ? 1 : 0);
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
        if (type == gui::CloseRequest || (type == gui::PushButton && m.value1 == 1)) break;
    }
    gui::WDialogSelect(About_Dialog);
    gui::WDialogUnload();
}

void Show_File_Picture() {
    if (ftext::is_blank(Editor.CODEFIL)) return;
    const std::string code(ftext::trim_right(Editor.CODEFIL));
    std::string picture;
    if (rt::file_exists(code + ".png"))
        picture = code + ".png";
    else if (rt::file_exists(code + ".bmp"))
        picture = code + ".bmp";
    if (picture.empty()) return;
    gui::WindowSelect(gui::root_window);
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutImage(Picture_Control, picture);
}

void Reset_File_Picture() {
    gui::WDialogSelect(Main_Dialog);
    gui::WDialogPutImage(Picture_Control, "");
}

int Editor_Main(int argc, char** argv) {
    // No data until a file is read or made.
    korvane::Run_Flags.NPATT = 0;
    korvane::Run_Flags.Nph = 0;
    Get_Command_Line_Code(argc, argv);
    Read_Settings();
    open_main_window();
    Update_Status_Bar();
    Show_File_Picture();
    Build_Tools_Menu();
    Enable_File_Commands(false);
    Enable_Main_Buttons(false);
    Load_Control_File_Command();
    gui::WDialogSelect(Main_Dialog);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (gui::WViewerClosed(type, m)) continue;
        if (type == gui::CloseRequest) break;
        if (type == gui::MenuSelect) {
            if (!dispatch_command(m.value1)) break;
        } else if (type == gui::PushButton) {
            dispatch_button(m.value1);
        } else if (type == gui::Expose || type == gui::Resize) {
            Update_Status_Bar();
            Show_File_Picture();
            gui::WDialogSelect(Main_Dialog);
        }
        Check_External_Change();
    }
    end_editor();
    return 1;
}

}  // namespace pardit
