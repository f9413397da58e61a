// Sessions of Zentrel's quick view of profile files: the calculated curve and the scale numbers
// take the styles of the preferences; its toolbar groups and its status-bar parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/dialogs/kit_resources.h"
#include "gui/kit.h"
#include "test_support/window_session.h"
#include "zentrel_resources.h"
#include "zentrel_session_support.h"

namespace {

namespace fs = std::filesystem;
using odx_test::call_is;
using odx_test::int_arg;

class QuickViewSession : public zentrel_test::Zentrel_Home_Session {
protected:
    void SetUp() override {
        Zentrel_Home_Session::SetUp();
        fs::create_directories(dir_ / "series");
        fs::copy_file(fs::path(EXAMPLES_DIR) / ".." / "programs" / "zentrel" / "tests" / "data" / "stackfold_average_cell.prf",
                      dir_ / "series" / "average.prf");
    }
};

TEST_F(QuickViewSession, TheCalculatedCurveTakesTheLineStyleOfThePreferences) {
    struct Case {
        const char* entry;  // of the Ycalc line-style list: 1 Solid, 2 Dotted, 3 Dashed, 4 DotDash, 5 DotDotDash
        int line_type;
    };
    for (const Case& c : {Case{"1", gui::LineSolid}, Case{"2", gui::LineDotted}, Case{"3", gui::LineDashed},
                          Case{"4", gui::LineDashDot}, Case{"5", gui::LineDashDotDot}}) {
        ASSERT_EQ(session(std::string("command 40033\nin 117 field 1243 ") + c.entry +
                          "\nbutton 1\nbutton 2\ncommand 40030\ncommand 40127 2\nfile @/series\ncommand 40114 2\ncommand 40005\n"),
                  0)
            << screen_;
        // The curves of the file shown: observed markers, observed line, calculated line.
        int pairs = 0, type = -1, type_of_calculated = -1;
        for (const std::string& l : journal_) {
            if (call_is(l, "IGrLineType")) type = int_arg(l, "type");
            if (call_is(l, "IPgXYPairs") && ++pairs == 3) type_of_calculated = type;
        }
        EXPECT_EQ(type_of_calculated, c.line_type) << c.entry;
    }
}

// The numbers of the quick view's axes take the font and the style of the X scale of the
// preferences: here Times Roman (family 103) in bold (style bits 1).
TEST_F(QuickViewSession, TheScaleNumbersTakeTheFontAndStyleOfThePreferences) {
    ASSERT_EQ(session("command 40033\nin 111 field 1294 3\nin 111 field 1099 2\nbutton 1\nbutton 2\n"
                      "command 40030\ncommand 40127 2\nfile @/series\ncommand 40114 2\ncommand 40005\n"),
              0)
        << screen_;
    int family = -1, style = -1, scales = 0;
    bool quick = false;
    for (const std::string& l : journal_) {
        if (call_is(l, "IPgTitle")) quick = true;  // the quick view draws the title, then its scales
        if (call_is(l, "WGrTextFont")) family = int_arg(l, "family"), style = int_arg(l, "style");
        if (quick && call_is(l, "IPgXScale")) {
            ++scales;
            EXPECT_EQ(family, 103) << l;
            EXPECT_EQ(style, 1) << l;
        }
    }
    EXPECT_GE(scales, 1);
}

// The quick view's toolbar: the folder | previous, next | to the main window | close, the
// groups apart.
TEST(QuickViewToolbar, ItsGroupsStandApart) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    std::vector<std::pair<int, bool>> buttons;
    for (const auto& [id, list] : set.toolbars)
        if (id == 30105)
            for (const gui::Toolbar_Button& b : list) buttons.emplace_back(b.id, b.gap_before);
    EXPECT_EQ(buttons, (std::vector<std::pair<int, bool>>{{40127, false}, {40103, true}, {40131, false}, {40126, true}, {40114, true}}));
}

