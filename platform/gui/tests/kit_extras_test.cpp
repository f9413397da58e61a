// Spinners of reals, tab pages switched off, the main window's own drawing surface, the menu
// bar removed, numbered popups, dialogs resized at run time, accelerators of windows, the
// hand cursor and field changes of the focused field: each on the headless backend, and
// the same session on FLTK under Xvfb (KitExtrasSession), where the widgets are also
// clicked and looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw_test_support.h"
#include "test_support/window_session.h"
#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "kit_gallery_resources.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Table.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#endif

namespace gui {
namespace {

constexpr const char* session_variable = "KIT_EXTRAS_SESSION";

constexpr const char* resources_text = R"(
dialog 301 "Steps"
  label "Threshold"
  spinner 3001 range 0 100000 step 0.5 5
  label "Width"
  spinner 3002 range 0 10
  label "Cycles"
  spinner 3004 range 1 99
  tab 3003 pages 311 312 313
  buttons
    push 1 "OK"
    push 2 "Cancel"
  end
end
dialog 311 "First"
  check 3101 "One"
end
dialog 312 "Second"
  check 3201 "Two"
end
dialog 313 "Third"
  check 3301 "Three"
end
)";

std::vector<std::string> journal_lines() {
    std::vector<std::string> lines;
    for (const Journal_Entry& e : journal()) lines.push_back(e.line());
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// The session of spinners and tabs, the same on both backends.
std::vector<std::string> steps_session() {
    reset_model();
    EXPECT_TRUE(load_resources(resources_text));
    WDialogLoad(301);
    WDialogSpinnerStep(3002, 0.1, 1.0);
    WDialogRangeReal(3002, 0.0, 2.0);
    WDialogPutReal(3002, 0.3);
    WDialogPutInteger(3004, 7);
    WDialogTabState(3003, 312, FieldDisabled);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3001 7.5\nfield 3002 5\nfield 3004 12\ntab 3003 312\ntab 3003 313\nclose\n"));
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 10 && type != CloseRequest; ++i) WMessage(type, m);
    double a = 0, b = 0;
    int n = 0, page = 0;
    WDialogGetReal(3001, a);
    WDialogGetReal(3002, b);
    WDialogGetInteger(3004, n);
    WDialogGetTab(3003, page);
    EXPECT_EQ(a, 7.5);
    EXPECT_EQ(b, 2.0);  // kept in its range
    EXPECT_EQ(n, 12);
    EXPECT_EQ(page, 313);
    EXPECT_EQ(WInfoTabState(3003, 312), FieldDisabled);
    EXPECT_EQ(WInfoTabState(3003, 313), FieldEnabled);
    WDialogUnload();
    return journal_lines();
}

constexpr const char* spin_text = R"res(
dialog 351 "Counts"
  grid 3511 rows 2 range 0 3 columns "Label" "Mag" "Species" "Even" cells text integer integer integer spin 2 spin 3 0 16 spin 4 -4 4 2 width 400
end
)res";

// Spin columns of a grid, each with its own range and step: presses stop at the ends, a
// number typed outside the range is refused when read, the grid's own range holds for
// the columns without one. The same session on both backends.
std::vector<std::string> spin_columns_session() {
    reset_model();
    EXPECT_TRUE(load_resources(spin_text));
    WDialogLoad(351);
    WGridPutCellInteger(3511, 1, 2, 1);
    WGridPutCellInteger(3511, 1, 3, 15);
    WGridPutCellInteger(3511, 1, 4, 3);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("grid 3511 1 2 up\ngrid 3511 1 2 up\ngrid 3511 1 3 up\ngrid 3511 1 3 up\n"
                                 "grid 3511 1 4 down\ngrid 3511 1 4 down\ngrid 3511 1 4 down\ngrid 3511 1 4 down\nclose\n"));
    int type = 0, changes = 0;
    Win_Message m;
    for (int i = 0; i < 14 && type != CloseRequest; ++i) {
        WMessage(type, m);
        if (type == FieldChanged && m.value1 == 3511) ++changes;
    }
    EXPECT_EQ(changes, 8);
    const auto read = [](int row, int column, int& v) {
        WInfoError(ErrorLast);
        WGridGetCellInteger(3511, row, column, v);
        return WInfoError(ErrorLast) == ErrNone;
    };
    int v = 0;
    EXPECT_TRUE(read(1, 2, v));
    EXPECT_EQ(v, 3);   // no range of its own: one by one
    EXPECT_TRUE(read(1, 3, v));
    EXPECT_EQ(v, 16);  // stops at its end
    EXPECT_TRUE(read(1, 4, v));
    EXPECT_EQ(v, -4);  // 3, 1, -1, -3, then kept at -4
    // Typed numbers: the column's own range holds, not the grid's.
    const struct {
        int column;
        const char* text;
        bool taken;
    } typed[] = {{3, "16", true}, {3, "17", false}, {3, "-1", false}, {3, "9", true}, {4, "-4", true}, {4, "5", false}, {2, "3", true}, {2, "4", false}};
    for (const auto& t : typed) {
        WGridPutCellString(3511, 2, t.column, t.text);
        v = -99;
        EXPECT_EQ(read(2, t.column, v), t.taken) << t.column << " " << t.text;
        EXPECT_EQ(v, t.taken ? std::atoi(t.text) : -99);
    }
    WDialogUnload();
    return journal_lines();
}

TEST(GridSpinColumns, EachColumnSpinsWithinItsRangeByItsStep) {
    const std::vector<std::string> lines = spin_columns_session();
    EXPECT_TRUE(has_line(lines, "WGridGetCellInteger field=3511 row=1 column=3 value=16"));
}

TEST(GridSpinColumns, BadRangesAndStepsAreRefused) {
    std::vector<std::string> faults;
    for (const char* option : {"spin 2 5 1", "spin 2 0 5 0", "spin 2 0", "spin 2 0 x"}) {
        SCOPED_TRACE(option);
        faults.clear();
        EXPECT_FALSE(load_resources(std::string("dialog 352 \"Bad\"\n  grid 3521 rows 1 columns \"a\" \"b\" cells integer integer ") +
                                        option + "\nend\n",
                                    &faults));
        EXPECT_FALSE(faults.empty());
    }
    reset_model();
    ASSERT_TRUE(load_resources(spin_text));
    WDialogLoad(351);
    const Field_State* f = model().dialogs[351].field(3511);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->t.spin_columns, (std::vector<int>{2, 3, 4}));
    ASSERT_EQ(f->t.spin_ranges.size(), 2u);
    EXPECT_EQ(f->t.spin_ranges[1], (std::array<int, 4>{4, -4, 4, 2}));
}

TEST(RealSpinner, StepsRangesAndValuesAreReals) {
    const std::vector<std::string> lines = steps_session();
    EXPECT_TRUE(has_line(lines, "WMessage type=10 win=301 value1=3001 value2=3001")) << lines.size();
    EXPECT_TRUE(has_line(lines, "WDialogGetReal field=3001 value=\"7.5\""));
    EXPECT_TRUE(has_line(lines, "WDialogGetReal field=3002 value=2"));
    EXPECT_TRUE(has_line(lines, "WDialogSpinnerStep field=3002 small=\"0.1\" big=1"));
}

