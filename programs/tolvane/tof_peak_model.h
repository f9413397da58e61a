#pragma once
// The time-of-flight peak model that Tolvane fits: an interpolated background plus
// back-to-back exponentials convoluted with a pseudo-Voigt, whose Gaussian variance
// follows the d-spacing of the peak (Sig-2 d^4 + Sig-1 d^2 + Sig-0, d = T / Dtt1).
#include <span>
#include <vector>

#include "math/matrix.h"

namespace tolvane {

// Work arrays of one fit: the points strictly inside the fitted range.
inline std::vector<float> Fit_X, Fit_Obs, Fit_Sigma, Fit_Weight, Fit_Calc;

// The lowest reduced chi-square shown by the iteration lines (never reset).
inline float Best_Chi2_Shown = 1.0e30f;

// Calculated intensity at point i (1-based; i = 1 recomputes the per-peak values and the
// Lorentzian switch) from the parameter values p; with d non-empty, the derivatives.
// refined tells which parameters are refined (it sets the Lorentzian switch).
float Tof_Profile_Value_Opt(int i, float x, std::span<const float> p, std::span<const short> refined,
                            std::span<float> d);
float Tof_Profile_Value(int i, float x, std::span<const float> p, std::span<const short> refined);
float Tof_Profile_Derivs(int i, float x, std::span<const float> p, std::span<const short> refined,
                         std::span<float> d);

// The callback of LM_Der over Fit_State.
void Tof_Fit_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec, odx::Matrix<float>& fjac,
                       int& iflag);

}  // namespace tolvane
