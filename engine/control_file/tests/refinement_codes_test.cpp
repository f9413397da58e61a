// Decoding and encoding of refinement code words, automatic numbering and the
// fixed-structure flags, on small models set up in the records.
#include "control_file/refinement_codes.h"
#include "control_file/pcr_lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/findfmt.h"

#include "one_phase_model.h"

namespace korvane {
namespace {

// Works on global records: tests write code words into them, decode, and check the numbers and
// multipliers that result. Since this state outlives a test, SetUp rebuilds it, and tests that
// loop over cases call it again for each case. The accessors take slots, atoms and patterns
// counted from 1.
class RefinementCodes : public ::testing::Test {
protected:
    void SetUp() override {
        testing::reset_one_phase_model();
        for (auto& s : Magnetic_Domain_Sets) s = Magnetic_Domain_Set{};
        MaxPARAM = 500;
        VALX.release();
        VALX.allocated = true;
        // One element more than MaxPARAM, because parameter numbers index the array directly:
        // number 500 needs 501 elements. The zero fill lets a test see that a parameter was never
        // seeded.
        VALX.n1 = MaxPARAM + 1;
        VALX.data.assign(MaxPARAM + 1, 0.0f);
        Codes_Decoded = false;
        Fixed_Structure.fill(false);
        odx::FindFMT_Status = 0;
        odx::FindFMT_Message_Lines = {};
        Phase_Records[0].Nat = 1;
        Phase_Records[0].Pattern[0].Contribution = 1;
    }
    // The same slot holds the code word before decoding and the multiplier after it, so a test
    // writes 21 and reads back 1. The number goes to a separate table.
    float& global_code(int slot, int pattern = 1) { return Pattern_Records[pattern - 1].Global_Codes[slot - 1]; }
    int global_number(int slot, int pattern = 1) { return Pattern_Records[pattern - 1].Global_Numbers[slot - 1]; }
    float& atom_code(int atom, int slot) { return Atom_Records[atom - 1].Atom_Code_Table[slot - 1]; }
    float& atom_value(int atom, int slot) { return Atom_Records[atom - 1].Atom_Parameter_Table[slot - 1]; }
};

// The magnitude of a code is ten times the number plus the multiplier, and the sign belongs to the
// multiplier. So -11.5 gives number 1 and multiplier -1.5, 0.5 has no number, and 10 names
// parameter 1 with multiplier 0. The last case, -5001, uses number 500, the highest that MaxPARAM
// permits.
TEST_F(RefinementCodes, CodeWordsSplitIntoNumberAndSignedMultiplier) {
    struct Case {
        float code;
        int number;
        float multiplier;
    };
    const Case cases[] = {{21.0f, 2, 1.0f}, {-11.5f, 1, -1.5f}, {0.5f, 0, 0.5f}, {10.0f, 1, 0.0f}, {0.0f, 0, 0.0f},
                          {-5001.0f, 500, -1.0f}};
    for (const Case& c : cases) {
        SetUp();
        global_code(1) = c.code;
        Decode_Refinement_Codes();
        EXPECT_EQ(odx::FindFMT_Status, 0) << c.code;
        EXPECT_EQ(global_number(1), c.number) << c.code;
        EXPECT_FLOAT_EQ(global_code(1), c.multiplier) << c.code;
        EXPECT_TRUE(Codes_Decoded);
    }
}

TEST_F(RefinementCodes, NumberBeyondMaxParamFailsWithTwoLines) {
    Pcr_Places = {};  // no control file read: no line to name
    global_code(5) = 5011.0f;  // parameter 501
    Decode_Refinement_Codes();
    EXPECT_EQ(odx::FindFMT_Status, 100);
    ASSERT_EQ(odx::FindFMT_Message_Lines.nlines, 2);
    EXPECT_EQ(odx::FindFMT_Message_Lines.line[0], "                        Error in a code:      5011.00");
    EXPECT_EQ(odx::FindFMT_Message_Lines.line[1], "    The maximum number of parameters is:  500");
    EXPECT_FLOAT_EQ(global_code(5), 5011.0f);  // left undecoded
    // The flag is set even when a code fails, so it does not tell whether decoding succeeded; the
    // status does.
    EXPECT_TRUE(Codes_Decoded);
}

// The offending code in its 12-character field with two decimals as long as it fits;
// only a code that would fill the field with asterisks goes to exponent form.
TEST_F(RefinementCodes, OffendingCodeIsShownInItsTwelveCharacterField) {
    struct Case {
        float code;
        const char* shown;
    };
    // Each code stands for a number above 500, so each case reaches the message. 5011.00 takes
    // seven characters and gets five blanks in front; 100000000.00 takes all twelve, and a minus
    // sign makes it thirteen.
    const Case cases[] = {
        {5011.0f, "     5011.00"},
        {-5011.5f, "    -5011.50"},
        {100000000.0f, "100000000.00"},   // fills the field exactly
        {-100000000.0f, "************"},  // one character too wide
        {1.0e11f, "************"},
    };
    for (const Case& c : cases) {
        SetUp();
        Pcr_Places = {};
        global_code(5) = c.code;
        Decode_Refinement_Codes();
        ASSERT_EQ(odx::FindFMT_Status, 100) << c.code;
        EXPECT_EQ(odx::FindFMT_Message_Lines.line[0], std::string("                        Error in a code: ") + c.shown)
            << c.code;
    }
}

// The two lines stand alone also when the control-file line of the code is known;
// the line finder itself names the first line that held a value from a given line on.
TEST_F(RefinementCodes, NumberBeyondMaxParamKeepsItsTwoLinesWhenTheLineIsKnown) {
    Pcr_Places = {};
    Pcr_Places.Reals = {{7, 1.5f}, {9, 5011.0f}, {12, 5011.0f}};
    global_code(5) = 5011.0f;
    Decode_Refinement_Codes();
    ASSERT_EQ(odx::FindFMT_Message_Lines.nlines, 2);
    EXPECT_EQ(odx::FindFMT_Message_Lines.line[1], "    The maximum number of parameters is:  500");
    EXPECT_EQ(Pcr_Line_Of_Real(5011.0f, 7), 9);
    EXPECT_EQ(Pcr_Line_Of_Real(5011.0f, 10), 12);
    EXPECT_EQ(Pcr_Line_Of_Real(5011.0f, 13), 0);
    EXPECT_EQ(Pcr_Line_Of_Real(4.0f), 0);
    // The places are global, so they are emptied again for the tests that follow.
    Pcr_Places = {};
}

TEST_F(RefinementCodes, NonNumericCodeWordIsRejected) {
    // Comparisons with NaN are false, so a plain test for a number above the limit would let it
    // through.
    global_code(2) = std::nanf("");
    Decode_Refinement_Codes();
    EXPECT_EQ(odx::FindFMT_Status, 100);
    global_code(2) = 1.0e30f;
    // Cleared so that the second check cannot pass on the status left by the first.
    odx::FindFMT_Status = 0;
    Decode_Refinement_Codes();
    EXPECT_EQ(odx::FindFMT_Status, 100);
}

// Slots 1 to 3 all name parameter 3. Slot 1 has multiplier -1 and is passed over, slot 2 seeds
// 2.5, and the 9.0 of slot 3 comes too late to replace it. Slot 4 names parameter 1 with
// multiplier 0, so that value stays at zero.
TEST_F(RefinementCodes, SharedParameterSeedsFromFirstPositiveMultiplier) {
    global_code(1) = -31.0f;  // negative multiplier does not seed
    Pattern_Records[0].Global_Parameters[0] = 7.0f;
    global_code(2) = 31.0f;
    Pattern_Records[0].Global_Parameters[1] = 2.5f;
    global_code(3) = 31.0f;
    Pattern_Records[0].Global_Parameters[2] = 9.0f;
    global_code(4) = 10.0f;  // multiplier 0 never seeds
    Pattern_Records[0].Global_Parameters[3] = 4.0f;
    Decode_Refinement_Codes();
    EXPECT_FLOAT_EQ(VALX[3], 2.5f);
    EXPECT_FLOAT_EQ(VALX[1], 0.0f);
}

TEST_F(RefinementCodes, EncodingInvertsDecoding) {
    global_code(1) = 21.0f;
    global_code(2) = -11.5f;
    global_code(3) = -0.0f;
    atom_code(1, 2) = 41.0f;
    atom_code(1, 3) = -31.0f;
    Decode_Refinement_Codes();
    // Rebuilds the codes in place from number and multiplier: 1 and -1.5 become -(10 + 1.5) =
    // -11.5. The decoded flag is cleared, since the slots hold code words again.
    Encode_Refinement_Codes();
    EXPECT_FALSE(Codes_Decoded);
    EXPECT_FLOAT_EQ(global_code(1), 21.0f);
    EXPECT_FLOAT_EQ(global_code(2), -11.5f);
    EXPECT_FLOAT_EQ(atom_code(1, 2), 41.0f);
    EXPECT_FLOAT_EQ(atom_code(1, 3), -31.0f);
}

TEST_F(RefinementCodes, UnnumberedMultiplierEncodesAsFixedUnlessAut) {
    Pattern_Records[0].Global_Codes[0] = 0.5f;
    Pattern_Records[0].Global_Numbers[0] = 0;
    Encode_Refinement_Codes();
    EXPECT_FLOAT_EQ(global_code(1), 0.0f);
    Run_Flags.Aut = true;
    // The first encoding overwrote this slot with 0, so the multiplier has to be set again.
    Pattern_Records[0].Global_Codes[0] = 0.5f;
    Encode_Refinement_Codes();
    EXPECT_FLOAT_EQ(global_code(1), 0.5f);
    // A negative zero multiplier counts as positive.
    Pattern_Records[0].Global_Codes[1] = -0.0f;
    // Number 2 with multiplier 0 gives 10 * 2 + 0 = 20. Taking the sign from the sign bit would
    // give -20 instead.
    Pattern_Records[0].Global_Numbers[1] = 2;
    Encode_Refinement_Codes();
    EXPECT_FLOAT_EQ(global_code(2), 20.0f);
}

// With Aut set, a multiplier without a number receives the next free one. Above 1 it is also
// reduced by 1, so 1.5 becomes 0.5 and 2.0 becomes 1.0. The 0.001 in slot 4 is too small to be
// numbered, which leaves three parameters.
TEST_F(RefinementCodes, AutNumbersUnnumberedSlotsAndReducesMultipliers) {
    Run_Flags.Aut = true;
    global_code(1) = 1.0f;
    global_code(2) = 1.5f;
    global_code(3) = 2.0f;
    global_code(4) = 0.001f;
    Pattern_Records[0].Global_Parameters[1] = 6.0f;
    Decode_Refinement_Codes();
    EXPECT_EQ(global_number(1), 1);
    EXPECT_EQ(global_number(2), 2);
    EXPECT_EQ(global_number(3), 3);
    EXPECT_EQ(global_number(4), 0);
    EXPECT_FLOAT_EQ(global_code(2), 0.5f);
    EXPECT_FLOAT_EQ(global_code(3), 1.0f);
    EXPECT_FLOAT_EQ(VALX[2], 6.0f);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 3);
}

TEST_F(RefinementCodes, AutCompactsNumbersAndFillsHoles) {
    // Numbers 1, 2, 5 in use and no new slot: 5 becomes 3.
    Run_Flags.Aut = true;
    global_code(1) = 11.0f;
    global_code(2) = 21.0f;
    global_code(3) = 51.0f;
    Pattern_Records[0].Global_Parameters[2] = 3.25f;
    Decode_Refinement_Codes();
    EXPECT_EQ(global_number(3), 3);
    // The parameter value moves along with its number, from 5 to 3.
    EXPECT_FLOAT_EQ(VALX[3], 3.25f);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 3);
    // This keeps the largest number found in the codes as written, not the one after compaction.
    EXPECT_EQ(Maximum_Lcode, 5);

