// wtensora's main window: start-up, the event loop and the commands that write the input,
// run Tensora and show its files.
#include <cstdio>

#include "gui/kit.h"
#include "gui/dialogs/kit_resources.h"
#include "quandrel/window_shared.h"
#include "text/fixed_text.h"
#include "wtensora/wtensora.h"
#include "wtensora_ids.h"
#include "wtensora_resources.h"

namespace wtensora {

namespace {

namespace ft = odx::ftext;
namespace ids = wtensora_ids;

}  // namespace

// Resource faults go to stderr and do not stop the start-up. Form_Dialog is loaded before it
// becomes the window's client dialog and the selected one, so code that touches the form has to
// run after this function.
void Open_Main_Window() {
    std::vector<std::string> faults;
    gui::load_resources(gui::resources::wtensora(), &faults);
    for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    gui::MainWindowOptions o;
    o.title = "wtensora Interface";
    o.width = gui::WInfoScreen(gui::ScreenWidth) * 4 / 5;
    o.height = gui::WInfoScreen(gui::ScreenHeight) * 4 / 5;
    o.menu = 30001;
    o.toolbar = 30101;
    o.status_parts = 3;
    gui::WindowOpen(o);
    // The products are taken before the division by 100, since 60 / 100 alone would be 0 in
    // integers. On a screen 1920 wide, o.width is 1536 and the first two parts get 921 and 460.
    gui::WindowStatusBarWidths({o.width * 60 / 100, o.width * 30 / 100, -1});
    gui::WDialogLoad(Form_Dialog);
    gui::WindowClientDialog(Form_Dialog);
    gui::WDialogSelect(Form_Dialog);
    Smb_Form_Data.Short_Output = 0;
}

namespace {

// Does nothing while Suite_Directory is blank. With the directory /opt/q, the separator '/' and a
// tag other than WIND, the path becomes /opt/q/Html/tensora.html.
void help() {
    const Smb_Form_Data_Type& f = Smb_Form_Data;
    if (ft::is_blank(f.Suite_Directory)) return;
    const std::string sep(1, f.Separator);
    const std::string dir = ft::trimmed(f.Suite_Directory);
    gui::WHelpFile(f.Platform_Tag == "WIND" ? dir + sep + "Help" + sep + "tensora.chm"
                                            : dir + sep + "Html" + sep + "tensora.html");
}

}  // namespace

// Code_With_Directory stands in only when Code is blank. The call blocks until the program ends,
// so the arrow cursor comes back after the run and cmd_run can open the listing straight
// afterwards.
void Run_Tensora(const std::string& program) {
    const Smb_Form_Data_Type& f = Smb_Form_Data;
    std::string code = ft::trimmed(ft::is_blank(f.Code) ? f.Code_With_Directory : f.Code);
    if (code.size() > 80) code.resize(80);
    gui::WCursorShape(gui::CursorBusy);
    gui::IOsCommand(program + " " + code, gui::ProcHidden | gui::ProcBlocked);
    gui::WCursorShape(gui::CursorArrow);
}

void View_Code_File(const std::string& extension) {
    std::string name = ft::trimmed(Smb_Form_Data.Code) + "." + extension;
    if (name.size() > 80) name.resize(80);
    int handle = 0;
    gui::WindowOpenViewer(handle, "Tensora Text Editor", name, gui::EditFileOptions{gui::EditModify, {}, {}, {}, {}});
    // The editor holds the program until it is closed: every other event is dropped, and a
    // close request of the main window closes the editor only.
    gui::WMessageUntilClose();
    // The wait above ends on a close request, so the child window is closed here through the
    // handle that WindowOpenViewer filled in.
    gui::WindowCloseChild(handle);
    gui::WDialogSelect(Form_Dialog);
}

// Both fields are cleared first, so without an argument Code_With_Directory stays blank and
// Wtensora_Main skips reading an input. The split uses f.Separator, which must therefore be set
// before this call.
void Read_Command_Line_Code(int argc, char** argv) {
    Smb_Form_Data_Type& f = Smb_Form_Data;
    f.Command_Line_File.clear();
    f.Code_With_Directory.clear();
    if (argc > 1) quandrel::Split_Command_Line_File(argv[1], f.Separator, f.Command_Line_File, f.Code_With_Directory, f.Code);
}

void Wtensora_Main(int argc, char** argv) {
    Smb_Form_Data_Type& f = Smb_Form_Data;
#if defined(_WIN32)
    f.Platform_Tag = "WIND";
    f.Separator = '\\';
#elif defined(__linux__)
    f.Platform_Tag = "LINU";
#else
    f.Platform_Tag = "MACO";
#endif
    Read_Command_Line_Code(argc, argv);
    Open_Main_Window();
    gui::IOsVariable("KORVANE", f.Suite_Directory);
    f.Suite_Directory = f.Suite_Directory.substr(0, std::min<std::size_t>(150, f.Suite_Directory.size()));
    if (!ft::is_blank(f.Code_With_Directory)) Read_Smb_Into_Form();
    gui::WMessageEnable(gui::FieldChanged, true);
    bool running = true;
    while (running) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        gui::WDialogSelect(Form_Dialog);
        // Has to precede the CloseRequest test: a message claimed as a viewer's closing is
        // consumed here and cannot end the loop.
        if (gui::WViewerClosed(type, m)) continue;
        if (type == gui::CloseRequest) break;
        if (type == gui::PushButton) {
            // Button 9 is help; any other button selects the working directory, so a new button
            // needs its own branch.
            if (m.value1 == 9) help();
            else Select_Working_Directory();
            continue;
        }
        if (type == gui::FieldChanged) {
            Update_Atom_Rows(m.value1);
            continue;
        }
        if (type != gui::MenuSelect) continue;
        switch (m.value1) {
            case ids::cmd_new:
                Reset_Form_Data();
                Fill_Form();
                break;
            case ids::cmd_open:
                Reset_Form_Data();
                Select_Input_File();
                Read_Smb_Into_Form();
                break;
            case ids::cmd_save:
                // Check_Form gives its verdict through f.Check_Failed, which must be read after
                // the call and before anything is written.
                Check_Form();
                if (!f.Check_Failed) Write_Smb_File();
                break;
            case ids::cmd_save_as:
                Check_Form();
                if (!f.Check_Failed) Write_Smb_File_As();
                break;
            // The order matters: a failed check leaves the input file untouched, and the form is
            // written before the run so that Tensora works on the current values.
            case ids::cmd_run:
                Check_Form();
                if (f.Check_Failed) break;
                Write_Smb_File();
                Run_Tensora("tensora");
                View_Code_File("tsr");
                break;
            case ids::cmd_tsr_files:
            case ids::cmd_results: View_Code_File("tsr"); break;
            case ids::cmd_kv_files: View_Code_File("kv"); break;
            case ids::cmd_input: View_Code_File("smb"); break;
            case ids::cmd_help: help(); break;
            case ids::cmd_file_exit:
            // A break here leaves only the switch, so the flag is what ends the loop.
            case ids::cmd_exit: running = false; break;
            default: break;
        }
    }
    // Both ways out, the close request and the exit commands, arrive here.
    gui::WMessageEnable(gui::FieldChanged, false);
    gui::WindowClose();
}

}  // namespace wtensora
