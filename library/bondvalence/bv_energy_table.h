// Morse parameters of the bond-valence energy E(d) = D0 [(exp(Alpha (Rmin - d)) - 1)^2 - 1]
// for every cation-anion pair of a bond-valence atom list.
#pragma once

#include <string_view>
#include <vector>

#include "bondvalence/bond_valence.h"
#include "math/matrix.h"

namespace odx {

// Square tables, Num_Species x Num_Species, 0-based by position in Species.
inline Matrix<float> BVEL_Nc_Table;
inline Matrix<float> BVEL_R0_Table;
inline Matrix<float> BVEL_R_Cutoff_Table;
inline Matrix<float> BVEL_D0_Table;
inline Matrix<float> BVEL_Rmin_Table;
inline Matrix<float> BVEL_Alpha_Table;

// Oxide pairs from the oxide table, or with soft_switch any of the 14 anions from the
// soft parameters; user lines "code code Nc R0 R_Cutoff D0 Rmin Alpha" for cations the
// table in use lacks.
void Set_Bond_Valence_Energy_Table(const Bond_Valence_Atom_List_Type& list,
                                   const std::vector<std::string>* lines = nullptr, bool soft_switch = false);
void Set_Bond_Valence_Energy_Table_User(const Bond_Valence_Atom_List_Type& list, int n_lines,
                                        const std::vector<std::string>& lines);

// The state of a new bond-valence run: the pair tables and the energy tables of the
// last build emptied, the error flag and message cleared.
void Reset_Bond_Valence_Tables();

// Effective radius of a species in the ion property table (1.0 when absent or below 0.01).
void Get_Species_Radius(std::string_view code, float& radius);

}  // namespace odx
