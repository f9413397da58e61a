// The dialogs of the Profiles menu over the loaded list, in sessions of the built
// Zentrel: deleting checked profiles (with the question, declined and then accepted),
// sorting by a typed key, and choosing the profiles that are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

// A number of a journal line, quoted or not.
double number(const std::string& line, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(" " + key + "=\"?([-+0-9.eE]+)"))) return std::nan("");
    return std::stod(m[1]);
}

class ProfileListSession : public odx_test::Window_Session_Test {
protected:
    ProfileListSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        const fs::path data = fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys";
        for (const char* n : {"a.xys", "b.xys", "c.xys", "d.xys"}) fs::copy_file(data, dir_ / n);
    }
    int session(const std::string& body) {
        std::string script;
        for (const char* n : {"a", "b", "c", "d"}) script += std::string("command 40014\nfile @/") + n + ".xys\n";
        return run_with_environment(script + body + "command 40005\n", "HOME='" + dir_.string() + "' ");
    }
    // The file names the show dialog lists, one list per opening.
    std::vector<std::vector<std::string>> shown_lists() const {
        std::vector<std::vector<std::string>> lists;
        for (const std::string& l : journal_) {
            if (l == "WDialogLoad dialog=119") lists.emplace_back();
            if (!lists.empty() && odx_test::call_is(l, "WGridPutCellString") && int_arg(l, "field") == 1033 &&
                int_arg(l, "column") == 1)
                lists.back().push_back(fs::path(text_arg(l, "text")).filename().string());
        }
        return lists;
    }
};

TEST_F(ProfileListSession, DeletingTwoOfFourKeepsTheOthersInOrderAfterTheQuestion) {
    const std::string body =
        "command 40037\ngrid 1220 2 2 check\ngrid 1220 4 2 check\nbutton 1\nanswer no\n"
        "dialogsnapshot 138 @/delete.png\nbutton 1\nanswer yes\n"
        "command 40023\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    const std::string question = b[b.size() - 1];
    EXPECT_EQ(b[b.size() - 2], question) << "declined, then asked again with the checks kept";
    EXPECT_NE(question.find("The following profiles will be delete:\r\r"), std::string::npos) << question;
    EXPECT_NE(question.find("b.xys\r"), std::string::npos);
    EXPECT_NE(question.find("d.xys\r\rAre you sure?"), std::string::npos) << question;
    const auto lists = shown_lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"a.xys", "c.xys"}));
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "delete.png").string(), r));
    EXPECT_GT(r.width, 200);
}

// "Copy profile" adds a fifth profile, a copy of the first, under the name "<copy>".
TEST_F(ProfileListSession, ACopyOfTheFirstProfileJoinsTheStoreAsCopy) {
    ASSERT_EQ(session("command 40102\ncommand 40023\nbutton 2\n"), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto lists = shown_lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"a.xys", "b.xys", "c.xys", "d.xys", "<copy>"}));
}

TEST_F(ProfileListSession, SortingByADescendingCustomKeyReversesTheStore) {
    const std::string body =
        "command 40025\nfield 1023 1\nfield 1291 1\nbutton 1320\ndialogsnapshot 142 @/sort.png\nbutton 1\n"
        "command 40023\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    const auto lists = shown_lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"d.xys", "c.xys", "b.xys", "a.xys"}));
    // Equal temperatures (all zero) keep the order.
    ASSERT_EQ(session("command 40025\nbutton 1320\nbutton 1\ncommand 40023\nbutton 2\n"), 0) << screen_;
    EXPECT_EQ(shown_lists().at(0), (std::vector<std::string>{"a.xys", "b.xys", "c.xys", "d.xys"}));
}

// The list dialogs and the sequential-run dialog act only on their push buttons: close
// requests of the main window and of the dialog itself are dropped, and the button given
// after them still acts in the open dialog.
TEST_F(ProfileListSession, CloseRequestsLeaveTheListAndRunDialogsOpen) {
    struct Case {
        int dialog;
        std::string script;
        std::function<bool(const std::string&)> acted;  // the journal line of the later button
    };
    const auto grid_ticked = [](int grid) {
        return [grid](const std::string& l) {
            return odx_test::call_is(l, "WGridPutCellCheckBox") && int_arg(l, "field") == grid && int_arg(l, "value") == 1;
        };
    };
    const std::vector<Case> cases{
        {138, "command 40037\nclose 0\nclose 138\nbutton 1409\nbutton 2\n", grid_ticked(1220)},
        {119, "command 40023\nclose 0\nclose 119\nbutton 1043\nbutton 2\n", grid_ticked(1033)},
        {142, "command 40025\nclose 0\nclose 142\nbutton 1320\nbutton 1\n",
         // Apply fills the grid a second time.
         [n = 0](const std::string& l) mutable {
             return odx_test::call_is(l, "WGridRows") && int_arg(l, "field") == 1290 && ++n == 2;
         }},
        {151, "command 40161\nclose 0\nclose 151\nfield 1407 abc\nbutton 1\n",
         [](const std::string& l) {
             return odx_test::call_is(l, "IOsCommand") && text_arg(l, "command").find(" seq ") != std::string::npos;
         }},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(session(c.script), 0) << screen_;
        std::size_t loaded = journal_.size(), unloaded = journal_.size(), acted = journal_.size();
        for (std::size_t i = 0; i < journal_.size(); ++i) {
            const std::string& l = journal_[i];
            if (l == "WDialogLoad dialog=" + std::to_string(c.dialog)) loaded = i;
            if (loaded < i && unloaded == journal_.size() && odx_test::call_is(l, "WDialogUnload")) unloaded = i;
            if (loaded < i && acted == journal_.size() && c.acted(l)) acted = i;
        }
        ASSERT_LT(loaded, journal_.size());
        ASSERT_LT(acted, journal_.size()) << "the button after the close requests did not act";
        if (c.dialog != 151) {
            EXPECT_LT(acted, unloaded) << "the dialog was closed by a close request";
        }
    }
}

