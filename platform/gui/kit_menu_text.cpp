// Texts of menu items changed at run time.
#include "gui/kit_menu.h"

#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/kit_calls.h"

namespace gui {

namespace {

// Looks at an item before its popup, depth first, so of several items with one id the first in
// menu order is found. Id 0 matches nothing.
Menu_Item* item_of(std::vector<Menu_Item>& items, int id) {
    for (Menu_Item& it : items) {
        if (it.id == id && id != 0) return &it;
        if (Menu_Item* p = item_of(it.popup, id)) return p;
    }
    return nullptr;
}

}  // namespace

void WMenuSetString(int item, std::string_view text) {
    detail::Call c("WMenuSetString");
    c.i("item", item).s("text", text);
    // An unknown item is refused by its number and the menu stays unchanged.
    if (Menu_Item* it = item_of(detail::current_menu(), item)) it->text = std::string(text);
    else c.refuse(ErrNoMenuItem, "no menu item " + std::to_string(item));
    c.done();
}

}  // namespace gui
