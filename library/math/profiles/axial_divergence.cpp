#include "math/profiles/axial_divergence.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <mutex>

// The eight-wide node sums are compiled by GCC on x86-64 (its target pragmas); other
// compilers take the node-by-node loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define ODX_AXIAL_AVX2 1
#endif

namespace odx {

namespace {

constexpr double pi_dp = 3.141592653589793;
constexpr double deg_to_rad_dp = pi_dp / 180.0;
constexpr float pi_sp = 3.1415927f;
constexpr float half_pi_sp = 1.5707964f;

// Weight of the axial-divergence function at a node angle, from its cosine.
struct NodeWeight {
    float W;
    float inv_c;  // |1/cos 2phi|
    float g;      // |cos 2theta0| / sqrt(cos^2 2phi - cos^2 2theta0)
    float abs_c;  // |cos 2phi|
};

inline NodeWeight node_weight(float two_phi, const Axial_Cache_Type& c, float c0sq, float abs_c0, float min_jk,
                              float infl_span) {
    float cs = static_cast<float>(std::cos(static_cast<double>(two_phi) * deg_to_rad_dp));
    if (std::fabs(cs) < 1.0e-15f) cs = 1.0e-15f;
    const float csq = cs * cs;
    const float g = csq > c0sq ? abs_c0 / std::sqrt(csq - c0sq) : 0.0f;
    const float inv_c = std::fabs(1.0f / cs);
    NodeWeight nw;
    nw.inv_c = inv_c;
    nw.g = g;
    nw.abs_c = std::fabs(cs);
    // Between the inflection and the peak the weight is 2 min(J,K) / (h cos 2phi).
    if (std::fabs(two_phi - c.two_phi_min) > infl_span) {
        nw.W = inv_c * 2.0f * min_jk * g;
    } else {
        nw.W = inv_c * (g * c.E - 1.0f);
    }
    return nw;
}

inline float pseudo_voigt(float delta, float eta, float H) {
    float g = 0.0f;
    if (std::fabs(delta) / H <= 6.0f) {
        const float t = 1.6651093f * delta / H;
        g = (0.93943727f / H) * std::exp(-t * t);
    }
    const float lz = 0.63661975f * H / (4.0f * delta * delta + H * H);
    return (1.0f - eta) * g + eta * lz;
}

void fill_nodes(Axial_Cache_Type& c);
void ensure_rule(int i);

// Set-up of the weight function for a peak; reused while no key value (position, S_L,
// D_L) has moved by more than 1e-6 and the pair rule is the same.
void set_up(Axial_Cache_Type& c, float two_theta0, float S_L, float D_L, bool halves) {
    if (c.valid && !c.plain && c.halves == halves && Axial_Key_Within(c, two_theta0, S_L, D_L)) {
        // The nodes span the range from the lower end to the peak as it now stands.
        if (std::bit_cast<std::uint32_t>(c.node_two_theta0) != std::bit_cast<std::uint32_t>(two_theta0)) {
            c.node_two_theta0 = two_theta0;
            fill_nodes(c);
        }
        return;
    }
    c.valid = true;
    c.plain = false;
    c.two_theta0 = two_theta0;
    c.node_two_theta0 = two_theta0;
    c.S_L = S_L;
    c.D_L = D_L;
    c.halves = halves;

    const double r0d = static_cast<double>(two_theta0) * deg_to_rad_dp;
    const float r0 = static_cast<float>(r0d);
    const float c0 = static_cast<float>(std::cos(r0d));
    c.cos_two_theta0 = c0;

    float J, K;
    if (halves) {
        J = (S_L - D_L) / 2.0f;
        K = (S_L + D_L) / 2.0f;
    } else {
        J = S_L;
        K = D_L;
    }
    const float E = J + K;
    c.J = J;
    c.K = K;
    c.E = E;
    const bool equal = std::fabs(J - K) < 1.0e-5f;

    // Inflection: where h(phi) = |J - K|.
    const float ci = c0 * std::sqrt(1.0f + (J - K) * (J - K));
    float ai, infl;
    if (std::fabs(ci) <= 1.0f && std::fabs(c0) < std::fabs(ci)) {
        ai = std::acos(ci);
        infl = 57.29578f * ai;
    } else {
        ai = two_theta0 * 0.017453292f;
        infl = two_theta0;
    }
    c.cos_infl = static_cast<float>(std::cos(static_cast<double>(ai)));
    if (std::fabs(J) <= 1.0e-6f || std::fabs(K) <= 1.0e-6f || equal) {
        infl = two_theta0;
        ai = two_theta0 * 0.017453292f;
    }
    c.two_phi_infl = infl;

    // Lower end: where h(phi) = J + K.
    const float cm = c0 * std::sqrt(1.0f + E * E);
    float amin, phimin;
    if (std::fabs(cm) <= 1.0f) {
        amin = std::acos(cm);
        phimin = 57.29578f * amin;
    } else if (cm > 0.0f) {
        amin = 0.0f;
        phimin = 0.0f;
    } else {
        amin = pi_sp;
        phimin = 180.0f;
    }
    c.two_phi_min = phimin;

    const float l = Axial_Weight_Integral(amin, r0);
    const float V = 0.5f / K;
    if (!equal) {
        const float h = Axial_Weight_Integral(ai, r0);
        c.L = E * V * (h - l) - 2.0f * V * (Secant_Half_Integral(ai) - Secant_Half_Integral(amin)) +
              (std::min(J, K) / K) * (half_pi_sp - h);
        const float p = V * (h - l);
        const float q = V * (pi_sp - l - h);
        if (J > K) {
            c.LJ = p;
            c.LK = q - 2.0f * V * c.L;
        } else {
            c.LJ = q;
            c.LK = p - 2.0f * V * c.L;
        }
    } else {
        c.L = (half_pi_sp - l) - 2.0f * V * (Secant_Half_Integral(r0) - Secant_Half_Integral(amin));
        c.LJ = V * (half_pi_sp - l);
        c.LK = c.LJ - 2.0f * V * c.L;
    }

    // Order of the rule from the width of the range in millidegrees. Above 90 degrees
    // the lower end lies past the peak, so the magnitude of the range is taken.
    const float W = std::trunc(1000.0f * std::fabs(two_theta0 - phimin));
    int i = 13;
    for (int k = 0; k < 14; ++k) {
        if (W <= static_cast<float>(Quadrature_Sizes[k])) {
            i = k;
            break;
        }
    }
    ensure_rule(i);
    c.order = Quadrature_Sizes[i];
    c.half_order = c.order / 2;
    c.offset_less_half = Quadrature_Offsets[i] - c.half_order;
    fill_nodes(c);
    if (c.L <= 1.0e-6f) c.L = 1.0f;
}

// Node loop of one point: the profile value and, when asked, the derivative sums.
struct PointSums {
    float D = 0.0f, T = 0.0f, Hs = 0.0f, Es = 0.0f, P = 0.0f, SJ = 0.0f, SK = 0.0f;
    float WJ = 0.0f, WK = 0.0f;  // sums of w dW/dJ and w dW/dK
};

// Node angles and weights of the current set-up.
void fill_nodes(Axial_Cache_Type& c) {
    const float tt0 = c.node_two_theta0;
    const float mid = (tt0 + c.two_phi_min) / 2.0f;
    const float half = (tt0 - c.two_phi_min) / 2.0f;
    const float c0sq = c.cos_two_theta0 * c.cos_two_theta0;
    const float abs_c0 = std::fabs(c.cos_two_theta0);
    const float min_jk = std::min(c.J, c.K);
    const float infl_span = std::fabs(c.two_phi_infl - c.two_phi_min);
    const float abs_cos_infl = std::fabs(c.cos_infl);
    // The smaller of J and K (K when equal) carries the inner-region derivative.
    const bool j_smaller = c.J < c.K && std::fabs(c.J - c.K) >= 1.0e-5f;
    c.node_two_phi.clear();
    c.node_ww.clear();
    c.node_dwdj.clear();
    c.node_dwdk.clear();
    c.sum_ww = c.sum_dwdj = c.sum_dwdk = 0.0f;
    for (int k = c.half_order + 1; k <= c.order; ++k) {
        const int idx = c.offset_less_half + k;
        const float xk = Quadrature_Abscissas[idx];
        const float wk = Quadrature_Weights[idx];
        for (int sgn = 0; sgn < 2; ++sgn) {
            const float two_phi = sgn == 0 ? mid + half * xk : mid - half * xk;
            const NodeWeight nw = node_weight(two_phi, c, c0sq, abs_c0, min_jk, infl_span);
            const float ww = wk * nw.W;
            float dj = 0.0f, dk = 0.0f;
            if (nw.abs_c > abs_cos_infl) {
                dj = dk = wk * nw.inv_c * nw.g;
            } else if (j_smaller) {
                dj = wk * 2.0f * nw.inv_c * nw.g;
            } else {
                dk = wk * 2.0f * nw.inv_c * nw.g;
            }
            c.node_two_phi.push_back(two_phi);
            c.node_ww.push_back(ww);
            c.node_dwdj.push_back(dj);
            c.node_dwdk.push_back(dk);
            c.sum_ww += ww;
            c.sum_dwdj += dj;
            c.sum_dwdk += dk;
        }
    }
}

// Neighbours of a float d >= 0 (infinity included) towards 0 and towards infinity:
// for these the bit pattern steps by one, as nextafter steps.
inline float step_down(float d) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(d) - 1u); }
inline float step_up(float d) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(d) + 1u); }

