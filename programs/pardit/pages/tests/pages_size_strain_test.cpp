// The size-strain page: the models it shows by the formulation and the stored codes, the
// grids reshaped by the Laue class, and what OK stores on each tab.
#include "pardit/pages/tests/pages_test_support.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Size_Strain_Page : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    static Phase_Record& phase() { return Phase_Records[0]; }
    static Phase_Pattern_Slots& slots() { return Phase_Pattern_Parameters[0][0]; }
    static void fill_slots() {
        for (int s = 18; s <= 59; ++s) slots().Value[static_cast<std::size_t>(s - 1)] = 0.001f * static_cast<float>(s);
    }
};

TEST_F(Size_Strain_Page, TheTitleAndTheAdditionalStrainParametersOfAStrainModelAboveEight) {
    phase().Str = 0;
    phase().Strain_Model = 12;
    fill_slots();
    start_session("in 244 field 1398 1 3 0.5\nbutton 1\n");
    Dialog_Size_Strain(1, 1);
    const std::string title = gui::journal_calls("WDialogTitle").at(0).arg("caption");
    EXPECT_EQ(title, "Size / Strain Information: Phase  1   Pattern 1 ");
    EXPECT_EQ(last_column_count(1398), 10);
    EXPECT_FLOAT_EQ(slots().Value[21], 0.5f);   // Str5 is parameter 22
    EXPECT_FLOAT_EQ(slots().Value[22], 0.023f);
    EXPECT_EQ(phase().Strain_Model, 9);         // the additional parameters' own code
    EXPECT_TRUE(message_box_texts().empty());
}

// The general strain parameters (the quartic formulation with no model, and the
// formulation 3) are shown on page 244 under the title "General Parameters"; the
// additional parameters of a model above eight keep the page's own title.
TEST_F(Size_Strain_Page, TheGeneralStrainParametersRetitleTheirPage) {
    struct Case {
        int str, strain;
        bool general;
    };
    const Case cases[] = {{1, 0, true}, {-1, 0, true}, {3, 0, true}, {-3, 0, true}, {0, 12, false}, {1, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.strain));
        phase().Str = c.str;
        phase().Strain_Model = c.strain;
        start_session("button 1\n");
        Dialog_Size_Strain(1, 1);
        int general = 0;
        for (const auto& call : gui::journal_calls("WDialogTitle"))
            if (call.arg("caption") == "General Parameters") {
                EXPECT_EQ(call.arg("dialog"), "244");
                ++general;
            }
        EXPECT_EQ(general, c.general ? 1 : 0);
    }
}

// Models the page has no item for (a strain model such as 3 beside Str 0, a size model or
// a formulation out of the page's range) are shown as the first item, and OK without a
// change stores the codes of the items shown: a strain model shown as "None" becomes 0,
// the additional parameters 9 (Str 0), the general ones 0. The formulation becomes that
// of the first item, 0, but for the spherical-harmonic strain formulation 4, which stays
// until another item is chosen and keeps its strain model, the Laue class of its
// harmonics; a quartic model without a Laue class (-1) stays too.
TEST_F(Size_Strain_Page, OkWithoutAChangeStoresTheCodesOfTheItemsShown) {
    struct Case {
        int str, strain, size, str_after, strain_after, size_after;
    };
    // A size model the box shows as "None" is stored as 0.
    const Case cases[] = {{7, 0, 0, 0, 0, 0},   {0, 3, 0, 0, 0, 0},  {0, 0, 5, 0, 0, 0},   {0, 3, 5, 0, 0, 0},
                          {-7, 0, 0, 0, 0, 0},  {7, 3, 0, 0, 0, 0},  {-1, 0, 0, -1, 0, 0}, {3, 0, 0, 3, 0, 0},
                          {4, 3, 0, 4, 3, 0},   {5, 0, 0, 0, 0, 0},  {0, 12, 0, 0, 9, 0},  {0, 9, 0, 0, 9, 0},
                          {0, 7, 0, 0, 7, 0},   {3, 5, 0, 3, 0, 0},  {-3, 12, 0, 0, 9, 0}, {2, 7, 0, 2, 0, 0},
                          {1, 5, 0, 1, 5, 0},   {1, -1, 0, 1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.strain) + " " + std::to_string(c.size));
        phase().Str = c.str;
        phase().Strain_Model = c.strain;
        phase().Size_Model = c.size;
        start_session("button 1\n");
        Dialog_Size_Strain(1, 1);
        EXPECT_EQ(phase().Str, c.str_after);
        EXPECT_EQ(phase().Strain_Model, c.strain_after);
        EXPECT_EQ(phase().Size_Model, c.size_after);
        EXPECT_TRUE(message_box_texts().empty());
    }
}

