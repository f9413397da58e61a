#include "control_file/read_phase_profile_data.h"

namespace korvane {

void Read_Phase_Profile_Data(int) {}
void Read_Special_Reflections(int, int) {}

}  // namespace korvane
