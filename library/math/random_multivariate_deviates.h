#pragma once
// Random deviates whose set-up is the larger part of the work: a multivariate
// normal vector, a generalised inverse Gaussian deviate and a von Mises angle, and
// the integral of exp(k cos t) that the von Mises set-up needs. They draw from the
// uniform source of random_deviates.h and share its error state.
#include <vector>

#include "math/random_deviates.h"

namespace odx {

// Density proportional to x^(h-1) exp(-b (x + 1/x)/2).
void Inverse_Gaussian_Deviate(float h, float b, bool first, float& x);

// Normal vector of n components with the given mean and covariance. The covariance
// is packed by columns of its upper triangle (element (i,j), i <= j, 1-based, at
// j(j-1)/2 + i); the factor by columns of the lower-triangular Cholesky factor
// (element (i,j), j <= i, at (j-1)(2n-j)/2 + i). With first true the factor is
// computed (status 1 when the covariance is not positive semi-definite, or when an
// array is shorter than its n(n+1)/2 or n values); with first false the factor as
// passed is used. Status 0 on success, and x then holds the vector.
void Multivariate_Normal_Deviate(int n, const std::vector<float>& mean, const std::vector<float>& covariance,
                                 std::vector<float>& factor, bool first, std::vector<float>& x, int& status);

// Angle in [-pi, pi] with density proportional to exp(k cos t), 0 <= k < 10.
void random_von_Mises(float k, bool first, float& angle);

// Integral of exp(k cos t) from a to b by the six-point Gauss-Legendre rule.
void Exp_Cos_Integral(float a, float b, float& result, double k);

}  // namespace odx
