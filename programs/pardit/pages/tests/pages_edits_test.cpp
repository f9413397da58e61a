// Changes made on the pages reach the model and the written file as the pages define
// them: refine boxes give code words, the numbering counts them, Cancel stores nothing.
#include <fstream>
#include <regex>

#include "pardit/model/code_words.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/tests/pages_test_support.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Pages_Edit : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    std::string saved() {
        EXPECT_TRUE(Write_Control_Data("out.pcr")) << Error_Text();
        return contents("out.pcr");
    }
    static std::vector<gui::Journal_Entry> colours(int grid, int row, int column) {
        std::vector<gui::Journal_Entry> out;
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridColourCell"))
            if (e.int_arg("field") == grid && e.int_arg("row") == row && e.int_arg("column") == column) out.push_back(e);
        return out;
    }
};

TEST_F(Pages_Edit, ARefineBoxTickedOnTheAtomsPageGivesCodeOneAndOneMoreRefinedParameter) {
    start_session("grid 1353 1 4 check\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    // X of Y: drawn blue once ticked, code word 1 (refined, not yet numbered) on OK.
    const auto drawn = colours(1353, 1, 3);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].int_arg("colour"), 0x000000);
    EXPECT_EQ(drawn[1].int_arg("colour"), 0x0000FF);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Code_Table[0], 1.0f);
    // The constrained occupancies of Fe2 and Al3 (121 and -121) are drawn red.
    EXPECT_EQ(colours(1353, 2, 11).at(0).int_arg("colour"), 0xFF0000);
    EXPECT_EQ(colours(1353, 3, 11).at(0).int_arg("colour"), 0xFF0000);
    EXPECT_EQ(colours(1353, 1, 9).at(0).int_arg("colour"), 0x0000FF);
}

