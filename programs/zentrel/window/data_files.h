#pragma once
// Pattern data files into the store through the library's readers, buffer files (lists
// of data files), the recent-files list with its file zentrel.mlf, and the opening of a
// recent entry by its extension.
#include <array>
#include <string>
#include <string_view>

namespace zentrel {

// Reader keywords of the format codes 1..14 (dialog 104 offers them in this order).
inline constexpr std::array<const char*, 14> Data_Format_Keywords{
    "FreeFormat", "PWB",  "NLS",     "PWF",         "PWA",          "PWAOLD", "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS", "GSASTOF",     "PANALYTICAL",  "TIMEVARIABLE", "ISIS"};
inline int Data_Format_Code = 0;
// The store was filled by one call from empty with two or more profiles.
inline bool Uniform_Series = false;
// Folder of the recent-files file (the current directory at start-up).
inline std::string Program_Dir;
inline std::string& Startup_Directory = Program_Dir;
// The recent-files file, in Program_Dir (20 characters).
inline std::string Recent_File_Name = "zentrel.mlf";

// name blank: chosen in the file dialog (several files of one folder may be chosen).
void Open_Data_Files(std::string_view name);
void Load_Buffer_File(std::string_view name);
void Save_Buffer_File();
// Full path of a buffer-file entry: the entry itself when it names its folder, otherwise
// the file in the buffer file's own folder.
std::string Buffer_Entry_Path(std::string_view buffer_name, std::string_view entry);

// Format code from a file's extension (upper case compared); 0 when dialog 104 must ask.
int Format_Code_Of_Extension(std::string_view name);
// Dialog 104; the code chosen, 0 for Cancel.
int Ask_Data_Format();

void Add_To_Recent_Files(std::string_view path);
void Save_Recent_Files();
void Load_Recent_Files();
void Open_File_By_Extension(std::string_view name);

}  // namespace zentrel
