#pragma once
// The main window's own drawing surface. WindowMainSurface gives the client area of the
// main window (below its menu bar and toolbars, above its status bar) a drawing surface:
// IGrSelect(SelectWindow, root_window) and WindowSelect(root_window) then draw there,
// WInfoWindow(root_window, WindowWidth / WindowHeight) is its size, its mouse, wheel and
// expose messages come with win = root_window (script items name window 0), and it
// follows the size of the window (a Resize of the main window resizes it, its picture
// cleared). The surface is a child window that fills the client area and carries no bars;
// WindowClose closes it with the main window. It returns the surface's handle (0 when
// there is no main window), which drawing calls and WInfoWindow take as well.

namespace gui {

int WindowMainSurface();

}  // namespace gui
