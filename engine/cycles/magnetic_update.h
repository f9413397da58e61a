#pragma once
// Update of the magnetic parameters of the magnetic atoms of a phase after a
// solution: the shifts of the moment slots of the phase's moment description with
// their range rules.
#include <vector>

namespace korvane {

// nat atoms of phase t (1-based) after the offset atoms of the earlier phases;
// n_jpout the running count of parameters stopped at a limit; spherical when the
// moments are given as modulus and angles; list_out and list_sum select the output
// and summary listings; par_stored one flag per refined parameter (element n-1).
void Update_Magnetic_Parameters(int nat, int t, int offset, int& n_jpout, bool spherical, bool list_out,
                                bool list_sum, std::vector<char>& par_stored);

}  // namespace korvane
