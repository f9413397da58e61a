#pragma once
// Conditions of a wavelength-resolved single-crystal pattern (Uni = 10): its intensity
// files and sin(theta)/lambda range, the model of the incident spectrum (a fixed
// histogram is read here, with the wavelength limits of the pattern), and the
// absorption and detector-efficiency models with their coefficients.
//
// Called by the set-up driver at step 6 in place of the pattern's global parameters,
// right after Write_Pattern_Header(n) (setup_pattern_data.h).
namespace korvane {

inline constexpr int Histogram_Unit = 12;

void Write_Single_Crystal_Conditions(int n);

}  // namespace korvane
