// Accelerator tables of windows.
#include "gui/core/kit_accelerators.h"

#include <cctype>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_model.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

// Keeps numbered key tables and the table number given to each window in the shared model, and
// turns a key press into a command by searching them. Windows refer to a table by number, so
// defining it again changes the keys of the windows that already use it.
void WAcceleratorDefine(int table, std::vector<Accelerator> keys) {
    Call c("WAcceleratorDefine");
    c.i("table", table).i("count", static_cast<int>(keys.size()));
    int key = 0, bits = 0;
    for (const Accelerator& a : keys)
        if (!detail::accelerator_key(a.key, key, bits)) c.refuse(ErrBadValue, "no key \"" + a.key + "\"");
    if (table <= 0) c.refuse(ErrBadValue, "no accelerator table " + std::to_string(table));
    else model().accelerator_tables[table] = std::move(keys);
    c.done();
}

void WindowAccelerators(int handle, int table) {
    Kit_Model& m = model();
    Call c("WindowAccelerators");
    c.i("handle", handle).i("table", table);
    // The main window is judged by its open flag, child windows by their handle. Table 0 passes
    // the checks and removes the window's entry.
    if (handle == root_window ? !m.main.open : !find_window(handle)) c.refuse(ErrNoWindow, "no window " + std::to_string(handle));
    else if (table && !m.accelerator_tables.count(table)) c.refuse(ErrNoMenuItem, "no accelerator table " + std::to_string(table));
    else if (table) m.window_accelerators[handle] = table;
    else m.window_accelerators.erase(handle);
    c.done();
}

namespace detail {

namespace {

// Returns 0 when nothing matches, so an entry whose command is 0 acts as no match. The first
// matching entry wins.
int table_command(int window, int key, int bits) {
    const Kit_Model& m = model();
    auto t = m.window_accelerators.find(window);
    if (t == m.window_accelerators.end()) return 0;
    auto keys = m.accelerator_tables.find(t->second);
    if (keys == m.accelerator_tables.end()) return 0;
    int k = 0, b = 0;
    for (const Accelerator& a : keys->second)
        if (accelerator_key(a.key, k, b) && k == key && b == bits) return a.command;
    return 0;
}

}  // namespace

// Sets command_window only when it returns true; command may have been overwritten with 0 on a
// false return.
bool window_accelerator(int window, int key, int bits, int& command_window, int& command) {
    const Kit_Model& m = model();
    if (window != root_window) {
        if (const Window_State* w = find_window(window)) {
            if ((command = table_command(window, key, bits)) != 0) {
                command_window = window;
                return true;
            }
            // Tried only after the window's own table, which therefore overrides a menu text with
            // the same key.
            if ((command = menu_key_command(w->menu, key, bits)) != 0) {
                command_window = window;
                return true;
            }
        }
    }
    // Also reached from a child window that had no match. The main menu's texts are not searched
    // here.
    if (m.main.open && (command = table_command(root_window, key, bits)) != 0) {
        command_window = root_window;
        return true;
    }
    return false;
}

}  // namespace detail
}  // namespace gui
