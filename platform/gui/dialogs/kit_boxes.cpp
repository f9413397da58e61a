// Message boxes.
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
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

// ---- Message boxes ----------------------------------------------------------------------

void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title) {
    // A box with a choice takes the front answer of the queue. An OKOnly box takes none, so an
    // extra notice does not shift the answers meant for later questions.
    Kit_Model& m = model();
    std::optional<int> scripted;
    if (button_type != OKOnly && !m.answers.empty()) {
        scripted = m.answers.front();
        m.answers.pop_front();
    }
    // The pointer refers to the local copy, already removed from the queue, and is null when no
    // answer waits. The backend gets the trimmed title, while the record below keeps the title as
    // passed.
    int answer = backend().close_box(button_type, icon, default_button, message, ktext::trim(title),
                                     scripted ? &*scripted : nullptr);
    m.exit_button = answer;
    Call("WMessageBox")
        .i("buttons", button_type)
        .i("icon", icon)
        .i("default", default_button)
        .s("message", message)
        .s("title", title)
        .i("answer", answer)
        .done();
}

}  // namespace gui
