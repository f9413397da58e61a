#pragma once
// Self-assessment of a finished powder refinement of one pattern on the summary
// listing: positions and widths of the reflections, the residual expected from
// counting noise alone, effective numbers of resolved reflections at three levels,
// the refined parameters by kind, per-phase indicators, estimates of the factor SCOR
// for the standard deviations, shared parameters and advice; archive records when
// Rpa > 0.
#include <span>

namespace korvane {

inline constexpr int Analysis_Unit = 8;
inline constexpr int Analysis_Archive_Unit = 2;

// True when lo <= x <= hi (false for a value that is not a number).
bool In_Range(float x, float lo, float hi);

// Pattern n: the per-phase arrays of the pattern (phase p at [p-1]); iobs_sum becomes
// the phase fractions.
void Analyse_Refinement(int n, int nph, int nrefpar, std::span<const float> chi2_int, std::span<const float> rbragg,
                        std::span<const float> rf_phase, std::span<float> iobs_sum);

}  // namespace korvane
