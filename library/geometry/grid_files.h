#pragma once
// Export of maps and structures for outside viewers: the shared export error state
// and the binary grid files (".pgrid" / ".ggrid") read by 3-D volumetric viewers.
#include <span>
#include <string>
#include <string_view>

#include "cell/cell_type.h"

namespace odx {

// Error state of the three export writers (binary grid, VTK grid, PDB file).
// Only an open failure sets it; nothing clears it.
inline constexpr std::size_t Export_Message_Length = 132;
inline bool Export_Error_Flag = false;
inline std::string Export_Error_Message;  // at most 132 characters, no trailing blanks

namespace detail {
// Sets the export error state to "Error opening the file: <file_name>".
void set_export_open_error(std::string_view file_name);
// The file code without trailing blanks.
std::string trim_file_code(std::string_view file_code);
}  // namespace detail

// A three-dimensional grid held contiguously with its first index fastest:
// value (i, j, k), 0-based, is values[i + na*(j + nb*k)]. An extent below zero
// counts as 0.
template <class T>
struct Grid3_View {
    std::span<const T> values;
    int na = 0;
    int nb = 0;
    int nc = 0;
};

// Writes the grid with its cell as file_code + ".pgrid" (grid code "P" or "p") or
// + ".ggrid" (any other code). Title: its first 79 characters.
void Write_Binary_Grid(const Grid3_View<float>& grid, const Cell_Type& cell, std::string_view title,
                       std::string_view file_code, std::string_view grid_code);
// The double-precision form: the same header (cell still real32), values real64.
void Write_Binary_Grid(const Grid3_View<double>& grid, const Cell_Type& cell, std::string_view title,
                       std::string_view file_code, std::string_view grid_code);

}  // namespace odx
