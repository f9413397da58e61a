#pragma once
// The kit's main window with its menu, toolbar and status bar, the cursor, child windows,
// the editor and viewers.
#include <string_view>

#include "gui/core/kit_base.h"

namespace gui {

void WindowOpen(const MainWindowOptions& options);
// Closes every window, the main window included, and every dialog.
void WindowClose();
void WindowTitle(int handle, std::string_view title);
int WInfoWindow(int handle, int code);

// Menu and toolbar item states.
inline constexpr int ItemEnabled = 1;
inline constexpr int ItemChecked = 2;
void WMenuSetState(int item, int kind, int value);
int WMenuGetState(int item, int kind);
void WToolbarSetState(int button, int kind, int value);
int WToolbarGetState(int button, int kind);
// Text of one part (1-based) of the status bar.
void WindowStatusBarString(int part, std::string_view text);
// The user highlights an item of the main window's menu (0: the menu is closed), or rests the
// pointer on a toolbar button (0: it leaves): the first part of the status bar, as wide as
// the whole bar, shows the hint of the item (of the button for a command the menu does not
// hold), or nothing; then the parts show their own texts again.  Backends and scripts call it.
void WMenuHighlight(int item);

void WCursorShape(int shape);

// ---- Child windows and the editor --------------------------------------------------------

// Opens a child window of the main window (position in pixels of the main window's client
// area, below the menu bar and toolbar); its handle is returned in handle and it becomes the
// current window. A child is a drawing surface until WEditFile makes it an editor.
void WindowOpenChild(int& handle, const ChildWindowOptions& options = {});
void WindowCloseChild(int handle);
// Gives an open drawing child window a toolbar of the resources below its menu bar: the
// drawing surface (and a pane beside it) moves down by the bar's height, the window keeps
// its outer size and gets a Resize message.
void ChildToolbarShow(int handle, int toolbar_id);
// Makes a window (0: the root window) the current one.
void WindowSelect(int handle);
// Turns the current window into an editor of the named file (one blank: an unnamed text).
void WEditFile(std::string_view filename, const EditFileOptions& options = {});
// Puts text into the current window's editor before the 1-based position.
void WEditPutTextPart(std::string_view text, int position);
// A viewer of a file: a child window with the given title holding the kit's editor on the
// file (one blank: an unnamed text), opened without a place (on FLTK a window of its own);
// the root window is current again after it. The program goes on while it is open: each
// close request goes to WViewerClosed first, which closes the viewer it names and says so.
void WindowOpenViewer(int& handle, std::string_view title, std::string_view filename,
                      const EditFileOptions& options = {});
bool WViewerClosed(int type, const Win_Message& message);

int WInfoScreen(int code);
int WInfoEditor(int handle, int code);

}  // namespace gui
