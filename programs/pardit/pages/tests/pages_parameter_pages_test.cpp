// The pages of refinable parameters that the refinement page opens: profile of a phase in
// a pattern, instrumental, micro-absorption and further parameters, each storing its cells
// into the slots it shows them from, with the messages of a failed OK.
#include <algorithm>
#include <cmath>
#include <functional>

#include "gui/dialogs/kit_resources.h"
#include "pardit/pages/tests/pages_test_support.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Profile_Page : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
    static Phase_Pattern_Slots& slots() { return Phase_Pattern_Parameters[0][0]; }
    static const gui::Field_State* field(int dialog, int id) { return gui::model().dialogs[dialog].field(id); }
    static std::string header(int dialog, int id, int column) {
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelColumn"))
            if (e.int_arg("field") == id && e.int_arg("column") == column) return e.arg("text");
        (void)dialog;
        return "<template>";
    }
};

TEST_F(Profile_Page, CellsOfThePseudoVoigtShapeAreStoredIntoTheirSlots) {
    // Garnet: constant wavelength, Npr 7: X and Y (slots 15, 16) and SZ (51) on the shape grid.
    ASSERT_EQ(Phase_Records[0].Pattern[0].Npr, 7);
    start_session("in 143 grid 1380 1 2 check\nin 143 field 1381 1 5 0.3201\nin 266 field 1383 1 3 0.0025\nbutton 1\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    EXPECT_EQ(header(143, 1380, 5), "SZ");
    EXPECT_EQ(header(143, 1381, 1), "U");
    EXPECT_FLOAT_EQ(slots().Code[14], 1.0f);      // X ticked: refined, no number yet
    EXPECT_FLOAT_EQ(slots().Value[4], 0.3201f);   // W typed
    EXPECT_FLOAT_EQ(slots().Value[41], 0.0025f);  // D_L on the asymmetry tab
    EXPECT_FLOAT_EQ(slots().Code[4], 111.0f);     // W's code kept
    // The title: phase in two places, the pattern in one, 41 characters.
    const std::string title = gui::journal_calls("WDialogTitle").at(0).arg("caption");
    EXPECT_EQ(title, "Profile Parameters: Phase  1   Pattern 1 ");
    EXPECT_EQ(title.size(), 41u);
    // The save numbers X after the file's 20 parameters.
    ASSERT_TRUE(Write_Control_Data("out.pcr")) << Error_Text();
    const std::string text = contents("out.pcr");
    EXPECT_NE(text.find("\n     91.000    101.000    111.000    211.000      0.000"), std::string::npos) << text;
    EXPECT_NE(text.find("   21    !Number of refined parameters"), std::string::npos);
}

// The widths grid has the columns of the pattern's function and no blank ones: four values
// with their codes for a single pseudo-Voigt or TCH width, nine for the split function and
// for time of flight.
TEST_F(Profile_Page, TheWidthsGridHasTheColumnsOfThePatternsFunctionOnly) {
    struct Case {
        int npr, uni, columns;
    } const cases[] = {{7, 0, 8}, {5, 0, 8}, {0, 0, 8}, {11, 0, 18}, {9, 1, 18}};
    for (const Case& k : cases) {
        Phase_Records[0].Pattern[0].Npr = k.npr;
        Pattern_Records[0].Uni = k.uni;
        start_session("button 2\n");
        Dialog_Profile_Parameters(1, 1);
        int columns = 18;  // as the dialog declares it
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridColumns"))
            if (e.int_arg("field") == 1381) columns = e.int_arg("columns");
        EXPECT_EQ(columns, k.columns) << "Npr " << k.npr << " Uni " << k.uni;
        // No column shown locked and blank in place of one that is not there.
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridStateColumn"))
            EXPECT_NE(e.int_arg("field"), 1381) << "Npr " << k.npr << " column " << e.int_arg("column");
    }
}

TEST_F(Profile_Page, AnUnreadableScaleStopsTheOkAndCancelThenKeepsWhatWasStored) {
    const float scale = slots().Value[0];
    start_session("field 1266 1 1 none\nfield 1266 1 3 0.25\nbutton 1\nbutton 2\n");
    Dialog_Profile_Parameters(1, 1);
    const auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arg("message"), "Undefine Scale or Overall Displacement parameters");
    EXPECT_FLOAT_EQ(slots().Value[0], scale);
    EXPECT_FLOAT_EQ(slots().Value[1], 0.25f);  // Bov read before the message
}

