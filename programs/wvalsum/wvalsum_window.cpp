// wvalsum's main window: start-up with the VESTA line of the toolbar's settings, the event
// loop, the commands, the runs of Valsum and VESTA and the result viewer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "quandrel/window_shared.h"
#include "text/fixed_text.h"
#include "wvalsum/wvalsum.h"
#include "wvalsum_resources.h"

#include "wvalsum_ids.h"

namespace ids = wvalsum_ids;

namespace wvalsum {

namespace {

namespace ft = odx::ftext;

// The form with an error code gives false instead of throwing when the path cannot be examined; a
// directory counts as absent too.
bool exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

// Takes the first line that begins with VESTA in capitals, after leading blanks: "VESTA =
// /opt/VESTA/VESTA" gives /opt/VESTA/VESTA. Lines beginning with '!' are passed over. If the
// settings file cannot be opened, the loop does not start and Vesta_Path stays as it was.
void read_vesta_path() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    std::ifstream in(f.Settings_File);
    std::string line;
    while (in && std::getline(in, line)) {
        // getline leaves the carriage return of a Windows line end in place off Windows, and it
        // would otherwise become part of the path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = ft::adjustl(line.substr(0, std::min<std::size_t>(150, line.size())));
        if (line.empty() || line[0] == '!') continue;
        if (line.compare(0, 5, "VESTA") != 0) continue;
        const std::size_t eq = line.find('=');
        f.Vesta_Path = ft::adjustl(eq == std::string::npos ? line : line.substr(eq + 1));
        break;
    }
}

void help(bool lower_case) {
    const Cfl_Form_Data_Type& f = Cfl_Form_Data;
    if (ft::is_blank(f.Suite_Directory)) return;
    const std::string sep(1, f.Separator), dir = ft::trimmed(f.Suite_Directory);
    if (f.Platform_Tag == "WIND") gui::WHelpFile(dir + sep + "Help" + sep + "valsum.chm");
    else gui::WHelpFile(dir + sep + "Html" + sep + (lower_case ? "valsum.html" : "Valsum.html"));
}

// Shows the text that Fill_Cfl_Form has already put into the dialog. It runs a message loop of its
// own, so until a button of this dialog or a close request arrives, other messages are taken and
// dropped.
void show_operators() {
    gui::WDialogSelect(Operators_Dialog);
    gui::WDialogShow(gui::Modal);
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest || (type == gui::PushButton && m.win == Operators_Dialog)) break;
    }
    // The dialog is hidden, not unloaded, so its text is still there at the next opening. The form
    // is selected again for the field calls that follow.
    gui::WDialogSelect(Operators_Dialog);
    gui::WDialogHide();
    gui::WDialogSelect(Form_Dialog);
}

}  // namespace

// Asks for a hidden, blocking run, with a notice on screen meanwhile, so the callers may look for
// results after it returns. The program gets Code, or the path with its directory when Code is
// blank, cut to 80 characters.
void Run_Valsum(const std::string& program) {
    const Cfl_Form_Data_Type& f = Cfl_Form_Data;
    std::string code = ft::trimmed(ft::is_blank(f.Code) ? f.Code_With_Directory : f.Code);
    if (code.size() > 80) code.resize(80);
    gui::WCursorShape(gui::CursorBusy);
    gui::WDialogLoad(Running_Dialog);
    gui::WDialogShow(gui::Modeless);
    gui::IOsCommand(program + " " + code, gui::ProcHidden | gui::ProcBlocked);
    // Unloading acts on the selected dialog, so the notice is selected before it and the form
    // after it.
    gui::WDialogSelect(Running_Dialog);
    gui::WDialogUnload();
    gui::WDialogSelect(Form_Dialog);
    gui::WCursorShape(gui::CursorArrow);
}

void Run_Vesta() {
    const Cfl_Form_Data_Type& f = Cfl_Form_Data;
    const std::string code = ft::trimmed(f.Code);
    const std::string path = ft::trimmed(f.Vesta_Path);
    // The path is put in quotes so that blanks in it do not split the command, unless the setting
    // already holds a quote. For Code nacl and path /opt/my vesta/VESTA the command is "/opt/my
    // vesta/VESTA"  nacl_str.vesta.
    std::string command = (path.find('"') != std::string::npos ? path : "\"" + path + "\"") + "  " + code + "_str.vesta";
    if (command.size() > 512) command.resize(512);
    if (!exists(code + "_str.vesta")) {
        gui::WMessageBox(gui::OKOnly, gui::InformationIcon, 1, "The file: " + code + "_str.vesta does not exist!",
                         "Info_Message");
        return;
    }
    gui::IOsCommand(command, 0);
}

// A name given wins over the extension; otherwise Code nacl and extension bvs make nacl.bvs. A
// blank name is not replaced by a default and ends in the message that the file does not exist.
void View_Result_File(const std::string& extension, const std::optional<std::string>& given) {
    // A name given blank (the restraints field left empty) stays blank.
    std::string name = given ? ft::trimmed(*given) : ft::trimmed(Cfl_Form_Data.Code) + "." + ft::trimmed(extension);
    if (name.size() > 80) name.resize(80);
    if (!exists(name)) {
        odx::Show_Info("The file " + name + " does not exist!");
        return;
    }
    quandrel::View_Until_Closed("Valsum Text Editor", name, true);
    gui::WDialogSelect(Form_Dialog);
}

