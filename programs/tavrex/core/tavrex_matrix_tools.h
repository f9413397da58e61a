#pragma once
// 3x3 matrices and 3-vectors of the cell, geometry and transformation keywords, in single
// precision; M[i][j] is row i, column j. Plain functions without state.
#include <string>

#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

// exp(-mu * t): the transmission of an absorbing path.
float calcul_transmission(float mu, float t);
// Orthogonalisation matrix of the cell (third axis along c, second in the plane of b and c).
void calcul_cart_matrix(const Real3& lengths, const Real3& angles, Real33& m);
void calcul_metric_tensor(const Real3& lengths, const Real3& angles, Real33& g);
// Inverse by cofactors; singular = 1 (and the inverse untouched) when |det| < 1e-8.
void calcul_inverse_matrix(const Real33& m, Real33& inverse, int& singular);
void calcul_cart_length(const Real33& m, const Real3& x, float& length);
void matrix_vector_product(const Real33& m, const Real3& x, Real3& y);
void scalar_product(const Real3& u, const Real3& v, float& s);
void cofactor_matrix(const Real33& m, Real33& c);
void transpose_matrix(const Real33& m, Real33& t);
float matrix_determinant(const Real33& m);
Real3 apply_matrix_to_vector(const Real33& m, const Real3& x);
Real33 matrix_product(const Real33& a, const Real33& b);
// One element of a transformation written with the letters A, B, C (upper case):
// m[row][column of letter] from the character in front of the letter ("+" 1, "-" -1, a
// digit its value, negative after a "-"); 0 when the letter is absent, 1 when it is first.
// `row` counts from 1; `term_length` is the length of the term that counts.
void decode_abc_term(const std::string& term, int row, char letter, Real33& m, int term_length);

}  // namespace tavrex
