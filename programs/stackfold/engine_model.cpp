// Constants derived from the layer cell, scaling of the atom coordinates and the
// transition factors of the stacking model.
#include "stackfold/engine_model.h"

#include <cmath>

namespace stackfold {

// Prepares Engine_Model in place: reciprocal constants from the layer cell, atom positions as
// phases, and a uniform starting transition factor. The cell edges and the sine of gamma must be
// nonzero, as they are divisors.
void Calc_Reciprocal_Constants() {
    Engine_Model_Type& m = Engine_Model;
    const double s = std::sin(m.cell_gamma);
    const double c = std::cos(m.cell_gamma);
    m.d0 = -(2.0 * c) / (m.cell_a * m.cell_b * s * s);
    m.a0 = 1.0 / ((m.cell_a * s) * (m.cell_a * s));
    m.b0 = 1.0 / ((m.cell_b * s) * (m.cell_b * s));
    m.c0 = 1.0 / (m.cell_c * m.cell_c);
    m.ab0 = std::sqrt(m.a0 * m.b0);
    m.bc0 = std::sqrt(m.b0 * m.c0);
    m.ca0 = std::sqrt(m.a0 * m.c0);
}

void Scale_Layer_Atom_Coordinates() {
    Engine_Model_Type& m = Engine_Model;
    for (int k = 0; k < m.n_unique_layers; ++k) {
        for (int a = 0; a < m.n_layer_atoms[std::size_t(k)]; ++a) {
            // Call once per loaded model: 0.5 becomes 3.1416, and a second call would make it
            // 19.74.
            for (double& x : m.atoms[std::size_t(k)][std::size_t(a)].atom_pos) x *= m.two_pi;
        }
    }
}

void Init_Transition_Factors() {
    Engine_Model_Type& m = Engine_Model;
    for (int i = 0; i < m.n_layers; ++i) {
        // Only the pairs of the n_layers types in use are set.
        for (int j = 0; j < m.n_layers; ++j) m.transition_factor[std::size_t(i)][std::size_t(j)] = 0.999;
    }
}

}  // namespace stackfold
