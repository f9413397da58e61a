#pragma once
// korvwin's sequential mode: one control file refined against a numbered series of data
// files, each run starting from the values the previous one refined.
//
//   code data[.ext] first last [f f f f f] [numfile] [-temp file]
#include <array>
#include <string>

#include "state/sequential_series.h"

namespace korvane {

inline constexpr int Sequential_Log_Unit = 34;
// Save PRF, HKL, MIC/STR/SIZ and DIS files of each run, and the CALC files.
inline std::array<bool, 5> Sequential_Save_Flags{};

// Runs the series of the command; a blank command asks for it in the dialog. On return
// the command holds what followed the five flag characters.
void Sequential_Runs(std::string& command);

struct Sequential_Options {
    std::string code, data_code, extension;
    int first = 0, last = 0;
    std::array<bool, 5> save{};
    int cancelled = 0;
};
// Shows the dialog "Korvane Sequential Options" until OK or Cancel.
Sequential_Options Sequential_Options_Dialog();


}  // namespace korvane
