// Anisotropic strain, size and hkl-dependent shift of the reflections in the cycles:
// the model records of every phase in a pattern and the three terms of a reflection.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cell/cell_type.h"
#include "data/reflection_entry.h"
#include "run/cycle_calculations_internal.h"
#include "state/dimensions.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/record_access.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane::cycle_detail {

namespace {

// [pattern-1][phase-1]
std::vector<std::vector<Micro_Phase>> Micro_Phases;

Micro_Phase micro_phase(int k, int n) { return Micro_Phase_Of(k, n); }

}  // namespace

// Either field alone turns strain on, so a phase with Strain_Model 0 still has it when Str is 1.
bool Phase_Has_Strain(int k) { return phase_of(k).Str != 0 || phase_of(k).Strain_Model != 0; }
// Str values 2 and 3 bring size in along with strain: Str = 2 with Size_Model 0 makes both this
// and Phase_Has_Strain true, while Str = 1 gives strain only.
bool Phase_Has_Size(int k) {
    const Phase_Record& ph = phase_of(k);
    return ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3;
}
bool Phase_Has_Shift(int k) { return phase_of(k).ModS != 0; }

void Refresh_Micro_Phases(int n) {
    const int npatt = std::clamp(Run_Flags.NPATT, 0, Max_Patterns);  // NPATT past Max_Patterns would read past Pattern_Records
    const int nph = std::clamp(Run_Flags.Nph, 0, Max_Phases);  // Nph past Max_Phases would read past Phase_Records
    if (n < 1 || n > npatt) return;
    // Rows of other patterns stay as they are, and newly added ones stay empty until their own
    // refresh.
    Micro_Phases.resize(static_cast<std::size_t>(npatt));
    auto& row = Micro_Phases[static_cast<std::size_t>(n - 1)];
    row.resize(static_cast<std::size_t>(nph));
    // A phase without a model is skipped, so its entry is not current; Reflection_Microstructure
    // returns before reading such an entry.
    for (int k = 1; k <= nph; ++k)
        if (Phase_Has_Strain(k) || Phase_Has_Size(k) || Phase_Has_Shift(k))
            row[static_cast<std::size_t>(k - 1)] = micro_phase(k, n);
}

void Reflection_Microstructure(int r, int n, int k, int iw, const std::array<float, 3>& H, float Q, float t,
                               Reflection_Micro& out) {
    // The caller may pass the same record for many reflections; without this reset, flags set for
    // an earlier one would expose its derivatives.
    out = Reflection_Micro{};
    const bool strain = Phase_Has_Strain(k), size = Phase_Has_Size(k), shift = Phase_Has_Shift(k);
    if (!strain && !size && !shift) return;
    // Only sizes are tested, so changed parameter values go unnoticed here and need a call of
    // Refresh_Micro_Phases. With three patterns and only pattern 1 refreshed, n = 2 passes the
    // first test, but its empty row fails the second and is filled.
    if (Micro_Phases.size() < static_cast<std::size_t>(n) ||
        Micro_Phases[static_cast<std::size_t>(n - 1)].size() < static_cast<std::size_t>(k))
        Refresh_Micro_Phases(n);
    const Micro_Phase& ph = Micro_Phases[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k - 1)];
    const Pattern_Record& p = Pattern_Records[static_cast<std::size_t>(n - 1)];
    const float* par =
        Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Value.data();
    Micro_Pattern pat;
    pat.Uni = p.Uni;
    // Any iw other than 2 takes the first wavelength.
    pat.Lambda = iw == 2 ? p.Lambda2 : p.Lambda1;
    pat.Dtt1 = p.Total_Dtt1;
    pat.Glb2 = p.Global_Parameters[Global_SyCos - 1];
    // The metric comes from the current slots 6 to 11 (counted from 1), not from the stored model
    // record.
    const Micro_Metric metric{par[5], par[6], par[7], par[8], par[9], par[10]};
    if (strain) {
        // Since r is 0-based, r = MaxREFLX - 1 is the last one accepted.
        if (r + 1 > MaxREFLX) Stop_Warning("  Too many reflections passed to STRAIN!", 1);
        out.Strain = STRAIN(pat, ph, H, Q, metric, par, &out.Strain_Deriv);
        out.Strain_On = true;
    }
    if (size) {
        const bool carries_vector = IHKL(r, n - 1) != 0;
        out.Size = Size_Broadening(pat, ph, H, Q, metric, carries_vector, par, &out.Size_Deriv);
        out.Size_On = true;
    }
    if (shift) {
        // FHASEN unallocated: reading it would go out of bounds.
        const float fhasen = FHASEN.allocated ? FHASEN(r, n - 1) : 0.0f;
        out.Shift = Hkl_Shift(pat, ph, H, t, Q, metric, fhasen, par, &out.Shift_Deriv);
        out.Shift_On = true;
        out.Shift_First_Slot = Hkl_Shift_First_Slot(ph.ModS);
    }
}

}  // namespace korvane::cycle_detail
