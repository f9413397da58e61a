#pragma once
// Fourier-Bessel integrals of Slater-type radial functions and spherical
// Bessel functions of the first kind by normalised backward recurrence, with
// the start-order rules of the envelope of J_n (Zhang and Jin, 1996).
#include <vector>

namespace odx {

// Integral from 0 to infinity of r^(n+2) exp(-zeta r) j_l(s r) dr in closed
// form; 0 when n < -1, l < 0 or l > n+1.
float Slater_Bessel_Integral(int n, int l, float zeta, float s);

// sj[k] = j_k(x), dj[k] = j_k'(x) for k = 0..nm (the arrays are given n+1
// elements when shorter); nm is n, or less when higher orders underflow.
void Spherical_Bessel_Functions(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj);

// 0.5 log10(6.28 n) - n log10(1.36 x / n): about -log10 |J_n(x)|.
double Bessel_Envelope(int n, double x);
// The order at which |J_n(x)| falls to about 10^-mp.
int Bessel_Start_Order(double x, int mp);
// A start order that gives mp significant digits for all orders up to n.
int Bessel_Start_Order_Precision(double x, int n, int mp);

}  // namespace odx
