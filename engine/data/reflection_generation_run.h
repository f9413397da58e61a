#pragma once
// Reflection list of one phase of one powder pattern generated from symmetry, over the
// run state: limits from the pattern's range, the group of the phase (its space group,
// a Laue class of its lattice or its magnetic group), positions, packed codes,
// multiplicities, special reflections, intensity factors and peak widths.
#include <array>

#include "state/phase_records.h"
#include "data/reflection_entry.h"
#include "state/run_flags.h"

namespace korvane {

// Phases of type 10 or 15 whose symbol line carries "Mag" after the symbol.
inline std::array<bool, NPHT> Mag_Marker{};

// Patterns whose SyCos term multiplies cos 2theta instead of cos theta.
inline std::array<bool, Max_Patterns> Cos2Theta_Shift{};


// Pattern and phase 1-based; maxreflx the dimension of the reflection arrays.
void Generate_Hkl_Laue(int pattern, int maxreflx, int phase);

}  // namespace korvane