    // The same with two new slots: they take 3 and 4.
    SetUp();
    Run_Flags.Aut = true;
    global_code(1) = 11.0f;
    global_code(2) = 21.0f;
    global_code(3) = 51.0f;
    global_code(4) = 1.0f;
    atom_code(1, 1) = 1.0f;
    Decode_Refinement_Codes();
    // The new slots fill both holes, so number 5 can stay where it is. Global slots are served
    // before atoms, hence 3 for the global slot and 4 for the atom.
    EXPECT_EQ(global_number(3), 5);
    EXPECT_EQ(global_number(4), 3);
    EXPECT_EQ(Atom_Numbers[0][0], 4);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 5);
}

// Pattern 2 is switched off by its zero Flag, and phase 1 contributes to no other pattern, so the
// phase becomes inactive and its codes are fixed along with those of the pattern. Only number 2 in
// pattern 1 remains, and it is compacted to 1 although Aut is off. Aut and the parameter count
// still read false and 0 afterwards.
TEST_F(RefinementCodes, ExcludedPatternIsFixedAndCountersRestored) {
    Run_Flags.NPATT = 2;
    Pattern_Records[1].Flag = 0;
    Phase_Records[0].Pattern[0].Contribution = 0;  // phase 1 only in pattern 2
    Phase_Records[0].Pattern[1].Contribution = 1;
    atom_code(1, 1) = 11.0f;
    global_code(1, 1) = 21.0f;
    global_code(1, 2) = 31.0f;
    Phase_Pattern_Parameters[0][1].Code[0] = 41.0f;
    Decode_Refinement_Codes();
    EXPECT_TRUE(Phase_Inactive[0]);
    EXPECT_EQ(Atom_Numbers[0][0], 0);
    EXPECT_EQ(global_number(1, 2), 0);
    EXPECT_EQ(Phase_Pattern_Numbers[0][1][0], 0);
    EXPECT_EQ(global_number(1, 1), 1);  // 2 compacted to 1
    EXPECT_FALSE(Run_Flags.Aut);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 0);
}

