/*
 * Answers the GUI's requests without opening a window, taking replies from scripted items or fixed
 * defaults. The functions share no state of their own; the constant table at the end hands them to
 * the core as one Backend. Presented entries go to the journal.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gui/core/backend.h"
#include "gui/core/kit_base.h"
#include "runtime/system.h"

namespace gui {


namespace {

bool headless_start() { return true; }

void headless_present(const Journal_Entry& entry) { journal_to_file(entry); }

int headless_close_box(int button_type, int, int default_button, std::string_view, std::string_view,
                       const int* scripted) {
    // An OK-only box ignores the script; other boxes use the scripted answer, or the default
    // button when there is none.
    if (button_type == OKOnly) return CommonOK;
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
    // atoi yields 0 for non-numeric text, and clamping keeps each part within its eight bits: "300
    // -5 16" gives 255, 0, 16, packed as 0xFF0010.
    auto part = [&](int i) { return std::clamp(std::atoi(scripted->words[static_cast<std::size_t>(i)].c_str()), 0, 255); };
    rgb = part(0) << 16 | part(1) << 8 | part(2);
    return true;
}

constexpr Backend headless{"headless",          headless_start,       headless_present, headless_close_box,
                           headless_select_file, headless_wait_input, headless_save_window,
                           headless_select_colour, false};

}  // namespace

const Backend& headless_backend() { return headless; }

}  // namespace gui
