#pragma once
// The update of one refinable slot after a solution, shared by every parameter family:
// its shift and deviation from the solution, the move (inside the box limits when the
// run has limits) and the record of the refined parameter's new value.
#include <vector>

namespace korvane {

// One flag per refined parameter (element k-1): its value was stored in this update pass.
inline std::vector<char> Par_Stored;

// Clears Par_Stored and N_JPOUT, and the limit marks IANA of the first nrefpar
// parameters when the run has limits (nre > 0).
void Begin_Update_Pass(int nrefpar, int nre);

struct Slot_Shift {
    float shift = 0.0f;
    float sigma = 0.0f;
};

// Slot bound to parameter k (0: not refined) with multiplier m and relaxation factor r:
// sigma = |m sqrt|RJAC(k,k)||, shift = r m VX(k). The value moves through the box
// limits when nre > 0 and k <= nrefpar. The first slot of k met with m > 0 stores the
// new value, sigma and shift in VALX, SVALX and DVX.
Slot_Shift Update_Slot(float& value, int k, float m, float r, int nre, int nrefpar);

// The same with the shift and sigma already worked out (a guard may have zeroed them).
void Apply_Slot_Shift(float& value, int k, float m, const Slot_Shift& s, int nre, int nrefpar);

// Shift and sigma of a slot bound to parameter k (0: both 0) without moving anything.
Slot_Shift Slot_Shift_Of(int k, float m, float r);

}  // namespace korvane
