/*
 * Runs Refinement_Cycles on small synthetic patterns and compares the refined values, deviations,
 * error code, listings and log with expected results. The state lives in globals: set_up fills
 * arrays, flags and start values, and calculations() returns the callbacks through which the
 * driver reaches the model. In a cycle, point adds to the normal matrix RJAC and the vector VX,
 * residual_sum delivers the sum behind Chi2, and cycle_results applies the solved shifts to VALX,
 * from which the next cycle's model values follow. Tests change the model, flags or a callback
 * after set_up to force an error, a divergence or an early end.
 */
#include "cycles/refinement_cycles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "cycles/normal_equations.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

using testing::Captured_Output;
using testing::Catch_Stop;
using testing::Stopped;

// Model of a synthetic pattern: value at x and derivatives by the parameters.
using Model = std::function<double(double x, const std::vector<double>& p, std::vector<double>& d)>;

double line(double x, const std::vector<double>& p, std::vector<double>& d) {
    // Assigning the whole vector also sets its length, and the point callback takes its derivative
    // count from that length, so a model must deliver one entry per parameter.
    d = {1.0, x};
    return p[0] + p[1] * x;
}
double quadratic(double x, const std::vector<double>& p, std::vector<double>& d) {
    d = {1.0, x, x * x};
    return p[0] + p[1] * x + p[2] * x * x;
}
// Gaussian peak of height A, position X0 and full width H on a flat background 10.
double gaussian(double x, const std::vector<double>& p, std::vector<double>& d) {
    // The factor 4 ln 2 makes p[2] a full width at half height: at x - p[1] = p[2] / 2, u is 0.5
    // and e = exp(-ln 2) = 0.5.
    const double c = 4.0 * std::log(2.0), u = (x - p[1]) / p[2], e = std::exp(-c * u * u);
    d = {e, p[0] * e * 2.0 * c * u / p[2], p[0] * e * 2.0 * c * u * u / p[2]};
    return 10.0 + p[0] * e;
}

// Deterministic noise in units of the point's sigma.
double noise(int i) { return std::sin(1.7 * i + 0.3) * 1.3; }

// A one-pattern refinement whose point calculation is the model above.
class Cycles : public ::testing::Test {
protected:
    int npts = 0, npar = 0;
    Model model;
    // Standard deviation per point. The callbacks and textbook() read it when they run, so a test
    // may replace it after set_up without touching the data already generated.
    std::vector<double> sigma;
    // Cycle number of each cycle_results call, negated when the call comes with iconv 123. A run
    // that converges in cycle 3 leaves 1, 2, 3, -3. set_up does not clear it.
    std::vector<int> results_cycles;

    // Builds the pattern from truth and puts start into the refined values, so the distance
    // between the two is what the refinement has to close. Point i lies at x0 + dx * i, and n may
    // be at most 3 because only three parameter names exist.
    void set_up(Model m, int n, const std::vector<double>& truth, const std::vector<double>& start, double x0,
                double dx, int points, double noise_sigma) {
        model = std::move(m);
        npar = n;
        npts = points;
        testing::make_refinement_arrays(8);
        // NAMPAR is indexed from 0 while VALX further down is indexed from 1, so parameter k has
        // its name at k - 1 and its value at k.
        for (int k = 1; k <= n; ++k) NAMPAR[k - 1] = std::array<const char*, 3>{"Zero", "Slope", "Third"}[k - 1];
        Reset_Run_Flags();
        Run_Flags.NPATT = 1;
        Run_Flags.NCY = 40;
        Run_Flags.Eps = 0.1f;
        Pattern_Records[0] = Pattern_Record{};
        Pattern_Records[0].Job = 0;
        Pattern_Records[0].Flag = 1;
        Cycle_Patterns[0] = Cycle_Pattern_Record{};
        Cycle_Patterns[0].NPTS = points;
        Restraints_Present = false;
        // Convergence is judged on the shifts, with Eps as set above. The test of convergence by
        // Chi2 switches this to 0 after set_up.
        Conv_On_Shifts = 1;
        Int_Data_Present = 0;
        CHI2_INITIAL = 1.0e8f;
        testing::make_array(TXV, points, 1);
        testing::make_array(Y, points, 1);
        testing::make_array(YC, points, 1);
        testing::make_array(BK, points, 1);
        testing::make_array(KR, points, 1);
        // Noise-free data get unit deviations, since the weight 1 / sigma^2 would otherwise divide
        // by zero.
        sigma.assign(points, noise_sigma > 0 ? noise_sigma : 1.0);
        std::vector<double> d;
        for (int i = 0; i < points; ++i) {
            const double x = x0 + dx * i;
            TXV(i, 0) = static_cast<float>(x);
            // The derivatives in d are discarded here; only the model value at the true parameters
            // is wanted.
            Y(i, 0) = static_cast<float>(model(x, truth, d) + noise_sigma * noise(i));
            KR(i, 0) = 1 + MaxREFLX;  // reflection 1 contributes everywhere
        }
        for (int k = 1; k <= n; ++k) VALX[k] = static_cast<float>(start[k - 1]);
    }

