// Levenberg-Marquardt drivers over the least-squares records: input checks, parameter
// modes, standard deviations, status texts and the failure paths.
#include "least_squares/lm_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "least_squares/lsq_writers.h"
#include "math/lu_decomposition.h"
#include "runtime/format.h"
#include "test_support/channel_capture.h"

namespace {

using namespace odx;

// Straight line y = a + b t through noisy points, with extra parameters that the model
// ignores (their Jacobian columns are zero).
struct Line {
    // Abscissae 0, 1, 2, ... and the observed values, index by index.
    std::vector<float> t, y;
    // The offsets repeat as +0.05, -0.025, -0.025 and so cancel over three points. The first
    // values are 1.55, 1.725 and 1.975, and the fitted line stays close to 1.5 + 0.25 t.
    explicit Line(int m) {
        for (int i = 0; i < m; ++i) {
            t.push_back(static_cast<float>(i));
            y.push_back(1.5f + 0.25f * i + (i % 3 == 0 ? 0.05f : -0.025f));
        }
    }
    // The returned function captures this, so the Line must outlive it. It fills f for flag 1 and
    // j for flag 2, and does nothing on other flags.
    LM_Jacobian_Model jacobian() const {
        return
            [this](int m, int n, std::span<const float> x, std::span<float> f, Matrix<float>& j, int& iflag) {
                for (int i = 0; i < m; ++i) {
                    if (iflag == 1) f[i] = x[0] + x[1] * t[i] - y[i];
                    if (iflag == 2) {
                        j(i, 0) = 1.0f;
                        j(i, 1) = t[i];
                        // Unknowns beyond the second have no effect on the line; their zero
                        // columns are what the tests on parameters without influence rely on.
                        for (int k = 2; k < n; ++k) j(i, k) = 0.0f;
                    }
                }
            };
    }
    // Fills f for any flag but 0, because the calls made for the differences carry another flag
    // than 1 and need the residuals too. It also captures this, so the Line must stay alive.
    LM_Residual_Model residuals() const {
        return [this](int m, int, std::span<const float> x, std::span<float> f, int& iflag) {
            if (iflag == 0) return;
            for (int i = 0; i < m; ++i) f[i] = x[0] + x[1] * t[i] - y[i];
        };
    }
};

// Builds a state from values and refinement codes. Parameters are named p1, p2, ... in order, and
// places without a given code keep the default of the record.
LSQ_State_Type plain_state(std::initializer_list<float> values, std::initializer_list<int> codes) {
    LSQ_State_Type s;
    int i = 0;
    for (float v : values) s.value[i++] = v;
    // Taken from the number of values before i is reused for the codes, so a shorter list of codes
    // does not shorten the parameter list.
    s.npar = i;
    i = 0;
    for (int c : codes) s.refine_code[i++] = static_cast<std::int16_t>(c);
    for (int k = 0; k < s.npar; ++k) s.name[k] = "p" + std::to_string(k + 1);
    return s;
}

// The zero evaluation limit matters to the tests below: drivers given 0 put in a limit of their
// own and store it back.
TEST(LsqRecords, FreshConditionsListCorrelationsAbove50) {
    LSQ_Conditions_Type c;
    EXPECT_EQ(c.corrmax, 50);
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(c.ncyc, 0);
}

// One refused combination of free parameters, observations and tolerance, with the complete
// message the drivers must give.
struct BadInput {
    int n, m;
    float tol;
    const char* text;
};

class LmImproperInput : public ::testing::TestWithParam<BadInput> {};

// The three drivers share their input check, so one loop asks the same of each: the message
// replaced, chi2 set to 1.0e35, and parameters, sigmas and the evaluation limit left alone.
TEST_P(LmImproperInput, AllThreeDriversGiveTheImproperInputText) {
    const BadInput c = GetParam();
    const Line line(std::max(c.m, 1));
    const std::string expected = c.text;
    for (int driver = 0; driver < 3; ++driver) {
        LSQ_Conditions_Type cond;
        // These drivers take the number of free parameters from the caller and do not count the
        // codes themselves to find it.
        cond.nfree = c.n;
        cond.tol = c.tol;
        cond.ncyc = 100;
        LSQ_State_Type state = plain_state({1, 2, 3}, {1, 1, 1});
        // The -1 in sx shows below that LM_Fit_Tikhonov returns before touching the standard
        // deviations. For the other two drivers x and sx are simply not used.
        std::vector<float> x = {1, 2, 3}, sx(3, -1.0f);
        float chi2 = 0.0f;
        std::string message = "old";
        if (driver == 0) LM_Der(line.jacobian(), c.m, cond, state, chi2, true, message);
        if (driver == 1) LM_Fit_Numeric(line.residuals(), c.m, cond, state, chi2, message);
        if (driver == 2) LM_Fit_Tikhonov(line.jacobian(), c.m, cond, x, sx, chi2, true, message);
        EXPECT_EQ(message, expected) << "driver " << driver;
        // The large value marks a fit that did not take place; the start value 0 would look like a
        // perfect one.
        EXPECT_EQ(chi2, 1.0e35f);
        EXPECT_FALSE(cond.converged);
        EXPECT_EQ(state.value[0], 1.0f);
        EXPECT_EQ(state.sigma[0], 0.0f);
        EXPECT_EQ(sx[0], -1.0f);
        EXPECT_EQ(cond.ncyc, 100);
    }
}

// In turn: a negative tolerance, no free parameters, and fewer observations than parameters. The
// other two numbers are acceptable in each case, so each one tests a single condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, LmImproperInput,
    ::testing::Values(
        BadInput{
            3, 10, -1.0f,
            "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     3, "
            "number of observations:    10, tolerance: -1.0000000"},
        BadInput{
            0, 10, 1e-5f,
            "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, "
            "number of observations:    10, tolerance:  0.0000100"},
        BadInput{
            3, 2, 1e-5f,
            "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     3, "
            "number of observations:     2, tolerance:  0.0000100"}));

