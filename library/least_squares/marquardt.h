#pragma once
// Marquardt's method: one cycle (weighted normal equations, trials with a growing
// F-lambda until the reduced chi-square no longer rises), its per-cycle listing, and the
// complete fits with convergence tests, restoring of diverging parameters and the final
// report. Every parameter with a nonzero refinement code is a free parameter of its own
// (plain mode); free parameter j is the j-th of them in parameter order.
//
// Observation numbers handed to the models are 1-based, as in the listings.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "least_squares/lsq_records.h"

namespace odx {

// Model value ycalc at observation i (abscissa xv) for the free parameters a; when der
// is given, also d ycalc / d a(j) for every free parameter.
using Marquardt_Model_Vector =
    std::function<void(int i, float xv, float& ycalc, std::span<const float> a, std::span<float>* der)>;
// Model value from the parameter values of state (a working copy); with want_der, also
// d ycalc / d value(k) into state.derivative[k] for every parameter.
using Marquardt_Model_State =
    std::function<void(int i, float xv, float& ycalc, LSQ_State_Type& state, bool want_der)>;

// One cycle on the free-parameter vector a (replaced by the accepted parameters); sa
// receives their standard deviations, yc the calculated values. ifail: 0 done, 1 limit
// of trials or lambda above 1e20 reached, 2 singular matrix (module error state set).
void Marquardt_Cycle_Arrays(const Marquardt_Model_Vector& model, std::span<const float> x,
                            std::span<const float> y, std::span<float> w, int n,
                            const LSQ_Conditions_Type& cond, std::span<float> a, std::span<float> sa,
                            float& lambda, std::span<float> yc, float& chi2, int& ifail, int& ntrials);

// One cycle on the state record: the proposed values and shifts go to
// Marquardt_New_Values and Marquardt_Shifts; state.value is not changed; state.sigma
// receives the standard deviations of an accepted step (0 for fixed parameters).
void Marquardt_Cycle_Data(const Marquardt_Model_State& model, LSQ_Data_Type& data,
                          const LSQ_Conditions_Type& cond, LSQ_State_Type& state, float& lambda, float& chi2,
                          int& ifail, int& ntrials);

// Cycle number, chi-square and one line per free parameter: old value, change, new
// value, sigma and change/sigma.
void Write_Marquardt_Cycle(int cycle, int lun, float chi2, const LSQ_State_Type& state);

// Complete fits, listed on lun. Progress lines go to lines (one element per line, the
// list grown when too short) or, without it, to the screen.
void Marquardt_Fit_Arrays(const Marquardt_Model_Vector& model, std::span<const float> x,
                          std::span<const float> y, std::span<float> w, std::span<float> yc, int n,
                          LSQ_Conditions_Type& cond, LSQ_State_Type& state, int lun, float& chi2,
                          std::vector<std::string>* lines = nullptr);
void Marquardt_Fit_Data(const Marquardt_Model_State& model, LSQ_Data_Type& data, LSQ_Conditions_Type& cond,
                        LSQ_State_Type& state, int lun, float& chi2,
                        std::vector<std::string>* lines = nullptr);

}  // namespace odx
