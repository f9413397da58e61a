// The atom pages of rigid-body, modulated, nuclear-and-magnetic and symmetry-mode phases:
// what they show of a fixture and what OK stores.
#include "pardit/pages/tests/pages_test_support.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

struct Atom_Type_Page : ::testing::Test {
    fs::path back = fs::current_path();
    void TearDown() override { fs::current_path(back); }
    void open(const std::string& fixture) { ASSERT_TRUE(load_fixture(source_root / fixture, test_folder())); }
    static Atom_Record& atom(int n) { return Atom_Records[static_cast<std::size_t>(n - 1)]; }
    static std::vector<std::string> row_labels(int grid) {
        std::vector<std::string> v;
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelRow"))
            if (e.int_arg("field") == grid) v.push_back(e.arg("text"));
        return v;
    }
    static std::vector<std::string> labels(int n) {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i) v.push_back(atom(i).Atom);
        return v;
    }
};

constexpr const char* rigid_fixture = "engine/control_file/tests/data/phase_rigid_body.pcr";

TEST_F(Atom_Type_Page, RigidBlocksAreSplitByTheNumbersOfTheLabels) {
    open(rigid_fixture);
    // Ti1 begins a block of three with O2 and O3; Sr is free.
    start_session("button 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    EXPECT_EQ(row_labels(1361), (std::vector<std::string>{"Atom #  1"}));
    EXPECT_EQ(row_labels(1407), (std::vector<std::string>{"#1"}));
    EXPECT_EQ(row_labels(1408), (std::vector<std::string>{"#1", "#1", "#1"}));
    // OK writes the list anew: the free atom first, then the block's atoms under its name,
    // each with the block's position and orientation.
    ASSERT_EQ(Phase_Records[0].Nat, 4);
    EXPECT_EQ(labels(4), (std::vector<std::string>{"Sr", "Ti1", "Ti2", "Ti3"}));
    EXPECT_EQ(atom(3).Typ, "O");
    EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[8], 1.95f);  // its own distance
    for (int n : {2, 3, 4}) {
        EXPECT_FLOAT_EQ(atom(n).Atom_Parameter_Table[11], 0.5f) << n;  // X0
        EXPECT_FLOAT_EQ(atom(n).Atom_Code_Table[11], 61.0f) << n;
    }
}

