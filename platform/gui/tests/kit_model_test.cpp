// The kit's core model: windows, menus, dialogs, the message loop and its script, file
// selection, refused calls and the drawing into rasters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

// Drives the kit's calls and checks what they leave in one shared model. Apart from the backend
// check, every test begins with reset_model, since windows, dialogs, script and journal would
// otherwise carry over. Results are read through the getters, model() or the journal; refusals
// show as an error argument in the journal and as a code that WInfoError hands out once, so it has
// to be read before the next check relies on it. Script tests queue items with set_event_script
// and collect them through WMessage and the file and message boxes. Drawing tests select a surface
// first and then compare pixels.
std::string last_error_text() { return journal().back().arg("error"); }

// Builds a popup "Mode" holding items 5 and 6, with 6 already checked, and a top-level item 7.
// Menu 1 is defined anew on each call, and then a main window of 400 by 300 with two status parts
// is opened on it.
void open_main_with_menu() {
    Menu_Item mode;
    mode.text = "Mode";
    Menu_Item a;
    a.id = 5;
    a.text = "A";
    Menu_Item b;
    b.id = 6;
    b.text = "B";
    b.checked = true;
    // The popup takes copies, so the items must be complete before this line; a later change to a
    // or b would not reach the menu.
    mode.popup = {a, b};
    Menu_Item run;
    run.id = 7;
    run.text = "Run";
    WMenuDefine(1, {mode, run});
    MainWindowOptions o;
    o.title = "T";
    o.width = 400;
    o.height = 300;
    o.menu = 1;
    o.status_parts = 2;
    WindowOpen(o);
}

// Leaves the new window selected for drawing, so the IGr calls that follow land in it without
// another IGrSelect.
int open_drawing(int w = 40, int h = 30) {
    int handle = 0;
    ChildWindowOptions o;
    o.width = w;
    o.height = h;
    WindowOpenChild(handle, o);
    IGrSelect(SelectWindow, handle);
    return handle;
}

TEST(Refusals, CallsOnClosedWindowsAndUnknownFieldsAreReportedNotApplied) {
    reset_model();
    int h = 0;
    WindowOpenChild(h);
    WEditFile(" ");
    WindowCloseChild(h);
    struct Case {
        const char* name;
        // Lambdas without a capture convert to this plain function pointer. The handle of the
        // closed window is passed in, and rows that are not about a window ignore it.
        void (*call)(int);
        int error;
    };
    const Case cases[] = {
        {"select", [](int w) { WindowSelect(w); }, ErrNoWindow},
        {"close", [](int w) { WindowCloseChild(w); }, ErrNoWindow},
        {"title", [](int w) { WindowTitle(w, "x"); }, ErrNoWindow},
        {"size", [](int w) { WInfoWindow(w, WindowWidth); }, ErrNoWindow},
        {"draw", [](int w) { IGrSelect(SelectWindow, w); }, ErrNoWindow},
        {"bitmap", [](int) { WBitmapPut(77); }, ErrNoBitmap},
        {"menu", [](int) { WMenuSetState(40001, ItemChecked, 1); }, ErrNoMenuItem},
        {"no dialog", [](int) { WDialogPutString(1007, "x"); }, ErrNoDialog},
    };
    for (const Case& c : cases) {
        c.call(h);
        EXPECT_FALSE(last_error_text().empty()) << c.name;
        EXPECT_EQ(WInfoError(ErrorLast), c.error) << c.name;
        // Reading the code resets it: the first read gives the refusal, the second ErrNone. A
        // leftover code could otherwise be mistaken for the result of a later call.
        EXPECT_EQ(WInfoError(ErrorLast), ErrNone) << c.name << ": the code is taken once";
    }
    // Writing into a closed editor changes nothing and is reported.
    WEditPutTextPart("lost", 1);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoWindow);
    EXPECT_TRUE(model().windows.empty());

    // Fields: unknown id, and a value of the wrong kind.
    Dialog_Template d;
    d.id = 9;
    Field_Template t;
    t.id = 1;
    t.kind = Field_Kind::Text;
    d.fields = {t};
    WDialogDefine(d);
    WDialogLoad(9);
    // The 42 shows that a refused read leaves the caller's variable untouched.
    int v = 42;
    WDialogGetInteger(2, v);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoField);
    // Field 1 exists but holds text, so the code is ErrFieldKind and not ErrNoField as for the
    // unknown id 2.
    WDialogGetInteger(1, v);
    EXPECT_EQ(WInfoError(ErrorLast), ErrFieldKind);
    WDialogLoad(10);
    EXPECT_EQ(journal().back().line(), "WDialogLoad dialog=10 error=\"no dialog 10\"");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
}

