#pragma once
// The run state of densmap: one record that every step of a run reads and writes,
// with the fixed channels of the run's files.
#include <array>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "maps/density_grid.h"
#include "spacegroups/space_group_record.h"

namespace densmap {

inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Reflections = 100000;

// Channels of a run.
inline constexpr int Input_Unit = 21;
inline constexpr int Listing_Unit = 22;
inline constexpr int Reflections_Unit = 23;
inline constexpr int Atoms_Unit = 24;
inline constexpr int Peaks_Unit = 25;
inline constexpr int Binary_Unit = 26;
inline constexpr int MEM_Unit = 27;

struct Synthesis_Reflection {
    int h = 0;
    int k = 0;
    int l = 0;
    int Mult = 0;
    float Fobs = 0.0f;
    float Fcal = 0.0f;
    float Sigma = 0.0f;
    float S = 0.0f;      // sin(theta)/lambda
    float Phase = 0.0f;  // degrees, in [0, 360)
    float A = 0.0f;
    float B = 0.0f;
    float Coef_Re = 0.0f;
    float Coef_Im = 0.0f;
};

struct Synthesis_Run {
    std::string Input_File;
    std::string Listing_File = "densmap.out";
    std::string Reflections_File;
    std::string Atoms_File;
    std::string Peaks_File;
    std::string Binary_File;
    std::string MEM_Density_File;
    std::string File_Code;

    std::string Title;               // 80 characters
    std::string Short_Title;         // the title as the section headings show it
    std::string Space_Group_Symbol;  // 20 characters
    std::string Version_Label = "(Version: Windows XP/Vista/7)   ";
    std::string Version_Number = "04.06";

    odx::Cell_Type Cell;
    odx::Space_Group_Type Space_Group;
    odx::Atom_List_Type Atoms;  // N_Atoms counts the atoms in use

    int Title_Given = 0;
    int Cell_Given = 0;
    int Space_Group_Given = 0;
    int Grid_Given = 0;
    int Atoms_Given = 0;
    int Synthesis_Given = 0;
    int Transformation_Given = 0;
    int Peaks_Requested = 0;
    int Binary_Requested = 0;
    int Format_Given = 0;
    int Files_Given = 0;   // bit 1 reflections file, bit 2 atoms file
    int Limits_Given = 0;  // bit 1 lower s limit, bit 2 upper s limit
    int List_Option = 0;   // 0 none, 1 atoms, 2 distances, 3 both
    bool MEM_Mode = false;
    bool Signed_F = false;
    bool Structure_Factor_Listing_Wanted = false;

    bool Run_Failed = false;

    // h, k, l, Fobs, Fcal, sigma, phase, A, B: columns counted from 1, 0 when absent.
    std::array<int, 9> Format_Columns{};
    std::vector<Synthesis_Reflection> Reflections;  // Reflection_Count entries
    int Reflection_Count = 0;
    std::array<std::array<int, 2>, 3> Index_Limits{};  // (min, max) of h, k, l
    std::array<int, 3> Index_Max{};
    float S_Min = 0.0f;
    float S_Max = 0.0f;
    float Sigma_Cut = 0.0f;

    int Synthesis_Kind = 1;
    float F000 = 0.0f;
    float Scale = 1.0f;
    std::array<std::array<float, 3>, 3> Transformation{};
    std::array<int, 3> Grid{};
    odx::Density_Grid Rho;
    bool Rho_Allocated = false;
    std::array<float, 6> Map_Limits{};
    std::array<float, 3> Map_Steps{};
    std::array<float, 4> Map_Statistics{};  // maximum, minimum, average, sigma
    int Reflections_Used = 0;

    int Peaks_Wanted = 0;
    int Peaks_Found = 0;
    std::vector<std::array<float, 5>> Peak_List;  // x, y, z, site fraction, density
    bool Peaks_Allocated = false;
    float Distance_Min = 1.0f;
    float Distance_Max = 2.5f;
    float Angle_Limit = 0.0f;

    double Cpu_Start = 0.0;
    double Cpu_End = 0.0;
};

inline Synthesis_Run Run;

}  // namespace densmap
