// The main window's place and flags as the program gives them, the initial texts of text
// fields in resource texts, and the field left / field entered pair of field changes, on
// the headless backend and, under Xvfb, on FLTK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "gui/core/backend.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "test_support/window_session.h"

#ifdef ODX_GUI_FLTK
#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#endif

namespace gui {
namespace {

constexpr const char* resources = R"(dialog 40 "Place and pairs"
  row
    label 1 "Setting:"
    text 5 "a,b,c;0,0,0" chars 30
  end
  text 6 chars 20
  multitext 8 "first" chars 20 lines 2
  check 7 "Write into File"
end
)";

std::vector<Journal_Entry> calls_of(const std::string& call) {
    std::vector<Journal_Entry> out;
    for (const Journal_Entry& e : journal())
        if (e.call == call) out.push_back(e);
    return out;
}

void open_place_dialog() {
    MainWindowOptions o;
    o.title = "Placed";
    o.x = 20;
    o.y = 125;
    o.flags = 3;
    WindowOpen(o);
    ASSERT_TRUE(load_resources(resources));
    WDialogLoad(40);
    WindowClientDialog(40);
    WDialogSelect(40);
}

// The next message but the repaints and resizes a window system adds.
void next_field_message(int& type, Win_Message& m) {
    do WMessage(type, m);
    while (type == Expose || type == Resize);
}

struct Pair {
    int type, win, left, entered;
};

// The messages a script gives: field items name their field as both the field left and
// the field entered, focus items the two fields the focus moves between.
void expect_script_pairs() {
    ASSERT_TRUE(set_event_script("field 7 1\nfocus 5 6\nin 40 focus 6 5\nfield 5 2a,b,c;0,0,0\ntrackbar 9 3\n"));
    const Pair want[] = {{FieldChanged, 40, 7, 7}, {FieldChanged, 40, 5, 6}, {FieldChanged, 40, 6, 5},
                         {FieldChanged, 40, 5, 5}, {FieldChanged, 40, 9, 9}};
    for (const Pair& p : want) {
        int type = 0;
        Win_Message m;
        next_field_message(type, m);
        EXPECT_EQ(type, p.type);
        EXPECT_EQ(m.win, p.win);
        EXPECT_EQ(m.value1, p.left);
        EXPECT_EQ(m.value2, p.entered);
    }
    bool checked = false;
    WDialogGetCheckBox(7, checked);
    EXPECT_TRUE(checked);
    std::string s;
    WDialogGetString(5, s);
    EXPECT_EQ(s, "2a,b,c;0,0,0");
}

TEST(KitWindowPlace, MainWindowPlaceAndFlagsAreJournalledAsGiven) {
    reset_model();
    open_place_dialog();
    auto open = calls_of("WindowOpen");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].int_arg("x"), 20);
    EXPECT_EQ(open[0].int_arg("y"), 125);
    EXPECT_EQ(open[0].int_arg("flags"), 3);
    ASSERT_TRUE(model().main.options.x.has_value());
    EXPECT_EQ(*model().main.options.x, 20);
    EXPECT_EQ(*model().main.options.flags, 3);
    WindowClose();
    // Not given: the kit places the window, and the journal line is as before.
    reset_model();
    MainWindowOptions o;
    o.title = "Anywhere";
    WindowOpen(o);
    open = calls_of("WindowOpen");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FALSE(open[0].has("x"));
    EXPECT_FALSE(open[0].has("y"));
    EXPECT_FALSE(open[0].has("flags"));
    WindowClose();
}

TEST(KitWindowPlace, TextFieldsHoldTheirResourceTextWhenLoaded) {
    reset_model();
    open_place_dialog();
    std::string s;
    WDialogGetString(5, s);
    EXPECT_EQ(s, "a,b,c;0,0,0");
    WDialogGetString(6, s);
    EXPECT_EQ(s, "");
    WDialogGetString(8, s);
    EXPECT_EQ(s, "first");
    // The text is the field's content, not a label beside it; loading again restores it.
    const Field_State* f = model().dialogs[40].field(5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->t.label, "");
    WDialogPutString(5, "2a,b,c;0,0,0");
    WDialogUnload();
    WDialogLoad(40);
    WDialogGetString(5, s);
    EXPECT_EQ(s, "a,b,c;0,0,0");
    // A label still names its control, and a check box its box.
    EXPECT_EQ(model().dialogs[40].field(7)->t.label, "Write into File");
    WindowClose();
}

