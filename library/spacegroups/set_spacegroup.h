#pragma once
// The constructor of space-group records.
#include <string>
#include <string_view>
#include <vector>

#include "spacegroups/space_group_record.h"

namespace odx {

// Builds `spg` (first reset to its initial state; the symmetry error state is
// cleared):
//  - no mode: `symbol` is a number 1..230 (first tabulated setting), a
//    Hermann-Mauguin symbol of the settings table, a Hall symbol of the table,
//    or else any Hall symbol;
//  - "HAL": `symbol` is a Hall symbol;
//  - "GEN": the first `ngen` texts of `gen` are generators (centring
//    translations and the inversion may be among them); the group is
//    identified against the settings table;
//  - "FIX": the texts are the group's operators; `symbol` is its label;
//  - "ITC": the generators of the tabulated standard setting that `symbol`
//    names (number or symbol).
// Only the first three characters of the mode count, in any case. Failures
// set the symmetry error state and leave the record incomplete.
void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg);
void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg, std::string_view mode);
void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg, const std::vector<std::string>& gen, int ngen,
                    std::string_view mode, std::string_view force_hall = "");

// The same with the mode before the generators, as several callers write it.
inline void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg, std::string_view mode,
                           const std::vector<std::string>& gen, int ngen) {
    Set_SpaceGroup(symbol, spg, gen, ngen, mode);
}
inline void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg, std::string_view mode, int ngen,
                           const std::vector<std::string>& gen) {
    Set_SpaceGroup(symbol, spg, gen, ngen, mode);
}

// Builds the Wyckoff orbits of the record from the Wyckoff orbit table (row
// with the record's upper-case symbol); no orbits when there is no row.
void Set_Wyckoff_Orbits(Space_Group_Type& spg);

}  // namespace odx
