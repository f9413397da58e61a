#pragma once
// Reflection lists with observed (profile-extracted) intensities of a profile-matching
// phase, overlapping reflections re-grouped: the cluster list "_cltr.int" (Jvi 11, -11)
// or the ".pow" list and its ".cdr" template (Jvi 12, -12).
namespace korvane {

// N reflections of phase p in pattern n. Inputs per position j (row j-1 of column
// n-1): PHASEN the index of the reflection in the pattern's list (as a real), FOBS the
// observed intensity and SIGM its standard deviation; FOBS and SIGM are re-grouped in
// place: a group's sums stand on its last reflection, the others carry -1.
void Write_Hkl_Lists(int N, int p, int n);

}  // namespace korvane
