#pragma once
// The text of a menu item changed at run time (a slot of user-defined programs, for example).
#include <string>
#include <string_view>

namespace gui {

// Sets the text of a menu item of the current menu. Journal: WMenuSetString item=<n> text="..."
void WMenuSetString(int item, std::string_view text);
// The text of a menu item of the current menu (blank when there is none).
std::string WMenuGetString(int item);

}  // namespace gui
