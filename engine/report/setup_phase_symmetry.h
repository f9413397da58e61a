#pragma once
// Symmetry report of a phase: how its symmetry was set up (space-group symbol,
// operators of the control file, a Shubnikov group, operators with magnetic basis
// functions), the operator list with the magnetic and displacement matrices or the
// basis vectors, and the centrosymmetry of the magnetic structure. Sets the phase's
// Laue class and centrosymmetry code, the hexagonal-axes flag of the reference
// operators, the current space-group symbol and the current lattice centring.
//
// Called by the set-up driver in the phase loop (step 8.1) with unit 7, and again with
// unit 3 for the symmetry file (setup_phase_listing.h does both).
#include <string>

namespace korvane {

// The current space-group symbol and its centrosymmetry text (25 characters).
inline std::string Current_Space_Group_Symbol;
inline std::string Current_Centre_Text;

void Write_Phase_Symmetry_Report(int phase, int unit);

}  // namespace korvane
