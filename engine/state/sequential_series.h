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

// "(a,iN)" and N, the decimal digits of n (1 to 8); "(a,i9)" and 9 for any other value
// (0, negative, 100000000 and more): the format of a number in a series' file names.
inline std::string Number_Format_Width(int n, int& width) {
    if (n < 1 || n > 99999999) {
        width = 9;
        return "(a,i9)";
    }
    width = 1;
    for (int v = n; v >= 10; v /= 10) ++width;
    return "(a,i" + std::to_string(width) + ")";
}

inline std::string Number_Format(int n) {
    int w = 0;
    return Number_Format_Width(n, w);
}

}  // namespace korvane
