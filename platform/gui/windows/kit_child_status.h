#pragma once
// Widths of the status-bar parts of a child window with a status bar of its own: in
// pixels from the left, -1 (or parts without a width) share what is left of the window's
// drawing width; the last such part takes the odd pixels.
#include <utility>
#include <vector>


namespace gui {

struct Window_State;

void ChildStatusBarWidths(int handle, const std::vector<int>& widths);

// Left edge (from the window's left) and width of each part of a child's status bar.
std::vector<std::pair<int, int>> child_status_geometry(const Window_State& w);

}  // namespace gui
