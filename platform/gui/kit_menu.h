#pragma once
// Menu items whose text changes at run time (a list of recent files, for example).
#include <string_view>

namespace gui {

// The text of a menu item of the current menu (the current child's own, else the main
// window's). Journal: WMenuSetString item=<n> text="...".
void WMenuSetString(int item, std::string_view text);

}  // namespace gui
