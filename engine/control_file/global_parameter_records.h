#pragma once
// Records of consecutive global parameters of a pattern.

#include <array>
#include <cstddef>

#include "control_file/pcr_lines.h"
#include "control_file/pcr_sections.h"

namespace korvane {

// Values record then codes record of N consecutive global parameters from first.
template <std::size_t N>
bool Read_Global_Values_Then_Codes(int i, int first, const char* fields) {
    std::array<float, N> v{}, c{};
    if (!Read_Pcr_Record(fields, v)) return false;
    if (!Read_Pcr_Record(fields, c)) return false;
    for (std::size_t k = 0; k < N; ++k) {
        Global_Value(i, first + static_cast<int>(k)) = v[k];
        Global_Code(i, first + static_cast<int>(k)) = c[k];
    }
    return true;
}

}  // namespace korvane
