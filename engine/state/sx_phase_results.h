#pragma once
// Agreement results of the single-crystal phases per pattern, as the last agreement
// call left them; the chi-square also scales the variances of later readings.
#include <array>
#include <cstddef>

#include "state/phase_records.h"
#include "state/run_flags.h"

namespace korvane {

struct SX_Phase_Result {
    float Chi2ph = 0.0f;
    float RF2ph = 0.0f;
    float RF2w = 0.0f;
    float RF = 0.0f;
    double SumF2w = 0, SumF2w_fund = 0, SumF2w_sat = 0;
    int Npar_phase = 0;
};
inline std::array<std::array<SX_Phase_Result, Max_Patterns>, NPHT> SX_Phase_Results{};

inline float SX_Phase_Chi2(int phase, int pattern) {
    return SX_Phase_Results[static_cast<std::size_t>(phase - 1)][static_cast<std::size_t>(pattern - 1)].Chi2ph;
}

// The chi-square of phase k in pattern p as the last agreement call left it.
inline float& Chi2_Int(int p, int k) {
    return SX_Phase_Results[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)].Chi2ph;
}

}  // namespace korvane
