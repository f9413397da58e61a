// The font of a dialog's text (resource option font ["<family>"] <points> [bold]): the layout makes room
// for it, the headless picture draws the text at that size, faulty options are reported,
// and FLTK shows the text at the same size, whole, under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#endif

namespace gui {
namespace {

// The session test finds the widget by this whole text, so the label of dialog 110 below must
// match it exactly. Its 29 characters also set the least width expected of the large label.
const std::string running_label = "densmap Program is running...";

// The options follow the title's closing quote directly, so each one passed in starts with a
// blank; an empty string gives the dialog without a font option.
std::string running_dialog(const std::string& options) {
    return "dialog 107 \"\"" + options + "\n  label 1113 \"" + running_label + "\"\nend\n";
}

// The pointer points into d.fields, so the template must outlive it; null when the dialog has no
// field 1113.
const Field_Template* label_of(const Dialog_Template& d) {
    for (const Field_Template& f : d.fields)
        if (f.id == 1113) return &f;
    return nullptr;
}

// The columns and rows of a picture that hold dark text pixels.
struct Extent {
    // Inverted limits: the first dark pixel replaces all four, and a picture without one keeps x1
    // below x0, which the test checks before it divides by a width.
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
};
// Only exact black counts, whatever the top byte holds. Both ends are inclusive: dark pixels at x
// 5 and 9 give a width of 9 - 5 + 1 = 5.
Extent text_extent(const Raster& r) {
    Extent e;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if ((r.at(x, y) & 0xFFFFFF) == 0x000000) {
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
            }
    return e;
}

TEST(KitDialogFont, ALargerFontGetsRoomAndIsDrawnAtItsSize) {
    const Resource_Set plain = parse_resources(running_dialog(""));
    const Resource_Set large = parse_resources(running_dialog(" font 18"));
    ASSERT_TRUE(plain.faults.empty());
    // The streamed front() is evaluated only when the assertion fails, that is, when there is a
    // fault to show.
    ASSERT_TRUE(large.faults.empty()) << large.faults.front();
    ASSERT_EQ(large.dialogs.size(), 1u);
    // 0 stands for a dialog without a font option.
    EXPECT_EQ(plain.dialogs[0].font_size, 0);
    EXPECT_EQ(large.dialogs[0].font_size, 18);
    // 18 points at 96 pixels an inch are 24 pixels, twice the kit's 12.
    const double scale = 2.0;
    const Field_Template* a = label_of(plain.dialogs[0]);
    const Field_Template* b = label_of(large.dialogs[0]);
    ASSERT_TRUE(a && b);
    // 29 characters of 7 pixels, doubled: at least 406 pixels wide, and below at least 26 high.
    EXPECT_GE(b->width, static_cast<int>(running_label.size() * 7 * scale));
    EXPECT_GE(b->height, static_cast<int>(13 * scale));
    EXPECT_GT(large.dialogs[0].width, plain.dialogs[0].width);
    EXPECT_TRUE(layout_faults(large.dialogs[0]).empty()) << layout_faults(large.dialogs[0]).front();
    // The text drawn: as much larger as the font, across and down.
    const Extent p = text_extent(draw_dialog_template(plain.dialogs[0]));
    const Extent l = text_extent(draw_dialog_template(large.dialogs[0]));
    ASSERT_GE(p.x1, p.x0);
    ASSERT_GE(l.x1, l.x0);
    EXPECT_NEAR(static_cast<double>(l.x1 - l.x0 + 1) / (p.x1 - p.x0 + 1), scale, 0.08);
    // The looser tolerance allows for the few rows of a line of text: with 10 rows in the plain
    // picture, one row off already gives 19 / 10 = 1.9.
    EXPECT_NEAR(static_cast<double>(l.y1 - l.y0 + 1) / (p.y1 - p.y0 + 1), scale, 0.15);
    // Inside the label's box: the text is whole.
    EXPECT_GE(l.x0, b->x);
    EXPECT_LE(l.x1, b->x + b->width);
    // A smaller font, smaller text.
    const Resource_Set small = parse_resources(running_dialog(" font 7"));
    ASSERT_TRUE(small.faults.empty());
    const Extent s = text_extent(draw_dialog_template(small.dialogs[0]));
    EXPECT_LT(s.x1 - s.x0, p.x1 - p.x0);
}

TEST(KitDialogFont, TheLoadedDialogKeepsItsFontAndAFaultyOptionIsReported) {
    // parse_resources hands its result back, but load_resources and WDialogLoad work on the shared
    // model, so what earlier tests left there goes first.
    reset_model();
    ASSERT_TRUE(load_resources("dialog 108 \"Sized\" size 200 40 font 12\n  label 1 \"Text\"\nend\n"
                               "dialog 109 \"Other order\" font 12 size 200 40\n  label 1 \"Text\"\nend\n"));
    WDialogLoad(108);
    EXPECT_EQ(model().dialogs[108].font_size, 12);
    WDialogLoad(109);
    EXPECT_EQ(model().dialogs[109].font_size, 12);
    // No size, a size that is no number, one out of range and a second font option each cost the
    // whole dialog: it is not kept with a default font.
    for (const char* bad : {" font 0", " font 73", " font", " font x", " font 12 font 14", " font -3"}) {
        const Resource_Set set = parse_resources(running_dialog(bad));
        EXPECT_FALSE(set.faults.empty()) << bad;
        EXPECT_TRUE(set.dialogs.empty()) << bad;
    }
}

// A family (and bold) of the dialog is the font of the controls that have none of their own.
const std::string family_dialog = "dialog 111 \"Calculator\" font \"Courier New\" 10 bold\n"
                                  "  group 5 \"Frame\"\n    label 1 \"Cell axes\"\n  end\n"
                                  "  label 2 \"Own font\" font \"Arial\" 12\n  push 3 \"Symbol Operators\"\nend\n";

TEST(KitDialogFont, TheDialogsFamilyIsTheFontOfItsControlsWithoutOne) {
    const Resource_Set set = parse_resources(family_dialog);
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 1u);
    const Dialog_Template& d = set.dialogs[0];
    EXPECT_EQ(d.font_size, 10);
    // A label inside the group, a push button and the group itself; the nested label is found in
    // the same flat list of fields.
    for (int id : {1, 3, 5}) {
        const Field_Template* f = nullptr;
        for (const Field_Template& t : d.fields)
            if (t.id == id) f = &t;
        ASSERT_NE(f, nullptr) << id;
        EXPECT_EQ(f->font_family, "Courier New") << id;
        EXPECT_EQ(f->font_points, 10) << id;
        EXPECT_TRUE(f->font_bold) << id;
    }
    for (const Field_Template& t : d.fields)
        if (t.id == 2) {
            EXPECT_EQ(t.font_family, "Arial");
            EXPECT_EQ(t.font_points, 12);
            // A control's own font replaces the dialog's as a whole: the dialog's bold is not
            // added to Arial 12.
            EXPECT_FALSE(t.font_bold);
        }
    EXPECT_TRUE(layout_faults(d).empty()) << layout_faults(d).front();
    // Bold strokes: more ink than the same dialog at that size in the kit's own font.
    const Resource_Set plain = parse_resources("dialog 111 \"Calculator\" font 10\n  group 5 \"Frame\"\n"
                                               "    label 1 \"Cell axes\"\n  end\nend\n");
    ASSERT_TRUE(plain.faults.empty());
    // Only a font with a family is copied to the controls; with a size alone their font_points
    // stay 0 and the size is found in the dialog's font_size.
    EXPECT_EQ(plain.dialogs[0].fields.at(0).font_points, 0) << "a size alone leaves the controls the dialog's";
    auto ink = [](const Raster& r) {
        long n = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) n += (r.at(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    // The same fields and size as the plain dialog, since the further controls of family_dialog
    // would add ink of their own.
    const Resource_Set bold = parse_resources("dialog 111 \"Calculator\" font \"Courier New\" 10 bold\n  group 5 \"Frame\"\n"
                                              "    label 1 \"Cell axes\"\n  end\nend\n");
    ASSERT_TRUE(bold.faults.empty());
    // The product is taken before the division, so 1000 plain pixels ask for more than 1250 bold
    // ones; (5 / 4) in integers would be 1.
    EXPECT_GT(ink(draw_dialog_template(bold.dialogs[0])), ink(draw_dialog_template(plain.dialogs[0])) * 5 / 4);
    for (const char* bad : {" font \"\" 8", " font \"Arial\"", " font \"Arial\" 8 bold bold", " font \"Arial\" 0",
                            " font Arial 8", " font \"Arial\" 8 font 9"}) {
        const Resource_Set b = parse_resources(running_dialog(bad));
        EXPECT_FALSE(b.faults.empty()) << bad;
        EXPECT_TRUE(b.dialogs.empty()) << bad;
    }
}

#ifdef ODX_GUI_FLTK

// Set for the run under Xvfb; without it the session test skips itself, so an ordinary run of the
// tests opens no window.
constexpr const char* session_variable = "KIT_DIALOG_FONT_FLTK_SESSION";

TEST(KitDialogFont, UnderXvfbFltkShowsTheTextAtItsSizeAndWhole) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitDialogFontSession.*", status, 503);
    EXPECT_EQ(status, 0) << out;
    // A skipped test also exits with 0, so the count is checked too. A second test in
    // KitDialogFontSession would change this line of the output.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

Fl_Widget* find_label(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        // An FLTK label may be null, and it must be tested before the comparison with a string.
        if (c->label() && running_label == c->label()) return c;
        if (Fl_Group* sub = c->as_group())
            if (Fl_Widget* w = find_label(sub)) return w;
    }
    return nullptr;
}

Fl_Widget* find_text(Fl_Group* g, const char* text) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (c->label() && std::string(text) == c->label()) return c;
        if (Fl_Group* sub = c->as_group())
            if (Fl_Widget* w = find_text(sub, text)) return w;
    }
    return nullptr;
}

