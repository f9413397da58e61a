// Marquardt cycles, their listing and the complete Marquardt fits.
#include "least_squares/marquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_support/channel_capture.h"

namespace {

using namespace odx;

// y = a0 exp(-a1 x) + 1 on 30 points with a small alternating error.
struct Decay {
    // Synthetic data with known answers: amplitude 5, rate 0.8 and offset 1. The error is -0.01 at
    // even and +0.01 at odd indices, so it nearly averages out and runs are repeatable. yc is
    // sized here because the array forms write the calculated values into it.
    std::vector<float> x, y, w, yc;
    explicit Decay(int n = 30) {
        for (int i = 0; i < n; ++i) {
            x.push_back(0.2f * i);
            y.push_back(5.0f * std::exp(-0.8f * x.back()) + 1.0f + (i % 2 ? 0.01f : -0.01f));
            w.push_back(1.0f);
            yc.push_back(0.0f);
        }
    }
    int n() const { return static_cast<int>(x.size()); }
};

// Two free parameters a0, a1. An uphill model adds 1 to the values of the trials (the
// calls without derivatives), so that no trial lowers the chi-square.
Marquardt_Model_Vector decay_model(bool uphill = false) {
    // The der pointer is null in calls that only need the value, so it must be tested before use.
    // Because uphill raises only those calls, the chi-square from the derivative pass stays low
    // and each trial compares worse with it.
    return [uphill](int, float xv, float& yc, std::span<const float> a, std::span<float>* der) {
        const float e = std::exp(-a[1] * xv);
        yc = a[0] * e + 1.0f;
        if (der) {
            (*der)[0] = e;
            (*der)[1] = -a[0] * xv * e;
        } else if (uphill) {
            yc += 1.0f;
        }
    };
}

// The same curve for the form that takes a whole state. Values and derivatives are addressed by
// model index, and the offset comes from value[2] instead of a constant. Its derivative is filled
// in even when the offset is fixed; the refinement codes decide what is refined.
Marquardt_Model_State decay_state_model() {
    return [](int, float xv, float& yc, LSQ_State_Type& s, bool want_der) {
        const float e = std::exp(-s.value[1] * xv);
        yc = s.value[0] * e + s.value[2];
        if (want_der) {
            s.derivative[0] = e;
            s.derivative[1] = -s.value[0] * xv * e;
            s.derivative[2] = 1.0f;
        }
    };
}

// The offset starts at its true value and is fixed by default, so that the state model and the
// two-parameter vector model describe the same curve. A nonzero code marks a free parameter.
LSQ_State_Type decay_state(float a0, float a1, bool offset_free = false) {
    LSQ_State_Type s;
    s.npar = 3;
    s.value[0] = a0;
    s.value[1] = a1;
    s.value[2] = 1.0f;
    s.refine_code[0] = 1;
    s.refine_code[1] = 1;
    s.refine_code[2] = offset_free ? 1 : 0;
    s.name[0] = "Scale";
    s.name[1] = "Decay_rate";
    s.name[2] = "Offset";
    return s;
}

// A single cycle takes the number of free parameters as given, so it has to agree with the model.
// The complete fits below set nfree themselves from the state's codes.
LSQ_Conditions_Type cycle_conditions(int nfree) {
    LSQ_Conditions_Type c;
    c.nfree = nfree;
    return c;
}

TEST(MarquardtCycle, AcceptedStepLowersChi2AndDividesLambda) {
    Decay d;
    std::vector<float> a = {4.0f, 0.7f}, sa(2);
    // The -1 values cannot come from a successful cycle, so the checks below show that the call
    // really set them.
    float lambda = 0.001f, chi2 = -1.0f;
    int ifail = -1, ntrials = -1;
    Marquardt_Cycle_Arrays(decay_model(), d.x, d.y, d.w, d.n(), cycle_conditions(2), a, sa, lambda, d.yc,
                           chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(ntrials, 1);
    // An accepted step divides lambda by ten, from 0.001 to 0.0001, which moves the next cycle
    // closer to a plain Gauss-Newton step.
    EXPECT_FLOAT_EQ(lambda, 0.0001f);
    EXPECT_NE(a[0], 4.0f);
    EXPECT_GT(sa[0], 0.0f);
    // yc holds the model at the accepted parameters.
    float v;
    // Observation numbers count from one, so 3 belongs to x[2]; this model ignores the number. The
    // null pointer asks for the value alone.
    decay_model()(3, d.x[2], v, a, nullptr);
    EXPECT_FLOAT_EQ(d.yc[2], v);
}

TEST(MarquardtCycle, TinyLambdaTakesNoStepAndGivesTheUnscaledSigmas) {
    Decay d;
    std::vector<float> a = {5.0f, 0.8f}, sa(2);
    // Lambda zero asks for the errors rather than for a step. The parameters stay as they are,
    // which makes the sigmas comparable with a direct calculation at 5 and 0.8.
    float lambda = 0.0f, chi2 = -1.0f;
    int ifail = -1, ntrials = -1;
    Marquardt_Cycle_Arrays(decay_model(), d.x, d.y, d.w, d.n(), cycle_conditions(2), a, sa, lambda, d.yc,
                           chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(ntrials, 1);
    EXPECT_EQ(a[0], 5.0f);
    EXPECT_EQ(lambda, 0.0f);
    float s = 0.0f;
    for (int i = 0; i < d.n(); ++i) s += (d.y[i] - d.yc[i]) * (d.y[i] - d.yc[i]);
    // Chi-square is per degree of freedom, here 30 - 2 = 28.
    EXPECT_FLOAT_EQ(chi2, s / (d.n() - 2));
    // sqrt of the diagonal of the inverse normal matrix.
    double aa = 0, ab = 0, bb = 0;
    for (int i = 0; i < d.n(); ++i) {
        const double e = std::exp(-0.8 * d.x[i]), da = e, db = -5.0 * d.x[i] * e;
        aa += da * da;
        ab += da * db;
        bb += db * db;
    }
    // For a symmetric 2 by 2 matrix the first diagonal element of the inverse is bb / (aa * bb -
    // ab * ab). Chi-square is not a factor here; the fit report treats that scaling separately.
    // The sums are in double and the tolerance is relative to the single-precision sigma.
    EXPECT_NEAR(sa[0], std::sqrt(bb / (aa * bb - ab * ab)), 1e-4 * sa[0]);
}

// A number of observations, a starting lambda and the number of trials after which the cycle must
// give up.
struct TrialLimit {
    int n;
    float lambda;
    int ntrials;
};

class MarquardtTrials : public ::testing::TestWithParam<TrialLimit> {};

TEST_P(MarquardtTrials, UphillStepsEndWithIfailOneAtTheTrialLimit) {
    const TrialLimit c = GetParam();
    Decay d(c.n);
    std::vector<float> a = {4.0f, 0.7f}, sa(2);
    float lambda = c.lambda, chi2 = 0.0f;
    int ifail = 0, ntrials = 0;
    Marquardt_Cycle_Arrays(decay_model(true), d.x, d.y, d.w, d.n(), cycle_conditions(2), a, sa, lambda, d.yc,
                           chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 1);
    // The start of 2e-20 leaves room for the count limit to act first: raised tenfold per rejected
    // trial, lambda is still only 2e19 at trial 40. From 0.002 it reaches 2e20, the first value
    // above 1e20, at trial 24.
    EXPECT_EQ(ntrials, c.ntrials);
    // A cycle that fails hands back the starting parameters, not those of the last trial.
    EXPECT_EQ(a[0], 4.0f);
}

// 40 trials up to 2000 observations, 20 beyond; a lambda above 1e20 ends earlier.
INSTANTIATE_TEST_SUITE_P(Cases, MarquardtTrials,
                         ::testing::Values(TrialLimit{2000, 2e-20f, 40}, TrialLimit{2001, 2e-20f, 20},
                                           TrialLimit{30, 0.002f, 24}));

TEST(MarquardtCycle, EqualChi2IsAccepted) {
    Decay d;
    // The model ignores a[1] but claims a derivative for it.
    Marquardt_Model_Vector model = [](int, float xv, float& yc, std::span<const float> a,
                                      std::span<float>* der) {
        // Parameter 2 does not enter the value, and its derivative below is 0, so its row and
        // column of the normal matrix vanish and the matrix cannot be inverted.
        yc = a[0] * std::exp(-0.8f * xv) + 1.0f;
        if (der) {
            (*der)[0] = std::exp(-0.8f * xv);
            (*der)[1] = 0.0f;
        }
    };
    std::vector<float> a = {5.0f, 3.0f}, sa(2);
    float lambda = 0.001f, chi2;
    int ifail, ntrials;
    // A zero derivative is a singular matrix: parameter 2 named.
    LSQ_Free_Names[0] = "Scale";
    LSQ_Free_Names[1] = "Ghost";
    // The flag is shared module state and may still be set by an earlier fit, so it is cleared
    // before the check that this call raises it.
    LSQ_Error_Flag = false;
    // A marker value: a singular matrix ends the cycle before its first trial, so chi-square and
    // lambda must come back unchanged.
    chi2 = 7.0f;
    Marquardt_Cycle_Arrays(model, d.x, d.y, d.w, d.n(), cycle_conditions(2), a, sa, lambda, d.yc, chi2, ifail,
                           ntrials);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(ntrials, 0);
    EXPECT_EQ(chi2, 7.0f);
    EXPECT_FLOAT_EQ(lambda, 0.001f);
    EXPECT_TRUE(LSQ_Error_Flag);
    EXPECT_EQ(LSQ_Error_Message, " => Singular matrix!!, problem with parameter no.:    2 -> Ghost");

    // A derivative that the model does not follow: the step changes nothing, chi2 equal.
    Marquardt_Model_Vector flat = [](int, float, float& yc, std::span<const float>, std::span<float>* der) {
        // The value is 2 whatever the parameter is, but the derivative of 1 claims a slope. The
        // damped step, close to the mean of y - 2, is therefore not zero, while the trial
        // chi-square equals the old one. Acceptance must use less-or-equal, or this cycle would
        // raise lambda until it failed.
        yc = 2.0f;
        if (der) (*der)[0] = 1.0f;
    };
    std::vector<float> b = {1.0f}, sb(1);
    lambda = 0.001f;
    Marquardt_Cycle_Arrays(flat, d.x, d.y, d.w, d.n(), cycle_conditions(1), b, sb, lambda, d.yc, chi2, ifail,
                           ntrials);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(ntrials, 1);
    EXPECT_NE(b[0], 1.0f);
}

TEST(MarquardtCycle, WeightOneReplacesWeightsButWhereTheObservationIsZero) {
    Decay d(4);
    // Weighting by 1 / y has no finite value here, so this point has to keep the weight of 3 it
    // was given.
    d.y[1] = 0.0f;
    d.w = {2.0f, 3.0f, 4.0f, 5.0f};
    std::vector<float> a = {5.0f, 0.8f}, sa(2);
    float lambda = 0.001f, chi2;
    int ifail, ntrials;
    LSQ_Conditions_Type c = cycle_conditions(2);
    c.weight = 1;
    Marquardt_Cycle_Arrays(decay_model(), d.x, d.y, d.w, d.n(), c, a, sa, lambda, d.yc, chi2, ifail, ntrials);
    // The new weights are written into the caller's own vector, so the original ones are gone
    // after the call.
    EXPECT_FLOAT_EQ(d.w[0], 1.0f / d.y[0]);
    EXPECT_EQ(d.w[1], 3.0f);
    EXPECT_FLOAT_EQ(d.w[3], 1.0f / d.y[3]);
    // A fresh vector is needed, since the first call has overwritten d.w. Parameters and lambda
    // carry over from that call, which does not matter because only the weights are compared.
    std::vector<float> w2 = {2.0f, 3.0f, 4.0f, 5.0f};
    c.weight = 2;
    Marquardt_Cycle_Arrays(decay_model(), d.x, d.y, w2, d.n(), c, a, sa, lambda, d.yc, chi2, ifail, ntrials);
    EXPECT_EQ(w2, (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
}

TEST(MarquardtCycle, StateFormProposesValuesAndLeavesTheStateValues) {
    Decay d;
    LSQ_Data_Type data;
    data.nobs = d.n();
    data.x = d.x;
    data.y = d.y;
    data.w = d.w;
    LSQ_State_Type state = decay_state(4.0f, 0.7f);
    // A stale sigma on the fixed offset: the cycle must clear it to 0 instead of leaving it in the
    // state.
    state.sigma[2] = 9.0f;
    float lambda = 0.001f, chi2;
    int ifail, ntrials;
    Marquardt_Cycle_Data(decay_state_model(), data, cycle_conditions(2), state, lambda, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 0);
    EXPECT_EQ(state.value[0], 4.0f);
    // In the state form the accepted parameters go to the module array and the state keeps the old
    // values, so a caller can still limit or reject the shifts before taking them over.
    EXPECT_NE(Marquardt_New_Values[0], 4.0f);
    EXPECT_FLOAT_EQ(Marquardt_Shifts[0], Marquardt_New_Values[0] - 4.0f);
    EXPECT_GT(state.sigma[0], 0.0f);
    EXPECT_EQ(state.sigma[2], 0.0f);
    // Fixed parameters appear in the module arrays too, with their current value and a zero shift,
    // so the arrays can be read by model index without gaps.
    EXPECT_EQ(Marquardt_New_Values[2], 1.0f);
    EXPECT_EQ(Marquardt_Shifts[2], 0.0f);
    // data.yc was left empty above; the cycle itself gives it the length of the data.
    ASSERT_EQ(data.yc.size(), d.yc.size());
    // Same numbers as the vector form.
    std::vector<float> a = {4.0f, 0.7f}, sa(2);
    float lambda2 = 0.001f, chi2b;
    Marquardt_Cycle_Arrays(decay_model(), d.x, d.y, d.w, d.n(), cycle_conditions(2), a, sa, lambda2, d.yc,
                           chi2b, ifail, ntrials);
    // Exact equality is intended: both forms must do the same single-precision operations in the
    // same order. A reordered sum in one of them could fail here without being numerically worse.
    EXPECT_EQ(a[0], Marquardt_New_Values[0]);
    EXPECT_EQ(chi2b, chi2);
    EXPECT_EQ(sa[1], state.sigma[1]);
}

TEST(MarquardtListing, CycleLinesCutLongNamesAndSkipFixedParameters) {
    LSQ_State_Type s = decay_state(4.0f, 0.7f);
    // With the first parameter fixed, free names 0 and 1 belong to model parameters 2 and 3. The
    // shifts and new values below are set by model index.
    s.refine_code[0] = 0;
    s.refine_code[2] = 1;
    LSQ_Free_Names[0] = "Decay_rate_of_the_first_component";
    LSQ_Free_Names[1] = "Offset-*";
    s.sigma[1] = 0.05f;
    // Far below the printed precision, so it shows as 0; with a zero shift the ratio column must
    // also read 0.
    s.sigma[2] = 1e-37f;
    Marquardt_Shifts[1] = 0.1f;
    Marquardt_New_Values[1] = 0.8f;
    Marquardt_Shifts[2] = 0.0f;
    Marquardt_New_Values[2] = 1.0f;
    const auto lines = odx_test::capture([&](int u) { Write_Marquardt_Cycle(3, u, 0.25f, s); });
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], " => Cycle No.:    3  Chi2 =      0.250000");
    EXPECT_EQ(lines[5].size(), 114u);
    // The name is cut to 24 characters and shorter ones are right-justified in that width. The
    // columns are old value, shift, new value, sigma and shift / sigma, here 0.1 / 0.05 = 2.
    EXPECT_EQ(lines[7],
              " Decay_rate_of_the_first_     2         0.700000        0.100000        0.800000        "
              "0.050000        2.000000");
    EXPECT_EQ(lines[8],
              "                 Offset-*     3         1.000000        0.000000        1.000000        "
              "0.000000        0.000000");
}

TEST(MarquardtFit, ArraysFitConvergesListsEveryCycleAndReports) {
    Decay d;
    LSQ_Conditions_Type cond;
    cond.ncyc = 20;
    LSQ_State_Type state = decay_state(3.0f, 0.5f);
    // Filled beforehand to check that the fit replaces earlier lines instead of adding to them.
    std::vector<std::string> lines(3, "old");
    float chi2 = 0.0f;
    const auto out = odx_test::capture([&](int u) {
        Marquardt_Fit_Arrays(decay_model(), d.x, d.y, d.w, d.yc, d.n(), cond, state, u, chi2, &lines);
    });
    EXPECT_TRUE(cond.converged);
    // cond.nfree was not set by the test; the fit counts the two nonzero codes.
    EXPECT_EQ(cond.nfree, 2);
    EXPECT_NEAR(state.value[0], 5.0f, 0.01f);
    EXPECT_NEAR(state.value[1], 0.8f, 0.005f);
    EXPECT_GT(state.sigma[1], 0.0f);
    EXPECT_EQ(state.sigma[2], 0.0f);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1], " -------------------------------------------------");
    EXPECT_EQ(out[2], " => Marquardt Least Squares Fitting for  20 cycles");
    EXPECT_EQ(out[5], " => Number of observations   :     30");
    EXPECT_EQ(out[6], " => Number of free parameters:      2");
    // The last x is 29 * 0.2 = 5.8.
    EXPECT_EQ(out[7], " => Range of variable X      : (      0.0000,      5.8000)");
    // One progress line per completed cycle, then the convergence line.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 19), " => Cycle No.:    1");
    EXPECT_EQ(lines.back(), " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
    // The bound leaves out the last line, which reports convergence and not a cycle.
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(lines[k].substr(0, 14), " => Cycle No.:");
    int cycle_listings = 0;
    for (const auto& l : out)
        if (l.rfind(" => Cycle No.:", 0) == 0) ++cycle_listings;
    // The unit gets one listing per cycle, and the caller's lines hold one more entry for the
    // closing message.
    EXPECT_EQ(cycle_listings, static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(out.back().substr(0, 25), " => Final value of Chi2: ");
}

TEST(MarquardtFit, DataFitReachesTheSameParametersWithAFreeOffset) {
    Decay d;
    LSQ_Data_Type data;
    data.nobs = d.n();
    data.x = d.x;
    data.y = d.y;
    data.w = d.w;
    LSQ_Conditions_Type cond;
    // Above the limit of 50 cycles for the detailed listing, while the progress lines are still
    // collected: at most 60 of them and one closing line.
    cond.ncyc = 60;
    LSQ_State_Type state = decay_state(3.0f, 0.5f, true);
    // The offset starts away from its true value of 1, so the fit has to move the third parameter
    // too.
    state.value[2] = 0.5f;
    std::vector<std::string> lines;
    float chi2 = 0.0f;
    const auto out = odx_test::capture(
        [&](int u) { Marquardt_Fit_Data(decay_state_model(), data, cond, state, u, chi2, &lines); });
    EXPECT_TRUE(cond.converged);
    EXPECT_EQ(cond.nfree, 3);
    EXPECT_NEAR(state.value[0], 5.0f, 0.02f);
    EXPECT_NEAR(state.value[1], 0.8f, 0.01f);
    EXPECT_NEAR(state.value[2], 1.0f, 0.01f);
    EXPECT_GT(state.sigma[2], 0.0f);
    EXPECT_LE(lines.size(), 61u);
    // More than 50 cycles asked: no per-cycle listing on the unit.
    for (const auto& l : out) EXPECT_NE(l.rfind(" => Cycle No.:", 0), 0u);
}

TEST(MarquardtFit, NoCycleWritesTheHeaderAndTheReportOnly) {
    Decay d;
    LSQ_Conditions_Type cond;
    cond.ncyc = 0;
    LSQ_State_Type state = decay_state(3.0f, 0.5f);
    float chi2 = 1.5f;
    const auto out = odx_test::capture([&](int u) {
        // The progress lines are optional; this call leaves that argument out.
        Marquardt_Fit_Arrays(decay_model(), d.x, d.y, d.w, d.yc, d.n(), cond, state, u, chi2);
    });
    EXPECT_EQ(out[2], " => Marquardt Least Squares Fitting for   0 cycles");
    EXPECT_EQ(state.value[0], 3.0f);
    EXPECT_FALSE(cond.converged);
    // The header has three columns for the number of cycles, so 1000 overflows the field and is
    // printed as asterisks.
    cond.ncyc = 1000;
    const auto big = odx_test::capture([&](int u) {
        Marquardt_Fit_Arrays(decay_model(), d.x, d.y, d.w, d.yc, d.n(), cond, state, u, chi2);
    });
    EXPECT_EQ(big[2], " => Marquardt Least Squares Fitting for *** cycles");
}

TEST(MarquardtFit, UphillModelReportsNonConvergenceWithTheDiagonal) {
    Decay d;
    LSQ_Conditions_Type cond;
    cond.ncyc = 5;
    LSQ_State_Type state = decay_state(4.0f, 0.7f);
    std::vector<std::string> lines;
    float chi2 = 0.0f;
    const auto out = odx_test::capture([&](int u) {
        Marquardt_Fit_Arrays(decay_model(true), d.x, d.y, d.w, d.yc, d.n(), cond, state, u, chi2, &lines);
    });
    EXPECT_FALSE(cond.converged);
    // The first cycle already fails, so the remaining four are not tried: one status line and one
    // closing line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 20), " => IFAIL /= 0 :   1");
    EXPECT_EQ(lines[1],
              " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    bool diagonal = false;
    // The diagonal listing starts two lines after its heading, and the bound keeps k + 2 inside
    // the output.
    for (std::size_t k = 0; k + 2 < out.size(); ++k)
        if (out[k] == " =>  Diagonal elements of LSQ-matrix before inversion") {
            diagonal = true;
            EXPECT_EQ(out[k + 2].substr(0, 38), std::string(22, ' ') + "Scale  (  1,  1)");
        }
    EXPECT_TRUE(diagonal);
    EXPECT_EQ(state.value[0], 4.0f);
}

TEST(MarquardtFit, DivergingParametersArePutBackAndMarked) {
    Decay d;
    LSQ_Conditions_Type cond;
    cond.ncyc = 1;
    // The limit on shifts needs this switch as well as the percentage. One percent of 3 is 0.03,
    // far less than the first step towards 5, so both parameters are put back.
    cond.constr = true;
    cond.percent = 1.0f;
    LSQ_State_Type state = decay_state(3.0f, 0.5f);
    float chi2 = 0.0f;
    std::vector<std::string> lines;
    const auto out = odx_test::capture([&](int u) {
        Marquardt_Fit_Arrays(decay_model(), d.x, d.y, d.w, d.yc, d.n(), cond, state, u, chi2, &lines);
    });
    EXPECT_EQ(state.value[0], 3.0f);
    EXPECT_EQ(state.value[1], 0.5f);
    // The fit fills the free names from the state and the limiter adds the mark, so the name read
    // here shows that both steps ran in that order.
    EXPECT_EQ(LSQ_Free_Names[0], "Scale-*");
    bool note = false;
    for (std::size_t k = 0; k + 1 < out.size(); ++k)
        if (out[k] == " => Some parameters have been restored to their initial value ") {
            note = true;
            // The message spans two lines, and the second repeats the percentage from the
            // conditions.
            EXPECT_EQ(out[k + 1], "    because of local divergence (change >  1%)");
        }
    EXPECT_TRUE(note);
}

}  // namespace

namespace {

using namespace odx;

TEST(MarquardtFit, DataFitWithoutProgressRecomputesChi2AtTheCurrentValues) {
    Decay d;
    LSQ_Data_Type data;
    data.nobs = d.n();
    data.x = d.x;
    data.y = d.y;
    data.w = d.w;
    // Trials (the calls without derivatives) are pushed up by 1: no step is ever accepted.
    Marquardt_Model_State model = [](int i, float xv, float& yc, LSQ_State_Type& s, bool want_der) {
        // The state model is run first and only its value is raised, so the derivatives still
        // describe the unshifted curve.
        decay_state_model()(i, xv, yc, s, want_der);
        if (!want_der) yc += 1.0f;
    };
    LSQ_Conditions_Type cond;
    cond.ncyc = 3;
    // The start is at the true values, so the unshifted chi-square would be only about 0.0001 and
    // could not be confused with the raised one checked below.
    LSQ_State_Type state = decay_state(5.0f, 0.8f);
    std::vector<std::string> lines;
    float chi2 = 0.0f;
    const auto out =
        odx_test::capture([&](int u) { Marquardt_Fit_Data(model, data, cond, state, u, chi2, &lines); });
    EXPECT_FALSE(cond.converged);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 20), " => IFAIL /= 0 :   1");
    // The state form closes with its own wording, which names the cycle that failed.
    EXPECT_EQ(lines[1].substr(0, 54), " => Marquardt convergence not reached! Cycle No.:    1");
    // The evaluation at the current values is itself a call without derivatives.
    float s = 0.0f;
    for (int i = 0; i < d.n(); ++i) {
        // The second 1 is the push of a call without derivatives. The residuals are then -1.01 and
        // -0.99, their squares sum to 30.003, and division by 28 gives about 1.0715.
        const float r = d.y[i] - (5.0f * std::exp(-0.8f * d.x[i]) + 1.0f + 1.0f);
        s += r * r;
    }
    EXPECT_NEAR(chi2, s / (d.n() - 2), 1e-5f);
    EXPECT_EQ(state.value[0], 5.0f);
}

}  // namespace
