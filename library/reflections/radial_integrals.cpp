/*
 * Evaluates two independent families of radial functions. The Slater integral climbs in n from two
 * closed-form starting values. The spherical Bessel routine takes orders 0 and 1 from sine and
 * cosine, asks the start-order functions how high to begin, recurs downwards and rescales. Those
 * functions solve the envelope for an integer order by the shared secant search.
 */
#include "reflections/radial_integrals.h"

#include <cmath>

namespace odx {

float Slater_Bessel_Integral(int n, int l, float zeta, float s) {
    if (n < -1 || l < 0 || l > n + 1) return 0.0f;
    int fact = 1;
    for (int i = 2; i <= l; ++i) fact *= i;
    const float f = static_cast<float>(fact);
    const float d = zeta * zeta + s * s;
    const float x = 2.0f * s / d;
    const float xl = l == 0 ? 1.0f : std::pow(x, static_cast<float>(l));
    const float below = f * xl / d;  // I(l-1, l)
    if (n == l - 1) return below;
    // Second starting value; for n == l the loop below does not run and this is the result.
    float cur = static_cast<float>(2 * l + 2) * f * xl * zeta / (d * d);  // I(l, l)
    float prev = below;
    for (int k = l; k <= n - 1; ++k) {
        const float next = (2.0f * zeta * static_cast<float>(k + 2) * cur -
                            static_cast<float>((k + l + 2) * (k - l + 1)) * prev) / d;
        prev = cur;
        cur = next;
    }
    return cur;
}

double Bessel_Envelope(int n, double x) {
    return 0.5 * std::log10(6.28 * n) - n * std::log10(1.36 * x / n);
}

namespace {

int secant(double a, int p0, double target) {
    double g0 = Bessel_Envelope(p0, a) - target;
    int p1 = p0 + 5;
    double g1 = Bessel_Envelope(p1, a) - target;
    int p2 = p1;
    for (int it = 0; it < 20; ++it) {
        // Truncation keeps the order an integer, so the search ends when an estimate repeats, or
        // after 20 rounds.
        p2 = static_cast<int>(p1 - (p1 - p0) / (1.0 - g0 / g1));
        if (p2 == p1) break;
        const double g2 = Bessel_Envelope(p2, a) - target;
        p0 = p1;
        g0 = g1;
        p1 = p2;
        g1 = g2;
    }
    return p2;
}

}  // namespace

int Bessel_Start_Order(double x, int mp) {
    const double a = std::fabs(x);
    return secant(a, static_cast<int>(1.1 * a) + 1, mp);
}

int Bessel_Start_Order_Precision(double x, int n, int mp) {
    const double a = std::fabs(x);
    const double e = Bessel_Envelope(n, a);
    const double half = 0.5 * mp;
    // Where order n is still large, the target is mp itself; otherwise it lies mp/2 decades below
    // the size at n. Both add 10 orders of margin.
    if (e <= half) return secant(a, static_cast<int>(1.1 * a) + 1, mp) + 10;
    return secant(a, n, half + e) + 10;
}

void Spherical_Bessel_Functions(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj) {
    nm = n;
    if (n < 0) return;
    const std::size_t size = static_cast<std::size_t>(n) + 1;
    if (sj.size() < size) sj.resize(size, 0.0);
    if (dj.size() < size) dj.resize(size, 0.0);
    if (std::fabs(x) <= 1.0e-30) {
        for (int k = 0; k <= n; ++k) sj[k] = dj[k] = 0.0;
        sj[0] = 1.0;
        if (n >= 1) dj[1] = 1.0 / 3.0;
        return;
    }
    sj[0] = std::sin(x) / x;
    if (n >= 1) sj[1] = (sj[0] - std::cos(x)) / x;
    if (n >= 2) {
        // Saved because the downward loop overwrites both elements with unscaled values.
        const double sa = sj[0];
        const double sb = sj[1];
        int m = Bessel_Start_Order(x, 200);
        if (m < n) {
            // Elements above nm are not computed and keep their previous contents.
            nm = m;
        } else {
            nm = n;
            m = Bessel_Start_Order_Precision(x, n, 15);
        }
        double f0 = 0.0, f1 = 1.0e-100, f = 0.0;
        for (int k = m; k >= 0; --k) {
            f = (2.0 * k + 3.0) * f1 / x - f0;
            if (k <= nm) sj[k] = f;
            f0 = f1;
            f1 = f;
        }
        // Here f and f0 hold unscaled orders 0 and 1. Dividing by the larger one avoids a
        // near-zero ratio: at x = pi, sa is about 0 and sb about 0.318, so order 1 sets the scale.
        const double c = std::fabs(sa) > std::fabs(sb) ? sa / f : sb / f0;
        for (int k = 0; k <= nm; ++k) sj[k] *= c;
    }
    dj[0] = (std::cos(x) - std::sin(x) / x) / x;
    for (int k = 1; k <= nm; ++k) dj[k] = sj[k - 1] - (k + 1.0) * sj[k] / x;
}

}  // namespace odx
