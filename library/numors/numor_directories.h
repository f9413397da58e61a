#pragma once
// Where the raw runs live: the raw-data archive (root, one folder per reactor cycle or a
// plain data folder, one per instrument, one per range of run numbers), the temporary
// directory that receives expanded runs, an instrument's data directory and the
// directory of instrument geometry files; the locator of a run's file in the archive.
//
// Directory paths that are not blank end with the separator once stored.
#include <optional>
#include <string>

namespace odx {

// The archive is laid out with the platform's own separator: on this platform a
// backslash is an ordinary file-name character, so folders joined with it would
// name one file in the current directory and no run could be opened.
inline constexpr char Numor_Path_Separator = '/';
// The archive root before any set-up, and the network share used when KVQDATA is unset.
// The root is a path of this platform: a drive-letter text with backslashes
// ("c:\diffraction_Windows\kvqdata\") names no folder here, and a run copied or expanded
// into the temporary directory before set-up would become one stray file of the
// current directory named by the whole text.
inline constexpr const char* Default_Raw_Data_Directory = "/diffraction_Linux/kvqdata/";
inline constexpr const char* Raw_Data_Network_Share = "/net/kvqserver/kvqdata";
inline constexpr const char* Default_Decompression_Command = "7z e -y -so";

inline std::string Raw_Data_Directory = Default_Raw_Data_Directory;
inline bool Raw_Data_Directory_Exists = false;
inline std::string Temporary_Directory = Default_Raw_Data_Directory;
inline bool Temporary_Directory_Exists = false;
inline std::string Instrument_Directory;
inline bool Instrument_Directory_Exists = false;
inline std::string Geometry_Directory;  // blank: the current directory
inline bool Geometry_Directory_Exists = false;
// The flags under the names the locator uses.
inline bool& Raw_Data_Directory_Present = Raw_Data_Directory_Exists;
inline bool& Temporary_Directory_Present = Temporary_Directory_Exists;

// Program and options that write an expanded run to standard output; blank means
// Default_Decompression_Command. The compressed file is passed as one more argument.
inline std::string Decompression_Command;
// The cycle folder last produced by a backward search: two-digit year, cycle 7 .. 1.
inline int Cycle_Year = 0;
inline int Cycle_Number = 0;

// Root from KVQDATA (the network share when unset), temporary directory from TEMP, TMP
// or USERPROFILE; each flag records whether its directory exists.
void Init_Data_Directories();
void Init_Raw_Data_Directory();
void Init_Temporary_Directory();
void Set_Raw_Data_Directory(const std::string& path);
void Set_Instrument_Data_Directory(const std::optional<std::string>& working_directory = std::nullopt,
                                   const std::optional<std::string>& instrument = std::nullopt,
                                   std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt);
void Set_Instrument_Geometry_Directory(const std::optional<std::string>& path = std::nullopt);

// The file of run numor of an instrument: in the given cycle, in the data folders, then
// in every cycle back from now; a compressed run is expanded into the temporary
// directory. path is blank when nothing was found; stored_path names the archive file.
void Locate_Numor_File(int numor, const std::string& instrument, std::string& path, std::optional<int> year = std::nullopt,
                       std::optional<int> cycle = std::nullopt, std::string* stored_path = nullptr);
void Set_Decompression_Command(const std::string& command);
// The next cycle folder of a backward search; blank once the search passes 1973.
void Next_Cycle_Folder(std::string& text, std::optional<bool> restart = std::nullopt);
// Lines before the first S block of a numor file and lines of that block; the file is
// left open on its channel.
void Numor_Line_Counts(const std::string& file, int& header_lines, int& frame_lines);

// The cycle folder: last two digits of the year and the cycle digit ("173").
std::string Cycle_Folder_Name(int year, int cycle);

}  // namespace odx
