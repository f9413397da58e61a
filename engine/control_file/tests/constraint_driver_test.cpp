// Completion of the codes of a read control file: directives of the phase, opposite
// propagation vectors, distance limits, cell codes and atom constraints.
#include "control_file/constraint_driver.h"

#include <gtest/gtest.h>

#include "control_file/refinement_codes.h"
#include "state/atom_records.h"
#include "state/distance_limits.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "test_support/cells_and_groups.h"
#include "test_support/channel_capture.h"
#include "test_support/test_folder.h"
#include "test_support/text_files.h"
#include "state/run_log.h"

namespace korvane {
namespace {

class ConstraintDriver : public ::testing::Test {
protected:
    void SetUp() override {
        Run_Flags = Run_Flags_Record{};
        // With a single pattern, a DLIM pair that names pattern 7 is refused.
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = 1;
        // Numbering and symmetry constraints depend on Aut; one test below clears it to show what
        // still runs.
        Run_Flags.Aut = true;
        for (auto& p : Pattern_Records) p = Pattern_Record{};
        Reset_Phase_Records();
        Reset_Atom_Records();
        Reset_Distance_Limits();
        for (auto& p : Phase_Pattern_Parameters[0]) p = Phase_Pattern_Slots{};
        Phase_Records[0].Pattern[0].Contribution = 1;
        phase().Phase_Command_Lines.clear();
        phase().Phase_Command_Count = 0;
    }
    Phase_Record& phase() { return Phase_Records[0]; }
    // Group and Laue class are set separately and have to agree: the cell codes follow the class,
    // the atom codes the operators of the group.
    void group(const char* symbol, int laue) {
        phase().Space_Group = odx_test::space_group(symbol);
        phase().Laue = laue;
    }
    void commands(std::vector<std::string> lines) {
        phase().Phase_Command_Lines = lines;
        phase().Phase_Command_Count = static_cast<int>(lines.size());
    }
    // n is 1-based and Nat grows to the highest n used. The reference returned lets a test set
    // codes: slots 0 to 2 are x, y, z, slot 3 is B and slots 12 to 17 are the betas.
    Atom_Record& atom(int n, const char* label, const char* species, odx::Vec3 x, int n_t = 0) {
        Atom_Record& a = Atom_Records[n - 1];
        a.Atom = label;
        a.Typ = species;
        a.N_t = n_t;
        for (int i = 0; i < 3; ++i) a.Atom_Parameter_Table[i] = x[i];
        phase().Nat = std::max(phase().Nat, n);
        return a;
    }
    std::array<float, 6> cell_codes() {
        std::array<float, 6> c{};
        for (int i = 0; i < 6; ++i) c[i] = Phase_Pattern_Parameters[0][0].Code[5 + i];
        return c;
    }
    void run() {
        int flags = 0;
        Set_Codes_With_Constraints(flags);
    }
    // The lines a run writes to the output listing.
    std::vector<std::string> listed_run() {
        // The output channel is global; unless it is put back, later tests would write to the
        // channel of this capture.
        const int saved = Output_Unit;
        const auto lines = odx_test::capture([&](int u) {
            Output_Unit = u;
            run();
        });
        Output_Unit = saved;
        return lines;
    }
};

TEST_F(ConstraintDriver, DirectivesOfNameLineAndCommands) {
    // A number belongs to the word before it: 0.5 scales xyz, while b has none and gets 1.0.
    phase().Phase_Name = "Garnet VARY xyz 0.5 b cell";
    int lcode = 0;
    Phase_Directives d = Read_Phase_Directives(1, lcode);
    EXPECT_TRUE(d.vary_xyz && d.vary_b && d.vary_cell);
    EXPECT_FLOAT_EQ(d.m_xyz, 0.5f);
    EXPECT_FLOAT_EQ(d.m_b, 1.0f);

    // FIX governs the whole name line, so b is fixed although it follows VARY.
    phase().Phase_Name = "Garnet FIX xyz VARY b";
    d = Read_Phase_Directives(1, lcode);
    EXPECT_TRUE(d.fix_xyz && d.fix_b);
    EXPECT_FALSE(d.vary_xyz || d.vary_b);

    phase().Phase_Name = "Garnet";
    // Labelled words go to lists indexed by parameter: 0 for xyz, 1 for x, 4 for b. The plain xyz
    // that follows xyz_O1 on the same line must not vary all atoms.
    commands({"VARY xyz_O1 xyz 0.5", "VARY mxmymz 2", "FIX x_Fe1234 b_Y1", "Fix xyz", "vary cell"});
    d = Read_Phase_Directives(1, lcode);
    EXPECT_FALSE(d.vary_xyz);
    ASSERT_EQ(d.vary_labels[0].size(), 1u);
    EXPECT_EQ(d.vary_labels[0][0], "O1");
    EXPECT_TRUE(d.vary_mag);
    EXPECT_FLOAT_EQ(d.m_mag, 2.0f);
    ASSERT_EQ(d.fix_labels[1].size(), 1u);
    EXPECT_EQ(d.fix_labels[1][0], "Fe1234");
    EXPECT_EQ(d.fix_labels[4][0], "Y1");
    EXPECT_FALSE(d.fix_xyz);   // "Fix " is not a keyword
    EXPECT_FALSE(d.vary_cell);
}

TEST_F(ConstraintDriver, SameLinesReserveNumbersAndLoseTheirMinusSigns) {
    // Fe, O and Al take one number each, which moves the counter from 4 to 7. The lists returned
    // hold only the Al line with its number 7. A blank replaces the minus sign, so the columns of
    // the line do not shift.
    commands({"SAME_BISO Fe -0.5 O 0.3", "SAME_BISO Al -0.7"});
    int lcode = 4;
    const Phase_Directives d = Read_Phase_Directives(1, lcode);
    EXPECT_EQ(lcode, 7);
    ASSERT_EQ(d.same_numbers.size(), 1u);
    EXPECT_EQ(d.same_numbers[0], 7);
    EXPECT_EQ(d.same_words[0], "Al");
    EXPECT_EQ(phase().Phase_Command_Lines[0], "SAME_BISO Fe  0.5 O 0.3");
}

TEST_F(ConstraintDriver, WithoutAutOnlyOppositeVectorsAndDistanceLimits) {
    Run_Flags.Aut = false;
    group("P 4/m m m", 5);
    // With Aut, VARY cell and the code 11 on a site x,x,0 would both lead to new codes. Here the
    // cell code has to stay 0 and y has to stay without a code, while the DLIM pair and the vector
    // -k are still handled.
    phase().Phase_Name = "Phase DLIM 1 2.75 VARY cell";
    phase().Minus_K_Flag = "Y";
    phase().Nvk = 1;
    phase().Propagation_Vectors = {Propagation_Vector{{0.1f, 0.0f, 0.5f}, {1.0f, 0.0f, 21.0f}}};
    Phase_Pattern_Parameters[0][0].Code[5] = 0.0f;
    atom(1, "Fe1", "Fe", {0.2f, 0.2f, 0.0f}).Atom_Code_Table[0] = 11.0f;
    run();
    EXPECT_EQ(phase().Nvk, 2);
    EXPECT_FLOAT_EQ(phase().Propagation_Vectors[1].Value[0], -0.1f);
    EXPECT_FLOAT_EQ(phase().Propagation_Vectors[1].Code[2], -21.0f);
    EXPECT_FLOAT_EQ(phase().Propagation_Vectors[1].Code[0], -1.0f);  // bare multiplier, not numbered
    EXPECT_FLOAT_EQ(Phase_Dlim[0][0], 2.75f);
    EXPECT_FLOAT_EQ(cell_codes()[0], 0.0f);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Code_Table[1], 0.0f);  // no site constraints
}

// The cell step leaves the constrained cell of the last pattern in the working cell: a
// tetragonal cell read with b unlike a has b = a afterwards.
TEST_F(ConstraintDriver, TheCellStepLeavesTheConstrainedCellInTheWorkingCell) {
    group("P 4/m m m", 5);
    phase().Phase_Name = "Phase VARY cell";
    Working_Cell.Cell = {4.0f, 4.5f, 6.0f, 90.0f, 90.0f, 90.0f};
    run();
    EXPECT_FLOAT_EQ(Working_Cell.Cell[1], 4.0f);
    EXPECT_FLOAT_EQ(Working_Cell.Cell[2], 6.0f);
}

// A DLIM command line: the "DLIM" of its first column, then every further one from column
// 6 on; one that begins at column 5 is no further instruction.
TEST_F(ConstraintDriver, FurtherDistanceLimitsOfACommandLineBeginAtColumnSix) {
    struct Case {
        const char* line;
        float dlim_2;
    } const cases[] = {{"DLIM 1 3.5", 3.5f}, {"DLIM 1 2.0 DLIM 1 3.5", 3.5f}, {"DLIMDLIM 1 3.5", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The third case expects 0, so the 3.5 stored by the case before it has to be cleared
        // first.
        Reset_Distance_Limits();
        phase().Phase_Name = "Phase";
        commands({c.line});
        run();
        EXPECT_FLOAT_EQ(Phase_Dlim[0][0], c.dlim_2);
    }
}

TEST_F(ConstraintDriver, DistanceLimitPairsAreReportedWithTheirLeadingBlank) {
    // Pattern 7 is out of range, and "x" is read as pattern 0 with limit 0. Both pairs are listed
    // and then refused, and the 2.75 accepted before them stays.
    phase().Phase_Name = "Phase DLIM 1 2.75 DLIM 7 1.5 DLIM x";
    const auto lines = listed_run();
    const std::vector<std::string> expected = {
        " =>  Values of n_pat and dlim:    1    2.7500",
        " =>  Values of n_pat and dlim:    7    1.5000",
        " => W A R N I N G: Dlim not applied!",
        " =>  Values of n_pat and dlim:    0    0.0000",
        " => W A R N I N G: Dlim not applied!",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FLOAT_EQ(Phase_Dlim[0][0], 2.75f);
}

// In the COMMANDS block the pair stands from column 6 on; a bare keyword is reported
// and refused, further pairs of the line are read after each "DLIM".
TEST_F(ConstraintDriver, DistanceLimitCommandLines) {
    // The accepted limits go to the same pattern one after another, so the last one, 2.5, remains.
    // Blanks before the keyword of the third line do not hide it.
    commands({"DLIM", "DLIM 1 3.25 DLIM 1 3.5", "  DLIM 1 2.5"});
    const auto lines = listed_run();
    const std::vector<std::string> expected = {
        " =>  Values of n_pat and dlim:    0    0.0000",
        " => W A R N I N G: Dlim not applied!",
        " =>  Values of n_pat and dlim:    1    3.2500",
        " =>  Values of n_pat and dlim:    1    3.5000",
        " =>  Values of n_pat and dlim:    1    2.5000",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FLOAT_EQ(Phase_Dlim[0][0], 2.5f);
}

TEST_F(ConstraintDriver, OppositeVectorsShareANewNumberWithAut) {
    phase().Minus_K_Flag = "Y";
    phase().Nvk = 1;
    // Code 31 already uses number 3, so the bare 1.0 gets number 4: 41 on k and -41 on -k, one
    // parameter with opposite shifts. The same code without Aut ends as -1.
    phase().Propagation_Vectors = {Propagation_Vector{{0.1f, 0.0f, 0.5f}, {1.0f, 0.0f, 31.0f}}};
    phase().Jbt = 2;
    run();
    EXPECT_EQ(Maximum_Lcode, 4);
    EXPECT_FLOAT_EQ(phase().Propagation_Vectors[0].Code[0], 41.0f);
    EXPECT_FLOAT_EQ(phase().Propagation_Vectors[1].Code[0], -41.0f);
}

TEST_F(ConstraintDriver, CellCodesFollowTheLaueClass) {
    group("P 4/m m m", 5);
    // a and b are tied and share the first number, hence 11 for both; c is independent and keeps
    // its bare multiplier.
    phase().Phase_Name = "Tetragonal VARY cell";
    Maximum_Lcode = 0;
    run();
    const auto c = cell_codes();
    EXPECT_FLOAT_EQ(c[0], 11.0f);
    EXPECT_FLOAT_EQ(c[1], 11.0f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);  // left for the decoding to number
    EXPECT_FLOAT_EQ(c[3] + c[4] + c[5], 0.0f);

    // The second half needs fresh records within the same test. It sets no VARY: a code 51 already
    // on a is enough to be copied to b and to the gamma slot of a hexagonal cell.
    SetUp();
    group("P 63/m m c", 12);
    Phase_Pattern_Parameters[0][0].Code[5] = 51.0f;
    run();
    EXPECT_FLOAT_EQ(cell_codes()[5], 51.0f);
    EXPECT_FLOAT_EQ(cell_codes()[1], 51.0f);
}

TEST_F(ConstraintDriver, MixedSiteTakesTheCodesOfTheFirstAtom) {
    group("P m -3 m", 14);
    // The atoms lie 0.0005 apart in z, close enough to count as one mixed site. The second takes
    // over coordinates and codes of the first: z goes from 0.2005 to 0.2 and B code 31 gives way
    // to 21. The site x,x,x spreads the 11 of the first atom over its three coordinates.
    Atom_Record& a1 = atom(1, "Fe1", "Fe", {0.2f, 0.2f, 0.2f});
    a1.Atom_Code_Table[0] = 11.0f;
    a1.Atom_Code_Table[3] = 21.0f;
    Atom_Record& a2 = atom(2, "Al1", "Al", {0.2f, 0.2f, 0.2005f});
    a2.Atom_Code_Table[3] = 31.0f;
    run();
    EXPECT_FLOAT_EQ(a1.Atom_Code_Table[1], 11.0f);  // x,x,x
    EXPECT_FLOAT_EQ(a2.Atom_Code_Table[0], 11.0f);
    EXPECT_FLOAT_EQ(a2.Atom_Code_Table[2], 11.0f);
    EXPECT_FLOAT_EQ(a2.Atom_Parameter_Table[2], 0.2f);
    EXPECT_FLOAT_EQ(a2.Atom_Code_Table[3], 21.0f);
}

TEST_F(ConstraintDriver, GroupDirectivesOnAtoms) {
    group("P 1 21/c 1", 2);
    phase().Space_Group.Info = "b1";
    // VARY applies to all atoms, then one FIX takes out a species and the other a single label.
    // The oxygen starts with a B code of 41 to show that FIX_ATM also clears a code that was read.
    commands({"VARY xyz 1 b", "FIX_ATM O", "FIX xyz_Ca1"});
    Maximum_Lcode = 0;
    atom(1, "Ca1", "Ca", {0.1f, 0.2f, 0.3f});
    atom(2, "O1", "O", {0.3f, 0.2f, 0.1f}).Atom_Code_Table[3] = 41.0f;
    // With N_t = 2 the atom is refined with betas, so VARY b numbers slots 12 to 17 and leaves the
    // B slot at zero.
    Atom_Record& p = atom(3, "P1", "P", {0.4f, 0.1f, 0.2f}, 2);
    run();
    const auto& ca = Atom_Records[0].Atom_Code_Table;
    EXPECT_FLOAT_EQ(ca[0], 0.0f);           // FIX xyz_ wins over VARY xyz
    // Any code above 10 carries a number. Which one it is depends on the parameters numbered
    // before, so the tests here only ask for its presence.
    EXPECT_GT(ca[3], 10.0f);                // VARY b gave B a number
    for (float c : Atom_Records[1].Atom_Code_Table) EXPECT_FLOAT_EQ(c, 0.0f);  // FIX_ O
    EXPECT_GT(p.Atom_Code_Table[0], 10.0f);  // the site routine numbers the bare multiplier
    for (int i = 12; i < 18; ++i) EXPECT_GT(p.Atom_Code_Table[i], 10.0f) << i;  // betas numbered
    EXPECT_FLOAT_EQ(p.Atom_Code_Table[3], 0.0f);
}

TEST_F(ConstraintDriver, ProfileMatchingPhaseGetsCellCodesOnly) {
    group("P m -3 m", 14);
    // With Jbt = 2 the atoms are left out and VARY xyz has no effect, while the cubic cell still
    // gets one shared code 11 for a, b and c.
    phase().Jbt = 2;
    phase().Phase_Name = "Profile VARY xyz cell";
    atom(1, "Fe1", "Fe", {0.2f, 0.2f, 0.2f});
    run();
    EXPECT_FLOAT_EQ(cell_codes()[0], 11.0f);
    EXPECT_FLOAT_EQ(cell_codes()[2], 11.0f);
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Code_Table[0], 0.0f);
}

// The debug bit lists the phase's group and the parameter count before and after the
// cell and atom constraints, in "<code>_debug.inf".
TEST_F(ConstraintDriver, DebugBitWritesTheConstraintListing) {
    odx_test::Test_Folder folder;
    // The listing goes to the current folder under the name in CODFIL, so the test replaces both.
    folder.enter("constraint-debug-");
    const std::string kept = CODFIL[0];
    CODFIL[0] = "garnet";
    group("P 4/m m m", 5);
    phase().Phase_Name = "Tetragonal VARY xyz 0.5 cell";
    // At the origin the site fixes all three coordinates, yet Get_atompos_ctr numbers the bare 0.5
    // of each before it applies the symmetry. One number from the cell step plus these three gives
    // the final 4.
    atom(1, "Fe1", "Fe", {0.0f, 0.0f, 0.0f});
    int flags = 1;
    Set_Codes_With_Constraints(flags);
    // Put back before the ASSERT below, which leaves the test at once when it fails.
    CODFIL[0] = kept;
    const std::vector<std::string> lines = odx_test::file_lines("garnet_debug.inf");
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "    -----------------------------------------------------------------");
    EXPECT_EQ(lines[1], "    Debug symmetry constraints on PCR-file: garnet.pcr");
    EXPECT_EQ(lines[2], lines[0]);
    // rfind from position 0 compares only the start of the line, so the text of the symbol after
    // it is not tested.
    EXPECT_EQ(lines[3].rfind("    Space Group        of phase:    1", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "    Space Group number of phase:    1 -> 123");
    EXPECT_EQ(lines[5].rfind("    Hall Symbol of Space Group : ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6], "    Maximum_Lcode before CELL_const:    0");
    EXPECT_EQ(lines[7].rfind("    Multiplier for    xyz:", 0), 0u) << lines[7];
    EXPECT_EQ(lines[8], "    Maximum_Lcode  after CELL_const:    1");  // a = b share one number, c is 1.0
    EXPECT_EQ(lines.back(), "    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr:    4");
    folder.leave();
}

}  // namespace
}  // namespace korvane
