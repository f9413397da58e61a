/*
 * Carries out the kit's calls on one shared model of windows, menus, dialogs, timers and scripted
 * input. A call usually opens a Call record, finds its target in the model, changes it or refuses
 * with an error code, and closes the record with done(). Calls without a handle or dialog number
 * work on the current window or the current dialog, so one must be opened, loaded or selected
 * first. The message calls at the end take input from the queue, then the script, then the timers;
 * a scripted field change is put into the dialog before its message is returned, so the program
 * reads the new value when it handles the message.
 */
#include "gui/kit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "gui/backend.h"
#include "gui/kit_calls.h"
#include "gui/kit_tabs.h"
#include "gui/kit_model.h"

namespace gui {

namespace detail {

// Six significant digits without trailing zeros: 0.10 gives "0.1" and 1234567 gives "1.23457e+06".
// The longest such text is well under the 32 bytes of the buffer.
std::string real_text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

}  // namespace detail

using detail::Call;

namespace {

// An option that was not given is left out of the record, so it can be told from one given as 0.
void add_optional(Call& c, const char* key, const std::optional<int>& v) {
    if (v) c.i(key, *v);
}

// Checks and items of a menu tree by command number.
Menu_Item* find_item(std::vector<Menu_Item>& items, int id) {
    for (Menu_Item& it : items) {
        // An item is tested before its own popup, so with duplicate numbers the first in reading
        // order wins. Number 0 matches nothing. The pointer goes into the menu's vector and holds
        // only until that vector changes.
        if (it.id == id && id != 0) return &it;
        if (Menu_Item* p = find_item(it.popup, id)) return p;
    }
    return nullptr;
}

// The first button with the number wins. The pointer goes into the current toolbar's vector, so
// use it at once and do not keep it.
Toolbar_Button* find_button(int id) {
    for (Toolbar_Button& b : detail::current_toolbar())
        if (b.id == id) return &b;
    return nullptr;
}

// An integer of a script word, clamped to the int range (0 when it is none).
int script_int(const std::string& w) {
    // strtoll itself stops at the long long range and at the first character that is no digit:
    // "12abc" gives 12, "99999999999" gives 2147483647.
    const long long v = std::strtoll(w.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Window sizes in pixels are kept within what a screen can show.
int window_extent(int v) { return std::clamp(v, 1, max_window_extent); }

// Timers are set, tested and waited for on this one clock; a due time taken from another clock
// could not be compared with it.
double clock_seconds() { return kit_clock(); }

// The field of the current dialog; null (and the call refused) when there is none.
Field_State* dialog_field(Call& c, int id) {
    // The result points into the dialog's list of fields, so it must not be kept past a load or
    // unload of that dialog. Callers test it for null and then go on to done(), since the refusal
    // has been noted here.
    Kit_Model& m = model();
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
        return nullptr;
    }
    Field_State* f = d->second.field(id);
    if (!f) c.refuse(ErrNoField, "no field " + std::to_string(id) + " in dialog " + std::to_string(d->first));
    return f;
}

// Fields whose text is their value (the others show their label).
bool has_text(const Field_State* f) {
    // The put and get calls for strings both choose with this test, so that they reach the same
    // member. The field must not be null.
    return f->t.kind == Field_Kind::Text || f->t.kind == Field_Kind::MultiText || f->t.kind == Field_Kind::Combo;
}

// A mismatch is refused here as well as reported, so callers add no error of their own. For the
// same reason a test that allows a further kind has to come before this one.
bool kind_is(Call& c, const Field_State* f, std::initializer_list<Field_Kind> kinds) {
    for (Field_Kind k : kinds)
        if (f->t.kind == k) return true;
    c.refuse(ErrFieldKind, "field " + std::to_string(f->t.id) + " is of another kind");
    return false;
}

}  // namespace

// ---- Message boxes ----------------------------------------------------------------------

void WMessageBox(int button_type, int icon, int default_button, std::string_view message, std::string_view title) {
    Kit_Model& m = model();
    std::optional<int> scripted;
    // A box with only an OK button takes no scripted answer; the answers stay in step with the
    // boxes that really ask something.
    if (button_type != OKOnly && !m.answers.empty()) {
        scripted = m.answers.front();
        m.answers.pop_front();
    }
    int answer = backend().close_box(button_type, icon, default_button, message, title,
                                     scripted ? &*scripted : nullptr);
    // Kept in the model because the function returns nothing: the program reads the answer with
    // WInfoDialog(ExitButtonCommon).
    m.exit_button = answer;
    Call("WMessageBox")
        .i("buttons", button_type)
        .i("icon", icon)
        .i("default", default_button)
        .s("message", message)
        .s("title", title)
        .i("answer", answer)
        .done();
}

// ---- Main window ------------------------------------------------------------------------

void WMenuDefine(int menu_id, std::vector<Menu_Item> items) {
    // Replaces an earlier definition of the same number. The main window took a copy when it was
    // opened, so its menu does not change with this.
    model().menus[menu_id] = std::move(items);
    Call("WMenuDefine").i("menu", menu_id).done();
}

void WToolbarDefine(int toolbar_id, std::vector<Toolbar_Button> buttons) {
    model().toolbars[toolbar_id] = std::move(buttons);
    Call("WToolbarDefine").i("toolbar", toolbar_id).done();
}

void WindowOpen(const MainWindowOptions& options) {
    Kit_Model& m = model();
    Call c("WindowOpen");
    // The sizes are recorded as they were asked for; the limits are applied further down, to the
    // model only.
    c.s("title", options.title).i("width", options.width).i("height", options.height);
    c.i("menu", options.menu).i("toolbar", options.toolbar).i("status", options.status_parts);
    add_optional(c, "x", options.x);
    add_optional(c, "y", options.y);
    add_optional(c, "flags", options.flags);
    // Starting from a fresh state keeps nothing of an earlier main window, such as its title, menu
    // checks or status texts.
    m.main = Main_Window_State{};
    m.main.open = true;
    m.main.options = options;
    m.main.options.width = window_extent(options.width);
    m.main.options.height = window_extent(options.height);
    m.main.title = options.title;
    if (options.menu) {
        auto it = m.menus.find(options.menu);
        // A copy, so that checks and enabled states set later belong to this window and leave the
        // definition as it was.
        if (it != m.menus.end()) m.main.menu = it->second;
        else c.refuse(ErrNoMenuItem, "no menu " + std::to_string(options.menu));
    }
    if (options.toolbar) {
        auto it = m.toolbars.find(options.toolbar);
        if (it != m.toolbars.end()) m.main.toolbar = it->second;
        else c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(options.toolbar));
        // The ids and counts run side by side and tell which stretch of the joined button list
        // came from which toolbar. Toolbars of 3 and 2 buttons give a list of 5 and the counts 3
        // and 2.
        m.main.toolbar_ids = {options.toolbar};
        m.main.toolbar_counts = {static_cast<int>(m.main.toolbar.size())};
    }
    for (int id : options.more_toolbars) {
        auto it = m.toolbars.find(id);
        if (it == m.toolbars.end()) {
            c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(id));
            // An unknown further toolbar is refused and skipped, with no id or count, and the
            // window still opens with the rest.
            continue;
        }
        m.main.toolbar.insert(m.main.toolbar.end(), it->second.begin(), it->second.end());
        m.main.toolbar_ids.push_back(id);
        m.main.toolbar_counts.push_back(static_cast<int>(it->second.size()));
    }
    // One empty text for each part; a negative number of parts gives no status bar texts.
    m.main.status.assign(static_cast<std::size_t>(std::max(0, options.status_parts)), std::string());
    m.current_window = root_window;
    c.done();
}

