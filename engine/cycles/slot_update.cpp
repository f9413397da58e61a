/*
 * Turns the solution VX and the diagonal of RJAC into a move of one refinable value, and records
 * each parameter's new value in the arrays. Begin_Update_Pass has to run before the slots of a
 * pass are updated, because flags left in Par_Stored would keep new values from being recorded.
 */
#include "cycles/slot_update.h"

#include <cmath>
#include <cstddef>

#include "cycles/cycle_state.h"
#include "cycles/shift_limits.h"
#include "state/refinement_arrays.h"

namespace korvane {

void Begin_Update_Pass(int nrefpar, int nre) {
    Par_Stored.assign(static_cast<std::size_t>(nrefpar > 0 ? nrefpar : 0), 0);
    N_JPOUT = 0;
    if (nre != 0)
        for (int k = 0; k < nrefpar && k < static_cast<int>(IANA.size()); ++k) IANA[k] = 0;
}

Slot_Shift Slot_Shift_Of(int k, float m, float r) {
    Slot_Shift s;
    if (k <= 0) return s;
    const std::size_t e = static_cast<std::size_t>(k - 1);
    s.sigma = std::fabs(std::sqrt(std::fabs(RJAC[e + static_cast<std::size_t>(RJAC.n1) * e])) * m);
    s.shift = r * m * VX[e];
    return s;
}

void Apply_Slot_Shift(float& value, int k, float m, const Slot_Shift& s, int nre, int nrefpar) {
    if (k <= 0) return;
    const std::size_t e = static_cast<std::size_t>(k - 1);
    if (nre != 0 && k <= nrefpar)
        Apply_Shift_With_Limits(value, s.shift, m, k, N_JPOUT);
    else
        value += s.shift;
    // Several slots may share k, and the first with a positive multiplier supplies the record.
    // With multipliers -1 and then 0.5, the second slot is stored.
    if (m > 0.0f) {
        if (Par_Stored.size() < static_cast<std::size_t>(k)) Par_Stored.resize(static_cast<std::size_t>(k), 0);
        if (!Par_Stored[e]) {
            Par_Stored[e] = 1;
            VALX[k] = value;
            SVALX[k] = s.sigma;
            DVX[e] = s.shift;
        }
    }
}

Slot_Shift Update_Slot(float& value, int k, float m, float r, int nre, int nrefpar) {
    const Slot_Shift s = Slot_Shift_Of(k, m, r);
    Apply_Slot_Shift(value, k, m, s, nre, nrefpar);
    return s;
}

}  // namespace korvane
