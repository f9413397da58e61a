// The main atoms page: the layout of the betas and form-factor grid follows the thermal
// kinds of the atom rows.
#include "pardit/pages/tests/pages_test_support.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Main_Atoms_Page : ::testing::Test {
    fs::path back = fs::current_path();
    void SetUp() override { ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder())); }
    void TearDown() override { fs::current_path(back); }
};

TEST_F(Main_Atoms_Page, TheThermalGridHasSevenPairsForBetasAndFourteenWithFormFactors) {
    struct Case {
        const char* script;
        int columns;  // the last count set; -1: the template's 28 kept
        const char* first, *thirteenth, *nineteenth;
    };
    const Case cases[] = {
        // First atom anisotropic: six beta pairs and a blank seventh.
        {"field 1353 1 13 2\nbutton 2\n", 14, "B11", " ", "<none>"},
        // First atom with a free form factor: fourteen pairs, "F" and the number in (i2).
        {"field 1353 1 13 3\nbutton 2\n", -1, "F 1", "F 7", "F10"},
        // Both kinds.
        {"field 1353 1 13 2\nfield 1353 2 13 3\nbutton 2\n", 28, "B11/F1", "F 7", "F10"},
        // Anisotropic, then both, then back to betas only: the grid shrinks again.
        {"field 1353 1 13 2\nfield 1353 2 13 3\nfield 1353 2 13 1\nbutton 2\n", 14, "B11", " ", "F10"},
        // A free form factor made anisotropic (the same count of rows): the betas' layout.
        {"field 1353 1 13 3\nfield 1353 1 13 2\nbutton 2\n", 14, "B11", " ", "F10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        start_session(c.script);
        Dialog_Phase_Atoms(1);
        EXPECT_EQ(last_column_count(1354), c.columns);
        EXPECT_EQ(last_column_title(1354, 1), c.first);
        EXPECT_EQ(last_column_title(1354, 13), c.thirteenth);
        if (std::string(c.nineteenth) != "<none>") {
            EXPECT_EQ(last_column_title(1354, 19), c.nineteenth);
        }
    }
}

// After a rebuild with both kinds, the anisotropic row is locked from column 15 on;
// columns 13 and 14 of its row stay as the column has them.
TEST_F(Main_Atoms_Page, ARebuiltMixedGridLocksTheAnisotropicRowFromColumnFifteen) {
    start_session("field 1353 1 13 2\nfield 1353 2 13 3\nbutton 2\n");
    Dialog_Phase_Atoms(1);
    // The cells locked since the grid last changed its columns (the mixed layout).
    std::set<int> locked;
    for (const gui::Journal_Entry& e : gui::journal()) {
        if (e.call == "WGridColumns" && e.int_arg("field") == 1354) locked.clear();
        if (e.call == "WGridStateCell" && e.int_arg("field") == 1354 && e.int_arg("row") == 1 &&
            e.int_arg("value") == gui::FieldReadOnly)
            locked.insert(e.int_arg("column"));
    }
    ASSERT_FALSE(locked.empty());
    EXPECT_EQ(*locked.begin(), 15);
    EXPECT_EQ(*locked.rbegin(), 28);
}

// The moment and cone page of a phase without atoms: one row raised by the spinner and
// left empty is refused by OK with the page kept open; what was read stays.
TEST_F(Main_Atoms_Page, TheConePageKeepsItselfOpenOverEmptyRows) {
    // Phase 1 emptied: its atoms go to the end of the table, which nothing reads here.
    Phase_Records[0].Nat = 0;
    start_session("field 1356 1\nbutton 1\nbutton 2\n");
    Dialog_Phase_Atoms_Atm4(1);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "Atoms Information: Phase 1");
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some Cells are undefined"});
    EXPECT_EQ(Phase_Records[0].Nat, 1);
}

