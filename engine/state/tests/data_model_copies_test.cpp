/*
 * Checks that Copy_Phase and Duplicate_Pattern put a copy of one phase or pattern into the slot
 * right behind the last one in use, or refuse and leave the tables as they were. The tables are
 * globals, so the fixture clears phases, atoms and refinement arrays around each test, and a test
 * that fills other tables puts those back itself. A test lays out labelled data, makes the copy
 * and looks for the labels where they must turn up. The counts Nph and NPATT stay with the caller:
 * a copy does not raise them.
 */
#include "state/data_model_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/channels.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/distance_limits.h"
#include "state/parameter_numbers.h"
#include "state/pattern_columns.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

#include "run_log_capture.h"

namespace korvane {
namespace {

// Tables are indexed from 0 while the copy calls take numbers from 1: phase 1 is Phase_Records[0],
// and with Nph phases in use the copy lands in Phase_Records[Nph].
class DataModelCopiesTest : public ::testing::Test {
protected:
    // With the log opened last, the text that tests compare as a whole starts with what the test
    // body itself causes.
    void SetUp() override {
        Deallocate_Refinement_Arrays();
        for (auto& p : Phase_Records) p = Phase_Record{};
        for (auto& a : Atom_Records) a = Atom_Record{};
        Reset_Parameter_Numbers();
        testing::open_test_log("copies_log.txt");
    }
    void TearDown() override {
        Deallocate_Refinement_Arrays();
        testing::close_test_log();
        // The pattern tests shrink the Max sizes and lower Pattern_Limit; without these resets
        // later tests in the same process would run with those values.
        testing::restore_standard_dimensions();
        Run_Flags.Nph = 1;
        Pattern_Limit = 80;
        for (auto& p : Phase_Records) p = Phase_Record{};
        for (auto& a : Atom_Records) a = Atom_Record{};
    }
    std::string log() { return testing::test_log_text("copies_log.txt"); }
    // Phases of the given atom counts, atoms labelled by phase and position.
    static void phases(std::initializer_list<int> atoms) {
        // Atoms of all phases lie packed in one table in phase order, so a phase starts at the sum
        // of the Nat before it: with {2, 3} phase 1 has slots 0 and 1, phase 2 slots 2 to 4. Old
        // records go first, or a shorter layout would keep phases of the one before it. Atom
        // records are not cleared here.
        for (auto& p : Phase_Records) p = Phase_Record{};
        Run_Flags.Nph = static_cast<int>(atoms.size());
        int phase = 0, slot = 0;
        for (int nat : atoms) {
            Phase_Records[phase].Nat = nat;
            Phase_Records[phase].Phase_Name = "phase " + std::to_string(phase + 1);
            for (int a = 0; a < nat; ++a, ++slot) {
                Atom_Records[slot].Atom = "P" + std::to_string(phase + 1) + "_" + std::to_string(a + 1);
                // The number tells phase and position apart as the label does: 101 is the second
                // atom of phase 1, 300 the first of phase 3.
                Atom_Numbers[slot][0] = 100 * (phase + 1) + a;
            }
            ++phase;
        }
    }
};

// Five atoms are in use, so the two atoms of the copy go to slots 5 and 6, and the copied record
// to index 2.
TEST_F(DataModelCopiesTest, PhaseCopyGoesToTheNextSlotWithItsAtomsAtTheEnd) {
    phases({2, 3});
    Phase_Records[0].Space_Group.Multip = 4;
    Phase_Records[0].Space_Group.SymopSymb = {"x,y,z", "-x,-y,-z"};
    // Indexed by phase, then pattern: the values for the sixth pattern must follow the phase to
    // its new row.
    Phase_Pattern_Parameters[0][5].Value[7] = 4.75f;
    Phase_Pattern_Numbers[0][5][7] = 12;
    ASSERT_TRUE(Copy_Phase(1));
    // The caller raises Nph afterwards; the copy already sits where the raised count will find it.
    EXPECT_EQ(Run_Flags.Nph, 2);
    EXPECT_EQ(Phase_Records[2].Phase_Name, "phase 1");
    EXPECT_EQ(Phase_Records[2].Nat, 2);
    EXPECT_EQ(Phase_Pattern_Parameters[2][5].Value[7], 4.75f);
    EXPECT_EQ(Phase_Pattern_Numbers[2][5][7], 12);
    EXPECT_EQ(Atom_Records[5].Atom, "P1_1");
    EXPECT_EQ(Atom_Records[6].Atom, "P1_2");
    EXPECT_EQ(Atom_Numbers[6][0], 101);
    EXPECT_EQ(Atom_Records[2].Atom, "P2_1");  // phase 2 untouched
    // The copy owns its group: changing it leaves the source alone.
    Phase_Records[2].Space_Group.SymopSymb[1] = "x,-y,z";
    EXPECT_EQ(Phase_Records[0].Space_Group.SymopSymb[1], "-x,-y,-z");
}

// What a phase keeps outside its record: the basis functions of its representations in
// the run's shared slots, its distance limits, polarisation vectors and fixed-structure flag.
TEST_F(DataModelCopiesTest, PhaseCopyTakesTheDataKeptBesideThePhaseRecord) {
    // Representations lie packed over the phases like atoms, with the size of MagMat as the count:
    // 1 + 2 = 3 slots are taken here. The copy of phase 2 therefore gets indices 3 and 4, two
    // further than its source at 1 and 2, and the total goes from 3 to 5.
    phases({1, 2});
    Phase_Records[0].Isy = -2;  // phase 1 takes slot 1
    Phase_Records[0].MagMat = 1;
    Phase_Records[1].Isy = -2;  // phase 2 takes slots 2 and 3 (real and imaginary parts)
    Phase_Records[1].MagMat = -2;
    BASR[1][0][0] = {0.0f, 1.0f, 0.0f};
    BASR[2][3][1] = {0.5f, 0.0f, -0.5f};
    BASI[2][3][1] = {0.0f, 0.25f, 0.0f};
    Irreps_Total = 3;
    Phase_Dlim[1][0] = 2.75f;
    Fixed_Structure = {};
    Fixed_Structure[1] = true;
    Atom_Line_Level = {};
    Atom_Line_Level[1] = 2;  // anisotropic lines
    // The outer list has just the two entries of the existing phases, so the copy has to lengthen
    // it to three before it can store its own.
    Polarisation_Vectors.assign(2, {});
    Polarisation_Vectors[1] = {Mode_Vector{1, "Mn1", "GM1+", 0.5f, {1.0f, 0.0f, 0.0f}}};
    Magnetic_Polarisation_Vectors.assign(2, {});
    Magnetic_Polarisation_Vectors[1] = {Mode_Vector{2, "Mn1", "mGM2", 1.0f, {0.0f, 0.0f, 3.0f}}};
    ASSERT_TRUE(Copy_Phase(2));
    // The copy in slot 3 has its representations after the three slots of phases 1 and 2.
    EXPECT_EQ(BASR[3][0][0], (odx::Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(BASR[4][3][1], (odx::Vec3{0.5f, 0.0f, -0.5f}));
    EXPECT_EQ(BASI[4][3][1], (odx::Vec3{0.0f, 0.25f, 0.0f}));
    EXPECT_EQ(Irreps_Total, 5);
    EXPECT_FLOAT_EQ(Phase_Dlim[2][0], 2.75f);
    EXPECT_TRUE(Fixed_Structure[2]);
    EXPECT_EQ(Atom_Line_Level[2], 2);
    ASSERT_EQ(Polarisation_Vectors.size(), 3u);
    ASSERT_EQ(Polarisation_Vectors[2].size(), 1u);
    EXPECT_EQ(Polarisation_Vectors[2][0].Irrep, "GM1+");
    ASSERT_EQ(Magnetic_Polarisation_Vectors.size(), 3u);
    EXPECT_EQ(Magnetic_Polarisation_Vectors[2][0].Components[2], 3.0f);
    // The fixture does not reset these tables, so they are emptied here; otherwise the next phase
    // copy in this process would start with three representations and fixed phases it never asked
    // for.
    Reset_Zero_Page_Table(BASR);
    Reset_Zero_Page_Table(BASI);
    Irreps_Total = 0;
    Phase_Dlim = {};
    Fixed_Structure = {};
    Atom_Line_Level = {};
    Polarisation_Vectors.clear();
    Magnetic_Polarisation_Vectors.clear();
}

// The source atoms start at slot 2, behind those of phase 1, and go to slots 5 to 7. A copy that
// read from the start of the table would bring P1_1 instead.
TEST_F(DataModelCopiesTest, PhaseCopyOfALaterPhaseTakesItsOwnAtoms) {
    phases({2, 3});
    ASSERT_TRUE(Copy_Phase(2));
    for (int a = 0; a < 3; ++a) EXPECT_EQ(Atom_Records[5 + a].Atom, "P2_" + std::to_string(a + 1));
    EXPECT_EQ(Phase_Records[2].Nat, 3);
}

// The phase number is the caller's: any of the 16 slots is copied, also one above Nph
// (its atoms counted after those of the slots before it).
TEST_F(DataModelCopiesTest, PhaseCopyTakesAnySlotTheCallerNames) {
    phases({2, 1, 1});
    // Lowering Nph makes index 1 the target, so the copy overwrites phase 2. Its atom goes to slot
    // 2, right behind the two of phase 1, while the source is read from slot 3 = 2 + 1, counted
    // over the slots before phase 3 whatever Nph says.
    Run_Flags.Nph = 1;
    ASSERT_TRUE(Copy_Phase(3));
    EXPECT_EQ(Run_Flags.Nph, 1);
    EXPECT_EQ(Phase_Records[1].Phase_Name, "phase 3");
    EXPECT_EQ(Atom_Records[2].Atom, "P3_1");
    EXPECT_EQ(Atom_Numbers[2][0], 300);
    // Numbers outside the slots, and a slot whose atoms would lie past the 830 atom
    // slots, change nothing.
    phases({1, 1});
    Run_Flags.Nph = 1;
    // The slots before phase 3 now hold 1 + 829 = 830 atoms, so its five would start at index 830,
    // one past the last valid index 829. Phase numbers 0 and 17 fall outside 1 to 16. These three
    // refusals write no line to the log, unlike the two limits tested in PhaseCopyLimits.
    Phase_Records[1].Nat = 829;
    Phase_Records[2].Nat = 5;
    for (int k : {0, 17, 3}) EXPECT_FALSE(Copy_Phase(k)) << k;
    EXPECT_EQ(Phase_Records[1].Phase_Name, "phase 2");
    EXPECT_EQ(Atom_Records[1].Atom, "P2_1");
    EXPECT_EQ(log(), "");
}

// A count of zero is valid input: the call succeeds, and the first atom slot stays blank.
TEST_F(DataModelCopiesTest, PhaseWithoutAtomsCopiesItsDescriptionOnly) {
    phases({0});
    ASSERT_TRUE(Copy_Phase(1));
    EXPECT_EQ(Phase_Records[1].Phase_Name, "phase 1");
    EXPECT_EQ(Atom_Records[0].Atom, "");
}

TEST_F(DataModelCopiesTest, PhaseCopyTakesItsSpecialReflections) {
    // Table laid out for two phases, 3 rows, 2 patterns: the copy of phase 2 goes to
    // slot 3, beyond the table, which is widened keeping what it holds.
    const auto at = [](int pattern, int phase, int row) {
        return static_cast<std::size_t>(((pattern - 1) * Special_Reflection_Phases + (phase - 1)) *
                                            Special_Reflection_Rows + (row - 1));
    };
    // Two phases force the table to grow to three; with four the copy finds room and the shape
    // must stay.
    for (int phases_held : {2, 4}) {
        SCOPED_TRACE(phases_held);
        phases({1, 1});
        Special_Reflection_Rows = 3;
        Special_Reflection_Phases = phases_held;
        Special_Reflection_Patterns = 2;
        Special_Reflection_Table.assign(static_cast<std::size_t>(3 * phases_held * 2), {});
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= 3; ++i) {
                // The entry names its own origin: h is the pattern, k the row, l the phase. nvk is
                // nonzero for phase 2 only, so a mix-up of phases shows there too.
                Special_Reflection_Table[at(k, 1, i)] = {k, i, 1, 0};
                Special_Reflection_Table[at(k, 2, i)] = {k, i, 2, i};
            }
        if (phases_held > 2) Special_Reflection_Table[at(2, 3, 1)] = {9, 9, 9, 9};  // left by an earlier phase
        // The count is set for the second pattern alone, yet the rows of both patterns are
        // expected in the copy below.
        Phase_Records[1].Pattern[1].Nsp_Ref = 3;
        const std::int32_t bytes = Allocated_Memory_Bytes;
        ASSERT_TRUE(Copy_Phase(2));
        EXPECT_EQ(Special_Reflection_Phases, std::max(phases_held, 3));
        // One more phase costs 3 rows in 2 patterns at 16 bytes an entry, 96 bytes; a table that
        // already has room costs nothing.
        EXPECT_EQ(Allocated_Memory_Bytes - bytes, phases_held == 2 ? 16 * 3 * 2 : 0);
        EXPECT_EQ(Phase_Records[2].Pattern[1].Nsp_Ref, 3);
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= 3; ++i)
                for (int p : {1, 2, 3}) {
                    // Had the table not been widened, the index would run past its end; this
                    // reports the gap as a failure instead of reading there.
                    if (at(k, p, i) >= Special_Reflection_Table.size()) {
                        ADD_FAILURE() << "no row " << i << " of phase " << p << " in pattern " << k;
                        continue;
                    }
                    const Special_Reflection_Entry& e = Special_Reflection_Table[at(k, p, i)];
                    // Slot 3 must show the entries of phase 2, including the one that held 9, 9,
                    // 9, 9; phases 1 and 2 must still show their own.
                    const int source = p == 3 ? 2 : p;
                    EXPECT_EQ(e.h, k);
                    EXPECT_EQ(e.k, i);
                    EXPECT_EQ(e.l, source);
                    EXPECT_EQ(e.nvk, source == 2 ? i : 0);
                }
        // The table is replaced by hand in the next round, so the counter goes back to its value
        // before the copy.
        Allocated_Memory_Bytes = bytes;
    }
    Special_Reflection_Table.clear();
    Special_Reflection_Rows = Special_Reflection_Phases = Special_Reflection_Patterns = 0;
}

TEST_F(DataModelCopiesTest, PhaseCopyLimits) {
    // The copy needs as many free atom slots as its source has: 770 + 30 + 30 = 830 just fits, 769
    // + 31 + 31 = 831 is one too many.
    phases({770, 30});  // 800 atoms: a phase of 30 fits exactly
    ASSERT_TRUE(Copy_Phase(2));
    phases({769, 31});
    EXPECT_FALSE(Copy_Phase(2));
    EXPECT_EQ(Phase_Records[2].Nat, 0);
    // Fifteen phases leave one slot, index 15, for the copy. With 16 in use there is none, and the
    // refusal writes its own line.
    phases({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_TRUE(Copy_Phase(15));
    EXPECT_EQ(Phase_Records[15].Phase_Name, "phase 15");
    Run_Flags.Nph = 16;
    EXPECT_FALSE(Copy_Phase(1));
    EXPECT_EQ(log(),
              " => Error copying the Phase. The maximum number of atoms allowed was superada!\n"
              " => Error copying the Phase. You already have the maximum number of phases allowed!\n");
}

// Adds small refinement arrays and marked pattern data to the phase fixture, whose TearDown
// releases the arrays and restores the sizes.
class PatternCopyTest : public DataModelCopiesTest {
protected:
    void allocate(int npatt) {
        // The sizes must be set before the allocation, which shapes the arrays from them.
        MaxPARAM = 2;
        MaxOVERL = 2;
        MaxREFLX = 3;
        MaxPOINT = 4;
        Run_Flags.NPATT = npatt;
        Allocate_Refinement_Arrays();
        for (int p = 0; p < npatt; ++p) {
            // CODFIL is counted from 1 and the other tables here from 0, so CODFIL[3] and
            // Pattern_Records[2] belong to the same third pattern.
            CODFIL[p + 1] = "data" + std::to_string(p + 1);
            Data_Extension[p] = ".dat";
            Pattern_Records[p].Resolution_File_Name = "res" + std::to_string(p + 1) + ".irf";
            Pattern_Records[p].W_PAT = 0.5f + static_cast<float>(p);
            Pattern_Records[p].Global_Codes[0] = 11.0f + static_cast<float>(p);
            Phase_Pattern_Parameters[0][p].Code[5] = 21.0f + static_cast<float>(p);
            Phase_Dlim[1][p] = 1.25f + static_cast<float>(p);
            // Marks give column and row: Y(2, 1) is 22 and FF(2, 1) is 202, so a copied column
            // shows which pattern it came from.
            for (int i = 0; i < MaxPOINT; ++i) Y(i, p) = 10.0f * (p + 1) + i;
            for (int r = 0; r < MaxREFLX; ++r) FF(r, p) = 100.0f * (p + 1) + r;
        }
    }
};

// Pattern 1 is copied past pattern 2 to column 2, not inserted beside its source. FF(0, 1) still
// being 200 shows that pattern 2 kept its place.
TEST_F(PatternCopyTest, CopyGoesBehindTheLastPatternWithItsColumns) {
    allocate(2);
    ASSERT_TRUE(Duplicate_Pattern(1));
    EXPECT_EQ(Run_Flags.NPATT, 2);
    EXPECT_EQ(CODFIL[3], "data1");
    EXPECT_EQ(Data_Extension[2], ".dat");
    EXPECT_EQ(Pattern_Records[2].Resolution_File_Name, "res1.irf");
    EXPECT_EQ(Pattern_Records[2].W_PAT, 0.5f);
    EXPECT_EQ(Pattern_Records[2].Global_Codes[0], 11.0f);
    EXPECT_EQ(Phase_Pattern_Parameters[0][2].Code[5], 21.0f);
    EXPECT_EQ(Phase_Dlim[1][2], 1.25f);  // the phase's DLIM for the new pattern
    Phase_Dlim = {};
    EXPECT_EQ(Y.columns(), 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Y(i, 2), 10.0f + i);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(FF(r, 2), 100.0f + r);
    EXPECT_EQ(FF(0, 1), 200.0f);
}

// The instrument data lie in a table of their own beside the pattern record, indexed by pattern
// from 0, and must go along from index 1 to index 2.
TEST_F(PatternCopyTest, CopyTakesTheInstrumentOfTheResolutionFile) {
    allocate(2);
    Resolution_Records[1].Res_Npoints = 2;
    Resolution_Records[1].Res_X[1] = 40.0f;
    Resolution_Records[1].Res_Gam[1] = 0.125f;
    Resolution_Records[1].Dtt1_i = 7020.5f;
    Resolution_Records[1].Res_Wave_Given = true;
    ASSERT_TRUE(Duplicate_Pattern(2));
    const Resolution_Record& r = Resolution_Records[2];
    EXPECT_EQ(r.Res_Npoints, 2);
    EXPECT_EQ(r.Res_X[1], 40.0f);
    EXPECT_EQ(r.Res_Gam[1], 0.125f);
    EXPECT_EQ(r.Dtt1_i, 7020.5f);
    EXPECT_TRUE(r.Res_Wave_Given);
    for (int p = 0; p < 3; ++p) Resolution_Records[static_cast<std::size_t>(p)] = Resolution_Record{};
}

TEST_F(PatternCopyTest, LastPatternIsCopiedRightBehindIt) {
    allocate(2);
    ASSERT_TRUE(Duplicate_Pattern(2));
    EXPECT_EQ(CODFIL[3], "data2");
    EXPECT_EQ(FF(2, 2), 202.0f);
}

TEST_F(PatternCopyTest, ANumberNamingNoPatternCopiesNothing) {
    // With two patterns, 0 and 3 name none, and 81 is also above the limit of 80. The text in
    // CODFIL[3], where a copy would go, shows that nothing was written; the refusal is silent.
    allocate(2);
    CODFIL[3] = "kept";
    for (int k : {0, 3, 81}) {
        EXPECT_FALSE(Duplicate_Pattern(k)) << k;
        EXPECT_EQ(Y.columns(), 2) << k;
        EXPECT_EQ(CODFIL[3], "kept") << k;
    }
    CODFIL[3].clear();
    EXPECT_EQ(Run_Flags.NPATT, 2);
    EXPECT_EQ(log(), "");
}

TEST_F(PatternCopyTest, AFullSetIsRefusedWithOneLine) {
    allocate(1);
    Pattern_Limit = 7;
    // Just one column is allocated, so the limit has to be tested before the arrays are touched.
    // The count then goes back to match them.
    Run_Flags.NPATT = 7;
    EXPECT_FALSE(Duplicate_Pattern(1));
    Run_Flags.NPATT = 1;
    EXPECT_EQ(Y.columns(), 1);
    EXPECT_EQ(log(), " => Error copying the Pattern. You already have the maximum number of patterns allowed!\n");
}

}  // namespace
}  // namespace korvane
