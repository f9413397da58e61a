#pragma once
// The constant-wavelength peak model that Kelpaz fits: a linear background through the
// background points plus pseudo-Voigt peaks with axial-divergence asymmetry, Caglioti
// widths and a Lorentzian fraction linear in 2-theta, doubled for the second wavelength.
#include <span>
#include <vector>

#include "least_squares/lsq_records.h"
#include "math/matrix.h"

namespace kelpaz {

// Work arrays of one fit: the points strictly inside the fitted range.
inline std::vector<float> Fit_X, Fit_Obs, Fit_Sigma, Fit_Weight, Fit_Calc, Fit_Bkg;

// Switches of the model, set by the run.
inline bool asymmetry_on = false;
inline bool dl_zero = false;

// Per-peak values of the last evaluation pass (first and second wavelength).
struct Cw_Peak_Values {
    float fwhm1 = 0, eta1 = 0, int1 = 0, pos1 = 0;
    float du1 = 0, dv1 = 0, dw1 = 0, dz1 = 0;
    float fwhm2 = 0, eta2 = 0, int2 = 0, pos2 = 0;
    float du2 = 0, dv2 = 0, dw2 = 0, dz2 = 0;
    float dpos2 = 1;
};
inline std::vector<Cw_Peak_Values> Peak_Values;

// The lowest reduced chi-square shown by the iteration lines (never reset).
inline float Best_Chi2_Shown = 1.0e30f;

// Calculated intensity at point i (1-based; i = 1 recomputes the per-peak values) from
// the values of the parameter state; with derivatives, its derivatives over all the
// state's parameters in state.derivative. peaks_sum receives the sum of the peaks.
float Cw_Profile_Value(int i, float x, odx::LSQ_State_Type& state, bool derivatives, float* peaks_sum = nullptr);

// The callback of LM_Der over Fit_State: weighted residuals (iflag 1) or Jacobian (2).
void Cw_Fit_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec, odx::Matrix<float>& fjac,
                      int& iflag);

}  // namespace kelpaz