// The excluded-region, selection and wavelength dialogs keep standing when the main
// window is asked to close: the button or choice given after it still acts in the open
// dialog.
TEST_F(ProfileListSession, TheMainWindowsCloseRequestLeavesTheRegionSelectionAndWavelengthDialogsOpen) {
    struct Case {
        int dialog;
        std::string script;
        std::function<bool(const std::string&)> acted;  // the journal line of the later input
    };
    const auto grid_ticked = [](int grid) {
        return [grid](const std::string& l) {
            return odx_test::call_is(l, "WGridPutCellCheckBox") && int_arg(l, "field") == grid && int_arg(l, "value") == 1;
        };
    };
    const std::vector<Case> cases{
        {121, "command 40151\nclose 0\nbutton 1332\nbutton 2\n", grid_ticked(1228)},
        {110, "command 40034\nclose 0\nbutton 1324\nbutton 2\nbutton 1\n",
         [](const std::string& l) { return l == "WDialogLoad dialog=121"; }},
        {105, "command 40149\nclose 0\nbutton 1332\nbutton 2\n", grid_ticked(1340)},
        {154, "command 40124\nclose 0\nbutton 1332\nbutton 2\n", grid_ticked(1416)},
        {152, "command 40115\nclose 0\nbutton 1332\nbutton 2\n", grid_ticked(1412)},
        {191, "command 40222\nclose 0\nfield 1712 4\nbutton 2\n",
         [](const std::string& l) { return odx_test::call_is(l, "WGridPutCellReal") && int_arg(l, "field") == 1713; }},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(session(c.script), 0) << screen_;
        const std::size_t none = journal_.size();
        std::size_t loaded = none, closed = none, unloaded = none, acted = none;
        for (std::size_t i = 0; i < journal_.size(); ++i) {
            const std::string& l = journal_[i];
            if (loaded == none && l == "WDialogLoad dialog=" + std::to_string(c.dialog)) loaded = i;
            if (loaded == none || i <= loaded) continue;
            if (closed == none && odx_test::call_is(l, "WMessage") && int_arg(l, "type") == 9) closed = i;
            if (unloaded == none && odx_test::call_is(l, "WDialogUnload")) unloaded = i;
            if (closed != none && acted == none && c.acted(l)) acted = i;
        }
        ASSERT_LT(closed, none);
        if (acted == none) {
            ADD_FAILURE() << "the input after the close request did not act";
            continue;
        }
        EXPECT_LT(acted, unloaded) << "the dialog was closed by the main window's close request";
    }
}

// The administration dialog given the main window's close request writes the same journal
// on FLTK under Xvfb.
TEST_F(ProfileListSession, TheRegionListOutlivesTheMainWindowsCloseRequestOnFltk) {
    const std::string body = "command 40034\nclose 0\nbutton 1324\nbutton 2\nbutton 1\n";
    ASSERT_EQ(session(body), 0) << screen_;
    EXPECT_EQ(calls("WDialogShow"), (std::vector<std::string>{"WDialogShow dialog=110 type=3", "WDialogShow dialog=121 type=3"}));
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    const fs::path data = fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys";
    for (const char* n : {"a.xys", "b.xys", "c.xys", "d.xys"}) fs::copy_file(data, dir_ / n);
    std::string script;
    for (const char* n : {"a", "b", "c", "d"}) script += std::string("command 40014\nfile @/") + n + ".xys\n";
    ASSERT_EQ(run_with_environment(script + body + "command 40005\n", "HOME='" + dir_.string() + "' ", "", "fltk"), 0)
        << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
}

// With no profile loaded the sort dialog still opens, on an empty grid, and Apply sorts
// nothing.
TEST_F(ProfileListSession, TheSortDialogOpensOnAnEmptyStore) {
    ASSERT_EQ(run_with_environment("command 40025\nbutton 1320\nbutton 1\ncommand 40005\n",
                                   "HOME='" + dir_.string() + "' "),
              0)
        << screen_;
    EXPECT_EQ(calls("WDialogShow"), (std::vector<std::string>{"WDialogShow dialog=142 type=3"}));
    const std::vector<std::string> rows = calls("WGridRows");
    EXPECT_EQ(rows, (std::vector<std::string>(2, "WGridRows field=1290 rows=0")));
    EXPECT_EQ(calls("WDialogUnload").size(), 1u);
}

