#pragma once
// Factorials, greatest common divisor and least common multiple, the table of the
// first 1000 primes with coprimality and primitive-vector reduction, and tests of
// proportional vectors (against Math_Epsilon for real and complex components).

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace odx {

// prime(1) = 2 .. prime(1000) = 7919, held 0-based.
extern const std::array<int, 1000> Primes_Table;

int Integer_Factorial(int n);
float Factorial_sp(int n);
double Factorial_dp(int n);

// Euclid on the magnitudes; a zero argument gives the magnitude of the other.
int Greatest_Common_Divisor(int a, int b);
// A 32-bit result; an overflowing multiple is not detected and comes back wrapped.
int Least_Common_Multiple(int a, int b);

bool Coprime_Components(std::span<const int> v, std::optional<int> limit = std::nullopt);
void Primitive_Vector_I(std::span<const int> v, std::vector<int>& w, int* factor = nullptr);

bool Proportional_Vectors_I(std::span<const int> a, std::span<const int> b, int n);
bool Proportional_Vectors_R(std::span<const float> a, std::span<const float> b, int n);
bool Proportional_Vectors_C(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n);

inline bool Proportional_Vectors(std::span<const int> a, std::span<const int> b, int n) {
    return Proportional_Vectors_I(a, b, n);
}
inline bool Proportional_Vectors(std::span<const float> a, std::span<const float> b, int n) {
    return Proportional_Vectors_R(a, b, n);
}
inline bool Proportional_Vectors(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int n) {
    return Proportional_Vectors_C(a, b, n);
}

}  // namespace odx
