#include "math/profiles/tof_peak_shapes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace odx {

namespace {

constexpr double c_G = 0.18033688011112042;       // 1/(8 ln 2): sigma^2 = c_G * H^2
constexpr double two_c_G = 0.36067376022224085;
constexpr double two_over_pi = 0.6366197723675814;
constexpr double one_over_pi = 0.3183098861837907;
constexpr double sqrt_pi = 1.7724538509055159;

// exp(E) * f with the exponent split into n nearly equal parts, so that exp(E)
// may exceed the double range while the product does not.
inline double split_exp_product(double E, double f) {
    if (f == 0.0) return 0.0;
    const double nd = std::round(0.003 * E);
    const int n = nd > 1.0 ? (nd < 1.0e6 ? static_cast<int>(nd) : 1000000) : 1;
    if (n == 1) return std::exp(E) * f;
    const double e = std::exp(E / n);
    double p = e * f;
    for (int i = 1; i < n && p != 0.0; ++i) p *= e;
    return p;
}

// exp(E)*erfc(Y) by the asymptotic series of erfc, for Y >= 27.
inline double asymptotic_exp_erfc(double E, double Y) {
    const double t = 2.0 * Y * Y;
    return std::exp(E - Y * Y) / (sqrt_pi * Y) * (1.0 - 1.0 / t + 3.0 / (t * t) - 15.0 / (t * t * t));
}

// exp(E)*erfc'(Y) with the exponents combined, for Y >= 27 where erfc'(Y) alone
// underflows; erfc' is a Gaussian, so this is the same product.
inline double combined_exp_erfc_slope(double E, double Y) { return -1.128379167096 * std::exp(E - Y * Y); }

}  // namespace

