#include "control_file/read_phase_block.h"

#include "state/phase_records.h"

namespace korvane {

void Read_Phase_Block(int phase, int& nat) { nat = Phase_Records[phase - 1].Nat; }

void Space_Group_From_Magnetic_Group(const odx::Magnetic_Space_Group_Type&, odx::Space_Group_Type& spg) {
    odx::Init_SpaceGroup(spg);
}

}  // namespace korvane
