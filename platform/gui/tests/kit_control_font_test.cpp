// A font of one control (resource option font "<family>" <points> [bold]): the layout
// makes room for it, the headless picture draws its text at that size and bold thicker,
// faulty options are reported, and FLTK shows it in the family's face and size under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#endif

namespace gui {
namespace {

// Follows the font option through each stage. parse_resources turns small resource texts into
// templates whose sizes are compared, draw_dialog_template paints them and ink_of measures the
// painted text, WDialogLoad carries the font into the model, and the widgets of a real FLTK window
// are inspected last. That last part needs a display, so the program starts itself again under
// Xvfb with the session suite, which skips itself elsewhere.
const std::string total_label = "Sum of bond valences";

// The options follow the closing quote directly, so a caller starts them with a space; an empty
// string gives a label without a font of its own.
std::string one_label(const std::string& options) {
    return "dialog 105 \"Valence\"\n  label 1 \"" + total_label + "\"" + options + "\nend\n";
}

// The box starts inside out, so the first black pixel sets all four edges. Without ink it stays
// that way and a width taken from it means nothing, which is why pixels is checked before ratios
// are formed.
struct Ink {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    long pixels = 0;
};
Ink ink_of(const Raster& r) {
    Ink e;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if ((r.at(x, y) & 0xFFFFFF) == 0x000000) {
                e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
                ++e.pixels;
            }
    return e;
}

TEST(KitControlFont, TheControlIsLaidOutAndDrawnInItsFont) {
    const Resource_Set plain = parse_resources(one_label(""));
    const Resource_Set large = parse_resources(one_label(" font \"Arial\" 18"));
    const Resource_Set bold = parse_resources(one_label(" font \"Arial\" 18 bold"));
    for (const Resource_Set* s : {&plain, &large, &bold}) {
        // The message calls front() only when the assertion fails, so not on an empty list.
        ASSERT_TRUE(s->faults.empty()) << s->faults.front();
        ASSERT_EQ(s->dialogs.size(), 1u);
    }
    const Field_Template& p = plain.dialogs[0].fields.at(0);
    const Field_Template& l = large.dialogs[0].fields.at(0);
    const Field_Template& b = bold.dialogs[0].fields.at(0);
    EXPECT_EQ(l.font_family, "Arial");
    EXPECT_EQ(l.font_points, 18);
    EXPECT_FALSE(l.font_bold);
    EXPECT_TRUE(b.font_bold);
    EXPECT_EQ(p.font_points, 0);
    // 18 points are 24 pixels, twice the kit's 12; the dialog's own font stays the kit's.
    EXPECT_EQ(large.dialogs[0].font_size, 0);
    EXPECT_GE(l.width, static_cast<int>(total_label.size()) * 7 * 2);
    EXPECT_GE(l.height, 26);
    EXPECT_GT(b.width, l.width) << "bold is wider";
    EXPECT_TRUE(layout_faults(bold.dialogs[0]).empty()) << layout_faults(bold.dialogs[0]).front();
    const Ink ip = ink_of(draw_dialog_template(plain.dialogs[0]));
    const Ink il = ink_of(draw_dialog_template(large.dialogs[0]));
    const Ink ib = ink_of(draw_dialog_template(bold.dialogs[0]));
    ASSERT_GT(ip.pixels, 0);
    // Both edges are inclusive, hence the + 1. Ink 100 wide at the kit's size must come out 192 to
    // 208 wide. The height gets more tolerance because it spans fewer pixels, so that one pixel of
    // rounding weighs more.
    EXPECT_NEAR(static_cast<double>(il.x1 - il.x0 + 1) / (ip.x1 - ip.x0 + 1), 2.0, 0.08);
    EXPECT_NEAR(static_cast<double>(il.y1 - il.y0 + 1) / (ip.y1 - ip.y0 + 1), 2.0, 0.15);
    EXPECT_GT(ib.pixels, il.pixels * 5 / 4) << "bold strokes are thicker";
    EXPECT_LE(ib.x1, b.x + b.width) << "the bold text is whole";
    // A smaller font, smaller text; the other controls keep the dialog's.
    const Resource_Set two = parse_resources("dialog 101 \"\"\n  label 1 \"" + total_label +
                                             "\" font \"Arial\" 8\n  label 2 \"" + total_label + "\"\nend\n");
    ASSERT_TRUE(two.faults.empty()) << two.faults.front();
    // 8 points are 10.67 pixels, rounded to 11 against the kit's 12, so near that equal widths are
    // accepted.
    EXPECT_LE(two.dialogs[0].fields.at(0).width, two.dialogs[0].fields.at(1).width);
    EXPECT_EQ(two.dialogs[0].fields.at(1).font_points, 0);
}

TEST(KitControlFont, AFaultyFontIsReportedAndTheLoadedDialogKeepsIt) {
    // Sizes of 0 and 73 points are outside the accepted range, and a second font on the same
    // control is refused even though each is valid alone.
    for (const char* bad : {" font", " font \"Arial\"", " font Arial 8", " font \"Arial\" 0", " font \"Arial\" 73",
                            " font \"\" 8", " font \"Arial\" x", " font \"Arial\" 8 font \"Arial\" 9"}) {
        const Resource_Set set = parse_resources(one_label(bad));
        EXPECT_FALSE(set.faults.empty()) << bad;
    }
    reset_model();
    ASSERT_TRUE(load_resources("dialog 101 \"\"\n  text 1006 font \"Arial\" 8 bold\nend\n"));
    WDialogLoad(101);
    const Field_State* f = model().dialogs[101].field(1006);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->t.font_family, "Arial");
    EXPECT_EQ(f->t.font_points, 8);
    EXPECT_TRUE(f->t.font_bold);
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_CONTROL_FONT_FLTK_SESSION";

TEST(KitControlFont, UnderXvfbFltkShowsEachControlInItsFont) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    // The filter keeps the second process to the session suite; without it this test would run
    // there too and start a further process.
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitControlFontSession.*", status, 533);
    EXPECT_EQ(status, 0) << out;
    // A run whose test was skipped also exits with 0, so the count in the output shows that the
    // session test really ran. A test added to that suite changes the number.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// Searches depth first in child order: the first match wins, and widgets without a label are
// passed over.
Fl_Widget* find_widget(Fl_Group* g, const std::string& label) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (c->label() && label == c->label()) return c;
        if (Fl_Group* sub = c->as_group())
            if (Fl_Widget* w = find_widget(sub, label)) return w;
    }
    return nullptr;
}

