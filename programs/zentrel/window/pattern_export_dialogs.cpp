/*
 * Exports one selected profile of the shared pattern store to a .dat or .xys file in answer to a
 * menu command. Pattern_Export_Command picks the exporter, which takes the lowest selected slot,
 * gets a path from export_name and passes both to the writer, whose message goes to an error box
 * when it returns false. An empty path ends the export silently. The .xys route first runs a modal
 * dialog for the x limits and two more numbers.
 */
#include <filesystem>
#include <string>

#include "gui/kit.h"
#include "text/fixed_text.h"
#include "zentrel/analysis/pattern_exports.h"
#include "zentrel/plot_state.h"
#include "zentrel/window/pdf_export_commands.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

// The lowest selected slot; 0 when none is selected.
int selected_slot() {
    // Slots count from 1, which leaves 0 free to mean none; with slots 2 and 5 selected the result
    // is 2.
    for (int i = 1; i <= nperfiles; ++i)
        if (Profile_Selected[std::size_t(i)] != 0) return i;
    return 0;
}

// A save-mode file choice with the extension added to a name without "." and the
// overwrite question; blank when withdrawn.
std::string export_name(const std::string& filter, const std::string& extension, const std::string& question) {
    std::string name;
    gui::WSelectFile(filter, gui::SaveDialog, name, "Export Pattern File");
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return "";
    // Cuts the name at the first NUL; without one, find gives npos and substr keeps it whole.
    name = Export_File_Name(ftext::trimmed(name.substr(0, name.find('\0'))), extension);
    std::error_code ec;
    // With the error_code overload a failed check does not throw but counts as "not there", so no
    // question is asked.
    if (std::filesystem::exists(name, ec) && !Ask_Zentrel_Yes_No(question, "The file exist,\rDo you want overwrite it?"))
        return "";
    return name;
}

double real_field(int field, double v) {
    gui::WDialogGetReal(field, v);
    return v;
}

}  // namespace

void Export_Dat_File() {
    const std::string name =
        export_name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat", "Overwrite DAT file?");
    if (name.empty()) return;
    const int slot = selected_slot();
    if (slot == 0) {
        Show_Error_Box("No profile is selected to be saved!");
        return;
    }
    std::string message;
    if (!Write_Dat_Export(slot, name, message)) Show_Error_Box(message);
}

void Export_Xys_File() {
    const int slot = selected_slot();
    if (slot == 0) {
        Show_Error_Box("No profile is selected to be saved!");
        return;
    }
    const odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(slot)];
    gui::WDialogLoad(183);
    gui::WDialogPutReal(1674, p.xmin);
    gui::WDialogPutReal(1681, p.xmax);
    gui::WDialogPutReal(1685, 0.0);
    gui::WDialogPutReal(1686, 0.0);
    gui::WDialogShow(gui::Modal);
    // Only 1 goes on to the export; a close request leaves the 2, which ends it just as button 2
    // does.
    int answer = 2;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        if (type == gui::CloseRequest && (m.win == 183 || m.win == gui::root_window)) break;
        if (type == gui::PushButton && m.win == 183 && (m.value1 == 1 || m.value1 == 2)) {
            answer = m.value1;
            break;
        }
    }
    // The fields are read while the dialog is still loaded, even after a cancel, when the values
    // are dropped.
    gui::WDialogSelect(183);
    const float xmin = float(real_field(1674, p.xmin)), xmax = float(real_field(1681, p.xmax));
    const float a = float(real_field(1685, 0.0)), b = float(real_field(1686, 0.0));
    gui::WDialogUnload();
    if (answer != 1) return;
    const std::string name = export_name("XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?");
    if (name.empty()) return;
    std::string message;
    if (!Write_Xys_Export(slot, name, xmin, xmax, a, b, message)) Show_Error_Box(message);
}

bool Pattern_Export_Command(int id) {
    if (id != ids::cmd_free_format_file_dat && id != ids::cmd_xy_xys_data_file_xys) return false;
    // With no profiles the command still counts as handled.
    if (nperfiles < 1) return true;
    if (id == ids::cmd_free_format_file_dat) Export_Dat_File();
    else Export_Xys_File();
    return true;
}

}  // namespace zentrel