// The largest d >= 0 with d/H <= 6 in single precision, for a finite H > 0: the
// rounded quotient grows with d, so |delta| <= reach says what |delta|/H <= 6 says
// (NaN and infinity included) without the division.
float gauss_reach(float H) {
    float d = 6.0f * H;
    while (d > 0.0f && !(d / H <= 6.0f)) d = step_down(d);
    for (;;) {
        const float up = step_up(d);
        if (!std::isfinite(up) || !(up / H <= 6.0f)) break;
        d = up;
    }
    return d;
}

// PseudoVoigt_Peak_Derivs at delta = x - x0 (the same operations), with the width's
// reach and Gaussian normalisation 0.93943727/H made once for the point.
inline void pv_node_derivs(float delta, float eta, float H, float reach, float gnorm, float& d_x0, float& d_H,
                           float& d_eta, float& value) {
    float gx0 = 0.0f, gH = 0.0f, g = 0.0f;
    if (!(std::fabs(delta) > reach)) {
        const float t = 1.6651093f * delta / H;
        const float b = t * t;
        g = gnorm * std::exp(-b);
        gx0 = 5.545178f * delta * g / (H * H);
        gH = (2.0f * b - 1.0f) * g / H;
    }
    const float d2 = 4.0f * delta * delta;
    const float den = d2 + H * H;
    const float lz = 0.63661975f * H / den;
    const float lx0 = 5.092958f * H * delta / (den * den);
    const float lH = 0.63661975f * (d2 - H * H) / (den * den);
    value = (1.0f - eta) * g + eta * lz;
    d_x0 = (1.0f - eta) * gx0 + eta * lx0;
    d_H = (1.0f - eta) * gH + eta * lH;
    d_eta = lz - g;
}

// exp(x) of eight floats in [-103, 88] with the bits of the platform's std::exp for
// floats, when it is the table-driven evaluation in double precision with fused
// multiply-adds (2^(k/32) from a table times a cubic in the remainder); whether it is
// is checked against std::exp once (vector_exp_ready).
#if defined(ODX_AXIAL_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
alignas(32) std::uint64_t exp_table[32];

inline __m128 exp4_fma(__m128 x) {
    const __m256d xd = _mm256_cvtps_pd(x);
    const __m256d inv_ln2_n = _mm256_set1_pd(0x1.71547652b82fep+0 * 32);
    const __m256d shift = _mm256_set1_pd(0x1.8p+52);
    const __m256d kr = _mm256_fmadd_pd(inv_ln2_n, xd, shift);
    const __m256i ki = _mm256_castpd_si256(kr);
    const __m256d kd = _mm256_sub_pd(kr, shift);
    const __m256d r = _mm256_fmsub_pd(inv_ln2_n, xd, kd);
    const __m256i idx = _mm256_and_si256(ki, _mm256_set1_epi64x(31));
    __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(exp_table), idx, 8);
    t = _mm256_add_epi64(t, _mm256_slli_epi64(ki, 47));
    const __m256d scale = _mm256_castsi256_pd(t);
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(0x1.c6af84b912394p-5 / 32 / 32 / 32), r,
                                      _mm256_set1_pd(0x1.ebfce50fac4f3p-3 / 32 / 32));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(r, _mm256_set1_pd(0x1.62e42ff0c52d6p-1 / 32), _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    return _mm256_cvtpd_ps(_mm256_mul_pd(y, scale));
}