// Compares the driver with the closed solution of the straight line, computed here in double
// precision from the same points.
TEST(LmDer, FitsALineAndReportsTheInverseCurvatureStandardDeviations) {
    const Line line(10);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 200;
    LSQ_State_Type state = plain_state({0, 0}, {1, 1});
    float chi2 = 0.0f;
    std::string message;
    // The start value 99 shows that the driver fills the optional residuals.
    std::vector<float> residuals(10, 99.0f);
    LM_Der(line.jacobian(), 10, cond, state, chi2, true, message, residuals);
    EXPECT_TRUE(cond.converged) << message;
    // Linear least squares in double precision: a, b and (J^T J)^-1.
    double st = 0, stt = 0, sy = 0, sty = 0;
    for (int i = 0; i < 10; ++i) {
        st += line.t[i];
        stt += line.t[i] * line.t[i];
        sy += line.y[i];
        sty += line.t[i] * line.y[i];
    }
    // For t = 0 to 9 the sums are 45 and 285, so the determinant is 10 * 285 - 45^2 = 825.
    const double det = 10 * stt - st * st;
    EXPECT_NEAR(state.value[0], (stt * sy - st * sty) / det, 2e-5);
    EXPECT_NEAR(state.value[1], (10 * sty - st * sy) / det, 2e-6);
    // The 1.00001 diagonal of the scaled matrix shrinks the variances by a little.
    EXPECT_NEAR(state.sigma[0], std::sqrt(stt / det), 2e-3 * std::sqrt(stt / det));
    // The expected value is sqrt(10 / 825), about 0.110, taken from the inverse curvature alone
    // with no factor of chi2. The relative margin of 0.002 leaves room for the slightly enlarged
    // diagonal.
    EXPECT_NEAR(state.sigma[1], std::sqrt(10 / det), 2e-3 * std::sqrt(10 / det));
    double ss = 0;
    for (int i = 0; i < 10; ++i) {
        const double r = state.value[0] + state.value[1] * line.t[i] - line.y[i];
        EXPECT_NEAR(residuals[i], r, 1e-5);
        ss += r * r;
    }
    // Ten points less two parameters leave eight degrees of freedom.
    EXPECT_NEAR(chi2, ss / 8, 1e-6);
    EXPECT_EQ(LSQ_Free_Names[0], "p1");
    // The shared curvature matrix is left unscaled: its elements are the plain sums 285 and 45,
    // not correlations.
    EXPECT_NEAR(LSQ_Curvature_Matrix(1, 1), stt, 1e-3);
    EXPECT_NEAR(LSQ_Curvature_Matrix(0, 1), st, 1e-4);
}

// The writer takes no matrix argument and reads what the fit left in the shared arrays, so it must
// run straight after LM_Der, before another fit replaces them.
TEST(LmDer, WriterTurnsTheLeftMatricesIntoTheCorrelationOfTheFit) {
    const Line line(10);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 200;
    cond.corrmax = -90;  // list the (negative) correlation of intercept and slope
    LSQ_State_Type state = plain_state({0, 0}, {1, 1});
    state.name[0] = "Intercept";
    state.name[1] = "Slope";
    float chi2;
    std::string message;
    LM_Der(line.jacobian(), 10, cond, state, chi2, true, message);
    const auto lines = odx_test::capture([&](int u) { Write_LSQ_Final_Results(chi2, u, cond, state); });
    // corr(a, b) = -sum t / sqrt(n sum t^2) = -45 / sqrt(2850).
    EXPECT_NEAR(LSQ_Work_Matrix(0, 1), -100.0 * 45.0 / std::sqrt(2850.0), 0.01);
    ASSERT_GT(lines.size(), 3u);
    // 45 / sqrt(2850) is 0.843, which is printed as -84 per cent and lies above the limit of -90,
    // so the pair is listed.
    EXPECT_EQ(lines[3].substr(0, 25), "    Correlation: -84 > **");  // -90 does not fit I2
    EXPECT_EQ(lines[3].substr(lines[3].size() - 52, 17), "Intercept & Slope");
}