void WindowClose() {
    Kit_Model& m = model();
    // The open windows and loaded dialogs go, but the definitions of menus, toolbars and dialogs
    // stay, so a main window can be opened again without defining them anew.
    m.windows.clear();
    m.dialogs.clear();
    m.current_dialog = 0;
    m.main.open = false;
    m.current_window = root_window;
    Call("WindowClose").done();
}

void WindowTitle(int handle, std::string_view title) {
    Kit_Model& m = model();
    Call c("WindowTitle");
    c.i("handle", handle).s("title", title);
    if (handle == root_window && m.main.open) m.main.title = std::string(title);
    else if (Window_State* w = find_window(handle)) w->title = std::string(title);
    else c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    c.done();
}

int WInfoWindow(int handle, int code) {
    Kit_Model& m = model();
    Call c("WInfoWindow");
    c.i("handle", handle).i("code", code);
    int v = 0;
    // The root handle stands for the main window only while that is open.
    const bool main = handle == root_window && m.main.open;
    Window_State* w = find_window(handle);
    // This question comes before the test of the handle, since asking about a window that is gone
    // is not an error: the answer is 0.
    if (code == WindowIsOpen) {
        v = (main || w) ? 1 : 0;
    } else if (!main && !w) {
        c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    } else if (code == WindowWidth) {
        v = main ? m.main.options.width : w->width;
    } else if (code == WindowHeight) {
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
    // An unknown kind reads as 0 without a refusal, unlike in WMenuSetState; only an unknown item
    // is refused.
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

void WindowStatusBarString(int part, std::string_view text) {
    Call c("WindowStatusBarString");
    c.i("part", part).s("text", text);
    // The two status bars are compared by address: the window is recorded only when the text goes
    // to a bar other than the main window's.
    if (&detail::current_status() != &model().main.status) c.i("window", model().current_window);
    auto& s = detail::current_status();
    // Parts count from 1, so part 1 is the first element. Both ends are tested before the
    // subtraction and the index.
    if (part < 1 || part > static_cast<int>(s.size())) c.refuse(ErrBadValue, "no status bar part " + std::to_string(part));
    else s[static_cast<std::size_t>(part - 1)] = std::string(text);
    c.done();
}

void WCursorShape(int shape) {
    Call c("WCursorShape");
    c.i("shape", shape);
    // The shapes from CursorArrow to CursorCross form one range; CursorHand is let through by
    // itself. A refused shape leaves the cursor as it was.
    if (shape < CursorArrow || (shape > CursorCross && shape != CursorHand))
        c.refuse(ErrBadValue, "no cursor shape " + std::to_string(shape));
    else model().main.cursor = shape;
    c.done();
}

// ---- Child windows and the editor ---------------------------------------------------------

void WindowOpenChild(int& handle, const ChildWindowOptions& options) {
    Kit_Model& m = model();
    // WindowClose does not set the counter back, so a handle the program kept from before it does
    // not meet a new window here.
    handle = m.next_handle++;
    Window_State w;
    w.handle = handle;
    w.options = options;
    w.title = options.title.value_or("");
    w.x = options.x.value_or(0);
    w.y = options.y.value_or(0);
    // Without a size the child fills what is left of the main window to the right of and below its
    // position: in a main window 800 wide, x 200 gives a width of 600. With no main window open it
    // is 400 by 300. The limit to at least 1 also covers a position beyond the edge.
    w.width = window_extent(options.width.value_or(m.main.open ? m.main.options.width - w.x : 400));
    w.height = window_extent(options.height.value_or(m.main.open ? m.main.client_height() - w.y : 300));
    detail::child_bars(w);
    w.surface.raster.resize(w.width, w.height);
    // Stored as a copy: the bars and the raster have to be in place before this line, as later
    // changes to w would not reach the model.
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
    // The bars were filled in from the options earlier, so a menu that was asked for but is empty
    // by now is taken as one not found. The window stays open all the same.
    if (options.menu && m.windows[handle].menu.empty()) c.refuse(ErrNoMenuItem, "no menu " + std::to_string(*options.menu));
    if (options.toolbar && m.windows[handle].toolbar.empty())
        c.refuse(ErrNoMenuItem, "no toolbar " + std::to_string(*options.toolbar));
    c.done();
}

void WindowCloseChild(int handle) {
    Kit_Model& m = model();
    Call c("WindowCloseChild");
    c.i("handle", handle);
    if (!m.windows.erase(handle)) c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    // Neither the current window nor the drawing target may go on naming a closed window: later
    // calls without a handle fall back to the main window.
    if (m.current_window == handle) m.current_window = root_window;
    if (m.target_kind == SelectWindow && m.target_handle == handle) m.target_handle = 0;
    c.done();
}

void WindowOpenViewer(int& handle, std::string_view title, std::string_view filename, const EditFileOptions& options) {
    ChildWindowOptions o;
    o.title = std::string(title);
    // Opening the child makes it the current window, and WEditFile loads into the current window,
    // so the two calls must keep this order.
    WindowOpenChild(handle, o);
    WEditFile(filename, options);
    if (Window_State* w = find_window(handle)) w->viewer = true;
    // Leaves the main window current, whatever was current before, so that the program's next
    // calls do not go to the viewer.
    WindowSelect(root_window);
}

// Meant to be asked about a message already received: true says that it was the close request of a
// viewer, which is now closed, and needs no more handling. False leaves the message to the caller
// and changes nothing.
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
        // Cleared before the reading, so a blank name gives an empty editor, and a file that
        // cannot be read leaves an empty one along with the refusal.
        w->text.clear();
        const std::string name(filename);
        // A name of nothing but blanks counts as no name, and no file is opened.
        if (name.find_first_not_of(' ') != std::string::npos) {
            // Binary mode takes the bytes as they are in the file, line ends included.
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
        // Positions count from 1. In "abc", position 2 inserts before the "b", 0 inserts at the
        // front and 9 appends at the end, so no position is refused.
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
    // The length counts bytes, not characters. Another code gives 0; only a window without an
    // editor is refused.
    const int v = (w && w->editor && code == EditTextLength) ? static_cast<int>(w->text.size()) : 0;
    Call c("WInfoEditor");
    c.i("handle", handle).i("code", code).i("value", v);
    if (!w || !w->editor) c.refuse(ErrNoWindow, "no editor in window " + std::to_string(handle));
    c.done();
    return v;
}

int WInfoDialog(int code) {
    const Kit_Model& m = model();
    const int v = code == ExitButtonCommon ? m.exit_button : code == CurrentDialog ? m.current_dialog : 0;
    Call("WInfoDialog").i("code", code).i("value", v).done();
    return v;
}

int WInfoError(int code) {
    Kit_Model& m = model();
    const int v = code == ErrorLast ? m.last_error : 0;
    // Reading the last error clears it, so a second read straight after gives ErrNone. Other codes
    // leave it in place.
    if (code == ErrorLast) m.last_error = ErrNone;
    Call("WInfoError").i("code", code).i("value", v).done();
    return v;
}

// ---- File and folder selection ------------------------------------------------------------

namespace {

// Serves the file and the folder dialog alike. The choice passes through several tests, each of
// which can turn ok off; name is written only when all of them are passed, so a cancelled or
// refused choice leaves the caller's text alone.
void select_path(const char* call, std::string_view filter, int flags, std::string& name, std::string_view title,
                 bool directory) {
    Kit_Model& m = model();
    File_Request q;
    q.filter = std::string(filter);
    q.title = std::string(title);
    q.start = name;
    q.flags = flags;
    q.directory = directory;
    std::optional<Script_Item> answer;
    if (!m.file_answers.empty()) {
        // Taken out as a copy because pop_front destroys the queued item; q.scripted points at
        // this copy, which must outlive the select_file call. One answer is used up by each
        // dialog.
        answer = m.file_answers.front();
        m.file_answers.pop_front();
        q.scripted = &*answer;
    }
    std::string chosen;
    int chosen_filter = -1;
    detail::before_file_dialog(q, chosen_filter);
    bool ok = backend().select_file(q, chosen);
    Call c(call);
    if (!directory) c.s("filter", filter);
    // The name is recorded before the choice can overwrite it, so this is the one the dialog
    // started with.
    c.i("flags", flags).s("title", title).s("name", name);
    if (ok && answer && answer->verb == "files") {
        // folder|name|name...: one full path for one file, else the folder and the names,
        // each ended by a NUL
        std::vector<std::string> parts;
        std::size_t at = 0;
        while (at <= chosen.size()) {
            // At the last part find returns npos, and the minimum turns that into the end of the
            // text. The next start then lies past the end, which ends the loop: "/d|a|b" gives
            // "/d", "a" and "b".
            const std::size_t bar = std::min(chosen.find('|', at), chosen.size());
            parts.push_back(chosen.substr(at, bar - at));
            at = bar + 1;
        }
        // The first part is the folder, so fewer than two parts name no file at all.
        if (!(flags & MultiFile) || parts.size() < 2) {
            c.refuse(ErrBadValue, "several files for a dialog of one");
            ok = false;
        } else if (parts.size() == 2) {
            // One file comes back as a plain path: "/d|a.txt" becomes "/d/a.txt".
            chosen = parts[0] + "/" + parts[1];
        } else {
            chosen.clear();
            // Several files keep the folder as the first entry: "/d|a|b" becomes "/d", "a" and
            // "b", each followed by a NUL. The text holds NULs inside, so it has to be handled by
            // its length and not as a C string.
            for (const std::string& p : parts) chosen += p + '\0';
        }
    }
    // A single missing file refuses the whole choice.
    if (ok && (flags & MustExist))
        for (const std::string& f : chosen_files(chosen))
            if (!std::filesystem::exists(f)) {
                c.refuse(ErrFile, "no file " + f);
                ok = false;
                break;
            }
    if (ok && !directory) ok = detail::file_choice_accepted(c, q, chosen, chosen_filter);
    if (ok) {
        name = chosen;
        if (flags & DirChange) {
            std::error_code ec;
            const std::filesystem::path p(chosen);
            const std::filesystem::path dir = directory ? p : p.parent_path();
            // Choosing a folder moves to that folder, choosing "/d/a.txt" moves to "/d", and a
            // bare file name has no parent and moves nowhere. With the error code a failed move
            // throws nothing, and the choice still stands.
            if (!dir.empty()) std::filesystem::current_path(dir, ec);
        }
    }
    // A refused choice looks to the program just like a cancelled dialog; the reason is with the
    // error.
    m.exit_button = ok ? CommonOK : CommonCancel;
    c.s("chosen", ok ? chosen : std::string()).i("answer", m.exit_button).done();
}

}  // namespace

void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title) {
    select_path("WSelectFile", filter, flags, name, title, false);
}

void WSelectDir(int flags, std::string& directory, std::string_view title) {
    select_path("WSelectDir", {}, flags, directory, title, true);
}

// ---- Dialogs --------------------------------------------------------------------------------

void WDialogDefine(Dialog_Template dialog) {
    // The number is read before the template is moved from. A dialog already loaded has copies of
    // its fields, so a new definition shows only at the next WDialogLoad.
    const int id = dialog.id;
    model().dialog_templates[id] = std::move(dialog);
    Call("WDialogDefine").i("dialog", id).done();
}

void WDialogLoad(int dialog_id) {
    Kit_Model& m = model();
    Call c("WDialogLoad");
    c.i("dialog", dialog_id);
    auto it = m.dialog_templates.find(dialog_id);
    if (it == m.dialog_templates.end()) {
        c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    } else {
        // The state is built anew from the template, so loading a dialog that is loaded already
        // puts its fields back to their starting values.
        Dialog_State d;
        d.id = dialog_id;
        d.caption = it->second.caption;
        d.width = it->second.width;
        d.height = it->second.height;
        for (const Field_Template& t : it->second.fields) {
            Field_State f;
            f.t = t;
            // The cells lie row after row in one list, with one column for each option and at
            // least one column: 3 rows and 2 options make 6 cells. grid_cell and the script code
            // count on this layout.
            if (t.kind == Field_Kind::Grid)
                f.cells.assign(static_cast<std::size_t>(std::max(0, t.rows)) * std::max<std::size_t>(1, t.options.size()),
                               std::string());
            d.fields.push_back(f);
        }
        detail::prepare_fields(d);
        // A copy goes into the model, so the fields must be prepared before this line, while
        // load_pages, which gets only the number, has to come after it.
        m.dialogs[dialog_id] = d;
        detail::load_pages(dialog_id);
        // Set last, so that this dialog ends up as the current one whatever the loading of its
        // pages did.
        m.current_dialog = dialog_id;
    }
    c.done();
}

void WDialogSelect(int dialog_id) {
    Kit_Model& m = model();
    Call c("WDialogSelect");
    c.i("dialog", dialog_id);
    if (m.dialogs.count(dialog_id)) m.current_dialog = dialog_id;
    else c.refuse(ErrNoDialog, "no dialog " + std::to_string(dialog_id));
    c.done();
}

void WDialogShow(int type) {
    Kit_Model& m = model();
    Call c("WDialogShow");
    c.i("dialog", m.current_dialog).i("type", type);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) {
        c.refuse(ErrNoDialog, "no dialog loaded");
    } else {
        d->second.shown = true;
        d->second.type = type;
        // A rising count: a dialog shown later, or shown again, gets a higher number than those
        // shown before it.
        d->second.shown_order = ++m.dialog_shows;
    }
    c.done();
}

