#pragma once
// Initial atom listings of the set-up for phases other than plain nuclear ones: the
// column heads of magnetic phases, modulated magnetic atoms with their dependence lines
// (|Jbt| = 15), magnetic atoms with multipolar or orbital form factors (|Jbt| = 10),
// rigid-body atoms (|Jbt| = 4, whose angles are turned into radians here, with the
// angular limits of an annealing search), and the multiple-cell transformation that
// closes the atom listing of a phase with |Jdi| = 2.
//
// Called from the atom listing of the phase (setup_phase_listing.h), which chooses the
// listing by Jbt and Isy.
namespace korvane {

void Write_Magnetic_Atom_Headers(int phase);
void Write_Modulated_Atoms(int phase);
void Write_Multipolar_Atoms(int phase);
void Write_Rigid_Body_Atoms(int phase);
void Write_Multiple_Cell_Transformation(int phase);

}  // namespace korvane
