#include "molecules/reference_frame.h"

#include <vector>

#include "molecules/molecule_support.h"

namespace odx {

namespace {

// Moves the atom at (1-based) position k to position p < k; the atoms p .. k-1 move
// one place up. order[q] holds the original position of the atom now at q.
void move_atom(std::vector<int>& order, int k, int p) {
    if (p < 1 || p >= k || k > static_cast<int>(order.size())) return;
    const int moved = order[k - 1];
    for (int q = k - 1; q >= p; --q) order[q] = order[q - 1];
    order[p - 1] = moved;
}

}  // namespace

void Fix_Reference(Molecule_Type& molecule, Molecule_Type* output, std::optional<int> na_in, std::optional<int> nb_in,
                   std::optional<int> nc_in) {
    Molecule_Type* out = detail::empty_output_molecule(molecule, output);
    int na = na_in.value_or(1);
    int nb = nb_in.value_or(2);
    int nc = nc_in.value_or(3);
    Reset_Molecule_Error();

    if (na == nb) {
        detail::set_molecule_error("The atom defining origin and X axis is the same");
        return;
    }
    if (na == nc || nb == nc) {
        detail::set_molecule_error("The atom defining the Plane XY is equal to the origin or that define the X axis");
        return;
    }
    const int n = molecule.N_Atoms;
    // An index away from its target position must name an atom of the molecule.
    auto outside = [n](int index, int target) { return index != target && (index < 1 || index > n); };
    if (outside(na, 1) || outside(nb, 2) || outside(nc, 3)) {
        detail::set_molecule_error("Error in Fix_Reference: a reference atom is outside the molecule");
        return;
    }

    Molecule_Type work = molecule;
    std::vector<int> order(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int q = 0; q < n; ++q) order[q] = q;
    bool moved = false;
    if (na != 1) {
        move_atom(order, na, 1);
        moved = true;
    }
    if (nb < na) ++nb;
    if (nc < na) ++nc;
    if (nb != 2) {
        move_atom(order, nb, 2);
        moved = true;
    }
    if (nc < nb) ++nc;
    if (nc != 3) {
        move_atom(order, nc, 3);
        moved = true;
    }

    if (moved) {
        detail::reorder_molecule_atoms(work, order);
        if (work.Connectivity_Defined) {
            // new_number[old atom] = its new number; references to no atom (0) and
            // out-of-range values are kept.
            std::vector<int> new_number(static_cast<std::size_t>(n));
            for (int q = 0; q < n; ++q) new_number[order[q]] = q + 1;
            for (Vec3i& conn : work.Atom_Conn)
                for (int& v : conn)
                    if (v >= 1 && v <= n) v = new_number[v - 1];
        }
    }
    detail::deliver_working_copy(work, molecule, out, "Error in Fix_Reference: The optional variable was not dimensioned!");
}

}  // namespace odx