TEST(RealSpinner, ResourceStepsMakeASpinnerOfRealsAndItsTextHasTheStepsDigits) {
    reset_model();
    ASSERT_TRUE(load_resources(resources_text));
    WDialogLoad(301);
    const Field_State* f = model().dialogs[301].field(3001);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->t.real_values);
    EXPECT_EQ(f->t.real_minimum, 0.0);
    EXPECT_EQ(f->t.real_maximum, 100000.0);
    EXPECT_EQ(f->t.real_step, 0.5);
    EXPECT_EQ(f->t.real_big_step, 5.0);
    EXPECT_FALSE(model().dialogs[301].field(3004)->t.real_values);
    struct Case {
        double step, value;
        const char* text;
    };
    for (const Case& k : {Case{0.5, 2.5, "2.5"}, Case{0.1, 0.3, "0.3"}, Case{0.05, 1.25, "1.25"}, Case{2.0, 6.0, "6"},
                          Case{0.5, -4.0, "0.0"}, Case{0.5, 200000.0, "100000.0"}}) {
        WDialogSpinnerStep(3001, k.step, 1.0);
        WDialogPutReal(3001, k.value);
        EXPECT_EQ(model().dialogs[301].field(3001)->text, k.text) << k.step << " " << k.value;
    }
    // Bad steps and ranges are refused; an integer spinner takes no real; a real field is no spinner.
    WDialogSpinnerStep(3001, 0.0, 1.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogRangeReal(3001, 2.0, 1.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogPutReal(3004, 1.5);
    EXPECT_EQ(WInfoError(ErrorLast), ErrFieldKind);
    // A real in a format: shown in it, kept in the range; an integer spinner refuses it.
    WDialogPutReal(3001, 3.0, "(F4.2)");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(model().dialogs[301].field(3001)->text, "3.00");
    double got = 0.0;
    WDialogGetReal(3001, got);
    EXPECT_EQ(got, 3.0);
    WDialogPutReal(3001, -2.0, "(F4.2)");
    EXPECT_EQ(model().dialogs[301].field(3001)->text, "0.00");
    WDialogPutReal(3004, 1.5, "(F4.2)");
    EXPECT_EQ(WInfoError(ErrorLast), ErrFieldKind);
    WDialogRangeReal(1, 0.0, 1.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrFieldKind);
    // Spinner steps of reals in a resource must be positive.
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 390 \"Bad\"\n  spinner 3901 step 0.0 1\nend\n", &faults));
    EXPECT_FALSE(faults.empty());
}

// A page retitled by the program: its header in the tab says the new title, the other
// headers keep theirs.
TEST(TabPages, ARetitledPageGivesItsTabHeaderTheNewTitle) {
    reset_model();
    ASSERT_TRUE(load_resources(resources_text));
    WDialogLoad(301);
    WDialogSelect(312);
    WDialogTitle("Renamed page");
    const Field_State* tab = model().dialogs[301].field(3003);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->t.options, (std::vector<std::string>{"First", "Renamed page", "Third"}));
    EXPECT_EQ(model().dialogs[312].caption, "Renamed page");
    // A dialog that is no page changes only its own caption.
    WDialogSelect(301);
    WDialogTitle("Steps again");
    EXPECT_EQ(tab->t.options, (std::vector<std::string>{"First", "Renamed page", "Third"}));
}

// A real field given a range keeps what is typed into it within the range (the nearer
// limit, shown in the field's format); a field without one keeps any number, and a text
// that is no number stays a bad read.
TEST(RealFields, ARangeBoundsTheTypedValue) {
    reset_model();
    ASSERT_TRUE(load_resources("dialog 392 \"Reals\"\n  real 3921 format \"(f9.4)\"\n  real 3922\n  real 3923\nend\n"));
    WDialogLoad(392);
    WDialogRangeReal(3921, 0.0, 50.0);
    WDialogRangeReal(3923, 0.0, 10.0);
    WDialogRangeReal(3923, 5.0, 1.0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3921 80\nfield 3922 80\nfield 3923 x\nclose\n"));
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 10 && type != CloseRequest; ++i) WMessage(type, m);
    double a = 0, b = 0, c = -1;
    WDialogGetReal(3921, a);
    WDialogGetReal(3922, b);
    EXPECT_EQ(a, 50.0);
    EXPECT_EQ(model().dialogs[392].field(3921)->text, "50.0000");
    EXPECT_EQ(b, 80.0);
    WDialogGetReal(3923, c);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadRead);
    // Within the range, and at its ends, the typed value stays as typed.
    EXPECT_TRUE(set_event_script("field 3921 0\nfield 3923 10\nclose\n"));
    type = 0;
    for (int i = 0; i < 10 && type != CloseRequest; ++i) WMessage(type, m);
    WDialogGetReal(3921, a);
    WDialogGetReal(3923, c);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(c, 10.0);
    EXPECT_EQ(model().dialogs[392].field(3923)->text, "10");
    WDialogUnload();
}

TEST(RealSpinner, TheDialogPictureShowsTheRealAndTheDisabledPageGreyed) {
    reset_model();
    ASSERT_TRUE(load_resources(resources_text));
    WDialogLoad(301);
    WDialogSpinnerStep(3002, 0.1, 1.0);
    WDialogPutReal(3002, 1.7);
    const Raster before = draw_dialog(301);
    const Field_State* tab = model().dialogs[301].field(3003);
    const test::Box header{tab->t.x, tab->t.y, tab->t.x + tab->t.width - 1, tab->t.y + 24};
    EXPECT_EQ(test::count(before, 0x808080u, header), 0);
    WDialogTabState(3003, 312, FieldDisabled);
    const Raster after = draw_dialog(301);
    EXPECT_GT(test::count(after, 0x808080u, header), 20);
    WDialogTabState(3003, 312, FieldEnabled);
    EXPECT_EQ(test::count(draw_dialog(301), 0x808080u, header), 0);
    WDialogTabState(3003, 399, FieldDisabled);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogTabState(3003, 312, FieldReadOnly);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    write_png(after, (test::gallery_dir() / "real_spinner_and_tab.png").string());
    // The program itself may still show a disabled page.
    WDialogTabState(3003, 312, FieldDisabled);
    WDialogSetTab(3003, 312);
    int page = 0;
    WDialogGetTab(3003, page);
    EXPECT_EQ(page, 312);
}

TEST(TabPages, AUsersChangeToADisabledPageIsDropped) {
    const std::vector<std::string> lines = steps_session();
    EXPECT_TRUE(has_line(lines, "WMessageDrop type=12 win=301 value1=3003 value2=312"));
    EXPECT_FALSE(has_line(lines, "WMessage type=12 win=301 value1=3003 value2=312"));
    EXPECT_TRUE(has_line(lines, "WMessage type=12 win=301 value1=3003 value2=313"));
}

// A main window with a menu, a toolbar and a status bar, and its own drawing surface.
void open_main_with_surface(const char* title) {
    Menu_Item file;
    file.text = "File";
    Menu_Item open;
    open.id = 40001;
    open.text = "Open";
    file.popup = {open};
    WMenuDefine(30001, {file});
    Toolbar_Button b;
    b.id = 40001;
    b.text = "Open";
    WToolbarDefine(30101, {b});
    MainWindowOptions o;
    o.title = title;
    o.width = 400;
    o.height = 300;
    o.menu = 30001;
    o.toolbar = 30101;
    o.status_parts = 2;
    WindowOpen(o);
    WindowMainSurface();
    IGrSelect(SelectWindow, root_window);
    IGrUnits(0.0, 0.0, 100.0, 50.0);
    IGrColourRGB(255, 0, 0);
    IGrFillPattern(1);  // solid
    IGrRectangle(0.0, 0.0, 100.0, 50.0);
}

std::vector<std::string> main_surface_session() {
    reset_model();
    open_main_with_surface("Surface");
    EXPECT_TRUE(set_event_script("mousedown 0 1 100 50\nwheel 0 up 10 10\nclose\n"));
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 5 && type != CloseRequest; ++i) WMessage(type, m);
    WindowClose();
    return journal_lines();
}

TEST(MainSurface, TheMainWindowDrawsIntoItsClientArea) {
    reset_model();
    open_main_with_surface("Surface");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    const int top = model().main.client_top(), height = model().main.client_height();
    EXPECT_EQ(WInfoWindow(root_window, WindowWidth), 400);
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), height);
    const Raster r = compose_window(root_window);
    EXPECT_EQ(test::count(r, 0xFF0000u), 400 * height);
    EXPECT_EQ(test::count(r, 0xFF0000u, {0, top, 399, top + height - 1}), 400 * height);
    write_png(r, (test::gallery_dir() / "main_surface.png").string());
    // The surface's messages are the main window's, in its units.
    Win_Message m;
    int type = 0;
    Window_State* w = find_window(model().main.surface);
    ASSERT_NE(w, nullptr);
    Win_Message posted;
    posted.win = w->handle;
    posted.value1 = 1;
    posted.x = 200;
    posted.y = height / 2;
    post_message(MouseButDown, posted);
    WMessage(type, m);
    EXPECT_EQ(type, MouseButDown);
    EXPECT_EQ(m.win, root_window);
    EXPECT_NEAR(m.gx, 50.0, 0.5);
    EXPECT_NEAR(m.gy, 25.0, 0.5);
    // A resized main window resizes the surface (cleared); a second call keeps the one surface.
    set_event_script("resize 0 500 420\n");
    WMessage(type, m);
    EXPECT_EQ(type, Resize);
    EXPECT_EQ(w->width, 500);
    EXPECT_EQ(w->height, model().main.client_height());
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), w->height);
    EXPECT_EQ(test::count(w->surface.raster, 0xFFFFFFu), 500 * w->height);
    const int surface = model().main.surface;
    WindowMainSurface();
    EXPECT_EQ(model().main.surface, surface);
    // Without a main window there is no surface.
    WindowClose();
    WindowMainSurface();
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoWindow);
}

