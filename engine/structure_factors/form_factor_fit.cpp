/*
 * Fits a sum of Gaussians plus a constant to scattering-factor points by least squares and stores
 * the resulting coefficients in a species record. A wrapper picks the pattern's point list; the
 * fit proper copies the points into shared work arrays, sets the point count, and starts from the
 * values 1, 2, 3 and so on. A few variable-metric steps in single precision come first, then
 * damped Gauss-Newton steps in double precision that accept only decreases. The residual, the
 * gradient and both minimisers read the points and their count from that shared state, so it must
 * be filled before they are called, and two fits cannot run at once.
 */
#include "structure_factors/form_factor_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/pattern_records.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// The fit never frees more parameters than there are points, nor more than nine. The value follows
// Fit_Point_Count, so it changes as soon as a new point set is loaded.
int free_parameters() { return std::min(Fit_Point_Count, 9); }
// Rounds up, so an odd count gives a last term with an amplitude but no free exponent. Five points
// give 3 terms: two Gaussians from p[0] to p[3], and p[4] as a constant because p[5] stays 0.
int model_terms() { return (free_parameters() + 1) / 2; }

bool finite(float x) { return std::isfinite(x); }

// Damped Gauss-Newton (Levenberg-Marquardt) refinement of the free parameters in
// double precision, from the point the variable-metric steps reached: those few steps
// stop far from the minimum of a sum of Gaussians, and the stored coefficients would
// give wrong scattering factors (tabulated O, C, Fe, Cu2+, Ba, U curves missed by 0.5 to
// 11.6 electrons, f(0) of U 80.4 for 92.0, a negative first amplitude for O).
void Polish_Fit(std::array<float, 10>& pf) {
    const int P = free_parameters(), T = model_terms(), N = Fit_Point_Count;
    if (P == 0) return;
    std::array<double, 10> p{};
    for (int i = 0; i < 10; ++i) p[i] = pf[i];
    // Fills r with observed minus model values and returns their sum of squares. The caller keeps
    // separate vectors for the current and the trial point, so a rejected trial leaves the current
    // residuals intact.
    const auto residuals = [&](const std::array<double, 10>& x, std::vector<double>& r) {
        double F = 0.0;
        r.assign(static_cast<std::size_t>(N), 0.0);
        for (int k = 0; k < N; ++k) {
            double m = 0.0;
            for (int i = 0; i < T; ++i) m += x[2 * i] * std::exp(-x[2 * i + 1] * Fit_Work_Squares[k]);
            r[k] = Fit_Work_Values[k] - m;
            F += r[k] * r[k];
        }
        return F;
    };
    std::vector<double> r, rt;
    double F = residuals(p, r);
    // Damping relative to the diagonal of J^T J: a large value gives short, gradient-like steps, a
    // small one nearly pure Gauss-Newton steps. It carries over from one iteration to the next.
    double mu = 1.0e-3;
    for (int it = 0; it < 2000 && std::isfinite(F); ++it) {
        // Normal equations J^T J and J^T r of the free parameters.
        double JJ[10][10] = {}, Jr[10] = {};
        for (int k = 0; k < N; ++k) {
            const double q = Fit_Work_Squares[k];
            double J[10] = {};
            for (int i = 0; i < T; ++i) {
                const double e = std::exp(-p[2 * i + 1] * q);
                J[2 * i] = e;
                // The exponent of a closing constant term is not free, so its column is left out;
                // the system has exactly P unknowns. The derivatives are those of the model, not
                // of the residual, which is why the solution is added to p.
                if (2 * i + 1 < P) J[2 * i + 1] = -p[2 * i] * q * e;
            }
            for (int i = 0; i < P; ++i) {
                Jr[i] += J[i] * r[k];
                for (int j = 0; j < P; ++j) JJ[i][j] += J[i] * J[j];
            }
        }
        bool improved = false;
        // The normal equations stay the same during these tries; only the damping grows. If 30
        // tries bring no decrease, the current point is kept and the refinement ends. This is also
        // the exit for an exact fit, since no sum of squares falls below 0.
        for (int tries = 0; tries < 30 && !improved; ++tries) {
            double M[10][11] = {};
            for (int i = 0; i < P; ++i) {
                for (int j = 0; j < P; ++j) M[i][j] = JJ[i][j];
                // A parameter without influence on the model has a zero diagonal; the substitute
                // 1.0 still gives it damping, so that its row does not make the matrix singular.
                M[i][i] += mu * (JJ[i][i] > 0.0 ? JJ[i][i] : 1.0);
                M[i][P] = Jr[i];
            }
            // Gaussian elimination with partial pivoting.
            bool singular = false;
            for (int c = 0; c < P && !singular; ++c) {
                int piv = c;
                for (int i = c + 1; i < P; ++i)
                    if (std::abs(M[i][c]) > std::abs(M[piv][c])) piv = i;
                if (std::abs(M[piv][c]) < 1.0e-300) singular = true;
                else {
                    for (int j = 0; j <= P; ++j) std::swap(M[c][j], M[piv][j]);
                    for (int i = c + 1; i < P; ++i) {
                        const double f = M[i][c] / M[c][c];
                        for (int j = c; j <= P; ++j) M[i][j] -= f * M[c][j];
                    }
                }
            }
            std::array<double, 10> x = p;
            if (!singular) {
                double dx[10] = {};
                for (int i = P - 1; i >= 0; --i) {
                    double v = M[i][P];
                    for (int j = i + 1; j < P; ++j) v -= M[i][j] * dx[j];
                    dx[i] = v / M[i][i];
                }
                for (int i = 0; i < P; ++i) x[i] += dx[i];
                const double Ft = residuals(x, rt);
                // Only a strictly smaller, finite sum is accepted. A trial whose exponentials
                // overflow is thus rejected like any uphill one, and the next try is shorter.
                if (std::isfinite(Ft) && Ft < F) {
                    improved = true;
                    const bool done = F - Ft <= 1.0e-14 * F;
                    p = x;
                    r = rt;
                    F = Ft;
                    mu = std::max(mu * 0.3, 1.0e-12);
                    // Setting the counter to its limit ends the outer loop once the relative gain
                    // is 1e-14 or less; the continue below skips the increase of mu that is meant
                    // for rejected trials.
                    if (done) it = 2000;
                    continue;
                }
            }
            mu *= 10.0;
        }
        if (!improved) break;
    }
    // Entries from P on are not written back, so they keep the values they came with.
    for (int i = 0; i < P; ++i) pf[i] = static_cast<float>(p[i]);
}

}  // namespace