// The moment-and-cone and magnetic pages take the count when a change lands on the
// spinner, not when the focus leaves it; a box redraws its value only for a change
// within one field.
TEST_F(Main_Atoms_Page, TheMomentPagesTakeTheCountWhenAChangeLandsOnTheSpinner) {
    struct Case { int jbt; void (*page)(int); const char* script; int relabelled; };
    const Case cases[] = {
        {5, Dialog_Phase_Atoms_Atm4, "focus 1356 1360\nbutton 2\n", 0},
        {5, Dialog_Phase_Atoms_Atm4, "focus 1360 1356\nbutton 2\n", 12},  // six rows of each grid
        {5, Dialog_Phase_Atoms_Atm4, "field 1356 4\nbutton 2\n", 8},
        {1, Dialog_Phase_Atoms_Basis_Functions, "focus 1356 1357\nbutton 2\n", 0},
        {1, Dialog_Phase_Atoms_Basis_Functions, "focus 1357 1356\nbutton 2\n", 18},  // three grids
        {1, Dialog_Phase_Atoms_Basis_Functions, "field 1356 4\nbutton 2\n", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder()));
        Phase_Records[0].Jbt = c.jbt;
        start_session(c.script);
        c.page(1);
        int relabelled = 0;
        bool opened = false;
        for (const gui::Journal_Entry& e : gui::journal()) {
            if (e.call == "WDialogShow") opened = true;
            if (opened && e.call == "WGridLabelRow") ++relabelled;
        }
        EXPECT_EQ(relabelled, c.relabelled);
    }
}

// Outside basis-function mode the magnetic page heads every column of the lower grid
// past the three betas blank, refine boxes included.
TEST_F(Main_Atoms_Page, TheMagneticPageBlanksTheUnusedLowerColumns) {
    Phase_Records[0].Jbt = 1;
    start_session("button 2\n");
    Dialog_Phase_Atoms_Basis_Functions(1);
    EXPECT_EQ(last_column_title(1272, 5), "B33");
    for (int c = 7; c <= 20; ++c) EXPECT_EQ(last_column_title(1272, c), " ") << c;
}

// The atom count: 0 only disables the grids, so raising it again brings the rows back;
// a larger count clears and heads the new last row, a smaller one takes off row n + 1.
TEST_F(Main_Atoms_Page, TheCountSpinnerTouchesOnlyRowNOrNPlusOne) {
    ASSERT_EQ(Phase_Records[0].Nat, 6);
    const std::string label = Atom_Records[0].Atom;
    start_session("field 1356 0\nfield 1356 1\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{});
    EXPECT_EQ(Phase_Records[0].Nat, 1);
    EXPECT_EQ(Atom_Records[0].Atom, label);

    struct Case { const char* script; const char* call; std::vector<int> rows; };
    const Case cases[] = {
        {"field 1356 3\nbutton 2\n", "WGridDeleteRow", {4}},
        {"field 1356 9\nbutton 2\n", "WGridLabelRow", {9}},
        {"field 1356 7\nbutton 2\n", "WGridLabelRow", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder()));
        start_session(c.script);
        Dialog_Phase_Atoms(1);
        std::vector<int> rows;
        bool opened = false;  // the rows headed when the page opens are not counted
        for (const gui::Journal_Entry& e : gui::journal()) {
            if (e.call == "WDialogShow") opened = true;
            if (opened && e.call == c.call && e.int_arg("field") == 1353) rows.push_back(e.int_arg("row"));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Main_Atoms_Page, TheCaptionWritesThePhaseNumberAsItIs) {
    start_session("button 2\n");
    Dialog_Phase_Atoms(1);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "Atoms Information: Phase 1");
}

TEST_F(Main_Atoms_Page, OkStoresTheBetasOfAnAtomMadeAnisotropic) {
    start_session("field 1353 1 13 2\nfield 1354 1 1 0.0042\ngrid 1354 1 2 check\nbutton 1\n");
    Dialog_Phase_Atoms(1);
    const Atom_Record& a = Atom_Records[0];
    EXPECT_EQ(a.N_t, 2);
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[12], 0.0042f);
    EXPECT_FLOAT_EQ(a.Atom_Code_Table[12], 1.0f);
}

