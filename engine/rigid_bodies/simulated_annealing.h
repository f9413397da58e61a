#pragma once
// Simulated-annealing search of a starting configuration (runs with Cry = 3): the
// selected parameters move at random inside their limits, each move is accepted or
// rejected by the Metropolis rule on the cost, the temperature falls geometrically,
// the steps adapt to the acceptance, the best configurations are kept and the best one
// is left in the model. Logs: .anl per temperature, .cfg per cycle.
#include <string>

namespace korvane {

// The cost label of the listings (16 characters).
inline std::string Annealing_Cost_Label;

// The viewer-file writer of the current structure (kind 0 crystal, -1 magnetic, -10
// both) on an open channel, installed by the run: it lives in a folder above this one.
using Annealing_Viewer_Writer = void (*)(int unit, int kind);
inline Annealing_Viewer_Writer Annealing_Viewer = nullptr;
// The first crystal frame that the program writes tags its atoms; later ones do not.
inline bool First_Crystal_Frame = true;

// Searches every phase observed through integrated intensities (Irf = +-4) of pattern.
void Simulated_Annealing(int pattern, int nslots);

}  // namespace korvane