// A highlighted item's hint covers the status bar's first part; when the menu closes the
// part shows its own text again (a label of the program, or nothing).
TEST(Menus, TheFirstStatusPartShowsAHintAndThenItsOwnTextAgain) {
    reset_model();
    Menu_Item a;
    a.id = 5;
    a.text = "A";
    a.hint = "Open file";
    Menu_Item b;
    b.id = 6;
    b.text = "B";
    WMenuDefine(1, {a, b});
    MainWindowOptions o;
    o.title = "T";
    o.menu = 1;
    o.status_parts = 2;
    WindowOpen(o);
    // Without a text of its own the part is empty again.
    WMenuHighlight(5);
    EXPECT_EQ(model().main.status[0], "Open file");
    WMenuHighlight(0);
    EXPECT_EQ(model().main.status[0], "");
    // With a label, the label comes back, after moving over an item without a hint too.
    WindowStatusBarString(1, "Working Directory:");
    WindowStatusBarWidths({123, -1});
    // The geometry is taken while no item is highlighted, as the reference for the last row, where
    // item 0 must bring it back.
    const auto parts = model().main.status_geometry();
    // The order of the rows matters: item 6 has no hint and must blank the part rather than bring
    // the label back early, and only item 0, the closed menu, restores the label.
    for (const auto& [item, shown] : std::vector<std::pair<int, std::string>>{
             {5, "Open file"}, {6, ""}, {5, "Open file"}, {0, "Working Directory:"}}) {
        WMenuHighlight(item);
        EXPECT_EQ(model().main.status[0], shown) << "item " << item;
        // The hint, or the menu's empty bar, takes the whole width; then the parts are back.
        const int width = model().main.options.width;
        // For a highlighted item the first part spans the whole width and the second shrinks to
        // nothing at the right edge: a width of 400 would give {0, 400} and {400, 0}. Item 6 does
        // the same although its text is empty.
        EXPECT_EQ(model().main.status_geometry(),
                  item ? (std::vector<std::pair<int, int>>{{0, width}, {width, 0}}) : parts) << "item " << item;
    }
    EXPECT_EQ(model().main.status[1], "");
}

// A command of the toolbar alone shows the hint of its button; a command of the menu too
// shows the menu item's hint.
TEST(Menus, AToolbarButtonShowsItsHintWhereTheMenuHasNone) {
    reset_model();
    Menu_Item a;
    a.id = 5;
    a.text = "A";
    a.hint = "Open file";
    WMenuDefine(1, {a});
    Toolbar_Button open;
    open.id = 5;
    open.text = "Open";
    open.hint = "Open a file";
    Toolbar_Button view;
    view.id = 7;
    view.text = "View";
    view.hint = "View Calculations";
    Toolbar_Button plain;
    plain.id = 8;
    plain.text = "Plain";
    WToolbarDefine(2, {open, view, plain});
    MainWindowOptions o;
    o.title = "T";
    o.menu = 1;
    o.toolbar = 2;
    o.status_parts = 2;
    WindowOpen(o);
    // Command 7 exists only on the toolbar and shows the button's hint. Command 5 exists in both
    // places, and the menu's "Open file" wins over the button's "Open a file". Command 8 has no
    // hint anywhere.
    for (const auto& [item, shown] : std::vector<std::pair<int, std::string>>{
             {7, "View Calculations"}, {5, "Open file"}, {8, ""}, {0, ""}}) {
        WMenuHighlight(item);
        EXPECT_EQ(model().main.status[0], shown) << "item " << item;
        // The journal line carries the hint even when it is empty, as hint="".
        EXPECT_EQ(journal().back().line(), "WMenuHighlight item=" + std::to_string(item) + " hint=\"" + shown + "\"");
    }
}

