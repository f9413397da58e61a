#pragma once
// The set-up of a run, after the control file has been read and before the cycles: the
// codes put in normal form, the observed points read (or the points of a calculated
// pattern generated), the initial background, the reflections and scattering factors of
// every phase in every pattern, the numbered parameters with their names, and the final
// checks with the calculation mode of every pattern.
#include <array>
#include <string_view>

#include "state/run_flags.h"

namespace korvane {

// What the set-up leaves per pattern for the cycles (pattern n at [n-1]), beside the
// flags of the set-up listings (state/setup_state.h).
struct Pattern_Mode_Record {
    int Anode = 0;             // 0 none, 1..5 Cr Fe Cu Mo Ag
    int Calculation_Mode = 0;  // index into Calc_Mode_Names
};
inline std::array<Pattern_Mode_Record, Max_Patterns> Pattern_Modes{};
// The calculation mode of pattern n (1..80), as the set-up assigned it; 0 outside.
inline int Calc_Mode(int n) {
    return n >= 1 && n <= Max_Patterns ? Pattern_Modes[static_cast<std::size_t>(n - 1)].Calculation_Mode : 0;
}

// Anode of a wavelength: 1 above the K-alpha-1 line of chromium (2.28962), 2 above that
// of iron, 3 above copper, 4 above molybdenum, else 5; a wavelength counts 0.1 A longer.
int Anode_Index(float lambda);

// The whole set-up. A fatal condition stops the program inside it (Stop_Warning); a
// wrong code at the second decoding returns with FindFMT_Status positive and the
// message lines filled, which the caller reports.
void Run_Setup_Report();

}  // namespace korvane
