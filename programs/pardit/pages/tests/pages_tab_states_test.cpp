// The button states of the pattern and phase tabs of the refinement page for numbers
// without a tab of their own: the states still go to the current dialog, and the
// refinement page is the current dialog afterwards.
#include "pardit/pages/tests/pages_test_support.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Tab_States : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override {
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder()));
        start_session("");
        gui::WDialogLoad(104);
    }
    void TearDown() override { fs::current_path(back); }
    static int put_integer(int field) {
        int v = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPutInteger"))
            if (e.int_arg("field") == field) v = e.int_arg("value");
        return v;
    }
    static bool disabled(int field) {
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
            if (e.int_arg("field") == field && e.int_arg("value") == gui::FieldDisabled) return true;
        return false;
    }
};

TEST_F(Tab_States, APatternBeyondTheTabsStillSetsItsStatesAndLeavesTheRefinementPage) {
    struct Case {
        int pattern;
        bool states;  // the spinner of the data reduction was set
    };
    for (const Case c : {Case{8, true}, Case{Max_Patterns, true}, Case{0, false}, Case{Max_Patterns + 1, false}}) {
        SCOPED_TRACE(c.pattern);
        start_session("");
        gui::WDialogLoad(104);
        Run_Flags.NPATT = 8;
        Run_Flags.Cry = 0;
        if (c.states) {
            Pattern_Record& r = Pattern_Records[static_cast<std::size_t>(c.pattern - 1)];
            r.Ste = 5;
            r.Iwg = 2;
            r.Job = 1;
        }
        gui::WDialogSelect(124);
        int p = c.pattern;
        Show_Pattern_Tab(p);
        EXPECT_EQ(gui::model().current_dialog, 104);
        EXPECT_TRUE(gui::journal_calls("WDialogSetTab").empty());
        EXPECT_EQ(put_integer(1094), c.states ? 5 : -1);
        EXPECT_EQ(disabled(1126), c.states);
    }
}

TEST_F(Tab_States, APhaseBeyondTheTabsStillSetsItsStatesAndLeavesTheRefinementPage) {
    struct Case {
        int phase;
        bool states;  // "Atoms" was switched off for a phase of Jbt 2
    };
    for (const Case c : {Case{9, true}, Case{NPHT, true}, Case{0, false}, Case{NPHT + 1, false}}) {
        SCOPED_TRACE(c.phase);
        start_session("");
        gui::WDialogLoad(104);
        Run_Flags.Nph = 9;
        if (c.states) Phase_Records[static_cast<std::size_t>(c.phase - 1)].Jbt = 2;
        gui::WDialogSelect(263);
        int ph = c.phase;
        Show_Phase_Tab(ph);
        EXPECT_EQ(gui::model().current_dialog, 104);
        EXPECT_TRUE(gui::journal_calls("WDialogSetTab").empty());
        EXPECT_EQ(disabled(1034), c.states);
    }
}

}  // namespace
}  // namespace pardit::testing
