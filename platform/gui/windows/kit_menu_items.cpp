/*
 * Edits the current window's menu in place while the program runs. Each public call fetches the
 * menu through detail::current_menu(), so a child with its own menu is edited instead of the main
 * window's, and the private searches walk the tree depth first, popups included. Items are
 * addressed by number and popups by text until WMenuPopupNumber gives them a number. A lookup that
 * fails in a changing call is refused and leaves the menu as it was.
 */
#include "gui/windows/kit_menu_items.h"

#include <string>

#include "gui/core/kit_calls.h"
#include "gui/core/kit_base.h"

namespace gui {

using detail::Call;

namespace {

Menu_Item* find(std::vector<Menu_Item>& items, int id) {
    for (Menu_Item& it : items) {
        if (it.id == id && id != 0) return &it;
        if (Menu_Item* p = find(it.popup, id)) return p;
    }
    return nullptr;
}

// A command item (not a popup) of that number.
Menu_Item* find_command(std::vector<Menu_Item>& items, int id) {
    // A popup with the same number is passed over and its items are searched instead, so text is
    // read or set on a command and never on a popup's title.
    for (Menu_Item& it : items) {
        if (it.id == id && it.popup.empty()) return &it;
        if (Menu_Item* p = find_command(it.popup, id)) return p;
    }
    return nullptr;
}

Menu_Item* find_popup(std::vector<Menu_Item>& items, std::string_view text) {
    for (Menu_Item& it : items) {
        if (!it.popup.empty() && it.text == text) return &it;
        if (Menu_Item* p = find_popup(it.popup, text)) return p;
    }
    return nullptr;
}

// The list that holds the item, and its place in it.
bool find_place(std::vector<Menu_Item>& items, int id, std::vector<Menu_Item>*& list, std::size_t& at) {
    // An insertion needs the vector and an index, not just the item, so both are handed back. They
    // are left untouched when false is returned.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].id == id && id != 0) {
            list = &items;
            at = k;
            return true;
        }
        if (find_place(items[k].popup, id, list, at)) return true;
    }
    return false;
}

}  // namespace

void WMenuSetString(int item, std::string_view text) {
    Call c("WMenuSetString");
    c.i("item", item).s("text", text);
    if (Menu_Item* it = find_command(detail::current_menu(), item)) it->text = std::string(text);
    else c.refuse(ErrNoMenuItem, "no menu item " + std::to_string(item));
    c.done();
}

std::string WMenuGetString(int item) {
    Menu_Item* it = find_command(detail::current_menu(), item);
    return it ? it->text : std::string();
}

void WMenuItemInsert(int after_item, int item, std::string_view text) {
    Call c("WMenuItemInsert");
    c.i("after", after_item).i("item", item).s("text", text);
    std::vector<Menu_Item>* list = nullptr;
    std::size_t at = 0;
    // The whole tree is checked, not just the target popup, so a number already used in another
    // popup is refused too.
    if (item == 0 || find(detail::current_menu(), item)) {
        c.refuse(ErrBadValue, "menu item " + std::to_string(item) + " exists");
    } else if (!find_place(detail::current_menu(), after_item, list, at)) {
        c.refuse(ErrNoMenuItem, "no menu item " + std::to_string(after_item));
    } else {
        Menu_Item m;
        m.id = item;
        m.text = std::string(text);
        // The new item lands right behind the one found: after 20 in 10, 20, 30 (at = 1) it goes
        // to index 2. The insertion can move the list's items, so pointers into it taken earlier
        // no longer hold.
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(at + 1), m);
    }
    c.done();
}

void WMenuPopupNumber(std::string_view popup_text, int id) {
    Call c("WMenuPopupNumber");
    c.s("popup", popup_text).i("id", id);
    if (Menu_Item* p = find_popup(detail::current_menu(), popup_text)) p->id = id;
    else c.refuse(ErrNoMenuItem, "no popup " + std::string(popup_text));
    c.done();
}

}  // namespace gui
