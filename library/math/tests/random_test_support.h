/*
 * Measures how far a sample lies from a distribution and supplies distribution functions to
 * compare with. A test passes its sample to ks_distance or discrete_distance and requires the
 * result to be below ks_critical for the same sample size. The distribution functions come from
 * series, continued fractions and erfc, or from NumericCdf, which integrates any density given up
 * to a constant factor.
 */
#pragma once
// Distribution functions and goodness-of-fit statistics for the tests of the
// random deviates.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace random_test {

// Kolmogorov-Smirnov distance of a sample from a continuous distribution function.
inline double ks_distance(std::vector<double> sample, const std::function<double(double)>& cdf) {
    // Sorts its own copy, as the argument is passed by value. An empty sample gives distance 0.
    std::sort(sample.begin(), sample.end());
    const double n = static_cast<double>(sample.size());
    double d = 0.0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double f = cdf(sample[i]);
        // The empirical function jumps from i/n to (i+1)/n at this value, so both sides count.
        // With n = 2, i = 0 and f = 0.3 the differences are 0.3 and 0.2.
        d = std::max({d, std::fabs(f - i / n), std::fabs((i + 1) / n - f)});
    }
    return d;
}

// Critical distance at the 0.1 % level.
inline double ks_critical(std::size_t n) { return 1.95 / std::sqrt(static_cast<double>(n)); }

// Largest difference between the empirical and the given distribution function of
// a discrete sample, at the integers 0..kmax (pmf(k) given).
inline double discrete_distance(const std::vector<int>& sample, const std::function<double(int)>& pmf, int kmax) {
    // One bin more than 0..kmax collects larger values. They count in the sample size but never
    // enter emp, so too heavy a tail appears as a shortfall at kmax.
    std::vector<double> counts(static_cast<std::size_t>(kmax) + 2, 0.0);
    for (int v : sample) counts[static_cast<std::size_t>(std::clamp(v, 0, kmax + 1))] += 1.0;
    double emp = 0.0, model = 0.0, d = 0.0;
    for (int k = 0; k <= kmax; ++k) {
        emp += counts[static_cast<std::size_t>(k)] / sample.size();
        model += pmf(k);
        d = std::max(d, std::fabs(emp - model));
    }
    return d;
}

// Regularised lower incomplete gamma P(a, x) (series below a + 1, continued fraction above).
inline double gamma_p(double a, double x) {
    if (x <= 0.0) return 0.0;
    const double lg = std::lgamma(a);
    if (x < a + 1.0) {
        // Each term is the one before times x / (a + n). For a = 1 the result reduces to 1 -
        // exp(-x).
        double ap = a, sum = 1.0 / a, del = sum;
        for (int n = 0; n < 1000; ++n) {
            ap += 1.0;
            del *= x / ap;
            sum += del;
            if (std::fabs(del) < std::fabs(sum) * 1e-15) break;
        }
        return sum * std::exp(-x + a * std::log(x) - lg);
    }
    // Lentz's method: c and d carry the ratios of successive numerators and denominators, and the
    // 1e-300 floors keep a vanishing one from causing a division by zero.
    double b = x + 1.0 - a, c = 1.0 / 1e-300, d = 1.0 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < 1e-300) d = 1e-300;
        c = b + an / c;
        if (std::fabs(c) < 1e-300) c = 1e-300;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < 1e-15) break;
    }
    // The fraction yields the upper part, so the lower one is its complement.
    return 1.0 - std::exp(-x + a * std::log(x) - lg) * h;
}

// Regularised incomplete beta I_x(a, b) by its continued fraction.
inline double beta_cf(double a, double b, double x) {
    const double fpmin = 1e-300;
    double qab = a + b, qap = a + 1.0, qam = a - 1.0, c = 1.0, d = 1.0 - qab * x / qap;
    if (std::fabs(d) < fpmin) d = fpmin;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m < 10000; ++m) {
        const int m2 = 2 * m;
        // Each pass applies two coefficients of the fraction, the even one here and the odd one
        // below. Convergence is judged after the second.
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < fpmin) d = fpmin;
        c = 1.0 + aa / c;
        if (std::fabs(c) < fpmin) c = fpmin;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < fpmin) d = fpmin;
        c = 1.0 + aa / c;
        if (std::fabs(c) < fpmin) c = fpmin;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < 1e-15) break;
    }
    return h;
}
inline double beta_i(double a, double b, double x) {
    // The ends are returned directly because log(0) would occur below.
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double bt = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                               b * std::log(1.0 - x));
    // The fraction converges quickly only for x below about the mean, so larger x uses I_x(a, b) =
    // 1 - I_(1-x)(b, a).
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * beta_cf(a, b, x) / a;
    return 1.0 - bt * beta_cf(b, a, 1.0 - x) / b;
}

// Using erfc keeps small lower-tail values accurate, where 1 + erf would cancel.
inline double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

inline double student_t_cdf(double t, double m) {
    const double x = m / (m + t * t);
    // The probability beyond |t| on one side. At t = 0, x is 1 and the tail is 0.5.
    const double tail = 0.5 * beta_i(0.5 * m, 0.5, x);
    return t > 0.0 ? 1.0 - tail : tail;
}

// Distribution function of a density given on [lo, hi], by the trapezoidal rule on a
// fine grid (normalised there).
struct NumericCdf {
    double lo, hi;
    std::vector<double> grid, cum;
    // n steps need n + 1 points. The density must be finite at both ends, since it is evaluated
    // there, and its integral must not be zero.
    NumericCdf(const std::function<double(double)>& density, double lo_, double hi_, int n = 200000)
        : lo(lo_), hi(hi_), grid(n + 1), cum(n + 1, 0.0) {
        const double h = (hi - lo) / n;
        double prev = density(lo);
        grid[0] = lo;
        for (int i = 1; i <= n; ++i) {
            grid[i] = lo + i * h;
            const double cur = density(grid[i]);
            cum[i] = cum[i - 1] + 0.5 * h * (prev + cur);
            prev = cur;
        }
        // The total is the last element and is divided last, so the others are still divided by
        // the full sum. It then becomes 1 itself.
        for (double& c : cum) c /= cum.back();
    }
    double operator()(double x) const {
        if (x <= lo) return 0.0;
        if (x >= hi) return 1.0;
        // Even spacing gives the position without a search: on [0, 200] with 400000 steps, x = 1
        // gives t = 2000. The rest is linear interpolation, and the min below keeps rounding near
        // hi inside the array.
        const double t = (x - lo) / (hi - lo) * (grid.size() - 1);
        const std::size_t i = static_cast<std::size_t>(t);
        const double f = t - i;
        return cum[i] * (1.0 - f) + cum[std::min(i + 1, cum.size() - 1)] * f;
    }
};

}  // namespace random_test
