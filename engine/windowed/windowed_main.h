#pragma once
// korvwin's main routine: the main window with its menu, the run-log window and the live
// graph; a control file or a sequential command from the command line runs at once, then
// the menu is served until the user exits.
//
//   korvwin [code[.pcr] [data[.ext]]]
//   korvwin seq|cyc code data[.ext] first last [flags] ...
#include <string>
#include <vector>

namespace korvane {

// Runs the program on the arguments (without the program name); returns when the user
// exits (a fatal condition of a run ends the program inside it).
void Windowed_Main(const std::vector<std::string>& arguments);

// The window-size fraction of the dimension file: the first line holding "shorten",
// the real number after its "="; 0.7 when there is none or it cannot be read.
float Read_Window_Fraction(const std::string& dimension_file);

}  // namespace korvane
