#include "gui/messages/kit_messages.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "gui/core/backend.h"
#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"
#include "gui/windows/kit_windows.h"

namespace gui {

using detail::Call;

namespace {

// The push button that Enter presses in a dialog: its default push button, else button 1.
int enter_button(const Dialog_State& d) {
    for (const Field_State& f : d.fields)
        if (f.t.kind == Field_Kind::PushButton && f.t.default_button) return f.t.id;
    return 1;
}

// A key as a push button of the current dialog or a menu command, when it is one.
void route_key(int& type, Win_Message& msg) {
    Kit_Model& m = model();
    const int key = msg.value1, bits = msg.value2 & (CtrlKey | ShiftKey);
    int dialog = m.current_dialog;
    auto d = m.dialogs.find(dialog);
    // A page of a tab without that button passes the key to the dialog that holds it.
    auto holder = [&](int button) {
        for (int up = 0; up < 8 && d != m.dialogs.end() && d->second.parent && !d->second.field(button); ++up)
            d = m.dialogs.find(dialog = d->second.parent);
    };
    if (d != m.dialogs.end() && d->second.parent && bits == 0 && (key == KeyEnter || key == KeyEscape || key == KeyF1))
        holder(key == KeyEnter ? enter_button(d->second) : key == KeyEscape ? 2 : 9);
    if (d != m.dialogs.end() && !d->second.shown && m.main.client_dialog) d = m.dialogs.find(dialog = m.main.client_dialog);
    if (d != m.dialogs.end() && d->second.shown && bits == 0) {
        const int button = key == KeyEnter ? enter_button(d->second) : key == KeyEscape ? 2 : key == KeyF1 ? 9 : 0;
        const Field_State* f = button ? d->second.field(button) : nullptr;
        // Escape in a dialog of its own closes its frame as the close box does (Cancel,
        // button 2), whether the dialog has a Cancel button or not; the main window's
        // client dialog has no frame of its own.
        const bool frame = key == KeyEscape && dialog != m.main.client_dialog && !f;
        if ((f && f->t.kind == Field_Kind::PushButton && f->state == FieldEnabled) || frame) {
            type = PushButton;
            msg = Win_Message{};
            msg.win = dialog;
            msg.value1 = button;
            return;
        }
    }
    const int lower_key = key < 256 ? std::tolower(key) : key;
    int window = root_window, command = 0;
    if (detail::window_accelerator(msg.win, lower_key, bits, window, command)) {
        type = MenuSelect;
        msg = Win_Message{};
        msg.win = window;
        msg.value1 = command;
        return;
    }
    if (const int command = detail::menu_key_command(m.main.menu, lower_key, bits)) {
        type = MenuSelect;
        msg = Win_Message{};
        msg.value1 = command;
    }
}

bool is_input(int type) {
    return type == MenuSelect || type == MouseButDown || type == MouseButUp || type == MouseMove || type == KeyDown ||
           type == PushButton || type == FieldChanged || type == TabChanged;
}

}  // namespace

namespace detail {

bool filter_message(int& type, Win_Message& msg) {
    Kit_Model& m = model();
    if (!main_surface_message(type, msg)) return false;
    if (type == KeyDown) route_key(type, msg);
    if (std::find(m.kinds_off.begin(), m.kinds_off.end(), type) != m.kinds_off.end()) return false;
    if (type == TabChanged && tab_change_off(msg)) return false;
    if (dialog_kind_off(type, msg)) return false;
    // Under semi-modeless dialogs only the input of the one shown last (and of its pages)
    // comes through: one opened from another blocks the input of the one below it.
    const Dialog_State* top = nullptr;
    for (const auto& [id, d] : m.dialogs)
        if (d.shown && d.type == SemiModeless && d.parent == 0 && (!top || d.shown_order > top->shown_order)) top = &d;
    if (!top || !is_input(type)) return true;
    // Commands of the main window that the dialog lets through.
    if (type == MenuSelect && msg.win == 0 &&
        std::find(top->passed_commands.begin(), top->passed_commands.end(), msg.value1) != top->passed_commands.end())
        return true;
    if (type == PushButton || type == FieldChanged || type == TabChanged) {
        // A page of a tab, or a page of a tab on such a page.
        int from = msg.win;
        for (int depth = 0; from != 0 && depth < 8; ++depth) {
            if (from == top->id) return true;
            const auto w = m.dialogs.find(from);
            from = w == m.dialogs.end() ? 0 : w->second.parent;
        }
    }
    return false;
}

}  // namespace detail

void WMessageEnable(int kind, bool on) {
    Kit_Model& m = model();
    Call c("WMessageEnable");
    c.i("kind", kind).i("value", on);
    if (kind < KeyDown || kind > TabChanged) {
        c.refuse(ErrBadValue, "no message kind " + std::to_string(kind));
    } else {
        std::erase(m.kinds_off, kind);
        if (!on) m.kinds_off.push_back(kind);
    }
    c.done();
}

void IOsWait(int hundredths) {
    Call c("IOsWait");
    c.i("hundredths", hundredths);
    const double end = kit_clock() + std::max(0, hundredths) / 100.0;
    // The windows are served in steps; the messages stay queued.
    while (kit_clock() < end) {
        backend().wait_input(0.0);
        kit_sleep(std::min(0.02, end - kit_clock()));
    }
    c.done();
}

}  // namespace gui
