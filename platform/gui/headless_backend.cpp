/*
 * Runs the kit without a screen and chooses the backend that all its calls go through. The
 * headless backend answers dialogs from scripted items or the default button, and its wait reports
 * that no live input can come, which the message loop needs to know when to end. One shared
 * pointer holds the choice: it is made from the environment at the first use, and a later
 * select_backend replaces it.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/backend.h"
#include "runtime/system.h"

namespace gui {

void journal_to_file(const Journal_Entry& entry) {
    // Named from the folder the program started in: a program that changes its working
    // directory keeps writing the same journal.
    static const std::string path = [] {
        const std::string name = rt::get_env(journal_variable);
        std::error_code ec;
        // Made absolute once, at the first entry written; an unset variable gives an empty path,
        // which switches the journal off below.
        const std::filesystem::path full = name.empty() ? std::filesystem::path() : std::filesystem::absolute(name, ec);
        return ec ? name : full.string();
    }();
    if (path.empty()) return;
    std::ofstream out(path, std::ios::app);
    if (out) out << entry.line() << '\n';
}

namespace {

bool headless_start() { return true; }

void headless_present(const Journal_Entry& entry) { journal_to_file(entry); }

int headless_close_box(int button_type, int, int default_button, std::string_view, std::string_view,
                       const int* scripted) {
    if (button_type == OKOnly) return CommonOK;
    // Without a scripted answer the box is left by its default button.
    return scripted ? *scripted : default_button;
}

bool headless_select_file(const File_Request& request, std::string& chosen) {
    if (!request.scripted || request.scripted->words.empty() || request.scripted->words[0] == "cancel") return false;
    chosen = request.scripted->words[0];
    return true;
}

bool headless_wait_input(double) { return false; }

bool headless_save_window(int, const std::string&) { return false; }

bool headless_select_colour(std::string_view, int& rgb, const Script_Item* scripted) {
    if (!scripted || scripted->words.size() != 3) return false;
    auto part = [&](int i) { return std::clamp(std::atoi(scripted->words[static_cast<std::size_t>(i)].c_str()), 0, 255); };
    // The words 255 128 0 give 0xFF8000; a part of 300 counts as 255.
    rgb = part(0) << 16 | part(1) << 8 | part(2);
    return true;
}

constexpr Backend headless{"headless",          headless_start,       headless_present, headless_close_box,
                           headless_select_file, headless_wait_input, headless_save_window,
                           headless_select_colour, false};

const Backend* find(std::string_view name) {
#ifdef ODX_GUI_FLTK
    static const std::array<const Backend*, 2> backends{&headless, &fltk_backend()};
#else
    static constexpr std::array<const Backend*, 1> backends{&headless};
#endif
    for (const Backend* k : backends)
        if (k->name == name) return k;
    return nullptr;
}

const Backend*& current() {
    static const Backend* b = [] {
        std::string wanted = rt::get_env(backend_variable);
        if (wanted.empty()) wanted = rt::get_env("DISPLAY").empty() ? "headless" : "fltk";
        const Backend* k = find(wanted);
        // A backend that is unknown or fails to start gives way to the headless one, which needs
        // no start.
        if (k && k != &headless && !k->start()) k = nullptr;
        return k ? k : &headless;
    }();
    return b;
}

}  // namespace

const Backend& headless_backend() { return headless; }

const Backend& backend() { return *current(); }

bool select_backend(std::string_view name) {
    const Backend* k = find(name);
    // On failure the backend in use stays in place.
    if (!k || !k->start()) return false;
    current() = k;
    return true;
}

bool backend_available(std::string_view name) { return find(name) != nullptr; }

}  // namespace gui
