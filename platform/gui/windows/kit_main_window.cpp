// The main window: its menu, toolbar, status bar and cursor.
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
#include "gui/core/kit_text.h"
#include "gui/windows/kit_main_window.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

void add_optional(Call& c, const char* key, const std::optional<int>& v) {
    if (v) c.i(key, *v);
}

// Checks and items of a menu tree by command number.
Menu_Item* find_item(std::vector<Menu_Item>& items, int id) {
    // The search goes depth first, testing an item before its popup, and the first match wins.
    // Number 0 never matches, so an item left at 0 cannot be picked by number. The pointer leads
    // into the menu's own vectors and holds only until they change.
    for (Menu_Item& it : items) {
        if (it.id == id && id != 0) return &it;
        if (Menu_Item* p = find_item(it.popup, id)) return p;
    }
    return nullptr;
}

// Searches the current child's toolbar when it has one, otherwise the main window's, so the same
// number can lead to different buttons as the current window changes.
Toolbar_Button* find_button(int id) {
    for (Toolbar_Button& b : detail::current_toolbar())
        if (b.id == id) return &b;
    return nullptr;
}

// Window sizes in pixels are kept within what a screen can show.
int window_extent(int v) { return std::clamp(v, 1, max_window_extent); }

}  // namespace

// ---- Main window ------------------------------------------------------------------------



void WindowOpen(const MainWindowOptions& options) {
    Kit_Model& m = model();
    Call c("WindowOpen");
    c.s("title", options.title).i("width", options.width).i("height", options.height);
    c.i("menu", options.menu).i("toolbar", options.toolbar).i("status", options.status_parts);
    add_optional(c, "x", options.x);
    add_optional(c, "y", options.y);
    add_optional(c, "flags", options.flags);
    // The fresh state drops the previous menu, toolbars, status texts and surface handle, so
    // everything that fills m.main has to come after it.
    m.main = Main_Window_State{};
    m.main.open = true;
    m.main.options = options;
    // A window larger than the screen is cut to it (room left for the window manager's
    // frame), so that its bars, its status bar and the bottom of its picture stay in view.
    const int room_w = std::max(200, m.screen_width - screen_frame_margin);
    // The floor keeps the limit usable on a tiny or unset screen size: the height limit is at
    // least 150, whatever the subtraction gives.
    const int room_h = std::max(150, m.screen_height - screen_frame_margin);
    m.main.options.width = std::min(window_extent(options.width), room_w);
    m.main.options.height = std::min(window_extent(options.height), room_h);
    const int cut_w = m.main.options.width;
    // Both sizes are compared with the request after window_extent, so the cut is journalled only
    // when the screen limit caused it, not when the general pixel range did.
    if (cut_w != window_extent(options.width) || m.main.options.height != window_extent(options.height))
        c.i("cut_width", cut_w).i("cut_height", m.main.options.height);
    m.main.title = ktext::trim(options.title);
    // An unknown menu or toolbar number is refused, but opening goes on and the window comes up
    // without it.
    if (options.menu) {
        auto it = m.menus.find(options.menu);
        if (it != m.menus.end()) m.main.menu = it->second;
        else c.refuse(ErrNoMenuItem, "no menu " + std::to_string(options.menu));
    }
    if (options.toolbar) {
        auto it = m.toolbars.find(options.toolbar);
        if (it != m.toolbars.end()) m.main.toolbar = it->second;
        else c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(options.toolbar));
        // The first toolbar is listed even when its number was unknown, then with a count of 0. In
        // the loop below an unknown number is skipped and takes no position.
        m.main.toolbar_ids = {options.toolbar};
        m.main.toolbar_counts = {static_cast<int>(m.main.toolbar.size())};
    }
    for (int id : options.more_toolbars) {
        auto it = m.toolbars.find(id);
        if (it == m.toolbars.end()) {
            c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(id));
            continue;
        }
        // The buttons of all toolbars lie in one flat list, and toolbar_counts tells how many
        // belong to each: toolbars of 5 and 3 buttons give 8 buttons with counts {5, 3}.
        // WToolbarSwap finds its range from these counts, so ids and counts must grow together.
        m.main.toolbar.insert(m.main.toolbar.end(), it->second.begin(), it->second.end());
        m.main.toolbar_ids.push_back(id);
        m.main.toolbar_counts.push_back(static_cast<int>(it->second.size()));
    }
    // A negative number of parts counts as none, which means no status bar.
    m.main.status.assign(static_cast<std::size_t>(std::max(0, options.status_parts)), std::string());
    m.main.status_under_hint.reset();
    // Every toolbar button shows: a narrower window is widened to the toolbars' row.
    detail::widen_to_toolbars();
    // cut_w still holds the width before widen_to_toolbars, so a difference here can only come
    // from the toolbars.
    if (m.main.options.width != cut_w) c.i("widened", m.main.options.width);
    if (const int rows = m.main.toolbar_layout().rows; rows > 1) c.i("toolbar_rows", rows).i("height", m.main.options.height);
    m.current_window = root_window;
    c.done();
}

void WindowClose() {
    Kit_Model& m = model();
    m.windows.clear();
    m.dialogs.clear();
    m.current_dialog = 0;
    // The other main window state stays as it was until WindowOpen replaces it, so code that reads
    // m.main has to test open first.
    m.main.open = false;
    m.current_window = root_window;
    Call("WindowClose").done();
}

void WindowTitle(int handle, std::string_view title) {
    Kit_Model& m = model();
    Call c("WindowTitle");
    c.i("handle", handle).s("title", title);
    // The root window takes a title only while it is open; otherwise its handle goes through the
    // ordinary lookup like any other.
    if (handle == root_window && m.main.open) m.main.title = ktext::trim(title);
    else if (Window_State* w = find_window(handle)) w->title = ktext::trim(title);
    else c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    c.done();
}

