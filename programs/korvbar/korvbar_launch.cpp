// Starting programs: the command lines of the suite's console and windowed programs, the
// browser and the document opener; the launchers that pick the best file of the current
// code; the engine run and what runs after it.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/kit.h"
#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "korvbar/korvbar_state.h"
#include "messages/messages.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace korvbar {

namespace {

namespace ft = odx::ftext;

constexpr std::size_t Command_Length = 1024;

std::string code() { return ft::trimmed(Current_File.Code_File); }

// A console program of the suite: the suite directory and the program word. The suite's
// programs are installed under lower-case names, so a word with capitals ("Ardvell") that
// names no file there is taken in lower case, the name the program has. An installed suite
// keeps its programs apart from its data folder: a program that the suite directory does
// not hold is the one of that name beside the running toolbar (or on PATH), so that it
// starts at all; where there is none either, the suite directory's name stands.
std::string console_program(const std::string& word) {
    const std::string& dir = Toolbar_Settings.Suite_Directory;
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (File_Exists(dir + word)) return dir + word;
    if (lower != word && File_Exists(dir + lower)) return dir + lower;
    if (!dir.empty()) {
        const std::string found = gui::find_program(lower);
        if (!found.empty()) return found;
    }
    return dir + lower;
}

// Starts the first candidate that exists; false when none does.
bool start_first(std::string_view program, std::initializer_list<std::string> candidates) {
    for (const std::string& c : candidates) {
        if (File_Exists(c)) {
            Run_Program(program, Start_Normal, File_Argument(c));
            return true;
        }
    }
    return false;
}

bool engine_is_windowed() {
    const std::string& e = Toolbar_Settings.Engine_Program;
    const std::size_t slash = e.find_last_of("/\\");
    const std::string word = slash == std::string::npos ? e : e.substr(slash + 1);
    // The windowed engine's word begins with "w" or, as korvwin, ends in "win": judged by the
    // first letter alone, the suite's own windowed engine would be run as a console program,
    // through the console prefix with the console arguments.
    return !word.empty() && (word[0] == 'w' || word[0] == 'W' ||
                             (word.size() >= 3 && word.compare(word.size() - 3, 3, "win") == 0));
}

// Reads the start of a control file: true when it belongs to a job that needs no data file
// (several patterns, or a job number of absolute value above 1).
bool control_file_is_marked(const std::string& name) {
    std::ifstream in(name);
    std::string record;
    int read = 0;
    while (read < 5 && std::getline(in, record)) {
        ++read;
        const std::string text = record.substr(0, std::min<std::size_t>(20, record.size()));
        if (text.find("NPATT") != std::string::npos) return true;
        if (text.find("!Job") != std::string::npos) {
            std::string next;
            if (!std::getline(in, next)) return false;
            const std::string t = ft::adjustl(next);
            char* end = nullptr;
            const long job = std::strtol(t.c_str(), &end, 10);
            if (end != t.c_str() && std::labs(job) > 1) return true;
        }
    }
    return false;
}

}  // namespace

std::string File_Argument(std::string_view name_text) {
    const std::string name = ft::trimmed(name_text);
    if (name.find(' ') == std::string::npos || name.find('"') != std::string::npos) return name;
    return "\"" + name + "\"";
}

std::string Program_Command(std::string_view name_text, std::string_view arguments, bool console) {
    const std::string name = ft::trimmed(name_text);
    if (name.empty()) return {};
    const std::string args = ft::adjustl(arguments);
    const bool quoted = name.find('"') != std::string::npos;
    std::string command;
    if (console) {
        const std::string prefix = ft::trimmed(Toolbar_Settings.Console_Prefix);
        const std::string& dir = Toolbar_Settings.Suite_Directory;
        command = prefix + " " + (quoted ? dir + name : "\"" + console_program(name) + "\"") + "  " + args;
    } else {
        command = (quoted ? name : "\"" + name + "\"") + "  " + args;
    }
    command = ft::trimmed(command);
    if (command.size() > Command_Length) command.resize(Command_Length);
    return command;
}

void Run_Program(std::string_view name, int start_mode, std::string_view arguments, bool console) {
    // A blank name starts nothing; a start that fails is not reported.
    const std::string word = ft::trimmed(name);
    if (word.empty()) return;
    gui::IOsCommand(Program_Command(word, arguments, console), start_mode);
}

void Open_In_Browser(std::string_view address) {
    const std::string browser = ft::trimmed(Toolbar_Settings.Browser);
    if (browser.empty()) return;
    gui::IOsCommand(browser + "  " + ft::trimmed(address), Start_Normal);
}

namespace {

// The text of an AppleScript string literal: its backslashes and double quotes escaped,
// so that a path cannot end the literal.
std::string apple_script_string(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == '\\' || c == '"') s += '\\';
        s += c;
    }
    return s;
}

}  // namespace

void Open_Document(std::string_view path_text) {
    const std::string path = ft::trimmed(path_text);
    if (Toolbar_Settings.Platform_Tag == "MACO") {
        // macOS: a notice box for a missing file, else the system's opener, each awaited.
        // Both are started directly (no shell reads the path), the path one argument.
        if (!File_Exists(path)) {
            rt::run_program({"osascript", "-e",
                             "display dialog \"File not found:\\n" + apple_script_string(path) +
                                 "\" buttons {\"Okay\"} default button 1 with icon 2"});
            return;
        }
        rt::run_program({"open", path});
        return;
    }
    if (!File_Exists(path)) {
        rt::write_record(rt::screen_unit, "File not found: " + path);
        rt::flush(rt::screen_unit);
        return;
    }
    // The desktop's opener shows the document in its viewer ("open" is another command on
    // Linux); it is started directly and awaited, the path one argument whatever it holds.
    rt::run_program({"xdg-open", path});
}

