#pragma once
// The editor's shell: main routine and window, settings, file commands and engine runs,
// imports, and the pages of the general options, the patterns and the phases.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pardit/pardit_state.h"
#include "pardit_ids.h"
#include "runtime/system.h"

namespace pardit {

// ---- Main program and window
// The two submenus switched as a whole, numbered by the program (the resource texts give
// them no number), and the commands of the user-defined tools after the first.
inline constexpr int Editor_Popup = 40002;
inline constexpr int User_Tools_Popup = 40042;
inline constexpr int First_User_Tool_Command = 40143;
// The commands that need a file in hand.
inline constexpr std::array<int, 9> File_Commands = {
    pardit_ids::cmd_close, pardit_ids::cmd_save, pardit_ids::cmd_save_as, pardit_ids::cmd_reload, pardit_ids::cmd_print,
    Editor_Popup, pardit_ids::cmd_input_control_file_pcr, pardit_ids::cmd_general_output_file_out, pardit_ids::cmd_korvane};
int Editor_Main(int argc, char** argv);
void Update_Status_Bar();
// The date and the clock of the status bar, every field in two characters (" 9: 0: 5").
std::string Date_Text(const rt::DateTime& t);
std::string Clock_Text(const rt::DateTime& t);
void Enable_File_Commands(bool on);
void Enable_Main_Buttons(bool on);
// The page buttons are on: the editor holds data (a file read, or made in the editor).
inline bool Data_In_Hand = false;
void Build_Tools_Menu();
void Update_View_Commands();
void Get_Command_Line_Code(int argc, char** argv);
void Show_About_Box();
void Show_File_Picture();
void Reset_File_Picture();

// ---- Settings and the external editor
void Read_Settings();
void Write_Settings();
std::string Settings_File_Path();
void View_Run_File(std::string_view extension);
// The file shown in a viewer of the kit (the program goes on; the main loop closes it on its
// close request) or in the external editor, which is waited for.
void Edit_File_Waited(const std::string& name);

// ---- File commands and engine runs
// A file dialog; the chosen path, with extension added when it has no ".", or blank when
// the dialog was not confirmed.
std::string Choose_File_Or_Blank(const char* filter, int flags, const char* title, const char* extension);
inline bool File_Written = false;
void New_Control_File();
void Open_Control_File();
void Close_Control_File();
void Save_Control_File_Command();
void Save_Control_File_As();
void Reload_Control_File();
void Print_File();
void View_Unsaved_File();
void Run_Engine();
// Reads the file of Editor.CODEFIL. A file that cannot be read leaves the data in hand and
// the name of their file (previous_code, by default the same) as they were, and says so.
bool Load_Control_File_Command(const std::optional<std::string>& previous_code = std::nullopt);
void Check_External_Change();
// Everything up to (not including) the last separator, and up to the last ".".
std::string Folder_Of(const std::string& path);
// The name in the last folder used, or in the current folder when none is kept: the start
// of a file dialog ("<folder>/*.pcr" or "*.pcr").
std::string In_Last_Folder(const std::string& name);
// The trimmed last folder, the separator and the name, left-adjusted: with no folder kept
// the name follows the separator alone ("/*.cif").
std::string After_Last_Folder(const std::string& name);
std::string Code_Of(const std::string& path);

// ---- Imports
void Dialog_Import_SHELX();
void Dialog_Import_CIF();
bool Import_SHELX_File();
bool Import_CIF_File();
bool Import_Keyword_File(const std::string& name);

// ---- Template of the instrumental resolution file
void Dialog_IRF_Template();
bool Write_IRF_Template(const std::string& name);
void Read_IRF_Template(const std::string& name, int type);
int Get_IRF_Resolution_Type(const std::string& file);

// ---- Template of a simple calculation
// The source kind ("cif", "shelx") of a structure just imported; none for the template alone.
void Dialog_Simple_Calculation(std::optional<std::string_view> source_kind = std::nullopt);
void Show_Template_Phase();

// ---- Pages
void Dialog_General_Info();
void Dialog_SimAnneal_Options();
void Dialog_Patterns();
void Dialog_Background_Type(int& k);
void Dialog_Excluded_Regions(int& k);
void Dialog_Pattern_Data_File(int& k);
void Dialog_Pattern_Geometry(int& k);
void Dialog_Scattering_Sets(int& k);
void Dialog_Phases();
void Dialog_Phase_Contribution(int phase);
void Dialog_Phase_Symmetry(int phase, int kind);

// ---- Field helpers of the pages: a real shown in a format is stored back only when
// its text was changed, so that a page confirmed without a change keeps every digit.
void Clear_Shown_Reals(int dialog);
void Put_Real(int field, double value, std::string_view format);
void Put_Real(int field, double value);  // in the kit's own format
void Get_Real(int field, float& value);
bool Radio_Selected(int field);
std::string Field_Text(int field);

}  // namespace pardit
