// The settings file pardit.set, the help pages and the view of a job's files in a text
// editor.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/pages/page_cells.h"
#include "pardit/shell/shell.h"
#include "runtime/channels.h"
#include "text/fixed_text.h"

namespace pardit {

namespace ftext = odx::ftext;

namespace {

// Lines, names and commands of pardit.set are held whole: a folder may be as long as the
// disk allows, and a command or folder cut at 80 characters would start the wrong program
// or open the wrong folder.
std::string env(const char* name) {
    std::string v;
    gui::IOsVariable(name, v);
    return v;
}

std::string left(const std::string& s) {
    return std::string(ftext::skip_blanks(s));
}

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

}  // namespace

std::string Settings_File_Path() {
    const Editor_Settings_Record& e = Editor_Settings;
    const std::string sep(1, e.Separator);
    if (e.Platform_Tag == "WIND") {
        if (ftext::is_blank(e.Suite_Directory)) return "pardit.set";
        return ftext::trimmed(e.Suite_Directory) + sep + "pardit.set";
    }
    return ftext::trimmed(env("HOME")) + sep + ".qvt" + sep + "pardit.set";
}

void Read_Settings() {
    Editor_Settings_Record& e = Editor_Settings;
    e = {};
    e.Suite_Directory = env("KORVANE");
    e.Platform_Tag = gui::IOsSystem() == gui::OsWindows ? "WIND" : "UNIX";
    e.Separator = gui::IOsDirSeparator();
    const std::string path = Settings_File_Path();
    std::ifstream in(path);
    if (in) {
        std::string raw;
        while (std::getline(in, raw)) {
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // back() of an empty line is undefined
            std::string line = left(raw);
            if (line.empty() || line[0] == '!' || line[0] == ' ') continue;  // line[0] of an empty line is out of bounds
            const std::string key = line.substr(0, 5);
            const auto eq = line.find('=');
            const std::string value = eq == std::string::npos ? line : left(line.substr(eq + 1));
            if (key == "Edito")
                e.Editor_Command = ftext::trimmed(value);
            else if (key == "Korva")
                e.Engine_Command = ftext::trimmed(value);
            else if (key == "Brows")
                e.Browser_Command = ftext::trimmed(value);
            else if (key == "LastD")
                e.Last_Directory = ftext::trimmed(value);
            else if (key == "Tools") {
                if (eq == std::string::npos) continue;
                if (e.Tool_Count + 1 > Max_User_Tools) break;
                User_Tool& t = e.Tools[static_cast<std::size_t>(e.Tool_Count++)];
                const auto text_at = line.find("Text=");
                if (text_at != std::string::npos) {
                    // The command stands between the first "=" and "Text=" (none when the
                    // first "=" is that of "Text=").
                    t.Command_Line = text_at > eq ? ftext::trimmed(left(line.substr(eq + 1, text_at - eq - 1))) : std::string();
                    t.Text = ftext::trimmed(cut(left(line.substr(text_at + 5)), 20));
                } else {
                    t.Command_Line = ftext::trimmed(left(line.substr(eq + 1)));
                    t.Text = ftext::trimmed(cut(t.Command_Line, 20));
                }
            }
        }
    } else {
        e.Engine_Command = e.Platform_Tag == "WIND" ? "korvwin" : "korvcon";
    }
    // Without KORVANE the help folder is the separator, "pardit_htman" and the separator.
    const std::string sep(1, e.Separator);
    e.Help_Directory = ftext::trimmed(e.Suite_Directory) + sep + "pardit_htman" + sep;
}

void Write_Settings() {
    Editor_Settings_Record& e = Editor_Settings;
    const std::string sep(1, e.Separator);
    if (e.Platform_Tag != "WIND") {
        const std::string folder = ftext::trimmed(env("HOME")) + sep + ".qvt";
        if (!gui::IOsDirExists(folder)) gui::IOsDirMake(folder);
    }
    if (ftext::is_blank(e.Engine_Command)) e.Engine_Command = "korvwin";
    std::string dir;
    gui::IOsDirName(dir);
    e.Last_Directory = dir;
    std::ofstream out(Settings_File_Path(), std::ios::trunc);
    if (!out) return;
    out << "! External ASCII Editor for Pardit\n";
    out << "  Editor = " << ftext::trimmed(e.Editor_Command) << "\n \n";
    out << "! Executable Korvane program\n";
    out << "  Korvane = " << ftext::trimmed(e.Engine_Command) << "\n \n";
    if (e.Platform_Tag != "WIND") {
        out << "! Browser for Linux version\n";
        out << "  Browser = " << ftext::trimmed(e.Browser_Command) << "\n \n";
    }
    out << "! Last Directory Worked\n";
    out << "  LastDirectory = " << ftext::trimmed(e.Last_Directory) << "\n \n";
    out << "! External Programs\n";
    for (int i = 0; i < e.Tool_Count; ++i) {
        const User_Tool& t = e.Tools[static_cast<std::size_t>(i)];
        out << "  Tools Defined = " << ftext::trimmed(t.Command_Line) << " Text= " << ftext::trimmed(t.Text) << "\n";
    }
    out << " \n";
}

void Show_Help_Page(std::string_view page) {
    // The kit shows the page (through the browser of the settings on Unix) or names the
    // page that is not there.
    pages::Show_Help(page);
}

void Edit_File_Waited(const std::string& name) {
    const Editor_Settings_Record& e = Editor_Settings;
    if (ftext::is_blank(e.Editor_Command)) {
        // The kit's editor in a child window; the main window's commands wait until the
        // window is closed.
        int handle = 0;
        gui::ChildWindowOptions o;
        o.title = "External Pardit Text Editor";
        gui::WindowOpenChild(handle, o);
        gui::WEditFile(name.empty() ? " " : name);
        gui::WMessageUntilClose();
        gui::WindowCloseChild(handle);
        gui::WindowSelect(gui::root_window);
        return;
    }
    gui::IOsCommand("\"" + ftext::trimmed(e.Editor_Command) + "\" \"" + ftext::trimmed(name) + "\"", gui::ProcBlocked);
}

void View_Run_File(std::string_view extension) {
    // The files of the job are looked for beside the open file, wherever it was opened.
    const std::string code = ftext::trimmed(Editor.CODEFIL);
    const auto slash = code.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : code.substr(0, slash + 1);
    std::vector<std::string> names;
    int count = 10;
    gui::IOsDirInfo(folder, code.substr(folder.size()) + "*." + std::string(extension), names, count);
    Edit_File_Waited(names.empty() || count < 1 ? std::string() : folder + names.front());  // front() of no names is undefined
}

}  // namespace pardit