TEST_F(RefinementCodes, ProfileMatchingPhaseKeepsAtomCodesButDecodesVectors) {
    Phase_Records[0].Jbt = 2;
    Phase_Records[0].Nvk = 1;
    Phase_Records[0].Propagation_Vectors.resize(1);
    Phase_Records[0].Propagation_Vectors[0].Code = {11.0f, 0.0f, 0.0f};
    // A marker value: it would change if decoding worked out the level of this atom.
    Atom_Line_Level[0] = 3;
    atom_code(1, 1) = 21.0f;
    Decode_Refinement_Codes();
    EXPECT_FLOAT_EQ(atom_code(1, 1), 21.0f);
    EXPECT_EQ(Atom_Line_Level[0], 3);
    EXPECT_EQ(Propagation_Vector_Numbers[0][0][0], 1);
}

// The automatic numbering passes over the atoms of a profile-matching phase: their stores
// hold code words, not multipliers.
TEST_F(RefinementCodes, AutomaticNumberingLeavesProfileMatchingAtomsAlone) {
    Phase_Records[0].Jbt = 2;
    Run_Flags.Aut = true;
    // Number 1 in this code is not treated as taken, so the global slot below receives 1 and the
    // count is 1.
    atom_code(1, 1) = 11.0f;
    global_code(1, 1) = 1.0f;
    Decode_Refinement_Codes();
    EXPECT_FLOAT_EQ(atom_code(1, 1), 11.0f);
    EXPECT_EQ(Atom_Numbers[0][0], 0);
    EXPECT_EQ(global_number(1, 1), 1);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 1);
}

