#pragma once
// Geometric intensity factor of a powder reflection: Lorentz factor of the measuring
// geometry, polarisation, sample absorption, low-angle factor, the layered-sample
// terms and the pattern's intensity-correction curve.
#include <array>
#include <span>

#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {

inline constexpr int Max_Correction_Points = 150;

// Intensity-correction data of a pattern: a table (Cor = 1) or the coefficients
// y1 ... yN of a polynomial in x (Polynomial set), as read by the run set-up.
struct Intensity_Correction_Record {
    int N = 0;
    bool Polynomial = false;
    std::array<float, Max_Correction_Points> x{};
    std::array<float, Max_Correction_Points> y{};
};
inline std::array<Intensity_Correction_Record, Max_Patterns> Intensity_Corrections{};

// The factor for phase (1-based) of a pattern. u is sin^2(theta) for angle-dispersive
// patterns, d for time of flight and energy; sint and cost are read only for the
// angle-dispersive forms; x is the position (2theta in degrees); iw the wavelength
// number. rmua holds RMua of phases 1 .. phase (the layered sample).
float Intensity_Factor(const Pattern_Record& pat, const Intensity_Correction_Record& corr,
                       std::span<const float> rmua, int phase, float u, float sint, float cost, float x, int iw);

// The same over the run state: pattern and phase are 1-based.
void Reflection_Intensity_Factor(int phase, int pattern, float u, float sint, float cost, float x, float& factor,
                                 int iw);

}  // namespace korvane
