#pragma once
// The density-map binary file shared by densmap, which writes it, and the windowed
// viewer, which reads it: one record and one byte layout. Unformatted stream, no
// record markers, little-endian 32-bit integers and reals, blank-padded texts:
//   title 80, version 5, cell, space group, atoms, files and options (652 bytes),
//   variables (28), grid (56), statistics (8), the map nx*ny*nz reals x fastest,
//   and, when the peak count is above 0, a second atom list (the peaks).
#include <array>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace densmap {

struct Density_Map_Record {
    std::string Title;        // 80
    std::string Version_Tag;  // 5, kept as found, never compared
    odx::Cell_Type Cell;
    odx::Space_Group_Type SpaceGroup;
    odx::Atom_List_Type Atoms;
    std::string Input_File;        // 150 each
    std::string Binary_File;
    std::string Reflections_File;
    std::string Atoms_File;
    std::array<int, 9> Columns{};  // h, k, l, Fo, Fc, sigma, phase, A, B
    int List_Option = 0;
    float D_Min = 0.0f;
    float D_Max = 0.0f;
    float D_Max_Angles = 0.0f;
    float F000 = 0.0f;
    float Scale = 1.0f;
    int Fourier_Type = 1;  // 1 fobs ... 7 user
    float S_Min = 0.0f;
    float S_Max = 0.0f;
    float Sigma_Cut = 0.0f;
    int Number_Of_Peaks = 0;
    std::array<int, 3> Grid{};
    float Rho_Min = 0.0f;
    float Rho_Max = 0.0f;
    std::array<float, 6> Map_Limits{};  // xmin, xmax, ymin, ymax, zmin, zmax
    std::array<float, 3> Map_Steps{};
    float Rho_Mean = 0.0f;
    float Rho_Sigma = 0.0f;
    std::vector<float> Rho;    // nx*ny*nz, x fastest
    odx::Atom_List_Type Peaks;  // the peak block, written and read when Number_Of_Peaks > 0
};

// The block at which a read failed (None: no failure).
enum class Map_Block { None, Open, Title, Version, Cell, Symmetry, Atoms, Files, Variables, Grid, Statistics, Density_Map, Peaks };

// The message shown for a failed block; empty for the blocks that fail silently.
std::string Map_Block_Message(Map_Block block);

// Writes the record to an open unformatted stream channel.
void Write_Density_Map_Blocks(const Density_Map_Record& map, int unit);

// The three reading steps on an open unformatted stream channel. The header step
// reads title to statistics; the values step reads the map of Grid's size (a grid
// with a negative extent reads as empty; one larger than the file is refused before
// allocating); the peaks step reads the peak list when Number_Of_Peaks > 0.
Map_Block Read_Density_Map_Header(int unit, Density_Map_Record& map);
Map_Block Read_Density_Map_Values(int unit, Density_Map_Record& map);
Map_Block Read_Density_Map_Peaks(int unit, Density_Map_Record& map);

// The whole file by name: opened, read in the three steps, closed.
Map_Block Read_Density_Map_File(const std::string& path, Density_Map_Record& map, int unit);
// Creates (or overwrites) the file by name and writes the record; false when the
// file cannot be created.
bool Write_Density_Map_File(const std::string& path, const Density_Map_Record& map, int unit);

}  // namespace densmap
