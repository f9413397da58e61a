/*
 * Checks the fit of nine form factor coefficients by comparing curves, since quite different
 * coefficient sets can describe nearly the same curve. Table rows of real elements are sampled
 * into points, the fit turns the points into ten stored values, and the curve of those values is
 * held against the table. A fit leaves its points and parameters in shared state that the residual
 * and gradient functions read, so those functions are called after a fit.
 */
#include "structure_factors/form_factor_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scattering/xray_form_table.h"
#include "state/pattern_records.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

const odx::Xray_Form_Type& element(const std::string& key) {
    // The table is filled on first use, so the tests can run alone or in any order.
    if (odx::Xray_Form_Table.empty()) odx::Fill_Xray_Form_Table();
    for (const auto& r : odx::Xray_Form_Table)
        if (r.Symbol == key) return r;
    // An unknown key marks the test as failed but does not stop it; the first row is returned so
    // that the reference stays valid.
    ADD_FAILURE() << key;
    return odx::Xray_Form_Table.front();
}

double tabulated(const odx::Xray_Form_Type& e, double s) {
    double f = e.c;
    for (int i = 0; i < 4; ++i) f += e.a[i] * std::exp(-e.b[i] * s * s);
    return f;
}

// Amplitudes sit at even and exponents at odd positions, with the constant at 8. Position 9 is
// derived from the others and takes no part in the curve.
double model(const std::array<float, 10>& c, double s) {
    double f = c[8];
    for (int i = 0; i < 4; ++i) f += c[2 * i] * std::exp(-c[2 * i + 1] * s * s);
    return f;
}

std::vector<std::array<float, 2>> points_of(const odx::Xray_Form_Type& e, int n, double smax) {
    std::vector<std::array<float, 2>> p;
    for (int k = 0; k < n; ++k) {
        // n must be at least 2, as n = 1 would divide zero by zero. With n = 5 and smax = 1.2 the
        // points lie at 0, 0.3, 0.6, 0.9 and 1.2.
        const double s = smax * k / (n - 1);
        p.push_back({static_cast<float>(s), static_cast<float>(tabulated(e, s))});
    }
    return p;
}

// Points taken from the library's four-Gaussian table of real atoms and ions: the
// fitted nine coefficients give back the tabulated curve, also between the points.
TEST(Form_Factor_Fit, FittedCoefficientsReproduceTabulatedScatteringFactors) {
    for (const char* key : {"o", "c", "fe", "cu+2", "ba", "u"}) {
        const auto& e = element(key);
        std::array<float, 10> c{};
        Fit_Form_Factor_Points(points_of(e, 30, 1.5), c);
        double worst = 0.0;
        // The fitted points are 1.5 / 29, about 0.052, apart; a step of 0.01 therefore also tests
        // several places between neighbours.
        for (int k = 0; k <= 150; ++k) worst = std::max(worst, std::abs(model(c, 0.01 * k) - tabulated(e, 0.01 * k)));
        // The allowance grows with the height of the curve: 0.014 for Z = 8 and 0.056 for Z = 92.
        EXPECT_LT(worst, 0.01 + 5e-4 * e.Z) << key;
        EXPECT_NEAR(c[9], c[0] + c[2] + c[4] + c[6] + c[8], 1e-5 * e.Z) << key;
        EXPECT_NEAR(c[9], tabulated(e, 0.0), 0.01 + 5e-4 * e.Z) << key;
    }
}

TEST(Form_Factor_Fit, FewPointsFreeOnlyTheFirstParameters) {
    const auto& e = element("o");
    // As many parameters are free as there are points: with 5 points the values 0 to 4 are fitted
    // and 5 to 8 stay zero.
    const struct {
        int n;
        std::vector<int> zero;   // stored values (0-based) that stay 0
    } cases[] = {{4, {4, 5, 6, 7, 8}}, {5, {5, 6, 7, 8}}, {9, {}}};
    for (const auto& c : cases) {
        std::array<float, 10> v{};
        // The filler shows that the fit itself writes the zeros instead of leaving old contents.
        v.fill(-7.0f);
        Fit_Form_Factor_Points(points_of(e, c.n, 1.2), v);
        for (int i : c.zero) EXPECT_EQ(v[i], 0.0f) << c.n << " value " << i + 1;
        EXPECT_FLOAT_EQ(v[9], v[0] + v[2] + v[4] + v[6] + v[8]) << c.n;
        EXPECT_EQ(Fit_Parameters[9], 0.0f) << c.n;   // B5 is never free
        for (float x : v) EXPECT_TRUE(std::isfinite(x)) << c.n;
    }
    // Five points: the third amplitude is a constant term (exponent 0) and fits the
    // points as well as four parameters can.
    std::array<float, 10> v{};
    const auto pts = points_of(e, 5, 1.2);
    Fit_Form_Factor_Points(pts, v);
    EXPECT_EQ(v[5], 0.0f);
    for (const auto& p : pts) EXPECT_NEAR(model(v, p[0]), p[1], 0.05);
}