TEST(KitControlFontSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources("dialog 105 \"Valence\"\n"
                               "  label 1 \"Red heading\" font \"Arial\" 18 bold\n"
                               "  label 2 \"Serif\" font \"Times New Roman\" 12\n"
                               "  label 3 \"Plain\"\n"
                               "  text 1006 \"READ CONTINUOUS\" font \"Arial\" 8 bold\n"
                               "end\n"));
    WDialogLoad(105);
    WDialogShow(Modeless);
    Fl_Window* win = nullptr;
    // Fl::wait runs the event loop, which the window needs to appear; after 100 rounds, about 2
    // seconds at most, the loop gives up and the assertion below decides.
    for (int i = 0; i < 100 && !(win && win->shown()); ++i) {
        Fl::wait(0.02);
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
            if (w->label() && std::string(w->label()) == "Valence") win = w;
    }
    ASSERT_NE(win, nullptr);
    Fl_Widget* heading = find_widget(win, "Red heading");
    Fl_Widget* serif = find_widget(win, "Serif");
    Fl_Widget* plain = find_widget(win, "Plain");
    ASSERT_TRUE(heading && serif && plain);
    // Points become pixels by 4/3: 18 gives 24, 12 gives 16, and 8 gives 10.67, rounded to 11.
    EXPECT_EQ(heading->labelsize(), 24);
    EXPECT_EQ(heading->labelfont(), FL_HELVETICA_BOLD);
    // A width of 0 on entry asks for the size without wrapping.
    int lw = 0, lh = 0;
    heading->measure_label(lw, lh);
    EXPECT_LE(lw, heading->w()) << "the heading is whole";
    EXPECT_LE(lh, heading->h());
    EXPECT_EQ(serif->labelsize(), 16);
    EXPECT_EQ(serif->labelfont(), FL_TIMES);
    EXPECT_EQ(plain->labelfont(), FL_HELVETICA);
    EXPECT_EQ(plain->labelsize(), FL_NORMAL_SIZE);
    // The text control holds its text as a value and not as a label, so find_widget would miss it.
    Fl_Input* status = nullptr;
    for (int i = 0; i < win->children() && !status; ++i)
        if (auto* in = dynamic_cast<Fl_Input*>(win->child(i)); in && std::string(in->value()) == "READ CONTINUOUS") status = in;
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->textsize(), 11);
    EXPECT_EQ(status->textfont(), FL_HELVETICA_BOLD);
    WDialogUnload();
}

#endif

}  // namespace
}  // namespace gui