inline __m256 exp8_fma(__m256 x) {
    const __m128 lo = exp4_fma(_mm256_castps256_ps128(x));
    const __m128 hi = exp4_fma(_mm256_extractf128_ps(x, 1));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

bool exp8_matches_libm() {
    // Every table entry and both ends of the range, then a spread of arguments.
    std::uint32_t state = 12345u;
    for (int block = 0; block < 512; ++block) {
        alignas(32) float x[8], y[8];
        for (int k = 0; k < 8; ++k) {
            float v;
            if (block == 0) {
                v = k < 4 ? -103.0f + static_cast<float>(k) : 88.0f - static_cast<float>(k - 4);
            } else {
                state = state * 1664525u + 1013904223u;
                v = -103.0f + 191.0f * static_cast<float>(state >> 8) * 0x1p-24f;
                if (block % 3 == 0) v = -static_cast<float>(block % 100) - static_cast<float>(k) / 32.0f;
            }
            x[k] = v;
        }
        _mm256_store_ps(y, exp8_fma(_mm256_load_ps(x)));
        for (int k = 0; k < 8; ++k) {
            const float e = std::exp(x[k]);
            if (std::bit_cast<std::uint32_t>(e) != std::bit_cast<std::uint32_t>(y[k])) return false;
        }
    }
    return true;
}

// Lanes 0 .. m-1 of eight set (m < 8).
inline __m256i tail_mask(std::size_t m) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(m)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

void exp8_store(const float* x, float* y) { _mm256_storeu_ps(y, exp8_fma(_mm256_loadu_ps(x))); }

// The constants of a pseudo-Voigt node term in eight lanes: the Gaussian's reach, the
// width and its square, the Gaussian and Lorentzian factors and their slopes' factors,
// the two mixings and the sign bit.
struct Pv_Lanes {
    __m256 reach, H, HH, gc, gnorm, gx, one, two, four, lc, lnum, lx, geta, eta, sign;
};
inline Pv_Lanes pv_lanes(float eta, float H, float reach, float gnorm) {
    return {_mm256_set1_ps(reach),        _mm256_set1_ps(H),           _mm256_set1_ps(H * H),
            _mm256_set1_ps(1.6651093f),   _mm256_set1_ps(gnorm),       _mm256_set1_ps(5.545178f),
            _mm256_set1_ps(1.0f),         _mm256_set1_ps(2.0f),        _mm256_set1_ps(4.0f),
            _mm256_set1_ps(0.63661975f),  _mm256_set1_ps(0.63661975f * H), _mm256_set1_ps(5.092958f * H),
            _mm256_set1_ps(1.0f - eta),   _mm256_set1_ps(eta),         _mm256_set1_ps(-0.0f)};
}

// The pseudo-Voigt of eight nodes at distances delta: the Gaussian (0 beyond its
// reach) and the Lorentzian mixed.
inline __m256 pv_value(const Pv_Lanes& L, __m256 delta) {
    const __m256 in = _mm256_cmp_ps(_mm256_andnot_ps(L.sign, delta), L.reach, _CMP_LE_OQ);
    __m256 g = _mm256_setzero_ps();
    if (_mm256_movemask_ps(in) != 0) {
        const __m256 t = _mm256_div_ps(_mm256_mul_ps(L.gc, delta), L.H);
        const __m256 a = _mm256_and_ps(_mm256_mul_ps(_mm256_xor_ps(t, L.sign), t), in);
        g = _mm256_and_ps(_mm256_mul_ps(L.gnorm, exp8_fma(a)), in);
    }
    const __m256 den = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(L.four, delta), delta), L.HH);
    const __m256 lz = _mm256_div_ps(L.lnum, den);
    return _mm256_add_ps(_mm256_mul_ps(L.geta, g), _mm256_mul_ps(L.eta, lz));
}

#pragma GCC pop_options

bool make_vector_exp() {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return false;
    for (int i = 0; i < 32; ++i) {
        const double v = static_cast<double>(std::exp2(static_cast<long double>(i) / 32.0L));
        exp_table[i] = std::bit_cast<std::uint64_t>(v) - (static_cast<std::uint64_t>(i) << 47);
    }
    return exp8_matches_libm();
}

bool vector_exp_ready() {
    static const bool ready = make_vector_exp();
    return ready;
}
#else
bool vector_exp_ready() { return false; }
#endif

// The value-only node sum of a plain width (see node_sums), the nodes of each block of
// eight formed side by side and added in node order: every operation is the one of the
// node-by-node loop on the same operands, so every bit is.
#if defined(ODX_AXIAL_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
float value_sum_avx2(const float* phi, const float* ww, std::size_t n, float x,
                                                         float eta, float H, float reach, float gnorm) {
    const __m256 vx = _mm256_set1_ps(x);
    const Pv_Lanes L = pv_lanes(eta, H, reach, gnorm);
    // The terms w (pseudo-Voigt) of eight nodes.
    auto terms = [&](__m256 node_phi, __m256 w, float* out) {
        const __m256 pv = pv_value(L, _mm256_sub_ps(vx, node_phi));
        _mm256_store_ps(out, _mm256_mul_ps(w, pv));
    };
    float P = 0.0f;
    alignas(32) float term[8];
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        terms(_mm256_loadu_ps(phi + i), _mm256_loadu_ps(ww + i), term);
        for (int k = 0; k < 8; ++k) P += term[k];
    }
    if (i < n) {
        // The last nodes in a block of their own (the free lanes read 0 and are not added).
        const std::size_t m = n - i;
        const __m256i mask = tail_mask(m);
        terms(_mm256_maskload_ps(phi + i, mask), _mm256_maskload_ps(ww + i, mask), term);
        for (std::size_t k = 0; k < m; ++k) P += term[k];
    }
    return P;
}
#pragma GCC pop_options
#endif

// The node sums with derivatives of a plain width, as value_sum_avx2: the terms of
// pv_node_derivs side by side, each sum taken in node order. A block with a node at
// NaN distance takes the node-by-node form.
#if defined(ODX_AXIAL_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
void deriv_sums_avx2(const Axial_Cache_Type& c, float x, float eta, float H,
                                                         float reach, float gnorm, PointSums& s) {
    const std::size_t n = c.node_two_phi.size();
    const float* phi = c.node_two_phi.data();
    const float* ww = c.node_ww.data();
    const float* dj = c.node_dwdj.data();
    const float* dk = c.node_dwdk.data();
    const __m256 vx = _mm256_set1_ps(x);
    const auto [vreach, vH, vHH, vgc, vgnorm, vgx, v1, v2, v4, vlc, vlnum, vlx, vgeta, veta, sign] =
        pv_lanes(eta, H, reach, gnorm);
    float T = 0.0f, Hs = 0.0f, Es = 0.0f, P = 0.0f, SJ = 0.0f, SK = 0.0f;
    // Eight nodes' terms added to the sums, the first m of them in node order; false,
    // with nothing added, when a node lies at NaN distance.
    auto block = [&](__m256 node_phi, __m256 w, __m256 wj, __m256 wk, std::size_t m) {
        const __m256 delta = _mm256_sub_ps(vx, node_phi);
        if (_mm256_movemask_ps(_mm256_cmp_ps(delta, delta, _CMP_UNORD_Q)) != 0) return false;
        const __m256 in = _mm256_cmp_ps(_mm256_andnot_ps(sign, delta), vreach, _CMP_LE_OQ);
        __m256 g = _mm256_setzero_ps(), gx0 = g, gH = g;
        if (_mm256_movemask_ps(in) != 0) {
            const __m256 t = _mm256_div_ps(_mm256_mul_ps(vgc, delta), vH);
            const __m256 b = _mm256_mul_ps(t, t);
            g = _mm256_and_ps(_mm256_mul_ps(vgnorm, exp8_fma(_mm256_and_ps(_mm256_xor_ps(b, sign), in))), in);
            gx0 = _mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(vgx, delta), g), vHH);
            gH = _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(v2, b), v1), g), vH);
            gx0 = _mm256_and_ps(gx0, in);
            gH = _mm256_and_ps(gH, in);
        }
        const __m256 d2 = _mm256_mul_ps(_mm256_mul_ps(v4, delta), delta);
        const __m256 den = _mm256_add_ps(d2, vHH);
        const __m256 den2 = _mm256_mul_ps(den, den);
        const __m256 lz = _mm256_div_ps(vlnum, den);
        const __m256 lx0 = _mm256_div_ps(_mm256_mul_ps(vlx, delta), den2);
        const __m256 lH = _mm256_div_ps(_mm256_mul_ps(vlc, _mm256_sub_ps(d2, vHH)), den2);
        const __m256 pv = _mm256_add_ps(_mm256_mul_ps(vgeta, g), _mm256_mul_ps(veta, lz));
        const __m256 dx0 = _mm256_add_ps(_mm256_mul_ps(vgeta, gx0), _mm256_mul_ps(veta, lx0));
        const __m256 dH = _mm256_add_ps(_mm256_mul_ps(vgeta, gH), _mm256_mul_ps(veta, lH));
        const __m256 deta = _mm256_sub_ps(lz, g);
        alignas(32) float tT[8], tH[8], tE[8], tP[8], tJ[8], tK[8];
        _mm256_store_ps(tT, _mm256_mul_ps(w, dx0));
        _mm256_store_ps(tH, _mm256_mul_ps(w, dH));
        _mm256_store_ps(tE, _mm256_mul_ps(w, deta));
        _mm256_store_ps(tP, _mm256_mul_ps(w, pv));
        _mm256_store_ps(tJ, _mm256_mul_ps(wj, pv));
        _mm256_store_ps(tK, _mm256_mul_ps(wk, pv));
        for (std::size_t k = 0; k < m; ++k) {
            T += tT[k];
            Hs += tH[k];
            Es += tE[k];
            P += tP[k];
            SJ += tJ[k];
            SK += tK[k];
        }
        return true;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (!block(_mm256_loadu_ps(phi + i), _mm256_loadu_ps(ww + i), _mm256_loadu_ps(dj + i), _mm256_loadu_ps(dk + i),
                   8))
            break;
    if (i + 8 > n && i < n) {
        // The last nodes in a block of their own (the free lanes read 0 and are not added).
        const std::size_t m = n - i;
        const __m256i mask = tail_mask(m);
        if (block(_mm256_maskload_ps(phi + i, mask), _mm256_maskload_ps(ww + i, mask), _mm256_maskload_ps(dj + i, mask),
                  _mm256_maskload_ps(dk + i, mask), m))
            i = n;
    }
    for (; i < n; ++i) {
        float dx0, dH, deta, pv;
        pv_node_derivs(x - phi[i], eta, H, reach, gnorm, dx0, dH, deta, pv);
        T += ww[i] * dx0;
        Hs += ww[i] * dH;
        Es += ww[i] * deta;
        P += ww[i] * pv;
        SJ += dj[i] * pv;
        SK += dk[i] * pv;
    }
    s.T = T;
    s.Hs = Hs;
    s.Es = Es;
    s.P = P;
    s.SJ = SJ;
    s.SK = SK;
}
#pragma GCC pop_options
#endif

