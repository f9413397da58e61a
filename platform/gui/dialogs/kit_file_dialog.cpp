// The overwrite question, folders that must exist and the remembered filter of file dialogs.
#include "gui/dialogs/kit_file_dialog.h"

#include <fnmatch.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_common.h"
#include "gui/core/kit_base.h"
#include "gui/core/kit_text.h"

namespace gui {

// Turns filter strings into name/pattern lists, works out where a file dialog starts, and checks
// the user's choice before it is accepted. The position of a filter in the parsed list is the
// number used throughout: for preselection, for picking the extension to append and for the
// remembered filter. before_file_dialog must run ahead of the dialog, because it resets the chosen
// filter that file_choice_accepted later reads. The two share the model's remembered_filters,
// keyed by the whole filter string.
std::vector<File_Filter> file_filters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    // "Text|*.txt|All|*.*" gives four parts; a trailing '|' adds no empty one.
    while (i < filter.size()) {
        const std::size_t j = std::min(filter.find('|', i), filter.size());
        parts.push_back(filter.substr(i, j - i));
        i = j + 1;
    }
    std::vector<File_Filter> out;
    // Parts are taken in pairs, so a last name without patterns is dropped.
    for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
        File_Filter f{parts[k], {}};
        std::size_t a = 0;
        const std::string& p = parts[k + 1];
        while (a <= p.size()) {
            const std::size_t b = std::min(p.find(';', a), p.size());
            std::string one = ktext::adjustl(std::string_view(p).substr(a, b - a));
            while (!one.empty() && one.back() == ' ') one.pop_back();
            // fnmatch would demand a dot for "*.*", so a file named README would match nothing.
            if (one == "*.*") one = "*";
            if (!one.empty()) f.patterns.push_back(one);
            a = b + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Returns the 0-based position of the first filter with a matching pattern, or -1. Only the file
// name is compared, so folders in the path play no part.
int matching_filter(const char* filter, const char* file) {
    const std::string name = std::filesystem::path(file).filename().string();
    const std::vector<File_Filter> lists = file_filters(filter);
    for (std::size_t k = 0; k < lists.size(); ++k)
        for (const std::string& p : lists[k].patterns)
            if (fnmatch(p.c_str(), name.c_str(), 0) == 0) return static_cast<int>(k);
    return -1;
}

File_Dialog_Start file_dialog_start(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    if (ec) here = "/";
    const std::size_t first = given.find_first_not_of(' '), last = given.find_last_not_of(' ');
    const std::string g = first == std::string::npos ? std::string() : given.substr(first, last - first + 1);
    // A folder without the "/" at its end (the root keeps its own).
    auto folder_text = [](const fs::path& p) {
        std::string t = p.lexically_normal().string();
        while (t.size() > 1 && t.back() == '/') t.pop_back();
        return t;
    };
    if (g.empty()) return {folder_text(here), ""};
    const fs::path p = fs::path(g).is_absolute() ? fs::path(g) : here / g;
    if (fs::is_directory(p, ec)) return {folder_text(p), ""};
    // A trailing '/' on something that is no folder leaves no file name to offer.
    if (g.back() == '/') return {folder_text(here), ""};
    std::string name = p.filename().string();
    fs::path folder = p.parent_path();
    // The name survives a missing folder: "/nowhere/a.txt" starts in the current folder with
    // "a.txt".
    if (!fs::is_directory(folder, ec)) folder = here;
    // A wildcard name only selects the folder; it is not offered as a file name.
    if (name.find_first_of("*?[") != std::string::npos) name.clear();
    return {folder_text(folder), name};
}

namespace detail {

void before_file_dialog(File_Request& q, int& chosen_filter) {
    chosen_filter = -1;
    if (q.directory || !(q.flags & RememberFilter)) return;
    const auto& r = model().remembered_filters;
    auto it = r.find(q.filter);
    q.filter_index = it == r.end() ? 0 : it->second;
    // The request keeps a pointer to the caller's variable, which must outlive the dialog.
    q.chosen_filter = &chosen_filter;
}

bool file_choice_accepted(Call& c, const File_Request& q, std::string& chosen, int chosen_filter) {
    const int flags = q.flags;
    // Done before the checks below so that they test the final name.
    if ((flags & AppendExt) && !(flags & MultiFile) && !chosen.empty() && std::filesystem::path(chosen).extension().empty()) {
        const std::vector<File_Filter> filters = file_filters(q.filter);
        // Without a reported filter (-1), the preselected one decides.
        const int used = chosen_filter >= 0 ? chosen_filter : q.filter_index;
        if (used >= 0 && used < static_cast<int>(filters.size()) && !filters[std::size_t(used)].patterns.empty()) {
            const std::string& pattern = filters[std::size_t(used)].patterns.front();
            const std::string ext = std::filesystem::path(pattern).extension().string();
            // Only a plain "*.ext" pattern supplies an extension: "plan" with "*.txt" becomes
            // "plan.txt", while "*" or "*.*" adds nothing.
            if (pattern.rfind("*.", 0) == 0 && ext.size() > 1 && ext.find_first_of("*?") == std::string::npos) chosen += ext;
        }
    }
    const std::vector<std::string> files = chosen_files(chosen);
    if (flags & PathMustExist)
        for (const std::string& f : files) {
            const std::filesystem::path dir = std::filesystem::path(f).parent_path();
            // A bare file name has an empty parent and passes.
            if (!dir.empty() && !std::filesystem::is_directory(dir)) {
                WMessageBox(OKOnly, InformationIcon, 1, "The folder " + dir.string() + " does not exist.", q.title);
                c.refuse(ErrFile, "no folder " + dir.string());
                return false;
            }
        }
    if ((flags & PromptOn) && !(flags & SaveDialog) && files.size() == 1 && !std::filesystem::exists(files.front())) {
        WMessageBox(YesNo, QuestionIcon, 1, files.front() + " does not exist.\nCreate it?", q.title);
        if (WInfoDialog(ExitButtonCommon) != CommonYes) return false;
    }
    if ((flags & PromptOn) && (flags & SaveDialog) && files.size() == 1 && std::filesystem::exists(files.front())) {
        WMessageBox(YesNo, QuestionIcon, 2, files.front() + " exists.\nReplace it?", q.title);
        if (WInfoDialog(ExitButtonCommon) != CommonYes) return false;
    }
    // Reached only once the choice has passed, so a refused one leaves the remembered filter
    // alone.
    if (flags & RememberFilter) {
        const int used = chosen_filter >= 0 ? chosen_filter : matching_filter(q.filter.c_str(), files.empty() ? "" : files.front().c_str());
        c.i("shown", q.filter_index).i("used", used);
        // When no filter matches, the earlier entry stays.
        if (used >= 0) model().remembered_filters[q.filter] = used;
    }
    return true;
}

}  // namespace detail
}  // namespace gui