int WInfoWindow(int handle, int code) {
    Kit_Model& m = model();
    Call c("WInfoWindow");
    c.i("handle", handle).i("code", code);
    int v = 0;
    const bool main = handle == root_window && m.main.open;
    Window_State* w = find_window(handle);
    // Asking whether a window is open is answered with 0 for an unknown handle and is not refused,
    // unlike the other codes. That makes it the way to test a handle.
    if (code == WindowIsOpen) {
        v = (main || w) ? 1 : 0;
    } else if (!main && !w) {
        c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    } else if (code == WindowWidth) {
        v = main ? m.main.options.width : w->width;
    } else if (code == WindowHeight) {
        // The main window reports the height of its client area, without its bars, while its width
        // is the full width. An unknown code leaves the value at 0 without a refusal.
        v = main ? m.main.client_height() : w->height;
    }
    c.i("value", v).done();
    return v;
}

void WMenuSetState(int item, int kind, int value) {
    Call c("WMenuSetState");
    c.i("item", item).i("kind", kind).i("value", value);
    Menu_Item* it = find_item(detail::current_menu(), item);
    if (!it) c.refuse(ErrNoMenuItem, "no menu item " + std::to_string(item));
    else if (kind == ItemChecked) it->checked = value != 0, it->checkable = true;
    else if (kind == ItemEnabled) it->enabled = value != 0;
    else c.refuse(ErrBadValue, "no state kind " + std::to_string(kind));
    c.done();
}

int WMenuGetState(int item, int kind) {
    Call c("WMenuGetState");
    c.i("item", item).i("kind", kind);
    int v = 0;
    // An unknown kind reads as 0 here, whereas WMenuSetState refuses it.
    if (Menu_Item* it = find_item(detail::current_menu(), item))
        v = kind == ItemChecked ? it->checked : kind == ItemEnabled ? it->enabled : 0;
    else c.refuse(ErrNoMenuItem, "no menu item " + std::to_string(item));
    c.i("value", v).done();
    return v;
}

void WToolbarSetState(int button, int kind, int value) {
    Call c("WToolbarSetState");
    c.i("button", button).i("kind", kind).i("value", value);
    Toolbar_Button* b = find_button(button);
    if (!b) c.refuse(ErrNoMenuItem, "no toolbar button " + std::to_string(button));
    else if (kind == ItemChecked) b->checked = value != 0;
    else if (kind == ItemEnabled) b->enabled = value != 0;
    else c.refuse(ErrBadValue, "no state kind " + std::to_string(kind));
    c.done();
}

int WToolbarGetState(int button, int kind) {
    Call c("WToolbarGetState");
    c.i("button", button).i("kind", kind);
    int v = 0;
    if (Toolbar_Button* b = find_button(button))
        v = kind == ItemChecked ? b->checked : kind == ItemEnabled ? b->enabled : 0;
    else c.refuse(ErrNoMenuItem, "no toolbar button " + std::to_string(button));
    c.i("value", v).done();
    return v;
}

void WMenuHighlight(int item) {
    Kit_Model& m = model();
    Call c("WMenuHighlight");
    c.i("item", item);
    // The item is looked up in the main window's menu even while a child with a menu of its own is
    // current.
    const Menu_Item* it = item != 0 ? find_item(m.main.menu, item) : nullptr;
    // a command of the toolbar alone shows the hint of its button
    const Toolbar_Button* b = item != 0 && !(it && !it->hint.empty()) ? find_button(item) : nullptr;
    // The order of preference is the menu item's hint, then the hint of the button with the same
    // number, then blank. Number 0 finds neither, so its hint is blank.
    const std::string hint = it && !it->hint.empty() ? it->hint : b ? b->hint : it ? it->hint : std::string();
    c.s("hint", hint);
    if (!m.main.status.empty()) {
        // The first part's own text comes back when the menu closes.
        if (item != 0) {
            // The part's own text is saved only on the first highlight. With "Ready" showing,
            // moving over items hinted "Open" and "Save" keeps "Ready" saved, and closing the menu
            // brings it back. While the text is saved, status_geometry gives the first part the
            // whole bar.
            if (!m.main.status_under_hint) m.main.status_under_hint = m.main.status[0];
            m.main.status[0] = hint;
        } else {
            m.main.status[0] = m.main.status_under_hint.value_or(std::string());
            m.main.status_under_hint.reset();
        }
    }
    c.done();
}

void WindowStatusBarString(int part, std::string_view text) {
    Call c("WindowStatusBarString");
    c.i("part", part).s("text", text);
    // Comparing addresses tells whose bar is written: when it is not the main window's, the
    // journal also names the child.
    if (&detail::current_status() != &model().main.status) c.i("window", model().current_window);
    auto& s = detail::current_status();
    // Parts count from 1 here but from 0 in the vector, so part 1 writes s[0]. With no status bar
    // the size is 0 and every part is refused.
    if (part < 1 || part > static_cast<int>(s.size())) c.refuse(ErrBadValue, "no status bar part " + std::to_string(part));
    else s[static_cast<std::size_t>(part - 1)] = std::string(text);
    c.done();
}

void WCursorShape(int shape) {
    Call c("WCursorShape");
    c.i("shape", shape);
    // The shapes from CursorArrow to CursorCross form one range; CursorHand is accepted
    // separately.
    if (shape < CursorArrow || (shape > CursorCross && shape != CursorHand))
        c.refuse(ErrBadValue, "no cursor shape " + std::to_string(shape));
    else model().main.cursor = shape;
    c.done();
}

}  // namespace gui