// Builds the expected message from its parts and checks each one.
TEST(LmDer, ConvergenceTextIsThePrefixTheStartChi2AndTheTolerance) {
    const Line line(10);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 200;
    LSQ_State_Type state = plain_state({0, 0}, {1, 1});
    float chi2;
    std::string message;
    LM_Der(line.jacobian(), 10, cond, state, chi2, true, message);
    double ss0 = 0;
    // At the start both parameters are 0, so the residuals are -y and their squares sum to the
    // squares of y.
    for (float y : line.y) ss0 += static_cast<double>(y) * y;
    const std::string start = rt::format("(A,G12.5)", "Initial Chi2:", static_cast<float>(ss0 / 8));
    // Must hold before the next line cuts the text there, since substr throws when the start
    // position lies beyond the end.
    ASSERT_EQ(message.substr(0, start.size()), start);
    const std::string rest = message.substr(start.size());
    const std::string head = "     Convergence reached: The relative error ";
    const std::string tail = " at most  0.10000E-05";
    // Any of the three texts is accepted: which stopping test is met first depends on rounding.
    const std::vector<std::string> texts = {
        head + "in the sum of squares is" + tail, head + "between x and the solution is" + tail,
        head + "in the sum of squares and the difference between x and the solution are both" + tail};
    EXPECT_NE(std::find(texts.begin(), texts.end(), rest), texts.end()) << rest;
}

// The start values are already the solution, so there is no gradient and no step to take; the fit
// must report this as convergence.
TEST(LmDer, ExactFitAtTheStartEndsOrthogonalWithZeroChi2) {
    const Line line(6);
    std::vector<float> y = line.y;
    Line exact(6);
    // Small whole numbers are exact in float, up to 1 + 2 * 5 = 11, so the residuals are exactly
    // zero and chi2 can be compared with 0 directly.
    for (int i = 0; i < 6; ++i) exact.y[i] = 1.0f + 2.0f * exact.t[i];
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-5f;
    cond.ncyc = 100;
    LSQ_State_Type state = plain_state({1, 2}, {1, 1});
    float chi2 = -1.0f;
    std::string message;
    LM_Der(exact.jacobian(), 6, cond, state, chi2, true, message);
    EXPECT_TRUE(cond.converged);
    EXPECT_EQ(chi2, 0.0f);
    EXPECT_EQ(message,
              "Initial Chi2:  0.0000         Convergence reached: Residuals vector is orthogonal to the "
              "columns of the Jacobian to machine precision");
}

// Four residuals of 1e16 have the norm sqrt(4) * 1e16 = 2e16, and this is what chi2 must return.
// Their squares divided by three degrees of freedom would be about 1.3e32.
TEST(LmDer, HugeResidualNormIsReportedAsTheNormItself) {
    // Residuals of 1e16 that no parameter changes: the gradient is zero at once.
    LM_Jacobian_Model model = [](int m, int n, std::span<const float>, std::span<float> f, Matrix<float>& j,
                                 int& iflag) {
        for (int i = 0; i < m; ++i) {
            if (iflag == 1) f[i] = 1.0e16f;
            if (iflag == 2)
                for (int k = 0; k < n; ++k) j(i, k) = 0.0f;
        }
    };
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    cond.tol = 1e-5f;
    cond.ncyc = 10;
    LSQ_State_Type state = plain_state({1}, {1});
    float chi2;
    std::string message;
    LM_Der(model, 4, cond, state, chi2, true, message);
    EXPECT_FLOAT_EQ(chi2, 2.0e16f);
    EXPECT_EQ(message.substr(0, 25), "Initial Chi2: 0.20000E+17");
    EXPECT_TRUE(cond.converged);
}

// Codes 3 and 7 count as refined just as 1 would, and the free variables follow the order of the
// parameters. The slope is therefore variable 2 of the fit but value[2] of the state, with the
// fixed 42 in between.
TEST(LmDer, PlainModeSkipsFixedParametersAndIgnoresCodeValues) {
    const Line line(8);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 200;
    LSQ_State_Type state = plain_state({0, 42, 0}, {3, 0, 7});
    // A leftover sigma on a fixed parameter; the driver must clear it.
    state.sigma[1] = 5.0f;
    float chi2;
    std::string message;
    LM_Der(line.jacobian(), 8, cond, state, chi2, true, message);
    EXPECT_TRUE(cond.converged);
    EXPECT_EQ(state.value[1], 42.0f);
    EXPECT_EQ(state.sigma[1], 0.0f);
    EXPECT_NEAR(state.value[2], 0.25f, 0.01f);
    EXPECT_EQ(LSQ_Free_Names[0], "p1");
    EXPECT_EQ(LSQ_Free_Names[1], "p3");
}