TEST_F(Profile_Page, TheOrientationListLocksTheRowsBeyondItsCount) {
    Pattern_Records[0].Nor = 2;
    Phase_Pattern_Record& pp = Phase_Records[0].Pattern[0];
    pp.naxes = 3;
    // The last state each cell of the list was given.
    auto state = [](int row, int column) {
        int s = -1;
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridStateCell"))
            if (e.int_arg("field") == 1069 && e.int_arg("row") == row && e.int_arg("column") == column) s = e.int_arg("value");
        return s;
    };
    start_session("button 2\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_EQ(state(3, 4), gui::FieldEnabled);
    EXPECT_EQ(state(3, 7), gui::FieldReadOnly);  // the last fraction follows from the others
    EXPECT_EQ(state(4, 1), gui::FieldReadOnly);
    start_session("in 287 field 1511 5\nbutton 2\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_EQ(state(3, 7), gui::FieldEnabled);
    EXPECT_EQ(state(4, 1), gui::FieldEnabled);
    EXPECT_EQ(state(5, 7), gui::FieldReadOnly);
    EXPECT_EQ(pp.naxes, 3);  // Cancel
    // OK with two orientations keeps the first two.
    start_session("in 287 field 1511 2\nbutton 1\n");
    Dialog_Profile_Parameters(1, 1);
    EXPECT_EQ(gui::journal_calls("WMessageBox").size(), 0u);
    EXPECT_EQ(pp.naxes, 2);
}

// A change within one field redraws the page; the focus moving on from the count spinner
// or from the second-wavelength box (a count typed and left) changes nothing.
TEST_F(Profile_Page, OnlyAChangeWithinOneFieldRelocksTheOrientationRowsOrTheSecondWavelength) {
    Pattern_Records[0].Nor = 2;
    Phase_Records[0].Pattern[0].naxes = 3;
    struct Case {
        const char* script;
        int row_states, box_states;  // kit calls on grid 1069 and on grid 1222 once shown
    } const cases[] = {
        {"in 287 focus 1511 1068\nbutton 2\n", 0, 0},
        {"in 287 focus 1511 1069\nbutton 2\n", 0, 0},
        {"in 287 focus 1068 1511\nbutton 2\n", 0, 0},
        {"in 287 field 1511 5\nbutton 2\n", 36, 0},  // 35 cells, then the last fraction locked
        {"in 143 focus 1104 1381\nbutton 2\n", 0, 0},
        {"in 143 field 1104 0\nbutton 2\n", 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        start_session(k.script);
        Dialog_Profile_Parameters(1, 1);
        int rows = 0, box = 0;
        bool shown = false;
        for (const gui::Journal_Entry& e : gui::journal()) {
            if (e.call == "WDialogShow") shown = true;
            if (!shown) continue;
            if (e.call == "WGridStateCell" && e.int_arg("field") == 1069) ++rows;
            if (e.call == "WDialogFieldState" && e.int_arg("field") == 1222) ++box;
        }
        EXPECT_EQ(rows, k.row_states);
        EXPECT_EQ(box, k.box_states);
        EXPECT_EQ(Phase_Records[0].Pattern[0].naxes, 3);  // Cancel
    }
}

// The instrumental page: the wavelength of a constant-wavelength pattern is refinable;
// a time-of-flight pattern edits its bank angle and never touches the code of slot 9.
TEST_F(Profile_Page, InstrumentalCellsFollowTheKindOfThePattern) {
    Pattern_Record& q = Pattern_Records[0];
    start_session("grid 1415 1 8 check\nbutton 1\n");
    Dialog_Instrumental_Parameters(1);
    EXPECT_FLOAT_EQ(q.Global_Codes[Global_Lambda - 1], 1.0f);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "Instrumental Parameters Refinement: Pattern 1 ");

    q.Uni = 1;
    q.Npr = 10;
    q.Global_Codes[Global_Lambda - 1] = 0.0f;
    q.Global_Parameters[4] = 3.25f;
    start_session("field 1415 1 7 145.5\ngrid 1416 1 4 check\nbutton 1\n");
    Dialog_Instrumental_Parameters(1);
    EXPECT_EQ(header(131, 1415, 1), "Zero-epithermal");
    EXPECT_FLOAT_EQ(q.Bank_Angle, 145.5f);
    EXPECT_FLOAT_EQ(q.Global_Codes[Global_Lambda - 1], 0.0f);
    EXPECT_FLOAT_EQ(q.Global_Codes[4], 1.0f);  // Dtt1-thermal, global parameter 5
    EXPECT_FLOAT_EQ(q.Global_Parameters[4], 3.25f);
}

// Opened from the refinement page, the instrumental page is modal to it: OK and Cancel of
// dialog 104 and the buttons of its pattern tab, pressed while the page is up, are dropped,
// not taken as the page's own; the page's OK stores the tick and closes it.
TEST_F(Profile_Page, TheInstrumentalPageTakesNoInputOfTheRefinementPageWhileItIsUp) {
    Pattern_Record& q = Pattern_Records[0];
    q.Global_Codes[Global_Lambda - 1] = 0.0f;
    start_session("in 124 button 1127\nin 104 button 1\nin 104 button 2\nin 124 button 1127\n"
                  "grid 1415 1 8 check\nbutton 1\nbutton 2\n");
    Dialog_Refinement_Info();
    EXPECT_FLOAT_EQ(q.Global_Codes[Global_Lambda - 1], 1.0f);
    const auto shown = gui::journal_calls("WDialogShow");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const gui::Journal_Entry& e) { return e.int_arg("dialog") == 131; }), 1);
    const auto dropped = gui::journal_calls("WMessageDrop");
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[0].int_arg("win"), 104);
    EXPECT_EQ(dropped[1].int_arg("win"), 104);
    EXPECT_EQ(dropped[2].int_arg("win"), 124);
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
}

