#pragma once
// Supercells, diffractometer angles in Eulerian and Kappa geometry, and the detailed
// listing of the current cell.
#include <array>
#include <string_view>
#include <vector>

#include "tavrex/core/tavrex_structure_state.h"

namespace tavrex {

struct supercell_request_type {
    std::array<int, 3> mult{};  // na, nb, nc: at least 1 once SUPERCELL has given them
    bool keyword_SUPERCELL = false;
    bool PCR = false;
};
inline supercell_request_type supercell_request;
inline std::array<int, 3>& supercell_mult() { return supercell_request.mult; }
inline bool& supercell_PCR() { return supercell_request.PCR; }

// Lists the multipliers and turns the current cell into the supercell.
void write_SUPERCELL();
// Replaces the atom list by the atoms of the supercell in P 1.
void Generate_atoms_in_SUPERCELL(const std::vector<generated_atom_record>& source);

inline std::array<float, 3> euler_kappa_angles{};
void convert_Euler_Kappa(std::string_view mode, std::array<float, 3> angles);

// WRITE_CELL with a Cartesian-frame option: the library's metric listing of the cell.
void write_cell_metrics();

}  // namespace tavrex