// In coded mode the code is the number of the free variable, and each parameter moves by its
// multiplier times the shift of that variable.
TEST(LmDer, CodedModeMovesSharedParametersByTheirMultipliers) {
    const Line line(8);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 200;
    // p1 and p3 share free variable 1 (the intercept), p2 is variable 2.
    LSQ_State_Type state = plain_state({0.5f, 0.0f, 10.0f}, {1, 2, 1});
    state.coded_mode = true;
    state.multiplier = {};
    state.multiplier[0] = 1.0f;
    state.multiplier[1] = 1.0f;
    state.multiplier[2] = -0.5f;
    float chi2;
    std::string message;
    LM_Der(line.jacobian(), 8, cond, state, chi2, true, message);
    ASSERT_TRUE(cond.converged) << message;
    // The shift of the intercept. If it goes from 0.5 to about 1.5, the third parameter moves half
    // as far the other way, from 10 to about 9.5.
    const float d = state.value[0] - 0.5f;
    EXPECT_NEAR(state.value[2], 10.0f - 0.5f * d, 1e-5f);
    // The multiplier is applied with its sign, so a negative one gives a negative sigma; code that
    // reads it must not assume sigmas are positive.
    EXPECT_FLOAT_EQ(state.sigma[2], -0.5f * state.sigma[0]);
    EXPECT_GT(state.sigma[0], 0.0f);
}

TEST(LmDrivers, CodesThatDoNotMatchNfreeAreRejected) {
    const Line line(8);
    for (bool coded : {false, true}) {
        // The error flag is shared by the whole process and may still be set by an earlier test or
        // pass of the loop, so it is cleared before each run.
        LSQ_Error_Flag = false;
        LSQ_Conditions_Type cond;
        cond.nfree = 2;
        cond.tol = 1e-6f;
        cond.ncyc = 100;
        // Plain: three nonzero codes for nfree 2; coded: no parameter carries 2, one carries 3.
        LSQ_State_Type state = coded ? plain_state({1, 2, 3}, {1, 3, 0}) : plain_state({1, 2, 3}, {1, 1, 1});
        state.coded_mode = coded;
        float chi2;
        std::string message;
        LM_Der(line.jacobian(), 8, cond, state, chi2, true, message);
        EXPECT_TRUE(LSQ_Error_Flag);
        EXPECT_NE(message.find("Improper refinement codes"), std::string::npos);
        // The codes are checked before anything is refined, so the start values must survive.
        EXPECT_EQ(state.value[0], 1.0f);
        EXPECT_FALSE(cond.converged);
    }
}

// Fewer nonzero codes than nfree in plain mode: the free parameters after the last code
// start at 0 and stay without influence; the fit runs.
TEST(LmDrivers, PlainModeWithFewerCodesThanNfreeIsFitted) {
    const Line line(8);
    for (int driver = 0; driver < 2; ++driver) {
        LSQ_Error_Flag = false;
        LSQ_Conditions_Type cond;
        // Three free variables for two nonzero codes; no parameter of the state belongs to the
        // third.
        cond.nfree = 3;
        cond.tol = 1e-6f;
        cond.ncyc = 200;
        LSQ_State_Type state = plain_state({0.5f, 0.0f, 10.0f}, {1, 1, 0});
        float chi2;
        std::string message;
        if (driver == 0) LM_Der(line.jacobian(), 8, cond, state, chi2, true, message);
        if (driver == 1) LM_Fit_Numeric(line.residuals(), 8, cond, state, chi2, message);
        EXPECT_TRUE(cond.converged) << driver << message;
        EXPECT_FALSE(LSQ_Error_Flag) << driver << LSQ_Error_Message;
        EXPECT_NEAR(state.value[1], 0.25f, 0.02f) << driver;
        EXPECT_GT(state.sigma[0], 0.0f) << driver;
        // The third parameter has code 0, so it keeps its value although nfree is 3.
        EXPECT_EQ(state.value[2], 10.0f);
        EXPECT_EQ(state.sigma[2], 0.0f);
        EXPECT_LT(chi2, 0.01f);
    }
}

// A Jacobian row that is not finite reaches the standard deviations through the
// inversion: they come out as NaN, not as zeros that would pass for exact values.
TEST(LmFitNumeric, NonFiniteJacobianGoesThroughTheInversion) {
    const Line line(6);
    LM_Residual_Model model = [&](int m, int n, std::span<const float> x, std::span<float> f, int& iflag) {
        line.residuals()(m, n, x, f, iflag);
        // The NaN appears only in calls with flag 2. The residuals at the start stay finite and
        // pass the check there, so the bad value comes in through the differences alone.
        if (iflag == 2) f[3] = std::numeric_limits<float>::quiet_NaN();
    };
    LSQ_Error_Flag = false;
    LSQ_Error_Message.clear();
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 50;
    LSQ_State_Type state = plain_state({1, 1}, {1, 1});
    float chi2;
    std::string message;
    LM_Fit_Numeric(model, 6, cond, state, chi2, message);
    // No error is raised here, so a caller can recognise this case only by the NaN in the sigmas.
    // LM_Der, tested further down, sets the flag and zeroes them.
    EXPECT_FALSE(LSQ_Error_Flag) << LSQ_Error_Message;
    EXPECT_TRUE(std::isnan(state.sigma[0])) << state.sigma[0];
    EXPECT_TRUE(std::isnan(state.sigma[1])) << state.sigma[1];
}