TEST(MainSurface, ScriptItemsOfWindowZeroReachTheSurface) {
    const std::vector<std::string> lines = main_surface_session();
    EXPECT_TRUE(has_line(lines, "WMessage type=4 win=0 value1=1 value2=0 x=100 y=50"));
    EXPECT_TRUE(has_line(lines, "WMessage type=4 win=0 value1=4 value2=0 x=10 y=10"));
}

constexpr const char* bars_text = R"(
menu 30201
  popup 40006 "&X space"
    item 40007 "2Theta"
    item 40008 "Q"
  end
  item 40009 "Quit"
end
toolbar 30211
  button 40007 "2T"
end
toolbar 30212
  button 40008 "Q"
end
dialog 321 "Grows"
  label "Name"
  text 3211 chars 10
end
)";

// Bars that go and come back around the main window's own surface, the same on both backends.
std::vector<std::string> bars_session() {
    reset_model();
    EXPECT_TRUE(load_resources(bars_text));
    MainWindowOptions o;
    o.title = "Bars";
    o.width = 400;
    o.height = 300;
    o.menu = 30201;
    o.toolbar = 30211;
    o.more_toolbars = {30212};
    o.status_parts = 1;
    WindowOpen(o);
    WindowMainSurface();
    WMenuSetState(40006, ItemEnabled, 0);
    WToolbarSwap(2, 0);
    WToolbarSwap(1, 0);
    WMenuSwap(0);
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), 300 - status_bar_height);
    WMenuSwap(30201);
    WToolbarSwap(1, 30212);
    EXPECT_EQ(WInfoWindow(root_window, WindowHeight), 300 - status_bar_height - menu_bar_height - toolbar_height);
    WDialogLoad(321);
    WDialogResize(300, -1);
    WDialogShow(Modeless);
    WDialogResize(-1, 200);
    WDialogUnload();
    WindowClose();
    return journal_lines();
}

constexpr const char* child_bar_text = R"(
toolbar 30213
  button 40010 "AB"
  button 40011 "CD"
  separator
  button 40012 "EF"
end
)";

// A child window's own toolbar leaves the gap of a separator before the button after it,
// as the main window's toolbar does: the buttons 4 pixels apart, 4 + toolbar_gap there.
TEST(Bars, AChildsToolbarLeavesAGapAtASeparator) {
    reset_model();
    ASSERT_TRUE(load_resources(child_bar_text));
    MainWindowOptions o;
    o.width = 400;
    o.height = 300;
    WindowOpen(o);
    int handle = 0;
    ChildWindowOptions c;
    c.x = 10;
    c.y = 10;
    c.width = 300;
    c.height = 200;
    c.toolbar = 30213;
    WindowOpenChild(handle, c);
    const Raster r = compose_window(root_window);
    // A row through the buttons' faces above their texts: three runs of the face colour.
    std::vector<int> gaps;
    for (int y = 0; y < r.height && gaps.empty(); ++y) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < r.width; ++x) {
            const bool face = (r.pixels[static_cast<std::size_t>(y) * r.width + x] & 0xFFFFFFu) == 0xE8E8E8u;
            if (face && (runs.empty() || runs.back().second != x - 1)) runs.push_back({x, x});
            else if (face) runs.back().second = x;
        }
        if (runs.size() == 3 && runs[0].second - runs[0].first > 10)
            for (std::size_t i = 1; i < runs.size(); ++i) gaps.push_back(runs[i].first - runs[i - 1].second - 1);
    }
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0], 4);
    EXPECT_EQ(gaps[1], 4 + toolbar_gap);
}

// A toolbar button that names a bitmap shows that picture, 16 x 16 pixels, in a button 24
// wide (the main window's and a child's alike); its text is not drawn, and disabled the
// picture is paled.
TEST(Bars, AToolbarButtonShowsItsPicture) {
    Raster picture;
    picture.resize(toolbar_picture_size, toolbar_picture_size);
    for (std::uint32_t& p : picture.pixels) p = 0x0000C0;
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "kit_toolbar_picture.png";
    write_png(picture, png.string());
    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = "#bitmap blue.png " + std::to_string(bytes.size()) + "\n" + bytes +
                             "\nbitmap 7 \"blue.png\"\ntoolbar 30214\n  button 40013 \"Open\" bitmap 7\n  button 40014 \"Go\"\nend\n";
    reset_model();
    ASSERT_TRUE(load_resources(text));
    MainWindowOptions o;
    o.width = 400;
    o.height = 300;
    o.toolbar = 30214;
    WindowOpen(o);
    ASSERT_EQ(model().main.toolbar.size(), 2u);
    EXPECT_EQ(toolbar_button_width(model().main.toolbar[0]), 24);
    int handle = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 60;
    c.width = 300;
    c.height = 200;
    c.toolbar = 30214;
    WindowOpenChild(handle, c);
    const Raster r = compose_window(root_window);
    EXPECT_EQ(test::count(r, 0x0000C0u), 2 * toolbar_picture_size * toolbar_picture_size) << "one picture in each bar";
    WToolbarSetState(40013, ItemEnabled, 0);
    const Raster paled = compose_window(root_window);
    EXPECT_LT(test::count(paled, 0x0000C0u), test::count(r, 0x0000C0u));
    std::filesystem::remove(png);
}

TEST(Bars, TheMenuBarAndToolbarsGoAndComeBack) {
    reset_model();
    ASSERT_TRUE(load_resources(bars_text));
    MainWindowOptions o;
    o.title = "Bars";
    o.width = 400;
    o.height = 300;
    o.menu = 30201;
    o.toolbar = 30211;
    o.more_toolbars = {30212};
    WindowOpen(o);
    WindowMainSurface();
    const Window_State* surface = find_window(model().main.surface);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(model().main.client_top(), menu_bar_height + toolbar_height);
    // The second toolbar goes, then the first: the toolbar strip goes with them.
    WToolbarSwap(2, 0);
    ASSERT_EQ(model().main.toolbar.size(), 1u);
    EXPECT_EQ(model().main.toolbar[0].id, 40007);
    WToolbarSwap(1, 0);
    EXPECT_TRUE(model().main.toolbar.empty());
    EXPECT_EQ(model().main.client_top(), menu_bar_height);
    WToolbarSwap(1, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WMenuSwap(0);
    EXPECT_EQ(model().main.client_top(), 0);
    EXPECT_EQ(surface->height, 300);
    // The picture has no bar left: the surface fills the window.
    IGrSelect(SelectWindow, root_window);
    IGrColourRGB(0, 0, 255);
    IGrFillPattern(1);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(test::count(compose_window(root_window), 0x0000FFu), 400 * 300);
    // Back again, the toolbar after the last position.
    WMenuSwap(30201);
    WToolbarSwap(1, 30212);
    WToolbarSwap(2, 30211);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    ASSERT_EQ(model().main.toolbar.size(), 2u);
    EXPECT_EQ(model().main.toolbar[0].id, 40008);
    EXPECT_EQ(model().main.client_top(), menu_bar_height + toolbar_height);
    EXPECT_EQ(surface->height, 300 - menu_bar_height - toolbar_height);
    WToolbarSwap(4, 30211);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WMenuSwap(39999);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    EXPECT_FALSE(model().main.menu.empty());
    write_png(compose_window(root_window), (test::gallery_dir() / "bars_back.png").string());
}

TEST(Bars, APopupWithANumberIsSwitchedLikeAnItem) {
    reset_model();
    ASSERT_TRUE(load_resources(bars_text));
    MainWindowOptions o;
    o.menu = 30201;
    WindowOpen(o);
    ASSERT_FALSE(model().main.menu.empty());
    EXPECT_EQ(model().main.menu[0].id, 40006);
    EXPECT_EQ(model().main.menu[0].text, "&X space");
    EXPECT_EQ(model().main.menu[0].popup.size(), 2u);
    WMenuSetState(40006, ItemEnabled, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(WMenuGetState(40006, ItemEnabled), 0);
    EXPECT_FALSE(model().main.menu[0].enabled);
    // A popup's number is one of the menu's commands: no item may take it again.
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("menu 30299\n  popup 40100 \"A\"\n    item 40100 \"B\"\n  end\nend\n", &faults));
    EXPECT_FALSE(faults.empty());
    faults.clear();
    EXPECT_FALSE(load_resources("menu 30298\n  popup 0 \"A\"\n  end\nend\n", &faults));
    EXPECT_FALSE(faults.empty());
}

TEST(DialogResize, TheCurrentDialogTakesItsNewSize) {
    reset_model();
    ASSERT_TRUE(load_resources(bars_text));
    WDialogLoad(321);
    const int h = model().dialogs[321].height;
    const int x = model().dialogs[321].fields[1].t.x;
    WDialogResize(300, -1);
    EXPECT_EQ(model().dialogs[321].width, 300);
    EXPECT_EQ(model().dialogs[321].height, h);
    WDialogResize(-1, 200);
    EXPECT_EQ(model().dialogs[321].height, 200);
    const Raster r = draw_dialog(321);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(model().dialogs[321].fields[1].t.x, x);  // the fields stay
    WDialogResize(0, 100);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogResize(-5, 100);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WDialogUnload();
    WDialogResize(100, 100);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoDialog);
}

