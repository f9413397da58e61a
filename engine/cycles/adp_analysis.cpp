/*
 * Turns one atom's anisotropic betas into principal mean-square displacements and writes them to
 * unit 7. The betas become a tensor on the cell's orthonormal frame, which is diagonalised. Its
 * eigenvalues give the equivalent U and B and, when none is negative, the r.m.s. amplitudes with
 * the angles to the cell axes. The overload taking a phase number only looks up that phase's cell.
 */
#include "cycles/adp_analysis.h"

#include <cmath>

#include "geometry3d/eigen_and_systems.h"
#include "math/degree_trigonometry.h"
#include "runtime/format.h"
#include "state/phase_records.h"

namespace korvane {

void Analyse_Anisotropic_U(const odx::Cell_Type& cell, const std::array<float, 6>& b) {
    constexpr double pi = 3.141592653589793;
    // W = beta / (2 pi^2); off-diagonal betas enter W twice in the quadratic form.
    auto w = [&](float beta) { return static_cast<float>(static_cast<double>(beta) * 0.5 / pi / pi); };
    odx::Mat3 W{};
    W[0][0] = w(b[0]);
    W[1][1] = w(b[1]);
    W[2][2] = w(b[2]);
    W[0][1] = W[1][0] = w(b[3]);
    W[0][2] = W[2][0] = w(b[4]);
    W[1][2] = W[2][1] = w(b[5]);
    const odx::Mat3& L = cell.Cr_Orth_cel;
    odx::Mat3 LW{}, U{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) LW[i][j] += L[i][k] * W[k][j];
    // U = L W L^T. For orthogonal axes and a first axis of 10, b11 = 50 gives W = 2.533 and U11 =
    // 253.3, still carrying the input's factor 10^4.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) U[i][j] += LW[i][k] * L[j][k];
    odx::Vec3 lambda{};
    odx::Mat3 e{};
    odx::Diagonalize_3x3_Jacobi(U, lambda, e);
    // Removing the 10^4 here, after the diagonalisation, is enough because eigenvectors do not
    // depend on scale: 253.3 becomes 0.02533.
    for (float& l : lambda) l *= 1.0e-4f;

    rt::write(7, "(/,A)", "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
    for (int m = 0; m < 3; ++m)
        rt::write(7, "(5X,F10.5,A,3(1X,F10.5))", lambda[m], "          ----", e[0][m], e[1][m], e[2][m]);
    bool positive = true;
    odx::Vec3 rms{};
    for (int m = 0; m < 3; ++m) {
        if (lambda[m] >= 0.0f) {
            rms[m] = std::sqrt(lambda[m]);
        } else {
            positive = false;
            rt::write(7, "(/,A)", "   -> Matrix U non-positive definite! ");
        }
    }
    const float uequiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
    rt::write(7, "(/,A,F8.4)", "    Isotropic temperature factor Uequiv(A**2): ", uequiv);
    // B = 8 pi^2 U, so Uequiv 0.01 gives Bequiv 0.7896.
    const float bequiv = static_cast<float>(static_cast<double>(8.0f * uequiv) * 9.869604401089358);
    rt::write(7, "(A,F8.4,/)", "    Isotropic temperature factor Bequiv(A**2): ", bequiv);
    // A negative eigenvalue has no real square root, so the r.m.s. table is left out; a zero one
    // passes with an r.m.s. of 0.
    if (!positive) return;
    rt::write(7, "(A)", "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
    for (int m = 0; m < 3; ++m) {
        odx::Vec3 phi{};
        for (int j = 0; j < 3; ++j) {
            float c = 0.0f;
            // Eigenvector m is column m of e; its dot product with column j of L, divided by that
            // axis length, is the cosine.
            for (int k = 0; k < 3; ++k) c += e[k][m] * L[k][j];
            c /= cell.lengths[j];
            // Rounding can push a cosine just past 1, where the arc cosine is undefined.
            if (c > 1.0f) c = 1.0f;
            if (c < -1.0f) c = -1.0f;
            phi[j] = odx::Acos_Deg_sp(c);
        }
        rt::write(7, "(5X,F10.5,A,3(1X,F10.3))", rms[m], "          ----", phi);
    }
    rt::write(7, "(A)", " ");
}

void Analyse_Anisotropic_U(int t, const std::array<float, 6>& betas) {
    Analyse_Anisotropic_U(Phase_Records[static_cast<std::size_t>(t - 1)].Cell, betas);
}

}  // namespace korvane
