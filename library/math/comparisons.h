/*
 * Compares floats, vectors and matrices within Math_Epsilon, compares integers exactly, and sums
 * matrix diagonals. The functions with a type suffix do the work, and the inline overloads at the
 * end forward to them by element type. The vector and matrix tests apply the scalar rule element
 * by element and stop at the first mismatch.
 */
#pragma once
// Tolerance tests against Math_Epsilon, exact comparisons of integer arrays and
// matrix traces. A magnitude at or below the tolerance counts as zero.

#include <complex>
#include <span>

#include "math/math_state.h"
#include "math/matrix.h"

namespace odx {

bool Near_Zero(float x);
bool Near_Zero_C(std::complex<float> z);
bool Near_Zero(std::complex<float> z);

// False for NaN and for values outside the 32-bit integer range.
bool Near_Integer(float x);
bool Near_Integer_Vector(std::span<const float> v);
// An empty matrix counts as integer.
bool Near_Integer_Matrix(const Matrix<float>& m);

// Compares the first n elements without checking the lengths, so both spans must hold at least n.
bool Vectors_Equal_I(std::span<const int> a, std::span<const int> b, int n);
bool Vectors_Equal_R(std::span<const float> a, std::span<const float> b, int n);
bool Matrices_Equal_I(const Matrix<int>& a, const Matrix<int>& b, int n);
bool Matrices_Equal_R(const Matrix<float>& a, const Matrix<float>& b, int n);

// The integer sum wraps on overflow.
int Matrix_Trace_I(const Matrix<int>& a);
float Matrix_Trace_R(const Matrix<float>& a);
std::complex<float> Matrix_Trace_C(const Matrix<std::complex<float>>& a);

// Generic names, chosen by the element type.
inline bool Vectors_Equal(std::span<const int> a, std::span<const int> b, int n) { return Vectors_Equal_I(a, b, n); }
inline bool Vectors_Equal(std::span<const float> a, std::span<const float> b, int n) { return Vectors_Equal_R(a, b, n); }
inline bool Matrices_Equal(const Matrix<int>& a, const Matrix<int>& b, int n) { return Matrices_Equal_I(a, b, n); }
inline bool Matrices_Equal(const Matrix<float>& a, const Matrix<float>& b, int n) { return Matrices_Equal_R(a, b, n); }
inline int Matrix_Trace(const Matrix<int>& a) { return Matrix_Trace_I(a); }
inline float Matrix_Trace(const Matrix<float>& a) { return Matrix_Trace_R(a); }
inline std::complex<float> Matrix_Trace(const Matrix<std::complex<float>>& a) { return Matrix_Trace_C(a); }

}  // namespace odx
