#pragma once
// What the editor's shell keeps and every page may use: the settings (help folder, last
// folder of the file dialogs), the pattern and phase a page works on, the refinement-code
// arithmetic and the lists of refinable parameters by kind. The control-file data
// themselves are the model's (pardit/model/pcr_data_model.h).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pardit {

// One entry of the "User Defined" submenu.
struct User_Tool {
    int Command = 0;          // menu command number
    std::string Text;         // menu text, 20 characters
    std::string Command_Line; // whole
};
inline constexpr int Max_User_Tools = 10;

struct Editor_Settings_Record {
    std::string Platform_Tag = "UNIX";  // "WIND" or "UNIX"
    char Separator = '/';
    std::string Suite_Directory;        // KORVANE, whole
    std::string Help_Directory;         // folder of the help pages, separator at its end
    std::string Editor_Command;         // blank: the kit's own editor window
    std::string Engine_Command;         // the program a run starts
    std::string Browser_Command;
    std::string Last_Directory;         // starting folder of the file dialogs
    int Tool_Count = 0;
    std::array<User_Tool, Max_User_Tools> Tools{};
};
inline Editor_Settings_Record Editor_Settings{};

// The pattern and the phase that the page being opened works on (1-based).
inline int Current_Pattern = 1;
inline int Current_Phase = 1;

// Main dialog of the main window: pages make it current again through this.
inline constexpr int Main_Dialog = 181;

// Shows a help page of the help folder: the trimmed folder followed by the page's name.
void Show_Help_Page(std::string_view page);

// ---- Refinement code words ------------------------------------------------------------
// A refinement code: sign(m) (10 n + |m|) for the parameter number n and the multiplier m;
// 0 is a value that is not refined.
using Pcr_Code_Word = float;
// sign(m) (10 n + |m|), + for m = 0.
Pcr_Code_Word Make_Code_Word(int n, float m);
// n = nint(|c|) div 10, m = mod(c, 10) with the sign of c.
void Split_Code_Word(Pcr_Code_Word c, int& n, float& m);
// How many other stored codes carry the number of c; -1 when that number is 0.
int Count_Shared_Code_Uses(Pcr_Code_Word c);
// "fixed", "refin" or "refco" (a number carried by two codes or more).
std::string Code_State_Text(Pcr_Code_Word c);

// Counts and 20-character names of the refinable parameters of one kind: "gl" global,
// "xl" atom, "pa" phase-and-pattern, "nv" propagation-vector components (the first two
// letters of the key count, in any case).
inline int Refinable_Global_Count = 0;
inline int Refinable_Atom_Count = 0;
inline int Refinable_Phase_Pattern_Count = 0;
inline int Refinable_Kvector_Count = 0;
inline std::vector<std::string> Refinable_Global_Names;
inline std::vector<std::string> Refinable_Atom_Names;
inline std::vector<std::string> Refinable_Phase_Pattern_Names;
inline std::vector<std::string> Refinable_Kvector_Names;
void Count_Refinable_Parameters(std::string_view kind);
void Release_Parameter_Name_Lists();

}  // namespace pardit