// Every button of the quick view's toolbar shows a picture of 16 x 16 pixels.
TEST(QuickViewToolbar, EveryButtonShowsASixteenPixelPicture) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    int buttons = 0;
    for (const auto& [id, list] : set.toolbars) {
        if (id != 30105) continue;
        for (const gui::Toolbar_Button& b : list) {
            SCOPED_TRACE(b.id);
            ++buttons;
            ASSERT_NE(b.bitmap, 0);
            bool found = false;
            for (const auto& [n, r] : set.bitmaps)
                if (n == b.bitmap) {
                    found = true;
                    EXPECT_EQ(r.width, 16);
                    EXPECT_EQ(r.height, 16);
                }
            EXPECT_TRUE(found);
        }
    }
    EXPECT_EQ(buttons, 5);
}

// The status bar of the quick view: the file with its temperature in 750 pixels, the
// counter in 80, the x read-out in 100 and the y read-out in the rest.
TEST_F(QuickViewSession, TheStatusBarPartsHaveTheirWidths) {
    ASSERT_EQ(session("command 40030\ncommand 40127 2\nfile @/series\ncommand 40114 2\ncommand 40005\n"), 0) << screen_;
    const auto widths = calls("ChildStatusBarWidths");
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(int_arg(widths[0], "handle"), 2);
    EXPECT_EQ(odx_test::text_arg(widths[0], "widths"), "750,80,100,-1");
    EXPECT_EQ(widths[0].find("error="), std::string::npos) << widths[0];
}

// The folder is taken as the directory dialog gives it, a closing separator included:
// the status names the file with the folder, the separator and the name.
TEST_F(QuickViewSession, TheStatusNamesTheFileUnderTheFolderAsChosen) {
    ASSERT_EQ(session("command 40030\ncommand 40127 2\nfile @/series/\ncommand 40114 2\ncommand 40005\n"), 0) << screen_;
    std::vector<std::string> parts;
    for (const std::string& l : journal_)
        if (call_is(l, "WindowStatusBarString") && int_arg(l, "part") == 1 && int_arg(l, "window") == 2)
            parts.push_back(odx_test::text_arg(l, "text"));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rfind((dir_ / "series").string() + "//average.prf   Temperature: ", 0), 0u) << parts[0];
}

// A folder of more than 999 files: the counter shows every digit of the numbers, at
// least three of them. Removing every profile (Reset) leaves the window open and working,
// but no longer counted as open: the preferences then open on the page of the plot mode.
TEST_F(QuickViewSession, TheCounterShowsFourDigitNumbersAndTheWindowOutlivesAReset) {
    fs::create_directories(dir_ / "many");
    for (int k = 1; k <= 1001; ++k) {
        std::ofstream f(dir_ / "many" / ("p" + std::to_string(k) + ".prf"));
        f << "Small profile\n"
             "  1      3     1.54000     0.00000     0.00000     0.00000     0.00000    0\n"
             "     1     0     0\n"
             " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
             "     20.0000\t    100.\t     90.\t     10.\t      5.\n"
             "     20.0500\t    200.\t    190.\t     10.\t      5.\n"
             "     20.1000\t    100.\t     95.\t      5.\t      5.\n"
             "     20.0500\t        \t        \t        \t        \t       0\t(  1  0  0)\t  0  1\n";
    }
    ASSERT_EQ(session("command 40030\ncommand 40127 2\nfile @/many\ncommand 40131 2\ncommand 40019\n"
                      "command 40131 2\ncommand 40033\nbutton 2\ncommand 40114 2\ncommand 40005\n"),
              0)
        << screen_;
    std::vector<std::string> counters;
    for (const std::string& l : journal_)
        if (call_is(l, "WindowStatusBarString") && int_arg(l, "part") == 2 && int_arg(l, "window") == 2)
            counters.push_back(odx_test::text_arg(l, "text"));
    EXPECT_EQ(counters, (std::vector<std::string>{"( 1 / 1001 )", "( 002 / 1001 )", "( 003 / 1001 )"}));
    const auto tabs = calls("WDialogSetTab");
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(int_arg(tabs[0], "page"), 118) << tabs[0];
}

}  // namespace
