// Status-bar parts as proportions of the bar with their styles: the shares follow the
// window's width, a label too narrow for its share takes room from the parts that have it
// to spare, refusals, the headless picture of the styles, and the same parts on FLTK
// under Xvfb with their labels whole in FLTK's own font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#endif

namespace gui {
namespace {

using Parts = std::vector<std::pair<int, int>>;

// The reciprocal-space viewer's bar: three labels, each before its value, and the rest.
const std::vector<int> viewer_widths{900, 5000, 720, 850, 290, 600, -1};
const std::vector<int> viewer_styles{0, 1, 0, 1, 0, 1, 0};

void open_main(int width, int parts) {
    MainWindowOptions o;
    o.title = "Status parts";
    o.width = width;
    o.height = 400;
    o.status_parts = parts;
    WindowOpen(o);
}

void put_viewer_texts() {
    WindowStatusBarString(1, "Cell Parameters:");
    WindowStatusBarString(2, "5.4310      5.4310      5.4310   90.00   90.00   90.00");
    WindowStatusBarString(3, "Space group:");
    WindowStatusBarString(4, "F d -3 m");
    WindowStatusBarString(5, "HKL:");
    WindowStatusBarString(6, "1  -1  3");
}

int refusals() {
    int n = 0;
    for (const Journal_Entry& e : journal()) n += e.call == "WindowStatusBarParts" && e.has("error");
    return n;
}

int room_of(const std::string& text) { return static_cast<int>(text.size()) * font_cell_width + 8; }

TEST(KitStatusParts, WidthsAreSharesOfTheBarAtEveryWindowWidth) {
    struct Case {
        int width;
        Parts want;
    };
    // Empty parts: nothing to make room for, the shares are exact (the rest to the last part).
    for (const Case& k : {Case{1000, {{0, 500}, {500, 300}, {800, 200}}}, Case{1180, {{0, 590}, {590, 354}, {944, 236}}},
                          Case{333, {{0, 167}, {167, 100}, {267, 66}}}}) {
        reset_model();
        open_main(k.width, 3);
        WindowStatusBarParts({5000, 3000, -1});
        EXPECT_EQ(model().main.status_geometry(), k.want) << k.width;
        EXPECT_EQ(refusals(), 0);
        WindowClose();
    }
}

TEST(KitStatusParts, ALabelTooNarrowForItsShareTakesRoomFromPartsWithRoomToSpare) {
    reset_model();
    open_main(900, 7);
    WindowStatusBarParts(viewer_widths, viewer_styles);
    put_viewer_texts();
    const Parts p = model().main.status_geometry();
    ASSERT_EQ(p.size(), 7u);
    // At 900 pixels the shares give "Cell Parameters:" 81 pixels and "HKL:" 26: too few.
    ASSERT_LT(900 * 900 / 10000, room_of("Cell Parameters:"));
    int x = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].first, x) << i;
        x += p[i].second;
        EXPECT_GE(p[i].second, room_of(model().main.status[i])) << "part " << i + 1 << " cuts its text";
    }
    EXPECT_EQ(x, 900);
    // The value parts keep most of their shares: the cell's part is still the widest.
    EXPECT_GT(p[1].second, 5000 * 900 / 10000 - 90);
    WindowClose();
}

TEST(KitStatusParts, ABarTooNarrowForAllItsTextsGivesWhatIsSpareAndStaysInTheWindow) {
    reset_model();
    open_main(300, 3);
    WindowStatusBarParts({2000, 2000, -1});
    WindowStatusBarString(1, "A label much longer than its part, and than the bar");
    WindowStatusBarString(2, "xy");
    const Parts p = model().main.status_geometry();
    EXPECT_EQ(p.back().first + p.back().second, 300);
    // Parts 2 and 3 give what they have beyond their texts; part 1 gets all of it.
    EXPECT_EQ(p[1].second, room_of("xy"));
    EXPECT_EQ(p[2].second, 0);
    EXPECT_EQ(p[0].second, 300 - room_of("xy"));
    WindowClose();
}

