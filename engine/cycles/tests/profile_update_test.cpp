/*
 * Applies known shifts to a small refinement state and checks the numbers that come out: slot
 * values, multipliers, the parameter arrays and the cell derived from the metric. A test fills
 * slots, binds them to parameters, supplies shift and variance, and runs the update once for
 * pattern 1 and phase 1. The update first moves the slots, after which guards repair values out of
 * range and halve the multiplier, and the cell and dependent fractions are derived. Slots and
 * parameters are numbered from 1, but the SLOT_ arrays are indexed from 0, so slot 3 is
 * SLOT_SHIFT[2].
 */
#include "cycles/profile_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "results_fixture.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using testing::has_line;

class ProfileUpdate : public testing::Results_State {
protected:
    void run() { Update_Phase_Profile_Parameters(1, 1, N_JPOUT, true, true, Par_Stored); }
};

// A slot moves by parameter shift times multiplier times R_pr. The scale gains 0.2 * 1 * 0.5 =
// 0.1, U gains 0.004 * -1 * 0.5 = -0.002 and W gains 0.004 * 2 * 0.5 = 0.004.
TEST_F(ProfileUpdate, ShiftsLandInTheSlotsOfTheirParameterWithMultipliersAndRelaxation) {
    Run_Flags.R_pr = 0.5f;
    slot_value(1) = 2.0f;   // scale
    slot_value(3) = 0.01f;  // U
    slot_value(5) = 0.03f;  // W
    bind_slot(1, 1, 1.0f);
    bind_slot(3, 2, -1.0f);  // U and W share parameter 2, the stored value comes from W
    bind_slot(5, 2, 2.0f);
    solution(1, 0.2f, 0.0004f);
    solution(2, 0.004f, 1.0e-6f);
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(slot_value(1), 2.1f);
    EXPECT_FLOAT_EQ(slot_value(3), 0.008f);
    EXPECT_FLOAT_EQ(slot_value(5), 0.034f);
    EXPECT_FLOAT_EQ(SLOT_SHIFT[2], -0.002f);
    // Sigmas take the size of the multiplier but not the relaxation: sqrt(1.0e-6) * 2 = 0.002.
    EXPECT_FLOAT_EQ(SLOT_SIGMA[4], 0.002f);
    EXPECT_FLOAT_EQ(VALX[2], 0.034f);
    // DVX counts parameters from 0, while VALX and SVALX count from 1, so these three checks all
    // concern parameter 2.
    EXPECT_FLOAT_EQ(DVX[1], 0.004f);
    EXPECT_FLOAT_EQ(SVALX[2], 0.002f);
    // A slot without a code is not moved and lists nothing.
    EXPECT_FLOAT_EQ(slot_value(4), 0.0f);
    EXPECT_FLOAT_EQ(SLOT_SHIFT[3], 0.0f);
    EXPECT_FLOAT_EQ(SLOT_SIGMA[3], 0.0f);
    // The scale's variance enters the cell-volume record.
    EXPECT_NEAR(CELL_VOLUME[0][0][2], 0.0004f, 1e-9f);
}