void WDialogHide() {
    Kit_Model& m = model();
    Call c("WDialogHide");
    c.i("dialog", m.current_dialog);
    auto d = m.dialogs.find(m.current_dialog);
    if (d == m.dialogs.end()) c.refuse(ErrNoDialog, "no dialog loaded");
    else d->second.shown = false;
    c.done();
}

void WDialogUnload() {
    Kit_Model& m = model();
    Call c("WDialogUnload");
    c.i("dialog", m.current_dialog);
    // The pages go first, while the dialog they belong to is still in the model.
    detail::unload_pages(m.current_dialog);
    // The main window and the panes refer to dialogs by number; a number left behind would bring
    // up another dialog loaded under it later.
    if (m.main.client_dialog == m.current_dialog) m.main.client_dialog = 0;
    for (auto& [h, w] : m.windows)
        if (w.pane_dialog == m.current_dialog) w.pane_dialog = 0;  // the pane stays, empty
    if (!m.dialogs.erase(m.current_dialog)) c.refuse(ErrNoDialog, "no dialog loaded");
    // The current dialog becomes the first one left in the map, not the one used before, so a
    // program with several dialogs loaded should select the one it wants next. 0 means that none
    // is left.
    m.current_dialog = m.dialogs.empty() ? 0 : m.dialogs.begin()->first;
    c.done();
}

