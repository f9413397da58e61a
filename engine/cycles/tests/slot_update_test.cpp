#include "cycles/slot_update.h"

#include <gtest/gtest.h>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "state/refinement_arrays.h"

namespace korvane {
namespace {

class SlotUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        testing::make_refinement_arrays(4);
        testing::make_array(DVX, 4);
        RJAC(0, 0) = 0.04f;  // sigma 0.2
        RJAC(1, 1) = 1.44f;  // sigma 1.2
        VX[0] = 0.5f;
        VX[1] = -1.0f;
        Begin_Update_Pass(4, 0);
    }
};

TEST_F(SlotUpdate, ShiftSigmaAndStoredValue) {
    float x = 1.0f;
    const Slot_Shift s = Update_Slot(x, 1, 2.0f, 0.5f, 0, 4);
    EXPECT_FLOAT_EQ(s.sigma, 0.4f);
    EXPECT_FLOAT_EQ(s.shift, 0.5f);  // R m VX
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(VALX[1], 1.5f);
    EXPECT_FLOAT_EQ(SVALX[1], 0.4f);
    EXPECT_FLOAT_EQ(DVX[0], 0.5f);
    float fixed = 3.0f;
    const Slot_Shift f = Update_Slot(fixed, 0, 1.0f, 1.0f, 0, 4);
    EXPECT_FLOAT_EQ(fixed, 3.0f);
    EXPECT_EQ(f.shift, 0.0f);
    EXPECT_EQ(f.sigma, 0.0f);
}

// A parameter shared with multipliers -1 and +1 is stored from the +1 slot whatever the
// order; one shared only through negative multipliers is never stored.
TEST_F(SlotUpdate, StoredFromTheFirstPositiveMultiplier) {
    float a = 10.0f, b = 20.0f;
    Update_Slot(a, 2, -1.0f, 1.0f, 0, 4);
    EXPECT_FLOAT_EQ(a, 11.0f);
    EXPECT_FLOAT_EQ(VALX[2], 0.0f);
    Update_Slot(b, 2, 1.0f, 1.0f, 0, 4);
    EXPECT_FLOAT_EQ(VALX[2], 19.0f);
    EXPECT_FLOAT_EQ(SVALX[2], 1.2f);
    float c = 5.0f;
    Update_Slot(c, 2, 1.0f, 1.0f, 0, 4);  // later slots do not overwrite
    EXPECT_FLOAT_EQ(VALX[2], 19.0f);
}

TEST_F(SlotUpdate, LimitsApplyWhenTheRunHasThem) {
    NUMPAR[0] = 1;
    VLIM1[0] = 0.0f;
    VLIM2[0] = 1.2f;
    Begin_Update_Pass(4, 1);
    float x = 1.0f;
    const Slot_Shift s = Update_Slot(x, 1, 1.0f, 1.0f, 1, 4);
    EXPECT_FLOAT_EQ(x, 1.2f);
    EXPECT_FLOAT_EQ(s.shift, 0.5f);
    EXPECT_FLOAT_EQ(DVX[0], 0.5f);  // the computed shift, also when clamped
    EXPECT_EQ(N_JPOUT, 1);
    EXPECT_EQ(JPOUT[0], 1);
    // A new pass clears the marks: the limit is applied again.
    Begin_Update_Pass(4, 1);
    EXPECT_EQ(N_JPOUT, 0);
    EXPECT_EQ(IANA[0], 0);
    float y = 0.0f;
    Update_Slot(y, 1, 1.0f, 1.0f, 0, 4);  // no limits in this run: plain move
    EXPECT_FLOAT_EQ(y, 0.5f);
}

}  // namespace
}  // namespace korvane
