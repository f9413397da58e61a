#pragma once
// Cost of the current model for the global searches: every reflection row of a block
// is recomputed (kernel by phase type, extinction correction) and compared with the
// integrated intensities of the rows, or with the profile points of the pattern's
// profile intensity file when Ipr is -1 or -2. An R factor in per cent, or a reduced
// chi-square when the search's chi-square flag is set.
#include <string_view>

namespace korvane {

// The search's chi-square flag (Accept given negative).
inline bool Annealing_Chi2 = false;

// Rows last down to first (1-based) of phase in pattern; offset = atoms of the earlier
// phases; observed_sum normalises the R factor and is the target of the scale refit.
// With plot set the pattern's point arrays (Y, YC, TXV and the point count) receive
// the observations and their calculated values for the live pattern window.
void Annealing_Cost(int pattern, int phase, int offset, int last, int first, float observed_sum, float& cost,
                    bool plot = false);

}  // namespace korvane
