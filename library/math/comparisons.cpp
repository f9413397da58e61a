#include "math/comparisons.h"

#include <algorithm>
#include <cmath>

namespace odx {

bool Near_Zero(float x) { return std::fabs(x) <= Math_Epsilon; }

bool Near_Zero_C(std::complex<float> z) {
    const double re = z.real(), im = z.imag();
    return std::sqrt(re * re + im * im) <= static_cast<double>(Math_Epsilon);
}

bool Near_Zero(std::complex<float> z) { return Near_Zero_C(z); }

bool Near_Integer(float x) {
    // The nearest integer must exist as a 32-bit value; NaN fails as well.
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return false;
    const long r = std::lround(x);  // halves away from zero
    if (r > 2147483647L || r < -2147483647L - 1L) return false;
    const float nearest = static_cast<float>(static_cast<int>(r));
    return std::fabs(nearest - x) <= Math_Epsilon;
}

bool Near_Integer_Vector(std::span<const float> v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return Near_Integer(x); });
}

bool Near_Integer_Matrix(const Matrix<float>& m) {
    if (m.empty()) return true;
    return std::all_of(m.data.begin(), m.data.end(), [](float x) { return Near_Integer(x); });
}

bool Vectors_Equal_I(std::span<const int> a, std::span<const int> b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool Vectors_Equal_R(std::span<const float> a, std::span<const float> b, int n) {
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(a[i] - b[i]) <= Math_Epsilon)) return false;
    return true;
}

bool Matrices_Equal_I(const Matrix<int>& a, const Matrix<int>& b, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (a(i, j) != b(i, j)) return false;
    return true;
}

bool Matrices_Equal_R(const Matrix<float>& a, const Matrix<float>& b, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (!(std::fabs(a(i, j) - b(i, j)) <= Math_Epsilon)) return false;
    return true;
}

int Matrix_Trace_I(const Matrix<int>& a) {
    // Wrapping sum, as the 32-bit accumulation of the diagonal.
    unsigned int s = 0;
    const int k = std::min(a.rows(), a.cols());  // a non-square matrix would be read past its shorter extent
    for (int i = 0; i < k; ++i) s += static_cast<unsigned int>(a(i, i));
    return static_cast<int>(s);
}

float Matrix_Trace_R(const Matrix<float>& a) {
    float s = 0.0f;
    const int k = std::min(a.rows(), a.cols());  // a non-square matrix would be read past its shorter extent
    for (int i = 0; i < k; ++i) s += a(i, i);
    return s;
}

std::complex<float> Matrix_Trace_C(const Matrix<std::complex<float>>& a) {
    float re = 0.0f, im = 0.0f;
    const int k = std::min(a.rows(), a.cols());  // a non-square matrix would be read past its shorter extent
    for (int i = 0; i < k; ++i) {
        re += a(i, i).real();
        im += a(i, i).imag();
    }
    return {re, im};
}

}  // namespace odx
