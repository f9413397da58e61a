#pragma once
// Operators of a phase, with its magnetic and displacement matrices, basis
// functions and time-reversal symbols.
#include <string>

#include "state/phase_records.h"

namespace korvane {

// Completes the symmetry of phase `phase` after its space-group line.
void Read_Phase_Symmetry(int phase, const std::string& symbol, int matrix_limit = NMAGM);

}  // namespace korvane
