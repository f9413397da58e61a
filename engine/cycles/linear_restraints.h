#pragma once
// Linear restraints c1 p1 + ... + cn pn = V (sigma) of the control file, added to the
// normal equations as one observation each with weight chi2 / sigma^2.

namespace korvane {

// Adds every restraint of Run_Flags to VX and the upper triangle of RJAC, and stores
// the calculated combinations and their weighted misfit sum (cycle_state.h).
void Apply_Linear_Restraints(const float& chi2);

}  // namespace korvane
