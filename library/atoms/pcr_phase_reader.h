#pragma once
// The structure of one phase of an engine control file (.pcr): the cell, the
// space-group symbol and the atoms found under the comment headers that the engine's
// control-file writer puts into every file.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

void Read_PCR_Phase_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell,
                              Space_Group_Type& spg, Atom_List_Type& atoms,
                              std::optional<char> Frame_Letter = std::nullopt,
                              std::optional<int> Phase_Number = std::nullopt);

// First line of each located phase of the last control file read (entry k-1 for phase k;
// every other entry the number of lines): phase p runs from entry p-1 to entry p.
inline std::vector<int> Phase_Start_Table(21, 0);

namespace pcr_detail {
inline constexpr std::string_view No_Phase_Message =
    " No Phase information was found in this PCR file. Please, check it! ";
inline constexpr std::string_view Locating_Message = " Locating Phases failed in this PCR. Please, check it!";
// The line with its leading blanks removed, cut to 132 characters.
std::string Work_Copy(const std::string& line);
// Number of phases of the file (0 when none can be found).
int Number_Of_Phases(std::span<const std::string> lines, int n_lines);
// Title lines (1-based) of the first nph phases; fewer when the markers run out.
std::vector<int> Phase_Title_Lines(std::span<const std::string> lines, int n_lines, int nph);
}  // namespace pcr_detail

}  // namespace odx
