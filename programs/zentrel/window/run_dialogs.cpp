#include "zentrel/window/run_dialogs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/os/kit_os.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/graphics/plot_draw.h"
#include "zentrel/graphics/plot_modes.h"
#include "zentrel/plot_state.h"
#include "zentrel/preferences.h"
#include "zentrel/profile_file_reader.h"
#include "zentrel/window/zentrel_window.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

#include "zentrel_ids.h"

namespace ids = zentrel_ids;

namespace zentrel {

namespace ftext = odx::ftext;
namespace fs = std::filesystem;

namespace {

// A file chosen in the kit's open dialog, blank when cancelled.
std::string choose_file(const std::string& filter, const std::string& title, const std::string& proposed) {
    std::string name = proposed;
    gui::WSelectFile(filter, gui::LoadDialog, name, title);
    if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return "";
    return ftext::trimmed(name.substr(0, name.find('\0')));
}

std::string without_directory(const std::string& s) {
    const auto k = s.rfind(Path_Sep);
    return k == std::string::npos ? s : s.substr(k + 1);
}
std::string quoted_if_blank(const std::string& s) { return s.find(' ') != std::string::npos ? "\"" + s + "\"" : s; }

// A word of the one-line script as its interpreter reads it: for the shell, in single
// quotes whenever it holds more than plain name characters (so that no blank, "$" or
// backquote of a file name is interpreted); for the Windows interpreter, in double
// quotes when it holds a blank.
std::string script_word(const std::string& s, bool shell) {
    if (!shell) return quoted_if_blank(s);
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-=:,%@") ==
                          std::string::npos)
        return s;
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Whether the control file names its own data: "NPATT" in its first four lines, or a job
// code of magnitude 2 or 3 on the line that follows a "!Job" line among the first six.
bool names_its_own_data(const std::string& file) {
    {
        std::ifstream in(file);
        std::string l;
        for (int i = 0; i < 4 && std::getline(in, l); ++i)
            if (l.substr(0, 256).find("NPATT") != std::string::npos) return true;
    }
    std::ifstream in(file);
    std::string l;
    for (int i = 0; i < 6 && std::getline(in, l); ++i) {
        if (l.substr(0, 256).find("!Job") == std::string::npos) continue;
        std::string next;
        if (!std::getline(in, next)) break;
        std::istringstream words(next);
        int job = 0;
        if (words >> job && (std::abs(job) == 2 || std::abs(job) == 3)) return true;
    }
    return false;
}

bool windowed_engine(std::string name) {
    name = ftext::trimmed(name);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") name.resize(name.size() - 4);  // substr from size()-4 of a short name would throw out_of_range
    return without_directory(name) == "korvwin";
}

bool get_checked(int field) {
    bool b = false;
    gui::WDialogGetCheckBox(field, b);
    return b;
}

// The command 40135: the window emptied, the engine run, its profile file shown.
void run_engine_command() {
    Set_PlotMode_None();
    int ierr = -1;
    Run_Engine_And_Load_Prf(ierr);
    if (ierr != 0) {
        Show_Error_Box("Error loading PRF file ...");
    } else {
        Show_Loaded_Prf();
    }
    Plot_ReMake();
}

// The toolbar command 40161: the dialog, then the engine of the preferences, waited for.
void sequential_command() {
    std::string command, message;
    int ierr = -1;
    Sequential_Run_Dialog(command, ierr, message);
    if (ierr != 0) {
        if (ftext::trimmed(message) != "Cancelled") Show_Error_Box(ftext::trimmed(message));
        return;
    }
    // A suite folder with a blank stays one word of the command line.
    const std::string line = quoted_if_blank(ftext::trimmed(Environment_Preferences.suite_directory) + Path_Sep +
                                             ftext::trimmed(Environment_Preferences.engine_executable)) +
                             " " + ftext::trimmed(command);
    gui::IOsCommand(line, gui::ProcBlocked);
}

}  // namespace

void Sequential_Run_Dialog(std::string& command, int& ierr, std::string& message) {
    gui::WDialogLoad(151);
    gui::WDialogPutInteger(1401, 1);
    gui::WDialogPutInteger(1402, 2);
    // Centred and semi-modeless: the root window's commands wait until it is closed.
    gui::WDialogPlace(gui::DialogCentred);
    gui::WDialogShow(gui::SemiModeless);
    int answer = 2;
    for (;;) {
        int type = 0;
        gui::Win_Message m;
        gui::WMessage(type, m);
        // Only the push buttons act; a close request of the dialog or the main window is dropped
        // (the end of all input, in a session that runs out of it, stands for Cancel).
        if (type == gui::CloseRequest && gui::WMessageInputEnded()) break;
        if (type == gui::Expose && m.win != 151) Plot_Repaint();
        if (type != gui::PushButton || m.win != 151) continue;
        gui::WDialogSelect(151);
        if (m.value1 == 1 || m.value1 == 2) {
            answer = m.value1;
            break;
        }
        if (m.value1 == 1400) {
            std::string f = choose_file("Input PCR File (*.pcr)|*.pcr|", "Select PCR file", " ");
            gui::WDialogSelect(151);
            if (f.empty()) continue;
            if (const auto dot = f.rfind('.'); dot != std::string::npos) f.resize(dot);
            const std::string tag = ftext::trimmed(Op_System);
            if (tag == "WIND") Sequential_Script_Name = f + "_KVseq.bat";
            else if (tag == "LINU" || tag == "MACO") Sequential_Script_Name = f + "_KVseq.sh";
            gui::WDialogPutString(1326, f);
        } else if (m.value1 == 1711) {
            std::string f = choose_file("Input temp File |*.*|", "Select Temperature file", " ");
            gui::WDialogSelect(151);
            if (f.empty()) continue;
            // The name without its directory, whichever separator the dialog gave.
            if (const auto k = f.find_last_of(std::string{'\\', Path_Sep}); k != std::string::npos) f = f.substr(k + 1);
            gui::WDialogPutString(1674, f);
        }
    }
    gui::WDialogSelect(151);
    if (answer != 1) {
        gui::WDialogUnload();
        message = "Cancelled";
        ierr = -1;
        return;
    }
    std::string pcr, code, temperatures;
    int first = 1, last = 2;
    gui::WDialogGetString(1326, pcr);
    gui::WDialogGetString(1407, code);
    gui::WDialogGetInteger(1401, first);
    gui::WDialogGetInteger(1402, last);
    gui::WDialogGetString(1674, temperatures);
    // The file names are given as typed; one that holds a blank is one word of the
    // command line (in double quotes, which the kit's command call removes).
    const std::string names[3] = {ftext::trimmed(pcr), ftext::trimmed(code), ftext::trimmed(temperatures)};
    // Each step appends to the text so far without its trailing blanks: an empty field
    // adds no word.
    const auto compose = [&](auto word) {
        std::string c = "seq";
        const auto add = [&c](const std::string& piece) { c = ftext::trimmed(c) + piece; };
        add(" " + word(names[0]));
        add(" " + word(names[1]));
        add(" " + rt::format("(I6)", first));
        add(" " + rt::format("(I6)", last));
        for (int box : {1403, 1404, 1405, 1406, 1710}) add(get_checked(box) ? " Y" : " N");
        if (!names[2].empty()) add(" -temp " + word(names[2]));
        return c;
    };
    command = compose([](const std::string& w) { return w.empty() ? w : quoted_if_blank(w); });
    const bool shell = ftext::trimmed(Op_System) != "WIND";
    const std::string script_line =
        compose([shell](const std::string& w) { return w.empty() ? w : script_word(w, shell); });
    const bool script = get_checked(1736);
    gui::WDialogUnload();
    if (script && !Sequential_Script_Name.empty()) {
        // Kept whole: a name cut at 60 characters would put the script elsewhere.
        std::ofstream out(Sequential_Script_Name, std::ios::trunc);
        if (out) out << "korvcon " << ftext::trimmed(script_line) << '\n';
    }
    ierr = 0;
    message.clear();
}

void Show_Loaded_Prf() {
    Set_PlotMode_Single();
    ProfilePRFloaded = true;
    int flag = 0;
    std::string message;
    Check_Profile_XSpace(Store_Pattern[std::size_t(nperfiles)], Store_Profile[std::size_t(nperfiles)], flag, message);
    if (flag != 0) {
        Show_Error_Box(ftext::trimmed(message));
        Set_PlotMode_None();
        ProfilePRFloaded = false;
    }
}

bool Load_Prf_Into_Next_Slot(const std::string& prf) {
    if (nperfiles + 1 > Max_Store_Slots) {
        Show_Error_Box("The maximum number of profiles has been attained!");
        return false;
    }
    ++nperfiles;
    const std::size_t n = std::size_t(nperfiles);
    int read = 0;
    std::string message;
    Read_Prf_File(prf, Store_Pattern[n], Store_Profile[n], read, message);
    if (read != 0) {
        Show_Error_Box(ftext::trimmed(message).rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format");
        --nperfiles;
        return false;
    }
    return true;
}

void Run_Engine_And_Load_Prf(int& ierr) {
    ierr = -1;
    const std::string chosen =
        choose_file("Input PCR File|*.pcr;*.new|", "Korvane Program", Last_Pcr_File.substr(0, std::min<std::size_t>(256, Last_Pcr_File.size())));
    if (chosen.empty()) return;
    const bool own_data = names_its_own_data(chosen);
    const auto dot = chosen.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = chosen.substr(dot + 1);
        if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
            std::error_code ec;
            fs::copy_file(chosen, chosen.substr(0, dot) + ".pcr", fs::copy_options::overwrite_existing, ec);
        }
    }
    std::string code = dot == std::string::npos ? chosen : chosen.substr(0, dot);
    std::string data;
    if (!own_data) {
        if (fs::exists(code + ".dat")) {
            data = code;
            Last_Data_File = code + ".dat";
        } else if (fs::exists(code + ".int")) {
            data = code;
            Last_Data_File = code + ".int";
        } else {
            data = choose_file("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                               "Korvane Program", Last_Data_File);
            if (data.empty()) return;
            Last_Data_File = data;
        }
    }
    // The engine is given bare names: it runs in the folder of the control file, so that
    // it reads that file and leaves its profile file where it is read back (and not an
    // older one of the same name in another folder).
    std::string folder;
    if (const auto k = code.rfind(Path_Sep); k != std::string::npos && k > 0) {
        folder = code.substr(0, k);
        gui::IOsDirChange(folder);
    }
    code = without_directory(code);
    // A data file of another folder keeps its folder: cut to its bare name, it would be
    // looked for in the control file's folder, where the engine runs, and the run would
    // fail or refine another file of that name.
    if (const auto k = data.rfind(Path_Sep); k == std::string::npos || data.substr(0, k) == folder)
        data = without_directory(data);
    Last_Pcr_File = code + ".pcr";
    std::string prf = code + ".prf";
    const std::string engine = ftext::trimmed(Environment_Preferences.engine_executable);
    std::string line;
    if (windowed_engine(engine)) {
        line = engine + " " + quoted_if_blank(code);
        if (!data.empty()) line += " " + quoted_if_blank(data);
    } else {
        line = ftext::trimmed(Environment_Preferences.console_prefix);
        line += (line.empty() ? "" : " ") + engine + " " + quoted_if_blank(code);
        if (!data.empty()) line += " " + quoted_if_blank(data);
        line += " lprompt";
    }
    gui::IOsCommand(line, gui::ProcBlocked);
    if (!fs::exists(prf)) prf = code + "_1.prf";
    if (!Load_Prf_Into_Next_Slot(prf)) return;
    ierr = 0;
}

bool Run_Command(int id) {
    switch (id) {
        case ids::cmd_run_korvane: run_engine_command(); return true;
        case ids::cmd_run_korvane_sequential_refinement: sequential_command(); return true;
        default: return false;
    }
}

}  // namespace zentrel
