#pragma once
// Directory test and the date and time stamp of the library's outputs.
#include <cstddef>
#include <string>

namespace odx {

// True when a directory of that name exists; false for a missing name, an ordinary
// file or a blank path. Trailing blanks are ignored; a separator is appended before
// the inquiry when the path does not end with one.
bool Folder_Present(const std::string& path);

// Reads the local clock. With a unit: writes an empty line, then
// " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss" to that (open) unit. With a line:
// fills it with "#   Date: dd/mm/yyyy  Time: hh:mm:ss.sss" cut to line_width
// characters (the text is kept without trailing blanks). With both, the unit is
// written first.
void Stamp_Date_Time();
void Stamp_Date_Time(int unit);
void Stamp_Date_Time(std::string& line, std::size_t line_width = 40);
void Stamp_Date_Time(int unit, std::string& line, std::size_t line_width = 40);

}  // namespace odx