void WDialogPutString(int field, std::string_view text) {
    Call c("WDialogPutString");
    c.i("field", field).s("text", text);
    // Fields with a text of their own take the string as their value; the other kinds allowed here
    // take it as their label. In a combo only the text changes, and its option number stays as it
    // was.
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Text, Field_Kind::Label, Field_Kind::Group, Field_Kind::PushButton,
                           Field_Kind::CheckBox, Field_Kind::Radio, Field_Kind::MultiText, Field_Kind::Combo,
                           Field_Kind::Toggle, Field_Kind::ImageButton}))
            (has_text(f) ? f->text : f->t.label) =
                f->t.kind == Field_Kind::MultiText ? detail::normalised_lines(text) : std::string(text);
    c.done();
}

void WDialogGetString(int field, std::string& text) {
    Call c("WDialogGetString");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Text, Field_Kind::Label, Field_Kind::Group, Field_Kind::PushButton,
                           Field_Kind::CheckBox, Field_Kind::Radio, Field_Kind::MultiText, Field_Kind::Combo,
                           Field_Kind::Toggle, Field_Kind::ImageButton}))
            text = has_text(f) ? f->text : f->t.label;
    // After a refusal this records the caller's own text, which has not been touched. The other
    // get calls treat their result in the same way.
    c.s("text", text).done();
}