void Form_Factor_Fit_Residual(const std::array<float, 10>& p, float& F) {
    const int T = model_terms();
    F = 0.0f;
    for (int k = 0; k < Fit_Point_Count; ++k) {
        float m = 0.0f;
        for (int i = 0; i < T; ++i) m += p[2 * i] * std::exp(-p[2 * i + 1] * Fit_Work_Squares[k]);
        const float r = Fit_Work_Values[k] - m;
        F += r * r;
    }
}

// With r = f - m, the amplitude derivative is -2 r e, and the exponent derivative is +2 a r q e,
// because the model itself falls with b by a q e.
void Form_Factor_Fit_Gradient(const std::array<float, 10>& p, std::array<float, 10>& g) {
    const int T = model_terms(), P = free_parameters();
    g.fill(0.0f);
    for (int k = 0; k < Fit_Point_Count; ++k) {
        const float q = Fit_Work_Squares[k];
        float m = 0.0f;
        for (int i = 0; i < T; ++i) m += p[2 * i] * std::exp(-p[2 * i + 1] * q);
        const float r = Fit_Work_Values[k] - m;
        for (int i = 0; i < T; ++i) {
            const float e = std::exp(-p[2 * i + 1] * q);
            g[2 * i] += -2.0f * r * e;
            g[2 * i + 1] += 2.0f * p[2 * i] * r * q * e;
        }
    }
    for (int i = P; i < 10; ++i) g[i] = 0.0f;   // also keeps the constant term's exponent at 0
}

