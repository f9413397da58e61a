#pragma once
// Debye functions D_n(x) = (n / x^n) * integral_0^x t^n / (e^t - 1) dt: orders 1 to 4
// by Chebyshev expansions on [0, 4] and asymptotic forms above, any order by the
// Bernoulli series for |x| <= 2 pi. Failures set the module error state and return 0.

#include <array>

namespace odx {

extern const std::array<double, 19> ADEB1;
extern const std::array<double, 19> ADEB2;
extern const std::array<double, 19> ADEB3;
extern const std::array<double, 19> ADEB4;
// B2, B4, ..., B24.
extern const std::array<double, 12> Bernoulli_Numbers;

double DEBYE1(double x);
double DEBYE2(double x);
double DEBYE3(double x);
double DEBYE4(double x);
double DEBYEN(int n, double x);
double Debye_Function_dp(int n, double x);
float Debye_Function_sp(int n, float x);
inline double Debye_Function(int n, double x) { return Debye_Function_dp(n, x); }
inline float Debye_Function(int n, float x) { return Debye_Function_sp(n, x); }

// a[0]/2 + sum_{i=1..n} a[i] T_i(t), Clenshaw with Reinsch's change near the ends.
double Chebyshev_Series(int n, const double* a, double t);

}  // namespace odx
