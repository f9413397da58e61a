/*
 * Puts the atom-side tables, their two counters and the propagation-vector flags back to their
 * starting values.
 */
#include "state/atom_records.h"

namespace korvane {

void Reset_Atom_Records() {
    // Filling with a default record does not zero everything: Mass_Weight returns to 1.
    Atom_Records.fill(Atom_Record{});
    SASH_Records.fill(SASH_Record{});
    SASH_Count = 0;
    Multipole_Records.fill(Multipole_Record{});
    Multipole_Count = 0;
    Cell_Transformation.fill(Cell_Transformation_Record{});
    for (auto& flags : Magnetic_K_Flags) flags.fill(0);
    for (auto& flags : Dependent_K_Flags) flags.fill(0);
}

}  // namespace korvane
