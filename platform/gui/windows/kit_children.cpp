// Child windows, the editor and viewers; what the screen, an editor and a dialog report.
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

// Window sizes in pixels are kept within what a screen can show.
int window_extent(int v) { return std::clamp(v, 1, max_window_extent); }
constexpr int default_child_width = 400, default_child_height = 300;

}  // namespace

// ---- Child windows and the editor ---------------------------------------------------------

void WindowOpenChild(int& handle, const ChildWindowOptions& options) {
    Kit_Model& m = model();
    handle = m.next_handle++;
    Window_State w;
    w.handle = handle;
    w.options = options;
    w.title = ktext::trim(options.title.value_or(""));
    w.x = options.x.value_or(0);
    w.y = options.y.value_or(0);
    // The kit's size: the main window's client area, but never smaller than its own
    // 400 x 300 (a main window of bars only has next to no client area).
    w.width = window_extent(options.width.value_or(std::max(default_child_width, m.main.open ? m.main.options.width - w.x : 0)));
    w.height = window_extent(options.height.value_or(std::max(default_child_height, m.main.open ? m.main.client_height() - w.y : 0)));
    detail::child_bars(w);
    w.surface.raster.resize(w.width, w.height);
    m.windows[handle] = w;
    m.current_window = handle;
    Call c("WindowOpenChild");
    c.i("handle", handle);
    add_optional(c, "x", options.x);
    add_optional(c, "y", options.y);
    add_optional(c, "width", options.width);
    add_optional(c, "height", options.height);
    add_optional(c, "flags", options.flags);
    if (options.title) c.s("title", *options.title);
    add_optional(c, "menu", options.menu);
    add_optional(c, "toolbar", options.toolbar);
    add_optional(c, "status", options.status_parts);
    if (options.menu && m.windows[handle].menu.empty()) c.refuse(ErrNoMenuItem, "no menu " + std::to_string(*options.menu));
    if (options.toolbar && m.windows[handle].toolbar.empty())
        c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(*options.toolbar));
    c.done();
}

void ChildToolbarShow(int handle, int toolbar_id) {
    Kit_Model& m = model();
    Call c("ChildToolbarShow");
    c.i("handle", handle).i("toolbar", toolbar_id);
    Window_State* w = find_window(handle);
    auto bar = m.toolbars.find(toolbar_id);
    if (!w || w->editor) {
        c.refuse(ErrNoWindow, "no drawing window " + std::to_string(handle));
    } else if (bar == m.toolbars.end() || bar->second.empty()) {
        c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(toolbar_id));
    } else if (!w->toolbar.empty()) {
        c.refuse(ErrBadValue, "window " + std::to_string(handle) + " has a toolbar already");
    } else if (w->height <= toolbar_height) {
        c.refuse(ErrBadValue, "no room for a toolbar in window " + std::to_string(handle));
    } else {
        w->toolbar = bar->second;
        w->options.toolbar = toolbar_id;
        w->bars_top += toolbar_height;
        w->y += toolbar_height;
        w->height -= toolbar_height;
        w->surface.raster.resize(w->width, w->height);
        ++w->surface.revision;
        Win_Message r;
        r.win = handle;
        r.width = w->width;
        r.height = w->height;
        post_message(Resize, r);
    }
    c.done();
}

void WindowCloseChild(int handle) {
    Kit_Model& m = model();
    Call c("WindowCloseChild");
    c.i("handle", handle);
    if (!m.windows.erase(handle)) c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    if (m.current_window == handle) m.current_window = root_window;
    if (m.target_kind == SelectWindow && m.target_handle == handle) m.target_handle = 0;
    c.done();
}

void WindowOpenViewer(int& handle, std::string_view title, std::string_view filename, const EditFileOptions& options) {
    ChildWindowOptions o;
    o.title = std::string(title);
    WindowOpenChild(handle, o);
    WEditFile(filename, options);
    if (Window_State* w = find_window(handle)) w->viewer = true;
    WindowSelect(root_window);
}

bool WViewerClosed(int type, const Win_Message& message) {
    if (type != CloseRequest || message.win == root_window) return false;
    const Window_State* w = find_window(message.win);
    if (!w || !w->viewer) return false;
    WindowCloseChild(message.win);
    return true;
}

void WindowSelect(int handle) {
    Kit_Model& m = model();
    Call c("WindowSelect");
    c.i("handle", handle);
    if (handle == root_window || find_window(handle)) m.current_window = handle;
    else c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    c.done();
}

void WEditFile(std::string_view filename, const EditFileOptions& options) {
    Kit_Model& m = model();
    Call c("WEditFile");
    c.i("window", m.current_window).s("filename", filename);
    add_optional(c, "mode", options.mode);
    add_optional(c, "menu", options.menu);
    add_optional(c, "flags", options.flags);
    add_optional(c, "font", options.font);
    add_optional(c, "size", options.size);
    if (Window_State* w = find_window(m.current_window)) {
        w->editor = true;
        w->edit = options;
        w->filename = std::string(filename);
        w->text.clear();
        const std::string name(filename);
        if (name.find_first_not_of(' ') != std::string::npos) {
            std::FILE* f = std::fopen(name.c_str(), "rb");
            if (f) {
                char buf[4096];
                std::size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) w->text.append(buf, n);
                std::fclose(f);
            } else {
                c.refuse(ErrFile, "cannot read " + name);
            }
        }
    } else {
        c.refuse(ErrNoWindow, "no child window selected");
    }
    c.done();
}

void WEditPutTextPart(std::string_view text, int position) {
    Kit_Model& m = model();
    Call c("WEditPutTextPart");
    c.i("window", m.current_window).i("position", position).s("text", text);
    if (Window_State* w = find_window(m.current_window); w && w->editor) {
        std::size_t at = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
        if (at > w->text.size()) at = w->text.size();
        w->text.insert(at, text);
    } else {
        c.refuse(ErrNoWindow, "no editor in window " + std::to_string(m.current_window));
    }
    c.done();
}

int WInfoScreen(int code) {
    const Kit_Model& m = model();
    const int v = code == ScreenWidth ? m.screen_width : code == ScreenHeight ? m.screen_height : 0;
    Call("WInfoScreen").i("code", code).i("value", v).done();
    return v;
}

int WInfoEditor(int handle, int code) {
    const Window_State* w = find_window(handle);
    const int v = (w && w->editor && code == EditTextLength) ? static_cast<int>(w->text.size()) : 0;
    Call c("WInfoEditor");
    c.i("handle", handle).i("code", code).i("value", v);
    if (!w || !w->editor) c.refuse(ErrNoWindow, "no editor in window " + std::to_string(handle));
    c.done();
    return v;
}


}  // namespace gui
