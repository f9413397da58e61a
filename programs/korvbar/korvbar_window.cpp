// korvbar's window: start-up and end, the command line, the main window with its toolbar
// and status bar, the message loop with the quit question, the About dialog, the
// external-program slots, the editor, the file-type menu and the current-file selection.
#include <cstdio>
#include <filesystem>

#include "gui/kit.h"
#include "gui/kit_menu_items.h"
#include "gui/kit_resources.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "korvbar/korvbar_state.h"
#include "korvbar_resources.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace korvbar {

namespace {

namespace ft = odx::ftext;

constexpr int External_Slots[3] = {40117, 40112, 40114};

std::string current_directory() {
    std::string d;
    gui::IOsDirName(d);
    return d;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Splits a file name at a dot into the code and the type (cut to 5 characters).
void split_name(std::string_view name, std::size_t dot) {
    if (dot == std::string_view::npos) {
        Current_File.Code_File = std::string(name);
        Current_File.File_Type.clear();
    } else {
        Current_File.Code_File = std::string(name.substr(0, dot));
        Current_File.File_Type = cut(name.substr(dot + 1), File_Type_Width);
    }
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Runs the file dialog of the selections; the dot is the first or the last of the name.
void select_file(std::string_view filter, bool last_dot) {
    std::string name;
    gui::WSelectFile(filter, gui::LoadDialog | gui::DirChange, name, "Select Korvane Suite Files");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
    const std::size_t p = name.rfind(Toolbar_Settings.Directory_Separator);
    if (p == std::string::npos || p == 0) return;
    Current_File.Working_Directory = name.substr(0, p + 1);
    gui::WindowStatusBarString(2, Shortened_Directory(Current_File.Working_Directory));
    Current_File.File_Name = name.substr(p + 1);
    const std::string& f = Current_File.File_Name;
    split_name(f, last_dot ? f.rfind('.') : f.find('.'));
    Current_File.File_Type = upper(Current_File.File_Type);
    gui::WindowStatusBarString(4, Current_File.Code_File);
    gui::WindowStatusBarString(6, Current_File.File_Type);
}

}  // namespace

const File_Type_Row File_Types[File_Type_Count] = {
    {40029, "*.atm", "Atom List File|*.atm|"},
    {40017, "*.bac", "Background File|*.bac|"},
    {40032, "*.tsr", "Output Tensora File|*.tsr|"},
    {40036, "*.bvs", "Bond Valence Information File|*.bvs|"},
    {40035, "*.cfl", "General Input File|*.cfl|"},
    {40034, "*.cif", "Crystallographic Information File|*.cif|"},
    {40135, "*.mcif", "Magnetic Crystallographic Information File|*.mcif|"},
    {40039, "*.col", "Reflection File|*.col|"},
    {40022, "*.cor", "Intensity Correction File|*.cor|"},
    {40019, "*.dat", "Input Data File|*.dat|"},
    {40126, "*.dic", "DicVOL input Files|*.dic|"},
    {40059, "*.xys", "XY/XYS File|*.xy; *.xys|"},
    {40030, "*.dis", "Geometric Calculations File|*.dis|"},
    {40048, "*.stkd", "Stackfold input File|*.stkd|"},
    {40042, "*.fou", "Structure Factors File|*.fou|"},
    {40041, "*.fsq", "Reflections Data File|*.fsq|"},
    {40051, "*.kvs", "Kaleidon File|*.kvs;*.cfl|"},
    {40038, "*.hkl", "General Reflections File|*.hkl|"},
    {40031, "*.inp", "Input densmap File|*.inp|"},
    {40027, "*.int", "Integrated Intensity File|*.int|"},
    {40020, "*.irf", "Instrumental Resolution File|*.irf|"},
    {40023, "*.mic", "Microestructural Information File|*.mic|"},
    {40057, "*.mrg", "Merged reflection File|*.mrg|"},
    {40024, "*.out", "Output General File|*.out|"},
    {40018, "*.pcr", "Input Control File|*.pcr|"},
    {40056, "*.pks", "Peaks from Fourier Maps|*.pks|"},
    {40052, "*.prf", "Profile Refinement File|*.prf|"},
    {40037, "*.red", "Input Sumbrel File|*.red|"},
    {40040, "*.rej", "Rejected Reflections File|*.rej|"},
    {40065, "*.sat", "Input file for Kvexa|*.sat|"},
    {40021, "*.shp", "Numerical Profile File|*.shp|"},
    {40033, "*.smb", "Input Tensora File|*.smb|"},
    {40026, "*.sub", "Profile Output File|*.sub|"},
    {40025, "*.sum", "Summary Information File|*.sum|"},
    {40066, "*.sup", "Kvexa Output File|*.kup|"},
    {40028, "*.sym", "Symmetry Output File|*.sym|"},
    {40131, "*.tpcr", "Info to be Pasted in PCR Files|*.tpcr|"},
};

std::string Shortened_Directory(const std::string& directory) {
    const std::string d = ft::trimmed(directory);
    if (d.size() < 76) return d;
    return d.substr(0, 5) + "..." + d.substr(d.size() - 67);
}

bool File_Exists(std::string_view name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(std::filesystem::path(std::string(name)), ec);
}

void Set_Current_File_From_Command_Line(int argc, char** argv) {
    Current_File = Current_File_Type{};
    const char sep = Toolbar_Settings.Directory_Separator;
    const int args = argc - 1;
    if (args == 1 || args == 2) {
        std::string name = std::string(argv[1]);
        const std::size_t p = name.rfind(sep);
        if (p != std::string::npos) {
            Current_File.Working_Directory = name.substr(0, p + 1);
            name = name.substr(p + 1);
        }
        Current_File.File_Name = name;
    }
    if (Current_File.Working_Directory.empty()) {
        Current_File.Working_Directory = current_directory() + sep;
    } else {
        gui::IOsDirChange(Current_File.Working_Directory);
    }
    if (!Current_File.File_Name.empty()) split_name(Current_File.File_Name, Current_File.File_Name.find('.'));
}

void Show_Current_File() {
    gui::WindowStatusBarString(2, Shortened_Directory(Current_File.Working_Directory));
    gui::WindowStatusBarString(4, Current_File.Code_File);
    gui::WindowStatusBarString(6, Current_File.File_Type);
}

void Open_Main_Window() {
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::korvbar(), &faults);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    gui::MainWindowOptions o;
    o.title = "Korvane Suite ToolBar";
    o.width = 1024;
    // Only the bars: the kit gives the window the height they take.
    o.height = gui::menu_bar_height + gui::toolbar_height + gui::status_bar_height;
    o.menu = Main_Menu;
    o.toolbar = Main_Toolbar;
    o.more_toolbars = {30102, 30103, 30104, 30105, 30106};
    o.status_parts = 8;
    gui::WindowOpen(o);
    std::vector<int> widths;
    for (int hundredths : {1200, 4350, 650, 1400, 410, 560, 425}) widths.push_back((1024 * hundredths + 5000) / 10000);
    widths.push_back(-1);
    gui::WindowStatusBarWidths(widths);
    gui::WindowStatusBarString(1, "Working Directory:");
    gui::WindowStatusBarString(3, "Code File:");
    gui::WindowStatusBarString(5, "Type:");
    gui::WindowStatusBarString(7, "Date:");
    Show_Current_File();
    const rt::DateTime now = rt::now();
    gui::WindowStatusBarString(8, rt::format("(i2.2,'/',i2.2,'/',i4)", now.day, now.month, now.year));
}

void Update_External_Programs_Menu() {
    const Toolbar_Settings_Type& t = Toolbar_Settings;
    for (int i = 0; i < 3; ++i) {
        const bool defined = i < t.Tools_Count;
        gui::WMenuSetState(External_Slots[i], gui::ItemEnabled, defined ? 1 : 0);
        gui::WMenuSetString(External_Slots[i], defined ? ft::trimmed(t.Tools[i].Label) : "---- Not Defined ----");
        gui::WToolbarSetState(External_Slots[i], gui::ItemEnabled, defined ? 1 : 0);
    }
}

void Update_File_Type_Menu() {
    for (const File_Type_Row& row : File_Types) {
        int count = 0;
        gui::IOsDirCount("", row.pattern, count);
        gui::WMenuSetState(row.command, gui::ItemEnabled, count >= 1 ? 1 : 0);
    }
}

void Select_Suite_File() {
    select_file(
        "Input Control Files (*.pcr)|*.pcr|Stackfold Input Files (*.stkd)|*.stkd|General Input Files (*.cfl)|*.cfl|"
        "Cristallographic Information Files (*.cif)|*.cif|"
        "Input Tensora Files (*.smb)|*.smb|densmap Input Files (*.inp)|*.inp|General Output Information (*.out)|*.out|",
        true);
}

void Select_Suite_File_Of_Kind(std::string_view filter) { select_file(filter, false); }

std::string Editor_Command(std::string_view editor_text, std::string_view name) {
    const std::string editor = ft::adjustl(editor_text);
    std::string command;
    if (editor.find_first_of("\"'") != std::string::npos) {
        command = editor;
    } else {
        const std::size_t option = editor.find(" -");
        if (option != std::string::npos) command = "\"" + editor.substr(0, option) + "\"" + editor.substr(option);
        else command = "\"" + editor + "\"";
    }
    const std::string file = ft::trimmed(name);
    if (!file.empty()) {
        if (file.find_first_of("\"'") != std::string::npos) command += "  " + file;
        else if (file.find(' ') != std::string::npos) command += " \"" + file + "\"";
        else command += " " + file;
    }
    return ft::trimmed(command);
}

void Edit_File(std::string_view name) {
    const std::string& editor = Toolbar_Settings.Editor;
    if (ft::is_blank(editor)) {
        if (Editor_Child_Handle > 0) return;
        gui::ChildWindowOptions o;
        o.title = "Korvane Suite Editor";
        o.width = 800;
        o.height = 500;
        gui::WindowOpenChild(Editor_Child_Handle, o);
        gui::WEditFile(name, gui::EditFileOptions{gui::EditModify, {}, {}, {}, {}});
        return;
    }
    const std::string command = Editor_Command(editor, name);
    rt::write_record(rt::screen_unit, "Prog_Editor: " + command);
    rt::flush(rt::screen_unit);
    gui::IOsCommand(command, 0);
}

void Show_About_Dialog() {
    gui::WDialogLoad(About_Dialog);
    gui::WDialogPutString(1021, "Toolbar Korvane Suite Program (3.00)");
    gui::WDialogPutString(1023, "June-2015");
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        if (kind == gui::CloseRequest || (kind == gui::PushButton && m.win == About_Dialog)) break;
    }
    gui::WDialogSelect(About_Dialog);
    gui::WDialogUnload();
}

void Toolbar_Message_Loop() {
    Quit_Requested = 0;
    Update_File_Type_Menu();
    Update_External_Programs_Menu();
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::MenuSelect) {
            Dispatch_Menu_Command(m.value1);
            if (Quit_Requested == 1) break;
        } else if (type == gui::CloseRequest) {
            if (Editor_Child_Handle > 0 && m.win == Editor_Child_Handle) {
                gui::WindowCloseChild(Editor_Child_Handle);
                Editor_Child_Handle = -1;
                continue;
            }
            gui::WMessageBox(gui::YesNo, gui::QuestionIcon, 1, "Do you really want to quit the Korvane Suite toolbar ?",
                             "Exit");
            if (gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes) break;
        }
    }
}

void Toolbar_Main(int argc, char** argv) {
    Read_Toolbar_Settings();
    Set_Current_File_From_Command_Line(argc, argv);
    Open_Main_Window();
    Toolbar_Message_Loop();
    Write_Toolbar_Settings("");
    gui::WindowClose();
}

}  // namespace korvbar