constexpr const char* keys_text = R"(
accelerators 30001
  key "Ctrl+O" 40007
  key "F1" 40006
  key "Enter" 40010
  key "Esc" 40011
end
accelerators 30002
  key "F1" 41001
end
menu 30001
  item 40007 "Open"
end
menu 30003
  item 41002 "Plot\tF2"
end
dialog 331 "Ask"
  push 1 "OK"
end
)";

// Keys in the main window and in a child with a table and a menu of its own.
std::vector<std::string> keys_session() {
    reset_model();
    EXPECT_TRUE(load_resources(keys_text));
    MainWindowOptions o;
    o.title = "Keys";
    o.width = 400;
    o.height = 300;
    o.menu = 30001;
    WindowOpen(o);
    WindowAccelerators(root_window, 30001);
    int child = 0;
    ChildWindowOptions c;
    c.width = 200;
    c.height = 100;
    c.menu = 30003;
    WindowOpenChild(child, c);
    WindowAccelerators(child, 30002);
    WCursorShape(CursorHand);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    const std::string w = std::to_string(child);
    EXPECT_TRUE(set_event_script("key o ctrl\nkey F1\nkey enter\nkey esc\nkey x\nkey F1 " + w + "\nkey F2 " + w +
                                 "\nkey o ctrl " + w + "\nclose\n"));
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 12 && type != CloseRequest; ++i) WMessage(type, m);
    // A dialog shown takes Enter for its button 1 first.
    WDialogLoad(331);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("key enter\nkey esc\nclose\n"));
    type = 0;
    for (int i = 0; i < 5 && type != CloseRequest; ++i) WMessage(type, m);
    WDialogUnload();
    WindowClose();
    return journal_lines();
}

TEST(Accelerators, KeysOfWindowsAreCommandsOfTheirTables) {
    const std::vector<std::string> lines = keys_session();
    const int child = 1;
    const std::string c = " win=" + std::to_string(child) + " ";
    for (const std::string& want : {std::string("WMessage type=2 win=0 value1=40007 "), std::string("WMessage type=2 win=0 value1=40006 "),
                                    std::string("WMessage type=2 win=0 value1=40010 "), std::string("WMessage type=2 win=0 value1=40011 "),
                                    std::string("WMessage type=1 win=0 value1=120 "), "WMessage type=2" + c + "value1=41001 ",
                                    "WMessage type=2" + c + "value1=41002 ", std::string("WMessage type=3 win=331 value1=1 "),
                                    std::string("WMessage type=2 win=0 value1=40011 ")})
        EXPECT_TRUE(has_line(lines, want)) << want;
    // Ctrl+O in the child: not in its own table or menu, so the main window's.
    int main_open = 0;
    for (const std::string& l : lines) main_open += l.rfind("WMessage type=2 win=0 value1=40007 ", 0) == 0;
    EXPECT_EQ(main_open, 2);
}

TEST(Accelerators, BadKeysAndTablesAreRefused) {
    reset_model();
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("accelerators 30009\n  key \"Ctrl+\" 40001\nend\n", &faults));
    EXPECT_FALSE(faults.empty());
    faults.clear();
    EXPECT_FALSE(load_resources("accelerators 30009\n  key \"F1\"\nend\n", &faults));
    EXPECT_FALSE(faults.empty());
    WAcceleratorDefine(5, {{"Hyper+Q", 1}});
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    WindowAccelerators(root_window, 30001);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoWindow);
    MainWindowOptions o;
    WindowOpen(o);
    WindowAccelerators(root_window, 39999);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoMenuItem);
    WindowAccelerators(7, 0);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoWindow);
}

TEST(Cursors, TheCrossHairIsShapeThreeAndTheHandShapeSix) {
    reset_model();
    MainWindowOptions o;
    WindowOpen(o);
    for (int shape : {CursorArrow, CursorBusy, CursorText, CursorCross, CursorHand}) {
        WCursorShape(shape);
        EXPECT_EQ(WInfoError(ErrorLast), ErrNone) << shape;
        EXPECT_EQ(model().main.cursor, shape);
    }
    EXPECT_EQ(CursorCross, 3);
    EXPECT_EQ(CursorHand, 6);
    for (int shape : {-1, 4, 5, 7}) {
        WCursorShape(shape);
        EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue) << shape;
        EXPECT_EQ(model().main.cursor, CursorHand);
    }
}

constexpr const char* focus_text = R"res(
dialog 341 "Focus"
  label "Lambda"
  real 3401 format "(F8.4)"
  label "Zero"
  real 3402
  check 3403 "Refine"
  buttons
    push 1 "OK"
  end
end
)res";

// Kinds of messages switched off for one dialog, its tab pages with it.
TEST(PageMessages, KindsSwitchedOffForADialogAreDroppedForItAndItsPagesOnly) {
    reset_model();
    ASSERT_TRUE(load_resources(resources_text));
    ASSERT_TRUE(load_resources(focus_text));
    WDialogLoad(341);
    WDialogShow(Modeless);
    WDialogLoad(301);
    WDialogShow(Modeless);
    WDialogMessages(FieldChanged, false);
    WDialogMessages(TabChanged, false);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_TRUE(set_event_script("field 3004 5\nin 311 field 3101 1\ntab 3003 313\nin 341 field 3403 1\nbutton 1\nclose\n"));
    std::vector<std::pair<int, int>> got;
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 10 && type != CloseRequest; ++i) {
        WMessage(type, m);
        got.emplace_back(type, m.value1);
    }
    const std::vector<std::pair<int, int>> want{{FieldChanged, 3403}, {PushButton, 1}, {CloseRequest, 0}};
    EXPECT_EQ(got, want);
    // The drops are journalled; switched on again, the kinds come.
    EXPECT_EQ(journal_calls("WMessageDrop").size(), 3u);
    WDialogSelect(301);
    WDialogMessages(FieldChanged, true);
    EXPECT_TRUE(set_event_script("field 3004 6\n"));
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    WDialogMessages(MouseMove, false);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
}

constexpr const char* label_text = R"res(
dialog 342 "Zone"
  label "Label:"
  text 3421 chars 4 limit 2 upper
  text 3422 chars 4
  grid 3423 rows 2 columns "Symbol" "x/a" cells text real limit 4
  grid 3424 rows 1 columns "a" "alpha" cells real real realrange 1 0 3.4028e38 realrange 2 0 180
  multitext 3425 chars 10 lines 2 limit 5
  buttons
    push 1 "OK"
  end
end
)res";