// The node sums with derivatives and their quotients (derivs_from) of up to eight points
// of one peak side by side, a point to a lane: each lane takes the operations of
// pv_node_derivs and derivs_from for its point in node order, so every bit is that of
// the point alone. Only the columns asked for are formed (the others are left 0). False,
// with nothing written, when a node lies at NaN distance from a point.
#if defined(ODX_AXIAL_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
bool points_derivs_avx2(const Axial_Cache_Type& c, float eta, float H, float reach, float gnorm, const float* x,
                        std::size_t m, unsigned columns, Axial_Point_Derivs& out) {
    const std::size_t n = c.node_two_phi.size();
    const float* phi = c.node_two_phi.data();
    const float* ww = c.node_ww.data();
    const float* dj = c.node_dwdj.data();
    const float* dk = c.node_dwdk.data();
    const bool want_pos = (columns & Axial_Column_Position) != 0;
    const bool want_H = (columns & Axial_Column_Width) != 0;
    const bool want_eta = (columns & Axial_Column_Eta) != 0;
    const bool want_pair = (columns & Axial_Column_Pair) != 0;
    alignas(32) float xs[8];
    for (std::size_t k = 0; k < 8; ++k) xs[k] = x[k < m ? k : 0];
    const __m256 vx = _mm256_load_ps(xs);
    const auto [vreach, vH, vHH, vgc, vgnorm, vgx, v1, v2, v4, vlc, vlnum, vlx, vgeta, veta, sign] =
        pv_lanes(eta, H, reach, gnorm);
    const __m256 zero = _mm256_setzero_ps();
    __m256 T = zero, Hs = zero, Es = zero, P = zero, SJ = zero, SK = zero, nan = zero;
    for (std::size_t i = 0; i < n; ++i) {
        const __m256 delta = _mm256_sub_ps(vx, _mm256_set1_ps(phi[i]));
        nan = _mm256_or_ps(nan, _mm256_cmp_ps(delta, delta, _CMP_UNORD_Q));
        const __m256 in = _mm256_cmp_ps(_mm256_andnot_ps(sign, delta), vreach, _CMP_LE_OQ);
        __m256 g = zero, gx0 = zero, gH = zero;
        if (_mm256_movemask_ps(in) != 0) {
            const __m256 t = _mm256_div_ps(_mm256_mul_ps(vgc, delta), vH);
            const __m256 b = _mm256_mul_ps(t, t);
            g = _mm256_and_ps(_mm256_mul_ps(vgnorm, exp8_fma(_mm256_and_ps(_mm256_xor_ps(b, sign), in))), in);
            if (want_pos)
                gx0 = _mm256_and_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(vgx, delta), g), vHH), in);
            if (want_H)
                gH = _mm256_and_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(v2, b), v1), g), vH), in);
        }
        const __m256 w = _mm256_set1_ps(ww[i]);
        const __m256 d2 = _mm256_mul_ps(_mm256_mul_ps(v4, delta), delta);
        const __m256 den = _mm256_add_ps(d2, vHH);
        const __m256 lz = _mm256_div_ps(vlnum, den);
        const __m256 pv = _mm256_add_ps(_mm256_mul_ps(vgeta, g), _mm256_mul_ps(veta, lz));
        P = _mm256_add_ps(P, _mm256_mul_ps(w, pv));
        if (want_pos || want_H) {
            const __m256 den2 = _mm256_mul_ps(den, den);
            if (want_pos) {
                const __m256 lx0 = _mm256_div_ps(_mm256_mul_ps(vlx, delta), den2);
                const __m256 dx0 = _mm256_add_ps(_mm256_mul_ps(vgeta, gx0), _mm256_mul_ps(veta, lx0));
                T = _mm256_add_ps(T, _mm256_mul_ps(w, dx0));
            }
            if (want_H) {
                const __m256 lH = _mm256_div_ps(_mm256_mul_ps(vlc, _mm256_sub_ps(d2, vHH)), den2);
                const __m256 dH = _mm256_add_ps(_mm256_mul_ps(vgeta, gH), _mm256_mul_ps(veta, lH));
                Hs = _mm256_add_ps(Hs, _mm256_mul_ps(w, dH));
            }
        }
        if (want_eta) Es = _mm256_add_ps(Es, _mm256_mul_ps(w, _mm256_sub_ps(lz, g)));
        if (want_pair) {
            SJ = _mm256_add_ps(SJ, _mm256_mul_ps(_mm256_set1_ps(dj[i]), pv));
            SK = _mm256_add_ps(SK, _mm256_mul_ps(_mm256_set1_ps(dk[i]), pv));
        }
    }
    const int used = static_cast<int>((1u << m) - 1u);
    if ((_mm256_movemask_ps(nan) & used) != 0) return false;
    // derivs_from on the lanes.
    const __m256 D = _mm256_set1_ps(std::fabs(c.sum_ww) <= 1.0e-6f ? 1.0f : c.sum_ww);
    const __m256 value = _mm256_div_ps(P, D);
    _mm256_store_ps(out.value, value);
    _mm256_store_ps(out.d_two_theta0, want_pos ? _mm256_div_ps(T, D) : zero);
    _mm256_store_ps(out.d_H, want_H ? _mm256_div_ps(Hs, D) : zero);
    _mm256_store_ps(out.d_eta, want_eta ? _mm256_div_ps(Es, D) : zero);
    __m256 dS = zero, dD = zero;
    if (want_pair) {
        const __m256 dJ = _mm256_div_ps(_mm256_sub_ps(SJ, _mm256_mul_ps(value, _mm256_set1_ps(c.sum_dwdj))), D);
        const __m256 dK = _mm256_div_ps(_mm256_sub_ps(SK, _mm256_mul_ps(value, _mm256_set1_ps(c.sum_dwdk))), D);
        if (c.halves) {
            dS = _mm256_div_ps(_mm256_add_ps(dJ, dK), v2);
            dD = _mm256_div_ps(_mm256_sub_ps(dK, dJ), v2);
        } else {
            dS = dJ;
            dD = dK;
        }
    }
    _mm256_store_ps(out.d_S_L, dS);
    _mm256_store_ps(out.d_D_L, dD);
    return true;
}
#pragma GCC pop_options
#endif

