// The backend in use, chosen once from the backends the program was linked with.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "gui/core/backend.h"
#include "runtime/system.h"

namespace gui {

namespace {

const Backend* find(std::string_view name) {
    for (const Backend* k : detail::kit_backends())
        if (k->name == name) return k;
    return nullptr;
}

// Returns a reference to the static pointer so that select_backend can replace the choice; the
// environment is consulted only on the first call.
const Backend*& current() {
    static const Backend* b = [] {
        // The list must be non-empty with the headless backend first, since this entry is the
        // fallback for an unknown name or a failed start.
        const Backend* headless = detail::kit_backends().front();
        std::string wanted = rt::get_env(backend_variable);
        if (wanted.empty()) wanted = rt::get_env("DISPLAY").empty() ? "headless" : "fltk";
        const Backend* k = find(wanted);
        if (k && k != headless && !k->start()) k = nullptr;
        return k ? k : headless;
    }();
    return b;
}

}  // namespace

const Backend& backend() { return *current(); }

bool select_backend(std::string_view name) {
    const Backend* k = find(name);
    // Starting comes before the switch, so a failure leaves the current backend in place.
    if (!k || !k->start()) return false;
    current() = k;
    return true;
}

bool backend_available(std::string_view name) { return find(name) != nullptr; }

void Require_Display(std::string_view program) {
    // Headless passes only when the variable asks for it by name. With both variables unset,
    // current() also picks headless, but the program stops here with "DISPLAY is not set".
    if (backend().name != "headless" || rt::get_env(backend_variable) == "headless") return;
    const std::string display = rt::get_env("DISPLAY");
    std::string why;
    if (!backend_available("fltk")) why = "this build has no windowed backend (FLTK was not found)";
    else if (display.empty()) why = "DISPLAY is not set";
    else why = "the X display \"" + display + "\" cannot be opened";
    // The explicit length is needed because a string_view need not end in a null.
    std::fprintf(stderr, "%.*s: cannot open the display: %s\n", static_cast<int>(program.size()), program.data(), why.c_str());
    std::fprintf(stderr, "GUI_BACKEND=headless runs it without windows (scripted by GUI_EVENTS)\n");
    rt::stop_program(1);
}

}  // namespace gui
