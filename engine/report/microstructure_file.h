#pragma once
// The micro-structural analysis file (.mic) of a phase in a constant-wavelength powder
// pattern: per reflection the observed, instrumental and sample widths, the sample
// integral breadths, the apparent size (Scherrer) and the maximum strain, and at the
// end their averages, whose spread measures the anisotropy. Unit 29.
#include "data/reflection_entry.h"  // Micro_Phase_Of: the broadening models as the cycles evaluate them
#include "profiles/microstructure_models.h"

namespace korvane {

inline constexpr int Mic_File_Unit = 29;

// Sums of the apparent sizes and maximum strains of a phase, and their counts.
struct Mic_Sums {
    float SD = 0.0f, SE = 0.0f, SD2 = 0.0f, SE2 = 0.0f;
    int NS = 0, NE = 0;
    float Size_Bound = 0.0f;  // largest apparent size below 15000
};

void Write_Mic_Header(int p, int n);

// The line of reflection k (1-based) of pattern n with its apportioned intensities;
// no_size / no_strain are set when the reflection gives no size or no strain.
void Write_Microstructure_File(int n, int k, float icalc, float iobs, float& SD, float& SE, float& SD2, float& SE2,
                               int& no_size, int& no_strain);

// The averages (or why they cannot be given) after the last reflection.
void Write_Mic_Summary(const Mic_Sums& s);

}  // namespace korvane
