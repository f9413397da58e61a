// Keys: the codes of key names and the key of an accelerator text, and the menu command
// an accelerator stands for.
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The key and modifiers of an accelerator text such as "Ctrl+O" or "Shift+F2".
bool accelerator(std::string_view text, int& key, int& bits) {
    // Prefixes are taken off in whatever order they come, so "Shift+Ctrl+F2" and "Ctrl+Shift+F2"
    // give the same bits and leave "f2".
    bits = 0;
    std::string t = lower(text);
    for (;;) {
        if (t.rfind("ctrl+", 0) == 0) {
            bits |= CtrlKey;
            t.erase(0, 5);
        } else if (t.rfind("shift+", 0) == 0) {
            bits |= ShiftKey;
            t.erase(0, 6);
        } else {
            break;
        }
    }
    // What is left must be a key name by itself: "Ctrl+O" leaves "o", key 111. An unknown name
    // gives key 0 and false, though bits may already be set.
    key = key_code(t);
    return key != 0;
}

// Searches depth first in menu order, so the first match wins. An item with a popup is only
// descended into, even when its own text ends in an accelerator.
const Menu_Item* menu_for_key(const std::vector<Menu_Item>& items, int key, int bits) {
    for (const Menu_Item& it : items) {
        if (!it.popup.empty()) {
            if (const Menu_Item* p = menu_for_key(it.popup, key, bits)) return p;
            continue;
        }
        const std::size_t tab = it.text.find('\t');
        int k = 0, b = 0;
        // Disabled items and items with id 0 are passed over; menu_key_command needs the latter,
        // as its 0 means no command. Modifiers other than Ctrl and Shift are masked out of the
        // pressed key, but these two must match exactly: Ctrl+Shift+O does not trigger "Ctrl+O".
        if (it.enabled && it.id && tab != std::string::npos && accelerator(it.text.substr(tab + 1), k, b) && k == key &&
            b == (bits & (CtrlKey | ShiftKey)))
            return &it;
    }
    return nullptr;
}

}  // namespace

int key_code(std::string_view name) {
    const std::string n = lower(name);
    if (n == "enter" || n == "return") return KeyEnter;
    if (n == "esc" || n == "escape") return KeyEscape;
    // A lone "f" is too short for this branch and is taken as a character below. "F12" gives KeyF1
    // + 11, "F13" gives 0.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        const int k = std::atoi(n.c_str() + 1);
        return k >= 1 && k <= 12 ? KeyF1 + k - 1 : 0;
    }
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) > 32 && static_cast<unsigned char>(name[0]) < 127)
        return std::tolower(static_cast<unsigned char>(name[0]));
    return 0;
}

namespace detail {

bool accelerator_key(std::string_view text, int& key, int& bits) { return accelerator(text, key, bits); }

int menu_key_command(const std::vector<Menu_Item>& items, int key, int bits) {
    const Menu_Item* it = menu_for_key(items, key, bits);
    return it ? it->id : 0;
}

}  // namespace detail

}  // namespace gui
