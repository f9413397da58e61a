#pragma once
// The main window beyond its first menu and toolbar: a dialog as its client area,
// several toolbars, a menu or toolbar swapped at run time, widths of the status-bar parts,
// and semi-modeless dialogs.
//
// A client dialog is a loaded dialog shown inside the main window below its menu and
// toolbars; the window takes the dialog's size (widened for its toolbars). A picture field
// marked "stretch" in the resource takes the room of a client area larger than the dialog
// (and gives it back when the window is made smaller), the fields below and beside it
// moving with its edges; the program sees the field's new size when it selects it again
// after the Resize message. Its fields work as in any dialog (select
// it with WDialogSelect); its push buttons and field changes are messages with win = the
// dialog. Unloading the dialog empties the client area.
//
// A semi-modeless dialog (WDialogShow(SemiModeless)) is shown and the program goes on, but
// while it is shown the messages of the other windows (commands, mouse, keys) are dropped
// (journal "WMessageDrop"); expose, resize, close requests and timers still come.
#include <string_view>
#include <vector>


namespace gui {

inline constexpr int SemiModeless = 3;  // WDialogShow

void WindowClientDialog(int dialog_id);  // 0: the client area is a plain one again
// Widths in pixels of the status-bar parts, from the left; -1 (or parts without a width)
// share what is left.
void WindowStatusBarWidths(const std::vector<int>& widths);
// The status-bar parts as proportions of the bar: widths in ten-thousandths of its width
// (-1, or parts without a width, share the rest), so that the parts keep their shares as
// the window is resized; a part too narrow for its text takes what it lacks from the parts
// with room to spare, while the bar has room. Styles: StatusPlain (a label, no frame) or
// StatusSunken (a framed value; parts without a style).
void WindowStatusBarParts(const std::vector<int>& widths, const std::vector<int>& styles = {});
// Puts another menu resource in the main window's menu bar; menu 0 removes the menu bar,
// and a menu given to a window without one brings the bar back (kit_bars.h).
void WMenuSwap(int menu_id);
// Puts another toolbar resource at a position (1-based) of the main window's toolbars;
// toolbar 0 removes the toolbar at that position (the ones after it move up), and the
// position after the last adds one (kit_bars.h).
void WToolbarSwap(int position, int toolbar_id);

// Splits a child window: a loaded dialog in a pane of the given width at its left, the
// drawing surface in the rest (the surface's pixels, sizes and mouse positions are those
// of the rest). The window gets a Resize message with its new drawing size.
void WindowPaneDialog(int handle, int dialog_id, int pane_width);

// The caption of the current dialog, and where it is shown next: DialogCentred on the
// screen, DialogAt x, y (pixels of the screen), or DialogDefault (where the kit puts it).
inline constexpr int DialogDefault = 0;
inline constexpr int DialogCentred = 1;
inline constexpr int DialogAt = 2;
void WDialogTitle(std::string_view caption);
void WDialogPlace(int placement, int x = 0, int y = 0);
// A command of the main window's menu or toolbar that still comes while the current dialog
// is shown semi-modeless (the others are dropped); for as long as the dialog is loaded.
void WDialogPassCommand(int command);
// Saves the picture of a loaded dialog as the kit draws it (a PNG file). Script item:
//   dialogsnapshot <dialog> <file.png>
void WDialogSavePNG(int dialog_id, std::string_view filename);

}  // namespace gui
