#pragma once
// The one entry through which programs read a whole crystal structure (cell, space
// group, atoms) from a keyword file, a CIF file, a SHELX file or a phase of a
// control file, chosen by a mode text, from the file or from lines already held.
#include <optional>
#include <string>
#include <string_view>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "atoms/job_info.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

inline constexpr std::size_t Structure_Line_Length = 132;

// mode: its first three characters, lower-cased: "cif", "pcr", "shx"; anything else
// (or none) reads a keyword file. phase selects the CIF data block, the control-file
// phase or the keyword-file phase (1 when absent). A buffer that holds lines is read
// instead of the file; an empty buffer receives the file's lines. The fixed-column
// readers see lines of Structure_Line_Length characters; a CIF is read from whole lines
// (from a buffer, as far as its lines hold them).
void Structure_From_Lines(std::string_view file_name, Cell_Type& cell, Space_Group_Type& spg, Atom_List_Type& atoms,
                          std::optional<std::string_view> mode = std::nullopt,
                          std::optional<int> phase = std::nullopt, Job_Info_Type* job = nullptr,
                          File_Lines_Type* buffer = nullptr, std::optional<char> frame = std::nullopt);

}  // namespace odx