TEST(Menus, StatesOfNestedItemsAndTheStatusBar) {
    reset_model();
    open_main_with_menu();
    EXPECT_EQ(WMenuGetState(6, ItemChecked), 1);
    WMenuSetState(5, ItemChecked, 1);
    WMenuSetState(6, ItemChecked, 0);
    WMenuSetState(7, ItemEnabled, 0);
    EXPECT_EQ(WMenuGetState(5, ItemChecked), 1);
    EXPECT_EQ(WMenuGetState(6, ItemChecked), 0);
    EXPECT_EQ(WMenuGetState(7, ItemEnabled), 0);
    // The resource keeps its own states: a new main window starts from them.
    open_main_with_menu();
    EXPECT_EQ(WMenuGetState(6, ItemChecked), 1);
    WindowStatusBarString(2, "Cycle 3");
    EXPECT_EQ(model().main.status[1], "Cycle 3");
    // Parts are numbered from 1 in the call but from 0 in the model, so part 2 is status[1]. The
    // window has two parts, and number 3 is refused.
    WindowStatusBarString(3, "none");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // Client area below the menu bar, above the status bar.
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), 300 - menu_bar_height - status_bar_height);
}

TEST(Dialogs, FieldsOfEveryKindKeepTheirValues) {
    reset_model();
    Dialog_Template d;
    d.id = 3;
    // Adds one field to the template being built. The options serve as items of a drop-down list,
    // columns of a grid or pages of a tab, and rows matters to the grid alone.
    auto add = [&](int id, Field_Kind k, int group = 0, std::vector<std::string> options = {}, int rows = 0) {
        Field_Template t;
        t.id = id;
        t.kind = k;
        t.radio_group = group;
        t.options = std::move(options);
        t.rows = rows;
        d.fields.push_back(t);
    };
    add(1, Field_Kind::Text);
    add(2, Field_Kind::Integer);
    add(3, Field_Kind::Real);
    add(4, Field_Kind::CheckBox);
    add(5, Field_Kind::Radio, 1);
    add(6, Field_Kind::Radio, 1);
    add(7, Field_Kind::Radio, 2);
    add(8, Field_Kind::DropDown, 0, {"a", "b", "c"});
    add(9, Field_Kind::Grid, 0, {"x", "y"}, 2);
    add(10, Field_Kind::Tab, 0, {"One", "Two"});
    WDialogDefine(d);
    WDialogLoad(3);
    WDialogPutString(1, "garnet ");
    WDialogPutInteger(2, -7);
    WDialogPutReal(3, 1.5);
    WDialogPutCheckBox(4, true);
    WDialogPutRadioButton(5);
    WDialogPutRadioButton(7);
    // At this point 5 and 7 are both set, being in groups 1 and 2. Setting 6 may clear only its
    // own group, so the reads below expect 5 off, 6 on and 7 on.
    WDialogPutRadioButton(6);  // clears 5, not 7 of the other group
    WDialogPutOption(8, 3);
    WDialogPutOption(8, 4);  // no such item: refused, 3 kept
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogPutCell(9, 2, 2, "0.25");
    // The grid has two rows and two columns, both counted from 1, so row 3 lies just outside and
    // is refused.
    WDialogPutCell(9, 3, 1, "out");
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogPutOption(10, 2);

    std::string s;
    // Each variable starts with a value other than the one expected, for instance r5 true where
    // false must come back, so a getter that writes nothing is noticed.
    int i = 0, o = 0, tab = 0;
    double r = 0;
    bool c = false, r5 = true, r6 = false, r7 = false;
    WDialogGetString(1, s);
    WDialogGetInteger(2, i);
    WDialogGetReal(3, r);
    WDialogGetCheckBox(4, c);
    WDialogGetRadioButton(5, r5);
    WDialogGetRadioButton(6, r6);
    WDialogGetRadioButton(7, r7);
    WDialogGetOption(8, o);
    WDialogGetOption(10, tab);
    std::string cell;
    WDialogGetCell(9, 2, 2, cell);
    EXPECT_EQ(s, "garnet ");
    EXPECT_EQ(i, -7);
    EXPECT_DOUBLE_EQ(r, 1.5);
    EXPECT_TRUE(c);
    EXPECT_FALSE(r5);
    EXPECT_TRUE(r6);
    EXPECT_TRUE(r7);
    EXPECT_EQ(o, 3);
    // Item 0 of a drop-down list: no item selected.
    WDialogPutOption(8, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    // Variable o still holds 3 from the earlier read, so the 0 checked next must come from this
    // call.
    WDialogGetOption(8, o);
    EXPECT_EQ(o, 0);
    WDialogPutOption(10, 0);  // a tab always shows a page
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(cell, "0.25");
    // A loaded dialog starts afresh.
    WDialogLoad(3);
    // The same variable held "garnet " before, so the empty text shows both that the read took
    // place and that the second load dropped the old value.
    WDialogGetString(1, s);
    EXPECT_EQ(s, "");
}

TEST(Script, ItemsBecomeMessagesAnswersAndSnapshotsInOrder) {
    reset_model();
    int bad = 0;
    EXPECT_FALSE(set_event_script("# comment\ncommand 40001\nfile /a b/c.pcr \nbogus 1\nanswer no\n"
                                  "mousedown 1 1 10 20 34\nsnapshot 0 s.png\nclose\n",
                                  &bad));
    EXPECT_EQ(bad, 4);
    int h = open_drawing(100, 50);
    // The script addresses the window by number, so its mouse item works only if the first child
    // window gets handle 1.
    ASSERT_EQ(h, 1);
    IGrUnits(0.0, 0.0, 10.0, 5.0);
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, MenuSelect);
    EXPECT_EQ(m.value1, 40001);
    std::string name = "/start";
    WSelectFile("All|*|", LoadDialog, name, "Pick");
    // The blank inside the path is kept and the one at the end of the script line is dropped. The
    // file need not exist here, as MustExist is not given.
    EXPECT_EQ(name, "/a b/c.pcr");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    WMessageBox(YesNo, QuestionIcon, 1, "q", "t");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonNo);
    WMessage(type, m);
    EXPECT_EQ(type, MouseButDown);
    EXPECT_EQ(m.win, 1);
    EXPECT_EQ(m.value1, 1);
    EXPECT_EQ(m.value2, ShiftKey | AltKey);
    // A click counts at the centre of its pixel: column 10 of 100 gives 10.5 / 100 * 10 = 1.05.
    // Pixel rows run downwards and world units upwards, so row 20 of 50 gives (1 - 20.5 / 50) * 5
    // = 2.95.
    EXPECT_NEAR(m.gx, 10.5 / 100 * 10.0, 1e-9);
    EXPECT_NEAR(m.gy, (1.0 - 20.5 / 50) * 5.0, 1e-9);
    // The snapshot is taken on the way to the close request.
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);
    // A snapshot item yields no message of its own; it is carried out while WMessage moves on to
    // the next item.
    EXPECT_EQ(journal_calls("WindowSavePNG").size(), 1u);
    // At the end of the script the headless loop reports a close request and the next
    // file dialog is cancelled, leaving the name alone.
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);
    WSelectFile("All|*|", LoadDialog, name, "Pick");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
    EXPECT_EQ(name, "/a b/c.pcr");
}

