#include "control_file/read_soft_restraints.h"

namespace korvane {

void Read_Soft_Restraints(int) {}

}  // namespace korvane
