#pragma once
// Simulated-annealing search of a starting configuration (runs with Cry = 3): the
// selected parameters move at random inside their limits, each move is accepted or
// rejected by the Metropolis rule on the cost, the temperature falls geometrically,
// the steps adapt to the acceptance, the best configurations are kept and the best one
// is left in the model. Logs: .anl per temperature, .cfg per cycle.
#include <array>
#include <string>

#include "state/phase_records.h"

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

// Moment table of a phase: the crystallographic components of the real part of each
// listed moment and their standard deviations (at most 48 per phase).
inline constexpr int Max_Moment_Table_Entries = 48;
struct Moment_Table_Entry {
    std::array<float, 3> Components{}, Sigmas{};
};
struct Moment_Table_Record {
    int Count = 0;
    std::array<Moment_Table_Entry, Max_Moment_Table_Entries> Entries{};
};
inline std::array<Moment_Table_Record, NPHT> Moment_Table{};

// The crystallographic components of the moment Fourier coefficients of a phase whose
// moments are given by modulus and angles (.out), filling the phase's moment table.
void List_Moment_Fourier_Coefficients(int pattern, int phase, int offset);

}  // namespace korvane