TEST(KitDialogFontSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(running_dialog(" font 18") + "dialog 110 \"\"\n  label 1 \"densmap Program is running...\"\nend\n"));
    int sizes[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        WDialogLoad(k == 0 ? 107 : 110);
        WDialogShow(Modeless);
        // Lets FLTK handle its events for at most 20 x 0.02 = 0.4 seconds, so that the window is
        // up before it is searched.
        for (int i = 0; i < 20; ++i) Fl::wait(0.02);
        Fl_Widget* label = nullptr;
        for (Fl_Window* w = Fl::first_window(); w && !label; w = Fl::next_window(w)) label = find_label(w);
        ASSERT_NE(label, nullptr);
        sizes[k] = label->labelsize();
        // measure_label reads the width passed in as a limit for wrapping; 0 measures the text on
        // one line.
        int lw = 0, lh = 0;
        label->measure_label(lw, lh);
        EXPECT_LE(lw, label->w()) << "the text is whole";
        EXPECT_LE(lh, label->h());
        // Both dialogs carry the same label text, so the first must be gone before the second is
        // searched for.
        WDialogUnload();
    }
    // Drawn at 24 pixels, the kit's own at 12 (or smaller, to keep it whole).
    EXPECT_EQ(sizes[0], 24);
    EXPECT_LE(sizes[1], 12);
    // The dialog's family and bold on its controls: Courier bold at 10 points, 13 pixels.
    ASSERT_TRUE(load_resources(family_dialog));
    WDialogLoad(111);
    WDialogShow(Modeless);
    Fl_Widget* axes = nullptr;
    // Stops as soon as the label is found and gives up after 100 rounds, about 2 seconds.
    for (int i = 0; i < 100 && !axes; ++i) {
        Fl::wait(0.02);
        for (Fl_Window* w = Fl::first_window(); w && !axes; w = Fl::next_window(w)) axes = find_text(w, "Cell axes");
    }
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->labelfont(), FL_COURIER_BOLD);
    // 10 points x 96 / 72 = 13.33, which becomes 13 pixels.
    EXPECT_EQ(axes->labelsize(), 13);
    int lw = 0, lh = 0;
    axes->measure_label(lw, lh);
    EXPECT_LE(lw, axes->w()) << "the bold text is whole";
    Fl_Widget* button = nullptr;
    for (Fl_Window* w = Fl::first_window(); w && !button; w = Fl::next_window(w)) button = find_text(w, "Symbol Operators");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->labelfont(), FL_COURIER_BOLD) << "a push button's caption too";
    EXPECT_EQ(button->labelsize(), 13);
    WDialogUnload();
}

#endif

}  // namespace
}  // namespace gui
