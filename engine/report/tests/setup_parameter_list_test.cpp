// Internal limits of refined cell parameters and the table of refined parameters.
#include "report/setup_parameter_list.h"

#include <gtest/gtest.h>

#include "control_file/refinement_codes.h"
#include "setup_listing_capture.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/refinement_arrays.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

template <class T>
void sized(Dyn_Array<T>& a, int n) {
    a.release();
    a.allocated = true;
    a.n1 = n;
    a.data.assign(static_cast<std::size_t>(n), T{});
}

struct Limits : ::testing::Test {
    void SetUp() override {
        sized(ILI, 10);
        sized(VLIM1, 10);
        sized(VLIM2, 10);
        Reset_Parameter_Numbers();
        Saved_Cell_Limits = {};
    }
    void TearDown() override {
        ILI.release();
        VLIM1.release();
        VLIM2.release();
        Reset_Parameter_Numbers();
    }
    // An orthorhombic phase 1 (a 4, b 5, c 6) whose a and c are parameters 3 and 4.
    static void orthorhombic(int phase = 1) {
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = std::max(Run_Flags.Nph, phase);
        Phase_Records[static_cast<std::size_t>(phase - 1)].Pattern[0].Phase_Pattern_Cell = {4.0f, 5.0f, 6.0f,
                                                                                             90.0f, 90.0f, 90.0f};
        Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][0][5] = 3;
        Phase_Pattern_Numbers[static_cast<std::size_t>(phase - 1)][0][7] = 4;
    }
};

TEST_F(Limits, LimitsOnAAndCBecomeReciprocalMetricLimits) {
    Listing l;
    orthorhombic();
    Run_Flags.Nre = 3;
    ILI[0] = 7;  // not a cell parameter
    ILI[1] = 3;
    ILI[2] = 4;
    VLIM1[2] = 3.9f;
    VLIM2[2] = 4.1f;
    VLIM1[3] = 5.5f;
    VLIM2[3] = 6.5f;
    VLIM1[6] = -1.0f;
    bool found = false;
    Cell_Limits_To_Internal(found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(VLIM1[2], 1.0 / (4.1 * 4.1), 1e-6);
    EXPECT_NEAR(VLIM2[2], 1.0 / (3.9 * 3.9), 1e-6);
    EXPECT_NEAR(VLIM1[3], 1.0 / (6.5 * 6.5), 1e-6);
    EXPECT_NEAR(VLIM2[3], 1.0 / (5.5 * 5.5), 1e-6);
    EXPECT_FLOAT_EQ(VLIM1[6], -1.0f);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][0][0], 3.9f);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][1][1], 5.0f);  // b keeps the current value
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][2][1], 6.5f);

    Write_Internal_Cell_Limits();
    EXPECT_EQ(l.lines(Out_Unit),
              (Lines{"  -> Modified internal limit for cell parameter no.:    3 Limits:      0.05949     0.06575",
                     "  -> Modified internal limit for cell parameter no.:    4 Limits:      0.02367     0.03306"}));
    Restore_User_Cell_Limits();
    EXPECT_FLOAT_EQ(VLIM1[2], 3.9f);
    EXPECT_FLOAT_EQ(VLIM2[3], 6.5f);
}

TEST_F(Limits, NoCellLimitChangesNothingAndPhaseTwoAlone) {
    Listing l;
    orthorhombic(1);
    Run_Flags.Nre = 1;
    ILI[0] = 8;
    VLIM1[7] = 1.0f;
    bool found = true;
    Cell_Limits_To_Internal(found);
    EXPECT_FALSE(found);
    EXPECT_FLOAT_EQ(VLIM1[7], 1.0f);

    // Phase 2's a is parameter 8: phase 1 is skipped and keeps no saved limits.
    Run_Flags.Nph = 2;
    Phase_Records[1].Pattern[0].Phase_Pattern_Cell = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
    Phase_Pattern_Numbers[1][0][5] = 8;
    VLIM1[7] = 9.0f;
    VLIM2[7] = 11.0f;
    Cell_Limits_To_Internal(found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(VLIM1[7], 1.0 / 121.0, 1e-7);
    EXPECT_NEAR(VLIM2[7], 1.0 / 81.0, 1e-7);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][0][0], 0.0f);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[1][0][0], 9.0f);
}

