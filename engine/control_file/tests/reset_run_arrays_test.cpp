// The starting state of the control-file model before every reading.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "control_file/reset_run_arrays.h"
#include "files/run_files.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/pattern_point_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

// Checks that Reset_Run_Arrays brings the shared global model back to its starting values, whether
// the arrays were kept from an earlier run or have just been allocated. The fixture frees and
// reallocates the arrays, fills scalars, records and arrays with foreign values and then resets
// once, so its tests only compare. The two tests without the fixture allocate for themselves, in
// the same order of dimension file, NPATT and allocation, and pass Arrays_Fresh::yes. Everything
// lives in globals, which is why each setup starts by deallocating.
class ResetRunArrays : public ::testing::Test {
protected:
    // The reset is the last statement, so the test bodies see only the state after it. A new field
    // to be tested needs a value here that differs from its starting value, or a reset that skips
    // it goes unnoticed.
    void SetUp() override {
        Deallocate_Refinement_Arrays();
        Read_Dimension_File();
        Run_Flags.NPATT = 2;
        Allocate_Refinement_Arrays();
        // A model left by an earlier run.
        Run_Flags.Title = "earlier run";
        Run_Flags.Current_Global_Chi2 = 3.5f;
        Run_Flags.NCY = 40;
        Run_Flags.Eps = 0.3f;
        Run_Flags.R_gl = 0.2f;
        Run_Flags.Nph = 4;
        Run_Flags.NLI = 3;
        // Both patterns get a wavelength because their starting values differ: the first goes back
        // to 1.54056, the second to 0.
        Pattern_Records[0].Lambda1 = 0.5f;
        Pattern_Records[1].Lambda1 = 2.4f;
        Pattern_Records[1].Job = -1;
        // Flag, W_PAT and the resolution file name must survive, while Job, the global codes and
        // Vary_Switch of the same record must not. Replacing the whole record by a default one
        // would therefore lose data.
        Pattern_Records[1].Flag = 0;
        Pattern_Records[1].W_PAT = 0.25f;
        Pattern_Records[1].Resolution_File_Name = "bank2.irf";
        Pattern_Records[1].Global_Codes[13] = 21.0f;
        Pattern_Records[1].Vary_Switch = true;
        CODFIL[1] = "data1";
        Phase_Records[2].Nat = 7;
        // The list is sized first, since writing slot 97 of a shorter list would be out of bounds.
        Phase_Records[2].Parameter_Labels.assign(N_Phase_Slots, "");
        Phase_Records[2].Parameter_Labels[97] = "A_GM4-_1";
        Atom_Records[5].Atom = "O5";
        Engine_Error_Flag = true;
        Engine_Error_Text = "cannot open";
        NAMPAR[0] = "Scale_ph1_pat1";
        VALX[3] = 1.5f;
        Y[10] = 99.0f;
        IREFS[2] = 7;
        // Phase codes start at 1, not 0, so zeros are planted here: a reset that merely cleared
        // this array to zero would fail.
        Code_ph[4] = 0;
        Code_ph(Code_ph.n1 - 1, 0) = 3;
        Code_ph(Code_ph.n1 - 1, Code_ph.n2 - 1) = 0;
        WGHT[1].Coefficient[0] = 0.9f;
        Reset_Run_Arrays();
    }
};