// A text field of at most two characters, in capitals: what is typed beyond is not taken
// and its letters come as capitals; a plain text field takes the text as typed.
TEST(PageMessages, ATextFieldTakesItsLimitOfCharactersInCapitals) {
    reset_model();
    ASSERT_TRUE(load_resources(label_text));
    WDialogLoad(342);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3421 xab\nfield 3422 xab\nclose\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    WMessage(type, m);
    std::string text;
    WDialogGetString(3421, text);
    EXPECT_EQ(text, "XA");
    WDialogGetString(3422, text);
    EXPECT_EQ(text, "xab");
}

// A multi-line field takes at most its limit of characters, its line ends counted.
TEST(PageMessages, AMultiLineFieldTakesItsLimitOfCharacters) {
    reset_model();
    ASSERT_TRUE(load_resources(label_text));
    WDialogLoad(342);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3425 ab\\ncdefg\nclose\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    std::string text;
    WDialogGetString(3425, text);
    EXPECT_EQ(text, "ab\ncd");
}

// A real column of a grid read within its range: a cell outside is refused and the value
// passed is left; a column without a range reads any number.
TEST(PageMessages, ARealColumnIsReadWithinItsRange) {
    reset_model();
    ASSERT_TRUE(load_resources(label_text));
    WDialogLoad(342);
    const struct {
        int column;
        const char* text;
        bool taken;
    } cases[] = {{2, "90", true}, {2, "180", true}, {2, "180.5", false}, {2, "-1", false}, {1, "0", true}, {1, "-0.5", false}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text);
        WGridPutCellString(3424, 1, t.column, t.text);
        WInfoError(ErrorLast);
        double v = -7.0;
        WGridGetCellReal(3424, 1, t.column, v);
        EXPECT_EQ(WInfoError(ErrorLast), t.taken ? ErrNone : ErrBadRead);
        EXPECT_EQ(v, t.taken ? std::strtod(t.text, nullptr) : -7.0);
    }
    WGridPutCellString(3423, 1, 2, "-1000");
    double v = 0.0;
    WGridGetCellReal(3423, 1, 2, v);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(v, -1000.0);
}

// A grid's limit holds for its text cells; its number cells take their numbers whole.
TEST(PageMessages, AGridsLimitHoldsForItsTextCellsOnly) {
    reset_model();
    ASSERT_TRUE(load_resources(label_text));
    WDialogLoad(342);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3423 1 1 Fe_10x\nfield 3423 1 2 0.123456\nclose\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    WMessage(type, m);
    std::string text;
    WGridGetCellString(3423, 1, 1, text);
    EXPECT_EQ(text, "Fe_1");
    double x = 0.0;
    WGridGetCellReal(3423, 1, 2, x);
    EXPECT_DOUBLE_EQ(x, 0.123456);
}

// In a grid cell too "\s" is a typed blank, counted against the cell's limit as one.
TEST(PageMessages, AScriptedGridCellTakesEscapedBlanks) {
    reset_model();
    ASSERT_TRUE(load_resources(label_text));
    WDialogLoad(342);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3423 1 1 \\s\\sFe_1\nclose\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    std::string text;
    WGridGetCellString(3423, 1, 1, text);
    EXPECT_EQ(text, "  Fe");
}

// A program gives a field the input focus: the call is journalled and kept for the
// dialog; a field the dialog does not hold is refused.
TEST(PageMessages, AFieldGivenTheFocusIsKeptForItsDialog) {
    reset_model();
    ASSERT_TRUE(load_resources(focus_text));
    WDialogLoad(341);
    WDialogShow(Modeless);
    WDialogSetField(3403);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    EXPECT_EQ(model().dialogs[341].focus, 3403);
    EXPECT_EQ(journal_calls("WDialogSetField").size(), 1u);
    WDialogSetField(3499);
    EXPECT_EQ(WInfoError(ErrorLast), ErrNoField);
    EXPECT_EQ(model().dialogs[341].focus, 3403);
}