TEST_F(Limits, ParameterSharedByTwoPatternsIsConvertedOnce) {
    Listing l;
    orthorhombic();
    Run_Flags.NPATT = 2;
    Pattern_Records[1].Flag = 1;
    Phase_Records[0].Pattern[1] = Phase_Records[0].Pattern[0];
    Phase_Pattern_Numbers[0][1][5] = 3;
    Run_Flags.Nre = 1;
    ILI[0] = 3;
    VLIM1[2] = 3.9f;
    VLIM2[2] = 4.1f;
    bool found = false;
    Cell_Limits_To_Internal(found);
    EXPECT_NEAR(VLIM1[2], 1.0 / (4.1 * 4.1), 1e-6);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][0][1], 4.1f);
}

// Pattern 2 is excluded (flag 0) but shares the parameter of a: the conversion goes
// through pattern 1 only, the listing names the limit once per pattern.
TEST_F(Limits, ExcludedPatternSharingTheParameterIsListedToo) {
    Listing l;
    orthorhombic();
    Run_Flags.NPATT = 2;
    Pattern_Records[1].Flag = 0;
    Phase_Records[0].Pattern[1] = Phase_Records[0].Pattern[0];
    Phase_Pattern_Numbers[0][1][5] = 3;
    Run_Flags.Nre = 1;
    ILI[0] = 3;
    VLIM1[2] = 3.9f;
    VLIM2[2] = 4.1f;
    bool found = false;
    Cell_Limits_To_Internal(found);
    EXPECT_TRUE(found);
    Write_Internal_Cell_Limits();
    const std::string line = "  -> Modified internal limit for cell parameter no.:    3 Limits:      0.05949     0.06575";
    EXPECT_EQ(l.lines(Out_Unit), (Lines{line, line}));
    Pattern_Records[1].Flag = 1;
}

// The limit names a only in pattern 2: out of use, the pattern is not converted and its
// limits stay as the user gave them; taken into use, it is.
TEST_F(Limits, PatternOutOfUseKeepsItsUserLimits) {
    Listing l;
    orthorhombic();
    Run_Flags.NPATT = 2;
    Phase_Records[0].Pattern[1] = Phase_Records[0].Pattern[0];
    Phase_Pattern_Numbers[0][0][5] = 0;
    Phase_Pattern_Numbers[0][0][7] = 0;
    Phase_Pattern_Numbers[0][1][5] = 3;
    Run_Flags.Nre = 1;
    ILI[0] = 3;
    VLIM1[2] = 3.9f;
    VLIM2[2] = 4.1f;
    Pattern_Use_Flags(2) = 0;
    bool found = true;
    Cell_Limits_To_Internal(found);
    EXPECT_FALSE(found);
    EXPECT_FLOAT_EQ(VLIM1[2], 3.9f);
    EXPECT_FLOAT_EQ(VLIM2[2], 4.1f);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][0][0], 0.0f);

    Pattern_Use_Flags(2) = 1;
    Cell_Limits_To_Internal(found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(VLIM1[2], 1.0 / (4.1 * 4.1), 1e-6);
    EXPECT_NEAR(VLIM2[2], 1.0 / (3.9 * 3.9), 1e-6);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[0][0][0], 3.9f);
    EXPECT_EQ(Pattern_Records[1].Flag, 1);  // the flag of the pattern's NPATT entry
}

// A hexagonal cell whose a, b and gamma carry one parameter: one listing line for the one
// limit entry, next to the line of the limit on c.
TEST_F(Limits, ParameterSharedByCellPositionsIsListedOnce) {
    Listing l;
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Pattern_Records[0].Flag = 1;
    Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 120.0f};
    for (int j : {5, 6, 10}) Phase_Pattern_Numbers[0][0][static_cast<std::size_t>(j)] = 3;
    Phase_Pattern_Numbers[0][0][7] = 4;
    Run_Flags.Nre = 2;
    ILI[0] = 3;
    ILI[1] = 4;
    VLIM1[2] = 3.9f;
    VLIM2[2] = 4.1f;
    VLIM1[3] = 5.5f;
    VLIM2[3] = 6.5f;
    bool found = false;
    Cell_Limits_To_Internal(found);
    ASSERT_TRUE(found);
    Write_Internal_Cell_Limits();
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].substr(0, 57), "  -> Modified internal limit for cell parameter no.:    3");
    EXPECT_EQ(out[1].substr(0, 57), "  -> Modified internal limit for cell parameter no.:    4");
}

