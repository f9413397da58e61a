// A label's alignment (resource option align left|right|centre): a label aligned right or
// centre that stands in a column of labels takes the column's width, the headless picture
// places its text by the alignment, faulty values are reported, and FLTK aligns the text
// the same way under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/kit.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#endif

namespace gui {
namespace {

// A column of two labels and their fields; the short label carries the alignment.
std::string column_dialog(const std::string& align) {
    // The option is pasted straight after the quoted text, so it must bring its own leading blank,
    // as in " align right"; an empty string leaves the label without the option. Labels 1 and 3
    // differ greatly in text length on purpose: only then can the column's width be told from the
    // short label's own.
    return "dialog 120 \"Cell\"\n"
           "  label 1 \"Cell parameters (sigmas optional):\"\n"
           "  text 2 chars 20\n"
           "  label 3 \"a:\"" + align + "\n"
           "  text 4 chars 20\n"
           "end\n";
}

// Returns a pointer into the template's own field list, valid only while that template lives and
// its list is unchanged. An unknown id gives nullptr, which callers assert on; with a repeated id
// the first field wins.
const Field_Template* field(const Dialog_Template& d, int id) {
    for (const Field_Template& f : d.fields)
        if (f.id == id) return &f;
    return nullptr;
}

// The first and last columns of dark text pixels within a box of the picture.
std::pair<int, int> ink_columns(const Raster& r, const Field_Template& f) {
    // The limits start crossed, so a box without ink returns x1 = -1 below x0 and the caller can
    // tell that no text was drawn. Both returned columns are inclusive.
    int x0 = 1 << 20, x1 = -1;
    for (int y = f.y; y < std::min(r.height, f.y + f.height); ++y)
        for (int x = f.x; x < std::min(r.width, f.x + f.width); ++x)
            if ((r.at(x, y) & 0xFFFFFF) == 0x000000) x0 = std::min(x0, x), x1 = std::max(x1, x);
    return {x0, x1};
}

TEST(KitLabelAlign, AnAlignedLabelTakesItsColumnAndItsTextStandsAsAligned) {
    struct Case {
        std::string option;
        Text_Align align;
    };
    // The row without an option expects the same as the one with "align left": left is the
    // default.
    const Case cases[] = {{"", Text_Align::left},
                          {" align left", Text_Align::left},
                          {" align right", Text_Align::right},
                          {" align centre", Text_Align::centre}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const Resource_Set set = parse_resources(column_dialog(c.option));
        // The streamed front() is evaluated only when the assertion fails, that is, when the list
        // has an entry; the same holds for the layout faults below.
        ASSERT_TRUE(set.faults.empty()) << set.faults.front();
        const Dialog_Template& d = set.dialogs.at(0);
        EXPECT_TRUE(layout_faults(d).empty()) << layout_faults(d).front();
        const Field_Template* wide = field(d, 1);
        const Field_Template* label = field(d, 3);
        const Field_Template* text = field(d, 4);
        ASSERT_TRUE(wide && label && text);
        EXPECT_EQ(label->align, c.align);
        // Both fields stand in one column, after the widest label.
        EXPECT_EQ(text->x, field(d, 2)->x);
        // The label may end exactly where the field begins but must not reach into it.
        EXPECT_LE(label->x + label->width, text->x);
        if (c.align == Text_Align::left) {
            EXPECT_LT(label->width, wide->width / 2) << "a left label keeps the width of its text";
        } else {
            EXPECT_EQ(label->x, wide->x);
            EXPECT_EQ(label->width, wide->width) << "the column's width";
        }
        const Raster r = draw_dialog_template(d);
        const auto [x0, x1] = ink_columns(r, *label);
        ASSERT_GE(x1, x0) << "no text drawn";
        // Both rooms count blank pixel columns inside the label's box. With x = 10 and width = 100
        // the last column is 109, so ink from 12 to 20 leaves 2 on the left and 89 on the right.
        const int left_room = x0 - label->x, right_room = label->x + label->width - 1 - x1;
        switch (c.align) {
            case Text_Align::left: EXPECT_LE(left_room, 4); break;
            case Text_Align::right:
                EXPECT_LE(right_room, 4);
                // The large room on the left shows that the box is wider than its text; a box
                // shrunk to the text would pass the check on the right alone.
                EXPECT_GT(left_room, 40);
                break;
            // Moving the text by one pixel changes the difference by two, so a limit of 8 allows
            // about 4 pixels off the middle.
            case Text_Align::centre: EXPECT_LE(std::abs(left_room - right_room), 8) << left_room << " " << right_room; break;
        }
    }
}

TEST(KitLabelAlign, AFaultyAlignmentIsReported) {
    // The four forms are a missing value, an unknown word, a quoted string in place of the bare
    // word, and a number. Each must drop the dialog as well as report a fault.
    for (const char* bad : {" align", " align middle", " align \"right\"", " align 3"}) {
        const Resource_Set set = parse_resources(column_dialog(bad));
        EXPECT_FALSE(set.faults.empty()) << bad;
        EXPECT_TRUE(set.dialogs.empty()) << bad;
    }
    // Only labels take it.
    const Resource_Set on_text =
        parse_resources("dialog 121 \"\"\n  label 1 \"a\"\n  text 2 chars 4 align right\nend\n");
    EXPECT_FALSE(on_text.faults.empty());
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_LABEL_ALIGN_FLTK_SESSION";

TEST(KitLabelAlign, UnderXvfbFltkAlignsTheLabelsText) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitLabelAlignSession.*", status, 504);
    EXPECT_EQ(status, 0) << out;
    // The exit status is not enough: a GoogleTest run whose only test was skipped also ends with
    // 0, but it does not print that one test passed.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// Searches depth first and returns a widget before looking at its children. A widget may have no
// label at all, so the pointer is tested before the comparison.
Fl_Widget* find_text(Fl_Group* g, const std::string& text) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (c->label() && text == c->label()) return c;
        if (Fl_Group* sub = c->as_group())
            if (Fl_Widget* w = find_text(sub, text)) return w;
    }
    return nullptr;
}

TEST(KitLabelAlignSession, OnFltk) {
    // In an ordinary run of the test program the variable is not set, and the test skips itself
    // instead of needing a display.
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    const struct {
        const char* option;
        Fl_Align align;
    } cases[] = {{"", FL_ALIGN_LEFT}, {" align right", FL_ALIGN_RIGHT}, {" align centre", FL_ALIGN_CENTER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        reset_model();
        ASSERT_TRUE(load_resources(column_dialog(c.option)));
        WDialogLoad(120);
        WDialogShow(Modeless);
        // Twenty rounds of at most 0.02 s each let FLTK handle the pending events of showing the
        // window before its widgets are measured.
        for (int i = 0; i < 20; ++i) Fl::wait(0.02);
        Fl_Widget* label = nullptr;
        Fl_Widget* wide = nullptr;
        // Both labels are looked up in the same window, and the loop ends at the first one that
        // holds "a:", so the widths compared later belong to one dialog.
        for (Fl_Window* w = Fl::first_window(); w && !label; w = Fl::next_window(w)) {
            label = find_text(w, "a:");
            wide = find_text(w, "Cell parameters (sigmas optional):");
        }
        ASSERT_TRUE(label && wide);
        // FL_ALIGN_CENTER has no bits set, so it cannot be tested with a mask of its own.
        // Comparing both side bits together makes a centred label pass only if neither is set.
        EXPECT_EQ(label->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT), c.align & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT));
        // Without this bit FLTK places a label outside its widget's box, and the box's width would
        // say nothing about where the text stands.
        EXPECT_TRUE(label->align() & FL_ALIGN_INSIDE);
        if (c.align != FL_ALIGN_LEFT) {
            EXPECT_EQ(label->w(), wide->w()) << "the column's width";
        }
        WDialogUnload();
    }
}

#endif

}  // namespace
}  // namespace gui
