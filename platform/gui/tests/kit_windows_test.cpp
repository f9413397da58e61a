// The main window's client dialog, toolbars and menus swapped at run time, status-part
// widths and tooltips; the message loop's peek, kinds switched off, waits, keys and their
// accelerators, the wheel and semi-modeless dialogs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "kit_gallery_resources.h"

namespace gui {
namespace {

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(select_backend("headless"));
        reset_model();
        std::vector<std::string> faults;
        ASSERT_TRUE(load_resources(resources::kit_gallery(), &faults)) << faults.front();
        ASSERT_TRUE(load_resources("toolbar 30102\n  button 50001 \"Zoom\"\n  button 50002 \"Pan\"\nend\n"
                                   "toolbar 30103\n  button 50010 \"Rotate\"\nend\n"
                                   "menu 30002\n  item 41000 \"Plot\"\nend\n"));
    }
    void open(std::vector<int> more = {}) {
        MainWindowOptions o;
        o.title = "Main";
        o.width = 500;
        o.height = 400;
        o.menu = 30001;
        o.toolbar = 30101;
        o.more_toolbars = std::move(more);
        o.status_parts = 3;
        WindowOpen(o);
    }
    static int next(Win_Message& m) {
        int type = 0;
        WMessage(type, m);
        return type;
    }
};

TEST_F(Windows, ADialogIsTheClientAreaOfTheMainWindow) {
    open();
    WDialogLoad(101);
    WindowClientDialog(101);
    const Dialog_State& d = model().dialogs[101];
    EXPECT_EQ(WInfoWindow(root_window, WindowWidth), d.width);
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), d.height);
    // The window's picture holds the dialog's picture below the menu and toolbar.
    const Raster w = compose_window(root_window), p = draw_dialog(101);
    const int top = model().main.client_top();
    int differ = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) differ += w.at(x, top + y) != p.at(x, y);
    EXPECT_EQ(differ, 0);
    WindowStatusBarString(1, "Ready");
    if (const char* keep = std::getenv("KIT_PICTURES")) write_png(compose_window(root_window), std::string(keep) + "/client_dialog.png");
    // Its buttons are messages of the dialog; Enter presses its button 1.
    set_event_script("button 2\nkey enter\n");
    Win_Message m;
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.win, 101);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.value1, 1);
    WDialogUnload();
    EXPECT_EQ(model().main.client_dialog, 0);
    WindowClientDialog(555);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
}

// A main window asked larger than the screen is cut to it (room for the window manager's
// frame), so that its status bar and the bottom of its surface stay on the screen; one that
// fits keeps its size. The call's journal line tells the cut.
TEST_F(Windows, AMainWindowLargerThanTheScreenIsCutToIt) {
    struct Case {
        int screen_w, screen_h, asked_w, asked_h, width, height;
    };
    for (const Case& k : {Case{1366, 768, 900, 760, 900, 728}, Case{1024, 600, 1180, 860, 984, 560},
                          Case{1600, 1000, 900, 760, 900, 760}}) {
        reset_model();
        set_screen_size(k.screen_w, k.screen_h);
        MainWindowOptions o;
        o.title = "Large";
        o.width = k.asked_w;
        o.height = k.asked_h;
        o.status_parts = 2;
        WindowOpen(o);
        ASSERT_FALSE(journal().empty());
        const std::string opened = journal().back().line();
        EXPECT_EQ(WInfoWindow(root_window, WindowWidth), k.width) << k.screen_w << "x" << k.screen_h;
        EXPECT_EQ(model().main.options.height, k.height) << k.screen_w << "x" << k.screen_h;
        EXPECT_EQ(WInfoWindow(root_window, WindowHeight), k.height - status_bar_height);  // no menu, no toolbar
        const bool cut = k.width != k.asked_w || k.height != k.asked_h;
        EXPECT_EQ(opened.find("cut_height") != std::string::npos, cut) << opened;
        WindowClose();
    }
}

