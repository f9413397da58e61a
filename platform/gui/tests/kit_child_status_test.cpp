// Widths of the status-bar parts of a child window: fixed parts from the left, the rest
// shared by the parts without a width, refusals, and the parts as drawn on the headless
// backend and placed on FLTK under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/windows/kit_child_status.h"
#include "gui/core/kit_model.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#endif
#include <fstream>

namespace gui {
namespace {

using Parts = std::vector<std::pair<int, int>>;

// A main window with a child of 600 x 300 whose status bar has four parts.
int open_child_with_status() {
    MainWindowOptions o;
    o.title = "Status parts";
    o.width = 800;
    o.height = 500;
    WindowOpen(o);
    ChildWindowOptions c;
    c.x = 0;
    c.y = 0;
    c.width = 600;
    c.height = 300;
    c.title = "Child";
    c.status_parts = 4;
    int handle = 0;
    WindowOpenChild(handle, c);
    return handle;
}

int refusals() {
    int n = 0;
    for (const Journal_Entry& e : journal()) n += e.call == "ChildStatusBarWidths" && e.has("error");
    return n;
}

TEST(KitChildStatus, FixedPartsFromTheLeftAndTheRestShared) {
    reset_model();
    const int h = open_child_with_status();
    const Window_State* w = find_window(h);
    ASSERT_NE(w, nullptr);
    const int width = w->width;
    // Without widths: equal parts, as before.
    EXPECT_EQ(child_status_geometry(*w), (Parts{{0, width / 4}, {width / 4, width / 4}, {width / 2, width / 4}, {3 * (width / 4), width / 4}}));
    ChildStatusBarWidths(h, {270, 150, 90, -1});
    EXPECT_EQ(child_status_geometry(*w), (Parts{{0, 270}, {270, 150}, {420, 90}, {510, width - 510}}));
    // Fewer widths than parts: the parts after them share the rest; the last takes the odd pixel.
    ChildStatusBarWidths(h, {101});
    const int share = (width - 101) / 3;
    EXPECT_EQ(child_status_geometry(*w), (Parts{{0, 101}, {101, share}, {101 + share, share}, {101 + 2 * share, width - 101 - 2 * share}}));
    // Wider than the window: cut at its right edge.
    ChildStatusBarWidths(h, {500, 500, 10, 10});
    EXPECT_EQ(child_status_geometry(*w), (Parts{{0, 500}, {500, width - 500}, {width, 0}, {width, 0}}));
    EXPECT_EQ(refusals(), 0);
    // Refused: no such window, more widths than parts, a child without a status bar.
    ChildStatusBarWidths(h + 7, {10});
    ChildStatusBarWidths(h, {1, 2, 3, 4, 5});
    ChildStatusBarWidths(root_window, {10});
    ChildStatusBarWidths(h, {0, 0, 0, 0});
    EXPECT_EQ(refusals(), 3);
    ChildWindowOptions c;
    c.width = 200;
    c.height = 100;
    int bare = 0;
    WindowOpenChild(bare, c);
    ChildStatusBarWidths(bare, {10});
    EXPECT_EQ(refusals(), 4);
    WindowClose();
}

// The headless picture: a separator at the left of each part but the first.
TEST(KitChildStatus, TheHeadlessPictureDrawsThePartsAtTheirWidths) {
    reset_model();
    const int h = open_child_with_status();
    ChildStatusBarWidths(h, {270, 150, 90, -1});
    const Window_State* w = find_window(h);
    const Raster r = compose_window(root_window);
    const int y = model().main.client_top() + w->y + w->height + w->bars_bottom / 2;
    for (int x : {270, 420, 510}) EXPECT_EQ(r.at(w->x + x, y) & 0xFFFFFF, 0xA0A0A0u) << x;
    for (int x : {150, 300, 480, 560}) EXPECT_EQ(r.at(w->x + x, y) & 0xFFFFFF, 0xE0E0E0u) << x;
    WindowClose();
}

// A child of a main window made of bars only, given no size, is as large as the kit's own
// child (400 x 300 with its status bar), not as the window's next to empty client area.
TEST(KitChildStatus, AChildOfABarsOnlyWindowGetsTheKitsSize) {
    reset_model();
    MainWindowOptions o;
    o.title = "Toolbar";
    o.width = 1024;
    o.height = menu_bar_height + toolbar_height + status_bar_height;
    o.status_parts = 8;
    WindowOpen(o);
    ChildWindowOptions c;
    c.title = "Editor";
    c.status_parts = 1;
    int h = 0;
    WindowOpenChild(h, c);
    const Window_State* w = find_window(h);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width, 1024);
    EXPECT_EQ(w->height + w->bars_bottom, 300);
    // A size given is kept, however small.
    c.width = 120;
    c.height = 40;
    WindowOpenChild(h, c);
    EXPECT_EQ(find_window(h)->width, 120);
    EXPECT_EQ(find_window(h)->height + find_window(h)->bars_bottom, 40);
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_CHILD_STATUS_FLTK_SESSION";

TEST(KitChildStatus, UnderXvfbTheFltkBackendPlacesTheParts) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitChildStatusSession.*", status, 447);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 2 tests"), std::string::npos) << out;
}

