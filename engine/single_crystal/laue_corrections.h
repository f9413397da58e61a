#pragma once
// Wavelength-dependent corrections of one Laue observation: Lorentz factor, Shelx-like
// extinction, incident spectrum (Chebyshev series, fixed table or refinable histogram)
// and detector efficiency, Corr = Lp Ext Flux Eff, with the relative derivatives
// d ln(Corr)/dp of their refined parameters.
#include <span>

#include "geometry3d/vec3_types.h"

namespace korvane {

// Global parameters of a Laue pattern (1-based): detector efficiency 1..12, flux 41..300.
inline constexpr int Laue_First_Efficiency = 1;
inline constexpr int Laue_First_Flux = 41;

// Sets CORR of row (1-based) of the pattern and replaces the DERIV entries of the
// refined extinction, spectrum and efficiency parameters by relative derivatives; h the
// real indices, s = sin(theta)/lambda, lambda the observation's wavelength, f2 its F^2
// and entry the observation's number (1-based) among the listed Laue factors.
void Laue_Correction_Factors(int pattern, int row, int phase, const odx::Vec3& h, float s, float lambda,
                             float f2, int entry);

// T_j(x) - T_j(x_norm), j = 1..n, with x the wavelength mapped onto [-1, 1] by the band
// of the pattern.
void Chebyshev_Differences(int pattern, float lambda, int n, std::span<float> d);

// Histogram spectrum at lambda with absolute derivatives by the two flux values that
// bracket it: code_1, code_2 their parameter numbers (0 when fixed). ok is false (Flux 1)
// outside the histogram.
void Incident_Spectrum_Interpolate(int pattern, float lambda, float& flux, int& code_1, float& d_1,
                                   int& code_2, float& d_2, bool& ok);
// Flux = exp(-sum c_j D_j); deriv (when not empty) receives dFlux/dc_j. The
// coefficients and derivatives may be strided views: element j at [j * stride].
void Incident_Spectrum_Chebyshev(int pattern, float lambda, int n, std::span<const float> c, int stride,
                                 float& flux, std::span<float> deriv = {}, int deriv_stride = 1);
// S = sum c_j D_j; deriv (when not empty) receives D_j.
void Chebyshev_Difference_Sum(int pattern, float lambda, int n, std::span<const float> c, int stride,
                              float& sum, std::span<float> deriv = {}, int deriv_stride = 1);

}  // namespace korvane