// A window narrower than its toolbars is widened to show them all (as far as the screen
// allows); a client dialog's picture marked "stretch" takes the room of the wider window and
// follows a resize (larger and smaller), the fields below it moving down with its bottom and
// keeping their sizes; a picture without the mark keeps its size.
TEST_F(Windows, AStretchingPictureOfTheClientDialogFollowsTheClientArea) {
    std::string res = "toolbar 30110\n";
    for (int k = 0; k < 12; ++k) res += "  button " + std::to_string(50100 + k) + " \"Button " + std::to_string(k) + "\"\n";
    res += "end\ndialog 150 \"\"\n  picture 1501 width 200 height 100 stretch\n  text 1502 chars 10\nend\n"
           "dialog 151 \"\"\n  picture 1511 width 200 height 100\n  text 1512 chars 10\nend\n";
    ASSERT_TRUE(load_resources(res));
    MainWindowOptions o;
    o.title = "Wide";
    o.width = 200;
    o.height = 200;
    o.toolbar = 30110;
    WindowOpen(o);
    const int row = model().main.toolbar_width();
    ASSERT_GT(row, 400);
    EXPECT_EQ(WInfoWindow(root_window, WindowWidth), row);
    for (int dialog : {150, 151}) {
        SCOPED_TRACE(dialog);
        WDialogLoad(dialog);
        const Dialog_State before = model().dialogs[dialog];
        const Field_Template pic = before.fields[0].t, text = before.fields[1].t;
        WindowClientDialog(dialog);
        EXPECT_EQ(model().main.options.width, row);
        const Dialog_State& d = model().dialogs[dialog];
        const bool stretch = dialog == 150;
        // The picture keeps the dialog's margin at the right.
        EXPECT_EQ(d.fields[0].t.width, stretch ? row - (before.width - pic.width) : pic.width);
        EXPECT_EQ(d.fields[0].t.height, pic.height);
        // A Resize of the main window (the user's) lays it out again.
        set_event_script("resize 0 " + std::to_string(row + 100) + " 500\nresize 0 300 150\n");
        Win_Message m;
        ASSERT_EQ(next(m), Resize);
        const int room_h = 500 - model().main.client_top() - before.height;
        EXPECT_EQ(d.fields[0].t.width, stretch ? row + 100 - (before.width - pic.width) : pic.width);
        EXPECT_EQ(d.fields[0].t.height, stretch ? pic.height + room_h : pic.height);
        EXPECT_EQ(d.fields[1].t.y, stretch ? text.y + room_h : text.y);
        EXPECT_EQ(d.fields[1].t.width, text.width);
        ASSERT_EQ(next(m), Resize);
        EXPECT_EQ(d.fields[0].t.width, stretch ? 300 - (before.width - pic.width) : pic.width);
        EXPECT_EQ(d.fields[1].t.y, stretch ? text.y + 150 - model().main.client_top() - before.height : text.y);
        // The window's picture shows the field where it now is.
        const Raster w = compose_window(root_window);
        EXPECT_EQ(w.width, 300);
        WDialogUnload();
    }
    WindowClose();
}

// Toolbars wider than the screen leaves a window go on in further rows: every button lies
// inside the window, none over another, the client area keeps the height asked for, a
// toolbar that fits a row of its own starts one, and a narrower toolbar swapped in gives
// the rows' height back.
TEST_F(Windows, ToolbarsWiderThanTheScreenWrapIntoRowsInsideTheWindow) {
    // Twelve buttons of 88 pixels with their margin (1060 in a row) and four of 56 (224).
    std::string res = "toolbar 30120\n";
    for (int k = 10; k < 22; ++k) res += "  button " + std::to_string(50300 + k) + " \"Caption " + std::to_string(k % 10) + "\"\n";
    res += "end\ntoolbar 30121\n";
    for (int k = 0; k < 4; ++k) res += "  button " + std::to_string(50400 + k) + " \"Nav " + std::to_string(k) + "\"\n";
    ASSERT_TRUE(load_resources(res + "end\n"));
    struct Case {
        int screen, rows, first_of_second;  // first_of_second: left edge of the second toolbar's first button
    };
    // 1280: the second toolbar takes a row of its own; 1024: the first breaks after 11
    // buttons and the second follows on its row; 640: rows of six, the second on a third.
    for (const Case& k : {Case{1600, 1, 1070}, Case{1280, 2, 4}, Case{1024, 2, 102}, Case{640, 3, 4}}) {
        SCOPED_TRACE(k.screen);
        reset_model();
        ASSERT_TRUE(load_resources(res + "end\n"));
        set_screen_size(k.screen, 768);
        MainWindowOptions o;
        o.title = "Rows";
        o.width = 500;
        o.height = 400;
        o.menu = 0;
        o.toolbar = 30120;
        o.more_toolbars = {30121};
        o.status_parts = 2;
        WindowOpen(o);
        const Main_Window_State& mw = model().main;
        const Main_Window_State::Toolbar_Layout t = mw.toolbar_layout();
        ASSERT_EQ(t.x.size(), 16u);
        EXPECT_EQ(t.rows, k.rows);
        EXPECT_EQ(t.x[12], k.first_of_second);
        EXPECT_LE(mw.options.width, k.screen - 40);
        int row = 0, right = 0;
        for (std::size_t i = 0; i < t.x.size(); ++i) {
            const int w = toolbar_button_width(mw.toolbar[i]);
            EXPECT_LE(t.x[i] + w, mw.options.width) << "button " << i << " beyond the window's edge";
            if (t.row[i] == row) EXPECT_GT(t.x[i], right) << "button " << i << " over the one before it";
            else EXPECT_EQ(t.row[i], row + 1) << "button " << i;
            row = t.row[i];
            right = t.x[i] + w;
        }
        EXPECT_EQ(mw.client_top(), k.rows * toolbar_height);
        EXPECT_EQ(WInfoWindow(root_window, WindowHeight), 400 - toolbar_height - status_bar_height);
        // The short toolbar alone: one row, the window's height as asked.
        WToolbarSwap(1, 0);
        EXPECT_EQ(model().main.toolbar_layout().rows, 1);
        EXPECT_EQ(model().main.options.height, 400);
        EXPECT_EQ(WInfoWindow(root_window, WindowHeight), 400 - toolbar_height - status_bar_height);
        WindowClose();
    }
}