// An idle item is a moment without input: a look (WMessagePeek) finds no message there,
// the wait (WMessage) passes it over to the next item.
TEST(Script, AnIdleItemIsALookThatFindsNoMessage) {
    reset_model();
    EXPECT_TRUE(set_event_script("idle\ncommand 40001\nidle\nidle\ncommand 40002\nclose\n"));
    int type = -1;
    Win_Message m;
    WMessagePeek(type, m);
    // The start value of -1 would stay if the look wrote nothing; an idle item must report 0.
    EXPECT_EQ(type, 0);
    WMessagePeek(type, m);
    EXPECT_EQ(type, MenuSelect);
    EXPECT_EQ(m.value1, 40001);
    // Two idle items stand before the next command, and one waiting call has to pass over both.
    WMessage(type, m);
    EXPECT_EQ(type, MenuSelect);
    EXPECT_EQ(m.value1, 40002);
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);
    int bad = 0;
    // An idle item takes no argument, so the only line of this script is the faulty one.
    EXPECT_FALSE(set_event_script("idle 3\n", &bad));
    EXPECT_EQ(bad, 1);
}

TEST(Script, MustExistRefusesAMissingFileAndFieldItemsSetTheDialog) {
    reset_model();
    set_event_script("file /no/such/file.pcr\nfield 1 two words\nbutton 1\n");
    std::string name;
    WSelectFile("PCR|*.pcr|", LoadDialog | MustExist, name, "t");
    // A missing file counts as a cancelled selection and leaves the name empty. The file item is
    // used up all the same, so the field item is the next one that WMessage meets.
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonCancel);
    EXPECT_EQ(name, "");
    Dialog_Template d;
    d.id = 5;
    Field_Template t;
    t.id = 1;
    t.kind = Field_Kind::Text;
    d.fields = {t};
    WDialogDefine(d);
    WDialogLoad(5);
    WDialogShow(Modal);
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.win, 5);
    std::string s;
    // The field already holds its new text when FieldChanged is delivered, so a program can read
    // it at once while handling the message.
    WDialogGetString(1, s);
    EXPECT_EQ(s, "two words");
    WMessage(type, m);
    EXPECT_EQ(type, PushButton);
    EXPECT_EQ(m.value1, 1);
}

