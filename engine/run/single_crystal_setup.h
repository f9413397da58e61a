#pragma once
// Integrated-intensity phases in the run: their observations read at set-up, their
// calculation and chi-square in every cycle, their listing at the end of the run.
#include "cycles/refinement_cycles.h"

namespace korvane {

// Reads the intensity file of phase k in pattern n (|Irf| = 4) and marks the run as
// holding integrated intensities.
void Setup_Integrated_Intensity_Phase(int k, int n);

// The cycle calls of the integrated-intensity patterns added to c, and the end-of-run
// agreement listing.
void Add_Single_Crystal_Calculations(Cycle_Calculations& c);

}  // namespace korvane