// A nuclear and a magnetic phase sharing the parameter of a: both get the internal limits
// of the user limits, and the user limits come back whichever phase is restored last.
TEST_F(Limits, ParameterSharedByTwoPhasesIsConvertedOnceAndRestored) {
    Listing l;
    Run_Flags.Nph = 0;
    orthorhombic(1);
    orthorhombic(2);
    Run_Flags.Nre = 1;
    ILI[0] = 3;
    VLIM1[2] = 3.9f;
    VLIM2[2] = 4.1f;
    bool found = false;
    Cell_Limits_To_Internal(found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(VLIM1[2], 1.0 / (4.1 * 4.1), 1e-6);
    EXPECT_NEAR(VLIM2[2], 1.0 / (3.9 * 3.9), 1e-6);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[1][0][0], 3.9f);
    EXPECT_FLOAT_EQ(Saved_Cell_Limits[1][0][1], 4.1f);
    Restore_User_Cell_Limits();
    EXPECT_FLOAT_EQ(VLIM1[2], 3.9f);
    EXPECT_FLOAT_EQ(VLIM2[2], 4.1f);
}

TEST(RefinedParameterList, CorundumNamesAndStartingValues) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Deallocate_Refinement_Arrays();
    Allocate_Refinement_Arrays();
    Decode_Refinement_Codes();
    Write_Refined_Parameter_List(9);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 15u);
    EXPECT_EQ(out[1], "     " + std::string(62, '-'));
    EXPECT_EQ(out[2], "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
    EXPECT_EQ(out[5].substr(0, 52), "      ->  Parameter number    1   -> Symbolic Name: ");
    EXPECT_EQ(out.back(), "  ");
    // The hexagonal cell: a carries parameter 8 (shared with b), c parameter 9; the
    // starting values are the direct cell lengths, as in the final list.
    EXPECT_EQ(out[12], "      ->  Parameter number    8   -> Symbolic Name:      Cell_A_ph1_pat1     4.7579999    ");
    EXPECT_EQ(out[13], "      ->  Parameter number    9   -> Symbolic Name:      Cell_C_ph1_pat1     12.991000    ");
    EXPECT_EQ(out[5], "      ->  Parameter number    1   -> Symbolic Name:            Zero_pat1   -0.12100000E-01");
    EXPECT_FLOAT_EQ(VALX[9], 12.991f);
    Deallocate_Refinement_Arrays();
}

TEST(RefinedParameterList, IntegratedIntensityRunsShortenPhaseOneNames) {
    Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Deallocate_Refinement_Arrays();
    Allocate_Refinement_Arrays();
    Decode_Refinement_Codes();
    Run_Flags.Cry = 1;
    Write_Refined_Parameter_List(9);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 15u);
    EXPECT_EQ(NAMPAR[5], "   Scale");
    EXPECT_EQ(NAMPAR[3], "    Z_Al");
    EXPECT_EQ(NAMPAR[0], "Zero_pat1");
    EXPECT_EQ(out[10].substr(52, 20), "               Scale");
    Deallocate_Refinement_Arrays();
}

// a and b share parameter 1, c is parameter 2, gamma parameter 3: a trigonal or hexagonal
// class copies a and c only, any other class all six in order (b after a wins).
TEST(RefinedParameterList, SharedCellNumbersTakeTheLastCopiedValue) {
    struct Case {
        const char* laue;
        float v1, v2, v3;
    };
    const Case cases[] = {
        {"6/mmm", 4.0f, 7.0f, -1.0f}, {"-3", 4.0f, 7.0f, -1.0f}, {"-31m", 4.0f, 7.0f, -1.0f}, {"4/mmm", 5.0f, 7.0f, 120.0f},
        {"mmm", 5.0f, 7.0f, 120.0f}, {"-3 R", 5.0f, 7.0f, 120.0f}, {"-1", 5.0f, 7.0f, 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laue);
        Listing l;
        Reset_Parameter_Numbers();
        sized(VALX, 4);
        VALX[3] = -1.0f;
        Run_Flags.Cry = 0;
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = 1;
        Phase_Records[0].Space_Group.Laue = c.laue;
        Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {4.0f, 5.0f, 7.0f, 90.0f, 90.0f, 120.0f};
        Phase_Pattern_Numbers[0][0][5] = 1;
        Phase_Pattern_Numbers[0][0][6] = 1;
        Phase_Pattern_Numbers[0][0][7] = 2;
        Phase_Pattern_Numbers[0][0][10] = 3;
        Write_Refined_Parameter_List(3);
        EXPECT_FLOAT_EQ(VALX[1], c.v1);
        EXPECT_FLOAT_EQ(VALX[2], c.v2);
        EXPECT_FLOAT_EQ(VALX[3], c.v3);
        VALX.release();
        Reset_Parameter_Numbers();
    }
}

TEST(RefinedParameterList, NoParametersOnlyTheClosingLines) {
    Listing l;
    Write_Refined_Parameter_List(0);
    EXPECT_EQ(l.lines(Out_Unit), Lines{"  "});
}

}  // namespace
}  // namespace korvane
