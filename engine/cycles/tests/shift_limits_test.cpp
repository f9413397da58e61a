/*
 * Checks how a shift is applied to a quantity whose parameter may have limits, and how parameters
 * that hit a limit are listed. Apply_Shift_With_Limits changes the value and records its work in
 * the global arrays IANA, SHF and JPOUT, so later calls for the same parameter depend on the
 * first. Write_Out_Of_Limits then reads JPOUT and the limits.
 */
#include "cycles/shift_limits.h"

#include <gtest/gtest.h>

#include "cycle_fixture.h"
#include "state/refinement_arrays.h"

namespace korvane {
namespace {

using testing::Captured_Output;

class ShiftLimits : public ::testing::Test {
protected:
    void SetUp() override { testing::make_refinement_arrays(6); }
    // Parameter numbers start at 1 and the arrays at 0. Setting NUMPAR to 1 marks the parameter as
    // limited.
    void limit(int n, float lo, float hi) {
        NUMPAR[n - 1] = 1;
        VLIM1[n - 1] = lo;
        VLIM2[n - 1] = hi;
    }
};

TEST_F(ShiftLimits, OneQuantityAgainstItsBox) {
    struct Case {
        const char* what;
        bool limited;
        float lo, hi, value, shift;
        float result;
        int jpout;  // 0: no entry
    };
    const Case cases[] = {
        {"no limits", false, 0, 0, 1.0f, 5.0f, 6.0f, 0},
        {"inside", true, 0, 2, 1.0f, 0.5f, 1.5f, 0},
        {"exactly the upper limit", true, 0, 2, 1.0f, 1.0f, 2.0f, 0},
        {"exactly the lower limit", true, 0, 2, 1.0f, -1.0f, 0.0f, 0},
        {"above", true, 0, 2, 1.0f, 3.0f, 2.0f, 3},
        {"below", true, 0, 2, 1.0f, -3.0f, 0.0f, -3},
        {"inverted box, below the lower", true, 2, 1, 0.0f, 0.5f, 2.0f, -3},
        {"inverted box, otherwise the upper", true, 2, 1, 0.0f, 2.5f, 1.0f, 3},
    };
    for (const Case& c : cases) {
        // Clears the marks of the previous case, since a parameter already handled would reuse its
        // stored change.
        SetUp();
        if (c.limited) limit(3, c.lo, c.hi);
        float v = c.value;
        int n_jpout = 0;
        Apply_Shift_With_Limits(v, c.shift, 1.0f, 3, n_jpout);
        EXPECT_FLOAT_EQ(v, c.result) << c.what;
        EXPECT_EQ(n_jpout, c.jpout != 0 ? 1 : 0) << c.what;
        if (c.jpout != 0) {
            EXPECT_EQ(JPOUT[0], c.jpout) << c.what;
        }
        EXPECT_EQ(IANA[2], c.limited ? 1 : 0) << c.what;
        if (c.limited) {
            // SHF keeps the change really made: for "above" it is 2 - 1 = 1, not the requested 3.
            EXPECT_FLOAT_EQ(SHF[2], c.result - c.value) << c.what;
        }
    }
}

TEST_F(ShiftLimits, LaterQuantitiesFollowTheFirstActualChange) {
    limit(2, -1.0f, 1.0f);
    const float vx = 0.8f;
    float q1 = 0.5f, q2 = 10.0f, q3 = -4.0f;
    int n_jpout = 0;
    // Multipliers 1, 2 and -1; the first is stopped at the upper limit (change 0.5).
    Apply_Shift_With_Limits(q1, 1.0f * vx, 1.0f, 2, n_jpout);
    // Follows the stored change, 10 + 2 * 0.5 = 11, and is not itself held to the limits of -1 and
    // 1.
    Apply_Shift_With_Limits(q2, 2.0f * vx, 2.0f, 2, n_jpout);
    Apply_Shift_With_Limits(q3, -1.0f * vx, -1.0f, 2, n_jpout);
    EXPECT_FLOAT_EQ(q1, 1.0f);
    EXPECT_FLOAT_EQ(q2, 11.0f);
    EXPECT_FLOAT_EQ(q3, -4.5f);
    ASSERT_EQ(n_jpout, 1);
    EXPECT_EQ(JPOUT[0], 2);
}

TEST_F(ShiftLimits, FirstMultiplierCarriesIntoLaterQuantities) {
    limit(1, -10.0f, 10.0f);
    const float vx = 0.1f;
    float q1 = 0.0f, q2 = 0.0f;
    int n_jpout = 0;
    Apply_Shift_With_Limits(q1, 2.0f * vx, 2.0f, 1, n_jpout);
    Apply_Shift_With_Limits(q2, 3.0f * vx, 3.0f, 1, n_jpout);
    EXPECT_FLOAT_EQ(q1, 0.2f);
    EXPECT_FLOAT_EQ(q2, 0.6f);  // 2 x 3 x vx
    EXPECT_EQ(n_jpout, 0);
}

TEST_F(ShiftLimits, OutOfLimitsListing) {
    limit(4, 0.25f, 3.5f);
    limit(12 - 6, -1.0f, 123.45678f);
    // The sign selects the limit printed: -4 gives the lower one of parameter 4, and 6 the upper
    // one of parameter 6.
    JPOUT[0] = -4;
    JPOUT[1] = 6;
    {
        Captured_Output io;
        Write_Out_Of_Limits(true, 2, 6);
        const std::string list = "  -> Parameter no.:   4 Fixed to:     0.2500\n"
                                 "  -> Parameter no.:   6 Fixed to:   123.4568\n";
        const std::string head = "\n => WARNING!! the following parameters have gone out of limits!\n\n";
        EXPECT_EQ(io.out(), head + list + " \n");
        EXPECT_EQ(io.sum(), head + list + " \n");
    }
    {
        Captured_Output io;
        // With false the summary stays empty, but the listing still goes to the output.
        Write_Out_Of_Limits(false, 1, 6);
        EXPECT_EQ(io.sum(), "");
        EXPECT_NE(io.out().find("  -> Parameter no.:   4 Fixed to:     0.2500\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvane
