#pragma once
// Atom lines of a phase (nuclear, magnetic, multipolar, multi-k and rigid-body
// layouts), symmetry-mode amplitudes and the cell transformation.
#include <string>

namespace korvane {

// Reads the `nat` atoms of phase `phase` into Atom_Records; FindFMT_Status 0 on success.
void Read_Phase_Atoms(int phase, int nat);

// Label tests of rigid-body phases: no digit 1..9 in the label (a free atom); the
// number in the label is 1 (the first atom of a group).
bool No_Nonzero_Digit(const std::string& text);
bool Label_Number_Is_One(const std::string& label);

}  // namespace korvane
