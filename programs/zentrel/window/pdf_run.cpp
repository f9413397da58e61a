#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/os/kit_os.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/profile_file_reader.h"
#include "zentrel/preferences.h"
#include "zentrel/window/pdf_export_commands.h"
#include "zentrel/window/run_dialogs.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;
namespace fs = std::filesystem;

namespace {

// The menu's steps around a run: the window emptied, the profile file shown or the
// error box, the plot rebuilt.
void run_and_show(std::string file) {
    Set_PlotMode_None();
    int ierr = -1;
    Run_Pdf_Program_And_Load_Prf(file, ierr);
    if (ierr != 0) Show_Error_Box("Error loading PRF file ...");
    else Show_Loaded_Prf();
    Plot_ReMake();
}

}  // namespace

void Run_Pdf_Program_And_Load_Prf(std::string& file, int& ierr) {
    ierr = -1;
    file = ftext::trimmed(file);
    // The program is given the bare name: it runs in the folder of the file, where its
    // profile file is then read.
    if (const auto k = file.rfind(Path_Sep); k != std::string::npos) {
        if (k > 0) gui::IOsDirChange(file.substr(0, k));
        file = file.substr(k + 1);
    }
    const auto dot = file.rfind('.');
    const std::string prf = (dot == std::string::npos ? file : file.substr(0, dot)) + ".prf";
    // The program of the suite folder. A name with a blank, of the file or of the
    // program's path, is one argument: unquoted, the command interpreter would split it at
    // the blank and start no program, or give it a file that does not exist, and no profile
    // file would be made. The line is not cut at 256 characters: a cut line would name
    // another file or none.
    const std::string program =
        ftext::trimmed(Environment_Preferences.suite_directory) + Path_Sep + ftext::trimmed(Pdf_Program);
    const auto word = [](const std::string& w) { return w.find(' ') != std::string::npos ? "\"" + w + "\"" : w; };
    const std::string prefix = ftext::trimmed(Environment_Preferences.console_prefix);
    gui::IOsCommand((prefix.empty() ? "" : prefix + " ") + word(program) + " " + word(file) + " calcp", gui::ProcBlocked);
    if (nperfiles + 1 > Max_Store_Slots) {
        Show_Error_Box("The maximum number of profiles has been attained!");
        return;
    }
    ++nperfiles;
    const std::size_t n = std::size_t(nperfiles);
    int read = 0;
    std::string message;
    Read_Prf_File(prf, Store_Pattern[n], Store_Profile[n], read, message);
    Set_XSpace(ftext::trimmed(Store_Pattern[n].scattering_variable), "PRF");
    if (read != 0) {
        Show_Error_Box(ftext::trimmed(message).rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format");
        --nperfiles;
        return;
    }
    ierr = 0;
}

bool Pdf_Run_Command(int id) {
    switch (id) {
        case ids::cmd_run_pairvex: {
            std::string name;
            gui::WSelectFile("Select a CFL file (*.cfl)|*.cfl|", gui::LoadDialog, name, "Run Pairvex program");
            if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return true;
            name = ftext::trimmed(name.substr(0, name.find('\0')));
            if (!name.empty()) run_and_show(name);
            return true;
        }
        case ids::cmd_prepare_a_cfl_file_for_pairvex: {
            std::string file;
            bool run = false;
            Write_Pdf_Cfl_File(file, run);
            if (run && !file.empty()) run_and_show(file);
            return true;
        }
        default: return false;
    }
}

}  // namespace zentrel