void WDialogPutInteger(int field, int value) {
    Call c("WDialogPutInteger");
    c.i("field", field).i("value", value);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Integer, Field_Kind::Spinner, Field_Kind::Trackbar, Field_Kind::Progress})) {
            // A plain integer field takes any value, the other kinds only what lies between their
            // limits. std::clamp needs a lower limit that is not above the upper one, so with a
            // minimum of 10 and a maximum of 5 the value becomes 10.
            f->integer = f->t.kind == Field_Kind::Integer ? value : std::clamp(value, f->t.minimum, std::max(f->t.minimum, f->t.maximum));
            f->text = std::to_string(f->integer);
            // A value put by the program is a number by nature, so it ends the complaint about an
            // unreadable text typed before.
            f->bad_read = false;
        }
    c.done();
}

void WDialogGetInteger(int field, int& value) {
    Call c("WDialogGetInteger");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Integer, Field_Kind::Spinner, Field_Kind::Trackbar, Field_Kind::Progress})) {
            // The field still shows a text that is no number; the caller's value stays as it was
            // and the error tells why.
            if (f->bad_read) c.refuse(ErrBadRead, "field " + std::to_string(field) + " holds no number");
            else value = f->integer;
        }
    c.i("value", value).done();
}

void WDialogPutReal(int field, double value) {
    Call c("WDialogPutReal");
    c.i("field", field).r("value", value);
    if (Field_State* f = dialog_field(c, field)) {
        // A spinner of real values has its own way of storing them and is tested first, because
        // kind_is would refuse it as another kind.
        if (f->t.kind == Field_Kind::Spinner && f->t.real_values) detail::put_spinner_real(*f, value);
        else if (kind_is(c, f, {Field_Kind::Real})) {
            // The field keeps the full value and only its text is rounded: 1.23456789 shows as
            // "1.23457" without a format, yet WDialogGetReal gives back all its digits.
            f->real = value;
            f->text = f->t.format.empty() ? detail::real_text(value) : detail::real_in_format(value, f->t.format);
            f->bad_read = false;
        }
    }
    c.done();
}

void WDialogGetReal(int field, double& value) {
    Call c("WDialogGetReal");
    c.i("field", field);
    // The spinner test must stay on the left: kind_is refuses as a side effect, and the short cut
    // keeps it from being asked about a real spinner.
    if (Field_State* f = dialog_field(c, field))
        if ((f->t.kind == Field_Kind::Spinner && f->t.real_values) || kind_is(c, f, {Field_Kind::Real})) {
            if (f->bad_read) c.refuse(ErrBadRead, "field " + std::to_string(field) + " holds no number");
            else value = f->real;
        }
    c.r("value", value).done();
}

void WDialogPutCheckBox(int field, bool checked) {
    Call c("WDialogPutCheckBox");
    c.i("field", field).i("value", checked);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::CheckBox, Field_Kind::Toggle})) f->checked = checked;
    c.done();
}

void WDialogGetCheckBox(int field, bool& checked) {
    Call c("WDialogGetCheckBox");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::CheckBox, Field_Kind::Toggle})) checked = f->checked;
    c.i("value", checked).done();
}

void WDialogPutRadioButton(int field) {
    Kit_Model& m = model();
    Call c("WDialogPutRadioButton");
    c.i("field", field);
    // Within the current dialog, the buttons with the same radio_group are gone through and only
    // the one at this address is left checked, so a group never ends up with two. Other groups
    // keep their choice.
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Radio}))
            for (Field_State& o : m.dialogs[m.current_dialog].fields)
                if (o.t.kind == Field_Kind::Radio && o.t.radio_group == f->t.radio_group) o.checked = &o == f;
    c.done();
}

void WDialogGetRadioButton(int field, bool& selected) {
    Call c("WDialogGetRadioButton");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Radio})) selected = f->checked;
    c.i("value", selected).done();
}

