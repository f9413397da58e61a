/*
 * Evaluates unit-area peak shapes at a distance x from the peak centre, alone or with their
 * analytic partial derivatives. The work is done in the strided-section overloads, and the span
 * overloads at the end wrap their arguments in a stride-1 section and forward to them. Each
 * derivative routine sets value first, because most of its derivative expressions reuse it, and
 * returns without forming them when dpar is empty. Where derivatives are wanted, a routine builds
 * the full list in the order x, then the parameters, and store writes the leading part that fits.
 * Nothing is kept between calls, so calls may come in any order.
 */
#include "math/profiles/peak_profile_functions.h"

#include <algorithm>
#include <cmath>

namespace odx {

namespace {

constexpr float cg = Profile_cg;
constexpr float ag = Profile_ag;
constexpr float al = Profile_al;
constexpr float sg = Profile_sg;
constexpr float dl = Profile_dl;
constexpr float dl4 = Profile_dl4;

// Copies the first derivatives that fit into dpar.
template <std::size_t N>
void store(Dpar_Section dpar, const float (&d)[N]) {
    // more derivatives than dpar holds would be written past it
    const int n = std::min(static_cast<int>(N), dpar.size());
    // The list d is complete before the first element is written, so an expression in it never
    // reads a half-updated dpar. With N = 3 and room for 2, d/dx and the first parameter
    // derivative are written and the last is dropped.
    for (int i = 0; i < n; ++i) dpar[i] = d[static_cast<std::size_t>(i)];
}

// At x = H/2 the exponent is -cg/4 = -ln 2, so the value is half the maximum ag/H: H is the full
// width at half maximum.
float gauss(float x, float H) { return ag / H * std::exp(-cg * x * x / (H * H)); }
// At x = H/2 the denominator is 1 + 1 = 2, again half the maximum, so both components share one
// width and can be mixed directly.
float lorentz(float x, float H) { return al / H / (1.0f + 4.0f * x * x / (H * H)); }

// Width and mixing of the Thompson-Cox-Hastings approximation.
void tch_width(float HG, float HL, float& H, float& q, float& eta) {
    const float HG2 = HG * HG, HL2 = HL * HL;
    // P has the dimension of a width to the fifth power. TCH_Pseudo_Voigt_Derivatives holds the
    // partial derivatives of this polynomial as literal coefficients, so a change here must be
    // made there too.
    const float P = HG2 * HG2 * HG + 2.69269f * HG2 * HG2 * HL + 2.42843f * HG2 * HG * HL2 +
                    4.47163f * HG2 * HL2 * HL + 0.07842f * HG * HL2 * HL2 + HL2 * HL2 * HL;
    // The fifth root brings P back to a width: HL = 0 gives H = HG, and HG = 0 gives H = HL. The
    // absolute value keeps pow from returning NaN for a negative P, which a negative width could
    // cause.
    H = std::pow(std::fabs(P), 0.2f);
    q = HL / H;
    // 1.36603 q - 0.47719 q^2 + 0.11116 q^3
    eta = q * (1.36603f - q * (0.47719f - 0.11116f * q));
    // A pure Gaussian (HL = 0, q = 0) would give eta = 0 and is held at 1e-6. At the other end q =
    // 1 gives 1.36603 - 0.47719 + 0.11116 = 1, a pure Lorentzian.
    eta = std::max(eta, 1.0e-6f);
}

}  // namespace

// ---- Back-to-back exponentials ----

float Back_To_Back_Exp_Profile(float x, Par_Section par) {
    const float alpha = par[0], beta = par[1];
    // The two sides have areas n/alpha and n/beta, which add up to 1/2 + 1/2 of e/e only with this
    // n: for alpha = 1 and beta = 3, n = 0.375 and the areas are 0.375 + 0.125 = 0.5.
    const float n = 0.5f * alpha * beta / (alpha + beta);
    return x < 0.0f ? n * std::exp(alpha * x) : n * std::exp(-beta * x);
}

void Back_To_Back_Exp_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float alpha = par[0], beta = par[1];
    const float e = alpha * beta / (alpha + beta);
    const float n = 0.5f * e;
    if (x < 0.0f) {
        value = n * std::exp(alpha * x);
        // The logarithmic derivative of n is e/alpha^2 in alpha and e/beta^2 in beta. The exponent
        // adds x to the alpha term on this side only; on the other side it adds -x to the beta
        // term.
        if (dpar.size() > 0)
            store(dpar, {alpha * value, (e / (alpha * alpha) + x) * value, e / (beta * beta) * value});
    } else {
        value = n * std::exp(-beta * x);
        if (dpar.size() > 0)
            store(dpar, {-beta * value, e / (alpha * alpha) * value, (e / (beta * beta) - x) * value});
    }
}

