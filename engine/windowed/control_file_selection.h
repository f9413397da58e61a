#pragma once
// Choosing the control file and its data file in korvwin, and the run entry that every
// menu run goes through.
#include <string>
#include <vector>

namespace korvane {

// Directory (up to and with the last separator, blank when there is none) and file name
// (after it, trailing blanks dropped) of a full name.
void Split_Path(const std::string& full, std::string& file, std::string& directory);

// Load in normal mode: the control-file dialog, a scan of the file and the data file.
// cancelled is 0 after a choice, -1 when the control-file dialog was left without one.
void Select_Control_File(int& cancelled);

// The data file of a single-pattern control file: the first of the code with ".dat",
// ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml", ".xys" that exists, else a file dialog
// (left without a file: the data code and its extension blank).
void Find_Data_File();

// Runs the current control file (or the sequential series in sequential mode) and asks
// the graph for a new scale afterwards.
void Start_Run();

// The banner that Start_Run writes into the run log, one line a text.
std::vector<std::string> Run_Banner();

}  // namespace korvane
