#pragma once
// Bessel functions of the first kind and the error function of a real argument,
// single-precision results from double-precision polynomial evaluation.

namespace odx {

float Bessel_J0(float x);
float Bessel_J1(float x);
// Order n >= 0; a negative order is taken as its magnitude with the sign (-1)^n.
float Bessel_Jn(int n, float x);
float Erf_sp(float x);

}  // namespace odx