template <bool WithDerivs>
PointSums node_sums(const Axial_Cache_Type& c, float x, float eta, float H) {
    const std::size_t n = c.node_two_phi.size();
    const float* phi = c.node_two_phi.data();
    const float* ww = c.node_ww.data();
    PointSums s;
    s.D = c.sum_ww;
    // A width that is not a finite positive number takes the node routines as they are.
    const bool plain_width = H > 0.0f && std::isfinite(H);
    const bool known = std::bit_cast<std::uint32_t>(H) == std::bit_cast<std::uint32_t>(c.width);
    const float reach = known ? c.width_reach : plain_width ? gauss_reach(H) : 0.0f;
    const float gnorm = known ? c.width_gnorm : 0.93943727f / H;
    if constexpr (WithDerivs) {
        const float* dj = c.node_dwdj.data();
        const float* dk = c.node_dwdk.data();
        s.WJ = c.sum_dwdj;
        s.WK = c.sum_dwdk;
#if defined(ODX_AXIAL_AVX2)
        if (plain_width && vector_exp_ready()) {
            deriv_sums_avx2(c, x, eta, H, reach, gnorm, s);
            return s;
        }
#endif
        for (std::size_t i = 0; i < n; ++i) {
            float dx0, dH, deta, pv;
            if (plain_width)
                pv_node_derivs(x - phi[i], eta, H, reach, gnorm, dx0, dH, deta, pv);
            else
                PseudoVoigt_Peak_Derivs(x, phi[i], eta, H, dx0, dH, deta, pv);
            s.T += ww[i] * dx0;
            s.Hs += ww[i] * dH;
            s.Es += ww[i] * deta;
            s.P += ww[i] * pv;
            s.SJ += dj[i] * pv;
            s.SK += dk[i] * pv;
        }
    } else if (plain_width) {
        // pseudo_voigt at each node, its test and normalisation from the point's reach.
#if defined(ODX_AXIAL_AVX2)
        if (vector_exp_ready()) {
            s.P = value_sum_avx2(phi, ww, n, x, eta, H, reach, gnorm);
            return s;
        }
#endif
        for (std::size_t i = 0; i < n; ++i) {
            const float delta = x - phi[i];
            float g = 0.0f;
            if (std::fabs(delta) <= reach) {
                const float t = 1.6651093f * delta / H;
                g = gnorm * std::exp(-t * t);
            }
            const float lz = 0.63661975f * H / (4.0f * delta * delta + H * H);
            s.P += ww[i] * ((1.0f - eta) * g + eta * lz);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) s.P += ww[i] * pseudo_voigt(x - phi[i], eta, H);
    }
    return s;
}

}  // namespace

