#pragma once
// Peak shapes of neutron time-of-flight powder patterns: back-to-back exponentials
// convoluted with a Gaussian or a pseudo-Voigt, and the Ikeda-Carpenter moderator
// function convoluted with a pseudo-Voigt, with the special functions they need.
//
// Arguments and results are single precision; every intermediate is double.
// Delta is the time of flight of the point minus the peak position.
#include <array>
#include <complex>

namespace odx {

// When false the pseudo-Voigt shapes compute their Gaussian part only.
inline bool TOF_Lorentzian_On = false;

// erfc(x) by a rational Chebyshev approximation (fractional error below 1.2e-7).
double Erfc_dp(double x);
float Erfc_sp(float x);
// d erfc / dx.
double Erfc_Slope_dp(double x);
float Erfc_Slope_sp(float x);

// exp(z) * E1(z), principal branch; 1e300 at z = 0.
std::complex<double> Exp_Integral_E1(std::complex<double> z);

// Derivative orders:
//   Gauss (5):        d/dalpha, d/dbeta, d/dDelta, d/dsigma2, d/dH
//   PseudoVoigt (6):  d/dalpha, d/dbeta, d/dDelta, d/dsigma2, d/dH, d/deta
//   Moderator (7):    d/dalpha, d/dbeta, d/dDelta, d/dsigma2, d/dH, d/deta, d/dkappa
void TOF_BackToBack_Gauss(float delta, float alpha, float beta, float sigma2, float& value);
void TOF_BackToBack_Gauss(float delta, float alpha, float beta, float sigma2, float& value,
                          std::array<float, 5>& derivs);

// H is the common FWHM of the Gaussian and Lorentzian parts, eta the Lorentzian fraction.
void TOF_BackToBack_PseudoVoigt(float delta, float alpha, float beta, float H, float eta, float& value);
void TOF_BackToBack_PseudoVoigt(float delta, float alpha, float beta, float H, float eta, float& value,
                                std::array<float, 6>& derivs);

// The wavelength of the reflection is w1*w2; kappa enters the mixing ratio
// R = exp(-81.799/(kappa*lambda^2)).
void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta,
                           float kappa, float w2, float& value);
// The same with the reflection's own Lorentzian switch instead of TOF_Lorentzian_On (the
// engine's callers: the switch is the reflection's, and threads share the global).
void TOF_BackToBack_PseudoVoigt(float delta, float alpha, float beta, float H, float eta, bool lorentzian_on,
                                float& value);
void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta, float kappa,
                           float w2, bool lorentzian_on, float& value);
void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta, float kappa,
                           float w2, bool lorentzian_on, float& value, std::array<float, 7>& derivs);
void TOF_Moderator_Profile(float delta, float w1, float alpha, float beta, float H, float eta,
                           float kappa, float w2, float& value, std::array<float, 7>& derivs);

namespace tof_detail {
// The terms of a back-to-back exponential pseudo-Voigt that do not depend on the
// point, made once per reflection.
struct Back_To_Back_Shape {
    double alpha = 0.0, beta = 0.0, H = 0.0, eta = 0.0;
    bool lorentzian_on = false;
    double sigma2 = 0.0, w = 0.0, N = 0.0;
    double alpha_s2 = 0.0, beta_s2 = 0.0;  // alpha sigma^2, beta sigma^2
    // 1/w, 1/(2 sigma^2), 2/alpha^2, 2/beta^2, 2/w^3, 1/(2 c_G H), sqrt(c_G sigma^2)
    double inv_w = 0.0, inv_2s2 = 0.0, two_inv_a2 = 0.0, two_inv_b2 = 0.0, two_inv_w3 = 0.0;
    double inv_two_cG_H = 0.0, sqrt_cG_s2 = 0.0;
};
void prepare_back_to_back(double alpha, double beta, double H, double eta, bool lorentzian_on,
                          Back_To_Back_Shape& shape);
// The pseudo-Voigt at delta (derivs may be null; the order of TOF_BackToBack_PseudoVoigt).
double back_to_back_pseudo_voigt_at(const Back_To_Back_Shape& shape, double delta, double* derivs);

// The double-precision kernels behind the shapes (derivs may be null).
double back_to_back_gauss(double delta, double alpha, double beta, double sigma2, double* derivs);
double back_to_back_pseudo_voigt(double delta, double alpha, double beta, double H, double eta,
                                 bool lorentzian_on, double* derivs);
double moderator_profile(double delta, double w1, double alpha, double beta, double H, double eta,
                         double kappa, double w2, bool lorentzian_on, double* derivs);
}  // namespace tof_detail

}  // namespace odx
