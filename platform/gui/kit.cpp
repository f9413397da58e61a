#include "gui/kit.h"

#include <string>

#include "gui/backend.h"
#include "gui/kit_model.h"

namespace gui {

namespace {

using Args = std::vector<std::pair<std::string, std::string>>;

void record(std::string call, Args args) {
    Journal_Entry e{std::move(call), std::move(args)};
    model().journal.push_back(e);
    backend().present(e);
}

void add_optional(Args& a, const char* key, const std::optional<int>& v) {
    if (v) a.emplace_back(key, std::to_string(*v));
}

Window_State* window(int handle) {
    auto& w = model().windows;
    auto it = w.find(handle);
    return it == w.end() ? nullptr : &it->second;
}

}  // namespace

void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title) {
    const int answer = backend().close_box(button_type, default_button);
    model().exit_button = answer;
    record("WMessageBox", {{"buttons", std::to_string(button_type)},
                           {"icon", std::to_string(icon)},
                           {"default", std::to_string(default_button)},
                           {"message", std::string(message)},
                           {"title", std::string(title)},
                           {"answer", std::to_string(answer)}});
}

void WindowOpenChild(int& handle, const ChildWindowOptions& options) {
    Kit_Model& m = model();
    handle = m.next_handle++;
    Window_State w;
    w.handle = handle;
    w.options = options;
    m.windows[handle] = w;
    m.current_window = handle;
    Args a{{"handle", std::to_string(handle)}};
    add_optional(a, "x", options.x);
    add_optional(a, "y", options.y);
    add_optional(a, "width", options.width);
    add_optional(a, "height", options.height);
    add_optional(a, "flags", options.flags);
    if (options.title) a.emplace_back("title", *options.title);
    record("WindowOpenChild", std::move(a));
}

void WindowCloseChild(int handle) {
    Kit_Model& m = model();
    m.windows.erase(handle);
    if (m.current_window == handle) m.current_window = root_window;
    record("WindowCloseChild", {{"handle", std::to_string(handle)}});
}

void WindowSelect(int handle) {
    Kit_Model& m = model();
    if (handle == root_window || window(handle)) m.current_window = handle;
    record("WindowSelect", {{"handle", std::to_string(handle)}});
}

void WEditFile(std::string_view filename, const EditFileOptions& options) {
    Kit_Model& m = model();
    if (Window_State* w = window(m.current_window)) {
        w->editor = true;
        w->edit = options;
        w->filename = std::string(filename);
        w->text.clear();
    }
    Args a{{"window", std::to_string(m.current_window)}, {"filename", std::string(filename)}};
    add_optional(a, "mode", options.mode);
    add_optional(a, "menu", options.menu);
    add_optional(a, "flags", options.flags);
    add_optional(a, "font", options.font);
    add_optional(a, "size", options.size);
    record("WEditFile", std::move(a));
}

void WEditPutTextPart(std::string_view text, int position) {
    Kit_Model& m = model();
    if (Window_State* w = window(m.current_window); w && w->editor) {
        std::size_t at = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
        if (at > w->text.size()) at = w->text.size();
        w->text.insert(at, text);
    }
    record("WEditPutTextPart",
           {{"window", std::to_string(m.current_window)}, {"position", std::to_string(position)},
            {"text", std::string(text)}});
}

int WInfoScreen(int code) {
    const Kit_Model& m = model();
    const int v = code == ScreenWidth ? m.screen_width : code == ScreenHeight ? m.screen_height : 0;
    record("WInfoScreen", {{"code", std::to_string(code)}, {"value", std::to_string(v)}});
    return v;
}

int WInfoEditor(int handle, int code) {
    const Window_State* w = window(handle);
    const int v = (w && w->editor && code == EditTextLength) ? static_cast<int>(w->text.size()) : 0;
    record("WInfoEditor",
           {{"handle", std::to_string(handle)}, {"code", std::to_string(code)}, {"value", std::to_string(v)}});
    return v;
}

int WInfoDialog(int code) {
    const int v = code == ExitButtonCommon ? model().exit_button : 0;
    record("WInfoDialog", {{"code", std::to_string(code)}, {"value", std::to_string(v)}});
    return v;
}

}  // namespace gui