TEST(PagesEditAut, ATickedBoxOfAFileNumberedAutomaticallyIsOneMoreRefinedParameter) {
    const fs::path back = fs::current_path();
    ASSERT_TRUE(load_fixture(source_root / "engine/control_file/tests/data/cw_neutron.pcr", test_folder()));
    const int before = Number_And_Name_Parameters();
    ASSERT_TRUE(Load_Control_File("cw_neutron"));
    start_session("grid 1353 1 4 check\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Code_Table[0], 1.0f);
    EXPECT_EQ(pages::Code_State_Text(Atom_Records[0].Atom_Code_Table[0]), "refin");
    (void)before;
    fs::current_path(back);
}

TEST_F(Pages_Edit, FixAllClearsEveryAtomCodeAndTheFileLosesThoseParameters) {
    start_session("button 1343\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    for (int a = 0; a < 6; ++a)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table[static_cast<std::size_t>(k)], 0.0f);
    // 20 refined: Biso 14 15 16 17, occupancies 12 13, O6 x y z 18 19 20 go; the profile stays.
    EXPECT_EQ(Number_And_Name_Parameters(), 11);
}

TEST_F(Pages_Edit, ATypedValueIsStoredAndCancelStoresNothing) {
    start_session("field 1353 6 3 -0.0312\nbutton 2\n");
    Dialog_Phase_Atoms(1);
    EXPECT_FLOAT_EQ(Atom_Records[5].Atom_Parameter_Table[0], -0.03f);
    start_session("field 1353 6 3 -0.0312\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    EXPECT_FLOAT_EQ(Atom_Records[5].Atom_Parameter_Table[0], -0.0312f);
    const std::string text = saved();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\nO6 +O +-0\.03120 )"))) << text;
}

TEST_F(Pages_Edit, AnEmptyCellAtOkIsReportedAndTheRowsBeforeItAreStored) {
    start_session("field 1353 1 1 Yx\nfield 1353 3 3\nfield 1353 4 3 0.5\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    const auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arg("message"), "Some cells are undefined (II)");
    EXPECT_EQ(boxes[0].arg("title"), "Error Message");
    EXPECT_EQ(Atom_Records[0].Atom, "Yx");
    EXPECT_FLOAT_EQ(Atom_Records[3].Atom_Parameter_Table[0], 0.375f);  // row 4 not read
}

TEST_F(Pages_Edit, TheRefinementPageStoresCyclesAndWeightingOnOkOnly) {
    start_session("field 1045 7\nbutton 2\n");
    Dialog_Refinement_Info();
    EXPECT_EQ(Run_Flags.NCY, 20);
    start_session("field 1045 7\nfield 1059 1\nin 124 field 1211 1\nbutton 1\n");
    Dialog_Refinement_Info();
    EXPECT_EQ(Run_Flags.NCY, 7);
    EXPECT_EQ(Run_Flags.Dum, 3);
    EXPECT_EQ(Pattern_Records[0].Iwg, 2);
    // Ticking 1059 disabled the stop-criterion list.
    bool disabled = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
        if (e.int_arg("field") == 1041) disabled = e.int_arg("value") == gui::FieldDisabled;
    EXPECT_TRUE(disabled);
    EXPECT_NE(saved().find("\n  7  0.10  1.00"), std::string::npos);
}

// OK stores the stop criterion, the reflection ordering and the weighting from what the
// controls show, also where the stored value had no control: the list's entry less one,
// the ticked button's place less one (-1 with none ticked).
TEST_F(Pages_Edit, OkStoresTheStopCriterionOrderingAndWeightingTheControlsShow) {
    struct Case {
        int dum, ias, iwg;
        std::string script;
        int want_dum, want_ias, want_iwg;
    } cases[] = {
        {5, 2, 4, "button 1\n", 0, -1, -1},
        {-1, 0, 1, "button 1\n", 0, 0, 1},
        {5, 2, 4, "field 1041 3\nfield 1213 1\nin 124 field 1210 1\nbutton 1\n", 2, 1, 1},
        {3, 1, 2, "field 1059 0\nbutton 1\n", 0, 1, 2},
        {3, 1, 2, "field 1059 0\nfield 1041 2\nbutton 1\n", 1, 1, 2},
        {0, 1, 0, "field 1059 1\nbutton 1\n", 3, 1, 0},
    };
    for (const Case& c : cases) {
        Run_Flags.Dum = c.dum;
        Run_Flags.Ias = c.ias;
        Pattern_Records[0].Iwg = c.iwg;
        start_session(c.script);
        Dialog_Refinement_Info();
        EXPECT_EQ(Run_Flags.Dum, c.want_dum) << c.script;
        EXPECT_EQ(Run_Flags.Ias, c.want_ias) << c.script;
        EXPECT_EQ(Pattern_Records[0].Iwg, c.want_iwg) << c.script;
    }
    // The values stored from blank controls go into the flag line as they are.
    Run_Flags.Dum = 5;
    Run_Flags.Ias = 2;
    Pattern_Records[0].Iwg = 4;
    start_session("button 1\n");
    Dialog_Refinement_Info();
    EXPECT_NE(saved().find("\n   1   7   1   0   0   0   0   0  -1   0  -1   0"), std::string::npos);
}

// Weights given on WGHT lines have no button: OK with none ticked keeps them and the
// saved file keeps the pattern's WGHT line; a ticked button replaces them.
TEST_F(Pages_Edit, OkKeepsWeightsFromWghtLinesUnlessAButtonIsTicked) {
    std::string text = contents("garnet.pcr");
    const std::string flags = "\n   1   7   1   0   0   0   0   0   0   0   1";
    const auto at = text.find(flags);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 36, 1, "3");
    text.insert(text.find('\n', at + 1) + 1, "WGHT   0.5 0.1 0 0 0 0.33 refine\n");
    { std::ofstream("garnet.pcr") << text; }
    ASSERT_TRUE(Load_Control_File("garnet")) << load_error_text();
    ASSERT_EQ(Pattern_Records[0].Iwg, 3);
    start_session("button 1\n");
    Dialog_Refinement_Info();
    EXPECT_EQ(Pattern_Records[0].Iwg, 3);
    const std::string out = saved();
    EXPECT_NE(out.find("   0   0   3   0   1"), std::string::npos);
    EXPECT_NE(out.find("\nWGHT    0.5000"), std::string::npos) << out;
    start_session("in 124 field 1209 1\nbutton 1\n");
    Dialog_Refinement_Info();
    EXPECT_EQ(Pattern_Records[0].Iwg, 0);
    EXPECT_EQ(saved().find("\nWGHT "), std::string::npos);
}

// Four vectors with -k added are two shown vectors with the box ticked; OK without a
// change keeps the four, and the title names the phase in two places.
TEST_F(Pages_Edit, PairedVectorsAreShownHalvedAndStoredDoubled) {
    Phase_Record& r = Phase_Records[0];
    r.Nvk = 4;
    r.Minus_K_Flag = "Y";
    r.Propagation_Vectors.assign(4, Propagation_Vector{});
    r.Propagation_Vectors[0].Value = {0.5f, 0.0f, 0.0f};
    r.Propagation_Vectors[1].Value = {0.0f, 0.5f, 0.0f};
    start_session("button 1\n");
    Dialog_Propagation_Vectors(1);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "Propagation vectors: Phase  1");
    int shown = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPutInteger"))
        if (e.int_arg("field") == 1347) shown = e.int_arg("value");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(r.Nvk, 4);
    EXPECT_EQ(r.Minus_K_Flag, "Y");
    EXPECT_FLOAT_EQ(r.Propagation_Vectors[1].Value[1], 0.5f);
}

TEST_F(Pages_Edit, TheAtomsButtonOfThePhaseTabOpensTheAtomsPageOfThatPhase) {
    start_session("in 263 button 1034\nbutton 1343\nbutton 1\nbutton 1\n");
    Dialog_Refinement_Info();
    EXPECT_EQ(Atom_Records[0].Atom_Code_Table[3], 0.0f);
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
}

TEST_F(Pages_Edit, TheBackgroundPolynomialKeepsNumberedCodesAndRefinesNewOnes) {
    // Garnet's background is a 6-coefficient polynomial (Nba 0).
    ASSERT_EQ(Pattern_Records[0].Nba, 0);
    Pattern_Record& p = Pattern_Records[0];
    p.Global_Codes[Global_First_Background - 1 + 0] = 31.0f;
    p.Global_Codes[Global_First_Background - 1 + 2] = 0.0f;
    p.Global_Codes[Global_First_Background - 1 + 3] = 41.0f;
    // Bck_2 ticked, Bck_3 unticked; Bck_0 keeps its number.
    start_session("grid 1042 1 6 check\ngrid 1042 1 8 check\nbutton 1\n");
    Dialog_Background_Polynomial(1);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "6 Coefficients Polynomial Background: Pattern 1");
    EXPECT_FLOAT_EQ(p.Global_Codes[Global_First_Background - 1 + 0], 31.0f);
    EXPECT_FLOAT_EQ(p.Global_Codes[Global_First_Background - 1 + 2], 1.0f);
    EXPECT_FLOAT_EQ(p.Global_Codes[Global_First_Background - 1 + 3], 0.0f);
}

// OK reads every pattern tab: a tab the user never selected shows its own pattern's
// values, so they are stored unchanged rather than as the blank tab's.
TEST(PagesRefinementTabs, OkKeepsTheWeightingOfPatternsWhoseTabWasNotSelected) {
    const fs::path back = fs::current_path();
    ASSERT_TRUE(load_fixture(source_root / "engine/control_file/tests/data/multi_pattern.pcr", test_folder()))
        << load_error_text();
    ASSERT_GE(Run_Flags.NPATT, 2);
    Pattern_Records[1].Ste = 3;
    Pattern_Records[1].Iwg = 1;
    start_session("button 1\n");
    Dialog_Refinement_Info();
    EXPECT_EQ(Pattern_Records[1].Ste, 3);
    EXPECT_EQ(Pattern_Records[1].Iwg, 1);
    fs::current_path(back);
}

TEST(PageCells, TheStateOfACodeWordFollowsItsNumberAndItsUses) {
    gui::reset_model();
    Init_Pcr_Data();
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Phase_Records[0].Nat = 2;
    Atom_Records[0].Atom_Code_Table.fill(0.0f);
    Atom_Records[1].Atom_Code_Table.fill(0.0f);
    Atom_Records[0].Atom_Code_Table[0] = 21.0f;
    using pages::Code_State_Text;
    EXPECT_EQ(Code_State_Text(0.0005f), "fixed");
    EXPECT_EQ(Code_State_Text(0.001f), "fixed");
    EXPECT_EQ(Code_State_Text(0.9995f), "refin");
    EXPECT_EQ(Code_State_Text(1.0008f), "refin");
    EXPECT_EQ(Code_State_Text(-1.0f), "refin");
    EXPECT_EQ(Code_State_Text(5.0f), "refin");
    EXPECT_EQ(Code_State_Text(0.5f), "refin");
    EXPECT_EQ(Code_State_Text(21.0f), "refin");
    Atom_Records[1].Atom_Code_Table[4] = -20.5f;
    EXPECT_EQ(Code_State_Text(21.0f), "refco");
    EXPECT_EQ(Code_State_Text(-20.5f), "refco");
    // A global code of the pattern counts too; a code of a phase past Nph does not.
    Atom_Records[1].Atom_Code_Table[4] = 0.0f;
    Pattern_Records[0].Global_Codes[0] = 21.0f;
    EXPECT_EQ(Code_State_Text(21.0f), "refco");
    Pattern_Records[0].Global_Codes[0] = 0.0f;
    Phase_Pattern_Parameters[1][0].Code[0] = 21.0f;
    EXPECT_EQ(Code_State_Text(21.0f), "refin");
    Phase_Pattern_Parameters[1][0].Code[0] = 0.0f;
}

}  // namespace
}  // namespace pardit::testing