TEST_F(RefinementCodes, AtomLineLevelFollowsAtomKindsAndImaginaryMoments) {
    struct Case {
        int jbt, n_t;
        float slot9;
        int level;
    };
    // The first three cases vary the atom kind alone. The others put 0.5 in slot 9, which gives
    // level 2 for Jbt 1 and -4 but level 1 for Jbt 4.
    const Case cases[] = {{0, 0, 0.0f, 0}, {0, 2, 0.0f, 1}, {0, 4, 0.0f, 3}, {1, 0, 0.5f, 2},
                          {4, 0, 0.5f, 1}, {-4, 0, 0.5f, 2}};
    for (const Case& c : cases) {
        SetUp();
        Phase_Records[0].Jbt = c.jbt;
        Atom_Records[0].N_t = c.n_t;
        atom_value(1, 9) = c.slot9;
        Decode_Refinement_Codes();
        EXPECT_EQ(Atom_Line_Level[0], c.level) << c.jbt << " " << c.n_t;
    }
}

TEST_F(RefinementCodes, ImaginaryMomentKeptPerpendicularInCellMetric) {
    Phase_Records[0].Jbt = 1;
    Phase_Records[0].Hel = 1;
    auto& cell = Phase_Pattern_Parameters[0][0].Value;
    cell[8] = 90.0f, cell[9] = 90.0f, cell[10] = 120.0f;
    // Real moment (1,0,1), imaginary (0,1,?) in a hexagonal metric.
    atom_value(1, 6) = 1.0f, atom_value(1, 7) = 0.0f, atom_value(1, 8) = 1.0f;
    // The 3.0 is only a starting value. The product of the two moments is v11 + 1 * (-0.5), so
    // decoding has to replace it with 0.5.
    atom_value(1, 9) = 0.0f, atom_value(1, 10) = 1.0f, atom_value(1, 11) = 3.0f;
    atom_code(1, 8) = 11.0f;
    atom_code(1, 11) = 21.0f;
    Decode_Refinement_Codes();
    const float v11 = atom_value(1, 11);
    // R.I with metric G: cos(gamma) = -1/2.
    const float dot = 1.0f * 0.0f + 0.0f * 1.0f + 1.0f * v11 + (1.0f * 1.0f + 0.0f * 0.0f) * -0.5f;
    EXPECT_NEAR(dot, 0.0f, 1e-6f);
    // Index 10 is slot 11. Its value now follows from the other components, so it loses its number
    // and its multiplier and cannot be refined independently.
    EXPECT_EQ(Atom_Numbers[0][10], 0);
    EXPECT_FLOAT_EQ(atom_code(1, 11), 0.0f);
}

