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

// The program in the suite folder; otherwise the name the kit finds beside Zentrel or
// along PATH (lower case as installed); blank when there is none.
std::string pdf_program_path() {
    const std::string suite = ftext::trimmed(Environment_Preferences.suite_directory);
    const std::string name = ftext::trimmed(Pdf_Program);
    if (!suite.empty() && fs::exists(suite + Path_Sep + name)) return suite + Path_Sep + name;
    if (!gui::find_program(name).empty()) return name;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gui::find_program(lower).empty() ? "" : lower;
}

// The console prefix when its program exists; the program is run directly otherwise.
std::string console_prefix() {
    const std::string prefix = ftext::trimmed(Environment_Preferences.console_prefix);
    const std::vector<std::string> words = gui::command_words(prefix);
    if (words.empty() || gui::find_program(words[0]).empty()) return "";
    return prefix + " ";
}

// The menu's steps around a run: the window emptied, the profile file shown or the
// error box, the plot rebuilt.
void run_and_show(std::string file) {
    Set_PlotMode_None();
    int ierr = -1;
    Run_Pdf_Program_And_Load_Prf(file, ierr);
    if (ierr == -1) {
        Show_Error_Box("Error loading PRF file ...");
    } else if (ierr == 0) {
        Show_Loaded_Prf();
    }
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
    const std::string program = pdf_program_path();
    if (program.empty()) {
        Show_Error_Box("Program not found: " + ftext::trimmed(Pdf_Program));
        ierr = -2;
        return;
    }
    // A name with a blank, of the file or of the program's folder, is one argument.
    const auto word = [](const std::string& w) { return w.find(' ') != std::string::npos ? "\"" + w + "\"" : w; };
    gui::IOsCommand(console_prefix() + word(program) + " " + word(file) + " calcp", gui::ProcBlocked);
    if (!Load_Prf_Into_Next_Slot(prf)) return;
    Set_XSpace(ftext::trimmed(Store_Pattern[std::size_t(nperfiles)].scattering_variable), "PRF");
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