TEST_F(ProfileListSession, AProfileUncheckedInTheShowDialogIsNotDrawn) {
    const std::string body =
        "command 40023\ngrid 1033 1 3 check\nbutton 1\ndialogsnapshot 119 @/show.png\nbutton 2\n"
        "command 40023\nbutton 1043\nbutton 2\ncommand 40023\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The show boxes of each opening: all four, then all but the first, then all again
    // ("Select all" holds after "Return").
    std::vector<std::string> opened;
    for (const std::string& l : journal_) {
        if (l == "WDialogLoad dialog=119") opened.emplace_back();
        if (!opened.empty() && odx_test::call_is(l, "WGridPutCellCheckBox") && int_arg(l, "field") == 1033)
            opened.back() += std::to_string(int_arg(l, "value"));
    }
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "1111");
    EXPECT_EQ(opened[1].substr(0, 4), "0111");
    EXPECT_EQ(opened[2], "1111");
    // Apply redrew the plot with three curves of points instead of four.
    std::vector<int> curves;
    int n = -1;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "IPgUnits")) {
            if (n >= 0) curves.push_back(n);
            n = 0;
        }
        if (n >= 0 && odx_test::call_is(l, "IPgXYPairs")) ++n;
    }
    if (n >= 0) curves.push_back(n);
    // The plots drawn: the four profiles after loading, three after Apply, four after
    // "Select all" and Return.
    ASSERT_GE(curves.size(), 4u);
    const int all = curves.back();
    ASSERT_GT(all, 0);
    EXPECT_EQ(all % 4, 0);
    EXPECT_NE(std::find(curves.begin(), curves.end(), all / 4 * 3), curves.end()) << "a plot of three profiles";
}

// Without a profile file loaded the group of its curves and all four curve boxes of the
// show dialog are disabled.
TEST_F(ProfileListSession, WithoutAProfileFileTheFourCurveBoxesOfTheShowDialogAreDisabled) {
    ASSERT_EQ(session("command 40023\nbutton 2\n"), 0) << screen_;
    std::map<int, int> state;
    bool open = false;
    for (const std::string& l : journal_) {
        if (l == "WDialogLoad dialog=119") open = true;
        if (open && odx_test::call_is(l, "WDialogFieldState")) state[int_arg(l, "field")] = int_arg(l, "value");
    }
    ASSERT_TRUE(open);
    for (int f : {1032, 1040, 1042, 1044, 1739}) {
        ASSERT_TRUE(state.count(f)) << f;
        EXPECT_EQ(state[f], 0) << f;
    }
}

// The cascade moves profile k by k - 1 steps, only by the change of the steps; the focus
// takes the typed limits.
TEST_F(ProfileListSession, TheCascadeSpreadsBySteppedChangesAndTheFocusTakesTypedLimits) {
    const std::string body =
        "command 40141\nfield 1334 1\nfield 1335 100\ndialogsnapshot 143 @/cascade.png\nbutton 1\n"
        "command 40141\nfield 1334 2\nbutton 1\n"
        "command 40036\nfield 1716 30\nfield 1717 40\nfield 1714 0\nfield 1715 5000\nbutton 1\n"
        "command 40026\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The second opening shows the steps of the first as the last ones.
    std::vector<double> last;
    for (const std::string& l : calls("WDialogPutReal"))
        if (int_arg(l, "field") == 1336 || int_arg(l, "field") == 1337) last.push_back(number(l, "value"));
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[2], 1.0);
    EXPECT_EQ(last[3], 100.0);
    // After the cascades the plot's x range reaches the last profile moved by 3 x 2; the
    // focus then draws exactly the typed window.
    const auto units = calls("IPgUnits");
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(number(units.back(), "xmin"), 30.0);
    EXPECT_EQ(number(units.back(), "xmax"), 40.0);
    EXPECT_EQ(number(units.back(), "ymax"), 5000.0);
    std::vector<double> xmax;
    for (const std::string& l : units) xmax.push_back(number(l, "xmax"));
    ASSERT_GE(xmax.size(), 3u);
    EXPECT_NEAR(xmax[xmax.size() - 2] - xmax[xmax.size() - 3], 3.0, 1e-3) << "the second cascade adds 3 x (2 - 1)";
    // Files without monitors cannot be normalised.
    const auto b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "Error Message: Normalization impossible: non-uniform profiles");
}

// Scaling X by typed values doubles every x (reference 0, present 10, new 20); a present
// value equal to the reference is refused; Scaling Y left manual hands over to the mouse.
TEST_F(ProfileListSession, TypedScalingMovesTheDataAndTheManualOneWaitsForTheMouse) {
    const std::string body =
        "command 40124\ngrid 1416 2 3 check\nfield 1417 0\nfield 1419 10\nfield 1420 20\n"
        "dialogsnapshot 154 @/scalex.png\nbutton 1\nmousedown 1 3 400 200\n"
        "command 40124\nbutton 1332\nfield 1417 0\nbutton 1\n"
        "command 40115\nbutton 1332\nbutton 1\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The full view after the right button: profile 2 now runs from 40.02 to 159.98.
    const auto units = calls("IPgUnits");
    ASSERT_FALSE(units.empty());
    double widest = 0;
    for (const std::string& l : units) widest = std::max(widest, number(l, "xmax"));
    EXPECT_NEAR(widest, 159.98, 0.01);
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b.back(), "Error Message: The present value equals the reference value: scaling impossible");
    std::vector<std::string> prompts;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 1) prompts.push_back(text_arg(l, "text"));
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), "Select pivot reference point to scaling Y");
}

