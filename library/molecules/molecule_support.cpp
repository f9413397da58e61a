/*
 * Applies one atom order to the parallel per-atom arrays of a molecule, and handles the start and
 * end of a conversion: the output is emptied, the work runs on a copy, and the copy is stored
 * last. A failure before that step leaves the input as it was.
 */
#include "molecules/molecule_support.h"

#include <cstddef>

namespace odx::detail {

namespace {
template <class T>
void permute(std::vector<T>& values, const std::vector<int>& order) {
    // an order of another length would read past values or change its size
    if (values.size() != order.size()) return;
    std::vector<T> moved;
    moved.reserve(values.size());
    // With order {2, 0, 1} the values a, b, c become c, a, b.
    for (int old : order) moved.push_back(values[static_cast<std::size_t>(old)]);
    values.swap(moved);
}
}  // namespace

void reorder_molecule_atoms(Molecule_Type& m, const std::vector<int>& order) {
    permute(m.Atom_Label, order);
    permute(m.Atom_Species, order);
    permute(m.Atom_Z, order);
    permute(m.Atom_Pair_Ints, order);
    permute(m.Atom_Coor, order);
    permute(m.Atom_Coor_Codes, order);
    permute(m.Atom_Coor_Numbers, order);
    permute(m.Atom_Biso, order);
    permute(m.Atom_Biso_Code, order);
    permute(m.Atom_Biso_Number, order);
    permute(m.Atom_Occ, order);
    permute(m.Atom_Occ_Code, order);
    permute(m.Atom_Occ_Number, order);
    permute(m.Atom_Int, order);
    permute(m.Atom_Table_1, order);
    permute(m.Atom_Table_2, order);
    permute(m.Atom_Conn, order);
}

Molecule_Type* empty_output_molecule(Molecule_Type& molecule, Molecule_Type* output) {
    // Emptying an output that is the input itself would destroy the atoms before they are read.
    if (output == nullptr || output == &molecule) return nullptr;
    New_Molecule(*output);
    return output;
}

bool deliver_working_copy(const Molecule_Type& work, Molecule_Type& molecule, Molecule_Type* output,
             std::string_view not_dimensioned) {
    if (output == nullptr) {
        molecule = work;
        return true;
    }
    // Dimensioned from the copy, so the test below sees its atom count.
    New_Molecule(*output, work.N_Atoms);
    if (output->N_Atoms <= 0) {
        set_molecule_error(not_dimensioned);
        return false;
    }
    *output = work;
    return true;
}

}  // namespace odx::detail
