// Sessions of Zentrel's preferences dialog: a tick in a box of the "Profile PRF" page acts
// at once, the focus only passing through the box does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui/core/backend.h"
#include "zentrel/preferences.h"
#include "zentrel_session_support.h"

namespace {

namespace fs = std::filesystem;

class PreferencesSession : public zentrel_test::Zentrel_Home_Session {};

// "Match color with foreground" is ticked by default while the excluded regions keep their
// grey: ticking the box again makes them take the frame's foreground, the focus leaving
// it changes nothing. Apply, then the global file shows what was applied.
TEST_F(PreferencesSession, TheMatchBoxActsOnAClickNotOnTheFocusLeavingIt) {
    struct Case {
        const char* events;
        int excluded_colour;
    };
    const Case cases[] = {
        {"in 117 focus 1396 1394\n", zentrel::RGB(192, 192, 192)},
        {"in 117 field 1396 0\nin 117 field 1396 1\n", zentrel::RGB(235, 235, 235)},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / ".qvt");
        ASSERT_EQ(session(std::string("command 40033\n") + c.events + "button 1\nbutton 1076\nbutton 2\ncommand 40005\n"), 0)
            << screen_;
        const fs::path saved = dir_ / ".qvt" / "zentr050.set";
        ASSERT_TRUE(fs::exists(saved)) << c.events;
        bool error = true;
        std::string message;
        zentrel::Init_Multi_Plot_Styles();
        zentrel::Read_Preferences(saved.string(), error, message);
        ASSERT_FALSE(error) << message;
        EXPECT_EQ(zentrel::Display_Preferences.excluded_colour, c.excluded_colour) << c.events;
        EXPECT_TRUE(zentrel::Display_Preferences.excluded_match_foreground) << c.events;
    }
}

// While the dialog is open its loop takes every message: the close request of another
// window (here the quick view) leaves the dialog, and a command that follows reaches the
// root window again (the preferences open a second time).
TEST_F(PreferencesSession, ACloseRequestOfAnyWindowLeavesTheDialog) {
    ASSERT_EQ(session("command 40030\ncommand 40033\nclose 2\ncommand 40033\nbutton 2\ncommand 40005\n"), 0) << screen_;
    int loads = 0;
    for (int d : loaded_dialogs()) loads += d == 115 ? 1 : 0;
    EXPECT_EQ(loads, 2);
}

// "Load local pref." on a local file cut short: the box's heading on a line of its own,
// then the reader's message with the closing text right after it (no break between them).
const std::string Local_Read_Script = "command 40033\nbutton 1393\nbutton 2\ncommand 40005\n";

void put_cut_local_file(const fs::path& dir) {
    std::ofstream(dir / "zentr050.set") << "<<<<< Preferences setting file (do not edit and modify) >>>>>\n";
}

TEST_F(PreferencesSession, AFailedLocalReadTellsHeadingThenMessageJoinedToClosingText) {
    put_cut_local_file(dir_);
    ASSERT_EQ(session(Local_Read_Script), 0) << screen_;
    bool told = false;
    for (const std::string& b : boxes())
        told = told || b == "Loading preferences file: ERROR: Reading local preferences file.\r"
                            "Error reading line 2 of headerThe preferences default will be restore";
    EXPECT_TRUE(told) << screen_;
}

TEST_F(PreferencesSession, UnderXvfbTheFailedLocalReadRunsWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("run");
    put_cut_local_file(dir_);
    ASSERT_EQ(session(Local_Read_Script), 0) << screen_;
    const std::vector<std::string> headless = journal_;
    use("fbk");
    put_cut_local_file(dir_);
    ASSERT_EQ(session(Local_Read_Script, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
}

}  // namespace
