// A dialog without a caption (resource option nocaption): no title bar and no room kept
// for one; under a window manager on FLTK the window has no frame, where a dialog with an
// empty caption still gets a title bar that the manager names for itself.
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
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#endif

namespace gui {
namespace {

const std::string start_picture = "dialog 119 nocaption\n  label 1 \"K\"\nend\n";

TEST(KitDialogCaption, NocaptionMarksTheDialogAndKeepsNoRoomForATitle) {
    const Resource_Set bare = parse_resources(start_picture);
    const Resource_Set blank = parse_resources("dialog 119 \"\"\n  label 1 \"K\"\nend\n");
    ASSERT_TRUE(bare.faults.empty()) << bare.faults.front();
    ASSERT_TRUE(blank.faults.empty());
    ASSERT_EQ(bare.dialogs.size(), 1u);
    EXPECT_FALSE(bare.dialogs[0].captioned);
    EXPECT_TRUE(bare.dialogs[0].caption.empty());
    EXPECT_TRUE(blank.dialogs[0].captioned);
    // A title bar needs room for its buttons; a dialog without one is as wide as its text.
    EXPECT_LT(bare.dialogs[0].width, blank.dialogs[0].width);
    EXPECT_TRUE(layout_faults(bare.dialogs[0]).empty());
    // With its other options, in any order.
    const Resource_Set sized = parse_resources("dialog 120 size 200 100 nocaption font 12\n  label 1 \"K\"\nend\n");
    ASSERT_TRUE(sized.faults.empty()) << sized.faults.front();
    EXPECT_FALSE(sized.dialogs[0].captioned);
    EXPECT_EQ(sized.dialogs[0].font_size, 12);
    EXPECT_EQ(sized.dialogs[0].width, 300);
}

TEST(KitDialogCaption, ACaptionTogetherWithNocaptionOrItTwiceIsAFault) {
    for (const char* head : {"dialog 119 \"Kaleidon\" nocaption", "dialog 119 nocaption nocaption",
                             "dialog 119 \"nocaption\" \"x\"", "dialog 119 nocaptions"}) {
        const Resource_Set set = parse_resources(std::string(head) + "\n  label 1 \"K\"\nend\n");
        EXPECT_FALSE(set.faults.empty()) << head;
        EXPECT_TRUE(set.dialogs.empty()) << head;
    }
    // A caption that reads "nocaption" is a caption.
    const Resource_Set quoted = parse_resources("dialog 119 \"nocaption\"\n  label 1 \"K\"\nend\n");
    ASSERT_EQ(quoted.dialogs.size(), 1u);
    EXPECT_TRUE(quoted.dialogs[0].captioned);
    EXPECT_EQ(quoted.dialogs[0].caption, "nocaption");
}

// The child style: a dialog that lives inside a window has no title bar of its own, with
// or without a caption, and keeps no room for one; the loaded dialog carries the style.
TEST(KitDialogCaption, AChildDialogHasNoTitleBarWhateverItsCaption) {
    const Resource_Set set = parse_resources(
        "dialog 101 child size 200 100 font \"MS Sans Serif\" 8\n  label 1 \"K\"\nend\n"
        "dialog 102 \"A rather long caption of a page\" child\n  label 1 \"K\"\nend\n"
        "dialog 103 \"A rather long caption of a page\"\n  label 1 \"K\"\nend\n"
        "dialog 104 nocaption child\n  label 1 \"K\"\nend\n");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 4u);
    const Dialog_Template &sized = set.dialogs[0], &named = set.dialogs[1], &framed = set.dialogs[2], &bare = set.dialogs[3];
    EXPECT_TRUE(sized.child && named.child && bare.child);
    EXPECT_FALSE(framed.child);
    EXPECT_FALSE(sized.captioned || named.captioned || bare.captioned);
    EXPECT_TRUE(framed.captioned);
    EXPECT_EQ(sized.width, 300);
    EXPECT_EQ(sized.height, 160);
    EXPECT_EQ(sized.font_size, 8);
    EXPECT_EQ(named.caption, "A rather long caption of a page");
    EXPECT_LT(named.width, framed.width) << "no room is kept for a title bar";
    for (const char* head : {"dialog 101 child child", "dialog 101 \"child\" \"x\"", "dialog 101 children"}) {
        const Resource_Set bad = parse_resources(std::string(head) + "\n  label 1 \"K\"\nend\n");
        EXPECT_FALSE(bad.faults.empty()) << head;
        EXPECT_TRUE(bad.dialogs.empty()) << head;
    }
    reset_model();
    ASSERT_TRUE(load_resources("dialog 101 \"Form\" child\n  label 1 \"K\"\nend\ndialog 108 \"About...\"\n  label 1 \"K\"\nend\n"));
    WDialogLoad(101);
    WDialogLoad(108);
    EXPECT_TRUE(model().dialogs[101].child);
    EXPECT_FALSE(model().dialogs[101].captioned);
    EXPECT_FALSE(model().dialogs[108].child);
}

TEST(KitDialogCaption, TheLoadedDialogKeepsItsLack) {
    reset_model();
    ASSERT_TRUE(load_resources(start_picture + "dialog 108 \"About...\"\n  label 1 \"K\"\nend\n"));
    WDialogLoad(119);
    EXPECT_FALSE(model().dialogs[119].captioned);
    WDialogLoad(108);
    EXPECT_TRUE(model().dialogs[108].captioned);
}

#ifdef ODX_GUI_FLTK

constexpr const char* session_variable = "KIT_DIALOG_CAPTION_FLTK_SESSION";

TEST(KitDialogCaption, UnderOpenboxTheDialogHasNoFrame) {
    if (!backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    if (!odx_test::tool_exists("openbox")) GTEST_SKIP() << "openbox is not installed";
    int status = -1;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "KitDialogCaptionSession.*", status, 521, true);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

Fl_Window* shown_window(const char* label) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->shown() && w->label() && std::string(w->label()) == label) return w;
    return nullptr;
}

