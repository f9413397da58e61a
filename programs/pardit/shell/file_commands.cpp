// The commands of the File menu, the view of the unsaved data, the run of the engine on
// the file being edited and the check that notices another program's write of it.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "gui/kit.h"
#include "messages/messages.h"
#include "pardit/model/code_words.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/model/pcr_files.h"
#include "pardit/pages/page_cells.h"
#include "pardit/shell/shell.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/pattern_records.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace pardit {

namespace ftext = odx::ftext;
using korvane::Run_Flags;

namespace {

constexpr const char* Pcr_Filter = "Korvane Input File|*.pcr|";
constexpr const char* Pcr_Title = "Korvane Files (PCR)";
// Open asks before it takes a name that names no file, save before it replaces one; both
// make the chosen folder the working directory.
constexpr int Open_Flags = gui::LoadDialog | gui::PromptOn | gui::DirChange;
constexpr int Save_Flags = gui::SaveDialog | gui::PromptOn | gui::DirChange;

std::string pcr_name() {
    return ftext::trimmed(Editor.CODEFIL) + ".pcr";
}

// A file dialog; true with the chosen path in name when it was confirmed.
bool choose(const char* filter, int flags, std::string& name, const char* title) {
    gui::WSelectFile(filter, flags, name, title);
    return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonOK;
}

std::string start_folder() { return pages::In_File_Dialog_Folder(""); }

bool answered_yes(std::string_view question) {
    odx::Ask_Question(question);
    return gui::WInfoDialog(gui::ExitButtonCommon) == gui::CommonYes;
}

// The data of a new or closed file.
void empty_data() {
    Clear_Control_File_Names();
    Init_Pcr_Data();
    korvane::CODFIL[1].clear();
    Editor.Data_File_Known = false;
    Run_Flags.NPATT = 0;
    Run_Flags.Nph = 0;
    Run_Flags.Pcr = 1;
    Run_Flags.Aut = true;
}

// Writes the data to the file; the reason of a failure in an error box.
bool write_data(const std::string& name) {
    if (Write_Control_Data(name)) return true;
    odx::Show_Error(Error_Text());
    return false;
}

// The data in hand, written aside before another file is read over them, so that a file
// that cannot be read leaves the editor as it was: the model (through the writer, whose
// file reads back to the same model), the file it came from and the editor's own marks.
// Half-read data under the failed file's name would be written over that file by the
// next Close, which saves without asking.
struct Kept_Data {
    bool held = false;    // there were data (a file read, or made in the editor)
    std::string folder;   // the temporary folder of the copy
    Pcr_Editor_Record editor;
    decltype(korvane::CODFIL) codes;
    decltype(korvane::Data_Extension) extensions;
    bool written = false;
};

Kept_Data keep_data(const std::string& previous_code) {
    Kept_Data k;
    k.editor = Editor;
    k.editor.CODEFIL = previous_code;
    k.codes = korvane::CODFIL;
    k.extensions = korvane::Data_Extension;
    k.written = File_Written;
    if (!Data_In_Hand) return k;
    std::error_code e;
    std::string pattern = (std::filesystem::temp_directory_path(e) / "pardit-kept-XXXXXX").string();
    if (e || !mkdtemp(pattern.data())) return k;
    k.folder = pattern;
    if (korvane::Codes_Decoded) Build_Code_Words();
    k.held = Write_Model_File(k.folder + "/kept.pcr");
    return k;
}

// Puts the kept data back after a failed read; the text says what the editor holds now.
std::string restore_data(const Kept_Data& k) {
    const std::vector<std::string> failure = Error_Lines;
    bool back = Load_Left_Data_Unchanged ? Data_In_Hand : k.held && Load_Control_File(k.folder + "/kept");
    Error_Lines = failure;
    std::error_code e;
    if (!k.folder.empty()) std::filesystem::remove_all(k.folder, e);
    if (!back) {
        empty_data();
        Editor = {};
        korvane::CODFIL[0].clear();
        File_Written = false;
        Enable_Main_Buttons(false);
        Enable_File_Commands(false);
        Reset_File_Picture();
        return k.held || Data_In_Hand ? "The data in hand could not be kept: no control file is open"
                                      : "No control file is open";
    }
    Editor = k.editor;
    korvane::CODFIL = k.codes;
    korvane::Data_Extension = k.extensions;
    File_Written = k.written;
    if (ftext::is_blank(k.editor.CODEFIL)) return "The data in hand are kept";
    return "The data of " + ftext::trimmed(k.editor.CODEFIL) + ".pcr are kept";
}

// The reader's lines of a failed read, without the empty line that may end them.
std::string failure_text() {
    std::string t = Error_Text();
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();  // back() of an empty text is undefined
    return t;
}

// Seconds of a file-clock time, rounded down.
long long seconds_of(std::int64_t ns) {
    long long s = ns / 1000000000LL;
    if (ns % 1000000000LL < 0) --s;
    return s;
}

}  // namespace

