/*
 * Exercises scripted dialog answers, the journal's text form, editor calls and the choice of
 * backend. Model and journal outlive a single test, so the tests that open boxes or windows begin
 * with reset_model. A dialog takes two steps: WMessageBox opens it, then WInfoDialog reads the
 * result.
 */
#include "gui/kit.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

TEST(Answers, ScriptTextsAcceptNumbersAndWords) {
    // Case does not matter, and "x" and "-3" are dropped without ending the parse.
    EXPECT_EQ(parse_answers("1, 2 yes,No;cancel  x -3 ok"), (std::vector<int>{1, 2, 1, 2, 3, 1}));
    EXPECT_TRUE(parse_answers("").empty());
    // A number beyond the int range is no answer.
    EXPECT_EQ(parse_answers("99999999999 4"), (std::vector<int>{4}));
}

TEST(Answers, OkBoxesDoNotUseTheScript) {
    reset_model();
    // Were the OKOnly box to consume an answer, q1 would get 1 and report CommonYes instead of
    // CommonNo.
    set_answers({2, 1});
    WMessageBox(OKOnly, InformationIcon, 1, "info", "t");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonOK);
    WMessageBox(YesNo, QuestionIcon, 1, "q1", "t");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonNo);
    WMessageBox(YesNo, QuestionIcon, 1, "q2", "t");
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), CommonYes);
    WMessageBox(YesNoCancel, QuestionIcon, 3, "q3", "t");  // empty script: the default button
    EXPECT_EQ(WInfoDialog(ExitButtonCommon), 3);
}

TEST(Journal, LinesEscapeTextsAndLeaveOutAbsentArguments) {
    reset_model();
    int h = 0;
    ChildWindowOptions o;
    o.height = 300;
    o.title = "Info Window";
    WindowOpenChild(h, o);
    WEditFile(" ");
    WEditPutTextPart("a\tb\\c\r\n", 1);
    ASSERT_EQ(journal().size(), 3u);
    EXPECT_EQ(journal()[0].line(), "WindowOpenChild handle=1 height=300 title=\"Info Window\"");
    EXPECT_EQ(journal()[1].line(), "WEditFile window=1 filename=\" \"");
    // Control characters and backslashes are escaped so that an entry stays on one line.
    EXPECT_EQ(journal()[2].line(), "WEditPutTextPart window=1 position=1 text=\"a\\tb\\\\c\\r\\n\"");
}

TEST(Editor, PutsTextAtAPositionOfTheCurrentWindowOnly) {
    reset_model();
    int h = 0;
    WindowOpenChild(h);
    WEditFile(" ");
    WEditPutTextPart("ac", 1);
    // Positions count from 1 and text is inserted, not overwritten: "b" at 2 turns "ac" into
    // "abc".
    WEditPutTextPart("b", 2);
    EXPECT_EQ(WInfoEditor(h, EditTextLength), 3);
    EXPECT_EQ(model().windows.at(h).text, "abc");
    WindowSelect(root_window);
    WEditPutTextPart("zz", 1);  // the root window has no editor
    EXPECT_EQ(model().windows.at(h).text, "abc");
    WindowCloseChild(h);
    // A closed handle reports length 0.
    EXPECT_EQ(WInfoEditor(h, EditTextLength), 0);
    EXPECT_EQ(WInfoScreen(ScreenHeight), 1024);
}

TEST(Backend, HeadlessIsTheDefaultAndUnknownNamesAreRefused) {
    // Without a display (tests, CI) the headless backend is the one in use.
    if (std::getenv("DISPLAY") == nullptr && std::getenv(backend_variable) == nullptr) {
        EXPECT_EQ(backend().name, "headless");
    }
    EXPECT_FALSE(select_backend("x11"));
    EXPECT_TRUE(select_backend("headless"));
    // Compares addresses, so it must be the same backend object.
    EXPECT_EQ(&backend(), &headless_backend());
}

}  // namespace
}  // namespace gui
