#pragma once
// LU decomposition with scaled partial pivoting, inverse and determinants built on
// it, back-substitution on the factors, and Gauss-Jordan inversion. Single precision.
// Row-exchange records are 0-based: at step j row j was exchanged with row indx[j].

#include <complex>
#include <vector>

#include "math/matrix.h"

namespace odx {

// a becomes L (below the diagonal, unit diagonal not stored) and U of the
// row-permuted input; d the parity; singular when a row scale or a pivot is at
// most 1.0e-7 in magnitude.
void LU_Decomposition(Matrix<float>& a, float& d, bool& singular, std::vector<int>* indx = nullptr);

// b = inverse of a, or the factors of a when singular.
void Inverse_By_LU(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>* perm = nullptr);

void Determinant_By_LU(const Matrix<float>& a, int n, float& det);
// Determinant of [[Re A, -Im A], [Im A, Re A]], the squared modulus of det A.
void Determinant_By_LU_C(const Matrix<std::complex<float>>& a, int n, float& det);

// Solves A x = b from the factors and row exchanges of LU_Decomposition.
void LU_Back_Substitution(const Matrix<float>& a, const std::vector<int>& indx, std::vector<float>& b);

// In-place inverse of a(0:n-1, 0:n-1) by full pivoting; no test for a zero pivot.
void Inverse_By_Gauss_Jordan(Matrix<float>& a, int n);

}  // namespace odx
