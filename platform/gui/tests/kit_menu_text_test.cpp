// Texts of menu items changed at run time.
#include <gtest/gtest.h>

#include "gui/kit.h"
#include "gui/kit_menu.h"
#include "gui/kit_model.h"

namespace {

using namespace gui;

TEST(MenuText, ANestedItemTakesItsNewTextAndAnUnknownOneIsRefused) {
    reset_model();
    Menu_Item recent{11, "1. <Empty>", false, false, {}};
    Menu_Item file{0, "File", false, true, {recent}};
    WMenuDefine(1, {file});
    MainWindowOptions o;
    o.menu = 1;
    WindowOpen(o);
    WMenuSetString(11, "1. /data/garnet.prf");
    EXPECT_EQ(model().main.menu[0].popup[0].text, "1. /data/garnet.prf");
    EXPECT_EQ(journal().back().line(), "WMenuSetString item=11 text=\"1. /data/garnet.prf\"");
    EXPECT_EQ(model().main.menu[0].text, "File");
    WMenuSetString(0, "x");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem) << "popups carry no number";
    WMenuSetString(12, "x");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
}

}  // namespace
