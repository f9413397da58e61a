// The profile page of a phase in a pattern: the grid of the second wavelength's widths, the
// bulk buttons on the cell, and patterns that are neither constant wavelength nor time of
// flight, whose cells must be laid out as they are stored.
#include "pardit/pages/tests/pages_test_support.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Profile_Page_Layout : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    static Phase_Pattern_Slots& slots() { return Phase_Pattern_Parameters[0][0]; }
    static bool disabled(int field) {
        bool off = false;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
            if (e.int_arg("field") == field) off = e.int_arg("value") == gui::FieldDisabled;
        return off;
    }
};

// Without widths of its own the second wavelength's grid stays empty but open, so the user
// can tick the box and type them; a time-of-flight pattern has no second wavelength.
TEST_F(Profile_Page_Layout, TheSecondWavelengthGridIsClosedOnlyForTimeOfFlight) {
    struct Case {
        int uni, ratio_sign;
        bool closed;
    } const cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {1, 1, true}};
    for (const Case& k : cases) {
        Pattern_Records[0].Uni = k.uni;
        Pattern_Records[0].Ratio_Sign = k.ratio_sign;
        start_session("button 2\n");
        Dialog_Profile_Parameters(1, 1);
        EXPECT_EQ(disabled(1222), k.closed) << "Uni " << k.uni << " flag " << k.ratio_sign;
        EXPECT_EQ(disabled(1104), k.closed) << "Uni " << k.uni;
    }
    // Ticked and filled, the widths are stored with the flag.
    Pattern_Records[0].Uni = 0;
    Pattern_Records[0].Ratio_Sign = 0;
    start_session("in 143 field 1104 1\nbutton 1\n"
                  "in 143 field 1222 1 1 0.011\nin 143 field 1222 1 3 -0.012\nin 143 field 1222 1 5 0.013\nbutton 1\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some fields are undefined (1)"});
    EXPECT_EQ(Pattern_Records[0].Ratio_Sign, 1);
    EXPECT_FLOAT_EQ(slots().Value[42], 0.011f);
    EXPECT_FLOAT_EQ(slots().Value[43], -0.012f);
    EXPECT_FLOAT_EQ(slots().Value[44], 0.013f);
}

// Refine All rewrites the cell with six decimals, angles included: a typed angle keeps
// its digits through the bulk button to the OK.
TEST_F(Profile_Page_Layout, RefineAllKeepsTheTypedDigitsOfTheCellAngles) {
    auto& abc = Phase_Records[0].Pattern[0].Phase_Pattern_Cell;
    start_session("field 1378 1 7 90.12345\nfield 1378 1 1 11.987654\nbutton 1342\nbutton 1\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_TRUE(message_box_texts().empty());
    EXPECT_NEAR(abc[3], 90.12345, 2e-5);
    EXPECT_NEAR(abc[0], 11.987654, 2e-6);
    for (int k = 0; k < 6; ++k) EXPECT_NE(slots().Code[static_cast<std::size_t>(5 + k)], 0.0f) << "cell code " << k;
}

// An energy-dispersive pattern takes the time-of-flight cells; its page shows all nine
// width columns and an OK with every shown cell filled stores them.
TEST_F(Profile_Page_Layout, APatternOfAnotherKindStoresTheCellsItShows) {
    Pattern_Records[0].Uni = 2;
    for (int npr : {7, 5}) {
        Phase_Records[0].Pattern[0].Npr = npr;
        start_session("in 143 field 1381 1 17 0.75\nbutton 1\n");
        Dialog_Profile_Parameters(1, 1);
        EXPECT_TRUE(message_box_texts().empty()) << "Npr " << npr;
        EXPECT_EQ(gui::model().dialogs.size(), 0u) << "Npr " << npr;
        EXPECT_FLOAT_EQ(slots().Value[49], 0.75f) << "Npr " << npr;  // LSiz, slot 50
        EXPECT_EQ(last_column_title(1381, 17), "LSiz");
    }
}

}  // namespace
// The h, k, l of the orientation list are real spinners: a press steps the index by one.
TEST_F(Profile_Page_Layout, TheOrientationIndicesSpin) {
    Pattern_Records[0].Nor = 1;
    auto& ax = Phase_Records[0].Pattern[0].Orientation_Axes;
    ax[0] = {0.0f, 0.0f, 1.0f};
    start_session("in 287 grid 1069 1 1 up\nin 287 grid 1069 1 3 down\nin 287 grid 1069 1 3 down\nbutton 1\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_TRUE(message_box_texts().empty());
    EXPECT_FLOAT_EQ(ax[0][0], 1.0f);
    EXPECT_FLOAT_EQ(ax[0][1], 0.0f);
    EXPECT_FLOAT_EQ(ax[0][2], -1.0f);
}

}  // namespace pardit::testing