void WDialogPutOption(int field, int option) {
    Call c("WDialogPutOption");
    c.i("field", field).i("value", option);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::DropDown, Field_Kind::Tab, Field_Kind::ListBox, Field_Kind::Combo})) {
            // Items count from 1 up to the number of options; outside that the old choice stays.
            if (option < 1 || option > static_cast<int>(f->t.options.size()))
                c.refuse(ErrBadValue, "no item " + std::to_string(option) + " in field " + std::to_string(field));
            else
                f->option = option;
            // The page at the same place becomes the one shown. The list of pages has a length of
            // its own, so it gets its own test before the index.
            if (f->t.kind == Field_Kind::Tab && option >= 1 && option <= static_cast<int>(f->t.pages.size()))
                f->page = f->t.pages[static_cast<std::size_t>(option - 1)];
            // A combo's value is its text, so choosing an item has to copy that item's text;
            // WDialogGetString then returns it.
            if (f->t.kind == Field_Kind::Combo && option >= 1 && option <= static_cast<int>(f->t.options.size()))
                f->text = f->t.options[static_cast<std::size_t>(option - 1)];
        }
    c.done();
}

void WDialogGetOption(int field, int& option) {
    Call c("WDialogGetOption");
    c.i("field", field);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::DropDown, Field_Kind::Tab, Field_Kind::ListBox, Field_Kind::Combo})) option = f->option;
    c.i("value", option).done();
}

namespace {

// Gives null, with the refusal noted, for a cell outside the grid. The test has to come before the
// index, since a column too large would otherwise land in the next row.
std::string* grid_cell(Call& c, Field_State* f, int row, int column) {
    const int columns = static_cast<int>(std::max<std::size_t>(1, f->t.options.size()));
    if (row < 1 || row > f->t.rows || column < 1 || column > columns) {
        c.refuse(ErrBadValue, "no cell " + std::to_string(row) + "," + std::to_string(column));
        return nullptr;
    }
    // With 3 columns, row 2 and column 1 give index 3, the fourth cell.
    return &f->cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
}

}  // namespace

void WDialogPutCell(int field, int row, int column, std::string_view text) {
    Call c("WDialogPutCell");
    c.i("field", field).i("row", row).i("column", column).s("text", text);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Grid}))
            if (std::string* s = grid_cell(c, f, row, column)) *s = std::string(text);
    c.done();
}

void WDialogGetCell(int field, int row, int column, std::string& text) {
    Call c("WDialogGetCell");
    c.i("field", field).i("row", row).i("column", column);
    if (Field_State* f = dialog_field(c, field))
        if (kind_is(c, f, {Field_Kind::Grid}))
            if (std::string* s = grid_cell(c, f, row, column)) text = *s;
    c.s("text", text).done();
}

void WDialogFieldState(int field, int state) {
    Call c("WDialogFieldState");
    c.i("field", field).i("value", state);
    if (Field_State* f = dialog_field(c, field)) {
        // The range test relies on the states being numbered in one run from FieldDisabled to
        // FieldReadOnly.
        if (state < FieldDisabled || state > FieldReadOnly) {
            c.refuse(ErrBadValue, "no field state " + std::to_string(state));
        } else {
            f->state = state;
            // A read-only field still counts as enabled; only FieldDisabled turns this off.
            f->enabled = state != FieldDisabled;
        }
    }
    c.done();
}

// ---- Message loop -------------------------------------------------------------------------

namespace {

// Sets a dialog field from the words of a script item; false when the value does not fit.
bool set_field_from_script(const Script_Item& it) {
    Kit_Model& m = model();
    // The item may name its dialog; otherwise the current one is meant. The fields are changed
    // directly and not through the WDialogPut calls, so this writes no record and notes no
    // refusal.
    auto d = m.dialogs.find(it.dialog ? it.dialog : m.current_dialog);
    if (d == m.dialogs.end()) return false;
    // The first word is the number of the field, so an item must have at least that one word.
    Field_State* f = d->second.field(script_int(it.words[0]));
    if (!f) return false;
    std::string value;
    // The script was split into words, and here they are joined again with single blanks: "5 red
    // car" gives field 5 the value "red car".
    for (std::size_t i = 1; i < it.words.size(); ++i) value += (i > 1 ? " " : "") + it.words[i];
    switch (f->t.kind) {
        case Field_Kind::Text: f->text = value; return true;
        case Field_Kind::MultiText: {
            // A script line holds one line of text: "\n" in it stands for a line end.
            for (std::size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
                value.replace(at, 2, "\n");
            f->text = detail::normalised_lines(value);
            return true;
        }
        case Field_Kind::Combo:
            f->text = value;
            // 0 stays when the typed text is none of the items, which a combo allows. If two items
            // have the same text, the later one is taken.
            f->option = 0;
            for (std::size_t i = 0; i < f->t.options.size(); ++i)
                if (f->t.options[i] == value) f->option = static_cast<int>(i) + 1;
            return true;
        // A typed text that is no number is kept: the next read reports it.
        case Field_Kind::Integer:
            f->text = value;
            f->bad_read = !detail::read_integer(value, f->integer);
            return true;
        case Field_Kind::Spinner:
            if (f->t.real_values) {
                // Starts from the present value; a text that cannot be read leaves the field as it
                // was, and the item still counts as carried out.
                double v = f->real;
                if (detail::read_real(value, v)) detail::put_spinner_real(*f, v);
                return true;
            }
            // A spinner of whole numbers is limited in the same way as a trackbar.
            [[fallthrough]];
        case Field_Kind::Trackbar:
            f->integer = std::clamp(script_int(value), f->t.minimum, std::max(f->t.minimum, f->t.maximum));
            return true;
        case Field_Kind::Real:
            f->text = value;
            f->bad_read = !detail::read_real(value, f->real);
            return true;
        case Field_Kind::Toggle: f->checked = value == "1" || value == "on" || value == "yes"; return true;
        // 0 is allowed here and is also what a word that is no number gives. In a list of 4 items,
        // "9" chooses the fourth.
        case Field_Kind::ListBox: f->option = std::clamp(script_int(value), 0, static_cast<int>(f->t.options.size())); return true;
        case Field_Kind::Tree: {
            const int id = script_int(value);
            // Only the id of an existing node can be selected; otherwise the old selection stays
            // and the result is false.
            for (const Field_State::Tree_Node& n : f->nodes)
                if (n.id == id) f->selected = id;
            return f->selected == id;
        }
        case Field_Kind::CheckBox: f->checked = value == "1" || value == "on" || value == "yes"; return true;
        case Field_Kind::Radio:
            // Naming the button is enough to choose it, and no value is looked at. The rest of its
            // group is switched off, as in WDialogPutRadioButton.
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
            // The cell's text starts at the fourth word: "7 2 1 some text" puts "some text" into
            // row 2, column 1 of field 7. With only three words the cell is emptied.
            for (std::size_t i = 3; i < it.words.size(); ++i) text += (i > 3 ? " " : "") + it.words[i];
            f->cells[static_cast<std::size_t>((row - 1) * columns + column - 1)] = text;
            return true;
        }
        default: return false;
    }
}

// Graphics units of a pixel of a window.
void to_graphics_units(Win_Message& msg) {
    const Window_State* w = detail::drawing_window(msg.win);
    // Without a surface to measure on, gx and gy keep the values they came with.
    if (!w) return;
    const Graphics_State& g = w->surface.g;
    // The half moves to the middle of the pixel, and y is turned over because pixels count
    // downwards and graphics units upwards. In a window of 200 by 100, pixel (99, 49) lies at the
    // fractions 0.4975 and 0.505.
    const double fx = (msg.x + 0.5) / w->width;
    const double fy = 1.0 - (msg.y + 0.5) / w->height;
    // The fraction of the window becomes a fraction of the graphics area, then a value in its
    // units. With the whole window as the area and units from 0 to 100, 0.4975 gives 49.75. A
    // pixel outside the area is not cut off but gives units beyond the range.
    const double ax = (fx - g.area[0]) / (g.area[2] - g.area[0]);
    const double ay = (fy - g.area[1]) / (g.area[3] - g.area[1]);
    msg.gx = g.units[0] + ax * (g.units[2] - g.units[0]);
    msg.gy = g.units[1] + ay * (g.units[3] - g.units[1]);
}

// The message of a script item; false for items that carry no message (snapshots).
bool script_message(const Script_Item& it, int& type, Win_Message& msg) {
    // A missing word reads as 0, so words at the end of an item may be left out.
    auto num = [&](std::size_t i) { return i < it.words.size() ? script_int(it.words[i]) : 0; };
    const std::string& v = it.verb;
    // Starts from an empty message so that nothing of the one before shows through in members a
    // verb does not set.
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
        // The words are window, button, x, y and value2: "mousedown 3 1 50 20" is button 1 at
        // pixel (50, 20) of window 3, with value2 at 0.
        type = v == "mousedown" ? MouseButDown : MouseButUp;
        msg.win = num(0);
        msg.value1 = num(1);
        msg.x = num(2);
        msg.y = num(3);
        msg.value2 = num(4);
        // Needs the window and the pixel, so it follows their assignment.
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
        // The field takes its value here, before the program sees the message. For a grid the
        // changed cell goes into the message as well, but only if the cell was really set; the
        // message comes in either case.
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
        // grid <n> <row> <column> check: the user turns a check cell over
        type = FieldChanged;
        msg.win = it.dialog ? it.dialog : model().current_dialog;
        msg.value1 = num(0);
        msg.value2 = msg.value1;
        auto d = model().dialogs.find(msg.win);
        Field_State* f = d == model().dialogs.end() ? nullptr : d->second.field(num(0));
        const int row = num(1), column = num(2);
        // The cell is tested before it is touched. The message is sent even when there is no such
        // cell, but then without a row and a column.
        if (f && f->t.kind == Field_Kind::Grid && row >= 1 && row <= f->t.rows && column >= 1 &&
            column <= static_cast<int>(std::max<std::size_t>(1, f->t.options.size()))) {
            std::string& cell = f->cells[static_cast<std::size_t>((row - 1) * std::max<std::size_t>(1, f->t.options.size()) + column - 1)];
            // Anything other than "1" counts as unchecked, so an empty cell is checked by the
            // first turn.
            cell = cell == "1" ? "0" : "1";
            msg.row = row;
            msg.column = column;
        }
    } else if (v == "key") {
        // key <name> [ctrl] [shift]
        type = KeyDown;
        msg.value1 = key_code(it.words[0]);
        for (std::size_t i = 1; i < it.words.size(); ++i) {
            // The modifiers are added together as bits, so "ctrl shift" sets both. Any other word
            // is read as the number of a window.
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
        // The second word is the page's own number, not its place on the tab. Page and option are
        // set together to stay in step; a page that is switched off is not shown, though the
        // message still comes.
        if (f && f->t.kind == Field_Kind::Tab)
            for (std::size_t i = 0; i < f->t.pages.size(); ++i)
                if (f->t.pages[i] == msg.value2 && !detail::tab_page_off(*f, msg.value2)) {
                    f->page = msg.value2;
                    f->option = static_cast<int>(i) + 1;
                }
    } else if (v == "edit" || v == "editsave") {
        Window_State* w = find_window(num(0));
        if (v == "editsave") {
            // Saving, editing and the snapshots are done on the spot, and false tells next_message
            // to go on with the next item.
            WEditSave(num(0));
        } else if (w && w->editor && w->edit.mode.value_or(0) == EditModify) {
            // Only an editor opened for changing takes the text, and a missing mode counts as 0.
            // One word and a line end are added at the end of the text.
            w->text += (it.words.size() > 1 ? it.words[1] : std::string()) + "\n";
        }
        return false;
    } else if (v == "dialogsnapshot") {
        WDialogSavePNG(num(0), it.words[1]);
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
        }
    } else if (Window_State* w = find_window(msg.win)) {
        w->width = window_extent(msg.width);
        w->height = window_extent(msg.height);
        w->surface.raster.resize(w->width, w->height);
        // The raised count marks the picture as changed, and the hook comes last so that it meets
        // the new size and raster.
        ++w->surface.revision;
        if (surface_resized_hook) surface_resized_hook(w->handle);
    }
}