// A separator of a toolbar is a gap before the next button: one gap however many lines,
// none at the start of the toolbar, and none where the button starts a row of its own.
TEST_F(Windows, ToolbarSeparatorsAreGapsBetweenButtons) {
    const std::string res = "toolbar 30130\n  separator\n  button 50501 \"Aaaaaaaaaa\"\n  separator\n  button 50502 \"Bbbbbbbbbb\"\n"
                            "  separator\n  separator\n  button 50503 \"Cccccccccc\"\n  button 50504 \"Dddddddddd\"\n  separator\nend\n";
    for (int screen : {1600, 180}) {
        SCOPED_TRACE(screen);
        reset_model();
        ASSERT_TRUE(load_resources(res));
        set_screen_size(screen, 768);
        MainWindowOptions o;
        o.title = "Gaps";
        o.toolbar = 30130;
        WindowOpen(o);
        const Main_Window_State& mw = model().main;
        ASSERT_EQ(mw.toolbar.size(), 4u);
        EXPECT_FALSE(mw.toolbar[0].gap_before);
        EXPECT_TRUE(mw.toolbar[1].gap_before);
        EXPECT_TRUE(mw.toolbar[2].gap_before);
        EXPECT_FALSE(mw.toolbar[3].gap_before);
        const int w = toolbar_button_width(mw.toolbar[0]);  // every text of ten letters
        const Main_Window_State::Toolbar_Layout t = mw.toolbar_layout();
        ASSERT_EQ(t.x.size(), 4u);
        if (screen == 1600) {
            EXPECT_EQ(t.rows, 1);
            EXPECT_EQ(t.x, (std::vector<int>{toolbar_margin, toolbar_margin + (w + toolbar_margin) + toolbar_gap,
                                             toolbar_margin + 2 * (w + toolbar_margin) + 2 * toolbar_gap,
                                             toolbar_margin + 3 * (w + toolbar_margin) + 2 * toolbar_gap}));
        } else {
            // Rows of two buttons at most: the buttons after a separator start their rows.
            EXPECT_EQ(t.rows, 3);
            EXPECT_EQ(t.x[1], toolbar_margin);
            EXPECT_EQ(t.x[2], toolbar_margin);
            EXPECT_EQ(t.x[3], toolbar_margin + w + toolbar_margin);
        }
        WindowClose();
    }
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("toolbar 30131\n  button 1 \"a\"\n  separator 2\nend\n", &faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("separator takes no words"), std::string::npos) << faults[0];
}

TEST_F(Windows, SeveralToolbarsAndSwapsKeepTheOtherButtonsStates) {
    open({30102});
    ASSERT_EQ(model().main.toolbar.size(), 4u);
    EXPECT_EQ(model().main.toolbar[0].tooltip, "Open a control file");
    WToolbarSetState(50002, ItemChecked, 1);
    WToolbarSwap(1, 30103);
    ASSERT_EQ(model().main.toolbar.size(), 3u);
    EXPECT_EQ(model().main.toolbar[0].id, 50010);
    EXPECT_EQ(WToolbarGetState(50002, ItemChecked), 1);
    WToolbarGetState(40001, ItemEnabled);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    WToolbarSwap(4, 30101);  // 3 would add a third toolbar
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WToolbarSwap(2, 30101);
    EXPECT_EQ(model().main.toolbar.back().id, 40020);
    WMenuSwap(30002);
    EXPECT_EQ(WMenuGetState(41000, ItemEnabled), 1);
    WMenuGetState(40001, ItemEnabled);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    WMenuSwap(39999);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
}