// Each case starts at 0.01 and is shifted by -0.03 to -0.02. A guard then either sets a small
// positive floor with sigma 1, or restores the old value with sigma 0. With no guard, -0.02 stays
// with its own sigma, sqrt(0.01) = 0.1.
TEST_F(ProfileUpdate, WidthGuardsRepairValuesHalveMultipliersAndWarn) {
    struct Case {
        const char* what;
        int npr, uni, res, abs_type, slot;
        float start, shift, expected, sigma;
        const char* text;  // nullptr: no guard acts
    };
    const Case cases[] = {
        {"X of Npr 7", 7, 0, 0, 0, 15, 0.01f, -0.03f, 0.0001f, 1.0f,
         " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"},
        {"Y of Npr 4", 4, 0, 0, 0, 16, 0.01f, -0.03f, 0.0001f, 1.0f,
         " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2"},
        {"anisotropic strain mixing", 7, 0, 0, 0, 33, 0.01f, -0.03f, 0.00001f, 1.0f,
         " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2"},
        {"X of Npr 5 is free", 5, 0, 0, 0, 15, 0.01f, -0.03f, -0.02f, 0.1f, nullptr},
        {"TOF sigma-1 without resolution file", 0, 1, 0, 0, 4, 0.01f, -0.03f, 0.01f, 0.0f,
         " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2"},
        {"TOF gamma-1 without resolution file", 0, 1, 0, 0, 47, 0.01f, -0.03f, 0.01f, 0.0f,
         " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2"},
        {"TOF sigma-1 with a resolution file", 0, 1, 1, 0, 4, 0.01f, -0.03f, -0.02f, 0.1f, nullptr},
        {"TOF absorption of type 4", 0, 1, 0, 4, 41, 0.01f, -0.03f, 0.0001f, 1.0f,
         " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2"},
    };
    for (const Case& c : cases) {
        // Starts each case from a fresh state, because a multiplier halved by one case would
        // otherwise scale the shift of the next.
        SetUp();
        Phase_Records[0].Pattern[0].Npr = c.npr;
        Pattern_Records[0].Uni = c.uni;
        Pattern_Records[0].Res = c.res;
        Pattern_Records[0].Iabscor = c.abs_type;
        slot_value(c.slot) = c.start;
        bind_slot(c.slot, 1, 1.0f);
        solution(1, c.shift, 0.01f);
        Captured_Output out;
        run();
        EXPECT_NEAR(slot_value(c.slot), c.expected, 1e-7f) << c.what;
        EXPECT_FLOAT_EQ(SLOT_SIGMA[static_cast<std::size_t>(c.slot - 1)], c.sigma) << c.what;
        EXPECT_FLOAT_EQ(slot_mult(c.slot), c.text ? 0.5f : 1.0f) << c.what;
        // VALX takes the repaired value.
        EXPECT_NEAR(VALX[1], c.expected, 1e-7f) << c.what;
        const std::string o = out.out(), log = out.log();
        if (c.text) {
            EXPECT_TRUE(has_line(o, c.text)) << c.what << "\n" << o;
            // Skips the leading blank of the text, so the log is searched for the message itself,
            // whatever stands before it.
            EXPECT_NE(log.find(c.text + 1), std::string::npos) << c.what << "\n" << log;
        } else {
            EXPECT_EQ(o.find("WARNING"), std::string::npos) << c.what;
        }
    }
}

TEST_F(ProfileUpdate, ParametersWithLimitsEscapeTheWidthGuardsButNotTheScaleGuard) {
    Phase_Records[0].Pattern[0].Npr = 7;
    // With Nre at 1, parameter 1 passes the X guard and keeps its negative value, 0.01 - 0.03 =
    // -0.02. The scale, on parameter 2, is still repaired.
    Run_Flags.Nre = 1;
    slot_value(15) = 0.01f;
    bind_slot(15, 1, 1.0f);
    solution(1, -0.03f, 0.01f);
    slot_value(1) = 0.01f;
    bind_slot(1, 2, 1.0f);
    solution(2, -0.03f, 0.01f);
    Captured_Output out;
    run();
    EXPECT_NEAR(slot_value(15), -0.02f, 1e-7f);
    EXPECT_FLOAT_EQ(slot_value(1), 1.0e-10f);
    EXPECT_FLOAT_EQ(slot_mult(1), 0.5f);
    EXPECT_NEAR(VALX[2], -0.02f, 1e-7f);  // VALX keeps the slot loop's value
    EXPECT_TRUE(has_line(out.out(), " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"));
    EXPECT_NE(out.log().find("Negative Scale factor for phase:"), std::string::npos);
}

// Slot 13 starts at 0.2. The shifts lead to 1.3, held at 1, to -0.1, held at 0, and to 0.7, which
// lies in range and must pass without a warning.
TEST_F(ProfileUpdate, PreferredOrientationFractionIsKeptBetweenZeroAndOne) {
    struct Case {
        float shift, expected;
        int warnings;
    };
    for (const Case& c : {Case{1.1f, 1.0f, 1}, Case{-0.3f, 0.0f, 1}, Case{0.5f, 0.7f, 0}}) {
        SetUp();
        slot_value(13) = 0.2f;
        bind_slot(13, 1, 1.0f);
        solution(1, c.shift, 0.01f);
        Captured_Output out;
        run();
        EXPECT_FLOAT_EQ(slot_value(13), c.expected) << c.shift;
        const std::string o = out.out();
        int n = 0;
        for (std::size_t at = o.find("Pref. Or."); at != std::string::npos; at = o.find("Pref. Or.", at + 1)) ++n;
        EXPECT_EQ(n, c.warnings) << c.shift << "\n" << o;
    }
}

