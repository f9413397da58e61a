#pragma once
// Helpers of the kit's calls: composing a journal entry, refusing a call.
#include <string>
#include <utility>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"

namespace gui::detail {

using Args = std::vector<std::pair<std::string, std::string>>;

std::string real_text(double v);

struct Call {
    Journal_Entry e;
    explicit Call(std::string name) { e.call = std::move(name); }
    Call& i(const char* key, int v) {
        e.args.emplace_back(key, std::to_string(v));
        return *this;
    }
    Call& r(const char* key, double v) {
        e.args.emplace_back(key, real_text(v));
        return *this;
    }
    Call& s(const char* key, std::string_view v) {
        e.args.emplace_back(key, std::string(v));
        return *this;
    }
    // Records the call as refused: error text and code for WInfoError.
    Call& refuse(int code, std::string_view why) {
        model().last_error = code;
        e.args.emplace_back("error", std::string(why));
        return *this;
    }
    // Journals the entry and has the backend present it.
    void done() {
        auto& j = model().journal;
        // A long session keeps its recent calls only (the file of GUI_JOURNAL keeps all).
        if (j.size() >= journal_memory_limit) j.erase(j.begin(), j.begin() + journal_memory_limit / 2);
        j.push_back(e);
        backend().present(j.back());
    }
};

// Dialog fields (kit_fields.cpp): a loaded dialog's fields made ready (states, grid
// arrays), its tab pages loaded with it, and unloaded with it; a real in a format.
void prepare_fields(Dialog_State& d);
void load_pages(int dialog_id);
void unload_pages(int dialog_id);
std::string real_in_format(double value, std::string_view format);
std::string normalised_lines(std::string_view text);
// Reads a number from a field's text; false (value unchanged) when it is none.
bool read_real(const std::string& text, double& value);
bool read_integer(const std::string& text, int& value);

// A real spinner takes a value, kept in its range (kit_spinner.cpp).
void put_spinner_real(Field_State& f, double value);
// A typed real field with a range: a value outside it becomes the nearer limit, shown in
// the field's format.
void bound_typed_real(Field_State& f);
// A typed integer field with a range: the text read as a whole number (one beyond the
// 32-bit integers too) and a value outside the range taken as the nearer limit; a text
// that is no whole number is kept for the next read to report (kit_fields.cpp).
void take_typed_integer(Field_State& f, const std::string& typed);
std::string spinner_text(const Field_State& f);
// A resource option range or step of a spinner written with reals ("step 0.5 5"): the
// spinner becomes one of reals; false (nothing changed) when the words are not such reals.
bool real_spinner_option(const std::string& option, const std::string& a, const std::string& b, Field_Template& f);

// Tab pages switched off (kit_tabs.cpp): whether a page of a tab field is disabled, and
// whether a TabChanged message asks for a disabled page.
bool tab_page_off(const Field_State& tab, int page);
bool tab_change_off(const Win_Message& message);
// Whether a message's kind is switched off for its dialog (kit_page_messages.cpp).
bool dialog_kind_off(int type, const Win_Message& message);

// Keys (kit_messages.cpp, kit_accelerators.cpp): the key and modifiers of an accelerator
// text ("Ctrl+O"), the command of an enabled item of a menu whose text ends in that
// accelerator (0 none), and the command a key gives in a window by the accelerator tables
// and a child's own menu (false when none).
bool accelerator_key(std::string_view text, int& key, int& bits);
int menu_key_command(const std::vector<Menu_Item>& items, int key, int bits);
bool window_accelerator(int window, int key, int bits, int& command_window, int& command);

// File dialogs (kit_file_dialog.cpp): the remembered filter made the one shown, and the
// checks of a choice (folder, overwrite question) with the filter used remembered; false
// when the choice is not taken.
void before_file_dialog(File_Request& q, int& chosen_filter);
bool file_choice_accepted(Call& c, const File_Request& q, std::string& chosen, int chosen_filter);

// Keys (kit_messages.cpp, kit_accelerators.cpp): the key and modifiers of an accelerator
// text ("Ctrl+O"), the command of an enabled item of a menu whose text ends in that
// accelerator (0 none), and the command a key gives in a window by the accelerator tables
// and a child's own menu (false when none).
bool accelerator_key(std::string_view text, int& key, int& bits);
int menu_key_command(const std::vector<Menu_Item>& items, int key, int bits);
bool window_accelerator(int window, int key, int bits, int& command_window, int& command);

// The message loop (kit_messages.cpp): false when a message is to be dropped; keys may
// become push buttons or commands on the way.
bool filter_message(int& type, Win_Message& message);

// Starts a program that runs on by itself (kit_os.cpp); false when it cannot start.
bool start_detached(const std::vector<std::string>& words);

// Child windows with bars of their own (kit_windows.cpp): the bars of a new child from its
// options (its surface shrinks to make room); the menu, toolbar and status bar that the
// state and status calls work on: the current child's own, else the main window's.
void child_bars(Window_State& w);
std::vector<Menu_Item>& current_menu();
std::vector<Toolbar_Button>& current_toolbar();
std::vector<std::string>& current_status();

// The main window's drawing surface (kit_main_surface.cpp): the window that draws for a
// handle (the surface for root_window), the surface fitted to the client area after the
// main window changed, and false for a message of the surface that is not to be passed on
// (its other messages are given win = root_window).
Window_State* drawing_window(int handle);
// WToolbarSwap of a toolbar that goes (toolbar 0) or comes after the last (kit_bars.cpp):
// true when the call was one of those (done or refused).
bool toolbar_comes_or_goes(Call& c, int position, int toolbar_id);
void fit_main_surface();
// The client dialog laid out for the client area (kit_windows.cpp): its largest picture
// field takes the room the window has beyond the dialog's own size, the fields below and
// beside it move with it; true when a field moved or changed its size.
bool fit_client_dialog();
// The main window widened to show all its toolbar buttons (never narrowed).
void widen_to_toolbars();
bool main_surface_message(int type, Win_Message& message);

// The surface that drawing calls target; null when it does not exist.
Surface* target();

}  // namespace gui::detail