// Scaling Y by the mouse: a vertical stroke picks the pivot, a drag up from it gives the
// factor (end over pivot, above 1), asked about for the profiles shown; a stroke across
// is refused and a right click leaves the mode.
TEST_F(ProfileListSession, MouseScalingPicksThePivotThenAsksForTheDraggedFactor) {
    const std::string manual = "command 40115\nbutton 1332\nbutton 1\n";
    const std::string body = manual +
        "mousedown 1 1 400 250\nmouseup 1 1 400 200\n"                      // the pivot's stroke
        "mousemove 1 400 240\nmousedown 1 1 400 250\nmousemove 1 400 180\n"  // the drag
        "mousemove 1 400 150\nmouseup 1 1 400 150\nanswer yes\n" +
        manual + "mousedown 1 1 300 250\nmouseup 1 1 500 250\nmousedown 1 3 400 200\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b.back(), "Error Message: Error selecting Y ref. Try again!");
    const std::string question = b[b.size() - 2];
    const std::string head = "The following profiles will be scaling at Y according\rto following equation: Y' = ";
    ASSERT_NE(question.find(head), std::string::npos) << question;
    const double factor = std::stod(question.substr(question.find(head) + head.size()));
    EXPECT_GT(factor, 1.0) << question;
    EXPECT_LT(factor, 10.0) << question;
    EXPECT_NE(question.find("Y0.0000\ra.xys\rb.xys\rc.xys\rd.xys"), std::string::npos) << question;
    std::vector<std::string> prompts;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 1) prompts.push_back(text_arg(l, "text"));
    ASSERT_FALSE(prompts.empty());
    EXPECT_NE(std::find(prompts.begin(), prompts.end(), "Select multiply factor to scaling Y."), prompts.end());
    EXPECT_EQ(prompts.back(), " ") << "the right button leaves the mode";
}

// The playing buttons show their pictures; while playing, play and step are disabled and
// their pictures faded, and stop brings them back.
TEST_F(ProfileListSession, ThePlayingButtonsShowPicturesFadedWhileDisabled) {
    const std::string body = "command 40158\ndialogsnapshot 147 @/stopped.png\nbutton 1348\ndialogsnapshot 147 @/playing.png\n"
                             "button 1349\ndialogsnapshot 147 @/again.png\nbutton 1351\n";
    ASSERT_EQ(session(body), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    // The pictures' ink, and that ink faded towards the button face.
    const auto count = [&](const char* f, std::uint32_t c) {
        gui::Raster r;
        EXPECT_TRUE(gui::read_png((dir_ / f).string(), r)) << f;
        long n = 0;
        for (std::uint32_t p : r.pixels) n += (p & 0xFFFFFF) == c;
        return n;
    };
    constexpr std::uint32_t ink = 0x141414, faded = 0xA6A6A6;
    const long stopped = count("stopped.png", ink), playing = count("playing.png", ink);
    EXPECT_GT(stopped, 150) << "five symbols";
    EXPECT_GT(playing, 0) << "the three enabled ones";
    EXPECT_LT(playing, stopped - 50) << "play and step faded";
    EXPECT_GT(count("playing.png", faded), count("stopped.png", faded) + 50);
    EXPECT_EQ(count("again.png", ink), stopped);
}

// Playing: steps and timer ticks show one profile after the other, "Keep" accumulates
// them until the series wraps round; leaving restores what was shown.
TEST_F(ProfileListSession, PlayingStepsKeepsAndWrapsAndLeavingRestoresTheSelection) {
    const std::string body =
        "command 40158\ndialogsnapshot 147 @/play.png\nbutton 1354\nfield 1734 1\nbutton 1354\ntimer 147\ntimer 147\n"
        "button 1351\ncommand 40023\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    std::vector<std::string> names;
    for (const std::string& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1315) names.push_back(fs::path(text_arg(l, "text")).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.xys", "b.xys", "c.xys", "d.xys", "a.xys"}));
    // Curves drawn per plot while playing: 1, 1, then 2 and 3 kept, 1 after the wrap.
    std::vector<int> curves;
    int n = -1;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "IPgUnits")) {
            if (n >= 0) curves.push_back(n);
            n = 0;
        }
        if (n >= 0 && odx_test::call_is(l, "IPgXYPairs")) ++n;
    }
    if (n >= 0) curves.push_back(n);
    ASSERT_GE(curves.size(), 7u);
    const int one = curves[curves.size() - 7];
    ASSERT_GT(one, 0);
    EXPECT_EQ(std::vector<int>(curves.end() - 7, curves.end() - 1),
              (std::vector<int>{one, one, 2 * one, 3 * one, one, 4 * one}))
        << "the last plots: playing, then the redraw after leaving with all four";
    const auto lists = shown_lists();
    ASSERT_EQ(lists.size(), 1u);
    std::string boxes_shown;
    for (const std::string& l : calls("WGridPutCellCheckBox"))
        if (int_arg(l, "field") == 1033) boxes_shown += std::to_string(int_arg(l, "value"));
    EXPECT_EQ(boxes_shown, "1111");
}

// The playing dialog stands centred and semi-modeless: a command of the main window given
// while it stands is dropped, the timer still advances the series.
TEST_F(ProfileListSession, ThePlayingDialogStandsCentredAndSemiModeless) {
    ASSERT_EQ(session("command 40158\ncommand 40102\nexpose 0\ntimer 147\nbutton 1351\n"), 0) << screen_;
    std::map<int, int> shown, placed;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogShow")) shown[int_arg(l, "dialog")] = int_arg(l, "type");
        if (odx_test::call_is(l, "WDialogPlace")) placed[int_arg(l, "dialog")] = int_arg(l, "placement");
    }
    EXPECT_EQ(shown[147], 3);
    EXPECT_EQ(placed[147], 1) << "centred";
    EXPECT_EQ(calls("WMessageDrop").size(), 1u);
    std::vector<std::string> names;
    for (const std::string& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1315) names.push_back(fs::path(text_arg(l, "text")).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.xys", "b.xys"}));
}