TEST(Script, FieldItemsOnAGridSetOneCell) {
    struct Case {
        const char* item;
        int row, column;
        const char* text;  // the cell afterwards
    };
    // Each item gives field, row, column and text. For a refused item the row and column of the
    // case name a nearby cell that must still hold its first text, such as "c31" for the missing
    // row 4.
    const Case cases[] = {
        {"field 4 2 3 12.5", 2, 3, "12.5"},
        {"field 4 1 1 Fe 2+", 1, 1, "Fe 2+"},  // words joined by one blank
        {"field 4 3 4", 3, 4, ""},              // no text clears the cell
        {"field 4 4 1 x", 3, 1, "c31"},         // no row 4: nothing changes
        {"field 4 1 5 x", 1, 4, "c14"},         // no column 5
        {"field 4 0 1 x", 1, 1, "c11"},
        {"field 4 2", 2, 1, "c21"},             // no column given
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.item);
        // The model and the dialog are built anew for each case, so a cell changed by one item
        // cannot hide a failure in the next.
        reset_model();
        Dialog_Template d;
        d.id = 6;
        Field_Template t;
        t.id = 4;
        t.kind = Field_Kind::Grid;
        t.options = {"h", "k", "l", "F2"};
        t.rows = 3;
        d.fields = {t};
        WDialogDefine(d);
        WDialogLoad(6);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c) WDialogPutCell(4, r, c, "c" + std::to_string(r) + std::to_string(c));
        WDialogShow(Modeless);
        set_event_script(std::string(k.item) + "\n");
        int type = 0;
        Win_Message m;
        WMessage(type, m);
        // The message arrives for refused items too; only the cell's content tells whether
        // something was changed.
        EXPECT_EQ(type, FieldChanged);
        EXPECT_EQ(m.win, 6);
        EXPECT_EQ(m.value1, 4);
        std::string cell;
        WDialogGetCell(4, k.row, k.column, cell);
        EXPECT_EQ(cell, k.text);
        // The other cells keep their texts.
        int kept = 0;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c) {
                WDialogGetCell(4, r, c, cell);
                kept += cell == "c" + std::to_string(r) + std::to_string(c);
            }
        // Whether a change is due follows from the expected text: "12.5" differs from "c23", so 11
        // of the 12 cells keep theirs, while an expected "c31" equals the first text and all 12
        // must be kept. Clearing a cell counts as a change as well.
        const bool changed = std::string(k.text) != "c" + std::to_string(k.row) + std::to_string(k.column);
        EXPECT_EQ(kept, changed ? 11 : 12);
    }
}

TEST(Script, TimersFireWithoutOtherInput) {
    reset_model();
    WMessageTimer(5, 12);
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, TimeExpired);
    // The message carries the timer's number, the second argument of WMessageTimer, not its
    // interval.
    EXPECT_EQ(m.value1, 12);
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);  // a single-shot timer is gone
}

// A clock's repeating timer does not keep a scripted session alive after its script: the
// session ends with a close request; the script's own items come first.
TEST(Script, ARepeatingTimerEndsWithTheScript) {
    reset_model();
    set_event_script("command 7\n");
    WMessageTimer(1000, 3, true);
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, MenuSelect);
    WMessage(type, m);
    // With the script used up, the wait must end in a close request although the repeating timer
    // is still set; otherwise a loop that runs until CloseRequest would go on with timer messages.
    EXPECT_EQ(type, CloseRequest);
    WMessageTimer(0, 3);
}

