#include "cycles/linear_restraints.h"

#include <cstddef>

#include "cycles/cycle_state.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {

void Apply_Linear_Restraints(const float& chi2) {
    const int nli = Run_Flags.NLI;
    if (nli < 1) {
        Linear_Restraint_Sum = 0.0f;
        return;
    }
    const int nref = NREFPAR;
    const std::size_t ld = static_cast<std::size_t>(RJAC.n1);
    const int nvalx = static_cast<int>(VALX.size());
    float lr = 0.0f;
    // Counts above the 30 restraints or the 10 terms of the table would read past it.
    for (int k = 0; k < nli && k < Max_Linear_Restraints; ++k) {
        const Linear_Restraint& c = Linear_Restraint_Table[static_cast<std::size_t>(k)];
        const int nt = c.N_Terms < Max_Linear_Restraint_Terms ? c.N_Terms : Max_Linear_Restraint_Terms;
        float calc = 0.0f;
        // A term on a parameter that is not refined reads its VALX entry when there is
        // one; outside VALX it contributes nothing.
        for (int j = 0; j < nt; ++j) {
            const int q = c.Parameter[j];
            if (q >= 0 && q < nvalx) calc += c.Coefficient[j] * VALX[q];
        }
        Linear_Restraint_Calculated[k] = calc;
        Linear_Restraint_Table[static_cast<std::size_t>(k)].Calculated = calc;
        const float r = c.Value - calc;
        // A restraint without a positive sigma would carry an infinite weight.
        if (!(c.Sigma > 0.0f)) continue;
        const float w = chi2 / (c.Sigma * c.Sigma);
        for (int j = 0; j < nt; ++j) {
            const int q = c.Parameter[j];
            if (q < 1 || q > nref) continue;
            VX[q - 1] += c.Coefficient[j] * w * r;
            for (int l = 0; l < nt; ++l) {
                const int s = c.Parameter[l];
                if (s < 1 || s > nref || s < q) continue;
                RJAC[(q - 1) + ld * (s - 1)] += w * c.Coefficient[j] * c.Coefficient[l];
            }
        }
        lr += w * r * r;
    }
    Linear_Restraint_Sum = lr;
}

}  // namespace korvane
