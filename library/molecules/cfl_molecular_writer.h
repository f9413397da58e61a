#pragma once
// Molecular crystals written as library keyword files: the header lines, the free
// atoms and one MOLEX block per molecule, as the keyword-file readers read them back.
#include <optional>
#include <string_view>

#include "molecules/molecule_records.h"

namespace odx {

void Write_CFL(int unit, const Molecular_Crystal_Type& crystal, std::optional<std::string_view> title = std::nullopt);
// The free atoms (nothing when there are none) and the molecule blocks.
void Write_CFL_Molecular_Content(const Molecular_Crystal_Type& crystal, int unit = 6);
// The atom block of the free atoms, with the crystal's cell for the U / beta lines.
void Write_CFL_Atoms(const Molecular_Crystal_Type& crystal, int unit = 6);

}  // namespace odx
