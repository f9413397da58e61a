#pragma once
// Molecular crystals from the library's keyword files: the MOLE/MOLEX blocks of a
// phase (with their optional XYZ_FRAME placement lines), and the molecular-crystal
// form of the structure entry (cell, space group, free atoms and molecules).
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "atoms/file_lines.h"
#include "atoms/job_info.h"
#include "molecules/molecule_records.h"

namespace odx {

// Fills N_Mol and Molecules from the phase (1 when absent); the crystal's cell must be
// set. A failing block leaves its message in the structure-file error state and N_Mol
// counting the molecules read before it. A phase without molecule lines leaves the
// molecules as they are.
void Read_CFL_Molecules(std::span<const std::string> lines, int n_lines, Molecular_Crystal_Type& crystal,
                        std::optional<int> phase = std::nullopt);

// mode as for the split form: "cif", "pcr", "shx" or a keyword file (molecules are read
// only from keyword files). The atoms read become the free atoms, and with a cell of
// positive lengths every molecule is marked as placed in the crystal.
void Structure_From_Lines(std::string_view file_name, Molecular_Crystal_Type& crystal,
                          std::optional<std::string_view> mode = std::nullopt,
                          std::optional<int> phase = std::nullopt, Job_Info_Type* job = nullptr,
                          File_Lines_Type* buffer = nullptr, std::optional<char> frame = std::nullopt);

}  // namespace odx
