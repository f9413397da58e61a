#pragma once
// The atom listing (ATOM_LIST and its synonyms, WRITE_ADP): fractional coordinates with
// multiplicities and occupancies, displacement tensors with their r.m.s. values, or
// Cartesian coordinates with their .xyz file; the CIF loops of the atoms when CIF output is on.
#include <string>

namespace tavrex {

struct atom_listing_options_type {
    bool keyword_LST_ATOMS = false;
    bool keyword_WRITE_ADP = false;
    bool write_adp_details = false;
    bool atom_list_cartesian = false;
    bool atom_list_in_angstrom = false;  // not cleared by a new listing keyword
};
inline atom_listing_options_type atom_listing_options;

void write_atoms_list();
void write_atoms_list_cart();

bool identify_atom_listing_keyword(const std::string& keyword, int argument_count);
bool run_atom_listing_keyword(const std::string& keyword);

}  // namespace tavrex