// The third column is zero, so its row of the scaled matrix has nothing but the enlarged diagonal:
// 1.00001 in LM_Der and 1.0001 in LM_Fit_Numeric. The inverse is one over that, which gives a
// sigma just below 1 that says nothing about the data.
TEST(LmDrivers, ParameterWithoutInfluenceGetsTheDiagonalOfTheScaledInverse) {
    const Line line(8);
    for (int driver = 0; driver < 2; ++driver) {
        LSQ_Conditions_Type cond;
        cond.nfree = 3;
        cond.tol = 1e-6f;
        cond.ncyc = 200;
        LSQ_State_Type state = plain_state({0, 0, 7}, {1, 1, 1});
        float chi2;
        std::string message;
        if (driver == 0) LM_Der(line.jacobian(), 8, cond, state, chi2, true, message);
        if (driver == 1) LM_Fit_Numeric(line.residuals(), 8, cond, state, chi2, message);
        EXPECT_FLOAT_EQ(state.sigma[2], std::sqrt(1.0f / (driver == 0 ? 1.00001f : 1.0001f))) << driver;
        EXPECT_EQ(state.value[2], 7.0f);
        // The shared curvature matrix still shows the zero, so this element is how such a
        // parameter can be recognised.
        EXPECT_EQ(LSQ_Curvature_Matrix(2, 2), 0.0f);
    }
}

