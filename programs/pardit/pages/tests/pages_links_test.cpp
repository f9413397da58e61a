// The reflection-shifts page of a phase in a pattern and the constraints page of the
// main window: what they show, what OK stores, and their messages.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "pardit/model/code_words.h"
#include "pardit/model/pcr_data_model.h"
#include "pardit/pages/tests/pages_test_support.h"
#include "pardit/pardit_state.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/dimensions.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Garnet_Page : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    static Phase_Record& phase() { return Phase_Records[0]; }
    static Phase_Pattern_Slots& slots() { return Phase_Pattern_Parameters[0][0]; }
    // The last value a call gave a field (or a grid column) in the journal; -1 none.
    static int last_state(const char* call, int field, int column = -1) {
        int v = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls(call))
            if (e.int_arg("field") == field && (column < 0 || e.int_arg("column") == column)) v = e.int_arg("value");
        return v;
    }
    static std::string header(int field, int column) {
        std::string h = "<none>";
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelColumn"))
            if (e.int_arg("field") == field && e.int_arg("column") == column) h = e.arg("text");
        return h;
    }
    // The last state each tab page of the shifts page was given; none: absent.
    static std::map<int, int> page_states() {
        std::map<int, int> out;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTabState"))
            if (e.int_arg("field") == 1204) out[e.int_arg("page")] = e.int_arg("value");
        return out;
    }
    static std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const gui::Journal_Entry& e : gui::journal_calls("WMessageBox")) out.push_back(e.arg("message"));
        return out;
    }
};

// ---- Reflection shifts ----------------------------------------------------------------

using Shifts_Page = Garnet_Page;