TEST_F(RefinementCodes, DomainSetWithoutChiralityFixesLastPopulation) {
    Phase_Records[0].Domain_Set_Number = 1;
    Magnetic_Domain_Set& s = Magnetic_Domain_Sets[0];
    s.Domain_Count = 3;
    // The populations get codes 11, 21 and 31, and the second column gets 51 throughout. Decoding
    // keeps numbers 1 and 2, fixes the third population, and clears the whole second column
    // because the set has no chirality.
    for (int i = 0; i < 3; ++i) s.Code[i] = {static_cast<float>(10 * (i + 1) + 1), 51.0f};
    Decode_Refinement_Codes();
    EXPECT_FLOAT_EQ(s.Parameter_Number[0][0], 1.0f);
    EXPECT_FLOAT_EQ(s.Parameter_Number[1][0], 2.0f);
    EXPECT_FLOAT_EQ(s.Parameter_Number[2][0], 0.0f);
    EXPECT_FLOAT_EQ(s.Code[2][0], 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.Code[i][1], 0.0f);
}

// Atoms 1 and 2 belong to phase 1 and atom 3 to phase 2. The code 99999 means number 9999, far
// above 500, and ends the work on phase 1 only. Later successes do not clear the status. Aut is
// off and numbers 2 and 3 are kept as written, although 1 is unused.
TEST_F(RefinementCodes, BadAtomCodeStopsOnlyThatPhasesAtoms) {
    Run_Flags.Nph = 2;
    Phase_Records[0].Nat = 2;
    Phase_Records[1].Nat = 1;
    Phase_Records[1].Pattern[0].Contribution = 1;
    atom_code(1, 1) = 99999.0f;  // fails
    atom_code(2, 1) = 11.0f;     // same phase: not decoded
    atom_code(3, 1) = 21.0f;     // next phase: decoded
    global_code(1) = 31.0f;
    Decode_Refinement_Codes();
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_FLOAT_EQ(atom_code(2, 1), 11.0f);
    EXPECT_EQ(Atom_Numbers[2][0], 2);
    EXPECT_EQ(global_number(1), 3);
}

TEST_F(RefinementCodes, FixedStructureCountsFurtherParametersOnlyForJbt4And6) {
    struct Case {
        int jbt;
        bool fixed;
    };
    for (const Case c : {Case{4, false}, Case{0, true}, Case{-6, false}}) {
        SetUp();
        Phase_Records[0].Jbt = c.jbt;
        Phase_Records[0].Furth = 2;
        // Planted directly in the number table, because the flagging is called here without
        // decoding first. It keeps the phase from being flagged for Jbt 4 and -6, while for Jbt 0
        // it is ignored.
        Phase_Pattern_Numbers[0][0][98] = 7;  // slot 99
        Flag_Fixed_Structure_Phases();
        EXPECT_EQ(Fixed_Structure[0], c.fixed) << c.jbt;
    }
    SetUp();
    // A phase without atoms has nothing of its own to refine here and is flagged as fixed.
    Phase_Records[0].Nat = 0;
    Flag_Fixed_Structure_Phases();
    EXPECT_TRUE(Fixed_Structure[0]);
}

TEST_F(RefinementCodes, LargestCodeNumberLooksWithoutChanging) {
    global_code(7) = 121.0f;
    atom_code(1, 3) = -81.0f;
    // Starts at a value no code can give, so the check shows that the result was written. Codes
    // 121 and -81 hold numbers 12 and 8; the sign plays no part.
    int largest = -1;
    Largest_Code_Number(largest);
    EXPECT_EQ(largest, 12);
    EXPECT_FLOAT_EQ(global_code(7), 121.0f);
}

}  // namespace
}  // namespace korvane
