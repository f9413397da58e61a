#pragma once
// Golub-Reinsch singular-value decomposition A = U diag(W) V^T of an m x n matrix,
// in double (SVDcmp_dp) and single (SVDcmp_sp) precision. A is replaced by U; W gets
// n non-negative values in the order the iteration leaves them (not sorted); V is the
// n x n right-hand factor itself, not its transpose.

#include <vector>

#include "math/matrix.h"
#include "math/matrix_section.h"

namespace odx {

// On sections of larger arrays (their own extents and strides), read and written in place;
// elements of the arrays outside the sections are not touched.
void SVDcmp_dp(const Matrix_Section<double>& A, const Vector_Section<double>& W, const Matrix_Section<double>& V);
void SVDcmp_sp(const Matrix_Section<float>& A, const Vector_Section<float>& W, const Matrix_Section<float>& V);
inline void SVDcmp(const Matrix_Section<double>& A, const Vector_Section<double>& W, const Matrix_Section<double>& V) {
    SVDcmp_dp(A, W, V);
}
inline void SVDcmp(const Matrix_Section<float>& A, const Vector_Section<float>& W, const Matrix_Section<float>& V) {
    SVDcmp_sp(A, W, V);
}

// Whole contiguous arrays.
void SVDcmp_dp(Matrix<double>& A, std::vector<double>& W, Matrix<double>& V);
void SVDcmp_sp(Matrix<float>& A, std::vector<float>& W, Matrix<float>& V);
inline void SVDcmp(Matrix<double>& A, std::vector<double>& W, Matrix<double>& V) { SVDcmp_dp(A, W, V); }
inline void SVDcmp(Matrix<float>& A, std::vector<float>& W, Matrix<float>& V) { SVDcmp_sp(A, W, V); }

// The n singular values alone, as SVDcmp leaves them (A is overwritten, W sized to n); the
// factors U and V are not made.
void Singular_Values_dp(Matrix<double>& A, std::vector<double>& W);
void Singular_Values_sp(Matrix<float>& A, std::vector<float>& W);
inline void Singular_Values(Matrix<double>& A, std::vector<double>& W) { Singular_Values_dp(A, W); }
inline void Singular_Values(Matrix<float>& A, std::vector<float>& W) { Singular_Values_sp(A, W); }

// sqrt(a^2 + b^2) without overflow; 0 when |a| <= |b| < the smallest normal number.
double Hypotenuse_dp(double a, double b);
float Hypotenuse_sp(float a, float b);

Matrix<double> Outer_Product_dp(const std::vector<double>& x, const std::vector<double>& y);
Matrix<float> Outer_Product_sp(const std::vector<float>& x, const std::vector<float>& y);

}  // namespace odx
