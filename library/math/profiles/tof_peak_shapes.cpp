#include "math/profiles/tof_peak_shapes.h"

#include <cmath>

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
    if (f == 0.0) return 0.0;  // 0 times an overflowed exp(E) would give NaN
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

// exp(z) E1(z). Away from the origin (|z| > 10, and |z| >= 20 in the left half plane)
// the continued fraction of 120 levels, evaluated from its tail; inside, the power
// series of E1. On the negative real axis the fraction gives the value below the cut,
// and i pi exp(z) is taken off it.
// The complex products and quotients are spelled out in real arithmetic: the library
// calls behind the std::complex operators guard against infinities and NaNs, which
// cannot arise here, at several times the cost.
std::complex<double> Exp_Integral_E1(std::complex<double> z) {
    const double x = z.real();
    const double y = z.imag();
    const double a = std::abs(z);
    if (a == 0.0) return {1.0e300, 0.0};
    if (a > 10.0 && (x > 0.0 || a >= 20.0)) {
        // t = k/(1 + k/(z + t)) from k = 120 down to 1, taken as k w/(w + k) with
        // w = z + t: one quotient per level.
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
    // Power series of E1: c_k = -c_(k-1) k z/(k+1)^2, to the term with |c| <= 1e-15 |s|
    // or to k = 150.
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
// only for Y < 0, where it is negative. The split product exp(u/n)^n erfc(Y) would
// lose the term from Y = 27 on: erfc(Y) alone falls below the smallest double there
// (exp(-745)), and the product comes out 0 although it is about exp(E)/(sqrt(pi) Y),
// of the order of the peak for a fast rise (alpha sigma above 38). The asymptotic
// series of erfc serves from Y = 27 on, here as in the moderator profile; the slope
// partner exp(u) erfc'(Y) is -2/sqrt(pi) exp(E) for the same reason.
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
