// Menu items changed at run time: texts, inserted items and numbered popups.
#include <gtest/gtest.h>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"

namespace gui {
namespace {

// Runs menu changes against a freshly loaded menu on the headless backend. Each test starts from
// reset_model, a new menu 30001 and a main window opened with it, so the order of tests does not
// matter. The changes are then read back from the main window's menu in the model and through
// WInfoError.
class MenuItems : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(select_backend("headless"));
        reset_model();
        ASSERT_TRUE(load_resources("menu 30001\n  popup \"&Tools\"\n    item 100 \"One\"\n    popup \"User\"\n"
                                   "      item 200 \"Empty\"\n    end\n  end\n  item 300 \"E&xit\"\nend\n"));
        MainWindowOptions o;
        o.title = "Main";
        o.menu = 30001;
        WindowOpen(o);
    }
};

TEST_F(MenuItems, TextsInsertedItemsAndANumberedPopupChangeTheMenuAndRefuseWhatIsNotThere) {
    WMenuSetString(200, "First tool");
    WMenuItemInsert(200, 201, "Second tool");
    WMenuItemInsert(201, 202, "Third tool");
    // These are references into the live model, so later checks through top see changes made after
    // this line.
    const auto& top = model().main.menu;
    ASSERT_EQ(top.size(), 2u);
    // The path runs through "&Tools" (top[0]) to its second entry, "User".
    const auto& user = top[0].popup[1].popup;
    ASSERT_EQ(user.size(), 3u);
    EXPECT_EQ(user[0].text, "First tool");
    EXPECT_EQ(user[1].id, 201);
    EXPECT_EQ(user[2].text, "Third tool");
    // A number already used, or a missing place, is refused.
    WMenuItemInsert(200, 100, "Again");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WMenuItemInsert(999, 203, "Nowhere");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    WMenuSetString(999, "x");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    // A numbered popup is switched as a whole.
    WMenuPopupNumber("User", 150);
    WMenuSetState(150, ItemEnabled, 0);
    EXPECT_EQ(WMenuGetState(150, ItemEnabled), 0);
    EXPECT_FALSE(top[0].popup[1].enabled);
    WMenuPopupNumber("Nothing", 151);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
}

}  // namespace
}  // namespace gui
