#pragma once
// The run of one control file: open the control file and the listings, stamp them,
// read the file, prepare the run, refine or search, report, time and stamp the end.
// Both builds call it (korvcon from its main routine and its sequential series).
#include <optional>
#include <string_view>

namespace korvane {

// Name and version of the program in the banners.
inline constexpr std::string_view Program_Name = "Korvane.2k";
inline constexpr std::string_view Program_Version = "(Version 0.1 - December 2026)";

// mode 1 runs the code's ".new" file, any other mode its ".pcr" file; option goes to
// the control-file reader unchanged. Returns after a complete run; a fatal condition
// ends the program inside it (Stop_Warning) after its messages.
void Run_Control_File(int mode, std::optional<int> option = std::nullopt);

}  // namespace korvane
