/*
 * Applies shifts inside box limits and lists the parameters that were stopped. The first quantity
 * of a parameter settles the change in SHF and sets IANA, later ones follow it, and JPOUT carries
 * the stops to the listing.
 */
#include "cycles/shift_limits.h"

#include <cstdlib>

#include "runtime/format.h"
#include "state/refinement_arrays.h"

namespace korvane {

void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int n, int& n_jpout) {
    const int e = n - 1;
    if (NUMPAR[e] == 0) {
        value += shift;
        return;
    }
    if (IANA[e] == 1) {
        // If the first quantity went from 0.9 with shift 0.3 to the limit 1.0, SHF is 0.1, and one
        // with multiplier 0.5 moves by 0.05.
        value += SHF[e] * multiplier;
        return;
    }
    IANA[e] = 1;
    const float updated = value + shift;
    if (updated < VLIM1[e]) {
        SHF[e] = VLIM1[e] - value;
        value = VLIM1[e];
        JPOUT[n_jpout++] = -n;
    } else if (updated > VLIM2[e]) {
        SHF[e] = VLIM2[e] - value;
        value = VLIM2[e];
        JPOUT[n_jpout++] = n;
    } else {
        value = updated;
        SHF[e] = shift;
    }
}

void Write_Out_Of_Limits(bool also_sum, int n_jpout, int /*nrefpar*/) {
    const char* head = " => WARNING!! the following parameters have gone out of limits!";
    rt::write(7, "(/,A,/)", head);
    if (also_sum) rt::write(8, "(/,A,/)", head);
    for (int j = 0; j < n_jpout; ++j) {
        const int n = std::abs(JPOUT[j]);
        const float limit = JPOUT[j] < 0 ? VLIM1[n - 1] : VLIM2[n - 1];
        if (also_sum) rt::write(8, "(A,I3,A,F10.4)", "  -> Parameter no.: ", n, " Fixed to: ", limit);
        rt::write(7, "(A,I3,A,F10.4)", "  -> Parameter no.: ", n, " Fixed to: ", limit);
    }
    rt::write(7, "(A)", " ");
    if (also_sum) rt::write(8, "(A)", " ");
}

}  // namespace korvane
