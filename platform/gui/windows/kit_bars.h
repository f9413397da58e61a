#pragma once
// The main window's menu bar and toolbars coming and going at run time (WMenuSwap(0),
// WToolbarSwap(position, 0), WToolbarSwap(last + 1, id): kit_windows.h), and a dialog's
// size changed at run time.
//
// When a bar comes or goes, the client area (client dialog, children, the main window's
// own surface) keeps its place below the bars: it moves up or down with them, the window
// keeps its size, and the main window's own surface takes the new client height.

namespace gui {

// The size in pixels of the current dialog (-1 keeps that side); its fields stay where
// they are. A shown dialog takes the size at once. Journal: WDialogResize dialog= width= height=
void WDialogResize(int width, int height);

}  // namespace gui
