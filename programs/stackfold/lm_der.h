#pragma once
// Stackfold's Levenberg-Marquardt driver: the free parameters of the least-squares records
// fitted with a forward-difference Jacobian (MINPACK lmdif in single precision), the
// reduced Chi2 before and after, the verdict of the core and the standard deviations
// from the curvature of the final Jacobian.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "least_squares/lsq_records.h"

namespace stackfold {

// The residual routine (m, n, x, residuals, iflag): iflag 1 the residuals at x, 2 with one
// component of x displaced, 0 a report call. chi2 is 1.0e35 and message names the
// problem when n < 1, n > m or the tolerance is negative; the limit of evaluations below
// 5 n becomes 200 (n + 1), in the conditions too. channel, when given, receives the
// diagnostic listing of the curvature matrix.
void LM_Der(const odx::LM_Residual_Model& residual_routine, int m, odx::LSQ_Conditions_Type& conditions,
            odx::LSQ_State_Type& state, float& chi2, std::string& message, std::span<float> residuals = {},
            std::optional<int> channel = std::nullopt);

// lmdif itself: termination code info, evaluations nfev, x and residuals at the best
// point, R of the pivoted QR factorisation of the final Jacobian in its first n rows and
// the pivots.
void LM_Der_Core(const odx::LM_Residual_Model& residual_routine, int m, int n, std::span<float> x,
                 std::span<float> residuals, float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode,
                 float factor, int nprint, int& info, int& nfev, odx::Matrix<float>& jacobian, std::vector<int>& pivots);

}  // namespace stackfold