    // Reads VALX afresh on each call, so the model follows the shifts that cycle_results has
    // applied.
    std::vector<double> params() const {
        std::vector<double> p(npar);
        for (int k = 1; k <= npar; ++k) p[k - 1] = VALX[k];
        return p;
    }

    // The callbacks capture this and look up model, sigma and npts when they are called. A model
    // assigned after set_up is therefore used by the refinement, while Y still holds the data of
    // the earlier one.
    Cycle_Calculations calculations() {
        Cycle_Calculations c;
        c.point = [this](int& i, int p, float x) {
            std::vector<double> d;
            const double yc = model(x, params(), d);
            // The value is stored as float before the difference is taken, so the residual in the
            // normal vector is the same number that residual_sum later forms from Y and YC.
            YC(i - 1, p - 1) = static_cast<float>(yc);
            std::vector<float> df(d.begin(), d.end());
            const float w = static_cast<float>(1.0 / (sigma[i - 1] * sigma[i - 1]));
            Accumulate_Normal_Point(df, Y(i - 1, p - 1) - YC(i - 1, p - 1), w, RJAC.data.data(), RJAC.n1,
                                    VX.data.data());
        };
        // Returns the weighted sum only; the division by the degrees of freedom is left to the
        // driver. It reads the YC values that the point callback stored, so the points have to be
        // calculated first.
        c.residual_sum = [this](int p, int, int) {
            float s = 0.0f;
            for (int i = 0; i < npts; ++i) {
                const float r = Y(i, p - 1) - YC(i, p - 1);
                s += r * r / static_cast<float>(sigma[i] * sigma[i]);
            }
            return s;
        };
        c.cycle_results = [this](int cycle, int iconv) {
            results_cycles.push_back(iconv == 123 ? -cycle : cycle);
            for (int k = 1; k <= npar; ++k) {
                // By now VX holds the solved shifts and RJAC the inverted matrix, whose diagonal
                // gives the variances. No Chi2 factor is applied here, so the deviations that the
                // tests expect to be scaled by Chi2 can only match if RJAC arrives already scaled.
                VALX[k] += VX[k - 1];
                SVALX[k] = std::sqrt(std::fabs(RJAC(k - 1, k - 1)));
            }
        };
        return c;
    }