TEST_F(Windows, StatusPartsTakeTheirWidthsAndShareTheRest) {
    open();
    WindowStatusBarWidths({100, -1, 80});
    const auto g = model().main.status_geometry();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], (std::pair<int, int>{0, 100}));
    EXPECT_EQ(g[1], (std::pair<int, int>{100, 320}));
    EXPECT_EQ(g[2], (std::pair<int, int>{420, 80}));
    WindowStatusBarString(3, "Cycle 12");
    const Raster w = compose_window(root_window);
    const int y = w.height - status_bar_height + 6;
    int ink = 0;
    for (int x = 420; x < 500; ++x)
        for (int dy = 0; dy < 13; ++dy) ink += w.at(x, y + dy - 2) == 0x000000;
    EXPECT_GT(ink, 0);  // the third part's text is in the third part
    EXPECT_EQ(w.at(420, y), 0x808080u);
    WindowStatusBarWidths({1, 2, 3, 4});
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

// Escape closes the frame of a dialog of its own as its close box does (button 2), also when
// the dialog has no Cancel button: every dialog closes on Escape, as on FLTK.
TEST_F(Windows, EscapeCancelsADialogWithoutACancelButton) {
    open();
    Dialog_Template d;
    d.id = 77;
    d.caption = "Only OK";
    Field_Template ok;
    ok.id = 1;
    ok.kind = Field_Kind::PushButton;
    ok.label = "OK";
    d.fields = {ok};
    WDialogDefine(d);
    WDialogLoad(77);
    WDialogShow(Modeless);
    set_event_script("key esc\n");
    Win_Message m;
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.win, 77);
    EXPECT_EQ(m.value1, 2);
    WDialogUnload();
}

TEST_F(Windows, KeysBecomeDialogButtonsMenuCommandsOrStayKeys) {
    open();
    WDialogLoad(101);
    WDialogShow(Modeless);
    set_event_script("key enter\nkey esc\nkey F1\nkey F2\n");
    Win_Message m;
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.value1, 1);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.value1, 2);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.value1, 9);
    EXPECT_EQ(next(m), KeyDown);
    EXPECT_EQ(m.value1, KeyF1 + 1);
    WDialogHide();
    set_event_script("key O ctrl\nkey o\nkey enter\nkey o ctrl shift\n");
    EXPECT_EQ(next(m), MenuSelect);
    EXPECT_EQ(m.value1, 40001);
    EXPECT_EQ(next(m), KeyDown);
    EXPECT_EQ(m.value1, 'o');
    EXPECT_EQ(next(m), KeyDown);  // no dialog shown: Enter is a key
    EXPECT_EQ(m.value1, KeyEnter);
    EXPECT_EQ(next(m), KeyDown);
    EXPECT_EQ(m.value2, CtrlKey | ShiftKey);
    // A disabled item takes no accelerator.
    WMenuSetState(40001, ItemEnabled, 0);
    set_event_script("key o ctrl\n");
    EXPECT_EQ(next(m), KeyDown);
    int bad = 0;
    EXPECT_FALSE(set_event_script("key\nkey nosuchkey\nkey a alt\nwheel 1 left 0 0\n", &bad));
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(model().script.empty());
}