// The frame's extents the window manager reports (left, right, top, bottom); false while
// it has not managed the window yet.
bool frame_extents(Fl_Window* w, long e[4]) {
    const Atom prop = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, fl_xid(w), prop, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after, &data) !=
            Success ||
        !data || n != 4) {
        if (data) XFree(data);
        return false;
    }
    for (int i = 0; i < 4; ++i) e[i] = reinterpret_cast<long*>(data)[i];
    XFree(data);
    return true;
}

TEST(KitDialogCaptionSession, OnFltk) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(backend().name, "fltk");
    reset_model();
    ASSERT_TRUE(load_resources(start_picture + "dialog 108 \"\"\n  label 1 \"K\"\nend\n"));
    long extents[2][4] = {};
    for (int k = 0; k < 2; ++k) {
        WDialogLoad(k == 0 ? 119 : 108);
        WDialogPlace(DialogAt, 200, 150);
        WDialogShow(Modeless);
        Fl_Window* w = nullptr;
        bool managed = false;
        // The manager answers in its own time: wait for its word, not for a time.
        for (int i = 0; i < 2000 && !managed; ++i) {
            Fl::wait(0.01);
            w = shown_window("");
            managed = w && frame_extents(w, extents[k]);
        }
        ASSERT_TRUE(managed) << "the window manager reports no frame of dialog " << (k == 0 ? 119 : 108);
        EXPECT_EQ(w->border(), k == 0 ? 0 : 1);
        WDialogUnload();
        for (int i = 0; i < 10; ++i) Fl::wait(0.01);
    }
    EXPECT_EQ(extents[0][2], 0) << "a title bar above the start picture";
    EXPECT_GT(extents[1][2], 10) << "the captioned dialog keeps its title bar";
}

#endif

}  // namespace
}  // namespace gui