    // Textbook least squares at the given parameters: the inverse of J^T W J by
    // cofactors (orders 2 and 3) and the reduced Chi2 of the residuals.
    void textbook(const std::vector<double>& p, std::vector<double>& var, double& chi2r) const {
        // Only a[0..npar-1] is filled. The matrix is summed in double and from the derivatives
        // directly, so it shares neither the accumulation nor the inversion of the tested code.
        double a[3][3] = {};
        chi2r = 0;
        std::vector<double> d;
        for (int i = 0; i < npts; ++i) {
            const double yc = model(TXV(i, 0), p, d), w = 1.0 / (sigma[i] * sigma[i]);
            chi2r += w * (Y(i, 0) - yc) * (Y(i, 0) - yc);
            for (int j = 0; j < npar; ++j)
                for (int k = 0; k < npar; ++k) a[j][k] += w * d[j] * d[k];
        }
        // Degrees of freedom are points minus parameters: 41 points and a line with 2 parameters
        // give 39. The number of points must exceed npar.
        chi2r /= (npts - npar);
        var.assign(npar, 0.0);
        if (npar == 2) {
            const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
            // For order 2 the inverse swaps the diagonal elements over the determinant, so the
            // variance of parameter 1 comes from a[1][1].
            var = {a[1][1] / det, a[0][0] / det};
        } else {
            const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
            // Variances need just the diagonal of the inverse, hence three cofactors and not nine.
            // This branch takes any npar other than 2 as 3.
            var = {(a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det,
                   (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det};
        }
    }
};

// One fit problem in the argument order of set_up. A noise_sigma of 0 also selects the stricter
// checks against the truth, because noise-free data have the true parameters as their solution.
struct Fit_Case {
    const char* name;
    Model model;
    int n;
    std::vector<double> truth, start;
    double x0, dx;
    int points;
    double noise_sigma;
};

// The two linear models start far from the truth, as a linear problem does not depend on a close
// start. The peak is not linear in position and width, so it starts near: 30.08 against 30.0, a
// fifth of the true width away.
TEST_F(Cycles, SmallLeastSquaresProblemsConvergeWithTextbookDeviations) {
    const Fit_Case cases[] = {
        {"straight line", line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2},
        {"polynomial background", quadratic, 3, {120.0, -2.0, 0.03}, {100.0, 0.0, 0.0}, -10.0, 0.5, 41, 2.0},
        {"gaussian peak", gaussian, 3, {500.0, 30.0, 0.4}, {420.0, 30.08, 0.45}, 29.0, 0.02, 101, 0.0},
    };
    for (const Fit_Case& c : cases) {
        set_up(c.model, c.n, c.truth, c.start, c.x0, c.dx, c.points, c.noise_sigma);
        int ierr = 0, nref = c.n;
        {
            Captured_Output io;
            Refinement_Cycles(ierr, nref, calculations());
            const std::string log = io.log();
            EXPECT_NE(log.find("Normal end, final calculations and writing..."), std::string::npos) << c.name;
            EXPECT_NE(log.find("  ===================>>> CYCLE:       1\n"), std::string::npos) << log;
            EXPECT_NE(log.find("Conv. not yet reached -> [Max] Shift("), std::string::npos) << c.name;
        }
        EXPECT_EQ(ierr, 0) << c.name;
        ASSERT_FALSE(results_cycles.empty());
        // A negative last entry means the final listing came from the convergence pass and not
        // from running out of the 40 cycles.
        EXPECT_LT(results_cycles.back(), 0) << c.name << ": no convergence pass";
        EXPECT_EQ(ICYCLE, Run_Flags.NCY) << c.name;
        std::vector<double> var;
        double chi2r = 0;
        // Oracle at the converged values: for the linear fits the least-squares
        // solution itself, for the peak the noise-free truth.
        textbook(params(), var, chi2r);
        // Deviations are enlarged by the root of the reduced Chi2 when it is above 1 and never
        // reduced below it. The noise-free peak has a Chi2 near 0 and would otherwise be expected
        // to have deviations near zero.
        const double scale = std::max(1.0, chi2r);
        for (int k = 0; k < c.n; ++k) {
            const double esd = std::sqrt(var[k] * scale);
            if (c.noise_sigma == 0.0) {
                EXPECT_NEAR(VALX[k + 1], c.truth[k], 1e-4 * std::fabs(c.truth[k])) << c.name;
            }
            // Four deviations allow for the noise in the data, and the small relative term for
            // float rounding of the refined values.
            EXPECT_NEAR(VALX[k + 1], c.truth[k], 4 * esd + 1e-4 * std::fabs(c.truth[k])) << c.name << " " << k;
            EXPECT_NEAR(SVALX[k + 1], esd, 2e-3 * esd) << c.name << " " << k;
        }
        if (c.noise_sigma > 0.0) {
            EXPECT_NEAR(GLOBAL_CHI_2, chi2r, 1e-3 * chi2r) << c.name;
        } else {
            EXPECT_LT(GLOBAL_CHI_2, 1e-2) << c.name;
        }
    }
}

// The straight line solved exactly: weighted means give a and b directly.
TEST_F(Cycles, StraightLineMatchesClosedForm) {
    set_up(line, 2, {3.0, 0.5}, {3.0, 0.5}, -5.0, 0.25, 41, 0.2);
    // The data keep their noise of 0.2 times a sine of amplitude 1.3, a root mean square of about
    // 0.18. Against 0.15 that gives a reduced Chi2 of roughly 1.5, so the scaling of the
    // deviations takes effect.
    sigma.assign(npts, 0.15);  // smaller than the noise: reduced Chi2 above 1
    Run_Flags.Eps = 0.001f;
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calculations());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < npts; ++i) {
        const double x = TXV(i, 0), y = Y(i, 0);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    // With one sigma for the whole pattern the weights cancel, so plain sums give the weighted
    // solution.
    const double b = (npts * sxy - sx * sy) / (npts * sxx - sx * sx), a = (sy - b * sx) / npts;
    EXPECT_NEAR(VALX[1], a, 1e-4);
    EXPECT_NEAR(VALX[2], b, 1e-5);
    // sigma(b)^2 = chi2r sigma^2 / Sxx about the mean, chi2r above 1 with this noise.
    double chi2r = 0;
    for (int i = 0; i < npts; ++i) {
        const double r = (Y(i, 0) - a - b * TXV(i, 0)) / 0.15;
        chi2r += r * r;
    }
    chi2r /= npts - 2;
    ASSERT_GT(chi2r, 1.0);
    // Sum of squared distances from the mean x. The points run evenly from -5 to 5, so sx is 0 and
    // the sum is 0.0625 * 5740 = 358.75.
    const double sxx_mean = sxx - sx * sx / npts;
    // 0.0225 is 0.15 squared, the variance assigned to the points above.
    EXPECT_NEAR(SVALX[2], std::sqrt(chi2r * 0.0225 / sxx_mean), 1e-3 * SVALX[2]);
}

// A parameter without any influence on the pattern leaves a zero on the diagonal of the normal
// matrix. The driver is expected to name that parameter and return ierr 1, whereas a matrix that
// fails only on inversion stops the program, as a later test shows.
TEST_F(Cycles, VanishingDiagonalEndsTheRunWithItsMessages) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    NAMPAR[1] = "Slope";
    Model flat = [](double, const std::vector<double>& p, std::vector<double>& d) {
        // The second derivative is zero at each point, so the diagonal sum of parameter 2 stays
        // exactly zero.
        d = {1.0, 0.0};
        return p[0];
    };
    model = flat;
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calculations());
    EXPECT_EQ(ierr, 1);
    // No cycle was listed, so no shifts were applied and the start values must survive.
    EXPECT_TRUE(results_cycles.empty());
    EXPECT_EQ(io.out(), " ==> Singular matrix!!, problem with parameter no.:    2 ->Slope\n");
    const std::string log = io.log();
    EXPECT_NE(log.find(" ==> Singular matrix!!, problem with Slope no.:       2\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" =>  Singular Matrix!!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Normal end"), std::string::npos);
    EXPECT_FLOAT_EQ(VALX[1], 0.0f);  // the values of the previous cycle are kept
}

// A Chi2, shift or agreement factor that is no finite number ends the run abnormally at
// that cycle, before the shifts are applied (a Chi2 or shift) or after their listing. An
// infinite Chi2 after a finite one is a divergence.
TEST_F(Cycles, NonFiniteResultsEndTheRunAbnormally) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int at;                   // the cycle of the damage
        float residual;           // the residual sum of that cycle (0: the model's own)
        bool nan_point;           // the residual of point 7 not a number in that cycle
        const char* agreement;    // what the agreement check names after that cycle
        std::string message;      // a line of the run log
        int results;              // cycles listed
    };
    const Case cases[] = {
        {"chi2_nan", 1, nan, false, "", " ==> Chi2 is not a finite number at cycle no.:       1", 0},
        {"chi2_infinite", 1, inf, false, "", " ==> Chi2 is not a finite number at cycle no.:       1", 0},
        {"chi2_nan_later", 2, nan, false, "", " ==> Chi2 is not a finite number at cycle no.:       2", 1},
        {"chi2_infinite_later", 2, inf, false, "", "==> Strong DIVERGENCE!!, at cycle no.:       2", 1},
        {"shift_nan", 2, 0.0f, true, "", " ==> The shift of Zero is not a finite number at cycle no.:       2", 1},
        {"rf_nan", 2, 0.0f, false, "RF-factor of phase 1 of pattern 1",
         " ==> RF-factor of phase 1 of pattern 1 is not a finite number at cycle no.:       2", 2},
    };
    for (const Case& c : cases) {
        set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
        // set_up leaves the list as it was, and the count checked below must belong to this case
        // alone.
        results_cycles.clear();
        Run_Flags.Eps = 1.0e-6f;  // no convergence within three cycles
        Run_Flags.NCY = 3;
        Cycle_Calculations calc = calculations();
        auto base_point = calc.point;
        // The original callback is captured as a copy. A reference to calc.point would lead back
        // to this wrapper and recurse without end.
        calc.point = [&, base_point](int& i, int p, float x) {
            if (c.nan_point && ICYCLE == c.at && i == 7) {
                std::vector<float> df{1.0f, x};
                // Derivatives and weight stay finite, so the damage enters the vector and not the
                // matrix. YC keeps its value from the cycle before, which leaves the residual sum
                // finite: Chi2 passes and the shift is the first quantity to fail.
                Accumulate_Normal_Point(df, nan, 1.0f, RJAC.data.data(), RJAC.n1, VX.data.data());
                return;
            }
            base_point(i, p, x);
        };
        auto base_sum = calc.residual_sum;
        calc.residual_sum = [&, base_sum](int p, int cycle, int iconv) {
            // NaN compares unequal to 0, so it is passed on as a damaged sum like infinity; only a
            // plain 0 selects the model's own sum.
            return cycle == c.at && c.residual != 0.0f ? c.residual : base_sum(p, cycle, iconv);
        };
        calc.non_finite_agreement = [&]() { return ICYCLE == c.at ? std::string(c.agreement) : std::string(); };
        int ierr = 0, nref = 2;
        Captured_Output io;
        Refinement_Cycles(ierr, nref, calc);
        EXPECT_EQ(ierr, 1) << c.name;
        // The count shows where the run ended: damage to Chi2 or a shift in cycle 2 leaves one
        // listing, while the agreement factor is examined after the listing and leaves two.
        EXPECT_EQ(static_cast<int>(results_cycles.size()), c.results) << c.name;
        EXPECT_NE(io.log().find(c.message + "\n"), std::string::npos) << c.name << "\n" << io.log();
        EXPECT_EQ(io.log().find("Convergence reached"), std::string::npos) << c.name;
    }
}

