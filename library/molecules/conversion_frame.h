#pragma once
// The frame every coordinate conversion of a molecule shares: a present output
// molecule is emptied first, the description letter and the atom count are
// checked, the work is done on a private copy, and the copy is stored into the
// output molecule or back into the input. Failures go to the module's error state;
// after one nothing is stored.
#include <string_view>
#include <utility>

#include "molecules/molecule_records.h"

namespace odx::detail {

// work(copy) converts the copy in place and returns whether it is to be stored. An
// output molecule that is the input itself counts as absent.
template <class Work>
void run_molecule_conversion(Molecule_Type& molecule, Molecule_Type* output, std::string_view letter,
                             std::string_view wrong_kind_message, std::string_view no_atoms_message, Work&& work) {
    if (output == &molecule) output = nullptr;
    if (output != nullptr) *output = Molecule_Type{};
    if (molecule.Coordinates_Type != letter) {
        set_molecule_error(wrong_kind_message);
        return;
    }
    if (molecule.N_Atoms <= 0) {
        set_molecule_error(no_atoms_message);
        return;
    }
    Molecule_Type copy = molecule;  // deep copy: the working molecule owns its arrays
    if (!work(copy)) return;
    if (output != nullptr)
        *output = std::move(copy);
    else
        molecule = std::move(copy);
}

}  // namespace odx::detail
