#pragma once
// Accelerator tables of windows: keys that send commands wherever they are pressed in a
// window, besides the accelerators of menu texts ("&Open...\tCtrl+O") and a dialog's keys
// (Enter, Escape and F1 for its buttons 1, 2 and 9).
//
// A table is a resource ("accelerators <id>" with lines "key "<key>" <command>", the key
// written as in menu texts: "Ctrl+O", "Shift+F3", "F1", "Enter", "Esc" or one character)
// or defined by WAcceleratorDefine, and given to a window by WindowAccelerators. A key
// pressed in a window becomes, after the buttons of the dialog shown as current: the
// command of the window's own table, else of an accelerator in its own menu's texts (a
// child's own menu), else of the main window's table, else of the main menu's texts. The
// command message has win = the window whose table or menu gave it (root_window for the
// main window's).
//
// Script item: key <name> [ctrl] [shift] [<window>] presses a key in a window (0, the
// main window, when none is named).
#include <string>
#include <vector>


namespace gui {

struct Accelerator {
    std::string key;  // "Ctrl+O", "F1", "Enter", ...
    int command = 0;
};
void WAcceleratorDefine(int table, std::vector<Accelerator> keys);
// The table of a window (root_window: the main window; a child's handle); 0 takes it away.
void WindowAccelerators(int handle, int table);

}  // namespace gui