TEST_F(ProfileUpdate, IntegratedIntensityScaleFactorsAreGuardedOneByOne) {
    // Irf = 4 changes the meaning of the slots: slot 20 becomes one of the numbered scale factors,
    // and slot 13 is no longer held between 0 and 1. The scale ends at 0.1 - 0.5 = -0.4 and is
    // repaired.
    Phase_Records[0].Pattern[0].Irf = 4;
    slot_value(20) = 0.1f;
    bind_slot(20, 1, 1.0f);
    solution(1, -0.5f, 0.01f);
    slot_value(13) = -0.5f;  // an extinction slot of such data: not a preferred orientation
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(slot_value(20), 1.0e-10f);
    EXPECT_FLOAT_EQ(slot_mult(20), 0.5f);
    EXPECT_FLOAT_EQ(slot_value(13), -0.5f);
    const std::string log = out.log();
    EXPECT_NE(log.find("WARNING, Negative Scale factor number:      20"), std::string::npos) << log;
    EXPECT_NE(log.find("Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts"),
              std::string::npos);
}

TEST_F(ProfileUpdate, CellIsRebuiltFromTheRefinedMetric) {
    // Cubic a = 5 refined to a = 4.9 through the three equal coefficients.
    for (int s = 6; s <= 8; ++s) bind_slot(s, 1, 1.0f);
    const float a = 4.9f, sa = 1.0e-5f;
    // The refined quantity is 1 / a^2, so the shift is the difference between its values at 4.9
    // and at 5, about 0.00165.
    solution(1, 1.0f / (a * a) - 1.0f / 25.0f, sa * sa);
    Captured_Output out;
    run();
    const Phase_Record& r = Phase_Records[0];
    EXPECT_NEAR(r.Cell.lengths[0], a, 1e-5f);
    EXPECT_NEAR(r.Cell.lengths[2], a, 1e-5f);
    EXPECT_FLOAT_EQ(r.Cell.angles[1], 90.0f);
    EXPECT_NEAR(r.Pattern[0].Phase_Pattern_Cell[0], a, 1e-5f);
    // The listings show the shift of a, not of the coefficient.
    EXPECT_NEAR(SLOT_SHIFT[5], -0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(SLOT_SHIFT[8], 0.0f);
    // VALX of the cell code holds a with its deviation da = a^3 / 2 dA.
    EXPECT_NEAR(VALX[1], a, 1e-5f);
    EXPECT_NEAR(CELL_SIG[0], a * a * a / 2.0f * sa, 1e-6f);
    EXPECT_NEAR(r.Cell.lengths_sigma[0], CELL_SIG[0], 1e-9f);
    EXPECT_NEAR(CELL_VOLUME[0][0][0], a * a * a, 1e-3f);
    // The volume variance sums three equal edge terms, each (V / a * sigma)^2 with V = a^3.
    EXPECT_NEAR(CELL_VOLUME[0][0][1], 3.0f * std::pow(a * a * a / a * CELL_SIG[0], 2.0f), 1e-7f);
    // Frame "A": a along x, so the cubic matrix is a times the unit matrix.
    EXPECT_NEAR(r.Cell.Cr_Orth_cel[0][0], a, 1e-5f);
    EXPECT_NEAR(r.Cell.Cr_Orth_cel[0][1], 0.0f, 1e-6f);
    EXPECT_NEAR(CR_ORTH_PH[0][1][1], a, 1e-5f);
    EXPECT_NEAR(ORTH_CR_PH[0][1][2][2], 1.0f / a, 1e-6f);
}

TEST_F(ProfileUpdate, AMetricThatDescribesNoCellLeavesThePreviousCell) {
    // Gives the phase cell known edges, so that the checks can tell a kept cell from a rebuilt
    // one.
    Phase_Records[0].Cell.lengths = {5, 5, 5};
    for (int s = 6; s <= 8; ++s) bind_slot(s, 1, 1.0f);
    // Cancels the three equal coefficients exactly, 0.04 - 0.04 = 0, which leaves no finite edge
    // to compute. The old edges of 5 must survive and the listed shift must be 0.
    solution(1, -slot_value(6), 1.0e-10f);  // a vanishing metric: no cell
    Captured_Output out;
    run();
    const auto& cell = Phase_Records[0].Pattern[0].Phase_Pattern_Cell;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(cell[static_cast<std::size_t>(k)], 5.0f);
    EXPECT_FLOAT_EQ(Phase_Records[0].Cell.lengths[0], 5.0f);
    EXPECT_FLOAT_EQ(SLOT_SHIFT[5], 0.0f);
}

TEST_F(ProfileUpdate, HexagonalCellStoresOnlyAAndCAndExactAngles) {
    const float a = 3.0f, c = 5.0f;
    Phase_Records[0].Laue = 9;
    // In a hexagonal metric the a, b and cross terms are equal. For a = 3 this is 4 / 27, about
    // 0.148, and the cross term matches because 2 * cos(60) = 1.
    const float q = 4.0f / (3.0f * a * a);
    slot_value(6) = slot_value(7) = slot_value(11) = q;
    slot_value(8) = 1.0f / (c * c);
    slot_value(9) = slot_value(10) = 0.0f;
    Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {a, a, c, 90.0f, 90.0f, 120.0f};
    bind_slot(6, 1, 1.0f);
    bind_slot(7, 1, 1.0f);
    bind_slot(11, 1, 1.0f);
    bind_slot(8, 2, 1.0f);
    solution(1, 0.0f, 1.0e-10f);
    solution(2, 0.0f, 1.0e-10f);
    // A marker value on a parameter that no slot uses: it must still be there afterwards, which
    // shows that only the codes of a and c were written.
    VALX[3] = -7.0f;
    Captured_Output out;
    run();
    const Phase_Record& r = Phase_Records[0];
    // The angles are compared exactly, not within a tolerance, since a rebuild through arc cosines
    // could leave 120 slightly off.
    EXPECT_EQ(r.Cell.angles[2], 120.0f);
    EXPECT_EQ(r.Cell.angles[0], 90.0f);
    EXPECT_NEAR(VALX[1], a, 1e-4f);
    EXPECT_NEAR(VALX[2], c, 1e-4f);
    EXPECT_FLOAT_EQ(VALX[3], -7.0f);
    EXPECT_EQ(r.Cell.angles_sigma[2], 0.0f);
}

// Axes take slot pairs from 85 on, first r and then the fraction. The last fraction is always 1
// minus the others, so the 0.6 stored in slot 88 gives way to 1 - 0.7 = 0.3.
TEST_F(ProfileUpdate, MultiAxialFractionsDeriveTheLastAxis) {
    Pattern_Records[0].Nor = 2;
    Phase_Records[0].Pattern[0].naxes = 2;
    slot_value(86) = 0.7f;  // fraction of axis 1
    slot_value(88) = 0.6f;
    slot_value(85) = slot_value(87) = 1.0f;
    {
        Captured_Output out;
        run();
    }
    EXPECT_FLOAT_EQ(slot_value(88), 1.0f - 0.7f);
    // A diverging first fraction is restored, but the derived one uses it.
    SetUp();
    Pattern_Records[0].Nor = 2;
    Phase_Records[0].Pattern[0].naxes = 2;
    slot_value(86) = 0.9f;
    bind_slot(86, 1, 1.0f);
    // Drives the first fraction to 0.9 + 0.5 = 1.4, so the derived one becomes 1 - 1.4 = -0.4.
    // That pair is inconsistent and both end at 1 / 2, while the axis copy checked last still
    // holds -0.4.
    solution(1, 0.5f, 0.01f);
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(slot_value(86), 0.5f);
    EXPECT_FLOAT_EQ(slot_value(88), 0.5f);
    EXPECT_FLOAT_EQ(slot_mult(86), 0.5f);
    const std::string o = out.out();
    EXPECT_TRUE(has_line(
        o, " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2"));
    EXPECT_TRUE(has_line(o, " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"));
    EXPECT_NEAR(Orientation_Axis_Copies[1].f, 1.0f - 1.4f, 1e-6f);
}

// With no axis the table still names the model and its count of 0 on both listings, and
// no fraction is derived into slot 84.
TEST_F(ProfileUpdate, MultiAxialModelWithoutAxesListsItsHeadingOnly) {
    Pattern_Records[0].Nor = 2;
    Phase_Records[0].Pattern[0].naxes = 0;
    // The last fraction sits in slot 84 + 2 * naxes: slot 88 for two axes, but slot 84 for none,
    // which belongs to no axis. The value 0.25 would reveal a write there.
    slot_value(84) = 0.25f;
    Captured_Output out;
    run();
    EXPECT_FLOAT_EQ(slot_value(84), 0.25f);
    for (const std::string& text : {out.out(), out.sum()}) {
        EXPECT_NE(text.find(" =>  March-Dollase multi-axial model for preferred orientation"), std::string::npos);
        EXPECT_TRUE(has_line(text, "     Number of Preferred Orientation Directions:     0"));
        EXPECT_NE(text.find("     Pref-hkl         March-Dollase(r)          Fraction"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvane
