// Stackfold's Levenberg-Marquardt driver on problems whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stackfold/lm_der.h"
#include "test_support/channel_capture.h"

namespace stackfold {
namespace {

// Free parameters 1..n of a state with the given start values, none mapped.
void free_state(odx::LSQ_State_Type& st, odx::LSQ_Conditions_Type& cond, const std::vector<float>& start) {
    st = odx::LSQ_State_Type{};
    cond = odx::LSQ_Conditions_Type{};
    st.npar = int(start.size());
    for (std::size_t j = 0; j < start.size(); ++j) {
        st.value[j] = start[j];
        st.refine_code[j] = 1;
        st.name[j] = "p" + std::to_string(j + 1);
    }
    cond.nfree = int(start.size());
    cond.tol = 1.0e-6f;
}

// A parabola through three points: n = m is accepted (divisor 1 of Chi2), the fit is exact,
// and a limit of 10 evaluations for 3 parameters is raised to 800 in the conditions.
TEST(LmDer, FitsAsManyResidualsAsParametersAndRaisesTheEvaluationLimit) {
    const float xs[3] = {-1.0f, 0.0f, 2.0f}, ys[3] = {6.0f, 1.0f, 9.0f};  // 1 - 2 x + 3 x^2
    odx::LM_Residual_Model parabola = [&](int m, int, std::span<const float> p, std::span<float> r, int&) {
        for (int i = 0; i < m; ++i) r[std::size_t(i)] = p[0] + p[1] * xs[i] + p[2] * xs[i] * xs[i] - ys[i];
    };
    odx::LSQ_State_Type st;
    odx::LSQ_Conditions_Type cond;
    free_state(st, cond, {0.5f, 0.5f, 0.5f});
    cond.ncyc = 10;
    float chi2 = 0.0f;
    std::string message;
    LM_Der(parabola, 3, cond, st, chi2, message);
    EXPECT_EQ(cond.ncyc, 800);
    EXPECT_TRUE(cond.converged) << message;
    EXPECT_EQ(message.rfind("Initial Chi2:", 0), 0u) << message;
    EXPECT_NEAR(st.value[0], 1.0f, 1e-3f);
    EXPECT_NEAR(st.value[1], -2.0f, 1e-3f);
    EXPECT_NEAR(st.value[2], 3.0f, 1e-3f);
    EXPECT_LT(chi2, 1e-5f);
}

// Improper problems are rejected before any residual evaluation, with Chi2 1.0e35.
TEST(LmDer, RejectsImproperProblemsWithoutEvaluating) {
    struct Case {
        int n, m;
        float tol;
        const char* message;
    } cases[] = {
        {2, 5, -0.5f,
         "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     2, number of "
         "observations:     5, tolerance: -0.5000000"},
        {3, 2, 0.001f,
         "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     3, number of "
         "observations:     2, tolerance:  0.0010000"},
        {0, 2, 0.001f,
         "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, number of "
         "observations:     2, tolerance:  0.0010000"},
    };
    for (const Case& c : cases) {
        int calls = 0;
        odx::LM_Residual_Model counted = [&](int, int, std::span<const float>, std::span<float>, int&) { ++calls; };
        odx::LSQ_State_Type st;
        odx::LSQ_Conditions_Type cond;
        free_state(st, cond, std::vector<float>(std::size_t(c.n), 1.0f));
        cond.tol = c.tol;
        float chi2 = 0.0f;
        std::string message;
        LM_Der(counted, c.m, cond, st, chi2, message);
        EXPECT_EQ(calls, 0) << c.n;
        EXPECT_EQ(chi2, 1.0e35f);
        EXPECT_FALSE(cond.converged);
        EXPECT_EQ(message, c.message);
    }
}

// The diagnostic listing on a straight line through four points: the pseudo-Jacobian
// header and an empty line, its two rows, then each later header directly followed by
// its values, with no empty line before or after it.
TEST(LmDer, DiagnosticListingHasAnEmptyLineOnlyAfterTheJacobianHeader) {
    const float xs[4] = {0.0f, 1.0f, 2.0f, 3.0f}, ys[4] = {1.1f, 2.9f, 5.2f, 6.8f};
    odx::LM_Residual_Model line = [&](int m, int, std::span<const float> p, std::span<float> r, int&) {
        for (int i = 0; i < m; ++i) r[std::size_t(i)] = p[0] + p[1] * xs[i] - ys[i];
    };
    odx::LSQ_State_Type st;
    odx::LSQ_Conditions_Type cond;
    free_state(st, cond, {0.0f, 1.0f});
    float chi2 = 0.0f;
    std::string message;
    const auto lines = odx_test::capture([&](int unit) { LM_Der(line, 4, cond, st, chi2, message, {}, unit); }, "lm_der");
    const std::vector<std::string> headers = {
        "  Output pseudo-Jacobian for     2 free parameters",
        "",
        "  Diagonal of the calculated Curvature matrix for     2 free parameters",
        "  Maxvalue of Correl before inversion: ",
        "  Minvalue of Correl before inversion: ",
        "  Diagonal of the Inverse Correlation matrix for     2 free parameters",
        "  Variances for     2 free parameters",
    };
    // Header, empty line, two Jacobian rows, then each later header above one line of values
    // (the two extremes of the correlation matrix one line each).
    ASSERT_EQ(lines.size(), 12u) << message;
    EXPECT_EQ(lines[0], headers[0]);
    EXPECT_EQ(lines[1], headers[1]);
    EXPECT_EQ(lines[4], headers[2]);
    EXPECT_EQ(lines[6].substr(0, 39), headers[3]);
    EXPECT_EQ(lines[7].substr(0, 39), headers[4]);
    EXPECT_EQ(lines[8], headers[5]);
    EXPECT_EQ(lines[10], headers[6]);
    for (int i : {2, 3, 5, 9, 11}) EXPECT_FALSE(lines[std::size_t(i)].empty()) << i;
}

}  // namespace
}  // namespace stackfold
