#pragma once
// The CIF of a data collection read from a P4P file: P4P.cif, or the import.cif of WinGX.
#include <string_view>

namespace tavrex {

// kind "P4P" or "IMPORT".
void create_CIF_P4P_import(std::string_view kind);

}  // namespace tavrex
