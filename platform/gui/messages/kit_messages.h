#pragma once
// The message loop beyond WMessage: a look at the queue that does not wait, message kinds
// switched off and on, waits during which the windows stay alive, keys and their
// accelerators, and the mouse wheel.
//
// Keys are messages KeyDown with value1 the key (a character's code, KeyEnter, KeyEscape,
// KeyF1 + n - 1 for Fn) and value2 the bits CtrlKey and ShiftKey. On the way a key
// becomes, in this order: a push button of the dialog shown as current (Enter: its default
// push button, button 1 when it has none; Escape: button 2; F1: button 9; when the dialog
// has that push button, enabled); a command of an
// enabled menu item whose text ends in a tab and its accelerator ("&Open...\tCtrl+O",
// "Help\tF1"); else it stays a key.
// The wheel is mouse buttons 4 (away from the user) and 5 (towards), pressed: MouseButDown.
// Every kind of message is on at the start.
#include <string_view>

#include "gui/core/kit_base.h"

namespace gui {

// Waits for the next message. Without input to wait for (headless, script at its end),
// the message is a close request of the main window.
void WMessage(int& type, Win_Message& message);
// True when the message taken last is the close request that stands for the end of all
// input (headless, the script at its end): a loop that ignores the main window's close
// requests ends on it all the same.
bool WMessageInputEnded();
// Takes messages until a close request (a viewer or editor child that the caller's commands
// wait for) and passes over every other.
void WMessageUntilClose();
// A timer message after the given milliseconds (repeating when repeat is set).
void WMessageTimer(int milliseconds, int timer_id, bool repeat = false);


// The next message when there is one, type 0 (and an empty message) when there is none;
// it never waits. On the headless backend a look that finds nothing moves the virtual
// clock on by 10 ms; when no input can ever come it gives a close request, as WMessage.
void WMessagePeek(int& type, Win_Message& message);
// Switches a kind of message off (dropped as it comes, journal "WMessageDrop") or on.
void WMessageEnable(int kind, bool on);
// Waits hundredths of a second while the windows are kept drawn; messages that come
// meanwhile stay in the queue.
void IOsWait(int hundredths);


}  // namespace gui