TEST(Form_Factor_Fit, VanishingSecondAmplitudeIsStoredAsMinusOneMillionth) {
    for (int n : {1, 2}) {
        std::array<float, 10> v{};
        const std::vector<std::array<float, 2>> pts{{0.0f, 8.0f}, {0.5f, 3.0f}};
        // The span passes the first n points, too few to free the second amplitude.
        Fit_Form_Factor_Points(std::span(pts.data(), static_cast<std::size_t>(n)), v);
        EXPECT_EQ(v[2], -1.0e-6f) << n;
        EXPECT_FLOAT_EQ(v[9], v[0] - 1.0e-6f) << n;
    }
}

// Degenerate input: no points, a curve of zeros, repeated points; nothing is NaN.
TEST(Form_Factor_Fit, SingularFitsGiveFiniteCoefficients) {
    const std::vector<std::vector<std::array<float, 2>>> inputs{
        {},
        std::vector<std::array<float, 2>>(12, {0.3f, 0.0f}),
        std::vector<std::array<float, 2>>(12, {0.3f, 4.0f}),
        {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.2f, 0.0f}, {0.4f, 0.0f}, {0.8f, 0.0f}, {1.0f, 0.0f}, {1.2f, 0.0f},
         {1.4f, 0.0f}, {1.6f, 0.0f}, {1.8f, 0.0f}}};
    for (const auto& pts : inputs) {
        std::array<float, 10> v{};
        Fit_Form_Factor_Points(pts, v);
        for (float x : v) EXPECT_TRUE(std::isfinite(x)) << pts.size();
        float F = -1.0f;
        Form_Factor_Fit_Residual(Fit_Parameters, F);
        EXPECT_TRUE(std::isfinite(F));
    }
}

TEST(Form_Factor_Fit, GradientIsThatOfTheResidualAndZeroIterationsKeepThePoint) {
    const auto pts = points_of(element("fe"), 7, 1.0);   // P = 7: the fourth term is a constant
    std::array<float, 10> v{};
    // This fit loads the seven points and the parameter count that the residual and gradient below
    // work on; its coefficients are not used.
    Fit_Form_Factor_Points(pts, v);
    std::array<float, 10> p{2.0f, 1.5f, 3.0f, 0.4f, 1.0f, 9.0f, 4.0f, 0, 0, 0};
    std::array<float, 10> g{};
    Form_Factor_Fit_Gradient(p, g);
    for (int i = 0; i < 7; ++i) {
        auto a = p, b = p;
        a[i] += 1e-2f;
        b[i] -= 1e-2f;
        float Fa, Fb;
        Form_Factor_Fit_Residual(a, Fa);
        Form_Factor_Fit_Residual(b, Fb);
        // Central difference over 2e-2. The tolerance is relative for gradients above 1 and
        // absolute below.
        EXPECT_NEAR(g[i], (Fa - Fb) / 2e-2f, 5e-3 * std::max(1.0f, std::abs(g[i]))) << i;
    }
    for (int i = 7; i < 10; ++i) EXPECT_EQ(g[i], 0.0f);   // beyond P, and the constant's exponent
    auto q = p;
    Minimise_Variable_Metric(q, 0, 10);
    EXPECT_EQ(q, p);
    float F0, F3;
    Form_Factor_Fit_Residual(p, F0);
    // q still equals p here, so the three iterations start from the point whose residual is F0.
    Minimise_Variable_Metric(q, 3, 10);
    Form_Factor_Fit_Residual(q, F3);
    EXPECT_LT(F3, F0);
}

TEST(Form_Factor_Fit, EngineFormStoresTheTenValuesOfTheSpeciesAndKeepsTheRest) {
    Reset_Species_Tables();
    const auto& e = element("c");
    const auto pts = points_of(e, 25, 1.5);
    for (int k = 1; k <= static_cast<int>(pts.size()); ++k) {
        Fit_Point_Argument(k, 2) = pts[static_cast<std::size_t>(k - 1)][0];
        Fit_Point_Value(k, 2) = pts[static_cast<std::size_t>(k - 1)][1];
    }
    // The accessors count from 1 and share storage with the pattern records: point 25 of pattern 2
    // is entry 24 of record 1.
    EXPECT_EQ(Pattern_Records[1].Scattering_Pairs[24], pts[24]);
    Chemical_Species& sp = Chemical_Species_Tables[1].Species[2];
    // These two values lie outside the ten fitted ones and reveal a fit that writes too far.
    sp.Form[10] = 6.0f;
    sp.Dfp = 0.02f;
    Fit_Form_Factor_Coefficients(3, 25, 2);
    std::array<float, 10> c{};
    std::copy(sp.Form.begin(), sp.Form.begin() + 10, c.begin());
    for (const auto& p : pts) EXPECT_NEAR(model(c, p[0]), p[1], 0.01);
    EXPECT_EQ(sp.Form[10], 6.0f);
    EXPECT_EQ(sp.Dfp, 0.02f);
    EXPECT_EQ(Fit_Point_Count, 25);
}

}  // namespace
}  // namespace korvane
