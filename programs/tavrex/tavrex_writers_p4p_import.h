#pragma once
// The CIF of a data collection read from a P4P file: P4P.cif, or the import.cif of WinGX.
#include <string_view>

namespace tavrex {

// The diffractometer of the [DEVICE] settings, as the import CIF needs it.
struct device_flags_type {
    bool APEX = false, X2S = false, D8_VENTURE = false;
};
inline device_flags_type device_flags;

// kind "P4P" or "IMPORT".
void create_CIF_P4P_import(std::string_view kind);

}  // namespace tavrex
