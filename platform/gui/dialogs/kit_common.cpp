/*
 * Runs the colour chooser, saves editor windows and opens help documents, with the shared model
 * and the backend doing the work underneath. Calls made by the program are recorded through a Call
 * object, which also takes refusals and is closed with done() on each way out. Dialog results
 * travel through exit_button in the model: the colour chooser sets it, and the save reads it after
 * asking for a file name. The help browser is likewise kept in the model, where it is set once and
 * read whenever an HTML document is shown.
 */
#include "gui/dialogs/kit_common.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_text.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/os/kit_os.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;
namespace fs = std::filesystem;

// The folder "/data" followed by a.dat and b.dat, each ended by NUL, gives /data/a.dat and
// /data/b.dat. A single part is already a full path and is returned as it is; an empty answer
// gives an empty list. The last NUL adds no empty part, because the loop ends when it reaches the
// end of the text.
std::vector<std::string> chosen_files(std::string_view answer) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < answer.size()) {
        std::size_t end = answer.find('\0', at);
        if (end == std::string_view::npos) end = answer.size();
        parts.emplace_back(answer.substr(at, end - at));
        at = end + 1;
    }
    if (parts.size() <= 1) return parts;
    std::vector<std::string> out;
    for (std::size_t i = 1; i < parts.size(); ++i) out.push_back((fs::path(parts[0]) / parts[i]).string());
    return out;
}

void WSelectColour(int& rgb, std::string_view title) {
    Kit_Model& m = model();
    std::optional<Script_Item> answer;
    if (!m.colour_answers.empty()) {
        answer = m.colour_answers.front();
        m.colour_answers.pop_front();
    }
    // Bits above the 24 colour bits are masked off for the chooser. It works on this copy, so the
    // caller's rgb, masked or not, stays as it was on a cancel.
    int chosen = rgb & 0xFFFFFF;
    const bool ok = backend().select_colour(ktext::trim(title), chosen, answer ? &*answer : nullptr);
    if (ok) rgb = chosen;
    m.exit_button = ok ? CommonOK : CommonCancel;
    Call("WSelectColour").s("title", title).s("colour", ok ? std::to_string(rgb) : std::string()).i("answer", m.exit_button).done();
}

void WEditSave(int handle) {
    Call c("WEditSave");
    c.i("window", handle);
    Window_State* w = find_window(handle);
    // The window must exist and be an editor; otherwise nothing is written.
    if (!w || !w->editor) {
        c.refuse(ErrNoWindow, "no editor in window " + std::to_string(handle));
    } else {
        // A text typed into an editor opened without a file is saved under a name the user
        // chooses, which then stays its file.
        if (w->filename.find_first_not_of(' ') == std::string::npos) {
            std::string name;
            WSelectFile("All files|*.*|", SaveDialog, name, "Save As");
            // The window is looked up again because it may have gone while the dialog was open,
            // which would leave the old pointer unusable.
            w = find_window(handle);
            if (!w || model().exit_button != CommonOK || name.find_first_not_of(' ') == std::string::npos) {
                c.refuse(ErrFile, "the text has no file");
                c.done();
                return;
            }
            w->filename = name;
        }
        // The old content is replaced as a whole, and binary mode keeps the line ends as they are
        // in the text.
        std::ofstream out(w->filename, std::ios::binary | std::ios::trunc);
        out << w->text;
        if (!out) c.refuse(ErrFile, "cannot write " + w->filename);
        c.s("filename", w->filename).i("length", static_cast<int>(w->text.size()));
    }
    c.done();
}

void WHelpFile(std::string_view filename) {
    Call c("WHelpFile");
    c.s("filename", filename);
    std::string path(filename);
    const fs::path p(path);
    std::string ext = p.extension().string();
    // Lower case makes GUIDE.HTM count as .htm; the path itself keeps its spelling.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::error_code ec;
    if (ext == ".chm") {
        // Compiled help has an HTML twin.
        fs::path twin = p;
        twin.replace_extension(".html");
        // The .htm name is taken without a test of its own; if it is missing too, the check for a
        // regular file below reports it.
        if (!fs::exists(twin, ec)) twin.replace_extension(".htm");
        path = twin.string();
        ext = twin.extension().string();
    }
    c.s("document", path);
    if (ext != ".htm" && ext != ".html" && ext != ".pdf" && ext != ".txt") {
        c.refuse(ErrFile, "no viewer for " + path);
        c.done();
        return;
    }
    if (!fs::is_regular_file(path, ec)) {
        c.refuse(ErrFile, "no document " + path);
        // This record is closed before WMessageBox starts one of its own.
        c.done();
        WMessageBox(OKOnly, InformationIcon, 1, "The document " + path + " is not there.", "Help");
        return;
    }
    std::vector<std::string> words;
    // A browser is looked up for HTML alone; other kinds, or a blank setting, leave the list empty
    // and fall back to xdg-open.
    if (ext == ".htm" || ext == ".html") {
        std::istringstream in(model().help_browser);
        for (std::string w; in >> w;) words.push_back(w);
    }
    if (words.empty()) words.push_back("xdg-open");
    else c.s("browser", model().help_browser);
    // Added after the splitting, so a path with blanks stays one argument.
    words.push_back(path);
    // A backend that does not open documents skips the start, and that is not a refusal.
    if (backend().opens_documents && !detail::start_detached(words)) c.refuse(ErrOsCommand, "cannot start " + words[0]);
    c.done();
}

void WHelpBrowser(std::string_view command) {
    Call c("WHelpBrowser");
    c.s("command", command);
    std::string text(command);
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // Trims blanks and tabs at both ends; a command of nothing else is stored as empty, which
    // brings WHelpFile back to xdg-open.
    model().help_browser = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    c.done();
}

}  // namespace gui
