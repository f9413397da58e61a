/*
 * Evaluates the radial integrals behind magnetic form factors, with derivatives by the effective
 * charge or exponent. The hydrogen-like and Slater functions expand a normalised radial density
 * into powers of r times one exponential and sum a Slater-Bessel integral for each power, writing
 * into strided arrays of the caller that are cleared first. Hydrogen_SP_Cross_J1 does the same for
 * the product of an s and a p function at order 1. Magnetic_Form_Factor_jl instead evaluates
 * tabulated exponentials of a species and weights them with the atom's slots 19-22.
 */
#include "structure_factors/radial_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "math/integer_utilities.h"
#include "reflections/radial_integrals.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/run_log.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

float fact(int n) { return static_cast<float>(odx::Integer_Factorial(n)); }

float ipow(float x, int e) {
    float r = 1.0f;
    for (int i = 0; i < e; ++i) r *= x;
    return r;
}

float I(int n, int l, float zeta, float Q) { return odx::Slater_Bessel_Integral(n, l, zeta, Q); }

// An output array whose element k stands at [k * step] of its span.
struct Strided {
    // clear and size touch only the strided elements, so values between them survive. A span of 7
    // with step 3 holds 3 elements, at 0, 3 and 6.
    std::span<float> s;
    std::size_t step;
    Strided(std::span<float> span, int element_step)
        : s(span), step(static_cast<std::size_t>(std::max(element_step, 1))) {}
    int size() const { return s.empty() ? 0 : static_cast<int>((s.size() - 1) / step + 1); }  // an empty span would underflow size() - 1 and read far past it
    float& operator[](int k) const { return s[static_cast<std::size_t>(k) * step]; }
    void clear() const {
        for (int k = 0; k < size(); ++k) (*this)[k] = 0.0f;
    }
};

[[noreturn]] void stop(const char* text) {
    Stop_Warning(text, 1);
    std::abort();   // not reached: the stop ends the program
}

constexpr const char* Invalid_N = " Invalid n in hydrogen-like radial function";
constexpr const char* Invalid_Z = "Zeff smaller or equal zero in hydrogen-like radial function";

}  // namespace

// Element k belongs to order 2k, and djl holds the derivative by Zeff. An empty jl or djl makes
// kmax -1, so nothing is computed and the other array stays 0.
void Hydrogen_Orbital_Jl(int n, int l, int lmax, float Zeff, float Q, std::span<float> jl_out,
                         std::span<float> djl_out, int step) {
    const Strided jl(jl_out, step), djl(djl_out, step);
    const float v = 2.0f * Zeff / static_cast<float>(n) / Bohr_Radius;
    jl.clear();
    djl.clear();
    if (l >= n) stop(Invalid_N);
    // Written as a negation so that a NaN charge stops the run too.
    if (!(v > 0.0f)) stop(Invalid_Z);
    const int m = n - l - 1;
    // Orders beyond the caller's arrays would be written past their ends.
    const int kmax = std::min(lmax / 2, std::min(jl.size(), djl.size()) - 1);
    for (int K = 0; K <= 2 * m; ++K) {
        float S = 0.0f;
        // Squares the Laguerre polynomial of degree m: M and K - M are the powers taken from its
        // two copies, and the limits keep both within 0..m. For n = 3, l = 2 only K = 0 remains,
        // with S = 1/(5! 5!); times N = 20 this gives 1/720 = 1/6!, the norm of r^6 exp(-v r).
        for (int M = std::max(0, K - m); M <= std::min(m, K); ++M)
            S += 1.0f / (fact(K - M) * fact(M) * fact(K - M + 2 * l + 1) * fact(M + 2 * l + 1) * fact(m - K + M) *
                         fact(m - M));
        const float c = (K % 2 == 0 ? 1.0f : -1.0f) * S;
        const int L = K + 2 * l;
        const float vL3 = ipow(v, L + 3), vL2 = ipow(v, L + 2);
        for (int k = 0; k <= kmax; ++k) {
            const float i0 = I(L, 2 * k, v, Q);
            jl[k] += c * vL3 * i0;
            // Product rule in v: the integral's own derivative raises its power of r by one and
            // changes sign. The factor dv/dZeff follows in dv.
            djl[k] += c * (static_cast<float>(L + 3) * vL2 * i0 - vL3 * I(L + 1, 2 * k, v, Q));
        }
    }
    const float N = fact(n + l) * fact(n - l - 1) / static_cast<float>(2 * n);
    const float dv = 2.0f * N / (static_cast<float>(n) * Bohr_Radius);
    for (int k = 0; k <= kmax; ++k) {
        jl[k] *= N;
        djl[k] *= dv;
    }
}

