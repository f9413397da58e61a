// The non-resonant recalculation of a resonant pattern and its difference files.
#include "report/anomalous_simulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "final_run_fixture.h"
#include "math/profiles/tof_peak_shapes.h"
#include "report/setup_run_header.h"
#include "report/zgf_files.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// Pattern 2 (resonant) a copy of pattern 1 (reference) with the same two reflections;
// every point reached by both.
struct Pair : Final_Run {
    Pair() {
        Run_Flags.NPATT = 2;
        CODFIL[2] = "tres";
        Pattern_Records[1] = Pattern_Records[0];
        Observed_Patterns[1] = Observed_Patterns[0];
        Cycle_Patterns[1].NPTS = 5;
        Phase_Records[0].Pattern[1] = Phase_Records[0].Pattern[0];
        Phase_Pattern_Parameters[0][1] = Phase_Pattern_Parameters[0][0];
        NREFL[0][1] = 2;
        copy_columns(TXV);
        copy_columns(Y);
        copy_columns(VAR);
        copy_columns(YC);
        copy_columns(BK);
        copy_columns(IREFS);
        copy_columns(IHKL);
        copy_columns(MLT);
        copy_columns(FF);
        copy_columns(CORR);
        shape(KR, 5, 2);
        for (int i = 0; i < 5; ++i) KR(i, 0) = KR(i, 1) = 1 + MaxREFLX * 2;
        const std::vector<float> refs(REFS.data.begin(), REFS.data.end());
        shape(REFS, 4, 6, 2);
        for (std::size_t k = 0; k < refs.size(); ++k) REFS.data[k] = REFS.data[k + refs.size()] = refs[k];
    }
    template <class T>
    static void copy_columns(Dyn_Array<T>& a) {
        const std::vector<T> one(a.data.begin(), a.data.end());
        const int n = a.n1;
        shape(a, n, 2);
        for (int i = 0; i < n; ++i) a(i, 0) = a(i, 1) = one[static_cast<std::size_t>(i)];
    }
};

TEST(NonResonantProfile, CalculatedWithTheReferenceStructureFactors) {
    Pair run;
    FF(0, 0) = 200.0f;  // the reference's first reflection twice as strong
    std::vector<float> N;
    Calc_NonResonant_Profile(2, 1, N);
    ASSERT_EQ(N.size(), 5u);
    // Point 2 (10.5) lies 0.15 below the first peak (10.65, FWHM 0.3): half the height of
    // the normalised Gaussian, times scale 0.001, FF 200 of the reference.
    const float omega = 0.5f * 2.0f * std::sqrt(std::log(2.0f) / 3.14159265f) / 0.3f;
    EXPECT_NEAR(N[1], omega * 0.001f * 200.0f, 1e-4f);
}

// Profile code 8: the peak is the run's tabulated shape, here the normalised Gaussian of
// the case above at steps of 0.01 in z.
TEST(NonResonantProfile, NumericalProfileInterpolatesTheRunsShapeTable) {
    Pair run;
    FF(0, 0) = 200.0f;
    Phase_Records[0].Pattern[1].Npr = Npr_Numerical;
    const double ag = 2.0 * std::sqrt(std::log(2.0) / std::acos(-1.0));
    Numerical_Peak_Shape& s = Numerical_Shape;
    s.NP = 121;
    s.NC = 1;
    s.V[0] = 90.0f;
    for (int b = 0; b < s.NP; ++b) {
        const double z = -0.6 + 0.01 * b;
        s.X[static_cast<std::size_t>(b)] = static_cast<float>(z);
        s.P[static_cast<std::size_t>(b)][0] = static_cast<float>(ag * std::exp(-4.0 * std::log(2.0) * z * z));
    }
    s.Read = true;
    Numerical_Profile = Numerical_Profile_Of(s);
    std::vector<float> N;
    Calc_NonResonant_Profile(2, 1, N);
    Numerical_Shape = {};
    Numerical_Profile = {};
    ASSERT_EQ(N.size(), 5u);
    const float omega = 0.5f * 2.0f * std::sqrt(std::log(2.0f) / 3.14159265f) / 0.3f;
    EXPECT_NEAR(N[1], omega * 0.001f * 200.0f, 1e-3f * omega * 0.001f * 200.0f);
}