// The preferences dialog and the player report field changes while they stand and switch
// the reports off before they are unloaded, whichever way they are left.
TEST_F(ProfileListSession, ThePreferencesAndThePlayerLeaveFieldChangesOff) {
    struct Case {
        const char* script;
        int dialog;
    } cases[] = {{"command 40033\nbutton 2\n", 115},  {"command 40033\nclose 0\n", 115},
                 {"command 40158\nbutton 1351\n", 147}, {"command 40158\nbutton 1348\ntimer 147\nclose 147\n", 147}};
    for (Case c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(session(c.script), 0) << screen_;
        std::vector<std::string> seen;  // the switches of field changes and the unloading, in order
        for (const std::string& l : journal_) {
            if (odx_test::call_is(l, "WMessageEnable") && int_arg(l, "kind") == 10)
                seen.push_back("value=" + std::to_string(int_arg(l, "value")));
            if (odx_test::call_is(l, "WDialogUnload") && int_arg(l, "dialog") == c.dialog) seen.push_back("unload");
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"value=1", "value=0", "unload"}));
    }
}

// Excluded regions: inserted for two of the profiles, listed in the tree, one deleted
// after the question, an interval with its ends the wrong way round refused.
TEST_F(ProfileListSession, ExcludedRegionsAreInsertedListedAndDeleted) {
    const std::string body =
        "command 40151\nfield 1225 30\nfield 1224 35.5\ngrid 1228 1 3 check\ngrid 1228 3 3 check\n"
        "dialogsnapshot 121 @/insert.png\nbutton 1\n"
        "command 40034\ndialogsnapshot 110 @/regions.png\ntree 1319 301\nbutton 1322\nanswer yes\n"
        "button 1324\nfield 1225 5\nfield 1224 4\ngrid 1228 2 3 check\nbutton 1\nbutton 1\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    // The tree of the first filling and of the one after the deletion.
    std::vector<std::vector<std::string>> trees;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogClearField") && int_arg(l, "field") == 1319) trees.emplace_back();
        if (!trees.empty() && odx_test::call_is(l, "WDialogTreeAdd")) {
            const int item = int_arg(l, "item");
            const std::string t = text_arg(l, "text");
            trees.back().push_back(std::to_string(item) + " " + (item % 100 == 0 ? fs::path(t).filename().string() : t));
        }
    }
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0], (std::vector<std::string>{"100 a.xys", "101 ( 1)     30.0000 /     35.5000", "200 b.xys",
                                                  "201 No excluded regions", "300 c.xys", "301 ( 1)     30.0000 /     35.5000",
                                                  "400 d.xys", "401 No excluded regions"}));
    EXPECT_EQ(trees[1][5], "301 No excluded regions");
    const auto b = boxes();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[b.size() - 2], "Confirmation....: Do you want to delete the excluded region\rNo   1 of profile: c.xys ?");
    EXPECT_EQ(b.back(), "Error Message: ERROR: minimal X value >= maximal X value");
    for (const char* f : {"insert.png", "regions.png"}) {
        gui::Raster r;
        ASSERT_TRUE(gui::read_png((dir_ / f).string(), r)) << f;
        EXPECT_GT(r.width, 200) << f;
    }
}

// Both excluded-region dialogs stand centred and semi-modeless: a command of the main
// window given under either is dropped, and the insertion dialog opened from the
// administration dialog hands the input back to it when it closes.
TEST_F(ProfileListSession, TheExcludedRegionDialogsStandCentredAndSemiModeless) {
    const std::string body =
        "command 40034\ncommand 40102\nexpose 0\nbutton 1324\ncommand 40102\nfield 1225 10\nfield 1224 12\n"
        "grid 1228 2 3 check\nbutton 1\ncommand 40102\nbutton 1\n"
        "command 40151\ncommand 40102\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    std::map<int, int> shown, placed;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogShow")) shown[int_arg(l, "dialog")] = int_arg(l, "type");
        if (odx_test::call_is(l, "WDialogPlace")) placed[int_arg(l, "dialog")] = int_arg(l, "placement");
    }
    for (int dialog : {110, 121}) {
        EXPECT_EQ(shown[dialog], 3) << "dialog " << dialog << " semi-modeless";
        EXPECT_EQ(placed[dialog], 1) << "dialog " << dialog << " centred";
    }
    const auto dropped = calls("WMessageDrop");
    ASSERT_EQ(dropped.size(), 4u);
    for (const std::string& l : dropped) EXPECT_EQ(int_arg(l, "value1"), 40102) << l;
    // The region inserted from the administration dialog is listed when the tree is filled again.
    std::vector<std::string> last_tree;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogClearField") && int_arg(l, "field") == 1319) last_tree.clear();
        if (odx_test::call_is(l, "WDialogTreeAdd")) last_tree.push_back(text_arg(l, "text"));
    }
    ASSERT_GE(last_tree.size(), 4u);
    EXPECT_EQ(last_tree[3], "( 1)     10.0000 /     12.0000");
}

// A profile filled with 100 regions: the hundredth listed with its number in full, one
// more refused by its box while another checked profile still takes it, and the
// hundredth deleted like any other.
TEST_F(ProfileListSession, TheHundredthRegionIsListedInFullRefusesOneMoreAndCanBeDeleted) {
    std::string body;
    for (int k = 1; k <= 100; ++k)
        body += "command 40151\nfield 1225 " + std::to_string(k) + "\nfield 1224 " + std::to_string(k) + ".5\ngrid 1228 1 3 check\nbutton 1\n";
    body += "command 40151\nfield 1225 200\nfield 1224 201\ngrid 1228 1 3 check\ngrid 1228 2 3 check\nbutton 1\n";
    body += "command 40034\ntree 1319 200101\nbutton 1322\nanswer yes\nbutton 1\n";
    ASSERT_EQ(session(body), 0) << screen_;
    std::vector<std::vector<std::string>> trees;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogClearField") && int_arg(l, "field") == 1319) trees.emplace_back();
        if (!trees.empty() && odx_test::call_is(l, "WDialogTreeAdd") && int_arg(l, "parent") == 100)
            trees.back().push_back(std::to_string(int_arg(l, "item")) + " " + text_arg(l, "text"));
    }
    ASSERT_EQ(trees.size(), 2u);
    ASSERT_EQ(trees[0].size(), 100u);
    EXPECT_EQ(trees[0][98], "199 (99)     99.0000 /     99.5000");
    EXPECT_EQ(trees[0][99], "200101 (100)    100.0000 /    100.5000");
    ASSERT_EQ(trees[1].size(), 99u);
    EXPECT_EQ(trees[1].back(), "199 (99)     99.0000 /     99.5000");
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], "Error Message: Profile No     1 has too many Excluded Regions");
    EXPECT_EQ(b.back(), "Confirmation....: Do you want to delete the excluded region\rNo 100 of profile: a.xys ?");
    // The second profile took the refused interval.
    bool second = false;
    for (const std::string& l : calls("WDialogTreeAdd"))
        if (int_arg(l, "parent") == 200 && text_arg(l, "text") == "( 1)    200.0000 /    201.0000") second = true;
    EXPECT_TRUE(second);
}

// The smoothing, summation, sequential-run and wavelength dialogs are semi-modeless, and the
// smoothing dialog puts the plot back when the main window asks for a repaint. The
// smoothing and summation dialogs stand where the kit puts them, and a command of the main
// window given while one stands is dropped.
TEST_F(ProfileListSession, SmoothingSumAndSequentialDialogsLeaveTheMainWindowLive) {
    const std::string body =
        "command 40090\nexpose 0\ncommand 40102\nbutton 2\ncommand 40100\ncommand 40102\nbutton 2\n"
        "command 40161\nbutton 2\ncommand 40222\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    std::map<int, int> shown;
    std::set<int> placed;
    int open = 0, repaints = 0;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WDialogShow")) shown[int_arg(l, "dialog")] = int_arg(l, "type");
        if (odx_test::call_is(l, "WDialogPlace")) placed.insert(int_arg(l, "dialog"));
        if (l == "WDialogLoad dialog=140") open = 140;
        if (open == 140 && odx_test::call_is(l, "WDialogUnload")) open = 0;
        if (open == 140 && odx_test::call_is(l, "WBitmapPut")) ++repaints;
    }
    for (int d : {140, 141}) {
        EXPECT_EQ(shown[d], 3) << "dialog " << d;
        EXPECT_EQ(placed.count(d), 0u) << "dialog " << d;
    }
    EXPECT_EQ(calls("WMessageDrop").size(), 2u);
    // The sequential-run and wavelength dialogs are the kit's semi-modeless ones: the main
    // window is repainted while they stand, its commands wait.
    EXPECT_EQ(shown[151], 3);
    EXPECT_EQ(shown[191], 3);
    EXPECT_GE(repaints, 1);
}

// The list dialogs and the wavelength dialog stand centred and semi-modeless: a command of
// the main window given while one is open is dropped, a repaint request of the main
// window puts the plot back. The value dialogs stand centred and modal. The same session
// on FLTK under Xvfb writes the same journal.
TEST_F(ProfileListSession, ListAndValueDialogsStandCentredTheListsSemiModeless) {
    const std::string body =
        "command 40037\ncommand 40102\nbutton 2\ncommand 40025\nbutton 1\n"
        "command 40023\ncommand 40102\nbutton 2\ncommand 40141\nbutton 2\ncommand 40036\nbutton 2\n"
        "command 40222\nexpose 0\ncommand 40102\nbutton 2\ncommand 40023\nbutton 2\n";
    auto check = [this] {
        for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
        std::map<int, int> shown, placed;
        for (const std::string& l : journal_) {
            if (odx_test::call_is(l, "WDialogShow")) shown[int_arg(l, "dialog")] = int_arg(l, "type");
            if (odx_test::call_is(l, "WDialogPlace")) placed[int_arg(l, "dialog")] = int_arg(l, "placement");
        }
        const std::vector<std::pair<int, int>> expected{{138, 3}, {142, 3}, {119, 3}, {143, 1}, {193, 1}, {191, 3}};
        for (const auto& [dialog, type] : expected) {
            EXPECT_EQ(shown[dialog], type) << "dialog " << dialog;
            EXPECT_EQ(placed[dialog], 1) << "dialog " << dialog << " centred";
        }
        // The three copy commands given under the open dialogs were dropped: the list of the
        // last show dialog holds the four loaded profiles.
        EXPECT_EQ(calls("WMessageDrop").size(), 3u);
        const auto lists = shown_lists();
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[1], (std::vector<std::string>{"a.xys", "b.xys", "c.xys", "d.xys"}));
        // The plot put back while the wavelength dialog stood.
        int open = 0, repaints = 0;
        for (const std::string& l : journal_) {
            if (l == "WDialogLoad dialog=191") open = 1;
            if (open && odx_test::call_is(l, "WDialogUnload")) open = 0;
            if (open && odx_test::call_is(l, "WBitmapPut")) ++repaints;
        }
        EXPECT_GE(repaints, 1);
    };
    ASSERT_EQ(session(body), 0) << screen_;
    check();
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    const fs::path data = fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys";
    for (const char* n : {"a.xys", "b.xys", "c.xys", "d.xys"}) fs::copy_file(data, dir_ / n);
    std::string script;
    for (const char* n : {"a", "b", "c", "d"}) script += std::string("command 40014\nfile @/") + n + ".xys\n";
    ASSERT_EQ(run_with_environment(script + body + "command 40005\n", "HOME='" + dir_.string() + "' ", "", "fltk"), 0)
        << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    check();
    expect_same_journal(headless, journal_);
}