std::string Choose_File_Or_Blank(const char* filter, int flags, const char* title, const char* extension) {
    std::string name;
    if (!choose(filter, flags, name, title)) return std::string();
    if (name.find('.') == std::string::npos) name += extension;
    return name;
}

// The folder whole, as pardit.set holds it: a folder cut at 80 characters would start the
// next dialog in another folder.
std::string Folder_Of(const std::string& path) {
    const auto s = path.rfind(Editor_Settings.Separator);  // this system's separator only: here "\" is a character of a name
    return s == std::string::npos ? std::string() : path.substr(0, s);
}

std::string In_Last_Folder(const std::string& name) { return start_folder() + name; }

std::string After_Last_Folder(const std::string& name) {
    return std::string(ftext::skip_blanks(std::string(ftext::trim_right(Editor_Settings.Last_Directory)) +
                                          Editor_Settings.Separator + name));
}

// The code name is the path up to the last "." of the file's own name: a "." of a folder
// (/data/v1.2/abc) would make the code the folder's stem, and the job's files would be
// written beside the folder under another name.
std::string Code_Of(const std::string& path) {
    const std::string p = ftext::trimmed(path);
    const auto d = p.rfind('.');
    const auto s = p.rfind(Editor_Settings.Separator);  // this system's separator only: here "\" is a character of a name
    if (d == std::string::npos || (s != std::string::npos && d < s)) return p;
    return p.substr(0, d);
}

bool Load_Control_File_Command(const std::optional<std::string>& previous_code) {
    const File_Stamp_Record previous_stamp = Editor.File_Stamp;
    File_Written = false;
    Editor.New_Data_Flag = false;
    Editor.File_Stamp = {};
    if (ftext::is_blank(Editor.CODEFIL)) return false;
    // A file that is not there: nothing was read, the data in hand stay, no file is named.
    if (!rt::file_exists(pcr_name())) {
        odx::Show_Error("The required input file wasn't found");
        Editor.CODEFIL.clear();
        return false;
    }
    const std::string code = Editor.CODEFIL;
    const File_Stamp_Record recorded = Stamp_Of(pcr_name());
    const Kept_Data kept = keep_data(previous_code.value_or(code));
    if (!Load_Control_File(ftext::trimmed(code))) {
        // The data in hand are put back instead of keeping the half-read data: those stay
        // under the failed file's name, unsaved, and the next Save or Close (which saves
        // without asking) writes them over that file with no warning, every value from the
        // failed line on replaced by the reset ones (a cell of zeros, default widths and
        // scale): a corrupted control file. The added sentence of the box says which data
        // the editor now holds, since they are not those of the file just named.
        const std::string failure = failure_text();
        const std::string now = restore_data(kept);
        // The file of the data in hand keeps its stamp, so that the change check still
        // notices the next write of it: the stamp of this read when that file is the one
        // that failed, the one it had before otherwise.
        if (!ftext::is_blank(Editor.CODEFIL)) Editor.File_Stamp = Editor.CODEFIL == code ? recorded : previous_stamp;
        Update_Status_Bar();
        odx::Show_Error(failure + "\n" + now);
        return false;
    }
    Run_Flags.Aut = true;
    Enable_Main_Buttons(true);
    Enable_File_Commands(true);
    Update_View_Commands();
    Update_Status_Bar();
    Show_File_Picture();
    return true;
}

void Open_Control_File() {
    std::string name = In_Last_Folder("*.pcr");
    if (!choose(Pcr_Filter, Open_Flags, name, Pcr_Title)) return;
    Editor_Settings.Last_Directory = Folder_Of(name);
    const std::string previous = Editor.CODEFIL;
    Editor.CODEFIL = Code_Of(name);
    Load_Control_File_Command(previous);
}

void New_Control_File() {
    File_Written = false;
    Editor.CODEFIL.clear();
    Allocate_Refinement_Arrays_Once();
    empty_data();
    Editor.New_Data_Flag = true;
    Run_Flags.Title = ftext::fit("COMM ", korvane::Title_Length);
    Single_Pattern_Layout() = true;
    Enable_Main_Buttons(true);
    Enable_File_Commands(true);
    Update_Status_Bar();
    Reset_File_Picture();
}

void Close_Control_File() {
    if (!File_Written) Save_Control_File_Command();
    File_Written = false;
    Editor.CODEFIL.clear();
    empty_data();
    Enable_Main_Buttons(false);
    Enable_File_Commands(false);
    Update_Status_Bar();
    Reset_File_Picture();
}

namespace {

// The code of the file the data are saved as: the editor's, and the one the header
// comment of the control file names.
void name_the_file(const std::string& name) {
    Editor.CODEFIL = Code_Of(name);
    korvane::CODFIL[0] = ftext::trim_right(Editor.CODEFIL);
}

}  // namespace

void Save_Control_File_Command() {
    if (ftext::is_blank(Editor.CODEFIL)) {
        std::string name = start_folder();
        if (!choose(Pcr_Filter, Save_Flags, name, Pcr_Title)) return;
        name_the_file(name);
    }
    if (!write_data(pcr_name())) return;
    File_Written = true;
    Editor.File_Stamp = Stamp_Of(pcr_name());
}

