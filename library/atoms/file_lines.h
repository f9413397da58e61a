#pragma once
// A text file held in memory as a counted list of lines, and the error state that
// every structure-file reader of the library shares.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

inline constexpr std::size_t File_Line_Length = 256;

// Lines are kept without trailing blanks, cut to 256 characters; Line[0] is line 1.
struct File_Lines_Type {
    int N_Lines = 0;
    std::vector<std::string> Line;
};

// ---- Module error state of the structure-file readers ----
inline bool File_Input_Error_Flag = false;
inline std::string File_Input_Error_Message;  // at most 150 characters
// Line of the input (1-based) at which the last failure was found; 0 when the failure
// concerns no single line.
inline int File_Input_Error_Line = 0;

// What the last structure read passed over or took in another way than written (an
// anisotropic row of no atom, an element read from a label): one line each, joined by
// new-line characters; cleared with the error state.
inline std::string File_Input_Warning_Message;
void Add_File_Input_Warning(std::string_view line);

// The names under which other programs read the same state.
inline bool& Structure_File_Error_Flag = File_Input_Error_Flag;
inline std::string& Structure_File_Error_Message = File_Input_Error_Message;

void Reset_File_Input_Error();
// Flag true, message cut to 150 characters, line number noted.
void Set_File_Input_Error(std::string_view message, int line = 0);

void Read_File_To_Line_List(std::string_view file_name, File_Lines_Type& buffer);

}  // namespace odx
