#pragma once
// The end of the run set-up's listing: the internal limits of refined cell parameters
// (user limits on a b c alpha beta gamma turned into limits on the reciprocal-metric
// quantities that the cycles refine, the user limits kept per phase for the rewritten
// control file) and the table of the refined parameters with their names and starting
// values.
//
// Called by the set-up driver:
//   Cell_Limits_To_Internal(found) at step 9, right after the parameter limits are
//   listed (only when Nre is not 0); when found, Write_Internal_Cell_Limits();
//   Write_Refined_Parameter_List(n) at step 10, always.
#include <array>

#include "state/phase_records.h"

namespace korvane {

// Per phase the user limits (lower, upper) of a b c alpha beta gamma: the phases' Cell_Limits.
inline auto& Saved_Cell_Limits = Cell_Limits;

void Cell_Limits_To_Internal(bool& found);
// "  -> Modified internal limit for cell parameter no.: " lines of every limited cell
// parameter, per pattern (excluded ones too) and phase.
void Write_Internal_Cell_Limits();
// The user limits back into VLIM1 and VLIM2 (before the control file is written).
void Restore_User_Cell_Limits();

// Names, cell values into VALX, the table of parameters 1..n and the end message.
void Write_Refined_Parameter_List(int n);

}  // namespace korvane
