#pragma once
// What a multi-phase structure file holds before it is read: the phases of a control
// file or the data blocks of a CIF file, with their names and line ranges.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace odx {

// Block_Lines[k] = {first line, last line} of phase or block k+1 (lines count from 1).
// The caller's arrays are cleared on entry; they grow when the file holds more.
void Locate_Phases_In_File(std::string_view file_name, int& count, std::vector<std::string>& Block_Names,
                           std::vector<std::array<int, 2>>& Block_Lines);
void Locate_CIF_Data_Blocks(std::string_view file_name, int& count, std::vector<std::string>& Block_Names,
                            std::vector<std::array<int, 2>>& Block_Lines);
void Locate_PCR_Phases(std::string_view file_name, int& count, std::vector<std::string>& Block_Names,
                       std::vector<std::array<int, 2>>& Block_Lines);

}  // namespace odx
