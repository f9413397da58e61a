#pragma once
// Agreement factors of the single-crystal phases of a pattern (RF2, RF2w, RF and the
// chi-square), in three modes: 2 stored only (cycles), 0 also listed (R-factor pass),
// 1 with the reflection listing and the badly fitted reflections (end of the run).
#include <array>
#include <string>

#include "state/phase_records.h"
#include "state/run_flags.h"
#include "state/sx_phase_results.h"

namespace korvane {

// Largest absolute weighted deviation met by the latest mode-0 call.
inline float SX_Max_Deviation = 0.0f;
// The marker printed with the reflection being handled: " Excl" or five blanks.
inline std::string Excl_Flag = "     ";

void SX_Agreement_Factors(int pattern, int phase, int mode, int cycle);

// Npar_phase of phase, the P of the chi-square N - P: the refined parameters that the
// set-up's hole check first found among the codes of the phase's atoms (a parameter
// also held by a pattern or pattern-phase code is not counted; 0 in search runs, where
// the check does not run).
int Phase_Atom_Parameter_Count(int phase);

// Variance and resolution factor q of one observed intensity (obs, its sigma, the calculated
// cluster calc, sin(theta)/lambda s) under weighting scheme iwg of pattern p (0-based); the
// variance is scaled by the previous chi-square when asked and floored as in the normal equations.
struct SX_Observation_Weight {
    float var = 0.0f;
    float q = 1.0f;
};
SX_Observation_Weight SX_Weight_Of(int iwg, int p, float mean_variance, float obs, float calc, float sigma, float s,
                                   float chi2_scale);

}  // namespace korvane
