// The complex layer-pair matrix of a statistical stack at a point (h, k, l), built in an
// (h, k) stage once per rod and an l stage at every point.
#include <cmath>

#include "stackfold/stacking_engine.h"

namespace stackfold {

// Builds the layer-pair matrix as the product of probability, stacking phase and Gaussian damping,
// split into a part that depends on h and k and a part that depends on l. Calc_HK_Pair_Factors
// must run for the current h and k before Calc_Layer_Pair_Matrix, which multiplies its stored
// results by the l terms. When all pairs share the same damping, the h and k part of it is kept
// once in HK_Damping; otherwise it is contained in each pair factor.
void Calc_HK_Pair_Factors(int h, int k) {
    const Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (!m.pair_exists[std::size_t(i)][std::size_t(j)]) {
                pair_at(HK_Pair_Factor, i, j) = 0.0;
                continue;
            }
            const auto& R = m.stacking_vector[std::size_t(i)][std::size_t(j)];
            const double phi = m.two_pi * (h * R[0] + k * R[1]);
            const cplx p(std::cos(phi), std::sin(phi));
            // Stored with swapped indices, unlike the pair factor, and without weight or damping;
            // INTEN2 reads it as the bare phase.
            pair_at(HK_Pair_Phase, j, i) = p;
            const double w = m.alpha[std::size_t(i)][std::size_t(j)] * m.transition_factor[std::size_t(i)][std::size_t(j)];
            // Common damping is left out here because the l stage applies it through D; including
            // it would count it twice.
            if (m.pair_no_fw[std::size_t(i)][std::size_t(j)] || m.fw_uniform) {
                pair_at(HK_Pair_Factor, i, j) = w * p;
            } else {
                const double damp = std::exp(-0.25 * (m.C11[std::size_t(i)][std::size_t(j)] * m.a0 * h * h +
                                                      m.C22[std::size_t(i)][std::size_t(j)] * m.b0 * k * k) -
                                             0.5 * m.C12[std::size_t(i)][std::size_t(j)] * m.ab0 * h * k);
                pair_at(HK_Pair_Factor, i, j) = w * p * damp;
            }
        }
    }
    if (m.fw_uniform) {
        HK_Damping = m.fw_all_zero ? 1.0
                                   : std::exp(-0.25 * (m.C11_common * m.a0 * h * h + m.C22_common * m.b0 * k * k) -
                                              0.5 * m.C12_common * m.ab0 * h * k);
    }
}

void Calc_Layer_Pair_Matrix(int h, int k, double l) {
    const Engine_Model_Type& m = Engine_Model;
    const int n = m.n_layers;
    // D stays 1 unless a common, non-zero damping exists, the only case in which it is used.
    double D = 1.0;
    if (m.fw_uniform && !m.fw_all_zero) {
        D = HK_Damping * std::exp(-l * (0.5 * (m.C13_common * m.ca0 * h + m.C23_common * m.bc0 * k) +
                                        0.25 * m.C33_common * m.c0 * l));
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const std::size_t si = std::size_t(i), sj = std::size_t(j);
            if (!m.pair_exists[si][sj]) {
                pair_at(Layer_Pair_Matrix, i, j) = 0.0;
                continue;
            }
            const double theta = m.two_pi * l * m.stacking_vector[si][sj][2];
            const cplx e(std::cos(theta), std::sin(theta));
            if (m.fw_uniform) {
                pair_at(Layer_Pair_Matrix, i, j) = m.fw_all_zero ? pair_at(HK_Pair_Factor, i, j) * e
                                                                 : D * pair_at(HK_Pair_Factor, i, j) * e;
            } else if (m.pair_no_fw[si][sj]) {
                pair_at(Layer_Pair_Matrix, i, j) = pair_at(HK_Pair_Factor, i, j) * e;
            } else {
                // Holds the terms of the quadratic exponent that contain l; those in h and k alone
                // are already in the pair factor.
                const double damp =
                    std::exp(-l * (0.25 * m.C33[si][sj] * m.c0 * l + 0.5 * (m.C23[si][sj] * m.bc0 * k + m.C13[si][sj] * m.ca0 * h)));
                pair_at(Layer_Pair_Matrix, i, j) = damp * pair_at(HK_Pair_Factor, i, j) * e;
            }
        }
    }
}

}  // namespace stackfold
