#pragma once
// Integer-valued random deviates (Poisson, binomial, negative binomial), the
// binomial probability with the logarithm of the gamma function, and a random
// permutation. They draw from the uniform source of random_deviates.h and share its
// error state. Each operation delivers its result in its last argument.
#include <vector>

#include "math/random_deviates.h"

namespace odx {

// Poisson count: products of uniforms below a mean of 30, normal approximations above.
void Poisson_Deviate(float mean, int& count);
void Poisson_By_Products(float mean, int& count);
// z from Normal_Deviate_By_Method (2 or 3, else z = 0); variant <= 0: mean + z sqrt(mean),
// 1: (sqrt(mean) + z/2)^2 - 0.33, other: 0. Rounded, at least 0.
void Poisson_Normal_Approximation(float mean, int method, int variant, int& count);

double Log_Gamma(double x);
float Binomial_Probability(int n, float p, int r);

void Binomial_Deviate_Modal(int n, float p, bool first, int& count);
void Binomial_Deviate_BTPE(int n, float p, bool first, int& count);
void Negative_Binomial_Deviate(float sk, float p, int& count);

// order[0..n-1] becomes a random permutation of 1..n (the vector grows to n if
// shorter); nothing is done for n < 1.
void Random_Order(std::vector<int>& order, int n);

}  // namespace odx