// For ten parameters the determinant is about 10 * (1e-5)^9 = 1e-44, below the smallest normal
// float of about 1.2e-38.
TEST(LmDer, NearlyDependentColumnsGiveTheSingularMatrixStateWithZeroSigmas) {
    // Ten parameters that all enter as their sum: the scaled matrix is 1 + 1e-5 I, whose
    // determinant is below the singularity limit.
    std::vector<float> y = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    LM_Jacobian_Model model = [&](int m, int n, std::span<const float> x, std::span<float> f,
                                  Matrix<float>& j, int& iflag) {
        float s = 0.0f;
        for (int k = 0; k < n; ++k) s += x[k];
        for (int i = 0; i < m; ++i) {
            // The data are matched when the sum s is 1. The ten values are fixed only through
            // their sum, which is why the test checks the sum and not each value.
            if (iflag == 1) f[i] = s * (i + 1) - y[i];
            if (iflag == 2)
                for (int k = 0; k < n; ++k) j(i, k) = static_cast<float>(i + 1);
        }
    };
    LSQ_Error_Flag = false;
    LSQ_Error_Message.clear();
    LSQ_Conditions_Type cond;
    cond.nfree = 10;
    cond.tol = 1e-6f;
    cond.ncyc = 200;
    LSQ_State_Type state = plain_state({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    float chi2;
    std::string message;
    // Filled even though the standard deviations fail, as the last check shows.
    std::vector<float> residuals(12, 99.0f);
    LM_Der(model, 12, cond, state, chi2, true, message, residuals);
    EXPECT_TRUE(LSQ_Error_Flag);
    EXPECT_EQ(LSQ_Error_Message, " Singular Matrix at the end of LM_Der for calculating std deviations ...");
    float sum = 0.0f;
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(state.sigma[k], 0.0f);
        sum += state.value[k];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-4f);  // the refined values are written back all the same
    EXPECT_NEAR(residuals[3], 0.0f, 1e-4f);
}

// One model gives a NaN and the other an infinity, so both kinds of bad number are covered. Each
// driver must stop at the start point, with the error in the shared state as well as in the
// message.
TEST(LmDrivers, NonFiniteStartResidualsSetTheModuleErrorAndLeaveTheState) {
    LM_Jacobian_Model jac = [](int m, int, std::span<const float>, std::span<float> f, Matrix<float>&,
                               int& iflag) {
        if (iflag == 1)
            for (int i = 0; i < m; ++i) f[i] = i == 2 ? std::numeric_limits<float>::quiet_NaN() : 1.0f;
    };
    LM_Residual_Model res = [](int m, int, std::span<const float>, std::span<float> f, int&) {
        for (int i = 0; i < m; ++i) f[i] = i == 1 ? std::numeric_limits<float>::infinity() : 1.0f;
    };
    for (int driver = 0; driver < 3; ++driver) {
        LSQ_Error_Flag = false;
        LSQ_Conditions_Type cond;
        cond.nfree = 2;
        cond.tol = 1e-5f;
        cond.ncyc = 50;
        LSQ_State_Type state = plain_state({1, 2}, {1, 1});
        std::vector<float> x = {1, 2}, sx(2, -1.0f);
        float chi2 = 0.0f;
        std::string message;
        if (driver == 0) LM_Der(jac, 5, cond, state, chi2, true, message);
        if (driver == 1) LM_Fit_Numeric(res, 5, cond, state, chi2, message);
        if (driver == 2) LM_Fit_Tikhonov(jac, 5, cond, x, sx, chi2, true, message);
        EXPECT_TRUE(LSQ_Error_Flag) << driver;
        EXPECT_EQ(LSQ_Error_Message,
                  " => Residuals of the model are not finite numbers at the start point: no fit");
        EXPECT_NE(message.find("not finite"), std::string::npos);
        EXPECT_FALSE(cond.converged);
        // The same mark for a fit that did not take place as after refused input.
        EXPECT_EQ(chi2, 1.0e35f);
        EXPECT_EQ(state.value[1], 2.0f);
        EXPECT_EQ(x[1], 2.0f);
    }
}

// Here the residuals are finite and just one Jacobian element is bad, so the fit starts and the
// fault shows only in the final curvature matrix.
TEST(LmDer, NonFiniteJacobianEndsWithoutStandardDeviationsAndWithTheError) {
    const Line line(6);
    LM_Jacobian_Model model = [&](int m, int n, std::span<const float> x, std::span<float> f,
                                  Matrix<float>& j, int& iflag) {
        line.jacobian()(m, n, x, f, j, iflag);
        if (iflag == 2) j(3, 1) = std::numeric_limits<float>::quiet_NaN();
    };
    LSQ_Error_Flag = false;
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 50;
    LSQ_State_Type state = plain_state({1, 1}, {1, 1});
    float chi2;
    std::string message;
    LM_Der(model, 6, cond, state, chi2, true, message);
    EXPECT_TRUE(LSQ_Error_Flag);
    EXPECT_EQ(LSQ_Error_Message,
              " => Curvature matrix at the end of LM_Der is not finite: no standard deviations");
    EXPECT_FALSE(cond.converged);
    // Zeros here come with the error flag set; the flag has to be read before a zero sigma is
    // taken as a result.
    EXPECT_EQ(state.sigma[0], 0.0f);
    EXPECT_EQ(state.sigma[1], 0.0f);
    // The run ended at the evaluation limit of 50 given in cond.ncyc, so the message speaks of the
    // limit while the shared error text tells of the matrix.
    EXPECT_EQ(message,
              "Convergence NOT reached: Number of calls to model function with iflag=1 has reached     50");
}

TEST(LmDrivers, StopBeforeTheFirstFactorisationLeavesZeroSigmasAndTheErrorState) {
    int calls = 0;
    LM_Residual_Model model = [&](int m, int, std::span<const float>, std::span<float> f, int& iflag) {
        // The residuals are finite in every call, so the driver's own evaluation at the start,
        // which is call 1, passes its check and the core is reached.
        for (int i = 0; i < m; ++i) f[i] = 1.0f;
        if (++calls == 2) iflag = -1;  // the core's first call
    };
    LSQ_Error_Flag = false;
    LSQ_Conditions_Type cond;
    cond.nfree = 1;
    cond.tol = 1e-5f;
    LSQ_State_Type state = plain_state({4}, {1});
    // A leftover value, which must be cleared even though the fit never got as far as computing
    // sigmas.
    state.sigma[0] = 3.0f;
    float chi2;
    std::string message;
    LM_Fit_Numeric(model, 4, cond, state, chi2, message);
    EXPECT_TRUE(LSQ_Error_Flag);
    // A stop requested by the model has no status text of its own; the error flag is what reports
    // it.
    EXPECT_EQ(message, "");
    EXPECT_FALSE(cond.converged);
    EXPECT_EQ(state.value[0], 4.0f);
    EXPECT_EQ(state.sigma[0], 0.0f);
    EXPECT_EQ(cond.ncyc, 400);  // 200 (n + 1), stored back
}

// With three free parameters the limits 0 and 14 are replaced by 200 * (3 + 1) = 800, while 15 is
// kept. The caller finds the limit really used in cond.ncyc.
TEST(LmFitNumeric, SmallEvaluationLimitIsReplacedAndStoredBack) {
    const Line line(9);
    for (auto [given, used] : {std::pair{0, 800}, std::pair{14, 800}, std::pair{15, 15}}) {
        LSQ_Conditions_Type cond;
        cond.nfree = 3;
        cond.tol = 1e-6f;
        cond.ncyc = given;
        LSQ_State_Type state = plain_state({0, 0, 0}, {1, 1, 1});
        float chi2;
        std::string message;
        LM_Fit_Numeric(line.residuals(), 9, cond, state, chi2, message);
        EXPECT_EQ(cond.ncyc, used);
    }
}

// Two points and two parameters leave no degrees of freedom; dividing by 1 instead keeps chi2
// finite. The line then goes through both points, with the slope 1.725 - 1.55 = 0.175.
TEST(LmFitNumeric, EqualNumbersOfObservationsAndParametersDivideByOne) {
    const Line line(2);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    LSQ_State_Type state = plain_state({0, 0}, {1, 1});
    float chi2 = -1;
    std::string message;
    LM_Fit_Numeric(line.residuals(), 2, cond, state, chi2, message);
    EXPECT_LT(chi2, 1e-8f);
    EXPECT_NEAR(state.value[1], line.y[1] - line.y[0], 1e-4f);
}

TEST(LmFitNumeric, DiagnosticListingGoesToTheGivenUnit) {
    const Line line(8);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    LSQ_State_Type state = plain_state({0, 0}, {1, 1});
    float chi2;
    std::string message;
    // The storage must exist before it can be filled, and the zeros make the listing independent
    // of fits run earlier, as the extremes it shows cover the whole array.
    Allocate_LSQ_Matrices();
    std::fill(LSQ_Work_Matrix.data.begin(), LSQ_Work_Matrix.data.end(), 0.0f);
    const auto lines = odx_test::capture(
        [&](int unit) { LM_Fit_Numeric(line.residuals(), 8, cond, state, chi2, message, {}, unit); });
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "  Output pseudo-Jacobian for     2 free parameters");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[5], "  Diagonal of the calculated Curvature matrix for     2 free parameters");
    // The diagonal is compared with the shared matrix formatted in the same way, so the check
    // holds for whatever digits the fit gives.
    EXPECT_EQ(lines[7], rt::format("(100G10.3)", LSQ_Curvature_Matrix(0, 0), LSQ_Curvature_Matrix(1, 1)));
    EXPECT_EQ(lines[8].substr(0, 39), "  Maxvalue of Correl before inversion: ");
    EXPECT_EQ(lines[9].substr(0, 39), "  Minvalue of Correl before inversion: ");
    EXPECT_EQ(lines[11], "  Diagonal of the Inverse Correlation matrix for     2 free parameters");
    EXPECT_EQ(lines[15], "  Variances for     2 free parameters");
}