TEST(KitStatusParts, RefusesWhatIsNoShareOrStyle) {
    reset_model();
    WindowStatusBarParts({5000, -1});  // no window, no status bar
    open_main(800, 3);
    WindowStatusBarParts({5000, 3000, 2000, 100});
    WindowStatusBarParts({6000, 5000});
    WindowStatusBarParts({-2, -1});
    WindowStatusBarParts({5000, -1}, {0, 2});
    WindowStatusBarParts({5000, -1}, {0, 1, 0, 1});
    EXPECT_EQ(refusals(), 6);
    EXPECT_FALSE(model().main.status_relative);
    // Pixel widths afterwards are pixels again.
    WindowStatusBarParts({5000, -1}, {0, 1});
    EXPECT_TRUE(model().main.status_relative);
    WindowStatusBarWidths({100, -1});
    EXPECT_FALSE(model().main.status_relative);
    EXPECT_EQ(model().main.status_geometry()[0], (std::pair<int, int>{0, 100}));
    WindowClose();
}

// The headless picture: a sunken part is framed (dark at its top), a plain one is not.
TEST(KitStatusParts, TheHeadlessPictureFramesTheSunkenPartsOnly) {
    reset_model();
    open_main(1000, 3);
    WindowStatusBarParts({3000, 3000, -1}, {StatusPlain, StatusSunken, StatusPlain});
    const Raster r = compose_window(root_window);
    const int top = r.height - status_bar_height + 1;
    EXPECT_EQ(r.at(450, top) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(r.at(150, top) & 0xFFFFFF, 0xE0E0E0u);
    EXPECT_EQ(r.at(850, top) & 0xFFFFFF, 0xE0E0E0u);
    // No separator at the left edge of a plain part.
    EXPECT_EQ(r.at(600, top + 8) & 0xFFFFFF, 0xE0E0E0u);
    WindowClose();
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_STATUS_PARTS_FLTK_SESSION";

TEST(KitStatusParts, UnderXvfbTheFltkBackendShowsThePartsWithTheirLabelsWhole) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitStatusPartsSession.*", status, 463);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// The status boxes of the main window, from the left.
std::vector<Fl_Widget*> status_boxes(Fl_Window* win) {
    std::vector<Fl_Widget*> out;
    for (int i = 0; i < win->children(); ++i) {
        Fl_Widget* c = win->child(i);
        if (c->y() == win->h() - status_bar_height && c->h() == status_bar_height && c->visible()) out.push_back(c);
    }
    return out;
}

TEST(KitStatusPartsSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    open_main(900, 7);
    Fl_Window* win = Fl::first_window();
    ASSERT_NE(win, nullptr);
    for (int i = 0; i < 50 && !win->shown(); ++i) Fl::wait(0.05);
    WindowStatusBarParts(viewer_widths, viewer_styles);
    put_viewer_texts();
    Fl::wait(0.05);
    const std::vector<Fl_Widget*> boxes = status_boxes(win);
    ASSERT_EQ(boxes.size(), 7u);
    const Parts want = model().main.status_geometry();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->x(), want[i].first) << i;
        if (i + 1 < boxes.size()) {
            EXPECT_EQ(boxes[i]->w(), want[i].second) << i;
        }
        EXPECT_EQ(boxes[i]->box(), viewer_styles[i] == StatusPlain ? FL_FLAT_BOX : FL_THIN_DOWN_BOX) << i;
        // The text whole in the font FLTK draws it in, inside the box's frame.
        const char* label = boxes[i]->label();
        ASSERT_NE(label, nullptr);
        fl_font(boxes[i]->labelfont(), boxes[i]->labelsize());
        EXPECT_LE(static_cast<int>(fl_width(label)) + 4, boxes[i]->w()) << "part " << i + 1 << " \"" << label << "\"";
    }
    EXPECT_STREQ(boxes[0]->label(), "Cell Parameters:");
    EXPECT_STREQ(boxes[4]->label(), "HKL:");
    WindowClose();
}

#endif

}  // namespace
}  // namespace gui
