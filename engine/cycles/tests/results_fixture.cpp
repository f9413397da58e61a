// Helpers of the small refinement state of the cycle-results tests.
#include "control_file/refinement_codes.h"
#include "results_fixture.h"

namespace korvane::testing {

void reset_code_flags() {
    Phase_Inactive.fill(false);
    Atom_Line_Level.fill(0);
}

}  // namespace korvane::testing