// With the count at 0 the thermal grid is disabled and keeps its rows: "Refine B_aniso"
// and "Fix All" leave its codes alone, and raising the count back brings them as they were.
TEST_F(Main_Atoms_Page, TheBulkButtonsLeaveTheDisabledThermalGridAlone) {
    const std::string n = std::to_string(Phase_Records[0].Nat);
    struct Case {
        const char* before;  // on the thermal grid, before the count goes to 0
        int button;
        float beta11_code;
    };
    for (const Case& c : {Case{"", 1510, 0.0f}, Case{"grid 1354 1 2 check\n", 1343, 1.0f}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder()));
        start_session("field 1353 1 13 2\nfield 1354 1 1 0.0042\n" + std::string(c.before) + "field 1356 0\nbutton " +
                      std::to_string(c.button) + "\nfield 1356 " + n + "\nbutton 1\n");
        Dialog_Phase_Atoms(1);
        const Atom_Record& a = Atom_Records[0];
        ASSERT_EQ(a.N_t, 2);
        EXPECT_FLOAT_EQ(a.Atom_Code_Table[12], c.beta11_code);
        for (int k = 13; k < 18; ++k) EXPECT_FLOAT_EQ(a.Atom_Code_Table[std::size_t(k)], 0.0f) << k;
    }
}

// The bulk buttons walk the rows up to the spinner's count: with the count at 0 the hidden
// rows keep their codes when the count is raised again.
TEST_F(Main_Atoms_Page, TheBulkButtonsLeaveTheRowsHiddenByACountOfZero) {
    const std::string n = std::to_string(Phase_Records[0].Nat);
    struct Case {
        const char* before;  // on the atom grid, before the count goes to 0
        int button;
        std::size_t parameter;  // of atom 1: X or Biso
        float code;
    };
    const Case cases[] = {
        {"", 1269, 0, 0.0f},                             // X fixed stays fixed
        {"grid 1353 1 10 check\n", 1509, 3, 0.0f},      // Biso unticked stays unticked
        {"", 1343, 3, 141.0f},                           // Biso refined keeps its number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", test_folder()));
        start_session(std::string(c.before) + "field 1356 0\nbutton " + std::to_string(c.button) + "\nfield 1356 " + n +
                      "\nbutton 1\n");
        Dialog_Phase_Atoms(1);
        EXPECT_EQ(message_box_texts(), std::vector<std::string>{});
        EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Code_Table[c.parameter], c.code);
    }
}

// When the count of "SASH" atoms with a free form factor changes, the groups of the special
// grid are headed walking the rows typed "SASH", whatever their thermal kind.
TEST_F(Main_Atoms_Page, TheSpecialGroupsAreHeadedByTheRowsTypedSash) {
    struct Case {
        const char* script;
        std::vector<std::string> headers;  // row and text given to grid 1355, in order
    };
    const Case cases[] = {
        // Only row 2 typed "SASH": its group is headed with 2.
        {"field 1353 2 2 SASH\nfield 1353 2 13 3\nbutton 2\n", {"1 Atom #  2"}},
        // Row 1 typed "SASH" too, but isotropic: the walk takes it first.
        {"field 1353 1 2 SASH\nfield 1353 2 2 SASH\nfield 1353 2 13 3\nbutton 2\n", {"1 Atom #  1", "4 Atom #  2"}},
        // Both given free form factors, one after the other: each change heads both groups.
        {"field 1353 1 2 SASH\nfield 1353 2 2 SASH\nfield 1353 1 13 3\nfield 1353 2 13 3\nbutton 2\n",
         {"1 Atom #  1", "4 Atom #  2", "1 Atom #  1", "4 Atom #  2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        start_session(c.script);
        Dialog_Phase_Atoms(1);
        std::vector<std::string> got;
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelRow"))
            if (e.int_arg("field") == 1355) got.push_back(e.arg("row") + " " + e.arg("text"));
        EXPECT_EQ(got, c.headers);
    }
}

}  // namespace
}  // namespace pardit::testing
