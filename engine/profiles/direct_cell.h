#pragma once
// Direct cell of a phase from the refined reciprocal-metric coefficients A..F
// (1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k), with the standard deviations
// of a, b, c, alpha, beta, gamma propagated from the coefficients' covariances.
#include <array>
#include <functional>

namespace korvane {

using Cell6 = std::array<float, 6>;
using Mat6 = std::array<std::array<float, 6>, 6>;

// From the refinement: coefficients, their parameter numbers (0 = not refined) and
// refinement multipliers, and the variance-covariance matrix V(n, m) of the refined
// parameters (1-based numbers). M receives the covariances off the diagonal and the six
// standard deviations of the cell on it.
void Cell_And_Sigmas_From_Refinement(const Cell6& coef, const std::array<int, 6>& num, const Cell6& mult,
                                     const std::function<float(int, int)>& V, Mat6& M, Cell6& cell);

// The cell values (a, b, c, alpha, beta, gamma) that no refined coefficient reaches: a
// length depends on the coefficients of the axes joined to its axis by a cross term
// (D: b-c, E: a-c, F: a-b) that is not zero or is refined, an angle on those of its two
// axes. num as above (0 = not refined).
std::array<bool, 6> Cell_Values_Without_Refined_Terms(const Cell6& coef, const std::array<int, 6>& num);

// From a covariance matrix of A..F (the part below the diagonal and the diagonal are
// read) and a scale s of the variances; cell holds A..F on entry and the cell on return.
void Cell_And_Sigmas_From_Covariance(Mat6& M, Cell6& cell, float s);

}  // namespace korvane
