#pragma once
// Menu items changed at run time: the text of an item (a slot of user-defined programs,
// for example), an item inserted after another in
// the same popup, and a number given to a popup so that WMenuSetState switches the popup
// as a whole (its items are then shown inactive while it is disabled). They work on the
// menu that WMenuSetState works on and are journalled like it.
#include <string>
#include <string_view>


namespace gui {

// Sets the text of a menu item. Journal: WMenuSetString item=<n> text="..."
void WMenuSetString(int item, std::string_view text);
// The text of a menu item (blank when there is none).
std::string WMenuGetString(int item);
// Inserts item (a command number not yet in the menu) after the item after_item.
void WMenuItemInsert(int after_item, int item, std::string_view text);
// The popup whose text is popup_text (the first met, depth first) gets the number id.
void WMenuPopupNumber(std::string_view popup_text, int id);

}  // namespace gui
