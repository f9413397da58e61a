#pragma once
// CIF input of the calculator: the structure through the library's CIF readers, then the
// experimental (and, for the archive, data-collection and refinement) items line by line.
#include <string>
#include <string_view>

namespace tavrex {

// Mode "NO_OUT": title and cell, nothing listed; "CELL": title and cell, listed; any
// other mode: title, cell, space group, species and atoms, listed.
void READ_CIF_INPUT_FILE(const std::string& file_name, std::string_view mode);
// Opens the file on the unit and takes its items into the CIF item record under the
// fill rule; the file stays open for the caller to close.
void READ_CIF_INPUT_FILE_VK(int unit, const std::string& file_name);
// The text after "data_" of the first line holding it (from column 6 of that line).
void get_sample_ID(int unit);

}  // namespace tavrex
