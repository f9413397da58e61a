#include "control_file/read_phase_symmetry.h"

namespace korvane {

void Read_Phase_Symmetry(int, const std::string&, int) {}

}  // namespace korvane
