// Final observed intensities of a Gaussian peak whose observed net counts are a known
// multiple of the calculated profile, the edges of the apportioning, the weight
// fractions of two phases by the Hill-Howard relation, and the Bragg block.
#include "report/final_intensities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "final_run_fixture.h"
#include "test_support/channel_capture.h"

namespace korvane {
namespace {

// 201 points from 15 to 25 (step 0.05), background 5, one Gaussian reflection at 20
// (FWHM 0.5) of integrated calculated intensity I = S L FF CORR = 2 x 3 x 10 = 60.
struct Peak_Fixture {
    // The vectors are the test's own copies of the pattern. Final_Phase_Intensities reads fp and
    // phase instead, so a change to one of these takes effect only after Refresh; refl is the
    // exception, because it is passed to the function directly.
    std::vector<float> x, y, yc, bk, var;
    std::vector<int> kr;
    // Two slots get a value in these tests: slot 0 holds the scale S, and slot 16 the Pearson VII
    // exponent m.
    std::vector<float> slots = std::vector<float>(1800, 0.0f);
    std::vector<Excluded_Region> excluded;
    std::vector<Bragg_Reflection> refl;
    Final_Pattern fp;
    Bragg_Phase phase;

    // ratio is observed net over calculated net at each point. points_with_bragg is how many
    // points, counted from 15.0, are marked as belonging to a reflection: 150 marks indices 0 to
    // 149, so the last marked point is at 22.45.
    explicit Peak_Fixture(float ratio, int points_with_bragg = 201) {
        Bragg_Reflection r;
        r.Phase = 1;
        r.h = 1;
        r.H = 0.5f;
        r.Position = 20.0f;
        r.Intensity_Factor = 3.0f;
        r.FF = 10.0f;
        r.CORR = 1.0f;
        refl.push_back(r);
        slots[0] = 2.0f;
        Profile_State st;
        st.Fwhm = 0.5f;
        for (int i = 0; i < 201; ++i) {
            const float xi = 15.0f + 0.05f * i;
            const float d = xi - 20.0f;
            // The third argument is the squared distance in units of the FWHM: 0.5 x 0.5 = 0.25,
            // so a point 0.5 away from the peak gives u = 1. The profile has unit area, which is
            // why the factor 60 is the integrated intensity.
            const float net = 60.0f * Profile_Function_Value(st, Npr_Gaussian, d * d / 0.25f, 20.0f);
            x.push_back(xi);
            bk.push_back(5.0f);
            yc.push_back(5.0f + net);
            // The background is added after scaling, so only the net counts carry the ratio. With
            // ratio 2 and a net of 10, yc is 15 and y is 25.
            y.push_back(5.0f + ratio * net);
            var.push_back(4.0f);
            kr.push_back(i < points_with_bragg ? 1 : 0);
        }
        Refresh();
    }
    // Besides copying the vectors, this puts Yobs_Max back to 200, Thmax to 25 and Npr to the
    // Gaussian. A test that needs other values for these must set them after the call, or they are
    // lost. Wdt, AsyLim and Excluded_Widening are not touched.
    void Refresh() {
        Bragg_Pattern& p = fp.Pattern;
        p.Grid = {true, 15.0f, 0.05f, x};
        p.Y = y;
        p.YC = yc;
        p.BK = bk;
        p.KR = kr;
        p.MaxREFLX = 100;
        p.Yobs_Max = 200.0f;
        p.Excluded = excluded;
        fp.VAR = var;
        fp.Thmax = 25.0f;
        phase.Npr = Npr_Gaussian;
        phase.Slots = slots;
    }
    // Runs phase 1 and returns its single reflection. It sets Jbt itself, so a value stored in
    // phase beforehand is overwritten, and it expects success; a test of a refusal has to call
    // Final_Phase_Intensities directly.
    Final_Reflection Run(Final_Phase_Result& res, int jbt = 0) {
        phase.Jbt = jbt;
        std::vector<Final_Reflection> out;
        float bad_m = 0.0f;
        EXPECT_TRUE(Final_Phase_Intensities(fp, phase, 1, refl, {}, res, bad_m, &out));
        return out.at(0);
    }
};

// With ratio 2, Iobs = 2 x 60 = 120 and r = sqrt(Icalc / Iobs) = sqrt(0.5). The moduli follow from
// FF = 10: Fcalc = sqrt(10), and Fobs = Fcalc / r = sqrt(20). R_Bragg = 100 x |120 - 60| / 120 =
// 50, and R_F = 100 x (1 - 0.7071) = 29.29.
TEST(FinalIntensities, OnlyContributorTakesEveryObservedNetCount) {
    Peak_Fixture f(2.0f);
    Final_Phase_Result res;
    const Final_Reflection r = f.Run(res);
    ASSERT_TRUE(r.Used);
    EXPECT_NEAR(r.Icalc, 60.0f, 0.05f);
    EXPECT_NEAR(r.Iobs, 120.0f, 0.1f);
    EXPECT_NEAR(r.r, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(r.Fcalc, std::sqrt(10.0f), 1e-3f);
    EXPECT_NEAR(r.Fobs, std::sqrt(20.0f), 1e-3f);
    EXPECT_NEAR(res.R_Bragg, 50.0f, 0.01f);
    EXPECT_NEAR(res.R_F, 100.0f * (1.0f - 1.0f / std::sqrt(2.0f)), 0.01f);
    EXPECT_NEAR(res.Sum_Iobs, r.Iobs, 1e-4f);
    EXPECT_GT(r.Sigma_Iobs, 0.0f);
    EXPECT_GT(res.Chi2, 0.0f);
}

// Ratio 1 makes observed and calculated net counts equal, so both factors must vanish and r must
// be 1; the small tolerances leave room for float rounding only.
TEST(FinalIntensities, ExactFitHasNoDifferenceAndZeroFactors) {
    Peak_Fixture f(1.0f);
    Final_Phase_Result res;
    const Final_Reflection r = f.Run(res);
    EXPECT_NEAR(r.Iobs, r.Icalc, 1e-3f);
    EXPECT_NEAR(res.R_Bragg, 0.0f, 1e-3f);
    EXPECT_NEAR(res.R_F, 0.0f, 1e-3f);
    EXPECT_NEAR(r.r, 1.0f, 1e-5f);
}

// Axial-divergence peaks (with and without the asymmetry, and with both divergence
// parameters zero): the calculated area is, bit for bit, the sum of the profile values
// point by point over the points within reach that belong to a reflection.
TEST(FinalIntensities, AxialPeakAreaIsThePointByPointSum) {
    struct Case {
        float sl, dl, asylim;
    };
    // The peak is at 20, so a limit of 40 turns the asymmetry on and a limit of 10 turns it off.
    // The last two cases cover both divergence parameters at zero and only the second at zero.
    const Case cases[] = {{0.02f, 0.01f, 40.0f}, {0.02f, 0.01f, 10.0f}, {0.0f, 0.0f, 40.0f}, {0.03f, 0.0f, 40.0f}};
    for (const Case& c : cases) {
        Peak_Fixture f(2.0f, 150);  // the points from 22.5 on belong to no reflection
        const float H = 0.47f, eta = 0.3f;
        // These edits come after the constructor and need no Refresh. Calling it here would bring
        // the Gaussian back.
        f.refl[0].H = H;
        f.refl[0].GAM = eta;
        f.refl[0].SL_I = c.sl;
        f.refl[0].DL_I = c.dl;
        f.phase.Npr = Npr_TCH;
        f.fp.Pattern.AsyLim = c.asylim;
        Final_Phase_Result res;
        const Final_Reflection r = f.Run(res);
        ASSERT_TRUE(r.Used);

        // The expected value is built with the same profile function, fed one point at a time with
        // the settings that the reflection carries.
        Profile_State st;
        st.Want_Derivs = false;
        st.Shape_Value = eta;
        st.SL_Eff = c.sl;
        st.DL_Eff = c.dl;
        // The limit is inclusive: a peak exactly at AsyLim would still be asymmetric.
        st.Asym_On = 20.0f <= c.asylim;
        st.Fwhm = st.Fwhm_Right = H;
        st.Peak_Pos = 20.0f;
        const float wdt = f.fp.Pattern.Wdt;
        float Sc = 0.0f;
        int used = 0;
        for (std::size_t i = 0; i < f.x.size(); ++i) {
            if (f.kr[i] == 0) continue;
            const float delta = f.x[i] - 20.0f;
            const float u = delta * delta / (H * H);
            // Both sides are squared, so this keeps points no farther than Wdt x FWHM from the
            // peak.
            if (u > wdt * wdt) continue;
            st.X_Point = f.x[i];
            st.Delta = delta;
            // Each point is weighted by the step to its right. The last point of the grid has none
            // and would take the step to its left.
            const float w = i + 1 < f.x.size() ? f.x[i + 1] - f.x[i] : f.x[i] - f.x[i - 1];
            Sc += Profile_Function_Value(st, Npr_TCH, u, 20.0f) * w;
            ++used;
        }
        // Guards against a comparison of two nearly empty sums, which would agree without proving
        // anything.
        ASSERT_GT(used, 50);
        // Equality is exact, so the order of the float operations matters: value times width is
        // summed first, and the factor 60 is applied once at the end. Multiplying inside the loop
        // could change the last bits.
        EXPECT_EQ(r.Icalc, Sc * 60.0f) << c.sl << " " << c.dl << " " << c.asylim;
        EXPECT_GT(r.Icalc, 40.0f);
    }
}

TEST(FinalIntensities, ReflectionsInExcludedRegionsOrBeyondTheRangeAreSkipped) {
    // low and high bound the excluded region; widening is how many half-ranges are added to it. In
    // the fourth case 21 - 1 x 4 = 17, so the peak at 20 falls inside although the bare region
    // starts at 21.
    struct Case {
        float low, high, widening, thmax;
        bool used;
    };
    // The peak at 20 with half-range 8 x 0.5 = 4 on each side.
    const Case cases[] = {
        {19.0f, 21.0f, 0.0f, 25.0f, false},  // position inside
        {20.0f, 22.0f, 0.0f, 25.0f, false},  // exactly at the start
        {21.0f, 22.0f, 0.0f, 25.0f, true},   // only the tail inside
        {21.0f, 22.0f, 1.0f, 25.0f, false},  // widened by the half-range
        {30.0f, 31.0f, 0.0f, 19.99f, false}, // beyond the range, tail inside
        {30.0f, 31.0f, 0.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        Peak_Fixture f(2.0f);
        f.excluded = {{c.low, c.high}};
        f.Refresh();
        // Set after Refresh because Refresh would put Thmax back to 25.
        f.fp.Pattern.Excluded_Widening = c.widening;
        f.fp.Thmax = c.thmax;
        Final_Phase_Result res;
        std::vector<Final_Reflection> out;
        float bad_m = 0.0f;
        ::testing::internal::CaptureStdout();
        // Called directly, as Run would not return res together with a captured output. The
        // capture keeps the warning for an empty sum out of the test log.
        ASSERT_TRUE(Final_Phase_Intensities(f.fp, f.phase, 1, f.refl, {}, res, bad_m, &out));
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out[0].Used, c.used) << c.low << " " << c.widening << " " << c.thmax;
        if (!c.used) {
            EXPECT_TRUE(res.No_Intensity);  // nothing summed: the warning and a sum of 1
        }
    }
}

// A point below the threshold takes its calculated net count as the observed one and adds no
// variance. Here that holds for the whole peak, whose highest observed net count is about 225, so
// Iobs equals Icalc and both deviations are zero despite the ratio of 2.
TEST(FinalIntensities, PointsBelowTheThresholdCountAsCalculated) {
    Peak_Fixture f(2.0f);
    f.fp.Pattern.Yobs_Max = 1.0e9f;  // threshold 1000 above every net count
    f.Refresh();
    // Has to follow Refresh, which has just set Yobs_Max to 200.
    f.fp.Pattern.Yobs_Max = 1.0e9f;
    Final_Phase_Result res;
    const Final_Reflection r = f.Run(res);
    EXPECT_NEAR(r.Iobs, r.Icalc, 1e-3f);
    EXPECT_FLOAT_EQ(r.Profile_Sigma, 0.0f);
    EXPECT_FLOAT_EQ(r.Sigma_Iobs, 0.0f);
}

// With kr zero everywhere both areas are empty and are floored at 1e-8, which avoids 0 / 0 in r.
// Each intensity becomes 1e-8 x 60 = 6e-7 and their ratio is 1.
TEST(FinalIntensities, NoUsablePointGivesTheFlooredValues) {
    Peak_Fixture f(2.0f, 0);  // no point has a contributing reflection
    Final_Phase_Result res;
    const Final_Reflection r = f.Run(res);
    EXPECT_FLOAT_EQ(r.Icalc, 1.0e-8f * 60.0f);
    EXPECT_FLOAT_EQ(r.Iobs, 1.0e-8f * 60.0f);
    EXPECT_FLOAT_EQ(r.r, 1.0f);
}

// For a simulated pattern the intensities are exactly S L FF CORR = 60 and do not depend on the
// ratio of 2 in the counts. Fobs and Fcalc carry FF itself, 10, not its square root, and
// Sigma_Fobs is 0.5 x sqrt(10) = 1.58.
TEST(FinalIntensities, SimulatedPatternsHaveZeroFactorsAndCarryFF) {
    Peak_Fixture f(2.0f);
    f.fp.Simulated = true;
    Final_Phase_Result res;
    const Final_Reflection r = f.Run(res);
    EXPECT_FLOAT_EQ(r.Iobs, 60.0f);
    EXPECT_FLOAT_EQ(r.Icalc, 60.0f);
    EXPECT_FLOAT_EQ(r.Fobs, 10.0f);
    EXPECT_FLOAT_EQ(r.Fcalc, 10.0f);
    EXPECT_FLOAT_EQ(r.Sigma_Fobs, 0.5f * std::sqrt(10.0f));
    EXPECT_FLOAT_EQ(res.R_Bragg, 0.0f);
    EXPECT_FLOAT_EQ(res.R_F, 0.0f);
}

// The sign of Jbt selects the output: 2 gives an intensity, 60 / 0.7071 = 84.85, and -2 gives a
// modulus, sqrt(10 / 0.7071) = 3.76. The deviation is taken from the matching quantity.
TEST(FinalIntensities, ProfileMatchingValuesAreIntensitiesOrModuli) {
    Final_Phase_Result res;
    Peak_Fixture a(2.0f);
    const Final_Reflection ri = a.Run(res, 2);
    EXPECT_NEAR(ri.PM_Value, 60.0f / std::sqrt(0.5f), 0.1f);  // I / r
    EXPECT_FLOAT_EQ(ri.PM_Sigma, ri.Sigma_Iobs);
    Peak_Fixture b(2.0f);
    const Final_Reflection rf = b.Run(res, -2);
    EXPECT_NEAR(rf.PM_Value, std::sqrt(10.0f / std::sqrt(0.5f)), 1e-3f);  // sqrt(FF / r)
    EXPECT_FLOAT_EQ(rf.PM_Sigma, rf.Sigma_Fobs);
}

TEST(FinalIntensities, PearsonSevenExponentBelowLimitIsRefused) {
    Peak_Fixture f(2.0f);
    f.phase.Npr = Npr_Pearson_VII;
    f.slots[16] = 0.5f;  // m = 0.5
    f.Refresh();
    // Refresh was needed to pass the new slot on, but it also selected the Gaussian again.
    f.phase.Npr = Npr_Pearson_VII;
    Final_Phase_Result res;
    float bad_m = 0.0f;
    // The function returns false and reports the offending exponent through bad_m.
    EXPECT_FALSE(Final_Phase_Intensities(f.fp, f.phase, 1, f.refl, {}, res, bad_m));
    EXPECT_FLOAT_EQ(bad_m, 0.5f);
}

TEST(WeightFractions, TwoPhasesByHillHoward) {
    // w = S V ATZ / Brindley: 0.001 x 100 x 200 = 20 and 0.0005 x 200 x 100 / 1 = 10.
    std::vector<Weight_Fraction_Input> in(2);
    // The fourth and fifth values are the scale and its variance: sqrt(1e-10) / 0.001 is a
    // relative deviation of 1 %, and for the second phase 2 %.
    in[0] = {true, 0, 1, 0.001f, 1.0e-10f, 100.0f, 0.0f, 200.0f, 1.0f};
    in[1] = {true, 0, 1, 0.0005f, 1.0e-10f, 200.0f, 0.0f, 100.0f, 1.0f};
    std::vector<float> f(2), s(2);
    Weight_Fractions(in, f, s);
    EXPECT_NEAR(f[0], 66.66667f, 1e-4f);
    EXPECT_NEAR(f[1], 33.33333f, 1e-4f);
    // Each weight has a deviation of 0.2 (1 % of 20, 2 % of 10), so the sum of 30 has a relative
    // variance of 0.08 / 900 = 0.889e-4. Then 66.667 x sqrt(1e-4 + 0.889e-4) = 0.916, and 33.333 x
    // sqrt(4e-4 + 0.889e-4) = 0.737.
    EXPECT_NEAR(s[0], 0.9162457f, 1e-5f);
    EXPECT_NEAR(s[1], 0.7370277f, 1e-5f);
}

TEST(WeightFractions, PhasesThatCannotHaveAFraction) {
    struct Case {
        Weight_Fraction_Input second;
        float f0, f1;
    };
    // The reference phase has weight 0.001 x 100 x 200 = 20. An equal second phase gives 50 and
    // 50; Brindley 0.5 doubles the second weight to 40, giving 20 / 60 and 40 / 60.
    const Weight_Fraction_Input first{true, 0, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f};
    const Case cases[] = {
        {{true, 1, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 100.0f, 0.0f},    // magnetic
        {{true, -5, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 100.0f, 0.0f},   // magnetic
        {{true, 2, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 100.0f, 0.0f},    // profile matching
        {{true, 0, 0, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 100.0f, 0.0f},    // not in the pattern
        {{false, 0, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 100.0f, 0.0f},   // in no active pattern
        {{true, 4, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 50.0f, 50.0f},    // Jbt 4 counts
        {{true, -10, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f}, 50.0f, 50.0f},  // Jbt -10 counts
        {{true, 0, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 0.5f}, 100.0f / 3.0f, 200.0f / 3.0f},  // Brindley
        {{true, 0, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0e-5f}, 50.0f, 50.0f},  // tiny Brindley: 1
    };
    for (const Case& c : cases) {
        std::vector<Weight_Fraction_Input> in = {first, c.second};
        // Starting from -1 shows that a zero was really written and not just left in place.
        std::vector<float> f(2, -1.0f), s(2, -1.0f);
        Weight_Fractions(in, f, s);
        EXPECT_NEAR(f[0], c.f0, 1e-3f) << c.second.Jbt << " " << c.second.Brind;
        EXPECT_NEAR(f[1], c.f1, 1e-3f) << c.second.Jbt << " " << c.second.Brind;
        if (c.second.Brind < 1.0e-4f) {
            // The replacement is made in the caller's input, so later users of that vector see 1
            // as well.
            EXPECT_FLOAT_EQ(in[1].Brind, 1.0f);
        }
    }
}

// The sum of weights is zero here, so a plain division would give NaN; both outputs must be
// overwritten with zeros.
TEST(WeightFractions, AllMagneticGivesZeroFractions) {
    std::vector<Weight_Fraction_Input> in(2);
    in[0] = {true, 1, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f};
    in[1] = {true, 5, 1, 0.001f, 0.0f, 100.0f, 0.0f, 200.0f, 1.0f};
    std::vector<float> f(2, -1.0f), s(2, -1.0f);
    Weight_Fractions(in, f, s);
    EXPECT_EQ(f, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(s, (std::vector<float>{0.0f, 0.0f}));
}

// A zero scale makes the relative deviation of that phase a division by zero. The phase must also
// stay out of the variance of the sum: its 1e-5 x 100 x 200 = 0.2 would otherwise raise s[0] from
// 1.414 to 1.732.
TEST(WeightFractions, ZeroScaleDoesNotSpoilTheOtherDeviations) {
    std::vector<Weight_Fraction_Input> in(2);
    in[0] = {true, 0, 1, 0.001f, 1.0e-10f, 100.0f, 0.0f, 200.0f, 1.0f};
    in[1] = {true, 0, 1, 0.0f, 1.0e-10f, 100.0f, 0.0f, 200.0f, 1.0f};
    std::vector<float> f(2), s(2);
    Weight_Fractions(in, f, s);
    EXPECT_FLOAT_EQ(f[0], 100.0f);
    EXPECT_FLOAT_EQ(f[1], 0.0f);
    EXPECT_TRUE(std::isfinite(s[0]));
    EXPECT_NEAR(s[0], 1.414214f, 1e-4f);  // 100 x sqrt(1e-4 + 1e-4): its own term and the sum's
}

// The magnetic phase prints only its R-factor but still gets a full archive record. The third
// phase, with 4 in its third field, appears in neither list. Printed lines round 3.456 to 3.46,
// while the archive keeps three decimals.
TEST(BraggBlock, LinesOfNuclearAndMagneticPhasesAndArchiveRecords) {
    std::vector<Bragg_Block_Phase> phases(3);
    phases[0] = {1, 0, 0, "Garnet", 3.456f, 2.1f, 1234.567f, 0.012f, 66.67f, 0.92f, 3456.789f, 1.0f};
    phases[1] = {2, 1, 0, "Magnetic part", 7.5f, 0.0f, 1234.567f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    phases[2] = {3, 0, 4, "Single crystal", 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const Bragg_Block b = Bragg_Block_Lines(1, phases, true);
    const std::vector<std::string> lines = {
        "",
        "     -----------------------------------------------------",
        "     BRAGG R-Factors and weight fractions for Pattern #  1",
        "     -----------------------------------------------------",
        "",
        " => Phase:  1     Garnet",
        " => Bragg R-factor:   3.46       Vol: 1234.567( 0.012)  Fract(%):   66.67( 0.92)",
        " => Rf-factor=  2.10             ATZ:        3456.789   Brindley:  1.0000",
        "",
        " => Phase:  2     Magnetic part",
        " => Magnetic R-factor:   7.50    ",
    };
    EXPECT_EQ(b.Lines, lines);
    const std::vector<std::string> archive = {
        "BRAG1    3.456    2.100    1234.567      66.670    3456.789       1.000",
        "BRAG2    7.500    0.000    1234.567       0.000       0.000       1.000",
    };
    EXPECT_EQ(b.Archive, archive);
}

}  // namespace
}  // namespace korvane
