#pragma once
// Raw integrated intensities of a Laue (or monochromatic) pattern read from its
// intensity files in free format: the rows of one phase, the observed sums and the mean
// variance of the unit-weight scheme, with the weighting scheme listed.
#include <array>

#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

struct Laue_Intensity_Sums {
    int Nobserv = 0;
    std::array<int, 2> Nobserv_Split{};   // fundamental (IHKL 0), satellite
    float SumF = 0, SumF2 = 0, SumF2w = 0, MeanVar = 0;   // single precision, as listed
    std::array<float, 2> SumF_Split{}, SumF2_Split{}, SumF2w_Split{};
};
inline std::array<std::array<Laue_Intensity_Sums, Max_Patterns>, NPHT> Laue_Sums{};
// Set once the files of a pattern have been read by its first phase.
inline std::array<bool, Max_Patterns> Laue_Files_Read{};

// Reads the intensity files of pattern p for phase i (1-based). A fatal condition
// (too many or no reflections) stops the run through Stop_Warning.
void Read_Laue_Intensities(int pattern, int phase);

}  // namespace korvane