TEST_F(Shifts_Page, UnusedShiftsOpenDisabledAndTheSwitchAloneIsStored) {
    phase().Sol = 0;
    phase().ModS = -3;
    slots().Value[37] = 0.5f;
    start_session("button 1\n");
    Dialog_HKL_Shifts(1, 1);
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    EXPECT_EQ(last_state("WDialogFieldState", 1259), gui::FieldDisabled);
    EXPECT_EQ(last_state("WDialogFieldState", 1204), gui::FieldDisabled);
    EXPECT_EQ(last_state("WDialogFieldState", 1260), gui::FieldDisabled);
    // The three tab pages are switched off; of their fields only the axis grid.
    EXPECT_EQ(page_states(), (std::map<int, int>{{130, gui::FieldDisabled}, {207, gui::FieldDisabled}, {261, gui::FieldDisabled}}));
    for (int field : {1277, 1284, 1412}) EXPECT_EQ(last_state("WDialogFieldState", field), -1) << field;
    EXPECT_EQ(phase().Sol, 0);
    EXPECT_EQ(phase().ModS, -3);
    const std::string title = gui::journal_calls("WDialogTitle").at(0).arg("caption");
    EXPECT_EQ(title, "HKL Shifts: Phase  1   Pattern 1 ");
    // Ticked: the controls come back; OK on the axis page needs the axis, and what was read
    // before the message stays stored.
    start_session("field 1386 1\nfield 1259 1 1 0.25\nfield 1259 1 3 0\nfield 1259 1 5 0\nbutton 1\nbutton 2\n");
    Dialog_HKL_Shifts(1, 1);
    EXPECT_EQ(last_state("WDialogFieldState", 1259), gui::FieldEnabled);
    EXPECT_EQ(last_state("WDialogFieldState", 1204), gui::FieldEnabled);
    EXPECT_EQ(last_state("WDialogFieldState", 1260), gui::FieldEnabled);
    EXPECT_EQ(page_states(), (std::map<int, int>{{130, gui::FieldEnabled}, {207, gui::FieldEnabled}, {261, gui::FieldEnabled}}));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Some cells are undefined in axis vector"});
    EXPECT_EQ(phase().Sol, 1);
    EXPECT_EQ(phase().ModS, -1);
    EXPECT_FLOAT_EQ(slots().Value[37], 0.25f);
    // Ticked, the rules page is reached and its grid takes input: two rules make a list.
    start_session("field 1386 1\nfield 1259 1 1 0\nfield 1259 1 3 0\nfield 1259 1 5 0\ntab 1204 207\n"
                  "in 207 field 1277 1 1 1\nin 207 field 1277 1 2 0\nin 207 field 1277 1 3 0\nin 207 field 1277 1 4 2\nin 207 field 1277 1 5 0\nin 207 field 1277 1 6 0.5\n"
                  "in 207 field 1277 2 1 0\nin 207 field 1277 2 2 1\nin 207 field 1277 2 3 0\nin 207 field 1277 2 4 2\nin 207 field 1277 2 5 1\nin 207 field 1277 2 6 0.25\n"
                  "button 1\n");
    phase().Sol = 0;
    Dialog_HKL_Shifts(1, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(phase().Sol, 1);
    EXPECT_EQ(phase().ModS, -2);
    EXPECT_EQ(phase().Shift_Conditions[1], (Shift_Condition{0, 1, 0, 2, 1}));
}

// Closed by OK or Cancel, the page hands the focus back to the refinement page (104).
TEST_F(Shifts_Page, ClosingMakesTheRefinementPageCurrentAgain) {
    for (const char* script : {"button 2\n", "button 1\n"}) {
        SCOPED_TRACE(script);
        phase().Sol = 0;
        start_session(script);
        gui::WDialogLoad(104);
        Dialog_HKL_Shifts(1, 1);
        std::string last;  // the last unload or select, with its dialog
        for (const gui::Journal_Entry& e : gui::journal())
            if (e.call == "WDialogUnload" || e.call == "WDialogSelect") last = e.call + " " + e.arg("dialog");
        EXPECT_EQ(last, "WDialogSelect 104");
        EXPECT_EQ(gui::model().current_dialog, 104);
    }
}

TEST_F(Shifts_Page, RulesAreCountedUpToTheFirstIncompleteRow) {
    phase().Sol = 1;
    phase().ModS = -3;
    phase().Shift_Conditions[0] = {1, 0, 0, 2, 0};
    phase().Shift_Conditions[1] = {0, 1, 0, 2, 0};
    phase().Shift_Conditions[2] = {0, 0, 1, 2, 0};
    for (int k = 0; k < 3; ++k) slots().Value[static_cast<std::size_t>(63 + k)] = 0.01f * static_cast<float>(k + 1);
    slots().Code[63] = 1.0f;
    // A fourth rule typed in full, refined.
    start_session("in 207 field 1277 4 1 1\nin 207 field 1277 4 2 1\nin 207 field 1277 4 3 0\nin 207 field 1277 4 4 3\n"
                  "in 207 field 1277 4 5 1\nin 207 field 1277 4 6 -0.0200\nin 207 grid 1277 4 7 check\nbutton 1\n");
    Dialog_HKL_Shifts(1, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(phase().ModS, -4);
    EXPECT_EQ(phase().Shift_Conditions[3], (Shift_Condition{1, 1, 0, 3, 1}));
    EXPECT_FLOAT_EQ(slots().Value[66], -0.02f);
    EXPECT_FLOAT_EQ(slots().Code[66], 1.0f);
    EXPECT_NE(slots().Code[63], 0.0f);  // rule 1 stays refined
    // Row 2 made incomplete: one rule is no list.
    start_session("in 207 field 1277 2 3 \nbutton 1\nbutton 2\n");
    Dialog_HKL_Shifts(1, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Insufficient number of relations"});
    EXPECT_EQ(phase().ModS, -4);
}

TEST_F(Shifts_Page, TheLaueClassChoosesTheCoefficientColumns) {
    phase().Sol = 1;
    phase().ModS = 114;
    slots().Value[63] = 0.1f;  // D2_200
    slots().Value[69] = 0.2f;  // D4_400
    slots().Value[70] = 0.3f;  // D4_220
    slots().Code[69] = 1.0f;
    start_session("button 2\n");
    Dialog_HKL_Shifts(1, 1);
    ASSERT_FALSE(gui::journal_calls("WGridColumns").empty());
    EXPECT_EQ(gui::journal_calls("WGridColumns").back().int_arg("columns"), 8);
    EXPECT_EQ(header(1412, 1), "D2_200");
    EXPECT_EQ(header(1412, 3), "D4_400");
    EXPECT_EQ(header(1412, 5), "D4_220");
    EXPECT_EQ(header(1412, 7), " ");
    EXPECT_EQ(last_state("WGridStateColumn", 1412, 7), gui::FieldDisabled);
    EXPECT_EQ(last_state("WGridStateColumn", 1412, 8), gui::FieldDisabled);
    std::vector<std::string> put;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridPutCellReal"))
        if (e.int_arg("field") == 1412) put.push_back(e.arg("column") + ":" + e.arg("value"));
    EXPECT_EQ(put, (std::vector<std::string>{"1:0.1", "3:0.2", "5:0.3"}));
    // "-1": 42 columns; then "6/m" keeps the values typed and shows 10; OK stores the
    // class and the cells in the class's order (column 3 is its second quadratic one).
    start_session("in 261 field 1284 1\nin 261 field 1412 1 3 0.5\nin 261 field 1284 12\nbutton 1\n");
    Dialog_HKL_Shifts(1, 1);
    const auto columns = gui::journal_calls("WGridColumns");
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(columns[columns.size() - 2].int_arg("columns"), 42);
    EXPECT_EQ(columns.back().int_arg("columns"), 10);
    EXPECT_EQ(header(1412, 41), "D4_031");
    EXPECT_EQ(phase().ModS, 111);
    EXPECT_FLOAT_EQ(slots().Value[64], 0.5f);   // D2_002, slot 65
    EXPECT_FLOAT_EQ(slots().Value[63], 0.1f);
    EXPECT_FLOAT_EQ(slots().Value[69], 0.3f);   // column 5: D4_400 of the class, slot 70
    EXPECT_FLOAT_EQ(slots().Value[67], 0.0f);   // slots 68, 69 not shown, not changed
}

// Moving the focus from one field to another changes no field's state.
TEST_F(Shifts_Page, LeavingAFieldForAnotherChangesNothing) {
    phase().Sol = 1;
    phase().ModS = -3;
    start_session("focus 1386 1259\nfocus 1259 1386\nin 207 focus 1277 1277\nbutton 2\n");
    Dialog_HKL_Shifts(1, 1);
    EXPECT_TRUE(gui::journal_calls("WDialogFieldState").empty());
    EXPECT_TRUE(gui::journal_calls("WDialogTabState").empty());
}

// The rule integers are spinner columns.
TEST_F(Shifts_Page, TheRuleIntegersSpin) {
    start_session("button 2\n");
    Dialog_HKL_Shifts(1, 1);
    gui::WDialogLoad(207);
    const gui::Field_State* rules = gui::model().dialogs.at(207).field(1277);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->t.spin_columns, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(rules->t.spin_ranges.empty());  // the integers of a rule may be negative
    gui::WDialogUnload();
}

TEST_F(Shifts_Page, AnAxisGivenPositiveIsStoredNegative) {
    phase().Sol = 1;
    phase().ModS = 1;
    phase().More = 0;
    phase().Shift_Axis = {0.0f, 0.0f, 1.0f};
    start_session("button 1\n");
    Dialog_HKL_Shifts(1, 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(phase().ModS, -1);
    EXPECT_FLOAT_EQ(phase().Shift_Axis[2], 1.0f);
    EXPECT_EQ(phase().More, 1);  // the line that holds the switch is written
}

// ---- Constraints ------------------------------------------------------------------------

struct Constraints_Page : Garnet_Page {
    int n = 0;
    void SetUp() override {
        Garnet_Page::SetUp();
        // Garnet's zero shift tied to the scale factor of its phase.
        float m = 0.0f;
        Split_Code_Word(slots().Code[0], n, m);
        ASSERT_GT(n, 0);
        Pattern_Records[0].Global_Codes[0] = Make_Code_Word(n, 1.0f);
    }
    static float& zero_code() { return Pattern_Records[0].Global_Codes[0]; }
    static std::vector<std::string> tree(int field) {
        std::vector<std::string> out;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTreeAdd"))
            if (e.int_arg("field") == field) out.push_back(e.arg("item") + "<" + e.arg("parent") + ">" + e.arg("text"));
        return out;
    }
    // Codes of the phase in the pattern and of the pattern that carry number k.
    static int uses(int k) {
        int count = 0;
        for (float c : slots().Code) count += c != 0.0f && static_cast<int>(std::fabs(c) + 0.5f) / 10 == k;
        for (float c : Pattern_Records[0].Global_Codes) count += c != 0.0f && static_cast<int>(std::fabs(c) + 0.5f) / 10 == k;
        return count;
    }
};

TEST_F(Constraints_Page, ASharedNumberIsAGroupOnTheTabOfEachKindItOccursIn) {
    start_session("button 2\n");
    Dialog_Constraints();
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    const std::string head = "Scale_ph1_pat1" + std::string(15, ' ') + "Factor:      1.0000";
    const std::string member = "Zero_pat1" + std::string(18, ' ') + "Factor:      1.0000";
    // Profile tab: the scale heads it; global tab: the same number, met at the zero shift.
    const std::vector<std::string> profile = tree(1447);
    ASSERT_GE(profile.size(), 2u);
    EXPECT_EQ(profile[0], "1<0>" + head);
    EXPECT_EQ(profile[1], "1001<1>" + member);
    EXPECT_EQ(tree(1446), (std::vector<std::string>{"1<0>" + head, "1001<1>" + member}));
    // Garnet's own ties: the cubic cell, and the occupancies of the mixed sites with -1.
    EXPECT_NE(std::find(profile.begin(), profile.end(), "2002<2>Cell_C_ph1_pat1            Factor:      1.0000"), profile.end());
    const std::vector<std::string> atoms = tree(1448);
    EXPECT_NE(std::find(atoms.begin(), atoms.end(), "2001<2>Occ_Al3_ph1                Factor:     -1.0000"), atoms.end());
    // No propagation vector in garnet: that tab is off, and so is its tree.
    EXPECT_EQ(last_state("WDialogFieldState", 1445), gui::FieldDisabled);
    bool tab_off = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTabState"))
        if (e.int_arg("field") == 1443 && e.int_arg("page") == 281) tab_off = e.int_arg("value") == gui::FieldDisabled;
    EXPECT_TRUE(tab_off);
}

TEST_F(Constraints_Page, ModifyChangesOnlyTheMultiplierAndCancelKeepsIt) {
    start_session("tab 1443 284\nin 284 tree 1447 1001\nbutton 1453\nfield 1444 -0.5\nbutton 1\nbutton 2\n");
    Dialog_Constraints();
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    EXPECT_FLOAT_EQ(zero_code(), -(10.0f * static_cast<float>(n) + 0.5f));
    bool relabelled = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTreeText"))
        relabelled = relabelled || (e.int_arg("item") == 1001 && e.arg("text") == "Zero_pat1" + std::string(18, ' ') + "Factor:      -0.5000");
    EXPECT_TRUE(relabelled);
}

TEST_F(Constraints_Page, DeleteOfTheLastMemberFreesItAndOkNumbersItApart) {
    start_session("tab 1443 284\nin 284 tree 1447 1001\nbutton 1455\nbutton 1\n");
    Dialog_Constraints();
    EXPECT_EQ(uses(n), 1);  // the scale alone
    int z = 0;
    float m = 0.0f;
    Split_Code_Word(zero_code(), z, m);
    EXPECT_GT(z, 0);  // a number of its own after the renumbering
    EXPECT_NE(z, n);
    EXPECT_FLOAT_EQ(m, 1.0f);
    // The group is gone from the tree filled again.
    EXPECT_EQ(gui::journal_calls("WDialogClearField").back().int_arg("field"), 1447);
}

TEST_F(Constraints_Page, AddTiesTheChosenParameterToTheHeadsNumber) {
    // The second refinable phase-and-pattern name, with factor 2, under the scale's group.
    start_session("tab 1443 284\nin 284 tree 1447 1\nbutton 1454\nfield 1046 2\nfield 1444 2.0\nbutton 1\nbutton 2\n");
    Dialog_Constraints();
    EXPECT_EQ(uses(n), 3);
    EXPECT_EQ(tree(1447).size(), 6u);
    // Add with nothing selected finds no group.
    start_session("tab 1443 284\nbutton 1454\nbutton 2\n");
    Dialog_Constraints();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Not found the Parent"});
}

TEST(ConstraintsPage, ANewFileHasNoRefinableParameterAndThePageDoesNotOpen) {
    Init_Pcr_Data();
    start_session("button 2\n");
    Dialog_Constraints();
    const auto b = gui::journal_calls("WMessageBox");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].arg("message"), "Nor refinable parameters were found!");
    EXPECT_TRUE(gui::journal_calls("WDialogLoad").empty());
}

}  // namespace
}  // namespace pardit::testing

