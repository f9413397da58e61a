// Streaks along a rod and the fractional parts of the overlap check.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_test_support.h"
#include "runtime/channels.h"

namespace stackfold {
namespace {

// Sets up the engine for a single streak. The point count includes both ends: 0.5 to 1.5 in steps
// of 0.25 gives nint(4 + 1) = 5. The step must have the sign of l1 - l0 here, or the count comes
// out wrong.
void one_streak(int h, int k, float l0, float l1, double dl) {
    Engine_Model_Type& m = Engine_Model;
    m.streak_count = 1;
    m.streak_h = {h};
    m.streak_k = {k};
    m.streak_l0 = {l0};
    m.streak_l1 = {l1};
    m.streak_dl = {dl};
    const int n = nint((double(l1) - l0) / dl + 1.0);
    m.streak_start = {1, n};
    m.n_points = n;
}

TEST(Streaks, IntervalsOfTheScanAndTheirAngles) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    one_streak(1, 0, 0.5f, 1.5f, 0.25);
    // No integrated intensity is negative, so -1 marks the entries that the scan leaves untouched.
    std::fill(raw_spectrum.begin(), raw_spectrum.end(), -1.0);
    bool ok = true;
    Scan_Streaks(GLQ16, ok);
    ASSERT_TRUE(ok);
    const Engine_Model_Type& m = Engine_Model;
    for (int i = 0; i < 5; ++i) {
        // Angles belong to the middle of an interval: the first one runs from l = 0.5 to 0.75 and
        // is checked at 0.625.
        const double lm = 0.5 + 0.25 * i + 0.125;
        // Bragg's law in the form sin(theta) = lambda * sqrt(q2) / 2, with q2 as 1/d squared.
        const double two_theta = 2.0 * std::asin(0.5 * m.lambda1 * std::sqrt(q2_of(1, 0, lm))) * m.rad2deg;
        EXPECT_NEAR(point_two_theta[std::size_t(i)], two_theta, 1e-4) << i;
        EXPECT_GT(raw_spectrum[std::size_t(i)], 0.0) << i;
    }
    EXPECT_EQ(raw_spectrum[5], -1.0);  // the last interval ends at l = 1.75
    // X-rays: the interval's integral times the polarisation factor at its middle.
    Prepare_Rod(1, 0);
    // GLQ16 is called directly below, so the rod 1 0 is prepared first.
    Calc_HK_Pair_Factors(1, 0);
    const double integral = GLQ16(1, 0, 0.5, 0.75, ok);
    const double c2 = std::cos(point_two_theta[0] * m.deg2rad);
    // The stored angle is single precision.
    EXPECT_NEAR(raw_spectrum[0], integral * (1.0 + c2 * c2) / 2.0, 1e-6 * integral);
}

// l0 = 1, l1 = 0 with a positive step: the step is reversed with its line and the scan
// runs down the rod, each interval integrated from its lower l.
TEST(Streaks, ReversedLimitsScanDownTheRod) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    // The negative step serves only to get the count right, (0 - 1) / -0.1 + 1 = 11; a positive
    // one would give -9. The next line then stores the positive step that the scan has to reverse.
    one_streak(1, 0, 1.0f, 0.0f, -0.1);
    Engine_Model.streak_dl = {0.1};
    std::fill(raw_spectrum.begin(), raw_spectrum.end(), -1.0);
    bool ok = true;
    testing::internal::CaptureStdout();
    Scan_Streaks(GLQ16, ok);
    // Both buffers, the channel's and then stdio's, must be emptied before the capture ends, or
    // the message could be missing from the text.
    rt::flush(rt::screen_unit);
    std::fflush(stdout);
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << screen;
    EXPECT_NE(screen.find(" => l0 is greater than l1. -ve dl assumed\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Illegal integration interval"), std::string::npos) << screen;
    const Engine_Model_Type& m = Engine_Model;
    for (int i = 0; i < 11; ++i) {
        // The first interval is 0.9 to 1.0 and the eleventh is -0.1 to 0, so the scan passes the
        // end limit by one step.
        const double hi = 1.0 - 0.1 * i, lo = hi - 0.1;
        Prepare_Rod(1, 0);
        Calc_HK_Pair_Factors(1, 0);
        bool iok = true;
        const double integral = GLQ16(1, 0, lo, hi, iok);
        const double c2 = std::cos(point_two_theta[std::size_t(i)] * m.deg2rad);
        EXPECT_GT(integral, 0.0) << i;
        EXPECT_NEAR(raw_spectrum[std::size_t(i)], integral * (1.0 + c2 * c2) / 2.0, 1e-6 * integral) << i;
        const double two_theta = 2.0 * std::asin(0.5 * m.lambda1 * std::sqrt(q2_of(1, 0, hi - 0.05))) * m.rad2deg;
        EXPECT_NEAR(point_two_theta[std::size_t(i)], two_theta, 1e-4) << i;
    }
    EXPECT_EQ(raw_spectrum[11], -1.0);
}

TEST(Streaks, UnbroadenedSpreadCopiesEveryEntryAndProfilesStayWithinTheirStreak) {
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    Engine_Model_Type& m = Engine_Model;
    // Filling out with 7 exposes any entry that is not copied. The peak at 100000 lies far beyond
    // the scan's points, so the copy must cover the whole array.
    std::vector<double> raw(std::size_t(spectrum_capacity), 0.0), out(std::size_t(spectrum_capacity), 7.0);
    std::vector<float> tt(std::size_t(spectrum_capacity), 0.0f);
    raw[100000] = 3.0;
    Spread_Streak_Profiles(raw, tt, out, m.u, m.v, m.w, m.x, m.Dg, m.Dl, std::vector<int>{1, 1}, 0, true);
    EXPECT_EQ(out, raw);
    // Two streaks of 3 and 4 points: starts 1, 4 and 7.
    m.n_points = 7;
    std::fill(raw.begin(), raw.end(), 0.0);
    for (int p = 0; p < 7; ++p) tt[std::size_t(p)] = 20.0f + 0.1f * p;
    raw[1] = 1.0;
    // Starts count from 1, so the first streak owns indices 0 to 2 and the second 3 to 6. The peak
    // at index 1 must reach 0 and 2 but not 3, although that point is only 0.2 degrees away.
    Spread_Streak_Profiles(raw, tt, out, 0.01, 0.0, 0.01, 0.0f, 100000.0f, 100000.0f, std::vector<int>{1, 4, 7}, 2, false);
    EXPECT_GT(out[0], 0.0);
    EXPECT_GT(out[2], 0.0);
    for (int p = 3; p < 7; ++p) EXPECT_EQ(out[std::size_t(p)], 0.0) << p;
}

TEST(AtomOverlap, FractionalParts) {
    struct Case { double v, want; };
    // Negative values wrap upwards, -0.25 to 0.75. With a tolerance of 1e-12, 0.999995 has to be
    // snapped to exactly the lattice point, not merely come close to 1.
    for (const Case c : {Case{0.25, 0.25}, Case{1.001, 0.001}, Case{-0.25, 0.75}, Case{0.999995, 0.0}, Case{-1.0, 0.0},
                         Case{2.5, 0.5}}) {
        EXPECT_NEAR(Fractional_Part(c.v), c.want, 1e-12) << c.v;
    }
}

}  // namespace
}  // namespace stackfold
