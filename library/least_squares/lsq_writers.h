#pragma once
// Reports of a finished fit: correlations above the threshold, final parameters with
// their standard deviations and the chi-square, on an open unit; with agreement factors,
// the final Marquardt lambda and, on request, the point file LM_fit.xy; or for fits whose
// parameters come as plain arrays. The first two writers turn the module work matrix in
// place into correlations in per cent.

#include <span>
#include <string>
#include <vector>

#include "least_squares/lsq_records.h"

namespace odx {

void Write_LSQ_Final_Results(float chi2, int unit, const LSQ_Conditions_Type& cond,
                             const LSQ_State_Type& state);

// request: write the file "LM_fit.xy" (x, observed, calculated, sigma) in the working
// directory as well.
void Write_LSQ_Fit_Results(float chi2, float fl, int nobs, std::span<const float> x,
                           std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w, int unit, const LSQ_Conditions_Type& cond,
                           const LSQ_State_Type& state, bool request = false);

// values, sigmas and names in free-vector order; the names are listed in the length of
// the longest. The work matrix is expected to hold correlations as fractions.
void Write_LSQ_Svd_Results(float chi2, int unit, const LSQ_Conditions_Type& cond,
                           std::span<const float> values, std::span<const float> sigmas,
                           const std::vector<std::string>& names);

// Sum of w (a - b)^2 over the first n points, divided by nu degrees of freedom.
float Weighted_Chi2(int nu, int n, std::span<const float> a, std::span<const float> w,
                    std::span<const float> b);

// Puts back every free parameter whose relative change from its old value (state) exceeds
// percent per cent: its new value x[j] becomes the old one, sx[j] 0, its name in
// LSQ_Free_Names gets "-*" appended.
void Limit_Parameter_Shifts(std::span<float> x, std::span<float> sx, bool& limited,
                            const LSQ_Conditions_Type& cond, const LSQ_State_Type& state);

}  // namespace odx
