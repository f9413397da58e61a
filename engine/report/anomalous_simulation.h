#pragma once
// What the resonant scattering alone does to a pattern: the pattern recalculated with
// the structure factors of the non-resonant reference pattern, a simulated non-resonant
// measurement with counting noise, and the resonant-minus-non-resonant differences as
// a fixed-column profile file and a four-curve plot graphics file. YC holds the Bragg
// intensity alone (no background) when this runs.
#include <vector>

namespace korvane {

// The calculated pattern of p (unscaled) with every structure factor replaced by that
// of the same reflection in r; reflections without a match add nothing.
void Calc_NonResonant_Profile(int p, int r, std::vector<float>& N);

// Both files of resonant pattern p (n points) against reference r.
void Write_Simulated_Anomalous_Files(int p, int r, int n);

}  // namespace korvane