// The page ends above the thermal group unless the pattern has the two-part
// time-of-flight function, when it takes its whole height again.
TEST_F(Profile_Page, TheInstrumentalPageShowsTheThermalGroupOnlyForTheTwoPartFunction) {
    auto heights = [] {
        std::vector<int> h;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogResize"))
            if (e.int_arg("dialog") == 131) h.push_back(e.int_arg("height"));
        return h;
    };
    Pattern_Record& q = Pattern_Records[0];
    start_session("button 2\n");
    Dialog_Instrumental_Parameters(1);
    const std::vector<int> short_only = heights();
    ASSERT_EQ(short_only.size(), 1u);
    // The short page only hides the thermal grid; its state is the template's.
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState")) EXPECT_NE(e.int_arg("field"), 1416);
    q.Uni = 1;
    q.Npr = 10;
    start_session("button 2\n");
    Dialog_Instrumental_Parameters(1);
    const std::vector<int> both = heights();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], short_only[0]);
    // 70 and 140 dialog units: the page's buttons lie in the upper half, the thermal
    // group in the lower.
    const auto px = [](int units) { return static_cast<int>(std::lround(units * gui::dlu_y_pixels)); };
    EXPECT_EQ(both[0], px(70));
    EXPECT_EQ(both[1], px(140));
    gui::WDialogLoad(131);
    gui::Dialog_State& d = gui::model().dialogs.at(131);
    EXPECT_EQ(d.width, static_cast<int>(std::lround(510 * gui::dlu_x_pixels)));
    EXPECT_EQ(d.height, px(140));
    for (int button : {1, 2, 9, 1342, 1343}) EXPECT_LE(d.field(button)->t.y + d.field(button)->t.height, px(70)) << button;
    EXPECT_GE(d.field(1050)->t.y, px(70));
    EXPECT_LE(d.field(1416)->t.y + d.field(1416)->t.height, px(140));
    gui::WDialogUnload();
}

