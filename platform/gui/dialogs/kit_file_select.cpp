// File and folder selection.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_text.h"
#include "gui/dialogs/kit_dialogs.h"
#include "gui/dialogs/kit_common.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

// ---- File and folder selection ------------------------------------------------------------

namespace {

// Shared by the file and the folder dialog. The outcome leaves in two ways: name is overwritten on
// acceptance and stays as given otherwise, and exit_button holds CommonOK or CommonCancel. The
// checks run in turn, and the first refusal clears ok, which skips the later ones.
void select_path(const char* call, std::string_view filter, int flags, std::string& name, std::string_view title,
                 bool directory) {
    Kit_Model& m = model();
    File_Request q;
    q.filter = std::string(filter);
    q.title = ktext::trim(title);
    q.start = name;
    q.flags = flags;
    q.directory = directory;
    std::optional<Script_Item> answer;
    // A scripted answer is used up by one dialog. The request keeps a pointer to the local copy,
    // so it must not be used after this function returns.
    if (!m.file_answers.empty()) {
        answer = m.file_answers.front();
        m.file_answers.pop_front();
        q.scripted = &*answer;
    }
    std::string chosen;
    int chosen_filter = -1;
    detail::before_file_dialog(q, chosen_filter);
    bool ok = backend().select_file(q, chosen);
    Call c(call);
    if (!directory) c.s("filter", filter);
    c.i("flags", flags).s("title", title).s("name", name);
    if (ok && answer && answer->verb == "files") {
        // folder|name|name...: one full path for one file, else the folder and the names,
        // each ended by a NUL
        std::vector<std::string> parts;
        std::size_t at = 0;
        // The test is <= so that a text ending in "|" still gives a last, empty part. A find
        // without a hit is cut to the size, which ends the loop after that part.
        while (at <= chosen.size()) {
            const std::size_t bar = std::min(chosen.find('|', at), chosen.size());
            parts.push_back(chosen.substr(at, bar - at));
            at = bar + 1;
        }
        if (!(flags & MultiFile) || parts.size() < 2) {
            c.refuse(ErrBadValue, "several files for a dialog of one");
            ok = false;
        } else if (parts.size() == 2) {
            chosen = parts[0] + "/" + parts[1];
        } else {
            chosen.clear();
            for (const std::string& p : parts) chosen += p + '\0';
        }
    }
    if (ok && (flags & MustExist))
        for (const std::string& f : chosen_files(chosen))
            if (!std::filesystem::exists(f)) {
                c.refuse(ErrFile, "no file " + f);
                ok = false;
                break;
            }
    if (ok && !directory) ok = detail::file_choice_accepted(c, q, chosen, chosen_filter);
    if (ok && directory && (flags & DirCreate) && !chosen.empty()) {
        std::error_code ec;
        // The is_directory test comes first because create_directories returns false for a folder
        // that is already there, which would read as a failure.
        if (!std::filesystem::is_directory(chosen, ec) && !std::filesystem::create_directories(chosen, ec)) {
            c.refuse(ErrFile, "cannot make the folder " + chosen);
            ok = false;
        }
    }
    if (ok) {
        name = chosen;
        if (flags & DirChange) {
            std::error_code ec;
            const std::filesystem::path p(chosen);
            // For a file the new current folder is its parent; "a.pcr" has an empty parent and
            // changes nothing. A failed change lands in ec and leaves the choice accepted.
            const std::filesystem::path dir = directory ? p : p.parent_path();
            if (!dir.empty()) std::filesystem::current_path(dir, ec);
        }
    }
    m.exit_button = ok ? CommonOK : CommonCancel;
    c.s("chosen", ok ? chosen : std::string()).i("answer", m.exit_button).done();
}

}  // namespace

void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title) {
    select_path("WSelectFile", filter, flags, name, title, false);
}

void WSelectDir(int flags, std::string& directory, std::string_view title) {
    select_path("WSelectDir", {}, flags, directory, title, true);
}

}  // namespace gui