// A Chi2 that is no number by the counts alone (no degree of freedom) is no failure.
TEST_F(Cycles, AChi2WithoutDegreesOfFreedomIsNoFailure) {
    // Starting on the truth without noise makes the residuals of cycle 1 exactly zero, because 3,
    // 0.5 and the steps of 0.25 are exact in float.
    set_up(line, 2, {3.0, 0.5}, {3.0, 0.5}, -5.0, 0.25, 41, 0.0);
    Run_Flags.NCY = 2;
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calculations());  // NPTS_Bragg 0: the freedom is -2
    EXPECT_EQ(ierr, 0) << io.log();
}

TEST_F(Cycles, SingularMatrixStopsTheProgram) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    model = [](double, const std::vector<double>& p, std::vector<double>& d) {
        // Equal derivatives make the four matrix elements equal, here 41 * 25 = 1025 each. The
        // diagonal is not zero, so the check on single parameters passes, but the determinant
        // vanishes and the inversion fails.
        d = {1.0, 1.0};  // two parameters that the data cannot tell apart
        return p[0] + p[1];
    };
    int ierr = 0, nref = 2;
    Captured_Output io;
    // Has to exist before the call, so that the program stop reaches the test as a Stopped
    // exception.
    Catch_Stop stop;
    EXPECT_THROW(Refinement_Cycles(ierr, nref, calculations()), Stopped);
    EXPECT_EQ(io.out(), " ==> Singular matrix!!, fix some parameters!\n");
    EXPECT_NE(io.log().find(" =>  Singular matrix!!, fix some parameters!"), std::string::npos);
}

