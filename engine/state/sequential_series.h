#pragma once
// The state of a sequential series that the run's own steps read (the series'
// switches Sequential_Mode and Multi_Pattern_Flag are in state/run_mode.h).
#include <array>
#include <string>

namespace korvane {

// Files processed so far in a series (0 outside one): a run processes file Numfile + 1.
inline int Numfile = 0;
// Temperature file of a series ("-temp name"): sample temperatures of the runs.
inline bool Temperature_File_Given = false;
inline std::string Temperature_File_Name;
// The end-of-run report also writes the calculated pattern of each pattern.
inline bool Save_Calc_Files = false;

// Chi-square of each pattern (pattern n in [n-1]) after the last agreement-factor
// calculation of the run; the sequential drivers report that of pattern 1.
inline std::array<float, 80> Pattern_Chi2{};

}  // namespace korvane