TEST(PageMessages, AFocusMoveNamesTheFieldLeftAndTheFieldEntered) {
    reset_model();
    ASSERT_TRUE(load_resources(focus_text));
    WDialogLoad(341);
    WDialogShow(Modeless);
    EXPECT_TRUE(set_event_script("field 3401 1.5406\nfocus 3401 3402\nclose\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(m.value1, 3401);
    EXPECT_EQ(m.value2, 3401);
    WMessage(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.value1, 3401);
    EXPECT_EQ(m.value2, 3402);
    double v = 0;
    WDialogGetReal(3401, v);
    EXPECT_DOUBLE_EQ(v, 1.5406);
}

// Save dialogs that ask before replacing a file, need the folder and remember the filter.
std::vector<std::string> file_dialog_session(const std::string& folder) {
    reset_model();
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/old.kvs") << "x\n"; }
    const std::string filter = "Kaleidon Input File|*.kvs|Crystal File|*.cfl|";
    const int save = SaveDialog | PromptOn | PathMustExist | RememberFilter;
    EXPECT_TRUE(set_event_script("file " + folder + "/old.kvs\nanswer no\nfile " + folder + "/old.kvs\nanswer yes\nfile " +
                                 folder + "/none/new.kvs\nfile " + folder + "/new.cfl\nfile " + folder + "/new.kvs\n"));
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        std::string name = "start";
        WSelectFile(filter, save, name, "Save Kaleidon files");
        names.push_back(std::to_string(WInfoDialog(ExitButtonCommon)) + " " + name);
    }
    const std::vector<std::string> want{"3 start", "1 " + folder + "/old.kvs", "3 start", "1 " + folder + "/new.cfl",
                                        "1 " + folder + "/new.kvs"};
    EXPECT_EQ(names, want);
    std::vector<std::string> lines;
    for (const std::string& l : journal_lines()) {
        std::string t = l;
        for (std::size_t at; (at = t.find(folder)) != std::string::npos;) t.replace(at, folder.size(), "@");
        lines.push_back(t);
    }
    return lines;
}

// Where a file dialog opens for the name a program gives: a pattern or a folder opens
// that folder with no name, a blank name the current folder; the root stays "/".
TEST(FileDialog, APatternOrAFolderOpensThatFolderWithNoName) {
    namespace fs = std::filesystem;
    const fs::path here = fs::current_path() / "dialog_start";
    fs::create_directories(here / "sub");
    const fs::path before = fs::current_path();
    fs::current_path(here);
    const std::string h = here.string();
    const struct {
        std::string given, folder, name;
    } cases[] = {{"", h, ""},
                 {"   ", h, ""},
                 {"*.pcr", h, ""},
                 {"/*.pcr", "/", ""},
                 {h + "/*.pcr", h, ""},
                 {h + "/sub/", h + "/sub", ""},
                 {h + "/sub", h + "/sub", ""},
                 {"sub/*.p?r", h + "/sub", ""},
                 {h + "/sub/new1.pcr", h + "/sub", "new1.pcr"},
                 {"new1.pcr", h, "new1.pcr"},
                 {h + "/none/new1.pcr", h, "new1.pcr"},
                 {h + "/none/", h, ""}};
    for (const auto& c : cases) {
        const File_Dialog_Start at = file_dialog_start(c.given);
        EXPECT_EQ(at.folder, c.folder) << "[" << c.given << "]";
        EXPECT_EQ(at.name, c.name) << "[" << c.given << "]";
    }
    fs::current_path(before);
}

TEST(FileDialog, TheOverwriteQuestionTheFolderAndTheRememberedFilter) {
    const std::string folder = (std::filesystem::current_path() / "file_dialog_headless").string();
    const std::vector<std::string> lines = file_dialog_session(folder);
    std::vector<std::string> boxes, dialogs;
    for (const std::string& l : lines) {
        if (l.rfind("WMessageBox", 0) == 0) boxes.push_back(odx_test::text_arg(l, "message") + " " + std::to_string(odx_test::int_arg(l, "answer")));
        if (l.rfind("WSelectFile", 0) == 0) dialogs.push_back(std::to_string(odx_test::int_arg(l, "shown")) + " " + std::to_string(odx_test::int_arg(l, "used")));
    }
    const std::vector<std::string> want_boxes{"@/old.kvs exists.\nReplace it? 2", "@/old.kvs exists.\nReplace it? 1",
                                              "The folder @/none does not exist. 1"};
    EXPECT_EQ(boxes, want_boxes);
    // Shown and used filters: the cancelled ones remember nothing, the .cfl choice sets filter 1.
    const std::vector<std::string> want_dialogs{"-1 -1", "0 0", "-1 -1", "0 1", "1 0"};
    EXPECT_EQ(dialogs, want_dialogs);
    EXPECT_EQ(matching_filter("A|*.kvs;*.cfl|B|*.dat|", "/x/y.dat"), 1);
    EXPECT_EQ(matching_filter("A|*.kvs;*.cfl|B|*.dat|", "y.cfl"), 0);
    EXPECT_EQ(matching_filter("A|*.kvs|", "y.txt"), -1);
    // "*.*" takes every file, one without an extension too (a numor).
    EXPECT_EQ(matching_filter("A|*.kvs|Numors|*.*;*.Z|", "/data/012345"), 1);
    // Without PromptOn an existing file is taken at once.
    reset_model();
    set_event_script("file " + folder + "/old.kvs\n");
    std::string name;
    WSelectFile("K|*.kvs|", SaveDialog, name, "Save");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    EXPECT_TRUE(journal_calls("WMessageBox").empty());
}

// The gallery of windows and dialogs: every dialog of the kit's gallery resources and
// of this file, a main window with all its bars, a child with bars of its own and the
// main window's surface, each saved as a PNG by script items; the journal and the PNGs
// are the same on both backends.
std::vector<std::string> windows_gallery_session(const std::string& folder) {
    reset_model();
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(load_resources(resources::kit_gallery()));
    EXPECT_TRUE(load_resources(resources_text));
    EXPECT_TRUE(load_resources(bars_text));
    EXPECT_TRUE(load_resources(focus_text));
    MainWindowOptions o;
    o.title = "Gallery";
    o.width = 520;
    o.height = 380;
    o.menu = 30201;
    o.toolbar = 30211;
    o.more_toolbars = {30212};
    o.status_parts = 3;
    WindowOpen(o);
    WindowStatusBarWidths({120, 200, -1});
    WindowStatusBarString(1, "Ready");
    WindowStatusBarString(3, "Gallery");
    WindowMainSurface();
    IGrSelect(SelectWindow, root_window);
    IGrColourRGB(230, 240, 255);
    IGrFillPattern(1);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    IGrColourRGB(0, 0, 160);
    IGrFillPattern(0);
    IGrCircle(0.5, 0.5, 0.3);
    int child = 0;
    ChildWindowOptions c;
    c.x = 260;
    c.y = 10;
    c.width = 240;
    c.height = 160;
    c.title = "Child";
    c.menu = 30201;
    c.toolbar = 30212;
    c.status_parts = 1;
    WindowOpenChild(child, c);
    IGrSelect(SelectWindow, child);
    IGrColourRGB(200, 40, 40);
    IGrFillPattern(1);
    IGrRectangle(0.1, 0.1, 0.9, 0.9);
    std::string script = "snapshot 0 " + folder + "/window.png\nsnapshot " + std::to_string(child) + " " + folder + "/child.png\n";
    for (int id : {101, 102, 103, 104, 105, 106, 107, 301, 321, 341}) {
        WDialogLoad(id);
        script += "dialogsnapshot " + std::to_string(id) + " " + folder + "/dialog_" + std::to_string(id) + ".png\n";
    }
    WDialogSelect(301);
    WDialogTabState(3003, 312, FieldDisabled);
    WDialogSpinnerStep(3002, 0.1, 1.0);
    WDialogPutReal(3002, 0.7);
    EXPECT_TRUE(set_event_script(script + "close\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    EXPECT_EQ(type, CloseRequest);
    WindowClose();
    std::vector<std::string> lines;
    for (const std::string& l : journal_lines()) {
        std::string t = l;
        for (std::size_t at; (at = t.find(folder)) != std::string::npos;) t.replace(at, folder.size(), "@");
        lines.push_back(t);
    }
    return lines;
}

// A picture holds more than a plain face: several colours and dark text or lines.
void expect_picture(const std::string& file) {
    Raster r;
    ASSERT_TRUE(read_png(file, r)) << file;
    std::set<std::uint32_t> colours(r.pixels.begin(), r.pixels.end());
    EXPECT_GE(colours.size(), 3u) << file;
    long dark = 0;
    for (std::uint32_t p : r.pixels) dark += ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) < 3 * 100;
    EXPECT_GT(dark, 50) << file;
}

TEST(WindowsGallery, EveryDialogAndTheWindowsAreSavedAsPictures) {
    const std::string folder = (test::gallery_dir() / "windows").string();
    const std::vector<std::string> lines = windows_gallery_session(folder);
    EXPECT_FALSE(has_line(lines, "ResourceFault"));
    for (const std::string& l : lines) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    expect_picture(folder + "/window.png");
    Raster child;
    ASSERT_TRUE(read_png(folder + "/child.png", child));
    EXPECT_GT(test::count(child, 0xC82828u), 10000);
    for (int id : {101, 102, 103, 104, 105, 106, 107, 301, 321, 341}) {
        expect_picture(folder + "/dialog_" + std::to_string(id) + ".png");
        Raster r;
        ASSERT_TRUE(read_png(folder + "/dialog_" + std::to_string(id) + ".png", r));
        EXPECT_TRUE(layout_faults(model().dialog_templates[id]).empty()) << id;
    }
}

TEST(KitExtras, TheSessionsUnderXvfb) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitExtrasSession.*", status, 611);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ]"), std::string::npos) << out;
    EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
}

#ifdef ODX_GUI_FLTK

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

Fl_Window* window_titled(const char* title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == title) return w;
    return nullptr;
}

// The widgets of a kind inside a group, depth first.
template <class W>
void widgets_of(Fl_Group* g, std::vector<W*>& out) {
    for (int i = 0; i < g->children(); ++i) {
        if (W* w = dynamic_cast<W*>(g->child(i))) out.push_back(w);
        if (Fl_Group* c = g->child(i)->as_group()) widgets_of(c, out);
    }
}

// Pixels of the window as shown, 0xRRGGBB.
std::vector<std::uint32_t> shown_pixels(Fl_Window* w, Box b) {
    Fl::flush();
    Fl::check();
    w->make_current();
    unsigned char* rgb = fl_read_image(nullptr, b.x, b.y, b.w, b.h);
    std::vector<std::uint32_t> out;
    if (!rgb) return out;
    for (int i = 0; i < b.w * b.h; ++i)
        out.push_back(static_cast<std::uint32_t>(rgb[3 * i]) << 16 | static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]);
    delete[] rgb;
    return out;
}

void click_at(Fl_Window* w, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = w->x() + x;
    Fl::e_y_root = w->y() + y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    Fl::e_clicks = 0;
    Fl::e_is_click = 1;
    Fl::handle(FL_PUSH, w);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, w);
    Fl::check();
}

TEST(KitExtrasSession, StepsAndTabsGiveTheSameJournalOnBothBackends) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::vector<std::string> shown = steps_session();
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = steps_session();
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
}

// The arrow of a spinner of reals steps it by its real step; a click on the header of a
// disabled page leaves the page shown as it was and sends nothing.
TEST(KitExtrasSession, SpinColumnsGiveTheSameJournalOnBothBackends) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::vector<std::string> shown = spin_columns_session();
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = spin_columns_session();
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
}

// The cell boxes of a grid as the table lays them out.
struct Table_Cells : Fl_Table {
    using Fl_Table::find_cell;
};

// A click on the spin buttons of a cell with a range of its own: the up button at the
// column's end leaves the number there, the down button steps it by the column's step.
TEST(KitExtrasSession, TheSpinButtonsOfACellKeepItsColumnsRangeAndStep) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(spin_text));
    WDialogLoad(351);
    WGridPutCellInteger(3511, 1, 4, 4);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Counts");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    std::vector<Fl_Table*> tables;
    widgets_of(w, tables);
    ASSERT_EQ(tables.size(), 1u);
    int x = 0, y = 0, cw = 0, ch = 0;
    static_cast<Table_Cells*>(tables[0])->find_cell(Fl_Table::CONTEXT_CELL, 0, 3, x, y, cw, ch);
    ASSERT_GT(cw, 2 * spin_buttons_width);
    const auto cell = [] {
        std::string t;
        WGridGetCellString(3511, 1, 4, t);
        return t;
    };
    click_at(w, x + cw - spin_buttons_width / 2, y + ch / 4);
    EXPECT_EQ(cell(), "4");
    click_at(w, x + cw - spin_buttons_width / 2, y + 3 * ch / 4);
    EXPECT_EQ(cell(), "2");
    click_at(w, x + cw - spin_buttons_width / 2, y + 3 * ch / 4);
    EXPECT_EQ(cell(), "0");
    WDialogUnload();
}