TEST_F(Cycles, StrongDivergenceEndsTheRunAbnormally) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    Cycle_Calculations calc = calculations();
    auto base = calc.residual_sum;
    calc.residual_sum = [base](int p, int cycle, int iconv) {
        // Cycle 1 gets a Chi2 of 1/39 and cycle 2 one of at least 6000/39. The added constant
        // guarantees the jump even if the fit has made the real sum almost zero.
        return cycle == 1 ? 1.0f : 6000.0f * base(p, cycle, iconv) + 6000.0f;
    };
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calc);
    EXPECT_EQ(ierr, 1);
    // Cycle 2 is missing because the run ends before its shifts are applied and listed.
    EXPECT_EQ(results_cycles, std::vector<int>{1});
    const std::string out = io.out();
    // The exact comparison stops before the two Chi2 lines, whose numbers depend on the fit; these
    // are checked by their labels only.
    EXPECT_EQ(out.substr(0, out.find(" => Chi2_Previous")),
              " ==> Strong DIVERGENCE!!, at cycle no.:  2\n"
              "  -> Please, fix some parameters in order to determine the origin of divergence\n"
              "  -> Check wrong box constraints, 0-initial values, etc\n");
    EXPECT_NE(out.find(" => Chi2_Previous: "), std::string::npos);
    EXPECT_NE(out.find(" => Chi2__Current: "), std::string::npos);
    const std::string log = io.log();
    for (const char* line : {"==> Strong DIVERGENCE!!, at cycle no.:       2",
                             "==> Please, fix some parameters in order to determine the origin of divergence",
                             "==> Check wrong box constraints, 0-initial values, etc", "Unrecoverable divergence!!",
                             "WARNING: Abnormal end, final calculations and writing..."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Normal end, final"), std::string::npos);
}

TEST_F(Cycles, DivergenceStopWhenChi2StopsDecreasing) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    Run_Flags.Dum = 2;
    Cycle_Calculations calc = calculations();
    // Chi2 merely doubles from cycle 1 to cycle 2, far less than the jump in the strong divergence
    // test. Here cycle 2 is still listed before the program stops.
    calc.residual_sum = [](int, int cycle, int) { return 100.0f * cycle; };
    int ierr = 0, nref = 2;
    Captured_Output io;
    Catch_Stop stop;
    EXPECT_THROW(Refinement_Cycles(ierr, nref, calc), Stopped);
    EXPECT_EQ(results_cycles, (std::vector<int>{1, 2}));
    const std::string log = io.log();
    EXPECT_NE(log.find("STOP at cycle       2"), std::string::npos) << log;
    EXPECT_NE(log.find(" because of divergence"), std::string::npos);
    EXPECT_NE(log.find(" STOP because of divergence"), std::string::npos);
}

