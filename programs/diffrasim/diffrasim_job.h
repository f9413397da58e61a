#pragma once
// The one job of the powder-pattern calculator: structure, radiation, resolution,
// crystallite sizes, angular range, background, an optional random super-cell and
// the names of its files; read from a keyword or CIF file and written back.
#include <array>
#include <string>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace diffrasim {

struct Pattern_Job_Type {
    std::string Job_File;        // 80, without directory
    std::string Base_Name;       // 80
    std::string Pattern_File;    // 80
    std::string Work_Directory;  // 255
    std::string Title = "Default Powder Pattern (neutrons)";  // 140
    int Radiation = 1;  // 1 neutrons, 0 X-rays
    float Lambda = 1.56f;
    float U = 0.02f, V = -0.02f, W = 0.12f, X = 0.0015f;
    float Size_L = 4900.0f, Size_G = 4900.0f;
    float Theta2_Min = 1.0f, Theta2_Max = 140.0f, Theta2_Step = 0.05f;
    float Scale = 0.0f;
    float Background = 20.0f;
    float Stl_Max = 0.0f;
    bool Reflection_List_Wanted = false;
    bool Super_Cell_Wanted = false;
    bool Atoms_List_Wanted = false;
    std::array<int, 3> Super_Cell_Repeats{};
    float Random_Box = 0.0f;
    odx::Cell_Type Cell;
    odx::Space_Group_Type Group;
    odx::Atom_List_Type Atoms;
    odx::File_Lines_Type Job_Lines;
    std::string Job_Format;
    int Job_Status = 0;  // 0 fine, 1 error reported, -1 end the program
};

// The current job of the run.
inline Pattern_Job_Type Job;

// sin(min((2theta_max + 10)/2, 90 deg)) / lambda
float Job_Stl_Max(const Pattern_Job_Type& job);

void Set_Default_Job();
void Read_Job_File();
// Writes Base_Name + ".cfl"; with a blank Base_Name the save dialog asks for the name
// first (left, nothing is written).
void Write_Job_File();
// Offers a name in a save dialog, writes the SrTiO3 example under it with the current
// instrument values and makes it the current job file; a dialog left writes nothing.
void Write_Job_Template();

// The save dialog of the job files: a filter text, a suggested name and a title; true when
// the user confirmed, with the chosen name (the dialog makes its folder the current one).
// One body per program: the window's file dialog, the console program's prompt.
bool Ask_Job_File_Name(const std::string& filter, const std::string& suggested, const std::string& title,
                       std::string& name);

}  // namespace diffrasim