// The status boxes of the child, from the left.
Parts status_boxes(Fl_Window* win, int top) {
    Parts out;
    for (int i = 0; i < win->children(); ++i) {
        Fl_Widget* c = win->child(i);
        if (c->box() == FL_THIN_DOWN_BOX && c->y() == top) out.emplace_back(c->x(), c->w());
    }
    return out;
}

TEST(KitChildStatusSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    const int h = open_child_with_status();
    Fl_Window* win = Fl::first_window();
    ASSERT_NE(win, nullptr);
    for (int i = 0; i < 50 && !win->shown(); ++i) Fl::wait(0.05);
    const Window_State* w = find_window(h);
    const int top = model().main.client_top() + w->y + w->height;
    ASSERT_EQ(status_boxes(win, top).size(), 4u);
    ChildStatusBarWidths(h, {270, 150, 90, -1});
    Fl::wait(0.05);
    Parts want;
    for (const auto& [x, pw] : child_status_geometry(*w)) want.emplace_back(w->x + x, pw);
    EXPECT_EQ(status_boxes(win, top), want);
    EXPECT_EQ(want.back().second, w->width - 510);
    WindowClose();
}

// An editor child with a status bar, placed by the kit, is a window of its own: the text,
// its Save bar above it and its status bar below, none of it in the main window.
TEST(KitChildStatusSession, AnEditorWithAStatusBarHasAWindowOfItsOwn) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    reset_model();
    MainWindowOptions o;
    o.title = "Toolbar";
    o.width = 900;
    o.height = 120;
    WindowOpen(o);
    const std::string file = ::testing::TempDir() + "/edited.txt";
    std::ofstream(file) << "Cu K-alpha\n";
    ChildWindowOptions c;
    c.title = "Editor";
    c.flags = SysMenuOn | MinButton | MaxButton | StatusBar;
    c.status_parts = 1;
    int h = 0;
    WindowOpenChild(h, c);
    WEditFile(file, EditFileOptions{EditModify, {}, {}, {}, {}});
    Fl_Window* main = nullptr;
    Fl_Window* own = nullptr;
    for (int i = 0; i < 100 && !(own && own->shown()); ++i) {
        Fl::wait(0.02);
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
            if (w->label() && std::string(w->label()) == "Editor") own = w;
            if (w->label() && std::string(w->label()) == "Toolbar") main = w;
        }
    }
    ASSERT_NE(own, nullptr) << "the editor has no window of its own";
    ASSERT_NE(main, nullptr);
    bool save = false;
    int boxes = 0, below = 0;
    for (int i = 0; i < own->children(); ++i) {
        Fl_Widget* w = own->child(i);
        if (w->label() && std::string(w->label()) == "Save" && dynamic_cast<Fl_Button*>(w)) save = true;
        if (w->box() == FL_THIN_DOWN_BOX) ++boxes, below = w->y() + w->h();
    }
    EXPECT_TRUE(save) << "no Save bar";
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(below, own->h()) << "the status bar ends the window";
    for (int i = 0; i < main->children(); ++i) EXPECT_NE(main->child(i)->box(), FL_THIN_DOWN_BOX) << "a status box in the main window";
    WindowCloseChild(h);
    for (int i = 0; i < 5; ++i) Fl::wait(0.01);  // the window and its bars deleted
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        EXPECT_FALSE(w->label() && std::string(w->label()) == "Editor") << "the editor's window is left";
    WindowClose();
}

#endif

}  // namespace
}  // namespace gui
