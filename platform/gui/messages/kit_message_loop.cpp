// The message loop: real input, the script of events, timers.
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
#include "gui/dialogs/kit_fields.h"
#include "gui/messages/kit_messages.h"
#include "gui/core/kit_base.h"
#include "gui/drawing/kit_graphics.h"
#include "gui/dialogs/kit_common.h"
#include "gui/windows/kit_main_window.h"
#include "gui/windows/kit_windows.h"

namespace gui {

using detail::Call;

namespace {

// An integer of a script word, clamped to the int range (0 when it is none).
int script_int(const std::string& w) {
    const long long v = std::strtoll(w.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Window sizes in pixels are kept within what a screen can show.
int window_extent(int v) { return std::clamp(v, 1, max_window_extent); }

double clock_seconds() { return kit_clock(); }

}  // namespace

// ---- Message loop -------------------------------------------------------------------------

namespace {

// The words of a script item are joined by single blanks: in a typed text "\s" stands for
// one blank, so that a text may begin or end with blanks or hold several in a row.
std::string script_text(std::string text) {
    for (std::size_t at = text.find("\\s"); at != std::string::npos; at = text.find("\\s", at + 1))
        text.replace(at, 2, " ");
    return text;
}

// Sets a dialog field from the words of a script item; false when the value does not fit.
bool set_field_from_script(const Script_Item& it) {
    Kit_Model& m = model();
    auto d = m.dialogs.find(it.dialog ? it.dialog : m.current_dialog);
    if (d == m.dialogs.end()) return false;
    Field_State* f = d->second.field(script_int(it.words[0]));
    if (!f) return false;
    std::string value;
    for (std::size_t i = 1; i < it.words.size(); ++i) value += (i > 1 ? " " : "") + it.words[i];
    switch (f->t.kind) {
        case Field_Kind::Text: f->text = detail::typed_text(f->t, script_text(value)); return true;
        case Field_Kind::MultiText: {
            // A script line holds one line of text: "\n" in it stands for a line end.
            for (std::size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
                value.replace(at, 2, "\n");
            f->text = detail::normalised_lines(script_text(value));
            if (f->t.cell_limit > 0 && f->text.size() > static_cast<std::size_t>(f->t.cell_limit)) f->text.resize(f->t.cell_limit);
            return true;
        }
        case Field_Kind::Combo:
            f->text = value;
            f->option = 0;
            for (std::size_t i = 0; i < f->t.options.size(); ++i)
                if (f->t.options[i] == value) f->option = static_cast<int>(i) + 1;
            return true;
        // A typed text that is no number is kept: the next read reports it.
        case Field_Kind::Integer: detail::take_typed_integer(*f, value); return true;
        case Field_Kind::Spinner:
            if (f->t.real_values) {
                double v = f->real;
                if (detail::read_real(value, v)) detail::put_spinner_real(*f, v);
                return true;
            }
            [[fallthrough]];
        case Field_Kind::Trackbar:
            f->integer = std::clamp(script_int(value), f->t.minimum, std::max(f->t.minimum, f->t.maximum));
            return true;
        case Field_Kind::Real:
            f->text = value;
            f->bad_read = !detail::read_real(value, f->real);
            detail::bound_typed_real(*f);
            return true;
        case Field_Kind::Toggle: f->checked = value == "1" || value == "on" || value == "yes"; return true;
        case Field_Kind::ListBox: f->option = std::clamp(script_int(value), 0, static_cast<int>(f->t.options.size())); return true;
        case Field_Kind::Tree: {
            const int id = script_int(value);
            for (const Field_State::Tree_Node& n : f->nodes)
                if (n.id == id) f->selected = id;
            return f->selected == id;
        }
        case Field_Kind::CheckBox: f->checked = value == "1" || value == "on" || value == "yes"; return true;
        case Field_Kind::Radio:
            for (Field_State& o : d->second.fields)
                if (o.t.kind == Field_Kind::Radio && o.t.radio_group == f->t.radio_group) o.checked = &o == f;
            return true;
        case Field_Kind::DropDown:
        case Field_Kind::Tab: f->option = std::max(1, script_int(value)); return true;
        case Field_Kind::Grid: {
            // <row> <column> <text...>: one cell, 1-based
            if (it.words.size() < 3) return false;
            const int row = script_int(it.words[1]), column = script_int(it.words[2]);
            const int columns = static_cast<int>(std::max<std::size_t>(1, f->t.options.size()));
            if (row < 1 || row > f->t.rows || column < 1 || column > columns) return false;
            std::string text;
            for (std::size_t i = 3; i < it.words.size(); ++i) text += (i > 3 ? " " : "") + it.words[i];
            text = script_text(text);
            // Typing stops at the length limit of a text cell (number cells take their numbers whole).
            const std::size_t kind = static_cast<std::size_t>(column - 1);
            const bool text_cell = kind >= f->t.column_kinds.size() || f->t.column_kinds[kind] == Cell_Kind::Text;
            const int limit = grid_cell_limit(f->t, column - 1);
            if (text_cell && limit > 0 && text.size() > static_cast<std::size_t>(limit)) text.resize(static_cast<std::size_t>(limit));
            f->cells[static_cast<std::size_t>((row - 1) * columns + column - 1)] = text;
            return true;
        }
        default: return false;
    }
}

// Graphics units of a pixel of a window.
void to_graphics_units(Win_Message& msg) {
    const Window_State* w = detail::drawing_window(msg.win);
    if (!w) return;
    const Graphics_State& g = w->surface.g;
    const double fx = (msg.x + 0.5) / w->width;
    const double fy = 1.0 - (msg.y + 0.5) / w->height;
    const double ax = (fx - g.area[0]) / (g.area[2] - g.area[0]);
    const double ay = (fy - g.area[1]) / (g.area[3] - g.area[1]);
    msg.gx = g.units[0] + ax * (g.units[2] - g.units[0]);
    msg.gy = g.units[1] + ay * (g.units[3] - g.units[1]);
}

// The message of a script item; false for items that carry no message (snapshots).
bool script_message(const Script_Item& it, int& type, Win_Message& msg) {
    auto num = [&](std::size_t i) { return i < it.words.size() ? script_int(it.words[i]) : 0; };
    const std::string& v = it.verb;
    msg = Win_Message{};
    if (v == "command") {
        // command <n> [<win>]: of the main window, or of a child's own menu or toolbar
        type = MenuSelect;
        msg.value1 = num(0);
        msg.win = num(1);
    } else if (v == "button") {
        type = PushButton;
        msg.win = it.dialog ? it.dialog : model().current_dialog;
        msg.value1 = num(0);
    } else if (v == "mousedown" || v == "mouseup") {
        type = v == "mousedown" ? MouseButDown : MouseButUp;
        msg.win = num(0);
        msg.value1 = num(1);
        msg.x = num(2);
        msg.y = num(3);
        msg.value2 = num(4);
        to_graphics_units(msg);
    } else if (v == "mousemove") {
        type = MouseMove;
        msg.win = num(0);
        msg.x = num(1);
        msg.y = num(2);
        msg.value2 = num(3);
        to_graphics_units(msg);
    } else if (v == "expose") {
        type = Expose;
        msg.win = num(0);
    } else if (v == "resize") {
        type = Resize;
        msg.win = num(0);
        msg.width = num(1);
        msg.height = num(2);
    } else if (v == "close") {
        type = CloseRequest;
        if (!it.words.empty()) msg.win = num(0);
    } else if (v == "timer") {
        type = TimeExpired;
        msg.value1 = num(0);
    } else if (v == "field" || v == "tree" || v == "trackbar") {
        // a change inside one field: it is both the field left and the field entered
        type = FieldChanged;
        msg.win = it.dialog ? it.dialog : model().current_dialog;
        msg.value1 = num(0);
        msg.value2 = msg.value1;
        if (set_field_from_script(it) && v == "field" && it.words.size() >= 3) {
            auto d = model().dialogs.find(msg.win);
            const Field_State* f = d == model().dialogs.end() ? nullptr : d->second.field(num(0));
            if (f && f->t.kind == Field_Kind::Grid) {
                msg.row = num(1);
                msg.column = num(2);
            }
        }
    } else if (v == "focus") {
        // focus <left> <entered>: the input focus moves from one field to another
        type = FieldChanged;
        msg.win = it.dialog ? it.dialog : model().current_dialog;
        msg.value1 = num(0);
        msg.value2 = num(1);
    } else if (v == "grid") {
        // grid <n> <row> <column> check: the user turns a check cell over; up or down: the
        // user presses a spin button of a number cell
        type = FieldChanged;
        msg.win = it.dialog ? it.dialog : model().current_dialog;
        msg.value1 = num(0);
        msg.value2 = msg.value1;
        auto d = model().dialogs.find(msg.win);
        Field_State* f = d == model().dialogs.end() ? nullptr : d->second.field(num(0));
        const int row = num(1), column = num(2);
        if (it.words[3] != "check") {
            if (f && detail::spin_grid_cell(*f, row, column, it.words[3] == "up" ? 1 : -1)) {
                msg.row = row;
                msg.column = column;
            }
        } else if (f && f->t.kind == Field_Kind::Grid && row >= 1 && row <= f->t.rows && column >= 1 &&
            column <= static_cast<int>(std::max<std::size_t>(1, f->t.options.size()))) {
            std::string& cell = f->cells[static_cast<std::size_t>((row - 1) * std::max<std::size_t>(1, f->t.options.size()) + column - 1)];
            cell = cell == "1" ? "0" : "1";
            msg.row = row;
            msg.column = column;
        }
    } else if (v == "key") {
        // key <name> [ctrl] [shift]
        type = KeyDown;
        msg.value1 = key_code(it.words[0]);
        for (std::size_t i = 1; i < it.words.size(); ++i) {
            if (it.words[i] == "ctrl" || it.words[i] == "shift") msg.value2 |= it.words[i] == "ctrl" ? CtrlKey : ShiftKey;
            else msg.win = num(i);  // the window the key is pressed in
        }
    } else if (v == "wheel") {
        // wheel <win> up|down <x> <y>: the wheel turned over a window
        type = MouseButDown;
        msg.win = num(0);
        msg.value1 = it.words[1] == "up" ? WheelUp : WheelDown;
        msg.x = num(2);
        msg.y = num(3);
        to_graphics_units(msg);
    } else if (v == "tab") {
        // tab <field> <page>: the user shows another page of a tab
        type = TabChanged;
        msg.win = it.dialog ? it.dialog : model().current_dialog;
        msg.value1 = num(0);
        msg.value2 = num(1);
        auto d = model().dialogs.find(msg.win);
        Field_State* f = d == model().dialogs.end() ? nullptr : d->second.field(msg.value1);
        if (f && f->t.kind == Field_Kind::Tab)
            for (std::size_t i = 0; i < f->t.pages.size(); ++i)
                if (f->t.pages[i] == msg.value2 && !detail::tab_page_off(*f, msg.value2)) {
                    f->page = msg.value2;
                    f->option = static_cast<int>(i) + 1;
                }
    } else if (v == "edit" || v == "editsave") {
        Window_State* w = find_window(num(0));
        if (v == "editsave") {
            WEditSave(num(0));
        } else if (w && w->editor && w->edit.mode.value_or(0) == EditModify) {
            w->text += (it.words.size() > 1 ? it.words[1] : std::string()) + "\n";
        }
        return false;
    } else if (v == "dialogsnapshot") {
        WDialogSavePNG(num(0), it.words[1]);
        return false;
    } else if (v == "highlight") {
        WMenuHighlight(num(0));
        return false;
    } else if (v == "snapshot") {
        WindowSavePNG(num(0), it.words[1]);
        return false;
    }
    return true;
}

// A resized window takes its new size (its picture cleared).
void apply_resize(const Win_Message& msg) {
    Kit_Model& m = model();
    if (msg.win == root_window) {
        if (m.main.open) {
            m.main.options.width = window_extent(msg.width);
            m.main.options.height = window_extent(msg.height);
            detail::fit_main_surface();
            detail::fit_client_dialog();
        }
    } else if (Window_State* w = find_window(msg.win)) {
        w->width = window_extent(msg.width);
        w->height = window_extent(msg.height);
        w->surface.raster.resize(w->width, w->height);
        ++w->surface.revision;
        if (surface_resized_hook) surface_resized_hook(w->handle);
    }
}

bool due_timer(int& type, Win_Message& msg) {
    Kit_Model& m = model();
    const double now = clock_seconds();
    for (std::size_t i = 0; i < m.timers.size(); ++i) {
        Timer& t = m.timers[i];
        if (t.due > now) continue;
        type = TimeExpired;
        msg = Win_Message{};
        msg.value1 = t.id;
        if (t.repeat) t.due = now + t.interval / 1000.0;
        else m.timers.erase(m.timers.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

}  // namespace

namespace {

// The next message of input, script or timers. Without one: false at once when block is
// off; when no input can ever come (headless, the script at its end, no timer), a close
// request of the main window.
bool next_message(int& type, Win_Message& message, bool block) {
    Kit_Model& m = model();
    type = 0;
    m.input_ended = false;
    for (;;) {
        const bool input = backend().wait_input(0.0);
        if (!m.queue.empty()) {
            type = m.queue.front().type;
            message = m.queue.front().message;
            m.queue.pop_front();
            if (type == MouseButDown || type == MouseButUp || type == MouseMove) to_graphics_units(message);
            return true;
        }
        if (!m.script.empty()) {
            const Script_Item it = m.script.front();
            m.script.pop_front();
            // The user does nothing for a moment: a look finds no message waiting.
            if (it.verb == "idle") {
                if (!block) return false;
                continue;
            }
            if (script_message(it, type, message)) return true;
            continue;
        }
        // A scripted session at the end of its script, with no input that can come, ends
        // though repeating timers (a clock, an animation) would go on for ever.
        if (!input && m.scripted && !m.timers.empty() &&
            std::all_of(m.timers.begin(), m.timers.end(), [](const Timer& t) { return t.repeat; })) {
            type = CloseRequest;
            message = Win_Message{};
            m.input_ended = true;
            return true;
        }
        if (due_timer(type, message)) return true;
        double wait = 0.05;
        if (!m.timers.empty()) {
            double next = m.timers.front().due;
            for (const Timer& t : m.timers) next = std::min(next, t.due);
            wait = std::max(0.0, next - clock_seconds());
        }
        const bool live = backend().wait_input(block ? std::min(wait, 0.05) : 0.0);
        if (!live && m.timers.empty()) {
            type = CloseRequest;
            message = Win_Message{};
            m.input_ended = true;
            return true;
        }
        if (!block) {
            // A look that finds nothing takes a moment of the virtual clock, so that the
            // timers of a program that only peeks come due.
            if (clock_is_virtual()) m.virtual_time += 0.01;
            return m.queue.empty() ? false : next_message(type, message, false);
        }
        if (!live) kit_sleep(wait);
    }
}

void journal_message(const char* call, int type, const Win_Message& message) {
    Call(call)
        .i("type", type)
        .i("win", message.win)
        .i("value1", message.value1)
        .i("value2", message.value2)
        .i("x", message.x)
        .i("y", message.y)
        .i("width", message.width)
        .i("height", message.height)
        .done();
}

// Takes messages until one is wanted (kit_messages.cpp: kinds switched off, keys turned
// into buttons and commands, the input of other windows under a semi-modeless dialog).
bool wanted_message(int& type, Win_Message& message, bool block) {
    for (;;) {
        if (!next_message(type, message, block)) return false;
        if (detail::filter_message(type, message)) return true;
        journal_message("WMessageDrop", type, message);
    }
}

}  // namespace

bool WMessageInputEnded() { return model().input_ended; }

void WMessage(int& type, Win_Message& message) {
    wanted_message(type, message, true);
    if (type == Resize) apply_resize(message);
    journal_message("WMessage", type, message);
}

void WMessageUntilClose() {
    for (;;) {
        int type = 0;
        Win_Message m;
        WMessage(type, m);
        if (type == CloseRequest) return;
    }
}

void WMessagePeek(int& type, Win_Message& message) {
    if (!wanted_message(type, message, false)) {
        type = 0;
        message = Win_Message{};
    }
    if (type == Resize) apply_resize(message);
    journal_message("WMessagePeek", type, message);
}

void WMessageTimer(int milliseconds, int timer_id, bool repeat) {
    Kit_Model& m = model();
    Call c("WMessageTimer");
    c.i("milliseconds", milliseconds).i("timer", timer_id).i("repeat", repeat);
    std::erase_if(m.timers, [&](const Timer& t) { return t.id == timer_id; });
    if (milliseconds > 0) m.timers.push_back({timer_id, milliseconds, repeat, clock_seconds() + milliseconds / 1000.0});
    c.done();
}

}  // namespace gui
