#pragma once
// Principal mean-square displacements of an atom from its anisotropic betas: the
// tensor U on the orthonormal frame of the cell, its eigenvalues and directions, the
// equivalent isotropic U and B, and the r.m.s. displacements with the angles of the
// principal axes to the cell axes, listed on the output listing (unit 7).
#include <array>

#include "cell/cell_type.h"

namespace korvane {

// Betas times 10^4 in the order b11 b22 b33 b12 b13 b23, with the phase's cell.
void Analyse_Anisotropic_U(const odx::Cell_Type& cell, const std::array<float, 6>& betas);
// The same with the cell of phase t (1-based).
void Analyse_Anisotropic_U(int t, const std::array<float, 6>& betas);

}  // namespace korvane
