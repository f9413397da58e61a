// Map over the unit cell of the bond-valence sum that a test ion would receive.
#pragma once

#include <optional>
#include <string>

#include "bondvalence/bond_valence.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr float Favourable_Position_Tolerance = 0.15f;  // valence units
inline constexpr float Position_Merge_Distance = 0.8f;         // angstrom
inline constexpr float Repulsion_Limit = 0.01f;

// Writes file_code + ".map" (channel 63) and file_code + "_bvs.pgrid". Without delta
// the favourable insertion positions are listed; with delta the points whose sum is
// within delta of the valence (and free of same-sign repulsion) are kept, and their
// volume is returned in volume when it is given.
void Bond_Valence_Sum_Map(const Bond_Valence_Atom_List_Type& a, const Space_Group_Type& spg, const Cell_Type& cell,
                          const std::string& file_code, int na, int nb, int nc, const std::string& species_name,
                          float dmax, std::optional<float> delta = std::nullopt, float* volume = nullptr);

}  // namespace odx
