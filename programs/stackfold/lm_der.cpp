// Stackfold's Levenberg-Marquardt driver over the library's forward-difference fit.
#include "stackfold/lm_der.h"

#include "least_squares/lm_core.h"
#include "least_squares/lm_drivers.h"

namespace stackfold {

// Passes both fitting entry points on to the odx least-squares library and returns its results
// through the caller's references, LM_Der adding only the compact layout for the listing.
void LM_Der(const odx::LM_Residual_Model& residual_routine, int m, odx::LSQ_Conditions_Type& conditions,
            odx::LSQ_State_Type& state, float& chi2, std::string& message, std::span<float> residuals,
            std::optional<int> channel) {
    odx::LM_Fit_Numeric(residual_routine, m, conditions, state, chi2, message, residuals, channel,
                        odx::LM_Listing_Layout::compact);
}

// Hands every argument through unchanged, so x, residuals, jacobian and pivots are the caller's
// own storage, worked on in place by the library routine.
void LM_Der_Core(const odx::LM_Residual_Model& residual_routine, int m, int n, std::span<float> x,
                 std::span<float> residuals, float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode,
                 float factor, int nprint, int& info, int& nfev, odx::Matrix<float>& jacobian, std::vector<int>& pivots) {
    odx::LM_Difference_Core(residual_routine, m, n, x, residuals, ftol, xtol, gtol, maxfev, epsfcn, mode, factor, nprint,
                            info, nfev, jacobian, pivots);
}

}  // namespace stackfold
