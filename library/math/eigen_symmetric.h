#pragma once
// Eigenvalues and eigenvectors of real symmetric and complex Hermitian matrices:
// Householder reduction to tridiagonal form, QL iteration with implicit shifts and a
// descending sort, all in single precision. The Hermitian matrix A is embedded in the
// real symmetric [[Re A, -Im A], [Im A, Re A]] of order 2n.

#include <complex>
#include <vector>

#include "math/matrix.h"

namespace odx {

// E_val[0..n-1] largest first (every other element 0); column k of E_vect belongs
// to E_val[k]. A short E_val or E_vect is enlarged to hold n values.
void Diagonalize_SYMM(const Matrix<float>& A, int n, std::vector<float>& E_val, Matrix<float>* E_vect = nullptr);
void Diagonalize_HERM(const Matrix<std::complex<float>>& A, int n, std::vector<float>& E_val,
                      Matrix<std::complex<float>>* E_vect = nullptr);

// Building blocks; d and e hold n values, e[0] = 0 and e[i] the element (i, i-1).
void Tridiagonalize1(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e);
void Tridiagonalize2(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e);
void TQLI1(std::vector<float>& d, std::vector<float>& e, int n);
void TQLI2(std::vector<float>& d, std::vector<float>& e, int n, Matrix<float>& z);

}  // namespace odx
