#pragma once
// Reset of the records to an empty model of one pattern and one phase.
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane::testing {

inline void reset_one_phase_model() {
    Run_Flags = Run_Flags_Record{};
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    for (auto& p : Pattern_Records) p = Pattern_Record{};
    Reset_Phase_Records();
    Reset_Atom_Records();
    Reset_Parameter_Numbers();
    for (auto& ph : Phase_Pattern_Parameters)
        for (auto& p : ph) p = Phase_Pattern_Slots{};
}

}  // namespace korvane::testing