namespace {

// Nodes and weights of rule i.
void fill_rule(int i) {
    {
        const int n = Quadrature_Sizes[i];
        const int m = n / 2;
        // Roots of P_n by Newton's method from Tricomi's first guesses; the j-th
        // guess approaches the j-th largest root, so the positive roots fill the
        // table from its last position backwards to come out ascending.
        for (int j = 1; j <= m; ++j) {
            double z = std::cos(pi_dp * (j - 0.25) / (n + 0.5));
            double dp = 0.0;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1.0, p1 = z;
                for (int r = 2; r <= n; ++r) {
                    const double p2 = ((2.0 * r - 1.0) * z * p1 - (r - 1.0) * p0) / r;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (z * p1 - p0) / (z * z - 1.0);
                const double dz = p1 / dp;
                z -= dz;
                if (std::fabs(dz) < 1.0e-16) break;
            }
            // One more derivative at the converged root for the weight.
            double p0 = 1.0, p1 = z;
            for (int r = 2; r <= n; ++r) {
                const double p2 = ((2.0 * r - 1.0) * z * p1 - (r - 1.0) * p0) / r;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const int idx = Quadrature_Offsets[i] + m + 1 - j;
            Quadrature_Abscissas[idx] = static_cast<float>(z);
            Quadrature_Weights[idx] = static_cast<float>(2.0 / ((1.0 - z * z) * dp * dp));
        }
    }
}

// Each rule is filled the first time a peak needs it (the large ones cost most and
// serve only the widest asymmetry ranges), once whatever the threads.
std::array<std::once_flag, 14> rule_once;
void ensure_rule(int i) { std::call_once(rule_once[static_cast<std::size_t>(i)], fill_rule, i); }

}  // namespace

bool Node_Sums_Eight_Wide() { return vector_exp_ready(); }

void Node_Sum_Exp(std::span<const float> x, std::span<float> y) {
    // the longer span would be used past the end of the shorter one
    const std::size_t n = std::min(x.size(), y.size());
    std::size_t i = 0;
#if defined(ODX_AXIAL_AVX2)
    if (vector_exp_ready())
        for (; i + 8 <= n; i += 8) exp8_store(x.data() + i, y.data() + i);
#endif
    for (; i < n; ++i) y[i] = std::exp(x[i]);
}

void Init_Profile_Quadrature_Tables() {
    Quadrature_Abscissas[0] = 0.0f;
    Quadrature_Weights[0] = 0.0f;
    for (int i = 0; i < 14; ++i) ensure_rule(i);
    Quadrature_Tables_Ready = true;
}

void Gauss_Peak_Derivs(float x, float x0, float H, float& d_x0, float& d_H, float& value) {
    const float delta = x - x0;
    if (std::fabs(delta) / H > 6.0f) {
        d_x0 = 0.0f;
        d_H = 0.0f;
        value = 0.0f;
        return;
    }
    const float t = 1.6651093f * delta / H;
    const float b = t * t;
    value = (0.93943727f / H) * std::exp(-b);
    d_x0 = 5.545178f * delta * value / (H * H);
    d_H = (2.0f * b - 1.0f) * value / H;
}

void Lorentz_Peak_Derivs(float x, float x0, float H, float& d_x0, float& d_H, float& value) {
    const float delta = x - x0;
    const float d2 = 4.0f * delta * delta;
    const float den = d2 + H * H;
    value = 0.63661975f * H / den;
    d_x0 = 5.092958f * H * delta / (den * den);
    d_H = 0.63661975f * (d2 - H * H) / (den * den);
}

void PseudoVoigt_Peak_Derivs(float x, float x0, float eta, float H, float& d_x0, float& d_H, float& d_eta,
                             float& value) {
    float gx0, gH, g, lx0, lH, lz;
    Gauss_Peak_Derivs(x, x0, H, gx0, gH, g);
    Lorentz_Peak_Derivs(x, x0, H, lx0, lH, lz);
    value = (1.0f - eta) * g + eta * lz;
    d_x0 = (1.0f - eta) * gx0 + eta * lx0;
    d_H = (1.0f - eta) * gH + eta * lH;
    d_eta = lz - g;
}

float Axial_Weight_Integral(float a, float b) {
    // At a = b both quotients reach their clamps.
    if (std::fabs(a - b) < 1.0e-5f) return half_pi_sp;
    const float sa = std::sin(a);
    const float sb = std::sin(b);
    const float sb2 = sb * sb;
    // rounding above 1 would give a NaN asin
    const float t1 = std::min(1.0f, (sa - sb2) / std::fabs((sa - 1.0f) * sb));
    // rounding below -1 would give a NaN asin
    const float t2 = std::max(-1.0f, -(sa + sb2) / std::fabs((sa + 1.0f) * sb));
    return 0.5f * (std::asin(t1) - std::asin(t2));
}

float Secant_Half_Integral(float x) {
    const float s = std::sin(x);
    return 0.25f * (std::log(std::fabs(1.0f + s)) - std::log(std::fabs(s - 1.0f)));
}

void Axial_Divergence_Profile(std::span<const float> x, std::span<float> y, float two_theta0, float eta,
                              float H, float S_L, float D_L) {
    // the longer span would be used past the end of the shorter one
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    if (std::fabs(S_L) + std::fabs(D_L) < 1.0e-5f) {
        for (std::size_t i = 0; i < n; ++i) y[i] = pseudo_voigt(x[i] - two_theta0, eta, H);
        return;
    }
    const bool halves = std::fabs(D_L) < 1.0e-5f || D_L < 1.0e-6f;
    set_up(Axial_Cache, two_theta0, S_L, D_L, halves);
    for (std::size_t i = 0; i < n; ++i) {
        const PointSums s = node_sums<false>(Axial_Cache, x[i], eta, H);
        const float sum = std::fabs(s.D) <= 1.0e-6f ? 1.0f : s.D;
        y[i] = s.P / sum;
    }
}

namespace {

bool plain_peak(float S_L, float D_L, bool use_asymmetry) {
    // Without asymmetry, or with both parameters zero (where the set-up would divide by
    // zero), the peak is the plain pseudo-Voigt.
    return !use_asymmetry || (std::fabs(S_L) + std::fabs(D_L) < 1.0e-5f);
}

void derivs_from(const Axial_Cache_Type& c, float eta, float H, float two_theta, float& d_two_theta0, float& d_H,
                 float& d_eta, float& d_S_L, float& d_D_L, float& value) {
    const PointSums s = node_sums<true>(c, two_theta, eta, H);
    const float D = std::fabs(s.D) <= 1.0e-6f ? 1.0f : s.D;
    value = s.P / D;
    d_two_theta0 = s.T / D;
    d_H = s.Hs / D;
    d_eta = s.Es / D;
    // The value is the quotient of two node sums; its derivatives in J and K take
    // the normalisation from the same nodes, so the quadrature error of SJ (SK) and
    // of the node sum of dW/dJ (dW/dK) cancels. The closed form SJ/D - value*LJ/L,
    // SK/D - value/K - value*LK/L mixes node sums with the closed-form L, LJ, LK
    // and gives wrong derivatives: against central differences of the exact
    // convolution it is off by up to 0.22 of 1/(H*S_L) at 60 degrees (S_L 0.02,
    // D_L 0.015, the inflection within 1e-5 rad of the peak; the D_L derivative
    // takes the wrong sign there), 0.075 at 45 degrees with D_L 0, 0.65 at 60
    // degrees with S_L 0.004, D_L 0.002 and 1.0 at 89.5 degrees. These stay within
    // 0.005 of that scale.
    const float dJ = (s.SJ - value * s.WJ) / D;
    const float dK = (s.SK - value * s.WK) / D;
    if (c.halves) {
        d_S_L = (dJ + dK) / 2.0f;
        d_D_L = (dK - dJ) / 2.0f;
    } else {
        d_S_L = dJ;
        d_D_L = dK;
    }
}

// The thread's last set-up keeps the last width's terms: the points of one peak
// evaluated in turn share them (the terms depend on the width alone).
void keep_width(Axial_Cache_Type& c, float H) {
    if (std::bit_cast<std::uint32_t>(H) != std::bit_cast<std::uint32_t>(c.width)) Axial_Set_Width(c, H);
}

float value_from(const Axial_Cache_Type& c, float eta, float H, float two_theta) {
    const PointSums s = node_sums<false>(c, two_theta, eta, H);
    const float D = std::fabs(s.D) <= 1.0e-6f ? 1.0f : s.D;
    return s.P / D;
}

}  // namespace

void Axial_Divergence_Profile_Derivs(float eta, float H, float S_L, float D_L, float two_theta, float two_theta0,
                                     float& d_two_theta0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                                     float& value, bool use_asymmetry, bool pair_mode) {
    const bool halves = pair_mode || D_L < 1.0e-6f;
    if (plain_peak(S_L, D_L, use_asymmetry)) {
        PseudoVoigt_Peak_Derivs(two_theta, two_theta0, eta, H, d_two_theta0, d_H, d_eta, value);
        d_S_L = 0.0f;
        d_D_L = 0.0f;
        return;
    }
    set_up(Axial_Cache, two_theta0, S_L, D_L, halves);
    keep_width(Axial_Cache, H);
    derivs_from(Axial_Cache, eta, H, two_theta, d_two_theta0, d_H, d_eta, d_S_L, d_D_L, value);
}

float Axial_Divergence_Profile_Value(float eta, float H, float S_L, float D_L, float two_theta, float two_theta0,
                                     bool use_asymmetry, bool pair_mode) {
    const bool halves = pair_mode || D_L < 1.0e-6f;
    if (plain_peak(S_L, D_L, use_asymmetry)) {
        float a, b, e, value;
        PseudoVoigt_Peak_Derivs(two_theta, two_theta0, eta, H, a, b, e, value);
        return value;
    }
    set_up(Axial_Cache, two_theta0, S_L, D_L, halves);
    keep_width(Axial_Cache, H);
    return value_from(Axial_Cache, eta, H, two_theta);
}

void Axial_Divergence_Set_Up(Axial_Cache_Type& s, float S_L, float D_L, float two_theta0, bool use_asymmetry,
                             bool pair_mode) {
    const bool halves = pair_mode || D_L < 1.0e-6f;
    if (plain_peak(S_L, D_L, use_asymmetry)) {
        s.valid = true;
        s.plain = true;
        s.two_theta0 = two_theta0;
        s.node_two_theta0 = two_theta0;
        s.S_L = S_L;
        s.D_L = D_L;
        s.halves = halves;
        s.node_two_phi.clear();
        s.node_ww.clear();
        s.node_dwdj.clear();
        s.node_dwdk.clear();
        return;
    }
    set_up(s, two_theta0, S_L, D_L, halves);
}

void Axial_Set_Width(Axial_Cache_Type& s, float H) {
    s.width = H;
    s.width_reach = H > 0.0f && std::isfinite(H) ? gauss_reach(H) : 0.0f;
    s.width_gnorm = 0.93943727f / H;
}

void Axial_Divergence_Profile_Derivs(const Axial_Cache_Type& s, float eta, float H, float two_theta,
                                     float& d_two_theta0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                                     float& value) {
    if (s.plain) {
        PseudoVoigt_Peak_Derivs(two_theta, s.two_theta0, eta, H, d_two_theta0, d_H, d_eta, value);
        d_S_L = 0.0f;
        d_D_L = 0.0f;
        return;
    }
    derivs_from(s, eta, H, two_theta, d_two_theta0, d_H, d_eta, d_S_L, d_D_L, value);
}

float Axial_Divergence_Profile_Value(const Axial_Cache_Type& s, float eta, float H, float two_theta) {
    if (s.plain) {
        float a, b, e, value;
        PseudoVoigt_Peak_Derivs(two_theta, s.two_theta0, eta, H, a, b, e, value);
        return value;
    }
    return value_from(s, eta, H, two_theta);
}

namespace {

// Axial_Divergence_Profile_Value of a plain width at the points x[0..n), eight points
// side by side: each lane one point, its nodes taken in node order with the operations
// of the node-by-node loop on the same operands, so that every point's sum has the bits
// of its own. The last points fill a block whose free lanes repeat the last abscissa.
// The work goes in three passes over a chunk of blocks: the Lorentzian terms and the
// Gaussian's arguments of the nodes in its reach, their exponentials one after another
// (no other work in between, which keeps the exponential's units busy), then each
// point's node sum in node order. A Gaussian term that cannot change a bit of its
// pseudo-Voigt (negligible_gauss) is taken as 0 without its exponential.
#if defined(ODX_AXIAL_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,fma")
// Lanes whose Gaussian term changes no bit of their pseudo-Voigt value. The value is
// RN(s + L), s = RN((1-eta) g), g = RN(gnorm exp(a)), L = RN(eta lz) > 0, and a term
// 0 <= s < u(L)/2 (u(L) the spacing of the floats above L; u(L)/2 > L 2^-25) leaves L
// as it is. With exp(a) within an ulp and each product within half an ulp,
// s <= (1-eta) gnorm e^a (1 + 2^-22) < L 2^-26 when (1-eta) gnorm e^a <= 2^(l - 27)
// for some l <= log2 L, that is when a <= l ln 2 - 27 ln 2 - ln((1-eta) gnorm). With
// L = 2^e (1 + f), 0 <= f < 1, l = e + f (log2 (1 + f) >= f), which is the bits of L
// read as an integer, times 2^-23, less 127: the bound below, less 0.01 for its own
// rounding. Only for 0 <= eta <= 1, 0 < gnorm <= 2^20 and L >= 2^-100: where exp(a) is
// below the normal floats, its error of at most 2^-149 adds less than L 2^-26 more.
// At eta = 1 the term is 0 x g = 0 whatever g.
struct Negligible_Gauss {
    __m256 c, ln2_bits, smallest;  // c less 127 ln 2; ln 2 x 2^-23
};
inline Negligible_Gauss negligible_gauss_lanes(float eta, float gnorm) {
    const float geta = 1.0f - eta;
    float c = -std::numeric_limits<float>::infinity();  // no lane
    if (!(eta >= 0.0f && eta <= 1.0f) || !(gnorm > 0.0f && gnorm <= 0x1p20f)) {
    } else if (geta == 0.0f) {
        c = std::numeric_limits<float>::infinity();
    } else {
        // ln x <= e_x ln 2 + m_x - 1 for x = 2^e_x m_x, 1 <= m_x < 2 (ln m <= m - 1), so
        // -ln x is at least -(e_x ln 2 + m_x - 1).
        int e = 0;
        const double m = 2.0 * std::frexp(static_cast<double>(geta) * static_cast<double>(gnorm), &e);
        c = static_cast<float>(-(static_cast<double>(e - 1) * 0.6931471805599453 + (m - 1.0)) -
                               27.0 * 0.6931471805599453 - 0.01);
    }
    return {_mm256_set1_ps(c - 127.0f * 0.6931472f), _mm256_set1_ps(0.6931472f * 0x1p-23f), _mm256_set1_ps(0x1p-100f)};
}
// The lanes (all bits set) where the Gaussian term of argument a beside the Lorentzian
// term L is negligible in the sense above.
inline __m256 negligible_gauss(const Negligible_Gauss& N, __m256 a, __m256 L) {
    const __m256 bound = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(L)), N.ln2_bits), N.c);
    return _mm256_and_ps(_mm256_cmp_ps(a, bound, _CMP_LE_OQ), _mm256_cmp_ps(L, N.smallest, _CMP_GE_OQ));
}