namespace pardit::testing {
namespace {

// Pictures of the four pages and their tabs on garnet, with shifts, ties, limits and
// restraints put into the data so that every grid shows rows.
void expect_picture(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_GE(r.width, 300) << png;
    EXPECT_GE(r.height, 100) << png;
    long dark = 0, white = 0;
    for (std::uint32_t p : r.pixels) {
        dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 150;
        white += p == 0xFFFFFF;
    }
    EXPECT_GT(dark, 300) << png;
    EXPECT_GT(white, static_cast<long>(r.pixels.size()) / 200) << png;
}

TEST_F(Garnet_Page, PicturesOfTheShiftsConstraintsRestraintsAndOutputPages) {
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "page_pictures_links";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto shot = [&](int d, const std::string& name) { return "dialogsnapshot " + std::to_string(d) + " " + (dir / name).string() + "\n"; };
    std::vector<std::string> names;
    auto take = [&](const std::string& script, std::initializer_list<const char*> files) {
        start_session(script + "button 2\n");
        for (const char* f : files) names.push_back(f);
    };
    phase().Sol = 1;
    phase().ModS = 114;
    slots().Value[63] = 0.0125f;
    slots().Code[63] = 1.0f;
    take(shot(199, "shifts_laue.png") + "tab 1204 207\n" + shot(199, "shifts_rules.png") + "tab 1204 130\n" + shot(199, "shifts_axis.png"),
         {"shifts_laue.png", "shifts_rules.png", "shifts_axis.png"});
    Dialog_HKL_Shifts(1, 1);
    int n = 0;
    float m = 0.0f;
    Split_Code_Word(slots().Code[0], n, m);
    Pattern_Records[0].Global_Codes[0] = Make_Code_Word(n, -0.5f);
    take(shot(129, "constraints_global.png") + "tab 1443 285\nin 285 tree 1448 2\n" + shot(129, "constraints_atoms.png") +
             "tab 1443 284\nin 284 tree 1447 1\nbutton 1454\n" + shot(246, "constraints_choice.png") + "button 2\n",
         {"constraints_global.png", "constraints_atoms.png", "constraints_choice.png"});
    Dialog_Constraints();
    // Two limits, a linear restraint, two distances and an angle on the phase.
    Run_Flags.Nre = 2;
    for (auto* a : {&ILI, &JPOUT}) a->data.resize(static_cast<std::size_t>(std::max<int>(MaxPARAM, 10))), a->allocated = true;
    for (auto* a : {&DVX, &VX, &VLIM1, &VLIM2}) a->data.resize(static_cast<std::size_t>(std::max<int>(MaxPARAM, 10))), a->allocated = true;
    ILI[0] = n + 1, ILI[1] = n;
    VLIM1[static_cast<std::size_t>(n)] = 0.0f, VLIM2[static_cast<std::size_t>(n)] = 1.0f, VLIM1[static_cast<std::size_t>(n - 1)] = 0.01f, VLIM2[static_cast<std::size_t>(n - 1)] = 0.05f;
    DVX[0] = 0.1f, JPOUT[1] = 1;
    Run_Flags.NLI = 1;
    Run_Flags.Linear_Restraints[0] = {"OccSum", 2, 1.0f, 0.01f, {1.0f, 1.0f}, {1, n}};
    Phase_Record& r = phase();
    r.Dis = 2;
    r.Distance_Restraints = {Distance_Restraint{"Fe2", "O1", 3, {0.5f, 0.0f, 0.25f}, 2.01f, 0.01f}, Distance_Restraint{"Al3", "O1", -27, {}, 1.93f, 0.02f}};
    r.Ang = 1;
    r.Angle_Restraints = {Angle_Restraint{"O1", "Fe2", "O1", {1, 5}, {}, 109.5f, 0.5f}};
    take(shot(139, "restraints_limits.png") + "tab 1508 296\n" + shot(139, "restraints_linear.png") + "tab 1508 297\n" +
             shot(139, "restraints_distances.png") + "tab 1508 311\n" + shot(139, "restraints_angles.png") + "tab 1508 312\n" +
             shot(139, "restraints_moments.png"),
         {"restraints_limits.png", "restraints_linear.png", "restraints_distances.png", "restraints_angles.png", "restraints_moments.png"});
    Dialog_Restraints_Relations();
    r.Jdi = 4;
    r.BVS_Switch = "BVS";
    r.N_cations = 2, r.N_anions = 1, r.Tolerance = 15.0f, r.Max_dst = 3.2f, r.Max_dst_Angles = 2.5f;
    r.Cation_Names[0] = "FE+3", r.Cation_Names[1] = "AL+3", r.Anion_Names[0] = "O-2";
    take(shot(326, "output_general.png") + "in 108 tab 1551 340\n" + shot(326, "output_general_sim.png") + "tab 1550 327\n" +
             shot(326, "output_patterns.png") + "in 327 tab 1552 157\n" + shot(326, "output_patterns_hkl.png") +
             "in 327 tab 1552 315\n" + shot(326, "output_patterns_sav.png") + "tab 1550 328\n" + shot(326, "output_phases.png") +
             "in 328 tab 1553 318\n" + shot(326, "output_phases_distances.png") + "in 328 tab 1553 317\n" + shot(326, "output_phases_atm.png"),
         {"output_general.png", "output_general_sim.png", "output_patterns.png", "output_patterns_hkl.png", "output_patterns_sav.png",
          "output_phases.png", "output_phases_distances.png", "output_phases_atm.png"});
    Dialog_Output();
    for (const std::string& f : names) expect_picture(dir / f);
    std::cout << "pictures in " << dir.string() << "\n";
}

}  // namespace
}  // namespace pardit::testing

