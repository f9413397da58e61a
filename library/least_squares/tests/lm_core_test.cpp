// Levenberg-Marquardt cores: termination codes, print requests, stop requests and the
// forward-difference step.
#include "least_squares/lm_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace odx;

// Rosenbrock's valley as residuals 10 (x2 - x1^2), 1 - x1.
void rosenbrock(std::span<const float> x, std::span<float> f) {
    // Both residuals vanish at (1, 1). At the start (-1.2, 1) they are 10 (1 - 1.44) = -4.4 and
    // 2.2, a sum of squares of 24.2.
    f[0] = 10.0f * (x[1] - x[0] * x[0]);
    f[1] = 1.0f - x[0];
}

// Runs the same problem through the core with an analytic Jacobian and through the simple entry
// that forms differences, each from its own fresh start vector.
TEST(LmCore, BothCoresFindTheRosenbrockMinimumFromTheClassicalStart) {
    LM_Jacobian_Model jac = [](int, int, std::span<const float> x, std::span<float> f, Matrix<float>& j,
                               int& iflag) {
        // The flag selects the work: 1 asks for the residuals, 2 for the Jacobian. Each request
        // fills its own output and leaves the other alone.
        if (iflag == 1) rosenbrock(x, f);
        if (iflag == 2) {
            // Derivatives of the two residuals, row by residual and column by unknown: d/dx1 of 10
            // (x2 - x1^2) is -20 x1.
            j(0, 0) = -20.0f * x[0];
            j(0, 1) = 10.0f;
            j(1, 0) = -1.0f;
            j(1, 1) = 0.0f;
        }
    };
    LM_Residual_Model res = [](int, int, std::span<const float> x, std::span<float> f, int& iflag) {
        // Flag 0 is a print request and needs no residuals; other flags, including those of the
        // difference steps, do.
        if (iflag != 0) rosenbrock(x, f);
    };
    std::vector<float> x = {-1.2f, 1.0f}, fvec(2);
    Matrix<float> fjac;
    std::vector<int> ipvt;
    int info = 0, nfev = 0, njev = 0;
    LM_Derivative_Core(jac, 2, 2, x, fvec, fjac, 1e-6f, 1e-6f, 0.0f, 400, 1, 100.0f, 0, info, nfev, njev,
                       ipvt);
    // Any code from 1 to 4 is accepted, since which stopping test is met first depends on
    // rounding.
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 4);
    EXPECT_NEAR(x[0], 1.0f, 1e-4f);
    EXPECT_NEAR(x[1], 1.0f, 1e-4f);
    EXPECT_GT(njev, 0);

    std::vector<float> y = {-1.2f, 1.0f};
    LM_Simple_Difference(res, 2, 2, y, fvec, 1e-6f, 0, info, ipvt);
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 4);
    // The limits are wider than for the analytic Jacobian because single-precision forward
    // differences are less exact.
    EXPECT_NEAR(y[0], 1.0f, 1e-3f);
    EXPECT_NEAR(y[1], 1.0f, 2e-3f);
}

// Checks the size of the step for a nonzero and for a zero component. The root of the float
// epsilon 1.19e-7 is about 3.4527e-4; a value of 2 is moved by twice that, and a value of 0 by the
// root itself, as a relative step would be zero.
TEST(LmCore, DifferenceStepIsTheRootOfMachinePrecisionTimesTheValue) {
    std::vector<float> seen;
    const std::vector<float> x0 = {2.0f, 0.0f};
    LM_Residual_Model model = [&](int, int, std::span<const float> x, std::span<float> f, int&) {
        f[0] = x[0] + x[1];
        f[1] = x[0] - x[1];
        f[2] = 0.0f;
        seen.assign(x.begin(), x.end());
    };
    std::vector<float> x = x0, fvec(3), steps;
    int iflag = 1;
    model(3, 2, x, fvec, iflag);
    Matrix<float> fjac;
    LM_Residual_Model recording = [&](int m, int n, std::span<const float> xv, std::span<float> f, int& fl) {
        model(m, n, xv, f, fl);
        // One component is displaced at a time, so if x[0] still has its start value the step must
        // be in x[1].
        steps.push_back(xv[0] != x0[0] ? xv[0] - x0[0] : xv[1] - x0[1]);
    };
    iflag = 2;
    Forward_Difference_Jacobian(recording, 3, 2, x, fvec, fjac, iflag, 0.0f);
    ASSERT_EQ(steps.size(), 2u);
    // Written as a sum and a difference so that it undergoes the same rounding as the recorded
    // step: floats near 2 are about 2.4e-7 apart, so the stored step is not exactly 6.9053e-4.
    EXPECT_FLOAT_EQ(steps[0], (2.0f + 3.4526698e-4f * 2.0f) - 2.0f);
    EXPECT_FLOAT_EQ(steps[1], 3.4526698e-4f);
    EXPECT_NEAR(fjac(0, 0), 1.0f, 1e-3f);
    EXPECT_NEAR(fjac(1, 1), -1.0f, 1e-3f);
    EXPECT_EQ(x, x0);  // restored after each column
}

