#pragma once
// The backend presents the kit's core model. It is chosen once, at start-up, from the
// environment variable GUI_BACKEND (default "headless"), through this small table of
// functions; another backend (windows under X) can be added beside the headless one.
#include <string_view>

#include "gui/kit_model.h"

namespace gui {

struct Backend {
    std::string_view name;
    // Presents one kit call, after the model has recorded it.
    void (*present)(const Journal_Entry& entry);
    // The button that closes a modal box (button type, default button).
    int (*close_box)(int button_type, int default_button);
};

// The headless backend: appends each journal line to the file named by GUI_JOURNAL and
// closes boxes from the script of answers, or with their default button.
const Backend& headless_backend();

// The backend in use, chosen at first use.
const Backend& backend();
// Chooses a backend by name; false (and no change) when there is none of that name.
bool select_backend(std::string_view name);

}  // namespace gui
