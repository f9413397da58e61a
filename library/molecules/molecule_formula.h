#pragma once
// Empirical formula and molecular weight of an atom list, a molecular crystal (its
// free atoms and all its molecules) or one molecule: the elements in order of atomic
// number, each symbol directly followed by its count ("H12C6O1"). Symbols that match
// no element are left out; with no countable atom the formula is blank and the
// weight 0. They do not touch the molecule error state.
#include <cstddef>
#include <string>

#include "atoms/atom_records.h"
#include "molecules/molecule_records.h"

namespace odx {

// formula_length: the length of the caller's formula text; the formula is cut to it.
void Empirical_Formula_Atom_List(const Atom_List_Type& atoms, std::string& formula, float* weight = nullptr,
                                 std::size_t formula_length = std::string::npos);
void Empirical_Formula_Molecular_Crystal(const Molecular_Crystal_Type& crystal, std::string& formula,
                                         float* weight = nullptr, std::size_t formula_length = std::string::npos);
void Empirical_Formula_Molecule(const Molecule_Type& molecule, std::string& formula, float* weight = nullptr,
                                std::size_t formula_length = std::string::npos);

inline void Empirical_Formula(const Atom_List_Type& atoms, std::string& formula, float* weight = nullptr,
                              std::size_t formula_length = std::string::npos) {
    Empirical_Formula_Atom_List(atoms, formula, weight, formula_length);
}
inline void Empirical_Formula(const Molecular_Crystal_Type& crystal, std::string& formula, float* weight = nullptr,
                              std::size_t formula_length = std::string::npos) {
    Empirical_Formula_Molecular_Crystal(crystal, formula, weight, formula_length);
}
inline void Empirical_Formula(const Molecule_Type& molecule, std::string& formula, float* weight = nullptr,
                              std::size_t formula_length = std::string::npos) {
    Empirical_Formula_Molecule(molecule, formula, weight, formula_length);
}

}  // namespace odx