TEST(KitWindowPlace, FieldChangesCarryTheFieldLeftAndTheFieldEntered) {
    reset_model();
    open_place_dialog();
    expect_script_pairs();
    // A focus item needs both fields.
    int bad = 0;
    EXPECT_FALSE(set_event_script("focus 5\n", &bad));
    EXPECT_EQ(bad, 1);
    EXPECT_FALSE(set_event_script("focus 5 x\n", &bad));
    EXPECT_EQ(bad, 1);
    WindowClose();
}

// A script line is one line: "\n" in the value of a multi-line text is a line end, in a
// one-line text it stays as typed.
TEST(KitWindowPlace, ScriptedMultiLineTextsTakeLineEnds) {
    reset_model();
    open_place_dialog();
    ASSERT_TRUE(set_event_script("field 8 1 2 3\\n4 5 6\\n\\n7\nfield 5 a\\nb\n"));
    for (int i = 0; i < 2; ++i) {
        int type = 0;
        Win_Message m;
        next_field_message(type, m);
        EXPECT_EQ(type, FieldChanged);
    }
    std::string s;
    WDialogGetString(8, s);
    EXPECT_EQ(s, "1 2 3\n4 5 6\n\n7");
    WDialogGetString(5, s);
    EXPECT_EQ(s, "a\\nb");
    WindowClose();
}

// A script joins its words by one blank: "\s" is a blank of its own, so a scripted user
// types what a user can, blanks at the start or end and several in a row; another
// backslash stays as typed.
TEST(KitWindowPlace, ScriptedTextsTakeEscapedBlanks) {
    reset_model();
    open_place_dialog();
    ASSERT_TRUE(set_event_script("field 5 \\s\\sC12\\s\nfield 6 a  \\s b\\x\nfield 8 \\sa\\n\\s\\sb\n"));
    for (int i = 0; i < 3; ++i) {
        int type = 0;
        Win_Message m;
        next_field_message(type, m);
        EXPECT_EQ(type, FieldChanged);
    }
    std::string s;
    WDialogGetString(5, s);
    EXPECT_EQ(s, "  C12 ");
    WDialogGetString(6, s);
    EXPECT_EQ(s, "a   b\\x");
    WDialogGetString(8, s);
    EXPECT_EQ(s, " a\n  b");
    WindowClose();
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_PLACE_FLTK_SESSION";

TEST(KitWindowPlace, UnderXvfbTheFltkBackendPlacesFillsAndPairs) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitWindowPlaceSession.*", status, 431);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

Fl_Widget* find_widget(Fl_Group* g, const std::function<bool(Fl_Widget*)>& is) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* w = g->child(i);
        if (is(w)) return w;
        if (Fl_Group* sub = w->as_group())
            if (Fl_Widget* found = find_widget(sub, is)) return found;
    }
    return nullptr;
}

TEST(KitWindowPlaceSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    open_place_dialog();
    Fl_Window* w = Fl::first_window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 50 && !w->shown(); ++i) Fl::wait(0.05);
    Fl::wait(0.1);
    EXPECT_EQ(w->x(), 20);
    EXPECT_EQ(w->y(), 125);
    // The initial text is in the input, not in a label.
    Fl_Widget* input = find_widget(w, [](Fl_Widget* x) {
        Fl_Input* in = dynamic_cast<Fl_Input*>(x);
        return in && std::string(in->value()) == "a,b,c;0,0,0";
    });
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->label() == nullptr || std::string(input->label()).find("a,b,c") == std::string::npos);
    // A click on the check box: a field change naming the box as left and entered.
    Fl_Widget* box = find_widget(w, [](Fl_Widget* x) {
        return dynamic_cast<Fl_Check_Button*>(x) && x->label() && std::string(x->label()) == "Write into File";
    });
    ASSERT_NE(box, nullptr);
    static_cast<Fl_Check_Button*>(box)->value(1);
    box->do_callback();
    int type = 0;
    Win_Message m;
    next_field_message(type, m);
    EXPECT_EQ(type, FieldChanged);
    EXPECT_EQ(m.value1, 7);
    EXPECT_EQ(m.value2, 7);
    // Script items give the same messages as on the headless backend.
    expect_script_pairs();
    WindowClose();
}

#endif

}  // namespace
}  // namespace gui