// The free atom Sr, last in the file, is written first, into the place of Ti1: each atom
// keeps the fields the page does not show, so Sr takes none of Ti1's block fields.
TEST_F(Atom_Type_Page, AtomsWrittenInANewOrderKeepTheirOwnHiddenFields) {
    open(rigid_fixture);
    const Atom_Record ti = atom(1), sr = atom(4);
    ASSERT_EQ(sr.Atom, "Sr");
    ASSERT_NE(ti.Atom_Code_Table[11], sr.Atom_Code_Table[11]);
    start_session("button 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    ASSERT_EQ(labels(4), (std::vector<std::string>{"Sr", "Ti1", "Ti2", "Ti3"}));
    for (const auto& [n, was] : {std::pair<int, const Atom_Record*>{1, &sr}, {2, &ti}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(atom(n).Mag[0], was->Mag[0]);  // KIND
        EXPECT_EQ(atom(n).Vek[0], was->Vek[0]);  // DEG
        EXPECT_EQ(atom(n).N_t, was->N_t);
        EXPECT_EQ(atom(n).Spc, was->Spc);
        EXPECT_EQ(atom(n).Atom_Parameter_Table[15], was->Atom_Parameter_Table[15]);
    }
    // Sr's hidden block position and its code stay its own, not Ti1's.
    EXPECT_FLOAT_EQ(atom(1).Atom_Parameter_Table[11], sr.Atom_Parameter_Table[11]);
    EXPECT_FLOAT_EQ(atom(1).Atom_Code_Table[11], sr.Atom_Code_Table[11]);
}

// A cell that cannot be read ends its block at that atom: the atoms written and the atom
// count agree, and the rest of the block is left out.
TEST_F(Atom_Type_Page, AnUnreadableBlockCellEndsTheBlockAtItsAtom) {
    struct Case {
        const char* typed;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"field 1407 1 3 x\n", {"Sr", "Ti1"}},          // the block's X: its first atom
        {"field 1408 2 2 x\n", {"Sr", "Ti1", "Ti2"}},   // the second atom's distance
        {"field 1408 3 4 x\n", {"Sr", "Ti1", "Ti2", "Ti3"}},  // the last atom's angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(rigid_fixture);
        start_session(std::string(c.typed) + "button 1\n");
        Dialog_Phase_Atoms_Rigid_Bodies(1);
        EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some Cells are undefined in ridig blocks area"});
        ASSERT_EQ(Phase_Records[0].Nat, static_cast<int>(c.labels.size()));
        EXPECT_EQ(labels(Phase_Records[0].Nat), c.labels);
        ASSERT_TRUE(Write_Control_Data("out.pcr")) << Error_Text();
        ASSERT_TRUE(Load_Control_File("out"));
        EXPECT_EQ(Phase_Records[0].Nat, static_cast<int>(c.labels.size()));
        EXPECT_EQ(labels(Phase_Records[0].Nat), c.labels);
    }
}

// The atom count of a block is stepped with the spin buttons of its cell: one step down
// leaves two atoms in the block, and the internal-coordinate grid follows at once.
TEST_F(Atom_Type_Page, TheBlockAtomCountIsASpinCell) {
    open(rigid_fixture);
    start_session("grid 1407 1 2 down\nbutton 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    int rows = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridRows"))
        if (e.int_arg("field") == 1408) rows = e.int_arg("rows");
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(Phase_Records[0].Nat, 3);
    EXPECT_EQ(labels(3), (std::vector<std::string>{"Sr", "Ti1", "Ti2"}));
}

