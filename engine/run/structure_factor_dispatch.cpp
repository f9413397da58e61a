/*
 * Picks the structure-factor kernel from a phase's Jbt and Isy; a phase that matches none returns
 * false with ff untouched.
 */
#include "run/structure_factor_dispatch.h"

#include <cstdlib>

#include "state/phase_records.h"
#include "structure_factors/nuc_mag_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/oriented_objects.h"

namespace korvane {

bool Dispatch_Structure_Factor(int pattern, int reflection, int phase, const odx::Vec3& hkl, float s2, float& ff,
                               float* magnetic_part) {
    // Cleared ahead of every return, so the caller reads 0 even when the result is false.
    if (magnetic_part) *magnetic_part = 0.0f;
    const Phase_Record& ph = Phase_Records[static_cast<std::size_t>(phase - 1)];
    const bool modes = ph.Jbt == 6, magnetic_modes = ph.Jbt == -6;
    // Jbt 10 or -10 with another Isy is not handled here.
    const bool shubnikov = std::abs(ph.Jbt) == 10 && ph.Isy == 2;
    if (!modes && !magnetic_modes && !shubnikov) return false;
    if (ph.Nat <= 0) return true;   // nothing to add to the stored value
    int first = 0;
    // Phases count from 1, first from 0: with Nat 3 and 5 in phases 1 and 2, phase 3 gets first =
    // 8.
    for (int j = 1; j < phase; ++j) first += Phase_Records[static_cast<std::size_t>(j - 1)].Nat;
    if (modes) {
        Nuclear_SF_Jbt6_Deriv(pattern, reflection, phase, ph.Nsym, ph.Nat, first, ph.Cen, hkl, s2, ff);
        return true;
    }
    float nuclear = 0.0f, magnetic = 0.0f;
    if (magnetic_modes) Nuc_Mag_SF_Deriv(pattern, reflection, phase, ph.Nat, first, ph.Cen, hkl, s2, nuclear, magnetic);
    else Nuc_Mag_SF_Isy2_Deriv(pattern, reflection, phase, ph.Nat, first, ph.Cen, hkl, s2, nuclear, magnetic);
    ff = nuclear + magnetic;
    if (magnetic_part) *magnetic_part = magnetic;
    return true;
}

// Dispatch_Structure_Factor does not set the cycle itself, so call this before a pass's first
// reflection.
void Begin_Structure_Factor_Pass(int cycle) { Object_Form_Cycle = cycle; }

}  // namespace korvane
