// The generic graphics mode: its window with menu and toolbar, the start screen, the event
// loop, the commands and the file dialog.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "generic/generic_graph.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "messages/messages.h"
#include "text/fixed_text.h"
#include "zentrel/preferences.h"
#include "zentrel/zentrel_state.h"
#include "zentrel_generic_resources.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace {

constexpr int Generic_Menu = 30004;
constexpr int Generic_Toolbar = 30108;

// The mode's resources, unless the kit holds them already.
void load_generic_resources() {
    // Both must be present to skip the load: the template 175 that the .seq dialog opens and the
    // menu given to the mode's window. If either is absent the whole set is loaded.
    if (gui::model().dialog_templates.count(175) && gui::model().menus.count(Generic_Menu)) return;
    gui::load_resources(gui::resources::zentrel_generic());
}

// Needs Generic_Window to be open already. The window is selected first so that the full-window
// area, the 0 to 1 units and colour 0 as white (255, 255, 255) are set for it.
void white_window() {
    gui::IGrSelect(gui::SelectWindow, Generic_Graph.Generic_Window);
    gui::IGrPaletteRGB(gui::ColourBits24);
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
    gui::IGrPaletteRGB(0, 255, 255, 255);
}

// The four characters from the last ".", in lower case.
std::string extension_of(const std::string& name) {
    // The last dot counts: "run.1.GDF" gives ".gdf". A name without a dot gives an empty string,
    // which read_by_extension refuses.
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string e = name.substr(dot, 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented letters have where char is signed.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// read_file matters only for .seq: true parses the file, false reopens the column dialog on the
// blocks and lines kept from the last parse. Any status other than 0 keeps the callers from
// plotting.
void read_by_extension(bool read_file, int& status) {
    const std::string ext = extension_of(Generic_Graph.Generic_File);
    if (ext == ".gdf") {
        Read_Generic_File(Generic_Graph.Generic_File, status);
    } else if (ext == ".seq") {
        Read_Seq_File(Generic_Graph.Generic_File, read_file, status);
    } else {
        odx::Show_Error("Incompatible format for Graphics representation!");
        status = 1;
    }
}

void redraw() {
    gui::IGrSelect(gui::SelectWindow, Generic_Graph.Generic_Window);
    if (Generic_Graph.N_Plots < 1)
        Draw_Generic_Start_Screen();
    else
        Generic_Draw_Plot();
}

}  // namespace

// Draws into whichever window is current, so callers select the mode's window beforehand, as
// redraw and white_window do.
void Draw_Generic_Start_Screen() {
    gui::IGrArea(0.0, 0.0, 1.0, 1.0);
    gui::IGrUnits(0.0, 0.0, 1.0, 1.0);
    gui::IGrAreaClear();
    gui::IGrColourName("Blue");
    gui::IGrCharJustify(gui::JustifyCentre);
    gui::WGrTextFont(101, 1, 0.05, 0.07);
    // The main program's name, version and date, as its own start screen shows them.
    gui::IGrCharOut(0.5, 0.6, odx::ftext::trimmed(Prog_Name));
    gui::WGrTextFont(101, 3, 0.02, 0.04);
    gui::IGrCharOut(0.5, 0.5, "Generic Graphics Mode");
    gui::WGrTextFont(101, 1, 0.015, 0.03);
    gui::IGrCharOut(0.5, 0.2, odx::ftext::trimmed(Prog_Version) + "  " + odx::ftext::trimmed(Prog_Date));
    // No text follows here; the call leaves font setting 0 instead of 1 in force for later
    // drawing.
    gui::WGrTextFont(101, 0, 0.015, 0.03);
}

// Status 1 means cancelled or unreadable. Cancelling leaves Generic_File as it was, so Reload
// still refers to the earlier file; a failed read has already replaced the name.
void Open_Generic_File(int& status) {
    status = 0;
    std::error_code ec;
    // With the error code argument a failing current_path returns an empty path instead of
    // throwing.
    std::string name = std::filesystem::current_path(ec).string() + Path_Sep + ".gdf";
    gui::WSelectFile("Generic Data Files|*.gdf;*.seq|", gui::LoadDialog, name, "Generic Data Files");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) {
        status = 1;
        return;
    }
    Generic_Graph.Generic_File = name;  // held whole: a folder may be as long as the disk allows
    read_by_extension(true, status);
}

