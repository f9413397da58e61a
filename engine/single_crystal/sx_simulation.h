#pragma once
// Simulation of single-crystal data (runs with Cry = 4): the calculated values of every
// reflection row without the normal equations, the scale estimate of observed phases
// (sum Iobs / sum Icalc), and the calculated-intensity file written from them.
#include <array>

#include "state/phase_records.h"

namespace korvane {

// FF, CORR and the magnetic part of every row of the observed phases, whatever its
// scale code; no scale factor, companion or observation enters.
void Simulate_SX_Intensities(int pattern);

// FF and CORR of every row as the refinement computes them; ratios[i-1] becomes the
// ratio of the summed observations to the summed calculated intensities of phase i (0
// when the calculated sum is not positive). Flipping ratios of a simulation run are
// copied to FOBS.
void Simulate_Flipping_Ratios(int pattern, std::array<float, NPHT>& ratios);

// The run's code plus ".int", in the intensity reader's layout, from the top N rows of
// the pattern (N = the phase's reflection count); left open on channel 15.
void Write_Calculated_Intensity_File(int phase, int pattern);

}  // namespace korvane