TEST_F(ResetRunArrays, GivesTheStartingValues) {
    EXPECT_EQ(Run_Flags.NCY, 1);
    EXPECT_FLOAT_EQ(Run_Flags.Eps, 0.1f);
    EXPECT_FLOAT_EQ(Run_Flags.R_gl, 1.0f);
    EXPECT_EQ(Run_Flags.Nph, 1);
    EXPECT_EQ(Run_Flags.Pcr, 1);
    EXPECT_EQ(Run_Flags.NLI, 0);
    EXPECT_EQ(Run_Flags.Plot_Pattern, 1);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Lambda1, 1.54056f);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Lambda2, 1.54439f);
    EXPECT_FLOAT_EQ(Pattern_Records[0].Ratio, 0.5f);
    EXPECT_FLOAT_EQ(Pattern_Records[1].Lambda1, 0.0f);
    EXPECT_FLOAT_EQ(Pattern_Records[1].Ratio, 0.0f);
    // Index 79 lies far beyond the two patterns of NPATT, so the loop shows that records not in
    // use get the starting values too.
    for (const Pattern_Record& p : {Pattern_Records[1], Pattern_Records[79]}) {
        EXPECT_EQ(p.Job, 2);
        EXPECT_EQ(p.Npr, 7);
        EXPECT_EQ(p.Ioc, 1);
        EXPECT_EQ(p.Prf, 1);
        EXPECT_EQ(p.Iabscor, 2);
        EXPECT_FLOAT_EQ(p.Thmin, 1.0f);
        EXPECT_FLOAT_EQ(p.Step, 0.02f);
        EXPECT_FLOAT_EQ(p.Thmax, 150.0f);
        EXPECT_FLOAT_EQ(p.Cthm, 0.91f);
        EXPECT_FLOAT_EQ(p.Bkpos, 40.0f);
        EXPECT_FLOAT_EQ(p.Wdt, 8.0f);
        EXPECT_FLOAT_EQ(p.Global_Codes[13], 0.0f);
        EXPECT_FALSE(p.Vary_Switch);
    }
    EXPECT_EQ(Phase_Records[2].Nat, 0);
    // Labels of a run are gone: no slot reads back a label of the run before.
    for (const Phase_Record& r : Phase_Records)
        EXPECT_TRUE(std::all_of(r.Parameter_Labels.begin(), r.Parameter_Labels.end(), [](const std::string& s) { return s.empty(); }));
    EXPECT_EQ(Atom_Records[5].Atom, "");
    EXPECT_FALSE(Engine_Error_Flag);
    EXPECT_EQ(Engine_Error_Text, "");
}

TEST_F(ResetRunArrays, ClearsTheDynamicArraysButTheWeightingRecords) {
    EXPECT_EQ(NAMPAR[0], "");
    EXPECT_FLOAT_EQ(VALX[3], 0.0f);
    EXPECT_FLOAT_EQ(Y[10], 0.0f);
    EXPECT_EQ(IREFS[2], 0);
    EXPECT_EQ(Code_ph[4], 1);
    EXPECT_EQ(Code_ph(Code_ph.n1 - 1, 0), 1);
    EXPECT_EQ(Code_ph(Code_ph.n1 - 1, Code_ph.n2 - 1), 1);  // every column, not only the one read
    // The weighting coefficient planted in SetUp is the one array value here that has to come
    // through unchanged.
    EXPECT_FLOAT_EQ(WGHT[1].Coefficient[0], 0.9f);
}

TEST_F(ResetRunArrays, KeepsWhatIsReadBeforeIt) {
    EXPECT_EQ(Run_Flags.Title, "earlier run");
    EXPECT_FLOAT_EQ(Run_Flags.Current_Global_Chi2, 3.5f);
    EXPECT_EQ(Run_Flags.NPATT, 2);
    EXPECT_EQ(Pattern_Records[1].Flag, 0);
    EXPECT_FLOAT_EQ(Pattern_Records[1].W_PAT, 0.25f);
    EXPECT_EQ(Pattern_Records[1].Resolution_File_Name, "bank2.irf");
    EXPECT_EQ(CODFIL[1], "data1");
}

// Arrays fresh from the allocation are taken as they are: zeros and blank names, phase
// codes 1, and the record groups reset as always.
TEST(ResetRunArraysFresh, GivesTheSameStartingStateAsAFullReset) {
    Deallocate_Refinement_Arrays();
    Read_Dimension_File();
    Run_Flags.NPATT = 2;
    Allocate_Refinement_Arrays();
    // These two are changed after the allocation: Arrays_Fresh::yes spares the work on the arrays
    // only, and flags and phase records must still be reset.
    Run_Flags.NCY = 40;
    Phase_Records[2].Nat = 7;
    Reset_Run_Arrays(Arrays_Fresh::yes);
    EXPECT_EQ(Run_Flags.NCY, 1);
    EXPECT_EQ(Phase_Records[2].Nat, 0);
    EXPECT_EQ(NAMPAR[0], "");
    EXPECT_FLOAT_EQ(VALX[3], 0.0f);
    EXPECT_FLOAT_EQ(Y[Y.size() - 1], 0.0f);
    EXPECT_EQ(IREFS[2], 0);
    // Stops the test when the array is empty, since n1 - 1 would then be no valid row.
    ASSERT_GT(Code_ph.size(), 0u);
    for (int i : {0, Code_ph.n1 / 2, Code_ph.n1 - 1}) EXPECT_EQ(Code_ph(i, 0), 1);
}