// The two extremes are those of the whole 3000 x 3000 work array, whatever it holds
// outside the block of the fit: zeros at program start, or what an earlier fit left.
TEST(LmFitNumeric, CorrelationExtremesSpanTheWholeWorkArray) {
    const Line line(8);
    struct Left {
        float everywhere;                   // the whole array before the fit
        std::vector<std::array<float, 3>> cells;  // (row, column, value) set on top of it
        float max, min;                     // < -1: the correlation of the two parameters
    };
    const float correl = -2.0f;
    const Left cases[] = {
        {0.0f, {}, 1.0001f, 0.0f},                                     // fresh: zeros around the block
        {0.0f, {{2999, 0, -0.75f}, {10, 2999, 3.5f}}, 3.5f, -0.75f},   // left by a larger fit
        {0.9f, {}, 1.0001f, correl},                                   // the block's own least value
        {0.9f, {{2, 2, 1.25f}}, 1.25f, correl},
    };
    for (const Left& c : cases) {
        // Each case begins by overwriting the entire array, so nothing from the previous case
        // remains around the block.
        Allocate_LSQ_Matrices();
        std::fill(LSQ_Work_Matrix.data.begin(), LSQ_Work_Matrix.data.end(), c.everywhere);
        // The cells hold floats throughout, so row and column are cast back to whole numbers.
        for (const auto& [i, j, v] : c.cells) LSQ_Work_Matrix(static_cast<int>(i), static_cast<int>(j)) = v;
        LSQ_Conditions_Type cond;
        cond.nfree = 2;
        cond.tol = 1e-6f;
        LSQ_State_Type state = plain_state({0, 0}, {1, 1});
        float chi2;
        std::string message;
        const auto lines = odx_test::capture(
            [&](int unit) { LM_Fit_Numeric(line.residuals(), 8, cond, state, chi2, message, {}, unit); });
        ASSERT_GE(lines.size(), 10u);
        // For t = 0 to 7 this is 28 / sqrt(8 * 140), about 0.837.
        const float r = LSQ_Curvature_Matrix(0, 1) /
                        std::sqrt(LSQ_Curvature_Matrix(0, 0) * LSQ_Curvature_Matrix(1, 1));
        // The table needs this range: r must be above 0 for the surrounding zeros to be the
        // minimum, and below 0.9 for the block to hold the minimum when the rest is 0.9.
        ASSERT_GT(r, 0.1f);
        ASSERT_LT(r, 0.9f);
        const float min = c.min == correl ? r : c.min;
        EXPECT_EQ(lines[8], "  Maxvalue of Correl before inversion: " + rt::format("(G14.4)", c.max)) << c.everywhere;
        EXPECT_EQ(lines[9], "  Minvalue of Correl before inversion: " + rt::format("(G14.4)", min)) << c.everywhere;
    }
    // Leaves zeros behind, so that a later listing is not affected by the values planted here.
    std::fill(LSQ_Work_Matrix.data.begin(), LSQ_Work_Matrix.data.end(), 0.0f);
}

