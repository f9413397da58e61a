// Bond-valence energy landscape of a mobile test ion over the unit cell.
#pragma once

#include <optional>
#include <string>

#include "bondvalence/bond_valence.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Always writes file_code + "_bvel.pgrid"; with map_switch also file_code + ".map"
// (true: density-map block, false: point list). The statistics (emin, npix, volume)
// are computed only when delta, volume, emin and npix are all given.
void Bond_Valence_Energy_Map(const Bond_Valence_Atom_List_Type& list, const Space_Group_Type& spg,
                             const Cell_Type& cell, const std::string& file_code, int na, int nb, int nc,
                             const std::string& test_species, float dmax, std::optional<float> delta = std::nullopt,
                             float* volume = nullptr, float* emin = nullptr, int* npix = nullptr,
                             std::optional<bool> map_switch = std::nullopt);

}  // namespace odx