TEST_F(Cycles, FinishRequestEndsAfterTheCycleWithoutConvergencePass) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    Pattern_Records[0].Ls2 = -4;
    Cycle_Calculations calc = calculations();
    calc.stop_request = [](int& cycle) {
        // The request works through the reference: raising the cycle number above NCY, here to 41,
        // asks the driver to finish after the current cycle. The log must still name cycle 2, and
        // no entry -2 may follow in results_cycles.
        if (cycle == 2) cycle = Run_Flags.NCY + 1;
    };
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calc);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(results_cycles, (std::vector<int>{1, 2}));
    const std::string log = io.log();
    EXPECT_NE(log.find("Termination forced by user at cycle       2"), std::string::npos) << log;
    EXPECT_NE(log.find(" The program proceeds with final calculations"), std::string::npos);
    EXPECT_NE(log.find("Normal end, final calculations and writing..."), std::string::npos);
}

// Neither case solves for shifts. With NCY = 0 no point is calculated, while Job = 2 calculates
// the pattern exactly once, 41 points and not 5 * 41, although NCY is 5.
TEST_F(Cycles, NoCyclesAndCalculationOnly) {
    struct Case {
        const char* name;
        int ncy, job;
        bool points_computed;
    };
    for (const Case c : {Case{"NCY = 0", 0, 0, false}, Case{"calculation only", 5, 2, true}}) {
        set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
        Run_Flags.NCY = c.ncy;
        Pattern_Records[0].Job = c.job;
        Cycle_Calculations calc = calculations();
        int computed = 0;
        auto point = calc.point;
        calc.point = [&](int& i, int p, float x) {
            ++computed;
            point(i, p, x);
        };
        int ierr = 0, nref = 2;
        Captured_Output io;
        Refinement_Cycles(ierr, nref, calc);
        EXPECT_EQ(ierr, 0) << c.name;
        EXPECT_TRUE(results_cycles.empty()) << c.name;
        EXPECT_EQ(computed, c.points_computed ? npts : 0) << c.name;
        const std::string log = io.log();
        EXPECT_NE(log.find("Normal end, final calculations and writing..."), std::string::npos) << c.name;
        EXPECT_EQ(log.find("Solving L.S."), std::string::npos) << c.name;
    }
}

