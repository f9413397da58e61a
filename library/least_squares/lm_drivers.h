#pragma once
// Levenberg-Marquardt fits over the least-squares records: with the model's analytic
// Jacobian (LM_Der), with forward differences (LM_Fit_Numeric), and on a plain parameter
// vector with a Tikhonov-regularised covariance (LM_Fit_Tikhonov). Each returns the
// reduced chi-square and a one-line status text, writes values and standard deviations
// back, and leaves the curvature and work matrices (and, but for the last, the names of
// the free parameters) in the module state for the result writers.
//
// Inputs the drivers reject before fitting: nfree <= 0, nfree > m or tol < 0 (the
// improper-input text), refinement codes that do not match nfree, and residuals that are
// not finite at the start point (both with the module error state set as well).

#include <optional>
#include <span>
#include <string>

#include "least_squares/lsq_records.h"

namespace odx {

// flag has no effect (callers pass true). residuals, when not empty, receives the final
// residuals (at least m elements).
void LM_Der(const LM_Jacobian_Model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Type& state,
            float& chi2, bool flag, std::string& message, std::span<float> residuals = {});

// The headers of the diagnostic listing: spaced, an empty line before and after each of
// the later headers; compact, the pseudo-Jacobian header alone followed by an empty line.
enum class LM_Listing_Layout { spaced, compact };

// unit, when given, receives the diagnostic listing of the curvature matrix.
void LM_Fit_Numeric(const LM_Residual_Model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Type& state,
                    float& chi2, std::string& message, std::span<float> residuals = {},
                    std::optional<int> unit = std::nullopt, LM_Listing_Layout layout = LM_Listing_Layout::spaced);

// x: the nfree free parameters (in: start, out: fitted); sx: their standard deviations
// (cleared over its whole length). LSQ_Work_Matrix ends with the correlation matrix.
void LM_Fit_Tikhonov(const LM_Jacobian_Model& model, int m, LSQ_Conditions_Type& cond, std::span<float> x,
                     std::span<float> sx, float& chi2, bool flag, std::string& message,
                     std::span<float> residuals = {});

}  // namespace odx
