#pragma once
// The options of one Valsum run and the structure it works on.
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "bondvalence/bond_valence.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace valsum {

inline constexpr int Listing_Unit = 1;
inline constexpr int Cfl_Unit = 2;
inline constexpr int Restraints_Unit = 3;
inline constexpr int Max_User_Lines = 15;

struct Valsum_Settings {
    std::string File_Code;
    bool Cif_Input = false;
    std::string Title = " ";
    float Dmax = 3.2f;
    float Dangl = 0.0f;
    float Rdmax = 2.5f;
    float Ramin = 45.0f;
    float Tol = 30.0f;
    bool Distances = false;
    bool Restraints = false;
    bool Restraints_File_Given = false;
    std::string Restraints_File;
    bool Soft_BVS = false;
    bool Map_Output = false;
    bool Gden = false;
    bool Sum_Map = false;
    bool Landscape = false;
    bool Distortion = false;
    std::vector<std::string> BV_Lines;     // user bond-valence lines
    std::vector<std::string> BVEL_Lines;   // user Morse lines
    std::vector<std::string> Viewer_Commands;
    int Na = 32, Nb = 32, Nc = 32;
    std::string Test_Species = "    ";     // 4 characters, upper case
    std::string Test_Symbol;               // 2 characters, upper case
    float Test_Charge = 0.0f;
    float Drmax = 4.0f;
    float Delta = 0.0f;
    bool Charges_Given = true;
};

inline Valsum_Settings Settings;

// A stop in error: the listing, with all the run wrote up to its error, and the other files
// written so far replace those of the last run (the front end shows the listing as the
// run's result); then the program ends with status 1.
[[noreturn]] void Stop_In_Error();

// The structure of the run.
inline odx::Cell_Type Cell;
inline odx::Space_Group_Type Space_Group;
inline odx::Atom_List_Type Atoms;
inline odx::Bond_Valence_Atom_List_Type BV_Atoms;

}  // namespace valsum
