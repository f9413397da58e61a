// The background points page: the least counts of the two interpolations, the import of a
// background file and what OK stores of the points and their codes.
#include <fstream>

#include "pardit/pages/tests/pages_test_support.h"
#include "pardit/pardit_state.h"
#include "state/pattern_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Background_Points_Page : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    static Pattern_Record& pattern() { return Pattern_Records[0]; }
    static float& intensity(int i) { return pattern().Global_Parameters[static_cast<std::size_t>(Global_First_Background - 1 + i - 1)]; }
    static float& code(int i) { return pattern().Global_Codes[static_cast<std::size_t>(Global_First_Background - 1 + i - 1)]; }
    // n points of linear interpolation (n > 0) or cubic splines (n < 0), every code 171.
    static void points(int n) {
        pattern().Nba = n;  // signed in the editor's data
        for (int i = 1; i <= std::abs(n); ++i) {
            pattern().Background_Position[static_cast<std::size_t>(i - 1)] = 10.0f * static_cast<float>(i);
            intensity(i) = 100.0f + static_cast<float>(i);
            code(i) = 171.0f;
        }
    }
    static int signed_nba() { return pattern().Nba; }
};

TEST_F(Background_Points_Page, EachInterpolationNeedsItsLeastNumberOfPoints) {
    struct Case {
        int nba;
        const char* script;
        std::vector<std::string> boxes;
        int stored;  // the signed Nba after the script
    };
    const Case cases[] = {
        // The radio button keeps the choice refused: OK takes the kind from it.
        {6, "field 1200 4\nfield 1199 1\nbutton 1\n", {"You need 5 points as minimum"}, -4},
        {6, "field 1200 5\nfield 1199 1\nbutton 1\n", {}, -5},
        {-8, "field 1198 1\nbutton 1\n", {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        points(c.nba);
        start_session(c.script);
        Dialog_Background_Points(1);
        EXPECT_EQ(message_box_texts(), c.boxes);
        EXPECT_EQ(signed_nba(), c.stored);
    }
}

TEST_F(Background_Points_Page, OkInLinearModeTakesTheBoxesAndCubicSplinesKeepTheCodes) {
    points(3);
    start_session("grid 1201 2 3 check\nbutton 1\n");
    Dialog_Background_Points(1);
    // A ticked box keeps its number (a constrained point stays constrained); an unticked one is 0.
    EXPECT_FLOAT_EQ(code(1), 171.0f);
    EXPECT_FLOAT_EQ(code(2), 0.0f);
    EXPECT_FLOAT_EQ(code(3), 171.0f);
    points(-5);
    start_session("field 1201 2 2 88.5\nbutton 1\n");
    Dialog_Background_Points(1);
    EXPECT_FLOAT_EQ(intensity(2), 88.5f);
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(code(i), 171.0f);
    EXPECT_EQ(signed_nba(), -5);
}

TEST_F(Background_Points_Page, AGridOpenedWithoutPointsStaysDisabled) {
    // Neither a new count nor an import enables the grid of a page opened with no points.
    {
        std::ofstream f("plain.bgr");
        f << "20.0 150.0\n30.0 140.0\n";
    }
    for (const std::string& script : {std::string("field 1200 4\nbutton 2\n"),
                                      "button 1506\nfile " + (fs::current_path() / "plain.bgr").string() + "\nbutton 2\n"}) {
        SCOPED_TRACE(script);
        points(0);
        start_session(script);
        Dialog_Background_Points(1);
        int state = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
            if (e.int_arg("field") == 1201) state = e.int_arg("value");
        EXPECT_EQ(state, gui::FieldDisabled);
    }
}

TEST_F(Background_Points_Page, AnImportedFileChoosesTheInterpolationByItsCodes) {
    {
        std::ofstream f("coded.bgr");
        f << "! background of the garnet\n\n  20.0  150.0\n30.0 140.0 1.0\nnot a point\n40.0 abc\n";
    }
    {
        std::ofstream f("plain.bgr");
        // Numbers are read up to the first word that is none; DOS line ends.
        f << "! background of the garnet\r\n20.0 150.0 points\r\n30.0 140.0\r\n";
    }
    // Imported and cancelled: the points stay in the data, the kind does not change.
    points(6);
    start_session("button 1506\nfile " + (fs::current_path() / "coded.bgr").string() + "\nbutton 2\n");
    Dialog_Background_Points(1);
    EXPECT_EQ(signed_nba(), 6);
    EXPECT_FLOAT_EQ(pattern().Background_Position[0], 20.0f);
    EXPECT_FLOAT_EQ(pattern().Background_Position[1], 30.0f);
    EXPECT_FLOAT_EQ(intensity(1), 150.0f);
    EXPECT_FLOAT_EQ(intensity(2), 140.0f);
    EXPECT_FLOAT_EQ(code(1), 0.0f);
    EXPECT_FLOAT_EQ(code(2), 1.0f);
    // Codes in the file: cubic splines; none: linear interpolation with fixed points.
    struct Case {
        const char* file;
        int stored;
    };
    for (const Case& c : {Case{"coded.bgr", -2}, Case{"plain.bgr", 2}}) {
        SCOPED_TRACE(c.file);
        points(6);
        start_session("button 1506\nfile " + (fs::current_path() / c.file).string() + "\nbutton 1\n");
        Dialog_Background_Points(1);
        EXPECT_TRUE(message_box_texts().empty());
        EXPECT_EQ(signed_nba(), c.stored);
        EXPECT_FLOAT_EQ(code(2), c.stored < 0 ? 1.0f : 0.0f);
    }
}

// The import starts in the shell's last folder of the file dialogs, and the help page is
// the one of the shell's help folder.
TEST_F(Background_Points_Page, TheImportStartsInTheShellsFolderAndHelpInItsHelpFolder) {
    const Editor_Settings_Record kept = Editor_Settings;
    Editor_Settings.Last_Directory = "/data/garnet   ";
    Editor_Settings.Help_Directory = "/suite/pardit_htman/   ";
    points(3);
    start_session("button 1506\nfile cancel\nbutton 9\nbutton 2\n");
    Dialog_Background_Points(1);
    Editor_Settings = kept;
    const auto chosen = gui::journal_calls("WSelectFile");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].arg("name"), "/data/garnet/*.bgr");
    const auto help = gui::journal_calls("WHelpFile");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].arg("filename"), "/suite/pardit_htman/dialog_refpatbackground.htm");
    EXPECT_EQ(signed_nba(), 3);
    // No folder yet: the working folder, not the root.
    Editor_Settings.Last_Directory = "   ";
    start_session("button 1506\nfile cancel\nbutton 2\n");
    Dialog_Background_Points(1);
    Editor_Settings = kept;
    ASSERT_EQ(gui::journal_calls("WSelectFile").size(), 1u);
    EXPECT_EQ(gui::journal_calls("WSelectFile")[0].arg("name"), "*.bgr");
}

}  // namespace
}  // namespace pardit::testing