void Release_Seq_Tables() {
    Seq_Import = Seq_Import_State{};
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<std::string>().swap(Generic_File_Lines);
}

// Status 0 means done, 1 a cancelled or failed open or reload, and -1 that the window is closed
// and the mode must end.
void Generic_Menu_Command(int command, int& status) {
    status = 0;
    auto& g = Generic_Graph;
    switch (command) {
        case ids::cmd_postscript_file_ps: Generic_Export_Graphics("ps"); break;
        case ids::cmd_enhanced_windows_metafile_emf: Generic_Export_Graphics("emf"); break;
        case ids::cmd_reload:
            // With no file yet, Reload acts as Open; a successful choice then goes on to the
            // drawing below.
            if (g.Generic_File.empty()) {
                Open_Generic_File(status);
                if (status != 0) return;
            } else {
                // A generic data file is read again; sequential results only show the dialog.
                read_by_extension(false, status);
            }
            if (status == 0) {
                gui::IGrSelect(gui::SelectWindow, g.Generic_Window);
                Generic_Draw_Plot();
            }
            break;
        case ids::cmd_open:
            Open_Generic_File(status);
            if (status == 0) {
                gui::IGrSelect(gui::SelectWindow, g.Generic_Window);
                Generic_Draw_Plot();
            }
            break;
        case ids::cmd_generic_file_print: Generic_Print_Plot(); break;
        case ids::cmd_close:
            Release_Seq_Tables();
            gui::IGrSelect(gui::SelectWindow, g.Generic_Window);
            gui::IGrAreaClear();
            white_window();
            // The reset leaves no curves, so a later Expose or Resize also brings up the start
            // screen through redraw.
            Reset_Generic_Graph();
            Draw_Generic_Start_Screen();
            break;
        case ids::cmd_generic_file_exit:
            Release_Seq_Tables();
            gui::WindowCloseChild(g.Generic_Window);
            status = -1;
            break;
        case ids::cmd_generic_options_preferences:
            // Calling an empty std::function throws, so the command does nothing here until a
            // dialog has been set.
            if (Generic_Preferences_Dialog) Generic_Preferences_Dialog(g.Generic_Window);
            // White again and the mode's window current; the plot waits for the next redraw.
            gui::IGrPaletteRGB(0, 255, 255, 255);
            gui::IGrSelect(gui::SelectWindow, g.Generic_Window);
            break;
        default: break;
    }
}

// Without a value the start screen is drawn; true asks for a file at once; false draws nothing
// until the first Resize or Expose. The call returns only when the mode is left.
void Generic_Graphics_Mode(std::optional<bool> open_file) {
    load_generic_resources();
    auto& g = Generic_Graph;
    gui::ChildWindowOptions o;
    o.x = 0;
    o.y = 0;
    o.width = 1000;
    o.height = 600;
    o.flags = 7;
    o.title = "Generic Graphics on Zentrel";
    o.menu = Generic_Menu;
    o.toolbar = Generic_Toolbar;
    gui::WindowOpenChild(g.Generic_Window, o);
    white_window();
    Reset_Generic_Graph();
    if (!open_file) {
        Draw_Generic_Start_Screen();
    } else if (*open_file) {
        int status = 0;
        Open_Generic_File(status);
        if (status == 0) {
            gui::IGrSelect(gui::SelectWindow, g.Generic_Window);
            Generic_Draw_Plot();
        }
    }
    for (;;) {
        int kind = 0;
        gui::Win_Message m;
        gui::WMessage(kind, m);
        switch (kind) {
            case gui::MenuSelect: {
                int status = 0;
                Generic_Menu_Command(m.value1, status);
                // Status 1 is ignored here: a failed command leaves the mode running.
                if (status == -1) return;
                break;
            }
            case gui::Resize:
            case gui::Expose: redraw(); break;
            case gui::CloseRequest:
                // Only the mode's own close box leaves it (or the end of all input); the
                // main window's close request waits until the mode is left.
                if (m.win == g.Generic_Window || gui::WMessageInputEnded()) {
                    gui::WindowCloseChild(g.Generic_Window);
                    return;
                }
                break;
            default: break;
        }
    }
}

}  // namespace zentrel