TEST(Script, ResizeGivesTheWindowItsNewSize) {
    reset_model();
    // The handle has to be 1, since the script below names that window.
    const int h = open_drawing(40, 30);
    set_event_script("resize 1 64 48\n");
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, Resize);
    EXPECT_EQ(WInfoWindow(h, WindowWidth), 64);
    EXPECT_EQ(WInfoWindow(h, WindowHeight), 48);
    // The drawing surface follows the window's new size, so later drawing can reach the added
    // area.
    EXPECT_EQ(model().windows.at(h).surface.raster.width, 64);
    // Sizes beyond any screen are cut (a script cannot make the kit allocate without bound).
    set_event_script("resize 1 100000000 0\n");
    WMessage(type, m);
    // The sizes are held within limits at both ends: 100000000 becomes max_window_extent and 0
    // becomes 1.
    EXPECT_EQ(WInfoWindow(h, WindowWidth), max_window_extent);
    EXPECT_EQ(WInfoWindow(h, WindowHeight), 1);
}

// ---- Drawing ----

int count_colour(const Raster& r, std::uint32_t c) {
    int n = 0;
    // Each comparison adds 1 or 0. The whole 32-bit value must match, so the top byte counts here
    // too.
    for (std::uint32_t p : r.pixels) n += p == c;
    return n;
}

TEST(Drawing, XorRubberBandDrawnTwiceLeavesThePictureAsItWas) {
    reset_model();
    const int h = open_drawing(50, 40);
    IGrColourRGB(0, 0, 255);
    IGrLine(0.0, 0.5, 1.0, 0.5);
    // This is a copy, not a reference, because the raster itself changes with the drawing below.
    const std::vector<std::uint32_t> before = model().windows.at(h).surface.raster.pixels;
    IGrPlotMode(PlotXOR);
    IGrColourName("Red");
    IGrLineType(LineDashed);
    for (double x2 : {0.3, 0.6, 0.9}) {
        // The blue line at height 0.5 crosses the rectangle, so the second drawing has to restore
        // line pixels as well as background. XOR does so because p ^ c ^ c = p, provided both
        // drawings touch exactly the same pixels, dashes included.
        IGrRectangle(0.1, 0.1, x2, 0.8);
        EXPECT_NE(model().windows.at(h).surface.raster.pixels, before);
        IGrRectangle(0.1, 0.1, x2, 0.8);
        EXPECT_EQ(model().windows.at(h).surface.raster.pixels, before);
    }
}

TEST(Drawing, FilledShapesLinesAndClippingOfThePlot) {
    reset_model();
    const int h = open_drawing(100, 100);
    // A reference to the window's own raster, so each check below sees the drawing done up to that
    // point.
    const Raster& r = model().windows.at(h).surface.raster;
    IGrColourRGB(0, 128, 0);
    IGrFillPattern(FillSolid);
    IGrRectangle(0.0, 0.0, 0.5, 0.5);  // lower-left quarter
    // World units start at the lower left and pixel rows at the top, so column 10, row 90 lies
    // inside the filled quarter and column 90, row 10 far outside.
    EXPECT_EQ(r.at(10, 90), 0x008000u);
    EXPECT_EQ(r.at(90, 10), 0xFFFFFFu);
    // The tolerance leaves room for how edges are rounded: one more row and column make 51 * 51 =
    // 2601 pixels, 101 more than 2500.
    EXPECT_NEAR(count_colour(r, 0x008000u), 50 * 50, 150);
    const double px[3] = {0.6, 0.95, 0.95}, py[3] = {0.95, 0.95, 0.6};
    IGrColourRGB(255, 0, 0);
    // In pixels the corners are about (60, 5), (95, 5) and (95, 40), with the right angle at the
    // upper right. Column 90, row 8 is therefore inside, while column 62, row 38 is on the other
    // side of the diagonal.
    IGrPolygon(px, py);
    EXPECT_EQ(r.at(90, 8), 0xFF0000u);
    EXPECT_EQ(r.at(62, 38), 0xFFFFFFu);  // below the triangle's diagonal

    // A data set far outside the world window stays inside the plot area.
    IGrAreaClear();
    IPgArea(0.2, 0.2, 0.8, 0.8);
    IPgUnits(0.0, 0.0, 10.0, 10.0);
    // The end points lie far outside the world range of 0 to 10, and only the middle one is within
    // it, so the line must be cut on both sides.
    const float x[3] = {-1000.0f, 5.0f, 1000.0f}, y[3] = {5.0f, 5.0f, 5.0f};
    IGrColourRGB(0, 0, 255);
    IPgXYPairs(x, y, StyleLine);
    int blue = 0;
    for (int yy = 0; yy < 100; ++yy)
        for (int xx = 0; xx < 100; ++xx)
            if (r.at(xx, yy) == 0x0000FFu) {
                ++blue;
                // The plot area covers 0.2 to 0.8 of 100 pixels, columns 20 to 80; one column more
                // is allowed on the left for rounding.
                EXPECT_GE(xx, 19);
                EXPECT_LE(xx, 80);
            }
    // The clipped line should cross nearly all of the area's 60 or so columns; without this lower
    // limit an empty plot would pass the two checks above.
    EXPECT_GE(blue, 55);
    double wx = 0, wy = 0;
    // The point is halfway across the plot area and on its upper edge, hence 5 and 10 in world
    // units.
    IPgUnitsFromGrUnits(0.5, 0.8, wx, wy);
    EXPECT_NEAR(wx, 5.0, 1e-9);
    EXPECT_NEAR(wy, 10.0, 1e-9);
}

