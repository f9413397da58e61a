#pragma once
// Connectivity of atoms (CONN): neighbours with distances, angles, bond distributions and
// bond-valence sums through the library's listing, or the program's own neighbour search
// with the SHAPE input file and the polyhedron volume.
#include <string>
#include <vector>

#include "atoms/atom_records.h"

namespace tavrex {

struct conn_request_type {
    bool keyword_CONN = false;
    std::string label;  // centre atom, 8 characters
    bool all = false, all_species = false, only_species = false, no_species = false;
    std::string species, excluded_species;
    bool bvs = false, shape = false, vol = false, ang = false, condensed = false, self = false;
    float d_min = 0.5f, d_max = 3.0f;
    std::vector<bool> selected;  // atoms chosen by ALL_<species>
    std::string central_element;
};
inline conn_request_type conn_request;
// Default distance range of CONN (settings CONNECTIVITY_dmin and CONNECTIVITY_dmax).
inline float connectivity_d_min = 0.5f, connectivity_d_max = 3.0f;
inline bool keep_valsum_out = false;

void calcul_connectivity_atom();
void calcul_connect();
// Bond-length distributions per pair of species of the coordination table just filled.
void calc_PDB(const odx::Atom_List_Type& atoms, float d_max, int channel);
// "Fe3+" and "Fe+3" -> "Fe"; "Fe3+" -> 3, "O-2" -> -2, "Cu" -> 0.
std::string get_element_from_ion(const std::string& ion);
int get_charge_from_ion(const std::string& ion);

bool identify_connectivity_keyword(const std::string& keyword, int argument_count);
// Takes an option word out of an argument list: `found` is raised when it was there.
void take_option_word(const std::string& option, std::vector<std::string>& words, bool& found);
bool run_connectivity_keyword(const std::string& keyword);

}  // namespace tavrex