// Enter presses the dialog's default push button, wherever it stands; one that is
// disabled takes no key and presses no other button; a dialog without one takes Enter for
// its button 1.
TEST_F(Windows, EnterPressesTheDefaultPushButton) {
    ASSERT_TRUE(load_resources("dialog 610 \"Clip\"\n  multitext 6101 lines 4 chars 30\n  buttons\n"
                               "    push 1 \"OK\"\n    push 6102 \"Clear\"\n    push 6103 \"Close\" default\n  end\nend\n"
                               "dialog 611 \"Plain\"\n  text 6111\n  buttons\n    push 1 \"OK\"\n    push 2 \"Cancel\"\n  end\nend\n"));
    open();
    struct Case {
        int dialog;
        bool default_enabled;
        int type, value1;
    };
    for (const Case c : {Case{610, true, PushButton, 6103}, Case{610, false, KeyDown, KeyEnter}, Case{611, true, PushButton, 1}}) {
        SCOPED_TRACE(c.dialog);
        WDialogLoad(c.dialog);
        WDialogShow(Modeless);
        if (!c.default_enabled) WDialogFieldState(6103, FieldDisabled);
        set_event_script("key enter\n");
        Win_Message m;
        EXPECT_EQ(next(m), c.type);
        EXPECT_EQ(m.value1, c.value1);
        if (c.type == PushButton) {
            EXPECT_EQ(m.win, c.dialog);
        }
        WDialogUnload();
    }
    // The program at work on a page of a tab: Enter presses the default push button of the
    // dialog that holds the page, Escape its button 2.
    ASSERT_TRUE(load_resources("dialog 612 \"Prefs\"\n  tab 6121 pages 613\n  buttons\n    push 6122 \"Apply\" default\n"
                               "    push 2 \"Exit\"\n  end\nend\ndialog 613 \"Page\"\n  check 6131 \"Live\"\nend\n"));
    WDialogLoad(612);
    WDialogShow(Modeless);
    WDialogSelect(613);
    set_event_script("key enter\nkey esc\n");
    for (const int button : {6122, 2}) {
        Win_Message m;
        EXPECT_EQ(next(m), PushButton);
        EXPECT_EQ(m.win, 612);
        EXPECT_EQ(m.value1, button);
    }
    WDialogSelect(612);
    WDialogUnload();
    // The default push button is drawn with a second frame, black, inside its own.
    WDialogLoad(610);
    const Raster r = draw_dialog(610);
    for (int id : {6102, 6103}) {
        const Field_State* f = model().dialogs[610].field(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(r.at(f->t.x + f->t.width / 2, f->t.y + 1) == 0x000000, id == 6103) << id;
    }
    WDialogUnload();
}

// A scripted close request of the main window is input; the one that follows the end of
// the script stands for the end of all input.
TEST_F(Windows, TheCloseRequestAtTheEndOfInputIsToldApart) {
    open();
    set_event_script("close\n");
    Win_Message m;
    EXPECT_EQ(next(m), CloseRequest);
    EXPECT_FALSE(WMessageInputEnded());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(next(m), CloseRequest);
        EXPECT_EQ(m.win, root_window);
        EXPECT_TRUE(WMessageInputEnded());
    }
    set_event_script("key esc\n");
    EXPECT_EQ(next(m), KeyDown);
    EXPECT_FALSE(WMessageInputEnded());
}

TEST_F(Windows, TheWheelIsButtonsFourAndFive) {
    open();
    int h = 0;
    WindowOpenChild(h);
    set_event_script("wheel 1 up 10 20\nwheel 1 down 10 20\n");
    Win_Message m;
    EXPECT_EQ(next(m), MouseButDown);
    EXPECT_EQ(m.value1, WheelUp);
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(next(m), MouseButDown);
    EXPECT_EQ(m.value1, WheelDown);
}

TEST_F(Windows, KindsSwitchedOffAreDropped) {
    open();
    WMessageEnable(MouseMove, false);
    WMessageEnable(FieldChanged, false);
    set_event_script("mousemove 1 5 5\nfield 7 1\ncommand 40002\nmousemove 1 6 6\n");
    Win_Message m;
    EXPECT_EQ(next(m), MenuSelect);
    EXPECT_EQ(journal_calls("WMessageDrop").size(), 2u);
    EXPECT_EQ(journal_calls("WMessageDrop")[0].int_arg("type"), MouseMove);
    WMessageEnable(MouseMove, true);
    EXPECT_EQ(next(m), MouseMove);
    WMessageEnable(99, true);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

TEST_F(Windows, PeekNeverWaitsAndTimersComeDueOnTheVirtualClock) {
    open();
    set_event_script("command 40002\n");
    int type = -1;
    Win_Message m;
    WMessagePeek(type, m);
    EXPECT_EQ(type, MenuSelect);
    WMessageTimer(50, 3);
    int looks = 0;
    for (type = 0; type == 0 && looks < 100; ++looks) WMessagePeek(type, m);
    EXPECT_EQ(type, TimeExpired);
    EXPECT_EQ(m.value1, 3);
    EXPECT_EQ(looks, 6);  // five empty looks of 10 ms each, then the timer
    // Nothing can come any more: a close request, as WMessage gives it.
    WMessagePeek(type, m);
    EXPECT_EQ(type, CloseRequest);
}

TEST_F(Windows, WaitsPassOnTheClockAndKeepTheQueue) {
    open();
    Win_Message command;
    command.value1 = 40002;
    post_message(MenuSelect, command);
    const double before = kit_clock();
    IOsWait(200);
    EXPECT_NEAR(kit_clock() - before, 2.0, 1e-9);
    Win_Message m;
    EXPECT_EQ(next(m), MenuSelect);
    EXPECT_EQ(m.value1, 40002);
}

TEST_F(Windows, ASemiModelessDialogTakesTheInputOfTheOtherWindows) {
    open();
    int h = 0;
    WindowOpenChild(h);
    WDialogLoad(102);
    WDialogShow(SemiModeless);
    set_event_script("command 40002\nmousedown 1 1 5 5\nexpose 1\nbutton 2002\n");
    Win_Message m;
    EXPECT_EQ(next(m), Expose);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.value1, 2002);
    EXPECT_EQ(journal_calls("WMessageDrop").size(), 2u);
    WDialogHide();
    set_event_script("command 40002\n");
    EXPECT_EQ(next(m), MenuSelect);
}

