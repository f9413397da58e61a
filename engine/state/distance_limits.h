#pragma once
// Distance limits dlim of every phase in every pattern, written in the phase name line
// or its COMMANDS block ("DLIM n_pat dlim"); 0 when not given. [phase-1][pattern-1].
#include <array>

#include "state/phase_records.h"

namespace korvane {

inline std::array<std::array<float, Max_Phase_Patterns>, NPHT> Phase_Dlim{};
// The user's lower limit of d (in A) of phase k in pattern n (1-based); 0.001 or less: none.
inline float Dmin_Limit(int k, int n) { return Phase_Dlim[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]; }

inline void Reset_Distance_Limits() {
    for (auto& p : Phase_Dlim) p.fill(0.0f);
}

}  // namespace korvane