double Erfc_dp(double x) {
    const double z = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.5 * z);
    const double r =
        t * std::exp(-z * z - 1.26551223 +
                     t * (1.00002368 +
                          t * (0.37409196 +
                               t * (0.09678418 +
                                    t * (-0.18628806 +
                                         t * (0.27886807 +
                                              t * (-1.13520398 +
                                                   t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
    return x >= 0.0 ? r : 2.0 - r;
}

float Erfc_sp(float x) {
    const float z = std::fabs(x);
    const float t = 1.0f / (1.0f + 0.5f * z);
    const float r =
        t * std::exp(-z * z - 1.26551223f +
                     t * (1.00002368f +
                          t * (0.37409196f +
                               t * (0.09678418f +
                                    t * (-0.18628806f +
                                         t * (0.27886807f +
                                              t * (-1.13520398f +
                                                   t * (1.48851587f + t * (-0.82215223f + t * 0.17087277f)))))))));
    return x >= 0.0f ? r : 2.0f - r;
}

double Erfc_Slope_dp(double x) { return -1.128379167096 * std::exp(-x * x); }

float Erfc_Slope_sp(float x) { return -1.1283792f * std::exp(-x * x); }

namespace {

// exp(z) E1(z) from the even form of its continued fraction,
// 1/(z+1-) 1/(z+3-) 4/(z+5-) 9/(z+7-) ..., evaluated forwards (modified Lentz) until a
// level changes the value by less than 1e-15; false when `levels` levels do not settle
// it (close to the negative real axis, where the fraction converges slowly).
bool e1_forward_fraction(double x, double y, int levels, double& rr, double& ri) {
    double br = x + 1.0, bi = y;
    double den = br * br + bi * bi;
    double dr = br / den, di = -bi / den;
    double cr = 1.0e30, ci = 0.0;
    double hr = dr, hi = di;
    for (int i = 1; i <= levels; ++i) {
        const double an = -static_cast<double>(i) * i;
        br += 2.0;
        // d = 1/(an d + b), c = b + an/c, h = h c d.
        double tr = an * dr + br, ti = an * di + bi;
        den = tr * tr + ti * ti;
        if (den < 1.0e-300) den = 1.0e-300;
        dr = tr / den;
        di = -ti / den;
        den = cr * cr + ci * ci;
        if (den < 1.0e-300) den = 1.0e-300;
        cr = br + an * cr / den;
        ci = bi - an * ci / den;
        const double er = cr * dr - ci * di, ei = cr * di + ci * dr;
        const double nr = hr * er - hi * ei;
        hi = hr * ei + hi * er;
        hr = nr;
        if ((er - 1.0) * (er - 1.0) + ei * ei < 1.0e-30) {
            rr = hr;
            ri = hi;
            return true;
        }
    }
    return false;
}

// Which of the tail-first fraction, the power series and the asymptotic series reaches
// a relative 2e-15 at least cost, and with how many levels or terms, by cells of the upper half plane
// (checked against a 50-digit reference at 25 points of each cell, with a margin).
constexpr int e1_plan_lo = -19;
constexpr int e1_plan_hi = 24;
constexpr short e1_plan[] = {
#include "e1_plan_table.inc"
};
static_assert(sizeof(e1_plan) / sizeof(e1_plan[0]) == (e1_plan_hi - e1_plan_lo + 1) * 2 * 2 * 16);

// k/(k+1)^2, the ratio of consecutive power-series coefficients apart from -z, and
// the products of four consecutive ratios, the step of four interleaved chains.
struct E1_Series_Ratios {
    double q[272];
    double q4[272];
    constexpr E1_Series_Ratios() : q{}, q4{} {
        for (int k = 1; k < 272; ++k) q[k] = k / ((k + 1.0) * (k + 1.0));
        for (int k = 0; k + 4 < 272; ++k) q4[k] = q[k + 1] * q[k + 2] * q[k + 3] * q[k + 4];
    }
};
constexpr E1_Series_Ratios e1_ratios;

// exp(z) E1(z) from the tail-first fraction of `levels` levels: t = k w/(w + k) with
// w = z + t, one quotient per level.
inline std::complex<double> e1_tail_fraction(double x, double y, int levels) {
    double tr = 0.0, ti = 0.0;
    for (int k = levels; k >= 1; --k) {
        const double dk = k;
        const double wr = x + tr, wi = y + ti;
        const double dr = wr + dk;
        const double s = dk / (dr * dr + wi * wi);
        tr = s * (wr * dr + wi * wi);
        ti = s * (wi * dr - wr * wi);
    }
    const double wr = x + tr, wi = y + ti;
    const double inv = 1.0 / (wr * wr + wi * wi);
    return {wr * inv, -wi * inv};
}

// exp(z) E1(z) from at least `terms` terms of the power series of E1, for y > 0.
// The coefficients c_k = -c_(k-1) q_k z run as four chains c_(k+4) = c_k q4_k z^4,
// which the processor overlaps, instead of one chain of dependent products.
inline std::complex<double> e1_power_series(double x, double y, int terms) {
    double cr[4], ci[4], sr[4], si[4];
    cr[0] = 1.0;
    ci[0] = 0.0;
    for (int j = 1; j < 4; ++j) {
        const double q = e1_ratios.q[j];
        cr[j] = -(cr[j - 1] * x - ci[j - 1] * y) * q;
        ci[j] = -(cr[j - 1] * y + ci[j - 1] * x) * q;
    }
    for (int j = 0; j < 4; ++j) {
        sr[j] = cr[j];
        si[j] = ci[j];
    }
    const double z2r = x * x - y * y, z2i = 2.0 * x * y;
    const double z4r = z2r * z2r - z2i * z2i, z4i = 2.0 * z2r * z2i;
    for (int k = 0; k + 3 < terms; k += 4) {
        for (int j = 0; j < 4; ++j) {
            const double q = e1_ratios.q4[k + j];
            const double nr = (cr[j] * z4r - ci[j] * z4i) * q;
            const double ni = (cr[j] * z4i + ci[j] * z4r) * q;
            cr[j] = nr;
            ci[j] = ni;
            sr[j] += nr;
            si[j] += ni;
        }
    }
    const double tr = (sr[0] + sr[1]) + (sr[2] + sr[3]);
    const double ti = (si[0] + si[1]) + (si[2] + si[3]);
    // -gamma - log z + z s, times exp(z).
    const double br = -0.5772156649015328 - 0.5 * std::log(x * x + y * y) + (x * tr - y * ti);
    const double bi = -std::atan2(y, x) + (x * ti + y * tr);
    const double ex = std::exp(x);
    const double er = ex * std::cos(y), ei = ex * std::sin(y);
    return {er * br - ei * bi, er * bi + ei * br};
}

// exp(z) E1(z) from `terms` terms of its asymptotic series, the sum of
// (-1)^k k!/z^(k+1): t_k = -t_(k-1) k/z.
inline std::complex<double> e1_asymptotic(double x, double y, int terms) {
    const double a2 = x * x + y * y;
    const double ir = x / a2, ii = -y / a2;
    double tr = ir, ti = ii, sr = ir, si = ii;
    for (int k = 1; k < terms; ++k) {
        const double nr = -(tr * ir - ti * ii) * k;
        const double ni = -(tr * ii + ti * ir) * k;
        tr = nr;
        ti = ni;
        sr += tr;
        si += ti;
    }
    return {sr, si};
}

// Where the series or the fraction of a cell is long, Taylor expansions about centres
// of its 4 x 2 sub-cells (quarters of the mantissa half of |z|^2, halves of
// the sixteenth of y/(|x|+y)): exp(z0) E1(z0) to 50 digits at each centre, the terms
// that hold 2e-15 over the cell.
struct E1_Centre {
    double x, y, re, im;
};
constexpr int e1_taylor_sub_m = 4, e1_taylor_sub_s = 2;
constexpr short e1_taylor_cell[] = {
#define E1_TAYLOR_CELLS
#include "e1_taylor_table.inc"
#undef E1_TAYLOR_CELLS
};
static_assert(sizeof(e1_taylor_cell) == sizeof(e1_plan));
constexpr unsigned char e1_taylor_terms[] = {
#define E1_TAYLOR_TERMS
#include "e1_taylor_table.inc"
#undef E1_TAYLOR_TERMS
};
constexpr E1_Centre e1_taylor_centre[] = {
#define E1_TAYLOR_CENTRES
#include "e1_taylor_table.inc"
#undef E1_TAYLOR_CENTRES
};
static_assert(sizeof(e1_taylor_centre) / sizeof(e1_taylor_centre[0]) ==
              sizeof(e1_taylor_terms) * e1_taylor_sub_m * e1_taylor_sub_s);

struct E1_Reciprocals {
    double inv[32];
    alignas(16) double inv2[32][2];  // each twice, for both lanes
    constexpr E1_Reciprocals() : inv{}, inv2{} {
        for (int k = 1; k < 32; ++k) inv[k] = inv2[k][0] = inv2[k][1] = 1.0 / k;
    }
};
constexpr E1_Reciprocals e1_reciprocals;

// exp(z) E1(z) = integral of exp(-t)/(z + t) over t > 0: about z0, with u = z0 - z,
// the sum of a_n = ((u/z0)^n - u a_(n-1))/n from a_0 = exp(z0) E1(z0). The rounding
// errors of the recurrence shrink from term to term (|u| < n).
inline std::complex<double> e1_taylor(double x, double y, const E1_Centre& c, int terms) {
    const double ur = c.x - x, ui = c.y - y;
    const double d = 1.0 / (c.x * c.x + c.y * c.y);
    const double rr = (ur * c.x + ui * c.y) * d, ri = (ui * c.x - ur * c.y) * d;
#if defined(__SSE2__)
    // The same operations two lanes at a time, (real, imaginary): p r and u a as
    // products of a duplicated part with a pair, the sign of the real lane's second
    // product flipped (a + (-b) rounds as a - b).
    const __m128d sign_lo = _mm_set_pd(0.0, -0.0);
    const __m128d R = _mm_set_pd(ri, rr), R_swap = _mm_set_pd(rr, ri);
    const __m128d Ur = _mm_set1_pd(ur), Ui = _mm_set1_pd(ui);
    __m128d A = _mm_set_pd(c.im, c.re), S = A, P = _mm_set_pd(0.0, 1.0);
    for (int k = 1; k <= terms; ++k) {
        const __m128d p1 = _mm_mul_pd(_mm_unpacklo_pd(P, P), R);
        const __m128d p2 = _mm_mul_pd(_mm_unpackhi_pd(P, P), R_swap);
        P = _mm_add_pd(p1, _mm_xor_pd(p2, sign_lo));
        const __m128d u1 = _mm_mul_pd(Ur, A);
        const __m128d u2 = _mm_mul_pd(Ui, _mm_shuffle_pd(A, A, 1));
        const __m128d ua = _mm_add_pd(u1, _mm_xor_pd(u2, sign_lo));
        A = _mm_mul_pd(_mm_sub_pd(P, ua), _mm_load_pd(e1_reciprocals.inv2[k]));
        S = _mm_add_pd(S, A);
    }
    return {_mm_cvtsd_f64(S), _mm_cvtsd_f64(_mm_unpackhi_pd(S, S))};
#else
    double ar = c.re, ai = c.im, sr = ar, si = ai, pr = 1.0, pi = 0.0;
    for (int k = 1; k <= terms; ++k) {
        const double npr = pr * rr - pi * ri;
        pi = pr * ri + pi * rr;
        pr = npr;
        const double inv = e1_reciprocals.inv[k];
        const double tr = (pr - (ur * ar - ui * ai)) * inv;
        ai = (pi - (ur * ai + ui * ar)) * inv;
        ar = tr;
        sr += ar;
        si += ai;
    }
    return {sr, si};
#endif
}

// exp(z) E1(z) for y > 0 by the plan above.
inline std::complex<double> e1_upper_half_plane(double x, double y) {
    const double a2 = x * x + y * y;
    // frexp of a normal a2 from its bits: m in [0.5, 1), a2 = m 2^e.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(a2);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    const int e = field - 1022;
    if (e > e1_plan_hi) return e1_tail_fraction(x, y, 4);
    if (e < e1_plan_lo || field == 0) return e1_power_series(x, y, 8);
    const double m = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | (std::uint64_t{1022} << 52));
    const double ax = std::fabs(x);
    const double s16 = 16.0 * (y / (ax + y));
    const int step = std::min(15, static_cast<int>(s16));
    const bool upper = m >= 0.75;
    const int cell = (((e - e1_plan_lo) * 2 + (upper ? 1 : 0)) * 2 + (x < 0.0 ? 1 : 0)) * 16 + step;
    const int block = e1_taylor_cell[cell];
    if (block >= 0) {
        const int mi = std::min(e1_taylor_sub_m - 1,
                                static_cast<int>((m - (upper ? 0.75 : 0.5)) * (4.0 * e1_taylor_sub_m)));
        const int si = std::min(e1_taylor_sub_s - 1, static_cast<int>((s16 - step) * e1_taylor_sub_s));
        return e1_taylor(x, y, e1_taylor_centre[(block * e1_taylor_sub_m + mi) * e1_taylor_sub_s + si],
                         e1_taylor_terms[block]);
    }
    const int code = e1_plan[cell];
    if (code > 0) return e1_tail_fraction(x, y, code);
    return code > -1000 ? e1_power_series(x, y, -code) : e1_asymptotic(x, y, -1000 - code);
}

}  // namespace

// The loops below spell out complex products and quotients in real arithmetic: the
// library calls behind std::complex operators guard against infinities and NaNs,
// which cannot arise here, at several times the cost.
// A single 120-level tail fraction from |z| = 10 (20 near the negative axis) with the
// power series inside falls short of single precision where the fraction settles
// slowly: at -21.5 + 0.01i the value is off by 4e-7 and its imaginary part, which
// gives the Lorentzian, by 2e-4 (3e-7 at -21 + 0.5i). Hence the plan of levels and
// terms by region.
std::complex<double> Exp_Integral_E1(std::complex<double> z) {
    const double x = z.real();
    const double y = z.imag();
    // The profiles' arguments lie in the upper half plane.
    if (y > 0.0 && std::isfinite(x) && std::isfinite(y)) return e1_upper_half_plane(x, y);
    const double a = std::abs(z);
    if (a == 0.0) return {1.0e300, 0.0};
    // In the right half plane from |z| = 2 on, and from |z| = 10 on away from the negative
    // real axis, the forward fraction settles within 60 levels (5 from |z| = 100 on) and
    // holds 1e-14. Within 22 degrees of the negative axis it settles slowly below
    // |z| = 60: from |z| = 40 on the asymptotic series, cut at its smallest term, holds
    // 1e-15 there; closer in, the tail-first fraction or the power series below.
    const bool near_negative_axis = x < 0.0 && std::fabs(y) < 0.4 * -x;
    if (near_negative_axis && a >= 40.0 && a < 60.0 && std::fabs(y) > 1.0e-9) {
        // sum of (-1)^k k!/z^(k+1): t_(k+1) = -t_k (k+1)/z.
        const double ir = x / (a * a), ii = -y / (a * a);
        double tr = ir, ti = ii, sr = 0.0, si = 0.0;
        double last = tr * tr + ti * ti;
        for (int k = 0; k < 80; ++k) {
            sr += tr;
            si += ti;
            const double f = -(k + 1.0);
            const double nr = f * (tr * ir - ti * ii), ni = f * (tr * ii + ti * ir);
            const double m = nr * nr + ni * ni;
            if (m >= last) break;
            tr = nr;
            ti = ni;
            last = m;
        }
        return {sr, si};
    }
    if (((a >= 10.0 && (x > 0.0 || std::fabs(y) > 1.0e-9)) || (a >= 2.0 && x > 0.0)) &&
        !(near_negative_axis && a < 60.0)) {
        double rr = 0.0, ri = 0.0;
        if (e1_forward_fraction(x, y, 60, rr, ri)) return {rr, ri};
    }
    if (a > 10.0 && (x > 0.0 || a >= 20.0)) {
        // Continued fraction, evaluated from its tail: t = k/(1 + k/w) with w = z + t,
        // taken as k w/(w + k), one quotient per level.
        double tr = 0.0, ti = 0.0;
        for (int k = 120; k >= 1; --k) {
            const double dk = k;
            const double wr = x + tr, wi = y + ti;
            const double dr = wr + dk;
            const double s = dk / (dr * dr + wi * wi);
            tr = s * (wr * dr + wi * wi);
            ti = s * (wi * dr - wr * wi);
        }
        const double wr = x + tr, wi = y + ti;
        const double inv = 1.0 / (wr * wr + wi * wi);
        std::complex<double> r(wr * inv, -wi * inv);
        if (x <= 0.0 && std::fabs(y) <= 1.0e-9) {
            r -= std::complex<double>(0.0, 3.141592653589793) * std::exp(z);
        }
        return r;
    }
    // Power series of E1: c_k = -c_(k-1) k z/(k+1)^2.
    double sr = 1.0, si = 0.0, cr = 1.0, ci = 0.0;
    for (int k = 1; k <= 150; ++k) {
        const double dk = k;
        const double mr = -cr * dk, mi = -ci * dk;
        const double q = (dk + 1.0) * (dk + 1.0);
        cr = (mr * x - mi * y) / q;
        ci = (mr * y + mi * x) / q;
        sr += cr;
        si += ci;
        if (cr * cr + ci * ci <= 1.0e-30 * (sr * sr + si * si)) break;
    }
    const std::complex<double> zs(x * sr - y * si, x * si + y * sr);
    return std::exp(z) * (-0.5772156649015328 - std::log(z) + zs);
}

namespace tof_detail {

namespace {

// Q(t) of the rational approximation erfc(y) = t exp(-y^2 + Q(t)), t = 1/(1 + |y|/2).
inline double erfc_exponent(double t) {
    return -1.26551223 +
           t * (1.00002368 +
                t * (0.37409196 +
                     t * (0.09678418 +
                          t * (-0.18628806 +
                               t * (0.27886807 +
                                    t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
}

// exp(u) erfc(Y) where u - Y^2 = E (the same for both exponentials of the shape) and
// eE = exp(E): the exponents combined, so that nothing overflows; u itself is needed
// only for Y < 0, where it is negative.
inline double exp_erfc(double u, double Y, double E, double eE) {
    if (Y >= 27.0) {
        const double t = 2.0 * Y * Y;
        return eE / (sqrt_pi * Y) * (1.0 - 1.0 / t + 3.0 / (t * t) - 15.0 / (t * t * t));
    }
    const double t = 1.0 / (1.0 + 0.5 * std::fabs(Y));
    // Below E = -746 the product underflows: exp(E + Q) with Q <= 0 is 0.
    const double r = E > -746.0 ? t * std::exp(E + erfc_exponent(t)) : 0.0;
    return Y >= 0.0 ? r : 2.0 * std::exp(u) - r;
}

// The Gaussian part: N (exp(u) erfc(y) + exp(v) erfc(z)) with
// u = alpha (alpha s2 + 2 delta)/2, y = (alpha s2 + delta)/w, v and z alike with -beta,
// w = sqrt(2 s2); u - y^2 = v - z^2 = -delta^2/(2 s2). The terms of the shape that do
// not depend on delta come made.
inline double gauss_kernel(double delta, const Back_To_Back_Shape& s, double* derivs) {
    const double alpha = s.alpha, beta = s.beta, N = s.N;
    const double u = 0.5 * alpha * (s.alpha_s2 + 2.0 * delta);
    const double y = (s.alpha_s2 + delta) * s.inv_w;
    const double v = 0.5 * beta * (s.beta_s2 - 2.0 * delta);
    const double z = (s.beta_s2 - delta) * s.inv_w;
    const double E = -(delta * delta) * s.inv_2s2;
    const double eE = E > -746.0 ? std::exp(E) : 0.0;
    const double Pu = exp_erfc(u, y, E, eE);
    const double Pv = exp_erfc(v, z, E, eE);
    const double G = N * (Pu + Pv);
    if (derivs) {
        if (G <= 1.0e-30) {
            for (int i = 0; i < 5; ++i) derivs[i] = 0.0;
        } else {
            // exp(u) erfc'(y) = -2/sqrt(pi) exp(u - y^2), the same for v and z.
            const double D = -1.128379167096 * eE;
            derivs[2] = N * (alpha * Pu - beta * Pv);
            derivs[0] = N * (G * s.two_inv_a2 + s.w * (y * Pu + 0.5 * D));
            derivs[1] = N * (G * s.two_inv_b2 + s.w * (z * Pv + 0.5 * D));
            derivs[3] = 0.5 * N *
                        (alpha * alpha * Pu + beta * beta * Pv +
                         D * s.two_inv_w3 * (s.alpha_s2 + s.beta_s2));
            derivs[4] = 2.0 * derivs[3] * s.sqrt_cG_s2;
        }
    }
    return G;
}

// The shape's Gaussian terms from alpha, beta and sigma^2; those of the derivatives
// only when they are wanted.
void gauss_terms(double alpha, double beta, double sigma2, Back_To_Back_Shape& s, bool derivatives = true) {
    s.alpha = alpha;
    s.beta = beta;
    s.sigma2 = sigma2;
    s.w = std::sqrt(2.0 * sigma2);
    s.N = 0.5 * alpha * beta / (alpha + beta);
    s.alpha_s2 = alpha * sigma2;
    s.beta_s2 = beta * sigma2;
    s.inv_w = 1.0 / s.w;
    s.inv_2s2 = 1.0 / (2.0 * sigma2);
    if (!derivatives) return;
    s.two_inv_a2 = 2.0 / (alpha * alpha);
    s.two_inv_b2 = 2.0 / (beta * beta);
    s.two_inv_w3 = 2.0 / (s.w * s.w * s.w);
    s.sqrt_cG_s2 = std::sqrt(c_G * sigma2);
}

}  // namespace

double back_to_back_gauss(double delta, double alpha, double beta, double sigma2, double* derivs) {
    Back_To_Back_Shape s;
    gauss_terms(alpha, beta, sigma2, s, derivs != nullptr);
    return gauss_kernel(delta, s, derivs);
}

void prepare_back_to_back(double alpha, double beta, double H, double eta, bool lorentzian_on,
                          Back_To_Back_Shape& s) {
    gauss_terms(alpha, beta, c_G * H * H, s);
    s.H = H;
    s.eta = eta;
    s.lorentzian_on = lorentzian_on;
    s.inv_two_cG_H = 1.0 / (two_c_G * H);
}

double back_to_back_pseudo_voigt_at(const Back_To_Back_Shape& s, double delta, double* derivs) {
    const double alpha = s.alpha, beta = s.beta, H = s.H, eta = s.eta, N = s.N;
    double gd[5];
    const double G = gauss_kernel(delta, s, derivs ? gd : nullptr);
    // The Gaussian H derivative from the sigma^2 one: dsigma^2/dH = 2 c_G H.
    const double dGdH = derivs ? two_c_G * H * gd[3] : 0.0;
    if (!s.lorentzian_on) {
        if (derivs) {
            derivs[0] = gd[0];
            derivs[1] = gd[1];
            derivs[2] = gd[2];
            derivs[4] = dGdH;
            derivs[3] = derivs[4] * s.inv_two_cG_H;
            derivs[5] = 0.0;
        }
        return G;
    }
    const std::complex<double> Fp = Exp_Integral_E1({alpha * delta, 0.5 * alpha * H});
    const std::complex<double> Fq = Exp_Integral_E1({-beta * delta, 0.5 * beta * H});
    const double Lp = -two_over_pi * Fp.imag();
    const double Lq = -two_over_pi * Fq.imag();
    const double L = N * (Lp + Lq);
    const double value = (1.0 - eta) * G + eta * L;
    if (derivs) {
        const double Mp = -two_over_pi * Fp.real();
        const double Mq = -two_over_pi * Fq.real();
        const double dLdD = N * (alpha * Lp - beta * Lq);
        const double dLda = N * (L * s.two_inv_a2 + delta * Lp + 0.5 * H * Mp);
        const double dLdb = N * (L * s.two_inv_b2 - delta * Lq + 0.5 * H * Mq);
        const double dLdH = 0.5 * N * (alpha * Mp + beta * Mq);
        derivs[0] = (1.0 - eta) * gd[0] + eta * dLda;
        derivs[1] = (1.0 - eta) * gd[1] + eta * dLdb;
        derivs[2] = (1.0 - eta) * gd[2] + eta * dLdD;
        derivs[4] = (1.0 - eta) * dGdH + eta * dLdH;
        derivs[5] = L - G;
        derivs[3] = derivs[4] * s.inv_two_cG_H;
    }
    return value;
}

double back_to_back_pseudo_voigt(double delta, double alpha, double beta, double H, double eta,
                                 bool lorentzian_on, double* derivs) {
    Back_To_Back_Shape s;
    gauss_terms(alpha, beta, c_G * H * H, s, derivs != nullptr);
    s.H = H;
    s.eta = eta;
    s.lorentzian_on = lorentzian_on;
    if (derivs) s.inv_two_cG_H = 1.0 / (two_c_G * H);
    return back_to_back_pseudo_voigt_at(s, delta, derivs);
}

double moderator_profile(double delta, double w1, double alpha, double beta, double H, double eta,
                         double kappa, double w2, bool lorentzian_on, double* derivs) {
    const double sigma2 = c_G * H * H;
    const double w = std::sqrt(2.0 * sigma2);
    const double lambda = w1 * w2;
    const double lambda2 = lambda * lambda;
    const double R = std::exp(-81.799 / (kappa * lambda2));

    // The t^2 exp(-alpha t) term of the moderator function is built from three
    // exponentials with rates alpha*(1-k), alpha, alpha*(1+k).
    constexpr double k = 0.05;
    constexpr double k2 = k * k;
    const double am = alpha * (1.0 - k);
    const double ap = alpha * (1.0 + k);
    const double g1 = am - beta;
    const double g2 = alpha - beta;
    const double g3 = ap - beta;
    const double N = 0.25 * alpha * (1.0 - k2) / k2;

    // Terms u, v, s, r.
    const double rate[4] = {am, ap, alpha, beta};
    const double rfac = 2.0 * alpha * alpha * beta * k2 / (g1 * g2 * g3);
    const double Nw[4] = {1.0 - R * am / g1, 1.0 - R * ap / g3, -2.0 * (1.0 - R * alpha / g2), R * rfac};

    double Y[4], E[4], P[4];
    double SG = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double a = rate[i];
        Y[i] = (a * sigma2 - delta) / w;
        E[i] = 0.5 * a * (a * sigma2 - 2.0 * delta);
        P[i] = Y[i] >= 27.0 ? asymptotic_exp_erfc(E[i], Y[i]) : split_exp_product(E[i], Erfc_dp(Y[i]));
        SG += Nw[i] * P[i];
    }

    std::complex<double> F[4];
    double Lz[4] = {0.0, 0.0, 0.0, 0.0};
    double SL = 0.0;
    if (lorentzian_on) {
        const std::complex<double> p0(-alpha * delta, 0.5 * alpha * H);
        const std::complex<double> arg[4] = {(1.0 - k) * p0, (1.0 + k) * p0, p0,
                                             std::complex<double>(-beta * delta, 0.5 * beta * H)};
        for (int i = 0; i < 4; ++i) {
            F[i] = Exp_Integral_E1(arg[i]);
            Lz[i] = -two_over_pi * F[i].imag();
            SL += Nw[i] * Lz[i];
        }
    }
    const double value = lorentzian_on ? N * ((1.0 - eta) * SG + eta * SL) : N * SG;
    if (!derivs) return value;

    // Derivatives of the weights with respect to alpha and beta.
    const double g1s = g1 * g1, g2s = g2 * g2, g3s = g3 * g3;
    const double dNa[4] = {R * beta * (1.0 - k) / g1s, R * beta * (1.0 + k) / g3s, -2.0 * R * beta / g2s,
                           -2.0 * R * alpha * beta * k2 *
                               (alpha * alpha * alpha - 3.0 * alpha * beta * beta - k2 * alpha * alpha * alpha +
                                2.0 * beta * beta * beta) /
                               (g1s * g2s * g3s)};
    const double dNb[4] = {-R * am / g1s, -R * ap / g3s, 2.0 * R * alpha / g2s, -(alpha / beta) * dNa[3]};
    // d/dkappa of the weights, apart from the common factor dR/dkappa / R.
    const double kfac = (81.799 / (kappa * kappa * lambda2)) * R;
    const double dNk[4] = {-(am / g1), -(ap / g3), 2.0 * alpha / g2, rfac};
    const double ratefac[3] = {1.0 - k, 1.0 + k, 1.0};

    double sgD = 0.0, sgA = 0.0, sgB = 0.0, sgH = 0.0, sgK = 0.0;
    if (SG > 1.0e-35) {
        double Dd[4];
        for (int i = 0; i < 4; ++i)
            Dd[i] = Y[i] >= 27.0 ? combined_exp_erfc_slope(E[i], Y[i]) : split_exp_product(E[i], Erfc_Slope_dp(Y[i]));
        double s1 = 0.0, s2 = 0.0, h1 = 0.0, h2 = 0.0;
        for (int i = 0; i < 4; ++i) {
            const double a = rate[i];
            s1 += Nw[i] * a * P[i];
            s2 += Nw[i] * Dd[i];
            sgA += dNa[i] * P[i];
            sgB += dNb[i] * P[i];
            h1 += Nw[i] * a * a * P[i];
            h2 += Nw[i] * (a * sigma2 + delta) * Dd[i];
            sgK += dNk[i] * P[i];
        }
        sgD = -s1 - s2 / w;
        double t = 0.0;
        for (int i = 0; i < 3; ++i) t += Nw[i] * ratefac[i] * (Y[i] * P[i] + 0.5 * Dd[i]);
        sgA += w * t;
        sgB += w * Nw[3] * (Y[3] * P[3] + 0.5 * Dd[3]);
        sgH = c_G * H * h1 + two_c_G * H * (1.0 / (w * w * w)) * h2;
        sgK *= kfac;
    }

    double e1, e2, e3, e5, e6, e7;
    if (lorentzian_on) {
        const std::complex<double> c = 1.0 / std::complex<double>(-delta, 0.5 * H);
        double sumN = 0.0, s1 = 0.0, sA = 0.0, sB = 0.0, m1 = 0.0, sK = 0.0;
        for (int i = 0; i < 4; ++i) {
            sumN += Nw[i];
            s1 += Nw[i] * rate[i] * Lz[i];
            sA += dNa[i] * Lz[i];
            sB += dNb[i] * Lz[i];
            m1 += Nw[i] * rate[i] * F[i].real();
            sK += dNk[i] * Lz[i];
        }
        const double slD = -s1 - two_over_pi * c.imag() * sumN;
        for (int i = 0; i < 3; ++i) {
            sA += Nw[i] * ratefac[i] * (-delta * Lz[i] - (H * one_over_pi) * F[i].real());
        }
        sB += Nw[3] * (-delta * Lz[3] - (H * one_over_pi) * F[3].real());
        const double slH = one_over_pi * (-m1 + c.real() * sumN);
        const double slK = kfac * sK;
        e1 = value / alpha + N * ((1.0 - eta) * sgA + eta * sA);
        e2 = N * ((1.0 - eta) * sgB + eta * sB);
        e3 = N * ((1.0 - eta) * sgD + eta * slD);
        e5 = N * ((1.0 - eta) * sgH + eta * slH);
        e6 = N * (SL - SG);
        e7 = N * ((1.0 - eta) * sgK + eta * slK);
    } else {
        e1 = value / alpha + N * sgA;
        e2 = N * sgB;
        e3 = N * sgD;
        e5 = N * sgH;
        e6 = 0.0;
        e7 = N * sgK;
    }
    derivs[0] = e1;
    derivs[1] = e2;
    derivs[2] = e3;
    derivs[3] = e5 / (two_c_G * H);
    derivs[4] = e5;
    derivs[5] = e6;
    derivs[6] = e7;
    return value;
}

}  // namespace tof_detail

void TOF_BackToBack_Gauss(float delta, float alpha, float beta, float sigma2, float& value) {
    value = static_cast<float>(tof_detail::back_to_back_gauss(delta, alpha, beta, sigma2, nullptr));
}

void TOF_BackToBack_Gauss(float delta, float alpha, float beta, float sigma2, float& value,
                          std::array<float, 5>& derivs) {
    double d[5];
    value = static_cast<float>(tof_detail::back_to_back_gauss(delta, alpha, beta, sigma2, d));
    for (int i = 0; i < 5; ++i) derivs[i] = static_cast<float>(d[i]);
}

void TOF_BackToBack_PseudoVoigt(float delta, float alpha, float beta, float H, float eta, float& value) {
    TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, eta, TOF_Lorentzian_On, value);
}

void TOF_BackToBack_PseudoVoigt(float delta, float alpha, float beta, float H, float eta, bool lorentzian_on,
                                float& value) {
    value = static_cast<float>(
        tof_detail::back_to_back_pseudo_voigt(delta, alpha, beta, H, eta, lorentzian_on, nullptr));
}

void TOF_BackToBack_PseudoVoigt(float delta, float alpha, float beta, float H, float eta, float& value,
                                std::array<float, 6>& derivs) {
    double d[6];
    value = static_cast<float>(
        tof_detail::back_to_back_pseudo_voigt(delta, alpha, beta, H, eta, TOF_Lorentzian_On, d));
    for (int i = 0; i < 6; ++i) derivs[i] = static_cast<float>(d[i]);
}

void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta,
                           float kappa, float w2, float& value) {
    TOF_Moderator_Profile(delta, w1, alpha, beta, H, eta, kappa, w2, TOF_Lorentzian_On, value);
}

void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta,
                           float kappa, float w2, float& value, std::array<float, 7>& derivs) {
    TOF_Moderator_Profile(delta, w1, alpha, beta, H, eta, kappa, w2, TOF_Lorentzian_On, value, derivs);
}

void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta, float kappa,
                           float w2, bool lorentzian_on, float& value) {
    value = static_cast<float>(
        tof_detail::moderator_profile(delta, w1, alpha, beta, H, eta, kappa, w2, lorentzian_on, nullptr));
}

void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta, float kappa,
                           float w2, bool lorentzian_on, float& value, std::array<float, 7>& derivs) {
    double d[7];
    value = static_cast<float>(
        tof_detail::moderator_profile(delta, w1, alpha, beta, H, eta, kappa, w2, lorentzian_on, d));
    for (int i = 0; i < 7; ++i) derivs[i] = static_cast<float>(d[i]);
}

}  // namespace odx