TEST_F(Size_Strain_Page, AQuarticFormOfTheClassOfTheStrainModelWithZerosOnTheAnisotropicGrid) {
    phase().Str = -1;
    phase().Strain_Model = 7;
    fill_slots();
    start_session("in 269 field 1402 1 3 0.75\nbutton 1\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(last_column_count(1402), 8);
    EXPECT_EQ(last_column_title(1402, 1), "S_400");
    EXPECT_EQ(last_column_title(1402, 3), "S_004");
    EXPECT_EQ(last_column_title(1402, 5), "S_112");
    EXPECT_EQ(last_column_title(1402, 7), "S_211");
    EXPECT_FLOAT_EQ(slots().Value[18], 0.75f);   // pair 2: parameter 19
    EXPECT_FLOAT_EQ(slots().Value[20], 0.021f);  // pair 4: parameter 21
    EXPECT_EQ(phase().Strain_Model, 7);
}

TEST_F(Size_Strain_Page, AnotherLaueClassReshapesTheQuarticGridAndItsCodeIsStored) {
    phase().Str = 1;
    phase().Strain_Model = 13;  // m3: two pairs of eight columns
    fill_slots();
    start_session("in 269 field 1392 5\nin 269 field 1402 1 7 0.125\nbutton 1\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(last_column_count(1402), 8);
    EXPECT_EQ(last_column_title(1402, 5), "S_220");
    EXPECT_EQ(last_column_title(1402, 7), "S_202");
    EXPECT_EQ(phase().Strain_Model, 4);
    EXPECT_FLOAT_EQ(slots().Value[20], 0.125f);
}

TEST_F(Size_Strain_Page, AnEmptyAxialComponentStopsTheOkWithTheModelAlreadySet) {
    phase().Str = 0;
    phase().Strain_Model = 0;
    start_session("in 210 field 1310 2\nin 169 field 1247 1 1 1\nin 169 field 1247 1 2\nin 169 field 1247 1 3 1\nbutton 1\nbutton 2\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Axial vector is undefined"});
    EXPECT_EQ(phase().Strain_Model, 7);
    EXPECT_FLOAT_EQ(phase().Strain_Axis[0], 1.0f);
}

TEST_F(Size_Strain_Page, RulesAreCountedUpToTheFirstIncompleteRow) {
    struct Case {
        std::string script;
        int model;
        std::vector<std::string> messages;
    } cases[] = {
        {"in 265 field 1387 3 6\nbutton 1\n", -2, {}},
        {"in 265 field 1387 2 6\nin 265 field 1387 3 6\nbutton 1\nbutton 2\n", -1, {"Incorrect number of rules"}},
        {"button 1\n", -3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(Load_Control_File("garnet"));
        phase().Size_Model = -3;
        for (int r = 0; r < 3; ++r) phase().Size_Conditions[static_cast<std::size_t>(r)].R = {1.5f, 0.0f, -1.5f, 2.0f, 1.0f};
        fill_slots();
        start_session(c.script);
        Dialog_Size_Strain(1, 1);
        EXPECT_EQ(phase().Size_Model, c.model);
        EXPECT_EQ(message_box_texts(), c.messages);
        // A stored 1.5 is shown as 2 and read back as the whole number shown.
        EXPECT_FLOAT_EQ(phase().Size_Conditions[0].R[0], 2.0f);
        EXPECT_FLOAT_EQ(phase().Size_Conditions[0].R[2], -2.0f);
    }
    const auto puts = gui::journal_calls("WGridPutCellInteger");
    ASSERT_GE(puts.size(), 3u);
    EXPECT_EQ(puts[0].int_arg("value"), 2);
    EXPECT_EQ(puts[2].int_arg("value"), -2);
}

// OK stores the model the box shows: a code it shows as "None" becomes 0, a platelet vector
// given as -1 is written 1, a Laue class keeps its code.
TEST_F(Size_Strain_Page, OkStoresTheModelTheBoxShows) {
    for (const auto& [stored, after] : {std::pair{5, 0}, std::pair{-1, 1}, std::pair{1, 1}, std::pair{0, 0}, std::pair{17, 17}}) {
        SCOPED_TRACE(stored);
        phase().Size_Model = stored;
        phase().Size_Axis = {0.0f, 0.0f, 1.0f};
        fill_slots();
        start_session("button 1\n");
        Dialog_Size_Strain(1, 1);
        EXPECT_EQ(phase().Size_Model, after);
        EXPECT_EQ(message_box_texts(), std::vector<std::string>{});
    }
    // The platelet vector is read from the three cells of its row.
    phase().Size_Model = 1;
    start_session("in 205 field 1294 1 2 0.5\nbutton 1\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_FLOAT_EQ(phase().Size_Axis[1], 0.5f);
    EXPECT_FLOAT_EQ(phase().Size_Axis[2], 1.0f);
}

TEST_F(Size_Strain_Page, SphericalHarmonicsOfAnotherClassAndTheGeneralizedSizeParameters) {
    phase().Str = 2;
    phase().Size_Model = 15;  // 2/m: nine pairs
    fill_slots();
    start_session("in 280 field 1393 9\nin 286 field 1394 1 1 0.25\nbutton 1\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(last_column_count(1391), 10);
    EXPECT_EQ(last_column_title(1391, 7), "Y43+");
    EXPECT_EQ(last_column_title(1391, 9), "Y43-");
    EXPECT_EQ(phase().Size_Model, 20);
    // The generalized size parameters are read last: p 51 holds Sz1.
    EXPECT_FLOAT_EQ(slots().Value[50], 0.25f);
    EXPECT_TRUE(message_box_texts().empty());
}

TEST_F(Size_Strain_Page, TheStrainFormulationSwitchesTheGeneralizedSizePageOff) {
    phase().Str = 3;
    fill_slots();
    start_session("field 1413 2\nin 286 field 1394 1 1 0.25\nbutton 1\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(phase().Str, 1);
    EXPECT_FLOAT_EQ(slots().Value[50], 0.051f);  // not read under a strain formulation
    bool switched_off = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
        if (e.int_arg("field") == 1394 && e.int_arg("value") == gui::FieldDisabled) switched_off = true;
    EXPECT_TRUE(switched_off);
}

TEST_F(Size_Strain_Page, CancelAfterAFailedOkKeepsTheFormulationAndTheStrainValues) {
    phase().Str = 0;
    phase().Size_Model = 0;
    fill_slots();
    start_session("field 1413 5\nin 210 field 1385 1 1 0.5\nin 134 field 1255 3\nbutton 1\nbutton 2\n");
    Dialog_Size_Strain(1, 1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Incorrect number of rules"});
    EXPECT_EQ(phase().Str, 3);
    EXPECT_FLOAT_EQ(slots().Value[17], 0.5f);
    EXPECT_EQ(phase().Size_Model, 0);
}

// The pages 169, 244, 269 of the strain models are switched on and off themselves: by the
// formulation and the stored model at the opening, and by the model box afterwards.
TEST_F(Size_Strain_Page, TheStrainModelPagesAreSwitchedOnAndOffThemselves) {
    struct Case {
        int str, strain;
        const char* moves;
        std::vector<int> on;  // pages 169, 244, 269: 1 on, 0 off, -1 never set
    };
    const Case cases[] = {
        {0, 0, "", {0, 0, 0}},
        {0, 7, "", {1, 0, 0}},
        {0, 12, "", {0, 1, 0}},
        {1, 0, "", {0, 1, 0}},
        {-1, 7, "", {0, 0, 1}},
        {3, 0, "", {0, 0, 0}},  // the general parameters shown but not editable
        {2, 0, "", {0, 0, 0}},
        {0, 0, "in 210 field 1310 2\n", {1, 0, 0}},
        {0, 0, "in 210 field 1310 4\n", {0, 0, 1}},
        {0, 7, "in 210 field 1310 3\nin 210 field 1310 1\n", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.strain) + " " + c.moves);
        phase().Str = c.str;
        phase().Strain_Model = c.strain;
        start_session(std::string(c.moves) + "button 2\n");
        Dialog_Size_Strain(1, 1);
        std::vector<int> on;
        for (int page : {169, 244, 269}) {
            int v = -1;
            for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTabState"))
                if (e.int_arg("field") == 1410 && e.int_arg("page") == page && e.arg("error").empty())
                    v = e.int_arg("value") == gui::FieldDisabled ? 0 : 1;
            on.push_back(v);
        }
        EXPECT_EQ(on, c.on);
    }
}

}  // namespace
}  // namespace pardit::testing
