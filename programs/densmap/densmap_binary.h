#pragma once
// The density-map binary file that the windowed viewer reads: title, version tag,
// cell, space group, atoms, files and options, variables, grid, statistics, the map
// and the atoms and peaks, as one little-endian byte stream.
namespace densmap {

void Write_Density_Map_File();

}  // namespace densmap
