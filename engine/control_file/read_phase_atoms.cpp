#include "control_file/read_phase_atoms.h"

namespace korvane {

void Read_Phase_Atoms(int, int) {}
bool No_Nonzero_Digit(const std::string&) { return true; }
bool Label_Number_Is_One(const std::string&) { return false; }

}  // namespace korvane
