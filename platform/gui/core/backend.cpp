// The backend in use, chosen once from the backends the program was linked with.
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

const Backend*& current() {
    static const Backend* b = [] {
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
    if (!k || !k->start()) return false;
    current() = k;
    return true;
}

bool backend_available(std::string_view name) { return find(name) != nullptr; }

}  // namespace gui