// The separator has to be known before the argument is split. Without an argument
// Code_With_Directory stays blank, and Wvalsum_Main then skips the reading.
void Read_Cfl_Command_Line(int argc, char** argv) {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    f.Command_Line_File.clear();
    f.Code_With_Directory.clear();
    f.Separator = gui::IOsDirSeparator();
    if (argc > 1) {
        quandrel::Split_Command_Line_File(argv[1], f.Separator, f.Command_Line_File, f.Code_With_Directory, f.Code);
    }
}

void Open_Bond_Valence_Window() {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    std::vector<std::string> faults;
    // The window's menu and dialogs are named by number, so their resources are loaded first.
    // Faults found in them go to stderr and do not stop the start.
    gui::load_resources(gui::resources::wvalsum(), &faults);
    for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
    gui::MainWindowOptions o;
    o.title = "Valsum GUI-Interface";
    o.width = gui::WInfoScreen(gui::ScreenWidth) * 4 / 5;
    o.height = gui::WInfoScreen(gui::ScreenHeight) * 4 / 5;
    o.menu = 30001;
    gui::WindowOpen(o);
    gui::WDialogLoad(Form_Dialog);
    gui::WindowClientDialog(Form_Dialog);
    gui::WDialogSelect(Form_Dialog);
    gui::IOsVariable("KORVANE", f.Suite_Directory);
}

// The order of start-up matters: the window call fetches Suite_Directory, from which the Windows
// settings path is built, that path is needed for the VESTA line, and Line_Break must be set
// before a file from the command line fills the operator list.
void Wvalsum_Main(int argc, char** argv) {
    Cfl_Form_Data_Type& f = Cfl_Form_Data;
    Read_Cfl_Command_Line(argc, argv);
    Open_Bond_Valence_Window();
    const int system = gui::IOsSystem();
    f.Platform_Tag = system == gui::OsWindows ? "WIND" : system == gui::OsLinux ? "LINU" : "MACO";
    f.Separator = gui::IOsDirSeparator();
    const std::string sep(1, f.Separator);
    if (f.Platform_Tag == "WIND") {
        f.Settings_File = ft::is_blank(f.Suite_Directory) ? "korvbar.set" : ft::trimmed(f.Suite_Directory) + sep + "korvbar.set";
    } else {
        std::string home;
        gui::IOsVariable("HOME", home);
        f.Settings_File = ft::trimmed(home) + sep + ".qvt" + sep + "korvbar.set";
        // The operator list's line break off Windows.
        f.Line_Break = "\r ";
    }
    read_vesta_path();
    if (!ft::is_blank(f.Code_With_Directory)) Read_Cfl_Into_Form();
    gui::WMessageEnable(gui::FieldChanged, true);
    bool running = true;
    while (running) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // A viewer or another dialog may have been selected since the last message, and the
        // handlers below address fields of the form.
        gui::WDialogSelect(Form_Dialog);
        // Tested ahead of CloseRequest, so a message that belongs to a viewer does not reach the
        // test that ends the program.
        if (gui::WViewerClosed(type, m)) continue;
        if (type == gui::CloseRequest) break;
        if (type == gui::PushButton) {
            if (m.value1 == 9) help(true);
            else if (m.value1 == 1043) show_operators();
            else Select_Cfl_Working_Directory();
            continue;
        }
        if (type == gui::FieldChanged) {
            Update_Cfl_Grid_Rows(m.value1);
            continue;
        }
        if (type != gui::MenuSelect) continue;
        switch (m.value1) {
            case ids::cmd_new:
                Reset_Cfl_Form_Data();
                Fill_Cfl_Form();
                break;
            case ids::cmd_open:
                Reset_Cfl_Form_Data();
                // A cancelled choice leaves Code blank after the reset, and then nothing is read.
                Select_Cfl_File();
                if (!ft::is_blank(f.Code)) Read_Cfl_Into_Form();
                break;
            case ids::cmd_import_cif:
                Reset_Cfl_Form_Data();
                Import_Cif_File();
                if (!ft::is_blank(f.Code)) Read_Cfl_Into_Form();
                break;
            case ids::cmd_save:
                Check_Cfl_Form();
                if (!f.Check_Failed) Write_Cfl_File();
                break;
            case ids::cmd_save_as:
                Check_Cfl_Form();
                if (!f.Check_Failed) Write_Cfl_File_As();
                break;
            case ids::cmd_run:
                Check_Cfl_Form();
                if (!f.Check_Failed) {
                    // Valsum works from the saved file, so saving comes first; the run blocks, so
                    // <code>.bvs is not looked for before the program has ended.
                    Write_Cfl_File();
                    Run_Valsum("valsum");
                    View_Result_File("bvs");
                }
                Read_Cfl_Into_Form();
                break;
            case ids::cmd_run_vesta:
                if (!ft::is_blank(f.Vesta_Path)) Run_Vesta();
                break;
            case ids::cmd_bvs_files: View_Result_File("bvs"); break;
            case ids::cmd_restraints_file: View_Result_File("", ft::trimmed(f.Restraints_File)); break;
            case ids::cmd_summary_file: View_Result_File("", ft::trimmed(f.Code) + "_sum.bvs"); break;
            case ids::cmd_help: help(false); break;
            case ids::cmd_file_exit:
            case ids::cmd_exit: running = false; break;
            default: break;
        }
    }
    gui::WMessageEnable(gui::FieldChanged, false);
    gui::WindowClose();
}

}  // namespace wvalsum
