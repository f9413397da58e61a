#pragma once
// The toolbar's current file and the state of its message loop, shared by all its parts.
#include <string>

namespace korvbar {

struct Current_File_Type {
    std::string Working_Directory;  // folder of the current file, ending with the separator
    std::string File_Name;          // name without its folder
    std::string Code_File;          // File_Name without its extension: the code the programs take
    std::string File_Type;          // the extension without the dot, at most 5 characters
};

inline Current_File_Type Current_File;
inline int Quit_Requested = 0;
inline int Editor_Child_Handle = -1;

inline constexpr std::size_t File_Type_Width = 5;

// The working directory as status part 2 shows it: whole below 76 characters, otherwise its
// first 5 characters, "..." and its last 67.
std::string Shortened_Directory(const std::string& directory);

}  // namespace korvbar
