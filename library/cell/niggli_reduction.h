#pragma once
// Cell of a new basis, and the Niggli-reduced cell of a lattice by the Krivy-Gruber
// procedure with tolerant comparisons.
#include <array>
#include <string_view>

#include "cell/cell_type.h"

namespace odx {

// Niggli form: row 1 (A, B, C) = (a^2, b^2, c^2), row 2 (D, E, F) = (b c cos alpha,
// a c cos beta, a b cos gamma); element (i, j) is n[i-1][j-1].
using Niggli_Form = std::array<Vec3, 2>;
using Niggli_Ratios = std::array<float, 5>;  // A/C, B/C, xi/C, eta/C, zeta/C
using Cell_Params = std::array<float, 6>;    // a, b, c, alpha, beta, gamma

// Rows convention (default): new vector i = sum_j M(i,j) old vector j. A convention
// text starting "it" or "IT" takes the columns of M as the new vectors.
void Cell_From_Transformation(const Cell_Type& cell, const Mat3& m, Cell_Type& new_cell,
                              std::string_view convention = {});

// Reduces n in place. The transformation (rows convention, integer entries in -2..2,
// the identity when none reproduces the reduced cell) is produced only together with
// the reduced cell. More than 100 passes set the cell error.
void Niggli_Cell_NiggliMat(Niggli_Form& n, Niggli_Ratios* ratios = nullptr, Cell_Type* reduced_cell = nullptr,
                           Mat3* transformation = nullptr);

void Reduce_Params_Niggli(Cell_Params& params, Niggli_Ratios* ratios = nullptr, Cell_Type* reduced_cell = nullptr,
                          Mat3* transformation = nullptr);
void Reduce_Cell_Niggli(Cell_Type& cell, Niggli_Ratios* ratios = nullptr, Cell_Type* reduced_cell = nullptr,
                        Mat3* transformation = nullptr);
void Reduce_Scalars_Niggli(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                           Niggli_Ratios* ratios = nullptr, Cell_Type* reduced_cell = nullptr,
                           Mat3* transformation = nullptr);
void Reduce_Vectors_Niggli(const Vec3& u, const Vec3& v, const Vec3& w, Niggli_Ratios* ratios = nullptr,
                           Cell_Type* reduced_cell = nullptr, Mat3* transformation = nullptr);

namespace detail {
// Lattice parameters of the basis M (rows convention, entries integral) of a metric.
Cell_Params transformed_params(const Mat3& gd, const Mat3& m);
// First matrix with entries in -2..2 and determinant 1, enumerated with M(1,1)
// outermost and column by column to M(3,3) innermost, whose cell differs from target by
// less than tol (sum of absolute differences of the six parameters).
bool search_unimodular(const Mat3& gd, const Cell_Params& target, float tol, Mat3& m);
}  // namespace detail

}  // namespace odx