TEST(NonResonantProfile, ReflectionsWithoutAMatchAddNothing) {
    Pair run;
    IREFS(0, 0) = Pack_Reflection_Code(5, 5, 5, 0, 1);  // the reference lacks (111)
    IREFS(1, 0) = Pack_Reflection_Code(6, 6, 6, 0, 1);
    std::vector<float> N;
    Calc_NonResonant_Profile(2, 1, N);
    for (float v : N) EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(NonResonantProfile, TimeOfFlightAndEnergyPeaksAtThePositionsOfThePointCalculation) {
    struct Case {
        int uni, npr, pattern_npr;  // the phase's profile code and the pattern's
    };
    // Zero 0.05, Dtt2 0.01, resolution-file zero 0.02; reflections at 10.6 (d 3.12) and
    // 11.4 (d 2.70), FWHM 0.3, alpha 2 and beta 1 for the back-to-back exponentials.
    for (const Case c : {Case{1, 9, 9}, Case{1, 10, 10}, Case{1, 9, 10}, Case{1, 10, 9}, Case{2, 0, 0}}) {
        Pair run;
        Pattern_Records[1].Uni = c.uni;
        Pattern_Records[1].Wdt = 10.0f;
        Pattern_Records[1].Global_Parameters[0] = 0.05f;
        Pattern_Records[1].Global_Parameters[2] = 0.01f;
        Resolution_Records[1].Zero_i = 0.02f;
        Phase_Records[0].Pattern[1].Npr = c.npr;
        Pattern_Records[1].Npr = c.pattern_npr;
        shape(GAM, 4, 2);
        for (int j = 0; j < 2; ++j) {
            REFS(j, 4, 1) = 2.0f;
            REFS(j, 5, 1) = 1.0f;
        }
        FF(0, 0) = 200.0f;  // the reference's first reflection twice as strong
        std::vector<float> N;
        Calc_NonResonant_Profile(2, 1, N);
        ASSERT_EQ(N.size(), 5u);
        const float x = 10.5f, H = 0.3f;
        float want = 0.0f;
        for (int j = 0; j < 2; ++j) {
            const float r2 = REFS(j, 1, 1), d = REFS(j, 3, 1);
            float P = 0.0f, omega = 0.0f;
            if (c.uni == 2) {
                P = 0.05f + r2 + 0.01f / (d * d);
                const float t = (x - P) * (x - P) / (H * H);
                omega = 2.0f * std::sqrt(std::log(2.0f) / 3.14159265f) / H * std::exp(-4.0f * std::log(2.0f) * t);
            } else {
                // The listed position when the pattern's code is 10, whatever the phase's.
                P = c.pattern_npr == 10 ? r2 : 0.05f + r2 + 0.01f * d * d + 0.02f;
                odx::TOF_BackToBack_PseudoVoigt(x - P, 2.0f, 1.0f, H, 0.0f, false, omega);
            }
            want += 0.001f * (j == 0 ? 200.0f : 100.0f) * omega;
        }
        EXPECT_GT(want, 0.0f);
        EXPECT_NEAR(N[1], want, 1e-4f * want) << c.uni << " " << c.npr << " " << c.pattern_npr;
    }
}

// The reference list of eight reflections: the second reflection of pattern 2 at place
// b_place (0: not listed), the first at place 8, the other places other reflections.
std::vector<float> non_resonant_with_reference_order(int b_place) {
    Pair run;
    const int a = IREFS(0, 1), b = IREFS(1, 1);
    shape(IREFS, 8, 2);
    shape(FF, 8, 2);
    IREFS(0, 1) = a;
    IREFS(1, 1) = b;
    for (int j = 0; j < 8; ++j) {
        IREFS(j, 0) = Pack_Reflection_Code(7, 7, j + 1, 0, 1);
        FF(j, 0) = 100.0f;
    }
    IREFS(7, 0) = a;
    if (b_place > 0) IREFS(b_place - 1, 0) = b;
    NREFL[0][0] = 8;
    std::vector<float> N;
    Calc_NonResonant_Profile(2, 1, N);
    return N;
}

TEST(NonResonantProfile, TheMatchSearchOnlyMovesForward) {
    // (111) matched at place 8 moves the start to place 3: (200) at place 1 is then not
    // found, as if the reference lacked it; listed after (111) it is found.
    const std::vector<float> before = non_resonant_with_reference_order(1);
    const std::vector<float> absent = non_resonant_with_reference_order(0);
    const std::vector<float> near = non_resonant_with_reference_order(3);
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before, absent);
    EXPECT_GT(near[3], before[3] + 0.01f);  // point 11.5 sits on the (200) peak
}

TEST(SimulatedAnomalousFiles, ProfileAndPlotFilesOfThePair) {
    Pair run;
    Write_Simulated_Anomalous_Files(2, 1, 5);
    const auto prf = odx_test::file_lines("t_21.prf");
    ASSERT_GE(prf.size(), 7u);
    EXPECT_EQ(prf[0], "Anomalous-Difference patterns for : Test garnet");
    EXPECT_EQ(prf[1], "3111   1.0000   0.0500");
    const auto zgf = odx_test::file_lines("t_21.zgf");
    ASSERT_GT(zgf.size(), 30u);
    EXPECT_EQ(zgf[4], "# MAIN LEGEND TEXT:  Test garnet");
    EXPECT_EQ(zgf[5], "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : Test garnet");
    EXPECT_EQ(zgf[6], "# X LEGEND TEXT   : 2Theta (degrees)");
    EXPECT_EQ(zgf[24], "# NUMBER OF PATTERNS:            4          ");
    // The first curve is the observed net pattern scaled to 100 at its largest point.
    const auto last_point = zgf[36 + 4];
    EXPECT_EQ(last_point, " 12.000000    100.000000");
}

}  // namespace
}  // namespace korvane