namespace pardit::testing {
namespace {

// ---- Output -------------------------------------------------------------------------------

using Output_Page = Garnet_Page;

TEST_F(Output_Page, OnePatternLocksTheOtherColumnsAndTheFlagsFollowTheBoxes) {
    Pattern_Record& q = Pattern_Records[0];
    q.Ioc = 2;
    Run_Flags.Rpa = 0;
    // Row 5 of the first column unticked clears row 6 with it; the summary box replaces the CIF one.
    start_session("in 332 grid 1514 5 1 check\nin 326 field 1020 1\nin 326 field 1019 1\nin 326 button 1\n");
    Dialog_Output();
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    EXPECT_EQ(header(1514, 1), "1");
    EXPECT_EQ(header(1514, 2), "-");
    EXPECT_EQ(header(1514, 7), "-");
    EXPECT_EQ(last_state("WGridStateColumn", 1514, 7), gui::FieldReadOnly);
    EXPECT_EQ(last_state("WDialogFieldState", 1299), -1);  // one pattern: the layout box stays on
    EXPECT_EQ(q.Ioc, 0);
    EXPECT_EQ(Run_Flags.Rpa, 1);
    bool cif_cleared = false, sav_off = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPutCheckBox"))
        cif_cleared = cif_cleared || (e.int_arg("field") == 1020 && e.int_arg("value") == 0);
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
        sav_off = sav_off || (e.int_arg("field") == 1525 && e.int_arg("value") == gui::FieldDisabled && e.arg("error").empty());
    EXPECT_TRUE(cif_cleared);
    EXPECT_TRUE(sav_off);
}

// The classical-layout box of a one-pattern file shows the file's flag as it is, whatever
// the title; left as shown, OK keeps flag and title.
TEST_F(Output_Page, TheClassicalLayoutBoxShowsTheFlag) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        Run_Flags.NPATT = 1;
        Single_Pattern_Layout() = flag;
        Run_Flags.Title = "Garnet at room temperature";
        start_session("in 326 button 1\n");
        Dialog_Output();
        bool shown = false;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPutCheckBox"))
            if (e.int_arg("field") == 1299) shown = e.int_arg("value") != 0;
        EXPECT_EQ(shown, flag);
        EXPECT_EQ(Single_Pattern_Layout(), flag);
        // The box ticked at OK puts "COMM " before a title that lacks it.
        EXPECT_EQ(Run_Flags.Title, flag ? "COMM Garnet at room temperature" : "Garnet at room temperature");
    }
}

// With two patterns the layout box is disabled and unchecked: OK clears the flag and a
// "COMM " title loses it; the file written keeps its two patterns and opens again.
TEST(Output_Page_Patterns, TwoPatternsDropCommFromTheTitleAndTheFileOpensAgain) {
    const fs::path back = fs::current_path();
    ASSERT_TRUE(load_fixture(source_root / "engine/control_file/tests/data/multi_pattern.pcr", test_folder()))
        << load_error_text();
    ASSERT_EQ(Run_Flags.NPATT, 2);
    Run_Flags.Title = "COMM Lead sulfate, X-rays and neutrons together";
    start_session("in 326 button 1\n");
    Dialog_Output();
    EXPECT_EQ(Run_Flags.Title, "Lead sulfate, X-rays and neutrons together");
    EXPECT_FALSE(Single_Pattern_Layout());
    ASSERT_TRUE(Write_Control_Data("two.pcr")) << Error_Text();
    ASSERT_TRUE(Load_Control_File("two")) << load_error_text();
    EXPECT_EQ(Run_Flags.NPATT, 2);
    EXPECT_FALSE(Single_Pattern_Layout());
    EXPECT_EQ(odx::ftext::trim_right(Run_Flags.Title), "Lead sulfate, X-rays and neutrons together");
    fs::current_path(back);
}

// The sub-tabs that have no use are switched off themselves: the reflections list while
// the summary or the CIF is asked for, the overlapped peaks without a phase of type 2, the
// distances and atoms without atoms.
TEST_F(Output_Page, SubTabsWithoutUseAreSwitchedOff) {
    auto tab_state = [](int tab, int page) {
        int v = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTabState"))
            if (e.int_arg("field") == tab && e.int_arg("page") == page && e.arg("error").empty()) v = e.int_arg("value");
        return v;
    };
    Run_Flags.Rpa = 1;
    phase().Jbt = 0;
    start_session("in 326 button 2\n");
    Dialog_Output();
    EXPECT_EQ(tab_state(1552, 315), gui::FieldDisabled);
    EXPECT_EQ(tab_state(1553, 250), gui::FieldDisabled);
    EXPECT_EQ(tab_state(1553, 318), -1);
    EXPECT_EQ(tab_state(1553, 317), -1);
    // Both boxes clear: the list is back.
    start_session("in 326 field 1019 0\nin 326 button 2\n");
    Dialog_Output();
    EXPECT_EQ(tab_state(1552, 315), gui::FieldEnabled);
    // No atoms: no distances and no atom files.
    Run_Flags.Rpa = 0;
    phase().Nat = 0;
    start_session("in 326 button 2\n");
    Dialog_Output();
    EXPECT_EQ(tab_state(1552, 315), -1);
    EXPECT_EQ(tab_state(1553, 318), gui::FieldDisabled);
    EXPECT_EQ(tab_state(1553, 317), gui::FieldDisabled);
}