TEST(KitExtrasSession, ASpinnersArrowStepsByItsRealStepAndADisabledPageStaysHidden) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(resources_text));
    WDialogLoad(301);
    WDialogSpinnerStep(3002, 0.1, 1.0);
    WDialogRangeReal(3002, 0.0, 2.0);
    WDialogPutReal(3002, 0.3);
    WDialogTabState(3003, 312, FieldDisabled);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Steps");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    std::vector<Fl_Spinner*> spinners;
    widgets_of(w, spinners);
    const Field_State* f = model().dialogs[301].field(3002);
    Fl_Spinner* sp = nullptr;
    for (Fl_Spinner* s : spinners)
        if (s->x() == f->t.x && s->y() == f->t.y) sp = s;
    ASSERT_NE(sp, nullptr);
    EXPECT_DOUBLE_EQ(sp->step(), 0.1);
    EXPECT_DOUBLE_EQ(sp->value(), 0.3);
    // The up arrow: the upper half of the strip at the right.
    click_at(w, sp->x() + sp->w() - sp->h() / 4 - 1, sp->y() + sp->h() / 4);
    int type = 0;
    Win_Message m;
    WMessagePeek(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.value1, 3002);
    double v = 0;
    WDialogGetReal(3002, v);
    EXPECT_NEAR(v, 0.4, 1e-9);

    std::vector<Fl_Tabs*> tabs;
    widgets_of(w, tabs);
    ASSERT_EQ(tabs.size(), 1u);
    Fl_Tabs* t = tabs.front();
    EXPECT_FALSE(t->child(1)->active());
    // The header of the second page: found by the tab's own hit test along its strip.
    int hx = -1;
    for (int x = t->x(); x < t->x() + t->w() && hx < 0; ++x)
        if (t->which(x, t->y() + 10) == t->child(1)) hx = x + 5;
    ASSERT_GE(hx, 0);
    click_at(w, hx, t->y() + 10);
    EXPECT_EQ(t->value(), t->child(0));
    EXPECT_TRUE(model().queue.empty());
    // Enabled again, the same click shows it.
    WDialogTabState(3003, 312, FieldEnabled);
    EXPECT_TRUE(t->child(1)->active());
    click_at(w, hx, t->y() + 10);
    EXPECT_EQ(t->value(), t->child(1));
    WMessagePeek(type, m);
    EXPECT_EQ(type, TabChanged);
    EXPECT_EQ(m.value2, 312);
    WDialogUnload();
}

// The main window's own surface is shown below its bars; a click on it is a message of
// the main window.
TEST(KitExtrasSession, TheMainWindowsSurfaceIsShownAndClickedAsTheMainWindow) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::vector<std::string> shown = main_surface_session();
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = main_surface_session();
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);

    reset_model();
    open_main_with_surface("Surface");
    Fl_Window* w = window_titled("Surface");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    const int top = model().main.client_top(), height = model().main.client_height();
    const std::vector<std::uint32_t> p = shown_pixels(w, Box{0, top, 400, height});
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(std::count(p.begin(), p.end(), 0xFF0000u), static_cast<long>(p.size()));
    const std::vector<std::uint32_t> bar = shown_pixels(w, Box{0, 0, 400, top});
    EXPECT_EQ(std::count(bar.begin(), bar.end(), 0xFF0000u), 0);
    click_at(w, 200, top + height / 2);
    int type = 0;
    Win_Message m;
    for (int i = 0; i < 5 && type != MouseButDown; ++i) WMessagePeek(type, m);
    EXPECT_EQ(type, MouseButDown);
    EXPECT_EQ(m.win, root_window);
    EXPECT_NEAR(m.gx, 50.0, 0.5);
    EXPECT_NEAR(m.gy, 25.0, 0.5);
    WindowClose();
}

// The bars go and come back on the screen as in the model; a resized dialog's window
// takes its size.
TEST(KitExtrasSession, BarsGoAndComeBackAndADialogIsResized) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::vector<std::string> shown = bars_session();
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = bars_session();
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);

    reset_model();
    ASSERT_TRUE(load_resources(bars_text));
    MainWindowOptions o;
    o.title = "Bars";
    o.width = 400;
    o.height = 300;
    o.menu = 30201;
    o.toolbar = 30211;
    WindowOpen(o);
    WindowMainSurface();
    IGrSelect(SelectWindow, root_window);
    IGrColourRGB(255, 0, 0);
    IGrFillPattern(1);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    WMenuSetState(40006, ItemEnabled, 0);
    Fl_Window* w = window_titled("Bars");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    std::vector<Fl_Menu_Bar*> bars;
    widgets_of(w, bars);
    ASSERT_EQ(bars.size(), 1u);
    const Fl_Menu_Item* item = bars[0]->find_item("&X space/2Theta");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->active());  // the popup is disabled as a whole
    auto red_rows = [&](int y0, int y1) {
        const std::vector<std::uint32_t> p = shown_pixels(w, Box{10, y0, 380, y1 - y0});
        return !p.empty() && std::count(p.begin(), p.end(), 0xFF0000u) == static_cast<long>(p.size());
    };
    EXPECT_FALSE(red_rows(2, 20));
    WToolbarSwap(1, 0);
    WMenuSwap(0);
    // The surface was cleared by its new size: drawn again, it fills the window.
    IGrSelect(SelectWindow, root_window);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    bars.clear();
    widgets_of(w, bars);
    EXPECT_TRUE(bars.empty());
    EXPECT_TRUE(red_rows(2, 290));
    WMenuSwap(30201);
    WToolbarSwap(1, 30211);
    IGrRectangle(0.0, 0.0, 1.0, 1.0);
    bars.clear();
    widgets_of(w, bars);
    EXPECT_EQ(bars.size(), 1u);
    EXPECT_FALSE(red_rows(2, 20));
    EXPECT_TRUE(red_rows(menu_bar_height + toolbar_height + 2, 290));
    WDialogLoad(321);
    WDialogShow(Modeless);
    Fl_Window* d = window_titled("Grows");
    ASSERT_NE(d, nullptr);
    WDialogResize(333, 222);
    EXPECT_EQ(d->w(), 333);
    EXPECT_EQ(d->h(), 222);
    WDialogUnload();
    WindowClose();
}

// Keys typed into the windows on the screen give the commands of their tables.
TEST(KitExtrasSession, KeysOfTheScreensWindowsGiveTheirCommands) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::vector<std::string> shown = keys_session();
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = keys_session();
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);

    reset_model();
    ASSERT_TRUE(load_resources(keys_text));
    MainWindowOptions o;
    o.title = "Keys";
    o.width = 400;
    o.height = 300;
    o.menu = 30001;
    WindowOpen(o);
    WindowAccelerators(root_window, 30001);
    WCursorShape(CursorHand);
    Fl_Window* w = window_titled("Keys");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    const int keys[] = {FL_F + 1, FL_Enter};
    const int commands[] = {40006, 40010};
    for (int k = 0; k < 2; ++k) {
        Fl::e_keysym = keys[k];
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        Fl::e_state = 0;
        Fl::handle(FL_KEYBOARD, w);
        int type = 0;
        Win_Message m;
        for (int i = 0; i < 5 && type != MenuSelect; ++i) WMessagePeek(type, m);
        EXPECT_EQ(type, MenuSelect) << k;
        EXPECT_EQ(m.value1, commands[k]);
        EXPECT_EQ(m.win, root_window);
    }
    WindowClose();
}

Fl_Widget* widget_at(Fl_Window* w, const Field_State* f) {
    std::vector<Fl_Widget*> all;
    widgets_of(w, all);
    for (Fl_Widget* x : all)
        if (x->x() == f->t.x && x->y() == f->t.y && x->w() == f->t.width) return x;
    return nullptr;
}

std::vector<Win_Message> field_changes() {
    std::vector<Win_Message> out;
    for (int i = 0; i < 10; ++i) {
        int type = 0;
        Win_Message m;
        Fl::check();
        WMessagePeek(type, m);
        if (type == FieldChanged) out.push_back(m);
        if (type == 0 && model().queue.empty()) break;
    }
    return out;
}