void Save_Control_File_As() {
    std::string name = start_folder();
    if (choose(Pcr_Filter, Save_Flags, name, Pcr_Title)) {
        Editor_Settings.Last_Directory = Folder_Of(name);
        name_the_file(name);
    }
    if (!ftext::is_blank(Editor.CODEFIL) && write_data(pcr_name())) Editor.File_Stamp = Stamp_Of(pcr_name());
    Update_Status_Bar();
}

void Reload_Control_File() {
    File_Written = false;
    if (ftext::is_blank(Editor.CODEFIL)) return;
    const File_Stamp_Record kept = Editor.File_Stamp;
    // A file that is gone or cannot be read is said so, rather than left unnoticed, and
    // the data in hand stay.
    const Kept_Data data = keep_data(Editor.CODEFIL);
    if (!Load_Control_File(ftext::trimmed(Editor.CODEFIL), true)) {
        const std::string failure = failure_text();
        const std::string now = restore_data(data);
        odx::Show_Error(failure + "\n" + now);
    }
    Editor.File_Stamp = kept;
    Run_Flags.Aut = true;
    Enable_File_Commands(true);
    Update_View_Commands();
    Update_Status_Bar();
}

void Print_File() {
    std::string name;
    if (!choose("Korvane Files|*.pcr;*.out|", gui::LoadDialog, name, "Print Korvane Files")) return;
    gui::IGrHardcopyOptions(5, 2);
    gui::IGrHardcopyOptions(101, 85);
    gui::IGrHardcopyTextFile(name);
}

void View_Unsaved_File() {
    const std::string name = "Unsaved.pcr";
    if (write_data(name)) Edit_File_Waited(name);
    gui::IOsDeleteFile(name);
}

void Run_Engine() {
    std::string code = ftext::trimmed(Editor.CODEFIL);
    if (code.empty()) {
        std::string name;
        if (!choose(Pcr_Filter, Open_Flags, name, Pcr_Title)) return;
        code = Code_Of(name);
    }
    if (!File_Written) Save_Control_File_Command();
    std::string data;
    if (Single_Pattern_Layout()) {
        const bool found = rt::file_exists(code + ".dat") || rt::file_exists(code + ".int") ||
                           rt::file_exists(code + ".csv");
        if (!found && std::abs(korvane::Pattern_Records[0].Job) <= 1) {
            std::string name;
            if (choose("Korvane Data File|*.dat;*.int;*.csv|", gui::LoadDialog | gui::PromptOn, name,
                       "Korvane Files (DAT, INT, etc)"))
                // With its extension: from a bare code the engine reads code.dat (or code.int),
                // so a chosen .csv or .raw pattern would be lost, or another file refined.
                data = ftext::trimmed(name);
        }
    }
    auto bare = [](std::string s) {
        if (const auto k = s.find_last_of("/\\"); k != std::string::npos) s = s.substr(k + 1);
        if (s.find(' ') != std::string::npos) s = "\"" + s + "\"";
        return s;
    };
    code = bare(code);
    data = data.empty() ? data : bare(data);
    // The engine's own path may hold blanks too (a folder of the user's): a setting that
    // names a file is quoted whole; a command with its words (or quoted already) stays.
    std::string engine = ftext::trimmed(Editor_Settings.Engine_Command);
    // The engine is started directly, never through an interpreter: a setting in the
    // interpreter form ("cmd /c korvwin") starts what follows its switch, so that no shell
    // reads the names of the files.
    if (const std::vector<std::string> w = gui::command_words(engine);
        w.size() >= 2 && (odx::Lower_Case(w[0]) == "cmd" || odx::Lower_Case(w[0]) == "cmd.exe") &&
        odx::Lower_Case(w[1]) == "/c")
        engine = ftext::trimmed(std::string(ftext::skip_blanks(engine.substr(odx::Lower_Case(engine).find("/c") + 2))));
    if (engine.find_first_of(" \t") != std::string::npos && engine.find('"') == std::string::npos &&
        rt::file_exists(engine))
        engine = "\"" + engine + "\"";
    const std::string line = engine + " " + code + " " + data;
    gui::IOsCommand(line, gui::ProcBlocked);
    if (answered_yes("Re-load PCR File?")) Load_Control_File_Command();
}

void Check_External_Change() {
    if (ftext::is_blank(Editor.CODEFIL)) return;
    const File_Stamp_Record now = Stamp_Of(pcr_name());
    if (now.Size < 1 || Editor.File_Stamp.Size < 1) return;
    const long long t_now = seconds_of(now.Mtime);
    const long long t_then = seconds_of(Editor.File_Stamp.Mtime);
    if (t_now < t_then) return;
    if (t_now == t_then && now.Size == Editor.File_Stamp.Size) return;
    std::string text = ftext::pad("The PCR File was modified by external program", 64);
    text += "\r\nRe-load PCR File?";
    if (answered_yes(text)) Load_Control_File_Command();
    Editor.File_Stamp = now;
}

}  // namespace pardit
