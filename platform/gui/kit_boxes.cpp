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

#include "gui/backend.h"
#include "gui/kit_calls.h"
#include "gui/kit_model.h"
#include "gui/kit_tabs.h"
#include "gui/kit_dialogs.h"
#include "gui/kit_fields.h"
#include "gui/kit_file_dialog.h"
#include "gui/kit_spinner.h"
#include "gui/kit_common.h"
#include "gui/kit_page_messages.h"
#include "gui/kit_os.h"
#include "gui/kit_base.h"
#include "gui/kit_accelerators.h"

namespace gui {

using detail::Call;

// ---- Message boxes ----------------------------------------------------------------------

void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title) {
    Kit_Model& m = model();
    std::optional<int> scripted;
    // An OKOnly box takes nothing from the queue, so scripted answers pair up only with boxes of
    // other types: with 6 and 7 queued, an OKOnly box and then another type use up just the 6.
    if (button_type != OKOnly && !m.answers.empty()) {
        scripted = m.answers.front();
        m.answers.pop_front();
    }
    // Null tells the backend that no answer was scripted; otherwise the pointer is to a local and
    // dies with this call.
    int answer = backend().close_box(button_type, icon, default_button, message, title,
                                     scripted ? &*scripted : nullptr);
    // The function returns nothing, so the result is left here until overwritten.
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
