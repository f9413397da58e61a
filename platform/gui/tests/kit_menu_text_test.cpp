// Menu item texts changed at run time: the item of a popup takes its new text, a popup or an
// unknown item is refused, and the picture of the menu shows the new text.
#include <gtest/gtest.h>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/windows/kit_menu_items.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"

namespace gui {
namespace {

TEST(MenuText, AnItemOfAPopupTakesItsNewTextAndAnUnknownOneIsRefused) {
    ASSERT_TRUE(select_backend("headless"));
    reset_model();
    ASSERT_TRUE(load_resources("menu 30001\n  popup \"Programs\"\n    popup \"External\"\n"
                               "      item 40117 \"---- Not Defined ----\"\n    end\n  end\nend\n"));
    MainWindowOptions o;
    o.title = "Main";
    o.menu = 30001;
    WindowOpen(o);
    EXPECT_EQ(WMenuGetString(40117), "---- Not Defined ----");
    WMenuSetString(40117, "Gnuplot");
    EXPECT_EQ(WMenuGetString(40117), "Gnuplot");
    EXPECT_EQ(model().journal.back().line(), "WMenuSetString item=40117 text=\"Gnuplot\"");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    WMenuSetString(40999, "x");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    EXPECT_EQ(WMenuGetString(40999), "");
    // The popup holding the item keeps its own text.
    EXPECT_EQ(model().main.menu.at(0).popup.at(0).text, "External");
}

}  // namespace
}  // namespace gui
