#pragma once
// The densmap driver: initial state, command line, the steps of a run in their order,
// the exports and the end of the run.
#include <string>
#include <vector>

namespace densmap {

// One whole run on the command-line arguments (program name excluded). Returns 0 when
// the run ended without error, 1 otherwise.
int Run_Synthesis_Program(const std::vector<std::string>& args);
void Init_Run_State();
void Read_Command_Line(const std::vector<std::string>& args);
void Open_Run_Files();

}  // namespace densmap
