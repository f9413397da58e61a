// Warnings about atoms of one layer that sit on one another with more than full
// occupancy, and about layers that reach into the layer below.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {

// Truncation goes toward zero, so adding 1 first brings negative input into range: -0.25 gives
// 0.75, and 1.25 gives 0.25. Results within 1e-5 below 1 become 0, so that rounding noise does not
// split equal positions.
double Fractional_Part(double v) {
    double u = 1.0 + v - std::trunc(v);
    u -= std::trunc(u);
    if (1.0 - u < 1.0e-5) u = 0.0;
    return u;
}

void Check_Atom_Overlap() {
    const Engine_Model_Type& m = Engine_Model;
    rt::write(6, "(a)", " => Checking for conflicts in atomic positions . . .");
    int errors = 0;
    auto name4 = [](std::string s) {
        s.resize(4, ' ');
        return s;
    };
    for (int k = 0; k < m.n_layers && k < m.n_unique_layers; ++k) {
        const int N = m.n_layer_atoms[std::size_t(k)];
        if (N == 0) continue;
        const auto& atoms = m.atoms[std::size_t(k)];
        std::vector<std::array<double, 3>> list;
        for (const Layer_Atom& a : atoms) list.push_back({Fractional_Part(a.atom_pos[0]), Fractional_Part(a.atom_pos[1]), a.atom_pos[2]});
        // Inverted copies follow the N real atoms in the same order, so entry N + i is the inverse
        // of atom i; the index arithmetic below depends on this. z changes sign but is not reduced
        // to a fraction.
        if (m.layer_symmetry[std::size_t(k)] == 1) {
            for (const Layer_Atom& a : atoms) list.push_back({Fractional_Part(-a.atom_pos[0]), Fractional_Part(-a.atom_pos[1]), -a.atom_pos[2]});
        }
        const int T = int(list.size());
        for (int p = 0; p < N; ++p) {
            // Real pairs are met once, while each real atom meets all the inverted copies, its own
            // included.
            for (int q = p + 1; q < T; ++q) {
                const auto& P = list[std::size_t(p)];
                const auto& Q = list[std::size_t(q)];
                if (std::abs(P[0] - Q[0]) * m.cell_a > 0.1 || std::abs(P[1] - Q[1]) * m.cell_b > 0.1 ||
                    std::abs(P[2] - Q[2]) * m.cell_c > 0.1) {
                    continue;
                }
                const int a = q < N ? q : q - N;
                const double K = atoms[std::size_t(p)].atom_occ + atoms[std::size_t(a)].atom_occ;
                // Sharing a site is allowed up to full occupancy: 0.5 + 0.5 passes, 0.6 + 0.5
                // warns. An atom on its own inverse counts twice.
                if (K - 1.0 <= 1.0e-4) continue;
                rt::write(6, "(a,a,a,i3,a,a,a,a,i3,a)", " WARNING: ", "Atom " + name4(atoms[std::size_t(a)].atom_name), " (number ",
                          atoms[std::size_t(a)].atom_number, ")", " and atom ", name4(atoms[std::size_t(p)].atom_name), " (number ",
                          atoms[std::size_t(p)].atom_number, ")");
                rt::write(6, "(10x,a,1x,i2)", q < N ? "are too close in layer" : "(inverted) are too close in layer", k + 1);
                rt::write(6, "(a,e12.5)", " Their combined occupancy is ", K);
                // The 101st warning ends the whole function, so the layer check below is skipped
                // too.
                if (++errors > 100) {
                    rt::write(6, "(a,i5)", " => WARNING: Number of errors exceeds ", 100);
                    return;
                }
            }
        }
    }
    for (int i = 0; i < m.n_layers; ++i) {
        for (int j = 0; j < m.n_layers; ++j) {
            if (i == j || !m.pair_exists[std::size_t(i)][std::size_t(j)]) continue;
            const double Rz = m.stacking_vector[std::size_t(i)][std::size_t(j)][2];
            // Gap between the top of layer i and the bottom of layer j once shifted by the
            // stacking vector. With Rz 0.5, high 0.3, low -0.25 and cell_c 10 it is -0.5, which
            // warns.
            const double s = (Rz - m.high_atom_z[std::size_t(m.unique_of_layer[std::size_t(i)] - 1)] +
                              m.low_atom_z[std::size_t(m.unique_of_layer[std::size_t(j)] - 1)]) *
                             m.cell_c;
            if (s <= -0.1) rt::write(6, "(a,a,i3,a,i3)", " WARNING: ", "Atoms from layer", j + 1, " extend into layer", i + 1);
        }
    }
    if (errors == 0) rt::write(6, "(a)", " => No overlap of atoms has been detected");
}

}  // namespace stackfold