void Launch_Zentrel(bool) { start_first("zentrel", {code() + ".prf", code() + "_1.prf", code() + ".dat"}); }

void Launch_Zentrel_Menu() {
    if (start_first("zentrel", {code() + ".prf", code() + "_1.prf", code() + ".dat"})) return;
    odx::Show_Error("Sorry, good file for Zentrel not found!");
    Run_Program("zentrel", Start_Normal);
}

void Launch_Zentrel2006(bool menu) {
    const std::string c = code();
    if (start_first("zentrel-2006",
                    {c + ".prf", c + "_1.prf", c + ".dat", c + ".xys", c + ".xy", c + "1.prf"}))
        return;
    const std::size_t at = c.find("_new");
    bool started = false;
    if (at != std::string::npos) {
        const std::string base = c.substr(0, at);
        started = start_first("zentrel-2006", {base + ".prf", (base + "_NP01").substr(0, 256) + ".prf"});
    } else {
        started = start_first("zentrel-2006", {(c + "_NP01").substr(0, 256) + ".prf"});
    }
    if (started || !menu) return;
    odx::Show_Error("Sorry, good file for Zentrel-2006 not found!");
    Run_Program("zentrel-2006", Start_Normal);
}

void Launch_Kaleidon(bool menu) {
    const std::string c = code();
    if (start_first("kaleidon", {c + ".kvs", c + "1.kvs", c + ".cfl"})) return;
    if (menu) Run_Program("kaleidon", Start_Normal);
}

void Launch_Kaleidon_Menu() { Launch_Kaleidon(true); }

void Launch_Vesta(bool menu) {
    const std::string c = code();
    const std::string& vesta = Toolbar_Settings.VESTA_Path;
    const std::size_t at = c.find("_new");
    std::string base;
    bool a = false, b = false;
    if (at != std::string::npos) {
        base = c.substr(0, std::min<std::size_t>(at, 256));
        a = File_Exists(base + ".cif");
        b = File_Exists(base + ".vesta");
    } else {
        b = File_Exists(c + ".vesta");
    }
    const bool cif = File_Exists(c + ".cif");
    const bool pgrid = File_Exists(c + ".pgrid");
    const bool e1 = File_Exists(c + "1.mcif"), e2 = File_Exists(c + "2.mcif"), e3 = File_Exists(c + "3.mcif");
    std::string file;
    if (b && a) file = base + ".vesta";
    else if (b) file = c + ".vesta";
    else if (cif) file = c + ".cif";
    else if (pgrid) file = c + ".pgrid";
    else if (e1) file = c + "1.mcif";
    else if (e2) file = c + "2.mcif";
    else if (e3) file = c + "3.mcif";
    if (!file.empty()) Run_Program(vesta, Start_Normal, File_Argument(file));
    else if (menu) Run_Program(vesta, Start_Normal);
}

void Run_Engine() {
    const Toolbar_Settings_Type& t = Toolbar_Settings;
    const std::string engine = t.Engine_Program;
    const bool windowed = engine_is_windowed();
    const std::string c = code();
    if (c.empty()) {
        Run_Program(engine, Start_Normal, {}, !windowed);
        Update_File_Type_Menu();
        return;
    }
    const std::string control = c + ".pcr";
    if (!File_Exists(control)) {
        Current_File.Code_File.clear();
        Run_Program(engine, Start_Normal);
        Update_File_Type_Menu();
        return;
    }
    bool data_found = false;
    for (const char* suffix : {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
        data_found = File_Exists(c + suffix) || data_found;
    std::string data;
    if (!data_found && !control_file_is_marked(control)) {
        std::string chosen;
        gui::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", gui::LoadDialog,
                         chosen, "Select data file");
        if (gui::WInfoDialog(gui::ExitButtonCommon) != gui::CommonOK) return;
        const std::size_t p = chosen.find_last_of("/\\");
        data = ft::adjustl(p == std::string::npos ? chosen : chosen.substr(p + 1));
    }
    if (windowed) {
        std::string args = "\"" + c + "\"";
        if (!data.empty()) args += " \"" + data + "\"";
        Run_Program(engine, Start_Wait, args);
    } else {
        Run_Program(engine, Start_Wait, File_Argument(c) + " " + File_Argument(data.empty() ? c : data) + " lprompt", true);
    }
    if (!code().empty()) {
        if (t.Run_Densmap) {
            if (File_Exists(c + ".inp")) {
                Run_Program("densmap", Start_Hidden_Wait, File_Argument(c + ".inp"));
            } else {
                for (int i = 1; i <= 9; ++i) {
                    const std::string name = c + "_" + std::to_string(i) + ".inp";
                    if (!File_Exists(name)) break;
                    Run_Program("densmap", Start_Hidden_Wait, File_Argument(name));
                }
            }
        }
        if (t.Run_Zentrel2006) Launch_Zentrel2006(false);
        if (t.Run_Zentrel) Launch_Zentrel();
        if (t.Run_Kaleidon) Launch_Kaleidon();
        if (t.Run_VESTA) Launch_Vesta(false);
    }
    Update_File_Type_Menu();
}

}  // namespace korvbar