void values_across_points_avx2(const Axial_Cache_Type& c, float eta, float H, float reach, float gnorm,
                               const float* x, float* y, std::size_t n) {
    const std::size_t nodes = c.node_two_phi.size();
    const float* phi = c.node_two_phi.data();
    const float* ww = c.node_ww.data();
    const float D = std::fabs(c.sum_ww) <= 1.0e-6f ? 1.0f : c.sum_ww;
    const Pv_Lanes L = pv_lanes(eta, H, reach, gnorm);
    const __m256 vD = _mm256_set1_ps(D);
    // Block-node pairs of a chunk: their arguments and exponentials stay in the L1 cache.
    constexpr std::size_t Chunk = 256;
    alignas(32) static thread_local float arg[Chunk * 8], ex[Chunk * 8], lz_term[Chunk * 8];
    const Negligible_Gauss N = negligible_gauss_lanes(eta, gnorm);
    const bool finite_mix = std::isfinite(1.0f - eta);
    static thread_local unsigned char reached[Chunk];
    const std::size_t blocks = (n + 7) / 8;
    const std::size_t per = std::max<std::size_t>(1, Chunk / std::max<std::size_t>(nodes, 1));
    alignas(32) float xs[8], ys[8];
    auto points = [&](std::size_t b) {
        if (b * 8 + 8 <= n) return _mm256_loadu_ps(x + b * 8);
        // the last partial block would read past the n points of x
        for (std::size_t k = 0; k < 8; ++k) xs[k] = x[std::min(b * 8 + k, n - 1)];
        return _mm256_load_ps(xs);
    };
    // Block b's values, the lanes beyond the last point left out.
    auto store = [&](std::size_t b, __m256 v) {
        if (b * 8 + 8 <= n) {
            _mm256_storeu_ps(y + b * 8, v);
            return;
        }
        _mm256_store_ps(ys, v);
        for (std::size_t k = 0; b * 8 + k < n; ++k) y[b * 8 + k] = ys[k];
    };
    for (std::size_t b0 = 0; b0 < blocks; b0 += per) {
        const std::size_t b1 = std::min(blocks, b0 + per);  // the last chunk would run past the blocks held
        const std::size_t m = (b1 - b0) * nodes;
        if (m > Chunk) {
            // More nodes than a chunk holds: block by block, every node at once.
            for (std::size_t b = b0; b < b1; ++b) {
                const __m256 vx = points(b);
                __m256 P = _mm256_setzero_ps();
                for (std::size_t k = 0; k < nodes; ++k) {
                    const __m256 pv = pv_value(L, _mm256_sub_ps(vx, _mm256_set1_ps(phi[k])));
                    P = _mm256_add_ps(P, _mm256_mul_ps(_mm256_set1_ps(ww[k]), pv));
                }
                store(b, _mm256_div_ps(P, vD));
            }
            continue;
        }
        // Each pair's Lorentzian term eta lz, and the Gaussian's argument -t^2 (the lanes
        // beyond its reach 0) of every pair whose Gaussian term can change a bit of its
        // pseudo-Voigt (see negligible_gauss), in pair order.
        std::size_t count = 0, f = 0;
        for (std::size_t b = b0; b < b1; ++b) {
            const __m256 vx = points(b);
            for (std::size_t k = 0; k < nodes; ++k, ++f) {
                const __m256 delta = _mm256_sub_ps(vx, _mm256_set1_ps(phi[k]));
                const __m256 in = _mm256_cmp_ps(_mm256_andnot_ps(L.sign, delta), L.reach, _CMP_LE_OQ);
                const __m256 den = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(L.four, delta), delta), L.HH);
                const __m256 lorentz = _mm256_mul_ps(L.eta, _mm256_div_ps(L.lnum, den));
                _mm256_store_ps(lz_term + f * 8, lorentz);
                bool wanted = false;
                if (_mm256_movemask_ps(in) != 0) {
                    const __m256 t = _mm256_div_ps(_mm256_mul_ps(L.gc, delta), L.H);
                    const __m256 a = _mm256_and_ps(_mm256_mul_ps(_mm256_xor_ps(t, L.sign), t), in);
                    wanted = _mm256_movemask_ps(_mm256_andnot_ps(negligible_gauss(N, a, lorentz), in)) != 0;
                    _mm256_store_ps(arg + count * 8, a);
                }
                reached[f] = wanted;
                count += wanted;
            }
        }
        for (std::size_t i = 0; i < count; ++i) _mm256_store_ps(ex + i * 8, exp8_fma(_mm256_load_ps(arg + i * 8)));
        // The node sums, as pv_value forms each term (a Gaussian term left out is 0).
        // With a finite 1 - eta a term (1 - eta) 0 = +-0 leaves the Lorentzian term as it
        // is but for the sign of a zero, which no node sum keeps: a sum begun at +0 is
        // never -0, and +-0 added to it changes nothing.
        std::size_t e = 0;
        f = 0;
        for (std::size_t b = b0; b < b1; ++b) {
            const __m256 vx = points(b);
            __m256 P = _mm256_setzero_ps();
            for (std::size_t k = 0; k < nodes; ++k, ++f) {
                __m256 pv = _mm256_load_ps(lz_term + f * 8);
                if (reached[f]) {
                    const __m256 delta = _mm256_sub_ps(vx, _mm256_set1_ps(phi[k]));
                    const __m256 in = _mm256_cmp_ps(_mm256_andnot_ps(L.sign, delta), L.reach, _CMP_LE_OQ);
                    const __m256 g = _mm256_and_ps(_mm256_mul_ps(L.gnorm, _mm256_load_ps(ex + 8 * e++)), in);
                    pv = _mm256_add_ps(_mm256_mul_ps(L.geta, g), pv);
                } else if (!finite_mix) {
                    pv = _mm256_add_ps(_mm256_mul_ps(L.geta, _mm256_setzero_ps()), pv);
                }
                P = _mm256_add_ps(P, _mm256_mul_ps(_mm256_set1_ps(ww[k]), pv));
            }
            store(b, _mm256_div_ps(P, vD));
        }
    }
}
#pragma GCC pop_options
#endif

}  // namespace

