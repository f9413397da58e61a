#pragma once
// Per-phase listings of the set-up after the profile report: the propagation vectors
// (those that only repeat an earlier one marked not used), the distance, angle and
// moment constraints, and the symmetry modes of a mode phase with the check that each
// polarisation vector belongs to an atom of the phase.
//
// Called by the set-up driver in the phase loop after the profile report (step 8.4):
// Write_Propagation_Vectors(phase) and Write_Phase_Constraints(phase). The atom listing
// (setup_phase_listing.h) writes the symmetry modes of a |Jbt| = 6 phase itself.
namespace korvane {

void Write_Propagation_Vectors(int phase);
void Write_Phase_Constraints(int phase);
void Write_Symmetry_Modes(int phase);

}  // namespace korvane