void Minimise_Variable_Metric(std::array<float, 10>& p, int iterations, int n) {
    // The vectors and H hold 10 entries: a larger n would index past them, a negative one
    // before them; with none free there is nothing to move.
    n = std::clamp(n, 0, 10);
    if (iterations <= 0 || n == 0) return;
    float F = 0.0f;
    std::array<float, 10> g{}, gt{}, d{}, pt{}, s{}, y{}, Hy{};
    std::array<std::array<float, 10>, 10> H{};
    for (int i = 0; i < 10; ++i) H[i][i] = 1.0f;
    Form_Factor_Fit_Residual(p, F);
    Form_Factor_Fit_Gradient(p, g);
    // Scalar product over the first n entries only, the ones that the minimiser moves.
    const auto dot = [n](const std::array<float, 10>& a, const std::array<float, 10>& b) {
        float x = 0.0f;
        for (int i = 0; i < n; ++i) x += a[i] * b[i];
        return x;
    };
    for (int it = 0; it < iterations; ++it) {
        for (int i = 0; i < n; ++i) {
            d[i] = 0.0f;
            for (int j = 0; j < n; ++j) d[i] += H[i][j] * g[j];
        }
        // The search direction is -d, so this is the slope of F along it; H starts as the unit
        // matrix, which makes the first direction steepest descent.
        const float delta0 = -dot(g, d);
        if (delta0 == 0.0f || !finite(delta0)) return;   // at a stationary point
        // Trial length that would bring a parabola with this slope and minimum 0 to its bottom,
        // capped at 1. For F = 3 and a slope of -12 it is 6 / 12 = 0.5.
        const float lambda = std::min(std::abs(2.0f * F / delta0), 1.0f);
        if (!(lambda > 0.0f)) return;
        for (int i = 0; i < n; ++i) pt[i] = p[i] - lambda * d[i];
        for (int i = n; i < 10; ++i) pt[i] = p[i];
        float Ft = 0.0f;
        Form_Factor_Fit_Gradient(pt, gt);
        Form_Factor_Fit_Residual(pt, Ft);
        const float deltat = -dot(gt, d);
        // One cubic interpolation along the line.
        const float z = 3.0f * std::abs(F - Ft) / lambda + delta0 + deltat;
        const float w2 = z * z - delta0 * deltat;
        if (!(w2 >= 0.0f) || !finite(w2)) return;
        const float w = std::sqrt(w2);
        const float den = deltat - delta0 + 2.0f * w;
        if (den == 0.0f || !finite(den)) return;
        // With slopes -2 and 2 at the two ends, equal sums and lambda = 1, z is 0, w is 2, den is
        // 8 and alpha is 1 - 4 / 8 = 0.5, the midpoint.
        const float alpha = lambda * (1.0f - (deltat + w - z) / den);
        if (!finite(alpha)) return;
        std::array<float, 10> np = p, ng{};
        for (int i = 0; i < n; ++i) {
            s[i] = -alpha * d[i];
            np[i] = p[i] + s[i];
        }
        float nF = 0.0f;
        Form_Factor_Fit_Gradient(np, ng);
        Form_Factor_Fit_Residual(np, nF);
        if (!finite(nF)) return;
        // The change of gradient needs the old g, so it is formed before the new point replaces
        // the current one. The new point needs only a finite sum; it is not compared with F.
        for (int i = 0; i < n; ++i) y[i] = ng[i] - g[i];
        p = np;
        g = ng;
        F = nF;
        // Davidon-Fletcher-Powell update of the inverse Hessian.
        for (int i = 0; i < n; ++i) {
            Hy[i] = 0.0f;
            for (int j = 0; j < n; ++j) Hy[i] += H[i][j] * y[j];
        }
        // Both scalars are divisors in the update of H. When one is zero or not finite the routine
        // stops, with the new point already stored in p.
        const float sy = dot(s, y), yHy = dot(y, Hy);
        if (sy == 0.0f || yHy == 0.0f || !finite(sy) || !finite(yHy)) return;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) H[i][j] += s[i] * s[j] / sy - Hy[i] * Hy[j] / yHy;
    }
}

void Fit_Form_Factor_Points(std::span<const std::array<float, 2>> points, std::array<float, 10>& c) {
    // The work arrays hold Max_Fit_Points points: more would be written past them.
    const int N = std::clamp(static_cast<int>(points.size()), 0, Max_Fit_Points);
    // Has to be set before free_parameters() is called below, and before either minimiser runs,
    // since they take the number of points from here.
    Fit_Point_Count = N;
    for (int k = 0; k < N; ++k) {
        Fit_Work_Squares[k] = points[k][0] * points[k][0];
        Fit_Work_Values[k] = points[k][1];
    }
    const int P = free_parameters();
    std::array<float, 10>& p = Fit_Parameters;
    // Fixed entries start at 0 and stay there: their gradient is 0, so the minimiser does not move
    // them and their rows of H remain those of the unit matrix.
    for (int i = 0; i < 10; ++i) p[i] = i < P ? static_cast<float>(i + 1) : 0.0f;
    Minimise_Variable_Metric(p, 3, 10);
    Polish_Fit(p);
    // Keeps the second amplitude from being stored as zero. With two points or fewer it is not
    // free, so it ends as -1e-6 and also enters the sum in c[9].
    if (std::abs(p[2]) <= 1.0e-10f) p[2] = -1.0e-6f;
    for (int i = 0; i < 9; ++i) c[i] = p[i];
    // At s = 0 each exponential is 1, so f(0) is the sum of the amplitudes and the constant.
    c[9] = p[0] + p[2] + p[4] + p[6] + p[8];
}

// Pattern and species count from 1. The points are read from the pattern's record, while the ten
// values go to the species table of the same pattern.
void Fit_Form_Factor_Coefficients(int species, int point_count, int pattern) {
    const Pattern_Record& pr = Pattern_Records[static_cast<std::size_t>(pattern - 1)];
    // The pattern's list holds the 59 points the reader accepts: a count of 60 or more would
    // read past its end, a negative one would make an invalid span.
    const int n = std::clamp(point_count, 0, Max_Scattering_Table_Points);
    std::array<float, 10> c{};
    Fit_Form_Factor_Points(std::span<const std::array<float, 2>>(pr.Scattering_Pairs.data(), static_cast<std::size_t>(n)), c);
    Chemical_Species& sp = Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)].Species[static_cast<std::size_t>(species - 1)];
    std::copy(c.begin(), c.end(), sp.Form.begin());
}

}  // namespace korvane