void Axial_Divergence_Profile_Values(const Axial_Cache_Type& s, float eta, float H, std::span<const float> x,
                                     std::span<float> y) {
    // the longer span would be used past the end of the shorter one
    const std::size_t n = std::min(x.size(), y.size());
#if defined(ODX_AXIAL_AVX2)
    if (!s.plain && H > 0.0f && std::isfinite(H) && vector_exp_ready()) {
        const bool known = std::bit_cast<std::uint32_t>(H) == std::bit_cast<std::uint32_t>(s.width);
        values_across_points_avx2(s, eta, H, known ? s.width_reach : gauss_reach(H),
                                  known ? s.width_gnorm : 0.93943727f / H, x.data(), y.data(), n);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) y[i] = Axial_Divergence_Profile_Value(s, eta, H, x[i]);
}

void Axial_Divergence_Points_Derivs(const Axial_Cache_Type& s, float eta, float H, std::span<const float> x,
                                    unsigned columns, Axial_Point_Derivs& out) {
    // out holds 8 points; more would be written past its arrays
    const std::size_t m = std::min<std::size_t>(x.size(), 8);
    if (m == 0) return;
#if defined(ODX_AXIAL_AVX2)
    if (!s.plain && H > 0.0f && std::isfinite(H) && vector_exp_ready()) {
        const bool known = std::bit_cast<std::uint32_t>(H) == std::bit_cast<std::uint32_t>(s.width);
        const float reach = known ? s.width_reach : gauss_reach(H);
        const float gnorm = known ? s.width_gnorm : 0.93943727f / H;
        if (points_derivs_avx2(s, eta, H, reach, gnorm, x.data(), m, columns, out)) return;
    }
#endif
    for (std::size_t k = 0; k < m; ++k) {
        Axial_Divergence_Profile_Derivs(s, eta, H, x[k], out.d_two_theta0[k], out.d_H[k], out.d_eta[k], out.d_S_L[k],
                                        out.d_D_L[k], out.value[k]);
        if ((columns & Axial_Column_Position) == 0) out.d_two_theta0[k] = 0.0f;
        if ((columns & Axial_Column_Width) == 0) out.d_H[k] = 0.0f;
        if ((columns & Axial_Column_Eta) == 0) out.d_eta[k] = 0.0f;
        if ((columns & Axial_Column_Pair) == 0) out.d_S_L[k] = out.d_D_L[k] = 0.0f;
    }
}

}  // namespace odx
