#pragma once
// How the program runs control files: one at a time, or a sequential series over many
// data files. The control-file reader and writer read these switches.
#include <string>

namespace korvane {

inline int Sequential_Mode = 0;          // 1 while a sequential series runs
inline std::string Sequential_Command;   // the series' command line (512 characters)
inline bool Multi_Pattern_Flag = false;  // "multi_pattern" asked for on that command line

}  // namespace korvane