TEST_F(Output_Page, APlotRowStoresItsLimitsAndOneOptionPerColumn) {
    Pattern_Record& q = Pattern_Records[0];
    q.Prf = -3;
    q.Ls2 = 1;
    // The screen plot of pattern 1 from 10 to 120; the HKL option 3 ticked over option 1.
    start_session("in 352 grid 1526 1 1 check\nin 352 field 1526 1 2 10\nin 352 field 1526 1 3 120\n"
                  "in 157 grid 1519 1 1 check\nin 157 grid 1519 3 1 check\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(q.Ls2, 4);
    EXPECT_FLOAT_EQ(q.Plot_Range_Min, 10.0f);
    EXPECT_FLOAT_EQ(q.Plot_Range_Max, 120.0f);
    EXPECT_EQ(q.Hkl, 3);
    EXPECT_EQ(q.Prf, 1);  // -3 is shown as "ZENTREL", the first option, and stored as such
    start_session("in 141 grid 1520 2 1 check\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(q.Prf, 2);
}

TEST_F(Output_Page, DistancesAndBondValencesOfAPhase) {
    Phase_Record& r = phase();
    r.Jdi = 0;
    r.More = 0;
    // GC and BVS ticked, then the counts raised: the grid takes cation and anion columns.
    start_session("in 318 grid 1524 1 1 check\nin 318 grid 1524 1 4 check\nin 318 field 1524 1 2 3.1\nin 318 field 1524 1 3 2.6\n"
                  "in 318 field 1524 1 5 2\nin 318 field 1524 1 6 1\nin 318 field 1524 1 7 12.5\n"
                  "in 318 field 1524 1 8 FE+3\nin 318 field 1524 1 9 AL+3\nin 318 field 1524 1 10 O-2\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(gui::journal_calls("WGridColumns").back().int_arg("columns"), 10);
    EXPECT_EQ(r.Jdi, 3);
    EXPECT_EQ(r.BVS_Switch, "BVS");
    EXPECT_FLOAT_EQ(r.Max_dst, 3.1f);
    EXPECT_EQ(r.N_cations, 2);
    EXPECT_EQ(r.N_anions, 1);
    EXPECT_EQ(r.Cation_Names[1], "AL+3");
    EXPECT_EQ(r.Anion_Names[0], "O-2");
    EXPECT_EQ(r.More, 1);
    // A row of the atoms grid on the same phase overrides Jdi.
    start_session("in 317 grid 1522 3 1 check\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(r.Jdi, 2);
    EXPECT_EQ(r.BVS_Switch, "BVS");
}

// On opening, the two distance cells of a phase are open only when its Jdi is 3 or 4; a "BVS"
// marker alone ticks its box and leaves them read-only until a box is ticked on the page.
TEST_F(Output_Page, TheDistanceCellsOpenWithJdiThreeOrFour) {
    Phase_Record& r = phase();
    auto distance_state = [] {
        int v = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridStateCell"))
            if (e.int_arg("field") == 1524 && e.int_arg("row") == 1 && e.int_arg("column") == 2) v = e.int_arg("value");
        return v;
    };
    const struct {
        int Jdi;
        const char* marker;
        int state;
    } cases[] = {
        {3, "   ", gui::FieldEnabled}, {4, "   ", gui::FieldEnabled},  {4, "BVS", gui::FieldEnabled},
        {0, "BVS", gui::FieldReadOnly}, {1, "BVS", gui::FieldReadOnly}, {0, "   ", gui::FieldReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Jdi) + " '" + c.marker + "'");
        r.Jdi = c.Jdi;
        r.BVS_Switch = c.marker;
        start_session("button 2\n");
        Dialog_Output();
        EXPECT_EQ(distance_state(), c.state);
    }
    // A tick of "GC" opens them.
    r.Jdi = 0;
    r.BVS_Switch = "BVS";
    start_session("in 318 grid 1524 1 1 check\nbutton 2\n");
    Dialog_Output();
    EXPECT_EQ(distance_state(), gui::FieldEnabled);
}

// The cation and anion counts are spinners: a press of the up button of "N. Cations"
// adds a cation column at once, and OK stores the count.
TEST_F(Output_Page, TheIonCountsSpin) {
    Phase_Record& r = phase();
    r.Jdi = 4;
    r.BVS_Switch = "BVS";
    r.N_cations = 1;
    r.N_anions = 1;
    r.Cation_Names[0] = "FE+3";
    r.Anion_Names[0] = "O-2";
    start_session("in 318 grid 1524 1 5 up\nin 318 field 1524 1 9 AL+3\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(gui::journal_calls("WGridColumns").back().int_arg("columns"), 10);
    EXPECT_EQ(r.N_cations, 2);
    EXPECT_EQ(r.Cation_Names[0], "FE+3");
    EXPECT_EQ(r.Cation_Names[1], "AL+3");
    EXPECT_EQ(r.Anion_Names[0], "O-2");
}

TEST_F(Output_Page, TheLayoutBoxAddsOrDropsTheTitlesComm) {
    Run_Flags.Title = "COMM Garnet sample";
    Single_Pattern_Layout() = true;
    start_session("field 1299 0\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(Run_Flags.Title, "Garnet sample");
    EXPECT_FALSE(Single_Pattern_Layout());
    start_session("field 1299 1\nbutton 1\n");
    Dialog_Output();
    EXPECT_EQ(Run_Flags.Title, "COMM Garnet sample");
    EXPECT_TRUE(Single_Pattern_Layout());
}

// ---- Relations and restraints ---------------------------------------------------------------

struct Restraints_Page_Test : Garnet_Page {
    int n = 0;
    // The last state a page of the restraints tabs was given; -1 none.
    static int tab_state(int page) {
        int v = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogTabState"))
            if (e.int_arg("field") == 1508 && e.int_arg("page") == page) v = e.int_arg("value");
        return v;
    }
    void SetUp() override {
        Garnet_Page::SetUp();
        float m = 0.0f;
        Split_Code_Word(slots().Code[0], n, m);
        ASSERT_GT(n, 0);
        for (auto* a : {&ILI, &JPOUT}) a->data.resize(static_cast<std::size_t>(std::max(MaxPARAM, 10))), a->allocated = true;
        for (auto* a : {&DVX, &VX, &VLIM1, &VLIM2}) a->data.resize(static_cast<std::size_t>(std::max(MaxPARAM, 10))), a->allocated = true;
        phase().Dis = 1;
        phase().Distance_Restraints = {Distance_Restraint{"Fe2", "O1", 3, {0.5f, 0.0f, 0.25f}, 2.01f, 0.01f}};
    }
};

// A linear restraint takes 0 to 10 coefficients and an identifier of 8 characters: a count
// of 11 is an undefined field, and what is typed beyond the eighth letter is not taken.
TEST_F(Restraints_Page_Test, ALinearRestraintTakesAtMostTenCoefficientsAndEightLetters) {
    struct Case {
        const char* typed;
        int terms;
        bool refused;
    } const cases[] = {{"1", 1, false}, {"11", 2, true}, {"0", 0, false}, {"-1", 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        Run_Flags.NLI = 1;
        Run_Flags.Linear_Restraints[0] = {"OccSum", 2, 1.0f, 0.01f, {1.0f, 1.0f}, {n, n}};
        start_session(std::string("in 296 field 1427 1 2 ") + k.typed + "\nin 139 button 1\nin 139 button 2\n");
        Dialog_Restraints_Relations();
        EXPECT_EQ(boxes(), k.refused ? std::vector<std::string>{"There are some fields undefined"} : std::vector<std::string>{});
        EXPECT_EQ(Run_Flags.Linear_Restraints[0].N_Terms, k.terms);
    }
    Run_Flags.Linear_Restraints[0] = {"OccSum", 2, 1.0f, 0.01f, {1.0f, 1.0f}, {n, n}};
    start_session("in 296 field 1427 1 1 OccupancySum\nin 139 button 1\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Name, "Occupanc");
}

TEST_F(Restraints_Page_Test, TwoLimitRowsOfOneParameterShareItsLimitsAndTheLaterWins) {
    Run_Flags.Nre = 2;
    ILI[0] = n, ILI[1] = n;
    NAMPAR[static_cast<std::size_t>(n - 1)] = "Scale";  // as the limit lines of a file name it
    start_session("in 294 field 1215 1 2 0.001\nin 294 field 1215 2 2 0.002\nin 294 field 1215 2 3 0.09\nbutton 1\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    EXPECT_EQ(Run_Flags.Nre, 2);
    EXPECT_EQ(ILI[0], n);
    EXPECT_FLOAT_EQ(VLIM1[static_cast<std::size_t>(n - 1)], 0.002f);
    EXPECT_FLOAT_EQ(VLIM2[static_cast<std::size_t>(n - 1)], 0.09f);
    // A new count: every "Variable" blank, the other cells kept; a blank one names no
    // parameter, and OK says so and stays open, the count read already stored.
    start_session("in 294 field 1214 3\nin 139 button 1\nin 139 button 2\n");
    Dialog_Restraints_Relations();
    int blanked = 0;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridPutCellOption"))
        blanked += e.int_arg("field") == 1215 && e.int_arg("value") == 1;
    EXPECT_EQ(blanked, 3);
    EXPECT_EQ(boxes(), std::vector<std::string>{"There are some fields undefined"});
    EXPECT_EQ(Run_Flags.Nre, 3);
}

// A row's "Variable" shows the entry of its parameter's name, and the blank entry when the
// name matches none; a blank left as shown keeps the row's parameter on OK.
TEST_F(Restraints_Page_Test, AVariableWhoseNameMatchesNoEntryIsShownBlankAndKeptOnOk) {
    // The name of parameter n as a limit line of the file gives it (eight letters at most).
    struct Case {
        const char* stored_name;
        bool blank;
    } const cases[] = {{"Scale", false}, {"Scale_ol", true}, {"", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored_name);
        NAMPAR[static_cast<std::size_t>(n - 1)] = k.stored_name;
        Run_Flags.Nre = 1;
        ILI[0] = n;
        Run_Flags.NLI = 1;
        Run_Flags.Linear_Restraints[0] = {"OccSum", 1, 1.0f, 0.01f, {1.0f}, {n}};
        start_session("button 1\n");
        Dialog_Restraints_Relations();
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        int variables = 0;  // the limit's and the restraint's first
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridPutCellOption")) {
            if (e.int_arg("field") != 1215 && e.int_arg("field") != 1427) continue;
            ++variables;
            if (k.blank) EXPECT_EQ(e.int_arg("value"), 1) << e.line();
            else EXPECT_GT(e.int_arg("value"), 1) << e.line();
        }
        EXPECT_EQ(variables, 2);
        EXPECT_EQ(ILI[0], n);
        EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[0], n);
    }
}

// A limit's step is shown and stored as it is; a parameter's flag VX (a negative step in the
// file) is kept by the page.
TEST_F(Restraints_Page_Test, ALimitStepIsStoredAsTypedAndKeepsTheFlagOfItsParameter) {
    struct Case {
        const char* script;
        float step;
    } const cases[] = {{"button 1\n", 0.5f}, {"in 294 field 1215 1 4 0.25\nbutton 1\n", 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run_Flags.Nre = 1;
        ILI[0] = n;
        DVX[0] = 0.5f, VX[0] = 1.0f;
        start_session(c.script);
        Dialog_Restraints_Relations();
        std::string shown;
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridPutCellReal"))
            if (e.int_arg("field") == 1215 && e.int_arg("column") == 4) shown = e.arg("value");
        EXPECT_EQ(shown, "0.5");
        EXPECT_FLOAT_EQ(DVX[0], c.step);
        EXPECT_FLOAT_EQ(VX[0], 1.0f);
    }
}

// A tab that fails keeps what was read before the failure: the count and the earlier rows.
TEST_F(Restraints_Page_Test, ADistanceTabThatFailsKeepsTheRowsReadBeforeIt) {
    start_session("in 297 field 1256 2\nin 297 field 1320 1 6 2.22\nbutton 1\nbutton 2\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Option no valid"});
    EXPECT_EQ(phase().Dis, 2);
    EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Distance, 2.22f);
}

// The focus moving from a count spinner into its grid is no change of the count: the
// rows keep their "Variable" choices and OK stores them.
TEST_F(Restraints_Page_Test, TheFocusLeavingACountSpinnerKeepsTheVariables) {
    Run_Flags.Nre = 1;
    ILI[0] = n;
    Run_Flags.NLI = 1;
    Run_Flags.Linear_Restraints[0] = {"OccSum", 1, 1.0f, 0.01f, {1.0f}, {n}};
    start_session("in 294 focus 1214 1215\nin 296 focus 1371 1427\nbutton 1\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    EXPECT_EQ(ILI[0], n);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[0], n);
    int relabelled = 0;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridRows")) relabelled += e.int_arg("field") == 1215 || e.int_arg("field") == 1427;
    EXPECT_EQ(relabelled, 2);  // the rows given when the page opens, and no more
}

TEST_F(Restraints_Page_Test, ALinearRestraintLocksThePairsBeyondItsCoefficients) {
    Run_Flags.NLI = 1;
    Run_Flags.Linear_Restraints[0] = {"OccSum", 2, 1.0f, 0.01f, {1.0f, 1.0f}, {n, n}};
    start_session("button 1\n");
    Dialog_Restraints_Relations();
    for (int c = 9; c <= 24; ++c) EXPECT_EQ(last_state("WGridStateCell", 1427, c), gui::FieldReadOnly) << c;
    EXPECT_EQ(last_state("WGridStateCell", 1427, 8), -1);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[1], n);
}

TEST_F(Restraints_Page_Test, TranslationsAndRotationsOfADistance) {
    // Option 28, the first hexagonal operator, with "C": -25; a translation of three numbers.
    start_session("in 297 field 1320 1 3 28\nin 297 grid 1320 1 4 check\nin 297 field 1320 1 5 0.5 0 0.25\nbutton 1\n");
    Dialog_Restraints_Relations();
    // Shown as three numbers, each in a field of nine with four decimals.
    std::string shown;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridPutCellString"))
        if (e.int_arg("field") == 1320 && e.int_arg("column") == 5) shown = e.arg("text");
    EXPECT_EQ(shown, "   0.5000   0.0000   0.2500");
    const Distance_Restraint& d = phase().Distance_Restraints[0];
    EXPECT_EQ(d.Symmetry_Code, -25);
    EXPECT_FLOAT_EQ(d.Translation[0], 0.5f);
    EXPECT_FLOAT_EQ(d.Translation[2], 0.25f);
    // Three numbers are read one after the other: what follows them is not read.
    start_session("in 297 field 1320 1 5 0.25 0.5 0.75 1\nbutton 1\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Translation[0], 0.25f);
    EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Translation[1], 0.5f);
    EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Translation[2], 0.75f);
    // Two numbers are no translation; a header of the list is no operator.
    start_session("in 297 field 1320 1 5 0.5 0\nbutton 1\nin 297 field 1320 1 5 0 0 0\nin 297 field 1320 1 3 27\nbutton 1\nbutton 2\n");
    Dialog_Restraints_Relations();
    std::vector<std::string> infos;
    for (const gui::Journal_Entry& e : gui::journal_calls("WMessageBox")) infos.push_back(e.arg("message"));
    EXPECT_EQ(infos, (std::vector<std::string>{"Three reals are expected", "Option no valid"}));
}

// A new distance row must name its rotation: the blank entry it starts with is refused.
// Labels typed into it take four characters.
TEST_F(Restraints_Page_Test, ANewDistanceRowNeedsARotationAndTakesFourLetterLabels) {
    start_session("in 297 field 1256 2\nin 297 field 1320 2 1 Fe2abc\nin 297 field 1320 2 2 O3\nin 297 field 1320 2 6 1.95\n"
                  "in 297 field 1320 2 7 0.01\nbutton 1\nin 297 field 1320 2 3 3\nbutton 1\n");
    Dialog_Restraints_Relations();
    std::vector<std::string> infos;
    for (const gui::Journal_Entry& e : gui::journal_calls("WMessageBox")) infos.push_back(e.arg("message"));
    EXPECT_EQ(infos, std::vector<std::string>{"Option no valid"});
    ASSERT_EQ(phase().Dis, 2);
    const Distance_Restraint& d = phase().Distance_Restraints[1];
    EXPECT_EQ(d.Label_1, "Fe2a");
    EXPECT_EQ(d.Symmetry_Code, 1);
    EXPECT_FLOAT_EQ(d.Distance, 1.95f);
    // The stored row keeps its labels and operator.
    EXPECT_EQ(phase().Distance_Restraints[0].Label_1, "Fe2");
    EXPECT_EQ(phase().Distance_Restraints[0].Symmetry_Code, 3);
}

// A count lowered on the page keeps the longer list in store; the file written holds the
// counted restraints only and opens again.
TEST_F(Restraints_Page_Test, ALoweredDistanceCountIsSavedAsAFileThatOpensAgain) {
    phase().Dis = 2;
    phase().Distance_Restraints.push_back(Distance_Restraint{"Fe2", "O1", 1, {0.0f, 0.0f, 0.0f}, 2.11f, 0.02f});
    phase().Ang = 1;  // the block the reader takes after the distances
    Angle_Restraint a;
    a.Label_1 = "O1", a.Label_2 = "Fe2", a.Label_3 = "O1", a.Symmetry_Code = {1, 1}, a.Angle = 90.0f, a.Sigma = 0.5f;
    phase().Angle_Restraints = {a};
    start_session("in 297 field 1256 1\nbutton 1\n");
    Dialog_Restraints_Relations();
    ASSERT_EQ(phase().Dis, 1);
    ASSERT_TRUE(Write_Control_Data("lowered.pcr")) << Error_Text();
    ASSERT_TRUE(Load_Control_File("lowered"));
    EXPECT_EQ(phase().Dis, 1);
    ASSERT_EQ(phase().Distance_Restraints.size(), 1u);
    EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Distance, 2.01f);
    ASSERT_EQ(phase().Angle_Restraints.size(), 1u);
    EXPECT_FLOAT_EQ(phase().Angle_Restraints[0].Angle, 90.0f);
}

TEST_F(Restraints_Page_Test, AMagneticPhaseHasMomentsInsteadOfAngles) {
    phase().Jbt = 5;
    phase().Ang = 2;
    phase().Moment_Restraint_Count = 1;
    phase().Moment_Restraints = {Moment_Restraint{"Fe", 4.5f, 0.1f}};
    start_session("in 312 field 1261 1 2 4.25\nbutton 1\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(last_state("WDialogFieldState", 1319), gui::FieldDisabled);
    EXPECT_EQ(tab_state(311), gui::FieldDisabled);
    EXPECT_EQ(tab_state(312), -1);
    EXPECT_FLOAT_EQ(phase().Moment_Restraints[0].Moment, 4.25f);
    EXPECT_EQ(phase().Ang, 0);
    EXPECT_EQ(phase().Moment_Restraint_Count, 1);
    // A phase that is not magnetic has the angles and not the moments: OK stores the count
    // of the untouched moment tab, 0.
    phase().Jbt = 0;
    start_session("button 1\n");
    Dialog_Restraints_Relations();
    EXPECT_EQ(tab_state(311), -1);
    EXPECT_EQ(tab_state(312), gui::FieldDisabled);
    EXPECT_EQ(phase().Moment_Restraint_Count, 0);
}

// Every count spinner offers 0 to 100; a count above the rows its grid takes (50) goes
// back to them, so that the rows shown are the rows stored.
TEST_F(Restraints_Page_Test, CountSpinnersOfferAHundredAndAGridItsRows) {
    start_session("in 297 field 1256 70\nin 139 button 2\n");
    Dialog_Restraints_Relations();
    std::map<int, int> most;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogRangeInteger"))
        if (e.int_arg("field") != 1507) most[e.int_arg("field")] = e.int_arg("maximum");
    for (int field : {1214, 1371, 1256, 1257}) EXPECT_EQ(most[field], 100) << field;
    int shown = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPutInteger"))
        if (e.int_arg("field") == 1256) shown = e.int_arg("value");
    EXPECT_EQ(shown, 50);
    int rows = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridRows"))
        if (e.int_arg("field") == 1320) rows = e.int_arg("rows");
    EXPECT_EQ(rows, 50);
}

TEST_F(Restraints_Page_Test, WithoutAPhaseTheThreeRestraintTabsAreOff) {
    Run_Flags.Nph = 0;
    start_session("button 2\n");
    Dialog_Restraints_Relations();
    for (int page : {297, 311, 312}) EXPECT_EQ(tab_state(page), gui::FieldDisabled) << page;
    for (int page : {294, 296}) EXPECT_EQ(tab_state(page), -1) << page;
}

// What the five tabs store, compared whole: the counts, the limit arrays and every
// restraint written out with all its digits.
struct Restraint_Data {
    int Nre, NLI, Dis, Ang, Mom;
    std::vector<int> ili, flags;
    std::vector<float> limits, steps;
    std::vector<std::string> restraints;
    bool operator==(const Restraint_Data&) const = default;
};
Restraint_Data restraint_data() {
    const Phase_Record& r = Phase_Records[0];
    Restraint_Data d{Run_Flags.Nre, Run_Flags.NLI, r.Dis, r.Ang, r.Moment_Restraint_Count, {}, {}, {}, {}, {}};
    d.ili.assign(ILI.data.begin(), ILI.data.end());
    d.flags.assign(JPOUT.data.begin(), JPOUT.data.end());
    for (const auto* a : {&VLIM1, &VLIM2, &VX}) d.limits.insert(d.limits.end(), a->data.begin(), a->data.end());
    d.steps.assign(DVX.data.begin(), DVX.data.end());
    auto row = [&](auto&&... v) {
        std::ostringstream out;
        out.precision(9);
        ((out << v << ' '), ...);
        d.restraints.push_back(out.str());
    };
    auto vec = [](const odx::Vec3& t) { return std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]); };
    for (const Linear_Restraint& l : Run_Flags.Linear_Restraints) {
        row(l.Name, l.N_Terms, l.Value, l.Sigma);
        for (int j = 0; j < Max_Linear_Restraint_Terms; ++j) row(l.Coefficient[static_cast<std::size_t>(j)], l.Parameter[static_cast<std::size_t>(j)]);
    }
    for (const Distance_Restraint& x : r.Distance_Restraints) row(x.Label_1, x.Label_2, x.Symmetry_Code, vec(x.Translation), x.Distance, x.Sigma);
    for (const Angle_Restraint& x : r.Angle_Restraints)
        row(x.Label_1, x.Label_2, x.Label_3, x.Symmetry_Code[0], x.Symmetry_Code[1], vec(x.Translation[0]), vec(x.Translation[1]), x.Angle, x.Sigma);
    for (const Moment_Restraint& x : r.Moment_Restraints) row(x.Label, x.Moment, x.Sigma);
    return d;
}

// An OK that stops at a later tab has written the tabs before it, which stay written
// after Cancel, and of the failing tab what it read before the failure (a grid read whole
// before its message: all its readable cells); once the cell is mended, the next OK stores
// every tab.
TEST_F(Restraints_Page_Test, AnOkThatFailsOnALaterTabKeepsTheEarlierTabsWritten) {
    struct Case {
        const char* tab;
        int failing;  // the tab that cannot be read (1 range limits ... 5 moments)
        bool magnetic;
        const char* failure;  // the cell that cannot be read
        const char* mend;
        const char* message;
    };
    const Case cases[] = {
        {"linear restraints", 2, false, "in 296 field 1427 1 4 x\n", "in 296 field 1427 1 4 0.02\n", "There are some fields undefined"},
        {"distances", 3, false, "in 297 field 1320 1 5 0.5 0\n", "in 297 field 1320 1 5 0.5 0 0.25\n", "Three reals are expected"},
        {"angles", 4, false, "in 311 field 1319 1 4 27\n", "in 311 field 1319 1 4 3\n", "Option no valid"},
        {"moments", 5, true, "in 312 field 1261 1 3 x\n", "in 312 field 1261 1 3 0.2\n", "Fields undefined"},
    };
    // A value edited on every tab that is read before the failing cell.
    const std::string edits = "in 294 field 1215 1 2 0.002\nin 294 field 1215 1 4 0.5\nin 296 field 1427 1 3 2.5\nin 297 field 1320 1 6 2.5\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        SetUp();  // the data as loaded
        Run_Flags.Nre = 1;
        ILI[0] = n;
        VLIM1[static_cast<std::size_t>(n - 1)] = 0.01f, VLIM2[static_cast<std::size_t>(n - 1)] = 0.05f, DVX[0] = 0.1f;
        Run_Flags.NLI = 1;
        Run_Flags.Linear_Restraints[0] = {"OccSum", 2, 1.0f, 0.01f, {1.0f, 1.0f}, {n, n}};
        phase().Jbt = c.magnetic ? 5 : 0;
        phase().Ang = c.magnetic ? 0 : 1;
        phase().Angle_Restraints = {Angle_Restraint{"O1", "Fe2", "O1", {1, 5}, {}, 109.5f, 0.5f}};
        phase().Moment_Restraint_Count = c.magnetic ? 1 : 0;
        phase().Moment_Restraints = {Moment_Restraint{"Fe", 4.5f, 0.1f}};
        const std::string tab_edits = edits + (c.magnetic ? "in 312 field 1261 1 2 4.25\n" : "in 311 field 1319 1 10 100\n");
        // Cancel alone writes nothing.
        const Restraint_Data before = restraint_data();
        start_session(tab_edits + "in 139 button 2\n");
        Dialog_Restraints_Relations();
        EXPECT_TRUE(restraint_data() == before);

        start_session(tab_edits + c.failure + "in 139 button 1\nin 139 button 2\n");
        Dialog_Restraints_Relations();
        EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
        EXPECT_FLOAT_EQ(VLIM1[static_cast<std::size_t>(n - 1)], 0.002f);
        EXPECT_FLOAT_EQ(DVX[0], 0.5f);
        EXPECT_FLOAT_EQ(Run_Flags.Linear_Restraints[0].Value, 2.5f);
        EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Distance, c.failing > 3 ? 2.5f : 2.01f);
        if (c.magnetic) EXPECT_FLOAT_EQ(phase().Moment_Restraints[0].Moment, 4.25f);
        else EXPECT_FLOAT_EQ(phase().Angle_Restraints[0].Angle, 109.5f);

        start_session(tab_edits + c.failure + "in 139 button 1\n" + c.mend + "in 139 button 1\n");
        Dialog_Restraints_Relations();
        EXPECT_EQ(gui::model().dialogs.size(), 0u);
        EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
        EXPECT_FLOAT_EQ(VLIM1[static_cast<std::size_t>(n - 1)], 0.002f);
        EXPECT_FLOAT_EQ(DVX[0], 0.5f);
        EXPECT_FLOAT_EQ(Run_Flags.Linear_Restraints[0].Value, 2.5f);
        EXPECT_FLOAT_EQ(phase().Distance_Restraints[0].Distance, 2.5f);
        if (c.magnetic) {
            EXPECT_FLOAT_EQ(phase().Moment_Restraints[0].Moment, 4.25f);
            EXPECT_FLOAT_EQ(phase().Moment_Restraints[0].Sigma, 0.2f);
        } else {
            EXPECT_FLOAT_EQ(phase().Angle_Restraints[0].Angle, 100.0f);
        }
    }
}

}  // namespace
}  // namespace pardit::testing
