#pragma once
// Self-assessment of a finished powder refinement of one pattern on the summary
// listing: positions and widths of the reflections, the residual expected from
// counting noise alone, effective numbers of resolved reflections at three levels,
// the refined parameters by kind, per-phase indicators, estimates of the factor SCOR
// for the standard deviations, shared parameters and advice; archive records when
// Rpa > 0.
#include <span>

#include "state/parameter_numbers.h"

namespace korvane {

inline constexpr int Analysis_Unit = 8;
inline constexpr int Analysis_Archive_Unit = 2;

// True when lo <= x <= hi (false for a value that is not a number).
bool In_Range(float x, float lo, float hi);

// The engine state the analysis reads, by the names it is written in (1-based indices:
// pattern n, phase p, global slot s, phase slot s, propagation vector v, atom a over the
// whole list, column c). A code is the number of the refined parameter, 0 fixed.
bool PHASE_UNUSED(int p);
int NREFP(int p, int n);
int GLB_CODE(int n, int s);
int KVEC_CODE(int p, int v, int c);
int ATOM_CODE(int a, int c);
// Agreement of pattern n over all its points (Rp, cRp) and over the points with Bragg
// contributions (Chi2, the weighted residual sum), and its serial-correlation SCOR.
float Rp_Pattern(int n);
float cRp_Pattern(int n);
float SumYobs(int n);
float SumYnet(int n);
float Chi2_Bragg(int n);
float Scor_Pattern(int n);
float SumWRes_Bragg(int n);

// Pattern n: the per-phase arrays of the pattern (phase p at [p-1]); iobs_sum becomes
// the phase fractions.
void Analyse_Refinement(int n, int nph, int nrefpar, std::span<const float> chi2_int, std::span<const float> rbragg,
                        std::span<const float> rf_phase, std::span<float> iobs_sum);

}  // namespace korvane