// Micro-absorption: switching it on needs the three values; switching it off keeps them.
TEST_F(Profile_Page, MicroAbsorptionIsSwitchedByItsBoxAndKeepsItsValuesWhenOff) {
    Pattern_Record& q = Pattern_Records[0];
    ASSERT_EQ(q.MORE, 0);
    start_session("field 1344 1\nbutton 1\nfield 1103 1 1 0.6\nfield 1103 1 3 0.01\nfield 1103 1 5 0.2\ngrid 1103 1 4 check\nbutton 1\n");
    Dialog_Micro_Absorption(1);
    const auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arg("message"), "Some fields are undefined");
    EXPECT_EQ(q.MORE, 1);
    EXPECT_FLOAT_EQ(q.Global_Parameters[9], 0.6f);
    EXPECT_FLOAT_EQ(q.Global_Codes[10], 1.0f);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "Micro-absorption parameters: Pattern 1 ");
    ASSERT_TRUE(Write_Control_Data("out.pcr")) << Error_Text();
    EXPECT_NE(contents("out.pcr").find("  0.6000    0.00  0.0100  211.00  0.2000    0.00"), std::string::npos) << contents("out.pcr");
    ASSERT_TRUE(Load_Control_File("out"));
    start_session("field 1344 0\nbutton 1\n");
    Dialog_Micro_Absorption(1);
    EXPECT_EQ(Pattern_Records[0].MORE, 0);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Global_Parameters[9], 0.6f);
}

// Further parameters: the count and the names are the phase's, the values the pattern's.
TEST_F(Profile_Page, FurtherParametersTakeTheirCountNamesValuesAndCodes) {
    Phase_Record& r = Phase_Records[0];
    ASSERT_EQ(r.Furth, 0);
    start_session("field 1274 2\nfield 1350 1 1 T11\nfield 1350 1 2 0.5\nfield 1350 2 1 T22\nfield 1350 2 2 -0.25\ngrid 1350 2 3 check\nbutton 1\n");
    Dialog_Further_Parameters(1, 1);
    EXPECT_EQ(gui::journal_calls("WMessageBox").size(), 0u);
    EXPECT_EQ(r.Furth, 2);
    EXPECT_EQ(r.Parameter_Labels[97], "T11");
    EXPECT_EQ(r.Parameter_Labels[98], "T22");
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[98], -0.25f);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Code[98], 1.0f);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Code[97], 0.0f);
    const std::string title = gui::journal_calls("WDialogTitle").at(0).arg("caption");
    EXPECT_EQ(title, "Futher Parameters: Phase  1   Pattern 1 ");  // i2 in a field of four, a blank
    bool labelled = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelRow"))
        if (e.int_arg("field") == 1350 && e.int_arg("row") == 2) labelled = e.arg("text") == "Parameter #2  ";
    EXPECT_TRUE(labelled);
}

// The further-parameter page is 264 x 125 dialog units, with all its controls inside.
TEST_F(Profile_Page, TheFurtherParameterPageHasItsOwnSizeWithEveryControlInside) {
    start_session("button 2\n");
    Dialog_Further_Parameters(1, 1);
    gui::WDialogLoad(172);
    gui::Dialog_State& d = gui::model().dialogs.at(172);
    const int w = static_cast<int>(std::lround(264 * gui::dlu_x_pixels));
    const int h = static_cast<int>(std::lround(125 * gui::dlu_y_pixels));
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    for (int id : {1007, 1274, 1350, 1342, 1343, 1, 2, 9}) {
        ASSERT_NE(d.field(id), nullptr) << id;
        const auto& t = d.field(id)->t;
        EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.width <= w && t.y + t.height <= h) << id;
    }
    // The buttons stand in one row below the grid.
    const auto& grid = d.field(1350)->t;
    for (int id : {1342, 1343, 1, 2, 9}) EXPECT_GE(d.field(id)->t.y, grid.y + grid.height) << id;
    gui::WDialogUnload();
}

