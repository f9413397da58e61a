#pragma once
// The backend presents the kit's core model. It is chosen once, at start-up, through this
// small table of functions: the environment variable GUI_BACKEND names it ("headless" or
// "fltk"); when it is unset, the FLTK backend is used if it was built and a display is
// present, the headless one otherwise (so that tests, CI and console programs never need
// a display). A backend that cannot start (no display) falls back to the headless one.
#include <span>
#include <string>
#include <string_view>

#include "gui/core/kit_model.h"

namespace gui {

struct File_Request {
    std::string filter, title, start;
    int flags = 0;
    bool directory = false;
    const Script_Item* scripted = nullptr;  // the script's answer, when there is one
    // kit_file_dialog.h: the filter shown first (0-based), and where the backend tells the
    // filter of the user's choice (when it is not null).
    int filter_index = 0;
    int* chosen_filter = nullptr;
};

struct Backend {
    std::string_view name;
    // Starts the backend; false when it cannot run (the headless one is used then).
    bool (*start)();
    // Presents one kit call, after the model has recorded it.
    void (*present)(const Journal_Entry& entry);
    // The button that closes a modal box; scripted is the script's answer, if any.
    int (*close_box)(int button_type, int icon, int default_button, std::string_view message,
                     std::string_view title, const int* scripted);
    // A file or folder dialog: true and the path when a choice was made.
    bool (*select_file)(const File_Request& request, std::string& chosen);
    // Waits up to the given seconds for real input (posting its messages); false when no
    // input can ever come (headless).
    bool (*wait_input)(double seconds);
    // Saves the picture of a window as the screen shows it; false to let the model draw it.
    bool (*save_window)(int handle, const std::string& filename);
    // The colour chooser (kit_common.h): true and the colour when one was chosen.
    bool (*select_colour)(std::string_view title, int& rgb, const Script_Item* scripted);
    // Whether documents and help pages are handed to the desktop's opener.
    bool opens_documents;
};

// The headless backend: appends each journal line to the file named by GUI_JOURNAL and
// closes boxes from the script of answers, or with their default button.
const Backend& headless_backend();

// The backend in use, chosen at first use.
const Backend& backend();
// Chooses a backend by name; false (and no change) when there is none of that name or it
// cannot start.
bool select_backend(std::string_view name);
// Whether a backend of that name was built in.
bool backend_available(std::string_view name);

// The start of a windowed program: when no display can be opened and the headless
// backend was not asked for by name (GUI_BACKEND=headless), says so on stderr, naming
// the program, and ends it with status 1 before it reads or writes anything.
void Require_Display(std::string_view program);

// The backends built in, the headless one first (the one used when no other can start):
// given by the executable (backends/backend_choice.cpp, which the kit's CMake target
// compiles into each), so that the core model does not depend on the backends above it.
namespace detail {
std::span<const Backend* const> kit_backends();
}

// Appends the line to the GUI_JOURNAL file (every backend does).
void journal_to_file(const Journal_Entry& entry);

#ifdef ODX_GUI_FLTK
const Backend& fltk_backend();
#endif

}  // namespace gui
