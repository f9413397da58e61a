#pragma once
// Generated Laue reflection lists: the unique reflections of every Laue phase within
// the sin(theta)/lambda range of the Laue patterns, the assignment of each observed
// fundamental reflection to its entry, and the histogram of observed wavelengths.
#include <array>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "state/phase_records.h"

namespace korvane {

struct Laue_Generated_Reflections_Record {
    // Column c (0-based) per Laue phase; entry j (0-based) of reflection j + 1.
    std::vector<std::vector<odx::Vec3i>> Laue_Ref_hkl;
    std::vector<std::vector<float>> Laue_Ref_stl;
    std::vector<std::vector<char>> Laue_Ref_used;
    std::vector<std::vector<int>> Laue_Ref_kvec;
    std::vector<std::vector<float>> Laue_Ref_F2;
    std::array<int, NPHT> NLaueRef{};
    int N_Laue_Phases = 0;
    bool Allocated = false;
};
inline Laue_Generated_Reflections_Record Laue_Generated_Reflections;

struct Laue_Observation_Factors_Record {
    std::vector<float> Laue_Lambda, Laue_Flux, Laue_Abs, Laue_Eff, Laue_Ext;
    std::vector<odx::Vec3i> Laue_HKL;
    int N_Laue_Obs = 0;
    bool Allocated = false;
};
inline Laue_Observation_Factors_Record Laue_Observation_Factors;

// Builds the generated lists (once per program) and assigns the observations of every
// pattern; "exp_wavelength_histogram.dat" holds the histogram of the last pattern.
void Wavelength_Histogram();
void Assign_Laue_Observations(int pattern);

}  // namespace korvane