// A command the semi-modeless dialog lets through still comes; the others are dropped, and
// a dialog loaded again lets none through until it says so.
TEST_F(Windows, ASemiModelessDialogLetsThroughTheCommandsItNames) {
    open();
    WDialogLoad(102);
    WDialogPassCommand(40002);
    WDialogShow(SemiModeless);
    set_event_script("command 40003\ncommand 40002\nbutton 2002\n");
    Win_Message m;
    EXPECT_EQ(next(m), MenuSelect);
    EXPECT_EQ(m.value1, 40002);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(journal_calls("WMessageDrop").size(), 1u);
    WDialogUnload();
    WDialogLoad(102);
    WDialogShow(SemiModeless);
    set_event_script("command 40002\nbutton 2002\n");
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(journal_calls("WMessageDrop").size(), 2u);
}

TEST_F(Windows, ScriptItemsReachOneOfSeveralModelessDialogs) {
    open();
    WDialogLoad(105);
    WDialogShow(Modeless);
    WDialogTreeAdd(5011, 1, 0, "Phase 1");
    WDialogTreeAdd(5011, 2, 1, "Atoms");
    WDialogLoad(107);
    WDialogShow(Modeless);  // the current dialog now
    ASSERT_TRUE(set_event_script("in 105 trackbar 5003 60\nin 105 tree 5011 2\ngrid 7001 2 1 check\n"
                                 "in 105 button 1\nbutton 1\n"));
    Win_Message m;
    EXPECT_EQ(next(m), FieldChanged);
    EXPECT_EQ(m.win, 105);
    EXPECT_EQ(m.value1, 5003);
    EXPECT_EQ(next(m), FieldChanged);
    EXPECT_EQ(next(m), FieldChanged);
    EXPECT_EQ(m.win, 107);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.win, 105);
    EXPECT_EQ(next(m), PushButton);
    EXPECT_EQ(m.win, 107);
    bool checked = false;
    WGridGetCellCheckBox(7001, 2, 1, checked);
    EXPECT_TRUE(checked);
    WDialogSelect(105);
    int v = 0;
    WDialogGetTrackbar(5003, v);
    EXPECT_EQ(v, 60);
    WDialogGetTreeSelected(5011, v);
    EXPECT_EQ(v, 2);
    int bad = 0;
    EXPECT_FALSE(set_event_script("in x field 1 2\nin 105 command 4\ngrid 7001 1 1 on\ntree 5011\nin 105\n", &bad));
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(model().script.empty());
}

// A title is often a fixed-length text: its trailing blanks would push it off-centre in the
// window manager's title bar. Leading blanks and blanks inside stay.
TEST_F(Windows, TitlesAndCaptionsLoseTheirTrailingBlanksOnly) {
    ASSERT_TRUE(load_resources("dialog 160 \"  Padded dialog     \"\n  text 1601 chars 10\nend\n"));
    MainWindowOptions o;
    o.title = "Map:  garnet " + std::string(60, ' ');
    o.width = 400;
    o.height = 300;
    WindowOpen(o);
    EXPECT_EQ(model().main.title, "Map:  garnet");
    WindowTitle(root_window, "  gdensmap Program: " + std::string(62, ' '));
    EXPECT_EQ(model().main.title, "  gdensmap Program:");
    ChildWindowOptions co;
    co.title = "View " + std::string(20, ' ');
    int child = 0;
    WindowOpenChild(child, co);
    EXPECT_EQ(model().windows[child].title, "View");
    WindowTitle(child, std::string(30, ' '));
    EXPECT_EQ(model().windows[child].title, "");
    WDialogLoad(160);
    EXPECT_EQ(model().dialogs[160].caption, "  Padded dialog");
    WDialogTitle("Output  of  phase 1   ");
    EXPECT_EQ(model().dialogs[160].caption, "Output  of  phase 1");
}

// A dialog loaded as a child of a window keeps that window as its owner; a window that
// is not open is refused and the dialog is the root window's.
TEST_F(Windows, ADialogLoadedAsAChildOfAWindowKeepsItsOwner) {
    open();
    int child = 0;
    WindowOpenChild(child, ChildWindowOptions{});
    struct Case {
        int parent;
        int owner, error;
    };
    for (const Case& c : {Case{child, child, ErrNone}, Case{root_window, root_window, ErrNone},
                          Case{child + 50, root_window, ErrNoWindow}}) {
        SCOPED_TRACE(c.parent);
        clear_journal();
        WDialogLoad(103, c.parent);
        EXPECT_EQ(WInfoError(ErrorLast), c.error);
        ASSERT_TRUE(model().dialogs.count(103));
        EXPECT_EQ(model().dialogs[103].owner, c.owner);
        EXPECT_EQ(model().current_dialog, 103);
        const auto calls = journal_calls("WDialogLoad");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].int_arg("parent"), c.parent);
        WDialogUnload();
    }
    WDialogLoad(103);
    EXPECT_EQ(model().dialogs[103].owner, root_window);
}