// One refused input for LM_Difference_Core; nprint decides whether a print request is still
// expected.
struct Improper {
    float factor;
    int maxfev;
    int nprint;
    int calls;  // model calls expected
};

class LmCoreImproper : public ::testing::TestWithParam<Improper> {};

// The start values -5 for info and nfev and 99 for the flag cannot be mistaken for results, so the
// zeros checked below must have been written by the core or passed to the model.
TEST_P(LmCoreImproper, RejectsWithoutEvaluationButThePrintRequest) {
    const Improper c = GetParam();
    int calls = 0, last_iflag = 99;
    LM_Residual_Model model = [&](int, int, std::span<const float>, std::span<float>, int& iflag) {
        ++calls;
        last_iflag = iflag;
    };
    std::vector<float> x = {1.0f}, fvec(2);
    Matrix<float> fjac;
    std::vector<int> ipvt;
    int info = -5, nfev = -5;
    LM_Difference_Core(model, 2, 1, x, fvec, 1e-5f, 1e-5f, 0.0f, c.maxfev, 0.0f, 1, c.factor, c.nprint, info,
                       nfev, fjac, ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(nfev, 0);
    EXPECT_EQ(calls, c.calls);
    // Without a call the flag still holds 99, so it is checked only where a call is expected; 0
    // marks that call as a print request.
    if (c.calls) {
        EXPECT_EQ(last_iflag, 0);
    }
}

// A zero factor and a zero evaluation limit are each tried with printing off and on. The call
// count goes from 0 to 1 when nprint is positive, whatever its size.
INSTANTIATE_TEST_SUITE_P(Cases, LmCoreImproper,
                         ::testing::Values(Improper{0.0f, 100, 0, 0}, Improper{100.0f, 0, 0, 0},
                                           Improper{0.0f, 100, 2, 1}, Improper{100.0f, 0, 1, 1}));

TEST(LmCore, FewerObservationsThanUnknownsIsImproperInputForBothCores) {
    // Two residuals in three unknowns: no factorisation exists, and the cores refuse the
    // input before they evaluate the model (no print request either, nprint being 0).
    int calls = 0;
    LM_Residual_Model residuals = [&](int, int, std::span<const float>, std::span<float>, int&) { ++calls; };
    LM_Jacobian_Model jacobian = [&](int, int, std::span<const float>, std::span<float>, Matrix<float>&, int&) {
        ++calls;
    };
    std::vector<float> x = {1.0f, 2.0f, 3.0f}, fvec(2);
    Matrix<float> fjac;
    std::vector<int> ipvt;
    int info = -1, nfev = -1, njev = -1;
    LM_Difference_Core(residuals, 2, 3, x, fvec, 1e-5f, 1e-5f, 0.0f, 100, 0.0f, 1, 100.0f, 0, info, nfev, fjac,
                       ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(nfev, 0);
    info = -1;
    LM_Derivative_Core(jacobian, 2, 3, x, fvec, fjac, 1e-5f, 1e-5f, 0.0f, 100, 1, 100.0f, 0, info, nfev, njev,
                       ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(nfev, 0);
    EXPECT_EQ(calls, 0);
    // The refusal must also leave the start values as they were.
    EXPECT_EQ(x, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST(LmCore, ImproperSizesStillGetTheClosingPrintRequest) {
    // No unknowns, and fewer observations than unknowns: both cores refuse the input and
    // then, nprint being positive, make their one print request.
    struct Sizes {
        // The number of observations and the number of unknowns, in the order the cores take them.
        int m, n;
    };
    for (const Sizes c : {Sizes{3, 0}, Sizes{2, 3}}) {
        std::vector<int> iflags;
        std::vector<std::size_t> lengths;
        LM_Residual_Model residuals = [&](int, int, std::span<const float> xv, std::span<float>, int& iflag) {
            // The flags of both cores are collected in one list, so {0, 0} below means one print
            // request from each and no evaluation.
            iflags.push_back(iflag);
            lengths.push_back(xv.size());
        };
        LM_Jacobian_Model jacobian = [&](int, int, std::span<const float> xv, std::span<float>, Matrix<float>&,
                                         int& iflag) {
            iflags.push_back(iflag);
            lengths.push_back(xv.size());
        };
        std::vector<float> x = {1.0f, 2.0f, 3.0f}, fvec(3);
        Matrix<float> fjac;
        std::vector<int> ipvt;
        int info = -1, nfev = -1, njev = -1;
        LM_Difference_Core(residuals, c.m, c.n, x, fvec, 1e-5f, 1e-5f, 0.0f, 100, 0.0f, 1, 100.0f, 1, info, nfev,
                           fjac, ipvt);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(nfev, 0);
        info = -1;
        LM_Derivative_Core(jacobian, c.m, c.n, x, fvec, fjac, 1e-5f, 1e-5f, 0.0f, 100, 1, 100.0f, 1, info, nfev,
                           njev, ipvt);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(iflags, (std::vector<int>{0, 0})) << c.m << " " << c.n;
        // The model must see exactly n unknowns although x holds three: an empty span for {3, 0}
        // and three values for {2, 3}.
        EXPECT_EQ(lengths, (std::vector<std::size_t>(2, static_cast<std::size_t>(c.n)))) << c.m << " " << c.n;
    }
}

// The call differs from an acceptable one in the argument before the factor, which is 2 here and 1
// in the other tests. With nprint 0 the refusal makes no model call at all.
TEST(LmCore, ScalingModeTwoIsImproperInput) {
    int calls = 0;
    LM_Residual_Model model = [&](int, int, std::span<const float>, std::span<float>, int&) { ++calls; };
    std::vector<float> x = {1.0f}, fvec(2);
    Matrix<float> fjac;
    std::vector<int> ipvt;
    int info = -1, nfev = -1;
    LM_Difference_Core(model, 2, 1, x, fvec, 1e-5f, 1e-5f, 0.0f, 100, 0.0f, 2, 100.0f, 0, info, nfev, fjac,
                       ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(calls, 0);
}

// A negative flag set by the model stops the core, and info returns that very code. The one call
// counts as an evaluation even though it was the one that stopped the run.
TEST(LmCore, StopOnTheFirstCallReturnsTheModelsCodeAfterOneEvaluation) {
    LM_Residual_Model model = [](int, int, std::span<const float>, std::span<float>, int& iflag) {
        iflag = -3;
    };
    std::vector<float> x = {1.0f, 2.0f}, fvec(4);
    Matrix<float> fjac;
    std::vector<int> ipvt;
    int info = 0, nfev = 0;
    // Starts as true so that the check below proves the core cleared it: the stop came before any
    // factorisation.
    bool factored = true;
    LM_Difference_Core(model, 4, 2, x, fvec, 1e-5f, 1e-5f, 0.0f, 100, 0.0f, 1, 100.0f, 0, info, nfev, fjac,
                       ipvt, &factored);
    EXPECT_EQ(info, -3);
    EXPECT_EQ(nfev, 1);
    EXPECT_FALSE(factored);
}

// The model counts print requests, and the expected number is derived from the count of Jacobians,
// so the test does not depend on how many iterations the fit takes.
TEST(LmCore, PrintRequestsComeEveryNprintIterationsAndOnceAtTheEnd) {
    // Exponential decay y = 3 exp(-0.7 t) from a distant start: several iterations.
    std::vector<float> t(12), y(12);
    for (int i = 0; i < 12; ++i) {
        t[i] = 0.5f * i;
        y[i] = 3.0f * std::exp(-0.7f * t[i]);
    }
    for (int nprint : {0, 1, 3}) {
        int prints = 0;
        LM_Jacobian_Model model = [&](int m, int, std::span<const float> b, std::span<float> f,
                                      Matrix<float>& j, int& iflag) {
            if (iflag == 0) ++prints;
            for (int i = 0; i < m; ++i) {
                const float e = std::exp(-b[1] * t[i]);
                // The alternating offset of 0.01 keeps the residuals from vanishing together, so
                // the minimum has a nonzero sum of squares.
                if (iflag == 1) f[i] = b[0] * e - y[i] + 0.01f * (i % 2 ? 1.0f : -1.0f);
                if (iflag == 2) {
                    // Derivatives of b0 exp(-b1 t) with respect to b0 and b1; the constant offset
                    // drops out.
                    j(i, 0) = e;
                    j(i, 1) = -b[0] * t[i] * e;
                }
            }
        };
        std::vector<float> x = {1.0f, 0.1f}, fvec(12);
        Matrix<float> fjac;
        std::vector<int> ipvt;
        int info = 0, nfev = 0, njev = 0;
        LM_Derivative_Core(model, 12, 2, x, fvec, fjac, 1e-6f, 1e-6f, 0.0f, 500, 1, 100.0f, nprint, info,
                           nfev, njev, ipvt);
        // With too few iterations the case nprint = 3 could not show the repeat of the requests.
        ASSERT_GT(njev, 3) << "needs several iterations";
        // Iteration k evaluates the k-th Jacobian; prints at 1, 1 + nprint, ... and at the end.
        const int expected = nprint == 0 ? 0 : (njev + nprint - 1) / nprint + 1;
        // For example, 7 Jacobians with nprint 3 give (7 + 2) / 3 + 1 = 4 requests: at iterations
        // 1, 4 and 7 and at the end.
        EXPECT_EQ(prints, expected) << "nprint " << nprint;
    }
}

// The columns have norms 1, 10 and 2. Column 1 is taken first; column 0 points the same way and
// has nothing left after that, so column 2 comes second and column 0 last.
TEST(LmCore, QrFactorizationReproducesTheColumnNormsAndPivotsTheLargestFirst) {
    Matrix<float> a = {{1.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    std::vector<int> ipvt;
    std::vector<float> rdiag, acnorm;
    QR_Factorization(4, 3, a, true, ipvt, rdiag, acnorm);
    EXPECT_EQ(ipvt, (std::vector<int>{1, 2, 0}));
    // The norms are indexed by original column and the diagonal by pivot order, so the same 10
    // appears at acnorm[1] and at rdiag[0]. The sign of a diagonal element is free, hence the
    // absolute values.
    EXPECT_FLOAT_EQ(acnorm[1], 10.0f);
    EXPECT_FLOAT_EQ(std::fabs(rdiag[0]), 10.0f);
    EXPECT_FLOAT_EQ(std::fabs(rdiag[1]), 2.0f);
}

}  // namespace

namespace {

using namespace odx;

// The second call belongs to the second column. By then x[0] has been restored, while x[1] keeps
// its step and stands at about 4.00138, so a caller that stops here must not take x as unchanged.
TEST(LmCore, StopDuringTheDifferencesLeavesTheComponentDisplaced) {
    int calls = 0;
    LM_Residual_Model model = [&](int, int, std::span<const float>, std::span<float> f, int& iflag) {
        f[0] = f[1] = 0.0f;
        if (++calls == 2) iflag = -7;
    };
    std::vector<float> x = {1.0f, 4.0f}, fvec = {0.0f, 0.0f};
    Matrix<float> fjac;
    int iflag = 2;
    Forward_Difference_Jacobian(model, 2, 2, x, fvec, fjac, iflag, 0.0f);
    EXPECT_EQ(iflag, -7);
    EXPECT_EQ(x[0], 1.0f);
    // Compared exactly: the displaced value must be the same float that this expression gives.
    EXPECT_EQ(x[1], 4.0f + 3.4526698e-4f * 4.0f);
}

// One case has a single observation for two unknowns, the other enough observations but a negative
// tolerance.
TEST(LmCore, SimpleEntriesRejectTooFewObservationsAndNegativeTolerance) {
    int calls = 0;
    LM_Jacobian_Model jac = [&](int, int, std::span<const float>, std::span<float>, Matrix<float>&, int&) {
        ++calls;
    };
    LM_Residual_Model res = [&](int, int, std::span<const float>, std::span<float>, int&) { ++calls; };
    std::vector<float> x = {1.0f, 2.0f}, fvec(2);
    Matrix<float> fjac(2, 2);
    std::vector<int> ipvt;
    for (auto [m, tol] : {std::pair{1, 1e-5f}, std::pair{2, -1e-5f}}) {
        // Set to 9 before each entry, so a zero left by the previous call cannot pass for the
        // result of the next.
        int info = 9;
        LM_Simple_Derivative(jac, m, 2, x, fvec, fjac, tol, 1, info, ipvt);
        EXPECT_EQ(info, 0);
        info = 9;
        LM_Simple_Difference(res, m, 2, x, fvec, tol, 1, info, ipvt);
        EXPECT_EQ(info, 0);
    }
    // Printing was switched on in these calls, unlike in the cores, which do make their closing
    // request for refused input.
    EXPECT_EQ(calls, 0);  // not even a print request
}

}  // namespace
