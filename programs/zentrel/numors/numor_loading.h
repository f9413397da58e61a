#pragma once
// Raw numors of the institute's powder diffractometers into the pattern store: the range
// dialog (with the instruction file of the console retrieval program), the files picked
// in the file dialog, the instrument from the path or the instrument table, the expansion
// of compressed numors, and the root window's raw-file commands.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrel {

// The directory that was current at the first numor command of the run (with "/").
inline std::string Numor_Work_Directory;
// The numor directory has been set (from the current directory, before the first numor
// command of the root window).
inline bool Numor_Dir_Set = false;

// The file name of numor n: six digits with leading zeros ("******" beyond six digits),
// ".Z" added when compressed.
std::string Numor_File_Name(int numor, bool compressed);

// The instrument named by a path: the component after the first "data" or "data-1" (its
// first 6 characters) or after a three-digit cycle number of at least 1; its first four
// characters. Blank when there is none or it is the last component.
std::string Instrument_From_Path(std::string_view path);

// A selection of the multiple file dialog: one full path, or a directory and names each
// ended by a NUL. The directory (blank for a bare name) and the names.
void Split_Selection(std::string_view answer, std::string& directory, std::vector<std::string>& names);

// The range the browse button finds: the smallest and largest of the names whose first six
// characters read as an integer, starting from first and last.
void Scan_Numor_Names(const std::vector<std::string>& names, int& first, int& last);

// What the range dialog says of the instruction file of the retrieval program.
struct Fetchnum_Settings {
    std::string instrument, directory;
    int first = 0, last = 0;
    float monitor = 10000.0f;
    bool xy_sigma = true;
    bool prepend_code = false;
    std::string code;
    bool temperature_label = false;
    int adding = 1;  // 1 each, 2 blocks of N, 3 all into one, 4 within +/- dT
    int block = 0;
    float delta_t = 0.5f;
};
// The one line of the instruction file (at most 1024 characters, no trailing blanks).
std::string Fetchnum_Line(const Fetchnum_Settings& s);

// The instrument table (group, type, instruments) of dialog 180.
struct Instrument_Table_Row {
    const char* group;
    const char* type;
    std::vector<const char*> instruments;
};
const std::vector<Instrument_Table_Row>& Instrument_Table();

// A compressed numor expanded into the temporary directory by the compression program of
// the preferences: full_path becomes the expanded file. False (with the message shown)
// when there is no temporary directory.
bool Expand_Numor(std::string& full_path, std::string& file_name);
void Remove_Expanded_Numor(const std::string& full_path);

// The commands. Open_Numor_Range and Open_Numor_Files replace the store.
void Open_Numor_Range();
void Open_Numor_Files();
void Show_Numor_Headers();
std::string Select_Instrument_Dialog();
// The headers of the numors directory/names of an instrument written into file by the
// library's header writers: 0 done, 1 ended on the library's error (shown), -1 when the
// file cannot be made.
int Write_Numor_Headers(const std::string& directory, const std::vector<std::string>& names, const std::string& instrument,
                        const std::string& file);
// The header file of Show_Numor_Headers ("headerinfo.tmp" in Numor_Work_Directory).
std::string Numor_Header_File();

// Commands 40157 "Open Raw Data file", 40211 "Open KVQ Instrument + Numors", 40212
// "Open Numor File (KVQ)" (each followed by the remake of the plot) and 40210 "View
// Header Numor..."; false for any other id.
bool Raw_File_Command(int id);

// What the loaders need of the root window: the entry of a file into the recent files,
// and the flag of a store filled as one series. Unset, neither is kept.
struct Raw_File_Hooks_Type {
    std::function<void(std::string_view)> add_recent_file;
    bool* uniform_series = nullptr;
};
inline Raw_File_Hooks_Type Raw_File_Hooks;

}  // namespace zentrel