// A user's clicks and typing: a real typed in and left comes once, as the move of the
// focus to the field clicked; a check box's click is the focus move, then its change.
TEST(KitExtrasSession, TheFocusMovesOfTheUserComeAsTheFieldLeftAndEntered) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(focus_text));
    WDialogLoad(341);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Focus");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Dialog_State& d = model().dialogs[341];
    Fl_Input* lambda = dynamic_cast<Fl_Input*>(widget_at(w, d.field(3401)));
    Fl_Widget* zero = widget_at(w, d.field(3402));
    Fl_Widget* refine = widget_at(w, d.field(3403));
    ASSERT_NE(lambda, nullptr);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(refine, nullptr);
    click_at(w, zero->x() + 5, zero->y() + 5);
    click_at(w, lambda->x() + 5, lambda->y() + 5);
    field_changes();
    ASSERT_EQ(Fl::focus(), lambda);
    lambda->value("");
    for (const char* c : {"1", ".", "5", "4", "0", "6"}) {
        Fl::e_keysym = c[0];
        Fl::e_text = const_cast<char*>(c);
        Fl::e_length = 1;
        Fl::e_state = 0;
        Fl::handle(FL_KEYBOARD, w);
    }
    EXPECT_TRUE(field_changes().empty());  // typing inside the field: no message yet
    click_at(w, zero->x() + 5, zero->y() + 5);
    std::vector<Win_Message> got = field_changes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].win, 341);
    EXPECT_EQ(got[0].value1, 3401);
    EXPECT_EQ(got[0].value2, 3402);
    double v = 0;
    WDialogGetReal(3401, v);
    EXPECT_DOUBLE_EQ(v, 1.5406);
    click_at(w, refine->x() + 5, refine->y() + refine->h() / 2);
    got = field_changes();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value1, 3402);
    EXPECT_EQ(got[0].value2, 3403);
    EXPECT_EQ(got[1].value1, 3403);
    EXPECT_EQ(got[1].value2, 3403);
    WDialogUnload();
}

// The same with real X input from xdotool: a click into one field and the Tab key.
// Typing into a text field of two capitals on the screen: "xab" gives "XA".
TEST(KitExtrasSession, TheTypingOfAnUpperCaseFieldStopsAtItsLimit) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(label_text));
    WDialogLoad(342);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Zone");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Fl_Input* label = dynamic_cast<Fl_Input*>(widget_at(w, model().dialogs[342].field(3421)));
    ASSERT_NE(label, nullptr);
    click_at(w, label->x() + 5, label->y() + 5);
    for (const char* c : {"x", "a", "b"}) {
        Fl::e_keysym = c[0];
        Fl::e_text = const_cast<char*>(c);
        Fl::e_length = 1;
        Fl::e_state = 0;
        Fl::handle(FL_KEYBOARD, w);
    }
    Fl::check();
    EXPECT_STREQ(label->value(), "XA");
    std::string text;
    WDialogGetString(3421, text);
    EXPECT_EQ(text, "XA");
    WDialogUnload();
}

// The field a program gives the focus takes it on the screen: set before the dialog is
// shown, and while it is shown.
TEST(KitExtrasSession, TheFieldGivenTheFocusTakesItOnTheScreen) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(focus_text));
    WDialogLoad(341);
    WDialogSetField(3402);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Focus");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Dialog_State& d = model().dialogs[341];
    Fl_Widget* zero = widget_at(w, d.field(3402));
    Fl_Widget* refine = widget_at(w, d.field(3403));
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(refine, nullptr);
    EXPECT_EQ(Fl::focus(), zero);
    WDialogSetField(3403);
    EXPECT_EQ(Fl::focus(), refine);
    WDialogUnload();
}

TEST(KitExtrasSession, AFocusMoveByTheTabKeyOfXdotool) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    if (!odx_test::tool_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(focus_text));
    WDialogPlace(DialogAt, 100, 100);
    WDialogLoad(341);
    WDialogPlace(DialogAt, 100, 100);
    WDialogShow(Modeless);
    Fl_Window* w = window_titled("Focus");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    Dialog_State& d = model().dialogs[341];
    Fl_Widget* lambda = widget_at(w, d.field(3401));
    ASSERT_NE(lambda, nullptr);
    auto pump = [](double seconds) {
        for (double t = 0; t < seconds; t += 0.02) Fl::wait(0.02);
    };
    pump(0.2);
    const std::string click = "xdotool mousemove --sync " + std::to_string(w->x_root() + lambda->x() + 5) + " " +
                              std::to_string(w->y_root() + lambda->y() + 5) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    pump(0.5);
    ASSERT_EQ(Fl::focus(), lambda);
    field_changes();
    ASSERT_EQ(std::system("xdotool key Tab"), 0);
    std::vector<Win_Message> got;
    for (int i = 0; i < 50 && got.empty(); ++i) {
        pump(0.04);
        got = field_changes();
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value1, 3401);
    EXPECT_EQ(got[0].value2, 3402);
    WDialogUnload();
}

// The file dialog's questions and remembered filter give the same journal on FLTK.
TEST(KitExtrasSession, TheFileDialogsQuestionsGiveTheSameJournalOnBothBackends) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::string folder = (std::filesystem::current_path() / "file_dialog_fltk").string();
    const std::vector<std::string> shown = file_dialog_session(folder);
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = file_dialog_session(folder);
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
}

// The windows gallery on FLTK: the same journal, and the dialogs' pictures pixel for pixel.
TEST(KitExtrasSession, TheWindowsGalleryGivesTheSameJournalAndPictures) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const std::string shown_dir = (std::filesystem::current_path() / "gallery_fltk").string();
    const std::string model_dir = (std::filesystem::current_path() / "gallery_headless").string();
    const std::vector<std::string> shown = windows_gallery_session(shown_dir);
    ASSERT_TRUE(select_backend("headless"));
    const std::vector<std::string> headless = windows_gallery_session(model_dir);
    ASSERT_TRUE(select_backend("fltk"));
    EXPECT_EQ(shown, headless);
    for (int id : {101, 105, 107, 301}) {
        Raster a, b;
        ASSERT_TRUE(read_png(shown_dir + "/dialog_" + std::to_string(id) + ".png", a));
        ASSERT_TRUE(read_png(model_dir + "/dialog_" + std::to_string(id) + ".png", b));
        EXPECT_EQ(a.pixels, b.pixels) << id;
    }
    Raster a, b;
    ASSERT_TRUE(read_png(shown_dir + "/child.png", a));
    ASSERT_TRUE(read_png(model_dir + "/child.png", b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
}

// In the 24-bit model, colour 255 is pure red on the screen too.
TEST(KitExtrasSession, ColourNumbersOfTheRgbModelAreShownAsGiven) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    MainWindowOptions o;
    o.title = "Colours";
    o.width = 300;
    o.height = 200;
    WindowOpen(o);
    int h = 0;
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 300;
    c.height = 200;
    WindowOpenChild(h, c);
    IGrSelect(SelectWindow, h);
    IGrPaletteRGB(ColourBits24);
    IGrColourN(255);
    IGrFillPattern(1);
    IGrRectangle(0.0, 0.0, 0.5, 1.0);
    IGrPaletteRGB(ColourBits8);
    IGrColourN(255);
    IGrRectangle(0.5, 0.0, 1.0, 1.0);
    Fl_Window* w = window_titled("Colours");
    ASSERT_NE(w, nullptr);
    w->wait_for_expose();
    const Window_State* ws = find_window(h);
    const std::vector<std::uint32_t> left = shown_pixels(w, Box{ws->x + 10, ws->y + 10, 100, 100});
    const std::vector<std::uint32_t> right = shown_pixels(w, Box{ws->x + 160, ws->y + 10, 100, 100});
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(std::count(left.begin(), left.end(), 0xFF0000u), static_cast<long>(left.size()));
    const int p = InfoGrPalette(255);
    const std::uint32_t entry = static_cast<std::uint32_t>((p & 255) << 16 | (p & 0xFF00) | (p >> 16 & 255));
    EXPECT_EQ(std::count(right.begin(), right.end(), entry), static_cast<long>(right.size()));
    WindowClose();
}

#endif

}  // namespace
}  // namespace gui