void Hydrogen_SP_Cross_J1(int n, float Zp, float Zs, float Q, std::span<float> j1_out,
                          std::span<float> dj1_out, int step) {
    const Strided j1(j1_out, step), dj1(dj1_out, step);
    const float na0 = static_cast<float>(n) * Bohr_Radius;
    const float xp = Zp / na0, xs = Zs / na0;
    j1.clear();
    dj1.clear();
    // A p orbital needs n of at least 2; below that the factorial of n - 2 would get a negative
    // argument.
    if (n < 2) stop(Invalid_N);
    if (!(xp > 0.0f) || !(xs > 0.0f)) stop(Invalid_Z);
    if (j1.size() < 1 || dj1.size() < 2) return;  // arrays too short: j1(0), dj1(1) would be written past them
    for (int v = 0; v <= 2 * n - 3; ++v) {
        const float A = I(v + 1, 1, xp + xs, Q), B = I(v + 2, 1, xp + xs, Q);
        float S0 = 0.0f, Sp = 0.0f, Ss = 0.0f;
        // lp and k are the powers from the p and s polynomials; the limits keep lp <= n - 2 and k
        // <= n - 1. For n = 2 this leaves (lp, k) = (0, 0) and (0, 1).
        for (int lp = std::max(0, v - n + 1); lp <= std::min(n - 2, v); ++lp) {
            const int k = v - lp;
            const float t = ipow(-2.0f, v) / (fact(k) * fact(k + 1) * fact(n - 1 - k) * fact(lp) * fact(lp + 3) *
                                              fact(n - 2 - lp));
            const float ps = std::pow(xs, static_cast<float>(k) + 1.5f), pp = std::pow(xp, static_cast<float>(lp) + 2.5f);
            S0 += t * ps * pp;
            Sp += t * (static_cast<float>(lp) + 2.5f) * ps * std::pow(xp, static_cast<float>(lp) + 1.5f);
            Ss += t * (static_cast<float>(k) + 1.5f) * std::pow(xs, static_cast<float>(k) + 0.5f) * pp;
        }
        j1[0] += S0 * A;
        // xp and xs act through their own powers and through the common exponent xp + xs, hence
        // the shared -S0 * B. dj1[0] is by Zp, dj1[1] by Zs.
        dj1[0] += Sp * A - S0 * B;
        dj1[1] += Ss * A - S0 * B;
    }
    const float u = 8.0f * std::sqrt(fact(n + 1) * fact(n) * fact(n - 1) * fact(n - 2)) / static_cast<float>(n);
    j1[0] *= u;
    dj1[0] *= u / na0;
    dj1[1] *= u / na0;
}

void Slater_Orbital_Jl(int n, int lmax, float zeta, float Q, std::span<float> jl_out,
                       std::span<float> djl_out, int step) {
    const Strided jl(jl_out, step), djl(djl_out, step);
    jl.clear();
    djl.clear();
    if (lmax / 2 < 0) return;
    // g/F normalises r^(2n) exp(-2 zeta r) with the volume element r^2, so n is the power of r in
    // the orbital. For n = 1 it is (2 zeta)^5/4!.
    const float g = ipow(2.0f * zeta, 2 * n + 3), F = fact(2 * n + 2);
    // Orders beyond the caller's arrays would be written past their ends.
    const int kmax = std::min(lmax / 2, std::min(jl.size(), djl.size()) - 1);
    for (int k = 0; k <= kmax; ++k) {
        jl[k] = g / F * I(2 * n, 2 * k, 2.0f * zeta, Q);
        djl[k] = static_cast<float>(2 * n + 3) / zeta * jl[k] - 2.0f * g / F * I(2 * n + 1, 2 * k, 2.0f * zeta, Q);
    }
}

void Magnetic_Form_Factor_jl(int pattern, int species, int atom, float s2, float& fr, float& fi,
                             std::span<float> dfr, std::span<float> dfi) {
    const Chemical_Species& sp =
        Chemical_Species_Tables[static_cast<std::size_t>(pattern - 1)].Species[static_cast<std::size_t>(species - 1)];
    const auto& c = sp.Form;
    float j[4];
    for (int q = 0; q < 4; ++q) {
        // Seven coefficients per order: three amplitude and exponent pairs and a constant. The
        // orders after the first carry a factor s2 and vanish at s2 = 0.
        const int o = 7 * q;
        const float g = c[o] * std::exp(-c[o + 1] * s2) + c[o + 2] * std::exp(-c[o + 3] * s2) +
                        c[o + 4] * std::exp(-c[o + 5] * s2) + c[o + 6];
        j[q] = q == 0 ? g : s2 * g;
    }
    const auto& v = Atom_Records[static_cast<std::size_t>(atom - 1)].Atom_Parameter_Table;
    fr = 0.269542f * (v[18] * j[0] + v[19] * j[1] + v[20] * j[2] + v[21] * j[3]);
    fi = 0.0f;
    std::fill(dfr.begin(), dfr.end(), 0.0f);
    std::fill(dfi.begin(), dfi.end(), 0.0f);
    const auto& numbers = Atom_Numbers[static_cast<std::size_t>(atom - 1)];
    // fr is linear in the slots, so each derivative is the scaled integral itself. The size test
    // lets a shorter dfr receive only the slots it can hold.
    for (std::size_t q = 0; q < 4 && 18 + q < dfr.size(); ++q)
        if (numbers[18 + q] != 0) dfr[18 + q] = 0.269542f * j[q];
}

}  // namespace korvane