// The instrumental, further-parameter and reflection-shift pages are shown centred.
TEST_F(Profile_Page, ThePatternAndPhaseParameterPagesAreShownCentred) {
    struct Case {
        const char* page;
        int dialog;
        std::function<void()> open;
    } cases[] = {{"instrumental", 131, [] { Dialog_Instrumental_Parameters(1); }},
                 {"further parameters", 172, [] { Dialog_Further_Parameters(1, 1); }},
                 {"shifts", 0, [] { Dialog_HKL_Shifts(1, 1); }}};
    for (const Case& c : cases) {
        start_session("button 2\n");
        c.open();
        const auto shown = gui::journal_calls("WDialogShow");
        ASSERT_FALSE(shown.empty()) << c.page;
        const int dialog = shown[0].int_arg("dialog");
        if (c.dialog) {
            EXPECT_EQ(dialog, c.dialog) << c.page;
        }
        bool centred = false;
        for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPlace"))
            centred = centred || (e.int_arg("dialog") == dialog && e.int_arg("placement") == gui::DialogCentred);
        EXPECT_TRUE(centred) << c.page;
    }
}

// Integrated intensities: a failing group stops the OK after the groups before it.
TEST_F(Profile_Page, IntegratedIntensitiesStoreGroupByGroup) {
    Phase_Pattern_Record& pp = Phase_Records[0].Pattern[0];
    start_session("field 1267 1 1 12.2\nfield 1369 1 7\ngrid 1359 1 4 check\nbutton 1\nbutton 2\n");
    Dialog_Integrated_Intensities(1, 1);
    const auto boxes = gui::journal_calls("WMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arg("message"), "Some fields are undefined");
    EXPECT_FLOAT_EQ(pp.Phase_Pattern_Cell[0], 12.2f);
    EXPECT_FLOAT_EQ(slots().Code[1], 1.0f);  // scale factor 2 ticked
    start_session("button 1343\nbutton 1\n");
    Dialog_Integrated_Intensities(1, 1);
    for (int s : {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19}) EXPECT_EQ(slots().Code[static_cast<std::size_t>(s - 1)], 0.0f) << s;
}

// Integrated intensities: cell lengths are taken from 0 to 1000 and angles from 0 to 180;
// a cell beyond them is undefined, the cell keeps its stored values and the page stays open.
TEST_F(Profile_Page, IntegratedIntensitiesTakeTheCellWithinItsRanges) {
    struct Case {
        int column;
        const char* typed;
        bool taken;
    } const cases[] = {{1, "999.5", true}, {1, "1000.5", false}, {3, "-0.5", false},
                       {5, "179.9", true}, {6, "180.5", false}, {4, "-1", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + " in column " + std::to_string(k.column));
        Phase_Pattern_Record& pp = Phase_Records[0].Pattern[0];
        pp.Phase_Pattern_Cell = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
        start_session("field 1267 1 " + std::to_string(k.column) + " " + k.typed + "\nbutton 1\nbutton 2\n");
        Dialog_Integrated_Intensities(1, 1);
        const auto boxes = gui::journal_calls("WMessageBox");
        EXPECT_EQ(boxes.size(), k.taken ? 0u : 1u);
        const float stored = pp.Phase_Pattern_Cell[static_cast<std::size_t>(k.column - 1)];
        EXPECT_FLOAT_EQ(stored, k.taken ? std::stof(k.typed) : (k.column <= 3 ? 10.0f : 90.0f));
    }
}

// The moment-and-cone atoms page on garnet's atoms made a type-5 phase: OK without a
// change writes the same file, a moment typed with its box ticked is stored, Fix All
// reaches the moment grid too.
TEST_F(Profile_Page, MomentAndConeAtomsRoundTripAndStoreTheSecondGrid) {
    Phase_Records[0].Jbt = 5;
    ASSERT_TRUE(Write_Control_Data("moment.pcr")) << Error_Text();
    ASSERT_TRUE(Load_Control_File("moment"));
    ASSERT_EQ(Phase_Records[0].Jbt, 5);
    ASSERT_TRUE(Write_Control_Data("before.pcr")) << Error_Text();
    ASSERT_TRUE(Load_Control_File("moment"));
    start_session("button 1\n");
    Dialog_Phase_Atoms_Atm4(1);
    EXPECT_EQ(gui::model().dialogs.size(), 0u);
    ASSERT_TRUE(Write_Control_Data("after.pcr")) << Error_Text();
    EXPECT_EQ(contents("after.pcr"), contents("before.pcr"));

    start_session("field 1440 2 1 3.5\ngrid 1440 2 2 check\nbutton 1\n");
    Dialog_Phase_Atoms_Atm4(1);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[5], 3.5f);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Code_Table[5], 1.0f);
    start_session("button 1343\nbutton 1\n");
    Dialog_Phase_Atoms_Atm4(1);
    for (int a = 0; a < 6; ++a)
        for (int k = 0; k < 10; ++k) EXPECT_EQ(Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table[static_cast<std::size_t>(k)], 0.0f);
    // Fewer atoms: the spinner shortens the list and an empty new row is an error.
    start_session("field 1356 7\nbutton 1\nfield 1356 5\nbutton 1\n");
    Dialog_Phase_Atoms_Atm4(1);
    ASSERT_EQ(gui::journal_calls("WMessageBox").size(), 1u);
    EXPECT_EQ(gui::journal_calls("WMessageBox")[0].arg("message"), "Some Cells are undefined");
    EXPECT_EQ(Phase_Records[0].Nat, 5);
}

