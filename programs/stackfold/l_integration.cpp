// Integration of the intensity along a rod (h, k): 16-point Gauss-Legendre quadrature
// with the layer form factors computed at three points and interpolated at the others,
// and its adaptive form.
#include <algorithm>
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {

// Abscissas z_k (ascending) and weights of the 16-point rule on [-1, 1].
constexpr std::array<double, 8> glq_z{0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                      0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                      0.9445750230732326, 0.9894009349916499};
constexpr std::array<double, 8> glq_w{0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                      0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                      0.0622535239386479, 0.0271524594117541};

// Points and form factors of the interval in hand, shared between GLQ16 and APPR_F and overwritten
// by each call of GLQ16.
std::array<double, 16> abscissa{};
std::array<std::array<cplx, max_layer_types>, 16> point_forms{};

// Neville's interpolation through m points (m at most 3); ok false on a zero denominator.
void POLINT(std::span<const double> xa, std::span<const cplx> ya, int m, double x, cplx& y, cplx& dy, bool& ok) {
    ok = true;
    std::array<cplx, 3> c{}, d{};
    // ns becomes the index of the sample nearest to x, where the interpolation starts; on a tie
    // the first one is kept.
    int ns = 0;
    double dif = std::abs(x - xa[0]);
    for (int i = 0; i < m; ++i) {
        const double dift = std::abs(x - xa[std::size_t(i)]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[std::size_t(i)] = ya[std::size_t(i)];
        d[std::size_t(i)] = ya[std::size_t(i)];
    }
    y = ya[std::size_t(ns)];
    // From here on ns marks the position in the tableau and may reach -1. With m = 3 and ns = 1 at
    // the start, ns is 0 here, the first pass adds d[0] and lowers it to -1, and the second adds
    // c[0].
    --ns;
    for (int o = 1; o < m; ++o) {
        for (int i = 0; i < m - o; ++i) {
            const double ho = xa[std::size_t(i)] - x;
            const double hp = xa[std::size_t(i + o)] - x;
            const cplx w = c[std::size_t(i + 1)] - d[std::size_t(i)];
            // x cancels in this difference, so it is zero only when two sample abscissas coincide.
            double den = ho - hp;
            if (den == 0.0) {
                rt::write(6, "(1x,a)", "ERROR: Zero denominator in POLINT.");
                ok = false;
                return;
            }
            const cplx q = w / den;
            d[std::size_t(i)] = hp * q;
            c[std::size_t(i)] = ho * q;
        }
        // With 0-based ns, the 1-based test 2 ns < m - o reads 2 (ns + 1) < m - o.
        if (2 * (ns + 1) < m - o) {
            dy = c[std::size_t(ns + 1)];
        } else {
            dy = d[std::size_t(ns)];
            --ns;
        }
        y += dy;
    }
}

// Form factors at every abscissa: the m samples (at abscissas sample_at) copied, the
// others interpolated layer type by layer type.
void APPR_F(std::span<const int> sample_at, int m, int n, bool& ok) {
    ok = true;
    std::array<double, 3> xa{};
    for (int q = 0; q < m; ++q) xa[std::size_t(q)] = abscissa[std::size_t(sample_at[std::size_t(q)])];
    std::array<cplx, 3> ya{};
    for (int i = 0; i < 16; ++i) {
        // The samples keep their exact values. They are also read again for every other point, so
        // they must not be overwritten.
        if (std::find(sample_at.begin(), sample_at.begin() + m, i) != sample_at.begin() + m) continue;
        for (int t = 0; t < n; ++t) {
            for (int q = 0; q < m; ++q) ya[std::size_t(q)] = point_forms[std::size_t(sample_at[std::size_t(q)])][std::size_t(t)];
            cplx y, dy;
            POLINT(xa, ya, m, abscissa[std::size_t(i)], y, dy, ok);
            if (!ok) {
                rt::write(6, "(1x,a)", "POLINT returned an error to APPR_F.");
                return;
            }
            point_forms[std::size_t(i)][std::size_t(t)] = y;
        }
    }
}

void write_hk_line(int h, int k, double l0, double l1) {
    rt::write(6, "(1x,a,i4,a,i4,a,g12.5,a,g12.5)", "h = ", h, ", k = ", k, ", l0 = ", l0, ", l1 = ", l1);
}

}  // namespace

// Returns the integral from l0 to l1 without the polarisation factor that PNTINT applies.
// Prepare_Rod and Calc_HK_Pair_Factors must have been run for this h and k. A reversed interval is
// an error, an empty one gives 0 with ok true.
double GLQ16(int h, int k, double l0, double l1, bool& ok) {
    const Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    if (l1 < l0) {
        ok = false;
        rt::write(6, "(1x,a)", "GLQ16: Illegal integration interval!");
        write_hk_line(h, k, l0, l1);
        return 0.0;
    }
    ok = true;
    if (l1 == l0) return 0.0;
    const double s = 0.5 * (l1 - l0);
    const double c = l0 + s;
    for (int i = 0; i < 8; ++i) {
        // Fills the abscissas in ascending order, lower half mirrored. For the interval 0 to 2,
        // index 0 is about 0.011, 7 is 0.905, 8 is 1.095 and 15 is 1.989.
        abscissa[std::size_t(i)] = c - s * glq_z[std::size_t(7 - i)];
        abscissa[std::size_t(8 + i)] = c + s * glq_z[std::size_t(i)];
    }
    const double x1 = abscissa[0], x8 = abscissa[7], x16 = abscissa[15];
    // The h and k part of q2 is constant along the rod, so only the l term is added at each point.
    const double hk2 = m.a0 * double(h * h) + m.b0 * double(k * k) + m.d0 * double(h * k);
    auto exact = [&](int i) {
        const double l = abscissa[std::size_t(i)];
        Layer_Form_Factors(std::span<cplx>(point_forms[std::size_t(i)].data(), std::size_t(n)), hk2 + m.c0 * l * l, l);
    };
    // Interpolation divides by the distances between the three samples. When the interval is so
    // narrow that they nearly coincide, the form factors of the first point are used for all 16.
    if (std::abs(x8 - x1) >= 1.0e-14 && std::abs(x16 - x8) >= 1.0e-14 && std::abs(x16 - x1) >= 1.0e-14) {
        exact(0);
        exact(7);
        exact(15);
        // Lowest point, the one just below the centre and the highest: 3 of the 16 points are
        // computed exactly and 13 interpolated.
        constexpr std::array<int, 3> samples{0, 7, 15};
        APPR_F(samples, 3, n, ok);
        if (!ok) {
            rt::write(6, "(1x,a)", "GLQ16: ERROR returned from APPR_F");
            write_hk_line(h, k, l0, l1);
            return 0.0;
        }
    } else {
        exact(0);
        for (int i = 1; i < 16; ++i) point_forms[std::size_t(i)] = point_forms[0];
    }
    std::array<double, 16> I{};
    bool all_ok = true;
    for (int step = 0; step < 8; ++step) {
        for (int i : {step, 15 - step}) {
            bool pok = true;
            const std::span<const cplx> f(point_forms[std::size_t(i)].data(), std::size_t(n));
            // Only the form factors are interpolated; the intensity itself is evaluated in full at
            // each of the 16 points.
            I[std::size_t(i)] = m.recursive ? INTENS(f, h, k, abscissa[std::size_t(i)], pok)
                                            : INTEN2(f, h, k, abscissa[std::size_t(i)], pok);
            if (!pok) {
                I[std::size_t(i)] = 0.0;
                all_ok = false;
            }
        }
    }
    double sum = 0.0;
    // Index q counts outwards from the centre, so weight q belongs to points 7 - q and 8 + q.
    for (int q = 0; q < 8; ++q) sum += glq_w[std::size_t(q)] * (I[std::size_t(7 - q)] + I[std::size_t(8 + q)]);
    // A failed solve at any of the 16 points is reported, not only at the last one.
    ok = all_ok;
    return s * sum;
}

// Compares the estimate for an interval with the sum over its two halves and keeps splitting until
// they agree. It works from left to right: the left half is treated next while the right half
// waits on the stack.
double AGLQ16(int h, int k, double l0, double l1, bool& ok) {
    constexpr int max_pending = 66;
    // Each waiting interval takes three entries: upper end, lower end and its estimate.
    std::array<double, 3 * max_pending> stack{};
    int pending = 0;
    double S0 = GLQ16(h, k, l0, l1, ok);
    double lo = l0, hi = l1;
    auto fail = [&](double a, double b) {
        rt::write(6, "(1x,a)", "GLQ16 returned an error to AGLQ16.");
        rt::write(6, "(3x,a,i3,a,i3,a,g12.5,a,g12.5)", "at: h = ", h, " k = ", k, " l1 = ", a, " l2 = ", b);
        return 0.0;
    };
    if (!ok) return fail(l0, l1);
    double total = 0.0;
    while (true) {
        const double mid = 0.5 * (lo + hi);
        const double S1 = GLQ16(h, k, lo, mid, ok);
        if (!ok) return fail(lo, mid);
        const double S2 = GLQ16(h, k, mid, hi, ok);
        if (!ok) return fail(lo, mid);
        const double S12 = S1 + S2;
        // The tolerance is 5.0e-4 absolute for small integrals and relative above 1: a sum of 100
        // may differ by 0.05.
        if (std::abs(S12 - S0) > std::max(5.0e-4, 5.0e-4 * std::abs(S12))) {
            if (pending == max_pending) {
                rt::write(6, "(1x,a)", "Stack overflow in AGLQ16.");
                ok = true;
                return 0.0;
            }
            stack[std::size_t(3 * pending)] = hi;
            stack[std::size_t(3 * pending + 1)] = mid;
            stack[std::size_t(3 * pending + 2)] = S2;
            ++pending;
            // The left half becomes the current interval and S1 is already its estimate, so each
            // further step needs only two quadratures.
            hi = mid;
            S0 = S1;
            continue;
        }
        total += S12;
        if (pending == 0) return total;
        --pending;
        // The latest interval pushed adjoins the one just finished, so the accepted pieces cover
        // the range without gaps.
        hi = stack[std::size_t(3 * pending)];
        lo = stack[std::size_t(3 * pending + 1)];
        S0 = stack[std::size_t(3 * pending + 2)];
    }
}

}  // namespace stackfold
