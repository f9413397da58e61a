// The pages' resource text: read without faults, and every dialog laid out without
// overlapping or clipped controls.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "pardit_pages2_resources.h"
#include "pardit_pages3_resources.h"
#include "pardit/pages/tests/pages_test_support.h"

namespace {

TEST(PagesResources, AreReadWithoutFaultsAndLaidOutCleanly) {
    gui::Resource_Set set = gui::parse_resources(gui::resources::pardit_pages2(), "pardit_pages2.res");
    gui::Resource_Set more = gui::parse_resources(gui::resources::pardit_pages3(), "pardit_pages3.res");
    set.faults.insert(set.faults.end(), more.faults.begin(), more.faults.end());
    set.dialogs.insert(set.dialogs.end(), more.dialogs.begin(), more.dialogs.end());
    for (const std::string& f : set.faults) ADD_FAILURE() << f;
    EXPECT_GE(set.dialogs.size(), 20u);
    for (const gui::Dialog_Template& d : set.dialogs) {
        SCOPED_TRACE(d.id);
        for (const std::string& f : gui::layout_faults(d)) ADD_FAILURE() << d.id << ": " << f;
    }
}

// A dialog with a grid fits a 1280 x 1024 screen with the window's frame: a grid of many
// columns scrolls across instead of widening its dialog past the screen, where OK and
// Cancel could only be reached by scrolling the whole window.
TEST(PagesResources, DialogsWithGridsFitAScreenOf1280By1024) {
    std::stringstream shell;
    shell << std::ifstream(pardit::testing::source_root / "programs/pardit/resources/pardit.res").rdbuf();
    int checked = 0;
    for (const std::string_view text : {gui::resources::pardit_pages2(), gui::resources::pardit_pages3(), std::string_view(shell.str())})
        for (const gui::Dialog_Template& d : gui::parse_resources(text).dialogs) {
            const bool grid = std::any_of(d.fields.begin(), d.fields.end(), [](const gui::Field_Template& f) { return f.kind == gui::Field_Kind::Grid; });
            if (!grid) continue;
            ++checked;
            EXPECT_LE(d.width, 1280 - gui::screen_frame_margin) << "dialog " << d.id << " \"" << d.caption << "\"";
            EXPECT_LE(d.height, 1024 - gui::screen_frame_margin) << "dialog " << d.id << " \"" << d.caption << "\"";
        }
    EXPECT_GE(checked, 40);
}

// The cell grid of the simple-calculation template shows a whole "(f11.6)" length in each
// of its six columns: a cell that cut the last digit would draw "10.251218" as it draws
// "10.25121".
TEST(PagesResources, TheTemplatesCellGridShowsItsLengthsWhole) {
    std::stringstream shell;
    shell << std::ifstream(pardit::testing::source_root / "programs/pardit/resources/pardit.res").rdbuf();
    gui::reset_model();
    gui::load_resources(shell.str());
    auto picture = [](const std::string& value) {
        gui::WDialogLoad(252);
        for (int c = 1; c <= 6; ++c) gui::WGridPutCellString(1372, 1, c, value);
        const gui::Raster r = gui::draw_dialog(252);
        gui::WDialogUnload();
        return r;
    };
    const gui::Raster whole = picture("10.251218"), cut = picture("10.25121");
    EXPECT_NE(whole.pixels, cut.pixels);
    long differ = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i) differ += whole.pixels[i] != cut.pixels[i];
    EXPECT_GT(differ, 6 * 8) << "the last digit of every column is drawn";
}

}  // namespace