// The tables in pages of their own and the large work arrays: what run 1 wrote, in any
// corner, is zero after the reset of run 2, and again after that of run 3; the starting
// profile of phase 1 is set again each time.
TEST(ResetRunArraysTables, ValuesOfARunAreZeroAfterTheResetOfTheNext) {
    // The checks stand before the writes, so passes 2 and 3 look for what the pass before them
    // left in memory that may be handed out again.
    for (int run = 1; run <= 3; ++run) {
        Deallocate_Refinement_Arrays();
        Read_Dimension_File();
        Run_Flags.NPATT = 1;
        Allocate_Refinement_Arrays();
        Reset_Run_Arrays(Arrays_Fresh::yes);
        SCOPED_TRACE(run);
        // Slots 0 and 4 are starting values other than zero. Slot 1 between them must be zero,
        // which shows that they are set singly and not as a filled range.
        EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[0], 0.001f);
        EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[4], 0.006255f);
        EXPECT_EQ(Phase_Pattern_Parameters[0][0].Value[1], 0.0f);
        EXPECT_EQ(Phase_Pattern_Parameters[0][0].Code[0], 0.0f);
        EXPECT_EQ(Phase_Pattern_Parameters[15][79].Value[1799], 0.0f);
        EXPECT_EQ(Phase_Pattern_Parameters[7][40].Code[500], 0.0f);
        EXPECT_EQ(Phase_Pattern_Numbers[0][0][0], 0);
        EXPECT_EQ(Phase_Pattern_Numbers[15][79][1799], 0);
        EXPECT_EQ(Atom_Numbers[829][63], 0);
        EXPECT_EQ(Atom_Numbers[0][0], 0);
        EXPECT_EQ(Propagation_Vector_Numbers[15][383][2], 0);
        EXPECT_EQ(BASR[8][383][11][2], 0.0f);
        EXPECT_EQ(BASI[0][0][0][0], 0.0f);
        // Run `run` writes.
        Phase_Pattern_Parameters[0][0].Value[0] = 2.5f;
        Phase_Pattern_Parameters[0][0].Code[0] = 11.0f;
        Phase_Pattern_Parameters[15][79].Value[1799] = 1.0f;
        // Negative zero compares equal to 0.0f but has its sign bit set, so the memory is no
        // longer all zero bits although the value is.
        Phase_Pattern_Parameters[7][40].Code[500] = -0.0f;
        Phase_Pattern_Numbers[0][0][0] = 3;
        Phase_Pattern_Numbers[15][79][1799] = 9;
        Atom_Numbers[829][63] = 4;
        Atom_Numbers[0][0] = 1;
        Propagation_Vector_Numbers[15][383][2] = 5;
        BASR[8][383][11][2] = 0.5f;
        BASI[0][0][0][0] = -1.0f;
    }
    // The work arrays of a model read again with the arrays kept.
    DERSTO[0] = 1.0f;
    DERSTO[DERSTO.size() - 1] = 2.0f;
    RJAC[RJAC.size() / 2] = 3.0f;
    Y[Y.size() - 1] = 4.0f;
    Phase_Pattern_Parameters[3][3].Value[3] = 1.0f;
    // Without the argument the reset cannot rely on fresh memory and has to clear the arrays
    // itself.
    Reset_Run_Arrays();
    EXPECT_EQ(DERSTO[0], 0.0f);
    EXPECT_EQ(DERSTO[DERSTO.size() - 1], 0.0f);
    EXPECT_EQ(RJAC[RJAC.size() / 2], 0.0f);
    EXPECT_EQ(Y[Y.size() - 1], 0.0f);
    EXPECT_EQ(Phase_Pattern_Parameters[3][3].Value[3], 0.0f);
    // The third pass left 2.5 here, so 0.001 shows that the starting profile is written again
    // after the clearing.
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[0], 0.001f);
}

}  // namespace
}  // namespace korvane