// ---- Exponential ----

float Exponential_Profile(float x, Par_Section par) {
    // The shape is one-sided and jumps at the origin: x = 0 itself belongs to the decay and gives
    // lambda.
    if (x < 0.0f) return 0.0f;
    const float lambda = par[0];
    return lambda * std::exp(-lambda * x);
}

void Exponential_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    if (x < 0.0f) {
        value = 0.0f;
        // Zeros are stored explicitly so that dpar does not keep the values of an earlier point.
        if (dpar.size() > 0) store(dpar, {0.0f, 0.0f});
        return;
    }
    const float lambda = par[0];
    value = lambda * std::exp(-lambda * x);
    if (dpar.size() > 0) store(dpar, {-lambda * value, value * (1.0f / lambda - x)});
}

// ---- Gaussian ----

float Gaussian_Profile(float x, Par_Section par) { return gauss(x, par[0]); }

void Gaussian_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float H = par[0];
    const float c = cg / (H * H);
    value = ag / H * std::exp(-c * x * x);
    // Both derivatives are the value times a logarithmic derivative. The one in H vanishes where 2
    // c x^2 = 1, with the peak falling inside that distance and rising outside it as H grows.
    if (dpar.size() > 0) store(dpar, {-2.0f * c * x * value, (2.0f * c * x * x - 1.0f) * value / H});
}

// ---- Hat (box) ----

float Hat_Profile(float x, Par_Section par) {
    const float H = par[0];
    // Both edges count as inside: for H = 2, x = 1 still gives 0.5.
    if (x < -0.5f * H || x > 0.5f * H) return 0.0f;
    return 1.0f / H;
}

void Hat_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float H = par[0];
    if (x < -0.5f * H || x > 0.5f * H) {
        value = 0.0f;
        if (dpar.size() > 0) store(dpar, {0.0f, 0.0f});
        return;
    }
    value = 1.0f / H;
    // Only the height 1/H depends on H here; the jumps at the edges add nothing to either
    // derivative.
    if (dpar.size() > 0) store(dpar, {0.0f, -1.0f / (H * H)});
}

// ---- Ikeda-Carpenter ----

float Ikeda_Carpenter_Profile(float x, Par_Section par) {
    if (x < 0.0f) return 0.0f;
    const float alpha = par[0], beta = par[1], R = par[2];
    const float D = alpha - beta;
    const float g = std::exp(-alpha * x);
    // These are the first three terms of the series of exp(D x). Since exp(-beta x) = g exp(D x),
    // the difference from g m starts at g (D x)^3 / 6, which balances the division by D^3.
    const float m = 1.0f + D * x + 0.5f * D * D * x * x;
    return 0.5f * alpha * alpha * alpha *
           ((1.0f - R) * x * x * g + 2.0f * R * beta / (D * D * D) * (std::exp(-beta * x) - g * m));
}

void Ikeda_Carpenter_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    if (x < 0.0f) {
        value = 0.0f;
        if (dpar.size() > 0) store(dpar, {0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }
    const float alpha = par[0], beta = par[1], R = par[2];
    const float D = alpha - beta;
    const float D3 = D * D * D;
    const float g = std::exp(-alpha * x);
    const float l = std::exp(-beta * x);
    const float m = 1.0f + D * x + 0.5f * D * D * x * x;
    // A serves the derivatives of m: dm/dx = D A and dm/dalpha = x A.
    const float A = 1.0f + D * x;
    const float o = l - m * g;
    const float t = 2.0f * R * beta / D3;
    const float v = 0.5f * alpha * alpha * alpha;
    value = v * ((1.0f - R) * x * x * g + t * o);
    if (dpar.size() <= 0) return;
    // In order d/dx, d/dalpha, d/dbeta and d/dR. The 3/alpha term comes from the alpha^3 in v,
    // while -3/D in alpha and +3 beta/D in beta come from the D^3 under t, because D rises with
    // alpha and falls with beta.
    store(dpar, {v * ((2.0f * x - alpha * x * x) * g * (1.0f - R) + ((alpha * m - D * A) * g - beta * l) * t),
                 3.0f * value / alpha + v * (t * (g * x * (m - A) - 3.0f * o / D) - (1.0f - R) * x * x * x * g),
                 R * alpha * alpha * alpha / D3 * (beta * (A * x * g - x * l) + (1.0f + 3.0f * beta / D) * o),
                 v * (2.0f * beta * o / D3 - x * x * g)});
}

// ---- Lorentzian ----

float Lorentzian_Profile(float x, Par_Section par) { return lorentz(x, par[0]); }

void Lorentzian_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float H = par[0];
    const float c = al / H;
    const float d = 4.0f / (H * H);
    value = c / (1.0f + d * x * x);
    // value / c equals 1 / (1 + d x^2), so the denominator need not be formed again.
    if (dpar.size() > 0)
        store(dpar, {-2.0f * d * x * value * value / c, (2.0f * d * x * x * value / c - 1.0f) * value / H});
}