TEST_F(Windows, DialogsTakeCaptionsPlacesAndSnapshots) {
    WDialogLoad(103);
    WDialogTitle("Input data of phase 2");
    EXPECT_EQ(model().dialogs[103].caption, "Input data of phase 2");
    WDialogPlace(DialogAt, 40, 60);
    EXPECT_EQ(model().dialogs[103].placement, DialogAt);
    WDialogPlace(7);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogPutString(3002, "Garnet");
    ASSERT_TRUE(set_event_script("dialogsnapshot 103 d103.png\nclose\n"));
    Win_Message m;
    EXPECT_EQ(next(m), CloseRequest);
    Raster r;
    ASSERT_TRUE(read_png("d103.png", r));
    const Raster drawn = draw_dialog(103);
    EXPECT_EQ(r.pixels, drawn.pixels);
    WDialogSavePNG(999, "x.png");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
}

// A picture's path may hold blanks (a folder of the user's with a blank in its name and
// letters beyond ASCII): the script keeps every word after the window number.
TEST_F(Windows, SnapshotsTakePathsWithBlanks) {
    open();
    WDialogLoad(103);
    const std::string folder = "pictures of run \xc3\xa9 1";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(set_event_script("snapshot 0  " + folder + "/main  window.png \ndialogsnapshot 103 " + folder +
                                 "/dialog 103.png\t\nclose\n"));
    Win_Message m;
    EXPECT_EQ(next(m), CloseRequest);
    Raster r;
    EXPECT_TRUE(read_png(folder + "/main  window.png", r));
    ASSERT_TRUE(read_png(folder + "/dialog 103.png", r));
    EXPECT_EQ(r.pixels, draw_dialog(103).pixels);
}

TEST_F(Windows, ADialogInAPaneLeavesTheRestToTheDrawing) {
    open();
    int h = 0;
    ChildWindowOptions o;
    o.x = 0;
    o.y = 0;
    o.width = 460;
    o.height = 300;
    WindowOpenChild(h, o);
    WDialogLoad(102);
    WindowPaneDialog(h, 102, 200);
    EXPECT_EQ(WInfoWindow(h, WindowWidth), 260);
    Win_Message m;
    EXPECT_EQ(next(m), Resize);  // the program redraws at the new size
    EXPECT_EQ(m.width, 260);
    IGrSelect(SelectWindow, h);
    IGrColourName("Red");
    IGrFillPattern(FillSolid);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    // The main window shows the dialog in the pane and the drawing right of it.
    const Raster w = compose_window(root_window), d = draw_dialog(102);
    const int top = model().main.client_top();
    EXPECT_EQ(w.at(5, top + 5), d.at(5, 5));
    EXPECT_EQ(w.at(199, top + 150), d.at(199, 150));
    EXPECT_EQ(w.at(200, top + 150), 0xFF0000u);
    EXPECT_EQ(w.at(459, top + 150), 0xFF0000u);
    // A mouse position is one of the drawing.
    set_event_script("mousedown " + std::to_string(h) + " 1 130 150\n");
    EXPECT_EQ(next(m), MouseButDown);
    EXPECT_NEAR(m.gx, 130.5 / 260, 1e-9);
    WindowPaneDialog(h, 102, 100);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    int other = 0;
    WindowOpenChild(other, o);
    WindowPaneDialog(other, 102, 460);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogUnload();
    EXPECT_EQ(find_window(h)->pane_dialog, 0);
}

