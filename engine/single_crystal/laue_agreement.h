#pragma once
// Agreement factors of one phase of a Laue pattern (RF2, RF2w, RF and the intensity
// chi-square, split into fundamental and satellite reflections), in the modes of the
// monochromatic routine: 2 stored only, 0 also listed, 1 with the reflection listing,
// the badly fitted reflections, the sorted and density-map reflection files and the
// wavelength-dependent factors of every observation ("correction_file.inf").
#include <array>

namespace korvane {

// Largest absolute weighted deviation met by the latest mode-0 call.
inline float Laue_Max_Deviation = 0.0f;
// Twin-domain fractions of the current phase, DomFrac[d] of domain d (entry 0 is 0); the
// Laue calculation and the agreement routine fill it.
inline std::array<float, 25> DomFrac{};

void SX_Laue_Agreement_Factors(int pattern, int phase, int mode, int cycle);

}  // namespace korvane
