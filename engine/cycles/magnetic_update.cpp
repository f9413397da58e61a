#include "cycles/magnetic_update.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cycles/cycle_state.h"
#include "cycles/slot_update.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

namespace {

// Last moment slot of the phase's description (the first is slot 6).
int last_moment_slot(const Phase_Record& r, bool spherical) {
    if (std::abs(r.Jbt) == 5) return 15;
    if (!spherical && r.Isy == -2) return 15;
    return 12;
}

}  // namespace

void Update_Magnetic_Parameters(int nat, int t, int offset, int& n_jpout, bool spherical, bool /*list_out*/,
                                bool /*list_sum*/, std::vector<char>& /*par_stored*/) {
    const Phase_Record& r = Phase_Records[static_cast<std::size_t>(t - 1)];
    const int last = last_moment_slot(r, spherical);
    N_JPOUT = n_jpout;  // the slot update counts in N_JPOUT
    for (int i = 0; i < nat && offset + i < NATS; ++i) {
        Atom_Record& at = Atom_Records[static_cast<std::size_t>(offset + i)];
        if ((at.N_t & ~2) == 0) continue;  // not a magnetic atom
        for (int s = 6; s <= last; ++s) {
            const int k = Atom_Numbers[static_cast<std::size_t>(offset + i)][static_cast<std::size_t>(s - 1)];
            if (k <= 0) continue;
            float& v = at.Atom_Parameter_Table[static_cast<std::size_t>(s - 1)];
            Update_Slot(v, k, at.Atom_Code_Table[static_cast<std::size_t>(s - 1)], Run_Flags.R_at, Run_Flags.Nre,
                        NREFPAR);
            if (r.Hel == 2) {
                float& mr = at.Atom_Parameter_Table[5];
                float& mi = at.Atom_Parameter_Table[6];
                if (std::fabs(mr) < 1.0e-4f) mr = 1.0e-4f;
                if (std::fabs(mi) < 1.0e-4f) mi = 1.0e-4f;
                if (s >= 8 && s <= 10) v = std::fmod(v, 360.0f);
            } else {
                if (spherical && s > 6 && s != 9 && s != 12) v = std::fmod(v, 360.0f);
                if (r.Jbt < 0 && std::fabs(at.Atom_Parameter_Table[5]) < 0.001f) at.Atom_Parameter_Table[5] = 0.001f;
            }
        }
    }
    n_jpout = N_JPOUT;
}

}  // namespace korvane
