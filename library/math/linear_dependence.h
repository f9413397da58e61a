#pragma once
// Rank of a real matrix by its singular values, and tests of whether a vector is
// linearly dependent on the rows or the columns of a matrix (threshold 1.0e-6).

#include <complex>
#include <span>

#include "math/matrix.h"

namespace odx {

// Number of singular values strictly greater than tol.
void Matrix_Rank_dp(const Matrix<double>& A, double tol, int& rank);
void Matrix_Rank_sp(const Matrix<float>& A, float tol, int& rank);
inline void Matrix_Rank(const Matrix<double>& A, double tol, int& rank) { Matrix_Rank_dp(A, tol, rank); }
inline void Matrix_Rank(const Matrix<float>& A, float tol, int& rank) { Matrix_Rank_sp(A, tol, rank); }

// Row test when na = mb, column test when na = nb (and na differs from mb);
// dependent is also true after every error.
void Linear_DependentC(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b, int nb,
                       int mb, bool& dependent);
void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dependent);
void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dependent);
inline void Linear_Dependent(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b,
                             int nb, int mb, bool& dependent) {
    Linear_DependentC(a, na, b, nb, mb, dependent);
}
inline void Linear_Dependent(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dependent) {
    Linear_DependentI(a, na, b, nb, mb, dependent);
}
inline void Linear_Dependent(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb,
                             bool& dependent) {
    Linear_DependentR(a, na, b, nb, mb, dependent);
}

}  // namespace odx