TEST_F(Cycles, ExcludedPointsAndPointsWithoutReflections) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    KR(0, 0) = MaxREFLX;  // excluded
    KR(1, 0) = 0;         // no reflection: computed because the background is recomputed
    KR(2, 0) = 2 + 3 * MaxREFLX;
    KR(3, 0) = 1 + 2 * MaxREFLX;
    // A single cycle makes the recorded calls countable: each point and each profile must appear
    // once.
    Run_Flags.NCY = 1;
    Cycle_Calculations calc = calculations();
    std::vector<int> profiles, points;
    calc.reflection = [&](int k, int, bool&, bool& negative_l) {
        profiles.push_back(k);
        // Setting the flag through the reference is what must lead to the LORENTZIAN warnings in
        // the log.
        negative_l = true;
    };
    auto point = calc.point;
    calc.point = [&](int& i, int p, float x) {
        points.push_back(i);
        point(i, p, x);
    };
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calc);
    EXPECT_EQ(Cycle_Patterns[0].NPTS_Used, npts - 1);
    // Of 41 points the excluded one is not used, giving 40, and the one without a reflection does
    // not count as a Bragg point, giving 39.
    EXPECT_EQ(Cycle_Patterns[0].NPTS_Bragg, npts - 2);
    EXPECT_EQ(points.front(), 2);
    EXPECT_EQ(static_cast<int>(points.size()), npts - 1);
    // The expected order is by reflection number, although point 3 already refers to 2 and 3
    // before point 4 brings in 1 and 2.
    EXPECT_EQ(profiles, (std::vector<int>{1, 2, 3}));  // each profile once per cycle
    const std::string log = io.log();
    EXPECT_NE(log.find(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:       1"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ..."), std::string::npos);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A tight linear restraint a + 10 b = 9 pulls the straight-line fit onto it; without the
// restraint the fit gives a + 10 b near 8.
TEST_F(Cycles, LinearRestraintHoldsTheFitOnItsTarget) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    Run_Flags.NLI = 1;
    Linear_Restraint& r = Run_Flags.Linear_Restraints[0];
    r.N_Terms = 2;
    // The terms pair up by position: 1 times parameter 1 plus 10 times parameter 2, with
    // parameters numbered from 1 as in VALX.
    r.Coefficient = {1.0f, 10.0f};
    r.Parameter = {1, 2};
    r.Value = 9.0f;
    r.Sigma = 1.0e-3f;
    Run_Flags.Eps = 0.01f;
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calculations());
    EXPECT_EQ(ierr, 0);
    // The tolerance is two of the restraint's sigmas, far less than the distance of 1 between the
    // target 9 and the 8 that the data favour.
    EXPECT_NEAR(VALX[1] + 10.0f * VALX[2], 9.0f, 2e-3);
    EXPECT_NEAR(Linear_Restraint_Calculated[0], 9.0f, 2e-2);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Split a listing into lines.
std::vector<std::string> lines_of(const std::string& text) {
    // Only text closed by a newline becomes a line; an unfinished rest is dropped. Empty lines are
    // kept, which the fixed line indexes in the matrix test rely on.
    std::vector<std::string> out;
    std::size_t b = 0;
    for (std::size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(text.substr(b, e - b));
    return out;
}
// Turns colons into blanks so that a row such as "1:25.0 2:30.0" splits into 1, 25, 2, 30.
// std::stod throws on a word that does not begin with a number, so only numeric rows may be
// passed.
std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> v;
    std::string text = line;
    for (char& ch : text)
        if (ch == ':') ch = ' ';
    std::istringstream in(text);
    std::string word;
    while (in >> word) v.push_back(std::stod(word));
    return v;
}