// A toolbar given to an open child takes its height from the top of the drawing surface
// (and of a pane beside it); the window keeps its outer size and is told of the new one.
TEST_F(Windows, AnOpenChildGetsItsToolbarLater) {
    open();
    int h = 0;
    ChildWindowOptions o;
    o.x = 0;
    o.y = 0;
    o.width = 460;
    o.height = 300;
    o.status_parts = 2;
    WindowOpenChild(h, o);
    WDialogLoad(102);
    WindowPaneDialog(h, 102, 200);
    Win_Message m;
    ASSERT_EQ(next(m), Resize);
    const Window_State* w = find_window(h);
    const int y = w->y, height = w->height, bottom = w->bars_bottom;
    EXPECT_TRUE(w->toolbar.empty());
    ChildToolbarShow(h, 30103);
    EXPECT_EQ(WInfoError(ErrorLast), 0);
    ASSERT_EQ(w->toolbar.size(), 1u);
    EXPECT_EQ(w->toolbar[0].id, 50010);
    EXPECT_EQ(w->y, y + toolbar_height);
    EXPECT_EQ(w->height, height - toolbar_height);
    EXPECT_EQ(w->bars_top, toolbar_height);
    EXPECT_EQ(w->bars_bottom, bottom);
    EXPECT_EQ(WInfoWindow(h, WindowHeight), height - toolbar_height);
    ASSERT_EQ(next(m), Resize);
    EXPECT_EQ(m.win, h);
    EXPECT_EQ(m.height, height - toolbar_height);
    // Its buttons are the child's own: their states are set with the child current.
    WindowSelect(h);
    WToolbarSetState(50010, ItemEnabled, 0);
    EXPECT_FALSE(w->toolbar[0].enabled);
    EXPECT_TRUE(model().main.toolbar.front().enabled);
    // The picture: the pane and the drawing start below the strip.
    IGrSelect(SelectWindow, h);
    IGrColourName("Red");
    IGrFillPattern(FillSolid);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    const Raster r = compose_window(root_window), d = draw_dialog(102);
    const int top = model().main.client_top();
    EXPECT_EQ(r.at(300, top + 2), 0xD4D0C8u) << "the strip";
    EXPECT_EQ(r.at(5, top + 2), 0xD4D0C8u) << "the strip over the pane";
    EXPECT_EQ(r.at(300, top + toolbar_height), 0xFF0000u);
    EXPECT_EQ(r.at(5, top + toolbar_height + 5), d.at(5, 5));
    // Refusals: a second toolbar, an unknown one, no such window.
    const struct {
        int handle, toolbar, error;
    } refused[] = {{h, 30102, ErrBadValue}, {h, 39999, ErrNoMenuItem}, {h + 40, 30103, ErrNoWindow}};
    for (const auto& c : refused) {
        ChildToolbarShow(c.handle, c.toolbar);
        EXPECT_EQ(WInfoError(ErrorLast), c.error) << c.handle << ' ' << c.toolbar;
    }
    EXPECT_EQ(w->height, height - toolbar_height);
    EXPECT_EQ(w->toolbar.size(), 1u);
}

TEST_F(Windows, AChildHasAMenuAToolbarAndAStatusBarOfItsOwn) {
    open();
    int h = 0;
    ChildWindowOptions o;
    o.x = 10;
    o.y = 0;
    o.width = 300;
    o.height = 200;
    o.menu = 30002;
    o.toolbar = 30103;
    o.status_parts = 2;
    WindowOpenChild(h, o);
    // The drawing surface is what the strips leave.
    EXPECT_EQ(WInfoWindow(h, WindowHeight), 200 - menu_bar_height - toolbar_height - status_bar_height);
    EXPECT_EQ(find_window(h)->y, menu_bar_height + toolbar_height);
    // State and status calls go to the current window's own bars, else the main window's.
    WindowSelect(h);
    WMenuSetState(41000, ItemChecked, 1);
    WToolbarSetState(50010, ItemEnabled, 0);
    WindowStatusBarString(2, "Zoom 2x");
    EXPECT_TRUE(find_window(h)->menu[0].checked);
    EXPECT_EQ(find_window(h)->status[1], "Zoom 2x");
    EXPECT_FALSE(find_window(h)->toolbar[0].enabled);
    WMenuSetState(40001, ItemEnabled, 0);  // not in the child's menu
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    WindowSelect(root_window);
    WindowStatusBarString(2, "main");
    EXPECT_EQ(model().main.status[1], "main");
    EXPECT_EQ(find_window(h)->status[1], "Zoom 2x");
    // The picture shows the child's strips: its status text in its own status bar.
    const Raster w = compose_window(root_window);
    const int sy = model().main.client_top() + find_window(h)->y + find_window(h)->height;
    int ink = 0;
    for (int y = sy; y < sy + status_bar_height; ++y)
        for (int x = 10 + 150; x < 10 + 300; ++x) ink += w.at(x, y) == 0x000000;
    EXPECT_GT(ink, 0);
    // Its commands name it.
    set_event_script("command 50010 " + std::to_string(h) + "\n");
    Win_Message m;
    EXPECT_EQ(next(m), MenuSelect);
    EXPECT_EQ(m.win, h);
    EXPECT_EQ(m.value1, 50010);
    ChildWindowOptions bad;
    bad.menu = 777;
    int b = 0;
    WindowOpenChild(b, bad);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
}

}  // namespace
}  // namespace gui
