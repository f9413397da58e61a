#pragma once
// wvalsum, the front end of Valsum: the input form and its record, Valsum's input file
// <code>.cfl read, written and imported from CIF, and the main window with its commands.
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace wvalsum {

inline constexpr int Form_Dialog = 101;
inline constexpr int Running_Dialog = 105;
inline constexpr int Operators_Dialog = 107;

struct Cfl_Form_Data_Type {
    std::string Code, Code_With_Directory, Working_Directory, Title, Space_Group_Symbol;
    bool Group_By_Operators = false;
    odx::Space_Group_Type Group;
    odx::Cell_Type Cell;
    odx::Atom_List_Type Atoms;
    odx::File_Lines_Type Lines;
    std::string Cell_Text;
    int Atom_Count = 0;
    std::vector<std::string> Atom_Strings;
    std::string Map_Text;
    int Map_Choice = 0;    // 1 BVS map, 2 BVEL map, 3 no map, 0 none chosen
    int Ascii_Map = 0;     // 1 none, 2 x,y,z,Energy, 3 gdensmap, 0 none chosen
    bool Distances = false, Restraints = false, Soft_BVS = false;
    std::string Dmax_Text, Tolerance_Text, Restraint_Limits_Text, Restraints_File;
    int Parameter_Count = 0;
    std::vector<std::string> Parameter_Strings;
    int Command_Count = 0;
    std::vector<std::string> Command_Strings;
    std::string Operator_Text;
    std::string Line_Break = "\r\n";
    bool Check_Failed = false;
    // The window's.
    std::string Platform_Tag, Suite_Directory, Settings_File, Vesta_Path, Command_Line_File;
    char Separator = '/';
};

inline Cfl_Form_Data_Type Cfl_Form_Data;

// ---- The form ----------------------------------------------------------------------------
void Reset_Cfl_Form_Data();
void Fill_Cfl_Form();
void Update_Cfl_Grid_Rows(int field);
void Check_Cfl_Form();
void Select_Cfl_Working_Directory();

// ---- The input file ----------------------------------------------------------------------
void Select_Cfl_File();
void Read_Cfl_Into_Form();
void Read_Cfl_Data();
void Write_Cfl_File();
void Write_Cfl_File_As();
void Import_Cif_File();

// ---- The window --------------------------------------------------------------------------
void Wvalsum_Main(int argc, char** argv);
void Read_Cfl_Command_Line(int argc, char** argv);
void Open_Bond_Valence_Window();
void Run_Valsum(const std::string& program);
void Run_Vesta();
// The result view of <code>.<extension>, or of the file name given (blank included).
void View_Result_File(const std::string& extension, const std::optional<std::string>& name = std::nullopt);

}  // namespace wvalsum
