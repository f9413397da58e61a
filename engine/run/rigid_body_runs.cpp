/*
 * Hooks the rigid-body code into a run: installation clears the groups and sets the kernel and
 * viewer pointers, a per-reflection call computes phases with Jbt = 4, and the search entry
 * chooses its method from Cry.
 */
#include "run/rigid_body_runs.h"

#include <cstdlib>

#include "export/viewer_file.h"
#include "rigid_bodies/monte_carlo_search.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "rigid_bodies/rigid_body_structure_factors.h"
#include "rigid_bodies/simulated_annealing.h"
#include "single_crystal/sx_intensities.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

void Install_Rigid_Body_Kernels() {
    Reset_Rigid_Bodies();
    Rigid_Body_SX_Kernel = &Rigid_Body_SF_Deriv;
    Rigid_Body_SX_Search_Kernel = &Rigid_Body_SF;
    // Binds the first two arguments to 1 and 0, so the annealing passes only unit and kind.
    Annealing_Viewer = [](int unit, int kind) { Write_Viewer_File(1, 0, unit, kind); };
}

bool Rigid_Body_Reflection(int pattern, int reflection, int phase, int first_atom, const odx::Vec3& h, float s2,
                           float& value) {
    // Phases count from 1; a phase of 0 would wrap to a huge index.
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    // A Jbt = 4 phase without atoms also gives false, and value is then left untouched.
    if (ph.Jbt != 4 || ph.Nat <= 0) return false;
    Rigid_Body_SF_Deriv(pattern, reflection, phase, ph.Nsym, ph.Nat, first_atom, ph.Cen, h, s2, value);
    return true;
}

bool Run_Global_Search() {
    if (std::abs(Run_Flags.Cry) == 2) {
        Monte_Carlo_Search(1);
        return true;
    }
    // The sign is dropped: -3 anneals like 3, while 0, 1 or 4 runs nothing and gives false.
    if (std::abs(Run_Flags.Cry) != 3) return false;
    Simulated_Annealing(1, Run_Flags.Nre);
    return true;
}

}  // namespace korvane