// The offset/align and the two scaling dialogs stand centred and semi-modeless: the copy
// command given under each is dropped, a repaint request of the main window puts the plot
// back while the offset dialog stands. The same session on FLTK under Xvfb writes the same
// journal.
TEST_F(ProfileListSession, OffsetAndScalingDialogsStandCentredAndSemiModeless) {
    const std::string body =
        "command 40149\ncommand 40102\nexpose 0\nbutton 2\n"
        "command 40124\ncommand 40102\nbutton 2\ncommand 40115\ncommand 40102\nbutton 2\n";
    auto check = [this] {
        for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
        std::map<int, int> shown, placed;
        for (const std::string& l : journal_) {
            if (odx_test::call_is(l, "WDialogShow")) shown[int_arg(l, "dialog")] = int_arg(l, "type");
            if (odx_test::call_is(l, "WDialogPlace")) placed[int_arg(l, "dialog")] = int_arg(l, "placement");
        }
        for (int dialog : {105, 154, 152}) {
            EXPECT_EQ(shown[dialog], 3) << "dialog " << dialog << " semi-modeless";
            EXPECT_EQ(placed[dialog], 1) << "dialog " << dialog << " centred";
        }
        const auto dropped = calls("WMessageDrop");
        ASSERT_EQ(dropped.size(), 3u);
        for (const std::string& l : dropped) EXPECT_EQ(int_arg(l, "value1"), 40102) << l;
        int open = 0, repaints = 0;
        for (const std::string& l : journal_) {
            if (l == "WDialogLoad dialog=105") open = 1;
            if (open && odx_test::call_is(l, "WDialogUnload")) open = 0;
            if (open && odx_test::call_is(l, "WBitmapPut")) ++repaints;
        }
        EXPECT_GE(repaints, 1);
    };
    ASSERT_EQ(session(body), 0) << screen_;
    check();
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    const fs::path data = fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys";
    for (const char* n : {"a.xys", "b.xys", "c.xys", "d.xys"}) fs::copy_file(data, dir_ / n);
    std::string script;
    for (const char* n : {"a", "b", "c", "d"}) script += std::string("command 40014\nfile @/") + n + ".xys\n";
    ASSERT_EQ(run_with_environment(script + body + "command 40005\n", "HOME='" + dir_.string() + "' ", "", "fltk"), 0)
        << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    check();
    expect_same_journal(headless, journal_);
}

// Summation of all four, the average of two and the difference of two from their
// dialogs: each a new profile of its kind at the end of the list.
TEST_F(ProfileListSession, SumAverageAndDifferenceAddProfilesOfTheirKinds) {
    const std::string body =
        "command 40100\nbutton 1332\ndialogsnapshot 141 @/sum.png\nbutton 1\n"
        "command 40123\ngrid 1331 1 4 check\ngrid 1331 2 4 check\nbutton 1\n"
        "command 40101\nfield 1227 2\ndialogsnapshot 139 @/difference.png\nbutton 1\n"
        "command 40123\nbutton 1\n"
        "command 40023\nbutton 2\n";
    ASSERT_EQ(session(body), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const auto lists = shown_lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"a.xys", "b.xys", "c.xys", "d.xys", "<summation>", "<Average>", "<difference>"}));
    std::vector<std::string> kinds;
    for (const std::string& l : calls("WGridPutCellString"))
        if (int_arg(l, "field") == 1033 && int_arg(l, "column") == 2) kinds.push_back(text_arg(l, "text"));
    ASSERT_EQ(kinds.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(kinds.begin() + 4, kinds.end()), (std::vector<std::string>{"SUMM", "AVER", "DIFF"}));
    // The grid of the sum labels each row with its slot in four columns.
    std::vector<std::string> labels;
    for (const std::string& l : calls("WGridLabelRow"))
        if (int_arg(l, "field") == 1331) labels.push_back(text_arg(l, "text"));
    ASSERT_GE(labels.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 4),
              (std::vector<std::string>{"   1", "   2", "   3", "   4"}));
    // The difference lists name each profile by its slot, "(I5)" and ". " before its file.
    std::map<int, std::string> picked;
    for (const std::string& l : calls("WDialogGetMenu")) picked[int_arg(l, "field")] = text_arg(l, "text");
    EXPECT_EQ(picked[1226], "    1. a.xys");
    EXPECT_EQ(picked[1227], "    2. b.xys");
    // An average of nothing ticked says so and adds nothing.
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b.back().rfind("Error Message: ", 0), 0u) << b.back();
    for (const char* f : {"sum.png", "difference.png"}) {
        gui::Raster r;
        ASSERT_TRUE(gui::read_png((dir_ / f).string(), r)) << f;
        EXPECT_GT(r.width, 200) << f;
    }
}

}  // namespace