// The magnetic atoms page with moments by basis functions: C1..C6 are parameters 6 to 11,
// C7..C9 parameters 13 to 15 and the phase parameter 12; the moment grid is not used.
TEST_F(Profile_Page, BasisFunctionCoefficientsGoToTheirAtomParameters) {
    Phase_Records[0].Jbt = 1;
    Phase_Records[0].Isy = -2;
    start_session("field 1272 1 1 0.75\nfield 1272 1 13 -1.5\nfield 1272 1 19 0.125\ngrid 1272 1 14 check\n"
                  "field 1357 2 3 2\nbutton 1\n");
    Dialog_Phase_Atoms_Basis_Functions(1);
    EXPECT_EQ(gui::journal_calls("WMessageBox").size(), 0u);
    const Atom_Record& a = Atom_Records[0];
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[5], 0.75f);
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[12], -1.5f);
    EXPECT_FLOAT_EQ(a.Atom_Code_Table[12], 1.0f);
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[11], 0.125f);
    EXPECT_EQ(Atom_Records[1].Mag[0], 2);
    bool relabelled = false;
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogPutString"))
        relabelled = relabelled || (e.int_arg("field") == 1397 && e.arg("text") == "Basis Functions Coefficients");
    EXPECT_TRUE(relabelled);
    for (const gui::Journal_Entry& e : gui::journal_calls("WDialogFieldState"))
        if (e.int_arg("field") == 1358) {
            EXPECT_EQ(e.int_arg("value"), gui::FieldDisabled);
        }
    // Disabled, the moment grid still has a row per atom, and no row headers.
    int moment_rows = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridRows"))
        if (e.int_arg("field") == 1358) moment_rows = e.int_arg("rows");
    EXPECT_EQ(moment_rows, Phase_Records[0].Nat);
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelRow")) EXPECT_NE(e.int_arg("field"), 1358);
}

}  // namespace
}  // namespace pardit::testing