// No regularisation is needed for this matrix, so the message shows 0.0000 and the sigmas follow
// from the plain inverse.
TEST(LmFitTikhonov, WellConditionedFitShowsZeroRegularisationAndScaledSigmas) {
    const Line line(10);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    // Four places for two free parameters, to show that the driver zeroes the places beyond the
    // ones it computes.
    std::vector<float> x = {0, 0}, sx(4, -1.0f);
    float chi2;
    std::string message;
    LM_Fit_Tikhonov(line.jacobian(), 10, cond, x, sx, chi2, true, message);
    EXPECT_TRUE(cond.converged);
    EXPECT_EQ(message.substr(0, 36), "Tikhonov regularization:  0.0000    ");
    // cond.ncyc was left at 0, so the driver put in its own limit and stored it back; it differs
    // from the one LM_Fit_Numeric uses.
    EXPECT_EQ(cond.ncyc, 300);
    // Only the leading 2 x 2 block of the shared matrix belongs to this fit, so it is copied out
    // before it is inverted.
    Matrix<float> c(2, 2), inv;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) c(i, j) = LSQ_Curvature_Matrix(i, j);
    bool singular;
    Inverse_By_LU(c, inv, singular);
    ASSERT_FALSE(singular);
    // The variance is the inverse element times chi2, but never with a factor below 1. The
    // residuals here are at most a few hundredths, so chi2 is far below 1 and the factor is 1.
    for (int j = 0; j < 2; ++j) EXPECT_FLOAT_EQ(sx[j] * sx[j], inv(j, j) * std::max(1.0f, chi2));
    EXPECT_EQ(sx[2], 0.0f);
    EXPECT_EQ(sx[3], 0.0f);
    // This driver leaves the correlations as fractions with 1 on the diagonal, not in per cent.
    EXPECT_FLOAT_EQ(LSQ_Work_Matrix(0, 0), 1.0f);
    EXPECT_NEAR(LSQ_Work_Matrix(0, 1), inv(0, 1) / std::sqrt(inv(0, 0) * inv(1, 1)), 1e-5f);
}

// The third column of the Jacobian is zero, so the curvature matrix is singular and a plain
// inverse does not exist. The regularisation succeeds, yet the error flag is set as a notice that
// the sigmas are larger.
TEST(LmFitTikhonov, ZeroCurvatureRowIsRegularisedWithLargerSigma) {
    const Line line(10);
    LSQ_Error_Flag = false;
    LSQ_Conditions_Type cond;
    cond.nfree = 3;
    cond.tol = 1e-6f;
    std::vector<float> x = {0, 0, 5}, sx(3);
    float chi2;
    std::string message;
    LM_Fit_Tikhonov(line.jacobian(), 10, cond, x, sx, chi2, true, message);
    EXPECT_TRUE(LSQ_Error_Flag);
    EXPECT_EQ(
        LSQ_Error_Message,
        "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
    EXPECT_EQ(message.substr(0, 24), "Tikhonov regularization:");
    // The amount of regularisation in the message must be something other than zero this time.
    EXPECT_NE(message.substr(24, 12), "  0.0000    ");
    // The zero singular value became 1e-6 of the largest: the regularised curvature is kept.
    EXPECT_GT(LSQ_Curvature_Matrix(2, 2), 0.0f);
    // The data say nothing about the third parameter, and its sigma must show that instead of
    // looking precise. Its value stays at the start.
    EXPECT_GT(sx[2], 10.0f * sx[0]);
    EXPECT_EQ(x[2], 5.0f);
}

// A Jacobian entry that is not finite reaches the inversion: the curvature cannot be
// inverted nor regularised, so every standard deviation is the undefined 99999.9 (not a
// zero that would pass for an exact value), with the failed regularisation's message.
TEST(LmFitTikhonov, NonFiniteJacobianGoesThroughTheInversion) {
    const Line line(6);
    LM_Jacobian_Model model = [&](int m, int n, std::span<const float> x, std::span<float> f,
                                  Matrix<float>& j, int& iflag) {
        line.jacobian()(m, n, x, f, j, iflag);
        // The residuals are left finite, so the check at the start point passes and the bad
        // element is met only through the Jacobian.
        if (iflag == 2) j(3, 1) = std::numeric_limits<float>::quiet_NaN();
    };
    LSQ_Error_Flag = false;
    LSQ_Error_Message.clear();
    std::fill(LSQ_Work_Matrix.data.begin(), LSQ_Work_Matrix.data.end(), 0.0f);
    LSQ_Conditions_Type cond;
    cond.nfree = 2;
    cond.tol = 1e-6f;
    cond.ncyc = 50;
    std::vector<float> x = {1, 1}, sx(2, -1.0f);
    float chi2;
    std::string message;
    LM_Fit_Tikhonov(model, 6, cond, x, sx, chi2, true, message);
    EXPECT_TRUE(LSQ_Error_Flag);
    EXPECT_EQ(LSQ_Error_Message,
              "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard "
              "deviations) ...");
    EXPECT_FLOAT_EQ(sx[0], 99999.9f);
    EXPECT_FLOAT_EQ(sx[1], 99999.9f);
    // A NaN may be left in the shared work array, and later listings take their extremes from all
    // of it, so it is cleared again.
    std::fill(LSQ_Work_Matrix.data.begin(), LSQ_Work_Matrix.data.end(), 0.0f);
}

}  // namespace