bool due_timer(int& type, Win_Message& msg) {
    Kit_Model& m = model();
    const double now = clock_seconds();
    for (std::size_t i = 0; i < m.timers.size(); ++i) {
        Timer& t = m.timers[i];
        // The first due timer in the list is taken, not the one that has waited longest. One
        // message is given for each call; others that are due wait for the next.
        if (t.due > now) continue;
        type = TimeExpired;
        msg = Win_Message{};
        // Copied before a timer that runs once is erased, since t refers to nothing after that.
        msg.value1 = t.id;
        // The next time counts from now and not from the missed one, so a slow program gets no
        // burst of ticks: a timer of 100 ms due at 1.00 and noticed at 1.35 comes again at 1.45.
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
    for (;;) {
        // Gives the backend a turn without waiting, before the queue is looked at.
        backend().wait_input(0.0);
        if (!m.queue.empty()) {
            type = m.queue.front().type;
            message = m.queue.front().message;
            m.queue.pop_front();
            // The units are worked out on delivery, so they follow the graphics area and units
            // that hold at that moment, not those of the time when the mouse moved.
            if (type == MouseButDown || type == MouseButUp || type == MouseMove) to_graphics_units(message);
            return true;
        }
        if (!m.script.empty()) {
            // A copy, because pop_front destroys the item and script_message still needs its
            // words.
            const Script_Item it = m.script.front();
            m.script.pop_front();
            if (script_message(it, type, message)) return true;
            // An item without a message goes back to the top, so input that has been queued
            // meanwhile comes before the next item.
            continue;
        }
        // Timers come last: while the queue or the script still has a message to give, a due timer
        // is held back.
        if (due_timer(type, message)) return true;
        double wait = 0.05;
        if (!m.timers.empty()) {
            double next = m.timers.front().due;
            for (const Timer& t : m.timers) next = std::min(next, t.due);
            // Never negative, even when a timer has come due since the look above.
            wait = std::max(0.0, next - clock_seconds());
        }
        // Waits at most 0.05 s at a time, so a timer far away does not keep the loop from looking
        // at the queue again. A peek does not wait.
        const bool live = backend().wait_input(block ? std::min(wait, 0.05) : 0.0);
        // This comes before the test of block, so a program that only peeks also gets the close
        // request and can end. As long as a timer is running the loop goes on, because the timer
        // will bring a message.
        if (!live && m.timers.empty()) {
            type = CloseRequest;
            message = Win_Message{};
            return true;
        }
        if (!block) {
            // A look that finds nothing takes a moment of the virtual clock, so that the
            // timers of a program that only peeks come due.
            if (clock_is_virtual()) m.virtual_time += 0.01;
            // The wait just above may have filled the queue. The second call then finds its
            // message at the first test and goes no deeper.
            return m.queue.empty() ? false : next_message(type, message, false);
        }
        // A backend without live input did not wait, so the time up to the nearest timer is spent
        // here; otherwise the loop would spin.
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
        // The filter gets both by reference and can turn the message into another before it is
        // passed on. A dropped message is recorded under a name of its own, and the search goes
        // on.
        if (detail::filter_message(type, message)) return true;
        journal_message("WMessageDrop", type, message);
    }
}

}  // namespace

void WMessage(int& type, Win_Message& message) {
    // The result needs no test: with block on, the loop ends only with a message.
    wanted_message(type, message, true);
    // The model takes the new size only when the message reaches the program, and before the call
    // returns, so WInfoWindow gives the new size while the message is handled.
    if (type == Resize) apply_resize(message);
    journal_message("WMessage", type, message);
}

void WMessagePeek(int& type, Win_Message& message) {
    if (!wanted_message(type, message, false)) {
        // The search may have left the type and members of a dropped message in the caller's
        // variables, so both are cleared to mean "nothing there".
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
    // Setting a timer again replaces the old one, so a number has at most one timer. With 0 or
    // fewer milliseconds only the removal is left, which is how a timer is stopped.
    std::erase_if(m.timers, [&](const Timer& t) { return t.id == timer_id; });
    if (milliseconds > 0) m.timers.push_back({timer_id, milliseconds, repeat, clock_seconds() + milliseconds / 1000.0});
    c.done();
}

}  // namespace gui