// ---- Pseudo-Voigt ----

float Pseudo_Voigt_Profile(float x, Par_Section par) {
    const float H = par[0], eta = par[1];
    return (1.0f - eta) * gauss(x, H) + eta * lorentz(x, H);
}

void Pseudo_Voigt_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float H = par[0], eta = par[1];
    const float G = gauss(x, H), L = lorentz(x, H);
    value = (1.0f - eta) * G + eta * L;
    if (dpar.size() <= 0) return;
    const float cgh = cg / (H * H), d = 4.0f / (H * H), c = al / H;
    // The H entry sums the separate Gaussian and Lorentzian width derivatives, weighted by the
    // mixing. The eta entry is simply L - G, as value is linear in eta.
    store(dpar, {-(1.0f - eta) * 2.0f * cgh * x * G - eta * 2.0f * d * x * L * L / c,
                 ((1.0f - eta) * (2.0f * cgh * x * x - 1.0f) * G + eta * (2.0f * d * x * x * L / c - 1.0f) * L) / H,
                 L - G});
}

// ---- Split pseudo-Voigt ----

float Split_Pseudo_Voigt_Profile(float x, Par_Section par) {
    const float H1 = par[0], H2 = par[1], eta1 = par[2], eta2 = par[3];
    const float H = x < 0.0f ? H1 : H2;
    const float eta = x < 0.0f ? eta1 : eta2;
    // Area of the unnormalised shape, half a peak from each side: H sg/4 for a Gaussian half and H
    // pi/4 for a Lorentzian one, with dl = pi - sg. Equal widths and eta = 0 give H sg/2, whose
    // inverse is ag/H. Both sides share n, so they meet at 1/n at x = 0.
    const float n = 0.25f * (H1 * (sg + dl * eta1) + H2 * (sg + dl * eta2));
    const float r = x * x / (H * H);
    return ((1.0f - eta) * std::exp(-cg * r) + eta / (1.0f + 4.0f * r)) / n;
}

void Split_Pseudo_Voigt_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float H1 = par[0], H2 = par[1], eta1 = par[2], eta2 = par[3];
    const bool left = x < 0.0f;
    // Ho and etao belong to the side x is not on. They affect the value only through n, so their
    // derivatives below have no shape term.
    const float H = left ? H1 : H2, Ho = left ? H2 : H1;
    const float eta = left ? eta1 : eta2, etao = left ? eta2 : eta1;
    const float n = 0.25f * (H1 * (sg + dl * eta1) + H2 * (sg + dl * eta2));
    const float H2i = 1.0f / (H * H);
    const float u = std::exp(-cg * x * x * H2i);
    const float s = 1.0f / (1.0f + 4.0f * x * x * H2i);
    const float w = ((1.0f - eta) * u + eta * s) / n;
    value = w;
    if (dpar.size() <= 0) return;
    const float dx = (-(1.0f - eta) * 2.0f * u * x * cg * H2i - eta * 2.0f * s * s * x * 4.0f * H2i) / n;
    const float dH =
        (((1.0f - eta) * u * 2.0f * cg * H2i + eta * s * s * 8.0f * H2i) * x * x / H - 0.25f * (sg + dl * eta) * w) / n;
    const float dHo = -0.25f * (sg + dl * etao) * w / n;
    const float de = (s - u - dl4 * H * w) / n;
    const float deo = -dl4 * Ho * w / n;
    // The derivatives were formed as own side and other side; they go back to the fixed order H1,
    // H2, eta1, eta2.
    if (left)
        store(dpar, {dx, dH, dHo, de, deo});
    else
        store(dpar, {dx, dHo, dH, deo, de});
}

// ---- Thompson-Cox-Hastings pseudo-Voigt ----

float TCH_Pseudo_Voigt_Profile(float x, Par_Section par) {
    float H, q, eta;
    tch_width(par[0], par[1], H, q, eta);
    return (1.0f - eta) * gauss(x, H) + eta * lorentz(x, H);
}