TEST_F(Atom_Type_Page, ARenamedBlockWritesItsLabelsAndAnotherCountReordersTheList) {
    open(rigid_fixture);
    start_session("field 1407 1 1 Ca\nbutton 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    EXPECT_EQ(labels(4), (std::vector<std::string>{"Sr", "Ca1", "Ca2", "Ca3"}));
    // Three characters of the name are taken, and the blank they end in dropped.
    ASSERT_TRUE(Load_Control_File("phase_rigid_body"));
    start_session("field 1407 1 1 Zr Ox\nbutton 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    EXPECT_EQ(labels(4), (std::vector<std::string>{"Sr", "Zr1", "Zr2", "Zr3"}));
    // The three characters are taken as typed, leading blanks among them, and then
    // left-justified: "  C12" names the block "C".
    ASSERT_TRUE(Load_Control_File("phase_rigid_body"));
    start_session("field 1407 1 1 \\s\\sC12\nbutton 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    EXPECT_EQ(labels(4), (std::vector<std::string>{"Sr", "C1", "C2", "C3"}));

    ASSERT_TRUE(Load_Control_File("phase_rigid_body"));
    start_session("field 1407 1 2 2\nbutton 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    ASSERT_EQ(Phase_Records[0].Nat, 3);
    // Free atoms first, then the block's two atoms under the block's name.
    EXPECT_EQ(labels(3), (std::vector<std::string>{"Sr", "Ti1", "Ti2"}));
    EXPECT_EQ(atom(3).Typ, "O");
    EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[8], 1.95f);   // its distance
    EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[11], 0.5f);   // the block's X0 written into it
    EXPECT_FLOAT_EQ(atom(3).Atom_Code_Table[11], 61.0f);
    ASSERT_TRUE(Write_Control_Data("out.pcr")) << Error_Text();
}

TEST_F(Atom_Type_Page, ZMatrixLayoutAndUnreadableBlockCells) {
    open(rigid_fixture);
    start_session("field 1311 1\nfield 1408 2 2\nbutton 1\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    EXPECT_EQ(last_column_count(1408), 10);
    EXPECT_EQ(last_column_title(1408, 2), "Distance");
    EXPECT_EQ(last_column_title(1408, 10), "N3");
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some Cells are undefined in ridig blocks area"});
    // The second block atom's distance cannot be read: the block ends at it, its value kept.
    ASSERT_EQ(Phase_Records[0].Nat, 3);
    EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[8], 1.95f);
}

// The text columns of the atom grids take as many typed characters as a label, a type or
// a block name holds.
TEST_F(Atom_Type_Page, TheLabelTypeAndNameColumnsTakeTheirLengths) {
    struct Case {
        int jbt;  // 0: the fixture's own
        void (*page)(int);
        const char* before;  // typed before the cell
        int grid, row, column;
        const char* taken;
    };
    const Case cases[] = {
        {5, Dialog_Phase_Atoms_Atm4, "", 1360, 1, 1, "ABCDEF"},
        {5, Dialog_Phase_Atoms_Atm4, "", 1360, 1, 2, "ABCD"},
        {1, Dialog_Phase_Atoms_Basis_Functions, "", 1357, 1, 1, "ABCDEF"},
        {1, Dialog_Phase_Atoms_Basis_Functions, "", 1357, 1, 2, "ABCD"},
        {0, Dialog_Phase_Atoms_Rigid_Bodies, "", 1361, 1, 1, "ABCDEF"},
        {0, Dialog_Phase_Atoms_Rigid_Bodies, "", 1361, 1, 2, "ABCD"},
        {0, Dialog_Phase_Atoms_Rigid_Bodies, "", 1407, 1, 1, "ABCDEF"},
        {0, Dialog_Phase_Atoms_Rigid_Bodies, "", 1408, 1, 1, "ABCD"},
        {0, Dialog_Phase_Atoms_Rigid_Bodies, "field 1311 1\n", 1408, 1, 1, "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grid) + " " + std::to_string(c.column) + " " + c.before);
        open(c.jbt ? "examples/korvcon/garnet.pcr" : rigid_fixture);
        if (c.jbt != 0) Phase_Records[0].Jbt = c.jbt;
        start_session(std::string(c.before) + "field " + std::to_string(c.grid) + " " + std::to_string(c.row) + " " +
                      std::to_string(c.column) + " ABCDEFGHIJKL\nbutton 1\n");
        c.page(1);
        std::string got = "<not read>";
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridGetCellString"))
            if (e.int_arg("field") == c.grid && e.int_arg("row") == c.row && e.int_arg("column") == c.column) got = e.arg("text");
        EXPECT_EQ(got, c.taken);
    }
}

constexpr const char* modulated_fixture = "engine/console/tests/data/modulated.pcr";
constexpr const char* multipolar_fixture = "engine/control_file/tests/data/phase_multipolar.pcr";

TEST_F(Atom_Type_Page, ModulatedAtomsShowTheirMomentWavesAndOneRowPerDisplacementWave) {
    open(modulated_fixture);
    start_session("in 189 field 1368 4 13 0.25\nbutton 1\n");
    Dialog_Atoms_Modulated(1);
    EXPECT_EQ(last_column_title(1366, 1), "Re[x]");
    EXPECT_EQ(last_column_title(1366, 11), "Im[z]");
    EXPECT_EQ(row_labels(1366), (std::vector<std::string>{"Atom #1  ", "Atom #2  "}));
    // Fe1 and Fe2 one wave each, O1 two.
    const std::vector<std::string> waves{"Atom #  1", "Atom #  2", "Atom #  3", "Atom #  3"};
    EXPECT_EQ(row_labels(1368), waves);
    EXPECT_TRUE(message_box_texts().empty());
    // The second wave of O1: its phase is parameter 18 + 7 + 7.
    EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[31], 0.25f);
    EXPECT_EQ(atom(3).Mag[2], 1);
    EXPECT_EQ(atom(3).Vek[2], 3);
}

// An unreadable wave cell: the atom's other waves are still taken, and reading stops
// after that atom.
TEST_F(Atom_Type_Page, AnUnreadableWaveCellStopsAfterItsAtom) {
    struct Case {
        const char* emptied;  // a cell of the wave grid left empty
        float second_wave_of_o1, wave_of_fe2;
    };
    // Rows: Fe1, Fe2, then O1's waves 1 and 2; 0.25 typed into the last phase of O1 and 0.125
    // into Fe2's.
    const Case cases[] = {
        {"in 189 field 1368 3 1 \n", 0.25f, 0.125f},  // O1's first wave: its second one still read
        {"in 189 field 1368 1 3 \n", -1.0f, -1.0f},   // Fe1's: nothing after Fe1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptied);
        open(modulated_fixture);
        atom(3).Atom_Parameter_Table[31] = -1.0f;
        atom(2).Atom_Parameter_Table[24] = -1.0f;
        start_session(std::string(c.emptied) + "in 189 field 1368 4 13 0.25\nin 189 field 1368 2 13 0.125\nbutton 1\n");
        Dialog_Atoms_Modulated(1);
        EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some Cells are undefined"});
        EXPECT_FLOAT_EQ(atom(3).Atom_Parameter_Table[31], c.second_wave_of_o1);
        EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[24], c.wave_of_fe2);
    }
}

TEST_F(Atom_Type_Page, ThermalKindRowsOfTheMagneticGridAreHeadedAsAtOpening) {
    open(modulated_fixture);
    // O1 made magnetic: the magnetic grid is headed anew, numbers moved to the left.
    start_session("field 1365 3 15 2\nbutton 2\n");
    Dialog_Atoms_Modulated(1);
    const std::vector<std::string> expected{"Atom #1  ", "Atom #2  ", "Atom #1  ", "Atom #2  ", "Atom #3  "};
    EXPECT_EQ(row_labels(1366), expected);
}

TEST_F(Atom_Type_Page, SphericalMomentsAndAtomsAddedWithoutTheirCells) {
    open(modulated_fixture);
    Phase_Records[0].Jbt = -15;
    start_session("field 1356 5\nbutton 1\n");
    Dialog_Atoms_Modulated(1);
    EXPECT_EQ(last_column_title(1366, 1), "Re[m]");
    EXPECT_EQ(last_column_title(1366, 5), "Re[Thet]");
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some Cells are undefined"});
    EXPECT_EQ(Phase_Records[0].Nat, 5);
    EXPECT_EQ(labels(3), (std::vector<std::string>{"Fe1", "Fe2", "O1"}));
}

TEST_F(Atom_Type_Page, NuclearMagneticHeadersByTheTypeAndTheBasisFunctions) {
    open(multipolar_fixture);
    Phase_Records[0].Jbt = -10;
    Phase_Records[0].Isy = -2;
    start_session("button 2\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    EXPECT_EQ(last_column_title(1363, 1), "C1");
    EXPECT_EQ(last_column_title(1363, 11), "C6");
    // Ni (Mag + Aniso) and Cu (form factor with betas) in the third grid: the betas layout.
    EXPECT_EQ(last_column_count(1364), 14);
    EXPECT_EQ(last_column_title(1364, 1), "B11");
    EXPECT_EQ(row_labels(1364), (std::vector<std::string>{"Atom #1  ", "Atom #2  "}));
}

TEST_F(Atom_Type_Page, ThermalKindsReshapeTheBetaAndFormFactorGrid) {
    open(multipolar_fixture);
    start_session("field 1362 1 15 5\nbutton 2\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    EXPECT_EQ(last_column_count(1364), 28);
    EXPECT_EQ(last_column_title(1364, 1), "B11/F1");
    EXPECT_EQ(last_column_title(1364, 13), "F7");
    EXPECT_EQ(last_column_title(1364, 27), "F14");
    start_session("field 1362 1 15 5\nfield 1362 2 15 1\nbutton 2\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    EXPECT_EQ(last_column_title(1364, 1), "F1 ");
    EXPECT_EQ(last_column_title(1364, 19), "F10");
    start_session("field 1362 1 15 1\nbutton 2\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    EXPECT_EQ(last_column_count(1364), 14);
}

// An atom turned to "Biso -> BAniso" leaves the beta grid: its rows keep the numbers of the
// atoms they hold.
TEST_F(Atom_Type_Page, AnAtomTurnedToBisoToBanisoLeavesTheRowHeadersOfTheBetaGrid) {
    open(multipolar_fixture);
    atom(2).N_t = 2;
    start_session("field 1362 1 15 6\nbutton 2\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    int rows = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridRows"))
        if (e.int_arg("field") == 1364) rows = e.int_arg("rows");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(row_labels(1364), (std::vector<std::string>{"Atom #1  ", "Atom #2  ", "Atom #2  "}));
}

TEST_F(Atom_Type_Page, RefineBisoTicksEveryAtomAndOkStoresTheKinds) {
    open(multipolar_fixture);
    start_session("button 1509\nfield 1362 1 15 6\nbutton 1\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    EXPECT_FLOAT_EQ(atom(1).Atom_Code_Table[3], 1.0f);
    EXPECT_FLOAT_EQ(atom(2).Atom_Code_Table[3], 1.0f);
    EXPECT_EQ(atom(1).N_t, -2);  // "Biso -> BAniso"
    EXPECT_EQ(atom(2).N_t, 5);   // no choice on the menu: the stored kind stays
}

// "Mag. Rot.", "Prog. Vec." and "Species" are spinners: their buttons step the numbers
// that OK stores (the vector's column is no refine box of the cell before it).
TEST_F(Atom_Type_Page, TheNuclearMagneticCountsAreSpinners) {
    open(multipolar_fixture);
    const int mag = atom(1).Mag[0], vek = atom(1).Vek[0], spc = atom(2).Spc;
    start_session("grid 1362 1 3 up\ngrid 1362 1 3 up\ngrid 1362 1 4 up\ngrid 1362 2 16 down\nbutton 1\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    EXPECT_TRUE(message_box_texts().empty());
    EXPECT_EQ(atom(1).Mag[0], mag + 2);
    EXPECT_EQ(atom(1).Vek[0], vek + 1);
    EXPECT_EQ(atom(2).Spc, spc - 1);
}

constexpr const char* modes_fixture = "engine/control_file/tests/data/phase_symmetry_modes.pcr";

// The "Species" of a bond-valence phase is a spinner of 0 to 16: its buttons stop at 16,
// and a number typed past it is an undefined cell.
TEST_F(Atom_Type_Page, TheModeSpeciesSpinsFromZeroToSixteen) {
    open(modes_fixture);
    Phase_Records[0].Jdi = 3;
    Phase_Records[0].BVS_Switch = "BVS";
    atom(1).Spc = 15;
    start_session("grid 1028 1 14 up\ngrid 1028 1 14 up\ngrid 1028 1 14 up\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_TRUE(message_box_texts().empty());
    EXPECT_EQ(atom(1).Spc, 16);
    start_session("field 1028 1 14 17\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some cells are undefined (II)"});
    EXPECT_EQ(atom(1).Spc, 16);
}

// The text cells of the symmetry-mode page's three grids take as many characters as
// their fields hold.
TEST_F(Atom_Type_Page, SymmetryModeTextCellsTakeTheirLengths) {
    struct Case {
        int grid, column;
        const char* taken;
    };
    const Case cases[] = {
        {1028, 1, "ABCDEF"}, {1028, 2, "ABCD"}, {1065, 2, "ABCDEF"}, {1065, 3, "ABCDEFGHIJKL"}, {1066, 1, "ABCDEFGHIJKLMN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grid) + " " + std::to_string(c.column));
        open(modes_fixture);
        start_session("field " + std::to_string(c.grid) + " 1 " + std::to_string(c.column) + " ABCDEFGHIJKLMNOPQRST\nbutton 1\n");
        Dialog_Atoms_Symmetry_Modes(1);
        std::string got = "<not read>";
        for (const gui::Journal_Entry& e : gui::journal_calls("WGridGetCellString"))
            if (e.int_arg("field") == c.grid && e.int_arg("row") == 1 && e.int_arg("column") == c.column) got = e.arg("text");
        EXPECT_EQ(got, c.taken);
    }
}

TEST_F(Atom_Type_Page, SymmetryModesShowTheirVectorsAndAmplitudesAndAnAddedModeWithoutCells) {
    open(modes_fixture);
    start_session("field 1061 3\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), "Atoms Information (Symmetry Modes): Phase 1");
    EXPECT_EQ(row_labels(1065), (std::vector<std::string>{"Vector #  1", "Vector #  2"}));
    EXPECT_EQ(row_labels(1066), (std::vector<std::string>{"Mode #  1", "Mode #  2"}));
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some cells are undefined (IV)"});
    const Phase_Record& r = Phase_Records[0];
    EXPECT_EQ(r.Furth, 3);
    EXPECT_EQ(r.Last_Labelled_Slot, 100);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[97], 0.05f);  // amplitude 1 kept
}

// Every atom page heads itself with the phase number as it is (no field width).
TEST_F(Atom_Type_Page, TheCaptionsWriteThePhaseNumberAsItIs) {
    struct Case {
        const char* fixture;
        int jbt;  // 0: the fixture's own
        void (*page)(int);
        const char* caption;
    };
    const Case cases[] = {
        {"examples/korvcon/garnet.pcr", 5, Dialog_Phase_Atoms_Atm4, "Atoms Information: Phase 1"},
        {"examples/korvcon/garnet.pcr", 1, Dialog_Phase_Atoms_Basis_Functions, "Atoms Information: Phase 1"},
        {rigid_fixture, 0, Dialog_Phase_Atoms_Rigid_Bodies, "Atoms Information: Phase 1"},
        {modes_fixture, 0, Dialog_Atoms_Symmetry_Modes, "Atoms Information (Symmetry Modes): Phase 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        open(c.fixture);
        if (c.jbt != 0) Phase_Records[0].Jbt = c.jbt;
        start_session("button 2\n");
        c.page(1);
        EXPECT_EQ(gui::journal_calls("WDialogTitle").at(0).arg("caption"), c.caption);
    }
}

// Raising the atom count clears and heads the new last row only; lowering it takes the
// rows past the count away, so that OK stores what the grid shows.
TEST_F(Atom_Type_Page, TheModeAtomCountHeadsTheNewRowAndDropsTheRowAfterIt) {
    open(modes_fixture);
    const int nat = Phase_Records[0].Nat;
    ASSERT_GE(nat, 2);
    start_session("field 1356 " + std::to_string(nat + 1) + "\nbutton 2\n");
    Dialog_Atoms_Symmetry_Modes(1);
    const std::vector<std::string> headed = row_labels(1028);
    ASSERT_EQ(static_cast<int>(headed.size()), nat + 1);
    EXPECT_EQ(headed.back(), "Atom #" + std::string(nat + 1 < 10 ? "  " : " ") + std::to_string(nat + 1));
    int cleared = 0;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridPutCellString"))
        if (e.int_arg("field") == 1028 && e.int_arg("row") == nat + 1 && e.arg("text").empty()) ++cleared;
    EXPECT_EQ(cleared, 12);
    start_session("field 1356 1\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_EQ(Phase_Records[0].Nat, 1);
    // One row goes, the one after the new count.
    std::vector<int> deleted;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridDeleteRow"))
        if (e.int_arg("field") == 1028) deleted.push_back(e.int_arg("row"));
    EXPECT_EQ(deleted, std::vector<int>{2});
}

TEST_F(Atom_Type_Page, AnAmplitudeBoxRedrawsItsValueRefinedOrFixed) {
    open(modes_fixture);
    start_session("grid 1066 2 3 check\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    std::vector<std::string> colours;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridColourCell"))
        if (e.int_arg("field") == 1066 && e.int_arg("row") == 2) colours.push_back(e.arg("colour"));
    // Black at opening, blue after the tick.
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], "0");
    EXPECT_EQ(colours[1], "255");
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Code[98], 1.0f);
}

TEST_F(Atom_Type_Page, AnUnreadableAtomCellStopsTheAtomsButNotTheModes) {
    open(modes_fixture);
    start_session("field 1028 2 3\nfield 1065 1 7 0.5\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"Some cells are undefined (II)"});
    EXPECT_FLOAT_EQ(Polarisation_Vectors[0][0].Coeff, 0.5f);
}

TEST_F(Atom_Type_Page, MagneticAmplitudesMoveWithTheStructuralCount) {
    open("engine/control_file/tests/data/phase_magnetic_modes.pcr");
    start_session("field 1061 3\nfield 1066 3 1 A_new\nfield 1066 3 2 0.125\nfield 1066 3 4 1\nbutton 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_TRUE(message_box_texts().empty());
    const Phase_Record& r = Phase_Records[0];
    EXPECT_EQ(r.N_Amplitudes, 3);
    EXPECT_EQ(r.Furth, 4);
    EXPECT_EQ(r.Parameter_Labels[99], "A_new");
    EXPECT_EQ(r.Parameter_Labels[100], "M_mGM3+_1");
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[100], 2.5f);
    ASSERT_TRUE(Write_Control_Data("out.pcr")) << Error_Text();
    const std::string text = contents("out.pcr");
    EXPECT_NE(text.find("      A_new               0.125000      0.000000\n! Amplitudes of Magnetic Symmetry Modes  \n"
                        "MA_MODES    1\nMax_Amplitude    4.0000\n      M_mGM3+_1           2.500000     21.000000\n"),
              std::string::npos)
        << text;
}

// An atom of a kind the thermal menu cannot show takes no row of the beta grid: the
// anisotropic atom after it reads its own betas back at OK, and both keep their kinds.
TEST_F(Atom_Type_Page, AModeAtomOfAnotherKindTakesNoBetaRow) {
    open(modes_fixture);
    ASSERT_GE(Phase_Records[0].Nat, 2);
    atom(1).N_t = 5;
    atom(2).N_t = 2;
    for (int k = 0; k < 6; ++k) atom(2).Atom_Parameter_Table[static_cast<std::size_t>(12 + k)] = 0.001f * static_cast<float>(k + 1);
    start_session("button 1\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_TRUE(message_box_texts().empty());
    EXPECT_EQ(row_labels(1064), (std::vector<std::string>{"Atom #  2"}));
    EXPECT_EQ(atom(1).N_t, 5);
    EXPECT_EQ(atom(2).N_t, 2);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(atom(2).Atom_Parameter_Table[static_cast<std::size_t>(12 + k)], 0.001f * static_cast<float>(k + 1));
}

// A vector count that the reader refuses (fewer vectors than a later mode phase holds) is
// refused at OK: the page stays open and the count stays.
TEST_F(Atom_Type_Page, AModeVectorCountBelowALaterModePhaseIsRefused) {
    open(modes_fixture);
    ASSERT_EQ(Phase_Records[0].N_vector_modes, 2);
    Run_Flags.Nph = 2;
    Phase_Records[1] = Phase_Records[0];
    Phase_Records[1].Nat = 0;
    start_session("field 1062 1\nbutton 1\nbutton 2\n");
    Dialog_Atoms_Symmetry_Modes(1);
    EXPECT_EQ(message_box_texts(), std::vector<std::string>{"The first phase must have the highest number of modes!"});
    EXPECT_EQ(Phase_Records[0].N_vector_modes, 2);
}

}  // namespace
}  // namespace pardit::testing
