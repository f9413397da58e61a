#pragma once
// wtensora, the front end of Tensora: the input form and its record, the reading and
// writing of Tensora's input file <code>.smb, and the main window with its commands.
#include <array>
#include <string>

#include "wtensora_ids.h"

namespace wtensora {

inline constexpr int Form_Dialog = wtensora_ids::dlg_wtensora;
inline constexpr int Max_Atoms = 10;

struct Atom_Entry {
    std::string Symbol;  // 4 characters
    std::array<float, 3> X{};
};

struct Smb_Form_Data_Type {
    std::string Title, Space_Group, Code, Code_With_Directory, Working_Directory;
    std::string Suite_Directory, Platform_Tag;
    char Separator = '/';
    std::string Command_Line_File, Open_Selection, Save_As_Selection;
    bool Check_Failed = false;
    std::array<float, 3> K{};
    std::string Zone_Label;
    int Polar = 0, Cell = 0, Sublattices = 0, Full_PIR = 0, Extended = 0, Short_Output = 0;
    bool Database_Loaded = false;
    int Atom_Count = 0;
    std::array<Atom_Entry, Max_Atoms> Atoms;
};

inline Smb_Form_Data_Type Smb_Form_Data;

// ---- The form ----------------------------------------------------------------------------
void Reset_Form_Data();
void Fill_Form();
void Update_Atom_Rows(int changed_field);  // the field whose change is reported
void Select_Working_Directory();
void Select_Input_File();
void Read_Smb_Into_Form();
void Check_Form();
void Write_Smb_File();
void Write_Smb_File_As();

// ---- The window --------------------------------------------------------------------------
void Wtensora_Main(int argc, char** argv);
// The command-line file and the code of the input it names (the text before its first ".").
void Read_Command_Line_Code(int argc, char** argv);
// The main window with its menu, toolbar, status bar and the form as its client area.
void Open_Main_Window();
void Run_Tensora(const std::string& program);
void View_Code_File(const std::string& extension);

}  // namespace wtensora