void TCH_Pseudo_Voigt_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar) {
    const float HG = par[0], HL = par[1];
    float H, q, eta;
    tch_width(HG, HL, H, q, eta);
    const float G = gauss(x, H), L = lorentz(x, H);
    value = (1.0f - eta) * G + eta * L;
    if (dpar.size() <= 0) return;
    const float HG2 = HG * HG, HL2 = HL * HL;
    const float H4 = H * H * H * H;
    // From H = P^(1/5), dH = dP / (5 H^4); the bracket is dP/dHG, for example 4 x 2.69269 =
    // 10.77076.
    const float dHdHG = 0.2f / H4 *
                        (5.0f * HG2 * HG2 + 10.77076f * HG2 * HG * HL + 7.2852902f * HG2 * HL2 +
                         8.94326f * HG * HL2 * HL + 0.07842f * HL2 * HL2);
    const float dHdHL = 0.2f / H4 *
                        (2.69269f * HG2 * HG2 + 4.85686f * HG2 * HG * HL + 13.41489f * HG2 * HL2 +
                         0.31368f * HG * HL2 * HL + 5.0f * HL2 * HL2);
    // Slope of the eta polynomial in q, taken without regard to the lower limit on eta, so at HL =
    // 0 it is still 1.36603.
    const float E = 1.36603f - (0.95438f - 0.33348f * q) * q;
    const float cgh = cg / (H * H), d = 4.0f / (H * H), c = al / H;
    // Derivative of the value in H at fixed eta.
    const float F = ((2.0f * cgh * x * x - 1.0f) * (1.0f - eta) * G + (2.0f * d * x * x * L / c - 1.0f) * eta * L) / H;
    // HG and HL act both through H (the F terms) and through eta. For the latter, q = HL/H gives
    // dq/dHG = -(q/H) dH/dHG, while HL also appears in the numerator and adds 1/H.
    store(dpar, {eta * (-2.0f * d * x * L * L / c) + (1.0f - eta) * (-2.0f * cgh * x * G),
                 -(q / H) * dHdHG * E * (L - G) + F * dHdHG, (1.0f / H) * (1.0f - q * dHdHL) * E * (L - G) + F * dHdHL});
}

// ---- Contiguous parameters and derivatives: the same routines on a view of stride 1 ----

namespace {
Par_Section whole(std::span<const float> v) {
    return {v.data(), static_cast<int>(v.size()), 1};
}
// An empty span becomes a section of size 0, which the section routines take as a request for the
// value alone.
Dpar_Section whole(std::span<float> v) {
    return {v.data(), static_cast<int>(v.size()), 1};
}
}  // namespace

// The explicit conversion selects the section overload; passing par unchanged would call this same
// function again without end. The same holds for every wrapper below.
float Back_To_Back_Exp_Profile(float x, std::span<const float> par) {
    return Back_To_Back_Exp_Profile(x, whole(par));
}
void Back_To_Back_Exp_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Back_To_Back_Exp_Derivatives(x, whole(par), value, whole(dpar));
}

float Exponential_Profile(float x, std::span<const float> par) {
    return Exponential_Profile(x, whole(par));
}
void Exponential_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Exponential_Derivatives(x, whole(par), value, whole(dpar));
}

float Gaussian_Profile(float x, std::span<const float> par) {
    return Gaussian_Profile(x, whole(par));
}
void Gaussian_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Gaussian_Derivatives(x, whole(par), value, whole(dpar));
}

float Hat_Profile(float x, std::span<const float> par) {
    return Hat_Profile(x, whole(par));
}
void Hat_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Hat_Derivatives(x, whole(par), value, whole(dpar));
}

float Ikeda_Carpenter_Profile(float x, std::span<const float> par) {
    return Ikeda_Carpenter_Profile(x, whole(par));
}
void Ikeda_Carpenter_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Ikeda_Carpenter_Derivatives(x, whole(par), value, whole(dpar));
}

float Lorentzian_Profile(float x, std::span<const float> par) {
    return Lorentzian_Profile(x, whole(par));
}
void Lorentzian_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Lorentzian_Derivatives(x, whole(par), value, whole(dpar));
}

float Pseudo_Voigt_Profile(float x, std::span<const float> par) {
    return Pseudo_Voigt_Profile(x, whole(par));
}
void Pseudo_Voigt_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    Pseudo_Voigt_Derivatives(x, whole(par), value, whole(dpar));
}

float Split_Pseudo_Voigt_Profile(float x, std::span<const float> par) {
    return Split_Pseudo_Voigt_Profile(x, whole(par));
}
void Split_Pseudo_Voigt_Derivatives(float x, std::span<const float> par, float& value,
                                    std::span<float> dpar) {
    Split_Pseudo_Voigt_Derivatives(x, whole(par), value, whole(dpar));
}

float TCH_Pseudo_Voigt_Profile(float x, std::span<const float> par) {
    return TCH_Pseudo_Voigt_Profile(x, whole(par));
}
void TCH_Pseudo_Voigt_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar) {
    TCH_Pseudo_Voigt_Derivatives(x, whole(par), value, whole(dpar));
}

}  // namespace odx