// The widest x and y of the views drawn in a session.
std::pair<double, double> widest_view(const std::vector<std::string>& units) {
    double x = 0, y = 0;
    for (const std::string& l : units) {
        x = std::max(x, number(l, "xmax"));
        y = std::max(y, number(l, "ymax"));
    }
    return {x, y};
}

// A dialog that needs field changes has them while it is open, whatever a dialog closed
// before it left them at: the preferences dialog, then each of the typed operations with
// its manual box unticked (a dropped field change leaves the mouse mode and the data as
// they were), and the player's "Keep" box.
TEST_F(ProfileListSession, DialogsAfterThePreferencesStillHearTheirFieldChanges) {
    struct Case {
        const char* name;
        const char* body;
        double xmax, ymax_factor;  // the widest view after the full view; its y over the unchanged one
    };
    const Case cases[] = {
        {"offset", "command 40149\ngrid 1340 2 3 check\nfield 1343 0\nfield 1341 5\nbutton 1\n", 84.99, 1.0},
        {"scale X", "command 40124\ngrid 1416 2 3 check\nfield 1417 0\nfield 1418 0\nfield 1419 10\nfield 1420 20\nbutton 1\n",
         159.98, 1.0},
        {"scale Y", "command 40115\ngrid 1412 2 3 check\nfield 1411 0\nfield 1413 0\nfield 1414 1\nfield 1415 100\nbutton 1\n",
         79.99, 50.0},
    };
    ASSERT_EQ(session("mousedown 1 3 400 200\n"), 0) << screen_;
    const double ymax = widest_view(calls("IPgUnits")).second;
    ASSERT_GT(ymax, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(session(std::string("command 40033\nbutton 2\n") + c.body + "mousedown 1 3 400 200\n"), 0) << screen_;
        for (const std::string& l : calls("WMessageDrop")) ADD_FAILURE() << l;
        const auto [x, y] = widest_view(calls("IPgUnits"));
        EXPECT_NEAR(x, c.xmax, 0.01);
        EXPECT_GT(y, c.ymax_factor * ymax * 0.99);
        for (const std::string& l : calls("WindowStatusBarString"))
            EXPECT_EQ(text_arg(l, "text").find("Select pivot"), std::string::npos) << "no mouse mode: " << l;
        // Switched on while the dialog is open, off as the preferences left it when it
        // closes.
        std::vector<int> switched;
        for (const std::string& l : calls("WMessageEnable"))
            if (int_arg(l, "kind") == 10) switched.push_back(int_arg(l, "value"));
        EXPECT_EQ(switched, (std::vector<int>{1, 0, 1, 0})) << "preferences, then the operation";
    }
    // The player keeps the shown profiles when "Keep" is ticked after the preferences.
    ASSERT_EQ(session("command 40033\nbutton 2\ncommand 40158\nfield 1734 1\nbutton 1354\nbutton 1354\nbutton 1351\n"), 0)
        << screen_;
    for (const std::string& l : calls("WMessageDrop")) ADD_FAILURE() << l;
    std::vector<int> curves;
    int n = -1;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "IPgUnits")) {
            if (n >= 0) curves.push_back(n);
            n = 0;
        }
        if (n >= 0 && odx_test::call_is(l, "IPgXYPairs")) ++n;
    }
    if (n >= 0) curves.push_back(n);
    ASSERT_GE(curves.size(), 4u);
    const int one = curves[curves.size() - 4];
    ASSERT_GT(one, 0);
    EXPECT_EQ(std::vector<int>(curves.end() - 4, curves.end()), (std::vector<int>{one, 2 * one, 3 * one, 4 * one}))
        << "profiles 1, 1-2 and 1-3 kept, then all four after leaving";
}

// Files picked together in the dialog are loaded from the last name of its list back to
// the first, the format taken from the last name (d.xys: XY with sigmas for all four).
TEST_F(ProfileListSession, FilesPickedTogetherLoadFromTheLastBack) {
    ASSERT_EQ(run_with_environment("command 40014\nfiles @|a.xys|b.xys|c.xys|d.xys\ncommand 40023\nbutton 2\ncommand 40005\n",
                                   "HOME='" + dir_.string() + "' "),
              0)
        << screen_;
    const auto lists = shown_lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"d.xys", "c.xys", "b.xys", "a.xys"}));
}

// The key of four profiles: from 0.8 of the window's height down, a fiftieth of it (16 of
// the 800 units) apart, each name in the line colour of its curve's style.
TEST_F(ProfileListSession, TheKeysNamesStandAFiftiethApartInTheirCurvesColours) {
    ASSERT_EQ(session(""), 0) << screen_;
    // The last key drawn: each name with the colour set before it.
    std::map<std::string, std::pair<double, std::array<int, 3>>> key;
    std::array<int, 3> colour{};
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "IGrColourRGB")) colour = {int_arg(l, "red"), int_arg(l, "green"), int_arg(l, "blue")};
        if (odx_test::call_is(l, "IGrCharOut") && text_arg(l, "text").size() == 5 && text_arg(l, "text").substr(1) == ".xys")
            key[text_arg(l, "text")] = {number(l, "y"), colour};
    }
    ASSERT_EQ(key.size(), 4u);
    const std::array<int, 3> colours[4] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 0}};
    int k = 0;
    for (const auto& [name, entry] : key) {
        SCOPED_TRACE(name);
        const auto [y, c] = entry;
        EXPECT_NEAR(y, (0.8 - 0.02 * k) * 800.0 - 5.0, 1e-3);
        EXPECT_EQ(c, colours[k]);
        ++k;
    }
}
