#pragma once
// korvbar, the suite's launcher: its window, the current file, the file-type menu, the
// editor, the dimension-file editor, the dialogs, the program starts and the menu
// dispatcher.
#include <optional>
#include <string>
#include <string_view>

namespace korvbar {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Dimension_Dialog = 101;
inline constexpr int About_Dialog = 102;
inline constexpr int Script_Dialog = 103;
inline constexpr int Settings_Dialog_Id = 108;

// ---- Window and loop ---------------------------------------------------------------------
void Toolbar_Main(int argc, char** argv);
void Set_Current_File_From_Command_Line(int argc, char** argv);
void Open_Main_Window();
void Toolbar_Message_Loop();
void Show_About_Dialog();
void Update_External_Programs_Menu();
// Status-bar parts 2, 4 and 6 from the current file.
void Show_Current_File();

// ---- Editor ------------------------------------------------------------------------------
void Edit_File(std::string_view name);
// The command line Edit_File starts for an external editor.
std::string Editor_Command(std::string_view editor, std::string_view name);

// ---- File-type menu and current file -----------------------------------------------------
struct File_Type_Row {
    int command;
    const char* pattern;
    const char* filter;
};
inline constexpr int File_Type_Count = 37;
extern const File_Type_Row File_Types[File_Type_Count];
void Update_File_Type_Menu();
void Select_Suite_File();
void Select_Suite_File_Of_Kind(std::string_view filter);

// ---- Dialogs -----------------------------------------------------------------------------
void Settings_Dialog();
void Run_Script_Dialog();
void Edit_Dimension_File();

// ---- Starting programs -------------------------------------------------------------------
inline constexpr int Start_Normal = 0;
inline constexpr int Start_Wait = 2;
inline constexpr int Start_Hidden_Wait = 3;
// The command line Run_Program hands to the kit (blank for a blank name).
std::string Program_Command(std::string_view name, std::string_view arguments, bool console);
// Starts a program of the suite or of the settings, waiting or not as start_mode says; a
// blank name starts nothing, and a start that fails is not reported.
void Run_Program(std::string_view name, int start_mode, std::string_view arguments = {}, bool console = false);
// A file or folder as one argument of a command line: between double quotes when it holds
// a blank, which the process start would otherwise split at.
std::string File_Argument(std::string_view name);
void Open_In_Browser(std::string_view address);
void Open_Document(std::string_view path);

void Launch_Zentrel(bool menu = false);
void Launch_Zentrel_Menu();
void Launch_Zentrel2006(bool menu = false);
void Launch_Kaleidon(bool menu = false);
void Launch_Kaleidon_Menu();
void Launch_Vesta(bool menu = false);
void Run_Engine();

// ---- Dispatcher --------------------------------------------------------------------------
void Dispatch_Menu_Command(int identifier);
void Clear_Current_File();

bool File_Exists(std::string_view name);

}  // namespace korvbar
