#pragma once
// Normalised peak shapes of powder patterns, in single precision: each shape as a
// value function and as a routine returning the value with its partial
// derivatives. x is the distance from the peak position in the unit of the
// widths; `par` holds the shape parameters in the order given below.
//
// Derivative routines fill dpar[0] = d/dx and dpar[k] = d/dpar[k-1] (k = 1..n)
// only when dpar is not empty; a dpar shorter than n+1 receives what fits.
// Each routine also takes `par` and `dpar` as sections of any stride (a column
// of a parameter table, say), read and written in place.
// No state, no error reporting, no test of the parameters (widths must be > 0,
// and alpha != beta in the Ikeda-Carpenter shape).
#include <span>

#include "math/matrix_section.h"

namespace odx {

// Strided sections of the parameters and of the derivatives.
using Par_Section = Vector_Section<const float>;
using Dpar_Section = Vector_Section<float>;

// Constants as used in single precision.
inline constexpr float Profile_cg = 2.7725887f;    // 4 ln 2
inline constexpr float Profile_ag = 0.93943727f;   // 2 sqrt(ln 2 / pi)
inline constexpr float Profile_al = 0.63661975f;   // 2 / pi
inline constexpr float Profile_sg = 2.128934f;     // sqrt(pi / ln 2)
inline constexpr float Profile_dl = 1.0126586f;    // pi - sqrt(pi / ln 2)
inline constexpr float Profile_dl4 = 0.25316465f;  // dl / 4

// par = (alpha, beta)
float Back_To_Back_Exp_Profile(float x, std::span<const float> par);
void Back_To_Back_Exp_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Back_To_Back_Exp_Profile(float x, Par_Section par);
void Back_To_Back_Exp_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (lambda)
float Exponential_Profile(float x, std::span<const float> par);
void Exponential_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Exponential_Profile(float x, Par_Section par);
void Exponential_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (H), full width at half maximum
float Gaussian_Profile(float x, std::span<const float> par);
void Gaussian_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Gaussian_Profile(float x, Par_Section par);
void Gaussian_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (H), full width of the box
float Hat_Profile(float x, std::span<const float> par);
void Hat_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Hat_Profile(float x, Par_Section par);
void Hat_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (alpha, beta, R)
float Ikeda_Carpenter_Profile(float x, std::span<const float> par);
void Ikeda_Carpenter_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Ikeda_Carpenter_Profile(float x, Par_Section par);
void Ikeda_Carpenter_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (H)
float Lorentzian_Profile(float x, std::span<const float> par);
void Lorentzian_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Lorentzian_Profile(float x, Par_Section par);
void Lorentzian_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (H, eta), eta the Lorentzian fraction
float Pseudo_Voigt_Profile(float x, std::span<const float> par);
void Pseudo_Voigt_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float Pseudo_Voigt_Profile(float x, Par_Section par);
void Pseudo_Voigt_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (H1, H2, eta1, eta2): side 1 for x < 0, side 2 for x >= 0
float Split_Pseudo_Voigt_Profile(float x, std::span<const float> par);
void Split_Pseudo_Voigt_Derivatives(float x, std::span<const float> par, float& value,
                                    std::span<float> dpar = {});
float Split_Pseudo_Voigt_Profile(float x, Par_Section par);
void Split_Pseudo_Voigt_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

// par = (HG, HL): Thompson-Cox-Hastings pseudo-Voigt of a Voigt with these
// Gaussian and Lorentzian widths.
float TCH_Pseudo_Voigt_Profile(float x, std::span<const float> par);
void TCH_Pseudo_Voigt_Derivatives(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
float TCH_Pseudo_Voigt_Profile(float x, Par_Section par);
void TCH_Pseudo_Voigt_Derivatives(float x, Par_Section par, float& value, Dpar_Section dpar = {});

}  // namespace odx