TEST_F(Cycles, MatrixPrintsBeforeTheSolution) {
    for (const int mat : {2, 3}) {
        set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
        Run_Flags.NCY = 1;
        Run_Flags.Mat = mat;
        int ierr = 0, nref = 2;
        Captured_Output io;
        Refinement_Cycles(ierr, nref, calculations());
        // Normal sums of the straight line from cycle 1 (start at zero).
        double sw = 0, swx = 0, swxx = 0, swy = 0, swxy = 0;
        for (int i = 0; i < npts; ++i) {
            // The weight 25 is 1 / 0.2^2. Since both parameters start at zero, the calculated
            // pattern is zero and the vector is built from Y itself.
            const double x = TXV(i, 0), y = Y(i, 0), w = 25.0;
            sw += w, swx += w * x, swxx += w * x * x, swy += w * y, swxy += w * x * y;
        }
        const std::vector<std::string> l = lines_of(io.out());
        // G10.3 keeps three digits, G9.2 two.
        const double digits = mat == 2 ? 5e-2 : 6e-3;
        auto near3 = [digits](double printed, double value) {
            // The absolute term is needed for swx, which is 0 for points symmetric about zero; a
            // purely relative tolerance would then allow no deviation at all.
            return std::fabs(printed - value) <= digits * std::fabs(value) + 1e-3;
        };
        if (mat == 2) {
            ASSERT_EQ(l.size(), 4u);
            EXPECT_EQ(l[1], " => Diagonal of LSQ matrix before inversion at cycle:    1");
            EXPECT_EQ(l[3].substr(0, 4), "  1:");
            const std::vector<double> v = numbers_of(l[3]);
            ASSERT_EQ(v.size(), 4u) << l[3];
            EXPECT_EQ(v[0], 1.0);
            EXPECT_TRUE(near3(v[1], sw)) << l[3];
            EXPECT_EQ(v[2], 2.0);
            EXPECT_TRUE(near3(v[3], swxx)) << l[3];
        } else {
            ASSERT_EQ(l.size(), 10u) << io.out();
            EXPECT_EQ(l[1], " => LSQ matrix and vector before applying restraints and inversion at cycle:    1");
            EXPECT_EQ(l[6], " => LSQ matrix and vector before inversion at cycle:    1");
            // The rows start two lines after each title. No restraints are set, so the blocks
            // before and after applying them must show the same sums.
            for (int block : {3, 8}) {
                const std::vector<double> r1 = numbers_of(l[block]), r2 = numbers_of(l[block + 1]);
                ASSERT_EQ(r1.size(), 3u);
                ASSERT_EQ(r2.size(), 3u);
                EXPECT_EQ(l[block].size(), 10u + 10u + 14u);  // 2 x G10.3 then G14.3
                EXPECT_TRUE(near3(r1[0], sw) && near3(r1[1], swx) && near3(r1[2], swy)) << l[block];
                EXPECT_TRUE(near3(r2[0], swx) && near3(r2[1], swxx) && near3(r2[2], swxy)) << l[block + 1];
            }
        }
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Convergence on the change of Chi2: never in cycle 1, then when Chi2 changes by at
// most 0.001; the convergence pass lists the cycle again with state 123.
TEST_F(Cycles, ConvergenceOnChi2Change) {
    set_up(line, 2, {3.0, 0.5}, {0.0, 0.0}, -5.0, 0.25, 41, 0.2);
    Conv_On_Shifts = 0;
    Cycle_Calculations calc = calculations();
    // The change from cycle 2 to 3 is 0.03 / 39, about 0.0008, and so below the limit, while the
    // one before it is about 11.5. The fourth sum is not reached.
    const std::vector<float> sums = {500.0f, 50.0f, 50.03f, 50.0f};  // Chi2 = sum / 39
    // The convergence pass gets a sum unlike the others, so that the final Chi2 shows whether it
    // was calculated again.
    calc.residual_sum = [&](int, int cycle, int iconv) { return iconv == 123 ? 1.0f : sums[cycle - 1]; };
    int ierr = 0, nref = 2;
    Captured_Output io;
    Refinement_Cycles(ierr, nref, calc);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(results_cycles, (std::vector<int>{1, 2, 3, -3}));
    EXPECT_FLOAT_EQ(GLOBAL_CHI_2, 1.0f / 39.0f);  // recomputed on the convergence pass
    // The counter ends at NCY, 40 here, although the last real cycle was 3.
    EXPECT_EQ(ICYCLE, Run_Flags.NCY);
}

}  // namespace
}  // namespace korvane
