// Integer fields with a range (resource option or WDialogRangeInteger): a typed value
// outside it is taken as the nearer limit, as on real fields; a text that is no whole number
// is kept for the read to report; a field without a range reads every 32-bit integer. The
// same on FLTK under Xvfb, where the field (and a spinner) shows large numbers as digits.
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
#include <FL/Fl_Input.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Window.H>
#endif

namespace gui {
namespace {

constexpr const char* numors_dialog =
    "dialog 401 \"Numors\"\n"
    "  label \"Initial Numor\"\n"
    "  integer 4011 \"0\" range 0 2147483647\n"
    "  label \"Free\"\n"
    "  integer 4012 \"0\"\n"
    "  label \"Set by the program\"\n"
    "  integer 4013 \"0\"\n"
    "  label \"Plane\"\n"
    "  spinner 4014 range 1 2147483647\n"
    "end\n";

// What the user types into a field, and what the program reads back.
void type_into(int field, const std::string& text) {
    ASSERT_TRUE(set_event_script("field " + std::to_string(field) + " " + text + "\n"));
    int type = 0;
    Win_Message m;
    WMessage(type, m);
}

struct Read {
    int value;
    int error;
};
Read read_back(int field) {
    int v = -77;
    WDialogGetInteger(field, v);
    return {v, WInfoError(ErrorLast)};
}

TEST(KitIntegerRange, ATypedValueOutsideTheRangeIsTakenAsTheNearerLimit) {
    struct Case {
        int field;
        const char* typed;
        int value;  // -77: not read
        int error;
        const char* shown;
    };
    const Case cases[] = {
        {4011, "123", 123, ErrNone, "123"},
        {4011, "2147483647", 2147483647, ErrNone, "2147483647"},
        {4011, "-4", 0, ErrNone, "0"},
        {4011, "99999999999", 2147483647, ErrNone, "2147483647"},
        {4011, "-99999999999", 0, ErrNone, "0"},
        {4011, "+7", 7, ErrNone, "+7"},
        {4011, "12a", -77, ErrBadRead, "12a"},
        {4011, "1.5", -77, ErrBadRead, "1.5"},
        // Without a range: every 32-bit integer, and nothing beyond.
        {4012, "-4", -4, ErrNone, "-4"},
        {4012, "99999999999", -77, ErrBadRead, "99999999999"},
        // A range set by the program.
        {4013, "7", 5, ErrNone, "5"},
        {4013, "-6", -5, ErrNone, "-5"},
    };
    for (const Case& k : cases) {
        reset_model();
        ASSERT_TRUE(load_resources(numors_dialog));
        WDialogLoad(401);
        WDialogRangeInteger(4013, -5, 5);
        WDialogShow(Modeless);
        type_into(k.field, k.typed);
        const Read r = read_back(k.field);
        EXPECT_EQ(r.value, k.value) << k.typed;
        EXPECT_EQ(r.error, k.error) << k.typed;
        EXPECT_EQ(model().dialogs[401].field(k.field)->text, k.shown) << k.typed;
        WDialogUnload();
    }
}

// The program's own value is its business, as on real fields; the range bounds typing.
TEST(KitIntegerRange, TheProgramsOwnValueIsKeptAndAnEmptyRangeRefused) {
    reset_model();
    ASSERT_TRUE(load_resources(numors_dialog));
    WDialogLoad(401);
    WDialogRangeInteger(4013, -5, 5);
    WDialogPutInteger(4013, 50);
    EXPECT_EQ(read_back(4013).value, 50);
    WDialogRangeInteger(4012, 3, 2);
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    std::vector<std::string> faults;
    EXPECT_FALSE(load_resources("dialog 402 \"Bad\"\n  integer 4021 range 5 1\nend\n", &faults));
    EXPECT_FALSE(faults.empty());
    WDialogUnload();
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_INTEGER_RANGE_FLTK_SESSION";

TEST(KitIntegerRange, UnderXvfbTheFltkFieldKeepsTypedValuesInTheRange) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitIntegerRangeSession.*", status, 479);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// The spinners of the shown dialog, in the order of its fields.
void find_spinners(Fl_Group* g, std::vector<Fl_Spinner*>& out) {
    for (int i = 0; i < g->children(); ++i) {
        if (Fl_Spinner* s = dynamic_cast<Fl_Spinner*>(g->child(i))) out.push_back(s);
        else if (Fl_Group* c = g->child(i)->as_group()) find_spinners(c, out);
    }
}
Fl_Spinner* spinner_of(int field) {
    std::vector<Fl_Spinner*> all;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) find_spinners(w, all);
    const std::size_t k = static_cast<std::size_t>(field - 4011);
    return all.size() == 4 ? all[k] : nullptr;
}

// Types the text into the spinner's input as a user does, and leaves it.
void type_on_fltk(Fl_Spinner* s, const char* text) {
    Fl_Input* in = static_cast<Fl_Input*>(s->child(0));
    in->value(text);
    in->do_callback();
    Fl::wait(0.02);
}

TEST(KitIntegerRangeSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(numors_dialog));
    WDialogLoad(401);
    WDialogRangeInteger(4013, -5, 5);
    WDialogShow(Modeless);
    for (int i = 0; i < 20; ++i) Fl::wait(0.02);
    Fl_Spinner* ranged = spinner_of(4011);
    Fl_Spinner* free = spinner_of(4012);
    Fl_Spinner* set = spinner_of(4013);
    ASSERT_TRUE(ranged && free && set);
    struct Case {
        Fl_Spinner* s;
        int field;
        const char* typed;
        int value;
        const char* shown;
    };
    const Case cases[] = {
        {ranged, 4011, "123", 123, "123"},
        {ranged, 4011, "-4", 0, "0"},
        {ranged, 4011, "99999999999", 2147483647, "2147483647"},
        {ranged, 4011, "1234567", 1234567, "1234567"},
        {free, 4012, "-2000000000", -2000000000, "-2000000000"},
        {set, 4013, "7", 5, "5"},
    };
    for (const Case& k : cases) {
        type_on_fltk(k.s, k.typed);
        EXPECT_EQ(read_back(k.field).value, k.value) << k.typed;
        EXPECT_STREQ(static_cast<Fl_Input*>(k.s->child(0))->value(), k.shown) << k.typed;
    }
    // A spinner of whole numbers shows a large one as its digits.
    Fl_Spinner* plane = spinner_of(4014);
    ASSERT_NE(plane, nullptr);
    WDialogPutInteger(4014, 1234567);
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    EXPECT_STREQ(static_cast<Fl_Input*>(plane->child(0))->value(), "1234567");
    WDialogUnload();
}

#endif

}  // namespace
}  // namespace gui