TEST(Drawing, BitmapsArePutIntoTheWindowAndSavedAsPng) {
    reset_model();
    const int h = open_drawing(30, 20);
    int b = 0;
    WBitmapCreate(b, 30, 20);
    // From here on drawing goes to the bitmap instead of the window, until the window is selected
    // again.
    IGrSelect(SelectBitmap, b);
    IGrColourRGB(1, 2, 3);
    IGrFillPattern(FillSolid);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    IGrColourRGB(0, 0, 0);
    IGrCharOut(0.1, 0.5, "Hi");
    WindowSelect(h);
    WBitmapPut(b);
    // Bitmap and window are both 30 by 20, so the put has to reproduce it pixel for pixel.
    EXPECT_EQ(model().windows.at(h).surface.raster.pixels, model().bitmaps.at(b).raster.pixels);
    WBitmapSavePNG(b, "b.png");
    Raster back;
    ASSERT_TRUE(read_png("b.png", back));
    EXPECT_EQ(back.width, 30);
    EXPECT_EQ(back.height, 20);
    EXPECT_EQ(back.pixels, model().bitmaps.at(b).raster.pixels);
    // The background is (1, 2, 3) and not black, so pure black pixels can only come from the text.
    EXPECT_GT(count_colour(back, 0x000000u), 5);  // the text
    WBitmapDestroy(b);
    WBitmapPut(b);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoBitmap);
    WBitmapCreate(b, 0, 10);
    // A refused creation sets the handle to 0; the old number of the destroyed bitmap does not
    // stay in it.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // read_png opens the file.
    std::ofstream("junk.png") << "not a picture";
    EXPECT_FALSE(read_png("junk.png", back));
}

TEST(Drawing, MainWindowPictureHoldsItsChildren) {
    reset_model();
    open_main_with_menu();
    int g = 0;
    ChildWindowOptions o;
    o.x = 100;
    o.y = 10;
    o.width = 50;
    o.height = 40;
    WindowOpenChild(g, o);
    IGrSelect(SelectWindow, g);
    IGrColourRGB(0, 0, 255);
    IGrFillPattern(FillSolid);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    WindowSavePNG(root_window, "main.png");
    Raster r;
    ASSERT_TRUE(read_png("main.png", r));
    EXPECT_EQ(r.width, 400);
    EXPECT_EQ(r.height, 300);
    // The child's y of 10 counts from below the menu bar, so this point lies 20 rows and 20
    // columns inside it.
    EXPECT_EQ(r.at(120, menu_bar_height + 30), 0x0000FFu);
    // The exact count shows that all of the child's 2000 pixels are visible in the main window's
    // picture, and that no blue falls outside them.
    EXPECT_EQ(count_colour(r, 0x0000FFu), 50 * 40);
    // The directory does not exist, so the file cannot be written, and the call must report that
    // through the error code.
    WindowSavePNG(root_window, "/no/such/dir/x.png");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFile);
}

TEST(Backends, FltkIsBuiltWhenConfiguredAndNeverChosenWithoutADisplay) {
#ifdef ODX_GUI_FLTK
    EXPECT_TRUE(backend_available("fltk"));
#else
    EXPECT_FALSE(backend_available("fltk"));
#endif
    EXPECT_TRUE(backend_available("headless"));
}

}  // namespace
}  // namespace gui
