#pragma once
// The density map that gdensmap shows: the map file's record as module state, read in
// three steps from an opened channel, and the displayed map Rho_Ext derived from the
// stored map over the limits of the view.
#include <array>
#include <string>
#include <vector>

#include "densmap/map_file/density_map_file.h"

namespace gdensmap {

// Channel of the map file while it is read, and of an .asc or MAP text file when the
// Open command opens it.
inline constexpr int Map_Unit = 25;
inline constexpr int Ascii_Unit = 28;
inline const std::string Program_Version = "04.06";

// The map as read; its run parameters are also copied into Input_Data, whose atoms
// become the peaks after a file with peaks.
inline densmap::Density_Map_Record Density_Map;
// The displayed map, (nx+1) x (ny+1) x (nz+1), x fastest; point (i, j, k) lies at
// (xmin + (i-1)dx, ymin + (j-1)dy, zmin + (k-1)dz).
inline std::vector<float> Rho_Ext;
// Set when gamma, alpha, beta (in that order) differ from 90 degrees; never cleared.
inline std::array<bool, 3> Oblique_View{};
inline std::string Ascii_Map_File;

// The reading steps of an opened map file (channel Map_Unit); each sets Error_Flag
// and Error_Message on failure. Read_Map_Values ends with Build_Extended_Map.
void Read_Map_Header();
void Read_Map_Values();
void Read_Map_Peaks();
// Opens, reads in the three steps and closes the map file by name.
void Read_Map_File(const std::string& path);

void Build_Extended_Map();

// Opens the job's Input_File as a text file for reading on the input channel (21), as a MAP
// text file is opened; "Opening the Ascii File" and Error_Flag when it cannot be opened.
void Open_Input_Unit();

// Writes the library's MAP text file named by Ascii_Map_File (structure keywords, a
// GRID line, DENSITY_MAP and the values) as the map file named by the job's
// Binary_File; Error_Flag on failure.
void Convert_Ascii_Map();

}  // namespace gdensmap
